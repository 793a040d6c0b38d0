#include "groups/gruppendialoge.h"

#include <QWidget>
#include <map>

namespace groups {

namespace {

std::map<TGruppenAktionsArt, TGruppenDialog> &dialoge()
{
    static std::map<TGruppenAktionsArt, TGruppenDialog> tabelle;
    return tabelle;
}

} // namespace

bool GruppenDialogRegistrieren(TGruppenAktionsArt art, TGruppenDialog dialog)
{
    dialoge()[art] = std::move(dialog);
    return true;
}

void GruppenDialogAbmelden(TGruppenAktionsArt art)
{
    dialoge().erase(art);
}

const TGruppenDialog *GruppenDialog(TGruppenAktionsArt art)
{
    const auto it = dialoge().find(art);
    return it == dialoge().end() ? nullptr : &it->second;
}

TGruppenHooks &GruppenHooks()
{
    static TGruppenHooks hooks;
    return hooks;
}

} // namespace groups
