/*
 * Runs db::Connection and its statements against real databases and checks what callers rely on:
 * value types, NULLs, row counts, errors, transactions, hooks, cached reads and locking. The first
 * group of tests reaches its session through conn() and sends set-up SQL through exec(), both from
 * the test support; it runs once for SQLite and once for MariaDB, with the same expected results
 * except where a lock exists on SQLite only. The second group opens SQLite files of its own in a
 * temporary folder, because it needs keys, broken files and parallel connections. Tests create the
 * tables they use, and steps inside a test build on the rows left by the steps before.
 */
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"

using namespace dbtest;

namespace {

// One column for each field type the tests compare. The order and number of columns matter: the
// metadata test expects 12 columns, with Name at index 4 and Datum at index 6. UNIQUE on Kuerzel
// gives the duplicate-key test a second key besides the primary key.
const QString TypesTable = QStringLiteral(
    "CREATE TABLE Typen (ID INTEGER NOT NULL PRIMARY KEY, Klein SMALLINT, Gross BIGINT, Flag BOOLEAN, "
    "Name VARCHAR(40), Memo TEXT, Datum DATE, Zeitpunkt DATETIME, Uhrzeit TIME, Zahl DOUBLE, Daten BLOB, "
    "Kuerzel VARCHAR(10) UNIQUE)");

// Adds nothing to the base fixture. The separate type gives these tests a suite name of their own,
// which INSTANTIATE_TEST_SUITE_P below needs to attach the backends.
class ConnectionTest : public BackendTest
{
};

TEST_P(ConnectionTest, TypedValuesRoundTripIncludingNull)
{
    exec(TypesTable);
    // Holds every byte value from 0 to 255. A blob that was cut at a zero byte or converted as
    // text on the way would no longer compare equal.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // Quotes, backslashes, umlauts and the euro sign are characters that suffer from wrong
    // escaping or a wrong character set. Name takes only 40 characters, so its copy ends in
    // "C:\S"; Memo carries the whole text.
    const QString tricky = QStringLiteral("Müller-Lüdenscheidt O'Brien \"Ärger\" C:\\Schule\\ \\' ß €");
    // The keys are both the parameter names of the INSERT and the column names, so the same map
    // later supplies the expected values. Gross is 1 << 40 = 1099511627776, which does not fit
    // into 32 bits.
    const QVariantMap values{
        {QStringLiteral("ID"), 1},
        {QStringLiteral("Klein"), -12},
        {QStringLiteral("Gross"), qlonglong(1) << 40},
        {QStringLiteral("Flag"), true},
        {QStringLiteral("Name"), tricky.left(40)},
        {QStringLiteral("Memo"), tricky + QStringLiteral("\nzweite Zeile")},
        {QStringLiteral("Datum"), QDate(2024, 8, 1)},
        {QStringLiteral("Zeitpunkt"), QDateTime(QDate(2024, 8, 1), QTime(14, 30, 5))},
        {QStringLiteral("Uhrzeit"), QTime(7, 45, 0)},
        {QStringLiteral("Zahl"), 2.5},
        {QStringLiteral("Daten"), bytes},
        {QStringLiteral("Kuerzel"), QStringLiteral("a\\b")},
    };
    ASSERT_TRUE(
        conn().execute(QStringLiteral("INSERT INTO Typen (ID, Klein, Gross, Flag, Name, Memo, Datum, "
                                      "Zeitpunkt, Uhrzeit, Zahl, Daten, Kuerzel) VALUES (:ID, :Klein, "
                                      ":Gross, :Flag, :Name, :Memo, :Datum, :Zeitpunkt, :Uhrzeit, "
                                      ":Zahl, :Daten, :Kuerzel)"),
                       values))
        << conn().lastErrorText().toStdString();
    // Leaves every column but ID unset, so the second row shows how NULL reads for each type.
    exec(QStringLiteral("INSERT INTO Typen (ID) VALUES (?)"), {2});

    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("SELECT * FROM Typen ORDER BY ID"), rs))
        << conn().lastErrorText().toStdString();
    ASSERT_EQ(rs.rows.size(), 2);

    struct Expect
    {
        const char *column;
        db::FieldType type;
        QMetaType::Type meta;
    };
    // Column types and value types are listed apart because they do not map one to one: SMALLINT
    // is its own field type but reads as Int, and only BIGINT reads as LongLong.
    const Expect expected[] = {
        {"ID", db::FieldType::Integer, QMetaType::Int},
        {"Klein", db::FieldType::SmallInt, QMetaType::Int},
        {"Gross", db::FieldType::LargeInt, QMetaType::LongLong},
        {"Flag", db::FieldType::Boolean, QMetaType::Bool},
        {"Name", db::FieldType::String, QMetaType::QString},
        {"Memo", db::FieldType::WideMemo, QMetaType::QString},
        {"Datum", db::FieldType::Date, QMetaType::QDate},
        {"Zeitpunkt", db::FieldType::DateTime, QMetaType::QDateTime},
        {"Uhrzeit", db::FieldType::Time, QMetaType::QTime},
        {"Zahl", db::FieldType::Float, QMetaType::Double},
        {"Daten", db::FieldType::Blob, QMetaType::QByteArray},
        {"Kuerzel", db::FieldType::String, QMetaType::QString},
    };
    for (const Expect &e : expected) {
        const QString name = QString::fromLatin1(e.column);
        // Asked in lower case here and in mixed case after the loop, so indexOf() has to ignore
        // case. The next line must stop the test on -1, as the index is used right away.
        const int i = rs.indexOf(name.toLower());
        ASSERT_GE(i, 0) << e.column;
        EXPECT_EQ(rs.columns[i].type, e.type) << e.column;
        const QVariant v = rs.rows[0][i];
        // Checked apart from the value because QVariant compares numbers across types: an Int 1
        // and a LongLong 1 are equal, and a wrong type would go unnoticed.
        EXPECT_EQ(v.typeId(), int(e.meta)) << e.column;
        QVariant want = values.value(name);
        if (e.meta == QMetaType::QDateTime) // read back without a zone: the same clock time as UTC
            want = QDateTime(want.toDateTime().date(), want.toDateTime().time(), Qt::UTC);
        EXPECT_EQ(v, want) << e.column << ": " << v.toString().toStdString();
        // ID is the only column with a value in row 2. For the rest, NULL must come back as an
        // invalid QVariant; a typed null such as an empty QDate would fail the second check.
        if (name != u"ID") {
            EXPECT_TRUE(rs.rows[1][i].isNull()) << e.column;
            EXPECT_FALSE(rs.rows[1][i].isValid()) << e.column;
        }
    }
    EXPECT_EQ(rs.columns[rs.indexOf(QStringLiteral("Name"))].size, 40);
    EXPECT_FALSE(rs.columns[rs.indexOf(QStringLiteral("ID"))].nullable);

    // An empty text is a text, not NULL.
    exec(QStringLiteral("UPDATE Typen SET Name = ? WHERE ID = 2"), {QString(QLatin1String(""))});
    const QVariant empty = conn().scalar(QStringLiteral("SELECT Name FROM Typen WHERE ID = 2"));
    // This check separates '' from NULL. toString() gives an empty text for both, so the line
    // after it could not tell them apart.
    EXPECT_TRUE(empty.isValid());
    EXPECT_EQ(empty.toString(), QString());

    // A flag column holding another number keeps the number.
    exec(QStringLiteral("UPDATE Typen SET Flag = 5 WHERE ID = 2"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Flag FROM Typen WHERE ID = 2")), QVariant(qlonglong(5)));

    // Backslashes in literal SQL text are plain characters on every kind.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Typen WHERE Kuerzel = 'a\\b'")).toInt(), 1);
}

TEST_P(ConnectionTest, UpdateCountsMatchedRowsEvenWhenNothingChanges)
{
    exec(TypesTable);
    exec(QStringLiteral("INSERT INTO Typen (ID, Name) VALUES (1, 'A')"));
    exec(QStringLiteral("INSERT INTO Typen (ID, Name) VALUES (2, 'A')"));
    exec(QStringLiteral("INSERT INTO Typen (ID, Name) VALUES (3, 'B')"));
    struct Case
    {
        const char *sql;
        qint64 rows;
    } cases[] = {
        {"UPDATE Typen SET Name = 'A' WHERE Name = 'A'", 2}, // same value: still matched
        {"UPDATE Typen SET Name = 'C' WHERE ID = 3", 1},
        {"UPDATE Typen SET Name = 'X' WHERE ID = 99", 0},
        {"DELETE FROM Typen WHERE ID >= 2", 2},
    };
    // The cases run in order on the same three rows. The first matches rows 1 and 2, the second
    // renames row 3, the third finds nothing, and the DELETE removes rows 2 and 3.
    for (const Case &c : cases) {
        // Starts at -1 so that a count that was never filled in cannot pass for the expected 0 of
        // the third case.
        qint64 affected = -1;
        ASSERT_TRUE(conn().execute(QString::fromLatin1(c.sql), QVariantList{}, &affected)) << c.sql;
        EXPECT_EQ(affected, c.rows) << c.sql;
    }
}

TEST_P(ConnectionTest, DuplicateKeyIsRecognisedAndOtherErrorsAreNot)
{
    exec(TypesTable);
    exec(QStringLiteral("INSERT INTO Typen (ID, Kuerzel) VALUES (1, 'X')"));

    // Violates the primary key. The next INSERT uses the free ID 2 and violates only the UNIQUE
    // column, so both sorts of key must be reported as duplicates.
    EXPECT_FALSE(conn().execute(QStringLiteral("INSERT INTO Typen (ID) VALUES (1)")));
    EXPECT_TRUE(conn().lastError().isDuplicateKey()) << conn().lastErrorText().toStdString();

    EXPECT_FALSE(conn().execute(QStringLiteral("INSERT INTO Typen (ID, Kuerzel) VALUES (2, 'X')")));
    EXPECT_TRUE(conn().lastError().isDuplicateKey()) << conn().lastErrorText().toStdString();

    // A missing table and, below, a syntax error are failures of another sort. Callers that react
    // to isDuplicateKey() must not mistake them for a taken key.
    EXPECT_FALSE(conn().execute(QStringLiteral("INSERT INTO FehltGanz (ID) VALUES (1)")));
    EXPECT_FALSE(conn().lastError().isDuplicateKey());
    EXPECT_TRUE(conn().lastErrorText().contains(QStringLiteral("fehltganz"), Qt::CaseInsensitive))
        << conn().lastErrorText().toStdString();

    EXPECT_FALSE(conn().execute(QStringLiteral("SELEC Unsinn")));
    EXPECT_FALSE(conn().lastErrorText().isEmpty());
    EXPECT_FALSE(conn().lastError().isDuplicateKey());

    // a successful statement clears the connection's error
    exec(QStringLiteral("INSERT INTO Typen (ID) VALUES (3)"));
    EXPECT_TRUE(conn().lastError().isEmpty());
}

TEST_P(ConnectionTest, TransactionsCommitAndRollBack)
{
    exec(TypesTable);
    // Reads through the same connection, so it would also see uncommitted rows. A count of 0 after
    // a rollback therefore means that the row is really gone.
    const auto count = [&] { return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Typen")).toInt(); };

    ASSERT_TRUE(conn().begin());
    EXPECT_TRUE(conn().inTransaction());
    exec(QStringLiteral("INSERT INTO Typen (ID) VALUES (1)"));
    ASSERT_TRUE(conn().rollback());
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count(), 0);

    {
        db::Transaction t(conn());
        ASSERT_TRUE(t.isActive());
        exec(QStringLiteral("INSERT INTO Typen (ID) VALUES (2)"));
        // no commit: the destructor rolls back
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count(), 0);

    {
        // The count is taken after the scope ends, so it also shows that the destructor leaves a
        // committed transaction alone.
        db::Transaction t(conn());
        exec(QStringLiteral("INSERT INTO Typen (ID) VALUES (3)"));
        EXPECT_TRUE(t.commit());
    }
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(conn().inTransaction());
}

// The INSERT binds 7 to both ID and Memo through the repeated :id. The map has no value for
// :nicht, which stands in a comment, and its extra entry "unbenutzt" must not cause an error.
TEST_P(ConnectionTest, NamedParametersOutsideLiteralsAndComments)
{
    exec(TypesTable);
    // ":Name" inside a literal or comment stays text; the same name may appear twice
    ASSERT_TRUE(conn().execute(
        QStringLiteral("INSERT INTO Typen (ID, Name, Memo) VALUES (:id, ':Name 12:30', :id) -- :nicht"),
        QVariantMap{{QStringLiteral("id"), 7}, {QStringLiteral("unbenutzt"), 1}}))
        << conn().lastErrorText().toStdString();
    auto st = conn().prepare(
        QStringLiteral("SELECT Name /* :x */ FROM Typen WHERE ID = :Id AND Memo = :ID AND Name <> 'a:b'"));
    ASSERT_TRUE(st) << conn().lastErrorText().toStdString();
    // Each occurrence counts, so :Id and :ID make two, while :x in the comment and the colon in
    // 'a:b' make none. The single bind of "iD" below must fill both places, since names are
    // matched without regard to case.
    EXPECT_EQ(st->parameterCount(), 2);
    st->bind(QStringLiteral("iD"), 7);
    ASSERT_TRUE(st->exec());
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->value(0).toString(), QStringLiteral(":Name 12:30"));
    EXPECT_FALSE(st->next());
    // The statement is run a second time with another value. ID 8 does not exist, so a row here
    // would mean that the earlier 7 was still bound.
    st->reset();
    st->bind(QStringLiteral("id"), 8);
    ASSERT_TRUE(st->exec());
    EXPECT_FALSE(st->next());
}

TEST_P(ConnectionTest, PreparedStatementIsReusedWithNewBindings)
{
    exec(TypesTable);
    auto ins = conn().prepare(QStringLiteral("INSERT INTO Typen (ID, Name) VALUES (?, ?)"));
    ASSERT_TRUE(ins);
    for (int i = 1; i <= 50; ++i) {
        ins->bindAll({i, QStringLiteral("Name %1").arg(i)});
        ASSERT_TRUE(ins->exec()) << ins->error().message.toStdString();
        EXPECT_EQ(ins->affectedRows(), 1);
    }
    auto sel = conn().prepare(QStringLiteral("SELECT Name FROM Typen WHERE ID > ? ORDER BY ID"));
    ASSERT_TRUE(sel);
    // Positions count from 0. IDs above 47 out of 50 leave 48, 49 and 50.
    sel->bind(0, 47);
    ASSERT_TRUE(sel->exec());
    QStringList names;
    while (sel->next())
        names << sel->value(0).toString();
    EXPECT_EQ(names, (QStringList{"Name 48", "Name 49", "Name 50"}));
    // reading a second statement while the first is still open
    sel->bind(0, 0);
    ASSERT_TRUE(sel->exec());
    ASSERT_TRUE(sel->next());
    // Runs while sel stands on its first row. The row under the open statement must survive this,
    // as the next line checks; on MariaDB a result still unread on the wire would block another
    // command.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Typen")).toInt(), 50);
    EXPECT_EQ(sel->value(0).toString(), QStringLiteral("Name 1"));
}

TEST_P(ConnectionTest, OnlyOneStatementPerCall)
{
    exec(TypesTable);
    // The text must be refused before any part of it runs. An INSERT that got through would leave
    // row 1 behind and raise the count below from 1 to 2.
    EXPECT_FALSE(conn().execute(QStringLiteral("INSERT INTO Typen (ID) VALUES (1); DELETE FROM Typen")));
    EXPECT_FALSE(conn().lastErrorText().isEmpty());
    // a separator inside a literal or at the end is no second statement
    exec(QStringLiteral("INSERT INTO Typen (ID, Name) VALUES (2, 'a;b'); -- Ende"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Typen")).toInt(), 1);
    exec(QStringLiteral("DELETE FROM Typen"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Typen")).toInt(), 0);
}

TEST_P(ConnectionTest, MetadataListsTablesAndColumns)
{
    exec(TypesTable);
    const QStringList tables = conn().tables();
    // Compared without regard to case because a MariaDB server can be set up to store table names
    // in lower case.
    EXPECT_TRUE(tables.contains(QStringLiteral("Typen"), Qt::CaseInsensitive))
        << tables.join(',').toStdString();
    const QList<db::ColumnInfo> cols = conn().columns(QStringLiteral("Typen"));
    ASSERT_TRUE(conn().lastError().isEmpty()) << conn().lastErrorText().toStdString();
    // Stops the test on a wrong count, since the fixed indexes below rely on the columns coming in
    // the order of the CREATE TABLE.
    ASSERT_EQ(cols.size(), 12);
    EXPECT_EQ(cols[0].name.toLower(), QStringLiteral("id"));
    EXPECT_TRUE(cols[0].primaryKey);
    EXPECT_EQ(cols[4].type, db::FieldType::String);
    EXPECT_EQ(cols[4].size, 40);
    EXPECT_EQ(cols[6].type, db::FieldType::Date);
}

TEST_P(ConnectionTest, TextsAndBlobsOfEveryLengthReadBackWhole)
{
    // MariaDB hands short values over with the row and fetches longer ones on their own.
    exec(TypesTable);
    int id = 0;
    // Covers the empty value, the lengths on both sides of 256, and one far beyond it.
    for (int length : {0, 1, 255, 256, 257, 5000}) {
        SCOPED_TRACE(length);
        QByteArray bytes(length, '\0');
        for (int i = 0; i < length; ++i)
            bytes[i] = char(i * 7);
        // Half of the characters take two bytes in UTF-8, so characters and bytes differ: 255
        // characters are 127 ä and 128 x, 382 bytes in all. A buffer sized by characters would cut
        // the text.
        const QString text =
            QString(length / 2, QChar(0x00E4)) + QString(length - length / 2, u'x'); // ä: 2 bytes
        exec(QStringLiteral("INSERT INTO Typen (ID, Memo, Daten) VALUES (?, ?, ?)"), {++id, text, bytes});
        db::ResultSet rs;
        ASSERT_TRUE(conn().select(QStringLiteral("SELECT Memo, Daten FROM Typen WHERE ID = ?"), rs, {id}));
        ASSERT_EQ(rs.rows.size(), 1);
        EXPECT_EQ(rs.rows[0][0].toString(), text);
        EXPECT_EQ(rs.rows[0][1].toByteArray(), bytes);
    }
}

// A read-only session reads and refuses every write, also inside a transaction.
TEST_P(ConnectionTest, ReadOnlySessionRefusesWrites)
{
    // The table and its row are made through the writable session, because the read-only one
    // opened below could not create them.
    exec(QStringLiteral("CREATE TABLE Nur (ID INTEGER PRIMARY KEY, Wert VARCHAR(10))"));
    exec(QStringLiteral("INSERT INTO Nur VALUES (1, 'a')"));
    db::ConnectionParams p = conn().params();
    p.readOnly = true;
    // The second session has to join the database that is already in use, so the option for
    // creating one is taken out of the copied parameters.
    p.options.remove(QStringLiteral("create"));
    db::Connection ro;
    ASSERT_TRUE(ro.open(p)) << ro.lastErrorText().toStdString();
    EXPECT_EQ(ro.scalar(QStringLiteral("SELECT Wert FROM Nur WHERE ID=1")).toString(), QStringLiteral("a"));
    // Each statement is tried twice, first on its own and then inside an explicit transaction. The
    // rollback ends that transaction so that the next round can begin a new one.
    for (const char *sql :
         {"UPDATE Nur SET Wert='b'", "INSERT INTO Nur VALUES (2, 'c')", "DELETE FROM Nur"}) {
        EXPECT_FALSE(ro.execute(QString::fromLatin1(sql))) << sql;
        ASSERT_TRUE(ro.begin());
        EXPECT_FALSE(ro.execute(QString::fromLatin1(sql))) << sql;
        ro.rollback();
    }
    // Asked through the writable session. An UPDATE or DELETE that got through would turn this
    // count into 0.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Nur WHERE Wert='a'")).toInt(), 1);
}

// The hook waits through reads and savepoints and runs once, right before the first statement
// that writes, whichever way it runs; a failing hook stops that statement.
TEST_P(ConnectionTest, TheWriteHookRunsOnceBeforeTheFirstWrite)
{
    exec(QStringLiteral("CREATE TABLE Nur (ID INTEGER PRIMARY KEY, Wert VARCHAR(10))"));
    exec(QStringLiteral("INSERT INTO Nur VALUES (1, 'a')"));
    ASSERT_TRUE(conn().begin());
    int calls = 0;
    // rows before the hook ran: it sees none of the write it comes before
    int rowsSeen = -1;
    // The hook uses the connection it is set on. Its SELECT and SAVEPOINT do not count as writes,
    // otherwise it would call itself. Its return value decides whether the waiting statement may
    // run.
    ASSERT_TRUE(conn().setBeforeWrite([&] {
        ++calls;
        rowsSeen = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Nur")).toInt();
        return conn().execute(QStringLiteral("SAVEPOINT vorher"));
    }));
    db::ResultSet rs;
    EXPECT_TRUE(conn().select(QStringLiteral("SELECT * FROM Nur"), rs));
    // The leading blank and the lower-case keyword are deliberate: a read must be recognised as
    // one however it is written.
    EXPECT_EQ(conn().scalar(QStringLiteral(" select Wert FROM Nur WHERE ID=1")).toString(), u"a");
    EXPECT_TRUE(conn().execute(QStringLiteral("SAVEPOINT anderer")));
    EXPECT_TRUE(conn().execute(QStringLiteral("RELEASE SAVEPOINT anderer")));
    EXPECT_EQ(calls, 0);
    auto st = conn().prepare(QStringLiteral("INSERT INTO Nur VALUES (?, ?)"));
    ASSERT_TRUE(st);
    st->bindAll({2, QStringLiteral("b")});
    ASSERT_TRUE(st->exec()) << st->error().message.toStdString();
    EXPECT_EQ(calls, 1);
    // Only row 1 existed when the hook ran, so it came before the INSERT of row 2 and not after
    // it.
    EXPECT_EQ(rowsSeen, 1);
    EXPECT_TRUE(conn().execute(QStringLiteral("UPDATE Nur SET Wert='c' WHERE ID=1")));
    EXPECT_EQ(calls, 1);
    // the savepoint the hook set takes back the writes after it, and only those
    EXPECT_TRUE(conn().execute(QStringLiteral("ROLLBACK TO SAVEPOINT vorher")));
    // Both the INSERT of row 2 and the UPDATE of row 1 came after the savepoint, so the table is
    // back to one row with the value 'a'.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Nur")).toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Wert FROM Nur WHERE ID=1")).toString(), u"a");

    // taken back before any write: it never runs
    ASSERT_TRUE(conn().setBeforeWrite([&] { return ++calls > 0; }));
    ASSERT_TRUE(conn().setBeforeWrite({}));
    // Matches no row, but it is a writing statement and would have set off the hook. calls staying
    // at 1 shows that the empty function removed it.
    EXPECT_TRUE(conn().execute(QStringLiteral("DELETE FROM Nur WHERE ID=5")));
    EXPECT_EQ(calls, 1);

    // a hook that fails stops the write, with the hook's error; the next write runs
    ASSERT_TRUE(conn().setBeforeWrite([&] { return conn().execute(QStringLiteral("SAVEPOINT")); }));
    EXPECT_FALSE(conn().execute(QStringLiteral("INSERT INTO Nur VALUES (3, 'd')")));
    EXPECT_FALSE(conn().lastError().isEmpty());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Nur")).toInt(), 1);
    EXPECT_TRUE(conn().execute(QStringLiteral("INSERT INTO Nur VALUES (3, 'd')")));
    ASSERT_TRUE(conn().commit());
    // Rows 1 and 3 remain: the first INSERT of row 3 was stopped and the second was committed.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Nur")).toInt(), 2);
}

// A hook that lets go of another owner's hook while the session closes (the owner is gone) keeps
// that hook from running; a hook added meanwhile waits for the next close.
TEST_P(ConnectionTest, CloseHooksRemovedDuringTheCloseDoNotRun)
{
    db::ConnectionParams p = conn().params();
    p.options.remove(QStringLiteral("create"));
    QStringList liefen;
    int spaeter = -1;
    // Removed again before any close, so it must not show up in either list below.
    const int zweiter = conn().addCloseHook([&] { liefen << QStringLiteral("zweiter"); });
    conn().removeCloseHook(zweiter);
    // Declared ahead of the first hook, which captures it by reference. The real number is filled
    // in only when the third hook is added, but before the close that reads it.
    int dritter = -1;
    conn().addCloseHook([&] {
        liefen << QStringLiteral("erster");
        conn().removeCloseHook(dritter);
        spaeter = conn().addCloseHook([&] { liefen << QStringLiteral("spaeter"); });
    });
    dritter = conn().addCloseHook([&] { liefen << QStringLiteral("dritter"); });
    // Opening a connection that is already open closes the old session first, and that close runs
    // the hooks. Only the first may run: the third is removed by it and the later one is added too
    // late.
    ASSERT_TRUE(conn().open(p)) << conn().lastErrorText().toStdString();
    EXPECT_EQ(liefen, QStringList{QStringLiteral("erster")});
    conn().close();
    // "erster" appears once although there were two closes, so a hook is used up by the close that
    // runs it.
    EXPECT_EQ(liefen, (QStringList{QStringLiteral("erster"), QStringLiteral("spaeter")}));
    ASSERT_TRUE(conn().open(p)) << conn().lastErrorText().toStdString();
    EXPECT_GT(spaeter, 0);
}

// A kept catalogue read answers with the rows as they stand after every kind of change.
TEST_P(ConnectionTest, CatalogueReadSeesEveryChange)
{
    exec(QStringLiteral("CREATE TABLE Stufen (ID INTEGER PRIMARY KEY, Titel VARCHAR(10))"));
    exec(QStringLiteral("INSERT INTO Stufen VALUES (1, 'a')"));
    const QString sql = QStringLiteral("SELECT Titel FROM Stufen ORDER BY ID");
    // Uses the same SQL text on every call, so a kept result can be found again. The titles are
    // joined in ID order; an empty table gives an empty text.
    const auto titel = [&](db::Connection &c) {
        db::ResultSet rs;
        EXPECT_TRUE(c.selectCatalogue(sql, rs)) << c.lastErrorText().toStdString();
        QStringList t;
        for (const QVariantList &r : std::as_const(rs.rows))
            t << r.value(0).toString();
        return t.join(QLatin1Char(','));
    };
    ASSERT_EQ(titel(conn()), QStringLiteral("a"));
    ASSERT_EQ(titel(conn()), QStringLiteral("a")); // kept

    db::Connection andere;
    db::ConnectionParams p = conn().params();
    p.options.remove(QStringLiteral("create"));
    ASSERT_TRUE(andere.open(p)) << andere.lastErrorText().toStdString();
    const struct
    {
        const char *was;
        std::function<void()> aendern;
        const char *danach;
    } faelle[] = {
        {"this session", [&] { exec(QStringLiteral("UPDATE Stufen SET Titel='b'")); }, "b"},
        {"a prepared statement",
         [&] {
             auto st = conn().prepare(QStringLiteral("INSERT INTO Stufen VALUES (?, ?)"));
             ASSERT_TRUE(st);
             st->bindAll({2, QStringLiteral("c")});
             ASSERT_TRUE(st->exec());
         },
         "b,c"},
        {"another session",
         [&] { ASSERT_TRUE(andere.execute(QStringLiteral("DELETE FROM Stufen WHERE ID=2"))); }, "b"},
        {"a transaction rolled back",
         [&] {
             ASSERT_TRUE(conn().begin());
             exec(QStringLiteral("UPDATE Stufen SET Titel='x'"));
             // Reads inside the open transaction on purpose. The uncommitted 'x' must be seen
             // here, yet must not be kept as the answer after the rollback.
             EXPECT_EQ(titel(conn()), QStringLiteral("x"));
             ASSERT_TRUE(conn().rollback());
         },
         "b"},
        {"a table made anew",
         [&] {
             exec(QStringLiteral("DROP TABLE Stufen"));
             exec(QStringLiteral("CREATE TABLE Stufen (ID INTEGER PRIMARY KEY, Titel VARCHAR(10))"));
         },
         ""},
        {"the connection reopened",
         [&] {
             // Written by the other session just before the reopening, so rows kept from the old
             // session would still show the empty table.
             ASSERT_TRUE(andere.execute(QStringLiteral("INSERT INTO Stufen VALUES (1, 'd')")));
             ASSERT_TRUE(conn().open(p));
         },
         "d"},
    };
    for (const auto &f : faelle) {
        f.aendern();
        EXPECT_EQ(titel(conn()), QString::fromLatin1(f.danach)) << f.was;
        // The first read follows the change directly; this one may be answered from what that read
        // kept, and has to agree with it.
        EXPECT_EQ(titel(conn()), QString::fromLatin1(f.danach)) << f.was << ", read again";
    }
    db::ResultSet rs;
    EXPECT_FALSE(conn().selectCatalogue(QStringLiteral("SELECT Titel FROM Fehlt"), rs));
    EXPECT_FALSE(conn().lastErrorText().isEmpty());
}

// A read bracket on SQLite holds the file's shared lock: another session's commit waits until the
// bracket that took it ends, or a bracket joined to it calls end(); a write inside commits as it
// runs. Brackets of other kinds, and inside a transaction, hold nothing of their own.
TEST_P(ConnectionTest, ReadBracketHoldsOtherCommitsOffUntilItEnds)
{
    exec(QStringLiteral("CREATE TABLE Stufen (ID INTEGER PRIMARY KEY, Nr INTEGER)"));
    exec(QStringLiteral("INSERT INTO Stufen VALUES (1, 0)"));
    db::Connection andere;
    db::ConnectionParams p = conn().params();
    p.options.remove(QStringLiteral("create"));
    ASSERT_TRUE(andere.open(p)) << andere.lastErrorText().toStdString();
    // Only SQLite has to show the waiting. The checks below add "|| !haelt", so other kinds pass
    // either way, but their commit must still succeed inside wartet().
    const bool haelt = conn().kind() == db::DriverKind::SQLite;
    const auto nr = [](db::Connection &c) {
        return c.scalar(QStringLiteral("SELECT Nr FROM Stufen WHERE ID=1")).toInt();
    };
    // The other session's commit, started now: whether it still waited a while later; `loslassen`
    // then ends what holds it, and it must go through (a hold left standing fails it by timeout).
    const auto wartet = [&](const std::function<void()> &loslassen) {
        // Atomic because this thread reads it while the other may be writing. The plain ok is read
        // only after join(), which orders the two threads.
        std::atomic<bool> fertig{false};
        bool ok = false;
        std::thread t([&] {
            ok = andere.execute(QStringLiteral("UPDATE Stufen SET Nr=Nr+1 WHERE ID=1"));
            fertig = true;
        });
        // Gives an unhindered commit time to finish, so that fertig still being false afterwards
        // means that it is held up.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const bool gewartet = !fertig;
        loslassen();
        t.join();
        EXPECT_TRUE(ok) << andere.lastErrorText().toStdString();
        return gewartet;
    };
    {
        // Kept in an optional so that the lambda can end the bracket with reset() while the other
        // thread waits. The commit then raises Nr from 0 to 1.
        std::optional<db::ReadBracket> b(std::in_place, &conn());
        EXPECT_EQ(nr(conn()), 0);
        EXPECT_TRUE(wartet([&] { b.reset(); }) || !haelt) << "the bracket's end lets the commit go";
    }
    {
        db::ReadBracket b(&conn());
        {
            const db::ReadBracket innen(&conn()); // joins, and leaves the hold to the first
        }
        EXPECT_EQ(nr(conn()), 1);
        db::ReadBracket innen(&conn());
        EXPECT_TRUE(wartet([&] { innen.end(); }) || !haelt) << "a joined bracket's end lets the commit go";
        EXPECT_EQ(nr(conn()), 2) << "the first one's reads after it lock on their own";
        // The outer bracket is still in scope, but end() on the joined one has given up the hold.
        // Nothing is released here, so the commit has to pass by itself.
        wartet([] {});
    }
    {
        const db::ReadBracket b(&conn());
        exec(QStringLiteral("UPDATE Stufen SET Nr=10 WHERE ID=1"));
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(nr(andere), 10) << "a write inside commits at once";
    }
    ASSERT_TRUE(conn().begin());
    {
        const db::ReadBracket b(&conn()); // the transaction's lock, none after its commit
        EXPECT_EQ(nr(conn()), 10);
        // Ends the lock while the bracket is still in scope. The following commit gets no release
        // either, so a bracket that took a hold of its own would make it fail.
        ASSERT_TRUE(conn().commit());
        wartet([] {});
    }
    // A bracket without a connection is allowed, and ending it must do no harm.
    db::ReadBracket keine(nullptr);
    keine.end();
}

// Rows handed over one by one read as the rows of select: every value, and every value as a text.
TEST_P(ConnectionTest, EachRowReadsAsSelectReads)
{
    exec(TypesTable);
    // Mixes NULL, empty, one-character, number-like, non-ASCII and long texts, and ends with a
    // plain integer bound to the text columns. The position plus one becomes the row's ID.
    const QVariant texte[] = {QVariant(), QStringLiteral(""), QStringLiteral("A"), QStringLiteral("+"),
                              QStringLiteral("15"), QStringLiteral("AT"), QStringLiteral("ab"),
                              QStringLiteral(" 1"), QStringLiteral("ä"), QStringLiteral("Müller"),
                              QString(300, QLatin1Char('x')), 12};
    int id = 0;
    for (const QVariant &t : texte) {
        ++id;
        // Every third row, 3, 6, 9 and 12, has NULL in Klein, Datum and Daten. In the others Klein
        // is ID - 5, so it runs from negative through zero to positive values.
        const bool leer = id % 3 == 0;
        exec(QStringLiteral("INSERT INTO Typen (ID, Klein, Gross, Flag, Name, Memo, Datum, Zeitpunkt, Uhrzeit, "
                            "Zahl, Daten) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {id, leer ? QVariant() : QVariant(id - 5), qlonglong(id) << 33, id % 2 == 0,
              t.typeId() == QMetaType::QString ? QVariant(t.toString().left(40)) : t, t,
              leer ? QVariant() : QVariant(QDate(2024, 8, id)),
              QDateTime(QDate(2024, 8, id), QTime(7, id), Qt::UTC), QTime(8, id), id * 0.25,
              leer ? QVariant() : QVariant(QByteArray("b\0", 3))});
    }
    const QString alle = QStringLiteral("SELECT * FROM Typen ORDER BY ID");
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(alle, rs)) << conn().lastErrorText().toStdString();
    ASSERT_EQ(rs.rows.size(), id);
    // Keeps prepared statements while it lives. The first round prepares the query, the second
    // reuses it, and the schema change further down meets the kept one.
    db::StatementCache cache(conn());
    for (int runde = 0; runde < 2; ++runde) { // the second with the kept statement
        int zeile = 0;
        ASSERT_TRUE(conn().forEachRow(alle, {}, [&](const db::Statement &st) {
            // A failed ASSERT leaves only this lambda, not the test. zeile then falls behind, and
            // the comparison after the loop reports it too.
            ASSERT_LT(zeile, rs.rows.size());
            ASSERT_EQ(st.columnCount(), rs.columns.size());
            for (int i = 0; i < st.columnCount(); ++i) {
                const QVariant &v = rs.rows[zeile][i];
                SCOPED_TRACE(rs.columns[i].name.toStdString() + " " + std::to_string(zeile));
                EXPECT_EQ(st.value(i), v);
                EXPECT_EQ(st.text(i), v.toString());
                // A null and an empty QString compare equal, so this line is what tells NULL from
                // '' in text().
                EXPECT_EQ(st.text(i).isNull(), v.toString().isNull());
            }
            ++zeile;
        })) << conn().lastErrorText().toStdString();
        EXPECT_EQ(zeile, rs.rows.size());
    }
    QStringList namen;
    // BETWEEN includes both ends: IDs 3 to 6 are the entries at index 2 to 5 of texte.
    ASSERT_TRUE(conn().forEachRow(QStringLiteral("SELECT Name FROM Typen WHERE ID BETWEEN ? AND ? ORDER BY ID"),
                                  {3, 6}, [&](const db::Statement &st) { namen << st.text(0); }));
    EXPECT_EQ(namen, (QStringList{QStringLiteral("A"), QStringLiteral("+"), QStringLiteral("15"),
                                  QStringLiteral("AT")}));
    // The kept statement after a schema change gives the new columns.
    exec(QStringLiteral("ALTER TABLE Typen ADD Neu VARCHAR(5)"));
    int spalten = 0;
    ASSERT_TRUE(conn().forEachRow(alle, {}, [&](const db::Statement &st) { spalten = st.columnCount(); }))
        << conn().lastErrorText().toStdString();
    // SELECT * was prepared with 12 columns; after the ALTER TABLE the same text must deliver 13.
    EXPECT_EQ(spalten, rs.columns.size() + 1);
    bool gerufen = false;
    EXPECT_FALSE(conn().forEachRow(QStringLiteral("SELECT Titel FROM Fehlt"), {},
                                   [&](const db::Statement &) { gerufen = true; }));
    EXPECT_FALSE(gerufen);
    EXPECT_FALSE(conn().lastErrorText().isEmpty());
}

// Every TEST_P above runs once per listed backend; backendName supplies the ending of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Backends, ConnectionTest, testing::Values(Backend::SQLite, Backend::MariaDB),
                         backendName);

// SQLite files: encryption, missing and damaged files.
class SqliteFileTest : public testing::Test
{
protected:
    // Without create the option is absent, and opening a file that does not exist fails. Tests
    // therefore pass true once to make the file and leave it out when opening it again.
    db::ConnectionParams params(const QString &name, const QString &key = {}, bool create = false)
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = dir.filePath(name);
        p.encryptionKey = key;
        if (create)
            p.options.insert(QStringLiteral("create"), true);
        return p;
    }
    // A fresh folder for each test, deleted with the fixture. Connections are locals of the test
    // bodies, so they are closed before the folder goes.
    QTemporaryDir dir;
};

TEST_F(SqliteFileTest, EncryptedFileOpensOnlyWithItsKey)
{
    {
        db::Connection c;
        ASSERT_TRUE(c.open(params("geheim.sqlite", "Schlüssel!1", true))) << c.lastErrorText().toStdString();
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name VARCHAR(20))")));
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T VALUES (1, 'Jürgen')")));
    }
    QFile f(dir.filePath("geheim.sqlite"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads the raw bytes after the connection's scope has ended. In a plain SQLite file the name
    // would be found as UTF-8.
    EXPECT_FALSE(f.readAll().contains("Jürgen")) << "file is not encrypted";
    f.close();

    db::Connection withKey;
    ASSERT_TRUE(withKey.open(params("geheim.sqlite", "Schlüssel!1")))
        << withKey.lastErrorText().toStdString();
    EXPECT_EQ(withKey.scalar(QStringLiteral("SELECT Name FROM T")).toString(), QStringLiteral("Jürgen"));

    // No key and a wrong key must end the same way: the file cannot be read as a database, and the
    // connection stays closed.
    for (const QString &key : {QString(), QStringLiteral("falsch")}) {
        db::Connection c;
        EXPECT_FALSE(c.open(params("geheim.sqlite", key)));
        EXPECT_FALSE(c.isOpen());
        EXPECT_TRUE(c.lastErrorText().contains(QStringLiteral("keine gültige SQLite-Datenbank")))
            << c.lastErrorText().toStdString();
    }
}

TEST_F(SqliteFileTest, MissingDamagedAndForeignFilesGiveGermanErrors)
{
    QFile junk(dir.filePath("kaputt.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    // a real database whose header was overwritten
    {
        db::Connection c;
        ASSERT_TRUE(c.open(params("beschaedigt.sqlite", {}, true)));
        // Gives the file real content, so that it is a proper database before its start is
        // overwritten.
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER)")));
    }
    QFile damaged(dir.filePath("beschaedigt.sqlite"));
    // ReadWrite keeps the existing content, where WriteOnly would empty the file. The 100 zero
    // bytes cover exactly SQLite's file header and leave the rest in place.
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.write(QByteArray(100, '\0'));
    damaged.close();

    const struct
    {
        const char *file;
        const char *text;
    } cases[] = {
        {"fehlt.sqlite", "existiert nicht"},
        {"kaputt.sqlite", "keine gültige SQLite-Datenbank"},
        {"beschaedigt.sqlite", "keine gültige SQLite-Datenbank"},
    };
    for (const auto &c : cases) {
        db::Connection conn;
        EXPECT_FALSE(conn.open(params(QString::fromLatin1(c.file)))) << c.file;
        EXPECT_TRUE(conn.lastErrorText().contains(QString::fromUtf8(c.text)))
            << conn.lastErrorText().toStdString();
        // After a failed open() the object can still be used: a statement fails with a message.
        EXPECT_FALSE(conn.execute(QStringLiteral("SELECT 1")));
        EXPECT_FALSE(conn.lastErrorText().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("fehlt.sqlite"))) << "a missing file must not be created";
}

TEST_F(SqliteFileTest, ForeignKeysAreEnforced)
{
    db::Connection c;
    ASSERT_TRUE(c.open(params("fk.sqlite", {}, true)));
    ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE A (ID INTEGER PRIMARY KEY)")));
    ASSERT_TRUE(
        c.execute(QStringLiteral("CREATE TABLE B (ID INTEGER PRIMARY KEY, A_ID INTEGER REFERENCES A(ID))")));
    // Table A is empty, so the reference to 5 points nowhere. SQLite by default checks references
    // only on connections that switch this on, so open() has to see to it.
    EXPECT_FALSE(c.execute(QStringLiteral("INSERT INTO B VALUES (1, 5)")));
}

// Connections are opened without SQLite's connection mutex: each is used by one thread at a time.
// The server's workers each open their own, and those work on one file at the same time.
TEST_F(SqliteFileTest, ConnectionsOfOneFileWorkOnTwoThreadsAtOnce)
{
    {
        db::Connection c;
        ASSERT_TRUE(c.open(params("parallel.sqlite", {}, true)));
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Faden INTEGER)")));
    }
    constexpr int kZeilen = 200;
    bool ok[2] = {false, false};
    qlonglong gelesen[2] = {0, 0};
    // Each thread writes only its own slot of ok and gelesen, and these are read after join(). If
    // open() fails, the slot stays false and the test fails.
    const auto arbeit = [&](int faden) {
        db::Connection c;
        if (!c.open(params("parallel.sqlite")))
            return;
        bool alle = true;
        for (int i = 0; i < kZeilen; ++i) {
            // execute() stands before "&& alle" so that every INSERT runs even after one has
            // failed. Thread 0 uses IDs 0 to 199 and thread 1 uses 200 to 399, so the keys never
            // collide.
            alle = c.execute(QStringLiteral("INSERT INTO T (ID, Faden) VALUES (?, ?)"),
                             {faden * kZeilen + i, faden}) &&
                   alle;
            // Counts only this thread's rows, so the number does not depend on how far the other
            // one is. The last round leaves 200.
            gelesen[faden] =
                c.scalar(QStringLiteral("SELECT count(*) FROM T WHERE Faden=?"), {faden}).toLongLong();
        }
        ok[faden] = alle;
    };
    std::thread zweiter(arbeit, 1);
    arbeit(0);
    zweiter.join();
    EXPECT_TRUE(ok[0]);
    EXPECT_TRUE(ok[1]);
    EXPECT_EQ(gelesen[0], kZeilen);
    EXPECT_EQ(gelesen[1], kZeilen);
    db::Connection c;
    ASSERT_TRUE(c.open(params("parallel.sqlite")));
    // A new connection must find the rows of both threads, 400 in all, and the check after it
    // confirms that the parallel writing left the file intact.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM T")).toLongLong(), 2 * kZeilen);
    EXPECT_EQ(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

} // namespace
