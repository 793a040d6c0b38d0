#pragma once

#include <QString>
#include <QVariant>

#include "core/db/connection.h"

namespace db {

// Field type from a declared column type such as "VARCHAR(40)", "BIGINT" or "MEMO".
FieldType fieldTypeFromDeclared(const QString &declared, int *size = nullptr);

// Dates travel as ISO text where the database has no date type of its own.
QString isoDateText(const QDate &d);
QString isoDateTimeText(const QDateTime &dt);
QString isoTimeText(const QTime &t);
QDate dateFromText(const QString &text);
QDateTime dateTimeFromText(const QString &text);
QTime timeFromText(const QString &text);
// The same texts straight from the database's UTF-8 bytes; an invalid QVariant when the
// text has another form or is no valid value (convertToFieldType then decides).
QVariant dateValueFromUtf8(const char *text, qsizetype size, FieldType type);

// QString::fromUtf8 of a column's text, the same string: ASCII and two-byte letters (umlauts, ß)
// are decoded here in one pass, anything else (longer texts, other sequences, faults, empty texts)
// by Qt itself. Runs for every text value of every open.
QString textFromUtf8(const char *text, qsizetype size);
// The same string, but one printable ASCII letter and two of digits and capitals (points, marks,
// course kinds) come from a table without an allocation of their own.
QString sharedTextFromUtf8(const char *text, qsizetype size);

// School dates carry no zone: date-times are kept as UTC values whose date() and time()
// are the stored ones, so that reading them never asks the local time zone.
QDateTime zoneFreeDateTime(const QDate &date, const QTime &time);

// Converts a raw value read from the database to the type data sets expect of the column.
QVariant convertToFieldType(const QVariant &raw, FieldType type);

} // namespace db
