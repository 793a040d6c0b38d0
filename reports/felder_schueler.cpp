// The calculated fields of the main student query: catalogue texts, previous and next school,
// kindergarten, address blocks, salutations and the gendered words of letters, the age.

#include <QDate>
#include <QDateTime>
#include <array>
#include <string_view>
#include <vector>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/schoolfunctions.h"
#include "reports/dmreports.h"
#include "reports/rechenfelder.h"
#include "signin/settings.h"

namespace reports {

namespace {

using T = db::FieldType;

// In the order in which they are computed.
constexpr RechenfeldDekl SchuelerFelder[] = {
    {"PruefOrdnungText", T::String, 255},
    {"Foerderschwerpunkt", T::String, 80},
    {"FoerderschwerpunktASD", T::String, 10},
    {"FoerderschwerpunktASDText", T::String, 255},
    {"Foerderschwerpunkt2", T::String, 80},
    {"Foerderschwerpunkt2ASD", T::String, 10},
    {"Foerderschwerpunkt2ASDText", T::String, 255},
    {"ASDSchulgliederungLang", T::String, 255},
    {"ASDSchulform", T::String, 10},
    {"ASDJahrgang", T::String, 10},
    {"InternJahrgang", T::String, 20},
    {"Schwerpunkt", T::String, 80},
    {"Jahrgang", T::Integer, 0},
    {"Fachklasse", T::String, 255},
    {"FachklassenKennung", T::String, 20},
    {"AktuellerBeruf", T::String, 255},
    {"DQR_Niveau", T::String, 10},
    {"Berufsebene1", T::String, 255},
    {"Berufsebene2", T::String, 255},
    {"Berufsebene3", T::String, 255},
    {"Ortsteil", T::String, 80},
    {"AktSchuljahr", T::Integer, 0},
    {"AktAbschnitt", T::Integer, 0},
    {"SekStufe", T::String, 20},
    {"Sportbefreiung", T::String, 80},
    {"FahrschuelerArt", T::String, 80},
    {"Haltestelle", T::String, 80},
    {"HaltestelleAbk", T::String, 80},
    {"Entfernung_Haltestelle_zur_Schule", T::String, 20},
    {"LSName", T::String, 255},
    {"LSSchulformBezeichnung", T::String, 255},
    {"LSStrasse", T::String, 255},
    {"LSPLZ", T::String, 10},
    {"LSort", T::String, 80},
    {"LSTelefon", T::String, 40},
    {"LSSchulleiter", T::String, 80},
    {"LSKuerzel", T::String, 40},
    {"LSKurzBez", T::String, 80},
    {"LSFax", T::String, 40},
    {"LSEMail", T::String, 255},
    {"LSSchulNrKelv", T::String, 10},
    {"ZSSchulformBezeichnung", T::String, 255},
    {"ZSName", T::String, 255},
    {"ZSStrasse", T::String, 255},
    {"ZSPLZ", T::String, 10},
    {"ZSort", T::String, 80},
    {"ZSTelefon", T::String, 40},
    {"ZSSchulleiter", T::String, 80},
    {"ZSKurzBez", T::String, 80},
    {"ZSEMail", T::String, 255},
    {"ZSSchulNrKelv", T::String, 10},
    {"KG_Bezeichnung", T::String, 255},
    {"KG_PLZ", T::String, 10},
    {"KG_Ort", T::String, 80},
    {"KG_Strasse", T::String, 255},
    {"KG_Telefon", T::String, 40},
    {"KG_EMail", T::String, 255},
    {"KG_Bemerkung", T::String, 255},
    {"StatusText", T::String, 80},
    {"Ubergang_JG5_Text", T::String, 255},
    {"ErstESF_SI_Text", T::String, 255},
    {"VerkehrsspracheFamilieText", T::String, 255},
    {"GeburtslandSchuelerText", T::String, 255},
    {"GeburtslandVaterText", T::String, 255},
    {"GeburtslandMutterText", T::String, 255},
    {"ReligionZeugnisBez", T::String, 255},
    {"EinschulungsartASD_Text", T::String, 255},
    {"ReligionAbk", T::String, 80},
    {"Konfession", T::String, 80},
    {"OrtAbk", T::String, 80},
    {"Ortsname", T::String, 80},
    {"PLZ", T::String, 10},
    {"Kreis", T::String, 80},
    {"StaatAbk", T::String, 80},
    {"StaatAbk2", T::String, 80},
    {"AusweisID", T::String, 40},
    {"Alter", T::Integer, 0},
    {"VornameName", T::String, 255},
    {"NameVorname", T::String, 255},
    {"PLZ_Ort", T::String, 255},
    {"MediaID", T::String, 40},
    {"SchuljahrText", T::String, 20},
    {"SchuljahrUndAbschnittText", T::String, 80},
    {"Entlassjahrgang", T::String, 10},
    {"EntlassjahrgangIntern", T::String, 20},
    {"LSBriefAdresse", T::WideMemo, 0},
    {"ZSBriefAdresse", T::WideMemo, 0},
    {"EntlassartText", T::String, 255},
    {"LSEntlassArtText", T::String, 255},
    {"AllgHerkunft", T::String, 255},
    {"Strasse", T::String, 255},
    {"ErSie", T::String, 10},
    {"Anrede", T::String, 10},
    {"AdressAnrede", T::String, 10},
    {"FormaleAnrede", T::String, 255},
    {"SohnOderTochter", T::String, 20},
    {"GeschlechtMW", T::String, 20},
    {"SohnOderTocherNominativ", T::String, 20},
    {"SohnOderTocherDativ", T::String, 20},
    {"SohnOderTocherGenitiv", T::String, 20},
    {"SohnOderTocherAkkusativ", T::String, 20},
    {"ErSieKlein", T::String, 10},
    {"SeineIhre", T::String, 10},
    {"SchuelerIn", T::String, 20},
    {"um_nom", T::String, 5},
    {"um_dat", T::String, 5},
    {"um_gen", T::String, 5},
    {"um_akk", T::String, 5},
    {"GeburtsJahrgang", T::Integer, 0},
    {"NichtDeutsch", T::Boolean, 0},
    {"BriefAdresse", T::WideMemo, 0},
    {"StandardEMail", T::String, 255},
    {"OrganisationsForm", T::String, 255},
    {"EinschulungsArt", T::String, 255},
    // declared and never computed
    {"JahrgangsKrz", T::String, 20},
    {"DVEinwilligung", T::String, 255},
    {"InitialKennwOrt", T::String, 255},
};

// The student's own fields that the calculation reads.
constexpr const char *Quellfelder[] = {
    "PruefOrdnung",       "Foerderschwerpunkt_ID", "Foerderschwerpunkt2_ID", "ASDSchulgliederung",
    "Jahrgang_ID",        "Schwerpunkt_ID",        "Geschlecht",             "Fachklasse_ID",
    "Ortsteil_ID",        "Schuljahresabschnitts_ID", "Sportbefreiung_ID",   "Fahrschueler_ID",
    "Haltestelle_ID",     "LSSchulNr",             "SchulwechselNr",         "Kindergarten_ID",
    "Status",             "Uebergangsempfehlung_JG5", "ErsteSchulform_SI",   "VerkehrsspracheFamilie",
    "GeburtslandSchueler", "GeburtslandVater",     "GeburtslandMutter",      "Religion_ID",
    "EinschulungsartASD", "Ort_ID",                "StaatKrz",               "StaatKrz2",
    "ID",                 "Geburtsdatum",          "Vorname",                "Name",
    "Entlassjahrgang_ID", "Entlassart",            "LSEntlassArt",           "LSSchulform",
    "LSSchulformSIM",     "Strassenname",          "HausNr",                 "HausNrZusatz",
    "Email",              "SchulEmail",            "OrgFormKrz",             "Einschulungsart_ID",
};

// Counts the declared but uncomputed entries too, because the source fields are numbered directly
// behind the whole first table.
constexpr size_t AnzahlRechenfelder = std::size(SchuelerFelder);
// The size of the index array in Schuelerquellen; an entry added to either table enlarges it
// without further changes.
constexpr size_t AnzahlFelder = AnzahlRechenfelder + std::size(Quellfelder);

// The position of a field in the two tables, fixed at compile time: an unknown name does not build.
consteval int P(std::string_view name)
{
    // The calculated fields are searched first, so a name present in both tables would mean the
    // calculated one. The comparison is exact, including upper and lower case.
    for (size_t i = 0; i < AnzahlRechenfelder; ++i)
        if (std::string_view(SchuelerFelder[i].name) == name)
            return int(i);
    // Source fields continue the numbering: "PruefOrdnung", the first of them, gets the position
    // AnzahlRechenfelder, while "PruefOrdnungText" has position 0.
    for (size_t i = 0; i < std::size(Quellfelder); ++i)
        if (std::string_view(Quellfelder[i]) == name)
            return int(AnzahlRechenfelder + i);
    // A throw reached during compile-time evaluation is an error, which is how a misspelt name
    // stops the build.
    throw "unknown field";
}

// The reverse of P, used at run time to find the field for a position. It expects a position below
// AnzahlFelder and does not check it.
const char *Feldname(size_t position)
{
    return position < AnzahlRechenfelder ? SchuelerFelder[position].name
                                         : Quellfelder[position - AnzahlRechenfelder];
}

// The words of letters by sex (3 male, 4 female) and age, made values once.
struct Geschlechtsworte
{
    // A position as returned by P, not an index into the dataset; the setter translates it.
    int feld;
    QVariant m;
    QVariant w;
};

// Built on the first call and then shared, so the loop over the words neither converts text nor
// searches names for each student.
const std::vector<Geschlechtsworte> &Worte()
{
    static const std::vector<Geschlechtsworte> worte = [] {
        const struct
        {
            int feld;
            const char *m, *w;
        } tabelle[] = {
            {P("SohnOderTochter"), "Sohn", "Tochter"},
            {P("SohnOderTocherNominativ"), "Ihr Sohn", "Ihre Tochter"},
            {P("SohnOderTocherDativ"), "Ihrem Sohn", "Ihrer Tochter"},
            {P("SohnOderTocherGenitiv"), "Ihres Sohnes", "Ihrer Tochter"},
            {P("SohnOderTocherAkkusativ"), "Ihren Sohn", "Ihre Tochter"},
            {P("ErSieKlein"), "er", "sie"},
            {P("SeineIhre"), "seine", "ihre"},
            {P("SchuelerIn"), "Schüler", "Schülerin"},
            {P("um_nom"), "", "e"},
            {P("um_dat"), "em", "er"},
            {P("um_gen"), "es", "er"},
            {P("um_akk"), "en", "e"},
        };
        std::vector<Geschlechtsworte> out;
        // The words contain umlauts, as in "Schüler", so the conversion has to be fromUtf8;
        // fromLatin1 would turn each of them into two characters.
        for (const auto &t : tabelle)
            out.push_back({t.feld, QVariant(QString::fromUtf8(t.m)), QVariant(QString::fromUtf8(t.w))});
        return out;
    }();
    return worte;
}

const QString CRLF = QStringLiteral("\r\n");

} // namespace

void SchuelerfelderDeklarieren(db::Dataset *q)
{
    RechenfelderDeklarieren(q, SchuelerFelder);
}

} // namespace reports

// Lets the handlers of the detail queries read a column of the student query's current row. The
// value belongs to whatever student that query stands on at the moment of the call.
QString TdmReports::feldAusSchueler(const char *feld)
{
    db::Query *s = qrySchueler();
    // A missing, closed or empty query and an unknown field all give an empty text, which callers
    // that use toInt() see as 0.
    if (!s || !s->isActive() || s->isEmpty())
        return QString();
    const db::Field *f = s->findField(QString::fromLatin1(feld));
    return f ? f->asString() : QString();
}

// Holds what qrySchuelerCalcFields would otherwise have to find or compute again for every
// student: the lookup queries, the field indexes, and the last results for school year, stage and
// current day. Each cached result is stored with the values it depends on, and those are compared
// before it is used again.
struct TdmReports::Schuelerquellen
{
    db::Query *foerder2 = nullptr, *schulformen = nullptr, *jahrgaenge = nullptr, *schwerpunkt = nullptr,
              *fachklassen = nullptr, *ortsteile = nullptr, *sja = nullptr, *sport = nullptr,
              *fahrschueler = nullptr, *haltestellen = nullptr, *schulen = nullptr, *kindergarten = nullptr,
              *religion = nullptr, *orte = nullptr, *schule = nullptr, *einschulungsart = nullptr;
    reports::FeldZugriff schulfelder;
    // field indexes by table position, resolved once per field list
    const db::Dataset *feldDataset = nullptr;
    // Count, first field and dataset address together identify the field list for which index was
    // filled; -1 matches no list, so the first call fills it.
    int feldAnzahl = -1;
    const db::Field *erstesFeld = nullptr;
    // Position from P to index in the dataset, with -1 for a field the dataset does not have. All
    // access in qrySchuelerCalcFields goes through this array.
    std::array<int, reports::AnzahlFelder> index{};
    // the school-year texts of the last row (most rows share them)
    int jahr = -1, abschnitt = -1;
    // abschnittBez belongs to the key together with jahr and abschnitt; the other two are the
    // results.
    QString abschnittBez, schuljahrText, schuljahrUndAbschnitt;
    // stage codes by grade level and section, valid while the level's stage text stays
    struct Stufe
    {
        // sekStufe and endAb are the inputs that were valid when code was computed; they are
        // compared on every use.
        QString sekStufe;
        int endAb = 0;
        QString code;
    };
    // The key packs the grade level's ID and the section into one number; the loop-free lookup
    // replaces a call of SekStufenCode per student.
    QHash<qint64, Stufe> stufen;
    // today, while the clock stays within that day
    QDate heuteDatum;
    // The end lies before the start, so the first call of heute() cannot take the empty date for a
    // valid one.
    qint64 heuteVon = 0, heuteBis = -1;

    // Searches the names only when the dataset or its field list has changed. A change is
    // recognised by the address, the number of fields or the first field, so a rebuilt list has to
    // differ in one of them.
    void feldindexe(db::Dataset &d)
    {
        // A dataset without fields gives a null pointer here, which keeps field(0) from being
        // called on an empty list.
        const db::Field *first = d.fieldCount() > 0 ? d.field(0) : nullptr;
        if (&d == feldDataset && d.fieldCount() == feldAnzahl && first == erstesFeld)
            return;
        for (size_t i = 0; i < reports::AnzahlFelder; ++i) {
            const db::Field *f = d.findField(QString::fromLatin1(reports::Feldname(i)));
            index[i] = f ? f->index() : -1;
        }
        feldDataset = &d;
        feldAnzahl = d.fieldCount();
        erstesFeld = first;
    }

    // Reads the clock on each call but asks for the date only outside the remembered day, so a
    // report running past midnight continues with the new date.
    QDate heute()
    {
        const qint64 jetzt = QDateTime::currentMSecsSinceEpoch();
        if (jetzt < heuteVon || jetzt >= heuteBis) {
            heuteDatum = QDate::currentDate();
            heuteVon = heuteDatum.startOfDay().toMSecsSinceEpoch();
            // Taken from the start of the next day instead of adding 24 hours, because a day with
            // a clock change is shorter or longer.
            heuteBis = heuteDatum.addDays(1).startOfDay().toMSecsSinceEpoch();
        }
        return heuteDatum;
    }
};


// Runs once per student row. It first sets up the cached sources and small helpers, then works
// from catalogue texts through schools, addresses and dates to the salutations and the letter
// address. Later steps use results of earlier ones, such as the grade level, town, age and street,
// so the blocks cannot be reordered freely. At the end it sets two members that describe the
// student for other code.
void TdmReports::qrySchuelerCalcFields(db::Dataset &d)
{
    using reports::P;
    reports::Nachschlagen &N = *m_nachschlagen;
    // The queries are found by name only while m_schuelerquellen is empty. The plain pointers are
    // then kept, so exchanging one of these query objects requires m_schuelerquellen to be reset
    // as well.
    if (!m_schuelerquellen) {
        auto q = std::make_shared<Schuelerquellen>();
        auto byName = [this](const char *n) { return QueryByName(QString::fromLatin1(n)); };
        q->foerder2 = byName("qryFoerderschweRPunkt");
        q->schulformen = byName("qryEigeneSchule_Schulformen");
        q->jahrgaenge = byName("qryJahrgaenge");
        q->schwerpunkt = byName("qrySchweRPunkt");
        q->fachklassen = byName("qryEigeneSchuleFachKlassen");
        q->ortsteile = byName("qryOrtsteile");
        q->sja = byName("qrySJA");
        q->sport = byName("qrySpOrtbefreiung");
        q->fahrschueler = byName("qryFahrSchueler");
        q->haltestellen = byName("qryHaltesTelle");
        q->schulen = byName("qryKSchulen");
        q->kindergarten = byName("qryKindergarten");
        q->religion = byName("qryReligionLookup");
        q->orte = byName("qryOrte");
        q->schule = byName("qryEigeneSchule");
        q->einschulungsart = byName("qryK_EinschulungsArt");
        m_schuelerquellen = std::move(q);
    }
    Schuelerquellen &Q = *m_schuelerquellen;
    // Has to run before the helpers below are used, since all of them read the index array through
    // I.
    Q.feldindexe(d);
    const std::array<int, reports::AnzahlFelder> &I = Q.index;
    // the row's own value, without a copy (this runs only while the row is calculated)
    static const QVariant keinWert;
    // Returns a reference, which is why keinWert is static: a missing field needs an object that
    // outlives the call.
    auto wert = [&](int p) -> const QVariant & { return I[p] >= 0 ? d.calcRowValue(I[p]) : keinWert; };
    auto txt = [&](int p) -> QString {
        if (I[p] < 0)
            return QString();
        const db::Field *f = d.field(I[p]);
        // dates as the field shows them, whatever type the database handed over
        return db::isDateType(f->dataType()) ? f->asString() : reports::FeldText(f, d.calcRowValue(I[p]));
    };
    // A missing field counts as 0; for Geschlecht this means that no gendered word is written.
    auto zahl = [&](int p) -> int { return I[p] >= 0 ? d.field(I[p])->asInteger() : 0; };
    // Three cases count as empty: the field does not exist, its value is null, or its text has no
    // characters. The order matters, because the later tests need an existing field.
    auto leer = [&](int p) { return I[p] < 0 || db::isNullValue(wert(p)) || txt(p).isEmpty(); };
    auto set = [&](int p, QVariant v) {
        // in a calculation the value goes straight into its slot; otherwise as any edit
        if (const int i = I[p]; i >= 0 && !d.setCalcValue(i, std::move(v)))
            d.field(i)->setValue(v);
    };
    // key field -> source.result
    auto look = [&](int feld, int key, db::Dataset *src, const char *srcKey, const char *res) {
        // Looks up the row by the student's key and writes the column only if it has text, so a
        // key without a match leaves the field untouched instead of storing an empty text.
        const QString &t = N.textL(N.trefferL(src, srcKey, wert(key)), res);
        if (!t.isEmpty())
            set(feld, t);
        return t;
    };
    // one probe, several columns
    auto spalte = [&](int feld, const reports::Nachschlagen::Treffer &z, const char *res) -> const QString & {
        // Works like look() but on a row already found. It returns a reference, so results needed
        // later are copied into a QString by the caller.
        const QString &t = N.textL(z, res);
        if (!t.isEmpty())
            set(feld, t);
        return t;
    };
    // Country, section name and school form of the own school are needed below, so its query is
    // opened on demand. If it is still closed or has no row, schulText gives empty texts and the
    // calculation goes on.
    if (Q.schule && !Q.schule->isActive())
        openQuery(Q.schule);
    const bool schuleDa = Q.schule && Q.schule->isActive() && !Q.schule->isEmpty();
    auto schulText = [&](const char *n) { return schuleDa ? Q.schulfelder.text(*Q.schule, n) : QString(); };
    db::MemTable *noTable = nullptr;
    // The table is named by a pointer to member and read from DM_REST at each use, not cached in
    // Q. Without DM_REST the result is a null table.
    auto rest = [&](db::MemTable *rest::TDM_REST::*m) { return rest::DM_REST ? rest::DM_REST->*m : noTable; };
    db::Dataset *foerder = DM1 ? static_cast<db::Dataset *>(DM1->qryFoerderschwerpunkt) : nullptr;

    look(P("PruefOrdnungText"), P("PruefOrdnung"), rest(&rest::TDM_REST::mtblPruefOrdnungen), "PO_Krz",
         "PO_Name");
    {
        // One search of the row supplies the name, the statistics code and its text.
        const auto z = N.trefferL(foerder, "ID", wert(P("Foerderschwerpunkt_ID")));
        spalte(P("Foerderschwerpunkt"), z, "Bezeichnung");
        spalte(P("FoerderschwerpunktASD"), z, "StatistikKrz");
        spalte(P("FoerderschwerpunktASDText"), z, "ASDBez");
    }
    // The name of the second focus comes from its own query, but its statistics code and text are
    // read from the same source as those of the first.
    look(P("Foerderschwerpunkt2"), P("Foerderschwerpunkt2_ID"), Q.foerder2, "ID", "Bezeichnung");
    {
        const auto z = N.trefferL(foerder, "ID", wert(P("Foerderschwerpunkt2_ID")));
        spalte(P("Foerderschwerpunkt2ASD"), z, "StatistikKrz");
        spalte(P("Foerderschwerpunkt2ASDText"), z, "ASDBez");
    }
    look(P("ASDSchulgliederungLang"), P("ASDSchulgliederung"), Q.schulformen, "SGL", "Schulform");
    // Kept because the grade number further down depends on the division as well as on the grade
    // level.
    const QString sgl = txt(P("ASDSchulgliederung"));
    set(P("ASDSchulform"), sgl);
    db::Query *jg = Q.jahrgaenge;
    const auto jgZeile = N.trefferL(jg, "ID", wert(P("Jahrgang_ID")));
    // Copied, since the same text is needed for the grade number; without a grade row it is empty
    // and Jahrgang becomes 0.
    const QString asdJahrgang = spalte(P("ASDJahrgang"), jgZeile, "ASDJahrgang");
    spalte(P("InternJahrgang"), jgZeile, "InternKrz");
    look(P("Schwerpunkt"), P("Schwerpunkt_ID"), Q.schwerpunkt, "ID", "Bezeichnung");
    const int jahrgangId = zahl(P("Jahrgang_ID"));
    // as JahrgangsZahlZuID, from the row found above
    set(P("Jahrgang"), asdJahrgang.isEmpty() ? 0 : JahrgangsZahl(asdJahrgang, sgl));
    const int geschlecht = zahl(P("Geschlecht"));
    if (!leer(P("Fachklasse_ID"))) {
        const auto fk = N.trefferL(Q.fachklassen, "ID", wert(P("Fachklasse_ID")));
        // Only the value 4 selects the female form; every other value takes Bezeichnung.
        spalte(P("Fachklasse"), fk, geschlecht == 4 ? "Beschreibung_W" : "Bezeichnung");
        spalte(P("FachklassenKennung"), fk, "Kennung");
        set(P("AktuellerBeruf"), BerufsbezeichnungZuFachklasse(geschlecht, zahl(P("Fachklasse_ID"))));
        spalte(P("DQR_Niveau"), fk, "DQR_Niveau");
        spalte(P("Berufsebene1"), fk, "Ebene1Klartext");
        spalte(P("Berufsebene2"), fk, "Ebene2Klartext");
        spalte(P("Berufsebene3"), fk, "Ebene3Klartext");
    }
    look(P("Ortsteil"), P("Ortsteil_ID"), Q.ortsteile, "ID", "Bezeichnung");
    const auto sjaZeile = N.trefferL(Q.sja, "ID", wert(P("Schuljahresabschnitts_ID")));
    // Kept as text and as number: an empty text shows that no section was found, which the 0 from
    // toInt() alone would not tell.
    const QString jahrText = spalte(P("AktSchuljahr"), sjaZeile, "Jahr");
    const QString abschnittText = spalte(P("AktAbschnitt"), sjaZeile, "Abschnitt");
    const int aktJahr = jahrText.toInt();
    const int aktAbschnitt = abschnittText.toInt();
    // the stage code once per grade level and section
    QString sekStufe;
    // Only a grade row found has a stage text with which a cached code can be checked; otherwise
    // the code is computed directly and not stored.
    if (jgZeile.row >= 0) {
        const QString &stufe = N.textL(jgZeile, "SekStufe");
        // Grade ID 12 and section 2 give 12 * 256 = 3072, then 3072 ^ 2 = 3074. Widening to 64
        // bits before the shift keeps large IDs from overflowing, and the mask keeps the section
        // within the low eight bits.
        Schuelerquellen::Stufe &c = Q.stufen[(qint64(jahrgangId) << 8) ^ qint64(aktAbschnitt & 0xff)];
        // A new entry has a null code and is therefore computed at once. A changed FEndAb or stage
        // text replaces the old entry.
        if (c.code.isNull() || c.endAb != FEndAb || c.sekStufe != stufe)
            c = {stufe, FEndAb, SekStufenCode(jahrgangId, aktAbschnitt)};
        sekStufe = c.code;
    } else {
        sekStufe = SekStufenCode(jahrgangId, aktAbschnitt);
    }
    set(P("SekStufe"), sekStufe);
    look(P("Sportbefreiung"), P("Sportbefreiung_ID"), Q.sport, "ID", "Bezeichnung");
    look(P("FahrschuelerArt"), P("Fahrschueler_ID"), Q.fahrschueler, "ID", "Bezeichnung");
    {
        const auto z = N.trefferL(Q.haltestellen, "ID", wert(P("Haltestelle_ID")));
        spalte(P("Haltestelle"), z, "Bezeichnung");
        // Takes the same column as Haltestelle, so both fields show the same text.
        spalte(P("HaltestelleAbk"), z, "Bezeichnung");
        spalte(P("Entfernung_Haltestelle_zur_Schule"), z, "EntfernungSchule");
    }

    // Static, so the pairs are built once. The positions are fixed by P at compile time and only
    // the column names are looked up for each row.
    static const std::pair<int, const char *> ls[] = {
        {P("LSName"), "Name"},
        {P("LSSchulformBezeichnung"), "SchulformBez"},
        {P("LSStrasse"), "Strasse"},
        {P("LSPLZ"), "PLZ"},
        {P("LSort"), "Ort"},
        {P("LSTelefon"), "Telefon"},
        {P("LSSchulleiter"), "Schulleiter"},
        {P("LSKuerzel"), "Kuerzel"},
        {P("LSKurzBez"), "KurzBez"},
        {P("LSFax"), "Fax"},
        {P("LSEMail"), "Email"},
        {P("LSSchulNrKelv"), "SchulNr_SIM"},
    };
    // Filled while the school columns are written and turned into address blocks by brief()
    // further down. The order of the four parts is fixed, because brief() reaches them by number.
    QString lsBrief[4], zsBrief[4]; // name, street, postcode, town of the letter addresses
    {
        const auto z = N.trefferL(Q.schulen, "SchulNr", wert(P("LSSchulNr")));
        for (const auto &[feld, spaltenname] : ls) {
            const QString &t = spalte(feld, z, spaltenname);
            // Compares positions, not names. The copy is taken even when the column is empty, so a
            // missing street leaves an empty line in the address.
            if (feld == P("LSName"))
                lsBrief[0] = t;
            else if (feld == P("LSStrasse"))
                lsBrief[1] = t;
            else if (feld == P("LSPLZ"))
                lsBrief[2] = t;
            else if (feld == P("LSort"))
                lsBrief[3] = t;
        }
    }
    static const std::pair<int, const char *> zs[] = {
        {P("ZSSchulformBezeichnung"), "SchulformBez"},
        {P("ZSName"), "Name"},
        {P("ZSStrasse"), "Strasse"},
        {P("ZSPLZ"), "PLZ"},
        {P("ZSort"), "Ort"},
        {P("ZSTelefon"), "Telefon"},
        {P("ZSSchulleiter"), "Schulleiter"},
        {P("ZSKurzBez"), "KurzBez"},
        {P("ZSEMail"), "Email"},
        {P("ZSSchulNrKelv"), "SchulNr_SIM"},
    };
    {
        // The same school catalogue as above, this time with the key of the receiving school.
        const auto z = N.trefferL(Q.schulen, "SchulNr", wert(P("SchulwechselNr")));
        for (const auto &[feld, spaltenname] : zs) {
            const QString &t = spalte(feld, z, spaltenname);
            if (feld == P("ZSName"))
                zsBrief[0] = t;
            else if (feld == P("ZSStrasse"))
                zsBrief[1] = t;
            else if (feld == P("ZSPLZ"))
                zsBrief[2] = t;
            else if (feld == P("ZSort"))
                zsBrief[3] = t;
        }
    }
    static const std::pair<int, const char *> kgs[] = {
        {P("KG_Bezeichnung"), "Bezeichnung"}, {P("KG_PLZ"), "PLZ"},     {P("KG_Ort"), "Ort"},
        {P("KG_Strasse"), "Strassenname"},    {P("KG_Telefon"), "Tel"}, {P("KG_EMail"), "Email"},
        {P("KG_Bemerkung"), "Bemerkung"},
    };
    {
        // Without a matching kindergarten all these fields stay unset, since spalte writes no
        // empty texts.
        const auto z = N.trefferL(Q.kindergarten, "ID", wert(P("Kindergarten_ID")));
        for (const auto &[feld, spaltenname] : kgs)
            spalte(feld, z, spaltenname);
    }

    look(P("StatusText"), P("Status"), rest(&rest::TDM_REST::mtblSchuelerStatus), "schluessel", "text");
    look(P("Ubergang_JG5_Text"), P("Uebergangsempfehlung_JG5"),
         rest(&rest::TDM_REST::mtblASDUebergangsempfehlungJg5), "kuerzel", "text");
    look(P("ErstESF_SI_Text"), P("ErsteSchulform_SI"), rest(&rest::TDM_REST::mtblSchulformen), "kuerzel",
         "text");
    look(P("VerkehrsspracheFamilieText"), P("VerkehrsspracheFamilie"),
         rest(&rest::TDM_REST::mtblVerkehrssprachen), "kuerzel", "bezeichnung");
    // One table serves three lookups, for the countries of birth of the student, the father and
    // the mother.
    db::MemTable *staat = rest(&rest::TDM_REST::mtblStaat);
    look(P("GeburtslandSchuelerText"), P("GeburtslandSchueler"), staat, "codeDEStatis", "bezeichnungSuche");
    look(P("GeburtslandVaterText"), P("GeburtslandVater"), staat, "codeDEStatis", "bezeichnungSuche");
    look(P("GeburtslandMutterText"), P("GeburtslandMutter"), staat, "codeDEStatis", "bezeichnungSuche");
    // Kept for three fields: the certificate name here and the two that both take Bezeichnung
    // below.
    const auto relZeile = N.trefferL(Q.religion, "ID", wert(P("Religion_ID")));
    spalte(P("ReligionZeugnisBez"), relZeile, "ZeugnisBezeichnung");
    look(P("EinschulungsartASD_Text"), P("EinschulungsartASD"), rest(&rest::TDM_REST::mtblEinschulungsart),
         "kuerzel", "bezeichnung");
    spalte(P("ReligionAbk"), relZeile, "Bezeichnung");
    spalte(P("Konfession"), relZeile, "Bezeichnung");
    db::Query *orte = Q.orte;
    const auto ortZeile = N.trefferL(orte, "ID", wert(P("Ort_ID")));
    spalte(P("OrtAbk"), ortZeile, "Bezeichnung");
    const QString ortsname = spalte(P("Ortsname"), ortZeile, "Bezeichnung");
    const QString plz = spalte(P("PLZ"), ortZeile, "PLZ");
    // The district is read from the row found by postcode, not from the town's row above. Where
    // several towns share a postcode, the two can be different rows.
    if (!plz.isEmpty())
        set(P("Kreis"), N.textL(N.trefferL(orte, "PLZ", plz), "Kreis"));
    // Kept because it is used twice, for the text of the nationality and at the end for the
    // comparison with "000".
    const QString staatKrz = txt(P("StaatKrz"));
    set(P("StaatAbk"), StaatsangehoerigkeitText(staatKrz));
    set(P("StaatAbk2"), StaatsangehoerigkeitText(txt(P("StaatKrz2"))));
    // Becomes part of two further identifiers, AusweisID with the school number in front and
    // MediaID with "2-" in front.
    const QString id = txt(P("ID"));
    set(P("AusweisID"), FSchulNr + QLatin1Char('-') + id);
    // Stays 0 without a valid date of birth. The field Alter is then not written, but the
    // salutation below still uses the 0 and, with a positive age limit, picks the form for the
    // young.
    int alter = 0;
    const QVariant &gebWert = wert(P("Geburtsdatum"));
    const QDate geburt = !db::isNullValue(gebWert) ? d.field(I[P("Geburtsdatum")])->asDate() : QDate();
    if (geburt.isValid()) {
        // The division is cut off, not rounded: 6575 days / 365.25 = 18.001 gives 18, while 6574
        // days give 17.998 and so 17.
        alter = int(double(geburt.daysTo(Q.heute())) / 365.25);
        set(P("Alter"), alter);
    }
    const QString vorname = txt(P("Vorname"));
    const QString name = txt(P("Name"));
    QString vornameName;
    vornameName.reserve(vorname.size() + name.size() + 1);
    // Trimmed afterwards, so a missing first or last name leaves no space at the edge.
    vornameName.append(vorname).append(QLatin1Char(' ')).append(name);
    set(P("VornameName"), vornameName.trimmed());
    set(P("NameVorname"), name + QStringLiteral(", ") + vorname);
    // the town before the postcode in a country whose name begins with "U"; no country is Germany
    const bool ortVorPlz = schulText("Land").startsWith(QLatin1Char('U'), Qt::CaseInsensitive);
    // Gives "Ort, PLZ" or "PLZ Ort". The text is kept because it also forms the last line of
    // BriefAdresse.
    const QString plzOrt =
        ortVorPlz ? ortsname + QStringLiteral(", ") + plz : plz + QLatin1Char(' ') + ortsname;
    set(P("PLZ_Ort"), plzOrt);
    set(P("MediaID"), QStringLiteral("2-") + id);
    if (!jahrText.isEmpty()) {
        // Part of the cache check, because the own school's word for a section is contained in the
        // finished text.
        const QString bez = schulText("AbschnittBez");
        if (aktJahr != Q.jahr || aktAbschnitt != Q.abschnitt || bez != Q.abschnittBez) {
            Q.jahr = aktJahr;
            Q.abschnitt = aktAbschnitt;
            Q.abschnittBez = bez;
            Q.schuljahrText = SchuljahrText(aktJahr);
            // With section 2 and the word "Halbjahr" the text " 2. Halbjahr" is appended to the
            // school year.
            Q.schuljahrUndAbschnitt = Q.schuljahrText + QStringLiteral(" %1. %2").arg(aktAbschnitt).arg(bez);
        }
        set(P("SchuljahrText"), Q.schuljahrText);
        set(P("SchuljahrUndAbschnittText"), Q.schuljahrUndAbschnitt);
    }
    {
        // The same catalogue as for the current grade level, searched with the key of the leaving
        // grade.
        const auto z = N.trefferL(jg, "ID", wert(P("Entlassjahrgang_ID")));
        spalte(P("Entlassjahrgang"), z, "ASDJahrgang");
        spalte(P("EntlassjahrgangIntern"), z, "InternKrz");
    }
    // one buffer per letter address
    auto brief = [&](int feld, const QString (&teile)[4]) {
        // Without a school name no address is written at all, so no block consisting only of line
        // breaks and a space appears.
        if (teile[0].isEmpty())
            return;
        QString b;
        // The 5 extra characters are two line breaks of two characters each and the space between
        // postcode and town.
        b.reserve(teile[0].size() + teile[1].size() + teile[2].size() + teile[3].size() + 5);
        b.append(teile[0]).append(reports::CRLF).append(teile[1]).append(reports::CRLF).append(teile[2]);
        b.append(QLatin1Char(' ')).append(teile[3]);
        set(feld, b);
    };
    brief(P("LSBriefAdresse"), lsBrief);
    brief(P("ZSBriefAdresse"), zsBrief);
    db::MemTable *abgang = rest(&rest::TDM_REST::mtblASDAbgangsarten);
    // The text of a leaving type depends on two keys, school form and code. A code that is missing
    // for the form is still shown, followed by a note that the combination was not found; an empty
    // code writes nothing.
    auto entlass = [&](int feld, int art, const QString &schulform) {
        const QString a = txt(art);
        if (a.isEmpty())
            return;
        auto spalte = [&](const char *c) {
            return N.text2(abgang, QStringLiteral("schulform"), schulform, QStringLiteral("kuerzel"), a,
                           QString::fromLatin1(c));
        };
        // Tests the key column and not the description, so that a row whose description is empty
        // still counts as found.
        const bool da = !spalte("kuerzel").isEmpty();
        const QString t = da ? spalte("bezeichnung") : QString();
        set(feld, da ? t : a + QStringLiteral(" (Kombination Schulform/AbschlussArt nicht gefunden)"));
    };
    // The student's own leaving type is looked up with the school form of the own school, the one
    // of the previous school with the form stored in the student's row.
    entlass(P("EntlassartText"), P("Entlassart"), schulText("SchulformKrz"));
    entlass(P("LSEntlassArtText"), P("LSEntlassArt"), txt(P("LSSchulform")));
    look(P("AllgHerkunft"), P("LSSchulformSIM"), rest(&rest::TDM_REST::mtblASDHerkunftsschulformen),
         "kuerzel", "beschreibung");
    QString strasse;
    {
        const QString str = txt(P("Strassenname")), nr = txt(P("HausNr")), zusatz = txt(P("HausNrZusatz"));
        strasse.reserve(str.size() + nr.size() + zusatz.size() + 2);
        strasse.append(str).append(QLatin1Char(' ')).append(nr).append(QLatin1Char(' ')).append(zusatz);
        // Street "Hauptstr.", number "5" and no suffix first give "Hauptstr. 5 " and, trimmed,
        // "Hauptstr. 5". Without any part only the two spaces exist, and the result is empty.
        strasse = std::move(strasse).trimmed();
    }
    set(P("Strasse"), strasse);

    // The age from which a student is addressed formally, 18 if no settings are available.
    const int sieAlter = TessilSettings ? TessilSettings->SieAlter() : 18;
    // Someone exactly at the limit is no longer young: with the limit 18, an age of 17 gives true
    // and 18 gives false.
    const bool jung = alter < sieAlter;
    QString prefix;
    // The gendered words exist only for 3 and 4. For 5 and 6 just GeschlechtMW is written, and the
    // salutation fields and the prefix stay empty.
    if (geschlecht == 3 || geschlecht == 4) {
        const bool m = geschlecht == 3;
        set(P("ErSie"), m ? QStringLiteral("Er") : QStringLiteral("Sie"));
        // Anrede and AdressAnrede are written only for those addressed formally. Their salutation
        // uses the last name, the one for the young the first name.
        if (!jung) {
            set(P("Anrede"), m ? QStringLiteral("Herr") : QStringLiteral("Frau"));
            set(P("AdressAnrede"), m ? QStringLiteral("Herrn") : QStringLiteral("Frau"));
            // Brings its own line break, so that an empty prefix leaves no blank line at the top
            // of the address.
            prefix = (m ? QStringLiteral("Herrn") : QStringLiteral("Frau")) + reports::CRLF;
            set(P("FormaleAnrede"),
                (m ? QStringLiteral("Sehr geehrter Herr ") : QStringLiteral("Sehr geehrte Frau ")) + name +
                    QStringLiteral(", "));
        } else {
            set(P("FormaleAnrede"),
                (m ? QStringLiteral("Lieber ") : QStringLiteral("Liebe ")) + vorname + QStringLiteral(", "));
        }
        set(P("GeschlechtMW"), m ? QStringLiteral("männlich") : QStringLiteral("weiblich"));
        // These words depend on the sex alone, not on the age. An empty word, such as um_nom for
        // 3, is written as an empty text.
        for (const auto &w : reports::Worte())
            set(w.feld, m ? w.m : w.w);
    } else if (geschlecht == 5) {
        set(P("GeschlechtMW"), QStringLiteral("divers"));
    } else if (geschlecht == 6) {
        set(P("GeschlechtMW"), QStringLiteral("ohne Angabe"));
    }
    if (geburt.isValid())
        set(P("GeburtsJahrgang"), geburt.year());
    set(P("NichtDeutsch"), staatKrz != u"000");
    {
        QString b;
        // The 5 covers the space in the name and two line breaks; the break after the salutation
        // is already counted in prefix.
        b.reserve(prefix.size() + vorname.size() + name.size() + strasse.size() + plzOrt.size() + 5);
        b.append(prefix).append(vorname).append(QLatin1Char(' ')).append(name).append(reports::CRLF);
        b.append(strasse).append(reports::CRLF).append(plzOrt);
        set(P("BriefAdresse"), b);
    }
    const QString mail = txt(P("Email"));
    const QString schulMail = txt(P("SchulEmail"));
    // Decides only which address comes first. If the preferred one is empty, the other is taken,
    // so the field is empty only when both are.
    const bool schulAdresse = TessilSettings && TessilSettings->FEmailDaten.SchulMailAdresseBenutzen;
    set(P("StandardEMail"),
        schulAdresse ? (schulMail.isEmpty() ? mail : schulMail) : (mail.isEmpty() ? schulMail : mail));
    look(P("OrganisationsForm"), P("OrgFormKrz"), rest(&rest::TDM_REST::mtblOrgForm), "schluessel", "text");
    // Outside WB and BK the field repeats the code from EinschulungsartASD. In those two forms it
    // takes the text of the catalogue, which is opened at the first student with an
    // Einschulungsart_ID.
    if (FSchulform != u"WB" && FSchulform != u"BK") {
        set(P("EinschulungsArt"), txt(P("EinschulungsartASD")));
    } else if (!leer(P("Einschulungsart_ID")) && m_einschulungsartTag != 999) {
        db::Query *ea = Q.einschulungsart;
        if (!ea || (!ea->isActive() && !ea->open())) {
            // a database without that catalogue: never again in this run
            m_einschulungsartTag = 999;
        } else {
            look(P("EinschulungsArt"), P("Einschulungsart_ID"), ea, "ID", "Bezeichnung");
        }
    }
    // Without a section row aktJahr is 0, so this is true then as well; 2012 gives true and 2013
    // gives false.
    FAltesJahrgangsverfahren = aktJahr < 2013;
    // Read by qrySchuelerLeistungenCalcFields to choose between SortierungS2 and Sortierung. BK
    // counts as upper level whatever the stage code says; elsewhere the first three letters
    // decide, regardless of case. As the value describes the student calculated last, it has to be
    // set again for every row.
    FSchuelerInSek2 = FSchulform == u"BK" || sekStufe.left(3).toUpper() == u"SII";
}
