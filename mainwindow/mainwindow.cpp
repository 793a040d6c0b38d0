#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/db/connector.h"
#include "core/db/primarykeymanager.h"
#include "core/db/provider.h"
#include "core/db/sqlupdins.h"
#include "core/db/transactionhandler.h"
#include "core/rest/resthandler.h"
#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "mainwindow/signinsequence.h"
#include "signin/activeusers.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/waitwindow.h"

Tfrm_Hauptformular::Tfrm_Hauptformular(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frm_Hauptformular"));
    setWindowTitle(ui::applicationTitle());
    resize(1100, 720);

    util::RegSetDefaultRoot(util::RegRoot::CurrentUser);
    util::RegSetDefaultKey(QStringLiteral("SOFTWARE\\Tessil3000"));
    util::RegSetLayoutKey(QStringLiteral("SOFTWARE\\Tessil3000"));
    util::RegInit();
    util::RegOpenDefaultKey();
    const QString programDir = util::GetExeDir();
    if (util::RegReadCurrentString(QStringLiteral("Programmverzeichnis"))
            .compare(programDir, Qt::CaseInsensitive) != 0)
        util::RegWriteCurrentString(QStringLiteral("Programmverzeichnis"), programDir);
    if (TessilSettings)
        TessilSettings->LoadInterfaceSettings();

    QMenu *datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    actKennwortAendern = datei->addAction(QStringLiteral("Eigenes Kennwort ändern"));
    actBenutzerverwaltung = datei->addAction(QStringLiteral("Benutzerverwaltung"));
    actAktiveBenutzer = datei->addAction(QStringLiteral("Aktuelle Datenbanknutzer zeigen"));
    datei->addSeparator();
    actProgrammBeenden = datei->addAction(QStringLiteral("Programm beenden"));
    for (QAction *a : {actKennwortAendern, actBenutzerverwaltung, actAktiveBenutzer})
        a->setEnabled(false);

    connect(actKennwortAendern, &QAction::triggered, this, [] {
        if (!MtnUser || !MtnUser->LoggedIn())
            return;
        const QString hash = MtnUser->KennwortHash();
        MtnUser->KennwortBearbeiten(MtnUser->ID(), hash, MtnUser->Loginname(), MtnUser->AnzeigeName(),
                                    !hash.isEmpty());
    });
    connect(actBenutzerverwaltung, &QAction::triggered, this, [] {
        if (!MtnUser || !MtnUser->IsAdmin())
            return;
        if (MtnUser->ConfirmPassword() == 1)
            ui::MessageDialog(QStringLiteral("Falsches Kennwort"), ui::mtError, ui::mbOK);
    });
    connect(actAktiveBenutzer, &QAction::triggered, this, [this] {
        if (!dmProvider)
            return;
        TfrmActiveUsers dialog(&dmProvider->conTessil, this);
        ui::execModal(&dialog);
    });
    connect(actProgrammBeenden, &QAction::triggered, this, [this] {
        m_closeWithoutSaving = true;
        close();
    });

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlHaupt"));
    central->setAutoFillBackground(true);
    setCentralWidget(central);

    m_statusUser = new QLabel(this);
    m_statusDb = new QLabel(this);
    statusBar()->addWidget(m_statusUser);
    statusBar()->addWidget(m_statusDb, 1);
}

Tfrm_Hauptformular::~Tfrm_Hauptformular()
{
    freeSplash();
}

void Tfrm_Hauptformular::FensterTitelSetzen()
{
    const bool alive = rest::RESTHandler && rest::RESTHandler->IsAlive();
    setWindowTitle(ui::applicationTitle() + (alive
                                                 ? QStringLiteral(" (Verbindung zum Ovrak-Server vorhanden)")
                                                 : QStringLiteral(" (keine Verbindung zum Ovrak-Server)")));
}

void Tfrm_Hauptformular::showSignedInUser()
{
    if (!MtnUser)
        return;
    m_statusUser->setText(
        QStringLiteral("Angemeldet: %1 (%2)").arg(MtnUser->AnzeigeName(), MtnUser->Loginname()));
    m_statusDb->setText(QStringLiteral("Datenbank: %1").arg(MtnUser->DBName()));
}

void Tfrm_Hauptformular::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_started || !m_autoStart)
        return;
    m_started = true;
    // The session starts once the window is on screen; a failure ends the program.
    QTimer::singleShot(0, this, [this] {
        if (!SitzungStarten()) {
            emit sitzungFehlgeschlagen();
            QCoreApplication::exit(1);
        }
    });
}

void Tfrm_Hauptformular::freeSplash()
{
    if (m_splash) {
        m_splash->close();
        delete m_splash;
        m_splash = nullptr;
    }
}

bool Tfrm_Hauptformular::SitzungStarten()
{
    if (!dmProvider || !MtnUser || !TessilSettings || !rest::RESTHandler) {
        freeSplash();
        return false;
    }
    db::Connection *con = &dmProvider->conTessil;
    if (TransactionHandler)
        TransactionHandler->setConnection(con);
    if (SQLUpdIns)
        SQLUpdIns->setConnection(con);
    if (PrimaryKeyManager)
        PrimaryKeyManager->setConnection(con);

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
    if (mainwindow::AnmeldenUndVerbinden(parts) != mainwindow::SignInOutcome::SignedIn) {
        freeSplash();
        return false;
    }
    TessilSettings->FDBFormat = MtnUser->DBFormat();
    if (TransactionHandler)
        TransactionHandler->setConnection(con);
    if (SQLUpdIns)
        SQLUpdIns->setConnection(con);

    if (MtnUser->UserCount() == 1)
        ui::MessageDialog(
            QStringLiteral("Es sind außer dem Administrator noch keine Benutzer eingetragen...\n\rSie "
                           "sollten die Benutzerverwaltung starten und mindestens einen neuen Nutzer "
                           "anlegen"),
            ui::mtInformation, ui::mbOK);
    util::RegWriteCurrentString(QStringLiteral("CurrentUser"), MtnUser->Loginname());
    actBenutzerverwaltung->setEnabled(MtnUser->IsAdmin());
    actKennwortAendern->setEnabled(true);
    actAktiveBenutzer->setEnabled(true);

    db::ResultSet school;
    if (!con->select(QStringLiteral("select Schulnr from EigeneSchule"), school) || school.rows.isEmpty()) {
        // The setup wizard is not part of this program yet: a database without a school cannot be used.
        ui::MessageDialog(
            QStringLiteral("Tessil-Kelv wurde nicht korrekt eingerichtet...Programm wird beendet"),
            ui::mtError, ui::mbOK);
        freeSplash();
        MtnUser->LogOff();
        return false;
    }
    TessilSettings->BenutzerKonfigurationLaden(MtnUser->ID(), m_markierteSchueler);
    if (TessilSettings->FMainFormMaximized)
        showMaximized();
    FensterTitelSetzen();
    showSignedInUser();
    m_sitzungAktiv = true;
    freeSplash();
    return true;
}

void Tfrm_Hauptformular::closeEvent(QCloseEvent *event)
{
    if (m_sitzungAktiv && !m_closeWithoutSaving && TessilSettings) {
        if (TessilSettings->FCloseWithConfirmIndividual &&
            ui::MessageDialog(QStringLiteral("Programm beenden?"), ui::mtConfirmation, ui::mbYesNo) !=
                ui::mrYes) {
            event->ignore();
            return;
        }
        ui::ShowWaitWindow(QStringLiteral("Einstellungen werden gespeichert..."));
        TessilSettings->Save();
        if (MtnUser)
            TessilSettings->BenutzerKonfigurationSpeichern(MtnUser->ID(), m_markierteSchueler);
        ui::CloseWaitWindow();
    }
    FormClose();
    event->accept();
}

void Tfrm_Hauptformular::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    if (MtnUser)
        MtnUser->LogOff();
    if (dmProvider)
        dmProvider->conTessil.close();
    util::RegWriteCurrentInteger(QStringLiteral("LernAbschnittsseite"), 0);
    util::RegDone();
}
