// Every predefined report statement runs on the school database of either kind.

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/query.h"
#include "reports/sqlholder.h"

namespace {

using dm1test::Kind;

// Runs the predefined statements held by the holder against a real school connection, once for
// each Kind in the instantiation at the end. SetUp fetches the school for that Kind and fills the
// holder, so a test body starts with both ready or does not run. The tests then follow one path:
// name a query object, let the holder connect it to its statement, hand over the parameter values,
// and look at the errors or rows. One test also writes rows of its own to prove a filter.
class ReportQueries : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        QString skip;
        school = dm1test::sharedSchool(GetParam(), &skip);
        // A missing school with a reason skips the test, while one without a reason is a failure.
        // Both macros return from SetUp, so holder.Init() is reached only with a school.
        if (!school) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        holder.Init();
    }
    dm1test::SchoolDb *school = nullptr;
    TTessilSQLHolder holder;
};

TEST_P(ReportQueries, EveryStatementRuns)
{
    // The lower bound keeps the loop from passing on an empty or half-filled holder.
    ASSERT_GE(holder.Count(), 120);
    for (int i = 0; i < holder.Count(); ++i) {
        const TSQLInfo &info = holder.Info(i);
        db::Query q(&school->conn);
        // ConnectToDataset gets only the module name, so the query's own name has to be on the
        // object before the call.
        q.setObjectName(info.FQueryName);
        EXPECT_TRUE(holder.ConnectToDataset(&q, info.FModuleName, true))
            << info.FModuleName.toStdString() << "." << info.FQueryName.toStdString() << ": "
            << q.lastError().toStdString() << "\n  " << q.sql().toStdString();
        // with values: integers and a quoted text in every marker
        QVariantList values;
        // One value per type letter, so "SI" gives a text and a 1, and an empty string gives no
        // values. The apostrophe in the text would break a statement that put it between quotes
        // unescaped.
        for (const QChar t : info.FParamTypes)
            values.append(t == u'S' ? QVariant(QStringLiteral("D'Ab")) : QVariant(1));
        EXPECT_TRUE(holder.SetParamValues(&q, info.FModuleName, values, true))
            << info.FQueryName.toStdString() << ": " << q.lastError().toStdString();
    }
}

TEST_P(ReportQueries, EntriesOfBothModules)
{
    struct Case
    {
        const char *module;
        const char *query;
        const char *types;
    };
    const Case cases[] = {
        {"DMR", "qrySchuelerAdr", "I"},
        {"DMR", "qryLehrerLernplattform", "II"},
        {"DMR", "qrySchuelerLernplattform", "II"},
        {"DMR", "qryGerNivFachKrz", "SI"},
        {"DMR", "qrySchuelerAnmeldungen", "S"},
        {"dmZ", "qryKlasseZuErzieher", "I"},
        {"dmZ", "qryAKF_Einstellungen", ""},
        {"DMR", "qrySchueler", ""},
    };
    for (const Case &c : cases) {
        const int i = holder.IndexOf(QString::fromLatin1(c.module), QString::fromLatin1(c.query));
        ASSERT_GE(i, 0) << c.query;
        EXPECT_EQ(holder.Info(i).FParamTypes, QString::fromLatin1(c.types)) << c.query;
    }
    EXPECT_TRUE(holder.SQLText(QStringLiteral("DMR"), QStringLiteral("qrySchuelerAdr"))
                    .contains(QStringLiteral("ORDER BY Schueler_AllgAdr.Sortierung desc")));
}

// Accounts of another learning platform do not show under the chosen one.
TEST_P(ReportQueries, LearningPlatformRowsOfThatPlatformOnly)
{
    auto exec = [this](const QString &sql) {
        ASSERT_TRUE(school->conn.execute(sql))
            << sql.toStdString() << school->conn.lastErrorText().toStdString();
    };
    exec(QStringLiteral("INSERT INTO Lernplattformen (ID, Bezeichnung) VALUES (1, 'Eins'), (2, 'Zwei')"));
    exec(QStringLiteral(
        "INSERT INTO SchuelerLernplattform (ID, SchuelerID, LernplattformID) VALUES (1, 10, 1), (2, 10, 2)"));
    exec(QStringLiteral("INSERT INTO LehrerLernplattform (ID, LehrerID, LernplattformID) VALUES (1, 20, 2)"));
    struct Case
    {
        const char *query;
        int person, platform, rows;
    };
    // Person 10 has an account on both platforms and must still get one row for each. Person 20
    // has one on platform 2 only, so platform 1 gives 0 rows and the field check below is left
    // out.
    const Case cases[] = {{"qrySchuelerLernplattform", 10, 1, 1},
                          {"qrySchuelerLernplattform", 10, 2, 1},
                          {"qryLehrerLernplattform", 20, 1, 0},
                          {"qryLehrerLernplattform", 20, 2, 1}};
    for (const Case &c : cases) {
        db::Query q(&school->conn);
        q.setObjectName(QString::fromLatin1(c.query));
        ASSERT_TRUE(holder.ConnectToDataset(&q, QStringLiteral("DMR"), false));
        ASSERT_TRUE(holder.SetParamValues(&q, QStringLiteral("DMR"), {c.person, c.platform}, true));
        EXPECT_EQ(q.recordCount(), c.rows) << c.query << " " << c.platform;
        if (c.rows) {
            EXPECT_EQ(q.fieldByName(QStringLiteral("LernplattformID"))->asInteger(), c.platform);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReportQueries, testing::Values(Kind::SQLite, Kind::MariaDB),
                         dm1test::kindName);

} // namespace
