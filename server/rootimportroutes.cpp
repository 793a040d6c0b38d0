// Root uploads of a whole database file that becomes a new schema: an SQLite school file is
// imported, an Access file is migrated through the mdbtools driver. The answer is the log as a
// JSON list of lines.

#include <QFile>
#include <cstdio>
#include <map>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/db/connection.h"
#include "server/guardedserver.h"
#include "server/routecontext.h"
#include "server/schooldatabase.h"

namespace ovrak {

namespace {

// Text parts of the form are small: a password or a user name.
constexpr std::size_t kMaxTextPart = 4096;

// Ties the life of a file on disk to a scope: the destructor removes it on any way out of the
// block, early returns included. Copying is off because the first copy to die would delete the
// file under the other.
class RemovedAtEnd
{
public:
    explicit RemovedAtEnd(QString path) : m_path(std::move(path)) {}
    ~RemovedAtEnd() { QFile::remove(m_path); }
    RemovedAtEnd(const RemovedAtEnd &) = delete;
    RemovedAtEnd &operator=(const RemovedAtEnd &) = delete;

private:
    QString m_path;
};

void sendLog(httplib::Response &res, int status, const QStringList &lines)
{
    // Starts as an explicit array, so an empty log is sent as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const QString &line : lines)
        list.push_back(line.toStdString());
    RouteContext::sendJson(res, status, list.dump());
}

// The uploaded form: the file part "database" goes to file, the other parts into texts.
struct Upload
{
    std::map<std::string, std::string> texts;
    // status and message carry an answer only while ok is false; on success they keep their
    // defaults.
    bool ok = false;
    int status = 0;
    QString message;
};

// Streams the form through two callbacks: the first sees the head of a part, the second its bytes
// in pieces. When either returns false, reading stops and complete becomes false. The causes are
// told apart afterwards by the flags.
Upload readUpload(const httplib::ContentReader &content, const QString &file)
{
    Upload u;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        u.status = 500;
        u.message = QStringLiteral("Die hochgeladene Datei kann nicht gespeichert werden.");
        return u;
    }
    // Links the two callbacks: the data callback is given bytes without a name, so the head
    // callback leaves the name of the running part here.
    std::string current;
    int databaseParts = 0;
    bool writeFailed = false;
    bool textTooLong = false;
    const bool complete = content(
        [&](const httplib::MultipartFormData &part) {
            current = part.name;
            databaseParts += current == "database" ? 1 : 0;
            // A second "database" part would be appended to the first in the same file, so a count
            // of 2 ends the reading. A text part whose name already holds data is refused too.
            return databaseParts <= 1 && (current == "database" || u.texts.count(current) == 0);
        },
        [&](const char *data, size_t length) {
            if (current == "database") {
                // A short write counts as a failure, for instance on a full disk. Returning false
                // at once also keeps a later piece from resetting the flag.
                writeFailed = f.write(data, qint64(length)) != qint64(length);
                return !writeFailed;
            }
            std::string &text = u.texts[current];
            // The limit holds for the whole part, not for one piece: with 4000 bytes stored, a
            // piece of 100 makes 4100 > 4096 and nothing of it is appended.
            textTooLong = text.size() + length > kMaxTextPart;
            if (!textTooLong)
                text.append(data, length);
            return !textTooLong;
        });
    f.close();
    // Asked before complete, because a failed write also aborts the reading; the other order would
    // blame the client with a 400 for a fault of the server.
    if (writeFailed) {
        u.status = 500;
        u.message = QStringLiteral("Die hochgeladene Datei kann nicht gespeichert werden.");
    } else if (!complete || databaseParts != 1) {
        u.status = 400;
        u.message = databaseParts == 0
                        ? QStringLiteral("Die Datenbankdatei fehlt (Formularteil \"database\").")
                        : QStringLiteral("Die hochgeladene Datei ist unvollständig oder zu groß.");
    } else {
        u.ok = true;
    }
    return u;
}

// A part that was not sent gives a null QString, so optional parts need no check by the caller.
QString text(const Upload &u, const char *name)
{
    const auto it = u.texts.find(name);
    return it == u.texts.end() ? QString() : QString::fromStdString(it->second);
}

// Selects the branch in fill, the wording of the log and the status of a failed run.
enum class Source { SQLite, Access };

// Fills the new schema from the uploaded file; false with the error.
bool fill(RouteContext &context, const SchemaEntry &entry, Source source, const QString &file,
          const QString &filePassword, QStringList &log, QString &error)
{
    if (source == Source::SQLite) {
        QStringList notes;
        const bool ok =
            context.databases.restoreFromSqlite(entry, file, &notes, &error, RestoredUsers::FromFile);
        // The notes are added before the result is looked at, so the log also tells how far a
        // failed import came.
        log += notes;
        return ok;
    }
    // Both connections are local to this function and are gone before the caller drops the schema
    // or removes the uploaded file.
    db::Connection access;
    db::ConnectionParams p;
    p.kind = db::DriverKind::ODBC;
    p.database = file;
    p.password = filePassword;
    p.readOnly = true;
    p.options.insert(QStringLiteral("providerName"), QStringLiteral("Access"));
    // The source is opened before the target, so an unreadable file or a wrong password ends here
    // without touching the new schema.
    if (!access.open(p)) {
        error = QStringLiteral("Die Access-Datei kann nicht gelesen werden: %1").arg(access.lastErrorText());
        return false;
    }
    db::Connection target;
    if (!context.databases.open(entry, target, &error))
        return false;
    QStringList notes;
    const bool ok = SchoolDatabases::copyRows(access, target, &error, false, &notes);
    log += notes;
    return ok;
}

// Adds one POST route whose handler runs in a fixed order: check root, check name and form, store
// the file, create the schema, fill it. The handler keeps a reference to context, which has to
// outlive the server's use of it.
void registerImport(httplib::Server &server, RouteContext &context, const std::string &pattern, Source source)
{
    // Must be the same pattern as the one given to Post: checkBeforeBody looks it up, and without
    // it the file would fall under the limit kMaxJsonBody of 1 MiB.
    context.addUploadRoute(pattern);
    server.Post(pattern, [&context, source](const httplib::Request &req, httplib::Response &res,
                                            const httplib::ContentReader &content) {
        // Every early answer leaves the body unread: the connection cannot carry another request.
        if (!context.requireRoot(req, res)) {
            GuardedHttpsServer::closeAfterAnswer();
            return;
        }
        const QString name = QString::fromStdString(req.matches[1].str());
        if (!isValidSchemaName(name)) {
            GuardedHttpsServer::closeAfterAnswer();
            sendLog(res, 400, {QStringLiteral("Ungültiger Schemaname.")});
            return;
        }
        if (!req.is_multipart_form_data()) {
            GuardedHttpsServer::closeAfterAnswer();
            sendLog(res, 400, {QStringLiteral("Die Datenbankdatei fehlt (Formularteil \"database\").")});
            return;
        }
        const QString file = context.databases.temporaryFile(QStringLiteral("import"));
        // Declared before the reading starts, so a partly written file is removed as well.
        const RemovedAtEnd removeUpload(file);
        const Upload upload = readUpload(content, file);
        if (!upload.ok) {
            GuardedHttpsServer::closeAfterAnswer();
            sendLog(res, upload.status, {upload.message});
            return;
        }

        QStringList log;
        SchemaEntry entry;
        int status = 0;
        QString message;
        // Reached only with the whole form read: a broken upload leaves no schema behind, and a
        // refusal from here on needs no closing of the connection.
        if (!createRootSchema(context, name, text(upload, "schemaUsername"),
                              text(upload, "schemaUserPassword"), entry, status, message)) {
            sendLog(res, status, {message});
            return;
        }
        log << QStringLiteral("Das Schema \"%1\" wurde angelegt.").arg(name);
        QString error;
        if (!fill(context, entry, source, file, text(upload, "databasePassword"), log, error)) {
            // Nothing half-filled stays behind.
            {
                // One lock spans both steps, so other holders of adminMutex do not see a
                // registered schema without its database. The block ends before the log and the
                // answer are written.
                std::lock_guard lock(context.adminMutex);
                context.databases.drop(entry);
                context.registry.remove(entry.name);
            }
            std::fprintf(stderr, "ovrak-server: %s %s: %s\n", escapeForLog(req.path).c_str(),
                         source == Source::Access ? "Migration" : "Import",
                         escapeForLog(error.toStdString()).c_str());
            log << error << QStringLiteral("Das Schema \"%1\" wurde wieder entfernt.").arg(name);
            sendLog(res, source == Source::Access ? 422 : 400, log);
            return;
        }
        log << (source == Source::Access ? QStringLiteral("Die Migration ist abgeschlossen.")
                                         : QStringLiteral("Der Import ist abgeschlossen."));
        sendLog(res, 200, log);
    });
}

} // namespace

void registerRootImportRoutes(httplib::Server &server, RouteContext &context)
{
    // The group in the pattern becomes matches[1]: a POST to /api/schema/root/import/sqlite/demo
    // fills a new schema "demo".
    registerImport(server, context, R"(/api/schema/root/import/sqlite/([^/]+))", Source::SQLite);
    registerImport(server, context, R"(/api/schema/root/migrate/mdb/([^/]+))", Source::Access);
}

} // namespace ovrak
