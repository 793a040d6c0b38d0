#pragma once

// Settings of ovrak-server: from the configuration file "ovrak-server.json" in the data
// folder, overridden by command-line options. The root password is never built in.

#include <QString>

#include "server/schooldatabase.h"

namespace ovrak {

inline constexpr const char *kServerVersion = "3.0.0";

struct ServerConfig
{
    QString dataFolder;
    QString host = QStringLiteral("127.0.0.1");
    int port = 0; // 0: any free port
    QString rootUser = QStringLiteral("root");
    QString rootPasswordHash; // bcrypt; empty: every root call is refused
    QString minClientVersion = QStringLiteral("3.0.0");
    QString serverVersion = QString::fromLatin1(kServerVersion);
    MariaDbAccount mariadb; // set: new schemas go to MariaDB
    bool logRequests = true;
    RestoreLimits restoreLimits; // "restoreMaxRows", "restoreMaxBytes"

    // Reads "ovrak-server.json" of the data folder when it exists (missing keys keep their values).
    bool loadFile(QString *error = nullptr);
    // Writes the file (owner-only permissions); the root password only as its hash.
    bool saveFile(QString *error = nullptr) const;
    QString filePath() const;
};

} // namespace ovrak
