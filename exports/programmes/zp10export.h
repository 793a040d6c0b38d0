#pragma once

// The central examinations of class 10 (and the central tests) for the state's evaluation:
// "ZP10Export.txt" with one line per examination subject (SchuelerZP10) of the chosen students.
// Used by the dialog "ZP10/ZK-Export" and by "tessil-export zp10".

#include <QList>
#include <QString>

#include "exports/programmes/programmdatei.h"

namespace db {
class Connection;
}

class TZP10Export
{
public:
    explicit TZP10Export(db::Connection &conn) : m_conn(conn) {}

    static constexpr const char *Version = "1.3.5.35";
    static constexpr const char *DateiName = "ZP10Export.txt";

    int Schulnr = 0;
    QString Schulform; // abbreviation; "WB" keeps the branch R02 only
    int SJA_ID = 0;    // the term to export from
    int Status = 2;    // 2 active, 9 leavers, 8 graduates
    QList<qint64> Jahrgang_IDs;
    programme::TFortschritt Fortschritt;

    // The status value of an entry of the status list ("Aktiv", "Abgänger", "Abschlüsse").
    static int StatusVon(int index);

    bool ExportSchreiben(const QString &datei, QString *fehler);
    int Anzahl() const { return m_anzahl; }

private:
    db::Connection &m_conn;
    int m_anzahl = 0;
};
