#include "groups/dialoge/angabenschuljahreswechsel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"

namespace groups {

QList<QPair<QString, QString>> Versetzungsvermerke()
{
    QList<QPair<QString, QString>> liste;
    if (rest::DM_REST && rest::DM_REST->mtblVersVermerke && rest::DM_REST->mtblVersVermerke->isActive()) {
        db::MemTable *t = rest::DM_REST->mtblVersVermerke;
        const int nr = t->fieldIndex(QStringLiteral("Nr")), klar = t->fieldIndex(QStringLiteral("Klartext"));
        for (int i = 0; i < t->recordCount(); ++i) {
            const QString key = t->rowValue(i, nr).toString().trimmed();
            if (!key.isEmpty() &&
                std::none_of(liste.cbegin(), liste.cend(), [&](const auto &p) { return p.first == key; }))
                liste << qMakePair(key, t->rowValue(i, klar).toString());
        }
    }
    if (liste.isEmpty())
        for (const char *m : {"V", "VP", "VN", "VV", "BE", "FR", "N", "NP", "A"})
            liste << qMakePair(QString::fromLatin1(m), QString::fromLatin1(m));
    return liste;
}

TFrm_AngabenSchuljahreswechsel::TFrm_AngabenSchuljahreswechsel(TAbschnittswechselRaster &raster,
                                                               QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_AngabenSchuljahreswechsel"));
    setWindowTitle(QStringLiteral("Angaben zum Schuljahreswechsel"));
    auto *form = new QFormLayout;
    cbVersVermerk = new QComboBox(this);
    cbVersVermerk->addItem(QString(), QString());
    for (const auto &[key, text] : Versetzungsvermerke())
        cbVersVermerk->addItem(QStringLiteral("%1 – %2").arg(key, text), key);
    cbNeueKlasse = new QComboBox(this);
    cbNeueKlasse->addItem(QString(), 0);
    db::MemTable &k = raster.KlassenNeu();
    for (int i = 0; i < k.recordCount(); ++i)
        cbNeueKlasse->addItem(k.rowValue(i, k.fieldIndex(QStringLiteral("Klasse"))).toString(),
                              k.rowValue(i, k.fieldIndex(QStringLiteral("ID"))).toInt());
    cbNeuerJahrgang = new QComboBox(this);
    cbNeuerJahrgang->addItem(QString(), -1);
    db::MemTable &j = raster.Jahrgaenge();
    for (int i = 0; i < j.recordCount(); ++i)
        cbNeuerJahrgang->addItem(j.rowValue(i, j.fieldIndex(QStringLiteral("InternKrz"))).toString(),
                                 j.rowValue(i, j.fieldIndex(QStringLiteral("ID"))).toInt());
    form->addRow(QStringLiteral("Versetzungsvermerk"), cbVersVermerk);
    form->addRow(QStringLiteral("Neue Klasse"), cbNeueKlasse);
    form->addRow(QStringLiteral("Neuer Jahrgang"), cbNeuerJahrgang);
    auto *knoepfe = new QDialogButtonBox(this);
    knoepfe->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("btnOK"));
    knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &TFrm_AngabenSchuljahreswechsel::btnOKClick);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(knoepfe);
}

QString TFrm_AngabenSchuljahreswechsel::VersVermerk() const
{
    return cbVersVermerk->currentData().toString();
}

int TFrm_AngabenSchuljahreswechsel::NeueKlasse_ID() const
{
    return cbNeueKlasse->currentData().toInt();
}

int TFrm_AngabenSchuljahreswechsel::Neue_JG_ID() const
{
    return cbNeuerJahrgang->currentData().toInt();
}

void TFrm_AngabenSchuljahreswechsel::btnOKClick()
{
    // OK only when at least one field is filled.
    if (Angaben().gewaehlt())
        accept();
    else
        reject();
}

} // namespace groups
