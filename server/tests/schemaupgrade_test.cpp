// A school file of an earlier server whose columns were declared narrower than the program
// writes: the upgrade rebuilds the tables with the wider types and keeps rows, indices,
// triggers, views and foreign keys.

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/db/tests/dbtestsupport.h"
#include "server/schema/schemadescription.h"
#include "server/schemaupgrade.h"
#include "server/testsupport/testsupport.h"

namespace {

// Tests the upgrade of a school database against two kinds of old state. One fixture builds an
// SQLite school, rewrites three declared column sizes to narrower ones, and compares rows, schema
// objects and file bytes from before and after the upgrade. It closes and reopens its connection
// between steps, so that the checks read what the file holds. The other fixture runs on SQLite and
// MariaDB: its test drops the tables that came after the first schema version and lets the upgrade
// make them again. Both also run the upgrade twice.
struct EarlierSize
{
    const char *table, *column;
    int before, now;
};
// The last number must be the size a newly made school declares, because SetUp searches for
// exactly that text, such as "LSSGL" VARCHAR(5), and puts VARCHAR(3) in its place. When a size
// grows again in the schema, this table has to follow.
constexpr EarlierSize kEarlierSizes[] = {{"Schueler", "LSSGL", 3, 5},
                                         {"Schueler", "VerkehrsspracheFamilie", 2, 3},
                                         {"K_Lehrer", "PersonTyp", 10, 20}};

// Finds the column without regard to case. The -1 for a missing column equals no size in
// kEarlierSizes, so a lost column fails the comparison at the caller.
int declared(db::Connection &c, const char *table, const char *column)
{
    for (const db::ColumnInfo &info : c.columns(QString::fromLatin1(table)))
        if (info.name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return info.size;
    return -1;
}

// A failed query marks the test as failed but does not stop it; the caller then goes on with
// whatever rows were read.
QList<QVariantList> rows(db::Connection &c, const QString &sql)
{
    db::ResultSet out;
    EXPECT_TRUE(c.select(sql, out)) << c.lastErrorText().toStdString();
    return out.rows;
}

// Tables are left out because the upgrade is meant to change their SQL text. The fixed order lets
// two lists be compared as a whole, one from before and one from after.
QList<QVariantList> schemaObjects(db::Connection &c)
{
    return rows(c, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type <> 'table' "
                                  "AND name NOT LIKE 'sqlite_autoindex%' ORDER BY type, name"));
}

class SqliteColumnWidening : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("alt.sqlite"));
        QString error;
        ASSERT_TRUE(test::createSqliteSchool(c, path, &error)) << error.toStdString();
        // What the file holds beside the server's own objects: a trigger on the student table, a
        // table whose rows refer to students (enforced), and a view over the student table.
        const char *const statements[] = {
            "CREATE TABLE Protokoll (ID INTEGER PRIMARY KEY, Schueler_ID INTEGER NOT NULL "
            "REFERENCES Schueler(ID) ON DELETE CASCADE, Text VARCHAR(40))",
            "CREATE TRIGGER Schueler_Neu AFTER INSERT ON Schueler BEGIN "
            "INSERT INTO Protokoll (Schueler_ID, Text) VALUES (NEW.ID, 'neu'); END",
            "CREATE VIEW Vorschulen AS SELECT ID, LSSGL FROM Schueler WHERE LSSGL IS NOT NULL",
            "INSERT INTO K_Lehrer (ID, Kuerzel, PersonTyp) VALUES (1, 'MUE', 'LEHRKRAFT')",
            "INSERT INTO Schueler (ID, Name, Vorname, LSSGL, VerkehrsspracheFamilie) VALUES "
            "(1, 'Müller', 'Ärne', 'B01', 'de'), (2, 'Öztürk', 'Zeynep', NULL, 'tr'), "
            "(3, 'Weiß', NULL, 'A12', NULL)",
            "UPDATE Protokoll SET Text = 'alt'",
            "ANALYZE",
        };
        // The order of the statements counts. The trigger exists before the students are inserted,
        // so the three inserts write three Protokoll rows with 'neu', which the update turns into
        // 'alt'. A later 'neu' therefore proves that the trigger fired again. ANALYZE comes last
        // so that its statistics cover the rows.
        for (const char *sql : statements)
            ASSERT_TRUE(c.execute(QString::fromUtf8(sql))) << sql << c.lastErrorText().toStdString();
        // The declared types an earlier server wrote (the rows' layout on disk is the same).
        ASSERT_TRUE(c.execute(QStringLiteral("PRAGMA writable_schema = ON")));
        // This edits the stored CREATE TABLE text and touches no row. The new text comes second in
        // replace(): first the current size to look for, then the earlier one to write.
        for (const EarlierSize &e : kEarlierSizes)
            ASSERT_TRUE(
                c.execute(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, ?, ?) "
                                         "WHERE type = 'table' AND name = ?"),
                          {QStringLiteral("\"%1\" VARCHAR(%2)").arg(QLatin1String(e.column)).arg(e.now),
                           QStringLiteral("\"%1\" VARCHAR(%2)").arg(QLatin1String(e.column)).arg(e.before),
                           QLatin1String(e.table)}))
                << c.lastErrorText().toStdString();
        ASSERT_TRUE(c.execute(QStringLiteral("PRAGMA writable_schema = OFF")));
        // The open connection still works with the schema it parsed before the edit; a new one
        // reads the changed text from the file.
        reopen();
        for (const EarlierSize &e : kEarlierSizes)
            ASSERT_EQ(declared(c, e.table, e.column), e.before) << e.column;
        ASSERT_EQ(rows(c, QStringLiteral("PRAGMA integrity_check")).value(0).value(0).toString(),
                  QStringLiteral("ok"));
    }

    void reopen(bool readOnly = false)
    {
        c.close();
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = path;
        p.readOnly = readOnly;
        ASSERT_TRUE(c.open(p)) << c.lastErrorText().toStdString();
    }

    // Reads the file from disk, past the database connection; an unreadable file gives an empty
    // array.
    QByteArray fileBytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its file.
    QTemporaryDir dir;
    QString path;
    db::Connection c;
};

TEST_F(SqliteColumnWidening, RebuildKeepsRowsIndicesTriggersViewsAndKeys)
{
    const QString everyStudent = QStringLiteral("SELECT * FROM Schueler ORDER BY ID");
    // SELECT * brings the column order into the comparison too: a rebuild that swapped two columns
    // would show here.
    const QList<QVariantList> students = rows(c, everyStudent);
    const QList<QVariantList> teachers = rows(c, QStringLiteral("SELECT * FROM K_Lehrer ORDER BY ID"));
    const QList<QVariantList> objects = schemaObjects(c);
    ASSERT_EQ(students.size(), 3);
    const QString statistics = QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'Schueler'");
    ASSERT_GT(c.scalar(statistics).toInt(), 0) << "a school file carries the planner's statistics";

    QString why;
    ASSERT_TRUE(ovrak::upgradeSchoolDatabase(c, ovrak::SqlDialect::SQLite, &why)) << why.toStdString();
    reopen();
    for (const EarlierSize &e : kEarlierSizes)
        EXPECT_EQ(declared(c, e.table, e.column), e.now) << e.column;
    EXPECT_EQ(rows(c, everyStudent), students);
    EXPECT_EQ(rows(c, QStringLiteral("SELECT * FROM K_Lehrer ORDER BY ID")), teachers);
    EXPECT_EQ(schemaObjects(c), objects) << "indices, the trigger and the views as they were";
    EXPECT_GT(c.scalar(statistics).toInt(), 0) << "the rebuilt table's statistics";
    EXPECT_EQ(rows(c, QStringLiteral("PRAGMA integrity_check")).value(0).value(0).toString(),
              QStringLiteral("ok"));
    EXPECT_TRUE(rows(c, QStringLiteral("PRAGMA foreign_key_check")).isEmpty());
    // With foreign keys enforced, SQLite's DROP TABLE first deletes the table's rows, and ON
    // DELETE CASCADE would then empty Protokoll. The count of 3 shows that the rebuild avoided
    // this.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Protokoll WHERE Text = 'alt'")).toInt(), 3)
        << "the rows that refer to students were not deleted with the old table";
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM V_BenutzerDetails")).toInt(), 0)
        << "the view over the teachers reads";

    // The data layer takes the wider lengths: the internal move's "BKB01" is saved.
    db::Query q(&c);
    q.setSql(QStringLiteral("SELECT ID, LSSGL FROM Schueler WHERE ID = 1"));
    ASSERT_TRUE(q.open());
    ASSERT_TRUE(q.edit());
    // Five characters fill the new size of 5 exactly and would not fit the earlier 3.
    ASSERT_TRUE(q.fieldByName(QStringLiteral("LSSGL"))->setValue(QStringLiteral("BKB01")));
    ASSERT_TRUE(q.post()) << q.lastError().toStdString();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT LSSGL FROM Vorschulen WHERE ID = 1")).toString(),
              QStringLiteral("BKB01"));

    // The trigger fires and the foreign key holds on the new table.
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO Schueler (ID, Name) VALUES (4, 'Neu')")));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Text FROM Protokoll WHERE Schueler_ID = 4")).toString(),
              QStringLiteral("neu"));
    EXPECT_FALSE(c.execute(QStringLiteral("INSERT INTO Protokoll (Schueler_ID) VALUES (99)")));
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM Schueler WHERE ID = 4")));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Protokoll WHERE Schueler_ID = 4")).toInt(), 0);

    const QByteArray upgraded = fileBytes();
    // The whole file is compared, so a needless write shows even if it left the same rows.
    EXPECT_TRUE(ovrak::upgradeSchoolDatabase(c, ovrak::SqlDialect::SQLite, &why)) << why.toStdString();
    EXPECT_EQ(fileBytes(), upgraded) << "a second run finds nothing to do";
}

TEST_F(SqliteColumnWidening, FailureLeavesTheFileAsItWas)
{
    // A file that cannot be written, and one where the second table's rebuild fails after the
    // first went through: the one transaction takes everything back.
    const struct
    {
        bool readOnly;
        const char *what, *prepare, *named;
    } cases[] = {
        {true, "read-only", nullptr, "K_Lehrer.PersonTyp nicht verbreitert"},
        {false, "second table", "CREATE TABLE Schueler_Verbreitert (ID INTEGER)",
         "Schueler.VerkehrsspracheFamilie, Schueler.LSSGL nicht verbreitert"},
    };
    // Both cases use the same file one after the other, which works because the first must leave
    // it unchanged. In the second, a table that already has the name Schueler_Verbreitert makes
    // the rebuild of Schueler fail. The expected message then names the Schueler columns and not
    // K_Lehrer, whose rebuild came first and went through.
    for (const auto &k : cases) {
        if (k.prepare)
            ASSERT_TRUE(c.execute(QString::fromLatin1(k.prepare))) << k.what;
        // Closed before the bytes are read, here and after the upgrade, so that both readings see
        // the file at rest. The extra table of the second case is already part of the first
        // reading.
        c.close();
        const QByteArray before = fileBytes();
        reopen(k.readOnly);
        QString why;
        EXPECT_FALSE(ovrak::upgradeSchoolDatabase(c, ovrak::SqlDialect::SQLite, &why)) << k.what;
        EXPECT_TRUE(why.contains(QLatin1String(k.named))) << k.what << ": " << why.toStdString();
        c.close();
        EXPECT_EQ(fileBytes(), before) << k.what;
        reopen();
        // In the second case this includes K_Lehrer.PersonTyp, which must be back at 10 although
        // its own rebuild had succeeded.
        for (const EarlierSize &e : kEarlierSizes)
            EXPECT_EQ(declared(c, e.table, e.column), e.before) << k.what << " " << e.column;
        // Two of the three students have an LSSGL; student 2 has NULL and is not in the view.
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Vorschulen")).toInt(), 2) << k.what;
    }
}

// A school database of the first schema version, as an earlier server made it: without the
// settings and e-mail tables. The upgrade makes them empty with their keys, and keeps the rows.
class LaterTables : public ::testing::TestWithParam<dbtest::Backend>
{
protected:
    void SetUp() override
    {
        QString error;
        if (GetParam() == dbtest::Backend::MariaDB) {
            if (!maria.available())
                GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
            ASSERT_TRUE(maria.createSchool(c)) << maria.error().toStdString();
        } else {
            ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath(QStringLiteral("v1.sqlite")), &error))
                << error.toStdString();
        }
    }
    ovrak::SqlDialect dialect() const
    {
        return GetParam() == dbtest::Backend::MariaDB ? ovrak::SqlDialect::MariaDB : ovrak::SqlDialect::SQLite;
    }
    // Names in lower case, because a MariaDB server may store table names in lower case while the
    // schema description spells them in mixed case.
    QSet<QString> tables()
    {
        QSet<QString> out;
        for (const QString &t : c.tables())
            out.insert(t.toLower());
        return out;
    }

    test::MariaDbTestSchema maria;
    QTemporaryDir dir;
    db::Connection c;
};

TEST_P(LaterTables, AreMadeEmptyWithTheirKeys)
{
    QStringList later;
    // The tables come from the schema description, so one added in a later version is tested
    // without a change here. The check for an empty list matters, since the loops below would
    // otherwise test nothing.
    for (const ovrak::SchemaTable &t : ovrak::SchemaDescription::schoolDatabase().tables())
        if (t.since > 1)
            later << t.name;
    ASSERT_FALSE(later.isEmpty());
    QMap<QString, QStringList> columns;
    for (const QString &t : std::as_const(later)) {
        // The columns of the newly made school serve as the expected result, so they are noted
        // before the table is dropped.
        for (const db::ColumnInfo &info : c.columns(t))
            columns[t] << info.name.toLower();
        ASSERT_TRUE(c.execute(QStringLiteral("DROP TABLE %1").arg(t))) << t.toStdString();
    }
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO Schueler (ID, Name) VALUES (1, 'Müller')")));

    QString why;
    ASSERT_TRUE(ovrak::upgradeSchoolDatabase(c, dialect(), &why)) << why.toStdString();
    const QSet<QString> now = tables();
    for (const QString &t : std::as_const(later)) {
        ASSERT_TRUE(now.contains(t.toLower())) << t.toStdString();
        QStringList made;
        for (const db::ColumnInfo &info : c.columns(t))
            made << info.name.toLower();
        EXPECT_EQ(made, columns.value(t)) << t.toStdString();
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt(), 0) << t.toStdString();
    }
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Name FROM Schueler WHERE ID = 1")).toString(), QStringLiteral("Müller"));
    // The key came along: a second value for the same key is refused.
    const QString setting = QStringLiteral(
        "INSERT INTO Client_Konfiguration_Global (AppName, Schluessel, Wert) VALUES ('Tessil3000', 'A', 'x')");
    EXPECT_TRUE(c.execute(setting)) << c.lastErrorText().toStdString();
    EXPECT_FALSE(c.execute(setting));
    EXPECT_TRUE(ovrak::upgradeSchoolDatabase(c, dialect(), &why)) << "a second run finds nothing to do";
    // One row means that the second upgrade kept the table with its content and that the refused
    // insert left nothing.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Client_Konfiguration_Global")).toInt(), 1);
}

// Each test of the suite runs once for each backend; without a MariaDB server, SetUp skips that
// run.
INSTANTIATE_TEST_SUITE_P(Backends, LaterTables,
                         ::testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
