#pragma once

// Rewrites ":Name" placeholders to "?" outside string literals, quoted names and
// comments, and remembers which name stands at which position.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {

struct ParsedSql
{
    QString sql;                                     // with every placeholder as "?"
    QStringList names;                               // one entry per placeholder, empty for a plain "?"
    bool moreThanOneStatement = false;               // a ";" outside literals is followed by more SQL
    QList<int> indexesOf(const QString &name) const; // case-insensitive
    // The places of each name, case-folded: a statement bound by a map of many values would
    // otherwise compare every name with every place.
    QHash<QString, QList<int>> places;
};

ParsedSql parseSqlParameters(const QString &sql);

// False for statements that cannot change data by their first word (queries, savepoints and the
// ends of a transaction); true for every other, also one this does not know.
bool mayChangeData(const QString &sql);

} // namespace db
