#pragma once

// The state programme Tovi: "Tovi.txt" with one line per active student (statistical grade level,
// branch, vocational class key, nationality). Used by the dialog "Tovi-Export (Jahrgang und
// Nationalität)" and by "tessil-export tovi".

#include <QString>

#include "core/util/schooltypes.h"
#include "exports/programmes/programmdatei.h"

namespace db {
class Connection;
}

class TToviExport
{
public:
    explicit TToviExport(db::Connection &conn) : m_conn(conn) {}

    static constexpr const char *DateiName = "Tovi.txt";

    TSchulForm SchulForm = sfG;
    programme::TFortschritt Fortschritt;

    bool ExportSchreiben(const QString &datei, QString *fehler);
    int Anzahl() const { return m_anzahl; }

private:
    db::Connection &m_conn;
    int m_anzahl = 0;
};
