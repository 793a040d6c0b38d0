// The generic catalogue editor on a real SQLite file: columns from the definition texts, value
// lists, read-only objects, the modal uses through the catalogue host, the close question,
// column widths, moves and the spreadsheet export.

#include <QComboBox>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/schluesselobjekt.h"
#include "core/tableobjects/tests/tableobjecttestsupport.h"
#include "ui/basislistebearbeiten.h"
#include "ui/datagrid.h"
#include "ui/gridcolwidths.h"
#include "ui/gridhelpers.h"
#include "ui/katalogeditorhost.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/xls4viewer.h"

using db::DatasetState;

namespace {

// Interpreter for the export test, which skips itself when this one cannot import openpyxl.
const char *kOpenpyxlPython = "/usr/bin/python3";

// Gives each test a table K_Test with five known rows, a column width handler and a registered
// catalogue host. The tests hand an object from katalog() to an editor form, or let the object
// open one through the host, and then compare the grid, the dataset and the stored rows.
class KatalogEditorTest : public tabletest::TableObjectTest
{
protected:
    void SetUp() override
    {
        TableObjectTest::SetUp();
        // A skip or fatal failure in the base only leaves the base's SetUp, so it has to be asked
        // for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("CREATE TABLE K_Test (ID INTEGER NOT NULL PRIMARY KEY, Bezeichnung VARCHAR(30), "
                            "PersonArt VARCHAR(1), Schulform VARCHAR(1), Kuerzel VARCHAR(10), "
                            "Bemerkung TEXT, Faktor DOUBLE, Sichtbar VARCHAR(1) DEFAULT '+', "
                            "Aenderbar VARCHAR(1) DEFAULT '+', Sortierung INT)"));
        // Makes the database itself refuse a second "An", which the duplicate case relies on.
        exec(QStringLiteral("CREATE UNIQUE INDEX K_Test_UX1 ON K_Test (Kuerzel)"));
        const QStringList names{"Anton", "Berta", "Cäsar", "Dora", "Emil"};
        // Row i gets ID i+1 and Sortierung (i+1)*10. Odd i are "L" and even i "S", so Anton is "S"
        // and Berta "L"; Kuerzel is the first two letters and Faktor runs from 1.5 to 7.5.
        // Bemerkung is left out and stays NULL.
        for (int i = 0; i < names.size(); ++i)
            exec(QStringLiteral("INSERT INTO K_Test (ID, Bezeichnung, PersonArt, Schulform, Kuerzel, Faktor, "
                                "Sichtbar, Aenderbar, Sortierung) VALUES (?,?,?,?,?,?,?,'+',?)"),
                 {i + 1, names[i], i % 2 ? QStringLiteral("L") : QStringLiteral("S"), QStringLiteral("G"),
                  names[i].left(2), 1.5 * (i + 1), QStringLiteral("+"), (i + 1) * 10});
        widths = std::make_unique<TGridColWidthHandler>(QStringLiteral("SOFTWARE\\Tessil3000"));
        TKatalogEditorUmgebung env;
        // The environment only borrows the handler, so the fixture has to keep it alive until
        // TearDown has replaced the environment.
        env.ColWidths = widths.get();
        // The two hooks write into the fixture, where tests read the last state asked for and the
        // number of ticks.
        env.ShowVisibleItemsBox = [this](bool on) { visibleBox = on; };
        env.TickVisibleItemsBox = [this] { ++ticks; };
        Tfrm_BasisListe_Bearbeiten::setUmgebung(env);
        SetCatalogHost(&host);
    }
    void TearDown() override
    {
        // The answerers capture locals of the test body by reference, and those are gone by now.
        // The host and the environment are also detached before the objects they point to are
        // destroyed.
        ui::setModalAnswerer({});
        SetCatalogHost(nullptr);
        Tfrm_BasisListe_Bearbeiten::setUmgebung({});
        widths.reset();
        TableObjectTest::TearDown();
    }

    // Builds a catalogue object over K_Test; the caller owns it and must keep it longer than the
    // form showing it. The first sort choice is the user-defined one, which the move functions
    // need, so a test that wants them absent passes another list.
    std::unique_ptr<TBasisObjekt> katalog(const QStringList &sort = {
                                              QStringLiteral("Sortierung;Benutzerdefiniert"),
                                              QStringLiteral("Bezeichnung;Alphabetisch")})
    {
        auto obj = std::make_unique<TBasisObjekt>();
        obj->Datenquelle()->setConnection(&conn());
        obj->Name = QStringLiteral("Testkatalog");
        // The parts of a definition, as the tests below bear out: field name, title, "+" for
        // required, "+" for a column in the grid, "-" for read-only, and the value list. In the
        // list "$" separates the entries and "=" the stored key from the shown text, so
        // "S=Schüler" stores S.
        obj->Felder() = {QStringLiteral("Bezeichnung;Bezeichnung;+;+"),
                         QStringLiteral("PersonArt;Personenart;-;+;+;S=Schüler$L=Lehrkräfte"),
                         QStringLiteral("Kuerzel;Kürzel;+;-"),
                         QStringLiteral("Schulform;Schulform;-;+;+;$G$H$R"),
                         QStringLiteral("Faktor;Faktor;-;+;-"),
                         QStringLiteral("Bemerkung;Bemerkung;-;+"),
                         QStringLiteral("Sichtbar;Sichtbar;-;+"),
                         QStringLiteral("Aenderbar;Änderbar;-;+"),
                         QStringLiteral("Sortierung;Sortierung;-;-")};
        obj->SortierFelder() = sort;
        obj->setTabellenname(QStringLiteral("K_Test"));
        obj->IDFeld = QStringLiteral("ID");
        obj->UniqueField = QStringLiteral("Kuerzel");
        obj->UniqueFieldDescr = QStringLiteral("Kürzel");
        return obj;
    }

    // The shown columns' field names in the order the grid shows them.
    static QStringList shownColumns(DataGrid *g)
    {
        QStringList out;
        QHeaderView *h = g->horizontalHeader();
        // Walks visual positions and maps each to its logical column, since the two differ once a
        // column has been moved.
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                out << ui::columnFieldName(g, h->logicalIndex(v));
        return out;
    }
    static int col(DataGrid *g, const char *name)
    {
        return g->datasetModel()->columnForField(QString::fromLatin1(name));
    }
    // Asks the database and not the grid, so a move that was only displayed would not pass. The ID
    // settles equal Sortierung values.
    QStringList dbNamesInOrder()
    {
        QStringList out;
        db::ResultSet rs;
        EXPECT_TRUE(
            conn().select(QStringLiteral("SELECT Bezeichnung FROM K_Test ORDER BY Sortierung, ID"), rs));
        for (const QVariantList &row : rs.rows)
            out << row.value(0).toString();
        return out;
    }
    static void doubleClick(DataGrid *g, int row, int column)
    {
        g->setCurrentIndex(g->model()->index(row, column));
        // Scrolling comes before the rectangle is taken; for a cell outside the viewport the click
        // would miss it.
        g->scrollTo(g->model()->index(row, column));
        const QPoint at = g->visualRect(g->model()->index(row, column)).center();
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    TKatalogEditorHost host;
    // Released by hand in TearDown, after the environment has let go of it.
    std::unique_ptr<TGridColWidthHandler> widths;
    bool visibleBox = false;
    int ticks = 0;
};

// Follows one form from the definition texts to the finished grid: order and titles of columns,
// value lists and their editors, check boxes, cell colours and the check for required fields. Each
// block that changes a value cancels the edit, so the next one starts from the stored row.
TEST_P(KatalogEditorTest, ColumnsFollowTheDefinitions)
{
    auto obj = katalog();
    // Starts from the fixture's environment and adds two hooks; a new one would drop the width
    // handler and the box hooks.
    TKatalogEditorUmgebung env = Tfrm_BasisListe_Bearbeiten::umgebung();
    env.RowLines = [] { return false; };
    env.ColLines = [] { return true; };
    Tfrm_BasisListe_Bearbeiten::setUmgebung(env);
    Tfrm_BasisListe_Bearbeiten form;
    form.setListe(obj.get());
    form.Anzeigen();
    DataGrid *g = form.grdList;
    EXPECT_FALSE(g->rowLines());
    EXPECT_TRUE(g->colLines());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Testkatalog bearbeiten"));
    // The form is never shown here, so plain visibility would be false for any child. Asking
    // relative to the form tells whether the button would appear with it.
    EXPECT_FALSE(form.btnAccept->isVisibleTo(&form));
    EXPECT_EQ(g->toolTip(), QStringLiteral("TBasisObjekt"));
    EXPECT_TRUE(visibleBox);
    EXPECT_TRUE(g->horizontalHeader()->font().bold());
    // Kuerzel (token 4 "-") and Sortierung have no column; the order is that of the definitions.
    EXPECT_EQ(shownColumns(g), (QStringList{"Bezeichnung", "PersonArt", "Schulform", "Faktor", "Bemerkung",
                                            "Sichtbar", "Aenderbar"}));
    EXPECT_EQ(g->model()->headerData(col(g, "PersonArt"), Qt::Horizontal).toString(),
              QStringLiteral("Personenart"));

    // A value list with keys: shown texts, stored keys, nothing else accepted.
    const int art = col(g, "PersonArt");
    // The column holds one character like the check box columns, but its value list takes
    // precedence.
    EXPECT_FALSE(g->isCheckBoxColumn(art));
    EXPECT_EQ(g->model()->index(0, art).data().toString(), QStringLiteral("Schüler"));
    EXPECT_EQ(g->model()->index(1, art).data().toString(), QStringLiteral("Lehrkräfte"));
    // The delegate is called directly, which gives the editor to the test; the smart pointer
    // destroys it before the form goes.
    std::unique_ptr<QWidget> editor(
        g->itemDelegate()->createEditor(g->viewport(), QStyleOptionViewItem(), g->model()->index(0, art)));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    const QSizeGrip *grip = combo->view()->parentWidget()->findChild<QSizeGrip *>();
    ASSERT_NE(grip, nullptr);
    ASSERT_EQ(combo->count(), 2);
    // Open, the list fills the drop-down but for the grip's row.
    combo->show();
    combo->showPopup();
    // The 4 pixels leave room for frames: in a popup 100 high with a grip of 16 the list must
    // reach at least 80.
    EXPECT_GE(combo->view()->height(), combo->view()->window()->height() - grip->height() - 4);
    combo->hidePopup();
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Schüler"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Lehrkräfte"));
    combo->setCurrentIndex(1);
    // Entry 1 shows "Lehrkräfte", but what arrives in the field is its key, "L".
    g->itemDelegate()->setModelData(combo, g->model(), g->model()->index(0, art));
    EXPECT_EQ(obj->Datenquelle()->fieldByName(QStringLiteral("PersonArt"))->asString(), QStringLiteral("L"));
    // The model takes keys only. "X" is not listed, and "Schüler" is a shown text and not a key,
    // so both are refused and the "L" from the combo box stays.
    EXPECT_FALSE(g->model()->setData(g->model()->index(0, art), QStringLiteral("X")));
    EXPECT_FALSE(g->model()->setData(g->model()->index(0, art), QStringLiteral("Schüler")));
    EXPECT_EQ(obj->Datenquelle()->fieldByName(QStringLiteral("PersonArt"))->asString(), QStringLiteral("L"));
    // Leaves the edit without storing it, so Anton keeps "S" in the table.
    obj->Datenquelle()->cancel();

    // A list that begins with "$" offers the empty value first.
    const int form_ = col(g, "Schulform");
    // Resetting deletes the previous combo box, so the raw pointer has to be fetched again below.
    editor.reset(
        g->itemDelegate()->createEditor(g->viewport(), QStyleOptionViewItem(), g->model()->index(0, form_)));
    combo = qobject_cast<QComboBox *>(editor.get());
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // "$G$H$R" has nothing before its first separator, and that nothing is the first entry.
    EXPECT_EQ(items, (QStringList{"", "G", "H", "R"}));
    // The empty text is accepted because it is one of the entries; "Q" is not.
    EXPECT_TRUE(g->model()->setData(g->model()->index(0, form_), QString()));
    EXPECT_FALSE(g->model()->setData(g->model()->index(0, form_), QStringLiteral("Q")));
    obj->Datenquelle()->cancel();

    // Check boxes, read-only columns, memo columns.
    EXPECT_TRUE(g->isCheckBoxColumn(col(g, "Sichtbar")));
    EXPECT_TRUE(g->isCheckBoxColumn(col(g, "Aenderbar")));
    EXPECT_FALSE(g->isCheckBoxColumn(col(g, "Bezeichnung")));
    // The fifth part of Faktor's definition is "-", which takes the editable flag away;
    // Bezeichnung has no fifth part and stays editable.
    EXPECT_FALSE(g->model()->flags(g->model()->index(0, col(g, "Faktor"))) & Qt::ItemIsEditable);
    EXPECT_TRUE(g->model()->flags(g->model()->index(0, col(g, "Bezeichnung"))) & Qt::ItemIsEditable);
    EXPECT_TRUE(g->isMemoColumn(col(g, "Bemerkung")));
    // Cell colours: read-only columns and hidden rows stand out; selected cells keep theirs.
    QStyleOptionViewItem plain;
    // The hook is called by hand with an empty style option, so the brush found afterwards can
    // only come from the hook and no painting is needed.
    g->OnGetCellParams(0, col(g, "Faktor"), plain);
    EXPECT_EQ(plain.backgroundBrush.color(), g->palette().color(QPalette::Button));
    EXPECT_EQ(plain.displayAlignment, Qt::AlignLeft | Qt::AlignVCenter);
    QStyleOptionViewItem selected;
    selected.state |= QStyle::State_Selected;
    g->OnGetCellParams(0, col(g, "Faktor"), selected);
    // With no brush set, the selection colour remains visible on a read-only cell.
    EXPECT_EQ(selected.backgroundBrush.style(), Qt::NoBrush);
    QStyleOptionViewItem normal;
    g->OnGetCellParams(0, col(g, "Bezeichnung"), normal);
    EXPECT_EQ(normal.backgroundBrush.style(), Qt::NoBrush);
    // The required column without a grid column is still checked.
    ASSERT_TRUE(obj->Datenquelle()->append());
    obj->Datenquelle()->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("Neu"));
    // Only Bezeichnung is filled in. Post therefore fails over Kuerzel, which is required but has
    // no column, and the message names it by its title.
    answers = {util::mrNo};
    EXPECT_FALSE(obj->Datenquelle()->post());
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().text.contains(QStringLiteral("Kürzel")))
        << messages.back().text.toStdString();
    // After No to the question about the missing value, the unfinished row does not hold up
    // closing.
    EXPECT_TRUE(form.FormCloseQuery());
}

// Checks the stored values after each click, because a toggle has to be posted and not merely
// shown. The second half repeats the clicks on the same object set to read-only.
TEST_P(KatalogEditorTest, DoubleClickTogglesUnlessReadOnly)
{
    auto obj = katalog();
    {
        // The block ends the first form before the object is switched to read-only and given to a
        // second one.
        Tfrm_BasisListe_Bearbeiten form;
        form.setListe(obj.get());
        form.Anzeigen();
        form.show();
        DataGrid *g = form.grdList;
        EXPECT_FALSE(g->isReadOnly());
        // A single click on a check box does nothing; a double click toggles and posts.
        g->setCurrentIndex(g->model()->index(0, col(g, "Aenderbar")));
        g->scrollTo(g->model()->index(0, col(g, "Aenderbar")));
        const QPoint at = g->visualRect(g->model()->index(0, col(g, "Aenderbar"))).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(value(QStringLiteral("SELECT Aenderbar FROM K_Test WHERE ID=1")).toString(),
                  QStringLiteral("+"));
        doubleClick(g, 0, col(g, "Aenderbar"));
        EXPECT_EQ(value(QStringLiteral("SELECT Aenderbar FROM K_Test WHERE ID=1")).toString(),
                  QStringLiteral("-"));
        // Back in Browse means that the double click posted its change and did not leave the row
        // in edit.
        EXPECT_EQ(obj->Datenquelle()->state(), DatasetState::Browse);
        // A one-character column with a value list keeps its listed values.
        doubleClick(g, 0, col(g, "PersonArt"));
        // A plain toggle would have put "+" or "-" here, neither of which the list contains.
        EXPECT_EQ(value(QStringLiteral("SELECT PersonArt FROM K_Test WHERE ID=1")).toString(),
                  QStringLiteral("S"));
        // Drops an edit the double click may have opened, so that closing has nothing to ask.
        obj->Datenquelle()->cancel();
        EXPECT_TRUE(form.FormCloseQuery());
    }
    obj->setNURLesen(true);
    Tfrm_BasisListe_Bearbeiten form;
    form.setListe(obj.get());
    form.Anzeigen();
    form.show();
    DataGrid *g = form.grdList;
    EXPECT_TRUE(g->isReadOnly());
    doubleClick(g, 0, col(g, "Aenderbar"));
    doubleClick(g, 1, col(g, "Sichtbar"));
    // The "-" is still the one stored by the first half; a toggle now would have brought back "+".
    EXPECT_EQ(value(QStringLiteral("SELECT Aenderbar FROM K_Test WHERE ID=1")).toString(),
              QStringLiteral("-"));
    EXPECT_EQ(value(QStringLiteral("SELECT Sichtbar FROM K_Test WHERE ID=2")).toString(),
              QStringLiteral("+"));
    EXPECT_EQ(obj->Datenquelle()->state(), DatasetState::Browse);
    // The sort order is user-defined and would allow moves, so it is the read-only state that
    // switches off both the button and the menu.
    EXPECT_FALSE(form.btnMoveUp->isEnabled());
    EXPECT_EQ(g->contextMenuPolicy(), Qt::NoContextMenu);
}

// Through the host, as the catalogue objects call it: picking while a new row is being typed posts
// that row first and hands back its key; entering a new value does the same.
TEST_P(KatalogEditorTest, PickAndNewEntryThroughTheHost)
{
    auto obj = katalog();
    // What the form looked like at the moment it was opened, noted before the answerer changes
    // anything.
    struct Seen
    {
        QString caption;
        bool accept;
        DatasetState state;
    };
    std::vector<Seen> seen;
    // Plays the user: it gets the request in place of a modal loop, fills in a row and clicks
    // accept. Other dialogs get 0.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        auto *form = qobject_cast<Tfrm_BasisListe_Bearbeiten *>(r.dialog);
        if (!form)
            return 0;
        db::Query *q = form->Liste()->Datenquelle();
        seen.push_back({r.caption, form->btnAccept->isVisibleTo(form), q->state()});
        // Picking opens in Browse and needs a new row first; entering a new value already starts
        // in Insert, and its row is used as it is.
        if (q->state() != DatasetState::Insert)
            q->insert();
        q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("Friedrich"));
        // The caption tells the two modes apart. Each gets a Kuerzel of its own, since the unique
        // index would refuse the second row otherwise.
        q->fieldByName(QStringLiteral("Kuerzel"))
            ->setValue(r.caption.endsWith(QStringLiteral("auswählen")) ? QStringLiteral("Fr")
                                                                       : QStringLiteral("Fz"));
        form->show();
        QTest::mouseClick(form->btnAccept, Qt::LeftButton);
        return QVariant(); // the form's own result
    });
    // The result is the row's ID as text. Finding the new name under it shows that the row was
    // posted before the key was handed back.
    const QString picked = obj->Auswaehlen();
    ASSERT_FALSE(picked.isEmpty());
    EXPECT_EQ(
        value(QStringLiteral("SELECT Bezeichnung FROM K_Test WHERE ID=?"), {picked.toLongLong()}).toString(),
        QStringLiteral("Friedrich"));
    const QString entered = obj->NeuerWert();
    ASSERT_FALSE(entered.isEmpty());
    // The second call must return the row it added itself and not the one picked before.
    EXPECT_NE(entered, picked);
    EXPECT_EQ(
        value(QStringLiteral("SELECT Kuerzel FROM K_Test WHERE ID=?"), {entered.toLongLong()}).toString(),
        QStringLiteral("Fz"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, QStringLiteral("Testkatalog auswählen"));
    EXPECT_TRUE(seen[0].accept);
    EXPECT_EQ(seen[0].state, DatasetState::Browse);
    EXPECT_EQ(seen[1].caption, QStringLiteral("Testkatalog neu eingeben"));
    EXPECT_TRUE(seen[1].accept);
    EXPECT_EQ(seen[1].state, DatasetState::Insert); // the new row is there to type into

    // Editing: no accept button, closes with "Schließen".
    seen.clear();
    // This answerer only looks and closes. It replaces the first, which would click accept, a
    // button that editing does not show.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        auto *form = qobject_cast<Tfrm_BasisListe_Bearbeiten *>(r.dialog);
        if (!form)
            return 0;
        seen.push_back(
            {r.caption, form->btnAccept->isVisibleTo(form), form->Liste()->Datenquelle()->state()});
        form->show();
        QTest::mouseClick(form->btnClose, Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
        return QVariant();
    });
    obj->Bearbeiten();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, QStringLiteral("Testkatalog bearbeiten"));
    EXPECT_FALSE(seen[0].accept);
    // The tick hook counts over the whole test, so only a lower bound is checked.
    EXPECT_GE(ticks, 1);
    // After the form is gone the object must not keep a pointer to its grid.
    EXPECT_EQ(obj->MainGrID, nullptr);
}

// An object whose table has a dedicated editor opens that one, in every mode; without one (or
// after it is gone) the generic list again.
TEST_P(KatalogEditorTest, DedicatedEditorTakesTheTableOverTheGenericList)
{
    auto obj = katalog();
    QStringList listen;
    // Lists each generic form that is opened and dismisses it at once with 0.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (qobject_cast<Tfrm_BasisListe_Bearbeiten *>(r.dialog))
            listen << r.caption;
        return 0;
    });
    QList<QPair<TKatalogEditorModus, QString>> eigene;
    // Registered in lower case for the table K_Test, and found all the same: the table name is
    // matched without regard to case. Returning true reports the call as handled, so no generic
    // form follows.
    KatalogEditorRegistrieren(QStringLiteral("k_test"),
                              [&](TBasisObjekt &o, TKatalogEditorModus m, const QString &caption) {
                                  EXPECT_EQ(&o, obj.get());
                                  eigene.append({m, caption});
                                  return true;
                              });
    obj->Bearbeiten();
    obj->Auswaehlen();
    ASSERT_EQ(eigene.size(), 2);
    EXPECT_EQ(eigene[0].first, TKatalogEditorModus::Bearbeiten);
    EXPECT_EQ(eigene[0].second, QStringLiteral("Testkatalog bearbeiten"));
    EXPECT_EQ(eigene[1].first, TKatalogEditorModus::Auswaehlen);
    EXPECT_TRUE(listen.isEmpty());
    // Needed for more than the check below: the registered function refers to locals of this test
    // and must not outlive it.
    KatalogEditorAbmelden(QStringLiteral("K_Test"));
    obj->Bearbeiten();
    // Still 2, so the last call went past the dedicated editor and appears in the list of generic
    // forms.
    EXPECT_EQ(eigene.size(), 2);
    EXPECT_EQ(listen, QStringList{QStringLiteral("Testkatalog bearbeiten")});
}

// A failing post on closing keeps the editor open with the row in edit and what was typed.
TEST_P(KatalogEditorTest, FailingPostKeepsTheEditorOpen)
{
    auto obj = katalog();
    Tfrm_BasisListe_Bearbeiten form;
    form.setListe(obj.get());
    // The mode is set before Anzeigen, which then opens with a new row already in Insert.
    form.setModus(TKatalogEditorModus::NeuEingeben);
    form.Anzeigen();
    form.show();
    db::Query *q = obj->Datenquelle();
    ASSERT_EQ(q->state(), DatasetState::Insert);
    q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("Gustav"));
    // Missing required field: the user wants to complete it.
    answers = {util::mrYes};
    // Accept posts first and closes only when that succeeds. Kuerzel is still empty, so the
    // question comes up, and with Yes the form and the typed name stay.
    QTest::mouseClick(form.btnAccept, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(q->state(), DatasetState::Insert);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Bezeichnung"))->asString(), QStringLiteral("Gustav"));
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().text.startsWith(QStringLiteral("Die folgenden Angaben fehlen")));

    // A duplicate unique value: the base's message, still open.
    messages.clear();
    // Anton already has "An". All required fields are now filled, so this time the post fails on
    // the unique value.
    q->fieldByName(QStringLiteral("Kuerzel"))->setValue(QStringLiteral("An"));
    QTest::mouseClick(form.btnAccept, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(q->state(), DatasetState::Insert);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Kuerzel"))->asString(), QStringLiteral("An"));
    // The list was cleared before the click, so exactly one message also means that the
    // missing-fields question did not come again.
    ASSERT_EQ(messages.size(), 1u);
    // The message quotes the value and the description from UniqueFieldDescr, not the column name.
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("\"An\" (für \"Kürzel\")")))
        << messages[0].text.toStdString();

    // "Gu" is free, so the same row, kept through two failures, can now be posted and the form
    // closes as accepted.
    q->fieldByName(QStringLiteral("Kuerzel"))->setValue(QStringLiteral("Gu"));
    QTest::mouseClick(form.btnAccept, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM K_Test WHERE Kuerzel='Gu'")).toInt(), 1);
}

// Recomputes the expected widths from the fonts in use, as fixed pixel numbers would depend on the
// machine. Then it changes a width, closes, and looks for it in a second form.
TEST_P(KatalogEditorTest, ComputedAndStoredWidths)
{
    auto obj = katalog();
    {
        Tfrm_BasisListe_Bearbeiten form;
        form.setListe(obj.get());
        form.Anzeigen();
        DataGrid *g = form.grdList;
        // Titles and cells are measured separately, because the header font is bold.
        const QFontMetrics titles(g->horizontalHeader()->font());
        const QFontMetrics cells(g->font());
        // At least 50 pixels, else 1.2 times the title: a title 40 wide gives 48 and so 50, one 60
        // wide gives 72.
        EXPECT_EQ(g->columnWidth(col(g, "Sichtbar")),
                  std::max(50, qRound(1.2 * titles.horizontalAdvance(QStringLiteral("Sichtbar")))));
        // A memo column gets a set width whatever its title or content.
        EXPECT_EQ(g->columnWidth(col(g, "Bemerkung")), 300);
        // Text columns also count their content at 1.1 times its width in the cell font; the
        // largest of the three values wins.
        const int bez = std::max({50, qRound(1.2 * titles.horizontalAdvance(QStringLiteral("Bezeichnung"))),
                                  qRound(1.1 * cells.horizontalAdvance(QStringLiteral("Cäsar")))});
        EXPECT_EQ(g->columnWidth(col(g, "Bezeichnung")), bez);
        // A number column keeps its title width.
        EXPECT_EQ(g->columnWidth(col(g, "Faktor")),
                  std::max(50, qRound(1.2 * titles.horizontalAdvance(QStringLiteral("Faktor")))));
        // For a value list the shown text is measured, here "Lehrkräfte", and not the stored "L".
        const int art = std::max({50, qRound(1.2 * titles.horizontalAdvance(QStringLiteral("Personenart"))),
                                  qRound(1.1 * cells.horizontalAdvance(QStringLiteral("Lehrkräfte")))});
        EXPECT_EQ(g->columnWidth(col(g, "PersonArt")), art);
        g->setColumnWidth(col(g, "Bezeichnung"), 211);
        // The close question is also the point where the widths are saved, so the form must go
        // through it before the second one opens.
        EXPECT_TRUE(form.FormCloseQuery());
    }
    Tfrm_BasisListe_Bearbeiten form;
    form.setListe(obj.get());
    form.Anzeigen();
    EXPECT_EQ(form.grdList->columnWidth(col(form.grdList, "Bezeichnung")), 211);
    // A title click switches automatic widths on and off.
    QHeaderView *h = form.grdList->horizontalHeader();
    // The signal is emitted directly, which spares showing the form and aiming at the header.
    emit h->sectionClicked(0);
    EXPECT_EQ(h->sectionResizeMode(0), QHeaderView::Stretch);
    emit h->sectionClicked(0);
    EXPECT_EQ(h->sectionResizeMode(0), QHeaderView::Interactive);
}

// One chain of moves in which each expected order builds on the one before, so a step cannot be
// taken out or reordered alone.
TEST_P(KatalogEditorTest, MovesByButtonsAndBySelection)
{
    auto obj = katalog();
    Tfrm_BasisListe_Bearbeiten form;
    form.setListe(obj.get());
    form.Anzeigen();
    form.show();
    db::Query *q = obj->Datenquelle();
    EXPECT_TRUE(form.btnMoveDown->isEnabled());
    EXPECT_EQ(form.grdList->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(form.btnMoveUp->toolTip(), QStringLiteral("Um eine Position nach oben verschieben"));

    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
    // Moves Anton from the first to the second place. The cursor has to follow him, as the next
    // moves act on the current row.
    QTest::mouseClick(form.btnMoveDown, Qt::LeftButton);
    EXPECT_EQ(dbNamesInOrder(), (QStringList{"Berta", "Anton", "Cäsar", "Dora", "Emil"}));
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
    // The menu entries share the buttons' actions.
    form.actUp1->trigger();
    EXPECT_EQ(dbNamesInOrder(), (QStringList{"Anton", "Berta", "Cäsar", "Dora", "Emil"}));
    // Ten places down from the first of five rows stops at the end, so Anton comes last.
    form.actDown10->trigger();
    EXPECT_EQ(dbNamesInOrder(), (QStringList{"Berta", "Cäsar", "Dora", "Emil", "Anton"}));

    // Choose a row, go to another, place it there.
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 5));
    EXPECT_FALSE(form.actPlaceAtCurrent->isEnabled());
    // Remembers Emil by his ID, so going to another row afterwards does not lose the choice.
    form.actSelectForMove->trigger();
    EXPECT_EQ(form.VerschiebeID(), 5);
    EXPECT_TRUE(form.actPlaceAtCurrent->isEnabled());
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 2));
    // Emil takes the place of Berta, the current row, and she and those after her move down: from
    // Berta, Cäsar, Dora, Emil, Anton to Emil, Berta, Cäsar, Dora, Anton.
    form.actPlaceAtCurrent->trigger();
    EXPECT_EQ(dbNamesInOrder(), (QStringList{"Emil", "Berta", "Cäsar", "Dora", "Anton"}));
    // The choice is used up by placing it; another move needs a new one.
    EXPECT_FALSE(form.actPlaceAtCurrent->isEnabled());
    // The column layout survives the re-reads.
    EXPECT_EQ(shownColumns(form.grdList).first(), QStringLiteral("Bezeichnung"));
    EXPECT_TRUE(form.grdList->isCheckBoxColumn(col(form.grdList, "Sichtbar")));

    // Another sort choice that is not user-defined: no menu, no buttons.
    obj->setSortierArt(1);
    // Choice 1 is the second entry, "Bezeichnung;Alphabetisch". It takes effect on the open form
    // without another Anzeigen.
    EXPECT_EQ(form.grdList->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(form.btnMoveDown->isEnabled());
    EXPECT_TRUE(form.FormCloseQuery());
}

// Here the user-defined choice is missing from the start, while the test before switches away from
// it on an open form.
TEST_P(KatalogEditorTest, NoMenuForAnOrderThatIsNotUserDefined)
{
    auto obj = katalog({QStringLiteral("Bezeichnung;Alphabetisch")});
    Tfrm_BasisListe_Bearbeiten form;
    form.setListe(obj.get());
    form.Anzeigen();
    EXPECT_EQ(form.grdList->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(form.btnMoveUp->isEnabled());
    EXPECT_FALSE(form.btnMoveDown10->isEnabled());
}

// A key object takes the texts of its key column from a second dataset instead of a list in the
// definition. The same form has to show them, check entries against them and keep the column in
// place.
TEST_P(KatalogEditorTest, KeyObjectShowsItsLookupTextAndFrozenColumns)
{
    // Declared before the object and the form because the object only holds a pointer to it;
    // locals are destroyed in reverse order.
    db::MemTable arten;
    arten.addField(QStringLiteral("Kuerzel"), db::FieldType::String, 1);
    arten.addField(QStringLiteral("Text"), db::FieldType::String, 30);
    ASSERT_TRUE(arten.loadRows({{QStringLiteral("S"), QStringLiteral("Schüler")},
                                {QStringLiteral("L"), QStringLiteral("Lehrkräfte")},
                                {QStringLiteral("E"), QStringLiteral("Eltern")}}));
    TSchluesselObjekt obj;
    obj.Datenquelle()->setConnection(&conn());
    obj.Name = QStringLiteral("Arten");
    obj.Felder() = {QStringLiteral("PersonArt;Art;-;+"), QStringLiteral("Bezeichnung;Bezeichnung;+;+")};
    obj.setTabellenname(QStringLiteral("K_Test"));
    // Written in lower case on purpose of the check: the column is PersonArt and must be
    // recognised all the same.
    obj.SchluesselFeldname = QStringLiteral("personart");
    obj.LookupDatenquelle = &arten;
    obj.LookupSchluesselFeldname = QStringLiteral("Kuerzel");
    obj.LookupBezFeldname = QStringLiteral("Text");
    obj.FrozenCols = 1;
    Tfrm_BasisListe_Bearbeiten form;
    form.setListe(&obj);
    form.Anzeigen();
    form.show();
    DataGrid *g = form.grdList;
    const int art = col(g, "PersonArt");
    EXPECT_EQ(g->toolTip(), QStringLiteral("TSchluesselObjekt"));
    EXPECT_TRUE(g->isLookupColumn(art));
    EXPECT_FALSE(g->isCheckBoxColumn(art));
    EXPECT_EQ(g->model()->index(1, art).data().toString(), QStringLiteral("Lehrkräfte"));
    // As with value lists, the key is set and the text shown: "E" becomes "Eltern". "Z" is not in
    // the lookup rows and is refused.
    EXPECT_TRUE(g->model()->setData(g->model()->index(0, art), QStringLiteral("E")));
    EXPECT_FALSE(g->model()->setData(g->model()->index(0, art), QStringLiteral("Z")));
    EXPECT_EQ(g->model()->index(0, art).data().toString(), QStringLiteral("Eltern"));
    obj.Datenquelle()->cancel();
    // A lookup column is light yellow while rows may be added.
    QStyleOptionViewItem option;
    g->OnGetCellParams(0, art, option);
    EXPECT_EQ(option.backgroundBrush.color(), QColor(255, 255, 187));
    // Without the right to add rows the same cell gets no background of its own, so the yellow
    // depends on the object's state and not only on the column.
    obj.setDarfAnzahlAEndern(false);
    QStyleOptionViewItem fixed;
    g->OnGetCellParams(0, art, fixed);
    EXPECT_EQ(fixed.backgroundBrush.style(), Qt::NoBrush);
    // The first column stands still in a view of its own.
    ASSERT_NE(g->frozenView(), nullptr);
    EXPECT_TRUE(g->frozenView()->isVisible());
    // The frozen view hides the columns that scroll, and its width equals that of the one column
    // it shows.
    EXPECT_FALSE(g->frozenView()->isColumnHidden(art));
    EXPECT_TRUE(g->frozenView()->isColumnHidden(col(g, "Bezeichnung")));
    EXPECT_EQ(g->frozenView()->width(), g->columnWidth(art));
    EXPECT_TRUE(form.FormCloseQuery());
}

TEST_P(KatalogEditorTest, SpreadsheetExportReadBack)
{
    // A missing interpreter and a failing import both give a result other than 0, so either one
    // skips the test.
    if (QProcess::execute(QString::fromLatin1(kOpenpyxlPython),
                          {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        GTEST_SKIP() << "python3-openpyxl (Debian) is not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("katalog.xlsx"));
    auto obj = katalog();
    Tfrm_BasisListe_Bearbeiten form;
    form.setListe(obj.get());
    form.Anzeigen();
    // Two dialogs come up during the export: the question for a file name gets the temporary path,
    // and the viewer is confirmed through its own OK handler.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (r.kind == ui::ModalRequest::SaveFileName)
            return file;
        if (auto *v = qobject_cast<TFrm_XLS4Viewer *>(r.dialog))
            v->btnOKClick();
        return QVariant();
    });
    form.ExportToExcel();
    ui::setModalAnswerer({});
    ASSERT_TRUE(QFile::exists(file));
    // Prints the title row with "*" after each bold cell, the first data row, the number format of
    // D2 and the number of rows. D is Faktor, the fourth column shown.
    const QString script = QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print('|'.join(str(c.value) + ('*' if c.font.b else '') for c in ws[1]))
print('|'.join('' if c.value is None else str(c.value) for c in ws[2]))
print(ws['D2'].number_format)
print(ws.max_row)
)");
    QProcess p;
    p.start(QString::fromLatin1(kOpenpyxlPython), {QStringLiteral("-c"), script, file});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Four lines are read below; checking the count first shows the script's error output instead
    // of reading past the end.
    ASSERT_GE(lines.size(), 4) << p.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0],
              QStringLiteral("Bezeichnung*|Personenart*|Schulform*|Faktor*|Bemerkung*|Sichtbar*|Änderbar*"));
    // Anton's row as the grid shows it: the text "Schüler" and not "S", the number 1.5 as a real
    // number, and nothing between the bars for the NULL in Bemerkung.
    EXPECT_EQ(lines[1], QStringLiteral("Anton|Schüler|G|1.5||+|+"));
    EXPECT_EQ(lines[2], QStringLiteral("0.000"));
    // One title row and five data rows.
    EXPECT_EQ(lines[3], QStringLiteral("6"));
}

// The shared instance of the catalogue modes: its content goes into the main window and comes
// back when the mode closes; the search marks the found column through the host.
TEST_P(KatalogEditorTest, EmbeddedUseLendsItsContent)
{
    auto obj = katalog();
    // Has no user-defined sort choice, so the menu must disappear when the shared form changes
    // from the first object to this one.
    auto other = katalog({QStringLiteral("Bezeichnung;Alphabetisch")});
    other->Name = QStringLiteral("Zweiter Katalog");
    Tfrm_BasisListe_Bearbeiten *form = Tfrm_BasisListe_Bearbeiten::embedded();
    EXPECT_EQ(Tfrm_BasisListe_Bearbeiten::embedded(), form);
    QWidget mainWindow;
    auto *place = new QVBoxLayout(&mainWindow);
    // Two rounds on one form show that nothing of the first object remains when the second is set.
    for (TBasisObjekt *o : {obj.get(), other.get()}) {
        form->setListe(o);
        form->OnBeforeEdit();
        form->Anzeigen();
        // Adding the content to the layout makes the main window its parent.
        place->addWidget(form->Content());
        mainWindow.show();
        EXPECT_EQ(form->Content()->parentWidget(), &mainWindow);
        EXPECT_EQ(TBasisObjekt::ActiveCatalogObject(), o);
        EXPECT_EQ(o->MainGrID, form->grdList);
        EXPECT_EQ(form->grdList->contextMenuPolicy(),
                  o == obj.get() ? Qt::CustomContextMenu : Qt::NoContextMenu);
        // The search ignores case for umlauts too and matches inside a word: "ÄSAR" finds "Cäsar"
        // and makes that cell current.
        ASSERT_TRUE(o->SucheText(QStringLiteral("ÄSAR")));
        const QModelIndex found = form->grdList->currentIndex();
        EXPECT_EQ(ui::columnFieldName(form->grdList, found.column()), QStringLiteral("Bezeichnung"));
        EXPECT_EQ(found.data().toString(), QStringLiteral("Cäsar"));
        EXPECT_TRUE(form->FormCloseQuery());
        // Closing has to bring the content home. Left in the main window it would be deleted with
        // it, and the shared form would lose its grid.
        EXPECT_EQ(form->Content()->parentWidget(), form);
        EXPECT_EQ(o->MainGrID, nullptr);
    }
    // Ends the shared instance, so that no later test meets it with this one's objects.
    Tfrm_BasisListe_Bearbeiten::releaseEmbedded();
}

// The fixture takes the backend as its parameter; these tests run on SQLite alone.
INSTANTIATE_TEST_SUITE_P(SQLite, KatalogEditorTest, testing::Values(dbtest::Backend::SQLite),
                         dbtest::backendName);

} // namespace
