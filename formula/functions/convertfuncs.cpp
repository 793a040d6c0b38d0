// Group 6: conversion functions (German number and date formats of the program).

#include <stdexcept>

#include "formula/functions/builtins.h"
#include "formula/functions/datetimeutil.h"
#include "formula/functions/textformat.h"
#include "formula/parsererrors.h"

namespace formula::fn {

namespace {

Variant str(QString s)
{
    return Variant(std::move(s));
}

// Runs a text-format helper and turns its failure into the conversion error of the script.
template <typename F> auto convert(F &&f) -> decltype(f())
{
    // Only std::invalid_argument is translated; other exceptions pass through unchanged.
    // raiseConvert does not return, so the catch branch needs no value of its own, whatever type f
    // gives.
    try {
        return f();
    } catch (const std::invalid_argument &e) {
        raiseConvert(QString::fromStdString(e.what()));
    }
}

// Builds one entry per argument from start onwards, in call order. With start 1, argument 1
// becomes entry 0, so the pattern itself is left out of the list.
QList<fmt::FormatArg> formatArgs(const Call &c, int start)
{
    QList<fmt::FormatArg> out;
    for (int i = start; i < c.count(); ++i) {
        const Variant &v = c.arg(i);
        fmt::FormatArg a;
        switch (v.type()) {
        case VarType::SmallInt:
        case VarType::Integer:
        case VarType::ShortInt:
            a.kind = fmt::FormatArg::Int;
            a.i = v.toInt();
            break;
        case VarType::Single:
        case VarType::Double:
        // A date goes in as its plain floating value, so a pattern sees a number here and not a
        // formatted date.
        case VarType::Date:
            a.kind = fmt::FormatArg::Float;
            a.f = v.toDouble();
            break;
        // Currency shares the field f with the floating kinds, already scaled to units (raw 12345
        // becomes 1.2345). Only the kind tells the formatter which of the two it has.
        case VarType::Currency:
            a.kind = fmt::FormatArg::Currency;
            a.f = v.toDouble();
            break;
        case VarType::Boolean:
            a.kind = fmt::FormatArg::Bool;
            a.i = v.rawBool() ? 1 : 0;
            break;
        case VarType::String:
            a.kind = fmt::FormatArg::String;
            a.s = v.rawString();
            break;
        default: // byte, word, Null, Unassigned, arrays pass as the integer 0
            a.kind = fmt::FormatArg::Int;
            a.i = 0;
            break;
        }
        // Appended for every type, including those that fall to the default branch; skipping one
        // would shift the later arguments against the pattern.
        out << a;
    }
    return out;
}

void fDateTimeToFileDate(const Call &c)
{
    // The argument is converted before the lambda runs, so convert wraps only the date helper. The
    // other date functions below keep the same split.
    double d = c.arg(0).toDate();
    c.result(Variant(convert([&] { return dt::toFileDate(d); })));
}
void fFileDateToDateTime(const Call &c)
{
    double d = 0;
    // fromFileDate reports failure by returning false and not by throwing, so the conversion error
    // is raised by hand. d is used only after success.
    if (!dt::fromFileDate(c.toInt(0), d))
        raiseConvert(QStringLiteral("Invalid argument to date encode"));
    c.result(Variant::fromDate(d));
}
void fCurrToStr(const Call &c)
{
    // The raw currency value counts ten-thousandths. Dividing by 10000.0 and not by an integer
    // keeps the fraction: raw 12345 gives 1.2345.
    c.result(str(fmt::currToStr(c.arg(0).toCurrencyRaw() / 10000.0)));
}
void fDateToStr(const Call &c)
{
    double d = c.arg(0).toDate();
    c.result(str(convert([&] { return fmt::dateToStr(d); })));
}
void fDateTimeToStr(const Call &c)
{
    double d = c.arg(0).toDate();
    c.result(str(convert([&] { return fmt::dateTimeToStr(d); })));
}
void fTimeToStr(const Call &c)
{
    double d = c.arg(0).toDate();
    c.result(str(convert([&] { return fmt::timeToStr(d); })));
}
void fFloatToStr(const Call &c)
{
    c.result(str(fmt::floatToStr(c.toFloat(0))));
}
void fFloatToStrF(const Call &c)
{
    c.result(str(fmt::floatToStrF(c.toFloat(0), c.toInt(1), c.toInt(2), c.toInt(3))));
}
// The first argument is converted although its value is not used, so one that cannot be converted
// still raises its error. Further arguments are ignored.
void fFmtLoadStr(const Call &c)
{
    // The program keeps no string resources for scripts: every number names the empty pattern.
    if (c.count() > 0)
        (void)c.toInt(0);
    c.result(str(QString()));
}
void fFormat(const Call &c)
{
    // The entry takes an open array, so a script may call it with no arguments at all. Without
    // this branch, reading the pattern below would raise "Arguments mismatching".
    if (c.count() == 0) {
        c.result(str(QString()));
        return;
    }
    QString pattern = c.toStr(0);
    QList<fmt::FormatArg> args = formatArgs(c, 1);
    c.result(str(convert([&] { return fmt::format(pattern, args); })));
}
void fFormatCurr(const Call &c)
{
    // The pattern is converted before the value, so if both are bad the script sees the pattern's
    // error.
    QString pattern = c.toStr(0);
    double v = c.arg(1).toCurrencyRaw() / 10000.0;
    c.result(str(fmt::formatFloat(pattern, v)));
}
void fFormatDateTime(const Call &c)
{
    QString pattern = c.toStr(0);
    double v = c.arg(1).toDate();
    c.result(str(convert([&] { return fmt::formatDateTime(pattern, v); })));
}
void fFormatFloat(const Call &c)
{
    c.result(str(fmt::formatFloat(c.toStr(0), c.toFloat(1))));
}
void fFormatMaskText(const Call &c)
{
    c.result(str(fmt::formatMaskText(c.toStr(0), c.toStr(1))));
}
void fIntToHex(const Call &c)
{
    // The width is kept within 0 to 32, so a negative width means no padding and a huge one cannot
    // build a huge text.
    int digits = std::clamp(c.toInt(1), 0, 32);
    // The cast to quint32 shows negative numbers as their 32-bit pattern: -1 gives FFFFFFFF. The
    // width is a minimum, since rightJustified pads but does not cut: 255 with width 4 gives 00FF,
    // while 4096 with width 2 gives 1000.
    c.result(
        str(QString::number(quint32(c.toInt(0)), 16).toUpper().rightJustified(digits, QLatin1Char('0'))));
}
void fIntToStr(const Call &c)
{
    c.result(str(QString::number(c.toInt(0))));
}
void fStrToCurr(const Call &c)
{
    QString s = c.toStr(0);
    // Uses the same parser as fStrToFloat; only the wrapping differs, as fromCurrency makes the
    // result a currency value.
    c.result(Variant::fromCurrency(convert([&] { return fmt::strToFloat(s); })));
}
void fStrToDate(const Call &c)
{
    QString s = c.toStr(0);
    // This function and the date-time and time versions below differ only in the parser. Each
    // returns a date value, not a plain number.
    c.result(Variant::fromDate(convert([&] { return fmt::strToDate(s); })));
}
void fStrToDateTime(const Call &c)
{
    QString s = c.toStr(0);
    c.result(Variant::fromDate(convert([&] { return fmt::strToDateTime(s); })));
}
void fStrToTime(const Call &c)
{
    QString s = c.toStr(0);
    c.result(Variant::fromDate(convert([&] { return fmt::strToTime(s); })));
}
void fStrToFloat(const Call &c)
{
    QString s = c.toStr(0);
    c.result(Variant(convert([&] { return fmt::strToFloat(s); })));
}
void fStrToInt(const Call &c)
{
    QString s = c.toStr(0);
    c.result(Variant(convert([&] { return fmt::strToInt(s); })));
}
void fStrToIntDef(const Call &c)
{
    qint32 v = 0;
    // Bad text is no error here: tryStrToInt returns false and the second argument is used. That
    // argument is read only in this case, and v only after success.
    c.result(Variant(fmt::tryStrToInt(c.toStr(0), v) ? v : c.toInt(1)));
}
// Returns 1 or 0 for success or failure and hands the number back through the second argument, so
// the script's own variable changes. It is registered as a raw function, without declared
// parameter types.
void fTextToFloat(const Call &c)
{
    double v = 0;
    // On failure the function leaves before touching the second argument, so the script's variable
    // keeps its old value. The third argument is not read either.
    if (!fmt::tryStrToFloat(c.toStr(0), v)) {
        c.result(Variant(qint32(0)));
        return;
    }
    // A third argument of 1 stores a currency value, any other number a floating one. It is
    // converted before the assignment takes place, so if that conversion fails the variable is
    // still unchanged.
    c.arg(1) = c.toInt(2) == 1 ? Variant::fromCurrency(v) : Variant(v);
    c.result(Variant(qint32(1)));
}
// A cast that does not fail on a bad value: a conversion error gives 0. The parameter is declared
// as ParserType so that the value arrives unconverted. Declared as Extended, it would be converted
// before the call, outside this try, and the error would reach the script.
void fExtended(const Call &c)
{
    double v = 0;
    try {
        v = c.arg(0).toDouble();
    } catch (const Exception &) {
        v = 0;
    }
    c.result(Variant(v));
}
// Works like fExtended, with 0 for a value that cannot be converted. Fractions are rounded with
// ties to even, not cut off: 2.5 gives 2 and 3.5 gives 4.
void fInteger(const Call &c)
{
    qint32 v = 0;
    try {
        v = c.arg(0).toInt();
    } catch (const Exception &) {
        v = 0;
    }
    c.result(Variant(v));
}

// Parameter lists shared by several entries. The table copies them when it is first built, so the
// first call of convertEntries has to come after these globals are constructed.
const std::vector<PT> P{PT::ParserType}, S{PT::String}, SP{PT::String, PT::ParserType};

} // namespace

const std::vector<Entry> &convertEntries()
{
    // Built once on the first call; later calls return the same table. In typed entries the
    // argument count must match the parameter list, with -1 for an open array, so change both
    // together. Functions that build a date or currency value declare ParserType as their result.
    // TextToFloat stops after its category and so takes the defaults of Entry: a raw function
    // whose name must not exist yet.
    static const std::vector<Entry> entries = {
        {"DateTimeToFileDate", fDateTimeToFileDate, 1,
         "Converts a TDateTime object to a DOS date-and-time value", Cat::Convert, Reg::Typed, P,
         PT::Integer},
        {"FileDateToDateTime",
         fFileDateToDateTime,
         1,
         "Converts a DOS date-time value to TDateTime value",
         Cat::Convert,
         Reg::Typed,
         {PT::Integer},
         PT::ParserType},
        {"CurrToStr", fCurrToStr, 1, "Formats a currency value as a string", Cat::Convert, Reg::Typed, P,
         PT::String},
        {"DateToStr", fDateToStr, 1, "Converts a TDateTime value to a string", Cat::Convert, Reg::Typed, P,
         PT::String},
        {"DateTimeToStr", fDateTimeToStr, 1, "Converts a TDateTime value to a string", Cat::Convert,
         Reg::Typed, P, PT::String},
        {"FloatToStr",
         fFloatToStr,
         1,
         "Converts a floating point value to a string",
         Cat::Convert,
         Reg::Typed,
         {PT::Extended},
         PT::String},
        {"FloatToStrF",
         fFloatToStrF,
         4,
         "Converts a floating point value to a string, using a specified Format, Precision, and Digits",
         Cat::Convert,
         Reg::Typed,
         {PT::Extended, PT::Integer, PT::Integer, PT::Integer},
         PT::String},
        {"FmtLoadStr",
         fFmtLoadStr,
         -1,
         "Returns formatted output using a resourced format string",
         Cat::Convert,
         Reg::Typed,
         {PT::Array},
         PT::String},
        {"Format",
         fFormat,
         -1,
         "Returns a formatted string assembled from a format string and an array of arguments",
         Cat::Convert,
         Reg::Typed,
         {PT::Array},
         PT::String},
        {"FormatCurr", fFormatCurr, 2, "Formats a currency value", Cat::Convert, Reg::Typed, SP, PT::String},
        {"FormatDateTime", fFormatDateTime, 2, "Formats a TDateTime value", Cat::Convert, Reg::Typed, SP,
         PT::String},
        {"FormatFloat",
         fFormatFloat,
         2,
         "Formats a floating point value",
         Cat::Convert,
         Reg::Typed,
         {PT::String, PT::Extended},
         PT::String},
        {"FormatMaskText",
         fFormatMaskText,
         2,
         "Returns a string formatted using an edit mask",
         Cat::Convert,
         Reg::Typed,
         {PT::String, PT::String},
         PT::String},
        {"IntToHex",
         fIntToHex,
         2,
         "Returns the hex representation of an integer",
         Cat::Convert,
         Reg::Typed,
         {PT::Integer, PT::Integer},
         PT::String},
        {"IntToStr",
         fIntToStr,
         1,
         "Converts an integer to a string",
         Cat::Convert,
         Reg::Typed,
         {PT::Integer},
         PT::String},
        {"StrToCurr", fStrToCurr, 1, "Converts a string to a currency value", Cat::Convert, Reg::Typed, S,
         PT::ParserType},
        {"StrToDate", fStrToDate, 1, "Converts a string to a TDateTime value", Cat::Convert, Reg::Typed, S,
         PT::ParserType},
        {"StrToDateTime", fStrToDateTime, 1, "Converts a string to a TDateTime value", Cat::Convert,
         Reg::Typed, S, PT::ParserType},
        {"StrToFloat", fStrToFloat, 1, "Converts a given string to a floating-point value", Cat::Convert,
         Reg::Typed, S, PT::Extended},
        {"StrToInt", fStrToInt, 1, "Converts a string that represents an integer into a number", Cat::Convert,
         Reg::Typed, S, PT::Integer},
        {"StrToIntDef",
         fStrToIntDef,
         2,
         "Converts a string that represents an integer into a number",
         Cat::Convert,
         Reg::Typed,
         {PT::String, PT::Integer},
         PT::Integer},
        {"StrToTime", fStrToTime, 1, "Converts a string to a TDateTime value", Cat::Convert, Reg::Typed, S,
         PT::ParserType},
        {"TextToFloat", fTextToFloat, 3, "Returns a floating-point value from a string", Cat::Convert},
        {"TimeToStr", fTimeToStr, 1, "Returns a string that represents a TDateTime value", Cat::Convert,
         Reg::Typed, P, PT::String},
        {"Extended", fExtended, 1, "Type casts a value to Extended type", Cat::Convert, Reg::Typed, P,
         PT::Extended},
        {"Integer", fInteger, 1, "Type casts a value to Integer type", Cat::Convert, Reg::Typed, P,
         PT::Integer},
    };
    return entries;
}

} // namespace formula::fn
