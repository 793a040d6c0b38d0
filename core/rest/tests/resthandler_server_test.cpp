// The administration-server client against a real ovrak-server over HTTPS on loopback (its own
// certificate trusted by file), and against a canned HTTPS server for answers the real server
// never gives.

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/passwordcipher.h"
#include "core/rest/resthandler.h"
#include "core/rest/resttext.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"
#include "server/testsupport/cannedserver.h"
#include "server/testsupport/testsupport.h"

using rest::TTessilRESTHandler;

namespace {

// Runs TTessilRESTHandler against two kinds of server. RestServerTest starts a real one and
// creates a school schema in SetUp; addUsers fills its database directly, client() gives handlers
// set up for it and scalar() reads what was stored. The canned tests set an answer for each path
// and look at the requests received. Much is checked through state the handler keeps between
// calls: FFehlerMeldungen holds the messages, FFatalError holds back later loads, and the request
// fields must be a clean GET again after a call.
const QString kSchema = QStringLiteral("schule1");
const QString kDbPassword = QStringLiteral("Db-Kennwort 1");

// The id is used as key in Credentials, BenutzerAllgemein and Benutzer alike (see addUsers), so
// one number finds all rows of a user.
struct Account
{
    int id;
    QString login;
    QString password;
    bool admin;
};

// The ids are written as plain numbers in later SQL and calls, such as WHERE ID = 3 for Gast, so
// they must not change. Number 4 belongs to the user without a hash.
const Account kAdmin{1, QStringLiteral("Admin"), QStringLiteral("Admin-Kennwort"), true};
const Account kSekretariat{2, QStringLiteral("Sekretariat"), QStringLiteral("Sekretariat-Kennwort"), false};
const Account kGast{3, QStringLiteral("Gast"), QStringLiteral("Gast-Kennwort"), false};

// The handler uses one request object for its calls, so a method or body left over from a POST
// would go out with the next GET. This is checked after failed calls too, where an early return
// could skip the clearing.
void expectCleanRequest(const TTessilRESTHandler &h, const char *after)
{
    EXPECT_EQ(h.request().method, QByteArray("GET")) << after;
    EXPECT_FALSE(h.request().hasBody) << after;
    EXPECT_TRUE(h.request().body.isEmpty()) << after;
}

// Every server test runs on SQLite school files and, when the MariaDB test server is set up,
// on MariaDB (schema and database user of unique names, so that runs in parallel do not meet).
class RestServerTest : public ::testing::TestWithParam<bool>
{
protected:
    // For SQLite an empty account is passed, and schema and dbUser keep the defaults given at the
    // members below.
    RestServerTest() : server(GetParam() ? maria.account() : ovrak::MariaDbAccount{})
    {
        if (GetParam()) {
            schema = maria.name();
            // Derived from the unique schema name: a name ending in 0123456789 gives the user
            // u0123456789. SchemaAdministrationAsRoot appends a z to it for the user of its second
            // schema.
            dbUser = QStringLiteral("u%1").arg(maria.name().right(10));
            // The second schema is created by SchemaAdministrationAsRoot alone. It is named here
            // in advance, because that test can stop at an ASSERT before it reaches its own
            // deletion.
            maria.dropLater(schema + QStringLiteral("_2"));
        }
    }

    void SetUp() override
    {
        // The check sits here and not in the constructor because GTEST_SKIP and ASSERT return from
        // the function, which a constructor does not allow. Skipping first also keeps the server
        // from starting without its database.
        if (GetParam() && !maria.available())
            GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        // The schema is created through the root interface so that the server's registry knows it;
        // openSchool looks the entry up there. The user and password sent here are the ones that
        // SchemaListWithTheDatabaseUser and FirstAdministratorOfAnEmptyDatabase sign in with.
        auto res = server.rootClient()->Post(
            "/api/schema/root/create/" + schema.toStdString(),
            nlohmann::json{{"user", dbUser.toStdString()}, {"password", kDbPassword.toStdString()}}.dump(),
            "application/json");
        // The result is empty when no HTTP answer came at all, so it is checked before the status
        // is read.
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
    }

    // Opens the school's database beside the server, without HTTP, so that tests can plant rows
    // and check stored values independently of the client. Gives false when the schema is not
    // registered or its database does not open.
    bool openSchool(db::Connection &c)
    {
        ovrak::SchemaEntry entry;
        return server.server().registry().find(schema, &entry) && server.server().databases().open(entry, c);
    }

    // Users 1 to 3 (Admin is administrator), a user without a stored hash, groups 5 and 7,
    // a teacher.
    void addUsers()
    {
        db::Connection c;
        ASSERT_TRUE(openSchool(c));
        for (const Account &a : {kAdmin, kSekretariat, kGast}) {
            // Credentials and BenutzerAllgemein come before Benutzer, whose row refers to both
            // through CredentialID and Allgemein_ID.
            ASSERT_TRUE(c.execute("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (?, ?, ?)",
                                  {a.id, a.login, ovrak::hashPassword(a.password, 4)}));
            ASSERT_TRUE(
                c.execute("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (?, ?)", {a.id, a.login}));
            ASSERT_TRUE(c.execute(
                "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES (?, 0, ?, ?, ?)",
                {a.id, a.id, a.id, a.admin ? 1 : 0}));
        }
        // An empty stored hash must not let an empty password in:
        // ConfigurationLoadFailureSetsTheFatalFlag signs in as this user with no password and
        // expects 401.
        ASSERT_TRUE(c.execute(
            "INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (4, 'OhneKennwort', '')"));
        ASSERT_TRUE(c.execute("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (4, 'Ohne')"));
        ASSERT_TRUE(c.execute(
            "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES (4, 0, 4, 4, 0)"));
        // Neither group carries administrator rights, so a new member must show IstAdmin 0. The
        // numbers 3 and 8 stay free and serve as unknown groups in
        // GroupMembershipStopsAtTheFirstFailingGroup.
        ASSERT_TRUE(
            c.execute("INSERT INTO Benutzergruppen (ID, Bezeichnung, IstAdmin) VALUES (5, 'Verwaltung', 0)"));
        ASSERT_TRUE(
            c.execute("INSERT INTO Benutzergruppen (ID, Bezeichnung, IstAdmin) VALUES (7, 'Kollegium', 0)"));
        ASSERT_TRUE(c.execute(
            "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname) VALUES (12, 'MUE', 'Müller', 'Jana')"));
    }

    // Each call gives a new handler, so kept answers such as the alive result and the loaded
    // settings start out empty. The server's certificate has to be added as trusted, or every
    // HTTPS request is refused. Without a user name no user data is set. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TTessilRESTHandler> client(const QString &user = {}, const QString &password = {})
    {
        auto h = std::make_unique<TTessilRESTHandler>();
        h->FServer = QStringLiteral("https://127.0.0.1:%1/").arg(server.server().port());
        h->FSchema = schema;
        EXPECT_TRUE(h->AddTrustedCaFile(server.server().certificateFile()));
        if (!user.isEmpty())
            h->SetUserData(user, password);
        return h;
    }
    std::unique_ptr<TTessilRESTHandler> client(const Account &a) { return client(a.login, a.password); }

    // Opens a connection of its own for each query and reads past the client. When the database
    // does not open, an invalid QVariant comes back, which toInt() turns into 0 and toString()
    // into an empty text.
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        db::Connection c;
        if (!openSchool(c))
            return {};
        return c.scalar(sql, params);
    }

    // Must stay declared before server, whose constructor takes its account from here. Members are
    // destroyed in reverse order, so the server is gone before this object is.
    test::MariaDbTestSchema maria;
    test::TestServer server;
    QString schema = kSchema;
    QString dbUser = QStringLiteral("schule_db");
};

} // namespace

// Runs each TEST_P twice, with false as the SQLite and true as the MariaDB variant, and puts that
// word at the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Storage, RestServerTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });

// --- status, version, certificate --------------------------------------------------------

TEST_P(RestServerTest, StatusAndVersionsAndTheAvailabilityCache)
{
    // No user is given: the status and version calls must work before anyone signs in.
    auto h = client();
    EXPECT_TRUE(h->IsAlive());
    EXPECT_FALSE(h->FFatalError);
    EXPECT_EQ(h->MinTessilVersion(), QStringLiteral("3.0.0")) << "the JSON string without its quotes";
    EXPECT_EQ(h->GefundeneOvrakServerversion(), QStringLiteral("3.0.0"));
    expectCleanRequest(*h, "status calls");

    // With the server gone, a call that went out would fail, so each success from here on has to
    // come from an answer kept in the handler.
    server.server().stop();
    h->resetTransferTime();
    EXPECT_TRUE(h->IsAlive()) << "the first answer is kept";
    EXPECT_EQ(h->GefundeneOvrakServerversion(), QStringLiteral("3.0.0")) << "fetched once per client";
    EXPECT_EQ(h->transferNanoseconds(), 0) << "no request went out";

    // This flag is what makes IsAlive reuse its result. Once it is cleared, the next call goes out
    // and meets the stopped server.
    h->FIsAliveChecked = false;
    EXPECT_FALSE(h->IsAlive());
    EXPECT_TRUE(h->FFatalError);
    ASSERT_EQ(h->FFehlerMeldungen.size(), 1);
    EXPECT_FALSE(h->FFehlerMeldungen[0].isEmpty());
    EXPECT_FALSE(h->FFehlerMeldungen[0].startsWith(QLatin1String("Fehler bei der Verbindung")))
        << "no HTTP answer: the transport's text alone";
    // 3.1.0 is the handler's own fallback when the query fails. The server had answered 3.0.0, so
    // the two cannot be confused, and it shows that this version is not kept from the earlier
    // call.
    EXPECT_EQ(h->MinTessilVersion(), QStringLiteral("3.1.0"));
}

TEST_P(RestServerTest, ServerWithUntrustedCertificateIsRefused)
{
    // Built by hand because client() would add the certificate as trusted. The address has no
    // scheme here, a form the handler accepts, as the successful call at the end of this test
    // shows.
    auto h = std::make_unique<TTessilRESTHandler>();
    h->FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
    EXPECT_FALSE(h->CheckAlive()) << "only the system's CA store: our certificate is unknown";
    EXPECT_TRUE(h->FFatalError);

    // Trusting another server's certificate does not help either.
    test::CannedServer other;
    ASSERT_TRUE(other.start());
    h->ResetFatalError();
    ASSERT_TRUE(h->AddTrustedCaFile(other.certificateFile()));
    EXPECT_FALSE(h->CheckAlive());
    ASSERT_EQ(h->FFehlerMeldungen.size(), 1);
    // A 200 in the text would mean that an HTTP answer came through. The connection has to break
    // off at the certificate, before any status.
    EXPECT_FALSE(h->FFehlerMeldungen[0].contains(QLatin1String("200")));

    // Same handler, same trust, other address: success here shows that the refusals above came
    // from the certificate and not from the way the handler was set up.
    h->FServer = QStringLiteral("127.0.0.1:%1").arg(other.port());
    other.answer("GET", "/status/alive", {200, "true"});
    EXPECT_TRUE(h->CheckAlive()) << "the trusted one is accepted";
}

// --- failures: wrong status, wrong credentials, server stopped ------------------------------

TEST(RestCannedTest, WithoutAServerAddressTheSignInSaysSo)
{
    // A single blank counts as no address, just like the empty text. No server runs in this test,
    // so the message has to come from the handler itself.
    for (const char *address : {"", " "}) {
        TTessilRESTHandler h;
        h.FServer = QString::fromLatin1(address);
        EXPECT_FALSE(h.CheckAlive()) << address;
        EXPECT_TRUE(h.FFatalError) << address;
        EXPECT_EQ(h.FFehlerMeldungen,
                  QStringList{QStringLiteral(
                      "Die Verbindungsdatei nennt keinen Ovrak-Server; ohne ihn ist keine Anmeldung möglich.")})
            << address;
    }
}

TEST(RestCannedTest, WrongStatusesGiveTheSpecifiedMessages)
{
    test::CannedServer canned;
    ASSERT_TRUE(canned.start());
    TTessilRESTHandler h;
    h.FServer = QStringLiteral("HTTPS://127.0.0.1:%1\\").arg(canned.port());
    h.FSchema = kSchema;
    ASSERT_TRUE(h.AddTrustedCaFile(canned.certificateFile()));

    // The message is made of the status and its reason phrase, "503: Service Unavailable". The
    // body "down" does not appear in it.
    canned.answer("GET", "/status/alive", {503, "down"});
    EXPECT_FALSE(h.IsAlive());
    EXPECT_TRUE(h.FFatalError);
    EXPECT_EQ(h.FFehlerMeldungen,
              QStringList{
                  QStringLiteral("Fehler bei der Verbindung zum Ovrak-Server:\r\n503: Service Unavailable")});
    // Forgetting the earlier requests makes the count start at zero, so an empty list shows that a
    // failed check is kept just as a successful one is.
    canned.clearReceived();
    EXPECT_FALSE(h.IsAlive());
    EXPECT_TRUE(canned.received().empty()) << "the cached result is used";

    h.ResetFatalError();
    // The answer for one path can be replaced between calls. MinTessilVersion asks again each
    // time: 3.2.0 comes from this answer, and after the 500 below the fallback 3.1.0 is given, not
    // the version read before.
    canned.answer("GET", "/status/tessil/minversion", {200, "\"3.2.0\""});
    EXPECT_EQ(h.MinTessilVersion(), QStringLiteral("3.2.0"));
    canned.answer("GET", "/status/tessil/minversion", {500, ""});
    EXPECT_EQ(h.MinTessilVersion(), QStringLiteral("3.1.0"));
    EXPECT_TRUE(h.FFatalError);
    EXPECT_EQ(h.FFehlerMeldungen,
              QStringList{QStringLiteral(
                  "Fehler bei der Verbindung zum Ovrak-Server:\r\n500: Internal Server Error")});
    expectCleanRequest(h, "version check");
}

TEST(RestCannedTest, SchemaListMatchEmptyMissingAndRefused)
{
    test::CannedServer canned;
    ASSERT_TRUE(canned.start());
    TTessilRESTHandler h;
    h.FServer = QStringLiteral("127.0.0.1:%1").arg(canned.port());
    h.FSchema = QStringLiteral("schule1");
    ASSERT_TRUE(h.AddTrustedCaFile(canned.certificateFile()));
    const QString notRegistered =
        QStringLiteral("Das Datenbankschema \"schule1\" ist nicht im Ovrak-Server registriert");
    // The name is compared without regard to case, so schule1 matches SCHULE1, and further members
    // such as x are passed over. An empty list is a valid answer and gives the "not registered"
    // text, while a 401 gives the status together with a hint at the registration.
    const struct
    {
        const char *what;
        int status;
        std::string body;
        bool result;
        QStringList messages;
    } cases[] = {
        {"match without regard to case", 200, R"([{"name":"andere"},{"name":"SCHULE1","x":1}])", true, {}},
        {"missing", 200, R"([{"name":"andere"}])", false, {notRegistered}},
        {"empty list: not registered", 200, "[]", false, {notRegistered}},
        {"refused",
         401,
         "",
         false,
         {QStringLiteral(
             "Fehler bei der Verbindung zum Ovrak-Server:\r\n401: Unauthorized \r\nVermutlich ist die "
             "ausgewählte Datenbank noch nicht (oder nicht korrekt) beim Ovrak-Server registriert.")}},
    };
    for (const auto &c : cases) {
        canned.answer("GET", "/config/db/schemata", {c.status, c.body});
        // One handler runs through all cases and each expects just its own messages, so the call
        // has to drop those of the call before.
        EXPECT_EQ(h.IsInOvrakServerList(), c.result) << c.what;
        EXPECT_EQ(h.FFehlerMeldungen, c.messages) << c.what;
        EXPECT_FALSE(h.FFatalError) << c.what << ": the list check never sets the fatal flag";
        expectCleanRequest(h, c.what);
    }
}

TEST(RestCannedTest, ListLoadDropsExpiredAndUnacceptedRowsAndAFailureGuardsLaterLoads)
{
    test::CannedServer canned;
    ASSERT_TRUE(canned.start());
    TTessilRESTHandler h;
    h.FServer = QStringLiteral("127.0.0.1:%1").arg(canned.port());
    ASSERT_TRUE(h.AddTrustedCaFile(canned.certificateFile()));
    // Taken from the clock so that the rows do not age. Of the five, A has no bounds and stays, B
    // ended last year, C is valid through the current year and stays, D has accept 0 and E no
    // accept at all.
    const int year = QDate::currentDate().year();
    canned.answer("GET", "/liste",
                  {200, nlohmann::json::array(
                            {
                                {{"ID", 1},
                                 {"Kuerzel", "A"},
                                 {"gueltigVon", nullptr},
                                 {"gueltigBis", nullptr},
                                 {"accept", 1}},
                                {{"ID", 2}, {"Kuerzel", "B"}, {"gueltigBis", year - 1}, {"accept", 1}},
                                {{"ID", 3}, {"Kuerzel", "C"}, {"gueltigBis", year}, {"accept", 1}},
                                {{"ID", 4}, {"Kuerzel", "D"}, {"accept", 0}},
                                {{"ID", 5}, {"Kuerzel", "E"}},
                            })
                            .dump()});
    db::MemTable table;
    table.addField(QStringLiteral("ID"), db::FieldType::Integer);
    table.addField(QStringLiteral("Kuerzel"), db::FieldType::String, 20);
    table.addField(QStringLiteral("gueltigVon"), db::FieldType::Integer);
    table.addField(QStringLiteral("gueltigBis"), db::FieldType::Integer);
    table.addField(QStringLiteral("accept"), db::FieldType::Integer);
    const QString url = QStringLiteral("https://127.0.0.1:%1/liste").arg(canned.port());
    // The last argument is wording only and ends the sentence in the failure message: "Fehler beim
    // Laden des Kataloges der Testliste".
    ASSERT_TRUE(h.ListeHolen(table, url, true, QStringLiteral("der Testliste")));
    QStringList kept;
    for (table.first(); !table.eof(); table.next())
        kept << table.fieldByName(QStringLiteral("Kuerzel"))->asString();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    expectCleanRequest(h, "list load");

    // A failed load keeps the table open, so code that walks its rows afterwards still works.
    canned.answer("GET", "/liste", {500, "kaputt"});
    EXPECT_FALSE(h.ListeHolen(table, url, true, QStringLiteral("der Testliste")));
    EXPECT_TRUE(h.FFatalError);
    EXPECT_EQ(h.FFehlerMeldungen,
              QStringList{QStringLiteral(
                  "Fehler beim Laden des Kataloges der Testliste:\r\n500, Internal Server Error")});
    EXPECT_TRUE(table.isActive());

    canned.clearReceived();
    // The planted row shows that a guarded load leaves the table alone. That the count below is 1
    // and not 3 also shows that the failed load before had already removed A and C.
    ASSERT_TRUE(table.appendRow({9, QStringLiteral("Z"), QVariant(), QVariant(), 1}));
    EXPECT_FALSE(h.ListeHolen(table, url, true, QStringLiteral("der Testliste")));
    // The flag is shared between the calls: a failed list load also holds back the school mail
    // data and the settings, which return false without a request.
    rest::TSchulEmailDaten smtp;
    EXPECT_FALSE(h.SchuleSMTPDatenHolen(smtp));
    EXPECT_FALSE(h.KonfigurationLadenIntern());
    EXPECT_TRUE(canned.received().empty()) << "guarded calls send nothing while the fatal flag is set";
    EXPECT_TRUE(table.isActive());
    EXPECT_EQ(table.recordCount(), 1) << "left unchanged";

    // Clearing the flag is what lets loads go out again; the single request counted below is this
    // one.
    h.ResetFatalError();
    canned.answer("GET", "/liste", {200, "[]"});
    EXPECT_TRUE(h.ListeHolen(table, url, true, QStringLiteral("der Testliste")));
    EXPECT_EQ(canned.received().size(), 1u);
}

TEST_P(RestServerTest, StoppedServerFailsEveryCallWithItsMessage)
{
    addUsers();
    // The handler is set up before the stop, so that port and certificate are taken from a running
    // server.
    auto h = client(kAdmin);
    server.server().stop();

    struct Case
    {
        const char *what;
        std::function<bool()> call;
        QString prefix; // of the message line; the transport's text follows
        bool fatal;
    };
    // The lambdas in the table hold references to these three, so they must be declared before it
    // and live as long.
    rest::TSchulEmailDaten smtp;
    rest::TBenutzerEmailDaten mail;
    QTemporaryDir dir;
    // A status of 0 in the texts means that no HTTP answer came, and an empty prefix that the
    // transport's text stands alone. The fatal column does not follow from reading or writing: the
    // server version is read without setting the flag, while a failed password change sets it.
    const Case cases[] = {
        {"alive", [&] { return h->CheckAlive(); }, QString(), true},
        {"schema list", [&] { return h->IsInOvrakServerList(); }, QString(), false},
        {"root check", [&] { return h->CheckIsRoot(); }, QString(), true},
        {"settings", [&] { return h->KonfigurationLadenIntern(); },
         QStringLiteral("Fehler beim Laden der Programmeinstellungen: 0, "), true},
        {"school mail", [&] { return h->SchuleSMTPDatenHolen(smtp); },
         QStringLiteral("Fehler beim Laden der Schul-Emaildaten: 0, "), true},
        {"user mail", [&] { return h->BenutzerEmailDatenHolen(mail); },
         QStringLiteral("Fehler beim Laden der Benutzer-Emaildaten: 0, "), true},
        {"save school mail", [&] { return h->SchuleSMTPDatenSpeichern(smtp); },
         QStringLiteral("Fehler beim Speichern der Schul-Emaildaten: 0, "), false},
        {"backup", [&] { return h->DatenbankSichern(dir.filePath("b.sqlite")); },
         QStringLiteral("Fehler bei der Sicherung der Datenbank: "), false},
        {"init", [&] { return h->SchuleInitialisieren(schema, 123456); },
         QStringLiteral("Fehler beim Initialisieren der Schulnr. 123456: 0, "), false},
        {"new user", [&] { return h->BenutzerAnlegen(0, 0, "neu", "Neu", "", "x"); },
         QStringLiteral("Fehler beim Anlegen des Benutzers \"neu\": 0, "), false},
        {"server version", [&] { return !h->GefundeneOvrakServerversion().isEmpty(); },
         QStringLiteral("Fehler beim Laden der Ovrak-Serverversion: 0, "), false},
        {"password", [&] { return h->BenutzerKennwortAendern(2, "x"); },
         QStringLiteral("Fehler beim Ändern des Kennwortes:\r\n0: "), true},
    };
    for (const Case &c : cases) {
        // Without this the flag left by one case would stop the guarded reads, such as the
        // settings, before they try the server, and their message would be missing.
        h->ResetFatalError();
        EXPECT_FALSE(c.call()) << c.what;
        ASSERT_FALSE(h->FFehlerMeldungen.isEmpty()) << c.what;
        const QString line = h->FFehlerMeldungen.last();
        EXPECT_TRUE(line.startsWith(c.prefix)) << c.what << ": " << line.toStdString();
        EXPECT_GT(line.size(), c.prefix.size()) << c.what << ": the transport's text follows";
        EXPECT_EQ(h->FFatalError, c.fatal) << c.what;
        expectCleanRequest(*h, c.what);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("b.sqlite"))) << "no backup file from a failed backup";
}

// --- schema administration -----------------------------------------------------------------

TEST_P(RestServerTest, SchemaAdministrationAsRoot)
{
    auto h = client(QStringLiteral("root"), server.rootPassword());
    EXPECT_TRUE(h->CheckIsRoot());
    // The schema is found in capitals too, so the existence check disregards case. The false for
    // the second name is an answer and no failure, and so must not set the fatal flag.
    EXPECT_TRUE(h->SchemaExists(schema.toUpper()));
    const QString second = schema + QStringLiteral("_2");
    EXPECT_FALSE(h->SchemaExists(second));
    EXPECT_FALSE(h->FFatalError) << "\"false\" with status 200 is no failure";

    // A marker row shows that creating over an existing schema never deletes it.
    {
        db::Connection c;
        ASSERT_TRUE(openSchool(c));
        ASSERT_TRUE(c.execute("INSERT INTO K_Lehrer (ID, Kuerzel) VALUES (99, 'MRK')"));
    }
    // The list is emptied by hand, so that the comparison below sees the message of the refused
    // creation alone.
    h->FFehlerMeldungen.clear();
    EXPECT_FALSE(h->SchemaErzeugenRoot(schema, QStringLiteral("anderer_db"), QStringLiteral("Kennwort 2")));
    EXPECT_EQ(h->FFehlerMeldungen,
              QStringList{QStringLiteral("Die Datenbank \"%1\" existiert schon.").arg(schema)});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM K_Lehrer WHERE Kuerzel = 'MRK'").toInt(), 1);

    // Kept as the yardstick for the deletion further down, because creating a schema sets the
    // limit to 0 and leaves it there.
    const int before = h->request().timeoutMs;
    ASSERT_TRUE(h->SchemaErzeugenRoot(second, dbUser + QStringLiteral("z"), QStringLiteral("Kennwort 2")));
    EXPECT_EQ(h->FSchema, second);
    EXPECT_EQ(h->request().timeoutMs, 0) << "stays off for the school initialisation that follows";
    expectCleanRequest(*h, "create");
    EXPECT_TRUE(h->SchuleInitialisieren(second, 123456));
    // The 400 in the message shows that the school number 12 went to the server and was refused
    // there, not in the handler.
    EXPECT_FALSE(h->SchuleInitialisieren(second, 12));
    EXPECT_TRUE(h->FFehlerMeldungen.last().startsWith(
        QLatin1String("Fehler beim Initialisieren der Schulnr. 12: 400, ")));
    EXPECT_FALSE(h->FFatalError);

    // Deletion switches the time limit off for its own request only.
    h = client(QStringLiteral("root"), server.rootPassword());
    // The handler is a new one because the limit of the old one stays at 0 after the creation;
    // only from a normal limit can its return be seen.
    EXPECT_TRUE(h->SchemaDestroy(second));
    EXPECT_EQ(h->request().timeoutMs, before);
    EXPECT_FALSE(h->SchemaExists(second));
    // Deleting the same schema twice gives 404 the second time and, unlike a failed creation, sets
    // the fatal flag.
    EXPECT_FALSE(h->SchemaDestroy(second));
    EXPECT_EQ(h->FFehlerMeldungen, QStringList{QStringLiteral("Fehler beim Löschen:\r\n404: Not Found")});
    EXPECT_TRUE(h->FFatalError);
    expectCleanRequest(*h, "destroy");

    // A name that does not fit a path is refused before any request.
    h->resetTransferTime();
    EXPECT_FALSE(h->SchemaExists(QStringLiteral("x/../y")));
    EXPECT_EQ(h->transferNanoseconds(), 0);

    auto wrong = client(QStringLiteral("root"), QStringLiteral("falsch"));
    EXPECT_FALSE(wrong->CheckIsRoot());
    EXPECT_TRUE(wrong->FFatalError);
    EXPECT_EQ(
        wrong->FFehlerMeldungen,
        QStringList{QStringLiteral("Fehler bei der Verbindung zum Ovrak-Server:\r\n401: Unauthorized")});
    // The schema does exist. False can therefore also mean that the question was not answered,
    // here because the client is not signed in as root.
    EXPECT_FALSE(wrong->SchemaExists(schema));
}

TEST_P(RestServerTest, SchemaListWithTheDatabaseUser)
{
    // This list is fetched as the schema's database user, not as a program user; addUsers is not
    // called, so no program user has been set up.
    auto h = client(dbUser, kDbPassword);
    h->FSchema = schema.toUpper();
    EXPECT_TRUE(h->IsInOvrakServerList());
    auto wrong = client(dbUser, QStringLiteral("falsch"));
    EXPECT_FALSE(wrong->IsInOvrakServerList());
    ASSERT_EQ(wrong->FFehlerMeldungen.size(), 1);
    EXPECT_TRUE(wrong->FFehlerMeldungen[0].startsWith(
        QLatin1String("Fehler bei der Verbindung zum Ovrak-Server:\r\n401: ")));
}

// --- backup --------------------------------------------------------------------------------

TEST_P(RestServerTest, BackupFileHoldsTheServersBytes)
{
    addUsers();
    auto h = client(kAdmin);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("schule1_20240801_0730.sqlite"));
    ASSERT_TRUE(h->DatenbankSichern(file)) << h->FFehlerMeldungen.join('\n').toStdString();
    expectCleanRequest(*h, "backup");
    EXPECT_EQ(h->request().timeoutMs, TTessilRESTHandler::kDefaultTimeoutMs) << "the time limit is back";

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The header is 15 characters and a zero byte. The explicit length 16 keeps that byte, which a
    // length found by strlen would leave out. The export is an SQLite file in the MariaDB variant
    // as well.
    ASSERT_TRUE(bytes.startsWith(QByteArray("SQLite format 3\0", 16)));
    // The same export fetched directly: the file is the answer, byte for byte.
    auto direct =
        server.client(kAdmin.login, kAdmin.password)->Get("/db/" + schema.toStdString() + "/export/sqlite");
    ASSERT_TRUE(direct);
    EXPECT_EQ(bytes.size(), qsizetype(direct->body.size()));
    // Compared inside EXPECT_TRUE, so a difference does not print two whole database files.
    EXPECT_TRUE(bytes == QByteArray::fromStdString(direct->body));

    db::Connection copy;
    // Opened as a database of its own, the copy must give back a row that addUsers wrote on the
    // server.
    ASSERT_TRUE(test::createSqlite(copy, file));
    EXPECT_EQ(copy.scalar("SELECT Benutzername FROM Credentials WHERE ID = 2").toString(),
              kSekretariat.login);

    // Without the right: refused, and the old file stays as it was.
    auto gast = client(kGast);
    // The target is the good backup from above. The status has to be checked before the file is
    // replaced, or the body of the 403 would overwrite it.
    EXPECT_FALSE(gast->DatenbankSichern(file));
    EXPECT_EQ(gast->FFehlerMeldungen,
              QStringList{QStringLiteral("Fehler beim Sichern in eine SQLite-Datei: 403, Forbidden")});
    QFile again(file);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_TRUE(again.readAll() == bytes);
}

// --- configuration store -------------------------------------------------------------------

TEST_P(RestServerTest, ConfigurationRoundTripKeepsUmlautsQuotesAndBackslashes)
{
    addUsers();
    // Holds what can break on the way through JSON, entities and settings lines: quotes,
    // backslashes, a backslash followed by n that must not turn into a line break, a real CR LF
    // and an equals sign, which also parts key from value in the settings lists.
    const QString tricky = QStringLiteral("Grüße \"zitiert\" C:\\Pfad\\Ä\\n zwei\r\nZeilen = ß");
    auto admin = client(kAdmin);
    EXPECT_TRUE(admin->AppKonfigurationSpeichern(QStringLiteral("Schulname"), tricky));
    EXPECT_TRUE(admin->AppKonfigurationSpeichern(QStringLiteral("Leer"), QString()));
    EXPECT_TRUE(admin->BenutzerKonfigurationSpeichern(QStringLiteral("Farbe"), QStringLiteral("grün")));
    expectCleanRequest(*admin, "save");
    // Stored as the server keeps texts: umlauts as entities.
    EXPECT_EQ(scalar("SELECT Wert FROM Client_Konfiguration_Global WHERE AppName = 'Tessil3000' AND "
                     "Schluessel = 'Schulname'")
                  .toString(),
              rest::UmlauteErsetzen(tricky));

    auto sek = client(kSekretariat);
    // Both users save under the key Farbe, so the reads below can tell whether the server keeps
    // user values apart.
    EXPECT_TRUE(sek->BenutzerKonfigurationSpeichern(QStringLiteral("Farbe"), QStringLiteral("blau")));
    EXPECT_TRUE(sek->BenutzerKonfigurationSpeichern(QStringLiteral("Farbe"), QStringLiteral("rot")))
        << "a second save replaces the value";
    EXPECT_FALSE(sek->AppKonfigurationSpeichern(QStringLiteral("Schulname"), QStringLiteral("überschrieben")))
        << "the application scope is the administrators'";
    EXPECT_FALSE(sek->FFatalError);

    auto next = client(kSekretariat);
    QString value;
    // The key was saved as Schulname and is found in capitals, so keys are compared without regard
    // to case. A new handler is used, so the value has to come from the server.
    ASSERT_TRUE(next->AppKonfigurationLaden(QStringLiteral("SCHULNAME"), value));
    EXPECT_EQ(value, tricky);
    value.clear();
    ASSERT_TRUE(next->BenutzerKonfigurationLaden(QStringLiteral("farbe"), value));
    EXPECT_EQ(value, QStringLiteral("rot")) << "the own value, not the administrator's";
    next->resetTransferTime();
    // A missing key gives true and leaves the variable alone, so a caller can put its default
    // there first. The text "vorher" makes that visible.
    value = QStringLiteral("vorher");
    ASSERT_TRUE(next->AppKonfigurationLaden(QStringLiteral("Fehlt"), value));
    EXPECT_EQ(value, QStringLiteral("vorher")) << "an absent key leaves the value";
    EXPECT_EQ(next->transferNanoseconds(), 0) << "loaded once per client";

    auto adminAgain = client(kAdmin);
    ASSERT_TRUE(adminAgain->BenutzerKonfigurationLaden(QStringLiteral("Farbe"), value));
    EXPECT_EQ(value, QStringLiteral("grün"));
}

TEST_P(RestServerTest, ConfigurationFallsBackToTheOlderApplication)
{
    addUsers();
    auto admin = client(kAdmin);
    // Saves under the older application's name, where the handler looks when Tessil3000 has no
    // settings in either scope. There a single value holds many settings as lines of key=value,
    // here Schriftgröße=12 and Name="Gymnasium", and they are read as if each had been saved under
    // its own key.
    admin->FKonfigAppName = QStringLiteral("Tessil2");
    ASSERT_TRUE(admin->AppKonfigurationSpeichern(QStringLiteral("Einstellungen"),
                                                 QStringLiteral("Schriftgröße=12\r\nName=\"Gymnasium\"")));
    auto h = client(kGast);
    QString value;
    ASSERT_TRUE(h->AppKonfigurationLaden(QStringLiteral("Schriftgröße"), value));
    EXPECT_EQ(value, QStringLiteral("12"));
    ASSERT_TRUE(h->AppKonfigurationLaden(QStringLiteral("Name"), value));
    EXPECT_EQ(value, QStringLiteral("Gymnasium")) << "double quotes removed";
    // The name must be back after the fallback, or later saves would go to the older application.
    EXPECT_EQ(h->FKonfigAppName, QStringLiteral("Tessil3000"));
}

TEST_P(RestServerTest, ConfigurationLoadFailureSetsTheFatalFlag)
{
    addUsers();
    // All three refusals give the same text, so the message does not tell whether the name or the
    // password was wrong.
    const struct
    {
        const char *what;
        QString user, password;
        QString message;
    } cases[] = {
        {"wrong password", kGast.login, QStringLiteral("falsch"),
         QStringLiteral("Fehler beim Laden der Programmeinstellungen: 401, Unauthorized")},
        {"no stored hash, empty password", QStringLiteral("OhneKennwort"), QString(),
         QStringLiteral("Fehler beim Laden der Programmeinstellungen: 401, Unauthorized")},
        {"unknown user", QStringLiteral("Niemand"), QStringLiteral("x"),
         QStringLiteral("Fehler beim Laden der Programmeinstellungen: 401, Unauthorized")},
    };
    for (const auto &c : cases) {
        auto h = client();
        h->SetUserData(c.user, c.password);
        QString value;
        EXPECT_FALSE(h->BenutzerKonfigurationLaden(QStringLiteral("Farbe"), value)) << c.what;
        EXPECT_EQ(h->FFehlerMeldungen, QStringList{c.message}) << c.what;
        EXPECT_TRUE(h->FFatalError) << c.what;
        // The transfer time is set to zero after the failure. That it stays zero shows that the
        // fatal flag stops the second load before it sends the same credentials again.
        h->resetTransferTime();
        EXPECT_FALSE(h->KonfigurationLadenIntern()) << c.what;
        EXPECT_EQ(h->transferNanoseconds(), 0) << c.what << ": no second request";
    }
}

// --- e-mail data ---------------------------------------------------------------------------

TEST_P(RestServerTest, SchoolSmtpDataRoundTrip)
{
    addUsers();
    auto admin = client(kAdmin);
    rest::TSchulEmailDaten smtp;
    smtp.SMTPServer = QStringLiteral("mail.schüle.example");
    smtp.SMTPPort = 587;
    smtp.SMTPStartTLS = true;
    ASSERT_TRUE(admin->SchuleSMTPDatenSpeichern(smtp)) << admin->FFehlerMeldungen.join('\n').toStdString();
    expectCleanRequest(*admin, "smtp save");

    // Empty host and port 0 are not sent and keep the stored values.
    rest::TSchulEmailDaten flags;
    // Both flags are sent on every save, even when false. StartTLS, switched on by the first save,
    // is therefore off when read back, while host and port keep their values.
    flags.SMTPSSL = true;
    ASSERT_TRUE(admin->SchuleSMTPDatenSpeichern(flags));

    // Any signed-in user may read the school's mail server, here one without administrator rights;
    // the refusal at the end of this test is for saving only.
    auto gast = client(kGast);
    rest::TSchulEmailDaten read;
    ASSERT_TRUE(gast->SchuleSMTPDatenHolen(read));
    EXPECT_EQ(read.SMTPServer, smtp.SMTPServer);
    EXPECT_EQ(read.SMTPPort, 587);
    EXPECT_FALSE(read.SMTPStartTLS);
    EXPECT_TRUE(read.SMTPSSL);

    EXPECT_FALSE(gast->SchuleSMTPDatenSpeichern(smtp)) << "only administrators change the school's server";
    EXPECT_EQ(gast->FFehlerMeldungen,
              QStringList{QStringLiteral("Fehler beim Speichern der Schul-Emaildaten: 403, Forbidden")});
    EXPECT_FALSE(gast->FFatalError);
}

TEST_P(RestServerTest, UserMailDataWithEncryptedPassword)
{
    addUsers();
    auto sek = client(kSekretariat);
    // Name, signature and password contain umlauts, quotes and backslashes, since each has to
    // survive the JSON body and the server's storage unchanged.
    rest::TBenutzerEmailDaten mine;
    mine.Benutzer_ID = kSekretariat.id;
    mine.BenutzerName = kSekretariat.login;
    mine.BenutzerKennwort = kSekretariat.password;
    mine.Name = QStringLiteral("Sekretariat \"Süd\" \\ Büro");
    mine.Adresse = QStringLiteral("sekretariat@schule.example");
    mine.SMTPUsername = QStringLiteral("sekretär");
    mine.SMTPPassword = QStringLiteral("Smtp-Geheimnis ü\"\\");
    mine.Signatur = QStringList{QStringLiteral("Mit freundlichen Grüßen"), QStringLiteral("Ihr Sekretariat")};
    ASSERT_TRUE(sek->BenutzerEmailDatenSpeichern(mine)) << sek->FFehlerMeldungen.join('\n').toStdString();
    expectCleanRequest(*sek, "mail save");

    const QString stored =
        scalar("SELECT SMTPPassword FROM Benutzer_Email WHERE Benutzer_ID = ?", {kSekretariat.id}).toString();
    // The column is checked for content first, because an empty one would pass the next check as
    // well.
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QLatin1String("Geheimnis"))) << "never kept in the clear";

    // Uses a new handler for each read, so nothing comes from an earlier call. Login name and
    // password go into the data as well as into the sign-in, because the stored SMTP password is
    // encrypted with them and can only be decrypted with the same pair.
    auto read = [&](const Account &a, rest::TBenutzerEmailDaten &out) {
        auto h = client(a);
        out.Benutzer_ID = a.id;
        out.BenutzerName = a.login;
        out.BenutzerKennwort = a.password;
        const bool ok = h->BenutzerEmailDatenHolen(out);
        expectCleanRequest(*h, "mail read");
        return ok;
    };
    rest::TBenutzerEmailDaten back;
    ASSERT_TRUE(read(kSekretariat, back));
    EXPECT_EQ(back.Name, mine.Name);
    EXPECT_EQ(back.Adresse, mine.Adresse);
    EXPECT_EQ(back.SMTPUsername, mine.SMTPUsername);
    EXPECT_EQ(back.Signatur, mine.Signatur);
    EXPECT_EQ(back.SMTPPassword, mine.SMTPPassword);

    // Another user sees only their own (empty) data; an empty stored password leaves the field.
    rest::TBenutzerEmailDaten other;
    // A marker that tells a field left alone from one overwritten with an empty text.
    other.SMTPPassword = QStringLiteral("unverändert");
    ASSERT_TRUE(read(kGast, other));
    EXPECT_TRUE(other.Adresse.isEmpty());
    EXPECT_EQ(other.SMTPPassword, QStringLiteral("unverändert"));

    // Saving the data of another user is refused.
    auto gast = client(kGast);
    // A copy of the data of user 2, sent with the credentials of user 3. What counts is who signs
    // in, not the Benutzer_ID in the data.
    rest::TBenutzerEmailDaten foreign = mine;
    foreign.Adresse = QStringLiteral("fremd@schule.example");
    EXPECT_FALSE(gast->BenutzerEmailDatenSpeichern(foreign));
    EXPECT_EQ(gast->FFehlerMeldungen,
              QStringList{QStringLiteral("Fehler beim Speichern der Benutzer-Emaildaten: 403, Forbidden")});

    // The own password change keeps the SMTP password readable with the new password.
    ASSERT_TRUE(sek->BenutzerKennwortAendern(kSekretariat.id, QStringLiteral("Neues-Kennwort 2")));
    // The shared account is constant, so the new password goes into a copy, which read() uses both
    // to sign in and to decrypt.
    Account changed = kSekretariat;
    changed.password = QStringLiteral("Neues-Kennwort 2");
    rest::TBenutzerEmailDaten afterChange;
    ASSERT_TRUE(read(changed, afterChange));
    EXPECT_EQ(afterChange.SMTPPassword, mine.SMTPPassword);

    // A password set by an administrator cannot carry it over: the SMTP password is dropped.
    auto admin = client(kAdmin);
    ASSERT_TRUE(admin->BenutzerKennwortAendern(kSekretariat.id, QStringLiteral("Vom-Admin 3")));
    changed.password = QStringLiteral("Vom-Admin 3");
    rest::TBenutzerEmailDaten reset;
    ASSERT_TRUE(read(changed, reset));
    EXPECT_TRUE(reset.SMTPPassword.isEmpty());
    EXPECT_EQ(reset.Adresse, mine.Adresse) << "the rest of the mail data stays";
}

TEST_P(RestServerTest, FailedUserMailReadGuardsTheSchoolMailRead)
{
    addUsers();
    auto root = client(QStringLiteral("root"), server.rootPassword());
    rest::TBenutzerEmailDaten mail;
    // The root password is right, but root has no user record: the answer is 403 and not the 401
    // of a failed sign-in.
    EXPECT_FALSE(root->BenutzerEmailDatenHolen(mail)) << "root is no program user";
    EXPECT_EQ(root->FFehlerMeldungen,
              QStringList{QStringLiteral("Fehler beim Laden der Benutzer-Emaildaten: 403, Forbidden")});
    EXPECT_TRUE(root->FFatalError);
    root->resetTransferTime();
    rest::TSchulEmailDaten smtp;
    // The flag set by the failed user mail read holds this one back, and the transfer time of zero
    // shows that nothing was sent.
    EXPECT_FALSE(root->SchuleSMTPDatenHolen(smtp));
    EXPECT_EQ(root->transferNanoseconds(), 0);
}

TEST_P(RestServerTest, RenamedUserKeepsTheSmtpPasswordOnlyWhenRenamingThemselves)
{
    addUsers();
    // Each user saves with their own sign-in, as saving for someone else is refused. The password
    // contains the login name of that moment, so smtp-Admin can be recognised after the rename.
    auto save = [&](const Account &a) {
        rest::TBenutzerEmailDaten mail;
        mail.Benutzer_ID = a.id;
        mail.SMTPPassword = QStringLiteral("smtp-") + a.login;
        return client(a)->BenutzerEmailDatenSpeichern(mail);
    };
    ASSERT_TRUE(save(kAdmin));
    ASSERT_TRUE(save(kGast));
    auto admin = client(kAdmin);
    // Only the login name changes; the id stays 1 and is still used to find the account.
    ASSERT_TRUE(admin->BenutzerAnmeldenamenAendern(kAdmin.id, QStringLiteral("Chef")));
    admin->SetUserData(QStringLiteral("Chef"), kAdmin.password); // the old name no longer signs in
    ASSERT_TRUE(admin->BenutzerAnmeldenamenAendern(kGast.id, QStringLiteral("Besuch")));

    auto read = [&](const QString &login, const QString &password) {
        rest::TBenutzerEmailDaten mail;
        mail.BenutzerName = login;
        mail.BenutzerKennwort = password;
        // Reading leaves the field alone when no SMTP password is stored, so getting "leer" back
        // means that it was dropped.
        mail.SMTPPassword = QStringLiteral("leer");
        EXPECT_TRUE(client(login, password)->BenutzerEmailDatenHolen(mail)) << login.toStdString();
        return mail.SMTPPassword;
    };
    EXPECT_EQ(read(QStringLiteral("Chef"), kAdmin.password), QStringLiteral("smtp-Admin"))
        << "re-encrypted for the new login name";
    EXPECT_EQ(read(QStringLiteral("Besuch"), kGast.password), QStringLiteral("leer"))
        << "renamed by someone else: dropped, not left undecryptable";
}

// --- user accounts -------------------------------------------------------------------------

TEST_P(RestServerTest, NewUserWithTwoGroupsAndTeacherAccount)
{
    addUsers();
    auto admin = client(kAdmin);
    // The first argument is the kind of account and the second the teacher's ID, which is 0 for an
    // ordinary user. The groups are given as one text with commas, and the user is added to both
    // of them as part of this call.
    ASSERT_TRUE(admin->BenutzerAnlegen(0, 0, QStringLiteral("Neu"), QStringLiteral("Neue \"Kraft\""),
                                       QStringLiteral("5,7"), QStringLiteral("Start-1")))
        << admin->FFehlerMeldungen.join('\n').toStdString();
    expectCleanRequest(*admin, "new user");
    // The server chooses the id, so it is read back by name; addUsers has used 1 to 4.
    const int id = scalar("SELECT ID FROM V_BenutzerDetails WHERE Benutzername = 'Neu'").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar("SELECT Anzeigename FROM V_BenutzerDetails WHERE ID = ?", {id}).toString(),
              QStringLiteral("Neue \"Kraft\""));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BenutzergruppenMitglieder WHERE Benutzer_ID = ?", {id}).toInt(),
              2);
    EXPECT_EQ(scalar("SELECT IstAdmin FROM V_BenutzerDetails WHERE ID = ?", {id}).toInt(), 0);
    const QString hash = scalar("SELECT PasswordHash FROM V_BenutzerDetails WHERE ID = ?", {id}).toString();
    EXPECT_TRUE(ovrak::verifyPassword(QStringLiteral("Start-1"), hash)) << "stored as a bcrypt hash";

    // The new user can sign in at the server with the password.
    auto neu = client(QStringLiteral("neu"), QStringLiteral("Start-1"));
    QString value;
    // The key x need not exist, since a missing key still gives true; only the sign-in matters. It
    // is done as "neu" for the stored "Neu", so login names disregard case.
    EXPECT_TRUE(neu->BenutzerKonfigurationLaden(QStringLiteral("x"), value));

    // Kind 1 makes the account for teacher 12. No display name is passed: Jana Müller is put
    // together from the first and last name in K_Lehrer.
    ASSERT_TRUE(
        admin->BenutzerAnlegen(1, 12, QStringLiteral("MUE"), QString(), QString(), QStringLiteral("MUE")));
    EXPECT_EQ(
        scalar("SELECT Anzeigename FROM V_BenutzerDetails WHERE Benutzername = 'MUE' AND Typ = 1").toString(),
        QStringLiteral("Jana Müller"));

    auto gast = client(kGast);
    // These rely on the accounts made above: NEU differs from Neu only in case, and teacher 12
    // already has the account MUE. The number 404 in the third case is a teacher that does not
    // exist.
    const struct
    {
        const char *what;
        TTessilRESTHandler *by;
        int kind;
        qint64 teacher;
        const char *login;
        QString message;
    } refused[] = {
        {"login name taken", admin.get(), 0, 0, "NEU",
         QStringLiteral("Fehler beim Anlegen des Benutzers \"NEU\": 409, Conflict")},
        {"teacher with an account", admin.get(), 1, 12, "MUE2",
         QStringLiteral("Fehler beim Anlegen des Benutzers \"MUE2\": 409, Conflict")},
        {"unknown teacher", admin.get(), 1, 404, "T404",
         QStringLiteral("Fehler beim Anlegen des Benutzers \"T404\": 404, Not Found")},
        {"no administrator", gast.get(), 0, 0, "G2",
         QStringLiteral("Fehler beim Anlegen des Benutzers \"G2\": 403, Forbidden")},
    };
    // The administrator's handler runs three of these in a row without being reset, and each
    // expects a single message, so BenutzerAnlegen has to drop earlier ones.
    for (const auto &r : refused) {
        EXPECT_FALSE(r.by->BenutzerAnlegen(r.kind, r.teacher, QString::fromLatin1(r.login),
                                           QStringLiteral("x"), QString(), QStringLiteral("x")))
            << r.what;
        EXPECT_EQ(r.by->FFehlerMeldungen, QStringList{r.message}) << r.what;
    }
    // Four users from addUsers, then Neu and MUE. A refused creation must not leave a user behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Benutzer").toInt(), 6);
}

TEST_P(RestServerTest, FirstAdministratorOfAnEmptyDatabase)
{
    // No user yet: the schema's database user creates the first one, which becomes administrator.
    auto schemaUser = client(dbUser, kDbPassword);
    // Nothing in the arguments asks for administrator rights; they come from being the first user.
    // The password is left empty.
    ASSERT_TRUE(schemaUser->BenutzerAnlegen(0, 0, QStringLiteral("Admin"), QStringLiteral("Administrator"),
                                            QString(), QString()))
        << schemaUser->FFehlerMeldungen.join('\n').toStdString();
    EXPECT_EQ(scalar("SELECT IstAdmin FROM V_BenutzerDetails WHERE Benutzername = 'Admin'").toInt(), 1);
    EXPECT_FALSE(schemaUser->BenutzerAnlegen(0, 0, QStringLiteral("Zweiter"), QStringLiteral("Zweiter"),
                                             QString(), QStringLiteral("x")))
        << "only while the database has no user";
    // The empty password given at creation signs in here. That differs from OhneKennwort in
    // addUsers, whose stored hash is empty and who is refused.
    auto admin = client(QStringLiteral("Admin"), QString());
    EXPECT_TRUE(admin->BenutzerAnlegen(0, 0, QStringLiteral("Zweiter"), QStringLiteral("Zweiter"), QString(),
                                       QStringLiteral("x")));
}

TEST_P(RestServerTest, GroupMembershipStopsAtTheFirstFailingGroup)
{
    addUsers();
    db::Connection c;
    ASSERT_TRUE(openSchool(c));
    // Users 2 and 3 start out in group 7, so the count there shows whether a removal has reached
    // it.
    ASSERT_TRUE(
        c.execute("INSERT INTO BenutzergruppenMitglieder (Gruppe_ID, Benutzer_ID) VALUES (7, 2), (7, 3)"));
    auto admin = client(kAdmin);
    // Groups are handled one after the other in the order given. The unknown group 3 comes first
    // and ends the call before group 7 is reached.
    EXPECT_FALSE(admin->BenutzerAusGruppenEntfernen(QStringLiteral("3,7"), QStringLiteral("2,3")));
    EXPECT_EQ(admin->FFehlerMeldungen,
              QStringList{
                  QStringLiteral("Fehler bei der Entfernung aus der Benutzergruppe \"3\": 404, Not Found")});
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM BenutzergruppenMitglieder WHERE Gruppe_ID = 7").toInt(), 2)
        << "group 7 untouched";
    expectCleanRequest(*admin, "group removal");

    EXPECT_TRUE(admin->BenutzerAusGruppenEntfernen(QStringLiteral("7"), QStringLiteral("2")));
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM BenutzergruppenMitglieder WHERE Gruppe_ID = 7").toInt(), 1);
    // Group 7 holds only user 3 by now. Adding 2 and 3 to both groups gives (5,2), (5,3), (7,2)
    // and (7,3), hence the 4 counted below: neither the second entry of user 3 nor the repeated
    // call adds a row. The blank after the comma is accepted.
    EXPECT_TRUE(admin->BenutzerZuGruppenHinzu(QStringLiteral("5, 7"), QStringLiteral("2,3")));
    EXPECT_TRUE(admin->BenutzerZuGruppenHinzu(QStringLiteral("5"), QStringLiteral("2")))
        << "again: no duplicate";
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM BenutzergruppenMitglieder").toInt(), 4);
    // The failing group is again put first; the message names group 8 alone, and the call gives
    // false.
    EXPECT_FALSE(admin->BenutzerZuGruppenHinzu(QStringLiteral("8,5"), QStringLiteral("2")));
    EXPECT_EQ(
        admin->FFehlerMeldungen,
        QStringList{QStringLiteral("Fehler bei der Zuordung zur Benutzergruppe \"8\": 404, Not Found")});
    EXPECT_TRUE(admin->BenutzerZuGruppenHinzu(QString(), QStringLiteral("2"))) << "no groups: nothing to do";

    auto sek = client(kSekretariat);
    EXPECT_FALSE(sek->BenutzerZuGruppenHinzu(QStringLiteral("5"), QStringLiteral("3")));
    EXPECT_EQ(
        sek->FFehlerMeldungen,
        QStringList{QStringLiteral("Fehler bei der Zuordung zur Benutzergruppe \"5\": 403, Forbidden")});
}

TEST_P(RestServerTest, RenamesPasswordsAndDeletion)
{
    addUsers();
    auto admin = client(kAdmin);
    const QString display = QStringLiteral("Frau \"Schmidt\" \\ Verwaltung");
    // Quotes and backslashes have to be escaped in the JSON body, and the stored name must be the
    // same text again, without the escapes.
    ASSERT_TRUE(admin->BenutzerAnzeigenamenAendern(kGast.id, display));
    EXPECT_EQ(scalar("SELECT Anzeigename FROM V_BenutzerDetails WHERE ID = 3").toString(), display);
    expectCleanRequest(*admin, "display name");
    // These account calls also empty the address, which expectCleanRequest does not look at.
    EXPECT_TRUE(admin->request().url.isEmpty());

    ASSERT_TRUE(admin->BenutzerAnmeldenamenAendern(kGast.id, QStringLiteral("Schmidt")));
    auto renamed = client(QStringLiteral("Schmidt"), kGast.password);
    QString value;
    EXPECT_TRUE(renamed->BenutzerKonfigurationLaden(QStringLiteral("x"), value))
        << "signs in with the new name";
    EXPECT_FALSE(client(kGast)->BenutzerKonfigurationLaden(QStringLiteral("x"), value))
        << "the old name is gone";

    // Clashes with Sekretariat although the case differs, so login names are unique without regard
    // to case. Unlike a failed creation, a failed rename sets the fatal flag.
    EXPECT_FALSE(admin->BenutzerAnmeldenamenAendern(kGast.id, QStringLiteral("sekretariat")));
    EXPECT_EQ(admin->FFehlerMeldungen,
              QStringList{QStringLiteral("Fehler beim Ändern des Anmeldenamens:\r\n409: Conflict")});
    EXPECT_TRUE(admin->FFatalError);
    admin->ResetFatalError();

    // Own password: allowed; another user's password: administrators only.
    auto sek = client(kSekretariat);
    EXPECT_FALSE(sek->BenutzerKennwortAendern(kAdmin.id, QStringLiteral("übernommen")));
    EXPECT_EQ(sek->FFehlerMeldungen,
              QStringList{QStringLiteral("Fehler beim Ändern des Kennwortes:\r\n403: Forbidden")});
    EXPECT_TRUE(sek->FFatalError);
    // Display names are for administrators even on one's own account. The flag is still set from
    // the refusal before, yet this call gets its own 403 from the server: account changes are not
    // held back by the flag as loads are.
    EXPECT_FALSE(sek->BenutzerAnzeigenamenAendern(kSekretariat.id, QStringLiteral("Selbst")));
    EXPECT_EQ(sek->FFehlerMeldungen,
              QStringList{QStringLiteral("Fehler beim Ändern des Anzeigenamens:\r\n403: Forbidden")});
    ASSERT_TRUE(sek->BenutzerKennwortAendern(kSekretariat.id, QStringLiteral("Grün \"neu\"")));
    // The change on the server does not reach the credentials held by the handler, so the new
    // password has to be set by hand. The flag from the refusals above must be cleared too, or the
    // settings load below would not go out.
    sek->SetUserData(kSekretariat.login, QStringLiteral("Grün \"neu\""));
    sek->ResetFatalError();
    EXPECT_TRUE(sek->BenutzerKonfigurationLaden(QStringLiteral("x"), value));
    EXPECT_TRUE(
        ovrak::verifyPassword(QStringLiteral("Grün \"neu\""),
                              scalar("SELECT PasswordHash FROM V_BenutzerDetails WHERE ID = 2").toString()));

    // The first 404 is a user number that does not exist; the one in the message is the HTTP
    // status.
    EXPECT_FALSE(admin->BenutzerAnmeldenamenAendern(404, QStringLiteral("x")));
    EXPECT_EQ(admin->FFehlerMeldungen,
              QStringList{QStringLiteral("Fehler beim Ändern des Anmeldenamens:\r\n404: Not Found")});

    EXPECT_FALSE(sek->BenutzerLoeschen(QStringLiteral("3")));
    EXPECT_EQ(sek->FFehlerMeldungen,
              QStringList{QStringLiteral("Fehler beim Löschen von Benutzern: 403, Forbidden")});
    // User 3 exists and 404 does not. One unknown id refuses the whole list, so user 3 must still
    // be there afterwards.
    EXPECT_FALSE(admin->BenutzerLoeschen(QStringLiteral("3,404")));
    EXPECT_EQ(admin->FFehlerMeldungen,
              QStringList{QStringLiteral("Fehler beim Löschen von Benutzern: 404, Not Found")});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Benutzer WHERE ID = 3").toInt(), 1) << "nothing deleted";
    ASSERT_TRUE(admin->BenutzerLoeschen(QStringLiteral("3")));
    // A user is spread over three tables, and addUsers gave the same id in each, so ID 3 finds
    // what a deletion must not leave behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Benutzer WHERE ID = 3").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Credentials WHERE ID = 3").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM BenutzerAllgemein WHERE ID = 3").toInt(), 0);
    expectCleanRequest(*admin, "delete");
}

TEST(RestCannedTest, AccountCallsSendOneRequestPerStepWithJsonBodies)
{
    test::CannedServer canned;
    ASSERT_TRUE(canned.start());
    TTessilRESTHandler h;
    h.FServer = QStringLiteral("127.0.0.1:%1").arg(canned.port());
    h.FSchema = kSchema;
    h.SetUserData(QStringLiteral("Admin"), QStringLiteral("x"));
    ASSERT_TRUE(h.AddTrustedCaFile(canned.certificateFile()));
    // The id in this answer is needed for the group requests that follow, where it comes back as
    // the body [42].
    canned.answer("POST", "/db/schule1/benutzer/new", {200, R"({"id":42})"});
    canned.answer("POST", "/db/schule1/benutzer/gruppe/5/benutzer/add", {200, "{}"});
    canned.answer("POST", "/db/schule1/benutzer/gruppe/7/benutzer/add", {200, "{}"});

    ASSERT_TRUE(h.BenutzerAnlegen(0, 0, QStringLiteral("neu"), QStringLiteral("Name \"mit\" \\ Zeichen"),
                                  QStringLiteral("5,7"), QStringLiteral("Kennwort")))
        << h.FFehlerMeldungen.join('|').toStdString();
    auto got = canned.received();
    ASSERT_EQ(got.size(), 3u) << "one creation and one request per group";
    EXPECT_EQ(got[0].path, "/db/schule1/benutzer/new");
    // parse throws on invalid JSON and so fails the test when the quotes or the backslash were
    // sent without escapes.
    const auto body = nlohmann::json::parse(got[0].body);
    EXPECT_EQ(body.at("anzeigename"), "Name \"mit\" \\ Zeichen") << "a valid JSON string";
    EXPECT_EQ(body.at("benutzername"), "neu");
    EXPECT_EQ(got[1].path, "/db/schule1/benutzer/gruppe/5/benutzer/add");
    EXPECT_EQ(got[2].path, "/db/schule1/benutzer/gruppe/7/benutzer/add");
    EXPECT_EQ(got[2].body, "[42]");
    EXPECT_TRUE(got[2].hasAuthorization);
    expectCleanRequest(h, "new user");

    canned.clearReceived();
    ASSERT_TRUE(
        h.BenutzerAnlegen(0, 0, QStringLiteral("neu"), QStringLiteral("x"), QString(), QStringLiteral("x")));
    EXPECT_EQ(canned.received().size(), 1u) << "no groups: the creation alone";

    // The teacher's ID travels as a JSON string.
    canned.answer("POST", "/db/schule1/benutzer/new/lehrer", {200, R"({"id":43})"});
    canned.clearReceived();
    // The creation for a teacher has a path of its own, so it needs its own answer here.
    ASSERT_TRUE(h.BenutzerAnlegen(1, 12, QStringLiteral("MUE"), QString(), QString(), QStringLiteral("MUE")));
    EXPECT_EQ(nlohmann::json::parse(canned.received().at(0).body).at("idLehrer"), "12");

    // Login name: only 200 counts; display name and password: only 204.
    const struct
    {
        const char *what;
        std::string path;
        int status;
        std::function<bool()> call;
        bool result;
        QString message;
    } statuses[] = {
        {"login name 200",
         "/db/schule1/benutzer/3/anmeldename",
         200,
         [&] { return h.BenutzerAnmeldenamenAendern(3, QStringLiteral("neu")); },
         true,
         {}},
        {"login name 204", "/db/schule1/benutzer/3/anmeldename", 204,
         [&] { return h.BenutzerAnmeldenamenAendern(3, QStringLiteral("neu")); }, false,
         QStringLiteral("Fehler beim Ändern des Anmeldenamens:\r\n204: No Content")},
        {"display name 204",
         "/db/schule1/benutzer/3/anzeigename",
         204,
         [&] { return h.BenutzerAnzeigenamenAendern(3, QStringLiteral("neu")); },
         true,
         {}},
        {"display name 200", "/db/schule1/benutzer/3/anzeigename", 200,
         [&] { return h.BenutzerAnzeigenamenAendern(3, QStringLiteral("neu")); }, false,
         QStringLiteral("Fehler beim Ändern des Anzeigenamens:\r\n200: OK")},
        {"password 204",
         "/db/schule1/benutzer/3/password",
         204,
         [&] { return h.BenutzerKennwortAendern(3, QStringLiteral("neu")); },
         true,
         {}},
    };
    // The same handler and paths serve all rows; each row replaces the answer before its call. A
    // wrong status must give one message and the fatal flag, the right one neither, even when the
    // refused status is itself a success such as 200 for the display name.
    for (const auto &c : statuses) {
        h.ResetFatalError();
        canned.answer("POST", c.path, {c.status, ""});
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(h.FFehlerMeldungen, c.result ? QStringList() : QStringList{c.message}) << c.what;
        EXPECT_EQ(h.FFatalError, !c.result) << c.what;
        expectCleanRequest(h, c.what);
        EXPECT_TRUE(h.request().url.isEmpty()) << c.what;
    }

    // ID lists that are no lists of numbers never reach the server.
    canned.clearReceived();
    // The ids go out inside square brackets, as in [42] above. Put in unchecked, this text would
    // close the array and open another, so the list is checked before a request is made.
    EXPECT_FALSE(h.BenutzerLoeschen(QStringLiteral("1],[2")));
    EXPECT_FALSE(h.BenutzerZuGruppenHinzu(QStringLiteral("5"), QStringLiteral("1;DROP")));
    EXPECT_TRUE(canned.received().empty());
}

TEST(RestCannedTest, CreationOfAnExistingSchemaIsRefusedWithoutDeleting)
{
    test::CannedServer canned;
    ASSERT_TRUE(canned.start());
    TTessilRESTHandler h;
    h.FServer = QStringLiteral("127.0.0.1:%1").arg(canned.port());
    ASSERT_TRUE(h.AddTrustedCaFile(canned.certificateFile()));
    canned.answer("GET", "/api/schema/root/exists/neu", {200, "true"});
    EXPECT_FALSE(h.SchemaErzeugenRoot(QStringLiteral("neu"), QStringLiteral("u"), QStringLiteral("p")));
    const auto got = canned.received();
    ASSERT_EQ(got.size(), 1u) << "neither a deletion nor a creation follows";
    EXPECT_EQ(got[0].method, "GET");

    // With the name reported as free, the creation now goes out and meets a 500. The quote in the
    // user name has to be escaped, which parsing the last request received shows.
    canned.answer("GET", "/api/schema/root/exists/neu", {200, "false"});
    canned.answer("POST", "/api/schema/root/create/neu", {500, ""});
    h.FFehlerMeldungen.clear();
    EXPECT_FALSE(h.SchemaErzeugenRoot(QStringLiteral("neu"), QStringLiteral("u\"x"), QStringLiteral("p")));
    EXPECT_EQ(h.FFehlerMeldungen,
              QStringList{
                  QStringLiteral("Fehler beim Anlegen des Schemas \"neu\":\r\n500: Internal Server Error")});
    EXPECT_FALSE(h.FFatalError) << "a failed creation does not set the fatal flag";
    const auto body = nlohmann::json::parse(canned.received().back().body);
    EXPECT_EQ(body.at("user"), "u\"x");
    EXPECT_EQ(body.at("password"), "p");
}

TEST(RestVersions, ExpectedServerVersionFromServerJson)
{
    QTemporaryDir dir;
    TTessilRESTHandler h;
    // The expected version is read from server.json in this directory. A missing file gives an
    // empty text.
    h.SetProgramDir(dir.path());
    EXPECT_TRUE(h.ErwarteteOvrakServerversion().isEmpty()) << "no server.json";
    QFile f(dir.filePath(QStringLiteral("server.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The version is written here with quotes inside the JSON string, so the value is read as
    // "1.2.3" with them and they have to be removed.
    f.write(R"({"server_version":"\"1.2.3\""})");
    f.close();
    EXPECT_EQ(h.ErwarteteOvrakServerversion(), QStringLiteral("1.2.3")) << "looked for again, quotes removed";
}

TEST(RestCannedTest, SettingsAreFetchedOnceAndFallBackOnlyWhenBothScopesAreEmpty)
{
    test::CannedServer canned;
    ASSERT_TRUE(canned.start());
    // Each part below needs a new handler, because the settings stay in it after the first load.
    auto handler = [&] {
        auto h = std::make_unique<TTessilRESTHandler>();
        h->FServer = QStringLiteral("127.0.0.1:%1").arg(canned.port());
        h->FSchema = kSchema;
        EXPECT_TRUE(h->AddTrustedCaFile(canned.certificateFile()));
        return h;
    };
    const std::string path = "/db/schule1/client/config/Tessil3000";
    const std::string older = "/db/schule1/client/config/Tessil2";

    // User lines only: no fallback request, and the application scope stays empty.
    canned.answer("GET", path, {200, R"({"user":[{"key":"Farbe","value":"gr&#252;n"}],"global":[]})"});
    auto h = handler();
    QString value;
    // FARBE finds Farbe, and the entity in gr&#252;n is decoded, as 252 is the code of ü.
    ASSERT_TRUE(h->BenutzerKonfigurationLaden(QStringLiteral("FARBE"), value));
    EXPECT_EQ(value, QStringLiteral("grün"));
    // The key exists in the user scope only. The application scope has to stay empty, and that
    // must neither trigger another request nor the fallback, since one scope had lines.
    ASSERT_TRUE(h->AppKonfigurationLaden(QStringLiteral("Farbe"), value));
    EXPECT_TRUE(h->FAppSettings.isEmpty());
    EXPECT_EQ(canned.received().size(), 1u);

    // Neither scope: exactly one more request, for the older application.
    canned.clearReceived();
    canned.answer("GET", path, {200, R"({"user":[],"global":[]})"});
    canned.answer("GET", older,
                  {200, R"({"user":[],"global":[{"key":"Einstellungen","value":"A=1\r\nB=\"x=y\""}]})"});
    h = handler();
    // The value under Einstellungen holds two lines, A=1 and B="x=y". A line is split at its first
    // equals sign, so B keeps x=y whole, and the quotes around it are removed. The key is found in
    // lower case.
    ASSERT_TRUE(h->AppKonfigurationLaden(QStringLiteral("b"), value));
    EXPECT_EQ(value, QStringLiteral("x=y"));
    ASSERT_TRUE(h->AppKonfigurationLaden(QStringLiteral("A"), value));
    EXPECT_EQ(value, QStringLiteral("1"));
    const auto got = canned.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].path, older);

    // Global lines only: the user scope holds the marker and nothing is fetched again.
    canned.clearReceived();
    canned.answer("GET", path,
                  {200, R"({"user":[],"global":[{"key":"Schulname","value":"Gr&#252;nschule"}]})"});
    h = handler();
    ASSERT_TRUE(h->AppKonfigurationLaden(QStringLiteral("Schulname"), value));
    EXPECT_EQ(value, QStringLiteral("Grünschule"));
    value.clear();
    ASSERT_TRUE(h->BenutzerKonfigurationLaden(QStringLiteral("Schulname"), value));
    EXPECT_TRUE(value.isEmpty());
    // The marker is a line like any other, so it is harmless to a caller, who finds nothing under
    // Schulname and keeps the empty value.
    EXPECT_EQ(h->FUserSettings, QStringList{QStringLiteral("Dummy=1")});
    EXPECT_EQ(canned.received().size(), 1u);
}

TEST(RestCannedTest, MailBodiesCarryOnlyWhatIsSet)
{
    test::CannedServer canned;
    ASSERT_TRUE(canned.start());
    TTessilRESTHandler h;
    h.FServer = QStringLiteral("127.0.0.1:%1").arg(canned.port());
    h.FSchema = kSchema;
    ASSERT_TRUE(h.AddTrustedCaFile(canned.certificateFile()));
    canned.answer("PATCH", "/db/schule1/email/smtp/server/konfiguration", {204, ""});
    canned.answer("PATCH", "/db/schule1/benutzer/angemeldet/daten/email", {204, ""});

    // An empty host and port 0 count as not set and stay out of the body, so the server keeps what
    // it has. The two flags have no such unset state and are always sent.
    rest::TSchulEmailDaten school;
    school.SMTPSSL = true;
    ASSERT_TRUE(h.SchuleSMTPDatenSpeichern(school));
    // Compared as text, so the order of the members counts as well.
    EXPECT_EQ(canned.received().back().body, R"({"id":1,"useStartTLS":false,"useTLS":true})");
    school.SMTPServer = QStringLiteral("smtp.gr\u00fcn.example");
    school.SMTPPort = 465;
    ASSERT_TRUE(h.SchuleSMTPDatenSpeichern(school));
    EXPECT_EQ(canned.received().back().body,
              R"({"id":1,"host":"smtp.gr&#252;n.example","port":465,"useStartTLS":false,"useTLS":true})");

    rest::TBenutzerEmailDaten user;
    user.Benutzer_ID = 7;
    user.Name = QStringLiteral("A \"B\"");
    // Lines made of blanks alone count as no signature.
    user.Signatur = QStringList{QStringLiteral("   "), QStringLiteral(" ")};
    ASSERT_TRUE(h.BenutzerEmailDatenSpeichern(user));
    EXPECT_EQ(canned.received().back().body, R"({"id":7,"name":"A \"B\""})")
        << "a blank signature is not sent";
    // The lines are joined with a line feed and the carriage return at the end is dropped. Outside
    // ASCII the characters become entities, ü as &#252; and ß as &#223;, which gives
    // "Gr&#252;&#223;e\nIhr B".
    user.Signatur = QStringList{QStringLiteral("Gr\u00fc\u00dfe"), QStringLiteral("Ihr B\r")};
    user.SMTPPassword = QStringLiteral("p\u00e4ss");
    ASSERT_TRUE(h.BenutzerEmailDatenSpeichern(user));
    const auto body = nlohmann::json::parse(canned.received().back().body);
    EXPECT_EQ(body.at("signatur"), "Gr&#252;&#223;e\nIhr B");
    EXPECT_EQ(QString::fromStdString(body.at("passwordSMTP").get<std::string>()), QStringLiteral("p\u00e4ss"))
        << "the password without entities";
    expectCleanRequest(h, "mail save");
}
