// JSON members as the fields of the server's lists and report rows take them.

#include "core/rest/jsonmember.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace rest {

namespace {

// "yyyy-mm-dd" and "yyyy-mm-dd hh:nn:ss", the forms of the server's rows, read without the
// general parser (thousands of rows per answer); invalid for anything else.
QDateTime plainDateTime(const QString &text)
{
    // The length picks the form: 10 characters for a date, 19 with a time. It also keeps the fixed
    // positions read below inside the text.
    if (text.size() != 10 && text.size() != 19)
        return QDateTime();
    // Reads exactly `count` digits and refuses signs and blanks. With at most four digits per call
    // the int cannot overflow: "2024" grows as 2, 20, 202, 2024.
    auto number = [&text](int from, int count, int &out) {
        out = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    // The time parts start at 0, so the 10-character form becomes midnight of its day.
    int y, m, d, h = 0, n = 0, sec = 0;
    if (text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') || !number(0, 4, y) ||
        !number(5, 2, m) || !number(8, 2, d))
        return QDateTime();
    if (text.size() == 19 &&
        (text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':') ||
         text.at(16) != QLatin1Char(':') || !number(11, 2, h) || !number(14, 2, n) || !number(17, 2, sec)))
        return QDateTime();
    const QDate date(y, m, d);
    const QTime time(h, n, sec);
    // Digits alone do not make a date: "0000-00-00", "2023-02-30" or an hour of 25 passes the
    // checks above and is refused here.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

} // namespace

// The field's type selects the branch, then the kind of JSON value selects the conversion. Null
// and missing members are sorted out first, so the branches only see real values.
QVariant convertMember(const QJsonValue &value, db::FieldType type)
{
    if (value.isNull() || value.isUndefined())
        return QVariant();
    switch (type) {
    case db::FieldType::Boolean:
        if (value.isBool())
            return value.toBool();
        if (value.isDouble())
            return value.toDouble() != 0;
        // Only the word "true", in upper or lower case, counts as true. Any other text, and an
        // array or object (whose toString() is empty), gives false and not an invalid value.
        return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::AutoInc: {
        // The cast cuts the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. The text "2.9"
        // does not convert at all, because toLongLong() refuses it below.
        if (value.isDouble())
            return qint64(value.toDouble());
        if (value.isBool())
            return value.toBool() ? 1 : 0;
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    case db::FieldType::Float: {
        if (value.isDouble())
            return value.toDouble();
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case db::FieldType::Date:
    case db::FieldType::DateTime:
    case db::FieldType::Time: {
        const QString text = value.toString();
        // The cheap reader comes first, and the general parsers run only for texts it refuses,
        // such as "2024-03-05T10:00:00". A member that is not a text arrives here as an empty
        // string and fails every attempt.
        QDateTime dt = plainDateTime(text);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid()) {
            // Last attempt: a readable day is kept even if the rest is not. "2024-03-05 99:99:99"
            // becomes midnight of 2024-03-05.
            const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        if (!dt.isValid())
            return QVariant();
        // The variant holds the type that belongs to the field (QDate, QTime or QDateTime);
        // reportValue tells QDate and QDateTime apart by it.
        if (type == db::FieldType::Date)
            return dt.date();
        if (type == db::FieldType::Time)
            return dt.time();
        return dt;
    }
    default:
        if (value.isString())
            return value.toString();
        if (value.isDouble()) {
            const double d = value.toDouble();
            // Whole numbers are written without a fraction or exponent, so 42.0 gives "42"; others
            // get up to 15 significant digits, so 2.50 gives "2.5".
            return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
        }
        if (value.isBool())
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        // Arrays and objects as their compact JSON text.
        if (value.isArray())
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
}

// The list has to match the cases of convertMember that have their own conversion. A type added
// there but not here would have its texts put into report rows unconverted.
bool takesText(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Boolean:
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::AutoInc:
    case db::FieldType::Float:
    case db::FieldType::Date:
    case db::FieldType::DateTime:
    case db::FieldType::Time:
        return false;
    default:
        return true;
    }
}

QVariant reportValue(const QJsonValue &member, db::FieldType type)
{
    // Only a text can be empty; numbers and truth values always count.
    if (member.isNull() || member.isUndefined() || (member.isString() && member.toString().isEmpty()) ||
        ((member.isArray() || member.isObject()) && member.toVariant().toString().isEmpty()))
        return QVariant();
    // The day limit looks at the date part alone: "1899-12-30 14:00:00" still leaves a DateTime
    // field empty, and 1899-12-31 is the first day kept. Time fields are exempt, so a time given
    // on day 0 keeps its value.
    const QVariant value = convertMember(member, type);
    if (value.isValid() && (type == db::FieldType::Date || type == db::FieldType::DateTime) &&
        (value.metaType().id() == QMetaType::QDate ? value.toDate() : value.toDateTime().date()) <=
            QDate(1899, 12, 30))
        return QVariant();
    return value;
}

} // namespace rest
