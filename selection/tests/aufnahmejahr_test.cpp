// The admission chooser on a real school database: the offered sections, preparing a later
// section once, the grade-level preset and the class list.

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "selection/tests/qstringdruck.h"

#include "core/school/sjaverwalter.h"
#include "selection/aufnahmejahr.h"
#include "selection/tests/schuldb.h"

namespace {

using selection::test::Art;
using selection::test::SchulDbTest;

// Provides a small school: two linked sections of 2025, four grade levels and three classes in
// section 1. Class 5x is marked '-', so it must never show up in a class list or among the copied
// classes.
class Aufnahmejahr : public SchulDbTest
{
protected:
    void SetUp() override
    {
        SchulDbTest::SetUp();
        // The base set-up may have skipped the test or failed; without this check the inserts
        // would run on a connection that might not be ready.
        if (IsSkipped() || HasFailure())
            return;
        // Sections and grade levels are inserted before the classes that refer to their IDs.
        const QStringList sql{
            "INSERT INTO EigeneSchule (ID, SchulformKrz, SchulformNr) VALUES (1, 'GY', '20')",
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt, VorigerAbschnitt_ID, FolgeAbschnitt_ID) "
            "VALUES (1, 2025, 1, NULL, 2), (2, 2025, 2, 1, NULL)",
            "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, Sortierung) VALUES "
            "(61, 'E1', 'E1', 1), (65, '05', '05', 5), (66, '06', '06', 6), (67, '01', '01', 0)",
            "INSERT INTO Klassen (ID, Klasse, Jahrgang_ID, Schuljahresabschnitts_ID, Sichtbar, Sortierung) VALUES "
            "(70, '5a', 65, 1, '+', 1), (71, '6a', 66, 1, '+', 2), (72, '5x', 65, 1, '-', 3)",
        };
        for (const QString &s : sql)
            ASSERT_TRUE(db.con.execute(s)) << s.toStdString() << ": " << db.con.lastErrorText().toStdString();
        verwalter.setConnection(&db.con);
    }

    // Builds the rules for a given current section, always in the year 2025. The result refers to
    // the fixture's connection and administrator object, and the dialogs are built from it by
    // reference, so a test keeps the pointer alive as long as its dialog.
    std::unique_ptr<TAufnahmejahrRegeln> regeln(int akt, int abschnitt, TSchulForm sf = sfGY)
    {
        auto r = std::make_unique<TAufnahmejahrRegeln>(db.con, verwalter);
        r->AktAbschnittID = akt;
        r->AktJahr = 2025;
        r->AktAbschnitt = abschnitt;
        r->SF = sf;
        // For 2025 and 1 this yields "2025/26, 1. Halbjahr", the form the expected choices are
        // written in.
        r->AbschnittText = [](int j, int a) { return QStringLiteral("%1/%2, %3. Halbjahr").arg(j).arg((j + 1) % 100).arg(a); };
        return r;
    }

    // Includes the blank first entry, which is why the expected lists begin with an empty string.
    QStringList klassen(const TFrm_Aufnahmejahr &dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg.cbKlasse->count(); ++i)
            out << dlg.cbKlasse->itemText(i);
        return out;
    }

    TSJA_Verwalter verwalter;
};

// In the first section three admission dates are offered, in the second only two, so the third
// radio button has to be hidden.
TEST_P(Aufnahmejahr, TwoOrThreeChoicesBySection)
{
    EXPECT_EQ(regeln(1, 1)->Auswahltexte(),
              (QStringList{"2025/26, 1. Halbjahr", "2025/26, 2. Halbjahr", "2026/27, 1. Halbjahr"}));
    EXPECT_EQ(regeln(2, 2)->Auswahltexte(), (QStringList{"2025/26, 2. Halbjahr", "2026/27, 1. Halbjahr"}));
    auto r = regeln(2, 2);
    TFrm_Aufnahmejahr dlg(*r);
    // isVisibleTo is asked because the dialog is never shown; isVisible would be false for every
    // button and prove nothing.
    EXPECT_FALSE(dlg.rb[2]->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.AufnahmeArt(), 0);
}

// Follows one dialog through three choices and counts the callback to tell when classes were
// really copied.
TEST_P(Aufnahmejahr, ALaterSectionGetsTheClassesOnce)
{
    auto r = regeln(1, 1);
    TFrm_Aufnahmejahr dlg(*r);
    int neuGelesen = 0;
    dlg.KlassenNeuGelesen = [&] { ++neuGelesen; };
    // Set before the section on purpose: choosing the section must replace grade level 06 with the
    // preset 05.
    dlg.setAufnahmeJahrgangID(66);
    dlg.setAufnahmeArt(2);
    EXPECT_EQ(neuGelesen, 1);
    EXPECT_EQ(dlg.AufnahmeJahrgangASD(), QStringLiteral("05")) << "the preset overrides the earlier choice";
    // The list is narrower than what was copied: 6a exists in section 2 as well but belongs to
    // another grade level, and 5x is not visible.
    EXPECT_EQ(klassen(dlg), (QStringList{"", "5a"}));
    const int inAbschnitt2 =
        db.con.scalar(QStringLiteral("SELECT COUNT(*) FROM Klassen WHERE Schuljahresabschnitts_ID=2 AND Sichtbar='+'")).toInt();
    EXPECT_EQ(inAbschnitt2, 2) << "the visible classes";
    // Index 0 is the blank entry, so 1 is the copied 5a. Its ID must differ from 70, which is the
    // 5a of section 1.
    dlg.cbKlasse->setCurrentIndex(1);
    const int klasse = dlg.AufnahmeKlasseID();
    EXPECT_GT(klasse, 0);
    EXPECT_NE(klasse, 70) << "a class of the chosen section";

    // Choosing the same section again must find the classes already there, so both the counter and
    // the class count stay as they were.
    dlg.setAufnahmeArt(2);
    EXPECT_EQ(neuGelesen, 1) << "nothing copied the second time";
    EXPECT_EQ(db.con.scalar(QStringLiteral("SELECT COUNT(*) FROM Klassen WHERE Schuljahresabschnitts_ID=2 AND Sichtbar='+'")).toInt(), 2);

    // the next-but-one section is created and prepared as well
    dlg.setAufnahmeArt(3);
    EXPECT_EQ(neuGelesen, 2);
    // The fixture has two sections; the third row is the one created for this choice.
    EXPECT_EQ(db.con.scalar(QStringLiteral("SELECT COUNT(*) FROM Schuljahresabschnitte")).toInt(), 3);
}

TEST_P(Aufnahmejahr, PresetAndClassListByGradeLevel)
{
    struct Fall
    {
        TSchulForm sf;
        QString asd;
        QStringList klassen;
    };
    // The two school forms differ in preset and filter. With sfG the preset is 01, which no class
    // belongs to, and still both visible classes are listed; with sfGY only the class of grade
    // level 05 remains.
    const QList<Fall> faelle{{sfGY, "05", {"", "5a"}}, {sfG, "01", {"", "5a", "6a"}}};
    for (const Fall &f : faelle) {
        auto r = regeln(1, 1, f.sf);
        TFrm_Aufnahmejahr dlg(*r);
        dlg.setAufnahmeArt(1);
        EXPECT_EQ(dlg.AufnahmeJahrgangASD(), f.asd);
        EXPECT_EQ(klassen(dlg), f.klassen) << "primary schools do not filter by grade level";
        // Selects the blank entry, which is reported as -1 and lifts the filter for both school
        // forms.
        dlg.cbJahrgang->setCurrentIndex(0);
        EXPECT_EQ(dlg.AufnahmeJahrgangID(), -1);
        EXPECT_EQ(klassen(dlg), (QStringList{"", "5a", "6a"})) << "no grade level: every visible class";
    }
}

TEST_P(Aufnahmejahr, PropertiesReadBack)
{
    auto r = regeln(1, 1);
    TFrm_Aufnahmejahr dlg(*r);
    // The section comes first, as choosing it sets the grade level. That preset is also why 65 is
    // read back below although the test never sets a grade level.
    dlg.setAufnahmeArt(1);
    dlg.setAufnahmeKlasseID(70);
    dlg.chbxNichtMehr->setChecked(true);
    EXPECT_EQ(dlg.AufnahmeArt(), 1);
    EXPECT_EQ(dlg.AufnahmeKlasseID(), 70);
    EXPECT_EQ(dlg.AufnahmeJahrgangID(), 65);
    EXPECT_EQ(dlg.AufnahmeGliederung(), QString());
    EXPECT_TRUE(dlg.AuswahlBeibehalten());
}

// Both database kinds run the same tests, so the copying of classes and creation of sections is
// checked on each.
INSTANTIATE_TEST_SUITE_P(Datenbanken, Aufnahmejahr, testing::Values(Art::SQLite, Art::MariaDB),
                         selection::test::artName);

} // namespace
