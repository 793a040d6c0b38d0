/*
 * Builds a small form with a date edit above a two-entry combo box and places it in the middle of
 * the primary screen. The two getters read the widgets live and know nothing of OK or Abbrechen,
 * so a caller looks at the dialog result before using them.
 */
#include "ui/datumwahl.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmDatumWahl::TfrmDatumWahl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDatumWahl"));
    setWindowTitle(QStringLiteral("Datum auswählen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Bitte wählen Sie ein Datum aus"), this));
    edDatum = new QDateEdit(QDate::currentDate(), this); // a date edit never shows an empty date
    edDatum->setObjectName(QStringLiteral("edDatum"));
    edDatum->setCalendarPopup(true);
    edDatum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    layout->addWidget(edDatum);
    cbxDatumsArt = new QComboBox(this);
    cbxDatumsArt->setObjectName(QStringLiteral("cbxDatumsArt"));
    // DatumsArt() hands out the row index unchanged, so the order of these two texts is part of
    // its contract.
    cbxDatumsArt->addItems({QStringLiteral("Exaktes Datum"), QStringLiteral("Ab Datum")});
    cbxDatumsArt->setCurrentIndex(0);
    layout->addWidget(cbxDatumsArt);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Centred on the screen, not on the owner.
    adjustSize();
    // adjustSize() must run first, because rect() supplies half the dialog's size: screen centre
    // (959, 519) and a 200 x 120 dialog give the position (860, 460).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QDate TfrmDatumWahl::Datum() const
{
    return edDatum->date();
}

int TfrmDatumWahl::DatumsArt() const
{
    return cbxDatumsArt->currentIndex();
}
