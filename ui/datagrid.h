#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <functional>

class QLabel;
class QLineEdit;
class QStyleOptionViewItem;
class SpreadsheetWorkbook;
class TGridColWidthHandler;

namespace db {
class Dataset;
class DatasetModel;
class Field;
} // namespace db

// The program's data grid over a data set: check-box columns for yes/no text fields, lookup
// drop-downs, an optional filter row under the titles and a search panel at the bottom,
// column widths kept per window, row colouring through a hook, grid lines per direction.
// Windows configure it; they never copy it.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    enum Operation { AllowInsert = 0x1, AllowUpdate = 0x2, AllowDelete = 0x4, AllowAppend = 0x8 };

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;
    using QTableView::edit;

    // Shows the data set through a model of its own (nullptr: none).
    void setDataset(db::Dataset *dataset);
    db::Dataset *dataset() const;
    db::DatasetModel *datasetModel() const;
    db::Field *fieldForColumn(int column) const;
    // The current cell and the selection, with the data set's current row followed first.
    QModelIndex currentIndex() const;
    QItemSelectionModel *selectionModel() const;
    // Selections by code come after the row left to follow, as when every move was followed at once.
    void clearSelection();
    void selectAll() override;
    // The field of the current column (nullptr when none).
    db::Field *selectedField() const;

    int allowedOperations() const { return FAllowedOperations; }
    void setAllowedOperations(int operations) { FAllowedOperations = operations; }

    // Check-box columns by field name; keyList holds the stored values, the first one meaning "ticked".
    void setCheckBoxColumn(const QString &fieldName,
                           const QStringList &keyList = {QStringLiteral("+"), QStringLiteral("-")});
    void clearCheckBoxColumn(const QString &fieldName);
    bool isCheckBoxColumn(int column) const;
    QStringList checkBoxKeyList(int column) const;
    bool hasCheckBoxColumns() const;

    // Column titles other than the fields' display labels.
    void setColumnTitle(const QString &fieldName, const QString &title);
    // A title font of its own (bold, underlined or italic titles); the header's font otherwise.
    void setColumnTitleFont(const QString &fieldName, const QFont &font);
    void clearColumnTitleFonts();
    // The colour of every title that ends in "*" (the statistics-relevant columns), whenever the
    // column comes; an invalid colour: the header's.
    void setStarredTitleColor(const QColor &color);

    // Lookup columns export the text they show; lookup fields edit with a drop-down.
    void setLookupColumn(const QString &fieldName, bool on = true);
    bool isLookupColumn(int column) const;

    // Value lists: the column stores the first text of each pair, shows the second and edits with
    // a drop-down of the shown texts; any value outside the list is refused.
    using ValueList = QList<QPair<QString, QString>>;
    void setValueList(const QString &fieldName, const ValueList &values);
    void clearValueList(const QString &fieldName);
    bool hasValueList(int column) const;
    ValueList valueList(int column) const;
    bool acceptsValue(int column, const QVariant &value) const;
    // The shown text of a stored value of a value-list column (nullptr: no list or not listed).
    const QString *shownValue(int column, const QString &stored) const;
    // A value-list drop-down opens for a row: the hook may narrow what it offers. The close hook
    // runs when the drop-down goes.
    std::function<void(int row, int column, ValueList &values)> OnOpenDropDown;
    std::function<void(int column)> OnCloseDropDown;

    // Memo columns: their text is drawn wrapped and the rows grow to show it.
    void setMemoColumn(const QString &fieldName, bool on = true);
    bool isMemoColumn(int column) const;
    // Frozen columns never scroll sideways.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // Hands the text of an open cell editor to the data set and closes the editor.
    void commitPendingEditor();
    // Closes an open cell editor without handing its text on: for rows about to be read anew,
    // which would take the editor away while the grid still counts it as open.
    void discardPendingEditor();
    // Rows grow with their text while a memo column is shown, else they have one height.
    void updateRowSizing();

    // The first columns stay in place when the grid scrolls sideways (0: none).
    void setFrozenColumns(int count);
    int frozenColumns() const { return FFrozenCount; }
    QTableView *frozenView() const { return FFrozenView; }

    // A single click on a check box toggles it; a window with its own double-click handler turns it off.
    void setToggleOnClick(bool on) { FToggleOnClick = on; }

    void setGridLines(bool colLines, bool rowLines);
    bool colLines() const { return FColLines; }
    bool rowLines() const { return FRowLines; }

    bool isReadOnly() const { return FReadOnly; }
    void setReadOnly(bool on);

    // Filter row: one field per column under the titles; its texts filter the data set.
    void setFilterRowVisible(bool on);
    bool filterRowVisible() const { return FFilterRow; }
    QLineEdit *filterEditor(int column) const;
    void setFilterText(int column, const QString &text);
    // The filter expression of the filter row ("" when no text is typed).
    QString filterRowExpression() const;

    // Search panel: typing finds the next row whose text in the current column contains it.
    void setSearchPanelVisible(bool on);
    bool searchPanelVisible() const { return FSearchPanel; }
    QLineEdit *searchEditor() const { return FSearchEdit; }
    bool searchNext(const QString &text, bool fromNextRow = true);

    // Record count at the bottom ("3 Datensätze"), kept up to date with the data set.
    void setRecordCountVisible(bool on);
    bool recordCountVisible() const { return FRecordCount; }
    int recordCount() const;
    QString recordCountText() const;

    // Row check boxes in front of the rows: a click ticks or unticks a row (multiple selection);
    // the ticked rows are the selected ones.
    void setRowCheckBoxes(bool on);
    bool rowCheckBoxes() const { return FRowCheckBoxes; }
    QList<int> checkedRows() const;
    // A click on a column title sorts the data set by the column's field, a second one descending.
    void setTitleSorting(bool on);
    bool titleSorting() const { return FTitleSorting; }
    void sortByTitle(int column, bool descending);

    // Row detail panel: a widget of the window shown under the rows for the current row. The
    // hooks may refuse: a false answer keeps the panel as it is (e.g. a row that cannot be posted).
    void setRowDetailPanel(QWidget *panel);
    QWidget *rowDetailPanel() const { return FDetailPanel; }
    bool rowDetailPanelVisible() const { return FDetailVisible; }
    bool showRowDetailPanel();
    bool hideRowDetailPanel();
    std::function<bool(int row)> OnRowDetailPanelShow;
    std::function<bool(int row)> OnRowDetailPanelHide;

    // Column widths kept per window (the window's object name) and grid.
    bool loadColumnWidths(TGridColWidthHandler &keeper, const QString &key = {});
    void saveColumnWidths(TGridColWidthHandler &keeper, const QString &key = {});

    // Row colouring and other per-cell drawing.
    std::function<void(int row, int column, QStyleOptionViewItem &option)> OnGetCellParams;
    // An editor is about to write the value; true: the window took it, nothing is written.
    std::function<bool(int row, int column, const QVariant &value)> OnUpdateData;

signals:
    void filterRowChanged(const QString &expression);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

private:
    void rebuildFilterRow();
    void followRow(const QModelIndex &index);
    void followDatasetRow(int row);
    void followNow(int row);
    void followPendingRow() const;
    void layoutPanels();
    void applyFilterRow();
    QString formName() const;
    void updateFrozenView();
    void paintGridLines(const QRegion &region);
    void placeFrozenView();
    bool editKey(QKeyEvent *event);
    void keepLayout();
    void restoreLayout();
    void rowsAboutToBeReplaced();
    void rowsReplaced();
    void updateRecordCount();

    // What the grid knows of each column of its own model, looked up once per column instead of
    // by name for every cell painted; rebuilt when a column shows another field or a setting changes.
    struct ColumnInfo
    {
        const db::Field *field = nullptr;
        bool checkBox = false;
        bool memo = false;
        bool hasValues = false;
        QStringList keys;
        ValueList values;
        QHash<QString, QString> shown; // stored -> shown, the first entry of a stored value
    };
    const ColumnInfo *columnInfo(int column) const;
    void rebuildColumnInfo() const;
    void columnSettingsChanged() { FColumnInfoValid = false; }
    mutable QList<ColumnInfo> FColumnInfo;
    mutable bool FColumnInfoValid = false;

    int FAllowedOperations = AllowInsert | AllowUpdate | AllowDelete | AllowAppend;
    bool FColLines = true;
    bool FRowLines = true;
    bool FReadOnly = false;
    bool FFilterRow = false;
    bool FSearchPanel = false;
    bool FLayingOut = false;
    QHash<QString, QStringList> FCheckBoxColumns; // lower-case field name -> key list
    QSet<QString> FLookupColumns;                 // lower-case field names
    QHash<QString, QString> FTitles;              // lower-case field name -> title
    QHash<QString, QFont> FTitleFonts;            // lower-case field name -> title font
    QVariant FStarredTitleColor;                  // colour of the titles ending in "*"
    QHash<QString, ValueList> FValueLists;        // lower-case field name -> (stored, shown)
    QSet<QString> FMemoColumns;                   // lower-case field names
    int FFrozenCount = 0;
    QTableView *FFrozenView = nullptr;
    bool FToggleOnClick = true;
    struct ColumnLayout
    {
        int width;
        bool hidden;
        int visual;
    };
    QHash<QString, ColumnLayout> FKeptLayout; // over a re-read, by lower-case field name
    QPointer<QWidget> FReplacedEditor;        // the open editor when the rows began to be replaced
    db::DatasetModel *FModel = nullptr;
    QList<QLineEdit *> FFilterEdits;
    bool FApplyingFilterRow = false; // a filter row edit is re-reading the rows
    QWidget *FSearchWidget = nullptr;
    QLineEdit *FSearchEdit = nullptr;
    bool FRecordCount = false;
    QLabel *FRecordCountLabel = nullptr;
    QWidget *FDetailPanel = nullptr;
    bool FDetailVisible = false;
    bool FRowCheckBoxes = false;
    bool FTitleSorting = false;
    // Rows moved by code in one go (a walk over the data set) are followed once: the first move at
    // once, the later ones when the event loop runs, the grid paints, takes input or is asked.
    mutable bool FFollowPending = false;
    QObject *FFollowFilter = nullptr;
    bool FFollowedSinceLoop = false;
};

namespace ui {
// Paints only column or only row lines (QTableView draws both or none).
void paintPartialGridLines(QTableView *view, bool colLines, bool rowLines);

bool GridHasCheckboxColumns(const DataGrid *grid);
// True when the column shows check boxes: the caller's handler then ends silently.
bool AbortIfCheckboxColumn(const DataGrid *grid, int column);
// Toggles the check box of the current cell between the first and second stored value.
bool ToggleCheckboxCell(DataGrid *grid);
// Stores empty texts as NULL in every data set owned by the data module.
void SetEmptyStrToNullOnQueries(QObject *dataModule);
// The grid's rows (its multi-selected rows when there are any) read from the data set, typed by field.
void fillWorkbookFromDataGrid(SpreadsheetWorkbook &wb, DataGrid *grid, const QString &numberFormat,
                              bool roundNumbers, bool includeHidden);
// Exports the grid's rows (its selected rows when there are any) through the preview; the data
// set's controls are off meanwhile and it stands on its first record afterwards. Returns the file
// the preview saved ("" when none).
QString ExportDataGridToExcelViewer(DataGrid *grid, const QString &numberFormat,
                                    const QString &defaultFileName, bool useDefaultFileName,
                                    bool roundNumbers, bool unused = false, bool includeHidden = true);
// The same for the free SQL window's query grid; its marked rows are cleared afterwards.
inline QString ExportQueryToExcelViewer(DataGrid *grid, const QString &numberFormat,
                                        const QString &defaultFileName, bool useDefaultFileName,
                                        bool roundNumbers, bool unused = false)
{
    return ExportDataGridToExcelViewer(grid, numberFormat, defaultFileName, useDefaultFileName, roundNumbers,
                                       unused, true);
}
} // namespace ui

// A column that shows a catalogue's names takes its longest name, within reason (the grid's default
// width cut them off): now, or also each time the rows are read again.
void NamenspaltenAnpassen(DataGrid *grid);
void NamenspaltenAnpassenLassen(DataGrid *grid);
