/*
 * Runs the HTTPS server from preparing its data folder to joining its listener thread. start()
 * readies the folder, TLS files, registry and databases, then configures the httplib server, binds
 * its port and leaves the accept loop to a background thread. The route handlers and the accessors
 * work on the same registry, databases and context, which live as long as the OvrakServer. stop()
 * undoes only the server and its thread, so the object can be started again.
 */
#include "server/ovrakserver.h"

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <thread>

#include <httplib.h>

#include "server/guardedserver.h"
#include "server/privatefiles.h"
#include "server/routecontext.h"
#include "server/schemaregistry.h"
#include "server/schemaupgrade.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"
#include "server/tlscertificate.h"

namespace ovrak {

// The order of the members matters: they are initialised as declared, and databases takes
// registry, while context takes config, registry and databases.
struct OvrakServer::Private
{
    explicit Private(const ServerConfig &cfg)
        : config(cfg), registry(cfg.dataFolder), databases(registry, cfg.mariadb),
          context(config, registry, databases)
    {
        databases.setRestoreLimits(cfg.restoreLimits);
    }

    // A copy, so later changes to the caller's object reach neither start() nor config().
    ServerConfig config;
    SchemaRegistry registry;
    SchoolDatabases databases;
    RouteContext context;
    TlsFiles tls;
    std::unique_ptr<GuardedHttpsServer> server;
    std::thread listener;
    int port = 0;
};

OvrakServer::OvrakServer(const ServerConfig &config) : d(std::make_unique<Private>(config)) {}

OvrakServer::~OvrakServer()
{
    // Destroying a std::thread that is still joinable ends the process, so the listener is joined
    // before d goes.
    stop();
}

bool OvrakServer::start(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A set pointer means "started". Every failure after its creation resets it, so that start()
    // can be tried again.
    if (d->server)
        return fail(QStringLiteral("Der Server läuft bereits."));
    // An existing folder is set to mode 0700 too, not just a new one.
    if (d->config.dataFolder.isEmpty() || !makePrivateFolder(d->config.dataFolder))
        return fail(
            QStringLiteral("Der Datenordner \"%1\" kann nicht angelegt werden.").arg(d->config.dataFolder));
    // Nothing a request left behind (a crash, a killed server) survives a start.
    clearTemporaryFiles(d->config.dataFolder);
    QString why;
    if (!ensureTlsFiles(d->config.dataFolder, d->tls, &why))
        return fail(why);
    if (!d->registry.load(&why))
        return fail(why);
    // A creation cut off by a crash must not block its name; without the database server now,
    // the next creation of that name clears it.
    if (!d->databases.clearInterruptedCreations({}, &why))
        std::fprintf(stderr, "ovrak-server: %s\n", escapeForLog(why.toStdString()).c_str());
    // Needs the loaded registry, and runs before the port is bound, so no request arrives during
    // the upgrade.
    upgradeRegisteredDatabases(d->registry, d->databases);

    d->server = std::make_unique<GuardedHttpsServer>(
        d->config.limits,
        [this](const std::string &client, const std::string &path, const std::string &authorization) {
            return d->context.heldBack(client, path, authorization);
        });
    std::string tlsError;
    if (!d->server->useCertificate(QFile::encodeName(d->tls.certificate).toStdString(),
                                   QFile::encodeName(d->tls.key).toStdString(), &tlsError)) {
        d->server.reset();
        return fail(QStringLiteral("Zertifikat oder Schlüssel in \"%1\" sind unbrauchbar (%2).")
                        .arg(d->config.dataFolder, QString::fromStdString(tlsError)));
    }
    httplib::Server &s = *d->server;
    // Each route's own limit is set before its body is read (see below); this one is the largest.
    s.set_payload_max_length(std::max<std::uint64_t>(d->config.maxUploadBytes, RouteContext::kMaxJsonBody));
    // Answers go out at once instead of waiting for the client's delayed acknowledgement.
    s.set_tcp_nodelay(true);
    // Lengths, credentials and size limits come from the head, before any body is read; a
    // client that asks before it sends ("Expect: 100-continue") gets the refusal instead.
    const auto refuseEarly = [this](const httplib::Request &req, httplib::Response &res) {
        std::uint64_t bodyLimit = 0;
        if (d->context.checkBeforeBody(req, res, bodyLimit)) {
            GuardedHttpsServer::limitBody(bodyLimit);
            return false;
        }
        // The body of a refused request is still unread. On a connection kept open, its bytes
        // would be taken for the next request.
        res.set_header("Connection", "close");
        GuardedHttpsServer::closeAfterAnswer();
        return true;
    };
    s.set_pre_routing_handler([refuseEarly](const httplib::Request &req, httplib::Response &res) {
        return refuseEarly(req, res) ? httplib::Server::HandlerResponse::Handled
                                     : httplib::Server::HandlerResponse::Unhandled;
    });
    // httplib sends the returned status: 100 invites the body, another one is the refusal. A
    // request let through here meets the same check again in the pre-routing handler.
    s.set_expect_100_continue_handler([refuseEarly](const httplib::Request &req, httplib::Response &res) {
        return refuseEarly(req, res) ? res.status : 100;
    });
    if (d->config.logRequests) {
        // Method, path and status only: credentials and bodies never reach the log.
        s.set_logger([](const httplib::Request &req, const httplib::Response &res) {
            std::fprintf(stderr, "ovrak-server: %s %s -> %d\n", escapeForLog(req.method).c_str(),
                         escapeForLog(req.path).c_str(), res.status);
        });
    }
    // The exception itself is dropped; the client learns only that the request failed.
    s.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        RouteContext::sendError(res, 500, QStringLiteral("Interner Fehler des Servers."));
    });
    // Routes are registered before listening starts. httplib tries patterns in this order, so the
    // earlier one wins where two match the same path.
    registerStatusRoutes(s, d->context);
    registerSchemaRoutes(s, d->context);
    registerBackupRoutes(s, d->context);
    registerSchoolRoutes(s, d->context);
    registerConfigRoutes(s, d->context);
    registerEmailRoutes(s, d->context);
    registerUserRoutes(s, d->context);
    registerCatalogueRoutes(s, d->context);
    registerReportingRoutes(s, d->context);
    registerResubmissionRoutes(s, d->context);
    registerRootImportRoutes(s, d->context);

    const std::string host = d->config.host.toStdString();
    if (d->config.port > 0) {
        if (!s.bind_to_port(host.c_str(), d->config.port)) {
            d->server.reset();
            return fail(
                QStringLiteral("Port %1 auf %2 ist nicht frei.").arg(d->config.port).arg(d->config.host));
        }
        d->port = d->config.port;
    } else {
        // With port 0 the system picks one: if it chooses 49731, port() returns 49731 while
        // config().port stays 0.
        d->port = s.bind_to_any_port(host.c_str());
        if (d->port <= 0) {
            d->server.reset();
            return fail(QStringLiteral("Kein freier Port auf %1.").arg(d->config.host));
        }
    }
    d->server->widenBacklog();
    // The socket is already bound, so a taken port was reported by start() itself and not lost in
    // the thread.
    d->listener = std::thread([this] { d->server->listen_after_bind(); });
    return true;
}

// The order counts: shutdown() makes the accept loop return, join() waits for that, and only then
// may the server object the thread uses be destroyed. A second call finds nothing to do.
void OvrakServer::stop()
{
    if (d->server)
        d->server->shutdown();
    if (d->listener.joinable())
        d->listener.join();
    d->server.reset();
}

// Returns at once when nothing was started. The server object remains afterwards, so start()
// refuses until stop() has run.
void OvrakServer::wait()
{
    if (d->listener.joinable())
        d->listener.join();
}

int OvrakServer::port() const
{
    return d->port;
}

QString OvrakServer::certificateFile() const
{
    return d->tls.certificate;
}

const ServerConfig &OvrakServer::config() const
{
    return d->config;
}

SchemaRegistry &OvrakServer::registry()
{
    return d->registry;
}

SchoolDatabases &OvrakServer::databases()
{
    return d->databases;
}

LoginThrottle &OvrakServer::loginThrottle()
{
    return d->context.throttle;
}

} // namespace ovrak
