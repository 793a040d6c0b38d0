/*
 * Backs up, restores, imports, migrates, creates and deletes school databases through the server,
 * with the questions and messages that go with it. DatenbankSichern covers the backup;
 * DatenbankVerwalten takes the other modes along one path: check the right, log in as root where
 * needed, choose the target, confirm, count foreign sessions, then run the server step. Offen
 * describes the database the program has open and supplies server, port and fallback values.
 * m_rest belongs to the caller and carries root's credentials in every managed mode but the
 * restore, so each way out has to give the user's back.
 */
#include "signin/datenbankverwaltung.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include "core/db/connection.h"
#include "core/db/connector.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/secrets.h"
#include "signin/databasechoice.h"
#include "signin/erstesadminkennwort.h"
#include "signin/ovrakserver.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/waitwindow.h"

namespace {

// The wait window and the hourglass while a server step runs; both go in every case.
class Warten
{
public:
    // Put it in a block of its own around the server call, so that window and hourglass are gone
    // before the result message opens.
    explicit Warten(const QString &text)
    {
        ui::ShowWaitWindow(text);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Warten()
    {
        QApplication::restoreOverrideCursor();
        ui::CloseWaitWindow();
    }
    // A copy would restore the cursor and close the window a second time.
    Warten(const Warten &) = delete;
    Warten &operator=(const Warten &) = delete;
};

void info(const QString &text)
{
    ui::MessageDialog(text, ui::mtInformation, ui::mbOK);
}

void fehler(const QString &text)
{
    ui::MessageDialog(text, ui::mtError, ui::mbOK);
}

bool okAbbrechen(const QString &text)
{
    return ui::MessageDialog(text, ui::mtInformation, ui::mbOKCancel) == ui::mrOk;
}

bool jaNein(const QString &text)
{
    return ui::MessageDialog(text, ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
}

QString keineBerechtigung()
{
    return QStringLiteral("Sie haben keine Berechtigung für diese Funktion.");
}

} // namespace

// Fills the callable members with their defaults: the questions to the user, the clock and the end
// of the program. The lambdas read Parent and BackupVerzeichnis only when called, so both may be
// set after construction. They hold this object's address, so it must stay in place while they are
// in use, and rest has to outlive it.
TDatenbankVerwaltung::TDatenbankVerwaltung(rest::TTessilRESTHandler &rest) : m_rest(rest)
{
    RootKennwortFragen = [this] { return RootKennwortAbfragen(Parent); };
    SqliteDateiWaehlen = [this] {
        return ui::askOpenFileName(Parent, QStringLiteral("SQLite-Datei auswählen"), BackupVerzeichnis,
                                   QStringLiteral("SQLite-Dateien (*.sqlite)"));
    };
    DatenbankWaehlen = [](Tfrm_Datenbankwahl &dialog) { return ui::execModal(&dialog) == QDialog::Accepted; };
    ErstesKennwortZeigen = [this](const QString &kennwort) {
        TFrm_ErsterAdministrator dialog(Parent);
        dialog.setKennwort(kennwort);
        ui::execModal(&dialog);
    };
    Jetzt = [] { return QDateTime::currentDateTime(); };
    // exit only asks the event loop to end and then returns, so DatenbankVerwalten still delivers
    // its result afterwards.
    Beenden = [] { QCoreApplication::exit(0); };
}

// The whole name has to match, not a part of it: "Schule_2" passes, while "Schule-2", an empty
// name and one of 65 characters fail.
bool TDatenbankVerwaltung::GueltigerDatenbankname(const QString &name)
{
    static const QRegularExpression muster(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]{1,64}")));
    return muster.match(name).hasMatch();
}

QString TDatenbankVerwaltung::UngueltigerDatenbankname(const QString &name)
{
    return QStringLiteral("Der Datenbankname \"%1\" ist ungültig. Erlaubt sind Buchstaben ohne Umlaute, "
                          "Ziffern und \"_\", höchstens 64 Zeichen.")
        .arg(name);
}

// With folder "D:/Backup" and database "schule" the path is "D:/Backup/schule_", then date and
// time to the minute, then ".sqlite". A folder that already ends in a slash or backslash gets no
// second one. Two calls within one minute give the same name.
QString TDatenbankVerwaltung::SicherungsDateiname(const QString &ordner, const QString &datenbank,
                                                  const QDateTime &zeit)
{
    QString pfad = ordner;
    if (!pfad.endsWith(QLatin1Char('/')) && !pfad.endsWith(QLatin1Char('\\')))
        pfad += QLatin1Char('/');
    return pfad + datenbank + QLatin1Char('_') + zeit.toString(QStringLiteral("yyyyMMdd_HHmm")) +
           QStringLiteral(".sqlite");
}

// The name becomes part of the path as it stands, so it has to pass GueltigerDatenbankname first.
// Only the path is built; the file need not exist.
QString TDatenbankVerwaltung::VerbindungsdateiVon(const QString &datenbank) const
{
    return QDir(Gruppenverzeichnis).filePath(QStringLiteral("Connection-Files/") + datenbank +
                                             QStringLiteral(".con"));
}

// Server and port are taken from Offen, so the new file points to the server of the open database.
// False means that the folder could not be made or CreateConnectionfile failed.
bool TDatenbankVerwaltung::VerbindungsdateiSchreiben(const QString &datenbank, const QString &benutzer,
                                                     const QString &kennwort, const QString &ovrakServer)
{
    const QString ordner = QDir(Gruppenverzeichnis).filePath(QStringLiteral("Connection-Files"));
    if (!QFileInfo::exists(ordner)) {
        if (!QDir().mkpath(ordner))
            return false;
        // Only a folder created here is narrowed to its owner; an existing one keeps its rights.
        QFile::setPermissions(ordner, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return TTessilConnector::CreateConnectionfile(VerbindungsdateiVon(datenbank), Offen.Server, datenbank,
                                                  benutzer, kennwort, ovrakServer, Offen.Port);
}

// Has to run before the dialog is shown, which lays itself out from these members. amCreate leaves
// InfoText as it is.
void TDatenbankVerwaltung::DatenbankwahlEinrichten(Tfrm_Datenbankwahl &wahl, TDBActionMode Modus) const
{
    wahl.setWindowTitle(QStringLiteral("Datenbank auswählen"));
    wahl.MainDir = Gruppenverzeichnis;
    wahl.DBName = QFileInfo(Offen.Verbindungsdatei).completeBaseName();
    wahl.DBActionMode = Modus;
    wahl.StartDir = BackupVerzeichnis;
    if (Modus == amImportFromSQlite)
        wahl.InfoText = QStringLiteral("In welche Datenbank soll zurückgespielt werden?");
    else if (Modus == amMigrateFromMDB)
        wahl.InfoText = QStringLiteral("In welche Datenbank soll migriert werden?");
    else if (Modus == amDestroy)
        wahl.InfoText = QStringLiteral("Welche Datenbank soll gelöscht werden?");
}

// Waits in an event loop of its own, so windows go on repainting. User input stays queued
// meanwhile, so a click cannot start a second operation during the wait. Zero or less skips it.
void TDatenbankVerwaltung::pause()
{
    if (PauseMs <= 0)
        return;
    QEventLoop schleife;
    QTimer::singleShot(PauseMs, &schleife, &QEventLoop::quit);
    schleife.exec(QEventLoop::ExcludeUserInputEvents);
}

bool TDatenbankVerwaltung::DatenbankSichern()
{
    if (!RechtSichern) {
        fehler(keineBerechtigung());
        return false;
    }
    const QString ordner = BackupVerzeichnis;
    if (ordner.isEmpty()) {
        info(QStringLiteral("Es ist kein Sicherungsverzeichnis definiert. Bitte öffnen Sie die "
                            "Programmeinstellungen und tragen Sie ein Sicherungsverzeichnis ein."));
        return false;
    }
    if (!QFileInfo(ordner).isDir()) {
        fehler(QStringLiteral("Das Sicherungsverzeichnis \"%1\" existiert nicht!").arg(ordner));
        return false;
    }
    const QString datenbank = m_rest.FSchema;
    if (!GueltigerDatenbankname(datenbank)) {
        fehler(QStringLiteral("Ungültiger Datenbankname \"%1\"").arg(datenbank));
        return false;
    }
    const QString datei = SicherungsDateiname(ordner, datenbank, Jetzt());
    if (!okAbbrechen(QStringLiteral("Die Datenbank wird im Verzeichnis \"%1\" gesichert...Dies kann einige "
                                    "Minuten dauern.")
                         .arg(ordner)))
        return false;
    bool ok = false;
    // Emptied first so that the message below can only show errors of this run.
    m_rest.FFehlerMeldungen.clear();
    {
        Warten w(QStringLiteral("Die Datenbank wird in der Datei \"%1\" gesichert...Bitte warten.").arg(datei));
        ok = m_rest.DatenbankSichern(datei);
    }
    if (ok)
        info(QStringLiteral("Datenbank erfolgreich gesichert."));
    else
        fehler(m_rest.FFehlerMeldungen.join(QStringLiteral("\r\n")));
    return ok;
}

// The restore logs in at the server with the user's own name and password rather than root's,
// hence the demand for a user password.
void TDatenbankVerwaltung::Wiederherstellen()
{
    if (KennwortHash.isEmpty()) {
        info(QStringLiteral("Ein Wiederherstellen ist ohne Benutzerkennwort nicht möglich!"));
        return;
    }
    DatenbankVerwalten(amRestoreFromSQlite);
}

// Returns how many sessions other than the program's own use the database, and 0 also when that
// cannot be found out. Example: the process list shows four rows, two of them foreign, one of this
// connection and one of a connection in Offen.Weitere. The query leaves out the last and counts 3,
// and 3 - 1 = 2 is returned.
int TDatenbankVerwaltung::DatenbankSitzungenZaehlen(const QString &Datenbank, const QString &Verbindungsdatei)
{
    if (!GueltigerDatenbankname(Datenbank))
        return 0;
    db::Connection eigene;
    db::Connection *verbindung = nullptr;
    if (Offen.Verbindung && Offen.Verbindung->isOpen() &&
        Datenbank.compare(Offen.Datenbank, Qt::CaseInsensitive) == 0) {
        verbindung = Offen.Verbindung;
    } else if (!Verbindungsdatei.isEmpty() && QFileInfo::exists(Verbindungsdatei)) {
        TTessilConnector connector(&eigene);
        connector.setConnectionFile(Verbindungsdatei);
        // The provider is tested before Connect, so a SQLite file is not opened just to be counted
        // as 0.
        if (connector.DBProviderType == TConnectorProviderType::dbpSQLite || !connector.Connect())
            return 0;
        verbindung = &eigene;
    }
    // A file database has no sessions to count.
    if (!verbindung || !verbindung->isOpen() || verbindung->kind() == db::DriverKind::SQLite)
        return 0;
    // The database's own account sees its own sessions, the counting one among them. The
    // program's further sessions on the open database are no other processes.
    QString sql = QStringLiteral("SELECT COUNT(ID) AS Anzahl FROM information_schema.processlist WHERE db = ?");
    // The values are bound by position: the database name first, then one ID for each condition
    // added below, in the same order.
    QVariantList werte{Datenbank};
    if (verbindung == Offen.Verbindung) {
        for (db::Connection *weitere : Offen.Weitere) {
            // The counting connection is skipped because the final minus one already removes it;
            // excluding it here too would hide one foreign session.
            if (!weitere || weitere == verbindung || !weitere->isOpen() || weitere->kind() != db::DriverKind::MariaDB)
                continue;
            const QVariant id = weitere->scalar(QStringLiteral("SELECT CONNECTION_ID()"));
            if (!id.isValid())
                continue;
            sql += QStringLiteral(" AND ID <> ?");
            werte << id;
        }
    }
    const QVariant anzahl = verbindung->scalar(sql, werte);
    const int n = anzahl.isValid() ? anzahl.toInt() : 0;
    // The guard keeps a failed query or an empty list from giving -1.
    return n > 0 ? n - 1 : 0;
}

// Returns true after a successful import, migration, creation or deletion, and also when the user
// cancels the choice of file or target.
bool TDatenbankVerwaltung::DatenbankVerwalten(TDBActionMode Modus)
{
    const bool darf = (Modus == amRestoreFromSQlite || Modus == amImportFromSQlite) ? RechtWiederherstellen
                                                                                    : IstAdmin;
    if (!darf) {
        fehler(keineBerechtigung());
        return false;
    }
    // Kept before the root login overwrites them. The restore also uses them as its login.
    const QString gespeicherterBenutzer = m_rest.Username();
    const QString gespeichertesKennwort = m_rest.Password();
    const QString gespeichertesSchema = m_rest.FSchema;
    const bool rootModus = Modus != amRestoreFromSQlite;

    QString rootKennwort;
    db::MemTable *schulen = rest::DM_REST ? rest::DM_REST->mtblKelvSchulen : nullptr;
    if (rootModus) {
        rootKennwort = RootKennwortFragen();
        if (rootKennwort.isEmpty())
            return false;
        // Fetched with the user's own credentials, before they become root's.
        if (Modus == amCreate && schulen && (!schulen->isActive() || schulen->recordCount() == 0))
            m_rest.KelvSchulenHolen(*schulen);
        // From here m_rest acts as root. abschluss does not exist yet, so the failed login below
        // puts name, password and schema back itself.
        m_rest.SetUserData(QStringLiteral("root"), rootKennwort);
        if (!m_rest.CheckIsRoot()) {
            fehler(QStringLiteral("Anmeldung mit root-Berechtigung fehlgeschlagen. Kennwort vermutlich falsch."));
            m_rest.SetUserData(gespeicherterBenutzer, gespeichertesKennwort);
            m_rest.FSchema = gespeichertesSchema;
            return false;
        }
    }

    bool ergebnis = false;
    bool offenBestaetigt = false;
    bool erfolg = false;
    // The way out for every return below: without it m_rest would stay logged in as root. Closing
    // the school table makes the next creation fetch the list again. The program ends after a
    // success, and also once the user has agreed to close the open database, whether or not the
    // step then succeeded.
    auto abschluss = [&] {
        if (schulen && schulen->isActive())
            schulen->close();
        if (rootModus) {
            m_rest.SetUserData(gespeicherterBenutzer, gespeichertesKennwort);
            m_rest.FSchema = gespeichertesSchema;
        }
        if (offenBestaetigt || erfolg)
            Beenden();
        return ergebnis;
    };
    auto fehlerzeilen = [&] { return m_rest.FFehlerMeldungen.join(QStringLiteral("\r\n")); };

    // Choice of the target.
    QString name, benutzer, kennwort, serverAdresse, datei, verbindungsdatei;
    bool neu = false;
    int anzahlDatenbanken = 0;
    int schulnr = -1;
    if (Modus == amRestoreFromSQlite) {
        datei = SqliteDateiWaehlen();
        if (datei.isEmpty()) {
            // A cancelled choice sets ergebnis but not erfolg, so the program keeps running.
            ergebnis = true;
            return abschluss();
        }
        name = Offen.Datenbank;
        benutzer = Offen.Benutzer;
        kennwort = Offen.Kennwort;
        serverAdresse = Offen.OvrakServer;
    } else {
        Tfrm_Datenbankwahl wahl(Parent);
        DatenbankwahlEinrichten(wahl, Modus);
        if (!DatenbankWaehlen(wahl)) {
            ergebnis = true;
            return abschluss();
        }
        // Copied into locals because the dialog is destroyed at the end of this block, while the
        // steps below still need its answers.
        name = wahl.SelectedDBName();
        benutzer = wahl.SelectedDBUser();
        kennwort = wahl.SelectedDBPassword();
        serverAdresse = wahl.SelectedOvrakServerURL();
        datei = wahl.ImportFilename();
        neu = wahl.IsNewDB();
        verbindungsdatei = wahl.SelectedConnectionFile();
        anzahlDatenbanken = wahl.DBCount();
        schulnr = wahl.SelectedSchulnr();
    }
    // The name becomes a file name, a path segment and a bound SQL value: nothing else gets through.
    if (!GueltigerDatenbankname(name)) {
        fehler(UngueltigerDatenbankname(name));
        return abschluss();
    }

    if (Modus == amDestroy) {
        m_rest.FFehlerMeldungen.clear();
        // Asked before the confirmation, so the user is not made to confirm the deletion of a
        // database the server does not have.
        if (!m_rest.SchemaExists(name)) {
            fehler(QStringLiteral("Die Datenbank \"%1\" existiert nicht.").arg(name));
            return abschluss();
        }
        if (!jaNein(QStringLiteral("Wollen Sie wirklich die Datenbank \"%1\" unwiderruflich löschen?").arg(name)))
            return abschluss();
    }

    // Case is ignored here, as in DatenbankSitzungenZaehlen, so "Schule" is taken for the open
    // "schule".
    if (name.compare(Offen.Datenbank, Qt::CaseInsensitive) == 0) {
        QString text;
        switch (Modus) {
        case amRestoreFromSQlite:
            text = QStringLiteral("Die Wiederherstellung erfolgt in die derzeit geöffnete Datenbank. Diese muss "
                                  "daher jetzt geschlossen werden, nach Durchführung des Vorganges wird das "
                                  "Programm beendet.");
            break;
        case amImportFromSQlite:
            text = QStringLiteral("Der Import erfolgt in die derzeit geöffnete Datenbank. Diese muss daher jetzt "
                                  "geschlossen werden, nach Durchführung des Vorganges wird das Programm "
                                  "beendet.");
            break;
        case amMigrateFromMDB:
            text = QStringLiteral("Die Migration erfolgt in die derzeit geöffnete Datenbank. Diese muss daher "
                                  "jetzt geschlossen werden, nach Durchführung des Vorganges wird das Programm "
                                  "beendet.");
            break;
        case amDestroy:
            text = anzahlDatenbanken == 1
                       ? QStringLiteral("Der Löschvorgang betrifft die einzige Datenbank, Tessil3 kann aber ohne "
                                        "Datenbank nicht gestartet werden. Sie können aber anschließend über das "
                                        "Programm \"MigrateDB.exe\" eine neue Datenbank erstellen.")
                       : QStringLiteral("Der Löschvorgang betrifft die derzeit geöffnete Datenbank. Diese muss "
                                        "daher jetzt geschlossen werden, nach Durchführung des Vorganges wird das "
                                        "Programm beendet.");
            break;
        // amCreate has no text, so no question follows; a name already in use is turned away by
        // SchemaExists further down.
        default:
            break;
        }
        // Only OK marks the confirmation: a cancel stops here and the program goes on.
        if (!text.isEmpty()) {
            if (!okAbbrechen(text))
                return abschluss();
            offenBestaetigt = true;
        }
    }

    if (neu) {
        serverAdresse = Offen.OvrakServer;
    } else {
        const int andere = Modus == amRestoreFromSQlite ? DatenbankSitzungenZaehlen(Offen.Datenbank, QString())
                                                        : DatenbankSitzungenZaehlen(name, verbindungsdatei);
        if (andere >= 1) {
            const QString frage =
                andere == 1
                    ? QStringLiteral("Es wurde ein laufender Prozess gefunden, der auf die Datenbank zugreift. "
                                     "Trotzdem fortfahren?")
                    : QStringLiteral("Es wurden %1 laufende Prozesse gefunden, die auf die Datenbank zugreifen. "
                                     "Trotzdem fortfahren?")
                          .arg(andere);
            if (!jaNein(frage))
                return abschluss();
        }
    }
    if (serverAdresse.isEmpty())
        serverAdresse = Offen.OvrakServer;

    pause();

    if (Modus == amRestoreFromSQlite) {
        // Logs in as the user whose credentials were saved above, as the restore never asks for
        // the root password.
        TOvrakServer server(serverAdresse, gespeichertesKennwort, gespeicherterBenutzer);
        if (!CaDatei.isEmpty())
            server.AddTrustedCaFile(CaDatei);
        bool ok = false;
        {
            Warten w(QStringLiteral("Die Datenbank wird wiederhergestellt...Bitte warten"));
            ok = server.RestoreFromSQlite(datei, name);
        }
        if (ok) {
            erfolg = true;
            info(QStringLiteral("Datenbank erfolgreich wiederhergestellt."));
        } else {
            fehler(QStringLiteral("Datenbank konnte nicht wiederhergestellt werden: Fehler %1, %2")
                       .arg(server.StatusCode())
                       .arg(server.LogString()));
        }
        return abschluss();
    }

    if (Modus == amImportFromSQlite || Modus == amMigrateFromMDB) {
        const bool migration = Modus == amMigrateFromMDB;
        // Two accounts are at work: root logs in, while benutzer and kennwort are handed over for
        // the target database.
        TOvrakServer server(serverAdresse, rootKennwort, QStringLiteral("root"));
        if (!CaDatei.isEmpty())
            server.AddTrustedCaFile(CaDatei);
        bool ok = false;
        {
            // The Access password is the installation's secret; it travels only in the upload.
            Warten w(migration ? QStringLiteral("Die mdb-Datei wird migriert...Bitte warten")
                               : QStringLiteral("Die Datenbank wird importiert...Bitte warten"));
            // Import and migration share this call; the import passes an empty password for the
            // source file.
            ok = server.MigrateDB(datei, migration ? util::MdbPassword() : QString(), kennwort, benutzer, name);
        }
        if (ok) {
            ergebnis = true;
            erfolg = true;
            // An existing database was chosen by its file already. A failed write is reported but
            // leaves the run a success, since the data is on the server.
            if (neu && !VerbindungsdateiSchreiben(name, benutzer, kennwort, serverAdresse))
                fehler(QStringLiteral("Die Verbindungsdatei \"%1\" kann nicht geschrieben werden.")
                           .arg(VerbindungsdateiVon(name)));
            info(migration ? QStringLiteral("MDB-Datei erfolgreich migriert.")
                           : QStringLiteral("Datenbank erfolgreich importiert."));
        } else {
            fehler((migration ? QStringLiteral("Migration fehlgeschlagen: Fehler %1, %2")
                              : QStringLiteral("Datenbank konnte nicht angelegt werden: Fehler %1, %2"))
                       .arg(server.StatusCode())
                       .arg(server.LogString()));
        }
        return abschluss();
    }

    if (Modus == amCreate) {
        m_rest.FFehlerMeldungen.clear();
        if (m_rest.SchemaExists(name)) {
            fehler(QStringLiteral("Die Datenbank \"%1\" existiert schon.").arg(name));
            return abschluss();
        }
        m_rest.FFehlerMeldungen.clear();
        bool ok = false;
        {
            Warten w(QStringLiteral("Die Datenbank wird angelegt...Bitte warten."));
            ok = m_rest.SchemaErzeugenRoot(name, benutzer, kennwort);
        }
        if (!ok) {
            fehler(QStringLiteral("Datenbank konnte nicht angelegt werden: ") + fehlerzeilen());
            return abschluss();
        }
        // Set before the initialisation: the schema exists from here on, so a failed
        // initialisation still counts as created and ends the program.
        ergebnis = true;
        erfolg = true;
        // The initialisation runs with the root credentials that created the schema; the server
        // makes the first administrator and answers its one-time password.
        m_rest.FFehlerMeldungen.clear();
        QString erstesKennwort;
        const bool init = m_rest.SchuleInitialisieren(name, schulnr, &erstesKennwort);
        // Written whatever init says, so that the schema just created can be found in the choice
        // again.
        const bool dateiOk = VerbindungsdateiSchreiben(name, benutzer, kennwort, serverAdresse);
        if (init)
            info(QStringLiteral("Datenbank erfolgreich angelegt und initialisiert."));
        else
            fehler(QStringLiteral("Datenbank konnte nicht initialisiert werden: ") + fehlerzeilen());
        if (!dateiOk)
            fehler(QStringLiteral("Die Verbindungsdatei \"%1\" kann nicht geschrieben werden.")
                       .arg(VerbindungsdateiVon(name)));
        // Tested apart from init: a password that came back is shown even when an error was
        // reported above.
        if (!erstesKennwort.isEmpty())
            ErstesKennwortZeigen(erstesKennwort);
        return abschluss();
    }

    if (Modus == amDestroy) {
        m_rest.FFehlerMeldungen.clear();
        if (m_rest.SchemaDestroy(name)) {
            ergebnis = true;
            erfolg = true;
            // Removed only after the server deleted the schema, so a failed deletion keeps the
            // entry in the list.
            if (!verbindungsdatei.isEmpty() && QFileInfo::exists(verbindungsdatei))
                QFile::remove(verbindungsdatei);
            info(QStringLiteral("Datenbank erfolgreich gelöscht."));
        } else {
            fehler(QStringLiteral("Datenbank konnte nicht gelöscht werden: ") + fehlerzeilen());
        }
    }
    return abschluss();
}
