// Where both programs learn their database file, as one table of folder set-ups.
#include "db/config.h"
#include "db/firebird.h"
#include "db/utree_dm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Creates the file at path, or empties it if it exists, and writes nothing to it. A failed open
// counts as a test failure, but QVERIFY only returns from this helper, so the calling test goes
// on.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
} // namespace

// Qt Test runs each slot that has a matching _data slot once for every row that _data adds, and
// QFETCH reads that row's columns. Each test builds its files in its own QTemporaryDir, so no test
// sees another's files.
class TestConfig : public QObject {
    Q_OBJECT
private slots:
    void userFileIsCreatedOnce();
    void userFolderUnknownOrUnusable();
    void resolution_data();
    void resolution();
    void puFlag_data();
    void puFlag();
    void valuesVerbatim_data();
    void valuesVerbatim();
    void readingUsersFiles_data();
    void readingUsersFiles();
    void writingKeepsTheRest();
    void refusedEntries();
    void specialPaths_data();
    void specialPaths();
    void serverPaths_data();
    void serverPaths();
    void serverLogin_data();
    void serverLogin();
};

namespace {
// On failure this returns a marker instead of empty bytes, so a file that cannot be read never
// matches an expectation of empty content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes the bytes exactly as given. Tests use it to hand-craft files with CRLF line ends, a byte
// order mark or non-UTF-8 bytes, which the writer under test would not produce.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Values that Qt's own ini syntax would read as a list, cut, unquote, unescape or trim.
void specialValues()
{
    // Only the value column is added. The same rows serve every test that calls this helper.
    QTest::addColumn<QString>("value");
    QTest::newRow("comma") << "/home/anna/kulcsok, 2024/fak.fdb";
    QTest::newRow("semicolon") << "/home/anna/kulcsok;régi/fak.fdb";
    QTest::newRow("equals sign") << "/home/anna/a=b/fak.fdb";
    QTest::newRow("leading and trailing blanks") << "   /home/anna/fak.fdb  ";
    QTest::newRow("Hungarian letters") << "/home/öreg/Árvíztűrő tükörfúrógép/őszi fák.fdb";
    QTest::newRow("backslashes") << "C:\\Kulcsok\\fák.fdb";
    QTest::newRow("quotes") << "\"/home/anna/fak.fdb\"";
    QTest::newRow("percent and at sign") << "@ByteArray(%41)";
    QTest::newRow("hash") << "#1";
    // An empty value must also survive the round trip, as an empty value and not as a missing key.
    QTest::newRow("empty") << "";
}
} // namespace

void TestConfig::userFileIsCreatedOnce()
{
    QTemporaryDir dir;
    // The expected path shows that the ini name is placed under a ZEPRA subfolder of the given
    // folder, and that the missing folders a/b are created on the way.
    const QString path = config::prepareUserConfig(dir.path() + "/a/b", config::kFinderIni);
    QCOMPARE(path, dir.path() + "/a/b/ZEPRA/SK_keres.ini");
    // A newly created per-user file starts with R=1.
    QCOMPARE(config::readIni(path, "R", ""), QString("1"));
    config::writeIni(path, "DB", "/x.fdb");
    // The second call finds the file already there and must return the same path without writing
    // it again, which is what the next comparison checks through the DB entry.
    QCOMPARE(config::prepareUserConfig(dir.path() + "/a/b", config::kFinderIni), path);
    QCOMPARE(config::readIni(path, "DB", "no"), QString("/x.fdb")); // not re-created
}

void TestConfig::userFolderUnknownOrUnusable()
{
    // An empty folder name gives an empty path, which the resolve functions later receive as "no
    // per-user file".
    QCOMPARE(config::prepareUserConfig("", config::kEditorIni), QString());
    QTemporaryDir dir;
    touch(dir.path() + "/file"); // a file where the folder should be
    // The folder cannot be created because a plain file has that name, so the result is again
    // empty.
    QCOMPARE(config::prepareUserConfig(dir.path() + "/file", config::kEditorIni), QString());
}

// Columns: which program; the per-user file's DB key ("<none>" = no key, "<nofile>" = no
// per-user file at all); the shipped ini's DB key ("<none>" = no key, "<nofile>" = no
// shipped ini); .fdb files in the program folder; expected connection path ("<unset>" =
// keeps its built-in path); expected per-user DB key afterwards.
// In paths, "P/" stands for the program folder and "E" for an existing database file.
// A missing key reads as "no", which is never taken for a file name.
void TestConfig::resolution_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("userDb");
    QTest::addColumn<QString>("shippedDb");
    QTest::addColumn<QStringList>("fdbFiles");
    QTest::addColumn<QString>("expectedPath");
    QTest::addColumn<QString>("expectedUserDb");

    // An empty list means no .fdb files are created in the program folder for that row.
    const QStringList none;
    // Editor
    QTest::newRow("editor: first start, shipped ini names an existing file") << "editor" << "<none>" << "E" << none << "E" << "E";
    QTest::newRow("editor: shipped ini names a missing file") << "editor" << "<none>" << "/nincs.fdb" << none << "<unset>" << "<none>";
    QTest::newRow("editor: per-user path wins, missing or not") << "editor" << "/nincs.fdb" << "E" << none << "/nincs.fdb" << "/nincs.fdb";
    QTest::newRow("editor: per-user \"no\" consults the shipped ini") << "editor" << "no" << "E" << none << "E" << "E";
    QTest::newRow("editor: no per-user file, shipped ini not consulted") << "editor" << "<nofile>" << "E" << none << "<unset>" << "<nofile>";
    QTest::newRow("editor: nothing anywhere") << "editor" << "<none>" << "<nofile>" << QStringList{"a.fdb"} << "<unset>" << "no"; // "no" is remembered: it reads like a missing key
    QTest::newRow("editor: shipped ini names a server path") << "editor" << "<none>" << "kulcsszerver:/srv/kulcs.fdb" << none << "kulcsszerver:/srv/kulcs.fdb" << "kulcsszerver:/srv/kulcs.fdb";
    QTest::newRow("editor: server path with a port") << "editor" << "<none>" << "10.0.0.5/3051:/srv/kulcs.fdb" << none << "10.0.0.5/3051:/srv/kulcs.fdb" << "10.0.0.5/3051:/srv/kulcs.fdb";
    // A blank per-user value is neither trimmed nor replaced. The path stays unset and the
    // per-user entry keeps its two blanks.
    QTest::newRow("editor: blank per-user path") << "editor" << "  " << "E" << none << "<unset>" << "  ";
    // Finder
    QTest::newRow("finder: first start with one .fdb") << "finder" << "<none>" << "<nofile>" << QStringList{"kulcs.fdb"} << "P/kulcs.fdb" << "P/kulcs.fdb";
    // b.fdb is created first, yet a.fdb is expected, so the choice does not follow creation order.
    QTest::newRow("finder: two .fdb, the first found") << "finder" << "<none>" << "<nofile>" << QStringList{"b.fdb", "a.fdb"} << "P/a.fdb" << "P/a.fdb";
    QTest::newRow("finder: \"no\" behaves like a missing key") << "finder" << "no" << "<nofile>" << QStringList{"kulcs.fdb"} << "P/kulcs.fdb" << "P/kulcs.fdb";
    QTest::newRow("finder: remembered path opens without search") << "finder" << "E" << "<nofile>" << QStringList{"kulcs.fdb"} << "E" << "E";
    QTest::newRow("finder: shipped ini naming a missing file, no search") << "finder" << "<none>" << "/nincs.fdb" << QStringList{"kulcs.fdb"} << "<unset>" << "<none>";
    QTest::newRow("finder: shipped ini without DB, no search") << "finder" << "<none>" << "<none>" << QStringList{"kulcs.fdb"} << "<unset>" << "<none>";
    QTest::newRow("finder: shipped ini names an existing file") << "finder" << "<none>" << "E" << QStringList{"kulcs.fdb"} << "E" << "E";
    QTest::newRow("finder: shipped ini names a server path, no search") << "finder" << "<none>" << "kulcsszerver:/srv/kulcs.fdb" << QStringList{"kulcs.fdb"} << "kulcsszerver:/srv/kulcs.fdb" << "kulcsszerver:/srv/kulcs.fdb";
    QTest::newRow("finder: no .fdb anywhere") << "finder" << "<none>" << "<nofile>" << none << "<unset>" << "<none>";
    QTest::newRow("finder: no per-user file, found file not used") << "finder" << "<nofile>" << "<nofile>" << QStringList{"kulcs.fdb"} << "<unset>" << "<nofile>";
}

void TestConfig::resolution()
{
    QFETCH(QString, program);
    QFETCH(QString, userDb);
    QFETCH(QString, shippedDb);
    QFETCH(QStringList, fdbFiles);
    QFETCH(QString, expectedPath);
    QFETCH(QString, expectedUserDb);

    QTemporaryDir dir;
    // The trailing slash matters because the ini path is built as prog + ini and the resolve
    // functions get prog in the same form.
    const QString prog = dir.path() + "/prog/";
    QDir().mkpath(prog);
    // The existing database lies outside prog, so a search of the program folder for .fdb files
    // can never find it. A row only gets it by naming it.
    const QString existing = dir.path() + "/letezo.fdb";
    touch(existing);
    const auto expand = [&](QString s) {
        if (s == "E")
            return existing;
        if (s.startsWith("P/"))
            return prog + s.mid(2);
        return s;
    };
    for (const QString &f : fdbFiles)
        touch(prog + f);
    const bool editor = program == "editor";
    const char *ini = editor ? config::kEditorIni : config::kFinderIni;
    if (shippedDb != "<nofile>") {
        QVERIFY(config::writeIni(prog + ini, "Main/Other", "x"));
        if (shippedDb != "<none>")
            QVERIFY(config::writeIni(prog + ini, "Main/DB", expand(shippedDb)));
    }
    QString user;
    if (userDb != "<nofile>") {
        // The per-user file is created with R=1 only. A DB key is added just when the row gives
        // one, and values such as "no" or "  " are written as they stand.
        user = config::prepareUserConfig(dir.path() + "/home", ini);
        if (userDb != "<none>")
            config::writeIni(user, "DB", userDb == "E" ? existing : userDb);
    }
    // In "<nofile>" rows the user path is still empty, which tells the resolver there is no
    // per-user file to read or to write back.
    const config::Resolution r = editor ? config::resolveEditor(prog, user) : config::resolveFinder(prog, user);
    if (expectedPath == "<unset>") {
        // An unset path means the connection keeps its built-in path, so dbPath is not compared.
        QVERIFY(!r.pathSet);
    } else {
        QVERIFY(r.pathSet);
        QCOMPARE(r.dbPath, expand(expectedPath));
    }
    // With no per-user file there is nothing to read, so the expected-value check is skipped.
    if (expectedUserDb != "<nofile>")
        QCOMPARE(config::readIni(user, "DB", "<none>"), expand(expectedUserDb));
    // Whatever the resolver writes back, the R=1 entry made at creation must survive it.
    if (!user.isEmpty())
        QCOMPARE(config::readIni(user, "R", ""), QString("1"));
}

void TestConfig::puFlag_data()
{
    // viaShipped false gives the per-user file a DB entry, so the shipped file is not consulted at
    // all. The last row shows that its PU then has no effect. In these rows "1" and "2" yield
    // true, while "yes", "0" and a missing key yield false.
    QTest::addColumn<QString>("userPu");    // "<none>" = not set
    QTest::addColumn<QString>("shippedPu"); // "<none>" = not set
    QTest::addColumn<bool>("viaShipped");   // per-user file without DB, so the shipped file is read
    QTest::addColumn<bool>("expected");
    QTest::newRow("PU=1") << "1" << "<none>" << false << true;
    QTest::newRow("PU=yes") << "yes" << "<none>" << false << false;
    QTest::newRow("PU=0") << "0" << "<none>" << false << false;
    QTest::newRow("missing") << "<none>" << "<none>" << false << false;
    QTest::newRow("PU=2 shipped, read with its DB") << "<none>" << "2" << true << true;
    QTest::newRow("shipped PU ignored once DB is known") << "<none>" << "1" << false << false;
}

void TestConfig::puFlag()
{
    QFETCH(QString, userPu);
    QFETCH(QString, shippedPu);
    QFETCH(bool, viaShipped);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    const QString prog = dir.path() + "/";
    const QString user = config::prepareUserConfig(dir.path() + "/home", config::kEditorIni);
    if (!viaShipped)
        config::writeIni(user, "DB", "/valahol.fdb");
    if (userPu != "<none>")
        config::writeIni(user, "PU", userPu);
    // The shipped DB names a file that does not exist. Row "PU=2 shipped" still expects PU to be
    // read from this file when the per-user file has no DB.
    QVERIFY(config::writeIni(prog + config::kEditorIni, "Main/DB", "/nincs.fdb"));
    if (shippedPu != "<none>")
        QVERIFY(config::writeIni(prog + config::kEditorIni, "Main/PU", shippedPu));
    QCOMPARE(config::resolveEditor(prog, user).pu, expected);
}

void TestConfig::valuesVerbatim_data()
{
    specialValues();
}

// Written as "key=value" with the value as it stands, in UTF-8, and read back the same.
void TestConfig::valuesVerbatim()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    // The per-user file is created directly in the temporary folder, so it holds [Main] with R=1
    // before the writes.
    const QString path = config::prepareUserConfig(dir.path(), config::kFinderIni);
    QVERIFY(config::writeIni(path, "DB", value));
    QVERIFY(config::writeIni(path, "History/1", value));
    // A key without a section goes into [Main], right after R. "History/1" creates a [History]
    // section at the end. The value appears byte for byte in UTF-8, with no quoting or escaping.
    QCOMPARE(readAll(path), ("[Main]\nR=1\nDB=" + value + "\n[History]\n1=" + value + "\n").toUtf8());
    QCOMPARE(config::readIni(path, "DB", "<none>"), value);
    QCOMPARE(config::readIni(path, "History/1", "<none>"), value);
    // Rewriting another entry leaves it as it is.
    QVERIFY(config::writeIni(path, "R", "2"));
    QCOMPARE(config::readIni(path, "DB", "<none>"), value);
}

// Files as users and installers write them.
void TestConfig::readingUsersFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<none>": the default
    // This path holds a comma and a non-ASCII letter, and is given as UTF-8 bytes.
    const QByteArray path = "/home/anna/kulcsok, 2024/fák.fdb";
    QTest::newRow("plain") << "[Main]\nDB=" + path + "\n" << "DB" << QString::fromUtf8(path);
    // Section and key names are matched without regard to case.
    QTest::newRow("names in other case") << "[MAIN]\ndb=" + path + "\n" << "DB" << QString::fromUtf8(path);
    QTest::newRow("blanks around the key, not the value") << QByteArray("[Main]\n  DB =x, y\n") << "DB" << "x, y";
    // Blanks around the key are dropped, but everything after the equals sign belongs to the
    // value.
    QTest::newRow("blank after the equals sign is the value's") << QByteArray("[Main]\nDB= /x\n") << "DB" << " /x";
    QTest::newRow("Windows line ends") << "[Main]\r\nR=1\r\nDB=" + path + "\r\n" << "DB" << QString::fromUtf8(path);
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF[Main]\nDB=" + path + "\n" << "DB" << QString::fromUtf8(path);
    // The row expects a file that is not valid UTF-8 to be read as Windows-1250, giving the
    // letters shown in the expected string.
    QTest::newRow("Windows-1250 file") << QByteArray("[Main]\nDB=C:\\Kulcsok\\\xf5szi f\xe1k \xfb.fdb\n") << "DB"
                                       << "C:\\Kulcsok\\őszi fák ű.fdb";
    // Within one section the first entry for a key is the one read.
    QTest::newRow("first of two entries") << QByteArray("[Main]\nDB=/a.fdb\nDB=/b.fdb\n") << "DB" << "/a.fdb";
    // Repeated sections are searched in turn. The first [Main] has no DB, so the DB in the second
    // [Main] is found, and the one under [Other] is ignored.
    QTest::newRow("section given twice") << QByteArray("[Main]\nR=1\n[Other]\nDB=/x\n[Main]\nDB=/b.fdb\n") << "DB" << "/b.fdb";
    QTest::newRow("other section only") << QByteArray("[Other]\nDB=/x.fdb\n") << "DB" << "<none>";
    // An entry before any section header belongs to no section, so it is not found under Main.
    QTest::newRow("before any section") << QByteArray("DB=/x.fdb\n[Main]\nR=1\n") << "DB" << "<none>";
    QTest::newRow("comment lines") << QByteArray("[Main]\n;DB=/x.fdb\n# DB=/y.fdb\n") << "DB" << "<none>";
    QTest::newRow("no line end at the end") << QByteArray("[Main]\nDB=/x.fdb") << "DB" << "/x.fdb";
    QTest::newRow("empty value") << QByteArray("[Main]\nDB=\n") << "DB" << "";
    // A line without an equals sign is not an entry, so the default is returned.
    QTest::newRow("line without equals sign") << QByteArray("[Main]\nDB\n") << "DB" << "<none>";
}

void TestConfig::readingUsersFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("SK_keres.ini");
    writeAll(path, file);
    QCOMPARE(config::readIni(path, key, "<none>"), expected);
}

void TestConfig::writingKeepsTheRest()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("SK_keres.ini");
    // The file mixes a lower-case [main], a comment, a blank line, a key written with blanks, and
    // CRLF line ends. The expected output below shows how each of these survives editing.
    writeAll(path, "; kulcskereső\r\n[main]\r\nR=1\r\n\r\n[Egyéb]\r\nx = y, z \r\n[History]\r\n1=/a\r\n2=/b\r\n");
    config::IniFile ini(path);
    // "Main" finds the existing [main] header. The new DB line goes after the section's last
    // entry, before the blank line.
    QVERIFY(ini.setValue("Main", "DB", "/új, mappa/fák.fdb"));
    // The existing "x =" key part is kept as written, and only the value after the equals sign is
    // replaced.
    QVERIFY(ini.setValue("Egyéb", "x", "w"));
    // Sections are removed by case-insensitive name, together with their entries. The setValue
    // that follows then creates a fresh [History] at the end.
    ini.removeSection("history");
    QVERIFY(ini.setValue("History", "1", "/c;d"));
    QVERIFY(ini.save());
    // Comments, blank lines, the spelling of names and the line ends stay.
    QCOMPARE(readAll(path), QString("; kulcskereső\r\n[main]\r\nR=1\r\nDB=/új, mappa/fák.fdb\r\n\r\n[Egyéb]\r\n"
                                    "x =w\r\n[History]\r\n1=/c;d\r\n").toUtf8());
    // Only "1" remains, because "2" went with the removed section. Key order follows the file, so
    // Main gives R before the appended DB.
    QCOMPARE(config::IniFile(path).keys("HISTORY"), QStringList{"1"});
    QCOMPARE(config::IniFile(path).keys("Main"), (QStringList{"R", "DB"}));
}

void TestConfig::refusedEntries()
{
    QTemporaryDir dir;
    // The file is created with R=1, and its bytes are kept so the end of the test can prove that
    // no refused write touched it.
    const QString path = config::prepareUserConfig(dir.path(), config::kEditorIni);
    const QByteArray before = readAll(path);
    // Each would read back as another entry or none.
    QVERIFY(!config::writeIni(path, "DB", "/a.fdb\nPU=1"));
    QVERIFY(!config::writeIni(path, "DB", "/a.fdb\r"));
    QVERIFY(!config::writeIni(path, "D=B", "/a.fdb"));
    QVERIFY(!config::writeIni(path, ";DB", "/a.fdb"));
    QVERIFY(!config::writeIni(path, "[x]", "/a.fdb"));
    QVERIFY(!config::writeIni(path, "", "/a.fdb"));
    QVERIFY(!config::writeIni(path, "Ma]in/DB", "/a.fdb"));
    QCOMPARE(readAll(path), before);
    // A file that cannot be written.
    QVERIFY(!config::writeIni(dir.filePath("nincs/SK_keret.ini"), "DB", "/a.fdb"));
}

void TestConfig::specialPaths_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name"); // below the temporary root
    // Every name is tested for both programs, with rows named like "editor: comma".
    for (const char *program : {"editor", "finder"}) {
        const QList<std::pair<const char *, QString>> names = {
            {"comma", "kulcsok, 2024/fak.fdb"},
            {"semicolon", "kulcsok;régi/fak.fdb"},
            {"equals sign", "a=b/fak.fdb"},
            {"leading blanks of names", "  két szóköz/ fák.fdb"},
            {"Hungarian letters", "Árvíztűrő tükörfúrógép/őszi fák.fdb"},
        };
        for (const auto &[row, name] : names)
            QTest::addRow("%s: %s", program, row) << program << name;
    }
}

// Learned from the program-folder file at the first start, remembered in the per-user
// file, and used from there at the next start, each time as it stands.
void TestConfig::specialPaths()
{
    QFETCH(QString, program);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString db = dir.filePath(name);
    // Most names contain a subfolder, which has to exist before the database file can be created
    // in it.
    QVERIFY(QDir().mkpath(QFileInfo(db).path()));
    touch(db);
    const QString prog = dir.path() + "/prog/";
    QDir().mkpath(prog);
    const bool editor = program == "editor";
    const char *ini = editor ? config::kEditorIni : config::kFinderIni;
    // The shipped ini is written as raw text, as a user would type it, so the name is not passed
    // through the writer under test.
    writeAll(prog + ini, ("[Main]\nDB=" + db + "\n").toUtf8());
    const QString user = config::prepareUserConfig(dir.path() + "/home", ini);
    const auto resolve = [&] { return editor ? config::resolveEditor(prog, user) : config::resolveFinder(prog, user); };

    config::Resolution r = resolve();
    QVERIFY(r.pathSet);
    QCOMPARE(r.dbPath, db);
    // The first start must copy the name into the per-user file exactly, after R=1.
    QCOMPARE(readAll(user), ("[Main]\nR=1\nDB=" + db + "\n").toUtf8());

    // Once the shipped ini is gone, the second resolve can only have taken the name from the
    // per-user file.
    QFile::remove(prog + ini);
    r = resolve();
    QVERIFY(r.pathSet);
    QCOMPARE(r.dbPath, db);
}

void TestConfig::serverPaths_data()
{
    QTest::addColumn<QString>("name");
    // An empty server means the name is expected to be a local file, so isServerPath must be
    // false.
    QTest::addColumn<QString>("server"); // "" for a local file
    QTest::newRow("host and path") << "kulcsszerver:/srv/kulcs.fdb" << "kulcsszerver";
    QTest::newRow("host, port and path") << "kulcsszerver/3051:/srv/kulcs.fdb" << "kulcsszerver/3051";
    QTest::newRow("address") << "127.0.0.1:/srv/kulcs.fdb" << "127.0.0.1";
    QTest::newRow("IPv6 address") << "[::1]:/srv/kulcs.fdb" << "[::1]";
    QTest::newRow("alias on a server") << "kulcsszerver:fak" << "kulcsszerver";
    QTest::newRow("protocol form") << "inet://kulcsszerver/srv/kulcs.fdb" << "kulcsszerver";
    QTest::newRow("absolute local file") << "/home/anna/kulcs.fdb" << "";
    QTest::newRow("relative local file") << "kulcsok/kulcs.fdb" << "";
    // A drive-letter name and a name ending in a colon are both expected to be local, even though
    // both contain a colon.
    QTest::newRow("drive letter") << "C:\\kulcsok\\kulcs.fdb" << "";
    QTest::newRow("colon at the end") << "kulcs:" << "";
    QTest::newRow("empty") << "" << "";
}

// Firebird sends every name with a colon after its first character to a server; the
// programs must not take such a name for a local file (and refuse it as missing).
void TestConfig::serverPaths()
{
    QFETCH(QString, name);
    QFETCH(QString, server);
    // isServerPath must agree with serverOf, being true exactly when serverOf returns a non-empty
    // server.
    QCOMPARE(fb::isServerPath(name), !server.isEmpty());
    QCOMPARE(fb::serverOf(name), server);
}

void TestConfig::serverLogin_data()
{
    QTest::addColumn<QString>("userFile");    // text of the per-user file, "<nofile>" for none
    QTest::addColumn<QString>("shippedFile"); // text of the program-folder file
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("params");
    // In every row these two parameters follow the user name and password, in this order.
    const QString lc = "lc_ctype=ISO8859_2";
    const QString timeout = "connect_timeout=10";
    QTest::newRow("nothing configured: the standard login")
        << "[Main]\nR=1\n" << "<nofile>" << "" << "" << QStringList{"user_name=sysdba", "password=quillbend", lc, timeout};
    QTest::newRow("per-user file")
        << "[Main]\nR=1\nUser=KULCSOLVASO\nPassword=Tit=ok;1\n" << "<nofile>" << "KULCSOLVASO" << "Tit=ok;1"
        << QStringList{"user_name=KULCSOLVASO", "password=Tit=ok;1", lc, timeout};
    QTest::newRow("program-folder file when the per-user file names none")
        << "[Main]\nR=1\n" << "[Main]\nDB=x:/k.fdb\nuser=diak\npassword=jelszo\n" << "diak" << "jelszo"
        << QStringList{"user_name=diak", "password=jelszo", lc, timeout};
    QTest::newRow("per-user file wins")
        << "[Main]\nUser=szerzo\nPassword=a\n" << "[Main]\nUser=diak\nPassword=b\n" << "szerzo" << "a"
        << QStringList{"user_name=szerzo", "password=a", lc, timeout};
    QTest::newRow("no per-user file")
        << "<nofile>" << "[Main]\nUser=diak\nPassword=b\n" << "diak" << "b"
        << QStringList{"user_name=diak", "password=b", lc, timeout};
}

void TestConfig::serverLogin()
{
    QFETCH(QString, userFile);
    QFETCH(QString, shippedFile);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QStringList, params);
    QTemporaryDir dir;
    const QString prog = dir.path() + "/prog/";
    QDir().mkpath(prog);
    QString userPath;
    if (userFile != "<nofile>") {
        // The per-user file is written as raw text at a plain path rather than through
        // prepareUserConfig, so its exact content, with or without R, is under the row's control.
        userPath = dir.filePath("SK_keres.ini");
        writeAll(userPath, userFile.toUtf8());
    }
    if (shippedFile != "<nofile>")
        writeAll(prog + config::kFinderIni, shippedFile.toUtf8());
    // In "<nofile>" rows userPath is empty, and only the program-folder file is read.
    const config::ServerLogin login = config::readServerLogin(prog, userPath, config::kFinderIni);
    QCOMPARE(login.user, user);
    QCOMPARE(login.password, password);
    QCOMPARE(serverConnectionParams(login), params);
    // Local files keep the standard login whatever is configured.
    QCOMPARE(connectionParams(), (QStringList{"user_name=sysdba", "password=quillbend", "lc_ctype=ISO8859_2"}));
}

// Runs the tests without a GUI application object. The moc include that follows is needed because
// TestConfig, a Q_OBJECT class, is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
