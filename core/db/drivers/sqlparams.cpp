/*
 * Scans the SQL once from left to right, copying it into a new text where named placeholders
 * become "?", and collects each name with its position. Quoted parts and comments are copied
 * whole, so a colon or semicolon inside them has no effect. Lookup by name then reads the
 * collected positions without touching the SQL again. A separate check judges from the first word
 * whether a statement may write.
 */
#include "core/db/drivers/sqlparams.h"

namespace db {

// Plain "?" entries are not put into places, so they cannot be found by name; an unknown name
// gives an empty list.
QList<int> ParsedSql::indexesOf(const QString &name) const
{
    return name.isEmpty() ? QList<int>() : places.value(name.toCaseFolded());
}

static bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

static bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// "a = :Id or b = ? or c = :ID" gives the names "Id", "" and "ID" and places["id"] = {0, 2}. Each
// "?" adds an entry too, because the index in names must equal the position for binding.
ParsedSql parseSqlParameters(const QString &sql)
{
    ParsedSql out;
    out.sql.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    auto copyQuoted = [&](QChar close) {
        // copies up to and including the closing character; doubled closers stay inside
        out.sql += sql[i++];
        while (i < n) {
            const QChar c = sql[i];
            out.sql += c;
            ++i;
            if (c == close) {
                // A "]" closes at once even when another follows; the second is then copied as
                // ordinary text.
                if (i < n && sql[i] == close && close != u']') {
                    out.sql += sql[i++];
                    continue;
                }
                return;
            }
        }
    };
    bool afterSeparator = false;
    while (i < n) {
        const QChar c = sql[i];
        const bool isComment =
            (c == u'-' && i + 1 < n && sql[i + 1] == u'-') || (c == u'/' && i + 1 < n && sql[i + 1] == u'*');
        // Blanks, comments and further semicolons do not count, so "select 1; -- end" is still one
        // statement.
        if (afterSeparator && !c.isSpace() && !isComment && c != u';')
            out.moreThanOneStatement = true;
        if (c == u'\'' || c == u'"' || c == u'`') {
            copyQuoted(c);
        } else if (c == u'[') {
            copyQuoted(u']');
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const int end = sql.indexOf(u'\n', i);
            const int stop = end < 0 ? n : end;
            out.sql += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            out.sql += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u';') {
            out.sql += c;
            ++i;
            afterSeparator = true;
            continue;
        } else if (c == u'?') {
            out.sql += c;
            out.names.append(QString());
            ++i;
        } else if (c == u':' && i + 1 < n && isNameStart(sql[i + 1]) && (i == 0 || sql[i - 1] != u':')) {
            // The look back leaves the cast in "x::int" alone; ":=" and "12:30" fail at the name
            // start.
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            out.names.append(sql.mid(i + 1, j - i - 1));
            out.places[out.names.last().toCaseFolded()].append(int(out.names.size()) - 1);
            out.sql += u'?';
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

bool mayChangeData(const QString &sql)
{
    // "(select 1)" is read as "select". A leading comment leaves the word empty, which counts as a
    // possible change.
    qsizetype i = 0;
    while (i < sql.size() && (sql.at(i).isSpace() || sql.at(i) == u'('))
        ++i;
    qsizetype end = i;
    while (end < sql.size() && sql.at(end).isLetter())
        ++end;
    const QStringView word = QStringView(sql).mid(i, end - i);
    for (const char *reads : {"select", "show", "explain", "describe", "savepoint", "release", "rollback",
                              "commit", "start", "begin"})
        if (word.compare(QLatin1String(reads), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

} // namespace db
