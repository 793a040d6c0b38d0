// The rows of the windows beside the student card in the demo schools: saved lists, a student
// group and photos, with one student of the current term in all of them.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;
using demo::SchoolForm;

namespace {

class DemoSidePanels : public testing::TestWithParam<SchoolForm>
{
};

TEST_P(DemoSidePanels, ListsGroupsAndPhotosMeetInOneStudent)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    DemoOptions o;
    o.students = 150;
    o.seed = 5;
    o.schoolYear = 2025;
    o.section = 1;
    o.schoolForm = GetParam();
    QList<DemoAccount> accounts = demoAccounts();
    for (DemoAccount &a : accounts)
        a.password = a.login + QStringLiteral("-Test");
    ASSERT_TRUE(test::createSqlite(c, dir.filePath(QStringLiteral("demo.sqlite"))) &&
                SchoolDatabases::createSchemaObjects(c, SqlDialect::SQLite, &error) &&
                writeDemoSchool(c, o, accounts, &error))
        << error.toStdString();

    // Photos are stored for students marked with one; one of them is in a public list and in the
    // student group.
    const struct
    {
        const char *sql;
        int mindestens;
    } faelle[] = {
        {"SELECT COUNT(*) FROM SchuelerListe WHERE Privat = '-'", 2},
        {"SELECT COUNT(*) FROM SchuelerListe WHERE Privat = '+' AND Erzeuger = 'Admin'", 1},
        // Every list member and group member is a student of the school.
        {"SELECT CASE WHEN COUNT(*) = 0 THEN 1 ELSE 0 END FROM SchuelerListe_Inhalt LI WHERE NOT EXISTS "
         "(SELECT 1 FROM Schueler S WHERE S.ID = LI.Schueler_ID) OR NOT EXISTS (SELECT 1 FROM SchuelerListe "
         "SL WHERE SL.ID = LI.Liste_ID)",
         1},
        {"SELECT CASE WHEN COUNT(*) = 0 THEN 1 ELSE 0 END FROM Personengruppen_Personen GP WHERE "
         "GP.PersonArt = 'S' AND NOT EXISTS (SELECT 1 FROM Schueler S WHERE S.ID = GP.Person_ID)",
         1},
        {"SELECT COUNT(*) FROM Schueler S JOIN SchuelerFotos F ON F.Schueler_ID = S.ID WHERE S.FotoVorhanden "
         "= '+'",
         3},
        {"SELECT COUNT(*) FROM Schueler S WHERE S.FotoVorhanden = '+' AND S.Status = 2 AND EXISTS (SELECT 1 "
         "FROM SchuelerListe_Inhalt LI JOIN SchuelerListe SL ON SL.ID = LI.Liste_ID WHERE LI.Schueler_ID = "
         "S.ID AND SL.Privat = '-') AND EXISTS (SELECT 1 FROM Personengruppen_Personen GP JOIN "
         "Personengruppen PG ON PG.ID = GP.Gruppe_ID WHERE GP.Person_ID = S.ID AND GP.PersonArt = 'S' AND "
         "PG.Gruppenname = 'Schülervertretung')",
         1},
        {"SELECT COUNT(DISTINCT Jahrgang) FROM K_Ankreuzfloskeln", 1},
    };
    for (const auto &f : faelle) {
        const QVariant v = c.scalar(QString::fromUtf8(f.sql));
        ASSERT_TRUE(v.isValid()) << f.sql << ": " << c.lastErrorText().toStdString();
        EXPECT_GE(v.toInt(), f.mindestens) << f.sql;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DemoSidePanels,
                         testing::Values(SchoolForm::G, SchoolForm::GY, SchoolForm::BK),
                         [](const testing::TestParamInfo<SchoolForm> &i) {
                             return demo::schoolFormName(i.param).toStdString();
                         });

} // namespace
