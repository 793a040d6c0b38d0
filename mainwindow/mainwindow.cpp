#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/datamodule/katalogregistry.h"
#include "core/datamodule/schuldatenladen.h"
#include "core/datamodule/studentlist.h"
#include "core/db/connector.h"
#include "core/db/datasource.h"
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
#include "groups/gruppenlauf.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/statusfeld.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/absturzprotokoll.h"
#include "mainwindow/auswahlen.h"
#include "mainwindow/hauptformular_intern.h"
#include "mainwindow/katalogmenu.h"
#include "mainwindow/nachrichtenhub.h"
#include "mainwindow/options/optionen.h"
#include "mainwindow/sessionstart.h"
#include "mainwindow/signinsequence.h"
#include "masterdata/dml.h"
#include "masterdata/dmsdb.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerhost.h"
#include "students/schuelerobjekte.h"
#include "ui/formhelpers.h"
#include "ui/gridcolwidths.h"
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
    mainwindow::HilfeAdressenVorgeben();
    if (TessilSettings)
        TessilSettings->LoadInterfaceSettings();
    mainwindow::AbsturzprotokollEinrichten(util::GetPrivateDir());

    // The user actions come from the action table; the file menu keeps what it has of its own.
    QMenu *datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    actProgrammBeenden = datei->addAction(QStringLiteral("Programm beenden"));
    connect(actProgrammBeenden, &QAction::triggered, this, [this] {
        m_closeWithoutSaving = true;
        close();
    });

    actAutomatischeProzesse = new QAction(QStringLiteral("Automatische Prozesse ausführen"), this);
    actAutomatischeProzesse->setObjectName(QStringLiteral("actAutomatischeProzesse"));
    actAutomatischeProzesse->setEnabled(false);
    connect(actAutomatischeProzesse, &QAction::triggered, this,
            [this] { AutomatischeProzesseAusfuehren(false); });

    m_breiten = std::make_unique<TGridColWidthHandler>(QStringLiteral("Software\\Tessil3000"));
    FensterAufbauen();
    RibbonFuellen();

    // Each panel as wide as its text; the long ones (the condition, the school) give up room
    // first, cut with the whole text as tip.
    m_statusInfo = new mainwindow::TStatusFeld(this, 300);
    m_statusInfo->setObjectName(QStringLiteral("lblStatusInfo"));
    m_statusSortierung = new mainwindow::TStatusFeld(this);
    m_statusSortierung->setObjectName(QStringLiteral("lblStatusSortierung"));
    m_statusBedingung = new mainwindow::TStatusFeld(this, 360);
    m_statusBedingung->setObjectName(QStringLiteral("lblStatusBedingung"));
    m_statusUser = new mainwindow::TStatusFeld(this);
    m_statusUser->setObjectName(QStringLiteral("lblStatusBenutzer"));
    m_statusDb = new mainwindow::TStatusFeld(this);
    m_statusDb->setObjectName(QStringLiteral("lblStatusDatenbank"));
    m_statusSchule = new mainwindow::TStatusFeld(this);
    m_statusSchule->setObjectName(QStringLiteral("lblStatusSchule"));
    // the school takes what the others leave
    m_statusSchule->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QLabel *l : {m_statusInfo, m_statusSortierung, m_statusBedingung})
        statusBar()->addWidget(l);
    statusBar()->addWidget(m_statusSchule, 1);
    // The two school-year warnings sit side by side; both follow one check.
    for (const QString &name : {QStringLiteral("imgSchuljahrKontrolle"), QStringLiteral("imgSchuljahrKontrolleS2")}) {
        auto *bild = new QLabel(this);
        bild->setObjectName(name);
        bild->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
        bild->setToolTip(QStringLiteral("Schuljahr korrekt?"));
        statusBar()->addPermanentWidget(bild);
        bild->hide();
        m_schuljahrKontrollen << bild;
    }
    statusBar()->addPermanentWidget(m_statusUser);
    statusBar()->addPermanentWidget(m_statusDb);

    // The mode switcher works in this window from now on; the first mode is set after the sign-in.
    if (ModeSwitcher()) {
        ModeSwitcher()->setHost(this);
        ModeSwitcher()->setMode(MODE_UNDEFINED);
    }
    NachrichtenEinrichten();
}

Tfrm_Hauptformular::~Tfrm_Hauptformular()
{
    // What is docked goes back to its form before the window's components go.
    if (ModeSwitcher()) {
        ModeSwitcher()->FormulareFreigeben();
        ModeSwitcher()->setHost(nullptr);
    }
    qApp->removeEventFilter(m_hub.get());
    SetSchuelerHost(nullptr);
    if (DM1)
        DM1->hooks.schuelerNameZeigen = nullptr;
    if (m_breiten && !(TessilSettings && TessilSettings->FEraseSettings)) {
        // Another mode's left pane keeps its width under its own name.
        if (!ModeSwitcher() || ModeSwitcher()->Mode() == MODE_Schueler)
            m_breiten->SetPropertyValue(FensterName(), QStringLiteral("TableWidth_HauptForm"),
                                        QString::number(LinkeBreite()), true, TPropertyHolder::ftInteger);
        m_breiten->SaveAll();
    }
    freeDatenmodule();
    freeSplash();
}

void Tfrm_Hauptformular::FensterTitelSetzen()
{
    // The status line names the school as the title does: a school number changed in the school's
    // editor shows there at once, not only once the student list is read again.
    if (MtnUser && m_statusSchule && !m_statusSchule->text().isEmpty())
        m_statusSchule->setText(mainwindow::SchulStatusText());
    // Database, school year, term and user once signed in; before that the program's name.
    const QString titel = mainwindow::FensterTitelSetzen();
    if (!titel.isEmpty()) {
        setWindowTitle(titel);
        return;
    }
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
    // Until the main window shows the student list, the status line names the school.
    m_statusSchule->setText(mainwindow::SchulStatusText());
    // The count follows the list's rows (a class filter, a search); the data source goes with
    // its session.
    if (db::DataSource *ds = DM1 ? DM1->dataSource(QStringLiteral("dsSchueler")) : nullptr)
        connect(ds, &db::DataSource::datasetEvent, m_statusSchule, [l = m_statusSchule](db::DataEvent e) {
            if (e == db::DataEvent::DatasetChange || e == db::DataEvent::Reset ||
                e == db::DataEvent::RowInserted || e == db::DataEvent::RowRemoved)
                l->setText(mainwindow::SchulStatusText());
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

void Tfrm_Hauptformular::KorrektesSchuljahrPruefen(const QDate &heute)
{
    if (!EigeneSchuleObj)
        return;
    m_schuljahrWarnung = mainwindow::SchuljahrWarnungZeigen(
        mainwindow::SchuljahrWarnenEingestellt(), EigeneSchuleObj->AktSchuljahr(),
        EigeneSchuleObj->AktAbschnitt(), EigeneSchuleObj->AnzahlAbschnitte(), heute);
    // A switched-off warning hides both images, not only the first.
    for (QLabel *bild : std::as_const(m_schuljahrKontrollen))
        bild->setVisible(m_schuljahrWarnung);
}

void Tfrm_Hauptformular::closeEvent(QCloseEvent *event)
{
    // A group run lets the window take input between its students; closing then would free the
    // session under the run.
    if (groups::TGruppenLauf::laeuft()) {
        m_closeWithoutSaving = false;
        ui::MessageDialog(QStringLiteral("Es läuft noch ein Gruppenprozess. Das Programm kann erst beendet "
                                         "werden, wenn er fertig ist oder mit \"Abbrechen\" abgebrochen wurde."),
                          ui::mtInformation, ui::mbOK);
        event->ignore();
        return;
    }
    // The close query; "Programm beenden" leaves without it and without saving the settings.
    if (m_sitzungAktiv && !m_closeWithoutSaving && TessilSettings) {
        if (TessilSettings->FCloseWithConfirmIndividual &&
            ui::MessageDialog(QStringLiteral("Programm beenden?"), ui::mtConfirmation, ui::mbYesNo) !=
                ui::mrYes) {
            event->ignore();
            return;
        }
        // An open settings page takes its controls over first; a wrong number keeps the window open.
        if (!optionen::OptionenUebernehmen()) {
            event->ignore();
            return;
        }
    }
    // What the mode shows closes first, so that its pending edits are saved or refused; also for
    // "Programm beenden", which skips only the question and the settings.
    if (m_sitzungAktiv && ModeSwitcher() && !ModeSwitcher()->ModusBeenden()) {
        m_closeWithoutSaving = false;
        event->ignore();
        return;
    }
    if (m_sitzungAktiv && !m_closeWithoutSaving && TessilSettings) {
        ui::ShowWaitWindow(QStringLiteral("Einstellungen werden gespeichert..."));
        TessilSettings->Save();
        ui::CloseWaitWindow();
    }
    FormClose();
    event->accept();
}

void Tfrm_Hauptformular::freeDatenmodule()
{
    // The catalogue and school objects belong to the session and read the data modules' queries:
    // they go first, whoever made the data modules.
    BackstageLeeren();
    KatalogObjekteFreigeben();
    SchulObjekteFreigeben();
    if (m_eigeneLehrerModule) {
        m_eigeneLehrerModule = false;
        freeDM_SDB();
        freeDML();
    }
    if (m_eigenesDM2) {
        m_eigenesDM2 = false;
        freeDM2();
    }
    if (!m_eigeneDatenmodule)
        return;
    m_eigeneDatenmodule = false;
    destroySJA_Verwalter();
    rest::FreeDM_REST();
    freeDM1();
}

void Tfrm_Hauptformular::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // The open page of the current-term tab comes back at the next start.
    if (auto *pgLD = findChild<QTabWidget *>(QStringLiteral("pgLD")); pgLD && m_sitzungAktiv)
        m_lernAbschnittsseite = pgLD->currentIndex();
    // The first tab again, so that no card page keeps an edit open.
    if (AktSchueler)
        ResetStandardPage();
    if (m_sitzungAktiv) {
        if (mainwindow::TAuswahlen *a = AktSchueler ? Auswahlen() : nullptr)
            a->ErledigteStatistikFehlerFragen();
        // Also when "Programm beenden" leaves without the close question.
        FensterZustandSpeichern();
        // The user's grade projections are what-ifs of this session.
        if (MtnUser && AktSchueler)
            AktSchueler->HochrechnungenLoeschen(0, MtnUser->ID());
        if (MtnUser && TessilSettings) {
            const bool markiertSpeichern = MarkierteSpeichernFragen();
            TessilSettings->BenutzerKonfigurationSpeichern(
                MtnUser->ID(), markiertSpeichern ? MarkierteSchueler().CommaString() : QString());
        }
    }
    if (MtnUser)
        MtnUser->LogOff();
    if (dmProvider)
        dmProvider->conTessil.close();
    if (ModeSwitcher())
        ModeSwitcher()->FormulareFreigeben();
    freeDatenmodule();
    // Parts of the session leave the shared key where they kept their own values last (the
    // print buttons under "FrmPrintButtons", a dialog in the machine's store): the program's
    // value belongs under its own key.
    util::RegOpenDefaultKey();
    util::RegWriteCurrentInteger(QStringLiteral("LernAbschnittsseite"), m_lernAbschnittsseite);
    util::RegDone();
}

bool Tfrm_Hauptformular::MarkierteSpeichernFragen()
{
    if (MarkierteSchueler().Count() == 0)
        return false;
    return ui::MessageDialog(QStringLiteral("Sollen die markierten Schüler gespeichert werden?"),
                             ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
}
