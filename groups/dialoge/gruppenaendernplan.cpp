/*
 * Turns the text inputs of one page into database changes for a list of students and counts what
 * differs. A static field table ties the inputs to target columns; wert() converts a text by its
 * field kind, and Pruefen() and Leer() stop a run before it touches data. Preview and execution
 * share lauf(), which counts differences ahead of the writes inside one unit of TGruppenLauf; the
 * preview ends that unit with a marker text instead of success. Two pages are written in sets of
 * students, the others student by student, with messages, counts and preview lines gathered in one
 * state object.
 */
#include "groups/dialoge/gruppenaendernplan.h"

#include <QLocale>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/util/germanformat.h"
#include "groups/gruppenlauf.h"
#include "groups/ops/abschnittsaktionen.h"
#include "groups/ops/gruppenhilfen.h"

namespace groups {

namespace {

// Pseudo tables: the section of the target term (every row of the student there), the main
// section of the current term, and the inputs that steer rather than write.
constexpr const char *kGaSchueler = "Schueler";
// Doubles as the real table name in the updates, so it must stay exactly the name of the sections
// table.
constexpr const char *kGaZiel = "SchuelerLernabschnittsdaten";
// Works as a selector for spalten() and is not a table name: the suffix keeps these fields apart
// from the target term's fields, and the update that uses them names kGaZiel.
constexpr const char *kGaAkt = "SchuelerLernabschnittsdaten/akt";

// Returned from the unit at the end of a preview. It must not be empty, because an empty text
// means success there.
const QString kGaProbe = QStringLiteral("\x01probe");

} // namespace

// The order of the rows is the order in which Pruefen() reports errors and in which columns and
// preview lines appear. Keys repeat between pages (Klassen_ID stands on two of them), so a key
// identifies a field only together with its page. A row with nullptr as table is skipped by
// spalten(); its input steers the run or is written by code of its own. The key may differ from
// the column: Schwerstbehindert writes Schwerbehinderung. Keys are compared literally in wert(),
// Leer() and lauf(), so renaming one here means renaming it there.
const QList<TGaFeld> &GaFelder()
{
    static const QList<TGaFeld> felder = {
        // Individualdaten I: general data
        {"Status", TGaSeite::IndividualI, "Status", kGaSchueler, "Status", TGaArt::Zahl},
        {"Sportbefreiung_ID", TGaSeite::IndividualI, "Sportbefreiung", kGaSchueler, "Sportbefreiung_ID",
         TGaArt::Id},
        {"Haltestelle_ID", TGaSeite::IndividualI, "Haltestelle", kGaSchueler, "Haltestelle_ID", TGaArt::Id},
        {"Fahrschueler_ID", TGaSeite::IndividualI, "Fahrschüler-Art", kGaSchueler, "Fahrschueler_ID",
         TGaArt::Id},
        {"Religionsabmeldung", TGaSeite::IndividualI, "Abmeldung Religionsunterricht", kGaSchueler,
         "Religionsabmeldung", TGaArt::Datum},
        {"Religionsanmeldung", TGaSeite::IndividualI, "Anmeldung Religionsunterricht", kGaSchueler,
         "Religionsanmeldung", TGaArt::Datum},
        {"Religion_ID", TGaSeite::IndividualI, "Religionszugehörigkeit", kGaSchueler, "Religion_ID",
         TGaArt::Id},
        {"StaatKrz", TGaSeite::IndividualI, "Staatsangehörigkeit", kGaSchueler, "StaatKrz", TGaArt::Text},
        {"Bafoeg", TGaSeite::IndividualI, "BAFöG", kGaSchueler, "Bafoeg", TGaArt::Flag},
        {"Gesperrt", TGaSeite::IndividualI, "Sperrvermerk", kGaSchueler, "Gesperrt", TGaArt::Flag},
        {"SchulpflichtErf", TGaSeite::IndividualI, "Schulpflicht erfüllt", kGaSchueler, "SchulpflichtErf",
         TGaArt::Flag},
        {"KeineAuskunft", TGaSeite::IndividualI, "Kein Auskunft an Dritte", kGaSchueler, "KeineAuskunft",
         TGaArt::Flag},
        {"Loeschmarkierung", TGaSeite::IndividualI, "Löschmarkierung", nullptr, "Geloescht", TGaArt::Flag},
        {"KonfDruck", TGaSeite::IndividualI, "Konfession auf Zeugnis", kGaSchueler, "KonfDruck",
         TGaArt::Flag},
        {"Aussiedler", TGaSeite::IndividualI, "Spätaussiedler", kGaSchueler, "Aussiedler", TGaArt::Flag},
        {"Aufnahmedatum", TGaSeite::IndividualI, "Aufnahmedatum", kGaSchueler, "Aufnahmedatum",
         TGaArt::Datum},
        {"BeginnBildungsgang", TGaSeite::IndividualI, "Beginn Bildungsgang", kGaSchueler,
         "BeginnBildungsgang", TGaArt::Datum},
        {"Volljaehrig", TGaSeite::IndividualI, "Volljährig", kGaSchueler, "Volljaehrig", TGaArt::Flag},
        {"MasernImpfnachweis", TGaSeite::IndividualI, "Masernschutz-Nachweis", kGaSchueler,
         "MasernImpfnachweis", TGaArt::Flag},
        {"ExterneSchulNr", TGaSeite::IndividualI, "Stammschule (bei Externen)", kGaSchueler, "ExterneSchulNr",
         TGaArt::Text},
        {"EPJahre", TGaSeite::IndividualI, "EP-Jahre", kGaSchueler, "EPJahre", TGaArt::Wahl},
        // vocational layout
        {"Fachklasse_ID", TGaSeite::IndividualI, "aktuelle Fachklasse", kGaZiel, "Fachklasse_ID", TGaArt::Id},
        {"BerufsschulpflErf", TGaSeite::IndividualI, "Berufsschulpflicht erf.", kGaSchueler,
         "BerufsschulpflErf", TGaArt::Flag},
        {"JVA", TGaSeite::IndividualI, "Schüler in JVA", kGaSchueler, "JVA", TGaArt::Flag},
        {"BKAZVO", TGaSeite::IndividualI, "BKAZVO-Anrechnungszeit", kGaSchueler, "BKAZVO", TGaArt::Wahl},
        {"DauerBildungsgang", TGaSeite::IndividualI, "Dauer d. Bildungsganges", kGaSchueler,
         "DauerBildungsgang", TGaArt::Zahl},
        {"MeisterBafoeg", TGaSeite::IndividualI, "Meister-Bafög", kGaSchueler, "MeisterBafoeg", TGaArt::Flag},
        {"OnlineAnmeldung", TGaSeite::IndividualI, "Online-Anmeldung", kGaSchueler, "OnlineAnmeldung",
         TGaArt::Flag},
        {"BAP_Vorhanden", TGaSeite::IndividualI, "Berufsabschlussprüfung vorhanden (A01)",
         "SchuelerBKAbschluss", "BAP_Vorhanden", TGaArt::Flag},
        // current career data
        {"Schuljahr", TGaSeite::IndividualI, "Schuljahr/Abschnitt", nullptr, "Schuljahresabschnitts_ID",
         TGaArt::Id},
        {"Jahrgang_ID", TGaSeite::IndividualI, "Jahrgang", kGaZiel, "Jahrgang_ID", TGaArt::Id},
        {"Klassen_ID", TGaSeite::IndividualI, "Klasse", kGaZiel, "Klassen_ID", TGaArt::Id},
        {"ASDSchulgliederung", TGaSeite::IndividualI, "Schulgliederung", kGaZiel, "ASDSchulgliederung",
         TGaArt::Text},
        {"PruefOrdnung", TGaSeite::IndividualI, "Prüfungsordnung", kGaZiel, "PruefOrdnung", TGaArt::Text},
        {"AbschlussDatum", TGaSeite::IndividualI, "vorauss. Abschluss", kGaSchueler, "AbschlussDatum",
         TGaArt::Text},
        {"Schulbesuchsjahre", TGaSeite::IndividualI, "Schulbesuchsjahre", kGaZiel, "Schulbesuchsjahre",
         TGaArt::Zahl},
        {"OrgFormKrz", TGaSeite::IndividualI, "Klassen-Organisationsform", kGaZiel, "OrgFormKrz",
         TGaArt::Text},
        {"Folgeklasse_ID", TGaSeite::IndividualI, "Folgeklasse", kGaZiel, "Folgeklasse_ID", TGaArt::Id},
        {"Klassenart", TGaSeite::IndividualI, "Klassenart", kGaZiel, "Klassenart", TGaArt::Text},
        {"BilingualerZweig", TGaSeite::IndividualI, "Bilingualer Zweig", kGaZiel, "BilingualerZweig",
         TGaArt::Text},

        // Individualdaten II
        {"GeburtslandSchueler", TGaSeite::IndividualII, "Geburtsland", kGaSchueler, "GeburtslandSchueler",
         TGaArt::Text},
        {"GeburtslandMutter", TGaSeite::IndividualII, "Geburtsland der Mutter", kGaSchueler,
         "GeburtslandMutter", TGaArt::Text},
        {"GeburtslandVater", TGaSeite::IndividualII, "Geburtsland des Vaters", kGaSchueler,
         "GeburtslandVater", TGaArt::Text},
        {"JahrZuzug", TGaSeite::IndividualII, "Zuzugsjahr", kGaSchueler, "JahrZuzug", TGaArt::Zahl},
        {"VerkehrsspracheFamilie", TGaSeite::IndividualII, "Verkehrssprache in der Familie", kGaSchueler,
         "VerkehrsspracheFamilie", TGaArt::Text},
        {"Migrationshintergrund", TGaSeite::IndividualII, "Migrationshintergrund", kGaSchueler,
         "Migrationshintergrund", TGaArt::Flag},
        {"DauerKindergartenbesuch", TGaSeite::IndividualII, "Dauer des Kindergartenbesuches", kGaSchueler,
         "DauerKindergartenbesuch", TGaArt::Text},
        {"Kindergarten_ID", TGaSeite::IndividualII, "Name des Kindergartens", kGaSchueler, "Kindergarten_ID",
         TGaArt::Id},
        {"VerpflichtungSprachfoerderkurs", TGaSeite::IndividualII,
         "Verpflichtung zur Teilnahme an Sprachförderkurs", kGaSchueler, "VerpflichtungSprachfoerderkurs",
         TGaArt::Flag},
        {"TeilnahmeSprachfoerderkurs", TGaSeite::IndividualII, "Teilnahme an Sprachförderkurs", kGaSchueler,
         "TeilnahmeSprachfoerderkurs", TGaArt::Flag},
        {"EinschulungsartASD", TGaSeite::IndividualII, "Einschulungsart (Statistik)", kGaSchueler,
         "EinschulungsartASD", TGaArt::Text},
        {"Einschulungsart_ID", TGaSeite::IndividualII, "Einschulungsart", kGaSchueler, "Einschulungsart_ID",
         TGaArt::Id},
        {"Einschulungsjahr", TGaSeite::IndividualII, "Einschulungsjahr", kGaSchueler, "Einschulungsjahr",
         TGaArt::Zahl},
        {"JahrWechsel_SI", TGaSeite::IndividualII, "Jahr des Wechsels in Sek.I", kGaSchueler,
         "JahrWechsel_SI", TGaArt::Zahl},
        {"Uebergangsempfehlung_JG5", TGaSeite::IndividualII, "Übergangsempfehlung für Jg. 5", kGaSchueler,
         "Uebergangsempfehlung_JG5", TGaArt::Text},
        {"ErsteSchulform_SI", TGaSeite::IndividualII, "Erste Schulform in Sek.I", kGaSchueler,
         "ErsteSchulform_SI", TGaArt::Text},
        {"JahrWechsel_SII", TGaSeite::IndividualII, "Jahr des Wechsels in Sek.II", kGaSchueler,
         "JahrWechsel_SII", TGaArt::Zahl},
        {"Foerderschwerpunkt_ID", TGaSeite::IndividualII, "Haupt-Förderschwerpunkt", kGaAkt,
         "Foerderschwerpunkt_ID", TGaArt::Id},
        {"Foerderschwerpunkt2_ID", TGaSeite::IndividualII, "Weiterer Förderschwerpunkt", kGaAkt,
         "Foerderschwerpunkt2_ID", TGaArt::Id},
        {"Schwerstbehindert", TGaSeite::IndividualII, "Schwerstbehindert", kGaAkt, "Schwerbehinderung",
         TGaArt::Flag},
        {"Autist", TGaSeite::IndividualII, "Autist", kGaAkt, "Autist", TGaArt::Flag},
        {"AOSF", TGaSeite::IndividualII, "AO-SF", kGaAkt, "AOSF", TGaArt::Flag},
        {"SchulbuchgeldBefreit", TGaSeite::IndividualII, "Vom Schulbuchgeld befreit", kGaSchueler,
         "SchulbuchgeldBefreit", TGaArt::Flag},
        {"Merkmal", TGaSeite::IndividualII, "Merkmal", "SchuelerMerkmale", "Kurztext", TGaArt::Text},
        {"MerkmalVon", TGaSeite::IndividualII, "Von", "SchuelerMerkmale", "DatumVon", TGaArt::Datum},
        {"MerkmalBis", TGaSeite::IndividualII, "Bis", "SchuelerMerkmale", "DatumBis", TGaArt::Datum},
        {"MerkmalAktualisieren", TGaSeite::IndividualII, "Vorhandene Einträge aktualisieren", nullptr, "",
         TGaArt::Flag},

        // Lernabschnitte
        {"Schuljahr", TGaSeite::Lernabschnitte, "Schuljahr", nullptr, "Schuljahresabschnitts_ID", TGaArt::Id},
        {"Klassen_ID", TGaSeite::Lernabschnitte, "Klasse", kGaZiel, "Klassen_ID", TGaArt::Id},
        {"Jahrgang_ID", TGaSeite::Lernabschnitte, "Jahrgang", kGaZiel, "Jahrgang_ID", TGaArt::Id},
        {"ASDSchulgliederung", TGaSeite::Lernabschnitte, "Schulgliederung", kGaZiel, "ASDSchulgliederung",
         TGaArt::Text},
        {"PruefOrdnung", TGaSeite::Lernabschnitte, "Prüfungsordnung", kGaZiel, "PruefOrdnung", TGaArt::Text},
        {"Klassenart", TGaSeite::Lernabschnitte, "Klassenart", kGaZiel, "Klassenart", TGaArt::Text},
        {"OrgFormKrz", TGaSeite::Lernabschnitte, "Klassen-Organisationsform", kGaZiel, "OrgFormKrz",
         TGaArt::Text},
        {"Foerderschwerpunkt_ID", TGaSeite::Lernabschnitte, "Förderschwerpunkt", kGaZiel,
         "Foerderschwerpunkt_ID", TGaArt::Id},
        {"Schulbesuchsjahre", TGaSeite::Lernabschnitte, "Schulbesuchsjahre", kGaZiel, "Schulbesuchsjahre",
         TGaArt::Zahl},
        {"SemesterWertung", TGaSeite::Lernabschnitte, "Wertung", kGaZiel, "SemesterWertung", TGaArt::Flag},
        {"Wiederholung", TGaSeite::Lernabschnitte, "Wiederholung", kGaZiel, "Wiederholung", TGaArt::Flag},
        {"VersetzungKrz", TGaSeite::Lernabschnitte, "Vers.-Vermerk", kGaZiel, "VersetzungKrz", TGaArt::Text},
        {"Zeugnisart", TGaSeite::Lernabschnitte, "Zeugnisart", kGaZiel, "Zeugnisart", TGaArt::Text},
        {"DatumVon", TGaSeite::Lernabschnitte, "Beginn", kGaZiel, "DatumVon", TGaArt::Datum},
        {"DatumBis", TGaSeite::Lernabschnitte, "Ende", kGaZiel, "DatumBis", TGaArt::Datum},
        {"FehlstundenGrenzwert", TGaSeite::Lernabschnitte, "max. Fehlstd.", kGaZiel, "FehlstundenGrenzwert",
         TGaArt::Zahl},
        {"Sonderpaedagoge_ID", TGaSeite::Lernabschnitte, "Sonderpädagoge", kGaZiel, "Sonderpaedagoge_ID",
         TGaArt::Id},
        {"AbschlIstPrognose", TGaSeite::Lernabschnitte, "Abschluss ist Prognose", kGaZiel,
         "AbschlIstPrognose", TGaArt::Flag},
        {"RefPaed", TGaSeite::Lernabschnitte, "Reformpädagogik", kGaZiel, "RefPaed", TGaArt::Text},
        {"meldungBAN", TGaSeite::Lernabschnitte, "Meldung BAN", kGaZiel, "meldungBAN", TGaArt::Ban},
        {"Fachklasse_ID", TGaSeite::Lernabschnitte, "Fachklasse", kGaZiel, "Fachklasse_ID", TGaArt::Id},
        {"DatumFHR", TGaSeite::Lernabschnitte, "Datum FHR (für A02)", kGaZiel, "DatumFHR", TGaArt::Datum},

        // Vermerke
        {"Vermerkart", TGaSeite::Vermerke, "Vermerkart", "SchuelerVermerke", "VermerkArt_ID", TGaArt::Id},
        {"Datum", TGaSeite::Vermerke, "Datum", "SchuelerVermerke", "Datum", TGaArt::Datum},
        {"Bemerkung", TGaSeite::Vermerke, "Bemerkung", "SchuelerVermerke", "Bemerkung", TGaArt::Text},
        {"VermerkartLoeschen", TGaSeite::Vermerke, "Vermerkart löschen", nullptr, "", TGaArt::Flag},

        // Schulbesuch
        {"LSSchulNr", TGaSeite::Schulbesuch, "Name der Schule", kGaSchueler, "LSSchulNr", TGaArt::Text},
        {"LSSchulform", TGaSeite::Schulbesuch, "Schulform", kGaSchueler, "LSSchulform", TGaArt::Text},
        {"LSSchulEntlassDatum", TGaSeite::Schulbesuch, "Entlassdatum", kGaSchueler, "LSSchulEntlassDatum",
         TGaArt::Datum},
        {"LSJahrgang", TGaSeite::Schulbesuch, "Entlassjahrgang", kGaSchueler, "LSJahrgang", TGaArt::Text},
        {"LSSchulformSIM", TGaSeite::Schulbesuch, "allgemeine Herkunft", kGaSchueler, "LSSchulformSIM",
         TGaArt::Text},
        {"LSVersetzung", TGaSeite::Schulbesuch, "Versetzung", kGaSchueler, "LSVersetzung", TGaArt::Text},
        {"LSEntlassgrund", TGaSeite::Schulbesuch, "Bemerkung/Entlassgrund", kGaSchueler, "LSEntlassgrund",
         TGaArt::Text},
        {"LSEntlassArt", TGaSeite::Schulbesuch, "Art des Abschlusses", kGaSchueler, "LSEntlassArt",
         TGaArt::Text},
        {"LSBemerkung", TGaSeite::Schulbesuch, "Bemerkung", kGaSchueler, "LSBemerkung", TGaArt::Text},
        {"HatBerufsausbildung", TGaSeite::Schulbesuch, "Berufsausbildung vorhanden", kGaSchueler,
         "HatBerufsausbildung", TGaArt::Flag},
        {"Entlassdatum", TGaSeite::Schulbesuch, "Entlassdatum (eigene Schule)", kGaSchueler, "Entlassdatum",
         TGaArt::Datum},
        {"Entlassjahrgang_ID", TGaSeite::Schulbesuch, "Entlassjahrgang (eigene Schule)", kGaSchueler,
         "Entlassjahrgang_ID", TGaArt::Id},
        {"Entlassgrund", TGaSeite::Schulbesuch, "Bemerkung/Entlassgrund (eigene Schule)", kGaSchueler,
         "Entlassgrund", TGaArt::Text},
        {"Entlassart", TGaSeite::Schulbesuch, "Art des Abschlusses (eigene Schule)", kGaSchueler,
         "Entlassart", TGaArt::Text},
        {"SchulwechselNr", TGaSeite::Schulbesuch, "Name der aufnehmenden Schule", kGaSchueler,
         "SchulwechselNr", TGaArt::Text},
        {"Schulwechseldatum", TGaSeite::Schulbesuch, "Wechseldatum", kGaSchueler, "Schulwechseldatum",
         TGaArt::Datum},
        {"WechselBestaetigt", TGaSeite::Schulbesuch, "Aufnahme bestätigt", kGaSchueler, "WechselBestaetigt",
         TGaArt::Flag},

        // Weitere Adressen/Betriebe
        {"Adresse_ID", TGaSeite::Adressen, "Adresse", "Schueler_AllgAdr", "Adresse_ID", TGaArt::Id},
        {"Vertragsart_ID", TGaSeite::Adressen, "Beschäftigungsart", "Schueler_AllgAdr", "Vertragsart_ID",
         TGaArt::Id},
        {"Vertragsbeginn", TGaSeite::Adressen, "Vertragbeginn", "Schueler_AllgAdr", "Vertragsbeginn",
         TGaArt::Datum},
        {"Vertragsende", TGaSeite::Adressen, "Vertragsende", "Schueler_AllgAdr", "Vertragsende",
         TGaArt::Datum},
        {"Ausbilder", TGaSeite::Adressen, "Ausbilder/Betreuer", "Schueler_AllgAdr", "Ausbilder",
         TGaArt::Text},
        {"AllgAdrAnschreiben", TGaSeite::Adressen, "Anschreiben", "Schueler_AllgAdr", "AllgAdrAnschreiben",
         TGaArt::Flag},
        {"Praktikum", TGaSeite::Adressen, "Praktikum", "Schueler_AllgAdr", "Praktikum", TGaArt::Text},
    };
    return felder;
}

// Keeps the table's order. The consent page has no rows in the table and gets an empty list, which
// is why Pruefen(), Leer() and the run read its inputs straight from werte.
QList<TGaFeld> GaFelder(TGaSeite seite)
{
    QList<TGaFeld> liste;
    for (const TGaFeld &f : GaFelder())
        if (f.seite == seite)
            liste << f;
    return liste;
}

// These names are also accepted as input by GaSeiteAusName(), so a changed caption changes what
// that function understands.
QString GaSeitenName(TGaSeite seite)
{
    switch (seite) {
    case TGaSeite::IndividualI:
        return QStringLiteral("Individualdaten I");
    case TGaSeite::IndividualII:
        return QStringLiteral("Individualdaten II");
    case TGaSeite::Lernabschnitte:
        return QStringLiteral("Lernabschnitte");
    case TGaSeite::Vermerke:
        return QStringLiteral("Vermerke");
    case TGaSeite::Schulbesuch:
        return QStringLiteral("Schulbesuch");
    case TGaSeite::Adressen:
        return QStringLiteral("Weitere Adressen/Betriebe");
    case TGaSeite::Datenschutz:
        return QStringLiteral("DSGVO-Einwilligung");
    }
    return {};
}

// Accepts the short key or the full page name, without regard to case or surrounding blanks: "
// Adressen " and "weitere adressen/betriebe" both give the address page. Unknown names give
// nullopt and no default page.
std::optional<TGaSeite> GaSeiteAusName(const QString &name)
{
    static const QList<QPair<QString, TGaSeite>> kurz = {
        {QStringLiteral("individual1"), TGaSeite::IndividualI},
        {QStringLiteral("individual2"), TGaSeite::IndividualII},
        {QStringLiteral("lernabschnitte"), TGaSeite::Lernabschnitte},
        {QStringLiteral("vermerke"), TGaSeite::Vermerke},
        {QStringLiteral("schulbesuch"), TGaSeite::Schulbesuch},
        {QStringLiteral("adressen"), TGaSeite::Adressen},
        {QStringLiteral("datenschutz"), TGaSeite::Datenschutz},
    };
    const QString n = name.trimmed();
    for (const auto &[k, s] : kurz)
        if (n.compare(k, Qt::CaseInsensitive) == 0 || n.compare(GaSeitenName(s), Qt::CaseInsensitive) == 0)
            return s;
    return std::nullopt;
}

// Builds one line per pair of caption and value, for example "Status = 8: 12 Schüler". A pair that
// was prepared but differs for nobody stays in the list with the count 0.
QStringList TGaErgebnis::vorschauText() const
{
    QStringList z;
    for (const TGaVorschauZeile &v : zeilen)
        z << QStringLiteral("%1 = %2: %3 Schüler").arg(v.spalte, v.wert).arg(v.anzahl);
    // Refused students are reported as a number in a closing line and do not enter the lines above
    // through this count.
    if (!verweigert.isEmpty())
        z << QStringLiteral("Ohne Berechtigung, nicht geändert: %1 Schüler").arg(verweigert.size());
    return z;
}

TGruppenAendernPlan::TGruppenAendernPlan(db::Connection &c, TGaKontext kontext)
    : m_c(c), m_k(std::move(kontext))
{
}

// A missing key and a blank text both come back empty, and an empty text means that the column is
// left alone. Keys in werte must match the field table exactly, including case.
QString TGruppenAendernPlan::text(const char *schluessel) const
{
    return werte.value(QLatin1String(schluessel)).trimmed();
}

namespace {

// Three outcomes: "Ja" and "+" give true, "nein" and "0" give false, and blank or unknown text
// gives nullopt. Testing the optional itself therefore asks whether the input is defined, not
// whether it is yes.
std::optional<bool> gaFlag(const QString &t)
{
    const QString s = t.trimmed().toLower();
    if (s == QLatin1String("+") || s == QLatin1String("ja") || s == QLatin1String("1") ||
        s == QLatin1String("true"))
        return true;
    if (s == QLatin1String("-") || s == QLatin1String("nein") || s == QLatin1String("0") ||
        s == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// The German form is tried first, then the ISO form, so 2024-06-20 is read as well. If both fail
// the returned date is invalid, which the caller has to test.
QDate gaDatum(const QString &t)
{
    const QDate d = util::GermanDate(t);
    return d.isValid() ? d : QDate::fromString(t.trimmed(), Qt::ISODate);
}

} // namespace

// A nullopt has two meanings: the input leaves the column alone, or it is invalid. The two can be
// told apart only through fehler, which is written for invalid input alone, so a caller that
// leaves it out must have run Pruefen() before.
std::optional<QVariant> TGruppenAendernPlan::wert(const TGaFeld &f, QString *fehler) const
{
    const QString t = text(f.schluessel);
    if (t.isEmpty())
        return std::nullopt;
    auto falsch = [&](const QString &meldung) -> std::optional<QVariant> {
        // lauf() calls without an error string, so the pointer has to be tested.
        if (fehler)
            *fehler = meldung;
        return std::nullopt;
    };
    const QString cap = QString::fromUtf8(f.caption);
    bool ok = false;
    switch (f.art) {
    case TGaArt::Id: {
        const qint64 id = t.toLongLong(&ok);
        // IDs start at 1 here. A 0 is refused and does not serve as a way to clear the column.
        if (!ok || id <= 0)
            return falsch(QStringLiteral("„%1“: „%2“ ist kein gültiger Eintrag.").arg(cap, t));
        return QVariant(id);
    }
    case TGaArt::Zahl: {
        const qint64 n = t.toLongLong(&ok);
        // A 0 is a proper value for number fields and gets written; only the course length below
        // treats it as no input.
        if (!ok || n < 0)
            return falsch(QStringLiteral("„%1“: „%2“ ist keine Zahl.").arg(cap, t));
        // A course length of 0 months leaves the column.
        if (n == 0 && qstrcmp(f.schluessel, "DauerBildungsgang") == 0)
            return std::nullopt;
        return QVariant(n);
    }
    case TGaArt::Wahl: {
        const int n = t.toInt(&ok);
        // The allowed numbers depend on the key: 2 and 3 for EPJahre, otherwise 0, 6, 12 and 18.
        // The 0 of the second list is a choice that is written, not an empty input.
        const QList<int> erlaubt =
            qstrcmp(f.schluessel, "EPJahre") == 0 ? QList<int>{2, 3} : QList<int>{0, 6, 12, 18};
        if (!ok || !erlaubt.contains(n))
            return falsch(QStringLiteral("„%1“: „%2“ ist nicht wählbar.").arg(cap, t));
        return QVariant(n);
    }
    case TGaArt::Flag:
    case TGaArt::Ban: {
        const auto b = gaFlag(t);
        if (!b)
            return falsch(QStringLiteral("„%1“: „%2“ ist weder Ja noch Nein.").arg(cap, t));
        // Both kinds read the same words but store differently: Ban columns take the numbers 1 and
        // 0, Flag columns the text from hilfe::Flag. The run compares flag values with "+", so the
        // two forms must not be swapped.
        if (f.art == TGaArt::Ban)
            return QVariant(*b ? 1 : 0);
        return QVariant(hilfe::Flag(*b));
    }
    case TGaArt::Datum: {
        const QDate d = gaDatum(t);
        if (!d.isValid())
            return falsch(QStringLiteral("„%1“: „%2“ ist kein Datum.").arg(cap, t));
        // Passed on as a date and not as text, since gaZeigen() picks the German display by the
        // type of the value.
        return QVariant(d);
    }
    case TGaArt::Text:
        if (qstrcmp(f.schluessel, "Praktikum") == 0) {
            // Both the stored code and the text shown for it are accepted, with exact case: "Ja:
            // Betriebspraktikum" and "B" store B, while "b" is refused.
            static const QMap<QString, QString> praktikum = {
                {QStringLiteral("+"), QStringLiteral("+")},
                {QStringLiteral("Ja: allgemeines Praktikum"), QStringLiteral("+")},
                {QStringLiteral("B"), QStringLiteral("B")},
                {QStringLiteral("Ja: Betriebspraktikum"), QStringLiteral("B")},
                {QStringLiteral("-"), QStringLiteral("-")},
                {QStringLiteral("Nein"), QStringLiteral("-")}};
            if (!praktikum.contains(t))
                return falsch(QStringLiteral("„%1“: „%2“ ist nicht wählbar.").arg(cap, t));
            return QVariant(praktikum.value(t));
        }
        // The length is taken after trimming and counts QString's UTF-16 units, so a character
        // outside the basic plane takes two of the 255.
        if (qstrcmp(f.schluessel, "LSBemerkung") == 0 && t.size() > 255)
            return falsch(QStringLiteral("„%1“: höchstens 255 Zeichen.").arg(cap));
        // Other texts go through trimmed but without a check against a catalogue.
        return QVariant(t);
    }
    return std::nullopt;
}

// Returns the first problem found, or an empty text when the inputs can be used. It changes
// nothing, so it can be called ahead of the questions; lauf() calls it again by itself.
QString TGruppenAendernPlan::Pruefen() const
{
    for (const TGaFeld &f : GaFelder(seite)) {
        QString fehler;
        // Both conditions are needed: without the test of the message, each blank field would
        // count as an error.
        if (!wert(f, &fehler) && !fehler.isEmpty())
            return fehler;
    }
    if (seite == TGaSeite::Datenschutz)
        for (auto it = werte.cbegin(); it != werte.cend(); ++it) {
            // Consent keys carry the category's ID after the dot, as in "Zustimmung.7". Keys with
            // other prefixes are passed over here, as they are in Leer() and in the write step.
            const QString k = it.key();
            if (!k.startsWith(QLatin1String("Zustimmung.")) && !k.startsWith(QLatin1String("Abgefragt.")))
                continue;
            bool ok = false;
            // Takes everything after the first dot, so "Zustimmung.7.1" yields "7.1" and fails as
            // a number. A blank value fails the flag test too, so untouched consents must be left
            // out of werte.
            k.section(QLatin1Char('.'), 1).toLongLong(&ok);
            if (!ok || !gaFlag(it.value()))
                return QStringLiteral("„%1“: „%2“ ist weder Ja noch Nein.").arg(k, it.value());
        }
    // The term is part of the condition of the section update, so it has to be known before any
    // column is written. A wholly empty page passes, because lauf() ends it without a change.
    if (seite == TGaSeite::Lernabschnitte && !Leer() && text("Schuljahr").isEmpty())
        return QStringLiteral("Angaben zu Schuljahr/Abschnitt unvollständig");
    // Setting or clearing the delete mark is the deletion right's business.
    if (seite == TGaSeite::IndividualI && gaFlag(text("Loeschmarkierung")) && !m_k.darfLoeschen)
        return QStringLiteral("Für die Löschmarkierung fehlt Ihnen das Recht.");
    return {};
}

// Tells whether the page holds an input that could change data. It looks at the raw text, so a
// course length of 0 counts as filled even though wert() then leaves the column out.
bool TGruppenAendernPlan::Leer() const
{
    if (seite == TGaSeite::Datenschutz) {
        for (auto it = werte.cbegin(); it != werte.cend(); ++it)
            if ((it.key().startsWith(QLatin1String("Zustimmung.")) ||
                 it.key().startsWith(QLatin1String("Abgefragt."))) &&
                !it.value().trimmed().isEmpty())
                return false;
        return true;
    }
    for (const TGaFeld &f : GaFelder(seite)) {
        // These two switch the way other inputs are applied and change nothing by themselves: with
        // just "VermerkartLoeschen" ticked the page is still empty.
        if (qstrcmp(f.schluessel, "MerkmalAktualisieren") == 0 ||
            qstrcmp(f.schluessel, "VermerkartLoeschen") == 0)
            continue;
        // On the sections page the term alone changes nothing.
        if (seite == TGaSeite::Lernabschnitte && qstrcmp(f.schluessel, "Schuljahr") == 0)
            continue;
        if (!text(f.schluessel).isEmpty())
            return false;
    }
    return true;
}

// Collects the questions in the order they are to be asked and reads the database without writing.
// A sjaSeiteI of 0 or less means that no term change is planned and drops the first question.
QStringList TGruppenAendernPlan::Fragen(int anzahl, bool nurMarkierte, int sjaSeiteI) const
{
    QStringList fragen;
    if (sjaSeiteI > 0) {
        const int jahr =
            m_c.scalar(QStringLiteral("select Jahr from Schuljahresabschnitte where ID=?"), {sjaSeiteI})
                .toInt();
        // Compares school years and not terms, so a move to another term of the current year
        // raises no question.
        if (jahr != m_k.aktSchuljahr)
            fragen << QStringLiteral(
                "Die Umstellung auf ein anderes Schuljahr an dieser Stelle wird nicht empfohlen, da dabei "
                "auch "
                "versetzungsrelevante Angaben eine Rolle spielen...Trotzdem fortfahren?");
    }
    fragen << (nurMarkierte ? QStringLiteral("Daten bei den markierten Schülern (%1) ändern?")
                            : QStringLiteral("Daten bei allen Schülern der Auswahl (%1) ändern?"))
                  .arg(anzahl);
    // The limit itself does not trigger it: 35 students get the plain question, 36 get this one on
    // top.
    if (anzahl > 35)
        fragen << QStringLiteral("Die Änderungen betreffen %1 Schüler. Wollen Sie das wirklich tun?")
                      .arg(anzahl);
    // Only setting the mark is confirmed. Clearing it gives false here and an untouched input
    // falls back to false, so neither adds the question.
    if (seite == TGaSeite::IndividualI && gaFlag(text("Loeschmarkierung")).value_or(false))
        fragen << QStringLiteral("Wirklich bei allen ausgewählten Schülern die Löschmarkierung setzen?");
    return fragen;
}

// ---------------------------------------------------------------- the run

struct TGruppenAendernPlan::Zustand
{
    explicit Zustand(db::Connection &c) : sql(c) {}
    hilfe::TSql sql;
    TGaErgebnis e;
    // The stored numbers are positions in e.zeilen. Lines may be appended, but removing or moving
    // one would make later counts land on the wrong line.
    QMap<QString, int> zeilenIndex; // "caption\nvalue" -> index in e.zeilen
    bool geaendert = false;         // the current student
    qint64 sid = 0;
    // The student's name, read only for a message.
    QString name() { return hilfe::SchuelerName(sql.con(), sid); }
};

namespace {

struct GaSpalte
{
    QString spalte;
    // An invalid value stands for NULL; the statistics code of a grade level without one is passed
    // that way.
    QVariant wert;
    QString caption; // preview; empty: not shown (the stamp)
};

// The result is shown and also forms part of the key of a preview line, so two values with the
// same display share one line.
QString gaZeigen(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return QLocale(QLocale::German).toString(v.toDate(), QStringLiteral("dd.MM.yyyy"));
    return v.toString();
}

} // namespace

// Carries out the same statements as the real run, so the counts include the effect of earlier
// steps, such as sections created for a new term. Ausfuehren() differs in the flag it passes:
// progress is reported and the unit ends as a success.
TGaErgebnis TGruppenAendernPlan::Vorschau(const QList<qint64> &schueler,
                                          const std::function<bool(qint64)> &erlaubt)
{
    return lauf(schueler, erlaubt, true);
}

TGaErgebnis TGruppenAendernPlan::Ausfuehren(const QList<qint64> &schueler,
                                            const std::function<bool(qint64)> &erlaubt)
{
    return lauf(schueler, erlaubt, false);
}

// The order matters: checks first, then the inputs converted once for the whole list, then the
// helpers that build and count statements, and last the unit that calls them. The first failing
// student ends the run, and the result carries the message that names him.
TGaErgebnis TGruppenAendernPlan::lauf(const QList<qint64> &liste, const std::function<bool(qint64)> &erlaubt,
                                      bool probe)
{
    Zustand z(m_c);
    // Repeated here so that the later conversions can do without error handling, whatever the
    // caller has checked before.
    z.e.fehler = Pruefen();
    if (!z.e.fehler.isEmpty())
        return z.e;
    // No input is a success with no preview lines, not an error.
    if (Leer()) {
        z.e.ok = true;
        return z.e;
    }
    // The right for notes is asked once for the whole run; the permission test for single students
    // is skipped on that page.
    if (seite == TGaSeite::Vermerke && !m_k.darfVermerke) {
        z.e.fehler = QStringLiteral("Für Vermerke fehlt Ihnen das Recht.");
        return z.e;
    }

    // Filled inputs of the page as (field, value).
    QList<QPair<TGaFeld, QVariant>> gefuellt;
    // After Pruefen() a nullopt can only mean that the column is to stay as it is, so no error
    // text is requested.
    for (const TGaFeld &f : GaFelder(seite))
        if (const auto v = wert(f))
            gefuellt.append({f, *v});
    // Gives an invalid value for an input that is not filled, so isValid() is the test for
    // "filled". Comparing such a value with "+" is false, which lets the switches below be read
    // without a separate test.
    auto feldWert = [&](const char *schluessel) -> QVariant {
        for (const auto &[f, v] : gefuellt)
            if (qstrcmp(f.schluessel, schluessel) == 0)
                return v;
        return {};
    };
    // True for setting and for clearing the mark; what counts is that the input was filled.
    const bool loeschDefiniert = feldWert("Loeschmarkierung").isValid();
    // Read once before the loop, because the code is the same for the whole selection.
    const QString asdJahrgang =
        feldWert("Jahrgang_ID").isValid()
            ? m_c.scalar(QStringLiteral("select ASDJahrgang from EigeneSchule_Jahrgaenge where ID=?"),
                         {feldWert("Jahrgang_ID")})
                  .toString()
            : QString();

    // Columns of one target, with the extras the inputs bring.
    auto spalten = [&](const char *tabelle) {
        QList<GaSpalte> s;
        for (const auto &[f, v] : gefuellt) {
            // Compares the text of the names and not the pointers. Fields for the current section
            // therefore do not match a request for the target section, although both end up in the
            // same table.
            if (!f.tabelle || qstrcmp(f.tabelle, tabelle) != 0)
                continue;
            // "Sperrvermerk" counts only while the delete mark is undefined.
            if (qstrcmp(f.schluessel, "Gesperrt") == 0 && loeschDefiniert)
                continue;
            s.append({QString::fromLatin1(f.spalte), v, QString::fromUtf8(f.caption)});
            // The statistics code is stored beside the grade level and has to move with it. If the
            // grade level has no code, NULL is written so that the old code does not remain. The
            // missing caption keeps it out of the preview.
            if (qstrcmp(f.schluessel, "Jahrgang_ID") == 0)
                s.append({QStringLiteral("ASDJahrgang"),
                          asdJahrgang.isEmpty() ? QVariant() : QVariant(asdJahrgang), QString()});
        }
        if (qstrcmp(tabelle, kGaSchueler) == 0 && loeschDefiniert) {
            // The field table gives this input no target, so it enters the update here. One input
            // writes two columns: "+" sets both the delete mark and the block, "-" clears both.
            s.append({QStringLiteral("Geloescht"), feldWert("Loeschmarkierung"),
                      QStringLiteral("Löschmarkierung")});
            s.append({QStringLiteral("Gesperrt"), feldWert("Loeschmarkierung"), QString()});
        }
        return s;
    };

    // The SET list and the preview's differing-value sums of one change; the stamp columns are
    // written but not shown.
    struct Aenderung
    {
        // teile and werte belong together position by position, and so do namen, faelle, fallWerte
        // and zeilenNr. The second group is shorter when a column has no caption: grade level plus
        // statistics code gives two entries in teile and one in faelle.
        QStringList teile, namen, faelle;
        QVariantList werte, fallWerte;
        QList<int> zeilenNr; // preview line per sum
    };
    // Besides building the texts it registers the preview lines with a count of 0. That is done
    // once per pair of caption and value; later calls for other students find the line again.
    auto vorbereiten = [&](QList<GaSpalte> s, bool stempel) {
        if (stempel) {
            s.append({QStringLiteral("ModifiziertAm"), QVariant(m_k.heute), QString()});
            s.append({QStringLiteral("ModifiziertVon"), QVariant(m_k.benutzer), QString()});
        }
        Aenderung a;
        for (const GaSpalte &sp : s) {
            a.teile << sp.spalte + QStringLiteral("=?");
            a.werte << sp.wert;
            // Columns without a caption are written but take no part in the comparison, so the
            // stamp alone does not make a student count as changed.
            if (sp.caption.isEmpty())
                continue;
            a.namen << sp.caption;
            const QString key = sp.caption + QLatin1Char('\n') + gaZeigen(sp.wert);
            if (!z.zeilenIndex.contains(key)) {
                z.zeilenIndex.insert(key, int(z.e.zeilen.size()));
                z.e.zeilen.append({sp.caption, gaZeigen(sp.wert), 0});
            }
            // The test for null is needed because comparing NULL with <> gives no true result in
            // SQL, and an empty column would go uncounted. With the new value 8, a row holding 2
            // or NULL adds 1 and a row holding 8 adds 0.
            a.faelle << QStringLiteral("sum(case when %1 is null or %1<>? then 1 else 0 end)").arg(sp.spalte);
            a.fallWerte << sp.wert;
            a.zeilenNr << z.zeilenIndex.value(key);
        }
        return a;
    };
    // Counts one student's row of sums (offset: columns before the sums).
    auto summenZaehlen = [&](const Aenderung &a, const QVariantList &zeile, int offset) {
        // A sum above 0 counts once, so a student with three differing rows in the same term
        // raises the line by 1, not by 3. A sum over no rows is NULL and reads as 0.
        bool anders = false;
        for (int i = 0; i < a.zeilenNr.size(); ++i)
            if (zeile.value(offset + i).toInt() > 0) {
                ++z.e.zeilen[a.zeilenNr.at(i)].anzahl;
                anders = true;
            }
        return anders;
    };
    // Returns false so that callers can hand its result straight back. The names are the captions,
    // which leaves stamp and statistics code out of the message.
    auto aenderungFehler = [&](const Aenderung &a) {
        z.e.fehler = QStringLiteral("%1, %2: %3").arg(z.name(), a.namen.join(QStringLiteral(", ")), z.sql.fehler());
        return false;
    };

    // One UPDATE with its preview counts: the student counts for a column when the row's value
    // differs. False with the message that names student and columns.
    auto aendern = [&](const QString &tabelle, const QString &bedingung, const QVariantList &bedWerte,
                       QList<GaSpalte> s, bool stempel) -> bool {
        // Tested before the stamp columns are added. Otherwise an update without inputs would
        // still write the stamp.
        if (s.isEmpty())
            return true;
        const Aenderung a = vorbereiten(std::move(s), stempel);
        // Per shown column the rows whose value differs, all columns in one query.
        if (!a.faelle.isEmpty()) {
            // The comparison has to run before the update; afterwards the rows would hold the new
            // values and the sums would be 0. The bound values follow the placeholders: first
            // those of the sums, then those of the condition.
            db::ResultSet anders;
            if (!z.sql.rows(QStringLiteral("select %1 from %2 where %3")
                                .arg(a.faelle.join(QLatin1Char(',')), tabelle, bedingung),
                            anders, a.fallWerte + bedWerte))
                return aenderungFehler(a);
            // The aggregate without grouping yields one row. Should none come back, the empty list
            // counts as no difference.
            if (summenZaehlen(a, anders.rows.isEmpty() ? QVariantList() : anders.rows.first(), 0))
                z.geaendert = true;
        }
        // Runs even when nothing differs, so a requested stamp is renewed for students whose
        // values were already right.
        if (!z.sql.exec(QStringLiteral("update %1 set %2 where %3")
                            .arg(tabelle, a.teile.join(QLatin1Char(',')), bedingung),
                        a.werte + bedWerte))
            return aenderungFehler(a);
        return true;
    };
    // For steps that have no column to compare, such as inserts and deletes. It shares the lines
    // with vorbereiten() through the same key and marks the student as changed.
    auto zaehlen = [&](const QString &caption, const QString &wert) {
        const QString key = caption + QLatin1Char('\n') + wert;
        if (!z.zeilenIndex.contains(key)) {
            z.zeilenIndex.insert(key, int(z.e.zeilen.size()));
            z.e.zeilen.append({caption, wert, 0});
        }
        ++z.e.zeilen[z.zeilenIndex.value(key)].anzahl;
        z.geaendert = true;
    };
    // Like aenderungFehler, but for statements that were not built by vorbereiten(); the caller
    // names the step.
    auto fehlschlag = [&](const QString &was) {
        z.e.fehler = QStringLiteral("%1, %2: %3").arg(z.name(), was, z.sql.fehler());
        return false;
    };
    // For branches that write to another table and so do not get the stamp through the update of
    // the student's row.
    const QString stamp = QStringLiteral("update Schueler set ModifiziertAm=?, ModifiziertVon=? where ID=?");

    // Applies the active page to one student. False ends the whole run with the message in
    // z.e.fehler; true lets the loop go on, also for a student who was refused.
    auto einSchueler = [&](qint64 sid) -> bool {
        const bool mitTest = seite != TGaSeite::Vermerke && seite != TGaSeite::Datenschutz;
        // An empty function means that no permission test was asked for.
        if (mitTest && erlaubt && !erlaubt(sid)) {
            z.e.verweigert << sid;
            return true;
        }
        z.sid = sid;
        z.geaendert = false;
        const QString schuelerBed = QStringLiteral("ID=?");
        // Within a page the order of the steps is part of the logic: counts come before the writes
        // they describe, and rows are created before they are updated.
        switch (seite) {
        case TGaSeite::IndividualI: {
            if (!aendern(QString::fromLatin1(kGaSchueler), schuelerBed, {sid}, spalten(kGaSchueler), true))
                return false;
            // Marking a student for deletion also takes him out of the stored lists. Clearing the
            // mark does not bring those entries back.
            if (feldWert("Loeschmarkierung") == QStringLiteral("+") &&
                !z.sql.exec(QStringLiteral("DELETE FROM SchuelerListe_Inhalt WHERE Schueler_ID=?"), {sid}))
                return fehlschlag(QStringLiteral("gespeicherte Listen"));
            // The section columns go to the current term unless the page names another one.
            int ziel = m_k.aktAbschnittID;
            if (const QVariant sja = feldWert("Schuljahr"); sja.isValid()) {
                ziel = sja.toInt();
                QString f;
                // The sections have to exist before the update further down, which changes rows
                // but creates none. A false result ends the run only if there is both a message
                // and a database error; otherwise the student's term stays as it was and the run
                // goes on with the chosen term as target.
                if (LernabschnitteMitStandardangabenAnlegen(m_c, m_k.aktAbschnittID, ziel, sid, &f)) {
                    // Read before the update, since the old term is needed to tell whether the
                    // student moves at all.
                    const int vorher =
                        z.sql
                            .wert(QStringLiteral("select Schuljahresabschnitts_ID from Schueler where ID=?"),
                                  {sid})
                            .toInt();
                    // A student who is already in the chosen term is left out of the count, though
                    // the update still runs for him.
                    if (vorher != ziel)
                        zaehlen(QStringLiteral("Schuljahr/Abschnitt"), sja.toString());
                    if (!z.sql.exec(
                            QStringLiteral("update Schueler set Schuljahresabschnitts_ID=? where ID=?"),
                            {ziel, sid}))
                        return fehlschlag(QStringLiteral("Schuljahr/Abschnitt"));
                } else if (!f.isEmpty() && !m_c.lastErrorText().isEmpty()) {
                    z.e.fehler = QStringLiteral("%1, Schuljahr/Abschnitt: %2").arg(z.name(), f);
                    return false;
                }
            }
            // The number was converted before, so an input of 08 arrives here as 8. These two
            // values also remove the student from the stored lists.
            const QString status = feldWert("Status").toString();
            if ((status == QLatin1String("8") || status == QLatin1String("9")) &&
                !z.sql.exec(QStringLiteral("DELETE FROM SchuelerListe_Inhalt WHERE Schueler_ID=?"), {sid}))
                return fehlschlag(QStringLiteral("gespeicherte Listen"));
            // Without a condition on WechselNr this reaches all rows of the student in that term,
            // unlike the section update on the second page.
            if (!aendern(QString::fromLatin1(kGaZiel),
                         QStringLiteral("Schueler_ID=? and Schuljahresabschnitts_ID=?"), {sid, ziel},
                         spalten(kGaZiel), false))
                return false;
            // The target is a table that no spalten() call of this page asks for, hence the
            // separate step. It updates an existing row; a student without one gets none and is
            // not counted.
            if (const QVariant bap = feldWert("BAP_Vorhanden"); bap.isValid())
                if (!aendern(QStringLiteral("SchuelerBKAbschluss"), QStringLiteral("Schueler_ID=?"), {sid},
                             {{QStringLiteral("BAP_Vorhanden"), bap,
                               QStringLiteral("Berufsabschlussprüfung vorhanden (A01)")}},
                             false))
                    return false;
            return true;
        }
        case TGaSeite::IndividualII: {
            // Kept for the end of the branch, where an empty list means that the student's row has
            // not been stamped yet.
            const QList<GaSpalte> s = spalten(kGaSchueler);
            if (!aendern(QString::fromLatin1(kGaSchueler), schuelerBed, {sid}, s, true))
                return false;
            // Every input of the support box starts the section update, "Autist" too.
            if (!aendern(QString::fromLatin1(kGaZiel),
                         QStringLiteral("Schueler_ID=? and Schuljahresabschnitts_ID=? and WechselNr=0"),
                         {sid, m_k.aktAbschnittID}, spalten(kGaAkt), false))
                return false;
            // The two dates belong to this input. Without it they are ignored and the branch ends
            // here.
            const QVariant merkmal = feldWert("Merkmal");
            if (!merkmal.isValid())
                return true;
            bool lief = false;
            const QVariant von = feldWert("MerkmalVon"), bis = feldWert("MerkmalBis");
            // Two ways to apply the attribute: with the tick the dates of existing entries with
            // this short text are changed and none is created, without it a new entry is added
            // even if one exists.
            if (feldWert("MerkmalAktualisieren") == QStringLiteral("+")) {
                QList<GaSpalte> d;
                if (von.isValid())
                    d.append({QStringLiteral("DatumVon"), von,
                              QStringLiteral("Merkmal ") + merkmal.toString() + QStringLiteral(" von")});
                if (bis.isValid())
                    d.append({QStringLiteral("DatumBis"), bis,
                              QStringLiteral("Merkmal ") + merkmal.toString() + QStringLiteral(" bis")});
                // Without a date there is nothing to update: aendern() returns at once and no
                // stamp follows.
                lief = !d.isEmpty();
                if (!aendern(QStringLiteral("SchuelerMerkmale"),
                             QStringLiteral("Schueler_ID=? and Kurztext=?"), {sid, merkmal}, d, false))
                    return false;
            } else {
                // Dates that were not filled go in as invalid values. A result of 0 or less is
                // taken as a failed insert.
                if (z.sql.insert(
                        QStringLiteral("insert into SchuelerMerkmale (Schueler_ID, Kurztext, DatumVon, "
                                       "DatumBis) values (?,?,?,?)"),
                        {sid, merkmal, von, bis}) <= 0)
                    return fehlschlag(QStringLiteral("Merkmal"));
                zaehlen(QStringLiteral("Merkmal (neu)"), merkmal.toString());
                lief = true;
            }
            // When columns of the student's row were filled as well, the first update has written
            // the stamp already and a second one would be superfluous.
            if (lief && s.isEmpty() && !z.sql.exec(stamp, {m_k.heute, m_k.benutzer, sid}))
                return fehlschlag(QStringLiteral("Änderungsvermerk"));
            return true;
        }
        // Reached only when a set of this page failed and is repeated one student at a time.
        // Condition and columns must match those of the set further down, or the repeat would
        // write something else.
        case TGaSeite::Lernabschnitte:
            return aendern(QString::fromLatin1(kGaZiel),
                           QStringLiteral("Schueler_ID=? and Schuljahresabschnitts_ID=?"),
                           {sid, feldWert("Schuljahr")}, spalten(kGaZiel), false);
        // Either deletes notes or adds one; when deleting, date and text of the page are not used.
        case TGaSeite::Vermerke: {
            const QVariant art = feldWert("Vermerkart");
            if (feldWert("VermerkartLoeschen") == QStringLiteral("+")) {
                // Counted before the delete, while the rows still exist. Three notes of the type
                // raise the line by 1, because the preview counts students and not notes.
                const int n =
                    z.sql
                        .wert(QStringLiteral("select count(*) from SchuelerVermerke where Schueler_ID=? "
                                             "and VermerkArt_ID=?"),
                              {sid, art})
                        .toInt();
                if (n > 0)
                    zaehlen(QStringLiteral("Vermerke löschen"), art.toString());
                if (!z.sql.exec(QStringLiteral(
                                    "delete from SchuelerVermerke where Schueler_ID=? and VermerkArt_ID=?"),
                                {sid, art}))
                    return fehlschlag(QStringLiteral("Vermerkart"));
                return true;
            }
            // Adds a note without looking for an existing one, so a second run with the same
            // inputs gives the student a second note.
            if (z.sql.insert(QStringLiteral("insert into SchuelerVermerke (VermerkArt_ID, Datum, Bemerkung, "
                                            "Schueler_ID) values (?,?,?,?)"),
                             {art, feldWert("Datum"), feldWert("Bemerkung"), sid}) <= 0)
                return fehlschlag(QStringLiteral("Vermerk"));
            zaehlen(QStringLiteral("Vermerk (neu)"), art.toString());
            return true;
        }
        // As with the sections page, this is the single-student repeat of a failed set, with the
        // same table, columns and stamp.
        case TGaSeite::Schulbesuch:
            return aendern(QString::fromLatin1(kGaSchueler), schuelerBed, {sid}, spalten(kGaSchueler), true);
        case TGaSeite::Adressen: {
            const QVariant adresse = feldWert("Adresse_ID");
            const QList<GaSpalte> s = spalten("Schueler_AllgAdr");
            bool lief = false;
            // A chosen address means a new row for the student. Without one the other inputs
            // complete the rows he already has.
            if (adresse.isValid()) {
                // Names, values and question marks grow together and must stay in step. Address
                // and trainer give (Schueler_ID,Adresse_ID,Ausbilder) with (?,?,?); the column
                // names come from the field table and the inputs are bound.
                QStringList namen{QStringLiteral("Schueler_ID")};
                QVariantList w{sid};
                QStringList fragezeichen{QStringLiteral("?")};
                for (const GaSpalte &sp : s) {
                    namen << sp.spalte;
                    w << sp.wert;
                    fragezeichen << QStringLiteral("?");
                }
                if (z.sql.insert(QStringLiteral("insert into Schueler_AllgAdr (%1) values (%2)")
                                     .arg(namen.join(QLatin1Char(',')), fragezeichen.join(QLatin1Char(','))),
                                 w) <= 0)
                    return fehlschlag(QStringLiteral("Adresse"));
                zaehlen(QStringLiteral("Adresse (neu)"), adresse.toString());
                lief = true;
            } else {
                db::ResultSet rs;
                // The order of the selected columns is fixed: the ID at position 0 is used for the
                // update, and positions 1 to 4 are what the index i below refers to.
                if (!z.sql.rows(
                        QStringLiteral("select ID, Vertragsart_ID, Vertragsbeginn, Vertragsende, Ausbilder "
                                       "from Schueler_AllgAdr where Schueler_ID=? order by Sortierung desc"),
                        rs, {sid}))
                    return fehlschlag(QStringLiteral("Adressen"));
                for (const auto &zeile : rs.rows) {
                    QList<GaSpalte> d;
                    for (const GaSpalte &sp : s) {
                        // Stays -1 for columns that are written whatever the row holds.
                        int i = -1;
                        if (sp.spalte == QLatin1String("Vertragsart_ID"))
                            i = 1;
                        else if (sp.spalte == QLatin1String("Vertragsbeginn"))
                            i = 2;
                        else if (sp.spalte == QLatin1String("Vertragsende"))
                            i = 3;
                        else if (sp.spalte == QLatin1String("Ausbilder"))
                            i = 4;
                        // Only empty columns are filled; "Praktikum" and "Anschreiben" always.
                        if (i > 0 && !(zeile.value(i).isNull() || zeile.value(i).toString().isEmpty()))
                            continue;
                        // Example: trainer and contract end are filled in, and the row already has
                        // a trainer. Then just the contract end is taken over for this row.
                        d << sp;
                    }
                    // A row in which nothing is left to fill is passed over and does not cause a
                    // stamp.
                    if (d.isEmpty())
                        continue;
                    if (!aendern(QStringLiteral("Schueler_AllgAdr"), QStringLiteral("ID=?"), {zeile.value(0)},
                                 d, false))
                        return false;
                    lief = true;
                }
            }
            // One stamp per student, however many rows were changed, and none when no row was
            // written.
            if (lief && !z.sql.exec(stamp, {m_k.heute, m_k.benutzer, sid}))
                return fehlschlag(QStringLiteral("Änderungsvermerk"));
            return true;
        }
        case TGaSeite::Datenschutz: {
            // Both inputs of a category are gathered first, so that they reach the row in one
            // update. Here aendern() changes existing rows and creates none.
            QMap<qint64, QList<GaSpalte>> jeKategorie;
            for (auto it = werte.cbegin(); it != werte.cend(); ++it) {
                const QString k = it.key();
                const auto b = gaFlag(it.value());
                if (!b)
                    continue;
                // The ID was checked by Pruefen() for the two known prefixes. For another key the
                // number may be 0, but neither branch below uses it then.
                const qint64 id = k.section(QLatin1Char('.'), 1).toLongLong();
                // The map delivers "Abgefragt.7" before "Zustimmung.7"; putting the consent in
                // front brings Status first in the update and the preview. The two columns also
                // differ in form: a flag text for Status, 1 or 0 for Abgefragt.
                if (k.startsWith(QLatin1String("Zustimmung.")))
                    jeKategorie[id].prepend({QStringLiteral("Status"), hilfe::Flag(*b),
                                             QStringLiteral("Einwilligung %1 Zustimmung").arg(id)});
                else if (k.startsWith(QLatin1String("Abgefragt.")))
                    jeKategorie[id].append({QStringLiteral("Abgefragt"), *b ? 1 : 0,
                                            QStringLiteral("Einwilligung %1 abgefragt").arg(id)});
            }
            for (auto it = jeKategorie.cbegin(); it != jeKategorie.cend(); ++it)
                if (!aendern(QStringLiteral("SchuelerDatenschutz"),
                             QStringLiteral("Schueler_ID=? and Datenschutz_ID=?"), {sid, it.key()},
                             it.value(), false))
                    return false;
            return true;
        }
        }
        return true;
    };

    // Pages where every student takes one UPDATE of one table by his key are written per set of
    // students: one count and one UPDATE per set instead of per student. A set whose statements
    // fail runs again student by student, for the message that names the student.
    struct Menge
    {
        // schluessel is the column that holds the student's ID, which differs by table. zusatz is
        // appended to the condition as it is and so begins with a blank and "and"; its values are
        // bound after the IDs.
        QString tabelle, schluessel, zusatz;
        QVariantList zusatzWerte;
        QList<GaSpalte> s;
        bool stempel = false;
    };
    // Stays unset for the other pages, which then take the loop over single students. Columns and
    // term are fixed here once for the whole selection.
    std::optional<Menge> menge;
    if (seite == TGaSeite::Lernabschnitte)
        menge = Menge{QString::fromLatin1(kGaZiel), QStringLiteral("Schueler_ID"),
                      QStringLiteral(" and Schuljahresabschnitts_ID=?"), {feldWert("Schuljahr")}, spalten(kGaZiel),
                      false};
    else if (seite == TGaSeite::Schulbesuch)
        menge = Menge{QString::fromLatin1(kGaSchueler), QStringLiteral("ID"), {}, {}, spalten(kGaSchueler), true};
    // Well below the bound-value limit of older SQLite builds (999).
    constexpr int kSatzGroesse = 400;
    // Counts and updates one set. False means that the repeat for single students failed too and
    // that z.e.fehler names the student.
    auto satzAendern = [&](const QList<qint64> &satz) -> bool {
        // The rest is empty when the number of students divides evenly: 800 allowed students give
        // two full sets and then this call with none.
        if (menge->s.isEmpty() || satz.isEmpty())
            return true;
        // The copies have to be taken before vorbereiten(), which already adds lines to the
        // preview.
        const QList<TGaVorschauZeile> zeilenVorher = z.e.zeilen;
        const QMap<QString, int> indexVorher = z.zeilenIndex;
        const int geaendertVorher = z.e.geaendert;
        const Aenderung a = vorbereiten(menge->s, menge->stempel);
        QVariantList ids;
        for (qint64 sid : satz)
            ids << sid;
        // For three students on the sections page this gives: Schueler_ID in (?,?,?) and
        // Schuljahresabschnitts_ID=?
        const QString wo = QStringLiteral("%1 in (%2)%3")
                               .arg(menge->schluessel,
                                    QStringList(satz.size(), QStringLiteral("?")).join(QLatin1Char(',')),
                                    menge->zusatz);
        bool ok = true;
        if (!a.faelle.isEmpty()) {
            db::ResultSet anders;
            // Grouping by the student's key gives one row per student, so several sections of a
            // student still count him once. The key is the first column, hence the offset 1 in the
            // count. A student without a matching row does not appear.
            ok = z.sql.rows(QStringLiteral("select %1, %2 from %3 where %4 group by %1")
                                .arg(menge->schluessel, a.faelle.join(QLatin1Char(',')), menge->tabelle, wo),
                            anders, a.fallWerte + ids + menge->zusatzWerte);
            for (const QVariantList &zeile : std::as_const(anders.rows))
                if (ok && summenZaehlen(a, zeile, 1))
                    ++z.e.geaendert;
        }
        // Skipped after a failed count, so that nothing is written without its numbers in the
        // preview.
        ok = ok && z.sql.exec(QStringLiteral("update %1 set %2 where %3")
                                  .arg(menge->tabelle, a.teile.join(QLatin1Char(',')), wo),
                              a.werte + ids + menge->zusatzWerte);
        if (ok)
            return true;
        // A failed statement took back only itself: the set starts again from the same rows.
        z.e.zeilen = zeilenVorher;
        // List and index have to go back together; an index left over would point to lines that no
        // longer exist.
        z.zeilenIndex = indexVorher;
        z.e.geaendert = geaendertVorher;
        // einSchueler() counts afresh from the restored state. If every student succeeds singly,
        // the set is finished and the run continues.
        for (qint64 sid : satz) {
            if (!einSchueler(sid))
                return false;
            if (z.geaendert)
                ++z.e.geaendert;
        }
        return true;
    };
    // Splits the selection into sets, in the order of the list. Progress refers to the position in
    // the list, while the writes come when a set is full.
    auto mengeSchreiben = [&]() -> bool {
        QList<qint64> satz;
        for (int i = 0; i < liste.size(); ++i) {
            const qint64 sid = liste.at(i);
            if (Fortschritt && !probe)
                Fortschritt(i, int(liste.size()));
            // Tested here because the sets do not pass through einSchueler(), where the test for
            // the other pages sits.
            if (erlaubt && !erlaubt(sid)) {
                z.e.verweigert << sid;
                continue;
            }
            // Drops a repeated ID within the current set, so the search stays within 400 entries.
            // If the same ID returns in a later set, its values already match by then and it is
            // not counted a second time.
            if (!satz.contains(sid))
                satz << sid;
            // With 950 allowed students the sets have 400, 400 and 150 members; the last one is
            // written after the loop.
            if (satz.size() == kSatzGroesse) {
                if (!satzAendern(satz))
                    return false;
                satz.clear();
            }
        }
        return satzAendern(satz);
    };

    TGruppenLauf lauf(m_c);
    // Progress is reported by the loops below through Fortschritt, so the runner gets an empty
    // callback.
    lauf.setFortschritt({});
    // The whole selection runs inside a single call, so students are not units of their own. The
    // text returned decides the outcome: empty for success, otherwise an error.
    const TLaufErgebnis le = lauf.alsEinheit([&]() -> QString {
        if (menge) {
            if (!mengeSchreiben())
                return z.e.fehler;
            // A preview must not return the empty text, or its writes would be treated like those
            // of a real run.
            return probe ? kGaProbe : QString();
        }
        for (int i = 0; i < liste.size(); ++i) {
            const qint64 sid = liste.at(i);
            if (Fortschritt && !probe)
                Fortschritt(i, int(liste.size()));
            // Returning the message leaves the loop at the first failure; the students after this
            // one are not tried.
            if (!einSchueler(sid))
                return z.e.fehler;
            if (z.geaendert)
                ++z.e.geaendert;
        }
        return probe ? kGaProbe : QString();
    });
    // A preview leaves the marker behind as the unit's error, so there only the run's own message
    // counts. In a real run le.fehler is decisive, which also covers a failure reported by the
    // unit itself.
    const bool gelungen = probe ? z.e.fehler.isEmpty() : le.fehler.isEmpty();
    if (!gelungen) {
        // Fills in the unit's message when no statement of the run has left one, so that a failed
        // run does not come back without a text.
        if (z.e.fehler.isEmpty() && !le.fehler.isEmpty())
            z.e.fehler = le.fehler.first().meldung;
        // Lines and counts collected up to the failure remain in the result, so a caller has to
        // look at ok before using them.
        z.e.ok = false;
        return z.e;
    }
    z.e.ok = true;
    // These two pages add the refusal as a message of its own; for the rest the refused students
    // are found in verweigert and in vorschauText().
    if ((seite == TGaSeite::Schulbesuch || seite == TGaSeite::Adressen) && !z.e.verweigert.isEmpty())
        z.e.meldungen
            << QStringLiteral("Bei %1 Schülern wurde der Zugriff verweigert").arg(z.e.verweigert.size());
    return z.e;
}

} // namespace groups
