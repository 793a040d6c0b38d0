/*
 * Lets the user choose a workbook and a sheet, shows the sheet in a grid and sends its lines to
 * the course importer. DateiGewaehlt loads the file into FWorkbook and fills the sheet list;
 * blattZeigen and btnImportClick both find the sheet through blattIndex, so the import reads the
 * sheet that is on show. The callbacks of TImportDialogUmgebung supply the right to import, the
 * school's settings and the last setup of the importer. Two more buttons open the instructions and
 * the example workbook from the folder given to ProgrammOrdnerSetzen.
 */
#include "exchange/excelunterrichtsimport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/util/ansitextfile.h"
#include "core/util/messagedialog.h"
#include "exchange/tessilimport.h"
#include "exchange/unterrichtsblatt.h"
#include "platform/mail/desktopmail.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/spreadsheet.h"
#include "ui/stringgrid.h"
#include "ui/pfadzeile.h"

namespace excelunterrichtsimport_detail {

const QString kInfoDatei = QStringLiteral("Excel_Unterrichtsimport.txt");
// In order of preference: dateiImOrdner goes through the names in its outer loop, so the xlsx file
// wins when the folder holds both.
const QStringList kBeispielDateien = {QStringLiteral("Beispiel_Unterrichtsimport.xlsx"),
                                      QStringLiteral("Beispiel_Unterrichtsimport.xls")};

// A file of the folder whose name equals one of the names without regard to case.
QString dateiImOrdner(const QString &ordner, const QStringList &namen)
{
    // QDir takes an empty path as the current directory, so without this test the search would run
    // in whatever folder the process happens to be in.
    if (ordner.isEmpty())
        return {};
    const QFileInfoList dateien = QDir(ordner).entryInfoList(QDir::Files);
    for (const QString &name : namen)
        for (const QFileInfo &fi : dateien)
            if (fi.fileName().compare(name, Qt::CaseInsensitive) == 0)
                return fi.absoluteFilePath();
    return {};
}

} // namespace excelunterrichtsimport_detail

// FWorkbook starts as an empty workbook and is later replaced by another object, so blattIndex and
// btnImportClick can dereference it even before a file was read.
TFrm_ExcelUnterrichtsImport::TFrm_ExcelUnterrichtsImport(db::Connection *con, TImportDialogUmgebung umgebung,
                                                         QWidget *parent)
    : QWidget(parent), FCon(con), FUmgebung(std::move(umgebung)),
      FWorkbook(std::make_unique<SpreadsheetWorkbook>())
{
    setObjectName(QStringLiteral("TFrm_ExcelUnterrichtsImport"));
    setWindowTitle(QStringLiteral("Unterrichtsdaten (als Excel-Dateien) importieren"));

    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(layMain);
    auto *haupt = new QVBoxLayout(layMain);

    auto *oben = new QHBoxLayout;
    grpDatei = new QGroupBox(QStringLiteral("Datei-Auswahl"));
    auto *gd = new QVBoxLayout(grpDatei);
    gd->addLayout(ui::PfadZeile(QStringLiteral("Datei-Name"), OPenDialog, QStringLiteral("OPenDialog"), btnDatei,
                                QStringLiteral("btnDatei")));
    pnlSheet = new QWidget;
    pnlSheet->setObjectName(QStringLiteral("pnlSheet"));
    auto *ps = new QHBoxLayout(pnlSheet);
    ps->setContentsMargins(0, 0, 0, 0);
    ps->addWidget(new QLabel(QStringLiteral("Excel-Arbeitsblatt")));
    cbxExcelSheets = new QComboBox;
    cbxExcelSheets->setObjectName(QStringLiteral("cbxExcelSheets"));
    ps->addWidget(cbxExcelSheets, 1);
    // Sheet list and grid stay hidden until DateiGewaehlt has read a workbook for the first time.
    pnlSheet->hide();
    gd->addWidget(pnlSheet);
    oben->addWidget(grpDatei, 1);
    auto *info = new QVBoxLayout;
    btnInfo = new QPushButton(QStringLiteral("Informationen anzeigen"));
    btnInfo->setObjectName(QStringLiteral("btnInfo"));
    btnBeispiel = new QPushButton(QStringLiteral("Beispieldatei ansehen"));
    btnBeispiel->setObjectName(QStringLiteral("btnBeispiel"));
    info->addWidget(btnInfo);
    info->addWidget(btnBeispiel);
    info->addStretch();
    oben->addLayout(info);
    haupt->addLayout(oben);

    grpAnsicht = new QGroupBox(QStringLiteral("Datei-Ansicht"));
    auto *ga = new QVBoxLayout(grpAnsicht);
    grdExcelSheet = new TJvStringGrid;
    grdExcelSheet->setObjectName(QStringLiteral("grdExcelSheet"));
    grdExcelSheet->setColCount(0);
    grdExcelSheet->setRowCount(0);
    grdExcelSheet->hide();
    ga->addWidget(grdExcelSheet);
    haupt->addWidget(grpAnsicht, 1);

    auto *knoepfe = new QHBoxLayout;
    knoepfe->setContentsMargins(0, 0, 10, 10);
    knoepfe->setSpacing(10);
    knoepfe->addStretch();
    btnImport = new QPushButton(QStringLiteral("Daten importieren"));
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setEnabled(false);
    knoepfe->addWidget(btnImport);
    haupt->addLayout(knoepfe);

    connect(btnDatei, &QToolButton::clicked, this, [this] { OPenDialogButtonClick(); });
    connect(cbxExcelSheets, &QComboBox::currentIndexChanged, this, [this] { cbxExcelSheetsChange(); });
    connect(btnInfo, &QPushButton::clicked, this, [this] { btnInfoClick(); });
    connect(btnBeispiel, &QPushButton::clicked, this, [this] { btnBeispielClick(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });

    // Comes last because it switches btnInfo and btnBeispiel, which must exist by then. A caller
    // can set another folder afterwards.
    ProgrammOrdnerSetzen(QCoreApplication::applicationDirPath());
}

// Defined here because the header only declares SpreadsheetWorkbook, and the unique_ptr needs the
// complete type to delete it.
TFrm_ExcelUnterrichtsImport::~TFrm_ExcelUnterrichtsImport() = default;

void TFrm_ExcelUnterrichtsImport::ProgrammOrdnerSetzen(const QString &ordner)
{
    FProgrammOrdner = ordner;
    // The buttons show what the folder holds at this moment. The click handlers look for the file
    // again, so one that has vanished since leads to a message.
    btnInfo->setEnabled(!InfoDatei().isEmpty());
    btnBeispiel->setEnabled(!BeispielDatei().isEmpty());
}

QString TFrm_ExcelUnterrichtsImport::InfoDatei() const
{
    return excelunterrichtsimport_detail::dateiImOrdner(FProgrammOrdner,
                                                        {excelunterrichtsimport_detail::kInfoDatei});
}

QString TFrm_ExcelUnterrichtsImport::BeispielDatei() const
{
    return excelunterrichtsimport_detail::dateiImOrdner(FProgrammOrdner,
                                                        excelunterrichtsimport_detail::kBeispielDateien);
}

void TFrm_ExcelUnterrichtsImport::FormShow() {}

void TFrm_ExcelUnterrichtsImport::OPenDialogButtonClick()
{
    const QString datei = ui::askOpenFileName(this, QStringLiteral("Excel-Datei öffnen"), OPenDialog->text(),
                                              QStringLiteral("Excel-Dateien (*.xls *.xlsx)"));
    if (!datei.isEmpty())
        DateiGewaehlt(datei);
}

bool TFrm_ExcelUnterrichtsImport::DateiGewaehlt(const QString &datei)
{
    // Reads into a new object and replaces FWorkbook only on success; after a failed read the
    // former workbook, path, sheet list and grid remain as they were and still belong together.
    auto neu = std::make_unique<SpreadsheetWorkbook>();
    QString fehler;
    if (!neu->load(datei, &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return false;
    }
    FWorkbook = std::move(neu);
    OPenDialog->setText(datei);
    {
        // Without the blocker, clear and addItems would emit currentIndexChanged and redraw the
        // grid while the list is still being filled. blattZeigen is called once below instead.
        const QSignalBlocker sperre(cbxExcelSheets);
        cbxExcelSheets->clear();
        cbxExcelSheets->addItems(unterricht::BlattNamen(*FWorkbook));
        cbxExcelSheets->setCurrentIndex(cbxExcelSheets->count() > 0 ? 0 : -1);
    }
    blattZeigen();
    pnlSheet->show();
    grdExcelSheet->show();
    btnImport->setEnabled(true);
    return true;
}

int TFrm_ExcelUnterrichtsImport::blattIndex() const
{
    // The sheet is looked up by its name, not by its position in the list. -1 stands for no
    // selection, as after a workbook without sheets.
    return cbxExcelSheets->currentIndex() < 0
               ? -1
               : unterricht::BlattIndex(*FWorkbook, cbxExcelSheets->currentText());
}

void TFrm_ExcelUnterrichtsImport::cbxExcelSheetsChange()
{
    blattZeigen();
}

void TFrm_ExcelUnterrichtsImport::blattZeigen()
{
    const QList<QStringList> zellen = unterricht::Zellen(*FWorkbook, blattIndex());
    // The first row sets the width for the whole grid, so the loop needs rows that have at least
    // as many cells as the first; at(c) does not allow an index beyond the end.
    const int spalten = zellen.isEmpty() ? 0 : int(zellen.first().size());
    grdExcelSheet->setColCount(spalten);
    grdExcelSheet->setRowCount(int(zellen.size()));
    for (int r = 0; r < zellen.size(); ++r)
        for (int c = 0; c < spalten; ++c)
            grdExcelSheet->setCells(c, r, zellen.at(r).at(c));
}

void TFrm_ExcelUnterrichtsImport::btnInfoClick()
{
    const QString datei = InfoDatei();
    QStringList zeilen;
    QString fehler;
    // When no file was found, read is not called and fehler stays empty; the message then names
    // the expected file instead of a read error.
    if (datei.isEmpty() || !util::AnsiTextFile::read(datei, zeilen, &fehler)) {
        ui::MessageDialog(fehler.isEmpty() ? QStringLiteral("Die Datei \"%1\" wurde nicht gefunden")
                                                 .arg(excelunterrichtsimport_detail::kInfoDatei)
                                           : fehler,
                          ui::mtError, ui::mbOK);
        return;
    }
    util::ShowMessageList(zeilen, QStringLiteral("Informationen"));
}

void TFrm_ExcelUnterrichtsImport::btnBeispielClick()
{
    const QString datei = BeispielDatei();
    // A file that was not found and one that no program would open end in the same message.
    if (datei.isEmpty() || !mail::openUrl(QUrl::fromLocalFile(datei)))
        ui::MessageDialog(QStringLiteral("Die Beispieldatei kann nicht geöffnet werden."), ui::mtError,
                          ui::mbOK);
}

void TFrm_ExcelUnterrichtsImport::btnImportClick()
{
    // An unset callback refuses the import just as a lacking right does.
    if (!FUmgebung.darf || !FUmgebung.darf(41)) {
        ui::MessageDialog(QStringLiteral("Sie haben nicht das Recht, Daten zu importieren."), ui::mtError,
                          ui::mbOK);
        return;
    }
    if (!FCon)
        return;
    // The lines come from the workbook and not from the grid, so nothing done to the grid's cells
    // reaches the import.
    const QStringList zeilen = unterricht::Zeilen(*FWorkbook, blattIndex());
    QStringList meldungen;
    {
        // The importer lives in this inner block, so after a full run it is destroyed before the
        // closing message opens; its messages are copied out first.
        TTessilImport imp(FCon, FUmgebung.dbFormat ? FUmgebung.dbFormat() : QString());
        imp.Schulnr = FUmgebung.schulnr ? FUmgebung.schulnr() : 0;
        imp.TeamTeaching = FUmgebung.teamTeaching && FUmgebung.teamTeaching();
        imp.MaxAbschnittHj1 = 1;
        if (FUmgebung.aktAbschnitt)
            imp.SJAbschnitt_ID = FUmgebung.aktAbschnitt();
        if (FUmgebung.schulform)
            imp.Schulform = FUmgebung.schulform();
        // Runs after the fields above are set, so the callback sees them and can still change them
        // before the import starts.
        if (FUmgebung.importerEinrichten)
            FUmgebung.importerEinrichten(imp);
        try {
            // With fewer than two lines the importer is not called, and the method goes straight
            // on to the messages.
            if (zeilen.size() > 1)
                imp.ImportiereKurse(QString(), zeilen);
        } catch (const TImportAbbruch &abbruch) {
            // An abort ends the method here; messages collected up to then are not shown.
            ui::MessageDialog(QStringLiteral("Der Import wurde abgebrochen: %1").arg(abbruch.Text),
                              ui::mtError, ui::mbOK);
            return;
        }
        meldungen = imp.Meldungen();
    }
    if (meldungen.isEmpty())
        ui::MessageDialog(QStringLiteral("Fertig"), ui::mtInformation, ui::mbOK);
    else
        util::ShowMessageList(meldungen, QStringLiteral("Import-Fehler"));
}
