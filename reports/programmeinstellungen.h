#pragma once

// The program settings that shape a certificate, read without a running program (tessil-report
// and its tests): the school's stored application settings, with the program's defaults for keys
// that were never stored.

#include <QString>

namespace db {
class Connection;
}
class TTessilSettings;

namespace reports {

// Sets ReligionImmerAufZeugnis, AlleFaecherAufZeugnis and BeginnAlterSiezen of the settings.
// False with a German message when the stored settings cannot be read.
bool ZeugnisEinstellungenLesen(db::Connection &con, TTessilSettings &einstellungen, QString *fehler);

} // namespace reports
