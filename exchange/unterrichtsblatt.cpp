/*
 * Cuts the filled table out of a workbook sheet and hands it on as text lines. Groesse measures
 * the table, Zellen reads the trimmed texts within that size, and Zeilen joins each row with "|".
 * The workbook is only read and no state is kept, so each call measures the sheet afresh.
 */
#include "exchange/unterrichtsblatt.h"

#include <QList>

#include "ui/spreadsheet.h"

namespace unterricht {

QStringList BlattNamen(const SpreadsheetWorkbook &wb)
{
    QStringList namen;
    for (int i = 0; i < wb.sheetCount(); ++i)
        if (wb.sheet(i).name.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0)
            namen << wb.sheet(i).name;
    return namen;
}

int BlattIndex(const SpreadsheetWorkbook &wb, const QString &name)
{
    for (int i = 0; i < wb.sheetCount(); ++i)
        if (wb.sheet(i).name == name)
            return i;
    return -1;
}

// An index outside the workbook, such as the -1 of BlattIndex, gives 0 by 0, so Zellen and Zeilen
// return empty lists.
BlattGroesse Groesse(const SpreadsheetWorkbook &wb, int blatt)
{
    BlattGroesse g;
    if (blatt < 0 || blatt >= wb.sheetCount())
        return g;
    int letzteZeile = -1, letzteSpalte = -1;
    for (const auto &[pos, zelle] : wb.sheet(blatt).cells) {
        letzteZeile = std::max(letzteZeile, pos.first);
        letzteSpalte = std::max(letzteSpalte, pos.second);
    }
    while (g.spalten <= letzteSpalte && !wb.displayText(blatt, 0, g.spalten).trimmed().isEmpty())
        ++g.spalten;
    // Text in column 0 or 1 keeps a row in: with rows 0 to 2 filled, row 3 blank there and row 4
    // filled, zeilen is 3.
    while (g.zeilen <= letzteZeile && !(wb.displayText(blatt, g.zeilen, 0).trimmed().isEmpty() &&
                                        wb.displayText(blatt, g.zeilen, 1).trimmed().isEmpty()))
        ++g.zeilen;
    return g;
}

QList<QStringList> Zellen(const SpreadsheetWorkbook &wb, int blatt)
{
    const BlattGroesse g = Groesse(wb, blatt);
    QList<QStringList> zellen;
    for (int r = 0; r < g.zeilen; ++r) {
        QStringList zeile;
        for (int c = 0; c < g.spalten; ++c)
            zeile << wb.displayText(blatt, r, c).trimmed();
        zellen << zeile;
    }
    return zellen;
}

QStringList Zeilen(const SpreadsheetWorkbook &wb, int blatt)
{
    QStringList zeilen;
    for (const QStringList &z : Zellen(wb, blatt))
        zeilen << z.join(QLatin1Char('|'));
    return zeilen;
}

} // namespace unterricht
