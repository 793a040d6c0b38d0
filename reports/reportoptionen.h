#pragma once

// The report options of the current program run: they start from their initial values with
// every run and are never stored.

#include <QDialog>

class QCheckBox;
class QTabWidget;

namespace reports {

struct TReportLaufOptionen
{
    bool BerichtsbaumAnzeigen = true;  // the designer's outline of bands and components
    bool DokumentenVerwaltung = false; // from the settings at first use
    bool Zeitprotokoll = false;        // the printer's time log
    bool ReloadPrinters = false;       // printers read anew with each print dialog
};
// The options, initialised at first use.
TReportLaufOptionen &ReportLaufOptionen();
// Back to the initial values (a new sign-in; tests).
void ReportLaufOptionenZuruecksetzen();

// The printer's settings with the run's options laid over them.
struct TReportDruckEinstellungen;
void ReportOptionenAnwenden(TReportDruckEinstellungen &e);

class TfrmOptionDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOptionDlg(QWidget *parent = nullptr);
    ~TfrmOptionDlg() override;

    QTabWidget *PageControl = nullptr;
    QCheckBox *chbxBerichtsbaum = nullptr;
    QCheckBox *chbxDokVerwaltung = nullptr;
    QCheckBox *chbxZeitverhalten = nullptr;
    QCheckBox *chbxReloadPrinters = nullptr;

    // The check boxes into the options (OK).
    void Uebernehmen();
};

// Opens the dialog modally; OK stores, cancel does not.
void ReportOptionenDialogZeigen(QWidget *parent);

} // namespace reports
