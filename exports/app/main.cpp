// tessil-export: exports of school data without a window.
//
//   tessil-export (--db <Schuldatei> | --verbindung <Verbindungsdatei>) <Befehl> ...
//   tessil-export --hilfe
//
// The commands register themselves (exports/app/*_befehl.cpp); --hilfe lists them.

#include "exports/exportbefehl.h"

int main(int argc, char **argv)
{
    return BefehlsprogrammMain(argc, argv, ExportProgramm);
}
