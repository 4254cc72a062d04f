/*
 * Writes a group's web export: SQL scripts plus JPEG pictures in folders beside the file the user
 * picks. writeWebExport first checks the placeholder picture, the four picture folders and the
 * server list. It then writes the key-record script, then the taxon scripts (writing three
 * pictures per photo along the way), then the placeholder pictures, then the question script. Each
 * script is written under a temporary name, and all are renamed to their final names only after
 * the last one is finished. ExportToMysql adds the dialogs, refuses a run started inside a running
 * one, and reports errors; the text helpers escape values for HTML and for single- or
 * double-quoted SQL strings.
 */
#include "editor/exports/webexport.h"

#include "common/dialogs.h"
#include "common/fitting.h"
#include "common/jpeg.h"
#include "common/resample.h"
#include "db/cursor.h"
#include "db/firebird.h"
#include "db/groupstore.h"
#include "db/sqlhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace exports {

namespace {

// Used by writeWebExport and ExportToMysql when the grid is missing or belongs to another group.
const QString kOutOfDate = QStringLiteral("Nincs betöltött aktuális határozó-táblázat!");
const QString kTitle = QStringLiteral("Válassza ki a mentendő file nevét!");
const QString kFilter = QStringLiteral("SQL file-ok (*.sql)");
const QString kDone = QStringLiteral("kesz");
const QString kRunning = QStringLiteral("Egy webes exportálás már folyamatban van.");

// Created under the script's folder: foto gets thumbnails, bfoto full pictures, ad squares and
// hint question hint pictures.
const QString kPictureFolders[] = {QStringLiteral("foto"), QStringLiteral("bfoto"), QStringLiteral("hint"),
                                   QStringLiteral("ad")};

// The statements that follow a script line's end: CR LF on every system.
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// One script file, written under a temporary name beside its final one. Nothing replaces
// the final file before commit(); a file never committed is removed again.
class ScriptFile {
public:
    // The temporary name is ".<name>.part" in the same folder, e.g. /out/web.sql becomes
    // /out/.web.sql.part, so the rename in commit() stays within one folder.
    explicit ScriptFile(const QString &finalPath)
        : m_final(finalPath),
          m_temp(QFileInfo(finalPath).absolutePath() + QStringLiteral("/.") + QFileInfo(finalPath).fileName() +
                 QStringLiteral(".part"))
    {
        m_file.setFileName(m_temp);
        // Truncate overwrites a temporary file left behind by a run that stopped part way.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw WebExportError(QStringLiteral("A(z) %1 file nem írható: %2").arg(QDir::toNativeSeparators(m_temp), m_file.errorString()));
        // Written before any text, so it starts the file.
        put(QByteArrayLiteral("\xEF\xBB\xBF"));
    }
    ~ScriptFile()
    {
        // A file that was never committed loses its temporary copy, and the final file from an
        // earlier export is left untouched.
        if (!m_committed) {
            m_file.close();
            QFile::remove(m_temp);
        }
    }
    ScriptFile(const ScriptFile &) = delete;
    ScriptFile &operator=(const ScriptFile &) = delete;

    void write(const QString &text) { put(text.toUtf8()); }
    void endLine(const QString &text = {})
    {
        write(text);
        put(kLineEnd);
    }
    // Everything written and closed; the file still carries its temporary name.
    void finish()
    {
        // A failed flush, or an error the file already recorded, throws, so a short script is
        // never committed.
        if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
            fail();
        m_file.close();
    }
    // Takes the final name: replaces the previous export's file in one step.
    void commit()
    {
        // Replaces an existing final file in a single step; on failure m_committed stays false and
        // the destructor removes the temporary file.
        if (std::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_final).constData()) != 0)
            throw WebExportError(QStringLiteral("A(z) %1 file nem írható.").arg(QDir::toNativeSeparators(m_final)));
        m_committed = true;
    }

private:
    void put(const QByteArray &bytes)
    {
        // Any short write throws at once through fail().
        if (m_file.write(bytes) != bytes.size())
            fail();
    }
    [[noreturn]] void fail()
    {
        throw WebExportError(QStringLiteral("A(z) %1 file nem írható: %2").arg(QDir::toNativeSeparators(m_temp), m_file.errorString()));
    }

    QString m_final;
    QString m_temp;
    QFile m_file;
    // Set only after a successful rename; the destructor relies on it.
    bool m_committed = false;
};

// A picture replaces its namesake in one step (written beside it, then renamed), so that a
// reader never sees half a picture; not synced to disk one by one, which would cost more
// than the picture work itself on an export of thousands of photos.
void writePicture(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
    QFile file(temp);
    // The && chain stops at the first failing step, so the error string read next is that step's.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
    const QString why = file.errorString();
    file.close();
    if (!written || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        // If the bytes were written, the failure was the rename, whose reason is in errno;
        // otherwise it is QFile's message.
        const QString reason = written ? QString::fromLocal8Bit(std::strerror(errno)) : why;
        // Removed on either failure, so no .part file remains next to the picture.
        QFile::remove(temp);
        throw WebExportError(QStringLiteral("A(z) %1 file nem írható: %2").arg(QDir::toNativeSeparators(path), reason));
    }
}

QString jpegMessage(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The taxon table's fields the scripts need, by taxon id.
struct TaxonFields {
    QString hun;
    QString link;
    QString desc;
    // From the taxon's export flag; taxa without it get no script line and no pictures.
    bool exported = false;
};

// Marks a run of the export, so that a second one cannot start inside the first (the
// progress window lets the window system in now and then).
bool g_running = false;
// Holds g_running for its lifetime and clears it on every way out, exceptions included.
class RunGuard {
public:
    RunGuard() { g_running = true; }
    ~RunGuard() { g_running = false; }
    RunGuard(const RunGuard &) = delete;
    RunGuard &operator=(const RunGuard &) = delete;
};

// Ends the progress window on every way out of the export.
class ProgressScope {
public:
    ProgressScope(CopyProgress &progress, int maximum) : m_progress(progress) { m_progress.begin(maximum); }
    ~ProgressScope() { m_progress.end(); }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;
    // One unit per call; writeWebExport's scale is the tree's row count plus the grid's data
    // columns.
    void step() { m_progress.moveTo(++m_position); }
    void alive() { m_progress.alive(); }

private:
    CopyProgress &m_progress;
    int m_position = 0;
};

} // namespace

// --- Texts --------------------------------------------------------------------------------

QString htmlEntities(const QString &text)
{
    // Only <, & and " are replaced; > and ' pass through. For example, a<b & "c" becomes a&lt;b
    // &amp; &#34;c&#34;.
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'"': out += QStringLiteral("&#34;"); break;
        default: out += c;
        }
    }
    return out;
}

QString sqlSingle(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\'')
            out += QStringLiteral("''");
        else if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// For double-quoted SQL: " and backslash get a backslash in front and CR becomes \r. For example,
// say "hi" becomes say \"hi\".
QString sqlDouble(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\r') {
            out += QStringLiteral("\\r");
            continue;
        }
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

// Entities first, then SQL escaping, so the ' of the input is doubled in the result.
QString htmlizer(const QString &text)
{
    return sqlSingle(htmlEntities(text));
}

// Only & is turned into an entity, so markup in a description stays markup; the result is then
// escaped for single quotes.
QString htmlizer_desc(const QString &text)
{
    QString amp = text;
    amp.replace(u'&', QStringLiteral("&amp;"));
    return sqlSingle(amp);
}

// Only the file name is searched for its last dot, so dots in folder names do not count. For
// example, /out/web.txt and /out/web both give /out/web.sql.
QString scriptBase(const QString &chosen)
{
    const QFileInfo info(chosen);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString folder = chosen.left(chosen.size() - name.size());
    return folder + stem + QStringLiteral(".sql");
}

// --- Answer strings and the question script ------------------------------------------------

std::vector<int> answerRows(const TreeRows &tree, const MatrixGrid &grid)
{
    // One grid row per exported leaf question, in tree order; a row number of 0 or less is left as
    // '?' by answerString.
    std::vector<int> rows;
    for (const TreeRow &r : tree)
        if (r.leaf && r.exported)
            rows.push_back(grid.FindKerdesRow(r.id));
    return rows;
}

QString answerString(const MatrixGrid &grid, const std::vector<int> &rows, int col)
{
    // Starts as one '?' per answer row. Code 0 or space keeps the '?'; a code below kSideTable is
    // the character itself; any other code uses the first character of the trimmed cell text. Rows
    // {3, 0, 5} with code 'a' at row 3 and text " yes" at row 5 give "a?y".
    QString a(static_cast<qsizetype>(rows.size()), u'?');
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int row = rows[k];
        if (row <= 0)
            continue;
        const std::uint8_t code = grid.cellCode(col, row);
        if (code == 0 || code == ' ')
            continue;
        if (code < CellStore::kSideTable) {
            a[static_cast<qsizetype>(k)] = QChar(code);
            continue;
        }
        const QString text = grid.cell(col, row).trimmed();
        if (!text.isEmpty())
            a[static_cast<qsizetype>(k)] = text.at(0);
    }
    return a;
}

std::vector<QuestionLine> questionLines(const TreeRows &tree)
{
    // Question id to its first position in the tree; a repeated id keeps its first position.
    QHash<qint64, int> indexOf;
    for (int i = 0; i < static_cast<int>(tree.size()); ++i)
        if (!indexOf.contains(tree[static_cast<std::size_t>(i)].id))
            indexOf.insert(tree[static_cast<std::size_t>(i)].id, i);

    // Marks each exported leaf and climbs its ancestors, stopping at an unknown parent or one
    // already marked (whose own ancestors are marked too), so only branches that lead to an
    // exported leaf are written.
    std::vector<bool> written(tree.size(), false);
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (!tree[i].leaf || !tree[i].exported)
            continue;
        written[i] = true;
        for (qint64 parent = tree[i].parentId; parent != 0;) {
            const int p = indexOf.value(parent, -1);
            if (p < 0 || written[static_cast<std::size_t>(p)])
                break;
            written[static_cast<std::size_t>(p)] = true;
            parent = tree[static_cast<std::size_t>(p)].parentId;
        }
    }

    std::vector<QuestionLine> lines;
    int leaves = 0;
    // Node numbers are tree position + 1 and do not depend on skipped rows. The parent is 0 for a
    // root or an unknown parent. Leaf numbers count written leaves from 1. Root A, exported leaf B
    // under A and unexported leaf C give A(1, parent 0, leaf 0) and B(2, parent 1, leaf 1).
    for (int i = 0; i < static_cast<int>(tree.size()); ++i) {
        const TreeRow &r = tree[static_cast<std::size_t>(i)];
        if (!written[static_cast<std::size_t>(i)])
            continue;
        QuestionLine line;
        line.row = i;
        line.node = i + 1;
        const int p = r.parentId == 0 ? -1 : indexOf.value(r.parentId, -1);
        line.parent = p < 0 ? 0 : p + 1;
        line.leaf = r.leaf ? ++leaves : 0;
        lines.push_back(line);
    }
    return lines;
}

std::vector<ServerListEntry> parseServerList(const QString &text)
{
    // Each line is "id=name"; a trailing CR is dropped and blank lines are skipped, though they
    // still count in the 1-based line number of the error. A line without '=' gives an empty name.
    std::vector<ServerListEntry> entries;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString idText = eq < 0 ? line : line.left(eq);
        bool ok = false;
        const qint64 id = idText.toLongLong(&ok);
        // The trimmed comparison rejects " 12=x", because the number parse itself ignores
        // surrounding spaces; negative ids are refused too.
        if (!ok || id < 0 || idText.trimmed() != idText)
            throw WebExportError(QStringLiteral("A szerver fajlistájának %1. sora hibás: \"%2\". "
                                                "Minden sor „azonosító=latin név” legyen, az azonosító 0 vagy pozitív egész szám.")
                                     .arg(i + 1)
                                     .arg(line));
        entries.push_back({id, eq < 0 ? QString() : line.mid(eq + 1)});
    }
    return entries;
}

// --- Pictures -------------------------------------------------------------------------------

JpegOut fittedJpeg(const QByteArray &jpeg, int n)
{
    // The size is taken from the JPEG header and scaled to fit n. Decoding moves toward that size
    // with 256 colours, then a Lanczos resize reaches it exactly. The returned size is used for
    // the hint's img width and height.
    const QSize declared = pictures::jpegSize(jpeg);
    const QSize target = pictures::scaleToFit(declared, n);
    const QImage image = pictures::decodeJpeg(jpeg, pictures::Colours::Palette256, target);
    const QImage scaled = pictures::lanczosResize(image, target.width(), target.height());
    return {pictures::encodeJpeg(scaled, 70), target};
}

JpegOut squareJpeg(const QByteArray &jpeg)
{
    // Decoded in full colour to cover the square, cropped to its centred square, converted to
    // RGB888 and resized to exactly kSquareSide on each side.
    const QImage image = pictures::decodeJpeg(jpeg, pictures::Colours::Full, QSize(kSquareSide, kSquareSide),
                                              pictures::Fit::Cover);
    const QImage square = image.copy(pictures::centredSquare(image.size())).convertToFormat(QImage::Format_RGB888);
    const QImage scaled = pictures::lanczosResize(square, kSquareSide, kSquareSide);
    return {pictures::encodeJpeg(scaled, 70), QSize(kSquareSide, kSquareSide)};
}

JpegOut fullJpeg(const QByteArray &jpeg)
{
    // Keeps the original dimensions; only the colours and the encoding change.
    const QImage image = pictures::decodeJpeg(jpeg, pictures::Colours::Palette256);
    return {pictures::encodeJpeg(image, 75), image.size()};
}

// --- The export -----------------------------------------------------------------------------

QString gridOutOfDateMessage()
{
    return kOutOfDate;
}

QString saveDialogTitle()
{
    return kTitle;
}

QString doneMessage()
{
    return kDone;
}

WebExportResult writeWebExport(fb::Database &db, fb::Transaction &read, const WebExportInput &in,
                               const QString &chosen, CopyProgress &progress)
{
    // Checked before anything else, so a stale grid writes nothing.
    if (!in.grid || in.grid->groupId() != in.groupId)
        throw WebExportError(kOutOfDate);
    const MatrixGrid &grid = *in.grid;
    const QString base = scriptBase(chosen);
    const QString folder = QFileInfo(base).absolutePath() + u'/';
    // Written verbatim wherever a script needs the category id.
    const QString K = kKategPlaceholder;
    const QChar Q = u'"';
    WebExportResult result;

    // Everything that can be checked is checked before the first file is written.
    JpegOut emptyThumb, emptyBig, emptySquare;
    {
        QFile placeholder(in.placeholder);
        if (!placeholder.open(QIODevice::ReadOnly))
            throw WebExportError(QStringLiteral("A helyettesítő kép (%1) nem található vagy nem olvasható.")
                                     .arg(QDir::toNativeSeparators(in.placeholder)));
        const QByteArray bytes = placeholder.readAll();
        try {
            emptyThumb = fittedJpeg(bytes, kThumbSide);
            emptyBig = fittedJpeg(bytes, kPlaceholderBigSide);
            emptySquare = squareJpeg(bytes);
        } catch (const std::exception &e) {
            throw WebExportError(QStringLiteral("A helyettesítő kép (%1) nem olvasható: %2")
                                     .arg(QDir::toNativeSeparators(in.placeholder), jpegMessage(e)));
        }
    }
    for (const QString &name : kPictureFolders) {
        const QString path = folder + name;
        // Each folder must end up as a writable directory; an existing one is reused.
        if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
            throw WebExportError(QStringLiteral("A(z) %1 mappa nem hozható létre.").arg(QDir::toNativeSeparators(path)));
        if (!QFileInfo(path).isWritable())
            throw WebExportError(QStringLiteral("A(z) %1 mappába nem lehet írni.").arg(QDir::toNativeSeparators(path)));
    }
    std::vector<ServerListEntry> serverList;
    std::vector<bool> serverListTaken;
    if (in.serverListMode) {
        serverList = parseServerList(in.serverList);
        // Runs parallel to serverList and marks the entries a column has already matched.
        serverListTaken.assign(serverList.size(), false);
    }

    // Started here if needed and not ended by this function.
    if (!read.isActive())
        read.start();
    QString groupLatin;
    {
        db::Cursor group(db, read, db::GroupStore::selectSql(db::GroupPart::Group, QStringLiteral("taxgrp_lat")));
        group.bind(QStringLiteral("grp"), in.groupId);
        // A missing group row leaves the Latin name empty.
        if (group.next())
            groupLatin = group.text(0);
    }

    ProgressScope steps(progress, static_cast<int>(in.tree.size()) + grid.dataCols());

    // The key record.
    ScriptFile keyFile(base);
    const QString GL = sqlSingle(groupLatin);
    const QString GN = sqlSingle(in.groupName);
    // Two lines make one insert with an on-duplicate-key update of the same values.
    keyFile.endLine(QStringLiteral("insert into kateg (kateg_id,latnev,hunnev) values (") + K + QStringLiteral(",'") + GL +
                    QStringLiteral("','") + GN + QStringLiteral("')"));
    keyFile.endLine(QStringLiteral(" on duplicate key update kateg_id=") + K + QStringLiteral(",latnev='") + GL +
                    QStringLiteral("',hunnev='") + GN + QStringLiteral("';"));
    keyFile.endLine(QStringLiteral("commit;"));
    // Closed but still under its temporary name until the commits at the end.
    keyFile.finish();

    // The taxa.
    QHash<qint64, TaxonFields> taxa;
    {
        db::Cursor rows(db, read,
                        db::GroupStore::selectSql(db::GroupPart::Taxa,
                                                  QStringLiteral("taxname_id,taxname_hun,taxname_link,taxname_desc,export")));
        rows.bind(QStringLiteral("grp"), in.groupId);
        while (rows.next())
            taxa.insert(rows.integer(0), {rows.text(1), rows.text(2), rows.text(3), sql::readFlag(rows.text(4))});
    }

    // For the script web.sql these are web.sql2, web.sql2u, web.sql2pu (server-list mode only)
    // and, later, web.sql3.
    ScriptFile inserts(base + u'2');
    ScriptFile updates(base + QStringLiteral("2u"));
    std::unique_ptr<ScriptFile> serverFile;
    if (in.serverListMode)
        serverFile = std::make_unique<ScriptFile>(base + QStringLiteral("2pu"));

    const std::vector<int> leafRows = answerRows(in.tree, grid);
    for (int col = 1; col <= grid.dataCols(); ++col) {
        // A column whose taxon is outside the group or not exported gives no line but still steps
        // the progress.
        const auto found = taxa.constFind(grid.TaxonKodok(col));
        if (found != taxa.constEnd() && found->exported) {
            const TaxonFields &t = *found;
            const QString latin = grid.colHeading(col);
            const QString answers = answerString(grid, leafRows, col);
            const QString LAT = htmlizer(latin);
            const QString latDouble = sqlDouble(htmlEntities(latin));
            const QString hunEntities = htmlEntities(t.hun);
            const QString D = htmlizer_desc(t.desc);

            // Takes the first unused entry whose name equals the escaped Latin name; a duplicate
            // name in the list is used up once per matching column. An entry with id 0 is marked
            // taken but still leads to an insert.
            qint64 listId = 0;
            if (serverFile) {
                for (std::size_t i = 0; i < serverList.size(); ++i) {
                    if (!serverListTaken[i] && serverList[i].name == LAT) {
                        serverListTaken[i] = true;
                        listId = serverList[i].id;
                        break;
                    }
                }
            }

            // taxon_id is NULL; the foto value opens a double quote here that insertTail closes.
            const QString insertHead = QStringLiteral("insert into taxon (kateg_id,taxon_id,latnev,hunnev,attrs,link,foto,leiras) values (") +
                                       K + QStringLiteral(",NULL") + QStringLiteral(",'") + LAT + QStringLiteral("','") +
                                       sqlSingle(hunEntities) + QStringLiteral("','") + sqlSingle(answers) +
                                       QStringLiteral("','") + sqlSingle(t.link) + QStringLiteral("',") + Q;
            const QString updateHead = QStringLiteral("update taxon set hunnev=") + Q + sqlDouble(hunEntities) + Q +
                                       QStringLiteral(" ,attrs=") + Q + sqlDouble(answers) + Q + QStringLiteral(",link=") +
                                       Q + sqlDouble(t.link) + Q + u',';

            // Photos: three pictures each, named by the photo's id.
            QString F;
            {
                // Ordered by photo_order, then id; F lists the file names comma-separated in that
                // order.
                db::Cursor photos(db, read,
                                  QStringLiteral("select photo_photo,photo_order,photo_id from photos where photo_taxgrp_id=:grp"
                                                 " and  photo_taxname_id=:tax order by photo_order,photo_id"));
                photos.bind(QStringLiteral("grp"), in.groupId);
                photos.bind(QStringLiteral("tax"), grid.TaxonKodok(col));
                while (photos.next()) {
                    const QByteArray bytes = photos.bytes(0);
                    const QString id = QString::number(photos.integer(2));
                    const QString file = id + QStringLiteral(".jpg");
                    JpegOut thumb, full, square;
                    // All three versions are made before any is written. A failure stops the
                    // export with the scripts uncommitted, while pictures already written stay.
                    try {
                        thumb = fittedJpeg(bytes, kThumbSide);
                        full = fullJpeg(bytes);
                        square = squareJpeg(bytes);
                    } catch (const std::exception &e) {
                        throw WebExportError(QStringLiteral("A(z) %1 taxon %2 azonosítójú fotója nem olvasható: %3")
                                                 .arg(latin, id, jpegMessage(e)));
                    }
                    writePicture(folder + QStringLiteral("foto/") + file, thumb.bytes);
                    if (!F.isEmpty())
                        F += u',';
                    F += file;
                    writePicture(folder + QStringLiteral("bfoto/") + file, full.bytes);
                    writePicture(folder + QStringLiteral("ad/") + file, square.bytes);
                    ++result.photos;
                }
            }
            // A taxon with no photos points at empty.jpg, which is written after the loop.
            if (F.isEmpty())
                F = QStringLiteral("empty.jpg");

            const QString insertTail = F + Q + QStringLiteral(",'") + D + QStringLiteral("');");
            const QString updateTail = QStringLiteral("foto=") + Q + F + Q + QStringLiteral(", leiras='") + D +
                                       QStringLiteral("' where latnev=") + Q + latDouble + Q + QStringLiteral(" and kateg_id=") +
                                       K + u';';
            inserts.endLine(insertHead + insertTail);
            updates.endLine(updateHead + updateTail);
            if (serverFile)
                serverFile->endLine(listId == 0 ? insertHead + insertTail : updateHead + updateTail);
            ++result.taxa;
        }
        steps.step();
        steps.alive();
    }

    if (serverFile) {
        QStringList left;
        // Entries no column matched get a delete and are handed back as "id=name" lines.
        for (std::size_t i = 0; i < serverList.size(); ++i) {
            if (serverListTaken[i])
                continue;
            serverFile->endLine(QStringLiteral("delete from taxon where taxon_id=") + QString::number(serverList[i].id) + u';');
            left << QString::number(serverList[i].id) + u'=' + serverList[i].name;
        }
        result.serverListLeft = left.join(u'\n');
        serverFile->finish();
    }
    inserts.finish();
    updates.finish();

    writePicture(folder + QStringLiteral("foto/empty.jpg"), emptyThumb.bytes);
    writePicture(folder + QStringLiteral("bfoto/empty.jpg"), emptyBig.bytes);
    writePicture(folder + QStringLiteral("ad/empty.jpg"), emptySquare.bytes);

    // The questions.
    ScriptFile questions(base + u'3');
    // One hint query per written question.
    for (const QuestionLine &line : questionLines(in.tree)) {
        const TreeRow &node = in.tree[static_cast<std::size_t>(line.row)];
        const QString p = QString::number(line.node);
        QString H;
        QByteArray picture;
        {
            db::Cursor hint(db, read, QStringLiteral("select q_hint,q_hintpic from questions where q_id=:id"));
            hint.bind(QStringLiteral("id"), node.id);
            if (hint.next()) {
                H = hint.text(0);
                picture = hint.bytes(1);
            }
        }
        // The parent is NULL for 0; kerdes_id is the leaf number, or NULL for an inner node.
        QString head = QStringLiteral("insert into kerdes (kateg_id,node_id,parent_id,kerdes_id,kerdes,hint,tmporder) values (") +
                       K + u',' + p + u',' + (line.parent ? QString::number(line.parent) : QStringLiteral("NULL")) + u',' +
                       (line.leaf ? QString::number(line.leaf) : QStringLiteral("NULL"));
        // The hint picture goes to hint/<node>.jpg, and an img tag with its fitted size is
        // appended to the hint text.
        if (!picture.isEmpty()) {
            JpegOut fitted;
            try {
                fitted = fittedJpeg(picture, kThumbSide);
            } catch (const std::exception &e) {
                throw WebExportError(QStringLiteral("A(z) „%1” kérdés súgóképe nem olvasható: %2").arg(node.text, jpegMessage(e)));
            }
            writePicture(folder + QStringLiteral("hint/") + p + QStringLiteral(".jpg"), fitted.bytes);
            H += QStringLiteral(" <img src='hint/") + p + QStringLiteral(".jpg' width='") + QString::number(fitted.size.width()) +
                 QStringLiteral("' height='") + QString::number(fitted.size.height()) + QStringLiteral("'>");
        }
        // With neither hint text nor picture the hint is NULL; otherwise the wrapped text is
        // escaped as a whole.
        const QString hint = H.isEmpty() ? QStringLiteral("NULL")
                                         : u'\'' + htmlizer(QStringLiteral("<br/><font size='+3'>") + H + QStringLiteral("</font>")) + u'\'';
        questions.endLine(head + QStringLiteral(",'") + htmlizer(node.text) + QStringLiteral("',") + hint + u',' + p +
                          QStringLiteral(");"));
        ++result.questions;
        steps.step();
    }
    questions.finish();

    // All scripts are complete: they replace the previous export's together.
    keyFile.commit();
    // The renames run only after every script is finished, in this order.
    inserts.commit();
    updates.commit();
    if (serverFile)
        serverFile->commit();
    questions.commit();
    return result;
}

bool ExportToMysql(fb::Database &db, fb::Transaction &read, const WebExportInput &in, bool reloadMatrixNeeded,
                   DialogService &dialogs, CopyProgress &progress, QString *serverListLeft)
{
    // Checked before any dialog.
    if (g_running) {
        dialogs.error(kRunning);
        return false;
    }
    // reloadMatrixNeeded refuses the export just like a grid of another group.
    if (reloadMatrixNeeded || !in.grid || in.grid->groupId() != in.groupId) {
        dialogs.error(kOutOfDate);
        return false;
    }
    // Set before the file dialog, so the dialog is covered too.
    RunGuard guard;
    FileQuestion question;
    question.title = kTitle;
    question.filter = kFilter;
    question.defaultExtension = QStringLiteral("sql");
    const QString chosen = dialogs.saveFile(question);
    if (chosen.isEmpty())
        return false;
    try {
        const WebExportResult result = writeWebExport(db, read, in, chosen, progress);
        // Filled only on success and only in server-list mode.
        if (serverListLeft && in.serverListMode)
            *serverListLeft = result.serverListLeft;
    } catch (const WebExportError &e) {
        dialogs.error(e.message());
        return false;
    } catch (const std::exception &e) {
        dialogs.error(QString::fromUtf8(e.what()));
        return false;
    }
    dialogs.information(kDone);
    return true;
}

} // namespace exports
