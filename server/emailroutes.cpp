// The school's SMTP server and the signed-in user's mail account.

#include <optional>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "core/rest/passwordcipher.h"
#include "server/routecontext.h"
#include "server/schooldatabase.h"
#include "server/useremail.h"

namespace ovrak {

namespace {

constexpr int kMaxText = 255;

// A string member when present: false (and 400) for a member of another type or too long.
bool optionalText(const nlohmann::json &body, const char *name, int maxLength, std::optional<QString> &out,
                  httplib::Response &res)
{
    // A null member counts as absent and leaves out unset, which the PATCH handlers read as "keep
    // the column". So {"host": null} changes nothing, while {"host": ""} stores an empty host.
    const auto it = body.find(name);
    if (it == body.end() || it->is_null())
        return true;
    // The type is tested first because get<std::string>() throws on any other type. A maxLength of
    // 0 switches the length test off, as for the signature; with 255, a text of 256 UTF-16 units
    // gets the 400.
    if (!it->is_string() ||
        (maxLength > 0 && QString::fromStdString(it->get<std::string>()).size() > maxLength)) {
        RouteContext::sendError(res, 400,
                                QStringLiteral("Ungültiger Wert für \"%1\".").arg(QLatin1String(name)));
        return false;
    }
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

// Like optionalText, for flags: only JSON true and false pass, while 1, 0 or "true" get a 400
// instead of being converted.
bool optionalBool(const nlohmann::json &body, const char *name, std::optional<bool> &out,
                  httplib::Response &res)
{
    const auto it = body.find(name);
    if (it == body.end() || it->is_null())
        return true;
    if (!it->is_boolean()) {
        RouteContext::sendError(res, 400,
                                QStringLiteral("Ungültiger Wert für \"%1\".").arg(QLatin1String(name)));
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool programUser(const Caller &caller, httplib::Response &res)
{
    if (caller.kind == Caller::ProgramUser)
        return true;
    RouteContext::sendError(res, 403, QStringLiteral("E-Mail-Daten gibt es nur für Programmbenutzer."));
    return false;
}

} // namespace

// Keeps the stored SMTP password readable when the login or the program password changes, since
// both go into its encryption. The text is decrypted with the old pair and encrypted with the new
// one; if that fails, or oldPassword is null, the column is cleared. The result is false only when
// the UPDATE fails, so a cleared password still counts as success.
bool followSmtpPassword(db::Connection &c, int userId, const QString *oldPassword, const QString &oldLogin,
                        const QString &newPassword, const QString &newLogin)
{
    const QString stored =
        c.scalar(QStringLiteral("SELECT SMTPPassword FROM Benutzer_Email WHERE Benutzer_ID = ?"), {userId})
            .toString();
    // No row, NULL and an empty text all end here: there is nothing to convert, and no row is
    // created.
    if (stored.isEmpty())
        return true;
    rest::TChilkatHandler cipher;
    QString plain;
    QString encrypted;
    // The pointer is checked before it is dereferenced, and EncryptString needs the plain text
    // that DecryptString fills in. If this UPDATE fails, its false is returned and the clearing
    // below is not tried.
    if (oldPassword && cipher.DecryptString(*oldPassword, oldLogin, stored, plain) &&
        cipher.EncryptString(newPassword, newLogin, plain, encrypted))
        return c.execute(QStringLiteral("UPDATE Benutzer_Email SET SMTPPassword = ? WHERE Benutzer_ID = ?"),
                         {encrypted, userId});
    return c.execute(QStringLiteral("UPDATE Benutzer_Email SET SMTPPassword = NULL WHERE Benutzer_ID = ?"),
                     {userId});
}

// Opens no transaction of its own, and the second DELETE runs only if the first succeeded. A
// caller that needs both or neither has to wrap the call in a transaction.
bool removeUserData(db::Connection &c, int userId)
{
    return c.execute(QStringLiteral("DELETE FROM Benutzer_Email WHERE Benutzer_ID = ?"), {userId}) &&
           c.execute(QStringLiteral("DELETE FROM Client_Konfiguration_Benutzer WHERE Benutzer_ID = ?"),
                     {userId});
}

// The handlers run after this function has returned and hold context by reference, so it has to
// outlive the server's request handling. Helpers such as optionalText write the error answer
// themselves, which is why a handler just returns when one gives false.
void registerEmailRoutes(httplib::Server &server, RouteContext &context)
{
    static const char *smtpPath = R"(/db/([^/]+)/email/smtp/server/konfiguration)";
    static const char *userPath = R"(/db/([^/]+)/benutzer/angemeldet/daten/email)";

    // Every user sends mail through the school's server; only administrators change it.
    server.Get(smtpPath, [&context](const httplib::Request &req, httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, entry, caller, RouteContext::AnyUser))
            return;
        db::Connection c;
        if (!context.openSchool(entry, c, res))
            return;
        db::ResultSet rs;
        if (!c.select(QStringLiteral("SELECT Host, Port, UseStartTLS, UseTLS FROM EMail_SMTP_Konfiguration "
                                     "WHERE ID = 1"),
                      rs)) {
            RouteContext::sendError(res, 500,
                                    QStringLiteral("Die SMTP-Einstellungen können nicht gelesen werden."));
            return;
        }
        // value(0) on an empty result gives an empty list, whose elements convert to "" and 0.
        // Without a settings row the answer is therefore 200 with host "", port 0 and both flags
        // false.
        const QVariantList row = rs.rows.value(0);
        nlohmann::ordered_json answer;
        answer["host"] = row.value(0).toString().toStdString();
        answer["port"] = row.value(1).toInt();
        answer["useStartTLS"] = row.value(2).toInt() != 0;
        answer["useTLS"] = row.value(3).toInt() != 0;
        RouteContext::sendJson(res, 200, answer.dump());
    });

    server.Patch(smtpPath, [&context](const httplib::Request &req, httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, entry, caller, RouteContext::AdminOnly))
            return;
        nlohmann::json body;
        if (!RouteContext::objectBody(req, res, body))
            return;
        // All members are checked before the database is opened, so one bad value changes nothing.
        // The || chain stops at the first failure and so sends a single error answer.
        std::optional<QString> host;
        std::optional<bool> startTls, tls;
        if (!optionalText(body, "host", kMaxText, host, res) ||
            !optionalBool(body, "useStartTLS", startTls, res) || !optionalBool(body, "useTLS", tls, res))
            return;
        std::optional<int> port;
        if (const auto it = body.find("port"); it != body.end() && !it->is_null()) {
            // An unsigned number too large for long long turns negative in the conversion
            // (18446744073709551615 becomes -1) and is caught by the test for < 0, so the cast to
            // int below can't overflow. 0 and 65535 both pass.
            if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 65535) {
                RouteContext::sendError(res, 400, QStringLiteral("Ungültiger SMTP-Port."));
                return;
            }
            port = int(it->get<long long>());
        }
        db::Connection c;
        if (!context.openSchool(entry, c, res))
            return;
        db::Transaction t(c);
        // An UPDATE changes nothing without a row, so the row with ID 1 is created first if it is
        // missing, in the same transaction as the updates. Its TLS flags stay 0 unless the request
        // sets them.
        const bool exists =
            c.scalar(QStringLiteral("SELECT COUNT(*) FROM EMail_SMTP_Konfiguration WHERE ID = 1")).toInt() >
            0;
        bool ok = exists ||
                  c.execute(QStringLiteral("INSERT INTO EMail_SMTP_Konfiguration (ID, UseStartTLS, UseTLS) "
                                           "VALUES (1, 0, 0)"));
        // Once one UPDATE has failed, ok stays false and later calls do nothing. The column name
        // goes into the SQL text and must be a literal from this code; the value is bound.
        auto set = [&](const char *column, const QVariant &value) {
            ok = ok && c.execute(QStringLiteral("UPDATE EMail_SMTP_Konfiguration SET %1 = ? WHERE ID = 1")
                                     .arg(QLatin1String(column)),
                                 {value});
        };
        if (host)
            set("Host", *host);
        if (port)
            set("Port", *port);
        if (startTls)
            set("UseStartTLS", *startTls ? 1 : 0);
        if (tls)
            set("UseTLS", *tls ? 1 : 0);
        if (!ok || !t.commit()) {
            RouteContext::sendError(
                res, 500, QStringLiteral("Die SMTP-Einstellungen können nicht gespeichert werden."));
            return;
        }
        res.status = 204;
    });

    // Always the data of the user the credentials name.
    server.Get(userPath, [&context](const httplib::Request &req, httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, entry, caller, RouteContext::AnyUser) ||
            !programUser(caller, res))
            return;
        db::Connection c;
        if (!context.openSchool(entry, c, res))
            return;
        db::ResultSet rs;
        if (!c.select(QStringLiteral("SELECT Adresse, Name, Signatur, SMTPUsername, SMTPPassword "
                                     "FROM Benutzer_Email WHERE Benutzer_ID = ?"),
                      rs, {caller.userId})) {
            RouteContext::sendError(res, 500,
                                    QStringLiteral("Die E-Mail-Daten können nicht gelesen werden."));
            return;
        }
        // As with the SMTP settings, a user without a row gets empty strings. The password is sent
        // as stored, in its encrypted form; nothing is decrypted here.
        const QVariantList row = rs.rows.value(0);
        nlohmann::ordered_json answer;
        answer["address"] = row.value(0).toString().toStdString();
        answer["name"] = row.value(1).toString().toStdString();
        answer["signatur"] = row.value(2).toString().toStdString();
        answer["usernameSMTP"] = row.value(3).toString().toStdString();
        answer["passwordSMTP"] = row.value(4).toString().toStdString();
        RouteContext::sendJson(res, 200, answer.dump());
    });

    server.Patch(userPath, [&context](const httplib::Request &req, httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, entry, caller, RouteContext::AnyUser) ||
            !programUser(caller, res))
            return;
        nlohmann::json body;
        if (!RouteContext::objectBody(req, res, body))
            return;
        // The id can't select another user; it only has to agree with the credentials. For user 7,
        // a missing id, null and 7 pass, while 8, "7" and 7.0 are answered with 403.
        if (const auto id = body.find("id");
            id != body.end() && !id->is_null() &&
            (!id->is_number_integer() || id->get<long long>() != caller.userId)) {
            RouteContext::sendError(
                res, 403, QStringLiteral("Es können nur die eigenen E-Mail-Daten geändert werden."));
            return;
        }
        std::optional<QString> name, address, username, password, signatur;
        if (!optionalText(body, "name", kMaxText, name, res) ||
            !optionalText(body, "address", kMaxText, address, res) ||
            !optionalText(body, "usernameSMTP", kMaxText, username, res) ||
            !optionalText(body, "passwordSMTP", kMaxText, password, res) ||
            !optionalText(body, "signatur", 0, signatur, res))
            return;
        // Stays empty when the request has no password or an empty one, and the SMTPPassword
        // column is then left alone further down. Encrypting before the database is opened means a
        // failure here leaves nothing half written.
        QString encrypted;
        if (password && !password->isEmpty()) {
            // The key is the program password of this request: only this user can read it back.
            QString user, programPassword;
            RouteContext::basicCredentials(req, user, programPassword);
            rest::TChilkatHandler cipher;
            // Password and login must be the same pair that followSmtpPassword later gets as the
            // old one, otherwise it can't decrypt the text and clears it.
            if (!cipher.EncryptString(programPassword, caller.login, *password, encrypted)) {
                RouteContext::sendError(res, 500,
                                        QStringLiteral("Das SMTP-Kennwort kann nicht verschlüsselt werden."));
                return;
            }
        }
        db::Connection c;
        if (!context.openSchool(entry, c, res))
            return;
        db::Transaction t(c);
        const bool exists =
            c.scalar(QStringLiteral("SELECT COUNT(*) FROM Benutzer_Email WHERE Benutzer_ID = ?"),
                     {caller.userId})
                .toInt() > 0;
        // Only the key is filled in; the other columns get the table's defaults until an UPDATE
        // below sets them. Even an empty object {} creates the row and gets 204.
        bool ok = exists || c.execute(QStringLiteral("INSERT INTO Benutzer_Email (Benutzer_ID) VALUES (?)"),
                                      {caller.userId});
        auto set = [&](const char *column, const QVariant &value) {
            ok = ok && c.execute(QStringLiteral("UPDATE Benutzer_Email SET %1 = ? WHERE Benutzer_ID = ?")
                                     .arg(QLatin1String(column)),
                                 {value, caller.userId});
        };
        if (name)
            set("Name", *name);
        if (address)
            set("Adresse", *address);
        if (username)
            set("SMTPUsername", *username);
        if (!encrypted.isEmpty())
            set("SMTPPassword", encrypted);
        if (signatur)
            set("Signatur", *signatur);
        if (!ok || !t.commit()) {
            RouteContext::sendError(res, 500,
                                    QStringLiteral("Die E-Mail-Daten können nicht gespeichert werden."));
            return;
        }
        res.status = 204;
    });
}

} // namespace ovrak
