#pragma once

// A fresh school database of either kind with the full schema, and a DM1 on it.

#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/connection.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

namespace dm1test {

enum class Kind { SQLite, MariaDB };

inline std::string kindName(const testing::TestParamInfo<Kind> &info)
{
    return info.param == Kind::SQLite ? "SQLite" : "MariaDB";
}

class SchoolDb
{
public:
    // False with a skip reason when MariaDB is not configured.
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
        if (!maria.available()) {
            *skip = QStringLiteral("TESSIL_MARIADB_* not set: no MariaDB test server");
            return false;
        }
        if (!maria.create(conn)) {
            ADD_FAILURE() << maria.error().toStdString();
            return false;
        }
        const bool ok = ovrak::SchoolDatabases::createSchemaObjects(conn, ovrak::SqlDialect::MariaDB, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
    // A second connection on the same database.
    bool openSecond(db::Connection &other) { return other.open(conn.params()); }

    QTemporaryDir dir;
    test::MariaDbTestSchema maria;
    db::Connection conn;
};

// Fixture over both kinds with a fresh DM1 and fresh settings.
class DM1Test : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        SchoolSettings() = TSchoolSettings{};
        QString skip;
        if (!school.open(GetParam(), &skip)) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        dm = std::make_unique<TDM1>(&school.conn);
    }
    void TearDown() override
    {
        dm.reset();
        SchoolSettings() = TSchoolSettings{};
    }
    bool exec(const QString &sql, const QVariantList &params = {})
    {
        const bool ok = school.conn.execute(sql, params);
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << school.conn.lastErrorText().toStdString();
        return ok;
    }

    SchoolDb school;
    std::unique_ptr<TDM1> dm;
};

} // namespace dm1test
