#pragma once

// Rewrites ":Name" placeholders to "?" outside string literals, quoted names and
// comments, and remembers which name stands at which position.

#include <QString>
#include <QStringList>

namespace db {

struct ParsedSql
{
    QString sql;                                     // with every placeholder as "?"
    QStringList names;                               // one entry per placeholder, empty for a plain "?"
    bool moreThanOneStatement = false;               // a ";" outside literals is followed by more SQL
    QList<int> indexesOf(const QString &name) const; // case-insensitive
};

ParsedSql parseSqlParameters(const QString &sql);

} // namespace db
