// ovrak-server over real HTTPS on loopback: status, versions, schema administration,
// backup, school initialisation, authentication and bad input.

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/loginthrottle.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

// Drives a running test server through its HTTPS routes and checks status codes and bodies, often
// looking at the result from inside as well, through the server's own registry and databases. A
// typical test first creates a schema as root, then fills its database with program users and
// rights, and then sends requests as one of them. The order matters, because the helpers find the
// database through the registry entry that the creation makes. Tests that need a MariaDB server
// stand outside the fixture and skip themselves when there is none.
const std::string kCreateBody = R"({"user":"schule_db","password":"Db-Kennwort 1"})";

// GoogleTest makes a new fixture object for each test, so each one starts with its own server,
// without schemas or failed sign-ins from another test.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
    }

    // Gives the HTTP status, or -1 when no answer came, which equals no status a test expects.
    int createSchema(const std::string &name, const std::string &body = kCreateBody)
    {
        auto res = server.rootClient()->Post("/api/schema/root/create/" + name, body, "application/json");
        return res ? res->status : -1;
    }

    // Adds program users to a schema's database: an administrator, a user with the backup
    // right through a group, and one without rights.
    void addProgramUsers(const QString &schema)
    {
        SchemaEntry entry;
        ASSERT_TRUE(server.server().registry().find(schema, &entry));
        db::Connection c;
        ASSERT_TRUE(server.server().databases().open(entry, c));
        // The columns are ID, user name, password hash and administrator flag. One ID serves for
        // the credentials, the general data and the user, so user 2 in the rights tables is
        // Sekretariat. OhneKennwort gets a null hash: an account for which no password may be
        // accepted, not even an empty one.
        const QVariantList rows[] = {
            {1, "Admin", hashPassword("Admin-Kennwort"), 1},
            {2, "Sekretariat", hashPassword("Sekretariat-Kennwort"), 0},
            {3, "Gast", hashPassword("Gast-Kennwort"), 0},
            {4, "OhneKennwort", QString(), 0},
        };
        for (const QVariantList &r : rows) {
            ASSERT_TRUE(c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (?, ?, ?)",
                                  {r[0], r[1], r[2]}));
            ASSERT_TRUE(
                c.execute("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (?, ?)", {r[0], r[1]}));
            ASSERT_TRUE(c.execute(
                "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES (?, 0, ?, ?, ?)",
                {r[0], r[0], r[0], r[3]}));
        }
        ASSERT_TRUE(
            c.execute("INSERT INTO Benutzergruppen (ID, Bezeichnung, IstAdmin) VALUES (1, 'Verwaltung', 0)"));
        ASSERT_TRUE(
            c.execute("INSERT INTO BenutzergruppenMitglieder (Gruppe_ID, Benutzer_ID) VALUES (1, 2)"));
        // The right 143 belongs to the group, and Sekretariat is its one member. A backup by this
        // user thus shows that rights are also found by way of groups.
        ASSERT_TRUE(
            c.execute("INSERT INTO BenutzergruppenKompetenzen (Gruppe_ID, Kompetenz_ID) VALUES (1, 143)"));
        // Gast holds a right of his own, but one that opens neither backup nor restore. His 403
        // there shows that the particular right is checked, not just whether the user has some
        // right.
        ASSERT_TRUE(c.execute("INSERT INTO BenutzerKompetenzen (Benutzer_ID, Kompetenz_ID) VALUES (3, 11)"));
    }

    // A teacher (ID 7) and rights given to the program users one by one: (user, right).
    void addTeacherAndRights(const QString &schema, const QList<QPair<int, int>> &rights)
    {
        SchemaEntry entry;
        ASSERT_TRUE(server.server().registry().find(schema, &entry));
        db::Connection c;
        ASSERT_TRUE(server.server().databases().open(entry, c));
        // The Kuerzel MÜL serves as a marker: the rights test searches refused answers for it.
        ASSERT_TRUE(
            c.execute("INSERT INTO K_Lehrer (ID, Kuerzel, Vorname, Nachname) VALUES (7, 'MÜL', 'Anna', "
                      "'Müller')"));
        // The user numbers are those of addProgramUsers, which has to run first. For example, {2,
        // 92} gives Sekretariat the right 92.
        for (const auto &[user, right] : rights)
            ASSERT_TRUE(c.execute("INSERT INTO BenutzerKompetenzen (Benutzer_ID, Kompetenz_ID) VALUES (?, ?)",
                                  {user, right}));
    }

    test::TestServer server;
};

} // namespace

TEST_F(ServerTest, StatusAndVersionsAnswerWithoutCredentials)
{
    auto c = server.client();
    auto alive = c->Get("/status/alive");
    ASSERT_TRUE(alive) << httplib::to_string(alive.error());
    EXPECT_EQ(alive->status, 200);

    auto version = c->Get("/status/version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    // The body is a JSON string, so it is parsed before the comparison. The minimum version below
    // is compared raw, because there the quotes themselves are part of what is tested.
    EXPECT_EQ(nlohmann::json::parse(version->body), "3.0.0");

    auto min = c->Get("/status/tessil/minversion");
    ASSERT_TRUE(min);
    EXPECT_EQ(min->status, 200);
    EXPECT_EQ(min->body, "\"3.0.0\"") << "a JSON string; the client strips the double quotes";

    // The answer is 404 and not 401, although no credentials were sent.
    EXPECT_EQ(c->Get("/status/unknown")->status, 404);
}

TEST_F(ServerTest, CertificateIsCheckedByTheClient)
{
    // A client that trusts another CA file refuses the connection.
    QTemporaryDir other;
    // An empty file holds no CA certificate, so no server certificate can be verified against it.
    QFile ca(other.filePath("other.pem"));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.close();
    httplib::SSLClient stranger("127.0.0.1", server.server().port());
    stranger.set_ca_cert_path(other.filePath("other.pem").toStdString().c_str());
    stranger.enable_server_certificate_verification(true);
    auto refused = stranger.Get("/status/alive");
    // The connection fails during the TLS handshake, before any HTTP answer, so the result is
    // empty and has no status to check.
    EXPECT_FALSE(refused);

    // "localhost" is in the certificate too.
    httplib::SSLClient byName("localhost", server.server().port());
    // The server's own certificate file serves as the trusted CA file, so the chain verifies and
    // the host name remains to be checked.
    byName.set_ca_cert_path(server.server().certificateFile().toStdString().c_str());
    byName.enable_server_certificate_verification(true);
    auto ok = byName.Get("/status/alive");
    ASSERT_TRUE(ok) << httplib::to_string(ok.error());
    EXPECT_EQ(ok->status, 200);
}

TEST_F(ServerTest, SchemaLifecycleAsRoot)
{
    auto root = server.rootClient();
    auto exists = root->Get("/api/schema/root/exists/Schule1");
    ASSERT_TRUE(exists);
    EXPECT_EQ(exists->status, 200);
    EXPECT_EQ(exists->body, "false");

    ASSERT_EQ(createSchema("Schule1"), 200);
    EXPECT_EQ(root->Get("/api/schema/root/exists/Schule1")->body, "true");
    EXPECT_EQ(root->Get("/api/schema/root/exists/SCHULE1")->body, "true") << "names without regard to case";
    EXPECT_EQ(createSchema("schule1"), 409) << "an existing schema is never overwritten";

    // The new database has the school tables and the database user may list its schema.
    SchemaEntry entry;
    // Found by the lower-case name although it was created as Schule1; the list further down must
    // still show the spelling used at creation.
    ASSERT_TRUE(server.server().registry().find("schule1", &entry));
    db::Connection c;
    ASSERT_TRUE(server.server().databases().open(entry, c));
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Schueler").toInt(), 0);
    // Closed before the destroy request below, which has to remove the file that this connection
    // has open.
    c.close();
    auto list = server.client("schule_db", "Db-Kennwort 1")->Get("/config/db/schemata");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->status, 200);
    EXPECT_EQ(nlohmann::json::parse(list->body), nlohmann::json::parse(R"([{"name":"Schule1"}])"));

    auto destroyed = root->Post("/api/schema/root/destroy/schule1", "", "application/json");
    ASSERT_TRUE(destroyed);
    EXPECT_EQ(destroyed->status, 204);
    EXPECT_TRUE(destroyed->body.empty());
    EXPECT_FALSE(QFile::exists(server.server().registry().sqliteFile("schule1")));
    EXPECT_EQ(root->Get("/api/schema/root/exists/Schule1")->body, "false");
    // With the entry gone, a second destroy gets 404 instead of another 204, and so does an
    // export.
    EXPECT_EQ(root->Post("/api/schema/root/destroy/schule1", "", "application/json")->status, 404);
    EXPECT_EQ(root->Get("/db/schule1/export/sqlite")->status, 404);
}

TEST_F(ServerTest, SchemaListShowsEachDatabaseUserItsOwnSchemas)
{
    ASSERT_EQ(createSchema("alpha"), 200);
    // A second database user owns beta, so the list for schule_db must hold alpha alone, while
    // root sees both.
    ASSERT_EQ(createSchema("beta", R"({"user":"beta_db","password":"anderes"})"), 200);
    auto own = server.client("schule_db", "Db-Kennwort 1")->Get("/config/db/schemata");
    ASSERT_EQ(own->status, 200);
    EXPECT_EQ(nlohmann::json::parse(own->body), nlohmann::json::parse(R"([{"name":"alpha"}])"));
    auto all = server.rootClient()->Get("/config/db/schemata");
    ASSERT_EQ(all->status, 200);
    EXPECT_EQ(nlohmann::json::parse(all->body).size(), 2u);
    EXPECT_EQ(server.client("schule_db", "falsch")->Get("/config/db/schemata")->status, 401);
    EXPECT_EQ(server.client()->Get("/config/db/schemata")->status, 401);
}

TEST_F(ServerTest, WrongCredentialsGet401AndNothingElse)
{
    ASSERT_EQ(createSchema("schule2"), 200);
    addProgramUsers("schule2");
    struct Case
    {
        const char *what;
        std::unique_ptr<httplib::SSLClient> client;
        const char *method;
        std::string path;
    };
    // Each entry fails for a different reason: no header, a wrong password, the right password
    // under another name, a program user on a root route, a password that differs only in case, or
    // an account without a password. All must get the same answer, so that the client cannot tell
    // which part was wrong.
    Case cases[] = {
        {"no credentials", server.client(), "GET", "/api/schema/root/exists/schule2"},
        {"wrong root password", server.client("root", "falsch"), "GET", "/api/schema/root/exists/schule2"},
        {"root password, other user", server.client("admin", server.rootPassword()), "GET",
         "/api/schema/root/exists/x"},
        {"program admin is no root", server.client("Admin", "Admin-Kennwort"), "POST",
         "/api/schema/root/create/neu"},
        {"wrong root on destroy", server.client("root", "falsch"), "POST",
         "/api/schema/root/destroy/schule2"},
        {"unknown program user", server.client("Niemand", "x"), "GET", "/db/schule2/export/sqlite"},
        {"wrong user password", server.client("Admin", "admin-kennwort"), "GET", "/db/schule2/export/sqlite"},
        {"password for a user without one", server.client("OhneKennwort", "irgendwas"), "GET",
         "/db/schule2/export/sqlite"},
        {"empty password for a user without one", server.client("OhneKennwort", ""), "GET",
         "/db/schule2/export/sqlite"},
        {"no credentials on init", server.client(), "POST", "/db/schule2/schule/init/123456"},
    };
    // Each case waits out the hold-back that repeated failures of one client earn.
    auto now = std::make_shared<std::atomic<qint64>>(0);
    // The clock is replaced so that the hold-back passes without real waiting: each round moves it
    // on by the longest delay. The lambda holds a share of the counter because the server outlives
    // this test body and may still call it. The counter is atomic because server threads read it
    // while the test changes it.
    server.server().loginThrottle().setClock([now] { return now->load(); });
    for (Case &c : cases) {
        *now += LoginThrottle::kMaxDelayMs;
        // The POST cases send a valid creation body, so a refusal cannot come from the content.
        auto res = std::string(c.method) == "GET" ? c.client->Get(c.path)
                                                  : c.client->Post(c.path, kCreateBody, "application/json");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 401) << c.what;
        EXPECT_TRUE(res->body.empty()) << c.what;
        EXPECT_TRUE(res->has_header("WWW-Authenticate")) << c.what;
    }
    auto raw = server.client();
    // A header that cannot be decoded counts as a failed sign-in, not as a bad request.
    auto garbled = raw->Get("/api/schema/root/exists/schule2", {{"Authorization", "Basic !!!kein-base64"}});
    EXPECT_EQ(garbled->status, 401);
    // The schema is still there.
    EXPECT_EQ(server.rootClient()->Get("/api/schema/root/exists/schule2")->body, "true");
}

TEST_F(ServerTest, BackupNeedsRootAdministratorOrTheBackupRight)
{
    ASSERT_EQ(createSchema("schule3"), 200);
    addProgramUsers("schule3");
    struct Case
    {
        const char *user;
        QString password;
        int status;
    } cases[] = {
        {"root", server.rootPassword(), 200},
        {"Admin", "Admin-Kennwort", 200},
        {"sekretariat", "Sekretariat-Kennwort", 200}, // right 143 through a group
        {"Gast", "Gast-Kennwort", 403},
    };
    // The name "sekretariat" is written in lower case on purpose: user names match without regard
    // to case, while passwords do not. Gast signs in correctly and lacks the right, hence 403 and
    // not 401.
    for (const Case &c : cases) {
        auto res = server.client(c.user, c.password)->Get("/db/schule3/export/sqlite");
        ASSERT_TRUE(res) << c.user;
        EXPECT_EQ(res->status, c.status) << c.user << " " << res->body;
    }
}

// The grade module's routes, each with the right the program offers it by: a teacher's new
// password is a change of his personal data (92, not the grade right 23); his grade file, which
// holds his students and their grades, goes out with the export right (42) and comes back with
// the import right (41).
TEST_F(ServerTest, GradeModuleRoutesNeedTheirRights)
{
    ASSERT_EQ(createSchema("schule8"), 200);
    addProgramUsers("schule8");
    // Sekretariat: 92 and 42 (and 143 through a group); Gast: 11, 23 and 41.
    addTeacherAndRights("schule8", {{2, 92}, {2, 42}, {3, 23}, {3, 41}});
    // Admin has no rows in the rights tables and passes through his administrator flag. Gast's 403
    // on the reset shows that the right 23 is not enough for it. The 400 on import is reached
    // after the rights check, since Sekretariat gets 403 for the same body.
    struct Case
    {
        const char *method, *path, *user, *password;
        int status;
    } cases[] = {
        {"POST", "/db/schule8/zvq/credentials/reset/7", "Admin", "Admin-Kennwort", 204},
        {"POST", "/db/schule8/zvq/credentials/reset/7", "Sekretariat", "Sekretariat-Kennwort", 204},
        {"POST", "/db/schule8/zvq/credentials/reset/7", "Gast", "Gast-Kennwort", 403},
        {"GET", "/db/schule8/zvq/lehrer/7", "Admin", "Admin-Kennwort", 200},
        {"GET", "/db/schule8/zvq/lehrer/7", "Sekretariat", "Sekretariat-Kennwort", 200},
        {"GET", "/db/schule8/zvq/lehrer/7", "Gast", "Gast-Kennwort", 403},
        // The body is no grade file: with the right it is read and refused as such.
        {"POST", "/db/schule8/zvq/import", "Admin", "Admin-Kennwort", 400},
        {"POST", "/db/schule8/zvq/import", "Sekretariat", "Sekretariat-Kennwort", 403},
        {"POST", "/db/schule8/zvq/import", "Gast", "Gast-Kennwort", 400},
    };
    for (const Case &c : cases) {
        auto client = server.client(c.user, c.password);
        const std::string path = c.path;
        // The import gets an empty JSON object, which parses but is no grade file; the reset needs
        // no body.
        auto res = std::string(c.method) == "GET"
                       ? client->Get(path)
                       : client->Post(path, path.ends_with("/import") ? "{}" : "", "application/json");
        ASSERT_TRUE(res) << c.user << " " << c.path;
        EXPECT_EQ(res->status, c.status) << c.user << " " << c.path << " " << res->body;
        if (res->status == 403)
            EXPECT_EQ(res->body.find("MÜL"), std::string::npos) << "no data without the right";
    }
}

TEST_F(ServerTest, BackupIsTheDatabaseByteForByte)
{
    ASSERT_EQ(createSchema("schule4"), 200);
    addProgramUsers("schule4");
    SchemaEntry entry;
    ASSERT_TRUE(server.server().registry().find("schule4", &entry));
    {
        // The inner block ends the connection before the export is requested.
        db::Connection c;
        ASSERT_TRUE(server.server().databases().open(entry, c));
        ASSERT_TRUE(
            c.execute("INSERT INTO Schueler (ID, Name, Vorname, Status) VALUES (1, 'Özdemir', 'Jürgen', 2)"));
    }
    auto res = server.rootClient()->Get("/db/schule4/export/sqlite");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/vnd.sqlite3");
    ASSERT_GT(res->body.size(), 16u);
    // The SQLite header is 16 bytes long: 15 characters and a zero byte. The length is passed to
    // std::string because the constructor would otherwise stop at the zero and give 15.
    EXPECT_EQ(res->body.compare(0, 16, std::string("SQLite format 3\0", 16)), 0);

    // The same bytes as the server's own export of the database, and again on a second call.
    QTemporaryDir dir;
    const QString local = dir.filePath("lokal.sqlite");
    QString error;
    ASSERT_TRUE(server.server().databases().exportSqlite(entry, local, &error)) << error.toStdString();
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared with EXPECT_TRUE, because EXPECT_EQ would print both databases in full on a
    // mismatch.
    EXPECT_TRUE(f.readAll().toStdString() == res->body);
    EXPECT_TRUE(server.rootClient()->Get("/db/schule4/export/sqlite")->body == res->body);

    // The downloaded file is a school database with the rows.
    const QString downloaded = dir.filePath("sicherung.sqlite");
    QFile out(downloaded);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(res->body.data(), qint64(res->body.size()));
    // Closing writes out what QFile still buffers; SQLite opens the same file next and must find
    // it complete.
    out.close();
    db::Connection c;
    ASSERT_TRUE(test::createSqlite(c, downloaded));
    EXPECT_EQ(c.scalar("SELECT Name FROM Schueler WHERE ID=1").toString(), QString::fromUtf8("Özdemir"));
    // One row for each of the four program users, so the view came along with the tables and joins
    // them correctly.
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM V_BenutzerDetails").toInt(), 4);
    // No temporary files stay behind.
    EXPECT_TRUE(QDir(server.dataFolder() + "/tmp").entryList(QDir::Files).isEmpty());
}

TEST_F(ServerTest, BadNamesAreRefusedBeforeSqlOrFiles)
{
    // A name with a path separator never matches a route (404); the others fail the allow-list (400).
    const std::string names[] = {"..",           "a%20b",   "x;DROP%20TABLE%20Schueler",
                                 "sch%27ule",    "-schule", std::string(65, 'a'),
                                 "%2e%2e%2fetc", "a%2fb",   "schule.sqlite",
                                 "%00"};
    // A missing answer counts as not refused, so a dropped connection or a crashed server fails
    // the test.
    auto refused = [](const httplib::Result &res) {
        return res && (res->status == 400 || res->status == 404);
    };
    // The requests come from root, so a refusal is due to the name and not to missing rights.
    auto root = server.rootClient();
    for (const std::string &name : names) {
        EXPECT_TRUE(refused(root->Get("/api/schema/root/exists/" + name))) << name;
        EXPECT_TRUE(refused(root->Post("/api/schema/root/create/" + name, kCreateBody, "application/json")))
            << name;
        EXPECT_TRUE(refused(root->Get("/db/" + name + "/export/sqlite"))) << name;
        EXPECT_TRUE(refused(root->Post("/db/" + name + "/schule/init/123456", "", "application/json")))
            << name;
    }
    // The %27 is decoded to a quote before the name is checked. The exact 400 shows that this name
    // does reach a route and fails the allow-list.
    EXPECT_EQ(root->Get("/api/schema/root/exists/sch%27ule")->status, 400);
    EXPECT_TRUE(server.server().registry().entries().isEmpty());
    // The folder may be missing or empty; what must not happen is that a refused creation leaves a
    // file in it.
    EXPECT_FALSE(QDir(server.dataFolder() + "/schemata").exists() &&
                 !QDir(server.dataFolder() + "/schemata").isEmpty());
    // An invalid or reserved database user name is refused the same way.
    EXPECT_EQ(createSchema("gut", R"({"user":"x' OR '1","password":"p"})"), 400);
    // ROOT in capitals shows that the reserved name is compared without regard to case.
    EXPECT_EQ(createSchema("gut", R"({"user":"ROOT","password":"p"})"), 400);
}

TEST_F(ServerTest, MalformedJsonGets400WithAMessage)
{
    // In order: broken syntax, no content, an array instead of an object, a missing password, a
    // number as user and an empty password.
    const char *bodies[] = {"{user:",
                            "",
                            "[\"schule\",\"kennwort\"]",
                            R"({"user":"u"})",
                            R"({"user":5,"password":"p"})",
                            R"({"user":"u","password":""})"};
    for (const char *body : bodies) {
        auto res = server.rootClient()->Post("/api/schema/root/create/schule5", body, "application/json");
        ASSERT_TRUE(res) << body;
        EXPECT_EQ(res->status, 400) << body;
        // With false as its last argument, parse() does not throw on bad JSON but returns a
        // discarded value, which is_object() then reports as no object.
        const auto answer = nlohmann::json::parse(res->body, nullptr, false);
        ASSERT_TRUE(answer.is_object()) << body;
        EXPECT_FALSE(answer.value("message", std::string()).empty()) << body;
    }
    EXPECT_EQ(server.rootClient()->Get("/api/schema/root/exists/schule5")->body, "false");
}

TEST_F(ServerTest, SchoolInitialisationFillsOnceAndKeepsTheSchool)
{
    ASSERT_EQ(createSchema("schule6"), 200);
    auto root = server.rootClient();
    auto res = root->Post("/db/schule6/schule/init/123456", "", "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    // Repeating the call with the same number is allowed and must add nothing, which the counts
    // below confirm. A number with five digits or with letters is refused.
    EXPECT_EQ(root->Post("/db/schule6/schule/init/123456", "", "application/json")->status, 200);
    EXPECT_EQ(root->Post("/db/schule6/schule/init/12345", "", "application/json")->status, 400);
    EXPECT_EQ(root->Post("/db/schule6/schule/init/12AB56", "", "application/json")->status, 400);
    EXPECT_EQ(root->Post("/db/unbekannt/schule/init/123456", "", "application/json")->status, 404);

    SchemaEntry entry;
    ASSERT_TRUE(server.server().registry().find("schule6", &entry));
    // The school number is kept in the registry entry as well as in the database.
    EXPECT_EQ(entry.schulNr, 123456);
    db::Connection c;
    ASSERT_TRUE(server.server().databases().open(entry, c));
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Tessil_Verwaltung").toInt(), 1) << "a second run adds nothing";
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM administration").toInt(), 1);
    EXPECT_GT(c.scalar("SELECT COUNT(*) FROM K_Religion").toInt(), 3);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM EigeneSchule").toInt(), 0)
        << "the setup wizard writes the school row";

    // Once the database belongs to a school, another school number is refused.
    ASSERT_TRUE(c.execute("INSERT INTO EigeneSchule (ID, SchulNr) VALUES (1, '123456')"));
    // Up to here EigeneSchule was empty. The row just inserted ties the database to 123456, so
    // 654321 gets a conflict, and the message names the number already there.
    auto other = root->Post("/db/schule6/schule/init/654321", "", "application/json");
    EXPECT_EQ(other->status, 409);
    EXPECT_NE(other->body.find("123456"), std::string::npos);
}

TEST_F(ServerTest, RegistrySurvivesARestart)
{
    ASSERT_EQ(createSchema("bleibt"), 200);
    server.server().stop();
    // A second registry object reads the same data folder, so what it finds must come from the
    // disk and not from the memory of the stopped server.
    SchemaRegistry again(server.dataFolder());
    ASSERT_TRUE(again.load());
    SchemaEntry entry;
    ASSERT_TRUE(again.find("BLEIBT", &entry));
    EXPECT_EQ(entry.user, "schule_db");
    EXPECT_TRUE(verifyPassword("Db-Kennwort 1", entry.passwordHash));
    // The raw file is searched for the beginning of the password in kCreateBody, wherever in the
    // file it might stand.
    QFile registryFile(server.dataFolder() + "/schemata.json");
    ASSERT_TRUE(registryFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(registryFile.readAll().contains("Db-Kennwort")) << "only the hash is kept";
}

TEST(ServerMariaDb, SchemaOnMariaDbLifecycle)
{
    test::MariaDbTestSchema maria;
    if (!maria.available())
        GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
    const std::string schema = maria.name().toStdString() + "_h";
    // Derived from the name of the test database, so that the account belongs to this run and can
    // be dropped by name at the end.
    const QString dbUser = QStringLiteral("u%1").arg(maria.name().right(10));
    // Registered before the schema exists, so that it is dropped even if an assertion ends the
    // test early.
    maria.dropLater(QString::fromStdString(schema));
    db::Connection existing;
    // A database that the server did not create, with a table of its own. The test later asks for
    // a schema of this name and expects a conflict.
    ASSERT_TRUE(maria.create(existing)) << maria.error().toStdString();
    ASSERT_TRUE(existing.execute("CREATE TABLE fremd (x INT)"));
    test::TestServer server(maria.account());
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    auto root = server.rootClient();
    // Inside the raw string, \" is the JSON escape, so the server receives Geh'eim"1. The single
    // and the double quote test that the password reaches the SQL for the new account intact.
    const std::string body = R"({"user":")" + dbUser.toStdString() + R"(","password":"Geh'eim\"1"})";
    auto created = root->Post("/api/schema/root/create/" + schema, body, "application/json");
    ASSERT_TRUE(created);
    ASSERT_EQ(created->status, 200) << created->body;

    // The database user of the schema signs in with its password (which held quotes).
    db::Connection asUser;
    db::ConnectionParams p;
    p.kind = db::DriverKind::MariaDB;
    p.server = maria.account().host;
    p.port = maria.account().port;
    p.user = dbUser;
    p.password = QStringLiteral("Geh'eim\"1");
    p.database = QString::fromStdString(schema);
    EXPECT_TRUE(asUser.open(p)) << asUser.lastErrorText().toStdString();
    EXPECT_EQ(asUser.scalar("SELECT COUNT(*) FROM SchuelerLeistungsdaten").toInt(), 0);
    asUser.close();

    ASSERT_EQ(root->Post("/db/" + schema + "/schule/init/123456", "", "application/json")->status, 200);
    auto backup = root->Get("/db/" + schema + "/export/sqlite");
    ASSERT_TRUE(backup);
    ASSERT_EQ(backup->status, 200) << backup->body;
    QTemporaryDir dir;
    QFile out(dir.filePath("mariadb.sqlite"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(backup->body.data(), qint64(backup->body.size()));
    out.close();
    db::Connection lite;
    // The backup of a MariaDB schema is also an SQLite file: it opens with the SQLite driver and
    // holds the rows from the initialisation.
    ASSERT_TRUE(test::createSqlite(lite, out.fileName()));
    EXPECT_EQ(lite.scalar("SELECT COUNT(*) FROM Tessil_Verwaltung").toInt(), 1);
    EXPECT_GT(lite.scalar("SELECT COUNT(*) FROM K_Religion").toInt(), 3);

    // Databases the server did not make are never overwritten.
    EXPECT_EQ(root->Post("/api/schema/root/create/mysql", body, "application/json")->status, 409);
    EXPECT_EQ(
        root->Post("/api/schema/root/create/" + maria.name().toStdString(), body, "application/json")->status,
        409);

    EXPECT_EQ(root->Post("/api/schema/root/destroy/" + schema, "", "application/json")->status, 204);
    db::Connection admin;
    p.user = maria.account().user;
    p.password = maria.account().password;
    // The schema no longer exists, so this connection signs in without a default database.
    p.database.clear();
    ASSERT_TRUE(admin.open(p));
    // No matching row gives an invalid QVariant, which is how the missing schema is recognised.
    EXPECT_FALSE(admin
                     .scalar("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?",
                             {QString::fromStdString(schema)})
                     .isValid());
    // The account may exist for either host or may already be gone, hence IF EXISTS and no check
    // of the result. The single % is the host wildcard and is left alone by arg(), which replaces
    // %1 in both places.
    admin.execute(QStringLiteral("DROP USER IF EXISTS '%1'@'%', '%1'@'localhost'").arg(dbUser));
}

TEST_F(ServerTest, RestoreReplacesTheDatabaseOrChangesNothing)
{
    ASSERT_EQ(createSchema("quelle"), 200);
    ASSERT_EQ(createSchema("ziel"), 200);
    addProgramUsers("ziel");
    // The two databases differ in their counts, which tells them apart after the restore: quelle
    // has two students and one program user, ziel has no students and four program users.
    SchemaEntry quelle, ziel;
    ASSERT_TRUE(server.server().registry().find("quelle", &quelle));
    ASSERT_TRUE(server.server().registry().find("ziel", &ziel));
    {
        db::Connection c;
        ASSERT_TRUE(server.server().databases().open(quelle, c));
        ASSERT_TRUE(c.execute(
            "INSERT INTO Schueler (ID, Name, Vorname) VALUES (1, 'Yılmaz', 'Elif'), (2, 'Weiß', 'Jörg')"));
        ASSERT_TRUE(
            c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (1, 'Admin', ?)",
                      {hashPassword("Admin-Kennwort")}));
        ASSERT_TRUE(c.execute(
            "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES (1, 0, 1, 1, 1)"));
    }
    auto backup = server.rootClient()->Get("/db/quelle/export/sqlite");
    ASSERT_EQ(backup->status, 200);

    // Sends the file as a form with two parts. A dummy part comes first, so the server has to pick
    // the database by its field name and not by its position.
    auto upload = [&](const std::string &bytes, const char *user, const QString &password) {
        httplib::MultipartFormDataItems items = {
            {"PrimaryDummy", "Dummy", "", ""},
            {"database", bytes, "sicherung.sqlite", "multipart/form-data"}};
        return server.client(user, password)->Post("/db/ziel/import/sqlite", items);
    };
    // Opens a new connection for each count, so none stays open on the target while a restore
    // replaces it.
    auto countIn = [&](const char *sql) {
        db::Connection c;
        EXPECT_TRUE(server.server().databases().open(ziel, c));
        return c.scalar(sql).toInt();
    };

    // Not a school database: refused, the target keeps its rows.
    auto bad = upload("das ist keine Datenbank", "Admin", "Admin-Kennwort");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    // The default is the opposite of the expected value, here and in the success case below, so an
    // answer without the field fails the check.
    EXPECT_FALSE(nlohmann::json::parse(bad->body).value("success", true));
    EXPECT_EQ(countIn("SELECT COUNT(*) FROM Credentials"), 4);
    EXPECT_EQ(upload(backup->body, "Gast", "Gast-Kennwort")->status, 403) << "needs the restore right";

    // The sign-in is checked against the users that ziel has before the restore; afterwards the
    // one account from quelle is in their place.
    auto ok = upload(backup->body, "Admin", "Admin-Kennwort");
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->status, 200) << ok->body;
    EXPECT_TRUE(nlohmann::json::parse(ok->body).value("success", false));
    EXPECT_EQ(countIn("SELECT COUNT(*) FROM Schueler"), 2);
    EXPECT_EQ(countIn("SELECT COUNT(*) FROM Credentials"), 1);
    EXPECT_TRUE(QDir(server.dataFolder() + "/tmp").entryList(QDir::Files).isEmpty());
}

TEST(ServerMariaDb, AccountCheckTellsWhatIsWrong)
{
    test::MariaDbTestSchema maria;
    if (!maria.available())
        GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
    QTemporaryDir dir;
    SchemaRegistry registry(dir.path());
    // The test server runs with lower_case_table_names=1.
    EXPECT_EQ(SchoolDatabases(registry, maria.account()).checkMariaDb(), QString());
    MariaDbAccount wrong = maria.account();
    // One added character makes the password wrong while host, port and user stay right, so the
    // reported text can come from the sign-in alone.
    wrong.password += "x";
    EXPECT_FALSE(SchoolDatabases(registry, wrong).checkMariaDb().isEmpty());
}

TEST_F(ServerTest, ConcurrentCreationsOfOneNameMakeOneSchema)
{
    std::vector<std::thread> threads;
    // Six threads count at the same time, so the counters are atomic. The results are checked
    // after the threads end, since a failed ASSERT inside a lambda would only leave that lambda.
    std::atomic<int> created{0}, conflicts{0}, other{0};
    for (int i = 0; i < 6; ++i) {
        threads.emplace_back([&] {
            auto res = server.rootClient()->Post("/api/schema/root/create/parallel", kCreateBody,
                                                 "application/json");
            // A request without an answer lands in the third counter, so it cannot pass unnoticed
            // as a conflict.
            if (res && res->status == 200)
                ++created;
            else if (res && res->status == 409)
                ++conflicts;
            else
                ++other;
        });
    }
    for (auto &t : threads)
        t.join();
    // Of the six requests one must win and the other five must see its schema; any other split
    // means that two creations overlapped or a request failed.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(conflicts, 5);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(server.server().registry().entries().size(), 1);
}
