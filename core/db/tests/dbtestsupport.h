/*
 * Gives each database test a connection of its own and cleans up after it. BackendTest::SetUp
 * builds a TestDatabase for the test's parameter and opens it; when that fails, a reason text
 * means the test is skipped, and no reason means it fails. For MariaDB a separate admin connection
 * creates a schema with a random name, and the destructor drops it once the test's own connection
 * is closed.
 */
#pragma once

// Opens a fresh test database of either kind: a SQLite file in a temporary folder, or a
// private schema on the MariaDB test server (skipped when its variables are not set).

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>

#include <gtest/gtest.h>

#include "core/db/connection.h"

namespace dbtest {

enum class Backend { SQLite, MariaDB };

inline std::string backendName(const testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::SQLite ? "SQLite" : "MariaDB";
}

// A user plus either a socket or a host is enough; port, password and database are not asked for.
inline bool mariaDbConfigured()
{
    return !qEnvironmentVariableIsEmpty("TESSIL_MARIADB_USER") &&
           (!qEnvironmentVariableIsEmpty("TESSIL_MARIADB_SOCKET") ||
            !qEnvironmentVariableIsEmpty("TESSIL_MARIADB_HOST"));
}

// The fallback host applies when the variable is not set at all, as with a setup by socket alone.
// A missing port becomes 0.
inline db::ConnectionParams mariaDbParams(const QString &database)
{
    db::ConnectionParams p;
    p.kind = db::DriverKind::MariaDB;
    p.server = qEnvironmentVariable("TESSIL_MARIADB_HOST", QStringLiteral("127.0.0.1"));
    p.port = qEnvironmentVariable("TESSIL_MARIADB_PORT").toInt();
    p.socket = qEnvironmentVariable("TESSIL_MARIADB_SOCKET");
    p.user = qEnvironmentVariable("TESSIL_MARIADB_USER");
    p.password = qEnvironmentVariable("TESSIL_MARIADB_PASSWORD");
    p.database = database;
    return p;
}

// One database for one test; removed again at the end.
class TestDatabase
{
public:
    explicit TestDatabase(Backend backend) : m_backend(backend) {}
    // The test's connection is closed before its schema is dropped. An empty m_schema means open
    // never got as far as choosing a name. The temporary folder goes last, when the members are
    // destroyed.
    ~TestDatabase()
    {
        conn.close();
        if (m_backend == Backend::MariaDB && !m_schema.isEmpty()) {
            db::Connection admin;
            if (admin.open(mariaDbParams(qEnvironmentVariable("TESSIL_MARIADB_DATABASE"))))
                admin.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_schema));
        }
    }

    // false with a reason in skipReason when the backend is not available
    bool open(QString *skipReason)
    {
        if (m_backend == Backend::SQLite) {
            if (!m_dir.isValid())
                return false;
            db::ConnectionParams p;
            p.kind = db::DriverKind::SQLite;
            p.database = m_dir.filePath(QStringLiteral("test.sqlite"));
            p.options.insert(QStringLiteral("create"), true);
            const bool ok = conn.open(p);
            EXPECT_TRUE(ok) << conn.lastErrorText().toStdString();
            return ok;
        }
        if (!mariaDbConfigured()) {
            *skipReason =
                QStringLiteral("MariaDB test server not configured: run the tests through ./test.sh or "
                               "eval \"$(scripts/mariadb-test-server.sh start)\" first");
            return false;
        }
        db::Connection admin;
        // A server that is configured but does not answer is a failure, not a skip, so skipReason
        // stays empty here.
        if (!admin.open(mariaDbParams(qEnvironmentVariable("TESSIL_MARIADB_DATABASE")))) {
            ADD_FAILURE() << "MariaDB test server unreachable: " << admin.lastErrorText().toStdString();
            return false;
        }
        // The prefix and 20 of the UUID's 32 hex digits keep test runs sharing one server apart.
        m_schema = QStringLiteral("t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(20));
        EXPECT_TRUE(admin.execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(m_schema)))
            << admin.lastErrorText().toStdString();
        const bool ok = conn.open(mariaDbParams(m_schema));
        EXPECT_TRUE(ok) << conn.lastErrorText().toStdString();
        return ok;
    }

    QString tempPath(const QString &name) const { return m_dir.filePath(name); }
    db::ConnectionParams params() const { return conn.params(); }
    Backend backend() const { return m_backend; }

    db::Connection conn;

private:
    Backend m_backend;
    QTemporaryDir m_dir;
    QString m_schema;
};

// Base for tests that run the same cases on both backends.
class BackendTest : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        tdb = std::make_unique<TestDatabase>(GetParam());
        QString reason;
        if (!tdb->open(&reason)) {
            if (!reason.isEmpty())
                GTEST_SKIP() << reason.toStdString();
            FAIL() << "test database could not be opened";
        }
    }
    db::Connection &conn() { return tdb->conn; }
    bool isMariaDb() const { return GetParam() == Backend::MariaDB; }
    // A failed statement ends only this helper; the calling test goes on unless it checks for the
    // failure itself.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        ASSERT_TRUE(conn().execute(sql, params))
            << sql.toStdString() << ": " << conn().lastErrorText().toStdString();
    }

    // Made in SetUp and destroyed with the fixture, which googletest creates anew for each test;
    // conn() must not be used before SetUp.
    std::unique_ptr<TestDatabase> tdb;
};

} // namespace dbtest
