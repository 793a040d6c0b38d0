#include "groups/dialoge/dialoghilfen.h"

#include <QComboBox>

#include "core/db/connection.h"
#include "core/db/dataset.h"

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

} // namespace groups::dialoghilfe
