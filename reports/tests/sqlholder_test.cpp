// The named SQL store on a real database of either kind: markers, bound texts, reopening,
// redefinition and refused integer values.

#include <QStringList>

#include <gtest/gtest.h>

#include "core/db/query.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/util/messagedialog.h"
#include "reports/sqlholder.h"

namespace {

using dbtest::Backend;

TEST(SQLHolderBuild, MarkersAndTypes)
{
    // One call of BuildStatement and its result: types holds one letter per value, design asks for
    // the sample statement, and bound lists the values left for placeholders after the others were
    // written into the text.
    struct Case
    {
        const char *name;
        QString sql;
        QString types;
        QVariantList values;
        bool design;
        QString statement;
        QVariantList bound;
    };
    const QList<Case> cases = {
        {"int and bound text",
         "a=$ and b=$",
         "IS",
         {5, QStringLiteral("O'Brien")},
         false,
         "a=? and b=?",
         {qint64(5), QStringLiteral("O'Brien")}},
        {"design statement", "a=$ and b=$", "IS", {}, true, "a=1 and b='?'", {}},
        {"literal dollar without types", "select '$' from t", "", {}, false, "select '$' from t", {}},
        {"value with dollar not rescanned",
         "a=$ and b=$",
         "SI",
         {QStringLiteral("$"), 7},
         false,
         "a=? and b=?",
         {QStringLiteral("$"), qint64(7)}},
        {"unknown letter skips its value", "a=$", "XI", {99, 3}, false, "a=?", {qint64(3)}},
        {"more letters than markers", "a=$ and b=$", "III", {1, 2, 3}, false, "a=? and b=?", {qint64(1), qint64(2)}},
        {"markers beyond the letters stay", "a=$ and b=$", "I", {4}, false, "a=? and b=$", {qint64(4)}},
        {"missing values count as null", "a=$ and b=$", "IS", {}, false, "a= and b=?", {QString()}},
        {"integer list rebuilt",
         "id in ($)",
         "I",
         {QStringLiteral(" 3, 4 ,-5")},
         false,
         "id in (3,4,-5)",
         {}},
        {"integral double", "a=$", "I", {12.0}, false, "a=?", {qint64(12)}},
        {"integer text bound as a number", "a=$", "I", {QStringLiteral(" 8 ")}, false, "a=?", {qint64(8)}},
        {"integer inside a literal written out", "a like '%$%' and b=$", "II", {3, 4}, false,
         "a like '%3%' and b=?", {qint64(4)}},
        {"doubled quote stays inside the literal", "a='x''$'", "I", {5}, false, "a='x''5'", {}},
        {"after a closed literal bound", "a='it''s' and b=$", "I", {5}, false, "a='it''s' and b=?",
         {qint64(5)}},
    };
    for (const Case &c : cases) {
        const TBuiltStatement b = TSQLHolder::BuildStatement(c.sql, c.types, c.values, c.design);
        EXPECT_TRUE(b.ok) << c.name;
        EXPECT_EQ(b.sql, c.statement) << c.name;
        EXPECT_EQ(b.values, c.bound) << c.name;
    }
}

TEST(SQLHolderBuild, RefusesWhatIsNoIntegerList)
{
    const QStringList bad = {QStringLiteral("1 or 1=1"), QStringLiteral("1;drop table x"),
                             QStringLiteral("0x1F"),     QStringLiteral("1,,2"),
                             QStringLiteral(""),         QStringLiteral("1.5"),
                             QStringLiteral("１")};
    for (const QString &v : bad) {
        const TBuiltStatement b =
            TSQLHolder::BuildStatement(QStringLiteral("a=$"), QStringLiteral("I"), {v}, false);
        EXPECT_FALSE(b.ok) << v.toStdString();
        // The refused value comes back unchanged, so that a caller can name it in a message.
        EXPECT_EQ(b.badValue, v);
    }
    // A double passes only without a fraction: 12.0 is bound as 12 in the cases above, 2.5 is
    // refused and not rounded.
    EXPECT_FALSE(TSQLHolder::BuildStatement(QStringLiteral("a=$"), QStringLiteral("I"), {2.5}, false).ok);
}

TEST(SQLHolderEntries, RedefinitionAndNamesInAnyCase)
{
    // The pair of module and query name is the key, compared without regard to case. The second
    // SetSQL therefore replaces text and types of entry 0 and adds no entry.
    TSQLHolder h;
    h.SetSQL(QStringLiteral("DMR"), QStringLiteral("qryA"), QStringLiteral("select $"), QStringLiteral("I"));
    h.SetSQL(QStringLiteral("dmr"), QStringLiteral("QRYA"), QStringLiteral("select $, $"),
             QStringLiteral("SI"));
    EXPECT_EQ(h.Count(), 1);
    EXPECT_EQ(h.IndexOf(QStringLiteral("Dmr"), QStringLiteral("qrya")), 0);
    EXPECT_EQ(h.IndexOf(QStringLiteral("dmZ"), QStringLiteral("qryA")), -1);
    EXPECT_EQ(h.SQLText(QStringLiteral("DMR"), QStringLiteral("qryA")), QStringLiteral("select $, $"));
    EXPECT_EQ(h.Info(0).FSQLRepl, QStringLiteral("select '?', 1"));
    EXPECT_EQ(h.Info(0).FQueryName, QStringLiteral("qryA")); // the first spelling stays
    EXPECT_TRUE(h.SQLText(QStringLiteral("DMR"), QStringLiteral("qryB")).isEmpty());
}

class SQLHolderDb : public dbtest::BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // The base class skips or fails when its database cannot be used. The return keeps the
        // statements below from running without one.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral(
            "CREATE TABLE Kunde (ID INTEGER PRIMARY KEY, Name VARCHAR(40), Zeit VARCHAR(10))"));
        // The rows are made for the tests: 5 has a quote in its name, 6 a text that looks like a
        // named parameter, and 7 the name '?', which is the one the sample statement looks for.
        exec(QStringLiteral("INSERT INTO Kunde VALUES (5, 'O''Brien', '12:30'), (6, 'Meier', ':x'), "
                            "(7, '?', NULL)"));
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            messages.append(text);
            return util::mrOk;
        });
        query = std::make_unique<db::Query>(&conn());
        // The object name is what links a query to its entry. The entry is stored in capitals, so
        // each test also depends on the comparison ignoring case.
        query->setObjectName(QStringLiteral("qryKunde"));
        holder.SetSQL(QStringLiteral("DMR"), QStringLiteral("QRYKUNDE"),
                      QStringLiteral("select ID, Name, Zeit from Kunde where ID>=$ and Name=$ order by ID"),
                      QStringLiteral("IS"));
    }
    // The handler holds a pointer to this fixture and must not outlive it.
    void TearDown() override { util::SetMessageDialogHandler({}); }

    TSQLHolder holder;
    std::unique_ptr<db::Query> query;
    QStringList messages;
};

TEST_P(SQLHolderDb, ConnectGivesTheDesignStatement)
{
    // This text is expected to be replaced by the stored statement when the query is connected.
    query->setSql(QStringLiteral("select 1"));
    ASSERT_TRUE(holder.ConnectToDataset(query.get(), QStringLiteral("dmr"), true))
        << query->lastError().toStdString();
    // Parameter checking is switched off for stored statements: they use "?" and not names, so a
    // colon in the text must not be read as the start of a parameter.
    EXPECT_FALSE(query->paramCheck());
    EXPECT_EQ(query->sql(),
              QStringLiteral("select ID, Name, Zeit from Kunde where ID>=1 and Name='?' order by ID"));
    // ID>=1 holds for the rows 5, 6 and 7, but only 7 is named '?'.
    ASSERT_EQ(query->recordCount(), 1);
    EXPECT_EQ(query->fieldByName(QStringLiteral("ID"))->asInteger(), 7);

    // A query without an entry is no error: the call succeeds and leaves its text and its
    // parameter checking alone.
    db::Query other(&conn());
    other.setObjectName(QStringLiteral("qryOhneEintrag"));
    other.setSql(QStringLiteral("select ID from Kunde where Zeit=:Zeit"));
    EXPECT_TRUE(holder.ConnectToDataset(&other, QStringLiteral("DMR"), false));
    EXPECT_EQ(other.sql(), QStringLiteral("select ID from Kunde where Zeit=:Zeit"));
    EXPECT_TRUE(other.paramCheck());
}

TEST_P(SQLHolderDb, ValuesFindTheRowAndEqualValuesDoNotReopen)
{
    ASSERT_TRUE(holder.ConnectToDataset(query.get(), QStringLiteral("DMR"), false));
    // Counting starts after the connect, so only openings caused by SetParamValues are seen.
    int opened = 0;
    query->afterOpen = [&](db::Dataset &) { ++opened; };
    ASSERT_TRUE(
        holder.SetParamValues(query.get(), QStringLiteral("DMR"), {5, QStringLiteral("O'Brien")}, true));
    ASSERT_TRUE(query->isActive());
    ASSERT_EQ(query->recordCount(), 1);
    EXPECT_EQ(query->fieldByName(QStringLiteral("Zeit"))->asString(), QStringLiteral("12:30"));
    EXPECT_EQ(opened, 1);
    // Moves off the single row first. The next call brings the same values and must leave the
    // query open as it is, so the counter stays at 1.
    query->next();
    ASSERT_TRUE(
        holder.SetParamValues(query.get(), QStringLiteral("DMR"), {5, QStringLiteral("O'Brien")}, true));
    EXPECT_EQ(opened, 1);
    // Only the name differs, and that is enough to reopen: of the rows with ID>=5, number 6 is
    // called Meier.
    ASSERT_TRUE(
        holder.SetParamValues(query.get(), QStringLiteral("DMR"), {5, QStringLiteral("Meier")}, true));
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(query->fieldByName(QStringLiteral("ID"))->asInteger(), 6);
    // a text that would change the statement is only a value
    ASSERT_TRUE(
        holder.SetParamValues(query.get(), QStringLiteral("DMR"), {0, QStringLiteral("x' or '1'='1")}, true));
    EXPECT_EQ(query->recordCount(), 0);
    // every value went as a bound one: one statement for all of them
    EXPECT_EQ(query->sql(), QStringLiteral("select ID, Name, Zeit from Kunde where ID>=? and Name=? order by ID"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_P(SQLHolderDb, RefusedIntegerLeavesTheQueryClosedAndNamesIt)
{
    // Connecting with true opens the query on the sample statement. It is therefore open before
    // the bad value arrives, and the check below shows that a refusal closes it.
    ASSERT_TRUE(holder.ConnectToDataset(query.get(), QStringLiteral("DMR"), true));
    EXPECT_FALSE(holder.SetParamValues(query.get(), QStringLiteral("DMR"),
                                       {QStringLiteral("0 or 1=1"), QStringLiteral("x")}, true));
    EXPECT_FALSE(query->isActive());
    ASSERT_EQ(messages.size(), 1);
    // The message uses the spelling stored in the holder, not the object name qryKunde.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"QRYKUNDE\""))) << messages[0].toStdString();
}

TEST_P(SQLHolderDb, OpeningErrorShowsTheTemplate)
{
    // Replaces the fixture's entry by one that asks for a column the table does not have, so the
    // error comes from the database and not from the check of the values.
    holder.SetSQL(QStringLiteral("DMR"), QStringLiteral("qryKunde"),
                  QStringLiteral("select Fehlt from Kunde where ID=$"), QStringLiteral("I"));
    ASSERT_TRUE(holder.ConnectToDataset(query.get(), QStringLiteral("DMR"), false));
    EXPECT_FALSE(holder.SetParamValues(query.get(), QStringLiteral("DMR"), {1}, true));
    EXPECT_FALSE(query->isActive());
    ASSERT_EQ(messages.size(), 1);
    // The text begins with the stored statement and its "$" marker, not with the one sent to the
    // database, so the entry can be found again.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("select Fehlt from Kunde where ID=$: ")))
        << messages[0].toStdString();
}

// Each SQLHolderDb test runs once per database kind; the tests above on BuildStatement and the
// entries need no database and run once.
INSTANTIATE_TEST_SUITE_P(Backends, SQLHolderDb, testing::Values(Backend::SQLite, Backend::MariaDB),
                         dbtest::backendName);

} // namespace
