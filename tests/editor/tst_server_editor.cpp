// The editor's work on a key on a Firebird server. A matrix save whose client is killed
// (SIGKILL) in the middle: the server rolls the dead client's transaction back, so the stored
// matrix is exactly what it was before that save, and the next save goes through (the save
// runs in the program matrixsavechild; the stored rows are read over the server by the test).
// The group copy into a key on the server.
#include "common/dialogs.h"
#include "db/firebird.h"
#include "db/schema.h"
#include "db/sqlhelpers.h"
#include "db/utree_dm.h"
#include "editor/exports/groupcopy.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/testdb.h"
#include "tests/support/fbserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

constexpr int kTaxa = 40;
constexpr int kQuestions = 3;
constexpr int kAnswers = 6;

class NoProgress : public exports::CopyProgress {
public:
    void begin(int) override {}
    void moveTo(int) override {}
    void end() override {}
};

struct Outcome {
    QStringList lines;
    bool killed = false;
    QString error;
};

} // namespace

class TestServerEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void killedSaveLeavesTheMatrixAsItWas();
    void groupCopyIntoAKeyOnTheServer();

private:
    std::vector<std::vector<QVariant>> readAsSysdba(const QString &sql, const QString &param, const QVariant &value) const;
    QString stored() const;
    int clients() const;
    Outcome runChild(const QString &value, int killAfterLine, int killAfterMs = -1) const;

    std::unique_ptr<PrivateServer> m_server;
    QString m_key;
    int m_group = 0;
};

void TestServerEditor::initTestCase()
{
    fb::usePrivateRootBesideProgram();
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + "/matrixsavechild"));
    m_server = std::make_unique<PrivateServer>();
    if (!m_server->start())
        QSKIP(qPrintable("no private Firebird server: " + m_server->whyNot()));
    {
        // Made through the embedded engine in the server's folder and closed before the
        // server opens it. Half the taxa have a stored '+' for every answer option, the
        // other half no rows, so the save both updates and inserts.
        fb::Database d;
        d.params = connectionParams();
        fb::Transaction tr(d, readWriteParams());
        schema::createKeyDatabase(d, tr, m_server->localPath("key.fdb"));
        tr.start();
        fb::Query q(d, tr);
        sql::RunSql(q, "insert into TAX_GROUP (TAXGRP_ID, TAXGRP_NAME) values (7, 'Fák')");
        int order = 0;
        for (int k = 1; k <= kQuestions; ++k) {
            sql::RunSql(q, QString("insert into QUESTIONS (Q_ID, Q_PARENTID, Q_TAXGRP_ID, Q_LEAFNODE, Q_QUESTION, Q_ORDER, Q_TMPORDER) "
                                   "values (%1, 0, 7, 'F', 'Kérdés %1', %2, %2)").arg(k).arg(++order));
            for (int a = 1; a <= kAnswers; ++a)
                sql::RunSql(q, QString("insert into QUESTIONS (Q_ID, Q_PARENTID, Q_TAXGRP_ID, Q_LEAFNODE, Q_QUESTION, Q_ORDER, Q_TMPORDER) "
                                       "values (%1, %2, 7, 'T', 'válasz %1', %3, %3)").arg(k * 100 + a).arg(k).arg(++order));
        }
        for (int t = 1; t <= kTaxa; ++t) {
            sql::RunSql(q, QString("insert into TAXONNAMES (TAXNAME_ID, TAXNAME_LAT, TAXNAME_TAXGRP) values (%1, 'Taxon %2', 7)")
                               .arg(1000 + t).arg(t, 3, 10, QChar('0')));
            if (t % 2 == 0)
                for (int k = 1; k <= kQuestions; ++k)
                    for (int a = 1; a <= kAnswers; ++a)
                        sql::RunSql(q, QString("insert into ATTRS (A_TAXGRP_ID, A_KERDES_ID, A_TAXON_ID, A_ERTEK) values (7, %1, %2, '+')")
                                           .arg(k * 100 + a).arg(1000 + t));
        }
        // The rows above took their ids by hand; later rows take theirs from the generators.
        sql::RunSql(q, "alter sequence GEN_QUESTION_ID restart with 1000");
        sql::RunSql(q, "alter sequence GEN_TAXGRP_ID restart with 100");
        tr.commit();
        d.close();
    }
    m_server->grantKeyRights("key.fdb");
    m_key = m_server->serverPath("key.fdb");
    m_group = 7;
}

// Rows of one statement run over the server as SYSDBA, in a read-only transaction of their own.
std::vector<std::vector<QVariant>> TestServerEditor::readAsSysdba(const QString &sql, const QString &param,
                                                                  const QVariant &value) const
{
    fb::Database db;
    db.databaseName = m_key;
    db.params = {"user_name=SYSDBA", "password=" + m_server->sysdbaPassword(), "lc_ctype=ISO8859_2"};
    db.open();
    fb::Transaction tr(db, readOnlyParams());
    tr.start();
    fb::Query q(db, tr);
    q.setSql(sql);
    if (value.typeId() == QMetaType::QString)
        q.setString(param, value.toString());
    else
        q.setInteger(param, value.toLongLong());
    auto rows = q.fetchAll();
    tr.commit();
    db.close();
    return rows;
}

// Every stored cell of the group, as one text.
QString TestServerEditor::stored() const
{
    QStringList cells;
    for (const auto &row : readAsSysdba("select A_KERDES_ID, A_TAXON_ID, A_ERTEK from ATTRS where A_TAXGRP_ID = :g order by 1, 2",
                                        "g", m_group))
        cells << QString("%1/%2=%3").arg(row[0].toInt()).arg(row[1].toInt()).arg(row[2].toString().trimmed());
    return cells.join(' ');
}

// Connections of the programs' user the server still holds.
int TestServerEditor::clients() const
{
    return readAsSysdba("select count(*) from MON$ATTACHMENTS where MON$USER = :u", "u", PrivateServer::userName())
        .at(0).at(0).toInt();
}

// Runs the save of every answer cell set to value. Stepped (killAfterLine >= 0): killed
// while it waits after that line; free (killAfterMs >= 0): killed after that long.
Outcome TestServerEditor::runChild(const QString &value, int killAfterLine, int killAfterMs) const
{
    Outcome o;
    QProcess p;
    QStringList args{m_key, PrivateServer::userName(), m_server->userPassword(), QString::number(m_group), value};
    if (killAfterLine >= 0)
        args << "--step";
    p.start(QCoreApplication::applicationDirPath() + "/matrixsavechild", args);
    if (!p.waitForStarted(10000)) {
        o.error = "did not start";
        return o;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    while (p.state() != QProcess::NotRunning) {
        if (killAfterMs >= 0 && clock.elapsed() >= killAfterMs) {
            p.kill();
            o.killed = true;
            break;
        }
        p.waitForReadyRead(killAfterMs >= 0 ? 5 : 1000);
        pending += p.readAllStandardOutput();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            o.lines << QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            if (killAfterLine >= 0 && o.lines.size() - 1 == killAfterLine) {
                p.kill();
                o.killed = true;
                break;
            }
            if (killAfterLine >= 0)
                p.write("\n");
        }
        if (o.killed)
            break;
        if (clock.elapsed() > 120000) {
            p.kill();
            o.error = "no end after 120 s";
            break;
        }
    }
    p.waitForFinished(10000);
    // The server drops a killed client's connection, and with it the locks of its
    // transaction, once it sees the connection closed; the next save waits for that, as an
    // author would try again after a lock conflict.
    if (o.killed) {
        QElapsedTimer gone;
        gone.start();
        while (clients() > 0 && gone.elapsed() < 10000)
            QThread::msleep(50);
        if (clients() > 0)
            o.error = "the server still holds the killed client's connection after 10 s";
    }
    pending += p.readAllStandardOutput();
    for (const QByteArray &line : pending.split('\n'))
        if (!line.isEmpty())
            o.lines << QString::fromUtf8(line);
    for (const QString &line : o.lines)
        if (line.startsWith("error "))
            o.error = line;
    return o;
}

void TestServerEditor::killedSaveLeavesTheMatrixAsItWas()
{
    const QString initial = stored();
    QCOMPARE(initial.count('='), kTaxa / 2 * kQuestions * kAnswers);

    // A whole stepped run: one line per taxon column, then the commit.
    const Outcome whole = runChild("x", 100000);
    QVERIFY2(whole.error.isEmpty(), qPrintable(whole.error));
    QCOMPARE(whole.lines.size(), kTaxa + 1);
    QCOMPARE(whole.lines.last(), QString("saved %1").arg(kTaxa * kQuestions * kAnswers));
    const QString saved = stored();
    QCOMPARE(saved.count('='), kTaxa * kQuestions * kAnswers);
    QCOMPARE(saved.count("=x"), kTaxa * kQuestions * kAnswers);

    // Killed inside the save, at its first, middle and last column (the last one waits just
    // before the commit): nothing of it is stored, whether it updated or inserted.
    QString before = saved;
    for (const QString &value : {QString("-"), QString("?")}) {
        for (int line : {0, kTaxa / 2, kTaxa - 1}) {
            const Outcome o = runChild(value, line);
            QVERIFY2(o.error.isEmpty(), qPrintable(o.error));
            QVERIFY(o.killed);
            QCOMPARE(stored(), before);
        }
        // The next save after the killed ones is not blocked by what they left.
        const Outcome next = runChild(value, -1);
        QVERIFY2(next.error.isEmpty(), qPrintable(next.error));
        QVERIFY(!next.killed);
        before = stored();
        QCOMPARE(before.count("=" + value), kTaxa * kQuestions * kAnswers);
    }

    // Free runs killed after a share of a free run's length: all or nothing.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(runChild("+", -1).error.isEmpty());
    const int length = int(clock.elapsed());
    const QString all = stored();
    QString last = all;
    int nothing = 0;
    const int shares[] = {20, 50, 80, 95};
    for (int i = 0; i < 4; ++i) {
        const int share = shares[i];
        const QString value(QChar('a' + i));
        const Outcome o = runChild(value, -1, length * share / 100);
        QVERIFY2(o.error.isEmpty(), qPrintable(o.error));
        const QString now = stored();
        const bool committed = o.lines.contains(QString("saved %1").arg(kTaxa * kQuestions * kAnswers));
        QVERIFY2(now == last || now.count("=" + value) == kTaxa * kQuestions * kAnswers,
                 qPrintable(QString("killed after %1%: a part of the save is stored").arg(share)));
        if (committed)
            QVERIFY(now != last);
        nothing += now == last ? 1 : 0;
        last = now;
    }
    qInfo("free runs of %d ms killed at 20/50/80/95%%: %d left the matrix as it was", length, nothing);
}

// A key on the server is a target like a file: opened with the configured login, the group
// copied into it; one that is not there is reported, never created on the server; only the
// open database's own server name is refused as the same database.
void TestServerEditor::groupCopyIntoAKeyOnTheServer()
{
    TestDb source;
    source.exec("insert into TAX_GROUP (TAXGRP_ID, TAXGRP_NAME) values (1, 'Cserjék')");
    source.exec("insert into QUESTIONS (Q_ID, Q_PARENTID, Q_TAXGRP_ID, Q_QUESTION, Q_TMPORDER) values (1, 0, 1, 'Tüske', 1)");
    source.exec("insert into QUESTIONS (Q_ID, Q_PARENTID, Q_TAXGRP_ID, Q_QUESTION, Q_TMPORDER) values (2, 1, 1, 'van', 2)");
    source.exec("insert into TAXONNAMES (TAXNAME_ID, TAXNAME_LAT, TAXNAME_TAXGRP) values (1, 'Rosa canina', 1)");
    source.exec("insert into TAXONNAMES (TAXNAME_ID, TAXNAME_LAT, TAXNAME_TAXGRP) values (2, 'Corylus avellana', 1)");
    source.exec("insert into ATTRS (A_TAXGRP_ID, A_KERDES_ID, A_TAXON_ID, A_ERTEK) values (1, 2, 1, '+')");

    TDM dm;
    dm.DB_Zuderirav.databaseName = source.path();
    dm.DataModuleCreate(QString(), QString());
    // The login the configuration files would give for server paths.
    dm.NewDB.serverParams = {"user_name=" + PrivateServer::userName(), "password=" + m_server->userPassword(),
                             "lc_ctype=ISO8859_2"};
    NoProgress progress;
    {
        ScriptedDialogs dialogs;
        dialogs.answerSaveFile(m_key);
        dialogs.expectInformation();
        exports::ExportToNewDB(dm, 1, "Cserjék", dialogs, progress);
        QCOMPARE(dialogs.texts(), QStringList({"Válassza ki a mentendő file-t!", "Kész!"}));
    }
    fb::Database db;
    db.databaseName = m_key;
    db.params = {"user_name=SYSDBA", "password=" + m_server->sysdbaPassword(), "lc_ctype=ISO8859_2"};
    db.open();
    fb::Transaction tr(db, readOnlyParams());
    tr.start();
    fb::Query q(db, tr);
    q.setSql("select count(*), min(g.TAXGRP_ID) from TAX_GROUP g join TAXONNAMES t on t.TAXNAME_TAXGRP = g.TAXGRP_ID "
             "where g.TAXGRP_NAME = 'Cserjék'");
    const auto rows = q.fetchAll();
    QCOMPARE(rows.at(0).at(0).toInt(), 2);
    q.setSql("select count(*) from ATTRS where A_TAXGRP_ID = :g and A_ERTEK = '+'");
    q.setInteger("g", rows.at(0).at(1).toLongLong());
    QCOMPARE(q.fetchAll().at(0).at(0).toInt(), 1);
    tr.commit();
    db.close();

    {
        const QString missing = m_server->serverPath("nincs.fdb");
        ScriptedDialogs dialogs;
        dialogs.answerSaveFile(missing);
        dialogs.expectError();
        exports::ExportToNewDB(dm, 1, "Cserjék", dialogs, progress);
        QCOMPARE(dialogs.texts().size(), 2);
        QVERIFY2(dialogs.texts().at(1).startsWith("Nem nyitható meg a kijelölt file vagy rossz formátumú! ("),
                 qPrintable(dialogs.texts().at(1)));
        QVERIFY(!QFile::exists(m_server->localPath("nincs.fdb")));
        QVERIFY(!QFile::exists(missing));
    }
    QVERIFY(!dm.NewDB.isOpen());

    // Server names are compared as given.
    QVERIFY(exports::sameDatabaseFile(m_key, m_key));
    QVERIFY(!exports::sameDatabaseFile(m_key, m_server->localPath("key.fdb")));
    QVERIFY(!exports::sameDatabaseFile(m_key, m_server->serverPath("other.fdb")));
}

QTEST_GUILESS_MAIN(TestServerEditor)
#include "tst_server_editor.moc"
