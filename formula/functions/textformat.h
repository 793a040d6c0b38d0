#pragma once

// Text forms of numbers and dates for the conversion and string functions of the formula language.
// They follow the program's German conventions (decimal comma, "31.12.2026"); failures throw
// std::invalid_argument with the message the script sees.

#include <QList>
#include <QLocale>
#include <QString>

namespace formula::fmt {

const QLocale &locale();

struct FormatArg
{
    enum Kind { Int, Float, Currency, Bool, String };
    Kind kind = Int;
    qint64 i = 0;
    double f = 0;
    QString s;
};

// "%[index:][-][width][.prec]type" with the types d u e f g n m p s x and "*" for width or precision.
QString format(const QString &pattern, const QList<FormatArg> &args);

QString floatToStr(double v);
// format 0 general, 1 scientific, 2 fixed, 3 number (thousands), 4 currency
QString floatToStrF(double v, int format, int precision, int digits);
QString currToStr(double v);
QString formatFloat(const QString &pattern, double v);
QString formatDateTime(const QString &pattern, double v);
QString formatMaskText(const QString &mask, const QString &value);

// Classic fixed-width number notation: decimals < 0 gives the scientific form; width < 0 the default width.
QString strNumber(double v, int width, int decimals);

QString dateToStr(double v);
QString timeToStr(double v);
QString dateTimeToStr(double v);

bool tryStrToFloat(const QString &text, double &out);
bool tryStrToInt(const QString &text, qint32 &out);
bool tryStrToDate(const QString &text, double &out);
bool tryStrToTime(const QString &text, double &out);
bool tryStrToDateTime(const QString &text, double &out);

double strToFloat(const QString &text);
qint32 strToInt(const QString &text);
double strToDate(const QString &text);
double strToTime(const QString &text);
double strToDateTime(const QString &text);

} // namespace formula::fmt
