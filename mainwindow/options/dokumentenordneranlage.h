#pragma once

// "Dokumentenverzeichnisse für alle Schüler anlegen": one folder per student of the chosen
// statuses that has none stored yet, built from the document mask below the main document
// folder, and the student's folder entry stored.

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}

namespace optionen {

struct TOrdnerAnlageAuftrag
{
    QString Hauptverzeichnis;
    QString Dateimaske;
    bool NeuaufnahmeUndWarteliste = false; // statuses 0 and 1
    bool Abgaenger = false;                // statuses 8 and 9
    QString Abschnitt;                     // the school's current section
    QString Schuljahr;                     // and year
};

struct TOrdnerAnlageErgebnis
{
    int Schueler = 0;          // rows read
    int Angelegt = 0;          // folders created
    int Gespeichert = 0;       // folder entries stored
    QStringList Uebersprungen; // students whose folder would leave the main folder, with the reason
    QString Fehler;            // the error that ended the loop; what was done before stays
};

// The status list of the statement: 2, plus 0 and 1, plus 8 and 9.
QList<int> OrdnerAnlageStatus(const TOrdnerAnlageAuftrag &auftrag);

// Runs the creation. fortschritt(position, anzahl) is told after each student.
TOrdnerAnlageErgebnis DokumentenordnerAnlegen(db::Connection &conn, const TOrdnerAnlageAuftrag &auftrag,
                                              const std::function<void(int, int)> &fortschritt = {});

} // namespace optionen
