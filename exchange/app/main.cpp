/*
 * Hands the command line to the shared runner with ExchangeProgramm.
 */
#include "core/db/befehlsprogramm.h"
#include "exchange/app/exportprogramm.h"

int main(int argc, char **argv)
{
    return BefehlsprogrammMain(argc, argv, ExchangeProgramm);
}
