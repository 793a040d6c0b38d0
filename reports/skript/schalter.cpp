// Script functions that steer what the report data module loads: overview, Abitur and
// vocational modes, grade levels and stages of the overviews, subject columns and filters, the
// teacher's teaching. Each hands its arguments to the module; the printer resets the module's
// options after every run, so a setting lasts until the run ends.

#include "reports/skript/schalter.h"

#include "reports/dmreports.h"
#include "reports/skript/berichtsdaten.h"
#include "signin/settings.h"

namespace reports::skript {

// Builds the list item by item. Items are not trimmed, so "D, M" gives "'D',' M'" with the blank
// inside the quotes.
QString KursSchuelerFaecherListeQuoten(const QString &liste)
{
    QStringList gequotet;
    // Splitting an empty text still yields one empty item, so the loop ends at once and the result
    // is empty.
    for (const QString &fach : liste.split(QLatin1Char(','))) {
        if (fach.isEmpty())
            break; // the first empty item ends the list
        // Inner quotes are doubled before the outer ones are added; the other way round the outer
        // ones would be doubled as well. The item A'B becomes 'A''B'.
        gequotet.append(QLatin1Char('\'') + QString(fach).replace(QLatin1Char('\''), QStringLiteral("''")) +
                        QLatin1Char('\''));
    }
    // Without items this gives an empty text, which SetKursSchuelerFaecherListe takes as "nothing
    // to set".
    return gequotet.join(QLatin1Char(','));
}

} // namespace reports::skript

namespace reports::skript::schalter {

using formula::Variant;

// The handlers must return a Variant even for a script procedure; this empty one stands for "no
// result".
Variant keinErgebnis()
{
    return Variant();
}

// Registered during static initialisation. Each handler reads its arguments by position, counted
// from 0 in the declaration text above it, so a parameter moved in the declaration needs its index
// moved in the handler. The handlers capture nothing and keep nothing between calls; they fetch
// the data module anew through BerichtsdatenModul(a).
const bool registriert = FunktionenRegistrieren({
    {"TFilterLaufbahnJahrgangASDFunction", "FilterLaufbahnJahrgangASD", Kategorie::KelvTessil,
     "procedure FilterLaufbahnJahrgangASD(const Jahrgangsliste: String);",
     [](Aufruf &a) {
         // The same module call as in SetJGIntervall_ASD, which also hands its result to the
         // script. Here the result is dropped because the script sees a procedure. A script that
         // uses both sets the same thing twice.
         BerichtsdatenModul(a).SetUebersichtJG_IDs(a.text(0));
         return keinErgebnis();
     }},
    {"TSetLernAbschnittenFunction", "MitLernabschnitten", Kategorie::KelvTessil,
     "procedure MitLernAbschnitten(const Value: Boolean);",
     [](Aufruf &a) {
         // SetAbitur calls this setter too. In a script with both functions, the value of the
         // later call reaches the module last.
         BerichtsdatenModul(a).SetMitLernAbschnitten(a.wahr(0));
         return keinErgebnis();
     }},
    {"TSetUebersichtFunctionEx", "SetUebersichtEx", Kategorie::KelvTessil,
     "function SetUebersichtEx(const Value: Boolean; const aJahrgangsliste: String): Boolean;",
     [](Aufruf &a) { return Variant(BerichtsdatenModul(a).SetUebersichtEx(a.wahr(0), a.text(1))); }},
    {"TSetUebersichtsModuSFunction", "UebersichtsFachModus", Kategorie::KelvTessil,
     "Procedure UebersichtsFachModus(Const Modus: String);",
     [](Aufruf &a) {
         // Capitals are made here, so a script may write the mode in either case and the module
         // receives one form.
         BerichtsdatenModul(a).SetFachDiskriminator(a.text(0).toUpper());
         return keinErgebnis();
     }},
    {"TKursBezIgnoreFunction", "KursBezIgnorieren", Kategorie::KelvTessil,
     "procedure KursBezIgnorieren(Const Ignorieren: Boolean);",
     [](Aufruf &a) {
         // The flag is passed on as it is: true means ignore.
         BerichtsdatenModul(a).SetKursBezIgnorieren(a.wahr(0));
         return keinErgebnis();
     }},
    {"TOhneDokumentenVerwaltungFunction", "OhneDokumentenverwaltung", Kategorie::KelvTessil,
     "procedure OhneDokumentenverwaltung;",
     [](Aufruf &) {
         // in memory only: the server learns it with the next save of the application settings,
         // which the settings store allows only with its own rights
         if (TessilSettings)
             TessilSettings->FReportOptionen.DokumentenVerwaltung = false;
         // This switch sits in the application settings, not in the data module, which is why the
         // handler needs no argument. Without a settings object the call changes nothing and the
         // script goes on.
         return keinErgebnis();
     }},
    {"TLehrerUnterrichtStatistikFunction", "LehrerKursartStatistikLaden", Kategorie::KelvTessil,
     "procedure LehrerKursartStatistikLaden;",
     [](Aufruf &a) {
         // Takes nothing from the script. The statistics have a module method of their own, apart
         // from the one behind LehrerUnterrichtLaden, and neither handler calls the other's.
         BerichtsdatenModul(a).LehrerUnterrichtStatistikLaden();
         return keinErgebnis();
     }},
    {"TLehrerUnterrichtFunction", "LehrerUnterrichtLaden", Kategorie::KelvTessil,
     "procedure LehrerUnterrichtLaden;",
     [](Aufruf &a) {
         BerichtsdatenModul(a).LehrerUnterrichtLaden();
         return keinErgebnis();
     }},
    {"TNurFaecherMitNotenFunction", "NurFaecherMitNoten", Kategorie::KelvTessil,
     "procedure NurFaecherMitNoten(const Value: Boolean);", [](Aufruf &) { return keinErgebnis(); }},
    {"TSetUebersichtFunction", "SetUebersicht", Kategorie::KelvTessil,
     "procedure SetUebersicht(IsUebersicht: Boolean);",
     [](Aufruf &a) {
         // Sets the mode alone. SetUebersichtEx hands over a grade list together with the flag and
         // returns a Boolean, so a script that needs the outcome has to use that one.
         BerichtsdatenModul(a).SetUebersicht(a.wahr(0));
         return keinErgebnis();
     }},
    {"TSetAbiturFunction", "SetAbitur", Kategorie::KelvTessil, "procedure SetAbitur(IsAbitur: Boolean);",
     [](Aufruf &a) {
         // Held in a reference because two calls go to the same module.
         TdmReports &dm = BerichtsdatenModul(a);
         dm.SetAbitur(a.wahr(0));
         // The learning sections follow the Abitur switch in both directions. SetAbitur(false)
         // passes false here as well, even after MitLernabschnitten(true); a script that wants
         // them to differ calls MitLernabschnitten after SetAbitur.
         dm.SetMitLernAbschnitten(a.wahr(0));
         return keinErgebnis();
     }},
    {"TSetUebersichtIntervallFunction", "SetJGIntervall", Kategorie::KelvTessil,
     "function SetJGIntervall(aStArtJG, aEndJG: Integer): Boolean;",
     [](Aufruf &a) { return Variant(BerichtsdatenModul(a).SetUebersichtJG(a.zahl(0), a.zahl(1))); }},
    {"TSetUebersichtIntervallASDFunction", "SetJGIntervall_ASD", Kategorie::KelvTessil,
     "function SetJGIntervall_ASD(const aJahrgangsliste: String): Boolean;",
     [](Aufruf &a) { return Variant(BerichtsdatenModul(a).SetUebersichtJG_IDs(a.text(0))); }},
    {"TLoadAlleFaecherFunction", "Faechervorbelegen", Kategorie::KelvTessil, "procedure Faechervorbelegen;",
     [](Aufruf &a) {
         // Both arguments are fixed: a null text and true. The script cannot influence either of
         // them.
         BerichtsdatenModul(a).LoadAlleFaecher(QString(), true);
         return keinErgebnis();
     }},
    {"TCreateNotenHeaderFunction", "CreateNotenHeader", Kategorie::KelvTessil,
     "procedure CreateNotenHeader(aFaecherListe: String);",
     [](Aufruf &a) {
         // CreateNotenHeader and CreateNotenHeaderUS share this module call and pass the list
         // unchanged. They differ in the second argument alone: true here, false there.
         BerichtsdatenModul(a).LoadAlleFaecherListe(a.text(0), true);
         return keinErgebnis();
     }},
    {"TCreateNotenHeaderCustomSortedFunction", "CreateNotenHeaderUS", Kategorie::KelvTessil,
     "procedure CreateNotenHeaderUS(aFaecherListe: String);",
     [](Aufruf &a) {
         BerichtsdatenModul(a).LoadAlleFaecherListe(a.text(0), false);
         return keinErgebnis();
     }},
    {"TFilterFachuebersichtAuFKlassen_IDFunction", "FilterFachUebersichtAufKlassen_ID", Kategorie::KelvTessil,
     "procedure FilterFachUebersichtAufKlassen_ID( Klassen_ID: integer );",
     [](Aufruf &a) {
         // The number goes on unchecked, 0 and negative values included.
         BerichtsdatenModul(a).SetUebersichtFilterAuFKlassen_ID(a.zahl(0));
         return keinErgebnis();
     }},
    {"TSetBKAbschlussFunction", "SetBKAbschluss", Kategorie::KelvTessil,
     "procedure SetBKAbschluss(IsAbschluss: Boolean);",
     [](Aufruf &a) {
         BerichtsdatenModul(a).SetBKAbschluss(a.wahr(0));
         return keinErgebnis();
     }},
    {"TResetAlleFaecherFunction", "ResetFaechervorbelegung", Kategorie::KelvTessil,
     "procedure ResetFaechervorbelegung;", [](Aufruf &) { return keinErgebnis(); }},
    {"TSetNurWertungSFunction", "NurGewerteteAbschnitte", Kategorie::KelvTessil,
     "procedure NurGewerteteAbschnitte(Zeigen: Boolean);",
     [](Aufruf &a) {
         // Not inverted, although the script's parameter is called Zeigen: true switches the
         // restriction to the counted sections on.
         BerichtsdatenModul(a).SetNurGeWerteteAbschnitte(a.wahr(0));
         return keinErgebnis();
     }},
    {"TSetAlleFaecherLadenFunction", "AlleFaecherLaden", Kategorie::KelvTessil,
     "procedure AlleFaecherLaden(Laden: Boolean);", [](Aufruf &) { return keinErgebnis(); }},
    {"TErzieherAnSchreibenFunction", "NurErzieherMitAnschreiben", Kategorie::KelvTessil,
     "procedure NurErzieherMitAnschreiben(Filtern: Boolean);",
     [](Aufruf &a) {
         // True switches the filter on, false hands over the opposite; there is no separate reset
         // function for it here.
         BerichtsdatenModul(a).SetNurErzieherMitAnSchreiben(a.wahr(0));
         return keinErgebnis();
     }},
    {"TFilterLaufbahnJahrFunction", "FilterLaufbahnJahr", Kategorie::KelvTessil,
     "procedure FilterLaufbahnJahr(const VonJahr, BisJahr: Integer);",
     [](Aufruf &a) {
         // Argument 0 is the first year and argument 1 the last. They are not sorted, so 2020 and
         // 2018 arrive in that order.
         BerichtsdatenModul(a).FilterLaufbahnJahr(a.zahl(0), a.zahl(1));
         return keinErgebnis();
     }},
    {"TResetFilterLaufbahnJahrFunction", "ResetFilterLaufbahnJahr", Kategorie::KelvTessil,
     "procedure ResetFilterLaufbahnJahr;",
     [](Aufruf &a) {
         // The counterpart of FilterLaufbahnJahr, for a script that needs the year filter for just
         // a part of its run.
         BerichtsdatenModul(a).ResetFilterLaufbahnJahr();
         return keinErgebnis();
     }},
    {"TSetKursSchuelerFaecherListeFunction", "SetKursSchuelerFaecherListe", Kategorie::KelvTessil,
     "Procedure SetKursSchuelerFaecherListe(Const aListe : String);",
     [](Aufruf &a) {
         // Quoted first and tested afterwards, because the raw text does not tell enough: ",D" is
         // not empty, yet its list ends at the first item and the quoted result is empty.
         const QString liste = KursSchuelerFaecherListeQuoten(a.text(0));
         // an empty list keeps the one set before until the run ends
         if (!liste.isEmpty())
             BerichtsdatenModul(a).SetKursSchuelerFaecherListe(liste);
         return keinErgebnis();
     }},
    {"TSetUbersichtKursFilterFunction", "SetUebersichtKursartFilter", Kategorie::KelvTessil,
     "procedure SetUebersichtKursartFilter(const aKursartliste: String);",
     [](Aufruf &a) {
         // Unlike the list of SetKursSchuelerFaecherListe, this one is neither quoted nor tested.
         // An empty text reaches the module too.
         BerichtsdatenModul(a).SetKursartFilter(a.text(0));
         return keinErgebnis();
     }},
    {"TFilterLaufbahnStufenFunction", "FilterLaufbahnStufen", Kategorie::KelvTessil,
     "procedure FilterLaufbahnStufen(const Stufenliste: String);",
     [](Aufruf &a) {
         // Stages have a setter of their own beside the grade setters SetUebersichtJG and
         // SetUebersichtJG_IDs; the text is passed on as written.
         BerichtsdatenModul(a).SetUebersichtJG_Stufen(a.text(0));
         return keinErgebnis();
     }},
    {"TAufFaecherFilternFunction", "AufFaecherFiltern", Kategorie::KelvTessil,
     "procedure AufFaecherFiltern( const Fachliste: string);",
     [](Aufruf &a) {
         // The module builds its filter from the raw list, and an empty list is handed over like
         // any other.
         BerichtsdatenModul(a).FachIDFilterlisteErsTellen(a.text(0));
         return keinErgebnis();
     }},
    {"TNurFaecherMitAufsZeugnisFlagFunction", "NurFaecherMitAufsZeugnisFlag", Kategorie::KelvTessil,
     "Procedure NurFaecherMitAufsZeugnisFlag(aValue : Boolean);",
     [](Aufruf &a) {
         BerichtsdatenModul(a).SetNurFaecherMitAufsZeugnisFlag(a.wahr(0));
         return keinErgebnis();
     }},
    {"TZeugnisDatenquellenOeffnenFunction", "ZeugnisDatenquellenOeffnen", Kategorie::Datenquellen,
     "procedure ZeugnisDatenquellenOeffnen;",
     [](Aufruf &a) {
         // The one entry of this table filed under Datenquellen. It has no parameters and no
         // result, so a script learns of a failure only through an exception, if one is thrown.
         BerichtsdatenModul(a).ZeugnisDatenquellenOeffnen();
         return keinErgebnis();
     }},
});

} // namespace reports::skript::schalter
