/*
 * Builds and drives the data sets that report templates print from: queries, memory tables and the
 * data sources over them are made once from the name tables below and found again by name without
 * regard to case. SQL texts go into a holder, ConnectToDataset connects a query with its text, and
 * the main window's placeholder values are bound after that. A run starts with Initialisieren and
 * SetUserSQLText, then SchuelerAbfrageDefinieren chooses the students. The option setters rebuild
 * the statements that depend on them, and the list of active data sets records what has to be
 * closed before the next template.
 */
#include "reports/dmreports.h"

#include "core/datamodule/dm1.h"
#include "core/datamodule/schoolsettings.h"
#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/memtable.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "reports/druckoptionen.h"
#include "reports/idlist.h"
#include "reports/jsonpipelines.h"
#include "reports/rechenfelder.h"
#include "reports/reporthelpers.h"

namespace {

// The group name under which the holder keeps this module's statements. SetSQL and
// ConnectToDataset must use the same one, or a query would not find the text defined for it.
const QString DMR = QStringLiteral("DMR");

// Every query of the module; a name with an entry in the store runs that entry's text.
const char *const QueryNameTable[] = {
    "qrySchueler",
    "qrySchErzAdr",
    "qryLehrer",
    "qryVersetzung",
    "qryKurse",
    "qryJahrgaenge",
    "qryAbteilungen",
    "qryPersonengruppen",
    "qryAllgemeineAdressen",
    "qryBetriebeDerAuswahl",
    "qryEigeneSchule",
    "qryKSchulen",
    "qryWiederholer",
    "qrySchueler_mngA",
    "qryFehlzeitenUebersicht",
    "qrySchuelerGSDaten",
    "qryAbiFaecherUebersicht",
    "qryKursAbIDurchschnitt",
    "qryKursUebersicht",
    "qryAllgAdresseUndSchueler",
    "qrySJA",
    "qryVermerke",
    "qrySchuelerTelefonListe",
    "qrySchuelerMerkmale",
    "qrySchuelerHerkunft",
    "qrySchuelerAdr",
    "qrySchuelerAbgaenge",
    "qryFotos",
    "qryAbiFehlStdSumme",
    "qryAbiFaecherSchriftl",
    "qrySchuelerLernplattform",
    "qrySchuelerKAoADaten",
    "qrySchuelerDatenschutz",
    "qrySchuelerAnmeldungen",
    "qrySchKlasse",
    "qryEinzelSchuelerGSDaten",
    "qrySchuelerLernabschnitte",
    "qrySchuelerLaufbahn",
    "qrySchlfb",
    "qrySchuelerAbitur",
    "qrySchuelerAbiFaecher",
    "qrySchuelerFHR",
    "qrySchuelerFHRFaecher",
    "qrySprachenfolge",
    "qrySchuelerBKAbschluss",
    "qrySchuelerBKFaecher",
    "qrySchuelerZP10",
    "qryPraktikum",
    "qryNichtGewAbschnitte",
    "qryWiederholteAbschnitte",
    "_qrySchuelerAktLA",
    "qrySchuelerReportvorlagen",
    "qrySchuelerLeistungen",
    "qrySchuelerUebersicht",
    "qrySchuelerLeistungsBem",
    "qryZuweisungen",
    "qrySchuelerFehlzeiten",
    "qryFehlStd",
    "qry5Und6",
    "qrySumme6",
    "qryLaufbahnBemerkung",
    "qrySchuelerLaufbahnBem",
    "qrySchuelerEinzelleistungen",
    "qryHalbJahrGesamtzeitRaum",
    "qryLehrerAbschnitte",
    "qryLehrerAktuelleAbschnittsDaten",
    "qryLAANrechnung",
    "qryLAEntlastung",
    "qryLAFunktionen",
    "qryLAMehrleistung",
    "qryLALehramt",
    "qryLALehramtFachr",
    "qryLALehramtLehrbef",
    "qryLehrerFotos",
    "qryLehrerLernplattform",
    "qryLehrerUnterrichtStatistik",
    "qryKlassenLehrer",
    "qryKlassenLehrer_mit_Faechern",
    "qryAllgAdresseZurKlasse",
    "qryKlassenSchueler",
    "qryJahrgangsLehrer",
    "qryAbtKlassen",
    "qrySchuelerAbteilung",
    "qryAlleKlassen",
    "qryAlleLehrerDerKlassen",
    "qryKursSchueler",
    "qryKursSchueler_mit_Foto",
    "qryKursLehrer",
    "qryKursSchuelerFaecher",
    "qryKursLookup",
    "qrySchuelerZurAdresse",
    "qrySchuelerZuAktBetrieb",
    "qryAllgAdrAnsprechpartner",
    "qryPersonengruppen_Personen",
    "qryReligionLookup",
    "qryAdressArt",
    "qryEigeneSchuleFachKlassen",
    "qryFoerderschweRPunkt",
    "qrySpOrtbefreiung",
    "qryFahrSchueler",
    "qryHaltesTelle",
    "qryTelefonArt",
    "qryOrte",
    "qryFaecher",
    "qryFaecherLookup",
    "qryErzArt",
    "qryOrtsteile",
    "qrySchweRPunkt",
    "qryTessil",
    "qryVermerkArt",
    "qryKursarten",
    "qryK_Schulfunktionen",
    "qryLehrerLookup",
    "qryBeschaeftigungsart",
    "qryKindergarten",
    "qryEigeneSchule_Merkmale",
    "qryEigeneSchuleTexte",
    "qryFach_Gliederungen",
    "qryK_Einzelleistungen",
    "qryK_EinschulungsArt",
    "qryTSO",
    "qryEigeneSchule_Schulformen",
    "qrySchulen",
    "qrySchulleitung",
    "qryGeRNivFachKrz",
    "qryAltSprachQuali",
    "qryCredentials",
    "qryFunktionsErzTelefone",
    "qryFunktionsErzSchueler",
};

// Data sources over the module's queries (those over memory tables come with their tables).
const struct
{
    // The query named beside it must also be in QueryNameTable, because the constructor resolves
    // it through QueryByName and a missing name would leave the source built on a null pointer.
    const char *source;
    const char *query;
} DataSourceTable[] = {
    {"dsSchueler", "qrySchueler"},
    {"dsErzieher", "qrySchErzAdr"},
    {"dsSchuelerAdr", "qrySchuelerAdr"},
    {"dsVermerke", "qryVermerke"},
    {"dsVersetzung", "qryVersetzung"},
    {"dsKurse", "qryKurse"},
    {"dsLehrer", "qryLehrer"},
    {"dsSchuelerLernAbschnitte", "qrySchuelerLernabschnitte"},
    {"dsSchuelerLeistungen", "qrySchuelerLeistungen"},
    {"dsSchuelerLeistungsBem", "qrySchuelerLeistungsBem"},
    {"dsAdressArt", "qryAdressArt"},
    {"dsEigeneSchule", "qryEigeneSchule"},
    {"dSFotos", "qryFotos"},
    {"dsSchuelerLaufbahn", "qrySchuelerLaufbahn"},
    {"dsSchKlasse", "qrySchKlasse"},
    {"dsAbiFaecher", "qrySchuelerAbiFaecher"},
    {"dsAbi", "qrySchuelerAbitur"},
    {"dSFHR", "qrySchuelerFHR"},
    {"dsSprachenfolge", "qrySprachenfolge"},
    {"dsAllgemeineAdressen", "qryAllgemeineAdressen"},
    {"dsSchuelerZurAdresse", "qrySchuelerZurAdresse"},
    {"dsKursSchueler", "qryKursSchueler"},
    {"dsSchuelerTelefonListe", "qrySchuelerTelefonListe"},
    {"dsSchulen", "qryKSchulen"},
    {"dsZuweisungen", "qryZuweisungen"},
    {"dsAbiFaecherUebersicht", "qryAbiFaecherUebersicht"},
    {"dsSchuelerBKAbschluss", "qrySchuelerBKAbschluss"},
    {"dsBKAbschlussFaecher", "qrySchuelerBKFaecher"},
    {"dsKursUebersicht", "qryKursUebersicht"},
    {"dSFunktionsErzTelefone", "qryFunktionsErzTelefone"},
    {"dSFunktionsErzSchueler", "qryFunktionsErzSchueler"},
    {"dsAbiFaecherSchriftl", "qryAbiFaecherSchriftl"},
    {"dsSchuelerLaufbahnBem", "qrySchuelerLaufbahnBem"},
    {"dsAllgAdresseZurKlasse", "qryAllgAdresseZurKlasse"},
    {"dsAllgAdresseUndSchueler", "qryAllgAdresseUndSchueler"},
    {"dsKursAbIDurchschnitt", "qryKursAbIDurchschnitt"},
    {"dsSchuelerHerkunft", "qrySchuelerHerkunft"},
    {"dsKlassenLehrer", "qryKlassenLehrer"},
    {"dsJahrgangsLehrer", "qryJahrgangsLehrer"},
    {"dsJahrgaenge", "qryJahrgaenge"},
    {"dsSchuelerAbgaenge", "qrySchuelerAbgaenge"},
    {"dsLehrerAktuelleAbschnittsDaten", "qryLehrerAktuelleAbschnittsDaten"},
    {"dsLALehramt", "qryLALehramt"},
    {"dsLAANrechnung", "qryLAANrechnung"},
    {"dsLAEntlastung", "qryLAEntlastung"},
    {"dsLAFunktionen", "qryLAFunktionen"},
    {"dsLALehramtLehrbef", "qryLALehramtLehrbef"},
    {"dsLALehramtFachr", "qryLALehramtFachr"},
    {"dsLAMehrleistung", "qryLAMehrleistung"},
    {"dsLehrerAbschnitte", "qryLehrerAbschnitte"},
    {"dsAllgAdrAnsprechpartner", "qryAllgAdrAnsprechpartner"},
    {"dsKlassenLehrer_mit_Faechern", "qryKlassenLehrer_mit_Faechern"},
    {"dsKursLehrer", "qryKursLehrer"},
    {"dsAbiFehlStdSumme", "qryAbiFehlStdSumme"},
    {"dsKindergarten", "qryKindergarten"},
    {"dsAbtKlassen", "qryAbtKlassen"},
    {"dsAbteilungen", "qryAbteilungen"},
    {"dsSchuelerMerkmale", "qrySchuelerMerkmale"},
    {"dsReligion", "qryReligionLookup"},
    {"dsKlassenSchueler", "qryKlassenSchueler"},
    {"dsKursSchueler_mit_Foto", "qryKursSchueler_mit_Foto"},
    {"dsLehrerFotos", "qryLehrerFotos"},
    {"dsPraktikum", "qryPraktikum"},
    {"dsWiederholer", "qryWiederholer"},
    {"dsWiederholteAbschnitte", "qryWiederholteAbschnitte"},
    {"dsSchueler_mngA", "qrySchueler_mngA"},
    {"dsNichtGewAbschnitte", "qryNichtGewAbschnitte"},
    {"dsEigeneSchuleTexte", "qryEigeneSchuleTexte"},
    {"dsPersonengruppen", "qryPersonengruppen"},
    {"dsPersonengruppen_Personen", "qryPersonengruppen_Personen"},
    {"dsKursSchuelerFaecher", "qryKursSchuelerFaecher"},
    {"dsLehrerUnterrichtStatistik", "qryLehrerUnterrichtStatistik"},
    {"dsLaufbahnBemerkung", "qryLaufbahnBemerkung"},
    {"dsSchuelerEinzelleistungen", "qrySchuelerEinzelleistungen"},
    {"dsSchuelerGSDaten", "qrySchuelerGSDaten"},
    {"dsEinzelSchuelerGSDaten", "qryEinzelSchuelerGSDaten"},
    {"dsBetriebeDerAuswahl", "qryBetriebeDerAuswahl"},
    {"dsSchuelerZuAktBetrieb", "qrySchuelerZuAktBetrieb"},
    {"dsSchuelerFehlzeiten", "qrySchuelerFehlzeiten"},
    {"dSFehlzeitenUebersicht", "qryFehlzeitenUebersicht"},
    {"dsSchuelerAnmeldungen", "qrySchuelerAnmeldungen"},
    {"dsSchuelerKAoADaten", "qrySchuelerKAoADaten"},
    {"dsSchuelerDatenschutz", "qrySchuelerDatenschutz"},
    {"dsSJA", "qrySJA"},
    {"dsSchuelerZP10", "qrySchuelerZP10"},
    {"dsSchuelerLernplattform", "qrySchuelerLernplattform"},
    {"dsLehrerLernplattform", "qryLehrerLernplattform"},
};

// Memory tables of the module; their fields come with the topics that fill them.
const char *const MemTableNames[] = {
    "mdLeistungsUebersicht",   "mdAlleFaecher",
    "mdHalbJahrUebersicht",    "mdFachGrid",
    "mdAlleFaecherHeader",     "mdKlassenunterricht",
    "mdKursunterricht",        "mdSchuelerBKFaecher_BB",
    "mdSchuelerBKFaecher_BUE", "mdSchuelerBKFaecher_DIFF",
    "mtSchuelerFHRFaecher",    "mtblSchuelerZertifikate",
};

// The tables named here must be in MemTableNames, because the constructor makes those tables first
// and then looks them up to build the sources.
const struct
{
    const char *source;
    const char *table;
} MemTableSources[] = {
    {"dsLeistungsuebersicht", "mdLeistungsUebersicht"},
    {"dsAlleFaecher", "mdAlleFaecher"},
    {"dsAbschnittHorz", "mdHalbJahrUebersicht"},
    {"dSFachgrID", "mdFachGrid"},
    {"dSFHRFaecher", "mtSchuelerFHRFaecher"},
    {"dsAlleFaecherHeader", "mdAlleFaecherHeader"},
    {"dsKlassenunterricht", "mdKlassenunterricht"},
    {"dsKursunterricht", "mdKursunterricht"},
    {"dsSchuelerBKFaecher_BB", "mdSchuelerBKFaecher_BB"},
    {"dsSchuelerBKFaecher_BUE", "mdSchuelerBKFaecher_BUE"},
    {"dsSchuelerBKFaecher_DIFF", "mdSchuelerBKFaecher_DIFF"},
    {"dsSchuelerZertifikate", "mtblSchuelerZertifikate"},
};

// Subject groups of the certificates: a memory table "md" + name and a data source "ds" + name each.
const char *const FachgruppenNamen[] = {
    "NW",
    "Mathe",
    "GL",
    "AL",
    "Reli",
    "SpOrt",
    "WPU",
    "Kunst",
    "Deutsch",
    "ZUV",
    "AGK",
    "Fremdsprachen",
    "Warnungen",
    "Berufsbezug",
    "Diff",
    "Allgemein",
    "Foerderunterricht",
    "Sachunterricht",
    "Prognose",
    "Bereich_I",
    "Bereich_II",
    "Bereich_III_1",
    "Bereich_III_2",
    "Bereich_III_3",
    "Nachpruefungen",
    "Sprache",
    "WP1",
    "WP2",
    "BerufSPraktikum",
    "AGGT",
    "Muttersprache",
    "ProjektKurse",
    "VertiefungsKurse",
    "EGS",
    "Abschlussarbeit",
    "Projektarbeit",
};

// Queries without an entry in the store and their own text.
const struct
{
    // Set on the query directly in the constructor and not through the holder, so the name must be
    // one of QueryNameTable: the result of QueryByName is used there without a null check.
    const char *query;
    const char *sql;
} OwnStatements[] = {
    {"qrySJA", "SELECT * FROM Schuljahresabschnitte ORDER BY Jahr, Abschnitt"},
    {"qryAltSprachQuali", "select * from SchuelerSprachenfolge where Schueler_ID=:SID and Sprache=:SP"},
    {"qryAlleLehrerDerKlassen", "SELECT Klassen_ID, Lehrer_ID, Reihenfolge FROM KlassenLehrer"},
};

// Puts a flag into SQL quotes, so quotedFlag("+") gives '+' with its quotes. Nothing is escaped,
// so it is meant for the literal flags "+" and "-" that the statements here compare with.
QString quotedFlag(const char *flag)
{
    return QLatin1Char('\'') + QLatin1String(flag) + QLatin1Char('\'');
}

} // namespace

// The order matters: queries first, then the sources that point at them, then tables and their
// sources. Texts from the holder and the calculated fields follow, and the connection comes last,
// so that the queries are complete before they get a database to run on. The write connection is
// only stored here; setStandardForm is what uses it.
TdmReports::TdmReports(db::Connection *connection, db::Connection *writeConnection, QObject *parent)
    : QObject(parent), m_holder(std::make_unique<TTessilSQLHolder>()), FWriteConnection(writeConnection)
{
    m_holder->Init();
    // the same database kind as the program's connection: its adjustment applies
    // (without the data set: the report query takes its fields from each result, so no fixed
    // field list may hide the columns of a template's statement)
    AdjustStudentSql = [](const QString &sql, db::Dataset *) {
        // dmProvider is looked up on each call and not captured, so the adjustment starts to work
        // as soon as a provider exists; until then the statement passes through unchanged.
        return dmProvider ? dmProvider->AbfrageAnProvIDerAnpassen(sql, QStringLiteral("Schueler"), nullptr)
                          : sql;
    };
    for (const char *name : QueryNameTable) {
        // the module's calculated fields live beside the columns of whatever statement runs
        auto q = std::make_unique<TDMQuery>(nullptr);
        q->setObjectName(QString::fromLatin1(name));
        q->setReadOnly(true);
        // Keeps the table's order and spelling for QueryNames, while the map is sorted by the
        // lower-case name.
        m_queryNames.append(q->objectName());
        m_queries[q->objectName().toLower()] = std::move(q);
    }
    // QueryByName also remembers names it did not find. Emptying the cache once the queries exist
    // makes sure no earlier miss hides one of them.
    m_queryBySpelling.clear();
    for (const auto &own : OwnStatements)
        QueryByName(QString::fromLatin1(own.query))->setSql(QString::fromLatin1(own.sql));
    for (const auto &ds : DataSourceTable) {
        auto source = std::make_unique<db::DataSource>(QueryByName(QString::fromLatin1(ds.query)));
        source->setObjectName(QString::fromLatin1(ds.source));
        m_sources[source->objectName().toLower()] = std::move(source);
    }
    for (const char *name : MemTableNames) {
        auto t = std::make_unique<db::MemTable>();
        t->setObjectName(QString::fromLatin1(name));
        m_memTables[t->objectName().toLower()] = std::move(t);
    }
    for (const auto &ds : MemTableSources) {
        auto source = std::make_unique<db::DataSource>(MemTableByName(QString::fromLatin1(ds.table)));
        source->setObjectName(QString::fromLatin1(ds.source));
        m_sources[source->objectName().toLower()] = std::move(source);
    }
    for (const char *group : FachgruppenNamen) {
        // These sources start without a data set; only their names exist from here on, for example
        // "dsNW" and "dsMathe", so that a lookup by name succeeds before the subject group tables
        // are there.
        auto source = std::make_unique<db::DataSource>();
        source->setObjectName(QStringLiteral("ds") + QString::fromLatin1(group));
        m_sources[source->objectName().toLower()] = std::move(source);
    }
    // The server's subject groups (bound once the catalogues are there) and two that stay unbound.
    for (const char *name : {"dSFachgruppe", "dsVerkehrssprachen", "dsInformatik"}) {
        auto source = std::make_unique<db::DataSource>();
        source->setObjectName(QString::fromLatin1(name));
        m_sources[source->objectName().toLower()] = std::move(source);
    }
    for (auto &[name, q] : m_queries)
        m_holder->ConnectToDataset(q.get(), DMR, false);
    RechenfelderAnlegen();
    UebersichtenAnlegen();
    SetConnection(connection);
}

// The sources go first because they were built on plain pointers to the queries and memory tables.
// Those are then closed while the module's other members still exist, before the maps destroy
// them.
TdmReports::~TdmReports()
{
    m_sources.clear();
    for (auto &[name, t] : m_memTables)
        t->close();
    for (auto &[name, q] : m_queries)
        q->close();
}

db::Query *TdmReports::QueryByName(const QString &name) const
{
    // asked by the same literals for every student: kept per spelling, no case folding each time
    if (const auto known = m_queryBySpelling.constFind(name); known != m_queryBySpelling.constEnd())
        return *known;
    // The slow path runs once per spelling: "qrySchueler" and "QRYSCHUELER" get two cache entries
    // that point at the same query. A name that is not found is remembered as null too, which
    // holds because the set of queries is fixed by the constructor.
    const auto it = m_queries.find(name.toLower());
    db::Query *q = it == m_queries.end() ? nullptr : it->second.get();
    // Names can come from outside the fixed tables, so the cache is emptied at 1024 spellings
    // instead of growing without end. Nothing is lost, since the next lookup fills it again.
    if (m_queryBySpelling.size() >= 1024)
        m_queryBySpelling.clear();
    m_queryBySpelling.insert(name, q);
    return q;
}

db::DataSource *TdmReports::DataSourceByName(const QString &name) const
{
    const auto it = m_sources.find(name.toLower());
    if (it == m_sources.end())
        return nullptr;
    // Of all the sources, only "dsFachgruppe" is bound late, at the first lookup that finds both
    // no data set and an existing catalogue module. Code that fetched the pointer earlier sees the
    // binding too, because the source object stays the same.
    db::DataSource *source = it->second.get();
    // The catalogue module may come after this one, and may be made anew after a sign-in.
    if (!source->dataset() && it->first == u"dsfachgruppe" && rest::DM_REST)
        source->setDataset(rest::DM_REST->mtblFachgruppen);
    return source;
}

db::MemTable *TdmReports::MemTableByName(const QString &name) const
{
    const auto it = m_memTables.find(name.toLower());
    return it == m_memTables.end() ? nullptr : it->second.get();
}

// Registers the table that holds a subject group's rows, by name without regard to case; a second
// call replaces the first, and nullptr removes the entry. FachgruppenTabelle then answers nullptr,
// and FachgruppenPlatzhalterAnfuegen returns false for that name.
void TdmReports::FachgruppenTabelleSetzen(const QString &name, db::MemTable *table)
{
    if (table)
        FFachgruppen[name.toLower()] = table;
    else
        FFachgruppen.erase(name.toLower());
}

db::MemTable *TdmReports::FachgruppenTabelle(const QString &name) const
{
    const auto it = FFachgruppen.find(name.toLower());
    return it == FFachgruppen.end() ? nullptr : it->second;
}

// Appends a row of dashes to a subject group table, so that the group shows up in print with its
// heading but without grades. It returns false if the table is not registered, cannot be opened,
// or refuses the append or the post.
bool TdmReports::FachgruppenPlatzhalterAnfuegen(const QString &tabelle, const QString &gruppenText,
                                                const QString &zeugnisName, const QString &)
{
    db::MemTable *t = FachgruppenTabelle(tabelle);
    if (!t)
        return false;
    if (!t->isActive() && !t->open())
        return false;
    if (!t->append())
        return false;
    const QString dashes(20, QLatin1Char('-'));
    const std::pair<const char *, QVariant> values[] = {
        {"ZeugnisBezeichnung", zeugnisName},
        {"UeZeugnisBezeichnung", zeugnisName},
        {"NotenKrz", QStringLiteral("--")},
        {"NotenKrzQuartal", QStringLiteral("--")},
        {"NotenKlartext", dashes},
        {"Fachgruppe", gruppenText},
        {"Sortierung", 0},
        {"Fachgruppe_ID", 0},
        {"Kursart", QStringLiteral(" ")},
    };
    // The group tables need not have all of these fields, so a field that is not found is passed
    // over and the row is still posted.
    for (const auto &[field, value] : values) {
        if (db::Field *f = t->findField(QString::fromLatin1(field)))
            f->setValue(value);
    }
    return t->post();
}

// Opens nothing itself: it only enters the names "mdNW", "mdMathe" and so on in the list of active
// data sets, each once. IsActiveDataset then answers true for these tables, and
// CloseActiveDatasets drops the names without closing the tables.
void TdmReports::ZeugnisDatenquellenOeffnen()
{
    for (const char *group : FachgruppenNamen) {
        const QString name = QStringLiteral("md") + QString::fromLatin1(group);
        if (!FActiveDatasets.contains(name, Qt::CaseInsensitive))
            FActiveDatasets.append(name);
    }
}

// Turns a nationality code into the catalogue's text, as an adjective or as the name of the state
// depending on the school's setting. Without a catalogue, or when the code has no text in it, the
// code itself is returned, so that the report shows something and not a gap.
QString TdmReports::StaatsangehoerigkeitText(const QString &code) const
{
    if (code.isEmpty())
        return QString();
    db::MemTable *staaten = rest::DM_REST ? rest::DM_REST->mtblStaat : nullptr;
    if (!staaten || !staaten->isActive() || !m_nachschlagen)
        return code;
    // a hash probe per student, and the catalogue's cursor stays where it is
    const QString t = m_nachschlagen->textL(staaten, "codeDEStatis", code,
                                            SchoolSettings().StaatAdjektiv ? "staatsangehoerigkeit"
                                                                           : "bezeichnungSuche");
    return t.isEmpty() ? code : t;
}

QStringList TdmReports::QueryNames() const
{
    return m_queryNames;
}

// Moves all queries to another connection. Whether a query was open is read before the change, and
// those that were are opened again on the new connection; with a null connection they are not
// reopened. The three work queries exist only after Initialisieren, hence the null check.
void TdmReports::SetConnection(db::Connection *connection)
{
    FConnection = connection;
    for (auto &[name, q] : m_queries) {
        const bool wasOpen = q->isActive();
        q->setConnection(connection);
        if (wasOpen && connection)
            q->open();
    }
    for (auto *w : {FqryFW.get(), FQryRO.get(), FQryZ.get()}) {
        if (w)
            w->setConnection(connection);
    }
}

void TdmReports::CheckQueries()
{
    for (auto &[name, q] : m_queries)
        q->close();
}

// Reloads the queries that are open and leaves closed ones closed. A query that fails to reopen is
// reported with its name and error text, and the loop goes on with the rest, so one failure does
// not stop the others from being refreshed.
void TdmReports::ReQueryAll()
{
    for (auto &[name, q] : m_queries) {
        if (!q->isActive())
            continue;
        q->close();
        if (!q->open())
            util::MessageDialog(QStringLiteral("Requery: ") + q->objectName() + QLatin1Char(' ') +
                                    q->lastError(),
                                util::mtError, util::mbOK);
    }
}

void TdmReports::SetAllesZentral(bool)
{
    FAllesZentral = true;
    for (auto &[name, q] : m_queries) {
        // Only closed queries are moved here; an open one keeps its connection and its rows.
        if (!q->isActive() && q->connection() != FConnection)
            q->setConnection(FConnection);
    }
}

// Opens a query only if it is closed, so an open one keeps its rows and its current record. False
// for a null pointer or a failed opening, which lets callers pass the result of QueryByName
// straight in.
bool TdmReports::openQuery(db::Query *q)
{
    if (!q)
        return false;
    if (q->isActive())
        return true;
    return q->open();
}

// Prepares the module for a report: reads the school's key data, creates the work queries, counts
// students, classes and teachers, sets the options back and opens the memory tables. It can be
// called again; the parts that are needed only once are guarded by their own conditions.
bool TdmReports::Initialisieren()
{
    FSchuelerwechselSonderfall = false;
    db::Query *schule = QueryByName(QStringLiteral("qryEigeneSchule"));
    // The school's data is read only while this query is closed. CloseActiveDatasets leaves it
    // open on purpose, so later calls keep the values found the first time, FSJA_ID_Aktuell among
    // them, which the current year and term are looked up with.
    if (!schule->isActive()) {
        m_holder->ConnectToDataset(schule, DMR, false);
        if (schule->open() && !schule->isEmpty()) {
            FEndAb = schule->fieldByName(QStringLiteral("AnzahlAbschnitte"))->asInteger();
            const QString krz = schule->fieldByName(QStringLiteral("SchulformKrz"))->asString();
            // Three codes are mapped to a common one, so "SG" is stored as "GY"; any other code
            // stays as it is. FIstBK below tests the unmapped code, which is why it has to ask for
            // both "BK" and "SB".
            FSchulform = krz == u"SB"   ? QStringLiteral("BK")
                         : krz == u"SG" ? QStringLiteral("GY")
                         : krz == u"SR" ? QStringLiteral("R")
                                        : krz;
            FSchulNr = schule->fieldByName(QStringLiteral("SchulNr"))->asString();
            FAnzJGS_Jahr = schule->fieldByName(QStringLiteral("AnzJGS_Jahr"))->asInteger();
            FSJA_ID_Aktuell = schule->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->asInteger();
            FAnzAbschnitte = 2;
            FIstBK = krz == u"BK" || krz == u"SB";
        }
    }
    // The first of the three work queries stands for all of them, since they are created together.
    // They must exist before the counts below, which run on FQryZ.
    if (!FqryFW) {
        const struct
        {
            std::unique_ptr<db::Query> *query;
            const char *name;
        } work[] = {{&FqryFW, "FqryFW"}, {&FQryRO, "FqryRO"}, {&FQryZ, "FqryZ"}};
        for (const auto &w : work) {
            *w.query = std::make_unique<db::Query>(FConnection);
            (*w.query)->setObjectName(QString::fromLatin1(w.name));
            (*w.query)->setReadOnly(true);
        }
    }
    // Counts the rows that meet a condition, using the shared work query FQryZ, which is closed
    // again afterwards. A failed query counts as 0, so a figure of 0 can also mean that the table
    // could not be read.
    auto count = [this](const QString &table, const QString &condition) {
        FQryZ->close();
        FQryZ->setSql(QStringLiteral("Select Count(ID) as Anzahl from %1 where %2").arg(table, condition));
        if (!FQryZ->open() || FQryZ->isEmpty())
            return 0;
        const int n = FQryZ->field(0)->asInteger();
        FQryZ->close();
        return n;
    };
    FSchuelerzahl = count(QStringLiteral("Schueler"),
                          QStringLiteral("Status in (2,6) and Geloescht = ") + quotedFlag("-"));
    FKlassenzahl = count(QStringLiteral("Klassen"), QStringLiteral("Sichtbar = ") + quotedFlag("+"));
    FLehrerzahl = count(QStringLiteral("K_Lehrer"), QStringLiteral("Sichtbar = ") + quotedFlag("+"));
    FStArtJG = 0;
    FEndJG = 13;
    FUebersicht = false;
    // Also redefines the statements that depend on the options and closes the data sets of the
    // previous run.
    OptionenZuruecksetzen();
    if (!FMemtablesCreated)
        FachgruppenTabellenAnlegen();
    SpeichertabellenOeffnen();
    return false;
}

// ---- main student query

void TdmReports::SetUserSQLText(const QString &sql)
{
    // Takes over the main window's statement and rebuilds the two business queries that embed its
    // ID part as a subselect. FUserSQLValues must already hold the values for its "?"
    // placeholders, since bindUserValues uses them right here and does nothing while the list is
    // empty.
    FUsersQLText = sql;
    const reports::UserStatementParts parts = reports::SplitUserStatement(sql);
    FSchuelerIDSQLText = parts.idStatement;
    // Finds the businesses of the chosen students. The self-join keeps, for each student, the link
    // with the highest Sortierung: with links sorted 1, 2 and 3, the first two find a higher
    // partner and are dropped by "IS NULL", and 3 remains.
    m_holder->SetSQL(
        DMR, QStringLiteral("qryBetriebeDerAuswahl"),
        QStringLiteral("SELECT DISTINCT AA.* FROM K_AllgAdresse AS AA WHERE AA.ID in (SELECT SA1.Adresse_ID "
                       "FROM Schueler_AllgAdr SA1 LEFT OUTER JOIN Schueler_AllgAdr SA2 ON "
                       "(SA1.Schueler_ID=SA2.Schueler_ID AND SA1.Sortierung < SA2.Sortierung) WHERE "
                       "SA2.Schueler_ID IS NULL and SA1.Schueler_ID IN (%1) )")
                .arg(FSchuelerIDSQLText) +
            QStringLiteral(" ORDER BY AA.AllgAdrName1"));
    // Connecting comes before binding, because bindUserValues counts the placeholders in the text
    // the query holds at that moment.
    m_holder->ConnectToDataset(QueryByName(QStringLiteral("qryBetriebeDerAuswahl")), DMR, false);
    bindUserValues(QueryByName(QStringLiteral("qryBetriebeDerAuswahl")));
    m_holder->SetSQL(
        DMR, QStringLiteral("qrySchuelerZuAktBetrieb"),
        QStringLiteral(
            "select S.Name,S.Vorname, S.Zusatz, S.Geburtsdatum,S.Geschlecht,S.Volljaehrig,O.PLZ, "
            "O.Bezeichnung as "
            "Ortsname, S.Strassenname,S.HausNr,S.HausnrZusatz, S.Email, SJA.Jahr AS AktSchuljahr, "
            "SJA.Abschnitt as "
            "AktAbschnitt,LA.ASDSchulgliederung,S.AnmeldeDatum, S.Aufnahmedatum, "
            "S.AbschlussDatum,S.BerufsschulpflErf,S.BKAZVO,S.DauerBildungsgang,S.Bafoeg,S.MeisterBafoeg,K."
            "Klasse, "
            "LA.Fachklasse_ID,SA.* from Schueler S, Schueler_AllgAdr SA, K_Ort O, Schuljahresabschnitte SJA, "
            "SchuelerLernabschnittsdaten LA, Klassen K where SA.Adresse_ID=1 and SA.Schueler_ID IN (%1) and "
            "S.ID=SA.Schueler_ID and O.ID=S.Ort_ID and SA.Sortierung=(select Max(SA1.Sortierung) from "
            "Schueler_AllgAdr SA1 where SA1.Schueler_ID=SA.Schueler_ID) and "
            "SJA.ID=S.Schuljahresabschnitts_ID and "
            "LA.Schueler_ID=S.ID and LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID and "
            "K.ID=LA.Klassen_ID order by S.Name, S.Vorname")
            .arg(FSchuelerIDSQLText));
    m_holder->ConnectToDataset(QueryByName(QStringLiteral("qrySchuelerZuAktBetrieb")), DMR, false);
    bindUserValues(QueryByName(QStringLiteral("qrySchuelerZuAktBetrieb")));
}

// Gives the program a chance to adapt the statement to the database through AdjustStudentSql;
// without such a function the text is used as it is.
QString TdmReports::adjustStudents(const QString &sql)
{
    return AdjustStudentSql ? AdjustStudentSql(sql, qrySchueler()) : sql;
}

// Sets the text of the student query, connects it and binds the main window's values, in that
// order. With open = false it only prepares the query and returns true, which is what the guardian
// reports need, where the students are the detail side.
bool TdmReports::defineStudentQuery(const QString &sql, const QString &types, bool open)
{
    m_holder->SetSQL(DMR, QStringLiteral("qrySchueler"), adjustStudents(sql), types);
    m_holder->ConnectToDataset(qrySchueler(), DMR, false);
    bindUserValues(qrySchueler());
    return !open || qrySchueler()->open();
}

// The counterpart of defineStudentQuery for the guardians. The statement is not run through
// adjustStudents, which is there for the student statement only.
bool TdmReports::defineGuardianQuery(const QString &sql, const QString &types, bool open)
{
    m_holder->SetSQL(DMR, QStringLiteral("qrySchErzAdr"), sql, types);
    m_holder->ConnectToDataset(qrySchErzAdr(), DMR, false);
    bindUserValues(qrySchErzAdr());
    return !open || qrySchErzAdr()->open();
}

// A statement that carries the main window's condition has exactly its "?" placeholders.
void TdmReports::bindUserValues(db::Query *q) const
{
    // Values that are already bound are left alone. Otherwise they are bound only if the numbers
    // agree: with two values, a statement with two "?" gets them, while one for marked students,
    // whose condition was replaced by an ID list and has no "?", stays without.
    if (!q || FUserSQLValues.isEmpty() || !q->positionalParams().isEmpty())
        return;
    if (reports::PlaceholderCount(q->sql()) == FUserSQLValues.size())
        q->setPositionalParams(FUserSQLValues);
}

QString TdmReports::guardianDetailStatement() const
{
    // The guardians of one student, for reports led by the students. The "$" takes the student's
    // ID and is matched by the type letter "I" that the callers pass along.
    QString sql = QStringLiteral("SELECT * FROM SchuelerErzAdr WHERE Schueler_ID=$");
    if (FNurErzieherMitAnSchreiben)
        sql += QStringLiteral(" AND ErzAnschreiben=") + quotedFlag("+");
    return sql + QStringLiteral(" ORDER BY Sortierung");
}

QString TdmReports::guardianListStatement(const QString &idSet) const
{
    // The guardians of many students at once, for reports led by the guardians. The joins to the
    // current term and the class serve only the sort order; being left joins, they keep guardians
    // whose student has no class. The condition "ID IS NOT NULL" is there so that further
    // conditions can simply be added with AND.
    QString sql = QStringLiteral(
        "SELECT SchuelerErzAdr.* FROM SchuelerErzAdr LEFT JOIN Schueler ON "
        "SchuelerErzAdr.Schueler_ID=Schueler.ID "
        "LEFT JOIN SchuelerLernabschnittsdaten ON Schueler.ID=SchuelerLernabschnittsdaten.Schueler_ID AND "
        "SchuelerLernabschnittsdaten.Schuljahresabschnitts_ID=Schueler.Schuljahresabschnitts_ID AND "
        "SchuelerLernabschnittsdaten.WechselNr=0 AND (SchuelerLernabschnittsdaten.Hochrechnung=0 OR "
        "SchuelerLernabschnittsdaten.Hochrechnung IS NULL) LEFT JOIN Klassen ON "
        "SchuelerLernabschnittsdaten.Klassen_ID=Klassen.ID WHERE SchuelerErzAdr.ID IS NOT NULL ");
    if (FNurErzieherMitAnSchreiben)
        sql += QStringLiteral(" AND SchuelerErzAdr.ErzAnschreiben=") + quotedFlag("+");
    // idSet goes between the brackets as text and can be a list such as 12,15 or a whole
    // subselect; AbfrageAufMarkierteSchueler passes the first, AbfrageAufAuswahl the second.
    sql += QStringLiteral(" AND SchuelerErzAdr.Schueler_ID in (%1) ").arg(idSet);
    return sql + QStringLiteral("ORDER BY Klassen.Klasse, Schueler.Name, Schueler.Vorname");
}

bool TdmReports::SchuelerAbfrageDefinieren(TSchuelerMenge menge)
{
    // Remembered so that SetNurErzieherMitAnSchreiben can define the queries again for the same
    // choice of students.
    m_lastMenge = menge;
    reports::JsonMasterIdsSetzen(*this, menge);
    switch (menge) {
    case smEinzel:
        // Without a function that names the current student, ID 0 is used.
        return AbfrageAufAktuellenSchueler(CurrentStudentId ? CurrentStudentId() : 0);
    case smMarkiert:
        return AbfrageAufMarkierteSchueler(QString());
    case smGruppe:
        return AbfrageAufAuswahl();
    }
    return false;
}

// Points the queries at one student. The detail query is always defined first and left closed, and
// the leading query is opened last, so that the detail statement is in place once the leading
// query delivers records. For a main pipeline other than students or guardians nothing is defined
// and the result is true.
bool TdmReports::AbfrageAufAktuellenSchueler(int schuelerId)
{
    const reports::UserStatementParts parts = reports::SplitUserStatement(FUsersQLText);
    if (FMainPipeline == mplSchueler) {
        defineGuardianQuery(guardianDetailStatement(), QStringLiteral("I"), false);
        // The main window's condition is left out on purpose: only its select part is used, so the
        // student is found even if the current filter does not include them. An order part is not
        // needed for one record.
        return defineStudentQuery(parts.selectPart + QStringLiteral(" WHERE Schueler.ID=") +
                                      QString::number(schuelerId),
                                  QString(), true);
    }
    if (FMainPipeline == mplErzieher) {
        // Here the roles are reversed: the guardians lead, and the student query waits for an ID
        // through its "$".
        defineStudentQuery(parts.selectPart + QStringLiteral(" WHERE Schueler.ID=$"), QStringLiteral("I"),
                           false);
        QString sql = QStringLiteral("SELECT * FROM SchuelerErzAdr WHERE Schueler_ID=%1").arg(schuelerId);
        if (FNurErzieherMitAnSchreiben)
            sql += QStringLiteral(" AND ErzAnschreiben=") + quotedFlag("+");
        return defineGuardianQuery(sql + QStringLiteral(" ORDER BY Sortierung"), QString(), true);
    }
    return true;
}

bool TdmReports::AbfrageAufMarkierteSchueler(const QString &schuelerIds)
{
    QString ids;
    if (schuelerIds.trimmed().isEmpty()) {
        QStringList list;
        if (MarkedStudentIds) {
            for (int id : MarkedStudentIds())
                list.append(QString::number(id));
        }
        ids = list.join(QLatin1Char(','));
    } else {
        // The text is used only in the form IdListText returns. If it cannot be read as a list,
        // the user is told, and the queries keep their previous definition because the method ends
        // before they are touched.
        const auto parsed = reports::IdListText(schuelerIds);
        if (!parsed) {
            util::MessageDialog(
                QStringLiteral("Die Schülerauswahl \"%1\" ist keine Liste von Schüler-IDs.").arg(schuelerIds),
                util::mtError, util::mbOK);
            return false;
        }
        ids = *parsed;
    }
    if (ids.isEmpty())
        ids = QStringLiteral("0"); // nobody: an empty list is no valid SQL
    const reports::UserStatementParts parts = reports::SplitUserStatement(FUsersQLText);
    if (FMainPipeline == mplSchueler) {
        defineGuardianQuery(guardianDetailStatement(), QStringLiteral("I"), false);
        return defineStudentQuery(parts.selectPart + QStringLiteral(" WHERE Schueler.ID in(") + ids +
                                      QStringLiteral(") ") + parts.orderPart,
                                  QString(), true);
    }
    if (FMainPipeline == mplErzieher) {
        defineStudentQuery(parts.selectPart + QStringLiteral(" WHERE Schueler.ID=$"), QStringLiteral("I"),
                           false);
        return defineGuardianQuery(guardianListStatement(ids), QString(), true);
    }
    return true;
}

// Uses the main window's whole selection. With the students leading, its statement runs with its
// own condition, whose "?" are bound in defineStudentQuery; with the guardians leading, only the
// ID part goes into their list as a subselect.
bool TdmReports::AbfrageAufAuswahl()
{
    const reports::UserStatementParts parts = reports::SplitUserStatement(FUsersQLText);
    if (FMainPipeline == mplSchueler) {
        defineGuardianQuery(guardianDetailStatement(), QStringLiteral("I"), false);
        // the main window's statement, with its order part checked
        const int order = int(FUsersQLText.toLower().indexOf(QLatin1String("order by")));
        // The old order part is cut off at "order by" and the one from SplitUserStatement is put
        // in its place. Without an order part in the text, the whole statement is kept.
        const QString sql = (order >= 0 ? FUsersQLText.left(order).trimmed() : FUsersQLText.trimmed()) +
                            QLatin1Char(' ') + parts.orderPart;
        return defineStudentQuery(sql, QString(), true);
    }
    if (FMainPipeline == mplErzieher) {
        defineStudentQuery(parts.selectPart + QStringLiteral(" WHERE Schueler.ID=$"), QStringLiteral("I"),
                           false);
        return defineGuardianQuery(guardianListStatement(FSchuelerIDSQLText), QString(), true);
    }
    return true;
}

// Moves the student query to the given student and opens it first if need be. If the ID is not in
// the result, the previous record is restored and a message shown, so the caller's position
// survives a failed search.
bool TdmReports::DatensatzZeigeRPositionieren(int schuelerId)
{
    db::Query *s = qrySchueler();
    if (!openQuery(s))
        return false;
    const int before = s->recNo();
    if (s->locate(QStringLiteral("ID"), schuelerId))
        return true;
    if (before > 0)
        s->setRecNo(before);
    util::MessageDialog(QStringLiteral("Schüler mit ID=%1 nicht gefunden").arg(schuelerId), util::mtError,
                        util::mbOK);
    return false;
}

// ---- register

void TdmReports::DatasetOeffnen(db::Dataset *dataSet)
{
    // A data set already in the list is not opened again, even if it has been closed in the
    // meantime. The name is entered before the opening and stays there if that fails, so callers
    // that need the data must still ask isActive, as LocateRecord does.
    if (!dataSet || FActiveDatasets.contains(dataSet->objectName(), Qt::CaseInsensitive))
        return;
    FActiveDatasets.append(dataSet->objectName());
    dataSet->open();
}

bool TdmReports::IsActiveDataset(db::Dataset *dataSet) const
{
    return dataSet && FActiveDatasets.contains(dataSet->objectName(), Qt::CaseInsensitive);
}

void TdmReports::CloseActiveDatasets()
{
    for (const QString &name : std::as_const(FActiveDatasets)) {
        // The school's data and the student query stay open across templates, because the school's
        // values and the chosen students are still needed. Their names leave the list with the
        // others below.
        if (name.compare(u"qryEigeneSchule", Qt::CaseInsensitive) == 0 ||
            name.compare(u"qrySchueler", Qt::CaseInsensitive) == 0)
            continue;
        if (db::Query *q = QueryByName(name))
            q->close(); // memory tables are not among the queries
    }
    FActiveDatasets.clear();
}

// ---- navigation

bool TdmReports::GeheZuDatensatz(db::Dataset *d, int moveby)
{
    // moveby is a step count with two special values: -1000 goes to the first and 1000 to the last
    // record. These two return false for an empty data set, single steps return false at the ends,
    // and other step counts always return true.
    if (!d || !d->isActive())
        return false;
    switch (moveby) {
    case -1000:
        d->first();
        return !d->isEmpty();
    case 1000:
        d->last();
        return !d->isEmpty();
    case -1:
        // The record number is tested as well as bof, so the step is refused while the cursor
        // still stands on the first record. The same holds forwards: on record 5 of 5 the answer
        // is false and the cursor stays on 5 instead of running past the end.
        if (d->bof() || d->recNo() <= 1)
            return false;
        d->prior();
        return true;
    case 1:
        if (d->eof() || d->recNo() >= d->recordCount())
            return false;
        d->next();
        return true;
    default:
        d->moveBy(moveby);
        return true;
    }
}

// Opens the data set through DatasetOeffnen, so it is entered in the list and closed with the
// others later, and then searches for the value. False covers a null pointer, a failed opening and
// a value that is not there.
bool TdmReports::LocateRecord(db::Dataset *d, const QString &feld, const QString &wert)
{
    if (!d)
        return false;
    DatasetOeffnen(d);
    return d->isActive() && d->locate(feld, wert);
}

int TdmReports::RecordsInDataset(db::Dataset *d)
{
    if (!d || !d->isActive())
        return 0;
    // Counts by walking through all records with the controls switched off, so that nothing bound
    // to the data set follows each step. The cursor ends on the first record, not where it stood
    // before.
    d->disableControls();
    int n = 0;
    for (d->first(); !d->eof(); d->next())
        ++n;
    d->first();
    d->enableControls();
    return n;
}

// ---- standard forms

QString TdmReports::standardForm(const QString &column)
{
    // Reads one column of the administration table from qryTessil. A failed opening, an empty
    // table and an unknown column all give an empty text, so callers cannot tell them apart.
    db::Query *q = QueryByName(QStringLiteral("qryTessil"));
    if (!openQuery(q) || q->isEmpty())
        return QString();
    const db::Field *f = q->findField(column);
    return f ? f->asString() : QString();
}

bool TdmReports::setStandardForm(const QString &column, const QString &value)
{
    // the report session is read only: the one write of the module goes through the school connection
    db::Connection *c = FWriteConnection;
    if (!c || !c->isOpen())
        return false;
    db::Transaction t(*c);
    qint64 rows = 0;
    // The column name is put into the text because a placeholder can stand only for a value, not
    // for a name; the value itself is bound.
    const QString sql = QStringLiteral("UPDATE Tessil_Verwaltung SET %1=?").arg(column);
    if (!c->execute(sql, QVariantList{value}, &rows))
        return false;
    // An update that reports no rows is followed by an insert, which serves a table that is still
    // empty. Both run in the same transaction, and the commit comes after them.
    if (rows == 0 && !c->execute(QStringLiteral("INSERT INTO Tessil_Verwaltung (%1) VALUES (?)").arg(column),
                                 QVariantList{value}))
        return false;
    if (!t.commit())
        return false;
    // The change went through the other connection, so an open qryTessil still holds the old row;
    // reopening it lets standardForm read the new value. A closed one reads it at its next opening
    // anyway.
    if (db::Query *q = QueryByName(QStringLiteral("qryTessil")); q && q->isActive()) {
        q->close();
        q->open();
    }
    return true;
}

// ---- current term

int TdmReports::AktuellesSchuljahr()
{
    // Looks up the row for FSJA_ID_Aktuell, which Initialisieren reads from the school's data. The
    // result is 0 if the query cannot be opened or the ID is unknown. The search moves the cursor
    // of qrySJA, as it does in AktuellerAbschnitt.
    db::Query *q = QueryByName(QStringLiteral("qrySJA"));
    if (!openQuery(q) || !q->locate(QStringLiteral("ID"), FSJA_ID_Aktuell))
        return 0;
    return q->fieldByName(QStringLiteral("Jahr"))->asInteger();
}

int TdmReports::AktuellerAbschnitt()
{
    db::Query *q = QueryByName(QStringLiteral("qrySJA"));
    if (!openQuery(q) || !q->locate(QStringLiteral("ID"), FSJA_ID_Aktuell))
        return 0;
    return q->fieldByName(QStringLiteral("Abschnitt"))->asInteger();
}

void TdmReports::SetDesignerActive(bool on)
{
    m_tag = on ? 1 : 0;
    if (!on)
        GuIDSFE.clear();
}

// ---- options and filters

void TdmReports::OptionenZuruecksetzen()
{
    // Sets every template back to the same starting point, so that no option or filter of the last
    // one carries over. The variables are reset first and the statements built afterwards, because
    // AbschnittsAbfragenDefinieren reads the filters when it puts its texts together.
    FAbitur = false;
    FBKAbschluss = false;
    FUebersicht = false;
    FNurGeWerteteAbschnitte = true;
    FSchuelerwechselSonderfall = false;
    FKursSchuelerFaecherListe.clear();
    FMitLernAbschnitten = false;
    FFachDiskriminator = QStringLiteral("NURFACH");
    // An empty list clears the subject filter and writes the year overview's statement again
    // without it.
    FachIDFilterlisteErsTellen(QString());
    FKursartFilterListe.clear();
    // the membership text too: else the next template's course names follow this one's filter
    FKursartFilter.clear();
    FUebersichtJG_IDs.clear();
    FLaufbahnVonJahr = FLaufbahnBisJahr = 0;
    FAbschnittSFilter = QStringLiteral("1,2");
    // Must come after the term, year, course type and valuation settings above; called earlier, it
    // would build the old filters into the new statements.
    AbschnittsAbfragenDefinieren();
    for (auto &[name, q] : m_queries) {
        if (q->isFiltered()) {
            // The filter is switched off before its handler is removed, so the query is never
            // filtered without a handler.
            q->setFiltered(false);
            q->onFilterRecord = nullptr;
        }
    }
    FFilterConditions.clear();
    FilterHinweiseLeeren();
    reports::DokumentDateiZuruecksetzen();
    FUebersichtFilterAuFKlassen_ID = -1;
    CloseActiveDatasets();
    // An empty address type brings back the statement that delivers all addresses of a student.
    SchuelerAdressenAufAdressartFiltern(QString());
}

void TdmReports::AbschnittsAbfragenDefinieren()
{
    // Rebuilds the statements for a student's terms, school career and grades from the current
    // filters. Every setter that changes one of these filters has to call it, since the filters
    // are written into the SQL text and not bound as values.
    const QString wertung = QStringLiteral(" AND LA.SemesterWertung=") + quotedFlag("+");
    QString la = QStringLiteral("SELECT LA.*, SJA.Jahr, SJA.Abschnitt FROM SchuelerLernabschnittsdaten LA, "
                                "Schuljahresabschnitte SJA  WHERE LA.Schueler_ID=$ AND "
                                "SJA.ID=LA.Schuljahresabschnitts_ID AND SJA.ID=$");
    if (FNurGeWerteteAbschnitte)
        la += wertung;
    // One type letter belongs to each "$": the student's ID and the term's ID here, hence "II",
    // and a single "I" for the grades below.
    m_holder->SetSQL(DMR, QStringLiteral("qrySchuelerLernAbschnitte"), la, QStringLiteral("II"));

    QString lb = QStringLiteral("SELECT LA.*, SJA.Jahr, SJA.Abschnitt FROM SchuelerLernabschnittsdaten LA, "
                                "Schuljahresabschnitte SJA  WHERE LA.Schueler_ID=$ AND "
                                "SJA.ID=LA.Schuljahresabschnitts_ID");
    // both lists only ever hold integers (rebuilt from the numbers)
    const QString abschnitte = reports::IdListText(FAbschnittSFilter).value_or(QStringLiteral("1,2"));
    // With the term filter "1,2" and the year groups "7,8" the text gets "SJA.Abschnitt in (1,2)
    // AND LA.Jahrgang_ID in (7,8)". The year group condition is added only if the list is filled
    // and readable.
    const auto jahrgaenge = reports::IdListText(FUebersichtJG_IDs);
    if (!FUebersichtJG_IDs.isEmpty() && jahrgaenge)
        lb += QStringLiteral(" And SJA.Abschnitt in (%1) AND LA.Jahrgang_ID in (%2)")
                  .arg(abschnitte, *jahrgaenge);
    else
        lb += QStringLiteral(" And SJA.Abschnitt in (%1)").arg(abschnitte);
    if (FNurGeWerteteAbschnitte)
        lb += QStringLiteral(" and LA.SemesterWertung=") + quotedFlag("+");
    // This condition and the letters from laufbahnTypen must agree: a "$" added by one needs its
    // type from the other.
    lb += laufbahnJahrBedingung();
    lb += QStringLiteral(" ORDER BY SJA.Jahr, SJA.Abschnitt, LA.ID");
    m_holder->SetSQL(DMR, QStringLiteral("qrySchuelerLaufbahn"), lb, laufbahnTypen());

    QString ld =
        QStringLiteral("SELECT LD.*, EF.FachKrz FROM SchuelerLeistungsdaten LD, EigeneSchule_Faecher EF "
                       "WHERE EF.ID=LD.Fach_ID AND LD.Abschnitt_ID=$");
    if (!FKursartFilterListe.isEmpty())
        ld += (FKursartFilterAusschliessen ? QStringLiteral(" and LD.Kursart not in (%1)")
                                           : QStringLiteral(" and LD.Kursart in (%1)"))
                  .arg(FKursartFilterListe);
    ld += QStringLiteral(" order by LD.Sortierung");
    // Both queries share this statement, so that the overview and the grades list show the same
    // subjects in the same order under the same course type filter.
    m_holder->SetSQL(DMR, QStringLiteral("qrySchuelerUebersicht"), ld, QStringLiteral("I"));
    m_holder->SetSQL(DMR, QStringLiteral("qrySchuelerLeistungen"), ld, QStringLiteral("I"));
    // SetSQL changes only the holder's text; connecting again is what passes the new statements on
    // to the queries.
    for (const char *name : {"qrySchuelerLernabschnitte", "qrySchuelerLaufbahn", "qrySchuelerUebersicht",
                             "qrySchuelerLeistungen"})
        m_holder->ConnectToDataset(QueryByName(QString::fromLatin1(name)), DMR, false);
}

void TdmReports::SetAbitur(bool on)
{
    FAbitur = on;
    if (on)
        openQuery(qrySchueler());
}

void TdmReports::SetBKAbschluss(bool on)
{
    FBKAbschluss = on;
    // the current student's vocational data at once, not only from the next student on
    if (on && openQuery(qrySchueler()) && !qrySchueler()->isEmpty())
        SchuelerWechsel();
}

void TdmReports::SetUebersichtFilterAuFKlassen_ID(int id)
{
    // An unchanged class ends the call here, so the listener is not made to work out the overview
    // again for nothing.
    if (id == FUebersichtFilterAuFKlassen_ID)
        return;
    FUebersichtFilterAuFKlassen_ID = id;
    if (OnUebersichtKlasseGeaendert)
        OnUebersichtKlasseGeaendert();
}

void TdmReports::UebersichtsFaecherErmitteln(const QString &muster, QString &fachIds, QString &fachLehrer)
{
    // Finds the subjects for the overview's columns in two steps: first those taught in the
    // current term that fit the pattern, then the teachers of exactly these subjects. fachIds
    // becomes a list such as "3,8", and fachLehrer holds pairs of subject and teacher such as
    // "M=ABC;D=XYZ". Both stay empty if no subject fits.
    fachIds.clear();
    fachLehrer.clear();
    QString conditions;
    // The class filter has three cases: below 0 the subjects are limited to the chosen students,
    // above 0 to that class, and at 0 neither condition is added.
    if (FUebersichtFilterAuFKlassen_ID < 0) {
        // A list of substitute student IDs takes precedence; only when it is empty are the IDs
        // collected from the open student query. That walk leaves the student query on its first
        // record.
        QStringList ids = FStellvertreterSchuelerIDs;
        if (db::Query *s = qrySchueler(); ids.isEmpty() && s && s->isActive()) {
            s->disableControls();
            for (s->first(); !s->eof(); s->next())
                ids.append(QString::number(s->fieldByName(QStringLiteral("ID"))->asInteger()));
            s->first();
            s->enableControls();
        }
        // no students: no subjects (an empty list is no valid SQL)
        conditions += QStringLiteral(" AND LA.Schueler_ID in (%1)")
                          .arg(ids.isEmpty() ? QStringLiteral("0") : ids.join(QLatin1Char(',')));
    }
    if (!FKursartFilterListe.isEmpty())
        conditions += (FKursartFilterAusschliessen ? QStringLiteral(" and LD.Kursart not in (%1)")
                                                   : QStringLiteral(" and LD.Kursart in (%1)"))
                          .arg(FKursartFilterListe);
    if (FUebersichtFilterAuFKlassen_ID > 0)
        conditions += QStringLiteral(" and LA.Klassen_ID=%1").arg(FUebersichtFilterAuFKlassen_ID);
    const QVariantMap term{{QStringLiteral("SJA"), FSJA_ID_Aktuell}};
    const auto subjects = adHoc(
        QStringLiteral(
            "SELECT DISTINCT LD.Fach_ID, F.FachKrz FROM SchuelerLernabschnittsdaten LA, "
            "SchuelerLeistungsdaten LD, EigeneSchule_Faecher F  WHERE LA.Schuljahresabschnitts_ID=:SJA "
            "AND LA.WechselNr=0 and (LA.Hochrechnung=0 or LA.Hochrechnung is null) AND LD.Abschnitt_ID=LA.ID "
            "AND F.ID=LD.Fach_ID") +
            conditions,
        term);
    // A leading "-" turns the pattern round. With "-M" the search pattern is "M" and exclude is
    // true, so a subject that fits gives true != true and is left out, while one that does not fit
    // gives false != true and is kept.
    QString pattern = muster;
    const bool exclude = pattern.startsWith(QLatin1Char('-'));
    if (exclude)
        pattern.remove(0, 1);
    QStringList ids;
    for (const QVariantList &row : subjects) {
        if (reports::FachPasstZuMuster(row.value(1).toString(), pattern) != exclude)
            ids.append(QString::number(row.value(0).toLongLong()));
    }
    if (ids.isEmpty())
        return;
    fachIds = ids.join(QLatin1Char(','));
    const auto teachers = adHoc(
        QStringLiteral(
            "SELECT DISTINCT L.Kuerzel as Fachlehrer, F.FachKrz FROM SchuelerLernabschnittsdaten LA, "
            "SchuelerLeistungsdaten LD, EigeneSchule_Faecher F, K_Lehrer L  WHERE "
            "LA.Schuljahresabschnitts_ID=:SJA AND LA.WechselNr=0 and (LA.Hochrechnung=0 OR LA.Hochrechnung "
            "IS NULL) AND LD.Abschnitt_ID=LA.ID AND LD.Fach_ID in (%1) AND F.ID=LD.Fach_ID and "
            "L.ID=LD.Fachlehrer_ID")
                .arg(fachIds) +
            conditions,
        term);
    QStringList entries;
    for (const QVariantList &row : teachers) {
        const QString lehrer = row.value(0).toString();
        if (lehrer.isEmpty())
            continue;
        // A subject with several teachers gets one pair for each, and the check below keeps the
        // same pair from appearing twice.
        const QString entry = row.value(1).toString() + QLatin1Char('=') + lehrer;
        if (!entries.contains(entry))
            entries.append(entry);
    }
    fachLehrer = entries.join(QLatin1Char(';'));
}

void TdmReports::SetNurGeWerteteAbschnitte(bool on)
{
    FNurGeWerteteAbschnitte = on;
    AbschnittsAbfragenDefinieren();
}

void TdmReports::SetNurErzieherMitAnSchreiben(bool on)
{
    // Guardian statements are built with this option inside, so a change defines the queries again
    // for the last choice of students. Before the first choice there is nothing to repeat, and the
    // new value is picked up when one is made.
    if (on == FNurErzieherMitAnSchreiben)
        return;
    FNurErzieherMitAnSchreiben = on;
    if (m_lastMenge)
        SchuelerAbfrageDefinieren(*m_lastMenge);
}

bool TdmReports::SetKursartFilter(const QString &value)
{
    if (!value.isEmpty()) {
        // The text is parsed completely before anything is stored, so a filter with invalid
        // characters shows a message and leaves the old filter and the statements as they were.
        const auto parsed = reports::ParseKursartFilter(value);
        if (!parsed) {
            util::MessageDialog(QStringLiteral("Ungültiger Kursartfilter \"%1\": Kursarten bestehen nur aus "
                                               "Buchstaben und Ziffern.")
                                    .arg(value),
                                util::mtError, util::mbOK);
            return false;
        }
        FKursartFilterAusschliessen = parsed->exclude;
        FKursartFilterListe = parsed->sqlList;
        // The same filter is kept in two forms: the SQL list goes into the statements, the
        // membership text is what KursBezeichnungNachModus checks course types against.
        FKursartFilter = parsed->membership;
    } else {
        FKursartFilter.clear();
    }
    AbschnittsAbfragenDefinieren();
    return true;
}

void TdmReports::SetKursBezIgnorieren(bool on)
{
    FKursBezIgnorieren = on;
    // Sets the mode KursBezeichnungNachModus works by: "NURFACH" makes it return no course name at
    // all, "KURSBEZEICHNUNG" makes it read the name from the grades.
    FFachDiskriminator = on ? QStringLiteral("NURFACH") : QStringLiteral("KURSBEZEICHNUNG");
}

QString TdmReports::KursBezeichnungNachModus(const QString &kursart) const
{
    // The mode decides first: subjects only gives an empty text, course type gives the type
    // itself, and any other mode goes on to the course name of the current record in
    // qrySchuelerUebersicht. If that query is closed, the result is empty.
    if (FFachDiskriminator.compare(u"NURFach", Qt::CaseInsensitive) == 0)
        return QString();
    if (FFachDiskriminator.compare(u"Kursart", Qt::CaseInsensitive) == 0)
        return kursart;
    // The hyphens on both sides make sure whole course types are compared: in a membership text
    // such as "-GKM-LK1-", "GK" is not found, because "-GK-" does not occur in it.
    if (!FKursartFilter.isEmpty() && !FKursartFilter.contains(QLatin1Char('-') + kursart + QLatin1Char('-')))
        return QString();
    db::Query *q = QueryByName(QStringLiteral("qrySchuelerUebersicht"));
    const db::Field *f = q && q->isActive() ? q->findField(QStringLiteral("KursBez")) : nullptr;
    return f ? f->asString() : QString();
}

void TdmReports::FachIDFilterlisteErsTellen(const QString &fKrzLst)
{
    FFachIDSFilterliste.clear();
    if (!fKrzLst.isEmpty()) {
        // A comma anywhere in the text makes it the separator; otherwise it is the semicolon. So
        // "M,D" and "M;D" give the same subjects, but the two signs cannot be mixed in one list.
        const QChar sep = fKrzLst.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char(';');
        db::Query *faecher = QueryByName(QStringLiteral("qryFaecherLookup"));
        if (openQuery(faecher)) {
            QStringList ids;
            for (const QString &code : fKrzLst.split(sep)) {
                // Codes the subject table does not know are passed over, so the list holds only
                // IDs that exist.
                if (faecher->locate(QStringLiteral("FachKrz"), code.trimmed()))
                    ids.append(QString::number(faecher->fieldByName(QStringLiteral("ID"))->asInteger()));
            }
            FFachIDSFilterliste = ids.join(QLatin1Char(','));
        }
    }
    QString sql = QStringLiteral("select SJA.Jahr, SJA.Abschnitt, A.SumFehlStd, A.SumFehlStdU, L.Fach_ID, "
                                 "L.ID as Leistung_ID, L.NotenKrz, "
                                 "L.NotenKrzQuartal, L.Fachlehrer_ID, L.Kursart, L.Warnung, L.Sortierung "
                                 "from SchuelerLernabschnittsdaten A, "
                                 "SchuelerLeistungsdaten L, Schuljahresabschnitte SJA where A.Schueler_ID=$ "
                                 "and A.Schuljahresabschnitts_ID "
                                 "in ($) and A.WechselNr=0 and L.Abschnitt_ID=A.ID and L.AufZeugnis='+' and "
                                 "SJA.ID=A.Schuljahresabschnitts_ID");
    if (!FFachIDSFilterliste.isEmpty())
        sql += QStringLiteral(" and L.Fach_ID in (%1)").arg(FFachIDSFilterliste);
    sql += QStringLiteral(" order by SJA.Jahr, SJA.Abschnitt, L.Sortierung");
    // Stored under "dmZ" and not under this module's group; the query of that name is not one of
    // QueryNameTable, so there is nothing to connect here.
    m_holder->SetSQL(QStringLiteral("dmZ"), QStringLiteral("qrySchuelerJahresuebersicht"), sql,
                     QStringLiteral("II"));
}

void TdmReports::SchuelerAdressenAufAdressartFiltern(const QString &adrArt)
{
    // -1 stands for no restriction. It also remains if the name is not among the address types or
    // the table cannot be opened, and the statement then delivers all addresses of the student.
    int artId = -1;
    if (!adrArt.isEmpty()) {
        db::Query *arten = QueryByName(QStringLiteral("qryAdressArt"));
        if (openQuery(arten)) {
            for (arten->first(); !arten->eof(); arten->next()) {
                if (arten->fieldByName(QStringLiteral("Bezeichnung"))
                        ->asString()
                        .compare(adrArt, Qt::CaseInsensitive) == 0) {
                    artId = arten->fieldByName(QStringLiteral("ID"))->asInteger();
                    break;
                }
            }
        }
    }
    // Both statements sort by Sortierung from high to low, so the first record is the address with
    // the highest number. The type goes in as a number read from the table and never as the name
    // the caller gave.
    const QString sql =
        artId >= 0 ? QStringLiteral("SELECT SA.*, A.* FROM Schueler_AllgAdr SA, K_AllgAdresse A WHERE "
                                    "SA.Schueler_ID=$ AND A.ID=SA.Adresse_ID and A.AdressArt_ID=%1 ORDER BY "
                                    "SA.Sortierung desc")
                         .arg(artId)
                   : QStringLiteral("SELECT SA.*, A.* FROM Schueler_AllgAdr SA, K_AllgAdresse A WHERE "
                                    "SA.Schueler_ID=$ AND A.ID=SA.Adresse_ID ORDER BY SA.Sortierung desc");
    m_holder->SetSQL(DMR, QStringLiteral("qrySchuelerAdr"), sql, QStringLiteral("I"));
    m_holder->ConnectToDataset(QueryByName(QStringLiteral("qrySchuelerAdr")), DMR, false);
}

void TdmReports::SetFilterCondition(db::Dataset *d, const QString &condition)
{
    if (!d)
        return;
    // Entries have the form "data set#condition". The "#" ends the name, so that clearing the
    // filter of "qrySchueler" does not hit an entry of "qrySchuelerAdr".
    const QString prefix = d->objectName() + QLatin1Char('#');
    // Counted up on every call, whether a condition is set or cleared, so the number differs after
    // each change.
    ++m_filterStand;
    if (!condition.isEmpty()) {
        const QString entry = prefix + condition;
        // The same condition is entered once only, however often a template sets it.
        if (!FFilterConditions.contains(entry))
            FFilterConditions.append(entry);
        d->onFilterRecord = [this](db::Dataset &ds, bool &accept) { FilterDatensatz(ds, accept); };
        // A data set that is already filtered has to be told to apply the filter again, since the
        // switch is on and only the list of conditions has changed. Otherwise switching it on is
        // enough, and the handler must be in place before that.
        if (d->isFiltered())
            d->refilter();
        else
            d->setFiltered(true);
        return;
    }
    // An empty condition removes the data set's entry and takes the filter and its handler away. A
    // data set without an entry is left as it is.
    for (int i = 0; i < FFilterConditions.size(); ++i) {
        if (FFilterConditions[i].startsWith(prefix)) {
            FFilterConditions.removeAt(i);
            d->setFiltered(false);
            d->onFilterRecord = nullptr;
            return;
        }
    }
}
