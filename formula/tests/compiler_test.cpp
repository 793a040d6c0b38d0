/*
 * Compiles and runs formula texts and checks the value, its type or the reported error. Each text
 * goes through an Env, whose call operator sets the expression, evaluates it and turns a thrown
 * exception into an Outcome, so failures are compared as data. The tables run their cases through
 * one Env, so the same parser is reused after errors, and variables set on it stay available to
 * later cases.
 */
#include <gtest/gtest.h>

#include "core_helpers.h"

using namespace formula;
using namespace formula::testing;

namespace {

// The result is compared as a double, so a case says nothing about the result type; ResultKinds
// covers that.
struct ValueCase
{
    const char *text;
    double expected;
};

} // namespace

// Some cases separate two readings. In 2 * 7 MOD 4, MOD goes first: 7 MOD 4 = 3, times 2 is 6,
// where left to right would give 2. -2 ^ 2 is -4 because the power binds tighter than the sign.
TEST(Compiler, PrecedenceAndGrouping)
{
    Env env;
    // Shifts work on 32 bits: SHL 33 shifts by 33 - 32 = 1, and -1 SHR 28 fills with zeros and
    // leaves 15. DIV cuts its operands to integers, so 7.9 DIV 2 is 3. TRUE is -1 while a
    // comparison yields 1, hence TRUE = 1 is false. 2147483647 + 1 does not wrap around.
    const ValueCase cases[] = {
        {"1 + 2 * 3", 7},
        {"2 * 3 DIV 4", 0}, // DIV binds tighter than *
        {"2 * 7 MOD 4", 6},
        {"10 - 4 - 3", 3},
        {"8 / 4 / 2", 1},
        {"20 DIV 3 DIV 2", 3},
        {"2 + 3 = 5", 1},
        {"1 = 1 AND 2 = 2", 1},
        {"1 = 2 OR 3 = 3", 1},
        {"NOT 0 AND 1", 1},
        {"NOT (NOT 5)", 1},
        {"6 AND 3", 2},
        {"5 XOR 1", 4},
        {"1 SHL 33", 2},
        {"-1 SHR 28", 15},
        {"~0", -1},
        {"-2 ^ 2", -4},
        {"2 * -3", -6},
        {"5 - -2", 7},
        {"-(2 + 3) * 2", -10},
        {"(((4)))", 4},
        {"2 ^ 10", 1024},
        {"2 ^ 0.5 * 2 ^ 0.5", 2},
        {"4 ^ -1", 0.25},
        {"3 ^ 3", 27},
        {"10 * 1E-1", 1},
        {"1E3 / 4", 250},
        {"7 MOD 2.9", 1},
        {"-7 MOD 2", -1},
        {"-7 DIV 2", -3},
        {"7.9 DIV 2", 3},
        {"(2 < 3) + 1", 2},
        {"2 <= 2", 1},
        {"3 <> 3", 0},
        {"3 >= 4", 0},
        {"NOT 5", 0},
        {"TRUE = 1", 0},
        {"TRUE = -1", 1},
        {"NULL = NULL", 1},
        {"NULL < 0", 1},
        {"7 / 2", 3.5},
        {"2147483647 + 1", 2147483648.0},
        {"\"1\" + 2", 3},
        {"MAX(MIN(1, 2), 3)", 3},
        {"IIF(1 > 2, 10, 20)", 20},
        {"SUM(1, 2, 3) * 2", 12},
        {"ROUND(2.5) + ROUND(-2.5)", 0},
        {"%0 + %1 * %2", 7},
    };
    for (const ValueCase &c : cases) {
        // Every case gets the arguments 1, 2, 3, but only the last one uses them: 1 + 2 * 3 = 7.
        const Outcome o =
            env(QString::fromUtf8(c.text), {Variant(qint32(1)), Variant(qint32(2)), Variant(qint32(3))});
        // A text that does not evaluate ends the whole table, while a wrong value below lets the
        // remaining cases run.
        ASSERT_TRUE(o.ok) << c.text << ": " << o.message.toStdString();
        EXPECT_NEAR(o.value.toDouble(), c.expected, 1e-9) << c.text;
    }
}

// Two strings are joined by +, so "1" + "2" is "12", whereas "1" + 2 in the table above adds up to
// 3. SETOF(0, 3) sets bits 0 and 3: 1 + 8 = 9.
TEST(Compiler, ResultKinds)
{
    Env env;
    struct Case
    {
        const char *text;
        VarType type;
        // Numbers are turned into text with a decimal comma, so 7 / 2 reads "3,5".
        const char *asText;
    } cases[] = {
        {"\"1\" + \"2\"", VarType::String, "12"},
        {"2 < 3", VarType::Currency, "1"},
        {"3 * 4", VarType::Integer, "12"},
        {"7 / 2", VarType::Double, "3,5"},
        {"\"a\" + \"b,c\"", VarType::String, "ab,c"},
        {"\"x\"\"y\"", VarType::String, "x\"y"},
        {"SETOF(0, 3)", VarType::Integer, "9"},
        {"UNASSIGNED", VarType::Empty, ""},
    };
    for (const auto &c : cases) {
        const Outcome o = env(QString::fromUtf8(c.text));
        ASSERT_TRUE(o.ok) << c.text << ": " << o.message.toStdString();
        EXPECT_EQ(o.value.type(), c.type) << c.text;
        EXPECT_EQ(o.value.toString(), QString::fromUtf8(c.asText)) << c.text;
    }
}

// The message quotes the part that could not be compiled, not always the whole text: a chained
// power is refused from its second operand on, as "3 ^ 2".
TEST(Compiler, ExpressionErrors)
{
    Env env;
    struct Case
    {
        const char *text;
        const char *errorClass;
        const char *message;
        int row;
        // A plain expression reports row 2, column 1 wherever its error lies. In the script case,
        // column 11 of the second line is the semicolon after "2 +".
        int col;
    } cases[] = {
        {"2 ^ 3 ^ 2", "ESyntaxError", "Syntax error in expression:\r\n3 ^ 2", 2, 1},
        {"NOT NOT 1", "ESyntaxError", "Syntax error in expression:\r\nNOT 1", 2, 1},
        {"- -a", "ESyntaxError", "Syntax error in expression:\r\n-", 2, 1},
        {"1 +", "ESyntaxError", "Syntax error in expression:\r\n1 +", 2, 1},
        {"(1 + 2", "EMissMatchingBracket", "Missing brackets in expression. Expression: (1 + 2", 2, 1},
        {"MAX(1, 2", "EMissMatchingBracket", "Missing brackets in expression. Expression: MAX(1, 2", 2, 1},
        {"IIF(1, 2)", "EFuncParamsError", "Arguments mismatching IIF(1, 2)", 2, 1},
        {"%x + 1", "ESyntaxError", "Syntax error in expression:\r\n%x", 2, 1},
        {"%-1", "ESyntaxError", "Syntax error in expression:\r\n%", 2, 1},
        {"// nur ein Kommentar", "ESyntaxError", "Syntax error in expression:\r\n", 2, 1},
        {"RESULT := 1;\n  x := 2 +;", "ESyntaxError", "Syntax error in expression:\r\n2 +", 2, 11},
    };
    for (const auto &c : cases) {
        const Outcome o = env(QString::fromUtf8(c.text));
        ASSERT_FALSE(o.ok) << c.text;
        EXPECT_EQ(o.errorClass, QLatin1String(c.errorClass)) << c.text;
        EXPECT_EQ(o.message.toStdString(), std::string(c.message)) << c.text;
        EXPECT_EQ(o.row, c.row) << c.text;
        EXPECT_EQ(o.col, c.col) << c.text;
    }
}

// These texts compile and fail on evaluation. The / operator tells 1 / 0 from 0 / 0, though two
// unassigned operands count as a zero divide. 5 DIV 0.5 fails because the divisor is cut to 0.
TEST(Compiler, RuntimeErrorsOfOperators)
{
    Env env;
    struct Case
    {
        const char *text;
        const char *errorClass;
    } cases[] = {
        {"1 / 0", "EZeroDivide"},
        {"0 / 0", "EInvalidOp"},
        {"5 MOD 0", "EDivByZero"},
        {"5 DIV 0.5", "EDivByZero"},
        {"\"abc\" * 2", "EVariantTypeCastError"},
        {"NULL AND 1", "EVariantTypeCastError"},
        {"SQRT(-1)", "EInvalidOp"},
        {"UNASSIGNED / UNASSIGNED", "EZeroDivide"},
    };
    for (const auto &c : cases) {
        const Outcome o = env(QString::fromUtf8(c.text));
        ASSERT_FALSE(o.ok) << c.text;
        EXPECT_EQ(o.errorClass, QLatin1String(c.errorClass)) << c.text << " " << o.message.toStdString();
    }
}

TEST(Compiler, UndefinedNamesAndArguments)
{
    Env env;
    // Unknown names become undefined variables holding 0.
    Outcome o = env("a + b * 2");
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.value.toInt(), 0);
    EXPECT_EQ(env.parser->UndefVars().Names(), QStringList({"a", "b"}));
    // A function name without parentheses is read as a variable name.
    o = env("MAX + 1");
    ASSERT_TRUE(o.ok);
    // MAX is an undefined variable here, so the sum is 0 + 1.
    EXPECT_EQ(o.value.toInt(), 1);
    // %0 + %2 makes three argument cells; cell 2 keeps the byte 0 when not given.
    o = env("%0 + %2", {Variant(qint32(5)), Variant(qint32(6))});
    ASSERT_TRUE(o.ok);
    // The highest index decides the count, not the number of values passed; the 6 given for %1 is
    // simply unused.
    EXPECT_EQ(env.parser->ArgCount(), 3);
    EXPECT_EQ(o.value.toInt(), 5);
    // A comma inside a string literal does not split arguments.
    o = env("IIF(1, \"a,b\", \"c\")");
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.value.toString(), "a,b");
}

TEST(Compiler, ArraysRaiseTheirMessages)
{
    Env env;
    // The bounds are 0 to 2, so arr[3] is the first index past the end.
    env.parser->SetVariable("arr", Variant::createArray(VarType::Variant, {{0, 2}}));
    const Outcome set = env("arr[1] := 7; RESULT := arr[1] + arr[0]");
    ASSERT_TRUE(set.ok) << set.message.toStdString();
    // arr[0] was not assigned and adds nothing: 7 + 0.
    EXPECT_EQ(set.value.toInt(), 7);
    struct Case
    {
        const char *text;
        const char *message;
    } cases[] = {
        {"arr[3]", "Index in variant array is out of bounds: arr"},
        {"arr[1, 1]", "Returned variant array has dimensions that do not match required: arr"},
        {"x := 1; RESULT := x[0]", "Returned result is not a variant array: x"},
    };
    // arr is still set on the same parser, so these cases fail on their index or on x, not on an
    // unknown name.
    for (const auto &c : cases) {
        const Outcome o = env(QString::fromUtf8(c.text));
        ASSERT_FALSE(o.ok) << c.text;
        EXPECT_EQ(o.errorClass, "ESyntaxError");
        EXPECT_EQ(o.message.toStdString(), std::string(c.message));
    }
}
