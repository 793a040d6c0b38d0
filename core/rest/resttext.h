#pragma once

// Small text functions of the administration-server client: host part of the
// configured address, line breaks and umlauts in JSON bodies, ISO dates.

#include <QDateTime>
#include <QString>

namespace rest {

// Host part used in every URL: scheme and trailing separators removed; a port stays.
QString ServerHost(const QString &address);

QString CRLFErsetzen(const QString &text);
QString CRLFWiederherstellen(const QString &text);
QString UmlauteErsetzen(const QString &text);
QString UmlauteWiederherstellen(const QString &text);

// "2024-08-01 07:30:00.000": ISO 8601 with milliseconds, taken as UTC.
QString DatumAlsISOText(const QDateTime &value);
QString BoolAlsText(bool value);
bool TextIstTrue(const QString &text);

} // namespace rest
