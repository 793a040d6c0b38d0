/*
 * Splits SQL text into tokens in one pass from left to right. Whitespace is dropped, and every
 * other character ends up in exactly one token whose position and length refer to the input, so
 * callers can cut and replace pieces of the original. Broken input raises no error: a missing end
 * gives an Unterminated token that reaches to the end of the text.
 */
#include "selection/sqltokenizer.h"

namespace selection {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$';
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

} // namespace

QList<SqlToken> tokenizeSql(const QString &sql)
{
    QList<SqlToken> out;
    const int n = int(sql.size());
    int i = 0;
    auto add = [&](SqlToken::Kind kind, int start, int end, const QString &text) {
        out.append(SqlToken{kind, start, end - start, text});
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        const int start = i;
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            // Doubled quote characters stand for one; nothing else escapes.
            ++i;
            bool closed = false;
            // A doubled quote is stepped over as a pair, so 'O''B' is one token of length 6. If
            // the text runs out first, closed stays false.
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            const SqlToken::Kind kind =
                !closed ? SqlToken::Unterminated : (c == u'\'' ? SqlToken::String : SqlToken::QuotedName);
            add(kind, start, i, sql.mid(start, i - start));
        } else if ((c == u'-' && next == u'-') || c == u'#') {
            // The newline is not part of the comment; it is skipped as whitespace in the next
            // round.
            while (i < n && sql.at(i) != u'\n')
                ++i;
            add(SqlToken::Comment, start, i, sql.mid(start, i - start));
        } else if (c == u'/' && next == u'*') {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            add(end < 0 ? SqlToken::Unterminated : SqlToken::Comment, start, i, sql.mid(start, i - start));
        } else if (c == u':' && i + 1 < n && isNameStart(next)) {
            i += 2;
            while (i < n && isNamePart(sql.at(i)))
                ++i;
            add(SqlToken::Parameter, start, i, sql.mid(start + 1, i - start - 1));
        } else if (isNameStart(c)) {
            while (i < n && isNamePart(sql.at(i)))
                ++i;
            add(SqlToken::Name, start, i, sql.mid(start, i - start));
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            // Deliberately loose: "1e5" and "0x1F" are one token each, while "1e-5" falls into
            // "1e", "-" and "5".
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == u'.'))
                ++i;
            add(SqlToken::Number, start, i, sql.mid(start, i - start));
        } else if (c == u';') {
            ++i;
            add(SqlToken::Semicolon, start, i, QStringLiteral(";"));
        } else {
            ++i;
            add(SqlToken::Punct, start, i, QString(c));
        }
    }
    return out;
}

} // namespace selection
