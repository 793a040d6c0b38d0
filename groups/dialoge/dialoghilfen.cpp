#include "groups/dialoge/dialoghilfen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "ui/datumfeld.h"

namespace groups::dialoghilfe {

void ListeAusSql(QComboBox *box, db::Connection *c, const QString &sql, const QVariantList &werte,
                 bool leerEintrag)
{
    box->clear();
    if (leerEintrag)
        box->addItem(QString(), QVariant());
    db::ResultSet rs;
    if (!c || !c->select(sql, rs, werte))
        return;
    for (const auto &zeile : rs.rows) {
        QStringList teile;
        for (int i = 1; i < zeile.size(); ++i)
            if (!zeile.at(i).toString().isEmpty())
                teile << zeile.at(i).toString();
        box->addItem(teile.join(QStringLiteral(" - ")), zeile.value(0));
    }
}

void ListeAusTabelle(QComboBox *box, db::Dataset *tabelle, const QString &schluessel, const QString &anzeige,
                     bool leerEintrag)
{
    box->clear();
    if (leerEintrag)
        box->addItem(QString(), QVariant());
    if (!tabelle || !tabelle->isActive() || !tabelle->findField(schluessel) || !tabelle->findField(anzeige))
        return;
    for (tabelle->first(); !tabelle->eof(); tabelle->next())
        box->addItem(tabelle->findField(anzeige)->asString(), tabelle->findField(schluessel)->value());
}

void ListeAusTexten(QComboBox *box, const QStringList &texte, bool leerEintrag)
{
    box->clear();
    if (leerEintrag)
        box->addItem(QString(), QVariant());
    for (const QString &t : texte)
        box->addItem(t, t);
}

QVariant Schluessel(const QComboBox *box)
{
    const QVariant v = box ? box->currentData() : QVariant();
    if (!v.isValid() || v.isNull() || v.toString().isEmpty())
        return {};
    return v;
}

void SchluesselSetzen(QComboBox *box, const QVariant &schluessel)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toString() == schluessel.toString() && schluessel.isValid()) {
            box->setCurrentIndex(i);
            return;
        }
    box->setCurrentIndex(box->findData(QVariant()) >= 0 ? box->findData(QVariant()) : -1);
}

QWidget *SchalterDatum(QWidget *parent, const char *feldName, const char *schalterName, QCheckBox *&schalter,
                       TDatumFeld *&feld)
{
    auto *zeile = new QWidget(parent);
    auto *lay = new QHBoxLayout(zeile);
    lay->setContentsMargins(0, 0, 0, 0);
    schalter = new QCheckBox(zeile);
    schalter->setObjectName(QLatin1String(schalterName));
    feld = new TDatumFeld(zeile);
    feld->setObjectName(QLatin1String(feldName));
    feld->setDate(QDate::currentDate());
    feld->setEnabled(false);
    QObject::connect(schalter, &QCheckBox::toggled, feld, &QWidget::setEnabled);
    lay->addWidget(schalter);
    lay->addWidget(feld, 1);
    return zeile;
}

QDate SchalterDatumWert(const QCheckBox *schalter, const TDatumFeld *feld)
{
    return schalter->isChecked() ? feld->date() : QDate();
}

QString SchalterDatumFehler(const QCheckBox *schalter, const TDatumFeld *feld, const QString &bezeichnung)
{
    if (!schalter->isChecked() || feld->date().isValid())
        return {};
    const QString fehler = feld->fehlertext();
    return bezeichnung + QStringLiteral(": ") +
           (fehler.isEmpty() ? QStringLiteral("Bitte ein Datum eingeben (TT.MM.JJJJ).") : fehler);
}

} // namespace groups::dialoghilfe
