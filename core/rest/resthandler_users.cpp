// User accounts on the administration server.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/rest/resthandler.h"

namespace rest {

namespace {

// "[" + list + "]" only for lists of numbers: the list must not be able to change the body.
bool idArray(const QString &ids, QByteArray &out)
{
    // At least one number is required, so an empty list is refused, and so are "1,,2" and "1,2,".
    // "1, 2" passes. On refusal out keeps its old content.
    static const QRegularExpression numbers(QStringLiteral("^\\s*\\d+\\s*(,\\s*\\d+\\s*)*$"));
    if (!numbers.match(ids).hasMatch())
        return false;
    // "1, 2" becomes "[1,2]". Only blanks are taken out; a tab stays, which JSON allows between
    // values.
    out = "[" + QString(ids).remove(QLatin1Char(' ')).toLatin1() + "]";
    return true;
}

// A JSON document is built here from an array, so the text is wrapped in a one-element array and
// the brackets are cut off again: ["a\"b"] becomes "a\"b" with its quotes. Quotes, backslashes and
// control characters in names and passwords are thereby escaped.
QByteArray jsonString(const QString &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

} // namespace

// The account is created first; the group calls follow only after status 200, because they need
// the id from the answer. Kind 0 sends a display name, any other kind sends idLehrer instead.
// False can also come from the group calls, when the account already exists.
bool TTessilRESTHandler::BenutzerAnlegen(int userKind, qint64 lehrerId, const QString &loginName,
                                         const QString &displayName, const QString &groupIds,
                                         const QString &password)
{
    FFehlerMeldungen.clear();
    QString address;
    if (!schemaPath(userKind == 0 ? QStringLiteral("/benutzer/new") : QStringLiteral("/benutzer/new/lehrer"),
                    address))
        return false;
    QByteArray body;
    if (userKind == 0)
        body = "{\"anzeigename\":" + jsonString(displayName) + ",\"benutzername\":" + jsonString(loginName) +
               ",\"password\":" + jsonString(password) + "}";
    else
        body = "{\"idLehrer\":" + jsonString(QString::number(lehrerId)) +
               ",\"benutzername\":" + jsonString(loginName) + ",\"password\":" + jsonString(password) + "}";
    HttpResponse response;
    sendBody("POST", address, body, response);
    if (!response.answered || response.status != 200) {
        // The login name fills %1, which leaves %2 and %3 for the status part of the message.
        addStatusError(QStringLiteral("Fehler beim Anlegen des Benutzers \"%1\": %2, %3").arg(loginName),
                       response);
        return false;
    }
    // Going through QVariant accepts the id as a JSON number as well as a text of digits.
    const qint64 newId = QJsonDocument::fromJson(response.content)
                             .object()
                             .value(QLatin1String("id"))
                             .toVariant()
                             .toLongLong();
    if (groupIds.trimmed().isEmpty())
        return true;
    return groupMembership(groupIds, QString::number(newId), true);
}

// The list is checked before anything is sent, so one bad entry means that no user is deleted. All
// ids travel in a single request.
bool TTessilRESTHandler::BenutzerLoeschen(const QString &userIds)
{
    FFehlerMeldungen.clear();
    QString address;
    QByteArray body;
    if (!idArray(userIds, body)) {
        FFehlerMeldungen << QStringLiteral("Ungültige Benutzerliste: %1").arg(userIds);
        return false;
    }
    if (!schemaPath(QStringLiteral("/benutzer/remove"), address))
        return false;
    return sendWithBody("DELETE", address, body, 200,
                        QStringLiteral("Fehler beim Löschen von Benutzern: %1, %2"));
}

// Sends one request per group, each with the whole user list as body, and stops at the first
// failure; groups handled before it stay changed. Messages are not cleared here, so the public
// callers do that first. "3,,5" counts as 3 and 5, and an empty group list succeeds without a
// request.
bool TTessilRESTHandler::groupMembership(const QString &groupIds, const QString &userIds, bool add)
{
    QByteArray body;
    if (!idArray(userIds, body)) {
        FFehlerMeldungen << QStringLiteral("Ungültige Benutzerliste: %1").arg(userIds);
        return false;
    }
    for (const QString &token : groupIds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 group = token.trimmed().toLongLong(&ok);
        if (!ok) {
            FFehlerMeldungen << QStringLiteral("Ungültige Gruppenliste: %1").arg(groupIds);
            return false;
        }
        QString address;
        if (!schemaPath(
                QStringLiteral("/benutzer/gruppe/%1/benutzer/%2").arg(group).arg(add ? "add" : "remove"),
                address))
            return false;
        HttpResponse response;
        sendBody(add ? "POST" : "DELETE", address, body, response);
        if (!response.answered || response.status != 200) {
            addStatusError(
                (add ? QStringLiteral("Fehler bei der Zuordung zur Benutzergruppe \"%1\": %2, %3")
                     : QStringLiteral("Fehler bei der Entfernung aus der Benutzergruppe \"%1\": %2, %3"))
                    .arg(group),
                response);
            return false;
        }
    }
    return true;
}

bool TTessilRESTHandler::BenutzerZuGruppenHinzu(const QString &groupIds, const QString &userIds)
{
    FFehlerMeldungen.clear();
    return groupMembership(groupIds, userIds, true);
}

bool TTessilRESTHandler::BenutzerAusGruppenEntfernen(const QString &groupIds, const QString &userIds)
{
    FFehlerMeldungen.clear();
    return groupMembership(groupIds, userIds, false);
}

// The body is a bare JSON string, not an object. The caller names the one status that counts as
// success, as the calls differ in it.
bool TTessilRESTHandler::postRename(qint64 userId, const char *what, const QString &value, int successStatus,
                                    const QString &message)
{
    FFehlerMeldungen.clear();
    QString address;
    if (!schemaPath(QStringLiteral("/benutzer/%1/%2").arg(userId).arg(QLatin1String(what)), address))
        return false;
    HttpResponse response;
    sendBody("POST", address, jsonString(value), response);
    m_request.url.clear();
    if (response.answered && response.status == successStatus)
        return true;
    // Creating, deleting and group calls only leave a message; a refused change here raises the
    // fatal flag too.
    FFatalError = true;
    addStatusError(message, response);
    return false;
}

bool TTessilRESTHandler::BenutzerAnzeigenamenAendern(qint64 userId, const QString &displayName)
{
    return postRename(userId, "anzeigename", displayName, 204,
                      QStringLiteral("Fehler beim Ändern des Anzeigenamens:\r\n%1: %2"));
}

bool TTessilRESTHandler::BenutzerAnmeldenamenAendern(qint64 userId, const QString &loginName)
{
    // This one call answers 200, not 204.
    return postRename(userId, "anmeldename", loginName, 200,
                      QStringLiteral("Fehler beim Ändern des Anmeldenamens:\r\n%1: %2"));
}

bool TTessilRESTHandler::BenutzerKennwortAendern(qint64 userId, const QString &password)
{
    return postRename(userId, "password", password, 204,
                      QStringLiteral("Fehler beim Ändern des Kennwortes:\r\n%1: %2"));
}

} // namespace rest
