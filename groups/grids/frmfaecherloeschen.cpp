/*
 * Dialog that deletes the rows of one subject in one term for the selected students. The
 * constructor builds the panel and fills its lists from the connection in the context.
 * btnStartClick reads them back, asks for confirmation and hands the deletion to the context's
 * run, where FaecherLoeschen does the work. The registration at the end ties the action to the
 * dialog and to btnStartClick.
 */
#include "groups/grids/frmfaecherloeschen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "groups/grids/auswahllisten.h"
#include "groups/grids/fachangaben.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "ui/msgdialog.h"

namespace groups {

TFrm_FaecherLoeschen::TFrm_FaecherLoeschen(TGruppenKontext kontext, QWidget *parent)
    : QDialog(parent), m_k(std::move(kontext))
{
    setObjectName(QStringLiteral("TFrm_FaecherLoeschen"));
    setWindowTitle(QStringLiteral("Fächer bei Schülern löschen"));
    auto *aussen = new QVBoxLayout(this);
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->addWidget(layMain);
    auto *form = new QFormLayout(layMain);
    auto *kopf = new QLabel(QStringLiteral("Fächer in Leistungsdaten löschen"), layMain);
    QFont f = kopf->font();
    f.setBold(true);
    kopf->setFont(f);
    form->addRow(kopf);
    edSchulJahr = new QComboBox(layMain);
    edFach = new QComboBox(layMain);
    ledKursart = new QComboBox(layMain);
    chbxNurOhneKurs = new QCheckBox(QStringLiteral("Nur löschen, wenn kein Kurs eingetragen ist"), layMain);
    form->addRow(QStringLiteral("Schuljahr"), edSchulJahr);
    form->addRow(QStringLiteral("Fach"), edFach);
    form->addRow(QStringLiteral("Kursart"), ledKursart);
    form->addRow(QString(), chbxNurOhneKurs);
    btnStart = new QPushButton(QStringLiteral("OK"), this);
    btnStart->hide();
    aussen->addWidget(btnStart);
    connect(btnStart, &QPushButton::clicked, this, &TFrm_FaecherLoeschen::btnStartClick);
    if (m_k.con) {
        listen::Abschnitte(edSchulJahr, *m_k.con, m_k.rahmen.aktAbschnittID);
        listen::Faecher(edFach, *m_k.con, true);
        listen::Kursarten(ledKursart, *m_k.con, true);
    }
    // Without right 23 the term list is locked. btnStartClick tests the same right again, so both
    // places must keep the same number.
    edSchulJahr->setEnabled(m_k.rechte.Darf(23));
}

void TFrm_FaecherLoeschen::btnStartClick()
{
    const int fach = listen::SchluesselInt(edFach);
    // A key of 0 or less counts as no subject, and nothing is asked or deleted.
    if (fach <= 0) {
        ui::MessageDialog(QStringLiteral("Kein Fach ausgewählt"), ui::mtError, ui::mbOK);
        return;
    }
    const int sja = m_k.rechte.Darf(23) ? listen::SchluesselInt(edSchulJahr) : m_k.rahmen.aktAbschnittID;
    const QString kursart = listen::SchluesselText(ledKursart);
    const QString frage =
        FrageLoeschen(edFach->currentText(), kursart.isEmpty() ? QString() : ledKursart->currentText(),
                      edSchulJahr->currentText());
    if (ui::MessageDialog(frage, ui::mtConfirmation, ui::mbOKCancel) != ui::mrOk)
        return;
    const bool nurOhneKurs = chbxNurOhneKurs->isChecked();
    // The lambda borrows the locals by reference, so laufen has to be done with them before this
    // method returns.
    m_k.laufen(
        sja, [&](TGruppenAufruf &a) { return FaecherLoeschen(a, fach, kursart, nurOhneKurs); },
        windowTitle());
}

// The extra parentheses keep the comma between the template arguments from splitting the macro
// argument in two.
TESSIL_GRUPPEN_DIALOG(gaEinzelneFaecherLoeschen, TFrm_FaecherLoeschen,
                      KontextDialogErzeugen<TFrm_FaecherLoeschen>,
                      (KontextDialogStarten<TFrm_FaecherLoeschen, &TFrm_FaecherLoeschen::btnStartClick>));

} // namespace groups
