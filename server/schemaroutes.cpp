// Schema list, existence, creation and deletion.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/password.h"
#include "server/routecontext.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"

namespace ovrak {

namespace {

// Group 1 is the last path segment captured by the route pattern; matches[0] would be the whole
// path. Only routes with such a group may use this.
QString pathName(const httplib::Request &req)
{
    return QString::fromStdString(req.matches[1].str());
}

// Root only (401), with a valid schema name in the path (400); on false the answer is set.
bool rootWithSchemaName(RouteContext &context, const httplib::Request &req, httplib::Response &res,
                        QString &name)
{
    // The root check comes first, so a caller without root rights gets the same refusal whether or
    // not the name is valid.
    if (!context.requireRoot(req, res))
        return false;
    name = pathName(req);
    if (!isValidSchemaName(name)) {
        RouteContext::sendError(res, 400, QStringLiteral("Ungültiger Schemaname."));
        return false;
    }
    return true;
}

} // namespace

// Checks the input, then creates the database, then registers it. The schema name is not validated
// here; the create route has done so through rootWithSchemaName(). On false status and message are
// set and made is untouched; on true only made is set.
bool createRootSchema(RouteContext &context, const QString &name, const QString &dbUser,
                      const QString &dbPassword, SchemaEntry &made, int &status, QString &message)
{
    const auto fail = [&](int code, const QString &text) {
        status = code;
        message = text;
        return false;
    };
    // The database servers' own accounts and the server's account are never handed to a schema.
    static const QStringList reserved = {QStringLiteral("root"), QStringLiteral("mysql"),
                                         QStringLiteral("mariadb.sys")};
    // Stands before the pattern check so that "mariadb.sys", whose dot that check would refuse
    // too, gets the message about a reserved name.
    if (reserved.contains(dbUser.toLower()) ||
        dbUser.compare(context.config.mariadb.user, Qt::CaseInsensitive) == 0)
        return fail(400,
                    QStringLiteral("Der Benutzername \"%1\" ist für das Schema nicht zulässig.").arg(dbUser));
    if (!isValidSchemaName(dbUser))
        return fail(400, QStringLiteral("Ungültiger Benutzername für das Schema."));
    QString why;
    if (!acceptablePassword(dbPassword, &why))
        return fail(400, why);

    // Held to the end, so that the existence checks and the creation form one step against other
    // creations and the destroy route, which takes the same mutex.
    std::lock_guard lock(context.adminMutex);
    // find() passes over pending entries, so the remainder of an interrupted creation does not
    // lead to 409 but reaches the clearing step below.
    if (context.registry.find(name))
        return fail(409, QStringLiteral("Das Schema \"%1\" existiert bereits.").arg(name));
    const SchemaKind kind = context.databases.hasMariaDb() ? SchemaKind::MariaDB : SchemaKind::SQLite;
    QString error;
    // Has to run before foreignDatabaseExists(), which would otherwise look at the server with the
    // remainder still in place.
    if (!context.databases.clearInterruptedCreations(name, &error))
        return fail(500, error);
    if (context.databases.foreignDatabaseExists(name, kind))
        return fail(409,
                    QStringLiteral("Auf dem Datenbankserver gibt es schon eine Datenbank \"%1\".").arg(name));
    if (kind == SchemaKind::MariaDB && !dbUser.isEmpty()) {
        // Three outcomes: positive means the account is taken (409), negative that the query
        // failed (500 with its error), 0 that the name is free.
        const int taken = context.databases.accountExists(dbUser, &error);
        if (taken != 0)
            return fail(taken > 0 ? 409 : 500,
                        taken > 0 ? SchoolDatabases::accountTakenMessage(dbUser) : error);
    }
    SchemaEntry entry;
    if (!context.databases.create(name, kind, dbUser, dbPassword, &error, &entry))
        return fail(500, QStringLiteral("Das Schema \"%1\" kann nicht angelegt werden: %2").arg(name, error));
    // Without a registry entry the new database would be unreachable, so it is dropped again. A
    // failed add() restores the earlier list, hence the separate remove() for an entry of that
    // name. Neither call receives error, which keeps the message from add().
    if (!context.registry.add(entry, &error)) {
        context.databases.drop(entry);
        context.registry.remove(entry.name);
        return fail(500, QStringLiteral("Das Schema kann nicht registriert werden: %1").arg(error));
    }
    made = entry;
    return true;
}

// The handlers keep a reference to context, so it must outlive the server. httplib runs them on
// several threads, which is why creating and destroying take adminMutex.
void registerSchemaRoutes(httplib::Server &server, RouteContext &context)
{
    // Root sees every schema; the database user of a schema sees the schemas created for it.
    server.Get("/config/db/schemata", [&context](const httplib::Request &req, httplib::Response &res) {
        QString user, password;
        if (!RouteContext::basicCredentials(req, user, password)) {
            RouteContext::sendUnauthorized(res);
            return;
        }
        const bool root = context.isRootName(user);
        const QList<SchemaEntry> all = context.registry.entries();
        QList<SchemaEntry> shown;
        RouteContext::Verdict verdict;
        if (root) {
            verdict = context.checkPassword(req, user, password, {context.config.rootPasswordHash});
            shown = all;
        } else {
            // Each schema of the user may have its own password: list those whose password matches.
            QList<SchemaEntry> own;
            QStringList hashes;
            for (const SchemaEntry &e : all) {
                if (!e.user.isEmpty() && e.user.compare(user, Qt::CaseInsensitive) == 0) {
                    // own and hashes grow in step, because checkPassword() reports matches as
                    // positions in hashes. With own = A, B, C and matches 0 and 2, the user sees A
                    // and C.
                    own << e;
                    hashes << e.passwordHash;
                }
            }
            QList<int> matches;
            // The "db:" prefix keeps a schema user's key apart from root's, and lower case gives
            // all spellings of a name one key. sendRefused() below must get the same key. An
            // unknown user also passes through here, with no hashes, instead of being answered
            // separately.
            verdict = context.checkPassword(req, QStringLiteral("db:") + user.toLower(), password, hashes,
                                            &matches);
            for (const int i : std::as_const(matches))
                shown << own.at(i);
        }
        if (verdict != RouteContext::Verdict::Ok) {
            context.sendRefused(req, res, verdict, root ? user : QStringLiteral("db:") + user.toLower());
            return;
        }
        // Created as an array explicitly: a default json value is null and would be sent as "null"
        // instead of "[]" when there is nothing to show.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const SchemaEntry &e : std::as_const(shown))
            list.push_back({{"name", e.name.toStdString()}});
        RouteContext::sendJson(res, 200, list.dump());
    });

    server.Get(R"(/api/schema/root/exists/([^/]+))",
               [&context](const httplib::Request &req, httplib::Response &res) {
                   QString name;
                   if (!rootWithSchemaName(context, req, res, name))
                       return;
                   // Answers 200 in both cases, with a bare JSON boolean. A creation still pending
                   // counts as false.
                   RouteContext::sendJson(res, 200, context.registry.find(name) ? "true" : "false");
               });

    server.Post(R"(/api/schema/root/create/([^/]+))", [&context](const httplib::Request &req,
                                                                 httplib::Response &res) {
        QString name;
        if (!rootWithSchemaName(context, req, res, name))
            return;
        nlohmann::json body;
        if (!RouteContext::objectBody(req, res, body))
            return;
        const auto user = body.find("user");
        const auto password = body.find("password");
        // The type is tested before get<std::string>() because that call throws on a number or
        // null; the end() tests come first since end() must not be dereferenced.
        if (user == body.end() || !user->is_string() || password == body.end() || !password->is_string()) {
            RouteContext::sendError(res, 400, QStringLiteral("Benutzer und Kennwort des Schemas fehlen."));
            return;
        }
        const QString dbUser = QString::fromStdString(user->get<std::string>());
        const QString dbPassword = QString::fromStdString(password->get<std::string>());
        SchemaEntry entry;
        int status = 0;
        QString message;
        // createRootSchema() locks adminMutex itself, so this handler must not hold it.
        if (!createRootSchema(context, name, dbUser, dbPassword, entry, status, message)) {
            RouteContext::sendError(res, status, message);
            return;
        }
        nlohmann::ordered_json answer;
        answer["success"] = true;
        answer["name"] = name.toStdString();
        RouteContext::sendJson(res, 200, answer.dump());
    });

    server.Post(R"(/api/schema/root/destroy/([^/]+))", [&context](const httplib::Request &req,
                                                                  httplib::Response &res) {
        QString name;
        if (!rootWithSchemaName(context, req, res, name))
            return;
        std::lock_guard lock(context.adminMutex);
        SchemaEntry entry;
        // Takes a full copy of the entry, as drop() needs more than the name. A pending creation
        // is not found and gives 404.
        if (!context.registry.find(name, &entry)) {
            RouteContext::sendError(res, 404,
                                    QStringLiteral("Das Schema \"%1\" ist nicht registriert.").arg(name));
            return;
        }
        QString error;
        // The database goes first: if dropping fails, remove() is not reached and the schema stays
        // registered, so the request can be repeated. The other order could leave a database that
        // no entry refers to.
        if (!context.databases.drop(entry, &error) || !context.registry.remove(entry.name, &error)) {
            RouteContext::sendError(
                res, 500,
                QStringLiteral("Das Schema \"%1\" kann nicht gelöscht werden: %2").arg(name, error));
            return;
        }
        res.status = 204;
    });
}

} // namespace ovrak
