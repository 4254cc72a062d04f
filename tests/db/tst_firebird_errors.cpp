// The wrapper's error paths against real database files: Firebird's own message reaches the
// caller as fb::Error, nothing is left behind, and the objects go on working afterwards.
#include "db/firebird.h"
#include "db/sqlhelpers.h"
#include "tests/support/testdb.h"

#include <QTest>

namespace {

// The statements this connection holds in the engine, counted in a fresh transaction:
// a monitoring snapshot lasts as long as the transaction that took it.
int statementsOfThisConnection(fb::Database &db)
{
    // The counting query is itself a statement of this connection. Every call counts it the same
    // way, so comparing two calls cancels it out. The transaction and the query end when the
    // function returns.
    fb::Transaction tra(db, readOnlyTransactionParams());
    tra.start();
    fb::Query q(db, tra);
    return sql::SelectString(q, "select count(*) from mon$statements where mon$attachment_id = current_connection").toInt();
}

int transactionsOfThisConnection(fb::Database &db)
{
    fb::Transaction tra(db, readOnlyTransactionParams());
    tra.start();
    fb::Query q(db, tra);
    // Less the counting transaction itself.
    return sql::SelectString(q, "select count(*) from mon$transactions where mon$attachment_id = current_connection").toInt() - 1;
}

// Only fb::Error is caught, so any other exception reaches the test. When no error occurs, the
// "<no error>" text makes the comparison fail with a readable value.
QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const fb::Error &e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

} // namespace

class TestFirebirdErrors : public QObject {
    Q_OBJECT
private slots:
    void failedBlobWriteLeavesQueryAndTransactionUsable_data();
    void failedBlobWriteLeavesQueryAndTransactionUsable();
    void blobWriteAndReadOnALostConnection();
    void badParameterBlockText_data();
    void badParameterBlockText();
    void badSqlLeavesTheQueryUsable_data();
    void badSqlLeavesTheQueryUsable();
    void failedCallsLeaveNoStatementOrTransactionBehind();
    void preparedStatementTakesChangingValues();
};

// The first row sends a blob through a read-only transaction. The second sends the blob "abc" into
// an integer column, which the engine fails to convert.
void TestFirebirdErrors::failedBlobWriteLeavesQueryAndTransactionUsable_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("in a read-only transaction")
        << true << "insert into photos (photo_taxgrp_id, photo_taxname_id, photo_photo) values (1, 2, :p)"
        << "attempted update during read-only transaction";
    QTest::newRow("into an integer column")
        << false << "insert into photos (photo_taxgrp_id, photo_taxname_id) values (:p, 2)"
        << "conversion error from string \"abc\"";
}

void TestFirebirdErrors::failedBlobWriteLeavesQueryAndTransactionUsable()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    TestDb t;
    // The read-only transaction may already be running, so it is started only when inactive. The
    // read-write one is started here as needed.
    fb::Transaction &tra = readOnly ? t.ro : t.rw;
    if (!tra.isActive())
        tra.start();
    fb::Query q(t.db, tra);
    q.setSql(sql);
    q.setBlob("p", "abc");
    const QString text = messageOf([&] { q.execute(); });
    QVERIFY2(text.contains(message), qPrintable(text));
    QVERIFY(tra.isActive());
    // The same statement runs with another value, and the same query object runs another text.
    if (!readOnly) {
        q.setInteger("p", 7);
        q.execute();
    }
    // The count runs in the same transaction as the write, so the uncommitted row is already
    // counted: 1 in the read-write row, 0 in the read-only row, where nothing was written. The
    // call also gives the same query object a new statement text.
    QCOMPARE(sql::SelectString(q, "select count(*) from photos"), readOnly ? QString("0") : QString("1"));
    if (!readOnly)
        tra.commit();
    QCOMPARE(t.scalar("select count(*) from photos"), readOnly ? QString("0") : QString("1"));
}

// The engine refuses every call of a connection that was ended from outside (here by another
// connection through the monitoring tables): the blob is then refused when it is created
// and when it is opened. Closing and opening the connection again brings everything back.
void TestFirebirdErrors::blobWriteAndReadOnALostConnection()
{
    // The write is prepared with its blob set, and the read cursor is opened on its first row,
    // both before the connection is lost. This way each later call meets the lost connection
    // mid-use. me reads this connection's id so that a second connection can end it.
    TestDb t;
    t.exec("insert into photos (photo_taxgrp_id, photo_taxname_id, photo_photo) values (1, 2, 'old picture')");
    t.rw.start();
    fb::Query write(t.db, t.rw);
    write.setSql("insert into photos (photo_taxgrp_id, photo_taxname_id, photo_photo) values (1, 3, :p)");
    write.prepare();
    write.setBlob("p", QByteArray(100000, 'x'));
    fb::Query read(t.db, t.ro);
    sql::OpenQuery(read, "select photo_photo from photos");
    QVERIFY(!read.eof());
    fb::Query me(t.db, t.ro);
    const qint64 connection = sql::SelectString(me, "select current_connection from rdb$database").toLongLong();
    {
        // other, tra and kill live only in this block, so they end before the lost connection is
        // used again.
        fb::Database other;
        other.params = standardConnectionParams();
        other.databaseName = t.path();
        other.open();
        fb::Transaction tra(other, readWriteTransactionParams());
        tra.start();
        fb::Query kill(other, tra);
        kill.setSql("delete from mon$attachments where mon$attachment_id = :id");
        kill.setInteger("id", connection);
        kill.execute();
        tra.commit();
    }
    QCOMPARE(messageOf([&] { write.execute(); }), QString("connection shutdown"));
    QCOMPARE(messageOf([&] { read.field(0).asBytes(); }), QString("connection shutdown"));
    // Even the failing rollback leaves t.rw inactive, so it can be started again after the reopen.
    QCOMPARE(messageOf([&] { t.rw.rollback(); }), QString("connection shutdown"));
    QVERIFY(!t.rw.isActive());

    t.db.close();
    QVERIFY(!t.db.isOpen());
    QVERIFY(!t.ro.isActive());
    t.db.open();
    t.ro.start();
    t.rw.start();
    // The prepared write runs again without a new prepare. The 100000-byte blob set before the
    // loss is still what gets stored, as the read below shows.
    write.execute();
    t.rw.commit();
    sql::OpenQuery(read, "select photo_photo from photos order by photo_id");
    QCOMPARE(read.field(0).asBytes(), QByteArray("old picture"));
    read.next();
    QCOMPARE(read.field(0).asBytes(), QByteArray(100000, 'x'));
    read.next();
    QVERIFY(read.eof());
}

// Each message is compared whole, so the expected engine texts include the secondary lines after
// each newline. The first three rows go to a connection open, the last three to a transaction
// start.
void TestFirebirdErrors::badParameterBlockText_data()
{
    QTest::addColumn<bool>("connection"); // else a transaction
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("message");
    const QStringList login = {"user_name=sysdba", "password=quillbend"};
    QTest::newRow("unknown connection parameter")
        << true << (login + QStringList{"colour=blue"}) << "Ismeretlen kapcsolódási paraméter: colour=blue";
    QTest::newRow("unknown character set")
        << true << (login + QStringList{"lc_ctype=NO_SUCH_SET"})
        << "bad parameters on attach or create database\n-CHARACTER SET NO_SUCH_SET is not defined";
    // A password of 3,000,000 characters overflows the size limit of the parameter block.
    QTest::newRow("value too long for the block")
        << true << QStringList{"user_name=sysdba", "password=" + QString(3000000, u'x')} << "Clumplet buffer size limit reached";
    QTest::newRow("unknown transaction parameter")
        << false << QStringList{"read_committed", "bogus"} << "Ismeretlen tranzakció-paraméter: bogus";
    QTest::newRow("read and write")
        << false << QStringList{"read_committed", "read", "write"}
        << "invalid parameter in transaction parameter block\n-Option isc_tpb_write is not valid if isc_tpb_read was used previously in TPB";
    QTest::newRow("two isolation levels")
        << false << QStringList{"read_committed", "concurrency"}
        << "invalid parameter in transaction parameter block\n-Found more than one transaction isolation in TPB";
}

// After the failure the same Database or Transaction object is reused with good parameters. This
// shows that a failed open or start leaves nothing behind that blocks a second attempt.
void TestFirebirdErrors::badParameterBlockText()
{
    QFETCH(bool, connection);
    QFETCH(QStringList, params);
    QFETCH(QString, message);
    TestDb t;
    if (connection) {
        fb::Database d;
        d.databaseName = t.path();
        d.params = params;
        QCOMPARE(messageOf([&] { d.open(); }), message);
        QVERIFY(!d.isOpen());
        d.params = standardConnectionParams();
        d.open();
        fb::Transaction tra(d, readOnlyTransactionParams());
        tra.start();
        fb::Query q(d, tra);
        QCOMPARE(sql::SelectString(q, "select count(*) from tax_group"), QString("0"));
    } else {
        fb::Transaction tra(t.db, params);
        QCOMPARE(messageOf([&] { tra.start(); }), message);
        QVERIFY(!tra.isActive());
        tra.params = readWriteTransactionParams();
        tra.start();
        fb::Query q(t.db, tra);
        sql::RunSql(q, "insert into tax_group (taxgrp_name) values ('Fák')");
        tra.commit();
        QCOMPARE(t.scalar("select count(*) from tax_group"), QString("1"));
    }
}

void TestFirebirdErrors::badSqlLeavesTheQueryUsable_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("syntax") << "selec taxgrp_name from tax_group"
                            << "Dynamic SQL Error\n-SQL error code = -104\n-Token unknown - line 1, column 1\n-selec";
    QTest::newRow("unknown column") << "select nosuchcolumn from tax_group"
                                    << "Dynamic SQL Error\n-SQL error code = -206\n-Column unknown\n-NOSUCHCOLUMN\n-At line 1, column 8";
    QTest::newRow("unknown table") << "select * from nosuchtable"
                                   << "Dynamic SQL Error\n-SQL error code = -204\n-Table unknown\n-NOSUCHTABLE\n-At line 1, column 15";
}

void TestFirebirdErrors::badSqlLeavesTheQueryUsable()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    TestDb t;
    t.exec("insert into tax_group (taxgrp_name) values ('Fák')");
    fb::Query q(t.db, t.ro);
    // Two rounds show that the failure does not stick to the query object. After the error the
    // query is closed, and a prepare of the same text fails the same way.
    for (int round = 0; round < 2; ++round) {
        q.setSql(sql);
        QCOMPARE(messageOf([&] { q.open(); }), message);
        QVERIFY(!q.isOpen());
        // Tried again without a new text: the same message, not a half-prepared statement.
        QCOMPARE(messageOf([&] { q.prepare(); }), message);
        // Opened before n is set, the query finds no row. After n is set and the query is
        // reopened, it finds the inserted group.
        sql::OpenQuery(q, "select taxgrp_name from tax_group where taxgrp_name = :n");
        QVERIFY(q.eof());
        q.setString("n", "Fák");
        q.open();
        QCOMPARE(q.field(0).asString(), QString("Fák"));
    }
    // None of the SQL errors ended the read-only transaction.
    QVERIFY(t.ro.isActive());
}

void TestFirebirdErrors::failedCallsLeaveNoStatementOrTransactionBehind()
{
    TestDb t;
    // Baseline counts taken before the rounds. They are taken the same way as the final counts, so
    // any leak shows up as a difference.
    const int statements = statementsOfThisConnection(t.db);
    const int transactions = transactionsOfThisConnection(t.db);
    for (int i = 0; i < 3; ++i) {
        fb::Transaction tra(t.db, readWriteTransactionParams());
        tra.start();
        fb::Query bad(t.db, tra);
        QVERIFY_THROWS_EXCEPTION(fb::Error, sql::RunSql(bad, "insert into nosuchtable values (1)"));
        fb::Query blob(t.db, tra);
        blob.setSql("insert into photos (photo_taxgrp_id, photo_taxname_id) values (:p, 2)");
        blob.setBlob("p", "nem szám");
        QVERIFY_THROWS_EXCEPTION(fb::Error, blob.execute());
        fb::Query cursor(t.db, tra);
        sql::OpenQuery(cursor, "select taxgrp_name from tax_group");
        QVERIFY(cursor.isOpen());
        // Giving both read and write is refused by the engine at start, so this transaction must
        // not register anything.
        fb::Transaction conflicting(t.db, {"read", "write"});
        QVERIFY_THROWS_EXCEPTION(fb::Error, conflicting.start());
        // The queries and the transaction end here with a cursor open and a transaction active.
    }
    // Each round's objects were destroyed with an open cursor and an active transaction. Returning
    // to the baseline after three rounds shows that destruction releases them, and that the failed
    // calls left nothing registered.
    QCOMPARE(statementsOfThisConnection(t.db), statements);
    QCOMPARE(transactionsOfThisConnection(t.db), transactions);
}

// One prepared statement executed again and again with values of other types and lengths:
// the input message is laid out again when a value no longer fits, and every value arrives.
void TestFirebirdErrors::preparedStatementTakesChangingValues()
{
    // Row by row: id 1 takes plain values. Id 2 takes exactly 80 characters, "1.2" into verzio and
    // a NULL memo. Id 3 first fails at 81 characters and then succeeds with "x", true (read back
    // as "T") and longText as a text blob. Id 4 fails with longText in name and then stores only
    // NULLs of other types. That gives four rows in all.
    TestDb t;
    t.rw.start();
    fb::Query q(t.db, t.rw);
    q.setSql("insert into tax_group (taxgrp_id, taxgrp_name, taxgrp_verzio, taxgrp_desc) values (:id, :n, :v, :d)");
    q.prepare();
    // 40000 copies of ő plus "vége" make 40004 characters. The letter ő is one Latin-2 holds, so
    // the value encodes.
    const QString longText = QString(40000, u'ő') + "vége";

    q.setInteger("id", 1);
    q.setString("n", "Fák");
    q.setInteger("v", 7);
    q.setMemo("d", "leírás");
    q.execute();

    q.setInteger("id", 2);
    q.setString("n", QString(80, u'a')); // exactly the column's length
    q.setString("v", "1.2");
    q.setNull("d", fb::ParamType::Memo);
    q.execute();

    q.setInteger("id", 3);
    q.setString("n", QString(81, u'a'));
    // The failed execute inserted nothing, so id 3 is taken by the next successful execute, which
    // changes only n, v and d.
    const QString truncated = messageOf([&] { q.execute(); });
    QVERIFY2(truncated.contains("string right truncation"), qPrintable(truncated));

    q.setString("n", "x");
    q.setBoolean("v", true);
    q.setString("d", longText); // longer than any VARCHAR: sent as a text blob
    q.execute();

    q.setInteger("id", 4);
    q.setString("n", longText); // the same way into a VARCHAR(80): the engine refuses it
    const QString tooLong = messageOf([&] { q.execute(); });
    QVERIFY2(tooLong.contains("string right truncation"), qPrintable(tooLong));

    q.setNull("n", fb::ParamType::String);
    q.setNull("v", fb::ParamType::Integer);
    q.setNull("d", fb::ParamType::String);
    q.execute();
    t.rw.commit();

    fb::Query r(t.db, t.ro);
    sql::OpenQuery(r, "select taxgrp_id, taxgrp_name, taxgrp_verzio, taxgrp_desc from tax_group order by taxgrp_id");
    // The id comes back as qint64, and verzio as text, whatever type was sent into it.
    const std::vector<std::vector<QVariant>> rows = r.fetchAll();
    QCOMPARE(rows.size(), size_t(4));
    QCOMPARE(rows[0], (std::vector<QVariant>{qint64(1), "Fák", "7", "leírás"}));
    QCOMPARE(rows[1], (std::vector<QVariant>{qint64(2), QString(80, u'a'), "1.2", QVariant()}));
    QCOMPARE(rows[2], (std::vector<QVariant>{qint64(3), "x", "T", longText}));
    QCOMPARE(rows[3], (std::vector<QVariant>{qint64(4), QVariant(), QVariant(), QVariant()}));
}

QTEST_GUILESS_MAIN(TestFirebirdErrors)
#include "tst_firebird_errors.moc"
