/*
 * Runs the SET clause from NoteSetzenSql() inside a real UPDATE on SQLite and MariaDB and reads
 * the row back. The fixture builds a small grades table, and each case inserts a row, writes a
 * grade and compares grade, projection value and mark, so the rule is tested where it takes
 * effect, in the SQL.
 */
#include <gtest/gtest.h>

#include "core/db/tests/dbtestsupport.h"
#include "core/school/notenschreiben.h"

namespace {

class NoteSchreiben : public dbtest::BackendTest
{
protected:
    void SetUp() override
    {
        dbtest::BackendTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so without this check
        // the table would be created on a backend that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("create table SchuelerLeistungsdaten (ID integer primary key, NotenKrz varchar(2), "
                            "Hochrechnung integer, HochrechnungStatus varchar(1))"));
    }
};

// Any grade written into a row the projection filled makes the row real, the projected grade itself
// included; the projection's own rows and real rows keep what they carry.
TEST_P(NoteSchreiben, AWrittenGradeClearsTheProjectionMark)
{
    struct Fall
    {
        const char *was;
        QVariant alt, status, neu;
        int hochrechnung;
        QVariant statusDanach;
    };
    const QVariant e = QStringLiteral("E"), i = QStringLiteral("I"), keine;
    const Fall faelle[] = {
        {"projected, other grade", QStringLiteral("4"), e, QStringLiteral("2"), 0, keine},
        {"projected, grade cleared", QStringLiteral("4"), e, keine, 0, keine},
        {"projected, same grade", QStringLiteral("4"), e, QStringLiteral("4"), 0, keine},
        {"projection's own row", QStringLiteral("4"), i, QStringLiteral("2"), 17, i},
        {"real row", keine, keine, QStringLiteral("3"), 17, keine},
    };
    int id = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        ++id;
        // Hochrechnung starts at 17 in each row: an expected 0 shows that the update reset it, an
        // expected 17 that it left it alone.
        ASSERT_TRUE(conn().execute(QStringLiteral("insert into SchuelerLeistungsdaten (ID, NotenKrz, Hochrechnung, "
                                                  "HochrechnungStatus) values (?,?,17,?)"),
                                   {id, f.alt, f.status}));
        // The clause brings one placeholder of its own, so the grade is bound before the ID.
        ASSERT_TRUE(conn().execute(
            QStringLiteral("update SchuelerLeistungsdaten set %1 where ID=?").arg(NoteSetzenSql()), {f.neu, id}))
            << conn().lastErrorText().toStdString();
        db::ResultSet rs;
        ASSERT_TRUE(conn().select(QStringLiteral("select NotenKrz, Hochrechnung, HochrechnungStatus from "
                                                 "SchuelerLeistungsdaten where ID=?"),
                                  rs, {id}));
        ASSERT_EQ(rs.rows.size(), 1);
        EXPECT_EQ(rs.rows.at(0).at(0).toString(), f.neu.toString());
        EXPECT_EQ(rs.rows.at(0).at(1).toInt(), f.hochrechnung);
        EXPECT_EQ(rs.rows.at(0).at(2).toString(), f.statusDanach.toString());
        // A null also reads as an empty string, so the text comparison alone would accept '' in
        // place of null.
        EXPECT_EQ(rs.rows.at(0).at(2).isNull(), f.statusDanach.isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, NoteSchreiben, ::testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
