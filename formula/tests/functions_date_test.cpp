/*
 * Checks calendar arithmetic, the splitting and joining of dates and times, and the error classes
 * of logarithms and trigonometry. Dates are day numbers with the time of day as fraction, so
 * expected values are built as encodeDate plus a fraction. Functions with several results write
 * them into their argument cells; those tests keep the cells and use callWith. The group test
 * switches the date functions off and on in the registry that the fixture owns.
 */
#include "formula/functions/datetimeutil.h"
#include "formula/tests/functions_fixture.h"

namespace formula::test {

namespace {

Variant date(int y, int m, int d)
{
    return Variant::fromDate(dt::encodeDate(y, m, d));
}

class DateFunctions : public FunctionsTest
{
};

TEST_F(DateFunctions, IncMonthClampsToMonthEndsAndCrossesYears)
{
    struct Case
    {
        // The start date, the months to add, then the expected date. The day is cut to the length
        // of the target month: 31 August plus 1 gives 30 September, and 29 February 2024 plus 12
        // gives 28 February 2025.
        int y, m, d, shift, ey, em, ed;
    } cases[] = {
        {2024, 1, 31, 1, 2024, 2, 29},    // leap year
        {2023, 1, 31, 1, 2023, 2, 28},    // common year
        {2024, 3, 31, -1, 2024, 2, 29},   // backwards
        {2024, 12, 15, 1, 2025, 1, 15},   // into the next year
        {2024, 1, 15, -13, 2022, 12, 15}, // more than a year back
        {2024, 8, 31, 1, 2024, 9, 30},    {2024, 2, 29, 12, 2025, 2, 28},
    };
    for (const Case &c : cases) {
        Variant r = call("IncMonth", {date(c.y, c.m, c.d), I(c.shift)});
        EXPECT_DOUBLE_EQ(r.toDate(), dt::encodeDate(c.ey, c.em, c.ed))
            << c.y << "-" << c.m << "-" << c.d << " " << c.shift;
    }
    // The time of day survives the shift.
    Variant withTime = Variant::fromDate(dt::encodeDate(2024, 1, 31) + 0.75);
    EXPECT_DOUBLE_EQ(call("IncMonth", {withTime, I(1)}).toDate(), dt::encodeDate(2024, 2, 29) + 0.75);
}

TEST_F(DateFunctions, ExtractsAndDayOfWeek)
{
    // Days count from Sunday as 1, so Monday is 2 and the Sunday below is 1.
    EXPECT_EQ(call("DAYOFWEEK", {date(2024, 1, 1)}).toInt(), 2); // a Monday
    EXPECT_EQ(call("DAYOFWEEK", {date(2023, 12, 31)}).toInt(), 1);
    EXPECT_EQ(call("EXTRACTYEAR", {date(2023, 12, 31)}).toInt(), 2023);
    EXPECT_EQ(call("EXTRACTMONTH", {date(2023, 12, 31)}).toInt(), 12);
    EXPECT_EQ(call("EXTRACTDAY", {date(2023, 12, 31)}).toInt(), 31);
    // This date is day 0 of the numbering.
    EXPECT_DOUBLE_EQ(call("ENCODEDATE", {I(1899), I(12), I(30)}).toDate(), 0.0);
    // 29 February lies between the two dates, so they are 2 days apart; in a common year it would
    // be 1.
    EXPECT_DOUBLE_EQ(call("ENCODEDATE", {I(2024), I(3), I(1)}).toDate() -
                         call("ENCODEDATE", {I(2024), I(2), I(28)}).toDate(),
                     2.0);
    // Full centuries are leap years only when divisible by 400, which separates 1900 from 2000.
    EXPECT_EQ(call("IsLeapYear", {I(1900)}).toInt(), 0);
    EXPECT_EQ(call("IsLeapYear", {I(2000)}).toInt(), 1);
    EXPECT_EQ(call("IsLeapYear", {I(2024)}).toInt(), 1);
}

TEST_F(DateFunctions, ImpossibleDatesAndTimesRaise)
{
    EXPECT_THROW(call("ENCODEDATE", {I(2023), I(2), I(29)}), EConvertError);
    EXPECT_THROW(call("ENCODEDATE", {I(2024), I(13), I(1)}), EConvertError);
    EXPECT_THROW(call("ENCODEDATE", {I(2024), I(4), I(31)}), EConvertError);
    // Hours end at 23; midnight cannot be written as 24:00.
    EXPECT_THROW(call("EncodeTime", {I(24), I(0), I(0), I(0)}), EConvertError);
    EXPECT_THROW(call("EXTRACTDAY", {Variant::null()}), Exception);
    EXPECT_DOUBLE_EQ(call("EncodeTime", {I(18), I(0), I(0), I(0)}).toDate(), 0.75);
}

TEST_F(DateFunctions, DecodeWritesIntoItsArguments)
{
    // Half a day plus one second, which is 12:00:01. The cells after the date receive year, month
    // and day.
    std::vector<Variant> cells{Variant::fromDate(dt::encodeDate(2024, 2, 29) + 0.5 + 1.0 / 86400), I(0), I(0),
                               I(0)};
    Variant r = callWith("DecodeDate", cells);
    EXPECT_TRUE(r.isUncomputed()); // no result
    EXPECT_EQ(cells[1].toInt(), 2024);
    EXPECT_EQ(cells[2].toInt(), 2);
    EXPECT_EQ(cells[3].toInt(), 29);

    // DecodeTime needs one cell more, for the milliseconds.
    std::vector<Variant> t{cells[0], I(0), I(0), I(0), I(0)};
    callWith("DecodeTime", t);
    EXPECT_EQ(t[1].toInt(), 12);
    EXPECT_EQ(t[2].toInt(), 0);
    EXPECT_EQ(t[3].toInt(), 1);
    EXPECT_EQ(t[4].toInt(), 0);

    // A time a hair below midnight rounds to the next day, not to 24:00.
    std::vector<Variant> late{Variant::fromDate(dt::encodeDate(2024, 12, 31) + 0.9999999999), I(0), I(0),
                              I(0)};
    // The value lies about 9 microseconds before midnight. Date and time must be rounded together,
    // or the date would stay on 31 December while the time wraps to 0:00.
    callWith("DecodeDate", late);
    EXPECT_EQ(late[1].toInt(), 2025);
    EXPECT_EQ(late[3].toInt(), 1);
}

TEST_F(DateFunctions, ReplaceDateAndTimeChangeTheFirstArgument)
{
    // Only the day part is replaced: 0.25, or 6:00, stays with the new date.
    std::vector<Variant> a{Variant::fromDate(dt::encodeDate(2020, 5, 5) + 0.25), date(2024, 12, 24)};
    callWith("ReplaceDate", a);
    EXPECT_DOUBLE_EQ(a[0].toDate(), dt::encodeDate(2024, 12, 24) + 0.25);

    // The reverse case: the date inside the second argument, 1 January 2000, is ignored.
    std::vector<Variant> b{date(2024, 12, 24), Variant::fromDate(dt::encodeDate(2000, 1, 1) + 0.5)};
    callWith("ReplaceTime", b);
    EXPECT_DOUBLE_EQ(b[0].toDate(), dt::encodeDate(2024, 12, 24) + 0.5);
}

TEST_F(DateFunctions, DateGroupSwitchesOffAndOnAgain)
{
    // GoogleTest builds a new fixture for each test, so the missing group does not affect the
    // others.
    reg.SetDateFuncs(false);
    EXPECT_EQ(reg.RegFuncs().Find("DATE"), nullptr);
    EXPECT_EQ(reg.RegFuncs().Find("IncMonth"), nullptr);
    EXPECT_NE(reg.RegFuncs().Find("SIN"), nullptr); // other groups stay
    reg.SetDateFuncs(true);
    // Switching on twice must not register the functions a second time.
    int count = reg.RegFuncs().Count();
    reg.SetDateFuncs(true);
    EXPECT_EQ(reg.RegFuncs().Count(), count);
    // Found in lower case too, so lookup ignores case. The ASSERT guards the call that follows.
    ASSERT_NE(reg.RegFuncs().Find("date"), nullptr);
    EXPECT_DOUBLE_EQ(call("DATE").toDate(), dt::today());
}

TEST_F(DateFunctions, LogarithmsAndTrigonometryDomainErrors)
{
    EXPECT_DOUBLE_EQ(call("LG", {I(1000)}).toDouble(), 3.0);
    // LOG has base 2, since 2 to the power of 3 is 8; LG above has base 10.
    EXPECT_DOUBLE_EQ(call("LOG", {I(8)}).toDouble(), 3.0);
    // Zero and negative numbers are told apart: at 0 the logarithm has a pole, below it no real
    // value.
    EXPECT_THROW(call("LN", {I(0)}), EZeroDivide);
    EXPECT_THROW(call("LN", {I(-1)}), EInvalidOp);
    EXPECT_THROW(call("ASIN", {I(2)}), EInvalidOp);
    EXPECT_THROW(call("EXP", {I(100000)}), EOverflow);
    EXPECT_THROW(call("COTAN", {I(0)}), EZeroDivide);
    EXPECT_THROW(call("SIN", {S("abc")}), Exception);
}

} // namespace

} // namespace formula::test
