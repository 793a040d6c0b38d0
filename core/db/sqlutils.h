#pragma once

// SQL helpers shared by the whole program.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include "core/db/providertype.h"

namespace db {
class Connection;
enum class DriverKind;
} // namespace db

// Copy bounds of date fields; set by initSqlUtils() at program start.
extern QDate MinCopyDate;
extern QDate MaxCopyDate;
void initSqlUtils(const QDate &today = QDate::currentDate());

// Date literal per database kind; an unknown format text counts as Access.
QString SqlDateLiteral(const QString &format, const QDateTime &value);
QString SqlDateLiteral(const QString &format, const QDate &value);
QString SqlDateLiteralByType(TDBProviderType type, const QDateTime &value);

// True for a plain or table-qualified column/table name: letters, digits, "_" (table and
// field names are pasted into SQL text and must come from the program).
bool IsSqlIdentifier(const QString &name);

// A SELECT limited to its first rows, written for the database kind: "LIMIT n" at the end for
// SQLite and MariaDB, "TOP n" after SELECT (and DISTINCT) for the ODBC kinds. The statement
// must not end in a semicolon or carry a limit of its own.
QString SqlErsteZeilen(db::DriverKind kind, const QString &select, int rows = 1);

// A text as the database compares it with "=", for keys of rows read once and looked up in
// memory: MariaDB's collations ignore case and trailing blanks, SQLite compares exactly.
QString SqlVergleichsText(db::DriverKind kind, const QString &text);

// The inside of "<column> IN (...)" for a list of IDs. Short lists become "?" placeholders with
// their values appended to werte; long lists (SQLite takes at most 999 bound values per
// statement) become the numbers themselves, typed integers that cannot carry text. No IDs: an
// empty text, which the caller must not paste.
QString IdListeSql(const QList<qint64> &ids, QVariantList &werte);
// The same with named placeholders ":<praefix>0,:<praefix>1,...".
QString IdListeSql(const QString &praefix, const QList<qint64> &ids, QVariantMap &werte);

// Highest value of a column plus one (1 on an empty table). 0 on an error, with the
// message in *error when given: no valid key is ever 0.
qint64 GetNextID(db::Connection *connection, const QString &table, const QString &field,
                 QString *error = nullptr);
// Highest value of a column, 0 on an empty table or an error.
qint64 GetMaxValue(db::Connection *connection, const QString &table, const QString &field,
                   QString *error = nullptr);
// The condition may use ":Name" parameters, bound from params.
qint64 GetMaxValueWhere(db::Connection *connection, const QString &table, const QString &field,
                        const QString &condition, const QVariantMap &params = {}, QString *error = nullptr);
