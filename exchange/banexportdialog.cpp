/*
 * Builds the dialog for the BAN portal export, asks for a school term and a target file, and hands
 * both to banexport::TBanExport. The constructor fills the term list through the callbacks of
 * TBanDialogUmgebung and leaves the export button off; edFilenameDialog turns it on once a name is
 * accepted. btnExportClick then gives a fresh exporter the remaining callbacks, runs it, reports
 * the result and closes the dialog. The path travels between the two methods as the text of
 * edFilename.
 */
#include "exchange/banexportdialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "exchange/banexport.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/pfadzeile.h"

TFrm_ExportBAN::TFrm_ExportBAN(db::Connection *connection, TBanDialogUmgebung umgebung, QWidget *parent)
    : QDialog(parent), FConnection(connection), FUmgebung(std::move(umgebung))
{
    setObjectName(QStringLiteral("TFrm_ExportBAN"));
    setWindowTitle(QStringLiteral("Export für BAN-Portal"));
    auto *lay = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Bei diesem Export werden alle Schüler und Schülerinnen mit Status "
                                       "\"Aktiv\" berücksichtigt, bei denen im gewählten Abschnitt die "
                                       "Eigenschaft \"Für  Meldung BAN-Portal\" aktviert ist."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    lay->addWidget(Label1);

    auto *form = new QFormLayout;
    edSchuljahr = new QComboBox(this);
    edSchuljahr->setObjectName(QStringLiteral("edSchuljahr"));
    // The ID goes in as item data, so that btnExportClick can read it back without parsing the
    // text. Without the callback the list stays empty and currentData().toInt() gives 0.
    if (FUmgebung.abschnitte)
        for (const auto &[id, text] : FUmgebung.abschnitte())
            edSchuljahr->addItem(text, id);
    // findData gives -1 for an ID that is not in the list; the combo box then keeps its first
    // entry.
    const int akt = FUmgebung.aktAbschnitt ? FUmgebung.aktAbschnitt() : 0;
    if (const int i = edSchuljahr->findData(akt); i >= 0)
        edSchuljahr->setCurrentIndex(i);
    form->addRow(QStringLiteral("Schuljahr"), edSchuljahr);

    // PfadZeile sets edFilename and btnFilename, so this row must be built before the connect
    // calls below use the button.
    form->addRow(QStringLiteral("Exportdatei"), ui::PfadZeile(QString(), edFilename, QStringLiteral("edFilename"),
                                                              btnFilename, QStringLiteral("btnFilename")));
    lay->addLayout(form);

    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    btnExport = new QPushButton(QStringLiteral("Exportieren"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setEnabled(false);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    knoepfe->addWidget(btnExport);
    knoepfe->addWidget(btnAbbrechen);
    lay->addLayout(knoepfe);

    connect(btnFilename, &QToolButton::clicked, this, [this] { edFilenameDialog(); });
    connect(btnExport, &QPushButton::clicked, this, &TFrm_ExportBAN::btnExportClick);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, sizeHint().height());
}

bool TFrm_ExportBAN::edFilenameDialog()
{
    // Each time the proposal is the file name alone, in the folder of the last choice.
    const QString ordner =
        edFilename->text().isEmpty() ? QString() : QFileInfo(edFilename->text()).absolutePath();
    const QString start = ordner.isEmpty() ? QStringLiteral("BAN-Export.csv")
                                           : QDir(ordner).filePath(QStringLiteral("BAN-Export.csv"));
    const QString datei =
        ui::askSaveFileName(this, QStringLiteral("Exportdatei festlegen"), start,
                            QStringLiteral("csv-Dateien (*.csv);;Text-Dateien (*.txt);;Alle Dateien (*.*)"),
                            QStringLiteral("csv"));
    // A name without an extension gets ".csv": "ban" becomes "ban.csv", while "ban.txt" stays.
    // suffix() takes what follows the last dot, so "ban.neu" counts as having one.
    if (!datei.isEmpty())
        edFilename->setText(QFileInfo(datei).suffix().isEmpty() ? datei + QStringLiteral(".csv") : datei);
    // After a cancelled choice the button is off even if edFilename still holds an earlier path;
    // that text stays and gives the folder of the next proposal.
    btnExport->setEnabled(!datei.isEmpty());
    return !datei.isEmpty();
}

void TFrm_ExportBAN::btnExportClick()
{
    const QString datei = edFilename->text();
    // The method is public and can be called without the button, so the name is checked again; the
    // dialog stays open in this case.
    if (datei.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Bitte wählen Sie eine Exportdatei aus"), ui::mtInformation,
                          ui::mbOK);
        return;
    }
    banexport::TBanExport ban(FConnection);
    ban.AbgangsartB = FUmgebung.abgangsartB;
    ban.Darf = FUmgebung.darf;
    // The first operand keeps an empty std::function from being called, which would throw; an
    // unset callback counts as false.
    ban.Berufskolleg = FUmgebung.berufskolleg && FUmgebung.berufskolleg();
    if (ban.Exportieren(edSchuljahr->currentData().toInt(), datei)) {
        QString text = QStringLiteral("Fertig...Die Daten wurden in der Datei \"%1\" gespeichert.")
                           .arg(QDir::toNativeSeparators(datei));
        if (!ban.Bereinigt().isEmpty())
            text += QStringLiteral("\n\nIn den Daten folgender Schüler wurde ein \";\" durch ein Leerzeichen "
                                   "ersetzt:\n") +
                    ban.Bereinigt().join(QLatin1Char('\n'));
        ui::MessageDialog(text, ui::mtInformation, ui::mbOK);
    } else {
        ui::MessageDialog(QStringLiteral("Der BAN-Export ist fehlgeschlagen.\n%1").arg(ban.Fehler()),
                          ui::mtError, ui::mbOK);
    }
    // One export per dialog, successful or not.
    accept();
}
