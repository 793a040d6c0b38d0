/*
 * Keeps three tables for catalogue objects: makers and set-up functions under class names, and
 * existing objects under their object names. Creating and setting up are separate steps, each
 * looked up by class name. Registering a name again replaces its entry.
 */
#include "core/tableobjects/katalogklassen.h"

#include <QHash>

namespace {
// Filled at static initialisation, before main; read at sign-in.
QHash<QString, TKatalogKlassenMacher> &macherTabelle()
{
    // Being local to the function, the table is created on first use, so registrations from other
    // static initialisers find it ready in whatever order they run.
    static QHash<QString, TKatalogKlassenMacher> tabelle;
    return tabelle;
}

QHash<QString, TKatalogEinrichter> &einrichterTabelle()
{
    static QHash<QString, TKatalogEinrichter> tabelle;
    return tabelle;
}

QHash<QString, TBasisObjekt *> &objektTabelle()
{
    static QHash<QString, TBasisObjekt *> tabelle;
    return tabelle;
}
} // namespace

bool KatalogKlasseRegistrieren(const QString &klassenName, TKatalogKlassenMacher macher)
{
    macherTabelle().insert(klassenName, std::move(macher));
    return true;
}

bool KatalogKlasseRegistriert(const QString &klassenName)
{
    return macherTabelle().contains(klassenName);
}

std::unique_ptr<TBasisObjekt> KatalogObjektErzeugen(const QString &klassenName, db::Query *query)
{
    const auto it = macherTabelle().constFind(klassenName);
    // An unknown name or an empty maker falls back to a plain TBasisObjekt.
    if (it != macherTabelle().constEnd() && *it)
        return (*it)(query);
    return std::make_unique<TBasisObjekt>(query);
}

bool KatalogEinrichtungRegistrieren(const QString &klassenName, TKatalogEinrichter einrichter)
{
    einrichterTabelle().insert(klassenName, std::move(einrichter));
    return true;
}

bool KatalogObjektEinrichten(const QString &klassenName, TBasisObjekt &objekt)
{
    const auto it = einrichterTabelle().constFind(klassenName);
    if (it == einrichterTabelle().constEnd() || !*it)
        return false;
    (*it)(objekt);
    return true;
}

void KatalogObjektSetzen(const QString &objektName, TBasisObjekt *objekt)
{
    // The table does not own the object. Its owner must pass null before destroying it, or
    // KatalogObjekt would return a dangling pointer.
    if (objekt)
        objektTabelle().insert(objektName, objekt);
    else
        objektTabelle().remove(objektName);
}

TBasisObjekt *KatalogObjekt(const QString &objektName)
{
    return objektTabelle().value(objektName, nullptr);
}
