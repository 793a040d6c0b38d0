// A school file of an earlier server whose columns were declared narrower than the program
// writes: the upgrade rebuilds the tables with the wider types and keeps rows, indices,
// triggers, views and foreign keys.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "server/schemaupgrade.h"
#include "server/testsupport/testsupport.h"

namespace {

struct EarlierSize
{
    const char *table, *column;
    int before, now;
};
constexpr EarlierSize kEarlierSizes[] = {{"Schueler", "LSSGL", 3, 5},
                                         {"Schueler", "VerkehrsspracheFamilie", 2, 3},
                                         {"K_Lehrer", "PersonTyp", 10, 20}};

int declared(db::Connection &c, const char *table, const char *column)
{
    for (const db::ColumnInfo &info : c.columns(QString::fromLatin1(table)))
        if (info.name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return info.size;
    return -1;
}

QList<QVariantList> rows(db::Connection &c, const QString &sql)
{
    db::ResultSet out;
    EXPECT_TRUE(c.select(sql, out)) << c.lastErrorText().toStdString();
    return out.rows;
}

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
        };
        for (const char *sql : statements)
            ASSERT_TRUE(c.execute(QString::fromUtf8(sql))) << sql << c.lastErrorText().toStdString();
        // The declared types an earlier server wrote (the rows' layout on disk is the same).
        ASSERT_TRUE(c.execute(QStringLiteral("PRAGMA writable_schema = ON")));
        for (const EarlierSize &e : kEarlierSizes)
            ASSERT_TRUE(
                c.execute(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, ?, ?) "
                                         "WHERE type = 'table' AND name = ?"),
                          {QStringLiteral("\"%1\" VARCHAR(%2)").arg(QLatin1String(e.column)).arg(e.now),
                           QStringLiteral("\"%1\" VARCHAR(%2)").arg(QLatin1String(e.column)).arg(e.before),
                           QLatin1String(e.table)}))
                << c.lastErrorText().toStdString();
        ASSERT_TRUE(c.execute(QStringLiteral("PRAGMA writable_schema = OFF")));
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

    QByteArray fileBytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString path;
    db::Connection c;
};

TEST_F(SqliteColumnWidening, RebuildKeepsRowsIndicesTriggersViewsAndKeys)
{
    const QString everyStudent = QStringLiteral("SELECT * FROM Schueler ORDER BY ID");
    const QList<QVariantList> students = rows(c, everyStudent);
    const QList<QVariantList> teachers = rows(c, QStringLiteral("SELECT * FROM K_Lehrer ORDER BY ID"));
    const QList<QVariantList> objects = schemaObjects(c);
    ASSERT_EQ(students.size(), 3);

    QString why;
    ASSERT_TRUE(ovrak::upgradeSchoolDatabase(c, ovrak::SqlDialect::SQLite, &why)) << why.toStdString();
    reopen();
    for (const EarlierSize &e : kEarlierSizes)
        EXPECT_EQ(declared(c, e.table, e.column), e.now) << e.column;
    EXPECT_EQ(rows(c, everyStudent), students);
    EXPECT_EQ(rows(c, QStringLiteral("SELECT * FROM K_Lehrer ORDER BY ID")), teachers);
    EXPECT_EQ(schemaObjects(c), objects) << "indices, the trigger and the views as they were";
    EXPECT_EQ(rows(c, QStringLiteral("PRAGMA integrity_check")).value(0).value(0).toString(),
              QStringLiteral("ok"));
    EXPECT_TRUE(rows(c, QStringLiteral("PRAGMA foreign_key_check")).isEmpty());
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Protokoll WHERE Text = 'alt'")).toInt(), 3)
        << "the rows that refer to students were not deleted with the old table";
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM V_BenutzerDetails")).toInt(), 0)
        << "the view over the teachers reads";

    // The data layer takes the wider lengths: the internal move's "BKB01" is saved.
    db::Query q(&c);
    q.setSql(QStringLiteral("SELECT ID, LSSGL FROM Schueler WHERE ID = 1"));
    ASSERT_TRUE(q.open());
    ASSERT_TRUE(q.edit());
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
    for (const auto &k : cases) {
        if (k.prepare)
            ASSERT_TRUE(c.execute(QString::fromLatin1(k.prepare))) << k.what;
        c.close();
        const QByteArray before = fileBytes();
        reopen(k.readOnly);
        QString why;
        EXPECT_FALSE(ovrak::upgradeSchoolDatabase(c, ovrak::SqlDialect::SQLite, &why)) << k.what;
        EXPECT_TRUE(why.contains(QLatin1String(k.named))) << k.what << ": " << why.toStdString();
        c.close();
        EXPECT_EQ(fileBytes(), before) << k.what;
        reopen();
        for (const EarlierSize &e : kEarlierSizes)
            EXPECT_EQ(declared(c, e.table, e.column), e.before) << k.what << " " << e.column;
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Vorschulen")).toInt(), 2) << k.what;
    }
}

} // namespace
