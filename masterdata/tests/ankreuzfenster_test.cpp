// The tick-box statements window offscreen on a real SQLite school database: the filter by
// subject and grade level, the defaults of a new statement, the move that asks for renumbering,
// the delete with the students' ticks, the level texts stored on leaving, and a screenshot when
// TESSIL_UI_SCREENSHOTS names a folder.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include "core/db/field.h"
#include "core/db/query.h"
#include "masterdata/ankreuzfloskelnbearbeiten.h"
#include "masterdata/katalogobjekte.h"
#include "masterdata/masterdatahooks.h"
#include "schultestsupport.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/tests/screenshottesting.h"

namespace {

// Drives the window without a user: the tests set its controls, call its methods directly and then
// read the query or the tables. The window works on a catalogue object, which works on a query,
// which works on the connection, so they are built in that order and released in reverse. Answers
// to message boxes are laid down in antworten before the call that asks.
class AnkreuzFensterTest : public schultest::SchulDbTest
{
protected:
    void SetUp() override
    {
        SchulDbTest::SetUp();
        ASSERT_TRUE(oeffnen(false));
        // Only right 62 is granted. The hook is shared state outside the fixture, so TearDown has
        // to clear it again.
        MasterdataHooks().darf = [](int recht) { return recht == 62; };
        ASSERT_TRUE(conn.execute(QStringLiteral(
            "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, AufZeugnis, Sortierung, "
            "Zeugnisdatenquelle_ID) VALUES (1, 'D', 'Deutsch', '+', 2, 100)")));
        // Grade level 03 comes first in the sorting; a new statement is later expected to start
        // with it.
        ASSERT_TRUE(
            conn.execute(QStringLiteral("INSERT INTO EigeneSchule_Jahrgaenge (ID, ASDJahrgang, Sortierung) "
                                        "VALUES (1, '03', 1), (2, '04', 2)")));
        // The statements get the IDs 1 to 3 and the sort values 1 to 3, so order by ID and shown
        // order agree at the start.
        const char *texte[] = {"liest sicher", "schreibt lesbar", "erzählt verständlich"};
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(conn.execute(
                QStringLiteral("INSERT INTO K_Ankreuzfloskeln (ID, Fach_ID, istASV, Jahrgang, "
                               "Sortierung, FloskelText, Abschnitt, Aktiv) VALUES (?, 1, 0, '03', "
                               "?, ?, 0, '+')"),
                {i + 1, i + 1, QString::fromUtf8(texte[i])}));
        // The tick hangs on statement 3, the last row, which is the one the test deletes.
        ASSERT_TRUE(
            conn.execute(QStringLiteral("INSERT INTO SchuelerAnkreuzfloskeln (Abschnitt_ID, Floskel_ID, "
                                        "Schueler_ID) VALUES (1, 3, 5)")));
        query = std::make_unique<db::Query>(&conn);
        query->setSql(QStringLiteral("SELECT * FROM K_Ankreuzfloskeln"));
        objekt = std::make_unique<TAnkreuzFloskeln>(query.get());
        objekt->setTabellenname(QStringLiteral("K_Ankreuzfloskeln"));
        fenster = std::make_unique<TFrm_AnkreuzFloskeln>(&conn, sfG);
        fenster->setListe(objekt.get());
        fenster->resize(1000, 620);
        // FormShow is called directly because the window is never shown; it has to come after
        // setListe, which supplies the data.
        fenster->FormShow();
    }
    void TearDown() override
    {
        // The window goes first and the query last, since each was handed a plain pointer to the
        // next. The base class closes the test only after all three are gone.
        fenster.reset();
        objekt.reset();
        query.reset();
        MasterdataHooks().darf = {};
        SchulDbTest::TearDown();
    }

    std::unique_ptr<db::Query> query;
    std::unique_ptr<TAnkreuzFloskeln> objekt;
    std::unique_ptr<TFrm_AnkreuzFloskeln> fenster;
};

TEST_F(AnkreuzFensterTest, FilterNewStatementMoveDeleteAndLevelTexts)
{
    EXPECT_EQ(fenster->cbxFach->itemText(0), QStringLiteral("Arbeits- und Sozialverhalten (ASV)"));
    // The entry is found through the subject's ID and not its position, so the general lists in
    // front of it do not matter.
    fenster->cbxFach->setCurrentIndex(fenster->cbxFach->findData(1));
    fenster->FilterAnwenden();
    EXPECT_EQ(query->recordCount(), 3);

    // The first row up: renumbering is asked for and, with OK, the rows get 10, 20, 30.
    query->first();
    // OK is the answer to the question about renumbering that the next call raises; without OK the
    // rows would not be renumbered.
    antworten = {util::mrOk};
    fenster->DatensatzVerschieben(-1);
    EXPECT_TRUE(meldungEnthaelt(QStringLiteral("Daten müssen reorganisiert werden")));
    // The values are listed by ID. 1, 2, 3 have become 10, 20, 30, so the first row has not moved
    // and there is now room between the rows.
    EXPECT_EQ(
        wert(QStringLiteral("SELECT GROUP_CONCAT(Sortierung) FROM (SELECT Sortierung FROM K_Ankreuzfloskeln "
                            "ORDER BY ID)"))
            .toString(),
        QStringLiteral("10,20,30"));
    EXPECT_EQ(query->fieldByName(QStringLiteral("ID"))->asInteger(), 1) << "the row stays where it was";

    // A new statement of the general list: grade level, both halves, active, next sort value.
    fenster->cbxFach->setCurrentIndex(0);
    fenster->FilterAnwenden();
    ASSERT_TRUE(query->append());
    // The defaults follow from the chosen list: the general one sets istASV and leaves the subject
    // empty.
    EXPECT_EQ(query->fieldByName(QStringLiteral("Jahrgang"))->asString(), QStringLiteral("03"));
    EXPECT_EQ(query->fieldByName(QStringLiteral("istASV"))->asInteger(), 1);
    EXPECT_TRUE(query->fieldByName(QStringLiteral("Fach_ID"))->isNull());
    // The next sort value is counted within the list. The general list is still empty, so it
    // begins at 1 although subject D has already reached 30.
    EXPECT_EQ(query->fieldByName(QStringLiteral("Sortierung"))->asInteger(), 1);
    query->fieldByName(QStringLiteral("FloskelText"))->setValue(QStringLiteral("arbeitet ausdauernd"));
    ASSERT_TRUE(query->post()) << query->lastError().toStdString();

    // Delete: the navigator's own delete never runs, the ticks go with the statement.
    fenster->cbxFach->setCurrentIndex(fenster->cbxFach->findData(1));
    fenster->FilterAnwenden();
    // The last row is statement 3 with sort value 30, the one that has a tick.
    query->last();
    // With no rows selected the deletion applies to the current row alone.
    fenster->grdFloskeln->clearSelection();
    antworten = {util::mrYes};
    EXPECT_FALSE(fenster->NavigatorBeforeAction(TEditorNavAktion::Loeschen));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerAnkreuzfloskeln")), 0);
    // Two of the three statements of the subject are left, so only the current one was removed.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM K_Ankreuzfloskeln WHERE Fach_ID = 1")), 2);

    fenster->edtStufe[0]->setText(QStringLiteral("sehr sicher"));
    fenster->edtSonst->setText(QStringLiteral("Arbeitsgemeinschaften"));
    // Leaving takes two steps, as in the real window: first the question whether it may close,
    // then the closing itself. The stored values are read only after both.
    ASSERT_TRUE(fenster->FormCloseQuery());
    fenster->FormClose();
    EXPECT_EQ(wert(QStringLiteral("SELECT BezeichnungSONST FROM K_Ankreuzdaten")).toString(),
              QStringLiteral("Arbeitsgemeinschaften"));
    // The rows were inserted without FachSortierung. The 2 is the sort value of subject D, which
    // the window has copied into the statement.
    EXPECT_EQ(wert(QStringLiteral("SELECT FachSortierung FROM K_Ankreuzfloskeln WHERE ID = 1")).toInt(), 2);

    // Only the picture is made here and nothing is checked. It comes last, so filtering again
    // cannot disturb the checks above.
    if (!uitest::screenshotDir().isEmpty()) {
        QDir().mkpath(uitest::screenshotDir());
        fenster->setWindowTitle(QStringLiteral("Angaben für Ankreuzzeugnisse"));
        fenster->FilterAnwenden();
        uitest::shootWindow(fenster.get(), QStringLiteral("ankreuzfloskeln"));
    }
}

// With the catalogue's own field list some fields are not shown at all, so the grid's columns are not
// the fields' indexes: the statement text shows under its caption, the internal columns stay hidden.
TEST_F(AnkreuzFensterTest, GridShowsTheStatementTextBesideFieldsThatAreNotShown)
{
    // Each entry begins with the field name and the caption, followed by two marks. ID, istASV and
    // Aktiv are not in the list, yet Aktiv must appear, so the window cannot rely on this list
    // alone.
    objekt->Felder() = {QStringLiteral("Abschnitt;Halbjahr;+;+"),
                        QStringLiteral("FloskelText;Floskeltext;+;+"),
                        QStringLiteral("Fach_ID;Fach_ID;-;-"),
                        QStringLiteral("Jahrgang;Jahrgang;+;-"),
                        QStringLiteral("FachSortierung;Fachsortierung;-;-"),
                        QStringLiteral("Sichtbar;Sichtbar;-;-"),
                        QStringLiteral("Sortierung;Sortierung;-;+")};
    fenster->cbxFach->setCurrentIndex(fenster->cbxFach->findData(1));
    fenster->FilterAnwenden();
    QStringList gezeigt;
    const QAbstractItemModel *m = fenster->grdFloskeln->model();
    // Only visible columns are collected, by their headings. A mix-up of column and field index
    // would show here as a wrong or missing heading.
    for (int c = 0; c < m->columnCount(); ++c)
        if (!fenster->grdFloskeln->isColumnHidden(c))
            gezeigt << m->headerData(c, Qt::Horizontal).toString();
    const std::string liste = gezeigt.join(u',').toStdString();
    // The statement text is expected as "Kompetenzbeschreibung", although the list above calls it
    // "Floskeltext": the window's own caption wins.
    for (const char *titel : {"Halbjahr", "Kompetenzbeschreibung", "Aktiv", "Sortierung"})
        EXPECT_TRUE(gezeigt.contains(QString::fromUtf8(titel))) << titel << " in " << liste;
    for (const char *intern : {"ID", "istASV"})
        EXPECT_FALSE(gezeigt.contains(QString::fromUtf8(intern))) << intern << " in " << liste;
}

} // namespace

namespace {

// Outside primary schools with more than one branch: the branch choice narrows the list, a new
// statement takes the chosen branch, and leaving stores the free section's name for the session.
TEST_F(AnkreuzFensterTest, BranchChoiceAndFreeSectionSetting)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO EigeneSchule_Schulformen (ID, SGL, Schulform2, "
                                            "Sortierung) VALUES (1, 'A01', 'Vollzeit', 1), "
                                            "(2, 'B02', 'Teilzeit', 2)")));
    // Only statement 2 gets a branch. The other two have none and must disappear as soon as a
    // branch is chosen.
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE K_Ankreuzfloskeln SET Gliederung = 'B02' WHERE ID = 2")));
    // isHidden asks whether the control itself was hidden. isVisible would be false for any
    // control here, as the window is never shown.
    EXPECT_TRUE(fenster->cbxGliederung->isHidden()) << "a primary school has no branch choice";
    fenster->FormClose();
    // The school form is fixed when the window is created, so another form needs a new window; the
    // catalogue object and its query are used again.
    fenster = std::make_unique<TFrm_AnkreuzFloskeln>(&conn, sfBK);
    fenster->setListe(objekt.get());
    fenster->FormShow();
    // Two branches and the entry for all of them make three.
    ASSERT_EQ(fenster->cbxGliederung->count(), 3);
    EXPECT_EQ(fenster->cbxGliederung->itemText(0), QStringLiteral("<Alle Gliederungen>"));
    fenster->cbxFach->setCurrentIndex(fenster->cbxFach->findData(1));
    fenster->FilterAnwenden();
    EXPECT_EQ(query->recordCount(), 3);
    // Index 0 is the entry for all, so index 2 is the second branch by sort value, B02.
    fenster->cbxGliederung->setCurrentIndex(2);
    fenster->FilterAnwenden();
    ASSERT_EQ(query->recordCount(), 1);
    EXPECT_EQ(query->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
    ASSERT_TRUE(query->append());
    EXPECT_EQ(query->fieldByName(QStringLiteral("Gliederung"))->asString(), QStringLiteral("B02"));
    // The new row is only looked at and then dropped, so no unsaved statement is pending when the
    // window is asked to close.
    query->cancel();

    TTessilSettings settings;
    TTessilSettings *vorher = TessilSettings;
    // The window stores the name through this global pointer, so a local object is put in its
    // place for the check.
    TessilSettings = &settings;
    fenster->edtSonst->setText(QStringLiteral("Arbeitsgemeinschaften"));
    ASSERT_TRUE(fenster->FormCloseQuery());
    EXPECT_EQ(settings.FAnkreuzSONST, QStringLiteral("Arbeitsgemeinschaften"));
    // An emptied field does not store an empty name; the default "Sonstiges" takes its place.
    fenster->edtSonst->clear();
    ASSERT_TRUE(fenster->FormCloseQuery());
    EXPECT_EQ(settings.FAnkreuzSONST, QStringLiteral("Sonstiges"));
    // The local settings end with this test, so the pointer must go back to its former value.
    TessilSettings = vorher;
}

} // namespace
