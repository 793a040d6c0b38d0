/*
 * Reads dates, times and numbers as typed in German notation and writes them back as text. The
 * parsers trim the input, accept empty input as "no value", check the form with regular
 * expressions and store a result only once it is valid; otherwise they return false with a German
 * message. Date and date-time parsing share parseDate, and both text functions share
 * putGermanDate.
 */
#include "core/util/germanformat.h"

#include <QRegularExpression>

namespace util {

namespace {

QString dateMessage(const QString &text)
{
    return QStringLiteral(
               "„%1“ ist kein gültiges Datum. Bitte als Tag.Monat.Jahr eingeben, z. B. 01.10.2026.")
        .arg(text);
}

// Lets a parser set the message and return false in one statement; error may be null.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Day, month and year as typed; false when the text has none of the known forms.
bool splitDate(const QString &s, int &day, int &month, int &year)
{
    // Accepts "1.2.2026" with dots, or "01022026" and "010226" without. A year has two or four
    // digits, so three are refused.
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    QRegularExpressionMatch m = dotted.match(s);
    if (!m.hasMatch())
        m = digits.match(s);
    if (!m.hasMatch())
        return false;
    day = m.captured(1).toInt();
    month = m.captured(2).toInt();
    const QString y = m.captured(3);
    year = y.size() == 2 ? ExpandTwoDigitYear(y.toInt()) : y.toInt();
    return true;
}

bool parseDate(const QString &s, QDate &out)
{
    int day = 0, month = 0, year = 0;
    // Only two-digit years are expanded: "01.01.0026" stays year 26 and is refused here.
    if (!splitDate(s, day, month, year) || year < 1000) // no database keeps years before 1000
        return false;
    // 31.02. passes the patterns and is caught by isValid(). out is overwritten even then, which
    // is why the callers pass a local date.
    out = QDate(year, month, day);
    return out.isValid();
}

} // namespace

const QLocale &GermanLocale()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

int ExpandTwoDigitYear(int twoDigits)
{
    // Expects 0 to 99; the pivot itself already belongs to 19xx.
    return twoDigits < kTwoDigitYearPivot ? 2000 + twoDigits : 1900 + twoDigits;
}

bool ParseGermanDate(const QString &text, QDate *date, QString *error)
{
    const QString s = text.trimmed();
    if (s.isEmpty()) {
        *date = QDate();
        return true;
    }
    QDate d;
    if (!parseDate(s, d))
        return fail(error, dateMessage(s));
    *date = d;
    return true;
}

QDate GermanDate(const QString &text)
{
    QDate d;
    // Empty and invalid input both give a null date; ParseGermanDate tells them apart.
    return ParseGermanDate(text, &d) ? d : QDate();
}

bool ParseGermanDateTime(const QString &text, QDateTime *dateTime, QString *error)
{
    const QString s = text.trimmed();
    if (s.isEmpty()) {
        *dateTime = QDateTime();
        return true;
    }
    static const QRegularExpression withTime(QStringLiteral("^(\\S+)\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    QString datePart = s;
    QTime time(0, 0);
    if (const QRegularExpressionMatch m = withTime.match(s); m.hasMatch()) {
        datePart = m.captured(1);
        // Missing seconds are captured as empty text, which toInt() turns into 0, so "8:05" is
        // 08:05:00. Hour 25 fits the pattern but makes the time invalid.
        time = QTime(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        if (!time.isValid())
            return fail(error, QStringLiteral("„%1“ enthält keine gültige Uhrzeit.").arg(s));
    }
    QDate d;
    // Text that does not fit the time pattern, such as "1.10.2026 8 Uhr", arrives here whole and
    // fails as a date.
    if (!parseDate(datePart, d))
        return fail(error, dateMessage(s));
    *dateTime = QDateTime(d, time);
    return true;
}

bool IsPartialGermanDate(const QString &text)
{
    // Meant for text still being typed: "1.", "1.10." and "0110" pass, and so does "99.99.", as
    // ranges are not checked.
    static const QRegularExpression partial(
        QStringLiteral("^\\s*\\d{0,2}(\\.(\\d{1,2}(\\.\\d{0,4})?)?|\\d{0,6})\\s*$"));
    return partial.match(text).hasMatch();
}

namespace {

// The texts are written digit by digit: Qt's format parser was the most of a list's date texts.
// Years beyond four digits go through the parser.
QChar *putDigits(QChar *out, int value, int width)
{
    // Fills from the right: 7 at width 2 writes "7", then "0". Higher digits than width holds
    // would be lost, hence the year limit in putGermanDate.
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = QChar(u'0' + value % 10);
    return out + width;
}

bool putGermanDate(QChar *out, const QDate &date)
{
    int year, month, day;
    date.getDate(&year, &month, &day);
    // Refuses before the first character is written, so the caller can still use Qt's formatter.
    if (year < 1 || year > 9999)
        return false;
    out = putDigits(out, day, 2);
    *out++ = u'.';
    out = putDigits(out, month, 2);
    *out++ = u'.';
    putDigits(out, year, 4);
    return true;
}

} // namespace

QString GermanDateText(const QDate &date)
{
    if (!date.isValid())
        return {};
    QString text(10, Qt::Uninitialized);
    if (!putGermanDate(text.data(), date))
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    return text;
}

QString GermanDateTimeText(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    const QTime time = dateTime.time();
    // Midnight stands for "no time" and is left out; ParseGermanDateTime reads such text back as
    // midnight.
    if (time == QTime(0, 0))
        return GermanDateText(dateTime.date());
    QString text(19, Qt::Uninitialized);
    QChar *out = text.data();
    if (!putGermanDate(out, dateTime.date()))
        return dateTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // putGermanDate moved only its own copy of the pointer, so out still marks the start; the ten
    // date characters fill 0 to 9.
    out[10] = u' ';
    out = putDigits(out + 11, time.hour(), 2);
    *out++ = u':';
    out = putDigits(out, time.minute(), 2);
    *out++ = u':';
    putDigits(out, time.second(), 2);
    return text;
}

bool ParseGermanNumber(const QString &text, double *value, bool *empty, QString *error)
{
    QString s = text.trimmed();
    if (empty)
        *empty = s.isEmpty();
    // Succeeds without touching value, so the caller needs empty to notice.
    if (s.isEmpty())
        return true;
    static const QRegularExpression german(
        QStringLiteral("^[+-]?(\\d{1,3}(\\.\\d{3})+|\\d*)(,\\d+)?$"));           // "1.234,5", "2,5", ",5"
    static const QRegularExpression point(QStringLiteral("^[+-]?\\d*\\.\\d+$")); // "2.5"
    // A single point without a comma is a decimal point: "1.234" is 1.234, whereas "1.234,5" is
    // 1234.5 and "1.234.567" is 1234567.
    const bool viaPoint =
        !s.contains(QLatin1Char(',')) && point.match(s).hasMatch() &&
        !QRegularExpression(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3}){2,}$")).match(s).hasMatch();
    if (!viaPoint) {
        // The pattern alone would let a bare sign through, so at least one digit is required.
        if (!german.match(s).hasMatch() || !s.contains(QRegularExpression(QStringLiteral("\\d"))))
            return fail(error, QStringLiteral("„%1“ ist keine gültige Zahl. Bitte mit Dezimalkomma eingeben, "
                                              "z. B. 2,5.")
                                   .arg(s));
        // The order matters: "1.234,5" becomes "1234,5" and then "1234.5". The other way round the
        // decimal point would be removed as well.
        s.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok)
        return fail(error, QStringLiteral("„%1“ ist keine gültige Zahl.").arg(text.trimmed()));
    *value = v;
    return true;
}

QString GermanNumberText(double value)
{
    // 15 significant digits hide binary rounding: 0.1 + 0.2 gives "0,3". The C locale adds no
    // thousands separators, so the only point to replace is the decimal one.
    QString s = QLocale::c().toString(value, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

} // namespace util
