// Group 1: date functions.

#include <stdexcept>

#include "formula/functions/builtins.h"
#include "formula/functions/datetimeutil.h"
#include "formula/parsererrors.h"

namespace formula::fn {

namespace {

// Decodes argument i and turns the std::invalid_argument of the dt layer into the parser's
// conversion error. The catch branch returns no value, so raiseConvert() has to leave by throwing.
dt::Parts decodeArg(const Call &c, int i)
{
    try {
        return dt::decode(c.arg(i).toDate());
    } catch (const std::invalid_argument &e) {
        raiseConvert(QString::fromStdString(e.what()));
    }
}

// Uses the variant of the encoder that reports failure by its return value, so no try block is
// needed to raise the conversion error.
double encode(int y, int m, int d)
{
    double v = 0;
    if (!dt::tryEncodeDate(y, m, d, v))
        raiseConvert(QStringLiteral("Invalid argument to date encode"));
    return v;
}

void fDate(const Call &c)
{
    c.result(Variant::fromDate(dt::today()));
}
// Takes year, month, day in this order; 1900, 1, 1 gives 2.0, two days after the epoch of
// 30.12.1899.
void fEncodeDate(const Call &c)
{
    c.result(Variant::fromDate(encode(c.toInt(0), c.toInt(1), c.toInt(2))));
}
// Counts from 1 for Sunday to 7 for Saturday, not from Qt's Monday.
void fDayOfWeek(const Call &c)
{
    c.result(Variant::fromWord(quint16(decodeArg(c, 0).dayOfWeek)));
}
void fExtractDay(const Call &c)
{
    c.result(Variant::fromWord(quint16(decodeArg(c, 0).day)));
}
void fExtractMonth(const Call &c)
{
    c.result(Variant::fromWord(quint16(decodeArg(c, 0).month)));
}
void fExtractYear(const Call &c)
{
    c.result(Variant::fromWord(quint16(decodeArg(c, 0).year)));
}
// Hands its values back through arguments 1 to 3 and sets no result. The date is decoded
// completely before the first write, so a failing date leaves the outputs untouched.
void fDecodeDate(const Call &c)
{
    dt::Parts p = decodeArg(c, 0);
    c.arg(1) = Variant::fromWord(quint16(p.year));
    c.arg(2) = Variant::fromWord(quint16(p.month));
    c.arg(3) = Variant::fromWord(quint16(p.day));
}
// Works like fDecodeDate, with four outputs. The fields come from a value rounded to whole
// milliseconds, so 0.25 gives 6, 0, 0, 0.
void fDecodeTime(const Call &c)
{
    dt::Parts p = decodeArg(c, 0);
    c.arg(1) = Variant::fromWord(quint16(p.hour));
    c.arg(2) = Variant::fromWord(quint16(p.minute));
    c.arg(3) = Variant::fromWord(quint16(p.second));
    c.arg(4) = Variant::fromWord(quint16(p.msec));
}
void fEncodeTime(const Call &c)
{
    // Keeps the low 16 bits, as a Word parameter would: 65541 becomes 5, while -1 becomes 65535
    // and is then refused by the range check in encodeTime().
    int h = c.toInt(0) & 0xFFFF, m = c.toInt(1) & 0xFFFF, s = c.toInt(2) & 0xFFFF, ms = c.toInt(3) & 0xFFFF;
    try {
        c.result(Variant::fromDate(dt::encodeTime(h, m, s, ms)));
    } catch (const std::invalid_argument &e) {
        raiseConvert(QString::fromStdString(e.what()));
    }
}
void fIncMonth(const Call &c)
{
    // Both arguments are read outside the try block, so it translates the errors of the month
    // arithmetic alone.
    double d = c.arg(0).toDate();
    int months = c.toInt(1);
    try {
        c.result(Variant::fromDate(dt::incMonth(d, months)));
    } catch (const std::invalid_argument &e) {
        raiseConvert(QString::fromStdString(e.what()));
    }
}
void fIsLeapYear(const Call &c)
{
    // The year is cut to 16 bits before the test, so -4 is tested as 65532.
    c.result(typedResult(PT::Boolean, dt::isLeapYear(c.toInt(0) & 0xFFFF) ? 1 : 0));
}
void fNow(const Call &c)
{
    c.result(Variant::fromDate(dt::now()));
}
void fTime(const Call &c)
{
    c.result(Variant::fromDate(dt::timeOfDay()));
}
// Changes argument 0 in place and sets no result. The date comes from argument 1 and the time
// stays: 10.25 with 20.5 becomes 20.25.
void fReplaceDate(const Call &c)
{
    double target = c.arg(0).toDate(), source = c.arg(1).toDate();
    c.arg(0) = Variant::fromDate(dt::combine(source, dt::timePart(target)));
}
// The mirror image of fReplaceDate: the date of argument 0 stays and the time comes from argument
// 1, so 10.25 with 20.5 becomes 10.5.
void fReplaceTime(const Call &c)
{
    double target = c.arg(0).toDate(), source = c.arg(1).toDate();
    c.arg(0) = Variant::fromDate(dt::combine(target, dt::timePart(source)));
}

} // namespace

const std::vector<Entry> &dateEntries()
{
    // Entries marked Reg::Typed also list parameter and result types. The four that write into
    // their arguments, DecodeDate, DecodeTime, ReplaceDate and ReplaceTime, name no registration
    // kind and take the default of Entry.
    static const std::vector<Entry> entries = {
        {"DATE", fDate, 0, "Returns current date", Cat::Date, Reg::AddFunc},
        {"ENCODEDATE", fEncodeDate, 3, "Returns Date for the YY, MM, DD", Cat::Date, Reg::AddFunc},
        {"DAYOFWEEK", fDayOfWeek, 1, "Returns day of the week for the date in D", Cat::Date, Reg::AddFunc},
        {"EXTRACTDAY", fExtractDay, 1, "Returns day value of the date in D", Cat::Date, Reg::AddFunc},
        {"EXTRACTMONTH", fExtractMonth, 1, "Returns month value of the date in D", Cat::Date, Reg::AddFunc},
        {"EXTRACTYEAR", fExtractYear, 1, "Returns year value of the date in D", Cat::Date, Reg::AddFunc},
        {"DecodeDate", fDecodeDate, 4, "Returns Year, Month, and Day values for a TDateTime value",
         Cat::Date},
        {"DecodeTime", fDecodeTime, 5,
         "Breaks a TDateTime value into hours, minutes, seconds, and milliseconds", Cat::Date},
        {"EncodeTime",
         fEncodeTime,
         4,
         "Returns a TDateTime value for a specified Hour, Min, Sec, and MSec",
         Cat::Date,
         Reg::Typed,
         {PT::Word, PT::Word, PT::Word, PT::Word},
         PT::ParserType},
        {"IncMonth",
         fIncMonth,
         2,
         "Returns a date shifted by a specified number of months",
         Cat::Date,
         Reg::Typed,
         {PT::ParserType, PT::Integer},
         PT::ParserType},
        {"IsLeapYear",
         fIsLeapYear,
         1,
         "Indicates whether a specified year is a leap year",
         Cat::Date,
         Reg::Typed,
         {PT::Word},
         PT::Boolean},
        {"Now",
         fNow,
         0,
         "Returns the current date and time",
         Cat::Date,
         Reg::Typed,
         {PT::Void},
         PT::ParserType},
        {"Time", fTime, 0, "Returns the current time", Cat::Date, Reg::Typed, {PT::Void}, PT::ParserType},
        {"ReplaceDate", fReplaceDate, 2,
         "Replaces the date portion of a TDateTime value with a specified date", Cat::Date},
        {"ReplaceTime", fReplaceTime, 2,
         "Replaces the time portion of a TDateTime value with a specified time", Cat::Date},
    };
    return entries;
}

} // namespace formula::fn
