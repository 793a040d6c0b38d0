// The general rule set over a small school with one student per rule, on the school database of
// an in-process ovrak-server (SQLite file or the MariaDB test server), with the regulation options
// and subject catalogues fetched from that server over HTTPS; and tessil-rules over the same file.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "rules/pruefungsalgorithmus.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/testsupport/testsupport.h"

using namespace rules;

namespace {

// Stored as Benutzername in schule(), then used to sign in by optionenHolen() and by the
// --benutzer argument of the command-line test, so all three stay in step through this one
// constant.
const QString kLogin = QStringLiteral("Admin");
// Only its hash goes into Credentials. The plain text is sent by the REST handler and reaches the
// tessil-rules process through TESSIL_KENNWORT, not as an argument.
const QString kPassword = QStringLiteral("Regel-Kennwort 1");

// Subject: ID, abbreviation, statistics key, certificate name, language, written, group number.
struct Fach
{
    // Also bound as Sortierung and as Fach_ID of the grade rows. The tests name subjects by these
    // numbers (Fach_ID 1 to 3 in SchuelerZP10, 6 and 7 in the long-name update), so renumbering
    // the table means changing them too.
    int id;
    const char *krz, *stat, *name, *sprache, *schriftlich;
    int gruppe;
};
// The apostrophe and the trailing backslash must reach the result text and the re-examination
// list as they are; the long names make that list longer than its column.
const Fach kFaecher[] = {
    {1, "D", "D", "Deutsch", "-", "+", 110},
    {2, "M", "M", "Mathematik", "-", "+", 700},
    {3, "E", "E", "Englisch", "+", "+", 100},
    {4, "F", "F6", "Französisch", "+", "-", 100},
    {5, "BI", "BI", "Bio'logie\\", "-", "-", 200},
    {6, "GE", "GE", "Geschichte", "-", "-", 300},
    {7, "KU", "KU", "Kunst", "-", "-", 500},
    {8, "SP", "SP", "Sport", "-", "-", 600},
    {9, "PH", "PH", "Physik", "-", "-", 200},
    {10, "FOE", "FÖ", "Förderunterricht", "-", "-", 1400},
    {11, "EK", "EK", "Erdkunde mit einem sehr langen Zeugnisnamen", "-", "-", 300},
    {12, "MU", "MU", "Musik mit einem sehr langen Zeugnisnamen", "-", "-", 500},
};

// One student: the rule the options lead to, and the grades (subject abbreviation=grade, a "!"
// marks a deficit without warning, a course kind follows after ":").
struct Schueler
{
    // Also the ID of the student's own class; ten times this value is the ID of the term row, so
    // 102 owns row 1020. The values 998 and 999 must stay free: the command-line test inserts the
    // first and expects the second not to exist.
    int id;
    // schulform selects the engine in ausfuehren(); gliederung, jahrgang and pruefOrdnung go into
    // the term row. noten is split at single spaces, so a double space would give an entry without
    // a subject and fail the lookup in schule().
    const char *name, *schulform, *gliederung, *jahrgang, *pruefOrdnung, *noten;
    // nullptr is stored as NULL, which is not the same as a grade 0.
    const char *gs, *nw; // learning-area grades
};
// Order matters within a school form: ausfuehren() passes the IDs in this sequence, and the
// rollback test relies on 102 and 104 standing on either side of 103. Each row here needs a row in
// kErwartungen to have its outcome checked.
const Schueler kSchueler[] = {
    // KV5: promoted without a look at the grades
    {101, "Kv", "GY", "GY", "05", "GY/APO-SI05", "D=3 M=5 E=2", nullptr, nullptr},
    // V6-10: one 5 in mathematics, German 2 compensates
    {102, "Ausgleich", "GY", "GY", "08", "GY/APO-SI05", "D=2 M=5 E=3 F=3 BI=3 GE=3 KU=2 SP=1 FOE=6", nullptr,
     nullptr},
    // V6-10: three other deficits, each one a re-examination subject
    {103, "Nachpruefung", "GY", "GY", "08", "GY/APO-SI05", "D=3 M=3 E=3 F=3 BI=5 GE=5 KU=5 SP=2", nullptr,
     nullptr},
    // V6-10 in grade 10, promoted: the key of the upper-school entitlement
    {104, "Oberstufe", "GY", "GY", "10", "GY/APO-SI05", "D=2 M=2 E=2 F=3 BI=2 GE=2 KU=2 SP=2", "2", "2"},
    // V6-10: German missing
    {105, "OhneDeutsch", "GY", "GY", "07", "GY/APO-SI05", "M=3 E=3 F=3 BI=3", nullptr, nullptr},
    // R V6: promoted; a 5 in the second language does not count in grade 6
    {201, "RSechs", "R", "R", "06", "R/APO-SI05", "D=3 M=3 E=3 F=5 BI=3 SP=2", nullptr, nullptr},
    // R V7-9 in grade 9, promoted: the leaving certificate with first qualification
    {202, "RNeun", "R", "R", "09", "R/APO-SI05", "D=3 M=3 E=3 F=3:WP1FS BI=3 GE=3 SP=2", "3", "3"},
    // R grade 10: MSA missed without a re-examination subject: EESA is written as reached
    {203, "RZehn", "R", "R", "10", "R/APO-SI05", "D=4 M=4 E=5 F=4:WP1FS BI=4 GE=4 KU=4 SP=2", "4", "4"},
    // H V6-8: a 6 in German
    {301, "HAcht", "H", "H", "08", "H/APO-SI05", "D=6 M=3 E=3 BI=3 GE=3 SP=2", nullptr, nullptr},
    // H grade 9 (10A/10B): promoted with good extended courses
    {302, "HNeun", "H", "H", "09", "H/APO-SI05", "D=2 M=2:E E=2:E BI=2 GE=2 KU=2 SP=2", "2", "2"},
    // Class 10 type B: MSA and MSAQ
    {303, "HZehnB", "H", "H", "10", "H/APO-SI05/10B", "D=2 M=2:E E=2:E BI=2 GE=2 KU=2 SP=2", "2", "2"},
    // Gesamtschule grade 10: the prognosis-based qualification
    {401, "GeZehn", "GE", "GE", "10", "GE/APO-SI05", "D=3:E M=3:G E=3:E F=3:WP BI=3 GE=3 KU=3 SP=2", "3",
     "3"},
};

struct Erwartung
{
    // The student ID from kSchueler; abschnitt() turns it into the ID of the term row.
    int id;
    const char *versetzung; // nullptr: no mark
    // nullptr leaves AbschlussArt unchecked, as for 401.
    const char *abschlussArt;
    // Unlike abschlussArt, nullptr here is a demand: the column must be empty. A value ending in
    // "/" is compared as a prefix, so 401 accepts any qualification key that begins with
    // "GE/APO-SI05/".
    const char *abschluss;
    // It may be just a part of a line, as the text is also searched as a whole; nullptr skips this
    // check but not the one for the disclaimer.
    const char *meldung; // a line of the student's result text
};
const Erwartung kErwartungen[] = {
    {101, "V", "0", nullptr, "Erprobungsstufe: Wechsel in Klasse 6"},
    {102, "V", "0", nullptr, "5 in Mathematik, Ausgleichsfach Deutsch"},
    {103, "NP", "0", nullptr, "Bio'logie\\ ist mögliches Nachprüfungsfach"},
    {104, "V", "1", "GY/APO-SI05/MSAQ-E", "Berechtigung zum Besuch der Einführungsphase (G9) erreicht"},
    {105, "N", "0", nullptr, "Deutsch fehlt"},
    {201, "V", "0", nullptr, "Versetzt!"},
    {202, "V", "1", "R/APO-SI05/AGZ_MESA_MV",
     "Abgangszeugnis mit Gleichstellung zum Ersten Schulabschluss (mit Versetzungsvermerk) erreicht"},
    {203, "A", "3", "R/APO-SI05/EESA", "Französisch ist mögliches Nachprüfungsfach"},
    {301, "N", "0", nullptr, "6 in Deutsch"},
    {302, "V", "1", "H/APO-SI05/V9(10B)_ESA", "Versetzt nach 10B"},
    {303, "A", "1", "H/APO-SI05/MSAQ-E", nullptr},
    {401, "A", nullptr, "GE/APO-SI05/", nullptr},
};

// The parameter picks the backend: false for SQLite, true for MariaDB. Each test gets a new
// server, schema and fixture from SetUp(), so what one test writes is not there for the next. The
// tests read and change the school database directly through m_con, and the engines work on that
// same connection.
class RegelnDbTest : public ::testing::TestWithParam<bool>
{
protected:
    // The order is fixed: the server must run before the schema can be created, the schema must be
    // registered before m_con can be opened on it, and schule() must have stored the account
    // before optionenHolen() signs in with it. A fatal failure or a skip in here keeps the test
    // body from running.
    void SetUp() override
    {
        if (GetParam()) {
            if (!m_maria.available())
                GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
            m_server = std::make_unique<::test::TestServer>(m_maria.account());
            m_schema = m_maria.name();
        } else {
            m_server = std::make_unique<::test::TestServer>();
            m_schema = QStringLiteral("regelschule");
        }
        QString error;
        ASSERT_TRUE(m_server->start(&error)) << error.toStdString();
        // The database user is "u" plus the last ten characters of the schema name: "regelschule"
        // has eleven, so it becomes "uegelschule". For MariaDB this keeps the user name tied to
        // the name of the test schema while limiting its length to eleven.
        auto res = m_server->rootClient()->Post(
            "/api/schema/root/create/" + m_schema.toStdString(),
            nlohmann::json{{"user", "u" + m_schema.right(10).toStdString()}, {"password", "Db-Kennwort 1"}}
                .dump(),
            "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        // The registry entry made by the create call tells the server's database layer how to
        // reach the schema, so the same code opens m_con for both backends.
        ovrak::SchemaEntry entry;
        ASSERT_TRUE(m_server->server().registry().find(m_schema, &entry));
        ASSERT_TRUE(m_server->server().databases().open(entry, m_con));
        m_datei = m_server->server().registry().sqliteFile(m_schema);
        schule();
        optionenHolen();
    }

    // Values are bound to the question marks and need no quoting, which is how the apostrophe and
    // the backslash of subject 5 get into the table unchanged. A failing statement marks the test
    // as failed, but ASSERT_TRUE returns only from this helper, not from its caller.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        ASSERT_TRUE(m_con.execute(sql, params))
            << sql.toStdString() << ": " << m_con.lastErrorText().toStdString();
    }

    // Fills the empty schema from the top down: account, school and term, subjects, then for each
    // student a grade level, a class, the student, the term row, the grades and the language
    // sequence. The rows written later refer to IDs of the earlier ones.
    void schule()
    {
        exec(QStringLiteral("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (1, ?, ?)"),
             {kLogin, ovrak::hashPassword(kPassword, 4)});
        exec(QStringLiteral("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (1, 'Admin')"));
        // Joins the two rows before it into one administrator: Allgemein_ID and CredentialID both
        // point to ID 1.
        exec(QStringLiteral(
            "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES (1, 0, 1, 1, 1)"));
        // ID 11 is the current term everywhere: the school row and all term rows refer to it, and
        // the engines get it through setSJA_ID(11). It is the second of the two sections a year
        // has here.
        exec(QStringLiteral("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (11, 2026, 2)"));
        // The school is stored as GY although its students belong to four school forms;
        // ausfuehren() therefore names the form for each engine itself.
        exec(QStringLiteral(
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, SchulformNr, "
            "Schuljahresabschnitts_ID, AnzahlAbschnitte) VALUES (1, '100001', 'GY', '20', 11, 2)"));
        exec(QStringLiteral("INSERT INTO EigeneSchule_Schulformen (ID, SGL) VALUES (1, 'GY')"));
        for (const Fach &f : kFaecher)
            exec(QStringLiteral(
                     "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, ZeugnisBez, IstSprache, "
                     "IstSchriftlich, Zeugnisdatenquelle_ID, Sortierung) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {f.id, QString::fromUtf8(f.krz), QString::fromUtf8(f.stat), QString::fromUtf8(f.name),
                  QString::fromUtf8(f.sprache), QString::fromUtf8(f.schriftlich), f.gruppe, f.id});
        // Both counters run on across all students, since the IDs must be unique in their tables.
        // Each student adds a grade-level row, so level "08" exists three times, with the IDs 2, 3
        // and 9 for the students 102, 103 and 301.
        int jahrgangId = 0, leistungId = 0;
        for (const Schueler &s : kSchueler) {
            const QString jg = QString::fromLatin1(s.jahrgang);
            exec(QStringLiteral("INSERT INTO EigeneSchule_Jahrgaenge (ID, ASDJahrgang) VALUES (?, ?)"),
                 {++jahrgangId, jg});
            const QString klasse = jg + QStringLiteral("x");
            exec(QStringLiteral("INSERT INTO Klassen (ID, Klasse) VALUES (?, ?)"), {s.id, klasse});
            exec(QStringLiteral(
                     "INSERT INTO Schueler (ID, Name, Vorname, Volljaehrig) VALUES (?, ?, 'Kim', '-')"),
                 {s.id, QString::fromLatin1(s.name)});
            // The tests build on this factor: abschnitt() repeats it, and the literals 1020 and
            // 2030 in the SQL of the tests are the term rows of 102 and 203.
            const int la = s.id * 10;
            // The term row carries what selects the rule: grade level, Gliederung and
            // PruefOrdnung. The result columns read later, such as VersetzungKrz and Abschluss,
            // are left out here, so a value found in them after a run came from the engine.
            exec(QStringLiteral(
                     "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                     "Klassen_ID, Jahrgang_ID, ASDJahrgang, ASDSchulgliederung, PruefOrdnung, WechselNr, "
                     "Wiederholung, Gesamtnote_GS, Gesamtnote_NW) VALUES (?, ?, 11, ?, ?, ?, ?, ?, 0, '-', "
                     "?, ?)"),
                 {la, s.id, s.id, jahrgangId, jg, QString::fromLatin1(s.gliederung),
                  QString::fromUtf8(s.pruefOrdnung),
                  s.gs ? QVariant(QString::fromLatin1(s.gs).toInt()) : QVariant(),
                  s.nw ? QVariant(QString::fromLatin1(s.nw).toInt()) : QVariant()});
            // "F=3:WP1FS" gives subject F, grade 3 and course kind WP1FS; "D=3" has no colon and
            // gets the course kind PUK.
            for (const QString &n : QString::fromLatin1(s.noten).split(QLatin1Char(' '))) {
                const QString krz = n.section(QLatin1Char('='), 0, 0);
                QString note = n.section(QLatin1Char('='), 1).section(QLatin1Char(':'), 0, 0);
                const QString kursart =
                    n.contains(QLatin1Char(':')) ? n.section(QLatin1Char(':'), 1) : QStringLiteral("PUK");
                // Has to be read before the mark is removed below: "5!" gives false here and is
                // then stored as plain "5".
                const bool gemahnt = !note.endsWith(QLatin1Char('!'));
                note.remove(QLatin1Char('!'));
                int fachId = 0;
                // An abbreviation that is not in kFaecher leaves fachId at 0, and the assertion
                // after the loop then ends schule(), so a typing error in noten shows up as a
                // fixture failure and not as a wrong promotion.
                for (const Fach &f : kFaecher)
                    if (krz == QLatin1String(f.krz))
                        fachId = f.id;
                ASSERT_GT(fachId, 0) << krz.toStdString();
                // Warnung becomes "+" only for a grade of 5 or 6 without the mark: "M=5" is stored
                // with "+", "D=3" with "-". Kursart and Warnung are text columns read by the rules
                // together with the grade.
                exec(QStringLiteral(
                         "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, Kursart, "
                         "Warnung, AufZeugnis, Sortierung) VALUES (?, ?, ?, ?, ?, ?, '+', ?)"),
                     {++leistungId, la, fachId, note, kursart, gemahnt && note.toInt() >= 5 ? "+" : "-",
                      fachId});
            }
            // Every student gets both languages, English from grade 5 and French from grade 6 as
            // the second, whether or not noten holds a French grade. The student ID is bound
            // twice, once for each row.
            exec(QStringLiteral(
                     "INSERT INTO SchuelerSprachenfolge (Schueler_ID, Sprache, ASDJahrgangVon, "
                     "ReihenfolgeNr, Referenzniveau) VALUES (?, 'E', '05', 1, 'A2'), (?, 'F', '06', 2, "
                     "'A2')"),
                 {s.id, s.id});
        }
    }

    // As the program signs in: the subject and group catalogues and the regulation options of
    // the school forms the fixture uses, over HTTPS with basic authentication.
    void optionenHolen()
    {
        // The handler lives only for this call; what it fetches stays in the tables of m_rest,
        // which ausfuehren() and the ZP10 test hand to the engines. Address, schema, CA file and
        // account must all be set before the first request.
        rest::TTessilRESTHandler handler;
        handler.FServer = QStringLiteral("https://127.0.0.1:%1/").arg(m_server->server().port());
        handler.FSchema = m_schema;
        // The certificate of the test server is its own, so it has to be added as a trusted CA
        // before HTTPS requests to it can succeed.
        ASSERT_TRUE(handler.AddTrustedCaFile(m_server->server().certificateFile()));
        handler.SetUserData(kLogin, kPassword);
        ASSERT_TRUE(handler.KatalogdatenHolen(QStringLiteral("Fach"), *m_rest.mtblASDZulFaecher));
        ASSERT_TRUE(handler.KatalogdatenHolen(QStringLiteral("Fachgruppe"), *m_rest.mtblFachgruppen));
        // The last argument is a list with each form in single quotes, while the form before it is
        // a plain value. The list must cover the forms that ausfuehren() runs through.
        ASSERT_TRUE(handler.PruefungOrd_OptionenHolen(*m_rest.mtblPruefOrd_Optionen, QStringLiteral("GE"),
                                                      QStringLiteral("'GY','R','H','GE'")))
            << handler.FFehlerMeldungen.join(QLatin1Char('|')).toStdString();
        // A lower bound, not an exact count: it stops the test here when hardly any options came
        // back, before the rules give misleading results.
        ASSERT_GT(m_rest.mtblPruefOrd_Optionen->recordCount(), 30);
    }

    // Runs the students of each school form on an engine of that form; the lines shown.
    QStringList ausfuehren(TPruefWriter *writer = nullptr)
    {
        QStringList alle;
        // The display function is static and so shared by all engines. This one holds a reference
        // to the local list, so it must be taken out again before the function returns; otherwise
        // a later message would write to a list that no longer exists.
        TPruefungsAlgorithmus::setMeldungenAnzeige(
            [&alle](const QStringList &l, const QString &) { alle << l; });
        // One engine per school form, each with all its students in one call: for GY the ID list
        // is "101,102,103,104,105".
        for (const char *sf : {"GY", "R", "H", "GE"}) {
            QStringList ids;
            for (const Schueler &s : kSchueler)
                if (qstrcmp(s.schulform, sf) == 0)
                    ids << QString::number(s.id);
            // The checks in this function are EXPECT, since ASSERT cannot be used where a value is
            // returned. A missing engine leaves the loop by break, so that the display function is
            // still reset below.
            auto algo = PruefungsAlgorithmusNeu(QString::fromLatin1(sf), QString(), &m_con, &m_rest);
            EXPECT_TRUE(algo);
            if (!algo)
                break;
            algo->setSJA_ID(11);
            algo->setAnzahlAbschnitte(2);
            if (writer)
                algo->setWriter(writer);
            // The text returned is not looked at; the tests read the outcome from the database.
            // Ausfuehren must report success even in the test where the write for student 103
            // fails.
            QString ergebnis;
            EXPECT_TRUE(algo->Ausfuehren(true, ids.join(QLatin1Char(',')), ergebnis));
        }
        TPruefungsAlgorithmus::setMeldungenAnzeige({});
        return alle;
    }

    QVariant wert(const QString &sql, const QVariantList &params = {}) { return m_con.scalar(sql, params); }
    // The column name is put into the statement as text because a column cannot be bound as a
    // parameter; callers pass literals only. The row ID follows the factor of ten set in schule().
    QVariant abschnitt(const char *spalte, int schueler)
    {
        return wert(QStringLiteral("SELECT %1 FROM SchuelerLernabschnittsdaten WHERE ID=?")
                        .arg(QLatin1String(spalte)),
                    {schueler * 10});
    }

    ::test::MariaDbTestSchema m_maria;
    // Members are destroyed in reverse order, so m_rest and m_con go first, then the server, and
    // the MariaDB test schema declared above it last. Moving m_con above the server would leave
    // the connection alive after the server is gone.
    std::unique_ptr<::test::TestServer> m_server;
    QString m_schema, m_datei;
    db::Connection m_con;
    rest::TDM_REST m_rest;
};

} // namespace

TEST_P(RegelnDbTest, EachRuleWritesItsMarkQualificationAndResultText)
{
    ausfuehren();
    for (const Erwartung &e : kErwartungen) {
        SCOPED_TRACE(e.id);
        const QVariant vk = abschnitt("VersetzungKrz", e.id);
        if (e.versetzung) {
            EXPECT_EQ(vk.toString(), QString::fromLatin1(e.versetzung));
        } else {
            EXPECT_TRUE(vk.isNull() || vk.toString().isEmpty()) << vk.toString().toStdString();
        }
        if (e.abschlussArt) {
            EXPECT_EQ(abschnitt("AbschlussArt", e.id).toString(), QString::fromLatin1(e.abschlussArt));
        }
        const QString abschluss = abschnitt("Abschluss", e.id).toString();
        if (!e.abschluss) {
            EXPECT_TRUE(abschluss.isEmpty()) << abschluss.toStdString();
        } else if (QString::fromLatin1(e.abschluss).endsWith(QLatin1Char('/'))) {
            EXPECT_TRUE(abschluss.startsWith(QLatin1String(e.abschluss))) << abschluss.toStdString();
        } else {
            EXPECT_EQ(abschluss, QString::fromLatin1(e.abschluss));
        }
        const QString text = abschnitt("PruefAlgoErgebnis", e.id).toString();
        EXPECT_TRUE(text.startsWith(TPruefungsAlgorithmus::Disclaimer)) << text.toStdString();
        if (e.meldung) {
            EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(QString::fromUtf8(e.meldung)) ||
                        text.contains(QString::fromUtf8(e.meldung)))
                << text.toStdString();
        }
    }
    // Written only by a promotion that looked for re-examination subjects; the name as it is.
    EXPECT_TRUE(abschnitt("MoeglNPFaecher", 103).toString().contains(QStringLiteral("Bio'logie\\")));
    // A subject of group 1400 is not judged: the 6 in support lessons stops nobody.
    EXPECT_FALSE(abschnitt("PruefAlgoErgebnis", 102).toString().contains(QStringLiteral("Förderunterricht")));
    // Leaving kind of a reached qualification, with the grade level it was reached in; a missed
    // one keeps the highest reached before (203: EESA reached, MSA missed).
    EXPECT_FALSE(wert(QStringLiteral("SELECT Entlassart FROM Schueler WHERE ID=203")).toString().isEmpty());
    EXPECT_FALSE(wert(QStringLiteral("SELECT Entlassjahrgang_ID FROM Schueler WHERE ID=203")).isNull());
    // Student 202 reaches a qualification as well, but is promoted with "V" and stays at the
    // school, so no leaving kind may be written.
    EXPECT_TRUE(wert(QStringLiteral("SELECT Entlassart FROM Schueler WHERE ID=202")).toString().isEmpty());
}

TEST_P(RegelnDbTest, AValueTooLongRollsBackOnlyThatStudentAndIsListed)
{
    // Three re-examination subjects of student 103, two with long names: the list exceeds
    // MoeglNPFaecher (255).
    exec(QStringLiteral("UPDATE EigeneSchule_Faecher SET ZeugnisBez=? WHERE ID IN (6, 7)"),
         {QString(150, QLatin1Char('x'))});
    // Subjects 6 and 7 now have names of 150 characters each, so the two alone make 300 and pass
    // the limit of 255 before the third subject or any separator is counted.
    if (m_con.kind() == db::DriverKind::SQLite) {
        // SQLite keeps text of any length; the column's width as the MariaDB server enforces it.
        exec(QStringLiteral("CREATE TRIGGER moeglnp_breite BEFORE UPDATE OF MoeglNPFaecher ON "
                            "SchuelerLernabschnittsdaten WHEN length(NEW.MoeglNPFaecher) > 255 "
                            "BEGIN SELECT RAISE(ABORT, 'Data too long for column MoeglNPFaecher'); END"));
    }
    const QStringList zeilen = ausfuehren();
    // Student 103 wrote nothing; the students before and after it are written.
    EXPECT_TRUE(abschnitt("VersetzungKrz", 103).isNull());
    // Together with the other two null checks this shows that the whole row of the student was
    // taken back, not just the column that was too long.
    EXPECT_TRUE(abschnitt("PruefAlgoErgebnis", 103).isNull());
    EXPECT_TRUE(abschnitt("AbschlussArt", 103).isNull());
    EXPECT_EQ(abschnitt("VersetzungKrz", 102).toString(), QStringLiteral("V"));
    EXPECT_EQ(abschnitt("VersetzungKrz", 104).toString(), QStringLiteral("V"));
    // The column name is what the error texts of both backends have in common: the trigger's
    // message contains it on purpose, and MariaDB names the column when data is too long. Changing
    // the trigger text without it would leave this filter empty.
    const QStringList fehler = zeilen.filter(QStringLiteral("MoeglNPFaecher"), Qt::CaseInsensitive);
    EXPECT_EQ(fehler.size(), 1) << zeilen.join(QLatin1Char('\n')).toStdString();
    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the
    // engine has to end it itself; a transaction still open here would also hold the writes for
    // the following students.
    EXPECT_FALSE(m_con.inTransaction());
}

TEST_P(RegelnDbTest, FinalGradesOfGradeTenAreWritten)
{
    // Three cases for student 203: subject 1 with grades 2 and 5, subject 2 with 3 and 3, and
    // subject 3 with 4 and 4 plus a voluntary oral examination that already has its grade 2.
    exec(QStringLiteral(
        "INSERT INTO SchuelerZP10 (ID, Schueler_ID, Fach_ID, Schuljahresabschnitts_ID, Vornote, "
        "NoteSchriftlich, MdlPruefung, MdlPruefungFW, NoteMuendlich) VALUES "
        "(1, 203, 1, 11, '2', '5', '-', '-', NULL), (2, 203, 2, 11, '3', '3', '-', '-', NULL), "
        "(3, 203, 3, 11, '4', '4', '-', '+', '2')"));
    auto algo = PruefungsAlgorithmusNeu(QStringLiteral("R"), QString(), &m_con, &m_rest);
    ASSERT_TRUE(algo);
    algo->setSJA_ID(11);
    algo->setAnzahlAbschnitte(2);
    // Swallows the messages. It captures nothing, so it stays valid even if an assertion ends the
    // test before the reset further down.
    TPruefungsAlgorithmus::setMeldungenAnzeige([](const QStringList &, const QString &) {});
    auto zp10 = [&](int fach, const char *spalte) {
        return wert(QStringLiteral("SELECT %1 FROM SchuelerZP10 WHERE Schueler_ID=203 AND Fach_ID=?")
                        .arg(QLatin1String(spalte)),
                    {fach});
    };
    QString ergebnis;
    // The three modes build on each other: M decides who needs an oral examination, A works out
    // the final grades from the grades entered, and U carries them into the subject rows.
    ASSERT_TRUE(algo->AusfuehrenZP10(true, QStringLiteral("203"), ergebnis, QLatin1Char('M')));
    EXPECT_EQ(zp10(1, "MdlPruefung").toString(), QStringLiteral("+")); // 2 and 5: three apart
    EXPECT_EQ(zp10(2, "MdlPruefung").toString(), QStringLiteral("-"));
    EXPECT_EQ(zp10(3, "NoteMuendlich").toString(), QStringLiteral("2")); // voluntary, kept
    // Mode M has just marked subject 1 for an oral examination, so its grade is entered before
    // mode A is asked for a final grade.
    exec(QStringLiteral("UPDATE SchuelerZP10 SET NoteMuendlich='3' WHERE ID=1"));
    ASSERT_TRUE(algo->AusfuehrenZP10(true, QStringLiteral("203"), ergebnis, QLatin1Char('A')));
    for (int fach : {1, 2, 3})
        EXPECT_FALSE(zp10(fach, "NoteAbschluss").toString().isEmpty()) << fach;
    EXPECT_EQ(zp10(2, "NoteAbschluss").toString(), QStringLiteral("3"));
    // The fixture gave student 203 a 4 in mathematics, while the final grade of subject 2 is 3.
    // The comparison below can therefore hold only if mode U replaced the grade in the subject
    // row.
    ASSERT_TRUE(algo->AusfuehrenZP10(true, QStringLiteral("203"), ergebnis, QLatin1Char('U')));
    TPruefungsAlgorithmus::setMeldungenAnzeige({});
    // The final grades reach the term's subject rows.
    EXPECT_EQ(wert(QStringLiteral(
                       "SELECT NotenKrz FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=2030 AND Fach_ID=2"))
                  .toString(),
              zp10(2, "NoteAbschluss").toString());
}

TEST_P(RegelnDbTest, CommandLineWritesOnlyWhenAskedAndNamesWhatItCannotRun)
{
    // The SQLite file directly; the MariaDB schema through a connection file.
    QTemporaryDir tmp;
    QStringList datenbank{QStringLiteral("--db"), m_datei};
    const bool sqlite = m_con.kind() == db::DriverKind::SQLite;
    if (!sqlite) {
        const ovrak::MariaDbAccount konto = m_maria.account();
        const QString con = tmp.filePath(QStringLiteral("schule.con"));
        ASSERT_TRUE(TTessilConnector::CreateConnectionfile(con, konto.host, m_schema, konto.user,
                                                           konto.password, QString(), konto.port));
        datenbank = {QStringLiteral("--verbindung"), con};
    }
    // The school's database as the command line left it.
    auto nachgelesen = [&](const QString &sql) -> QVariant {
        // For SQLite m_con is closed by the time this runs, so each reading opens a connection of
        // its own that is gone again when the lambda returns. A file that cannot be opened gives
        // an empty value, which reads as "not written".
        if (!sqlite)
            return m_con.scalar(sql);
        db::Connection c;
        db::ConnectionParams cp;
        cp.kind = db::DriverKind::SQLite;
        cp.database = m_datei;
        return c.open(cp) ? c.scalar(sql) : QVariant();
    };
    const QString ca = m_server->server().certificateFile();
    QProcess p;
    // Set once on p and kept for each later start. The child gets the full environment of the test
    // plus the password.
    p.setProcessEnvironment([&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSIL_KENNWORT"), kPassword);
        return env;
    }());
    const QStringList server = {
        QStringLiteral("--server"),   QStringLiteral("https://127.0.0.1:%1").arg(m_server->server().port()),
        QStringLiteral("--schema"),   m_schema,
        QStringLiteral("--ca-datei"), ca,
        QStringLiteral("--benutzer"), kLogin};
    // A student without a term row in the current term.
    exec(QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname) VALUES (998, 'Ohne', 'Abschnitt')"));
    // From here on the child processes work on the file, so the test gives up its own connection
    // first. Fixture rows that need m_con have to be inserted before this line.
    if (sqlite)
        m_con.close();
    // The writing case must stay last. All cases look at the same term row 1020, and once it holds
    // "V", a case that expects nothing written would fail.
    const struct
    {
        QStringList args;
        int exitCode;
        // Looked for anywhere in the standard output, where the messages about unusable student
        // IDs are expected too; the failures tested after the loop are expected on standard error.
        const char *ausgabe;
        // Whether term row 1020 must hold "V" after the run. In the table it is true just for the
        // case with --schreiben; the case with --kataloge shows the UPDATE with its values but
        // must leave the row alone.
        bool geschrieben;
    } faelle[] = {
        {QStringList{"versetzung"} + datenbank + QStringList{"102"} + server, 0,
         "5 in Mathematik, Ausgleichsfach Deutsch", false},
        {QStringList{"versetzung"} + datenbank + QStringList{"102", "999", "x"} + server, 2,
         "Einen Schüler mit der ID 999 gibt es nicht.", false},
        {QStringList{"versetzung"} + datenbank + QStringList{"102", "999", "x"} + server, 2,
         "Ungültige Schüler-ID \"x\".", false},
        {QStringList{"versetzung"} + datenbank + QStringList{"998", "102"} + server, 2,
         "Für den Schüler 998 gibt es keinen Lernabschnitt im aktuellen Abschnitt.", false},
        {QStringList{"versetzung"} + datenbank + QStringList{"102", "--kataloge", TESSIL_CATALOGUE_DIR}, 0,
         "SET VersetzungKrz=? WHERE ID=?  [\"V\", \"1020\"]", false},
        {QStringList{"versetzung"} + datenbank + QStringList{"--schreiben", "102"} + server, 0, "Versetzt!",
         true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.args.join(QLatin1Char(' ')).toStdString());
        p.start(QStringLiteral(TESSIL_RULES_EXE), f.args);
        // Sixty seconds at most. p is used again for the next case, so the process must have ended
        // before the loop goes on.
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), f.exitCode) << out.toStdString() << p.readAllStandardError().toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(f.ausgabe))) << out.toStdString();
        EXPECT_EQ(
            nachgelesen(QStringLiteral("SELECT VersetzungKrz FROM SchuelerLernabschnittsdaten WHERE ID=1020"))
                    .toString() == QLatin1String("V"),
            f.geschrieben);
    }
    // A server that does not answer: a German message, no crash.
    p.start(QStringLiteral(TESSIL_RULES_EXE),
            QStringList{"versetzung"} + datenbank +
                QStringList{"--server", "https://127.0.0.1:9", "--schema", m_schema, "--ca-datei", ca,
                            "--benutzer", kLogin});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Exit code 1 means that the run as a whole did not take place, while the cases above expect 2
    // when single student IDs could not be used.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("nicht erreichbar")));
    // Oral grades already entered: mode M needs --ja.
    {
        // SQLite needs a new connection because m_con was closed above; MariaDB goes on using
        // m_con. The block ends the life of this connection before the next process starts on the
        // file.
        db::Connection eigene;
        db::Connection &c = sqlite ? eigene : m_con;
        db::ConnectionParams cp;
        cp.kind = db::DriverKind::SQLite;
        cp.database = m_datei;
        // Opens only for SQLite: with MariaDB the first operand is already true and open() is not
        // called.
        ASSERT_TRUE(!sqlite || eigene.open(cp));
        ASSERT_TRUE(c.execute(QStringLiteral(
            "INSERT INTO SchuelerZP10 (ID, Schueler_ID, Fach_ID, Schuljahresabschnitts_ID, Vornote, "
            "NoteSchriftlich, "
            "MdlPruefung, MdlPruefungFW, NoteMuendlich) VALUES (1, 203, 1, 11, '2', '5', '+', '-', '3'), "
            "(2, 203, 2, 11, '3', '3', '-', '-', NULL), (3, 203, 3, 11, '4', '4', '-', '-', NULL)")));
    }
    // One oral grade, the 3 in subject 1, is enough for mode M to stop with exit code 1 and name
    // the option that confirms it.
    p.start(QStringLiteral(TESSIL_RULES_EXE),
            QStringList{"zp10", "--modus", "M"} + datenbank + QStringList{"203"} + server);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("--ja")));
    // The same call with --ja goes through and prints its UPDATE. As --schreiben is not given,
    // this checks the statement shown, not a change in the table.
    p.start(QStringLiteral(TESSIL_RULES_EXE),
            QStringList{"zp10", "--modus", "M"} + datenbank + QStringList{"--ja", "203"} + server);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("UPDATE SchuelerZP10")));
}

// Runs each test once per backend. The names replace the bare index in the test name, so a failure
// or a skip shows at once which database it belongs to.
INSTANTIATE_TEST_SUITE_P(Backends, RegelnDbTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return i.param ? std::string("MariaDB") : std::string("SQLite");
                         });
