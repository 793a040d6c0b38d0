/*
 * Builds the in-memory tables, queries and data sources that reports use beside the report data
 * module, and finds them by name regardless of case. The constructor creates them from the
 * declaration arrays, hooks the object into the report data module and takes over its connection;
 * the destructor removes the hooks. HauptpipelineVorbereiten runs the choice step belonging to a
 * main pipeline, which can ask a dialog registered by caption. A failing step leaves its text
 * through melden and returns false, so the message travels back to the caller. Move handlers
 * registered during static initialisation let pipelines call into the object while it lives.
 */
#include "reports/dmz.h"

#include <QHash>
#include <QPointer>
#include <iterator>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/gradenotation.h"
#include "platform/report/pipeline.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/felder_zusatz.h"
#include "reports/reporthelpers.h"

namespace tdmz_detail {

const QString DMZ = QStringLiteral("dmZ");

// One column of an in-memory table; size is the text length and is 0 for integer and date columns.
struct FeldDekl
{
    const char *name;
    db::FieldType type;
    int size;
};

using T = db::FieldType;

const FeldDekl TL_Header[] = {{"ID", T::Integer, 0}, {"Bezeichnung", T::String, 50}};
const FeldDekl TL_Noten[] = {{"ID", T::Integer, 0},       {"NotenKrz", T::String, 2},
                             {"Punkte", T::String, 2},    {"Datum", T::DateTime, 0},
                             {"LehrerKuerzel", T::String, 10}, {"Bemerkung", T::String, 100}};
const FeldDekl TL_SF[] = {{"NameVorname", T::String, 100}, {"Klasse", T::String, 15}, {"FachKrz", T::String, 20},
                          {"Fach_ID", T::Integer, 0},       {"Schueler_ID", T::Integer, 0},
                          {"NotenKrz", T::String, 2},       {"Punkte", T::String, 2}};
const FeldDekl AKF[] = {{"KompetenzText", T::String, 255}, {"UnterKategorie", T::String, 100},
                        {"Stufe1", T::String, 1},          {"Stufe2", T::String, 1},
                        {"Stufe3", T::String, 1},          {"Stufe4", T::String, 1},
                        {"Stufe5", T::String, 1}};

struct TabellenDekl
{
    const char *name;
    const char *source;
    const FeldDekl *felder;
    // 0 goes with a null felder: the constructor's column loop then does not run, and a separate
    // function adds the columns.
    size_t anzahl;
};

// std::size needs the array itself, so the count is taken here, before felder becomes a plain
// pointer. A column added to one of the arrays is counted without a change here.
#define TDMZ_TAB(name, source, felder) {name, source, felder, std::size(felder)}
const TabellenDekl Tabellen[] = {
    TDMZ_TAB("mtTL_Header", "dsTL_Header", TL_Header),
    TDMZ_TAB("mtTL_Noten", "dsTL_Noten", TL_Noten),
    TDMZ_TAB("mtTL_SF", "dsTL_SF", TL_SF),
    TDMZ_TAB("mtAKF_ASV", "dsAKF_ASV", AKF),
    TDMZ_TAB("mtAKF_SONST", "dsAKF_SONST", AKF),
    TDMZ_TAB("mtAKF_Faecher", "dsAKF_Faecher", AKF),
    {"mtSchuelerJahresuebersicht", "dsSchuelerJahresuebersicht", nullptr, 0},
    {"mtSchuelerJahresuebersicht_TL", "dsSchuelerJahresuebersicht_TL", nullptr, 0},
};
#undef TDMZ_TAB

// The queries; those a pipeline reads have a data source.
const struct
{
    const char *name;
    const char *source;
} Abfragen[] = {
    {"qryKlasseZuSchueler", nullptr},
    {"qryKlasseZuErzieher", nullptr},
    {"qryTL_zu_SF", nullptr},
    {"qrySchuelerFE", "dsSchuelerFE"},
    {"qryLehrerDaten", nullptr},
    {"qryLA_FM", "dsLA_FM"},
    {"qrySchuelerAKF", nullptr},
    {"qryAKF_Einstellungen", "dsAKF_Einstellungen"},
    {"qrySchuelerJahresuebersicht", nullptr},
    {"qrySchuelerJahresuebersicht_TL", nullptr},
    {"qrySchuelerJahresuebersicht_VorhandeneTLA", nullptr},
};

// Adds 29 columns: four leading ones, six groups of four, and AnzahlTL. The groups follow one
// another, so Note_1 to Note_4 come before Lehrer_1 to Lehrer_4; code that fills rows by position
// must keep to this order.
void jahresuebersichtFelder(db::MemTable &t)
{
    t.addField(QStringLiteral("Jahr"), T::Integer);
    t.addField(QStringLiteral("Fach_ID"), T::Integer);
    t.addField(QStringLiteral("FachKrz"), T::String, 20);
    t.addField(QStringLiteral("Sortierung"), T::Integer);
    const struct
    {
        const char *name;
        T type;
        int size;
    } je[] = {{"Note_%1", T::String, 2},    {"Lehrer_%1", T::String, 10},  {"Kursart_%1", T::String, 5},
              {"FehlStd_%1", T::Integer, 0}, {"FehlStdU_%1", T::Integer, 0}, {"LeistungID_%1", T::Integer, 0}};
    for (const auto &f : je) {
        for (int n = 1; n <= 4; ++n)
            t.addField(QString::fromLatin1(f.name).arg(n), f.type, f.size);
    }
    t.addField(QStringLiteral("AnzahlTL"), T::Integer);
}

// Adds ten columns: two for the kind, then Note_1 to Note_4, then Bemerkung_1 to Bemerkung_4.
void jahresuebersichtTLFelder(db::MemTable &t)
{
    t.addField(QStringLiteral("Art_ID"), T::Integer);
    t.addField(QStringLiteral("TeilleistungArt"), T::String, 50);
    for (int n = 1; n <= 4; ++n)
        t.addField(QStringLiteral("Note_%1").arg(n), T::String, 2);
    for (int n = 1; n <= 4; ++n)
        t.addField(QStringLiteral("Bemerkung_%1").arg(n), T::String, 100);
}

// The registry is a local static, created on first use, so a dialog can register from another
// file's static initialiser whatever the initialisation order.
QHash<QString, reports::TZusatzAuswahl> &auswahlDialoge()
{
    static QHash<QString, reports::TZusatzAuswahl> dialoge;
    return dialoge;
}

// The report pipelines' handlers of this module, for every new pipeline module.
void handlerAnmelden(TdmPipelines &pipelines, TdmReports &dm)
{
    // The cast gives null when no additional data module is bound or it is another implementation;
    // no handlers are set then. The QPointer turns null when the TdmZ is destroyed, because the
    // handlers keep a copy of it and may outlive the object.
    QPointer<TdmZ> z = dynamic_cast<TdmZ *>(dm.ZusatzDaten);
    if (!z)
        return;
    pipelines.SetMoveHandler(QStringLiteral("TdmZ.TL_SF_Wechsel"), [z](report::Pipeline &) {
        if (z)
            z->TL_SF_Wechsel();
    });
    pipelines.SetMoveHandler(QStringLiteral("TdmZ.SchuelerJahresuebersichtWechsel"), [z](report::Pipeline &) {
        if (z)
            z->SchuelerJahresuebersichtWechsel();
    });
}

// The comma expression exists for its side effect: initialising the constant registers
// handlerAnmelden without any explicit call.
const bool angemeldet = (TdmPipelines::EinrichtungAnmelden(&handlerAnmelden), true);

} // namespace tdmz_detail

namespace reports {

void ZusatzAuswahlAnmelden(const QString &caption, TZusatzAuswahl dialog)
{
    // Inserting under a caption already in use replaces the earlier dialog.
    if (dialog)
        tdmz_detail::auswahlDialoge().insert(caption, std::move(dialog));
    else
        tdmz_detail::auswahlDialoge().remove(caption);
}

bool ZusatzAuswahlVorhanden(const QString &caption)
{
    return tdmz_detail::auswahlDialoge().contains(caption);
}

} // namespace reports

// Creates the datasets first and binds to the report data module last, so the module never sees a
// half-built object. Without a dm the tables and queries still exist, but the queries get no
// statement and no connection here.
TdmZ::TdmZ(TdmReports *dm, QObject *parent) : QObject(parent), m_dm(dm)
{
    using tdmz_detail::Abfragen;
    using tdmz_detail::DMZ;
    for (const tdmz_detail::TabellenDekl &d : tdmz_detail::Tabellen) {
        auto t = std::make_unique<db::MemTable>();
        t->setObjectName(QString::fromLatin1(d.name));
        for (size_t i = 0; i < d.anzahl; ++i)
            t->addField(QString::fromLatin1(d.felder[i].name), d.felder[i].type, d.felder[i].size);
        auto source = std::make_unique<db::DataSource>(t.get());
        source->setObjectName(QString::fromLatin1(d.source));
        // std::move is only a cast here, so the name is still read from the object before the map
        // takes ownership. The source keeps a plain pointer to its dataset, which stays valid
        // because moving the unique_ptr does not move the table.
        m_sources[source->objectName().toLower()] = std::move(source);
        m_tables[t->objectName().toLower()] = std::move(t);
    }
    // These two were declared without columns; they can be looked up only now that the loop has
    // put them into m_tables.
    tdmz_detail::jahresuebersichtFelder(*MemTableByName(QStringLiteral("mtSchuelerJahresuebersicht")));
    tdmz_detail::jahresuebersichtTLFelder(*MemTableByName(QStringLiteral("mtSchuelerJahresuebersicht_TL")));

    for (const auto &a : Abfragen) {
        // TDMQuery: the calculated class of the support measures lives beside the columns
        auto q = std::make_unique<TDMQuery>(nullptr);
        q->setObjectName(QString::fromLatin1(a.name));
        q->setReadOnly(true);
        if (a.source) {
            auto source = std::make_unique<db::DataSource>(q.get());
            source->setObjectName(QString::fromLatin1(a.source));
            m_sources[source->objectName().toLower()] = std::move(source);
        }
        // A query without an entry in the statement store is left without SQL instead of being
        // connected.
        if (m_dm && m_dm->ReportSQLHolder().IndexOf(DMZ, q->objectName()) >= 0)
            m_dm->ReportSQLHolder().ConnectToDataset(q.get(), DMZ, false);
        m_queries[q->objectName().toLower()] = std::move(q);
    }
    db::Query *fe = QueryByName(QStringLiteral("qrySchuelerFE"));
    fe->addField(QStringLiteral("Klasse"), db::FieldType::String, 15, db::FieldKind::Calculated);
    // Looks up the class name by Klassen_ID in m_klassen, which FoerderEmpFehlungenAuswaehlen
    // fills before it opens the query. An ID not in the hash gives an empty text; a null ID sets
    // no value.
    fe->onCalcFields = [this](db::Dataset &d) {
        const db::Field *k = d.findField(QStringLiteral("Klassen_ID"));
        const int i = d.fieldIndex(QStringLiteral("Klasse"));
        if (k && i >= 0 && !k->isNull())
            d.setCalcValue(i, m_klassen.value(k->asInteger()));
    };
    m_fw = std::make_unique<db::Query>();
    m_fw->setObjectName(QStringLiteral("FqryFW"));
    m_fw->setReadOnly(true);
    if (m_dm) {
        m_dm->ZusatzDaten = this;
        m_dm->AnkreuzFloskelnHolen = [this](int fachId) { AnkreuzFloskelnHolen(fachId); };
        reports::PersonKlasseQuelleSetzen(*m_dm, [this](QChar art, int id) { return PersonKlasse(art, id); });
        // Must follow the creation of m_fw, which SetConnection dereferences along with the
        // queries in the map.
        SetConnection(m_dm->Connection());
    }
}

TdmZ::~TdmZ()
{
    // Another TdmZ may have bound itself in the meantime; its hooks must then stay. The hooks
    // capture this, so they may not remain set after destruction.
    if (m_dm && m_dm->ZusatzDaten == this) {
        m_dm->ZusatzDaten = nullptr;
        m_dm->AnkreuzFloskelnHolen = nullptr;
        reports::PersonKlasseQuelleSetzen(*m_dm, {});
    }
    // The sources point at the tables and queries, so they go before the datasets are closed and
    // freed.
    m_sources.clear();
    for (auto &[name, t] : m_tables)
        t->close();
    for (auto &[name, q] : m_queries)
        q->close();
    m_fw->close();
}

void TdmZ::SetConnection(db::Connection *connection)
{
    FConnection = connection;
    auto neu = [connection](db::Query *q) {
        // Has to be read before close(), which ends the active state. With a null connection a
        // query that was open stays closed.
        const bool war = q->isActive();
        q->close();
        q->setConnection(connection);
        if (war && connection)
            q->open();
    };
    for (auto &[name, q] : m_queries)
        neu(q.get());
    neu(m_fw.get());
}

// Returns null for an unknown name; the object keeps ownership of the query.
db::Query *TdmZ::QueryByName(const QString &name) const
{
    const auto it = m_queries.find(name.toLower());
    return it == m_queries.end() ? nullptr : it->second.get();
}

db::MemTable *TdmZ::MemTableByName(const QString &name) const
{
    const auto it = m_tables.find(name.toLower());
    return it == m_tables.end() ? nullptr : it->second.get();
}

db::DataSource *TdmZ::DatenquelleNachName(const QString &name) const
{
    const auto it = m_sources.find(name.toLower());
    return it == m_sources.end() ? nullptr : it->second.get();
}

bool TdmZ::IstRegistriert(const QString &datenmenge) const
{
    return m_dm && m_dm->IsActiveName(datenmenge);
}

// Returns false so that a caller can store the message and fail in one expression.
bool TdmZ::melden(const QString &text)
{
    m_meldung = text;
    return false;
}

// False has two meanings: no dialog is registered, which sets a message, or the dialog itself
// returned false, which sets none here.
bool TdmZ::auswahlFragen(const QString &caption, QStringList &listen)
{
    listen.clear();
    const auto &dialoge = tdmz_detail::auswahlDialoge();
    const auto it = dialoge.constFind(caption);
    if (it == dialoge.constEnd())
        return melden(QStringLiteral("Die Auswahl \"%1\" ist nicht verfügbar.").arg(caption));
    reports::TZusatzAuswahlFrage frage;
    frage.SJA_ID = m_dm ? m_dm->SJA_ID_Aktuell() : 0;
    frage.Verbindung = m_dm && m_dm->Connection() ? m_dm->Connection() : FConnection;
    schuelerIdAuswahl(frage.SchuelerIDSQLText, frage.SchuelerIDWerte);
    return (*it)(frage, listen);
}

void TdmZ::schuelerIdAuswahl(QString &sql, QVariantList &werte) const
{
    sql.clear();
    werte.clear();
    if (m_dm)
        sql = m_dm->SchuelerIDSQLText();
    // A blank statement becomes one that selects no student, so it still works as a sub-select.
    // This return also covers a null m_dm, which leaves sql empty and must not reach the access
    // below.
    if (sql.trimmed().isEmpty()) {
        sql = QStringLiteral("select ID from Schueler where 1=0");
        return;
    }
    // the sub-select keeps the values of its own "?"
    const QVariantList v = m_dm->UserSQLValues();
    // Values are handed over only if their number matches the placeholders; with two "?" and one
    // value, werte stays empty.
    if (reports::PlaceholderCount(sql) == v.size())
        werte = v;
}

bool TdmZ::abfrageOeffnen(db::Query *q, const QString &sql, const QVariantList &werte)
{
    q->close();
    q->setConnection(FConnection);
    q->setParamCheck(false);
    q->setSql(sql);
    q->setPositionalParams(werte);
    // The message is fetched only when open() fails, as || stops at true.
    return q->open() || melden(q->lastError());
}

bool TdmZ::workQuery(const QString &sql, const QVariantList &werte)
{
    return abfrageOeffnen(m_fw.get(), sql, werte);
}

// A blank grade gives an empty text without being converted; otherwise surrounding spaces are
// removed first.
QString TdmZ::punkte(const QString &note)
{
    return note.trimmed().isEmpty() ? QString() : NoteZuPunkte(note.trimmed());
}

void TdmZ::LehrerMitFotosErmitTeln()
{
    // Cleared before anything can fail, so without a connection or after a failed query
    // LehrerHatFoto answers false for everyone.
    slLehrerMitFotos.clear();
    db::Connection *c = m_dm && m_dm->Connection() ? m_dm->Connection() : FConnection;
    if (!c)
        return;
    db::Query q(c);
    q.setReadOnly(true);
    q.setSql(QStringLiteral("select Lehrer_ID from LehrerFotos where FotoBase64 is not null order by Lehrer_ID"));
    if (!q.open())
        return;
    for (q.first(); !q.eof(); q.next())
        slLehrerMitFotos.append(QString::number(q.field(0)->asLargeInt()));
}

bool TdmZ::LehrerHatFoto(int lehrerId)
{
    // Compares decimal texts: ID 17 is stored as "17" and looked up as "17". The answer reflects
    // the last LehrerMitFotosErmitTeln call, not the current database.
    return slLehrerMitFotos.contains(QString::number(lehrerId));
}

void TdmZ::LernabschnittSetzen(int laId)
{
    if (m_dm)
        m_dm->ReportSQLHolder().SetParamValues(QueryByName(QStringLiteral("qryLA_FM")), tdmz_detail::DMZ, {laId},
                                               true);
}

void TdmZ::AnkreuzEinstellungenOeffnen()
{
    db::Query *q = QueryByName(QStringLiteral("qryAKF_Einstellungen"));
    // An open query is left as it is, so repeated calls do not read the settings again.
    if (!q->isActive() && m_dm)
        m_dm->ReportSQLHolder().ConnectToDataset(q, tdmz_detail::DMZ, true);
}

bool TdmZ::HauptpipelineVorbereiten(const QString &hauptpipeline, QString *meldung)
{
    auto ist = [&hauptpipeline](const char *a, const char *b) {
        return hauptpipeline.compare(QLatin1String(a), Qt::CaseInsensitive) == 0 ||
               hauptpipeline.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    // Clearing first keeps an older message from being reported when the user merely cancels.
    m_meldung.clear();
    // A pipeline that matches neither pair of names needs no preparation and succeeds.
    bool ok = true;
    if (ist("Teilleistungen_SchuelerFaecher", "ppTeilleistungen_SchuelerFaecher"))
        ok = TeileistungsDatenquellenErzeugen();
    else if (ist("Foerdermassnahmen", "ppSchuelerFoerderempfehlungen"))
        ok = FoerderEmpFehlungenAuswaehlen();
    // Written only on failure, and it may then be empty; on success the caller's text is
    // untouched.
    if (!ok && meldung)
        *meldung = m_meldung;
    return ok;
}
