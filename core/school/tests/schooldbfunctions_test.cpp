/*
 * Checks the filling of missing GUIDs in a database table and the formatting of record values for
 * export files and SQL conditions. The GUID tests run on both backends against a three-row table
 * and also watch which connection carries the updates. The export tests need no database: they
 * read the current record of a one-row memory table made by student().
 */
#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/db/transactionhandler.h"
#include "core/school/schooldbfunctions.h"

namespace {

class GuidFill : public dbtest::BackendTest
{
protected:
    void SetUp() override
    {
        dbtest::BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        exec(QStringLiteral(
            "create table Fach (ID integer primary key, Name varchar(40), GU_ID varchar(40))"));
        exec(QStringLiteral("insert into Fach (ID, Name, GU_ID) values (1, 'D', null), (2, 'M', '{KEEP}'), "
                            "(3, 'E', null)"));
    }
    // The shared handler is global, so it is removed after each test and the next one starts
    // without it, whether or not this test created one.
    void TearDown() override { destroyTransactionHandler(); }

    QMap<int, QString> guids()
    {
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(QStringLiteral("select ID, GU_ID from Fach order by ID"), rs));
        QMap<int, QString> out;
        for (const QVariantList &row : rs.rows) {
            out.insert(row.at(0).toInt(), row.at(1).toString());
        }
        return out;
    }
};

TEST_P(GuidFill, FillsOnlyMissingGuids)
{
    ASSERT_TRUE(GUIDsFuellen(conn(), QStringLiteral("Fach")));
    const QMap<int, QString> g = guids();
    // Braces around exactly 36 upper-case hex digits or hyphens; the 38 characters fit the
    // varchar(40) column. Lower-case digits would fail the match.
    static const QRegularExpression form(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"));
    EXPECT_EQ(g.value(2), QStringLiteral("{KEEP}"));
    EXPECT_TRUE(form.match(g.value(1)).hasMatch()) << g.value(1).toStdString();
    EXPECT_TRUE(form.match(g.value(3)).hasMatch()) << g.value(3).toStdString();
    EXPECT_NE(g.value(1), g.value(3));
    EXPECT_TRUE(GUIDsFuellen(conn(), QStringLiteral("Fach"))); // nothing left to do
    EXPECT_EQ(guids(), g);
}

TEST_P(GuidFill, UsesSharedHandlerOnlyForItsOwnConnection)
{
    createTransactionHandler();
    ASSERT_TRUE(GUIDsFuellen(conn(), QStringLiteral("Fach")));
    EXPECT_EQ(TransactionHandler->Connection(), &conn()); // a handler without connection gets this one

    // bound to another database, the shared handler must not receive the updates
    db::Connection other;
    // This connection is never opened, so an update sent through it could not reach Fach. Row 1 is
    // emptied again to give the call work, and its new GUID shows that the update went through
    // conn().
    TransactionHandler->setConnection(&other);
    exec(QStringLiteral("update Fach set GU_ID = null where ID = 1"));
    ASSERT_TRUE(GUIDsFuellen(conn(), QStringLiteral("Fach")));
    EXPECT_FALSE(guids().value(1).isEmpty());
}

TEST_P(GuidFill, RefusesBadInput)
{
    EXPECT_FALSE(GUIDsFuellen(conn(), QStringLiteral("Fach; drop table Fach")));
    EXPECT_FALSE(GUIDsFuellen(conn(), QStringLiteral("FehltGanz")));
    // Three rows left means that the drop inside the refused table name was not executed.
    EXPECT_EQ(guids().size(), 3);
    db::Connection closed;
    EXPECT_FALSE(GUIDsFuellen(closed, QStringLiteral("Fach")));
}

INSTANTIATE_TEST_SUITE_P(Backends, GuidFill,
                         ::testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// Gives the caller a table holding one record, with the cursor on it. The name carries an
// apostrophe, a semicolon and an umlaut on purpose, because quoting, separators and encoding are
// what the export has to get right.
std::unique_ptr<db::MemTable> student()
{
    auto t = std::make_unique<db::MemTable>();
    t->addField(QStringLiteral("ID"), db::FieldType::Integer);
    t->addField(QStringLiteral("Name"), db::FieldType::String, 40);
    t->addField(QStringLiteral("Geschlecht"), db::FieldType::SmallInt);
    t->addField(QStringLiteral("Geburtsdatum"), db::FieldType::Date);
    t->addField(QStringLiteral("Schnitt"), db::FieldType::Float);
    EXPECT_TRUE(t->loadRows({{7, QStringLiteral("O'Brien; Jörg"), 4, QDate(2010, 5, 3), 2.5}}));
    t->first();
    return t;
}

TEST(ExportFromDataset, FieldValues)
{
    const auto t = student();
    const TExportEinstellungen s;
    // The semicolon in the name turns into a blank, hence two blanks before Jörg. Field names
    // match regardless of case, and the 4 in Geschlecht comes out as a quoted "w", while the date
    // and the ID stay unquoted.
    const struct
    {
        const char *field;
        char type;
        const char *expected;
    } cases[] = {{"Name", 'S', "\"O'Brien  Jörg\""},
                 {"geschlecht", 'I', "\"w\""},
                 {"Geburtsdatum", 'D', "03.05.2010"},
                 {"ID", 'I', "7"},
                 {"Fehlt", 'S', ""}};
    for (const auto &c : cases) {
        // The old content shows that the output is overwritten even for a missing field, which
        // must give an empty text.
        QString text = QStringLiteral("stale");
        ExportFeldwertFormatieren(*t, QString::fromUtf8(c.field), QLatin1Char(c.type), text, 0, 0, s);
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.field;
    }
}

TEST(ExportFromDataset, ConditionsQuoteTextAndCheckNumbers)
{
    const auto t = student();
    // Text gets quotes with inner apostrophes doubled, numbers stay bare with a decimal point, and
    // dates become quoted ISO text. $J takes the last argument, 2024. A missing field returns
    // false, yet its placeholder is still replaced by ''.
    const struct
    {
        const char *condition;
        const char *field;
        bool result;
        const char *expected;
    } cases[] = {
        {"Name=%", "Name", true, "Name='O''Brien; Jörg'"},
        {"ID=% and Jahr=$J", "ID", true, "ID=7 and Jahr=2024"},
        {"Schnitt<%", "Schnitt", true, "Schnitt<2.5"},
        {"Geburtsdatum=%", "Geburtsdatum", true, "Geburtsdatum='2010-05-03'"},
        {"X=%", "Fehlt", false, "X=''"},
    };
    for (const auto &c : cases) {
        QString condition = QString::fromUtf8(c.condition);
        EXPECT_EQ(ExportPlatzhalterErsetzen(condition, QString::fromUtf8(c.field), *t, 2, 1,
                                            QStringLiteral("100000"), 0, 1, 2024),
                  c.result)
            << c.condition;
        EXPECT_EQ(condition, QString::fromUtf8(c.expected)) << c.condition;
    }
}

} // namespace
