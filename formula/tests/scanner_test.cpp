/*
 * Tests the scanner that cuts a script into keywords and separators, and the free functions that
 * read constants, string literals, brackets and names. The scanner reports a token together with
 * the text lying between it and the previous one. Two helpers turn real and expected tokens into
 * strings of the same form, so whole scripts can be compared as lists.
 */
#include <gtest/gtest.h>

#include "formula/parsererrors.h"
#include "formula/parserscanner.h"

using namespace formula;

namespace {

// The EOF token is recorded too, since its text holds whatever follows the last separator.
QStringList tokens(const QStringList &script)
{
    TParserScanner sc;
    sc.Initialize(script);
    QStringList out;
    do {
        sc.NextToken();
        out << QStringLiteral("%1|%2").arg(int(sc.TokenID)).arg(sc.TextBetween);
    } while (sc.TokenID != TSTToken::tid_EOF);
    return out;
}

// Must build the same form as tokens(), or no comparison would match.
QString tok(TSTToken t, const QString &between)
{
    return QStringLiteral("%1|%2").arg(int(t)).arg(between);
}

} // namespace

TEST(Scanner, KeywordsOnlyOutsideStringsAndComments)
{
    using T = TSTToken;
    // Keywords count only as whole words, so ENDING is a name, yet "2END" splits after the digit.
    // An unclosed "{" hides everything up to the end of the script. A line break turns into a
    // blank, even inside a string.
    struct Case
    {
        QStringList script;
        QStringList expected;
    } cases[] = {
        {{"x := \"BEGIN\";"}, {tok(T::tid_EQ, "x"), tok(T::tid_SEMICOL, "\"BEGIN\""), tok(T::tid_EOF, "")}},
        {{"x := 1; // END here", "y := 2 { END"},
         {tok(T::tid_EQ, "x"), tok(T::tid_SEMICOL, "1"), tok(T::tid_EQ, "y"), tok(T::tid_EOF, "2")}},
        {{"ENDING := 1;"}, {tok(T::tid_EQ, "ENDING"), tok(T::tid_SEMICOL, "1"), tok(T::tid_EOF, "")}},
        {{"2END"}, {tok(T::tid_END, "2"), tok(T::tid_EOF, "")}},
        {{"end End"}, {tok(T::tid_END, ""), tok(T::tid_END, ""), tok(T::tid_EOF, "")}},
        {{"a * 2", "+ b"}, {tok(T::tid_EOF, "a * 2 + b")}},
        {{"s := \"a", "b\";"}, {tok(T::tid_EQ, "s"), tok(T::tid_SEMICOL, "\"a b\""), tok(T::tid_EOF, "")}},
        {{"x {c} := 1;"}, {tok(T::tid_EQ, "x"), tok(T::tid_SEMICOL, "1"), tok(T::tid_EOF, "")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tokens(c.script), c.expected) << c.script.join("/").toStdString();
}

TEST(Scanner, UnterminatedStringRaises)
{
    TParserScanner sc;
    sc.Initialize({"x := \"abc"});
    // The first token ends at ":=" and is fine. The open string is noticed only on the way to the
    // second one.
    sc.NextToken();
    try {
        sc.NextToken();
        FAIL() << "no error";
    } catch (const ESyntaxError &e) {
        EXPECT_EQ(e.message(), "The string exceeds the end of the script. Expression: ");
    }
}

TEST(Scanner, ReadConstant)
{
    // Whole numbers are Integer up to 2147483646, and 2147483647 already becomes Double. 1E3 is
    // whole and stays Integer, while 1E-2 does not. True counts as -1 and a date as its day
    // number. A decimal comma is refused here.
    struct Case
    {
        const char *text;
        bool ok;
        VarType type;
        double value;
    } cases[] = {
        {"1.5", true, VarType::Double, 1.5},
        {"1,5", false, VarType::Empty, 0},
        {"007", true, VarType::Integer, 7},
        {"1E3", true, VarType::Integer, 1000},
        {"2147483646", true, VarType::Integer, 2147483646.0},
        {"2147483647", true, VarType::Double, 2147483647.0},
        {"$FF", true, VarType::Integer, 255},
        {"$", false, VarType::Empty, 0},
        {"$123456789", false, VarType::Empty, 0},
        {"1E", false, VarType::Empty, 0},
        {"pi", true, VarType::Double, 3.141592653589793},
        {"-PI", true, VarType::Double, -3.141592653589793},
        {"true", true, VarType::Boolean, -1},
        {"Null", true, VarType::Null, 0},
        {"UNASSIGNED", true, VarType::Empty, 0},
        {"'24/12/2024'", true, VarType::Date, 45650},
        {"'24/12/2024 10:00'", false, VarType::Empty, 0},
        {" 12 ", true, VarType::Integer, 12},
        {"abc", false, VarType::Empty, 0},
        {"1E-2", true, VarType::Double, 0.01},
    };
    for (const Case &c : cases) {
        Variant v;
        const bool ok = ReadConstant(QString::fromUtf8(c.text), v);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (!ok || !c.ok)
            continue;
        EXPECT_EQ(v.type(), c.type) << c.text;
        // Null and Empty carry no number to compare.
        if (c.type != VarType::Null && c.type != VarType::Empty) {
            EXPECT_DOUBLE_EQ(v.toDouble(), c.value) << c.text;
        }
    }
}

TEST(Scanner, StringLiteralsAndBrackets)
{
    QString s;
    // A doubled quote stands for one quote in the text.
    EXPECT_TRUE(ReadStringLiteral("\"a\"\"b\"", s));
    EXPECT_EQ(s, "a\"b");
    // A single quote in the middle makes the literal invalid, and the earlier content of s is
    // cleared.
    EXPECT_FALSE(ReadStringLiteral("\"a\"b\"", s));
    EXPECT_TRUE(s.isEmpty());
    EXPECT_FALSE(IsStringLiteral("'x'"));
    // The bracket inside the string is not counted.
    EXPECT_TRUE(BracketsBalanced("f(\"(\")"));
    EXPECT_FALSE(BracketsBalanced("(a"));
    EXPECT_FALSE(BracketsBalanced("a)"));
    // The counts are equal, but a bracket closes before one has opened.
    EXPECT_FALSE(BracketsBalanced(")a("));
}

TEST(Scanner, NamesAndSearches)
{
    EXPECT_TRUE(IsValidName(QString::fromUtf8("Größe")));
    // Reserved words are no valid names, while RESULT below is allowed.
    EXPECT_FALSE(IsValidName("div"));
    EXPECT_FALSE(IsValidName("a-b"));
    EXPECT_FALSE(IsValidName("1a"));
    EXPECT_TRUE(IsValidName("RESULT"));
    // Positions count from 0. The quoted word is skipped, and in the next line "band" does not
    // match because only whole words do.
    EXPECT_EQ(FindWordOutsideStrings("\"and\" x AND y", "AND"), 8);
    EXPECT_EQ(FindWordOutsideStrings("band AND", "and"), 5);
    EXPECT_EQ(FindWordInCode("x // Alias", "Alias"), -1);
    Variant v;
    // Text that is no number leaves the value uncomputed.
    EXPECT_FALSE(TextToVariant("abc", v));
    EXPECT_TRUE(v.isUncomputed());
    // Unlike ReadConstant, this accepts a decimal comma.
    EXPECT_TRUE(TextToVariant("1,5", v));
    EXPECT_DOUBLE_EQ(v.toDouble(), 1.5);
}
