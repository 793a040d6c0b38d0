/*
 * Checks that a prepared statement kept for reuse behaves like one prepared afresh. The tests send
 * the same SQL text through the connection more than once and change something in between: the
 * values, the table, the session or the connection itself. A StatementCache is never asked for
 * anything directly; it takes effect by being alive on its connection, so its scope decides which
 * calls are covered. Some tests create none, because writes are kept even without it.
 */
#include <QSet>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"

using namespace dbtest;

namespace {

// Name and Punkte may be NULL, which lets a test tell a value that was not bound from one left
// over.
const QString Tabelle =
    QStringLiteral("CREATE TABLE Kurse (ID INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40), Punkte INTEGER)");

class StatementCacheTest : public BackendTest
{
protected:
    // Runs through the connection as well, so while a cache is alive this query is itself a kept
    // statement.
    QVariant name(int id) { return conn().scalar(QStringLiteral("SELECT Name FROM Kurse WHERE ID=?"), {id}); }
};

// A kept statement must behave like a fresh one: no value of the previous call stays bound.
TEST_P(StatementCacheTest, KeptStatementsTakeOnlyTheNewBindings)
{
    exec(Tabelle);
    db::StatementCache cache(conn());
    const QString einfuegen = QStringLiteral("INSERT INTO Kurse (ID, Name, Punkte) VALUES (:id, :name, :p)");
    ASSERT_TRUE(conn().execute(einfuegen, QVariantMap{{"id", 1}, {"name", "Mathe"}, {"p", 12}}));
    // No value for :name is given. A binding left from the first call would store Mathe here
    // instead of NULL.
    ASSERT_TRUE(conn().execute(einfuegen, QVariantMap{{"id", 2}, {"p", 7}}));
    EXPECT_EQ(name(1).toString(), QStringLiteral("Mathe"));
    EXPECT_TRUE(name(2).isNull());

    db::ResultSet rs;
    const QString lesen = QStringLiteral("SELECT ID FROM Kurse WHERE Punkte>=? ORDER BY ID");
    ASSERT_TRUE(conn().select(lesen, rs, {5}));
    EXPECT_EQ(rs.rows.size(), 2);
    // With 5 both rows match (12 and 7), with 10 just the first. The result set is refilled, not
    // appended to, and its column list must not grow either.
    ASSERT_TRUE(conn().select(lesen, rs, {10}));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0].value(0).toInt(), 1);
    EXPECT_EQ(rs.columns.size(), 1);
}

// A call during which other statements left the cache (a write hook's, with the cache full) still
// leaves its kept statement clean for the next call.
TEST_P(StatementCacheTest, KeptStatementStaysCleanWhenOthersLeaveTheCacheMeanwhile)
{
    exec(Tabelle);
    db::StatementCache cache(conn());
    // The number is part of the text, so each pass makes a different statement and the loop fills
    // the cache exactly. The table is still empty, so no row changes.
    for (int i = 1; i <= int(db::StatementCache::kMaxStatements); ++i)
        exec(QStringLiteral("UPDATE Kurse SET Punkte=%1 WHERE ID=?").arg(i), {i});
    // The hook sets a savepoint, which needs an open transaction.
    ASSERT_TRUE(conn().begin());
    int calls = 0;
    // The hook runs in the middle of the INSERT's execute. Its SAVEPOINT is one more text for a
    // full cache, so another statement has to leave while the INSERT is in use.
    if (!conn().setBeforeWrite([&] {
            ++calls;
            return conn().execute(QStringLiteral("SAVEPOINT vorher"));
        })) {
        // Ends the transaction begun above before the test is left.
        conn().rollback();
        GTEST_SKIP() << "this kind runs no write hook";
    }
    const QString einfuegen = QStringLiteral("INSERT INTO Kurse (ID, Name, Punkte) VALUES (:id, :name, :p)");
    ASSERT_TRUE(conn().execute(einfuegen, QVariantMap{{"id", 1}, {"name", "Mathe"}, {"p", 12}}))
        << conn().lastErrorText().toStdString();
    // One call for one INSERT: the SAVEPOINT inside the hook does not set off the hook again.
    EXPECT_EQ(calls, 1);
    // As above, :name is missing and must arrive as NULL.
    ASSERT_TRUE(conn().execute(einfuegen, QVariantMap{{"id", 2}, {"p", 7}}));
    ASSERT_TRUE(conn().commit());
    EXPECT_EQ(name(1).toString(), QStringLiteral("Mathe"));
    EXPECT_TRUE(name(2).isNull());
}

// An INSERT through execute is kept like any other statement; each call hands back its own key.
TEST_P(StatementCacheTest, KeptInsertGivesEveryRowItsKey)
{
    // SQLite numbers an INTEGER PRIMARY KEY by itself, MariaDB needs AUTO_INCREMENT for it.
    exec(isMariaDb() ? QStringLiteral("CREATE TABLE Notizen (ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, Text "
                                      "VARCHAR(40))")
                     : QStringLiteral("CREATE TABLE Notizen (ID INTEGER PRIMARY KEY, Text VARCHAR(40))"));
    const QString einfuegen = QStringLiteral("INSERT INTO Notizen (Text) VALUES (?)");
    QList<qint64> keys;
    for (const char *text : {"eins", "zwei", "drei"}) {
        // Fresh zeros per pass, so a call that sets nothing cannot pass with the values of the
        // previous one.
        qint64 id = 0, zeilen = 0;
        ASSERT_TRUE(conn().execute(einfuegen, {QString::fromLatin1(text)}, &zeilen, &id))
            << conn().lastErrorText().toStdString();
        EXPECT_EQ(zeilen, 1);
        keys << id;
        // Reading by the returned key shows that it belongs to this row and not to an earlier one.
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Text FROM Notizen WHERE ID=?"), {id}).toString(),
                  QString::fromLatin1(text));
    }
    // The set drops repeated keys, so three entries mean three different ones.
    EXPECT_EQ(QSet<qint64>(keys.cbegin(), keys.cend()).size(), 3);
    EXPECT_GT(keys.first(), 0);
}

// scalar reads one row of many; the kept statement must not hold the table afterwards.
TEST_P(StatementCacheTest, NoOpenCursorAfterACall)
{
    exec(Tabelle);
    db::StatementCache cache(conn());
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO Kurse (ID) VALUES (?)"), {i});
    ASSERT_TRUE(conn().begin());
    // Three rows match but one is fetched, so the statement stops before its end and has to be
    // reset.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT ID FROM Kurse ORDER BY ID")).toInt(), 1);
    exec(QStringLiteral("UPDATE Kurse SET Punkte=? WHERE ID=?"), {3, 2});
    ASSERT_TRUE(conn().commit()) << conn().lastErrorText().toStdString();
    // SQLite refuses to drop a table while a SELECT on it is unfinished, so a cursor left open
    // would show here.
    exec(QStringLiteral("DROP TABLE Kurse"));
}

// Runs one text three times: success, duplicate key, success. The failure in between must spoil
// neither the statement nor the error state of the next call.
TEST_P(StatementCacheTest, FailedStatementReportsAndIsPreparedAfresh)
{
    exec(Tabelle);
    db::StatementCache cache(conn());
    const QString einfuegen = QStringLiteral("INSERT INTO Kurse (ID, Name) VALUES (?, ?)");
    exec(einfuegen, {1, QStringLiteral("Bio")});
    EXPECT_FALSE(conn().execute(einfuegen, {1, QStringLiteral("Chemie")}));
    EXPECT_TRUE(conn().lastError().isDuplicateKey());
    exec(einfuegen, {2, QStringLiteral("Chemie")});
    // A successful call leaves no error behind, as an uncached one does.
    EXPECT_TRUE(conn().lastError().isEmpty());
    EXPECT_EQ(name(2).toString(), QStringLiteral("Chemie"));
}

// SELECT * gets its columns when it is prepared, so a statement kept across ALTER TABLE could
// still deliver the old three. A kept INSERT has to survive the same change.
TEST_P(StatementCacheTest, SchemaChangeGivesTheNewColumns)
{
    exec(Tabelle);
    db::StatementCache cache(conn());
    exec(QStringLiteral("INSERT INTO Kurse (ID) VALUES (1)"));
    db::ResultSet rs;
    const QString alle = QStringLiteral("SELECT * FROM Kurse WHERE ID=?");
    ASSERT_TRUE(conn().select(alle, rs, {1}));
    EXPECT_EQ(rs.columns.size(), 3);
    const QString einfuegen = QStringLiteral("INSERT INTO Kurse (ID, Punkte) VALUES (?, ?)");
    exec(einfuegen, {2, 5});
    exec(QStringLiteral("ALTER TABLE Kurse ADD Kursart VARCHAR(5)"));
    ASSERT_TRUE(conn().select(alle, rs, {1})) << conn().lastErrorText().toStdString();
    EXPECT_EQ(rs.columns.size(), 4);
    ASSERT_EQ(rs.rows.size(), 1);
    // The row must grow along with the column list, or names and values would no longer line up.
    EXPECT_EQ(rs.rows[0].size(), 4);
    exec(einfuegen, {3, 6});
    // 5 + 6 from the two inserts; SUM skips the NULL of row 1.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT SUM(Punkte) FROM Kurse")).toInt(), 11);
}

// A kept statement also follows a change that another session made.
TEST_P(StatementCacheTest, SchemaChangeOfAnotherSessionGivesTheNewColumns)
{
    exec(Tabelle);
    db::StatementCache cache(conn());
    exec(QStringLiteral("INSERT INTO Kurse (ID, Name) VALUES (1, 'Kunst')"));
    db::ResultSet rs;
    const QString alle = QStringLiteral("SELECT * FROM Kurse");
    ASSERT_TRUE(conn().select(alle, rs));
    EXPECT_EQ(rs.columns.size(), 3);
    // The change comes from a second connection, so nothing that passes through conn() announces
    // it.
    db::Connection andere;
    ASSERT_TRUE(andere.open(conn().params())) << andere.lastErrorText().toStdString();
    ASSERT_TRUE(andere.execute(QStringLiteral("ALTER TABLE Kurse ADD Kursart VARCHAR(5)")));
    // Filling the column lets the test check its value too, not just its name.
    ASSERT_TRUE(andere.execute(QStringLiteral("UPDATE Kurse SET Kursart = 'GK'")));
    ASSERT_TRUE(conn().select(alle, rs)) << conn().lastErrorText().toStdString();
    ASSERT_EQ(rs.columns.size(), 4);
    // ADD puts a new column at the end, hence index 3.
    EXPECT_EQ(rs.columns[3].name, QStringLiteral("Kursart"));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0].value(3).toString(), QStringLiteral("GK"));
}

// More texts than it keeps, nested caches, and a connection that closes or goes first.
TEST_P(StatementCacheTest, LimitsNestingAndClosing)
{
    exec(Tabelle);
    {
        db::StatementCache aussen(conn());
        {
            // A second cache on the same connection. Its end must leave the outer one working,
            // which the count after the block relies on.
            db::StatementCache innen(conn());
            // Ten more texts than the cache keeps, so earlier statements have to make room while
            // inserts go on.
            for (int i = 1; i <= int(db::StatementCache::kMaxStatements) + 10; ++i)
                exec(QStringLiteral("INSERT INTO Kurse (ID, Punkte) VALUES (?, %1)").arg(i), {i});
        }
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Kurse")).toInt(),
                  int(db::StatementCache::kMaxStatements) + 10);
        // A copy taken before closing, used to reopen the same connection while the outer cache is
        // still alive. Statements prepared before the close cannot be used afterwards.
        const db::ConnectionParams p = conn().params();
        conn().close();
        ASSERT_TRUE(conn().open(p)) << conn().lastErrorText().toStdString();
        // The inserts set no Name, and NULL converts to 0.
        EXPECT_EQ(name(1).toInt(), 0);
    }
    // Held by pointers so that the order of destruction can be chosen: the connection goes first,
    // and the cache must then end without touching it.
    auto eigene = std::make_unique<db::Connection>();
    ASSERT_TRUE(eigene->open(conn().params()));
    auto cache = std::make_unique<db::StatementCache>(*eigene);
    EXPECT_EQ(eigene->scalar(QStringLiteral("SELECT COUNT(*) FROM Kurse")).toInt(),
              int(db::StatementCache::kMaxStatements) + 10);
    eigene.reset();
    cache.reset();
}

// Writes keep their prepared statement without a cache, through changes of the table they write.
TEST_P(StatementCacheTest, WritesAreKeptThroughSchemaChanges)
{
    // No cache is created here, so this covers what the connection keeps for writes on its own.
    exec(Tabelle);
    const QString einfuegen = QStringLiteral("INSERT INTO Kurse (ID, Name, Punkte) VALUES (?, ?, ?)");
    exec(einfuegen, {1, QStringLiteral("Mathe"), 12});
    exec(QStringLiteral("ALTER TABLE Kurse ADD Kursart VARCHAR(5)"));
    // The INSERT names its columns, so it stays valid with a fourth column in the table.
    exec(einfuegen, {2, QStringLiteral("Bio"), 7});
    exec(QStringLiteral("DROP TABLE Kurse"));
    // With the table gone the kept statement must report failure, and the same text must work
    // again once the table is back.
    EXPECT_FALSE(conn().execute(einfuegen, {3, QStringLiteral("Chemie"), 9}));
    // made again with the columns in another order: the kept text still writes by name
    exec(QStringLiteral(
        "CREATE TABLE Kurse (Punkte INTEGER, Name VARCHAR(40), ID INTEGER NOT NULL PRIMARY KEY)"));
    exec(einfuegen, {4, QStringLiteral("Physik"), 5});
    EXPECT_EQ(name(4).toString(), QStringLiteral("Physik"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Punkte FROM Kurse WHERE ID=4")).toInt(), 5);
}

// The server shows how often it prepared: a run of writes prepares its statement once.
TEST_P(StatementCacheTest, RepeatedWritesArePreparedOnce)
{
    if (!isMariaDb())
        GTEST_SKIP() << "only MariaDB counts its prepared statements";
    exec(Tabelle);
    // Reads the session's counter of prepared statements. The query is itself prepared and
    // therefore counted.
    const auto prepared = [&] {
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_prepare'"), rs));
        return rs.rows.value(0).value(1).toInt();
    };
    // If this reads 5, the INSERT makes it 6 and the second status query 7, a difference of 2.
    // Preparing each of the 50 writes would give 51.
    const int vorher = prepared();
    for (int i = 1; i <= 50; ++i)
        exec(QStringLiteral("INSERT INTO Kurse (ID, Punkte) VALUES (?, ?)"), {i, i});
    // the insert once, the second status query once
    EXPECT_EQ(prepared() - vorher, 2);
    // 1275, the sum of 1 to 50, shows that each run carried its own values.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT SUM(Punkte) FROM Kurse")).toInt(), 50 * 51 / 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, StatementCacheTest, testing::Values(Backend::SQLite, Backend::MariaDB),
                         backendName);

} // namespace
