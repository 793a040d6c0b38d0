// Choosing rows of a data grid: check boxes in front of the rows and sorting by a click on a
// column title.

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionButton>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "ui/datagrid.h"
#include "ui/gridheader.h"

namespace datagridauswahl_detail {

// The row header draws a check box per row, ticked while the row is selected.
class RowCheckHeader : public GridHeader
{
public:
    explicit RowCheckHeader(DataGrid *grid) : GridHeader(Qt::Vertical, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The base class may change the painter's settings while drawing, so they are put back
        // before the box is painted.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        QStyleOptionButton box;
        // The box shrinks with the row, leaving 4 pixels of its height free: a row 12 high gives a
        // box of at most 8, however large the style's indicator is.
        const int seite = qMin(rect.height() - 4, style()->pixelMetric(QStyle::PM_IndicatorWidth));
        box.rect = QRect(rect.center().x() - seite / 2, rect.center().y() - seite / 2, seite, seite);
        box.state = QStyle::State_Enabled;
        // The tick has no store of its own: a row counts as ticked while all of it is selected in
        // the grid's selection model.
        const bool an = m_grid->selectionModel() && m_grid->selectionModel()->isRowSelected(logicalIndex, {});
        box.state |= an ? QStyle::State_On : QStyle::State_Off;
        // Covers the section text the base class drew but spares one pixel at each edge, so the
        // section's border stays visible.
        painter->fillRect(rect.adjusted(1, 1, -1, -1), palette().button());
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
    }
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize s = GridHeader::sectionSizeFromContents(logicalIndex);
        s.setWidth(style()->pixelMetric(QStyle::PM_IndicatorWidth) + 10);
        return s;
    }

private:
    DataGrid *m_grid;
};

} // namespace datagridauswahl_detail

void DataGrid::setRowCheckBoxes(bool on)
{
    if (on == FRowCheckBoxes)
        return;
    FRowCheckBoxes = on;
    // Read before the header is replaced: the new one starts with its own default height, and the
    // rows would otherwise change theirs.
    const int hoehe = verticalHeader()->defaultSectionSize();
    if (on) {
        auto *kopf = new datagridauswahl_detail::RowCheckHeader(this);
        setVerticalHeader(kopf);
        kopf->setDefaultSectionSize(hoehe);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::MultiSelection);
        // the current row was selected under the former mode: no row starts ticked
        if (selectionModel())
            selectionModel()->clearSelection();
    } else {
        setVerticalHeader(new GridHeader(Qt::Vertical, this));
        verticalHeader()->setDefaultSectionSize(hoehe);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    verticalHeader()->setVisible(true);
}

QList<int> DataGrid::checkedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    // The selection model lists rows by its selection ranges, not from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DataGrid::setTitleSorting(bool on)
{
    if (on == FTitleSorting)
        return;
    FTitleSorting = on;
    horizontalHeader()->setSortIndicatorShown(on);
    if (on) {
        {
            // Column -1 takes the arrow off every title; with the signal blocked, this reset is
            // not taken for a request to sort.
            const QSignalBlocker still(horizontalHeader());
            horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        }
        // the header turns its indicator on a title click; the data set follows it
        connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
            // The connection outlives switching the sorting off, so the flag is asked at each
            // change.
            if (FTitleSorting)
                sortByTitle(column, order == Qt::DescendingOrder);
        });
    }
}

// Remembers the selected rows by their values, has the data set sort, then selects the rows that
// carry the same values. A column without a field, or a grid without a data set, leaves everything
// as it is.
void DataGrid::sortByTitle(int column, bool descending)
{
    db::Field *f = fieldForColumn(column);
    if (!f || !dataset())
        return;
    // the ticks belong to records, not to row numbers: keep them over the new order
    QList<QVariantList> markiert;
    const int spalten = model() ? model()->columnCount() : 0;
    for (int r : checkedRows()) {
        QVariantList werte;
        for (int c = 0; c < spalten; ++c)
            werte << model()->index(r, c).data(Qt::EditRole);
        markiert << werte;
    }
    dataset()->setSortOrder(f->fieldName() + (descending ? QStringLiteral(" DESC") : QString()));
    {
        // Without the block, setting the arrow from a call by code would emit sortIndicatorChanged
        // and come back here to sort again.
        const QSignalBlocker still(horizontalHeader());
        horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    if (markiert.isEmpty() || !selectionModel())
        return;
    // Selecting below only adds rows, so whatever is still selected at the old row numbers has to
    // go first.
    selectionModel()->clearSelection();
    for (int r = 0; r < model()->rowCount(); ++r) {
        QVariantList werte;
        for (int c = 0; c < spalten; ++c)
            werte << model()->index(r, c).data(Qt::EditRole);
        // A row matches when its values agree in every model column, hidden ones included. A
        // ticked record that moves from row 5 to row 0 is thus ticked at row 0.
        if (markiert.contains(werte))
            selectionModel()->select(model()->index(r, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}
