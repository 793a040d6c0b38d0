// Old Excel 97 workbooks (.xls) are read through libfreexl, never written.

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <cmath>

#include <freexl.h>

#include "ui/spreadsheet.h"

namespace {

// Closes the workbook on every way out.
struct XlsHandle
{
    // Stays null until freexl_open stores a handle through its address, which lets the destructor
    // skip the close when opening failed.
    const void *h = nullptr;
    ~XlsHandle()
    {
        if (h)
            freexl_close(h);
    }
};

// Returning false lets a caller set the message and fail in a single return statement. A null
// error pointer means the caller doesn't want the text.
bool xlsFehler(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// Checks the file, opens it and counts its sheets, and only then replaces the workbook's content
// sheet by sheet. Every failure goes through xlsFehler.
bool SpreadsheetWorkbook::loadXls(const QString &fileName, QString *error)
{
    if (!QFile::exists(fileName))
        return xlsFehler(error, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden").arg(fileName));
    XlsHandle x;
    // The temporary made by encodeName lives until the end of the whole condition, so the pointer
    // from constData is valid during the call.
    if (freexl_open(QFile::encodeName(fileName).constData(), &x.h) != FREEXL_OK || !x.h)
        return xlsFehler(error, QStringLiteral("Die Datei ist keine Excel-Arbeitsmappe."));
    unsigned int blaetter = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &blaetter) != FREEXL_OK || blaetter == 0)
        return xlsFehler(error, QStringLiteral("Die Excel-Arbeitsmappe enthält keine Tabelle."));
    // Errors returned above this line leave the previous sheets as they were; errors below it do
    // not.
    FSheets.clear();
    for (unsigned short s = 0; s < blaetter; ++s) {
        const char *name = nullptr;
        freexl_get_worksheet_name(x.h, s, &name);
        // A null name falls back to a counted one, so index 0 becomes Sheet1.
        addSheet(name ? QString::fromUtf8(name) : QStringLiteral("Sheet%1").arg(s + 1));
        unsigned int zeilen = 0;
        unsigned short spalten = 0;
        // The sheet must be selected first, because the calls for dimensions and cell values take
        // no sheet index and work on the active one.
        if (freexl_select_active_worksheet(x.h, s) != FREEXL_OK ||
            freexl_worksheet_dimensions(x.h, &zeilen, &spalten) != FREEXL_OK)
            return xlsFehler(error, QStringLiteral("Die Tabelle %1 kann nicht gelesen werden.").arg(s + 1));
        const int si = int(s);
        for (unsigned int r = 0; r < zeilen; ++r)
            for (unsigned short c = 0; c < spalten; ++c) {
                FreeXL_CellValue v;
                // r and c count from 0. The message adds 1 to the row, so r = 4 is reported as row
                // 5.
                if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK)
                    return xlsFehler(error, QStringLiteral("Die Zelle %1%2 kann nicht gelesen werden.")
                                                .arg(columnLetters(c))
                                                .arg(r + 1));
                const int row = int(r), col = int(c);
                switch (v.type) {
                case FREEXL_CELL_INT:
                    writeInteger(si, row, col, v.value.int_value);
                    break;
                // Below 1e15 a whole double is exact and fits a qlonglong, so the cast loses
                // nothing. 3.0 is written as the integer 3; 2.5 fails the floor test and infinity
                // fails the bound, so both stay doubles.
                case FREEXL_CELL_DOUBLE:
                    // Whole numbers as integers, as the .xlsx reader gives them.
                    if (v.value.double_value == std::floor(v.value.double_value) &&
                        std::fabs(v.value.double_value) < 1e15)
                        writeInteger(si, row, col, qlonglong(v.value.double_value));
                    else
                        writeNumber(si, row, col, v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    writeText(si, row, col, QString::fromUtf8(v.value.text_value));
                    break;
                // A pure date is stored as a date and time at the start of that day.
                case FREEXL_CELL_DATE:
                    writeDateTime(
                        si, row, col,
                        QDate::fromString(QString::fromLatin1(v.value.text_value), Qt::ISODate).startOfDay());
                    break;
                // The format is spelled out because a space, not a T, separates the two parts, as
                // in 2024-03-05 14:30:00.
                case FREEXL_CELL_DATETIME:
                    writeDateTime(si, row, col,
                                  QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                        QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                    break;
                // A time alone has no date to build a QDateTime from, so its text is kept.
                case FREEXL_CELL_TIME:
                    writeText(si, row, col, QString::fromLatin1(v.value.text_value));
                    break;
                // Other cell types, empty cells among them, write nothing.
                default:
                    break;
                }
            }
    }
    return true;
}

// Chooses the reader by the text after the last dot, ignoring case: Umsatz.2024.XLS goes to
// loadXls. A name without a suffix ends in the error below.
bool SpreadsheetWorkbook::load(const QString &fileName, QString *error)
{
    const QString endung = QFileInfo(fileName).suffix().toLower();
    if (endung == QLatin1String("xls"))
        return loadXls(fileName, error);
    if (endung == QLatin1String("xlsx"))
        return loadXlsx(fileName, error);
    return xlsFehler(error,
                     QStringLiteral("Die Datei %1 ist keine Excel-Datei (.xlsx oder .xls).").arg(fileName));
}
