/*
 * Opens a second, read-only connection from the parameters of an open one and gives it to the
 * caller, who gets null and optionally the reason on failure.
 */
#include "reports/reportconnection.h"

#include <QString>

#include "core/db/connection.h"

std::unique_ptr<db::Connection> OpenReportConnection(const db::Connection &schoolConnection, QString *error)
{
    if (!schoolConnection.isOpen()) {
        if (error)
            *error = QStringLiteral("Keine offene Verbindung zur Schuldatenbank.");
        return nullptr;
    }
    db::ConnectionParams params = schoolConnection.params();
    // Changes a copy, so schoolConnection keeps its own parameters.
    params.readOnly = true;
    params.options.remove(QStringLiteral("create"));
    auto connection = std::make_unique<db::Connection>();
    if (!connection->open(params)) {
        if (error)
            *error = connection->lastErrorText();
        return nullptr;
    }
    return connection;
}
