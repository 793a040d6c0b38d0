#include "ui/datagrid.h"

#include <QHeaderView>
#include <QPainter>

#include "ui/gridhelpers.h"

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(false);
}

DataGrid::~DataGrid() = default;

void DataGrid::setCheckBoxColumn(const QString &fieldName, const QStringList &keyList)
{
    FCheckBoxColumns.insert(fieldName.toLower(), keyList);
    viewport()->update();
}

void DataGrid::clearCheckBoxColumn(const QString &fieldName)
{
    FCheckBoxColumns.remove(fieldName.toLower());
    viewport()->update();
}

bool DataGrid::isCheckBoxColumn(int column) const
{
    return FCheckBoxColumns.contains(ui::columnFieldName(this, column).toLower());
}

QStringList DataGrid::checkBoxKeyList(int column) const
{
    return FCheckBoxColumns.value(ui::columnFieldName(this, column).toLower());
}

bool DataGrid::hasCheckBoxColumns() const
{
    if (!model())
        return false;
    for (int c = 0; c < model()->columnCount(); ++c)
        if (isCheckBoxColumn(c))
            return true;
    return false;
}

void DataGrid::setLookupColumn(const QString &fieldName, bool on)
{
    if (on)
        FLookupColumns.insert(fieldName.toLower());
    else
        FLookupColumns.remove(fieldName.toLower());
}

bool DataGrid::isLookupColumn(int column) const
{
    return FLookupColumns.contains(ui::columnFieldName(this, column).toLower());
}

void DataGrid::setGridLines(bool colLines, bool rowLines)
{
    FColLines = colLines;
    FRowLines = rowLines;
    setShowGrid(colLines && rowLines);
    viewport()->update();
}

void DataGrid::setReadOnly(bool on)
{
    FReadOnly = on;
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (FColLines != FRowLines)
        ui::paintPartialGridLines(this, FColLines, FRowLines);
}

namespace ui {

void paintPartialGridLines(QTableView *view, bool colLines, bool rowLines)
{
    if (!view->model())
        return;
    QPainter p(view->viewport());
    p.setPen(view->palette().color(QPalette::Mid));
    const QRect area = view->viewport()->rect();
    if (colLines) {
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            if (view->isColumnHidden(c))
                continue;
            const int x = view->columnViewportPosition(c) + view->columnWidth(c) - 1;
            if (x >= area.left() && x <= area.right())
                p.drawLine(x, area.top(), x, area.bottom());
        }
    }
    if (rowLines) {
        for (int r = view->rowAt(area.top()); r >= 0 && r < view->model()->rowCount(); ++r) {
            const int y = view->rowViewportPosition(r) + view->rowHeight(r) - 1;
            if (y > area.bottom())
                break;
            p.drawLine(area.left(), y, area.right(), y);
        }
    }
}

} // namespace ui
