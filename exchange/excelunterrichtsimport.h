#pragma once

// Lessons from a workbook sheet ("Unterrichtsdaten (als Excel-Dateien) importieren"): the user
// picks a workbook and a sheet, sees it in the grid, and the sheet's rows go to the course
// importer as lines of the course file. The sheet rules are unterricht::Zellen's.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "exchange/tessilimportdialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class SpreadsheetWorkbook;
class TJvStringGrid;

namespace db {
class Connection;
}

class TFrm_ExcelUnterrichtsImport : public QWidget
{
public:
    TFrm_ExcelUnterrichtsImport(db::Connection *con, TImportDialogUmgebung umgebung,
                                QWidget *parent = nullptr);
    ~TFrm_ExcelUnterrichtsImport() override;

    // The folder beside the program that holds the instructions and the example workbook.
    void ProgrammOrdnerSetzen(const QString &ordner);
    // The instructions and example files found there (any case), empty when missing.
    QString InfoDatei() const;
    QString BeispielDatei() const;

    void FormShow();
    // The file edit's button: asks for a workbook and reads it.
    void OPenDialogButtonClick();
    // A chosen file: read the workbook, fill the sheet list and show the first sheet.
    bool DateiGewaehlt(const QString &datei);
    void cbxExcelSheetsChange();
    void btnInfoClick();
    void btnBeispielClick();
    void btnImportClick();

    QWidget *layMain;
    QGroupBox *grpDatei;
    QLineEdit *OPenDialog;
    QToolButton *btnDatei;
    QWidget *pnlSheet;
    QComboBox *cbxExcelSheets;
    QPushButton *btnInfo;
    QPushButton *btnBeispiel;
    QGroupBox *grpAnsicht;
    TJvStringGrid *grdExcelSheet;
    QPushButton *btnImport;

private:
    void blattZeigen();
    int blattIndex() const;

    db::Connection *FCon;
    TImportDialogUmgebung FUmgebung;
    std::unique_ptr<SpreadsheetWorkbook> FWorkbook;
    QString FProgrammOrdner;
};
