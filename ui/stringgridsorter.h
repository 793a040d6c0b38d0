#pragma once

#include <QObject>
#include <QPointer>

class TJvStringGrid;

// Sorts a range of rows (or columns) of a string grid by one column (or row) as characters,
// whole numbers or dates, reporting problems through ErrorCode and ErrOrtext.
class TSortAStringGrID : public QObject
{
    Q_OBJECT
public:
    enum ToSortType { Character, Numeric, Date };
    enum SortDirType { Ascending, Descending };
    enum SortType { Column, Row };

    explicit TSortAStringGrID(QObject *parent = nullptr);

    QPointer<TJvStringGrid> GrIDToSort;
    int StArtIndex = 0;
    int EndIndex = 0;
    int SortIndex = 0;
    ToSortType SortType_ = Character;
    bool CaseSensitiv = false;
    SortDirType SortDirection = Ascending;
    SortType HowToSort = Row;
    bool ShowMessageOnError = false;

    int ErrorCode = 0;
    QString ErrOrtext;

    bool Execute();

    static QString errorText(int code);
};

namespace ui {
// Sorts the grid's rows below the fixed rows by the column: "D" dates, "N" whole numbers,
// anything else characters (a to z without regard to case), ascending.
void SortStringGrid(TJvStringGrid *grid, int column, const QString &sortType);

// Readers used by the sorters (German conventions, as the school office types them).
bool readWholeNumber(const QString &text, qlonglong &value);
bool readNumber(const QString &text, double &value);
bool readCurrency(const QString &text, double &value);
bool readDateTime(const QString &text, double &value);
} // namespace ui
