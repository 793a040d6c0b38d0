#include "ui/gridheader.h"

#include <QEvent>
#include <map>

namespace {

constexpr qsizetype kMaxTitles = 4096;

// Title sizes by font, style, direction and sort mark; shared by every grid (GUI thread only).
// A map: the headers keep pointers to its tables, which must not move when another comes.
std::map<QString, QHash<QString, QSize>> &titleSizes()
{
    static std::map<QString, QHash<QString, QSize>> sizes;
    return sizes;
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
