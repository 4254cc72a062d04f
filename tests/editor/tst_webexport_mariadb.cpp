// The web export's scripts loaded into a real MariaDB server, as the key web server's
// operators load them: the tables from the schema under docs/, "<KATEG>" replaced by a
// number, every script fed to the mariadb client as written. The rows must say what the
// key says, whatever the texts hold.
#include "editor/exports/webexport.h"
#include "tests/editor/webkey.h"
#include "tests/support/mariadbserver.h"

#include <QTest>

#include <memory>

using namespace webkey;

namespace {

// A Latin name that needs every escape in both quotings.
const QString kTrickyLatin = QStringLiteral("Fagus 'sylv' \\ <x> & \"y\" ő");

QString fromHex(const QString &hex)
{
    return hex == QLatin1String("NULL") ? QStringLiteral("<NULL>") : QString::fromUtf8(QByteArray::fromHex(hex.toLatin1()));
}

QByteArray script(const QString &path, int kateg)
{
    QByteArray bytes = readAll(path);
    return bytes.replace("<KATEG>", QByteArray::number(kateg));
}

// The grid of the key with the second taxon renamed to the tricky Latin name.
void useTrickyLatin(Key &key)
{
    key.grid.setLayout(1, QString(), key.tree,
                       {{100, QStringLiteral("Quercus robur"), true}, {101, kTrickyLatin, true}, {102, QStringLiteral("Acer campestre"), false}});
    key.grid.setCell(1, 2, QStringLiteral("+"));
    key.grid.setCell(1, 5, QStringLiteral("-"));
    key.grid.setCell(2, 6, QStringLiteral("x"));
}

} // namespace

class TestWebExportMariaDb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void scriptsLoadAsTheKeySays();
    void updateScriptChangesTheRows();
    void serverListScript();

private:
    // A new database with the server's tables.
    void createDatabase(const QString &name);
    void load(const QString &database, const QString &path, int kateg = 7);
    QList<QStringList> taxonRows(const QString &database);

    std::unique_ptr<PrivateMariaDb> m_server;
};

void TestWebExportMariaDb::initTestCase()
{
    if (!PrivateMariaDb::installed())
        QSKIP("the MariaDB server is not installed (scripts/setup.sh installs it)");
    m_server = std::make_unique<PrivateMariaDb>();
    QVERIFY2(m_server->start(), qPrintable(m_server->whyNot()));
}

void TestWebExportMariaDb::cleanupTestCase()
{
    m_server.reset();
}

void TestWebExportMariaDb::createDatabase(const QString &name)
{
    QString errors;
    QVERIFY2(m_server->run({}, "create database " + name.toLatin1() + " character set utf8mb4;", &errors), qPrintable(errors));
    const QString schema = QFINDTESTDATA("../../docs/webserver_tables.sql");
    QVERIFY2(!schema.isEmpty(), "docs/webserver_tables.sql not found");
    QVERIFY2(m_server->run(name, readAll(schema), &errors), qPrintable(errors));
}

void TestWebExportMariaDb::load(const QString &database, const QString &path, int kateg)
{
    QString errors;
    const QByteArray bytes = script(path, kateg);
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"), qPrintable(path));
    QVERIFY2(m_server->run(database, bytes, &errors), qPrintable(path + ": " + errors));
}

QList<QStringList> TestWebExportMariaDb::taxonRows(const QString &database)
{
    QList<QStringList> rows = m_server->rows(database, "select kateg_id, hex(latnev), hex(hunnev), hex(attrs), hex(link), hex(foto), "
                                                       "hex(leiras) from taxon order by taxon_id");
    for (QStringList &row : rows)
        for (int i = 1; i < row.size(); ++i)
            row[i] = fromHex(row[i]);
    return rows;
}

void TestWebExportMariaDb::scriptsLoadAsTheKeySays()
{
    Key key;
    useTrickyLatin(key);
    NoProgress progress;
    exports::writeWebExport(key.db.db, key.db.ro, key.input(), key.chosen(), progress);
    const QString base = key.exportFolder() + "/kulcs.sql";

    createDatabase("web1");
    for (const QString suffix : {"", "2", "3"})
        load("web1", base + suffix);
    // The key record twice: the second load updates it (the operators export again).
    load("web1", base);

    QCOMPARE(m_server->rows("web1", "select kateg_id, hex(latnev), hex(hunnev) from kateg"),
             QList<QStringList>({{"7", QString(kGroupLatin.toUtf8().toHex().toUpper()), QString(kGroupName.toUtf8().toHex().toUpper())}}));

    const QString quercusDesc = QString(kQuercusDesc).replace("&", "&amp;");
    const QList<QStringList> expected = {
        {"7", "Quercus robur", exports::htmlEntities(kQuercusHun), "+-?", kQuercusLink, "12.jpg,15.jpg,9.jpg", quercusDesc},
        {"7", exports::htmlEntities(kTrickyLatin), "bükk", "??x", "", "empty.jpg", ""},
    };
    QCOMPARE(taxonRows("web1"), expected);
    // The names as the entities give them, letter for letter.
    QCOMPARE(exports::htmlEntities(kTrickyLatin), QString("Fagus 'sylv' \\ &lt;x> &amp; &#34;y&#34; ő"));

    const QList<QStringList> questions = m_server->rows(
        "web1", "select node_id, coalesce(parent_id,'NULL'), coalesce(kerdes_id,'NULL'), hex(kerdes), coalesce(hex(hint),'NULL'), tmporder "
                "from kerdes where kateg_id=7 order by node_id");
    QStringList got;
    for (const QStringList &q : questions)
        got << QStringList({q[0], q[1], q[2], fromHex(q[3]), fromHex(q[4]), q[5]}).join(" | ");
    QCOMPARE(got, QStringList({
                      "1 | NULL | NULL | Levél &lt;alak> | <NULL> | 1",
                      "2 | 1 | 1 | tojásdad | &lt;br/>&lt;font size='+3'>Lásd az 'ábrát' &amp; a &lt;kép>et "
                      "&lt;img src='hint/2.jpg' width='120' height='60'>&lt;/font> | 2",
                      "4 | NULL | NULL | Termés | <NULL> | 4",
                      "5 | 4 | 2 | makk &#34;kupacs&#34; | <NULL> | 5",
                      "6 | NULL | 3 | Kéreg | <NULL> | 6",
                  }));
}

void TestWebExportMariaDb::updateScriptChangesTheRows()
{
    Key key;
    useTrickyLatin(key);
    NoProgress progress;
    exports::writeWebExport(key.db.db, key.db.ro, key.input(), key.chosen(), progress);
    const QString base = key.exportFolder() + "/kulcs.sql";
    createDatabase("web2");
    load("web2", base + "2");
    // A second key on the server with the same Latin names: the update must leave it alone.
    load("web2", base + "2", 8);

    // The author changes names, a description, a value and a photo's order, and exports again.
    key.db.exec("update taxonnames set taxname_hun='új ''név'' \\ \"x\"', taxname_link='l''\\' where taxname_id=101");
    key.db.exec("update taxonnames set taxname_hun='kocsányos', taxname_desc='Új ''leírás''.' where taxname_id=100");
    key.db.exec("update photos set photo_order=9 where photo_id=12");
    key.grid.setCell(2, 2, QStringLiteral("-"));
    exports::writeWebExport(key.db.db, key.db.ro, key.input(), key.chosen(), progress);
    load("web2", base + "2u");

    const QList<QStringList> rows = taxonRows("web2");
    QCOMPARE(rows.size(), 4);
    const QList<QStringList> expected7 = {
        {"7", "Quercus robur", "kocsányos", "+-?", kQuercusLink, "15.jpg,9.jpg,12.jpg", "Új 'leírás'."},
        {"7", exports::htmlEntities(kTrickyLatin), "új 'név' \\ &#34;x&#34;", "-?x", "l'\\", "empty.jpg", ""},
    };
    QList<QStringList> ofKey7, ofKey8;
    for (const QStringList &r : rows)
        (r[0] == "7" ? ofKey7 : ofKey8).append(r);
    QCOMPARE(ofKey7, expected7);
    // Key 8 still holds the first export's values.
    QCOMPARE(ofKey8.size(), 2);
    QCOMPARE(ofKey8[1][2], QString("bükk"));
    QCOMPARE(ofKey8[0][5], QString("12.jpg,15.jpg,9.jpg"));
}

void TestWebExportMariaDb::serverListScript()
{
    Key key;
    NoProgress progress;
    createDatabase("web3");
    // The server holds Quercus (its id read back) and a taxon the key no longer has.
    QString errors;
    QVERIFY2(m_server->run("web3", "insert into taxon (kateg_id,latnev,hunnev,attrs,link,foto,leiras) values "
                                   "(7,'Quercus robur','régi','?','','empty.jpg',''),(7,'Tilia cordata','hárs','?','','empty.jpg','');",
                           &errors),
             qPrintable(errors));
    const QList<QStringList> ids = m_server->rows("web3", "select taxon_id, latnev from taxon order by taxon_id");
    QCOMPARE(ids.size(), 2);

    exports::WebExportInput in = key.input();
    in.serverListMode = true;
    in.serverList = ids[0][0] + "=Quercus robur\n" + ids[1][0] + "=Tilia cordata\n";
    const exports::WebExportResult r = exports::writeWebExport(key.db.db, key.db.ro, in, key.chosen(), progress);
    QCOMPARE(r.serverListLeft, ids[1][0] + "=Tilia cordata");
    load("web3", key.exportFolder() + "/kulcs.sql2pu");

    const QList<QStringList> rows = taxonRows("web3");
    const QList<QStringList> expected = {
        {"7", "Quercus robur", exports::htmlEntities(kQuercusHun), "+-?", kQuercusLink, "12.jpg,15.jpg,9.jpg",
         QString(kQuercusDesc).replace("&", "&amp;")},
        {"7", "Fagus sylvatica", "bükk", "???", "", "empty.jpg", ""},
    };
    QCOMPARE(rows, expected);
    // Quercus kept its server id.
    QCOMPARE(m_server->rows("web3", "select taxon_id from taxon where latnev='Quercus robur'"), QList<QStringList>({{ids[0][0]}}));
}

QTEST_GUILESS_MAIN(TestWebExportMariaDb)
#include "tst_webexport_mariadb.moc"
