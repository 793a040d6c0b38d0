/*
 * Checks the conversion between school grades, points from 0 to 15 and grade wording, and the
 * tests that decide which texts are acceptable. The functions take and return text, because
 * special entries such as "AT" or "E2" travel through the same fields as numbers. Input that
 * cannot be converted gives a fixed replacement instead of an error.
 */
#include <gtest/gtest.h>

#include "core/util/gradenotation.h"

namespace {

struct Case
{
    const char *input;
    const char *expected;
};

TEST(GradeNotation, NoteZuPunkte)
{
    // Points have two digits, so "3+" gives "09". Special marks come back in capitals, while an
    // unknown grade and empty text give "--".
    for (const Case &c :
         {Case{"3+", "09"}, Case{"1", "14"}, Case{"1+", "15"}, Case{"6", "00"}, Case{"5-", "01"},
          Case{"T1", "--"}, Case{"7", "--"}, Case{"", "--"}, Case{"at", "AT"}, Case{"e2", "E2"}}) {
        EXPECT_EQ(NoteZuPunkte(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
    }
}

TEST(GradeNotation, PunkteZuNote)
{
    // Not an exact inverse: one-digit points are accepted, and unknown points give empty text
    // rather than "--".
    for (const Case &c :
         {Case{"9", "3+"}, Case{"09", "3+"}, Case{"0", "6"}, Case{"00", "6"}, Case{"15", "1+"},
          Case{"--", "T1"}, Case{"16", ""}, Case{"", ""}, Case{"at", "AT"}}) {
        EXPECT_EQ(PunkteZuNote(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
    }
}

TEST(GradeNotation, NoteZuWorten)
{
    // The flag decides only whether plus or minus is spelled out. Marks are found in lower case
    // too; points such as "9" are not grades and give dashes.
    const struct
    {
        const char *note;
        bool tendency;
        const char *expected;
    } cases[] = {
        {"2-", true, "gut (minus)"},
        {"2-", false, "gut"},
        {"1+", true, "sehr gut (plus)"},
        {"6", true, "ungenügend"},
        {"E1", true, "mit besonderem Erfolg teilgenommen"},
        {"lm", false, "(kein Unterricht wegen Lehrermangel)"},
        {"9", true, "--------------------"},
        {"", false, "--------------------"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NoteZuWorten(QString::fromUtf8(c.note), c.tendency), QString::fromUtf8(c.expected))
            << c.note;
    }
}

TEST(GradeNotation, Checks)
{
    // The three checks differ on purpose-built rows: empty text is allowed as points and as grade
    // but is no point value, and "--" passes only as points.
    const struct
    {
        const char *text;
        bool gueltigePunktzahl;
        bool punktwert;
        bool gueltigeNote;
    } cases[] = {
        {"", true, false, true},    {"E2", true, true, true},   {"AT", true, false, true},
        {"--", true, false, false}, {"07", true, true, false},  {"16", false, false, false},
        {"3-", false, false, true}, {"nb", false, false, true}, {"x", false, false, false},
    };
    for (const auto &c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(IstGueltigePunktzahl(t), c.gueltigePunktzahl) << c.text;
        EXPECT_EQ(IstPunktwert(t), c.punktwert) << c.text;
        EXPECT_EQ(IstGueltigeNote(t), c.gueltigeNote) << c.text;
    }
}

TEST(GradeNotation, Numbers)
{
    // The whole text must be a decimal integer that fits an int. A real "-3" is returned by both,
    // so a negative result alone does not mean failure.
    const struct
    {
        const char *text;
        int orZero;
        int orMinusOne;
    } cases[] = {{"12", 12, 12}, {"-3", -3, -3},  {"", 0, -1},
                 {"1,5", 0, -1}, {"0x10", 0, -1}, {"99999999999", 0, -1}};
    for (const auto &c : cases) {
        EXPECT_EQ(ZahlOderNull(QString::fromUtf8(c.text)), c.orZero) << c.text;
        EXPECT_EQ(ZahlOderMinusEins(QString::fromUtf8(c.text)), c.orMinusOne) << c.text;
    }
    EXPECT_TRUE(IstDefizit(0));
    EXPECT_TRUE(IstDefizit(4));
    EXPECT_FALSE(IstDefizit(5));
    // Because -1 is no deficit, unreadable text read through ZahlOderMinusEins does not count as
    // one; through ZahlOderNull it would.
    EXPECT_FALSE(IstDefizit(-1));
}

} // namespace
