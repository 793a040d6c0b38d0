// Edges of client input: names with line breaks, log lines, numbers of the wrong type and
// passwords bcrypt cannot keep.

#include <QDir>
#include <QFile>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/routecontext.h"
#include "server/schemaregistry.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

// Sends names, passwords, log text and numbers at and just past their limits to the school server
// and checks how they are handled. Three tests call isValidSchemaName, escapeForLog and
// acceptablePassword directly with tables of cases, while the two fixture tests post to a started
// server that holds the school schule1. SetUp depends on its order: the school is created over the
// root API, opened through its registry entry, and then given the administrator row that the admin
// client logs in with. After the requests the tests read the database or the data folder to see
// what was stored.
class InputEdgesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on a
        // running server and an open connection.
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        auto res = server.rootClient()->Post("/api/schema/root/create/schule1",
                                             R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        SchemaEntry entry;
        ASSERT_TRUE(server.server().registry().find("schule1", &entry));
        ASSERT_TRUE(server.server().databases().open(entry, c));
        // The hash must belong to the same password the admin client sends later. The Benutzer row
        // below ties this row and the display name together through CredentialID 1 and
        // Allgemein_ID 1.
        ASSERT_TRUE(
            c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (1, 'Admin', ?)",
                      {hashPassword("Admin-1", 4)}));
        ASSERT_TRUE(c.execute("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (1, 'Admin')"));
        ASSERT_TRUE(c.execute(
            "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES (1, 0, 1, 1, 1)"));
    }

    // Members are destroyed in reverse order, so the connection goes away before the server whose
    // database it uses.
    test::TestServer server;
    db::Connection c;
};

// Parses without exceptions: a body that is not JSON, or has no string under message, gives an
// empty string. The caller must check the result first, as it is dereferenced here.
std::string edgeMessage(const httplib::Result &res)
{
    const auto body = nlohmann::json::parse(res->body, nullptr, false);
    return body.is_object() && body.contains("message") && body["message"].is_string()
               ? body["message"].get<std::string>()
               : std::string();
}

} // namespace

TEST(InputEdges, SchemaNamesAreCheckedAsAWhole)
{
    // A line break at the very end gets its own cases because a regular expression ending in $ can
    // also match just before a final newline. The length limit is pinned from both sides: 64
    // characters pass, 65 do not.
    const struct
    {
        QString name;
        bool valid;
    } cases[] = {
        {"schule1", true},        {"Schule_2-a", true},      {"probe_nl\n", false}, {"probe\r\n", false},
        {"\nprobe", false},       {"pro\nbe", false},        {"-probe", false},     {"", false},
        {QString(64, 'a'), true}, {QString(65, 'a'), false}, {"a b", false},        {"../x", false},
    };
    for (const auto &t : cases)
        EXPECT_EQ(isValidSchemaName(t.name), t.valid) << t.name.toStdString();
}

TEST(InputEdges, LogTextEscapesControlCharacters)
{
    // Control bytes become \x and two hex digits, so a newline turns into \x0a and cannot start a
    // second log line. The backslash itself is doubled, which keeps typed text such as a\x0a
    // distinguishable from an escaped newline. The bytes of an umlaut stay as they are.
    const struct
    {
        std::string in, out;
    } cases[] = {
        {"/status/alive", "/status/alive"},
        {"/x\novrak-server: GET /forged -> 200", "/x\\x0aovrak-server: GET /forged -> 200"},
        {"a\rb\tc", "a\\x0db\\x09c"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"a\x1b[2Jb\x7f", "a\\x1b[2Jb\\x7f"},
        {"a\\x0a", "a\\\\x0a"},
        {"Schüler", "Schüler"},
    };
    for (const auto &t : cases)
        EXPECT_EQ(escapeForLog(t.in), t.out) << t.out;
}

TEST(InputEdges, PasswordsBcryptCannotKeepAreRefused)
{
    // bcrypt reads at most 72 bytes and C implementations stop at a NUL, so the limit counts UTF-8
    // bytes, not characters: 37 umlauts are refused although 72 plain letters pass.
    const struct
    {
        QString password;
        bool ok;
    } cases[] = {
        {"", false},
        {QString::fromUtf8("a\0b", 3), false},
        {QString(72, 'x'), true},
        {QString(73, 'x'), false},
        {QString(36, QChar(0xe4)), true},  // 72 bytes in UTF-8
        {QString(37, QChar(0xe4)), false}, // 74 bytes
        {"Geh'eim 1", true},
    };
    for (const auto &t : cases) {
        QString why;
        EXPECT_EQ(acceptablePassword(t.password, &why), t.ok) << t.password.size();
        // A reason is filled in exactly when the password is refused.
        EXPECT_EQ(why.isEmpty(), t.ok) << t.password.size();
    }
    // A new account may start without one; the other limits still hold.
    EXPECT_TRUE(acceptablePassword(QString(), nullptr, EmptyPassword::Allowed));
    EXPECT_FALSE(acceptablePassword(QString(73, 'x'), nullptr, EmptyPassword::Allowed));
}

TEST_F(InputEdgesTest, RefusedNamesAndPasswordsAnswer400WithAMessage)
{
    auto admin = server.client("Admin", "Admin-1");
    auto root = server.rootClient();
    // One byte over the limit, since each x takes one byte in UTF-8.
    const std::string tooLong(73, 'x');
    const struct
    {
        const char *what;
        // Borrowed from admin and root, which have to outlive the table.
        httplib::SSLClient *client;
        std::string path, body;
    } cases[] = {
        {"schema name with a line break", root.get(), "/api/schema/root/create/probe_nl%0A",
         R"({"user":"probe_db","password":"Db-Kennwort 1"})"},
        {"schema password too long", root.get(), "/api/schema/root/create/probe",
         R"({"user":"probe_db","password":")" + tooLong + R"("})"},
        {"schema password with NUL", root.get(), "/api/schema/root/create/probe",
         R"({"user":"probe_db","password":"a\u0000b"})"},
        {"password with NUL", admin.get(), "/db/schule1/benutzer/new",
         R"({"anzeigename":"x","benutzername":"x","password":"a\u0000b"})"},
        {"password too long", admin.get(), "/db/schule1/benutzer/new",
         R"({"anzeigename":"x","benutzername":"x","password":")" + tooLong + R"("})"},
        {"login name with a line break", admin.get(), "/db/schule1/benutzer/new",
         R"({"anzeigename":"x","benutzername":"a\nb","password":"Kennwort-1"})"},
        {"login name with a tab", admin.get(), "/db/schule1/benutzer/new",
         R"({"anzeigename":"x","benutzername":"a\tb","password":"Kennwort-1"})"},
        {"login name with ESC", admin.get(), "/db/schule1/benutzer/new",
         R"({"anzeigename":"x","benutzername":"a\u001bb","password":"Kennwort-1"})"},
        {"changed password empty", admin.get(), "/db/schule1/benutzer/1/password", R"("")"},
        {"changed password too long", admin.get(), "/db/schule1/benutzer/1/password", "\"" + tooLong + "\""},
        {"changed login name with a control character", admin.get(), "/db/schule1/benutzer/1/anmeldename",
         R"("Ad\u0007min")"},
    };
    for (const auto &t : cases) {
        auto res = t.client->Post(t.path, t.body, "application/json");
        ASSERT_TRUE(res) << t.what;
        EXPECT_EQ(res->status, 400) << t.what;
        EXPECT_FALSE(edgeMessage(res).empty()) << t.what;
    }
    // Still just the administrator from SetUp: no refused request may have added an account,
    // renamed this one or replaced its hash.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Benutzer").toInt(), 1);
    EXPECT_EQ(c.scalar("SELECT Benutzername FROM Credentials WHERE ID = 1").toString(), "Admin");
    EXPECT_TRUE(
        verifyPassword("Admin-1", c.scalar("SELECT PasswordHash FROM Credentials WHERE ID = 1").toString()));
    EXPECT_FALSE(server.server().registry().find("probe", nullptr));
    // The pattern also covers probe_nl with or without its line break, so a refused creation must
    // not leave a database file behind either.
    EXPECT_EQ(QDir(server.dataFolder() + "/schemata").entryList({"probe*"}, QDir::Files).size(), 0);

    // The edges themselves still pass.
    auto res = admin->Post("/db/schule1/benutzer/new",
                           R"({"anzeigename":"x","benutzername":"Neu","password":")" + std::string(72, 'x') +
                               R"("})",
                           "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
}

TEST_F(InputEdgesTest, ResubmissionNumbersOfTheWrongTypeAnswer400)
{
    auto root = server.rootClient();
    // Valid fields shared by all cases, so that a 400 can only come from the number under test.
    // The braces are added when the body is put together.
    const std::string stamp = R"("bemerkung":"x","tsWiedervorlage":"2025-01-02 00:00:00")";
    // The range is that of a 32-bit signed integer: 2147483648 and -2147483649 each lie one step
    // outside it. 18446744073709551615 is the largest unsigned 64-bit value and would become -1 in
    // a careless signed conversion. The last case is the valid one and shows that null is
    // accepted.
    const struct
    {
        std::string fields;
        int status;
    } cases[] = {
        {R"("idPerson":1e300)", 400},
        {R"("idPerson":"5")", 400},
        {R"("typPerson":1.5)", 400},
        {R"("typPerson":true)", 400},
        {R"("idBenutzergruppe":[1])", 400},
        {R"("idBenutzergruppe":{"a":1})", 400},
        {R"("idPerson":2147483648)", 400},
        {R"("idPerson":-2147483649)", 400},
        {R"("idPerson":18446744073709551615)", 400},
        {R"("idPerson":7,"typPerson":1,"idBenutzergruppe":null)", 201},
    };
    for (const auto &t : cases) {
        auto res = root->Post("/db/schule1/wiedervorlage/neu", "{" + stamp + "," + t.fields + "}",
                              "application/json");
        ASSERT_TRUE(res) << t.fields;
        EXPECT_EQ(res->status, t.status) << t.fields;
        // The message has to say that a whole number is expected, which tells this refusal from a
        // 400 with another cause.
        if (t.status == 400) {
            EXPECT_NE(edgeMessage(res).find("ganze Zahl"), std::string::npos) << t.fields;
        }
    }
    QFile f(server.dataFolder() + "/wiedervorlage/schule1.json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto stored = nlohmann::json::parse(f.readAll().toStdString());
    // Ten requests were sent and one was accepted, so a single entry proves that no refused one
    // was written.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["idPerson"], 7);
    EXPECT_EQ(stored[0]["typPerson"], 1);
    // The null sent for this field is stored as 0.
    EXPECT_EQ(stored[0]["idBenutzergruppe"], 0);
}
