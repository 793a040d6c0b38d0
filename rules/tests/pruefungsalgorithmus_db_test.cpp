// The promotion engine over a real SQLite school file: loading a student and the subjects,
// writing through the SQL writer one transaction per student, a failing statement, a caller's
// outer transaction, names with quote and backslash, the final grades of grade 10 and the
// message list shown through the program's window.

#include <QDialog>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "rules/allgpruefungsalgorithmus.h"
#include "server/testsupport/testsupport.h"
#include "ui/gridhelpers.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"

using namespace rules;

namespace {

// Subject groups as the catalogue gives them; the rule for promotion scripted: a grade of 5 or
// more in the working set is a deficit.
class DbAlgo : public TAllgPruefungsAlgorithmus
{
public:
    // Section 11 is the row that SetUp() writes to Schuljahresabschnitte, and the sections of all
    // three students refer to it. The school form GY belongs with VersetzungGY below, and two
    // terms make term 2 the last of the year.
    DbAlgo(db::Connection *c, rest::TDM_REST *r) : TAllgPruefungsAlgorithmus(c, r)
    {
        setSchulform(QStringLiteral("GY"));
        setSJA_ID(11);
        setAnzahlAbschnitte(2);
    }
    // Only biology and German get a group of their own here; the other subjects fall under "XX".
    // FachgruppeIntern does not come from this function: French is "XX" here and still loads as
    // "FSI".
    QString FachgruppeVonFach(const QString &f) override
    {
        if (f == QLatin1String("BI"))
            return QStringLiteral("NW");
        return f == QLatin1String("D") ? QStringLiteral("DE") : QStringLiteral("XX");
    }
    // The result goes back through the reference. One deficit is enough for "N", rows without a
    // grade are passed over, and the message is added only on promotion. Student 3 has 3, 2 and 5
    // in the working set and gets "N"; the 6 in English does not count, as that subject is not on
    // the certificate.
    void VersetzungGY(QString &e) override
    {
        e = QStringLiteral("V");
        for (const TFachZeile &z : fC0)
            if (z.Note && *z.Note >= 5)
                e = QStringLiteral("N");
        if (e == QLatin1String("V"))
            MeldungHinzu(QStringLiteral("Versetzt!"));
    }
};

class PruefAlgoDbTest : public ::testing::TestWithParam<db::DriverKind>
{
protected:
    void SetUp() override
    {
        const bool maria = GetParam() == db::DriverKind::MariaDB;
        if (maria) {
            // Skipping in SetUp() also keeps the test body from running, so the MariaDB variant is
            // reported as skipped, not failed, where no server is configured.
            if (!m_maria.available())
                GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
            ASSERT_TRUE(m_maria.createSchool(m_con)) << m_maria.error().toStdString();
        } else {
            ASSERT_TRUE(m_dir.isValid());
            QString error;
            ASSERT_TRUE(
                ::test::createSqliteSchool(m_con, m_dir.filePath(QStringLiteral("schule.sqlite")), &error))
                << error.toStdString();
        }
        // Rows that others refer to are inserted first. Students 3, 4 and 5 own the sections 7, 8
        // and 9, all in term 11, class 8a and grade 08. Student 3 carries the varied grades and
        // the language sequence; students 4 and 5 have just a 2 in German and are promoted.
        const char *sql[] = {
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (11, 2026, 2)",
            "INSERT INTO EigeneSchule_Jahrgaenge (ID, ASDJahrgang) VALUES (1, '08')",
            "INSERT INTO Klassen (ID, Klasse) VALUES (1, '8a')",
            "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, ZeugnisBez, IstSprache, "
            "IstSchriftlich, "
            "Zeugnisdatenquelle_ID, Sortierung) VALUES "
            "(1, 'D', 'D', 'Deutsch', '-', '+', 10, 1), (2, 'F', 'F', 'Französisch', '+', '+', 20, 2), "
            "(3, 'BI', 'BI', 'Biologie', '-', '-', 30, 3), (4, 'KR', 'KR', 'Religion', '-', '-', 1400, "
            "4), "
            "(5, 'E', 'E', 'Englisch', '+', '+', 20, 5)",
            "INSERT INTO Schueler (ID, Name, Vorname, Volljaehrig) VALUES (3, 'Neil', 'Ann', '-'), "
            "(4, 'Berg', 'Bea', '-'), (5, 'Cordes', 'Cem', '-')",
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Klassen_ID, "
            "Jahrgang_ID, ASDSchulgliederung, PruefOrdnung, WechselNr) VALUES "
            "(7, 3, 11, 1, 1, 'GY', 'APO-SI', 0), (8, 4, 11, 1, 1, 'GY', 'APO-SI', 0), "
            "(9, 5, 11, 1, 1, 'GY', 'APO-SI', 0)",
            "INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, NotenKrz, Warnung, AufZeugnis, "
            "Sortierung) "
            "VALUES (7, 1, '3', '+', '+', 1), (7, 2, '2', '+', '+', 2), (7, 3, '5', '-', '+', 3), "
            "(7, 4, '1', '+', '+', 4), (7, 5, '6', '+', '-', 5), "
            "(8, 1, '2', '+', '+', 1), (9, 1, '2', '+', '+', 1)",
            "INSERT INTO SchuelerSprachenfolge (Schueler_ID, Sprache, ASDJahrgangVon, ReihenfolgeNr, "
            "Referenzniveau) "
            "VALUES (3, 'E', '05', 1, 'A2'), (3, 'F', '06', 2, 'B1')",
        };
        for (const char *s : sql)
            ASSERT_TRUE(m_con.execute(QString::fromUtf8(s))) << s << m_con.lastErrorText().toStdString();
        // Quote and backslash go in bound, so both databases store them alike.
        ASSERT_TRUE(m_con.execute(QStringLiteral("UPDATE EigeneSchule_Faecher SET ZeugnisBez=? WHERE ID=3"),
                                  {QStringLiteral("Bio'logie\\")}));
        ASSERT_TRUE(m_con.execute(QStringLiteral("UPDATE Schueler SET Name=?, Vorname=? WHERE ID=3"),
                                  {QStringLiteral("O'Neil"), QStringLiteral("Ann\\")}));
        m_maria_ = maria;
        // The table of examination options is filled directly with a single row. It names GY,
        // APO-SI and grade 08, the values that the seeded sections and the engine hold, so a run
        // finds one option for each student.
        ASSERT_TRUE(m_rest.mtblPruefOrd_Optionen->loadRows(
            {{QStringLiteral("-GY-"), QStringLiteral("APO-SI"), QStringLiteral("GY/APO-SI05/V6-10"),
              QString(), QString(), QStringLiteral("V"), QString(), QStringLiteral("A"),
              QStringLiteral("Versetzung"), QStringLiteral("-08-"), QString(), QString(), 1, 0, 0}}));
    }

    // Reads through the connection the engine writes on, so it also sees changes in a transaction
    // that is still open. The trial run test relies on this.
    QVariant wert(const QString &sql, const QVariantList &params = {}) { return m_con.scalar(sql, params); }

    ::test::MariaDbTestSchema m_maria;
    bool m_maria_ = false;
    // Stands before the connection, so that the connection is destroyed while the directory still
    // exists.
    QTemporaryDir m_dir;
    db::Connection m_con;
    rest::TDM_REST m_rest;
};

// Runs the algorithm for a comma-separated list of student IDs and returns the message lines it
// would have shown. The result text of the run is dropped.
QStringList gezeigtBei(TPruefungsAlgorithmus &a, const QString &ids)
{
    QStringList zeilen;
    // The display function is static and shared by all engines, and the lambda holds a reference
    // to a local list.
    TPruefungsAlgorithmus::setMeldungenAnzeige([&](const QStringList &l, const QString &) { zeilen = l; });
    QString ergebnis;
    a.Ausfuehren(true, ids, ergebnis);
    // Must be reset before the function returns; a later run would otherwise write to a list that
    // no longer exists.
    TPruefungsAlgorithmus::setMeldungenAnzeige({});
    return zeilen;
}

} // namespace

TEST_P(PruefAlgoDbTest, LoadsStudentAndSubjects)
{
    DbAlgo a(&m_con, &m_rest);
    // The ID is set first because SchuelerLaden() reads the student it names.
    a.FS_ID = 3;
    a.SchuelerLaden(false);
    EXPECT_EQ(a.SchuelerName(), QStringLiteral("O'Neil, Ann\\ (8a)"));
    EXPECT_EQ(a.FA_ID, 7);
    EXPECT_EQ(a.fAbschnitt, 2);
    EXPECT_EQ(a.FJahrgang, QStringLiteral("08"));
    EXPECT_EQ(a.FSchulgliederung, QStringLiteral("GY"));
    // The limit follows the school form: 5.0 here for GY, while the test for GE and R further down
    // gets 4.0.
    EXPECT_EQ(a.FGrenznote, 5.0);
    // No run chooses an option here, so the regulation is set by hand before the subjects are
    // loaded.
    a.fPruefOrdnung = QStringLiteral("APO-SI");
    ASSERT_TRUE(a.FaecherLaden());
    // Religion is in a group the rules leave out; English is not on the certificate.
    ASSERT_EQ(a.fC0.Anzahl(), 3);
    EXPECT_EQ(a.fCS.Anzahl(), 3);
    const TFachZeile &d = a.fC0.Zeilen[0];
    EXPECT_EQ(d.Fachgruppe, QStringLiteral("DE"));
    EXPECT_EQ(d.Prf10Fach, QStringLiteral("+"));
    EXPECT_EQ(d.Gemahnt, QStringLiteral("+"));
    const TFachZeile &f = a.fC0.Zeilen[1];
    EXPECT_EQ(f.Fach, QStringLiteral("F"));
    // Taken from the language sequence, where French starts in grade '06', and delivered as the
    // number 6.
    EXPECT_EQ(f.BeginnJahrgang, 6);
    EXPECT_EQ(f.FachgruppeIntern, QStringLiteral("FSI"));
    // This is the Zeugnisdatenquelle_ID of the subject row, not its own ID, which is 2.
    EXPECT_EQ(f.Fachgruppe_ID, 20);
    const TFachZeile &bi = a.fC0.Zeilen[2];
    EXPECT_EQ(bi.Fachname, QStringLiteral("Bio'logie\\"));
    EXPECT_EQ(bi.FachgruppeIntern, QStringLiteral("BCP"));
    EXPECT_EQ(bi.Gemahnt, QStringLiteral("-"));
    // Of the three subjects loaded only biology has '-' in Warnung.
    EXPECT_EQ(a.FAnzahlNichtGemahnt, 1);
    // French counted by its start; English of the sequence has no subject row and counts too.
    EXPECT_EQ(a.FAnzSprachenSI, 2);
    EXPECT_TRUE(a.fMSP);
    EXPECT_EQ(a.FRefNiveaus, (QStringList{QStringLiteral("A2"), QStringLiteral("B1")}));

    // Rebuilt for the next option from the rows read once.
    a.fC0.Leeren();
    ASSERT_TRUE(a.FaecherLaden());
    EXPECT_EQ(a.fC0.Anzahl(), 3);
}

namespace {

// What a load leaves: the tables row by row and the counts the rules read.
QString geladeneFaecher(const TPruefSchuelerDaten &a)
{
    // Everything goes into one string, so a single comparison covers the load and a failure prints
    // both states in full.
    QString text;
    // The bar before each table makes the place of a row count: a subject moved from fC0 to fC1
    // changes the text even if the row itself is unchanged.
    for (const TFachTabelle *t : {&a.fC0, &a.fC1, &a.fC2, &a.fCS}) {
        text += QStringLiteral("|");
        for (const TFachZeile &z : *t)
            text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8;")
                        .arg(z.ID)
                        .arg(z.Fach, z.FachgruppeIntern, z.FachgruppeIntern2, z.Kursart,
                             z.Text(QStringLiteral("Note")), z.Gemahnt)
                        .arg(z.BeginnJahrgang);
    }
    // Adds the values kept outside the tables. The test below overwrites several of them, and a
    // reload that restored only the rows would differ here.
    return text +
           QStringLiteral("|%1 %2 %3 %4 %5 %6 %7 ")
               .arg(a.fMaxID)
               .arg(a.FAnzahlNichtGemahnt)
               .arg(a.FAnzSprachenSI)
               .arg(a.FAnzLeer)
               .arg(a.FAnzSprachenBK)
               .arg(a.fMSP)
               .arg(a.fZuwenigFaecher) +
           a.FRefNiveaus.join(QLatin1Char(','));
}

} // namespace

// A student's further option starts from the tables the first load left, whatever the rules did
// to them; when a fact the load depends on changed, it is the load a fresh engine makes.
TEST_P(PruefAlgoDbTest, FurtherOptionsLoadTheSameTablesAsAFreshLoad)
{
    // Each case changes one fact after the first load. "nothing" covers the plain reload; the
    // others check that tables kept from the first load are not reused when they no longer fit,
    // for example "section", which points to the grades of student 4.
    const struct
    {
        const char *name;
        std::function<void(DbAlgo &)> aendern;
    } faelle[] = {
        {"nothing", [](DbAlgo &) {}},
        {"of age", [](DbAlgo &a) { a.FVolljaehrig = true; }},
        {"text grade", [](DbAlgo &a) { a.FTextNoten << QStringLiteral("3"); }},
        {"school form", [](DbAlgo &a) { a.FSchulform = QStringLiteral("GE"); }},
        {"branch", [](DbAlgo &a) { a.FSchulgliederung = QStringLiteral("R"); }},
        {"regulation", [](DbAlgo &a) { a.fPruefOrdnung = QStringLiteral("APO-GOSt(B)10/G8"); }},
        {"section", [](DbAlgo &a) { a.FA_ID = 8; }},
    };
    for (const auto &f : faelle) {
        // Adds the name of the case to a failure message, since all cases share the same
        // assertions.
        SCOPED_TRACE(f.name);
        DbAlgo a(&m_con, &m_rest);
        a.FS_ID = 3;
        a.SchuelerLaden(false);
        ASSERT_TRUE(a.FaecherLaden(true));
        // What the rules of the first option do to the tables and counts.
        a.FaecherVerschieben(a.fC0, a.fC1, QStringLiteral("1;2"));
        // The saved set is damaged as well, so it cannot serve unnoticed as the source of the
        // reload.
        a.fCS.Zeilen.front().Note = 6;
        a.fC0.Anhaengen(TFachZeile{});
        // 9 is a value the data cannot give, so a count that is not reset or keeps adding up shows
        // in the comparison.
        a.FAnzahlNichtGemahnt = 9;
        a.FAnzSprachenSI = 9;
        a.FRefNiveaus.clear();
        a.fZuwenigFaecher = true;
        // The change comes after the damage and directly before the reload, so the reload has to
        // notice it by itself.
        f.aendern(a);
        // The return value is not asserted, because only the state left behind is compared,
        // whether or not the load accepts the changed facts.
        a.FaecherLaden(true);

        DbAlgo frisch(&m_con, &m_rest);
        frisch.FS_ID = 3;
        frisch.SchuelerLaden(false);
        // Applied after SchuelerLaden(), which sets FA_ID, FSchulform and FSchulgliederung itself
        // and would overwrite the change.
        f.aendern(frisch);
        frisch.FaecherLaden();
        EXPECT_EQ(geladeneFaecher(a), geladeneFaecher(frisch));
    }

    // The next student's rows are its own.
    DbAlgo a(&m_con, &m_rest);
    a.FS_ID = 3;
    a.SchuelerLaden(false);
    ASSERT_TRUE(a.FaecherLaden(true));
    a.FS_ID = 4;
    a.SchuelerLaden(false);
    ASSERT_TRUE(a.FaecherLaden(true));
    // Student 4 has one grade and no language sequence, so neither the three subjects nor the two
    // languages of student 3 may remain.
    ASSERT_EQ(a.fC0.Anzahl(), 1);
    EXPECT_EQ(a.fC0.Zeilen.front().Fach, QStringLiteral("D"));
    EXPECT_EQ(a.FAnzSprachenSI, 0);
}

TEST_P(PruefAlgoDbTest, WorkingSchoolFormAndBranchPerStudent)
{
    ASSERT_TRUE(m_con.execute(
        QStringLiteral("INSERT INTO EigeneSchule_Jahrgaenge (ID, ASDJahrgang) VALUES (2, 'Q1')")));
    // A branch 'R' at a school of form GE makes R the working school form of this student.
    ASSERT_TRUE(m_con.execute(
        QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET ASDSchulgliederung='R' WHERE ID=7")));
    // With 'RH' the student stays under the school's own form, GE.
    ASSERT_TRUE(m_con.execute(
        QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET ASDSchulgliederung='RH' WHERE ID=8")));
    // Without a branch the school form is used too. Grade Q1 additionally brings the hint that
    // points to other pages of the student's card.
    ASSERT_TRUE(m_con.execute(QStringLiteral(
        "UPDATE SchuelerLernabschnittsdaten SET ASDSchulgliederung=NULL, Jahrgang_ID=2 WHERE ID=9")));
    struct Fall
    {
        int id;
        const char *schulform, *gliederung;
        bool oberstufenHinweis;
    } faelle[] = {{3, "R", "R", false}, {4, "GE", "GE", false}, {5, "GE", "GE", true}};
    // One engine serves all three students, so the form R worked out for student 3 must not carry
    // over to student 4.
    DbAlgo a(&m_con, &m_rest);
    // Replaces the GY set by the constructor.
    a.setSchulform(QStringLiteral("GE"));
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.id);
        // Messages collect across students; clearing ties the check for the hint to the student
        // just loaded.
        a.slMsg.clear();
        a.FS_ID = f.id;
        a.SchuelerLaden(false);
        EXPECT_EQ(a.FSchulform, QLatin1String(f.schulform));
        EXPECT_EQ(a.FSchulgliederung, QLatin1String(f.gliederung));
        EXPECT_EQ(a.FGrenznote, 4.0);
        EXPECT_EQ(
            a.slMsg.contains(QStringLiteral("Bitte verwenden Sie die Kartei-Seite \"Abitur\" oder \"FHR\".")),
            f.oberstufenHinweis);
    }
}

// A run reads each vocational class once for its students; the next run sees a changed class.
TEST_P(PruefAlgoDbTest, VocationalClassKeyIsReadAgainByTheNextRun)
{
    ASSERT_TRUE(m_con.execute(
        QStringLiteral("INSERT INTO EigeneSchule_Fachklassen (ID, FKS, AP) VALUES (1, '115', '00')")));
    // Both students share the class, so within a run the second one can be served from what was
    // read for the first.
    ASSERT_TRUE(m_con.execute(
        QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Fachklasse_ID=1 WHERE ID IN (7, 8)")));
    DbAlgo a(&m_con, &m_rest);
    gezeigtBei(a, QStringLiteral("3,4"));
    // The key joins FKS and AP: '115' and '00' give "11500".
    EXPECT_EQ(a.FFachklasse, QStringLiteral("11500"));
    ASSERT_TRUE(m_con.execute(QStringLiteral("UPDATE EigeneSchule_Fachklassen SET FKS='116' WHERE ID=1")));
    // The same engine runs again on purpose; a key kept from the first run would still read
    // "11500".
    gezeigtBei(a, QStringLiteral("3,4"));
    EXPECT_EQ(a.FFachklasse, QStringLiteral("11600"));
}

TEST_P(PruefAlgoDbTest, RunWritesMarksAndNamesWithQuoteAndBackslash)
{
    DbAlgo a(&m_con, &m_rest);
    const QStringList zeilen = gezeigtBei(a, QStringLiteral("3,4"));
    // Student 3: a 5 in biology, re-examination possible there.
    EXPECT_EQ(
        wert(QStringLiteral("SELECT VersetzungKrz FROM SchuelerLernabschnittsdaten WHERE ID=7")).toString(),
        QStringLiteral("NP"));
    // The certificate name is stored, not the short key, so the quote and the backslash have to
    // survive the writing.
    EXPECT_EQ(
        wert(QStringLiteral("SELECT MoeglNPFaecher FROM SchuelerLernabschnittsdaten WHERE ID=7")).toString(),
        QStringLiteral("Bio'logie\\"));
    EXPECT_EQ(wert(QStringLiteral("SELECT AbschlussArt FROM SchuelerLernabschnittsdaten WHERE ID=7")).toInt(),
              0);
    const QString text =
        wert(QStringLiteral("SELECT PruefAlgoErgebnis FROM SchuelerLernabschnittsdaten WHERE ID=7"))
            .toString();
    // The stored text uses CR and LF between its lines and opens with the same disclaimer as the
    // displayed list.
    EXPECT_TRUE(text.startsWith(TPruefungsAlgorithmus::Disclaimer + QStringLiteral("\r\nDatum: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("O'Neil, Ann\\ (8a)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Bio'logie\\ ist mögliches Nachprüfungsfach")));
    // Student 4: promoted.
    EXPECT_EQ(
        wert(QStringLiteral("SELECT VersetzungKrz FROM SchuelerLernabschnittsdaten WHERE ID=8")).toString(),
        QStringLiteral("V"));
    EXPECT_EQ(zeilen.value(0), TPruefungsAlgorithmus::Disclaimer);
    EXPECT_TRUE(zeilen.contains(QStringLiteral("Berg, Bea (8a)")));
    // The transaction opened for each student must be closed again by the end of the run.
    EXPECT_FALSE(m_con.inTransaction());
}

TEST_P(PruefAlgoDbTest, FailingStatementRollsBackOnlyThatStudent)
{
    // The database refuses the result text of student 4, as it refuses a value too long for its column.
    if (GetParam() == db::DriverKind::MariaDB) {
        // A MariaDB trigger cannot be limited to one column, so the condition on PruefAlgoErgebnis
        // does this. Updates of student 4 that leave the text NULL still pass, and the failure
        // hits the writing of the result.
        if (!m_con.execute(QStringLiteral("CREATE TRIGGER zu_lang BEFORE UPDATE ON "
                                          "SchuelerLernabschnittsdaten FOR EACH ROW BEGIN IF NEW.ID=8 "
                                          "AND NEW.PruefAlgoErgebnis IS NOT NULL THEN SIGNAL SQLSTATE "
                                          "'45000' SET MESSAGE_TEXT='Wert zu lang "
                                          "für PruefAlgoErgebnis'; END IF; END")))
            GTEST_SKIP() << "no right to make a trigger: " << m_con.lastErrorText().toStdString();
    } else {
        // SQLite can name the column in the trigger, so it fires only for updates that set the
        // result text.
        ASSERT_TRUE(m_con.execute(
            QStringLiteral("CREATE TRIGGER zu_lang BEFORE UPDATE OF PruefAlgoErgebnis ON "
                           "SchuelerLernabschnittsdaten WHEN NEW.ID=8 "
                           "BEGIN SELECT RAISE(ABORT, 'Wert zu lang für PruefAlgoErgebnis'); END")));
    }
    DbAlgo a(&m_con, &m_rest);
    // The refused student comes first, so the result of student 5 shows that the run goes on after
    // the failure.
    const QStringList zeilen = gezeigtBei(a, QStringLiteral("4,5"));
    // The mark is written for the same student in the same transaction as the text, so it must not
    // remain when the text is refused.
    EXPECT_TRUE(
        wert(QStringLiteral("SELECT VersetzungKrz FROM SchuelerLernabschnittsdaten WHERE ID=8")).isNull());
    EXPECT_TRUE(
        wert(QStringLiteral("SELECT AbschlussArt FROM SchuelerLernabschnittsdaten WHERE ID=8")).isNull());
    EXPECT_EQ(
        wert(QStringLiteral("SELECT VersetzungKrz FROM SchuelerLernabschnittsdaten WHERE ID=9")).toString(),
        QStringLiteral("V"));
    const QStringList fehler = zeilen.filter(QStringLiteral("Fehler beim Speichern"));
    ASSERT_EQ(fehler.size(), 1);
    EXPECT_TRUE(fehler.first().contains(QStringLiteral("Wert zu lang")));
    // The error stands below the heading of the student it belongs to.
    EXPECT_LT(zeilen.indexOf(QStringLiteral("Berg, Bea (8a)")), zeilen.indexOf(fehler.first()));
    EXPECT_FALSE(m_con.inTransaction());
}

TEST_P(PruefAlgoDbTest, OuterTransactionOfATrialRunIsKept)
{
    // The caller opens the transaction before the run, as a trial run does that wants to discard
    // its results.
    ASSERT_TRUE(m_con.begin());
    DbAlgo a(&m_con, &m_rest);
    gezeigtBei(a, QStringLiteral("4"));
    // The run may neither commit nor roll back a transaction it did not open, yet its results are
    // visible inside it.
    EXPECT_TRUE(m_con.inTransaction());
    EXPECT_EQ(
        wert(QStringLiteral("SELECT VersetzungKrz FROM SchuelerLernabschnittsdaten WHERE ID=8")).toString(),
        QStringLiteral("V"));
    ASSERT_TRUE(m_con.rollback());
    // The caller's rollback takes the mark back, which proves that the run had not committed it.
    EXPECT_TRUE(
        wert(QStringLiteral("SELECT VersetzungKrz FROM SchuelerLernabschnittsdaten WHERE ID=8")).isNull());
}

TEST_P(PruefAlgoDbTest, ZP10KeepsVoluntaryOralGradesAndComputesFinalGrades)
{
    // The three rows cover one case each. Subject 1 differs by three grades (2 and 5) and has no
    // oral examination yet; subject 2 has equal grades and an oral grade it does not need; subject
    // 5 has equal grades and a voluntary oral examination.
    ASSERT_TRUE(m_con.execute(QStringLiteral(
        "INSERT INTO SchuelerZP10 (Schueler_ID, Fach_ID, Schuljahresabschnitts_ID, Vornote, NoteSchriftlich, "
        "NoteMuendlich, MdlPruefung, MdlPruefungFW) VALUES (4, 1, 11, '2', '5', NULL, '-', '-'), "
        "(4, 2, 11, '3', '3', '2', '+', '-'), (4, 5, 11, '4', '4', '3', '-', '+')")));
    DbAlgo a(&m_con, &m_rest);
    // True because of subject 2, whose oral grade the next step would remove.
    EXPECT_TRUE(a.MuendlicheNotenWuerdenGeloescht(QStringLiteral("4")));
    // A column name cannot be bound as a parameter, so it is put into the text, while the subject
    // stays a bound value.
    auto spalte = [&](const char *col, int fach) {
        return wert(QStringLiteral("SELECT %1 FROM SchuelerZP10 WHERE Schueler_ID=4 AND Fach_ID=?")
                        .arg(QLatin1String(col)),
                    {fach});
    };
    QString ergebnis;
    // An empty display keeps the messages of the following runs from being shown; they are read
    // through Meldungen() instead. It stays in place until the reset near the end.
    TPruefungsAlgorithmus::setMeldungenAnzeige([](const QStringList &, const QString &) {});
    ASSERT_TRUE(a.AusfuehrenZP10(true, QStringLiteral("4"), ergebnis, QLatin1Char('M')));
    // Step 'M' sets the examination where the grades lie far apart and takes it away, with its
    // grade, where they agree. The voluntary one of subject 5 keeps its grade 3.
    EXPECT_EQ(spalte("MdlPruefung", 1).toString(), QStringLiteral("+"));
    EXPECT_EQ(spalte("MdlPruefung", 2).toString(), QStringLiteral("-"));
    EXPECT_TRUE(spalte("NoteMuendlich", 2).isNull());
    EXPECT_EQ(spalte("NoteMuendlich", 5).toString(), QStringLiteral("3"));
    EXPECT_FALSE(a.MuendlicheNotenWuerdenGeloescht(QStringLiteral("4")));

    // The oral grade of the examination set by the rule is still missing.
    ASSERT_TRUE(a.AusfuehrenZP10(true, QStringLiteral("4"), ergebnis, QLatin1Char('A')));
    // The missing grade is reported as a message only; the call itself still returns true.
    EXPECT_TRUE(a.Meldungen().contains(QStringLiteral("Mündliche Noten unvollständig")));
    ASSERT_TRUE(m_con.execute(
        QStringLiteral("UPDATE SchuelerZP10 SET NoteMuendlich='4' WHERE Schueler_ID=4 AND Fach_ID=1")));
    // With an oral grade the parts weigh 5, 3 and 2 tenths: previous grade, written, oral. The
    // result is rounded to the nearest grade, so 3.3 gives 3 and 3.8 gives 4.
    ASSERT_TRUE(a.AusfuehrenZP10(true, QStringLiteral("4"), ergebnis, QLatin1Char('A')));
    EXPECT_EQ(spalte("NoteAbschluss", 1).toString(), QStringLiteral("3")); // (10 + 15 + 8) / 10 = 3.3
    EXPECT_EQ(spalte("NoteAbschluss", 2).toString(), QStringLiteral("3"));
    EXPECT_EQ(spalte("NoteAbschluss", 5).toString(), QStringLiteral("4")); // (20 + 12 + 6) / 10 = 3.8

    // Copied into the term's grade rows; the vocational final grade stays empty.
    ASSERT_TRUE(m_con.execute(QStringLiteral("UPDATE SchuelerLeistungsdaten SET NoteAbschlussBA='2' WHERE "
                                             "Abschnitt_ID=8 AND Fach_ID=1")));
    // Step 'U' carries the final grades over to section 8, the term section of student 4, where
    // German changes from 2 to 3.
    ASSERT_TRUE(a.AusfuehrenZP10(true, QStringLiteral("4"), ergebnis, QLatin1Char('U')));
    EXPECT_EQ(
        wert(QStringLiteral("SELECT NotenKrz FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=8 AND Fach_ID=1"))
            .toString(),
        QStringLiteral("3"));
    // The 2 entered just before the step is gone: the copy sets this column to NULL.
    EXPECT_TRUE(
        wert(QStringLiteral(
                 "SELECT NoteAbschlussBA FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=8 AND Fach_ID=1"))
            .isNull());

    // Two examination subjects are not enough.
    ASSERT_TRUE(m_con.execute(QStringLiteral("DELETE FROM SchuelerZP10 WHERE Fach_ID=5")));
    ASSERT_TRUE(a.AusfuehrenZP10(true, QStringLiteral("4"), ergebnis, QLatin1Char('A')));
    TPruefungsAlgorithmus::setMeldungenAnzeige({});
    // Only subjects 1 and 2 are left after the deletion, and again the call returns true and
    // leaves the finding in the messages.
    EXPECT_TRUE(a.Meldungen().contains(QStringLiteral("Falsche Anzahl von Prüfungsfächern")));
}

TEST_P(PruefAlgoDbTest, MessageListOfARunInTheProgramsWindow)
{
    // Connects the engine's message display with the program's dialogs, so that the run opens the
    // real window instead of a test function.
    ui::installDialogHandlers();
    QString titel;
    QStringList zeilen;
    // Answers modal dialogs in place of a user, since the run would otherwise wait for input.
    // Title and lines are copied while the window still exists.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *w = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            titel = w->windowTitle();
            zeilen = w->lines();
        }
        return QDialog::Accepted;
    });
    DbAlgo a(&m_con, &m_rest);
    QString ergebnis;
    a.Ausfuehren(true, QStringLiteral("4"), ergebnis);
    // The answerer refers to local variables and has to be removed before they go out of scope;
    // the handlers are taken out as well so that later tests start without them.
    ui::setModalAnswerer({});
    ui::removeDialogHandlers();
    EXPECT_EQ(titel, QStringLiteral("Ergebnisse des Prüfungsalgorithmus"));
    // A fatal check, because at() below must not be called beyond the end of the list.
    ASSERT_GE(zeilen.size(), 4);
    EXPECT_EQ(zeilen.at(0), TPruefungsAlgorithmus::Disclaimer);
    EXPECT_TRUE(zeilen.at(1).startsWith(QStringLiteral("Datum: ")));
    EXPECT_EQ(zeilen.at(2), QStringLiteral("Berg, Bea (8a)"));
    EXPECT_EQ(zeilen.at(3), QString(72, QLatin1Char('=')));
}

// Runs each test of the suite once per database. The names appear in the test list, for example as
// Datenbanken/PruefAlgoDbTest.LoadsStudentAndSubjects/SQLite, and may contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Datenbanken, PruefAlgoDbTest,
                         ::testing::Values(db::DriverKind::SQLite, db::DriverKind::MariaDB),
                         [](const ::testing::TestParamInfo<db::DriverKind> &i) {
                             return i.param == db::DriverKind::SQLite ? std::string("SQLite")
                                                                      : std::string("MariaDB");
                         });
