#pragma once

// The operations that the kinds of group action start, registered by kind from the files that
// build them, so that the engine, the group window and tessil-groups dispatch without a list to
// edit. An operation walks its students through the run frame and leaves its findings in
// lauf.befunde().

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "groups/gruppenaktionsart.h"
#include "groups/gruppenlauf.h"

namespace groups {

struct TGruppenAufruf
{
    TGruppenLauf &lauf;
    QList<qint64> schueler;          // the selection, in its order
    QList<qint64> erlaubteStamm;     // those whose master data the user may change (ErlaubteSchueler)
    QList<qint64> erlaubteLD;        // those whose grade data the user may change (ErlaubteSchuelerLD)
    int schuljahresabschnittsId = 0; // the term the action works in (the current one unless chosen)
    QVariantMap optionen;            // a dialog's choices, or the command line's options
};

using TGruppenOperation = std::function<TLaufErgebnis(TGruppenAufruf &aufruf)>;

// Registers the operation of a kind; a later registration of the same kind replaces it.
bool GruppenOperationRegistrieren(TGruppenAktionsArt art, TGruppenOperation operation);
void GruppenOperationAbmelden(TGruppenAktionsArt art);
// The kind's operation, nullptr when none is registered.
const TGruppenOperation *GruppenOperation(TGruppenAktionsArt art);

// Functions the group window's sequences call with more than a kind gives (a term, a choice),
// registered by name; their arguments travel in TGruppenAufruf::optionen. Unregistered: the
// button that needs one stays hidden.
bool GruppenFunktionRegistrieren(const QString &name, TGruppenOperation funktion);
const TGruppenOperation *GruppenFunktion(const QString &name);

#define TESSIL_GRUPPEN_OPERATION_CAT2(a, b) a##b
#define TESSIL_GRUPPEN_OPERATION_CAT(a, b) TESSIL_GRUPPEN_OPERATION_CAT2(a, b)
#define TESSIL_GRUPPEN_OPERATION(Art, Funktion)                                                              \
    [[maybe_unused]] static const bool TESSIL_GRUPPEN_OPERATION_CAT(tessilGruppenOperation_, __COUNTER__) =  \
        ::groups::GruppenOperationRegistrieren(::groups::TGruppenAktionsArt::Art, Funktion)

} // namespace groups
