/*
 * Starts a session in the main window by binding the shared database helpers and data modules to
 * one connection and then running a list of named steps, from sign-in to the first page shown.
 * Each step is a lambda that returns true for success and false to report failure. The steps hand
 * results to one another through globals such as MtnUser, DM1, EigeneSchuleObj and AktSchueler, so
 * a step that reads one needs the step that fills it to have succeeded. The window keeps the
 * outcome in m_sitzungAktiv and the steps that ran in m_ausgefuehrteSchritte.
 */
#include "mainwindow/mainwindow.h"
#include "mainwindow/aktionstabelle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/datamodule/katalogregistry.h"
#include "core/datamodule/schuldatenladen.h"
#include "core/datamodule/studentlist.h"
#include "core/db/connector.h"
#include "core/db/primarykeymanager.h"
#include "core/db/provider.h"
#include "core/db/sqlupdins.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/school/eigeneschule.h"
#include "core/school/jahrgang.h"
#include "core/school/markierteschueler.h"
#include "core/school/schoolhooks.h"
#include "core/school/sjaverwalter.h"
#include "core/util/inifile.h"
#include "core/util/installpaths.h"
#include "core/util/integerlist.h"
#include "core/util/registry.h"
#include "mainwindow/gruppen/gruppenanbindung.h"
#include "mainwindow/gszeugnisse.h"
#include "mainwindow/katalogmenu.h"
#include "mainwindow/sessionstart.h"
#include "masterdata/dml.h"
#include "masterdata/dmsdb.h"
#include "mainwindow/signinsequence.h"
#include "mainwindow/startprozesse.h"
#include "signin/activeusers.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"
#include "ui/formhelpers.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/waitwindow.h"

bool Tfrm_Hauptformular::SitzungStarten()
{
    // Cleared before anything else, so that the early return below and a failed second start both
    // leave the window without an active session.
    m_sitzungAktiv = false;
    // The steps below use these four globals largely without checking them, so a missing one ends
    // the start here. The splash is freed on this way out too, otherwise it would stay on screen.
    if (!dmProvider || !MtnUser || !TessilSettings || !rest::RESTHandler) {
        freeSplash();
        return false;
    }
    // Points into dmProvider and is copied into several steps, so dmProvider must live at least as
    // long as the run. The helpers get the connection before the data modules are created on it.
    db::Connection *con = &dmProvider->conTessil;
    if (TransactionHandler)
        TransactionHandler->setConnection(con);
    if (SQLUpdIns)
        SQLUpdIns->setConnection(con);
    if (PrimaryKeyManager)
        PrimaryKeyManager->setConnection(con);
    // The data modules of the school; the program start makes them, a shell alone makes (and frees) them
    // here.
    m_eigeneDatenmodule = !DM1;
    createDM1(con);
    // Each ownership flag is read before the matching create call. Afterwards the pointer is set
    // and no longer tells whether this window or the program start made the module.
    m_eigenesDM2 = !DM2;
    createDM2(con);
    m_eigeneLehrerModule = !DML;
    // DM1 and DM2 go through their create calls in any case, but these two run only when DML is
    // missing. The one flag therefore stands for both modules.
    if (m_eigeneLehrerModule) {
        createDML(con);
        createDM_SDB();
    }
    rest::CreateDM_REST();
    if (DM2)
        DM2->FachFarbeAnbinden();
    createSJA_Verwalter();

    mainwindow::TSitzungsStart start;
    const auto registriert = mainwindow::RegistrierteSitzungsSchritte();
    // A registered step expects the window as its argument, while the runner takes functions
    // without one, so the lambda binds this. The init capture gives every lambda its own copy of
    // the function instead of a reference to the iterator, which moves on.
    for (auto it = registriert.cbegin(); it != registriert.cend(); ++it)
        start.setzen(it.key(), [this, schritt = it.value()] { return schritt(this); });
    start.setzen(QStringLiteral("FensterVorbereiten"), [this] {
        util::RegOpenDefaultKey(); // the program's key, whatever ran since the window was made
        m_lernAbschnittsseite = mainwindow::LernAbschnittsseite(
            util::RegReadCurrentInteger(QStringLiteral("LernAbschnittsseite"), 0));
        return true;
    });
    start.setzen(QStringLiteral("FensterNeuZeichnen"), [this] {
        repaint();
        if (m_splash)
            m_splash->raise();
        return true;
    });
    // Gathers what the sign-in needs into one struct, so the sequence works on the passed parts.
    // Any outcome other than SignedIn, a cancelled login included, makes the step fail.
    start.setzen(QStringLiteral("AnmeldenUndVerbinden"), [this] {
        mainwindow::SignInParts parts;
        parts.user = MtnUser;
        parts.rest = rest::RESTHandler;
        parts.settings = TessilSettings;
        parts.connector = dmProvider->TessilConnector();
        parts.programVersion = util::GetExeVersionString();
        parts.showProxy = util::CmdLineSwitchPresent(QStringLiteral("-SHOWPROXY"));
        // The splash must not cover the login dialog.
        if (m_splash)
            m_splash->hide();
        if (mainwindow::AnmeldenUndVerbinden(parts) != mainwindow::SignInOutcome::SignedIn)
            return false;
        // Read after the successful sign-in, because the value comes from the user object.
        TessilSettings->FDBFormat = MtnUser->DBFormat();
        return true;
    });
    // Hands over the same pointer as the top of the method did, this time as a step of its own.
    // Both helpers are optional here, so a null one is skipped and the step still succeeds.
    start.setzen(QStringLiteral("VerbindungUebergeben"), [con] {
        if (TransactionHandler)
            TransactionHandler->setConnection(con);
        if (SQLUpdIns)
            SQLUpdIns->setConnection(con);
        return true;
    });
    // Succeeds only when the school already exists. A negative result of the certificate clean-up
    // counts as an error but merely warns, and the start goes on. Without a school the step
    // returns false even after a successful setup, and the user is logged off first so that no
    // sign-in is left behind.
    start.setzen(QStringLiteral("SchuleVorhanden"), [con] {
        if (mainwindow::SchuleVorhanden(*con)) {
            // Rows the card once wrote with the shown text of the certificate kind.
            QString fehler;
            if (mainwindow::ZeugnisartenBereinigen(*con, &fehler) < 0)
                ui::MessageDialog(QStringLiteral("Die Zeugnisarten der Lernabschnitte konnten nicht "
                                                 "berichtigt werden:\n") +
                                      fehler,
                                  ui::mtWarning, ui::mbOK);
            return true;
        }
        // First run: the setup wizard; either way the program ends and starts anew.
        if (mainwindow::SchuleEinrichten(*con))
            ui::MessageDialog(QStringLiteral("Ihre Schule ist nun eingerichtet...Zur Übernahme der Daten muss "
                                             "das Programm nun beendet werden"),
                              ui::mtInformation, ui::mbOK);
        MtnUser->LogOff();
        return false;
    });
    // A count of 1 means that just the administrator is entered. This is advice only and does not
    // hold up the start.
    start.setzen(QStringLiteral("BenutzerHinweis"), [] {
        if (MtnUser->UserCount() == 1)
            ui::MessageDialog(
                QStringLiteral("Es sind außer dem Administrator noch keine Benutzer eingetragen...\n\rSie "
                               "sollten die Benutzerverwaltung starten und mindestens einen neuen Nutzer "
                               "anlegen"),
                ui::mtInformation, ui::mbOK);
        return true;
    });
    start.setzen(QStringLiteral("JahrgaengeOhneGliederungPruefen"), [con] {
        mainwindow::JahrgaengeOhneGliederungPruefen(*con);
        return true;
    });
    // The default key is opened again right before writing, because the "current" calls work on
    // whichever key was opened last and another step may have changed it.
    start.setzen(QStringLiteral("CurrentUserSchreiben"), [] {
        util::RegOpenDefaultKey();
        util::RegWriteCurrentString(QStringLiteral("CurrentUser"), MtnUser->Loginname());
        return true;
    });
    // The window is bound to the groups before the actions are refreshed, so the refresh already
    // works with the bound state. KatalogObjekteAnlegen repeats the binding later.
    start.setzen(QStringLiteral("AktionenFreigeben"), [this] {
        mainwindow::gruppen::HauptfensterAnbinden(this);
        m_aktionen->Aktualisieren();
        return true;
    });
    start.setzen(QStringLiteral("LernAbschnittSQL"), [] {
        // Projection sections are shown only to the user who made them.
        if (DM2)
            DM2->LernAbschnittSQL(MtnUser->ID());
        return true;
    });
    // The settings, the marked students and the hooks are put in place before SchulDatenLaden(),
    // so that they are there for anything the load asks for. A failed load shows its own text and
    // fails the step.
    start.setzen(QStringLiteral("SchulDatenLaden"), [] {
        mainwindow::SchulEinstellungenUebernehmen(mainwindow::EinstellungenAus(*TessilSettings));
        // DM1 gets the address of the shared list, not a copy. The marks that
        // BenutzerKonfigurationLaden transfers into that list later are therefore visible to DM1
        // without setting it again.
        DM1->MarkierteSchueler = &MarkierteSchueler();
        // The user is looked up at every call and not captured. After a log-off the same hook
        // therefore answers false for every right.
        DM1->hooks.hatRecht = [](int right) {
            return MtnUser && MtnUser->LoggedIn() && MtnUser->Darf(right);
        };
        // 0 stands for "no section" as long as the school object does not exist.
        DM1->hooks.aktAbschnitt = [] { return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnitt() : 0; };
        // The grade-level editor refreshes the lookup lists that read its query.
        SchoolHooks().lookupListenAktualisieren = [](db::Dataset *dataset) {
            // The hook is global and may be called at a time when the data module is gone, so DM1
            // is checked on each call.
            if (DM1)
                DM1->LookupListenAktualisieren(dataset);
        };
        const TSchulDatenLadenErgebnis result = SchulDatenLaden();
        if (!result.ok)
            ui::MessageDialog(result.fehler, ui::mtError, ui::mbOK);
        return result.ok;
    });
    start.setzen(QStringLiteral("PrintButtonsZeigen"), [this] {
        SchnellzugriffBeiAnmeldung();
        return true;
    });
    start.setzen(QStringLiteral("LehrerKatalogAnlegen"), [] {
        if (!LehrerKatalogAnlegen()) {
            ui::MessageDialog(KatalogFehler(), ui::mtError, ui::mbOK);
            return false;
        }
        // The short teacher list serves the lookups of the student card.
        db::Query *lehrer = DM1->qryAlleLehrer;
        // An already open query is left alone, which keeps its rows and position. Only a closed
        // one is opened, and a failure to do so ends the start with the database's own message.
        if (!lehrer->isActive() && !lehrer->open()) {
            ui::MessageDialog(lehrer->lastError(), ui::mtError, ui::mbOK);
            return false;
        }
        return true;
    });
    start.setzen(QStringLiteral("GSZeugnisOrdner"), [] {
        // Needs EigeneSchuleObj, because the folders depend on the school form. The folders are
        // made before the certificate settings are loaded.
        mainwindow::GSZeugnisOrdnerAnlegen(EigeneSchuleObj->SF(), util::GetPrivateDir());
        mainwindow::GSZeugnisEinstellungenLaden();
        // A school without report templates gets the shipped ones.
        const mainwindow::TVorlagenAblage vorlagen = mainwindow::BerichtsvorlagenAnlegen(
            mainwindow::BerichtsvorlagenQuelle(), TessilSettings ? TessilSettings->StandardReportDir() : QString(),
            util::GetGroupDir());
        // Templates that could not be created are listed one per line. The step still returns
        // true, so missing templates do not keep the user out.
        if (!vorlagen.Fehler.isEmpty())
            ui::MessageDialog(QStringLiteral("Diese Berichtsvorlagen konnten nicht angelegt werden:\n") +
                                  vorlagen.Fehler.join(QLatin1Char('\n')),
                              ui::mtWarning, ui::mbOK);
        return true;
    });
    start.setzen(QStringLiteral("SchulpflichtAktion"), [this] {
        m_schulpflichtAktionSichtbar =
            mainwindow::SchulpflichtAktionSichtbar(QDate::currentDate(), EigeneSchuleObj->SF());
        // outside the weeks before the school year's end the tools do not offer it
        if (QAction *a = m_aktionen ? m_aktionen->Aktion(QStringLiteral("Act_Extras_Schulpflicht_Set")) : nullptr) {
            // Property and visibility are opposites taken from one flag: when the action is not
            // offered, the property is true and visible is false. Change them together.
            a->setProperty("tessilFesteAusblendung", !m_schulpflichtAktionSichtbar);
            a->setVisible(m_schulpflichtAktionSichtbar);
        }
        return true;
    });
    start.setzen(QStringLiteral("FensterTitelSetzen"), [this] {
        FensterTitelSetzen();
        KorrektesSchuljahrPruefen();
        return true;
    });
    start.setzen(QStringLiteral("KatalogeLesen"), [] {
        // The grade levels are read only if the school sections could be read.
        // SekStufenAktualisieren() follows after both, so it sees the complete catalogues.
        if (!SchulgliederungObj->Lese_Alle_Daten() || !JahrgangObj->Lese_Sichtbare_Daten())
            return false;
        EigeneSchuleObj->SekStufenAktualisieren();
        db::Query *klassen = DM1->qryKlassen;
        // Closed first because an open query would keep its old rows; reopening reads the classes
        // afresh.
        klassen->close();
        if (!klassen->open()) {
            ui::MessageDialog(klassen->lastError(), ui::mtError, ui::mbOK);
            return false;
        }
        return true;
    });
    start.setzen(QStringLiteral("KatalogObjekteAnlegen"), [this] {
        TKatalogEinstellungen einstellungen;
        einstellungen.TelefonNummernErgaenzen = TessilSettings->FTelNrErgaenzen;
        einstellungen.FachgruppenFarben = TessilSettings->memini().text();
        // The rights, the second binding and the backstage below build on the catalogue objects,
        // so they must stay behind this call and its error exit.
        if (!KatalogObjekteAnlegen(einstellungen)) {
            ui::MessageDialog(KatalogFehler(), ui::mtError, ui::mbOK);
            return false;
        }
        // Until the layout adaptation owns it: the read-only state by the user's rights.
        KatalogRechteAnwenden(mainwindow::KatalogRechteVon(MtnUser, EigeneSchuleObj->IstHauptsitz()));
        // The group engine made with the catalogues gets the window's progress bar; the window
        // was bound before the engine existed.
        mainwindow::gruppen::HauptfensterAnbinden(this);
        BackstageEinrichten();
        return true;
    });
    start.setzen(QStringLiteral("BenutzerKonfigurationLaden"), [this] {
        // The marks are first loaded into the window's own list and then transferred to the shared
        // one. The settings are applied a second time because they now include the values of this
        // user, while the first time in SchulDatenLaden came before the user scope was loaded.
        TessilSettings->BenutzerKonfigurationLaden(MtnUser->ID(), m_markierteSchueler);
        mainwindow::MarkierteSchuelerUebernehmen(m_markierteSchueler, MarkierteSchueler());
        // The user scope holds the stored sort of the student list.
        mainwindow::SchulEinstellungenUebernehmen(mainwindow::EinstellungenAus(*TessilSettings));
        return true;
    });
    start.setzen(QStringLiteral("SchuelerObjekteErzeugen"), [] {
        SchuelerObjekteErzeugen();
        if (!AktSchueler)
            return false;
        // Editor name and name check are set before Lese_Daten(), so the first read already runs
        // with them. A negative result means failure; 0 passes, so an empty student list does not
        // stop the start.
        AktSchueler->Bearbeiter = MtnUser ? MtnUser->Loginname() : QString();
        AktSchueler->PruefeName = TessilSettings && TessilSettings->memini().readBool(
                                                        QStringLiteral("Einstellungen"),
                                                        QStringLiteral("SchuelerNamePruefen"), false);
        // The list in the stored order; a refused order or condition falls back to the active students.
        return AktSchueler->Lese_Daten() >= 0;
    });
    start.setzen(QStringLiteral("AnsprechpartnerOeffnen"), [] {
        db::Query *q = DM1->qryAlleAnsprechpArtner;
        if (!q->isActive() && !q->open()) {
            ui::MessageDialog(q->lastError(), ui::mtError, ui::mbOK);
            return false;
        }
        return true;
    });
    start.setzen(QStringLiteral("TaeglichePruefungen"), [this] {
        // The step reports success whatever the processes do.
        AutomatischeProzesseAusfuehren(true);
        return true;
    });
    start.setzen(QStringLiteral("ErsteSeiteZeigen"), [this] {
        ResetStandardPage();
        return true;
    });
    start.setzen(QStringLiteral("LoeschfristenPruefen"), [] {
        // The user is used without a check, so this step relies on a completed sign-in. The school
        // year falls back to 0 when there is no school object.
        mainwindow::LoeschfristenPruefen(false, MtnUser->IsAdmin(), MtnUser->ID(),
                                         EigeneSchuleObj ? EigeneSchuleObj->AktSchuljahr() : 0);
        return true;
    });
    start.setzen(QStringLiteral("LookupDropDownAnzahlSetzen"), [this] {
        ui::LookupDropDownAnzahlSetzen(this, mainwindow::DropDownAnzahl());
        return true;
    });
    start.setzen(QStringLiteral("SitzungAktivSetzen"), [this] {
        // Set before OnAfterShowSETTINGS, so code called from there already finds an active
        // session. If a step fails after this one, the end of the method takes the flag back.
        m_sitzungAktiv = true;
        return true;
    });
    start.setzen(QStringLiteral("OnAfterShowSETTINGS"), [this] {
        OnAfterShowSETTINGS();
        return true;
    });

    // Up to here the steps were only collected; this call runs them. The list of executed steps is
    // stored for a failed run as well, which shows how far the start came.
    const bool ok = start.ausfuehren();
    m_ausgefuehrteSchritte = start.ausgefuehrt();
    if (!ok && !start.fehler().isEmpty())
        ui::MessageDialog(start.fehler(), ui::mtError, ui::mbOK);
    // Needed because SitzungAktivSetzen may have run before the step that failed.
    if (!ok)
        m_sitzungAktiv = false;
    freeSplash();
    // True only if the run succeeded and SitzungAktivSetzen was among the executed steps, since
    // nothing else here sets the flag.
    return m_sitzungAktiv;
}

