#pragma once

// Everything the school stores about one student in one workbook, one sheet per kind of data,
// for a data-subject request. Written by the exchange exporter in its workbook mode; the file is
// readable by its owner only and always lies inside the chosen folder.

#include <QString>
#include <QStringList>

#include "exchange/austauschdateien.h"

namespace db {
class Connection;
}

class TSelbstauskunft
{
public:
    explicit TSelbstauskunft(db::Connection *con) : FConn(con) {}

    static TImportExportDatenarten Datenarten();
    // "Informationelle_Selbstauskunft_<Name, Vorname>.xlsx", the name made safe for a file name.
    static QString DateiName(const QString &schuelerName);

    QString SchuelerName; // "Name, Vorname"
    qint64 Schueler_ID = 0;
    QString Ordner;
    QString DBFormat;
    int Schulnr = 0;
    QString Schulform;
    int AktAbschnittID = 0;

    // False with Fehler when the folder is missing or the exporter reports an error.
    bool Ausfuehren();
    QString Datei; // the workbook written
    QString Fehler;
    QStringList Blaetter; // the sheets written

private:
    db::Connection *FConn;
};
