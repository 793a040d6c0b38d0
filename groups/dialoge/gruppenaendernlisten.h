#pragma once

// The lists of the bulk change's page "Schulbesuch" that follow other inputs of the page: before a
// list opens, the catalogue behind it is narrowed to the school form and leaving grade level
// chosen, or the opening is refused with a message; the narrowing ends when the list closes.

#include <QString>

namespace groups {

struct TGaListenFilter
{
    bool oeffnen = true; // false: the list does not open
    QString filter;      // expression on the catalogue table; empty: unfiltered
    QString meldung;     // shown before (empty: none)
    int meldungsTyp = 0; // ui::MsgDlgType of the message
};

// `schluessel`: "LSJahrgang", "LSEntlassArt", "LSVersetzung" or "Entlassart" (any other key opens
// unfiltered). `lsSchulform`, `lsJahrgang`: the old school's inputs; `entlassJahrgangASD`: the
// statistics code of the own school's chosen leaving grade level (empty when none is chosen).
TGaListenFilter GaSchulbesuchFilter(const QString &schluessel, const QString &lsSchulform,
                                    const QString &lsJahrgang, const QString &entlassJahrgangASD);

} // namespace groups
