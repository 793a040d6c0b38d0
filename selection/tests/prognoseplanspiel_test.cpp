// The prognosis what-if on a real school database: the working table as read, the level
// switch, grade checks and the restore that gives the first result again.

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "selection/tests/qstringdruck.h"

#include "selection/prognoseplanspiel.h"
#include "selection/tests/schuldb.h"

namespace {

using selection::test::Art;
using selection::test::SchulDbTest;

// One pupil with eight grades, chosen so that each row meets a different rule of reading, loaded
// into p. The tests work on p directly, and the last one through the window.
class Planspiel : public SchulDbTest
{
protected:
    void SetUp() override
    {
        SchulDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // The two overall grades test the range: GS 3 is taken over, NW 7 lies outside 1 to 6 and
        // is read as empty.
        const QStringList sql{
            "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang) VALUES (1, '10', '10')",
            "INSERT INTO Klassen (ID, Klasse) VALUES (1, '10b')",
            "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, ZeugnisBez, IstSprache, "
            "Zeugnisdatenquelle_ID) VALUES (1, 'D', 'D', 'Deutsch', '-', 1), (2, 'E', 'E', 'Englisch', '+', 2), "
            "(3, 'M', 'M', 'Mathematik', '-', 1), (4, 'BI', 'BI', 'Biologie', '-', NULL), "
            "(5, 'SP', 'SP', 'Sport', '-', NULL), (6, 'KR', 'KR', 'Kath. Religion', '-', NULL), "
            "(7, 'KU', 'KU', 'Kunst', '-', NULL), (8, 'GL', 'GL', 'Gesellschaftslehre', '-', NULL)",
            "INSERT INTO Schueler (ID, Name, Vorname) VALUES (300, 'Lang', 'Ole')",
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Jahrgang_ID, Klassen_ID, Gesamtnote_GS, "
            "Gesamtnote_NW) VALUES (31, 300, 1, 1, 3, 7)",
        };
        for (const QString &s : sql)
            ASSERT_TRUE(db.con.execute(s)) << s.toStdString() << ": " << db.con.lastErrorText().toStdString();
        // Fach_ID, NotenKrz, Kursart, AufZeugnis, Hochrechnung
        const QList<QVariantList> noten{
            {1, "2-", "E", "+", QVariant()}, {2, "3", "G", "+", 0},   {3, "4", "E", "+", QVariant()},
            {4, "3", "PUK", "+", QVariant()}, {5, "x", "PUT", "+", QVariant()}, {6, "", "WPI", "+", QVariant()},
            {7, "2", "PUK", "-", QVariant()}, {8, "5", "PUK", "+", 1},
        };
        // Sortierung counts from 1 to 8 in the order of the list; the number is appended as the
        // sixth parameter.
        int sort = 0;
        for (const QVariantList &n : noten)
            ASSERT_TRUE(db.con.execute(QStringLiteral("INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, "
                                                      "NotenKrz, Kursart, AufZeugnis, Hochrechnung, Sortierung) "
                                                      "VALUES (31, ?, ?, ?, ?, ?, ?)"),
                                       n + QVariantList{++sort}))
                << db.con.lastErrorText().toStdString();
        // A fixed clock keeps the calculation independent of the day the test runs.
        p.setUhr([] { return QDateTime(QDate(2025, 6, 1), QTime(10, 0)); });
        // The colour is asked for by the key as text. D and M have the Zeugnisdatenquelle_ID 1 and
        // become green, E has 2 and gets 0.
        p.FachFarbe = [](const QString &k) { return k == QLatin1String("1") ? 0x00FF00 : 0; };
        ASSERT_TRUE(p.Laden(db.con, 300, 31)) << p.Meldung.toStdString();
    }

    // Look the row up again after Berechnen instead of keeping the pointer, since the run orders
    // the rows.
    const TPlanspielZeile *zeile(const QString &fach) const
    {
        for (const TPlanspielZeile &z : p.Zeilen())
            if (z.FachIntern == fach)
                return &z;
        return nullptr;
    }
    // The setters take a row number, not a subject. The number is good only until the rows are
    // ordered again; -1 means the subject is not in the table.
    int index(const QString &fach) const
    {
        for (int i = 0; i < int(p.Zeilen().size()); ++i)
            if (p.Zeilen()[size_t(i)].FachIntern == fach)
                return i;
        return -1;
    }

    TPrognosePlanspiel p;
};

// Grades lose their sign ("2-" becomes 2) and "x" becomes empty. PUK and PUT become P, WPI becomes
// WP. A language gets the group FS, and KR gets RE.
TEST_P(Planspiel, WorkingTableAsRead)
{
    struct Fall
    {
        const char *fach, *note, *niveau, *gruppe;
        int farbe;
    };
    const QList<Fall> faelle{
        {"D", "2", "E", "", 0x00FF00}, {"E", "3", "G", "FS", 0},  {"M", "4", "E", "", 0x00FF00},
        {"BI", "3", "P", "", 0},       {"SP", "", "P", "", 0},     {"KR", "", "WP", "RE", 0},
    };
    // Six of eight rows remain: KU is not on the certificate and GL has Hochrechnung 1. The 0 of E
    // counts as no projection, just like NULL.
    ASSERT_EQ(p.Zeilen().size(), size_t(faelle.size())) << "not on the certificate and projections left out";
    for (const Fall &f : faelle) {
        const TPlanspielZeile *z = zeile(QString::fromLatin1(f.fach));
        // Stops here if the subject is missing, because the next checks read through the pointer.
        ASSERT_TRUE(z) << f.fach;
        EXPECT_EQ(z->Note, QString::fromLatin1(f.note)) << f.fach;
        EXPECT_EQ(z->Kursart, QString::fromLatin1(f.niveau)) << f.fach;
        EXPECT_EQ(z->Fachgruppe, QString::fromLatin1(f.gruppe)) << f.fach;
        EXPECT_EQ(z->FachFarbe, f.farbe) << f.fach;
    }
    EXPECT_EQ(p.LernbereichGS, QStringLiteral("3"));
    EXPECT_EQ(p.LernbereichNW, QString()) << "anything but 1 to 6 selects nothing";
}

TEST_P(Planspiel, LevelsSwitchOnlyBetweenEAndGAndGradesAreChecked)
{
    p.Berechnen();
    EXPECT_FALSE(p.KursartSetzen(index("BI"), QStringLiteral("E"))) << "PUK stays P";
    // M may go from E to G and back, but not to P, even though its level can be switched.
    EXPECT_TRUE(p.KursartSetzen(index("M"), QStringLiteral("G")));
    EXPECT_EQ(zeile("M")->Kursart, QStringLiteral("G"));
    EXPECT_TRUE(p.KursartSetzen(index("M"), QStringLiteral("E")));
    EXPECT_FALSE(p.KursartSetzen(index("M"), QStringLiteral("P")));
    // A grade with a sign is refused here, although the same "2-" is accepted when read from the
    // database and shortened. An empty grade is allowed and clears the field.
    for (const QString &falsch : {QStringLiteral("7"), QStringLiteral("2-"), QStringLiteral("0")})
        EXPECT_FALSE(p.NoteSetzen(index("D"), falsch)) << falsch.toStdString();
    EXPECT_TRUE(p.NoteSetzen(index("D"), QString()));
    EXPECT_EQ(zeile("D")->Note, QString());
}

TEST_P(Planspiel, FirstRunMapsAndOrdersAndRestoreGivesTheFirstResult)
{
    const QString erstes = p.Berechnen();
    EXPECT_FALSE(erstes.isEmpty());
    EXPECT_FALSE(zeile("D")->PM2Fach.isEmpty());
    // Equal sort numbers are allowed; the order just must not fall.
    for (size_t i = 1; i < p.Zeilen().size(); ++i)
        EXPECT_LE(p.Zeilen()[i - 1].Sortierung, p.Zeilen()[i].Sortierung);
    // The index is fetched anew for each subject because the first run may have moved the rows.
    for (const QString &f : {QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("M")})
        p.NoteSetzen(index(f), QStringLiteral("6"));
    p.KursartSetzen(index("E"), QStringLiteral("E"));
    // Written straight to the field, without a setter; the restore has to bring back this value as
    // well.
    p.LernbereichGS = QStringLiteral("6");
    EXPECT_NE(p.Berechnen(), erstes);
    // Rueckgaengig returns the result text itself, and it must match the first run exactly.
    EXPECT_EQ(p.Rueckgaengig(), erstes);
    EXPECT_EQ(p.LernbereichGS, QStringLiteral("3"));
}

TEST_P(Planspiel, WindowGreysFixedLevelsAndRestores)
{
    TFrmPrognosePlanspiel dlg(p);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Prognose-Berechnung für Lang, Ole, Klasse 10b"));
    EXPECT_FALSE(dlg.btnRueckgaengig->isEnabled());
    const QString erstes = dlg.txtErgebnis->toHtml();
    // The rows of the grid follow p.Zeilen(), so index() also gives the grid row. Column 3 holds
    // the level, column 4 the grade.
    const int m = index("M");
    auto *cb = qobject_cast<QComboBox *>(dlg.grdFaecher->cellWidget(m, 3));
    ASSERT_TRUE(cb);
    // A fixed level gets no combo box, so the cell has no widget.
    EXPECT_EQ(dlg.grdFaecher->cellWidget(index("BI"), 3), nullptr);
    // The first entry of the box is G, so this is a real change from E, and it enables the undo
    // button.
    cb->setCurrentIndex(0);
    EXPECT_EQ(zeile("M")->Kursart, QStringLiteral("G"));
    EXPECT_TRUE(dlg.btnRueckgaengig->isEnabled());
    // Setting the text stands for typing into the cell. The 9 is refused and the cell shows the
    // old grade 2 again.
    dlg.grdFaecher->item(index("D"), 4)->setText(QStringLiteral("9"));
    EXPECT_EQ(dlg.grdFaecher->item(index("D"), 4)->text(), QStringLiteral("2")) << "a grade outside the list";
    dlg.cbGS->setCurrentIndex(6);
    // The inputs no longer match the old result, so the window shows none until it is calculated
    // or restored.
    EXPECT_TRUE(dlg.txtErgebnis->toPlainText().isEmpty());
    dlg.Rueckgaengig();
    // Compared as HTML, so the formatting has to come back as well as the words.
    EXPECT_EQ(dlg.txtErgebnis->toHtml(), erstes);
    EXPECT_EQ(dlg.cbGS->currentText(), QStringLiteral("3"));
    EXPECT_FALSE(dlg.btnRueckgaengig->isEnabled());
}

// Only the colour value loses its "cl" and becomes lower case; the blanks around the equals sign
// stay. The check image turns into a character reference followed by a blank.
TEST(PrognoseHtml, ColourNamesAndSymbolsBecomePlainHtml)
{
    EXPECT_EQ(PrognoseAlsHtml(QStringLiteral("<BODY bgcolor=\"clWhite\"><IMG src=\"check\" align=\"middle\"><FONT "
                                             "Color = \"clRed\">x</FONT>")),
              QStringLiteral("<BODY bgcolor=\"white\">&#10004; <FONT Color = \"red\">x</FONT>"));
}

// Runs each TEST_P of this fixture once on SQLite and once on MariaDB.
INSTANTIATE_TEST_SUITE_P(Datenbanken, Planspiel, testing::Values(Art::SQLite, Art::MariaDB),
                         selection::test::artName);

} // namespace
