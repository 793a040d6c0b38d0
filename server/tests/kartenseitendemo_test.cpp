// The demo school's rows for the card's further pages and the roles of its accounts.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demo/kartenseitendemo.h"
#include "server/demoschool.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

int zahl(db::Connection &c, const char *sql)
{
    const QVariant v = c.scalar(QString::fromLatin1(sql));
    EXPECT_TRUE(v.isValid()) << sql << " " << c.lastErrorText().toStdString();
    return v.toInt();
}

TEST(DemoSchoolCardPages, TickBoxClassSupportMeasuresCareerOrientationAndRoles)
{
    QTemporaryDir tmp;
    DemoOptions o;
    o.students = 200;
    o.seed = 11;
    o.schoolYear = 2025;
    o.section = 2;
    o.schoolForm = demo::SchoolForm::GY;
    QList<DemoAccount> konten = demoAccounts();
    db::Connection c;
    QString fehler;
    ASSERT_TRUE(test::createSqlite(c, tmp.filePath(QStringLiteral("demo.sqlite"))));
    ASSERT_TRUE(SchoolDatabases::createSchemaObjects(c, SqlDialect::SQLite, &fehler)) << fehler.toStdString();
    ASSERT_TRUE(writeDemoSchool(c, o, konten, &fehler)) << fehler.toStdString();

    // one unlocked class of the current term with tick-box certificates
    EXPECT_EQ(
        zahl(c, "SELECT COUNT(*) FROM Klassen K JOIN EigeneSchule E ON E.Schuljahresabschnitts_ID = "
                "K.Schuljahresabschnitts_ID WHERE K.Ankreuzzeugnisse = '+' AND (K.NotenGesperrt IS NULL OR "
                "K.NotenGesperrt <> '+')"),
        1);
    // open and completed support measures in current terms, entered by the student's class teacher
    const char *massnahmen =
        "SELECT COUNT(*) FROM SchuelerFoerderempfehlungen F JOIN SchuelerLernabschnittsdaten "
        "A ON A.ID = F.Abschnitt_ID JOIN KlassenLehrer KL ON KL.Klassen_ID = A.Klassen_ID AND "
        "KL.Lehrer_ID = F.Lehrer_ID WHERE F.Abgeschlossen = ";
    EXPECT_GT(zahl(c, (QByteArray(massnahmen) + "'-'").constData()), 0);
    EXPECT_GT(zahl(c, (QByteArray(massnahmen) + "'+'").constData()), 0);
    EXPECT_EQ(zahl(c,
                   "SELECT COUNT(*) FROM SchuelerFoerderempfehlungen WHERE GU_ID IS NULL OR DatumAngelegt IS "
                   "NULL"),
              0);
    // career orientation in grade levels 08 to 10 only, each entry in a section of a student
    EXPECT_GT(zahl(c, "SELECT COUNT(*) FROM SchuelerKAoADaten"), 0);
    EXPECT_EQ(
        zahl(c, "SELECT COUNT(*) FROM SchuelerKAoADaten K LEFT JOIN SchuelerLernabschnittsdaten A ON A.ID = "
                "K.Abschnitt_ID WHERE A.ID IS NULL OR K.Jahrgang NOT IN ('08', '09', '10')"),
        0);
    // every account names its role; the class teacher's is right 22 without 23
    for (const DemoAccount &a : konten)
        EXPECT_FALSE(demo::demoAccountRole(a.login).isEmpty()) << a.login.toStdString();
    EXPECT_TRUE(demo::demoAccountRole(QStringLiteral("Klassenlehrer")).contains(QStringLiteral("Recht 22")));
}

} // namespace
