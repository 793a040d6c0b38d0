// What every master-data editor shares, on a small catalogue of a real school database: the
// read-only state stops the navigator, automatic widths reach "Autobreite", the widths are kept
// for the user, the forwarded actions and the spreadsheet export read back.

#include <QHeaderView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "core/db/field.h"
#include "core/tableobjects/katalogklassen.h"
#include "editortestsupport.h"
#include "katalogtestsupport.h"
#include "masterdata/stammdateneditor.h"
#include "ui/datagrid.h"

namespace {

using katalogtest::Definition;
using katalogtest::KatalogTest;

// A minimal concrete editor: one grid registered as the main grid, and a log of the visible-only
// calls, so the behaviour of the base class is tested without a real catalogue window.
class TTestEditor : public TStammdatenEditor
{
public:
    TTestEditor() : TStammdatenEditor(QStringLiteral("TFrm_TestEditor"))
    {
        grid = new DataGrid(layMain);
        grid->setObjectName(QStringLiteral("grdTest"));
        auto *lay = new QVBoxLayout(layMain);
        lay->addWidget(grid);
        setHauptGrid(grid);
    }
    void FormShow() override
    {
        // The dataset goes in first because the loop below uses field indices as column indices.
        // The base FormShow comes last, so it meets a grid that is filled and has its columns
        // hidden.
        grid->setDataset(Liste()->Datenquelle());
        db::Dataset *d = Liste()->Datenquelle();
        for (int c = 0; c < d->fieldCount(); ++c)
            grid->setColumnHidden(c, d->field(c)->fieldName() != QLatin1String("PLZ") &&
                                         d->field(c)->fieldName() != QLatin1String("Bezeichnung"));
        TStammdatenEditor::FormShow();
    }
    // Records the state the base class passes, which lets a test compare the sequence of calls.
    void NurSichtbarSetzen(bool nurSichtbare) override { sichtbar << nurSichtbare; }

    DataGrid *grid;
    QList<bool> sichtbar;
};

class StammdatenEditorTest : public KatalogTest
{
protected:
    // In a felder entry the second part is the column title: "Bezeichnung;Ort;+;+" is why the
    // export heading reads "Ort".
    static Definition ortDefinition()
    {
        Definition d;
        d.name = QStringLiteral("Orte");
        d.tabelle = QStringLiteral("K_Ort");
        d.felder = {QStringLiteral("PLZ;PLZ;+;+"), QStringLiteral("Bezeichnung;Ort;+;+")};
        d.sortierFelder = {QStringLiteral("Sortierung;Benutzerdefiniert")};
        d.required = QStringLiteral("Bezeichnung");
        return d;
    }
    // Inserts two rows with fixed IDs and then loads them, so a test calls it once. A second
    // object on the same rows is built with objekt() directly.
    TBasisObjekt *orte()
    {
        exec(QStringLiteral("insert into K_Ort (ID, PLZ, Bezeichnung, Sichtbar, Sortierung) values "
                            "(1, '48143', 'Münster', '+', 1), (2, '44135', 'Dortmund', '+', 2)"));
        TBasisObjekt *o = objekt<TBasisObjekt>(ortDefinition());
        EXPECT_TRUE(o->Lese_Alle_Daten());
        return o;
    }
    QTemporaryDir dir;
};

TEST_P(StammdatenEditorTest, ReadOnlyCatalogueRefusesEveryRecordActionButCancel)
{
    TTestEditor e;
    TBasisObjekt *o = orte();
    e.setListe(o);
    e.FormShow();
    EXPECT_EQ(e.NavigatorQuelle(), o->Datenquelle());
    using A = TEditorNavAktion;
    for (bool nurLesen : {false, true}) {
        o->setNURLesen(nurLesen);
        // Ten combinations: with nurLesen false the five actions pass, with true only Abbrechen
        // does.
        for (A a : {A::Einfuegen, A::Bearbeiten, A::Loeschen, A::Uebernehmen, A::Abbrechen})
            EXPECT_EQ(e.NavigatorBeforeAction(a), !nurLesen || a == A::Abbrechen) << int(a) << nurLesen;
    }
    // No object, nothing to write.
    e.setListe(nullptr);
    EXPECT_FALSE(e.NavigatorBeforeAction(A::Einfuegen));
}

TEST_P(StammdatenEditorTest, ForwardedActionsAutoWidthAndVisibleOnly)
{
    TTestEditor e;
    e.setListe(orte());
    e.FormShow();
    QList<bool> autobreite;
    e.OnAutoWidthChanged = [&](bool on) { autobreite << on; };
    bool schalter = false;
    // Captured by reference, so setting schalter later changes what the editor reads at its next
    // action.
    e.NurSichtbareEintraege = [&] { return schalter; };
    EXPECT_TRUE(e.AktionAusfuehren(QStringLiteral("Act_Katalog_AutoBreite")));
    EXPECT_TRUE(e.AutoWidth());
    EXPECT_EQ(e.grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_TRUE(e.AktionAusfuehren(QStringLiteral("Act_Katalog_AutoBreite")));
    EXPECT_EQ(e.grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(autobreite, (QList<bool>{true, false}));
    EXPECT_TRUE(e.AktionAusfuehren(QStringLiteral("Act_Katalog_NurSichtbar")));
    schalter = true;
    EXPECT_TRUE(e.AktionAusfuehren(QStringLiteral("Act_Katalog_NurSichtbar")));
    EXPECT_EQ(e.sichtbar, (QList<bool>{false, true}));
    // An action name the editor does not handle comes back as false.
    EXPECT_FALSE(e.AktionAusfuehren(QStringLiteral("Act_Katalog_Reorganise")));
}

TEST_P(StammdatenEditorTest, ColumnWidthsAreKeptForTheUser)
{
    {
        // The first editor lives in its own block: it sets 217, closes and is destroyed before the
        // second one opens, so the width can't come from a live grid.
        TTestEditor e;
        e.setListe(orte());
        e.resize(600, 300);
        e.FormShow();
        e.grid->setColumnWidth(e.grid->dataset()->fieldIndex(QStringLiteral("Bezeichnung")), 217);
        e.FormClose();
    }
    TTestEditor e;
    TBasisObjekt *o = objekt<TBasisObjekt>(ortDefinition());
    ASSERT_TRUE(o->Lese_Alle_Daten());
    e.setListe(o);
    // Same window size as the first editor, so a different layout can't explain a different width.
    e.resize(600, 300);
    e.FormShow();
    EXPECT_EQ(e.grid->columnWidth(e.grid->dataset()->fieldIndex(QStringLiteral("Bezeichnung"))), 217);
}

TEST_P(StammdatenEditorTest, SpreadsheetExportReadBack)
{
    if (!editortest::openpyxlDa())
        GTEST_SKIP() << "python3-openpyxl (Debian) is not installed";
    TTestEditor e;
    e.setListe(orte());
    e.FormShow();
    // With nothing selected, the expected export is the heading and both rows.
    e.grid->clearSelection();
    const QStringList zeilen = editortest::exportLesen(e, dir.filePath(QStringLiteral("orte.xlsx")));
    // Cells are joined by "|", and just the two columns FormShow left visible appear. Münster
    // (Sortierung 1) stands before Dortmund (2), although the alphabet would reverse them.
    EXPECT_EQ(zeilen, (QStringList{QStringLiteral("Ort|PLZ"), QStringLiteral("Münster|48143"),
                                   QStringLiteral("Dortmund|44135")}));
}

// Instantiates the TEST_P cases above; without it they would have no parameter to run with.
KATALOG_BACKENDS(StammdatenEditorTest);

} // namespace
