/*
 * Keeps a process-wide table of window openers by name and passes each to the receiver, either at
 * once or when the receiver is set later.
 */
#include "groups/grids/gitterregister.h"

#include <QHash>

namespace groups {

namespace {

struct TRegister
{
    QHash<QString, TGitterFensterAufruf> fenster;
    TGitterFensterZiel ziel;
};

// Created on first use, so registrations from static initialisers in other files find it whatever
// their order.
TRegister &reg()
{
    static TRegister r;
    return r;
}

} // namespace

bool GitterFensterRegistrieren(const QString &name, TGitterFensterAufruf aufruf)
{
    reg().fenster.insert(name, aufruf);
    if (reg().ziel)
        reg().ziel(name, aufruf);
    return true;
}

void GitterFensterZielSetzen(TGitterFensterZiel ziel)
{
    reg().ziel = std::move(ziel);
    if (reg().ziel)
        for (auto it = reg().fenster.cbegin(); it != reg().fenster.cend(); ++it)
            reg().ziel(it.key(), it.value());
}

const TGitterFensterAufruf *GitterFenster(const QString &name)
{
    const auto it = reg().fenster.constFind(name);
    return it == reg().fenster.constEnd() ? nullptr : &*it;
}

} // namespace groups
