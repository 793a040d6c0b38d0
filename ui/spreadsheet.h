#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <map>
#include <vector>

// The in-memory workbook behind the spreadsheet preview: sheets of typed cells.
class SpreadsheetWorkbook
{
public:
    enum CellKind { Empty, Text, Integer, Number, DateTime };
    struct Cell
    {
        CellKind kind = Empty;
        QVariant value; // QString, qlonglong, double or QDateTime
        bool bold = false;
        QString numberFormat; // for Number cells, e.g. "0.000"
    };
    struct Sheet
    {
        QString name;
        std::map<std::pair<int, int>, Cell> cells; // (row, column) -> cell
    };

    SpreadsheetWorkbook();

    void clear(); // one empty sheet "Sheet1"
    int sheetCount() const { return int(FSheets.size()); }
    Sheet &sheet(int index) { return FSheets.at(size_t(index)); }
    const Sheet &sheet(int index) const { return FSheets.at(size_t(index)); }
    Sheet &addSheet(const QString &name);

    void writeText(int sheet, int row, int col, const QString &text, bool bold = false);
    void writeInteger(int sheet, int row, int col, qlonglong value);
    void writeNumber(int sheet, int row, int col, double value, const QString &numberFormat = QString());
    void writeDateTime(int sheet, int row, int col, const QDateTime &value);
    const Cell *cell(int sheet, int row, int col) const;
    // What the preview shows: texts trimmed, dates in German format, numbers as their text.
    QString displayText(int sheet, int row, int col) const;

    bool saveXlsx(const QString &fileName, QString *error = nullptr) const;
    // Semicolon-separated text of one sheet (UTF-8 with byte-order mark, as spreadsheet programs expect).
    bool saveCsv(const QString &fileName, int sheet = 0, QString *error = nullptr) const;
    // Reads the values of an .xlsx workbook (texts, numbers, dates by their number format, bold ignored).
    bool loadXlsx(const QString &fileName, QString *error = nullptr);
    bool loadXlsx(const QByteArray &data, QString *error = nullptr);
    // Reads an old Excel 97 workbook (.xls) the same way; such files are never written.
    bool loadXls(const QString &fileName, QString *error = nullptr);
    // By the file's extension: .xlsx or .xls; anything else is refused with a message.
    bool load(const QString &fileName, QString *error = nullptr);

    // Column letters of a zero-based column: A..Z, AA, AB, ...
    static QString columnLetters(int col);

private:
    std::vector<Sheet> FSheets;
};
