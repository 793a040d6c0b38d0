#pragma once

#include <QFont>
#include <QHash>
#include <QHeaderView>

// A grid's column or row titles, each measured once per text, font and style: the header's
// size hint measures up to 200 titles, and Qt lays their text out again whenever the hint is
// asked anew (on every show, polish, resize or title change).
class GridHeader : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;

    // Sections sized by their contents measure them again (the rows changed under the same columns).
    void fitContents();

protected:
    bool event(QEvent *event) override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    // A plain title (one line that fits, no icon, not highlighted) is drawn from text laid out once
    // per font; the section around it and any other title are the style's.
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    // A moved row repaints the row numbers it leaves and enters; titles that highlight nothing
    // show nothing of the selection and repaint none.
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    QHash<QString, QSize> *sizesFor(const QFont &font) const;

    // The sizes of the last font and style asked, so that a size hint finds its table once.
    mutable QFont m_font;
    mutable const QStyle *m_style = nullptr;
    mutable bool m_sortShown = false;
    mutable bool m_styleSheet = false;
    mutable QHash<QString, QSize> *m_sizes = nullptr;
};
