// The state's catalogue documents (public) and the lists below /db/<schema>/ (signed-in users).

#include <memory>

#include <httplib.h>

#include "server/cataloguedata.h"
#include "server/routecontext.h"
#include "server/serverconfig.h"

namespace ovrak {

void registerCatalogueRoutes(httplib::Server &server, RouteContext &context)
{
    // Shared by copies in the handlers, which run after this function has returned; context is
    // captured by reference and must outlive them.
    auto data = std::make_shared<CatalogueData>(context.config.dataFolder);

    server.Get(R"(/types/([^/]+)\.json)", [data](const httplib::Request &req, httplib::Response &res) {
        QByteArray document;
        if (!data->typeDocument(QString::fromStdString(req.matches[1].str()), document)) {
            RouteContext::sendError(res, 404, QStringLiteral("Der Katalog ist nicht vorhanden."));
            return;
        }
        RouteContext::sendJson(res, 200, document.toStdString());
    });

    // One route for each known path. httplib matches the whole request path, so
    // tessil3/pruefungsordnungen does not catch tessil3/pruefungsordnungen/optionen, and the order
    // of registration does not matter.
    for (const QString &path : CatalogueData::listPaths()) {
        const std::string pattern = "/db/([^/]+)/" + path.toStdString();
        server.Get(pattern, [data, path, &context](const httplib::Request &req, httplib::Response &res) {
            SchemaEntry entry;
            Caller caller;
            // The caller is settled before the list is read; on false the handler adds no answer
            // of its own.
            if (!context.resolveSchema(req, res, entry, caller, RouteContext::AnyUser))
                return;
            QByteArray list;
            if (!data->list(path, list)) {
                RouteContext::sendError(res, 404, QStringLiteral("Die Liste ist nicht vorhanden."));
                return;
            }
            RouteContext::sendJson(res, 200, list.toStdString());
        });
    }
}

} // namespace ovrak
