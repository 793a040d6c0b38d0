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

#define TESSIL_KATALOG_KLASSE_CAT2(a, b) a##b
#define TESSIL_KATALOG_KLASSE_CAT(a, b) TESSIL_KATALOG_KLASSE_CAT2(a, b)
#define TESSIL_KATALOG_KLASSE(Klasse)                                                                        \
    [[maybe_unused]] static const bool TESSIL_KATALOG_KLASSE_CAT(tessilKatalogKlasse_, __COUNTER__) =        \
        ::KatalogKlasseRegistrieren(QStringLiteral(#Klasse),                                                 \
                                    [](db::Query *query) -> std::unique_ptr<TBasisObjekt> {                  \
                                        return std::make_unique<Klasse>(query);                              \
                                    })
