/*
 * Runs the server's status, version, schema, backup and school-initialisation calls. The GET calls
 * here take one path: url() builds the address, fetch() puts it into the shared m_request,
 * execute() sends and times it, and resetRequest() leaves a plain GET for the next caller. Names
 * that go into an address first pass schemaSegment(), which stops the call before any request.
 * Failures add lines to FFehlerMeldungen, and some also raise FFatalError, which stays set until
 * something clears it. The timeout and the accept header live on in m_request between calls, so a
 * call that needs a different limit for itself alone has to put the old one back.
 */
#include "core/rest/resthandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryFile>

#include "core/rest/resttext.h"

namespace rest {

TTessilRESTHandler *RESTHandler = nullptr;

namespace {

const QByteArray kInitialAccept =
    "application/json, text/plain, application/vnd.sqlite3;q=0.9, text/html;q=0.8,";
// Replaces kInitialAccept as soon as IsInOvrakServerList has run; resetRequest does not touch the
// header, so the change lasts for later requests.
const QByteArray kDefaultAccept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
const QByteArray kAcceptCharset = "utf-8, *;q=0.8";

// Turns a JSON string answer such as "3.1.0" with its quotes into the bare text 3.1.0. Every quote
// is removed, and escapes are not decoded.
QString withoutQuotes(const QByteArray &content)
{
    return QString::fromUtf8(content).remove(QLatin1Char('"'));
}

} // namespace

// These three settings are given once here because resetRequest leaves them alone.
TTessilRESTHandler::TTessilRESTHandler()
{
    m_request.accept = kInitialAccept;
    m_request.acceptCharset = kAcceptCharset;
    m_request.timeoutMs = kDefaultTimeoutMs;
}

TTessilRESTHandler::~TTessilRESTHandler() = default;

// The copies serve Username() and Password(); the transport holds its own credentials, so both
// must change together. The plain transport gets none.
void TTessilRESTHandler::SetUserData(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
    m_transport.setCredentials(user, password);
}

void TTessilRESTHandler::ResetLogin()
{
    SetUserData(QString(), QString());
}

// The parameters come in a different order from the members of ProxySettings (host, port, user,
// password). Both transports get the proxy, so catalogue loads take the same way out as server
// calls.
void TTessilRESTHandler::SetProxyData(const QString &host, const QString &user, int port,
                                      const QString &password)
{
    const ProxySettings proxy{host, port, user, password};
    m_transport.setProxy(proxy);
    m_plainTransport.setProxy(proxy);
}

// Drops the collected messages along with the flag. The cached result of IsAlive() stays, so a
// failed check is not repeated by this.
void TTessilRESTHandler::ResetFatalError()
{
    FFatalError = false;
    FFehlerMeldungen.clear();
}

// Both transports need the certificate, since both talk to the same host; the result reported is
// that of the transport with credentials.
bool TTessilRESTHandler::AddTrustedCaFile(const QString &path)
{
    const bool ok = m_transport.addCaFile(path);
    m_plainTransport.addCaFile(path);
    return ok;
}

// The path must start with a slash and is appended as it stands, so variable parts have to be
// checked and encoded before they get here.
QString TTessilRESTHandler::url(const QString &path) const
{
    return QStringLiteral("https://") + ServerHost(FServer) + path;
}

// Accepts ASCII letters, digits, underscore, dot and hyphen, so "schule_1" passes while "a/b" and
// an empty name do not. On false, encoded keeps its old value.
bool TTessilRESTHandler::pathSegment(const QString &name, QString &encoded)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_.\\-]+$"));
    // "." and ".." consist of allowed characters but would move the address to another path level,
    // hence the separate test.
    if (!allowed.match(name).hasMatch() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    encoded = QString::fromLatin1(QUrl::toPercentEncoding(name));
    return true;
}

bool TTessilRESTHandler::schemaSegment(const QString &name, QString &encoded)
{
    if (pathSegment(name, encoded))
        return true;
    FFehlerMeldungen << QStringLiteral("Ungültiger Datenbankname \"%1\"").arg(name);
    return false;
}

// StatusCode() reports what is stored here: the HTTP status, or 0 when no answer came. The waiting
// time is added for failed requests too.
HttpResponse TTessilRESTHandler::execute()
{
    QElapsedTimer timer;
    timer.start();
    HttpResponse response = m_transport.send(m_request);
    m_transferNs += timer.nsecsElapsed();
    m_lastStatus = response.answered ? response.status : 0;
    return response;
}

// Removes what belongs to one request only. Timeout, accept headers and answerSink stay, so
// whoever changes those must restore them.
void TTessilRESTHandler::resetRequest(bool clearUrl)
{
    m_request.hasBody = false;
    m_request.body.clear();
    m_request.method = "GET";
    if (clearUrl)
        m_request.url.clear();
}

// Builds a request of its own, so neither the settings in m_request nor StatusCode() are affected;
// only the transfer time is shared.
HttpResponse TTessilRESTHandler::plainGet(const QString &address)
{
    HttpRequest request;
    request.url = address;
    request.timeoutMs = kPlainClientTimeoutMs;
    QElapsedTimer timer;
    timer.start();
    HttpResponse response = m_plainTransport.send(request);
    m_transferNs += timer.nsecsElapsed();
    return response;
}

// Sets the address only; method and body are those the previous resetRequest left. The reset comes
// after sending and happens on failure as well, so no caller inherits the address when clearUrl is
// set.
HttpResponse TTessilRESTHandler::fetch(const QString &address, bool clearUrl)
{
    m_request.url = address;
    const HttpResponse response = execute();
    resetRequest(clearUrl);
    return response;
}

// Each arg() fills the lowest marker still open. A caller may therefore fill %1 beforehand, and
// the status and its text then land in %2 and %3.
void TTessilRESTHandler::addStatusError(const QString &message, const HttpResponse &response)
{
    FFehlerMeldungen << message.arg(response.status).arg(response.statusText);
}

// Without an answer there is no HTTP status to show, so the transport's own text is used alone.
void TTessilRESTHandler::addConnectionError(const HttpResponse &response)
{
    if (response.answered)
        addStatusError(QStringLiteral("Fehler bei der Verbindung zum Ovrak-Server:\r\n%1: %2"), response);
    else
        FFehlerMeldungen << response.statusText;
}

// Only status 200 counts as alive. Failure raises the fatal flag, but success does not lower one
// that was set earlier.
bool TTessilRESTHandler::CheckAlive()
{
    FFehlerMeldungen.clear();
    // Without an address the transport named an empty host ("Host  konnte nicht gefunden werden").
    if (ServerHost(FServer).trimmed().isEmpty()) {
        FFatalError = true;
        FFehlerMeldungen << QStringLiteral(
            "Die Verbindungsdatei nennt keinen Ovrak-Server; ohne ihn ist keine Anmeldung möglich.");
        return false;
    }
    const HttpResponse response = fetch(url(QStringLiteral("/status/alive")), true);
    if (response.answered && response.status == 200)
        return true;
    FFatalError = true;
    addConnectionError(response);
    return false;
}

// Asks the server once and keeps the answer, a negative one included. Later calls return it
// without a request and without adding messages again; CheckAlive() itself always asks anew.
bool TTessilRESTHandler::IsAlive()
{
    if (!FIsAliveChecked) {
        FIsAlive = CheckAlive();
        FIsAliveChecked = true;
    }
    return FIsAlive;
}

// On failure the built-in minimum comes back, so the result alone does not show that the server
// was not reached; the fatal flag and the messages do.
QString TTessilRESTHandler::MinTessilVersion()
{
    FFehlerMeldungen.clear();
    QString result = QLatin1String(kDefaultMinVersion);
    const HttpResponse response = fetch(url(QStringLiteral("/status/tessil/minversion")), true);
    if (response.answered && response.status == 200)
        return withoutQuotes(response.content).trimmed();
    FFatalError = true;
    addConnectionError(response);
    return result;
}

// Failures here leave the fatal flag as it is; the caller learns of them from the result and the
// messages.
bool TTessilRESTHandler::IsInOvrakServerList()
{
    FFehlerMeldungen.clear();
    // An earlier call may have left another timeout in the shared request, so the defaults are set
    // explicitly before this one.
    resetRequest(false);
    m_request.timeoutMs = kDefaultTimeoutMs;
    m_request.accept = kDefaultAccept;
    const HttpResponse response = fetch(url(QStringLiteral("/config/db/schemata")), true);
    if (!response.answered) {
        FFehlerMeldungen << response.statusText;
        return false;
    }
    if (response.status != 200) {
        addStatusError(
            QStringLiteral("Fehler bei der Verbindung zum Ovrak-Server:\r\n%1: %2 \r\nVermutlich ist "
                           "die ausgewählte Datenbank noch nicht (oder nicht korrekt) beim "
                           "Ovrak-Server registriert."),
            response);
        return false;
    }
    // Content that is no JSON array turns into an empty list and so ends in the "nicht
    // registriert" message below.
    const QJsonArray list = QJsonDocument::fromJson(response.content).array();
    // An empty list means: nothing is registered, so this schema is not either.
    for (const QJsonValue &entry : list) {
        if (entry.toObject().value(QLatin1String("name")).toString().compare(FSchema, Qt::CaseInsensitive) ==
            0)
            return true;
    }
    FFehlerMeldungen
        << QStringLiteral("Das Datenbankschema \"%1\" ist nicht im Ovrak-Server registriert").arg(FSchema);
    return false;
}

// The status alone decides; the body, which SchemaExists reads for the same address, is ignored.
// The fatal flag is lowered first, so afterwards it speaks for this call only, and an invalid
// schema name leaves it lowered.
bool TTessilRESTHandler::CheckIsRoot()
{
    FFehlerMeldungen.clear();
    FFatalError = false;
    QString schema;
    if (!schemaSegment(FSchema, schema))
        return false;
    const HttpResponse response = fetch(url(QStringLiteral("/api/schema/root/exists/") + schema), true);
    if (response.answered && response.status == 200)
        return true;
    FFatalError = true;
    addConnectionError(response);
    return false;
}

// False can mean that the schema is absent, that its name is invalid or that the request failed;
// only the last raises the fatal flag. Earlier messages are kept, since this also runs as a step
// of SchemaErzeugenRoot.
bool TTessilRESTHandler::SchemaExists(const QString &name)
{
    QString schema;
    if (!schemaSegment(name, schema))
        return false;
    const HttpResponse response = fetch(url(QStringLiteral("/api/schema/root/exists/") + schema), true);
    if (response.answered && response.status == 200)
        return QString::fromUtf8(response.content).contains(QLatin1String("true"), Qt::CaseInsensitive);
    FFatalError = true;
    addConnectionError(response);
    return false;
}

// Success is status 204 and nothing else, not even 200.
bool TTessilRESTHandler::SchemaDestroy(const QString &name)
{
    FFehlerMeldungen.clear();
    QString schema;
    if (!schemaSegment(name, schema))
        return false;
    // The timeout belongs to the shared request, so the previous value is put back before the
    // answer is judged and holds on every way out.
    const int savedTimeout = m_request.timeoutMs;
    m_request.timeoutMs = 0;
    HttpResponse response;
    sendBody("POST", url(QStringLiteral("/api/schema/root/destroy/") + schema), QByteArray(), response);
    m_request.url.clear();
    m_request.timeoutMs = savedTimeout;
    if (response.answered && response.status == 204)
        return true;
    FFatalError = true;
    if (response.answered)
        addStatusError(QStringLiteral("Fehler beim Löschen:\r\n%1: %2"), response);
    else
        FFehlerMeldungen << response.statusText;
    return false;
}

bool TTessilRESTHandler::SchemaErzeugenRoot(const QString &name, const QString &user, const QString &password)
{
    QString schema;
    if (!schemaSegment(name, schema))
        return false;
    // An existing schema is never replaced: the caller must delete it on purpose.
    if (SchemaExists(name)) {
        FFehlerMeldungen << QStringLiteral("Die Datenbank \"%1\" existiert schon.").arg(name);
        return false;
    }
    // The handler works on the new schema from here on, whatever the create request returns.
    FSchema = name;
    m_request.timeoutMs = 0;
    // Building the body as a JSON object escapes quotes and backslashes in the user name and
    // password.
    QJsonObject body;
    body.insert(QStringLiteral("user"), user);
    body.insert(QStringLiteral("password"), password);
    HttpResponse response;
    sendBody("POST", url(QStringLiteral("/api/schema/root/create/") + schema),
             QJsonDocument(body).toJson(QJsonDocument::Compact), response);
    m_request.url.clear();
    if (response.answered && response.status == 200)
        return true;
    addStatusError(QStringLiteral("Fehler beim Anlegen des Schemas \"%1\":\r\n%2: %3").arg(name), response);
    return false;
}

// Read from server.json once and then kept. An empty result is not treated as cached, so a missing
// file or member is looked up again on the next call.
QString TTessilRESTHandler::ErwarteteOvrakServerversion()
{
    if (!FErwarteteOvrakServerversion.isEmpty())
        return FErwarteteOvrakServerversion;
    const QString dir = m_programDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_programDir;
    QFile file(QDir(dir).filePath(QStringLiteral("server.json")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    if (object.contains(QLatin1String("server_version")))
        FErwarteteOvrakServerversion =
            object.value(QLatin1String("server_version")).toString().remove(QLatin1Char('"'));
    return FErwarteteOvrakServerversion;
}

// A version once found is returned even under the fatal flag; without one, the flag prevents the
// request. A failed request adds a message but does not raise the flag, so the next call tries
// again.
QString TTessilRESTHandler::GefundeneOvrakServerversion()
{
    if (!FGefundeneOvrakServerversion.isEmpty())
        return FGefundeneOvrakServerversion;
    if (FFatalError)
        return QString();
    const HttpResponse response = fetch(url(QStringLiteral("/status/version")), true);
    if (response.answered && response.status == 200) {
        FGefundeneOvrakServerversion = withoutQuotes(response.content).trimmed();
        return FGefundeneOvrakServerversion;
    }
    addStatusError(QStringLiteral("Fehler beim Laden der Ovrak-Serverversion: %1, %2"), response);
    return QString();
}

bool TTessilRESTHandler::DatenbankSichern(const QString &fileName)
{
    QString schema;
    if (!schemaSegment(FSchema, schema))
        return false;
    // A temporary file is created readable by its owner only; it becomes the backup when complete.
    const QFileInfo target(fileName);
    // Created in the folder of the target, so that the final rename stays on one file system.
    QTemporaryFile file(target.absoluteDir().filePath(QStringLiteral(".sicherung-XXXXXX")));
    if (!file.open()) {
        FFehlerMeldungen
            << QStringLiteral("Fehler bei der Sicherung der Datenbank: %1").arg(file.errorString());
        return false;
    }
    const int savedTimeout = m_request.timeoutMs;
    m_request.timeoutMs = 0;
    // m_request outlives the local file, so the pointer must be taken back right after the
    // transfer; otherwise the next request would refer to a destroyed object.
    m_request.answerSink = &file;
    const HttpResponse response = fetch(url(QStringLiteral("/db/%1/export/sqlite").arg(schema)), true);
    m_request.answerSink = nullptr;
    m_request.timeoutMs = savedTimeout;
    if (!response.answered) {
        FFehlerMeldungen
            << QStringLiteral("Fehler bei der Sicherung der Datenbank: %1").arg(response.statusText);
        return false;
    }
    if (response.status != 200) {
        addStatusError(QStringLiteral("Fehler beim Sichern in eine SQLite-Datei: %1, %2"), response);
        return false;
    }
    // Up to here each early return lets the destructor delete the temporary file. Now that must
    // stop, or the destructor would delete the finished backup under its new name.
    file.setAutoRemove(false);
    // Evaluated from left to right: an existing file is removed only once the new data is flushed,
    // and it has to go because the rename does not overwrite.
    if (!file.flush() || (QFile::exists(fileName) && !QFile::remove(fileName)) || !file.rename(fileName)) {
        FFehlerMeldungen
            << QStringLiteral("Fehler bei der Sicherung der Datenbank: %1").arg(file.errorString());
        // Automatic removal is off by now, so the temporary file must be deleted by hand.
        file.remove();
        return false;
    }
    return true;
}

// The output is cleared before anything can fail, so the caller never sees a password left from an
// earlier call.
bool TTessilRESTHandler::SchuleInitialisieren(const QString &schemaName, int schulnummer,
                                              QString *ersterAdminKennwort)
{
    if (ersterAdminKennwort)
        ersterAdminKennwort->clear();
    QString schema;
    if (!schemaSegment(schemaName, schema))
        return false;
    HttpResponse response;
    sendBody("POST", url(QStringLiteral("/db/%1/schule/init/%2").arg(schema).arg(schulnummer)), QByteArray(),
             response);
    m_request.url.clear();
    if (!response.answered || response.status != 200) {
        addStatusError(QStringLiteral("Fehler beim Initialisieren der Schulnr. %1: %2, %3").arg(schulnummer),
                       response);
        return false;
    }
    // A missing "kennwort" member yields an empty text, which still counts as success.
    if (ersterAdminKennwort)
        *ersterAdminKennwort =
            QJsonDocument::fromJson(response.content).object().value(QLatin1String("kennwort")).toString();
    return true;
}

} // namespace rest
