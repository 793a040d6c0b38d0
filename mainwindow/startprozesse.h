#pragma once

// The processes the main window runs at start: the daily automatic checks of the students, the
// first-run setup, the retention notice and the resubmission list. The rules are plain functions
// of their inputs; the dialogs of later parts of the program come through a small registry.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "core/util/schooltypes.h"

class TSchueler;

namespace db {
class Connection;
}

namespace mainwindow {

// --- dialog registry
// A dialog answers whether it was accepted. Later parts register theirs by name.
using TStartDialog = std::function<bool(const QVariantMap &args)>;
void StartDialogRegistrieren(const QString &name, TStartDialog dialog);
void StartDialogEntfernen(const QString &name);
bool StartDialogRegistriert(const QString &name);
// The registered dialog (empty when none), e.g. to put it back after a test replaced it.
TStartDialog StartDialogHolen(const QString &name);
// Runs the dialog; an unregistered one is skipped (false, *registriert false).
bool StartDialogAufrufen(const QString &name, const QVariantMap &args = {}, bool *registriert = nullptr);

// Names under which the dialogs register.
inline constexpr const char *DlgTessilExperte = "Tfrm_TessilExperte";
inline constexpr const char *DlgLoeschHinweis = "TFrmLoeschHinweis";
inline constexpr const char *DlgWiedervorlage = "TFrm_Wiedervorlage";

// --- rules
// Monday processes: with the setting on and on a Monday.
bool MontagsProzesseFaellig(bool einstellungAn, const QDate &heute);
// At start the processes run once per calendar day and only with students; from the tools action always.
bool AutoProzesseFaellig(bool beimStart, int schuelerAnzahl, const QDateTime &autoBerechnung,
                         const QDate &heute);
// "Fehlende Abschnittsdaten anlegen": when the school year of today lies before the school's
// current one, or is that year with the same section.
bool FehlendeAbschnitteFreigeben(int aktJahr, int aktAbschnitt, int abschnitteProJahr, const QDate &heute);
// Which checks run for the school form.
bool VolljaehrigkeitPruefen(TSchulForm sf);
bool SchulpflichtPruefenBeimLauf(TSchulForm sf, bool beimStart, bool montagsFaellig);

// --- the administration row
struct TVerwaltungsZeile
{
    QString GU_ID;
    QDateTime AutoBerechnung; // invalid when empty
};
// Reads the row; a table that does not hold exactly one row is replaced by one row with a new GUID.
bool VerwaltungsZeileSicherstellen(db::Connection &c, TVerwaltungsZeile &zeile, QString *fehler = nullptr);
QString NeueGuid();

// --- the automatic processes
// The checks the run calls; each answers how many rows it changed, or -1.
struct TAutoProzesse
{
    std::function<int()> Volljaehrigkeit;
    std::function<int()> Schulpflicht;
    std::function<int()> Schuljahr;
    // Called with the text of the wait window before each check.
    std::function<void(const QString &)> Status;
    // Around a run; Ende is called in every case once Beginn was.
    std::function<void()> Beginn;
    std::function<void()> Ende;
};
// The checks of the student object, in automatic mode and with the wait window.
TAutoProzesse AutoProzesseFuer(TSchueler &schueler, const QDate &heute);

struct TAutoProzessEingabe
{
    bool BeimStart = true;
    TSchulForm SchulForm = sfG;
    bool MontagsEinstellung = false;
    QDateTime Jetzt;
};
struct TAutoProzessErgebnis
{
    bool Ok = false;
    bool Gelaufen = false;
    QStringList Schritte; // the wait-window texts of the checks run, in order
    QString Fehler;
};
TAutoProzessErgebnis AutomatischeProzesseAusfuehren(db::Connection &c, const TAutoProzessEingabe &ein,
                                                    const TAutoProzesse &prozesse);

// --- the shipped report templates
// The installation lays them beside the program; a school's first start lays them into its
// standard report folder and the quick-access folder below it, and the mail texts into the group
// folder. Once a shipped template is in the standard folder, the school has had them: what it
// changed or removed stays so. Files that exist are never replaced.
QString BerichtsvorlagenQuelle(); // "Vorlagen/Reports" beside the program
struct TVorlagenAblage
{
    QStringList Angelegt; // the files laid, with their folders
    QStringList Fehler;   // the files that could not be laid
};
TVorlagenAblage BerichtsvorlagenAnlegen(const QString &quelle, const QString &standardOrdner,
                                        const QString &gruppenOrdner);

// --- the start dialogs
// First run: the setup wizard; OK marks the data as checked. False ends the program either way.
bool SchuleEinrichten(db::Connection &c);
// The retention notice; the registered dialog checks whether it is due.
void LoeschfristenPruefen(bool nurHinweis, bool istAdmin, int userID, int schuljahr);
// The resubmission list, when its setting asks for it at start.
void WiedervorlageBeiStartZeigen(bool beimStartZeigen);

} // namespace mainwindow
