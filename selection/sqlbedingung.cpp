/*
 * Joins, negates and renders SQL fragments whose values travel beside the text under placeholder
 * names. The operations leave their operands unchanged and return a new fragment, so a condition
 * can be reused in several joins. Placeholders are found through tokenizeSql, not by text search,
 * so a ":Name" inside a quoted string or a comment stays untouched.
 */
#include "selection/sqlbedingung.h"

#include <QDate>
#include <QDateTime>

#include "core/db/sqlutils.h"
#include "selection/sqltokenizer.h"

namespace selection {

SqlBedingung::SqlBedingung(QString text, QVariantMap werte)
    : m_text(std::move(text)), m_werte(std::move(werte))
{
}

SqlBedingung SqlBedingung::verbinden(const SqlBedingung &other, const QString &op) const
{
    if (other.isEmpty())
        return *this;
    if (isEmpty())
        return other;
    QVariantMap werte = m_werte;
    QVariantMap umbenannt;
    for (auto it = other.m_werte.cbegin(); it != other.m_werte.cend(); ++it) {
        QString name = it.key();
        // A name used on both sides with the same value is shared; only a differing value forces a
        // new name. If this side has Jg = 5 and other has Jg = 6 and Jg_2 = 7, the value 6 becomes
        // Jg_3, because Jg_2 is taken in other.
        if (werte.contains(name) && werte.value(name) != it.value()) {
            int n = 2;
            while (werte.contains(name + QStringLiteral("_%1").arg(n)) ||
                   other.m_werte.contains(name + QStringLiteral("_%1").arg(n)))
                ++n;
            name += QStringLiteral("_%1").arg(n);
            umbenannt.insert(it.key(), name);
        }
        werte.insert(name, it.value());
    }
    const QString rechts = platzhalterUmbenennen(other.m_text, umbenannt);
    // The three texts are filled in by one arg call, so a "%1" inside the SQL, as in a LIKE
    // pattern, is not mistaken for a place marker. The brackets keep an OR within one side from
    // mixing with the new operator.
    return SqlBedingung(QStringLiteral("(%1)%2(%3)").arg(m_text, op, rechts), werte);
}

SqlBedingung SqlBedingung::und(const SqlBedingung &other) const
{
    return verbinden(other, QStringLiteral(" AND "));
}

SqlBedingung SqlBedingung::oder(const SqlBedingung &other) const
{
    return verbinden(other, QStringLiteral(" OR "));
}

SqlBedingung SqlBedingung::nicht() const
{
    if (isEmpty())
        return *this;
    return SqlBedingung(QStringLiteral("NOT (%1)").arg(m_text), m_werte);
}

SqlBedingung SqlBedingung::geklammert() const
{
    if (isEmpty())
        return *this;
    return SqlBedingung(QStringLiteral("(%1)").arg(m_text), m_werte);
}

QString platzhalterUmbenennen(const QString &text, const QVariantMap &namen)
{
    if (namen.isEmpty())
        return text;
    QString out;
    int last = 0;
    // Token positions refer to the original text, so the result is assembled from slices of it and
    // longer names shift nothing. pos and len include the colon, which is why it is written again.
    for (const SqlToken &t : tokenizeSql(text)) {
        if (t.kind != SqlToken::Parameter || !namen.contains(t.text))
            continue;
        out += QStringView(text).mid(last, t.pos - last);
        out += u':' + namen.value(t.text).toString();
        last = t.pos + t.len;
    }
    out += QStringView(text).mid(last);
    return out;
}

QString sqlLiteral(const QVariant &value, TDBProviderType typ)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits are enough to read back the same double.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
        return SqlDateLiteralByType(typ, QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime:
        return SqlDateLiteralByType(typ, value.toDateTime());
    default:
        break;
    }
    QString s = value.toString();
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

QString SqlBedingung::alsSqlText(TDBProviderType typ) const
{
    QString out;
    int last = 0;
    for (const SqlToken &t : tokenizeSql(m_text)) {
        // A placeholder without a value is skipped and stays in the text as ":Name".
        if (t.kind != SqlToken::Parameter || !m_werte.contains(t.text))
            continue;
        out += QStringView(m_text).mid(last, t.pos - last);
        out += sqlLiteral(m_werte.value(t.text), typ);
        last = t.pos + t.len;
    }
    out += QStringView(m_text).mid(last);
    return out;
}

} // namespace selection
