/*
 * Keeps one record per server-defined data source, builds its table, source and pipeline, and
 * fills and filters the table during a print run. CreatePipeline adds a record; a run then begins
 * with JsonMasterIdsSetzen or JsonMasterIdsFuerSchueler, which reset all records and collect the
 * master IDs. SetMasterValues loads the rows for those IDs, and DoAfterMasterPipelineScroll
 * narrows them to one master by a filter. Only sources named in the shared list of active datasets
 * take part in these two steps. Failures of a run gather in an error list that can be shown during
 * the run or after it.
 */
#include "reports/jsonpipelines.h"

#include <QRegularExpression>
#include <QSet>
#include <memory>

#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/startmodules.h"
#include "platform/report/pipeline.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/reporthelpers.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"

namespace jsonpipelines_detail {

// Names from the server become component names, field names and path segments.
bool plainName(const QString &name)
{
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]+")));
    return plain.match(name).hasMatch();
}

// Matches lower-case type names only, so the caller lowers the text first. The size is 255 for a
// text field and 0 for the types that need no length.
db::FieldType fieldType(const QString &typ, int &size)
{
    size = 0;
    if (typ == QLatin1String("string")) {
        size = 255;
        return db::FieldType::String;
    }
    if (typ == QLatin1String("memo"))
        return db::FieldType::WideMemo;
    if (typ == QLatin1String("integer"))
        return db::FieldType::Integer;
    if (typ == QLatin1String("boolean"))
        return db::FieldType::Boolean;
    if (typ == QLatin1String("date"))
        return db::FieldType::DateTime;
    if (typ == QLatin1String("number"))
        return db::FieldType::Float;
    // Any other declared type: a text as long as the "string" ones.
    size = 255;
    return db::FieldType::String;
}

// An empty side drops out, so no dangling "and" is left. "Schueler_ID=5" with "Note<3" becomes
// "Schueler_ID=5 and (Note<3)".
QString combined(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral(" and (") + second + QLatin1Char(')');
}

// A static inside the function exists from the first call on, whatever the start order of other
// units. It is returned by reference so that the create and free steps can replace the handler.
std::unique_ptr<TJsonPipelineHandler> &instance()
{
    static std::unique_ptr<TJsonPipelineHandler> handler;
    return handler;
}

void createHandler()
{
    if (!instance())
        instance() = std::make_unique<TJsonPipelineHandler>();
}

void freeHandler()
{
    instance().reset();
}

} // namespace jsonpipelines_detail

TESSIL_START_MODULE("uJsonPipelineHandler", jsonpipelines_detail::createHandler,
                    jsonpipelines_detail::freeHandler);

// The pointer is borrowed: it becomes invalid once freeHandler has run, so callers should ask
// again instead of storing it.
TJsonPipelineHandler *JsonPipelineHandler()
{
    return jsonpipelines_detail::instance().get();
}

TJsonPipelineHandler::TJsonPipelineHandler() = default;

TJsonPipelineHandler::~TJsonPipelineHandler()
{
    clear();
}

// The guarded pointer turns null when the module is destroyed, and the cast then gives nullptr
// too.
TdmPipelines *TJsonPipelineHandler::PipelineModule() const
{
    return qobject_cast<TdmPipelines *>(FPipelineModule.data());
}

void TJsonPipelineHandler::clear()
{
    // The pipelines stay with their module (which may be gone already); tables and sources are ours.
    for (TJsonPipelineRec &r : FPipelineArray) {
        // The guarded pointers are null if the module has already destroyed its children, and
        // deleting null does nothing. The source goes first because it refers to the table.
        delete r.Datasource.data();
        delete r.Dataset.data();
    }
    FPipelineArray.clear();
    m_caches.clear();
}

void TJsonPipelineHandler::Binden(QObject *datasetModule, TdmPipelines *pipelineModule,
                                  QStringList *activeDatasets)
{
    // Binding the same two modules again keeps the sources and their rows; only a change of either
    // one starts afresh.
    if (FDatasetModule.data() != datasetModule ||
        FPipelineModule.data() != static_cast<QObject *>(pipelineModule)) {
        clear();
        FBaseURL.clear();
        FAblehnungen.clear();
    }
    FDatasetModule = datasetModule;
    FPipelineModule = pipelineModule;
    // The list is neither copied nor owned. It is looked up at each check, so later changes to it
    // take effect at once, and it must outlive its use here.
    FActiveDatasets = activeDatasets;
}

// Fields come as "Name:type" parts parted by semicolons, for example "ID:integer;Datum:date". A
// bad base name refuses the whole source, a bad field only itself; both leave a line in the list
// of refusals.
void TJsonPipelineHandler::CreatePipeline(const QString &baseName, const QString &dataType,
                                          const QString &fields, const QString &masterPl,
                                          const QString &masterAttr, const QString &masterTyp,
                                          const QString &linkAttr)
{
    using namespace jsonpipelines_detail;
    if (!plainName(baseName) || IsJSONPipeline(QStringLiteral("dyn") + baseName)) {
        FAblehnungen << QStringLiteral(
                            "Report-Datenquelle \"%1\": der Name ist ungültig oder doppelt; sie wird "
                            "nicht angelegt.")
                            .arg(baseName);
        return;
    }
    TJsonPipelineRec r;
    auto table = std::make_unique<db::MemTable>(FDatasetModule.data());
    table->setObjectName(QStringLiteral("mtbl") + baseName);
    QSet<QString> seen;
    for (const QString &part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The name ends at the first colon and the rest is the type: "Note : Integer" gives "Note"
        // and "integer". Without a colon the type is empty and the field becomes a text.
        const QString name = part.section(QLatin1Char(':'), 0, 0).trimmed();
        const QString typ = part.section(QLatin1Char(':'), 1).trimmed().toLower();
        if (!plainName(name) || seen.contains(name.toLower())) {
            FAblehnungen << QStringLiteral(
                                "Report-Datenquelle \"%1\": das Feld \"%2\" ist ungültig oder doppelt; "
                                "es wird übergangen.")
                                .arg(baseName, name);
            continue;
        }
        // Names are remembered in lower case, so "Name" and "NAME" count as the same field.
        seen.insert(name.toLower());
        int size = 0;
        const db::FieldType type = fieldType(typ, size);
        table->addField(name, type, size);
    }
    auto source = std::make_unique<db::DataSource>(table.get(), FDatasetModule.data());
    source->setObjectName(QStringLiteral("ds") + baseName);
    // Without a pipeline module the record is still added, with a null Pipeline.
    if (TdmPipelines *pl = PipelineModule()) {
        const bool lernabschnitt =
            dataType.compare(QLatin1String("Schuelerlernabschnitt"), Qt::CaseInsensitive) == 0;
        const int tag = masterPl.compare(QLatin1String("Schueler"), Qt::CaseInsensitive) == 0 ? 3
                        : masterPl.compare(QLatin1String("Schuelerlernabschnitte"), Qt::CaseInsensitive) == 0
                            ? 22
                            : 0;
        r.Pipeline =
            pl->PipelineAnfuegen(QStringLiteral("dyn") + baseName, QStringLiteral("pl") + baseName,
                                 source.get(), QStringLiteral("TDM_REST"), source->objectName(), tag,
                                 lernabschnitt ? QStringLiteral("TdmReports.Abschnittswechsel") : QString());
    }
    r.Name = baseName;
    r.Username = QStringLiteral("dyn") + baseName;
    r.Datatype = dataType.toLower();
    r.Master = masterPl;
    r.MasterAttribut = masterAttr;
    r.LinkAttribute = linkAttr;
    r.MasterFieldTypeInteger = masterTyp.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0;
    // A table without fields stays closed. SetMasterValues later counts it as loaded without
    // asking the server.
    if (table->fieldCount() > 0)
        table->open();
    // From here the dataset module owns both objects as their parent, if there is one; the record
    // only watches them through guarded pointers. Up to this point the unique pointers would free
    // them on an early exit.
    r.Dataset = table.release();
    r.Datasource = source.release();
    FPipelineArray.push_back(r);
    // Each record needs its cache at the same index, so the two vectors must grow and be cleared
    // together.
    m_caches.emplace_back();
}

// The list is searched for the table's object name, such as "mtblNoten", not for the "dyn" name.
// With no list bound, no source is active.
bool TJsonPipelineHandler::isActive(const TJsonPipelineRec &r) const
{
    return FActiveDatasets && r.Dataset &&
           FActiveDatasets->contains(r.Dataset->objectName(), Qt::CaseInsensitive);
}

bool TJsonPipelineHandler::PipelinesActive() const
{
    for (const TJsonPipelineRec &r : FPipelineArray)
        if (isActive(r))
            return true;
    return false;
}

bool TJsonPipelineHandler::PipelinesActiveForDatatype(const QString &dataType) const
{
    for (const TJsonPipelineRec &r : FPipelineArray)
        if (r.Datatype.compare(dataType, Qt::CaseInsensitive) == 0 && isActive(r))
            return true;
    return false;
}

// Must run before each print run: SetMasterValues skips a source whose DataLoaded is still set.
// Sort orders are kept, and the old rows stay in the tables until the next load.
void TJsonPipelineHandler::InitAllPipelines()
{
    FErrorMessages.clear();
    m_errorsShown = false;
    for (TJsonPipelineRec &r : FPipelineArray) {
        r.DataLoaded = false;
        r.UserFilter.clear();
        r.InternalFilter.clear();
    }
    for (Cache &c : m_caches)
        c = Cache();
}

void TJsonPipelineHandler::addError(const QString &text)
{
    // The same failure can come up for many masters, so a text is listed only once.
    if (!text.isEmpty() && !FErrorMessages.contains(text))
        FErrorMessages << text;
}

// Loads each active source of this master once per run; repeated calls skip what is loaded. After
// a failure DataLoaded stays false, so the next call for the same master tries again.
void TJsonPipelineHandler::SetMasterValues(const QString &userPipeline, const QString &masterValues)
{
    rest::TTessilRESTHandler *client = RESTClient ? RESTClient : rest::RESTHandler;
    for (std::size_t i = 0; i < FPipelineArray.size(); ++i) {
        TJsonPipelineRec &r = FPipelineArray[i];
        if (r.Master.compare(userPipeline, Qt::CaseInsensitive) != 0 || !isActive(r) || r.DataLoaded)
            continue;
        m_caches[i] = Cache();
        if (!r.Dataset || r.Dataset->fieldCount() == 0) {
            r.DataLoaded = true; // nothing to ask for
            continue;
        }
        // All rows go in and are read back whatever filter the last run left.
        r.Dataset->setFiltered(false);
        QString segment;
        QList<QVariantList> zeilen;
        bool loaded = false;
        if (!client) {
            addError(QStringLiteral("Fehler 0 (kein Verbindungsobjekt) in %1 (Master-IDs: %2)")
                         .arg(r.Dataset->objectName(), masterValues));
        } else if (!rest::TTessilRESTHandler::pathSegment(r.Name, segment)) {
            addError(QStringLiteral("Ungültiger Name der Report-Datenquelle: %1").arg(r.Name));
        } else {
            // Cleared first so that an error text found after the call belongs to this request and
            // not to an earlier one.
            client->FLetzterFehler.clear();
            loaded = client->ReportDatenHolen(*r.Dataset, FBaseURL + QLatin1Char('/') + segment, masterValues,
                                              &zeilen);
            if (!loaded)
                addError(client->FLetzterFehler.isEmpty()
                             ? QStringLiteral("Fehler 0 (keine Antwort) in %1 (Master-IDs: %2)")
                                   .arg(r.Dataset->objectName(), masterValues)
                             : client->FLetzterFehler);
        }
        if (!loaded) {
            // Rows of an earlier run must not be printed in place of the ones that failed to load.
            r.Dataset->emptyTable();
            continue;
        }
        r.DataLoaded = true;
        m_caches[i].rows = std::move(zeilen);
        // The filters set since the reset apply to the new rows.
        applyFilter(r, r.UserFilter, r.InternalFilter);
    }
}

// Called when the master record changes; it needs no server request because the rows of all
// masters are already there. With LinkAttribute "Schueler_ID" and master 17 the filter becomes
// "Schueler_ID=17".
void TJsonPipelineHandler::DoAfterMasterPipelineScroll(const QString &masterPipeline, qint64 masterValue,
                                                       TReloadType reloadType)
{
    Q_UNUSED(reloadType); // every caller filters
    for (std::size_t i = 0; i < FPipelineArray.size(); ++i) {
        TJsonPipelineRec &r = FPipelineArray[i];
        if (r.Master.compare(masterPipeline, Qt::CaseInsensitive) != 0 || !isActive(r))
            continue;
        Cache &c = m_caches[i];
        // A filter that failed for the last master left the table empty. The rows go back before
        // the new filter is set, so each master gets its own try.
        if (r.DataLoaded && c.emptied && r.Dataset) {
            r.Dataset->loadRows(c.rows);
            c.emptied = false;
        }
        // The table holds the rows of all masters; the filter shows this master's.
        SetInternalFilter(r.Username, QStringLiteral("%1=%2").arg(r.LinkAttribute).arg(masterValue));
    }
}

// Joins the two conditions and puts them on the table. True means that the table now shows the
// wanted rows or has none to filter; false means that the text did not compile and the table was
// emptied.
bool TJsonPipelineHandler::applyFilter(TJsonPipelineRec &r, const QString &first, const QString &second)
{
    db::MemTable *t = r.Dataset;
    if (!t)
        return true;
    const QString text = jsonpipelines_detail::combined(first, second);
    // The same text is already in force, so compiling it again would only cost time.
    if (t->isFiltered() && t->filter() == text && !text.isEmpty())
        return true;
    if (text.isEmpty() || !t->isActive()) {
        // A table without fields has no rows to filter.
        t->setFiltered(false);
        return true;
    }
    // A filtered table takes the new text in one step (compiled and applied once).
    if (!t->setFilter(text) || !t->setFiltered(true)) {
        addError(QStringLiteral("Der Filter \"%1\" der Datenquelle %2 ist ungültig: %3")
                     .arg(text, r.Username, t->lastError()));
        // Unfiltered, every master would print the rows of all: this master prints none.
        t->setFiltered(false);
        t->emptyTable();
        // The index comes from the record's address, so r must be an element of FPipelineArray and
        // never a copy.
        const auto at = std::size_t(&r - FPipelineArray.data());
        if (at < m_caches.size())
            m_caches[at].emptied = true;
        return false;
    }
    return true;
}

// The text is stored before it is tried, so it is joined again at the next master change even if
// it fails now. False also stands for an unknown pipeline name.
bool TJsonPipelineHandler::SetUserFilter(const QString &pipelineUname, const QString &filterCond)
{
    TJsonPipelineRec *r = byUname(pipelineUname);
    if (!r)
        return false;
    r->UserFilter = filterCond;
    return applyFilter(*r, r->UserFilter, r->InternalFilter);
}

bool TJsonPipelineHandler::SetInternalFilter(const QString &pipelineUname, const QString &filterCond)
{
    TJsonPipelineRec *r = byUname(pipelineUname);
    if (!r)
        return false;
    r->InternalFilter = filterCond;
    // The condition just set goes first, the reverse of SetUserFilter. The same two conditions can
    // thus give two different texts, which the comparison in applyFilter treats as a change.
    return applyFilter(*r, r->InternalFilter, r->UserFilter);
}

bool TJsonPipelineHandler::SetSortOrder(const QString &pipelineUname, const QString &sortFields)
{
    TJsonPipelineRec *r = byUname(pipelineUname);
    // An empty or unchanged order leaves the sorting as it is and counts as success, provided the
    // pipeline exists.
    if (!r || sortFields.isEmpty() || sortFields == r->SortFields)
        return r != nullptr;
    if (r->Dataset && r->Dataset->fieldCount() > 0) {
        // Checked against the fields also while the table is closed.
        const bool wasActive = r->Dataset->isActive();
        if (!wasActive)
            r->Dataset->open();
        if (!r->Dataset->setSortOrder(sortFields)) {
            addError(QStringLiteral("Die Sortierung \"%1\" der Datenquelle %2 ist ungültig: %3")
                         .arg(sortFields, r->Username, r->Dataset->lastError()));
            return false;
        }
    }
    // Stored only once the table has taken it, so GetSortOrder never reports a refused order.
    r->SortFields = sortFields;
    return true;
}

QString TJsonPipelineHandler::GetSortOrder(const QString &pipelineUname) const
{
    const TJsonPipelineRec *r = byUname(pipelineUname);
    return r ? r->SortFields : QString();
}

QString TJsonPipelineHandler::GetUserFilter(const QString &pipelineUname) const
{
    const TJsonPipelineRec *r = byUname(pipelineUname);
    return r ? r->UserFilter : QString();
}

bool TJsonPipelineHandler::IsJSONPipeline(const QString &uname) const
{
    return byUname(uname) != nullptr;
}

// Ignores case and returns a pointer into the vector. Adding or clearing pipelines can make it
// invalid, so it is for use at once.
TJsonPipelineRec *TJsonPipelineHandler::byUname(const QString &uname)
{
    for (TJsonPipelineRec &r : FPipelineArray)
        if (r.Username.compare(uname, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

const TJsonPipelineRec *TJsonPipelineHandler::byUname(const QString &uname) const
{
    // The search itself changes nothing, so casting const away is harmless here and saves a second
    // loop.
    return const_cast<TJsonPipelineHandler *>(this)->byUname(uname);
}

void TJsonPipelineHandler::JsonFehlerZeigen(QWidget *parent)
{
    if (FErrorMessages.isEmpty())
        return;
    // Set only when there is something to show. Errors shown by a template during the run are then
    // not shown again by FehlerNachDemLaufZeigen; InitAllPipelines resets the mark.
    m_errorsShown = true;
    TFrm_MessageList liste(parent);
    liste.setWindowTitle(QString::fromUtf8(kFehlerTitel));
    liste.setLines(FErrorMessages);
    ui::execModal(&liste);
}

void TJsonPipelineHandler::FehlerNachDemLaufZeigen(QWidget *parent)
{
    if (!m_errorsShown)
        JsonFehlerZeigen(parent);
}

namespace reports {

namespace jsonpipelines_ids_detail {

// Adds the first column's IDs of the statement, each once.
void idsAusAbfrage(TdmReports &dm, const QString &sql, const QVariantList &values, QStringList &ids,
                   QSet<qint64> &gesehen)
{
    db::Connection *c = dm.Connection();
    db::ResultSet rs;
    // Without a connection, a statement or a successful select the list stays as it was, and no
    // error is reported.
    if (!c || sql.isEmpty() || !c->select(sql, rs, values))
        return;
    for (const QVariantList &row : std::as_const(rs.rows)) {
        const qint64 id = row.value(0).toLongLong();
        if (!gesehen.contains(id)) {
            gesehen.insert(id);
            ids << QString::number(id);
        }
    }
}

// The student IDs of the run, then their counted term rows when a pipeline needs them.
void idsSetzen(TdmReports &dm, const QStringList &schueler)
{
    dm.SchuelerIDsJson = schueler.join(QLatin1Char(','));
    if (dm.SchuelerIDsJson.isEmpty() ||
        !dm.JsonPipelines->PipelinesActiveForDatatype(QStringLiteral("Schuelerlernabschnitt")))
        return;
    QStringList ids;
    QSet<qint64> gesehen;
    // The students' counted term rows, bound in parts.
    for (int from = 0; from < schueler.size(); from += 500) {
        const QStringList part = schueler.mid(from, 500);
        QStringList marks;
        QVariantList values;
        for (const QString &id : part) {
            marks << QStringLiteral("?");
            values << id.toLongLong();
        }
        // The value for SemesterWertung must come last, as its mark follows the ID list: a full
        // part binds 501 values.
        values << QStringLiteral("+");
        idsAusAbfrage(dm,
                      QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID in (%1) and "
                                     "WechselNr=0 and SemesterWertung=?")
                          .arg(marks.join(QLatin1Char(','))),
                      values, ids, gesehen);
    }
    // The set of seen IDs is shared by all parts, so no term row is listed twice.
    dm.AbschnittIDsJson = ids.join(QLatin1Char(','));
}

} // namespace jsonpipelines_ids_detail

// Both ID texts are emptied first, so an early return leaves no IDs of the last run behind. The
// pipelines are reset even when none is active.
void JsonMasterIdsSetzen(TdmReports &dm, int menge)
{
    using namespace jsonpipelines_ids_detail;
    dm.SchuelerIDsJson.clear();
    dm.AbschnittIDsJson.clear();
    TJsonPipelineHandler *h = dm.JsonPipelines;
    if (!h)
        return;
    h->InitAllPipelines();
    if (!h->PipelinesActive())
        return;
    QStringList ids;
    QSet<qint64> gesehen;
    switch (menge) {
    case smEinzel:
        // Without a callback for the current student the ID is 0, so the list is not empty.
        ids << QString::number(dm.CurrentStudentId ? dm.CurrentStudentId() : 0);
        break;
    case smMarkiert:
        if (dm.MarkedStudentIds)
            for (int id : dm.MarkedStudentIds())
                ids << QString::number(id);
        break;
    case smGruppe: {
        const QString sql = dm.SchuelerIDSQLText();
        // The user's values are bound only if their number fits the placeholders in the statement;
        // otherwise it runs without values.
        const QVariantList values =
            reports::PlaceholderCount(sql) == dm.UserSQLValues().size() ? dm.UserSQLValues() : QVariantList();
        idsAusAbfrage(dm, sql, values, ids, gesehen);
        break;
    }
    }
    idsSetzen(dm, ids);
}

// Takes the IDs in the given order and does not remove repeats, unlike the group case of
// JsonMasterIdsSetzen.
void JsonMasterIdsFuerSchueler(TdmReports &dm, const QList<int> &schuelerIds)
{
    dm.SchuelerIDsJson.clear();
    dm.AbschnittIDsJson.clear();
    TJsonPipelineHandler *h = dm.JsonPipelines;
    if (!h)
        return;
    h->InitAllPipelines();
    if (!h->PipelinesActive())
        return;
    QStringList ids;
    for (int id : schuelerIds)
        ids << QString::number(id);
    jsonpipelines_ids_detail::idsSetzen(dm, ids);
}

} // namespace reports
