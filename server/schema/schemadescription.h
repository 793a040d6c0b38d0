#pragma once

// The school database as one description: tables, columns, keys, indexes and the
// views over the user tables. Read from schooldb.schema; the DDL for each
// database kind is generated from it (ddlgenerator.h).

#include <QList>
#include <QString>
#include <QStringList>

namespace ovrak {

enum class ColumnType { Integer, Text, LongText, Date, DateTime, Number, Bytes, Flag };

struct SchemaColumn
{
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0; // characters of a text column; 0 for the others and unsized text
    bool notNull = false;
    bool hasDefault = false;
    QString defaultValue; // SQL literal as written in the description ('+' or 0)
};

struct SchemaIndex
{
    QStringList columns;
    bool unique = false;
    // Only the rows whose (one) column is set: on SQLite a partial index, so that the planner,
    // which cannot tell how many rows are NULL, never takes it for "IS NULL".
    bool skipNull = false;
};

struct SchemaTable
{
    QString name;
    QString comment;
    QStringList key;
    QList<SchemaColumn> columns;
    QList<SchemaIndex> indexes;
    QStringList aliases; // further names, offered as views
    int since = 1;       // the schema version that brought the table

    const SchemaColumn *column(const QString &name) const; // without regard to case
    bool hasRowIdKey() const;                              // single integer key column
};

struct SchemaView
{
    QString name;
    QString comment;
    QStringList columns;
    QString sqliteSelect;
    QString mariadbSelect;
};

class SchemaDescription
{
public:
    // Parses the description text; false with a message naming the line on errors.
    bool parse(const QString &text, QString *error = nullptr);

    // The school database's description, parsed once from the built-in resource.
    static const SchemaDescription &schoolDatabase();

    const QList<SchemaTable> &tables() const { return m_tables; }
    const QList<SchemaView> &views() const { return m_views; }
    const SchemaTable *table(const QString &name) const; // without regard to case
    const SchemaView *view(const QString &name) const;
    // The schema version: the latest that brought a table.
    int version() const;

private:
    QList<SchemaTable> m_tables;
    QList<SchemaView> m_views;
};

// True for names made of ASCII letters, digits and underscores, not starting with a digit.
bool isPlainIdentifier(const QString &name);

} // namespace ovrak
