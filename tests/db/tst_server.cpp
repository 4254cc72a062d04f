// Both programs' connections on a real Firebird server: a private server of the system's
// firebird3.0-server package on a loopback port, reached with the login of the
// configuration files. Writes of one editor are seen at the other connections' next read,
// a conflicting write fails at once and succeeds after the other commits, and a refused
// login or a server that does not listen is reported at once with a clear sentence.
#include "db/config.h"
#include "db/schema.h"
#include "db/utree_dm.h"
#include "tests/support/fbserver.h"
#include "tests/support/scripted_dialogs.h"

#include <ibase.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A program folder and a per-user configuration file naming a database and a login.
struct Setup {
    QTemporaryDir dir;
    QString prog() const { return dir.filePath(QStringLiteral("prog")) + u'/'; }
    QString userIni() const { return dir.filePath(QStringLiteral("SK_keret.ini")); }
    Setup(const QString &db, const QString &user, const QString &password)
    {
        QDir().mkpath(prog());
        QFile f(userIni());
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("[Main]\nR=1\nDB=%1\nUser=%2\nPassword=%3\n").arg(db, user, password).toUtf8());
    }
};

// One editor: its data module opened through the configuration files, as at start-up.
struct Editor {
    Setup setup;
    TDM dm;
    Editor(const QString &db, const QString &user, const QString &password) : setup(db, user, password)
    {
        dm.DataModuleCreate(setup.prog(), setup.userIni());
    }
    void rename(int group, const QString &name)
    {
        dm.StartWrite();
        dm.tmpExecSQL.setSql(QStringLiteral("update TAX_GROUP set TAXGRP_NAME = :name where TAXGRP_ID = :id"));
        dm.tmpExecSQL.setString(QStringLiteral("name"), name);
        dm.tmpExecSQL.setInteger(QStringLiteral("id"), group);
        dm.tmpExecSQL.execute();
    }
    QString name(int group)
    {
        return dm.SelectString(dm.tmpquery, QStringLiteral("select TAXGRP_NAME from TAX_GROUP where TAXGRP_ID = %1").arg(group));
    }
};

} // namespace

class TestServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loginOfTheConfiguration();
    void writeSeenAtTheNextRead();
    void conflictingWriteFailsAtOnce();
    void refusedOrUnreachable_data();
    void refusedOrUnreachable();

private:
    std::unique_ptr<PrivateServer> m_server;
    QString m_key; // the key database as the programs name it
    int m_group = 0;
};

void TestServer::initTestCase()
{
    fb::usePrivateRootBesideProgram();
    m_server = std::make_unique<PrivateServer>();
    if (!m_server->start())
        QSKIP(qPrintable(QStringLiteral("no private Firebird server: ") + m_server->whyNot()));
    // The key is made in the server's folder through this process's embedded engine and
    // closed, before the server opens it: from then on only the server touches the file.
    {
        fb::Database d;
        d.params = connectionParams();
        fb::Transaction tr(d, readWriteParams());
        schema::createKeyDatabase(d, tr, m_server->localPath(QStringLiteral("key.fdb")));
        tr.start();
        fb::Query q(d, tr);
        sql::RunSql(q, QStringLiteral("insert into TAX_GROUP (TAXGRP_NAME) values ('Fák')"));
        tr.commit();
        d.close();
    }
    m_server->grantKeyRights(QStringLiteral("key.fdb"));
    m_key = m_server->serverPath(QStringLiteral("key.fdb"));
    Editor e(m_key, PrivateServer::userName(), m_server->userPassword());
    QVERIFY(e.dm.DB_Zuderirav.isOpen());
    m_group = e.dm.SelectString(e.dm.tmpquery, QStringLiteral("select min(TAXGRP_ID) from TAX_GROUP")).toInt();
    QVERIFY(m_group > 0);
}

// The configured user reaches the key; the standard login does not open a server whose
// SYSDBA has a password of its own.
void TestServer::loginOfTheConfiguration()
{
    Editor e(m_key, PrivateServer::userName(), m_server->userPassword());
    QVERIFY(e.dm.DB_Zuderirav.isOpen());
    QCOMPARE(e.dm.SelectString(e.dm.tmpquery, QStringLiteral("select current_user from RDB$DATABASE")),
             PrivateServer::userName());
    QVERIFY(e.dm.T_ro_group.isOpen());
    QCOMPARE(e.dm.T_ro_group.rowCount(), 1);
}

void TestServer::writeSeenAtTheNextRead()
{
    Editor writer(m_key, PrivateServer::userName(), m_server->userPassword());
    Editor reader(m_key, PrivateServer::userName(), m_server->userPassword());
    const QString before = reader.name(m_group);
    writer.rename(m_group, QStringLiteral("Lombos fák"));
    // Not yet committed: the other connection still reads the old name.
    QCOMPARE(reader.name(m_group), before);
    writer.dm.CommitWrite();
    QCOMPARE(reader.name(m_group), QStringLiteral("Lombos fák"));
    // A new taxon through a trigger's generator: the granted rights suffice.
    writer.dm.StartWrite();
    writer.dm.tmpExecSQL.setSql(QStringLiteral("insert into TAXONNAMES (TAXNAME_LAT, TAXNAME_TAXGRP) values ('Tilia cordata', :g)"));
    writer.dm.tmpExecSQL.setInteger(QStringLiteral("g"), m_group);
    writer.dm.tmpExecSQL.execute();
    writer.dm.CommitWrite();
    QCOMPARE(reader.dm.SelectString(reader.dm.tmpquery,
                                    QStringLiteral("select TAXNAME_LAT from TAXONNAMES where TAXNAME_TAXGRP = %1").arg(m_group)),
             QStringLiteral("Tilia cordata"));
}

// "nowait": the second editor's update of a row the first has changed but not committed
// fails at once, leaves nothing behind, and goes through on its next try after the commit.
void TestServer::conflictingWriteFailsAtOnce()
{
    Editor first(m_key, PrivateServer::userName(), m_server->userPassword());
    Editor second(m_key, PrivateServer::userName(), m_server->userPassword());
    Editor reader(m_key, PrivateServer::userName(), m_server->userPassword());
    first.rename(m_group, QStringLiteral("Első"));

    QElapsedTimer clock;
    clock.start();
    bool failed = false;
    try {
        second.rename(m_group, QStringLiteral("Második"));
    } catch (const fb::Error &e) {
        failed = true;
        QVERIFY2(e.has(isc_lock_conflict) || e.has(isc_update_conflict), qPrintable(e.text()));
        QVERIFY(e.text().contains(QStringLiteral("conflict"), Qt::CaseInsensitive));
    }
    QVERIFY(failed);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // The failed work stays in the second editor's transaction until its next write pattern.
    QVERIFY(second.dm.trans_readwrite.isActive());

    first.dm.CommitWrite();
    QCOMPARE(reader.name(m_group), QStringLiteral("Első"));

    second.rename(m_group, QStringLiteral("Második")); // the write pattern rolls the failure back first
    second.dm.CommitWrite();
    QCOMPARE(reader.name(m_group), QStringLiteral("Második"));
}

void TestServer::refusedOrUnreachable_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("firebird"); // a part of Firebird's own message
    QTest::newRow("wrong password") << true << PrivateServer::userName() << false
                                    << "A(z) %1 adatbázis-kiszolgáló nem fogadta el a felhasználónevet vagy a jelszót."
                                    << "user name and password are not defined";
    QTest::newRow("no login configured: the standard one") << true << "" << false
                                    << "A(z) %1 adatbázis-kiszolgáló nem fogadta el a felhasználónevet vagy a jelszót."
                                    << "user name and password are not defined";
    QTest::newRow("nothing listens on the port") << false << PrivateServer::userName() << true
                                                 << "A(z) %1 adatbázis-kiszolgáló nem érhető el."
                                                 << "Unable to complete network request to host";
}

// The start-up of the editor shows one error box: the sentence naming the server, then
// Firebird's own message; within 5 seconds; and nothing is opened after it.
void TestServer::refusedOrUnreachable()
{
    QFETCH(bool, listening);
    QFETCH(QString, user);
    QFETCH(bool, rightPassword);
    QFETCH(QString, sentence);
    QFETCH(QString, firebird);
    const int port = listening ? m_server->port() : PrivateServer::freePort();
    const QString server = QStringLiteral("127.0.0.1/%1").arg(port);
    const QString key = server + u':' + m_server->localPath(QStringLiteral("key.fdb"));
    ScriptedDialogs dialogs;
    dialogs.expectError();
    QElapsedTimer clock;
    clock.start();
    Editor e(key, user, rightPassword ? m_server->userPassword() : (user.isEmpty() ? QString() : QStringLiteral("rossz")));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!e.dm.DB_Zuderirav.isOpen());
    QVERIFY(!e.dm.Trans_readonly.isActive());
    QVERIFY(!e.dm.T_ro_group.isOpen());
    const QStringList lines = dialogs.texts().value(0).split(u'\n');
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.first(), sentence.arg(server));
    QVERIFY2(lines.mid(1).join(u'\n').contains(firebird, Qt::CaseInsensitive), qPrintable(dialogs.texts().value(0)));
}

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
