#include "core/tableobjects/katalogklassen.h"

#include <QHash>

namespace {
// Filled at static initialisation, before main; read at sign-in.
QHash<QString, TKatalogKlassenMacher> &macherTabelle()
{
    static QHash<QString, TKatalogKlassenMacher> tabelle;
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
    if (it != macherTabelle().constEnd() && *it)
        return (*it)(query);
    return std::make_unique<TBasisObjekt>(query);
}
