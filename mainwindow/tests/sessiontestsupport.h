#pragma once

// Shared by the tests that run the program's sign-in against ovrak-server on the MariaDB test server.

#include <QRandomGenerator>
#include <QString>

#include "server/serverconfig.h"

namespace sessiontest {

inline ovrak::MariaDbAccount mariaDbFromEnvironment()
{
    ovrak::MariaDbAccount a;
    a.user = qEnvironmentVariable("TESSIL_MARIADB_USER");
    a.password = qEnvironmentVariable("TESSIL_MARIADB_PASSWORD");
    a.host = qEnvironmentVariable("TESSIL_MARIADB_HOST", QStringLiteral("127.0.0.1"));
    a.port = qEnvironmentVariableIntValue("TESSIL_MARIADB_PORT");
    a.socket = qEnvironmentVariable("TESSIL_MARIADB_SOCKET");
    return a;
}

inline QString randomName(const char *prefix)
{
    return QString::fromLatin1(prefix) + QString::number(QRandomGenerator::global()->generate(), 36);
}

} // namespace sessiontest
