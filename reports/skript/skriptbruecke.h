#pragma once

// Brings the program's report-script functions into the formula interpreter: each run copies the
// registry into its own function registry, and every call converts the script's values by the
// entry's signature, calls the entry and writes results and "var" parameters back.

#include <QString>
#include <vector>

namespace formula {
class TEPRegFuncs;
}

namespace reports::skript {

class Lauf;
class Signatur;
struct Funktion;

// The parsed signature of a registered entry (read once); null when its text is no declaration.
const Signatur *SignaturVon(const Funktion &funktion);

// Adds every registered entry to the registry under its script name (a name present is taken
// over). The entries reach the run only while it lives; afterwards a call fails with a message.
// Works in the restricted profile: these are the host functions it allows.
void FunktionenEinsetzen(formula::TEPRegFuncs &regs, Lauf &lauf);
// The same for a list of entries of one's own (tests, a host with entries outside the registry).
void FunktionenEinsetzen(formula::TEPRegFuncs &regs, Lauf &lauf, const std::vector<Funktion> &funktionen);

} // namespace reports::skript
