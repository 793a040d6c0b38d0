// The vocational rule set over a small vocational college, on the school database of an
// in-process ovrak-server (SQLite file or the MariaDB test server), with the regulation options
// fetched from that server over HTTPS; and tessil-rules bk over the same database.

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
#include "rules/bkpruefungsalgorithmus.h"
#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/schemaregistry.h"
#include "server/testsupport/testsupport.h"

using namespace rules;

namespace {

// schule() stores this login with a hashed password, optionenHolen() uses it over REST, and the
// command-line test hands it to tessil-rules.
const QString kBkLogin = QStringLiteral("Admin");
const QString kBkPassword = QStringLiteral("Bk-Kennwort 1");

// One row of EigeneSchule_Faecher. The grade strings of the students refer to a subject by krz,
// while stat may differ from it, as with "RE" and "ER".
struct BkDbFach
{
    // The ID also serves as the sort position in both sort columns.
    int id;
    // name becomes ZeugnisBez, the text expected in the re-examination list; sprache is the "+" or
    // "-" of IstSprache.
    const char *krz, *stat, *name, *sprache;
    int gruppe;
};
// The apostrophe and the backslash must reach the re-examination list as they are.
const BkDbFach kBkDbFaecher[] = {
    {1, "D", "D", "Deutsch", "-", 110},   {2, "M", "M", "Mathematik", "-", 700},
    {3, "E", "E", "Englisch", "+", 100},  {4, "PK", "PK", "Politik", "-", 300},
    {5, "CH", "CH", "Chemie", "-", 200},  {6, "BW", "BW", "Betriebs'wirtschaft\\", "-", 300},
    {7, "RE", "ER", "Religion", "-", 30},
};

// One student: section, grade level, regulation, term grades ("Krz=Note") and, for the final
// examination, rows of SchuelerBKFaecher ("Krz=Vornote/NoteAbschluss", "-" for none).
struct BkDbSchueler
{
    // The ID is reused for the student's class, and ten times the ID is the ID of the section row:
    // 501 has class 501 and section 5010.
    int id;
    // noten fills SchuelerLeistungsdaten and bkFaecher fills SchuelerBKFaecher; an empty string
    // creates no rows. referenz is the reference level stored for English.
    const char *name, *gliederung, *jahrgang, *ordnung, *noten, *bkFaecher, *referenz;
    // Stored as "+" or "-" in BAP_Vorhanden; among the students below only 502 has it set.
    bool bap;
};
const BkDbSchueler kBkDbSchueler[] = {
    // A-FK, promotion run: one 5, promoted with the requirements met
    {501, "FkVersetzt", "A01", "02", "APO-BK-15/A-FK", "D=2 M=5 E=3 PK=3 RE=6", "", "A2", false},
    // A-FK, final result: average 2,5 with B1 and a vocational examination
    {502, "FkAbschluss", "A01", "03", "APO-BK-15/A-FK", "", "D=2/- M=3/- E=2/- PK=3/- RE=6/-", "B1", true},
    // A-BG, final result: final grades 2, 3, 4
    {503, "BgMsa", "A05", "01", "APO-BK-11/A-BG", "", "D=2/2 M=3/3 E=4/4 PK=2/2", "A2", false},
    // A-BG, final result with a final grade missing: nothing is written
    {504, "BgLuecke", "A05", "01", "APO-BK-11/A-BG", "", "D=2/2 M=3/- E=4/4 PK=2/2", "A2", false},
    // C-BFS-BAB, promotion: two 5, each one a re-examination subject
    {505, "BabNp", "C01", "01", "APO-BK-15/C-BFS-BAB", "D=3 M=5 E=3 BW=5 CH=2", "", "A2", false},
    // A-VBG, final result: ESA reached
    {506, "VbgEsa", "A12", "01", "APO-BK-11/A-VBG", "", "D=3/- M=3/- E=4/- PK=3/- CH=3/-", "A2", false},
};

// SetUp creates a schema on an in-process server, fills it with the tables above and fetches the
// options over REST. The tests then run the rules on m_con, or start tessil-rules on the same
// database, and read the results back with abschnitt(), schueler() and wert(). The parameter is
// false for SQLite and true for MariaDB.
class BkRegelnDbTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam()) {
            if (!m_maria.available())
                GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
            m_server = std::make_unique<::test::TestServer>(m_maria.account());
            m_schema = m_maria.name();
        } else {
            m_server = std::make_unique<::test::TestServer>();
            m_schema = QStringLiteral("bkschule");
        }
        QString error;
        ASSERT_TRUE(m_server->start(&error)) << error.toStdString();
        // Creating the schema over the API enters it in the registry, which the lookup and the
        // database opening below depend on.
        auto res = m_server->rootClient()->Post(
            "/api/schema/root/create/" + m_schema.toStdString(),
            nlohmann::json{{"user", "u" + m_schema.right(10).toStdString()}, {"password", "Db-Kennwort 1"}}
                .dump(),
            "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        ovrak::SchemaEntry entry;
        ASSERT_TRUE(m_server->server().registry().find(m_schema, &entry));
        ASSERT_TRUE(m_server->server().databases().open(entry, m_con));
        // The command-line test passes this path to tessil-rules and reopens it afterwards; it is
        // used for SQLite only.
        m_datei = m_server->server().registry().sqliteFile(m_schema);
        // The school comes first, because fetching the options logs in with the account that
        // schule() inserts.
        schule();
        optionenHolen();
    }

    // A failing statement is reported with its SQL and the database's error text. The ASSERT
    // leaves only this helper, not the function that called it.
    void exec(const QString &sql, const QVariantList &params = {})
    {
        ASSERT_TRUE(m_con.execute(sql, params))
            << sql.toStdString() << ": " << m_con.lastErrorText().toStdString();
    }

    static int fachId(const QString &krz)
    {
        for (const BkDbFach &f : kBkDbFaecher)
            if (krz == QLatin1String(f.krz))
                return f.id;
        // No subject in the table has ID 0, so 0 stands for an unknown short name.
        return 0;
    }

    // Rows that others refer to are inserted first: credentials before the user, the section
    // before the school, and subjects, grade level, class and student before the student's section
    // and grades.
    void schule()
    {
        // The database gets the hash, while the REST login sends the plain password.
        exec(QStringLiteral("INSERT INTO Credentials (ID, Benutzername, PasswordHash) VALUES (1, ?, ?)"),
             {kBkLogin, ovrak::hashPassword(kBkPassword, 4)});
        exec(QStringLiteral("INSERT INTO BenutzerAllgemein (ID, AnzeigeName) VALUES (1, 'Admin')"));
        exec(QStringLiteral(
            "INSERT INTO Benutzer (ID, Typ, Allgemein_ID, CredentialID, IstAdmin) VALUES (1, 0, 1, 1, 1)"));
        // Section 11 is the one period of this school. The number is repeated as a literal in the
        // student rows below and in setSJA_ID(11), so all of them must change together.
        exec(QStringLiteral("INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (11, 2026, 2)"));
        exec(QStringLiteral(
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, SchulformNr, "
            "Schuljahresabschnitts_ID, AnzahlAbschnitte) VALUES (1, '100002', 'BK', '30', 11, 2)"));
        exec(QStringLiteral("INSERT INTO EigeneSchule_Schulformen (ID, SGL) VALUES (1, 'BK')"));
        // The names go in as bound parameters, so the apostrophe and backslash of subject 6 need
        // no escaping in the SQL text.
        for (const BkDbFach &f : kBkDbFaecher)
            exec(QStringLiteral(
                     "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, ZeugnisBez, IstSprache, "
                     "Zeugnisdatenquelle_ID, Gewichtung, Sortierung, SortierungS2) VALUES (?, ?, ?, ?, ?, "
                     "?, 1, ?, ?)"),
                 {f.id, QString::fromUtf8(f.krz), QString::fromUtf8(f.stat), QString::fromUtf8(f.name),
                  QString::fromUtf8(f.sprache), f.gruppe, f.id, f.id});
        // jahrgangId gives each student a grade level row of their own, even where the level is
        // the same. zeile numbers grades and examination subjects in one sequence: 501 takes 1 to
        // 5, 502 takes 6 to 10, 503 takes 11 to 14.
        int jahrgangId = 0, zeile = 0;
        for (const BkDbSchueler &s : kBkDbSchueler) {
            const QString jg = QString::fromLatin1(s.jahrgang);
            exec(QStringLiteral("INSERT INTO EigeneSchule_Jahrgaenge (ID, ASDJahrgang) VALUES (?, ?)"),
                 {++jahrgangId, jg});
            // The class name is the section code plus the level, so 501 is in "A0102". 503 and 504
            // both get "A0501", and only the class ID tells them apart.
            exec(QStringLiteral("INSERT INTO Klassen (ID, Klasse) VALUES (?, ?)"),
                 {s.id, QString::fromLatin1(s.gliederung) + jg});
            exec(QStringLiteral(
                     "INSERT INTO Schueler (ID, Name, Vorname, Volljaehrig) VALUES (?, ?, 'Lu', '+')"),
                 {s.id, QString::fromLatin1(s.name)});
            // abschnitt() and the reset test compute the section ID by the same rule, 505 giving
            // 5050.
            const int la = s.id * 10;
            exec(QStringLiteral(
                     "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                     "Klassen_ID, Jahrgang_ID, ASDJahrgang, ASDSchulgliederung, PruefOrdnung, WechselNr, "
                     "Wiederholung) VALUES (?, ?, 11, ?, ?, ?, ?, ?, 0, '-')"),
                 {la, s.id, s.id, jahrgangId, jg, QString::fromLatin1(s.gliederung),
                  QString::fromUtf8(s.ordnung)});
            // "D=2" splits at the equals sign into subject D and grade 2. A braced list is
            // evaluated from left to right, so ++zeile comes first and the sort position at the
            // end equals the new row ID.
            for (const QString &n : QString::fromLatin1(s.noten).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                exec(QStringLiteral(
                         "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, Kursart, "
                         "Warnung, AufZeugnis, Sortierung, Wochenstunden, Hochrechnung) VALUES (?, ?, ?, ?, "
                         "'PUK', '-', '+', ?, 2, 0)"),
                     {++zeile, la, fachId(n.section(QLatin1Char('='), 0, 0)), n.section(QLatin1Char('='), 1),
                      zeile});
            for (const QString &n :
                 QString::fromLatin1(s.bkFaecher).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                // "M=3/-" leaves "3/-" here, then 3 as the preliminary grade and "-" as the final
                // one. The "-" is stored as NULL, which is how 504 comes to lack a final grade in
                // mathematics.
                const QString noten = n.section(QLatin1Char('='), 1);
                const QString vor = noten.section(QLatin1Char('/'), 0, 0);
                const QString abschl = noten.section(QLatin1Char('/'), 1);
                // At the sections of annex A the vocational final grade is the grade the rules judge.
                exec(QStringLiteral(
                         "INSERT INTO SchuelerBKFaecher (ID, Schueler_ID, Schuljahresabschnitts_ID, Fach_ID, "
                         "Vornote, NoteAbschlussBA, NoteAbschluss, FachSchriftlich, FachSchriftlichBA, "
                         "Kursart) VALUES (?, ?, 11, ?, ?, ?, ?, '-', '-', 'PUK')"),
                     {++zeile, s.id, fachId(n.section(QLatin1Char('='), 0, 0)), vor, vor,
                      abschl == QLatin1String("-") ? QVariant() : QVariant(abschl)});
            }
            // Each student gets this row, including 501 and 505 of the promotion run. Only
            // BAP_Vorhanden differs; the practical grade is 3 for all.
            exec(QStringLiteral(
                     "INSERT INTO SchuelerBKAbschluss (Schueler_ID, Schuljahresabschnitts_ID, BAP_Vorhanden, "
                     "PraktPrfNote, FachPraktAnteilAusr) VALUES (?, 11, ?, '3', '+')"),
                 {s.id, s.bap ? QStringLiteral("+") : QStringLiteral("-")});
            exec(QStringLiteral("INSERT INTO SchuelerSprachenfolge (Schueler_ID, Sprache, ASDJahrgangVon, "
                                "ReihenfolgeNr, Referenzniveau) VALUES (?, 'E', '05', 1, ?)"),
                 {s.id, QString::fromLatin1(s.referenz)});
        }
    }

    // Logs in to the in-process server and loads the subject, subject group and regulation
    // catalogues into m_rest, which the rules receive next to the connection.
    void optionenHolen()
    {
        rest::TTessilRESTHandler handler;
        handler.FServer = QStringLiteral("https://127.0.0.1:%1/").arg(m_server->server().port());
        handler.FSchema = m_schema;
        ASSERT_TRUE(handler.AddTrustedCaFile(m_server->server().certificateFile()));
        handler.SetUserData(kBkLogin, kBkPassword);
        // The subjects of the school's form, with their groups: the rules of annex A look for sciences.
        handler.FEigeneSchulform = QStringLiteral("BK");
        ASSERT_TRUE(handler.KatalogdatenHolen(QStringLiteral("Fach"), *m_rest.mtblASDZulFaecher));
        ASSERT_TRUE(handler.KatalogdatenHolen(QStringLiteral("Fachgruppe"), *m_rest.mtblFachgruppen));
        ASSERT_TRUE(handler.PruefungOrd_OptionenHolen(*m_rest.mtblPruefOrd_Optionen, QStringLiteral("BK"),
                                                      QStringLiteral("'BK'")))
            << handler.FFehlerMeldungen.join(QLatin1Char('|')).toStdString();
        // Guards against a fetch that reports success but brings too few options for the rules to
        // work with.
        ASSERT_GT(m_rest.mtblPruefOrd_Optionen->recordCount(), 20);
        // Chemistry resolves to the group NW only if the subject and group catalogues fit
        // together, so this checks both fetches at once.
        ASSERT_EQ(m_rest.FachgruppeAusFach(QStringLiteral("CH")), QStringLiteral("NW"));
    }

    // Runs the students in a mode; the lines shown.
    QStringList ausfuehren(const QString &ids, const char *modus)
    {
        QStringList alle;
        // The callback is static and refers to the local list, so it is cleared again before the
        // function returns. Several calls may append, and their lines are collected in order.
        TPruefungsAlgorithmus::setMeldungenAnzeige(
            [&alle](const QStringList &l, const QString &) { alle << l; });
        auto algo = PruefungsAlgorithmusNeu(QStringLiteral("BK"), QString(), &m_con, &m_rest);
        // The factory returns a base pointer; the cast checks that "BK" really selects the
        // vocational rules. This is EXPECT because ASSERT cannot be used in a function that
        // returns a value, hence the separate null test below.
        EXPECT_TRUE(algo && dynamic_cast<TBKPruefungsAlgorithmus *>(algo.get()));
        if (algo) {
            algo->setSJA_ID(11);
            algo->setAnzahlAbschnitte(2);
            algo->setBK_Modus(QLatin1String(modus));
            QString ergebnis;
            // The last argument is false for "?" and true for the other modes. Promotion results
            // are written in both cases, as the tests on VersetzungKrz show.
            EXPECT_TRUE(algo->Ausfuehren(true, ids, ergebnis, qstrcmp(modus, "?") != 0));
        }
        TPruefungsAlgorithmus::setMeldungenAnzeige({});
        return alle;
    }

    QVariant wert(const QString &sql, const QVariantList &params = {}) { return m_con.scalar(sql, params); }
    // Reads one column of the student's section row. A column name cannot be bound as a parameter,
    // so it is put into the SQL text; pass only literals from the tests. NULL comes back as an
    // empty string, which is what the isEmpty checks rely on.
    QString abschnitt(const char *spalte, int schueler)
    {
        return wert(QStringLiteral("SELECT %1 FROM SchuelerLernabschnittsdaten WHERE ID=?")
                        .arg(QLatin1String(spalte)),
                    {schueler * 10})
            .toString();
    }
    // The same for a column of Schueler, looked up by the student's own ID.
    QString schueler(const char *spalte, int id)
    {
        return wert(QStringLiteral("SELECT %1 FROM Schueler WHERE ID=?").arg(QLatin1String(spalte)), {id})
            .toString();
    }

    ::test::MariaDbTestSchema m_maria;
    // Destruction runs backwards, so the connection closes before the server stops, and the server
    // stops before the MariaDB schema is released.
    std::unique_ptr<::test::TestServer> m_server;
    QString m_schema, m_datei;
    db::Connection m_con;
    rest::TDM_REST m_rest;
};

} // namespace

// Covers both outcomes of the promotion mode: 501 has a single 5 and is promoted, 505 has a 5 in M
// and BW and gets "NP" with both subjects listed.
TEST_P(BkRegelnDbTest, PromotionRunWritesMarkAndReexaminationSubjects)
{
    const QStringList zeilen = ausfuehren(QStringLiteral("501,505"), "?");
    EXPECT_EQ(abschnitt("VersetzungKrz", 501), QStringLiteral("V")) << zeilen.join('\n').toStdString();
    EXPECT_TRUE(
        abschnitt("PruefAlgoErgebnis", 501).contains(QStringLiteral("Versetzt, Anforderungen erfüllt")));
    EXPECT_EQ(abschnitt("VersetzungKrz", 505), QStringLiteral("NP")) << zeilen.join('\n').toStdString();
    // The list holds the certificate names, not the short names, joined by a comma and a blank.
    // The doubled backslash in the literal is a single character in the database.
    EXPECT_EQ(abschnitt("MoeglNPFaecher", 505), QStringLiteral("Mathematik, Betriebs'wirtschaft\\"));
}

// One run handles four students of three regulations; the checks then go through the section, the
// student and the examination row of each.
TEST_P(BkRegelnDbTest, FinalRunWritesQualificationsKeysAndAverages)
{
    const QStringList zeilen = ausfuehren(QStringLiteral("502,503,504,506"), "A");
    SCOPED_TRACE(zeilen.join('\n').toStdString());
    // A-FK: average 2,5 with B1 and a vocational examination.
    EXPECT_EQ(abschnitt("Abschluss", 502), QStringLiteral("APO-BK-15/A-FK/FGO_MSAQ"));
    EXPECT_EQ(abschnitt("Abschluss_B", 502), QStringLiteral("APO-BK-15/A-FK/BSA_EESA"));
    EXPECT_EQ(abschnitt("AbschlussArt", 502), QStringLiteral("1"));
    EXPECT_EQ(schueler("EntlassArt", 502), QStringLiteral("3G"));
    EXPECT_EQ(schueler("Berufsabschluss", 502), QStringLiteral("+"));
    // D 2, M 3, E 2 and PK 3 add up to 10, and 10 / 4 = 2,5. The 6 in RE is not in this average;
    // with it the result would be 16 / 5 = 3,2. The value is stored as text with a decimal comma.
    EXPECT_EQ(schueler("Durchschnittsnote", 502), QStringLiteral("2,5"));
    EXPECT_EQ(
        wert(QStringLiteral("SELECT Bestanden FROM SchuelerBKAbschluss WHERE Schueler_ID=502")).toString(),
        QStringLiteral("+"));
    // A-BG: final grades 2, 3, 4 give the MSA.
    EXPECT_EQ(abschnitt("Abschluss", 503), QStringLiteral("APO-BK-11/A-BG/FOR"));
    EXPECT_EQ(schueler("EntlassArt", 503), QStringLiteral("2F"));
    // D 2, M 3 and E 4 give 9 / 3 = 3,0. The 2 in PK is not part of it, as 11 / 4 would be 2,75.
    EXPECT_EQ(schueler("DurchschnittsnoteFHR", 503), QStringLiteral("3,0"));
    // A-BG with a final grade missing: the message and nothing written.
    EXPECT_TRUE(abschnitt("PruefAlgoErgebnis", 504).contains(QStringLiteral("Abschlussnoten unvollständig")));
    // Only the message in PruefAlgoErgebnis is stored for 504; the qualification, the leaving type
    // and the average stay unset.
    EXPECT_TRUE(abschnitt("Abschluss", 504).isEmpty());
    EXPECT_TRUE(schueler("EntlassArt", 504).isEmpty());
    EXPECT_TRUE(schueler("Durchschnittsnote", 504).isEmpty());
    // A-VBG: ESA reached.
    EXPECT_EQ(abschnitt("Abschluss", 506), QStringLiteral("APO-BK-11/A-VBG/HSA"));
    EXPECT_EQ(abschnitt("Abschluss_B", 506), QStringLiteral("APO-BK-11/A-VBG/BSP"));
    EXPECT_EQ(schueler("EntlassArt", 506), QStringLiteral("1B"));
}

// Both names of 505's re-examination subjects become 150 characters long, so the list has 150 + 2
// + 150 = 302 characters and its write must fail, while 501 in the same run must still be stored.
TEST_P(BkRegelnDbTest, AFailedWriteRollsBackOnlyThatStudentAndIsListed)
{
    // The re-examination list of 505 longer than its column.
    exec(QStringLiteral("UPDATE EigeneSchule_Faecher SET ZeugnisBez=? WHERE ID IN (2, 6)"),
         {QString(150, QLatin1Char('x'))});
    // SQLite does not enforce declared column lengths, so a trigger rejects more than 255
    // characters there. Its message names the column, because the check on the displayed lines
    // filters by that name.
    if (m_con.kind() == db::DriverKind::SQLite)
        exec(QStringLiteral("CREATE TRIGGER bk_moeglnp_breite BEFORE UPDATE OF MoeglNPFaecher ON "
                            "SchuelerLernabschnittsdaten WHEN length(NEW.MoeglNPFaecher) > 255 "
                            "BEGIN SELECT RAISE(ABORT, 'Data too long for column MoeglNPFaecher'); END"));
    const QStringList zeilen = ausfuehren(QStringLiteral("501,505"), "?");
    // The mark and the result text are empty as well, so the student's other values went back
    // together with the failing one.
    EXPECT_TRUE(abschnitt("VersetzungKrz", 505).isEmpty());
    EXPECT_TRUE(abschnitt("PruefAlgoErgebnis", 505).isEmpty());
    EXPECT_EQ(abschnitt("VersetzungKrz", 501), QStringLiteral("V"));
    // The error must be shown exactly once, for the one student concerned.
    EXPECT_EQ(zeilen.filter(QStringLiteral("MoeglNPFaecher"), Qt::CaseInsensitive).size(), 1)
        << zeilen.join('\n').toStdString();
    // A transaction left open after the rollback would swallow later writes on this connection.
    EXPECT_FALSE(m_con.inTransaction());
}

TEST_P(BkRegelnDbTest, ResetSetsTheCertificateFromTheVocationalKeyOfAnySection)
{
    // 505 has a section whose vocational key is the certificate key; 501 has none.
    exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Abschluss_B=? WHERE ID=5050"),
         {QStringLiteral("APO-BK-11/C-BFS-BK/BK")});
    // The rule object is used directly, with a writer that records the statements, so the test can
    // compare their parameters.
    TBKPruefungsAlgorithmus a(&m_con, &m_rest);
    TAufzeichnenderPruefWriter writer;
    a.setWriter(&writer);
    // Section and regulation are set by hand, since the reset is called here without a preceding
    // Ausfuehren. The regulation plus "/BK" is the key written to section 5050 above.
    a.FBKGliederung = glC13;
    a.fPruefOrdnung = QStringLiteral("APO-BK-11/C-BFS-BK");
    a.BKErgebnisseZuruecksetzen(505);
    a.BKErgebnisseZuruecksetzen(501);
    // Each reset issues three statements, so indexes 0 to 2 belong to 505 and 3 to 5 to 501. The
    // third of each carries the certificate mark followed by the student ID.
    ASSERT_EQ(writer.Anweisungen.size(), 6u);
    EXPECT_EQ(writer.Anweisungen.at(2).params, (QVariantList{QStringLiteral("+"), 505}));
    EXPECT_EQ(writer.Anweisungen.at(5).params, (QVariantList{QStringLiteral("-"), 501}));
}

// Starts tessil-rules as a separate process for several modes, on the database the fixture has
// filled, with the options taken from the fixture's server.
TEST_P(BkRegelnDbTest, CommandLineRunsTheModes)
{
    QTemporaryDir tmp;
    QStringList datenbank{QStringLiteral("--db"), m_datei};
    // Remembered before the connection is closed, because the end of the test has to know whether
    // to reopen it.
    const bool sqlite = m_con.kind() == db::DriverKind::SQLite;
    if (!sqlite) {
        const ovrak::MariaDbAccount konto = m_maria.account();
        // For MariaDB the account goes into a connection file, which lies in the temporary
        // directory and disappears with it.
        const QString con = tmp.filePath(QStringLiteral("schule.con"));
        ASSERT_TRUE(TTessilConnector::CreateConnectionfile(con, konto.host, m_schema, konto.user,
                                                           konto.password, QString(), konto.port));
        datenbank = {QStringLiteral("--verbindung"), con};
    } else {
        // The other process works on the same SQLite file, so the test gives up its own connection
        // for the duration of the runs.
        m_con.close();
    }
    QProcess p;
    // The password is passed through the environment, not on the command line. The system
    // environment is copied first, so the program keeps the variables it needs to start.
    p.setProcessEnvironment([&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSIL_KENNWORT"), kBkPassword);
        return env;
    }());
    const QStringList server = {
        QStringLiteral("--server"),   QStringLiteral("https://127.0.0.1:%1").arg(m_server->server().port()),
        QStringLiteral("--schema"),   m_schema,
        QStringLiteral("--ca-datei"), m_server->server().certificateFile(),
        QStringLiteral("--benutzer"), kBkLogin};
    // Each case holds the arguments, the expected exit code and a text expected on standard
    // output. The lower-case "a" must be accepted like "A", and the unknown mode "X" must end with
    // exit code 1.
    const struct
    {
        QStringList args;
        int exitCode;
        const char *ausgabe;
    } faelle[] = {
        {QStringList{"bk", "--modus", "?"} + datenbank + QStringList{"505"} + server, 0,
         "Mathematik ist mögliches Nachprüfungsfach"},
        {QStringList{"bk", "--modus", "A"} + datenbank + QStringList{"503"} + server, 0,
         "Allgemeine Qualifikation: MSA"},
        {QStringList{"bk", "--modus", "a"} + datenbank + QStringList{"502"} + server, 0,
         "APO-BK-15/A-FK/FGO_MSAQ"},
        {QStringList{"bk", "--modus", "X"} + datenbank + server, 1, ""},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.args.join(QLatin1Char(' ')).toStdString());
        // One QProcess serves all cases in turn; it can be started again because each round waits
        // for the previous run to finish, for up to 60 seconds.
        p.start(QStringLiteral(TESSIL_RULES_EXE), f.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // The two channels are read separately, because the complaint about a wrong mode is
        // expected on the error channel and results on standard output.
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), f.exitCode) << out.toStdString() << err.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(f.ausgabe))) << out.toStdString();
        if (f.exitCode == 1) {
            EXPECT_TRUE(err.contains(QStringLiteral("--modus muss ?, Z, M oder A sein.")))
                << err.toStdString();
        }
    }
    // A trial run writes nothing.
    if (sqlite) {
        // abschnitt() reads through m_con, so the connection closed above is opened again on the
        // same file; the MariaDB connection was never closed.
        db::ConnectionParams cp;
        cp.kind = db::DriverKind::SQLite;
        cp.database = m_datei;
        ASSERT_TRUE(m_con.open(cp));
    }
    // The run for 503 in mode A printed the MSA, yet the column is still empty; the final-run test
    // shows that the same student gets a key there when results are written.
    EXPECT_TRUE(abschnitt("Abschluss", 503).isEmpty());
}

// Names the variants by database, so a failure reads "Backends/BkRegelnDbTest." plus the test name
// and "/SQLite" or "/MariaDB".
INSTANTIATE_TEST_SUITE_P(Backends, BkRegelnDbTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return i.param ? std::string("MariaDB") : std::string("SQLite");
                         });
