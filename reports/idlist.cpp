/*
 * Reads a loosely typed value as a list of 64-bit numbers and can write that list out again as
 * text. The text is built from the parsed numbers and not from the input, so "+7, 08" comes out as
 * "7,8". One bad item refuses the whole value.
 */
#include "reports/idlist.h"

#include <QStringList>
#include <cmath>

namespace reports {

std::optional<QList<qint64>> ParseIdList(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QList<qint64>{value.toLongLong()};
    case QMetaType::Double: {
        const double d = value.toDouble();
        // Below 9e15 a double still holds whole numbers exactly, so the cast loses nothing; 3.5,
        // infinity and NaN are refused.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15)
            return QList<qint64>{qint64(d)};
        return std::nullopt;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        break;
    default:
        return std::nullopt;
    }
    const QStringList items = value.toString().split(QLatin1Char(','));
    QList<qint64> numbers;
    for (const QString &item : items) {
        const QString t = item.trimmed();
        bool ok = false;
        // digits with an optional sign only: toLongLong alone would also take "0x1F"
        for (int i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'-' || c == u'+')))
                return std::nullopt;
        }
        const qint64 n = t.toLongLong(&ok, 10);
        // Also reached by an empty item, a sign alone or an overflow: "5,,7" gives nothing.
        if (!ok)
            return std::nullopt;
        numbers.append(n);
    }
    return numbers;
}

std::optional<QString> IdListText(const QVariant &value)
{
    const auto numbers = ParseIdList(value);
    if (!numbers)
        return std::nullopt;
    QStringList parts;
    for (qint64 n : *numbers)
        parts.append(QString::number(n));
    return parts.join(QLatin1Char(','));
}

} // namespace reports
