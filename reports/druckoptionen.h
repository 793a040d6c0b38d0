#pragma once

// The current print options, shared by the command dispatcher, the report printer and the
// output dialogs.

#include <QString>

namespace reports {

enum TSchuelerMenge { smEinzel, smMarkiert, smGruppe };

struct TDruckOptionen
{
    TSchuelerMenge SchuelerMenge = smEinzel;
    QString AusgabeGeraet = QStringLiteral("Screen");
    bool InDokverw = false;    // archive into the document management
    bool IsAborted = false;    // the user cancelled the device dialog
    bool InZeugnisDir = false; // archive into the certificate folder
};

// The program's one set of print options.
TDruckOptionen &DruckOptionen();

// The name under which the printer files the next run's documents in the document management:
// a script switches it on, a file chosen in the script's open dialog gives the name; the report
// data module clears both after every run.
struct TDokumentDatei
{
    bool Aktiv = false;
    QString Name; // without folder and extension
};
TDokumentDatei &DokumentDatei();
void DokumentDateiZuruecksetzen();

} // namespace reports
