// Backup of a school database as an SQLite file.

#include <QDateTime>
#include <QFile>

#include <httplib.h>

#include "server/routecontext.h"
#include "server/schooldatabase.h"

namespace ovrak {

namespace {
constexpr int kBackupRight = 143;
}

void registerBackupRoutes(httplib::Server &server, RouteContext &context)
{
    server.Get(
        R"(/db/([^/]+)/export/sqlite)", [&context](const httplib::Request &req, httplib::Response &res) {
            SchemaEntry entry;
            Caller caller;
            // The file holds every record: root, an administrator or a user with the backup right.
            if (!context.resolveSchema(req, res, req.matches[1].str(), entry, caller, kBackupRight))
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
}

} // namespace ovrak
