/*
 * Runs a private Firebird server for tests that need a key over the network. start() checks the
 * two programs and builds a root folder: the system's plugins and messages are linked, the intl
 * module is copied, and firebird.conf names a free loopback port and a security database. The
 * security database and both users are made through isql with the embedded engine. The server is
 * then launched with FIREBIRD pointing at the root, and start() polls the port until a connection
 * succeeds. serverPath() and grantKeyRights() depend on m_port, so they work only after a
 * successful start(). stop() terminates the server, then kills it.
 */
#include "tests/support/fbserver.h"

#include "db/firebird.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// These are fixed install paths; start() reports them as missing rather than searching anywhere
// else.
const QString kServerProgram = QStringLiteral("/usr/sbin/firebird");
const QString kIsql = QStringLiteral("/usr/bin/isql-fb");
const QString kSystemRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

// Draws 20 characters from letters with the system generator. The bound is sizeof minus one so
// that the terminating null is never picked.
QString madeUpPassword()
{
    static const char letters[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < 20; ++i)
        out += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return out;
}

sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// True once something on the loopback port accepts a TCP connection; start() uses it to wait for
// the server. The socket is closed at once.
bool accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    const sockaddr_in a = loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

} // namespace

// Binds port 0 so that the kernel picks a port, reads the chosen port back with getsockname(),
// then closes the socket, so nothing listens there. Returns 0 if any step fails, and start()
// treats 0 as an error.
int PrivateServer::freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// Both passwords are made once, at construction, so they stay the same for the life of the object.
PrivateServer::PrivateServer() : m_sysdbaPassword(madeUpPassword()), m_userPassword(madeUpPassword()) {}

// Stopping here keeps the server process from outliving the test object.
PrivateServer::~PrivateServer()
{
    stop();
}

QString PrivateServer::localPath(const QString &name) const
{
    return m_root.filePath(name);
}

QString PrivateServer::serverPath(const QString &name) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(localPath(name));
}

// FIREBIRD and FIREBIRD_LOCK point isql at this root's firebird.conf and lock folder. The script
// goes in on stdin, and -bail stops it at the first error. Returns true only if isql exits
// normally with code 0 within 30 s. If isql never starts, output is left untouched.
bool PrivateServer::runIsql(const QString &script, QString *output) const
{
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_root.filePath(QStringLiteral("lock")));
    isql.setProcessEnvironment(env);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(kIsql, {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
    if (!isql.waitForStarted(5000))
        return false;
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    const bool done = isql.waitForFinished(30000);
    *output = QString::fromLocal8Bit(isql.readAll());
    return done && isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0;
}

bool PrivateServer::start()
{
    if (!QFileInfo(kServerProgram).isExecutable()) {
        m_whyNot = QStringLiteral("%1 is missing: the firebird3.0-server package is not installed (scripts/setup.sh)").arg(kServerProgram);
        return false;
    }
    if (!QFileInfo(kIsql).isExecutable()) {
        m_whyNot = QStringLiteral("%1 is missing: the firebird3.0-utils package is not installed").arg(kIsql);
        return false;
    }
    if (!m_root.isValid()) {
        m_whyNot = QStringLiteral("no temporary folder");
        return false;
    }
    // The root: plugins and messages of the system's installation, the character set module
    // copied (it refuses to load through a link), and a configuration of its own.
    QDir root(m_root.path());
    // The lock and intl folders must exist before the files below are linked or copied into them.
    root.mkpath(QStringLiteral("lock"));
    root.mkpath(QStringLiteral("intl"));
    // Failures of these links and copies are not checked here. A missing file shows up later, as
    // an isql or server error in whyNot.
    QFile::link(kSystemRoot + QStringLiteral("/plugins"), root.filePath(QStringLiteral("plugins")));
    QFile::link(kSystemRoot + QStringLiteral("/firebird.msg"), root.filePath(QStringLiteral("firebird.msg")));
    for (const char *f : {"libfbintl.so", "fbintl.conf"})
        QFile::copy(kSystemRoot + QStringLiteral("/intl/") + QLatin1String(f), root.filePath(QStringLiteral("intl/")) + QLatin1String(f));

    // The port has to be known before firebird.conf is written, because the configuration names
    // it.
    m_port = freePort();
    if (m_port == 0) {
        m_whyNot = QStringLiteral("no free loopback port");
        return false;
    }
    const QString security = root.filePath(QStringLiteral("security3.fdb"));
    {
        QFile conf(root.filePath(QStringLiteral("firebird.conf")));
        if (!conf.open(QIODevice::WriteOnly)) {
            m_whyNot = QStringLiteral("cannot write firebird.conf");
            return false;
        }
        conf.write(QStringLiteral("RemoteBindAddress = 127.0.0.1\n"
                                  "RemoteServicePort = %1\n"
                                  "SecurityDatabase = %2\n"
                                  "ServerMode = Super\n")
                       .arg(m_port)
                       .arg(security)
                       .toUtf8());
    }
    // The security database, made through the embedded engine before the server runs;
    // Srp makes its user table on first use.
    QString out;
    // Creates the security database and both users with the Srp plugin, before the server runs.
    // userName() is placed into the SQL unquoted.
    if (!runIsql(QStringLiteral("create database '%1';\n"
                                "create user SYSDBA password '%2' using plugin Srp;\n"
                                "create user %3 password '%4' using plugin Srp;\n"
                                "commit;\n")
                     .arg(security, m_sysdbaPassword, userName(), m_userPassword),
                 &out)) {
        m_whyNot = QStringLiteral("the security database could not be made: %1").arg(out.trimmed());
        return false;
    }

    // This is the same environment isql got, plus FIREBIRD_TMP in the lock folder, so the server
    // keeps everything inside the temporary root.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), root.filePath(QStringLiteral("lock")));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(kServerProgram, {});
    if (!m_server.waitForStarted(5000)) {
        m_whyNot = QStringLiteral("%1 did not start: %2").arg(kServerProgram, m_server.errorString());
        return false;
    }
    // Polls every 50 ms for up to 15 s. If the process exits or the time runs out, the server's
    // output and firebird.log go into whyNot and the server is stopped.
    const QDeadlineTimer deadline(15000);
    while (!accepts(m_port)) {
        if (m_server.state() == QProcess::NotRunning || deadline.hasExpired()) {
            QFile log(root.filePath(QStringLiteral("firebird.log")));
            log.open(QIODevice::ReadOnly);
            m_whyNot = QStringLiteral("the server did not listen on port %1: %2 %3")
                           .arg(m_port)
                           .arg(QString::fromLocal8Bit(m_server.readAll()).trimmed(), QString::fromLocal8Bit(log.readAll()).trimmed());
            stop();
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

void PrivateServer::stop()
{
    // Returns at once when no process runs, so a second call, or the destructor after a failed
    // start, does nothing.
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    // The server gets 5 s to exit after terminate() before it is killed.
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

void PrivateServer::grantKeyRights(const QString &name) const
{
    // Connects as SYSDBA over the network with the ISO8859_2 character set, so start() must have
    // succeeded first.
    fb::Database db;
    db.params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + m_sysdbaPassword,
                 QStringLiteral("lc_ctype=ISO8859_2")};
    db.databaseName = serverPath(name);
    db.open();
    QStringList grants;
    {
        fb::Transaction ro(db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        ro.start();
        fb::Query q(db, ro);
        // Lists relations whose system flag is 0 or null; coalesce treats null as 0.
        q.setSql(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
        for (const auto &row : q.fetchAll())
            grants << QStringLiteral("grant select, insert, update, delete on %1 to user %2").arg(row[0].toString(), userName());
        q.setSql(QStringLiteral("select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
        for (const auto &row : q.fetchAll())
            grants << QStringLiteral("grant usage on generator %1 to user %2").arg(row[0].toString(), userName());
        ro.commit();
    }
    // The grants are built in a read transaction that has already been committed. Each grant then
    // runs in its own started and committed transaction.
    fb::Transaction rw(db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    for (const QString &g : grants) {
        rw.start();
        fb::Query q(db, rw);
        q.setSql(g);
        q.execute();
        rw.commit();
    }
    db.close();
}
