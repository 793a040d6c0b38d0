/*
 * Builds one object that owns a large set of queries, two in-memory tables and their data sources.
 * A static table drives the work: the constructor makes one query per row, and later one data
 * source per query from the resulting list. Result columns become fields only when a query is
 * opened with a new text. Around this sit cached lookups by key, a refresh of lookup lists, window
 * placements kept in the user's settings and a password read tied to a right. One global pointer
 * leads to the object, and createDM1 and freeDM1 manage it.
 */
#include "core/datamodule/dm1.h"

#include <QDebug>
#include <QLocale>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>

#include "core/datamodule/dm1keyindex.h"
#include "core/datamodule/studentlist.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/provider.h"
#include "core/rest/dmrest.h"
#include "core/util/registry.h"
#include "core/util/startmodules.h"

TDM1 *DM1 = nullptr;

// ---------------------------------------------------------------- TDMQuery

namespace {
// Field-list versions are unique over all queries: a query made at the address of a freed one
// never matches what was resolved for the old one.
int naechsteFeldVersion()
{
    static int version = 0;
    return ++version;
}
} // namespace

TDMQuery::TDMQuery(db::Connection *connection, QObject *parent)
    : db::Query(connection, parent), m_fieldsVersion(naechsteFeldVersion())
{
}

bool TDMQuery::internalOpen()
{
    // The columns are probed only when the text differs from the one last probed, so reopening
    // with another :ID costs no extra prepare. The probe comes before the base class opens, so the
    // fields stand when the first row is read.
    if (sql() != m_probedSql && !addMissingFields())
        return false;
    return db::Query::internalOpen();
}

namespace {

// Holds by value what a calculated or lookup field carries, because clearFields drops the fields
// themselves. lookupDataset only points at the other data set and is not owned. A further property
// that has to survive a rebuild needs a member here and a line in both the saving and the
// restoring loop.
struct SavedField
{
    QString name;
    db::FieldType type;
    int size;
    db::FieldKind kind;
    bool required, readOnly, visible;
    QString label, keyFields, lookupKeys, lookupResult;
    db::Dataset *lookupDataset;
    bool lookupCache;
    db::Field::Handler onChange, onValidate;
};

} // namespace

// Adds a persistent data field for every result column that has no field yet. A column
// set that lost a column of an earlier text makes the fields again, keeping the
// calculated and lookup fields with their handlers.
bool TDMQuery::addMissingFields()
{
    db::Connection *conn = connection();
    if (!conn || !conn->isOpen())
        return true; // the open reports it
    std::unique_ptr<db::Statement> st = conn->prepare(sql());
    if (!st)
        return true; // the open reports the error of the text
    QList<db::ColumnInfo> columns;
    QSet<QString> names;
    for (int c = 0; c < st->columnCount(); ++c) {
        const db::ColumnInfo ci = st->column(c);
        const QString lower = ci.name.toLower();
        // An excluded name never gets into names, so a data field that already exists for such a
        // column counts as lost below and causes a rebuild. Repeats are found without regard to
        // case: ID, Name, id gives the two columns ID and Name.
        if (names.contains(lower) || excludedColumns.contains(ci.name, Qt::CaseInsensitive))
            continue; // a join repeats a name: the first column is the field
        names.insert(lower);
        columns.append(ci);
    }
    st.reset();
    bool lost = false;
    // A text that only adds columns leaves the existing field objects alone. With fields ID, Name
    // and Kurztext, a new text giving ID and Name lacks Kurztext, so lost becomes true; one giving
    // ID, Name, Kurztext and Datum only adds Datum.
    for (int i = 0; i < fieldCount() && !lost; ++i) {
        const db::Field *f = field(i);
        if (f->isDataField() && !names.contains(f->fieldName().toLower()))
            lost = true;
    }
    if (lost) {
        std::vector<SavedField> keep;
        for (int i = 0; i < fieldCount(); ++i) {
            db::Field *f = field(i);
            if (f->isDataField())
                continue;
            // The values fill SavedField by position, so they have to follow the order of its
            // members. Neighbours often share a type, QString for instance, and the compiler would
            // accept two of them swapped.
            keep.push_back({f->fieldName(), f->dataType(), f->size(), f->kind(), f->isRequired(),
                            f->isReadOnly(), f->isVisible(), f->displayLabel(), f->keyFields(),
                            f->lookupKeyFields(), f->lookupResultField(), f->lookupDataset(),
                            f->lookupCache(), f->onChange, f->onValidate});
        }
        clearFields();
        // The kept fields are added back before the data columns, so the findField test in the
        // column loop meets them and leaves out a column of the same name.
        for (const SavedField &s : keep) {
            db::Field *f = addField(s.name, s.type, s.size, s.kind);
            f->setRequired(s.required);
            f->setReadOnly(s.readOnly);
            f->setVisible(s.visible);
            f->setDisplayLabel(s.label);
            f->setKeyFields(s.keyFields);
            f->setLookupKeyFields(s.lookupKeys);
            f->setLookupResultField(s.lookupResult);
            if (s.lookupDataset)
                f->setLookupDataset(s.lookupDataset);
            f->setLookupCache(s.lookupCache);
            f->onChange = s.onChange;
            f->onValidate = s.onValidate;
        }
    }
    // A rebuild counts as a change even if the column loop adds nothing, for example when kept
    // fields already cover the columns; the version must still rise because the old field objects
    // are gone.
    bool added = lost;
    for (const db::ColumnInfo &ci : std::as_const(columns)) {
        // Data fields from an earlier probe are skipped here too, so they keep their object and
        // handlers.
        if (findField(ci.name))
            continue; // a calculated or lookup field of that name wins over the column
        // An auto-increment column becomes a plain integer field. That the database numbers it
        // survives as a flag, set below whether the column reported it by its type or by its own
        // mark.
        db::Field *f = addField(ci.name, ci.type == db::FieldType::AutoInc ? db::FieldType::Integer : ci.type,
                                ci.size, db::FieldKind::Data);
        f->setAutoIncrement(ci.autoIncrement || ci.type == db::FieldType::AutoInc);
        f->setInKey(ci.primaryKey);
        f->setOriginTable(ci.table);
        f->setRequired(requiredFields.contains(ci.name, Qt::CaseInsensitive));
        f->setReadOnly(readOnlyFields.contains(ci.name, Qt::CaseInsensitive));
        added = true;
    }
    // Fields made by others before the open (the provider's birthday fields) take the marks too.
    for (const QString &name : std::as_const(requiredFields))
        if (db::Field *f = findField(name); f && f->isDataField())
            f->setRequired(true);
    // Both loops only set marks and never clear them, and they pass over calculated and lookup
    // fields. Taking a name off a list later leaves fields already marked as they are.
    for (const QString &name : std::as_const(readOnlyFields))
        if (db::Field *f = findField(name); f && f->isDataField())
            f->setReadOnly(true);
    // Remembered only after a full probe. The early returns above leave it unchanged, so a text
    // that could not be prepared is probed anew at the next open.
    m_probedSql = sql();
    if (added) {
        // The version rises before the callback runs, so code reached from afterFieldsCreated sees
        // the new number along with the new fields. The callback also runs when only some fields
        // are new, so it has to cope with fields it has already treated.
        m_fieldsVersion = naechsteFeldVersion();
        if (afterFieldsCreated)
            afterFieldsCreated(*this);
    }
    return true;
}

// ---------------------------------------------------------------- creation

namespace {

using QueryMember = TDMQuery *TDM1::*;

// One row describes a query to be made: the TDM1 member that receives it, its object name, its
// text and the table its changes go to. A nullptr in sql or table leaves that setting of the new
// query untouched.
struct QueryDef
{
    QueryMember member;
    const char *name;
    const char *sql; // nullptr: set by a table object or caller
    const char *table;
};

// The student list until the student object sets its own text.
const char *const kSchuelerDesign = nullptr;

// The object name also yields the data source name, so renaming a row renames its source: qryOrt
// gives dsOrt. Parameters such as :ID need a value before the open. Where a text joins tables, as
// qrySchuelerAnmeldungen does with Schulen, the last column says which of them takes the changes.
// A row without text, qryAbi for one, needs setSql before it can be opened.
const QueryDef kQueries[] = {
    {&TDM1::qrySchueler, "qrySchueler", kSchuelerDesign, "Schueler"},
    {&TDM1::qrySchuelerErzAdr, "qrySchuelerErzAdr",
     "select * from SchuelerErzAdr WHERE Schueler_ID=:ID ORDER BY Sortierung", "SchuelerErzAdr"},
    {&TDM1::qrySchuelerTelNr, "qrySchuelerTelNr",
     "SELECT * FROM SchuelerTelefone WHERE Schueler_ID=:ID ORDER BY Sortierung", "SchuelerTelefone"},
    {&TDM1::qrySchueler_AllgAdr, "qrySchueler_AllgAdr",
     "SELECT * FROM Schueler_AllgAdr WHERE Schueler_ID=:ID ORDER BY Sortierung desc", "Schueler_AllgAdr"},
    {&TDM1::qrySchuelerVermerke, "qrySchuelerVermerke",
     "SELECT * FROM SchuelerVermerke WHERE Schueler_ID=:ID ORDER BY Datum, VermerkArt_ID",
     "SchuelerVermerke"},
    {&TDM1::qrySchuelerAbgaenge, "qrySchuelerAbgaenge",
     "SELECT * FROM SchuelerAbgaenge WHERE Schueler_ID=:ID ORDER BY LSSchulEntlassDatum", "SchuelerAbgaenge"},
    {&TDM1::qrySchuelerMerkmale, "qrySchuelerMerkmale",
     "SELECT * FROM SchuelerMerkmale WHERE Schueler_ID=:ID ORDER BY Kurztext", "SchuelerMerkmale"},
    {&TDM1::qrySchuelerGSDaten, "qrySchuelerGSDaten", "select * from SchuelerGSDaten where Schueler_ID=:ID",
     "SchuelerGSDaten"},
    {&TDM1::qrySchuelerKAoADaten, "qrySchuelerKAoADaten",
     "SELECT * FROM SchuelerKAoADaten where Abschnitt_ID in (select A.ID from SchuelerLernabschnittsdaten A "
     "where A.Schueler_ID=:SID) ORDER BY ID",
     "SchuelerKAoADaten"},
    {&TDM1::qrySchuelerFoerdermassnahmen, "qrySchuelerFoerdermassnahmen",
     "select * from SchuelerFoerderempfehlungen where Abschnitt_ID in (select A.ID from "
     "SchuelerLernabschnittsdaten A where A.Schueler_ID=:ID) order by DatumAngelegt desc",
     "SchuelerFoerderempfehlungen"},
    {&TDM1::qrySchuelerAnmeldungen, "qrySchuelerAnmeldungen",
     "select SA.*, S.SchulName from SchuelerAnmeldungen SA, Schulen S where SA.GU_ID=:G and "
     "S.SchulNr=SA.AnmeldeSchulNr order by SA.AnmeldeDatum desc",
     "SchuelerAnmeldungen"},
    {&TDM1::qrySchuelerDatenschutzDaten, "qrySchuelerDatenschutzDaten",
     "select SD.* from SchuelerDatenschutz SD, K_Datenschutz K where SD.Schueler_ID=:SID and "
     "SD.Datenschutz_ID=K.ID order by K.Sortierung",
     "SchuelerDatenschutz"},
    {&TDM1::qrySchuelerLernplattformDaten, "qrySchuelerLernplattformDaten",
     "select * from SchuelerLernplattform where SchuelerID=:SID", "SchuelerLernplattform"},
    {&TDM1::qrySchuelerCredentials, "qrySchuelerCredentials",
     // The initial password is read only on request of a user with the right (InitialkennwortLesen).
     "select Benutzername from CredentialsLernplattformen where ID=:ID", "CredentialsLernplattformen"},
    {&TDM1::qrySchuelerLA, "qrySchuelerLA",
     "select LA.ID, LA.Schuljahresabschnitts_ID, SJA.Jahr, SJA.Abschnitt from SchuelerLernabschnittsdaten "
     "LA, "
     "Schuljahresabschnitte SJA where LA.ID=:AID and SJA.ID=LA.Schuljahresabschnitts_ID",
     "SchuelerLernabschnittsdaten"},
    {&TDM1::qrySFK, "qrySFK", "select SFK_ID from SFK_Daten_Schultraeger where TessilSchueler_ID=:ID",
     "SFK_Daten_Schultraeger"},
    {&TDM1::qryAbi, "qryAbi", nullptr, nullptr},

    {&TDM1::qryEigeneSchule, "qryEigeneSchule", "select * from EigeneSchule", "EigeneSchule"},
    {&TDM1::qryEigeneSchule_SF, "qryEigeneSchule_SF", "select * from EigeneSchule_Schulformen",
     "EigeneSchule_Schulformen"},
    {&TDM1::qryEigeneSchule_Jahrgaenge, "qryEigeneSchule_Jahrgaenge", "select * from EigeneSchule_Jahrgaenge",
     "EigeneSchule_Jahrgaenge"},
    {&TDM1::qryEigeneSchule_Fachklassen, "qryEigeneSchule_Fachklassen",
     "select * from EigeneSchule_Fachklassen", "EigeneSchule_Fachklassen"},
    {&TDM1::qryEigeneSchule_Abteilung, "qryEigeneSchule_Abteilung", "select * from EigeneSchule_Abteilungen",
     "EigeneSchule_Abteilungen"},
    {&TDM1::qryEigeneSchule_Abt_Kl, "qryEigeneSchule_Abt_Kl", "select * from EigeneSchule_Abt_Kl",
     "EigeneSchule_Abt_Kl"},
    {&TDM1::qryEigeneSchule_Merkmale, "qryEigeneSchule_Merkmale",
     "select * from EigeneSchule_Merkmale order by Langtext", "EigeneSchule_Merkmale"},
    {&TDM1::qryEigeneSchuleLogo, "qryEigeneSchuleLogo",
     "select * from EigeneSchule_Logo where EigeneSchule_ID=:ID", "EigeneSchule_Logo"},
    {&TDM1::qryTSO, "qryTSO", "select * from EigeneSchule_Teilstandorte order by AdrMerkmal",
     "EigeneSchule_Teilstandorte"},
    {&TDM1::qrySchulleitung, "qrySchulleitung", "select * from Schulleitung order by Von desc",
     "Schulleitung"},
    {&TDM1::qrySchuljahresabschnitte, "qrySchuljahresabschnitte",
     "select * from Schuljahresabschnitte order by Jahr, Abschnitt", "Schuljahresabschnitte"},
    {&TDM1::qrySchuljahresabschnitteDesc, "qrySchuljahresabschnitteDesc",
     "select * from Schuljahresabschnitte order by Jahr desc, Abschnitt desc", "Schuljahresabschnitte"},

    {&TDM1::qryKlassen, "qryKlassen", "select * from Klassen", "Klassen"},
    {&TDM1::qryKlassenNA, "qryKlassenNA",
     "select * from Klassen where Schuljahresabschnitts_ID=:SJA order by Klasse", "Klassen"},
    {&TDM1::qryAlleKlassen, "qryAlleKlassen",
     "select ID, Klasse, Schuljahresabschnitts_ID, OrgFormKrz, ASDSchulformNr, Fachklasse_ID, PruefOrdnung, "
     "Klassenart, Jahrgang_ID, AdrMerkmal, FKlasse from Klassen order by ID",
     "Klassen"},
    {&TDM1::qryAlleLehrerDerKlassen, "qryAlleLehrerDerKlassen",
     "select * from KlassenLehrer order by Klassen_ID, Lehrer_ID", "KlassenLehrer"},
    {&TDM1::qryLehrerDerKlasse, "qryLehrerDerKlasse",
     "select Klassen_ID,Lehrer_ID, Reihenfolge from KlassenLehrer where Klassen_ID=:KID order by Reihenfolge",
     "KlassenLehrer"},
    {&TDM1::qryLehrer, "qryLehrer", "select * from K_Lehrer", "K_Lehrer"},
    {&TDM1::qryAlleLehrer, "qryAlleLehrer",
     "select ID, Kuerzel, Nachname, Vorname from K_Lehrer order by Kuerzel", "K_Lehrer"},

    {&TDM1::qryAllgemeinAdresse, "qryAllgemeinAdresse", "select * from K_AllgAdresse", "K_AllgAdresse"},
    {&TDM1::qryAnsprechpArtner, "qryAnsprechpArtner",
     "select * from AllgAdrAnsprechpartner where Adresse_ID=:ID order by Name", "AllgAdrAnsprechpartner"},
    {&TDM1::qryAlleAnsprechpArtner, "qryAlleAnsprechpArtner",
     "select * from AllgAdrAnsprechpartner order by ID", "AllgAdrAnsprechpartner"},
    {&TDM1::qryEinzelAnsprechpArtner, "qryEinzelAnsprechpArtner",
     "select * from AllgAdrAnsprechpartner where ID=:ID", "AllgAdrAnsprechpartner"},
    {&TDM1::qrySchule, "qrySchule", "select * from K_Schule", "K_Schule"},
    {&TDM1::qrySchuleMitKuerzel, "qrySchuleMitKuerzel",
     "select SchulNr, Kuerzel, KurzBez from K_Schule where Kuerzel is not null order by Kuerzel", "K_Schule"},
    {&TDM1::qryKindergarten, "qryKindergarten", "select * from K_Kindergarten", "K_Kindergarten"},
    {&TDM1::qryEMails, "qryEMails", "select EMailAdresse from K_EMailAdressen order by EMailAdresse",
     "K_EMailAdressen"},
    {&TDM1::qryGruppe, "qryGruppe", "select * from Personengruppen order by Gruppenname", "Personengruppen"},
    {&TDM1::qrySchuelerListe, "qrySchuelerListe", nullptr, "SchuelerListe"},
    {&TDM1::qrySchuelerListe_Inhalt, "qrySchuelerListe_Inhalt", nullptr, "SchuelerListe_Inhalt"},
    {&TDM1::qryTextExpVorlagen, "qryTextExpVorlagen", "SELECT * FROM TextExportVorlagen ORDER BY VorlageName",
     "TextExportVorlagen"},
    {&TDM1::qryBenutzergruppen, "qryBenutzergruppen", "select * from Benutzergruppen order by Bezeichnung",
     "Benutzergruppen"},
    {&TDM1::qryBenutzer, "qryBenutzer", "select ID, Anzeigename from V_BenutzerDetails order by Anzeigename",
     "V_BenutzerDetails"},

    {&TDM1::qryKonfession, "qryKonfession", "select * from K_Religion", "K_Religion"},
    {&TDM1::qryErzieherArt, "qryErzieherArt", nullptr, "K_ErzieherArt"},
    {&TDM1::qryTelefonArt, "qryTelefonArt", "select * from K_TelefonArt", "K_TelefonArt"},
    {&TDM1::qryOrt, "qryOrt", "select * from K_Ort", "K_Ort"},
    {&TDM1::qryOrtsteil, "qryOrtsteil", "select * from K_Ortsteil", "K_Ortsteil"},
    {&TDM1::qryVermerkArt, "qryVermerkArt", "select * from K_Vermerkart", "K_Vermerkart"},
    {&TDM1::qrySpOrtbefreiung, "qrySpOrtbefreiung", "select * from K_Sportbefreiung", "K_Sportbefreiung"},
    {&TDM1::qryFahrSchuelerArt, "qryFahrSchuelerArt", nullptr, "K_FahrschuelerArt"},
    {&TDM1::qryHaltesTelle, "qryHaltesTelle", "select * from K_Haltestelle", "K_Haltestelle"},
    {&TDM1::_qryEinschulungsArt, "_qryEinschulungsArt", "select * from K_EinschulungsArt",
     "K_EinschulungsArt"},
    {&TDM1::qryEinschulungsArtAlt, "qryEinschulungsArtAlt", "select * from K_EinschulungsArt",
     "K_EinschulungsArt"},
    {&TDM1::qryEntlassgrund, "qryEntlassgrund", "select * from K_EntlassGrund", "K_EntlassGrund"},
    {&TDM1::qryAdressArt, "qryAdressArt", nullptr, "K_Adressart"},
    {&TDM1::qryBeschaeftigungsart, "qryBeschaeftigungsart", "select * from K_BeschaeftigungsArt",
     "K_BeschaeftigungsArt"},
    {&TDM1::qryFoerderschwerpunkt, "qryFoerderschwerpunkt", nullptr, "K_Foerderschwerpunkt"},
    {&TDM1::qryEinzelleistungen, "qryEinzelleistungen", nullptr, "K_Einzelleistungen"},
    {&TDM1::qryDatenschutzKat, "qryDatenschutzKat", "select * from K_Datenschutz order by Sortierung",
     "K_Datenschutz"},
    {&TDM1::qryAF, "qryAF",
     "select * from K_Ankreuzfloskeln where Fach_ID=:FID and Jahrgang=:JG order by Sortierung",
     "K_Ankreuzfloskeln"},
    {&TDM1::qryAKD, "qryAKD", "select * from K_Ankreuzdaten", "K_Ankreuzdaten"},
    {&TDM1::qryLernplattformen, "qryLernplattformen",
     "select BenutzernameSuffixLehrer, BenutzernameSuffixSchueler, Bezeichnung, ID from Lernplattformen "
     "order by "
     "Bezeichnung",
     "Lernplattformen"},
};

// Data sources over the server catalogues: name, table of DM_REST.
struct RestSourceDef
{
    const char *name;
    const char *table;
};

const RestSourceDef kRestSources[] = {
    {"dsStaat", "mtblStaat"},
    {"dsStatus", "mtblSchuelerStatus"},
    {"dsASDJahrgang", "mtblASDZulJahrgaenge"},
    {"dsRefPaed", "mtblASDRefPaed"},
    {"dsHerkunftsSF", "mtblASDHerkunftsschulformen"},
    {"dsKlassenart", "mtblKlassenart"},
    {"dsSchulformen", "mtblSchulformen"},
    {"dsKlassenOrgform", "mtblOrgForm"},
    {"dsDauerKindergarten", "mtblASDDauerKindergartenbesuch"},
    {"dsUebergangsEmpFehlungSI", "mtblASDUebergangsempfehlungJg5"},
    {"dsErsteSchulformSI", "mtblASDErsteSchulformSI"},
    {"dsVerkehrssprachen", "mtblVerkehrssprachen"},
    {"dsLaEnder", "mtblLaender"},
    {"dsUSprachen", "mtblBilingual"},
    {"dsHerkunftsArt", "mtblASDHerkunftsarten"},
    {"dsASDFachkl1", "mtblASDFachklassen"},
    {"dsKAoAKategorie", "mtblKAoAKategorie"},
    {"dsKAoAAnschlussoption", "mtblKAoAAnschlussoption"},
    {"dsKAoABerufsfeld", "mtblKAoABerufsfeld"},
    {"dsKAoAMerkmal", "mtblKAoAMerkmal"},
    {"dsKAoAZusatzmerkmal", "mtblKAoAZusatzmerkmal"},
    {"dsKAoAEbene4", "mtblKAoAEbene4"},
    {"dsSchulleitungFunktionen", "mtblLeitungsfunktionen"},
    {"dsASDAbgangsartREST", "mtblASDAbgangsarten"},
    {"dsASDAbgangsartREST_ES", "mtblASDAbgangsartenES"},
};

const char *const kUnboundSources[] = {"dsEinschulungsartASD", "dsASDSchulgl",    "dsABGangsArt",
                                       "dsASDAbgangsartES",    "dsASDAbgangsart", "dsStrassen",
                                       "dsStatkueStrassen"};

} // namespace

TDM1::TDM1(db::Connection *connection, QObject *parent) : QObject(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("DM1"));
    // This step has to come before createDataSources, which walks m_queries and takes the two
    // in-memory tables, all of them made here.
    createQueries();
    createFields();
    createDataSources();
    bindHandlers();
}

TDM1::~TDM1()
{
    // The indexes watch the data sets through data sources that go with this object.
    m_indexes.clear();
}

void TDM1::createQueries()
{
    for (const QueryDef &def : kQueries) {
        auto *q = new TDMQuery(m_connection, this);
        q->setObjectName(QString::fromLatin1(def.name));
        if (def.sql)
            q->setSql(QString::fromLatin1(def.sql));
        if (def.table)
            q->setUpdateTable(QString::fromLatin1(def.table));
        q->setEmptyAsNull(true); // empty text is stored as NULL
        q->fetchRows = 6000;
        this->*def.member = q;
        m_queries.append(q);
    }
    // The student list's text comes from the list function.
    qrySchueler->setSql(SchuelerListeBasisSQL() + QStringLiteral(" ORDER BY Klassen.Klasse, Schueler.Name, "
                                                                 "Schueler.Vorname"));

    // These lists are only names here; addMissingFields turns them into marks when a query opens
    // with a new text. They have to be filled before the first open, and a later change shows only
    // once the text changes.
    qrySchueler->requiredFields = {QStringLiteral("Status"), QStringLiteral("Name"),
                                   QStringLiteral("Geschlecht")};
    qrySchueler->readOnlyFields = {QStringLiteral("Geburtsmonat"), QStringLiteral("Geburtstag")};
    const QStringList klassen = {QStringLiteral("Klasse"), QStringLiteral("ASDKlasse"),
                                 QStringLiteral("Schuljahresabschnitts_ID")};
    qryKlassen->requiredFields = klassen;
    qryKlassenNA->requiredFields = klassen;
    qryAlleKlassen->requiredFields = {QStringLiteral("Schuljahresabschnitts_ID")};
    qryEigeneSchule_Jahrgaenge->requiredFields = {QStringLiteral("InternKrz"), QStringLiteral("ASDJahrgang")};
    qryEigeneSchule_Abt_Kl->requiredFields = {QStringLiteral("Klassen_ID")};
    qryEigeneSchule_Merkmale->requiredFields = {QStringLiteral("Kurztext")};
    qryEMails->requiredFields = {QStringLiteral("EMailAdresse")};
    qrySchuelerAnmeldungen->requiredFields = {QStringLiteral("GU_ID")};
    qrySchuelerAnmeldungen->readOnlyFields = {QStringLiteral("ID")};
    qryLernplattformen->requiredFields = {QStringLiteral("Bezeichnung")};
    qryLehrerDerKlasse->requiredFields = {QStringLiteral("Klassen_ID"), QStringLiteral("Lehrer_ID"),
                                          QStringLiteral("Reihenfolge")};
    qryBenutzergruppen->requiredFields = {QStringLiteral("Bezeichnung")};
    qryBenutzer->requiredFields = {QStringLiteral("ID")};
    // The keys go in lower case, so a reader of the map has to lower the field name before looking
    // it up. The format asks for two decimals: 2.5 shows as 2.50.
    for (const char *f :
         {"Durchschnittsnote_Sprache", "Durchschnittsnote_Einfach", "Durchschnittsnote_Gewichtet"})
        qrySchuelerGSDaten->displayFormats.insert(QString::fromLatin1(f).toLower(), QStringLiteral("0.00"));
    // The memo of the placement is not part of this query.
    qrySchueler_AllgAdr->excludedColumns = {QStringLiteral("PraktikumsBemerkungen")};
    qryEigeneSchule->setAutoCalcFields(false);
    // Several desks edit the one school row: a current term another desk chose meanwhile is not
    // written back as this desk read it.
    qryEigeneSchule->setMergeChangesMeanwhile(true);
    // and the classes of a term: a grade lock set at one desk stays when another saves the class
    qryKlassen->setMergeChangesMeanwhile(true);
    qrySchuelerLA->setReadOnly(true); // a helper of the career-orientation texts
    qrySchuelerCredentials->setReadOnly(true);

    // Explicit statements of the grade levels and the data-protection catalogue.
    qryEigeneSchule_Jahrgaenge->setModifySql(QStringLiteral(
        "UPDATE EigeneSchule_Jahrgaenge SET ID=:ID, InternKrz=:InternKrz, GueltigVon=:GueltigVon, "
        "GueltigBis=:GueltigBis, ASDJahrgang=:ASDJahrgang, ASDBezeichnung=:ASDBezeichnung, "
        "Sichtbar=:Sichtbar, "
        "Sortierung=:Sortierung, IstChronologisch=:IstChronologisch, Spaltentitel=:Spaltentitel, "
        "SekStufe=:SekStufe, SGL=:SGL, Restabschnitte=:Restabschnitte, Folgejahrgang_ID=:Folgejahrgang_ID "
        "WHERE ID=:OLD_ID"));
    // Both lists name the same fourteen columns in the same order, and the update above sets the
    // same ones. The query selects every column, so a new table column becomes a field by itself,
    // but its edits are stored only once these statements name it too.
    qryEigeneSchule_Jahrgaenge->setInsertSql(QStringLiteral(
        "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, GueltigVon, GueltigBis, ASDJahrgang, "
        "ASDBezeichnung, "
        "Sichtbar, Sortierung, IstChronologisch, Spaltentitel, SekStufe, SGL, Restabschnitte, "
        "Folgejahrgang_ID) "
        "VALUES (:ID, :InternKrz, :GueltigVon, :GueltigBis, :ASDJahrgang, :ASDBezeichnung, :Sichtbar, "
        ":Sortierung, :IstChronologisch, :Spaltentitel, :SekStufe, :SGL, :Restabschnitte, "
        ":Folgejahrgang_ID)"));
    qryEigeneSchule_Jahrgaenge->setDeleteSql(
        QStringLiteral("DELETE FROM EigeneSchule_Jahrgaenge WHERE ID=:OLD_ID"));
    // ID is among the columns set, so the row is found by the value it had before the edit:
    // changing 5 to 7 sends ID=7 with WHERE ID=5. With :ID in the WHERE part the update would look
    // for 7 and miss the row.
    qryDatenschutzKat->setModifySql(QStringLiteral(
        "UPDATE K_Datenschutz SET ID=:ID, Bezeichnung=:Bezeichnung, Sichtbar=:Sichtbar, "
        "Schluessel=:Schluessel, "
        "Sortierung=:Sortierung, Beschreibung=:Beschreibung, PersonArt=:PersonArt WHERE ID=:OLD_ID"));
    qryDatenschutzKat->setInsertSql(QStringLiteral(
        "INSERT INTO K_Datenschutz (ID, Bezeichnung, Sichtbar, Schluessel, Sortierung, Beschreibung, "
        "PersonArt) "
        "VALUES (:ID, :Bezeichnung, :Sichtbar, :Schluessel, :Sortierung, :Beschreibung, :PersonArt)"));
    qryDatenschutzKat->setDeleteSql(QStringLiteral("DELETE FROM K_Datenschutz WHERE ID=:OLD_ID"));
    SchuelerSchreibAnweisungenSetzen(qrySchueler);

    // The in-memory tables have no text to probe, so their fields are declared by hand. They are
    // not in m_queries either: createDataSources adds their sources one by one, and
    // LookupListenAktualisieren does not visit them.
    mtLernplattformAuswahl = new db::MemTable(this);
    mtLernplattformAuswahl->setObjectName(QStringLiteral("mtLernplattformAuswahl"));
    mtLernplattformAuswahl->addField(QStringLiteral("ID"), db::FieldType::Integer);
    mtLernplattformAuswahl->addField(QStringLiteral("Bezeichnung"), db::FieldType::String, 255);
    mtLernplattformAuswahl->addField(QStringLiteral("EinwilligungNutzung"), db::FieldType::SmallInt);
    mtLernplattformAuswahl->addField(QStringLiteral("EinwilligungAbgefragt"), db::FieldType::SmallInt);
    mtDatenschutzAuswahl = new db::MemTable(this);
    mtDatenschutzAuswahl->setObjectName(QStringLiteral("mtDatenschutzAuswahl"));
    mtDatenschutzAuswahl->addField(QStringLiteral("ID"), db::FieldType::Integer);
    mtDatenschutzAuswahl->addField(QStringLiteral("Bezeichnung"), db::FieldType::String, 255);
    mtDatenschutzAuswahl->addField(QStringLiteral("Sortierung"), db::FieldType::Integer);
    mtDatenschutzAuswahl->addField(QStringLiteral("Auswahl"), db::FieldType::Integer);
    mtDatenschutzAuswahl->addField(QStringLiteral("Abgefragt"), db::FieldType::Integer);
}

void TDM1::createDataSources()
{
    // The source is a child of this object, which frees it, and m_sources finds it by its name in
    // lower case. Of two names that differ only in case, the later would replace the earlier in
    // the map.
    auto add = [this](const QString &name, db::Dataset *dataset) {
        auto *ds = new db::DataSource(dataset, this);
        ds->setObjectName(name);
        m_sources.insert(name.toLower(), ds);
        return ds;
    };
    for (TDMQuery *q : std::as_const(m_queries)) {
        QString base = q->objectName();
        // The underscore has to go before the test for qry: _qryEinschulungsArt becomes
        // qryEinschulungsArt, then EinschulungsArt, and the source is called dsEinschulungsArt. In
        // the other order the test would fail and the name would be dsqryEinschulungsArt.
        if (base.startsWith(u'_'))
            base.remove(0, 1);
        if (base.startsWith(QLatin1String("qry")))
            base.remove(0, 3);
        add(QStringLiteral("ds") + base, q);
    }
    add(QStringLiteral("dsLernplattformAuswahl"), mtLernplattformAuswahl);
    add(QStringLiteral("dsDatenschutzAuswahl"), mtDatenschutzAuswahl);
    for (const RestSourceDef &def : kRestSources) {
        db::Dataset *table = nullptr;
        // A source is made even when the catalogues are not there yet or lack the table; it then
        // starts with nullptr, and dataSource binds it at a later call.
        if (rest::DM_REST)
            table = rest::DM_REST->findChild<db::Dataset *>(QString::fromLatin1(def.table));
        add(QString::fromLatin1(def.name), table);
    }
    for (const char *name : kUnboundSources)
        add(QString::fromLatin1(name), nullptr);
}

db::DataSource *TDM1::dataSource(const QString &name) const
{
    db::DataSource *ds = m_sources.value(name.toLower());
    // the server catalogues start after this module (and may be made anew): bind on demand
    if (ds && rest::DM_REST)
        for (const RestSourceDef &def : kRestSources)
            if (name.compare(QLatin1String(def.name), Qt::CaseInsensitive) == 0) {
                // The table is searched anew at each call, and the source is touched only when the
                // result differs, so repeated calls do not rebind it. If the table is not found,
                // the source is left with no data set.
                auto *table = rest::DM_REST->findChild<db::Dataset *>(QString::fromLatin1(def.table));
                if (ds->dataset() != table)
                    ds->setDataset(table);
                break;
            }
    return ds;
}

QList<db::DataSource *> TDM1::dataSources() const
{
    return findChildren<db::DataSource *>(QString(), Qt::FindDirectChildrenOnly);
}

// ---------------------------------------------------------------- key indexes

TDM1::KeyIndex *TDM1::keyIndex(db::Dataset *dataset, const QString &keyField)
{
    if (!dataset)
        return nullptr;
    // There is one index per pair of data set and key field, and asking again returns the same
    // one. The field name is compared with its case: ID and id would get an index each.
    for (const auto &ix : m_indexes)
        if (ix->dataset() == dataset && ix->keyField() == keyField)
            return ix.get();
    // m_indexes owns the index, and the caller gets a plain pointer. The list holds unique
    // pointers, so its growth does not move an index, and pointers handed out earlier stay valid
    // until the module goes.
    m_indexes.push_back(std::make_unique<KeyIndex>(dataset, keyField, this));
    return m_indexes.back().get();
}

QVariant TDM1::byKey(db::Dataset *dataset, const QString &keyField, const QVariant &key,
                     const QString &resultField)
{
    // Finds or makes the index, resolves the column of resultField, then asks the index for the
    // value under this key. Both are resolved again on each call. A null data set gives an invalid
    // QVariant.
    KeyIndex *ix = keyIndex(dataset, keyField);
    return ix ? ix->value(key, ix->column(resultField)) : QVariant();
}

// ---------------------------------------------------------------- operations

namespace {

// LookupListenAktiv is true exactly while the refresh runs, also when it fails.
class ActiveFlag
{
public:
    // Works by reference, so the bool has to outlive this object. The destructor resets it on
    // every way out of the scope, an exception or early return included.
    explicit ActiveFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~ActiveFlag() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

void TDM1::LookupListenAktualisieren(db::Dataset *lookupDataset)
{
    if (!lookupDataset)
        return;
    ActiveFlag active(LookupListenAktiv);
    for (TDMQuery *q : std::as_const(m_queries)) {
        for (int i = 0; i < q->fieldCount(); ++i) {
            db::Field *f = q->field(i);
            if (f->kind() == db::FieldKind::Lookup && f->lookupDataset() == lookupDataset)
                f->refreshLookupList();
        }
    }
    for (const auto &ix : m_indexes)
        if (ix->dataset() == lookupDataset)
            ix->invalidate();
}

void TDM1::KlassenlehrerAktualisieren(qint64 klassenId)
{
    // Nothing is done when the teachers of this class are already loaded. The null test is needed
    // because toLongLong turns a null parameter into 0, and a call with class 0 would otherwise
    // pass for loaded.
    if (qryLehrerDerKlasse->isActive() &&
        !db::isNullValue(qryLehrerDerKlasse->param(QStringLiteral("KID"))) &&
        qryLehrerDerKlasse->param(QStringLiteral("KID")).toLongLong() == klassenId)
        return;
    qryLehrerDerKlasse->close();
    qryLehrerDerKlasse->setParam(QStringLiteral("KID"), klassenId);
    qryLehrerDerKlasse->open();
}

QStringList TDM1::PlatzierungsSchluessel()
{
    return {QStringLiteral("frm_Hauptformular\\"),   QStringLiteral("FrmPrintButtons\\"),
            QStringLiteral("FrmSchuelerTelefon\\"),  QStringLiteral("Frm_Kurse\\"),
            QStringLiteral("Frm_SchuelerGruppen\\"), QStringLiteral("Frm_SchuelerVermerke\\")};
}

namespace {

const QString kRegistryRoot = QStringLiteral("Software\\Tessil3000");

QString placementPath(const QString &subKey)
{
    QString sub = subKey;
    while (sub.endsWith(u'\\'))
        sub.chop(1);
    return kRegistryRoot + u'\\' + sub;
}

} // namespace

TDM1::Placement TDM1::PlatzierungLesen(const QString &subKey) const
{
    Placement p;
    std::unique_ptr<QSettings> s = util::RegCreateSettings(util::RegRoot::CurrentUser);
    if (!s)
        return p;
    s->beginGroup(util::RegGroupPath(*s, placementPath(subKey)));
    const QStringList keys = s->childKeys();
    auto number = [&](const char *name, bool &ok) {
        // The value is read as text and then converted, which suits the strings
        // PlatzierungSchreiben stores. A missing value or one that is no number leaves ok false
        // and gives 0.
        const QString key = util::RegValueName(*s, QString::fromLatin1(name));
        return s->value(key).toString().toInt(&ok);
    };
    bool okL = false, okT = false, okW = false, okH = false;
    const int left = number("Left", okL), top = number("Top", okT), width = number("Width", okW),
              height = number("Height", okH);
    // A position needs both Left and Top; the size is optional. Left 100, Top 50 and Width 800
    // without Height give QRect(100, 50, 800, 0) with valid set, so a caller has to expect a width
    // or height of 0.
    if (okL && okT) {
        p.geometry = QRect(left, top, okW ? width : 0, okH ? height : 0);
        p.valid = true;
    }
    // Everything stored beside the four geometry values goes into extra, even when the position
    // was not usable. The names are compared in lower case because the spelling in the store may
    // differ.
    for (const QString &k : keys) {
        const QString lower = k.toLower();
        if (lower == u"left" || lower == u"top" || lower == u"width" || lower == u"height")
            continue;
        p.extra.insert(k, s->value(k));
    }
    return p;
}

void TDM1::PlatzierungSchreiben(const QString &subKey, const Placement &placement) const
{
    std::unique_ptr<QSettings> s = util::RegCreateSettings(util::RegRoot::CurrentUser);
    if (!s)
        return;
    s->beginGroup(util::RegGroupPath(*s, placementPath(subKey)));
    // Numbers are written as text, the form PlatzierungLesen converts back. The valid flag is not
    // looked at, so the caller decides whether the placement is worth storing.
    s->setValue(util::RegValueName(*s, QStringLiteral("Left")), QString::number(placement.geometry.left()));
    s->setValue(util::RegValueName(*s, QStringLiteral("Top")), QString::number(placement.geometry.top()));
    // Width decides for both: when it is 0 or less neither size is written, and sizes stored
    // earlier stay. A placement read without a Width thus goes back without one.
    if (placement.geometry.width() > 0) {
        s->setValue(util::RegValueName(*s, QStringLiteral("Width")),
                    QString::number(placement.geometry.width()));
        s->setValue(util::RegValueName(*s, QStringLiteral("Height")),
                    QString::number(placement.geometry.height()));
    }
    // Written after the geometry, so an extra entry named Left would replace the value above;
    // PlatzierungLesen never puts such a name into extra.
    for (auto it = placement.extra.cbegin(); it != placement.extra.cend(); ++it)
        s->setValue(util::RegValueName(*s, it.key()), it.value().toString());
    s->endGroup();
    s->sync();
}

QString TDM1::InitialkennwortLesen(qint64 credentialId) const
{
    // Fail closed: without a signed-in user holding right 12 the password stays in the table.
    if (!hooks.hatRecht || !hooks.hatRecht(12) || !m_connection)
        return {};
    // The id is bound as a parameter and not pasted into the text. NULL becomes an empty string,
    // the same result as a refused read, so the caller cannot tell the two apart.
    const QVariant v = m_connection->scalar(
        QStringLiteral("select Initialkennwort from CredentialsLernplattformen where ID=?"), {credentialId});
    return db::isNullValue(v) ? QString() : v.toString();
}

QString TDM1::KennwortMaskiert(const QString &password)
{
    // Eight bullets stand for any password, so the display does not give away its length: 3
    // characters and 20 look alike. An empty password stays empty, which shows that none is set.
    return password.isEmpty() ? QString() : QString(8, QChar(0x2022));
}

// ---------------------------------------------------------------- global instance

TDM1 *createDM1(db::Connection *connection)
{
    // An existing instance is returned as it is, and the connection passed in is then ignored; to
    // change connections, freeDM1 has to come first.
    if (DM1)
        return DM1;
    // Without a connection of its own the module uses the provider's. If there is no provider
    // either, it is built with nullptr, which addMissingFields and InitialkennwortLesen both test
    // for.
    if (!connection && dmProvider)
        connection = &dmProvider->conTessil;
    // The global is assigned only after the constructor has finished, so code run from inside the
    // constructor has to use this and not DM1. No parent is passed, so freeDM1 does the deleting.
    DM1 = new TDM1(connection);
    return DM1;
}

void freeDM1()
{
    // Destroys the queries and sources along with the module, so pointers taken from it end here.
    // With no instance the delete does nothing, and the cleared pointer lets createDM1 build a
    // fresh one.
    delete DM1;
    DM1 = nullptr;
}

TESSIL_START_MODULE(
    "TDM1", [] { createDM1(); }, freeDM1);
