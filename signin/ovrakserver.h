#pragma once

// Uploads a whole database file to the administration server: an Access file to be migrated or
// an SQLite file to be imported into a new schema, or an SQLite backup restored into an existing
// one. One client for one upload; the request blocks while the event loop keeps windows painted.

#include <QString>

#include "core/rest/httptransport.h"

class TOvrakServer
{
public:
    TOvrakServer(const QString &serverUrl, const QString &password, const QString &user);

    // The server's own certificate, trusted beside the system's CA store as by the server client.
    bool AddTrustedCaFile(const QString &path);

    // POST of the file to the migration (".mdb") or import path of the target name; true on 200.
    bool MigrateDB(const QString &sourceFile, const QString &sourcePassword, const QString &targetPassword,
                   const QString &targetUser, const QString &targetDatabase);
    // POST of the file to the restore path of the schema; true on 200 with "success" true.
    bool RestoreFromSQlite(const QString &sourceFile, const QString &targetDatabase);

    int StatusCode() const { return m_statusCode; }
    QString LogString() const { return m_logString; }
    QString BaseUrl() const { return m_baseUrl; }

    // Seconds each request may wait for the server without any progress.
    int Timeout = 7200;

    static constexpr qint64 MaxAnswerBytes = 536870912;

private:
    rest::HttpResponse post(const QString &path, std::vector<rest::FormPart> form);

    rest::HttpTransport m_transport;
    QString m_baseUrl;
    int m_statusCode = 0;
    QString m_logString;
};
