#pragma once

// The colours of the subject groups from the section "Farben" of the settings ini text.

#include <QString>

namespace rest {

// For each line key=value of the section "Farben" with a value above 0 (0 when it is no
// number), the subject group of DM_REST whose "kuerzel" is the key as a whole number gets
// the value as "fg_farbe". Keys that are no whole number and groups not found are skipped.
// Returns the number of groups coloured.
int FachgruppenFarbenSetzen(const QString &iniText);

} // namespace rest
