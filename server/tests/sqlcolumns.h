#pragma once

// Finds the table columns that SQL text in C++ sources names: string literals (adjacent ones
// joined) that begin with SELECT, INSERT, UPDATE or DELETE are read for Table.Column and
// Alias.Column, the column lists of INSERT and UPDATE, and the plain columns of a SELECT
// over one table. Deliberately simple: what it cannot read with certainty it leaves out.

#include <QList>
#include <QString>

namespace ovrak::sqlscan {

struct SqlColumnUse
{
    QString table;  // as written, resolved from an alias
    QString column; // empty: only the table is named
    int line = 0;
};

// Every column use of the SQL literals of one C++ source text.
QList<SqlColumnUse> sqlColumnUses(const QString &source);

} // namespace ovrak::sqlscan
