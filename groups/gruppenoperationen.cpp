#include "groups/gruppenoperationen.h"

#include <map>

namespace groups {

namespace {

std::map<TGruppenAktionsArt, TGruppenOperation> &operationen()
{
    static std::map<TGruppenAktionsArt, TGruppenOperation> tabelle;
    return tabelle;
}

std::map<QString, TGruppenOperation> &funktionen()
{
    static std::map<QString, TGruppenOperation> tabelle;
    return tabelle;
}

} // namespace

bool GruppenFunktionRegistrieren(const QString &name, TGruppenOperation funktion)
{
    funktionen()[name] = std::move(funktion);
    return true;
}

const TGruppenOperation *GruppenFunktion(const QString &name)
{
    const auto it = funktionen().find(name);
    return it == funktionen().end() ? nullptr : &it->second;
}

bool GruppenOperationRegistrieren(TGruppenAktionsArt art, TGruppenOperation operation)
{
    operationen()[art] = std::move(operation);
    return true;
}

void GruppenOperationAbmelden(TGruppenAktionsArt art)
{
    operationen().erase(art);
}

const TGruppenOperation *GruppenOperation(TGruppenAktionsArt art)
{
    const auto it = operationen().find(art);
    return it == operationen().end() ? nullptr : &it->second;
}

} // namespace groups
