#pragma once

// Text-export templates: rows of TextExportVorlagen whose Daten holds key=value lines, the template
// dialog TFrm_TextExportVorlagen and the template file form. The text-export dialog and the
// command line reach them only through the functions below.

#include <QString>
#include <QWidget>
#include <optional>

#include "exchange/textexport/textexporteinstellungen.h"

namespace db {
class Connection;
}

namespace textexport {

// The Daten text of a template for these settings (keys in their order, certificate keys only
// when the certificate columns are on; lines ended by CR LF).
QString VorlageDatenSchreiben(const TTextExportEinstellungen &einstellungen);
// Settings from a Daten text, with the defaults of absent or empty keys; `aktAbschnitt` is the
// certificate term when the template names none. The "$" entry of older templates is skipped.
TTextExportEinstellungen VorlageDatenLesen(const QString &daten, int aktAbschnitt);

// The template of that name (without regard to case) from the school database; none when there
// is no such row or it cannot be read (`fehler` then says why).
std::optional<TTextExportEinstellungen> VorlageAusDatenbank(db::Connection &con, const QString &name,
                                                            int aktAbschnitt, QString *fehler = nullptr);

// "Als Vorlage speichern": the template dialog in mode "I"; true when the settings were stored.
bool VorlageSpeichernDialog(db::Connection &con, const TTextExportEinstellungen &einstellungen,
                            QWidget *parent = nullptr);
// "Vorlage laden": the template dialog in mode "B"; the chosen template's settings, none on cancel.
std::optional<TTextExportEinstellungen> VorlageLadenDialog(db::Connection &con, int aktAbschnitt,
                                                           QWidget *parent = nullptr);

} // namespace textexport
