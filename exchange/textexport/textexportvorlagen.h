#pragma once

// Text-export templates: rows of TextExportVorlagen whose Daten holds key=value lines, the template
// dialog TFrm_TextExportVorlagen and the template file form. The text-export dialog and the
// command line reach them only through the functions below.

#include <QString>
#include <QStringList>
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
// The same onto settings the caller already has: only what a template carries is set, so the
// outputs for "divers" and "ohne Angabe", the Unicode choice, the field-mapping file and the
// mail-merge choice stay as they are; the certificate settings only change when the template
// has the certificate columns on.
void VorlageDatenAnwenden(const QString &daten, int aktAbschnitt, TTextExportEinstellungen &einstellungen);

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
// The same onto the settings the text-export dialog has (see VorlageDatenAnwenden); false on cancel.
bool VorlageLadenDialog(db::Connection &con, int aktAbschnitt, TTextExportEinstellungen &einstellungen,
                        QWidget *parent = nullptr);

// --- the key list: one "key=value" line per key; keys without regard to case, the value is
// everything after the first "=".
QStringList VorlageListe(const QString &daten);
// Every line followed by CR LF.
QString VorlageText(const QStringList &liste);
// The value of the first line with that key; `vorgabe` when the key is absent or its value empty.
QString VorlageWertLesen(const QStringList &liste, const QString &schluessel, const QString &vorgabe);
// Appends the line key=value.
void VorlageWertSchreiben(QStringList &liste, const QString &schluessel, const QString &wert);
// Flags are written "TRUE"/"FALSE" and read as true only when the value is exactly "TRUE".
QString VorlageFlag(bool wert);
bool VorlageFlagLesen(const QStringList &liste, const QString &schluessel, bool vorgabe);

// The certificate keys (appended when the certificate columns are on) and their reading;
// `aktAbschnitt` is the term when the template names none.
void ZeugnisVorlageSchreiben(QStringList &liste, const TZeugnisEinstellungen &zeugnis);
void ZeugnisVorlageLesen(const QStringList &liste, int aktAbschnitt, TZeugnisEinstellungen &zeugnis);

// --- template files: twelve lines in Windows-1252 ended by CR LF, beginning with the marker.
inline constexpr const char *VorlageDateiKennung = "TESSIL-KELV-TEXTEXPORTVORLAGE";
// The twelve lines for a template row (name and Daten).
QStringList VorlageDateiZeilen(const QString &name, const QString &daten);
// Writes them through a temporary file in the target folder; a character Windows-1252 lacks stops
// the export, and `fehler` lists every such character with the line it stands in.
bool VorlageDateiSchreiben(const QString &datei, const QString &name, const QString &daten,
                           QString *fehler = nullptr);
// The key list that a file carries, as the Daten text. False with the message when the file
// cannot be read, lacks the marker (exact capitals) or has fewer than twelve lines.
bool VorlageDateiLesen(const QString &datei, QString &daten, QString *fehler = nullptr);
// "Die Datei "%s" enthält keine gültige Export-Vorlage".
QString KeineGueltigeVorlageMeldung(const QString &datei);

// --- the rows of TextExportVorlagen. Names are compared without regard to case; all values are
// bound. Each function is one transaction (unless the caller has one open).
inline constexpr const char *VorlageExistiertSchon = "Vorlage existiert schon";
// Names in the table's order (by name); false with the database's message.
bool VorlagenNamen(db::Connection &con, QStringList &namen, QString *fehler = nullptr);
// A new row; refused with "Vorlage existiert schon" when the name exists in any capitals.
bool VorlageAnlegen(db::Connection &con, const QString &name, QString *fehler = nullptr);
// Renames the row; refused like an insert when another template has the new name.
bool VorlageUmbenennen(db::Connection &con, const QString &alt, const QString &neu,
                       QString *fehler = nullptr);
bool VorlageLoeschen(db::Connection &con, const QString &name, QString *fehler = nullptr);
// Replaces Daten of the row of that name (stored as given).
bool VorlageDatenSpeichern(db::Connection &con, const QString &name, const QString &daten,
                           QString *fehler = nullptr);
// Daten of the row of that name (exact name first, then without regard to case); none when absent.
std::optional<QString> VorlageDatenHolen(db::Connection &con, const QString &name, QString *fehler = nullptr);

} // namespace textexport
