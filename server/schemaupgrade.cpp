#include "server/schemaupgrade.h"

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

// Columns that once held too few characters for what the program writes; MariaDB refused to save
// the value, SQLite does not enforce the length. The staff kind "SEKRETARIAT" of the teacher
// editor; the family language's three-letter key of the server's catalogue; the previous school's
// form and section ("BKB01") that an internal move at a vocational college records.
struct Verbreiterung
{
    const char *table, *column;
    int size;
};
constexpr Verbreiterung kVerbreiterungen[] = {
    {"K_Lehrer", "PersonTyp", 20}, {"Schueler", "VerkehrsspracheFamilie", 3}, {"Schueler", "LSSGL", 5}};

bool widenColumns(db::Connection &c, SqlDialect dialect, QString *error)
{
    if (dialect != SqlDialect::MariaDB)
        return true;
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
    const bool mark = upgradePasswordMark(c, dialect, error);
    QString keyError;
    const bool keys = addPhraseKeys(c, &keyError);
    if (!keys && error)
        *error = mark ? keyError : *error + QStringLiteral("; ") + keyError;
    QString typError;
    const bool typ = widenColumns(c, dialect, &typError);
    if (!typ && error)
        *error = mark && keys ? typError : *error + QStringLiteral("; ") + typError;
    return mark && keys && typ;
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
