/*
 * Decides who may call an endpoint and how much body a request may send, and builds the JSON and
 * error answers. Before a body is read, checkBeforeBody settles its length and, for larger ones,
 * the credentials; the handler then calls requireRoot or resolveSchema, which both end in
 * checkPassword. There the shared throttle counts failures for a client address and an account
 * name, so heldBack has to build the same account name as the sign-in itself. Checks that take a
 * response have already set the answer when they return false, and the caller just returns. Upload
 * routes have to be added before requests are served, as their list is read without a lock.
 */
#include "server/routecontext.h"

#include <QByteArray>
#include <algorithm>
#include <cstdio>
#include <regex>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/password.h"
#include "server/schooldatabase.h"
#include "server/serverconfig.h"

namespace ovrak {

namespace {

// The schema of a path /db/<schema>/...
bool schemaOfPath(const std::string &path, std::string &schema)
{
    // Built once and matched against the whole path: /db/abc/users and /db/abc/ give "abc", while
    // /db/abc without the second slash gives nothing.
    static const std::regex schoolPath(R"(/db/([^/]+)/.*)");
    std::smatch match;
    if (!std::regex_match(path, match, schoolPath))
        return false;
    schema = match[1].str();
    return true;
}

} // namespace

RouteContext::RouteContext(const ServerConfig &cfg, SchemaRegistry &reg, SchoolDatabases &dbs)
    : config(cfg), registry(reg), databases(dbs)
{
    // Hands over the addresses of two members, so this object has to live as long as databases may
    // lock them.
    databases.setSwapLocks(&adminMutex, &accountMutex);
}

bool RouteContext::basicCredentials(const httplib::Request &req, QString &user, QString &password)
{
    return basicCredentials(req.get_header_value("Authorization"), user, password);
}

bool RouteContext::basicCredentials(const std::string &header, QString &user, QString &password)
{
    static const std::string prefix = "Basic ";
    // A header that holds the prefix and nothing after it is refused as well.
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return false;
    // Strict decoding: a character outside the Base64 alphabet makes the whole header invalid
    // instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(header.substr(prefix.size())), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const QString text = QString::fromUtf8(*decoded);
    // Splits at the first colon, since a password may contain more of them: "a:b:c" is the user
    // "a" with the password "b:c". An empty user or password passes here.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    user = text.left(colon);
    password = text.mid(colon + 1);
    return true;
}

QString RouteContext::schoolAccount(const QString &schema, const QString &user)
{
    // Lower case on both sides, because the user is looked up without regard to case: "ABC/Bob"
    // and "abc/bob" have to share one count of failures, or each spelling would get fresh
    // attempts.
    return schema.toLower() + QLatin1Char('/') + user.toLower();
}

bool RouteContext::heldBack(const std::string &client, const std::string &path,
                            const std::string &authorization) const
{
    QString user, password;
    if (!basicCredentials(authorization, user, password))
        return false;
    QString account;
    std::string schema;
    // Root is counted under its plain name, a program user under schema and login, just as
    // checkPassword is called elsewhere. A path segment "%41bc" is decoded to "Abc" and becomes
    // "abc/...". For other names outside /db/ the account stays empty.
    if (isRootName(user))
        account = user;
    else if (schemaOfPath(path, schema)) // the path of the head as sent, not yet decoded
        account = schoolAccount(
            QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray::fromStdString(schema))), user);
    return throttle.waitMs(QString::fromStdString(client), account) > 0;
}

bool RouteContext::isRootName(const QString &user) const
{
    return constantTimeEquals(user.toUtf8(), config.rootUser.toUtf8());
}

bool RouteContext::isRoot(const httplib::Request &req) const
{
    // Sets no answer, but is a full sign-in: a wrong password counts in the throttle as it does in
    // requireRoot.
    QString user, password;
    if (!basicCredentials(req, user, password) || !isRootName(user))
        return false;
    return checkPassword(req, user, password, {config.rootPasswordHash}) == Verdict::Ok;
}

bool RouteContext::requireRoot(const httplib::Request &req, httplib::Response &res) const
{
    QString user, password;
    // A foreign name ends here with a plain 401; it does not reach the throttle and costs no
    // hashing.
    if (!basicCredentials(req, user, password) || !isRootName(user)) {
        sendUnauthorized(res);
        return false;
    }
    const Verdict verdict = checkPassword(req, user, password, {config.rootPasswordHash});
    if (verdict == Verdict::Ok)
        return true;
    sendRefused(req, res, verdict, user);
    return false;
}

// Works in two stages: first the hashes this password was recently verified against, then, if none
// is found, the costly check under the throttle. The indexes in matches refer to positions in
// hashes, so callers can map them back to their rows.
RouteContext::Verdict RouteContext::checkPassword(const httplib::Request &req, const QString &account,
                                                  const QString &password, const QStringList &hashes,
                                                  QList<int> *matches) const
{
    const QString client = QString::fromStdString(req.remote_addr);
    QList<int> found;
    // A password that matched a moment ago costs no hashing and gives a guesser nothing: it
    // passes even while the account is held back.
    for (int i = 0; i < hashes.size(); ++i) {
        if (recentlyVerified(password, hashes[i]))
            found << i;
    }
    // One remembered hash is enough: the remaining ones are then not tried, and matches holds just
    // the remembered ones.
    if (!found.isEmpty()) {
        throttle.succeeded(client, account);
    } else {
        // Asked before any hashing, so a held-back attempt costs little. An admitted attempt has
        // to be reported through finish below, whether it succeeds or not.
        if (!throttle.admit(client, account))
            return Verdict::Throttled;
        bool checked = false;
        for (int i = 0; i < hashes.size(); ++i) {
            // An empty hash is skipped but keeps its index: for {"", h} a match with h is reported
            // as 1.
            if (hashes[i].isEmpty())
                continue;
            checked = true;
            if (verifyPassword(password, hashes[i]))
                found << i;
        }
        // Reached when the list is empty or holds nothing but empty hashes; the time taken then
        // does not tell that the account is unknown or has no password.
        if (!checked)
            spendFailedCheck(password);
        throttle.finish(client, account, !found.isEmpty());
    }
    if (matches)
        *matches = found;
    return found.isEmpty() ? Verdict::Wrong : Verdict::Ok;
}

void RouteContext::sendRefused(const httplib::Request &req, httplib::Response &res, Verdict verdict,
                               const QString &account) const
{
    if (verdict != Verdict::Throttled) {
        sendUnauthorized(res);
        return;
    }
    // Rounds up to whole seconds, so that a client that obeys does not come back too early: 1500
    // ms give (1500 + 999) / 1000 = 2. The wait may have run out since the refusal; 0 ms then
    // still give 1.
    const qint64 seconds =
        std::max<qint64>(1, (throttle.waitMs(QString::fromStdString(req.remote_addr), account) + 999) / 1000);
    sendError(res, 429,
              QStringLiteral("Zu viele fehlgeschlagene Anmeldungen. Bitte in %1 Sekunden erneut versuchen.")
                  .arg(seconds));
    res.set_header("Retry-After", std::to_string(seconds));
}

// Goes from cheap to costly: name, registry, credentials, and only then the school database. entry
// is filled before the sign-in is checked, so callers may rely on entry and caller only when the
// result is true.
bool RouteContext::resolveSchema(const httplib::Request &req, httplib::Response &res, const std::string &name,
                                 SchemaEntry &entry, Caller &caller, int neededRight) const
{
    const QString schema = QString::fromStdString(name);
    if (!isValidSchemaName(schema)) {
        sendError(res, 400, QStringLiteral("Ungültiger Schemaname."));
        return false;
    }
    if (!registry.find(schema, &entry)) {
        sendError(res, 404, QStringLiteral("Das Schema \"%1\" ist nicht registriert.").arg(schema));
        return false;
    }
    QString user, password;
    if (!basicCredentials(req, user, password)) {
        sendUnauthorized(res);
        return false;
    }
    // Root is settled without opening the school database, so it gets through even when that
    // database cannot be opened. userId stays -1, as root has no row there.
    if (isRootName(user)) {
        const Verdict verdict = checkPassword(req, user, password, {config.rootPasswordHash});
        if (verdict != Verdict::Ok) {
            sendRefused(req, res, verdict, user);
            return false;
        }
        caller = Caller{Caller::Root, user, -1, true};
        return true;
    }

    db::Connection c;
    QString error;
    if (!databases.open(entry, c, &error)) {
        sendError(res, 500,
                  QStringLiteral("Die Datenbank \"%1\" kann nicht geöffnet werden.").arg(entry.name));
        return false;
    }
    db::ResultSet rs;
    // Names that differ only in case can give several rows; the password then decides which one is
    // meant, and the order by ID makes the choice repeatable.
    const bool ok =
        c.select(QStringLiteral("SELECT ID, Benutzername, PasswordHash, IstAdmin FROM V_BenutzerDetails "
                                "WHERE Typ IN (0,1) AND LOWER(Benutzername) = LOWER(?) ORDER BY ID"),
                 rs, {user});
    if (!ok) {
        sendError(res, 500, QStringLiteral("Die Benutzer der Datenbank können nicht gelesen werden."));
        return false;
    }
    // A user without a stored hash has no password that could be checked: never let in, also not
    // with an empty password. An unknown name costs the same work as a wrong password.
    QStringList hashes;
    // Appends one entry for each row, also an empty one: the indexes in matches are used on
    // rs.rows below, and leaving out a row would sign in the wrong user.
    for (const QVariantList &row : std::as_const(rs.rows))
        hashes << row.value(2).toString();
    const QString account = schoolAccount(entry.name, user);
    QList<int> matches;
    const Verdict verdict = checkPassword(req, account, password, hashes, &matches);
    if (verdict != Verdict::Ok) {
        sendRefused(req, res, verdict, account);
        return false;
    }
    // Verdict::Ok guarantees at least one match, so first() is valid. With several matches the
    // lowest index, and so the lowest ID, wins.
    const QVariantList &row = rs.rows.at(matches.first());
    // Takes the login as stored, not as typed. A NULL in IstAdmin converts to 0 and gives no
    // administrator.
    caller =
        Caller{Caller::ProgramUser, row.value(1).toString(), row.value(0).toInt(), row.value(3).toInt() != 0};
    if (neededRight == AnyUser || caller.isAdmin)
        return true;
    // Only positive numbers name a right. AdminOnly (-1) skips the query and ends in the 403; a
    // result that is no number counts as 0 and refuses too.
    if (neededRight > 0) {
        const QVariant has = c.scalar(QStringLiteral("SELECT COUNT(*) FROM V_Benutzerkompetenzen "
                                                     "WHERE Benutzer_ID = ? AND Kompetenz_ID = ?"),
                                      {caller.userId, neededRight});
        if (has.toInt() > 0)
            return true;
    }
    sendError(res, 403, QStringLiteral("Dazu fehlt dem Benutzer \"%1\" die Berechtigung.").arg(caller.login));
    return false;
}

void RouteContext::addUploadRoute(const std::string &pattern)
{
    // The text is matched as a regular expression against the whole request path in
    // checkBeforeBody.
    m_uploadRoutes.emplace_back(pattern);
}

// Settles the length first, then the limit, then the credentials. bodyLimit is set only once the
// length headers have passed, so it means nothing after an earlier refusal.
bool RouteContext::checkBeforeBody(const httplib::Request &req, httplib::Response &res,
                                   std::uint64_t &bodyLimit) const
{
    const auto refuse = [&res](int status, const QString &message) {
        sendError(res, status, message);
        return false;
    };
    const std::size_t lengths = req.get_header_value_count("Content-Length");
    const bool chunked = req.has_header("Transfer-Encoding");
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < lengths; ++i) {
        const std::string text = req.get_header_value("Content-Length", i);
        std::uint64_t value = 0;
        // Up to 19 digits fit into 64 bits without overflow, so stoull cannot throw here. Signs,
        // blanks and lists such as "5, 5" fail the digit test.
        const bool digits =
            !text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string::npos;
        if (digits)
            value = std::stoull(text);
        // Repeated headers pass if their values agree: 5 and 5 are accepted, 5 and 6 are refused.
        if (!digits || (i > 0 && value != length))
            return refuse(400, QStringLiteral("Die Längenangabe der Anfrage ist ungültig."));
        length = value;
    }
    // Two ways of telling where the body ends can be read apart by two parties: never guess.
    if (chunked && (lengths > 0 || req.get_header_value_count("Transfer-Encoding") > 1 ||
                    QString::fromStdString(req.get_header_value("Transfer-Encoding")).trimmed().toLower() !=
                        QLatin1String("chunked")))
        return refuse(400, QStringLiteral("Die Längenangaben der Anfrage widersprechen sich."));
    // "Content-Length: 0" counts as no body, so a GET that sends it is still accepted.
    const bool hasBody = chunked || length > 0;
    if (hasBody && (req.method == "GET" || req.method == "HEAD"))
        return refuse(400, QStringLiteral("Eine Abfrage mit %1 trägt keinen Inhalt.")
                               .arg(QString::fromStdString(req.method)));

    const bool upload =
        req.method == "POST" && hasBody &&
        std::any_of(m_uploadRoutes.begin(), m_uploadRoutes.end(),
                    [&req](const std::string &p) { return std::regex_match(req.path, std::regex(p)); });
    // Set before the return for requests without a body, so that every true result leaves a valid
    // limit.
    bodyLimit = upload ? config.maxUploadBytes : kMaxJsonBody;
    if (!hasBody)
        return true;
    QString user, password;
    if (!basicCredentials(req, user, password)) {
        sendUnauthorized(res);
        return false;
    }
    // Says nothing about a chunked body, whose length is still 0 here; that one is bounded by the
    // bodyLimit handed back.
    if (length > bodyLimit)
        return refuse(
            413,
            QStringLiteral("Der Inhalt der Anfrage ist größer als die erlaubten %1 Bytes.").arg(bodyLimit));
    // Upload routes check before they read; small bodies cost less than a second hash.
    if (upload || (!chunked && length <= kSmallBody))
        return true;
    std::string schema;
    if (schemaOfPath(req.path, schema)) {
        SchemaEntry entry;
        Caller caller;
        // Any valid sign-in will do at this point; entry and caller are thrown away, and the route
        // asks for its own right later.
        return resolveSchema(req, res, schema, entry, caller, AnyUser);
    }
    if (isRoot(req))
        return true;
    sendUnauthorized(res);
    return false;
}

bool RouteContext::resolveSchema(const httplib::Request &req, httplib::Response &res, SchemaEntry &entry,
                                 Caller &caller, int neededRight) const
{
    // req.matches is filled when the server picks a route, so this form works only inside a
    // handler whose pattern has a group; checkBeforeBody takes the name from the path instead.
    return resolveSchema(req, res, req.matches[1].str(), entry, caller, neededRight);
}

bool RouteContext::openSchool(const SchemaEntry &entry, db::Connection &c, httplib::Response &res) const
{
    if (databases.open(entry, c))
        return true;
    sendError(res, 500, QStringLiteral("Die Datenbank kann nicht geöffnet werden."));
    return false;
}

bool RouteContext::objectBody(const httplib::Request &req, httplib::Response &res, nlohmann::json &body)
{
    // With exceptions off, broken or empty input gives a discarded value instead of a throw. Valid
    // JSON that is no object, such as [1], is refused as well. body is overwritten either way.
    body = nlohmann::json::parse(req.body, nullptr, false);
    if (!body.is_discarded() && body.is_object())
        return true;
    sendError(res, 400, QStringLiteral("Der Inhalt der Anfrage ist kein gültiges JSON-Objekt."));
    return false;
}

void RouteContext::sendJson(httplib::Response &res, int status, const std::string &json)
{
    res.status = status;
    res.set_content(json, "application/json; charset=utf-8");
}

void RouteContext::sendError(httplib::Response &res, int status, const QString &message)
{
    // The ordered type keeps "success" ahead of "message"; the plain one would sort the keys.
    nlohmann::ordered_json body;
    body["success"] = false;
    body["message"] = message.toStdString();
    sendJson(res, status, body.dump());
}

void RouteContext::sendSuccess(httplib::Response &res)
{
    nlohmann::ordered_json body;
    body["success"] = true;
    sendJson(res, 200, body.dump());
}

void RouteContext::sendUnauthorized(httplib::Response &res)
{
    res.status = 401;
    // The header makes clients ask for credentials; the charset matches basicCredentials, which
    // reads them as UTF-8.
    res.set_header("WWW-Authenticate", "Basic realm=\"ovrak-server\", charset=\"UTF-8\"");
    res.body.clear();
}

std::string escapeForLog(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Through unsigned char, because bytes from 0x80 on may be negative as char and would pass
        // for control characters; this way UTF-8 text stays readable.
        const auto byte = static_cast<unsigned char>(ch);
        // Doubled so that escapes stay unambiguous: a real line break becomes \x0a, while those
        // four characters typed by a client become \\x0a.
        if (ch == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7f) {
            // Room for the backslash, the x, two hex digits and the closing zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace ovrak
