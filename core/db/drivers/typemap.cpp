/*
 * Moves values between database text and Qt types: declared column types are sorted into field
 * types, dates and times are written as ISO text and read back, and raw values are fitted to a
 * column's type. The text readers try the digits first and use a format-based reader only when
 * that fails, while the UTF-8 date reader stops after the quick attempt. Date-times built here are
 * in UTC. Of the two UTF-8 decoders at the end, the one with shared static letters hands whatever
 * its tables lack to the general one.
 */
#include "core/db/drivers/typemap.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <type_traits>

namespace db {

// Matches on the upper-cased name before the bracket, and the first fitting test wins, so the
// order of the tests is part of the result. The size is reported for character types only:
// "varchar(40)" gives String and 40, "numeric(10,2)" gives Float and 0.
FieldType fieldTypeFromDeclared(const QString &declared, int *size)
{
    if (size)
        *size = 0;
    const QString t = declared.trimmed().toUpper();
    if (t.isEmpty())
        return FieldType::Unknown;
    static const QRegularExpression sizeRe(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = sizeRe.match(t);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    const QString base = t.section(u'(', 0, 0).trimmed();

    if (base.startsWith(u"BOOL") || base == u"BIT")
        return FieldType::Boolean;
    // Must come before the test for "INT", which "BIGINT" and "SMALLINT" contain as well.
    if (base.contains(u"BIGINT") || base == u"INT8" || base == u"LARGEINT")
        return FieldType::LargeInt;
    // "BYTE" is compared whole, so that "BYTEA" gets through to the Blob test below.
    if (base.contains(u"SMALLINT") || base.contains(u"TINYINT") || base == u"INT2" || base == u"BYTE")
        return FieldType::SmallInt;
    if (base.contains(u"INT") || base == u"COUNTER" || base == u"LONG")
        return base == u"COUNTER" ? FieldType::AutoInc : FieldType::Integer;
    // Compared whole, since "DATETIME" begins with the same letters and belongs to the next test.
    if (base == u"DATE")
        return FieldType::Date;
    if (base.startsWith(u"DATETIME") || base.startsWith(u"TIMESTAMP") || base == u"SMALLDATETIME")
        return FieldType::DateTime;
    if (base == u"TIME")
        return FieldType::Time;
    if (base.contains(u"TEXT") || base.contains(u"MEMO") || base.contains(u"CLOB") || base == u"NTEXT")
        return FieldType::WideMemo;
    if (base.contains(u"CHAR") || base.contains(u"STRING")) {
        // Without digits right after the bracket, as in "varchar(max)", n is 0.
        if (size)
            *size = n;
        return FieldType::String;
    }
    if (base.contains(u"BLOB") || base.contains(u"BINARY") || base == u"IMAGE" || base == u"BYTEA")
        return FieldType::Blob;
    if (base.contains(u"REAL") || base.contains(u"FLOA") || base.contains(u"DOUB") ||
        base.contains(u"NUMERIC") || base.contains(u"DECIMAL") || base == u"CURRENCY" || base == u"MONEY")
        return FieldType::Float;
    return FieldType::Unknown;
}

QString isoDateText(const QDate &d)
{
    // Every bound date comes here: the four-digit years without the format parser.
    int jahr = 0, monat = 0, tag = 0;
    if (d.isValid())
        d.getDate(&jahr, &monat, &tag);
    // An invalid date leaves the year at 0 and so comes here too, where toString gives an empty
    // text. Years outside this range do not fit the four digits written below.
    if (jahr < 1000 || jahr > 9999)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    // For 2024 the year digits are 2024 / 1000 = 2, 20 % 10 = 0, 202 % 10 = 2 and 2024 % 10 = 4.
    // The array has no closing zero, so its length has to be passed along.
    const char16_t text[10] = {char16_t(u'0' + jahr / 1000),       char16_t(u'0' + jahr / 100 % 10),
                               char16_t(u'0' + jahr / 10 % 10),    char16_t(u'0' + jahr % 10),
                               u'-',                               char16_t(u'0' + monat / 10),
                               char16_t(u'0' + monat % 10),        u'-',
                               char16_t(u'0' + tag / 10),          char16_t(u'0' + tag % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

// Writes the clock time that dt itself shows, without converting zones; milliseconds are dropped.
QString isoDateTimeText(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString isoTimeText(const QTime &t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

namespace {

// The fixed texts of the drivers ("yyyy-MM-dd", "hh:mm:ss[.zzz]") are read from their
// digits: the format parser of QDate and QTime costs more than the rest of a whole row.
// Anything else goes to the slow readers, which decide as they always did.

template <class Ch> inline int digitAt(const Ch *p, qsizetype i)
{
    // Characters below "0" wrap round to huge unsigned values, so the one comparison rejects both
    // sides of the digit range.
    const unsigned c = unsigned(std::make_unsigned_t<Ch>(p[i])) - unsigned('0');
    return c <= 9 ? int(c) : -1;
}

// Gives -1 as soon as one character is not a digit, which also rules out signs and blanks. It does
// not check the length; the callers do that first.
template <class Ch> inline int numberAt(const Ch *p, qsizetype at, int digits)
{
    int v = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = digitAt(p, at + i);
        if (d < 0)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

// "yyyy-MM-dd" in the first ten characters; what follows does not count.
template <class Ch> bool quickDate(const Ch *p, qsizetype n, QDate &out)
{
    if (n < 10 || p[4] != Ch('-') || p[7] != Ch('-'))
        return false;
    const int y = numberAt(p, 0, 4), m = numberAt(p, 5, 2), d = numberAt(p, 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return false;
    // QDate decides about the calendar: "2024-02-30" has the right shape but is refused here. out
    // is then left invalid, so it counts only when the result is true.
    out = QDate(y, m, d);
    return out.isValid();
}

// "hh:mm:ss" and up to three digits of a fraction after "."; more is ignored.
template <class Ch> bool quickTime(const Ch *p, qsizetype n, QTime &out)
{
    if (n < 8 || p[2] != Ch(':') || p[5] != Ch(':'))
        return false;
    const int h = numberAt(p, 0, 2), m = numberAt(p, 3, 2), s = numberAt(p, 6, 2);
    if (h < 0 || m < 0 || s < 0)
        return false;
    int ms = 0;
    if (n > 9 && p[8] == Ch('.')) {
        // k is the number of fraction characters present, at most three; missing ones count as
        // zero. "12:30:05.5" has n = 10 and k = 1, so ms goes 5, 50, 500. Without k the loop would
        // read past the end of the text.
        const qsizetype k = std::min<qsizetype>(3, n - 9);
        for (qsizetype i = 0; i < 3; ++i) {
            const int d = i < k ? digitAt(p, 9 + i) : 0;
            if (d < 0)
                return false;
            ms = ms * 10 + d;
        }
    }
    out = QTime(h, m, s, ms);
    return out.isValid();
}

// Date and time ("T" or blank between them), or a date alone.
template <class Ch> bool quickDateTime(const Ch *p, qsizetype n, QDateTime &out)
{
    QDate d;
    // Midnight has to be set explicitly, because a default QTime is invalid and a date alone never
    // reaches quickTime.
    QTime t(0, 0);
    if (!quickDate(p, n, d))
        return false;
    // Lengths from 11 to 18 are refused, as they hold more than a date but no full time. From 19
    // on, at least 8 characters remain for quickTime.
    if (n != 10 && (n < 19 || (p[10] != Ch(' ') && p[10] != Ch('T')) || !quickTime(p + 11, n - 11, t)))
        return false;
    out = zoneFreeDateTime(d, t);
    return true;
}

QDate slowDateFromText(const QString &text)
{
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

QTime slowTimeFromText(const QString &text)
{
    // Trimming and the shorter "HH:mm" format accept what quickTime refuses, such as "12:30".
    const QString t = text.trimmed();
    QTime tm = QTime::fromString(t.left(8), QStringLiteral("HH:mm:ss"));
    if (!tm.isValid())
        tm = QTime::fromString(t.left(5), QStringLiteral("HH:mm"));
    if (tm.isValid() && t.size() > 9 && t[8] == u'.') {
        // Padding on the right keeps the value of the fraction: "5" becomes "500", not 5 ms.
        const int ms = t.mid(9, 3).leftJustified(3, u'0').toInt();
        tm = tm.addMSecs(ms);
    }
    return tm;
}

// Splits the trimmed text by position: ten characters of date, one separator of any kind, then the
// time. Both halves go through the public readers again, so each may still take the quick way. If
// either half fails, the whole result is invalid.
QDateTime slowDateTimeFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() <= 10) {
        const QDate d = dateFromText(t);
        return d.isValid() ? zoneFreeDateTime(d, QTime(0, 0)) : QDateTime();
    }
    QString s = t;
    s[10] = u' ';
    const QDate d = dateFromText(s);
    const QTime tm = timeFromText(s.mid(11));
    return d.isValid() && tm.isValid() ? zoneFreeDateTime(d, tm) : QDateTime();
}

} // namespace

// UTC has no daylight saving changes, so no clock time falls into a gap and none is shifted on the
// way in or out.
QDateTime zoneFreeDateTime(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::UTC);
}

QDate dateFromText(const QString &text)
{
    QDate d;
    if (quickDate(text.utf16(), text.size(), d))
        return d;
    return slowDateFromText(text);
}

QDateTime dateTimeFromText(const QString &text)
{
    QDateTime dt;
    if (quickDateTime(text.utf16(), text.size(), dt))
        return dt;
    return slowDateTimeFromText(text);
}

QTime timeFromText(const QString &text)
{
    QTime t;
    if (quickTime(text.utf16(), text.size(), t))
        return t;
    return slowTimeFromText(text);
}

// An invalid QVariant means that the text was not in the fixed form or that the type is not a date
// or time type. There is no slow reading here, so the caller has to deal with that case. The bytes
// need no closing zero, since size limits the reading.
QVariant dateValueFromUtf8(const char *text, qsizetype size, FieldType type)
{
    switch (type) {
    case FieldType::Date: {
        QDate d;
        return quickDate(text, size, d) ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        QDateTime dt;
        return quickDateTime(text, size, dt) ? QVariant(dt) : QVariant();
    }
    case FieldType::Time: {
        QTime t;
        return quickTime(text, size, t) ? QVariant(t) : QVariant();
    }
    default:
        return QVariant();
    }
}

// Null in any form becomes an invalid QVariant. For numbers and dates, a value that cannot be
// converted comes back unchanged, so the result may have another type than the field suggests.
QVariant convertToFieldType(const QVariant &raw, FieldType type)
{
    if (raw.isNull() || !raw.isValid())
        return QVariant();
    switch (type) {
    case FieldType::Boolean:
        if (raw.typeId() == QMetaType::QString) {
            const QString s = raw.toString().trimmed();
            // Any other text counts as false, whether "0" or an unknown word.
            return s == u"1" || s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"+";
        }
        {
            // a number other than 0 and 1 in a flag column is kept, not squeezed to true
            bool ok = false;
            const qlonglong v = raw.toLongLong(&ok);
            if (!ok)
                return raw;
            return v == 0 || v == 1 ? QVariant(v == 1) : QVariant(v);
        }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        bool ok = false;
        const qlonglong v = raw.toLongLong(&ok);
        if (!ok)
            return raw; // keep what does not convert rather than lose it
        // Values beyond int stay 64 bits wide: 3000000000 is returned as qlonglong instead of
        // being cut. SmallInt shares this range and is not checked against 16 bits.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
        return v;
    }
    // Stays qlonglong even for small values, unlike the integer types above.
    case FieldType::LargeInt: {
        bool ok = false;
        const qlonglong v = raw.toLongLong(&ok);
        return ok ? QVariant(v) : raw;
    }
    case FieldType::Float: {
        bool ok = false;
        const double v = raw.toDouble(&ok);
        return ok ? QVariant(v) : raw;
    }
    case FieldType::Date:
        // Only text is parsed; a value that already arrives as a date, or as anything else, passes
        // through.
        if (raw.typeId() == QMetaType::QString) {
            const QDate d = dateFromText(raw.toString());
            return d.isValid() ? QVariant(d) : raw;
        }
        return raw;
    case FieldType::DateTime:
        if (raw.typeId() == QMetaType::QString) {
            const QDateTime d = dateTimeFromText(raw.toString());
            return d.isValid() ? QVariant(d) : raw;
        }
        return raw;
    case FieldType::Time:
        if (raw.typeId() == QMetaType::QString) {
            const QTime d = timeFromText(raw.toString());
            return d.isValid() ? QVariant(d) : raw;
        }
        return raw;
    case FieldType::String:
    case FieldType::WideMemo:
        // Bytes are decoded as UTF-8 here and text is encoded as UTF-8 for Blob below, so the two
        // directions match.
        if (raw.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(raw.toByteArray());
        return raw.typeId() == QMetaType::QString ? raw : QVariant(raw.toString());
    case FieldType::Blob:
        return raw.typeId() == QMetaType::QByteArray ? raw : QVariant(raw.toString().toUtf8());
    case FieldType::Unknown:
        return raw;
    }
    return raw;
}

QString textFromUtf8(const char *text, qsizetype size)
{
    // Qt's own SIMD path wins on long texts; its result for empty ones (null or not) stays its own.
    constexpr qsizetype kShort = 64;
    if (size <= 0 || size > kShort)
        return QString::fromUtf8(text, size);
    // Allocated as Qt allocates it (the byte count) and cut to the letters decoded.
    QString s(size, Qt::Uninitialized);
    // Each UTF-16 unit written uses up at least one input byte, so size units are always enough.
    char16_t *const begin = reinterpret_cast<char16_t *>(s.data());
    char16_t *out = begin;
    const auto *in = reinterpret_cast<const unsigned char *>(text);
    const auto *const end = in + size;
    while (in < end) {
        const unsigned char c = *in;
        // Handles one- and two-byte sequences. C3 A4 gives (3 << 6) | 0x24 = 0xE4, "ä". Lead bytes
        // C0 and C1 are left out because they could only start overlong forms.
        if (c < 0x80) {
            *out++ = char16_t(c);
            ++in;
        } else if (c >= 0xC2 && c <= 0xDF && end - in >= 2 && (in[1] & 0xC0) == 0x80) {
            *out++ = char16_t(((c & 0x1F) << 6) | (in[1] & 0x3F));
            in += 2;
        } else {
            // Longer sequences and malformed bytes start over in Qt from the first byte, so its
            // rules for replacing errors apply to the whole text.
            return QString::fromUtf8(text, size);
        }
    }
    s.truncate(qsizetype(out - begin));
    return s;
}

namespace {

constexpr int kDigitsAndCapitals = 36;

// Gives 0 to 9 for digits, 10 to 35 for capitals and -1 for the rest; digitOrCapitalAt is the
// inverse and must keep the same order, or the table would return wrong pairs.
constexpr int digitOrCapital(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? 10 + c - 'A' : -1;
}

constexpr char16_t digitOrCapitalAt(int i)
{
    return char16_t(i < 10 ? '0' + i : 'A' + i - 10);
}

// Letters of the table's strings, each ended by a zero as literals are.
struct SharedLetters
{
    char16_t one[0x7F - 0x20][2]{};
    // The pair (a, b) stands at a * 36 + b: "A7" is 10 * 36 + 7 = 367. The third element stays
    // zero from the initializer.
    char16_t two[kDigitsAndCapitals * kDigitsAndCapitals][3]{};
    constexpr SharedLetters()
    {
        for (int c = 0x20; c < 0x7F; ++c)
            one[c - 0x20][0] = char16_t(c);
        for (int i = 0; i < kDigitsAndCapitals; ++i)
            for (int j = 0; j < kDigitsAndCapitals; ++j) {
                two[i * kDigitsAndCapitals + j][0] = digitOrCapitalAt(i);
                two[i * kDigitsAndCapitals + j][1] = digitOrCapitalAt(j);
            }
    }
};

// fromRawData does not copy, so the letters must outlive every string built on them; static
// storage ensures that.
constexpr SharedLetters kSharedLetters;

} // namespace

QString sharedTextFromUtf8(const char *text, qsizetype size)
{
    // Strings on static letters: copies of them count no references either.
    if (size == 1 && text[0] >= 0x20 && text[0] < 0x7F)
        return QString::fromRawData(reinterpret_cast<const QChar *>(kSharedLetters.one[text[0] - 0x20]), 1);
    if (size == 2) {
        // Both characters must be in the table; a pair such as "ab" or "A-" gives a -1 and is
        // decoded in the ordinary way.
        const int a = digitOrCapital(text[0]), b = digitOrCapital(text[1]);
        if (a >= 0 && b >= 0)
            return QString::fromRawData(
                reinterpret_cast<const QChar *>(kSharedLetters.two[a * kDigitsAndCapitals + b]), 2);
    }
    return textFromUtf8(text, size);
}

} // namespace db
