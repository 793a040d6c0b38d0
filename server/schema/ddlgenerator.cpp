/*
 * Turns a parsed SchemaDescription into SQL text for SQLite or MariaDB; nothing is executed here.
 * createStatements() emits each table followed by its indexes, then the alias views and last the
 * described views. Names go through quoteIdentifier(), while default values and view queries are
 * inserted verbatim, so the output relies on what SchemaDescription::parse() lets through.
 */
#include "server/schema/ddlgenerator.h"

#include "server/schema/schemadescription.h"

namespace ovrak {

namespace {

QString columnType(const SchemaColumn &c, SqlDialect dialect)
{
    const bool maria = dialect == SqlDialect::MariaDB;
    switch (c.type) {
    // SQLite makes a single key column an alias of the rowid only if its type is spelled exactly
    // INTEGER; INT would not do there.
    case ColumnType::Integer:
        return maria ? QStringLiteral("INT") : QStringLiteral("INTEGER");
    case ColumnType::Flag:
        return QStringLiteral("VARCHAR(1)");
    case ColumnType::Text:
        // text(40) becomes VARCHAR(40); plain text has size 0 and falls to the 255 below.
        if (c.size > 0)
            return QStringLiteral("VARCHAR(%1)").arg(c.size);
        return QStringLiteral("VARCHAR(255)");
    case ColumnType::LongText:
        return maria ? QStringLiteral("LONGTEXT") : QStringLiteral("TEXT");
    case ColumnType::Date:
        return QStringLiteral("DATE");
    case ColumnType::DateTime:
        return QStringLiteral("DATETIME");
    case ColumnType::Number:
        return QStringLiteral("DOUBLE");
    case ColumnType::Bytes:
        return maria ? QStringLiteral("LONGBLOB") : QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT");
}

QString quotedList(const QStringList &names, SqlDialect dialect)
{
    QStringList q;
    for (const QString &n : names)
        q << quoteIdentifier(n, dialect);
    return q.join(QStringLiteral(", "));
}

} // namespace

// MariaDB reads double quotes as string delimiters unless ANSI_QUOTES is set, hence the backtick
// there.
QString quoteIdentifier(const QString &name, SqlDialect dialect)
{
    // Names come from the description and pass isPlainIdentifier(); quoting only guards reserved words.
    const QChar q = dialect == SqlDialect::MariaDB ? QLatin1Char('`') : QLatin1Char('"');
    return q + name + q;
}

QString createTableStatement(const SchemaTable &table, SqlDialect dialect)
{
    const bool maria = dialect == SqlDialect::MariaDB;
    const bool rowId = table.hasRowIdKey();
    QStringList parts;
    for (const SchemaColumn &c : table.columns) {
        QString def = quoteIdentifier(c.name, dialect) + QLatin1Char(' ') + columnType(c, dialect);
        const bool inKey = table.key.contains(c.name, Qt::CaseInsensitive);
        // The key is declared inline and a described default is not written, as the database
        // assigns the number.
        if (rowId && inKey) {
            def += maria ? QStringLiteral(" NOT NULL AUTO_INCREMENT PRIMARY KEY")
                         : QStringLiteral(" NOT NULL PRIMARY KEY");
        } else {
            // SQLite accepts NULL in primary key columns that are not INTEGER, so key columns get
            // NOT NULL even where the description omits it.
            if (c.notNull || inKey)
                def += QStringLiteral(" NOT NULL");
            if (c.hasDefault)
                def += QStringLiteral(" DEFAULT ") + c.defaultValue;
        }
        parts << def;
    }
    // A row id key already carries PRIMARY KEY inline; a second one would make the statement fail.
    if (!rowId && !table.key.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(quotedList(table.key, dialect));
    QString sql = QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
                      .arg(quoteIdentifier(table.name, dialect), parts.join(QStringLiteral(",\n  ")));
    // A utf8mb4 VARCHAR(255) key can need 255 * 4 = 1020 bytes, above the 767 of InnoDB's older
    // row formats; DYNAMIC allows 3072 at the default page size.
    if (maria)
        sql += QStringLiteral(
            " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci ROW_FORMAT=DYNAMIC");
    return sql;
}

QStringList createStatements(const SchemaDescription &schema, SqlDialect dialect)
{
    QStringList out;
    for (const SchemaTable &t : schema.tables()) {
        out << createTableStatement(t, dialect);
        int n = 0;
        for (const SchemaIndex &ix : t.indexes) {
            // One counter serves both kinds: a unique index followed by two plain ones on T gives
            // T_UX1, T_IX2, T_IX3. Inserting an index in the middle therefore renames the later
            // ones.
            const QString name = QStringLiteral("%1_%2%3")
                                     .arg(t.name, ix.unique ? QStringLiteral("UX") : QStringLiteral("IX"))
                                     .arg(++n);
            QString sql =
                QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(name, dialect),
                         quoteIdentifier(t.name, dialect), quotedList(ix.columns, dialect));
            // MariaDB has no partial indexes; its planner counts the NULLs itself.
            if (ix.skipNull && dialect == SqlDialect::SQLite)
                sql += QStringLiteral(" WHERE %1 IS NOT NULL").arg(quotedList(ix.columns, dialect));
            out << sql;
        }
    }
    // Views wait until all tables exist, because MariaDB refuses a view over a missing table. For
    // the same reason a described view that reads another must stand after it in the description.
    for (const SchemaTable &t : schema.tables()) {
        for (const QString &alias : t.aliases) {
            out << QStringLiteral("CREATE VIEW %1 AS SELECT * FROM %2")
                       .arg(quoteIdentifier(alias, dialect), quoteIdentifier(t.name, dialect));
        }
    }
    for (const SchemaView &v : schema.views()) {
        out << QStringLiteral("CREATE VIEW %1 AS\n%2")
                   .arg(quoteIdentifier(v.name, dialect),
                        dialect == SqlDialect::MariaDB ? v.mariadbSelect : v.sqliteSelect);
    }
    return out;
}

} // namespace ovrak
