/*
 * Tests SqlBedingung, which holds a condition with named placeholders together with their values.
 * Two tests work on text alone: joining conditions, where equal names with different values must
 * be kept apart, and writing the values into the SQL as literals. The third runs against SQLite
 * and MariaDB and selects students once with bound values and once with the rendered text; both
 * ways must find the same ids.
 */
#include <QDate>

#include <gtest/gtest.h>

#include "selection/sqlbedingung.h"
#include "selection/tests/schuldb.h"

using selection::SqlBedingung;

namespace {

TEST(SqlBedingung, JoinsRenameClashingPlaceholdersOnly)
{
    struct Fall
    {
        const char *name;
        SqlBedingung a, b;
        QString text;
        QVariantMap werte;
    };
    const SqlBedingung status(QStringLiteral("Schueler.Status=:S"), {{QStringLiteral("S"), 2}});
    // An empty operand, even one of blanks only, returns the other unchanged and without brackets.
    // A name with the same value on both sides is shared. If the values differ, the right side is
    // renamed: S with 2 and S with 8 give S and S_2. The number rises until the name is free, so S
    // becomes S_3 when S_2 is taken. Renaming K must leave KX alone, and ':S' inside quotes is a
    // string, not a placeholder.
    const Fall faelle[] = {
        {"empty left", SqlBedingung(), status, status.text(), status.werte()},
        {"empty right", status, SqlBedingung(QStringLiteral("  ")), status.text(), status.werte()},
        {"same value shared",
         status,
         status,
         QStringLiteral("(Schueler.Status=:S) AND (Schueler.Status=:S)"),
         {{QStringLiteral("S"), 2}}},
        {"clash renamed",
         status,
         SqlBedingung(QStringLiteral("Schueler.Status=:S OR Schueler.Name=':S'"), {{QStringLiteral("S"), 8}}),
         QStringLiteral("(Schueler.Status=:S) AND (Schueler.Status=:S_2 OR Schueler.Name=':S')"),
         {{QStringLiteral("S"), 2}, {QStringLiteral("S_2"), 8}}},
        {"rename skips taken names",
         SqlBedingung(QStringLiteral(":S=:S_2"), {{QStringLiteral("S"), 1}, {QStringLiteral("S_2"), 2}}),
         SqlBedingung(QStringLiteral(":S"), {{QStringLiteral("S"), 3}}),
         QStringLiteral("(:S=:S_2) AND (:S_3)"),
         {{QStringLiteral("S"), 1}, {QStringLiteral("S_2"), 2}, {QStringLiteral("S_3"), 3}}},
        {"prefix name not touched",
         SqlBedingung(QStringLiteral(":K"), {{QStringLiteral("K"), 1}}),
         SqlBedingung(QStringLiteral(":K=:KX"), {{QStringLiteral("K"), 2}, {QStringLiteral("KX"), 5}}),
         QStringLiteral("(:K) AND (:K_2=:KX)"),
         {{QStringLiteral("K"), 1}, {QStringLiteral("K_2"), 2}, {QStringLiteral("KX"), 5}}},
    };
    for (const Fall &f : faelle) {
        const SqlBedingung r = f.a.und(f.b);
        EXPECT_EQ(r.text(), f.text) << f.name;
        EXPECT_EQ(r.werte(), f.werte) << f.name;
    }
    // The negation keeps the name and value of its source, so both halves share S and nothing is
    // renamed.
    EXPECT_EQ(status.oder(status.nicht()).text(),
              QStringLiteral("(Schueler.Status=:S) OR (NOT (Schueler.Status=:S))"));
}

TEST(SqlBedingung, RendersLiteralsOnlyForStoring)
{
    struct Fall
    {
        QVariant wert;
        TDBProviderType typ;
        QString literal;
    };
    // Apostrophes are doubled, which keeps the third text inside its quotes as one string. A
    // backslash stays single for SQLite. Numbers get no quotes, an empty QVariant becomes NULL,
    // and the date format depends on the provider: 2026-08-01 for MySQL, 20260801 for MSSQL.
    const Fall faelle[] = {
        {QStringLiteral("O'Neill"), dbpMySQL, QStringLiteral("'O''Neill'")},
        {QStringLiteral("C:\\Orte"), dbpSQLite, QStringLiteral("'C:\\Orte'")},
        {QStringLiteral("x') OR 1=1 --"), dbpSQLite, QStringLiteral("'x'') OR 1=1 --'")},
        {42, dbpMySQL, QStringLiteral("42")},
        {qint64(-7), dbpSQLite, QStringLiteral("-7")},
        {2.5, dbpMySQL, QStringLiteral("2.5")},
        {QDate(2026, 8, 1), dbpMySQL, QStringLiteral("'2026-08-01'")},
        {QDate(2026, 8, 1), dbpMSSQL, QStringLiteral("'20260801'")},
        {QVariant(), dbpSQLite, QStringLiteral("NULL")},
    };
    for (const Fall &f : faelle) {
        // The quoted ':W' on both sides of the comparison has to survive; only the first :W is a
        // placeholder.
        const SqlBedingung b(QStringLiteral("Schueler.Name=:W AND ':W'=':W'"),
                             {{QStringLiteral("W"), f.wert}});
        EXPECT_EQ(b.alsSqlText(f.typ), QStringLiteral("Schueler.Name=%1 AND ':W'=':W'").arg(f.literal))
            << f.wert.toString().toStdString();
    }
}

class SqlBedingungDb : public testing::TestWithParam<selection::test::Art>
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp() also keeps the test body from running, so a database that can't be
        // created gives a skipped test with its reason and not a failure.
        QString grund;
        if (!db.anlegen(GetParam(), &grund))
            GTEST_SKIP() << grund.toStdString();
    }
    selection::test::SchulDb db;
};

// The bound form and the rendered text select the same students, apostrophes and backslashes
// included.
TEST_P(SqlBedingungDb, BoundAndRenderedFormsAgree)
{
    struct Fall
    {
        // The condition under test; ids lists the students it must select, and since lists are
        // compared their order counts too.
        SqlBedingung bedingung;
        QList<qint64> ids;
    };
    const SqlBedingung aktiv(QStringLiteral("Schueler.Geloescht=:G"),
                             {{QStringLiteral("G"), QStringLiteral("-")}});
    // The fifth case joins Status=2 with NOT Status=8 under the same name S, so it gives the right
    // students only if the second S was renamed along with its value. The last one refers to
    // Schueler.ID inside a subquery, so it needs Schueler in the query around it.
    const Fall faelle[] = {
        {SqlBedingung(QStringLiteral("Schueler.Name=:N"), {{QStringLiteral("N"), QStringLiteral("O'Neill")}}),
         {2}},
        {SqlBedingung(QStringLiteral("Schueler.Name=:N"),
                      {{QStringLiteral("N"), QStringLiteral("Back\\slash")}}),
         {3}},
        {SqlBedingung(QStringLiteral("Schueler.Geburtsort=:O"),
                      {{QStringLiteral("O"), QStringLiteral("C:\\Orte")}}),
         {3}},
        {SqlBedingung(QStringLiteral("Schueler.Geburtsort=:O"),
                      {{QStringLiteral("O"), QStringLiteral("Lindau")}})
             .und(aktiv),
         {1}},
        {SqlBedingung(QStringLiteral("Schueler.Status=:S"), {{QStringLiteral("S"), 2}})
             .und(SqlBedingung(QStringLiteral("Schueler.Status=:S"), {{QStringLiteral("S"), 8}}).nicht())
             .und(aktiv),
         {1, 2}},
        {SqlBedingung(QStringLiteral("EXISTS (SELECT 1 FROM SchuelerErzAdr E WHERE E.Schueler_ID=Schueler.ID "
                                     "AND E.Name1=:N)"),
                      {{QStringLiteral("N"), QStringLiteral("Mutter")}}),
         {2}},
    };
    // The literals must suit the engine that reads them: MariaDB by default treats a backslash in
    // a string as an escape character, SQLite does not. Back\slash and C:\Orte therefore need
    // different text for each.
    const TDBProviderType typ = GetParam() == selection::test::Art::SQLite ? dbpSQLite : dbpMySQL;
    for (const Fall &f : faelle) {
        EXPECT_EQ(db.ids(f.bedingung.text(), f.bedingung.werte()), f.ids) << f.bedingung.text().toStdString();
        // No values are passed here, so a placeholder left in the rendered text would have nothing
        // bound to it.
        EXPECT_EQ(db.ids(f.bedingung.alsSqlText(typ)), f.ids) << f.bedingung.alsSqlText(typ).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, SqlBedingungDb,
                         testing::Values(selection::test::Art::SQLite, selection::test::Art::MariaDB),
                         selection::test::artName);

} // namespace
