/*
 * Edits, selects or enters catalogue rows in a grid whose columns, rights and data come from the
 * TBasisObjekt given to setListe. Anzeigen ties the grid and the arrow buttons to that object,
 * reads the rows and shapes the columns; a model reset runs buildColumns again. The object then
 * holds pointers into the form, so releaseObject detaches them before another object is set or the
 * form is destroyed. Both buttons end in done, which closes only if a pending row could be saved.
 * UebernahmeWert and UebernahmeTextWert read the result from the query's current row.
 */
#include "ui/basislistebearbeiten.h"

#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <exception>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/catalogdefinition.h"
#include "core/tableobjects/schluesselobjekt.h"
#include "ui/datagrid.h"
#include "ui/gridcolwidths.h"
#include "ui/gridhelpers.h"
#include "ui/msgdialog.h"

namespace {

// One environment is shared by all these forms and created on first use, so no start-up order is
// needed. Its callbacks may be unset, which is why the code tests them before calling.
TKatalogEditorUmgebung &umgebungSlot()
{
    static TKatalogEditorUmgebung u;
    return u;
}

std::unique_ptr<Tfrm_BasisListe_Bearbeiten> &embeddedSlot()
{
    // Never destroyed at exit: by then the application and the catalogue object it last showed
    // may be gone; the program lets it go with releaseEmbedded while both still live.
    static auto *form = new std::unique_ptr<Tfrm_BasisListe_Bearbeiten>;
    return *form;
}

const QColor kLookupColour(255, 255, 187);

// The object must not be null. typeid on the object, not on the pointer, gives its most derived
// class. The demangled name is a malloc buffer and so is released with free; the raw name serves
// if demangling fails.
QString className(const TBasisObjekt *object)
{
    const char *mangled = typeid(*object).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

bool isIntegerType(db::FieldType t)
{
    return t == db::FieldType::SmallInt || t == db::FieldType::Integer || t == db::FieldType::LargeInt ||
           t == db::FieldType::AutoInc;
}

bool isTextField(db::FieldType t)
{
    return t == db::FieldType::String || t == db::FieldType::WideMemo;
}

// The buttons start disabled and this form does not enable them; Anzeigen hands their panel to the
// object. Without a focus policy the keyboard stays in the grid after a click.
QPushButton *arrowButton(QWidget *parent, const char *name, const QString &glyph, const QString &hint)
{
    auto *b = new QPushButton(glyph, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setFixedSize(32, 32);
    b->setEnabled(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

Tfrm_BasisListe_Bearbeiten::Tfrm_BasisListe_Bearbeiten(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_BasisListe_Bearbeiten"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    QFont f = font();
    f.setFamilies({QStringLiteral("Segoe UI"), f.family()});
    setFont(f);
    resize(795, 417);

    pnlContent = new QWidget(this);
    pnlContent->setObjectName(QStringLiteral("pnlContent"));
    auto *content = new QHBoxLayout(pnlContent);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);

    pnlArrows = new QWidget(pnlContent);
    pnlArrows->setObjectName(QStringLiteral("pnlArrows"));
    pnlArrows->setFixedWidth(40);
    auto *arrows = new QVBoxLayout(pnlArrows);
    arrows->setContentsMargins(4, 8, 4, 8);
    arrows->setSpacing(6);
    btnMoveUp10 = arrowButton(pnlArrows, "btnMoveUp10", QStringLiteral("⇈"),
                              QStringLiteral("Um 10 Positionen nach oben verschieben"));
    btnMoveUp = arrowButton(pnlArrows, "btnMoveUp", QStringLiteral("↑"),
                            QStringLiteral("Um eine Position nach oben verschieben"));
    btnMoveDown = arrowButton(pnlArrows, "btnMoveDown", QStringLiteral("↓"),
                              QStringLiteral("Um eine Position nach unten verschieben"));
    btnMoveDown10 = arrowButton(pnlArrows, "btnMoveDown10", QStringLiteral("⇊"),
                                QStringLiteral("Um zehn Positionen nach unten verschieben"));
    arrows->addStretch(1);
    arrows->addWidget(btnMoveUp10);
    arrows->addWidget(btnMoveUp);
    arrows->addWidget(btnMoveDown);
    arrows->addWidget(btnMoveDown10);
    arrows->addStretch(1);
    content->addWidget(pnlArrows);

    grdList = new DataGrid(pnlContent);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setSearchPanelVisible(true);
    grdList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdList->setTabKeyNavigation(true);
    // The form's own double click toggles one-character fields; a single click does not.
    grdList->setToggleOnClick(false);
    grdList->OnGetCellParams = [this](int row, int column, QStyleOptionViewItem &option) {
        cellParams(row, column, option);
    };
    content->addWidget(grdList, 1);
    connect(grdList, &QAbstractItemView::doubleClicked, this, [this] { grdListDblClick(); });
    connect(grdList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { grdListTitleClick(); });

    btnAccept = new QPushButton(QStringLiteral("Übernehmen"), this);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    btnClose = new QPushButton(QStringLiteral("Schließen"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnAccept, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 6, 10, 6);
    bottom->setSpacing(10);
    bottom->addStretch(1);
    bottom->addWidget(btnAccept);
    bottom->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlContent, 1);
    layout->addLayout(bottom);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    actUp1 = pmGrid->addAction(QStringLiteral("1 Position nach oben"));
    actDown1 = pmGrid->addAction(QStringLiteral("1 Position nach unten"));
    actUp10 = pmGrid->addAction(QStringLiteral("10 Positionen nach oben"));
    actDown10 = pmGrid->addAction(QStringLiteral("10 Positionen nach unten"));
    pmGrid->addSeparator();
    actSelectForMove = pmGrid->addAction(QStringLiteral("Zum Verschieben auswählen"));
    actPlaceAtCurrent = pmGrid->addAction(QStringLiteral("An aktuelle Position setzen"));
    actPlaceAtCurrent->setEnabled(false);
    // The four entries do what the move buttons do.
    connect(actUp1, &QAction::triggered, btnMoveUp, &QPushButton::click);
    // click() does nothing on a disabled button, so a menu entry cannot move a row while its arrow
    // button is off.
    connect(actDown1, &QAction::triggered, btnMoveDown, &QPushButton::click);
    connect(actUp10, &QAction::triggered, btnMoveUp10, &QPushButton::click);
    connect(actDown10, &QAction::triggered, btnMoveDown10, &QPushButton::click);
    connect(actSelectForMove, &QAction::triggered, this,
            &Tfrm_BasisListe_Bearbeiten::ZumVerschiebenAuswaehlen);
    connect(actPlaceAtCurrent, &QAction::triggered, this,
            &Tfrm_BasisListe_Bearbeiten::AnAktuellePositionSetzen);
    grdList->setContextMenuPolicy(Qt::NoContextMenu);
    connect(grdList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmGrid->popup(grdList->viewport()->mapToGlobal(pos)); });

    btnAccept->setVisible(false);
}

// The object is not owned and can outlive the form, so it must drop its pointers to the grid and
// the arrow panel. It has to be still alive at this point.
Tfrm_BasisListe_Bearbeiten::~Tfrm_BasisListe_Bearbeiten()
{
    releaseObject();
}

void Tfrm_BasisListe_Bearbeiten::setUmgebung(const TKatalogEditorUmgebung &umgebung)
{
    umgebungSlot() = umgebung;
}

const TKatalogEditorUmgebung &Tfrm_BasisListe_Bearbeiten::umgebung()
{
    return umgebungSlot();
}

// Creates the one embedded form on the first call and returns the same one afterwards. The slot
// owns it: callers must not delete it, and their pointers become invalid with releaseEmbedded.
Tfrm_BasisListe_Bearbeiten *Tfrm_BasisListe_Bearbeiten::embedded()
{
    if (!embeddedSlot()) {
        embeddedSlot() = std::make_unique<Tfrm_BasisListe_Bearbeiten>();
        embeddedSlot()->FEmbedded = true;
    }
    return embeddedSlot().get();
}

void Tfrm_BasisListe_Bearbeiten::releaseEmbedded()
{
    embeddedSlot().reset();
}

// Call this before Anzeigen. A different object is taken only after the old one has been detached;
// setting the same object again keeps its connections. Null is allowed and leaves Anzeigen with
// nothing to show.
void Tfrm_BasisListe_Bearbeiten::setListe(TBasisObjekt *liste)
{
    if (FListe && FListe != liste)
        releaseObject();
    FListe = liste;
    grdList->setToolTip(liste ? className(liste) : QString());
}

// Panel and grid are compared first, because the object may by now be tied to those of another
// form, which must stay. FListe keeps its value here; setListe overwrites it right after.
void Tfrm_BasisListe_Bearbeiten::releaseObject()
{
    if (!FListe)
        return;
    if (FListe->ReorganisePanel() == pnlArrows)
        FListe->UNregisterControls();
    FListe->OnSortingChanged = nullptr;
    if (FListe->MainGrID == grdList)
        FListe->MainGrID = nullptr;
}

// ---------------------------------------------------------------- showing

void Tfrm_BasisListe_Bearbeiten::Anzeigen()
{
    TBasisObjekt *o = FListe;
    db::Query *q = o ? o->Datenquelle() : nullptr;
    if (!q)
        return;
    const TKatalogEditorUmgebung &env = umgebung();
    ui::SetGridLines(this, env.ColLines ? env.ColLines() : true, env.RowLines ? env.RowLines() : true);

    grdList->setReadOnly(o->NURLesen());
    // Changing values is in the set from the start, adding rows needs DarfAnzahlAEndern, and
    // deleting needs DarfLoeschen as well: with DarfLoeschen alone, rows can still only be
    // changed.
    int operations = DataGrid::AllowUpdate;
    if (o->DarfAnzahlAEndern())
        operations |= DataGrid::AllowInsert | DataGrid::AllowAppend;
    if (o->DarfAnzahlAEndern() && o->DarfLoeschen())
        operations |= DataGrid::AllowDelete;
    grdList->hide();

    grdList->setDataset(q);
    // Read-only columns are field flags; every re-read makes new fields.
    connect(grdList->model(), &QAbstractItemModel::modelReset, this, [this] { buildColumns(); });
    // Paired with enableControls below; a return added between the two would leave the controls
    // switched off.
    q->disableControls();

    // In NeuEingeben mode the object is not made the active catalogue object and gets neither the
    // sorting callback nor the arrow panel.
    if (FModus != TKatalogEditorModus::NeuEingeben) {
        o->SetActiveCatalogObject();
        o->OnSortingChanged = [this](TBasisObjekt *) { updateContextMenu(); };
        o->setReorganisePanel(pnlArrows);
    }
    o->MainGrID = grdList;
    o->setSortierArt(0);
    o->Lese_Sichtbare_Daten();
    if (env.ShowVisibleItemsBox)
        env.ShowVisibleItemsBox(o->HasVisibility());

    buildColumns();

    btnAccept->setVisible(FModus != TKatalogEditorModus::Bearbeiten);
    switch (FModus) {
    case TKatalogEditorModus::NeuEingeben:
        setWindowTitle(o->Name + QStringLiteral(" neu eingeben"));
        q->first();
        break;
    case TKatalogEditorModus::Auswaehlen:
        setWindowTitle(o->Name + QStringLiteral(" auswählen"));
        break;
    case TKatalogEditorModus::Bearbeiten:
        setWindowTitle(o->Name + QStringLiteral(" bearbeiten"));
        break;
    }

    q->enableControls();
    q->first();

    int shown = 0;
    for (int c = 0; grdList->model() && c < grdList->model()->columnCount(); ++c)
        if (!grdList->isColumnHidden(c))
            ++shown;
    // Columns freeze only if at least one shown column is left to scroll: FrozenCols 2 holds with
    // 5 columns shown, but becomes 0 with 2.
    grdList->setFrozenColumns(o->FrozenCols < shown ? o->FrozenCols : 0);

    bool loaded = false;
    // Stored widths go by form name and table, the same pair FormCloseQuery saves under;
    // computeWidths steps in only when none were loaded.
    if (env.ColWidths)
        loaded = env.ColWidths->LoadGridWidthsForGrid(grdList, objectName(), o->Tabellenname());
    // The keeper limits the grid to updates and may switch widths to automatic; the object decides.
    grdList->setAllowedOperations(operations);
    grdList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    if (!loaded)
        computeWidths();

    grdList->show();
    updateContextMenu();
    // The new row comes last: the calls to first above would otherwise move off it, and by now the
    // grid has its columns.
    if (FModus == TKatalogEditorModus::NeuEingeben) {
        grdList->setFocus();
        try {
            q->insert();
        } catch (const std::exception &) {
            // the object refused the new row and said why
        }
    }
}

// Turns the object's field definitions into grid columns: title, read-only flag, kind of editor,
// then order. It also runs after a model reset, so repeating it must give the same result.
// Definitions that are not visible or have no field in the query are skipped.
void Tfrm_BasisListe_Bearbeiten::buildColumns()
{
    TBasisObjekt *o = FListe;
    db::Query *q = o ? o->Datenquelle() : nullptr;
    QAbstractItemModel *model = grdList->model();
    if (!q || !model)
        return;
    QFont titleFont = grdList->horizontalHeader()->font();
    titleFont.setBold(true);
    grdList->horizontalHeader()->setFont(titleFont);

    auto *key = dynamic_cast<TSchluesselObjekt *>(o);
    QStringList order;
    for (const QString &text : o->Felder()) {
        const TFeldDefinition d = TFeldDefinition::parse(text);
        db::Field *f = q->findField(d.name);
        if (!d.visible || !f)
            continue;
        order << d.name.toLower();
        grdList->setColumnTitle(d.name, d.title);
        const QString lower = d.name.toLower();
        // This is a first choice only: a value list or a key lookup below turns the check box off
        // again, so a one-character field with its own values keeps its list.
        bool checkBox = lower == QLatin1String("sichtbar") || lower == QLatin1String("aenderbar") ||
                        (f->dataType() == db::FieldType::String && f->size() == 1);
        if (d.editorReadOnly)
            f->setReadOnly(true);
        grdList->setMemoColumn(d.name, f->dataType() == db::FieldType::WideMemo);
        if (d.hasValueList) {
            checkBox = false;
            grdList->setValueList(d.name, d.values);
        } else if (key && key->LookupDatenquelle && lower == key->SchluesselFeldname.toLower()) {
            // The key column shows the text of its key in the lookup data set.
            db::Dataset *lookup = key->LookupDatenquelle;
            const int keyIndex = lookup->fieldIndex(key->LookupSchluesselFeldname);
            const int textIndex = lookup->fieldIndex(key->LookupBezFeldname);
            DataGrid::ValueList values;
            // If the lookup data set lacks one of the two fields, the loop does not run and the
            // list stays empty; otherwise a row with key 3 and text Rot adds the pair 3 and Rot.
            for (int r = 0; keyIndex >= 0 && textIndex >= 0 && r < lookup->recordCount(); ++r)
                values.append(
                    {lookup->rowValue(r, keyIndex).toString(), lookup->rowValue(r, textIndex).toString()});
            checkBox = false;
            grdList->setValueList(d.name, values);
            grdList->setLookupColumn(d.name);
        } else {
            // The grid is reused when another object is set, so a field of the same name could
            // still carry the list of the earlier one.
            grdList->clearValueList(d.name);
        }
        if (checkBox)
            grdList->setCheckBoxColumn(d.name, {QStringLiteral("+"), QStringLiteral("-")});
        else
            grdList->clearCheckBoxColumn(d.name);
    }
    // One column per shown definition, in the order of the definitions.
    QHeaderView *h = grdList->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c)
        grdList->setColumnHidden(c, !order.contains(ui::columnFieldName(grdList, c).toLower()));
    // Place i is final after its move: with the columns Nr, Name and the order Name, Nr, the first
    // step brings Name to the front and the second moves nothing.
    for (int i = 0; i < order.size(); ++i) {
        const int c = ui::GetColumnIndexByFieldName(grdList, order.at(i));
        h->moveSection(h->visualIndex(c), i);
    }
    grdList->updateRowSizing();
}

// Gives starting widths to a table without stored ones. Titles get a fifth of spare room and at
// least 50 pixels: a title of 40 pixels gives 48 and so 50, one of 100 gives 120.
void Tfrm_BasisListe_Bearbeiten::computeWidths()
{
    QAbstractItemModel *model = grdList->model();
    db::Dataset *ds = grdList->dataset();
    if (!model || !ds)
        return;
    const QFontMetrics titles(grdList->horizontalHeader()->font());
    const QFontMetrics cells(grdList->font());
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grdList->isColumnHidden(c))
            continue;
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        int width = std::max(50, qRound(1.2 * titles.horizontalAdvance(title)));
        db::Field *f = grdList->fieldForColumn(c);
        if (grdList->isCheckBoxColumn(c)) {
            // A check box needs 50 pixels; its title still shows in full.
            width = std::max(width, 50);
        } else if (grdList->isMemoColumn(c)) {
            // This replaces even a wider title width. Memo columns must be tested before text
            // columns, since isTextField also accepts WideMemo and would measure the whole text.
            width = 300;
        } else if (f && isTextField(f->dataType())) {
            int longest = 0;
            // All rows of the model are measured, not just those in view; a longest text of 200
            // pixels makes the column at least 220 wide.
            for (int r = 0; r < model->rowCount(); ++r)
                longest = std::max(longest, cells.horizontalAdvance(model->index(r, c).data().toString()));
            width = std::max({width, 50, qRound(1.1 * longest)});
        }
        grdList->setColumnWidth(c, width);
    }
}

// ---------------------------------------------------------------- closing

void Tfrm_BasisListe_Bearbeiten::done(int result)
{
    // Accepting and rejecting both end here, so Schließen also saves a pending row, and the window
    // stays open if that fails.
    if (!FormCloseQuery())
        return;
    QDialog::done(result);
}

// Returns false only when a pending row could not be saved. Nothing has been detached by then, so
// the user can correct the row and close again; the steps after that check run only once closing
// is settled.
bool Tfrm_BasisListe_Bearbeiten::FormCloseQuery()
{
    TBasisObjekt *o = FListe;
    db::Query *q = o ? o->Datenquelle() : nullptr;
    if (!q)
        return true;
    // Text still in an open cell editor must reach the row first, or the state check below could
    // miss the change.
    grdList->commitPendingEditor();
    if (q->isActive() && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert)) {
        bool posted = false;
        try {
            posted = q->checkBrowseMode();
        } catch (const std::exception &e) {
            ui::ErrorMessageBox(QString::fromUtf8(e.what()));
            return false;
        }
        if (!posted) {
            // The object has already said what is wrong when it ended the post itself.
            if (!q->lastOperationAborted() && !q->lastError().isEmpty())
                ui::ErrorMessageBox(q->lastError());
            return false;
        }
    }
    const TKatalogEditorUmgebung &env = umgebung();
    if (env.TickVisibleItemsBox)
        env.TickVisibleItemsBox();
    if (env.ColWidths)
        env.ColWidths->SaveGridWidthsForGridInList(grdList, objectName(), o->Tabellenname());
    o->UNregisterControls();
    o->OnSortingChanged = nullptr;
    if (TCatalogHost *host = CatalogHost())
        host->refreshLookupLists(q);
    ContentZurueckholen();
    return true;
}

// Gives the IDFeld value of the query's current row, so read it before anything moves the query.
// The result is empty without an object, an IDFeld or a matching field.
QString Tfrm_BasisListe_Bearbeiten::UebernahmeWert()
{
    if (!FListe)
        return {};
    FListe->ZustandPruefen();
    db::Query *q = FListe->Datenquelle();
    db::Field *f = q && !FListe->IDFeld.isEmpty() ? q->findField(FListe->IDFeld) : nullptr;
    return f ? f->asString() : QString();
}

QString Tfrm_BasisListe_Bearbeiten::UebernahmeTextWert()
{
    if (!FListe)
        return {};
    FListe->ZustandPruefen();
    db::Query *q = FListe->Datenquelle();
    db::Field *f = q ? q->findField(QStringLiteral("Bezeichnung")) : nullptr;
    return f ? f->asString() : QString();
}

// ---------------------------------------------------------------- embedded use

void Tfrm_BasisListe_Bearbeiten::ContentZurueckholen()
{
    if (pnlContent->parentWidget() == this)
        return;
    pnlContent->setParent(this);
    // Position 0 puts the content back above the buttons with its old stretch. The cast relies on
    // the QVBoxLayout set in the constructor, and show is needed because setParent hides a widget.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, pnlContent, 1);
    pnlContent->show();
}

void Tfrm_BasisListe_Bearbeiten::OnBeforeEdit()
{
    if (FListe)
        FListe->OnBeforeEdit();
}

// ---------------------------------------------------------------- grid

bool Tfrm_BasisListe_Bearbeiten::isLengthOneColumn(int column) const
{
    const db::Field *f = grdList->fieldForColumn(column);
    return f &&
           ((f->dataType() == db::FieldType::String && f->size() == 1) || grdList->isCheckBoxColumn(column));
}

// Flips a plus or minus field in the current cell and saves the row at once. Read-only fields,
// longer fields and columns with a value list are left alone.
void Tfrm_BasisListe_Bearbeiten::grdListDblClick()
{
    if (!FListe || FListe->NURLesen())
        return;
    const QModelIndex idx = grdList->currentIndex();
    db::Dataset *ds = grdList->dataset();
    db::Field *f = idx.isValid() ? grdList->fieldForColumn(idx.column()) : nullptr;
    // A value list keeps its own values.
    if (!ds || !f || f->isReadOnly() || !isLengthOneColumn(idx.column()) ||
        grdList->hasValueList(idx.column()))
        return;
    try {
        // An edit already under way is joined, not restarted; post then saves its other changes
        // too.
        if (ds->state() == db::DatasetState::Browse && !ds->edit())
            return;
        // Only a plus turns into a minus; an empty or other value becomes a plus.
        f->setValue(f->asString() == QLatin1String("+") ? QStringLiteral("-") : QStringLiteral("+"));
        ds->post();
    } catch (const std::exception &) {
        // the object has reported why the row could not be saved
    }
}

// A click on any title switches all columns between stretching to the grid's width and widths the
// user can drag.
void Tfrm_BasisListe_Bearbeiten::grdListTitleClick()
{
    FAutoWidths = !FAutoWidths;
    grdList->horizontalHeader()->setSectionResizeMode(FAutoWidths ? QHeaderView::Stretch
                                                                  : QHeaderView::Interactive);
}

// The first matching colour rule wins: a selected cell keeps the selection colour, then come
// lookup, read-only and last the row's Sichtbar value. A lookup cell is therefore not shaded when
// Sichtbar is minus.
void Tfrm_BasisListe_Bearbeiten::cellParams(int row, int column, QStyleOptionViewItem &option) const
{
    const db::Field *f = grdList->fieldForColumn(column);
    if (!f)
        return;
    if (grdList->isCheckBoxColumn(column) || isIntegerType(f->dataType()))
        option.displayAlignment = Qt::AlignCenter;
    else
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (option.state & QStyle::State_Selected)
        return;
    const bool lookup =
        f->kind() == db::FieldKind::Lookup || f->lookupDataset() || grdList->isLookupColumn(column);
    if (lookup) {
        if (FListe && FListe->DarfAnzahlAEndern())
            option.backgroundBrush = kLookupColour;
        return;
    }
    if (f->isReadOnly()) {
        option.backgroundBrush = grdList->palette().color(QPalette::Button);
        return;
    }
    db::Dataset *ds = grdList->dataset();
    const int visible = ds ? ds->fieldIndex(QStringLiteral("Sichtbar")) : -1;
    // rowValue reads the row being painted, not the current record. darker(108) divides the
    // brightness by 1.08, so 216 becomes 200.
    if (visible >= 0 && ds->rowValue(row, visible).toString() == QLatin1String("-"))
        option.backgroundBrush = grdList->horizontalHeader()->palette().color(QPalette::Window).darker(108);
}

// ---------------------------------------------------------------- moving

void Tfrm_BasisListe_Bearbeiten::updateContextMenu()
{
    const bool on = FListe && FListe->IsButtonsEnabled();
    grdList->setContextMenuPolicy(on ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

void Tfrm_BasisListe_Bearbeiten::ZumVerschiebenAuswaehlen()
{
    db::Dataset *ds = grdList->dataset();
    db::Field *id = ds ? ds->findField(QStringLiteral("ID")) : nullptr;
    if (!id || ds->isEmpty())
        return;
    // The ID is remembered, not the row number, so the mark still fits after rows have been moved
    // or read again.
    FVerschiebeID = id->value().toLongLong();
    actPlaceAtCurrent->setEnabled(true);
}

void Tfrm_BasisListe_Bearbeiten::AnAktuellePositionSetzen()
{
    db::Dataset *ds = grdList->dataset();
    db::Field *id = ds ? ds->findField(QStringLiteral("ID")) : nullptr;
    if (!FListe || !id)
        return;
    try {
        FListe->Verschieben2(QStringLiteral("Sortierung"), FVerschiebeID, id->value().toLongLong());
    } catch (const std::exception &) {
        // the object has reported the failed move
    }
    // This also follows a failed move, so a record must be selected again before the next try.
    actPlaceAtCurrent->setEnabled(false);
}

// ---------------------------------------------------------------- export

void Tfrm_BasisListe_Bearbeiten::ExportToExcel()
{
    const QString file = ui::ExportDataGridToExcelViewer(
        grdList, QStringLiteral("0.000"), FListe ? FListe->Name : QString(), false, false, false, false);
    // An empty name means there is no file to open; otherwise the file is opened only if
    // AutoStartExcel is set and returns true.
    if (!file.isEmpty() && umgebung().AutoStartExcel && umgebung().AutoStartExcel())
        ui::ShellOpenFile(file);
}
