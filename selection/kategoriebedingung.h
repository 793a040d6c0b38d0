#pragma once

// The condition of the category tree beside the student list, built from what is checked:
// each key is a bound value, the class keys widened to the classes of the same name in every
// term, the deletion mark always part of it.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "selection/sqlbedingung.h"

namespace selection {

struct TKategorieWahl
{
    // Checked keys per category with the texts shown for them.
    QVariantList StatusIDs, KlasseIDs, JahrgangIDs, KursIDs, FachklasseIDs, AbteilungIDs, StandOrtIDs,
        SchulGliedIDs;
    QStringList StatusWerte, KlasseWerte, JahrgangWerte, KursWerte, FachklasseWerte, AbteilungWerte,
        StandOrtWerte, SchulGliedWerte;
    // Every class of every term (keys and names, parallel) for the widening.
    QVariantList KlassenIDs;
    QStringList Klassen;
};

struct TKategorieErgebnis
{
    SqlBedingung FilterCondition;
    QString TableList = QStringLiteral("Schueler");
    QString Hint;     // one line per category: "Status - '...'"
    QString KurzHint; // the combo box's text, without quotes
};

TKategorieErgebnis KategorieBedingungBauen(const TKategorieWahl &wahl);

// The statuses checked by default: active (2), and external (6) when they count as active.
QVariantList StandardStatusIDs(bool externeWieAktive);
// The checked statuses after a change: none left gives the default again.
QVariantList StatusNachAenderung(const QVariantList &angehakt, bool externeWieAktive);

// The keys of every class named like one of the given classes, in list order.
QVariantList KlassenIDsErweitern(const QVariantList &ids, const QVariantList &alleIDs,
                                 const QStringList &alleNamen);

} // namespace selection
