/*
 * Creates a throwaway key database in a temporary folder with the schema's creation script. Tests
 * get one connection with two transactions: ro is started once and stays open, and rw is restarted
 * for each statement.
 */
#include "tests/support/testdb.h"

#include "db/schema.h"

#include <QTest>

QStringList standardConnectionParams()
{
    return {QStringLiteral("user_name=sysdba"), QStringLiteral("password=quillbend"), QStringLiteral("lc_ctype=ISO8859_2")};
}

QStringList readOnlyTransactionParams()
{
    return {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait"), QStringLiteral("read")};
}

QStringList readWriteTransactionParams()
{
    return {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
}

// ro and rw are bound to db before the body sets db's parameters and creates the file. db is
// declared before them, so it is constructed first. Only ro is started here.
TestDb::TestDb() : ro(db, readOnlyTransactionParams()), rw(db, readWriteTransactionParams())
{
    fb::usePrivateRootBesideProgram();
    if (!m_dir.isValid())
        qFatal("no temporary folder");
    m_path = m_dir.filePath(QStringLiteral("key.fdb"));
    db.params = standardConnectionParams();
    fb::Transaction ddl(db, readWriteTransactionParams());
    schema::createKeyDatabase(db, ddl, m_path);
    db.setForcedWrites(false); // a scratch file: no need to wait for the disk
    ro.start();
}

// close may throw, and the exception is swallowed so that a destructor run during a failing test's
// unwinding cannot terminate the program.
TestDb::~TestDb()
{
    try {
        db.close();
    } catch (...) {
    }
}

void TestDb::exec(const QString &sql)
{
    // A read-write transaction left open, for example by a test that used rw directly, is rolled
    // back so each statement starts fresh.
    if (rw.isActive())
        rw.rollback();
    rw.start();
    fb::Query q(db, rw);
    q.setSql(sql);
    q.execute();
    rw.commit();
}

QString TestDb::scalar(const QString &sql)
{
    fb::Query q(db, ro);
    q.setSql(sql);
    q.open();
    // An empty result gives an empty string rather than an error.
    const QString v = q.eof() ? QString() : q.field(0).asString();
    q.close();
    return v;
}
