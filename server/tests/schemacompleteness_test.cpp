// Every table and column that the program's SQL names exists in the school database
// description, so that no statement of a later capability fails on a missing column.

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include "server/schema/schemadescription.h"
#include "server/tests/sqlcolumns.h"

using namespace ovrak;
using ovrak::sqlscan::SqlColumnUse;
using ovrak::sqlscan::sqlColumnUses;

namespace {

// Reads the SQL inside the program's C++ sources and checks the tables and columns it names
// against the school database description, without opening a database. The scanner turns a source
// text into single uses of a table or a table's column, and uses() flattens them into a sorted
// list without duplicates. The first test pins down what the scanner recognises, which the second
// relies on when it walks the source tree. There, names of the system and of other databases are
// dropped first, then the description is asked, and last the tables of the grade-module file. What
// remains is collected, so one run shows every gap.
QStringList uses(const QString &source)
{
    QStringList out;
    for (const SqlColumnUse &u : sqlColumnUses(source))
        out << (u.column.isEmpty() ? u.table : u.table + QLatin1Char('.') + u.column);
    out.removeDuplicates();
    out.sort();
    return out;
}

// Names the SQL of the school database may use beside its tables.
bool isSystemName(const QString &table)
{
    const QString t = table.toLower();
    return t.startsWith(QLatin1String("sqlite_")) || t.startsWith(QLatin1String("pragma_")) ||
           t.startsWith(QLatin1String("information_schema")) || t == QLatin1String("dual");
}

// Tables of other databases the program reads: the statistics database's tables and error view,
// and the icon pack's tables.
bool isOtherDatabaseName(const QString &table)
{
    // Only the statistics tables are recognised by prefix. The names below must match completely,
    // apart from capitals, so that a similar name in the school database is not passed over.
    if (table.startsWith(QLatin1String("SDB_"), Qt::CaseInsensitive))
        return true;
    for (const char *name : {"VW_PLAUSIFEHLER", "Actions", "Icons"})
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The grade-module file of BA schools is a database of its own, described by its DDL: table name
// to its lower-cased column names.
QHash<QString, QSet<QString>> gradeModuleFileTables()
{
    // An unreadable file gives an empty result, which the calling test turns into a failure of its
    // own.
    QHash<QString, QSet<QString>> tables;
    QFile f(QStringLiteral(TESSIL_SOURCE_DIR "/exports/grademodule/zvq.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return tables;
    // The column part ends at the first closing bracket followed directly by a semicolon, so the
    // bracket of a size such as (5), does not cut it short. The pattern expects CREATE TABLE in
    // capitals with single spaces.
    static const QRegularExpression create(QStringLiteral(R"(CREATE TABLE (\w+) \((.*?)\);)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // Takes the first word of each line, so the DDL must keep one column per line: "  Name
    // VARCHAR(5)," gives Name.
    static const QRegularExpression column(QStringLiteral(R"(^\s*(\w+)\s)"),
                                           QRegularExpression::MultilineOption);
    for (auto m = create.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();) {
        const auto t = m.next();
        QSet<QString> &columns = tables[t.captured(1).toLower()];
        for (auto c = column.globalMatch(t.captured(2)); c.hasNext();)
            columns.insert(c.next().captured(1).toLower());
    }
    return tables;
}

// Expects the lower-cased keys and columns built above. A use without a column is satisfied by the
// table alone.
bool inGradeModuleFile(const QHash<QString, QSet<QString>> &tables, const SqlColumnUse &u)
{
    const auto t = tables.constFind(u.table.toLower());
    return t != tables.cend() && (u.column.isEmpty() || t->contains(u.column.toLower()));
}

} // namespace

TEST(SqlColumns, ReadsTheShapesTheProgramWrites)
{
    // The expected lists must be in the order uses() produces, with a table before its own
    // columns. The cases cover aliases, also from an outer query inside a subquery, literals split
    // over several lines, and unqualified columns.
    struct Case
    {
        const char *source;
        QStringList expected;
    } cases[] = {
        {R"src(q.exec(QStringLiteral("SELECT S.Name, K.Klasse FROM Schueler S "
                                  "JOIN Klassen K ON K.ID = S.Klassen_ID WHERE S.Status = ?"));)src",
         {"Klassen", "Klassen.ID", "Klassen.Klasse", "Schueler", "Schueler.Klassen_ID", "Schueler.Name",
          "Schueler.Status"}},
        {R"src(c.execute("INSERT INTO Kurs_Schueler (Kurs_ID, Schueler_ID) VALUES (?, ?)", {a, b});)src",
         {"Kurs_Schueler", "Kurs_Schueler.Kurs_ID", "Kurs_Schueler.Schueler_ID"}},
        {R"src(c.execute(QStringLiteral("UPDATE Tessil_Verwaltung SET DatumDatenGeloescht = ?, "
                                     "DatenGeprueft = '+' WHERE GU_ID = ?"), v);)src",
         {"Tessil_Verwaltung", "Tessil_Verwaltung.DatenGeprueft", "Tessil_Verwaltung.DatumDatenGeloescht",
          "Tessil_Verwaltung.GU_ID"}},
        {R"src(const char *sql = "select ID, Klasse, FKlasse from Klassen where Jahrgang_ID = :J order by ID";)src",
         {"Klassen", "Klassen.FKlasse", "Klassen.ID", "Klassen.Jahrgang_ID", "Klassen.Klasse"}},
        // messages, comments and names built at run time are no SQL the test can read
        {R"src(// SELECT Nichts FROM Kommentar
            say("Update der Daten von %1 abgeschlossen"); c.select(QStringLiteral("SELECT * FROM %1").arg(t));)src",
         {}},
        {R"src(q.prepare("SELECT COUNT(*) FROM SchuelerLeistungsdaten L WHERE NOT EXISTS (SELECT 1 FROM "
                      "SchuelerLernabschnittsdaten A WHERE A.ID = L.Abschnitt_ID)");)src",
         {"SchuelerLeistungsdaten", "SchuelerLeistungsdaten.Abschnitt_ID", "SchuelerLernabschnittsdaten",
          "SchuelerLernabschnittsdaten.ID"}},
    };
    // Both sides are joined into one plain string, so a failure prints readable text.
    for (const Case &c : cases)
        EXPECT_EQ(uses(QString::fromUtf8(c.source)).join(QLatin1Char(' ')).toStdString(),
                  c.expected.join(QLatin1Char(' ')).toStdString())
            << c.source;
}

TEST(SchemaCompleteness, EveryColumnTheProgramNamesExists)
{
    const SchemaDescription &schema = SchemaDescription::schoolDatabase();
    const auto zvqTables = gradeModuleFileTables();
    ASSERT_FALSE(zvqTables.isEmpty()) << "exports/grademodule/zvq.sql not read";
    // The program's folders; the server writes the schema itself, tests build their own fixtures.
    const QString root = QStringLiteral(TESSIL_SOURCE_DIR);
    QStringList missing;
    int statements = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(root.size() + 1);
        // build has no slash, so folders such as build-debug are left out too, and the dot covers
        // hidden folders.
        if (rel.startsWith(QLatin1String("build")) || rel.startsWith(QLatin1String("server/")) ||
            rel.startsWith(QLatin1String("bench/")) || rel.startsWith(QLatin1String(".")) ||
            rel.contains(QLatin1String("/tests/")) || rel.contains(QLatin1String("/fuzz/")))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const SqlColumnUse &u : sqlColumnUses(QString::fromUtf8(f.readAll()))) {
            // Counts uses, not whole statements: a query naming one table and two of its columns
            // adds several. It counts before the filters, so the number shows what the scanner
            // read, whatever was dropped later.
            ++statements;
            if (isSystemName(u.table) || isOtherDatabaseName(u.table))
                continue;
            const SchemaTable *table = schema.table(u.table);
            // Asked only when no table has the name, so at most one of the two pointers is set. If
            // both are null, the table itself is reported and its column is not looked at.
            const SchemaView *view = table ? nullptr : schema.view(u.table);
            QString what;
            if (!table && !view)
                what = u.table;
            else if (!u.column.isEmpty() && (table ? table->column(u.column) == nullptr
                                                   : !view->columns.contains(u.column, Qt::CaseInsensitive)))
                what = QStringLiteral("%1.%2").arg(u.table, u.column);
            // The grade-module file is consulted only for uses the description lacks. A table
            // found in both places therefore passes if either one has the column.
            if (!what.isEmpty() && !inGradeModuleFile(zvqTables, u))
                missing << QStringLiteral("%1 (%2:%3)").arg(what, rel).arg(u.line);
        }
    }
    // Without this limit, a wrong root or a scanner that finds nothing would leave the list empty
    // and the test would pass.
    EXPECT_GT(statements, 50) << "the scan found almost no SQL; are the sources where the test looks?";
    // The entries carry file and line, so only repeats on the same line collapse; the same gap on
    // two lines is listed twice.
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << "not in schooldb.schema:\n  "
                                   << missing.join(QStringLiteral("\n  ")).toStdString();
}
