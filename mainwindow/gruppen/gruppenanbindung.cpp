/*
 * Ties the group engine to the main window in two stages. Static initialisation registers the
 * mode's form, two ribbon handlers and the engine's hooks; HauptfensterAnbinden later supplies the
 * window, the progress bar and the cancel button. Until then the hooks that need the window do
 * nothing, and the progress callback lets a run continue. Group processing is opened through a
 * host object that answers questions about the student list and starts the engine. After "Prozess
 * ausführen" the list is read again, the student found again and the marks refreshed, in that
 * order.
 */
#include "mainwindow/gruppen/gruppenanbindung.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "core/school/eigeneschule.h"
#include "core/school/markierteschueler.h"
#include "core/util/integerlist.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/gruppeninhalt.h"
#include "groups/gruppenlauf.h"
#include "groups/gruppenoperationen.h"
#include "groups/ops/abschnittsaktionen.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/ribbonseiten.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/startprozesse.h"
#include "students/schueler.h"
#include "students/schuelerlernabschnitt.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace mainwindow::gruppen {

namespace {

using groups::GruppenAktion;
using groups::TFrm_GruppenInhalt;

// Guarded pointers: Qt deletes the widgets with their parents, and these then turn null, so a late
// callback finds nothing instead of a dangling address.
QPointer<QWidget> g_fenster;
QPointer<QProgressBar> g_balken;
QPointer<QPushButton> g_abbrechen;
// Set by the cancel button and read by the progress callback, whose return value carries the wish
// to stop into the run.
bool g_abgebrochen = false;

// Null without an engine, without a group window or when that window is of another class, so
// callers test the result.
TFrm_GruppenInhalt *inhalt()
{
    return GruppenAktion ? qobject_cast<TFrm_GruppenInhalt *>(GruppenAktion->Gruppenfenster()) : nullptr;
}

// The mode's form: the engine's group window, which lives as long as the engine.
class TGruppenModusFormular : public TModusFormular
{
public:
    explicit TGruppenModusFormular(const TModusKontext &) {}
    QWidget *Formular() override
    {
        // Only a missing window is asked for here. The pointer is read again afterwards, because
        // the call may leave the engine without one.
        if (GruppenAktion && !GruppenAktion->Gruppenfenster())
            GruppenAktion->AuSFuehren(groups::TGruppenAktionsArt::gaUnknown);
        if (GruppenAktion && GruppenAktion->Gruppenfenster())
            return GruppenAktion->Gruppenfenster();
        // Made once and kept, so the caller gets a widget even without a group window, and the
        // same one on repeated calls.
        if (!m_leer)
            m_leer = std::make_unique<QWidget>();
        return m_leer.get();
    }
    // The mode switcher shows the general tab when it places the panel.
    void FormShow() override
    {
        if (TFrm_GruppenInhalt *f = inhalt())
            f->ActivateButtonSet(QStringLiteral("tsAllgemein"));
        // The bulk change starts empty whenever group processing opens again.
        if (QWidget *aendern =
                GruppenAktion ? GruppenAktion->Dialog(QStringLiteral("TFrm_GruppenAendern")) : nullptr)
            QMetaObject::invokeMethod(aendern, "Zuruecksetzen");
    }

private:
    std::unique_ptr<QWidget> m_leer;
};

// The student list as GruppenprozessStarten asks it.
class TListenHost : public TGruppenprozessHost
{
public:
    // Only a reference is held, so the host must not outlive the window. GruppenprozessOeffnen
    // keeps it on the stack for a single call.
    explicit TListenHost(Tfrm_Hauptformular &fenster) : m_fenster(fenster) {}
    QString Bedingung() const override { return AktSchueler ? AktSchueler->Bedingung : QString(); }
    QString StandardBedingung() const override
    {
        return AktSchueler ? AktSchueler->StandardBedingung() : QString();
    }
    int MarkierteAnzahl() const override { return MarkierteSchueler().Count(); }
    int SchuelerAnzahl() const override { return AktSchueler ? AktSchueler->ID_Liste.Count() : 0; }
    bool Frage(const QString &text) override
    {
        // Any answer other than Yes counts as No.
        return ui::MessageDialog(text, ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
    }
    // Without a student object there is nothing to check, and the start may go ahead.
    bool ZustandPruefen() override { return !AktSchueler || AktSchueler->ZustandPruefen(); }
    void GruppenAktionStarten(int aktionsKlasse) override
    {
        if (!GruppenAktion)
            return;
        // Set before the call, because AuSFuehren is given only gaUnknown and so learns the class
        // from this field.
        GruppenAktion->AktionsKlasse = groups::TAktionsKlasse(aktionsKlasse);
        GruppenAktion->AuSFuehren(groups::TGruppenAktionsArt::gaUnknown);
    }
    void OnSchuelerChecked() override { MarkierungGeaendert(); }
    void LernabschnittZuruecksetzen() override
    {
        if (auto *a = AktSchueler ? TSchueler::Als<TSchuelerLernAbschnitt>(AktSchueler->LernAbschnitt) : nullptr)
            a->Reset();
    }
    bool SchnellauswahlOffen() const override
    {
        // The enabled search button is taken as the sign of a quick selection not yet applied;
        // without a list or button the answer is no.
        const TSchuelerListe *l = m_fenster.SchuelerListe();
        return l && l->btnStArtSearch && l->btnStArtSearch->isEnabled();
    }
    void SchnellauswahlAnwenden() override
    {
        if (TSchuelerListe *l = m_fenster.SchuelerListe())
            l->btnStArtSearchClick();
    }
    void ResetStandardPage() override { m_fenster.ResetStandardPage(); }

private:
    Tfrm_Hauptformular &m_fenster;
};

// The list read again under its condition, on the student it stood on while he is there.
void listeNeuLesen(qint64 aktuell)
{
    // Reading comes first in the condition, so it happens even when aktuell is 0. A negative
    // result or a missing ID only skips the search for the student.
    if (AktSchueler && AktSchueler->Lese_Daten() >= 0 && aktuell > 0 && AktSchueler->Datenquelle())
        AktSchueler->Datenquelle()->locate(QStringLiteral("ID"), aktuell);
    // Found again, the same student would keep the details the card read before the run.
    if (AktSchueler)
        AktSchueler->AnzeigeErneuern();
}

// "Prozess ausführen": the embedded dialog's confirm handler, then the list is read again and
// the current student found again.
void prozessAusfuehren(QAction *)
{
    if (!GruppenAktion)
        return;
    // Remembered before the run, since the run and the rereading can move the list to another
    // student.
    const qint64 aktuell = AktSchueler ? AktSchueler->ID : 0;
    GruppenAktion->AktionAuSFuehren();
    listeNeuLesen(aktuell);
    GruppenAktion->MarkierungenAktualisieren();
}

// "Fehlende Abschnittsdaten anlegen": the missing sections of the current term.
void abschnitteAnlegen(QAction *)
{
    // A running group process refuses a second one. This can be reached during a run because the
    // progress callback handles pending events, clicks included.
    if (!GruppenAktion || !EigeneSchuleObj || groups::TGruppenLauf::laeuft())
        return;
    db::Connection *c = GruppenAktion->Verbindung();
    if (!c)
        return;
    int angelegt = 0;
    QStringList fehler;
    {
        // The block ends the run and closes the wait window before any message opens; count and
        // findings are copied out first because they are needed after the run object is gone.
        groups::TLaufWartefenster warten(QStringLiteral("Fehlende Abschnitte anlegen"));
        groups::TGruppenLauf lauf(*c);
        angelegt = groups::ErzeugeAbschnitte(lauf, EigeneSchuleObj->AktAbschnittID());
        fehler = lauf.befunde();
    }
    if (fehler.isEmpty()) {
        ui::MessageDialog(groups::ErzeugeAbschnitteMeldung(angelegt), ui::mtInformation, ui::mbOK);
        return;
    }
    // students whose section could not be made are named, not passed over as found nothing
    if (angelegt > 0)
        fehler.prepend(groups::ErzeugeAbschnitteMeldung(angelegt));
    TFrm_MessageList liste(QApplication::activeWindow());
    liste.setWindowTitle(QStringLiteral("Fehlende Abschnittsdaten anlegen"));
    liste.setLines(fehler);
    ui::execModal(&liste);
}

// Progress callback of the runs: true means go on, false asks the run to stop. With 30 of 120 done
// the bar and button show; at 120 of 120 both are hidden.
bool fortschritt(int erledigt, int gesamt)
{
    if (!g_balken)
        return true;
    // A click left from an earlier run must not stop the next one, so a run has to report 0 once
    // at its start.
    if (erledigt == 0)
        g_abgebrochen = false;
    const bool fertig = erledigt >= gesamt;
    // A maximum of 0 would turn the Qt bar into a busy indicator, so an empty run gets 1.
    g_balken->setMaximum(std::max(gesamt, 1));
    g_balken->setValue(erledigt);
    g_balken->setVisible(!fertig);
    if (g_abbrechen)
        g_abbrechen->setVisible(!fertig);
    // Lets a click on the cancel button arrive while the run holds the main thread; without it the
    // flag below could not change in time.
    QCoreApplication::processEvents();
    return !g_abgebrochen;
}

// Entries are found by object name and skipped when absent. An empty bkCaption keeps the present
// text.
void ribbonEintraege(const groups::TRibbonGruppenEintraege &e)
{
    if (!g_fenster)
        return;
    if (auto *abi = g_fenster->findChild<QAction *>(QStringLiteral("Act_GroupProcesses_Abitur")))
        abi->setVisible(e.abiturSichtbar);
    if (auto *bk = g_fenster->findChild<QAction *>(QStringLiteral("Act_GroupProcesses_BKAbschluss"))) {
        bk->setVisible(e.bkSichtbar);
        if (!e.bkCaption.isEmpty())
            bk->setText(e.bkCaption);
    }
}

// Runs before the window is bound and possibly before the engine exists, so the lambdas test both
// when called instead of capturing them.
[[maybe_unused]] const bool g_registriert = [] {
    ModusFormularRegistrieren(QStringLiteral("TFrm_GruppenInhalt"), [](const TModusKontext &k) {
        return std::unique_ptr<TModusFormular>(std::make_unique<TGruppenModusFormular>(k));
    });
    AktionsHandlerRegistrieren(QStringLiteral("Act_GroupProcesses_Execute"), &prozessAusfuehren);
    AktionsHandlerRegistrieren(QStringLiteral("Act_Extras_AbschnittData_Create"), &abschnitteAnlegen);
    groups::TGruppenHooks &h = groups::GruppenHooks();
    h.dialogRegistriert = [](const QString &name) { return StartDialogRegistriert(name); };
    h.dialogAufrufen = [](const QString &name, const QVariantMap &args) {
        return StartDialogAufrufen(name, args);
    };
    h.ribbonEintraege = &ribbonEintraege;
    h.karteiErneuern = [] {
        if (AktSchueler)
            AktSchueler->AnzeigeErneuern();
    };
    h.schuelerListeNeuLesen = [] {
        listeNeuLesen(AktSchueler ? AktSchueler->ID : 0);
        if (GruppenAktion)
            GruppenAktion->MarkierungenAktualisieren();
    };
    // The passed IDs are not used; the grid is simply told to show its marks anew.
    h.gridMarkierungen = [](const QList<qint32> &) {
        if (g_fenster)
            if (auto *liste = g_fenster->findChild<TSchuelerListe *>())
                liste->MarkierungenZeigen();
    };
    return true;
}();

} // namespace

// May be called again: the window is replaced, but bar and button are made only while no bar is
// alive.
void HauptfensterAnbinden(QWidget *fenster)
{
    g_fenster = fenster;
    auto *haupt = qobject_cast<QMainWindow *>(fenster);
    if (haupt && !g_balken) {
        g_balken = new QProgressBar(haupt->statusBar());
        g_balken->setObjectName(QStringLiteral("MainProgressBar"));
        g_balken->setMaximumWidth(240);
        g_balken->hide();
        g_abbrechen = new QPushButton(QStringLiteral("Abbrechen"), haupt->statusBar());
        g_abbrechen->hide();
        QObject::connect(g_abbrechen, &QPushButton::clicked, [] { g_abgebrochen = true; });
        haupt->statusBar()->addPermanentWidget(g_balken);
        haupt->statusBar()->addPermanentWidget(g_abbrechen);
    }
    groups::TGruppenLauf::setStandardFortschritt(&fortschritt);
    // Reaches only an engine that already exists, so the engine has to be created before this call
    // for it to get the bar.
    if (GruppenAktion)
        GruppenAktion->Progress = g_balken;
}

// Besides the cases of a refused question or edit check, an active group run also gives false,
// before the host is built.
bool GruppenprozessOeffnen(int aktionsKlasse, Tfrm_Hauptformular &fenster)
{
    if (groups::TGruppenLauf::laeuft())
        return false;
    TListenHost host(fenster);
    return mainwindow::GruppenprozessStarten(host, aktionsKlasse);
}

void KnopfSatzZeigen(const QString &knopfSatz)
{
    if (TFrm_GruppenInhalt *f = inhalt())
        f->ActivateButtonSet(knopfSatz);
}

void MarkierungGeaendert()
{
    if (TFrm_GruppenInhalt *f = inhalt())
        f->OnSchuelerChecked();
}

} // namespace mainwindow::gruppen
