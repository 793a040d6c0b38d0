/*
 * Builds the export form in code, turns its fields into a TSchultraegerAuftrag and shows the
 * outcome of the run. The constructor lays out the widgets, connects them and restores the last
 * folder and mail address from the registry. ExportStarten checks the right, collects the order,
 * runs the one FExport object synchronously and, on success, saves the inputs and hands the
 * archive to the mail callback. List, school number and rights are fetched through FUmgebung when
 * needed, so a missing callback has to be handled at each call.
 */
#include "exchange/schultraegerexportdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/rest/emaildata.h"
#include "core/util/registry.h"
#include "exchange/dialogrueckmeldung.h"
#include "signin/mailsenden.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/folderdialogs.h"
#include "ui/msgdialog.h"
#include "ui/pfadzeile.h"

using namespace ui;

namespace schultraegerdialog {

// Number of the right that ExportStarten passes to FUmgebung.darf before it reads any student
// data.
constexpr int kRechtExport = 42;

} // namespace schultraegerdialog

// Picks the mail route from the settings. Without a TessilSettings object, mail is null and the
// call falls through to the MAPI route with its last argument false.
bool SchultraegerMailVorbereiten(const QString &adresse, int schulnr, const QString &archiv)
{
    const TSchulEmailDaten *mail = TessilSettings ? &TessilSettings->FEmailDaten : nullptr;
    if (mail && mail->SMTPMail)
        return EMailMitAnhangZeigen(
            adresse, mail->UseBCC, QStringLiteral("Daten der Schule %1").arg(schulnr),
            QStringLiteral("Anbei erhalten Sie die Schüler-Stammdaten unserer Schule"), archiv);
    // Both texts are passed empty here, unlike the subject and body of the SMTP branch; without a
    // signed-in user the first argument is empty too.
    return MAPIMailSenden(MtnUser ? MtnUser->EMailDaten().Adresse : QString(), QString(), QString(), archiv,
                          adresse, false, mail && mail->SimpleMAPI);
}

TFrm_SchultraegerExport::TFrm_SchultraegerExport(db::Connection *connection, TSchultraegerUmgebung umgebung,
                                                 QWidget *parent)
    : QWidget(parent), FUmgebung(std::move(umgebung))
{
    setObjectName(QStringLiteral("TFrm_SchultraegerExport"));
    setWindowTitle(QStringLiteral("Schulträger-Export"));
    // One export object serves all runs of this form, so Export() still gives the result of the
    // last run after ExportStarten has returned.
    FExport = std::make_unique<TSchultraegerExport>(connection,
                                                    TessilSettings ? TessilSettings->FDBFormat : QString());

    // All controls sit inside layMain rather than directly in the form, so the whole content can
    // be moved to another parent. The close button tests for exactly that.
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(layMain);
    auto *haupt = new QVBoxLayout(layMain);

    auto *hinweis = new QLabel(QStringLiteral(
        "Beim Export werden nur bestimmte Stammdaten ausgegeben, auf die der Schulträger zugreifen darf."));
    hinweis->setWordWrap(true);
    haupt->addWidget(hinweis);

    auto *mitte = new QHBoxLayout;
    grpSchueler = new QGroupBox(QStringLiteral("Zu exportierende Schüler"));
    auto *ls = new QVBoxLayout(grpSchueler);
    grdSchueler = new QTableWidget(0, 2);
    grdSchueler->setObjectName(QStringLiteral("grdSchueler"));
    grdSchueler->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Klasse")});
    grdSchueler->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSchueler->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdSchueler->verticalHeader()->hide();
    ls->addWidget(grdSchueler);
    mitte->addWidget(grpSchueler, 2);

    auto *rechts = new QVBoxLayout;
    // PfadZeile receives edOutputDir and btnOutputDir as variables to fill; the connect on
    // btnOutputDir and the setText on edOutputDir below rely on this having run.
    rechts->addLayout(ui::PfadZeile(QStringLiteral("Ausgabeverzeichnis:"), edOutputDir,
                                    QStringLiteral("edOutputDir"), btnOutputDir));

    auto *grpOpt = new QGroupBox(QStringLiteral("Optionen"));
    auto *go = new QVBoxLayout(grpOpt);
    go->addWidget(new QLabel(QStringLiteral("Verschlüsselung")));
    cbxCryptOpt = new QComboBox;
    cbxCryptOpt->setObjectName(QStringLiteral("cbxCryptOpt"));
    // The order of the entries matters: index 0 becomes pwmDefault and index 1 pwmCustom in
    // ExportStarten, and cbxCryptOptChange enables the password field for index 1 only.
    cbxCryptOpt->addItem(QStringLiteral("Daten verschlüsseln mit Standardkennwort (Entschlüsselung nur mit "
                                        "Schulträgermodul von Viridorovuded möglich)"));
    cbxCryptOpt->addItem(QStringLiteral(
        "Daten verschlüsseln mit individuellem Kennwort (muss mit Schulträger abgesprochen werden)"));
    go->addWidget(cbxCryptOpt);
    go->addWidget(new QLabel(QStringLiteral("Kennwort für Verschlüsselung")));
    auto *kennwort = new QHBoxLayout;
    edKennw = new QLineEdit;
    edKennw->setObjectName(QStringLiteral("edKennw"));
    edKennw->setEchoMode(QLineEdit::Password);
    kennwort->addWidget(edKennw, 1);
    chbxShowPW = new QCheckBox(QStringLiteral("Kennwort anzeigen"));
    chbxShowPW->setObjectName(QStringLiteral("chbxShowPW"));
    kennwort->addWidget(chbxShowPW);
    go->addLayout(kennwort);
    go->addWidget(new QLabel(QStringLiteral("E-Mail-Adresse für Datei-Versand")));
    edMailAdr = new QLineEdit;
    edMailAdr->setObjectName(QStringLiteral("edMailAdr"));
    go->addWidget(edMailAdr);
    go->addWidget(new QLabel(QStringLiteral("Welche Daten sollen exportiert werden?")));
    cbxWelcheDaten = new QComboBox;
    cbxWelcheDaten->setObjectName(QStringLiteral("cbxWelcheDaten"));
    // Evaluated by position as well: index 0 exports the main list's students and shows their
    // table, index 1 sets alleSchueler.
    cbxWelcheDaten->addItem(QStringLiteral("Nur Schüler, die in der aktuellen Auswahl enthalten sind"));
    cbxWelcheDaten->addItem(QStringLiteral("Alle Schüler "));
    go->addWidget(cbxWelcheDaten);
    rechts->addWidget(grpOpt);
    rechts->addStretch();
    auto *knoepfe = new QHBoxLayout;
    btnStart = new QPushButton(QStringLiteral("Export starten"));
    btnClose = new QPushButton(QStringLiteral("Schließen"));
    knoepfe->addWidget(btnStart);
    knoepfe->addWidget(btnClose);
    knoepfe->addStretch();
    rechts->addLayout(knoepfe);
    mitte->addLayout(rechts, 3);
    haupt->addLayout(mitte, 1);
    lblTabelle = new QLabel;
    lblTabelle->setObjectName(QStringLiteral("lblTabelle"));
    haupt->addWidget(lblTabelle);

    connect(btnOutputDir, &QToolButton::clicked, this, [this] { OrdnerWaehlen(); });
    connect(cbxCryptOpt, &QComboBox::currentIndexChanged, this, [this] { cbxCryptOptChange(); });
    connect(chbxShowPW, &QCheckBox::toggled, this, [this] { chbxShowPWClick(); });
    connect(cbxWelcheDaten, &QComboBox::currentIndexChanged, this, [this] { cbxWelcheDatenChange(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { ExportStarten(); });
    // docked in the main window the button has nothing to close
    connect(btnClose, &QPushButton::clicked, this, [this] {
        // Closes only while the form is a window of its own and still holds its content; once
        // layMain has another parent, the click does nothing.
        if (isWindow() && layMain->parent() == this)
            close();
    });

    // Starts with the individual password. The index change already triggers the connected
    // handler; the explicit calls below set the dependent fields even where no signal is sent, as
    // for cbxWelcheDaten, which stays at index 0.
    cbxCryptOpt->setCurrentIndex(1);
    cbxCryptOptChange();
    cbxWelcheDatenChange();
    edOutputDir->setText(
        util::RegReadString(util::RegRoot::CurrentUser, RegistryPfad(), QStringLiteral("SchultraegerVerz")));
    edMailAdr->setText(
        util::RegReadString(util::RegRoot::CurrentUser, RegistryPfad(), QStringLiteral("SchultraegerEmail")));
}

TFrm_SchultraegerExport::~TFrm_SchultraegerExport() = default;

// Fills the table from the main list as it is now. The table is for display only: ExportStarten
// asks for the query and the IDs again, so a list changed in the meantime is exported in its new
// state.
void TFrm_SchultraegerExport::FormShow()
{
    grdSchueler->setRowCount(0);
    if (!FUmgebung.schuelerZeilen)
        return;
    const auto zeilen = FUmgebung.schuelerZeilen();
    // The rows must exist before setItem, which ignores cells outside the table. The table takes
    // ownership of the items.
    grdSchueler->setRowCount(int(zeilen.size()));
    for (int i = 0; i < zeilen.size(); ++i) {
        grdSchueler->setItem(i, 0, new QTableWidgetItem(zeilen.at(i).first));
        grdSchueler->setItem(i, 1, new QTableWidgetItem(zeilen.at(i).second));
    }
}

// Runs on each change of the encryption choice and discards the typed password, so none is left
// over in the disabled field when the default password is chosen.
void TFrm_SchultraegerExport::cbxCryptOptChange()
{
    const bool eigenes = cbxCryptOpt->currentIndex() == 1;
    edMailAdr->setEnabled(true);
    edKennw->clear();
    edKennw->setEnabled(eigenes);
    // the password stays masked until the user asks to see it
    chbxShowPW->setChecked(false);
    chbxShowPW->setEnabled(eigenes);
    // setChecked sends toggled only when the state really changes, so the echo mode is set here in
    // any case.
    chbxShowPWClick();
}

void TFrm_SchultraegerExport::chbxShowPWClick()
{
    edKennw->setEchoMode(chbxShowPW->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void TFrm_SchultraegerExport::cbxWelcheDatenChange()
{
    grpSchueler->setVisible(cbxWelcheDaten->currentIndex() == 0);
}

void TFrm_SchultraegerExport::OrdnerWaehlen()
{
    // Passed in and out: the current text goes into the folder dialog, and the field changes only
    // if it returns true.
    QString ordner = edOutputDir->text();
    if (ui::BrowseForFolder(QStringLiteral("Export-Verzeichnis auswählen"), QStringLiteral("OK"), ordner))
        edOutputDir->setText(ordner);
}

bool TFrm_SchultraegerExport::ExportStarten()
{
    // checked where the run starts: without a signed-in user with the right nothing is written
    if (!FUmgebung.darf || !FUmgebung.darf(schultraegerdialog::kRechtExport)) {
        MessageDlg(QStringLiteral("Sie haben nicht das Recht, Daten zu exportieren."), mtError, mbOK);
        return false;
    }
    TSchultraegerAuftrag a;
    a.ordner = edOutputDir->text();
    a.schulnr = FUmgebung.schulnr ? FUmgebung.schulnr() : 0;
    a.alleSchueler = cbxWelcheDaten->currentIndex() == 1;
    // For all students, the query and the IDs stay empty; the export then has only alleSchueler to
    // go by.
    if (!a.alleSchueler) {
        a.schuelerAbfrage = FUmgebung.schuelerAbfrage ? FUmgebung.schuelerAbfrage() : TSQLMitWerten{};
        a.schuelerIDs = FUmgebung.schuelerIDs ? FUmgebung.schuelerIDs() : QList<qint64>{};
    }
    a.kennwortModus = cbxCryptOpt->currentIndex() == 0 ? pwmDefault : pwmCustom;
    a.kennwort = a.kennwortModus == pwmCustom ? edKennw->text() : QString();
    // Trimmed so that an address of blanks counts as empty and is neither saved nor used for a
    // mail.
    const QString adresse = edMailAdr->text().trimmed();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    btnStart->setEnabled(false);
    TDialogRueckmeldung rueck;
    rueck.progress = FUmgebung.progress;
    rueck.label = lblTabelle;
    // rueck lives on this function's stack, so the pointer is taken back right after the run;
    // otherwise FExport would keep a dangling pointer after the return.
    FExport->Rueckmeldung = &rueck;
    const bool ok = FExport->Ausfuehren(a);
    FExport->Rueckmeldung = nullptr;
    if (FUmgebung.progress)
        FUmgebung.progress->setValue(0);
    lblTabelle->clear();
    QApplication::restoreOverrideCursor();
    btnStart->setEnabled(true);

    // Notes can exist after success as well as failure, so they are appended to either message.
    QString notizen;
    if (!FExport->Meldungen().isEmpty())
        notizen = QStringLiteral("\n\n") + FExport->Meldungen().join(QLatin1Char('\n'));
    if (!ok) {
        MessageDlg(FExport->Fehler() + notizen, mtError, mbOK);
        return false;
    }
    // Only the copy for the registry loses its trailing separators; the run has already used
    // a.ordner as typed. "/daten/export//" is saved as "/daten/export", while a lone "/" is kept
    // by the size check.
    QString ordner = a.ordner;
    while (ordner.size() > 1 && (ordner.endsWith(u'/') || ordner.endsWith(u'\\')))
        ordner.chop(1);
    util::RegWriteString(util::RegRoot::CurrentUser, RegistryPfad(), QStringLiteral("SchultraegerVerz"),
                         ordner);
    // Reached only after a successful run. An empty field leaves the stored address as it was, so
    // it appears again when the form is next created.
    if (!adresse.isEmpty())
        util::RegWriteString(util::RegRoot::CurrentUser, RegistryPfad(), QStringLiteral("SchultraegerEmail"),
                             adresse);
    MessageDlg(
        QStringLiteral("Fertig...die Daten wurden in der Datei \"%1\" gespeichert").arg(FExport->Archiv()) +
            notizen,
        mtInformation, mbOK);
    // The callback's result is not evaluated: the archive exists by now, so the function returns
    // true whether or not a mail came about.
    if (!adresse.isEmpty() && FUmgebung.mailVorbereiten)
        FUmgebung.mailVorbereiten(adresse, a.schulnr, FExport->Archiv());
    return true;
}
