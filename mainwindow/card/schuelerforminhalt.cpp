/*
 * Provides the base for card contents that show the current student's fields. The constructor
 * makes one lasting inner widget, and FormNeuAufbauen clears it at each set-up and hands out a
 * fresh binder for the derived class to fill. SchuelerZeile gives access to the row itself.
 */
#include "mainwindow/card/schuelerforminhalt.h"

#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "mainwindow/schuelerkartei.h"
#include "masterdata/lehrerbearbeitenfelder.h"

namespace mainwindow {

db::Query *SchuelerZeile()
{
    if (!DM1 || !DM1->qrySchueler->isActive() || DM1->qrySchueler->isEmpty())
        return nullptr;
    return DM1->qrySchueler;
}


TSchuelerFormInhalt::TSchuelerFormInhalt(QWidget *parent, const QString &name) : TKarteiSeitenInhalt(parent)
{
    setObjectName(name);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_form = new QWidget(this);
    lay->addWidget(m_form);
}

TFeldBinder *TSchuelerFormInhalt::FormNeuAufbauen(TSchuelerKartei &kartei)
{
    // Stored before the test for DM1, so darf works even when null is returned.
    m_kartei = &kartei;
    if (!DM1)
        return nullptr;
    // The old binder goes before the widgets.
    delete m_felder;
    qDeleteAll(m_form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // Qt accepts no second layout on a widget, so the old one must go before a new one is set.
    delete m_form->layout();
    m_felder = new TFeldBinder(DM1->dataSource(QStringLiteral("dsSchueler")), this);
    return m_felder;
}

bool TSchuelerFormInhalt::darf(int recht) const
{
    return m_kartei && m_kartei->Umgebung().Erlaubt(recht);
}

} // namespace mainwindow
