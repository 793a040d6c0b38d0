/*
 * Checks how the manager of school-year sections finds, creates and links its rows, against a real
 * table on SQLite and on MariaDB. A typical test stores sections with section(), hands the
 * connection to SJA_Verwalter, asks for a section or a neighbour, and compares the rows through
 * chain(). Each entry of chain() holds a section's number, that of its predecessor and that of its
 * successor, with 0 where there is none. The number is year times ten plus section, so 2025/1
 * reads 20251.
 */
#include <gtest/gtest.h>

#include "core/db/query.h"
#include "schoolfixture.h"

namespace {

using Chain = QList<QList<int>>;

class TermsManager : public SchoolDbTest
{
};

TEST_P(TermsManager, AnswersZeroBeforeTheConnectionIsSet)
{
    // A local manager is used because it must never have been given a connection; the lookups then
    // have to answer 0.
    TSJA_Verwalter fresh;
    EXPECT_EQ(fresh.JahrAusSJA_ID(1), 0);
    EXPECT_EQ(fresh.AbschnittAusSJA_ID(1), 0);
    EXPECT_EQ(fresh.NachbarSJA_ID(1, 1), 0);
}

TEST_P(TermsManager, FirstSectionOfAnEmptyTableHasNoLinks)
{
    SJA_Verwalter->setConnection(&conn());
    const int id = SJA_Verwalter->SJA_IDausJahrUndAbschnitt(2025, 1);
    ASSERT_NE(id, 0) << SJA_Verwalter->MessageText().toStdString();
    EXPECT_EQ(chain(), (Chain{{20251, 0, 0}}));
    EXPECT_EQ(SJA_Verwalter->JahrAusSJA_ID(id), 2025);
    EXPECT_EQ(SJA_Verwalter->AbschnittAusSJA_ID(id), 1);
    EXPECT_EQ(SJA_Verwalter->J10A_AusSJA_ID(id), 20251);
    // A second ask finds it.
    EXPECT_EQ(SJA_Verwalter->SJA_IDausJahrUndAbschnitt(2025, 1), id);
}

TEST_P(TermsManager, InsertingBetweenTwoRelinksBothNeighbours)
{
    section(2024, 1);
    section(2025, 1);
    SJA_Verwalter->setConnection(&conn());
    // 20242 falls between the two stored sections, so the successor of 20241 and the predecessor
    // of 20251 both have to change to it.
    ASSERT_NE(SJA_Verwalter->SchuljahresabschnittAnlegen(2024, 2), 0);
    EXPECT_EQ(chain(), (Chain{{20241, 0, 20242}, {20242, 20241, 20251}, {20251, 20242, 0}}));
}

TEST_P(TermsManager, NeighboursAreCreatedWithTwoSectionsPerYear)
{
    struct Case
    {
        QList<QPair<int, int>> stored;
        QPair<int, int> from;
        int step;
        int expected; // J10A of the answer
        int rows;     // sections afterwards
    };
    // With two sections per year, the step after 2024/2 is 2025/1 and the step before 2024/1 is
    // 2023/2. The last column tells creation from mere finding: one more row than stored means the
    // neighbour had to be created.
    const Case cases[] = {
        {{{2024, 1}}, {2024, 1}, 1, 20242, 2},
        {{{2024, 1}}, {2024, 1}, -1, 20232, 2},
        {{{2024, 1}, {2024, 2}}, {2024, 2}, 1, 20251, 3},
        {{{2024, 1}, {2024, 2}}, {2024, 2}, -1, 20241, 2},
        {{{2024, 2}}, {2024, 2}, -1, 20241, 2},
        // A gap in the numbering is not filled.
        {{{2023, 1}, {2024, 1}}, {2023, 1}, 1, 20241, 2},
    };
    for (const Case &c : cases) {
        // All cases share one table within the test, so each starts by emptying it; otherwise the
        // row counts would add up.
        exec(QStringLiteral("delete from Schuljahresabschnitte"));
        for (const auto &[j, a] : c.stored)
            section(j, a);
        SJA_Verwalter->setConnection(&conn());
        const int from =
            conn()
                .scalar(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=? and Abschnitt=?"),
                        {c.from.first, c.from.second})
                .toInt();
        const int id = SJA_Verwalter->NachbarSJA_ID(from, c.step);
        EXPECT_EQ(SJA_Verwalter->J10A_AusSJA_ID(id), c.expected)
            << c.from.first << "/" << c.from.second << " step " << c.step;
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from Schuljahresabschnitte")).toInt(),
                  c.rows);
        // Whenever a section was created, the chain is whole.
        if (c.rows == c.stored.size())
            continue;
        const Chain links = chain();
        for (int i = 0; i < links.size(); ++i) {
            EXPECT_EQ(links[i][1], i > 0 ? links[i - 1][0] : 0);
            EXPECT_EQ(links[i][2], i + 1 < links.size() ? links[i + 1][0] : 0);
        }
    }
}

TEST_P(TermsManager, UnknownIdAndTheLookupThatNeverCreatesLeaveTheTableAlone)
{
    // With a single row in the table, only + 100 is certain to be an unknown ID.
    const int only = section(2024, 1);
    SJA_Verwalter->setConnection(&conn());
    EXPECT_EQ(SJA_Verwalter->NachbarSJA_ID(only + 100, 1), 0);
    EXPECT_EQ(SJA_Verwalter->NachbarSJA_IDOhneAnlegen(only, 1), 0);
    EXPECT_EQ(SJA_Verwalter->NachbarSJA_IDOhneAnlegen(only, -1), 0);
    EXPECT_EQ(SJA_Verwalter->JahrAusSJA_ID(only + 100), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from Schuljahresabschnitte")).toInt(), 1);
}

TEST_P(TermsManager, FailedRelinkingLeavesTheChainAsItWas)
{
    section(2024, 1);
    section(2025, 1);
    SJA_Verwalter->setConnection(&conn());
    ASSERT_NE(SJA_Verwalter->SchuljahresabschnittAnlegen(2024, 2), 0);
    const Chain before = chain();
    // Refuse any update of the links: the insert of the next section must go as well.
    const bool trigger =
        isMariaDb() ? conn().execute(QStringLiteral(
                          "create trigger sja_sperre before update on Schuljahresabschnitte for each row "
                          "signal sqlstate '45000' set message_text = 'gesperrt'"))
                    : conn().execute(
                          QStringLiteral("create trigger sja_sperre before update on Schuljahresabschnitte "
                                         "begin select raise(abort, 'gesperrt'); end"));
    // A server may refuse to create triggers; without one the update would succeed and the test
    // would prove nothing.
    if (!trigger)
        GTEST_SKIP() << "no trigger on this server: " << conn().lastErrorText().toStdString();
    // 2023/2 sorts before 2024/1, so creating it means changing the predecessor of 20241, and that
    // is the update the trigger refuses.
    EXPECT_EQ(SJA_Verwalter->SchuljahresabschnittAnlegen(2023, 2), 0);
    EXPECT_TRUE(SJA_Verwalter->MessageText().contains(QStringLiteral("gesperrt")))
        << SJA_Verwalter->MessageText().toStdString();
    EXPECT_EQ(chain(), before);
    // The failed call must also end its transaction, or later statements on this connection would
    // run inside it.
    EXPECT_FALSE(conn().inTransaction());
}

INSTANTIATE_TEST_SUITE_P(Backends, TermsManager,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
