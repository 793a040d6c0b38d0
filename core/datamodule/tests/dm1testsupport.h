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
#include "server/testsupport/schooltemplate.h"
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
    // False with a skip reason when MariaDB is not configured. Both kinds are copies of the
    // template school (see schooltemplate.h); the MariaDB one is this program's own schema.
    bool open(Kind kind, QString *skip)
    {
        QString error;
        if (kind == Kind::SQLite) {
            const bool ok = test::openSqliteSchoolCopy(conn, dir.filePath(QStringLiteral("schule.sqlite")), &error);
            EXPECT_TRUE(ok) << error.toStdString();
            return ok;
        }
        if (qEnvironmentVariableIsEmpty("TESSIL_MARIADB_USER")) {
            *skip = QStringLiteral("TESSIL_MARIADB_* not set: no MariaDB test server");
            return false;
        }
        mariadb = std::make_unique<dbtest::TestDatabase>(dbtest::Backend::MariaDB);
        if (!mariadb->open(skip))
            return false;
        if (!test::fillMariaDbSchool(mariadb->params(), &error)) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        return conn.open(mariadb->params());
    }
    // A second connection on the same database.
    bool openSecond(db::Connection &other) { return other.open(conn.params()); }

    QTemporaryDir dir;
    std::unique_ptr<dbtest::TestDatabase> mariadb; // owns the schema, dropped with it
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
    // What another desk saves meanwhile, on a session of its own.
    void otherDesk(const char *sql)
    {
        db::Connection other;
        ASSERT_TRUE(shared->openSecond(other)) << other.lastErrorText().toStdString();
        ASSERT_TRUE(other.execute(QString::fromUtf8(sql))) << other.lastErrorText().toStdString();
    }
    // This desk changes a field of the query's first row while another desk saves `sql`, then
    // saves: the post's result.
    bool saveWhileOtherDesk(db::Query *q, const char *feld, const QVariant &wert, const char *sql)
    {
        if (!q->open() || !q->edit()) {
            ADD_FAILURE() << q->lastError().toStdString();
            return false;
        }
        q->fieldByName(QString::fromLatin1(feld))->setValue(wert);
        otherDesk(sql);
        return q->post();
    }

    SchoolDb *shared = nullptr;
    std::unique_ptr<TDM1> dm;
};

// A field's value as text, for readable failures.
inline std::string field(db::Dataset *d, const char *name)
{
    return d->fieldByName(QString::fromLatin1(name))->asString().toStdString();
}

} // namespace dm1test
