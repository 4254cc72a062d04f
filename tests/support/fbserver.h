#pragma once
// A private Firebird server for the tests that share a key over the network: the system's
// server program from the firebird3.0-server package, started in a temporary root folder
// with its own firebird.conf (loopback address, a free port), lock folder and security
// database, and stopped when the object goes. The system's own server, if one runs, is
// neither used nor disturbed.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    // Starts the server; false, with whyNot() telling why, when it cannot run here.
    bool start();
    QString whyNot() const { return m_whyNot; }
    void stop();

    int port() const { return m_port; }
    // The folder the server keeps its databases in.
    QString folder() const { return m_root.path(); }
    // "127.0.0.1/port:folder/name", a database of this server as the programs name it.
    QString serverPath(const QString &name) const;
    QString localPath(const QString &name) const;

    // SYSDBA's password, made up for this run; and a second user made for the tests, with
    // a password of its own and no rights until granted.
    QString sysdbaPassword() const { return m_sysdbaPassword; }
    static QString userName() { return QStringLiteral("KULCSSZERZO"); }
    QString userPassword() const { return m_userPassword; }

    // Gives userName() the rights a program needs on every table and generator of a key
    // database of this server (through SYSDBA over the network).
    void grantKeyRights(const QString &name) const;

    // A free loopback port with nothing listening on it, for the "unreachable" cases.
    static int freePort();

private:
    bool runIsql(const QString &script, QString *output) const;

    QTemporaryDir m_root;
    QProcess m_server;
    int m_port = 0;
    QString m_sysdbaPassword;
    QString m_userPassword;
    QString m_whyNot;
};
