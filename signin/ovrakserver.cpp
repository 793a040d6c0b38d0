/*
 * Sends a database file as a form upload to a server and turns the answer into a bool, a status
 * code and a log text. Both public uploads choose a path, build their form parts and hand them to
 * post, which fills in the request, waits in the transport and records the status. They then set
 * the log text themselves, so StatusCode and LogString describe the latest upload.
 */
#include "signin/ovrakserver.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <limits>

TOvrakServer::TOvrakServer(const QString &serverUrl, const QString &password, const QString &user)
{
    const QString url = serverUrl.trimmed();
    m_baseUrl = url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
                    ? url
                    : QStringLiteral("https://") + url;
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
    m_transport.setCredentials(user, password);
}

bool TOvrakServer::AddTrustedCaFile(const QString &path)
{
    return m_transport.addCaFile(path);
}

namespace {

// The target name as one path segment: no name can reach another endpoint.
QString segment(const QString &name)
{
    // Slashes and blanks are encoded too, so "a/b c" becomes "a%2Fb%20c".
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

rest::FormPart textPart(const char *name, const QString &text)
{
    return {name, text.toUtf8(), {}, nullptr, {}};
}

rest::FormPart filePart(const QString &path)
{
    return {"database", {}, path, nullptr, "multipart/form-data"};
}

// The server's JSON log as one line per entry. A list of texts is read as JSON, so that quotes
// and backslashes within an entry stay as they are; any other answer loses its quotes.
QString logLines(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isArray()) {
        // A JSON document holds an array or an object, so an entry that is no string is wrapped in
        // an array and loses the brackets again: 5 becomes "[5]", then "5".
        QStringList lines;
        for (const QJsonValue &line : doc.array())
            lines << (line.isString()
                          ? line.toString()
                          : QString::fromUtf8(QJsonDocument(QJsonArray{line}).toJson(QJsonDocument::Compact))
                                .mid(1)
                                .chopped(1));
        return lines.join(QLatin1String("\r\n"));
    }
    // The separators are replaced before the quotes are removed, because they are recognised by
    // their quotes.
    return QString::fromUtf8(body)
        .replace(QLatin1String("\",\""), QLatin1String("\r\n"))
        .remove(QLatin1Char('"'));
}

} // namespace

rest::HttpResponse TOvrakServer::post(const QString &path, std::vector<rest::FormPart> form)
{
    rest::HttpRequest request;
    request.method = "POST";
    request.url = m_baseUrl + path;
    request.accept = "application/json";
    request.userAgent = "Mozilla/5.0";
    request.http1Only = true;
    request.maxAnswerBytes = MaxAnswerBytes;
    // The product is formed in 64 bits and then capped: 7200 gives 7200000, a negative Timeout
    // counts as 0, and more than 2147483 seconds ends at the largest int.
    const qint64 ms = qint64(std::max(Timeout, 0)) * 1000;
    request.timeoutMs = int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
    request.form = std::move(form);
    const rest::HttpResponse response = m_transport.send(request);
    // 0 stands for an upload without an answer, so the status of an earlier call does not linger.
    m_statusCode = response.answered ? response.status : 0;
    return response;
}

bool TOvrakServer::MigrateDB(const QString &sourceFile, const QString &sourcePassword,
                             const QString &targetPassword, const QString &targetUser,
                             const QString &targetDatabase)
{
    // "X.MDB" counts as Access too; a file with another suffix, or with none, goes to the SQLite
    // import.
    const bool access =
        QFileInfo(sourceFile).suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0;
    const QString path = (access ? QStringLiteral("/api/schema/root/migrate/mdb/")
                                 : QStringLiteral("/api/schema/root/import/sqlite/")) +
                         segment(targetDatabase);
    const rest::HttpResponse response =
        post(path, {textPart("PrimaryDummy", QStringLiteral("Dummy")),
                    textPart("databasePassword", sourcePassword), textPart("schemaUsername", targetUser),
                    textPart("schemaUserPassword", targetPassword), filePart(sourceFile)});
    if (!response.answered) {
        m_logString = response.statusText;
        return false;
    }
    m_logString = logLines(response.content);
    return response.status == 200;
}

bool TOvrakServer::RestoreFromSQlite(const QString &sourceFile, const QString &targetDatabase)
{
    // A single arg call is enough here; a second one chained to it could take the "%20" of an
    // encoded name for a place marker.
    const rest::HttpResponse response =
        post(QStringLiteral("/db/%1/import/sqlite").arg(segment(targetDatabase)),
             {textPart("PrimaryDummy", QStringLiteral("Dummy")), filePart(sourceFile)});
    if (!response.answered) {
        m_logString = response.statusText;
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(response.content, &parseError);
    if (response.status != 200) {
        // A refused restore answers with its log as the successful path does; shown as JSON
        // text the message came with escaped quotes and the members' names.
        const QJsonValue log = doc.isObject() ? doc.object().value(QLatin1String("log")) : QJsonValue();
        m_logString = log.isString() && !log.toString().isEmpty() ? log.toString()
                                                                  : QString::fromUtf8(response.content);
        return false;
    }
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        m_logString = QString::fromUtf8(response.content);
        return false;
    }
    const QJsonObject answer = doc.object();
    const QJsonValue success = answer.value(QLatin1String("success"));
    // Accepts the JSON value true as well as the text "true". Any other type falls through both
    // tests, so a number 1 counts as failure.
    const bool ok = success.toBool(false) || success.toString() == QLatin1String("true");
    const QJsonValue log = answer.value(QLatin1String("log"));
    // The log is kept for a failure only; after a success LogString is empty.
    m_logString = ok || log.isUndefined() ? QString() : log.toString();
    return ok;
}
