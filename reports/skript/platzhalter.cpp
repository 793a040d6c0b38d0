// Standard placeholders of the report scripts: ReplaceDefault, ReplaceStandardVar, ReplaceText.

#include "reports/skript/platzhalter.h"

#include <array>
#include <memory>

#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/textfunctions.h"
#include "formula/parsererrors.h"
#include "reports/dmreports.h"
#include "reports/skript/skriptfunktionen.h"

namespace reports::skript::platzhalter {

// Tells wert() which of its two datasets to read, the student's or the guardian's.
enum class Quelle { Schueler, Erzieher };

// One placeholder and where its value comes from. The strings are literals, so an entry owns
// nothing.
struct Eintrag
{
    const char16_t *name;
    const char *feld; // null: PLZ, a blank and Ortsname
    Quelle quelle;
};

// The 15 of the table, numbered by position; "$_Klasse$" is known to ReplaceDefault only.
const Eintrag Tabelle[] = {
    {u"$_Name$", "Name", Quelle::Schueler},
    {u"$_Vorname$", "Vorname", Quelle::Schueler},
    {u"$_Name_Vorname$", "NameVorname", Quelle::Schueler},
    {u"$_Vorname_Name$", "VornameName", Quelle::Schueler},
    {u"$_Anrede$", "Anrede", Quelle::Schueler},
    {u"$_ER_ODER_SIE$", "ErSie", Quelle::Schueler},
    {u"$_SOHN_ODER_TOCHTER$", "SohnOderTochter", Quelle::Schueler},
    {u"$_ADRESSAnrede$", "AdressAnrede", Quelle::Schueler},
    {u"$_Strasse$", "Strasse", Quelle::Schueler},
    {u"$_PLZ_Ort$", nullptr, Quelle::Schueler},
    {u"$_ERZ_ADRESSAnrede$", "BriefAnrede", Quelle::Erzieher},
    {u"$_ERZ_FORMALEAnrede$", "FormaleAnrede", Quelle::Erzieher},
    {u"$_ERZ_VornameN_UND_Name$", "VornamenUndName", Quelle::Erzieher},
    {u"$_ERZ_Strasse$", "ErzStrasse", Quelle::Erzieher},
    {u"$_ERZ_PLZ_Ort$", nullptr, Quelle::Erzieher},
};
// The position in Tabelle is also the number in the name=number lines. A row put in between shifts
// every later number and the split at 10 in standard().
constexpr int TabellenGroesse = int(std::size(Tabelle));
// Kept out of Tabelle so that tabellenZeilen() does not list it; asked for by name in
// ReplaceStandardVar it therefore throws.
const Eintrag Klasse = {u"$_Klasse$", "Klasse", Quelle::Schueler};

// ReplaceDefault's order: the student's ten, "$_Klasse$", the guardian's five.
constexpr int AnzahlStandard = TabellenGroesse + 1;
// Maps k from 0 to 15 to an entry: 0 to 9 are Tabelle[0] to Tabelle[9], 10 is Klasse, and 11 to 15
// are Tabelle[10] to Tabelle[14]. So k = 11 gives "$_ERZ_ADRESSAnrede$". The 10 is the count of
// student rows and has to change with it.
const Eintrag &standard(int k)
{
    return k < 10 ? Tabelle[k] : k == 10 ? Klasse : Tabelle[k - 1];
}

// The placeholder names with and without the "_" after the first "$", made once.
struct Namen
{
    std::array<QString, AnzahlStandard> mit, ohne;
    Namen()
    {
        for (int k = 0; k < AnzahlStandard; ++k) {
            mit[size_t(k)] = QString::fromUtf16(standard(k).name);
            // Index 1 is the "_" right after the first "$": "$_PLZ_Ort$" becomes "$PLZ_Ort$", with
            // the inner "_" kept.
            ohne[size_t(k)] = QString(mit[size_t(k)]).remove(1, 1);
        }
    }
};
const Namen &namen()
{
    static const Namen n;
    return n;
}

// Lives for the program run; made at start or on first use (tests without a program start).
std::unique_ptr<QStringList> tabelle;

// Builds the lines when there are none and returns the shared list. The reference is valid until
// tabelleFreigeben(); a later call builds the list again.
QStringList &tabellenZeilen()
{
    if (!tabelle) {
        tabelle = std::make_unique<QStringList>();
        for (int k = 0; k < TabellenGroesse; ++k)
            *tabelle << QString::fromUtf16(Tabelle[k].name) + QLatin1Char('=') + QString::number(k);
    }
    return *tabelle;
}

void tabelleAnlegen()
{
    tabellenZeilen();
}

void tabelleFreigeben()
{
    tabelle.reset();
}

// Returns q itself once it is open. A null q throws EConvertError with the given name, a failed
// open throws the query's own error text. A query that is already active is not opened again.
db::Query *geoeffnet(db::Query *q, const char *name)
{
    if (!q)
        throw formula::EConvertError(
            QStringLiteral("Die Abfrage %1 der Berichtsdaten fehlt.").arg(QLatin1String(name)));
    if (!q->isActive() && !q->open())
        throw formula::Exception(q->lastError());
    return q;
}

// No record and no such field both give an empty text, so the placeholder vanishes from the letter
// instead of stopping the report.
QString feldText(const db::Dataset *d, const char *feld)
{
    if (d->isEmpty())
        return {};
    const db::Field *f = d->findField(QLatin1String(feld));
    return f ? f->asString() : QString();
}

QString wert(const Eintrag &e, const db::Dataset *schueler, const db::Dataset *erzieher)
{
    const db::Dataset *d = e.quelle == Quelle::Schueler ? schueler : erzieher;
    if (e.feld)
        return feldText(d, e.feld);
    // The blank is added in any case: without a record the value is a single blank, not an empty
    // text.
    return feldText(d, "PLZ") + QLatin1Char(' ') + feldText(d, "Ortsname");
}

// The initialiser registers the functions during static initialisation. ReplaceText may hand on a
// null data module because TextErsetzen() needs it in one case only; the other two functions
// dereference it and so check first.
const bool registriert = FunktionenRegistrieren({
    {"TReplaceTextfunction", "ReplaceText", Kategorie::KelvAllgemein,
     "function ReplaceText(aSourceText, aSearchText, aReplaceText: String): String;",
     [](Aufruf &a) { return formula::Variant(TextErsetzen(a.lauf().daten, a.text(0), a.text(1), a.text(2))); }},
    {"TReplaceDefaultFunction", "ReplaceDefault", Kategorie::KelvTessil,
     "function ReplaceDefault(aText: String): String;",
     [](Aufruf &a) {
         if (!a.lauf().daten)
             throw formula::EConvertError(QStringLiteral("ReplaceDefault: Die Berichtsdaten sind nicht verfügbar."));
         return formula::Variant(StandardPlatzhalterErsetzen(*a.lauf().daten, a.text(0)));
     }},
    {"TReplaceDefaultVarFunction", "ReplaceStandardVar", Kategorie::KelvTessil,
     "function ReplaceStandardVar(aText, aStandardVar: String): String;",
     [](Aufruf &a) {
         if (!a.lauf().daten)
             throw formula::EConvertError(
                 QStringLiteral("ReplaceStandardVar: Die Berichtsdaten sind nicht verfügbar."));
         return formula::Variant(StandardPlatzhalterErsetzen(*a.lauf().daten, a.text(0), a.text(1)));
     }},
});

// Both functions can run repeatedly: creating does nothing when the list exists, and releasing an
// empty pointer has no effect.
const bool zustand = FamilienZustandRegistrieren(&tabelleAnlegen, &tabelleFreigeben);

} // namespace reports::skript::platzhalter

namespace reports::skript {

// Returns a copy, which stays valid after the table is released.
QStringList StandardPlatzhalter()
{
    return platzhalter::tabellenZeilen();
}

QString StandardPlatzhalterErsetzen(TdmReports &daten, const QString &text)
{
    using namespace platzhalter;
    const db::Query *schueler = geoeffnet(daten.qrySchueler(), "qrySchueler");
    // With no current student the sex code is 0, and the field is not touched.
    const int geschlecht = schueler->isEmpty() ? 0 : schueler->fieldByName(QStringLiteral("Geschlecht"))->asInteger();
    // Opened even when the text holds no guardian placeholder, so a failure here throws for any
    // text.
    const db::Query *erzieher = geoeffnet(daten.qrySchErzAdr(), "qrySchErzAdr");
    // values are read only for the placeholders the text holds
    std::array<QString, AnzahlStandard> werte;
    // A flag of its own is needed because an empty text is a valid value and cannot mean "not read
    // yet".
    std::array<bool, AnzahlStandard> gelesen{};
    QString out = text;
    const Namen &n = namen();
    // First all names with "_", then all without. Each replacement works on the result of the ones
    // before. The closing "$" keeps "$_Name$" from matching inside "$_Name_Vorname$".
    for (const auto *liste : {&n.mit, &n.ohne}) {
        for (int k = 0; k < AnzahlStandard; ++k) {
            const QString &name = (*liste)[size_t(k)];
            if (!out.contains(name, Qt::CaseInsensitive))
                continue;
            // A text with both "$_Name$" and "$Name$" reads the field once; the second pass reuses
            // the value.
            if (!gelesen[size_t(k)]) {
                werte[size_t(k)] = wert(standard(k), schueler, erzieher);
                gelesen[size_t(k)] = true;
            }
            out.replace(name, werte[size_t(k)], Qt::CaseInsensitive);
        }
    }
    // Comes last, so gender alternatives inside inserted values are resolved too.
    return ResolveGenderVariants(out, geschlecht);
}

QString StandardPlatzhalterErsetzen(TdmReports &daten, const QString &text, const QString &name)
{
    using namespace platzhalter;
    // Both queries are opened before the name is looked up, so a query error comes ahead of an
    // unknown name.
    const db::Query *schueler = geoeffnet(daten.qrySchueler(), "qrySchueler");
    const db::Query *erzieher = geoeffnet(daten.qrySchErzAdr(), "qrySchErzAdr");
    int nummer = -1;
    for (const QString &zeile : tabellenZeilen()) {
        const qsizetype gleich = zeile.indexOf(QLatin1Char('='));
        // The whole name has to match, capitals aside. "$Name$" without the "_" is not found here,
        // unlike in ReplaceDefault.
        if (QStringView(zeile).left(gleich).compare(name, Qt::CaseInsensitive) == 0) {
            // The number after "=" leads back to the entry: "$_PLZ_Ort$=9" gives Tabelle[9].
            nummer = QStringView(zeile).mid(gleich + 1).toInt();
            break;
        }
    }
    // as the value of a missing name: an empty number
    if (nummer < 0 || nummer >= TabellenGroesse)
        throw formula::EConvertError(QStringLiteral("'' is not a valid integer value"));
    const Eintrag &e = Tabelle[nummer];
    return QString(text).replace(QString::fromUtf16(e.name), wert(e, schueler, erzieher), Qt::CaseInsensitive);
}

QString TextErsetzen(TdmReports *daten, const QString &quelle, const QString &such, const QString &ersatz)
{
    if (!such.isEmpty() || !ersatz.isEmpty()) {
        // An empty search text would match at every position, so the source goes back unchanged.
        if (such.isEmpty())
            return quelle;
        // The source decides about escaping, not the replacement, since the result has the
        // source's format.
        const QString einzusetzen = IsRtfText(quelle) ? RtfUnicodeEscape(ersatz) : ersatz;
        return QString(quelle).replace(such, einzusetzen, Qt::CaseInsensitive);
    }
    // Only this case uses the data module, so a null pointer is no error as long as a search or
    // replacement text is given.
    if (!daten)
        throw formula::EConvertError(QStringLiteral("ReplaceText: Die Berichtsdaten sind nicht verfügbar."));
    return daten->ErsetzeGeschlechtsUndVolljaehrigkeitsPlatzhalter(quelle);
}

} // namespace reports::skript
