// The report session reads the school database and refuses every write, on both kinds.

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "reports/reportconnection.h"

namespace {

using dbtest::Backend;

// The fixture adds nothing to its base, which supplies conn() and exec(), but gives the
// parameterised suite its name.
class ReportConnection : public dbtest::BackendTest
{
};

// One row is written through the school connection and read through the report session. Then each
// kind of write is tried on the report session, and at the end the row must have changed only
// through the school connection.
TEST_P(ReportConnection, ReadsButNeverWrites)
{
    exec(QStringLiteral(
        "CREATE TABLE Tessil_Verwaltung (ID INTEGER PRIMARY KEY, Bescheinigung VARCHAR(255))"));
    exec(QStringLiteral("INSERT INTO Tessil_Verwaltung VALUES (1, 'alt.rtm')"));
    QString error;
    auto report = OpenReportConnection(conn(), &error);
    ASSERT_TRUE(report) << error.toStdString();
    EXPECT_TRUE(report->params().readOnly);
    EXPECT_EQ(
        report->scalar(QStringLiteral("SELECT Bescheinigung FROM Tessil_Verwaltung WHERE ID=1")).toString(),
        QStringLiteral("alt.rtm"));

    const QStringList writes = {
        QStringLiteral("UPDATE Tessil_Verwaltung SET Bescheinigung='neu.rtm'"),
        QStringLiteral("INSERT INTO Tessil_Verwaltung VALUES (2, 'x')"),
        QStringLiteral("DELETE FROM Tessil_Verwaltung"),
        QStringLiteral("CREATE TABLE Fremd (ID INTEGER)"),
    };
    for (const QString &sql : writes) {
        EXPECT_FALSE(report->execute(sql)) << sql.toStdString();
        // also inside an explicit transaction
        if (report->begin()) {
            // A failed begin() is accepted, since the refusal outside a transaction was already
            // checked. After a successful one the rollback is needed, so that the next statement
            // starts without an open transaction.
            EXPECT_FALSE(report->execute(sql)) << sql.toStdString();
            report->rollback();
        }
    }
    // the school connection still writes, and the report session sees it
    exec(QStringLiteral("UPDATE Tessil_Verwaltung SET Bescheinigung='neu.rtm' WHERE ID=1"));
    EXPECT_EQ(
        report->scalar(QStringLiteral("SELECT Bescheinigung FROM Tessil_Verwaltung WHERE ID=1")).toString(),
        QStringLiteral("neu.rtm"));
    // A count of 1 shows that neither the INSERT of row 2 nor the DELETE took effect.
    EXPECT_EQ(report->scalar(QStringLiteral("SELECT COUNT(*) FROM Tessil_Verwaltung")).toInt(), 1);
}

// This uses a suite name of its own because GoogleTest does not allow TEST and TEST_P to share
// one. It needs no backend, as the connection is never opened.
TEST(ReportConnectionClosed, NeedsAnOpenSchoolConnection)
{
    db::Connection closed;
    QString error;
    EXPECT_FALSE(OpenReportConnection(closed, &error));
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportConnection, testing::Values(Backend::SQLite, Backend::MariaDB),
                         dbtest::backendName);

} // namespace
