// keyfinder on a key database of a real Firebird server (a private server of the system's
// firebird3.0-server package on a loopback port): its start-up through the configuration
// file's server path and login, what it does when the login is refused or nothing listens
// (as with a missing file: one error box, an empty group selector, a usable window), the
// chooser's test of server paths, and an editor's committed change seen at its next read.

#include "db/config.h"
#include "db/schema.h"
#include "db/utree_dm.h"
#include "finder/ukereso_main.h"
#include "finder/ukereso_preferences.h"
#include "tests/finder/keyfiles.h"
#include "tests/support/fbserver.h"
#include "tests/support/scripted_dialogs.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using finder::TMainForm;

namespace {

struct Folders {
    QTemporaryDir root;
    QString prog() const { return root.filePath(QStringLiteral("prog")) + u'/'; }
    QString user() const { return root.filePath(QStringLiteral("user")); }
    QString userIni() const { return user() + QStringLiteral("/ZEPRA/SK_keres.ini"); }
    explicit Folders(const QString &mainLines)
    {
        QDir().mkpath(prog());
        QDir().mkpath(user() + QStringLiteral("/ZEPRA"));
        keyfiles::writeText(userIni(), (QStringLiteral("[Main]\nR=1\n") + mainLines).toUtf8());
    }
};

} // namespace

class TestFinderServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startsOnTheServer();
    void refusedOrUnreachable_data();
    void refusedOrUnreachable();
    void chooserTestsServerPaths();

private:
    QString login() const
    {
        return QStringLiteral("User=%1\nPassword=%2\n").arg(PrivateServer::userName(), m_server->userPassword());
    }
    std::unique_ptr<PrivateServer> m_server;
    QString m_key;
};

void TestFinderServer::initTestCase()
{
    fb::usePrivateRootBesideProgram();
    m_server = std::make_unique<PrivateServer>();
    if (!m_server->start())
        QSKIP(qPrintable(QStringLiteral("no private Firebird server: ") + m_server->whyNot()));
    {
        keyfiles::KeyFile k(m_server->localPath(QStringLiteral("key.fdb")));
        k.exec(QStringLiteral("insert into TAX_GROUP (TAXGRP_NAME) values ('Hazai fák')"));
    }
    m_server->grantKeyRights(QStringLiteral("key.fdb"));
    m_key = m_server->serverPath(QStringLiteral("key.fdb"));
}

// As with a local file of one group: it opens, its group is chosen, and an editor's
// committed change shows at the finder's next read.
void TestFinderServer::startsOnTheServer()
{
    Folders f(QStringLiteral("DB=%1\n").arg(m_key) + login());
    ScriptedDialogs dialogs;
    auto w = std::make_unique<TMainForm>(f.prog(), f.user());
    QVERIFY(w->DB_Zuderirav.isOpen());
    QCOMPARE(w->DB_Zuderirav.databaseName, m_key);
    QCOMPARE(w->SelectedGroupCombo->count(), 1);
    QCOMPARE(w->SelectedGroupCombo->currentText(), QStringLiteral("Hazai fák"));
    QVERIFY(w->loadedGroup() != 0);

    // An editor on the same key adds a taxon; the finder's next load of the group has it.
    TDM editor;
    editor.DB_Zuderirav.serverParams = serverConnectionParams({PrivateServer::userName(), m_server->userPassword()});
    editor.DB_Zuderirav.databaseName = m_key;
    editor.DB_Zuderirav.open();
    editor.Trans_readonly.start();
    editor.StartWrite();
    editor.tmpExecSQL.setSql(QStringLiteral("insert into TAXONNAMES (TAXNAME_LAT, TAXNAME_TAXGRP) values ('Quercus robur', :g)"));
    editor.tmpExecSQL.setInteger(QStringLiteral("g"), w->loadedGroup());
    editor.tmpExecSQL.execute();
    editor.CommitWrite();
    QCOMPARE(w->SelectString(w->tmpquery, QStringLiteral("select TAXNAME_LAT from TAXONNAMES where TAXNAME_TAXGRP = %1")
                                              .arg(w->loadedGroup())).trimmed(),
             QStringLiteral("Quercus robur"));
}

void TestFinderServer::refusedOrUnreachable_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("wrong password") << true << "A(z) %1 adatbázis-kiszolgáló nem fogadta el a felhasználónevet vagy a jelszót.";
    QTest::newRow("nothing listens") << false << "A(z) %1 adatbázis-kiszolgáló nem érhető el.";
}

void TestFinderServer::refusedOrUnreachable()
{
    QFETCH(bool, listening);
    QFETCH(QString, sentence);
    const QString server = QStringLiteral("127.0.0.1/%1").arg(listening ? m_server->port() : PrivateServer::freePort());
    const QString key = server + u':' + m_server->localPath(QStringLiteral("key.fdb"));
    Folders f(QStringLiteral("DB=%1\nUser=%2\nPassword=%3\n")
                  .arg(key, PrivateServer::userName(), listening ? QStringLiteral("rossz") : m_server->userPassword()));
    ScriptedDialogs dialogs;
    dialogs.expectError();
    QElapsedTimer clock;
    clock.start();
    auto w = std::make_unique<TMainForm>(f.prog(), f.user());
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(dialogs.texts().value(0).section(u'\n', 0, 0), sentence.arg(server));
    QVERIFY(dialogs.texts().value(0).section(u'\n', 1).size() > 0); // Firebird's own message follows
    // As with a missing file: nothing open, no group, the chooser still reachable.
    QVERIFY(!w->DB_Zuderirav.isOpen());
    QCOMPARE(w->DB_Zuderirav.databaseName, key);
    QCOMPARE(w->SelectedGroupCombo->count(), 0);
    QCOMPARE(w->loadedGroup(), 0);
    QVERIFY(w->btnTools->isEnabled());
    // The remembered path stays as configured.
    QCOMPARE(config::readIni(f.userIni(), QStringLiteral("DB"), {}), key);
}

// The chooser opens a server path to test it instead of looking for a local file of that
// name, and lists it when it is a key database.
void TestFinderServer::chooserTestsServerPaths()
{
    const QString local = QDir(m_server->folder()).filePath(QStringLiteral("local.fdb"));
    { keyfiles::KeyFile k(local); }
    Folders f(QStringLiteral("DB=%1\n").arg(local) + login());
    ScriptedDialogs dialogs;
    auto w = std::make_unique<TMainForm>(f.prog(), f.user());
    QVERIFY(w->DB_Zuderirav.isOpen());
    finder::TPreferencesForm *chooser = w->PreferencesForm;
    QVERIFY(chooser->IsGoodDatabase(m_key));
    QVERIFY(chooser->history().contains(m_key));
    QVERIFY(!chooser->IsGoodDatabase(m_server->serverPath(QStringLiteral("nincs.fdb"))));
    QVERIFY(!chooser->history().contains(m_server->serverPath(QStringLiteral("nincs.fdb"))));
}

QTEST_MAIN(TestFinderServer)
#include "tst_server.moc"
