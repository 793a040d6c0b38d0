/*
 * Turns a connection into the format text and the enum value by which the program tells database
 * kinds apart. The chain runs from provider name to format text to TDBProviderType, each step
 * built on the one before, and a connection that matches nothing ends as Access.
 */
#include "core/db/providertype.h"

#include "core/db/connection.h"

QString ProviderNameOf(const db::Connection *connection)
{
    if (!connection)
        return {};
    // The option wins over the driver. An ODBC connection to SQL Server needs "SQL Server" here:
    // the driver alone gives "ODBC", which has no entry in the format table, so its format is
    // empty and its type dbpAccess.
    const QString set = connection->params().options.value(QStringLiteral("providerName")).toString();
    if (!set.isEmpty())
        return set;
    switch (connection->kind()) {
    case db::DriverKind::SQLite:
        return QString::fromLatin1(ProviderNames::SQLite);
    case db::DriverKind::MariaDB:
        return QString::fromLatin1(ProviderNames::MySQL);
    case db::DriverKind::ODBC:
        return QStringLiteral("ODBC");
    case db::DriverKind::None:
        break;
    }
    return {};
}

QString GetDBFormat(const db::Connection *connection)
{
    const QString name = ProviderNameOf(connection);
    static const struct
    {
        const char *provider;
        const char *format;
    } table[] = {
        {ProviderNames::Access, "MSACCESSODBC"},   {ProviderNames::SQLite, "SQLITE"},
        {ProviderNames::SQLServer, "MSSQL"},       {ProviderNames::InterBase, "FIREBIRD"},
        {ProviderNames::Oracle, "ORACLE"},         {ProviderNames::MySQL, "MYSQL"},
        {ProviderNames::PostgreSQL, "POSTGRESQL"},
    };
    for (const auto &e : table) {
        if (name.compare(QLatin1String(e.provider), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(e.format);
    }
    return {};
}

// The comparison is case-sensitive, unlike the provider name lookup: "mssql" ends as dbpAccess.
TDBProviderType DBFormatToProviderType(const QString &format)
{
    if (format == u"SQLITE")
        return dbpSQLite;
    if (format == u"MSSQL")
        return dbpMSSQL;
    if (format == u"FIREBIRD")
        return dbpFirebird;
    if (format == u"ORACLE")
        return dbpOracle;
    if (format == u"MYSQL")
        return dbpMySQL;
    if (format == u"POSTGRESQL")
        return dbpPostgreSQL;
    return dbpAccess;
}

TDBProviderType GetDBProviderType(const db::Connection *connection)
{
    return DBFormatToProviderType(GetDBFormat(connection));
}

// Not the exact reverse of GetDBFormat: Access is "MSACCESS" here and "MSACCESSODBC" there. Both
// lead back to dbpAccess, since DBFormatToProviderType takes any text it does not list as Access.
QString DBProviderTypeToFormat(TDBProviderType type)
{
    switch (type) {
    case dbpAccess:
        return QStringLiteral("MSACCESS");
    case dbpSQLite:
        return QStringLiteral("SQLITE");
    case dbpMSSQL:
        return QStringLiteral("MSSQL");
    case dbpFirebird:
        return QStringLiteral("FIREBIRD");
    case dbpOracle:
        return QStringLiteral("ORACLE");
    case dbpMySQL:
        return QStringLiteral("MYSQL");
    case dbpPostgreSQL:
        return QStringLiteral("POSTGRESQL");
    }
    return {};
}
