/*
 * Converts between day-count doubles and calendar fields, Qt date and time objects and packed file
 * stamps. Values are built by tryEncodeDate() and encodeTime() and taken apart by decode(), on
 * which toDateTime(), incMonth() and toFileDate() rest. Before the epoch the whole part counts
 * back while the fraction still runs forward within the day, so -1.25 is 29.12.1899 06:00;
 * combine() and decode() must agree on this. No state is kept between calls.
 */
#include "formula/functions/datetimeutil.h"

#include <cmath>
#include <stdexcept>

namespace formula::dt {

QDate epoch()
{
    return QDate(1899, 12, 30);
}

// Writes out only on success, so a caller's value survives an impossible date such as 31.02.
bool tryEncodeDate(int year, int month, int day, double &out)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    out = double(epoch().daysTo(QDate(year, month, day)));
    return true;
}

double encodeDate(int year, int month, int day)
{
    double v = 0;
    if (!tryEncodeDate(year, month, day, v))
        throw std::invalid_argument("Invalid argument to date encode");
    return v;
}

double encodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        throw std::invalid_argument("Invalid argument to time encode");
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / msPerDay;
}

double datePart(double value)
{
    return std::trunc(value);
}

double timePart(double value)
{
    return std::fabs(value - std::trunc(value));
}

double combine(double datePortion, double timePortion)
{
    double d = std::trunc(datePortion);
    double t = std::fabs(timePortion - std::trunc(timePortion));
    // For a negative day the time is subtracted to move away from zero: day -1 at 06:00 is -1.25,
    // not -0.75.
    return d >= 0 ? d + t : d - t;
}

Parts decode(double value)
{
    // NaN, infinity and huge values must be refused before the casts to integers below.
    if (!std::isfinite(value) || std::fabs(value) > 3e6)
        throw std::invalid_argument("Invalid date value");
    double days = std::trunc(value);
    auto ms = static_cast<int64_t>(std::llround(std::fabs(value - days) * msPerDay));
    // Rounding can fill up a whole day: 1.999999999999 gives 86400000 ms and becomes day 2, 00:00.
    // Negative values carry away from zero.
    if (ms >= int64_t(msPerDay)) {
        ms -= int64_t(msPerDay);
        days += value >= 0 ? 1 : -1;
    }
    Parts p;
    QDate d = epoch().addDays(static_cast<qint64>(days));
    p.year = d.year();
    p.month = d.month();
    p.day = d.day();
    p.dayOfWeek = d.dayOfWeek() % 7 + 1; // Qt: Monday 1 .. Sunday 7
    p.msec = int(ms % 1000);
    ms /= 1000;
    p.second = int(ms % 60);
    ms /= 60;
    p.minute = int(ms % 60);
    p.hour = int(ms / 60);
    return p;
}

QDateTime toDateTime(double value)
{
    Parts p = decode(value);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

double fromDate(const QDate &d)
{
    return double(epoch().daysTo(d));
}

double fromTime(const QTime &t)
{
    return t.msecsSinceStartOfDay() / msPerDay;
}

double fromDateTime(const QDateTime &dt)
{
    return combine(fromDate(dt.date()), fromTime(dt.time()));
}

double now()
{
    return fromDateTime(QDateTime::currentDateTime());
}

double today()
{
    return fromDate(QDate::currentDate());
}

double timeOfDay()
{
    return fromTime(QTime::currentTime());
}

bool isLeapYear(int year)
{
    return QDate::isLeapYear(year);
}

double incMonth(double value, int months)
{
    Parts p = decode(value);
    // Counts months from zero so that division splits them: January 2024 minus 1 is 24287, which
    // gives year 2023 and month 12.
    long total = long(p.year) * 12 + (p.month - 1) + months;
    int y = int(total / 12);
    int m = int(total % 12) + 1;
    if (m < 1) {
        m += 12;
        --y;
    }
    // A day beyond the target month's end falls back to its last day (31.01. + 1 -> 28./29.02.).
    int d = std::min(p.day, QDate(y, m, 1).daysInMonth());
    return combine(encodeDate(y, m, d), timePart(value));
}

int32_t toFileDate(double value)
{
    Parts p = decode(value);
    // The year has 7 bits, hence 1980 + 127 = 2107 as the upper limit.
    if (p.year < 1980 || p.year > 2107)
        return 0; // not representable in a FAT stamp
    uint32_t date = uint32_t(p.year - 1980) << 9 | uint32_t(p.month) << 5 | uint32_t(p.day);
    uint32_t time = uint32_t(p.hour) << 11 | uint32_t(p.minute) << 5 | uint32_t(p.second / 2);
    return int32_t(date << 16 | time);
}

bool fromFileDate(int32_t stamp, double &out)
{
    auto u = uint32_t(stamp);
    uint32_t date = u >> 16, time = u & 0xFFFF;
    int year = int(date >> 9) + 1980, month = int(date >> 5 & 15), day = int(date & 31);
    int hour = int(time >> 11), minute = int(time >> 5 & 63), second = int(time & 31) * 2;
    double d = 0;
    if (!tryEncodeDate(year, month, day, d) || hour > 23 || minute > 59 || second > 59)
        return false;
    // Plain addition is enough here because dates from 1980 on are positive.
    out = d + encodeTime(hour, minute, second, 0);
    return true;
}

} // namespace formula::dt
