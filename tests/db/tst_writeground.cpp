// The pieces every editor page writes and reads through: the write scope, the group store
// and the streaming cursor.
#include "db/cursor.h"
#include "db/groupstore.h"
#include "db/writescope.h"
#include "tests/support/testdb.h"

#include <QTest>

#include <stdexcept>

class TestWriteGround : public QObject {
    Q_OBJECT
private slots:
    void scopeCommitsOrRollsBack_data();
    void scopeCommitsOrRollsBack();
    void scopeRollsBackWhatAnEarlierFailureLeft();
    void storeCountsAndDeletesOneGroupOnly();
    void cursorStreamsTypedColumns();
};

namespace {
// Groups 1 and 2 each get one row in every group table. Deleting one group should therefore leave
// exactly one row per table for the other. Only the group column differs between the two sets of
// rows.
void seed(TestDb &db)
{
    db.exec("insert into tax_group (taxgrp_name) values ('Egy')");
    db.exec("insert into tax_group (taxgrp_name) values ('Kettő')");
    for (const char *g : {"1", "2"}) {
        const QString id = QString::fromLatin1(g);
        db.exec("insert into taxonnames (taxname_lat,taxname_taxgrp) values ('Taxon " + id + "'," + id + ")");
        db.exec("insert into questions (q_parentid,q_taxgrp_id,q_leafnode,q_question,q_tmporder) values (0," + id + ",'T','Levél',1)");
        db.exec("insert into photos (photo_taxgrp_id,photo_taxname_id) values (" + id + ",1)");
        db.exec("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values (" + id + ",1,1,'+')");
    }
}
} // namespace

void TestWriteGround::scopeCommitsOrRollsBack_data()
{
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QString>("stored");
    QTest::newRow("block completes: committed") << false << "1";
    QTest::newRow("block throws: rolled back at once") << true << "0";
}

// inWriteScope runs the block on db.rw. It commits when the block returns, and rolls back and
// rethrows when the block throws. The stored count is therefore "1" or "0".
void TestWriteGround::scopeCommitsOrRollsBack()
{
    QFETCH(bool, throws);
    QFETCH(QString, stored);
    TestDb db;
    bool thrown = false;
    try {
        db::inWriteScope(db.rw, [&](fb::Transaction &t) {
            fb::Query q(db.db, t);
            q.setSql("insert into tax_group (taxgrp_name) values (:n)");
            q.setString("n", "Új");
            q.execute();
            if (throws)
                throw std::runtime_error("a later step failed");
        });
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    QCOMPARE(thrown, throws);
    // The transaction has ended in both cases, so the next write can start it afresh.
    QVERIFY(!db.rw.isActive());
    QCOMPARE(db.scalar("select count(*) from tax_group"), stored);
}

// A transaction left active with an uncommitted insert must be rolled back when a WriteScope opens
// on it. Only the scope's own row is then committed.
void TestWriteGround::scopeRollsBackWhatAnEarlierFailureLeft()
{
    TestDb db;
    db.rw.start();
    fb::Query left(db.db, db.rw);
    left.setSql("insert into tax_group (taxgrp_name) values ('félbehagyott')");
    left.execute();
    {
        db::WriteScope scope(db.rw);
        fb::Query q(db.db, scope.transaction());
        q.setSql("insert into tax_group (taxgrp_name) values ('rendes')");
        q.execute();
        scope.commit();
    }
    // list() joins all group names. A result of just 'rendes' shows the abandoned row was
    // discarded and not committed along with it.
    QCOMPARE(db.scalar("select list(taxgrp_name) from tax_group"), QString("rendes"));
}

void TestWriteGround::storeCountsAndDeletesOneGroupOnly()
{
    TestDb db;
    seed(db);
    db::GroupStore reader(db.db, db.ro);
    // Engine errors are turned into a QFAIL carrying the engine's message, so they are not left as
    // uncaught exceptions.
    try {
        for (db::GroupPart part : {db::GroupPart::Attrs, db::GroupPart::Photos, db::GroupPart::Questions, db::GroupPart::Taxa,
                                   db::GroupPart::Group})
            QCOMPARE(reader.count(part, 1), 1);
    } catch (const fb::Error &e) {
        QFAIL(qPrintable(e.text()));
    }
    try {
        db::WriteScope scope(db.rw);
        // The store is bound to the scope's transaction, so the deletes of every part commit
        // together.
        db::GroupStore(db.db, scope.transaction()).deleteGroup(1);
        scope.commit();
    } catch (const fb::Error &e) {
        QFAIL(qPrintable(e.text()));
    }
    // For every table in kGroupTables, the rows of group 1 must be gone and the single row of
    // group 2 must remain.
    for (const db::GroupTable &t : db::kGroupTables) {
        const QString table = QString::fromLatin1(t.table), column = QString::fromLatin1(t.groupColumn);
        QCOMPARE(db.scalar("select count(*) from " + table + " where " + column + "=1"), QString("0"));
        QCOMPARE(db.scalar("select count(*) from " + table + " where " + column + "=2"), QString("1"));
    }
}

void TestWriteGround::cursorStreamsTypedColumns()
{
    TestDb db;
    seed(db);
    db.exec("update taxonnames set taxname_hun='kocsányos tölgy', taxname_desc=NULL where taxname_taxgrp=2");
    // selectSql builds the Taxa query for the given columns and ordering, with a grp parameter
    // that is bound by name below.
    db::Cursor c(db.db, db.ro,
                 db::GroupStore::selectSql(db::GroupPart::Taxa, "taxname_id, taxname_hun, taxname_desc", "taxname_id"));
    c.bind("grp", 2);
    QVERIFY(c.next());
    QCOMPARE(c.columnCount(), 3);
    // The group 2 taxon was the second one inserted, so its key is 2.
    QCOMPARE(c.integer(0), 2);
    QCOMPARE(c.text(1), QString("kocsányos tölgy"));
    QVERIFY(c.isNull(2));
    // A NULL column reads as an empty string through text().
    QCOMPARE(c.text(2), QString());
    QVERIFY(!c.next());
    QVERIFY(!c.next()); // stays past the end
}

QTEST_GUILESS_MAIN(TestWriteGround)
#include "tst_writeground.moc"
