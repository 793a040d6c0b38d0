#include "ui/gridheader.h"

#include <QEvent>
#include <QPainter>
#include <QStaticText>
#include <algorithm>
#include <map>

#include <QStyleOptionHeaderV2>

namespace {

constexpr qsizetype kMaxTitles = 4096;

// Title sizes by font, style, direction and sort mark; shared by every grid (GUI thread only).
// A map: the headers keep pointers to its tables, which must not move when another comes.
std::map<QString, QHash<QString, QSize>> &titleSizes()
{
    static std::map<QString, QHash<QString, QSize>> sizes;
    return sizes;
}

// Titles laid out once per font (GUI thread only).
const QStaticText &shapedTitle(const QFont &font, const QString &text)
{
    static QHash<QString, QHash<QString, QStaticText>> byFont;
    static QFont lastFont;
    static QHash<QString, QStaticText> *last = nullptr;
    if (!last || font != lastFont) {
        lastFont = font;
        last = &byFont[font.key()];
    }
    if (last->size() >= kMaxTitles && !last->contains(text))
        last->clear();
    auto it = last->find(text);
    if (it == last->end()) {
        it = last->insert(text, QStaticText(text));
        it->setTextFormat(Qt::PlainText);
        it->prepare(QTransform(), font);
    }
    return *it;
}

bool plainTitle(const QStyleOptionHeader &opt)
{
    if (opt.text.isEmpty() || !opt.icon.isNull() || (opt.state & QStyle::State_On) ||
        !(opt.state & QStyle::State_Enabled) || opt.direction != Qt::LeftToRight)
        return false;
    for (const QChar c : opt.text)
        if (c.unicode() < 0x20 || c == QLatin1Char('&') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    return true;
}

} // namespace

QHash<QString, QSize> *GridHeader::sizesFor(const QFont &font) const
{
    if (!m_sizes || font != m_font || style() != m_style || isSortIndicatorShown() != m_sortShown) {
        m_font = font;
        m_style = style();
        m_sortShown = isSortIndicatorShown();
        // Style sheets may size titles by anything: measured as Qt measures them.
        m_styleSheet = m_style->inherits("QStyleSheetStyle");
        // A text's size in pixels also follows the screen's dots per inch, which the font does not
        // name (asked here only: the question costs more than the measure it saves).
        const QString key = font.key() + QLatin1Char('|') + QString::number(quintptr(m_style), 16) +
                            QLatin1Char('|') + QString::number(logicalDpiY()) +
                            QLatin1Char(orientation() == Qt::Horizontal ? 'h' : 'v') +
                            QLatin1Char(m_sortShown ? 's' : '-');
        m_sizes = &titleSizes()[key];
    }
    if (m_styleSheet)
        return nullptr;
    if (m_sizes->size() >= kMaxTitles)
        m_sizes->clear();
    return m_sizes;
}

void GridHeader::fitContents()
{
    // asked once: the count lays out what is posted, and a grid follows its rows per student
    for (int i = 0, n = count(); i < n; ++i)
        if (sectionResizeMode(i) == ResizeToContents) {
            resizeSections();
            return;
        }
}

bool GridHeader::event(QEvent *event)
{
    // On another screen the same font may measure otherwise.
    if (event->type() == QEvent::ScreenChangeInternal)
        m_sizes = nullptr;
    return QHeaderView::event(event);
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *m = model();
    if (!m)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    ensurePolished();
    const Qt::Orientation o = orientation();
    // A size or an icon from the model: measured as Qt measures it.
    if (m->headerData(logicalIndex, o, Qt::SizeHintRole).isValid() ||
        m->headerData(logicalIndex, o, Qt::DecorationRole).isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const QVariant fontRole = m->headerData(logicalIndex, o, Qt::FontRole);
    QHash<QString, QSize> *sizes = sizesFor(
        fontRole.isValid() && fontRole.canConvert<QFont>() ? qvariant_cast<QFont>(fontRole) : font());
    if (!sizes)
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    const QString text = m->headerData(logicalIndex, o, Qt::DisplayRole).toString();
    if (const auto it = sizes->constFind(text); it != sizes->constEnd())
        return *it;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    sizes->insert(text, size);
    return size;
}

void GridHeader::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!highlightSections())
        return;
    // Row numbers of whole rows that move: the numbers they leave and enter repaint, found as Qt
    // finds a section, without Qt's region per range. Anything else is Qt's.
    const QAbstractItemModel *m = model();
    const int last = m ? m->columnCount(rootIndex()) - 1 : -1;
    const auto wholeRows = [&](const QItemSelection &s) {
        return std::all_of(s.cbegin(), s.cend(), [&](const QItemSelectionRange &r) {
            return r.left() == 0 && r.right() == last && r.parent() == rootIndex();
        });
    };
    if (orientation() != Qt::Vertical || !isVisible() || !updatesEnabled() || sectionsMoved() ||
        !wholeRows(selected) || !wholeRows(deselected)) {
        QHeaderView::selectionChanged(selected, deselected);
        return;
    }
    const QRect view = viewport()->rect();
    for (const QItemSelection *s : {&deselected, &selected})
        for (const QItemSelectionRange &r : *s) {
            const int top = sectionViewportPosition(r.top());
            const QRect band = QRect(0, top, view.width(),
                                     sectionViewportPosition(r.bottom()) + sectionSize(r.bottom()) - top)
                                   .intersected(view);
            if (!band.isEmpty())
                viewport()->update(band);
        }
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // As Qt paints a section, the title left out of the style's drawing.
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    const QBrush button = opt.palette.brush(QPalette::Button);
    const QBrush window = opt.palette.brush(QPalette::Window);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    if (!plainTitle(opt) || style()->inherits("QStyleSheetStyle")) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const QRect textRect = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
    const QStaticText &shaped = shapedTitle(painter->font(), opt.text);
    const QSizeF size = shaped.size();
    if (!textRect.isValid() || size.width() > textRect.width()) {
        QHeaderView::paintSection(painter, rect, logicalIndex); // elided by the style
        return;
    }
    opt.text.clear();
    const QPointF origin = painter->brushOrigin();
    if (button != opt.palette.brush(QPalette::Button) || window != opt.palette.brush(QPalette::Window))
        painter->setBrushOrigin(opt.rect.topLeft());
    // The style leaves the painter's clip behind as it found it, which without one clips everything.
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
    painter->setBrushOrigin(origin);
    // Where the style's one-line text goes in its label rectangle.
    qreal x = textRect.x();
    if (opt.textAlignment & Qt::AlignHCenter)
        x += (textRect.width() - size.width()) / 2;
    else if (opt.textAlignment & Qt::AlignRight)
        x += textRect.width() - size.width();
    qreal y = textRect.y();
    if (opt.textAlignment & Qt::AlignVCenter)
        y += (textRect.height() - size.height()) / 2;
    else if (opt.textAlignment & Qt::AlignBottom)
        y += textRect.height() - size.height();
    const QPen pen = painter->pen();
    painter->save();
    painter->setClipRect(opt.rect, Qt::IntersectClip);
    painter->setPen(QPen(opt.palette.brush(QPalette::ButtonText), pen.widthF()));
    painter->drawStaticText(QPointF(x, y), shaped);
    painter->restore();
}
