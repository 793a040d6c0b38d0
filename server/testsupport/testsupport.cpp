/*
 * Sets up what server tests run against: SQLite files, a MariaDB database and an ovrak-server
 * inside the test process. School databases come from the templates, and the server's TLS pair is
 * made once and copied into each data folder. A MariaDbTestSchema holds account data and a name
 * from its construction, but the database exists only after create or createSchool. A TestServer
 * has to be started before client is called, since the client takes port and certificate from the
 * running server.
 */
#include "server/testsupport/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include "core/db/connection.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"
#include "server/testsupport/schooltemplate.h"
#include "server/tlscertificate.h"

namespace test {

bool createSqlite(db::Connection &c, const QString &path)
{
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = path;
    p.options.insert(QStringLiteral("create"), true);
    return c.open(p);
}

bool seedTlsFiles(const QString &dataFolder)
{
    static QMutex mutex;
    // Static, so the folder with the pair stays until the process ends and later calls can copy
    // from it.
    static QTemporaryDir made;
    static ovrak::TlsFiles files;
    {
        QMutexLocker locker(&mutex);
        if (files.certificate.isEmpty() && !ovrak::ensureTlsFiles(made.path(), files))
            return false;
    }
    QDir folder(dataFolder);
    // The owner-only modes are set just for a folder made here; an existing one keeps its own.
    if (!folder.exists() &&
        (!folder.mkpath(QStringLiteral(".")) ||
         !QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)))
        return false;
    for (const QString &from : {files.certificate, files.key}) {
        const QString to = folder.filePath(QFileInfo(from).fileName());
        // A file already present stays, so seeding the same folder twice does not change the
        // certificate its clients trust.
        if (QFile::exists(to))
            continue;
        if (!QFile::copy(from, to)) // with the modes the server gave them
            return false;
    }
    return true;
}

bool createSqliteSchool(db::Connection &c, const QString &path, QString *error)
{
    // The template can only be copied to a path that is still free; in an existing file the tables
    // are created by the DDL instead.
    if (!QFile::exists(path))
        return openSqliteSchoolCopy(c, path, error);
    if (!createSqlite(c, path)) {
        if (error)
            *error = c.lastErrorText();
        return false;
    }
    return ovrak::SchoolDatabases::createSchemaObjects(c, ovrak::SqlDialect::SQLite, error);
}

MariaDbTestSchema::MariaDbTestSchema()
{
    const QString user = qEnvironmentVariable("TESSIL_MARIADB_USER");
    if (user.isEmpty())
        return;
    m_account.user = user;
    m_account.password = qEnvironmentVariable("TESSIL_MARIADB_PASSWORD");
    m_account.host = qEnvironmentVariable("TESSIL_MARIADB_HOST", QStringLiteral("127.0.0.1"));
    m_account.port = qEnvironmentVariableIntValue("TESSIL_MARIADB_PORT");
    m_account.socket = qEnvironmentVariable("TESSIL_MARIADB_SOCKET");
    // Twelve hex digits of a random UUID, as in ovrak_t_3f9a0c1be24d, keep test programs on the
    // same server apart.
    m_name = QStringLiteral("ovrak_t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
}

MariaDbTestSchema::~MariaDbTestSchema()
{
    if (!available())
        return;
    db::Connection c;
    db::ConnectionParams p;
    p.kind = db::DriverKind::MariaDB;
    p.server = m_account.host;
    p.port = m_account.port;
    p.socket = m_account.socket;
    p.user = m_account.user;
    p.password = m_account.password;
    if (!c.open(p))
        return;
    // Covers the databases given to dropLater too. IF EXISTS matters because create may not have
    // been called, or may have failed.
    QStringList all = m_extra;
    all << m_name;
    for (const QString &n : all)
        c.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(n));
}

bool MariaDbTestSchema::create(db::Connection &c)
{
    db::ConnectionParams p;
    p.kind = db::DriverKind::MariaDB;
    p.server = m_account.host;
    p.port = m_account.port;
    p.socket = m_account.socket;
    p.user = m_account.user;
    p.password = m_account.password;
    {
        // This connection names no database, as the one wanted does not exist yet, and it ends
        // with the block. There is no IF NOT EXISTS, so a second create on the same object fails.
        db::Connection server;
        if (!server.open(p)) {
            m_error = server.lastErrorText();
            return false;
        }
        if (!server.execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(m_name))) {
            m_error = server.lastErrorText();
            return false;
        }
    }
    p.database = m_name;
    if (!c.open(p)) {
        m_error = c.lastErrorText();
        return false;
    }
    return true;
}

bool MariaDbTestSchema::createSchool(db::Connection &c)
{
    // The order counts: c.params() names the new database only after create has opened c on it.
    return create(c) && fillMariaDbSchool(c.params(), &m_error);
}

TestServer::TestServer(const ovrak::MariaDbAccount &mariadb) : m_mariadb(mariadb)
{
    m_rootPassword = QStringLiteral("Wurzel-%1").arg(QRandomGenerator::system()->generate());
}

TestServer::~TestServer()
{
    // Stopped here, while m_dir still exists; members are destroyed only after this body, and the
    // server works in that folder.
    if (m_server)
        m_server->stop();
}

bool TestServer::start(QString *error)
{
    ovrak::ServerConfig config;
    config.dataFolder = m_dir.path();
    config.rootPasswordHash = ovrak::hashPassword(m_rootPassword);
    config.mariadb = m_mariadb;
    config.logRequests = false;
    // Has to happen before the server starts, which would otherwise make a pair of its own.
    if (m_sharedCertificate)
        seedTlsFiles(config.dataFolder);
    m_server = std::make_unique<ovrak::OvrakServer>(config);
    return m_server->start(error);
}

std::unique_ptr<httplib::SSLClient> TestServer::client(const QString &user, const QString &password) const
{
    // The address is one of the certificate's alternative names, so the host check of the
    // verifying client passes.
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", m_server->port());
    c->set_ca_cert_path(m_server->certificateFile().toStdString().c_str());
    c->enable_server_certificate_verification(true);
    c->set_read_timeout(120, 0);
    if (!user.isEmpty())
        c->set_basic_auth(user.toStdString().c_str(), password.toStdString().c_str());
    return c;
}

} // namespace test
