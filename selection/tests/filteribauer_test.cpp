/*
 * Pins down the SQL conditions that the filter builder produces and the students they select. One
 * table test calls single builder functions and compares text and bound values, another compares a
 * joined condition written out with literals. A parameterised fixture then creates a school
 * database on SQLite or MariaDB and runs conditions there with their values bound. The tables work
 * alike: a row holds a name for the failure output, a lambda that acts on a fresh object, and the
 * expected outcome.
 */
#include <functional>

#include <gtest/gtest.h>

#include "selection/filteribauer.h"
#include "selection/tests/schuldb.h"

using selection::SqlBedingung;
using selection::TFilterIBauer;
using selection::TFilterIKriterien;
using selection::TJaNein;

namespace {

// Each builder with a control state: the fragment's text (placeholders numbered from 1 per
// builder) and its values.
TEST(FilterIBauer, BuildersGiveTheirFragmentsWithBoundValues)
{
    // werte lists the expected values in placeholder order, so its first entry belongs to :fi1.
    // Texts are compared exactly, including upper and lower case of the SQL words.
    struct Fall
    {
        const char *name;
        std::function<SqlBedingung(TFilterIBauer &)> bauen;
        const char *text;
        QVariantList werte;
    };
    // The lambdas capture these by reference. That holds because they run before this function
    // returns.
    const QDate a(2010, 1, 1), z(2012, 12, 31);
    const QString S = QStringLiteral("S.X");
    // An empty text without values is the expected result for a criterion that is not set, so it
    // adds no condition.
    const Fall faelle[] = {
        {"equal",
         [&](TFilterIBauer &b) { return b.EqualPart(S, QStringLiteral("A'B"), false); },
         "S.X=:fi1",
         {QStringLiteral("A'B")}},
        {"equal negated",
         [&](TFilterIBauer &b) { return b.EqualPart(S, 7, true); },
         "(S.X<>:fi1 OR S.X IS NULL)",
         {7}},
        {"equal empty text", [&](TFilterIBauer &b) { return b.EqualPart(S, QString(), false); }, "", {}},
        {"in list",
         [&](TFilterIBauer &b) {
             return b.InListPart(S, {1, 2}, false);
         },
         "S.X IN (:fi1,:fi2)",
         {1, 2}},
        {"in list negated",
         [&](TFilterIBauer &b) { return b.InListPart(S, {1}, true); },
         "(S.X NOT IN (:fi1) OR S.X IS NULL)",
         {1}},
        {"in list empty", [&](TFilterIBauer &b) { return b.InListPart(S, {}, true); }, "", {}},
        {"section one value",
         [&](TFilterIBauer &b) { return b.SectionListPart(S, {5}, false, false); },
         "S.X=:fi1",
         {5}},
        {"section one value and empty",
         [&](TFilterIBauer &b) { return b.SectionListPart(S, {5}, true, false); },
         "(S.X=:fi1 OR S.X IS NULL OR S.X=:fi2)",
         {5, QString()}},
        {"section list and empty",
         [&](TFilterIBauer &b) {
             // The empty option needs two tests, one for NULL and one against a bound empty
             // string. After the list values 5 and 6 that string takes the third placeholder.
             return b.SectionListPart(S, {5, 6}, true, false);
         },
         "(S.X in (:fi1,:fi2) or (S.X is null) or (S.X=:fi3))",
         {5, 6, QString()}},
        {"section only empty",
         [&](TFilterIBauer &b) { return b.SectionListPart(S, {}, true, false); },
         "(S.X IS NULL OR S.X=:fi1)",
         {QString()}},
        {"section negated list",
         [&](TFilterIBauer &b) {
             // A negated list drops the empty string test and keeps NULL rows by name, because
             // NULL NOT IN (5,6) is not true in SQL.
             return b.SectionListPart(S, {5, 6}, true, true);
         },
         "(S.X NOT IN (:fi1,:fi2) OR S.X IS NULL)",
         {5, 6}},
        {"section negated one",
         [&](TFilterIBauer &b) { return b.SectionListPart(S, {5}, false, true); },
         "(S.X<>:fi1 OR S.X IS NULL)",
         {5}},
        {"dates both",
         [&](TFilterIBauer &b) { return b.DateRangePart(S, false, a, z); },
         "S.X BETWEEN :fi1 AND :fi2",
         {a, z}},
        {"dates both negated",
         [&](TFilterIBauer &b) { return b.DateRangePart(S, true, a, z); },
         "(NOT (S.X BETWEEN :fi1 AND :fi2) OR S.X IS NULL)",
         {a, z}},
        {"date from", [&](TFilterIBauer &b) { return b.DateRangePart(S, false, a, {}); }, "S.X>=:fi1", {a}},
        {"date from negated",
         [&](TFilterIBauer &b) { return b.DateRangePart(S, true, a, {}); },
         "(S.X<:fi1 or S.X IS NULL)",
         {a}},
        {"date to", [&](TFilterIBauer &b) { return b.DateRangePart(S, false, {}, z); }, "S.X<=:fi1", {z}},
        {"date to negated",
         [&](TFilterIBauer &b) { return b.DateRangePart(S, true, {}, z); },
         "S.X>:fi1",
         {z}},
        {"no dates", [&](TFilterIBauer &b) { return b.DateRangePart(S, true, {}, {}); }, "", {}},
        {"EP-Jahre exactly", [&](TFilterIBauer &b) { return b.IntRangePart(S, 2, -1); }, "S.X=:fi1", {2}},
        {"years between",
         [&](TFilterIBauer &b) { return b.IntRangePart(S, 2015, 2020); },
         "S.X BETWEEN :fi1 AND :fi2",
         {2015, 2020}},
        {"year from", [&](TFilterIBauer &b) { return b.IntRangePart(S, 2015, 0); }, "S.X>=:fi1", {2015}},
        {"year to", [&](TFilterIBauer &b) { return b.IntRangePart(S, 0, 2020); }, "S.X<=:fi1", {2020}},
        {"no years", [&](TFilterIBauer &b) { return b.IntRangePart(S, 0, -1); }, "", {}},
        {"yes",
         [&](TFilterIBauer &b) {
             // The value for no comes before the value for yes: Ja binds the second one here, and
             // Nein with 0 and 1 below binds 0.
             return b.YesNoPart(S, TJaNein::Ja, QStringLiteral("-"), QStringLiteral("+"));
         },
         "S.X=:fi1",
         {QStringLiteral("+")}},
        {"no as number",
         [&](TFilterIBauer &b) { return b.YesNoPart(S, TJaNein::Nein, 0, 1); },
         "S.X=:fi1",
         {0}},
        {"undefined", [&](TFilterIBauer &b) { return b.YesNoPart(S, TJaNein::Undefiniert, 0, 1); }, "", {}},
        {"choice Nein negated",
         [&](TFilterIBauer &b) { return b.YesNoChoicePart(S, 1, true); },
         "S.X<>:fi1",
         {QStringLiteral("-")}},
        {"choice none", [&](TFilterIBauer &b) { return b.YesNoChoicePart(S, -1, false); }, "", {}},
        {"null part", [&](TFilterIBauer &b) { return b.NullPart(S, false); }, "S.X is null", {}},
    };
    for (const Fall &f : faelle) {
        // Placeholder numbers count up within one builder, so a new one per row lets each expected
        // text start at :fi1.
        TFilterIBauer b;
        const SqlBedingung s = f.bauen(b);
        EXPECT_EQ(s.text(), QString::fromUtf8(f.text)) << f.name;
        // Values are fetched by name to get them in placeholder order. Going through the container
        // need not give that order, since fi10 sorts before fi2 as text.
        QVariantList werte;
        for (int i = 1; i <= s.werte().size(); ++i)
            werte << s.werte().value(QStringLiteral("fi%1").arg(i));
        EXPECT_EQ(werte, f.werte) << f.name;
    }
}

TEST(FilterIBauer, CriteriaJoinInTheirOrder)
{
    TFilterIKriterien k;
    k.Status = {2};
    // Geloescht was not set here, yet its condition appears: a default criteria object already
    // leaves out deleted students.
    EXPECT_EQ(selection::FilterIBedingung(k).alsSqlText(dbpSQLite),
              QStringLiteral("Schueler.Status IN (2) AND Schueler.Geloescht='-'"));
    k.Status = {2, 6};
    k.Geschlecht = 4;
    k.GeschlechtNegiert = true;
    // The comma splits the text into two list entries. The blank after it stays in the second one,
    // and its apostrophe is doubled in the literal form.
    k.Kreis = QStringLiteral("KL, O'K");
    k.ZuzugVon = 2015;
    k.EPJahre = 3;
    k.ErzieherArt = 1;
    k.GanzeAbfrageNegieren = true;
    // The negation encloses the Geloescht condition too, so deleted students can match a negated
    // query.
    EXPECT_EQ(selection::FilterIBedingung(k).alsSqlText(dbpSQLite),
              QStringLiteral(
                  "not (Schueler.Status IN (2,6) AND Schueler.Geschlecht<>4 AND Schueler.Ort_ID in (select "
                  "O.ID from K_Ort O where O.Kreis in ('KL',' O''K') ) AND Schueler.Geloescht='-' AND "
                  "Schueler.JahrZuzug>=2015 AND Schueler.EPJahre=3 AND EXISTS (SELECT SchuelerErzAdr.ID "
                  "FROM SchuelerErzAdr WHERE SchuelerErzAdr.ErzieherArt_ID=1 AND "
                  "SchuelerErzAdr.Schueler_ID=Schueler.ID))"));
    // Resetting restores the default for Geloescht, so it has to be switched off before the
    // condition can be empty.
    k = {};
    k.Geloescht = TJaNein::Undefiniert;
    EXPECT_TRUE(selection::FilterIBedingung(k).isEmpty());
}

class FilterIDb : public testing::TestWithParam<selection::test::Art>
{
protected:
    void SetUp() override
    {
        // A database that cannot be created skips the test with the reason given, and the test
        // body does not run.
        QString grund;
        if (!db.anlegen(GetParam(), &grund))
            GTEST_SKIP() << grund.toStdString();
    }
    selection::test::SchulDb db;
};

// Typed texts with apostrophes, backslashes and wildcards find exactly their students.
TEST_P(FilterIDb, TypedTextsFindTheirStudents)
{
    struct Fall
    {
        const char *name;
        std::function<void(TFilterIKriterien &)> setzen;
        QList<qint64> ids;
    };
    // Student 5 turns up only when the whole query is negated. L_ndau expects nobody, although an
    // unescaped underscore in LIKE would match any one character, such as the i in Lindau.
    const Fall faelle[] = {
        {"default", [](TFilterIKriterien &) {}, {1, 2}},
        {"any status",
         [](TFilterIKriterien &k) {
             k.Status = {0, 2, 8};
         },
         {1, 2, 3, 4}},
        {"birthplace with apostrophe",
         [](TFilterIKriterien &k) { k.Geburtsort = QStringLiteral("St. John'"); },
         {2}},
        {"birthplace with backslash",
         [](TFilterIKriterien &k) {
             // Student 3 does not have the preset status 2, so the status must change for the
             // birthplace to decide. The text ends in a single backslash, which MariaDB by default
             // treats as an escape character in literals.
             k.Status = {0};
             k.Geburtsort = QStringLiteral("C:\\");
         },
         {3}},
        {"wildcard typed stands for itself",
         [](TFilterIKriterien &k) { k.Geburtsort = QStringLiteral("L_ndau"); },
         {}},
        {"negated status",
         [](TFilterIKriterien &k) {
             k.StatusNegiert = true;
             k.Status = {2};
         },
         {3, 4}},
        {"with guardians of kind", [](TFilterIKriterien &k) { k.ErzieherArt = 3; }, {2}},
        {"whole query negated", [](TFilterIKriterien &k) { k.GanzeAbfrageNegieren = true; }, {3, 4, 5}},
    };
    // This gives the existing guardian rows kind 3, which the guardian case in the table relies
    // on, so it must run before the loop.
    ASSERT_TRUE(db.con.execute(QStringLiteral("UPDATE SchuelerErzAdr SET ErzieherArt_ID=3")));
    for (const Fall &f : faelle) {
        TFilterIKriterien k;
        // Cases that do not touch Status are limited to status 2, while the others replace this
        // list.
        k.Status = {2};
        f.setzen(k);
        const SqlBedingung b = selection::FilterIBedingung(k);
        // Text and values are passed separately, so this runs the bound form. The order of the IDs
        // counts in the comparison.
        EXPECT_EQ(db.ids(b.text(), b.werte()), f.ids) << f.name;
    }
}

// Runs each test of the fixture once per database kind, with artName supplying the name suffix.
INSTANTIATE_TEST_SUITE_P(Datenbanken, FilterIDb,
                         testing::Values(selection::test::Art::SQLite, selection::test::Art::MariaDB),
                         selection::test::artName);

} // namespace
