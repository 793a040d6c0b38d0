/*
 * Converts numbers, dates and times to text and back, with German separators, names and date
 * order. Number output first turns the double into a rounded decimal digit string with an
 * exponent; fixed, scientific and general notation then just place the point, and the
 * pattern-driven functions build on those three. Date output decodes the value once and walks a
 * pattern that may expand into further patterns. For input, the try functions report failure by
 * returning false, and the strTo functions wrap them and throw std::invalid_argument instead. No
 * changeable state is kept between calls.
 */
#include "formula/functions/textformat.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "formula/functions/datetimeutil.h"

namespace formula::fmt {

namespace {

// applySection splits the output of fixed at decSep, so both must go on using the same constant.
const QChar decSep(',');
const QChar thouSep('.');

// The day tables start with Sunday and are indexed with dayOfWeek - 1, so a decoded Sunday must be
// 1.
const char *const shortDays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
const char *const longDays[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                "Donnerstag", "Freitag", "Samstag"};
const char *const shortMonths[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                   "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
// März is not ASCII, so the long names are read as UTF-8 when they are output. The index is month
// - 1.
const char *const longMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                  "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// Being noreturn, this can end branches that would otherwise need a return value, such as the one
// in asFloat.
[[noreturn]] void formatError(const QString &pattern)
{
    throw std::invalid_argument(
        QStringLiteral("Format '%1' invalid or incompatible with argument").arg(pattern).toStdString());
}

// Digits and decimal exponent of v rounded to `sig` significant digits: v = 0.d1d2d3... * 10^exp
struct Digits
{
    QString digits; // without leading zeros; "0" for zero
    int exp = 0;    // position of the decimal point relative to the digits
    bool negative = false;
};

// Declared ahead because fixed and scientific hand infinities and NaN to it.
QString general(double v, int precision, int expDigits);

// Rounds a digit string half away from zero to `keep` digits; returns true when a carry ran off the front.
bool roundDigits(QString &digits, int keep)
{
    // With fewer digits than asked for there is nothing to round, and zeros fill up the rest.
    if (keep >= digits.size()) {
        digits = digits.leftJustified(keep, '0');
        return false;
    }
    // The first dropped digit decides: "125" kept to 2 becomes "13". With keep 0, "7" is cut to
    // nothing and the carry leaves "1". A negative keep gives an empty string.
    bool up = keep >= 0 && digits[keep] >= '5';
    digits.truncate(std::max(keep, 0));
    if (!up)
        return false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return false;
        }
    }
    // All kept digits were 9, so the result is one digit longer than keep: "996" kept to 2 gives
    // "100". The caller must raise its exponent by one.
    digits.prepend('1');
    return true;
}

// The value to 15 significant digits (what a double holds reliably), then rounded half away from zero.
Digits sigDigits(double v, int sig)
{
    if (!std::isfinite(v))
        v = 0; // callers print non-finite values themselves
    Digits d;
    // Negative zero counts as positive, so no minus sign is printed for it.
    d.negative = std::signbit(v) && v != 0;
    if (v == 0) {
        d.digits = QStringLiteral("0");
        // An exponent of 1 puts the point behind the single 0, as for any value from 1 up to 10.
        d.exp = 1;
        return d;
    }
    // The text below carries 15 digits, one before the point and 14 after it, so more cannot be
    // asked for.
    sig = std::clamp(sig, 1, 15);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    QString s = QString::fromLatin1(buf);
    int e = int(s.indexOf('e'));
    QString mant = s.left(e).remove('.');
    // The printed exponent assumes one digit before the point, while Digits assumes none, hence +
    // 1. 1234.5 is printed with exponent 3 and becomes "12345" with exp 4.
    d.exp = s.mid(e + 1).toInt() + 1;
    // After a carry the extra last zero goes and the exponent grows: 9.96 to two digits becomes
    // "10" with exp 2, which is 10.
    if (roundDigits(mant, sig)) {
        mant.chop(1);
        ++d.exp;
    }
    // Trailing zeros are dropped here, so callers that need a fixed number of digits have to pad
    // again.
    while (mant.size() > 1 && mant.endsWith('0'))
        mant.chop(1);
    d.digits = mant;
    return d;
}

// Expects bare digits without a sign. A separator goes before each digit that has a multiple of
// three digits left, itself included: 1234567 becomes 1.234.567.
QString group(const QString &intDigits)
{
    QString out;
    int n = int(intDigits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += thouSep;
        out += intDigits[i];
    }
    return out;
}

// Fixed notation with exactly `decimals` decimals, rounded half away from zero; integer digits grouped
// when asked.
QString fixed(double v, int decimals, bool thousands, QChar point = decSep)
{
    decimals = std::clamp(decimals, 0, 18);
    if (!std::isfinite(v))
        return general(v, 15, 0);
    Digits d = sigDigits(v, 15);
    QString digs = d.digits;
    int exp = d.exp;
    // Below 1, zeros are put in front until there is one integer digit. 0.05 arrives as "5" with
    // exp -1 and becomes "005" with exp 1, read as 0 and 05.
    if (exp <= 0) {
        digs = QString(1 - exp, '0') + digs;
        exp = 1;
    }
    // A carry adds an integer digit: 9.996 with two decimals turns from "9996" into "1000", and
    // with exp raised to 2 this reads 10,00.
    if (roundDigits(digs, exp + decimals))
        ++exp;
    QString ip = digs.left(exp), fp = digs.mid(exp);
    while (ip.size() > 1 && ip.startsWith('0'))
        ip.remove(0, 1);
    // The sign is decided after rounding, so -0.004 with two decimals gives 0,00 without a minus.
    bool zero = !digs.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString out = (d.negative && !zero) ? QStringLiteral("-") : QString();
    out += thousands ? group(ip) : ip;
    if (decimals > 0)
        out += point + fp;
    return out;
}

// minDigits pads with zeros and does not cut: -5 with 3 gives -005. A plus sign appears only when
// asked for.
QString exponentText(int e, int minDigits, bool alwaysSign)
{
    QString s = QString::number(std::abs(e)).rightJustified(minDigits, '0');
    if (e < 0)
        return '-' + s;
    return alwaysSign ? '+' + s : s;
}

QString scientific(double v, int precision, int expDigits, QChar point = decSep)
{
    if (!std::isfinite(v))
        return general(v, 15, 0);
    Digits d = sigDigits(v, precision);
    // sigDigits removed the trailing zeros, so they are restored here to reach the requested
    // length.
    QString mant = d.digits.leftJustified(std::max(1, precision), '0');
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += mant[0];
    if (mant.size() > 1)
        out += point + mant.mid(1);
    return out + 'E' + exponentText(d.exp - 1, expDigits, true);
}

// Gives the shortest form at the given precision, without trailing zeros or grouping. A precision
// outside 1 to 15 is taken as 15.
QString general(double v, int precision, int expDigits)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (precision <= 0 || precision > 15)
        precision = 15;
    Digits d = sigDigits(v, precision);
    QString out = d.negative ? QStringLiteral("-") : QString();
    if (v == 0)
        return QStringLiteral("0");
    // The exponent form is used when the integer part needs more digits than the precision, or
    // when the value is below 0.0001. With 15 digits, 1e15 gives 1E15; 0.0001 stays 0,0001, while
    // 0.00001 gives 1E-5.
    if (d.exp > precision || d.exp < -3) {
        out += d.digits[0];
        if (d.digits.size() > 1)
            out += decSep + d.digits.mid(1);
        return out + 'E' + exponentText(d.exp - 1, expDigits, false);
    }
    // The point lies before, behind or inside the digits. 1200 is held as "12" with exp 4, so the
    // second case appends two zeros.
    if (d.exp <= 0) {
        out += QStringLiteral("0") + decSep + QString(-d.exp, '0') + d.digits;
    } else if (d.exp >= d.digits.size()) {
        out += d.digits + QString(d.exp - d.digits.size(), '0');
    } else {
        out += d.digits.left(d.exp) + decSep + d.digits.mid(d.exp);
    }
    return out;
}

} // namespace

// One German locale object shared by all callers. The conversions here use their own separator
// constants instead.
const QLocale &locale()
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german;
}

QString floatToStr(double v)
{
    return general(v, 15, 0);
}

// Format 1 is scientific, 2 fixed, 3 fixed with grouping, 4 the same with a euro sign, and other
// numbers give general notation. The digits argument means decimals for 2 to 4 and the minimum
// number of exponent digits otherwise.
QString floatToStrF(double v, int format, int precision, int digits)
{
    if (std::isnan(v) || std::isinf(v))
        return general(v, 15, 0);
    precision = std::clamp(precision, 1, 18);
    switch (format) {
    case 1:
        return scientific(v, precision, std::clamp(digits, 0, 4));
    case 2:
    case 3:
    case 4: {
        // A value with more integer digits than the precision can't be shown in fixed form: 1234
        // with precision 3 gives 1,23E3.
        if (std::fabs(v) >= std::pow(10.0, precision))
            return general(v, precision, 0);
        // The precision is applied before the decimals, so 1234.56 with precision 5 and two
        // decimals becomes 1234.6 and is shown as 1234,60.
        Digits d = sigDigits(v, precision);
        double rounded =
            QStringLiteral("%1%2e%3").arg(d.negative ? "-" : "").arg("0." + d.digits).arg(d.exp).toDouble();
        QString s = fixed(rounded, std::clamp(digits, 0, 18), format != 2);
        if (format == 4)
            s += QStringLiteral(" €");
        return s;
    }
    default:
        return general(v, precision, std::clamp(digits, 0, 4));
    }
}

// Scaling by 10000 and rounding half away from zero limits the decimals: 1.23456 gives 1,2346.
QString currToStr(double v)
{
    // Currency keeps four decimals at most; trailing zeros are not shown.
    return general(std::round(v * 10000.0) / 10000.0, 15, 0);
}

// Expands fields of the form %index:-width.precisiontype, in which all but the type letter may be
// left out. A malformed field, a missing argument or a kind that doesn't fit the type throws
// through formatError.
QString format(const QString &pattern, const QList<FormatArg> &args)
{
    QString out;
    // Moves on by one for each argument used. An explicit index resets it, and the fields after
    // that continue from there: "%1:s %s" uses arguments 1 and 2, counted from 0.
    int argIndex = 0;
    const int n = int(pattern.size());
    auto nextArg = [&](int idx) -> const FormatArg & {
        if (idx < 0 || idx >= args.size())
            formatError(pattern);
        return args[idx];
    };
    // Reads a width or precision from digits or from a star. A star uses up the next argument
    // before the value does, so "%*d" with 5 and 42 pads 42 to five characters. It returns false
    // and leaves i in place when neither is found.
    auto readNumber = [&](int &i, int &value) -> bool {
        if (i < n && pattern[i] == '*') {
            const FormatArg &a = nextArg(argIndex++);
            if (a.kind != FormatArg::Int)
                formatError(pattern);
            value = int(a.i);
            ++i;
            return true;
        }
        int start = i;
        while (i < n && pattern[i].isDigit())
            ++i;
        if (i == start)
            return false;
        value = pattern.mid(start, i - start).toInt();
        return true;
    };
    for (int i = 0; i < n; ++i) {
        QChar c = pattern[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (++i >= n)
            formatError(pattern);
        if (pattern[i] == '%') {
            out += '%';
            continue;
        }
        // index
        int save = i;
        while (i < n && pattern[i].isDigit())
            ++i;
        // Digits are an index only if a colon follows. Otherwise the position is restored, because
        // in "%10d" they are the width.
        if (i > save && i < n && pattern[i] == ':')
            argIndex = pattern.mid(save, i - save).toInt(), ++i;
        else
            i = save;
        bool left = false;
        if (i < n && pattern[i] == '-')
            left = true, ++i;
        // -1 stands for "not given". A point without a number means precision 0, which differs
        // from no precision: "%.f" shows no decimals, "%f" shows two.
        int width = -1, prec = -1;
        if (!readNumber(i, width))
            width = -1;
        if (i < n && pattern[i] == '.') {
            ++i;
            if (!readNumber(i, prec))
                prec = 0;
        }
        // Refuses a field that ends before its type letter, and limits the padding that one field
        // can request.
        if (i >= n || width > 16 * 1024 * 1024 || prec > 16 * 1024 * 1024)
            formatError(pattern);
        QChar type = pattern[i].toLower();
        const FormatArg &a = nextArg(argIndex++);
        QString item;
        // Integers are not converted: an Int argument for a float type such as %f is an error.
        auto asFloat = [&]() -> double {
            if (a.kind == FormatArg::Float || a.kind == FormatArg::Currency)
                return a.f;
            formatError(pattern);
        };
        switch (type.toLatin1()) {
        case 'd':
        case 'u': {
            if (a.kind != FormatArg::Int)
                formatError(pattern);
            qint64 v = a.i;
            // Keeps the low 32 bits as an unsigned number, so -1 prints as 4294967295.
            if (type == 'u')
                v = qint64(quint32(v));
            QString digits = QString::number(v < 0 ? -v : v);
            // Precision sets the minimum number of digits without the sign: "%.4d" turns -42 into
            // -0042.
            if (prec > 0)
                digits = digits.rightJustified(prec, '0');
            item = (v < 0 ? "-" : "") + digits;
            break;
        }
        case 'x': {
            if (a.kind != FormatArg::Int)
                formatError(pattern);
            // Uses the low 32 bits, so -1 becomes FFFFFFFF.
            item = QString::number(quint32(a.i), 16).toUpper();
            if (prec > 0)
                item = item.rightJustified(prec, '0');
            break;
        }
        case 'e':
            // The precision counts all significant digits: "%.3e" of 1234.5 gives 1,23E+003.
            item = scientific(asFloat(), prec < 0 ? 15 : std::max(prec, 1), 3);
            break;
        case 'f':
            item = fixed(asFloat(), prec < 0 ? 2 : prec, false);
            break;
        case 'n':
            item = fixed(asFloat(), prec < 0 ? 2 : prec, true);
            break;
        case 'm':
            item = fixed(asFloat(), prec < 0 ? 2 : prec, true) + QStringLiteral(" €");
            break;
        case 'g':
            item = general(asFloat(), prec < 0 ? 15 : prec, 0);
            break;
        case 's': {
            if (a.kind != FormatArg::String)
                formatError(pattern);
            // For strings the precision is a maximum length, so "%.3s" of abcdef gives abc.
            item = prec >= 0 ? a.s.left(prec) : a.s;
            break;
        }
        case 'p':
            if (a.kind != FormatArg::Int)
                formatError(pattern);
            item = QString::number(quint32(a.i), 16).toUpper().rightJustified(8, '0');
            break;
        default:
            formatError(pattern);
        }
        // The width is a minimum, and a longer item is not cut.
        if (width > item.size())
            item = left ? item.leftJustified(width, ' ') : item.rightJustified(width, ' ');
        out += item;
    }
    return out;
}

// Writes numbers with a decimal point instead of the comma. Negative decimals select the exponent
// form, other values the fixed form.
QString strNumber(double v, int width, int decimals)
{
    QString s;
    if (decimals < 0) {
        int mantissa = 14;
        // A narrower width leaves fewer decimals, between 1 and 14: a width of 12 gives 4.
        if (width >= 0)
            mantissa = std::clamp(width - 8, 1, 14);
        s = scientific(v, mantissa + 1, 4, QChar('.'));
        // The space takes the place of the minus sign, so positive and negative numbers line up.
        if (!std::signbit(v) || v == 0)
            s.prepend(' ');
        // 23 is the length of the full form: sign or space, one digit, the point, 14 decimals, E,
        // the exponent sign and four exponent digits.
        if (width < 0)
            width = 23;
    } else {
        s = fixed(v, decimals, false, QChar('.'));
    }
    if (width > s.size())
        s = s.rightJustified(width, ' ');
    return s;
}

namespace {

// One section of a number pattern in parsed form. The Zeros fields are the least digits to show;
// decPlaces is the most decimals. "#,##0.00" gives intPlaces 4, intZeros 1, decPlaces 2, decZeros
// 2 and thousands set.
struct PatternSection
{
    QString prefix, suffix;
    int intZeros = 0, intPlaces = 0, decZeros = 0, decPlaces = 0;
    bool thousands = false, hasPoint = false;
    bool exponent = false, expAlwaysSign = false;
    int expDigits = 0;
};

// Splits at semicolons outside quotes. The quote characters stay in the text because parseSection
// still needs them to recognise literals.
QList<QString> splitSections(const QString &pattern)
{
    QList<QString> sections;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            cur += c;
        } else if (c == ';') {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last section is added even when empty, so the result has at least one element and
    // formatFloat can use index 0 unchecked.
    sections << cur;
    return sections;
}

// Literal text before the first digit place becomes the prefix. All later literals collect in the
// suffix, even those standing between places.
PatternSection parseSection(const QString &sec)
{
    PatternSection p;
    bool seenPlace = false, inDecimals = false;
    QString literal;
    QChar quote;
    const int n = int(sec.size());
    for (int i = 0; i < n; ++i) {
        QChar c = sec[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == '0' || c == '#') {
            if (!seenPlace) {
                p.prefix = literal;
                literal.clear();
            }
            seenPlace = true;
            if (p.exponent) {
                ++p.expDigits;
            } else if (inDecimals) {
                ++p.decPlaces;
                // Holds the position of the last 0, so a # before it is shown as well: "0.0##"
                // needs one decimal, "0.0#0" needs three.
                if (c == '0')
                    p.decZeros = p.decPlaces;
            } else {
                ++p.intPlaces;
                // After the first 0 each further integer place is required too, so "0##" shows at
                // least three digits.
                if (c == '0' || p.intZeros > 0)
                    ++p.intZeros;
            }
            continue;
        }
        if (c == '.' && !inDecimals && !p.exponent) {
            if (!seenPlace) {
                p.prefix = literal;
                literal.clear();
            }
            seenPlace = true;
            inDecimals = p.hasPoint = true;
            continue;
        }
        // A comma after the first integer place turns grouping on wherever it stands. Elsewhere it
        // is literal text.
        if (c == ',' && seenPlace && !inDecimals && !p.exponent) {
            p.thousands = true;
            continue;
        }
        // E starts an exponent only when a sign follows directly; otherwise it is kept as a
        // letter.
        if ((c == 'E' || c == 'e') && seenPlace && i + 1 < n && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
            p.exponent = true;
            p.expAlwaysSign = sec[i + 1] == '+';
            ++i;
            continue;
        }
        literal += c;
    }
    if (seenPlace)
        p.suffix = literal;
    else
        p.prefix = literal;
    return p;
}

// The sign parameter is false when the pattern has its own section for the value, because that
// section then shows the sign itself.
QString applySection(const PatternSection &p, double v, bool sign)
{
    // A section without any place prints just its text and leaves the number out.
    if (p.intPlaces == 0 && p.decPlaces == 0 && !p.hasPoint)
        return p.prefix + p.suffix;
    QString body;
    if (p.exponent) {
        int intDigits = std::max(1, p.intPlaces);
        int sig = intDigits + p.decPlaces;
        Digits d = sigDigits(v, std::max(1, sig));
        QString mant = d.digits.leftJustified(sig, '0');
        // Shifts the exponent by the integer places: 1234 with "00.0E+00" has digits "123" and exp
        // 4, so e is 2 and the result is 12,3E+02.
        int e = d.exp - intDigits;
        // Zero is held with exp 1, which would give an exponent of -1 with two integer places.
        if (v == 0)
            e = 0;
        QString ip = mant.left(intDigits), dp = mant.mid(intDigits);
        while (dp.size() > p.decZeros && dp.endsWith('0'))
            dp.chop(1);
        body = ip + (dp.isEmpty() ? QString() : decSep + dp) + 'E' +
               exponentText(e, p.expDigits, p.expAlwaysSign);
    } else {
        // Formats the absolute value, since the minus has to stand before the prefix and is added
        // at the end.
        QString s = fixed(std::fabs(v), p.decPlaces, false);
        QString ip = s.section(decSep, 0, 0), dp = s.section(decSep, 1, 1);
        while (dp.size() > p.decZeros && dp.endsWith('0'))
            dp.chop(1);
        // Without a required integer digit the lone 0 disappears: "#.##" shows 0.5 as ,5.
        if (ip == "0" && p.intZeros == 0)
            ip.clear();
        // Padding comes before grouping so that the added zeros are grouped too: 12 with "0,000"
        // gives 0.012.
        if (ip.size() < p.intZeros)
            ip = ip.rightJustified(p.intZeros, '0');
        if (p.thousands)
            ip = group(ip);
        body = ip + (dp.isEmpty() ? QString() : decSep + dp);
    }
    bool zero = !body.contains(QRegularExpression("[1-9]"));
    return (sign && v < 0 && !zero ? "-" : "") + p.prefix + body + p.suffix;
}

} // namespace

// Sections apply to positive, negative and zero values in that order, and a missing or empty one
// falls back to the first. With "0.00;(0.00)", -5 gives (5,00) without a minus.
QString formatFloat(const QString &pattern, double v)
{
    if (pattern.isEmpty() || std::isnan(v) || std::isinf(v))
        return floatToStr(v);
    QList<QString> secs = splitSections(pattern);
    if (v < 0 && secs.size() > 1 && !secs[1].isEmpty())
        return applySection(parseSection(secs[1]), v, false);
    if (v == 0 && secs.size() > 2 && !secs[2].isEmpty())
        return applySection(parseSection(secs[2]), v, false);
    return applySection(parseSection(secs[0]), v, true);
}

QString formatDateTime(const QString &pattern, double v)
{
    dt::Parts p = dt::decode(v);
    QString out;
    // Decides whether m means minutes or months. An h sets it and separators leave it alone, so
    // the m in "hh:mm" is minutes; c, d and m clear it.
    bool lastWasHour = false;
    auto pad2 = [](int x) { return QString::number(x).rightJustified(2, '0'); };
    // A std::function lets the pattern walker call itself for compound codes such as c and t. Each
    // call has its own position, but all append to the same text and share lastWasHour.
    std::function<void(const QString &)> run = [&](const QString &pat) {
        const int n = int(pat.size());
        int i = 0;
        // Counts a run of the same letter in either case from the current position, without moving
        // it.
        auto count = [&](QChar ch) {
            int k = 0;
            while (i + k < n && pat[i + k].toLower() == ch)
                ++k;
            return k;
        };
        while (i < n) {
            QChar c = pat[i];
            QChar l = c.toLower();
            // Quoted text is copied unchanged. Without a closing quote the rest of the pattern
            // counts as quoted.
            if (c == '"' || c == '\'') {
                int end = int(pat.indexOf(c, i + 1));
                if (end < 0)
                    end = n;
                out += pat.mid(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            // The am/pm forms are tested before the single letters, or their m would be read as a
            // month or minute code.
            if (pat.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                out += p.hour < 12 ? "am" : "pm";
                i += 5;
                continue;
            }
            if (pat.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                out += p.hour < 12 ? "a" : "p";
                i += 3;
                continue;
            }
            if (pat.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
                out += p.hour < 12 ? "vorm." : "nachm.";
                i += 4;
                continue;
            }
            switch (l.toLatin1()) {
            case 'c': {
                run(QStringLiteral("dd.mm.yyyy"));
                // At exactly midnight the time is left out; milliseconds alone don't bring it
                // back.
                if (p.hour || p.minute || p.second) {
                    out += ' ';
                    run(QStringLiteral("hh:nn:ss"));
                }
                i += 1;
                lastWasHour = false;
                continue;
            }
            case 'd': {
                // Runs of more than six count as six for the output, but the position still moves
                // past the whole run.
                int k = std::min(count('d'), 6);
                if (k == 1)
                    out += QString::number(p.day);
                else if (k == 2)
                    out += pad2(p.day);
                else if (k == 3)
                    out += shortDays[p.dayOfWeek - 1];
                else if (k == 4)
                    out += QString::fromUtf8(longDays[p.dayOfWeek - 1]);
                else if (k == 5)
                    run(QStringLiteral("dd.mm.yyyy"));
                else
                    run(QStringLiteral("dddd, d. mmmm yyyy"));
                i += count('d');
                lastWasHour = false;
                continue;
            }
            case 'e': {
                out += QString::number(p.year);
                i += count('e');
                continue;
            }
            case 'y': {
                int k = count('y');
                // One or two letters give the last two digits of the year, three or more give at
                // least four digits: 2024 becomes 24 or 2024.
                out += k <= 2 ? pad2(p.year % 100) : QString::number(p.year).rightJustified(4, '0');
                i += k;
                continue;
            }
            case 'm': {
                int k = count('m');
                if (lastWasHour) {
                    out += k >= 2 ? pad2(p.minute) : QString::number(p.minute);
                } else if (k == 1) {
                    out += QString::number(p.month);
                } else if (k == 2) {
                    out += pad2(p.month);
                } else if (k == 3) {
                    out += shortMonths[p.month - 1];
                } else {
                    out += QString::fromUtf8(longMonths[p.month - 1]);
                }
                i += k;
                lastWasHour = false;
                continue;
            }
            case 'h': {
                int k = count('h');
                out += k >= 2 ? pad2(p.hour) : QString::number(p.hour);
                i += k;
                lastWasHour = true;
                continue;
            }
            case 'n': {
                int k = count('n');
                out += k >= 2 ? pad2(p.minute) : QString::number(p.minute);
                i += k;
                continue;
            }
            case 's': {
                int k = count('s');
                out += k >= 2 ? pad2(p.second) : QString::number(p.second);
                i += k;
                continue;
            }
            case 'z': {
                int k = count('z');
                // Three letters pad to three digits, so 7 milliseconds give 007; fewer print 7.
                out += k >= 3 ? QString::number(p.msec).rightJustified(3, '0') : QString::number(p.msec);
                i += k;
                continue;
            }
            case 't': {
                int k = count('t');
                run(k >= 2 ? QStringLiteral("hh:nn:ss") : QStringLiteral("hh:nn"));
                i += k;
                continue;
            }
            // The slash stands for the date separator and is written as a point.
            case '/':
                out += '.';
                ++i;
                continue;
            default:
                out += c;
                ++i;
                continue;
            }
        }
    };
    run(pattern.isEmpty() ? QStringLiteral("c") : pattern);
    return out;
}

QString formatMaskText(const QString &mask, const QString &value)
{
    // Mask fields: the mask, whether literals are part of the value ("0": not), the blank character.
    QStringList fields = mask.split(';');
    QString m = fields.value(0);
    // Only a second field of "0" says that the value lacks the literals; without that field they
    // are expected in it.
    bool literalsInValue = fields.size() < 2 || fields[1].trimmed() != "0";
    QChar blank = fields.size() >= 3 && !fields[2].isEmpty() ? fields[2][0] : QChar(' ');
    QString out;
    int vi = 0;
    int caseMode = 0; // 1 upper, -1 lower
    for (int i = 0; i < m.size(); ++i) {
        QChar c = m[i];
        if (c == '>') {
            caseMode = (i + 1 < m.size() && m[i + 1] == '<') ? (++i, 0) : 1;
            continue;
        }
        if (c == '<') {
            caseMode = -1;
            continue;
        }
        if (c == '!')
            continue;
        bool literal = false;
        if (c == '\\' && i + 1 < m.size()) {
            c = m[++i];
            literal = true;
        } else if (!QStringLiteral("09#LlAaCc").contains(c)) {
            literal = true;
        }
        if (literal) {
            out += c;
            // A literal found in the value is skipped so it doesn't appear twice. The mask "00.00"
            // gives 12.34 for both "1234" and "12.34".
            if (literalsInValue && vi < value.size() && value[vi] == c)
                ++vi;
            continue;
        }
        if (vi < value.size()) {
            QChar v = value[vi++];
            out += caseMode > 0 ? v.toUpper() : caseMode < 0 ? v.toLower() : v;
        } else {
            // Places beyond the end of the value show the blank character, so the text keeps the
            // length of the mask.
            out += blank;
        }
    }
    return out;
}

QString dateToStr(double v)
{
    return formatDateTime(QStringLiteral("dd.mm.yyyy"), v);
}

QString timeToStr(double v)
{
    return formatDateTime(QStringLiteral("hh:nn:ss"), v);
}

QString dateTimeToStr(double v)
{
    return formatDateTime(QStringLiteral("c"), v);
}

// Accepts "1,5", ",5" and "2,5E3" but not "1.234,5". When the pattern doesn't match, out is left
// unchanged.
bool tryStrToFloat(const QString &text, double &out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Decimal comma of the program's locale; no thousands separators, like the classic conversion.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(,\\d*)?|,\\d+)([eE][+-]?\\d+)?$"));
    if (!re.match(t).hasMatch())
        return false;
    bool ok = false;
    out = QString(t).replace(',', '.').toDouble(&ok);
    return ok;
}

// Reads decimal numbers and hexadecimal ones marked with $ or 0x, each with an optional sign in
// front of the mark.
bool tryStrToInt(const QString &text, qint32 &out)
{
    QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    bool neg = t.startsWith('-');
    QString body = (neg || t.startsWith('+')) ? t.mid(1) : t;
    if (body.startsWith('$'))
        v = body.mid(1).toLongLong(&ok, 16);
    else if (body.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = body.mid(2).toLongLong(&ok, 16);
    else if (!body.isEmpty() && body[0].isDigit())
        v = body.toLongLong(&ok, 10);
    // toLongLong would accept another sign or a space behind the mark, so "$-5" has to be refused
    // here.
    if (!ok || body.mid(1).contains(QRegularExpression("[-+\\s]")))
        return false;
    if (neg)
        v = -v;
    if (body.startsWith('$') || body.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // Hexadecimal input may fill all 32 bits and is then taken as a signed pattern: $FFFFFFFF
        // gives -1. Decimal input has to fit the signed range, so 2147483648 fails.
        if (v > 0xFFFFFFFFLL || v < -0xFFFFFFFFLL)
            return false;
        out = qint32(quint32(v));
        return true;
    }
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    out = qint32(v);
    return true;
}

namespace {

// Reads day, month and an optional year separated by point, slash or hyphen. Without a year the
// current one is used; whether the day exists is left to tryEncodeDate.
bool parseDatePart(const QString &t, double &out)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})(?:[./-](\\d{1,4}))?$"));
    auto m = re.match(t);
    if (!m.hasMatch())
        return false;
    int day = m.captured(1).toInt(), month = m.captured(2).toInt();
    int year = m.captured(3).isEmpty() ? QDate::currentDate().year() : m.captured(3).toInt();
    // 49 becomes 2049 and 50 becomes 1950. Years written with three or four digits are taken as
    // they stand.
    if (!m.captured(3).isEmpty() && m.captured(3).size() <= 2)
        year += year < 50 ? 2000 : 1900; // two-digit years: the classic century window
    return dt::tryEncodeDate(year, month, day, out);
}

bool parseTimePart(const QString &t, double &out)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})(?::(\\d{1,2}))?(?::(\\d{1,2}))?(?:[.,](\\d{1,3}))?$"));
    auto m = re.match(t);
    // At least one colon part is required, so a bare number such as "12" is not read as an hour.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).toInt();
    // The digits are a decimal fraction of a second and are filled up on the right: ",5" means 500
    // ms, ",05" means 50 ms.
    int ms = m.captured(4).isEmpty() ? 0 : m.captured(4).leftJustified(3, '0').toInt();
    if (h > 23 || mi > 59 || s > 59)
        return false;
    out = dt::encodeTime(h, mi, s, ms);
    return true;
}

[[noreturn]] void convertError(const QString &text, const char *what)
{
    throw std::invalid_argument(
        QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)).toStdString());
}

} // namespace

bool tryStrToDate(const QString &text, double &out)
{
    return parseDatePart(text.trimmed(), out);
}

bool tryStrToTime(const QString &text, double &out)
{
    return parseTimePart(text.trimmed(), out);
}

bool tryStrToDateTime(const QString &text, double &out)
{
    // Runs of white space shrink to one space, so the first space separates date and time.
    QString t = text.trimmed().simplified();
    int sp = int(t.indexOf(' '));
    if (sp < 0) {
        // A single part is tried as a date first and then as a time.
        if (parseDatePart(t, out))
            return true;
        return parseTimePart(t, out);
    }
    // Both parts go into temporaries, so out keeps its old value when either of them fails.
    double d = 0, tm = 0;
    if (!parseDatePart(t.left(sp), d) || !parseTimePart(t.mid(sp + 1), tm))
        return false;
    out = dt::combine(d, tm);
    return true;
}

// Same conversion as tryStrToFloat, but text that can't be read throws with the original,
// untrimmed input in the message.
double strToFloat(const QString &text)
{
    double v = 0;
    if (!tryStrToFloat(text, v))
        convertError(text, "floating point value");
    return v;
}

qint32 strToInt(const QString &text)
{
    qint32 v = 0;
    if (!tryStrToInt(text, v))
        convertError(text, "integer value");
    return v;
}

double strToDate(const QString &text)
{
    double v = 0;
    if (!tryStrToDate(text, v))
        convertError(text, "date");
    return v;
}

double strToTime(const QString &text)
{
    double v = 0;
    if (!tryStrToTime(text, v))
        convertError(text, "time");
    return v;
}

// Accepts a date, a time or both, as in "24.12.2023 18:30", and throws for anything else.
double strToDateTime(const QString &text)
{
    double v = 0;
    if (!tryStrToDateTime(text, v))
        convertError(text, "date and time");
    return v;
}

} // namespace formula::fmt
