/*
 * Reads, edits and writes line-based ini files, and applies the editor's and finder's rules for
 * choosing a database path from them. IniFile keeps the decoded file as a list of lines and
 * rescans them into sections on every lookup, so an edit is seen at once. save() writes every line
 * back in UTF-8. readIni and writeIni open the file afresh on each call, and each resolver
 * consults the per-user file before the shipped one, copying a path learned there into the
 * per-user file.
 */
#include "db/config.h"

#include "db/firebird.h"
#include "db/latin2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace config {

namespace {

QString decodeFile(QByteArray bytes)
{
    // Removed first so that, if the Windows-1250 fallback runs, the mark does not become letters
    // in front of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Stateless decoding reports any invalid byte sequence through hasError(), and that is what
    // sends a file to the fallbacks.
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1250("windows-1250");
    if (cp1250.isValid())
        return cp1250.decode(bytes);
    return latin2::toUnicode(bytes); // the same code points for every Hungarian letter
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name of a heading line ("[Main]"), or a null string for any other line.
QString headingName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return {};
    // Only the text up to the first "]" counts, so "[Main] ; note" names Main; without a "]" the
    // rest of the line is the name.
    const qsizetype close = t.indexOf(u']');
    const QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    // An empty name, as from "[]", is made non-null so that sections() still treats the line as a
    // heading.
    return name.isNull() ? QStringLiteral("") : name;
}

// Splits an entry line at its first "="; false for headings, comments and other lines.
bool splitEntry(const QString &line, QString &key, QString &value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u'[') || t.startsWith(u';') || t.startsWith(u'#'))
        return false;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    if (key.isEmpty())
        return false;
    value = line.mid(eq + 1);
    return true;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QString text = decodeFile(file.readAll());
    if (text.isEmpty())
        return;
    m_crlf = text.contains(QLatin1String("\r\n"));
    // For "a\r\nb\r\n" the split gives "a\r", "b\r" and "": the empty last item is dropped and the
    // loop below chops each "\r".
    m_lines = text.split(u'\n');
    if (m_lines.last().isEmpty())
        m_lines.removeLast(); // the final line break ends the last line
    for (QString &line : m_lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
}

// Each heading starts a section that runs to the next heading or to the end of the file. Lines
// above the first heading belong to none, and a name given twice yields two sections, kept in file
// order.
std::vector<IniFile::Section> IniFile::sections() const
{
    std::vector<Section> out;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString name = headingName(m_lines[i]);
        if (name.isNull())
            continue;
        if (!out.empty())
            out.back().end = i;
        out.push_back({name, i, m_lines.size()});
    }
    return out;
}

// Gives the first entry of the key in the first section of that name that has one, or line -1. The
// sections are rebuilt on each call, so the result follows the current lines.
IniFile::Entry IniFile::find(const QString &section, const QString &key) const
{
    for (const Section &s : sections()) {
        if (!sameName(s.name, section))
            continue;
        for (qsizetype i = s.heading + 1; i < s.end; ++i) {
            Entry e;
            if (splitEntry(m_lines[i], e.key, e.value) && sameName(e.key, key)) {
                e.line = i;
                return e;
            }
        }
    }
    return {};
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Entry e = find(section, key);
    // An entry written as "key=" gives an empty string, not the default; only a missing key gives
    // the default.
    return e.line < 0 ? defaultValue : e.value;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return find(section, key).line >= 0;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    for (const Section &s : sections()) {
        if (!sameName(s.name, section))
            continue;
        for (qsizetype i = s.heading + 1; i < s.end; ++i) {
            QString key, value;
            if (splitEntry(m_lines[i], key, value) &&
                std::none_of(out.cbegin(), out.cend(), [&](const QString &k) { return sameName(k, key); }))
                out << key;
        }
    }
    return out;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString k = key.trimmed();
    QString splitKey, splitValue;
    // Round-trip test: k + "=" must split back into exactly k. This refuses an empty key, "a=b"
    // (which reads back as key "a") and keys starting with "[", ";" or "#".
    if (hasLineBreak(value) || hasLineBreak(key) || hasLineBreak(section) || section.contains(u']') ||
        !splitEntry(k + u'=', splitKey, splitValue) || splitKey != k)
        return false;

    const Entry e = find(section, k);
    if (e.line >= 0) {
        const QString &line = m_lines[e.line];
        // Everything up to and including the first "=" is kept, so " Db =old" becomes " Db =" plus
        // the new value, in the file's own spelling of the key.
        m_lines[e.line] = line.left(line.indexOf(u'=') + 1) + value;
        return true;
    }
    for (const Section &s : sections()) {
        if (!sameName(s.name, section))
            continue;
        // After the section's last non-blank line, so that a blank line before the next
        // heading stays where it is.
        qsizetype at = s.end;
        // With the heading at 0, "a=1" at 1, a blank at 2 and the next heading at 3, at goes from
        // 3 to 2; the loop never goes above the heading.
        while (at > s.heading + 1 && m_lines[at - 1].trimmed().isEmpty())
            --at;
        m_lines.insert(at, k + u'=' + value);
        return true;
    }
    m_lines << u'[' + section + u']' << k + u'=' + value;
    return true;
}

void IniFile::remove(const QString &section, const QString &key)
{
    // find() starts again after each removal because removing a line shifts the later line
    // numbers; each section of that name is cleared of the key.
    for (Entry e = find(section, key); e.line >= 0; e = find(section, key))
        m_lines.removeAt(e.line);
}

void IniFile::removeSection(const QString &section)
{
    const std::vector<Section> all = sections();
    // Works from the last section to the first, so removing a later range does not shift the lines
    // of one still to be removed.
    for (auto s = all.rbegin(); s != all.rend(); ++s)
        if (sameName(s->name, section))
            m_lines.remove(s->heading, s->end - s->heading);
}

bool IniFile::save() const
{
    QSaveFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    // Every line, the last one included, gets the line ending; a file read as Windows-1250 is
    // written back as UTF-8.
    for (const QString &line : m_lines)
        text += line + eol;
    file.write(text.toUtf8());
    return file.commit();
}

namespace {
// "Section/key", or a bare key of section "Main".
std::pair<QString, QString> sectionAndKey(const QString &key)
{
    const qsizetype slash = key.indexOf(u'/');
    if (slash < 0)
        return {QStringLiteral("Main"), key};
    return {key.left(slash), key.mid(slash + 1)};
}
} // namespace

QString readIni(const QString &path, const QString &key, const QString &defaultValue)
{
    const auto [section, name] = sectionAndKey(key);
    return IniFile(path).value(section, name, defaultValue);
}

bool writeIni(const QString &path, const QString &key, const QString &value)
{
    const auto [section, name] = sectionAndKey(key);
    IniFile ini(path);
    return ini.setValue(section, name, value) && ini.save();
}

QString prepareUserConfig(const QString &userFolder, const QString &fileName)
{
    if (userFolder.isEmpty())
        return {};
    const QString folder = QDir(userFolder).filePath(QString::fromLatin1(kVendorFolder));
    if (!QDir().mkpath(folder))
        return {};
    const QString path = QDir(folder).filePath(fileName);
    // An existing file is left as it is. A new one comes out as "[Main]" then "R=1", because
    // setValue on an empty file appends the section.
    if (!QFileInfo::exists(path)) {
        IniFile ini(path);
        ini.setValue(QStringLiteral("Main"), QStringLiteral("R"), QStringLiteral("1"));
        if (!ini.save() || !QFileInfo::exists(path))
            return {};
    }
    return path;
}

ServerLogin readServerLogin(const QString &programFolder, const QString &configPath, const QString &iniName)
{
    ServerLogin login;
    // The per-user file comes first. User and password are each taken from the first file that
    // gives them non-blank, so they may come from different files.
    for (const QString &path : {configPath, programFolder + iniName}) {
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        const IniFile ini(path);
        if (login.user.isEmpty())
            login.user = ini.value(QStringLiteral("Main"), QStringLiteral("User")).trimmed();
        if (login.password.isEmpty())
            login.password = ini.value(QStringLiteral("Main"), QStringLiteral("Password")).trimmed();
    }
    return login;
}

bool readPU(const QString &value)
{
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    return ok && v != 0;
}

namespace {
bool exists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// A database path that may be used: a local file that exists, or a path on a server, which
// only the server can check (and does, when it is opened).
bool usable(const QString &db)
{
    return fb::isServerPath(db) || exists(db);
}

// "no" stands for "no entry": it is never a file name, else a start without any
// database would try to open a file called "no" in the working folder.
void setPath(Resolution &r, const QString &db)
{
    if (!db.trimmed().isEmpty() && db != u"no") {
        r.pathSet = true;
        r.dbPath = db;
    }
}
} // namespace

Resolution resolveEditor(const QString &programFolder, const QString &configPath)
{
    Resolution r;
    QString db;
    const bool userFile = exists(configPath);
    if (userFile) {
        db = readIni(configPath, QStringLiteral("DB"), QStringLiteral("no"));
        r.pu = readPU(readIni(configPath, QStringLiteral("PU"), {}));
        setPath(r, db);
    }
    // Reached only with a per-user file whose DB is missing or "no": without that file db stays
    // empty. A blank DB skips this and leaves the path unset.
    if (db == u"no") {
        const QString shipped = programFolder + QString::fromLatin1(kEditorIni);
        if (exists(shipped)) {
            // Here the shipped file's PU replaces the one read from the user file.
            r.pu = readPU(readIni(shipped, QStringLiteral("PU"), {}));
            db = readIni(shipped, QStringLiteral("DB"), QStringLiteral("no"));
            // A path that is neither a server path nor an existing file is dropped, so it is
            // neither set nor written back.
            if (!usable(db))
                db.clear();
            setPath(r, db);
        }
        if (userFile && !db.isEmpty())
            writeIni(configPath, QStringLiteral("DB"), db);
    }
    return r;
}

Resolution resolveFinder(const QString &programFolder, const QString &configPath)
{
    Resolution r;
    QString db;
    const bool userFile = exists(configPath);
    if (userFile) {
        db = readIni(configPath, QStringLiteral("DB"), QStringLiteral("no"));
        // A blank entry is filled like a missing one; kept blank, no start would ever find a file.
        if (db.trimmed().isEmpty())
            db = QStringLiteral("no");
        setPath(r, db);
    }
    // As in resolveEditor, reached only when the per-user file exists and its DB is missing, blank
    // or "no".
    if (db == u"no") {
        const QString shipped = programFolder + QString::fromLatin1(kFinderIni);
        if (exists(shipped)) {
            db = readIni(shipped, QStringLiteral("DB"), QStringLiteral("no"));
            if (!usable(db))
                db.clear();
            setPath(r, db);
            if (userFile && !db.isEmpty())
                writeIni(configPath, QStringLiteral("DB"), db);
        } else {
            db.clear();
            // The first "*.fdb" by name, hidden and system files included: of "a.fdb" and "b.fdb",
            // a.fdb is taken.
            const QStringList found = QDir(programFolder).entryList({QStringLiteral("*.fdb")},
                                                                    QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            if (!found.isEmpty())
                db = programFolder + found.first();
            if (userFile) {
                if (!db.isEmpty())
                    writeIni(configPath, QStringLiteral("DB"), db);
                setPath(r, db);
            }
        }
    }
    return r;
}

} // namespace config
