/*
 * Checks how language levels are derived from school grades, from single rules up to a group run
 * that writes to a database. The first three tests call pure functions with tables of inputs and
 * expected results and need no database. The tests on GERCalculatorDb build students, sections,
 * grades and language sequences, run the calculator and then read Referenzniveau back from the
 * table, so they judge what was stored. Sequences must be inserted before Berechnen runs, and one
 * calculator object counts its writes across the students it is given. The last test goes through
 * the registered group operation with a trigger that makes one update fail.
 */
#include <gtest/gtest.h>

#include "groups/gercalculator.h"
#include "groups/ops/sprachenfolge.h"
#include "groups/tests/gruppenfixschule.h"

namespace {

// Lets the tables below hold plain literals. An empty literal becomes an empty QString, which
// compares equal to a null one, so "" in a table also matches a result of QString().
QString L(const char *t)
{
    return QString::fromUtf8(t);
}

TEST(GERCalculator, LevelOfOneGradeRow)
{
    // The fields before niveau stand in the order of the arguments of NiveauFuerLeistung, and
    // niveau is the expected result. The rows are filled by position and all fields have the same
    // type, so a swapped column still compiles.
    struct Fall
    {
        const char *sf, *jg, *klassenart, *gl, *kursart, *sprache, *von, *niveau;
    };
    // Two results must be kept apart: "" is no level at all, "--" is the start level. The GE rows
    // for grade level 10 show how the inputs interact: course E gives B1+ and G gives A2/B1, but
    // with H02 an E course drops to A2/B1, while 1B together with H02 lifts a G course to B1+.
    const Fall faelle[] = {
        // English by table
        {"GY", "09", "", "", "", "E", "05", "B1"},
        {"GY", "11", "", "", "", "E", "05", ""}, // a grade level the table lacks: none
        {"GE", "10", "", "", "E", "E", "05", "B1+"},
        {"GE", "10", "", "", "G", "E", "05", "A2/B1"},
        {"GE", "10", "1B", "H02", "G", "E", "05", "B1+"},
        {"GE", "10", "", "H02", "E", "E", "05", "A2/B1"},
        {"GE", "06", "", "R01", "", "E", "05", "A2"},
        {"GE", "05", "", "GY", "", "E", "05", "A1+"},
        {"R", "09", "", "", "", "E", "05", "A2/B1"},
        {"R", "09", "", "h1", "E", "E", "05", "A2/B1"},
        {"H", "09", "", "", "", "E", "05", "A2+"},
        {"V", "EF", "", "", "", "E", "05", ""},
        {"S", "09", "", "", "", "E", "05", "--"}, // no table: the start level stays
        // other languages
        {"GY", "08", "", "", "", "F", "06", "A2/B1"},
        {"R", "08", "", "", "", "F", "06", "A2"},
        {"GY", "10", "", "", "", "F", "05", "B1"},
        {"GE", "05", "", "", "", "F", "06", "--"},
        {"R", "09", "", "", "", "S", "07", "--"}, // begun in 07 at R: no row fits
        {"H", "EF", "", "", "", "F", "06", "B1+"},
        {"GY", "Q2", "", "", "", "F", "10", "B1/B2"},
        // Chinese, Japanese... and Latin, Greek
        {"GY", "08", "", "", "", "C", "07", "A1/A2"},
        {"GY", "08", "", "", "", "K", "08", "A1"},
        {"GY", "10", "", "", "", "K", "09", "A1/A2"},
        {"GY", "Q1", "", "", "", "C", "EF", "A2"},
        {"GY", "05", "", "", "", "C", "05", "--"},
        {"GY", "09", "", "", "", "L", "05", "--"},
        {"GE", "Q2", "", "", "", "G", "EF", "--"},
        {"GY", "09", "", "", "", "", "05", ""},
        // vocational colleges
        {"BK", "04", "", "D01", "", "E", "05", "B2/C1"},
        {"SB", "02", "", "d02", "", "F", "06", "B2"},
        {"BK", "05", "", "D01", "", "E", "05", "--"},
        {"BK", "02", "", "C03", "", "E", "05", "--"},
        {"BK", "02", "", "c01", "", "E", "05", "--"}, // listed branches are exact
        {"BK", "02", "", "C01", "", "E", "05", "B1/B2"},
        {"BK", "01", "", "A06", "", "E", "05", "A2/B1"},
        {"BK", "01", "", "E12", "", "F", "06", "B2"},
        {"BK", "01", "", "A01", "", "S", "01", ""}, // begun in 01 in an A branch: no level
        {"BK", "02", "", "D01", "", "S", "EF", "B1"},
        {"BK", "02", "", "C02", "", "S", "01", "A2/B1"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed inputs tell which row
    // failed, since all rows report the same source line.
    for (const Fall &f : faelle)
        EXPECT_EQ(groups::NiveauFuerLeistung(L(f.sf), L(f.jg), L(f.klassenart), L(f.gl), L(f.kursart),
                                             L(f.sprache), L(f.von)),
                  L(f.niveau))
            << f.sf << " " << f.jg << " " << f.gl << " " << f.kursart << " " << f.sprache << " von " << f.von;
}

TEST(GERCalculator, LevelsSortAndTakePart)
{
    // Ordered from lowest to highest. The empty text lies below "--", which is why a sequence
    // without a level can still receive "--" in the database tests.
    const char *reihe[] = {"",      "--", "A1",  "A1+",   "A1/A2", "A2",   "A2+",
                           "A2/B1", "B1", "B1+", "B1/B2", "B2",    "B2/C1"};
    // Starts at 1 because each entry is compared with its predecessor. The comparison has to be
    // strict: true upwards, false downwards and false for equal levels, otherwise a repeated run
    // would write the same level again.
    for (size_t i = 1; i < std::size(reihe); ++i) {
        EXPECT_TRUE(groups::NiveauHoeher(L(reihe[i]), L(reihe[i - 1]))) << reihe[i];
        EXPECT_FALSE(groups::NiveauHoeher(L(reihe[i - 1]), L(reihe[i]))) << reihe[i];
        EXPECT_FALSE(groups::NiveauHoeher(L(reihe[i]), L(reihe[i]))) << reihe[i];
    }
    // An empty end grade level depends on the school form: GY takes part with it, WB does not. At
    // BK the end 10 counts, while 11 and EF do not.
    struct Fall
    {
        const char *sf, *bis;
        bool dabei;
    };
    for (const Fall &f :
         {Fall{"WB", "01", false}, Fall{"WB", "09", true}, Fall{"WB", "", false}, Fall{"BK", "10", true},
          Fall{"BK", "EF", false}, Fall{"BK", "11", false}, Fall{"GY", "", true}, Fall{"GY", "EF", false},
          Fall{"GE", "Q2", false}, Fall{"R", "10", true}})
        EXPECT_EQ(groups::SekIPassPruefen(L(f.sf), L(f.bis)), f.dabei) << f.sf << " " << f.bis;
}

TEST(GERCalculator, UpperStageReached)
{
    // In p, index 0 is EF.1, 1 is EF.2, 2 is Q1.1 and so on up to Q2.2 at index 5; -1 marks a
    // half-year without points. schritt counts the same half-years from 1, so step 3 is Q1.1.
    struct Fall
    {
        groups::THalbjahresPunkte p;
        int schritt;
        const char *stufe;
    };
    // A pair of neighbouring half-years with 9 points reaches a stage, one with 8 does not. Take
    // {-1, 6, 2, 2} at step 4: 2 + 2 = 4 and 6 + 2 = 8 both miss, but EF.2 alone has 6, so EF
    // remains. In the last row nothing is reached at step 1, although 9 stands in the first two
    // places.
    const Fall faelle[] = {
        {{-1, 4, 5, -1, -1, -1}, 3, "EF"}, // 4 + 5 = 9
        {{5, 4, 4, -1, -1, -1}, 3, "EF"},  // no pair at 3, EF.2 below 5: the pair of step 2
        {{4, 4, 4, -1, -1, -1}, 3, ""},    {{-1, 9, -1, -1, -1, -1}, 3, "EF"},
        {{-1, -1, 5, 5, -1, -1}, 4, "Q1"}, {{-1, 6, 2, 2, -1, -1}, 4, "EF"},
        {{-1, -1, -1, 5, 1, 1}, 6, "Q1"},  {{-1, -1, -1, 1, 4, 5}, 6, "Q2"},
        {{-1, -1, -1, 4, 4, -1}, 5, ""},   {{-1, -1, 6, 6, -1, -1}, 5, "Q1"}, // Q1.2 alone
        {{9, 9, -1, -1, -1, -1}, 1, ""},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(groups::StufeErreicht(f.p, f.schritt), L(f.stufe)) << f.schritt;
}

// ---------------------------------------------------------------- on the school database

class GERCalculatorDb : public gruppenfix::GruppenSchule
{
protected:
    // Returns the ID of the new row, which niveau() takes later. Empty bis and niveau are stored
    // as NULL rather than as empty text; both pointers are dereferenced, so pass "" and not a null
    // pointer.
    int folge(int sid, const char *sprache, const char *von, const char *bis, int nr, const char *niveau)
    {
        return fx->insert(
            QStringLiteral("SchuelerSprachenfolge"),
            {"Schueler_ID", "Sprache", "ASDJahrgangVon", "ASDJahrgangBis", "ReihenfolgeNr", "Referenzniveau"},
            {sid, L(sprache), L(von), *bis ? QVariant(L(bis)) : QVariant(), nr,
             *niveau ? QVariant(L(niveau)) : QVariant()});
    }
    // Finds the section by the term stored with the student, so a grade can be attached to the
    // current half-year without knowing its ID.
    int aktAbschnitt(int sid)
    {
        return wert(QStringLiteral(
                        "select A.ID from SchuelerLernabschnittsdaten A, Schueler S where S.ID=? and "
                        "A.Schueler_ID=S.ID and A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID"),
                    {sid})
            .toInt();
    }
    // Reads the table anew at each call. A NULL level comes back as a null QString, which is what
    // the checks against QString() rely on.
    QString niveau(int folgeId)
    {
        return wert(QStringLiteral("select Referenzniveau from SchuelerSprachenfolge where ID=?"), {folgeId})
            .toString();
    }
};

TEST_P(GERCalculatorDb, LowerStageWritesOnlyHigherLevels)
{
    const int e = fach(QStringLiteral("E"), QStringLiteral("E"), true);
    const int f = fach(QStringLiteral("F"), QStringLiteral("F"), true);
    // The subject is L6 but the sequence rows say L; the second argument is the value the two have
    // in common.
    const int l = fach(QStringLiteral("L6"), QStringLiteral("L"), true);
    const int m = fach(QStringLiteral("M"));
    // Anna in 10: grade level 09 was the school year 2023 (its end: section 2)
    const int anna = schueler(QStringLiteral("Anna"), QStringLiteral("10"));
    // The number is an index into sja, the list of terms: 1 is the second section of 2023, 0 the
    // first.
    const int a09 = abschnitt(anna, 1, QStringLiteral("09"));
    const int a09erst = abschnitt(anna, 0, QStringLiteral("09"));
    leistung(a09, e, QStringLiteral("2"));
    leistung(a09erst, e, QStringLiteral("1")); // not the end of the year
    leistung(a09, f, QStringLiteral("5"));     // failing
    leistung(a09, l, QStringLiteral("3"));
    leistung(a09, m, QStringLiteral("1"));
    const int fE = folge(anna, "E", "05", "", 1, "");
    // The stored A1 makes the failing 5 visible: had that grade counted, a higher level could have
    // replaced it.
    const int fF = folge(anna, "F", "07", "", 2, "A1");
    const int fL = folge(anna, "L", "06", "", 3, "");
    // Ben: stored B1 stays against A2/B1; Latin with a level keeps it; French 05-10 without grades
    const int ben = schueler(QStringLiteral("Ben"), QStringLiteral("10"));
    leistung(abschnitt(ben, 1, QStringLiteral("08")), e, QStringLiteral("1"));
    const int bE = folge(ben, "E", "05", "", 1, "B2");
    // Ends in 10 and has no grade, so its level can come only from the span 05 to 10.
    const int bF = folge(ben, "F", "05", "10", 2, "");
    const int bL = folge(ben, "L", "06", "", 3, "A1");
    const int bS = folge(ben, "S", "08", "", 4, "B1");
    // Carl has no sequence
    const int carl = schueler(QStringLiteral("Carl"), QStringLiteral("10"));
    leistung(abschnitt(carl, 1, QStringLiteral("09")), e, QStringLiteral("1"));

    groups::TGERCalculator rechner(con(), QStringLiteral("GY"), 2);
    // Carl goes first because the counter is shared by all calls: only now does 0 prove that a
    // grade without a sequence writes nothing.
    EXPECT_EQ(rechner.Berechnen(carl), QString());
    EXPECT_EQ(rechner.Geschrieben(), 0);
    EXPECT_EQ(rechner.Berechnen(anna), QString());
    EXPECT_EQ(niveau(fE), QStringLiteral("B1"));
    EXPECT_EQ(niveau(fF), QStringLiteral("A1")); // no passing grade, does not end in 10
    EXPECT_EQ(niveau(fL), QStringLiteral("--"));
    EXPECT_EQ(rechner.Berechnen(ben), QString());
    EXPECT_EQ(niveau(bE), QStringLiteral("B2"));
    EXPECT_EQ(niveau(bF), QStringLiteral("B1")); // the whole lower stage at a Gymnasium
    EXPECT_EQ(niveau(bL), QStringLiteral("A1"));
    EXPECT_EQ(niveau(bS), QStringLiteral("B1"));
    // The three writes are Anna's English and Latin and Ben's French; rows that kept their level
    // are not counted.
    EXPECT_EQ(rechner.Geschrieben(), 3);
    // a second run finds nothing higher
    groups::TGERCalculator nochmal(con(), QStringLiteral("GY"), 2);
    nochmal.Berechnen(anna);
    nochmal.Berechnen(ben);
    EXPECT_EQ(nochmal.Geschrieben(), 0);
}

TEST_P(GERCalculatorDb, UpperStageFromHalfYearPointsElseTheLowerStageRow)
{
    const int e = fach(QStringLiteral("E"), QStringLiteral("E"), true);
    // Puts 2022/2 in front and shifts the indexes by one: here 0 is 2022/2, 2 is 2023/2 and 3 is
    // the current term.
    sja.prepend(fx->term(2022, 2));
    // both in Q1, first section of the year (step 3); EF.2 in 2023/2
    const int dora = schueler(QStringLiteral("Dora"), QStringLiteral("Q1"), 3);
    // With the 8 points of Q1.1 this makes 3 + 8 = 11, enough for EF, and EF gives B1/B2 below.
    leistung(abschnitt(dora, 2, QStringLiteral("EF")), e, QStringLiteral("5+")); // 3 points
    leistung(aktAbschnitt(dora), e, QStringLiteral("3"));                        // Q1.1: 8 points
    const int dE = folge(dora, "E", "05", "", 1, "");
    const int emil = schueler(QStringLiteral("Emil"), QStringLiteral("Q1"), 3);
    leistung(abschnitt(emil, 2, QStringLiteral("EF")), e, QStringLiteral("5+")); // 3
    // 3 + 2 = 5 misses the pair and EF.2 alone is below 5, so the grade from level 10 has to
    // decide.
    leistung(aktAbschnitt(emil), e, QStringLiteral("5"));                        // 2: no pair, no stage
    leistung(abschnitt(emil, 0, QStringLiteral("10")), e, QStringLiteral("3"));
    const int eE = folge(emil, "E", "05", "", 1, "");

    groups::TGERCalculator rechner(con(), QStringLiteral("GY"), 2);
    EXPECT_EQ(rechner.Berechnen(dora), QString());
    EXPECT_EQ(niveau(dE), QStringLiteral("B1/B2"));
    EXPECT_EQ(rechner.Berechnen(emil), QString());
    EXPECT_EQ(niveau(eE), QStringLiteral("B1+")); // grade level 10 of 2022/2
    // at a Realschule the upper stage never runs
    const int fR = folge(dora, "F", "06", "", 2, "");
    groups::TGERCalculator realschule(con(), QStringLiteral("R"), 2);
    realschule.Berechnen(dora);
    EXPECT_EQ(niveau(fR), QString());
}

TEST_P(GERCalculatorDb, GroupKindSkipsRefusedStudentsAndRollsBackAFailingOne)
{
    const int e = fach(QStringLiteral("E"), QStringLiteral("E"), true);
    const int l = fach(QStringLiteral("L6"), QStringLiteral("L"), true);
    QList<qint64> ids;
    // Two entries per student, English then Latin: 0 and 1 are Anna's, 2 and 3 Ben's, 4 and 5
    // Carl's.
    QList<int> folgen;
    for (const char *n : {"Anna", "Ben", "Carl"}) {
        const int s = schueler(L(n), QStringLiteral("10"));
        const int a09 = abschnitt(s, 1, QStringLiteral("09"));
        leistung(a09, e, QStringLiteral("2"));
        // A 4 still passes, so Latin is due to receive "--". Without that update the trigger would
        // never fire.
        leistung(a09, l, QStringLiteral("4"));
        folgen << folge(s, "E", "05", "", 1, "");
        folgen << folge(s, "L", "06", "", 2, "");
        ids << s;
    }
    // Ben's Latin row refuses the update
    const bool lite = con().kind() == db::DriverKind::SQLite;
    // Both variants fail just the one statement and leave an open transaction standing, so undoing
    // Ben's English level is up to the operation. The ID is put into the text because a trigger
    // body takes no bound parameters.
    ASSERT_TRUE(con().execute(
        (lite ? QStringLiteral("CREATE TRIGGER tessil_test_nein BEFORE UPDATE ON SchuelerSprachenfolge WHEN "
                               "NEW.ID=%1 BEGIN SELECT RAISE(ABORT, 'Test: verweigert'); END")
              : QStringLiteral(
                    "CREATE TRIGGER tessil_test_nein BEFORE UPDATE ON SchuelerSprachenfolge FOR EACH "
                    "ROW IF NEW.ID=%1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='Test: "
                    "verweigert'; END IF"))
            .arg(folgen.at(3))))
        << con().lastErrorText().toStdString();
    const groups::TGruppenOperation *op =
        groups::GruppenOperation(groups::TGruppenAktionsArt::gaSprachReferenzniveausErmitTeln);
    ASSERT_TRUE(op);
    // Carl's grades may not be changed by this user
    groups::TGruppenAufruf &a = aufruf(ids, QList<qint64>{ids.at(0), ids.at(1)});
    const groups::TLaufErgebnis r = (*op)(a);
    con().execute(QStringLiteral("DROP TRIGGER tessil_test_nein"));
    // The one error is Ben's; leaving out Carl does not count as an error.
    EXPECT_EQ(r.fehler.size(), 1);
    EXPECT_EQ(niveau(folgen.at(0)), QStringLiteral("B1"));
    EXPECT_EQ(niveau(folgen.at(1)), QStringLiteral("--"));
    // Ben: nothing half-written
    EXPECT_EQ(niveau(folgen.at(2)), QString());
    EXPECT_EQ(niveau(folgen.at(3)), QString());
    EXPECT_EQ(niveau(folgen.at(4)), QString());
}

// Runs the TEST_P cases once per database, which is what exercises both trigger variants above.
INSTANTIATE_TEST_SUITE_P(Datenbanken, GERCalculatorDb,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
