// The key of the subject settings per branch and vocational class, on SQLite files and on the
// MariaDB test server.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

// A branch-wide row has Fachklasse_ID 0; a vocational class row names its class within the branch.
void expectOneRowPerBranchAndClass(db::Connection &c)
{
    auto insert = [&](int fach, const char *gliederung, int fachklasse) {
        return c.execute(QStringLiteral("INSERT INTO Fach_Gliederungen (Fach_ID, Gliederung, Fachklasse_ID, "
                                        "Sortierung) VALUES (:F, :G, :K, 1)"),
                         QVariantMap{{QStringLiteral("F"), fach},
                                     {QStringLiteral("G"), QString::fromLatin1(gliederung)},
                                     {QStringLiteral("K"), fachklasse}});
    };
    struct Case
    {
        int fach;
        const char *gliederung;
        int fachklasse;
        bool accepted;
    } cases[] = {
        {1, "A01", 0, true},  {1, "A01", 5, true},  {1, "A01", 6, true}, // branch row and two classes
        {1, "A02", 0, true},  {2, "A01", 5, true},                       // other branch, other subject
        {1, "A01", 0, false}, {1, "A01", 5, false},                      // the same rows again
    };
    for (const Case &k : cases)
        EXPECT_EQ(insert(k.fach, k.gliederung, k.fachklasse), k.accepted)
            << k.fach << " " << k.gliederung << " " << k.fachklasse;

    // A row that names no class is the branch row.
    EXPECT_TRUE(
        c.execute(QStringLiteral("INSERT INTO Fach_Gliederungen (Fach_ID, Gliederung) VALUES (3, 'B01')")));
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT Fachklasse_ID FROM Fach_Gliederungen WHERE Fach_ID = 3")).toInt(), 0);
    EXPECT_FALSE(
        c.execute(QStringLiteral("INSERT INTO Fach_Gliederungen (Fach_ID, Gliederung) VALUES (3, 'B01')")));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Fach_Gliederungen")).toInt(), 6);
}

TEST(FachGliederungen, OneRowPerBranchAndClassOnSqlite)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("schule.sqlite"), &error)) << error.toStdString();
    expectOneRowPerBranchAndClass(c);
}

TEST(FachGliederungen, OneRowPerBranchAndClassOnMariaDb)
{
    test::MariaDbTestSchema maria;
    if (!maria.available())
        GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
    db::Connection c;
    ASSERT_TRUE(maria.createSchool(c)) << maria.error().toStdString();
    expectOneRowPerBranchAndClass(c);
}

} // namespace
