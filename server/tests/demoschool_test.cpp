// The demo school: consistent keys, repeatable from its seed, the same rows on SQLite and MariaDB.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/password.h"
#include "server/schema/ddlgenerator.h"
#include "server/schema/schemadescription.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"

using namespace ovrak;

namespace {

DemoOptions smallSchool(quint32 seed = 7)
{
    DemoOptions o;
    o.students = 150;
    o.seed = seed;
    o.schoolYear = 2025;
    o.section = 2;
    return o;
}

QList<DemoAccount> fixedAccounts()
{
    QList<DemoAccount> a = demoAccounts();
    for (DemoAccount &acc : a)
        acc.password = acc.login + QStringLiteral("-Test");
    return a;
}

bool writeSqliteDemo(const QString &path, const DemoOptions &options, db::Connection &c, QString *error)
{
    return test::createSqlite(c, path) &&
           SchoolDatabases::createSchemaObjects(c, SqlDialect::SQLite, error) &&
           writeDemoSchool(c, options, fixedAccounts(), error);
}

QStringList tableDump(db::Connection &c, const QString &table)
{
    db::ResultSet rs;
    EXPECT_TRUE(c.select(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table), rs))
        << c.lastErrorText().toStdString();
    QStringList out;
    for (const QVariantList &row : std::as_const(rs.rows)) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << v.toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

TEST(DemoSchool, KeysAndSumsAreConsistent)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("demo.sqlite"), smallSchool(), c, &error))
        << error.toStdString();

    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM EigeneSchule").toInt(), 1);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Schuljahresabschnitte").toInt(), 6);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM EigeneSchule_Jahrgaenge").toInt(), 9);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM Schueler WHERE Status = 2").toInt(), 150);
    EXPECT_GT(c.scalar("SELECT COUNT(*) FROM Schueler WHERE Status = 8").toInt(), 0);
    EXPECT_EQ(c.scalar("SELECT S.Jahr * 10 + S.Abschnitt FROM EigeneSchule E JOIN Schuljahresabschnitte S "
                       "ON S.ID = E.Schuljahresabschnitts_ID")
                  .toInt(),
              20252);

    // Every one of these must find nothing.
    const char *orphans[] = {
        "SELECT COUNT(*) FROM SchuelerLeistungsdaten L WHERE NOT EXISTS (SELECT 1 FROM "
        "SchuelerLernabschnittsdaten A WHERE A.ID = L.Abschnitt_ID)",
        "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten A WHERE NOT EXISTS (SELECT 1 FROM Klassen K WHERE "
        "K.ID = A.Klassen_ID "
        "AND K.Schuljahresabschnitts_ID = A.Schuljahresabschnitts_ID AND K.Klasse = A.Klasse)",
        "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten A WHERE NOT EXISTS (SELECT 1 FROM Schueler S WHERE "
        "S.ID = A.Schueler_ID)",
        "SELECT COUNT(*) FROM Schueler S WHERE S.Status = 2 AND NOT EXISTS (SELECT 1 FROM "
        "SchuelerLernabschnittsdaten A "
        "WHERE A.Schueler_ID = S.ID AND A.Schuljahresabschnitts_ID = S.Schuljahresabschnitts_ID AND "
        "A.WechselNr = 0)",
        "SELECT COUNT(*) FROM SchuelerLernabschnittsdaten A WHERE A.SumFehlStd <> (SELECT "
        "COALESCE(SUM(F.FehlStd), 0) "
        "FROM SchuelerFehlstunden F WHERE F.Abschnitt_ID = A.ID)",
        "SELECT COUNT(*) FROM SchuelerLeistungsdaten L WHERE NOT EXISTS (SELECT 1 FROM K_Lehrer T WHERE T.ID "
        "= L.Fachlehrer_ID)",
        "SELECT COUNT(*) FROM SchuelerLeistungsdaten L WHERE L.Kurs_ID IS NOT NULL AND NOT EXISTS (SELECT 1 "
        "FROM Kurs_Schueler KS "
        "JOIN SchuelerLernabschnittsdaten A ON A.Schueler_ID = KS.Schueler_ID WHERE KS.Kurs_ID = L.Kurs_ID "
        "AND A.ID = L.Abschnitt_ID)",
        "SELECT COUNT(*) FROM Kurse K JOIN SchuelerLernabschnittsdaten A ON A.ID IN (SELECT L.Abschnitt_ID "
        "FROM SchuelerLeistungsdaten L "
        "WHERE L.Kurs_ID = K.ID) WHERE A.Schuljahresabschnitts_ID <> K.Schuljahresabschnitts_ID",
        "SELECT COUNT(*) FROM SchuelerErzAdr E WHERE NOT EXISTS (SELECT 1 FROM Schueler S WHERE S.ID = "
        "E.Schueler_ID)",
        "SELECT COUNT(*) FROM Klassen K WHERE NOT EXISTS (SELECT 1 FROM KlassenLehrer KL WHERE KL.Klassen_ID "
        "= K.ID)",
        "SELECT COUNT(*) FROM Schueler S WHERE NOT EXISTS (SELECT 1 FROM K_Ort O WHERE O.ID = S.Ort_ID)",
        "SELECT COUNT(*) FROM (SELECT GU_ID FROM Schueler GROUP BY GU_ID HAVING COUNT(*) > 1) D",
        "SELECT COUNT(*) FROM (SELECT Kuerzel FROM K_Lehrer GROUP BY Kuerzel HAVING COUNT(*) > 1) D",
        // grades in every finished term, none yet in the current one
        "SELECT COUNT(*) FROM SchuelerLeistungsdaten L JOIN SchuelerLernabschnittsdaten A ON A.ID = "
        "L.Abschnitt_ID "
        "WHERE (A.Schuljahresabschnitts_ID = 6) = (L.NotenKrz IS NOT NULL)",
    };
    for (const char *sql : orphans)
        EXPECT_EQ(c.scalar(sql).toInt(), 0) << sql;
    EXPECT_GT(c.scalar("SELECT COUNT(*) FROM SchuelerFehlstunden").toInt(), 100);
    EXPECT_GT(c.scalar("SELECT COUNT(*) FROM Kurs_Schueler").toInt(), 100);

    // Program users: one administrator; the passwords check against the stored bcrypt hashes.
    db::ResultSet rs;
    ASSERT_TRUE(
        c.select("SELECT Benutzername, IstAdmin, Typ, PasswordHash FROM V_BenutzerDetails ORDER BY ID", rs));
    ASSERT_EQ(rs.rows.size(), 4);
    int admins = 0;
    for (const QVariantList &r : rs.rows) {
        admins += r[1].toInt();
        EXPECT_TRUE(r[3].toString().startsWith("$2a$10$"));
        EXPECT_TRUE(verifyPassword(r[0].toString() + "-Test", r[3].toString()))
            << r[0].toString().toStdString();
    }
    EXPECT_EQ(admins, 1);
    EXPECT_EQ(
        c.scalar(
             "SELECT COUNT(*) FROM V_Benutzerkompetenzen K JOIN V_BenutzerDetails B ON B.ID = K.Benutzer_ID "
             "WHERE B.Benutzername = 'Sekretariat' AND K.Kompetenz_ID = 143")
            .toInt(),
        1);
    EXPECT_EQ(c.scalar("SELECT Typ FROM V_BenutzerDetails WHERE Benutzername = 'Lehrkraft'").toInt(), 1);
}

TEST(DemoSchool, SameSeedSameRows)
{
    QTemporaryDir dir;
    db::Connection a, b, other;
    QString error;
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("a.sqlite"), smallSchool(), a, &error)) << error.toStdString();
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("b.sqlite"), smallSchool(), b, &error)) << error.toStdString();
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("c.sqlite"), smallSchool(8), other, &error))
        << error.toStdString();
    for (const char *table :
         {"Schueler", "SchuelerLeistungsdaten", "SchuelerFehlstunden", "Kurse", "K_Lehrer", "Klassen"}) {
        EXPECT_EQ(tableDump(a, table), tableDump(b, table)) << table;
    }
    EXPECT_NE(tableDump(a, "Schueler"), tableDump(other, "Schueler"));
}

TEST(DemoSchool, MariaDbHoldsTheSameRowsAsSqlite)
{
    test::MariaDbTestSchema maria;
    if (!maria.available())
        GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
    QTemporaryDir dir;
    db::Connection lite, mdb;
    QString error;
    ASSERT_TRUE(writeSqliteDemo(dir.filePath("demo.sqlite"), smallSchool(), lite, &error))
        << error.toStdString();
    ASSERT_TRUE(maria.create(mdb)) << maria.error().toStdString();
    ASSERT_TRUE(SchoolDatabases::createSchemaObjects(mdb, SqlDialect::MariaDB, &error))
        << error.toStdString();
    ASSERT_TRUE(writeDemoSchool(mdb, smallSchool(), fixedAccounts(), &error)) << error.toStdString();
    for (const SchemaTable &t : SchemaDescription::schoolDatabase().tables()) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name);
        EXPECT_EQ(lite.scalar(sql).toInt(), mdb.scalar(sql).toInt()) << t.name.toStdString();
    }
    for (const char *table : {"Schueler", "SchuelerLeistungsdaten", "Klassen"}) {
        EXPECT_EQ(tableDump(lite, table).mid(0, 50), tableDump(mdb, table).mid(0, 50)) << table;
    }
}
