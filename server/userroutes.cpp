// Program user accounts: creation (general person or teacher), deletion, group membership,
// display name, login name and password. Passwords are stored only as bcrypt hashes.

#include <QSet>
#include <algorithm>
#include <climits>
#include <mutex>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/password.h"
#include "server/passwordmark.h"
#include "server/routecontext.h"
#include "server/schooldatabase.h"
#include "server/useremail.h"

namespace ovrak {

namespace {

// Counted in UTF-16 units, as QString::size does, for login and display names. Passwords have
// their own check in acceptablePassword.
constexpr int kMaxText = 255;

void badBody(httplib::Response &res, const QString &what)
{
    RouteContext::sendError(res, 400, what);
}

// Body: a JSON string.
bool stringBody(const httplib::Request &req, httplib::Response &res, QString &value)
{
    // With false as third argument a syntax error gives a discarded value instead of an exception.
    // An empty JSON string passes, so callers check the content themselves.
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_string()) {
        badBody(res, QStringLiteral("Der Inhalt der Anfrage muss ein JSON-Text sein."));
        return false;
    }
    value = QString::fromStdString(body.get<std::string>());
    return true;
}

// Body: a JSON array of numeric IDs (at least one).
bool idListBody(const httplib::Request &req, httplib::Response &res, QList<int> &ids)
{
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_array() || body.empty()) {
        badBody(res, QStringLiteral("Der Inhalt der Anfrage muss eine Liste von Benutzer-IDs sein."));
        return false;
    }
    // Repeated IDs are dropped and the order is kept: [7,3,7] gives 7 and 3.
    QSet<int> seen;
    for (const auto &v : body) {
        // The range is checked before the cast to int, which could turn 4294967303 into 7.
        // Unsigned values too large for long long come out negative and are refused as well.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > INT_MAX) {
            badBody(res, QStringLiteral("Der Inhalt der Anfrage muss eine Liste von Benutzer-IDs sein."));
            return false;
        }
        const int id = int(v.get<long long>());
        if (!seen.contains(id))
            ids << id;
        seen.insert(id);
    }
    return true;
}

bool validLoginName(const QString &name)
{
    // Basic authentication separates name and password at the first colon, so a name containing
    // one could never log in. Blanks at either end are refused rather than cut off, so the caller
    // learns that the name was not accepted as sent.
    return !name.trimmed().isEmpty() && name.size() <= kMaxText && name == name.trimmed() &&
           !name.contains(QLatin1Char(':')) && std::none_of(name.cbegin(), name.cend(), [](QChar ch) {
               return ch.category() == QChar::Other_Control;
           });
}

bool loginNameTaken(db::Connection &c, const QString &name, int exceptUserId = -1)
{
    // Upper and lower case count as the same name. The row of exceptUserId is left out, so that
    // user can go from Anna to anna; the default -1 is meant to match nobody. A Credentials row
    // that no user refers to still blocks its name. The answer holds only as long as the caller
    // keeps accountMutex until its write is done.
    return c.scalar(QStringLiteral(
                        "SELECT COUNT(*) FROM Credentials C WHERE LOWER(C.Benutzername) = LOWER(?) "
                        "AND NOT EXISTS (SELECT 1 FROM Benutzer B WHERE B.CredentialID = C.ID AND B.ID = ?)"),
                    {name, exceptUserId})
               .toInt() > 0;
}

bool userExists(db::Connection &c, int userId)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM Benutzer WHERE ID = ?"), {userId}).toInt() > 0;
}

// 404 for the first of the users that does not exist.
bool usersExist(db::Connection &c, const QList<int> &ids, httplib::Response &res)
{
    // Callers run this before they begin their transaction, so one unknown ID refuses the whole
    // list with nothing changed.
    for (int id : ids) {
        if (!userExists(c, id)) {
            RouteContext::sendError(res, 404,
                                    QStringLiteral("Den Benutzer mit der ID %1 gibt es nicht.").arg(id));
            return false;
        }
    }
    return true;
}

// Gives the new row's ID, or -1 if preparing or running the statement failed. Callers test for a
// value above 0 and need no separate error flag. Values are bound from index 0 in the order of the
// question marks.
qint64 insertRow(db::Connection &c, const QString &sql, const QVariantList &values)
{
    auto st = c.prepare(sql);
    if (!st)
        return -1;
    for (int i = 0; i < values.size(); ++i)
        st->bind(i, values[i]);
    if (!st->exec())
        return -1;
    return st->lastInsertId();
}

// The database user of a schema may create the first program user of an empty school database,
// which becomes its administrator; nothing else.
bool isSchemaUserOnEmptyDatabase(RouteContext &context, const httplib::Request &req, const SchemaEntry &entry)
{
    // The cheap comparisons come first, so the password is checked only for the right name and the
    // database opened only for the right password. The name is compared without regard to case,
    // and lower-casing it for checkPassword gives its spellings the same form there too. An entry
    // without a user never passes.
    QString user, password;
    if (entry.user.isEmpty() || !RouteContext::basicCredentials(req, user, password) ||
        user.compare(entry.user, Qt::CaseInsensitive) != 0 ||
        context.checkPassword(req, QStringLiteral("db:") + user.toLower(), password, {entry.passwordHash}) !=
            RouteContext::Verdict::Ok)
        return false;
    db::Connection c;
    return context.databases.open(entry, c) &&
           c.scalar(QStringLiteral("SELECT COUNT(*) FROM Benutzer")).toInt() == 0;
}

// Both kinds of account run through here; teacher decides whether the body must hold idLehrer or
// anzeigename. Rights, body and hash are dealt with first, without the lock. What depends on the
// stored accounts is checked under accountMutex, followed by up to three inserts in one
// transaction.
void createUser(RouteContext &context, const httplib::Request &req, httplib::Response &res, bool teacher)
{
    const std::string schema = req.matches[1].str();
    SchemaEntry entry;
    Caller caller;
    const QString name = QString::fromStdString(schema);
    // The name is validated before it is looked up, and find fills entry, which the rest of the
    // method needs when resolveSchema is skipped.
    const bool bootstrap = isValidSchemaName(name) && context.registry.find(name, &entry) &&
                           isSchemaUserOnEmptyDatabase(context, req, entry);
    // An empty school database has no administrator who could pass this check, so the bootstrap
    // case goes round it. caller then stays unset and is not used further down.
    if (!bootstrap && !context.resolveSchema(req, res, schema, entry, caller, RouteContext::AdminOnly))
        return;

    nlohmann::json body;
    if (!RouteContext::objectBody(req, res, body))
        return;
    // Gives false for a missing member and for one that is not a string: {"password": 5} is
    // refused here, while {"password": ""} goes on to acceptablePassword.
    auto text = [&body](const char *member, QString &out) {
        const auto it = body.find(member);
        if (it == body.end() || !it->is_string())
            return false;
        out = QString::fromStdString(it->get<std::string>());
        return true;
    };
    QString login, password, displayName, teacherText;
    if (!text("benutzername", login) || !text("password", password) ||
        !(teacher ? text("idLehrer", teacherText) : text("anzeigename", displayName))) {
        badBody(res, teacher ? QStringLiteral("Lehrer-ID, Benutzername und Kennwort werden benötigt.")
                             : QStringLiteral("Anzeigename, Benutzername und Kennwort werden benötigt."));
        return;
    }
    if (!validLoginName(login)) {
        badBody(res, QStringLiteral("Ungültiger Benutzername \"%1\".").arg(login));
        return;
    }
    if (displayName.size() > kMaxText) {
        badBody(res, QStringLiteral("Der Anzeigename ist zu lang."));
        return;
    }
    // A new account may start without a password (the first administrator does); a password
    // that is set later may not be empty.
    QString why;
    if (!acceptablePassword(password, &why, EmptyPassword::Allowed)) {
        badBody(res, why);
        return;
    }
    bool numeric = false;
    // Blanks around the number are allowed, so " 17 " gives 17, but "17a" is refused. For a
    // general person the text is empty and numeric stays false, which is why the test below asks
    // for teacher first.
    const qint64 teacherId = teacherText.trimmed().toLongLong(&numeric);
    if (teacher && !numeric) {
        badBody(res, QStringLiteral("Ungültige Lehrer-ID \"%1\".").arg(teacherText));
        return;
    }
    // bcrypt is slow by design, so the hash is made before the lock is taken and other account
    // requests need not wait for it. An empty result means that hashing failed.
    const QString hash = hashPassword(password);
    if (hash.isEmpty()) {
        RouteContext::sendError(res, 500, QStringLiteral("Das Kennwort kann nicht verschlüsselt werden."));
        return;
    }

    // Held until the method returns, so that no other request taking this mutex can claim the name
    // or the teacher between the checks and the inserts.
    std::lock_guard lock(context.accountMutex);
    db::Connection c;
    if (!context.openSchool(entry, c, res))
        return;
    // Checked again under the lock: of two first users sent at once only one gets in this way.
    if (bootstrap && c.scalar(QStringLiteral("SELECT COUNT(*) FROM Benutzer")).toInt() != 0) {
        RouteContext::sendUnauthorized(res);
        return;
    }
    if (loginNameTaken(c, login)) {
        RouteContext::sendError(res, 409,
                                QStringLiteral("Der Benutzername \"%1\" ist schon vergeben.").arg(login));
        return;
    }
    if (teacher) {
        // The teacher must exist in the teacher data and may have one account only. Both are asked
        // under the lock, so two simultaneous requests for one teacher cannot both find the place
        // free.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM K_Lehrer WHERE ID = ?"), {teacherId}).toInt() ==
            0) {
            RouteContext::sendError(res, 404,
                                    QStringLiteral("Den Lehrer mit der ID %1 gibt es nicht.").arg(teacherId));
            return;
        }
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM Benutzer WHERE Typ = 1 AND Lehrer_ID = ?"),
                     {teacherId})
                .toInt() > 0) {
            RouteContext::sendError(
                res, 409,
                QStringLiteral("Der Lehrer mit der ID %1 hat schon ein Benutzerkonto.").arg(teacherId));
            return;
        }
    }
    // Credentials and person come before the Benutzer row, because that row stores the IDs the two
    // inserts return. Together in one transaction they leave no login without a user behind.
    db::Transaction t(c);
    // The mark is given true because somebody other than the account's owner sends this password;
    // the password route does the same whenever the caller is not the user concerned.
    const qint64 credential =
        insertRow(c,
                  QStringLiteral("INSERT INTO Credentials (Benutzername, PasswordHash, KennwortAendern) "
                                 "VALUES (?, ?, ?)"),
                  {login, hash, passwordMark(true)});
    qint64 person = 0;
    if (!teacher && credential > 0)
        person = insertRow(c, QStringLiteral("INSERT INTO BenutzerAllgemein (AnzeigeName) VALUES (?)"),
                           {displayName});
    qint64 userId = -1;
    // One of the two references is always NULL. A teacher with ID 17 gets Typ 1, no Allgemein_ID
    // and Lehrer_ID 17; a general person gets Typ 0, the ID of the row just inserted and no
    // Lehrer_ID. Only the first user of an empty database becomes administrator here.
    if (credential > 0 && (teacher || person > 0))
        userId = insertRow(
            c,
            QStringLiteral("INSERT INTO Benutzer (Typ, Allgemein_ID, Lehrer_ID, CredentialID, IstAdmin) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {teacher ? 1 : 0, teacher ? QVariant() : QVariant(person),
             teacher ? QVariant(teacherId) : QVariant(), credential, bootstrap ? 1 : 0});
    // userId stays at -1 if an earlier insert failed, so this one test covers the three inserts
    // and the commit.
    if (userId <= 0 || !t.commit()) {
        RouteContext::sendError(res, 500,
                                QStringLiteral("Der Benutzer \"%1\" kann nicht angelegt werden.").arg(login));
        return;
    }
    nlohmann::ordered_json answer;
    answer["id"] = userId;
    RouteContext::sendJson(res, 200, answer.dump());
}

// Adds users to a group or takes them out; the two differ only in the INSERT. The group and the
// users are checked before the transaction begins, so an unknown one leaves the memberships
// untouched.
void changeGroup(RouteContext &context, const httplib::Request &req, httplib::Response &res, bool add)
{
    SchemaEntry entry;
    Caller caller;
    if (!context.resolveSchema(req, res, entry, caller, RouteContext::AdminOnly))
        return;
    bool numeric = false;
    // The first capture of the path is the schema, the second the group. Text that is not a number
    // is answered with 400, a number without a group with 404.
    const int group = QString::fromStdString(req.matches[2].str()).toInt(&numeric);
    QList<int> ids;
    if (!numeric) {
        badBody(res, QStringLiteral("Ungültige Gruppen-ID."));
        return;
    }
    if (!idListBody(req, res, ids))
        return;
    std::lock_guard lock(context.accountMutex);
    db::Connection c;
    if (!context.openSchool(entry, c, res))
        return;
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM Benutzergruppen WHERE ID = ?"), {group}).toInt() == 0) {
        RouteContext::sendError(res, 404, QStringLiteral("Die Benutzergruppe %1 gibt es nicht.").arg(group));
        return;
    }
    if (!usersExist(c, ids, res))
        return;
    db::Transaction t(c);
    bool ok = t.isActive();
    for (int id : std::as_const(ids)) {
        // The old membership is deleted when adding too, so a user who is already in the group
        // ends up with one row, not two. Taking out somebody who is not a member deletes nothing
        // and still counts as success.
        ok = ok &&
             c.execute(QStringLiteral(
                           "DELETE FROM BenutzergruppenMitglieder WHERE Gruppe_ID = ? AND Benutzer_ID = ?"),
                       {group, id});
        if (add)
            ok = ok &&
                 c.execute(QStringLiteral("INSERT INTO BenutzergruppenMitglieder (Gruppe_ID, Benutzer_ID) "
                                          "VALUES (?, ?)"),
                           {group, id});
    }
    if (!ok || !t.commit()) {
        RouteContext::sendError(
            res, 500, QStringLiteral("Die Benutzergruppe %1 kann nicht geändert werden.").arg(group));
        return;
    }
    RouteContext::sendSuccess(res);
}

// The user of the path; 404 when unknown. Fills the stored login name.
bool pathUser(db::Connection &c, const httplib::Request &req, httplib::Response &res, int &userId,
              QString &login, int *kind = nullptr)
{
    bool numeric = false;
    userId = QString::fromStdString(req.matches[2].str()).toInt(&numeric);
    db::ResultSet rs;
    // Text that is not a number, an unknown ID and a failed query all get the same 404. The LEFT
    // JOIN still finds a user whose Credentials row is missing; login is then empty.
    if (numeric &&
        c.select(QStringLiteral("SELECT C.Benutzername, B.Typ FROM Benutzer B LEFT JOIN Credentials C "
                                "ON C.ID = B.CredentialID WHERE B.ID = ?"),
                 rs, {userId}) &&
        !rs.rows.isEmpty()) {
        login = rs.rows[0].value(0).toString();
        // Typ as createUser stores it: 0 for a general person, 1 for a teacher.
        if (kind)
            *kind = rs.rows[0].value(1).toInt();
        return true;
    }
    RouteContext::sendError(res, 404, QStringLiteral("Den Benutzer gibt es nicht."));
    return false;
}

// The schema, the caller and the JSON-text body of a change to one user; on false the answer is set.
bool userChangeRequest(RouteContext &context, const httplib::Request &req, httplib::Response &res,
                       int neededRight, SchemaEntry &entry, Caller &caller, QString &value)
{
    // The && keeps the order: the body is read only after the caller's right to the schema has
    // been settled, so someone without it gets no hint about the content.
    return context.resolveSchema(req, res, entry, caller, neededRight) && stringBody(req, res, value);
}

// Opens the school database and finds the user of the path; on false the answer is set.
bool openPathUser(RouteContext &context, const SchemaEntry &entry, db::Connection &c,
                  const httplib::Request &req, httplib::Response &res, int &userId, QString &login,
                  int *kind = nullptr)
{
    // c belongs to the caller and stays open after success for the statements that follow. Callers
    // take accountMutex first, so the user found here is not removed by another request before
    // they are done.
    return context.openSchool(entry, c, res) && pathUser(c, req, res, userId, login, kind);
}

} // namespace

// The handlers keep a reference to context, which must outlive the server. A capture cannot
// contain a slash and the fixed parts differ, so no request fits two of these patterns and the
// order of registration does not matter. Handlers share one sequence: rights and body, then the
// lock, the database, the checks and the write.
void registerUserRoutes(httplib::Server &server, RouteContext &context)
{
    server.Post(R"(/db/([^/]+)/benutzer/new)",
                [&context](const httplib::Request &req, httplib::Response &res) {
                    createUser(context, req, res, false);
                });
    server.Post(R"(/db/([^/]+)/benutzer/new/lehrer)",
                [&context](const httplib::Request &req, httplib::Response &res) {
                    createUser(context, req, res, true);
                });

    server.Delete(R"(/db/([^/]+)/benutzer/remove)", [&context](const httplib::Request &req,
                                                               httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, entry, caller, RouteContext::AdminOnly))
            return;
        QList<int> ids;
        if (!idListBody(req, res, ids))
            return;
        std::lock_guard lock(context.accountMutex);
        db::Connection c;
        if (!context.openSchool(entry, c, res))
            return;
        if (!usersExist(c, ids, res))
            return;
        db::Transaction t(c);
        bool ok = t.isActive();
        // The statements for a user have a fixed end: the Credentials and BenutzerAllgemein rows
        // are found through the Benutzer row, so that row goes last. Deleted earlier, it would
        // leave both behind with nothing pointing to them. One transaction spans the whole list,
        // and the first failure skips the remaining statements.
        for (int id : std::as_const(ids)) {
            ok = ok && removeUserData(c, id) &&
                 c.execute(QStringLiteral("DELETE FROM BenutzergruppenMitglieder WHERE Benutzer_ID = ?"),
                           {id}) &&
                 c.execute(QStringLiteral("DELETE FROM BenutzerKompetenzen WHERE Benutzer_ID = ?"), {id}) &&
                 // A later account may get the number again (SQLite): it starts without this history.
                 c.execute(QStringLiteral("DELETE FROM Logins WHERE LI_UserID = ?"), {id}) &&
                 c.execute(QStringLiteral("DELETE FROM Credentials WHERE ID IN "
                                          "(SELECT CredentialID FROM Benutzer WHERE ID = ?)"),
                           {id}) &&
                 c.execute(QStringLiteral("DELETE FROM BenutzerAllgemein WHERE ID IN "
                                          "(SELECT Allgemein_ID FROM Benutzer WHERE ID = ? AND Typ = 0)"),
                           {id}) &&
                 c.execute(QStringLiteral("DELETE FROM Benutzer WHERE ID = ?"), {id});
        }
        if (!ok || !t.commit()) {
            RouteContext::sendError(res, 500, QStringLiteral("Die Benutzer können nicht gelöscht werden."));
            return;
        }
        RouteContext::sendSuccess(res);
    });

    server.Post(R"(/db/([^/]+)/benutzer/gruppe/([^/]+)/benutzer/add)",
                [&context](const httplib::Request &req, httplib::Response &res) {
                    changeGroup(context, req, res, true);
                });
    server.Delete(R"(/db/([^/]+)/benutzer/gruppe/([^/]+)/benutzer/remove)",
                  [&context](const httplib::Request &req, httplib::Response &res) {
                      changeGroup(context, req, res, false);
                  });

    server.Post(R"(/db/([^/]+)/benutzer/([^/]+)/anzeigename)", [&context](const httplib::Request &req,
                                                                          httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        QString name;
        if (!userChangeRequest(context, req, res, RouteContext::AdminOnly, entry, caller, name))
            return;
        // Only the length is checked, so an empty display name passes, as it does when the account
        // is created.
        if (name.size() > kMaxText) {
            badBody(res, QStringLiteral("Der Anzeigename ist zu lang."));
            return;
        }
        std::lock_guard lock(context.accountMutex);
        db::Connection c;
        int userId = -1;
        int kind = 0;
        QString login;
        if (!openPathUser(context, entry, c, req, res, userId, login, &kind))
            return;
        if (kind != 0) {
            // A teacher's account shows the teacher's name from the teacher data.
            RouteContext::sendError(
                res, 409, QStringLiteral("Der Anzeigename eines Lehrerkontos kommt aus den Lehrerdaten."));
            return;
        }
        // The name is kept in the person's own row, which the subquery reaches through the user.
        // The kind was checked above because a teacher's Allgemein_ID is NULL: the UPDATE would
        // match no row and still report success.
        if (!c.execute(QStringLiteral("UPDATE BenutzerAllgemein SET AnzeigeName = ? WHERE ID = "
                                      "(SELECT Allgemein_ID FROM Benutzer WHERE ID = ?)"),
                       {name, userId})) {
            RouteContext::sendError(res, 500,
                                    QStringLiteral("Der Anzeigename kann nicht gespeichert werden."));
            return;
        }
        res.status = 204;
    });

    server.Post(R"(/db/([^/]+)/benutzer/([^/]+)/anmeldename)", [&context](const httplib::Request &req,
                                                                          httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        QString newLogin;
        if (!userChangeRequest(context, req, res, RouteContext::AdminOnly, entry, caller, newLogin))
            return;
        if (!validLoginName(newLogin)) {
            badBody(res, QStringLiteral("Ungültiger Benutzername \"%1\".").arg(newLogin));
            return;
        }
        std::lock_guard lock(context.accountMutex);
        db::Connection c;
        int userId = -1;
        QString oldLogin;
        if (!openPathUser(context, entry, c, req, res, userId, oldLogin))
            return;
        // The user's own row does not count as taken, so a change of case alone or sending the
        // present name again goes through.
        if (loginNameTaken(c, newLogin, userId)) {
            RouteContext::sendError(
                res, 409, QStringLiteral("Der Benutzername \"%1\" ist schon vergeben.").arg(newLogin));
            return;
        }
        // The login name is part of the key of the stored SMTP password.
        QString user, password;
        RouteContext::basicCredentials(req, user, password);
        // Decides whether the password in the request header belongs to the user being changed. If
        // an administrator renames somebody else, the header holds the administrator's password,
        // which cannot open that user's stored mail password.
        const bool self = caller.kind == Caller::ProgramUser && caller.userId == userId;
        db::Transaction t(c);
        // Name and mail password change in one transaction, so the stored text cannot be left
        // under a key made from the old name. For the user's own change old and new password are
        // the same, as only the name differs. For somebody else nullptr is passed and the stored
        // mail password is removed.
        const bool ok =
            t.isActive() &&
            c.execute(QStringLiteral("UPDATE Credentials SET Benutzername = ? WHERE ID = "
                                     "(SELECT CredentialID FROM Benutzer WHERE ID = ?)"),
                      {newLogin, userId}) &&
            followSmtpPassword(c, userId, self ? &password : nullptr, oldLogin, password, newLogin) &&
            t.commit();
        if (!ok) {
            RouteContext::sendError(res, 500,
                                    QStringLiteral("Der Benutzername kann nicht gespeichert werden."));
            return;
        }
        RouteContext::sendSuccess(res);
    });

    server.Post(R"(/db/([^/]+)/benutzer/([^/]+)/password)", [&context](const httplib::Request &req,
                                                                       httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        QString newPassword;
        // Any user may come this far, because people change their own password here. Whether the
        // caller may change this one is decided below, once the ID in the path is known.
        if (!userChangeRequest(context, req, res, RouteContext::AnyUser, entry, caller, newPassword))
            return;
        QString why;
        if (!acceptablePassword(newPassword, &why)) {
            badBody(res, why);
            return;
        }
        std::lock_guard lock(context.accountMutex);
        db::Connection c;
        int userId = -1;
        QString login;
        if (!openPathUser(context, entry, c, req, res, userId, login))
            return;
        const bool self = caller.kind == Caller::ProgramUser && caller.userId == userId;
        // Comes after the search for the user, so an unknown ID gives 404 even to a caller who
        // would get 403 for an existing one.
        if (!self && !caller.isAdmin) {
            RouteContext::sendError(res, 403,
                                    QStringLiteral("Nur das eigene Kennwort kann geändert werden."));
            return;
        }
        // Made only after the check of rights, so a refused request does not cause the slow
        // hashing.
        const QString hash = hashPassword(newPassword);
        QString user, password;
        RouteContext::basicCredentials(req, user, password);
        db::Transaction t(c);
        // The empty hash is tested first, so a failed hashing never reaches the table. A password
        // chosen by its owner passes false to the mark, one set by an administrator passes true.
        // The login name is the same before and after; only the password part of the mail key
        // changes, from the one in the header to the one in the body.
        const bool ok =
            !hash.isEmpty() && t.isActive() &&
            c.execute(
                QStringLiteral("UPDATE Credentials SET PasswordHash = ?, KennwortAendern = ? WHERE ID = "
                               "(SELECT CredentialID FROM Benutzer WHERE ID = ?)"),
                {hash, passwordMark(!self), userId}) &&
            followSmtpPassword(c, userId, self ? &password : nullptr, login, newPassword, login) &&
            t.commit();
        if (!ok) {
            RouteContext::sendError(res, 500, QStringLiteral("Das Kennwort kann nicht gespeichert werden."));
            return;
        }
        res.status = 204;
    });
}

} // namespace ovrak
