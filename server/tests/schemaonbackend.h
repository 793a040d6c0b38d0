#pragma once

// A started test server holding one school schema on the backend of the test: an SQLite file, or
// a database on the MariaDB test server that maria drops at the end.

#include <QString>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/db/tests/dbtestsupport.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/testsupport/testsupport.h"

namespace test {

// On MariaDB the schema's name gets the test database's name in front. Fails or skips the test
// when there is no server or schema; callers check HasFatalFailure() and IsSkipped().
inline void startWithSchema(dbtest::Backend backend, MariaDbTestSchema &maria, std::string &schema,
                            std::unique_ptr<TestServer> &server, ovrak::SchemaEntry &entry)
{
    if (backend == dbtest::Backend::MariaDB) {
        if (!maria.available())
            GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
        schema = (maria.name() + QStringLiteral("_") + QString::fromStdString(schema)).toStdString();
        maria.dropLater(QString::fromStdString(schema));
    }
    server = std::make_unique<TestServer>(backend == dbtest::Backend::MariaDB ? maria.account()
                                                                              : ovrak::MariaDbAccount{});
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    auto created = server->rootClient()->Post("/api/schema/root/create/" + schema,
                                              R"({"user":")" + schema + R"(_db","password":"Db-Kennwort 1"})",
                                              "application/json");
    ASSERT_TRUE(created);
    ASSERT_EQ(created->status, 200) << created->body;
    ASSERT_TRUE(server->server().registry().find(QString::fromStdString(schema), &entry));
}

} // namespace test
