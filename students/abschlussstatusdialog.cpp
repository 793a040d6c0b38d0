/*
 * Asks for a student's new status and turns the answer into a number. NeuenStatusErfragen runs the
 * dialog modally and reads NeuerStatus while the dialog object still exists. The constructor gives
 * the radio buttons the IDs 0 to 2 in list order, and NeuerStatus maps exactly these IDs, so a
 * reordered list needs a reordered switch.
 */
#include "students/abschlussstatusdialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/modalhook.h"

TFrm_AbschlussStatus::TFrm_AbschlussStatus(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Neuer Status"));
    auto *lay = new QVBoxLayout(this);
    rgRPStatus = new QGroupBox(QStringLiteral("Status ändern bei Setzen des AbschlussDatums"), this);
    auto *rl = new QVBoxLayout(rgRPStatus);
    rgRPStatusButtons = new QButtonGroup(this);
    // Item index as button ID (-1 would mean "number it yourself").
    int nr = 0;
    for (const char *text : {"keine Änderung", "Abschluss", "ABGänger"}) {
        auto *rb = new QRadioButton(QString::fromUtf8(text), rgRPStatus);
        rgRPStatusButtons->addButton(rb, nr++);
        rl->addWidget(rb);
    }
    rgRPStatusButtons->button(0)->setChecked(true);
    lay->addWidget(rgRPStatus);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *knopf = new QHBoxLayout;
    knopf->addStretch();
    knopf->addWidget(btnOK);
    lay->addLayout(knopf);
}

int TFrm_AbschlussStatus::NeuerStatus() const
{
    // checkedId gives -1 when no button is checked; that lands in the default branch as 0 and
    // stays distinct from the -1 for an unchanged status.
    switch (rgRPStatusButtons->checkedId()) {
    case 0:
        return -1;
    case 1:
        return 8;
    case 2:
        return 9;
    default:
        return 0;
    }
}

int NeuenStatusErfragen(const QString &caption)
{
    TFrm_AbschlussStatus dlg;
    dlg.setWindowTitle(caption);
    ui::execModal(&dlg);
    return dlg.NeuerStatus();
}
