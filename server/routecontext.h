#pragma once

// What every group of endpoints shares: settings, registry, databases, authentication and
// the answer helpers. Each group registers its routes in a file of its own (routes_*.cpp).

#include <QString>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "server/loginthrottle.h"
#include "server/schemaregistry.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace db {
class Connection;
} // namespace db

namespace ovrak {

struct ServerConfig;
class SchoolDatabases;

// Who a request authenticated as.
struct Caller
{
    enum Kind { Nobody, Root, ProgramUser };
    Kind kind = Nobody;
    QString login;
    int userId = -1;
    bool isAdmin = false;
};

class RouteContext
{
public:
    RouteContext(const ServerConfig &config, SchemaRegistry &registry, SchoolDatabases &databases);

    const ServerConfig &config;
    SchemaRegistry &registry;
    SchoolDatabases &databases;
    std::mutex adminMutex;   // creation, deletion, initialisation and restore run one at a time
    std::mutex accountMutex; // changes of user accounts run one at a time

    // The credentials of an HTTP basic "Authorization" header; false when there are none.
    static bool basicCredentials(const httplib::Request &req, QString &user, QString &password);
    static bool basicCredentials(const std::string &header, QString &user, QString &password);
    // The account a sign-in of the user into the school database of the schema checks.
    static QString schoolAccount(const QString &schema, const QString &user);
    // True when the credentials of a request (the value of its "Authorization" header) would be
    // held back now after failed sign-ins, for the client or for the account they name. No
    // password is checked.
    bool heldBack(const std::string &client, const std::string &path, const std::string &authorization) const;

    // Root is decided by the user name first: other names cost no check of the root password.
    bool isRootName(const QString &user) const;
    bool isRoot(const httplib::Request &req) const;
    // Root only; on false the answer (401, or 429 while failed attempts are held back) is set.
    bool requireRoot(const httplib::Request &req, httplib::Response &res) const;

    // Checks a password of an account (a name unique across the server, e.g. "<schema>/<login>")
    // against its stored hashes, held back by the throttle after repeated failures. Without a
    // usable hash it spends the work of a failed check. matches receives the indexes that match.
    enum class Verdict { Ok, Wrong, Throttled };
    Verdict checkPassword(const httplib::Request &req, const QString &account, const QString &password,
                          const QStringList &hashes, QList<int> *matches = nullptr) const;
    // 401, or 429 with the wait for a throttled client or account.
    void sendRefused(const httplib::Request &req, httplib::Response &res, Verdict verdict,
                     const QString &account) const;

    mutable LoginThrottle throttle;

    // What a program user needs for a call: any valid sign-in, the administrator flag, or the
    // administrator flag or a right of that number.
    static constexpr int AnyUser = 0;
    static constexpr int AdminOnly = -1;

    // For the paths /db/<schema>/...: checks the name (400), finds the schema (404) and
    // authenticates root or a program user of the school database (401; a user without the
    // needed right gets 403). On false the answer is already set.
    bool resolveSchema(const httplib::Request &req, httplib::Response &res, const std::string &name,
                       SchemaEntry &entry, Caller &caller, int neededRight) const;
    // The same for the schema named by the first part of the path pattern.
    bool resolveSchema(const httplib::Request &req, httplib::Response &res, SchemaEntry &entry,
                       Caller &caller, int neededRight) const;

    // Read before any body: a body on GET or HEAD and length headers that contradict each other
    // (400), a body over its limit (413) and a body without credentials (401; larger bodies have
    // their credentials verified) are refused. On false the answer is set and the connection is
    // to be closed, its body unread; otherwise bodyLimit is what the body may take.
    bool checkBeforeBody(const httplib::Request &req, httplib::Response &res, std::uint64_t &bodyLimit) const;
    // POST routes whose body is a file streamed to disk; they check the caller themselves
    // before they read it, and take up to the configured upload size.
    void addUploadRoute(const std::string &pattern);
    static constexpr std::uint64_t kMaxJsonBody = 1024 * 1024;
    // Bodies up to this size are read before their password is verified by the route.
    static constexpr std::uint64_t kSmallBody = 64 * 1024;

    // Opens the school database of the schema; on false the answer (500) is already set.
    bool openSchool(const SchemaEntry &entry, db::Connection &c, httplib::Response &res) const;
    // The request body as a JSON object; on false the answer (400) is already set.
    static bool objectBody(const httplib::Request &req, httplib::Response &res, nlohmann::json &body);

    static void sendJson(httplib::Response &res, int status, const std::string &json);
    static void sendError(httplib::Response &res, int status, const QString &message);
    static void sendUnauthorized(httplib::Response &res);
    // 200 with {"success": true}.
    static void sendSuccess(httplib::Response &res);

private:
    std::vector<std::string> m_uploadRoutes; // path patterns
};

// Client text for a log line: control characters and the backslash as escapes, so that a line
// break in a path cannot forge a line of its own.
std::string escapeForLog(std::string_view text);

// Creates and registers an empty school schema for root, its database user and password checked
// as on creation; on false status and message are the answer.
bool createRootSchema(RouteContext &context, const QString &name, const QString &dbUser,
                      const QString &dbPassword, SchemaEntry &made, int &status, QString &message);

// Route groups.
void registerStatusRoutes(httplib::Server &server, RouteContext &context);
void registerSchemaRoutes(httplib::Server &server, RouteContext &context);
void registerBackupRoutes(httplib::Server &server, RouteContext &context);
void registerSchoolRoutes(httplib::Server &server, RouteContext &context);
void registerConfigRoutes(httplib::Server &server, RouteContext &context);
void registerEmailRoutes(httplib::Server &server, RouteContext &context);
void registerUserRoutes(httplib::Server &server, RouteContext &context);
void registerCatalogueRoutes(httplib::Server &server, RouteContext &context);
void registerReportingRoutes(httplib::Server &server, RouteContext &context);
void registerResubmissionRoutes(httplib::Server &server, RouteContext &context);
// The file in which a schema's resubmissions are kept.
QString resubmissionFile(const QString &dataFolder, const QString &schema);
void registerRootImportRoutes(httplib::Server &server, RouteContext &context);

} // namespace ovrak
