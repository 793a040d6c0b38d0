/*
 * Adapter through which the action table and the ribbon pages work on the main window, using two
 * host interfaces. Many calls go straight to the window; others read session objects such as
 * AktSchueler, ModeSwitcher() and TessilSettings, which may be null, so they are tested first and
 * a neutral answer (false, an empty map, MODE_UNDEFINED) stands in. A mode change has one path:
 * ModusVerlassen asks whether the current mode may be left, and setMode asks it before switching.
 * DatensatzZiel collects the dataset and the checking callback for the record buttons. Only a
 * reference to the window is held, so the window must outlive this object.
 */
#include "mainwindow/aktionshost.h"

#include <QCoreApplication>
#include <QWidget>
#include <exception>

#include "core/db/query.h"
#include "core/tableobjects/basisobjekt.h"
#include "mainwindow/schuelerkartei.h"
#include "masterdata/lehrer.h"
#include "students/schuelerseitenfenster.h"
#include "ui/formhelpers.h"
#include "ui/viewerform.h"
#include "mainwindow/gruppen/gruppenanbindung.h"
#include "mainwindow/lehrermodus.h"
#include "mainwindow/listenbefehle.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/schuelerliste.h"
#include "masterdata/lehrer.h"
#include "masterdata/lehrerbearbeiten.h"
#include "masterdata/lehrerbearbeitenlogik.h"
#include "signin/printbuttons.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/msgdialog.h"
#include "ui/ribbon.h"

namespace mainwindow {

namespace {

// Translates the button of the action table into the student list's own enum. Abbrechen leaves the
// switch and shares the final return, so a value without a case of its own would also act as
// Cancel; a new button needs its case here.
TSchuelerNavAktion navAktion(TNavKnopf k)
{
    switch (k) {
    case TNavKnopf::Einfuegen:
        return TSchuelerNavAktion::Insert;
    case TNavKnopf::Bearbeiten:
        return TSchuelerNavAktion::Edit;
    case TNavKnopf::Loeschen:
        return TSchuelerNavAktion::Delete;
    case TNavKnopf::Uebernehmen:
        return TSchuelerNavAktion::Post;
    case TNavKnopf::Abbrechen:
        break;
    }
    return TSchuelerNavAktion::Cancel;
}

// Catalogue modes whose records are the current table object's.
bool objektModus(TMainFormMode m)
{
    // The first test is a range over the enum's order: a mode inserted between
    // MODE_SchuleKelv_EDIT and MODE_KAT_ZERTIFATE joins automatically, while one placed outside
    // must be listed by name. Modes not matched get an empty target from DatensatzZiel.
    return (m >= MODE_SchuleKelv_EDIT && m <= MODE_KAT_ZERTIFATE) || m == MODE_KAT_DATENSCHUTZ ||
           m == MODE_KAT_LERNPLATTFORMEN || m == MODE_KURSE_EDIT || m == MODE_KURS_SPECIAL ||
           m == MODE_JAHRGANG_STAT || m == MODE_FACHKLASSEN || m == MODE_FAECHER_EDIT ||
           m == MODE_KLASSE_EDIT || m == MODE_STUNDENTAFEL || m == MODE_PERSONSGROUPS || m == MODE_ABTEILUNG;
}

} // namespace

THauptformularAktionsHost::THauptformularAktionsHost(Tfrm_Hauptformular &fenster) : m_fenster(fenster) {}

TMainFormMode THauptformularAktionsHost::Mode() const
{
    return ModeSwitcher() ? ModeSwitcher()->Mode() : MODE_UNDEFINED;
}

// True means that nothing stood in the way. The permission question comes first, so a refusal
// leaves the switcher untouched; without a switcher there is nothing to change and the call still
// reports true.
bool THauptformularAktionsHost::setMode(TMainFormMode mode)
{
    if (!ModusVerlassen(mode))
        return false;
    return !ModeSwitcher() || ModeSwitcher()->setMode(mode);
}

// Only asks, and does not switch. The teacher right is tested before the switcher, so a user
// without it gets the message and no open form is asked to close for nothing.
bool THauptformularAktionsHost::ModusVerlassen(TMainFormMode mode)
{
    // The page is hidden without the teacher rights; the mode refuses as well.
    if (mode == MODE_Lehrer && !LehrkraefteErlaubt([this](int r) { return Darf(r); })) {
        Nachricht(KeineBerechtigung(), ui::mtError, ui::mbOK);
        return false;
    }
    return !ModeSwitcher() || ModeSwitcher()->ModusVerlassen(mode);
}

void THauptformularAktionsHost::HideRightSide()
{
    m_fenster.HideRightSide();
}

void THauptformularAktionsHost::ResetStandardPage()
{
    m_fenster.ResetStandardPage();
}

TSchulForm THauptformularAktionsHost::Schulform() const
{
    return m_fenster.Schulform();
}

// The order matters: the current mode must agree to be left before the group process is opened,
// and the button set is shown only once the mode has really changed. A refusal at one step skips
// all later ones. setMode repeats the leave question, so that check runs twice here.
void THauptformularAktionsHost::GruppenprozessStarten(int aktionsKlasse, const QString &knopfSatz)
{
    if (!ModusVerlassen(MODE_GRUPPENPROZESSE_AUFRUFEN) ||
        !gruppen::GruppenprozessOeffnen(aktionsKlasse, m_fenster))
        return;
    if (!setMode(MODE_GRUPPENPROZESSE_AUFRUFEN))
        return;
    gruppen::KnopfSatzZeigen(knopfSatz);
}

// The short form only opens the process; it neither changes the mode nor touches the button set.
void THauptformularAktionsHost::GruppenprozessStarten(int aktionsKlasse)
{
    gruppen::GruppenprozessOeffnen(aktionsKlasse, m_fenster);
}

QVariantMap THauptformularAktionsHost::DialogArgumente(const QString &aktion)
{
    Q_UNUSED(aktion);
    return {};
}

// A negative result is the failure signal; zero and above stay silent. The reason is read from
// AktSchueler straight after the call, before another operation could replace its last message.
void THauptformularAktionsHost::SchulpflichtSetzen()
{
    if (!AktSchueler)
        return;
    // Every active and external student not yet set, as of the end of the current school year.
    if (AktSchueler->SchulpflichtPruefen(false, QString(), true) < 0)
        ui::MessageDialog(QStringLiteral("Die Schulpflicht konnte nicht gesetzt werden.\n") +
                              AktSchueler->LastMessage(),
                          ui::mtError, ui::mbOK);
}

// Only sets a flag on the list; nothing is reloaded or asked at this point.
void THauptformularAktionsHost::AufnahmejahrZuruecksetzen()
{
    if (TSchuelerListe *liste = m_fenster.SchuelerListe())
        liste->FSchuljahrNachfragen = true;
}

// Identifies the open tab by its object name, which must match letter for letter, including the
// unusual capitals. No card or no current tab counts as no.
bool THauptformularAktionsHost::KarteZeigtIndividualdaten() const
{
    const TSchuelerKartei *k = m_fenster.Kartei();
    const QWidget *seite = k && k->Kartei ? k->Kartei->currentWidget() : nullptr;
    return seite && seite->objectName() == QLatin1String("tsIndivIDual");
}

// The field is looked up only on an open query with at least one row. A closed or empty query, or
// one without LSSchulform, therefore answers false just like a different school form.
bool THauptformularAktionsHost::SchuelerIstBK() const
{
    db::Query *q = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
    db::Field *f = q && q->isActive() && !q->isEmpty() ? q->findField(QStringLiteral("LSSchulform")) : nullptr;
    return f && f->asString() == QLatin1String("BK");
}

// The keys are the names ErzieherAdresseText reads, so both lists must change together. A column
// the query lacks is left out of the map, and the reader then sees it as empty text. An empty map
// means there is no address row.
QVariantMap THauptformularAktionsHost::ErzieherZeile() const
{
    db::Query *q = AktSchueler && AktSchueler->ErzieherAdresse ? AktSchueler->ErzieherAdresse->Datenquelle()
                                                               : nullptr;
    if (!q || !q->isActive() || q->isEmpty())
        return {};
    QVariantMap zeile;
    for (const char *name : {"Name1", "Name2", "Vorname1", "Vorname2", "Titel1", "Titel2", "ErzAdrZusatz",
                             "ErzStrassenname", "ErzhausNr", "ErzPLZ", "OrtsName"})
        if (db::Field *f = q->findField(QString::fromLatin1(name)))
            zeile.insert(QString::fromLatin1(name), f->value());
    return zeile;
}

void THauptformularAktionsHost::FensterDrucken()
{
    ui::PrintFormImage(&m_fenster);
}

void THauptformularAktionsHost::ZustandPruefen()
{
    if (AktSchueler)
        AktSchueler->ZustandPruefen();
}

void THauptformularAktionsHost::AuswahlPanelVerbergen()
{
    // Nothing to move: the quick selection lies inside the student list here, which the page shows.
}

void THauptformularAktionsHost::StandardFilter()
{
    // The page's own action, so its rights and checks hold.
    if (TAktionsTabelle *t = m_fenster.Aktionen())
        if (QAction *a = t->Aktion(QStringLiteral("Act_Auswahl_StandArt")))
            t->Ausfuehren(a);
}

// Hiding and showing form a pair around a property on each window. With two of the four open,
// hiding marks those two and showing brings back just them. The mark is cleared on showing, so a
// second call does not reopen a window closed in the meantime. Hiding twice keeps the marks, since
// a window already hidden is skipped.
void THauptformularAktionsHost::SeitenfensterZeigen(bool zeigen)
{
    if (!AktSchueler)
        return;
    const QList<QWidget *> fenster{AktSchueler->GruppenForm.data(), AktSchueler->VermerkeForm.data(),
                                   AktSchueler->TelefonForm.data(), AktSchueler->ViewerForm.data()};
    for (QWidget *w : fenster)
        if (w) {
            // Remembered, so that only what was open comes back on the page "Schüler".
            const char *offen = "tessilSeitenfensterOffen";
            if (zeigen && w->property(offen).toBool()) {
                w->setProperty(offen, false);
                w->show();
            } else if (!zeigen && w->isVisible()) {
                w->setProperty(offen, true);
                w->hide();
            }
        }
}

// Pages are found by object name, such as tbpgSchueler, not by caption. The page that is already
// active is left alone, so no needless page change is set off.
void THauptformularAktionsHost::RibbonSeiteAktivieren(const QString &seitenName)
{
    if (TRibbon *r = m_fenster.Ribbon())
        for (TRibbonPage *p : r->pages())
            if (p->objectName() == seitenName && r->activePage() != p)
                r->setActivePage(p);
}

void THauptformularAktionsHost::SchuelerListeNeuLaden()
{
    m_fenster.ZeigeSchuelerListe();
}

void THauptformularAktionsHost::AbschnittGewechselt()
{
    m_fenster.AbschnittGewechselt();
}

void THauptformularAktionsHost::SchuelerNameZeigen()
{
    m_fenster.SchuelerNameZeigen();
}

bool THauptformularAktionsHost::NeuaufnahmeInAuswahl() const
{
    return m_fenster.SchuelerListe() && m_fenster.SchuelerListe()->NeuaufnahmeInAuswahl();
}

bool THauptformularAktionsHost::KeineNeueingabe() const
{
    return TessilSettings && TessilSettings->FKeineNeueingabe;
}

// Builds what DatensatzAktion needs: the dataset to act on and a navigator that may veto the
// button. Either may stay empty, which means no dataset step or no veto. The callbacks hold plain
// pointers to the form or list, so a target should be used at once and not kept beyond their life.
TDatensatzZiel THauptformularAktionsHost::DatensatzZiel(TMainFormMode mode)
{
    TDatensatzZiel z;
    if (mode == MODE_Lehrer) {
        // The cast goes sideways from the form to the receiver interface; a form that does not
        // implement it, or no form at all, gives null and thus no veto.
        auto *form = ModeSwitcher() ? dynamic_cast<TAktionsEmpfaenger *>(
                                          ModeSwitcher()->Formular(QStringLiteral("TFrm_LehrerBearbeiten")))
                                    : nullptr;
        z.dataset = LehrerEditor() ? LehrerEditor()->Logik().lehrer() : nullptr;
        if (form)
            z.navigator = [form](TNavKnopf k) { return form->NavigatorBeforeAction(int(k)); };
        return z;
    }
    if (mode == MODE_Schueler) {
        TSchuelerListe *liste = m_fenster.SchuelerListe();
        z.dataset = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
        if (liste)
            z.navigator = [liste](TNavKnopf k) { return liste->navSchuelerBeforeAction(navAktion(k)); };
        return z;
    }
    // Modes outside the catalogue group have no record of their own here, so the target stays
    // empty and the record buttons change no dataset.
    if (!objektModus(mode) || !ModeSwitcher())
        return z;
    if (TBasisObjekt *o = ModeSwitcher()->TessilObject())
        z.dataset = o->Datenquelle();
    // The form of the mode checks first when it takes part (the generic list, classes, courses ...).
    const char *art = ModusZeile(mode).formArt;
    // A mode without a form name skips the lookup altogether. The dataset set above remains usable
    // even when no form takes part.
    if (auto *e = dynamic_cast<TAktionsEmpfaenger *>(art ? ModeSwitcher()->Formular(QString::fromLatin1(art))
                                                         : nullptr))
        z.navigator = [e](TNavKnopf k) { return e->NavigatorBeforeAction(int(k)); };
    return z;
}

void THauptformularAktionsHost::WerkzeugeVerbergen()
{
    if (auto *w = m_fenster.findChild<QWidget *>(QStringLiteral("layTools")))
        w->hide();
}

void THauptformularAktionsHost::SchuelerSperren(bool sperren, bool markierte)
{
    m_fenster.SchuelerSperren(sperren, markierte);
}

int THauptformularAktionsHost::MarkierteAnzahl() const
{
    return m_fenster.AusgewaehlteZeilenAnzahl();
}

// Works on the ID of the row the student query stands on. A closed query or a row whose ID is null
// duplicates nothing, which keeps a null from being turned into the number 0.
void THauptformularAktionsHost::SchuelerDuplizieren(bool alsDuplikat)
{
    db::Query *q = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
    db::Field *id = q && q->isActive() ? q->findField(QStringLiteral("ID")) : nullptr;
    if (id && !id->isNull())
        AktSchueler->Duplizieren(id->value().toLongLong(), alsDuplikat);
}

// The command goes out with the program's own command line, and the callback supplies the way to
// show a text, as an information box.
void THauptformularAktionsHost::ReportNachricht(int code, const QString &text)
{
    MySendMessage(code, text, {}, QCoreApplication::arguments(),
                  [](const QString &t) { ui::MessageDialog(t, ui::mtInformation, ui::mbOK); });
}

// The leading double colon selects the global function; without it the name would find this
// member, which takes no argument.
void THauptformularAktionsHost::PrintButtonsZeigen()
{
    ::PrintButtonsZeigen(&m_fenster);
}

bool THauptformularAktionsHost::ReportQuickAccess() const
{
    return TessilSettings && TessilSettings->FReportQuickAccess.Allow;
}

void THauptformularAktionsHost::ReportVerwaltungSetzen(QChar art)
{
    if (TessilSettings)
        TessilSettings->FReportOptionen.ReportVerwaltung = art.unicode();
}

bool THauptformularAktionsHost::Verbunden() const
{
    return m_fenster.SitzungAktiv();
}

// Without a student object there is no filter to report. Filter kinds the ribbon does not tell
// apart fall together under Sonstiger, so a new kind never passes for no filter.
TListenFilter THauptformularAktionsHost::FilterTyp() const
{
    if (!AktSchueler)
        return TListenFilter::Keiner;
    switch (AktSchueler->FilterTyp()) {
    case ftNoFilter:
        return TListenFilter::Keiner;
    case ftStandard:
        return TListenFilter::Standard;
    case ftSimple:
        return TListenFilter::Einfach;
    case ftIndivIDual:
        return TListenFilter::Individuell;
    default:
        return TListenFilter::Sonstiger;
    }
}

void THauptformularAktionsHost::ShowBackstage()
{
    m_fenster.ShowBackstage();
}
void THauptformularAktionsHost::HideBackstage()
{
    m_fenster.HideBackstage();
}
void THauptformularAktionsHost::ShowCatalogs()
{
    m_fenster.ShowCatalogs();
}
// The right is tested silently here, unlike in ModusVerlassen, which shows a message. An exception
// from the editor ends in the log, so it does not travel on into the caller, which may be Qt's
// event handling.
void THauptformularAktionsHost::LehrerBearbeiten()
{
    if (!LehrkraefteErlaubt([this](int r) { return Darf(r); }) || !LehrerObjekt())
        return;
    try {
        LehrerObjekt()->Bearbeiten();
    } catch (const std::exception &e) {
        qWarning("Lehrkräfte: %s", e.what());
    }
}

void THauptformularAktionsHost::HideCatalogs()
{
    m_fenster.HideCatalogs();
}
void THauptformularAktionsHost::FilterAnsichtAnpassen()
{
    m_fenster.FilterAnsichtAnpassen();
}

} // namespace mainwindow
