#include "groups/dialoge/abschnittwechselauto.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/util/germanformat.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

QDate auDatum(const QLineEdit *e)
{
    return util::GermanDate(e->text());
}

} // namespace

TFrm_AbschnittwechselAuto::TFrm_AbschnittwechselAuto(const QString &von, const QString &nach, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_AbschnittwechselAuto"));
    setWindowTitle(QStringLiteral("Abschnittswechsel"));
    lblFrage = new QLabel(QStringLiteral("Schule von \"%1\" nach \"%2\" übertragen?").arg(von, nach), this);
    edBeginn = new QLineEdit(this);
    edEnde = new QLineEdit(this);
    edBeginn->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    edEnde->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    chbxFaecher = new QCheckBox(QStringLiteral("vorhandene Fächer ins neue Schuljahr übernehmen"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Beginn"), edBeginn);
    form->addRow(QStringLiteral("Ende"), edEnde);
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    knoepfe->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &TFrm_AbschnittwechselAuto::btnOKClick);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lblFrage);
    lay->addLayout(form);
    lay->addWidget(chbxFaecher);
    lay->addWidget(knoepfe);
}

bool TFrm_AbschnittwechselAuto::MitFaechern() const
{
    return chbxFaecher->isChecked();
}

QDate TFrm_AbschnittwechselAuto::DatumVon() const
{
    return auDatum(edBeginn);
}

QDate TFrm_AbschnittwechselAuto::DatumBis() const
{
    return auDatum(edEnde);
}

void TFrm_AbschnittwechselAuto::btnOKClick()
{
    for (QLineEdit *e : {edBeginn, edEnde})
        if (!e->text().trimmed().isEmpty() && !auDatum(e).isValid()) {
            ui::MessageDialog(QStringLiteral("„%1“ ist kein gültiges Datum (TT.MM.JJJJ).").arg(e->text()),
                              ui::mtError, ui::mbOK);
            return;
        }
    accept();
}

} // namespace groups
