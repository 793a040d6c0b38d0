#pragma once

// Shared pieces of the server tests: SQLite files, a throwaway MariaDB schema and an
// in-process ovrak-server on a free loopback port with an HTTPS client that trusts
// exactly the server's certificate.

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include <httplib.h>

#include "server/schooldatabase.h"

namespace db {
class Connection;
}

namespace ovrak {
class OvrakServer;
}

namespace test {

bool createSqlite(db::Connection &c, const QString &path);
// Puts the TLS key and certificate that this test process made once into a server's data folder,
// so that a server started on it does not make a new RSA key of its own (the slow part of a start).
bool seedTlsFiles(const QString &dataFolder);
// A new SQLite file holding the school database's tables and views.
bool createSqliteSchool(db::Connection &c, const QString &path, QString *error);

// The MariaDB test server from the environment, and one database of a unique name on it
// that is dropped again at the end.
class MariaDbTestSchema
{
public:
    MariaDbTestSchema();
    ~MariaDbTestSchema();
    bool available() const { return m_account.isSet(); }
    ovrak::MariaDbAccount account() const { return m_account; }
    QString name() const { return m_name; }
    QString error() const { return m_error; }
    bool create(db::Connection &c);       // creates the database and opens it
    bool createSchool(db::Connection &c); // the same, with the school database's tables and views
    void dropLater(const QString &database) { m_extra << database; }

private:
    ovrak::MariaDbAccount m_account;
    QString m_name;
    QString m_error;
    QStringList m_extra;
};

class TestServer
{
public:
    explicit TestServer(const ovrak::MariaDbAccount &mariadb = {});
    ~TestServer();

    // Before start: the server makes a key and certificate of its own instead of this process's
    // shared ones (for a test that needs two servers that do not trust each other).
    void useOwnCertificate() { m_sharedCertificate = false; }
    bool start(QString *error = nullptr);
    ovrak::OvrakServer &server() { return *m_server; }
    QString dataFolder() const { return m_dir.path(); }
    QString rootPassword() const { return m_rootPassword; }

    // Verifying client; with user set, basic authentication travels with every request.
    std::unique_ptr<httplib::SSLClient> client(const QString &user = {}, const QString &password = {}) const;
    std::unique_ptr<httplib::SSLClient> rootClient() const
    {
        return client(QStringLiteral("root"), m_rootPassword);
    }

private:
    QTemporaryDir m_dir;
    QString m_rootPassword;
    ovrak::MariaDbAccount m_mariadb;
    std::unique_ptr<ovrak::OvrakServer> m_server;
    bool m_sharedCertificate = true;
};

} // namespace test
