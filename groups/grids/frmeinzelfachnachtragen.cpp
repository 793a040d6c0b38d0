/*
 * Builds the form for adding one subject and starts that run for the selection. The constructor
 * fills the boxes through the connection in the context. Button1Click reads them back, insists on
 * a subject, asks for confirmation and then gives the context's laufen a lambda that calls
 * FachNachtragen. Nothing is handed to the run before the user has confirmed.
 */
#include "groups/grids/frmeinzelfachnachtragen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "groups/grids/auswahllisten.h"
#include "groups/grids/fachangaben.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "ui/msgdialog.h"

namespace groups {

TFrm_EinzelFachNachtragen::TFrm_EinzelFachNachtragen(TGruppenKontext kontext, QWidget *parent)
    : QDialog(parent), m_k(std::move(kontext))
{
    setObjectName(QStringLiteral("TFrm_EinzelFachNachtragen"));
    setWindowTitle(QStringLiteral("Einzelfach nachtragen"));
    auto *aussen = new QVBoxLayout(this);
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->addWidget(layMain);
    auto *form = new QFormLayout(layMain);
    auto *kopf = new QLabel(QStringLiteral("Einzelnes Fach in Leistungsdaten einfügen"), layMain);
    QFont f = kopf->font();
    f.setBold(true);
    kopf->setFont(f);
    form->addRow(kopf);
    edSchulJahr = new QComboBox(layMain);
    edFach = new QComboBox(layMain);
    ledKursart = new QComboBox(layMain);
    edLehrer = new QComboBox(layMain);
    edWStd = new QLineEdit(layMain);
    form->addRow(QStringLiteral("Schuljahr"), edSchulJahr);
    form->addRow(QStringLiteral("Fach"), edFach);
    form->addRow(QStringLiteral("Kursart"), ledKursart);
    form->addRow(QStringLiteral("Lehrkraft"), edLehrer);
    form->addRow(QStringLiteral("Wochen-Zeiteinh."), edWStd);
    Button1 = new QPushButton(QStringLiteral("Fach eintragen"), this);
    Button1->hide();
    aussen->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, &TFrm_EinzelFachNachtragen::Button1Click);
    // Without a connection the form is still built, but its boxes stay empty.
    if (m_k.con) {
        listen::Abschnitte(edSchulJahr, *m_k.con, m_k.rahmen.aktAbschnittID);
        listen::Faecher(edFach, *m_k.con, true);
        listen::Kursarten(ledKursart, *m_k.con, true);
        listen::Lehrer(edLehrer, *m_k.con, true);
    }
    edSchulJahr->setEnabled(m_k.rechte.Darf(23));
}

void TFrm_EinzelFachNachtragen::Button1Click()
{
    const int fach = listen::SchluesselInt(edFach);
    if (fach <= 0) {
        ui::MessageDialog(QStringLiteral("Kein Fach ausgewählt"), ui::mtError, ui::mbOK);
        return;
    }
    // Right 23 is checked again here and not left to the disabled box: without it the term comes
    // from the context, whatever the box shows.
    const int sja = m_k.rechte.Darf(23) ? listen::SchluesselInt(edSchulJahr) : m_k.rahmen.aktAbschnittID;
    if (ui::MessageDialog(FrageNachtragen(edFach->currentText(), edSchulJahr->currentText()),
                          ui::mtConfirmation, ui::mbOKCancel) != ui::mrOk)
        return;
    // Read from an extra role of the chosen subject entry; toString gives an empty string when
    // nothing is stored there.
    const QString aufZeugnis = edFach->currentData(Qt::UserRole + 1).toString();
    // A new row has no old hours to keep, so blank or unreadable text counts as 0 and not as the
    // -1 used when changing rows.
    const int wstd = GanzzahlOder(edWStd->text(), 0);
    const int lehrer = listen::SchluesselInt(edLehrer);
    const QString kursart = listen::SchluesselText(ledKursart);
    // The lambda holds references to the locals above, so it must not outlive this call.
    m_k.laufen(
        sja, [&](TGruppenAufruf &a) { return FachNachtragen(a, fach, kursart, lehrer, wstd, aufZeugnis); },
        windowTitle());
}

// The extra parentheses around the starter keep the comma between its template arguments from
// splitting it into two macro arguments.
TESSIL_GRUPPEN_DIALOG(
    gaEinzelneFaecherHinzufuegen, TFrm_EinzelFachNachtragen, KontextDialogErzeugen<TFrm_EinzelFachNachtragen>,
    (KontextDialogStarten<TFrm_EinzelFachNachtragen, &TFrm_EinzelFachNachtragen::Button1Click>));

} // namespace groups
