#pragma once

// Dates and numbers as a school office types and reads them: German forms ("01.10.2026", "2,5")
// whatever the machine's locale. Every date field, grid column, filter and number field reads and
// shows its text through these functions.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace util {

// The German locale of the program's texts (not the machine's).
const QLocale &GermanLocale();

// A two-digit year stands for a year of the window 1950..2049: 00..49 are 2000..2049,
// 50..99 are 1950..1999.
constexpr int kTwoDigitYearPivot = 50;
int ExpandTwoDigitYear(int twoDigits);

// Reads a date typed as day.month.year ("1.10.2026", "01.10.26") or as eight or six digits
// ("01102026", "011026"). The empty text is a valid empty date
// (*date null). False with a German message for a text that is no date or an impossible one
// ("31.02.2026"); *date is then left as it was.
bool ParseGermanDate(const QString &text, QDate *date, QString *error = nullptr);
// The date of the text; null for the empty text and for a text that is no date.
QDate GermanDate(const QString &text);
// The same with an optional time after the date ("01.10.2026 14:30", seconds optional).
bool ParseGermanDateTime(const QString &text, QDateTime *dateTime, QString *error = nullptr);
// True when the text can still become a date while it is typed (digits and dots only).
bool IsPartialGermanDate(const QString &text);

// "dd.MM.yyyy"; the empty text for a null date.
QString GermanDateText(const QDate &date);
// The date, and " HH:mm:ss" only when the value has a time of day.
QString GermanDateTimeText(const QDateTime &dateTime);

// Reads a number with decimal comma ("2,5", "-1.234,5"); a single dot stands for a decimal point
// ("2.5") as numbers from files and the database have it. The empty text is valid and leaves
// *empty true. False with a German message otherwise.
bool ParseGermanNumber(const QString &text, double *value, bool *empty = nullptr, QString *error = nullptr);
// Decimal comma, no thousands separator, up to 15 significant digits ("2,5").
QString GermanNumberText(double value);

} // namespace util
