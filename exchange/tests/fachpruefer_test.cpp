/*
 * Checks the search for a grade row a student already has in a subject, so that an import can
 * reuse it instead of adding a second one. The fixture gives one student a section in one term;
 * each test adds rows with or without course and course kind and compares the id returned, where 0
 * means none or no clear one. The last test covers the life of the program-wide checker.
 */
#include <gtest/gtest.h>

#include "core/util/startmodules.h"
#include "exchange/fachpruefer.h"
#include "masterdata/tests/termfixtures.h"

namespace {

class FachPrueferTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows left from an earlier run could be found by the partial-grade search, which must
        // first return 0.
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerEinzelleistungen")));
        sja = fx().term(2024, 1);
        schueler = fx().schueler(QStringLiteral("Prüf"), sja, QStringLiteral("5a"), 0);
        haupt = fx().section({schueler, sja});
        pruefer.Connection(&conn());
    }
    // An empty QVariant stores null, meaning a row without course kind or without course.
    int zeile(int abschnitt, const QVariant &kursart, const QVariant &kurs)
    {
        return fx().insert(QStringLiteral("SchuelerLeistungsdaten"),
                           {"Abschnitt_ID", "Fach_ID", "Kursart", "Kurs_ID"},
                           {abschnitt, kFach, kursart, kurs});
    }
    static constexpr int kFach = 17;
    int sja = 0, schueler = 0, haupt = 0;
    TFachPruefer pruefer;
};

TEST_P(FachPrueferTest, OneRowInACourseIsReusedOnlyWhenDoubleEntriesAreAvoided)
{
    const int id = zeile(haupt, QStringLiteral("GKS"), 40);
    pruefer.DoppelEintragVermeiden = true;
    // Neither course 99 nor "LK" fits the row; being the only one for the subject is enough.
    EXPECT_EQ(pruefer.Vorhanden(haupt, kFach, 99, QStringLiteral("LK")), id);
    EXPECT_EQ(pruefer.Vorhanden(haupt, kFach, 0, QString()), id);
    pruefer.DoppelEintragVermeiden = false;
    EXPECT_EQ(pruefer.Vorhanden(haupt, kFach, 99, QStringLiteral("GK")), 0); // all rows in courses
    // The same course finds its row without a kind being given.
    EXPECT_EQ(pruefer.Vorhanden(haupt, kFach, 40, QString()), id);
    EXPECT_EQ(pruefer.Vorhanden(haupt, kFach + 1, 40, QString()), 0);
}

TEST_P(FachPrueferTest, CourseKindsAreComparedNormalizedAndARowWithoutKindComesFirst)
{
    zeile(haupt, QStringLiteral("GK"), QVariant());
    const int lk = zeile(haupt, QStringLiteral("LK1"), QVariant());
    // "lk" finds "LK1": case and the trailing digit do not count.
    EXPECT_EQ(pruefer.Vorhanden(haupt, kFach, 0, QStringLiteral("lk")), lk);
    // Without a kind both rows fit equally, so neither is returned.
    EXPECT_EQ(pruefer.Vorhanden(haupt, kFach, 0, QString()), 0);
    EXPECT_EQ(pruefer.Vorhanden(haupt, kFach, 0, QStringLiteral("ZK")), 0);

    // The row without kind wins even over the exact "GK", though it was added last and sits in a
    // course.
    const int ohne = zeile(haupt, QVariant(), 55);
    EXPECT_EQ(pruefer.Vorhanden(haupt, kFach, 0, QStringLiteral("LK")), ohne);
    EXPECT_EQ(pruefer.Vorhanden(haupt, kFach, 0, QStringLiteral("GK")), ohne);
}

TEST_P(FachPrueferTest, SecondSectionOfTheTermMakesTheStudentRowAmbiguous)
{
    const int erste = zeile(haupt, QStringLiteral("GK"), QVariant());
    EXPECT_EQ(pruefer.Vorhanden2(schueler, sja, kFach), erste);
    const int art = 3;
    EXPECT_EQ(pruefer.TeilleistungVorhanden(schueler, sja, kFach, art), 0);
    const int tl =
        fx().insert(QStringLiteral("SchuelerEinzelleistungen"), {"Art_ID", "Leistung_ID"}, {art, erste});
    EXPECT_EQ(pruefer.TeilleistungVorhanden(schueler, sja, kFach, art), tl);
    EXPECT_EQ(pruefer.TeilleistungVorhanden(schueler, sja, kFach, art + 1), 0);

    termfix::Builder::SectionDef zweiter{schueler, sja};
    zweiter.wechselNr = 1;
    zeile(fx().section(zweiter), QStringLiteral("GK"), QVariant());
    // Two sections of the same term now each hold a row for the subject, so no single id can be
    // given.
    EXPECT_EQ(pruefer.Vorhanden2(schueler, sja, kFach), 0);
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, FachPrueferTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// The program-wide checker is made by its start module and freed at the end: a setting of one
// session does not outlive it.
TEST(FachPrueferStart, MadeAndFreedByItsStartModule)
{
    util::StartModuleRegistry eigene;
    // Takes over just the checker's entry, so that no other start module is created here.
    for (const auto &e : util::startModuleRegistry().modules(util::StartPhase::ModuleInit))
        if (QLatin1String(e.slot->name) == QLatin1String("unit_FachVorhanden"))
            ASSERT_TRUE(eigene.add(QLatin1String(e.slot->name), e.create, e.destroy));
    {
        util::StartModules start(eigene);
        start.create(util::StartPhase::ModuleInit);
        FachPruefer()->DoppelEintragVermeiden = true;
    }
    // The block's end freed the checker holding true; this call gets a new one with the default.
    // No start module owns that one, hence the explicit release after it.
    EXPECT_FALSE(FachPruefer()->DoppelEintragVermeiden);
    FachPrueferFreigeben();
}

} // namespace
