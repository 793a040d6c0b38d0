/*
 * Runs the deletion of student and teacher data after their retention periods against SQLite and
 * MariaDB and compares the rows left with fixed lists of IDs. Many tests share one table of
 * boundary cases: they insert it into an emptied database, let a checker count what is due, delete
 * for a set of periods and read the tables back. School year and day are given to the checker, so
 * the expected numbers stay valid. A second fixture builds on the first, drives the two dialogs
 * and answers their message boxes from a queue.
 */
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/school/abhaengigetabellen.h"
#include "core/util/messagedialog.h"
#include "server/schema/ddlgenerator.h"
#include "server/testsupport/schematestdatabase.h"
#include "signin/loeschchecker.h"
#include "signin/loeschdialoge.h"
#include "ui/modalhook.h"

namespace {

// First calendar year of the school year 2026/27. The dates in kFaelle and expected texts such as
// 2025/26 are written out for this value, so changing it means changing the cases too.
constexpr int kSchuljahr = 2026;

// A student of the case tables: leaving date (empty: none), year of the current term, status,
// deletion mark.
struct Fall
{
    // Must be unique: schuelerAnlegen multiplies it to get the keys of the term, grade and
    // guardian rows.
    int id;
    // ISO date. An empty string is stored as NULL, and then the year of the term decides whether
    // the student counts as a leaver.
    const char *entlassdatum;
    int termJahr;
    int status;
    const char *geloescht;
};

// a..k of the boundaries around the school year 2026/27.
const Fall kFaelle[] = {
    {1, "2021-11-30", 2021, 2, "-"},  // left on 30 November of Schuljahr - 5: a 5-year leaver
    {2, "2021-12-01", 2021, 2, "-"},  // 1 December: not yet
    {3, "", 2020, 2, "-"},            // no date, term of a year before Schuljahr - 5
    {4, "", 2021, 2, "-"},            // no date, term of Schuljahr - 5: not yet
    {5, "2000-01-01", 2000, 10, "-"}, // blanked before: never again
    {6, "2016-11-30", 2016, 2, "-"},  // 10-year leaver
    {7, "2006-11-30", 2006, 2, "-"},  // 20-year leaver
    {8, "", 2025, 2, "+"},            // deletion mark in the school year before
    {9, "", 2025, 0, "-"},            // new admission in the school year before
    {10, "", 2026, 1, "-"},           // waiting list this school year: stays
    {11, "", 2026, 2, "+"},           // deletion mark this school year: stays
};

// Parameterised by backend. SetUp empties tables instead of building a new schema, and tests with
// a loop call it again to start each pass from the same state.
class LoeschCheckerTest : public testing::TestWithParam<dbtest::Backend>
{
protected:
    void SetUp() override
    {
        QString skip, error;
        // The database is shared by the tests of the suite and given back in TearDownTestSuite;
        // m_db only borrows it, and rows of an earlier test are still there at this point.
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        // Without a database the skip text decides: if filled, the test is skipped, if empty, it
        // fails with the error. Both macros return from SetUp at once, so nothing below touches a
        // null m_db.
        if (!m_db) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        // Notes the text and answers OK, so that no message box waits for a user. The handler
        // captures this and would dangle if TearDown did not remove it.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen << text;
            return util::mrOk;
        });
        // Dependent rows go before the master rows in Schueler and K_Lehrer. The names come from
        // the lists in core/school, so a table added there is emptied here too.
        for (const auto *liste : {&school::SchuelerTabellen(), &school::LehrerTabellen()})
            for (const auto &t : *liste)
                exec(QStringLiteral("delete from %1").arg(QLatin1String(t.Tabelle)));
        for (const auto &v : school::LehrerVerweise())
            exec(QStringLiteral("delete from %1").arg(QLatin1String(v.Tabelle)));
        for (const char *t :
             {"Schueler", "K_Lehrer", "Schuljahresabschnitte", "Tessil_Verwaltung", "Klassen"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        conn().execute(QStringLiteral("drop trigger if exists loesch_verweigert"));
        // Exactly one administration row: later checks count the rows that meet a condition on the
        // dates and expect 1 or 0.
        exec(QStringLiteral("insert into Tessil_Verwaltung (GU_ID) values ('V')"));
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when m_db is null. The trigger has
        // to go because it would refuse the next SetUp's delete of a photo row of student 6.
        if (m_db)
            conn().execute(QStringLiteral("drop trigger if exists loesch_verweigert"));
        util::SetMessageDialogHandler({});
        LoeschCheckerFreigeben();
    }
    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }

    db::Connection &conn() { return m_db->conn; }
    // ASSERT_TRUE leaves only exec itself. After a failed statement the test counts as failed, but
    // the caller goes on with its next line.
    void exec(const QString &sql, const QVariantList &werte = {})
    {
        ASSERT_TRUE(conn().execute(sql, werte))
            << sql.toStdString() << ": " << conn().lastErrorText().toStdString();
    }
    int anzahl(const QString &sql, const QVariantList &werte = {})
    {
        return conn().scalar(sql, werte).toInt();
    }
    // Creates the term of a year on first use and returns its ID, which equals the year. Students
    // 1, 2 and 4 all ask for 2021: the first call inserts the row, the later ones find it.
    int termin(int jahr)
    {
        if (!anzahl(QStringLiteral("select count(*) from Schuljahresabschnitte where ID=?"), {jahr}))
            exec(QStringLiteral("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (?, ?, 1)"),
                 {jahr, jahr});
        return jahr;
    }
    // The students of the case table, each with rows of a 5-year, a 10-year and a rule-less table,
    // a term row with a grade, a guardian in a person group, and a photo.
    void schuelerAnlegen()
    {
        // The keys follow from the student's ID: student 6 gets term row 60, grade 600 and
        // guardian 42. Tests divide by 10 or 7 to get back to the student.
        for (const Fall &f : kFaelle) {
            const QVariant datum =
                *f.entlassdatum ? QVariant(QDate::fromString(QLatin1String(f.entlassdatum), Qt::ISODate))
                                : QVariant();
            exec(QStringLiteral(
                     "insert into Schueler (ID, GU_ID, Name, Vorname, Status, Geloescht, Entlassdatum, "
                     "Schuljahresabschnitts_ID, Strasse, EMail, Klasse, Dokumentenverzeichnis) values "
                     "(?, ?, ?, 'Vorname', ?, ?, ?, ?, 'Weg 1', 'a@b.de', '5a', ?)"),
                 {f.id, QStringLiteral("G%1").arg(f.id), QStringLiteral("Name%1").arg(f.id), f.status,
                  QLatin1String(f.geloescht), datum, termin(f.termJahr), QStringLiteral("S%1").arg(f.id)});
            exec(QStringLiteral("insert into SchuelerGSDaten (Schueler_ID) values (?)"), {f.id});
            exec(QStringLiteral("insert into SchuelerVermerke (Schueler_ID, Bemerkung) values (?, 'v')"),
                 {f.id});
            exec(QStringLiteral("insert into SchuelerFotos (Schueler_ID) values (?)"), {f.id});
            exec(QStringLiteral("insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, "
                                "Schuljahresabschnitts_ID) values (?, ?, ?)"),
                 {f.id * 10, f.id, termin(f.termJahr)});
            exec(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID) values (?, ?)"),
                 {f.id * 100, f.id * 10});
            // Guardian 7 belongs to student 1, while 7 is also the ID of a student. A deletion
            // that compared Person_ID with the student's own ID would take away the group row of
            // student 1 when student 7 is due.
            exec(QStringLiteral("insert into SchuelerErzAdr (ID, Schueler_ID) values (?, ?)"),
                 {f.id * 7, f.id});
            exec(QStringLiteral(
                     "insert into Personengruppen_Personen (Gruppe_ID, Person_ID, PersonArt) values "
                     "(1, ?, 'E')"),
                 {f.id * 7});
        }
    }
    // Each call gives a new object without counts from an earlier check. The day is set by hand so
    // that the results do not depend on the clock; 3 is the user ID that switching off the notice
    // stores.
    std::unique_ptr<TTessilLoeschChecker> checker(int schuljahr = kSchuljahr)
    {
        auto c = std::make_unique<TTessilLoeschChecker>(QStringLiteral("SQLITE"), schuljahr, 3, &conn());
        c->setHeute(QDate(2026, 12, 17));
        return c;
    }
    // Rules are numbered from 1, the list from 0: rule 28 is entry 27. The number must lie between
    // 1 and the size of the list.
    int regel(const TTessilLoeschChecker &c, int nr) { return c.LoeschInfos().at(nr - 1).Anzahl; }
    // Sorted by the selected value, so the result can be compared with a literal list whatever
    // order the backend returns. The column may also be an expression such as Person_ID/7.
    QList<int> ids(const char *tabelle, const char *spalte = "Schueler_ID")
    {
        db::ResultSet rs;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns a list.
        EXPECT_TRUE(conn().select(
            QStringLiteral("select %1 from %2 order by 1").arg(QLatin1String(spalte), QLatin1String(tabelle)),
            rs));
        QList<int> out;
        for (const auto &r : rs.rows)
            out << r.value(0).toInt();
        return out;
    }
    dbtest::TestDatabase *m_db = nullptr;
    // Collects the texts over the whole test; calling SetUp again does not clear it.
    QStringList meldungen;
};

TEST_P(LoeschCheckerTest, TheSelectionsFollowTheBoundariesAndSkipStatus10)
{
    schuelerAnlegen();
    auto c = checker();
    // The rule numbers below are positions in this list, so its length is checked before regel()
    // reads from it.
    ASSERT_EQ(c->LoeschInfos().size(), 40);
    EXPECT_TRUE(c->IsSomethingToDelete());
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'\n').toStdString();
    // Students 1, 6 and 7 count by their leaving date, 3 by its term, since 2020 lies before 2021.
    // The periods overlap: 7 is counted for 5, 10 and 20 years.
    EXPECT_EQ(regel(*c, 28), 4); // 5 years: 1, 3, 6, 7
    EXPECT_EQ(regel(*c, 8), 2);  // 10 years: 6, 7
    EXPECT_EQ(regel(*c, 3), 1);  // 20 years: 7
    EXPECT_EQ(regel(*c, 1), 1);  // mark: 8
    EXPECT_EQ(regel(*c, 2), 1);  // status 0/1: 9
    // Rule 30 selects teachers, and none were inserted.
    EXPECT_EQ(regel(*c, 30), 0);
    EXPECT_EQ(c->LoeschInfos().at(0).AnzeigeText,
              QStringLiteral("mit Löschmarkierung und Schuljahr 2025/26 oder früher"));
    QStringList s1, s5;
    // Period 1 has two entries, the mark and status 0/1. The number in brackets is the count of
    // persons, here students 1, 3, 6 and 7.
    c->LoeschInfosHolen(QStringLiteral("S"), 1, s1);
    c->LoeschInfosHolen(QStringLiteral("S"), 5, s5);
    EXPECT_EQ(s1.size(), 2);
    EXPECT_TRUE(s5.contains(QStringLiteral("Grundschuldaten (4)"))) << s5.join(u'|').toStdString();
}

TEST_P(LoeschCheckerTest, EachPeriodSetTouchesItsRulesOnly)
{
    // The lists name the students whose rows must remain. For {5}, SchuelerGSDaten loses 1, 3, 6
    // and 7 and the other tables stay whole. In the last case the set contains 1, and then 5 and
    // 10 have no effect on the leavers: 1, 3, 6 and 7 keep even their SchuelerGSDaten.
    const struct
    {
        TJahreZurueck jahre;
        // If true, the master row of a 20-year leaver stays, so 7 is still in Schueler while its
        // dependent rows are gone.
        bool behalten;
        QList<int> schueler, gsDaten, vermerke, fotos, leistungen, erzGruppen;
    } faelle[] = {
        // 5 years: only the rules 25 to 29.
        {{5},
         false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {2, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        // and 10: the rules 4 to 24 for the 10-year leavers, with the tables without a rule.
        {{5, 10},
         false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {2, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 8, 9, 10, 11}},
        // and 20: the master row.
        {{5, 10, 20},
         false,
         {1, 2, 3, 4, 5, 6, 8, 9, 10, 11},
         {2, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 8, 9, 10, 11}},
        {{5, 10, 20},
         true,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         {2, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 8, 9, 10, 11},
         {1, 2, 3, 4, 5, 8, 9, 10, 11}},
        // With 1: the marked and new students go with every dependent row; leavers stay.
        {{1, 5, 10},
         false,
         {1, 2, 3, 4, 5, 6, 7, 10, 11},
         {1, 2, 3, 4, 5, 6, 7, 10, 11},
         {1, 2, 3, 4, 5, 6, 7, 10, 11},
         {1, 2, 3, 4, 5, 6, 7, 10, 11},
         {1, 2, 3, 4, 5, 6, 7, 10, 11},
         {1, 2, 3, 4, 5, 6, 7, 10, 11}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(testing::Message()
                     << QList<int>(f.jahre.begin(), f.jahre.end()).size() << " " << f.behalten);
        // The pass before has deleted rows, so the tables are emptied and filled anew.
        SetUp();
        schuelerAnlegen();
        auto c = checker();
        c->IsSomethingToDelete();
        // The arguments are the kind of person (S for students, L for teachers), the periods,
        // whether base data is kept and whether document folders are deleted too.
        EXPECT_TRUE(c->DatenLoeschen(QStringLiteral("S"), f.jahre, f.behalten, false))
            << c->Fehler().join(u'\n').toStdString();
        EXPECT_EQ(ids("Schueler", "ID"), f.schueler);
        EXPECT_EQ(ids("SchuelerGSDaten"), f.gsDaten);
        EXPECT_EQ(ids("SchuelerVermerke"), f.vermerke);
        EXPECT_EQ(ids("SchuelerFotos"), f.fotos);
        EXPECT_EQ(ids("SchuelerLeistungsdaten", "Abschnitt_ID/10"), f.leistungen);
        EXPECT_EQ(ids("Personengruppen_Personen", "Person_ID/7"), f.erzGruppen);
        // A transaction left open would carry over into the next pass, which uses the same
        // connection.
        EXPECT_FALSE(conn().inTransaction());
        // The run is recorded as this year's deletion.
        EXPECT_EQ(
            anzahl(QStringLiteral("select count(*) from Tessil_Verwaltung where DatumDatenGeloescht is not "
                                  "null")),
            1);
    }
}

TEST_P(LoeschCheckerTest, BlankingKeepsTheBaseColumnsAndTheStudentIsNotSelectedAgain)
{
    schuelerAnlegen();
    // Gives three more base columns a value, so that the count of kept values below covers them.
    exec(QStringLiteral("update Schueler set Geburtsdatum=?, Geschlecht=3, ASDJahrgang='10' where ID=7"),
         {QDate(1990, 5, 4)});
    auto c = checker();
    c->IsSomethingToDelete();
    ASSERT_TRUE(c->DatenLoeschen(QStringLiteral("S"), {5, 10, 20}, true, false));
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("select * from Schueler where ID=7"), rs));
    ASSERT_EQ(rs.rows.size(), 1);
    int gefuellt = 0;
    // Status must be the mark 10, a column outside SchuelerFelder() must be NULL, and filled base
    // columns are counted. Strasse and EMail had values before the run, so their NULL shows that
    // the blanking took place.
    for (int i = 0; i < rs.columns.size(); ++i) {
        const QString name = rs.columns[i].name;
        const QVariant v = rs.rows[0].value(i);
        if (name.compare(u"Status", Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(v.toInt(), 10);
        } else if (!TTessilLoeschChecker::SchuelerFelder().contains(name, Qt::CaseInsensitive)) {
            EXPECT_TRUE(v.isNull()) << name.toStdString();
        } else if (!v.isNull()) {
            ++gefuellt;
        }
    }
    // ID, GU_ID, Name, Vorname, Geburtsdatum, Klasse, Geschlecht, ASDJahrgang, Entlassdatum.
    EXPECT_EQ(gefuellt, 9);
    EXPECT_EQ(TTessilLoeschChecker::SchuelerFelder().size(), 16);
    // A new object counts afresh. The blanked row still has its leaving date of 2006-11-30, so it
    // is Status 10 that keeps student 7 out of rule 3.
    auto neu = checker();
    neu->IsSomethingToDelete();
    EXPECT_EQ(regel(*neu, 3), 0);
}

// Teacher 1 left on 30 November 2021 and is due, teacher 2 left a day later and must keep every
// row. Both get the same dependent rows, so each check shows the difference between them.
TEST_P(LoeschCheckerTest, TeachersGoWithTheirReferencesOrStayBlankedWithThem)
{
    for (bool behalten : {false, true}) {
        SCOPED_TRACE(behalten);
        SetUp();
        for (int id : {1, 2})
            exec(QStringLiteral(
                     "insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname, DatumAbgang, Amtsbezeichnung) "
                     "values (?, ?, 'Lehrer', 'L', ?, 'StR')"),
                 {id, QStringLiteral("K%1").arg(id), id == 1 ? QDate(2021, 11, 30) : QDate(2021, 12, 1)});
        for (int id : {1, 2}) {
            exec(QStringLiteral("insert into LehrerFotos (Lehrer_ID) values (?)"), {id});
            exec(QStringLiteral("insert into LehrerAbschnittsdaten (ID, Lehrer_ID) values (?, ?)"),
                 {id * 10, id});
            // This table refers to the term row and not to the teacher: 10 belongs to teacher 1
            // and 20 to teacher 2. The function rows must therefore be found through
            // LehrerAbschnittsdaten.
            exec(QStringLiteral("insert into LehrerFunktionen (Abschnitt_ID, Funktion_ID) values (?, 1)"),
                 {id * 10});
            exec(QStringLiteral("insert into LehrerDatenschutz (LehrerID, DatenschutzID) values (?, 1)"),
                 {id});
            exec(QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID) values (1, ?)"), {id});
            exec(QStringLiteral(
                     "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fachlehrer_ID) values (?, 1, ?)"),
                 {id, id});
            exec(QStringLiteral("insert into Schulleitung (LehrerID) values (?)"), {id});
        }
        auto c = checker();
        EXPECT_TRUE(c->IsSomethingToDelete());
        EXPECT_EQ(regel(*c, 30), 1);
        ASSERT_TRUE(c->DatenLoeschen(QStringLiteral("L"), {5}, behalten, false));
        EXPECT_EQ(ids("K_Lehrer", "ID"), (behalten ? QList<int>{1, 2} : QList<int>{2}));
        EXPECT_EQ(ids("LehrerFotos", "Lehrer_ID"), QList<int>{2});
        EXPECT_EQ(ids("LehrerFunktionen", "Abschnitt_ID"), QList<int>{20});
        EXPECT_EQ(ids("LehrerDatenschutz", "LehrerID"), QList<int>{2});
        // Blanked teachers keep their references.
        EXPECT_EQ(ids("KlassenLehrer", "Lehrer_ID"), (behalten ? QList<int>{1, 2} : QList<int>{2}));
        EXPECT_EQ(ids("Schulleitung", "LehrerID"), (behalten ? QList<int>{1, 2} : QList<int>{2}));
        // The grade of a deleted teacher stays, with Fachlehrer_ID set to NULL, because it is a
        // student's data. A blanked teacher is still named there.
        EXPECT_EQ(
            anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Fachlehrer_ID is null")),
            behalten ? 0 : 1);
        if (behalten) {
            EXPECT_EQ(conn().scalar(QStringLiteral("select Kuerzel from K_Lehrer where ID=1")).toString(),
                      u"K1");
            // Teachers lose the leaving date when blanked, unlike students, who keep Entlassdatum
            // and are marked by their status.
            EXPECT_TRUE(
                conn().scalar(QStringLiteral("select Amtsbezeichnung from K_Lehrer where ID=1")).isNull());
            EXPECT_TRUE(
                conn().scalar(QStringLiteral("select DatumAbgang from K_Lehrer where ID=1")).isNull());
        }
    }
}

TEST_P(LoeschCheckerTest, AFailingPersonStaysCompleteIsListedAndTheRunGoesOn)
{
    schuelerAnlegen();
    // The database itself refuses to delete the photo row of student 6, in the trigger syntax of
    // each backend. In SQLite, abort undoes only the failing statement, so the rows of student 6
    // deleted before it come back only if the work on this person is rolled back.
    exec(GetParam() == dbtest::Backend::MariaDB
             ? QStringLiteral(
                   "create trigger loesch_verweigert before delete on SchuelerFotos for each row begin if "
                   "old.Schueler_ID=6 then signal sqlstate '45000' set message_text='verweigert'; end "
                   "if; end")
             : QStringLiteral(
                   "create trigger loesch_verweigert before delete on SchuelerFotos when old.Schueler_ID=6 "
                   "begin select raise(abort, 'verweigert'); end"));
    auto c = checker();
    c->IsSomethingToDelete();
    // The position also advances for a person that fails: 6 is the third and 7 still becomes the
    // fourth, while Erledigt() counts only the three that succeeded.
    QList<int> fortschritt;
    c->Fortschritt = [&](int pos, int, const QString &) { fortschritt << pos; };
    // One failed person makes the result false, although the other three were processed.
    EXPECT_FALSE(c->DatenLoeschen(QStringLiteral("S"), {5, 10, 20}, false, false));
    ASSERT_EQ(c->Fehler().size(), 1);
    EXPECT_TRUE(c->Fehler()[0].startsWith(u"Name6, Vorname (6): ")) << c->Fehler()[0].toStdString();
    EXPECT_TRUE(c->Fehler()[0].contains(u"verweigert"));
    // Person 6 keeps every row, also those deleted before the refusal; 7 is gone.
    EXPECT_EQ(ids("SchuelerGSDaten"), (QList<int>{2, 4, 5, 6, 8, 9, 10, 11}));
    EXPECT_TRUE(ids("SchuelerVermerke").contains(6));
    EXPECT_FALSE(ids("Schueler", "ID").contains(7));
    EXPECT_EQ(c->Erledigt(), 3); // 1, 3, 7
    // Progress counts persons: 1, 3, 6, 7, then back to 0.
    EXPECT_EQ(fortschritt, (QList<int>{1, 2, 3, 4, 0}));
}

// A run without findings succeeds but leaves DatumDatenGeloescht at NULL, so it does not count as
// the deletion of this year.
TEST_P(LoeschCheckerTest, NoDueRuleChangesNothingAndWritesNoDate)
{
    auto c = checker();
    EXPECT_FALSE(c->IsSomethingToDelete());
    EXPECT_TRUE(c->DatenLoeschen(QStringLiteral("S"), {5, 10, 20}, false, false));
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from Tessil_Verwaltung where DatumDatenGeloescht is null")),
        1);
}

TEST_P(LoeschCheckerTest, TheNoticeComesOncePerSchoolYear)
{
    // faellig is the expected answer, geleert tells whether asking must also have wiped the three
    // columns. The calendar year of the stored date is compared with Schuljahr: 2026-01-10
    // silences the notice, 2025-10-01 is out of date.
    const struct
    {
        const char *deaktiviert;
        int user;
        const char *geloescht;
        bool faellig;
        bool geleert;
    } faelle[] = {
        {"", 0, "", true, false},
        {"", 0, "2026-01-10", false, false}, // deleted in the calendar year of Schuljahr
        {"", 0, "2025-10-01", true, true},   // state of an earlier year: wiped
        {"2026-03-01", 3, "", false, false}, // switched off this year
        {"2025-09-01", 3, "", true, true},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.deaktiviert << "/" << f.geloescht);
        const auto datum = [](const char *s) {
            return *s ? QVariant(QDate::fromString(QLatin1String(s), Qt::ISODate)) : QVariant();
        };
        // Overwrites the whole state of the single row, so the passes need no SetUp in between.
        exec(QStringLiteral("update Tessil_Verwaltung set DatumLoeschfristHinweisDeaktiviert=?, "
                            "DatumLoeschfristHinweisDeaktiviertUserID=?, DatumDatenGeloescht=?"),
             {datum(f.deaktiviert), f.user ? QVariant(f.user) : QVariant(), datum(f.geloescht)});
        auto c = checker();
        EXPECT_EQ(c->PruefeObLoeschHinweisZeigen(), f.faellig);
        // In the first case nothing was stored, so the columns are NULL without any wiping;
        // faellig in the condition covers that.
        EXPECT_EQ(anzahl(QStringLiteral(
                      "select count(*) from Tessil_Verwaltung where DatumDatenGeloescht is null and "
                      "DatumLoeschfristHinweisDeaktiviert is null and "
                      "DatumLoeschfristHinweisDeaktiviertUserID is null")),
                  (f.geleert || f.faellig) ? 1 : 0);
    }
    // Switched off on 17 December 2026: silent for 2026/27, due again from 2027/28 on.
    auto c = checker();
    ASSERT_TRUE(c->LoeschHinweisDeAktivieren());
    EXPECT_EQ(
        anzahl(QStringLiteral("select DatumLoeschfristHinweisDeaktiviertUserID from Tessil_Verwaltung")), 3);
    EXPECT_FALSE(c->PruefeObLoeschHinweisZeigen());
    // For the school year 2027/28 the date from 2026 is out of date. The question itself wipes the
    // state, as the count after it confirms.
    EXPECT_TRUE(checker(2027)->PruefeObLoeschHinweisZeigen());
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Tessil_Verwaltung where "
                                    "DatumLoeschfristHinweisDeaktiviertUserID is null")),
              1);
    // An empty administration table: never.
    exec(QStringLiteral("delete from Tessil_Verwaltung"));
    EXPECT_FALSE(checker()->PruefeObLoeschHinweisZeigen());
}

TEST_P(LoeschCheckerTest, NamesListTeachersWithoutALeadingEmptyLine)
{
    exec(QStringLiteral("insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname, DatumAbgang) values (1, 'AB', "
                        "'Abel', 'Anna', ?)"),
         {QDate(2019, 7, 31)});
    // The old entry must disappear, since NamenHolen replaces the list. With no student due, a
    // heading, a line of dashes and one name remain.
    QStringList namen{QStringLiteral("alt")};
    checker()->NamenHolen(namen);
    ASSERT_EQ(namen.size(), 3);
    EXPECT_EQ(namen[0],
              QStringLiteral("Lehrkräfte, die vor 5 Jahren oder früher die Schule verlassen haben"));
    EXPECT_EQ(namen[1], QString(94, QLatin1Char('-')));
    EXPECT_EQ(namen[2], QStringLiteral("Abel, Anna"));
    exec(QStringLiteral("insert into Klassen (ID, Klasse) values (1, '10a')"));
    schuelerAnlegen();
    // Class and year in the name line come from the term row: 10a instead of the 5a stored in
    // Schueler, and 2021/22 for the term year 2021.
    exec(QStringLiteral("update SchuelerLernabschnittsdaten set Klassen_ID=1"));
    checker()->NamenHolen(namen);
    EXPECT_EQ(
        namen[0],
        QStringLiteral("Schüler und Schülerinnen, die vor 5 Jahren oder früher die Schule verlassen haben"));
    EXPECT_EQ(namen[2], QStringLiteral("Name1, Vorname (10a, 2021/22)"));
    // Students 1, 3, 6 and 7 fill the entries 2 to 5, so the blank line that separates the blocks
    // is entry 6 and the next heading entry 7.
    EXPECT_EQ(namen[6], QString());
    EXPECT_EQ(namen[7],
              QStringLiteral("Lehrkräfte, die vor 5 Jahren oder früher die Schule verlassen haben"));
}

TEST_P(LoeschCheckerTest, DocumentFoldersGoOnlyStrictlyInsideTheMainFolder)
{
    QTemporaryDir tmp;
    // One level below the temporary folder, so that draussen lies beside it and serves as a target
    // that must survive.
    const QString haupt = tmp.path() + QStringLiteral("/Dokumente");
    for (const char *d : {"Dokumente/S6/Zeugnisse", "Dokumente/S7", "Dokumente/S1", "draussen"})
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QLatin1String(d)));
    // Gives S6 a subfolder with a file, so the folder only disappears if its whole content is
    // deleted with it.
    QFile f(haupt + QStringLiteral("/S6/Zeugnisse/z.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // By its name Verweis lies inside the main folder, but it leads outside. A comparison of the
    // path texts alone would let it pass.
    ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/draussen"), haupt + QStringLiteral("/Verweis")));
    // erlaubt expects a path, gemeldet a reason. Both are false for an empty entry and a missing
    // folder, where there is nothing to delete or report. Backslashes count as separators, and "."
    // or "S6/.." lead to the main folder itself, which must never be returned.
    const struct
    {
        QString haupt, gespeichert;
        bool erlaubt;
        bool gemeldet;
    } faelle[] = {
        {haupt, QStringLiteral("S6"), true, false},
        {haupt, QStringLiteral("S6\\Zeugnisse"), true, false},
        {haupt + QStringLiteral("/"), QStringLiteral("S7"), true, false},
        {haupt, QString(), false, false},
        {haupt, QStringLiteral("gibtsnicht"), false, false},
        {haupt, QStringLiteral("..\\draussen"), false, true},
        {haupt, QStringLiteral("S6/../../draussen"), false, true},
        {haupt, QStringLiteral("."), false, true},
        {haupt, QStringLiteral("S6/.."), false, true},
        {haupt, tmp.path() + QStringLiteral("/draussen"), false, true},
        {haupt, QStringLiteral("C:\\Daten\\S6"), false, true},
        {haupt, QStringLiteral("Verweis"), false, true},
        {QString(), QStringLiteral("S6"), false, true},
    };
    for (const auto &fall : faelle) {
        SCOPED_TRACE(fall.gespeichert.toStdString());
        QString grund;
        const QString pfad = TTessilLoeschChecker::DokumentenOrdner(fall.haupt, fall.gespeichert, &grund);
        EXPECT_EQ(!pfad.isEmpty(), fall.erlaubt) << pfad.toStdString();
        EXPECT_EQ(!grund.isEmpty(), fall.gemeldet) << grund.toStdString();
    }

    // The run deletes the folders of the persons it deleted, after the data went.
    schuelerAnlegen();
    exec(QStringLiteral("update Schueler set Dokumentenverzeichnis='..\\draussen' where ID=7"));
    auto c = checker();
    c->setDokumentenHauptverzeichnis(haupt);
    c->IsSomethingToDelete();
    // The result is false because one folder was skipped, yet the folder of student 6 is gone. One
    // problem does not stop the rest.
    EXPECT_FALSE(c->DatenLoeschen(QStringLiteral("S"), {5, 10}, false, true));
    EXPECT_FALSE(QDir(haupt + QStringLiteral("/S6")).exists());
    EXPECT_TRUE(QDir(haupt + QStringLiteral("/S1")).exists()); // a 5-year leaver: the 10-year folders only
    EXPECT_TRUE(QDir(tmp.path() + QStringLiteral("/draussen")).exists());
    EXPECT_TRUE(QDir(haupt).exists());
    ASSERT_EQ(c->Fehler().size(), 1);
    EXPECT_TRUE(c->Fehler()[0].contains(u"übersprungen")) << c->Fehler()[0].toStdString();
}

// Adds the dialogs to the database set-up. A test queues the answers to the message boxes in the
// order in which they appear and afterwards reads the recorded texts.
class LoeschFensterTest : public LoeschCheckerTest
{
protected:
    void SetUp() override
    {
        LoeschCheckerTest::SetUp();
        // A skip or fatal failure in the inherited SetUp returns only from that function, so it
        // has to be asked for here.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Replaces the handler of the base class. An empty queue answers OK, so only other answers
        // have to be queued.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen << text;
            return antworten.isEmpty() ? util::mrOk : antworten.takeFirst();
        });
        util::SetMessageListHandler([this](const QStringList &zeilen, const QString &titel) {
            listen << titel + QLatin1Char(':') + zeilen.join(u'|');
        });
    }
    void TearDown() override
    {
        // The answerer and the list handler may refer to objects of the finished test; the message
        // handler is removed by the inherited TearDown.
        ui::setModalAnswerer({});
        util::SetMessageListHandler({});
        LoeschCheckerTest::TearDown();
    }
    // Uses the same year, user and connection as checker(), so a dialog and a checker made by the
    // test work on the same state.
    TLoeschKontext kontext(bool dok = false)
    {
        TLoeschKontext k;
        k.DBFormat = QStringLiteral("SQLITE");
        k.Schuljahr = kSchuljahr;
        k.UserID = 3;
        k.Connection = &conn();
        k.DokumentenVerwaltung = dok;
        return k;
    }
    QList<int> antworten;
    QStringList listen;
};

TEST_P(LoeschFensterTest, TheSwitchOffIsForAdministratorsOnly)
{
    // The pass without rights comes first: the administration row is not reset in between, and the
    // count must still be 0 after it.
    for (bool admin : {false, true}) {
        TFrmLoeschHinweis w(kontext());
        w.IsAdmin = admin;
        // isVisible() is true for a child widget only when its window is shown.
        w.show();
        EXPECT_TRUE(w.chbxNichtMehrZeigen->isVisible());
        EXPECT_EQ(w.chbxNichtMehrZeigen->isEnabled(), admin);
        // setChecked() also works on a disabled box and does not emit clicked(), so the handler is
        // called directly. Without rights it must therefore refuse to write on its own.
        w.chbxNichtMehrZeigen->setChecked(true);
        w.chbxNichtMehrZeigenClick();
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Tessil_Verwaltung where "
                                        "DatumLoeschfristHinweisDeaktiviertUserID=3")),
                  admin ? 1 : 0);
    }
    LoeschCheckerFreigeben();
    TFrmLoeschHinweis w(kontext());
    w.DeAktivierenMoeglich = false;
    w.show();
    EXPECT_FALSE(w.chbxNichtMehrZeigen->isVisible());
}

TEST_P(LoeschFensterTest, ACheckThatFindsNothingRecordsTheDateAndCloses)
{
    TFrmLoeschHinweis w(kontext());
    w.btnPruefenClick();
    EXPECT_EQ(meldungen, QStringList{QStringLiteral(
                             "Es wurden keine Daten gefunden, deren Aufbewahrungsfristen abgelaufen sind")});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(LoeschChecker, nullptr);
    // The finding is stored in the database: a new checker no longer wants to show the notice,
    // unlike after a DatenLoeschen without findings, which writes no date.
    auto c = checker();
    EXPECT_FALSE(c->PruefeObLoeschHinweisZeigen());
}

TEST_P(LoeschFensterTest, TheNoticeOpensTheDialogWithTheCountsOfItsCheck)
{
    schuelerAnlegen();
    // Yes to the question after the check opens the deletion dialog; the default answer would be
    // OK.
    antworten = {util::mrYes};
    QStringList s10;
    bool dok10 = false;
    // Takes the place of the modal run. FormShow is called by hand because the dialog is not
    // shown, and its contents are copied out while it exists. The result 0 equals
    // QDialog::Rejected.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        auto *d = qobject_cast<TFrmDatenLoeschen *>(r.dialog);
        if (!d)
            return 0;
        d->FormShow();
        for (int i = 0; i < d->lbxS10->count(); ++i)
            s10 << d->lbxS10->item(i)->text();
        dok10 = d->chbxDok10->isEnabled();
        return 0;
    });
    TFrmLoeschHinweis w(kontext(true));
    w.btnPruefenClick();
    EXPECT_EQ(meldungen.size(), 1);
    // The two are the 10-year leavers 6 and 7.
    EXPECT_TRUE(s10.contains(QStringLiteral("Vermerke (2)"))) << s10.join(u'|').toStdString();
    EXPECT_TRUE(dok10);
    EXPECT_EQ(LoeschChecker, nullptr);
    // Nothing was deleted: the dialog was left with "Zurück".
    EXPECT_EQ(ids("SchuelerVermerke").size(), 11);
}

TEST_P(LoeschFensterTest, EmptyListsDisableEverythingAndDeletingChangesNothing)
{
    TFrmDatenLoeschen d(kontext(), false);
    d.FormShow();
    for (QCheckBox *b : {d.chbxS1, d.chbxS5, d.chbxL5, d.chbxS10, d.chbxS20, d.chbxBasisDatenL,
                         d.chbxBasisDatenS, d.chbxDok10, d.chbxDok20}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        // Only the enabled state of chbxDok10 is tested, not its check mark.
        if (b != d.chbxDok10) {
            EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
        }
    }
    // The warning appears even with nothing checked. The default answer OK lets the run start,
    // which finds nothing and leaves the date at NULL.
    d.btnDelClick();
    EXPECT_EQ(meldungen,
              QStringList{QStringLiteral("Die markierten Daten werden jetzt endgültig gelöscht!")});
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from Tessil_Verwaltung where DatumDatenGeloescht is null")),
        1);
    d.btnNamenZeigenClick();
    EXPECT_EQ(meldungen.last(), QStringLiteral("Keine Daten gefunden"));
}

TEST_P(LoeschFensterTest, TheDialogDeletesWhatIsCheckedAndKeepsBaseDataOnRequest)
{
    for (bool behalten : {true, false}) {
        SCOPED_TRACE(behalten);
        SetUp();
        schuelerAnlegen();
        TFrmDatenLoeschen d(kontext(), false);
        d.FormShow();
        EXPECT_FALSE(d.chbxDok20->isEnabled()); // opened from the menu: no folders
        EXPECT_TRUE(d.chbxS20->isChecked());
        EXPECT_FALSE(d.chbxBasisDatenS->isChecked());
        // With these three off, the 20-year box remains, so student 7 is the one student
        // concerned.
        d.chbxS1->setChecked(false);
        d.chbxS5->setChecked(false);
        d.chbxS10->setChecked(false);
        d.chbxBasisDatenS->setChecked(behalten);
        // Cancelling the warning deletes nothing.
        antworten = {util::mrCancel};
        d.btnDelClick();
        EXPECT_TRUE(ids("Schueler", "ID").contains(7));
        // The queue is empty again, so this click is answered with OK and the deletion runs.
        d.btnDelClick();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(ids("Schueler", "ID").contains(7), behalten);
        EXPECT_TRUE(listen.isEmpty()) << listen.join(u'\n').toStdString();
    }
    // The marked and new students are still there: their box was unchecked.
    EXPECT_TRUE(ids("Schueler", "ID").contains(8));
}

TEST_P(LoeschFensterTest, Screenshots)
{
    const QString out = qEnvironmentVariable("TESSIL_ADMIN_SCREENSHOTS");
    // Runs on request and for one backend only, since a second pass would write the same image
    // files again.
    if (out.isEmpty() || GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "TESSIL_ADMIN_SCREENSHOTS names no output folder";
    schuelerAnlegen();
    // Left in 2019, before the limit of 30 November 2021, so with the photo row the dialog has
    // teacher data to show.
    exec(QStringLiteral("insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname, DatumAbgang) values (1, 'AB', "
                        "'Abel', 'Anna', ?)"),
         {QDate(2019, 7, 31)});
    exec(QStringLiteral("insert into LehrerFotos (Lehrer_ID) values (1)"));
    TFrmLoeschHinweis h(kontext());
    h.IsAdmin = true;
    h.show();
    EXPECT_TRUE(h.grab().save(QDir(out).filePath(QStringLiteral("loeschhinweis.png"))));
    TFrmDatenLoeschen d(kontext(), true);
    d.show();
    EXPECT_TRUE(d.grab().save(QDir(out).filePath(QStringLiteral("datenloeschen.png"))));
}

// Both fixtures need their own instantiation: deriving from LoeschCheckerTest does not pass on its
// backends.
INSTANTIATE_TEST_SUITE_P(Backends, LoeschFensterTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);
INSTANTIATE_TEST_SUITE_P(Backends, LoeschCheckerTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
