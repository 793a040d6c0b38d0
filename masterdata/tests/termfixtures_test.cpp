/*
 * Proves the test database builders against real rows before other tests rely on them. Each test
 * starts on emptied tables, writes rows through fx() and reads them back with plain SQL over
 * conn(). Expected IDs come from the lists and maps the builders return, since the database
 * assigns them. The suite runs once for SQLite and once for MariaDB.
 */
#include <gtest/gtest.h>

#include "termfixtures.h"

namespace {

using termfix::Form;

class TermFixtures : public termfix::TermDbTest
{
};

TEST_P(TermFixtures, GradeLevelsOfEveryFormFollowTheirChain)
{
    struct Case
    {
        Form form;
        QString from, to; // to empty: no follow-up level
    };
    // Covers normal steps, the ends of chains and the odd levels: at S, 08 leads straight to 09
    // although 8x is sorted between them, and 8x itself leads nowhere.
    const Case cases[] = {{Form::GY, "05", "06"}, {Form::GY, "10", "EF"}, {Form::GY, "Q2", ""},
                          {Form::G, "E2", "03"},  {Form::G, "E3", "03"},  {Form::G, "04", ""},
                          {Form::S, "8x", ""},    {Form::S, "08", "09"},  {Form::BK, "A01-2", "A01-3"},
                          {Form::BK, "C01-3", ""}};
    for (const Case &c : cases) {
        // The fixture empties tables only before a test, not between cases, and forms share level
        // names such as 05 in GY and S.
        conn().execute(QStringLiteral("delete from EigeneSchule_Jahrgaenge"));
        const QMap<QString, int> ids = fx().gradeLevels(c.form);
        const QVariant folge =
            conn().scalar(QStringLiteral("select Folgejahrgang_ID from EigeneSchule_Jahrgaenge where ID=?"),
                          {ids.value(c.from)});
        if (c.to.isEmpty())
            EXPECT_TRUE(folge.isNull()) << c.from.toStdString();
        else
            EXPECT_EQ(folge.toInt(), ids.value(c.to)) << c.from.toStdString();
    }
}

TEST_P(TermFixtures, TermsWithAGapAreChainedInOrder)
{
    const QList<int> ids = fx().termsWithGap();
    ASSERT_EQ(ids.size(), 3);
    // The chain follows the stored rows, not the calendar: 2023/2 points straight to 2025/1.
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("select FolgeAbschnitt_ID from Schuljahresabschnitte where ID=?"),
                          {ids[1]})
                  .toInt(),
              ids[2]);
    EXPECT_TRUE(
        conn()
            .scalar(QStringLiteral("select VorigerAbschnitt_ID from Schuljahresabschnitte where ID=?"),
                    {ids[0]})
            .isNull());
}

TEST_P(TermFixtures, EveryMarkHasOneMainSectionAndTeachersHaveSideRows)
{
    const int sja = fx().term(2024, 2);
    fx().ownSchool("GY", sja);
    const QMap<QString, int> lv = fx().gradeLevels(Form::GY);
    const int k = fx().klasse(sja, {"5a", lv.value("05"), "6a"});
    const QMap<QString, int> sections = fx().sectionsWithEveryMark(sja, k, "5a", lv.value("05"), "05");
    EXPECT_EQ(sections.size(), termfix::allMarks().size());
    // The builder stores the empty mark as NULL, so exactly one of the ten sections matches.
    EXPECT_EQ(fx().count(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where "
                                        "VersetzungKrz is null and Schuljahresabschnitts_ID=?"),
                         {sja}),
              1);
    const int l = fx().lehrer("ABC");
    const int la = fx().lehrerAbschnitt(l, sja);
    EXPECT_EQ(fx().count(QStringLiteral("select count(*) from LehrerFunktionen where Abschnitt_ID=?"), {la}),
              2);
    EXPECT_EQ(fx().count(QStringLiteral("select count(*) from LehrerAnrechnung where Abschnitt_ID=?"), {la}),
              1);
}

INSTANTIATE_TEST_SUITE_P(Backends, TermFixtures,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
