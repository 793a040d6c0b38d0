// The rows of the report data sources: POST /db/<schema>/tessil3/reporting/<name> with a JSON array
// of master IDs. Each data source of the definition list has one statement of its own here; the
// IDs are bound in chunks, and the answer carries the members the definition names.

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/cataloguedata.h"
#include "server/routecontext.h"
#include "server/serverconfig.h"

namespace ovrak {

namespace reporting_detail {

// Master IDs of one request and rows of one answer; beyond them the caller asks in parts.
constexpr std::size_t kMaxIds = 20000;
// The limit counts the rows of all chunks together; exactly 200000 rows still pass, one more ends
// the request with 413.
constexpr std::size_t kMaxRows = 200000;
// IDs bound per statement. With the limit of 20000 IDs a request runs at most 40 statements.
constexpr int kChunk = 500;

// Ties a data source name to its query. The text goes through QString::arg(), and the IDs are
// bound once, so a new statement needs %1 exactly once.
struct Statement
{
    // Compared without regard to case, so two entries must differ in more than their case; the
    // first match wins.
    const char *name;
    // Each statement sorts by the ID it filters on first, which keeps the whole answer in ID order
    // across chunks.
    const char *sql; // %1: the placeholders of one chunk
};

// Column aliases are the attribute names of the shipped definitions; an installation's own
// definition list can leave members out, never add statements.
const Statement Statements[] = {
    {"Schueler",
     "SELECT S.ID AS id, S.Name AS nachname, S.Vorname AS vorname, S.Geburtsdatum AS geburtsdatum, "
     "K.Klasse AS klasse, S.Volljaehrig AS volljaehrig FROM Schueler S "
     "LEFT JOIN SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID AND "
     "LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND LA.WechselNr=0 "
     "LEFT JOIN Klassen K ON K.ID=LA.Klassen_ID WHERE S.ID IN (%1) ORDER BY S.ID"},
    {"Schueler_Erzieher",
     "SELECT E.Schueler_ID AS idSchueler, E.Name1 AS name1, E.Vorname1 AS vorname1 FROM SchuelerErzAdr E "
     "WHERE E.Schueler_ID IN (%1) ORDER BY E.Schueler_ID, E.Sortierung, E.ID"},
    {"Schueler_Leistungen",
     "SELECT LA.Schueler_ID AS idSchueler, F.FachKrz AS fach, L.NotenKrz AS note, F.Bezeichnung AS "
     "bezeichnung, "
     "L.AufZeugnis AS aufZeugnis, L.Warndatum AS warndatum, L.Wochenstunden AS wochenstunden, "
     "L.Kursart AS kursart FROM SchuelerLernabschnittsdaten LA "
     "JOIN Schueler S ON S.ID=LA.Schueler_ID AND S.Schuljahresabschnitts_ID=LA.Schuljahresabschnitts_ID "
     "JOIN SchuelerLeistungsdaten L ON L.Abschnitt_ID=LA.ID LEFT JOIN EigeneSchule_Faecher F ON "
     "F.ID=L.Fach_ID "
     "WHERE LA.Schueler_ID IN (%1) AND LA.WechselNr=0 ORDER BY LA.Schueler_ID, F.Sortierung, F.FachKrz, "
     "L.ID"},
    {"Schueler_Lernabschnitte",
     "SELECT LA.ID AS idLernabschnitt, LA.Schueler_ID AS idSchueler, J.Jahr AS jahr, J.Abschnitt AS "
     "abschnitt, "
     "K.Klasse AS klasse, LA.ASDJahrgang AS jahrgang, LA.SumFehlStd AS fehlstunden "
     "FROM SchuelerLernabschnittsdaten LA LEFT JOIN Schuljahresabschnitte J ON "
     "J.ID=LA.Schuljahresabschnitts_ID "
     "LEFT JOIN Klassen K ON K.ID=LA.Klassen_ID WHERE LA.ID IN (%1) ORDER BY LA.ID"},
    {"Schueler_Vermerke", "SELECT S.ID AS idSchueler FROM Schueler S WHERE S.ID IN (%1) ORDER BY S.ID"},
    {"Lehrer",
     "SELECT L.ID AS id, L.Kuerzel AS kuerzel, L.Nachname AS nachname FROM K_Lehrer L WHERE L.ID IN (%1) "
     "ORDER BY L.ID"},
};

// The returned pointer refers to the static table and stays valid for the life of the process;
// null means that there is no statement of that name.
const Statement *statementOf(const QString &name)
{
    for (const Statement &s : Statements)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// The name serves both as the column alias to look up and as the JSON key; the type is kept in
// lower case, because member() compares it with lower-case words.
struct Attribute
{
    std::string name;
    QString typ;
};

// The definition of that name in the list the server hands out; false when there is none.
bool definitionOf(const CatalogueData &data, const QString &name, QString &canonical,
                  std::vector<Attribute> &attributes)
{
    // Attributes are appended, not replaced, so the caller passes an empty vector. On false
    // neither output has been touched.
    QByteArray list;
    if (!data.list(QStringLiteral("tessil3/reporting"), list))
        return false;
    // Text that is not a JSON array yields an empty array here, so the loop does not run and the
    // name counts as not found.
    for (const QJsonValue &v : QJsonDocument::fromJson(list).array()) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("name")).toString().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The spelling of the definition, which the later error messages use; the request may have
        // written the name in another case.
        canonical = o.value(QLatin1String("name")).toString();
        for (const QJsonValue &a : o.value(QLatin1String("attribute")).toArray())
            attributes.push_back({a.toObject().value(QLatin1String("name")).toString().toStdString(),
                                  a.toObject().value(QLatin1String("typ")).toString().toLower()});
        return true;
    }
    return false;
}

// Body: a JSON array of whole numbers; the IDs in ascending order, each once.
bool masterIds(const std::string &body, std::vector<qint64> &ids, QString &error)
{
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // check turns into a refusal.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_array()) {
        error = QStringLiteral("Der Inhalt der Anfrage muss eine JSON-Liste von Master-IDs sein.");
        return false;
    }
    // Counted before duplicates are dropped: 20001 copies of one ID are refused too.
    if (json.size() > kMaxIds) {
        error = QStringLiteral("Es sind höchstens %1 Master-IDs in einer Anfrage erlaubt (erhalten: %2).")
                    .arg(kMaxIds)
                    .arg(json.size());
        return false;
    }
    // The set sorts and removes duplicates in one step: [7,3,7] becomes 3, 7. A repeated ID would
    // otherwise return its rows twice when the copies fell into different chunks.
    std::set<qint64> seen;
    for (const auto &v : json) {
        // Goes by how the number is written: 3 passes, while 3.0 and 1e3 are parsed as floating
        // point and refused.
        if (!v.is_number_integer()) {
            error = QStringLiteral("Die Master-ID %1 ist keine ganze Zahl.")
                        .arg(QString::fromStdString(v.dump()));
            return false;
        }
        // Beyond the range of a database ID.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
            error = QStringLiteral("Die Master-ID %1 ist ungültig.").arg(QString::fromStdString(v.dump()));
            return false;
        }
        // The range check has to come first, as this conversion does not check:
        // 9223372036854775808 would turn into a negative ID.
        const qint64 id = v.get<qint64>();
        seen.insert(id);
    }
    ids.assign(seen.begin(), seen.end());
    return true;
}

// Brings date values of differing drivers to one form. Real date types are taken directly,
// anything else is parsed as text in several steps.
QString dateText(const QVariant &v)
{
    QDateTime dt;
    if (v.metaType().id() == QMetaType::QDateTime)
        dt = v.toDateTime();
    else if (v.metaType().id() == QMetaType::QDate)
        dt = QDateTime(v.toDate(), QTime(0, 0));
    else {
        // Nineteen characters are the length of "2024-02-01 08:30:00", so fractions of a second
        // are cut off before parsing.
        const QString text = v.toString().trimmed();
        dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Second attempt for the ISO form with a "T" between date and time, then the date in the
        // first ten characters alone.
        if (!dt.isValid())
            dt = QDateTime::fromString(text.left(19), Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
        // Text that no attempt could read goes out as it is, only trimmed, instead of being lost.
        if (!dt.isValid())
            return text;
    }
    // Midnight stands for "no time given": 2024-02-01 00:00:00 becomes "2024-02-01". A genuine
    // timestamp at midnight is shortened in the same way.
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// One column value as the attribute's type has it in JSON; null values are left out.
bool member(const QVariant &v, const QString &typ, nlohmann::ordered_json &out)
{
    // On false the caller adds no key at all, so a missing member is how the client sees a null.
    if (!v.isValid() || v.isNull())
        return false;
    if (typ == QLatin1String("integer")) {
        // The flag separates a real 0 from unreadable text: "0" is written as 0, "abc" leaves the
        // member out.
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!ok)
            return false;
        out = n;
    } else if (typ == QLatin1String("number")) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            return false;
        out = d;
    } else if (typ == QLatin1String("boolean")) {
        // "+", "true" in any case and whole numbers other than 0 are true. Everything else, such
        // as "-" or empty text, is false and still written.
        const QString t = v.toString().trimmed();
        out = t == QLatin1String("+") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
              (t.toLongLong() != 0);
    } else if (typ == QLatin1String("date")) {
        out = dateText(v).toStdString();
    } else {
        // Types not listed above, and attributes without a type, go out as text.
        out = v.toString().toStdString();
    }
    return true;
}

} // namespace reporting_detail

// The handler keeps a reference to the context, so the context must outlive the server's routes.
// It checks access, name and body in that order before it opens the school database.
void registerReportingRoutes(httplib::Server &server, RouteContext &context)
{
    using namespace reporting_detail;
    // Shared with the handler's copy, which keeps the object alive after this function has
    // returned.
    auto data = std::make_shared<CatalogueData>(context.config.dataFolder);
    server.Post(R"(/db/([^/]+)/tessil3/reporting/([^/]+))", [data, &context](const httplib::Request &req,
                                                                             httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, entry, caller, RouteContext::AnyUser))
            return;
        static const QRegularExpression plain(
            QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]+")));
        const QString name = QString::fromStdString(req.matches[2].str());
        QString canonical;
        std::vector<Attribute> attributes;
        // Both are needed: the statement supplies the rows, the definition the members and their
        // types. If either is missing, the source counts as not existing.
        const Statement *statement = plain.match(name).hasMatch() ? statementOf(name) : nullptr;
        if (!statement || !definitionOf(*data, name, canonical, attributes)) {
            RouteContext::sendError(
                res, 404, QStringLiteral("Die Report-Datenquelle \"%1\" ist nicht vorhanden.").arg(name));
            return;
        }
        std::vector<qint64> ids;
        QString error;
        if (!masterIds(req.body, ids, error)) {
            RouteContext::sendError(res, 400, error);
            return;
        }
        db::Connection c;
        if (!context.openSchool(entry, c, res))
            return;
        nlohmann::ordered_json answer = nlohmann::ordered_json::array();
        std::size_t rows = 0;
        // 1200 IDs run as chunks of 500, 500 and 200. An empty list runs no statement and is
        // answered with an empty array.
        for (std::size_t from = 0; from < ids.size(); from += kChunk) {
            const std::size_t n = std::min<std::size_t>(kChunk, ids.size() - from);
            QStringList marks;
            QVariantList values;
            for (std::size_t i = 0; i < n; ++i) {
                // Placeholders and values grow together, so their number and order match when they
                // are bound.
                marks << QStringLiteral("?");
                values << ids[from + i];
            }
            db::ResultSet rs;
            if (!c.select(QString::fromLatin1(statement->sql).arg(marks.join(QLatin1Char(','))), rs,
                          values)) {
                RouteContext::sendError(
                    res, 500,
                    QStringLiteral("Die Daten der Report-Datenquelle \"%1\" können nicht gelesen werden.")
                        .arg(canonical));
                return;
            }
            // Added up over the chunks and checked before this chunk is converted, so an oversized
            // answer stops early. Nothing has been sent by then, and the rows already collected
            // are dropped.
            rows += std::size_t(rs.rows.size());
            if (rows > kMaxRows) {
                RouteContext::sendError(
                    res, 413,
                    QStringLiteral(
                        "Die Antwort der Report-Datenquelle \"%1\" hätte mehr als %2 Zeilen; bitte "
                        "weniger Master-IDs auf einmal anfordern.")
                        .arg(canonical)
                        .arg(kMaxRows));
                return;
            }
            // Looked up once per result instead of once per row. A negative index marks an
            // attribute without a column, which is then left out of each object.
            std::vector<int> columns;
            for (const Attribute &a : attributes)
                columns.push_back(rs.indexOf(QString::fromStdString(a.name)));
            for (const QVariantList &row : std::as_const(rs.rows)) {
                // Keys keep the order of the definition. A row whose values are all null still
                // adds an empty object.
                nlohmann::ordered_json object = nlohmann::ordered_json::object();
                for (std::size_t i = 0; i < attributes.size(); ++i) {
                    nlohmann::ordered_json value;
                    if (columns[i] >= 0 && member(row.value(columns[i]), attributes[i].typ, value))
                        object[attributes[i].name] = std::move(value);
                }
                answer.push_back(std::move(object));
            }
        }
        RouteContext::sendJson(res, 200, answer.dump());
    });
}

} // namespace ovrak
