/*
 * Checks how TKursPruefer finds the known course that fits incoming course data: by points, by
 * exact comparison or by an old ID. Add registers known courses; KursID_Ermitteln returns the ID
 * of the match or -1 and notes the old ID on the course it found, which later calls then use
 * first. The expected values fit a scale of 20 points, less 2 for another kind, 2 for a missing
 * grade level and 1 each for teacher and hours; 16 is accepted, 14 is not. Grade level lists are
 * checked against a global tester, which each database fixture run must set up and release.
 */
#include <gtest/gtest.h>

#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"
#include "termfixtures.h"

namespace {

// An incoming or known course; defaults: term 1, subject 5, "D-GK1", kind "GK", grade level 7,
// teacher 3, three hours.
struct KursDaten
{
    int sja = 1;
    int fach = 5;
    QString bez = QStringLiteral("D-GK1");
    QString art = QStringLiteral("GK");
    int jahrgang = 7;
    QString jahrgaenge{};
    int lehrer = 3;
    int std = 3;
};

class CourseMatcher : public testing::Test
{
protected:
    // A tester left over from another test could drop a list such as "5,6" because its levels are
    // not visible there; without a tester the lists below are kept as given.
    void SetUp() override { JahrgangTesterFreigeben(); }
    // Kind comes before name here, while KursID_Ermitteln takes name before kind. Both are
    // strings, so swapped arguments would still compile.
    void add(int id, const KursDaten &k, int idAlt = 0)
    {
        pruefer.Add(idAlt, id, k.sja, k.jahrgang, k.fach, id, k.std, k.art, k.bez, k.jahrgaenge, k.lehrer, "",
                    "");
    }
    // An old ID of 0 means none: the known courses below carry 0 as well, yet an ask with 0 and
    // differing data still ends in -1.
    int ask(const KursDaten &k, bool exakt = false, int idAlt = 0)
    {
        return pruefer.KursID_Ermitteln(idAlt, k.sja, k.jahrgang, k.fach, k.std, k.bez, k.art, k.jahrgaenge,
                                        k.lehrer, exakt);
    }
    TKursPruefer pruefer;
};

TEST_F(CourseMatcher, ScoreSearchCases)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<int, KursDaten>> known;
        KursDaten incoming;
        int expected;
    };
    KursDaten other;
    auto with = [](auto change) {
        KursDaten k;
        change(k);
        return k;
    };
    // Courses 21 and 22 differ from the incoming one in teacher and hours, so both reach 18 and
    // the order of registration decides. Course 42 loses 2 for the kind and 1 each for teacher and
    // hours: 20 - 4 = 16, still a match.
    const std::vector<Case> cases = {
        {"all criteria: 20 points at once, before an earlier 19",
         {{11, with([](KursDaten &k) { k.std = 2; })}, {12, KursDaten{}}},
         KursDaten{},
         12},
        {"equal points: the first registered",
         {{21, with([](KursDaten &k) {
               k.lehrer = 8;
               k.std = 2;
           })},
          {22, with([](KursDaten &k) {
               k.lehrer = 9;
               k.std = 4;
           })}},
         KursDaten{},
         21},
        {"another term never", {{31, with([](KursDaten &k) { k.sja = 2; })}}, KursDaten{}, -1},
        {"another subject never", {{32, with([](KursDaten &k) { k.fach = 6; })}}, KursDaten{}, -1},
        {"another name never", {{33, with([](KursDaten &k) { k.bez = "D-GK2"; })}}, KursDaten{}, -1},
        {"another grade level never", {{34, with([](KursDaten &k) { k.jahrgang = 8; })}}, KursDaten{}, -1},
        {"a different kind still found", {{41, with([](KursDaten &k) { k.art = "LK"; })}}, KursDaten{}, 41},
        {"different kind, teacher and hours: 16 still found",
         {{42, with([](KursDaten &k) {
               k.art = "LK";
               k.lehrer = 4;
               k.std = 5;
           })}},
         KursDaten{},
         42},
        {"list \"5\" as the single level 5",
         {{51, with([](KursDaten &k) { k.jahrgang = 5; })}},
         with([](KursDaten &k) {
             k.jahrgang = 0;
             k.jahrgaenge = "5";
         }),
         51},
        {"\"5,6\" fits level 6",
         {{52, with([](KursDaten &k) {
               k.jahrgang = 0;
               k.jahrgaenge = "5,6";
           })}},
         with([](KursDaten &k) { k.jahrgang = 6; }),
         52},
        {"\"15,16\" does not fit level 5",
         {{53, with([](KursDaten &k) {
               // Levels are compared as whole numbers: a plain text search would find "5" inside
               // "15".
               k.jahrgang = 0;
               k.jahrgaenge = "15,16";
           })}},
         with([](KursDaten &k) { k.jahrgang = 5; }),
         -1},
        {"incoming list equals the known list",
         {{54, with([](KursDaten &k) {
               k.jahrgang = 0;
               k.jahrgaenge = "5,6";
           })}},
         with([](KursDaten &k) {
             k.jahrgang = 0;
             k.jahrgaenge = "5,6";
         }),
         54},
        {"incoming list differs from the known list",
         {{55, with([](KursDaten &k) {
               k.jahrgang = 0;
               k.jahrgaenge = "5,6";
           })}},
         with([](KursDaten &k) {
             k.jahrgang = 0;
             k.jahrgaenge = "5,7";
         }),
         -1},
        {"incoming without grade level fits, without the two points",
         {{61, with([](KursDaten &k) { k.jahrgang = 9; })}},
         with([](KursDaten &k) { k.jahrgang = 0; }),
         61},
        {"without grade level and another kind: 16",
         {{62, with([](KursDaten &k) { k.art = "LK"; })}},
         with([](KursDaten &k) { k.jahrgang = 0; }),
         62},
        {"without grade level, kind, teacher or hours: 14 is too few",
         {{63, with([](KursDaten &k) {
               k.art = "LK";
               k.lehrer = 4;
           })}},
         with([](KursDaten &k) {
             // The missing level costs 2, the kind 2, the teacher 1, and hours 0 against 3 one
             // more: 20 - 6 = 14.
             k.jahrgang = 0;
             k.std = 0;
         }),
         -1},
    };
    for (const Case &c : cases) {
        // The cases share one matcher, and without the reset a course of an earlier case could win
        // here.
        pruefer.Reset();
        for (const auto &[id, k] : c.known)
            add(id, k);
        EXPECT_EQ(ask(c.incoming), c.expected) << c.what;
    }
}

TEST_F(CourseMatcher, ScoresOfTheCandidatesAreKept)
{
    add(1, [] {
        KursDaten k;
        k.art = "LK";
        return k;
    }());
    add(2, KursDaten{});
    KursDaten ohneStufe;
    ohneStufe.jahrgang = 0;
    EXPECT_EQ(ask(ohneStufe), 2);
    // Without a grade level the full 20 cannot be reached: both stay candidates.
    ASSERT_EQ(pruefer.Scoredaten().size(), 2u);
    // Candidates stay in the order of registration, not of points. Course 1 loses 2 for the level
    // and 2 for the kind, course 2 just the level.
    EXPECT_EQ(pruefer.Scoredaten()[0].Score, 16);
    EXPECT_EQ(pruefer.Scoredaten()[1].Score, 18);
}

TEST_F(CourseMatcher, ExactSearchNeedsEveryValue)
{
    add(1, KursDaten{});
    KursDaten liste;
    liste.jahrgang = 0;
    liste.jahrgaenge = "5,6";
    add(2, liste);
    EXPECT_EQ(ask(KursDaten{}, true), 1);
    EXPECT_EQ(ask(liste, true), 2);
    KursDaten art;
    art.art = "LK";
    EXPECT_EQ(ask(art, true), -1);
    KursDaten std;
    std.std = 4;
    EXPECT_EQ(ask(std, true), -1);
    KursDaten eins;
    // A list with one entry becomes the single level 7, so even the exact search equates it with
    // course 1, which was registered with level 7 and no list.
    eins.jahrgang = 0;
    eins.jahrgaenge = "7";
    EXPECT_EQ(ask(eins, true), 1);
}

TEST_F(CourseMatcher, AnOldIdIsRememberedAfterAMatch)
{
    add(1, KursDaten{});
    add(2, [] {
        KursDaten k;
        k.bez = "M-GK1";
        k.fach = 6;
        return k;
    }());
    EXPECT_EQ(ask(KursDaten{}, false, 77), 1);
    EXPECT_EQ(pruefer.KursInfoAusID(1)->ID_alt, 77);
    // The next ask with 77 does not compare data.
    KursDaten anders;
    // These data are those of course 2. With 77 the answer is still course 1, because the old ID
    // noted by the first ask goes before the data; with the unknown 78 the data decide.
    anders.fach = 6;
    anders.bez = "M-GK1";
    EXPECT_EQ(ask(anders, true, 77), 1);
    EXPECT_EQ(ask(anders, true, 78), 2);
    EXPECT_EQ(pruefer.KursInfoAusID(2)->ID_alt, 78);
    // No match records nothing.
    KursDaten fremd;
    fremd.fach = 99;
    EXPECT_EQ(ask(fremd, false, 79), -1);
    // Had the failed ask noted 79 anywhere, this would not show it alone; the exact data of course
    // 1 must lead to course 1 again.
    EXPECT_EQ(ask(KursDaten{}, true, 79), 1);
    pruefer.SetzeAlteID(2, 90);
    // Subject 99 fits no course, so the answer can come only from the old ID set by hand, which
    // works without a preceding match.
    EXPECT_EQ(ask(fremd, false, 90), 2);
}

TEST_F(CourseMatcher, RegistryOfTermsAndCourses)
{
    EXPECT_EQ(pruefer.KursInfoAusID(999), nullptr);
    EXPECT_FALSE(pruefer.JahrAbschnittVorhanden(1));
    KursDaten eins;
    // Level 3 and list "5" contradict each other: the one-entry list wins, becomes the level and
    // is then emptied.
    eins.jahrgang = 3;
    eins.jahrgaenge = "5";
    add(10, eins, 4);
    EXPECT_TRUE(pruefer.JahrAbschnittVorhanden(1));
    EXPECT_FALSE(pruefer.JahrAbschnittVorhanden(2));
    const TKursInfo *k = pruefer.KursInfoAusID(10);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Jahrgang_ID, 5);
    EXPECT_TRUE(k->Jahrgaenge.isEmpty());
    EXPECT_EQ(k->ID_alt, 4);
    EXPECT_EQ(k->KursBez, "D-GK1");
    pruefer.Reset();
    EXPECT_EQ(pruefer.Anzahl(), 0);
    EXPECT_FALSE(pruefer.JahrAbschnittVorhanden(1));
}

TEST(CourseMatcherGlobal, LivesFromStartToEnd)
{
    createKursPruefer();
    ASSERT_NE(KursPruefer(), nullptr);
    // A second create hands back the existing object instead of replacing it, so pointers taken
    // earlier stay valid.
    EXPECT_EQ(createKursPruefer(), KursPruefer());
    destroyKursPruefer();
    EXPECT_EQ(KursPruefer(), nullptr);
}

// Lists are checked against the visible grade levels of the global tester.
class CourseMatcherLevels : public termfix::TermDbTest
{
protected:
    // The tester was made with this test's connection and is global, so it must not outlive the
    // test.
    void TearDown() override { JahrgangTesterFreigeben(); }
};

TEST_P(CourseMatcherLevels, AListWithALevelThatIsNotVisibleIsDropped)
{
    const QMap<QString, int> lv = fx().gradeLevels(termfix::Form::GY);
    // The level is hidden before the tester is made, so that the tester counts 07 as not visible.
    conn().execute(QStringLiteral("update EigeneSchule_Jahrgaenge set Sichtbar='-' where ID=?"),
                   {lv.value("07")});
    ASSERT_NE(JahrgangTesterErzeugen(&conn(), QStringLiteral("GY")), nullptr);
    TKursPruefer pruefer;
    const QString gut = QStringLiteral("%1,%2").arg(lv.value("05")).arg(lv.value("06"));
    const QString schlecht = QStringLiteral("%1,%2").arg(lv.value("05")).arg(lv.value("07"));
    pruefer.Add(0, 1, 1, 0, 5, 1, 3, "GK", "D", gut, 3, "", "");
    // One hidden level drops the whole list, not just that entry; the level 08 given beside it
    // remains. In the next course "x" is no level ID, which drops that list too and leaves neither
    // level nor list.
    pruefer.Add(0, 2, 1, lv.value("08"), 5, 1, 3, "GK", "D", schlecht, 3, "", "");
    pruefer.Add(0, 3, 1, 0, 5, 1, 3, "GK", "D", "x,5", 3, "", "");
    EXPECT_EQ(pruefer.KursInfoAusID(1)->Jahrgaenge, gut);
    EXPECT_EQ(pruefer.KursInfoAusID(1)->Jahrgang_ID, 0);
    EXPECT_TRUE(pruefer.KursInfoAusID(2)->Jahrgaenge.isEmpty());
    EXPECT_EQ(pruefer.KursInfoAusID(2)->Jahrgang_ID, lv.value("08"));
    EXPECT_TRUE(pruefer.KursInfoAusID(3)->Jahrgaenge.isEmpty());
    EXPECT_EQ(pruefer.KursInfoAusID(3)->Jahrgang_ID, 0);
    // The kept list fits a single level of it.
    EXPECT_EQ(pruefer.KursID_Ermitteln(0, 1, lv.value("06"), 5, 0, "D", "GK", "", 0, false), 1);
}

// The tests of this fixture run once for each of the two backends, since TEST_P bodies need an
// instantiation to run.
INSTANTIATE_TEST_SUITE_P(Backends, CourseMatcherLevels,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
