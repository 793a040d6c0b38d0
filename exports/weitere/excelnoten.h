#pragma once

// Grades of one school-year section as a workbook for the teachers, and the filled-in workbook
// read back: one row per student and subject (Name, Vorname, Geburtsdatum, Klasse, Fach, Kursart,
// Note, Punkte, ZeugnisBemerkung). The export writes ".xlsx"; the import reads ".xlsx" and ".xls".
// The import runs in one transaction: an error leaves the database as it was, so a repeated run
// after a failure never appends remarks twice. Rows it cannot use are listed with their reason.

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
class Dataset;
} // namespace db

class TExcelNoten
{
public:
    TExcelNoten(db::Connection *con, int sjaID) : FConn(con), SJA_ID(sjaID) {}

    static const QStringList &Titel();

    // Activity, not percent: 1..100 and round again.
    std::function<void(int)> Fortschritt;

    // Walks the list (ID column) from its first row; false with Fehler on a database or save error.
    bool Exportieren(db::Dataset &liste, const QString &datei);
    // The same for a list of student IDs.
    bool Exportieren(const QList<qint64> &schuelerIDs, const QString &datei);

    bool Importieren(const QString &datei, bool anlegen);
    QStringList Meldungen; // skipped rows of the import: "Zeile n: reason"
    int Geaendert = 0;     // grades and remarks stored by the import
    int Zeilen = 0;        // grade rows of the export
    QString Fehler;

private:
    void schritt();
    db::Connection *FConn;
    int SJA_ID;
    int FPos = 0;
};
