// Status, server version and minimum client version: answered without credentials.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/routecontext.h"
#include "server/serverconfig.h"

namespace ovrak {

void registerStatusRoutes(httplib::Server &server, RouteContext &context)
{
    server.Get("/status/alive", [](const httplib::Request &, httplib::Response &res) {
        RouteContext::sendJson(res, 200, "true");
    });
    // Both versions travel as JSON strings; the client removes the double quotes.
    server.Get("/status/version", [&context](const httplib::Request &, httplib::Response &res) {
        RouteContext::sendJson(res, 200, nlohmann::json(context.config.serverVersion.toStdString()).dump());
    });
    server.Get("/status/tessil/minversion", [&context](const httplib::Request &, httplib::Response &res) {
        RouteContext::sendJson(res, 200,
                               nlohmann::json(context.config.minClientVersion.toStdString()).dump());
    });
}

} // namespace ovrak
