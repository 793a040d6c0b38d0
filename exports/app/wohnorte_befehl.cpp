// wohnorte: the residence data of the students of the chosen status values into a file.

#include "core/db/connection.h"
#include "exports/exportbefehl.h"
#include "exports/weitere/wohnortdatenexport.h"

namespace wohnortebefehl_detail {

int wohnorte(const QStringList &argumente, db::Connection &con, QTextStream &aus, QTextStream &err)
{
    TWohnortDatenExport exp(&con);
    // Cleared first so that --status selects exactly what it names: "--status warteliste" must not
    // bring in the active students too. Without the option it is set again after the loop.
    exp.Aktiv = false;
    bool statusGesetzt = false;
    for (int i = 0; i < argumente.size(); ++i) {
        const QString &a = argumente.at(i);
        const QString wert = i + 1 < argumente.size() ? argumente.at(i + 1) : QString();
        if (a == QLatin1String("--status")) {
            statusGesetzt = true;
            // Each name only switches its flag on, so "aktiv,abschluss" selects both and a second
            // --status adds to the first. Case and surrounding blanks do not matter.
            for (const QString &s : wert.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString t = s.trimmed().toLower();
                if (t == QLatin1String("neuaufnahme"))
                    exp.Neuaufnahme = true;
                else if (t == QLatin1String("warteliste"))
                    exp.Warteliste = true;
                else if (t == QLatin1String("aktiv"))
                    exp.Aktiv = true;
                else if (t == QLatin1String("abschluss"))
                    exp.Abschluss = true;
                else {
                    err << "wohnorte: unbekannter Status \"" << s << "\".\n";
                    return 1;
                }
            }
            ++i;
        } else if (a == QLatin1String("--daten")) {
            // The preset fields are cleared before the named ones are set, so the list replaces
            // the default. With --daten given twice, the last one counts.
            for (bool &f : exp.Felder)
                f = false;
            for (const QString &s : wert.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                int k = -1;
                // Stops at the first match through k < 0. The position in Eintraege() is used
                // directly as index into Felder, so both must keep the same order; "klasse" finds
                // "Klasse" because case is ignored.
                for (int j = 0; j < TWohnortDatenExport::eAnzahl && k < 0; ++j)
                    if (TWohnortDatenExport::Eintraege().at(j).compare(s.trimmed(), Qt::CaseInsensitive) == 0)
                        k = j;
                if (k < 0) {
                    err << "wohnorte: unbekannter Eintrag \"" << s << "\".\n";
                    return 1;
                }
                exp.Felder[k] = true;
            }
            ++i;
        } else if (a == QLatin1String("--ohne-header")) {
            // The one option without a value, so i is not moved on here.
            exp.Header = false;
        } else if (a.startsWith(QLatin1String("--")) || !exp.Datei.isEmpty()) {
            err << "wohnorte: unbekannte Angabe \"" << a << "\".\n";
            return 1;
        } else {
            exp.Datei = a;
        }
    }
    if (!statusGesetzt)
        exp.Aktiv = true;
    // The school number always comes from the own school with the lowest ID; this command has no
    // option for it.
    exp.Schulnr = con.scalar(QStringLiteral("select SchulNr from EigeneSchule order by ID")).toInt();
    if (!exp.Ausfuehren()) {
        err << "wohnorte: " << exp.Fehler << "\n";
        return 1;
    }
    // The count is filled by the run, so it is read only after Ausfuehren has succeeded.
    aus << exp.Anzahl << " Schüler in \"" << exp.Datei << "\" geschrieben.\n";
    return 0;
}

} // namespace wohnortebefehl_detail

TESSIL_EXPORT_BEFEHL(QStringLiteral("wohnorte"),
                     QStringLiteral("<Datei> [--status neuaufnahme,warteliste,aktiv,abschluss] "
                                    "[--daten Status,Jahrgang,Klasse,Adressdaten] [--ohne-header]\n"
                                    "Die Wohnortdaten der Schüler (Standard: aktive; Status, Jahrgang, "
                                    "Adressdaten) als Textdatei in Windows-1252 schreiben."),
                     wohnortebefehl_detail::wohnorte);
