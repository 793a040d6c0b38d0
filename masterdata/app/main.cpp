// tessil-masterdata: imports and exports of the school's master data without a window.
//
//   tessil-masterdata (--db <Schuldatei> | --verbindung <Verbindungsdatei>) [--schreiben] <Befehl> ...
//   tessil-masterdata --hilfe
//
// The commands register themselves (masterdata/app/*_befehl.cpp); --hilfe lists them.

#include "masterdata/app/befehl.h"

int main(int argc, char **argv)
{
    return BefehlsprogrammMain(argc, argv, MasterdataProgramm);
}
