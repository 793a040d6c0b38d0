// Backup of a school database as an SQLite file and its restore from one.

#include <QDateTime>
#include <QFile>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/routecontext.h"
#include "server/schooldatabase.h"

namespace ovrak {

namespace {
constexpr int kBackupRight = 143;
constexpr int kRestoreRight = 142;
} // namespace

void registerBackupRoutes(httplib::Server &server, RouteContext &context)
{
    server.Get(
        R"(/db/([^/]+)/export/sqlite)", [&context](const httplib::Request &req, httplib::Response &res) {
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
            const QByteArray bytes = f.readAll();
            f.close();
            QFile::remove(file);
            const std::string fileName =
                QStringLiteral("%1_%2.sqlite")
                    .arg(entry.name, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm")))
                    .toStdString();
            res.status = 200;
            res.set_header("Content-Disposition", "attachment; filename=\"" + fileName + "\"");
            res.set_content(bytes.toStdString(), "application/vnd.sqlite3");
        });

    // Upload as multipart form data with the file in the part "database".
    server.Post(R"(/db/([^/]+)/import/sqlite)", [&context](const httplib::Request &req,
                                                           httplib::Response &res) {
        SchemaEntry entry;
        Caller caller;
        if (!context.resolveSchema(req, res, entry, caller, kRestoreRight))
            return;
        if (!req.is_multipart_form_data() || !req.has_file("database")) {
            RouteContext::sendError(res, 400,
                                    QStringLiteral("Die Datenbankdatei fehlt (Formularteil \"database\")."));
            return;
        }
        const std::string &content = req.get_file_value("database").content;
        const QString upload = context.databases.temporaryFile(QStringLiteral("upload"));
        {
            QFile f(upload);
            if (!f.open(QIODevice::WriteOnly) ||
                f.write(content.data(), qint64(content.size())) != qint64(content.size())) {
                QFile::remove(upload);
                RouteContext::sendError(
                    res, 500, QStringLiteral("Die hochgeladene Datei kann nicht gespeichert werden."));
                return;
            }
        }
        // Someone who may restore but not administer cannot bring in other users or rights.
        const RestoredUsers users = caller.kind == Caller::ProgramUser && !caller.isAdmin
                                        ? RestoredUsers::KeepCurrent
                                        : RestoredUsers::FromFile;
        QStringList notes;
        QString error;
        const bool ok = context.databases.restoreFromSqlite(entry, upload, &notes, &error, users);
        QFile::remove(upload);
        nlohmann::ordered_json answer;
        answer["success"] = ok;
        answer["log"] = (ok ? notes.join(QLatin1Char('\n')) : error).toStdString();
        if (!ok)
            answer["message"] = error.toStdString();
        RouteContext::sendJson(res, ok ? 200 : 400, answer.dump());
    });
}

} // namespace ovrak
