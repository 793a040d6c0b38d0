// The user-name generator on a school database of either kind, with the replacement table from
// the in-process ovrak-server over HTTPS: names as a table of cases, stored credentials (also of
// leavers and hidden teachers), the stored settings, the refused endless shortening and the
// structure of many initial passwords.

#include <QSet>
#include <functional>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "exports/platform/usernamegenerator.h"
#include "server/ovrakserver.h"
#include "server/schema/ddlgenerator.h"
#include "server/testsupport/schematestdatabase.h"
#include "server/testsupport/testsupport.h"

namespace {

// One server for the suite: starting it and making a schema is the slow part.
struct UnicodeServer
{
    // Members are destroyed in reverse order, so the client and the table go before the server
    // they depend on.
    test::TestServer server;
    rest::TTessilRESTHandler client;
    rest::TDM_REST tabellen;
    // Empty after a good start. Otherwise it holds the reason, which SetUp turns into a failure of
    // each test.
    QString fehler;

    // A constructor cannot use the ASSERT macros, so each step that fails leaves its text in
    // fehler and returns early.
    UnicodeServer()
    {
        if (!server.start(&fehler))
            return;
        // The result is false when no answer came at all, so it has to be tested before its status
        // is read.
        auto res = server.rootClient()->Post("/api/schema/root/create/plattform",
                                             R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        if (!res || res->status != 200) {
            fehler = QStringLiteral("Schema nicht angelegt");
            return;
        }
        // The server's own certificate is added as a trusted CA, since the HTTPS handshake would
        // otherwise be refused. The port is known only after start(), which is why the address is
        // put together here.
        client.AddTrustedCaFile(server.server().certificateFile());
        client.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
        client.FSchema = QStringLiteral("plattform");
        client.SetUserData(QStringLiteral("root"), server.rootPassword());
    }
};

// Runs each test once per database kind. The server is shared by the suite, while the generator
// and the rows are made anew for each test.
class UsernameTest : public testing::TestWithParam<dbtest::Backend>
{
protected:
    // Held by pointer so that its life is bound to the suite and not to the start and end of the
    // program.
    static inline std::unique_ptr<UnicodeServer> s_server;

    static void SetUpTestSuite() { s_server = std::make_unique<UnicodeServer>(); }
    static void TearDownTestSuite()
    {
        s_server.reset();
        test::SchemaTestDatabases::release();
    }

    // A fatal failure or a skip in here keeps the test body from running, so the bodies can rely
    // on m_db being set.
    void SetUp() override
    {
        ASSERT_TRUE(s_server->fehler.isEmpty()) << s_server->fehler.toStdString();
        QString skip, error;
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        if (!m_db) {
            // get() gives null in two cases: with a skip text the test is skipped, without one it
            // counts as failed.
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        // The database object outlives the single test, so rows of an earlier one are removed
        // before anything is inserted.
        for (const char *t : {"Lernplattformen", "CredentialsLernplattformen", "SchuelerLernplattform",
                              "LehrerLernplattform", "Schueler", "K_Lehrer"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QLatin1String(t))));
        // The platform that the helpers below refer to by ID 1. Its null configuration makes the
        // generator take its defaults, and its name is what the error messages are searched for.
        ASSERT_TRUE(conn().execute(
            QStringLiteral("insert into Lernplattformen (ID, Bezeichnung, Konfiguration) values (1, ?, ?)"),
            {QStringLiteral("Lernraum"), QString()}));
    }

    db::Connection &conn() { return m_db->conn; }

    // Each call gives a generator with an empty list of persons and the settings read afresh from
    // the database. EXPECT is used because ASSERT cannot leave a function that returns a value.
    std::unique_ptr<TUsernameGenerator> generator(int plattform = 1)
    {
        auto g =
            std::make_unique<TUsernameGenerator>(123456, &conn(), QStringLiteral("SQLITE"), &s_server->client,
                                                 s_server->tabellen.mtblUnicodeUmwandlung);
        EXPECT_TRUE(g->Fehler().isEmpty()) << g->Fehler().toStdString();
        EXPECT_TRUE(g->SetLernplattformID(plattform)) << g->Fehler().toStdString();
        return g;
    }

    // Adds a student and the assignment to platform 1 under the same ID. The surname comes first,
    // and a null credential gives an assignment without login data.
    int schueler(const QString &name, const QString &vorname, int status, const QString &geloescht,
                 const QVariant &credential)
    {
        const int id = ++m_id;
        EXPECT_TRUE(
            conn().execute(QStringLiteral("insert into Schueler (ID, Name, Vorname, Status, Geloescht) "
                                          "values (?, ?, ?, ?, ?)"),
                           {id, name, vorname, status, geloescht}));
        EXPECT_TRUE(conn().execute(QStringLiteral("insert into SchuelerLernplattform (ID, SchuelerID, "
                                                  "LernplattformID, CredentialID) values (?, ?, 1, ?)"),
                                   {id, id, credential}));
        return id;
    }
    // Draws from the same counter as the students, so a credential ID is never also a student ID
    // and a mix-up of the two shows in the results.
    int credential(const QString &name, const QString &kennwort)
    {
        const int id = ++m_id;
        EXPECT_TRUE(
            conn().execute(QStringLiteral("insert into CredentialsLernplattformen (ID, LernplattformID, "
                                          "Benutzername, Initialkennwort) values (?, 1, ?, ?)"),
                           {id, name, kennwort}));
        return id;
    }

    // Not owned; the suite's release() gives the databases back.
    dbtest::TestDatabase *m_db = nullptr;
    // Counted up before use, so the first ID is 101. Each test has its own fixture object and
    // starts there again.
    int m_id = 100;
};

struct NamensFall
{
    const char *was;
    // Applied after generator() has loaded the defaults, so a case names just the settings in
    // which it differs.
    std::function<void(TUsernameGenerator &)> einstellen;
    QStringList vorher; // user names already handed out, as "Vorname|Nachname"
    QString vorname, nachname, erwartet;
};

TEST_P(UsernameTest, NamenAlsTabelle)
{
    // The default is true, so passing false is what keeps both words of "de Vries".
    auto nurErster = [](bool an) { return [an](TUsernameGenerator &g) { g.NurErsterNachname = an; }; };
    // Surname first. The surname is also taken whole here, so that "de Vries" appears as "deVries"
    // and its number lands before the separator: deVries2.Anna.
    auto nv = [](int max) {
        return [max](TUsernameGenerator &g) {
            g.Namensfolge = QStringLiteral("NV");
            g.MaximaleLaengeBenutzername = max;
            g.NurErsterNachname = false;
        };
    };
    auto maximal = [](int max) {
        return [max](TUsernameGenerator &g) { g.MaximaleLaengeBenutzername = max; };
    };
    // Shortening takes the first name down to one letter before it touches the surname. With 10
    // characters Alexander Schmidt becomes Al.Schmidt (2+1+7), with 8 it becomes A.Schmid (1+1+6).
    // A number for a repeated name goes after the surname and before the suffix. A character from
    // U+0180 on gives one underscore each, so two Greek letters give "__".
    const QList<NamensFall> faelle = {
        {"nur erste Wörter", nurErster(true), {}, "Anna Maria", "de Vries", "Anna.de"},
        {"ganzer Nachname", nurErster(false), {}, "Anna Maria", "de Vries", "Anna.deVries"},
        {"zweite Person",
         nurErster(false),
         {"Anna Maria|de Vries"},
         "Anna Maria",
         "de Vries",
         "Anna.deVries2"},
        {"dritte Person",
         nurErster(false),
         {"Anna Maria|de Vries", "Anna Maria|de Vries"},
         "Anna Maria",
         "de Vries",
         "Anna.deVries3"},
        {"NV zweite Person", nv(100), {"Anna|de Vries"}, "Anna", "de Vries", "deVries2.Anna"},
        {"Maximum 10", maximal(10), {}, "Alexander", "Schmidt", "Al.Schmidt"},
        {"Maximum 8", maximal(8), {}, "Alexander", "Schmidt", "A.Schmid"},
        {"NV", nv(100), {}, "Alexander", "Schmidt", "Schmidt.Alexander"},
        {"NV Maximum 10", nv(10), {}, "Alexander", "Schmidt", "Schmidt.Al"},
        {"über U+0180", nurErster(true), {}, QStringLiteral("Ωμ"), "Olsen", "__.Olsen"},
        {"Bindestrich", nurErster(true), {}, "Lena-Marie", "Olsen", "LenaMarie.Olsen"},
        {"Apostroph und Punkt", nurErster(true), {}, "J.", "O'Neill", "J.ONeill"},
        {"Umlaute vom Server",
         nurErster(true),
         {},
         QStringLiteral("Jörg"),
         QStringLiteral("Müßig"),
         "Joerg.Muessig"},
        {"Zeichenzahl",
         [](TUsernameGenerator &g) {
             // The limits cut each part by itself: Alexander to Ale and Schmidt to Schm.
             g.ZeichenVorname = 3;
             g.ZeichenNachname = 4;
         },
         {},
         "Alexander",
         "Schmidt",
         "Ale.Schm"},
        {"Suffix",
         [](TUsernameGenerator &g) { g.BenutzernameSuffixSchueler = QStringLiteral("@s.example"); },
         {"Alexander|Schmidt"},
         "Alexander",
         "Schmidt",
         "Alexander.Schmidt2@s.example"},
    };
    for (const NamensFall &f : faelle) {
        SCOPED_TRACE(f.was);
        // A new generator per case, since names handed out in one case would otherwise number
        // those of the next.
        auto g = generator();
        f.einstellen(*g);
        // Counted up for each person, because a second call with the same type and ID is refused.
        qint64 id = 1000;
        QString bn, kw;
        for (const QString &p : f.vorher) {
            // The call takes both names by reference and writes the replaced text back, so it
            // needs variables of its own.
            QString vn = p.section(QLatin1Char('|'), 0, 0), nn = p.section(QLatin1Char('|'), 1, 1);
            ASSERT_TRUE(g->BenutzernameErzeugen(QLatin1Char('S'), ++id, vn, nn, bn, kw));
        }
        // Copies, as the call may change them and the case is compared with its own text
        // afterwards.
        QString vn = f.vorname, nn = f.nachname;
        ASSERT_TRUE(g->BenutzernameErzeugen(QLatin1Char('S'), ++id, vn, nn, bn, kw))
            << g->Fehler().toStdString();
        EXPECT_EQ(bn, f.erwartet);
        EXPECT_EQ(kw.size(), 8);
        EXPECT_EQ(g->Personen().back().Benutzername, f.erwartet);
        EXPECT_EQ(g->Personen().back().Vorname, f.vorname); // as handed in
    }
}

TEST_P(UsernameTest, ErsetzungFuerDenAufruferUndBekanntePersonen)
{
    // The two names are input and output at once: with the replacement switched on, the caller
    // gets them back without umlauts.
    auto g = generator();
    QString vn = QStringLiteral("Jörg"), nn = QStringLiteral("Ölmann"), bn, kw;
    ASSERT_TRUE(g->BenutzernameErzeugen(QLatin1Char('L'), 7, vn, nn, bn, kw));
    EXPECT_EQ(vn, "Joerg");
    EXPECT_EQ(nn, "Oelmann");
    // the same person again: refused, nothing changed
    QString vn2 = QStringLiteral("Jörg"), nn2 = QStringLiteral("X"), bn2 = QStringLiteral("frei"), kw2;
    // A person is known by type and ID, not by name. The changed surname "X" therefore does not
    // make this a new one.
    EXPECT_FALSE(g->BenutzernameErzeugen(QLatin1Char('L'), 7, vn2, nn2, bn2, kw2));
    EXPECT_EQ(vn2, QStringLiteral("Jörg"));
    EXPECT_EQ(bn2, "frei");
    // The refused call must not have added an entry.
    EXPECT_EQ(g->Personen().size(), 1u);
    // a student of the same ID is another person
    EXPECT_TRUE(g->BenutzernameErzeugen(QLatin1Char('S'), 7, vn2, nn2, bn2, kw2));
    // The switch concerns just the names returned to the caller. The user name is still built from
    // replaced text, so Ütz Ä gives Uetz.Ae.
    g->SonderzeichenImNamenErsetzen = false;
    QString vn3 = QStringLiteral("Ütz"), nn3 = QStringLiteral("Ä"), bn3, kw3;
    ASSERT_TRUE(g->BenutzernameErzeugen(QLatin1Char('S'), 8, vn3, nn3, bn3, kw3));
    EXPECT_EQ(vn3, QStringLiteral("Ütz"));
    EXPECT_EQ(bn3, "Uetz.Ae");
    // The letter a stays, ä becomes ae and the euro sign becomes an underscore. This works with
    // the switch off as well.
    EXPECT_EQ(g->TextErsetzen(QStringLiteral("aä€")), "aae_");
}

TEST_P(UsernameTest, GespeicherteZugangsdaten)
{
    // Stored in lower case on purpose: the generator would write Anna.deVries, and the two must
    // count as the same name.
    const int taken = credential(QStringLiteral("anna.devries"), QStringLiteral("k1"));
    const int anna =
        schueler(QStringLiteral("de Vries"), QStringLiteral("Anna"), 2, QStringLiteral("-"), taken);
    const int abg = credential(QStringLiteral("Bert.Berg"), QStringLiteral("k2"));
    const int bert = schueler(QStringLiteral("Berg"), QStringLiteral("Bert"), 9, QStringLiteral("-"), abg);
    const int absolvent =
        schueler(QStringLiteral("Cara"), QStringLiteral("C"), 8, QStringLiteral("-"), QVariant());
    const int geloescht =
        schueler(QStringLiteral("Dora"), QStringLiteral("D"), 2, QStringLiteral("+"), QVariant());
    // An assignment whose credential has an empty user name. It stays in the database but does not
    // appear among the loaded persons.
    const int ohne = credential(QStringLiteral(""), QStringLiteral("k3"));
    const int leer = schueler(QStringLiteral("Emil"), QStringLiteral("E"), 2, QStringLiteral("-"), ohne);
    // Teacher 1 is hidden and teacher 2 visible, so one assignment of the two has to go.
    ASSERT_TRUE(
        conn().execute(QStringLiteral("insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname, Sichtbar) "
                                      "values (1, 'A', 'Alt', 'Ada', '-'), (2, 'B', 'Bunt', 'Bea', '+')")));
    const int lk = credential(QStringLiteral("Bea.Bunt"), QStringLiteral("k4"));
    ASSERT_TRUE(
        conn().execute(QStringLiteral("insert into LehrerLernplattform (ID, LehrerID, LernplattformID, "
                                      "CredentialID) values (1, 1, 1, NULL), (2, 2, 1, ?)"),
                       {lk}));

    auto g = generator();
    // Without this the surname would be cut to "de", and the new name could not meet the stored
    // anna.devries.
    g->NurErsterNachname = false;
    ASSERT_TRUE(g->CredentialsHolen()) << g->Fehler().toStdString();
    // Fatal, because the lines below index into the list. Anna and Bea are left, students before
    // teachers.
    ASSERT_EQ(g->Personen().size(), 2u);
    EXPECT_EQ(g->Personen()[0].ID, anna);
    EXPECT_EQ(g->Personen()[0].Typ, QLatin1Char('S'));
    EXPECT_EQ(g->Personen()[0].Vorname, "Anna");
    EXPECT_EQ(g->Personen()[0].Nachname, "de Vries");
    EXPECT_EQ(g->Personen()[1].Typ, QLatin1Char('L'));
    EXPECT_EQ(g->Personen()[1].Benutzername, "Bea.Bunt");
    // leavers, graduates, deleted students and hidden teachers lose the assignment; the
    // credential rows stay
    db::ResultSet rs;
    // IDs are given out in turn from 101, which makes Anna 102 and the student with the empty user
    // name 108. The students 104, 105 and 106 have lost their rows.
    ASSERT_TRUE(conn().select(
        QStringLiteral("select SchuelerID from SchuelerLernplattform order by SchuelerID"), rs));
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[0].value(0).toInt(), anna);
    EXPECT_EQ(rs.rows[1].value(0).toInt(), leer);
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from LehrerLernplattform")).toInt(), 1);
    // All four credentials made above are still there, also the one of the leaver Bert.
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from CredentialsLernplattformen")).toInt(), 4);
    // These IDs are not compared by name; the macro keeps the compiler from warning about them.
    Q_UNUSED(bert)
    Q_UNUSED(absolvent)
    Q_UNUSED(geloescht)

    // the stored name differing only in case is taken; the known student is refused
    QString vn = QStringLiteral("Anna"), nn = QStringLiteral("de Vries"), bn, kw;
    EXPECT_FALSE(g->BenutzernameErzeugen(QLatin1Char('S'), anna, vn, nn, bn, kw));
    ASSERT_TRUE(g->BenutzernameErzeugen(QLatin1Char('S'), 999, vn, nn, bn, kw));
    EXPECT_EQ(bn, "Anna.deVries2");
}

TEST_P(UsernameTest, EinstellungenSpeichernUndLaden)
{
    auto g = generator();
    // empty configuration: the defaults
    EXPECT_EQ(g->Namensfolge, "VN");
    EXPECT_EQ(g->ZeichenVorname, 20);
    EXPECT_EQ(g->ZeichenNachname, 30);
    EXPECT_TRUE(g->NurErsterNachname);
    // Three values are changed so that the saved text can be told from the defaults, which are
    // written along with them.
    g->TrennzeichenName = QStringLiteral("_");
    g->KennwortLaenge = 12;
    g->KennwortMitSonderzeichen = true;
    // The first argument is the suffix for students, the second the one for teachers. The null
    // string arrives as NULL in its column.
    ASSERT_TRUE(g->SaveSettings(QStringLiteral("@schule"), QString()));
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("select Konfiguration, BenutzernameSuffixSchueler, "
                                             "BenutzernameSuffixLehrer from Lernplattformen where ID=1"),
                              rs));
    // Compared as text, so the order of the members and the missing spaces are part of what is
    // expected.
    EXPECT_EQ(rs.rows[0].value(0).toString(),
              R"({"Namensfolge":"VN","ZeichenVorname":20,"ZeichenNachname":30,"TrennzeichenName":"_",)"
              R"("MaximaleLaengeBenutzername":100,"KennwortLaenge":12,"SonderzeichenImNamenErsetzen":true,)"
              R"("NurErsterVorname":true,"NurErsterNachname":true,"KennwortMitSonderzeichen":true})");
    EXPECT_EQ(rs.rows[0].value(1).toString(), "@schule");
    EXPECT_TRUE(rs.rows[0].value(2).isNull());

    // A second generator has none of the values in memory, so what it shows was read from the
    // database.
    auto h = generator();
    EXPECT_EQ(h->TrennzeichenName, "_");
    EXPECT_EQ(h->KennwortLaenge, 12);
    EXPECT_TRUE(h->KennwortMitSonderzeichen);
    EXPECT_EQ(h->BenutzernameSuffixSchueler, "@schule");

    // a member missing reads as empty, 0 or false; a broken text stops the loading
    ASSERT_TRUE(conn().execute(QStringLiteral("update Lernplattformen set Konfiguration=? where ID=1"),
                               {QStringLiteral(R"({"Namensfolge":"NV"})")}));
    // Loading again into the same object replaces the old values: the password length goes from 12
    // to 0, neither kept nor set to the default.
    ASSERT_TRUE(h->SetLernplattformID(1));
    EXPECT_EQ(h->Namensfolge, "NV");
    EXPECT_EQ(h->KennwortLaenge, 0);
    EXPECT_FALSE(h->NurErsterVorname);
    // Valid JSON, but a list and not an object, so it is refused as well. The message names the
    // platform in quotes.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Lernplattformen set Konfiguration=? where ID=1"),
                               {QStringLiteral("[1,2]")}));
    EXPECT_FALSE(h->SetLernplattformID(1));
    EXPECT_TRUE(h->Fehler().contains(QStringLiteral("\"Lernraum\""))) << h->Fehler().toStdString();
}

TEST_P(UsernameTest, EndlosesKuerzenWirdAbgelehnt)
{
    auto g = generator();
    // The suffix alone has 15 characters and the limit is 10, so no shortening of the names could
    // ever reach it.
    g->BenutzernameSuffixSchueler = QStringLiteral("@schule.example");
    g->MaximaleLaengeBenutzername = 10;
    QString vn = QStringLiteral("Alexander"), nn = QStringLiteral("Schmidt"), bn, kw;
    EXPECT_FALSE(g->BenutzernameErzeugen(QLatin1Char('S'), 1, vn, nn, bn, kw));
    // A refused call leaves the outputs empty and adds no person.
    EXPECT_TRUE(bn.isEmpty());
    EXPECT_TRUE(kw.isEmpty());
    EXPECT_TRUE(g->Personen().empty());
    EXPECT_TRUE(g->Fehler().contains(QStringLiteral("Lernraum"))) << g->Fehler().toStdString();
    // the run goes on with the teachers, who have no suffix
    EXPECT_TRUE(g->BenutzernameErzeugen(QLatin1Char('L'), 1, vn, nn, bn, kw));
    EXPECT_EQ(bn, "Al.Schmidt");
    // The password just made must not show up in the error text.
    EXPECT_FALSE(g->Fehler().contains(kw));
}

// The server of the suite is started once for both kinds, as they belong to one instantiated
// suite.
INSTANTIATE_TEST_SUITE_P(Datenbanken, UsernameTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// The password maker is static, so this test needs neither a database nor the server.
TEST(Kennwort, AufbauUeberZehntausend)
{
    for (bool sonder : {false, true}) {
        SCOPED_TRACE(sonder);
        QSet<QChar> gesehen;
        int mitGross = 0, mitSonder = 0;
        for (int i = 0; i < 10000; ++i) {
            const QString k = TUsernameGenerator::KennwortErzeugen(8, sonder);
            ASSERT_EQ(k.size(), 8);
            int gross = 0, sz = 0;
            // Sorts each character into upper case, special or the rest, and the rest has to be a
            // to z or 0 to 9.
            for (QChar c : k) {
                gesehen.insert(c);
                if (c.isUpper())
                    ++gross;
                else if (QStringLiteral("$!#").contains(c))
                    ++sz;
                else
                    ASSERT_TRUE((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                (c >= QLatin1Char('0') && c <= QLatin1Char('9')));
            }
            ASSERT_LE(gross, 1);
            ASSERT_LE(sz, sonder ? 1 : 0);
            mitGross += gross;
            mitSonder += sz;
        }
        // every character of the allowed classes turns up over so many draws
        EXPECT_EQ(gesehen.size(), 26 + 26 + 10 + (sonder ? 3 : 0));
        // A password has at most one capital, so the sum is also the number of passwords with one.
        // More than half must have it.
        EXPECT_GT(mitGross, 5000);
        EXPECT_EQ(mitSonder > 0, sonder);
    }
    // A length of zero or below gives an empty password and no error.
    EXPECT_TRUE(TUsernameGenerator::KennwortErzeugen(0, true).isEmpty());
    EXPECT_TRUE(TUsernameGenerator::KennwortErzeugen(-3, false).isEmpty());
}

} // namespace
