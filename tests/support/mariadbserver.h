#pragma once
// A private MariaDB server for the tests of the web export's scripts: the server of Debian's
// mariadb-server package, with a data folder made by mariadb-install-db in a temporary
// folder, reached through a socket there only (no network, no grant tables), and shut down
// when the object goes. A server the system runs is neither used nor disturbed.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PrivateMariaDb {
public:
    PrivateMariaDb();
    ~PrivateMariaDb();
    PrivateMariaDb(const PrivateMariaDb &) = delete;
    PrivateMariaDb &operator=(const PrivateMariaDb &) = delete;

    // False when the server's programs are not installed here (the test may skip then).
    static bool installed();
    // Makes the data folder and starts the server; false, with whyNot() telling why, when
    // it does not answer.
    bool start();
    QString whyNot() const { return m_whyNot; }
    void stop();

    // Runs the mariadb client with --default-character-set=utf8mb4 on the database (none
    // when empty), feeding it the bytes as they are. False, with the client's error output
    // in *errors, when it fails.
    bool run(const QString &database, const QByteArray &input, QString *errors = nullptr) const;
    // The rows of a query, each value as the client prints it in batch mode without escapes
    // (the test selects hex where texts may hold tabs or line breaks).
    QList<QStringList> rows(const QString &database, const QString &query) const;

private:
    bool client(const QStringList &args, const QByteArray &input, QByteArray *out, QString *errors) const;

    QTemporaryDir m_root;
    QProcess m_server;
    QString m_whyNot;
    bool m_running = false;
};
