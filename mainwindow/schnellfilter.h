#pragma once

// The quick filter above the student list as logic without the window: from the panel's
// choices (status check list, the seven lookups, typed patterns) to the list condition with
// bound values and its description; and the presets of the admission of a new student.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <utility>

#include "core/util/schooltypes.h"
#include "students/schueler.h"

namespace db {
class Connection;
}

// One item of the status check list (clbxStatusAusw).
struct TStatusEintrag
{
    int Nummer = 0;
    QString Text;
    bool Angehakt = false;
};

// One row of the grade-level catalogue as the quick filter and the presets need it.
struct TJahrgangEintrag
{
    int ID = 0;
    QString InternKrz;
    QString ASDJahrgang;
};

// The grade levels of the own school (EigeneSchule_Jahrgaenge), by ID.
QList<TJahrgangEintrag> JahrgaengeLesen(db::Connection &conn);

// The panel's choices: shown text and key of each lookup; an empty text means not chosen.
struct TSchnellfilterAuswahl
{
    QList<TStatusEintrag> Stati;
    QString Jahrgaenge; // lcbxAuswJG: internal abbreviations, comma separated
    QString Klassen;    // ledAuswKlasse: class names, comma separated, or a pattern with "*"
    QString KursText;   // lcbxAuswKurs
    QVariant Kurs;
    QString SGLText; // lcbxAuswSGL
    QVariant SGL;
    QString FachklasseText; // lcbxAuswFachkl
    QVariant Fachklasse;
    QString AbteilungText; // lcbxAuswAbteilung
    QVariant Abteilung;
    QString StandortText; // lcbxAuswStandort
    QVariant Standort;

    // The seven lookups emptied (SchnellfilterAuswahlLeeren).
    void LookupsLeeren();
    // Every status unticked, then 2 and, when external students count as active, 6 ticked.
    void StandardStatiSetzen(bool externeWieAktive);
    // A student found by the search: exactly his status ticked, the lookups emptied.
    void AufStatusStellen(int status);
    // Before an insert: unless new admissions (0) are ticked, 0 and 1 alone are ticked and the
    // class and grade-level lookups emptied; true when anything changed (the list must be rebuilt).
    bool NeuaufnahmeSicherstellen();
};

// The filter kind with what the special kinds need.
struct TSchnellfilterKontext
{
    TFilterTyp Typ = ftStandard;
    bool ExterneWieAktive = false;
    // Comma list of the students with statistics errors (ftStatistikFehler).
    QString StatistikFehlerIDs;
    // The school's current school year (ftVonAnderenSchulen).
    int AktSchuljahr = 0;
};

struct TSchnellfilterErgebnis
{
    // Condition without "where"; its values stand as ":Name" and are bound from Werte.
    QString Bedingung;
    QVariantMap Werte;
    QString BedingungText;
    TFilterTyp Typ = ftStandard;
    // The choices as the panel shows them afterwards (defaults restored, statuses ticked again).
    TSchnellfilterAuswahl Auswahl;
    // False for the individual filter, whose own condition stays.
    bool Gesetzt = false;
};

// The grade-level IDs of the typed abbreviations (case ignored, unknown ones skipped), "," joined.
QString JahrgangsIDsAusAuswahl(const QString &text, const QList<TJahrgangEintrag> &jahrgaenge);

// Turns a typed class pattern ("5*") into a LIKE pattern with "!" as escape character: the
// typed "%", "_" and "!" stand for themselves, every "*" matches any text.
QString SchnellfilterLikeMuster(const QString &eingabe);

// Builds the list condition of the quick filter (SchnellfilterAnwenden without the window).
TSchnellfilterErgebnis SchnellfilterAnwenden(const TSchnellfilterKontext &kontext,
                                             const TSchnellfilterAuswahl &auswahl,
                                             const QList<TJahrgangEintrag> &jahrgaenge);

// Hands a built condition to the student object (condition, bound values, kind, description);
// a result not set (individual filter) changes nothing.
void SchnellfilterUebernehmen(TSchueler &schueler, const TSchnellfilterErgebnis &ergebnis);

// The filter lamp beside the list: green for the standard filter, yellow for a changed quick
// filter, red for the individual and the special filters; none before any filter.
enum class TFilterLampe { Keine, Gruen, Gelb, Rot };
TFilterLampe FilterLampe(TFilterTyp typ);

// Where the filter panels stand: the student list's modes (students, group processing, report),
// the individual-filter mode, or any other mode (nothing changes).
enum class TFilterAnsichtModus { Schuelerliste, IndividuellerFilter, Andere };

// Visibility of the filter panels (FilterAnsichtAnpassen). The symbols of the individual-filter
// panel change only where SymboleSetzen is true.
struct TFilterAnsicht
{
    bool Aendern = false;
    bool Schnellfilter1 = false; // first quick-filter layout
    bool Schnellfilter2 = false; // second layout (option SchnellfilterTessil2)
    bool IndividuellerFilter = false;
    bool SymboleSetzen = false;
    bool StandardSymbol = false;
    bool IndividuellSymbol = false;
};
TFilterAnsicht FilterAnsicht(TFilterAnsichtModus modus, TFilterTyp typ, bool schnellfilterTessil2);

// The rows of the quick-filter panel besides class, grade level and course, which always show.
struct TSchnellfilterZeilen
{
    bool Fachklasse = false;
    bool Schulgliederung = false;
    bool Abteilung = false;
    bool Standort = false;
};
TSchnellfilterZeilen SchnellfilterZeilen(TSchulForm schulform, int anzahlSchulformen, int anzahlAbteilungen,
                                         int anzahlStandorte);

// The status check list from the status catalogue (number, caption), the active status and,
// when external students count as active, status 6 ticked.
QList<TStatusEintrag> StatusListeAufbauen(const QList<std::pair<int, QString>> &katalog,
                                          bool externeWieAktive);

// The presets of the admission dialog.
struct TAufnahmeVorgabe
{
    TAufnahmeArt Aufnahmeart = aaUnbestimmt;
    // The ASD grade level whose grade level is preset ("01", "05"); empty: none.
    QString ASDJahrgang;
};

// School form × month (1-12) → admission kind and grade level. A stored kind stays; a stored
// grade level is not overridden.
TAufnahmeVorgabe AufnahmeVorgabe(TSchulForm schulform, int monat, TAufnahmeArt gespeichert = aaUnbestimmt,
                                 bool jahrgangGespeichert = false);

// The ID of the grade level with the ASD grade level, or 0 when the school has none.
int JahrgangIDZuASD(const QString &asdJahrgang, const QList<TJahrgangEintrag> &jahrgaenge);
