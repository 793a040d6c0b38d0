/*
 * Keeps one shared set of print options and one document name, each created on first use.
 */
#include "reports/druckoptionen.h"

namespace reports {

TDruckOptionen &DruckOptionen()
{
    static TDruckOptionen options;
    return options;
}

TDokumentDatei &DokumentDatei()
{
    static TDokumentDatei datei;
    return datei;
}

void DokumentDateiZuruecksetzen()
{
    DokumentDatei() = TDokumentDatei();
}

} // namespace reports
