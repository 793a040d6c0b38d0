#pragma once

// Database kinds and their format texts ("MYSQL", "SQLITE", ...), the key of every
// dialect decision of the program.

#include <QString>

namespace db {
class Connection;
}

enum TDBProviderType { dbpAccess, dbpSQLite, dbpMSSQL, dbpFirebird, dbpOracle, dbpMySQL, dbpPostgreSQL };

// Provider names as the connector sets them on a connection (option "providerName").
namespace ProviderNames {
inline constexpr const char *Access = "Access";
inline constexpr const char *SQLite = "SQLite";
inline constexpr const char *SQLServer = "SQL Server";
inline constexpr const char *InterBase = "InterBase";
inline constexpr const char *Oracle = "Oracle";
inline constexpr const char *MySQL = "MySQL";
inline constexpr const char *PostgreSQL = "PostgreSQL";
} // namespace ProviderNames

// The provider name of a connection: the one the connector set, else one derived from the driver.
QString ProviderNameOf(const db::Connection *connection);

// "MSACCESSODBC", "SQLITE", "MSSQL", "FIREBIRD", "ORACLE", "MYSQL", "POSTGRESQL" or empty.
QString GetDBFormat(const db::Connection *connection);
// Exact comparison with the seven format texts; anything else counts as Access.
TDBProviderType DBFormatToProviderType(const QString &format);
TDBProviderType GetDBProviderType(const db::Connection *connection);
// The format text of a kind as connection files and settings spell it.
QString DBProviderTypeToFormat(TDBProviderType type);
