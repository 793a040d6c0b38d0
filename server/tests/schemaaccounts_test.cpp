// The MariaDB accounts of schemas: made with the schema for the configured hosts only, never
// taken over from an existing account, dropped with the schema, and an interrupted creation
// does not block its name.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/ovrakserver.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

// Runs schema creation and removal against a real MariaDB server and then looks into the server's
// own tables to see which accounts and grants are left. Each test gets a schema name and a user
// name derived from the name of the test schema object. Most tests go through the HTTP interface
// of a test server, the last one calls SchoolDatabases directly. The separate admin connection
// prepares accounts by hand and reads mysql.user and mysql.db, so the checks do not depend on what
// the tested code reports about itself.
class SchemaAccountsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here also skips the test body, but GoogleTest still calls TearDown, which is
        // why that checks whether admin was opened.
        if (!maria.available())
            GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
        schema = maria.name() + QStringLiteral("_s");
        dbUser = QStringLiteral("u%1").arg(maria.name().right(12));
        // Registered before anything creates the database, so a test that ends early has already
        // handed over the name.
        maria.dropLater(schema);
        ASSERT_TRUE(openAdmin(admin)) << admin.lastErrorText().toStdString();
    }

    void TearDown() override
    {
        if (admin.isOpen()) {
            // MariaDB identifies an account by user and host together, so each host needs its own
            // DROP USER. The list covers every host the tests below use; a test that adds another
            // host must add it here. IF EXISTS lets the loop run after tests that have already
            // removed their accounts.
            for (const char *host : {"%", "localhost", "127.0.0.1"})
                admin.execute(
                    QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(dbUser, QLatin1String(host)));
        }
    }

    // Uses the same account the tested server is given, and names no database, because the schema
    // does not exist yet when SetUp connects.
    bool openAdmin(db::Connection &c)
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::MariaDB;
        p.server = maria.account().host;
        p.port = maria.account().port;
        p.socket = maria.account().socket;
        p.user = maria.account().user;
        p.password = maria.account().password;
        return c.open(p);
    }

    QStringList hostsOf(const QString &user)
    {
        db::ResultSet rs;
        EXPECT_TRUE(admin.select("SELECT Host FROM mysql.user WHERE User = ? ORDER BY Host", rs, {user}));
        QStringList out;
        for (const QVariantList &r : std::as_const(rs.rows))
            out << r.value(0).toString();
        return out;
    }

    // Counts grants given on the database as a whole, for any account. The names are compared in
    // lower case, because the server may have stored the database name that way.
    int grantsOn(const QString &database)
    {
        return admin.scalar("SELECT COUNT(*) FROM mysql.db WHERE LOWER(Db) = LOWER(?)", {database}).toInt();
    }

    // Returns the HTTP status, or -1 if no response arrived, so a failed connection never looks
    // like a status. The body is put together as plain text, so user and password must not contain
    // quotes or backslashes.
    int create(test::TestServer &server, const QString &user, const QString &password = "Konto-Kennwort 1")
    {
        const std::string body =
            R"({"user":")" + user.toStdString() + R"(","password":")" + password.toStdString() + R"("})";
        auto res = server.rootClient()->Post("/api/schema/root/create/" + schema.toStdString(), body,
                                             "application/json");
        return res ? res->status : -1;
    }

    test::MariaDbTestSchema maria;
    QString schema;
    QString dbUser;
    db::Connection admin;
};

} // namespace

TEST_F(SchemaAccountsTest, DestroyDropsTheAccountsAndGrantsOfTheSchema)
{
    test::TestServer server(maria.account());
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    ASSERT_EQ(create(server, dbUser), 200);
    EXPECT_EQ(hostsOf(dbUser), QStringList({"127.0.0.1", "localhost"})) << "no account for every host";

    // A grant someone added by hand must not survive the schema either.
    ASSERT_TRUE(admin.execute(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'x'").arg(dbUser)));
    ASSERT_TRUE(admin.execute(QStringLiteral("GRANT SELECT ON `%1`.* TO '%2'@'%'").arg(schema, dbUser)));

    auto destroyed =
        server.rootClient()->Post("/api/schema/root/destroy/" + schema.toStdString(), "", "application/json");
    ASSERT_TRUE(destroyed);
    EXPECT_EQ(destroyed->status, 204);
    // The account for % was made by hand, so it stays, but its grant must go. MariaDB does not
    // remove grants when a database is dropped, and a later schema of the same name would be open
    // to that account at once.
    EXPECT_EQ(hostsOf(dbUser), QStringList({"%"})) << "only the account the server did not make is left";
    EXPECT_EQ(grantsOn(schema), 0);
}

TEST_F(SchemaAccountsTest, AnExistingAccountIsNeverHandedASchema)
{
    // Takes one of the two hosts the server would create accounts for. The creation must be
    // refused as a conflict and leave no registry entry, no grant and no database.
    ASSERT_TRUE(admin.execute(
        QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'Altes Kennwort'").arg(dbUser)));
    test::TestServer server(maria.account());
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    EXPECT_EQ(create(server, dbUser), 409);
    EXPECT_FALSE(server.server().registry().find(schema));
    EXPECT_EQ(grantsOn(schema), 0);
    EXPECT_EQ(hostsOf(dbUser), QStringList({"localhost"}));
    EXPECT_FALSE(
        admin.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?", {schema})
            .toInt());
}

TEST_F(SchemaAccountsTest, AnInterruptedCreationIsClearedAtTheNextStart)
{
    // What a crash between the first steps of a creation leaves: the pending entry, the
    // database and the account.
    test::TestServer server(maria.account());
    QJsonObject pending{{"name", schema}, {"kind", "mariadb"},
                        {"user", dbUser}, {"passwordHash", ""},
                        {"schulNr", 0},   {"accountHosts", QJsonArray{"localhost", "127.0.0.1"}},
                        {"pending", true}};
    // Has to be written before start(), since the leftovers are expected to be gone once the
    // server is running. The test server object already provides its data folder at this point.
    QFile registryFile(server.dataFolder() + "/schemata.json");
    ASSERT_TRUE(registryFile.open(QIODevice::WriteOnly));
    registryFile.write(QJsonDocument(QJsonObject{{"schemata", QJsonArray{pending}}}).toJson());
    registryFile.close();
    ASSERT_TRUE(admin.execute(QStringLiteral("CREATE DATABASE `%1`").arg(schema)));
    // The pending entry names two hosts, but only the localhost account exists, as if the creation
    // had stopped between the two. Clearing up must therefore cope with an account that was never
    // made.
    ASSERT_TRUE(admin.execute(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'x'").arg(dbUser)));
    ASSERT_TRUE(admin.execute(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'localhost'").arg(schema, dbUser)));

    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    EXPECT_FALSE(server.server().registry().find(schema));
    EXPECT_TRUE(server.server().registry().pendingEntries().isEmpty());
    EXPECT_TRUE(hostsOf(dbUser).isEmpty());
    EXPECT_EQ(grantsOn(schema), 0);

    // The name is usable again: the same schema and user go through without the 409 that a
    // leftover account would cause.
    ASSERT_EQ(create(server, dbUser), 200);
    SchemaEntry entry;
    ASSERT_TRUE(server.server().registry().find(schema, &entry));
    EXPECT_FALSE(entry.pending);
    // Here the hosts stand in the order of the settings, unlike the sorted result of hostsOf.
    EXPECT_EQ(entry.accountHosts, QStringList({"localhost", "127.0.0.1"}));
    EXPECT_EQ(server.rootClient()
                  ->Post("/api/schema/root/destroy/" + schema.toStdString(), "", "application/json")
                  ->status,
              204);
}

TEST_F(SchemaAccountsTest, AccountHostsComeFromTheSettings)
{
    QTemporaryDir dir;
    SchemaRegistry registry(dir.path());
    MariaDbAccount account = maria.account();
    // Replaces the two default hosts, so exactly one account for % must appear, and drop() must
    // remove that same one through the entry that create() filled in.
    account.accountHosts = {QStringLiteral("%")};
    SchoolDatabases databases(registry, account);
    SchemaEntry entry;
    QString error;
    ASSERT_TRUE(databases.create(schema, SchemaKind::MariaDB, dbUser, "Konto-Kennwort 1", &error, &entry))
        << error.toStdString();
    EXPECT_EQ(hostsOf(dbUser), QStringList({"%"}));
    EXPECT_TRUE(databases.drop(entry, &error)) << error.toStdString();
    EXPECT_TRUE(hostsOf(dbUser).isEmpty());

    // Host names become part of quoted SQL, and the quote in this one would end the string early.
    // create() has to refuse it and leave neither an account nor a pending entry.
    account.accountHosts = {QStringLiteral("localhost'; DROP DATABASE mysql; --")};
    SchoolDatabases unsafe(registry, account);
    EXPECT_FALSE(unsafe.create(schema, SchemaKind::MariaDB, dbUser, "Konto-Kennwort 1", &error));
    EXPECT_TRUE(hostsOf(dbUser).isEmpty());
    EXPECT_TRUE(registry.pendingEntries().isEmpty());
}
