#pragma once

// DDL for the school database from its description, one statement per entry.

#include <QStringList>

namespace ovrak {

class SchemaDescription;
struct SchemaTable;

enum class SqlDialect { SQLite, MariaDB };

QString quoteIdentifier(const QString &name, SqlDialect dialect);

// Every CREATE TABLE, CREATE INDEX and CREATE VIEW, in an order that runs on an empty database.
QStringList createStatements(const SchemaDescription &schema, SqlDialect dialect);

QString createTableStatement(const SchemaTable &table, SqlDialect dialect);

} // namespace ovrak
