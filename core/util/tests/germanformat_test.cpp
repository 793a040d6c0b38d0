/*
 * Checks how German dates, times and numbers are read from typed text and written back. The
 * parsers return success, store the value through a pointer and can fill in a German error
 * message; the text functions go the other way. The parameterised tests run once under a German
 * and once under the C default locale, and the fixture restores the earlier default afterwards. A
 * separate test compares the date texts with Qt's own formatting over many edge values.
 */
#include <QDateTime>
#include <QLocale>
#include <cmath>

#include <gtest/gtest.h>

#include "core/util/germanformat.h"

namespace {

// Runs each case under the machine locale the parameter names: the result must not depend on it.
class GermanFormat : public ::testing::TestWithParam<QLocale::Language>
{
protected:
    void SetUp() override
    {
        before = QLocale();
        // The C locale belongs to no country, so it is taken as it is; the others are combined
        // with Germany.
        QLocale::setDefault(GetParam() == QLocale::C ? QLocale::c() : QLocale(GetParam(), QLocale::Germany));
    }
    // The default locale is shared by the whole process and would otherwise leak into later tests.
    void TearDown() override { QLocale::setDefault(before); }
    QLocale before;
};

// A null date alone cannot tell the cases apart: empty text is valid and yields one, while
// rejected text yields no date. Hence the separate flag; expected is not read when valid is false.
struct DateCase
{
    const char *typed;
    QDate expected; // null: the empty date
    bool valid;
};

TEST_P(GermanFormat, DatesAsTyped)
{
    // Two-digit years turn at 50: 49 becomes 2049 and 50 becomes 1950. Years of three digits, or
    // of four with leading zeros such as 0026, are refused. Without dots, six or eight digits are
    // split as day, month, year, so "011026" is 1 October 2026, and "31022014" fails because
    // February has no 31st. ISO and slash forms are refused.
    const DateCase cases[] = {
        {"01.10.26", QDate(2026, 10, 1), true},
        {"1.10.2026", QDate(2026, 10, 1), true},
        {"01.10.2026", QDate(2026, 10, 1), true},
        {" 1.1.49 ", QDate(2049, 1, 1), true},
        {"1.1.50", QDate(1950, 1, 1), true},
        {"31.12.99", QDate(1999, 12, 31), true},
        {"31022014", QDate(), false},
        {"28022014", QDate(2014, 2, 28), true},
        {"011026", QDate(2026, 10, 1), true},
        {"2026-10-01", QDate(), false},
        {"29.02.2024", QDate(2024, 2, 29), true},
        {"", QDate(), true},
        {"   ", QDate(), true},
        {"31.02.2026", QDate(), false},
        {"29.02.2025", QDate(), false},
        {"00.10.2026", QDate(), false},
        {"1.13.2026", QDate(), false},
        {"01.10.026", QDate(), false},
        {"01.10.0026", QDate(), false},
        {"10/1/2026", QDate(), false},
        {"morgen", QDate(), false},
        {"01.10.", QDate(), false},
    };
    for (const DateCase &c : cases) {
        // A start value that no case expects shows whether the parser wrote to d. Empty text must
        // replace it with the null date; rejected text must leave it alone.
        QDate d(1900, 1, 1);
        QString error;
        const bool ok = util::ParseGermanDate(QString::fromUtf8(c.typed), &d, &error);
        EXPECT_EQ(ok, c.valid) << c.typed;
        if (c.valid) {
            EXPECT_EQ(d, c.expected) << c.typed;
            EXPECT_TRUE(error.isEmpty()) << c.typed;
        } else {
            EXPECT_EQ(d, QDate(1900, 1, 1)) << c.typed << ": left as it was";
            // The message quotes the text as typed, without the blanks around it.
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.typed).trimmed())) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("kein gültiges Datum"))) << error.toStdString();
        }
    }
}

// Seconds may be left out when reading, and a date without a time means midnight. Writing mirrors
// this: midnight gives the date alone, any other time is written with seconds, so 9:05 becomes
// "09:05:00".
TEST_P(GermanFormat, DateTimesAndTheirText)
{
    QDateTime dt;
    ASSERT_TRUE(util::ParseGermanDateTime(QStringLiteral("01.10.26 14:30"), &dt));
    EXPECT_EQ(dt, QDateTime(QDate(2026, 10, 1), QTime(14, 30)));
    ASSERT_TRUE(util::ParseGermanDateTime(QStringLiteral("1.10.2026 08:05:09"), &dt));
    EXPECT_EQ(dt, QDateTime(QDate(2026, 10, 1), QTime(8, 5, 9)));
    EXPECT_FALSE(util::ParseGermanDateTime(QStringLiteral("2026-10-01T08:05:09"), &dt));
    ASSERT_TRUE(util::ParseGermanDateTime(QStringLiteral("1.10.2026"), &dt));
    EXPECT_EQ(dt, QDateTime(QDate(2026, 10, 1), QTime(0, 0)));
    QString error;
    // A bad hour fails the whole text; it does not fall back to the date.
    EXPECT_FALSE(util::ParseGermanDateTime(QStringLiteral("01.10.2026 25:00"), &dt, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(util::ParseGermanDateTime(QStringLiteral("31.02.2026 10:00"), &dt, &error));

    EXPECT_EQ(util::GermanDateText(QDate(2026, 10, 1)), QStringLiteral("01.10.2026"));
    EXPECT_EQ(util::GermanDateText(QDate()), QString());
    EXPECT_EQ(util::GermanDateTimeText(QDateTime(QDate(2026, 10, 1), QTime(0, 0))),
              QStringLiteral("01.10.2026"));
    EXPECT_EQ(util::GermanDateTimeText(QDateTime(QDate(2026, 10, 1), QTime(9, 5))),
              QStringLiteral("01.10.2026 09:05:00"));
}

// The texts written digit by digit against Qt's format parser, over the edges of every part.
TEST(GermanDateTexts, AreThoseOfTheFormatParser)
{
    // The years sit where the number of digits changes: 1 and 999 need leading zeros, 9999 and
    // 10000 lie on both sides of the fifth digit, and -5 adds a sign.
    const QDate days[] = {QDate(2026, 10, 1), QDate(1, 1, 1),      QDate(999, 12, 31), QDate(1000, 1, 1),
                          QDate(1899, 12, 30), QDate(2024, 2, 29), QDate(9999, 12, 31), QDate(10000, 1, 1),
                          QDate(-5, 3, 4)};
    // One millisecond after midnight is not midnight, so its text must show "00:00:00" although no
    // shown digit differs from zero.
    const QTime times[] = {QTime(0, 0), QTime(0, 0, 0, 1), QTime(9, 5), QTime(23, 59, 59, 999),
                           QTime(12, 0, 7)};
    for (const QDate &day : days) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(util::GermanDateText(day), day.toString(QStringLiteral("dd.MM.yyyy")));
        for (const QTime &time : times)
            for (const Qt::TimeSpec zone : {Qt::LocalTime, Qt::UTC}) {
                const QDateTime dt(day, time, zone);
                EXPECT_EQ(util::GermanDateTimeText(dt),
                          time == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                              : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
                    << time.toString(Qt::ISODateWithMs).toStdString();
            }
    }
    // An invalid date-time gives empty text, as an invalid date does.
    EXPECT_EQ(util::GermanDateTimeText(QDateTime()), QString());
}

// This check is looser than the parser, since it must accept each state on the way to a full date:
// nothing at all, "31." or "31.1". Refused is what further typing cannot repair, such as a wrong
// character, an empty part in "31..12" or a fifth year digit.
TEST_P(GermanFormat, PartialDatesWhileTyping)
{
    for (const char *t : {"", "3", "31", "31.", "31.1", "31.12.", "31.12.20", "31.12.2026", "311220"})
        EXPECT_TRUE(util::IsPartialGermanDate(QString::fromLatin1(t))) << t;
    for (const char *t : {"a", "31-12", "31.12.20266", "3,1", "31..12"})
        EXPECT_FALSE(util::IsPartialGermanDate(QString::fromLatin1(t))) << t;
}

struct NumberCase
{
    const char *typed;
    double expected;
    bool valid;
};

TEST_P(GermanFormat, NumbersWithDecimalComma)
{
    // A dot can group thousands or stand for the decimal comma. In "1.234,5" and "1.234.567" the
    // groups have three digits, so the dots are dropped; "2.5" is read as 2.5. "12.34,5" fails
    // because its group has two digits. A leading comma is allowed, a trailing one is not, and
    // exponents are refused.
    const NumberCase cases[] = {
        {"2,5", 2.5, true},    {"-2,5", -2.5, true},      {",5", 0.5, true},
        {"12", 12, true},      {"1.234,5", 1234.5, true}, {"1.234.567", 1234567, true},
        {"2.5", 2.5, true},    {" 3,25 ", 3.25, true},    {"2,5,1", 0, false},
        {"12.34,5", 0, false}, {"zwei", 0, false},        {"2,", 0, false},
        {"-", 0, false},       {"1e3", 0, false},
    };
    for (const NumberCase &c : cases) {
        double v = -99;
        QString error;
        const bool ok = util::ParseGermanNumber(QString::fromLatin1(c.typed), &v, nullptr, &error);
        EXPECT_EQ(ok, c.valid) << c.typed;
        if (c.valid)
            EXPECT_DOUBLE_EQ(v, c.expected) << c.typed;
        else
            EXPECT_TRUE(error.contains(QStringLiteral("keine gültige Zahl"))) << error.toStdString();
    }
    // Empty text is no error: the call succeeds, sets the flag and leaves v at 7. A caller must
    // look at the flag before using the value.
    bool empty = false;
    double v = 7;
    EXPECT_TRUE(util::ParseGermanNumber(QString(), &v, &empty));
    EXPECT_TRUE(empty);
    EXPECT_EQ(v, 7);

    EXPECT_EQ(util::GermanNumberText(2.5), QStringLiteral("2,5"));
    // No thousands dots are written, although the parser accepts them.
    EXPECT_EQ(util::GermanNumberText(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(util::GermanNumberText(-0.25), QStringLiteral("-0,25"));
    EXPECT_EQ(util::GermanNumberText(3), QStringLiteral("3"));
}

// The lambda supplies the last part of the test name, so a failure shows "German" or "C" instead
// of a running index.
INSTANTIATE_TEST_SUITE_P(Locales, GermanFormat, ::testing::Values(QLocale::German, QLocale::C),
                         [](const auto &info) { return info.param == QLocale::C ? "C" : "German"; });

} // namespace
