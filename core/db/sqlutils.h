#pragma once

// SQL helpers shared by the whole program.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include "core/db/providertype.h"

namespace db {
class Connection;
}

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
