#pragma once

// Database administration through the administration server: backup of the open database, and
// restore, import, migration, creation and deletion of school databases. The program never
// changes a schema by its own SQL; it asks the server. Windows and the end of the program come
// through replaceable functions, so tests drive the whole procedure without a window.

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

#include "signin/databaseadmin.h"

class QWidget;

namespace db {
class Connection;
}

namespace rest {
class TTessilRESTHandler;
}

// The program's open connection as the procedures need it.
struct TOffeneVerbindung
{
    QString Server; // database server and port
    int Port = 0;
    QString Datenbank;
    QString Benutzer; // database account
    QString Kennwort;
    QString OvrakServer;    // administration-server address
    QString Verbindungsdatei; // the signed-in user's connection file
    db::Connection *Verbindung = nullptr; // open, for counting its own sessions
    // The program's further sessions on it (the reports' read-only one): no other processes.
    QList<db::Connection *> Weitere;
};

class TDatenbankVerwaltung
{
public:
    explicit TDatenbankVerwaltung(rest::TTessilRESTHandler &rest);

    TOffeneVerbindung Offen;
    QString Gruppenverzeichnis; // holds "Connection-Files"
    QString BackupVerzeichnis;
    QString CaDatei; // the server's certificate for the upload client
    QString KennwortHash; // of the signed-in user; empty: no restore
    // The user's rights, tested again by every procedure (the menu only enables the entries).
    bool RechtSichern = false;          // right 143
    bool RechtWiederherstellen = false; // right 142: restore and import
    bool IstAdmin = false;              // migration, creation, deletion
    QWidget *Parent = nullptr;
    int PauseMs = 2000; // before a server step, under the wait window

    // Replaceable for tests; the defaults show the program's own dialogs.
    std::function<QString()> RootKennwortFragen;
    std::function<QString()> SqliteDateiWaehlen;
    std::function<bool(Tfrm_Datenbankwahl &)> DatenbankWaehlen;
    std::function<void(const QString &kennwort)> ErstesKennwortZeigen;
    std::function<QDateTime()> Jetzt;
    // Ends the program (the window's close question does not run).
    std::function<void()> Beenden;

    // Backup of the open database into the backup folder.
    bool DatenbankSichern();
    // The administrative procedures; true when the choice was cancelled or an import, migration,
    // creation or deletion went through.
    bool DatenbankVerwalten(TDBActionMode Modus);
    // Connections of other programs to the database, counted with the database's own account
    // (the open connection for the open database, the connection file's account otherwise);
    // 0 for SQLite and whenever the count cannot be found.
    int DatenbankSitzungenZaehlen(const QString &Datenbank, const QString &Verbindungsdatei);

    // Restore into the open database, refused without a stored password hash.
    void Wiederherstellen();

    // Folder + name + "_" + "YYYYMMDD_HHNN" + ".sqlite", with a delimiter where the folder lacks one.
    static QString SicherungsDateiname(const QString &ordner, const QString &datenbank, const QDateTime &zeit);
    // Letters, digits and "_", 1 to 64 characters: the name goes into file names, URLs and SQL.
    static bool GueltigerDatenbankname(const QString &name);
    static QString UngueltigerDatenbankname(const QString &name); // the message
    // Writes the connection file of a new database in "Connection-Files" (folder 0700, file 0600).
    bool VerbindungsdateiSchreiben(const QString &datenbank, const QString &benutzer, const QString &kennwort,
                                   const QString &ovrakServer);
    QString VerbindungsdateiVon(const QString &datenbank) const;
    // The database choice as the procedure of that mode shows it.
    void DatenbankwahlEinrichten(Tfrm_Datenbankwahl &wahl, TDBActionMode Modus) const;

private:
    rest::TTessilRESTHandler &m_rest;
    void pause();
};
