/*
 * Checks how Variant values convert, add, compare and share array data. The tests for conversion,
 * arithmetic and comparison loop over tables of cases and print debugText on failure, so that the
 * failing row can be recognised. Expected texts use a decimal comma and day.month.year dates. The
 * tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "formula/parsererrors.h"
#include "formula/variant.h"

using namespace formula;

TEST(Variant, ConversionsToNumbersAndText)
{
    struct Case
    {
        Variant value;
        const char *text;
        double number;
        bool truth;
    } cases[] = {
        {Variant(), "", 0, false},
        {Variant(true), "True", -1, true},
        {Variant(false), "False", 0, false},
        {Variant(qint32(-7)), "-7", -7, true},
        {Variant(2.5), "2,5", 2.5, true},
        {Variant(1e20), "1E20", 1e20, true},
        {Variant(0.00001), "1E-5", 0.00001, true},
        {Variant::fromCurrency(12.5), "12,5", 12.5, true},
        {Variant::fromCurrencyRaw(-1), "-0,0001", -0.0001, true},
        {Variant("3,25"), "3,25", 3.25, true},
        {Variant("true"), "true", 0, true},
        {Variant::fromDate(45650), "24.12.2024", 45650, true},
        {Variant::fromDate(45650.5), "24.12.2024 12:00:00", 45650.5, true},
        {Variant::fromByte(0), "0", 0, false},
        {Variant::fromWord(65535), "65535", 65535, true},
        {Variant::fromInt64(5000000000LL), "5000000000", 5e9, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.value.toString().toStdString(), c.text) << c.value.debugText().toStdString();
        EXPECT_EQ(c.value.toBool(), c.truth) << c.value.debugText().toStdString();
        // The text "true" is checked for its text and truth value alone; the 0 in its number
        // column is not compared.
        if (c.value.type() != VarType::String || c.value.rawString() != "true") {
            EXPECT_DOUBLE_EQ(c.value.toDouble(), c.number) << c.value.debugText().toStdString();
        }
    }
}

TEST(Variant, IntegerConversionRoundsTiesToEven)
{
    // Ties go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. The date 1.6 is no tie and
    // rounds up to 2.
    const std::pair<Variant, qint32> cases[] = {
        {Variant(2.5), 2}, {Variant(3.5), 4},   {Variant(-2.5), -2}, {Variant::fromCurrency(12.5), 12},
        {Variant("7"), 7}, {Variant(true), -1}, {Variant(), 0},      {Variant::fromDate(1.6), 2},
    };
    for (const auto &[v, expected] : cases)
        EXPECT_EQ(v.toInt(), expected) << v.debugText().toStdString();
    // Null refuses numbers and booleans, yet converts to an empty text.
    EXPECT_THROW(Variant::null().toInt(), EVariantTypeCastError);
    EXPECT_THROW(Variant("abc").toDouble(), EVariantTypeCastError);
    // 3e9 is a valid number above the 32-bit limit of 2147483647, hence an overflow error and not
    // a cast error.
    EXPECT_THROW(Variant(3e9).toInt(), EVariantOverflowError);
    EXPECT_THROW(Variant::null().toBool(), EVariantTypeCastError);
    EXPECT_EQ(Variant::null().toString(), "");
}

TEST(Variant, ArithmeticByOperandClasses)
{
    // The result type is checked along with the text, because it depends on both operands: two
    // texts are joined to "12", while a text and an integer are added as numbers. An integer sum
    // that no longer fits 32 bits becomes Double.
    struct Case
    {
        Variant a, b;
        VarType sumType;
        const char *sum;
    } cases[] = {
        {Variant(qint32(1)), Variant(qint32(2)), VarType::Integer, "3"},
        {Variant(qint32(2147483647)), Variant(qint32(1)), VarType::Double, "2147483648"},
        {Variant("1"), Variant("2"), VarType::String, "12"},
        {Variant("1"), Variant(qint32(2)), VarType::Double, "3"},
        {Variant(true), Variant(true), VarType::Double, "-2"},
        {Variant(), Variant(qint32(4)), VarType::Integer, "4"},
        {Variant(), Variant(), VarType::Empty, ""},
        {Variant::null(), Variant(qint32(4)), VarType::Null, ""},
        {Variant::fromCurrency(0.1), Variant(0.2), VarType::Currency, "0,3"},
        {Variant::fromDate(45650), Variant(qint32(7)), VarType::Date, "31.12.2024"},
        {Variant("a"), Variant(), VarType::String, "a"},
    };
    for (const auto &c : cases) {
        const Variant s = Variant::add(c.a, c.b);
        EXPECT_EQ(s.type(), c.sumType)
            << c.a.debugText().toStdString() << " + " << c.b.debugText().toStdString();
        EXPECT_EQ(s.toString().toStdString(), c.sum) << c.a.debugText().toStdString();
    }
    // The difference of two dates is a plain number of days, here 7.
    EXPECT_EQ(Variant::sub(Variant::fromDate(45657), Variant::fromDate(45650)).type(), VarType::Double);
    EXPECT_DOUBLE_EQ(Variant::mul(Variant::fromCurrency(1.5), Variant::fromCurrency(1.5)).toDouble(), 2.25);
    // Empty counts as zero, so this is 0 / 0.
    EXPECT_THROW(Variant::div(Variant(), Variant()), EZeroDivide);
    EXPECT_THROW(Variant::add(Variant("x"), Variant(qint32(1))), EVariantTypeCastError);
}

TEST(Variant, ComparisonRules)
{
    using O = Variant::Order;
    // Null equals itself and sorts below numbers, even -5. A text against a number compares by
    // value: as texts, "10" would come before "9".
    struct Case
    {
        Variant a, b;
        O order;
    } cases[] = {
        {Variant::null(), Variant::null(), O::Equal},
        {Variant::null(), Variant(qint32(-5)), O::Less},
        {Variant(qint32(0)), Variant::null(), O::Greater},
        {Variant(), Variant(), O::Equal},
        {Variant(), Variant(qint32(0)), O::Equal},
        {Variant(true), Variant(qint32(-1)), O::Equal},
        {Variant(true), Variant(qint32(1)), O::Less},
        {Variant("a"), Variant("B"), O::Greater}, // by character code, case matters
        {Variant("10"), Variant(qint32(9)), O::Greater},
        {Variant(false), Variant(true), O::Less},
        {Variant::fromCurrency(1), Variant(1.00001), O::Equal}, // currency class: four decimals
    };
    for (const auto &c : cases)
        EXPECT_EQ(int(Variant::compare(c.a, c.b)), int(c.order))
            << c.a.debugText().toStdString() << " vs " << c.b.debugText().toStdString();
}

TEST(Variant, ArraysCopyOnWrite)
{
    Variant a = Variant::createArray(VarType::Integer, {{1, 3}});
    Variant b = a;
    // Writing through b must detach it from the data shared with a, whose first element stays 0.
    b.array()->items[0] = Variant(qint32(5));
    EXPECT_EQ(a.array()->items[0].toInt(), 0);
    EXPECT_EQ(b.array()->items[0].toInt(), 5);
    EXPECT_EQ(a.typeCode(), 0x2003);
    EXPECT_THROW(a.toString(), EVariantTypeCastError);
    // 300 fits a Word but exceeds the Byte limit of 255.
    EXPECT_EQ(Variant(qint32(300)).castTo(VarType::Word).type(), VarType::Word);
    EXPECT_THROW(Variant(qint32(300)).castTo(VarType::Byte), EVariantOverflowError);
}
