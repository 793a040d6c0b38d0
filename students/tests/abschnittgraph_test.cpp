// The section object inside the whole student object graph on the central module's student list:
// saving a section of the current term re-reads the list and returns to the student and section.

#include "core/db/field.h"
#include "students/schuelerlernabschnitt.h"
#include "students/tests/schuelertestsupport.h"

using schuelertest::SchuelerTest;

using AbschnittImGraph = SchuelerTest;

TEST_P(AbschnittImGraph, SavingACurrentTermSectionReturnsToTheStudentAndSection)
{
    // Section and grades are made visible before listeAuf moves to the student, the same order as
    // in the locked case below.
    AktSchueler->setSichtbareDetails({sdAbschnitt, sdLeistung});
    listeAuf(1);
    auto *abschnitt = TSchueler::Als<TSchuelerLernAbschnitt>(AktSchueler->LernAbschnitt);
    ASSERT_NE(abschnitt, nullptr);
    abschnitt->Lese_Daten(1, 10);
    db::Query *q = abschnitt->Datenquelle();
    ASSERT_TRUE(q->edit()) << q->lastError().toStdString();
    // Only the SumFehlStdU field is set, yet the check after the post reads SumFehlStd: saving 5
    // there is expected to leave the total at 5 as well.
    q->fieldByName(QStringLiteral("SumFehlStdU"))->setValue(5);
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("select SumFehlStd from SchuelerLernabschnittsdaten where ID=10")), 5);
    EXPECT_EQ(F("ID")->asInteger(), 1);
    // Checked on the same query pointer taken before the post, so it must still be open and stand
    // on section 10 after the list was re-read.
    ASSERT_TRUE(q->isActive());
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), 10);
}

TEST_P(AbschnittImGraph, ALockedStudentsSectionAndGradesAreNotChanged)
{
    // Student 4 gets section 40 with the single grade 400, inserted before the list moves to him.
    exec("INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, WechselNr, "
         "Hochrechnung, Klassen_ID, Jahrgang_ID) VALUES (40, 4, 1, 0, 0, 1, 1)");
    exec("INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, Hochrechnung) VALUES "
         "(400, 40, 1, '3', 0)");
    AktSchueler->setSichtbareDetails({sdAbschnitt, sdLeistung});
    listeAuf(4);
    auto *abschnitt = TSchueler::Als<TSchuelerLernAbschnitt>(AktSchueler->LernAbschnitt);
    abschnitt->Lese_Daten(4, 40);
    EXPECT_TRUE(abschnitt->Gesperrt());
    db::Query *noten = AktSchueler->Leistungen->Datenquelle();
    ASSERT_TRUE(noten->isActive());
    // Emptied so that the final check sees only texts raised by the three attempts below. It needs
    // at least one containing "gesperrt", not one per attempt.
    gefragt.clear();
    EXPECT_FALSE(noten->edit());
    EXPECT_FALSE(noten->append());
    EXPECT_FALSE(noten->remove());
    // A false result from remove() alone would not prove that the row is still stored.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=400")), 1);
    EXPECT_FALSE(gefragt.filter(QStringLiteral("gesperrt")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, AbschnittImGraph,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);
