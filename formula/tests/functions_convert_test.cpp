/*
 * Checks the conversions between numbers, dates and texts under German conventions: comma as
 * decimal separator, dot for thousands and in dates. Formatting is covered by one table of calls
 * and expected texts, reading by valid texts and by a list of texts that must raise EConvertError.
 * The remaining tests separate functions that raise on bad input from casts that fall back to 0,
 * and check what is written into argument cells. Calls go through the helpers of FunctionsTest,
 * which pass arguments as writable cells.
 */
#include "formula/functions/datetimeutil.h"
#include "formula/tests/functions_fixture.h"

namespace formula::test {

namespace {

class ConvertFunctions : public FunctionsTest
{
};

// Adds the time to the day number as a fraction of a day: 10:30 adds 0.4375.
Variant when(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return Variant::fromDate(dt::encodeDate(y, mo, d) + dt::encodeTime(h, mi, s, 0));
}

TEST_F(ConvertFunctions, TextsByTable)
{
    // Some rows hide a rule. In "%1:s %0:s %s" an index also moves the running position, so the
    // last %s follows index 0 and takes argument 1 again. "%*d" takes its width 4 from the
    // arguments before the value 1. A value that rounds to zero loses its sign, so -0.004 prints
    // as 0,00. In IntToHex the digit count is a minimum, so -1 still prints all eight digits.
    struct Case
    {
        const char *func;
        std::vector<Variant> args;
        // Read as UTF-8, which the rows with € and März need. In date patterns mm means the month,
        // but the minutes when it follows the hour, and a slash prints as the date separator, here
        // a dot.
        const char *expected;
    } cases[] = {
        {"Format", {S("%d-%s"), I(3), S("x")}, "3-x"},
        {"Format", {S("%.3d|%-4d|%4d"), I(7), I(5), I(-5)}, "007|5   |  -5"},
        {"Format", {S("%5.2f"), D(2.5)}, " 2,50"},
        {"Format", {S("%n"), D(1234567.891)}, "1.234.567,89"},
        {"Format", {S("%x %.4X"), I(255), I(10)}, "FF 000A"},
        {"Format", {S("%1:s %0:s %s"), S("a"), S("b")}, "b a b"},
        {"Format", {S("%*d"), I(4), I(1)}, "   1"},
        {"Format", {S("%g"), D(0.1)}, "0,1"},
        {"Format", {S("%e"), D(1234.5)}, "1,23450000000000E+003"},
        {"Format", {S("100%% %s"), S("x")}, "100% x"},
        {"Format", {S("%.2s"), S("abc")}, "ab"},
        {"Format", {S("%d"), Variant::null()}, "0"}, // Null passes as 0
        {"FormatFloat", {S("0.00"), D(1234.5)}, "1234,50"},
        {"FormatFloat", {S("#,##0.00"), D(1234.5)}, "1.234,50"},
        {"FormatFloat", {S("#,##0.00"), D(-0.004)}, "0,00"},
        {"FormatFloat", {S("0.##"), D(2.5)}, "2,5"},
        {"FormatFloat", {S("0.##"), D(2)}, "2"},
        {"FormatFloat", {S("000"), D(7)}, "007"},
        {"FormatFloat", {S("0.00E+00"), D(1234.5)}, "1,23E+03"},
        {"FormatFloat", {S("0;(0);'null'"), D(-5)}, "(5)"},
        {"FormatFloat", {S("0;(0);'null'"), D(0)}, "null"},
        {"FormatFloat", {S("0.0 'Pkt.'"), D(12.25)}, "12,3 Pkt."},
        {"FormatFloat", {S("0"), D(2.5)}, "3"}, // halves away from zero in text output
        {"FormatCurr", {S("0.00"), Variant::fromCurrency(3.125)}, "3,13"},
        {"FloatToStr", {D(2.5)}, "2,5"},
        {"FloatToStr", {D(0.1 + 0.2)}, "0,3"},
        {"FloatToStr", {D(1e20)}, "1E20"},
        {"FloatToStr", {D(-1.5e-7)}, "-1,5E-7"},
        {"FloatToStr", {D(123456789012345.0)}, "123456789012345"},
        {"FloatToStrF", {D(1234.567), I(2), I(15), I(2)}, "1234,57"},
        {"FloatToStrF", {D(1234.567), I(3), I(15), I(1)}, "1.234,6"},
        {"FloatToStrF", {D(1234.567), I(4), I(15), I(2)}, "1.234,57 €"},
        {"FloatToStrF", {D(1234.567), I(1), I(4), I(2)}, "1,235E+03"},
        {"CurrToStr", {Variant::fromCurrency(2.5)}, "2,5"},
        {"IntToHex", {I(255), I(4)}, "00FF"},
        {"IntToHex", {I(-1), I(2)}, "FFFFFFFF"},
        {"IntToStr", {D(2.5)}, "2"},
        {"DateToStr", {when(2024, 12, 24, 10, 30)}, "24.12.2024"},
        {"TimeToStr", {when(2024, 12, 24, 10, 30)}, "10:30:00"},
        {"DateTimeToStr", {when(2024, 12, 24, 10, 30)}, "24.12.2024 10:30:00"},
        {"DateTimeToStr", {when(2024, 12, 24)}, "24.12.2024"},
        {"FormatDateTime", {S("dd.mm.yyyy hh:nn"), when(2024, 3, 5, 7, 8)}, "05.03.2024 07:08"},
        {"FormatDateTime", {S("dddd, d. mmmm yy"), when(2024, 3, 5)}, "Dienstag, 5. März 24"},
        {"FormatDateTime", {S("ddd mmm"), when(2024, 3, 5)}, "Di Mrz"},
        {"FormatDateTime", {S("h:mm 'Uhr'"), when(2024, 3, 5, 9, 41)}, "9:41 Uhr"},
        {"FormatDateTime", {S("yyyy/mm/dd"), when(2024, 3, 5)}, "2024.03.05"},
        {"FormatMaskText", {S("00/00/0000;0;_"), S("24122024")}, "24/12/2024"},
        {"FormatMaskText", {S(">LL-000;0;_"), S("ab12")}, "AB-12_"},
    };
    for (const Case &c : cases) {
        // The row is const but the call needs writable cells, so it works on a copy and the
        // failure message can still show the original.
        std::vector<Variant> args = c.args;
        // The message prints the first argument, so a row needs at least one.
        EXPECT_EQ(tryCall(c.func, args).toString(), QString::fromUtf8(c.expected))
            << c.func << " " << c.args[0].toString().toStdString();
    }
}

TEST_F(ConvertFunctions, ReadingTexts)
{
    // The dollar sign marks hexadecimal digits.
    EXPECT_EQ(call("StrToInt", {S("$FF")}).toInt(), 255);
    EXPECT_EQ(call("StrToInt", {S(" -12 ")}).toInt(), -12);
    EXPECT_DOUBLE_EQ(call("StrToFloat", {S("2,5")}).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(call("StrToDate", {S("24.12.2024")}).toDate(), dt::encodeDate(2024, 12, 24));
    // 18:00 is 18 / 24 = 0.75 of a day.
    EXPECT_DOUBLE_EQ(call("StrToDateTime", {S("24.12.2024 18:00")}).toDate(),
                     dt::encodeDate(2024, 12, 24) + 0.75);
    EXPECT_DOUBLE_EQ(call("StrToTime", {S("06:00:00")}).toDate(), 0.25);
    EXPECT_EQ(call("StrToCurr", {S("1,23456")}).type(), VarType::Currency);
    EXPECT_EQ(call("StrToIntDef", {S("abc"), I(7)}).toInt(), 7);
    EXPECT_EQ(call("StrToIntDef", {S("12"), I(7)}).toInt(), 12);

    // The near misses matter most: 99999999999 exceeds 32 bits, 2.5 uses the dot instead of the
    // comma, and 1.000,5 has a thousands separator, which is printed by Format but not accepted on
    // reading.
    const char *bad[][2] = {{"StrToInt", "abc"},         {"StrToInt", "99999999999"}, {"StrToInt", "1.5"},
                            {"StrToFloat", "2.5"},       {"StrToFloat", "1.000,5"},   {"StrToFloat", ""},
                            {"StrToDate", "31.02.2024"}, {"StrToDate", "x"},          {"StrToTime", "25:00"},
                            {"StrToCurr", "abc"}};
    for (auto &b : bad)
        EXPECT_THROW(call(b[0], {S(b[1])}), EConvertError) << b[0] << " " << b[1];
    // Three ways a pattern and its arguments can disagree: a text where a number is required, too
    // few arguments, and an unknown conversion letter.
    EXPECT_THROW(call("Format", {S("%d"), S("x")}), EConvertError);
    EXPECT_THROW(call("Format", {S("%d %d"), I(1)}), EConvertError);
    EXPECT_THROW(call("Format", {S("%q"), I(1)}), EConvertError);
}

TEST_F(ConvertFunctions, TextToFloatWritesOnlyOnSuccess)
{
    // The cells are text, target and kind. The result is 1 or 0 instead of an exception, so a
    // caller must look at it before using the target.
    std::vector<Variant> bad{S("1x"), S("keep"), I(0)};
    EXPECT_EQ(callWith("TextToFloat", bad).toInt(), 0);
    EXPECT_EQ(bad[1].toString(), "keep");

    std::vector<Variant> good{S("2"), S("keep"), I(0)};
    EXPECT_EQ(callWith("TextToFloat", good).toInt(), 1);
    // The target takes the type asked for by the third argument, even for a whole number: 0 gives
    // Double, 1 gives Currency.
    EXPECT_EQ(good[1].type(), VarType::Double);
    EXPECT_DOUBLE_EQ(good[1].toDouble(), 2.0);

    std::vector<Variant> curr{S("2,5"), I(0), I(1)};
    EXPECT_EQ(callWith("TextToFloat", curr).toInt(), 1);
    EXPECT_EQ(curr[1].type(), VarType::Currency);
}

TEST_F(ConvertFunctions, NonFiniteNumbersPrintAsWords)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(text("FloatToStr", {D(inf)}), "INF");
    EXPECT_EQ(text("Format", {S("%e|%f|%g"), D(-inf), D(inf), D(std::nan(""))}), "-INF|INF|NAN");
    EXPECT_EQ(text("FormatFloat", {S("0.00"), D(inf)}), "INF");
    // Trimmed because Str may put blanks in front of a number.
    EXPECT_EQ(text("Str", {D(inf)}).trimmed(), "INF");
}

TEST_F(ConvertFunctions, CastsNeverRaise)
{
    // The same text makes StrToInt raise; the cast answers 0.
    EXPECT_EQ(call("Integer", {S("abc")}).toInt(), 0);
    EXPECT_EQ(call("Integer", {Variant::null()}).toInt(), 0);
    EXPECT_EQ(call("Integer", {D(2.5)}).toInt(), 2);
    // 1e12 does not fit into 32 bits and gives 0 rather than a truncated number.
    EXPECT_EQ(call("Integer", {D(1e12)}).toInt(), 0);
    EXPECT_DOUBLE_EQ(call("Extended", {S("abc")}).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(call("Extended", {S("1,5")}).toDouble(), 1.5);
}

TEST_F(ConvertFunctions, FileDateStampsRoundTripAtTwoSeconds)
{
    Variant d = when(2024, 2, 29, 13, 45, 31);
    qint32 stamp = call("DateTimeToFileDate", {d}).toInt();
    // The high word packs years since 1980, month and day: 2024 gives 44, so 44 * 512 + 2 * 32 +
    // 29 = 22621. The shift is done unsigned because year offsets from 64 on set the top bit, and
    // a signed shift would drag it along.
    EXPECT_EQ(quint32(stamp) >> 16, (44u << 9) | (2u << 5) | 29u);
    // The stamp stores seconds in steps of two, so 31 comes back as 30.
    EXPECT_DOUBLE_EQ(call("FileDateToDateTime", {I(stamp)}).toDate(), when(2024, 2, 29, 13, 45, 30).toDate());
    // A stamp of 0 would mean month 0 and day 0, which is no date.
    EXPECT_THROW(call("FileDateToDateTime", {I(0)}), EConvertError);
}

} // namespace

} // namespace formula::test
