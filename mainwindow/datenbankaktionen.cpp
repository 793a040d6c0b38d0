// The "Datenbank" entries of the backstage: backup, restore, import, migration, creation and
// deletion of school databases through the administration server.

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>

#include "core/db/connector.h"
#include "core/rest/resthandler.h"
#include "core/util/installpaths.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/datenbankaktionen.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/serverclient.h"
#include "reports/reportmodul.h"
#include "signin/datenbankverwaltung.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/msgdialog.h"

namespace {

// Looks for the main window among the object and its parents first, then among the top-level
// windows; null if neither search finds one.
Tfrm_Hauptformular *hauptfenster(QObject *von)
{
    for (QObject *o = von; o; o = o->parent())
        if (auto *w = qobject_cast<Tfrm_Hauptformular *>(o))
            return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *h = qobject_cast<Tfrm_Hauptformular *>(w))
            return h;
    return nullptr;
}

// The procedures with the session's user, connection and settings.
void ausfuehren(QAction *aktion, const std::function<void(TDatenbankVerwaltung &)> &tun)
{
    // Without a REST handler or a logged-in user the action does nothing and shows no message. The
    // lines below dereference both.
    if (!rest::RESTHandler || !MtnUser || !MtnUser->LoggedIn())
        return;
    // This object exists only for the one call, so the procedure run at the end must be finished
    // with it when it returns.
    TDatenbankVerwaltung v(*rest::RESTHandler);
    Tfrm_Hauptformular *fenster = hauptfenster(aktion);
    v.Parent = fenster;
    v.Gruppenverzeichnis = util::GetGroupDir();
    v.BackupVerzeichnis = TessilSettings ? TessilSettings->FBackupVerzeichnis : QString();
    v.CaDatei = mainwindow::TrustedCaFileSetting();
    v.KennwortHash = MtnUser->KennwortHash();
    v.RechtSichern = MtnUser->Darf(143);
    v.RechtWiederherstellen = MtnUser->Darf(142);
    v.IstAdmin = MtnUser->IsAdmin();
    // Describes the database that is open now. Without a connector these fields keep their
    // defaults, while the connection file below is set in either case.
    if (TTessilConnector *c = MtnUser->Connector()) {
        v.Offen.Server = c->Server;
        v.Offen.Port = c->Port;
        v.Offen.Datenbank = c->DBSchema;
        v.Offen.Benutzer = c->DBUsername;
        v.Offen.Kennwort = c->DBPassword;
        v.Offen.OvrakServer = c->OvrakServer;
        v.Offen.Verbindung = c->Connection();
        // The reports have a connection of their own, listed beside the main one so that the
        // procedures know of both. It is added only if it exists.
        if (db::Connection *berichte = reports::ReportVerbindung())
            v.Offen.Weitere << berichte;
    }
    v.Offen.Verbindungsdatei = MtnUser->ConnectionFile();
    // Leaves like "Programm beenden": without the close question.
    QPointer<Tfrm_Hauptformular> ziel(fenster);
    // The guarded pointer turns null if the window is destroyed first. In that case, or without
    // the quit action, exit(0) tells the event loop to return rather than ending the process on
    // the spot.
    v.Beenden = [ziel] {
        if (ziel && ziel->actProgrammBeenden)
            ziel->actProgrammBeenden->trigger();
        else
            QCoreApplication::exit(0);
    };
    tun(v);
}

// The procedure is captured by value because the handler outlives this call. The session is read
// in ausfuehren at each trigger, so a later login or another connection is picked up.
void registrieren(const char *name, std::function<void(TDatenbankVerwaltung &)> tun)
{
    mainwindow::AktionsHandlerRegistrieren(QString::fromLatin1(name),
                                           [tun](QAction *aktion) { ausfuehren(aktion, tun); });
}

} // namespace

void mainwindow::DatenbankAktionenRegistrieren()
{
    registrieren("Act_DB_Backup", [](TDatenbankVerwaltung &v) { v.DatenbankSichern(); });
    registrieren("Act_DB_RestoreFromSQLite", [](TDatenbankVerwaltung &v) { v.Wiederherstellen(); });
    registrieren("Act_DB_ImportFromSQLite",
                 [](TDatenbankVerwaltung &v) { v.DatenbankVerwalten(amImportFromSQlite); });
    registrieren("Act_DB_MigrateFromMDB", [](TDatenbankVerwaltung &v) { v.DatenbankVerwalten(amMigrateFromMDB); });
    registrieren("Act_DB_Create", [](TDatenbankVerwaltung &v) { v.DatenbankVerwalten(amCreate); });
    registrieren("Act_DB_Delete", [](TDatenbankVerwaltung &v) { v.DatenbankVerwalten(amDestroy); });
}

namespace {
// Registers during static initialisation, before a session exists; this works because the handlers
// look at the session only when triggered.
[[maybe_unused]] const bool registriert = [] {
    mainwindow::DatenbankAktionenRegistrieren();
    return true;
}();
} // namespace
