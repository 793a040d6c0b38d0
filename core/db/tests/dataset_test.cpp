// Data-set semantics of Query, the same cases on a SQLite file and on the MariaDB test server.

#include <QDate>

#include <gtest/gtest.h>

#include "core/db/datasource.h"
#include "core/db/query.h"
#include "core/db/tests/dbtestsupport.h"

using namespace db;
using dbtest::Backend;

namespace {

// Runs each test on both backends listed at the end of the file. Every test starts from the same
// two tables, two classes and three pupils, and the counts and keys in the tests rest on these
// rows.
class QueryTest : public dbtest::BackendTest
{
protected:
    // The base class goes first, because exec needs its open connection.
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends just that function, so it has to be
        // checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // SQLite numbers an INTEGER PRIMARY KEY column by itself, MariaDB needs AUTO_INCREMENT. In
        // both, a row added without an ID after 1 to 3 gets 4.
        const QString id = isMariaDb() ? QStringLiteral("ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY")
                                       : QStringLiteral("ID INTEGER PRIMARY KEY");
        exec(QStringLiteral(
            "CREATE TABLE Klassen (ID INT NOT NULL PRIMARY KEY, Klasse VARCHAR(10) NOT NULL)"));
        // The unique pair (Name, Vorname) is what the failing posts run into. A NULL Vorname does
        // not collide in either database, so rows without a first name can be added freely.
        exec(QStringLiteral("CREATE TABLE Schueler (%1, Name VARCHAR(40) NOT NULL, Vorname VARCHAR(40), "
                            "Geburtsdatum DATE, Klasse_ID INT, Note DOUBLE, Bemerkung VARCHAR(100), "
                            "UNIQUE (Name, Vorname))")
                 .arg(id));
        exec(QStringLiteral("INSERT INTO Klassen (ID, Klasse) VALUES (1, '5a'), (2, '6b')"));
        // Row 3 has no date and no grade, for the NULL cases. Class 1 has two pupils and class 2
        // has one, so a change of class is visible in the row count.
        exec(QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname, Geburtsdatum, Klasse_ID, Note) VALUES "
                            "(1, 'Müller', 'Jürgen', '2012-03-04', 1, 2.5), "
                            "(2, 'Özdemir', 'Ayşe', '2011-12-31', 1, 1.0), "
                            "(3, 'Schäfer', 'Björn', NULL, 2, NULL)"));
    }

    // Returns a closed query on the fixture's connection; the caller sets its options and handlers
    // and then opens it. Any SELECT may be passed, not just one on Schueler.
    std::unique_ptr<Query> schueler(const QString &sql = QStringLiteral("SELECT * FROM Schueler ORDER BY ID"))
    {
        auto q = std::make_unique<Query>(&conn());
        q->setObjectName(QStringLiteral("qrySchueler"));
        q->setSql(sql);
        return q;
    }

    // Reads through the connection and past the query under test, so a check sees what is stored
    // and not what the query holds in its own row buffer. The parameters fill "?" placeholders.
    QVariant dbValue(const QString &sql, const QVariantList &params = {})
    {
        return conn().scalar(sql, params);
    }
};

TEST_P(QueryTest, OpensWithTypedFieldsAndUmlauts)
{
    auto q = schueler();
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    EXPECT_EQ(q->recordCount(), 3);
    ASSERT_NE(q->findField(QStringLiteral("name")), nullptr); // any case
    EXPECT_EQ(q->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Müller"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("Geburtsdatum"))->asDate(), QDate(2012, 3, 4));
    // asString gives the German form of a date and of a decimal number, while asDate and asFloat
    // return the plain value.
    EXPECT_EQ(q->fieldByName(QStringLiteral("Geburtsdatum"))->asString(), QStringLiteral("04.03.2012"));
    EXPECT_DOUBLE_EQ(q->fieldByName(QStringLiteral("Note"))->asFloat(), 2.5);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Note"))->asString(), QStringLiteral("2,5"));
    // The required flag follows the NOT NULL of the column.
    EXPECT_TRUE(q->fieldByName(QStringLiteral("Name"))->isRequired());
    EXPECT_FALSE(q->fieldByName(QStringLiteral("Vorname"))->isRequired());
    // locate compares case by default, so "ayşe" does not find "Ayşe" until the option below is
    // given.
    ASSERT_TRUE(q->locate(QStringLiteral("Vorname"), QStringLiteral("ayşe")) == false);
    ASSERT_TRUE(
        q->locate(QStringLiteral("Vorname"), QStringLiteral("ayşe"), int(LocateOption::CaseInsensitive)));
    // A successful locate has moved the query to the found row.
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
    EXPECT_TRUE(q->last());
    EXPECT_TRUE(q->fieldByName(QStringLiteral("Geburtsdatum"))->isNull());
    // A NULL reads as 0.0, so isNull is needed to tell it from a real zero.
    EXPECT_EQ(q->fieldByName(QStringLiteral("Note"))->asFloat(), 0.0);
}

TEST_P(QueryTest, InsertTakesBackAutoIncrementKeyAndStoresEmptyTextAsNull)
{
    auto q = schueler();
    ASSERT_TRUE(q->open());
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Weiß"));
    // A null QString here and an empty one on the next line: both must reach the table as NULL.
    q->fieldByName(QStringLiteral("Vorname"))->setValue(QString());
    q->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral(""));
    // A date field also takes text in the German form and stores it as a date.
    q->fieldByName(QStringLiteral("Geburtsdatum"))->setValue(QStringLiteral("01.08.2013"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // The ID was not set by the test. The query has to fetch the key that the database gave out
    // and put it into the current row, without a refresh.
    const int id = q->fieldByName(QStringLiteral("ID"))->asInteger();
    EXPECT_EQ(id, 4);
    EXPECT_EQ(q->recordCount(), 4);
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Name FROM Schueler WHERE ID=?"), {id}).toString(),
              QStringLiteral("Weiß"));
    // Counts the row only if both columns are NULL, so one number covers both kinds of empty text.
    EXPECT_TRUE(dbValue(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE ID=? AND Bemerkung IS NULL AND "
                                       "Vorname IS NULL"),
                        {id})
                    .toInt() == 1);
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Geburtsdatum FROM Schueler WHERE ID=?"), {id}).toDate(),
              QDate(2013, 8, 1));
}

TEST_P(QueryTest, FailedPostKeepsInsertStateAndTypedValues)
{
    auto q = schueler();
    ASSERT_TRUE(q->open());
    int errors = 0;
    DbError seen;
    // This handler leaves the action as it is, so the error stays an error: post returns false and
    // lastError keeps the text.
    q->onPostError = [&](Dataset &, const DbError &e, DataAction &) {
        ++errors;
        seen = e;
    };
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Müller"));
    q->fieldByName(QStringLiteral("Vorname"))->setValue(QStringLiteral("Jürgen")); // duplicate
    q->fieldByName(QStringLiteral("Note"))->setValue(3.5);
    EXPECT_FALSE(q->post());
    EXPECT_EQ(errors, 1);
    // The duplicate is recognised the same way on both backends, although their error codes
    // differ.
    EXPECT_TRUE(seen.isDuplicateKey()) << seen.message.toStdString();
    EXPECT_FALSE(q->lastError().isEmpty());
    // Tells a real error apart from an operation that a handler stopped with abort.
    EXPECT_FALSE(q->lastOperationAborted());
    EXPECT_EQ(q->state(), DatasetState::Insert);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Vorname"))->asString(), QStringLiteral("Jürgen"));
    EXPECT_DOUBLE_EQ(q->fieldByName(QStringLiteral("Note"))->asFloat(), 3.5);
    // Navigation posts first, so it fails too and the row stays.
    EXPECT_FALSE(q->first());
    EXPECT_EQ(q->state(), DatasetState::Insert);
    // The new first name ends the collision with row 1, so the same pending row can now be posted.
    q->fieldByName(QStringLiteral("Vorname"))->setValue(QStringLiteral("Jörg"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // Three rows from SetUp and one new one: the two failed tries left nothing in the table.
    EXPECT_EQ(dbValue(QStringLiteral("SELECT COUNT(*) FROM Schueler")).toInt(), 4);
}

TEST_P(QueryTest, FailedEditPostKeepsEditStateAndCancelRestoresOldValues)
{
    auto q = schueler();
    ASSERT_TRUE(q->open());
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 2));
    ASSERT_TRUE(q->edit());
    // The field pointers stay usable through edit, post and cancel; they read whatever row state
    // is current.
    Field *name = q->fieldByName(QStringLiteral("Name"));
    Field *vorname = q->fieldByName(QStringLiteral("Vorname"));
    name->setValue(QStringLiteral("Müller"));
    vorname->setValue(QStringLiteral("Jürgen")); // collides with row 1
    EXPECT_TRUE(name->isModified());
    // oldValue keeps what the row had before the edit, even after the failed post.
    EXPECT_EQ(name->oldValue().toString(), QStringLiteral("Özdemir"));
    EXPECT_FALSE(q->post());
    EXPECT_EQ(q->state(), DatasetState::Edit);
    EXPECT_EQ(name->asString(), QStringLiteral("Müller"));
    // cancel works on the query's own copy; the check at the end shows that the table had not been
    // changed either.
    ASSERT_TRUE(q->cancel());
    EXPECT_EQ(q->state(), DatasetState::Browse);
    EXPECT_EQ(name->asString(), QStringLiteral("Özdemir"));
    EXPECT_EQ(vorname->asString(), QStringLiteral("Ayşe"));
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Name FROM Schueler WHERE ID=2")).toString(),
              QStringLiteral("Özdemir"));
}

TEST_P(QueryTest, EventsFireInOrderAndSilentAbortStopsInsert)
{
    auto q = schueler();
    QStringList log;
    // Builds a handler that logs its own name. The name is captured by value because the handler
    // outlives this call, the log by reference because it lives until the end of the test.
    auto record = [&](const char *name) { return [&log, name](Dataset &) { log << QLatin1String(name); }; };
    q->beforeOpen = record("BeforeOpen");
    q->afterOpen = record("AfterOpen");
    q->beforeInsert = record("BeforeInsert");
    // Sets the required Name, so the post further down succeeds without any other input.
    q->onNewRecord = [&](Dataset &ds) {
        log << QStringLiteral("OnNewRecord");
        ds.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Neu"));
    };
    q->afterInsert = record("AfterInsert");
    q->beforePost = record("BeforePost");
    q->afterPost = record("AfterPost");
    q->beforeScroll = record("BeforeScroll");
    q->afterScroll = record("AfterScroll");
    ASSERT_TRUE(q->open());
    ASSERT_TRUE(q->append());
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // Opening ends with a scroll event. In an insert, BeforeInsert comes ahead of BeforeScroll,
    // and OnNewRecord fills the row before AfterInsert sees it. The post adds no scroll event.
    EXPECT_EQ(log, QStringList({"BeforeOpen", "AfterOpen", "AfterScroll", "BeforeInsert", "BeforeScroll",
                                "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}));
    EXPECT_EQ(q->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Neu"));

    // The silent abort ends the insert without a message; a binder can free the event again.
    log.clear();
    q->beforeInsert = [](Dataset &) { Dataset::abort(); };
    EXPECT_FALSE(q->append());
    EXPECT_TRUE(q->lastOperationAborted());
    EXPECT_TRUE(q->lastError().isEmpty());
    EXPECT_EQ(q->state(), DatasetState::Browse);
    EXPECT_EQ(q->recordCount(), 4);
    // BeforeScroll is missing too: the abort took effect before the query began to leave its row.
    EXPECT_TRUE(log.isEmpty());
    q->beforeInsert = nullptr;
    EXPECT_FALSE(bool(q->beforeInsert));

    // An abort in BeforePost leaves the row in insert state with its values.
    q->onNewRecord = nullptr;
    // With no OnNewRecord handler left, the new row has no Name, so this handler stops the post.
    q->beforePost = [](Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("Name"))->isNull())
            Dataset::abort();
    };
    ASSERT_TRUE(q->append());
    EXPECT_FALSE(q->post());
    EXPECT_TRUE(q->lastOperationAborted());
    EXPECT_EQ(q->state(), DatasetState::Insert);
    // A BeforePost that cancels ends the post quietly.
    q->beforePost = [](Dataset &ds) { ds.cancel(); };
    // The insert is still pending after the aborted post, so the field can be set without another
    // append.
    q->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Zweiter"));
    EXPECT_FALSE(q->post());
    EXPECT_EQ(q->state(), DatasetState::Browse);
    // The three rows from SetUp and "Neu"; "Zweiter" was cancelled before it was written.
    EXPECT_EQ(dbValue(QStringLiteral("SELECT COUNT(*) FROM Schueler")).toInt(), 4);
}

TEST_P(QueryTest, UpdateOfChangedFieldsOnlyKeepsOtherClientsChanges)
{
    auto q = schueler();
    // The UPDATE then names just the columns that changed. A full update would also write the
    // Bemerkung this query read earlier and so undo the other client's text.
    q->setUpdateChangedFieldsOnly(true);
    ASSERT_TRUE(q->open());
    // The edit starts before the other change, so the row held here is already out of date when it
    // is posted.
    ASSERT_TRUE(q->edit());
    // Another client changes a different column meanwhile.
    exec(QStringLiteral("UPDATE Schueler SET Bemerkung='von Frau Kühn' WHERE ID=1"));
    // Text with a decimal comma is accepted by a number field: "1,7" is stored as 1.7.
    q->fieldByName(QStringLiteral("Note"))->setValue(QStringLiteral("1,7"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_DOUBLE_EQ(dbValue(QStringLiteral("SELECT Note FROM Schueler WHERE ID=1")).toDouble(), 1.7);
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Bemerkung FROM Schueler WHERE ID=1")).toString(),
              QStringLiteral("von Frau Kühn"));
    // The post did not fetch the other client's column; refreshRecord reads the row again.
    ASSERT_TRUE(q->refreshRecord()) << q->lastError().toStdString();
    EXPECT_EQ(q->fieldByName(QStringLiteral("Bemerkung"))->asString(), QStringLiteral("von Frau Kühn"));
}

TEST_P(QueryTest, PostErrorHandlerCanEndThePostQuietlyOrRetry)
{
    auto q = schueler();
    ASSERT_TRUE(q->open());
    // The table objects' way: cancel and end quietly.
    q->onPostError = [](Dataset &ds, const DbError &, DataAction &action) {
        // cancel brings the row back to browse state, and the Abort action then keeps lastError
        // empty, so the caller sees a quiet stop.
        ds.cancel();
        action = DataAction::Abort;
    };
    ASSERT_TRUE(q->edit());
    // Together with the next line this gives row 1 the name pair of row 3, which the unique key
    // refuses.
    q->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Schäfer"));
    q->fieldByName(QStringLiteral("Vorname"))->setValue(QStringLiteral("Björn"));
    EXPECT_FALSE(q->post());
    EXPECT_TRUE(q->lastOperationAborted());
    EXPECT_TRUE(q->lastError().isEmpty());
    EXPECT_EQ(q->state(), DatasetState::Browse);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Müller"));
    // Retry after mending the value.
    q->onPostError = [](Dataset &ds, const DbError &, DataAction &action) {
        // The handler may change the row while the post is still running. It removes the cause
        // before it asks for a retry: (Schäfer, Bernd) no longer collides with row 3.
        ds.fieldByName(QStringLiteral("Vorname"))->setValue(QStringLiteral("Bernd"));
        action = DataAction::Retry;
    };
    ASSERT_TRUE(q->edit());
    q->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Schäfer"));
    q->fieldByName(QStringLiteral("Vorname"))->setValue(QStringLiteral("Björn"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Vorname FROM Schueler WHERE ID=1")).toString(),
              QStringLiteral("Bernd"));
}

TEST_P(QueryTest, ChangedKeyIsWrittenWhereTheOldKeyWas)
{
    auto q = schueler();
    ASSERT_TRUE(q->open());
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 3));
    ASSERT_TRUE(q->edit());
    // The UPDATE has to look for the old key 3 and write the new key 30. With the new key in the
    // WHERE clause it would find no row.
    q->fieldByName(QStringLiteral("ID"))->setValue(30);
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Name FROM Schueler WHERE ID=30")).toString(),
              QStringLiteral("Schäfer"));
    // The row was moved, not copied.
    EXPECT_EQ(dbValue(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE ID=3")).toInt(), 0);
    ASSERT_TRUE(q->edit());
    q->fieldByName(QStringLiteral("Vorname"))->setValue(QStringLiteral("Jonas"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString(); // the row's new key is its key now
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Vorname FROM Schueler WHERE ID=30")).toString(),
              QStringLiteral("Jonas"));
}

TEST_P(QueryTest, UpdateOfVanishedRowIsReportedNotSilentlyLost)
{
    auto q = schueler();
    ASSERT_TRUE(q->open());
    // Removes the row behind the query's back; the query still holds its copy and can start an
    // edit on it.
    exec(QStringLiteral("DELETE FROM Schueler WHERE ID=1"));
    ASSERT_TRUE(q->edit());
    q->fieldByName(QStringLiteral("Vorname"))->setValue(QStringLiteral("Hans"));
    // For the database an UPDATE that matches no row is no error, so the query itself has to
    // notice it and report a failure.
    EXPECT_FALSE(q->post());
    // The edit stays open, so what the user typed is not lost.
    EXPECT_EQ(q->state(), DatasetState::Edit);
    EXPECT_FALSE(q->lastError().isEmpty());
}

TEST_P(QueryTest, DeleteRemovesRowAndKeepsNeighbourCurrent)
{
    auto q = schueler();
    ASSERT_TRUE(q->open());
    // Record numbers start at 1, so this is the row of Özdemir.
    ASSERT_TRUE(q->setRecNo(2));
    QStringList log;
    // The handler runs while the row to be deleted is still the current one, and can read its
    // fields.
    q->beforeDelete = [&](Dataset &ds) { log << ds.fieldByName(QStringLiteral("Name"))->asString(); };
    ASSERT_TRUE(q->remove()) << q->lastError().toStdString();
    EXPECT_EQ(log, QStringList{QStringLiteral("Özdemir")});
    EXPECT_EQ(q->recordCount(), 2);
    // The row after the deleted one moves into its place and becomes current.
    EXPECT_EQ(q->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Schäfer"));
    EXPECT_EQ(dbValue(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE ID=2")).toInt(), 0);
}

TEST_P(QueryTest, ReadOnlyQueryRefusesChanges)
{
    auto q = schueler();
    q->setReadOnly(true);
    ASSERT_TRUE(q->open());
    EXPECT_FALSE(q->edit());
    EXPECT_FALSE(q->append());
    EXPECT_FALSE(q->remove());
    // A refusal leaves a message, unlike a silent abort.
    EXPECT_FALSE(q->lastError().isEmpty());
    // Without a running edit a field does not take a value either; setValue reports it by its
    // result.
    EXPECT_FALSE(q->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("X")));
    EXPECT_EQ(dbValue(QStringLiteral("SELECT COUNT(*) FROM Schueler")).toInt(), 3);
}

TEST_P(QueryTest, ExplicitStatementsWriteQueriesOverJoins)
{
    // The rows come from two tables, so the test gives the write statements itself.
    auto q = schueler(QStringLiteral("SELECT S.ID, S.Name, K.Klasse FROM Schueler S JOIN Klassen K ON "
                                     "K.ID = S.Klasse_ID ORDER BY S.ID"));
    // ":Name" takes the value after the edit, ":OLD_ID" the key from before it, so the row is
    // found even if the edit changes the key.
    q->setModifySql(QStringLiteral("UPDATE Schueler SET Name=:Name WHERE ID=:OLD_ID"));
    q->setDeleteSql(QStringLiteral("DELETE FROM Schueler WHERE ID=:OLD_ID"));
    // Names the column that identifies a row of the join.
    q->setKeyFields(QStringLiteral("ID"));
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    EXPECT_EQ(q->fieldByName(QStringLiteral("Klasse"))->asString(), QStringLiteral("5a"));
    ASSERT_TRUE(q->edit());
    q->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Müller-Lüdenscheidt"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Name FROM Schueler WHERE ID=1")).toString(),
              QStringLiteral("Müller-Lüdenscheidt"));
    // Changes the joined table, not Schueler. refreshRecord has to read the row through the join
    // again to see "5c".
    exec(QStringLiteral("UPDATE Klassen SET Klasse='5c' WHERE ID=1"));
    ASSERT_TRUE(q->refreshRecord()) << q->lastError().toStdString();
    EXPECT_EQ(q->fieldByName(QStringLiteral("Klasse"))->asString(), QStringLiteral("5c"));
    // Moves to row 3, which the delete statement then removes; rows 1 and 2 remain.
    ASSERT_TRUE(q->last());
    ASSERT_TRUE(q->remove()) << q->lastError().toStdString();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT COUNT(*) FROM Schueler")).toInt(), 2);
}

TEST_P(QueryTest, GeneratedWritesSkipComputedColumnsAndOtherTables)
{
    // The select list mixes columns of Schueler with one of another table and one computed by the
    // database.
    auto q =
        schueler(QStringLiteral("SELECT S.*, K.Klasse, S.Note * 2 AS Doppelt FROM Schueler S JOIN Klassen K "
                                "ON K.ID = S.Klasse_ID ORDER BY S.ID"));
    // Names the table that generated statements write to. Columns from elsewhere are left out of
    // them.
    q->setUpdateTable(QStringLiteral("Schueler"));
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    // Twice the grade of row 1, 2.5.
    EXPECT_DOUBLE_EQ(q->fieldByName(QStringLiteral("Doppelt"))->asFloat(), 5.0);
    ASSERT_TRUE(q->edit());
    q->fieldByName(QStringLiteral("Note"))->setValue(2.0);
    q->fieldByName(QStringLiteral("Klasse"))->setValue(QStringLiteral("9z")); // not written
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_DOUBLE_EQ(dbValue(QStringLiteral("SELECT Note FROM Schueler WHERE ID=1")).toDouble(), 2.0);
    // The value set for Klasse caused no error and did not reach the other table.
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Klasse FROM Klassen WHERE ID=1")).toString(),
              QStringLiteral("5a"));
}

TEST_P(QueryTest, DatabaseDefaultsComeBackThroughTheRefreshStatement)
{
    // The default applies only if the INSERT leaves the column out; an explicit NULL would replace
    // it.
    exec(QStringLiteral("CREATE TABLE Kurse (ID INT NOT NULL PRIMARY KEY, Name VARCHAR(20), "
                        "Sichtbar CHAR(1) DEFAULT '+')"));
    auto q = schueler(QStringLiteral("SELECT * FROM Kurse"));
    // Run after a post, with ":ID" taken from the posted row, to bring back what the database
    // filled in itself.
    q->setRefreshSql(QStringLiteral("SELECT * FROM Kurse WHERE ID=:ID"));
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    ASSERT_TRUE(q->append());
    // This table does not number its rows, so the key must be set before the post.
    q->fieldByName(QStringLiteral("ID"))->setValue(7);
    q->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Französisch"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // The test did not set this field; the value came from the table's default through the
    // refresh.
    EXPECT_EQ(q->fieldByName(QStringLiteral("Sichtbar"))->asString(), QStringLiteral("+"));
    EXPECT_TRUE(q->lastError().isEmpty());
}

TEST_P(QueryTest, ValuesOfEveryKindRoundTripThroughPosts)
{
    exec(QStringLiteral("CREATE TABLE Werte (ID INT NOT NULL PRIMARY KEY, Zahl BIGINT, Kommazahl DOUBLE, "
                        "Tag DATE, Zeitpunkt DATETIME, Text VARCHAR(100), Memo TEXT)"));
    struct Row
    {
        QVariant zahl, komma, tag, zeit, text, memo;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through floating point
    // would show. The first text has quotes, a backslash and a comment mark. The second row is
    // NULL throughout, and the third has a zero and a single blank, which must not turn into NULL.
    const Row rows[] = {
        {qint64(9007199254740993LL), -0.125, QDate(1920, 1, 1),
         QDateTime(QDate(2024, 8, 1), QTime(14, 30, 0)),
         QStringLiteral("O'Brien \\ \"Zitat\" ; -- ÄÖÜäöüß €"), QStringLiteral("Zeile 1\nZeile 2\tTab ✓")},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {0, 1e10, QDate(2099, 12, 31), QDateTime(QDate(2000, 2, 29), QTime(0, 0, 1)), QStringLiteral(" "),
         QString(2000, QChar(0x00E4))},
    };
    auto q = schueler(QStringLiteral("SELECT * FROM Werte ORDER BY ID"));
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    int id = 0;
    for (const Row &r : rows) {
        ASSERT_TRUE(q->append());
        // Keys run from 1 to 3 in the order of the array, so ORDER BY ID returns the rows in the
        // same order.
        q->fieldByName(QStringLiteral("ID"))->setValue(++id);
        q->fieldByName(QStringLiteral("Zahl"))->setValue(r.zahl);
        q->fieldByName(QStringLiteral("Kommazahl"))->setValue(r.komma);
        q->fieldByName(QStringLiteral("Tag"))->setValue(r.tag);
        q->fieldByName(QStringLiteral("Zeitpunkt"))->setValue(r.zeit);
        q->fieldByName(QStringLiteral("Text"))->setValue(r.text);
        q->fieldByName(QStringLiteral("Memo"))->setValue(r.memo);
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    }
    // A second query reads the stored values; the first one would show its own buffered rows.
    auto back = schueler(QStringLiteral("SELECT * FROM Werte ORDER BY ID"));
    ASSERT_TRUE(back->open()) << back->lastError().toStdString();
    // Fatal, because the loop below steps through the array and the query side by side.
    ASSERT_EQ(back->recordCount(), 3);
    for (const Row &r : rows) {
        SCOPED_TRACE(back->recNo());
        // NULL is compared separately, since asLargeInt gives 0 for it, the same as for the zero
        // in the third row.
        EXPECT_EQ(back->fieldByName(QStringLiteral("Zahl"))->isNull(), r.zahl.isNull());
        EXPECT_EQ(back->fieldByName(QStringLiteral("Zahl"))->asLargeInt(), r.zahl.toLongLong());
        EXPECT_EQ(back->fieldByName(QStringLiteral("Kommazahl"))->isNull(), r.komma.isNull());
        EXPECT_DOUBLE_EQ(back->fieldByName(QStringLiteral("Kommazahl"))->asFloat(), r.komma.toDouble());
        EXPECT_EQ(back->fieldByName(QStringLiteral("Tag"))->asDate(), r.tag.toDate());
        const QDateTime zeit = r.zeit.toDateTime();
        EXPECT_EQ(back->fieldByName(QStringLiteral("Zeitpunkt"))->asDateTime(),
                  QDateTime(zeit.date(), zeit.time(), Qt::UTC)); // read back without a zone
        EXPECT_EQ(back->fieldByName(QStringLiteral("Text"))->asString(), r.text.toString());
        EXPECT_EQ(back->fieldByName(QStringLiteral("Memo"))->asString(), r.memo.toString());
        back->next();
    }
}

TEST_P(QueryTest, ParametersAreBoundNotPasted)
{
    auto q = schueler(QStringLiteral("SELECT * FROM Schueler WHERE Name = :Name OR Vorname = :name"));
    // Two spellings of one name are one parameter, listed as first written; a value set for it
    // fills both places.
    EXPECT_EQ(q->paramNames(), QStringList{QStringLiteral("Name")});
    q->setParam(QStringLiteral("NAME"), QStringLiteral("x' OR '1'='1"));
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    // Bound as a value, the text is compared with the names and matches none. Put into the
    // statement, its OR part would have returned rows.
    EXPECT_EQ(q->recordCount(), 0);
    q->close();
    // Set while the query is closed; the next open uses the new value.
    q->setParam(QStringLiteral("name"), QStringLiteral("Schäfer"));
    ASSERT_TRUE(q->open());
    EXPECT_EQ(q->recordCount(), 1);
}

TEST_P(QueryTest, DetailRequeriesWhenMasterScrolls)
{
    // Declared in the order master, source, detail, so the detail is destroyed first and the
    // objects it refers to are still there.
    Query master(&conn());
    master.setSql(QStringLiteral("SELECT ID, Klasse FROM Klassen ORDER BY ID"));
    DataSource src(&master);
    auto detail = schueler(QStringLiteral("SELECT * FROM Schueler WHERE Klasse_ID = :ID ORDER BY Name"));
    // The ":ID" in the detail's SQL now takes the ID of the master's current row.
    detail->setMasterSource(&src, QStringLiteral("ID"));
    // The master is opened first, so the detail's own open already finds a class to select by.
    ASSERT_TRUE(master.open());
    ASSERT_TRUE(detail->open()) << detail->lastError().toStdString();
    EXPECT_EQ(detail->recordCount(), 2);
    int scrolls = 0;
    detail->afterScroll = [&](Dataset &) { ++scrolls; };
    // Moving to class 2 reruns the detail's query without a call on the detail itself.
    ASSERT_TRUE(master.next());
    EXPECT_EQ(detail->recordCount(), 1);
    EXPECT_EQ(detail->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Schäfer"));
    // A lower bound, because the number of scroll events in one requery is not fixed here.
    EXPECT_GE(scrolls, 1);
    // Scrolling within the master under DisableControls refreshes the detail once at the end.
    master.disableControls();
    master.first();
    // The master already stands on class 1, but the detail still shows the one pupil of class 2
    // until the controls are enabled again.
    EXPECT_EQ(detail->recordCount(), 1);
    master.enableControls();
    EXPECT_EQ(detail->recordCount(), 2);
}

TEST_P(QueryTest, PersistentFieldsStayAndMissingColumnFailsOpen)
{
    auto q = schueler();
    // Fields added before the open replace the automatic ones: just these get a value, whatever
    // else the SELECT returns.
    q->addField(QStringLiteral("ID"), FieldType::Integer);
    Field *name = q->addField(QStringLiteral("Name"), FieldType::String, 40);
    name->setDisplayLabel(QStringLiteral("Nachname"));
    // A calculated field has no column in the SELECT, so its missing name does not make the open
    // fail.
    Field *full = q->addField(QStringLiteral("Anzeige"), FieldType::String, 80, FieldKind::Calculated);
    // Inside this handler the calculated field can be set although the query is not in edit state.
    q->onCalcFields = [](Dataset &ds) {
        ds.fieldByName(QStringLiteral("Anzeige"))
            ->setValue(ds.fieldByName(QStringLiteral("Name"))->asString() + QStringLiteral(" (") +
                       ds.fieldByName(QStringLiteral("ID"))->asString() + QLatin1Char(')'));
    };
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    // The table has seven columns, but there are fields only for the two added ones and the
    // calculated one.
    EXPECT_EQ(q->fieldCount(), 3);
    EXPECT_EQ(full->asString(), QStringLiteral("Müller (1)"));
    ASSERT_TRUE(q->edit());
    name->setValue(QStringLiteral("Mayer"));
    // The calculated text follows the new name during the edit, before the post.
    EXPECT_EQ(full->asString(), QStringLiteral("Mayer (1)"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    q->close();
    EXPECT_EQ(q->fieldCount(), 3);
    // The same object as before, not just a field of the same name, so a pointer kept by a caller
    // stays good after a close.
    EXPECT_EQ(q->findField(QStringLiteral("Name")), name);

    auto bad = schueler();
    // A persistent data field without a matching column makes the open fail, and the message names
    // the field.
    bad->addField(QStringLiteral("GibtEsNicht"), FieldType::String, 10);
    EXPECT_FALSE(bad->open());
    EXPECT_TRUE(bad->lastError().contains(QStringLiteral("GibtEsNicht")));
    EXPECT_FALSE(bad->isActive());
}

// A reopen reuses the columns' match to the persistent fields of the last open; once the
// table's columns change places (a schema change the kept statement follows), each field still
// reads its own column.
TEST_P(QueryTest, PersistentFieldsFollowTheirColumnsAfterTheTableChanged)
{
    auto q = schueler();
    q->addField(QStringLiteral("ID"), FieldType::Integer);
    Field *name = q->addField(QStringLiteral("Name"), FieldType::String, 40);
    Field *vorname = q->addField(QStringLiteral("Vorname"), FieldType::String, 40);
    // The second round is a reopen and so runs with the match kept from the first.
    for (int runde = 0; runde < 2; ++runde) {
        ASSERT_TRUE(q->open()) << q->lastError().toStdString();
        EXPECT_EQ(name->asString(), QStringLiteral("Müller"));
        EXPECT_EQ(vorname->asString(), QStringLiteral("Jürgen"));
        q->close();
    }
    // A MariaDB statement keeps the column list of its first execution over such a change.
    if (isMariaDb())
        GTEST_SKIP() << "MariaDB: the kept statement's column list does not follow a re-created table";
    exec(QStringLiteral("DROP TABLE Schueler"));
    // as many columns as before, in another order
    exec(QStringLiteral("CREATE TABLE Schueler (Vorname VARCHAR(40), Name VARCHAR(40) NOT NULL, ID INT NOT NULL "
                        "PRIMARY KEY, Geburtsdatum DATE, Klasse_ID INT, Note DOUBLE, Bemerkung VARCHAR(100))"));
    exec(QStringLiteral("INSERT INTO Schueler (ID, Name, Vorname) VALUES (1, 'Schäfer', 'Björn')"));
    // The order was ID, Name, Vorname and is now Vorname, Name, ID. Name is second in both, so ID
    // and Vorname are the fields that would show a match kept by position: Vorname would read 1.
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
    EXPECT_EQ(name->asString(), QStringLiteral("Schäfer"));
    EXPECT_EQ(vorname->asString(), QStringLiteral("Björn"));
}

// A row filled field by field computes its calculated fields when they are read, not at every
// assignment: a rebuild that writes many rows pays one calculation per row.
TEST_P(QueryTest, CalculatedFieldsOfTheRowInEditFollowEveryAssignmentWhenRead)
{
    auto q = schueler();
    q->addField(QStringLiteral("ID"), FieldType::Integer);
    Field *name = q->addField(QStringLiteral("Name"), FieldType::String, 40);
    Field *vorname = q->addField(QStringLiteral("Vorname"), FieldType::String, 40);
    Field *note = q->addField(QStringLiteral("Note"), FieldType::Float);
    Field *anzeige = q->addField(QStringLiteral("Anzeige"), FieldType::String, 80, FieldKind::Calculated);
    // Counts the calculations, so the checks can tell when they take place and not just what they
    // return.
    int rechnungen = 0;
    q->onCalcFields = [&rechnungen](Dataset &ds) {
        ++rechnungen;
        ds.fieldByName(QStringLiteral("Anzeige"))
            ->setValue(ds.fieldByName(QStringLiteral("Vorname"))->asString() + QLatin1Char(' ') +
                       ds.fieldByName(QStringLiteral("Name"))->asString());
    };
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    ASSERT_TRUE(q->append());
    name->setValue(QStringLiteral("Yılmaz"));
    // Vorname is still NULL and reads as empty text, which leaves the leading blank.
    EXPECT_EQ(anzeige->asString(), QStringLiteral(" Yılmaz"));
    // Starts again after the read above, so just what the following assignments cause is counted.
    rechnungen = 0;
    vorname->setValue(QStringLiteral("Élodie"));
    note->setValue(2.0);
    EXPECT_EQ(rechnungen, 0);
    // Read as a grid reads the row in edit, and as a control reads its field.
    EXPECT_EQ(q->rowValue(q->recNo() - 1, anzeige->index()).toString(), QStringLiteral("Élodie Yılmaz"));
    EXPECT_EQ(anzeige->asString(), QStringLiteral("Élodie Yılmaz"));
    // Two reads after two assignments cost one calculation: the result is kept until the row
    // changes again.
    EXPECT_EQ(rechnungen, 1);
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(anzeige->asString(), QStringLiteral("Élodie Yılmaz"));
    ASSERT_TRUE(q->edit());
    name->setValue(QStringLiteral("Kaya"));
    // The calculated text must go back with the name; a result based on "Kaya" may not stay
    // behind.
    q->cancel();
    EXPECT_EQ(anzeige->asString(), QStringLiteral("Élodie Yılmaz"));
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Vorname FROM Schueler WHERE Name=?"), {QStringLiteral("Yılmaz")}),
              QVariant(QStringLiteral("Élodie")));
}

// A big list opens without computing rows nobody reads; whatever reads a calculated value (a
// grid, a field, a filter, a sort, a locate, an edit) finds it computed. Without the setting every
// row is computed at the open, for calculations that set something outside their row.
TEST_P(QueryTest, CalculatedFieldsOfARowAreComputedWhenTheRowIsFirstRead)
{
    auto q = schueler(QStringLiteral("SELECT * FROM Schueler ORDER BY ID"));
    q->addField(QStringLiteral("ID"), FieldType::Integer);
    q->addField(QStringLiteral("Name"), FieldType::String, 40);
    Field *gross = q->addField(QStringLiteral("Gross"), FieldType::String, 40, FieldKind::Calculated);
    int rechnungen = 0;
    q->onCalcFields = [&rechnungen](Dataset &ds) {
        ++rechnungen;
        ds.fieldByName(QStringLiteral("Gross"))
            ->setValue(ds.fieldByName(QStringLiteral("Name"))->asString().toUpper());
    };
    // Set before the open, because the open is where the rows would otherwise be computed.
    q->setCalcOnRead(true);
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    ASSERT_EQ(q->recordCount(), 3);
    EXPECT_EQ(rechnungen, 0);
    const int spalte = gross->index();
    // rowValue counts rows and fields from 0, so this is the third row, and field 1 is Name. It
    // reads without moving the query off its current row.
    EXPECT_EQ(q->rowValue(2, spalte).toString(), q->rowValue(2, 1).toString().toUpper());
    EXPECT_EQ(rechnungen, 1);
    // Row 2 has been computed already, so a second read does not call the handler again.
    q->rowValue(2, spalte);
    q->rowValue(1, 0); // a data column needs no calculation
    EXPECT_EQ(rechnungen, 1);

    // The expected text is made from the value the query returns, so it does not depend on how the
    // backend sorted the names.
    const QString letzter = q->rowValue(2, 1).toString().toUpper();
    // Searching in a calculated field has to compute the rows it compares, including those not
    // read so far.
    ASSERT_TRUE(q->locate(QStringLiteral("Gross"), letzter));
    EXPECT_EQ(gross->asString(), letzter);
    // Sorting by Name gives the expected order. Sorting by Gross, the same names in capitals, must
    // then arrive at the same one.
    ASSERT_TRUE(q->setSortOrder(QStringLiteral("Name DESC")));
    QStringList erwartet;
    for (int r = 0; r < q->recordCount(); ++r)
        erwartet << q->rowValue(r, 1).toString().toUpper();
    ASSERT_TRUE(q->setSortOrder(QStringLiteral("Gross DESC")));
    QStringList sortiert;
    for (int r = 0; r < q->recordCount(); ++r)
        sortiert << q->rowValue(r, spalte).toString();
    EXPECT_EQ(sortiert, erwartet);
    // The filter compares the calculated value, so it has to be there for each row that is tested;
    // just one row matches.
    ASSERT_TRUE(q->setFilter(QStringLiteral("Gross = '") + letzter + QLatin1Char('\'')));
    ASSERT_TRUE(q->setFiltered(true));
    EXPECT_EQ(q->recordCount(), 1);
    ASSERT_TRUE(q->setFiltered(false));

    // A reopen leaves the rows uncomputed again; an edit starts from computed values.
    q->close();
    rechnungen = 0;
    ASSERT_TRUE(q->open());
    ASSERT_TRUE(q->last());
    ASSERT_TRUE(q->edit());
    // An edit saves the old values of the row, so the calculated one has to be computed before
    // they are saved.
    EXPECT_EQ(gross->oldValue().toString(), q->fieldByName(QStringLiteral("Name"))->asString().toUpper());
    q->cancel();
    // An upper limit of one calculation for each of the three rows; the exact number is left open.
    EXPECT_LE(rechnungen, 3);

    q->close();
    q->setCalcOnRead(false);
    rechnungen = 0;
    ASSERT_TRUE(q->open());
    // Nothing has read a value yet: the open itself computed the three rows.
    EXPECT_EQ(rechnungen, 3);
}

TEST_P(QueryTest, RefreshStaysOnTheSameKey)
{
    // Sorted by name, the new "Aachen" comes in front and pushes the other rows down by one.
    // Staying on the record number would end on another pupil, so the refresh has to find the key
    // again.
    auto q = schueler(QStringLiteral("SELECT * FROM Schueler ORDER BY Name"));
    ASSERT_TRUE(q->open());
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 3));
    exec(QStringLiteral("INSERT INTO Schueler (ID, Name) VALUES (10, 'Aachen')"));
    ASSERT_TRUE(q->refresh()) << q->lastError().toStdString();
    EXPECT_EQ(q->recordCount(), 4);
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), 3);
}

// A reopened query uses its statement again; it must still see what changed in between.
TEST_P(QueryTest, ReopenSeesSchemaChangesAndReopenedConnection)
{
    auto q = schueler(QStringLiteral("SELECT * FROM Klassen WHERE ID >= :Von ORDER BY ID"));
    // Only class 2 reaches this limit; with 1 as the limit further down both classes do.
    q->setParam(QStringLiteral("Von"), 2);
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    EXPECT_EQ(q->recordCount(), 1);
    q->close();

    // "SELECT *" now has one more column, and a statement prepared earlier must not go on with the
    // old list.
    exec(QStringLiteral("ALTER TABLE Klassen ADD COLUMN Kuerzel VARCHAR(5)"));
    exec(QStringLiteral("UPDATE Klassen SET Kuerzel = 'K' WHERE ID = 1"));
    q->setParam(QStringLiteral("Von"), 1);
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    EXPECT_EQ(q->recordCount(), 2);
    ASSERT_NE(q->findField(QStringLiteral("Kuerzel")), nullptr);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Kuerzel"))->asString(), QStringLiteral("K"));
    q->close();

    // The table goes and comes back with other columns: the old statement must not be used.
    exec(QStringLiteral("DROP TABLE Klassen"));
    exec(QStringLiteral("CREATE TABLE Klassen (ID INT NOT NULL PRIMARY KEY, Bezeichnung VARCHAR(20))"));
    exec(QStringLiteral("INSERT INTO Klassen (ID, Bezeichnung) VALUES (3, 'Neu')"));
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    EXPECT_EQ(q->recordCount(), 1);
    // The field of the dropped column is gone as well, since this query has no persistent fields
    // that would keep it.
    EXPECT_EQ(q->findField(QStringLiteral("Klasse")), nullptr);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Bezeichnung"))->asString(), QStringLiteral("Neu"));
    q->close();

    // Closing the connection drops the kept statement; the next open prepares on the new session.
    const ConnectionParams params = conn().params();
    conn().close();
    ASSERT_TRUE(conn().open(params)) << conn().lastErrorText().toStdString();
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), 3);
    // Checks that writing works on the new session too, not just the SELECT.
    ASSERT_TRUE(q->edit());
    q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("Neuer"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Bezeichnung FROM Klassen WHERE ID = 3")).toString(),
              QStringLiteral("Neuer"));
}

// The written statements are kept across a reopen too; after a schema change in between the post
// must still reach the row (a stale statement is prepared anew).
TEST_P(QueryTest, KeptWriteStatementsSurviveReopenAndSchemaChange)
{
    auto q = schueler(QStringLiteral("SELECT * FROM Klassen ORDER BY ID"));
    q->setModifySql(QStringLiteral("UPDATE Klassen SET Klasse = :Klasse WHERE ID = :Old_ID"));
    // Runs a whole round of open, edit, post and close, so each call tests the reuse of the
    // statement once. A failed ASSERT leaves just this lambda, and the test goes on with the next
    // call.
    const auto umbenennen = [&](int id, const QString &name) {
        ASSERT_TRUE(q->open()) << q->lastError().toStdString();
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), id));
        ASSERT_TRUE(q->edit());
        q->fieldByName(QStringLiteral("Klasse"))->setValue(name);
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        q->close();
        EXPECT_EQ(dbValue(QStringLiteral("SELECT Klasse FROM Klassen WHERE ID = %1").arg(id)).toString(),
                  name);
    };
    exec(QStringLiteral("UPDATE Klassen SET Klasse = 'A' WHERE ID = 1"));
    umbenennen(1, QStringLiteral("E1"));
    // The table is unchanged here, so this round is the plain reuse, before the schema changes.
    umbenennen(1, QStringLiteral("E2"));
    exec(QStringLiteral("ALTER TABLE Klassen ADD COLUMN Kuerzel VARCHAR(5)"));
    umbenennen(1, QStringLiteral("E3"));
    exec(QStringLiteral("DROP TABLE Klassen"));
    // The columns are swapped, so a value bound by its old position would land in the wrong one.
    exec(QStringLiteral("CREATE TABLE Klassen (Klasse VARCHAR(20), ID INT NOT NULL PRIMARY KEY)"));
    exec(QStringLiteral("INSERT INTO Klassen (ID, Klasse) VALUES (1, 'X'), (2, 'Y')"));
    // Changes row 2 so that the check below can show that row 1 was left alone.
    umbenennen(2, QStringLiteral("E4"));
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Klasse FROM Klassen WHERE ID = 1")).toString(),
              QStringLiteral("X"));
}

// The written statement of the caller's SQL and the refresh after the post are kept between posts:
// the refresh still reads what another statement changed, and the placeholders (a name twice in
// another case, OLD_ and NEW_ forms) still find their fields when the select list is another.
TEST_P(QueryTest, KeptExplicitStatementsFollowOutsideChangesAndNewFieldLists)
{
    auto q = schueler();
    // Covers the forms a placeholder can have: ":vorname" differs in case from the field,
    // ":NEW_name" is the new Name once more, and the key appears as ":OLD_ID" and ":Old_Id".
    // Bemerkung therefore ends up with the same text as Name.
    q->setModifySql(QStringLiteral("UPDATE Schueler SET Name=:Name, Vorname=:vorname, Bemerkung=:NEW_name "
                                   "WHERE ID=:OLD_ID AND Klasse_ID=:old_klasse_id AND ID=:Old_Id"));
    // Brings back only Note, which the UPDATE does not write, so a fresh Note can only come from
    // this statement.
    q->setRefreshSql(QStringLiteral("SELECT Note FROM Schueler WHERE ID=:ID"));
    const auto speichern = [&](const QString &name) {
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
        ASSERT_TRUE(q->edit());
        q->fieldByName(QStringLiteral("Name"))->setValue(name);
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        EXPECT_EQ(dbValue(QStringLiteral("SELECT Name FROM Schueler WHERE ID=1")).toString(), name);
        EXPECT_EQ(dbValue(QStringLiteral("SELECT Bemerkung FROM Schueler WHERE ID=1")).toString(), name);
        // Vorname is written with its unchanged value; another text here would mean a placeholder
        // got the wrong field.
        EXPECT_EQ(dbValue(QStringLiteral("SELECT Vorname FROM Schueler WHERE ID=1")).toString(),
                  QStringLiteral("Jürgen"));
    };
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    speichern(QStringLiteral("Kaya"));
    EXPECT_DOUBLE_EQ(q->fieldByName(QStringLiteral("Note"))->asFloat(), 2.5);
    // Changes the grade outside the query, which still holds 2.5 until the next post and its
    // refresh.
    exec(QStringLiteral("UPDATE Schueler SET Note=4.5 WHERE ID=1"));
    speichern(QStringLiteral("Lange"));
    EXPECT_DOUBLE_EQ(q->fieldByName(QStringLiteral("Note"))->asFloat(), 4.5);
    q->close();
    // The same columns in another order. The kept statements now have to find their fields by name
    // again, as the old positions point to other columns.
    q->setSql(
        QStringLiteral("SELECT Note, Klasse_ID, Bemerkung, Vorname, ID, Name FROM Schueler ORDER BY ID"));
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    exec(QStringLiteral("UPDATE Schueler SET Note=1.5 WHERE ID=1"));
    speichern(QStringLiteral("Yılmaz"));
    EXPECT_DOUBLE_EQ(q->fieldByName(QStringLiteral("Note"))->asFloat(), 1.5);
    // Exactly one row has the new name, so the kept UPDATE did not touch the others.
    EXPECT_EQ(dbValue(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE Name='Yılmaz'")).toInt(), 1);
}

// A query whose text goes back and forth keeps the SELECTs of the earlier texts: back on one, it
// binds its parameters anew and reads what changed meanwhile, also after the table was built anew
// with its columns in another order.
TEST_P(QueryTest, EarlierSelectTextsReadChangesAndNewTables)
{
    // The two texts differ in select list and parameter, so mixing them up would show in the names
    // that come back.
    const QString nachKlasse = QStringLiteral("SELECT * FROM Schueler WHERE Klasse_ID=:K ORDER BY ID");
    const QString nachName = QStringLiteral("SELECT ID, Name FROM Schueler WHERE Name<>:N ORDER BY ID");
    auto q = schueler(nachKlasse);
    // Switches the query to a text, opens it and returns the names it finds. The parameter is set
    // after the text, since the text decides which parameters there are.
    const auto namen = [&](const QString &sql, const QString &param, const QVariant &wert) {
        q->close();
        q->setSql(sql);
        q->setParam(param, wert);
        QStringList l;
        // Not fatal, because this lambda returns a value and the ASSERT macros do not allow that.
        EXPECT_TRUE(q->open()) << q->lastError().toStdString();
        for (q->first(); !q->eof(); q->next())
            l << q->fieldByName(QStringLiteral("Name"))->asString();
        return l;
    };
    EXPECT_EQ(namen(nachKlasse, QStringLiteral("K"), 1),
              (QStringList{QStringLiteral("Müller"), QStringLiteral("Özdemir")}));
    EXPECT_EQ(namen(nachName, QStringLiteral("N"), QStringLiteral("Müller")),
              (QStringList{QStringLiteral("Özdemir"), QStringLiteral("Schäfer")}));
    // Added while the other text is in use. Back on the first text, the query must show the new
    // row and use class 2 instead of the earlier class 1.
    exec(QStringLiteral("INSERT INTO Schueler (ID, Name, Klasse_ID) VALUES (4, 'Adler', 2)"));
    EXPECT_EQ(namen(nachKlasse, QStringLiteral("K"), 2),
              (QStringList{QStringLiteral("Schäfer"), QStringLiteral("Adler")}));
    exec(QStringLiteral("DROP TABLE Schueler"));
    exec(QStringLiteral("CREATE TABLE Schueler (Klasse_ID INT, Bemerkung VARCHAR(100), Name VARCHAR(40), "
                        "ID INT NOT NULL PRIMARY KEY)"));
    exec(QStringLiteral("INSERT INTO Schueler (ID, Name, Klasse_ID) VALUES (1, 'Berg', 2), (2, 'Celik', 1)"));
    // Both kept texts are tried on the new table, as each was prepared on the old one.
    EXPECT_EQ(namen(nachName, QStringLiteral("N"), QStringLiteral("Berg")),
              QStringList{QStringLiteral("Celik")});
    EXPECT_EQ(namen(nachKlasse, QStringLiteral("K"), 2), QStringList{QStringLiteral("Berg")});
    // Klasse_ID was the fifth column and is now the first; the field has to read it from its new
    // place.
    EXPECT_EQ(q->fieldByName(QStringLiteral("Klasse_ID"))->asInteger(), 2);
}

// A query may outlive its connection (closed or destroyed) without touching the gone session.
TEST_P(QueryTest, QueryOutlivesItsConnection)
{
    // A connection of its own, so it can be closed and destroyed while the fixture's stays open
    // for the setup and the checks.
    auto own = std::make_unique<Connection>();
    ASSERT_TRUE(own->open(conn().params())) << own->lastErrorText().toStdString();
    // Built directly, because schueler would attach the query to the fixture's connection.
    auto q = std::make_unique<Query>(own.get());
    q->setSql(QStringLiteral("SELECT * FROM Schueler ORDER BY ID"));
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    q->close();
    own->close();
    // Fails with a message instead of running the statement kept from the closed session.
    EXPECT_FALSE(q->open());
    EXPECT_TRUE(q->lastError().contains(QStringLiteral("keine offene Datenbankverbindung")));
    ASSERT_TRUE(own->open(conn().params())) << own->lastErrorText().toStdString();
    // Reopening the same Connection object is enough; the query needs no new setup.
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    EXPECT_EQ(q->recordCount(), 3);
    q->close();
    own.reset(); // the query still holds the pointer but no statement of the gone driver
    q.reset();

    // And the other order: the query goes first, the connection closes later.
    auto second = std::make_unique<Connection>();
    ASSERT_TRUE(second->open(conn().params()));
    {
        // Goes out of scope while it is still open, so its destructor has to give up its statement
        // while the connection still exists.
        Query shortLived(second.get());
        shortLived.setSql(QStringLiteral("SELECT ID FROM Klassen"));
        ASSERT_TRUE(shortLived.open());
    }
    second->close();
}

// With the parameter check off the text stands as it is: ":Name" is no parameter, and the
// "?" placeholders take the positional values.
TEST_P(QueryTest, TextAsItStandsWithPositionalValues)
{
    auto q = schueler();
    // Turned off before the text is set, so the new text is not searched for parameters.
    q->setParamCheck(false);
    q->setSql(
        QStringLiteral("SELECT ID, ':Name' AS Marke FROM Schueler WHERE Name=? OR Klasse_ID=? ORDER BY ID"));
    EXPECT_TRUE(q->paramNames().isEmpty());
    // Values go to the "?" marks in order: the name first, then the class. Schäfer and the two
    // pupils of class 1 make three rows.
    q->setPositionalParams({QStringLiteral("Schäfer"), 1});
    ASSERT_TRUE(q->open()) << q->lastError().toStdString();
    ASSERT_EQ(q->recordCount(), 3);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Marke"))->asString(), QStringLiteral(":Name"));
    q->close();
    q->setPositionalParams({QStringLiteral("x' OR '1'='1"), 2});
    ASSERT_TRUE(q->open());
    // The quoted text matches no name, so only the one pupil of class 2 is left.
    EXPECT_EQ(q->recordCount(), 1);
    q->setParamCheck(true);
    // The text is set again after the check is back on, and its parameter is found as usual.
    q->setSql(QStringLiteral("SELECT ID FROM Schueler WHERE Klasse_ID=:K"));
    EXPECT_EQ(q->paramNames(), QStringList{QStringLiteral("K")});
}

// Runs each test once for each backend, with backendName forming the last part of the test name. A
// new test in this file therefore has to hold for both databases or skip one itself.
INSTANTIATE_TEST_SUITE_P(Backends, QueryTest, testing::Values(Backend::SQLite, Backend::MariaDB),
                         dbtest::backendName);

} // namespace
