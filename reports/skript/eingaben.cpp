// Script functions of the category "Eingabe und Auswahl" that ask the user for a text, an item of a
// list, a date or a font while a report is prepared. The dialogs live in eingabedialoge.cpp.

#include "formula/functions/datetimeutil.h"
#include "reports/skript/eingabedialoge.h"
#include "reports/skript/skriptfunktionen.h"

namespace reports::skript::eingaben {

// Both helpers produce a date variant, never text, because the var parameters they fill are
// declared TDateTime or Datetime in the script. This one carries the day alone; the time of day
// travels in a separate variable.
formula::Variant datumWert(const QDate &d)
{
    return formula::Variant::fromDate(formula::dt::fromDate(d));
}

// A time of day is also stored as a date variant, so the script can treat it like the day value
// from datumWert.
formula::Variant zeitWert(const QTime &t)
{
    return formula::Variant::fromDate(formula::dt::fromTime(t));
}

// Separator for SelectFromList and SelectString, whose declarations have no Trennzeichen. Their Ex
// forms take the character from the script instead, which is the way to offer items that contain a
// comma themselves.
const QChar komma = QLatin1Char(',');

// The initialiser runs during static initialisation, so the table is registered without an
// explicit call. Each entry holds a class name, the script name, the category, the declaration
// text and the handler. Handlers address arguments by zero-based position in the declaration,
// counting each name of a group: in "APrompt, Default: String" the prompt is 0 and the default 1.
// Changing a declaration therefore means changing the indices in its handler.
const bool registriert = FunktionenRegistrieren({
    {"TMyStrInputFunction", "StringInput", Kategorie::EingabeUndAuswahl,
     "function StringInput(APrompt, Default: String): string;",
     [](Aufruf &a) {
         return formula::Variant(StringInputDialog(a.lauf().dialogParent, a.text(0), a.text(1)));
     }},
    {"TEditPlaintextFunction", "EditPlainText", Kategorie::EingabeUndAuswahl,
     "function EditPlainText(Const Default: String): String;",
     [](Aufruf &a) { return formula::Variant(EditPlainTextDialog(a.lauf().dialogParent, a.text(0))); }},
    {"TPickDateFunction", "PickDatum", Kategorie::EingabeUndAuswahl,
     "function PickDatum(aCAPtion, aDate: String): String;",
     [](Aufruf &a) {
         return formula::Variant(PickDatumDialog(a.lauf().dialogParent, a.text(0), a.text(1)));
     }},
    {"TSelectFromListFunction", "SelectFromList", Kategorie::EingabeUndAuswahl,
     "function SelectFromList(Caption, Optionlist, Default: String): String;",
     [](Aufruf &a) {
         // Same dialog as SelectFromListEx; the fixed comma is the only difference between the two
         // handlers.
         return formula::Variant(
             SelectFromListDialog(a.lauf().dialogParent, a.text(0), a.text(1), a.text(2), komma));
     }},
    {"TSelectFromListFunctionEx", "SelectFromListEx", Kategorie::EingabeUndAuswahl,
     "function SelectFromListEx(Caption, Optionlist, Default: String; Trennzeichen: Char): String;",
     [](Aufruf &a) {
         // The separator is argument 3, after caption, option list and default. In the Ex function
         // without a default, SelectStringEx, it is argument 2.
         return formula::Variant(
             SelectFromListDialog(a.lauf().dialogParent, a.text(0), a.text(1), a.text(2), a.zeichen(3)));
     }},
    {"TSelectStringFunction", "SelectString", Kategorie::EingabeUndAuswahl,
     "function SelectString(Prompt, Optionsliste: String): String;",
     [](Aufruf &a) {
         return formula::Variant(SelectStringDialog(a.lauf().dialogParent, a.text(0), a.text(1), komma));
     }},
    {"TSelectStringFunctionEx", "SelectStringEx", Kategorie::EingabeUndAuswahl,
     "function SelectStringEx(Prompt, Optionsliste: String; Trennzeichen: Char): String;",
     [](Aufruf &a) {
         return formula::Variant(
             SelectStringDialog(a.lauf().dialogParent, a.text(0), a.text(1), a.zeichen(2)));
     }},
    {"TMultiSelectFunction", "MehrFachAuswahl", Kategorie::EingabeUndAuswahl,
     "function MehrFachAuswahl(Prompt, Optionsliste: String; Trennzeichen: Char): TStringList;",
     [](Aufruf &a) {
         // The list belongs to the run and is freed when it ends.
         const QStringList zeilen =
             MehrFachAuswahlDialog(a.lauf().dialogParent, a.text(0), a.text(1), a.zeichen(2));
         // The script receives what the run returns for the list, not the local QStringList, which
         // ends with this handler.
         return formula::Variant(a.lauf().listeUebergeben(zeilen));
     }},
    {"TMultiSelectFunctionEx", "MehrFachAuswahlEx", Kategorie::EingabeUndAuswahl,
     "function MehrFachAuswahlEx(Prompt, Optionsliste: String; Trennzeichen: Char): String;",
     [](Aufruf &a) {
         // Takes the same arguments as MehrFachAuswahl but returns the choice as one text, so no
         // list has to be handed over to the run.
         return formula::Variant(
             MehrFachAuswahlExDialog(a.lauf().dialogParent, a.text(0), a.text(1), a.zeichen(2)));
     }},
    {"TSelectOptionFunction", "SelectOption", Kategorie::EingabeUndAuswahl,
     "function SelectOption(Prompt, Optionsliste: String; Trennzeichen: Char): Integer;",
     [](Aufruf &a) {
         // The cast fixes the variant to a 32-bit integer, in line with the declared Integer.
         return formula::Variant(
             qint32(SelectOptionDialog(a.lauf().dialogParent, a.text(0), a.text(1), a.zeichen(2))));
     }},
    {"TReadDateTimeFunction", "ReadDateTime", Kategorie::EingabeUndAuswahl,
     "function ReadDateTime(APrompt: String; var D,T1,T2: TDateTime; IsIntervall: Boolean): Boolean;",
     [](Aufruf &a) {
         QDate d;
         QTime beginn, ende;
         // IsIntervall is argument 4 because D, T1 and T2 take the places 1 to 3. When the dialog
         // returns false the handler leaves before any setzen call, so the script's three
         // variables keep their former values.
         if (!ReadDateTimeDialog(a.lauf().dialogParent, a.text(0), a.wahr(4), d, beginn, ende))
             return formula::Variant(false);
         // The indices follow the declaration: D, then T1 as beginning, then T2 as end. T2 is
         // written whether or not an interval was asked for.
         a.setzen(1, datumWert(d));
         a.setzen(2, zeitWert(beginn));
         a.setzen(3, zeitWert(ende));
         return formula::Variant(true);
     }},
    {"TPickDateTimeFunction", "WaehleDatumUndZeit", Kategorie::EingabeUndAuswahl,
     "function WaehleDatumUndZeit(Hinweis: String; Var Datum, Uhrzeit: Datetime): Boolean;",
     [](Aufruf &a) {
         QDate d;
         QTime t;
         // Works like ReadDateTime: the variables 1 and 2 are written only after the dialog
         // returned true, and the function result tells the script which case it has.
         if (!WaehleDatumUndZeitDialog(a.lauf().dialogParent, a.text(0), d, t))
             return formula::Variant(false);
         a.setzen(1, datumWert(d));
         a.setzen(2, zeitWert(t));
         return formula::Variant(true);
     }},
    {"TPickDateStrFunction", "WaehleDatumStr", Kategorie::EingabeUndAuswahl,
     "function WaehleDatumStr(const Hinweis: String; const LangFormat: Boolean): String;",
     [](Aufruf &a) {
         // The date comes back as text in the function result, with LangFormat (argument 1) passed
         // on to the dialog; there is no var parameter to fill.
         return formula::Variant(WaehleDatumStrDialog(a.lauf().dialogParent, a.text(0), a.wahr(1)));
     }},
    {"TGetFontNameFunction", "SelectFont", Kategorie::EingabeUndAuswahl,
     "function SelectFont(const Default: String): String;",
     [](Aufruf &a) { return formula::Variant(SelectFontDialog(a.lauf().dialogParent, a.text(0))); }},
});

} // namespace reports::skript::eingaben
