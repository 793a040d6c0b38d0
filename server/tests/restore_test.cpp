// Restore of a school database from an uploaded SQLite file: tables of the description only,
// bounded in rows and bytes, and users and rights that the restoring user may not change.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

// Users of a school database: an administrator and "Sicherung" with the restore right only.
void addUsers(db::Connection &c, bool restorerIsAdmin = false)
{
    ASSERT_TRUE(c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (1, 'Admin', ?), "
                          "(2, 'Sicherung', ?)",
                          {hashPassword("Admin-Kennwort"), hashPassword("Sicherung-Kennwort")}));
    ASSERT_TRUE(
        c.execute("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (1, 'Admin'), (2, 'Sicherung')"));
    ASSERT_TRUE(c.execute("INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES "
                          "(1, 0, 1, 1, 1), (2, 0, 2, 2, ?)",
                          {restorerIsAdmin ? 1 : 0}));
    ASSERT_TRUE(c.execute("INSERT INTO BenutzerKompetenzen (Benutzer_ID, Kompetenz_ID) VALUES (2, 142)"));
}

// A school file with the given students; K_Religion is a view that makes many rows of nothing.
QByteArray schoolFile(const QTemporaryDir &dir, int students, bool withUsers, bool restorerIsAdmin = false)
{
    const QString path = dir.filePath(QStringLiteral("upload-%1-%2.sqlite").arg(students).arg(withUsers));
    {
        db::Connection c;
        QString error;
        EXPECT_TRUE(test::createSqliteSchool(c, path, &error)) << error.toStdString();
        for (int i = 1; i <= students; ++i)
            EXPECT_TRUE(c.execute("INSERT INTO Schueler (ID, Name, Vorname) VALUES (?, ?, 'Kim')",
                                  {i, QStringLiteral("Name %1").arg(i)}));
        EXPECT_TRUE(c.execute("DROP TABLE K_Religion"));
        EXPECT_TRUE(
            c.execute("CREATE VIEW K_Religion AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                      "FROM n WHERE x < 5000) SELECT x AS ID, 'R' || x AS Bezeichnung FROM n"));
        if (withUsers) {
            addUsers(c, restorerIsAdmin);
            EXPECT_TRUE(c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES "
                                  "(3, 'Eindringling', ?)",
                                  {hashPassword("x")}));
        }
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

class RestoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        auto created =
            server.rootClient()->Post("/api/schema/root/create/ziel",
                                      R"({"user":"ziel_db","password":"Db-Kennwort 1"})", "application/json");
        ASSERT_TRUE(created);
        ASSERT_EQ(created->status, 200);
        ASSERT_TRUE(server.server().registry().find("ziel", &entry));
        db::Connection c;
        ASSERT_TRUE(server.server().databases().open(entry, c));
        addUsers(c);
        ASSERT_TRUE(c.execute("INSERT INTO Schueler (ID, Name) VALUES (99, 'Bisher')"));
    }

    httplib::Result upload(const QByteArray &bytes, const char *user, const QString &password)
    {
        httplib::MultipartFormDataItems items = {
            {"database", bytes.toStdString(), "sicherung.sqlite", "application/octet-stream"}};
        return server.client(user, password)->Post("/db/ziel/import/sqlite", items);
    }

    int count(const char *sql)
    {
        db::Connection c;
        EXPECT_TRUE(server.server().databases().open(entry, c));
        return c.scalar(sql).toInt();
    }

    test::TestServer server;
    SchemaEntry entry;
    QTemporaryDir dir;
};

} // namespace

TEST_F(RestoreTest, ViewsOfTheFileAreNotCopied)
{
    auto res = upload(schoolFile(dir, 2, false), "Admin", "Admin-Kennwort");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Schueler"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM K_Religion"), 0);
    EXPECT_NE(nlohmann::json::parse(res->body).value("log", "").find("K_Religion"), std::string::npos);
}

TEST_F(RestoreTest, RowsAndBytesAreBounded)
{
    struct Case
    {
        RestoreLimits limits;
        const char *limitName;
    };
    const Case cases[] = {{{3, qint64(1) << 30}, "restoreMaxRows"}, {{1000, 200}, "restoreMaxBytes"}};
    const QByteArray file = schoolFile(dir, 5, false);
    for (const Case &c : cases) {
        server.server().databases().setRestoreLimits(c.limits);
        auto res = upload(file, "Admin", "Admin-Kennwort");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << c.limitName;
        const std::string message = nlohmann::json::parse(res->body).value("message", "");
        EXPECT_NE(message.find("zu groß"), std::string::npos) << message;
        EXPECT_NE(message.find(c.limitName), std::string::npos) << message;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Schueler"), 1) << "nothing changed";
    }
    server.server().databases().setRestoreLimits({5, qint64(1) << 30});
    EXPECT_EQ(upload(file, "Admin", "Admin-Kennwort")->status, 200) << "at the bound";
}

TEST_F(RestoreTest, ARestorerWhoIsNoAdministratorKeepsTheUsersAndRights)
{
    // The file makes "Sicherung" an administrator and adds an account.
    const QByteArray file = schoolFile(dir, 3, true, true);
    auto res = upload(file, "Sicherung", "Sicherung-Kennwort");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Schueler"), 3) << "the school's data come from the file";
    EXPECT_EQ(count("SELECT COUNT(*) FROM Credentials"), 2);
    EXPECT_EQ(count("SELECT IstAdmin FROM Benutzer WHERE ID = 2"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BenutzerKompetenzen"), 1);
    EXPECT_EQ(upload(file, "Sicherung", "Sicherung-Kennwort")->status, 200) << "the account still works";

    // An administrator restores the file as it is.
    ASSERT_EQ(upload(file, "Admin", "Admin-Kennwort")->status, 200);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Credentials"), 3);
    EXPECT_EQ(count("SELECT IstAdmin FROM Benutzer WHERE ID = 2"), 1);
}

TEST(RestoreMariaDb, TablesAreSwappedInAndTheSchemaViewsStay)
{
    test::MariaDbTestSchema maria;
    if (!maria.available())
        GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
    QTemporaryDir dir;
    SchemaRegistry registry(dir.path());
    SchoolDatabases databases(registry, maria.account());
    const QString name = maria.name() + QStringLiteral("_r");
    maria.dropLater(name);
    SchemaEntry entry;
    QString error;
    ASSERT_TRUE(databases.create(name, SchemaKind::MariaDB, {}, {}, &error, &entry)) << error.toStdString();
    ASSERT_TRUE(registry.add(entry, &error));
    {
        db::Connection c;
        ASSERT_TRUE(databases.open(entry, c));
        addUsers(c);
        ASSERT_TRUE(c.execute("INSERT INTO Schueler (ID, Name) VALUES (99, 'Bisher')"));
    }
    const QString file = dir.filePath("upload.sqlite");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(schoolFile(dir, 4, true, true));
    }
    QStringList notes;
    ASSERT_TRUE(databases.restoreFromSqlite(entry, file, &notes, &error, RestoredUsers::KeepCurrent))
        << error.toStdString();
    db::Connection c;
    ASSERT_TRUE(databases.open(entry, c));
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Schueler").toInt(), 4);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM K_Religion").toInt(), 0);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM V_BenutzerDetails").toInt(), 2) << "views read the new tables";
    EXPECT_EQ(c.scalar("SELECT IstAdmin FROM V_BenutzerDetails WHERE ID = 2").toInt(), 0);
    EXPECT_EQ(
        c.scalar(
             "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'ovrak!_restore!_%' "
             "ESCAPE '!' OR SCHEMA_NAME LIKE 'ovrak!_old!_%' ESCAPE '!'")
            .toInt(),
        0)
        << "nothing left aside";
}
