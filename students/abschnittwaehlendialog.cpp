/*
 * Lets the user pick a school-year section from a combo box. The constructor fills the list once
 * from a query of DM1, with each section's ID as item data; SJA_ID and SJA_Text read the current
 * item. Each time the dialog is shown, the school's current section is selected again, so an
 * earlier choice does not carry over.
 */
#include "students/abschnittwaehlendialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/school/eigeneschule.h"

TFrm_AbschnittWaehlen::TFrm_AbschnittWaehlen(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Abschnitt auswählen"));
    auto *lay = new QVBoxLayout(this);
    lblJahr = new QLabel(QStringLiteral("Schuljahr"), this);
    edJahr = new QComboBox(this);
    edJahr->setMinimumWidth(220);
    lay->addWidget(lblJahr);
    lay->addWidget(edJahr);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    auto *knopf = new QHBoxLayout;
    knopf->addStretch();
    knopf->addWidget(btnOK);
    knopf->addWidget(btnAbbrechen);
    lay->addLayout(knopf);
    listeFuellen();
    // findData gives -1 for an unknown section; max turns that into the first entry.
    if (EigeneSchuleObj)
        edJahr->setCurrentIndex(std::max(0, edJahr->findData(EigeneSchuleObj->AktAbschnittID())));
}

void TFrm_AbschnittWaehlen::listeFuellen()
{
    edJahr->clear();
    if (!DM1)
        return;
    TDMQuery *q = DM1->qrySchuljahresabschnitteDesc;
    // The query is shared through DM1, so it is opened only if nobody has done so yet.
    if (!q->isActive())
        q->open();
    if (!q->isActive())
        return;
    const db::Field *id = q->fieldByName(QStringLiteral("ID"));
    // findField may give null, in which case the entries stay without text but keep their IDs.
    const db::Field *text = q->findField(QStringLiteral("SchuljahrText"));
    for (int r = 0; r < q->recordCount(); ++r)
        edJahr->addItem(text ? q->rowValue(r, text->index()).toString() : QString(),
                        q->rowValue(r, id->index()));
}

void TFrm_AbschnittWaehlen::showEvent(QShowEvent *event)
{
    if (EigeneSchuleObj) {
        const int i = edJahr->findData(EigeneSchuleObj->AktAbschnittID());
        // Unlike in the constructor, an unknown section leaves the selection as it is.
        if (i >= 0)
            edJahr->setCurrentIndex(i);
    }
    QDialog::showEvent(event);
}

int TFrm_AbschnittWaehlen::SJA_ID() const
{
    return edJahr->currentIndex() >= 0 ? edJahr->currentData().toInt() : 0;
}

QString TFrm_AbschnittWaehlen::SJA_Text() const
{
    return edJahr->currentText();
}
