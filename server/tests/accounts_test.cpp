// ovrak-server's settings, e-mail and account endpoints over HTTPS: refused input, missing
// rights and credentials, and values that must never change what the SQL does.

#include <QUrl>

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

// Gives each test a running server with one schema, "schule1", and two program users: "Admin" (ID
// 1, administrator) and "Gast" (ID 2, no rights of an administrator). Tests send their requests
// over HTTPS and then look at the tables through a direct connection, so they check the stored
// rows and not just the status.
class AccountRoutesTest : public ::testing::Test
{
protected:
    // A failed ASSERT here ends the set-up, and GoogleTest then skips the test body, so no test
    // runs on a half-filled schema.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        // The user and password in this body belong to the schema's database account, not to a
        // program user; RefusedRequestsChangeNothing signs in with them later.
        auto res = server.rootClient()->Post("/api/schema/root/create/schule1",
                                             R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        ASSERT_TRUE(open(c));
        // The users are written by SQL instead of through the account routes, so the fixture
        // doesn't depend on the endpoints under test.
        const QVariantList rows[] = {{1, "Admin", hashPassword("Admin-1", 4), 1},
                                     {2, "Gast", hashPassword("Gast-2", 4), 0}};
        for (const QVariantList &r : rows) {
            // One number serves as the ID in all three tables, which lets a test look for user 2
            // everywhere by the same value. The Benutzer row comes last because it refers to the
            // other two.
            ASSERT_TRUE(c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (?, ?, ?)",
                                  {r[0], r[1], r[2]}));
            ASSERT_TRUE(
                c.execute("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (?, ?)", {r[0], r[1]}));
            ASSERT_TRUE(c.execute(
                "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES (?, 0, ?, ?, ?)",
                {r[0], r[0], r[0], r[3]}));
        }
    }

    // Goes through the server's own registry and database list, so the connection reaches the same
    // schema as the routes do.
    bool open(db::Connection &connection)
    {
        SchemaEntry entry;
        return server.server().registry().find("schule1", &entry) &&
               server.server().databases().open(entry, connection);
    }

    // Declared before the connection on purpose of order: members are destroyed in reverse, so c
    // is closed while the server object still exists.
    test::TestServer server;
    db::Connection c;
};

// Returns the HTTP status, or -1 when no answer came, which can't match an expected status. A GET
// drops the body, and a method not named here is sent as POST.
int send(httplib::SSLClient &client, const std::string &method, const std::string &path,
         const std::string &body)
{
    httplib::Result res = method == "GET"      ? client.Get(path)
                          : method == "PUT"    ? client.Put(path, body, "application/json")
                          : method == "PATCH"  ? client.Patch(path, body, "application/json")
                          : method == "DELETE" ? client.Delete(path, body, "application/json")
                                               : client.Post(path, body, "application/json");
    return res ? res->status : -1;
}

} // namespace

// Runs a table of requests that must be refused, then checks that the tables look as SetUp() left
// them. The clients cover an administrator, a plain user, root, no credentials, a wrong password
// and the schema's database account.
TEST_F(AccountRoutesTest, RefusedRequestsChangeNothing)
{
    auto admin = server.client("Admin", "Admin-1");
    auto gast = server.client("Gast", "Gast-2");
    auto root = server.rootClient();
    auto nobody = server.client();
    // Differs from the right password in the case of one letter only, so a comparison that ignores
    // case would be noticed.
    auto wrong = server.client("Admin", "admin-1");
    auto schemaUser = server.client("schule_db", "Db-Kennwort 1");
    // Expected statuses follow one pattern: 401 for a failed sign-in, 403 for a known caller
    // without the right, 404 for an unknown schema or user, 400 for malformed input and 409 for a
    // name in use. The last row shows that login names are compared without regard to case, since
    // "ADMIN" collides with "Admin". The database account gets 401 although its password is right,
    // because program users exist.
    const struct
    {
        const char *what;
        httplib::SSLClient *client;
        std::string method, path, body;
        int status;
    } cases[] = {
        {"no credentials", nobody.get(), "GET", "/db/schule1/client/config/Tessil3000", "", 401},
        {"wrong password", wrong.get(), "GET", "/db/schule1/email/smtp/server/konfiguration", "", 401},
        {"unknown schema", admin.get(), "GET", "/db/schule9/client/config/Tessil3000", "", 404},
        {"value no JSON string", admin.get(), "PUT", "/db/schule1/client/config/Tessil3000/user/a",
         R"({"a":1})", 400},
        {"value missing", admin.get(), "PUT", "/db/schule1/client/config/Tessil3000/user/a", "", 400},
        {"root has no user scope", root.get(), "PUT", "/db/schule1/client/config/Tessil3000/user/a", R"("x")",
         403},
        {"application scope: administrators", gast.get(), "PUT",
         "/db/schule1/client/config/Tessil3000/global/a", R"("x")", 403},
        {"smtp port as text", admin.get(), "PATCH", "/db/schule1/email/smtp/server/konfiguration",
         R"({"id":1,"port":"25"})", 400},
        {"smtp port out of range", admin.get(), "PATCH", "/db/schule1/email/smtp/server/konfiguration",
         R"({"id":1,"port":70000})", 400},
        {"smtp body no object", admin.get(), "PATCH", "/db/schule1/email/smtp/server/konfiguration", "[1]",
         400},
        {"smtp by a user", gast.get(), "PATCH", "/db/schule1/email/smtp/server/konfiguration", R"({"id":1})",
         403},
        {"mail data of another user", gast.get(), "PATCH", "/db/schule1/benutzer/angemeldet/daten/email",
         R"({"id":1,"name":"x"})", 403},
        {"mail data of root", root.get(), "GET", "/db/schule1/benutzer/angemeldet/daten/email", "", 403},
        {"new user without password", admin.get(), "POST", "/db/schule1/benutzer/new",
         R"({"anzeigename":"x","benutzername":"x"})", 400},
        {"login name with a colon", admin.get(), "POST", "/db/schule1/benutzer/new",
         R"({"anzeigename":"x","benutzername":"a:b","password":"p"})", 400},
        {"teacher ID no number", admin.get(), "POST", "/db/schule1/benutzer/new/lehrer",
         R"({"idLehrer":"1 OR 1=1","benutzername":"x","password":"p"})", 400},
        {"new user by a user", gast.get(), "POST", "/db/schule1/benutzer/new",
         R"({"anzeigename":"x","benutzername":"x","password":"p"})", 403},
        {"schema user once users exist", schemaUser.get(), "POST", "/db/schule1/benutzer/new",
         R"({"anzeigename":"x","benutzername":"x","password":"p"})", 401},
        {"ID list with text", admin.get(), "DELETE", "/db/schule1/benutzer/remove", R"([2,"x"])", 400},
        {"empty ID list", admin.get(), "DELETE", "/db/schule1/benutzer/remove", "[]", 400},
        {"group no number", admin.get(), "POST", "/db/schule1/benutzer/gruppe/x/benutzer/add", "[2]", 400},
        {"unknown user", admin.get(), "POST", "/db/schule1/benutzer/99/password", R"("neu")", 404},
        {"password no JSON string", admin.get(), "POST", "/db/schule1/benutzer/2/password", "neu", 400},
        {"another user's password", gast.get(), "POST", "/db/schule1/benutzer/1/password", R"("neu")", 403},
        {"login name taken", admin.get(), "POST", "/db/schule1/benutzer/2/anmeldename", R"("ADMIN")", 409},
    };
    // EXPECT lets the remaining rows run after a failure, and the label tells which one failed.
    // The rows share one database, so a request accepted by mistake also shows up in the counts
    // below.
    for (const auto &t : cases)
        EXPECT_EQ(send(*t.client, t.method, t.path, t.body), t.status) << t.what;

    // Two is the number of users from SetUp(): the refused creations added none and the refused ID
    // lists, one of which contained 2, removed none.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Benutzer").toInt(), 2);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Client_Konfiguration_Benutzer").toInt(), 0);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Client_Konfiguration_Global").toInt(), 0);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM EMail_SMTP_Konfiguration").toInt(), 0);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Benutzer_Email").toInt(), 0);
    // One row had "Gast" try to set the password of user 1 to "neu"; the old password must still
    // match the stored hash.
    EXPECT_TRUE(
        verifyPassword("Admin-1", c.scalar("SELECT PasswordHash FROM Credentials WHERE ID = 1").toString()));
    // The refused rename to "ADMIN" was aimed at this row.
    EXPECT_EQ(c.scalar("SELECT Benutzername FROM Credentials WHERE ID = 2").toString(), "Gast");
}

// Sends SQL fragments as key and as value. Both must be stored and returned unchanged, and neither
// may run.
TEST_F(AccountRoutesTest, KeysAndValuesAreDataNotSql)
{
    auto gast = server.client("Gast", "Gast-2");
    const std::string key = "x'; DELETE FROM Credentials; --";
    // The key is part of the path, so its quote, spaces and semicolons are percent-encoded; dump()
    // adds the quotes that make the value a JSON string.
    EXPECT_EQ(send(*gast, "PUT",
                   "/db/schule1/client/config/Tessil3000/user/" +
                       QUrl::toPercentEncoding(QString::fromStdString(key)).toStdString(),
                   nlohmann::json("'); DELETE FROM Benutzer; --").dump()),
              204);
    // Had a fragment been executed, one of these tables would be empty instead of holding its two
    // rows.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Credentials").toInt(), 2);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Benutzer").toInt(), 2);
    auto res = gast->Get("/db/schule1/client/config/Tessil3000");
    ASSERT_TRUE(res);
    const auto answer = nlohmann::json::parse(res->body);
    // Stops the test when the entry is missing, because the lines below read element 0.
    ASSERT_EQ(answer.at("user").size(), 1u);
    EXPECT_EQ(answer["user"][0]["key"], key);
    EXPECT_EQ(answer["user"][0]["value"], "'); DELETE FROM Benutzer; --");
    // A key saved in the user scope must not appear among the global ones.
    EXPECT_TRUE(answer.at("global").empty());
}

// The body isn't valid JSON, since \D is no JSON escape and the inner quotes aren't all escaped.
// The route is expected to take off just the outer pair of quotes: "C:\Daten\"alt"" is stored as
// C:\Daten\"alt" with its backslashes kept.
TEST_F(AccountRoutesTest, QuotedValueOfOlderClientsIsTakenAsItStands)
{
    auto admin = server.client("Admin", "Admin-1");
    EXPECT_EQ(send(*admin, "PUT", "/db/schule1/client/config/Tessil3000/global/Pfad", R"("C:\Daten\"alt"")"),
              204);
    EXPECT_EQ(c.scalar("SELECT Wert FROM Client_Konfiguration_Global WHERE Schluessel = 'Pfad'").toString(),
              R"(C:\Daten\"alt")");
}

// Puts a row for user 2 into the tables that refer to a user, deletes the user and expects those
// rows to be gone. Without the filling steps the zero counts at the end would prove nothing.
TEST_F(AccountRoutesTest, DeletedUserLeavesNothingBehind)
{
    auto admin = server.client("Admin", "Admin-1");
    auto gast = server.client("Gast", "Gast-2");
    ASSERT_EQ(send(*gast, "PUT", "/db/schule1/client/config/Tessil3000/user/Farbe", R"("rot")"), 204);
    // The ID has to be the caller's own; the same request with ID 1 is among the refused ones
    // above.
    ASSERT_EQ(
        send(*gast, "PATCH", "/db/schule1/benutzer/angemeldet/daten/email", R"({"id":2,"name":"Gast"})"),
        204);
    // The group is inserted directly, as the test needs only the membership to come through a
    // route.
    ASSERT_TRUE(c.execute("INSERT INTO Benutzergruppen (ID, Bezeichnung, IstAdmin) VALUES (5, 'G', 0)"));
    ASSERT_EQ(send(*admin, "POST", "/db/schule1/benutzer/gruppe/5/benutzer/add", "[2]"), 200);
    // Both users get a sign-in row, so the checks can tell a deletion limited to user 2 from one
    // that empties the table.
    ASSERT_TRUE(c.execute("INSERT INTO Logins (LI_UserID, LI_LoginTime) VALUES (2, '2026-12-01 08:00:00'), "
                          "(1, '2026-12-01 08:05:00')"));
    ASSERT_EQ(send(*admin, "DELETE", "/db/schule1/benutzer/remove", "[2]"), 200);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Logins WHERE LI_UserID = 2").toInt(), 0)
        << "the sign-in history";
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Logins WHERE LI_UserID = 1").toInt(), 1);
    // These three tables hold the user under its own ID, the next three refer to it through
    // Benutzer_ID, hence the two loops.
    for (const char *table : {"Benutzer", "Credentials", "BenutzerAllgemein"})
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = 2").arg(table)).toInt(), 0)
            << table;
    for (const char *table : {"BenutzergruppenMitglieder", "Benutzer_Email", "Client_Konfiguration_Benutzer"})
        EXPECT_EQ(
            c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Benutzer_ID = 2").arg(table)).toInt(), 0)
            << table;
    // This client still sends the name and password that worked above, so the 401 comes from the
    // missing account.
    EXPECT_EQ(send(*gast, "GET", "/db/schule1/client/config/Tessil3000", ""), 401) << "the account is gone";
}
