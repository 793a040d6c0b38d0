#include "server/schemaupgrade.h"

#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>

#include "core/db/connection.h"
#include "server/schema/schemadescription.h"
#include "server/schemaregistry.h"
#include "server/schooldatabase.h"

namespace ovrak {

namespace {

bool hasColumn(db::Connection &c, const QString &table, const QString &column)
{
    const QList<db::ColumnInfo> columns = c.columns(table);
    for (const db::ColumnInfo &info : columns)
        if (info.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The CREATE VIEW statement of one view as a new database gets it.
QString createViewStatement(const QString &view, SqlDialect dialect)
{
    const QString head = QStringLiteral("CREATE VIEW %1").arg(quoteIdentifier(view, dialect));
    for (const QString &sql : createStatements(SchemaDescription::schoolDatabase(), dialect))
        if (sql.startsWith(head + QLatin1Char(' ')) || sql.startsWith(head + QLatin1Char('\n')) ||
            sql.startsWith(head + QLatin1Char('(')))
            return sql;
    return {};
}

// The keys of the phrase tables, which earlier databases lack. A database whose phrases repeat a
// key keeps its rows and goes without the index (reported); nothing is dropped on a guess.
bool addPhraseKeys(db::Connection &c, QString *error)
{
    const char *const statements[] = {
        "CREATE UNIQUE INDEX IF NOT EXISTS Floskeln_UX1 ON Floskeln (Kuerzel, FloskelGruppe)",
        "CREATE UNIQUE INDEX IF NOT EXISTS Floskelgruppen_UX1 ON Floskelgruppen (Kuerzel)"};
    bool ok = true;
    for (const char *sql : statements)
        if (!c.execute(QString::fromLatin1(sql))) {
            ok = false;
            if (error)
                *error =
                    QStringLiteral("Schlüssel der Floskeltabellen nicht angelegt: %1").arg(c.lastErrorText());
        }
    return ok;
}

bool upgradePasswordMark(db::Connection &c, SqlDialect dialect, QString *error);

// The tables a later schema version brought (the settings and e-mail tables), empty with their
// keys and indices, as a restore of such a file makes them. A missing table of the first version
// is damage, not age: nothing is made on a guess. One transaction on SQLite.
bool addLaterTables(db::Connection &c, SqlDialect dialect, QString *error)
{
    QSet<QString> present;
    for (const QString &t : c.tables())
        present.insert(t.toLower());
    const QStringList all = createStatements(SchemaDescription::schoolDatabase(), dialect);
    QStringList statements, names;
    for (const SchemaTable &t : SchemaDescription::schoolDatabase().tables()) {
        if (t.since <= 1 || present.contains(t.name.toLower()))
            continue;
        names << t.name;
        const QString table = quoteIdentifier(t.name, dialect);
        for (const QString &sql : all)
            if (sql.startsWith(QStringLiteral("CREATE TABLE %1 (").arg(table)) ||
                ((sql.startsWith(QLatin1String("CREATE INDEX ")) ||
                  sql.startsWith(QLatin1String("CREATE UNIQUE INDEX "))) &&
                 sql.contains(QStringLiteral(" ON %1 (").arg(table))))
                statements << sql;
    }
    if (statements.isEmpty())
        return true;
    const bool transaction = dialect == SqlDialect::SQLite;
    bool ok = !transaction || c.begin();
    for (const QString &sql : std::as_const(statements)) {
        if (!ok)
            break;
        ok = c.execute(sql);
    }
    ok = ok && (!transaction || c.commit());
    if (!ok) {
        if (error)
            *error = QStringLiteral("Tabellen %1 nicht angelegt: %2")
                         .arg(names.join(QStringLiteral(", ")), c.lastErrorText());
        if (c.inTransaction())
            c.rollback();
    }
    return ok;
}

// Columns that once held too few characters for what the program writes; MariaDB refused to save
// the value; SQLite does not enforce the length, but the program's data layer takes it from the
// declared type. The staff kind "SEKRETARIAT" of the teacher
// editor; the family language's three-letter key of the server's catalogue; the previous school's
// form and section ("BKB01") that an internal move at a vocational college records.
struct Verbreiterung
{
    const char *table, *column;
    int size;
};
constexpr Verbreiterung kVerbreiterungen[] = {
    {"K_Lehrer", "PersonTyp", 20}, {"Schueler", "VerkehrsspracheFamilie", 3}, {"Schueler", "LSSGL", 5}};

// The declared size of a column of the table, 0 when it has none or is absent.
int declaredSize(db::Connection &c, const QString &table, const QString &column)
{
    for (const db::ColumnInfo &info : c.columns(table))
        if (info.name.compare(column, Qt::CaseInsensitive) == 0)
            return info.size;
    return 0;
}

// The table's CREATE statement with the declared size of one column replaced; empty when the
// column's definition is not found once.
QString withColumnSize(const QString &createSql, const QString &column, int size)
{
    const QRegularExpression definition(
        QStringLiteral("([(,]\\s*[\"`\\[]?%1[\"`\\]]?\\s+[A-Za-z ]*?\\s*\\(\\s*)\\d+(\\s*\\))")
            .arg(QRegularExpression::escape(column)),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = definition.globalMatch(createSql);
    if (!it.hasNext())
        return {};
    const QRegularExpressionMatch m = it.next();
    if (it.hasNext())
        return {};
    QString sql = createSql;
    sql.replace(m.capturedStart(), m.capturedLength(), m.captured(1) + QString::number(size) + m.captured(2));
    return sql;
}

// SQLite keeps a column's declared type only in its table's CREATE statement, and the data layer
// takes the length from there. The rebuild SQLite documents for such a change: the table made
// anew under another name from its own statement with the wider type, the rows copied, the old
// one dropped and the new one renamed; its indices and triggers made again. Views and triggers
// of the whole file go first and come back after, since the rename checks every one of them
// against the tables of the moment. One transaction: a failure leaves the file as it was.
bool widenSqliteTable(db::Connection &c, const QString &table, const QList<Verbreiterung> &columns,
                      QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    db::ResultSet own;
    if (!c.select(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ? "
                                 "COLLATE NOCASE"),
                  own, {table}) ||
        own.rows.size() != 1)
        return fail(QStringLiteral("Die Tabelle %1 fehlt: %2").arg(table, c.lastErrorText()));
    const QString name = own.rows.first().value(0).toString();
    QString sql = own.rows.first().value(1).toString();
    for (const Verbreiterung &v : columns) {
        sql = withColumnSize(sql, QLatin1String(v.column), v.size);
        if (sql.isEmpty())
            return fail(QStringLiteral("Die Spalte %1.%2 ist in der Tabellendefinition nicht zu finden.")
                            .arg(name, QLatin1String(v.column)));
    }
    const int open = sql.indexOf(QLatin1Char('('));
    // names from the table above and the file's own table, never from data
    const QString neu = name + QStringLiteral("_Verbreitert");
    if (open < 0 ||
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ? COLLATE NOCASE"), {neu})
                .toInt() != 0)
        return fail(QStringLiteral("Die Tabelle %1 kann nicht neu angelegt werden.").arg(name));
    db::ResultSet dependent, rest;
    if (!c.select(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                                 "(type IN ('view', 'trigger') OR (type = 'index' AND tbl_name = ? "
                                 "COLLATE NOCASE)) ORDER BY rowid"),
                  dependent, {name}))
        return fail(c.lastErrorText());
    QStringList steps;
    for (const QVariantList &row : std::as_const(dependent.rows))
        if (row.value(0).toString() != QLatin1String("index"))
            steps << QStringLiteral("DROP %1 IF EXISTS \"%2\"")
                         .arg(row.value(0).toString().toUpper(), row.value(1).toString());
    steps << QStringLiteral("CREATE TABLE \"%1\" ").arg(neu) + sql.mid(open)
          << QStringLiteral("INSERT INTO \"%1\" SELECT * FROM \"%2\"").arg(neu, name)
          << QStringLiteral("DROP TABLE \"%1\"").arg(name)
          << QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\"").arg(neu, name);
    for (const QVariantList &row : std::as_const(dependent.rows))
        steps << row.value(2).toString();
    // The planner's statistics of the old table went with it.
    steps << QStringLiteral("ANALYZE \"%1\"").arg(name);
    for (const QString &step : std::as_const(steps))
        if (!c.execute(step))
            return fail(c.lastErrorText());
    return true;
}

bool widenSqliteColumns(db::Connection &c, QString *error)
{
    QList<QPair<QString, QList<Verbreiterung>>> tables;
    for (const Verbreiterung &v : kVerbreiterungen) {
        const QString table = QLatin1String(v.table);
        const int size = declaredSize(c, table, QLatin1String(v.column));
        if (size == 0 || size >= v.size)
            continue;
        if (tables.isEmpty() || tables.last().first != table)
            tables.append({table, {}});
        tables.last().second << v;
    }
    if (tables.isEmpty())
        return true;
    // Dropping a table that others refer to would delete their rows' links under enforced keys.
    const bool foreignKeys = c.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt() != 0;
    if (foreignKeys && !c.execute(QStringLiteral("PRAGMA foreign_keys = OFF"))) {
        if (error)
            *error = c.lastErrorText();
        return false;
    }
    QString why;
    bool ok = c.begin();
    if (!ok)
        why = c.lastErrorText();
    for (const auto &[table, columns] : std::as_const(tables)) {
        if (!ok)
            break;
        ok = widenSqliteTable(c, table, columns, &why);
        if (!ok) {
            QStringList names;
            for (const Verbreiterung &v : columns)
                names << QStringLiteral("%1.%2").arg(table, QLatin1String(v.column));
            why = QStringLiteral("%1 nicht verbreitert: %2").arg(names.join(QStringLiteral(", ")), why);
        }
    }
    if (ok && foreignKeys && c.scalar(QStringLiteral("PRAGMA foreign_key_check")).isValid()) {
        ok = false;
        why = QStringLiteral("Nach dem Verbreitern verweisen Zeilen auf fehlende Zeilen; nichts geändert.");
    }
    if (ok && !c.commit()) {
        ok = false;
        why = c.lastErrorText();
    }
    if (!ok && c.inTransaction())
        c.rollback();
    if (foreignKeys)
        c.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (!ok && error)
        *error = why;
    return ok;
}

bool widenColumns(db::Connection &c, SqlDialect dialect, QString *error)
{
    if (dialect == SqlDialect::SQLite)
        return widenSqliteColumns(c, error);
    bool ok = true;
    for (const Verbreiterung &v : kVerbreiterungen)
        for (const db::ColumnInfo &info : c.columns(QString::fromLatin1(v.table)))
            if (info.name.compare(QLatin1String(v.column), Qt::CaseInsensitive) == 0) {
                if (info.size == 0 || info.size >= v.size)
                    break;
                // names and size from the table above, never from data
                if (!c.execute(QStringLiteral("ALTER TABLE `%1` MODIFY `%2` VARCHAR(%3)")
                                   .arg(QLatin1String(v.table), QLatin1String(v.column))
                                   .arg(v.size))) {
                    ok = false;
                    if (error)
                        *error = QStringLiteral("%1.%2 nicht verbreitert: %3")
                                     .arg(QLatin1String(v.table), QLatin1String(v.column), c.lastErrorText());
                }
                break;
            }
    return ok;
}

} // namespace

bool upgradeSchoolDatabase(db::Connection &c, SqlDialect dialect, QString *error)
{
    QStringList errors;
    QString why;
    const auto step = [&](bool ok) {
        if (!ok)
            errors << why;
        why.clear();
    };
    step(addLaterTables(c, dialect, &why));
    step(upgradePasswordMark(c, dialect, &why));
    step(addPhraseKeys(c, &why));
    step(widenColumns(c, dialect, &why));
    if (!errors.isEmpty() && error)
        *error = errors.join(QStringLiteral("; "));
    return errors.isEmpty();
}

namespace {

bool upgradePasswordMark(db::Connection &c, SqlDialect dialect, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (hasColumn(c, QStringLiteral("Credentials"), QStringLiteral("KennwortAendern")))
        return true;
    const QString view = createViewStatement(QStringLiteral("V_BenutzerDetails"), dialect);
    if (view.isEmpty())
        return fail(QStringLiteral("Die Sicht V_BenutzerDetails fehlt in der Schemabeschreibung."));
    // The column and the view that shows it together (MariaDB commits DDL anyway; the column
    // test above makes a second run finish the view).
    if (!c.execute(QStringLiteral(
            "ALTER TABLE Credentials ADD COLUMN KennwortAendern INTEGER NOT NULL DEFAULT 0")) ||
        !c.execute(QStringLiteral("DROP VIEW IF EXISTS V_BenutzerDetails")) || !c.execute(view))
        return fail(c.lastErrorText());
    return true;
}

} // namespace

void upgradeRegisteredDatabases(const SchemaRegistry &registry, const SchoolDatabases &databases)
{
    for (const SchemaEntry &entry : registry.entries()) {
        db::Connection c;
        if (!databases.open(entry, c))
            continue; // reported when a request needs it
        QString why;
        if (!upgradeSchoolDatabase(
                c, entry.kind == SchemaKind::SQLite ? SqlDialect::SQLite : SqlDialect::MariaDB, &why))
            std::fprintf(stderr, "ovrak-server: %s: %s\n", entry.name.toUtf8().constData(),
                         why.toUtf8().constData());
    }
}

} // namespace ovrak
