// The empty second school database of the demo set-up: administrative rows and one
// administrator, no own school, so that the setup wizard runs.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demo/leereschule.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

namespace {

using namespace ovrak;

// Creates a new SQLite file with the schema objects, writes the empty school twice and only then
// counts. The counts cover both runs together, so a second call that inserted again would show up
// as a 2.
TEST(LeereSchule, HatNurDenAdministrator)
{
    QTemporaryDir dir;
    db::Connection c;
    QString fehler;
    // The order matters: the schema objects need the connection that createSqlite opens, and a
    // failure of either step ends the test here.
    ASSERT_TRUE(test::createSqlite(c, dir.filePath(QStringLiteral("leer.sqlite"))) &&
                SchoolDatabases::createSchemaObjects(c, SqlDialect::SQLite, &fehler))
        << fehler.toStdString();
    ASSERT_TRUE(demo::writeEmptySchool(c, QStringLiteral("Admin"), QStringLiteral("Administrator"),
                                       QStringLiteral("Geheim-42a"), &fehler))
        << fehler.toStdString();
    // Running it again adds nothing.
    ASSERT_TRUE(demo::writeEmptySchool(c, QStringLiteral("Admin"), QStringLiteral("Administrator"),
                                       QStringLiteral("Geheim-42a"), &fehler));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from EigeneSchule")).toInt(), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from Schuljahresabschnitte")).toInt(), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from Tessil_Verwaltung")).toInt(), 1);
    db::ResultSet u;
    ASSERT_TRUE(
        c.select(QStringLiteral("select Benutzername, AnzeigeName, IstAdmin from V_BenutzerDetails"), u))
        << c.lastErrorText().toStdString();
    // Checked with ASSERT because rows[0] is read next: without a row the index would be invalid,
    // and a second row would mean that the repeated run had created another account.
    ASSERT_EQ(u.rows.size(), 1);
    EXPECT_EQ(u.rows[0].value(0).toString(), QStringLiteral("Admin"));
    EXPECT_EQ(u.rows[0].value(1).toString(), QStringLiteral("Administrator"));
    EXPECT_EQ(u.rows[0].value(2).toInt(), 1);
}

} // namespace
