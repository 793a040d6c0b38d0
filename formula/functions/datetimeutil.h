#pragma once

// Date values of the formula language are doubles: days since 30.12.1899, the time of day as the fraction.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdint>

namespace formula::dt {

constexpr double msPerDay = 86400000.0;

QDate epoch();

// Throws std::invalid_argument for an impossible date or time.
double encodeDate(int year, int month, int day);
double encodeTime(int hour, int minute, int second, int msec);

bool tryEncodeDate(int year, int month, int day, double &out);

struct Parts
{
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 7; // 1 = Sunday ... 7 = Saturday
};

Parts decode(double value);

QDateTime toDateTime(double value);
double fromDateTime(const QDateTime &dt);
double fromDate(const QDate &d);
double fromTime(const QTime &t);

double now();
double today();
double timeOfDay();

double incMonth(double value, int months);
bool isLeapYear(int year);

// Date part and time part; the time part is always the positive fraction.
double datePart(double value);
double timePart(double value);
double combine(double datePortion, double timePortion);

// Packed FAT stamp: date in the high 16 bits, time (2 s resolution) in the low 16 bits.
int32_t toFileDate(double value);
bool fromFileDate(int32_t stamp, double &out);

} // namespace formula::dt
