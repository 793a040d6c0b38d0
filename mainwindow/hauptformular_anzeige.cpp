// The main window's first showing: fitted to the monitor, the session start, then the student list,
// the classes of the next term and the card; and the settings applied after the sign-in.

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/school/eigeneschule.h"
#include "core/school/markierteschueler.h"
#include "core/school/sjaverwalter.h"
#include "core/util/integerlist.h"
#include "exchange/fachpruefer.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/bearbeitbarkeit.h"
#include "mainwindow/hauptformular_intern.h"
#include "mainwindow/kategoriefilter.h"
#include "mainwindow/listenbefehle.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/sessionstart.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tastatur.h"
#include "masterdata/facheigenschaften.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/masterdatahooks.h"
#include "masterdata/schulklasse.h"
#include "signin/mtnuser.h"
#include "signin/printbuttons.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "students/schuelerobjekte.h"
#include "ui/datagrid.h"
#include "ui/gridcolwidths.h"
#include "ui/msgdialog.h"
#include "ui/ribbon.h"
#include "ui/waitwindow.h"

namespace hauptformular_anzeige_detail {

// The program's subject checker works on the session's connection with the setting of the
// options; set when the window is first set up and after the options were shown.
void FachPrueferEinstellen()
{
    TFachPruefer *p = FachPruefer();
    if (DM1)
        p->Connection(DM1->connection());
    p->Schulnr = TessilSettings ? TessilSettings->Schulnr() : 0;
    p->DoppelEintragVermeiden = TessilSettings && TessilSettings->FDoppelteFaecherVermeiden;
}

} // namespace hauptformular_anzeige_detail

QRect Tfrm_Hauptformular::FensterAnMonitorAnpassen(const QRect &fenster, const QRect &monitor)
{
    QRect r = fenster;
    if (monitor.isEmpty())
        return r;
    if (r.height() > monitor.height()) {
        r.setHeight(int(std::lround(monitor.height() * 0.9)));
        r.moveTop(monitor.top() + 20);
    }
    if (r.width() > monitor.width()) {
        r.setWidth(int(std::lround(monitor.width() * 0.9)));
        r.moveLeft(monitor.left() + 20);
    }
    if (r.left() - monitor.left() > monitor.width() * 0.9)
        r.moveLeft(monitor.left() + 20);
    if (r.top() - monitor.top() > monitor.height() * 0.9)
        r.moveTop(monitor.top() + 20);
    if (r.left() < monitor.left())
        r.moveLeft(monitor.left() + 20);
    if (r.top() < monitor.top())
        r.moveTop(monitor.top() + 20);
    return r;
}

void Tfrm_Hauptformular::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_started || !m_autoStart)
        return;
    m_started = true;
    FensterEinpassen(frameGeometry());
    setLinkeBreite(m_breiten
                       ->GetPropertyValue(FensterName(), QStringLiteral("TableWidth_HauptForm"),
                                          QStringLiteral("250"), true, TPropertyHolder::ftInteger)
                       .toInt());
    // The session starts once the window is on screen; a failure ends the program.
    QTimer::singleShot(0, this, [this] {
        if (!SitzungStarten()) {
            emit sitzungFehlgeschlagen();
            QCoreApplication::exit(1);
            return;
        }
        FensterEinrichten();
    });
}

void Tfrm_Hauptformular::FensterEinpassen(const QRect &rahmen)
{
    QScreen *s = screen();
    if (!s)
        return;
    const QRect passend = FensterAnMonitorAnpassen(rahmen, s->availableGeometry());
    const QSize rand = frameGeometry().size() - geometry().size();
    move(passend.topLeft());
    resize(passend.size() - rand);
}

namespace {

const char *const kFensterWerte[] = {"FensterLinks", "FensterOben", "FensterBreite", "FensterHoehe"};

} // namespace

void Tfrm_Hauptformular::FensterZustandSpeichern()
{
    if (TessilSettings)
        TessilSettings->FMainFormMaximized = isMaximized();
    if (!m_breiten)
        return;
    // Kept with the frame, as the window is placed again.
    const QRect aussen = frameGeometry(), innen = geometry();
    const QRect normal =
        isMaximized() || isFullScreen()
            ? normalGeometry().adjusted(aussen.left() - innen.left(), aussen.top() - innen.top(),
                                        aussen.right() - innen.right(), aussen.bottom() - innen.bottom())
            : aussen;
    const int werte[] = {normal.x(), normal.y(), normal.width(), normal.height()};
    for (int i = 0; i < 4; ++i)
        m_breiten->SetPropertyValue(FensterName(), QString::fromLatin1(kFensterWerte[i]),
                                    QString::number(werte[i]), false, TPropertyHolder::ftInteger);
}

void Tfrm_Hauptformular::FensterZustandLaden()
{
    int werte[4] = {};
    for (int i = 0; i < 4; ++i)
        werte[i] = m_breiten
                       ->GetPropertyValue(FensterName(), QString::fromLatin1(kFensterWerte[i]), QString(),
                                          false, TPropertyHolder::ftInteger)
                       .toInt();
    // A window that was never closed keeps the size it was made with.
    if (werte[2] > 0 && werte[3] > 0)
        FensterEinpassen(QRect(werte[0], werte[1], werte[2], werte[3]));
    if (TessilSettings && TessilSettings->FMainFormMaximized)
        showMaximized();
    else
        FensterEinpassen(frameGeometry());
}

bool Tfrm_Hauptformular::FensterEinrichten()
{
    if (!m_sitzungAktiv || !DM1 || !AktSchueler)
        return false;
    // Subject properties and the grade-level tester serve the card and the group operations.
    if (FachEigenschaften())
        FachEigenschaften()->Open(DM1->connection());
    if (EigeneSchuleObj)
        JahrgangTesterErzeugen(DM1->connection(), EigeneSchuleObj->SchulformKrz());
    hauptformular_anzeige_detail::FachPrueferEinstellen();

    TSchuelerListeHost listenHost;
    listenHost.ResetStandardPage = [this] { ResetStandardPage(); };
    listenHost.NameFokussieren = [this] {
        if (m_kartei->edName)
            m_kartei->edName->setFocus();
    };
    listenHost.FotoVerbergen = [this] { m_kartei->FotoSetzen(QImage()); };
    listenHost.Darf = [this](int recht) { return Darf(recht); };
    listenHost.IsAdmin = [this] { return IstAdmin(); };
    listenHost.SchnellfilterTaste = [this] { return m_kurseJGUebergreifend; };
    ListenHostErgaenzen(listenHost);
    m_liste->setHost(listenHost);
    TSchuelerListeEinrichtung einrichtung;
    einrichtung.SchulForm = Schulform();
    einrichtung.FensterName = FensterName();
    einrichtung.Breiten = m_breiten.get();
    einrichtung.GridLayouts = TessilSettings && TessilSettings->FAllowGridLayout;
    einrichtung.ExterneWieAktive = TessilSettings && TessilSettings->FExterneWieAktive;
    einrichtung.AktSchuljahr = EigeneSchuleObj ? EigeneSchuleObj->AktSchuljahr() : 0;
    einrichtung.AktAbschnittID = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    m_liste->Einrichten(AktSchueler, einrichtung);
    // The master-data editors have the list's pick lists read again when they changed classes.
    MasterdataHooks().fuelleCombos = [liste = QPointer<TSchuelerListe>(m_liste)] {
        if (liste)
            liste->AuswahlListenFuellen();
    };
    // ... and the student list and card read again when they changed what the list shows (a
    // renamed class, class data copied onto the students), on the student shown before.
    MasterdataHooks().schuelerListeNeuLesen = [] {
        if (!AktSchueler)
            return;
        const qint64 aktuell = AktSchueler->ID;
        if (AktSchueler->Lese_Daten() >= 0 && aktuell > 0 && AktSchueler->Datenquelle())
            AktSchueler->Datenquelle()->locate(QStringLiteral("ID"), aktuell);
        // found again, the same student would keep the details the card read before
        AktSchueler->AnzeigeErneuern();
    };
    if (TessilSettings && !TessilSettings->FPrivateSettings.SchnellfilterTessil2)
        m_liste->KategorieFilterEinrichten(KategorieQuellenAusSitzung(
            einrichtung.AktAbschnittID, einrichtung.SchulForm, einrichtung.ExterneWieAktive));
    // Row colours: temporary list, locked and duplicate students, old terms, school changes.
    mainwindow::ListenFarbenAnbinden(
        m_liste->grdSchueler, [this] { return Schulform(); },
        [] { return EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0; },
        [](qint32 id) { return TempSchuelerListe().Contains(id); });
    AuswahlEinrichten();

    mainwindow::TKarteiUmgebung umgebung = mainwindow::KarteiUmgebungAusSitzung(MtnUser, TessilSettings);
    umgebung.ListeDeaktiviert = [this] { return !m_liste->isEnabled(); };
    umgebung.StatusText = [this](int panel, const QString &text) { m_schuelerHost->panelText(panel, text); };
    umgebung.Meldung = [](const QString &text) { ui::MessageDialog(text, ui::mtInformation, ui::mbOK); };
    umgebung.StatusImKategorieFilter = [this](int status) -> std::optional<bool> {
        TKategorieFilterPanel *k = m_liste ? m_liste->KategorieFilter() : nullptr;
        if (!k || !k->Filter())
            return std::nullopt;
        return k->Filter()->Is_Status_ID_Selected(status);
    };
    m_kartei->Einrichten(umgebung);
    // The pages the user's rights left show from here on, the student page first.
    if (m_aktionen)
        m_aktionen->SeitenFreigeben(true);
    if (m_ribbon)
        m_ribbon->setActivePage(QStringLiteral("Schüler"));
    m_splitter->show();
    if (ModeSwitcher())
        ModeSwitcher()->setMode(MODE_Schueler);

    if (ZeigeSchuelerListe() < 0) {
        ui::MessageDialog(QStringLiteral("Datenbank kann nicht geöffnet werden"), ui::mtError, ui::mbOK);
        return false;
    }

    // A new school year starts with the classes of the last one.
    if (SJA_Verwalter && EigeneSchuleObj) {
        const int naechster = SJA_Verwalter->NachbarSJA_IDOhneAnlegen(EigeneSchuleObj->AktAbschnittID(), 1);
        if (naechster > 0) {
            const QVariant n = DM1->connection()->scalar(
                QStringLiteral("select count(*) from Klassen where Schuljahresabschnitts_ID=?"), {naechster});
            if (n.isValid() && n.toInt() == 0 &&
                SJA_Verwalter->KlassenAnlegen(EigeneSchuleObj->AktAbschnittID(), naechster)) {
                DM1->qryKlassen->close();
                DM1->qryKlassen->open();
            }
        }
        if (TSchulKlasse *klassen = KlassenObjekt())
            klassen->FilterAufheben();
    }

    DM1->qrySchueler->first();
    FensterZustandLaden();
    const bool fotoZeigen = TessilSettings && TessilSettings->FFotoOptionen.InHauptfensterZeigen;
    m_kartei->IndividualdatenLayoutAnpassen(Schulform(), fotoZeigen);
    if (const QScreen *bildschirm = screen())
        m_kartei->BreitenAnpassen(bildschirm->geometry().width(), fotoZeigen);
    LayoutAnpassen();
    // The current-term tab opens on the page it showed at the last close.
    if (auto *pgLD = findChild<QTabWidget *>(QStringLiteral("pgLD"));
        pgLD && m_lernAbschnittsseite >= 0 && m_lernAbschnittsseite < pgLD->count())
        pgLD->setCurrentIndex(m_lernAbschnittsseite);
    SchuelerNameZeigen();
    KursReichweiteWeitergeben();
    // the backstage menus in the colours of the user's style, as the ribbon
    mainwindow::StilFarbenAnwenden(TessilSettings ? TessilSettings->FInterfaceSet : QString(), this);
    if (mainwindow::TBackstageMenues *menues = BackstageMenues())
        menues->SchriftAnpassen();
    m_eingerichtet = true;
    mainwindow::WiedervorlageBeiStartZeigen(TessilSettings &&
                                            TessilSettings->FWiedervorlageOptionen.BeiProgrammstart);
    return true;
}

void Tfrm_Hauptformular::OnAfterShowSETTINGS()
{
    // The window stays as the user has it now; the maximised state of the last close applies at start.
    showSignedInUser();
    hauptformular_anzeige_detail::FachPrueferEinstellen();
    if (m_liste && m_liste->grdSchueler && TessilSettings)
        m_liste->grdSchueler->setGridLines(TessilSettings->FPrivateSettings.ColLines,
                                           TessilSettings->FPrivateSettings.RowLines);
    // The data modules and the card read copies of the settings taken at sign-in: the changes
    // of the settings page reach them here.
    if (TessilSettings) {
        mainwindow::SchulEinstellungenUebernehmen(mainwindow::EinstellungenAus(*TessilSettings));
        if (m_eingerichtet)
            m_kartei->EinstellungenUebernehmen(*TessilSettings);
    }
    if (m_eingerichtet) {
        LayoutAnpassen();
        m_kartei->KarteiChange();
    }
    KorrektesSchuljahrPruefen();
    // Quick access switched on, or its buttons changed: the floating window shows them now.
    PrintButtonsBeiAnmeldung(this);
    PrintButtonsAktualisieren();
}

void Tfrm_Hauptformular::AutomatischeProzesseAusfuehren(bool beimStart)
{
    if (!DM1 || !AktSchueler || !EigeneSchuleObj)
        return;
    mainwindow::TAutoProzessEingabe ein;
    ein.BeimStart = beimStart;
    ein.SchulForm = EigeneSchuleObj->SF();
    ein.MontagsEinstellung = TessilSettings && TessilSettings->FMontagsProzesse;
    ein.Jetzt = QDateTime::currentDateTime();
    // At start the tools action may add the missing sections only while the school's term is
    // not behind today's.
    if (beimStart && m_aktionen)
        if (QAction *a = m_aktionen->Aktion(QStringLiteral("Act_Extras_AbschnittData_Create")))
            a->setEnabled(mainwindow::FehlendeAbschnitteFreigeben(EigeneSchuleObj->AktSchuljahr(),
                                                                  EigeneSchuleObj->AktAbschnitt(),
                                                                  EigeneSchuleObj->AnzahlAbschnitte(),
                                                                  ein.Jetzt.date()));
    if (m_liste)
        m_liste->setEnabled(false);
    const mainwindow::TAutoProzessErgebnis erg = mainwindow::AutomatischeProzesseAusfuehren(
        *DM1->connection(), ein, mainwindow::AutoProzesseFuer(*AktSchueler, QDate::currentDate()));
    if (m_liste)
        m_liste->setEnabled(true);
    actAutomatischeProzesse->setEnabled(true);
    if (!erg.Ok && !erg.Fehler.isEmpty())
        ui::MessageDialog(erg.Fehler, ui::mtError, ui::mbOK);
}

bool Tfrm_Hauptformular::eventFilter(QObject *watched, QEvent *event)
{
    const bool gedrueckt = event->type() == QEvent::KeyPress;
    if ((!gedrueckt && event->type() != QEvent::KeyRelease) || !m_sitzungAktiv)
        return QMainWindow::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this)
        return QMainWindow::eventFilter(watched, event);
    if (!gedrueckt) {
        FormKeyUp();
        return QMainWindow::eventFilter(watched, event);
    }
    return FormKeyDown(static_cast<QKeyEvent *>(event));
}
