/*
 * Holds the teacher data module: the queries on a teacher's terms, hours, functions and
 * qualifications, their data sources, and three in-memory tables of the teaching. Moving to
 * another term row reopens the queries that depend on it. Posting or deleting an hours row
 * recalculates the sums, writes them by SQL and reopens the term query. KlassenUnterrichtHolen and
 * ZusatzUnterrichtHolen fill the in-memory tables, where changes are only recorded in the column
 * Modified. The global DML is the one instance, made by createDML and released by freeDML.
 */
#include "masterdata/dml.h"

#include <cmath>

#include "core/datamodule/datenmodulabfragen.h"
#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "core/util/startmodules.h"
#include "masterdata/schulfach.h"
#include "signin/mtnuser.h"
#include "students/dm2.h"

// Null until createDML has run and again after freeDML.
TDML *DML = nullptr;

namespace {

// One list feeds the insert columns, the insert parameters and the update assignments, so a new
// column is added only here. The helpers split it at a comma followed by a blank; the separator
// must keep exactly that form, also where two literals meet.
const QString kAbschnittSpalten = QStringLiteral(
    "ID, Lehrer_ID, Schuljahresabschnitts_ID, Rechtsverhaeltnis, Beschaeftigungsart, Einsatzstatus, "
    "PflichtstdSoll, UnterrichtsStd, MehrleistungStd, EntlastungStd, AnrechnungStd, RestStd, StammschulNr");

QString dmlAbschnittParams(bool old)
{
    // "ID, Lehrer_ID" becomes ":ID, :Lehrer_ID", or ":OLD_ID, :OLD_Lehrer_ID" when old is set.
    QStringList out;
    for (const QString &c : kAbschnittSpalten.split(QStringLiteral(", ")))
        out << (old ? QStringLiteral(":OLD_") : QStringLiteral(":")) + c;
    return out.join(QStringLiteral(", "));
}

QString dmlAbschnittZuweisungen()
{
    // Gives "ID=:ID, Lehrer_ID=:Lehrer_ID" and so on. The key is assigned as well, which is why
    // the update finds its row by :OLD_ID and not by :ID.
    QStringList out;
    for (const QString &c : kAbschnittSpalten.split(QStringLiteral(", ")))
        out << c + QStringLiteral("=:") + c;
    return out.join(QStringLiteral(", "));
}

void dmlSetzen(db::Dataset &d, const char *field, const QVariant &value)
{
    // A dataset without this field is left alone silently, so a misspelt field name shows up only
    // as a value that never arrives.
    if (db::Field *f = d.findField(QString::fromLatin1(field)))
        f->setValue(value);
}

QVariant dmlWert(const db::Dataset *d, const char *field)
{
    // A missing, closed or empty dataset and an unknown field give an invalid value, so callers
    // can chain reads without checking the dataset first. Converted to a number, that value
    // becomes 0.
    if (!d || !d->isActive() || d->isEmpty())
        return {};
    const db::Field *f = d->findField(QString::fromLatin1(field));
    return f ? f->value() : QVariant();
}

double dmlZahl(const QVariant &v)
{
    // Null hours count as 0 in the sums.
    return db::isNullValue(v) ? 0.0 : v.toDouble();
}

// Template for class teaching: %1 is the hours column, %2 the teacher column, and the caller
// appends the grouping. Grade rows that belong to a course are left out, as those are listed in
// mdZU. The hours stand on each student's row, so the maximum is taken and not the sum: 20
// students with 4 hours each give 4, not 80.
const char *const kKlassenSql =
    "select L.Fach_ID, A.Klassen_ID, K.Klasse, MAX(L.KursartAllg) AS KursartAllg,MIN(L.VorherAbgeschl) as "
    "EpochenU, max(L.%1) as SumWStd from Schueler S, SchuelerLernabschnittsdaten A, "
    "SchuelerLeistungsdaten L, Klassen K where S.Geloescht=:Geloescht and S.Status in (2,6) and  "
    "A.Schueler_ID=S.ID and A.WechselNr=0 and L.Kurs_ID is null and L.Abschnitt_ID=A.ID and L.%2=:LID "
    "and A.Schuljahresabschnitts_ID=:SJA_ID and K.ID=A.Klassen_ID";

} // namespace

TDML::TDML(db::Connection *connection, QObject *parent) : QObject(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("DML"));
    // MtnUser is read at each call, not captured, so a user who signs in after the module was made
    // is recognised. While nobody is signed in, the right is refused.
    hatRecht = [](int right) { return MtnUser && MtnUser->Darf(right); };
    createQueries();
    createDataSources();
    createMemTables();
    // Must come after the queries and in-memory tables exist, since the handlers are attached
    // directly to those objects.
    bindHandlers();
    // Every post of the module's queries goes through the program's statement executor.
    if (TransactionHandler)
        TransactionHandler->SetEvents(this, m_connection);
    // While this is false, ZusatzUnterrichtHolen leaves out the additional count for AnzahlW and
    // saves one query per course.
    FFuerUVD = false;
}

TDML::~TDML()
{
    // The queries and tables are children of this object and are destroyed only after this body.
    // Their names are withdrawn here, while the objects are still alive, so that no registered
    // name outlives its object.
    for (TDMQuery *q : std::as_const(m_queries))
        DatenmodulObjektEntfernen(q->objectName(), q);
    for (db::MemTable *t : {mdKU, mdKZU, mdZU})
        DatenmodulObjektEntfernen(t->objectName(), t);
}

TDMQuery *TDML::query(const char *name, const char *sql)
{
    // The module owns the query as its parent. The list m_queries serves the destructor and the
    // refresh of lookup lists; a query made without this helper would be missed by both.
    auto *q = new TDMQuery(m_connection, this);
    q->setObjectName(QString::fromLatin1(name));
    q->setSql(QString::fromLatin1(sql));
    q->setEmptyAsNull(true);
    m_queries.append(q);
    DatenmodulObjektSetzen(q->objectName(), q);
    return q;
}

void TDML::createQueries()
{
    // The second table is joined only to sort the terms by year and section. Because the select
    // spans two tables, the table to write and the three statements are given explicitly below.
    qryAbschnitte =
        query("qryAbschnitte", "select LA.* from LehrerAbschnittsdaten LA, Schuljahresabschnitte SJA where "
                               "LA.Lehrer_ID=:ID and SJA.ID=LA.Schuljahresabschnitts_ID order by SJA.Jahr, "
                               "SJA.Abschnitt");
    qryAbschnitte->setUpdateTable(QStringLiteral("LehrerAbschnittsdaten"));
    qryAbschnitte->setInsertSql(QStringLiteral("insert into LehrerAbschnittsdaten (%1) values (%2)")
                                    .arg(kAbschnittSpalten, dmlAbschnittParams(false)));
    qryAbschnitte->setModifySql(QStringLiteral("update LehrerAbschnittsdaten set %1 where ID=:OLD_ID")
                                    .arg(dmlAbschnittZuweisungen()));
    qryAbschnitte->setDeleteSql(QStringLiteral("delete from LehrerAbschnittsdaten where ID=:OLD_ID"));
    // The formats are keyed by the field name in lower case.
    for (const char *f :
         {"PflichtstdSoll", "UnterrichtsStd", "MehrleistungStd", "EntlastungStd", "AnrechnungStd", "RestStd"})
        qryAbschnitte->displayFormats.insert(QString::fromLatin1(f).toLower(), QStringLiteral("0.00"));

    qryLehrerMehrleistung =
        query("qryLehrerMehrleistung",
              "select * from LehrerMehrleistung where Abschnitt_ID=:AID order by MehrleistungStd");
    qryLehrerEntlastung =
        query("qryLehrerEntlastung",
              "select * from LehrerEntlastung where Abschnitt_ID=:AID order by EntlastungStd");
    qryLehrerAnrechnung =
        query("qryLehrerAnrechnung",
              "select * from LehrerAnrechnung where Abschnitt_ID=:AID order by AnrechnungStd");
    qryLehrerMehrleistung->requiredFields << QStringLiteral("MehrleistungsgrundKrz");
    qryLehrerEntlastung->requiredFields << QStringLiteral("EntlastungsgrundKrz");
    // The three tables name their reason column differently. The calculated field Kuerzel gives
    // them a common name; bindHandlers fills it from the matching column.
    for (TDMQuery *q : {qryLehrerMehrleistung, qryLehrerEntlastung, qryLehrerAnrechnung})
        q->addField(QStringLiteral("Kuerzel"), db::FieldType::String, 10, db::FieldKind::Calculated);
    qryLehrerFunktionen = query(
        "qryLehrerFunktionen", "select * from LehrerFunktionen where Abschnitt_ID=:AID order by Funktion_ID");
    // The qualification tables have no key column: a row is known by all its columns.
    qryLehrerLehramt =
        query("qryLehrerLehramt", "select * from LehrerLehramt where Lehrer_ID=:ID order by LehramtKrz");
    qryLehrerLehramt->setKeyFields(QStringLiteral("Lehrer_ID;LehramtKrz"));
    qryLehrerLehramt->requiredFields << QStringLiteral("LehramtKrz");
    qryLehrerLehramtLehrbef =
        query("qryLehrerLehramtLehrbef",
              "select * from LehrerLehramtLehrbef where Lehrer_ID=:Lehrer_ID order by LehrbefKrz");
    qryLehrerLehramtLehrbef->setKeyFields(QStringLiteral("Lehrer_ID;LehrbefKrz"));
    qryLehrerLehramtLehrbef->requiredFields << QStringLiteral("LehrbefKrz");
    qryLehrerLehramtFachr =
        query("qryLehrerLehramtFachr",
              "select * from LehrerLehramtFachr where Lehrer_ID=:Lehrer_ID order by FachrKrz");
    qryLehrerLehramtFachr->setKeyFields(QStringLiteral("Lehrer_ID;FachrKrz"));
    qryLehrerLehramtFachr->requiredFields << QStringLiteral("FachrKrz");
    qryLehrerFotos = query("qryLehrerFotos", "select * from LehrerFotos where Lehrer_ID=:ID");
    qryLehrerFotos->setKeyFields(QStringLiteral("Lehrer_ID"));
    qryLehrerDatenschutzDaten = query("qryLehrerDatenschutzDaten",
                                      "select LD.* from LehrerDatenschutz LD, K_Datenschutz K where "
                                      "LD.LehrerID=:LID and LD.DatenschutzID=K.ID order by K.Sortierung");
    // The catalogue is joined only for the order of the rows; changes go to LehrerDatenschutz
    // alone, whose rows are identified by teacher and kind together.
    qryLehrerDatenschutzDaten->setUpdateTable(QStringLiteral("LehrerDatenschutz"));
    qryLehrerDatenschutzDaten->setKeyFields(QStringLiteral("LehrerID;DatenschutzID"));
    qryLehrerLernplattformDaten =
        query("qryLehrerLernplattformDaten", "select * from LehrerLernplattform where LehrerID=:LID");
    qryLehrerLernplattformDaten->setKeyFields(QStringLiteral("LehrerID;LernplattformID"));
    // the platform is part of the row's key: a row without one is refused before the database
    qryLehrerLernplattformDaten->requiredFields << QStringLiteral("LehrerID")
                                                << QStringLiteral("LernplattformID")
                                                << QStringLiteral("EinwilligungAbgefragt");
    // Neither field is stored in the table: onCalcFields fills both from qryLehrerCredentials,
    // using the row's CredentialID.
    qryLehrerLernplattformDaten->addField(QStringLiteral("Benutzername"), db::FieldType::String, 255,
                                          db::FieldKind::Calculated);
    qryLehrerLernplattformDaten->addField(QStringLiteral("Initialkennwort"), db::FieldType::String, 255,
                                          db::FieldKind::Calculated);
    // The password column itself never enters the module; the list only learns whether one exists.
    qryLehrerCredentials =
        query("qryLehrerCredentials",
              "select Benutzername, case when Initialkennwort is null or Initialkennwort='' "
              "then 0 else 1 end as KennwortVorhanden from CredentialsLernplattformen "
              "where ID=:ID");
    qrySchulFunktionenKat = query("qrySchulFunktionenKat",
                                  "select * from K_Schulfunktionen where Sichtbar='+' order by Bezeichnung");
    qryInitialKW =
        query("qryInitialKW", "select Initialkennwort from LehrerNotenmodulCredentials where Lehrer_ID=:LID");
    qryMehrleistungBer =
        query("qryMehrleistungBer",
              "select sum(MehrleistungStd) as SumStd from LehrerMehrleistung where Abschnitt_ID=:AID");
    qryEntlastungBer =
        query("qryEntlastungBer", "select sum(EntlastungStd) as SumStd from LehrerEntlastung where "
                                  "Abschnitt_ID=:Abschnitt_ID");
    qryAnrechnungBer =
        query("qryAnrechnungBer", "select sum(AnrechnungStd) as SumStd from LehrerAnrechnung where "
                                  "Abschnitt_ID=:Abschnitt_ID");
    // Created without a statement; StundenSummenBerechnen sets it on first use and takes an empty
    // text as the sign that this is still to be done. The two count queries below work the same
    // way in kursAnzahl.
    qryEinzelAbschnitt = query("qryEinzelAbschnitt", "");
    qryKlU = query("qryKlU", "");
    qryKlZU = query("qryKlZU", "");
    // The courses the teacher leads. This query and qryZU, which finds courses through KursLehrer,
    // use the same column and parameter names so that ZusatzUnterrichtHolen can read both in one
    // loop. Only the teacher's share differs: WochenstdKL here, Anteil there.
    qryKursU =
        query("qryKursU",
              "select K.ID, K.KurzBez, K.ASDJahrgang, K.WochenStd, K.Fach_ID,K.KursartAllg,K.Jahrgang_ID, "
              "L.Kuerzel as LehrerKrz, K.WochenstdKL from Kurse K, K_Lehrer L where K.Lehrer_ID=:LehrerID "
              "and L.ID=K.Lehrer_ID and K.Schuljahresabschnitts_ID=:SJA_ID order by K.KurzBez");
    qryZU = query("qryZU",
                  "select K.ID, K.KurzBez, K.ASDJahrgang, K.WochenStd, K.Jahrgang_ID, K.KursartAllg, "
                  "K.Fach_ID, L.Kuerzel as LehrerKrz, KL.Anteil from KursLehrer KL, Kurse K, K_Lehrer L "
                  "where KL.Lehrer_ID=:LehrerID and K.ID=KL.Kurs_ID and K.Schuljahresabschnitts_ID=:SJA_ID "
                  "and L.ID=KL.Lehrer_ID order by K.KurzBez");
    qryCountKurs = query("qryCountKurs", "");
    qryCountKursW = query("qryCountKursW", "");
    // These queries only supply sums, counts, lists and single values, so no edit may start on
    // them.
    for (TDMQuery *q : {qryLehrerCredentials, qryInitialKW, qryMehrleistungBer, qryEntlastungBer,
                        qryAnrechnungBer, qryEinzelAbschnitt, qryKlU, qryKlZU, qryKursU, qryZU, qryCountKurs,
                        qryCountKursW, qrySchulFunktionenKat})
        q->setReadOnly(true);
}

void TDML::createDataSources()
{
    auto add = [this](const char *name, db::Dataset *d) {
        // The map finds a source by its lower-case name, while the list keeps the order of
        // creation.
        auto *s = new db::DataSource(d, this);
        s->setObjectName(QString::fromLatin1(name));
        m_sources.insert(s->objectName().toLower(), s);
        m_sourceList.append(s);
    };
    add("dsAbschnitte", qryAbschnitte);
    add("dsLehrerMehrleistung", qryLehrerMehrleistung);
    add("dsLehrerEntlastung", qryLehrerEntlastung);
    add("dsLehrerAnrechnung", qryLehrerAnrechnung);
    add("dsLehrerFunktionen", qryLehrerFunktionen);
    add("dsLehrerLehramt", qryLehrerLehramt);
    add("dsLehrerLehramtLehrbef", qryLehrerLehramtLehrbef);
    add("dsLehrerLehramtFachr", qryLehrerLehramtFachr);
    add("dsLehrerDatenschutzDaten", qryLehrerDatenschutzDaten);
    add("dsLehrerLernplattformDaten", qryLehrerLernplattformDaten);
    add("dsSchulFunktionenKat", qrySchulFunktionenKat);
    using rest::TDM_REST;
    // The server catalogues are made after this module: they are bound when first asked for.
    auto kat = [&](const char *name, db::MemTable *TDM_REST::*table) {
        // The source is created without a dataset. The pointer to member stored beside it says
        // which table of DM_REST belongs to it, and katalogQuellenBinden resolves it once that
        // object exists.
        add(name, nullptr);
        m_katalogQuellen.append({m_sourceList.last(), table});
    };
    kat("dsLehramtKat", &TDM_REST::mtblLehrerLehramt);
    kat("dsLehramtAnerKennungKat", &TDM_REST::mtblLehrerLehramtAnerkennung);
    kat("dsLehramtLehrbefKat", &TDM_REST::mtblLehrerLehrbefaehigung);
    kat("dsLehramtLehrbefAnerKennungKat", &TDM_REST::mtblLehrerLehrbefAnerkennung);
    kat("dsLehramtFachrKat", &TDM_REST::mtblLehrerFachrichtung);
    kat("dsLehramtFachrAnerKennungKat", &TDM_REST::mtblLehrerFachrAnerkennung);
    kat("dsZugangsgrund", &TDM_REST::mtblLehrerZugangsgrund);
    kat("dsAbGangsgrund", &TDM_REST::mtblLehrerAbgangsgrund);
    kat("dsRechtsverhKat", &TDM_REST::mtblLehrerRechtsverhaeltnis);
    kat("dsBeschaeftigungsartKat", &TDM_REST::mtblLehrerBeschaeftigungsart);
    kat("dsEinsatzstatusKat", &TDM_REST::mtblLehrerEinsatzstatus);
    kat("dsMehrleistungKat", &TDM_REST::mtblLehrerMehrleistungsart);
    kat("dsEntlastungKat", &TDM_REST::mtblLehrerMinderleistungsart);
    kat("dsAnrechnungKat", &TDM_REST::mtblLehrerAnrechnungsgrund);
}

void TDML::createMemTables()
{
    auto klassenTabelle = [this](const char *name) {
        auto *t = new db::MemTable(this);
        t->setObjectName(QString::fromLatin1(name));
        // mdKU and mdKZU share this layout: the first holds lessons given as subject teacher, the
        // second those given as additional teacher.
        t->addField(QStringLiteral("Klasse_ID"), db::FieldType::Integer)->setRequired(true);
        t->addField(QStringLiteral("WStd"), db::FieldType::Float)->setRequired(true);
        // weekly hours in 45-minute units, two decimals
        t->displayFormats.insert(QStringLiteral("wstd"), QStringLiteral("0.00"));
        t->addField(QStringLiteral("Fach_ID"), db::FieldType::Integer);
        // State of the row since loading: "?" unchanged, "E" edited, "I" inserted, "D" deleted.
        t->addField(QStringLiteral("Modified"), db::FieldType::String, 1);
        t->addField(QStringLiteral("FSortierung"), db::FieldType::Integer);
        t->addField(QStringLiteral("KursartAllg"), db::FieldType::String, 5);
        t->addField(QStringLiteral("Klasse"), db::FieldType::String, 20);
        // The subject name is looked up in DM2 by Fach_ID. The dataset is taken once at this
        // point, so DM2 must exist before this module for the lookup to have a source.
        t->addLookupField(QStringLiteral("FachKrz"), db::FieldType::String, 20, QStringLiteral("Fach_ID"),
                          DM2 ? DM2->qryAlleFaecher : nullptr, QStringLiteral("ID"),
                          QStringLiteral("FachKrz"));
        return t;
    };
    mdKU = klassenTabelle("mdKU");
    mdKZU = klassenTabelle("mdKZU");
    mdZU = new db::MemTable(this);
    mdZU->setObjectName(QStringLiteral("mdZU"));
    mdZU->addField(QStringLiteral("Kurs"), db::FieldType::String, 20);
    mdZU->addField(QStringLiteral("Jahrgang"), db::FieldType::String, 2);
    mdZU->addField(QStringLiteral("WStd"), db::FieldType::Float);
    mdZU->addField(QStringLiteral("Kursleiter"), db::FieldType::String, 10);
    mdZU->addField(QStringLiteral("Anteil"), db::FieldType::Float);
    mdZU->addField(QStringLiteral("Anzahl"), db::FieldType::Integer);
    mdZU->addField(QStringLiteral("Modified"), db::FieldType::String, 1);
    mdZU->addField(QStringLiteral("Kurs_ID"), db::FieldType::Integer);
    // Tells where the course came from: "L" for one the teacher leads, "Z" for one found through
    // KursLehrer. The second kind does not allow changes to its weekly hours.
    mdZU->addField(QStringLiteral("Modus"), db::FieldType::String, 1);
    mdZU->addField(QStringLiteral("AnzahlW"), db::FieldType::Integer);
    mdZU->addField(QStringLiteral("Jahrgang_ID"), db::FieldType::Integer);
    mdZU->addField(QStringLiteral("KursartAllg"), db::FieldType::String, 5);
    mdZU->addField(QStringLiteral("Fach_ID"), db::FieldType::Integer);
    for (db::MemTable *t : {mdKU, mdKZU, mdZU}) {
        // Deleted rows stay for the save and are only hidden.
        t->setFilter(QStringLiteral("Modified <> 'D'"));
        t->setFiltered(true);
        DatenmodulObjektSetzen(t->objectName(), t);
    }
    // These columns describe the course and are not for editing in the grid. ZusatzUnterrichtHolen
    // lifts the protection while it loads.
    for (const char *f : {"Kurs", "Jahrgang", "Kursleiter", "Anzahl"})
        mdZU->findField(QString::fromLatin1(f))->setReadOnly(true);
}

void TDML::katalogQuellenBinden() const
{
    // Without the server catalogues nothing is bound yet; the next request for a source tries
    // again.
    if (!rest::DM_REST)
        return;
    // Sources that already have a dataset are skipped, so repeated calls change nothing.
    for (const auto &[quelle, tabelle] : m_katalogQuellen)
        if (!quelle->dataset())
            quelle->setDataset(rest::DM_REST->*tabelle);
}

db::DataSource *TDML::dataSource(const QString &name) const
{
    katalogQuellenBinden();
    // Upper and lower case do not matter; an unknown name gives null.
    return m_sources.value(name.toLower());
}

QList<db::DataSource *> TDML::dataSources() const
{
    katalogQuellenBinden();
    return m_sourceList;
}

bool TDML::darf(int right) const
{
    // An unset check refuses the right.
    return hatRecht && hatRecht(right);
}

qint64 TDML::aktuellerLehrer() const
{
    const QVariant v = lehrerWert("ID");
    // 0 stands for no current teacher; queries bound to it are expected to find no rows.
    return db::isNullValue(v) ? 0 : v.toLongLong();
}

QVariant TDML::lehrerWert(const char *column) const
{
    // A dataset set in lehrerDaten takes precedence over the teacher query of DM1. If neither
    // exists, dmlWert turns the null pointer into an invalid value.
    const db::Dataset *d = lehrerDaten ? lehrerDaten : (DM1 ? DM1->qryLehrer : nullptr);
    return dmlWert(d, column);
}

void TDML::bindHandlers()
{
    // This also runs when StundenSummenBerechnen closes and reopens the query to show new sums.
    qryAbschnitte->beforeClose = [](db::Dataset &d) { d.checkBrowseMode(); };
    qryAbschnitte->afterScroll = [this](db::Dataset &) { seitenZeilenOeffnen(); };
    qryAbschnitte->afterOpen = [this](db::Dataset &) { seitenZeilenOeffnen(); };

    const std::pair<TDMQuery *, const char *> stunden[] = {{qryLehrerMehrleistung, "MehrleistungsgrundKrz"},
                                                           {qryLehrerEntlastung, "EntlastungsgrundKrz"},
                                                           {qryLehrerAnrechnung, "AnrechnungsgrundKrz"}};
    for (const auto &[q, krz] : stunden) {
        // Copied into a string that the handler captures by value, because the handler lives on
        // after this loop.
        const QString grund = QString::fromLatin1(krz);
        q->onCalcFields = [grund](db::Dataset &d) {
            if (db::Field *k = d.findField(QStringLiteral("Kuerzel")))
                if (const db::Field *g = d.findField(grund))
                    k->setValue(g->value());
        };
        // Any change of an hours row makes the sums stored in the term row outdated, so they are
        // recalculated after a post and after a delete alike.
        q->afterPost = [this](db::Dataset &) { stundenNachAenderung(); };
        q->afterDelete = [this](db::Dataset &) { stundenNachAenderung(); };
    }
    for (TDMQuery *q : {qryLehrerMehrleistung, qryLehrerEntlastung, qryLehrerAnrechnung, qryLehrerFunktionen})
        q->onNewRecord = [this](db::Dataset &d) {
            // Ties the new row to the term that is current at this moment.
            dmlSetzen(d, "Abschnitt_ID", dmlWert(qryAbschnitte, "ID"));
        };
    qryLehrerLehramt->onNewRecord = [this](db::Dataset &d) { dmlSetzen(d, "Lehrer_ID", aktuellerLehrer()); };
    for (TDMQuery *q : {qryLehrerLehramtLehrbef, qryLehrerLehramtFachr})
        q->onNewRecord = [this](db::Dataset &d) {
            // Taken from the current Lehramt row and not from the teacher, so without such a row
            // the key stays null.
            dmlSetzen(d, "Lehrer_ID", dmlWert(qryLehrerLehramt, "Lehrer_ID"));
        };
    qryLehrerLernplattformDaten->onNewRecord = [this](db::Dataset &d) {
        // The teacher is part of the row's key and a required field, so it is set before the user
        // enters anything. Both consent fields start at 0.
        dmlSetzen(d, "LehrerID", aktuellerLehrer());
        dmlSetzen(d, "EinwilligungAbgefragt", 0);
        dmlSetzen(d, "EinwilligungNutzung", 0);
    };
    qryLehrerLernplattformDaten->onCalcFields = [this](db::Dataset &d) {
        const db::Field *cred = d.findField(QStringLiteral("CredentialID"));
        if (!cred || cred->isNull())
            return;
        // The handler runs for each row shown. The credentials are read again only when the ID
        // differs from the one last bound, so repeated calculation of the same row costs no query.
        if (!qryLehrerCredentials->isActive() ||
            !db::sameValue(qryLehrerCredentials->param(QStringLiteral("ID")), cred->value())) {
            qryLehrerCredentials->close();
            qryLehrerCredentials->setParam(QStringLiteral("ID"), cred->value());
            qryLehrerCredentials->open();
        }
        if (!qryLehrerCredentials->isActive() || qryLehrerCredentials->isEmpty())
            return;
        // Both calculated fields stay unset if the row has no credential or its credential was not
        // found.
        dmlSetzen(d, "Benutzername", dmlWert(qryLehrerCredentials, "Benutzername"));
        // Only a user who may edit teachers learns that a password exists; it is never shown.
        if (darf(92) && dmlWert(qryLehrerCredentials, "KennwortVorhanden").toInt() == 1)
            dmlSetzen(d, "Initialkennwort", TDM1::KennwortMaskiert(QStringLiteral("x")));
    };

    // Edit rules of the teaching tables.
    auto klassenRegeln = [this](db::MemTable *t, QVariant *klasse, QVariant *fach) {
        // Keeps the values from before the edit for the comparison in beforePost. Each table
        // passes its own pair of members, so an edit in mdKU does not overwrite what mdKZU
        // remembers.
        t->beforeEdit = [klasse, fach](db::Dataset &d) {
            *klasse = d.fieldByName(QStringLiteral("Klasse_ID"))->value();
            *fach = d.fieldByName(QStringLiteral("Fach_ID"))->value();
        };
        t->beforePost = [this, t, klasse, fach](db::Dataset &d) {
            // Class and subject identify a row, so they can be chosen in a new row but not changed
            // in an existing one. Changing the hours of an existing row passes this check.
            if (d.state() == db::DatasetState::Edit &&
                (!db::sameValue(*klasse, d.fieldByName(QStringLiteral("Klasse_ID"))->value()) ||
                 !db::sameValue(*fach, d.fieldByName(QStringLiteral("Fach_ID"))->value()))) {
                util::MessageDialog(QStringLiteral("Klasse und Fach können hier nicht geändert werden"),
                                    util::mtError, util::mbOK);
                d.cancel();
                return;
            }
            // A row entered by hand has only the class ID; the name is fetched so that the row can
            // be shown and sorted. Loaded rows bring their name along and cause no query.
            if (t == mdKU) {
                db::Field *name = d.fieldByName(QStringLiteral("Klasse"));
                const QVariant id = d.fieldByName(QStringLiteral("Klasse_ID"))->value();
                if (name->asString().isEmpty() && !db::isNullValue(id) && m_connection)
                    name->setValue(
                        m_connection->scalar(QStringLiteral("select Klasse from Klassen where ID=?"), {id}));
            }
        };
    };
    klassenRegeln(mdKU, &m_kuKlasse, &m_kuFach);
    klassenRegeln(mdKZU, &m_kzuKlasse, &m_kzuFach);
    mdZU->beforeEdit = [this](db::Dataset &d) { m_zuWStd = d.fieldByName(QStringLiteral("WStd"))->value(); };
    // For a course found through KursLehrer the weekly hours are fixed here, while the teacher's
    // own share in Anteil may change.
    mdZU->beforePost = [this](db::Dataset &d) {
        if (d.state() == db::DatasetState::Edit &&
            d.fieldByName(QStringLiteral("Modus"))->asString() == QLatin1String("Z") &&
            !db::sameValue(m_zuWStd, d.fieldByName(QStringLiteral("WStd"))->value())) {
            util::MessageDialog(
                QStringLiteral("Die Wochenstunden dieses Kurse können hier nicht geändert werden"),
                util::mtError, util::mbOK);
            d.cancel();
        }
    };
    for (db::MemTable *t : {mdKU, mdKZU, mdZU}) {
        // The table's own rule is kept and called first by the new handler, which adds the marking
        // shared by all three tables.
        auto vorPost = t->beforePost;
        t->beforePost = [vorPost](db::Dataset &d) {
            vorPost(d);
            // The state is read after the rule has run, because the rule may have cancelled the
            // edit. Only "?" turns into "E": a new row that is edited again keeps "I" and a
            // deleted one keeps "D". During loading the controls are disabled and the mark stays
            // untouched.
            if (d.state() == db::DatasetState::Edit && !d.controlsDisabled() &&
                d.fieldByName(QStringLiteral("Modified"))->asString() == QLatin1String("?"))
                d.fieldByName(QStringLiteral("Modified"))->setValue(QStringLiteral("E"));
        };
        t->onNewRecord = [](db::Dataset &d) {
            // The loaders append with controls disabled and set "?" themselves, so only rows added
            // by the user are marked "I".
            if (!d.controlsDisabled())
                d.fieldByName(QStringLiteral("Modified"))->setValue(QStringLiteral("I"));
        };
        t->afterPost = [this](db::Dataset &d) {
            // This is also set by the posts of the loaders, which therefore reset it to false as
            // their last step.
            FModified = true;
            // A row marked deleted leaves the view at once.
            if (d.fieldByName(QStringLiteral("Modified"))->asString() == QLatin1String("D"))
                d.refilter();
        };
    }
}

void TDML::seitenZeilenOeffnen()
{
    // Closed before the checks below, so that no rows of the previous term stay visible when one
    // of them returns early.
    for (TDMQuery *q : {qryLehrerMehrleistung, qryLehrerEntlastung, qryLehrerAnrechnung, qryLehrerFunktionen})
        q->close();
    const db::Dataset *lehrer = lehrerDaten ? lehrerDaten : (DM1 ? DM1->qryLehrer : nullptr);
    // A loop over the teachers disables the teacher query's controls: nothing to show then.
    if (lehrer && lehrer->controlsDisabled())
        return;
    if (!qryAbschnitte->isActive() || qryAbschnitte->isEmpty())
        return;
    const QVariant id = dmlWert(qryAbschnitte, "ID");
    for (TDMQuery *q :
         {qryLehrerMehrleistung, qryLehrerEntlastung, qryLehrerAnrechnung, qryLehrerFunktionen}) {
        // Each of the four statements has a single parameter, so it is addressed by position.
        q->setParam(q->paramNames().value(0), id);
        q->open();
    }
}

void TDML::stundenNachAenderung()
{
    // The negative value means that no new teaching hours are given and the stored ones stay.
    StundenSummenBerechnen(aktuellerLehrer(), dmlWert(qryAbschnitte, "Schuljahresabschnitts_ID").toLongLong(),
                           -1);
}

void TDML::TabellenOeffnen()
{
    katalogQuellenBinden();
    qrySchulFunktionenKat->open();
}

void TDML::TabellenSchliessen()
{
    for (TDMQuery *q :
         {qryLehrerMehrleistung, qryLehrerEntlastung, qryLehrerLehramt, qryLehrerLehramtLehrbef,
          qryLehrerLehramtFachr, qryLehrerAnrechnung, qrySchulFunktionenKat, qryLehrerFunktionen})
        q->close();
}

void TDML::LookupListenAktualisieren(db::Dataset *lookupDataset)
{
    if (!lookupDataset)
        return;
    // Collects the module's queries and in-memory tables, then refreshes only the lookup fields
    // that read from the given dataset.
    QList<db::Dataset *> sets;
    for (TDMQuery *q : std::as_const(m_queries))
        sets.append(q);
    sets << mdKU << mdKZU << mdZU;
    for (db::Dataset *d : std::as_const(sets))
        for (int i = 0; i < d->fieldCount(); ++i) {
            db::Field *f = d->field(i);
            if (f->kind() == db::FieldKind::Lookup && f->lookupDataset() == lookupDataset)
                f->refreshLookupList();
        }
}

bool TDML::StundenSummenBerechnen(qint64 lehrerId, qint64 sjaId, double unterrichtsStd)
{
    // Reads the term row through a query of its own, so the row shown in qryAbschnitte need not be
    // the one that is calculated.
    if (qryEinzelAbschnitt->sql().isEmpty())
        qryEinzelAbschnitt->setSql(QStringLiteral(
            "select * from LehrerAbschnittsdaten where Lehrer_ID=:ID and Schuljahresabschnitts_ID=:SJA_ID"));
    qryEinzelAbschnitt->close();
    qryEinzelAbschnitt->setParam(QStringLiteral("ID"), lehrerId);
    qryEinzelAbschnitt->setParam(QStringLiteral("SJA_ID"), sjaId);
    // Without a term row for this teacher there is nowhere to store the sums. This is the only
    // case that returns false; a failed update below is reported in a message instead.
    if (!qryEinzelAbschnitt->open() || qryEinzelAbschnitt->isEmpty()) {
        qryEinzelAbschnitt->close();
        return false;
    }
    const QVariant id = dmlWert(qryEinzelAbschnitt, "ID");
    // The parameter is named :AID in one query and :Abschnitt_ID in the others, hence the access
    // by position. A sum over no rows is null in SQL and becomes 0.
    auto summe = [&id](TDMQuery *q) {
        q->close();
        q->setParam(q->paramNames().value(0), id);
        const double s = q->open() ? dmlZahl(dmlWert(q, "SumStd")) : 0.0;
        q->close();
        return s;
    };
    const double m = summe(qryMehrleistungBer);
    const double e = summe(qryEntlastungBer);
    const double a = summe(qryAnrechnungBer);
    const double soll = dmlZahl(dmlWert(qryEinzelAbschnitt, "PflichtstdSoll"));
    QVariantMap params{{QStringLiteral("M"), m},
                       {QStringLiteral("E"), e},
                       {QStringLiteral("A"), a},
                       {QStringLiteral("ID"), id}};
    QString sql;
    // 0 is a valid number of teaching hours and is stored; only a negative value leaves the column
    // alone.
    if (unterrichtsStd >= 0) {
        params.insert(QStringLiteral("U"), unterrichtsStd);
        // Remaining hours are the target plus extra work, minus relief, credited hours and
        // teaching. With a target of 25.5, extra 1, relief 2, credit 0.5 and 22 taught, 25.5 + 1 -
        // 2 - 0.5 - 22 leaves 2.
        params.insert(QStringLiteral("R"), soll + m - e - a - unterrichtsStd);
        sql = QStringLiteral("update LehrerAbschnittsdaten set MehrleistungStd=:M, EntlastungStd=:E, "
                             "AnrechnungStd=:A, UnterrichtsStd=:U, RestStd=:R where ID=:ID");
    } else {
        // The stored teaching hours enter the remainder, but the statement does not write them.
        const double u = dmlZahl(dmlWert(qryEinzelAbschnitt, "UnterrichtsStd"));
        params.insert(QStringLiteral("R"), soll + m - e - a - u);
        sql = QStringLiteral("update LehrerAbschnittsdaten set MehrleistungStd=:M, EntlastungStd=:E, "
                             "AnrechnungStd=:A, RestStd=:R where ID=:ID");
    }
    // The statement executor has priority; the connection is used directly only when there is
    // none.
    if (TransactionHandler) {
        if (!TransactionHandler->DoExecute(sql, params))
            util::MessageDialog(TransactionHandler->MessageText(), util::mtError, util::mbOK);
    } else if (m_connection && !m_connection->execute(sql, params)) {
        util::MessageDialog(m_connection->lastErrorText(), util::mtError, util::mbOK);
    }
    qryEinzelAbschnitt->close();
    // Show the new sums; stay on the same term row.
    if (qryAbschnitte->isActive()) {
        // Reopening triggers afterOpen and, through it, reopens the hours queries of the current
        // term row as well.
        qryAbschnitte->close();
        qryAbschnitte->open();
        if (!qryAbschnitte->locate(QStringLiteral("ID"), id))
            qryAbschnitte->last();
    }
    return true;
}

int TDML::dauerUnterrichtseinheit() const
{
    // A fixed duration above 0 overrides the school's setting; without a school object 45 minutes
    // apply.
    if (m_dauerFest > 0)
        return m_dauerFest;
    return EigeneSchuleObj ? EigeneSchuleObj->DauerUnterrichtseinheit() : 45;
}

double TDML::wochenstunden(double lessons, int dauer)
{
    // Converts lessons into 45-minute units: 4 lessons of 60 minutes are 4 * 60 / 45 = 5.33. A
    // duration of 0 counts as not set and leaves the value as it is.
    return (dauer != 0 && dauer != 45) ? lessons * dauer / 45.0 : lessons;
}

int TDML::Unterrichtseinheiten(double wstd, int dauerMinuten)
{
    // Rounding to whole 45-minute units first and converting afterwards would turn an untouched
    // value into another one with lessons shorter than 45 minutes.
    const double einheiten = (dauerMinuten != 0 && dauerMinuten != 45) ? wstd * 45.0 / dauerMinuten : wstd;
    // Reverses wochenstunden. The rounding absorbs the two decimals shown: 5.33 * 45 / 60 is
    // 3.9975 and gives 4 lessons again.
    return int(std::lround(einheiten));
}

void TDML::klassenZeilen(db::MemTable *t, const QString &sql, const QVariantList &params, bool frueh)
{
    if (!t->isActive())
        t->createDataset();
    t->emptyTable();
    // Keeps controls from following each appended row, and also tells the handlers that this is
    // loading and not user input.
    t->disableControls();
    db::ResultSet rs;
    // If the select fails, the table stays empty.
    if (m_connection && m_connection->select(sql, rs, params)) {
        TSchulFach *faecher = FachObjekt();
        db::Query *fq = faecher ? faecher->Datenquelle() : nullptr;
        // Column positions are the same for all rows, so they are found once before the loop.
        const int iFach = rs.indexOf(QStringLiteral("Fach_ID"));
        const int iKlId = rs.indexOf(QStringLiteral("Klassen_ID"));
        const int iKl = rs.indexOf(QStringLiteral("Klasse"));
        const int iKa = rs.indexOf(QStringLiteral("KursartAllg"));
        const int iEp = rs.indexOf(QStringLiteral("EpochenU"));
        const int iStd = rs.indexOf(QStringLiteral("SumWStd"));
        const int dauer = dauerUnterrichtseinheit();
        for (const QVariantList &row : std::as_const(rs.rows)) {
            // Only subjects the school keeps count as class teaching.
            // lookup, not locate: the subject object's current row may be shown elsewhere.
            const QVariant fach =
                fq ? fq->lookup(QStringLiteral("ID"), row[iFach], QStringLiteral("ID;Sortierung"))
                   : QVariant();
            // A hit is a list of ID and order number. No hit, or no subject object at all, means
            // the row is skipped.
            if (db::isNullValue(fach) || db::isNullValue(fach.toList().value(0)))
                continue;
            // Completed in an earlier section: only the first section(s) of the year list it.
            if (row[iEp].toString() == QLatin1String("+") && !frueh)
                continue;
            t->append();
            dmlSetzen(*t, "Fach_ID", row[iFach]);
            dmlSetzen(*t, "Klasse", row[iKl]);
            dmlSetzen(*t, "Klasse_ID", row[iKlId]);
            // Marks the row as loaded and unchanged; the first edit by the user turns this into
            // "E".
            dmlSetzen(*t, "Modified", QStringLiteral("?"));
            dmlSetzen(*t, "WStd", wochenstunden(dmlZahl(row[iStd]), dauer));
            if (!row[iKa].toString().isEmpty())
                dmlSetzen(*t, "KursartAllg", row[iKa]);
            // The subject's order number is copied into the row because the table is sorted by it
            // below.
            dmlSetzen(*t, "FSortierung", fach.toList().value(1));
            t->post();
        }
    }
    t->setSortOrder(QStringLiteral("FSortierung;Klasse"));
    t->enableControls();
    t->first();
    // The posts above have set the flag, although nothing has been changed by the user yet.
    FModified = false;
}

void TDML::KlassenUnterrichtHolen(qint64 sjaId, bool mitZusatzkraft)
{
    int abschnitt = 0;
    // A term that is not found gives section 0, which does not count as early below.
    if (m_connection)
        abschnitt =
            m_connection
                ->scalar(QStringLiteral("select Abschnitt from Schuljahresabschnitte where ID=?"), {sjaId})
                .toInt();
    const int anzahl = EigeneSchuleObj ? EigeneSchuleObj->AnzahlAbschnitte() : 2;
    // With four sections a year the first two count as early, otherwise only the first. Section 2
    // is early in a school with four sections, but not in one with two.
    const bool frueh = anzahl == 4 ? (abschnitt == 1 || abschnitt == 2) : abschnitt == 1;
    const qint64 lehrer = aktuellerLehrer();
    // The order must match the question marks in the finished statement: deletion mark, teacher,
    // term.
    const QVariantList params{QStringLiteral("-"), lehrer, sjaId};
    const QString gruppe = QStringLiteral(" group by K.Klasse, L.Fach_ID order by K.Klasse, L.Fach_ID");

    // The template carries named parameters, while the values are passed as a list, so each name
    // is replaced by a positional mark.
    QString sql = QString::fromLatin1(kKlassenSql)
                      .arg(QStringLiteral("Wochenstunden"), QStringLiteral("Fachlehrer_ID"))
                      .replace(QStringLiteral(":Geloescht"), QStringLiteral("?"))
                      .replace(QStringLiteral(":LID"), QStringLiteral("?"))
                      .replace(QStringLiteral(":SJA_ID"), QStringLiteral("?"));
    QVariantList p = params;
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    if (sf == sfBK || sf == sfSB) {
        // Sections without an organisation form count (not in (...) alone would drop them).
        sql += QStringLiteral(" and (A.OrgFormKrz is null or A.OrgFormKrz not in (?,?,?))");
        // The condition stands at the end of the statement, so its three values follow the common
        // ones. They go into the copy p, because the second statement below uses params without
        // them.
        p << QStringLiteral("E") << QStringLiteral("F") << QStringLiteral("P");
    }
    qryKlU->setSql(sql + gruppe);
    klassenZeilen(mdKU, sql + gruppe, p, frueh);

    if (!mitZusatzkraft)
        return;
    // The same template with the hours and teacher columns of the additional teacher. The
    // restriction on the organisation form is not added here, so the three common values are
    // enough.
    QString sqlZ = QString::fromLatin1(kKlassenSql)
                       .arg(QStringLiteral("WochenstdZusatzkraft"), QStringLiteral("Zusatzkraft_ID"))
                       .replace(QStringLiteral(":Geloescht"), QStringLiteral("?"))
                       .replace(QStringLiteral(":LID"), QStringLiteral("?"))
                       .replace(QStringLiteral(":SJA_ID"), QStringLiteral("?")) +
                   gruppe;
    qryKlZU->setSql(sqlZ);
    klassenZeilen(mdKZU, sqlZ, params, frueh);
}

int TDML::kursAnzahl(TDMQuery *&q, bool weiblich, qint64 kursId)
{
    // The statement is built once per query object and differs by the argument weiblich. A query
    // must therefore be used with the same value each time, as the two callers do with one query
    // each.
    if (q->sql().isEmpty()) {
        QString sql = QStringLiteral(
            "select count(L.ID) as Anzahl from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A, "
            "Schueler S where L.Kurs_ID=:ID and A.ID=L.Abschnitt_ID and S.ID=A.Schueler_ID and "
            "S.Geloescht=:Geloescht and S.Status in (2,6)");
        if (weiblich)
            sql += QStringLiteral(" and S.Geschlecht=4");
        q->setSql(sql);
        // Set only once: later calls change just the course ID and rely on this value being kept.
        q->setParam(QStringLiteral("Geloescht"), QStringLiteral("-"));
    }
    q->close();
    q->setParam(QStringLiteral("ID"), kursId);
    // A query that cannot be opened counts as 0 students.
    const int n = q->open() ? dmlWert(q, "Anzahl").toInt() : 0;
    q->close();
    return n;
}

void TDML::ZusatzUnterrichtHolen(qint64 sjaId)
{
    if (!mdZU->isActive())
        mdZU->createDataset();
    mdZU->emptyTable();
    // Lifted for the loading, as the loop writes these columns itself. The protection must be
    // restored before the controls are enabled again, or the user could edit them.
    for (const char *f : {"Kurs", "Jahrgang", "Kursleiter", "Anzahl"})
        mdZU->findField(QString::fromLatin1(f))->setReadOnly(false);
    mdZU->disableControls();
    const qint64 lehrer = aktuellerLehrer();
    const QVariant kuerzel = lehrerWert("Kuerzel");
    // The led courses come first, then those found through KursLehrer; the letter goes into Modus
    // of each row.
    const std::pair<TDMQuery *, const char *> quellen[] = {{qryKursU, "L"}, {qryZU, "Z"}};
    const int dauer = dauerUnterrichtseinheit();
    for (const auto &[q, modus] : quellen) {
        q->close();
        q->setParam(QStringLiteral("LehrerID"), lehrer);
        q->setParam(QStringLiteral("SJA_ID"), sjaId);
        // If one source cannot be opened, the rows of the other are still loaded.
        if (!q->open())
            continue;
        const bool leiter = QLatin1String(modus) == QLatin1String("L");
        for (q->first(); !q->eof(); q->next()) {
            const qint64 kursId = dmlWert(q, "ID").toLongLong();
            mdZU->append();
            dmlSetzen(*mdZU, "Modus", QString::fromLatin1(modus));
            dmlSetzen(*mdZU, "WStd", wochenstunden(dmlZahl(dmlWert(q, "WochenStd")), dauer));
            // The share comes from the course for a leader and from the KursLehrer row otherwise.
            // It is converted like the weekly hours: a share of 3 lessons of 60 minutes becomes 4.
            dmlSetzen(*mdZU, "Anteil",
                      wochenstunden(dmlZahl(dmlWert(q, leiter ? "WochenstdKL" : "Anteil")), dauer));
            dmlSetzen(*mdZU, "Kurs_ID", kursId);
            dmlSetzen(*mdZU, "Kurs", dmlWert(q, "KurzBez"));
            dmlSetzen(*mdZU, "Jahrgang", dmlWert(q, "ASDJahrgang"));
            dmlSetzen(*mdZU, "Kursleiter", kuerzel);
            dmlSetzen(*mdZU, "Modified", QStringLiteral("?"));
            dmlSetzen(*mdZU, "Anzahl", kursAnzahl(qryCountKurs, false, kursId));
            // Written only when there is a value; otherwise the field is left as append made it.
            if (const QVariant jg = dmlWert(q, "Jahrgang_ID"); !db::isNullValue(jg))
                dmlSetzen(*mdZU, "Jahrgang_ID", jg);
            if (FFuerUVD)
                dmlSetzen(*mdZU, "AnzahlW", kursAnzahl(qryCountKursW, true, kursId));
            if (const QVariant ka = dmlWert(q, "KursartAllg"); !ka.toString().isEmpty())
                dmlSetzen(*mdZU, "KursartAllg", ka);
            dmlSetzen(*mdZU, "Fach_ID", dmlWert(q, "Fach_ID"));
            mdZU->post();
        }
        q->close();
    }
    mdZU->setSortOrder(QStringLiteral("Kurs"));
    for (const char *f : {"Kurs", "Jahrgang", "Kursleiter", "Anzahl"})
        mdZU->findField(QString::fromLatin1(f))->setReadOnly(true);
    mdZU->enableControls();
    mdZU->first();
    FModified = false;
}

void TDML::LehrerAfterScroll(db::Dataset &lehrer)
{
    // Skips the three queries while DM1 has its LookupListenAktiv flag set.
    if (DM1 && DM1->LookupListenAktiv)
        return;
    const QVariant id = dmlWert(&lehrer, "ID");
    for (TDMQuery *q : {qryLehrerLehramt, qryLehrerLehramtLehrbef, qryLehrerLehramtFachr}) {
        q->close();
        // The first statement names its parameter :ID, the other two :Lehrer_ID, so it is set by
        // position.
        q->setParam(q->paramNames().value(0), id);
        q->open();
    }
}

QString TDML::InitialkennwortZVQ(qint64 lehrerId)
{
    // Fail closed: without right 92 nothing is read.
    if (!darf(92))
        return {};
    qryInitialKW->close();
    qryInitialKW->setParam(QStringLiteral("LID"), lehrerId);
    QString kennwort;
    // No row gives the same empty result as a missing right, so the caller cannot tell the two
    // apart.
    if (qryInitialKW->open() && !qryInitialKW->isEmpty())
        kennwort = dmlWert(qryInitialKW, "Initialkennwort").toString();
    // Closing at once keeps the password from remaining in an open dataset of the module.
    qryInitialKW->close();
    return kennwort;
}

// ---------------------------------------------------------------- global instance

TDML *createDML(db::Connection *connection)
{
    // Only the first call creates the module; a connection passed to a later call has no effect.
    if (DML)
        return DML;
    // Without a connection given, that of DM2 is used, then that of DM1. If both are missing it
    // stays null, which the methods using m_connection directly check for.
    if (!connection && DM2)
        connection = DM2->connection();
    if (!connection && DM1)
        connection = DM1->connection();
    DML = new TDML(connection);
    return DML;
}

void freeDML()
{
    // Deleting a null pointer is harmless, so a second call does nothing. Resetting the pointer
    // lets createDML build a new instance.
    delete DML;
    DML = nullptr;
}

// The lambda is needed because createDML takes a connection and returns the module; here it runs
// without arguments and finds its connection through DM2 or DM1.
TESSIL_START_MODULE(
    "TDML", [] { createDML(); }, freeDML);
