/*
 * Collects the user's choices in four dialogs, copies them into a headless export object when the
 * start button is clicked, and reports the outcome. The public fields (connection, student list,
 * school data) can only be filled after construction, so what depends on them waits for FormShow
 * or the click. Each click handler asks darf() first, then fills the export object, runs it and
 * shows its Fehler. Three of the runs call back into the dialog to move the progress bar and
 * process events; LaufSperre covers those. The folders of the photo and data-subject dialogs are
 * kept in the registry.
 */
#include "exports/weitere/weitereexportdialoge.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "exports/weitere/excelnoten.h"
#include "exports/weitere/fotosexport.h"
#include "exports/weitere/selbstauskunft.h"
#include "exports/weitere/wohnortdatenexport.h"
#include "signin/mtnuser.h"
#include "ui/folderdialogs.h"
#include "ui/formhelpers.h"
#include "ui/modalhook.h"

namespace weitereexportdialoge_detail {

// Handed out by reference, so that WeitereExporteRechtPruefung assigns to the same object darf()
// reads. As a local static it exists from the first call on, whatever the order of static
// initialisation.
std::function<bool(int)> &pruefung()
{
    static std::function<bool(int)> p;
    return p;
}

// The listed rights are alternatives: one of them is enough. With adminGenuegt an administrator
// passes without holding any, so an empty list then means administrators only; an empty list
// without it lets nobody through.
bool darf(std::initializer_list<int> rechte, bool adminGenuegt = true)
{
    // Once a replacement test is set it decides alone: MtnUser is not consulted, so its refusal
    // also holds for a signed-in administrator.
    if (pruefung()) {
        if (adminGenuegt && pruefung()(-1))
            return true;
        for (int r : rechte)
            if (pruefung()(r))
                return true;
        return false;
    }
    // Nobody signed in means no rights, and the pointer must not be followed.
    if (!MtnUser)
        return false;
    if (adminGenuegt && MtnUser->IsAdmin())
        return true;
    for (int r : rechte)
        if (MtnUser->Darf(r))
            return true;
    return false;
}

// A run lets the window process its messages: its button stays off until the run ends, so that a
// second click cannot start another run inside the first one (and on its transaction).
class LaufSperre
{
public:
    // Remembers the state before switching the button off, so the destructor restores what was
    // there instead of simply enabling it. The button must outlive the guard.
    explicit LaufSperre(QPushButton *knopf) : m_knopf(knopf), m_vorher(knopf->isEnabled()) { knopf->setEnabled(false); }
    ~LaufSperre() { m_knopf->setEnabled(m_vorher); }
    // A copy would restore the button as soon as the first of the two ended, while the run still
    // goes on.
    LaufSperre(const LaufSperre &) = delete;
    LaufSperre &operator=(const LaufSperre &) = delete;

private:
    QPushButton *m_knopf;
    bool m_vorher;
};

void keinRecht()
{
    util::MessageDialog(QStringLiteral("Sie haben nicht das Recht, diese Funktion auszuführen."), util::mtError,
                        util::mbOK);
}

// Hands the new edit and button back through the two reference parameters. Both belong to parent;
// the returned layout has no parent until the caller passes it to addLayout, which takes it over.
QHBoxLayout *ordnerZeile(QWidget *parent, QLineEdit *&edit, QPushButton *&knopf)
{
    auto *z = new QHBoxLayout;
    edit = new QLineEdit(parent);
    knopf = new QPushButton(QStringLiteral("..."), parent);
    knopf->setFixedWidth(32);
    z->addWidget(edit, 1);
    z->addWidget(knopf);
    return z;
}

// The stretch comes first, so it takes the spare width and pushes both buttons to the right.
QHBoxLayout *knopfZeile(QPushButton *a, QPushButton *b)
{
    auto *z = new QHBoxLayout;
    z->addStretch(1);
    z->addWidget(a);
    z->addWidget(b);
    return z;
}

} // namespace weitereexportdialoge_detail

using namespace weitereexportdialoge_detail;

// Takes effect in dialogs already open too, because darf() looks the test up at each click.
void WeitereExporteRechtPruefung(std::function<bool(int)> p)
{
    pruefung() = std::move(p);
}

// ---- residence data ----

TFrm_WohnortDatenExport::TFrm_WohnortDatenExport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_WohnortDatenExport"));
    setWindowTitle(QStringLiteral("Wohnortdaten für Schulentwicklungsplanung und Bildungsmonitoring exportieren"));
    auto *lay = new QVBoxLayout(this);
    auto *gbStatus = new QGroupBox(QStringLiteral("Welche Status-Werte sollen exportiert werden?"), this);
    auto *ls = new QVBoxLayout(gbStatus);
    chbxNeu = new QCheckBox(QStringLiteral("Neuaufnahme"), gbStatus);
    chbxWarteliste = new QCheckBox(QStringLiteral("Warteliste"), gbStatus);
    chbxAktiv = new QCheckBox(QStringLiteral("Aktiv"), gbStatus);
    chbxAbschluss = new QCheckBox(QStringLiteral("Abschluss, Abgänger"), gbStatus);
    chbxAktiv->setChecked(true);
    for (QCheckBox *c : {chbxNeu, chbxWarteliste, chbxAktiv, chbxAbschluss})
        ls->addWidget(c);
    lay->addWidget(gbStatus);
    lay->addWidget(new QLabel(QStringLiteral("Zu exportierende Daten"), this));
    clbDaten = new QListWidget(this);
    clbDaten->setObjectName(QStringLiteral("clbDaten"));
    const QStringList fragmente = {QStringLiteral("Status"), QStringLiteral("ASDJahrgang"), QStringLiteral("Klasse"),
                                   QStringLiteral("PLZ, OrtAbk, Strasse, StrassenName, HausNr, HausNrZusatz")};
    // Row i stands for enum value i: caption, fragment and, in Button1Click, the check state are
    // matched by index alone. A new enum value therefore needs an entry in fragmente as well, or
    // at(i) reads past the end.
    for (int i = 0; i < TWohnortDatenExport::eAnzahl; ++i) {
        auto *it = new QListWidgetItem(TWohnortDatenExport::Eintraege().at(i), clbDaten);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // The class starts unticked and the rest ticked, the same preset as
        // TWohnortDatenExport::Felder.
        it->setCheckState(i == TWohnortDatenExport::eKlasse ? Qt::Unchecked : Qt::Checked);
        FFelder << fragmente.at(i);
    }
    clbDaten->setMaximumHeight(90);
    lay->addWidget(clbDaten);
    chbxHeader = new QCheckBox(QStringLiteral("Header ausgeben"), this);
    chbxHeader->setChecked(true);
    lay->addWidget(chbxHeader);
    lay->addWidget(new QLabel(QStringLiteral("Export-Datei"), this));
    lay->addLayout(ordnerZeile(this, edDatei, btnDatei));
    edDatei->setReadOnly(true); // only through the file dialog
    ProgressBar = new QProgressBar(this);
    ProgressBar->setValue(0);
    lay->addWidget(ProgressBar);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    lay->addLayout(knopfZeile(Button1, btnAbbrechen));
    setMinimumWidth(620); // the long title stays readable
    connect(btnDatei, &QPushButton::clicked, this, &TFrm_WohnortDatenExport::DateiWaehlen);
    connect(Button1, &QPushButton::clicked, this, &TFrm_WohnortDatenExport::Button1Click);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    ui::ScaleFormToScreen(this);
}

// Start values are worked out here because FSchulnr still has its default in the constructor. Each
// further show event runs FormShow again.
void TFrm_WohnortDatenExport::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFrm_WohnortDatenExport::FormShow()
{
    // Without a school number m_startOrdner stays empty, and the file dialog is given no start
    // folder.
    if (FSchulnr > 0)
        m_startOrdner = util::GetGroupDir();
}

void TFrm_WohnortDatenExport::DateiWaehlen()
{
    // Starts at the file chosen before; m_startOrdner serves only while the field is empty. An
    // empty answer leaves the earlier choice in place.
    const QString d = ui::askSaveFileName(
        this, QStringLiteral("Datei auswählen"), edDatei->text().isEmpty() ? m_startOrdner : edDatei->text(),
        QStringLiteral("CSV-Dateien (*.csv);;Text-Dateien (*.txt);;Alle Dateien (*)"), QStringLiteral("csv"));
    if (!d.isEmpty())
        edDatei->setText(QDir::toNativeSeparators(d));
}

void TFrm_WohnortDatenExport::Button1Click()
{
    // Right 42 or administrator status is enough here, unlike in the photo dialog.
    if (!darf({42})) {
        keinRecht();
        return;
    }
    TWohnortDatenExport e(FConn);
    e.Schulnr = FSchulnr;
    e.Neuaufnahme = chbxNeu->isChecked();
    e.Warteliste = chbxWarteliste->isChecked();
    e.Aktiv = chbxAktiv->isChecked();
    e.Abschluss = chbxAbschluss->isChecked();
    for (int i = 0; i < TWohnortDatenExport::eAnzahl; ++i)
        e.Felder[i] = clbDaten->item(i)->checkState() == Qt::Checked;
    e.Header = chbxHeader->isChecked();
    e.Datei = QDir::fromNativeSeparators(edDatei->text());
    // Runs inside Ausfuehren. A maximum of 0 would turn the bar into a busy indicator, hence at
    // least 1. QProgressBar ignores values above its maximum, hence qMin: a call with (4, 3) sets
    // the bar to 3. processEvents keeps the window painted while the loop holds the thread.
    e.Fortschritt = [this](int pos, int max) {
        ProgressBar->setMaximum(qMax(1, max));
        ProgressBar->setValue(qMin(pos, ProgressBar->maximum()));
        QCoreApplication::processEvents();
    };
    // The inner block ends the guard before the message box, so the button has its old state back
    // when the error is shown. ok is declared outside because it is needed afterwards.
    bool ok = false;
    {
        LaufSperre sperre(Button1);
        ok = e.Ausfuehren();
    }
    ProgressBar->setValue(0);
    // An error leaves the dialog open with its choices, so that they can be corrected and run
    // again; success closes it.
    if (!ok) {
        util::MessageDialog(e.Fehler, util::mtError, util::mbOK);
        return;
    }
    accept();
}

// ---- photos ----

TFrm_FotosExportieren::TFrm_FotosExportieren(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_FotosExportieren"));
    setWindowTitle(QStringLiteral("Fotos exportieren"));
    auto *lay = new QVBoxLayout(this);
    rgNamen = new QGroupBox(QStringLiteral("Wie sollen die Dateinamen erzeut werden?"), this);
    auto *lr = new QVBoxLayout(rgNamen);
    // No button is preselected, so the user has to pick a scheme. The index i is also the number
    // that Button1Click passes on as Schema.
    for (int i = 0; i < 3; ++i) {
        rbNamen[i] = new QRadioButton(TFotosExport::Schemata().at(i), rgNamen);
        lr->addWidget(rbNamen[i]);
    }
    lay->addWidget(rgNamen);
    lay->addWidget(new QLabel(QStringLiteral("Ausgabeverzeichnis"), this));
    lay->addLayout(ordnerZeile(this, edOutputDir, btnOrdner));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setValue(0);
    lay->addWidget(ProgressBar);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    lay->addLayout(knopfZeile(Button1, btnAbbrechen));
    connect(btnOrdner, &QPushButton::clicked, this, &TFrm_FotosExportieren::edOutputDirButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TFrm_FotosExportieren::Button1Click);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    ui::ScaleFormToScreen(this);
}

// Kept in one place because FormShow must read from the key that Button1Click writes to.
QString TFrm_FotosExportieren::RegistrySchluessel()
{
    return QStringLiteral("\\Software\\Tessil3000");
}

void TFrm_FotosExportieren::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFrm_FotosExportieren::FormShow()
{
    // The remembered folder is shown without a test; one that has been removed since is caught in
    // Button1Click.
    edOutputDir->setText(
        util::RegReadString(util::RegRoot::CurrentUser, RegistrySchluessel(), QStringLiteral("FotoExpVerz")));
}

void TFrm_FotosExportieren::edOutputDirButtonClick()
{
    // ordner is both the start value and the result; the edit changes only when the folder dialog
    // reports success.
    QString ordner = edOutputDir->text();
    if (ui::BrowseForFolder(QStringLiteral("Export-Verzeichnis auswählen"), QStringLiteral("OK"), ordner))
        edOutputDir->setText(QDir::toNativeSeparators(ordner));
}

void TFrm_FotosExportieren::Button1Click()
{
    // With false as second argument administrator status does not count: right 42 itself is
    // needed.
    if (!darf({42}, false)) {
        keinRecht();
        return;
    }
    TFotosExport e(Connection);
    e.Ordner = QDir::fromNativeSeparators(edOutputDir->text().trimmed());
    // Schema is assigned only for a checked button; a value still below 0 afterwards means that
    // none was picked.
    for (int i = 0; i < 3; ++i)
        if (rbNamen[i]->isChecked())
            e.Schema = i;
    if (e.Schema < 0) {
        util::MessageDialog(QStringLiteral("Bitte wählen Sie aus, wie die Dateinamen erzeugt werden sollen."),
                            util::mtError, util::mbOK);
        return;
    }
    if (e.Ordner.isEmpty() || !QFileInfo(e.Ordner).isDir()) {
        util::MessageDialog(QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(edOutputDir->text()),
                            util::mtError, util::mbOK);
        return;
    }
    // Asked once scheme and folder have passed their tests. Any answer but yes leaves the dialog
    // open with nothing exported.
    if (util::MessageDialog(QStringLiteral("Fotos exportieren nach \"%1\"").arg(edOutputDir->text()),
                            util::mtConfirmation, util::mbYesNo) != util::mrYes)
        return;
    // Liste is dereferenced for the run below, so a dialog opened without a list has to stop here.
    if (!Liste) {
        util::MessageDialog(QStringLiteral("Keine Schülerliste vorhanden."), util::mtError, util::mbOK);
        return;
    }
    e.Fortschritt = [this](int pos, int max) {
        ProgressBar->setMaximum(qMax(1, max));
        ProgressBar->setValue(qMin(pos, ProgressBar->maximum()));
        QCoreApplication::processEvents();
    };
    bool ok = false;
    {
        LaufSperre sperre(Button1);
        ok = e.Ausfuehren(*Liste);
    }
    ProgressBar->setValue(0);
    // The folder is remembered after a failed run as well. With IstZentral nothing is stored,
    // though FormShow still reads the value.
    if (!IstZentral)
        util::RegWriteString(util::RegRoot::CurrentUser, RegistrySchluessel(), QStringLiteral("FotoExpVerz"),
                             edOutputDir->text());
    // Error and skipped entries share one box. Success with two skipped entries gives the heading
    // and two lines as a warning; a failed run puts its error first, then an empty line and the
    // list, shown as an error. Success with nothing skipped shows no box.
    QString meldung = ok ? QString() : e.Fehler;
    if (!e.Uebersprungen.isEmpty())
        meldung += (meldung.isEmpty() ? QString() : QStringLiteral("\n\n")) +
                   QStringLiteral("Nicht exportiert:\n") + e.Uebersprungen.join(QLatin1Char('\n'));
    if (!meldung.isEmpty())
        util::MessageDialog(meldung, ok ? util::mtWarning : util::mtError, util::mbOK);
    // Closes whatever the outcome, so the dialog result does not tell the caller whether the run
    // succeeded.
    accept();
}

// ---- grade workbook ----

TFrmExcelNotenImExpOrt::TFrmExcelNotenImExpOrt(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmExcelNotenImExpOrt"));
    auto *lay = new QVBoxLayout(this);
    gbDatei = new QGroupBox(this);
    auto *lg = new QVBoxLayout(gbDatei);
    lg->addLayout(ordnerZeile(gbDatei, edDatei, btnDatei));
    edDatei->setReadOnly(true);
    chbxAnlegen = new QCheckBox(QStringLiteral("Nicht vorhandene Einträge anlegen"), gbDatei);
    lg->addWidget(chbxAnlegen);
    lay->addWidget(gbDatei);
    ProgressBar = new QProgressBar(this);
    // The callback of TExcelNoten passes a position without a maximum, so the bar keeps a fixed
    // scale.
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    lay->addWidget(ProgressBar);
    btnOK = new QPushButton(this);
    // Stays off until DateiWaehlen has put a path into the read-only field, so btnOKClick does not
    // test for an empty one.
    btnOK->setEnabled(false);
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    lay->addLayout(knopfZeile(btnOK, btnSchliessen));
    connect(btnDatei, &QPushButton::clicked, this, &TFrmExcelNotenImExpOrt::DateiWaehlen);
    connect(btnOK, &QPushButton::clicked, this, &TFrmExcelNotenImExpOrt::btnOKClick);
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    // Must follow the creation of gbDatei, chbxAnlegen and btnOK, which setModus writes to. It
    // also gives m_modus its first value.
    setModus(QLatin1Char('E'));
    setMinimumWidth(440);
    ui::ScaleFormToScreen(this);
}

// 'E' exports, 'I' imports. An unknown letter returns before m_modus is set, so captions and mode
// stay in step. A file chosen earlier stays in the field when the mode changes.
void TFrmExcelNotenImExpOrt::setModus(QChar modus)
{
    if (modus == QLatin1Char('E')) {
        gbDatei->setTitle(QStringLiteral("Datenexport nach"));
        chbxAnlegen->setVisible(false);
        btnOK->setText(QStringLiteral("Exportieren"));
        setWindowTitle(QStringLiteral("Notenexport in Excel-Datei"));
    } else if (modus == QLatin1Char('I')) {
        gbDatei->setTitle(QStringLiteral("Datenimport aus"));
        chbxAnlegen->setVisible(true);
        btnOK->setText(QStringLiteral("Importieren"));
        setWindowTitle(QStringLiteral("Notenimport aus Excel-Datei"));
    } else {
        return;
    }
    m_modus = modus;
}

void TFrmExcelNotenImExpOrt::DateiWaehlen()
{
    const QString filter = QStringLiteral("Excel-Dateien (*.xlsx *.xls)");
    const QString d = m_modus == QLatin1Char('E')
                          ? ui::askSaveFileName(this, QStringLiteral("Datei auswählen"), edDatei->text(), filter,
                                                QStringLiteral("xlsx"))
                          : ui::askOpenFileName(this, QStringLiteral("Datei auswählen"), edDatei->text(), filter);
    if (d.isEmpty())
        return;
    edDatei->setText(QDir::toNativeSeparators(d));
    btnOK->setEnabled(true);
}

void TFrmExcelNotenImExpOrt::btnOKClick()
{
    const bool export_ = m_modus == QLatin1Char('E');
    // Each direction has its own right: 42 to export, 41 to import.
    if (!darf({export_ ? 42 : 41})) {
        keinRecht();
        return;
    }
    QString datei = QDir::fromNativeSeparators(edDatei->text());
    // Lives to the end of the method, so here the button stays off during the message boxes too.
    LaufSperre sperre(btnOK);
    TExcelNoten n(Connection, SJA_ID);
    n.Fortschritt = [this](int pos) {
        ProgressBar->setValue(pos);
        QCoreApplication::processEvents();
    };
    // Only the ending counts: "noten.xls" becomes "noten.xlsx", while "noten.xlsx" does not end in
    // ".xls" and stays as it is.
    if (export_) {
        // we write no old workbooks: a chosen ".xls" becomes ".xlsx"
        if (datei.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
            datei += QLatin1Char('x');
        // Without a student list the overload taking IDs gets an empty list, since a null Liste
        // cannot be dereferenced.
        const bool ok = Liste ? n.Exportieren(*Liste, datei) : n.Exportieren(QList<qint64>{}, datei);
        ProgressBar->setValue(0);
        if (!ok)
            util::MessageDialog(n.Fehler, util::mtError, util::mbOK);
        // An export closes the dialog after an error too; an import leaves it open either way, so
        // another file can follow.
        accept();
        return;
    }
    const bool ok = n.Importieren(datei, chbxAnlegen->isChecked());
    ProgressBar->setValue(0);
    if (!ok) {
        util::MessageDialog(QStringLiteral("Der Import wurde abgebrochen; es wurde nichts gespeichert.\n\n") + n.Fehler,
                            util::mtError, util::mbOK);
        return;
    }
    // A successful import can still have left out rows; they are reported as a warning, not as a
    // failure.
    if (!n.Meldungen.isEmpty())
        util::MessageDialog(QStringLiteral("Folgende Zeilen wurden nicht übernommen:\n") +
                                n.Meldungen.join(QLatin1Char('\n')),
                            util::mtWarning, util::mbOK);
}

// ---- data-subject workbook ----

TFrm_InformationelleSELBstauskunft::TFrm_InformationelleSELBstauskunft(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_InformationelleSELBstauskunft"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Ausgabeverzeichnis:"), this));
    lay->addLayout(ordnerZeile(this, edOutputDir, btnOrdner));
    btnStArt = new QPushButton(QStringLiteral("Export starten"), this);
    btnStArt->setEnabled(false);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    lay->addLayout(knopfZeile(btnStArt, btnAbbrechen));
    connect(btnOrdner, &QPushButton::clicked, this, &TFrm_InformationelleSELBstauskunft::edOutputDirButtonClick);
    connect(edOutputDir, &QLineEdit::textChanged, this, &TFrm_InformationelleSELBstauskunft::edOutputDirChange);
    connect(btnStArt, &QPushButton::clicked, this, &TFrm_InformationelleSELBstauskunft::btnStArtClick);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 120);
}

void TFrm_InformationelleSELBstauskunft::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TFrm_InformationelleSELBstauskunft::FormShow()
{
    setWindowTitle(QStringLiteral("Informationelle Selbstauskunft für \"%1\" erstellen").arg(SchuelerName));
    const QString o = util::RegReadString(util::RegRoot::CurrentUser, QStringLiteral("Software\\Tessil2000"),
                                          QStringLiteral("AusgabeverzeichnisISA"));
    // A remembered folder is offered only while it exists; otherwise the field keeps its text.
    if (!o.isEmpty() && QFileInfo(o).isDir())
        edOutputDir->setText(o);
    // textChanged comes only when the text really changes. The direct call sets the start button
    // also when no folder was stored or the same one is filled in again.
    edOutputDirChange();
}

void TFrm_InformationelleSELBstauskunft::edOutputDirButtonClick()
{
    QString ordner = edOutputDir->text();
    if (ui::BrowseForFolder(QStringLiteral("Export-Verzeichnis auswählen"), QStringLiteral("OK"), ordner))
        edOutputDir->setText(QDir::toNativeSeparators(ordner));
}

void TFrm_InformationelleSELBstauskunft::edOutputDirChange()
{
    btnStArt->setEnabled(!edOutputDir->text().isEmpty());
}

void TFrm_InformationelleSELBstauskunft::btnStArtClick()
{
    // No right is listed, so the loops in darf() find nothing and only administrators get through.
    if (!darf({}, true)) {
        keinRecht();
        return;
    }
    TSelbstauskunft s(Connection);
    s.SchuelerName = SchuelerName;
    s.Schueler_ID = Schueler_ID;
    s.Ordner = QDir::fromNativeSeparators(edOutputDir->text().trimmed());
    s.DBFormat = DBFormat;
    s.Schulnr = Schulnr;
    s.Schulform = Schulform;
    s.AktAbschnittID = AktAbschnittID;
    // Override cursors are stacked for the whole application, so each one set needs its restore.
    // It is taken back before the message box, which would otherwise appear under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = s.Ausfuehren();
    QApplication::restoreOverrideCursor();
    if (ok) {
        util::MessageDialog(
            QStringLiteral("Fertig...Die Daten wurden in der Datei \"%1\" gespeichert").arg(QDir::toNativeSeparators(s.Datei)),
            util::mtInformation, util::mbOK);
        // Written only after success, so a folder that failed does not replace the remembered one.
        util::RegWriteString(util::RegRoot::CurrentUser, QStringLiteral("Software\\Tessil2000"),
                             QStringLiteral("AusgabeverzeichnisISA"), edOutputDir->text());
    } else {
        util::MessageDialog(s.Fehler, util::mtError, util::mbOK);
    }
    accept();
}
