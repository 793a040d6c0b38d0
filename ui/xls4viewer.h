#pragma once

#include <QDialog>
#include <memory>

class QPushButton;
class QTabBar;
class QTableView;
class SpreadsheetWorkbook;
class TJvStringGrid;

// The spreadsheet preview ("Vorschau"): shows a workbook sheet by sheet and, in save mode,
// saves it as an Excel workbook (.xlsx) or as semicolon-separated text (.csv).
class TFrm_XLS4Viewer : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_XLS4Viewer(QWidget *parent = nullptr);
    ~TFrm_XLS4Viewer() override;

    TJvStringGrid *Grid;
    QTabBar *TabSet;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    QString FFilename;
    QString FSavedFile; // the file the last save wrote ("" when none)
    QChar FMode;
    bool FUse2007 = true;

    SpreadsheetWorkbook &workbook() { return *Fxls; }

    void setMode(QChar mode);
    bool setFilename(const QString &fileName);
    bool setStream(const QByteArray &xlsxBytes);
    int SelectedSheet() const;
    // Lists the workbook's sheets in the tabs and selects the first.
    void listSheets();
    // Fills the grid from the selected sheet.
    void fillGrid();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<SpreadsheetWorkbook> Fxls;
};

namespace ui {

void SetExcel2007Format(bool on);
bool Excel2007Format();

// Decimals of a number format: the characters after its first "0." ("0.000": 3); -1 when none.
int formatDecimals(const QString &numberFormat);

// Fill a workbook's first sheet (bold title row, data from row 1).
void fillWorkbookFromStringGrid(SpreadsheetWorkbook &wb, const TJvStringGrid *grid,
                                const QString &numberFormat, bool roundNumbers);
void fillWorkbookFromGrid(SpreadsheetWorkbook &wb, const QTableView *grid, const QString &numberFormat,
                          bool roundNumbers, bool includeHidden);

void ExportStringGridToExcelViewer(TJvStringGrid *grid, const QString &numberFormat,
                                   const QString &defaultFileName, bool useDefaultFileName, bool roundNumbers,
                                   bool unused = false);
// Exports the rows of a grid (its selected rows when there are any) as the grid shows them; the
// file the user saved, empty when none.
QString ExportGridToExcelViewer(QTableView *grid, const QString &numberFormat, const QString &defaultFileName,
                                bool useDefaultFileName, bool roundNumbers, bool unused = false,
                                bool includeHidden = true);

} // namespace ui
