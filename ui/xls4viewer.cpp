/*
 * Previews a workbook in a grid with sheet tabs and can save it as xlsx or CSV. The dialog's Fxls
 * is the only source: it is loaded from a file or bytes, or filled by the export functions from a
 * grid, and listSheets then rebuilds the tabs and has fillGrid copy the current sheet into the
 * display. Saving writes Fxls, not the display. The exports share showPreview, which fills the
 * workbook, runs the dialog in save mode and returns the name of the saved file.
 */
#include "ui/xls4viewer.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/spreadsheet.h"
#include "ui/stringgrid.h"

namespace {
// One setting for the whole program, on by default; the reference lets the setter and the getter
// below share it.
bool &excel2007Flag()
{
    static bool flag = true;
    return flag;
}

// Negative decimals mean no rounding, the value formatDecimals gives for a format without
// decimals. With 2 decimals 3.14159 becomes 314.159, then 314, then 3.14; halves go away from
// zero.
double roundTo(double v, int decimals)
{
    if (decimals < 0)
        return v;
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}
} // namespace

TFrm_XLS4Viewer::TFrm_XLS4Viewer(QWidget *parent)
    : QDialog(parent, Qt::Window), Fxls(std::make_unique<SpreadsheetWorkbook>())
{
    setObjectName(QStringLiteral("Frm_XLS4Viewer"));
    setWindowTitle(QStringLiteral("Vorschau"));
    QFont f = QApplication::font();
    f.setPixelSize(11);
    setFont(f);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Grid = new TJvStringGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setDefaultRowHeight(16);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The small grid and the tab below are placeholders until listSheets puts the real sheets in.
    Grid->setRowCount(2);
    Grid->setColCount(2);
    layout->addWidget(Grid, 1);
    TabSet = new QTabBar(this);
    TabSet->setShape(QTabBar::RoundedSouth);
    TabSet->addTab(QStringLiteral("Sheet1"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(TabSet, 1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);

    connect(btnOK, &QPushButton::clicked, this, &TFrm_XLS4Viewer::btnOKClick);
    // 2 differs from the 1 of the OK button and from the 0 that QDialog gives when it is rejected.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // Another sheet tab shows that sheet.
    connect(TabSet, &QTabBar::currentChanged, this, [this] { fillGrid(); });
    resize(768, 441);
}

TFrm_XLS4Viewer::~TFrm_XLS4Viewer() = default;

// Only 'S' has an effect: it turns the preview into a save dialog, and there is no way back.
void TFrm_XLS4Viewer::setMode(QChar mode)
{
    if (mode != QLatin1Char('S'))
        return;
    FMode = mode;
    btnOK->setText(QStringLiteral("Speichern"));
    btnCancel->setText(QStringLiteral("Schließen"));
}

bool TFrm_XLS4Viewer::setFilename(const QString &fileName)
{
    QString error;
    // On failure the user sees the error here and the caller only gets false; tabs and grid are
    // not rebuilt.
    if (!Fxls->loadXlsx(fileName, &error)) {
        ui::ErrorMessageBox(error);
        return false;
    }
    listSheets();
    return true;
}

bool TFrm_XLS4Viewer::setStream(const QByteArray &xlsxBytes)
{
    QString error;
    if (!Fxls->loadXlsx(xlsxBytes, &error)) {
        ui::ErrorMessageBox(error);
        return false;
    }
    listSheets();
    return true;
}

int TFrm_XLS4Viewer::SelectedSheet() const
{
    return TabSet->currentIndex();
}

// Has to run whenever the workbook's sheets have changed, as the tabs are copied from it only
// here.
void TFrm_XLS4Viewer::listSheets()
{
    // Removing and adding tabs changes the current index several times; blocked, this leads to one
    // fillGrid at the end instead of one for each change.
    const QSignalBlocker block(TabSet);
    while (TabSet->count() > 0)
        TabSet->removeTab(0);
    for (int i = 0; i < Fxls->sheetCount(); ++i)
        TabSet->addTab(Fxls->sheet(i).name);
    TabSet->setCurrentIndex(0);
    fillGrid();
}

void TFrm_XLS4Viewer::fillGrid()
{
    // With no tabs the current index is -1, which is taken as sheet 0; the check against
    // sheetCount then covers an empty workbook.
    const int sheet = std::max(0, SelectedSheet());
    int lastRow = -1;
    int lastCol = -1;
    if (sheet < Fxls->sheetCount()) {
        // Rows up to the first one without any non-blank cell.
        for (int r = 0; r <= 65000; ++r) {
            bool any = false;
            for (int c = 0; c <= 254; ++c) {
                if (!Fxls->displayText(sheet, r, c).isEmpty()) {
                    any = true;
                    lastCol = std::max(lastCol, c);
                }
            }
            // Rows behind the first blank one are missing from the preview only; they stay in the
            // workbook.
            if (!any)
                break;
            lastRow = r;
        }
    }
    Grid->clearContents();
    // The last indexes count from 0 and the header takes one more: data in 3 rows and 2 columns
    // gives lastRow 2 and lastCol 1, so 4 grid rows and 3 grid columns. An empty sheet leaves 1 by
    // 1.
    Grid->setRowCount(lastRow + 2);
    Grid->setColCount(lastCol + 2);
    Grid->setFixedRows(1);
    Grid->setFixedCols(1);
    Grid->setColumnWidth(0, 30);
    for (int c = 0; c <= lastCol; ++c)
        Grid->setCells(c + 1, 0, SpreadsheetWorkbook::columnLetters(c));
    // Everything is shifted by one for the row numbers and column letters. Mind the argument
    // order: setCells takes the column first, displayText the row.
    for (int r = 0; r <= lastRow; ++r) {
        Grid->setCells(0, r + 1, QString::number(r + 1));
        for (int c = 0; c <= lastCol; ++c)
            Grid->setCells(c + 1, r + 1, Fxls->displayText(sheet, r, c));
    }
    // Each column as wide as its longest text (dates, long titles); never narrower than usual.
    for (int c = 1; c <= lastCol + 1; ++c)
        Grid->AutoSizeCol(c, Grid->DefaultColWidth(), 8);
    Grid->setAlignment(Qt::AlignLeft);
}

void TFrm_XLS4Viewer::showEvent(QShowEvent *event)
{
    // Filled again on showing, so cells written to the workbook after listSheets appear too.
    fillGrid();
    QDialog::showEvent(event);
}

// In save mode result 1 does not mean that a file was written: it also follows a cancelled file
// dialog. FSavedFile is set only after a successful save and is what callers should look at.
void TFrm_XLS4Viewer::btnOKClick()
{
    if (FMode != QLatin1Char('S')) {
        done(1);
        return;
    }
    const QString filter = QStringLiteral("Excel (*.xlsx);;CSV-Text (*.csv)");
    const QString name = ui::askSaveFileName(this, QStringLiteral("Speichern unter"), FFilename, filter,
                                             QStringLiteral("xlsx"));
    if (!name.isEmpty()) {
        FFilename = name;
        QString error;
        // The suffix decides the format, in upper or lower case. CSV takes just the sheet on
        // display, xlsx the whole workbook.
        const bool csv = QFileInfo(name).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
        const bool ok =
            csv ? Fxls->saveCsv(name, std::max(0, SelectedSheet()), &error) : Fxls->saveXlsx(name, &error);
        if (!ok)
            ui::ErrorMessageBox(error);
        else
            FSavedFile = name;
    }
    done(1);
}

namespace ui {

void SetExcel2007Format(bool on)
{
    excel2007Flag() = on;
}

bool Excel2007Format()
{
    return excel2007Flag();
}

// Counts the characters after the first "0.": "0.00" gives 4 - 0 - 2 = 2 and "#,##0.000" gives 9 -
// 4 - 2 = 3. The format has to end with its decimals, as any text behind them would be counted
// too. Without "0." the result is -1.
int formatDecimals(const QString &numberFormat)
{
    const int i = int(numberFormat.indexOf(QLatin1String("0.")));
    return i < 0 ? -1 : int(numberFormat.size()) - i - 2;
}

void fillWorkbookFromStringGrid(SpreadsheetWorkbook &wb, const TJvStringGrid *grid,
                                const QString &numberFormat, bool roundNumbers)
{
    wb.clear();
    const QLocale de(QLocale::German);
    const int decimals = roundNumbers ? formatDecimals(numberFormat) : -1;
    // Row 0 of the grid is taken as the titles and stays text, even where a title looks like a
    // number.
    for (int c = 0; c < grid->ColCount(); ++c)
        if (grid->RowCount() > 0)
            wb.writeText(0, 0, c, grid->Cells(c, 0), true);
    for (int r = 1; r < grid->RowCount(); ++r) {
        for (int c = 0; c < grid->ColCount(); ++c) {
            const QString text = grid->Cells(c, r);
            if (text.isEmpty())
                continue;
            bool ok = false;
            // Cells are read in German notation: "1.234,5" is 1234.5, and "1.234" is 1234 because
            // the dot groups thousands. What does not parse is written as text, untrimmed.
            const double v = de.toDouble(text.trimmed(), &ok);
            if (!ok)
                wb.writeText(0, r, c, text);
            else if (v != std::trunc(v))
                wb.writeNumber(0, r, c, roundTo(v, decimals), numberFormat);
            else
                wb.writeInteger(0, r, c, qlonglong(std::trunc(v)));
        }
    }
}

void fillWorkbookFromGrid(SpreadsheetWorkbook &wb, const QTableView *grid, const QString &numberFormat,
                          bool roundNumbers, bool includeHidden)
{
    wb.clear();
    const QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    const int decimals = roundNumbers ? formatDecimals(numberFormat) : -1;
    // Maps output columns to model columns: with column 1 hidden in a grid of three, it holds 0
    // and 2, and the sheet has no gap.
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c)
        if (includeHidden || !grid->isColumnHidden(c))
            columns << c;
    // A grid whose titles are rows of its own (no header texts) starts with its first row.
    QStringList titel;
    for (int c : columns)
        titel << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // A single non-empty title is enough for a title row; it then also holds the empty ones.
    const bool mitTitel = columns.isEmpty() || titel.join(QString()).size() > 0;
    if (mitTitel)
        for (int i = 0; i < columns.size(); ++i)
            wb.writeText(0, 0, i, titel.at(i), true);

    QList<int> rows;
    // Rows the user marked one by one (multi-selection); the current row alone is no selection.
    if (grid->selectionModel() && grid->selectionMode() == QAbstractItemView::MultiSelection) {
        // Rows are exported in the order the selection model returns them; nothing sorts them
        // here.
        for (const QModelIndex &idx : grid->selectionModel()->selectedRows())
            rows << idx.row();
    }
    // Nothing marked, or no multi-selection: all rows of the model are exported.
    if (rows.isEmpty())
        for (int r = 0; r < model->rowCount(); ++r)
            rows << r;

    const auto *dataGrid = qobject_cast<const DataGrid *>(grid);
    int out = mitTitel ? 1 : 0;
    for (int r : rows) {
        for (int i = 0; i < columns.size(); ++i) {
            const QModelIndex idx = model->index(r, columns.at(i));
            // Two views of a cell: DisplayRole is the text on screen, EditRole the typed value
            // that decides which kind of cell is written.
            const QVariant shown = model->data(idx, Qt::DisplayRole);
            const QVariant v = model->data(idx, Qt::EditRole);
            // A lookup column exports the text it shows, whatever type its EditRole value has.
            if (dataGrid && dataGrid->isLookupColumn(columns.at(i))) {
                if (!shown.toString().isEmpty())
                    wb.writeText(0, out, i, shown.toString());
                continue;
            }
            // Null numbers and invalid dates write nothing, so their cells stay empty instead of
            // showing 0.
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::LongLong:
            case QMetaType::UInt:
                if (!v.isNull())
                    wb.writeInteger(0, out, i, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                if (!v.isNull())
                    wb.writeNumber(0, out, i, roundTo(v.toDouble(), decimals), numberFormat);
                break;
            case QMetaType::QDate:
                if (v.toDate().isValid())
                    wb.writeDateTime(0, out, i, QDateTime(v.toDate(), QTime(0, 0)));
                break;
            case QMetaType::QDateTime:
                if (v.toDateTime().isValid())
                    wb.writeDateTime(0, out, i, v.toDateTime());
                break;
            case QMetaType::QTime:
                // A time of day needs a date to be written. This one is day 0 of the spreadsheet's
                // date serials, so 06:00 counts as 0.25 with no days added.
                if (v.toTime().isValid())
                    wb.writeDateTime(0, out, i, QDateTime(QDate(1899, 12, 30), v.toTime()));
                break;
            default:
                if (!shown.toString().isEmpty())
                    wb.writeText(0, out, i, shown.toString());
                break;
            }
        }
        // Counted for every row, even one that wrote no cell, so the rows keep their spacing.
        ++out;
    }
}

namespace {
QString showPreview(const std::function<void(SpreadsheetWorkbook &)> &fill, const QString &defaultFileName,
                    bool useDefaultFileName)
{
    TFrm_XLS4Viewer viewer;
    viewer.setMode(QLatin1Char('S'));
    if (useDefaultFileName)
        viewer.FFilename = defaultFileName;
    viewer.FUse2007 = Excel2007Format();
    // The workbook has to be filled before listSheets, which reads the tabs and cells from it.
    fill(viewer.workbook());
    viewer.listSheets();
    execModal(&viewer);
    return viewer.FSavedFile;
}
} // namespace

void ExportStringGridToExcelViewer(TJvStringGrid *grid, const QString &numberFormat,
                                   const QString &defaultFileName, bool useDefaultFileName, bool roundNumbers,
                                   bool /*unused*/)
{
    // The lambda may capture by reference, because showPreview calls it before returning. The
    // saved file's name is not passed on here, unlike in the grid export below.
    showPreview(
        [&](SpreadsheetWorkbook &wb) { fillWorkbookFromStringGrid(wb, grid, numberFormat, roundNumbers); },
        defaultFileName, useDefaultFileName);
}

QString ExportGridToExcelViewer(QTableView *grid, const QString &numberFormat, const QString &defaultFileName,
                                bool useDefaultFileName, bool roundNumbers, bool unused, bool includeHidden)
{
    // A data grid reads its data set (typed values, controls off meanwhile).
    if (auto *dataGrid = qobject_cast<DataGrid *>(grid); dataGrid && dataGrid->dataset())
        return ExportDataGridToExcelViewer(dataGrid, numberFormat, defaultFileName, useDefaultFileName,
                                           roundNumbers, unused, includeHidden);
    // Other views, and data grids without a data set, are read through their model.
    return showPreview(
        [&](SpreadsheetWorkbook &wb) {
            fillWorkbookFromGrid(wb, grid, numberFormat, roundNumbers, includeHidden);
        },
        defaultFileName, useDefaultFileName);
}

} // namespace ui
