/*
 * Lets the user pick a lesson-distribution file and runs the import on it. The constructor builds
 * the controls and connects the buttons; edUVDButtonClick only fills the path field, and
 * btnOKClick checks path and permission, hands the settings to a TUVDImport made for this one run
 * and reports its result. The import runs inside the click handler on the dialog's own thread, so
 * its progress callback has to keep the window painted.
 */
#include "exchange/uvdimportdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "exchange/uvdimport.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

// The controls are created without a parent; adding them to the layouts under haupt, which is
// installed on this dialog, makes the dialog their owner.
TFrm_UVDImpOrt::TFrm_UVDImpOrt(db::Connection *con, TImportDialogUmgebung umgebung, QWidget *parent)
    : QDialog(parent), FCon(con), FUmgebung(std::move(umgebung))
{
    setObjectName(QStringLiteral("TFrm_UVDImpOrt"));
    setWindowTitle(QStringLiteral("UVD.TXT einlesen"));
    auto *haupt = new QVBoxLayout(this);
    haupt->addWidget(new QLabel(QStringLiteral("Pfad für UVD.TXT")));
    auto *pfad = new QHBoxLayout;
    edUVD = new QLineEdit;
    edUVD->setObjectName(QStringLiteral("edUVD"));
    pfad->addWidget(edUVD, 1);
    btnUVD = new QToolButton;
    btnUVD->setObjectName(QStringLiteral("btnUVD"));
    btnUVD->setText(QStringLiteral("…"));
    pfad->addWidget(btnUVD);
    haupt->addLayout(pfad);
    chbxSekIIKurse = new QCheckBox(QStringLiteral("In Sekundarstufe II Kurse anlegen "));
    chbxSekIIKurse->setObjectName(QStringLiteral("chbxSekIIKurse"));
    haupt->addWidget(chbxSekIIKurse);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"));
    btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnSchliessen);
    haupt->addLayout(knoepfe);
    Progress = new QProgressBar;
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setValue(0);
    haupt->addWidget(Progress);
    // Comes after the last addWidget, since sizeHint() depends on what the layout holds.
    resize(460, sizeHint().height());

    connect(btnUVD, &QToolButton::clicked, this, [this] { edUVDButtonClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_UVDImpOrt::~TFrm_UVDImpOrt() = default;

void TFrm_UVDImpOrt::edUVDButtonClick()
{
    // The file dialog opens at the path already entered, or in the private directory if the field
    // is empty.
    const QString start = edUVD->text().isEmpty() ? util::GetPrivateDir() : edUVD->text();
    const QString datei = ui::askOpenFileName(this, QStringLiteral("UVD.TXT einlesen"), start,
                                              QStringLiteral("UVD-Datei (UVD.TXT uvd.txt)"));
    // A cancelled choice returns an empty name and must not wipe out the path already entered.
    if (!datei.isEmpty())
        edUVD->setText(datei);
}

void TFrm_UVDImpOrt::btnOKClick()
{
    if (edUVD->text().trimmed().isEmpty()) {
        ui::MessageDialog(QStringLiteral("Kein Pfad zur UVD.TXT angegeben"), ui::mtError, ui::mbOK);
        return;
    }
    // A missing callback counts as a refusal, so a dialog set up without darf cannot import.
    if (!FUmgebung.darf || !FUmgebung.darf(41)) {
        ui::MessageDialog(QStringLiteral("Sie haben nicht das Recht, Daten zu importieren."), ui::mtError,
                          ui::mbOK);
        return;
    }
    if (!FCon)
        return;
    TUVDImport imp(FCon);
    imp.AktAbschnittID = FUmgebung.aktAbschnitt ? FUmgebung.aktAbschnitt() : 0;
    imp.Schulform = FUmgebung.schulform ? FUmgebung.schulform() : QString();
    imp.SekIIKurse = chbxSekIIKurse->isChecked();
    imp.Fortschritt = [this](int position, int maximum) {
        // The import reports (0, 0) when no line was kept. A QProgressBar whose minimum and
        // maximum are both 0 shows a moving busy bar, so the maximum is kept at 1 or more.
        Progress->setMaximum(std::max(maximum, 1));
        Progress->setValue(position);
        // Repaints the bar while the import blocks the event loop. It also delivers mouse clicks,
        // which is why btnOK is disabled during the run: a second click would start another import
        // inside the first.
        QApplication::processEvents();
    };
    btnOK->setEnabled(false);
    const TUVDImport::TErgebnis ergebnis = imp.Importieren(edUVD->text().trimmed());
    btnOK->setEnabled(true);
    Progress->setValue(0);
    // Both results arise before the first data line is handled, so there are no collected messages
    // to show.
    if (ergebnis == TUVDImport::TErgebnis::KeinHeader || ergebnis == TUVDImport::TErgebnis::Lesefehler) {
        ui::MessageDialog(imp.Fehler(), ui::mtError, ui::mbOK);
        return;
    }
    if (ergebnis == TUVDImport::TErgebnis::Abbruch) {
        // The lines before the failure stay written; the messages so far are still shown.
        ui::MessageDialog(QStringLiteral("Der Import wurde abgebrochen: %1").arg(imp.Fehler()), ui::mtError,
                          ui::mbOK);
        if (!imp.Meldungen().isEmpty())
            util::ShowMessageList(imp.Meldungen(), QStringLiteral("Fehler UVD-ImpOrt"));
        return;
    }
    ui::MessageDialog(QStringLiteral("Fertig"), ui::mtInformation, ui::mbOK);
    if (imp.Meldungen().isEmpty())
        accept();
    else
        util::ShowMessageList(imp.Meldungen(), QStringLiteral("Fehler UVD-ImpOrt"));
}
