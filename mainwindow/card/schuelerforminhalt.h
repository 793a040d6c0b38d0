#pragma once

// A card content whose fields show the current student: a form of its own, built anew at each
// set-up, with a new field binder on the student's data source.

#include <QPointer>

#include "mainwindow/karteiseiten.h"

class TFeldBinder;
namespace db {
class Query;
}

namespace mainwindow {

// The current student's row; null while there is none.
db::Query *SchuelerZeile();

class TSchuelerFormInhalt : public TKarteiSeitenInhalt
{
    Q_OBJECT
protected:
    TSchuelerFormInhalt(QWidget *parent, const QString &name);
    // Empties the form and binds a new field binder to the student; null without the central
    // module, which leaves the form empty.
    TFeldBinder *FormNeuAufbauen(TSchuelerKartei &kartei);
    // The administrator may everything, anyone else needs the right; nothing before the set-up.
    bool darf(int recht) const;

    QPointer<TSchuelerKartei> m_kartei;
    TFeldBinder *m_felder = nullptr;
    QWidget *m_form = nullptr;
};

} // namespace mainwindow
