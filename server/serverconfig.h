#pragma once

// Settings of ovrak-server: from the configuration file "ovrak-server.json" in the data
// folder, overridden by command-line options. The root password is never built in.

#include <QString>
#include <cstdint>

#include "server/schooldatabase.h"

namespace ovrak {

inline constexpr const char *kServerVersion = "3.0.0";

// How many connections and workers the server keeps and how long it waits for a client.
struct ConnectionLimits
{
    int workers = 8;
    int reservedWorkers = 2;   // only for requests with an "Authorization" header
    int maxQueued = 256;       // complete request heads waiting for a worker
    int maxWaiting = 512;      // connections in handshake, in a request head or between requests
    int handshakeSeconds = 10; // from the accept to the end of the TLS handshake
    int headerSeconds = 10;    // from the first byte of a request to the end of its head
    int readSeconds = 10;      // each wait for more of a body, and for the client to take an answer
    int keepAliveSeconds = 5;  // silence between two requests
};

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
    // An uploaded school database (restore) goes to a private temporary file up to this size.
    std::uint64_t maxUploadBytes = std::uint64_t(2) * 1024 * 1024 * 1024;
    ConnectionLimits limits;

    // Reads "ovrak-server.json" of the data folder when it exists (missing keys keep their values)
    // and the MariaDB password from its file.
    bool loadFile(QString *error = nullptr);
    // Writes the file (owner-only permissions); the root password only as its hash, the MariaDB
    // password never (only the path of its file).
    bool saveFile(QString *error = nullptr) const;
    QString filePath() const;

    // True when the settings file held the MariaDB password itself (as older versions wrote it).
    bool mariadbPasswordInFile = false;
    // Moves that password into its own owner-only file and writes the settings without it.
    bool moveMariaDbPasswordOut(QString *error = nullptr);
    // Where the MariaDB password is read from: the configured file, or "mariadb-password" in the
    // data folder.
    QString mariadbPasswordPath() const;
    // Reads the MariaDB password from that file; false with a message when it cannot be read.
    bool readMariaDbPassword(QString *error = nullptr);
};

} // namespace ovrak
