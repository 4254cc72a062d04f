/*
 * Runs a private MariaDB server in a temporary folder. start() checks that the four programs exist
 * and initialises the data folder with mariadb-install-db. It then starts mariadbd on a Unix
 * socket in that folder, with no networking and no grant tables, and pings it until it answers.
 * Every exchange goes through client(), which runs the command-line client or admin tool against
 * that socket. run() feeds in a script, and rows() splits batch output into rows. stop() asks for
 * a shutdown and kills the server if it does not end.
 */
#include "tests/support/mariadbserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {

// Small buffers and logs: the tests load a few rows, and several test programs may run a
// server at once on a busy machine.
const QStringList kSmall = {QStringLiteral("--innodb-buffer-pool-size=16M"), QStringLiteral("--innodb-log-file-size=4M")};
// The mode the scripts are written for: double quotes around texts, backslash escapes.
const QString kSqlMode = QStringLiteral("--sql-mode=STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION");

// Looks in PATH first, then in /usr/sbin and /usr/bin, which PATH may not include. Returns an
// empty string if the program is in none of them.
QString program(const char *name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!path.isEmpty())
        return path;
    return QStandardPaths::findExecutable(QString::fromLatin1(name), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

} // namespace

PrivateMariaDb::PrivateMariaDb() = default;

PrivateMariaDb::~PrivateMariaDb()
{
    stop();
}

bool PrivateMariaDb::installed()
{
    return !program("mariadbd").isEmpty() && !program("mariadb-install-db").isEmpty() && !program("mariadb").isEmpty() &&
           !program("mariadb-admin").isEmpty();
}

bool PrivateMariaDb::start()
{
    if (!installed()) {
        m_whyNot = QStringLiteral("mariadbd, mariadb-install-db, mariadb or mariadb-admin is not installed");
        return false;
    }
    if (!m_root.isValid()) {
        m_whyNot = QStringLiteral("no temporary folder");
        return false;
    }
    const QString data = m_root.filePath(QStringLiteral("data"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    // --no-defaults keeps the system's option files out. Root gets normal password authentication,
    // and the test database is skipped. The initialisation uses the same small sizes as the server
    // and may take up to 120 s.
    install.start(program("mariadb-install-db"), QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
                                                             QStringLiteral("--datadir=") + data,
                                                             QStringLiteral("--auth-root-authentication-method=normal"),
                                                             QStringLiteral("--skip-test-db")} + kSmall);
    if (!install.waitForFinished(120000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0) {
        m_whyNot = QStringLiteral("mariadb-install-db failed: ") + QString::fromLocal8Bit(install.readAll());
        return false;
    }

    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // --skip-networking leaves only the socket. --skip-grant-tables lets root connect without a
    // password.
    m_server.start(program("mariadbd"),
                   QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--user=root"), QStringLiteral("--datadir=") + data,
                               QStringLiteral("--socket=") + m_root.filePath(QStringLiteral("sock")),
                               QStringLiteral("--pid-file=") + m_root.filePath(QStringLiteral("pid")),
                               QStringLiteral("--log-error=") + m_root.filePath(QStringLiteral("error.log")),
                               QStringLiteral("--skip-networking"), QStringLiteral("--skip-grant-tables"), kSqlMode} +
                       kSmall);
    if (!m_server.waitForStarted(10000)) {
        m_whyNot = QStringLiteral("mariadbd did not start: ") + m_server.errorString();
        return false;
    }
    // This is set before the ping loop, so that stop() after a failed ping still sends a shutdown.
    m_running = true;
    const QDeadlineTimer deadline(60000);
    // Pings every 200 ms for up to 60 s, and stops early if mariadbd exits. The last 2000 bytes of
    // error.log then go into whyNot.
    while (!deadline.hasExpired()) {
        QByteArray out;
        if (client({QStringLiteral("ping")}, {}, &out, nullptr))
            return true;
        if (m_server.state() == QProcess::NotRunning)
            break;
        QThread::msleep(200);
    }
    QFile log(m_root.filePath(QStringLiteral("error.log")));
    log.open(QIODevice::ReadOnly);
    m_whyNot = QStringLiteral("mariadbd does not answer: ") + QString::fromLocal8Bit(log.readAll().right(2000));
    stop();
    return false;
}

void PrivateMariaDb::stop()
{
    if (!m_running)
        return;
    // The flag is cleared first, so a second call, such as the destructor after stop(), returns at
    // once.
    m_running = false;
    QByteArray out;
    client({QStringLiteral("shutdown")}, {}, &out, nullptr);
    if (!m_server.waitForFinished(30000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

// "ping" and "shutdown" go to mariadb-admin, everything else to the mariadb client.
bool PrivateMariaDb::client(const QStringList &args, const QByteArray &input, QByteArray *out, QString *errors) const
{
    // Only a lone "ping" or "shutdown" argument selects mariadb-admin; "ping" with other arguments
    // goes to mariadb.
    const bool admin = args.size() == 1 && (args[0] == QLatin1String("ping") || args[0] == QLatin1String("shutdown"));
    QProcess p;
    QStringList all{QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + m_root.filePath(QStringLiteral("sock")),
                    QStringLiteral("--user=root")};
    all += args;
    p.start(program(admin ? "mariadb-admin" : "mariadb"), all);
    if (!p.waitForStarted(10000))
        return false;
    p.write(input);
    // Closing the write channel signals end of input, so the client finishes the script and exits.
    p.closeWriteChannel();
    // After 120 s the client is killed. errors is written only when it is non-null.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        if (errors)
            *errors = QStringLiteral("the client did not finish");
        return false;
    }
    *out = p.readAllStandardOutput();
    if (errors)
        *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool PrivateMariaDb::run(const QString &database, const QByteArray &input, QString *errors) const
{
    QStringList args{QStringLiteral("--default-character-set=utf8mb4")};
    // An empty database name adds no database argument. Output is discarded.
    if (!database.isEmpty())
        args << database;
    QByteArray out;
    return client(args, input, &out, errors);
}

QList<QStringList> PrivateMariaDb::rows(const QString &database, const QString &query) const
{
    QByteArray out;
    QString errors;
    QList<QStringList> result;
    // With --batch --raw --skip-column-names, the client prints one tab-separated line per row.
    // For example, "1\tab\n2\tcd\n" becomes [["1","ab"],["2","cd"]]. Blank lines are skipped, so
    // an empty result gives an empty list.
    if (!client({QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("--batch"), QStringLiteral("--raw"),
                 QStringLiteral("--skip-column-names"), database},
                query.toUtf8(), &out, &errors)) {
        // On failure, the result is a single row holding "<error> " and the client's stderr, so a
        // test comparison shows the error.
        result.append({QStringLiteral("<error> ") + errors});
        return result;
    }
    for (const QByteArray &line : out.split('\n'))
        if (!line.isEmpty())
            result.append(QString::fromUtf8(line).split(u'\t'));
    return result;
}
