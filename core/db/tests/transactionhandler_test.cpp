/*
 * Exercises TTransactionHandler on SQLite and MariaDB, and checks the SQL date literals and
 * copy-date bounds of sqlutils. The parameterised tests hand the fixture's conn() to a local
 * handler and read its state after each statement, so the order of statements inside a test
 * matters. The remaining tests need no database.
 */
#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/sqlutils.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/db/transactionhandler.h"

using namespace dbtest;

namespace {

class TransactionHandlerTest : public BackendTest
{
};

TEST_P(TransactionHandlerTest, FailureIsReportedByResultAndMessageThatOutlivesSuccess)
{
    TTransactionHandler h;
    h.setConnection(&conn());
    ASSERT_TRUE(
        h.DoExecute(QStringLiteral("CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(20))")));
    qint64 rows = -1;
    // Umlaut, quote and backslash would need care in a hand-built literal; as bound values they
    // need no escaping on either backend.
    ASSERT_TRUE(h.DoExecute(
        QStringLiteral("INSERT INTO K (ID, Name) VALUES (:id, :name)"), rows,
        QVariantMap{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Ä'\\")}}));
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(h.MessageText().isEmpty());

    // ID 1 exists from the insert above, so this violates the primary key, a failure both backends
    // must classify as duplicate.
    EXPECT_FALSE(h.DoExecute(QStringLiteral("INSERT INTO K (ID) VALUES (?)"), QVariantList{1}));
    EXPECT_TRUE(h.LastError().isDuplicateKey());
    const QString message = h.MessageText();
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(h.DoExecute(QStringLiteral("UPDATE K SET Name = ? WHERE ID = ?"),
                            QVariantList{QStringLiteral("x"), 1}));
    EXPECT_EQ(h.MessageText(), message);
    EXPECT_FALSE(h.InTransaction()); // every statement commits on its own
}

TEST_P(TransactionHandlerTest, ErrorLogListsFailuresOnlyWhileLoggingAndShowsThroughTheViewer)
{
    TTransactionHandler h;
    h.setConnection(&conn());
    EXPECT_FALSE(h.DoExecute(QStringLiteral("DELETE FROM Fehlt")));
    EXPECT_FALSE(h.HasErrors());
    h.setLogErrors(true);
    EXPECT_FALSE(h.DoExecute(QStringLiteral("DELETE FROM Fehlt")));
    EXPECT_TRUE(h.HasErrors());
    QStringList shown;
    QString caption;
    TTransactionHandler::setErrorLogViewer([&](const QStringList &lines, const QString &c) {
        shown = lines;
        caption = c;
    });
    h.ShowErrorLog();
    // The lambda holds the locals shown and caption by reference while the viewer is static, so it
    // is removed before they go out of scope.
    TTransactionHandler::setErrorLogViewer({});
    EXPECT_EQ(caption, QStringLiteral("Transaktionsprotokoll"));
    // ASSERT stops on an empty list, because first() below needs an element. The count of one
    // proves that the failure before setLogErrors(true) was not kept.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("DELETE FROM Fehlt")));
    EXPECT_FALSE(h.HasErrors());
}

INSTANTIATE_TEST_SUITE_P(Backends, TransactionHandlerTest, testing::Values(Backend::SQLite, Backend::MariaDB),
                         backendName);

TEST(TransactionHandler, WithoutConnectionFailsWithAMessage)
{
    TTransactionHandler h;
    EXPECT_FALSE(h.DoExecute(QStringLiteral("SELECT 1")));
    EXPECT_FALSE(h.MessageText().isEmpty());
    EXPECT_FALSE(h.InTransaction());
}

TEST(SqlDateLiteral, FormsPerDatabaseKind)
{
    const QDate day(2024, 8, 1);
    const QDateTime noon(day, QTime(12, 0));
    const QDateTime afternoon(day, QTime(14, 30));
    // Midnight counts as a pure date for MYSQL and MSSQL, while FIREBIRD yields the date alone
    // even at 14:30. The numeric form counts days from 30 December 1899: 1 August 2024 is 45505,
    // and noon adds 0.5.
    const struct
    {
        const char *format;
        QDateTime value;
        const char *expected;
    } cases[] = {
        {"MYSQL", QDateTime(day, QTime(0, 0)), "'2024-08-01'"},
        {"MYSQL", afternoon, "'2024-08-01 14:30:00'"},
        {"SQLITE", afternoon, "'2024-08-01 14:30:00'"},
        {"MSSQL", QDateTime(day, QTime(0, 0)), "'20240801'"},
        {"MSSQL", afternoon, "'20240801 14:30:00'"},
        {"FIREBIRD", afternoon, "'2024-08-01'"},
        {"POSTGRESQL", afternoon, "'2024-08-01 14:30:00'"},
        {"MSACCESS", noon, "45505.5"},
        {"MSACCESS", QDateTime(day, QTime(0, 0)), "45505"},
        {"UNBEKANNT", noon, "45505.5"},
        {"", QDateTime(day, QTime(0, 0)), "45505"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SqlDateLiteral(QString::fromLatin1(c.format), c.value), QString::fromLatin1(c.expected))
            << c.format;
}

TEST(SqlUtils, CopyBoundsFollowTheStartDay)
{
    initSqlUtils(QDate(2026, 1, 1));
    EXPECT_EQ(MinCopyDate, QDate(1920, 1, 1));
    // 3650 days are ten years without their leap days: from 1 January 2026 the bound is 30
    // December 2035.
    EXPECT_EQ(MaxCopyDate, QDate(2026, 1, 1).addDays(3650));
}

} // namespace
