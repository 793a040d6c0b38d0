#pragma once

// A lesson sheet of a workbook as the course importer reads it: the header row fixes the columns
// (up to its first blank cell), the rows end before the first row whose first two cells are blank,
// every cell is the text the sheet shows, trimmed. Each row becomes one "|"-joined line.

#include <QString>
#include <QStringList>

class SpreadsheetWorkbook;

namespace unterricht {

// The sheet names in workbook order without "System" (any case).
QStringList BlattNamen(const SpreadsheetWorkbook &wb);
// The index of a sheet by name, -1 when there is none.
int BlattIndex(const SpreadsheetWorkbook &wb, const QString &name);

struct BlattGroesse
{
    int spalten = 0;
    int zeilen = 0; // header included
};
BlattGroesse Groesse(const SpreadsheetWorkbook &wb, int blatt);

// The cell texts of the sheet within its size, row by row.
QList<QStringList> Zellen(const SpreadsheetWorkbook &wb, int blatt);
// The lines for the course importer, header first.
QStringList Zeilen(const SpreadsheetWorkbook &wb, int blatt);

} // namespace unterricht
