// The mark of a password set by someone else: set by account creation and by an administrator's
// reset, cleared by the holder's own change; databases of an earlier server get the column.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/schemaupgrade.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

namespace {

// Logs in to a started server as different users and reads KennwortAendern from V_BenutzerDetails
// after each password request. The steps build on each other, as later ones log in with passwords
// that earlier ones set. The upgrade tests need no server: they create a school database, cut it
// back with makeEarlierSchema and pass it to expectUpgraded, which runs upgradeSchoolDatabase
// twice and then tries values that need the wider columns. This happens on SQLite and, where a
// test server is configured, on MariaDB.
class PasswordMark : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        auto res = server.rootClient()->Post("/api/schema/root/create/schule1",
                                             R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
    }
    // The database is opened only if the registry knows the school, because entry is not filled
    // otherwise.
    bool open(db::Connection &c)
    {
        ovrak::SchemaEntry entry;
        return server.server().registry().find("schule1", &entry) &&
               server.server().databases().open(entry, c);
    }
    // Opens a fresh connection for each reading. If that fails it returns -1, which matches
    // neither expected mark.
    int mark(const QString &login)
    {
        db::Connection c;
        if (!open(c))
            return -1;
        return c.scalar("SELECT KennwortAendern FROM V_BenutzerDetails WHERE Benutzername = ?", {login})
            .toInt();
    }
    // Builds a new client per call, so each request carries exactly the given login. No response
    // gives -1, which no expected status equals.
    int post(const QString &user, const QString &password, const std::string &path, const std::string &body)
    {
        auto res = server.client(user, password)->Post(path, body, "application/json");
        return res ? res->status : -1;
    }

    test::TestServer server;
};

TEST_F(PasswordMark, SetBySomeoneElseMarkedOwnChangeCleared)
{
    // The first administrator, made by the database user of the empty school, is a new account too.
    ASSERT_EQ(post("schule_db", "Db-Kennwort 1", "/db/schule1/benutzer/new",
                   R"({"anzeigename":"Admin","benutzername":"Admin","password":"Start-12345"})"),
              200);
    db::Connection c;
    ASSERT_TRUE(open(c));
    // Admin is the only account at this point, so the statement needs no WHERE. The later steps
    // create accounts and reset passwords in this role.
    ASSERT_TRUE(c.execute("UPDATE Benutzer SET IstAdmin = 1"));
    EXPECT_EQ(mark("Admin"), 1);

    const struct
    {
        const char *what;
        const char *user, *password;
        // The IDs in the paths follow the order of creation: 1 is Admin, 2 is Gast.
        std::string path, body;
        int status;
        // The account whose mark is read, which may differ from the one logged in: in the reset,
        // Admin sends the request and Gast gets the mark.
        const char *login;
        int mark;
    } steps[] = {
        {"own change", "Admin", "Start-12345", "/db/schule1/benutzer/1/password", R"("Eigen-12345")", 204,
         "Admin", 0},
        {"new account", "Admin", "Eigen-12345", "/db/schule1/benutzer/new",
         R"({"anzeigename":"Gast","benutzername":"Gast","password":"Gast-Start-1"})", 200, "Gast", 1},
        {"holder sets own", "Gast", "Gast-Start-1", "/db/schule1/benutzer/2/password", R"("Gast-Eigen-1")",
         204, "Gast", 0},
        {"administrator resets", "Admin", "Eigen-12345", "/db/schule1/benutzer/2/password",
         R"("Gast-Neu-12")", 204, "Gast", 1},
        {"refused change keeps it", "Gast", "Gast-Neu-12", "/db/schule1/benutzer/1/password",
         R"("Fremd-12345")", 403, "Admin", 0},
        {"teacher account", "Admin", "Eigen-12345", "/db/schule1/benutzer/new",
         R"({"anzeigename":"","benutzername":"MUE","password":"Lehrer-Start1"})", 200, "MUE", 1},
    };
    // Gast goes from 1 at creation to 0 after the own change and back to 1 after the reset. The
    // refused request leaves Admin at 0.
    for (const auto &s : steps) {
        EXPECT_EQ(post(QString::fromLatin1(s.user), QString::fromLatin1(s.password), s.path, s.body),
                  s.status)
            << s.what;
        EXPECT_EQ(mark(QString::fromLatin1(s.login)), s.mark) << s.what;
    }
}

// A database of an earlier server: no column, the view without it.
void makeEarlierSchema(db::Connection &c)
{
    // The views go before the table they read, and V_BenutzerDetails is rebuilt before V_Benutzer,
    // which selects from it.
    ASSERT_TRUE(c.execute("DROP VIEW V_Benutzer"));
    ASSERT_TRUE(c.execute("DROP VIEW V_BenutzerDetails"));
    ASSERT_TRUE(c.execute("DROP TABLE Credentials"));
    ASSERT_TRUE(
        c.execute("CREATE TABLE Credentials (ID INTEGER PRIMARY KEY, Benutzername VARCHAR(255) NOT NULL, "
                  "PasswordHash VARCHAR(255))"));
    ASSERT_TRUE(
        c.execute("CREATE VIEW V_BenutzerDetails AS SELECT B.ID AS ID, C.Benutzername AS Benutzername "
                  "FROM Benutzer B LEFT JOIN Credentials C ON C.ID = B.CredentialID"));
    ASSERT_TRUE(
        c.execute("CREATE VIEW V_Benutzer AS SELECT ID, Benutzername AS AnzeigeName FROM V_BenutzerDetails"));
    // An existing account, so that the upgrade has a row to give a mark to.
    ASSERT_TRUE(c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (1, 'Alt', 'x')"));
    ASSERT_TRUE(c.execute("INSERT INTO Benutzer (ID, Typ, CredentialID) VALUES (1, 0, 1)"));
}

void expectUpgraded(db::Connection &c, ovrak::SqlDialect dialect)
{
    QString why;
    ASSERT_TRUE(ovrak::upgradeSchoolDatabase(c, dialect, &why)) << why.toStdString();
    // Accounts from before the upgrade must come out unmarked. The value is compared as a QVariant
    // because toInt would turn an invalid result into 0 as well.
    EXPECT_EQ(c.scalar("SELECT KennwortAendern FROM V_BenutzerDetails WHERE ID = 1"), QVariant(0))
        << c.lastErrorText().toStdString();
    // The earlier view had neither Typ nor IstAdmin, so this reads only if the upgrade rebuilt the
    // view with them.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM V_BenutzerDetails WHERE Typ = 0 AND IstAdmin = 0").toInt(), 1);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM V_Benutzer").toInt(), 1) << "the view on the view still reads";
    EXPECT_TRUE(ovrak::upgradeSchoolDatabase(c, dialect, &why)) << "a second run finds nothing to do";
    // The office's staff kind, which the teacher editor offers, fits.
    EXPECT_TRUE(c.execute("INSERT INTO K_Lehrer (ID, Kuerzel, PersonTyp) VALUES (900, 'SEK', 'SEKRETARIAT')"))
        << c.lastErrorText().toStdString();
    // The family language's key of the server catalogue fits.
    EXPECT_TRUE(
        c.execute("INSERT INTO Schueler (ID, Name, VerkehrsspracheFamilie) VALUES (900, 'Neu', 'tur')"))
        << c.lastErrorText().toStdString();
    // The previous school's form and section of an internal move fits.
    EXPECT_TRUE(c.execute("UPDATE Schueler SET LSSGL='BKB01' WHERE ID=900"))
        << c.lastErrorText().toStdString();
    // Read back because MariaDB outside strict mode shortens a value that is too long and still
    // reports success.
    EXPECT_EQ(c.scalar("SELECT LSSGL FROM Schueler WHERE ID=900").toString(), QStringLiteral("BKB01"));
}

TEST(SchemaUpgrade, EarlierSqliteDatabaseGetsTheMark)
{
    // Declared before the connection, so the folder is removed only after the connection is
    // destroyed.
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("alt.sqlite"), &error)) << error.toStdString();
    makeEarlierSchema(c);
    expectUpgraded(c, ovrak::SqlDialect::SQLite);
}

TEST(SchemaUpgrade, EarlierMariaDbDatabaseGetsTheMark)
{
    test::MariaDbTestSchema maria;
    if (!maria.available())
        GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
    db::Connection c;
    ASSERT_TRUE(maria.createSchool(c)) << maria.error().toStdString();
    makeEarlierSchema(c);
    // SQLite does not enforce declared lengths, so only this test narrows the columns. Each is too
    // short for the value expectUpgraded writes: SEKRETARIAT has 11 characters against 10, tur 3
    // against 2, BKB01 5 against 3.
    ASSERT_TRUE(c.execute("ALTER TABLE K_Lehrer MODIFY PersonTyp VARCHAR(10)"));
    ASSERT_TRUE(c.execute("ALTER TABLE Schueler MODIFY VerkehrsspracheFamilie VARCHAR(2)"));
    ASSERT_TRUE(c.execute("ALTER TABLE Schueler MODIFY LSSGL VARCHAR(3)"));
    expectUpgraded(c, ovrak::SqlDialect::MariaDB);
}

} // namespace
