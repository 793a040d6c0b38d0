/*
 * Shows the students as a grid with filters above and a navigator bar below, and keeps the user's
 * marks when the rows are read again. The constructor builds the widgets; Einrichten must follow,
 * because it binds the grid to the student object's query and fills the filter boxes. A changed
 * filter choice enables btnStArtSearch, whose enabled state doubles as "choice not yet applied";
 * the click sets the filter type, and ZeigeSchuelerListe turns the choice into a condition, reads
 * the rows and restores the marks. Marks are kept as student IDs in m_marken and mirrored by the
 * grid's row selection, with m_markenSetzen telling the code's own selection changes from the
 * user's. Navigator actions pass navSchuelerBeforeAction, which may refuse or complete them,
 * before navAusfuehren touches the dataset.
 */
#include "mainwindow/schuelerliste.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/datamodule/dm1.h"
#include "core/db/datasetmodel.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/school/markierteschueler.h"
#include "core/school/sjaverwalter.h"
#include "core/util/messagedialog.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/kategoriefilter.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/kurs.h"
#include "students/schueler.h"
#include "ui/datagrid.h"
#include "ui/gridcolwidths.h"
#include "ui/gridfieldselector.h"

namespace {

// Property name of the status pane's width. Einrichten reads it and breiteSpeichern writes it, so
// a new name would leave widths that are already stored unread.
constexpr const char *kStatusFilterBreite = "TableWidth_StatusFilter";

// Marks are set only through the row check boxes and the space key: a click on a cell moves the
// list without touching the marks.
// The quick filter's course field: filled anew when it opens, as the keys held reach.
class KursAuswahl : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // Set in aufbauen to KursListeFuellen; when unset, the box simply opens with the items it has.
    std::function<void()> VorOeffnen;
    void showPopup() override
    {
        // This has to run before the base call, because QComboBox lays out the pop-up from the
        // items present at that moment.
        if (VorOeffnen)
            VorOeffnen();
        QComboBox::showPopup();
    }
};

class SchuelerGrid : public DataGrid
{
public:
    using DataGrid::DataGrid;

protected:
    // The view asks this method what an event should do to the selection, and the selection is the
    // set of marks. Space and Select toggle the current row across its full width; anything else,
    // including a call without an event when code moves the current cell, leaves the selection
    // alone.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &,
                                                         const QEvent *event) const override
    {
        if (event && event->type() == QEvent::KeyPress) {
            const int key = static_cast<const QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Select)
                return QItemSelectionModel::Toggle | QItemSelectionModel::Rows;
        }
        // Moving the list (also by code) never changes a mark.
        return QItemSelectionModel::NoUpdate;
    }
};

// The row header draws one check box per row, ticked for a marked row; a click toggles it.
class MarkenKopf : public QHeaderView
{
public:
    explicit MarkenKopf(QTableView *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
    {
        // Fixed keeps the user from dragging row heights; the height comes from the default
        // section size set in aufbauen. Highlighting is off so that a selected row shows in the
        // header through its tick alone.
        setSectionResizeMode(QHeaderView::Fixed);
        setHighlightSections(false);
    }
    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        // The indicator's width plus 10 pixels of margin, so a 13-pixel check box gives a 23-pixel
        // header. The height stays as Qt computes it.
        s.setWidth(style()->pixelMetric(QStyle::PM_IndicatorWidth) + 10);
        return s;
    }

protected:
    // Draws the plain header section first and the check box on top of it. No text is put into the
    // section option, so row numbers do not appear behind the box.
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QStyleOptionHeader kopf;
        initStyleOption(&kopf);
        kopf.rect = rect;
        kopf.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &kopf, painter, this);
        QStyleOptionButton box;
        const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth);
        const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight);
        // Centres the indicator: in a 23-pixel wide section a 13-pixel box starts (23 - 13) / 2 =
        // 5 pixels from the left edge, and the vertical offset follows the same formula.
        box.rect = QRect(rect.x() + (rect.width() - w) / 2, rect.y() + (rect.height() - h) / 2, w, h);
        box.state = QStyle::State_Enabled;
        // The tick is read from the selection at paint time instead of being stored here.
        // isRowSelected is true only when the whole row is selected, which is why marks are set
        // with full-width rows.
        const bool markiert =
            m_grid->selectionModel() && m_grid->selectionModel()->isRowSelected(logicalIndex, QModelIndex());
        box.state |= markiert ? QStyle::State_On : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
    }
    // Handles the press without calling QHeaderView, whose own reaction would select the row in
    // Qt's way and bypass the toggle.
    void mousePressEvent(QMouseEvent *event) override
    {
        // logicalIndexAt gives -1 below the last row, so a click into the empty part of the header
        // ends here.
        const int row = logicalIndexAt(event->position().toPoint());
        if (row < 0 || !m_grid->model() || !m_grid->selectionModel())
            return;
        // The current column is kept so that the grid does not scroll sideways. Without a current
        // cell the column is -1, which becomes 0.
        const QModelIndex index = m_grid->model()->index(row, std::max(0, m_grid->currentIndex().column()));
        // The row becomes the current student, then its mark changes; a list that cannot leave
        // its row (a refused save) keeps the marks.
        m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        auto *grid = qobject_cast<DataGrid *>(m_grid);
        if (grid && grid->dataset() && grid->dataset()->currentRow() != row)
            return;
        // The toggle raises selectionChanged, through which grdSchuelerSelectedRowsItemChanged
        // carries the new mark into m_marken.
        m_grid->selectionModel()->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        viewport()->update();
    }
    // Release, move and double click are swallowed as well, so that QHeaderView does not start its
    // own drag selection or section handling after a press it has not seen.
    void mouseReleaseEvent(QMouseEvent *) override {}
    void mouseMoveEvent(QMouseEvent *) override {}
    void mouseDoubleClickEvent(QMouseEvent *) override {}

private:
    QTableView *m_grid;
};

QPixmap lampenBild(const QColor &farbe)
{
    QPixmap bild(14, 14);
    // A new QPixmap has undefined content, so it is cleared before painting. The 12-pixel disc
    // starts at 1,1, which leaves a margin of one pixel for the outline.
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(farbe.darker(150));
    p.setBrush(farbe);
    p.drawEllipse(1, 1, 12, 12);
    return bild;
}

using TLookupZeilen = QList<std::pair<QVariant, QString>>;

// Row 0 is an empty entry meaning "no choice"; lookupText, SchnellfilterAuswahlLeeren and
// setzeText rely on it. The key goes into the item's data. Signals are not blocked here, so a
// caller that does not want the search button enabled has to block them or disable the button
// afterwards.
void lookupFuellen(QComboBox *box, const TLookupZeilen &zeilen)
{
    box->clear();
    box->addItem(QString());
    for (const auto &[schluessel, text] : zeilen)
        box->addItem(text, schluessel);
}

// The rows of a data module query (opened when it is not), by key and text column.
TLookupZeilen abfrageZeilen(db::Dataset *q, const char *schluessel, const char *text,
                            const std::function<bool(int zeile)> &nimm = {})
{
    TLookupZeilen zeilen;
    // A missing dataset, one that does not open, or an unknown column gives an empty list, so the
    // caller's box ends up with just its empty row.
    if (!q || (!q->isActive() && !q->open()))
        return zeilen;
    const int k = q->fieldIndex(QString::fromLatin1(schluessel));
    const int t = q->fieldIndex(QString::fromLatin1(text));
    if (k < 0 || t < 0)
        return zeilen;
    for (int r = 0; r < q->recordCount(); ++r) {
        // nimm receives the row number and not the key, so callers can test other columns of the
        // same row. Rows without a text are dropped too, since they would look like the empty
        // entry.
        if (nimm && !nimm(r))
            continue;
        const QString bezeichnung = q->rowValue(r, t).toString();
        if (!bezeichnung.isEmpty())
            zeilen.append({q->rowValue(r, k), bezeichnung});
    }
    return zeilen;
}

// Index 0 is the empty entry and -1 means no current item; both count as no choice and give an
// empty text.
QString lookupText(const QComboBox *box)
{
    return box->currentIndex() > 0 ? box->currentText() : QString();
}

} // namespace

TSchuelerListe::TSchuelerListe(QWidget *parent) : QWidget(parent), m_marken(MarkierteSchueler())
{
    setObjectName(QStringLiteral("pnlSchuelerAuswahl"));
    aufbauen();
}

TSchuelerListe::~TSchuelerListe()
{
    // The chooser keeps the widths of the live grid; then the grid lets go of the query.
    m_felder.reset();
    m_quelle.reset();
    // The grid is a child widget and is deleted later, in the base class destructor, so it has to
    // be released from the query explicitly here.
    if (grdSchueler)
        grdSchueler->setDataset(nullptr);
}

// Builds the widgets from top to bottom: quick filter, red marker, slot of the category filter,
// grid, navigator. No data is read here; Einrichten supplies statuses, lookup rows and the query.
void TSchuelerListe::aufbauen()
{
    auto *haupt = new QVBoxLayout(this);
    haupt->setContentsMargins(0, 0, 0, 0);
    haupt->setSpacing(2);

    // Quick filter: status check list on the left, the lookups on the right.
    pnlSchuelerFilterS2 = new QWidget(this);
    pnlSchuelerFilterS2->setObjectName(QStringLiteral("pnlSchuelerFilterS2"));
    auto *filterLayout = new QVBoxLayout(pnlSchuelerFilterS2);
    filterLayout->setContentsMargins(2, 2, 2, 2);
    spltSchuelerFilterS2 = new QSplitter(Qt::Horizontal, pnlSchuelerFilterS2);
    spltSchuelerFilterS2->setObjectName(QStringLiteral("spltSchuelerFilterS2"));
    // Neither pane can be dragged to nothing. A collapsed status list would have its width stored
    // as 0, which Einrichten ignores when it restores the width.
    spltSchuelerFilterS2->setChildrenCollapsible(false);
    filterLayout->addWidget(spltSchuelerFilterS2);

    pnlViewTopLeft = new QWidget(spltSchuelerFilterS2);
    pnlViewTopLeft->setObjectName(QStringLiteral("pnlViewTopLeft"));
    auto *links = new QVBoxLayout(pnlViewTopLeft);
    links->setContentsMargins(0, 0, 0, 0);
    clbxStatusAusw = new QListWidget(pnlViewTopLeft);
    clbxStatusAusw->setObjectName(QStringLiteral("clbxStatusAusw"));
    links->addWidget(clbxStatusAusw);
    connect(clbxStatusAusw, &QListWidget::itemChanged, this, [this] { clbxStatusAuswClickCheck(); });

    auto *rechts = new QWidget(spltSchuelerFilterS2);
    rechts->setObjectName(QStringLiteral("pnlViewTopRight"));
    auto *form = new QFormLayout(rechts);
    form->setContentsMargins(4, 0, 0, 0);
    form->setVerticalSpacing(2);
    auto lookup = [&](QComboBox *&box, const char *name, const char *titel, bool editierbar) {
        // A box that already exists is kept, which is how the course field comes in as a
        // KursAuswahl built beforehand. The other boxes are created here.
        if (!box)
            box = new QComboBox(rechts);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(editierbar);
        box->setMinimumContentsLength(6);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto *label = new QLabel(QString::fromUtf8(titel), rechts);
        label->setBuddy(box);
        form->addRow(label, box);
        // Choosing an entry and typing into an editable box both arrive here, so either one marks
        // the choice as not yet applied.
        connect(box, &QComboBox::currentTextChanged, this, [this] { SucheFreigeben(); });
    };
    lookup(ledAuswKlasse, "ledAuswKlasse", "Klasse", true);
    lookup(lcbxAuswJG, "lcbxAuswJG", "Jahrgang", true);
    auto *kurse = new KursAuswahl(rechts);
    kurse->VorOeffnen = [this] { KursListeFuellen(); };
    // The member has to be set before lookup runs for it; otherwise lookup would create a plain
    // QComboBox that does not refill itself on opening.
    lcbxAuswKurs = kurse;
    lookup(lcbxAuswKurs, "lcbxAuswKurs", "Kurs", false);
    lookup(lcbxAuswSGL, "lcbxAuswSGL", "Schulgliederung", false);
    lookup(lcbxAuswFachkl, "lcbxAuswFachkl", "Fachklasse", false);
    lookup(lcbxAuswAbteilung, "lcbxAuswAbteilung", "Abteilung", false);
    lookup(lcbxAuswStandort, "lcbxAuswStandort", "Standort", false);
    // open, the vocational classes are those of the class beside
    lcbxAuswFachkl->view()->installEventFilter(this);

    auto *knopfZeile = new QHBoxLayout;
    btnStArtSearch = new QPushButton(QStringLiteral("Auswahl aktualisieren"), rechts);
    btnStArtSearch->setObjectName(QStringLiteral("btnStArtSearch"));
    // Disabled means that the list matches the choice on screen. KategorieFilterEinrichten,
    // NeuaufnahmeInAuswahl and navSchuelerBeforeAction test this state to decide whether a search
    // is still due, so the button is more than decoration.
    btnStArtSearch->setEnabled(false);
    connect(btnStArtSearch, &QPushButton::clicked, this, [this] { btnStArtSearchClick(); });
    knopfZeile->addWidget(btnStArtSearch);
    knopfZeile->addStretch();
    auto lampe = [&](QLabel *&label, const char *name, const QColor &farbe, const char *tipp) {
        label = new QLabel(rechts);
        label->setObjectName(QString::fromLatin1(name));
        label->setPixmap(lampenBild(farbe));
        label->setToolTip(QString::fromUtf8(tipp));
        label->hide();
        knopfZeile->addWidget(label);
    };
    lampe(imgFilterG, "imgFilterG", QColor(40, 170, 60), "Standardfilter");
    lampe(imgFilterY, "imgFilterY", QColor(240, 200, 30), "Schnellfilter geändert");
    form->addRow(knopfZeile);
    spltSchuelerFilterS2->addWidget(pnlViewTopLeft);
    spltSchuelerFilterS2->addWidget(rechts);
    connect(spltSchuelerFilterS2, &QSplitter::splitterMoved, this, [this] { breiteSpeichern(); });
    haupt->addWidget(pnlSchuelerFilterS2);

    // The red marker: an individual or special filter is on; the quick filter is hidden then.
    pnlFilterMarker = new QWidget(this);
    pnlFilterMarker->setObjectName(QStringLiteral("pnlFilterMarker"));
    auto *marker = new QHBoxLayout(pnlFilterMarker);
    marker->setContentsMargins(4, 2, 4, 2);
    imgFilterR = new QLabel(pnlFilterMarker);
    imgFilterR->setObjectName(QStringLiteral("imgFilterR"));
    imgFilterR->setPixmap(lampenBild(QColor(210, 40, 40)));
    imgFilterR->setToolTip(QStringLiteral("Individueller Filter"));
    lblFilterMarker = new QLabel(pnlFilterMarker);
    lblFilterMarker->setObjectName(QStringLiteral("lblFilterMarker"));
    marker->addWidget(imgFilterR);
    marker->addWidget(lblFilterMarker, 1);
    pnlFilterMarker->hide();
    haupt->addWidget(pnlFilterMarker);

    // The slot of the category filter; it stays empty and hidden until that filter exists.
    pnlSchuelerFilter = new QWidget(this);
    pnlSchuelerFilter->setObjectName(QStringLiteral("pnlSchuelerFilter"));
    pnlSchuelerFilter->setLayout(new QVBoxLayout);
    pnlSchuelerFilter->layout()->setContentsMargins(0, 0, 0, 0);
    pnlSchuelerFilter->hide();
    haupt->addWidget(pnlSchuelerFilter);

    auto *grid = new SchuelerGrid(this);
    grdSchueler = grid;
    grdSchueler->setObjectName(QStringLiteral("grdSchueler"));
    // Replaces the row-number header by the one with the check boxes. The row height is set on the
    // new header afterwards, since a size set on the old one would be lost with it.
    grdSchueler->setVerticalHeader(new MarkenKopf(grdSchueler));
    grdSchueler->verticalHeader()->setDefaultSectionSize(grdSchueler->fontMetrics().height() + 6);
    // The marks are the grid's selection, so many rows must be able to be selected at the same
    // time.
    grdSchueler->setSelectionMode(QAbstractItemView::MultiSelection);
    grdSchueler->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSchueler->setReadOnly(true);
    // The filter sees key presses before the view does, so eventFilter can move the dataset itself
    // and keep the view from moving its cell as well.
    grdSchueler->installEventFilter(this);
    // The corner above the marks marks every row when none is marked and takes the marks away
    // otherwise, as the list's commands do; Qt's select-all stays off.
    for (auto *ecke : grdSchueler->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (qstrcmp(ecke->metaObject()->className(), "QTableCornerButton") == 0) {
            ecke->setObjectName(QStringLiteral("btnMarkenEcke"));
            // Cuts the button's connection to the table's select-all. If it stayed, a click would
            // select the rows in addition to running MarkenEckeKlicken.
            disconnect(ecke, nullptr, grdSchueler, nullptr);
            connect(ecke, &QAbstractButton::clicked, this, [this] { MarkenEckeKlicken(); });
        }
    mnuSchueler = new QMenu(grdSchueler);
    mnuSchueler->setObjectName(QStringLiteral("mnuSchueler"));
    grdSchueler->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position arrives in viewport coordinates, hence the mapping through
    // the viewport. An empty menu is not opened.
    connect(grdSchueler, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (!mnuSchueler->isEmpty())
            mnuSchueler->popup(grdSchueler->viewport()->mapToGlobal(p));
    });
    haupt->addWidget(grdSchueler, 1);

    navSchueler = new QToolBar(this);
    navSchueler->setObjectName(QStringLiteral("navSchueler"));
    navSchueler->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Creates one navigator action with its button. The kind is captured by value because the
    // click comes long after aufbauen has returned. The tool button exists only once the action
    // has been added, so it is named last.
    auto knopf = [&](QAction *&aktion, const char *name, const char *aktionsName, const QString &text,
                     const QString &tipp, TSchuelerNavAktion art) {
        aktion = new QAction(text, this);
        aktion->setObjectName(QString::fromLatin1(aktionsName));
        aktion->setToolTip(tipp);
        connect(aktion, &QAction::triggered, this, [this, art] { navAusfuehren(art); });
        navSchueler->addAction(aktion);
        navSchueler->widgetForAction(aktion)->setObjectName(QString::fromLatin1(name));
    };
    knopf(actSchuelerInsert, "btnSchuelerInsert", "actSchuelerInsert", QStringLiteral("+"),
          QStringLiteral("Neuen Schüler aufnehmen"), TSchuelerNavAktion::Insert);
    knopf(actSchuelerDelete, "btnSchuelerDelete", "actSchuelerDelete", QStringLiteral("−"),
          QStringLiteral("Löschmarkierung setzen"), TSchuelerNavAktion::Delete);
    knopf(actSchuelerEdit, "btnSchuelerEdit", "actSchuelerEdit", QStringLiteral("✎"),
          QStringLiteral("Bearbeiten"), TSchuelerNavAktion::Edit);
    knopf(actSchuelerPost, "btnSchuelerPost", "actSchuelerPost", QStringLiteral("✓"),
          QStringLiteral("Speichern"), TSchuelerNavAktion::Post);
    knopf(actSchuelerCancel, "btnSchuelerCancel", "actSchuelerCancel", QStringLiteral("✗"),
          QStringLiteral("Abbrechen"), TSchuelerNavAktion::Cancel);
    knopf(actSchuelerRefresh, "btnSchuelerRefresh", "actSchuelerRefresh", QStringLiteral("↻"),
          QStringLiteral("Aktualisieren"), TSchuelerNavAktion::Refresh);
    haupt->addWidget(navSchueler);
}

// Administrators pass without a look at the single right. Callbacks that are not set count as no
// right, so before the host is connected each check fails.
bool TSchuelerListe::darf(int recht) const
{
    if (m_host.IsAdmin && m_host.IsAdmin())
        return true;
    return m_host.Darf && m_host.Darf(recht);
}

// A new student needs both rights. The navigator's button and the Insert action share this check,
// so that button and key follow the same rule.
bool TSchuelerListe::aufnahmenErlaubt() const
{
    return darf(11) && darf(12);
}

// The host can supply the date; otherwise the system date counts. aufnahmeVorbereiten uses its
// month for the admission presets.
QDate TSchuelerListe::heute() const
{
    return m_host.Heute ? m_host.Heute() : QDate::currentDate();
}

// The order matters: m_einrichtung is stored first because the lookups and the first read use it,
// and the statuses and lookup boxes are filled before that read because they form its condition.
// The query may be null; the grid then stays without data and the navigator's actions are off.
void TSchuelerListe::Einrichten(TSchueler *schueler, const TSchuelerListeEinrichtung &einrichtung)
{
    m_schueler = schueler;
    m_einrichtung = einrichtung;

    // Status catalogue of the server: one item per status, the number as the item's data.
    QList<std::pair<int, QString>> katalog;
    if (rest::DM_REST && rest::DM_REST->mtblSchuelerStatus) {
        db::Dataset *t = rest::DM_REST->mtblSchuelerStatus;
        const int k = t->fieldIndex(QStringLiteral("schluessel"));
        const int x = t->fieldIndex(QStringLiteral("text"));
        if (k >= 0 && x >= 0)
            for (int r = 0; r < t->recordCount(); ++r) {
                bool ok = false;
                // The key arrives as text. Rows whose key is not a whole number are left out,
                // since the number is what the filter works with: " 2 " becomes 2, an empty key is
                // skipped.
                const int nummer = t->rowValue(r, k).toString().trimmed().toInt(&ok);
                if (ok)
                    katalog.append({nummer, t->rowValue(r, x).toString()});
            }
    }
    TSchnellfilterAuswahl auswahl;
    auswahl.Stati = StatusListeAufbauen(katalog, einrichtung.ExterneWieAktive);
    setSchnellfilterAuswahl(auswahl);
    lookupsFuellen();

    if (einrichtung.Breiten) {
        bool ok = false;
        // Without a stored width the status pane gets half of the filter panel, but at least 100
        // pixels: 640 gives 320, while 150 gives 100 instead of 75.
        const int standard = std::max(100, pnlSchuelerFilterS2->width() / 2);
        const int breite =
            einrichtung.Breiten
                ->GetPropertyValue(einrichtung.FensterName, QString::fromLatin1(kStatusFilterBreite),
                                   QString::number(standard), true, TPropertyHolder::ftInteger)
                .toInt(&ok);
        // The lookup side gets the rest, with a minimum of 100. A splitter 600 wide with a stored
        // 200 gives {200, 400}; a stored 550 gives {550, 100}, which QSplitter then scales to the
        // space it has.
        if (ok && breite > 0)
            spltSchuelerFilterS2->setSizes({breite, std::max(100, spltSchuelerFilterS2->width() - breite)});
    }

    db::Query *q = schueler ? schueler->Datenquelle() : nullptr;
    grdSchueler->setDataset(q);
    if (auto *model = grdSchueler->model()) {
        // Qt drops the selection when a model is reset, so the ticks are set again from the IDs in
        // m_marken. Replaced rows are handled in the same way.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { markenWiederherstellen(); });
        if (auto *daten = grdSchueler->datasetModel())
            connect(daten, &db::DatasetModel::rowsReplaced, this, [this] { markenWiederherstellen(); });
        connect(grdSchueler->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this](const QItemSelection &s, const QItemSelection &d) {
                    grdSchuelerSelectedRowsItemChanged(s, d);
                });
    }
    // The navigator's buttons follow the list's state like a data navigator.
    m_quelle.reset();
    if (q) {
        m_quelle = std::make_unique<db::DataSource>();
        m_quelle->setDataset(q);
        connect(m_quelle.get(), &db::DataSource::stateChanged, this, [this] { navigatorAnpassen(); });
        connect(m_quelle.get(), &db::DataSource::datasetEvent, this, [this] { navigatorAnpassen(); });
    }
    // A query that is already open keeps its rows; the first read happens here only when nothing
    // has been read yet.
    if (q && !q->isActive())
        ZeigeSchuelerListe();
    navigatorAnpassen();
    const bool grundschule = einrichtung.SchulForm == sfG;
    const bool berufskolleg = einrichtung.SchulForm == sfBK || einrichtung.SchulForm == sfSB;
    // The default columns come before the field selector is created, so the selector starts from a
    // grid that is already laid out.
    standardSpalten(grundschule, berufskolleg);
    // A repeated call would otherwise leave the old menu entry beside the new one. The action is
    // deleted before the selector it was created for.
    delete m_felderAktion;
    m_felderAktion = nullptr;
    m_felder.reset();
    if (einrichtung.GridLayouts && q) {
        m_felder =
            ui::CreateMainGridFieldSelector(grdSchueler, einrichtung.FensterName, grundschule, berufskolleg);
        m_felderAktion = ui::AddFieldSelectorMenuEntry(mnuSchueler, m_felder.get(), this);
    }
    // A query that was open before the connections above were made has not triggered them, so the
    // ticks are set once explicitly.
    markenWiederherstellen();
}

// Switches the list from the quick filter to the category filter. From here on m_kategorie being
// set decides how btnStArtSearchClick finds the filter type and which condition ZeigeSchuelerListe
// uses.
void TSchuelerListe::KategorieFilterEinrichten(const TSchuelerFilterQuellen &quellen)
{
    // Without this reset, make_unique would build the new panel while the old one still sits in
    // the slot, because the assignment destroys the old object last.
    m_kategorie.reset();
    m_kategorie = std::make_unique<TKategorieFilterPanel>(pnlSchuelerFilter, this);
    // The first callback marks the choice as changed. The second runs the search, but only when a
    // change is pending, so calling it on an unchanged filter does not read the list again.
    m_kategorie->Einrichten(
        quellen, [this] { btnStArtSearch->setEnabled(true); },
        [this] {
            if (btnStArtSearch->isEnabled())
                btnStArtSearchClick();
        });
    pnlSchuelerFilterS2->hide();
    pnlSchuelerFilter->show();
}

void TSchuelerListe::standardSpalten(bool grundschule, bool berufskolleg)
{
    // The grid's own columns are the offered fields in their order: what a user without a
    // stored choice sees.
    db::DatasetModel *model = grdSchueler->datasetModel();
    if (!model)
        return;
    // This selector has no grid; it serves just as the source of the field names and titles on
    // offer for the school form.
    TGridFieldSelector felder(nullptr, QString(), false);
    felder.AddMainWindowFields(grundschule, berufskolleg);
    static const QHash<QString, int> breiten{{QStringLiteral("NachVorname"), 150},
                                             {QStringLiteral("Zusatz"), 150},
                                             {QStringLiteral("StatusText"), 75},
                                             {QStringLiteral("Klasse"), 75},
                                             {QStringLiteral("TSO"), 75},
                                             {QStringLiteral("Geburtsdatum"), 75},
                                             {QStringLiteral("GeschlechtText"), 50},
                                             {QStringLiteral("ASDSchulgliederung"), 65},
                                             {QStringLiteral("FachKlasseKrz"), 65},
                                             {QStringLiteral("FachKlassenSchluessel"), 65},
                                             {QStringLiteral("InternJahrgang"), 65},
                                             {QStringLiteral("ReligionAbk"), 75},
                                             {QStringLiteral("PLZ"), 50}};
    QHeaderView *kopf = grdSchueler->horizontalHeader();
    QList<int> gezeigt;
    const QStringList namen = felder.AvailableFieldNames();
    const QStringList titel = felder.AvailableFieldTitles();
    for (int i = 0; i < namen.size(); ++i) {
        const int c = model->columnForField(namen[i]);
        // A field the query does not deliver gives -1 and is passed over, as is a second field
        // that leads to a column already placed.
        if (c < 0 || gezeigt.contains(c))
            continue;
        gezeigt << c;
        grdSchueler->setColumnTitle(namen[i], titel.value(i));
        kopf->setSectionHidden(c, false);
        // The target is a visual position: after the third field has been added, gezeigt holds
        // three entries and the column moves to position 2. The remaining columns are pushed to
        // the right and hidden below.
        kopf->moveSection(kopf->visualIndex(c), int(gezeigt.size()) - 1);
        kopf->resizeSection(c, breiten.value(namen[i], 100));
    }
    for (int c = 0; c < kopf->count(); ++c)
        if (!gezeigt.contains(c))
            kopf->setSectionHidden(c, true);
}

// Fills the lookup boxes from the data module and counts schools forms, departments and locations
// on the way, because those counts decide which rows the form shows. Without DM1 the counts stay 0
// and the boxes keep their content, which is then cleared of any choice.
void TSchuelerListe::lookupsFuellen()
{
    const int abschnitt = m_einrichtung.AktAbschnittID;
    QString einzigeGliederung;
    int anzahlSF = 0, anzahlAbt = 0, anzahlTSO = 0;
    if (DM1) {
        // The visible classes of the current term by name; typed lists and patterns stay possible.
        db::Dataset *klassen = DM1->qryKlassen;
        // A column that is missing gives -1, and the filter below then skips that condition
        // instead of rejecting each class.
        const int sja = klassen ? klassen->fieldIndex(QStringLiteral("Schuljahresabschnitts_ID")) : -1;
        const int sichtbar = klassen ? klassen->fieldIndex(QStringLiteral("Sichtbar")) : -1;
        TLookupZeilen kl = abfrageZeilen(klassen, "Klasse", "Klasse", [&](int r) {
            return (abschnitt <= 0 || sja < 0 || klassen->rowValue(r, sja).toInt() == abschnitt) &&
                   (sichtbar < 0 || klassen->rowValue(r, sichtbar).toString() == QLatin1String("+"));
        });
        std::sort(kl.begin(), kl.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
        // unique removes only neighbours, so the sort above is required: 5b, 5a, 5a becomes 5a,
        // 5b. Key and text are both the class name here, so no key is lost with a duplicate.
        kl.erase(std::unique(kl.begin(), kl.end(),
                             [](const auto &a, const auto &b) { return a.second == b.second; }),
                 kl.end());
        lookupFuellen(ledAuswKlasse, kl);

        if (db::Connection *c = DM1->qrySchueler ? DM1->qrySchueler->connection() : nullptr) {
            // The grade levels are kept in the member because KursListeFuellen, the quick filter's
            // condition and aufnahmeVorbereiten translate names and codes with them later.
            m_jahrgaenge = JahrgaengeLesen(*c);
            TLookupZeilen jg;
            for (const TJahrgangEintrag &j : m_jahrgaenge)
                if (!j.InternKrz.isEmpty())
                    jg.append({j.InternKrz, j.InternKrz});
            lookupFuellen(lcbxAuswJG, jg);
            db::ResultSet rs;
            TLookupZeilen kurse;
            if (c->select(QStringLiteral("select ID, KurzBez from Kurse where Schuljahresabschnitts_ID=? "
                                         "order by KurzBez"),
                          rs, {abschnitt}))
                for (const QVariantList &row : rs.rows)
                    if (!row.value(1).toString().isEmpty())
                        kurse.append({row.value(0), row.value(1).toString()});
            lookupFuellen(lcbxAuswKurs, kurse);
        }
        const TLookupZeilen sf = abfrageZeilen(DM1->qryEigeneSchule_SF, "SGL", "Schulform");
        anzahlSF = int(sf.size());
        // With exactly one entry the choice is clear, so aufnahmeVorbereiten can preset it for a
        // new student. With none or several the preset stays empty.
        if (anzahlSF == 1)
            einzigeGliederung = sf.first().first.toString();
        lookupFuellen(lcbxAuswSGL, sf);
        lookupFuellen(lcbxAuswFachkl, abfrageZeilen(DM1->qryEigeneSchule_Fachklassen, "ID", "Bezeichnung"));
        db::Dataset *abt = DM1->qryEigeneSchule_Abteilung;
        const int abtSja = abt ? abt->fieldIndex(QStringLiteral("Schuljahresabschnitts_ID")) : -1;
        const TLookupZeilen abteilungen = abfrageZeilen(abt, "ID", "Bezeichnung", [&](int r) {
            return abschnitt <= 0 || abtSja < 0 || abt->rowValue(r, abtSja).toInt() == abschnitt;
        });
        anzahlAbt = int(abteilungen.size());
        lookupFuellen(lcbxAuswAbteilung, abteilungen);
        const TLookupZeilen tso = abfrageZeilen(DM1->qryTSO, "AdrMerkmal", "AdrMerkmal");
        anzahlTSO = int(tso.size());
        lookupFuellen(lcbxAuswStandort, tso);
    }
    m_einzigeGliederung = einzigeGliederung;
    const TSchnellfilterZeilen zeilen =
        SchnellfilterZeilen(m_einrichtung.SchulForm, anzahlSF, anzahlAbt, anzahlTSO);
    lookupZeileZeigen(lcbxAuswFachkl, zeilen.Fachklasse);
    lookupZeileZeigen(lcbxAuswSGL, zeilen.Schulgliederung);
    lookupZeileZeigen(lcbxAuswAbteilung, zeilen.Abteilung);
    lookupZeileZeigen(lcbxAuswStandort, zeilen.Standort);
    SchnellfilterAuswahlLeeren();
    // Filling the boxes can emit currentTextChanged and so enable the button. Nothing was chosen
    // by the user, so no search is left pending.
    btnStArtSearch->setEnabled(false);
}

void TSchuelerListe::KursListeFuellen()
{
    // 2 every course of the term, 1 those without grade level, 0 those of the chosen grade levels
    TKurs *kurse = KursObjekt();
    // Without a host callback the list offers all courses of the term. A value outside 0 to 2
    // leaves the box as it was.
    const int taste = m_host.SchnellfilterTaste ? m_host.SchnellfilterTaste() : 2;
    db::Query *q = kurse ? kurse->Datenquelle() : nullptr;
    if (!q || taste < 0 || taste > 2)
        return;
    const QString jahrgaenge = taste == 2   ? QStringLiteral("$")
                               : taste == 1 ? QStringLiteral("-1")
                                            : JahrgangsIDsAusAuswahl(lcbxAuswJG->currentText(), m_jahrgaenge);
    kurse->SetzeFilter(m_einrichtung.AktAbschnittID, jahrgaenge, QString(), QString());
    TLookupZeilen zeilen;
    const int id = q->fieldIndex(QStringLiteral("ID")), text = q->fieldIndex(QStringLiteral("KurzBez"));
    for (int r = 0; q->isActive() && id >= 0 && text >= 0 && r < q->recordCount(); ++r)
        if (!q->rowValue(r, text).toString().isEmpty())
            zeilen.append({q->rowValue(r, id), q->rowValue(r, text).toString()});
    std::sort(zeilen.begin(), zeilen.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    // The choice is remembered by key, because refilling the box discards its current index. A
    // course that is no longer offered gives -1 from findData, which max turns into 0, the empty
    // row.
    const QVariant gewaehlt = lcbxAuswKurs->currentData();
    // Merely opening the box must not count as a changed filter, so its signals are held back
    // while it is rebuilt.
    const QSignalBlocker block(lcbxAuswKurs);
    lookupFuellen(lcbxAuswKurs, zeilen);
    lcbxAuswKurs->setCurrentIndex(std::max(0, lcbxAuswKurs->findData(gewaehlt)));
}

void TSchuelerListe::lookupZeileZeigen(QComboBox *box, bool sichtbar)
{
    box->setVisible(sichtbar);
    // Hiding the box alone would leave its label standing in the form, so the label of the same
    // row follows.
    if (auto *form = qobject_cast<QFormLayout *>(box->parentWidget()->layout()))
        if (QWidget *label = form->labelForField(box))
            label->setVisible(sichtbar);
}

// Takes the choice from the widgets as a plain value. Class and grade level are free text and go
// in trimmed; the other boxes give text and key, and without a choice the key is an invalid
// QVariant.
TSchnellfilterAuswahl TSchuelerListe::SchnellfilterAuswahl() const
{
    TSchnellfilterAuswahl a;
    for (int i = 0; i < clbxStatusAusw->count(); ++i) {
        const QListWidgetItem *item = clbxStatusAusw->item(i);
        a.Stati.append({item->data(Qt::UserRole).toInt(), item->text(), item->checkState() == Qt::Checked});
    }
    a.Klassen = ledAuswKlasse->currentText().trimmed();
    a.Jahrgaenge = lcbxAuswJG->currentText().trimmed();
    auto wahl = [](const QComboBox *box, QString &text, QVariant &schluessel) {
        text = lookupText(box);
        schluessel = text.isEmpty() ? QVariant() : box->currentData();
    };
    wahl(lcbxAuswKurs, a.KursText, a.Kurs);
    wahl(lcbxAuswSGL, a.SGLText, a.SGL);
    wahl(lcbxAuswFachkl, a.FachklasseText, a.Fachklasse);
    wahl(lcbxAuswAbteilung, a.AbteilungText, a.Abteilung);
    wahl(lcbxAuswStandort, a.StandortText, a.Standort);
    return a;
}

// Writes a choice back into the widgets without making it look like user input: signals are
// blocked, and the search button gets back the state it had on entry. The caller enables the
// button itself when a search is due.
void TSchuelerListe::setSchnellfilterAuswahl(const TSchnellfilterAuswahl &a)
{
    const bool frei = btnStArtSearch->isEnabled();
    {
        const QSignalBlocker block(clbxStatusAusw);
        // The items stay when only the ticks change (same statuses in the same order).
        bool gleich = clbxStatusAusw->count() == a.Stati.size();
        for (int i = 0; gleich && i < a.Stati.size(); ++i)
            gleich = clbxStatusAusw->item(i)->data(Qt::UserRole).toInt() == a.Stati[i].Nummer;
        if (!gleich) {
            clbxStatusAusw->clear();
            for (const TStatusEintrag &s : a.Stati) {
                auto *item = new QListWidgetItem(s.Text, clbxStatusAusw);
                item->setData(Qt::UserRole, s.Nummer);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            }
        }
        // The index fits in both cases, because the items either matched the statuses one by one
        // or have just been rebuilt from them.
        for (int i = 0; i < a.Stati.size(); ++i)
            clbxStatusAusw->item(i)->setCheckState(a.Stati[i].Angehakt ? Qt::Checked : Qt::Unchecked);
        if (!gleich)
            statusListeHoehe();
    }
    auto setzeText = [](QComboBox *box, const QString &text) {
        const QSignalBlocker block(box);
        // An unknown text falls back to the empty row, but an editable box still shows it: "5a,5b"
        // is no item, yet it has to survive. The edit text is set after the index because changing
        // the index overwrites it.
        const int i = text.isEmpty() ? 0 : box->findText(text);
        if (box->isEditable()) {
            box->setCurrentIndex(i >= 0 ? i : 0);
            box->setEditText(text);
        } else {
            box->setCurrentIndex(i >= 0 ? i : 0);
        }
    };
    setzeText(ledAuswKlasse, a.Klassen);
    setzeText(lcbxAuswJG, a.Jahrgaenge);
    setzeText(lcbxAuswKurs, a.KursText);
    setzeText(lcbxAuswSGL, a.SGLText);
    setzeText(lcbxAuswFachkl, a.FachklasseText);
    setzeText(lcbxAuswAbteilung, a.AbteilungText);
    setzeText(lcbxAuswStandort, a.StandortText);
    btnStArtSearch->setEnabled(frei);
}

void TSchuelerListe::statusListeHoehe()
{
    // As high as its items, the pane as high as the larger of the list and the lookup rows.
    const int zeile = clbxStatusAusw->count() > 0 ? clbxStatusAusw->sizeHintForRow(0) : 0;
    // Takes the first row's height for each item: 10 items of 18 pixels with a frame of 1 give 180
    // + 2 + 10 = 192. An empty list keeps just the frame and the margin.
    clbxStatusAusw->setFixedHeight(clbxStatusAusw->count() * zeile + 2 * clbxStatusAusw->frameWidth() + 10);
    // Maximum stops the panel from growing beyond its size hint, so extra height goes to the grid.
    pnlSchuelerFilterS2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

// Each lamp is tied to its own value, so at most one of them is on. The condition's text goes with
// the red marker alone and is emptied for the other states, so no old text is left behind.
void TSchuelerListe::lampeSetzen(TFilterLampe lampe)
{
    m_lampe = lampe;
    imgFilterG->setVisible(lampe == TFilterLampe::Gruen);
    imgFilterY->setVisible(lampe == TFilterLampe::Gelb);
    pnlFilterMarker->setVisible(lampe == TFilterLampe::Rot);
    lblFilterMarker->setText(lampe == TFilterLampe::Rot && m_schueler ? m_schueler->BedingungText()
                                                                      : QString());
}

// Applies the current filter and reads the list. The result is that of Lese_Daten, or -1 when
// there is no student object yet. Callers save a pending edit beforehand; this method does not
// check for one.
int TSchuelerListe::ZeigeSchuelerListe()
{
    if (isHidden())
        show();
    if (m_host.FotoVerbergen)
        m_host.FotoVerbergen();
    if (m_host.ResetStandardPage)
        m_host.ResetStandardPage();
    // The choice counts as applied from here on, so code that runs during the read and tests the
    // button does not start a second search.
    btnStArtSearch->setEnabled(false);
    grdSchueler->setFocus();
    if (!m_schueler)
        return -1;

    TSchnellfilterKontext kontext;
    kontext.Typ = m_schueler->FilterTyp();
    kontext.ExterneWieAktive = m_einrichtung.ExterneWieAktive;
    kontext.StatistikFehlerIDs = m_schueler->StatistikFehlerIDs;
    kontext.AktSchuljahr = m_einrichtung.AktSchuljahr;
    // The category filter replaces the quick filter for these three types only. Other types, such
    // as an individual filter, take the branch below even when the category panel exists.
    if (m_kategorie && m_kategorie->Filter() &&
        (kontext.Typ == ftNoFilter || kontext.Typ == ftStandard || kontext.Typ == ftSimple)) {
        // The checked categories are the list's condition, their values bound.
        TSchuelerFilter *f = m_kategorie->Filter();
        // The checked categories have to be applied before FilterCondition is used. A list without
        // a filter type is then treated as the standard one.
        f->APply();
        const TFilterTyp typ = kontext.Typ == ftNoFilter ? ftStandard : kontext.Typ;
        f->FilterCondition().setzeIn(*m_schueler);
        m_schueler->setFilterTyp(typ);
        m_schueler->setBedingungText(typ == ftStandard ? m_schueler->StandardBedingungText()
                                                       : f->HintShort());
    } else {
        const TSchnellfilterErgebnis erg =
            SchnellfilterAnwenden(kontext, SchnellfilterAuswahl(), m_jahrgaenge);
        SchnellfilterUebernehmen(*m_schueler, erg);
        // Gesetzt says that the choice itself was changed, so it is shown again in the widgets.
        // This does not enable the search button.
        if (erg.Gesetzt)
            setSchnellfilterAuswahl(erg.Auswahl);
    }
    lampeSetzen(FilterLampe(m_schueler->FilterTyp()));

    int ergebnis = -1;
    {
        // Selection changes during the read come from rows being replaced and not from the user.
        // With the flag set, the handler ignores them, and the IDs in m_marken outlast the read.
        m_markenSetzen = true;
        ergebnis = m_schueler->Lese_Daten();
        m_markenSetzen = false;
    }
    // A condition the database refused was replaced by the standard one while reading.
    lampeSetzen(FilterLampe(m_schueler->FilterTyp()));
    const TFilterAnsicht ansicht =
        FilterAnsicht(TFilterAnsichtModus::Schuelerliste, m_schueler->FilterTyp(), !m_kategorie);
    if (ansicht.Aendern) {
        pnlSchuelerFilterS2->setVisible(ansicht.Schnellfilter2);
        // The slot is shown only when a category panel exists, since it would otherwise be an
        // empty area.
        pnlSchuelerFilter->setVisible(ansicht.Schnellfilter1 && m_kategorie);
    }
    markenWiederherstellen();
    // Disabled once more, so that a change signalled during the read does not leave a search
    // pending for a list that is already up to date.
    btnStArtSearch->setEnabled(false);
    if (ergebnis >= 0 && m_host.ListeNeuGelesen)
        m_host.ListeNeuGelesen();
    return ergebnis;
}

// Translates row numbers into student IDs, one result per input row. A row outside the list, or a
// query that is closed or lacks the ID column, gives 0: for 50 rows, {0, 99} gives the first
// student's ID and 0.
QList<qint32> TSchuelerListe::zeilenIDs(const QList<int> &zeilen) const
{
    QList<qint32> ids;
    ids.reserve(zeilen.size());
    db::Dataset *q = grdSchueler->dataset();
    const int id = q && q->isActive() ? q->fieldIndex(QStringLiteral("ID")) : -1;
    const int anzahl = id >= 0 ? q->recordCount() : 0;
    for (int z : zeilen)
        ids << (z >= 0 && z < anzahl ? qint32(q->rowValue(z, id).toLongLong()) : 0);
    return ids;
}

// 0 stands for "no current student", be it a closed or empty list or a missing ID column. Callers
// test for it.
qint64 TSchuelerListe::aktuelleID() const
{
    db::Dataset *q = grdSchueler->dataset();
    if (!q || !q->isActive() || q->isEmpty())
        return 0;
    db::Field *f = q->findField(QStringLiteral("ID"));
    return f ? f->asLargeInt() : 0;
}

QList<qint32> TSchuelerListe::markierteZeilenIDs() const
{
    QList<qint32> ids;
    QItemSelectionModel *auswahl = grdSchueler->selectionModel();
    QAbstractItemModel *model = grdSchueler->model();
    if (!auswahl || !model)
        return ids;
    QList<int> zeilen;
    for (const QItemSelectionRange &r : auswahl->selection())
        for (int z = r.top(); z <= r.bottom(); ++z)
            zeilen << z;
    // Ranges come in the order of selection, so the rows are sorted into list order and freed of
    // duplicates: the ranges 7 to 8 and 2 to 2 give 2, 7, 8.
    std::sort(zeilen.begin(), zeilen.end());
    zeilen.erase(std::unique(zeilen.begin(), zeilen.end()), zeilen.end());
    for (qint32 id : zeilenIDs(zeilen))
        if (id > 0)
            ids << id;
    return ids;
}

// Rebuilds the grid's selection from m_marken, which is the authority on what is marked. It has to
// follow each change made directly in m_marken and each exchange of the rows, because the
// selection holds row numbers while the marks hold IDs.
void TSchuelerListe::markenWiederherstellen()
{
    QItemSelectionModel *auswahl = grdSchueler->selectionModel();
    db::Dataset *q = grdSchueler->dataset();
    if (!auswahl || !q || !q->isActive())
        return;
    // The IDs are collected in row order, so a position in this list is also the row number that
    // the model expects.
    QList<qint32> listenIDs;
    listenIDs.reserve(q->recordCount());
    const int id = q->fieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < q->recordCount() && id >= 0; ++r)
        listenIDs << qint32(q->rowValue(r, id).toLongLong());
    QItemSelection neu;
    const int letzteSpalte = std::max(0, grdSchueler->model()->columnCount() - 1);
    // Neighbouring rows as one range: a selection of thousands of single rows makes the selection
    // model merge them one by one (seconds when every row of a large list is marked).
    const auto zeilen = m_marken.MarkierungenAktualisieren(listenIDs);
    for (qsizetype i = 0; i < zeilen.size();) {
        qsizetype j = i;
        // Joins consecutive row numbers: 2, 3, 4, 9 become the ranges 2 to 4 and 9 to 9. The first
        // loop step ends on the last member of the run, and i continues behind it.
        while (j + 1 < zeilen.size() && zeilen[j + 1] == zeilen[j] + 1)
            ++j;
        neu.select(grdSchueler->model()->index(zeilen[i], 0), grdSchueler->model()->index(zeilen[j], letzteSpalte));
        i = j + 1;
    }
    // The earlier value is put back instead of false, because this method can run during a read in
    // ZeigeSchuelerListe, which has already set the flag and still needs it.
    const bool vorher = m_markenSetzen;
    m_markenSetzen = true;
    auswahl->select(neu, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_markenSetzen = vorher;
    // The header takes its ticks from the selection but is a separate widget, so it has to be told
    // to repaint.
    grdSchueler->verticalHeader()->viewport()->update();
    markenMelden();
}

void TSchuelerListe::SchuelerMarkieren(bool alle)
{
    db::Dataset *q = grdSchueler->dataset();
    if (!q || !q->isActive())
        return;
    if (m_host.ResetStandardPage)
        m_host.ResetStandardPage();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int id = q->fieldIndex(QStringLiteral("ID"));
    QList<qint32> ids;
    ids.reserve(q->recordCount());
    for (int r = 0; r < q->recordCount() && id >= 0; ++r)
        ids << qint32(q->rowValue(r, id).toLongLong());
    // The change is made in m_marken and then carried to the grid in one go. Selecting the rows in
    // the grid directly would send them through the selection handler instead.
    m_marken.ListeMarkieren(ids, !alle);
    markenWiederherstellen();
    q->first();
    QApplication::restoreOverrideCursor();
    if (m_host.SchuelerNameZeigen)
        m_host.SchuelerNameZeigen();
}

void TSchuelerListe::MarkierungAufheben()
{
    // The store has to be emptied first, because the next call sets the ticks from it; clearing
    // the grid alone would bring them back at the next restore.
    m_marken.Leeren();
    markenWiederherstellen();
}

void TSchuelerListe::MarkenEckeKlicken()
{
    // the window's entries when it put them into the pop-up, so it hears of the change
    const bool alle = m_marken.Anzahl() == 0;
    // The entry must be a child of the pop-up menu to be found. If it is missing or disabled, the
    // marks are changed directly, so the corner also works without the window's menu.
    if (QAction *a = mnuSchueler->findChild<QAction *>(alle ? QStringLiteral("mnuAuswahlAlle")
                                                            : QStringLiteral("mnuAuswahlAufheben"));
        a && a->isEnabled()) {
        a->trigger();
        return;
    }
    if (alle)
        SchuelerMarkieren(true);
    else
        MarkierungAufheben();
}

// The same test lets aufnahmeVorbereiten skip its dialog, so the answer tells whether the next new
// student is admitted with the remembered data.
bool TSchuelerListe::AufnahmeArtGemerkt() const
{
    return m_schueler && m_schueler->NeuaufnahmeDaten.Aufnahmeart != aaUnbestimmt && !FSchuljahrNachfragen;
}

void TSchuelerListe::markenMelden()
{
    if (m_host.FilterMarkiertFreigeben)
        m_host.FilterMarkiertFreigeben(m_marken.Anzahl() > 0);
    if (m_host.MarksChanged)
        m_host.MarksChanged();
}

void TSchuelerListe::grdSchuelerSelectedRowsItemChanged(const QItemSelection &selected,
                                                        const QItemSelection &deselected)
{
    // Repainted before the checks below, so that the ticks also follow changes the code makes
    // itself.
    grdSchueler->verticalHeader()->viewport()->update();
    // Only the user's own changes may reach m_marken. Restored marks, automatic mode and a list
    // without a current student are left out.
    if (m_markenSetzen || !m_schueler || m_schueler->Automatic || aktuelleID() == 0)
        return;
    // The rows of a selection, each once, in the order they appear.
    auto zeilen = [](const QItemSelection &s) {
        QList<int> z;
        QSet<int> gesehen;
        for (const QItemSelectionRange &r : s)
            for (int i = r.top(); i <= r.bottom(); ++i)
                if (s.size() == 1 || !gesehen.contains(i)) {
                    gesehen.insert(i);
                    z << i;
                }
        return z;
    };
    m_marken.HinzufuegenAlle(zeilenIDs(zeilen(selected)));
    QList<int> weg;
    for (int z : zeilen(deselected))
        if (!grdSchueler->selectionModel()->isRowSelected(z, QModelIndex()))
            weg << z;
    m_marken.Entfernen(zeilenIDs(weg));
    markenMelden();
}

// Gives the text for the marked students and the current one. The student object's automatic flag
// is put back to its earlier value, since a caller may already have set it.
QString TSchuelerListe::AusgewaehlteSchueler()
{
    const qint64 aktuell = aktuelleID();
    QList<qint32> markiert;
    if (m_schueler) {
        // Reading the rows never moves the list; automatic mode keeps the marks as they are.
        const bool vorher = m_schueler->Automatic;
        m_schueler->Automatic = true;
        markiert = markierteZeilenIDs();
        m_schueler->Automatic = vorher;
    }
    const QString text = AusgewaehlteSchuelerText(markiert, qint32(aktuell));
    if (m_schueler) {
        m_schueler->ResetID();
        m_schueler->WeitereDatenZeigen(aktuell);
    }
    return text;
}

void TSchuelerListe::SchnellfilterAuswahlLeeren()
{
    for (QComboBox *box : {ledAuswKlasse, lcbxAuswJG, lcbxAuswKurs, lcbxAuswSGL, lcbxAuswFachkl,
                           lcbxAuswAbteilung, lcbxAuswStandort}) {
        // Clearing does not touch the search button. Whoever calls this decides whether the
        // cleared choice is to be applied: lookupsFuellen disables the button,
        // SchuelerInAuswahlZeigen enables it.
        const QSignalBlocker block(box);
        box->setCurrentIndex(0);
        // A typed text can stand in the box while its index is already 0. Setting the index again
        // would change nothing then, so the text is emptied separately.
        if (box->isEditable())
            box->setEditText(QString());
    }
}

void TSchuelerListe::SucheFreigeben()
{
    btnStArtSearch->setEnabled(true);
}

void TSchuelerListe::clbxStatusAuswClickCheck()
{
    SucheFreigeben();
    pnlViewTopLeft->update();
}

void TSchuelerListe::btnStArtSearchClick()
{
    // A pending edit of the student is saved first; a refused save keeps the list as it is.
    if (!m_schueler || !m_schueler->ZustandPruefen())
        return;
    if (m_kategorie) {
        m_schueler->setFilterTyp(m_kategorie->IstStandard() ? ftStandard : ftSimple);
        ZeigeSchuelerListe();
        return;
    }
    // A choice that differs from the standard one is a changed quick filter (yellow lamp); the
    // standard kind would put the default statuses back.
    TSchnellfilterAuswahl standard = SchnellfilterAuswahl();
    standard.StandardStatiSetzen(m_einrichtung.ExterneWieAktive);
    standard.LookupsLeeren();
    const TSchnellfilterAuswahl jetzt = SchnellfilterAuswahl();
    bool istStandard = jetzt.Klassen.isEmpty() && jetzt.Jahrgaenge.isEmpty() && jetzt.KursText.isEmpty() &&
                       jetzt.SGLText.isEmpty() && jetzt.FachklasseText.isEmpty() &&
                       jetzt.AbteilungText.isEmpty() && jetzt.StandortText.isEmpty();
    for (int i = 0; istStandard && i < jetzt.Stati.size(); ++i)
        istStandard = jetzt.Stati[i].Angehakt == standard.Stati[i].Angehakt;
    m_schueler->setFilterTyp(istStandard ? ftStandard : ftSimple);
    ZeigeSchuelerListe();
}

// Brings one student into view. "-" stands for a student without a deletion mark: the quick filter
// is set to that status and the lookups are emptied, since a leftover class could still exclude
// the student. For another value the host shows the recycle bin instead.
void TSchuelerListe::SchuelerInAuswahlZeigen(qint64 id, int status, const QString &geloescht)
{
    if (geloescht != QLatin1String("-")) {
        if (m_host.PapierkorbZeigen)
            m_host.PapierkorbZeigen();
    } else {
        TSchnellfilterAuswahl a = SchnellfilterAuswahl();
        a.AufStatusStellen(status);
        setSchnellfilterAuswahl(a);
        SchnellfilterAuswahlLeeren();
        // If the search is refused because a pending edit cannot be saved, the button stays
        // enabled and the new choice remains pending.
        SucheFreigeben();
        btnStArtSearchClick();
    }
    // The row can be found only after the list has been read with the new choice, so this comes
    // last.
    if (db::Dataset *q = grdSchueler->dataset(); q && q->isActive())
        q->locate(QStringLiteral("ID"), id);
}

void TSchuelerListe::NeuaufnahmeAuswahlSicherstellen()
{
    TSchnellfilterAuswahl a = SchnellfilterAuswahl();
    // When the choice needs no change, the method ends here and the list is not read again.
    if (!a.NeuaufnahmeSicherstellen())
        return;
    setSchnellfilterAuswahl(a);
    SucheFreigeben();
    btnStArtSearchClick();
}

bool TSchuelerListe::NeuaufnahmeInAuswahl()
{
    // A pending choice is applied before the ticks are read, because reading the list may itself
    // write a changed choice back into the widgets.
    if (btnStArtSearch->isEnabled())
        btnStArtSearchClick();
    // A status catalogue without new admissions cannot hold a new student.
    for (const TStatusEintrag &s : SchnellfilterAuswahl().Stati)
        if (s.Nummer == 0 && s.Angehakt)
            return true;
    return false;
}

// Fills NeuaufnahmeDaten for the next new student, by the admission dialog where one is registered
// and from the presets otherwise. It returns false only when a registered dialog is left without
// confirming. m_schueler must be set, which navSchuelerBeforeAction checks.
bool TSchuelerListe::aufnahmeVorbereiten()
{
    TAufnahmedaten &d = m_schueler->NeuaufnahmeDaten;
    if (d.Aufnahmeart != aaUnbestimmt && !FSchuljahrNachfragen)
        return true;
    const TAufnahmeVorgabe vorgabe =
        AufnahmeVorgabe(m_einrichtung.SchulForm, heute().month(), d.Aufnahmeart, d.Jahrgang_ID > 0);
    int jahrgang = d.Jahrgang_ID;
    QString asd = d.ASDJahrgang;
    // A grade level chosen for an earlier student stays. Otherwise the suggested code is turned
    // into an ID; if no grade level of the school carries it, the field stays unset.
    if (jahrgang <= 0 && !vorgabe.ASDJahrgang.isEmpty()) {
        if (const int gefunden = JahrgangIDZuASD(vorgabe.ASDJahrgang, m_jahrgaenge); gefunden > 0) {
            jahrgang = gefunden;
            asd = vorgabe.ASDJahrgang;
        }
    }
    QString gliederung = d.Gliederung;
    if (gliederung.isEmpty())
        gliederung = m_einzigeGliederung;

    // This map is both suggestion and answer. Without a registered dialog it stays as it is here,
    // so the code below takes the presets as if they had been confirmed.
    QVariantMap ergebnis{{QStringLiteral("Aufnahmeart"), int(vorgabe.Aufnahmeart)},
                         {QStringLiteral("Jahrgang_ID"), jahrgang},
                         {QStringLiteral("Klasse_ID"), d.Klasse_ID},
                         {QStringLiteral("Gliederung"), gliederung},
                         {QStringLiteral("Merken"), false}};
    QVariantMap args = ergebnis;
    // The dialog writes its answers through this pointer to a local variable, so it has to be
    // finished before the call returns.
    args.insert(QStringLiteral("Ergebnis"), QVariant::fromValue(&ergebnis));
    bool registriert = false;
    const bool ok = mainwindow::StartDialogAufrufen(QString::fromLatin1(DlgAufnahmejahr), args, &registriert);
    if (registriert && !ok)
        return false;

    const auto art = TAufnahmeArt(ergebnis.value(QStringLiteral("Aufnahmeart")).toInt());
    d.Aufnahmeart = art;
    // The configured term is the fallback without a school object. With one, the admission type
    // selects the next term, the one after it, or the current term.
    int sja = m_einrichtung.AktAbschnittID;
    if (EigeneSchuleObj) {
        if (art == aaNaechsterAbschnitt)
            sja = EigeneSchuleObj->NextAbschnittID();
        else if (art == aaUebernaechsterAbschnitt)
            sja = EigeneSchuleObj->NextNextAbschnittID();
        else
            sja = EigeneSchuleObj->AktAbschnittID();
    }
    d.SJA_ID = sja;
    if (SJA_Verwalter && sja > 0)
        d.Jahr = SJA_Verwalter->JahrAusSJA_ID(sja);
    // Only a real answer changes the question flag. With Merken ticked, the next new student skips
    // the dialog through the check at the top; unticked, it is asked again.
    if (registriert)
        FSchuljahrNachfragen = !ergebnis.value(QStringLiteral("Merken")).toBool();
    if (const int jg = ergebnis.value(QStringLiteral("Jahrgang_ID")).toInt(); jg > 0) {
        d.Jahrgang_ID = jg;
        // The code is first taken from the suggestion and then replaced by that of the chosen
        // grade level, so that ID and code agree when the dialog returned a different one.
        d.ASDJahrgang = asd;
        for (const TJahrgangEintrag &j : m_jahrgaenge)
            if (j.ID == jg)
                d.ASDJahrgang = j.ASDJahrgang;
    }
    // 0 or an empty text means "not chosen" and leaves the earlier value in place.
    if (const int kl = ergebnis.value(QStringLiteral("Klasse_ID")).toInt(); kl > 0)
        d.Klasse_ID = kl;
    if (const QString g = ergebnis.value(QStringLiteral("Gliederung")).toString(); !g.isEmpty())
        d.Gliederung = g;
    return true;
}

// Returns true when navAusfuehren is to carry out the dataset operation. Delete and Refresh do
// their whole work here and return false even on success, so false does not mean failure.
bool TSchuelerListe::navSchuelerBeforeAction(TSchuelerNavAktion aktion)
{
    if (!m_schueler)
        return false;
    if (btnStArtSearch->isEnabled())
        btnStArtSearchClick();
    db::Query *q = m_schueler->Datenquelle();
    switch (aktion) {
    case TSchuelerNavAktion::Insert: {
        // Also reached by the Insert key, whatever the button shows.
        if (!aufnahmenErlaubt()) {
            util::MessageDialog(mainwindow::KeineBerechtigung(), util::mtError, util::mbOK);
            return false;
        }
        NeuaufnahmeAuswahlSicherstellen();
        if (!NeuaufnahmeInAuswahl()) {
            util::MessageDialog(QStringLiteral("Neueingaben sind nur möglich, wenn in der aktuellen\n"
                                               "Schülerauswahl die Option \"Neuaufnahme\" enthalten ist"),
                                util::mtInformation, util::mbOK);
            return false;
        }
        if (m_host.ResetStandardPage)
            m_host.ResetStandardPage();
        // Asked last, after rights and filter are settled, so the user does not fill in the
        // admission data for an insert that is then refused.
        if (!aufnahmeVorbereiten())
            return false;
        if (m_host.NameFokussieren)
            m_host.NameFokussieren();
        return true;
    }
    case TSchuelerNavAktion::Delete: {
        // The button only shows with the right; the action checks it again.
        if (!darf(13))
            return false;
        if (util::MessageDialog(
                QStringLiteral("Löschmarkierung für markierte Schüler setzen?\nGelöschte Schüler lassen sich "
                               "über die Auswahl \"Papierkorb zeigen\"\nund die Gruppenoperation "
                               "\"Individualdaten ändern\" zurückholen"),
                util::mtConfirmation, util::mbYesNo) != util::mrYes)
            return false;
        QList<qint32> ids;
        {
            // In automatic mode the selection handler leaves m_marken untouched while the rows are
            // collected. Both this flag and the controls are restored before the list is read
            // again.
            const bool vorher = m_schueler->Automatic;
            m_schueler->Automatic = true;
            if (q)
                q->disableControls();
            ids = markierteZeilenIDs();
            // Without marks the current student is the one to be deleted. With marks the current
            // student is included only if marked as well.
            if (ids.isEmpty() && aktuelleID() > 0)
                ids << qint32(aktuelleID());
            if (q)
                q->enableControls();
            m_schueler->Automatic = vorher;
        }
        if (ids.isEmpty())
            return false;
        QStringList text;
        for (qint32 id : ids)
            text << QString::number(id);
        if (!m_schueler->AusListenLoeschen(text.join(QLatin1Char(',')), true)) {
            if (!m_schueler->LastMessage().isEmpty())
                util::MessageDialog(m_schueler->LastMessage(), util::mtError, util::mbOK);
            return false;
        }
        // The IDs leave m_marken before the list is read again, so the restore does not treat the
        // deleted students as marked.
        m_marken.Entfernen(ids);
        ZeigeSchuelerListe();
        return false;
    }
    case TSchuelerNavAktion::Cancel:
        // Set before navAusfuehren cancels the dataset, so the student object can already see the
        // flag while the cancel runs.
        m_schueler->Canceled = true;
        return true;
    case TSchuelerNavAktion::Refresh: {
        // The student is remembered by ID, because the row number may belong to someone else after
        // the refresh.
        const qint64 id = aktuelleID();
        if (q && q->isActive()) {
            q->refresh();
            if (id > 0)
                q->locate(QStringLiteral("ID"), id);
        }
        markenWiederherstellen();
        return false;
    }
    case TSchuelerNavAktion::Edit:
    case TSchuelerNavAktion::Post:
        return true;
    }
    return true;
}

// Derives the actions from the query's state. During an edit or insert only Post and Cancel are
// on; with an open, empty list Insert and Refresh remain, Insert subject to its rights; with a
// closed query all six are off.
void TSchuelerListe::navigatorAnpassen()
{
    db::Query *q = m_schueler ? m_schueler->Datenquelle() : nullptr;
    const bool offen = q && q->isActive();
    const bool bearbeitet =
        offen && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert);
    const bool zeilen = offen && !q->isEmpty();
    // Off without the right, as the card's own buttons are: a new row could not be filled in
    // without rights 11 and 12.
    actSchuelerInsert->setEnabled(offen && !bearbeitet && aufnahmenErlaubt());
    actSchuelerDelete->setEnabled(zeilen && !bearbeitet && darf(13));
    actSchuelerEdit->setEnabled(zeilen && !bearbeitet && darf(62));
    actSchuelerPost->setEnabled(bearbeitet);
    actSchuelerCancel->setEnabled(bearbeitet);
    actSchuelerRefresh->setEnabled(offen && !bearbeitet);
}

void TSchuelerListe::navAusfuehren(TSchuelerNavAktion aktion)
{
    // m_schueler is tested again because the preparation can read the list and open dialogs. The
    // query is fetched afterwards for the same reason.
    if (!navSchuelerBeforeAction(aktion) || !m_schueler)
        return;
    db::Query *q = m_schueler->Datenquelle();
    if (!q || !q->isActive())
        return;
    switch (aktion) {
    case TSchuelerNavAktion::Insert:
        q->insert();
        break;
    case TSchuelerNavAktion::Edit:
        actSchuelerBearbeitenExecute();
        break;
    case TSchuelerNavAktion::Post:
        q->post();
        break;
    case TSchuelerNavAktion::Cancel:
        q->cancel();
        break;
    // Both have been completed in navSchuelerBeforeAction, which returns false for them, so there
    // is nothing left to do here.
    case TSchuelerNavAktion::Delete:
    case TSchuelerNavAktion::Refresh:
        break;
    }
}

void TSchuelerListe::actSchuelerBearbeitenExecute()
{
    if (!m_schueler || !darf(62))
        return;
    // An empty list has no row to edit, so the request is dropped without a message.
    if (db::Query *q = m_schueler->Datenquelle(); q && q->isActive() && !q->isEmpty())
        q->edit();
}

// Returns true when the input may go on. The check applies only while a new row is being inserted
// and PruefeName is set.
bool TSchuelerListe::DoppelteNeuaufnahmePruefen()
{
    if (!m_schueler || !m_schueler->PruefeName)
        return true;
    db::Query *q = m_schueler->Datenquelle();
    if (!q || q->state() != db::DatasetState::Insert)
        return true;
    qint64 vorhanden = 0;
    const bool abbrechen = m_schueler->ExistiertSchon(vorhanden);
    // Two results stop the admission: the user's abort, or an existing student whose ID comes back
    // in vorhanden. Either way the new row is discarded and false is returned.
    if (!abbrechen && vorhanden <= 0)
        return true;
    q->cancel();
    return false;
}

// Moves the dataset instead of the view's cell. True consumes the key, so the grid does not move a
// second time; false passes it on, which is how the space key reaches the grid and toggles the
// mark. The page keys move by 10 rows, whatever the grid's height.
bool TSchuelerListe::grdSchuelerKeyDown(QKeyEvent *event)
{
    db::Query *q = m_schueler ? m_schueler->Datenquelle() : nullptr;
    if (!q || !q->isActive())
        return false;
    switch (event->key()) {
    case Qt::Key_PageUp:
        q->moveBy(-10);
        return true;
    case Qt::Key_PageDown:
        q->moveBy(10);
        return true;
    case Qt::Key_Up:
        q->moveBy(-1);
        return true;
    case Qt::Key_Down:
        q->moveBy(1);
        return true;
    case Qt::Key_Insert:
        // The same way as the navigator's button: status check and admission presets first.
        navAusfuehren(TSchuelerNavAktion::Insert);
        return true;
    default:
        return false;
    }
}

// Hides entries of the open pop-up instead of removing them, so indexes and the current choice
// stay valid. When the pop-up closes, the call with false leaves klasse at 0, and the loop at the
// end shows the rows again.
void TSchuelerListe::FachklassenEingrenzen(bool offen)
{
    auto *ansicht = qobject_cast<QListView *>(lcbxAuswFachkl->view());
    if (!ansicht)
        return;
    // the class typed or chosen beside, by its name in the current term; a list or pattern limits nothing
    qint64 klasse = 0;
    db::Dataset *klassen = DM1 ? DM1->qryKlassen : nullptr;
    const QString name = ledAuswKlasse->currentText().trimmed();
    // The name must match exactly, so a typed "5a,5b" finds no class, klasse stays 0 and nothing
    // is hidden.
    if (offen && klassen && klassen->isActive() && !name.isEmpty()) {
        const int iName = klassen->fieldIndex(QStringLiteral("Klasse"));
        const int iID = klassen->fieldIndex(QStringLiteral("ID"));
        const int iSja = klassen->fieldIndex(QStringLiteral("Schuljahresabschnitts_ID"));
        for (int r = 0; iName >= 0 && iID >= 0 && r < klassen->recordCount(); ++r)
            if (klassen->rowValue(r, iName).toString() == name &&
                (iSja < 0 || klassen->rowValue(r, iSja).toInt() == m_einrichtung.AktAbschnittID))
                klasse = klassen->rowValue(r, iID).toLongLong();
    }
    QSet<qint64> derKlasse;
    // klasse can be above 0 only if DM1 was there to look it up, so DM1 needs no test of its own
    // here.
    if (db::Connection *c = klasse > 0 && DM1->qrySchueler ? DM1->qrySchueler->connection() : nullptr) {
        db::ResultSet rs;
        if (c->select(QStringLiteral("select distinct Fachklasse_ID from SchuelerLernabschnittsdaten where "
                                     "Klassen_ID=? and Fachklasse_ID is not null"),
                      rs, {klasse}))
            for (const QVariantList &row : rs.rows)
                derKlasse.insert(row.value(0).toLongLong());
    }
    // Starts at 1 so that the empty row stays available and the choice can be cleared. A class
    // without vocational classes hides all other entries.
    for (int i = 1; i < lcbxAuswFachkl->count(); ++i)
        ansicht->setRowHidden(i, klasse > 0 && !derKlasse.contains(lcbxAuswFachkl->itemData(i).toLongLong()));
}

bool TSchuelerListe::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on afterwards, since this only adjusts the rows and must not stop the
    // pop-up from opening or closing.
    if (watched == lcbxAuswFachkl->view() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        FachklassenEingrenzen(event->type() == QEvent::Show);
    // Keys with a modifier are left to the grid, so combinations such as Ctrl+Down do not move the
    // dataset through grdSchuelerKeyDown.
    if (watched == grdSchueler && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier)
        return grdSchuelerKeyDown(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

void TSchuelerListe::breiteSpeichern()
{
    // Without a property store the width lasts only as long as the window.
    if (!m_einrichtung.Breiten)
        return;
    m_einrichtung.Breiten->SetPropertyValue(
        m_einrichtung.FensterName, QString::fromLatin1(kStatusFilterBreite),
        QString::number(pnlViewTopLeft->width()), true, TPropertyHolder::ftInteger);
}
