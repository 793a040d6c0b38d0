#pragma once

// The subcommands of tessil-export. Each lives in its own file exports/app/<name>_befehl.cpp and
// registers itself with TESSIL_EXPORT_BEFEHL; the program is built from every such file, so no
// list of commands exists anywhere. A command gets the opened school database and writes files;
// what it changes in the database it commits itself.

#include "core/db/befehlsprogramm.h"

using TExportBefehl = TBefehl;

// False (and nothing registered) for an empty name or a name already taken.
bool ExportBefehlRegistrieren(TExportBefehl befehl);
// The command of that name, nullptr when none is registered.
const TExportBefehl *ExportBefehl(const QString &name);
// Every registered command, by name.
QList<const TExportBefehl *> ExportBefehle();

// The whole program: global options (--db <Datei> | --verbindung <Datei>, --hilfe) anywhere on
// the line, the first other word is the command, the rest its arguments in order. Returns the
// exit code: 0 done, 1 refused (bad call, database not opened), otherwise what the command returned.
int ExportProgramm(const QStringList &argumente, QTextStream &aus, QTextStream &err);

#define TESSIL_EXPORT_BEFEHL_CAT2(a, b) a##b
#define TESSIL_EXPORT_BEFEHL_CAT(a, b) TESSIL_EXPORT_BEFEHL_CAT2(a, b)
// TESSIL_EXPORT_BEFEHL("name", "hilfe", function)
#define TESSIL_EXPORT_BEFEHL(...)                                                                           \
    [[maybe_unused]] static const bool TESSIL_EXPORT_BEFEHL_CAT(tessilExportBefehl_, __COUNTER__) =         \
        ::ExportBefehlRegistrieren(TExportBefehl{__VA_ARGS__})
