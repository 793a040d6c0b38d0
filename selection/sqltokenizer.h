#pragma once

// A small SQL tokenizer: enough of the lexical rules of SQLite and MariaDB (with
// NO_BACKSLASH_ESCAPES) to tell strings, names, parameters, comments and separators apart.

#include <QList>
#include <QString>

namespace selection {

struct SqlToken
{
    enum Kind {
        Name,       // plain identifier or keyword
        QuotedName, // `name` or "name"
        String,     // 'text' (inner quotes doubled)
        Number,
        Parameter, // :Name
        Punct,     // operators, parentheses, comma, dot
        Semicolon,
        Comment,      // -- ..., # ..., /* ... */
        Unterminated, // a string, quoted name or comment without its end
    };
    Kind kind;
    int pos; // offset in the text
    int len;
    QString text; // the token as written (for Parameter: the name without the colon)
};

QList<SqlToken> tokenizeSql(const QString &sql);

} // namespace selection
