/*
 * Reads cell texts as numbers, amounts or dates and puts a range of grid lines in order by one key
 * line. The convenience function sets a sorter up for the rows below the fixed ones and runs it.
 * The sorter checks its settings, collects the keys, converts them or falls back to characters,
 * sorts them together with their line numbers and only then rewrites the cells. Codes above 0 end
 * it before a cell is touched; codes below 0 are notes on a sort that was still done.
 */
#include "ui/stringgridsorter.h"

#include <QApplication>
#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <algorithm>

#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/stringgrid.h"

namespace ui {

// Takes plain digits with an optional sign, so "1.000" and "3,0" fail. On failure the value keeps
// what it had.
bool readWholeNumber(const QString &text, qlonglong &value)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

bool readNumber(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    // German goes first because the point has two meanings: "1.234" becomes 1234, while "1.5" is
    // no valid German grouping and is read as 1.5 by the C locale.
    double v = QLocale(QLocale::German).toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (ok)
        value = v;
    return ok;
}

bool readCurrency(const QString &text, double &value)
{
    QString t = text;
    // "1.234,50 €" leaves "1.234,50 ", which readNumber trims and reads as 1234.5.
    t.remove(QChar(0x20AC)).remove(QLatin1String("EUR")).remove(QChar(0x00A0));
    return readNumber(t, value);
}

// The result counts days from 30 December 1899 with the time as a fraction, so "1.1.1900 6:00"
// gives 2.25. A time alone gives just the fraction: "12:00" is 0.5.
bool readDateTime(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    static const QDate epoch(1899, 12, 30);
    static const char *const dateTimeFormats[] = {"d.M.yyyy H:m:s", "d.M.yyyy H:m", "yyyy-MM-dd HH:mm:ss",
                                                  "yyyy-MM-ddTHH:mm:ss"};
    for (const char *f : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid()) {
            value = double(epoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
    }
    static const char *const dateFormats[] = {"d.M.yyyy", "d.M.yy", "yyyy-MM-dd"};
    for (const char *f : dateFormats) {
        QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) {
            // Qt puts a two-digit year into the 1900s; those below 50 are moved on a century, so
            // 49 becomes 2049 while 50 stays 1950.
            if (QLatin1String(f) == QLatin1String("d.M.yy") && d.year() < 1950)
                d = d.addYears(100);
            value = double(epoch.daysTo(d));
            return true;
        }
    }
    static const char *const timeFormats[] = {"H:m:s", "H:m"};
    for (const char *f : timeFormats) {
        const QTime tm = QTime::fromString(t, QLatin1String(f));
        if (tm.isValid()) {
            value = tm.msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
    }
    return false;
}

void SortStringGrid(TJvStringGrid *grid, int column, const QString &sortType)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor takes the wait cursor back on each way out, the return for a null grid
    // included.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (!grid)
        return;
    TSortAStringGrID sorter;
    sorter.GrIDToSort = grid;
    sorter.StArtIndex = grid->FixedRows();
    // With fewer than two data rows the start is not below the end, so Execute refuses with code 2
    // and, as messages are off, nothing is shown.
    sorter.EndIndex = grid->RowCount() - 1;
    sorter.SortIndex = column;
    sorter.HowToSort = TSortAStringGrID::Row;
    sorter.CaseSensitiv = false;
    sorter.ShowMessageOnError = false;
    const QString kind = sortType.toUpper();
    sorter.SortType_ = kind == QLatin1String("D")   ? TSortAStringGrID::Date
                       : kind == QLatin1String("N") ? TSortAStringGrID::Numeric
                                                    : TSortAStringGrID::Character;
    sorter.Execute();
}

} // namespace ui

TSortAStringGrID::TSortAStringGrID(QObject *parent) : QObject(parent) {}

QString TSortAStringGrID::errorText(int code)
{
    switch (code) {
    case -4:
        return QStringLiteral("Case Sensitivity ignored for Date Sort.");
    case -3:
        return QStringLiteral("Case Sensitivity ignored for Numeical Sort.");
    case -2:
        return QStringLiteral("Column/Row contains non-date values for date Sort. Sorted as Character.");
    case -1:
        return QStringLiteral(
            "Column/Row contains non-numerical values for numeric Sort. Sorted as Character.");
    case 0:
        return QStringLiteral("Ok");
    case 1:
        return QStringLiteral("No StringGrID given");
    case 2:
        return QStringLiteral("StArtIndex is greater or equal to EndIndex");
    case 3:
        return QStringLiteral("StArtIndex is less then 0");
    case 4:
        return QStringLiteral("StArtIndex is greater then number of rows/columns in StringGrID");
    case 5:
        return QStringLiteral("EndIndex is greater then number of rows/columns in StringGrID");
    case 6:
        return QStringLiteral("Sort Index is less then 0");
    case 7:
        return QStringLiteral("Sort Index is greater then number of rows/columns in StringGrID");
    default:
        return QString();
    }
}

bool TSortAStringGrID::Execute()
{
    ErrorCode = 0;
    TJvStringGrid *grid = GrIDToSort.data();
    const bool rowMode = HowToSort == Row;
    const int lines = grid ? (rowMode ? grid->RowCount() : grid->ColCount()) : 0;
    const int keyLines = grid ? (rowMode ? grid->ColCount() : grid->RowCount()) : 0;
    // The first failing check decides the code: start and end both at -1 report 2, not 3.
    if (!grid)
        ErrorCode = 1;
    else if (StArtIndex >= EndIndex)
        ErrorCode = 2;
    else if (StArtIndex < 0)
        ErrorCode = 3;
    else if (StArtIndex > lines - 1)
        ErrorCode = 4;
    else if (EndIndex > lines - 1)
        ErrorCode = 5;
    else if (SortIndex < 0)
        ErrorCode = 6;
    else if (SortIndex > keyLines - 1)
        ErrorCode = 7;

    if (ErrorCode > 0) {
        ErrOrtext = errorText(ErrorCode);
        if (ShowMessageOnError)
            ui::plainErrorBox(ErrOrtext);
        return false;
    }

    auto keyAt = [&](int index) {
        return rowMode ? grid->Cells(SortIndex, index) : grid->Cells(index, SortIndex);
    };
    struct Item
    {
        int index;
        QString key;
        double number = 0;
    };
    std::vector<Item> items;
    for (int i = StArtIndex; i <= EndIndex; ++i)
        items.push_back({i, keyAt(i)});

    ToSortType kind = SortType_;
    if (kind == Numeric) {
        for (Item &it : items) {
            qlonglong v = 0;
            // One cell that is no whole number, an empty one included, sends the entire range to
            // the character sort. The -1 then replaces a -3 set by an earlier cell.
            if (!ui::readWholeNumber(it.key, v)) {
                ErrorCode = -1;
                kind = Character;
                break;
            }
            it.number = double(v);
            if (CaseSensitiv)
                ErrorCode = -3;
        }
    } else if (kind == Date) {
        // Set before the loop so that a non-date cell can still replace it with -2.
        if (CaseSensitiv)
            ErrorCode = -4;
        for (Item &it : items) {
            double v = 0;
            if (!ui::readDateTime(it.key, v)) {
                ErrorCode = -2;
                kind = Character;
                break;
            }
            it.number = v;
        }
    }

    if (kind == Character) {
        // The collator compares case-sensitively in both modes; ignoring case comes from folding
        // the keys below, which changes the copies in the items and not the cells.
        QCollator collator{QLocale(QLocale::German)};
        collator.setCaseSensitivity(Qt::CaseSensitive);
        if (!CaseSensitiv) {
            // Only a to z are folded; umlauts keep their case.
            for (Item &it : items)
                for (QChar &c : it.key)
                    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                        c = QChar(c.unicode() - 'a' + 'A');
        }
        std::stable_sort(items.begin(), items.end(),
                         [&](const Item &a, const Item &b) { return collator.compare(a.key, b.key) < 0; });
    } else {
        std::stable_sort(items.begin(), items.end(),
                         [](const Item &a, const Item &b) { return a.number < b.number; });
    }
    // Reversing also turns round lines with equal keys, which the stable sort had left in grid
    // order.
    if (SortDirection == Descending)
        std::reverse(items.begin(), items.end());

    std::vector<QStringList> copies;
    copies.reserve(items.size());
    for (const Item &it : items)
        copies.push_back(rowMode ? grid->Rows(it.index) : grid->Cols(it.index));
    for (size_t i = 0; i < copies.size(); ++i) {
        const int target = StArtIndex + int(i);
        const QStringList &cells = copies[i];
        for (int k = 0; k < cells.size(); ++k) {
            if (rowMode)
                grid->setCells(k, target, cells.at(k));
            else
                grid->setCells(target, k, cells.at(k));
        }
    }

    ErrOrtext = errorText(ErrorCode);
    if (ErrorCode < 0 && ShowMessageOnError)
        ui::MessageDialog(ErrOrtext, ui::mtWarning, ui::mbOK, 0);
    return true;
}
