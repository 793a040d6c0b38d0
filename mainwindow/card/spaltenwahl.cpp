/*
 * Arranges a grid's header so that just the chosen fields show, in the order of the list and with
 * the given titles. SpaltenWaehlen sets the titles and applies the choice at once, then ties it to
 * the model's reset and column signals, so a reread does not bring back hidden columns.
 */
#include "mainwindow/card/spaltenwahl.h"

#include <QHeaderView>

#include "core/db/field.h"
#include "ui/datagrid.h"

namespace mainwindow {

namespace {

void anwenden(DataGrid *grid, const TSpalten &spalten)
{
    if (!grid->model())
        return;
    QHeaderView *kopf = grid->horizontalHeader();
    int ziel = 0;
    for (const auto &[feld, titel] : spalten) {
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const db::Field *f = grid->fieldForColumn(c);
            if (f && f->fieldName().compare(feld, Qt::CaseInsensitive) == 0) {
                // The target position advances only on a match, so a field missing from the rows
                // leaves no gap: with A, B, C wanted and B absent, C lands at position 1.
                kopf->moveSection(kopf->visualIndex(c), ziel++);
                break;
            }
        }
    }
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const db::Field *f = grid->fieldForColumn(c);
        bool zeigen = false;
        for (const auto &s : spalten)
            zeigen = zeigen || (f && f->fieldName().compare(s.first, Qt::CaseInsensitive) == 0);
        grid->setColumnHidden(c, !zeigen);
        // a title is never cut: a narrower width (the default or a stored one) grows to fit it
        if (zeigen && kopf->sectionSize(c) < kopf->sectionSizeHint(c))
            kopf->resizeSection(c, kopf->sectionSizeHint(c));
    }
}

} // namespace

void SpaltenWaehlen(DataGrid *grid, const TSpalten &spalten)
{
    if (!grid)
        return;
    for (const auto &[feld, titel] : spalten)
        grid->setColumnTitle(feld, titel);
    anwenden(grid, spalten);
    if (QAbstractItemModel *m = grid->model()) {
        if (grid->property("spaltenWahl").toBool())
            return;
        // Marks the grid as connected; without it each further call would add another pair of
        // handlers.
        grid->setProperty("spaltenWahl", true);
        QObject::connect(m, &QAbstractItemModel::modelReset, grid,
                         [grid, spalten] { anwenden(grid, spalten); });
        QObject::connect(m, &QAbstractItemModel::columnsInserted, grid,
                         [grid, spalten] { anwenden(grid, spalten); });
    }
}

} // namespace mainwindow
