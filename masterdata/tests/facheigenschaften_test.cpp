/*
 * Checks how the rows of Fach_Gliederungen are laid over a subject's own values in
 * EigeneSchule_Faecher when a caller asks by subject ID. A test inserts its rows, opens the
 * service on the connection, and then sets branch and vocational class, which later getters answer
 * for until they are set again. The lookup goes from the row of the class to the row of the branch
 * with class 0 and last to the subject itself. Names and weights come from the first row found,
 * while a sort number of 0 in an override falls through to the subject.
 */
#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "katalogtestsupport.h"
#include "masterdata/facheigenschaften.h"

namespace {

using katalogtest::KatalogTest;

// Works on its own instance of the service, so the program-wide one stays out of these tests.
class FachEigenschaftenTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Subject 7: weighting 1, sort 70/170, subject group 0; subject 8 a language.
        exec(QStringLiteral(
            "insert into EigeneSchule_Faecher (ID, FachKrz, ZeugnisBez, Gewichtung, GewichtungFHR, "
            "IstSchriftlich, IstSchriftlichBA, BasisFach, Zeugnisdatenquelle_ID, Lernfelder, "
            "Sortierung, SortierungS2, IstSprache) values "
            "(7, 'D', 'Deutsch', 1, 3, '+', '-', '-', 0, 'LF1', 70, 170, '-')"));
        // GewichtungFHR is left out for subject 8, which is why its GewichtungAB is later expected
        // to be 0.
        exec(QStringLiteral("insert into EigeneSchule_Faecher (ID, FachKrz, ZeugnisBez, Gewichtung, "
                            "Zeugnisdatenquelle_ID, Sortierung, SortierungS2, IstSprache) values "
                            "(8, 'E', 'Englisch', 2, 20, 80, 180, '+')"));
    }
    void TearDown() override
    {
        // The service goes before the base fixture takes down the connection it was opened on.
        fe.reset();
        KatalogTest::TearDown();
    }
    // Adds one override row. Class 0 stands for the whole branch. The subject group is fixed at 0
    // and SchriftlichBB at '+', values that the group test and the override test count on.
    void gliederungsZeile(int fach, int fachklasse, const QString &gliederung, int gewichtungBB,
                          int sortierung, const QString &zeugnisBez = {})
    {
        exec(QStringLiteral(
                 "insert into Fach_Gliederungen (Fach_ID, Fachklasse_ID, Gliederung, GewichtungBB, "
                 "Sortierung, ZeugnisBez, Faechergruppe, SchriftlichBB) values (?, ?, ?, ?, ?, ?, 0, '+')"),
             {fach, fachklasse, gliederung, gewichtungBB, sortierung, zeugnisBez});
    }
    void oeffnen()
    {
        fe = std::make_unique<TFachEigenschaften>();
        fe->Open(&conn());
    }

    std::unique_ptr<TFachEigenschaften> fe;
};

// The program's one instance outlives a session: a session opened later on the same connection
// object is read anew, not answered from the rows of the one before.
TEST_P(FachEigenschaftenTest, ASessionOpenedLaterIsReadAnew)
{
    // The first question makes the service read the subject, so there is an old answer that could
    // wrongly survive the reopening.
    oeffnen();
    EXPECT_EQ(fe->ZeugnisBez(7), QStringLiteral("Deutsch"));
    exec(QStringLiteral("update EigeneSchule_Faecher set ZeugnisBez='Deutsch neu' where ID=7"));
    // The same connection object is opened again, so its address does not change. A service that
    // only compared pointers would not notice the new session and would still answer "Deutsch".
    db::ConnectionParams p = conn().params();
    p.options.remove(QStringLiteral("create"));
    ASSERT_TRUE(conn().open(p)) << conn().lastErrorText().toStdString();
    fe->Open(&conn());
    EXPECT_EQ(fe->ZeugnisBez(7), QStringLiteral("Deutsch neu"));
}

TEST_P(FachEigenschaftenTest, BranchRowsOverrideTheSubjectsOwnValues)
{
    // The branch row has sort number 0 and the class row has 40. The first must leave 70 and 170
    // of the subject in force, the second replaces both of them.
    gliederungsZeile(7, 0, QStringLiteral("A01"), 2, 0, QStringLiteral("Deutsch/Kommunikation"));
    gliederungsZeile(7, 12, QStringLiteral("A01"), 5, 40, QString());
    oeffnen();

    struct Fall
    {
        QString gliederung;
        int fachklasse;
        int gewichtungBB;
        int sortierung;
        int sortierungS2;
        QString zeugnisBez;
        bool schriftlichBB;
    };
    // Class 13 has no row of its own and falls back to the A01 row with weight 2. B02 has no rows
    // at all, so class 12 does not help there and the subject's weight 1 comes back.
    const Fall faelle[] = {
        {QString(), 0, 1, 70, 170, QStringLiteral("Deutsch"), false},
        {QStringLiteral("A01"), 0, 2, 70, 170, QStringLiteral("Deutsch/Kommunikation"), true},
        // the row of the vocational class wins; its empty certificate name counts
        {QStringLiteral("A01"), 12, 5, 40, 40, QString(), true},
        {QStringLiteral("A01"), 13, 2, 70, 170, QStringLiteral("Deutsch/Kommunikation"), true},
        {QStringLiteral("B02"), 12, 1, 70, 170, QStringLiteral("Deutsch"), false},
    };
    for (const Fall &f : faelle) {
        // Has to come before the getters, which take only the subject ID and use the branch and
        // class set here.
        fe->GliederungFachklasseSetzen(f.gliederung, f.fachklasse);
        const std::string fall = f.gliederung.toStdString() + "/" + std::to_string(f.fachklasse);
        EXPECT_EQ(fe->GewichtungBB(7), f.gewichtungBB) << fall;
        EXPECT_EQ(fe->Sortierung(7), f.sortierung) << fall;
        EXPECT_EQ(fe->SortierungS2(7), f.sortierungS2) << fall;
        EXPECT_EQ(fe->ZeugnisBez(7), f.zeugnisBez) << fall;
        EXPECT_EQ(fe->SchriftlichBB(7), f.schriftlichBB) << fall;
        // subject 8 has no override rows anywhere
        EXPECT_EQ(fe->GewichtungBB(8), 2) << fall;
        EXPECT_TRUE(fe->Fremdsprache(8)) << fall;
    }
}

TEST_P(FachEigenschaftenTest, SubjectGroupsAndUnknownSubjects)
{
    gliederungsZeile(7, 0, QStringLiteral("A01"), 2, 0);
    oeffnen();
    // A subject group of 0 is reported as 1000, whether it comes from the subject or from an
    // override row. Subject 8 shows that a real group number is passed through.
    EXPECT_EQ(fe->Faechergruppe(7), 1000); // no subject group of its own
    EXPECT_EQ(fe->Faechergruppe(8), 20);
    fe->GliederungFachklasseSetzen(QStringLiteral("A01"), 0);
    EXPECT_EQ(fe->Faechergruppe(7), 1000); // the override row's 0 as well
    EXPECT_EQ(fe->GewichtungAB(8), 0);
    // The branch is taken back first because the A01 row has no GewichtungAB. The 3 expected next
    // is the subject's GewichtungFHR.
    fe->GliederungFachklasseSetzen(QString(), 0);
    EXPECT_EQ(fe->GewichtungAB(7), 3);
    // a subject the table does not know answers empty, not with a neighbour's values
    EXPECT_EQ(fe->ZeugnisBez(99), QString());
    EXPECT_EQ(fe->Sortierung(99), 0);
    EXPECT_FALSE(fe->SchriftlichAB(99));

    rest::CreateDM_REST();
    db::MemTable *t = rest::DM_REST->mtblFachgruppen;
    // The table's filter and its handler are switched off so that the single test row cannot be
    // hidden from the lookup.
    t->setFiltered(false);
    t->onFilterRecord = nullptr;
    ASSERT_TRUE(t->loadRows(
        {{1, QStringLiteral("FG"), 1, QStringLiteral("D"), QStringLiteral("Deutsch"), 0, 0, 5, 20, 0}}));
    // The group is found by 20, the ninth value of the row, and its sort number is the eighth, 5.
    // An unknown group gives no name and 999.
    EXPECT_EQ(fe->FachgruppeBez(20), QStringLiteral("Deutsch"));
    EXPECT_EQ(fe->FachgruppeSortierung(20), 5);
    EXPECT_EQ(fe->FachgruppeBez(21), QString());
    EXPECT_EQ(fe->FachgruppeSortierung(21), 999);
    // TearDown of this fixture does not free the module, so the test has to do it.
    rest::FreeDM_REST();
}

// The states remember what was searched for the current subject: 0 not searched yet, 1 found, -1
// searched without result. They spare repeated lookups and may be dropped only when branch or
// class changes.
TEST_P(FachEigenschaftenTest, TheSameBranchAgainKeepsTheSearchStates)
{
    gliederungsZeile(7, 0, QStringLiteral("A01"), 2, 0);
    oeffnen();
    fe->GliederungFachklasseSetzen(QStringLiteral("A01"), 12);
    EXPECT_EQ(fe->GewichtungBB(7), 2);
    // For A01 with class 12 there is no class row, hence -1, but there is a branch row, hence 1.
    EXPECT_EQ(fe->FachHatFKl(), -1);
    EXPECT_EQ(fe->FachHatGl(), 1);
    fe->GliederungFachklasseSetzen(QStringLiteral("A01"), 12);
    EXPECT_EQ(fe->FachHatFKl(), -1);
    EXPECT_EQ(fe->FachHatGl(), 1);
    fe->GliederungFachklasseSetzen(QStringLiteral("A01"), 13);
    // Changing only the class from 12 to 13 resets both states, the one of the branch included.
    EXPECT_EQ(fe->FachHatFKl(), 0);
    EXPECT_EQ(fe->FachHatGl(), 0);
}

TEST_P(FachEigenschaftenTest, BranchTextIsBoundNotPasted)
{
    gliederungsZeile(7, 0, QStringLiteral("A01"), 2, 0);
    oeffnen();
    fe->GliederungFachklasseSetzen(QStringLiteral("' or ''='"), 0);
    // As a bound value the text is merely the name of a branch that has no rows, so the subject's
    // own weight 1 is returned and not the 2 of A01.
    EXPECT_EQ(fe->GewichtungBB(7), 1);
    EXPECT_TRUE(fe->FachklasseDa());
}

// Replaces the table by one without Fachklasse_ID. The service must notice this and look up by
// branch alone.
TEST_P(FachEigenschaftenTest, LegacyTableWithoutVocationalClassColumn)
{
    exec(QStringLiteral("drop table Fach_Gliederungen"));
    exec(QStringLiteral("create table Fach_Gliederungen (Fach_ID integer, Gliederung varchar(3), "
                        "Faechergruppe varchar(50), GewichtungAB integer, GewichtungBB integer, "
                        "SchriftlichAB varchar(1), SchriftlichBB varchar(1), GymOSFach varchar(1), "
                        "ZeugnisBez varchar(255), Lernfelder text, Sortierung integer)"));
    exec(QStringLiteral(
        "insert into Fach_Gliederungen (Fach_ID, Gliederung, GewichtungBB, Sortierung, Lernfelder) "
        "values (7, 'A01', 4, 0, 'LF2')"));
    oeffnen();
    fe->GliederungFachklasseSetzen(QStringLiteral("A01"), 12);
    EXPECT_FALSE(fe->FachklasseDa());
    // Class 12 is set, but without the column it plays no part and the A01 row answers with 4. Its
    // sort number 0 still leads to the subject's 70.
    EXPECT_EQ(fe->GewichtungBB(7), 4);
    EXPECT_EQ(fe->Lernfelder(7), QStringLiteral("LF2"));
    EXPECT_EQ(fe->Sortierung(7), 70);
    EXPECT_EQ(fe->GewichtungBB(8), 2);
    // The service is released before its table is dropped. The table is then built again in its
    // regular form, so that whatever uses the database next finds the class column.
    fe.reset();
    exec(QStringLiteral("drop table Fach_Gliederungen"));
    schemaObjektNeuAnlegen(QStringLiteral("Fach_Gliederungen"));
}

// Needs no database, since the instance is only made and compared here, not opened. It is freed at
// the end so that later tests start with a new one.
TEST(FachEigenschaftenGlobal, OneInstanceMadeOnDemand)
{
    TFachEigenschaften *erste = FachEigenschaften();
    EXPECT_EQ(FachEigenschaften(), erste);
    FachEigenschaftenFreigeben();
}

KATALOG_BACKENDS(FachEigenschaftenTest);

} // namespace
