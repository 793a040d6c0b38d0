// The calculated fields of the main student query: catalogue texts, previous and next school,
// kindergarten, address blocks, salutations and the gendered words of letters, the age.

#include <QDate>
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
const RechenfeldDekl SchuelerFelder[] = {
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

// The words of letters by sex (3 male, 4 female) and age, made texts once.
struct Geschlechtsworte
{
    const char *feld;
    QString m;
    QString w;
};

const std::vector<Geschlechtsworte> &Worte()
{
    static const std::vector<Geschlechtsworte> worte = [] {
        const struct
        {
            const char *feld, *m, *w;
        } tabelle[] = {
            {"SohnOderTochter", "Sohn", "Tochter"},
            {"SohnOderTocherNominativ", "Ihr Sohn", "Ihre Tochter"},
            {"SohnOderTocherDativ", "Ihrem Sohn", "Ihrer Tochter"},
            {"SohnOderTocherGenitiv", "Ihres Sohnes", "Ihrer Tochter"},
            {"SohnOderTocherAkkusativ", "Ihren Sohn", "Ihre Tochter"},
            {"ErSieKlein", "er", "sie"},
            {"SeineIhre", "seine", "ihre"},
            {"SchuelerIn", "Schüler", "Schülerin"},
            {"um_nom", "", "e"},
            {"um_dat", "em", "er"},
            {"um_gen", "es", "er"},
            {"um_akk", "en", "e"},
        };
        std::vector<Geschlechtsworte> out;
        for (const auto &t : tabelle)
            out.push_back({t.feld, QString::fromUtf8(t.m), QString::fromUtf8(t.w)});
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

QString TdmReports::feldAusSchueler(const char *feld)
{
    db::Query *s = qrySchueler();
    if (!s || !s->isActive() || s->isEmpty())
        return QString();
    const db::Field *f = s->findField(QString::fromLatin1(feld));
    return f ? f->asString() : QString();
}

struct TdmReports::Schuelerquellen
{
    db::Query *foerder2 = nullptr, *schulformen = nullptr, *jahrgaenge = nullptr, *schwerpunkt = nullptr,
              *fachklassen = nullptr, *ortsteile = nullptr, *sja = nullptr, *sport = nullptr,
              *fahrschueler = nullptr, *haltestellen = nullptr, *schulen = nullptr, *kindergarten = nullptr,
              *religion = nullptr, *orte = nullptr, *schule = nullptr, *einschulungsart = nullptr;
    reports::FeldZugriff schulfelder;
    // the school-year texts of the last row (most rows share them)
    int jahr = -1, abschnitt = -1;
    QString abschnittBez, schuljahrText, schuljahrUndAbschnitt;
};

void TdmReports::qrySchuelerCalcFields(db::Dataset &d)
{
    static thread_local reports::FeldZugriff F;
    reports::Nachschlagen &N = *m_nachschlagen;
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
    auto txt = [&](const char *n) { return F.text(d, n); };
    auto set = [&](const char *n, QVariant v) { F.setze(d, n, std::move(v)); };
    // the row's own value, without a copy (this runs only while the row is calculated)
    static const QVariant keinWert;
    auto wert = [&](const char *n) -> const QVariant & {
        const db::Field *f = F(d, n);
        return f ? d.calcRowValue(f->index()) : keinWert;
    };
    // key field -> source.result
    auto look = [&](const char *feld, const char *key, db::Dataset *src, const char *srcKey,
                    const char *res) {
        const QString t = N.textL(src, srcKey, wert(key), res);
        if (!t.isEmpty())
            set(feld, t);
        return t;
    };
    if (Q.schule && !Q.schule->isActive())
        openQuery(Q.schule);
    const bool schuleDa = Q.schule && Q.schule->isActive() && !Q.schule->isEmpty();
    auto schulText = [&](const char *n) { return schuleDa ? Q.schulfelder.text(*Q.schule, n) : QString(); };
    db::MemTable *noTable = nullptr;
    auto rest = [&](db::MemTable *rest::TDM_REST::*m) { return rest::DM_REST ? rest::DM_REST->*m : noTable; };
    db::Dataset *foerder = DM1 ? static_cast<db::Dataset *>(DM1->qryFoerderschwerpunkt) : nullptr;

    look("PruefOrdnungText", "PruefOrdnung", rest(&rest::TDM_REST::mtblPruefOrdnungen), "PO_Krz", "PO_Name");
    look("Foerderschwerpunkt", "Foerderschwerpunkt_ID", foerder, "ID", "Bezeichnung");
    look("FoerderschwerpunktASD", "Foerderschwerpunkt_ID", foerder, "ID", "StatistikKrz");
    look("FoerderschwerpunktASDText", "Foerderschwerpunkt_ID", foerder, "ID", "ASDBez");
    look("Foerderschwerpunkt2", "Foerderschwerpunkt2_ID", Q.foerder2, "ID", "Bezeichnung");
    look("Foerderschwerpunkt2ASD", "Foerderschwerpunkt2_ID", foerder, "ID", "StatistikKrz");
    look("Foerderschwerpunkt2ASDText", "Foerderschwerpunkt2_ID", foerder, "ID", "ASDBez");
    look("ASDSchulgliederungLang", "ASDSchulgliederung", Q.schulformen, "SGL", "Schulform");
    const QString sgl = txt("ASDSchulgliederung");
    set("ASDSchulform", sgl);
    db::Query *jg = Q.jahrgaenge;
    look("ASDJahrgang", "Jahrgang_ID", jg, "ID", "ASDJahrgang");
    look("InternJahrgang", "Jahrgang_ID", jg, "ID", "InternKrz");
    look("Schwerpunkt", "Schwerpunkt_ID", Q.schwerpunkt, "ID", "Bezeichnung");
    const int jahrgangId = F.zahl(d, "Jahrgang_ID");
    set("Jahrgang", JahrgangsZahlZuID(jahrgangId, sgl));
    const int geschlecht = F.zahl(d, "Geschlecht");
    if (!F.leer(d, "Fachklasse_ID")) {
        db::Query *fk = Q.fachklassen;
        look("Fachklasse", "Fachklasse_ID", fk, "ID", geschlecht == 4 ? "Beschreibung_W" : "Bezeichnung");
        look("FachklassenKennung", "Fachklasse_ID", fk, "ID", "Kennung");
        set("AktuellerBeruf", BerufsbezeichnungZuFachklasse(geschlecht, F.zahl(d, "Fachklasse_ID")));
        look("DQR_Niveau", "Fachklasse_ID", fk, "ID", "DQR_Niveau");
        look("Berufsebene1", "Fachklasse_ID", fk, "ID", "Ebene1Klartext");
        look("Berufsebene2", "Fachklasse_ID", fk, "ID", "Ebene2Klartext");
        look("Berufsebene3", "Fachklasse_ID", fk, "ID", "Ebene3Klartext");
    }
    look("Ortsteil", "Ortsteil_ID", Q.ortsteile, "ID", "Bezeichnung");
    const QString jahrText = look("AktSchuljahr", "Schuljahresabschnitts_ID", Q.sja, "ID", "Jahr");
    const QString abschnittText = look("AktAbschnitt", "Schuljahresabschnitts_ID", Q.sja, "ID", "Abschnitt");
    const int aktJahr = jahrText.toInt();
    const int aktAbschnitt = abschnittText.toInt();
    const QString sekStufe = SekStufenCode(jahrgangId, aktAbschnitt);
    set("SekStufe", sekStufe);
    look("Sportbefreiung", "Sportbefreiung_ID", Q.sport, "ID", "Bezeichnung");
    look("FahrschuelerArt", "Fahrschueler_ID", Q.fahrschueler, "ID", "Bezeichnung");
    look("Haltestelle", "Haltestelle_ID", Q.haltestellen, "ID", "Bezeichnung");
    look("HaltestelleAbk", "Haltestelle_ID", Q.haltestellen, "ID", "Bezeichnung");
    look("Entfernung_Haltestelle_zur_Schule", "Haltestelle_ID", Q.haltestellen, "ID", "EntfernungSchule");

    static const std::pair<const char *, const char *> ls[] = {
        {"LSName", "Name"},
        {"LSSchulformBezeichnung", "SchulformBez"},
        {"LSStrasse", "Strasse"},
        {"LSPLZ", "PLZ"},
        {"LSort", "Ort"},
        {"LSTelefon", "Telefon"},
        {"LSSchulleiter", "Schulleiter"},
        {"LSKuerzel", "Kuerzel"},
        {"LSKurzBez", "KurzBez"},
        {"LSFax", "Fax"},
        {"LSEMail", "Email"},
        {"LSSchulNrKelv", "SchulNr_SIM"},
    };
    QString lsBrief[4], zsBrief[4]; // name, street, postcode, town of the letter addresses
    for (const auto &[feld, spalte] : ls) {
        const QString t = look(feld, "LSSchulNr", Q.schulen, "SchulNr", spalte);
        if (feld == ls[0].first)
            lsBrief[0] = t;
        else if (feld == ls[2].first)
            lsBrief[1] = t;
        else if (feld == ls[3].first)
            lsBrief[2] = t;
        else if (feld == ls[4].first)
            lsBrief[3] = t;
    }
    static const std::pair<const char *, const char *> zs[] = {
        {"ZSSchulformBezeichnung", "SchulformBez"},
        {"ZSName", "Name"},
        {"ZSStrasse", "Strasse"},
        {"ZSPLZ", "PLZ"},
        {"ZSort", "Ort"},
        {"ZSTelefon", "Telefon"},
        {"ZSSchulleiter", "Schulleiter"},
        {"ZSKurzBez", "KurzBez"},
        {"ZSEMail", "Email"},
        {"ZSSchulNrKelv", "SchulNr_SIM"},
    };
    for (const auto &[feld, spalte] : zs) {
        const QString t = look(feld, "SchulwechselNr", Q.schulen, "SchulNr", spalte);
        if (feld == zs[1].first)
            zsBrief[0] = t;
        else if (feld == zs[2].first)
            zsBrief[1] = t;
        else if (feld == zs[3].first)
            zsBrief[2] = t;
        else if (feld == zs[4].first)
            zsBrief[3] = t;
    }
    static const std::pair<const char *, const char *> kgs[] = {
        {"KG_Bezeichnung", "Bezeichnung"}, {"KG_PLZ", "PLZ"},     {"KG_Ort", "Ort"},
        {"KG_Strasse", "Strassenname"},    {"KG_Telefon", "Tel"}, {"KG_EMail", "Email"},
        {"KG_Bemerkung", "Bemerkung"},
    };
    for (const auto &[feld, spalte] : kgs)
        look(feld, "Kindergarten_ID", Q.kindergarten, "ID", spalte);

    look("StatusText", "Status", rest(&rest::TDM_REST::mtblSchuelerStatus), "schluessel", "text");
    look("Ubergang_JG5_Text", "Uebergangsempfehlung_JG5",
         rest(&rest::TDM_REST::mtblASDUebergangsempfehlungJg5), "kuerzel", "text");
    look("ErstESF_SI_Text", "ErsteSchulform_SI", rest(&rest::TDM_REST::mtblSchulformen), "kuerzel", "text");
    look("VerkehrsspracheFamilieText", "VerkehrsspracheFamilie", rest(&rest::TDM_REST::mtblVerkehrssprachen),
         "kuerzel", "bezeichnung");
    db::MemTable *staat = rest(&rest::TDM_REST::mtblStaat);
    look("GeburtslandSchuelerText", "GeburtslandSchueler", staat, "codeDEStatis", "bezeichnungSuche");
    look("GeburtslandVaterText", "GeburtslandVater", staat, "codeDEStatis", "bezeichnungSuche");
    look("GeburtslandMutterText", "GeburtslandMutter", staat, "codeDEStatis", "bezeichnungSuche");
    db::Query *rel = Q.religion;
    look("ReligionZeugnisBez", "Religion_ID", rel, "ID", "ZeugnisBezeichnung");
    look("EinschulungsartASD_Text", "EinschulungsartASD", rest(&rest::TDM_REST::mtblEinschulungsart),
         "kuerzel", "bezeichnung");
    look("ReligionAbk", "Religion_ID", rel, "ID", "Bezeichnung");
    look("Konfession", "Religion_ID", rel, "ID", "Bezeichnung");
    db::Query *orte = Q.orte;
    look("OrtAbk", "Ort_ID", orte, "ID", "Bezeichnung");
    const QString ortsname = look("Ortsname", "Ort_ID", orte, "ID", "Bezeichnung");
    const QString plz = look("PLZ", "Ort_ID", orte, "ID", "PLZ");
    if (!plz.isEmpty())
        set("Kreis", N.textL(orte, "PLZ", plz, "Kreis"));
    set("StaatAbk", StaatsangehoerigkeitText(txt("StaatKrz")));
    set("StaatAbk2", StaatsangehoerigkeitText(txt("StaatKrz2")));
    const QString id = txt("ID");
    set("AusweisID", FSchulNr + QLatin1Char('-') + id);
    int alter = 0;
    const db::Field *geb = F(d, "Geburtsdatum");
    const QDate geburt = geb && !geb->isNull() ? geb->asDate() : QDate();
    if (geburt.isValid()) {
        alter = int(double(geburt.daysTo(QDate::currentDate())) / 365.25);
        set("Alter", alter);
    }
    const QString vorname = txt("Vorname");
    const QString name = txt("Name");
    set("VornameName", (vorname + QLatin1Char(' ') + name).trimmed());
    set("NameVorname", name + QStringLiteral(", ") + vorname);
    // the town before the postcode in a country whose name begins with "U"; no country is Germany
    const bool ortVorPlz = schulText("Land").startsWith(QLatin1Char('U'), Qt::CaseInsensitive);
    const QString plzOrt =
        ortVorPlz ? ortsname + QStringLiteral(", ") + plz : plz + QLatin1Char(' ') + ortsname;
    set("PLZ_Ort", plzOrt);
    set("MediaID", QStringLiteral("2-") + id);
    if (!jahrText.isEmpty()) {
        const QString bez = schulText("AbschnittBez");
        if (aktJahr != Q.jahr || aktAbschnitt != Q.abschnitt || bez != Q.abschnittBez) {
            Q.jahr = aktJahr;
            Q.abschnitt = aktAbschnitt;
            Q.abschnittBez = bez;
            Q.schuljahrText = SchuljahrText(aktJahr);
            Q.schuljahrUndAbschnitt = Q.schuljahrText + QStringLiteral(" %1. %2").arg(aktAbschnitt).arg(bez);
        }
        set("SchuljahrText", Q.schuljahrText);
        set("SchuljahrUndAbschnittText", Q.schuljahrUndAbschnitt);
    }
    look("Entlassjahrgang", "Entlassjahrgang_ID", jg, "ID", "ASDJahrgang");
    look("EntlassjahrgangIntern", "Entlassjahrgang_ID", jg, "ID", "InternKrz");
    auto brief = [&](const char *feld, const QString (&teile)[4]) {
        if (teile[0].isEmpty())
            return;
        set(feld, teile[0] + reports::CRLF + teile[1] + reports::CRLF + teile[2] + QLatin1Char(' ') + teile[3]);
    };
    brief("LSBriefAdresse", lsBrief);
    brief("ZSBriefAdresse", zsBrief);
    db::MemTable *abgang = rest(&rest::TDM_REST::mtblASDAbgangsarten);
    auto entlass = [&](const char *feld, const char *art, const QString &schulform) {
        const QString a = txt(art);
        if (a.isEmpty())
            return;
        auto spalte = [&](const char *c) {
            return N.text2(abgang, QStringLiteral("schulform"), schulform, QStringLiteral("kuerzel"), a,
                           QString::fromLatin1(c));
        };
        const bool da = !spalte("kuerzel").isEmpty();
        const QString t = da ? spalte("bezeichnung") : QString();
        set(feld, da ? t : a + QStringLiteral(" (Kombination Schulform/AbschlussArt nicht gefunden)"));
    };
    entlass("EntlassartText", "Entlassart", schulText("SchulformKrz"));
    entlass("LSEntlassArtText", "LSEntlassArt", txt("LSSchulform"));
    look("AllgHerkunft", "LSSchulformSIM", rest(&rest::TDM_REST::mtblASDHerkunftsschulformen), "kuerzel",
         "beschreibung");
    const QString strasse =
        (txt("Strassenname") + QLatin1Char(' ') + txt("HausNr") + QLatin1Char(' ') + txt("HausNrZusatz"))
            .trimmed();
    set("Strasse", strasse);

    const int sieAlter = TessilSettings ? TessilSettings->SieAlter() : 18;
    const bool jung = alter < sieAlter;
    QString prefix;
    if (geschlecht == 3 || geschlecht == 4) {
        const bool m = geschlecht == 3;
        set("ErSie", m ? QStringLiteral("Er") : QStringLiteral("Sie"));
        if (!jung) {
            set("Anrede", m ? QStringLiteral("Herr") : QStringLiteral("Frau"));
            set("AdressAnrede", m ? QStringLiteral("Herrn") : QStringLiteral("Frau"));
            prefix = (m ? QStringLiteral("Herrn") : QStringLiteral("Frau")) + reports::CRLF;
            set("FormaleAnrede",
                (m ? QStringLiteral("Sehr geehrter Herr ") : QStringLiteral("Sehr geehrte Frau ")) + name +
                    QStringLiteral(", "));
        } else {
            set("FormaleAnrede",
                (m ? QStringLiteral("Lieber ") : QStringLiteral("Liebe ")) + vorname + QStringLiteral(", "));
        }
        set("GeschlechtMW", m ? QStringLiteral("männlich") : QStringLiteral("weiblich"));
        for (const auto &w : reports::Worte())
            set(w.feld, m ? w.m : w.w);
    } else if (geschlecht == 5) {
        set("GeschlechtMW", QStringLiteral("divers"));
    } else if (geschlecht == 6) {
        set("GeschlechtMW", QStringLiteral("ohne Angabe"));
    }
    if (geburt.isValid())
        set("GeburtsJahrgang", geburt.year());
    set("NichtDeutsch", txt("StaatKrz") != u"000");
    set("BriefAdresse",
        prefix + (vorname + QLatin1Char(' ') + name) + reports::CRLF + strasse + reports::CRLF + plzOrt);
    const QString mail = txt("Email");
    const QString schulMail = txt("SchulEmail");
    const bool schulAdresse = TessilSettings && TessilSettings->FEmailDaten.SchulMailAdresseBenutzen;
    set("StandardEMail",
        schulAdresse ? (schulMail.isEmpty() ? mail : schulMail) : (mail.isEmpty() ? schulMail : mail));
    look("OrganisationsForm", "OrgFormKrz", rest(&rest::TDM_REST::mtblOrgForm), "schluessel", "text");
    if (FSchulform != u"WB" && FSchulform != u"BK") {
        set("EinschulungsArt", txt("EinschulungsartASD"));
    } else if (!F.leer(d, "Einschulungsart_ID") && m_einschulungsartTag != 999) {
        db::Query *ea = Q.einschulungsart;
        if (!ea || (!ea->isActive() && !ea->open())) {
            // a database without that catalogue: never again in this run
            m_einschulungsartTag = 999;
        } else {
            look("EinschulungsArt", "Einschulungsart_ID", ea, "ID", "Bezeichnung");
        }
    }
    FAltesJahrgangsverfahren = aktJahr < 2013;
    FSchuelerInSek2 = FSchulform == u"BK" || sekStufe.left(3).toUpper() == u"SII";
}
