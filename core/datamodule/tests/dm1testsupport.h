#pragma once

// A fresh school database of either kind with the full schema, and a DM1 on it.

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/rest/dmrest.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

namespace dm1test {

enum class Kind { SQLite, MariaDB };

inline std::string kindName(const testing::TestParamInfo<Kind> &info)
{
    return info.param == Kind::SQLite ? "SQLite" : "MariaDB";
}

using dbtest::mariaDbParams;

class SchoolDb
{
public:
    // False with a skip reason when MariaDB is not configured. On MariaDB the schema is made
    // once per schema version and shared by the test programs, one at a time (a named lock
    // held while this object lives): making it takes long.
    bool open(Kind kind, QString *skip)
    {
        QString error;
        if (kind == Kind::SQLite) {
            if (!test::createSqlite(conn, dir.filePath(QStringLiteral("schule.sqlite"))))
                return false;
            const bool ok =
                ovrak::SchoolDatabases::createSchemaObjects(conn, ovrak::SqlDialect::SQLite, &error);
            EXPECT_TRUE(ok) << error.toStdString();
            return ok;
        }
        if (qEnvironmentVariableIsEmpty("TESSIL_MARIADB_USER")) {
            *skip = QStringLiteral("TESSIL_MARIADB_* not set: no MariaDB test server");
            return false;
        }
        if (!lock.open(mariaDbParams(qEnvironmentVariable("TESSIL_MARIADB_DATABASE")))) {
            ADD_FAILURE() << lock.lastErrorText().toStdString();
            return false;
        }
        if (lock.scalar(QStringLiteral("SELECT GET_LOCK('tessil_dm1_tests', 900)")).toInt() != 1) {
            ADD_FAILURE() << "no test lock";
            return false;
        }
        QFile schema(QStringLiteral(TESSIL_SOURCE_DIR "/server/schema/schooldb.schema"));
        schema.open(QIODevice::ReadOnly);
        const QString name =
            QStringLiteral("tessil_dm1_") +
            QString::fromLatin1(
                QCryptographicHash::hash(schema.readAll(), QCryptographicHash::Md5).toHex().left(12));
        const bool exists =
            lock.scalar(
                    QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME=?"),
                    {name})
                .toInt() > 0;
        if (!exists && !lock.execute(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(name))) {
            ADD_FAILURE() << lock.lastErrorText().toStdString();
            return false;
        }
        if (!conn.open(mariaDbParams(name))) {
            ADD_FAILURE() << conn.lastErrorText().toStdString();
            return false;
        }
        if (!exists &&
            !ovrak::SchoolDatabases::createSchemaObjects(conn, ovrak::SqlDialect::MariaDB, &error)) {
            lock.execute(QStringLiteral("DROP DATABASE %1").arg(name));
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        return true;
    }
    // A second connection on the same database.
    bool openSecond(db::Connection &other) { return other.open(conn.params()); }

    QTemporaryDir dir;
    db::Connection lock;
    db::Connection conn;
};

// One school database per kind for the whole test program (making the MariaDB schema takes
// long); every test starts on empty tables.
inline SchoolDb *sharedSchool(Kind kind, QString *skip)
{
    static std::unique_ptr<SchoolDb> dbs[2];
    static bool tried[2] = {false, false};
    static QString skips[2];
    const int i = kind == Kind::SQLite ? 0 : 1;
    if (!tried[i]) {
        tried[i] = true;
        auto db = std::make_unique<SchoolDb>();
        if (db->open(kind, &skips[i]))
            dbs[i] = std::move(db);
    }
    *skip = skips[i];
    if (dbs[i]) {
        db::Connection &c = dbs[i]->conn;
        c.begin();
        for (const QString &table : c.tables())
            c.execute(QStringLiteral("DELETE FROM ") + table);
        c.commit();
    }
    return dbs[i].get();
}

// Fixture over both kinds with a fresh DM1 and fresh settings.
class DM1Test : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        SchoolSettings() = TSchoolSettings{};
        QString skip;
        shared = sharedSchool(GetParam(), &skip);
        if (!shared) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        rest::CreateDM_REST();
        dm = std::make_unique<TDM1>(&shared->conn);
    }
    void TearDown() override
    {
        dm.reset();
        rest::FreeDM_REST();
        SchoolSettings() = TSchoolSettings{};
    }
    bool exec(const QString &sql, const QVariantList &params = {})
    {
        const bool ok = shared->conn.execute(sql, params);
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << shared->conn.lastErrorText().toStdString();
        return ok;
    }
    db::Connection &conn() { return shared->conn; }

    SchoolDb *shared = nullptr;
    std::unique_ptr<TDM1> dm;
};

// A field's value as text, for readable failures.
inline std::string field(db::Dataset *d, const char *name)
{
    return d->fieldByName(QString::fromLatin1(name))->asString().toStdString();
}

} // namespace dm1test
