/*
 * Draws the cells of a TSchuelerGesamtUebersicht in a table view whose header rows and subject
 * column stay put while the rest scrolls. The model and the delegate keep no cell data: they ask
 * the overview for texts and looks at each call, so the overview must outlive the grid. Three
 * extra views lie on top of the main one, share its model and delegate, and follow its scroll
 * bars. When the overview has refilled its cells, its callback resets the model, then sets row
 * heights, column widths and the place of the frozen views. A dragged column border stores the new
 * width at once, but the other columns take it only when the mouse is released.
 */
#include "students/schuelergesamtuebersichtgrid.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "students/schuelergesamtuebersicht.h"

class GesamtUebersichtModell : public QAbstractTableModel
{
public:
    explicit GesamtUebersichtModell(TSchuelerGesamtUebersicht *ue) : m_ue(ue) {}
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // In a flat table only the invisible root has rows; a valid parent index is a cell and has
        // no children.
        return parent.isValid() ? 0 : m_ue->RowCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_ue->ColCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_ue->Cells(index.column(), index.row());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    QVariant headerData(int, Qt::Orientation, int) const override { return {}; }
    Qt::ItemFlags flags(const QModelIndex &) const override
    {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    // The overview has already refilled its cells when this runs, so the empty reset just makes
    // all four views ask again for counts and texts. It also drops the selection.
    void neu()
    {
        beginResetModel();
        endResetModel();
    }

private:
    TSchuelerGesamtUebersicht *m_ue;
};

namespace {

// Stored colours are $00BBGGRR.
QColor gesamtUebersichtFarbe(int bgr)
{
    // Red sits in the lowest byte: 0x0000FF becomes (255, 0, 0), while 0xFF0000 becomes blue, (0,
    // 0, 255).
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Paints each cell completely by itself and never calls the base class, so a selected or focused
// cell looks like any other.
class GesamtUebersichtDelegate : public QStyledItemDelegate
{
public:
    GesamtUebersichtDelegate(TSchuelerGesamtUebersicht *ue, QObject *parent)
        : QStyledItemDelegate(parent), m_ue(ue)
    {
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TZellenBild b = m_ue->ZellenBild(index.column(), index.row());
        const QPalette &pal = option.palette;
        QColor grund = Qt::white;
        switch (b.Grund) {
        case TZellenBild::hgWeiss:
            break;
        case TZellenBild::hgFix:
            grund = pal.color(QPalette::Button);
            break;
        case TZellenBild::hgFachgruppe:
            grund = gesamtUebersichtFarbe(b.Farbe);
            break;
        case TZellenBild::hgLime:
            grund = QColor(0, 255, 0);
            break;
        }
        QColor schrift = Qt::black;
        switch (b.Schriftfarbe) {
        case TZellenBild::sfSchwarz:
            break;
        case TZellenBild::sfRot:
            schrift = Qt::red;
            break;
        case TZellenBild::sfFuchsia:
            schrift = QColor(255, 0, 255);
            break;
        case TZellenBild::sfGrau:
            schrift = Qt::gray;
            break;
        case TZellenBild::sfBlau:
            schrift = Qt::blue;
            break;
        }
        // The painter is shared by all cells of a view, so font and pen must be put back after
        // each one.
        p->save();
        p->fillRect(option.rect, grund);
        QFont f = option.font;
        f.setBold(b.Fett);
        f.setUnderline(b.Unterstrichen);
        QRect r = option.rect;
        if (b.Eingerueckt)
            r.adjust(r.width() / 10, 2, 0, 0);
        // The fitting comes after bold and inset are set, since both change what fits: a cell 60
        // wide with an inset starts 6 further right and leaves 54 for the text.
        p->setFont(GesamtUebersichtZellenSchrift(f, b.Text, r.width()));
        p->setPen(schrift);
        p->drawText(r, Qt::AlignCenter, b.Text);
        p->restore();
    }

private:
    TSchuelerGesamtUebersicht *m_ue;
};

} // namespace

// Shrinks in steps of half a point until the text fits or the size is down to 5.5 or just under.
// From 9 points it measures 9, 8.5 and so on to 6; if 6 is still too wide, 5.5 is taken
// unmeasured. A font set in pixels reports a point size of -1, so the loop does not run and it
// comes back unchanged.
QFont GesamtUebersichtZellenSchrift(const QFont &schrift, const QString &text, int breite)
{
    QFont f = schrift;
    // a little room at both edges; never below a size that can still be read
    const int platz = breite - 4;
    for (qreal groesse = f.pointSizeF(); groesse > 5.5; groesse -= 0.5) {
        if (QFontMetrics(f).horizontalAdvance(text) <= platz)
            break;
        f.setPointSizeF(groesse - 0.5);
    }
    return f;
}

TSchuelerGesamtUebersichtGrid::TSchuelerGesamtUebersichtGrid(TSchuelerGesamtUebersicht *uebersicht,
                                                             QWidget *parent)
    : QTableView(parent), m_ue(uebersicht), m_modell(std::make_unique<GesamtUebersichtModell>(uebersicht))
{
    // Model and delegate must be set before the frozen views are made, because fixierteSicht hands
    // both on to them.
    setModel(m_modell.get());
    setItemDelegate(new GesamtUebersichtDelegate(m_ue, this));
    verticalHeader()->hide();
    // A thin top header only to drag column borders.
    horizontalHeader()->setFixedHeight(6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Mouse events of a header arrive at its viewport, so the filter has to sit there to see the
    // end of a drag.
    horizontalHeader()->viewport()->installEventFilter(this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_oben = fixierteSicht();
    m_links = fixierteSicht();
    m_ecke = fixierteSicht();
    // The top view follows only sideways and the left view only up and down; the corner view never
    // scrolls.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_oben->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_links->verticalScrollBar(),
            &QScrollBar::setValue);
    // Only a drag by the user may change the stored width. Widths set by spaltenBreitenSetzen are
    // skipped through m_setztSelbst, and a grid with a single column is ignored.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int neu) {
        if (m_setztSelbst || m_ue->ColCount() <= 1)
            return;
        m_ue->setColWIDth1(neu);
        m_groesseGeaendert = true;
    });
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { m_ue->LernentwicklungZeigen(i.column(), i.row()); });
    // The callback captures this grid, so the destructor has to clear it. The direct call after it
    // shows what the overview already holds.
    m_ue->OnGezeigt = [this] { neuZeigen(); };
    neuZeigen();
}

TSchuelerGesamtUebersichtGrid::~TSchuelerGesamtUebersichtGrid()
{
    // The overview lives on, and its next DatenZeigen would otherwise call into a destroyed grid.
    // The views are detached as well, because m_modell is freed before the base class deletes its
    // child views.
    m_ue->OnGezeigt = nullptr;
    for (QTableView *v : {m_oben, m_links, m_ecke})
        v->setModel(nullptr);
    setModel(nullptr);
}

QTableView *TSchuelerGesamtUebersichtGrid::fixierteSicht()
{
    auto *v = new QTableView(this);
    v->setModel(m_modell.get());
    v->setItemDelegate(itemDelegate());
    v->setFocusPolicy(Qt::NoFocus);
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setFrameShape(QFrame::NoFrame);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    return v;
}

// Places the frozen views over the viewport, below the thin header. With a frame of 1 and the
// header's 6 pixels they start at x 1, y 7.
void TSchuelerGesamtUebersichtGrid::fixierteLage()
{
    // The base class can ask for new geometry while the constructor has not yet made the frozen
    // views.
    if (!m_oben)
        return;
    const int x = frameWidth(), y = frameWidth() + horizontalHeader()->height();
    const int breite = viewport()->width(), hoehe = viewport()->height();
    const int kopf = std::min(hoehe, rowHeight(0) + (m_modell->rowCount() > 1 ? rowHeight(1) : 0));
    const bool links = m_ue->FixedCols() > 0;
    const int spalte = links ? std::min(breite, columnWidth(0)) : 0;
    // Top and left view are as wide or as high as the viewport, so their scroll ranges match and a
    // copied scroll value means the same position.
    m_oben->setGeometry(x, y, breite, kopf);
    m_links->setGeometry(x, y, spalte, hoehe);
    m_ecke->setGeometry(x, y, spalte, kopf);
    m_links->setVisible(links);
    m_ecke->setVisible(links);
    m_oben->raise();
    m_links->raise();
    // The corner comes last because it must cover the spot where the top and left views overlap.
    m_ecke->raise();
}

void TSchuelerGesamtUebersichtGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fixierteLage();
}

// Qt also calls this when a scroll bar appears or goes, which changes the viewport without
// resizing the grid.
void TSchuelerGesamtUebersichtGrid::updateGeometries()
{
    QTableView::updateGeometries();
    fixierteLage();
}

bool TSchuelerGesamtUebersichtGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease &&
        m_groesseGeaendert) {
        // The release is still passed on, so the header can end its own drag.
        m_groesseGeaendert = false;
        spaltenBreitenSetzen();
    }
    return QTableView::eventFilter(watched, event);
}

void TSchuelerGesamtUebersichtGrid::spaltenBreitenSetzen()
{
    m_setztSelbst = true;
    for (int c = 0; c < m_modell->columnCount(); ++c)
        for (QTableView *v : {static_cast<QTableView *>(this), m_oben, m_links, m_ecke})
            v->setColumnWidth(c, m_ue->ColWIDth1());
    m_setztSelbst = false;
    fixierteLage();
}

// The reset comes first, since the loops below need the new row count. For a text height of 16 the
// header rows get 24 pixels.
void TSchuelerGesamtUebersichtGrid::neuZeigen()
{
    m_modell->neu();
    const int text = fontMetrics().height();
    const int hoehe = m_ue->ZeilenHoehe(text);
    for (int r = 0; r < m_modell->rowCount(); ++r)
        for (QTableView *v : {static_cast<QTableView *>(this), m_oben, m_links, m_ecke})
            v->setRowHeight(r, r < m_ue->FixedRows() ? text * 3 / 2 : hoehe);
    spaltenBreitenSetzen();
}
