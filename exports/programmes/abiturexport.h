#pragma once

// The Abitur results for the state's collection: "AbiturExport.txt" with one line per Abitur
// subject 1 to 3 of every admitted student of the current term ("SII-3..."). Used by the dialog
// "Abitur-Export" and by "tessil-export abitur".

#include <QString>

#include "exports/programmes/programmdatei.h"

namespace db {
class Connection;
}

class TAbiturExport
{
public:
    explicit TAbiturExport(db::Connection &conn) : m_conn(conn) {}

    static constexpr const char *Version = "1.4.3.25";
    static constexpr const char *DateiName = "AbiturExport.txt";

    int Schulnr = 0;
    QString SchulformNr;
    programme::TFortschritt Fortschritt;

    // Writes the file (replacing one that exists). Anzahl: the rows read, skipped ones included.
    bool ExportSchreiben(const QString &datei, QString *fehler);
    int Anzahl() const { return m_anzahl; }

    // "J", "N" or empty for a subject row (language flag, statistics code) of a student.
    QString FremdsprFortgef(qint64 schuelerId, const QString &istSprache, const QString &statistikKrz,
                            bool *ok = nullptr);

private:
    db::Connection &m_conn;
    int m_anzahl = 0;
};
