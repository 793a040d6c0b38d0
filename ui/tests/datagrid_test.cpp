/*
 * Exercises the data grid and the dialogs built on it through in-memory tables, real key and mouse
 * events and rendered pictures. Many tests start from one fixture that joins two tables, a window
 * and a grid, then change either the grid or the data set and check that the other followed.
 * Painting and header sizes are not compared with stored pictures or numbers but with what Qt's
 * own header, grid lines or style give for the same content. Modal windows are answered by a
 * process-wide answerer, which has to be emptied before the locals it refers to are gone. Changes
 * that travel through queued calls need the event loop to run before they are checked.
 */
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>

#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "qtprint.h"
#include "ui/auswahlausliste.h"
#include "ui/datagrid.h"
#include "ui/formhelpers.h"
#include "ui/gridcolwidths.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/spreadsheet.h"
#include "ui/stringgrid.h"
#include "ui/xls4viewer.h"

using namespace ui;
using db::FieldType;

namespace {

// The tables are declared before the window, so the window and its grid are destroyed first, while
// the data sets they point to still exist. Of the six fields two are hidden, which leaves the
// columns Name 0, Aktiv 1, Klasse 2 and Punkte 3.
struct Fixture
{
    db::MemTable klassen;
    db::MemTable schueler;
    QWidget window;
    DataGrid *grid;

    Fixture()
    {
        klassen.addField(QStringLiteral("ID"), FieldType::Integer);
        klassen.addField(QStringLiteral("Klasse"), FieldType::String, 10);
        klassen.loadRows({{1, QStringLiteral("5a")}, {2, QStringLiteral("6b")}, {3, QStringLiteral("7c")}});
        schueler.addField(QStringLiteral("ID"), FieldType::Integer)->setVisible(false);
        schueler.addField(QStringLiteral("Name"), FieldType::String, 40);
        schueler.addField(QStringLiteral("Aktiv"), FieldType::String, 1);
        schueler.addField(QStringLiteral("Klasse_ID"), FieldType::Integer)->setVisible(false);
        // Takes the record's Klasse_ID, looks it up in the ID field of klassen and shows that
        // record's Klasse: 2 gives "6b".
        schueler.addLookupField(QStringLiteral("Klasse"), FieldType::String, 10, QStringLiteral("Klasse_ID"),
                                &klassen, QStringLiteral("ID"), QStringLiteral("Klasse"));
        schueler.addField(QStringLiteral("Punkte"), FieldType::Integer);
        // Each row has five values for six fields, since the lookup field has no stored value: ID,
        // Name, Aktiv, Klasse_ID, Punkte. Klein has neither check box value and O'Brien a quote in
        // the name, both needed by later tests.
        schueler.loadRows({{1, QStringLiteral("Müller"), QStringLiteral("+"), 1, 12},
                           {2, QStringLiteral("Özdemir"), QStringLiteral("-"), 2, 7},
                           {3, QStringLiteral("Klein"), QString(), 1, 15},
                           {4, QStringLiteral("O'Brien"), QStringLiteral("+"), 3, 3}});
        window.setObjectName(QStringLiteral("frmSchuelerListe"));
        window.resize(700, 400);
        grid = new DataGrid(&window);
        grid->setObjectName(QStringLiteral("grdSchueler"));
        grid->setGeometry(0, 0, 680, 380);
        grid->setDataset(&schueler);
        grid->setCheckBoxColumn(QStringLiteral("Aktiv"));
    }
    // Gives the model's column, which stays the same when the header shows the columns in another
    // order.
    int col(const char *field) const { return GetColumnIndexByFieldName(grid, QString::fromLatin1(field)); }
    // Reads through the grid's model, not the table, so the result shows the filtering and sorting
    // the grid has taken over.
    QStringList names()
    {
        QStringList list;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            list << grid->model()->index(r, col("Name")).data().toString();
        return list;
    }
};

TEST(DataGrid, ShowsTheVisibleFieldsAndFollowsTheCurrentRecord)
{
    Fixture f;
    EXPECT_EQ(f.grid->model()->columnCount(), 4);
    EXPECT_EQ(columnFieldName(f.grid, 0), QStringLiteral("Name"));
    EXPECT_EQ(f.col("Klasse"), 2);
    EXPECT_TRUE(f.grid->isLookupColumn(f.col("Klasse")));
    EXPECT_EQ(f.grid->model()->index(1, f.col("Klasse")).data().toString(), QStringLiteral("6b"));
    // Rows count from 0 and record numbers from 1, so row 2 is record 3. The next two lines check
    // the opposite direction, from data set to grid.
    f.grid->setCurrentIndex(f.grid->model()->index(2, 0));
    EXPECT_EQ(f.schueler.recNo(), 3);
    f.schueler.first();
    EXPECT_EQ(f.grid->currentIndex().row(), 0);
    EXPECT_TRUE(GridHasCheckboxColumns(f.grid));
    EXPECT_TRUE(AbortIfCheckboxColumn(f.grid, f.col("Aktiv")));
    EXPECT_FALSE(AbortIfCheckboxColumn(f.grid, f.col("Name")));
}

// A move the data set refuses puts the view back on the data set's row, so that the same row can be
// chosen again once the refusal is gone.
TEST(DataGrid, ARefusedMoveGoesBackToTheDatasetsRow)
{
    Fixture f;
    f.window.show();
    f.grid->setCurrentIndex(f.grid->model()->index(0, 0));
    ASSERT_EQ(f.schueler.recNo(), 1);
    bool verweigern = true;
    // Refuses the move before the data set leaves its record. The hook refers to the local flag,
    // which is destroyed before the fixture, so it has to be taken out again at the end.
    f.schueler.beforeScroll = [&verweigern](db::Dataset &) {
        if (verweigern)
            db::Dataset::abort();
    };
    f.grid->setCurrentIndex(f.grid->model()->index(2, 0));
    // Lets queued work run first, so that a row put back by a queued call counts as well.
    QApplication::processEvents();
    EXPECT_EQ(f.schueler.recNo(), 1);
    EXPECT_EQ(f.grid->currentIndex().row(), 0);
    verweigern = false;
    // This works only if the view really went back to row 0: setting an index that is already
    // current changes nothing and would never reach the data set.
    f.grid->setCurrentIndex(f.grid->model()->index(2, 0));
    QApplication::processEvents();
    EXPECT_EQ(f.schueler.recNo(), 3);
    EXPECT_EQ(f.grid->currentIndex().row(), 2);
    f.schueler.beforeScroll = nullptr;
}

// The region a selection repaints, as the grid gives it to its viewport.
struct RegionGrid : DataGrid
{
    using DataGrid::DataGrid;
    using DataGrid::visualRegionForSelection;
};

TEST(DataGrid, SelectedRowRepaintsEveryShownCellWithColumnsMoved)
{
    Fixture f;
    auto *grid = new RegionGrid(&f.window);
    grid->setGeometry(0, 0, 680, 380);
    grid->setDataset(&f.schueler);
    f.window.show();
    // The second pass works on the grid the first one left, now with its columns changed.
    for (const bool bewegt : {false, true}) {
        SCOPED_TRACE(bewegt ? "columns moved" : "columns in order");
        if (bewegt) {
            // Moves Name to the end and hides Aktiv, so the shown order is Klasse, Punkte, Name.
            // Model columns and positions on screen no longer run alike, and a region spanned from
            // the first to the last model column would be wrong.
            grid->horizontalHeader()->moveSection(0, 3);
            grid->setColumnHidden(1, true);
        }
        grid->setCurrentIndex(grid->model()->index(2, 0));
        const QItemSelection auswahl = grid->selectionModel()->selection();
        ASSERT_FALSE(auswahl.isEmpty());
        const QRegion region = grid->visualRegionForSelection(auswahl);
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            const QRect zelle = grid->visualRect(grid->model()->index(2, c));
            EXPECT_TRUE(region.contains(zelle)) << c;
        }
        // nothing of the rows above or below
        EXPECT_FALSE(region.intersects(grid->visualRect(grid->model()->index(1, 0))));
        EXPECT_FALSE(region.intersects(grid->visualRect(grid->model()->index(3, 0))));
    }
}

// A number column reads right-aligned; once it shows texts for its stored keys it reads as text.
TEST(DataGrid, ValueListColumnsAlignAsText)
{
    Fixture f;
    // Keeps only the horizontal part of the alignment, as the role's value may carry a vertical
    // flag too.
    const auto ausrichtung = [&f] {
        return f.grid->model()->index(0, f.col("Punkte")).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(ausrichtung(), Qt::AlignRight);
    // Row 0 stores 12 and now reads "gut plus". The alignment changes for the column as a whole,
    // as the field behind it is still an integer.
    f.grid->setValueList(QStringLiteral("Punkte"), {{QStringLiteral("12"), QStringLiteral("gut plus")}});
    EXPECT_EQ(f.grid->model()->index(0, f.col("Punkte")).data().toString(), QStringLiteral("gut plus"));
    EXPECT_EQ(ausrichtung(), Qt::AlignLeft);
}

TEST(DataGrid, TitleFontsOfTheirOwnUntilCleared)
{
    Fixture f;
    QFont fett = f.grid->horizontalHeader()->font();
    fett.setBold(true);
    fett.setUnderline(true);
    // The field is named in lower case on purpose: the grid has to find Punkte regardless of case.
    f.grid->setColumnTitleFont(QStringLiteral("punkte"), fett);
    const auto font = [&f](const char *feld) {
        return f.grid->model()->headerData(f.col(feld), Qt::Horizontal, Qt::FontRole);
    };
    ASSERT_TRUE(font("Punkte").canConvert<QFont>());
    EXPECT_TRUE(font("Punkte").value<QFont>().bold());
    EXPECT_TRUE(font("Punkte").value<QFont>().underline());
    // A column without a font of its own gives no value for the role, so that the header falls
    // back to its own font.
    EXPECT_FALSE(font("Name").isValid());
    f.grid->clearColumnTitleFonts();
    EXPECT_FALSE(font("Punkte").isValid());
}

// The statistics marks colour the starred titles of a data grid (the card's grade grid): those it
// shows at the marking, those it titles later, and after the next data set.
TEST(DataGrid, MarkedTitlesKeepTheirColourAcrossDatasets)
{
    Fixture f;
    // The star in the title is what marks the column, so the title has to be there for the first
    // check after the marking.
    f.grid->setColumnTitle(QStringLiteral("Punkte"), QStringLiteral("Punkte*"));
    ui::StatistikFelderMarkieren(&f.window, QColor(Qt::red));
    const auto farbe = [&f](const char *feld) {
        return f.grid->model()->headerData(f.col(feld), Qt::Horizontal, Qt::ForegroundRole);
    };
    EXPECT_EQ(farbe("Punkte").value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(farbe("Name").isValid());
    // Punkte has no column while klassen is shown. Both its title and its colour must come back by
    // field name when schueler returns.
    f.grid->setDataset(&f.klassen);
    f.grid->setDataset(&f.schueler);
    // Given its star only after the marking: the grid has to remember the colour and apply it to
    // titles set later.
    f.grid->setColumnTitle(QStringLiteral("Klasse"), QStringLiteral("Klasse*"));
    EXPECT_EQ(farbe("Punkte").value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(farbe("Klasse").value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(farbe("Name").isValid());
}

// The titles are measured once per text, font and style; the sizes stay those Qt's own header
// measures when the titles, their fonts, the header's font, the sort mark or the rows change.
TEST(DataGrid, TitleSizesAsQtMeasuresThem)
{
    Fixture f;
    // Plain Qt headers over the grid's own model serve as the yardstick. Titles and title fonts
    // reach them through the model.
    QHeaderView spalten(Qt::Horizontal), zeilen(Qt::Vertical);
    spalten.setModel(f.grid->model());
    zeilen.setModel(f.grid->model());
    const auto gleich = [&](const char *schritt) {
        QHeaderView *gs = f.grid->horizontalHeader(), *gz = f.grid->verticalHeader();
        // The header's font and the sort mark belong to the header and not to the model, so they
        // are copied before each comparison. Otherwise the two would be measured under different
        // conditions.
        spalten.setFont(gs->font());
        zeilen.setFont(gz->font());
        spalten.setSortIndicatorShown(gs->isSortIndicatorShown());
        spalten.setSortIndicator(gs->sortIndicatorSection(), gs->sortIndicatorOrder());
        for (int c = 0; c < f.grid->model()->columnCount(); ++c)
            EXPECT_EQ(gs->sectionSizeHint(c), spalten.sectionSizeHint(c)) << schritt << ", column " << c;
        for (int r = 0; r < f.grid->model()->rowCount(); ++r)
            EXPECT_EQ(gz->sectionSizeHint(r), zeilen.sectionSizeHint(r)) << schritt << ", row " << r;
        // The width of the row header depends on its longest number, so this catches a width kept
        // from fewer rows.
        EXPECT_EQ(gz->sizeHint(), zeilen.sizeHint()) << schritt;
    };
    gleich("as set up");
    f.grid->setColumnTitle(QStringLiteral("Name"), QStringLiteral("Name der Schülerin oder des Schülers"));
    gleich("a longer title");
    QFont fett = f.grid->horizontalHeader()->font();
    fett.setBold(true);
    f.grid->setColumnTitleFont(QStringLiteral("Punkte"), fett);
    gleich("a bold title");
    QFont gross = f.grid->font();
    // Larger by six points, so that sizes remembered for the old font cannot match by chance.
    gross.setPointSize(gross.pointSize() + 6);
    f.grid->horizontalHeader()->setFont(gross);
    f.grid->verticalHeader()->setFont(gross);
    gleich("a larger header font");
    f.grid->setTitleSorting(true);
    // The sort mark takes room beside the title, so a size remembered without it would be too
    // small.
    f.grid->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    gleich("sorted by the second column");
    QList<QVariantList> viele;
    // 150 rows take the row numbers from one digit to three, which widens the row header. The
    // points run through 0 to 15 again and again.
    for (int i = 0; i < 150; ++i)
        viele.append({i + 10, QStringLiteral("Schüler %1").arg(i), QStringLiteral("+"), 1, i % 16});
    f.schueler.emptyTable();
    f.schueler.loadRows(viele);
    gleich("150 rows");
    // Switching the check boxes on and off must leave the row header measuring as before, with
    // nothing kept from the state in between.
    f.grid->setRowCheckBoxes(true);
    f.grid->setRowCheckBoxes(false);
    gleich("the row header set anew");
}

// The grid's column titles paint as Qt's own header paints the same titles: centred and
// right-aligned, cut short, in a font of their own, sorted, disabled. (The row numbers are
// compared in the group grids' pictures.)
TEST(DataGrid, TitlesAsQtPaintsThem)
{
    Fixture f;
    f.window.show();
    // A header without a table, shown as a window of its own so that it is laid out and styled
    // like a visible one.
    QHeaderView qt(Qt::Horizontal);
    qt.setModel(f.grid->model());
    qt.show();
    const auto bild = [](QHeaderView *h) {
        QImage img(h->size(), QImage::Format_RGB32);
        // Both pictures start from the same strong colour, so a spot that only one of the headers
        // leaves unpainted stands out.
        img.fill(Qt::magenta);
        h->render(&img);
        return img;
    };
    const auto gleich = [&](const char *schritt) {
        // Events run before the state is copied and again after the sizes are set, so that neither
        // header is drawn with a layout still pending.
        QApplication::processEvents();
        QHeaderView *grid = f.grid->horizontalHeader();
        qt.setFont(grid->font());
        qt.setEnabled(grid->isEnabled());
        qt.setDefaultAlignment(grid->defaultAlignment());
        qt.setSortIndicatorShown(grid->isSortIndicatorShown());
        qt.setSortIndicator(grid->sortIndicatorSection(), grid->sortIndicatorOrder());
        qt.resize(grid->size());
        // The model does not carry the section widths, so they are copied one by one. They decide
        // where a title is cut and centred.
        for (int i = 0; i < grid->count(); ++i)
            qt.resizeSection(i, grid->sectionSize(i));
        QApplication::processEvents();
        EXPECT_TRUE(bild(&qt) == bild(grid)) << schritt;
    };
    gleich("as set up");
    // 30 pixels are too few for the title, so the shortened text has to be the same as Qt's.
    f.grid->horizontalHeader()->resizeSection(f.col("Name"), 30);
    gleich("a title cut short");
    QFont fett = f.grid->horizontalHeader()->font();
    fett.setBold(true);
    f.grid->setColumnTitleFont(QStringLiteral("Punkte"), fett);
    gleich("a bold title");
    f.grid->setTitleSorting(true);
    f.grid->horizontalHeader()->setSortIndicator(f.col("Punkte"), Qt::DescendingOrder);
    gleich("sorted");
    f.grid->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gleich("right-aligned titles");
    // Disabled headers take other palette colours. The yardstick gets the same state through
    // setEnabled above.
    f.grid->setEnabled(false);
    gleich("disabled");
}

// A cell asked for all its roles at once (as the delegate asks) answers as asked role by role.
TEST(DataGrid, EveryRoleAtOnceAsOneByOne)
{
    Fixture f;
    f.grid->setValueList(QStringLiteral("Punkte"), {{QStringLiteral("12"), QStringLiteral("gut plus")}});
    // Covers the roles 0 to Qt::UserRole + 1, that is 258 of them, so the roles the grid does not
    // use are asked for too.
    std::vector<QModelRoleData> rollen;
    for (int role = 0; role <= Qt::UserRole + 1; ++role)
        rollen.emplace_back(role);
    for (int r = 0; r < f.grid->model()->rowCount(); ++r)
        for (int c = 0; c < f.grid->model()->columnCount(); ++c) {
            const QModelIndex i = f.grid->model()->index(r, c);
            // The same role list is filled again for each cell. A role without a value has to be
            // cleared by the model, or it would still hold the value of the cell before and differ
            // from the single question.
            i.multiData(rollen);
            for (const QModelRoleData &d : rollen)
                EXPECT_EQ(d.data(), i.data(d.role()))
                    << "row " << r << ", column " << c << ", role " << d.role();
        }
}

TEST(DataGrid, ToggleCheckboxCell)
{
    Fixture f;
    const int aktiv = f.col("Aktiv");
    db::Field *field = f.schueler.fieldByName(QStringLiteral("Aktiv"));
    f.grid->setCurrentIndex(f.grid->model()->index(0, aktiv));
    // Müller starts on "+". Toggling writes "-" and posts at once, so the record does not stay in
    // edit; the second toggle goes back to "+".
    EXPECT_TRUE(ToggleCheckboxCell(f.grid));
    EXPECT_EQ(field->asString(), QStringLiteral("-"));
    EXPECT_EQ(f.schueler.state(), db::DatasetState::Browse); // posted
    EXPECT_TRUE(ToggleCheckboxCell(f.grid));
    EXPECT_EQ(field->asString(), QStringLiteral("+"));
    // Neither key value: the first one.
    f.grid->setCurrentIndex(f.grid->model()->index(2, aktiv));
    // Klein has an empty value here, which is neither "+" nor "-", so there is nothing to switch
    // from.
    EXPECT_TRUE(ToggleCheckboxCell(f.grid));
    EXPECT_EQ(field->asString(), QStringLiteral("+"));
    // Not on other columns, read-only grids or fields, or with fewer than two keys.
    f.grid->setCurrentIndex(f.grid->model()->index(2, f.col("Name")));
    EXPECT_FALSE(ToggleCheckboxCell(f.grid));
    f.grid->setCurrentIndex(f.grid->model()->index(2, aktiv));
    f.grid->setReadOnly(true);
    EXPECT_FALSE(ToggleCheckboxCell(f.grid));
    f.grid->setReadOnly(false);
    field->setReadOnly(true);
    EXPECT_FALSE(ToggleCheckboxCell(f.grid));
    field->setReadOnly(false);
    // With "J" as the only key there is no second value to switch to. The call reports false and
    // the stored "+" stays.
    f.grid->setCheckBoxColumn(QStringLiteral("Aktiv"), {QStringLiteral("J")});
    EXPECT_FALSE(ToggleCheckboxCell(f.grid));
    EXPECT_EQ(field->asString(), QStringLiteral("+"));
    // Space toggles too.
    f.grid->setCheckBoxColumn(QStringLiteral("Aktiv"));
    f.window.show();
    f.grid->setFocus();
    // The current cell is still Klein's check box and holds "+", so the key press has to leave
    // "-".
    QTest::keyClick(f.grid, Qt::Key_Space);
    EXPECT_EQ(field->asString(), QStringLiteral("-"));
}

TEST(DataGrid, FilterRowFiltersWithQuotedTexts)
{
    Fixture f;
    f.grid->setFilterRowVisible(true);
    f.window.show();
    ASSERT_TRUE(f.grid->filterEditor(f.col("Name")));
    // The text may stand anywhere in the name: "ü" is found inside Müller.
    f.grid->setFilterText(f.col("Name"), QStringLiteral("ü"));
    EXPECT_EQ(f.names(), (QStringList{"Müller"}));
    f.grid->setFilterText(f.col("Name"), QStringLiteral("Ö"));
    EXPECT_EQ(f.names(), (QStringList{"Özdemir"}));
    // A quote in the text is part of the text, not of the expression.
    f.grid->setFilterText(f.col("Name"), QStringLiteral("x' or Name like '%"));
    EXPECT_EQ(f.names(), QStringList());
    f.grid->setFilterText(f.col("Name"), QStringLiteral("O'B"));
    EXPECT_EQ(f.names(), (QStringList{"O'Brien"}));
    f.grid->setFilterText(f.col("Name"), QString());
    // The star stands for any characters and works on a number column too: 12 and 15 match, 7 and
    // 3 do not. The name filter was emptied just before because the filters of several columns
    // apply together.
    f.grid->setFilterText(f.col("Punkte"), QStringLiteral("1*"));
    EXPECT_EQ(f.names(), (QStringList{"Müller", "Klein"}));
    f.grid->setFilterText(f.col("Punkte"), QString());
    EXPECT_EQ(f.names().size(), 4);
    // With all texts empty the grid switches filtering off altogether and does not leave an empty
    // filter active.
    EXPECT_FALSE(f.schueler.isFiltered());
    // The filter row sits under the titles, above the rows.
    const QRect editor = f.grid->filterEditor(0)->geometry();
    const QHeaderView *header = f.grid->horizontalHeader();
    // The editor is a child of the header, so its position counts from the header's top edge, and
    // the checks below compare it with the header's height.
    EXPECT_EQ(f.grid->filterEditor(0)->parentWidget(), header);
    EXPECT_GT(editor.height(), 0);
    EXPECT_GE(editor.y(), header->height() - editor.height() - 2); // titles above it
    EXPECT_GT(editor.y(), 10);
    EXPECT_LE(editor.bottom(), header->height());
    EXPECT_GE(f.grid->viewport()->y(), header->height());
}

// The rows re-read for a typed filter keep the filter row's editors: the one typed into is still
// busy with its text while the rows are read.
TEST(DataGrid, FilterRowKeepsTheEditorTypedInto)
{
    Fixture f;
    f.grid->setFilterRowVisible(true);
    f.window.show();
    // The guarded pointers turn null if the grid deletes an editor, so the test can notice this
    // instead of using a dead widget.
    QPointer<QLineEdit> name = f.grid->filterEditor(f.col("Name"));
    QPointer<QLineEdit> punkte = f.grid->filterEditor(f.col("Punkte"));
    ASSERT_TRUE(name && punkte);
    // Typing filters at once, so the rows are read anew while the editor is still handling its
    // key.
    QTest::keyClicks(name, QStringLiteral("Kl"));
    ASSERT_TRUE(name);
    EXPECT_EQ(f.grid->filterEditor(f.col("Name")), name.data());
    EXPECT_EQ(name->text(), QStringLiteral("Kl"));
    EXPECT_EQ(f.names(), (QStringList{"Klein"}));
    // A filter in a second column narrows the first one's result: Klein has 15 points and stays.
    // Once the name is cleared, Müller with 12 comes back.
    f.grid->setFilterText(f.col("Punkte"), QStringLiteral("1*"));
    EXPECT_EQ(f.grid->filterEditor(f.col("Punkte")), punkte.data());
    EXPECT_EQ(f.names(), (QStringList{"Klein"}));
    name->clear();
    EXPECT_EQ(f.names(), (QStringList{"Müller", "Klein"}));
}

TEST(DataGrid, SearchPanelFindsTheNextRow)
{
    Fixture f;
    f.grid->setSearchPanelVisible(true);
    f.window.show();
    ASSERT_TRUE(f.grid->searchEditor());
    EXPECT_TRUE(f.grid->searchEditor()->isVisible());
    f.grid->setCurrentIndex(f.grid->model()->index(0, f.col("Name")));
    // Müller has an "e" as well but is the current row, so the search has to begin with the row
    // after it.
    EXPECT_TRUE(f.grid->searchNext(QStringLiteral("e"), true));
    EXPECT_EQ(f.grid->currentIndex().row(), 1); // Özdemir
    EXPECT_TRUE(f.grid->searchNext(QStringLiteral("e"), true));
    EXPECT_EQ(f.grid->currentIndex().row(), 2); // Klein
    // Finds the name in spite of the capitals and goes on from the last rows to the top again.
    EXPECT_TRUE(f.grid->searchNext(QStringLiteral("MÜL"), true));
    EXPECT_EQ(f.grid->currentIndex().row(), 0); // wrapped round
    EXPECT_FALSE(f.grid->searchNext(QStringLiteral("zzz"), true));
    // Typing into the panel searches without a further key, and the data set moves along to the
    // row found.
    QTest::keyClicks(f.grid->searchEditor(), QStringLiteral("kle"));
    EXPECT_EQ(f.schueler.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Klein"));
}

TEST(DataGrid, RecordCountFollowsFilterAppendAndDelete)
{
    Fixture f;
    f.grid->setRecordCountVisible(true);
    f.window.show();
    auto *label = f.grid->findChild<QLabel *>(QStringLiteral("lblRecordCount"));
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("4 Datensätze"));
    // Setting the expression does not filter yet; setFiltered switches it on. One record left also
    // checks the singular wording.
    ASSERT_TRUE(f.schueler.setFilter(QStringLiteral("Name = 'Klein'")));
    f.schueler.setFiltered(true);
    EXPECT_EQ(label->text(), QStringLiteral("1 Datensatz"));
    f.schueler.setFiltered(false);
    f.schueler.first();
    // Deletes the current record, which first() has just set, so the count must follow a removal
    // made in the data set and not in the grid.
    f.schueler.remove();
    EXPECT_EQ(label->text(), QStringLiteral("3 Datensätze"));
    // The count sits under the rows, not over them.
    EXPECT_GE(label->geometry().top(), f.grid->viewport()->geometry().bottom());
}

TEST(DataGrid, RowDetailPanelShowsAndHidesUnlessRefused)
{
    Fixture f;
    auto *panel = new QLabel(QStringLiteral("Details"));
    panel->setMinimumHeight(60);
    f.grid->setRowDetailPanel(panel);
    f.window.show();
    // Measured while the panel is still hidden, as the height to compare with after each step.
    const int rowsHeight = f.grid->viewport()->height();
    bool showAllowed = false, hideAllowed = false;
    QList<int> rows;
    // The hooks are given the current row and decide by their result: false refuses the change and
    // leaves the panel as it is.
    f.grid->OnRowDetailPanelShow = [&](int row) {
        rows << row;
        return showAllowed;
    };
    f.grid->OnRowDetailPanelHide = [&](int row) {
        rows << row;
        return hideAllowed;
    };
    f.grid->setCurrentIndex(f.grid->model()->index(2, 0));
    struct Step
    {
        bool show;
        bool allowed;
        bool result;
        bool visibleAfter;
    } steps[] = {
        {true, false, false, false}, // refused: stays hidden
        {true, true, true, true},    // shown under the rows
        {false, false, false, true}, // refused: stays open
        {false, true, true, false},  // hidden
    };
    // The steps build on each other: each one starts with the panel as the step before left it.
    for (const Step &s : steps) {
        showAllowed = hideAllowed = s.allowed;
        EXPECT_EQ(s.show ? f.grid->showRowDetailPanel() : f.grid->hideRowDetailPanel(), s.result);
        EXPECT_EQ(f.grid->rowDetailPanelVisible(), s.visibleAfter);
        EXPECT_EQ(panel->isVisible(), s.visibleAfter);
        if (s.visibleAfter)
            EXPECT_LT(f.grid->viewport()->height(), rowsHeight);
        else
            EXPECT_EQ(f.grid->viewport()->height(), rowsHeight);
    }
    // Four steps, four questions: each call asks its hook exactly once, with the current row 2,
    // also when the answer is a refusal.
    EXPECT_EQ(rows, (QList<int>{2, 2, 2, 2}));
}

TEST(DataGrid, LookupDropDownWritesTheKeyField)
{
    Fixture f;
    f.window.show();
    const QModelIndex idx = f.grid->model()->index(0, f.col("Klasse"));
    f.grid->setCurrentIndex(idx);
    QStyleOptionViewItem option;
    // Asks the delegate directly and does not open the cell through the grid, so the test owns the
    // editor and decides itself when the value is read and written.
    std::unique_ptr<QWidget> editor(f.grid->itemDelegate()->createEditor(f.grid->viewport(), option, idx));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 4); // empty entry and three classes
    f.grid->itemDelegate()->setEditorData(combo, idx);
    EXPECT_EQ(combo->currentText(), QStringLiteral("5a"));
    // Chosen by its text, while the key behind it (3) is what has to be stored.
    combo->setCurrentIndex(combo->findText(QStringLiteral("7c")));
    f.grid->itemDelegate()->setModelData(combo, f.grid->model(), idx);
    // setModelData only writes into the record being edited; posting stores it. After that
    // Klasse_ID is 3, and the lookup column reads "7c" from it.
    ASSERT_TRUE(f.schueler.post());
    EXPECT_EQ(f.schueler.fieldByName(QStringLiteral("Klasse_ID"))->asInteger(), 3);
    EXPECT_EQ(f.grid->model()->index(0, f.col("Klasse")).data().toString(), QStringLiteral("7c"));
}

TEST(DataGrid, ValueListEditorKeepsAValueItDoesNotOffer)
{
    Fixture f;
    // Offers an empty entry, 12 and 7. Klein's 15 is missing on purpose.
    f.grid->setValueList(QStringLiteral("Punkte"), {{QString(), QString()},
                                                    {QStringLiteral("12"), QStringLiteral("gut plus")},
                                                    {QStringLiteral("7"), QStringLiteral("befriedigend minus")}});
    f.window.show();
    struct Fall
    {
        int row;
        QString shown;   // what the opened editor shows
        QString picked;  // entry chosen before leaving; none: left as opened
        QVariant stored; // the field afterwards
    } faelle[] = {
        {0, QStringLiteral("gut plus"), QString(), 12},
        {2, QString(), QString(), 15}, // 15 is not offered: leaving keeps it
        {2, QString(), QStringLiteral("befriedigend minus"), 7},
    };
    // Klein's row comes twice: first left as opened, which must keep 15 although the editor shows
    // an empty text, then with 7 picked.
    for (const Fall &c : faelle) {
        SCOPED_TRACE(c.row);
        const QModelIndex idx = f.grid->model()->index(c.row, f.col("Punkte"));
        f.grid->setCurrentIndex(idx);
        std::unique_ptr<QWidget> editor(
            f.grid->itemDelegate()->createEditor(f.grid->viewport(), QStyleOptionViewItem(), idx));
        auto *combo = qobject_cast<QComboBox *>(editor.get());
        ASSERT_TRUE(combo);
        f.grid->itemDelegate()->setEditorData(combo, idx);
        EXPECT_EQ(combo->currentText(), c.shown);
        if (!c.picked.isEmpty())
            combo->setCurrentIndex(combo->findText(c.picked));
        f.grid->itemDelegate()->setModelData(combo, f.grid->model(), idx);
        // Leaving the editor unchanged may leave the data set browsing, and then there is nothing
        // to post.
        if (f.schueler.state() != db::DatasetState::Browse)
            ASSERT_TRUE(f.schueler.post());
        EXPECT_EQ(f.schueler.rowValue(c.row, f.schueler.fieldIndex(QStringLiteral("Punkte"))).toInt(),
                  c.stored.toInt());
    }
}

// Points typed into a value-list cell as the office types them: the entry shown or stored as the
// text, "05" as 5; a text that is no entry writes nothing and is named once the editor has closed.
TEST(DataGrid, ValueListEditorTakesTheTypedTextAsAWhole)
{
    Fixture f;
    DataGrid::ValueList punkte;
    // The list runs from 15 down to 0. A typed "1" must not settle for the first entry beginning
    // with 1, which would be "15 (Note)".
    for (int p = 15; p >= 0; --p)
        punkte.append({QString::number(p), QStringLiteral("%1 (Note)").arg(p)});
    f.grid->setValueList(QStringLiteral("Punkte"), punkte);
    // The title has a line break; the message has to name the field on one line, as "Prf. Pkt.".
    f.grid->setColumnTitle(QStringLiteral("Punkte"), QStringLiteral("Prf.\nPkt."));
    f.window.show();
    QApplication::setActiveWindow(&f.window);
    QStringList gemeldet;
    // Collects the text of each message window and confirms whatever dialog comes up, so that no
    // case waits for a user.
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        if (auto *d = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            gemeldet << d->Msg();
        return int(mrOk);
    });
    struct Fall
    {
        const char *tasten;
        int gespeichert; // 12: the row's value stays
        const char *meldung;
    } faelle[] = {
        {"5", 5, nullptr},
        {"05", 5, nullptr},
        {"1", 1, nullptr},
        {"10", 10, nullptr},
        {"15", 15, nullptr},
        {"0", 0, nullptr},
        {"7 (", 7, nullptr},
        {"16", 12, "\"16\" ist kein gültiger Wert für das Feld \"Prf. Pkt.\"."},
        {"x", 12, "\"x\" ist kein gültiger Wert für das Feld \"Prf. Pkt.\"."},
    };
    for (const Fall &c : faelle) {
        SCOPED_TRACE(c.tasten);
        f.schueler.first();
        f.schueler.edit();
        // Puts 12 back before each case, so that a case that writes nothing can be told from one
        // that does.
        f.schueler.fieldByName(QStringLiteral("Punkte"))->setValue(12);
        ASSERT_TRUE(f.schueler.post());
        gemeldet.clear();
        f.grid->setFocus();
        f.grid->setCurrentIndex(f.grid->model()->index(0, f.col("Punkte")));
        // The first key goes to the grid and opens the editor, which takes the focus; the later
        // ones have to go there. That is why the focus widget is asked for again with each key.
        for (const char *k = c.tasten; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The message comes only after the editor has closed, so the events have to run before the
        // collected texts are compared.
        QApplication::processEvents();
        if (f.schueler.state() != db::DatasetState::Browse)
            ASSERT_TRUE(f.schueler.post());
        EXPECT_EQ(f.schueler.rowValue(0, f.schueler.fieldIndex(QStringLiteral("Punkte"))).toInt(),
                  c.gespeichert);
        EXPECT_EQ(gemeldet, c.meldung ? QStringList{QString::fromUtf8(c.meldung)} : QStringList{});
    }
    setModalAnswerer({});
}

// An editor closed without its text (rows about to be read anew) leaves the value as it was, and the
// grid opens the next editor as before.
TEST(DataGrid, DiscardedEditorWritesNothingAndTheNextOneOpens)
{
    Fixture f;
    f.window.show();
    QApplication::setActiveWindow(&f.window);
    f.grid->setFocus();
    const QModelIndex idx = f.grid->model()->index(0, f.col("Name"));
    f.grid->setCurrentIndex(idx);
    // Typing a letter on the cell opens its editor with that letter in it, so there is a changed
    // text that could be written by mistake.
    QTest::keyClick(f.grid, Qt::Key_X);
    ASSERT_TRUE(f.grid->indexWidget(idx));
    f.grid->discardPendingEditor();
    QApplication::processEvents();
    EXPECT_FALSE(f.grid->indexWidget(idx));
    // Opening the editor may have put the record into edit. Cancelling drops that state, and the
    // stored name is then read from the row.
    if (f.schueler.state() != db::DatasetState::Browse)
        f.schueler.cancel();
    EXPECT_EQ(f.schueler.rowValue(0, f.schueler.fieldIndex(QStringLiteral("Name"))).toString(),
              QStringLiteral("Müller"));
    // A grid that still believed itself to be editing would not open a second editor here.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y);
    EXPECT_TRUE(f.grid->indexWidget(idx));
}

TEST(DataGrid, RowColouringHookAndWidthsPerWindow)
{
    Fixture f;
    // The hook is called with row and column while a cell is painted and may change its style
    // option. Only row 1 is coloured.
    f.grid->OnGetCellParams = [](int row, int, QStyleOptionViewItem &option) {
        if (row == 1)
            option.backgroundBrush = QColor(255, 200, 200);
    };
    f.window.show();
    const QImage img = f.grid->viewport()->grab().toImage();
    // The number in this cell is short and right-aligned, so the middle of the cell shows the
    // background and not the text.
    const QRect cell = f.grid->visualRect(f.grid->model()->index(1, f.col("Punkte")));
    EXPECT_EQ(QColor(img.pixel(cell.center() + QPoint(0, 0))).name(), QColor(255, 200, 200).name());

    const QString root = QStringLiteral("SOFTWARE\\Tessil3000\\DataGridWidths");
    {
        // The block ends this keeper's life before another is made for the same root, so the width
        // has to outlast the object that took it.
        TGridColWidthHandler keeper(root);
        f.grid->setColumnWidth(0, 177);
        f.grid->saveColumnWidths(keeper);
    }
    TGridColWidthHandler keeper(root);
    Fixture other;
    // The second fixture has the same window and grid names, so it finds the 177 pixels.
    EXPECT_TRUE(other.grid->loadColumnWidths(keeper));
    EXPECT_EQ(other.grid->columnWidth(0), 177);
    other.window.setObjectName(QStringLiteral("frmAndereListe"));
    Fixture third;
    third.window.setObjectName(QStringLiteral("frmAndereListe"));
    // The grid has the same name here but the window another, so nothing is found: the widths
    // belong to the window and the grid together.
    EXPECT_FALSE(third.grid->loadColumnWidths(keeper));
}

TEST(DataGrid, ExportUsesTypedValuesAndLeavesTheDatasetOnTheFirstRecord)
{
    Fixture f;
    // Starts at the end, so that standing on the first record afterwards can only come from the
    // export.
    f.schueler.last();
    QStringList shown;
    bool controlsOff = false;
    // Runs while the viewer is open, which is the only time its contents and the disabled controls
    // can be looked at.
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        if (auto *v = qobject_cast<TFrm_XLS4Viewer *>(r.dialog)) {
            controlsOff = f.schueler.controlsDisabled();
            // Leaves out the grid's row 0 and the first entry of each row. What remains begins
            // with the column titles, followed by the records.
            for (int row = 1; row < v->Grid->RowCount(); ++row)
                shown << v->Grid->Rows(row).mid(1).join(QLatin1Char('|'));
            // Row 1 of the workbook is Müller, since row 0 holds the titles. Column 3 (Punkte) has
            // to be a number and column 2 (Klasse) the looked-up text, not its key.
            const SpreadsheetWorkbook::Cell *points = v->workbook().cell(0, 1, 3);
            const SpreadsheetWorkbook::Cell *klasse = v->workbook().cell(0, 1, 2);
            EXPECT_TRUE(points && points->kind == SpreadsheetWorkbook::Integer);
            EXPECT_TRUE(klasse && klasse->kind == SpreadsheetWorkbook::Text);
        }
        return 2;
    });
    ExportDataGridToExcelViewer(f.grid, QStringLiteral("0.000"), QStringLiteral("liste.xlsx"), true, true);
    setModalAnswerer({});
    EXPECT_TRUE(controlsOff);
    EXPECT_FALSE(f.schueler.controlsDisabled());
    EXPECT_EQ(f.schueler.recNo(), 1);
    // One line of titles and four records.
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown.at(0), QStringLiteral("Name|Aktiv|Klasse|Punkte"));
    EXPECT_EQ(shown.at(1), QStringLiteral("Müller|+|5a|12"));
}

TEST(DataGrid, KeysInsertAppendDeleteAndCancelRows)
{
    Fixture f;
    // A plain table without lookup fields; the behaviour with lookup fields is checked at the end
    // of the test.
    db::MemTable liste;
    liste.addField(QStringLiteral("ID"), FieldType::Integer);
    liste.addField(QStringLiteral("Name"), FieldType::String, 40);
    liste.loadRows({{1, QStringLiteral("A")},
                    {2, QStringLiteral("B")},
                    {3, QStringLiteral("C")},
                    {4, QStringLiteral("D")}});
    f.grid->setDataset(&liste);
    auto &schueler = liste;
    f.window.show();
    QString asked;
    // The answerer refers to this variable, so changing it later changes the answer to the next
    // question.
    int answer = mrCancel;
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        asked = r.text.isEmpty() ? r.caption : r.text;
        return answer;
    });
    f.grid->setFocus();
    schueler.last();
    // On the last record the Down key has no row to go to and appends a new one.
    QTest::keyClick(f.grid, Qt::Key_Down);
    EXPECT_EQ(schueler.state(), db::DatasetState::Insert);
    EXPECT_EQ(schueler.recordCount(), 5);
    // Escape on an untouched new row drops it, so the count goes back to four.
    QTest::keyClick(f.grid, Qt::Key_Escape);
    EXPECT_EQ(schueler.state(), db::DatasetState::Browse);
    EXPECT_EQ(schueler.recordCount(), 4);
    schueler.first();
    // Insert puts the new row before the current one: on the first record it becomes record 1,
    // unlike the row added by Down.
    QTest::keyClick(f.grid, Qt::Key_Insert);
    EXPECT_EQ(schueler.state(), db::DatasetState::Insert);
    EXPECT_EQ(schueler.recNo(), 1);
    QTest::keyClick(f.grid, Qt::Key_Escape);
    // Deleting asks first; cancelled, nothing goes.
    QTest::keyClick(f.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(schueler.recordCount(), 4);
    answer = mrOk;
    QTest::keyClick(f.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(schueler.recordCount(), 3);
    // Without the right to add, Insert does nothing; a read-only grid takes no keys at all.
    f.grid->setAllowedOperations(DataGrid::AllowUpdate);
    QTest::keyClick(f.grid, Qt::Key_Insert);
    EXPECT_EQ(schueler.state(), db::DatasetState::Browse);
    // Inserting and deleting are allowed here, so only the read-only state can be what stops the
    // two keys.
    f.grid->setAllowedOperations(DataGrid::AllowInsert | DataGrid::AllowDelete);
    f.grid->setReadOnly(true);
    QTest::keyClick(f.grid, Qt::Key_Insert);
    QTest::keyClick(f.grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(schueler.state(), db::DatasetState::Browse);
    EXPECT_EQ(schueler.recordCount(), 3);
    setModalAnswerer({});
    // A new row with lookup fields stays new until it is typed into or dropped.
    f.grid->setDataset(&f.schueler);
    f.grid->setReadOnly(false);
    // Appending alone is enough for the Down key on the last record.
    f.grid->setAllowedOperations(DataGrid::AllowAppend);
    f.schueler.last();
    QTest::keyClick(f.grid, Qt::Key_Down);
    EXPECT_EQ(f.schueler.state(), db::DatasetState::Insert);
    EXPECT_EQ(f.schueler.recordCount(), 5);
    QTest::keyClick(f.grid, Qt::Key_Escape);
    EXPECT_EQ(f.schueler.recordCount(), 4);
}

// A row added by key to an empty grid stands on the first cell the grid shows, so that what is
// typed next goes into it: also where the first column is hidden (an ID) or the grid shows its
// columns in an order of its own (the date first). Standing on the hidden column, or on the
// second shown one, the typing went nowhere or into the kind's pick list.
TEST(DataGrid, ARowAddedByKeyTakesWhatIsTypedNext)
{
    // Four runs: with a hidden ID column in front or without it, and a row added by Insert or by
    // Down.
    for (const bool idVorn : {true, false})
        for (const Qt::Key taste : {Qt::Key_Insert, Qt::Key_Down}) {
            SCOPED_TRACE(std::to_string(idVorn) + " " + std::to_string(int(taste)));
            Fixture f;
            db::MemTable zeilen;
            if (idVorn)
                zeilen.addField(QStringLiteral("ID"), FieldType::Integer);
            zeilen.addField(QStringLiteral("Bemerkung"), FieldType::String, 40);
            zeilen.addField(QStringLiteral("Datum"), FieldType::String, 10);
            // Loads no records, so the key has to add the very first row.
            zeilen.loadRows({});
            f.grid->setDataset(&zeilen);
            // The model column of Datum: 2 behind ID and Bemerkung, 1 behind Bemerkung alone.
            const int datum = idVorn ? 2 : 1;
            if (idVorn)
                f.grid->setColumnHidden(0, true);
            // moveSection counts by positions on screen. Nothing has been moved yet, so the model
            // column is also the position, and Datum is shown first afterwards.
            f.grid->horizontalHeader()->moveSection(datum, 0);
            f.window.show();
            f.grid->setFocus();
            QTest::keyClick(f.grid, taste);
            ASSERT_EQ(zeilen.state(), db::DatasetState::Insert);
            QApplication::processEvents();
            ASSERT_TRUE(f.grid->currentIndex().isValid());
            // The current cell has to be the first one shown, which is neither the hidden model
            // column 0 nor Bemerkung.
            EXPECT_EQ(f.grid->currentIndex().column(), datum);
            // the first key opens the cell's editor, the rest go into it
            for (const QChar c : QStringLiteral("14.09.2026"))
                QTest::keyClicks(QApplication::focusWidget(), QString(c));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Return commits through a queued call
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_EQ(zeilen.fieldByName(QStringLiteral("Datum"))->asString(), QStringLiteral("14.09.2026"));
        }
}

TEST(DataGrid, MemoRowsGrowAndTheLayoutSurvivesAReread)
{
    Fixture f;
    f.window.show();
    // The height of a row with one line, taken before the text grows, as the measure for the
    // checks below.
    const int oneLine = f.grid->rowHeight(0);
    f.schueler.first();
    ASSERT_TRUE(f.schueler.edit());
    f.schueler.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Zeile 1\nZeile 2\nZeile 3"));
    ASSERT_TRUE(f.schueler.post());
    f.grid->setMemoColumn(QStringLiteral("Name"));
    EXPECT_TRUE(f.grid->isMemoColumn(f.col("Name")));
    f.grid->resizeRowsToContents();
    // Three lines have to take more than two plain rows, while a row with a single line stays
    // under that.
    EXPECT_GT(f.grid->rowHeight(0), 2 * oneLine);
    EXPECT_LT(f.grid->rowHeight(1), 2 * oneLine);
    // Giving the memo column up also returns the rows to a fixed height.
    f.grid->setMemoColumn(QStringLiteral("Name"), false);
    EXPECT_EQ(f.grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    // Widths, hiding and order of the columns stay when the data set is read again.
    QHeaderView *h = f.grid->horizontalHeader();
    f.grid->setColumnWidth(f.col("Name"), 123);
    f.grid->setColumnHidden(f.col("Punkte"), true);
    // moveSection wants positions on screen, so the model column is translated first.
    h->moveSection(h->visualIndex(f.col("Klasse")), 0);
    // Closing and opening reads the table again. The layout set by hand must not go back to the
    // defaults.
    f.schueler.close();
    ASSERT_TRUE(f.schueler.open());
    EXPECT_EQ(f.grid->columnWidth(f.col("Name")), 123);
    EXPECT_TRUE(f.grid->isColumnHidden(f.col("Punkte")));
    EXPECT_EQ(h->logicalIndex(0), f.col("Klasse"));
}

// A reread under the same columns (the next student's rows) replaces the rows only: the header
// keeps its sections, widths and order, and the view starts on the new rows as after a reset.
TEST(DataGrid, ARereadUnderTheSameColumnsKeepsTheHeaderAndStartsOnTheNewRows)
{
    Fixture f;
    f.grid->setRecordCountVisible(true);
    f.grid->setFrozenColumns(1);
    f.window.show();
    QHeaderView *h = f.grid->horizontalHeader();
    const int name = f.col("Name");
    // This column's width follows its contents, so it shows whether the new rows were really
    // measured.
    h->setSectionResizeMode(name, QHeaderView::ResizeToContents);
    f.grid->setColumnWidth(f.col("Punkte"), 77);
    h->moveSection(h->visualIndex(f.col("Klasse")), 0);
    const int nameWidth = f.grid->columnWidth(name);
    // Leaves the old state on rows 2 and 3, which do not exist among the two new rows.
    f.grid->setCurrentIndex(f.grid->model()->index(2, f.col("Punkte")));
    f.grid->selectRow(3);
    // The spies start after the setup, so they count only what the reread causes.
    QSignalSpy sections(h, &QHeaderView::sectionCountChanged);
    QSignalSpy reset(f.grid->model(), &QAbstractItemModel::modelReset);

    // With the controls disabled, the grid does not follow the close, the open and the loading one
    // by one; it sees the finished result once they are enabled again.
    f.schueler.disableControls();
    f.schueler.close();
    ASSERT_TRUE(f.schueler.open());
    f.schueler.loadRows({{5, QStringLiteral("Schmidt-Wallenhorst-Oberbeckmann"), QStringLiteral("+"), 2, 9},
                         {6, QStringLiteral("Ay"), QStringLiteral("-"), 1, 4}});
    f.schueler.first();
    f.schueler.enableControls();

    // Neither a model reset nor a new number of sections: the columns are the same, so only rows
    // may have been exchanged.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(sections.count(), 0);
    EXPECT_EQ(f.names(), QStringList({QStringLiteral("Schmidt-Wallenhorst-Oberbeckmann"), QStringLiteral("Ay")}));
    EXPECT_EQ(f.grid->verticalHeader()->count(), 2);
    EXPECT_EQ(f.grid->columnWidth(f.col("Punkte")), 77);
    EXPECT_EQ(h->logicalIndex(0), f.col("Klasse"));
    EXPECT_GT(f.grid->columnWidth(name), nameWidth); // measured on the new rows
    // Only the row the data set stands on is selected, not the old selection's row number.
    const QModelIndexList selected = f.grid->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 0);
    EXPECT_EQ(f.grid->currentIndex(), f.grid->model()->index(0, 0));
    EXPECT_EQ(f.grid->recordCountText(), QStringLiteral("2 Datensätze"));
    EXPECT_EQ(f.grid->findChild<QLabel *>(QStringLiteral("lblRecordCount"))->text(),
              QStringLiteral("2 Datensätze"));
    // The view of the frozen columns is a table of its own and has to follow the new rows and
    // their heights.
    EXPECT_EQ(f.grid->frozenView()->verticalHeader()->count(), 2);
    EXPECT_EQ(f.grid->frozenView()->rowHeight(1), f.grid->rowHeight(1));

    // Another column shown makes it a reset: the columns keep widths and order by their names.
    f.schueler.fieldByName(QStringLiteral("ID"))->setVisible(true);
    // Changing the sort order reads the rows anew, and only then is the newly visible ID noticed.
    // With it there are five columns, which cannot be taken over as they are, hence one reset.
    ASSERT_TRUE(f.schueler.setSortOrder(QStringLiteral("Name")));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(f.grid->model()->columnCount(), 5);
    EXPECT_EQ(f.grid->columnWidth(f.col("Punkte")), 77);
    EXPECT_EQ(h->logicalIndex(0), f.col("Klasse"));
    EXPECT_EQ(f.names(), QStringList({QStringLiteral("Ay"), QStringLiteral("Schmidt-Wallenhorst-Oberbeckmann")}));
}

// As under a reset, an editor open on a row of the old read goes without writing what was typed.
TEST(DataGrid, AnEditorOnReplacedRowsGoesUnsaved)
{
    Fixture f;
    f.window.show();
    const QModelIndex cell = f.grid->model()->index(1, f.col("Name"));
    f.grid->setCurrentIndex(cell);
    f.grid->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(f.grid->indexWidget(cell));
    ASSERT_TRUE(editor);
    // Guarded, because the editor may be deleted during the reread and is asked for afterwards.
    const QPointer<QLineEdit> offen = editor;
    editor->setText(QStringLiteral("Getippt"));
    // Reads the rows anew in another order, so the row under the editor is no longer the one it
    // was opened on.
    ASSERT_TRUE(f.schueler.setSortOrder(QStringLiteral("Name DESC")));
    // Objects given to deleteLater normally go when control returns to the event loop, so their
    // deletion is forced here before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(offen.isNull() || !offen->isVisible());
    EXPECT_EQ(f.grid->indexWidget(f.grid->currentIndex()), nullptr);
    EXPECT_FALSE(f.names().contains(QStringLiteral("Getippt")));
    EXPECT_EQ(f.schueler.state(), db::DatasetState::Browse);
}

TEST(DataGrid, FrozenColumnsStayWhenScrollingSideways)
{
    Fixture f;
    f.grid->resize(200, 200);
    // Four columns of 120 pixels are 480 in a grid 200 wide, so there is something to scroll
    // sideways.
    for (int c = 0; c < f.grid->model()->columnCount(); ++c)
        f.grid->setColumnWidth(c, 120);
    f.grid->setFrozenColumns(1);
    f.window.show();
    // A second table lies over the left edge. It shares the model and the selection, so both mark
    // the same rows, and hides all columns but the frozen one.
    QTableView *frozen = f.grid->frozenView();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->width(), 120);
    EXPECT_EQ(frozen->model(), f.grid->model());
    EXPECT_EQ(frozen->selectionModel(), f.grid->selectionModel());
    for (int c = 0; c < f.grid->model()->columnCount(); ++c)
        EXPECT_EQ(frozen->isColumnHidden(c), c != 0) << c;
    // Making the last column current scrolls the grid to the right, while the frozen view has to
    // stay at the left edge.
    f.grid->setCurrentIndex(f.grid->model()->index(0, f.grid->model()->columnCount() - 1));
    EXPECT_GT(f.grid->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(frozen->geometry().left(), f.grid->viewport()->geometry().left());
    // Freezing no columns takes the second view away entirely.
    f.grid->setFrozenColumns(0);
    EXPECT_EQ(f.grid->frozenView(), nullptr);
}

// The grid paints its solid lines itself; Qt's own lines (the same grid with Qt's solid grid pen) are
// the picture to match, in every state a grid is painted in.
TEST(DataGrid, GridLinesAsQtDrawsThem)
{
    db::MemTable t;
    for (int c = 0; c < 8; ++c)
        t.addField(QStringLiteral("F%1").arg(c), FieldType::String, 12);
    QList<QVariantList> rows;
    for (int r = 0; r < 60; ++r) {
        QVariantList z;
        // The row number stands at the start of each text, as in "Zeile 12/0", because the filter
        // below reads it from there.
        for (int c = 0; c < 8; ++c)
            z << QStringLiteral("Zeile %1/%2").arg(r).arg(c);
        rows << z;
    }
    t.loadRows(rows);
    struct Fall
    {
        const char *name;
        int zeilen;                         // rows shown (the others filtered away)
        QSize groesse;                      // the grid's size
        std::function<void(DataGrid &)> zu; // scrolled, columns hidden, ...
        QRect teil;                         // only this part painted, when valid
    };
    const Fall faelle[] = {
        {"rows end above the bottom", 4, QSize(500, 300), {}, {}},
        {"rows and columns beyond the view", 60, QSize(420, 260), {}, {}},
        {"scrolled down and sideways",
         60,
         QSize(420, 260),
         [](DataGrid &g) {
             g.verticalScrollBar()->setValue(17);
             g.horizontalScrollBar()->setValue(g.horizontalScrollBar()->maximum() / 2);
         },
         {}},
        {"a column and a row hidden",
         60,
         QSize(600, 300),
         [](DataGrid &g) {
             g.setColumnHidden(2, true);
             g.setRowHidden(1, true);
         },
         {}},
        {"a part painted again", 60, QSize(500, 300), {}, QRect(37, 21, 150, 44)},
    };
    for (const Fall &fall : faelle) {
        QImage bilder[2];
        // First the grid's own lines, then the same grid with Qt's solid pen. Each turn builds a
        // new grid, so nothing carries over from one picture to the other.
        for (int qt = 0; qt < 2; ++qt) {
            // Takes the number out of the first field: "Zeile 12/0" is cut at the slash, and what
            // follows the six characters "Zeile " is 12. With 4 rows wanted, the numbers 0 to 3
            // pass.
            t.onFilterRecord = [n = fall.zeilen](db::Dataset &ds, bool &accept) {
                accept =
                    ds.fieldByName(QStringLiteral("F0"))->asString().section(u'/', 0, 0).mid(6).toInt() < n;
            };
            t.setFiltered(true);
            DataGrid g;
            if (qt)
                g.setGridStyle(Qt::SolidLine);
            g.resize(fall.groesse);
            g.setDataset(&t);
            g.show();
            // The scroll bars get their ranges only when the grid has been laid out; without this
            // the scrolling below would have nowhere to go.
            QApplication::processEvents();
            if (fall.zu)
                fall.zu(g);
            QApplication::processEvents();
            QImage &bild = bilder[qt];
            bild = QImage(g.viewport()->size(), QImage::Format_RGB32);
            bild.fill(Qt::magenta);
            // When only a part is painted, the rest keeps the fill colour in both pictures, so
            // painting beyond the part would show as a difference.
            g.viewport()->render(&bild, QPoint(),
                                 fall.teil.isValid() ? QRegion(fall.teil) : QRegion(g.viewport()->rect()));
            t.setFiltered(false);
        }
        EXPECT_TRUE(bilder[0] == bilder[1]) << fall.name;
    }
}

// Cells as the style draws them through its own calls (a proxy over the same style, which the
// grid's shortcuts leave alone): plain texts and check boxes, ticked and not, on rows of many
// background colours, selected rows, the grid disabled, into both picture formats of a window at
// several offsets.
TEST(DataGrid, CellsAsTheStyleDrawsThem)
{
    db::MemTable t;
    t.addField(QStringLiteral("Name"), FieldType::String, 20);
    t.addField(QStringLiteral("Haken"), FieldType::String, 1);
    t.addField(QStringLiteral("Note"), FieldType::String, 2);
    QList<QVariantList> rows;
    for (int r = 0; r < 40; ++r)
        rows << QVariantList{QStringLiteral("Zeile %1").arg(r),
                             r % 3 ? QStringLiteral("+") : QStringLiteral("-"), QString::number(r % 6 + 1)};
    t.loadRows(rows);
    // The grid does not take ownership of a style set on it, so the test keeps this one alive. The
    // proxy below owns the style it is given.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QProxyStyle ueber(QStyleFactory::create(QStringLiteral("Fusion")));
    // Builds a grid under the given style and returns eight pictures of it: two formats at four
    // offsets each.
    const auto bilder = [&](QStyle *style, bool aus) {
        DataGrid g;
        g.setStyle(style);
        g.resize(420, 700);
        g.setDataset(&t);
        g.setCheckBoxColumn(QStringLiteral("Haken"));
        g.OnGetCellParams = [](int row, int column, QStyleOptionViewItem &option) {
            // Every fifth row keeps the usual background. The others get a colour computed from
            // row and column, the same in each run, with the top byte set so that it is opaque:
            // row 1, column 0 gives 0xff3779b1.
            if (row % 5)
                option.backgroundBrush =
                    QColor::fromRgb(quint32(row * 2654435761u + column * 40503u) | 0xff000000u);
        };
        g.show();
        // Selects row 3 alone and then adds row 8, so both selected and coloured cells are among
        // those compared.
        g.selectionModel()->select(g.model()->index(3, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        g.selectionModel()->select(g.model()->index(8, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        g.setEnabled(!aus);
        QApplication::processEvents();
        QList<QImage> out;
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
            for (int dx = 0; dx < 4; ++dx) {
                // The picture is larger by the offset, so the shifted grid still fits. Drawing
                // that reckons from the picture's corner and not from the painter's origin goes
                // wrong at some offset.
                QImage bild(g.viewport()->size() + QSize(dx, 1), format);
                bild.fill(Qt::magenta);
                g.viewport()->render(&bild, QPoint(dx, 1));
                out << bild;
            }
        return out;
    };
    for (const bool aus : {false, true}) {
        const QList<QImage> schnell = bilder(fusion.get(), aus), stil = bilder(&ueber, aus);
        ASSERT_EQ(schnell.size(), stil.size());
        for (int i = 0; i < schnell.size(); ++i)
            EXPECT_TRUE(schnell.at(i) == stil.at(i)) << "picture " << i << (aus ? ", disabled" : "");
    }
}

// The rows a move of the current row leaves and enters are repainted: what the window shows then
// is what painting it afresh shows, through moves of the data set, Enter-like and mouse moves,
// scrolling down and up, a jump, a column change, a selection alone, and titles with and without
// highlighting.
TEST(DataGrid, AMovedRowShowsAsAFreshPaint)
{
    db::MemTable t;
    for (int c = 0; c < 5; ++c)
        t.addField(QStringLiteral("F%1").arg(c), FieldType::String, 12);
    t.addField(QStringLiteral("Haken"), FieldType::String, 1);
    QList<QVariantList> rows;
    for (int r = 0; r < 50; ++r) {
        QVariantList z;
        for (int c = 0; c < 5; ++c)
            z << QStringLiteral("Zeile %1/%2").arg(r).arg(c);
        z << (r % 3 ? QStringLiteral("+") : QStringLiteral("-"));
        rows << z;
    }
    t.loadRows(rows);
    for (const bool highlight : {false, true}) {
        QWidget window;
        window.resize(520, 300);
        auto *grid = new DataGrid(&window);
        grid->setGeometry(0, 0, 520, 300);
        grid->setDataset(&t);
        grid->setCheckBoxColumn(QStringLiteral("Haken"));
        grid->horizontalHeader()->setHighlightSections(highlight);
        grid->verticalHeader()->setHighlightSections(highlight);
        window.show();
        // The screen can be grabbed only once the window is really on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        t.first();
        QApplication::processEvents();
        // Compares what has gathered on the screen through partial repaints with the window
        // painted as a whole. The events run first, so that the pending repaints are done.
        const auto gleich = [&](const char *schritt) {
            QApplication::processEvents();
            const QImage gezeigt =
                window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage frisch = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(gezeigt == frisch) << schritt << (highlight ? " (highlighted)" : "");
        };
        gleich("opened");
        for (int i = 0; i < 14; ++i) {
            t.next();
            gleich("next row");
        }
        // From record 15 it takes 14 steps back to the first. The last two find no record before
        // it and must leave the picture right too.
        for (int i = 0; i < 16; ++i) {
            t.prior();
            gleich("row before");
        }
        t.setRecNo(41);
        gleich("a jump down");
        grid->setCurrentIndex(grid->model()->index(42, 2));
        gleich("the next row, another column");
        grid->setCurrentIndex(grid->model()->index(42, 4));
        gleich("the same row, another column");
        // Three rows above row 42 is row 39, which is record 40 after the click.
        const QRect zelle = grid->visualRect(grid->model()->index(grid->currentIndex().row() - 3, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, zelle.center());
        gleich("a row clicked");
        EXPECT_EQ(t.recNo(), 40);
        // Moves only the selection: row 38 is marked while row 39 stays current, so both rows need
        // a repaint.
        grid->selectionModel()->select(grid->model()->index(38, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        gleich("another row selected, the current one kept");
        t.first();
        gleich("back to the first row");
    }
}

// Rows moved by code one after another are followed once, at the latest when the grid is asked,
// painted, takes a key or the event loop comes round; a key moves on from the data set's row.
TEST(DataGrid, RowsMovedByCodeAreFollowedOnceBeforeAnythingShowsThem)
{
    Fixture f;
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    // These questions are not virtual, so asked through the base class they show the view's state
    // as it is. Asked through the grid, they would make it follow first and hide what is tested.
    QTableView *view = f.grid; // Qt's own questions, which do not wait for the grid
    const struct
    {
        const char *what;
        std::function<void()> ends;
        int row;
    } faelle[] = {
        {"asked", [&] { f.grid->currentIndex(); }, 1},
        {"selection asked", [&] { f.grid->selectionModel(); }, 1},
        {"painted", [&] { f.grid->grab(); }, 1},
        {"event loop", [] { QApplication::processEvents(); }, 1},
        {"key", [&] { QTest::keyClick(f.grid, Qt::Key_Down); }, 2},
    };
    for (const auto &fall : faelle) {
        // Finishes what the case before left pending, so that it is not counted here.
        QApplication::processEvents();
        QSignalSpy zeilen(view->selectionModel(), &QItemSelectionModel::currentRowChanged);
        // Four records: last is row 3 and two steps back lead to row 1. In the key case Down has
        // to go on from there to row 2, not from the row the view showed before.
        f.schueler.last();
        f.schueler.prior();
        f.schueler.prior();
        fall.ends();
        EXPECT_EQ(view->currentIndex().row(), fall.row) << fall.what;
        EXPECT_EQ(f.schueler.recNo(), fall.row + 1) << fall.what;
        EXPECT_TRUE(view->selectionModel()->isRowSelected(fall.row, {})) << fall.what;
        // Three moves by code make two row changes in the view, one fewer than the moves. The Down
        // key adds one of its own.
        EXPECT_EQ(zeilen.count(), fall.row == 1 ? 2 : 3) << fall.what;
    }
    // A selection made by code after the moves comes after the follow, as if it had come at once.
    f.schueler.last();
    f.schueler.prior();
    // The grid has to follow to row 2 before it clears. In the other order the late follow would
    // select the row again.
    f.grid->clearSelection();
    EXPECT_EQ(view->currentIndex().row(), 2);
    EXPECT_FALSE(view->selectionModel()->hasSelection());
    f.schueler.first();
    // Called through the base class, it still has to reach the grid's own handling: the current
    // row is 0 and all four rows are selected.
    view->selectAll();
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 4);
}

TEST(DataGrid, EmptyTextsAsNullOnAllDatasetsOfAModule)
{
    QObject module;
    auto *a = new db::MemTable(&module);
    auto *b = new db::MemTable(&module);
    // The tables are found as children of the module object, so a data set has to have it as its
    // parent to be reached.
    SetEmptyStrToNullOnQueries(&module);
    EXPECT_TRUE(a->emptyAsNull());
    EXPECT_TRUE(b->emptyAsNull());
}

} // namespace

namespace {

TEST(AuswahlAusListe, SearchFiltersAndTheChosenRecordStaysCurrent)
{
    db::MemTable schulen;
    schulen.addField(QStringLiteral("SchulNr"), FieldType::String, 6);
    schulen.addField(QStringLiteral("Name"), FieldType::String, 40);
    schulen.addField(QStringLiteral("Ort"), FieldType::String, 30);
    schulen.addField(QStringLiteral("Intern"), FieldType::Integer);
    // "Nord" occurs in one school's name and in another's town, so a search across several fields
    // finds two records and a search in one field only one.
    schulen.loadRows(
        {{QStringLiteral("100001"), QStringLiteral("Gymnasium Nord"), QStringLiteral("Kelvstadt"), 1},
         {QStringLiteral("100002"), QStringLiteral("Realschule Süd"), QStringLiteral("Auenheim"), 2},
         {QStringLiteral("100003"), QStringLiteral("Gesamtschule"), QStringLiteral("Nordhafen"), 3}});
    TFrm_AuswahlAusListe dlg;
    dlg.setDataset(&schulen);
    // The titles belong to the fields by position. Intern is not named, so Prepare() hides its
    // column.
    dlg.GrIDFields = QStringLiteral("Name;Ort;SchulNr");
    dlg.GrIDTitles = QStringLiteral("Name;Ort;Schul-Nr.");
    dlg.SearchFields = QString();
    dlg.Prepare();
    EXPECT_EQ(dlg.lblSuche->text(), QStringLiteral("Suche Zeichenfolge (Name,Ort oder Schul-Nr.)"));
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    EXPECT_TRUE(dlg.Grid->isColumnHidden(GetColumnIndexByFieldName(dlg.Grid, "Intern")));
    EXPECT_EQ(dlg.Grid->model()->headerData(GetColumnIndexByFieldName(dlg.Grid, "SchulNr"), Qt::Horizontal),
              QVariant(QStringLiteral("Schul-Nr.")));
    // The typed star becomes a percent sign, and the text is looked for in each of the three
    // fields, with one match being enough.
    EXPECT_EQ(dlg.searchExpression(QStringLiteral("N*d")),
              QStringLiteral("[Name] like '%N%d%' or [Ort] like '%N%d%' or [SchulNr] like '%N%d%'"));
    dlg.edtSuche->setText(QStringLiteral("nord"));
    // Finds Gymnasium Nord by its name and Nordhafen by its town, although the text was typed in
    // small letters.
    dlg.btnSucheClick();
    EXPECT_EQ(schulen.recordCount(), 2);
    // Taken as part of the expression this would be true for each record. As plain text it occurs
    // in none, so no record is left.
    dlg.edtSuche->setText(QStringLiteral("' or ''='"));
    dlg.btnSucheClick();
    EXPECT_EQ(schulen.recordCount(), 0);
    dlg.edtSuche->setText(QString());
    dlg.btnSucheClick();
    EXPECT_EQ(schulen.recordCount(), 3);
    // Closing lifts the filter, and the record chosen before must still be the current one: the
    // caller reads the choice from there.
    schulen.setRecNo(2);
    dlg.done(1);
    EXPECT_FALSE(schulen.isFiltered());
    EXPECT_EQ(schulen.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Realschule Süd"));

    TFrm_AuswahlAusListe view;
    view.setDataset(&schulen);
    view.GrIDFields = QStringLiteral("Name");
    view.GrIDTitles = QStringLiteral("Name");
    // In this mode the dialog only shows the list, so OK stays disabled even after Prepare().
    view.Modus = QLatin1Char('A');
    view.Prepare();
    EXPECT_FALSE(view.btnOK->isEnabled());
}

// Dates, numbers and sized texts typed into grid cells as the office types them, under the
// machine's German and C locale alike: stored as meant, or refused with a message and not stored.
class DataGridTyping : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The default locale is shared by the whole process, so the present one is kept here and
        // put back in TearDown, or later tests would run under the one set here.
        before = QLocale();
        // Set before the test body creates the grid, so that its widgets start out under the
        // locale being tested.
        QLocale::setDefault(GetParam() ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
                meldungen << m->Msg();
            return int(ui::mrOk);
        });
    }
    void TearDown() override
    {
        ui::setModalAnswerer({});
        QLocale::setDefault(before);
    }
    QLocale before;
    QStringList meldungen;
};

TEST_P(DataGridTyping, CellsTakeGermanDatesNumbersAndTextsUpToTheirLength)
{
    db::MemTable vermerke;
    vermerke.addField(QStringLiteral("ID"), FieldType::Integer)->setVisible(false);
    vermerke.addField(QStringLiteral("Datum"), FieldType::DateTime);
    vermerke.addField(QStringLiteral("Tag"), FieldType::Date);
    vermerke.addField(QStringLiteral("Stunden"), FieldType::Float);
    vermerke.addField(QStringLiteral("Raum"), FieldType::String, 5);
    vermerke.addField(QStringLiteral("Anzahl"), FieldType::Integer);
    vermerke.addField(QStringLiteral("Nummer"), FieldType::LargeInt);
    // One row for all cases. Nummer starts out without a value, which is why its refused case
    // shows an empty cell.
    vermerke.loadRows({{1, QDateTime(QDate(2020, 5, 5), QTime(0, 0)), QDate(2020, 5, 5), 1.5,
                        QStringLiteral("A1"), 3, QVariant()}});
    QWidget window;
    window.resize(600, 300);
    auto *grid = new DataGrid(&window);
    grid->setGeometry(0, 0, 580, 280);
    grid->setDataset(&vermerke);
    window.show();
    struct Fall
    {
        const char *spalte, *getippt;
        QVariant gespeichert; // invalid: refused, the old value stays
        const char *gezeigt;
    };
    // A typed but null variant means the cell was emptied on purpose and is stored as null; an
    // invalid one means the text was refused. A year of two digits is read as 2026, and "B-Trakt"
    // is cut to the five characters of its field.
    const Fall faelle[] = {
        {"Datum", "01.10.26", QDateTime(QDate(2026, 10, 1), QTime(0, 0)), "01.10.2026"},
        {"Datum", "1.10.2026", QDateTime(QDate(2026, 10, 1), QTime(0, 0)), "01.10.2026"},
        {"Datum", "31.02.2026", QVariant(), "05.05.2020"},
        {"Datum", "", QVariant(QMetaType(QMetaType::QDateTime)), ""},
        {"Tag", "01.10.26", QDate(2026, 10, 1), "01.10.2026"},
        {"Tag", "31.02.26", QVariant(), "05.05.2020"},
        {"Stunden", "2,5", 2.5, "2,5"},
        {"Stunden", "2,5,1", QVariant(), "1,5"},
        {"Raum", "B-Trakt", QStringLiteral("B-Tra"), "B-Tra"},
        {"Anzahl", "12", 12, "12"},
        {"Anzahl", "drei", QVariant(), "3"},
        {"Anzahl", "2,5", QVariant(), "3"},
        {"Anzahl", "", QVariant(QMetaType(QMetaType::Int)), ""},
        {"Nummer", "4711", 4711, "4711"},
        {"Nummer", "abc", QVariant(), ""},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.spalte) + " <- " + f.getippt);
        // each case starts from the same stored row
        if (vermerke.state() != db::DatasetState::Browse)
            ASSERT_TRUE(vermerke.post());
        ASSERT_TRUE(vermerke.edit());
        vermerke.fieldByName(QStringLiteral("Datum"))->setValue(QDateTime(QDate(2020, 5, 5), QTime(0, 0)));
        vermerke.fieldByName(QStringLiteral("Tag"))->setValue(QDate(2020, 5, 5));
        vermerke.fieldByName(QStringLiteral("Stunden"))->setValue(1.5);
        vermerke.fieldByName(QStringLiteral("Raum"))->setValue(QStringLiteral("A1"));
        vermerke.fieldByName(QStringLiteral("Anzahl"))->setValue(3);
        vermerke.fieldByName(QStringLiteral("Nummer"))->clear();
        ASSERT_TRUE(vermerke.post());
        meldungen.clear();
        const QModelIndex idx =
            grid->model()->index(0, GetColumnIndexByFieldName(grid, QString::fromLatin1(f.spalte)));
        grid->setCurrentIndex(idx);
        grid->edit(idx);
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(idx));
        ASSERT_TRUE(editor);
        editor->selectAll();
        // Emptying the editor first makes the typed text the whole content. In the cases without
        // text it is this deletion that is being entered.
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, QString::fromUtf8(f.getippt));
        QTest::keyClick(editor, Qt::Key_Return);
        // Return commits through a queued call, and a refusal's message is queued after it
        QApplication::processEvents();
        QApplication::processEvents();
        db::Field *feld = vermerke.fieldByName(QString::fromLatin1(f.spalte));
        // For a refused text exactly one message must have come.
        if (!f.gespeichert.isValid()) {
            // the message names the field and the text typed
            ASSERT_EQ(meldungen.size(), 1);
            // Two wordings are accepted: one starts with the field's name followed by the quoted
            // text, the other names the field within the sentence.
            EXPECT_TRUE(
                meldungen[0].startsWith(QString::fromLatin1(f.spalte) + QStringLiteral(": „")) ||
                meldungen[0].contains(QStringLiteral("für das Feld \"%1\"").arg(QLatin1String(f.spalte))))
                << meldungen[0].toStdString();
            EXPECT_TRUE(meldungen[0].contains(QString::fromUtf8(f.getippt))) << meldungen[0].toStdString();
        } else {
            EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'|').toStdString();
            // Checked apart from the other values, because a null field is to be recognised by
            // isNull and not by comparing values.
            if (f.gespeichert.isNull())
                EXPECT_TRUE(feld->isNull());
            else
                EXPECT_EQ(feld->value(), f.gespeichert);
        }
        // Checked in both branches: a refused text must leave the old value showing, a stored one
        // appears in German form under either locale.
        EXPECT_EQ(idx.data().toString(), QString::fromLatin1(f.gezeigt));
    }
}

// Runs each case twice, with true for the German locale and false for C, and names the runs
// accordingly.
INSTANTIATE_TEST_SUITE_P(Locales, DataGridTyping, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "German" : "C"; });

} // namespace
