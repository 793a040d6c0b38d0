// Script functions that read single facts of school data for the current student of the report
// data module or for a given student: notes, absence hours, grade average, teacher names, school
// texts, subject groups, language sequence, repeated years, internships, learning fields, project
// course topics. Nothing is written; values reach the statements only as bound parameters.

#include "reports/skript/nachschlagen.h"

#include <QLocale>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "formula/functions/datetimeutil.h"
#include "formula/functions/textformat.h"
#include "reports/dmreports.h"
#include "reports/skript/berichtsdaten.h"

namespace reports::skript {

// Walks the text once and lets the inner ++i consume the character after a backslash. The three
// characters comma, backslash, n thus become two: a comma and a line feed. A doubled backslash
// counts as an unknown escape and yields nothing.
QString VermerkTrenner(const QString &trenner)
{
    QString out;
    out.reserve(trenner.size());
    for (qsizetype i = 0; i < trenner.size(); ++i) {
        const QChar c = trenner.at(i);
        // The size check keeps the at(++i) below in range: a backslash in last place has no
        // partner and is copied like an ordinary character.
        if (c != QLatin1Char('\\') || i + 1 == trenner.size()) {
            out += c;
            continue;
        }
        const QChar n = trenner.at(++i);
        if (n == QLatin1Char('n') || n == QLatin1Char('N'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t') || n == QLatin1Char('T'))
            out += QLatin1Char('\t');
        // any other escape drops both characters
    }
    return out;
}

// The guard avoids a division by zero, and the cast to double keeps the fraction: 7 over 3 grades
// gives "2,33", where an integer division would give 2.
QString NotenSchnittText(int summe, int anzahl)
{
    if (anzahl <= 0)
        return QString();
    // "%2.2f" with the German decimal comma, formatted here instead of through printf
    return QLocale(QLocale::German).toString(double(summe) / anzahl, 'f', 2);
}

} // namespace reports::skript

namespace reports::skript::nachschlagen {

using formula::Variant;
namespace dt = formula::dt;

// Key under which the functions here address the statement store, both when setting a statement
// and when binding values to one.
const QString DMR = QStringLiteral("DMR");

// Returns 0 when the student query is missing, closed or empty or has no ID column. It does not
// open the query itself, and callers bind the 0 like any other ID.
int aktuellerSchueler(TdmReports &dm)
{
    db::Query *s = dm.qrySchueler();
    if (!s || !s->isActive() || s->isEmpty())
        return 0;
    const db::Field *f = s->findField(QStringLiteral("ID"));
    return f ? f->asInteger() : 0;
}

// Opens a closed query as a side effect and leaves it open for later calls. A null pointer or a
// failed open gives false, so callers can test and use the query in one condition.
bool offen(db::Query *q)
{
    return q && (q->isActive() || q->open());
}

// A missing column gives the same empty text as an empty field, so callers cannot tell the two
// apart.
QString feldText(db::Dataset *d, const char *name)
{
    const db::Field *f = d->findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

// How a note's date is put before its text: not at all, in the field's own display format, or as
// dd.MM.yyyy. The last two also differ for a note without a date: WieFeld prints a fixed
// 01.01.1900, Kurz formats day 0.
enum class DatumsForm { Ohne, WieFeld, Kurz };

// The flags are kept apart from the values because 0 is a usable day number, the one given to
// notes without a date. A default-constructed range has no limits.
struct Zeitraum
{
    bool vonGesetzt = false, bisGesetzt = false;
    double von = 0, bis = 0; // day numbers; the end day at its midnight
};

// Unreadable text raises the interpreter's conversion error instead of being taken as "no limit";
// the caller handles empty text before it gets here.
double tagAusText(const QString &text)
{
    double tag = 0;
    if (!formula::fmt::tryStrToDate(text, tag))
        throw formula::EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return tag;
}

// The current student's notes of one kind (empty: all) joined by the prepared delimiter.
QString vermerke(Aufruf &a, const QString &art, const QString &trennerText, DatumsForm form,
                 const Zeitraum &zeitraum = {})
{
    TdmReports &dm = BerichtsdatenModul(a);
    const QString trenner = VermerkTrenner(trennerText);
    db::Query *q = dm.QueryByName(QStringLiteral("qryVermerke"));
    if (!q)
        return QString();
    // The query must be open after the student has been bound. If binding fails or the query stays
    // closed, the script gets an empty text and no exception.
    if (!dm.ReportSQLHolder().SetParamValues(q, DMR, {aktuellerSchueler(dm)}, true) || !q->isActive())
        return QString();
    // The loop walks a query of the data module to its end, so the current record is remembered
    // here and set again afterwards.
    const int zurueck = q->recNo();
    // Must stay paired with enableControls below; a return added in between would leave the
    // controls disabled.
    q->disableControls();
    QString ergebnis;
    for (q->first(); !q->eof(); q->next()) {
        // The kind is compared exactly, including upper and lower case.
        if (!art.isEmpty() && feldText(q, "VermerkArt") != art)
            continue;
        const db::Field *datum = q->findField(QStringLiteral("Datum"));
        const bool ohneDatum = !datum || datum->isNull();
        // a note without a date counts as day 0
        const double tag = ohneDatum ? 0.0 : dt::fromDateTime(datum->asDateTime());
        // Both limits are inclusive. A note without a date (day 0) drops out as soon as a start
        // after day 0 is set, but passes when only a later end day is given.
        if ((zeitraum.vonGesetzt && tag < zeitraum.von) || (zeitraum.bisGesetzt && tag > zeitraum.bis))
            continue;
        if (form == DatumsForm::WieFeld)
            ergebnis +=
                (ohneDatum ? QStringLiteral("01.01.1900") : datum->displayText()) + QStringLiteral(": ");
        else if (form == DatumsForm::Kurz)
            ergebnis +=
                dt::toDateTime(tag).date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(": ");
        ergebnis += feldText(q, "Bemerkung") + trenner;
    }
    // Every note was followed by the delimiter, so the last one is cut off: "A" and "B" with "; "
    // give "A; B; " and then "A; B". The length is that of the prepared delimiter, in which an
    // escape such as "\n" is a single character.
    if (!ergebnis.isEmpty())
        ergebnis.chop(trenner.size());
    // Only a real record number is restored.
    if (zurueck > 0)
        q->setRecNo(zurueck);
    q->enableControls();
    return ergebnis;
}

// One blank after every name part that is not empty.
QString mitLeerzeichen(const QString &teil)
{
    return teil.isEmpty() ? teil : teil + QLatin1Char(' ');
}

Variant lehrerDatenLaden(Aufruf &a)
{
    TdmReports &dm = BerichtsdatenModul(a);
    const QString kuerzel = a.text(0);
    db::Query *l = dm.QueryByName(QStringLiteral("qryLehrerLookup"));
    // An empty Kuerzel skips the search and is treated as not found.
    if (offen(l) && !kuerzel.isEmpty() && l->locate(QStringLiteral("Kuerzel"), kuerzel)) {
        // Fields go to the var parameters 1 to 5 in the order of the declaration: Name, Vorname,
        // Anrede, Titel, AmtsBez. The order of this list is therefore part of the script
        // interface.
        int i = 1;
        for (const char *feld : {"Nachname", "Vorname", "Anrede", "Titel", "Amtsbezeichnung"})
            a.setzen(i++, Variant(mitLeerzeichen(feldText(l, feld))));
        return Variant();
    }
    // When no teacher is found, the Kuerzel itself stands in for the name, without the trailing
    // blank that found parts carry, and the message goes into the last parameter.
    a.setzen(1, Variant(kuerzel));
    for (int i = 2; i <= 4; ++i)
        a.setzen(i, Variant(QString()));
    a.setzen(5, Variant(QStringLiteral("nicht gefunden")));
    return Variant();
}

// Adds up the absence hours of a student's graded terms on the data module's shared query. That
// query is switched to positional values for this one statement and must be switched back before
// the function is left, also when opening fails.
Variant summeFehlStunden(Aufruf &a)
{
    TdmReports &dm = BerichtsdatenModul(a);
    const QString sql = QStringLiteral("SELECT * FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=$ AND "
                                       "SemesterWertung='+' ORDER BY Jahr DESC , Abschnitt DESC");
    // kept in the store like the module's other statements; the student is bound
    dm.ReportSQLHolder().SetSQL(DMR, QStringLiteral("FqryRO"), sql, QStringLiteral("I"));
    db::Query *q = dm.QryRO();
    if (!q)
        throw formula::EConvertError(QStringLiteral("Die Berichtsdaten sind nicht initialisiert."));
    qint32 fehl = 0, unentschuldigt = 0;
    // The student ID, argument 0, is turned into a positional value of the statement and does not
    // become part of the SQL text.
    const TBuiltStatement anweisung =
        TSQLHolder::BuildStatement(sql, QStringLiteral("I"), {a.zahl(0)}, false);
    q->close();
    // Switched off before the SQL is set, because this statement carries positional values and no
    // named parameters.
    q->setParamCheck(false);
    q->setSql(anweisung.sql);
    q->setPositionalParams(anweisung.values);
    const bool geoeffnet = q->open();
    // The message is copied now and thrown only after the query has been reset; throwing right
    // away would leave the shared query in positional mode.
    const QString fehler = q->lastError();
    // the two newest graded terms
    int zeilen = 0;
    if (geoeffnet) {
        // The statement sorts by year and term descending, so stopping after two records picks the
        // newest. With 5 and 3 hours the sum is 8; a student with one such term gets that term
        // alone, one with none gets 0.
        for (q->first(); !q->eof() && zeilen < 2; q->next(), ++zeilen) {
            fehl += q->fieldByName(QStringLiteral("SumFehlStd"))->asInteger();
            unentschuldigt += q->fieldByName(QStringLiteral("SumFehlStdU"))->asInteger();
        }
    }
    q->close();
    // the query's other users bind by name
    q->setPositionalParams({});
    q->setParamCheck(true);
    if (!geoeffnet)
        throw formula::EConvertError(fehler);
    // Reached only after a successful open, so on an error the script's variables stay as they
    // were.
    a.setzen(1, Variant(fehl));
    a.setzen(2, Variant(unentschuldigt));
    return Variant();
}

Variant notenDurchschnitt(Aufruf &a)
{
    TdmReports &dm = BerichtsdatenModul(a);
    if (!dm.Connection())
        throw formula::EConvertError(QStringLiteral("Die Berichtsdaten haben keine Datenbankverbindung."));
    // The start values lie outside the possible grades 1 to 9, so the first counted grade replaces
    // both. Without any grade the script receives 10 and -1 together with an empty average.
    qint32 beste = 10, schlechteste = -1;
    int summe = 0, anzahl = 0;
    db::Query abschnitt(dm.Connection());
    abschnitt.setReadOnly(true);
    abschnitt.setSql(
        QStringLiteral("Select ID, DSNote from SchuelerLernabschnittsdaten where Schueler_ID=:SID "
                       "and Schuljahresabschnitts_ID=:SJA"));
    abschnitt.setParam(QStringLiteral("SID"), a.zahl(0));
    // The term is the data module's current one, not the newest of the student.
    abschnitt.setParam(QStringLiteral("SJA"), dm.SJA_ID_Aktuell());
    if (!abschnitt.open())
        throw formula::EConvertError(abschnitt.lastError());
    // A student without a record for this term is no error; the function goes on with the start
    // values.
    if (!abschnitt.isEmpty()) {
        db::Query noten(dm.Connection());
        noten.setReadOnly(true);
        noten.setSql(QStringLiteral("Select NotenKrz from SchuelerLeistungsdaten where Abschnitt_ID=:AID and "
                                    "AufZeugnis='+' and (Hochrechnung=0 or Hochrechnung is null)"));
        noten.setParam(QStringLiteral("AID"), abschnitt.fieldByName(QStringLiteral("ID"))->asInteger());
        if (!noten.open())
            throw formula::EConvertError(noten.lastError());
        for (noten.first(); !noten.eof(); noten.next()) {
            const QString krz = noten.fieldByName(QStringLiteral("NotenKrz"))->asString();
            // the first character only: a point grade "11" counts as 1
            const int wert = !krz.isEmpty() && krz.at(0).isDigit() ? krz.at(0).digitValue() : 0;
            // Skips empty texts, entries that begin with a letter and those that begin with 0.
            // From "2+", "4" and "AT" the first two count: sum 6, number 2, best 2, worst 4,
            // average "3,00".
            if (wert < 1)
                continue;
            summe += wert;
            ++anzahl;
            beste = qMin(beste, wert);
            schlechteste = qMax(schlechteste, wert);
        }
    }
    a.setzen(1, Variant(beste));
    a.setzen(2, Variant(schlechteste));
    a.setzen(3, Variant(NotenSchnittText(summe, anzahl)));
    return Variant();
}

// Searches the table row by row, and a missing module, closed table or missing column ends in the
// same message as an unknown ID.
QString fachgruppe(qint32 id)
{
    db::MemTable *t = rest::DM_REST ? rest::DM_REST->mtblFachgruppen : nullptr;
    if (t && t->isActive()) {
        const int k = t->fieldIndex(QStringLiteral("schluessel"));
        const int x = t->fieldIndex(QStringLiteral("text"));
        for (int r = 0; k >= 0 && x >= 0 && r < t->recordCount(); ++r) {
            bool ok = false;
            // The key is compared as a number after trimming. The ok flag matters for ID 0, since
            // toInt also returns 0 for text that is not a number.
            const int schluessel = t->rowValue(r, k).toString().trimmed().toInt(&ok);
            if (ok && schluessel == id)
                return t->rowValue(r, x).toString();
        }
    }
    return QStringLiteral("Fachgruppe %1 nicht gefunden").arg(id);
}

// True needs two matches: the code must belong to a subject, and the current student's sequence
// must contain it. An empty code is refused at once, so it cannot match rows with an empty column.
bool inSprachenfolge(TdmReports &dm, const QString &statistikKrz)
{
    db::Query *faecher = dm.QueryByName(QStringLiteral("qryFaecher"));
    db::Query *folge = dm.QueryByName(QStringLiteral("qrySprachenfolge"));
    if (statistikKrz.isEmpty() || !offen(faecher) || !folge)
        return false;
    const int krzIx = faecher->fieldIndex(QStringLiteral("StatistikKrz"));
    bool fach = false;
    // Stops at the first subject with the code; a missing column gives a negative index and the
    // loop does not run.
    for (int r = 0; krzIx >= 0 && r < faecher->recordCount() && !fach; ++r)
        fach = faecher->rowValue(r, krzIx).toString() == statistikKrz;
    // The sequence is bound to the current student only once the code is known to belong to a
    // subject.
    if (!fach || !dm.ReportSQLHolder().SetParamValues(folge, DMR, {aktuellerSchueler(dm)}, true) ||
        !folge->isActive())
        return false;
    // the sequence names a language by the statistics code of its subject
    const int spracheIx = folge->fieldIndex(QStringLiteral("Sprache"));
    for (int r = 0; spracheIx >= 0 && r < folge->recordCount(); ++r)
        if (folge->rowValue(r, spracheIx).toString() == statistikKrz)
            return true;
    return false;
}

// An entry that exists but has no content returns an empty text; the message appears only when the
// query cannot be opened or the Kuerzel is not in it.
QString schulText(TdmReports &dm, const QString &kuerzel)
{
    db::Query *q = dm.QueryByName(QStringLiteral("qryEigeneSchuleTexte"));
    if (offen(q) && q->locate(QStringLiteral("Kuerzel"), kuerzel))
        return feldText(q, "Inhalt");
    return QStringLiteral("nicht gefunden");
}

// Registered during static initialisation. The handlers either call the functions above or pass
// their arguments on to the report data module. Those declared as procedure hand their results
// back through setzen and return an empty variant.
const bool registriert = FunktionenRegistrieren({
    {"TGetVermerkFunctionMitDatum", "LoadVermerkeVonBis", Kategorie::KelvTessil,
     "function LoadVermerkeVonBis(Const aVermerkart, aDelimiter, aStartDatum, aEndDatum: String; mitDatum: "
     "Boolean): String;",
     [](Aufruf &a) {
         // An empty date text leaves its side of the range open, so two empty texts select all
         // notes of the kind. Both texts are converted before the query is touched, so a wrong
         // date raises its error first.
         Zeitraum z;
         if (!a.text(2).isEmpty()) {
             z.vonGesetzt = true;
             z.von = tagAusText(a.text(2));
         }
         if (!a.text(3).isEmpty()) {
             // the end day at its midnight: a note with a time on that day lies after it
             z.bisGesetzt = true;
             z.bis = tagAusText(a.text(3));
         }
         return Variant(
             vermerke(a, a.text(0), a.text(1), a.wahr(4) ? DatumsForm::Kurz : DatumsForm::Ohne, z));
     }},
    {"TGetFachgruppeFunction", "GetFachgruppe", Kategorie::KelvTessil,
     "function GetFachgruppe(aFG_ID: Integer): String;",
     [](Aufruf &a) { return Variant(fachgruppe(a.zahl(0))); }},
    {"TGetVermerkFunction", "LoadVermerke", Kategorie::KelvTessil,
     "function LoadVermerke(aVermerkart, aDelimiter: String): String;",
     [](Aufruf &a) { return Variant(vermerke(a, a.text(0), a.text(1), DatumsForm::Ohne)); }},
    {"TGetVermerkFunctionEx", "LoadVermerkeEx", Kategorie::KelvTessil,
     "function LoadVermerkeEx(const aVermerkArt, aDelimiter: String; const MitDatum: Boolean): String;",
     [](Aufruf &a) {
         // With a date this function uses the field's display format, whereas LoadVermerkeVonBis
         // prints dd.MM.yyyy.
         return Variant(
             vermerke(a, a.text(0), a.text(1), a.wahr(2) ? DatumsForm::WieFeld : DatumsForm::Ohne));
     }},
    {"TGetWiederholungenFunction", "Wiederholungen", Kategorie::KelvTessil,
     "function Wiederholungen(const aSchuelerID: Integer): String;",
     [](Aufruf &a) { return Variant(BerichtsdatenModul(a).Wiederholungen(a.zahl(0))); }},
    {"TIstInSprachenfolgeFunction", "LookupSprachenfolge", Kategorie::KelvTessil,
     "Function LookupSprachenfolge(aStatistikKrz: String):Boolean;",
     [](Aufruf &a) { return Variant(inSprachenfolge(BerichtsdatenModul(a), a.text(0))); }},
    {"TFehlStundenFunction", "SummeFehlStunden", Kategorie::KelvTessil,
     "procedure SummeFehlStunden(aSchuelerID: integer; var FehlStd, uFehlStd: Integer);", summeFehlStunden},
    {"TLehrerNameFunction", "LehrerDatenLaden", Kategorie::KelvTessil,
     "procedure LehrerDatenLaden(const Kuerzel: String; var Name, Vorname, Anrede, Titel, AmtsBez: String);",
     lehrerDatenLaden},
    {"TSchulTextFunction", "SchulText", Kategorie::KelvTessil,
     "function SchulText(const Kuerzel: String): String;",
     [](Aufruf &a) { return Variant(schulText(BerichtsdatenModul(a), a.text(0))); }},
    {"TPraktikumsTageFunction", "PraktikumsTage", Kategorie::KelvTessil,
     "function PraktikumsTage( const nur_betriebsPraktikum: boolean): integer;",
     [](Aufruf &a) { return Variant(qint32(BerichtsdatenModul(a).PraktikumsTage(a.wahr(0)))); }},
    {"TLernfelderZuFachKlasseFunction", "LernfelderZuFachklasse", Kategorie::KelvTessil,
     "function LernfelderZuFachklasse( const Fachklasse_ID: integer): string;",
     [](Aufruf &a) { return Variant(BerichtsdatenModul(a).LernfelderZuFachKlasse(a.zahl(0))); }},
    {"TStatistikKuerzelAuSFachKuerzelFunction", "StatistikKuerzelAusFachKuerzel", Kategorie::KelvTessil,
     "function StatistikKuerzelAusFachKuerzel( const Fach_Krz: string): string;",
     [](Aufruf &a) { return Variant(BerichtsdatenModul(a).StatistikKuerzelAuSFachKuerzel(a.text(0))); }},
    {"TThemAProjektKursFunction", "ThemAProjektkurs", Kategorie::KelvTessil,
     "function ThemaProjektkurs: string;",
     [](Aufruf &a) { return Variant(BerichtsdatenModul(a).ThemAProjektKurs()); }},
    {"TGerNiveauAusFachKrzFunction", "GeRNiveauAusFachKrz", Kategorie::KelvTessil,
     "function GeRNiveauAusFachKrz( const Fach_Krz: string): string;",
     [](Aufruf &a) { return Variant(BerichtsdatenModul(a).GeRNiveauAuSFachKrz(a.text(0))); }},
    {"TSprachenfolgeAusFachKrzFunction", "SprachenfolgeAusFachKrz", Kategorie::KelvTessil,
     "function SprachenfolgeAusFachKrz( const Fach_Krz: string): string;",
     [](Aufruf &a) { return Variant(BerichtsdatenModul(a).SprachenfolgeAusFachKrz(a.text(0))); }},
    {"TNotenSchnittFunction", "NotenDurchschnitt", Kategorie::KelvTessil,
     "procedure NotenDurchschnitt(const aSchuelerID: Integer; var Beste, Schlechteste: Integer; var Schnitt: "
     "String);",
     notenDurchschnitt},
});

} // namespace reports::skript::nachschlagen
