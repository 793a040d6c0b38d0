#pragma once

// A school database of either kind with the full schema, made once per backend and kept for the
// whole test run (making it takes long on MariaDB); fixtures empty the tables they use instead.

#include <QString>
#include <memory>

#include "core/db/tests/dbtestsupport.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/schooltemplate.h"

namespace test {

struct SchemaTestDatabases
{
    static inline std::unique_ptr<dbtest::TestDatabase> sqlite, mariadb;

    // The database of the backend; nullptr with a reason to skip (no MariaDB test server) or an
    // error.
    static dbtest::TestDatabase *get(dbtest::Backend backend, QString *skipReason, QString *error)
    {
        auto &slot = backend == dbtest::Backend::MariaDB ? mariadb : sqlite;
        if (slot)
            return slot.get();
        auto fresh = std::make_unique<dbtest::TestDatabase>(backend);
        QString reason;
        if (!fresh->open(&reason)) {
            if (reason.isEmpty())
                *error = QStringLiteral("test database could not be opened");
            else
                *skipReason = reason;
            return nullptr;
        }
        if (backend == dbtest::Backend::MariaDB) {
            if (!fillMariaDbSchool(fresh->conn.params(), error))
                return nullptr;
        } else if (!ovrak::SchoolDatabases::createSchemaObjects(fresh->conn, ovrak::SqlDialect::SQLite,
                                                                error)) {
            return nullptr;
        }
        slot = std::move(fresh);
        return slot.get();
    }
    static void release()
    {
        sqlite.reset();
        mariadb.reset();
    }
};

} // namespace test
