#pragma once

// The ready-made selections of the student list ("Auswahl" page): marked students, recycle bin,
// students without subjects, siblings, statistics errors and the temporary list. Each builds a
// condition with bound values and a description and hands it to the student object; the window
// lends the dialogs and the list refresh through TAuswahlHost, so a test drives them without one.

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "mainwindow/layoutregeln.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/schnellfilter.h"
#include "students/schueler.h"

class TMarkierteSchueler;

namespace mainwindow {

// A built selection: condition without "where" (values as ":Name"), its values, the text.
struct TAuswahlBedingung
{
    QString Bedingung;
    QVariantMap Werte;
    QString Text;
    // From the administrator's condition file: the list shows it read-only.
    bool NurLesen = false;
};

// Parses a comma list of status numbers (0 and up); anything else refuses the whole text.
bool StatusListeLesen(const QString &text, QList<int> &stati);

// The status numbers of the ticked items of the quick filter, "," joined in item order.
QString SchnellfilterStatusIDs(const QList<TStatusEintrag> &stati);

// "(Schueler.ID IN (...))" for the IDs, "(Schueler.ID IN (-1))" for none.
TAuswahlBedingung MarkierteBedingung(const QList<qint32> &ids);
TAuswahlBedingung PapierkorbBedingung();
TAuswahlBedingung FehlFaecherBedingung(int abschnittID, const QString &abschnittText);
// Own statuses empty: "2"; sibling statuses empty: siblings of any status.
TAuswahlBedingung GeschwisterBedingung(const QList<int> &eigeneStati, const QList<int> &geschwisterStati);
// The members of a saved student list.
TAuswahlBedingung SchuelerGruppeBedingung(qint64 listeID, const QString &name);
// Extends a condition by the temporary list; the new values get names not in use yet.
TAuswahlBedingung TempListeBedingung(const TAuswahlBedingung &bisher, const QList<qint32> &ids);

// Enabled and visible states of the selection actions.
struct TAuswahlZustand
{
    bool FilterMarkiert = false;
    bool FilterMarkiertAus = false;
    bool VorherigerFilter = false;
    bool TempListDel = false;
    bool TempListeFiltern = false;
    bool TempListeLeeren = false;
    bool StatistikFehler = false; // visible only with a statistics module registered

    // By action name, to be applied with LayoutAnwenden.
    TLayoutZustand AlsLayout() const;
};

// What the selections need of the window and of other modules; unset entries refuse (dialogs
// cancelled, checks failed) or do nothing.
struct TAuswahlHost
{
    // The pending edits of student, term and grades (ZustandPruefen, in this order).
    std::function<bool()> ZustandPruefen;
    std::function<void()> ZeigeSchuelerListe; // rebuild the list
    std::function<void()> ZeigeSchuelerSeite; // student page without reloading
    std::function<void()> GridNeuZeichnen;
    // Quick filter in use (setting "SchnellfilterTessil2"), its ticked statuses.
    std::function<bool()> SchnellfilterAktiv;
    std::function<QList<TStatusEintrag>()> SchnellfilterStati;
    // The category filter (when the quick filter is off): reset-and-apply, its status IDs.
    std::function<void()> KategorieFilterZuruecksetzen;
    std::function<void()> SchnellfilterSucheSperren; // nothing left to search after the reset
    std::function<QString()> KategorieFilterStatusIDs;
    // Dialogs: chosen term ID (0 or nothing: cancelled); sibling statuses (nothing: cancelled).
    std::function<std::optional<int>()> AbschnittWaehlen;
    std::function<QString(int abschnittID)> AbschnittText;
    std::function<std::optional<QString>()> GeschwisterStatusWaehlen;
    // Statistics module: open errors as (IDs or "ERROR", ignored), deleting the done ones.
    std::function<std::pair<QString, QString>()> PlausiFehlerIDsHolen;
    std::function<void()> ErledigtePlausiFehlerLoeschen;
    // Said after "no errors" when nothing has checked the data (empty: nothing to add).
    std::function<QString()> PlausiHinweis;
    std::function<void()> StatistikFehlerZeigen; // mode MODE_Schueler, page "Schüler", list
    // Messages: question (Yes), error, information.
    std::function<bool(const QString &)> Frage;
    std::function<void(const QString &)> Fehler;
    std::function<void(const QString &)> Info;
    // Modes of the two actions that only switch ("Schülerfilter", "Schülergruppe bearbeiten").
    std::function<void(TMainFormMode modus)> ModusSetzen;
};

class TAuswahlen
{
public:
    TAuswahlen(TSchueler &schueler, TMarkierteSchueler &markierte, TMarkierteSchueler &tempListe,
               TAuswahlHost host = {});

    void Act_Auswahl_StandArtExecute();
    // With the statistics-error filter on: asks whether the errors marked as done go, and
    // deletes them on Yes (also when the window closes).
    void ErledigteStatistikFehlerFragen();
    void Act_Auswahl_VorherigerFilterExecute();
    void Act_Auswahl_FilterMarkiertExecute();
    void Act_Auswahl_FilterMarkiertAusExecute();
    void Act_Auswahl_PAPierkorbExecute();
    void Act_Auswahl_FehlFaecherExecute();
    void Act_Auswahl_SchuelerGeschwisternExecute();
    void Act_Auswahl_SchuelerStatistikFehlernExecute();
    // selected: the grid's selected rows in grid order; empty: the current student alone.
    void Act_Auswahl_TempListAddExecute(const QList<qint32> &ausgewaehlt, qint32 aktuelleID);
    void Act_Auswahl_TempListDelExecute(const QList<qint32> &ausgewaehlt, qint32 aktuelleID);
    void Act_Auswahl_TempListeFilternExecute();
    void Act_Auswahl_TempListeLeerenExecute();
    void Act_Auswahl_Filter1Execute();
    void Act_Auswahl_SchuelerGruppeBearbExecute();
    // The chosen saved list (0: none chosen) becomes the student list's selection.
    void Act_Auswahl_SchuelerGruppeAuswaehlenExecute(qint64 listeID, const QString &name);

    // The marks changed in the list: "Filter auf markierte Schüler" follows them unless that
    // filter is the one shown.
    void MarkierungGeaendert();
    // Every mark removed from the list's pop-up: neither marked filter action is offered.
    void MarkierungAufgehoben();

    const TAuswahlZustand &Zustand() const { return m_zustand; }
    // Called whenever the marks change (FilterMarkiert is enabled iff students are marked after
    // the standard filter and after leaving the marked-students filter).
    void setZustandGeaendert(std::function<void(const TAuswahlZustand &)> f) { m_geaendert = std::move(f); }

private:
    bool pruefen();
    void setzen(const TAuswahlBedingung &b, bool vorherMerken);
    void zeigen();
    void melden();
    void tempZustand();

    TSchueler &m_schueler;
    TMarkierteSchueler &m_markierte;
    TMarkierteSchueler &m_temp;
    TAuswahlHost m_host;
    TAuswahlZustand m_zustand;
    std::function<void(const TAuswahlZustand &)> m_geaendert;
};

// Names under which the dialogs of other modules register (mainwindow/startprozesse.h). They
// get under "Ergebnis" a QVariantMap* to fill: the sibling-status dialog its checked statuses
// as "GeschwisterStatus" ("2,6"); the missing-entries filter nothing (accepted: the filter is set).
inline constexpr const char *DlgGeschwisterStatus = "TFrm_GeschwisterStatus";
inline constexpr const char *DlgFilterFehlendeEintraege = "TFrm_FilterFehlEndeEintraege";

// Fills the host's unset dialogs: the term choice (TFrm_AbschnittWaehlen), the term's text from
// the own school, the sibling statuses through the registry (not registered: cancelled).
void AuswahlDialogeStandard(TAuswahlHost &host);
// Later parts fill entries of the host (the statistics errors); AuswahlDialogeStandard applies them.
void AuswahlHostErgaenzen(std::function<void(TAuswahlHost &host)> ergaenzung);

// "Filter auf fehlende Einträge": the registered dialog; accepted shows the student page without
// reloading. False when cancelled or not registered (then the action stays hidden).
bool FilterFehlendeEintraege(const std::function<void()> &zeigeSchuelerSeite);

// Connects the selection actions found below wurzel by object name ("Act_Auswahl_StandArt" ...)
// to a, and keeps their enabled states in step; ausgewaehlt gives the grid's selected rows, aktuell
// the current student. An action of the main window's action table runs through the table: its
// handler is registered by name instead (the statistics selection only with a statistics module).
// Returns the number of actions connected.
int AuswahlAktionenVerbinden(QWidget *wurzel, TAuswahlen *a, std::function<QList<qint32>()> ausgewaehlt,
                             std::function<qint32()> aktuell);
// Takes back the handlers registered for the action table's selection actions below wurzel.
void AuswahlAktionenTrennen(QWidget *wurzel);

} // namespace mainwindow
