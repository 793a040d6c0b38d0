// The calculated fields of the class queries (class teacher and deputy, department, site) and
// the class, grade-level and department scrolls.

#include "core/db/field.h"
#include "core/db/query.h"
#include "reports/dmreports.h"
#include "reports/rechenfelder.h"
#include "reports/reporthelpers.h"
#include "signin/settings.h"

namespace reports {

namespace {

using T = db::FieldType;

// The department fields shared by the two class queries. The last entry ends without a comma, so
// the place of use supplies it. A field added here appears in both lists.
#define ABTEILUNGSFELDER                                                                                     \
    {"AbteilungsLeiterKrz", T::String, 10}, {"AbteilungsLeiterName", T::String, 80},                         \
        {"AbteilungsLeiterVorname", T::String, 80}, {"AbteilungsLeiterAmtsbezeichnung", T::String, 40},      \
        {"AbteilungsLeiterTitel", T::String, 40}, {"AbteilungsLeiterAnrede", T::String, 20},                 \
        {"AbteilungsLeiterMW", T::String, 40}, {"AbteilungRaum", T::String, 20},                             \
        {"AbteilungDurchwahl", T::String, 20}, {"AbteilungEmail", T::String, 255},                           \
        {"AbteilungBezeichnung", T::String, 80},                                                             \
    {                                                                                                        \
        "AbteilungsLeiterEmail", T::String, 255                                                              \
    }

// The deputy's fields are called StvVorname, StvName and so on here, but StvLVorname and StvLName
// in SchKlasseFelder. Reports refer to these names, so the two lists cannot simply be merged; the
// Lehrerblock tables bridge the difference.
const RechenfeldDekl VersetzungFelder[] = {
    {"KlassenlehrerKrz", T::String, 10},
    {"LVorname", T::String, 80},
    {"LName", T::String, 80},
    {"LAnrede", T::String, 20},
    {"LTitel", T::String, 40},
    {"LAmtsBez", T::String, 40},
    {"LEmail", T::String, 255},
    {"StvKlassenlehrerKrz", T::String, 10},
    {"StvVorname", T::String, 80},
    {"StvName", T::String, 80},
    {"StvAnrede", T::String, 20},
    {"StvTitel", T::String, 40},
    {"StvAmtsBez", T::String, 40},
    {"StvEmail", T::String, 255},
    ABTEILUNGSFELDER,
    {"ASDJahrgang", T::String, 10},
};

// Compared with VersetzungFelder this adds the gender, the gendered title and the second
// salutation for both teachers, and the site.
const RechenfeldDekl SchKlasseFelder[] = {
    {"KlassenlehrerKrz", T::String, 10},
    {"LVorname", T::String, 80},
    {"LName", T::String, 80},
    {"LAnrede", T::String, 20},
    {"LTitel", T::String, 40},
    {"LAmtsBez", T::String, 40},
    {"LGeschlecht", T::String, 2},
    {"LEmail", T::String, 255},
    {"KlassenLehrerMW", T::String, 40},
    {"LAnrede2", T::String, 20},
    {"StvKlassenlehrerKrz", T::String, 10},
    {"StvLVorname", T::String, 80},
    {"StvLName", T::String, 80},
    {"StvLAnrede", T::String, 20},
    {"StvLTitel", T::String, 40},
    {"StvLAmtsBez", T::String, 40},
    {"StvLGeschlecht", T::String, 2},
    {"StVKlassenLehrerMW", T::String, 40},
    {"StvLEmail", T::String, 255},
    {"StvLAnrede2", T::String, 20},
    {"Teilstandort", T::String, 20},
    ABTEILUNGSFELDER,
};

#undef ABTEILUNGSFELDER

// The names are the same as the columns read from qryLehrerLookup, which lets
// qryKlassenLehrerCalcFields() use one name for source and target.
const RechenfeldDekl KlassenLehrerFelder[] = {
    {"Nachname", T::String, 80}, {"Vorname", T::String, 80},         {"Anrede", T::String, 20},
    {"Titel", T::String, 40},    {"Amtsbezeichnung", T::String, 40}, {"Email", T::String, 255},
};

const RechenfeldDekl AbteilungenFelder[] = {
    {"AbteilungsLeiter", T::String, 10}, {"ALName", T::String, 80}, {"ALVorname", T::String, 80},
    {"ALAmtsBez", T::String, 40},        {"AL_MW", T::String, 40},
};

const RechenfeldDekl AbtKlassenFelder[] = {
    {"Klasse", T::String, 20},
};

// Changes the exact text "Herr" to "Herrn"; "Frau", an empty text or anything else comes back as
// it is.
QString anrede2(const QString &anrede)
{
    return anrede == u"Herr" ? QStringLiteral("Herrn") : anrede;
}

} // namespace

// Declares the fields and attaches no handlers. The names must agree with those written by the
// CalcFields methods below and by the Lehrerblock tables.
void KlassenfelderDeklarieren(const TdmReports &dm)
{
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qryVersetzung")), VersetzungFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qrySchKlasse")), SchKlasseFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qryKlassenLehrer")), KlassenLehrerFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qryAbteilungen")), AbteilungenFelder);
    RechenfelderDeklarieren(dm.QueryByName(QStringLiteral("qryAbtKlassen")), AbtKlassenFelder);
}

} // namespace reports

namespace {

// The class teacher (order 1) or deputy (order 2) block of a class row: the code always, the
// rest only when there is a code.
struct Lehrerblock
{
    // The tables below fill these by position, so the order must not change. The last three belong
    // together: lehrerblockSetzen() tests geschlecht alone and then writes mw and anrede2 as well,
    // so set all three or leave all three null.
    const char *krz, *vorname, *name, *anrede, *titel, *amtsbez, *email, *geschlecht, *mw, *anrede2;
};

// The three null entries match VersetzungFelder, which declares no gender, gendered title or
// second salutation.
const Lehrerblock VersetzungKL = {"KlassenlehrerKrz", "LVorname", "LName", "LAnrede", "LTitel",
                                  "LAmtsBez",         "LEmail",   nullptr, nullptr,   nullptr};
const Lehrerblock VersetzungStv = {"StvKlassenlehrerKrz", "StvVorname", "StvName", "StvAnrede", "StvTitel",
                                   "StvAmtsBez",          "StvEmail",   nullptr,   nullptr,     nullptr};
const Lehrerblock SchKlasseKL = {"KlassenlehrerKrz", "LVorname", "LName",  "LAnrede",
                                 "LTitel",           "LAmtsBez", "LEmail", "LGeschlecht",
                                 "KlassenLehrerMW",  "LAnrede2"};
const Lehrerblock SchKlasseStv = {"StvKlassenlehrerKrz", "StvLVorname", "StvLName",  "StvLAnrede",
                                  "StvLTitel",           "StvLAmtsBez", "StvLEmail", "StvLGeschlecht",
                                  "StVKlassenLehrerMW",  "StvLAnrede2"};

} // namespace

// Writes one teacher block into the class row. The caller supplies the code because
// klassenlehrerKuerzel() can still find one where the other values are no longer available; the
// names then come out empty beside a filled code.
static void lehrerblockSetzen(TdmReports &dm, reports::FeldZugriff &F, db::Dataset &d, int klassenId,
                              int reihenfolge, const Lehrerblock &b, const QString &krz)
{
    F.setze(d, b.krz, krz);
    if (krz.isEmpty())
        return;
    // Ties class and order to the lookup, so each line below names just the column it wants.
    auto wert = [&](const char *spalte) {
        return dm.KlassenlehrerWert(klassenId, reihenfolge, QString::fromLatin1(spalte));
    };
    F.setze(d, b.vorname, wert("Vorname"));
    F.setze(d, b.name, wert("Nachname"));
    const QString anrede = wert("Anrede");
    F.setze(d, b.anrede, anrede);
    F.setze(d, b.titel, wert("Titel"));
    F.setze(d, b.amtsbez, wert("Amtsbezeichnung"));
    // Without settings loaded, the column Email is used.
    const bool dienstlich = TessilSettings && TessilSettings->FEmailDaten.DienstlicheMailAdresseBenutzen;
    F.setze(d, b.email, wert(dienstlich ? "EmailDienstlich" : "Email"));
    // The tables for qryVersetzung have null here and end with the email address.
    if (b.geschlecht) {
        const QString g = wert("Geschlecht");
        F.setze(d, b.geschlecht, g);
        F.setze(d, b.mw, TdmReports::GeschlechtsEndung(g, QStringLiteral("Klassenlehrer")));
        F.setze(d, b.anrede2, reports::anrede2(anrede));
    }
}

// Finds the code in two steps: first through KlassenlehrerWert(), then directly in the tables if
// that gave nothing. The order number is 1 for the class teacher and 2 for the deputy.
QString TdmReports::klassenlehrerKuerzel(int klassenId, int reihenfolge)
{
    const QString krz = KlassenlehrerWert(klassenId, reihenfolge, QStringLiteral("Kuerzel"));
    // A class ID of 0 returns the empty code without the extra statement. A row whose ID field
    // yields 0 therefore costs no database access here.
    if (!krz.isEmpty() || klassenId == 0)
        return krz;
    // a teacher who is no longer visible keeps the code on the class; the names stay empty
    const auto rows = adHoc(QStringLiteral("select L.Kuerzel from KlassenLehrer KL, K_Lehrer L where "
                                           "KL.Klassen_ID=:K and KL.Reihenfolge=:R and L.ID=KL.Lehrer_ID"),
                            {{QStringLiteral("K"), klassenId}, {QStringLiteral("R"), reihenfolge}});
    // No assignment gives an empty code, which makes lehrerblockSetzen() stop after writing it.
    return rows.isEmpty() ? QString() : rows.first().value(0).toString();
}

// Fills a row of qryVersetzung: both teacher blocks, the department fields, then the grade level's
// ASD code, looked up through Jahrgang_ID.
void TdmReports::qryVersetzungCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    const int id = F.zahl(d, "ID");
    lehrerblockSetzen(*this, F, d, id, 1, VersetzungKL, klassenlehrerKuerzel(id, 1));
    lehrerblockSetzen(*this, F, d, id, 2, VersetzungStv, klassenlehrerKuerzel(id, 2));
    abteilungFelder(d, id);
    if (const db::Field *jg = F(d, "Jahrgang_ID"))
        F.setze(d, "ASDJahrgang",
                m_nachschlagen->text(QueryByName(QStringLiteral("qryJahrgaenge")), QStringLiteral("ID"),
                                     jg->value(), QStringLiteral("ASDJahrgang")));
}

// Fills a row of qrySchKlasse with the larger teacher blocks, the site and the department fields.
// The lines for LAnrede2 and StvLAnrede2 read back what the block has just written, so they have
// to come after it.
void TdmReports::qrySchKlasseCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    const int id = F.zahl(d, "ID");
    lehrerblockSetzen(*this, F, d, id, 1, SchKlasseKL, klassenlehrerKuerzel(id, 1));
    // the accusative salutation also for an empty one
    F.setze(d, "LAnrede2", reports::anrede2(F.text(d, "LAnrede")));
    lehrerblockSetzen(*this, F, d, id, 2, SchKlasseStv, klassenlehrerKuerzel(id, 2));
    // As for the class teacher: the block returns early when there is no deputy, and this line
    // still writes the second salutation.
    F.setze(d, "StvLAnrede2", reports::anrede2(F.text(d, "StvLAnrede")));
    // The site's short name is found through the address mark, not through an ID.
    if (const db::Field *m = F(d, "AdrMerkmal"))
        F.setze(d, "Teilstandort",
                m_nachschlagen->text(QueryByName(QStringLiteral("qryTSO")), QStringLiteral("AdrMerkmal"),
                                     m->value(), QStringLiteral("Kuerzel")));
    abteilungFelder(d, id);
}

// Looks the teacher up by code, since that is what the row provides; without a Kuerzel field
// nothing is written.
void TdmReports::qryKlassenLehrerCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    const db::Field *krz = F(d, "Kuerzel");
    if (!krz)
        return;
    db::Query *l = QueryByName(QStringLiteral("qryLehrerLookup"));
    // Each name serves both as the column to read and as the field to write. A further field needs
    // an entry here and in KlassenLehrerFelder.
    for (const char *f : {"Nachname", "Vorname", "Anrede", "Titel", "Amtsbezeichnung", "Email"})
        F.setze(d, f,
                m_nachschlagen->text(l, QStringLiteral("Kuerzel"), krz->value(), QString::fromLatin1(f)));
}

// The department list's head from the head's teacher row, the department's classes by name.
void TdmReports::qryAbteilungenCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
    const db::Field *leiter = F(d, "AbteilungsLeiter_ID");
    // A department without a head leaves all five fields unwritten.
    if (!leiter || leiter->isNull())
        return;
    db::Query *l = QueryByName(QStringLiteral("qryLehrerLookup"));
    const QVariant id = leiter->value();
    F.setze(d, "AbteilungsLeiter", N.textL(l, "ID", id, "Kuerzel"));
    F.setze(d, "ALName", N.textL(l, "ID", id, "Nachname"));
    F.setze(d, "ALVorname", N.textL(l, "ID", id, "Vorname"));
    F.setze(d, "ALAmtsBez", N.textL(l, "ID", id, "Amtsbezeichnung"));
    const QString g = N.textL(l, "ID", id, "Geschlecht");
    // The title is written when a gender is recorded; otherwise AL_MW is left alone instead of
    // passing an empty text to GeschlechtAlsText().
    if (!g.isEmpty())
        F.setze(d, "AL_MW", GeschlechtAlsText(g));
}

// The row holds the class ID, and the class name comes from qryAlleKlassen.
void TdmReports::qryAbtKlassenCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    if (const db::Field *k = F(d, "Klassen_ID"))
        F.setze(
            d, "Klasse",
            m_nachschlagen->textL(QueryByName(QStringLiteral("qryAlleKlassen")), "ID", k->value(), "Klasse"));
}

// Brings the detail queries in line with the class row that is current in qryVersetzung. Queries
// that are not open are left alone, so a report pays just for the details it uses. One try block
// surrounds everything, so a failure in an early query also skips those after it.
void TdmReports::VersetzungWechsel()
{
    try {
        db::Query *v = QueryByName(QStringLiteral("qryVersetzung"));
        // Without an open query and a current row there is no class ID to pass on, and the details
        // keep their last state.
        if (!v || !v->isActive() || v->isEmpty())
            return;
        const int id = v->fieldByName(QStringLiteral("ID"))->asInteger();
        const QString dmr = QStringLiteral("DMR");
        if (IsActiveDataset(QueryByName(QStringLiteral("qryAllgAdresseZurKlasse"))))
            m_holder->SetParamValues(QueryByName(QStringLiteral("qryAllgAdresseZurKlasse")), dmr, {id}, true);
        // The student list follows the class just in the class pipeline; in the others it keeps
        // the statement it has.
        if (FMainPipeline == mplKlassen && IsActiveDataset(qrySchueler())) {
            // Takes over the select part of the user's statement and replaces its conditions and
            // sorting: the students are then those of this class, sorted by surname and first
            // name.
            const QString select = reports::SplitUserStatement(FUsersQLText).selectPart;
            // the class ID goes in as a bound value
            const QString sql =
                adjustStudents(select + QStringLiteral(" WHERE SchuelerLernabschnittsdaten.Klassen_ID=$"
                                                       " order by Schueler.Name, Schueler.Vorname"));
            // The text has to be set before the value, because the new statement brings the
            // placeholder that the class ID fills.
            m_holder->SetSQL(dmr, QStringLiteral("qrySchueler"), sql, QStringLiteral("I"));
            m_holder->SetParamValues(qrySchueler(), dmr, {id}, true);
        }
        // Both teacher queries take two values in this order: the class ID, then FSJA_ID_Aktuell.
        for (const char *name : {"qryKlassenLehrer", "qryKlassenLehrer_mit_Faechern"}) {
            db::Query *q = QueryByName(QString::fromLatin1(name));
            if (IsActiveDataset(q))
                m_holder->SetParamValues(q, dmr, {id, FSJA_ID_Aktuell}, true);
        }
    } catch (...) {
        // a failing detail leaves the report without those rows; the store reported it
    }
}

// Passes the current grade level's ID to qryJahrgangsLehrer. This happens if that query is open
// and qryJahrgaenge stands on a row. An exception ends here, so scrolling goes on.
void TdmReports::JahrgangWechsel()
{
    try {
        db::Query *q = QueryByName(QStringLiteral("qryJahrgangsLehrer"));
        db::Query *jg = QueryByName(QStringLiteral("qryJahrgaenge"));
        // The detail query is tested first; if it is not open, the grade-level query is not
        // touched at all.
        if (IsActiveDataset(q) && jg->isActive() && !jg->isEmpty())
            m_holder->SetParamValues(q, QStringLiteral("DMR"),
                                     {jg->fieldByName(QStringLiteral("ID"))->asInteger()}, true);
    } catch (...) {
    }
}

// The same pattern for departments: the current row of qryAbteilungen decides which classes
// qryAbtKlassen lists.
void TdmReports::AbteilungWechsel()
{
    try {
        db::Query *q = QueryByName(QStringLiteral("qryAbtKlassen"));
        db::Query *abt = QueryByName(QStringLiteral("qryAbteilungen"));
        // An empty department list has no ID to read, so the class query then keeps its previous
        // value.
        if (IsActiveDataset(q) && abt->isActive() && !abt->isEmpty())
            m_holder->SetParamValues(q, QStringLiteral("DMR"),
                                     {abt->fieldByName(QStringLiteral("ID"))->asInteger()}, true);
    } catch (...) {
    }
}
