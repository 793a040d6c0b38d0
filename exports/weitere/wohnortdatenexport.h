#pragma once

// The residence data of the school's students for school-development planning: one line per
// student of the chosen status values, the chosen parts (status, grade level, class, address)
// joined by ";", Windows-1252 with CR LF. A field holding ";", a double quote or a line break is
// quoted (inner quotes doubled) so that the planners' readers keep their columns.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

class TWohnortDatenExport
{
public:
    explicit TWohnortDatenExport(db::Connection *con) : FConn(con) {}

    enum Eintrag { eStatus, eJahrgang, eKlasse, eAdressdaten, eAnzahl };
    // Captions of the data check list, in its order.
    static const QStringList &Eintraege();

    int Schulnr = 0;
    bool Neuaufnahme = false, Warteliste = false, Aktiv = true, Abschluss = false;
    bool Felder[eAnzahl] = {true, true, false, true};
    bool Header = true;
    QString Datei;
    // Called with (position, maximum) once per student.
    std::function<void(int, int)> Fortschritt;

    // "0,2,1,8,9" in the order Neuaufnahme, Aktiv, Warteliste, Abschluss; empty when none ticked.
    QString StatusFilter() const;
    QString HeaderZeile() const;
    // Reads every line first and writes the file only when all were read; false with Fehler set
    // (nothing written then).
    bool Ausfuehren();
    QString Fehler;
    int Anzahl = 0; // students written

private:
    db::Connection *FConn;
};
