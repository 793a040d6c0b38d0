// Backup of a school database as an SQLite file and its restore from one.

#include <QDateTime>
#include <QFile>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/guardedserver.h"
#include "server/routecontext.h"
#include "server/schooldatabase.h"

namespace ovrak {

namespace {
constexpr int kBackupRight = 143;
constexpr int kRestoreRight = 142;

// Removes a temporary file when the request ends, however it ends.
class RemovedAtEnd
{
public:
    explicit RemovedAtEnd(QString path) : m_path(std::move(path)) {}
    ~RemovedAtEnd() { QFile::remove(m_path); }
    // A copy would delete the file at the end of its own life, while the other object still stands
    // for it.
    RemovedAtEnd(const RemovedAtEnd &) = delete;
    RemovedAtEnd &operator=(const RemovedAtEnd &) = delete;

private:
    QString m_path;
};
} // namespace

// The handlers run later, once per request, and hold only a reference to context, which therefore
// has to outlive the server.
void registerBackupRoutes(httplib::Server &server, RouteContext &context)
{
    server.Get(
        R"(/db/([^/]+)/export/sqlite)", [&context](const httplib::Request &req, httplib::Response &res) {
            // Both are filled by resolveSchema. When it returns false the handler leaves without
            // an answer of its own.
            SchemaEntry entry;
            Caller caller;
            // The file holds every record: root, an administrator or a user with the backup right.
            if (!context.resolveSchema(req, res, entry, caller, kBackupRight))
                return;
            const QString file = context.databases.temporaryFile(QStringLiteral("backup"));
            QString error;
            if (!context.databases.exportSqlite(entry, file, &error)) {
                RouteContext::sendError(res, 500,
                                        QStringLiteral("Die Sicherung ist fehlgeschlagen: %1").arg(error));
                return;
            }
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                QFile::remove(file);
                RouteContext::sendError(res, 500, QStringLiteral("Die Sicherung kann nicht gelesen werden."));
                return;
            }
            // The whole backup is held in memory for the answer, so memory use grows with the
            // database. In return the temporary file is gone before the answer is sent.
            const QByteArray bytes = f.readAll();
            f.close();
            QFile::remove(file);
            // The name is the schema name, eight digits for the day and four for the time: schema
            // "abc" gives "abc_", the day, "_", the time and ".sqlite". Two backups within one
            // minute get the same name.
            const std::string fileName =
                QStringLiteral("%1_%2.sqlite")
                    .arg(entry.name, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm")))
                    .toStdString();
            res.status = 200;
            res.set_header("Content-Disposition", "attachment; filename=\"" + fileName + "\"");
            res.set_content(bytes.toStdString(), "application/vnd.sqlite3");
        });

    // Upload as multipart form data with the file in the part "database". The file goes straight
    // to a private temporary file, never into memory, and only once the caller is known.
    const std::string uploadPath = R"(/db/([^/]+)/import/sqlite)";
    context.addUploadRoute(uploadPath);
    server.Post(uploadPath, [&context](const httplib::Request &req, httplib::Response &res,
                                       const httplib::ContentReader &content) {
        // Every early answer leaves the body unread: the connection cannot carry another request.
        const auto refuse = [&res](int status, const QString &message) {
            GuardedHttpsServer::closeAfterAnswer();
            RouteContext::sendError(res, status, message);
        };
        SchemaEntry entry;
        Caller caller;
        // Does not use refuse, which would replace the answer given by resolveSchema; only the
        // closing of the connection is needed here.
        if (!context.resolveSchema(req, res, entry, caller, kRestoreRight)) {
            GuardedHttpsServer::closeAfterAnswer();
            return;
        }
        if (!req.is_multipart_form_data()) {
            refuse(400, QStringLiteral("Die Datenbankdatei fehlt (Formularteil \"database\")."));
            return;
        }
        const QString upload = context.databases.temporaryFile(QStringLiteral("upload"));
        // Declared before the QFile, so it is destroyed after it: the file is closed by the time
        // it is removed, which Windows requires. It covers each return below.
        const RemovedAtEnd removeUpload(upload);
        QFile f(upload);
        if (!f.open(QIODevice::WriteOnly)) {
            refuse(500, QStringLiteral("Die hochgeladene Datei kann nicht gespeichert werden."));
            return;
        }
        // Shared by the two callbacks: the first runs at the start of each form part, the second
        // for each piece of its data. inDatabase tells the second which part a piece belongs to.
        bool inDatabase = false;
        int databaseParts = 0;
        bool writeFailed = false;
        const bool complete = content(
            [&](const httplib::MultipartFormData &part) {
                // A second "database" part stops the upload, as it would be appended to the first
                // in the same file. For the parts "note", "database", "database" the count goes 0,
                // 1, 2 and the third returns false.
                inDatabase = part.name == "database";
                databaseParts += inDatabase ? 1 : 0;
                return databaseParts <= 1;
            },
            [&](const char *data, size_t length) {
                // Data of other parts is read and dropped; returning false would end the upload
                // before the database part is reached.
                if (!inDatabase)
                    return true;
                writeFailed = f.write(data, qint64(length)) != qint64(length);
                return !writeFailed;
            });
        // Writes out what is still buffered; restoreFromSqlite opens the file by its path and
        // would otherwise miss the end of it.
        f.close();
        // Tested before complete, because a failed write also makes the reader return false. In
        // the other order a full disk would be answered with 400 as a faulty upload instead of
        // 500.
        if (writeFailed) {
            refuse(500, QStringLiteral("Die hochgeladene Datei kann nicht gespeichert werden."));
            return;
        }
        // With no database part the answer says that the file is missing. One part that broke off,
        // or a second one, gets the other text.
        if (!complete || databaseParts != 1) {
            refuse(400, databaseParts == 0
                            ? QStringLiteral("Die Datenbankdatei fehlt (Formularteil \"database\").")
                            : QStringLiteral("Die hochgeladene Datei ist unvollständig oder zu groß."));
            return;
        }
        // Someone who may restore but not administer cannot bring in other users or rights.
        const RestoredUsers users = caller.kind == Caller::ProgramUser && !caller.isAdmin
                                        ? RestoredUsers::KeepCurrent
                                        : RestoredUsers::FromFile;
        QStringList notes;
        QString error;
        // The body has been read to its end here, so a failed restore can answer with 400 and
        // leave the connection open. The error then appears in both "log" and "message"; on
        // success "log" carries the notes, one per line.
        const bool ok = context.databases.restoreFromSqlite(entry, upload, &notes, &error, users);
        nlohmann::ordered_json answer;
        answer["success"] = ok;
        answer["log"] = (ok ? notes.join(QLatin1Char('\n')) : error).toStdString();
        if (!ok)
            answer["message"] = error.toStdString();
        RouteContext::sendJson(res, ok ? 200 : 400, answer.dump());
    });
}

} // namespace ovrak
