// The grade-level tester on small school databases of both kinds.

#include "masterdata/jahrgangtester.h"
#include "masterdata/tests/termfixtures.h"

namespace {

using termfix::Form;

class JahrgangTesterTest : public termfix::TermDbTest
{
};

// Walks one table of steps on the level sets of several school forms. An empty expected code
// stands for no next level, which the tester reports as -1 together with an empty statistics code.
TEST_P(JahrgangTesterTest, StepsPerSchoolForm)
{
    struct Case
    {
        Form form;
        QString schulform;
        QString from;
        QString expected; // InternKrz, empty: none
    };
    // The same levels are tried with and without a school form, because Schulform decides whether
    // fixed steps or the configured successors apply. Both E2 and E3 lead to 03, so the position
    // in the list alone does not give the answer.
    const QList<Case> cases{
        // primary school: fixed steps, none after 04
        {Form::G, "G", "E1", "E2"},
        {Form::G, "G", "E2", "03"},
        {Form::G, "G", "E3", "03"},
        {Form::G, "G", "03", "04"},
        {Form::G, "G", "04", ""},
        // the same levels without the primary-school form: configured successors
        {Form::G, "", "E1", "E2"},
        {Form::G, "", "E3", "03"},
        {Form::GY, "GY", "05", "06"},
        {Form::GY, "GY", "10", "EF"},
        {Form::GY, "GY", "EF", "Q1"},
        {Form::GY, "GY", "Q1", "Q2"},
        {Form::GY, "GY", "Q2", ""},
        // without a school form the upper-school steps apply as well
        {Form::GY, "", "EF", "Q1"},
        // a level without configured successor: the next of its branch
        {Form::S, "S", "8x", "09"},
        // branch change through the next position is refused
        {Form::BK, "BK", "A01-3", ""},
        {Form::BK, "BK", "A01-1", "A01-2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.schulform + " " + c.from).toStdString());
        // The framework has already run SetUp once. It is called again for each row so that the
        // levels of one case do not mix with those of the case before.
        SetUp();
        const QMap<QString, int> ids = fx().gradeLevels(c.form);
        TJahrgangTester t(&conn());
        t.Schulform = c.schulform;
        const int next = t.NaechsterJahrgangID(ids.value(c.from));
        if (c.expected.isEmpty()) {
            EXPECT_EQ(next, -1);
            EXPECT_TRUE(t.NaechsterASDJahrgang().isEmpty());
        } else {
            EXPECT_EQ(next, ids.value(c.expected));
            // NaechsterASDJahrgang() takes no ID and reports on the lookup just made, so it is
            // asked after NaechsterJahrgangID(). The expected value is read from the row with the
            // found ID.
            db::ResultSet rs;
            ASSERT_TRUE(conn().select(
                QStringLiteral("select ASDJahrgang from EigeneSchule_Jahrgaenge where ID=?"), rs, {next}));
            EXPECT_EQ(t.NaechsterASDJahrgang(), rs.rows.value(0).value(0).toString());
        }
    }
}

TEST_P(JahrgangTesterTest, UpperSchoolPastALevelBetween)
{
    const QMap<QString, int> ids = fx().gradeLevels(Form::GY);
    // a level sorted between EF and Q1
    const int between =
        fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "ASDJahrgang", "SGL", "Sichtbar", "Sortierung"},
                    {"EFX", "11", "***", "+", 7});
    ASSERT_TRUE(
        conn().execute("update EigeneSchule_Jahrgaenge set Sortierung=Sortierung+10 where ID=? or ID=?",
                       {ids.value("Q1"), ids.value("Q2")}));
    TJahrgangTester t(&conn());
    t.Schulform = "GY";
    EXPECT_EQ(t.NaechsterJahrgangID(ids.value("EF")), ids.value("Q1"));
    EXPECT_EQ(t.NaechsterASDJahrgang(), "Q1");
    // "11" searches "12", which this school lacks
    EXPECT_EQ(t.NaechsterJahrgangID(between), -1);
}

// Five levels in two branches, A01 at positions 1 and 2 and C01 at 3 to 5. The tests set a
// successor by hand where the position alone would give another answer or none.
TEST_P(JahrgangTesterTest, ConfiguredSuccessorOtherBranchInvisibleAndLast)
{
    const int a =
        fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "ASDJahrgang", "SGL", "Sichtbar", "Sortierung"},
                    {"A1", "01", "A01", "+", 1});
    const int a2 =
        fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "ASDJahrgang", "SGL", "Sichtbar", "Sortierung"},
                    {"A2", "02", "A01", "+", 2});
    const int c =
        fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "ASDJahrgang", "SGL", "Sichtbar", "Sortierung"},
                    {"C1", "01", "C01", "+", 3});
    const int hidden =
        fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "ASDJahrgang", "SGL", "Sichtbar", "Sortierung"},
                    {"H1", "02", "C01", "-", 4});
    const int last =
        fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "ASDJahrgang", "SGL", "Sichtbar", "Sortierung"},
                    {"C9", "09", "C01", "+", 5});
    auto folge = [&](int id, int next) {
        // A failed assertion here only leaves the lambda. The test is marked as failed but goes on
        // with the next call.
        ASSERT_TRUE(
            conn().execute("update EigeneSchule_Jahrgaenge set Folgejahrgang_ID=? where ID=?", {next, id}));
    };
    folge(a, c);       // into another branch
    folge(a2, hidden); // not visible
    folge(last, a);    // the last level has none all the same
    TJahrgangTester t(&conn());
    // A configured successor may lie in another branch: a is in A01, c in C01. A branch change
    // reached only by position is refused, as the BK case above shows.
    EXPECT_EQ(t.NaechsterJahrgangID(a), c);
    EXPECT_EQ(t.NaechsterASDJahrgang(), "01");
    EXPECT_EQ(t.NaechsterJahrgangID(a2), -1);
    // The code "01" from the lookup before must be gone. A failed lookup clears the remembered
    // result as well as returning -1.
    EXPECT_TRUE(t.NaechsterASDJahrgang().isEmpty());
    EXPECT_EQ(t.NaechsterJahrgangID(last), -1);
    // A hidden level has no next one although C9 follows it in the same branch, and ID 0 finds
    // nothing.
    EXPECT_EQ(t.NaechsterJahrgangID(hidden), -1);
    EXPECT_EQ(t.NaechsterJahrgangID(0), -1);
}

TEST_P(JahrgangTesterTest, GueltigeJahrgangIds)
{
    const QMap<QString, int> ids = fx().gradeLevels(Form::GY);
    // Level 07 is hidden before the tester is created, so the tester sees it as invisible from its
    // first use.
    ASSERT_TRUE(
        conn().execute("update EigeneSchule_Jahrgaenge set Sichtbar='-' where ID=?", {ids.value("07")}));
    TJahrgangTester t(&conn());
    const QString five = QString::number(ids.value("05")), six = QString::number(ids.value("06")),
                  seven = QString::number(ids.value("07"));
    // The list comes back in the order given, 06 before 05, with outer blanks removed. One hidden
    // or unreadable entry empties the whole result; the good IDs beside it are not returned.
    EXPECT_EQ(t.GueltigeJahrgang_IDs(six + "," + five), six + "," + five);
    EXPECT_EQ(t.GueltigeJahrgang_IDs(" " + five + " "), five);
    EXPECT_EQ(t.GueltigeJahrgang_IDs(five + "," + seven), "");
    EXPECT_EQ(t.GueltigeJahrgang_IDs(five + ",x"), "");
    EXPECT_EQ(t.GueltigeJahrgang_IDs(""), "");
}

TEST_P(JahrgangTesterTest, OneGlobalInstanceMadeOnDemand)
{
    fx().gradeLevels(Form::G);
    // Frees whatever instance an earlier test may have left, so that the null check starts from a
    // known state.
    JahrgangTesterFreigeben();
    EXPECT_EQ(JahrgangTester(), nullptr);
    TJahrgangTester *t = JahrgangTesterErzeugen(&conn(), "G");
    ASSERT_NE(t, nullptr);
    // A second call returns the instance already made. Five levels are loaded: E1, E2, E3, 03 and
    // 04. After the release below, t must not be used any more.
    EXPECT_EQ(JahrgangTesterErzeugen(&conn(), "G"), t);
    EXPECT_EQ(t->Jahrgaenge().size(), 5);
    JahrgangTesterFreigeben();
    EXPECT_EQ(JahrgangTester(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, JahrgangTesterTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
