// The grade-level editor on a real school database of either kind: the stage list by school,
// the chronology column at special schools only, the follow-up list without the row itself and
// without hidden levels, a level following itself refused, the moves and the export read back.

#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "editortestsupport.h"
#include "katalogtestsupport.h"
#include "masterdata/jahrgaengebearbeiten.h"
#include "ui/datagrid.h"

namespace {

using katalogtest::KatalogTest;

// Works without a database. Each assertion calls a free function that the editor's rules rest on,
// so a failure here points at the rule itself and not at the grid or the stored data.
TEST(JahrgangRegeln, StageListFirstMatchingRow)
{
    // With two changes a year the upper stages are split into a and b halves. The other two lists
    // apply at one change a year: one for the vocational form and its relative, one for the
    // remaining forms.
    const QStringList halbjahre{"SI", "SII-1a", "SII-1b", "SII-2a", "SII-2b", "SII-3a", "SII-3b"};
    const QStringList bk{"SII-BK", "SII-1", "SII-2", "SII-3", "SII-4"};
    const QStringList sonst{"Pr", "SI", "SII-1", "SII-2", "SII-3"};
    struct Case
    {
        TSchulForm sf;
        int anzJgs;
        QStringList erwartet;
    } cases[] = {
        {sfBK, 2, halbjahre}, // two changes a year win over the vocational list
        {sfWB, 2, halbjahre}, {sfBK, 1, bk},    {sfSB, 1, bk},   {sfG, 1, {"Pr"}},
        {sfG, 2, halbjahre},  {sfGY, 1, sonst}, {sfS, 1, sonst}, {sfWB, 1, sonst},
    };
    // The order of the checks matters. sfBK with 2 gives the half-year list, while sfBK with 1
    // gives its own list. sfG with 1 gives only "Pr", yet with 2 it gets the half-year list like
    // the others.
    for (const Case &c : cases)
        EXPECT_EQ(JahrgangSekStufen(c.sf, c.anzJgs), c.erwartet) << int(c.sf) << " " << c.anzJgs;
    for (TSchulForm sf : {sfG, sfH, sfS, sfGY, sfBK, sfWB})
        EXPECT_EQ(JahrgangChronologischZeigen(sf), sf == sfS) << int(sf);
    // The filter text leaves out one ID: 7 becomes "ID<>7". An ID of 0 gives an empty text and so
    // leaves nothing out.
    EXPECT_EQ(FolgejahrgangFilter(7), QStringLiteral("ID<>7"));
    EXPECT_EQ(FolgejahrgangFilter(0), QString());
    // The returned text is the reason for refusing, so empty means accepted. Equal IDs are
    // refused, but 0 with 0 passes, because there 0 means that no level is set.
    EXPECT_FALSE(FolgejahrgangPruefen(7, 7).isEmpty());
    EXPECT_TRUE(FolgejahrgangPruefen(7, 8).isEmpty());
    EXPECT_TRUE(FolgejahrgangPruefen(0, 0).isEmpty());
}

// Holds the editor together with what it works on. Each test calls zeigen() first, which builds
// the school, the permitted codes, four stored levels, JahrgangObj and the editor in that order.
class JahrgaengeBearbeitenTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base SetUp only leaves that function. Without the check
        // below, the code would go on and use a connection that may not be there.
        KatalogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        rest::CreateDM_REST();
        // The tests insert levels with the fixed IDs 5 to 8, so the table has to be empty
        // beforehand.
        exec(QStringLiteral("delete from EigeneSchule_Jahrgaenge"));
    }
    void TearDown() override
    {
        // The editor was handed JahrgangObj and reads its dataset, so it goes before the base
        // class cleans up. DM_REST, whose table the editor filters, is freed last.
        editor.reset();
        KatalogTest::TearDown();
        rest::FreeDM_REST();
    }
    // Grade levels (ID, code, visible, sort) of a school form and the editor shown on them.
    TFrm_JahrgaengeBearbeiten *zeigen(const QString &sf, TSchulForm form)
    {
        eigeneSchule(sf);
        // The table is closed and its fields are dropped before the new ones are added, so a
        // second zeigen() in the same test starts from an empty definition.
        db::MemTable *t = rest::DM_REST->mtblASDZulJahrgaenge;
        t->close();
        t->clearFields();
        for (const char *f : {"schluessel", "kuerzel", "text", "schulform"})
            t->addField(QLatin1String(f), db::FieldType::String, 100);
        // Three codes belong to the school form under test and one to "XX". The editor's filter on
        // the school form can therefore be seen in the count: 3 rows while it applies, 4 without
        // it.
        EXPECT_TRUE(t->loadRows({{"05", "05", "Klasse 5", sf},
                                 {"06", "06", "Klasse 6", sf},
                                 {"07", "07", "Klasse 7", sf},
                                 {"01", "01", "Klasse 1", "XX"}}));
        struct Jg
        {
            int id;
            const char *krz;
            const char *sichtbar;
            int sortierung;
        } jgs[] = {{5, "05", "+", 10}, {6, "06", "+", 20}, {7, "07", "+", 30}, {8, "08", "-", 40}};
        // Level 8 is the only hidden one and sorts last. The visible-only list thus has 3 rows and
        // the full list 4, with level 8 in row 3 counted from 0.
        for (const Jg &j : jgs)
            exec(QStringLiteral("insert into EigeneSchule_Jahrgaenge (ID, ASDJahrgang, InternKrz, Sichtbar, "
                                "Sortierung, SekStufe) values (?, ?, ?, ?, ?, 'SI')"),
                 {j.id, QLatin1String(j.krz), QLatin1String(j.krz), QLatin1String(j.sichtbar), j.sortierung});
        auto *q = new TDMQuery(&conn()); // as the program's grade-level query
        // The vector owns the query while JahrgangObj works with the bare pointer, so the query
        // stays alive until the fixture itself is destroyed, after TearDown.
        queries.emplace_back(q);
        JahrgangObj = new TJahrgang(q);
        JahrgangObj->Einrichten(form, 1);
        editor = std::make_unique<TFrm_JahrgaengeBearbeiten>();
        editor->setListe(JahrgangObj);
        editor->resize(900, 400);
        // The form events are called directly instead of being triggered by a window. A test that
        // checks what closing does has to call FormClose or FormCloseQuery itself.
        editor->FormShow();
        return editor.get();
    }
    bool aufJahrgang(int id) { return JahrgangObj->Datenquelle()->locate(QStringLiteral("ID"), id); }
    QStringList angebotenIds()
    {
        // The offered list is only narrowed between opening and closing the drop-down, so the IDs
        // are collected before the closing call. They keep the order in which the editor offers
        // them.
        editor->grdJGColumns7OpenDropDownForm();
        QStringList ids;
        for (const auto &[id, text] : editor->FolgejahrgaengeAngeboten())
            ids << id;
        editor->grdJGColumns7CloseDropDownForm();
        return ids;
    }
    bool spalteSichtbar(const char *feld)
    {
        const int c = editor->grdJG->dataset()->fieldIndex(QLatin1String(feld));
        // A field the dataset lacks has index -1 and counts as not shown. The index check comes
        // first so that the grid is not asked about column -1.
        return c >= 0 && !editor->grdJG->isColumnHidden(c);
    }

    std::vector<std::unique_ptr<db::Query>> queries;
    std::unique_ptr<TFrm_JahrgaengeBearbeiten> editor;
    QTemporaryDir dir;
};

TEST_P(JahrgaengeBearbeitenTest, FollowUpListLeavesOutTheRowItselfAndHiddenLevels)
{
    zeigen(QStringLiteral("GY"), sfGY);
    // Visible-only is the default; all rows when the switch is off.
    EXPECT_EQ(JahrgangObj->Datenquelle()->recordCount(), 3);
    editor->NurSichtbarSetzen(false);
    EXPECT_EQ(JahrgangObj->Datenquelle()->recordCount(), 4);
    // All four levels are listed at this point, yet row 7 is offered only 5 and 6: 7 is the row
    // itself and 8 is hidden. The offer does not depend on the visible-only switch.
    ASSERT_TRUE(aufJahrgang(7));
    EXPECT_EQ(angebotenIds(), (QStringList{"5", "6"}));
    ASSERT_TRUE(aufJahrgang(5));
    EXPECT_EQ(angebotenIds(), (QStringList{"6", "7"}));
    // A new grade level may follow any visible one; the whole list shows again after closing.
    ASSERT_TRUE(JahrgangObj->Datenquelle()->append());
    EXPECT_EQ(angebotenIds(), (QStringList{"5", "6", "7"}));
    JahrgangObj->Datenquelle()->cancel();
    const int folge = editor->grdJG->dataset()->fieldIndex(QStringLiteral("Folgejahrgang_ID"));
    // The column's value list serves every row and not just the current one, so after closing it
    // must hold all three visible levels again. Otherwise a cell pointing to the left-out level
    // would have no text.
    EXPECT_EQ(editor->grdJG->valueList(folge).size(), 3);
    // The permitted codes are those of the school form, lifted again on closing.
    EXPECT_EQ(rest::DM_REST->mtblASDZulJahrgaenge->recordCount(), 3);
    editor->FormClose();
    EXPECT_EQ(rest::DM_REST->mtblASDZulJahrgaenge->recordCount(), 4);
}

// Both ways of storing, the navigator and closing the form, have to refuse the row. The first part
// checks that nothing is written, the second that a corrected value goes through.
TEST_P(JahrgaengeBearbeitenTest, LevelFollowingItselfIsRefusedAndStaysInEdit)
{
    zeigen(QStringLiteral("GY"), sfGY);
    ASSERT_TRUE(aufJahrgang(7));
    db::Query *q = JahrgangObj->Datenquelle();
    ASSERT_TRUE(q->edit());
    q->fieldByName(QStringLiteral("Folgejahrgang_ID"))->setValue(7);
    EXPECT_FALSE(editor->NavigatorBeforeAction(TEditorNavAktion::Uebernehmen));
    EXPECT_FALSE(editor->FormCloseQuery());
    ASSERT_FALSE(meldungen.empty());
    EXPECT_TRUE(meldungen.back().text.contains(QStringLiteral("Folgejahrgang")));
    // The row stays in edit with the refused 7 still in the field, so the user can correct it. The
    // NULL read from the database next shows that nothing was posted.
    EXPECT_EQ(q->state(), db::DatasetState::Edit);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Folgejahrgang_ID"))->value().toInt(), 7);
    EXPECT_TRUE(
        wert(QStringLiteral("select Folgejahrgang_ID from EigeneSchule_Jahrgaenge where ID=7")).isNull());
    q->fieldByName(QStringLiteral("Folgejahrgang_ID"))->setValue(5);
    // With 5 in place of 7 the same call succeeds and also stores the pending edit, as the
    // following select shows. The test itself never posts.
    EXPECT_TRUE(editor->FormCloseQuery());
    EXPECT_EQ(wert(QStringLiteral("select Folgejahrgang_ID from EigeneSchule_Jahrgaenge where ID=7")).toInt(),
              5);
}

// A read-only catalogue has nothing to store: its editor closes (the store's check refuses it).
TEST_P(JahrgaengeBearbeitenTest, ReadOnlyCatalogueCloses)
{
    zeigen(QStringLiteral("GY"), sfGY);
    JahrgangObj->setNURLesen(true);
    EXPECT_FALSE(editor->NavigatorBeforeAction(TEditorNavAktion::Uebernehmen));
    EXPECT_TRUE(editor->FormCloseQuery());
    EXPECT_TRUE(meldungen.empty());
    JahrgangObj->setNURLesen(false);
}

TEST_P(JahrgaengeBearbeitenTest, ColumnsAndStagesBySchoolForm)
{
    struct Case
    {
        const char *krz;
        TSchulForm sf;
        bool chronologisch;
        // Only the form sfS shows the chronology column. GY and S start their stage list with
        // "Pr", BK with "SII-BK", which matches the lists for one change a year.
        QString ersteStufe;
    } cases[] = {{"GY", sfGY, false, "Pr"}, {"S", sfS, true, "Pr"}, {"BK", sfBK, false, "SII-BK"}};
    for (const Case &c : cases) {
        zeigen(QLatin1String(c.krz), c.sf);
        // The visible titles in their order; the codes stand read-only beside the chosen texts.
        QStringList titel;
        // v is the position on screen and l the model's column. Going through logicalIndex yields
        // the titles as the user sees them, even where columns were moved; hidden ones are left
        // out.
        QHeaderView *h = editor->grdJG->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (const int l = h->logicalIndex(v); !editor->grdJG->isColumnHidden(l))
                titel << editor->grdJG->model()->headerData(l, Qt::Horizontal).toString();
        QStringList erwartet{"Statistik-\nkürzel",
                             "Statistikbezeichnung",
                             "Schulinternes\nKürzel",
                             "Gliederung (Klartext)",
                             "Gliederung (Kürzel)",
                             "Kurzbez.",
                             "Sek.-Stufe",
                             "Rest-\nabschnitte",
                             "Folge-\njahrgang",
                             "Chronolog.",
                             "Sichtbar",
                             "Sortierung"};
        if (!c.chronologisch)
            erwartet.removeAll(QStringLiteral("Chronolog."));
        EXPECT_EQ(titel, erwartet) << c.krz;
        db::Dataset *d = editor->grdJG->dataset();
        ASSERT_TRUE(aufJahrgang(6));
        EXPECT_EQ(d->fieldByName(QStringLiteral("ASDJahrgangKrz"))->asString(), QStringLiteral("06"));
        EXPECT_TRUE(d->fieldByName(QStringLiteral("ASDJahrgangKrz"))->isReadOnly());
        EXPECT_TRUE(d->fieldByName(QStringLiteral("SGLKrz"))->isReadOnly());
        EXPECT_EQ(spalteSichtbar("IstChronologisch"), c.chronologisch) << c.krz;
        EXPECT_TRUE(spalteSichtbar("Folgejahrgang_ID"));
        EXPECT_FALSE(spalteSichtbar("ID"));
        const int stufe = editor->grdJG->dataset()->fieldIndex(QStringLiteral("SekStufe"));
        ASSERT_FALSE(editor->grdJG->valueList(stufe).isEmpty());
        EXPECT_EQ(editor->grdJG->valueList(stufe).first().first, c.ersteStufe) << c.krz;
        // Hidden levels are drawn in the title colour.
        editor->NurSichtbarSetzen(false);
        // The switch to all rows has to come first, since row 3, level 8, is not in the
        // visible-only list. Row 0 is level 5 and keeps an empty background.
        QStyleOptionViewItem sichtbar, versteckt;
        editor->grdJGGetCellParams(0, 0, sichtbar);
        editor->grdJGGetCellParams(3, 0, versteckt);
        EXPECT_EQ(sichtbar.backgroundBrush.style(), Qt::NoBrush);
        EXPECT_NE(versteckt.backgroundBrush.style(), Qt::NoBrush);
        // Each round builds everything anew, so the round's objects go first, the editor before
        // the object it shows. The pointers are nulled after deletion, and the tables are emptied
        // because zeigen() inserts the same IDs again.
        editor->FormClose();
        editor.reset();
        delete JahrgangObj;
        JahrgangObj = nullptr;
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
        for (const char *t : {"EigeneSchule", "Schuljahresabschnitte", "EigeneSchule_Jahrgaenge"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }
}

// The arrows move the current level among the rows as the grid shows them; each case starts from
// the order 05, 06, 07.
TEST_P(JahrgaengeBearbeitenTest, MovesByOneAndTen)
{
    zeigen(QStringLiteral("GY"), sfGY);
    // Reads the order from the database and not from the grid, so a move counts only once it is
    // stored. Hidden level 08 is left out.
    const auto reihenfolge = [this] {
        db::ResultSet rs;
        conn().select(QStringLiteral("select InternKrz from EigeneSchule_Jahrgaenge where Sichtbar='+' "
                                     "order by Sortierung"),
                      rs);
        QStringList l;
        for (const QVariantList &r : rs.rows)
            l << r.at(0).toString();
        return l.join(QLatin1Char(','));
    };
    struct Case
    {
        int jahrgang;
        TJahrgangVerschieben wohin;
        const char *danach;
    } cases[] = {
        {7, TJahrgangVerschieben::Hoch1, "05,07,06"},    {5, TJahrgangVerschieben::Runter1, "06,05,07"},
        {5, TJahrgangVerschieben::Runter10, "06,07,05"}, {7, TJahrgangVerschieben::Hoch10, "07,05,06"},
        {5, TJahrgangVerschieben::Hoch1, "05,06,07"}, // the first stays first
    };
    for (const Case &c : cases) {
        // Restores the inserted order: IDs 5, 6, 7 and 8 become 10, 20, 30 and 40. This goes past
        // the editor's dataset, so the list is set again before a row is looked up.
        exec(QStringLiteral("update EigeneSchule_Jahrgaenge set Sortierung=ID*10-40"));
        editor->NurSichtbarSetzen(true);
        ASSERT_TRUE(aufJahrgang(c.jahrgang));
        // The row is selected on purpose, so that the check after the move can show that no
        // selection is left behind.
        editor->grdJG->selectRow(JahrgangObj->Datenquelle()->currentRow());
        editor->Verschieben(c.wohin);
        EXPECT_EQ(reihenfolge(), QLatin1String(c.danach)) << c.jahrgang << " " << int(c.wohin);
        EXPECT_TRUE(editor->grdJG->selectionModel()->selectedRows().isEmpty());
    }
    // The follow-up list is read again in the new order.
    exec(QStringLiteral("update EigeneSchule_Jahrgaenge set Sortierung=ID*10-40"));
    editor->NurSichtbarSetzen(true);
    ASSERT_TRUE(aufJahrgang(7));
    editor->btnMoveUp10Click();
    ASSERT_TRUE(aufJahrgang(5));
    // After the move the order is 07, 05, 06. Seen from row 5 that leaves 7 before 6.
    EXPECT_EQ(angebotenIds(), (QStringList{"7", "6"}));
}

TEST_P(JahrgaengeBearbeitenTest, ExportReadBack)
{
    if (!editortest::openpyxlDa())
        GTEST_SKIP() << "python3-openpyxl (Debian) is not installed";
    zeigen(QStringLiteral("GY"), sfGY);
    // No row is marked, and the export is expected to hold all three visible levels.
    editor->grdJG->clearSelection();
    // Two-line titles keep their line break in the title cells.
    const QStringList zeilen = editortest::exportLesen(*editor, dir.filePath(QStringLiteral("jg.xlsx")))
                                   .join(QLatin1Char('\n'))
                                   .split(QStringLiteral("Sortierung\n"));
    ASSERT_EQ(zeilen.size(), 2) << zeilen.join(QLatin1Char('#')).toStdString();
    // Titles contain line breaks, so the header cannot be cut off at its first line. The text is
    // split after the last title, "Sortierung", which is why this part ends with a separator.
    // "Chronolog." is missing at a GY school.
    EXPECT_EQ(zeilen.at(0), QStringLiteral("Statistik-\nkürzel|Statistikbezeichnung|Schulinternes\nKürzel|"
                                           "Gliederung (Klartext)|Gliederung (Kürzel)|Kurzbez.|Sek.-Stufe|"
                                           "Rest-\nabschnitte|Folge-\njahrgang|Sichtbar|"));
    const QStringList reihen = zeilen.at(1).split(QLatin1Char('\n'));
    ASSERT_EQ(reihen.size(), 3) << zeilen.at(1).toStdString();
    EXPECT_TRUE(reihen.at(0).startsWith(QStringLiteral("05|Klasse 5|05|"))) << reihen.at(0).toStdString();
    EXPECT_TRUE(reihen.at(2).startsWith(QStringLiteral("07|Klasse 7|07|")));
}

KATALOG_BACKENDS(JahrgaengeBearbeitenTest);

} // namespace
