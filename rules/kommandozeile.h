#pragma once

// What the command-line programs over a school database share: opening the database from an
// SQLite file or a connection file, the own school's key data and the server catalogues, from
// ovrak-server or from the catalogue documents of a folder.

#include <QString>

namespace db {
class Connection;
}
namespace rest {
class TDM_REST;
}

namespace rules::cli {

struct TSchulKopf
{
    QString schulformKrz, schulformNr, schulformen;
    int abschnitt = 0, anzahlAbschnitte = 2, dauer = 45;
};

// The database: the SQLite file, else the connection file; a German sentence on failure.
bool DatenbankOeffnen(db::Connection &con, const QString &sqliteDatei, const QString &verbindungsDatei,
                      QString *fehler);
bool SchuleLesen(db::Connection &con, TSchulKopf &s, QString *fehler);
bool DateiLesen(const QString &pfad, QByteArray &inhalt, QString *fehler);

// The catalogue tables the rules and the group operations read: subjects and subject groups and
// the regulation options.
bool KatalogeAusOrdner(rest::TDM_REST &dm, const QString &ordner, const TSchulKopf &schule, QString *fehler);
struct TServerZugang
{
    QString url, schema, caDatei, benutzer, kennwort;
};
bool KatalogeVomServer(rest::TDM_REST &dm, const TServerZugang &zugang, const TSchulKopf &schule,
                       QString *fehler);

} // namespace rules::cli
