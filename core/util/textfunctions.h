#pragma once

// Text clean-up and conversion: decimal marks, quotes, file names, RTF/HTML to plain
// text, ISO dates, gender variants of report phrases and values of ";"-separated files.

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>
class QTextStream;
class QVariant;
class TIntegerList;

// Decimal mark of the program's number format (German: the comma).
QChar LocaleDecimalSeparator();

QString DigitsOnly(const QString &text);
QString RemoveDigits(const QString &text);
QString ReplaceDecimalSeparator(const QString &text, QChar newChar);
QString NormalizeDecimalText(const QString &text);
QString SqueezeBlanks(const QString &text);
QString TrimChar(const QString &text, QChar ch);
int CountSubstring(const QString &sub, const QString &text);
QString AppendWithSeparator(const QString &a, const QString &b, QChar separator);
void AppendItemWithChar(const QString &item, QString &text, QChar separator);
QString IntegerListToCommaText(const TIntegerList &list, bool quote);
QString StringListToCommaText(const QStringList &list, bool quote);
QString SanitizeFileName(const QString &text);
QString StripQuotes(const QString &text);
QString DoubleQuoted(const QString &text);
QChar FindListSeparator(const QString &text);
bool IsRtfText(const QString &text);
// Plain text of an RTF document; the empty text when it cannot be read.
QString RtfToPlainText(const QString &rtf);
QString RtfUnicodeEscape(const QString &text);
QString HtmlToText(const QString &html);
QString RepairUtf8Umlauts(const QString &text);
QString StrToHex(const QByteArray &bytes);
// Null (invalid) date-time for the empty text and for dates or times that do not exist;
// throws EConvertError when a date part is not a number.
QDateTime IsoStrToDateTime(const QString &text);
QString ResolveGenderVariants(const QString &text, int sexCode);
void WriteCsvValue(QTextStream &file, const QVariant &value, bool lastField);
// One field of a separated text file: a value holding the separator, a double quote or a line
// break is put in double quotes with inner quotes doubled, so that a name with ";" or a quote
// stays one field; every other value is returned as it is.
QString CsvFeld(const QString &text, QChar separator);
