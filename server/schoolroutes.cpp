// Initialisation of a new school in a created schema.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/routecontext.h"
#include "server/schooldatabase.h"
#include "server/schoolinit.h"

namespace ovrak {

// Registers the POST route that turns an opened, empty schema into a school. The checks that need
// no database come first: administrator rights, then the six-digit number from the second path
// part. After that the school rows are written, the number is entered in the registry and the
// first account is made. A failing step sends its own answer and returns, so the steps after it
// don't run.
void registerSchoolRoutes(httplib::Server &server, RouteContext &context)
{
    server.Post(R"(/db/([^/]+)/schule/init/([^/]+))", [&context](const httplib::Request &req,
                                                                 httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, entry, caller, RouteContext::AdminOnly))
            return;
        int schulNr = 0;
        if (!isValidSchulNr(QString::fromStdString(req.matches[2].str()), &schulNr)) {
            RouteContext::sendError(res, 400,
                                    QStringLiteral("Ungültige Schulnummer: sechs Ziffern erwartet."));
            return;
        }
        // Held until the handler returns, so a second initialisation waits here until this one has
        // finished its database work and its registry entry.
        std::lock_guard lock(context.adminMutex);
        db::Connection c;
        QString error;
        if (!context.databases.open(entry, c, &error)) {
            RouteContext::sendError(res, 500, error);
            return;
        }
        if (!initialiseSchool(c, schulNr, &error)) {
            RouteContext::sendError(
                res, 409,
                QStringLiteral("Fehler beim Initialisieren der Schulnr. %1: %2").arg(schulNr).arg(error));
            return;
        }
        // Comes after the school rows, so the registry doesn't name a number the database refused.
        // If this step fails the rows stay, and the same call can be repeated because
        // initialiseSchool() adds nothing the second time.
        if (!context.registry.setSchulNr(entry.name, schulNr, &error)) {
            RouteContext::sendError(res, 500, error);
            return;
        }
        // A new schema has no program user, so nobody could sign in: the first administrator is
        // made here, and its one-time password goes back in this answer only.
        QString firstPassword;
        {
            // Taken while adminMutex is already held; code that needs both must lock them in this
            // order, or two requests can block each other.
            std::lock_guard accounts(context.accountMutex);
            if (!createFirstAdministrator(c, firstPassword, &error)) {
                RouteContext::sendError(res, 500, error);
                return;
            }
        }
        nlohmann::ordered_json answer;
        answer["success"] = true;
        answer["schulNr"] = schulNr;
        // Empty when the database already had users; the answer then holds just "success" and
        // "schulNr".
        if (!firstPassword.isEmpty()) {
            answer["benutzer"] = "Admin";
            answer["kennwort"] = firstPassword.toStdString();
        }
        RouteContext::sendJson(res, 200, answer.dump());
    });
}

} // namespace ovrak
