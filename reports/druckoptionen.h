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

} // namespace reports
