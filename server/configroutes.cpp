// Program settings: the application scope shared by all users of a school database and the
// scope of the signed-in user, each key by key under an application name.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/routecontext.h"
#include "server/schooldatabase.h"

namespace ovrak {

namespace {

// Both limits count UTF-16 units, as QString::size() does, not bytes.
constexpr int kMaxAppName = 100;
constexpr int kMaxKey = 255;

QString matchText(const httplib::Request &req, int index)
{
    return QString::fromStdString(req.matches[index].str());
}

// Blanks alone are refused, but the length is taken with surrounding blanks and the name is passed
// on untrimmed: for an application name 100 units pass and 101 do not.
bool validName(const QString &name, int maxLength)
{
    return !name.trimmed().isEmpty() && name.size() <= maxLength;
}

// The body is the value as a JSON string. A body that is no valid JSON but stands in double
// quotes is taken as it stands between them (older clients put the value in quotes unescaped).
bool valueFromBody(const std::string &body, QString &value)
{
    // With exceptions switched off a broken body gives a discarded value, which leads to the
    // fallback for older clients below.
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_discarded()) {
        // Valid JSON of another type, such as 42 or {"a":1}, is refused and does not reach the
        // fallback.
        if (!parsed.is_string())
            return false;
        value = QString::fromStdString(parsed.get<std::string>());
        return true;
    }
    // Two characters at least, or a lone quote would count as both the opening and the closing
    // one. The body "{"a":1}" gives the value {"a":1}; backslashes inside are not interpreted.
    if (body.size() >= 2 && body.front() == '"' && body.back() == '"') {
        value = QString::fromStdString(body.substr(1, body.size() - 2));
        return true;
    }
    return false;
}

// Expects the key in column 0 and the value in column 1 of the query. The ordered JSON type keeps
// key ahead of value in the output, and a NULL value comes out as empty text.
bool readPairs(db::Connection &c, const QString &sql, const QVariantList &params, nlohmann::ordered_json &out)
{
    db::ResultSet rs;
    if (!c.select(sql, rs, params))
        return false;
    // Set before the loop so that a query without rows gives [] and not null.
    out = nlohmann::ordered_json::array();
    for (const QVariantList &row : std::as_const(rs.rows))
        out.push_back({{"key", row.value(0).toString().toStdString()},
                       {"value", row.value(1).toString().toStdString()}});
    return true;
}

// Replaces the value of one key (DELETE and INSERT in one transaction: the database may know
// no UPSERT).
bool storeValue(db::Connection &c, const QString &table, const QString &where, const QVariantList &keyValues,
                const QString &insert, const QVariantList &insertValues)
{
    // commit() is reached only when both statements succeeded; every earlier way out skips it, so
    // a deletion is not committed without its insertion.
    db::Transaction t(c);
    // Table and condition are pasted into the statement and must come from fixed text, as in both
    // calls below; request data goes in as parameters.
    if (!t.isActive() || !c.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), keyValues) ||
        !c.execute(insert, insertValues))
        return false;
    return t.commit();
}

} // namespace

void registerConfigRoutes(httplib::Server &server, RouteContext &context)
{
    // Match 1 is the schema and match 2 the application name; neither can contain a slash.
    server.Get(R"(/db/([^/]+)/client/config/([^/]+))", [&context](const httplib::Request &req,
                                                                  httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, req.matches[1].str(), entry, caller, RouteContext::AnyUser))
            return;
        const QString app = matchText(req, 2);
        if (!validName(app, kMaxAppName)) {
            RouteContext::sendError(res, 400, QStringLiteral("Ungültiger Anwendungsname."));
            return;
        }
        db::Connection c;
        if (!context.openSchool(entry, c, res))
            return;
        // Begins as an array because the query is skipped for callers who are no program user;
        // they get an empty list here.
        nlohmann::ordered_json user = nlohmann::ordered_json::array();
        nlohmann::ordered_json global;
        // Root is no program user and has no settings of its own.
        const bool ok =
            (caller.kind != Caller::ProgramUser ||
             readPairs(c,
                       QStringLiteral("SELECT Schluessel, Wert FROM Client_Konfiguration_Benutzer "
                                      "WHERE Benutzer_ID = ? AND AppName = ? ORDER BY Schluessel"),
                       {caller.userId, app}, user)) &&
            readPairs(c,
                      QStringLiteral("SELECT Schluessel, Wert FROM Client_Konfiguration_Global "
                                     "WHERE AppName = ? ORDER BY Schluessel"),
                      {app}, global);
        // One failed query fails the whole answer, so a client does not mistake unread settings
        // for none being set.
        if (!ok) {
            RouteContext::sendError(res, 500,
                                    QStringLiteral("Die Einstellungen können nicht gelesen werden."));
            return;
        }
        nlohmann::ordered_json answer;
        answer["user"] = user;
        answer["global"] = global;
        RouteContext::sendJson(res, 200, answer.dump());
    });

    server.Put(R"(/db/([^/]+)/client/config/([^/]+)/(user|global)/([^/]+))", [&context](
                                                                                 const httplib::Request &req,
                                                                                 httplib::Response &res) {
        // The pattern admits only user and global, so anything not global is the user's own scope.
        // It must be known first, as it decides which right resolveSchema() asks for.
        const bool global = req.matches[3].str() == "global";
        SchemaEntry entry;
        Caller caller;
        // The settings of all users are an administrator's; one's own are one's own.
        if (!context.resolveSchema(req, res, req.matches[1].str(), entry, caller,
                                   global ? RouteContext::AdminOnly : RouteContext::AnyUser))
            return;
        // Rows of the user scope hang on caller.userId, which the reading route likewise uses for
        // program users only.
        if (!global && caller.kind != Caller::ProgramUser) {
            RouteContext::sendError(
                res, 403, QStringLiteral("Benutzereinstellungen gibt es nur für Programmbenutzer."));
            return;
        }
        const QString app = matchText(req, 2);
        const QString key = matchText(req, 4);
        if (!validName(app, kMaxAppName) || !validName(key, kMaxKey)) {
            RouteContext::sendError(res, 400, QStringLiteral("Ungültiger Anwendungsname oder Schlüssel."));
            return;
        }
        QString value;
        if (!valueFromBody(req.body, value)) {
            RouteContext::sendError(res, 400, QStringLiteral("Der Wert muss als JSON-Text gesendet werden."));
            return;
        }
        db::Connection c;
        if (!context.openSchool(entry, c, res))
            return;
        // The value lists follow the question marks in order: the condition takes the key columns,
        // the insertion the same ones with the value last.
        const bool ok =
            global
                ? storeValue(
                      c, QStringLiteral("Client_Konfiguration_Global"),
                      QStringLiteral("AppName = ? AND Schluessel = ?"), {app, key},
                      QStringLiteral("INSERT INTO Client_Konfiguration_Global (AppName, Schluessel, Wert) "
                                     "VALUES (?, ?, ?)"),
                      {app, key, value})
                : storeValue(c, QStringLiteral("Client_Konfiguration_Benutzer"),
                             QStringLiteral("Benutzer_ID = ? AND AppName = ? AND Schluessel = ?"),
                             {caller.userId, app, key},
                             QStringLiteral("INSERT INTO Client_Konfiguration_Benutzer "
                                            "(Benutzer_ID, AppName, Schluessel, Wert) VALUES (?, ?, ?, ?)"),
                             {caller.userId, app, key, value});
        if (!ok) {
            RouteContext::sendError(
                res, 500, QStringLiteral("Die Einstellung \"%1\" kann nicht gespeichert werden.").arg(key));
            return;
        }
        // Success is answered without a body.
        res.status = 204;
    });
}

} // namespace ovrak
