// The student details of the demo schools: the rows the student card is tried on exist in every
// school form and hang on existing rows.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/gradenotation.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;
using demo::SchoolForm;

namespace {

// Builds a demo school for each of six school forms in a fresh SQLite file and queries it for the
// rows the student card needs. The test creates the database, then the schema, then the data, and
// sends its counting queries through demoDetailCount. An invalid result is reported there with the
// SQL and the connection's error text and counts as 0, so the remaining checks still run.
int demoDetailCount(db::Connection &c, const char *sql)
{
    // The SQL is decoded as UTF-8 because some queries compare with umlauts, such as 'Schüler ist
    // volljährig'.
    const QVariant v = c.scalar(QString::fromUtf8(sql));
    EXPECT_TRUE(v.isValid()) << sql << ": " << c.lastErrorText().toStdString();
    return v.toInt();
}

class DemoStudentDetails : public testing::TestWithParam<SchoolForm>
{
};

TEST_P(DemoStudentDetails, TheStudentCardHasItsRows)
{
    // Declared before the connection, so it is destroyed after it: the directory with demo.sqlite
    // goes away only once the connection object is gone.
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    DemoOptions o;
    o.students = 150;
    o.seed = 11;
    o.schoolYear = 2025;
    o.section = 1;
    o.schoolForm = GetParam();
    QList<DemoAccount> accounts = demoAccounts();
    // Iterates by reference, so the passwords land in the list that is handed to writeDemoSchool.
    for (DemoAccount &a : accounts)
        a.password = a.login + QStringLiteral("-Test");
    // The order matters, and && stops at the first step that fails: the schema needs the database,
    // the data needs the schema. The assertion then ends the test before any query runs.
    ASSERT_TRUE(test::createSqlite(c, dir.filePath(QStringLiteral("demo.sqlite"))) &&
                SchoolDatabases::createSchemaObjects(c, SqlDialect::SQLite, &error) &&
                writeDemoSchool(c, o, accounts, &error))
        << error.toStdString();

    // Present at least once.
    const char *const present[] = {
        "SELECT CASE WHEN COUNT(*) = 3 THEN 1 ELSE 0 END FROM K_TelefonArt WHERE Bezeichnung IN "
        "('Festnetznummer', 'Mobilnummer', "
        "'Fax-Nummer') ",
        "SELECT CASE WHEN COUNT(*) = 5 THEN 1 ELSE 0 END FROM K_ErzieherArt WHERE Bezeichnung IN ('Mutter', "
        "'Vater', 'Eltern', 'Schüler ist "
        "volljährig', 'Schülerin ist volljährig')",
        "SELECT COUNT(*) FROM EigeneSchule_Jahrgaenge WHERE SekStufe IN ('Pr', 'SI', 'SII-1', 'SII-2', "
        "'SII-3', "
        "'SII-BK')",
        "SELECT COUNT(*) FROM SchuelerLD_PSFachBem B JOIN SchuelerLernabschnittsdaten A ON A.ID = "
        "B.Abschnitt_ID "
        "JOIN EigeneSchule E ON E.Schuljahresabschnitts_ID = A.Schuljahresabschnitts_ID",
        "SELECT COUNT(*) FROM SchuelerVermerke V JOIN K_Vermerkart K ON K.ID = V.VermerkArt_ID",
        "SELECT COUNT(*) FROM K_Einzelleistungen",
        "SELECT COUNT(*) FROM SchuelerEinzelleistungen E JOIN SchuelerLeistungsdaten L ON L.ID = "
        "E.Leistung_ID "
        "JOIN K_Einzelleistungen K ON K.ID = E.Art_ID",
        "SELECT COUNT(*) FROM Schueler WHERE Status = 0 AND Geloescht = '-'",
        "SELECT COUNT(*) FROM Schueler WHERE Status = 6 AND Gesperrt = '-'",
        "SELECT COUNT(*) FROM Schueler WHERE Gesperrt = '+' AND Geloescht = '-'",
        "SELECT COUNT(*) FROM Schueler WHERE Gesperrt = '+' AND Geloescht = '+'",
        // a class change within the current term, into another class of the same level
        "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten W JOIN SchuelerLernabschnittsdaten A ON "
        "A.Schueler_ID = "
        "W.Schueler_ID AND A.Schuljahresabschnitts_ID = W.Schuljahresabschnitts_ID AND A.WechselNr = 0 JOIN "
        "EigeneSchule E ON E.Schuljahresabschnitts_ID = W.Schuljahresabschnitts_ID WHERE W.WechselNr = 1 AND "
        "W.Klassen_ID <> A.Klassen_ID AND W.Jahrgang_ID = A.Jahrgang_ID",
    };
    // Each query must yield more than 0. Where an exact number matters, the SQL folds it into 1 or
    // 0: three matching rows in K_TelefonArt give 1, two or four give 0. EXPECT instead of ASSERT
    // lets one run list every missing kind of row.
    for (const char *sql : present)
        EXPECT_GT(demoDetailCount(c, sql), 0) << sql;

    // Every student copied for the card has its section of the current term.
    EXPECT_EQ(demoDetailCount(
                  c, "SELECT COUNT(*) FROM Schueler S WHERE S.Status IN (0, 6) AND NOT EXISTS (SELECT 1 "
                     "FROM SchuelerLernabschnittsdaten A WHERE A.Schueler_ID = S.ID AND "
                     "A.Schuljahresabschnitts_ID = S.Schuljahresabschnitts_ID AND A.WechselNr = 0)"),
              0);
    // Checks each distinct grade text once. An empty result would pass the loop, but the list
    // above already demands rows in SchuelerEinzelleistungen.
    db::ResultSet grades;
    ASSERT_TRUE(c.select(QStringLiteral("SELECT DISTINCT NotenKrz FROM SchuelerEinzelleistungen"), grades));
    for (const QVariantList &row : std::as_const(grades.rows))
        EXPECT_TRUE(IstGueltigeNote(row.value(0).toString())) << row.value(0).toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Forms, DemoStudentDetails,
                         testing::Values(SchoolForm::G, SchoolForm::R, SchoolForm::GE, SchoolForm::GY,
                                         SchoolForm::BK, SchoolForm::WB),
                         [](const testing::TestParamInfo<SchoolForm> &info) {
                             // The form's name becomes the suffix of the test name. GoogleTest
                             // needs it unique within the suite and made of letters, digits and
                             // underscores only.
                             return demo::schoolFormName(info.param).toStdString();
                         });

} // namespace
