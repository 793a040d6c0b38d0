/*
 * Holds the program-wide registries for dialogs by kind, option dialogs by class and the upward
 * hooks, each a function-local static built on first use, so that registrations made during static
 * initialisation in other files find it ready whatever the order.
 */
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

std::map<QString, TGruppenOptionen> &optionen()
{
    static std::map<QString, TGruppenOptionen> tabelle;
    return tabelle;
}

} // namespace

bool GruppenOptionenRegistrieren(const QString &klasse, TGruppenOptionen dialog)
{
    // an empty function takes the class off again
    if (!dialog)
        optionen().erase(klasse);
    else
        optionen()[klasse] = std::move(dialog);
    return true;
}

const TGruppenOptionen *GruppenOptionen(const QString &klasse)
{
    const auto it = optionen().find(klasse);
    // Points into the map: adding other classes leaves it valid, removing this class ends it.
    return it == optionen().end() ? nullptr : &it->second;
}

bool GruppenDialogRegistrieren(TGruppenAktionsArt art, TGruppenDialog dialog)
{
    dialoge()[art] = std::move(dialog);
    // The constant result lets TESSIL_GRUPPEN_DIALOG register through the initialiser of a static
    // bool.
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
