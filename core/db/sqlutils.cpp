/*
 * Supplies the pieces of SQL text that differ between database kinds or must be checked before
 * they enter a statement: date literals, identifiers, ID lists, row limits and comparison texts.
 * It also looks up the highest value of a column, from which the next key is derived. The date
 * literals all end in one switch over the provider type, and the three lookups share maxValue.
 * Apart from the two copy dates, which are set at program start, the functions keep no state
 * between calls.
 */
#include "core/db/sqlutils.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/db/connection.h"
#include "core/util/startmodules.h"

QDate MinCopyDate(1920, 1, 1);
// Stays a null date until initSqlUtils has run.
QDate MaxCopyDate;

void initSqlUtils(const QDate &today)
{
    MinCopyDate = QDate(1920, 1, 1);
    // Counts 3650 days, which falls a few days short of ten calendar years because of the leap
    // days.
    MaxCopyDate = today.addDays(3650);
}

TESSIL_START_MODULE(
    "uDBUtils_UnIDac", [] { initSqlUtils(); }, nullptr);

namespace {

QString quoted(const QString &text)
{
    QString s = text;
    // Doubling the apostrophe keeps it inside the literal: O'Neil becomes 'O''Neil'.
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

// Days since 1899-12-30 with the time as the fraction of a day.
double dayNumber(const QDateTime &value)
{
    // 1900-01-01 at 12:00 gives 2 whole days plus 0.5, so 2.5.
    const qint64 days = QDate(1899, 12, 30).daysTo(value.date());
    const QTime t = value.time();
    const double fraction = t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    return double(days) + fraction;
}

} // namespace

QString SqlDateLiteral(const QString &format, const QDateTime &value)
{
    return SqlDateLiteralByType(DBFormatToProviderType(format), value);
}

QString SqlDateLiteral(const QString &format, const QDate &value)
{
    // Midnight counts as no time further down, so the literal holds the date alone.
    return SqlDateLiteral(format, QDateTime(value, QTime(0, 0)));
}

QString SqlDateLiteralByType(TDBProviderType type, const QDateTime &value)
{
    const QTime t = value.time();
    const bool hasTime = t.isValid() && t.msecsSinceStartOfDay() != 0;
    switch (type) {
    case dbpAccess:
        // Access gets a bare number without quotes. 15 significant digits leave about ten decimals
        // beside a five-digit day number, enough for milliseconds.
        if (hasTime)
            return QString::number(dayNumber(value), 'g', 15); // '.' whatever the locale
        return QString::number(QDate(1899, 12, 30).daysTo(value.date()));
    case dbpMSSQL:
        // SQL Server reads the form without dashes the same way whatever date order the session's
        // language sets.
        return quoted(
            value.toString(hasTime ? QStringLiteral("yyyyMMdd HH:mm:ss") : QStringLiteral("yyyyMMdd")));
    case dbpFirebird:
        return quoted(value.toString(QStringLiteral("yyyy-MM-dd")));
    case dbpSQLite:
    case dbpOracle:
    case dbpMySQL:
    case dbpPostgreSQL:
        break;
    }
    return quoted(
        value.toString(hasTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd")));
}

bool IsSqlIdentifier(const QString &name)
{
    // [A-Za-z_][A-Za-z0-9_]* with at most one "." part; by hand, since importers ask per value.
    auto buchstabe = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    // True where a part must begin, at the start and after the dot. It is still true at the end
    // for "" and "dbo.", which are therefore refused; "dbo.Kunden" passes, and "a.b.c" fails at
    // its second dot.
    bool teilAnfang = true;
    bool punkt = false;
    for (const QChar q : name) {
        const char16_t c = q.unicode();
        if (teilAnfang) {
            if (!buchstabe(c))
                return false;
            teilAnfang = false;
        } else if (c == u'.') {
            if (punkt)
                return false;
            punkt = true;
            teilAnfang = true;
        } else if (!buchstabe(c) && !(c >= u'0' && c <= u'9')) {
            return false;
        }
    }
    return !teilAnfang;
}

namespace {
// A list of 100 IDs is still bound; from 101 on the numbers are written into the text, which needs
// no quoting because they are integers.
constexpr qsizetype kMaxGebundeneIds = 100;

QString zahlenListe(const QList<qint64> &ids)
{
    QString text;
    text.reserve(ids.size() * 7);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i)
            text += QLatin1Char(',');
        text += QString::number(ids[i]);
    }
    return text;
}
} // namespace

// Values are appended to what werte already holds, so calls must follow the order of the "?" in
// the statement. A long list leaves werte untouched, and an empty one gives an empty text.
QString IdListeSql(const QList<qint64> &ids, QVariantList &werte)
{
    if (ids.size() > kMaxGebundeneIds)
        return zahlenListe(ids);
    QString text;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        text += i ? QStringLiteral(",?") : QStringLiteral("?");
        werte << ids[i];
    }
    return text;
}

// Prefix "id" with the IDs 7 and 9 gives ":id0,:id1" and the values id0=7, id1=9. Two lists in one
// statement need different prefixes, or the second replaces the first one's values.
QString IdListeSql(const QString &praefix, const QList<qint64> &ids, QVariantMap &werte)
{
    if (ids.size() > kMaxGebundeneIds)
        return zahlenListe(ids);
    QStringList namen;
    namen.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString name = praefix + QString::number(i);
        werte.insert(name, ids[i]);
        namen << QLatin1Char(':') + name;
    }
    return namen.join(QLatin1Char(','));
}

// Reports success through ok, because 0 is also a valid maximum. The error text is optional and is
// written only on failure.
static qint64 maxValue(db::Connection *connection, const QString &table, const QString &field,
                       const QString &condition, const QVariantMap &params, QString *error, bool *ok)
{
    *ok = false;
    if (!connection) {
        if (error)
            *error = QStringLiteral("Es ist keine Datenbankverbindung gesetzt.");
        return 0;
    }
    // Names cannot be bound as parameters, so they are checked before they go into the text. The
    // condition is taken as it stands, with its values in params.
    if (!IsSqlIdentifier(table) || !IsSqlIdentifier(field)) {
        if (error)
            *error = QStringLiteral("Ungültiger Tabellen- oder Feldname: %1.%2").arg(table, field);
        return 0;
    }
    QString sql = QStringLiteral("SELECT MAX(%1) AS MaxID FROM %2").arg(field, table);
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    // Through the connection's kept statements: a key is asked for before every insert.
    db::ResultSet rs;
    if (!connection->select(sql, rs, params)) {
        if (error)
            *error = connection->lastErrorText();
        return 0;
    }
    *ok = true;
    // NULL on an empty table counts 0
    return rs.rows.isEmpty() ? 0 : rs.rows.first().value(0).toLongLong();
}

// For MariaDB, "Abc  " becomes "ABC"; leading spaces stay.
QString SqlVergleichsText(db::DriverKind kind, const QString &text)
{
    if (kind != db::DriverKind::MariaDB)
        return text;
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n).toUpper();
}

QString SqlErsteZeilen(db::DriverKind kind, const QString &select, int rows)
{
    const QString n = QString::number(std::max(rows, 1));
    const QString sql = select.trimmed();
    // The limit goes at the very end, so the SELECT must not bring its own LIMIT or a closing
    // semicolon.
    if (kind == db::DriverKind::SQLite || kind == db::DriverKind::MariaDB)
        return sql + QStringLiteral(" LIMIT ") + n;
    // DISTINCT belongs to the matched head because TOP has to follow it: "select distinct Name
    // from Kunden" with 5 rows becomes "select distinct TOP 5 Name from Kunden".
    static const QRegularExpression kopf(QStringLiteral("^(select(?:\\s+distinct)?)\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kopf.match(sql);
    // A text that does not begin with SELECT, such as one starting with WITH, comes back without a
    // limit.
    if (!m.hasMatch())
        return sql;
    return m.captured(1) + QStringLiteral(" TOP ") + n + QLatin1Char(' ') + sql.mid(m.capturedEnd());
}

// An empty table gives 1, and 0 means failure. The number is not reserved, so another session can
// get the same one until a row is stored.
qint64 GetNextID(db::Connection *connection, const QString &table, const QString &field, QString *error)
{
    bool ok = false;
    const qint64 v = maxValue(connection, table, field, {}, {}, error, &ok);
    return ok ? v + 1 : 0;
}

// Returns 0 for an empty table and for a failure alike; only the error text tells them apart, and
// the caller should pass it in empty.
qint64 GetMaxValue(db::Connection *connection, const QString &table, const QString &field, QString *error)
{
    bool ok = false;
    return maxValue(connection, table, field, {}, {}, error, &ok);
}

qint64 GetMaxValueWhere(db::Connection *connection, const QString &table, const QString &field,
                        const QString &condition, const QVariantMap &params, QString *error)
{
    bool ok = false;
    return maxValue(connection, table, field, condition, params, error, &ok);
}
