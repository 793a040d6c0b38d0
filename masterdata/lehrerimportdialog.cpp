/*
 * Lets the user pick a teacher file and import it, with progress shown while the import runs on
 * the GUI thread. Choosing a file enables the start button; a start reads the chosen file, checks
 * that it holds teachers and only then writes. A read failure leaves the dialog open for another
 * choice, while a file without teachers, a failed import or a successful one ends it. The dialog
 * is accepted only after success, so the caller can tell from the result whether data was written.
 */
#include "masterdata/lehrerimportdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "core/util/messagedialog.h"
#include "masterdata/lehrerimport.h"
#include "ui/modalhook.h"

TFrm_LehrerImpOrt::TFrm_LehrerImpOrt(db::Connection *connection, QWidget *parent)
    : QDialog(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("Frm_LehrerImpOrt"));
    setWindowTitle(QStringLiteral("Lehrerdaten aus \"Lehrer.txt\" importieren"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Pfad zur Import-Datei (normalerweise \"Lehrer.txt\")"), this), 0, 0, 1, 2);
    edtDatei = new QLineEdit(this);
    edtDatei->setObjectName(QStringLiteral("edtDatei"));
    edtDatei->setReadOnly(true);
    edtDatei->setMinimumWidth(380);
    layout->addWidget(edtDatei, 1, 0);
    btnDatei = new QPushButton(QStringLiteral("..."), this);
    btnDatei->setObjectName(QStringLiteral("btnDatei"));
    btnDatei->setMaximumWidth(40);
    layout->addWidget(btnDatei, 1, 1);
    cbxBehalten = new QCheckBox(QStringLiteral("Existierende Daten nicht verändern"), this);
    cbxBehalten->setObjectName(QStringLiteral("cbxBehalten"));
    layout->addWidget(cbxBehalten, 2, 0, 1, 2);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(lblStatus, 3, 0, 1, 2);
    pbFortschritt = new QProgressBar(this);
    pbFortschritt->setObjectName(QStringLiteral("pbFortschritt"));
    pbFortschritt->setValue(0);
    pbFortschritt->setTextVisible(false);
    layout->addWidget(pbFortschritt, 4, 0, 1, 2);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    btnStart = new QPushButton(QStringLiteral("Import starten"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setEnabled(false);
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
    knoepfe->addWidget(btnStart);
    knoepfe->addWidget(btnSchliessen);
    layout->addLayout(knoepfe, 5, 0, 1, 2);

    connect(btnDatei, &QPushButton::clicked, this, &TFrm_LehrerImpOrt::btnDateiClick);
    connect(btnStart, &QPushButton::clicked, this, &TFrm_LehrerImpOrt::btnStartClick);
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_LehrerImpOrt::~TFrm_LehrerImpOrt() = default;

void TFrm_LehrerImpOrt::btnDateiClick()
{
    const QString datei =
        ui::askOpenFileName(this, QStringLiteral("ImpOrt-Datei auswählen"), edtDatei->text(),
                            QStringLiteral("Text-Dateien (*.txt);;Alle Dateien (*)"));
    // An empty name leaves the earlier path and the start button as they were.
    if (datei.isEmpty())
        return;
    edtDatei->setText(datei);
    btnStart->setEnabled(true);
}

void TFrm_LehrerImpOrt::btnStartClick()
{
    // A new import object for each start, so lists, error text and report of an earlier failed
    // read cannot mix with this run.
    TLehrerImport imp(m_connection);
    imp.FBehalten = cbxBehalten->isChecked();
    imp.StammschulNr = StammschulNr;
    imp.OnFortschritt = [this](const QString &titel, int position, int maximum) {
        lblStatus->setText(titel);
        // A QProgressBar whose minimum and maximum are both 0 shows a busy animation, so a maximum
        // of 0 is raised to 1: value 0 of 1 leaves an empty bar at the end.
        pbFortschritt->setMaximum(qMax(maximum, 1));
        pbFortschritt->setValue(position);
        // The import blocks the event loop, so pending paint events are handled here or label and
        // bar would stand still; clicks and keys are held back until later.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    if (!imp.DateiLesen(edtDatei->text())) {
        util::MessageDialog(imp.Fehler(), util::mtError, util::mbOK);
        return;
    }
    if (!imp.HatLehrer()) {
        util::MessageDialog(QStringLiteral("Die Datei enthält keine Lehrerdaten"), util::mtError, util::mbOK);
        reject();
        return;
    }
    // No second start and no closing while the import runs.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = imp.Importieren();
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    // Taken over before the result is checked, so the caller sees the unit decision after a failed
    // import as well.
    FMinuten = imp.FMinuten;
    if (!ok) {
        util::MessageDialog(
            QStringLiteral("Der Import wurde abgebrochen; nichts wurde gespeichert.\n\n%1").arg(imp.Fehler()),
            util::mtError, util::mbOK);
        reject();
        return;
    }
    util::MessageDialog(QStringLiteral("Import abgeschlossen.\n\n%1").arg(imp.Bericht().Zeilen().join(u'\n')),
                        util::mtInformation, util::mbOK);
    accept();
}
