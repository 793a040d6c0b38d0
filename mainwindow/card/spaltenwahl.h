#pragma once

// The columns a card grid shows, in their order, with their titles; the other fields of the row
// stay hidden. Kept when the grid's rows are read again.

#include <QList>
#include <QPair>
#include <QString>

class DataGrid;

namespace mainwindow {

using TSpalten = QList<QPair<QString, QString>>; // field name, title

void SpaltenWaehlen(DataGrid *grid, const TSpalten &spalten);

} // namespace mainwindow
