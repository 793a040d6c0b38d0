/*
 * Runs the SQL builder, the key manager and the helpers that shape SQL text against SQLite and
 * MariaDB, and checks the text they produce as well as the rows that result. A builder test names
 * a table and a mode, adds fields, calls Execute and then reads the table back over the same
 * connection. Execute uses up the added fields, while table, key column and mode carry over to the
 * next call, so later steps in a test set just what differs. The transaction handler is created
 * and destroyed through free functions, so its lifetime has to be paired by hand around a test.
 */
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/primarykeymanager.h"
#include "core/db/sqlupdins.h"
#include "core/db/sqlutils.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/db/transactionhandler.h"

using namespace dbtest;

namespace {

// Gives a test a Schueler table without rows, whose ID has no AUTO_INCREMENT. MariaDB therefore
// supplies no key by itself, and the key has to come with the INSERT.
class BuilderTest : public BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so the state
        // must be asked here before conn() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        createTransactionHandler()->setConnection(&conn());
        // Builder, handler and checks share one connection, so the checks see what was written
        // whether or not it is committed yet.
        builder.setConnection(&conn());
        exec(QStringLiteral(
            "CREATE TABLE Schueler (ID INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40), Vorname VARCHAR(40), "
            "Bemerkung TEXT, Geburtsdatum DATE, Geaendert DATETIME, Beginn TIME, Schnitt DOUBLE, "
            "Status SMALLINT, Gross BIGINT, Aktiv BOOLEAN, Foto BLOB)"));
    }
    // GoogleTest calls this after a skipped SetUp too, so the destroy call also runs when no
    // handler was created.
    void TearDown() override { destroyTransactionHandler(); }

    // The condition is appended as it stands, so it must be complete SQL with its own quotes. The
    // default 1=1 counts the whole table.
    int count(const QString &where = QStringLiteral("1=1"))
    {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE ") + where).toInt();
    }

    // GoogleTest builds a new fixture object per test, so no builder state passes from one test to
    // the next.
    TSQLUpdIns builder;
};

TEST_P(BuilderTest, InsertAndUpdateRoundTripEveryTypeWithoutPastingValues)
{
    // Quote, semicolon, comment marker and backslash would each break or change a statement if the
    // text were pasted into it. The text has 41 characters, so left(40) drops the ß and the value
    // for Name ends in a space, which must survive as well.
    const QString nasty = QStringLiteral("O'Neill; DROP TABLE Schueler; -- \\' \"Ä\" ß");
    // The length is needed because the first byte is NUL: without it the array would end there and
    // be empty.
    QByteArray photo("\x00\x01\xff'\\", 5);
    // Entry i belongs to columns[i] below, so both lists must change together. 9000000000 lies
    // above the 32-bit limit of 2147483647 and tests that BIGINT is not cut.
    const QVariantList values{nasty.left(40),
                              QStringLiteral("Jürgen"),
                              nasty + QStringLiteral("\r\nZeile 2"),
                              QDate(2010, 2, 28),
                              QDateTime(QDate(2024, 8, 1), QTime(14, 30, 0)),
                              QTime(8, 0, 0),
                              1.75,
                              2,
                              qlonglong(9000000000),
                              true,
                              photo};
    const QStringList columns{"Name",    "Vorname", "Bemerkung", "Geburtsdatum", "Geaendert", "Beginn",
                              "Schnitt", "Status",  "Gross",     "Aktiv",        "Foto"};

    builder.Reset();
    builder.TableName = QStringLiteral("Schueler");
    builder.IDField = QStringLiteral("ID");
    builder.DefaultMode = uiInsert;
    // ID is not among the fields, which leaves the builder to find the key itself through IDField.
    for (int i = 0; i < columns.size(); ++i)
        builder.Add(columns[i], values[i]);
    ASSERT_TRUE(builder.Execute()) << builder.ErrorMessage.toStdString() << ": "
                                   << builder.SQLText.toStdString();
    // The table was empty, so the first key is 1.
    EXPECT_EQ(builder.NewID, 1);
    EXPECT_FALSE(builder.SQLText.contains(QStringLiteral("Jürgen"))) << "values must be bound, not pasted";

    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select(QStringLiteral("SELECT ") + columns.join(',') + QStringLiteral(" FROM Schueler"), rs));
    // Must be fatal, because the loop below reads rows[0].
    ASSERT_EQ(rs.rows.size(), 1);
    for (int i = 0; i < columns.size(); ++i) {
        QVariant want = values[i];
        if (want.typeId() == QMetaType::QDateTime) // read back without a zone: the same clock time as UTC
            want = QDateTime(want.toDateTime().date(), want.toDateTime().time(), Qt::UTC);
        // QVariant compares numbers across numeric types, so an integer may come back as int or
        // long long and still match.
        EXPECT_EQ(rs.rows[0][i], want) << columns[i].toStdString();
    }

    // Update to NULL: invalid values and empty texts become NULL
    builder.DefaultMode = uiUpdate;
    // The condition's value is bound by name like the fields. Table and key column are still set
    // from the INSERT above.
    builder.setUpdateCondition(QStringLiteral("ID = :id"), {{QStringLiteral("id"), 1}});
    // Name goes the way of a null text, the other ten columns that of an invalid QVariant.
    for (const QString &c : columns)
        builder.Add(c, c == u"Name" ? QVariant(QString()) : QVariant());
    ASSERT_TRUE(builder.Execute()) << builder.ErrorMessage.toStdString();
    ASSERT_TRUE(
        conn().select(QStringLiteral("SELECT ") + columns.join(',') + QStringLiteral(" FROM Schueler"), rs));
    for (int i = 0; i < columns.size(); ++i)
        EXPECT_TRUE(rs.rows[0][i].isNull()) << columns[i].toStdString();
    EXPECT_EQ(count(), 1);
}

// With uiUnknown the builder tries an UPDATE and inserts if no row matches. MariaDB by default
// counts changed rows, not matched ones, so writing the old value can report 0 rows. Taking that 0
// for "no such row" would add a second Meier.
TEST_P(BuilderTest, UnknownModeNeverInsertsADuplicateWhenTheUpdateChangesNothing)
{
    exec(QStringLiteral("INSERT INTO Schueler (ID, Name) VALUES (17, 'Meier')"));
    builder.Reset();
    builder.TableName = QStringLiteral("Schueler");
    builder.IDField = QStringLiteral("ID");
    builder.DefaultMode = uiUnknown;
    builder.setUpdateCondition(QStringLiteral("Name = :n"), {{QStringLiteral("n"), QStringLiteral("Meier")}});
    builder.Add(QStringLiteral("Name"), QStringLiteral("Meier")); // same value: nothing changes
    ASSERT_TRUE(builder.Execute()) << builder.ErrorMessage.toStdString();
    EXPECT_EQ(count(), 1);
    // Execute replaces uiUnknown by what it did, so the mode has to be set to uiUnknown again
    // before each further attempt.
    EXPECT_EQ(builder.DefaultMode, uiUpdate);
    // An UPDATE draws no key.
    EXPECT_EQ(builder.NewID, 0);

    // no matching row: an INSERT with the next key follows
    builder.DefaultMode = uiUnknown;
    builder.setUpdateCondition(QStringLiteral("Name = :n"),
                               {{QStringLiteral("n"), QStringLiteral("Schulz")}});
    builder.Add(QStringLiteral("Name"), QStringLiteral("Schulz"));
    ASSERT_TRUE(builder.Execute()) << builder.ErrorMessage.toStdString();
    // The highest key is 17, so the new row gets 18.
    EXPECT_EQ(builder.NewID, 18);
    EXPECT_EQ(builder.DefaultMode, uiInsert);
    EXPECT_EQ(count(QStringLiteral("ID = 18 AND Name = 'Schulz'")), 1);

    // a failing UPDATE is a failure, not a cue to insert
    builder.DefaultMode = uiUnknown;
    // The column does not exist, so the database rejects the UPDATE itself, which differs from
    // matching no row.
    builder.setUpdateCondition(QStringLiteral("GibtEsNicht = 1"));
    builder.Add(QStringLiteral("Name"), QStringLiteral("Fehler"));
    EXPECT_FALSE(builder.Execute());
    EXPECT_FALSE(builder.ErrorMessage.isEmpty());
    // Still Meier and Schulz, with no row for Fehler.
    EXPECT_EQ(count(), 2);
}

// An existence query outranks the mode: a row found means UPDATE, none means INSERT. Both
// directions are tested with the mode set to the opposite.
TEST_P(BuilderTest, ExistConditionDecidesOverTheDefaultMode)
{
    exec(QStringLiteral("INSERT INTO Schueler (ID, Name) VALUES (5, 'Alt')"));
    builder.Reset();
    builder.TableName = QStringLiteral("Schueler");
    builder.DefaultMode = uiInsert;
    builder.setExistCondition(QStringLiteral("SELECT ID, Name FROM Schueler WHERE ID = :id"),
                              {{QStringLiteral("id"), 5}});
    // The record comes back as its column values joined by semicolons, in the order of the SELECT.
    EXPECT_EQ(builder.ExistingRecord(builder.ExistCondition(), {{QStringLiteral("id"), 5}}),
              QStringLiteral("5;Alt"));
    builder.setUpdateCondition(QStringLiteral("ID = :id"), {{QStringLiteral("id"), 5}});
    // IDField is not set in this test, so the key travels as an ordinary field.
    builder.Add(QStringLiteral("ID"), 5);
    builder.Add(QStringLiteral("Name"), QStringLiteral("Neu"));
    ASSERT_TRUE(builder.Execute()) << builder.ErrorMessage.toStdString();
    // Unlike uiUnknown, a mode that was overruled stays as the caller set it.
    EXPECT_EQ(builder.DefaultMode, uiInsert); // not changed by the existence query
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Name FROM Schueler WHERE ID = 5")).toString(), u"Neu");

    // no row: INSERT although the mode says update
    builder.DefaultMode = uiUpdate;
    builder.setExistCondition(QStringLiteral("SELECT ID FROM Schueler WHERE ID = :id"),
                              {{QStringLiteral("id"), 6}});
    builder.Add(QStringLiteral("ID"), 6);
    builder.Add(QStringLiteral("Name"), QStringLiteral("Sechs"));
    ASSERT_TRUE(builder.Execute()) << builder.ErrorMessage.toStdString();
    // Row 5 from before plus the new row 6.
    EXPECT_EQ(count(), 2);
}

// Covers three refusals: no fields at all, a field name that is not a plain name, and an UPDATE
// without a condition. Execute returns false for each of them.
TEST_P(BuilderTest, NothingToDoOrBadNamesRunNothing)
{
    builder.Reset();
    builder.TableName = QStringLiteral("Schueler");
    for (TSQLUpdateMode mode : {uiInsert, uiUpdate, uiUnknown}) {
        builder.DefaultMode = mode;
        EXPECT_FALSE(builder.Execute());
    }
    builder.DefaultMode = uiInsert;
    // A column name cannot be bound and ends up in the SQL text, so it has to be checked before
    // the statement is built.
    builder.Add(QStringLiteral("Name) VALUES ('x'); --"), QStringLiteral("x"));
    EXPECT_FALSE(builder.Execute());
    // The wording tells the builder's own refusal from a syntax error reported by the database.
    EXPECT_TRUE(builder.ErrorMessage.contains(QStringLiteral("Ungültiger")))
        << builder.ErrorMessage.toStdString();
    // an UPDATE without a condition would change every row
    exec(QStringLiteral("INSERT INTO Schueler (ID, Name) VALUES (1, 'A')"));
    builder.DefaultMode = uiUpdate;
    builder.Add(QStringLiteral("Name"), QStringLiteral("B"));
    EXPECT_FALSE(builder.Execute());
    EXPECT_EQ(count(QStringLiteral("Name = 'A'")), 1);
    // Had the refused UPDATE left its field behind, Name = 'B' would slip into the next action.
    EXPECT_FALSE(builder.DoAction()); // lists are emptied in every case
}

// Keys are the highest value plus one: 1 for an empty table, 18 after 17. Since keys start at 1
// here, 0 is free to signal an error.
TEST_P(BuilderTest, KeyManagerTakesHighestPlusOne)
{
    TPrimaryKeyManager keys;
    keys.setConnection(&conn());
    EXPECT_EQ(keys.GetNewID(QStringLiteral("Schueler"), QStringLiteral("ID")), 1);
    exec(QStringLiteral("INSERT INTO Schueler (ID) VALUES (17)"));
    // Depending on its settings MariaDB tells table names apart by case, yet this spelling must
    // lead to the same table and to 18.
    EXPECT_EQ(keys.GetNewID(QStringLiteral("schueler"), QStringLiteral("ID")), 18);
    EXPECT_FALSE(keys.TableHasIdentity(QStringLiteral("Schueler")));
    EXPECT_EQ(keys.GetNewID(QStringLiteral("FehltGanz"), QStringLiteral("ID")), 0);
    EXPECT_FALSE(keys.ErrorMessage().isEmpty());
    EXPECT_EQ(GetNextID(&conn(), QStringLiteral("Schueler"), QStringLiteral("ID")), 18);
    EXPECT_EQ(GetMaxValue(&conn(), QStringLiteral("Schueler"), QStringLiteral("ID")), 17);
    // The one row has ID 17, so nothing lies below 10, and the maximum of no rows counts as 0.
    EXPECT_EQ(GetMaxValueWhere(&conn(), QStringLiteral("Schueler"), QStringLiteral("ID"),
                               QStringLiteral("ID < :g"), {{QStringLiteral("g"), 10}}),
              0);
    QString error;
    // Like a column name, the table name becomes part of the text. A bad one yields 0 and fills
    // the optional error argument.
    EXPECT_EQ(
        GetNextID(&conn(), QStringLiteral("Schueler; DROP TABLE Schueler"), QStringLiteral("ID"), &error), 0);
    EXPECT_FALSE(error.isEmpty());
}

// The first row only, in the form each kind understands; run for real on SQLite and MariaDB.
TEST_P(BuilderTest, FirstRowLimitPerDatabaseKind)
{
    // These cases compare text alone, so ODBC needs no connection. LIMIT goes to the end after a
    // trailing blank is removed, while TOP follows SELECT, or DISTINCT where there is one.
    struct Case
    {
        db::DriverKind kind;
        const char *select;
        int rows;
        const char *expected;
    } cases[] = {
        {db::DriverKind::SQLite, "select ID from Schueler order by ID", 1,
         "select ID from Schueler order by ID LIMIT 1"},
        {db::DriverKind::MariaDB, "select ID from Schueler ", 2, "select ID from Schueler LIMIT 2"},
        {db::DriverKind::ODBC, "select ID from Schueler order by ID", 1,
         "select TOP 1 ID from Schueler order by ID"},
        {db::DriverKind::ODBC, "SELECT DISTINCT Name FROM Schueler", 3,
         "SELECT DISTINCT TOP 3 Name FROM Schueler"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqlErsteZeilen(c.kind, QString::fromLatin1(c.select), c.rows),
                  QString::fromLatin1(c.expected));

    // Stored out of order on purpose: ID > 1 leaves 3 and 2, and the answer is 2 only if sorting
    // comes before the cut.
    exec(QStringLiteral("INSERT INTO Schueler (ID, Name) VALUES (3, 'C'), (1, 'A'), (2, 'B')"));
    db::ResultSet rs;
    // Without a row count the helper limits to one row. The bound value for the question mark is
    // unaffected by the added text.
    ASSERT_TRUE(conn().select(
        SqlErsteZeilen(conn().kind(), QStringLiteral("SELECT ID FROM Schueler WHERE ID > ? ORDER BY ID")), rs,
        {1}))
        << conn().lastErrorText().toStdString();
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(0).toInt(), 2);
}

// Runs the tests above once per backend, with backendName supplying the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Backends, BuilderTest, testing::Values(Backend::SQLite, Backend::MariaDB),
                         backendName);

// Plays a lost race for a key with triggers. It needs MariaDB's SIGNAL and a MyISAM table, so it
// opens its own database instead of using the fixture.
TEST(BuilderKeys, DuplicateKeyOnInsertIsTriedOnceMoreWithAFreshKey)
{
    TestDatabase tdb(Backend::MariaDB);
    QString reason;
    if (!tdb.open(&reason))
        GTEST_SKIP() << reason.toStdString();
    db::Connection &c = tdb.conn;
    // No fixture does this here, so the handler is created by hand and destroyed at the end of the
    // test.
    createTransactionHandler()->setConnection(&c);
    ASSERT_TRUE(
        c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(20))")));
    // A non-transactional flag survives the failed statement: the first INSERT meets a
    // duplicate key as if another client had taken the key, the second goes through.
    ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE Einmal (X INTEGER) ENGINE=MyISAM")));
    // First INSERT: Einmal is empty, so the trigger adds a row and raises error 1062, the
    // duplicate key. Second INSERT: it finds that row and lets the statement pass. In a
    // transactional table the row would vanish with the failed statement, and each attempt would
    // fail.
    ASSERT_TRUE(c.execute(QStringLiteral(
        "CREATE TRIGGER Wettlauf BEFORE INSERT ON T FOR EACH ROW BEGIN "
        "IF (SELECT COUNT(*) FROM Einmal) = 0 THEN INSERT INTO Einmal VALUES (1); "
        "SIGNAL SQLSTATE '23000' SET MYSQL_ERRNO = 1062, MESSAGE_TEXT = 'Duplicate entry for key PRIMARY'; "
        "END IF; END")))
        << c.lastErrorText().toStdString();
    TSQLUpdIns b;
    b.setConnection(&c);
    b.TableName = QStringLiteral("T");
    b.IDField = QStringLiteral("ID");
    b.DefaultMode = uiInsert;
    b.Add(QStringLiteral("Name"), QStringLiteral("wir"));
    EXPECT_TRUE(b.Execute()) << b.ErrorMessage.toStdString();
    // The fresh key is again 1, because T was still empty at the second attempt.
    EXPECT_EQ(b.NewID, 1);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Name FROM T WHERE ID = 1")).toString(), u"wir");
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Einmal")).toInt(), 1);

    // a second duplicate is reported, not retried again
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM Einmal")));
    ASSERT_TRUE(c.execute(QStringLiteral("DROP TRIGGER Wettlauf")));
    // This trigger fails each time and leaves one row per attempt, so Einmal counts the attempts.
    ASSERT_TRUE(c.execute(QStringLiteral(
        "CREATE TRIGGER Immer BEFORE INSERT ON T FOR EACH ROW BEGIN INSERT INTO Einmal VALUES (1); "
        "SIGNAL SQLSTATE '23000' SET MYSQL_ERRNO = 1062, MESSAGE_TEXT = 'Duplicate entry'; END")));
    // Table, key column and mode still hold from the first Execute; just the field is new.
    b.Add(QStringLiteral("Name"), QStringLiteral("nochmal"));
    EXPECT_FALSE(b.Execute());
    EXPECT_FALSE(b.ErrorMessage.isEmpty());
    // The first attempt and one retry.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Einmal")).toInt(), 2);
    destroyTransactionHandler();
}

// Without a connection the builder writes Access syntax. Placeholders are numbered in the order of
// Add, and reading one list does not use up the fields for the other.
TEST(BuilderAccess, InsertColumnsInBracketsUpdateListWithout)
{
    TSQLUpdIns b; // no connection: Access
    b.Add(QStringLiteral("Name"), QStringLiteral("x"));
    b.Add(QStringLiteral("Vorname"), QStringLiteral("y"));
    EXPECT_EQ(b.Fieldnames(), QStringLiteral("[Name],[Vorname]"));
    EXPECT_EQ(b.UpdateList(), QStringLiteral("Name=:_v0,Vorname=:_v1"));
}

} // namespace

// ID lists: short ones bound one value each, long ones (beyond SQLite's bound-value limit) as the
// numbers themselves; both select the same rows with further bound values around them.
class IdListeTest : public dbtest::BackendTest
{
};

TEST_P(IdListeTest, ShortAndLongListsSelectTheirRows)
{
    exec(QStringLiteral("CREATE TABLE IdL (ID INTEGER, Art INTEGER)"));
    // One transaction around 2500 inserts spares a commit per row.
    ASSERT_TRUE(conn().begin());
    for (qint64 id = 1; id <= 2500; ++id)
        exec(QStringLiteral("INSERT INTO IdL VALUES (?, ?)"), {id, id % 2});
    ASSERT_TRUE(conn().commit());
    // 100 is the longest list that is bound, 101 the shortest written as numbers.
    for (const qsizetype n : {qsizetype(1), qsizetype(100), qsizetype(101), qsizetype(2000)}) {
        QList<qint64> ids;
        for (qint64 id = 1; id <= n; ++id)
            ids << id;
        // The value for Art goes in first, because its question mark stands before the list and
        // values are matched by position.
        QVariantList werte{1};
        const QString liste = IdListeSql(ids, werte);
        // For 100 IDs the list holds 101 values, for 101 IDs just the one for Art.
        EXPECT_EQ(werte.size(), n > 100 ? 1 : n + 1) << n;
        db::ResultSet rs;
        ASSERT_TRUE(conn().select(QStringLiteral("SELECT COUNT(*) FROM IdL WHERE Art=? AND ID IN (") + liste +
                                      QStringLiteral(")"),
                                  rs, werte))
            << n << conn().lastErrorText().toStdString();
        // Art is 1 for odd IDs, so half of the list, rounded up, matches: 50 of 100, 51 of 101.
        EXPECT_EQ(rs.rows.at(0).at(0).toLongLong(), (n + 1) / 2) << n;
    }
    QVariantMap benannt;
    // The overload for named values numbers its placeholders from the given prefix and stores each
    // ID under the same name in the map.
    EXPECT_EQ(IdListeSql(QStringLiteral("k"), {7, 9}, benannt), QStringLiteral(":k0,:k1"));
    EXPECT_EQ(benannt.value(QStringLiteral("k1")).toLongLong(), 9);
    QVariantList leer;
    // An empty list gives empty text. MariaDB does not accept IN (), so callers have to handle
    // that case themselves.
    EXPECT_TRUE(IdListeSql(QList<qint64>{}, leer).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, IdListeTest, testing::Values(Backend::SQLite, Backend::MariaDB),
                         dbtest::backendName);
