#include "upperschool/meldungsanzeige.h"

#include "core/util/messagedialog.h"
#include "core/util/startmodules.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "upperschool/abitur.h"
#include "upperschool/farelmessenger.h"

namespace upperschool {

void AbiturMeldungsanzeigeEinrichten()
{
    // The window's memo already uses the system's fixed-pitch font (no "Courier New" on Linux).
    TAbitur::setMeldungsAnzeige([](const QStringList &zeilen, const QString &titel) {
        TFrm_MessageList window;
        window.setWindowTitle(titel);
        window.setLines(zeilen);
        ui::execModal(&window);
    });
    TAbitur::setStandardRueckfrage([](const QString &frage) {
        return util::MessageDialog(frage, util::mtConfirmation, util::mbYesNo) == util::mrYes;
    });
}

void AbiturMeldungsanzeigeEntfernen()
{
    TAbitur::setMeldungsAnzeige({});
    TAbitur::setStandardRueckfrage({});
}

// The message table lives for the program run; the driver made on demand goes before it.
TESSIL_START_MODULE(
    "Unit_FarelMessenger",
    [] {
        createFarelMessenger();
        AbiturMeldungsanzeigeEinrichten();
    },
    [] {
        AbiturFreigeben();
        AbiturMeldungsanzeigeEntfernen();
        destroyFarelMessenger();
    });

} // namespace upperschool
