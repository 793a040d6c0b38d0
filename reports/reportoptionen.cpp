/*
 * Holds the report options of the current run in one function-local object, lays them over the
 * printer's settings and lets a dialog edit them. The first call of ReportLaufOptionen fills the
 * object, and until then ReportOptionenAnwenden changes nothing. The dialog loads its check boxes
 * from the object when it is built and writes them back through Uebernehmen on OK, so a cancelled
 * dialog leaves the run as it was.
 */
#include "reports/reportoptionen.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "reports/reportmodul.h"
#include "reports/reportprinter.h"
#include "signin/settings.h"
#include "ui/modalhook.h"

namespace reports {

namespace {

// The flag is kept beside the values because options that are all false look no different from
// options not yet read.
struct Lauf
{
    bool initialisiert = false;
    TReportLaufOptionen optionen;
};

Lauf &lauf()
{
    static Lauf l;
    return l;
}

bool einstellungReloadPrinters()
{
    return TessilSettings && TessilSettings->FReloadPrinters;
}

} // namespace

TReportLaufOptionen &ReportLaufOptionen()
{
    Lauf &l = lauf();
    if (!l.initialisiert) {
        l.optionen = TReportLaufOptionen();
        // This value alone comes from the settings; the other options keep the struct's defaults.
        // Without a settings object it becomes false and stays so until a reset.
        l.optionen.DokumentenVerwaltung =
            TessilSettings && TessilSettings->FReportOptionen.DokumentenVerwaltung;
        l.initialisiert = true;
    }
    return l.optionen;
}

void ReportLaufOptionenZuruecksetzen()
{
    // The object is assigned, not replaced, so references handed out earlier stay valid and show
    // the reset values.
    lauf() = Lauf();
}

void ReportOptionenAnwenden(TReportDruckEinstellungen &e)
{
    // Until the options were read once they equal what the settings say.
    if (!lauf().initialisiert)
        return;
    const TReportLaufOptionen &o = lauf().optionen;
    // Plain assignment lets the run switch the document management off. The two lines below use
    // OR: a setting of true stays true even when the run's option is false.
    e.DokumentenVerwaltung = o.DokumentenVerwaltung;
    e.Zeitanalyse = e.Zeitanalyse || o.Zeitprotokoll;
    e.ReloadPrinters = e.ReloadPrinters || o.ReloadPrinters;
}

TfrmOptionDlg::TfrmOptionDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptionDlg"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl, 1);

    auto *allgemein = new QWidget(PageControl);
    auto *al = new QVBoxLayout(allgemein);
    chbxBerichtsbaum =
        new QCheckBox(QStringLiteral("Im Designer immer den Berichtsbaum anzeigen"), allgemein);
    chbxDokVerwaltung = new QCheckBox(QStringLiteral("Dokumentenverwaltung unterstützen"), allgemein);
    al->addWidget(chbxBerichtsbaum);
    al->addWidget(chbxDokVerwaltung);
    al->addStretch(1);
    PageControl->addTab(allgemein, QStringLiteral("Allgemein"));

    auto *extras = new QWidget(PageControl);
    auto *el = new QVBoxLayout(extras);
    chbxZeitverhalten =
        new QCheckBox(QStringLiteral("Zeitverhalten protokollieren (nur für aktuelle Sitzung)"), extras);
    chbxReloadPrinters =
        new QCheckBox(QStringLiteral("Druckerliste bei jedem Laden eines RepOrtes aktualisieren"), extras);
    el->addWidget(chbxZeitverhalten);
    el->addWidget(chbxReloadPrinters);
    el->addStretch(1);
    PageControl->addTab(extras, QStringLiteral("Extras"));

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The options are stored before the dialog closes, so code after the modal call already
        // sees the new values.
        Uebernehmen();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const TReportLaufOptionen &o = ReportLaufOptionen();
    chbxBerichtsbaum->setChecked(o.BerichtsbaumAnzeigen);
    chbxDokVerwaltung->setChecked(o.DokumentenVerwaltung);
    chbxZeitverhalten->setChecked(o.Zeitprotokoll);
    // A setting that is on wins in the OR of ReportOptionenAnwenden, so the box is shown checked
    // and locked.
    const bool reloadEinstellung = einstellungReloadPrinters();
    chbxReloadPrinters->setChecked(o.ReloadPrinters || reloadEinstellung);
    chbxReloadPrinters->setEnabled(!reloadEinstellung);
    // Switching the document management on needs a document folder.
    if (!o.DokumentenVerwaltung)
        chbxDokVerwaltung->setEnabled(!ReportUmgebung().ReportDokumentenVerzeichnis.isEmpty());
    PageControl->setCurrentIndex(0);
    resize(430, 200);
}

TfrmOptionDlg::~TfrmOptionDlg() = default;

void TfrmOptionDlg::Uebernehmen()
{
    TReportLaufOptionen &o = ReportLaufOptionen();
    o.BerichtsbaumAnzeigen = chbxBerichtsbaum->isChecked();
    o.DokumentenVerwaltung = chbxDokVerwaltung->isChecked();
    o.Zeitprotokoll = chbxZeitverhalten->isChecked();
    o.ReloadPrinters = chbxReloadPrinters->isChecked();
}

void ReportOptionenDialogZeigen(QWidget *parent)
{
    TfrmOptionDlg dlg(parent);
    ui::execModal(&dlg);
}

} // namespace reports
