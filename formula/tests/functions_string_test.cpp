/*
 * Checks text functions, variant arrays, variant casts and locked array memory. Two tables cover
 * the text functions: one compares results, the other compares an argument cell after the call,
 * since functions such as Delete and Insert work in place. Positions in texts count from 1. The
 * array tests pass one set of cells through several calls, so each step depends on the state the
 * previous one left.
 */
#include "formula/functions/memoryblocks.h"
#include "formula/tests/functions_fixture.h"

namespace formula::test {

namespace {

class StringFunctions : public FunctionsTest
{
};

TEST_F(StringFunctions, ResultsByTable)
{
    // Flags change what StringReplace does with aAa: 0 replaces the first match, 1 all exact
    // matches, 3 also those in other case. LastDelimiter returns the last position of any listed
    // character, here the dot at 9 and not the backslash at 7. Str writes a decimal point, while
    // Concat turns 2.5 into 2,5.
    struct Case
    {
        const char *func;
        std::vector<Variant> args;
        // Results are compared as text, so numeric ones are written as digits in quotes.
        const char *expected;
    } cases[] = {
        {"Copy", {S("abcdef"), I(2), I(3)}, "bcd"},
        {"Copy", {S("abc"), I(5), I(1)}, ""},   // start past the end
        {"Copy", {S("abc"), I(0), I(2)}, "ab"}, // start below 1 counts as 1
        {"Copy", {S("abc"), I(2), I(-1)}, ""},  // negative count
        {"Copy", {S("abc"), I(2), I(99)}, "bc"},
        {"Copy", {I(12345), D(2.5), I(2)}, "23"}, // numbers as text, position rounded to even
        {"Pos", {S("c"), S("abc")}, "3"},
        {"Pos", {S(""), S("abc")}, "0"},
        {"Pos", {S("x"), S("")}, "0"},
        {"StringReplace", {S("aAa"), S("a"), S("x"), I(3)}, "xxx"},
        {"StringReplace", {S("aAa"), S("a"), S("x"), I(1)}, "xAx"},
        {"StringReplace", {S("aAa"), S("a"), S("x"), I(0)}, "xAa"},
        {"StringReplace", {S("abc"), S(""), S("x"), I(1)}, "abc"},
        {"Trim", {S("\t a b \r\n")}, "a b"},
        {"TrimLeft", {S("  a ")}, "a "},
        {"TrimRight", {S("  a ")}, "  a"},
        {"UpperCase", {S("äbc")}, "äBC"}, // only A to Z
        {"AnsiUpperCase", {S("äbc")}, "ÄBC"},
        {"QuotedStr", {S("O'Neil")}, "'O''Neil'"},
        {"AnsiQuotedStr", {S("a\"b"), S("\"")}, "\"a\"\"b\""},
        {"Concat", {}, ""},
        {"Concat", {S("a"), I(1), D(2.5)}, "a12,5"},
        {"LastDelimiter", {S("\\."), S("c:\\a.b\\c.txt")}, "9"},
        {"LastDelimiter", {S("/"), S("abc")}, "0"},
        {"IsDelimiter", {S(";"), S("a;b"), I(2)}, "1"},
        {"IsDelimiter", {S(";"), S("a;b"), I(9)}, "0"},
        {"Length", {S("")}, "0"},
        {"Length", {S("Müller")}, "6"},
        {"CompareText", {S("abc"), S("ABD")}, "-1"},
        {"CompareStr", {S("a"), S("a")}, "0"},
        {"AdjustLineBreaks", {S("a\nb\rc\r\nd")}, "a\r\nb\r\nc\r\nd"},
        {"Str", {D(2.5), I(8), I(2)}, "    2.50"},
        {"Str", {D(2.5)}, " 2.50000000000000E+0000"},
        {"Str", {D(-2.5), I(0), I(1)}, "-2.5"},
    };
    for (const Case &c : cases) {
        // Copied because the call takes writable cells and the row is const.
        std::vector<Variant> args = c.args;
        EXPECT_EQ(tryCall(c.func, args).toString(), QString::fromUtf8(c.expected)) << c.func;
    }
}

TEST_F(StringFunctions, FunctionsThatWriteIntoTheirArguments)
{
    // Positions out of range are treated differently: Delete does nothing, while Insert moves them
    // to the nearest end. AnsiExtractQuotedStr returns the unquoted text and leaves the rest in
    // its argument: 'ab''c'd gives ab'c and leaves d. Without a closing quote it takes everything.
    struct Case
    {
        const char *func;
        std::vector<Variant> args;
        int changed;            // index of the argument written
        const char *afterwards; // its text afterwards
        // A row with nullptr also demands that the function leaves the result cell uncomputed.
        const char *result;     // the result, or nullptr for none
    } cases[] = {
        {"Delete", {S("abcd"), I(1), I(2)}, 0, "cd", nullptr},
        {"Delete", {S("abcd"), I(3), I(99)}, 0, "ab", nullptr},
        {"Delete", {S("abcd"), I(0), I(2)}, 0, "abcd", nullptr}, // position outside: nothing
        {"Delete", {S("abcd"), I(5), I(1)}, 0, "abcd", nullptr},
        {"Insert", {S("X"), S("abc"), I(2)}, 1, "aXbc", nullptr},
        {"Insert", {S("X"), S("abc"), I(0)}, 1, "Xabc", nullptr},
        {"Insert", {S("X"), S("abc"), I(99)}, 1, "abcX", nullptr},
        {"SetLength", {S("abcdef"), I(2)}, 0, "ab", nullptr},
        {"SetLength", {S("ab"), I(4)}, 0, "ab  ", nullptr},
        {"AnsiExtractQuotedStr", {S("'ab''c'd"), S("'")}, 0, "d", "ab'c"},
        {"AnsiExtractQuotedStr", {S("abc"), S("'")}, 0, "abc", ""},
        {"AnsiExtractQuotedStr", {S("'open"), S("'")}, 0, "", "open"},
        {"AnsiExtractQuotedStr", {S("'x'"), S("")}, 0, "'x'", ""},
    };
    for (const Case &c : cases) {
        std::vector<Variant> args = c.args;
        Variant r = tryCall(c.func, args);
        // Checked separately from the result, because the written cell is not always the first:
        // Insert changes its second argument.
        EXPECT_EQ(args[size_t(c.changed)].toString(), QString::fromUtf8(c.afterwards)) << c.func;
        if (c.result)
            EXPECT_EQ(r.toString(), QString::fromUtf8(c.result)) << c.func;
        else
            EXPECT_TRUE(r.isUncomputed()) << c.func;
    }
}

TEST_F(StringFunctions, VariantArrays)
{
    // Lower bound, upper bound and element type, so this array has three elements, 0 to 2.
    Variant a = call("VarArrayCreate", {I(0), I(2), I(12)});
    ASSERT_TRUE(a.isArray());
    EXPECT_EQ(call("VarArrayHighBound", {a, I(1)}).toInt(), 2);
    EXPECT_EQ(call("VarArrayLowBound", {a, I(1)}).toInt(), 0);
    EXPECT_EQ(call("VarArrayDimCount", {a}).toInt(), 1);
    // Bounds without a type code give Null instead of an error.
    EXPECT_TRUE(call("VarArrayCreate", {I(0), I(2)}).isNull());
    // Dimensions count from 1, and this array has just one.
    EXPECT_THROW(call("VarArrayHighBound", {a, I(2)}), EVariantError);
    EXPECT_THROW(call("VarArrayHighBound", {I(1), I(1)}), EVariantError);

    // Two pairs of bounds, 1 to 2 and 0 to 1, followed by the element type. An odd number of
    // arguments is therefore the valid form.
    Variant grid = call("VarArrayCreate", {I(1), I(2), I(0), I(1), I(3)});
    EXPECT_EQ(call("VarArrayDimCount", {grid}).toInt(), 2);
    EXPECT_EQ(call("VarArrayLowBound", {grid, I(1)}).toInt(), 1);

    // Redim keeps the elements that still fit.
    std::vector<Variant> cells{call("VarArrayOf", {I(1), S("x"), D(2.5)}), I(3)};
    // The second cell is the new upper bound, not a count: 3 makes four elements, and the added
    // one is empty.
    callWith("VarArrayRedim", cells);
    ASSERT_EQ(cells[0].array()->items.size(), 4u);
    EXPECT_EQ(cells[0].array()->items[1].toString(), "x");
    EXPECT_TRUE(cells[0].array()->items[3].isEmpty());
    // Shrinking to upper bound 0 leaves one element.
    cells[1] = I(0);
    callWith("VarArrayRedim", cells);
    EXPECT_EQ(cells[0].array()->items.size(), 1u);
    // The array flag 0x2000 combined with element type 12, the code given to VarArrayCreate above.
    EXPECT_EQ(call("VarType", {cells[0]}).toInt(), 0x200C);
    EXPECT_EQ(call("Length", {S("abc")}).toInt(), 3);
}

TEST_F(StringFunctions, VariantKindsAndCasts)
{
    EXPECT_EQ(call("VarType", {S("a")}).toInt(), 0x0102);
    EXPECT_EQ(call("VarType", {I(1)}).toInt(), 3);
    EXPECT_EQ(call("VarType", {Variant::null()}).toInt(), 1);
    EXPECT_EQ(call("VarIsNull", {Variant::null()}).toInt(), 1);
    EXPECT_EQ(call("VarIsEmpty", {Variant()}).toInt(), 1);
    EXPECT_EQ(call("VarToStr", {Variant::null()}).toString(), "");
    EXPECT_EQ(call("VarAsType", {S("42"), I(3)}).type(), VarType::Integer);

    // Target, source and type code. The result goes into the first cell, so the call itself
    // returns nothing.
    std::vector<Variant> cast{I(0), S("2,5"), I(5)};
    EXPECT_TRUE(callWith("VarCast", cast).isUncomputed());
    EXPECT_EQ(cast[0].type(), VarType::Double);
    EXPECT_DOUBLE_EQ(cast[0].toDouble(), 2.5);

    std::vector<Variant> copy{I(0), S("abc")};
    callWith("VarCopy", copy);
    EXPECT_EQ(copy[0].toString(), "abc");
    // Clears the first cell; the second is merely passed along from the copy.
    callWith("VarClear", copy);
    EXPECT_TRUE(copy[0].isEmpty());
    EXPECT_EQ(call("VarFromDateTime", {D(1.5)}).type(), VarType::Date);
}

TEST_F(StringFunctions, LockedArrayDataCanBeChangedAndIsWrittenBack)
{
    std::vector<Variant> cells{call("VarArrayCreate", {I(0), I(3), I(17)})}; // four bytes
    // The address is an ordinary 32-bit integer, so scripts can add offsets to it.
    qint32 address = callWith("VarArrayLock", cells).toInt();
    ASSERT_NE(address, 0);
    // Starts at offset 1 and fills two bytes, which are elements 1 and 2.
    call("FillChar", {I(address + 1), I(2), I(7)});
    // Offset 2 plus 3 bytes ends at 5, but the block has 4. Element 3 is still 0 below, so the
    // refused call did not write the part that would have fitted.
    EXPECT_THROW(call("FillChar", {I(address + 2), I(3), I(7)}), ERangeError); // runs past the block
    // Unlocking copies the block back into the elements, so the changes are checked only after it.
    callWith("VarArrayUnlock", cells);
    const auto &items = cells[0].array()->items;
    EXPECT_EQ(items[0].toInt(), 0);
    EXPECT_EQ(items[1].toInt(), 7);
    EXPECT_EQ(items[2].toInt(), 7);
    EXPECT_EQ(items[3].toInt(), 0);
    // The lock's block is gone with the unlock.
    EXPECT_THROW(call("FillChar", {I(address), I(1), I(0)}), ERangeError);
    // The lock has already been released, so a second unlock has nothing to write back and raises.
    EXPECT_THROW(callWith("VarArrayUnlock", cells), EVariantError);
}

} // namespace

} // namespace formula::test
