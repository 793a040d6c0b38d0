// Keys that the master-data editors rely on: the database refuses a second partial-performance kind
// of a subject and course kind, and a second forbidden subject pair of the same PK (a mirrored pair).

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

void expectDuplicatesRefused(db::Connection &c)
{
    struct Case
    {
        int fach, art;
        const char *kursart;
        bool accepted;
    } teilleistungen[] = {
        {1, 10, "GK", true},  {1, 10, "LK", true},  {1, 11, "GK", true}, {2, 10, "GK", true}, // differing
        {1, 10, "GK", false}, {2, 10, "GK", false},                                           // again
    };
    for (const Case &k : teilleistungen)
        EXPECT_EQ(
            c.execute(QStringLiteral("INSERT INTO EigeneSchule_FachTeilleistungen (Fach_ID, Teilleistung_ID, "
                                     "Kursart) VALUES (?, ?, ?)"),
                      {k.fach, k.art, QString::fromLatin1(k.kursart)}),
            k.accepted)
            << k.fach << " " << k.art << " " << k.kursart;

    const auto kombi = [&](int f1, int f2, const QString &pk) {
        return c.execute(
            QStringLiteral("INSERT INTO NichtMoeglAbiFachKombi (Fach1_ID, Fach2_ID, PK, Typ) VALUES "
                           "(?, ?, ?, '-')"),
            {f1, f2, pk});
    };
    EXPECT_TRUE(kombi(3, 4, QStringLiteral("3-4")));
    EXPECT_TRUE(kombi(3, 5, QStringLiteral("3-5")));
    // The mirrored pair carries the same PK.
    EXPECT_FALSE(kombi(4, 3, QStringLiteral("3-4")));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM NichtMoeglAbiFachKombi")).toInt(), 2);
}

TEST(EindeutigeSchluessel, DuplicatesRefusedOnSqlite)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("schule.sqlite"), &error)) << error.toStdString();
    expectDuplicatesRefused(c);
}

TEST(EindeutigeSchluessel, DuplicatesRefusedOnMariaDb)
{
    test::MariaDbTestSchema maria;
    if (!maria.available())
        GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
    db::Connection c;
    ASSERT_TRUE(maria.createSchool(c)) << maria.error().toStdString();
    expectDuplicatesRefused(c);
}

} // namespace
