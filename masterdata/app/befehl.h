#pragma once

// The subcommands of tessil-masterdata. Each lives in its own file masterdata/app/<name>_befehl.cpp
// and registers itself with TESSIL_MASTERDATA_BEFEHL; the program links every such file whole, so
// no list of commands exists anywhere.
//
// A writing command (schreibend) runs inside one transaction on the school database: it is
// committed when the program was called with --schreiben and the command returned 0, otherwise
// rolled back, so a run without --schreiben only reports what it would change. Classes the
// command calls start a transaction of their own only when none is open.

#include "core/db/befehlsprogramm.h"

using TMasterdataBefehl = TBefehl; // schreibend: runs in the one transaction

// False (and nothing registered) for an empty name or a name already taken.
bool MasterdataBefehlRegistrieren(TMasterdataBefehl befehl);
void MasterdataBefehlAbmelden(const QString &name);
// The command of that name, nullptr when none is registered.
const TMasterdataBefehl *MasterdataBefehl(const QString &name);
// Every registered command, by name.
QList<const TMasterdataBefehl *> MasterdataBefehle();

// The whole program: global options (--db <Datei> | --verbindung <Datei>, --schreiben, --hilfe)
// anywhere on the line, the first other word is the command, the rest its arguments in order.
// Returns the exit code: 0 done, 1 refused (bad call, database not opened, commit failed),
// otherwise what the command returned.
int MasterdataProgramm(const QStringList &argumente, QTextStream &aus, QTextStream &err);

#define TESSIL_MASTERDATA_BEFEHL_CAT2(a, b) a##b
#define TESSIL_MASTERDATA_BEFEHL_CAT(a, b) TESSIL_MASTERDATA_BEFEHL_CAT2(a, b)
// TESSIL_MASTERDATA_BEFEHL("name", "hilfe", function, schreibend)
#define TESSIL_MASTERDATA_BEFEHL(...)                                                                        \
    [[maybe_unused]] static const bool TESSIL_MASTERDATA_BEFEHL_CAT(tessilMasterdataBefehl_, __COUNTER__) =  \
        ::MasterdataBefehlRegistrieren(TMasterdataBefehl{__VA_ARGS__})
