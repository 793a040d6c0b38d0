// Configuration store of the administration server: application and user scope.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/db/dataset.h"
#include "core/rest/resthandler.h"
#include "core/rest/resttext.h"

namespace rest {

namespace {

// Looks a key up in "key=value" lines, ignoring case; the first match wins. Only the first '='
// separates, so "Pfad=a=b" yields "a=b" for "pfad". A line without '=' is all key and gives an
// empty value. If nothing matches, value keeps what the caller put in it.
bool findLine(const QStringList &lines, const QString &key, QString &value)
{
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        if (name.compare(key, Qt::CaseInsensitive) == 0) {
            value = eq < 0 ? QString() : line.mid(eq + 1);
            return true;
        }
    }
    return false;
}

} // namespace

// The suffix must bring its own leading slash, since it is appended directly to the schema name.
// On false, out is unchanged.
bool TTessilRESTHandler::schemaPath(const QString &suffix, QString &out)
{
    QString schema;
    if (!schemaSegment(FSchema, schema))
        return false;
    out = url(QStringLiteral("/db/") + schema + suffix);
    return true;
}

// True means only that the address could be built and the request was made; callers must still
// check answered and status.
bool TTessilRESTHandler::schemaGet(const QString &suffix, bool clearUrl, HttpResponse &response)
{
    QString address;
    if (!schemaPath(suffix, address))
        return false;
    response = fetch(address, clearUrl);
    return true;
}

bool TTessilRESTHandler::schemaJson(const QString &suffix, bool array, const QString &message,
                                    QJsonDocument &document)
{
    HttpResponse response;
    if (!schemaGet(suffix, false, response))
        return false;
    // Parsing before the checks is harmless: content that is not JSON gives a null document, which
    // is neither array nor object and so ends in the error branch.
    document = QJsonDocument::fromJson(response.content);
    if (!response.answered || response.status != 200 ||
        (array ? !document.isArray() : !document.isObject())) {
        addStatusError(message, response);
        return false;
    }
    return true;
}

bool TTessilRESTHandler::schemaGetOrFatal(const QString &suffix, const QString &message,
                                          HttpResponse &response)
{
    if (!schemaGet(suffix, true, response))
        return false;
    if (response.answered && response.status == 200)
        return true;
    addStatusError(message, response);
    // The flag makes later configuration loads give up before sending a request, unless settings
    // are already held. An address that could not be built returns earlier and leaves it unset.
    FFatalError = true;
    return false;
}

// The result reflects the fatal flag, not the table's state, so an error from an earlier call also
// gives false.
bool TTessilRESTHandler::openUnlessFatal(db::Dataset &table)
{
    if (!table.isActive())
        table.open();
    return !FFatalError;
}

// True means the server answered, with whatever status; judging the status is left to the caller.
bool TTessilRESTHandler::sendBody(const QByteArray &method, const QString &address, const QByteArray &body,
                                  HttpResponse &response)
{
    m_request.url = address;
    m_request.method = method;
    m_request.hasBody = true;
    m_request.body = body;
    response = execute();
    resetRequest(false);
    return response.answered;
}

bool TTessilRESTHandler::KonfigurationLadenIntern()
{
    // A lone application entry may be just the placeholder from the fallback below, so it counts
    // as loaded only when user settings exist too.
    if (m_settingsLoaded && (FAppSettings.size() > 1 || !FUserSettings.isEmpty()))
        return true;
    if (FFatalError)
        return false;
    QString app;
    HttpResponse response;
    if (!pathSegment(FKonfigAppName, app) ||
        !schemaGetOrFatal(QStringLiteral("/client/config/") + app,
                          QStringLiteral("Fehler beim Laden der Programmeinstellungen: %1, %2"), response))
        return false;
    m_settingsLoaded = true;
    FUserSettings.clear();
    const QJsonObject object = QJsonDocument::fromJson(response.content).object();
    for (const QJsonValue &entry : object.value(QLatin1String("user")).toArray()) {
        const QJsonObject e = entry.toObject();
        FUserSettings << e.value(QLatin1String("key")).toString() + QLatin1Char('=') +
                             e.value(QLatin1String("value")).toString();
    }
    for (const QJsonValue &entry : object.value(QLatin1String("global")).toArray()) {
        const QJsonObject e = entry.toObject();
        FAppSettings << e.value(QLatin1String("key")).toString() + QLatin1Char('=') +
                            UmlauteWiederherstellen(e.value(QLatin1String("value")).toString());
    }
    if (!FAppSettings.isEmpty()) {
        // Without this entry, one application setting and no user settings would fail the test at
        // the top and be fetched again on every access.
        if (FUserSettings.isEmpty())
            FUserSettings << QStringLiteral("Dummy=1");
        return true;
    }
    // No application settings under this name: fall back to those of the older application.
    FKonfigAppName = QStringLiteral("Tessil2");
    // With no user settings, this single entry fails the test at the top, so the nested load
    // really fetches under the new name. It also keeps the list non-empty, so that load returns
    // before reaching this fallback and the recursion stops at one level.
    FAppSettings << QStringLiteral("Dummy=1");
    QString einstellungen;
    if (AppKonfigurationLaden(QStringLiteral("Einstellungen"), einstellungen)) {
        // The one value found holds a whole settings text, whose lines replace the entries the
        // nested load collected.
        FAppSettings.clear();
        const QString text = einstellungen.remove(QLatin1Char('"'));
        if (!text.isEmpty())
            FAppSettings = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    }
    // Saving builds its address from this name, so later writes go here and not to the fallback
    // name.
    FKonfigAppName = QStringLiteral("Tessil3000");
    return true;
}

bool TTessilRESTHandler::BenutzerKonfigurationLaden(const QString &key, QString &value)
{
    if (!KonfigurationLadenIntern())
        return false;
    QString found;
    if (findLine(FUserSettings, key, found))
        value = UmlauteWiederherstellen(found);
    return true;
}

// An unknown key still returns true and leaves value alone, so callers can preset a default.
bool TTessilRESTHandler::AppKonfigurationLaden(const QString &key, QString &value)
{
    if (!KonfigurationLadenIntern())
        return false;
    QString found;
    if (findLine(FAppSettings, key, found))
        value = found;
    return true;
}

bool TTessilRESTHandler::konfigurationSpeichern(const char *scope, const QString &key, const QString &value)
{
    QString app;
    QString k;
    QString address;
    if (!pathSegment(FKonfigAppName, app) || !pathSegment(key, k) ||
        !schemaPath(QStringLiteral("/client/config/%1/%2/%3").arg(app, QLatin1String(scope), k), address))
        return false;
    return KonfigurationSpeichernIntern(address, value);
}

bool TTessilRESTHandler::BenutzerKonfigurationSpeichern(const QString &key, const QString &value)
{
    return konfigurationSpeichern("user", key, value);
}

bool TTessilRESTHandler::AppKonfigurationSpeichern(const QString &key, const QString &value)
{
    return konfigurationSpeichern("global", key, value);
}

bool TTessilRESTHandler::KonfigurationSpeichernIntern(const QString &address, const QString &value)
{
    // A JSON string built by the JSON library: quotes and control characters are escaped, so a
    // value can never break the body. Umlauts travel as entities, as the server stores them.
    const QJsonArray wrapper{UmlauteErsetzen(value)};
    QByteArray body = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    // The array is needed because a JSON document cannot hold a bare string here; cutting the
    // first and last byte removes its brackets, turning ["abc"] into "abc" with the quotes kept.
    body = body.mid(1, body.size() - 2);
    HttpResponse response;
    sendBody("PUT", address, body, response);
    // Only 204 counts as saved; even a 200 is reported as failure.
    return response.answered && response.status == 204;
}

} // namespace rest
