/*
 * Runs one table of SQL conditions and one of table lists through the checker, for each database
 * kind. The fixture creates a school database of the requested kind or skips the test with the
 * reason. The checker is built from that connection, so it has to be created after the database. A
 * condition expected to pass is also run as a query and must return exact student IDs; a refused
 * one must explain itself.
 */
#include <gtest/gtest.h>

#include "selection/bedingungspruefer.h"
#include "selection/tests/schuldb.h"

using selection::TBedingungsPruefer;

namespace {

// The parameter selects the database kind, so a machine lacking one of them still runs the other.
class Pruefer : public testing::TestWithParam<selection::test::Art>
{
protected:
    void SetUp() override
    {
        QString grund;
        if (!db.anlegen(GetParam(), &grund))
            GTEST_SKIP() << grund.toStdString();
    }
    selection::test::SchulDb db;
};

// Accepted conditions run and give their students; refused ones never reach the database.
TEST_P(Pruefer, AcceptsExpressionsOverSchoolTablesOnly)
{
    const TBedingungsPruefer pruefer = TBedingungsPruefer::fuer(db.con);
    struct Fall
    {
        const char *bedingung;
        bool gueltig;
        QList<qint64> ids;
    };
    // What matters is where a character stands, not that it occurs. DROP TABLE inside a quoted
    // literal passes and finds student 4, while the same words after a closed literal and a
    // semicolon are refused.
    const Fall faelle[] = {
        {"Schueler.Status=2 AND Schueler.Geloescht='-'", true, {1, 2}},
        {"Schueler.Name='O''Neill'", true, {2}},
        {"Schueler.Name='x; DROP TABLE Schueler' OR Schueler.ID=4", true, {4}},
        {"Schueler.Geburtsort IS NULL", true, {4}},
        {"Schueler.ID IN (SELECT E.Schueler_ID FROM SchuelerErzAdr E, Schueler S2 WHERE S2.ID=E.Schueler_ID)",
         true,
         {2}},
        {"EXISTS (SELECT 1 FROM SchuelerErzAdr AS E JOIN Schueler ON Schueler.ID=E.Schueler_ID "
         "WHERE E.Name1 LIKE 'M%')",
         true,
         {1, 2, 3, 4, 5}},
        {"Schueler.Name=''; DROP TABLE Schueler", false, {}},
        {"Schueler.Name=''; DROP TABLE Schueler; --'", false, {}},
        {"Schueler.Status=2 -- alle", false, {}},
        {"Schueler.Status=2 /* x */", false, {}},
        {"Schueler.Status=2 # x", false, {}},
        {"Schueler.Name='offen", false, {}},
        {"(Schueler.Status=2", false, {}},
        {"Schueler.Status=2)", false, {}},
        {"Schueler.ID IN (SELECT ID FROM Unbekannt)", false, {}},
        {"Schueler.ID IN (SELECT ID FROM Schueler, Geheim)", false, {}},
        {"Schueler.ID IN (SELECT ID FROM mysql.user)", false, {}},
        {"Schueler.ID IN (SELECT ID FROM `Users`)", false, {}},
        {"Schueler.ID IN (SELECT ID FROM (SELECT ID FROM Schueler) X)", false, {}},
        {"Schueler.ID=1 UNION SELECT ID FROM Schueler", false, {}},
        {"SLEEP(5)=0", false, {}},
        {"Schueler.ID=benchmark(1000000, md5('a'))", false, {}},
        {"load_file('/etc/passwd') IS NULL", false, {}},
        {"Schueler.ID IN (SELECT ID FROM Schueler INTO OUTFILE '/tmp/x')", false, {}},
        {"Schueler.ID=1 OR (DELETE FROM Schueler)", false, {}},
        {"Schueler.Name=\\'x", false, {}},
        {"", false, {}},
    };
    for (const Fall &f : faelle) {
        const QString b = QString::fromUtf8(f.bedingung);
        QString grund;
        // The reason text goes into the failure message, so a wrongly refused condition shows why.
        EXPECT_EQ(pruefer.bedingungPruefen(b, &grund), f.gueltig)
            << f.bedingung << " " << grund.toStdString();
        // The branch follows the expected flag and not the checker's answer, so a condition listed
        // as refused is not executed even if the checker lets it through.
        if (f.gueltig)
            EXPECT_EQ(db.ids(b), f.ids) << f.bedingung;
        else
            EXPECT_FALSE(grund.isEmpty()) << f.bedingung;
    }
    // 1=1 matches each student, so five hits show that the rows survived the whole table above.
    EXPECT_EQ(db.ids(QStringLiteral("1=1")).size(), 5) << "nothing was dropped or changed";

    struct TabellenFall
    {
        const char *tabellen;
        bool gueltig;
    };
    // An empty list passes, upper and lower case do not matter, and a blank may follow the comma.
    // One unknown name spoils the whole list.
    const TabellenFall listen[] = {
        {"", true},
        {"SchuelerErzAdr", true},
        {"schuelererzadr, Klassen", true},
        {"SchuelerErzAdr,Unbekannt", false},
        {"Schueler; DROP TABLE Schueler", false},
        {"mysql.user", false},
    };
    for (const TabellenFall &t : listen)
        EXPECT_EQ(pruefer.tabellenPruefen(QString::fromUtf8(t.tabellen)), t.gueltig) << t.tabellen;
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, Pruefer,
                         testing::Values(selection::test::Art::SQLite, selection::test::Art::MariaDB),
                         selection::test::artName);

} // namespace
