#pragma once

// Catalogue classes by name. The catalogue registry lives below the folders that define most
// catalogue classes, so each class registers a maker under its class name and the registry
// makes its objects through this table; a name nobody registered gives a plain TBasisObjekt.
//
//   TESSIL_KATALOG_KLASSE(TSchulKlasse);   // next to the class, in its .cpp

#include <QString>
#include <functional>
#include <memory>

#include "core/tableobjects/basisobjekt.h"

namespace db {
class Query;
}

using TKatalogKlassenMacher = std::function<std::unique_ptr<TBasisObjekt>(db::Query *query)>;

// Registers (or replaces) the maker of a class; true, for use at static initialisation.
bool KatalogKlasseRegistrieren(const QString &klassenName, TKatalogKlassenMacher macher);
bool KatalogKlasseRegistriert(const QString &klassenName);
// An object of the named class on the query; a plain TBasisObjekt when the class is unknown.
std::unique_ptr<TBasisObjekt> KatalogObjektErzeugen(const QString &klassenName, db::Query *query);

// What a class does once the registry has set up and read its object (its own filters, for
// example); registered next to the class, run by the registry.
using TKatalogEinrichter = std::function<void(TBasisObjekt &objekt)>;
bool KatalogEinrichtungRegistrieren(const QString &klassenName, TKatalogEinrichter einrichter);
// Runs the class's set-up when it has one; false when none is registered.
bool KatalogObjektEinrichten(const QString &klassenName, TBasisObjekt &objekt);

// The catalogue objects of the signed-in school by their global name ("KlassenObjekt"). The
// registry owns them, enters each here when it makes it and removes it when it frees it.
void KatalogObjektSetzen(const QString &objektName, TBasisObjekt *objekt);
TBasisObjekt *KatalogObjekt(const QString &objektName);
template <class T> T *KatalogObjektAls(const QString &objektName)
{
    return dynamic_cast<T *>(KatalogObjekt(objektName));
}

#define TESSIL_KATALOG_KLASSE_CAT2(a, b) a##b
#define TESSIL_KATALOG_KLASSE_CAT(a, b) TESSIL_KATALOG_KLASSE_CAT2(a, b)
#define TESSIL_KATALOG_KLASSE(Klasse)                                                                        \
    [[maybe_unused]] static const bool TESSIL_KATALOG_KLASSE_CAT(tessilKatalogKlasse_, __COUNTER__) =        \
        ::KatalogKlasseRegistrieren(QStringLiteral(#Klasse),                                                 \
                                    [](db::Query *query) -> std::unique_ptr<TBasisObjekt> {                  \
                                        return std::make_unique<Klasse>(query);                              \
                                    })
