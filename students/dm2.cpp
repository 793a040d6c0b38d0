/*
 * Builds the data module DM2, which holds the queries, memory tables and data sources for student
 * sections, grades, examinations and absences. Two static tables drive the setup: createQueries
 * makes one query per entry, and createDataSources derives a source from each query and adds those
 * for memory tables and server catalogues. Objects are reachable through public members, queries
 * and memory tables also through the object registry, sources through dataSource by name.
 * createDM2 and freeDM2 manage the one global instance, and the start module at the end calls
 * them.
 */
#include "students/dm2.h"

#include "core/datamodule/datenmodulabfragen.h"
#include "core/datamodule/dm1.h"
#include "core/db/datasource.h"
#include "core/db/memtable.h"
#include "core/db/provider.h"
#include "core/rest/dmrest.h"
#include "core/util/startmodules.h"

// Null until createDM2 has run and again after freeDM2. The module owns its queries, tables and
// sources, so pointers taken from it end with it.
TDM2 *DM2 = nullptr;

namespace {

using QueryMember = TDMQuery *TDM2::*;

// One line of the query table. createQueries reads it once; later changes are made on the query
// objects, not here.
struct Dm2QueryDef
{
    // Pointer to the TDM2 member that receives the query, which lets one loop fill all the
    // differently named members.
    QueryMember member;
    // Used as object name and registry key. The name of the data source is derived from it as
    // well, so renaming an entry changes what dataSource finds.
    const char *name;
    // The starting text. An empty one marks a query whose user has to set the statement before
    // opening it.
    const char *sql;
    const char *table;     // nullptr: read-only (no posts)
    const char *keyFields; // nullptr: the table's key
};

// The section text before sign-in; LernAbschnittSQL replaces it.
const char kLernabschnitteSql[] =
    "SELECT * FROM SchuelerLernabschnittsdaten LA LEFT JOIN Schuljahresabschnitte SJA ON "
    "LA.Schuljahresabschnitts_ID=SJA.ID WHERE Schueler_ID=:SID AND (Hochrechnung>=0 OR Hochrechnung IS NULL) "
    "ORDER BY SJA.Jahr desc, SJA.Abschnitt desc, -LA.WechselNr desc";
// Rows with a negative Hochrechnung are left out. NULL has to be allowed by name, since a
// comparison with NULL is not true in SQL and would drop those rows.
const char kLeistungenSql[] = "SELECT * FROM SchuelerLeistungsdaten WHERE Abschnitt_ID=:ID AND "
                              "(Hochrechnung>=0 OR Hochrechnung IS NULL) ORDER BY Sortierung";

// Parameter names differ between entries: the student is :SID, :S_ID or :ID, the section :ID, :AID
// or :A_ID, so a caller must bind the name its own statement uses. Sorting by -WechselNr desc puts
// lower numbers first. Entries that join tables in the where clause lose rows without a partner:
// qrySchuelerLaufbahn, for example, shows no section that has no class. A new entry also needs its
// member in TDM2, and its derived source name must not be taken already.
const Dm2QueryDef kDm2Queries[] = {
    // --- sections and grades
    {&TDM2::qrySchuelerLernabschnitte, "qrySchuelerLernabschnitte", kLernabschnitteSql,
     "SchuelerLernabschnittsdaten", "ID"},
    {&TDM2::qrySchuelerLeistungen, "qrySchuelerLeistungen", kLeistungenSql, "SchuelerLeistungsdaten",
     nullptr},
    {&TDM2::qrySchuelerLeistungsBem, "qrySchuelerLeistungsBem",
     "select * from SchuelerLD_PSFachBem where Abschnitt_ID=:ID", "SchuelerLD_PSFachBem", nullptr},
    {&TDM2::qryStdSumme, "qryStdSumme",
     "SELECT SUM(Wochenstunden) AS WS, SUM(FehlStd) AS FS, SUM(uFehlStd) AS FSU FROM SchuelerLeistungsdaten "
     "WHERE Abschnitt_ID=:A_ID",
     nullptr, nullptr},
    {&TDM2::qrySchuelerWiederholt, "qrySchuelerWiederholt",
     "SELECT Wiederholung FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=:S_ID AND Jahr=:AktJahr AND "
     "Abschnitt=:AktAbschnitt",
     nullptr, nullptr},
    {&TDM2::qrySchuelerKlassenLehrer, "qrySchuelerKlassenLehrer",
     "SELECT L.ID, L.Nachname, L.Kuerzel FROM K_Lehrer L, SchuelerLernabschnittsdaten A WHERE "
     "A.Schueler_ID=:S_ID AND A.Jahr=:AktJahr AND A.Abschnitt=:AktAbschnitt AND A.WechselNr=999 AND "
     "L.Kuerzel=A.KlassenLehrer",
     nullptr, nullptr},
    {&TDM2::qrySchuelerLaufbahn, "qrySchuelerLaufbahn",
     "select A.ID, SJA.Jahr, SJA.Abschnitt, K.Klasse, A.ASDSchulgliederung, A.Fachklasse_ID, A.Jahrgang_ID, "
     "A.PruefOrdnung, A.SemesterWertung, A.Wiederholung from SchuelerLernabschnittsdaten A, "
     "Schuljahresabschnitte SJA, Klassen K where A.Schueler_ID=:SID and SJA.ID=A.Schuljahresabschnitts_ID "
     "and "
     "K.ID=A.Klassen_ID order by SJA.Jahr, SJA.Abschnitt, -A.WechselNr desc",
     nullptr, nullptr},
    {&TDM2::qrySchuelerAbschluesse, "qrySchuelerAbschluesse",
     "SELECT SJA.Jahr, SJA.Abschnitt, J.ASDJahrgang, J.InternKrz as JGIntern, K.Klasse AS ASDKlasse, "
     "A.Abschluss, A.Abschluss_B, A.PruefOrdnung FROM SchuelerLernabschnittsdaten A, Schuljahresabschnitte "
     "SJA, "
     "Klassen K, EigeneSchule_Jahrgaenge J WHERE A.Schueler_ID=:SID AND A.WechselNr=0 AND (A.Hochrechnung=0 "
     "OR "
     "A.Hochrechnung IS NULL ) AND A.AbschlIstPrognose='-' AND ( A.Abschluss IS NOT NULL OR A.Abschluss_B IS "
     "NOT NULL) AND SJA.ID=A.Schuljahresabschnitts_ID AND K.ID=A.Klassen_ID AND J.ID=A.Jahrgang_ID ORDER BY "
     "SJA.Jahr, SJA.Abschnitt",
     nullptr, nullptr},
    {&TDM2::qryUebersichtAbschnitt, "qryUebersichtAbschnitt", "SELECT * FROM SchuelerLernabschnittsdaten",
     "SchuelerLernabschnittsdaten", nullptr},
    {&TDM2::qryUebersichtAbschnittBem, "qryUebersichtAbschnittBem",
     "SELECT ASV, LELS FROM SchuelerLD_PSFachBem", nullptr, nullptr},
    {&TDM2::qryFaecherZuAbschnitt_ID, "qryFaecherZuAbschnitt_ID",
     "select LD.Fach_ID, F.FachKrz from SchuelerLeistungsdaten LD, EigeneSchule_Faecher F where "
     "LD.Abschnitt_ID=:AID and F.ID=LD.Fach_ID order by F.FachKrz",
     nullptr, nullptr},
    // --- examination rows
    {&TDM2::qrySchuelerAbitur, "qrySchuelerAbitur",
     "SELECT SA.* FROM SchuelerAbitur SA WHERE Schueler_ID=:ID", "SchuelerAbitur", nullptr},
    {&TDM2::qrySchuelerAbiFaecher, "qrySchuelerAbiFaecher",
     "SELECT AF.* FROM SchuelerAbiFaecher AF, EigeneSchule_Faecher F WHERE AF.Schueler_ID=:S_ID and "
     "F.ID=AF.Fach_ID ORDER BY F.SortierungS2",
     "SchuelerAbiFaecher", nullptr},
    {&TDM2::qrySchuelerFHR, "qrySchuelerFHR",
     "SELECT * FROM SchuelerFHR WHERE Schueler_ID=:ID ORDER BY Schueler_ID", "SchuelerFHR", nullptr},
    {&TDM2::qrySchuelerFHRFaecher, "qrySchuelerFHRFaecher",
     "SELECT * FROM SchuelerFHRFaecher WHERE Schueler_ID=:S_ID ORDER BY FSortierung", "SchuelerFHRFaecher",
     nullptr},
    {&TDM2::qrySchuelerBKAbschluss, "qrySchuelerBKAbschluss",
     "SELECT * FROM SchuelerBKAbschluss WHERE Schueler_ID=:ID ORDER BY Schueler_ID", "SchuelerBKAbschluss",
     nullptr},
    {&TDM2::qrySchuelerBKFaecher, "qrySchuelerBKFaecher",
     "SELECT * FROM SchuelerBKFaecher WHERE Schueler_ID=:S_ID ORDER BY FSortierung", "SchuelerBKFaecher",
     nullptr},
    {&TDM2::qrySchuelerZP10, "qrySchuelerZP10",
     "SELECT * FROM SchuelerZP10 WHERE Schueler_ID=:S_ID ORDER BY Fach_ID", "SchuelerZP10", nullptr},
    {&TDM2::qryAbiSummen, "qryAbiSummen",
     "SELECT SUM(Zulassung) AS ZulSum, SUM(Zwischenstand) AS ZwiSum, SUM(AbiErgebnis) AS ErgSum FROM "
     "SchuelerAbiFaecher WHERE Schueler_ID=:S_ID",
     nullptr, nullptr},
    {&TDM2::qryAnzahlAbiPruefungen, "qryAnzahlAbiPruefungen",
     "select count(ID) as Anzahl from SchuelerAbiFaecher where Schueler_ID=:SID and AbiFach IN "
     "('1','2','3','4') "
     "and AbiPruefErgebnis is not null",
     nullptr, nullptr},
    // --- language sequence and language exams
    {&TDM2::qrySchuelerSprachenfolge, "qrySchuelerSprachenfolge",
     "SELECT * FROM SchuelerSprachenfolge WHERE Schueler_ID=:ID ORDER BY ReihenfolgeNr",
     "SchuelerSprachenfolge", nullptr},
    {&TDM2::qrySchuelerSP_HSU, "qrySchuelerSP_HSU",
     "select * from SchuelerSprachpruefungen where Schueler_ID=:SID and IstHSUPruefung=1 order by "
     "Pruefungsdatum",
     "SchuelerSprachpruefungen", nullptr},
    {&TDM2::qrySchuelerSP_FSP, "qrySchuelerSP_FSP",
     "select * from SchuelerSprachpruefungen where Schueler_ID=:SID and IstFeststellungspruefung=1 order by "
     "Pruefungsdatum",
     "SchuelerSprachpruefungen", nullptr},
    {&TDM2::_qrySprachFaecher, "_qrySprachFaecher",
     "select ID, FachKrz, Bezeichnung from EigeneSchule_Faecher where IstSprache='+' and Sichtbar='+' order "
     "by "
     "FachKrz",
     nullptr, nullptr},
    // --- catalogue lookups
    {&TDM2::qryEigeneSchule_Faecher, "qryEigeneSchule_Faecher", "select * from EigeneSchule_Faecher",
     "EigeneSchule_Faecher", nullptr},
    {&TDM2::qryEigeneSchule_Kursart, "qryEigeneSchule_Kursart", "SELECT * FROM EigeneSchule_Kursart",
     "EigeneSchule_Kursart", nullptr},
    {&TDM2::qryKursart_Allgemein, "qryKursart_Allgemein", "select * from EigeneSchule_KursartAllg",
     "EigeneSchule_KursartAllg", nullptr},
    {&TDM2::qryLookupFaecher, "qryLookupFaecher", "select ID, FachKrz, Bezeichnung from EigeneSchule_Faecher",
     nullptr, nullptr},
    {&TDM2::qryFachDetails, "qryFachDetails",
     "select FachKrz, Bezeichnung, ZeugnisBez from EigeneSchule_Faecher where ID=:ID", nullptr, nullptr},
    {&TDM2::qryJahrgaenge, "qryJahrgaenge",
     "select ID, InternKrz, ASDJahrgang from EigeneSchule_Jahrgaenge where Sichtbar='+' order by Sortierung",
     nullptr, nullptr},
    {&TDM2::qryKurse, "qryKurse", "select * from Kurse", "Kurse", nullptr},
    {&TDM2::qryLookupKurse, "qryLookupKurse", "select ID, KurzBez from Kurse", nullptr, nullptr},
    {&TDM2::qryKursLehrer, "qryKursLehrer", "select * from KursLehrer where Kurs_ID=:ID", "KursLehrer",
     "Kurs_ID;Lehrer_ID"},
    // Set on their first use.
    {&TDM2::qryKurs_SLD, "qryKurs_SLD", "", nullptr, nullptr},
    {&TDM2::qryKursLehrer_SLD, "qryKursLehrer_SLD", "", nullptr, nullptr},
    {&TDM2::qryStundentafel, "qryStundentafel", "SELECT * FROM Stundentafel", "Stundentafel", nullptr},
    {&TDM2::qryStdTafel_Fach, "qryStdTafel_Fach", "SELECT * FROM Stundentafel_Faecher",
     "Stundentafel_Faecher", nullptr},
    {&TDM2::qrySchweRPunkt, "qrySchweRPunkt", "SELECT * FROM K_Schwerpunkt", "K_Schwerpunkt", nullptr},
    {&TDM2::qryZertifikate, "qryZertifikate", "select * from K_Zertifikate", "K_Zertifikate", nullptr},
    {&TDM2::qryFloskeln, "qryFloskeln",
     "select F.*, FG.Bezeichnung, FG.Farbe from Floskeln F, Floskelgruppen FG where "
     "FG.Kuerzel=F.FloskelGruppe "
     "order by F.Kuerzel",
     "Floskeln", "Kuerzel"},
    {&TDM2::qryFloskelgruppen, "qryFloskelgruppen", "select * from Floskelgruppen order by Kuerzel",
     "Floskelgruppen", "Kuerzel"},
    // The text files have no ID column: a row is known by its text number. (The table is
    // K_Textdateien; the shorter spelling names no table of the school database.)
    {&TDM2::qryTextDateien, "qryTextDateien", "SELECT * FROM K_Textdateien", "K_Textdateien", "Text_ID"},
    // Their users set their own text; this one serves until they do.
    {&TDM2::qryAlleFaecher, "qryAlleFaecher",
     "select ID, FachKrz, Bezeichnung from EigeneSchule_Faecher order by FachKrz", "EigeneSchule_Faecher",
     nullptr},
    {&TDM2::qryFaecherEx, "qryFaecherEx",
     "select ID, FachKrz, Bezeichnung from EigeneSchule_Faecher order by FachKrz", "EigeneSchule_Faecher",
     nullptr},
    // --- absences, assignments, partial grades, tick-box phrases, report templates
    {&TDM2::qryFehlStunden, "qryFehlStunden",
     "select * from SchuelerFehlstunden where Abschnitt_ID=:AID order by Datum desc", "SchuelerFehlstunden",
     nullptr},
    // Its form sets the text.
    {&TDM2::qryFehlStundenBW, "qryFehlStundenBW", "", "SchuelerFehlstunden", nullptr},
    {&TDM2::qrySchuelerZuweisungen, "qrySchuelerZuweisungen",
     "select Z.* from SchuelerZuweisungen Z, EigeneSchule_Faecher F WHERE Z.Abschnitt_ID=:ID AND "
     "F.ID=Z.Fach_ID "
     "ORDER BY F.Sortierung",
     "SchuelerZuweisungen", "Abschnitt_ID;Fach_ID"},
    {&TDM2::qryTLzuLeistung, "qryTLzuLeistung",
     "select * from SchuelerEinzelleistungen where Leistung_ID=:ID order by Datum desc",
     "SchuelerEinzelleistungen", nullptr},
    {&TDM2::qryTLLehrer, "qryTLLehrer", "select ID, Kuerzel, Nachname, Vorname from K_Lehrer", nullptr,
     nullptr},
    {&TDM2::qrySchuelerAKF_Faecher, "qrySchuelerAKF_Faecher",
     "select distinct AF.Fach_ID, AF.IstASV, AF.FachSortierung from SchuelerAnkreuzfloskeln SAF, "
     "K_Ankreuzfloskeln AF where SAF.Abschnitt_ID=:AID and AF.ID=SAF.Floskel_ID order by AF.FachSortierung",
     nullptr, nullptr},
    {&TDM2::qrySchuelerAKF, "qrySchuelerAKF",
     "select SAF.*, AF.FloskelText from SchuelerAnkreuzfloskeln SAF, K_Ankreuzfloskeln AF where "
     "SAF.Abschnitt_ID=:AID and AF.Fach_ID=:FID and AF.IstASV=:ASV and AF.ID=SAF.Floskel_ID order by "
     "AF.Sortierung",
     "SchuelerAnkreuzfloskeln", nullptr},
    {&TDM2::qryZRV, "qryZRV", "select * from ZuordnungReportvorlagen order by Beschreibung",
     "ZuordnungReportvorlagen", nullptr},
};

// The server catalogue tables the module offers as data sources.
struct Dm2RestSourceDef
{
    // Pointer to the TDM2 member for the source, filled in the same way as the query members.
    db::DataSource *TDM2::*member;
    const char *name;
    // Object name under which the table is searched among the children of DM_REST.
    const char *table;
};

// These sources have no query in this module; createDataSources connects them to tables that
// belong to DM_REST.
const Dm2RestSourceDef kDm2RestSources[] = {
    {&TDM2::dsNoten, "dsNoten", "mtblNoten"},
    {&TDM2::dsVersVermerke, "dsVersVermerke", "mtblVersVermerke"},
    {&TDM2::dsFachgruppen, "dsFachgruppen", "mtblFachgruppen"},
    {&TDM2::dsPruefOrdnungen, "dsPruefOrdnungen", "mtblPruefOrdnungen"},
    {&TDM2::dsPruefOrd_Optionen, "dsPruefOrd_Optionen", "mtblPruefOrd_Optionen"},
    {&TDM2::dsPruefOrd_Optionen_Distinct, "dsPruefOrd_Optionen_Distinct", "mtblPruefOrd_Optionen_Distinct"},
    {&TDM2::dsSPNiveaus, "dsSPNiveaus", "mtblSPNiveaus"},
    {&TDM2::dsOvrakSprachfaecherSprachenfolge, "dsOvrakSprachfaecherSprachenfolge",
     "mtblOvrakSprachfaecherSprachenfolge"},
};

// The static sits inside the function so that it exists from the first call on, even if another
// unit registers its callbacks during static initialisation.
TDM2Gewichtungen &dm2GewichtungsQuelle()
{
    static TDM2Gewichtungen quelle;
    return quelle;
}

} // namespace

// Has to run before the module is created, because the constructor takes a copy. A DM2 that
// already exists keeps what it copied; a second registration replaces the first.
void DM2GewichtungenRegistrieren(TDM2Gewichtungen quelle)
{
    dm2GewichtungsQuelle() = std::move(quelle);
}

// The order counts: createDataSources walks m_queries and uses the memory tables, so both must
// exist by then. Queries, tables and sources get the module as parent and are deleted with it.
TDM2::TDM2(db::Connection *connection, QObject *parent) : QObject(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("DM2"));
    hooks.gewichtungen = dm2GewichtungsQuelle();
    createQueries();
    createMemTables();
    createFields();
    createDataSources();
    bindSectionHandlers();
    bindExamHandlers();
    bindAbsenceHandlers();
    bindCourseKindHandlers();
}

// Only removes the registry entries. The objects themselves are children and are deleted by the
// QObject destructor after this body, so their names can still be read here.
TDM2::~TDM2()
{
    for (TDMQuery *q : std::as_const(m_queries))
        DatenmodulObjektEntfernen(q->objectName(), q);
    // Must name the same four tables that createMemTables registers; a fifth added there has to be
    // added here too, or its entry outlives the table.
    for (db::MemTable *t : {mdKursartAllg, mtblSchuelerSprachenfolge, mtblSchuelerSP_FSP, mtblBelegteFaecher})
        DatenmodulObjektEntfernen(t->objectName(), t);
}

// Turns each entry of kDm2Queries into a query, sets its member, remembers it in m_queries and
// registers it by name. Nothing is opened here.
void TDM2::createQueries()
{
    for (const Dm2QueryDef &def : kDm2Queries) {
        auto *q = new TDMQuery(m_connection, this);
        q->setObjectName(QString::fromLatin1(def.name));
        q->setSql(QString::fromLatin1(def.sql));
        // The update table decides whether a query can post: with one, changes go to that table
        // even if the select joins others; without one, the query is made read-only.
        if (def.table)
            q->setUpdateTable(QString::fromLatin1(def.table));
        else
            q->setReadOnly(true);
        // Without key fields the query keeps its default key. Tables known by something other than
        // an ID name theirs, such as Kurs_ID;Lehrer_ID for KursLehrer.
        if (def.keyFields)
            q->setKeyFields(QString::fromLatin1(def.keyFields));
        q->setEmptyAsNull(true);
        // Sets the public member chosen by the entry; for the first entry this is
        // qrySchuelerLernabschnitte. The two adjustments after the loop rely on it.
        this->*def.member = q;
        // Both the destructor and createDataSources go through this list, so a query created
        // outside the loop would be neither unregistered nor given a source.
        m_queries.append(q);
        DatenmodulObjektSetzen(q->objectName(), q);
    }
    // The text of the forms that use it replaces this one; it must stay writable.
    qryFehlStundenBW->setReadOnly(false);
    // The joined term table's own columns are not section columns.
    qrySchuelerLernabschnitte->excludedColumns = {QStringLiteral("VorigerAbschnitt_ID"),
                                                  QStringLiteral("FolgeAbschnitt_ID")};
}

// Creates the tables that live only in memory. With no select statement to take columns from,
// their fields are declared here by name, type and, for texts, size.
void TDM2::createMemTables()
{
    // The module is the parent, and the object name is the key used for the registry below.
    auto make = [this](const char *name) {
        auto *t = new db::MemTable(this);
        t->setObjectName(QString::fromLatin1(name));
        return t;
    };
    using FT = db::FieldType;
    mdKursartAllg = make("mdKursartAllg");
    mdKursartAllg->addField(QStringLiteral("InternKrz"), FT::String, 20);
    mdKursartAllg->addField(QStringLiteral("Bezeichnung"), FT::String, 120);
    mdKursartAllg->addField(QStringLiteral("KursartAllg"), FT::String, 5);
    mdKursartAllg->addField(QStringLiteral("KursartNum"), FT::String, 2);

    // A counterpart in memory to qrySchuelerSprachenfolge. The two are separate datasets with
    // separate sources, so a change in one does not by itself reach the other.
    mtblSchuelerSprachenfolge = make("mtblSchuelerSprachenfolge");
    mtblSchuelerSprachenfolge->addField(QStringLiteral("ID"), FT::Integer);
    mtblSchuelerSprachenfolge->addField(QStringLiteral("Schueler_ID"), FT::Integer);
    mtblSchuelerSprachenfolge->addField(QStringLiteral("AbschnittVon"), FT::Integer);
    mtblSchuelerSprachenfolge->addField(QStringLiteral("AbschnittBis"), FT::Integer);
    mtblSchuelerSprachenfolge->addField(QStringLiteral("Referenzniveau"), FT::String, 5);
    mtblSchuelerSprachenfolge->addField(QStringLiteral("Sprache"), FT::String, 2);
    mtblSchuelerSprachenfolge->addField(QStringLiteral("ASDJahrgangVon"), FT::String, 2);
    mtblSchuelerSprachenfolge->addField(QStringLiteral("ASDJahrgangBis"), FT::String, 2);
    mtblSchuelerSprachenfolge->addField(QStringLiteral("ReihenfolgeNr"), FT::Integer);

    // Stands beside qrySchuelerSP_FSP in the same way. The field list is its own, so a column new
    // in SchuelerSprachpruefungen does not appear here by itself.
    mtblSchuelerSP_FSP = make("mtblSchuelerSP_FSP");
    mtblSchuelerSP_FSP->addField(QStringLiteral("ID"), FT::Integer);
    mtblSchuelerSP_FSP->addField(QStringLiteral("Schueler_ID"), FT::Integer);
    mtblSchuelerSP_FSP->addField(QStringLiteral("Sprache"), FT::String, 2);
    mtblSchuelerSP_FSP->addField(QStringLiteral("ASDJahrgang"), FT::String, 2);
    mtblSchuelerSP_FSP->addField(QStringLiteral("Anspruchsniveau_ID"), FT::Integer);
    mtblSchuelerSP_FSP->addField(QStringLiteral("Pruefungsdatum"), FT::Date);
    mtblSchuelerSP_FSP->addField(QStringLiteral("Referenzniveau"), FT::String, 5);
    mtblSchuelerSP_FSP->addField(QStringLiteral("NotePruefung"), FT::Integer);
    mtblSchuelerSP_FSP->addField(QStringLiteral("KannBelegungAlsFortgefuehrteSpracheErlauben"), FT::Integer);
    mtblSchuelerSP_FSP->addField(QStringLiteral("Ersetzt"), FT::Integer);

    // Carries the subject's ID together with its short and long name, so a list built on it needs
    // no further lookup.
    mtblBelegteFaecher = make("mtblBelegteFaecher");
    mtblBelegteFaecher->addField(QStringLiteral("FachKrz"), FT::String, 20);
    mtblBelegteFaecher->addField(QStringLiteral("Fach_ID"), FT::Integer);
    mtblBelegteFaecher->addField(QStringLiteral("Bezeichnung"), FT::String, 255);

    // Registration comes last because it uses the object names given by make.
    for (db::MemTable *t : {mdKursartAllg, mtblSchuelerSprachenfolge, mtblSchuelerSP_FSP, mtblBelegteFaecher})
        DatenmodulObjektSetzen(t->objectName(), t);
}

// Creates a source owned by the module and files it under the lower-case name. Names that differ
// only in case share one entry, and the later one replaces the earlier in the lookup. A null
// dataset is accepted here; the catalogue sources use that.
db::DataSource *TDM2::addSource(const QString &name, db::Dataset *dataset)
{
    auto *ds = new db::DataSource(dataset, this);
    ds->setObjectName(name);
    m_sources.insert(name.toLower(), ds);
    return ds;
}

void TDM2::createDataSources()
{
    // Each query gets a source named after it: qryKurse becomes dsKurse and _qrySprachFaecher
    // becomes dsSprachFaecher. The underscore has to go first, as the test for "qry" looks only at
    // the start of the name.
    for (TDMQuery *q : std::as_const(m_queries)) {
        QString base = q->objectName();
        if (base.startsWith(u'_'))
            base.remove(0, 1);
        if (base.startsWith(QLatin1String("qry")))
            base.remove(0, 3);
        addSource(QStringLiteral("ds") + base, q);
    }
    // Fetches by name what the loop has just created. A misspelt name gives a null member and no
    // error at this point.
    auto src = [this](const char *name) { return dataSource(QString::fromLatin1(name)); };
    dsSchuelerLernabschnitte = src("dsSchuelerLernabschnitte");
    dsSchuelerLeistungen = src("dsSchuelerLeistungen");
    dsSchuelerLeistungsBem = src("dsSchuelerLeistungsBem");
    dsSchuelerSprachenfolge = src("dsSchuelerSprachenfolge");
    dsSchuelerSP_HSU = src("dsSchuelerSP_HSU");
    dsSchuelerSP_FSP = src("dsSchuelerSP_FSP");
    dsSchuelerAbitur = src("dsSchuelerAbitur");
    dsSchuelerAbiFaecher = src("dsSchuelerAbiFaecher");
    dsSchuelerFHR = src("dsSchuelerFHR");
    dsSchuelerFHRFaecher = src("dsSchuelerFHRFaecher");
    dsSchuelerBKAbschluss = src("dsSchuelerBKAbschluss");
    dsSchuelerBKFaecher = src("dsSchuelerBKFaecher");
    dsSchuelerZP10 = src("dsSchuelerZP10");
    dsFehlStunden = src("dsFehlStunden");
    dsFehlStundenBW = src("dsFehlStundenBW");
    dsSchuelerZuweisungen = src("dsSchuelerZuweisungen");
    dsTLzuLeistung = src("dsTLzuLeistung");
    dsTLLehrer = src("dsTLLehrer");
    dsSchuelerAKF_Faecher = src("dsSchuelerAKF_Faecher");
    dsSchuelerAKF = src("dsSchuelerAKF");
    dsZRV = src("dsZRV");
    dsKursartAllg = addSource(QStringLiteral("dsKursartAllg"), mdKursartAllg);
    // The ending Mem is needed because dsSchuelerSprachenfolge already belongs to the query's
    // source; the same holds for dsSchuelerSP_FSPMem below.
    dsSchuelerSprachenfolgeMem =
        addSource(QStringLiteral("dsSchuelerSprachenfolgeMem"), mtblSchuelerSprachenfolge);
    dsSchuelerSP_FSPMem = addSource(QStringLiteral("dsSchuelerSP_FSPMem"), mtblSchuelerSP_FSP);
    dsBelegteFaecher = addSource(QStringLiteral("dsBelegteFaecher"), mtblBelegteFaecher);
    for (const Dm2RestSourceDef &def : kDm2RestSources) {
        db::Dataset *table = nullptr;
        // The table is looked up only at this moment. If DM_REST does not exist yet or has no
        // child of that name, the source is still created, but with no dataset, so the member
        // itself is not null.
        if (rest::DM_REST)
            table = rest::DM_REST->findChild<db::Dataset *>(QString::fromLatin1(def.table));
        this->*def.member = addSource(QString::fromLatin1(def.name), table);
    }
    // The selected section is the master of the assignments.
    qrySchuelerZuweisungen->setMasterSource(dsSchuelerLernabschnitte, QStringLiteral("ID"));
}

// Ignores case, like addSource, and gives null for an unknown name.
db::DataSource *TDM2::dataSource(const QString &name) const
{
    return m_sources.value(name.toLower());
}

// Hands out the one instance and builds it on the first call. A later call returns the existing
// module and ignores its connection argument.
TDM2 *createDM2(db::Connection *connection)
{
    if (DM2)
        return DM2;
    // The connection is chosen in steps: the argument, then that of DM1, then conTessil of
    // dmProvider. With none of them the module is still built, on a null connection.
    if (!connection && DM1)
        connection = DM1->connection();
    if (!connection && dmProvider)
        connection = &dmProvider->conTessil;
    DM2 = new TDM2(connection);
    return DM2;
}

// Deleting null does nothing, so a call without a module or a second call has no effect. The reset
// lets createDM2 build a new module afterwards.
void freeDM2()
{
    delete DM2;
    DM2 = nullptr;
}

// Hands the program start the functions that create and free the module. The lambda drops the
// returned pointer and passes no connection of its own, so one from DM1 or dmProvider is used if
// those exist by then.
TESSIL_START_MODULE(
    "TDM2", [] { createDM2(); }, freeDM2);
