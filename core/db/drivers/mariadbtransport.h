#pragma once

// How a MariaDB connection travels: a database server on this machine is reached as before;
// one elsewhere only over TLS with its certificate verified (against the CA file of the
// connection's settings, or the system's CAs), unless the settings allow it unencrypted.

#include <QString>

#include "core/db/connection.h"

typedef struct st_mysql MYSQL;

namespace db {

// Option keys of ConnectionParams::options for MariaDB.
inline constexpr const char *kTlsCaFileOption = "tlsCaFile";
inline constexpr const char *kAllowUnencryptedOption = "allowUnencrypted";

struct MariaDbTransport
{
    bool local = false;  // socket, "localhost" or a loopback address
    bool useTls = false; // TLS required and the server's certificate verified
    QString caFile;      // empty: the system's CAs
    QString refusal;     // not empty: no connection is tried, for this reason
};

// True for a host that names this machine without asking a name server.
bool isLoopbackHost(const QString &host);

MariaDbTransport mariaDbTransport(const ConnectionParams &params);

// Hands the TLS settings to Connector/C before the connect.
void applyMariaDbTransport(MYSQL *mysql, const MariaDbTransport &transport);

} // namespace db
