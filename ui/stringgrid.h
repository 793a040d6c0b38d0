#pragma once

#include <QStringConverter>
#include <QTableWidget>
#include <functional>
#include <optional>

class QIODevice;

enum TEditStyle { esSimple, esEllipsis, esPickList };
enum TJvSortType { stNone, stAutomatic, stClassic, stCaseSensitive, stNumeric, stDate, stCurrency };

// The program's string grid: a text grid whose first rows and columns are fixed (titles),
// with its own cell drawing (fixed font, alignment per cell, word wrap), caption clicks,
// sorting, separated-text and byte-stream loading and saving, and row/column operations.
// Cells are addressed as (column, row) like the rest of the program does.
class TJvStringGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TJvStringGrid(QWidget *parent = nullptr);
    ~TJvStringGrid() override;

    int RowCount() const { return rowCount(); }
    int ColCount() const { return columnCount(); }
    void setRowCount(int rows);
    void setColCount(int cols);
    int FixedRows() const { return FFixedRows; }
    int FixedCols() const { return FFixedCols; }
    void setFixedRows(int rows);
    void setFixedCols(int cols);

    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString &text);
    QStringList Rows(int row) const;
    QStringList Cols(int col) const;
    bool isFixedCell(int col, int row) const { return col < FFixedCols || row < FFixedRows; }

    Qt::Alignment Alignment() const { return FAlignment; }
    void setAlignment(Qt::Alignment alignment);
    QFont FixedFont() const { return FFixedFont; }
    void setFixedFont(const QFont &font);
    bool WordBreak() const { return FWordBreak; }
    void setWordBreak(bool on);
    int DefaultColWidth() const { return FDefaultColWidth; }
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void setDefaultColWidth(int width);
    void setDefaultRowHeight(int height);

    // Event hooks (called only when set).
    std::function<void(int col, int row, QStyleOptionViewItem &option)> OnSetCanvasProperties;
    std::function<void(int col, int row, Qt::Alignment &alignment)> OnGetCellAlignment;
    std::function<void(int col, int row, bool &allowEdit)> OnShowEditor;
    std::function<void(int col, int row, const QString &text)> OnExitCell;
    // Editor style per cell; fills the pick list for esPickList.
    std::function<void(int col, int row, QStringList &pickList, TEditStyle &style)> OnGetEditStyle;
    std::function<void()> OnEditButtonClick;
    std::function<void()> OnListBoxCloseUp;
    std::function<void(qint64 progress, qint64 total)> OnLoadProgress;
    std::function<void(qint64 progress, qint64 total)> OnSaveProgress;

    Qt::Alignment cellAlignment(int col, int row) const;

    void SortGrid(int column, bool ascending = true, bool fixed = false, TJvSortType sortType = stClassic,
                  bool blankTop = false);
    void SortGridByCols(const QList<int> &colOrder, bool fixed = false);

    bool LoadFromCSV(const QString &fileName, QChar separator = QLatin1Char(';'),
                     QChar quoteChar = QLatin1Char('"'), bool stripQuotes = true,
                     QStringConverter::Encoding encoding = QStringConverter::Utf8);
    bool SaveToCSV(const QString &fileName, QChar separator = QLatin1Char(';'),
                   QChar quoteChar = QLatin1Char('"'),
                   QStringConverter::Encoding encoding = QStringConverter::Utf8);
    // The grid's own byte format. Without an encoding the cells are Windows-1252 ("ANSI"), as the
    // Windows clients write them; characters outside it are saved as "?".
    void LoadFromStream(QIODevice &stream, std::optional<QStringConverter::Encoding> encoding = std::nullopt);
    void SaveToStream(QIODevice &stream, std::optional<QStringConverter::Encoding> encoding = std::nullopt);
    bool LoadFromFile(const QString &fileName,
                      std::optional<QStringConverter::Encoding> encoding = std::nullopt);
    bool SaveToFile(const QString &fileName,
                    std::optional<QStringConverter::Encoding> encoding = std::nullopt);

    QStringList InsertRow(int index);
    QStringList InsertCol(int index);
    void RemoveRow(int index);
    void RemoveCol(int index);
    void Clear();
    void HideRow(int index);
    void HideCol(int index);
    void ShowRow(int index, int height = 0);
    void ShowCol(int index, int width = 0);
    void HideCell(int col, int row);
    void ShowCell(int col, int row, int width = -1, int height = -1);
    void HideAll();
    void ShowAll(int width = -1, int height = -1);
    bool IsHidden(int col, int row) const;
    void AutoSizeCol(int index, int minWidth = -1, int columnPadding = 4);
    void MoveRow(int fromIndex, int toIndex);
    void MoveColumn(int fromIndex, int toIndex);
    void ClearSelection();
    // Makes the cell current and opens its editor with the text selected (queued).
    void ActivateCell(int col, int row);
    // The open cell editor, nullptr when none.
    QWidget *InplaceEditor() const;
    void InvalidateCell(int col, int row);
    void InvalidateCol(int col);
    void InvalidateRow(int row);

    void setGridLines(bool colLines, bool rowLines);
    bool colLines() const { return FColLines; }
    bool rowLines() const { return FRowLines; }

    // Exchanges two rows; with `fixed` all columns, else only the non-fixed ones.
    void exchangeRows(int a, int b, bool fixed);

signals:
    void captionClick(int col, int row);
    void colWidthsChanged();
    void horizontalScroll();
    void verticalScroll();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateFixedFlags();
    void setRowCells(int row, const QStringList &cells);
    void setColCells(int col, const QStringList &cells);

    int FFixedRows = 1;
    int FFixedCols = 1;
    Qt::Alignment FAlignment = Qt::AlignLeft;
    QFont FFixedFont;
    bool FWordBreak = false;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    bool FColLines = true;
    bool FRowLines = true;
    QPoint pressedCell{-1, -1};
    QPoint editingCell{-1, -1};
};
