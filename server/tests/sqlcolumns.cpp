/*
 * Turns C++ source text into a list of the tables and columns that its SQL names. The source is
 * first cut into string literals; a literal that looks like a statement is split into tokens, and
 * the tokens are searched in several passes that append to one result list. The first pass must
 * gather tables and aliases, since the later ones resolve names through them. Each use carries the
 * line on which its literal begins, and no database is consulted.
 */
#include "server/tests/sqlcolumns.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace ovrak::sqlscan {

namespace {

struct Literal
{
    QString text;
    int line = 0;
    int end = 0; // offset after the closing quote
};

// String literals of C++ source, with comments and character literals skipped. Literals that
// only whitespace, a string macro or "+" separate are joined into one.
QList<Literal> literals(const QString &src)
{
    // Tested against the source between two literals. In "a " + QStringLiteral("b") the gap is a
    // plus sign and QStringLiteral with its parenthesis, which matches; a comma or a semicolon in
    // the gap keeps the literals apart.
    static const QRegularExpression joinable(QStringLiteral(
        R"(^[\s()+]*(QStringLiteral|QLatin1String|QString::fromUtf8|QString::fromLatin1|u8)?[\s(]*$)"));
    QList<Literal> out;
    int line = 1;
    const int n = int(src.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = src[i];
        if (c == QLatin1Char('\n')) {
            ++line;
        } else if (c == QLatin1Char('/') && i + 1 < n && src[i + 1] == QLatin1Char('/')) {
            while (i < n && src[i] != QLatin1Char('\n'))
                ++i;
            // Steps back so that the loop's own ++i lands on the line break, which the first
            // branch must see to count the line.
            --i;
        } else if (c == QLatin1Char('/') && i + 1 < n && src[i + 1] == QLatin1Char('*')) {
            for (i += 2; i + 1 < n && !(src[i] == QLatin1Char('*') && src[i + 1] == QLatin1Char('/')); ++i) {
                if (src[i] == QLatin1Char('\n'))
                    ++line;
            }
            ++i;
        } else if (c == QLatin1Char('\'')) {
            // character literal (a digit separator like 1'000 is rare enough in this code)
            for (++i; i < n && src[i] != QLatin1Char('\''); ++i) {
                if (src[i] == QLatin1Char('\\'))
                    ++i;
            }
        } else if (c == QLatin1Char('R') && i + 1 < n && src[i + 1] == QLatin1Char('"')) {
            // For R"x(...)x" the text between the quote and the parenthesis is x, so the literal
            // ends at )x". An unfinished one ends the scan with what was found so far.
            const int open = int(src.indexOf(QLatin1Char('('), i));
            const QString delim = QLatin1Char(')') + src.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const int close = int(src.indexOf(delim, open));
            if (open < 0 || close < 0)
                break;
            // Takes the line before the breaks inside the text are added, so a statement over
            // several lines is reported at its first.
            Literal lit{src.mid(open + 1, close - open - 1), line, close + int(delim.size())};
            line += int(lit.text.count(QLatin1Char('\n')));
            out << lit;
            i = lit.end - 1;
        } else if (c == QLatin1Char('"')) {
            QString text;
            const int start = line, quote = i;
            for (++i; i < n && src[i] != QLatin1Char('"'); ++i) {
                if (src[i] == QLatin1Char('\\') && i + 1 < n) {
                    ++i;
                    text += src[i] == QLatin1Char('n') ? QChar(QLatin1Char(' ')) : src[i];
                } else {
                    text += src[i];
                }
            }
            const QString gap = out.isEmpty() ? QString() : src.mid(out.last().end, quote - out.last().end);
            if (!out.isEmpty() && joinable.match(gap).hasMatch()) {
                out.last().text += text;
                // The end moves with each joined piece, so the next gap is measured from here,
                // while the line stays that of the first piece.
                out.last().end = i + 1;
            } else {
                out << Literal{text, start, i + 1};
            }
        }
    }
    return out;
}

struct Token
{
    QString text;
    bool ident = false;
};

// Dots and stars stay inside a word: "k.Name >= :x" gives k.Name, >= and :x, and the
// qualified-name pass in analyse relies on finding k.Name whole.
QList<Token> tokens(const QString &sql)
{
    QList<Token> out;
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) { // SQL string: skipped
            // The content is dropped and one empty string stands for it, so that words inside a
            // value are not read as columns.
            for (++i; i < n && sql[i] != QLatin1Char('\''); ++i) {
            }
            ++i;
            out << Token{QStringLiteral("''"), false};
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('%') || c == QLatin1Char(':')) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') ||
                             sql[j] == QLatin1Char('.') || sql[j] == QLatin1Char('*')))
                ++j;
            const QString t = sql.mid(i, j - i);
            // Placeholders such as %1 and :id are no names; %1.Name becomes one such token and is
            // not reported, as its table is unknown.
            const bool plain = !t.contains(QLatin1Char('%')) && !t.startsWith(QLatin1Char(':'));
            out << Token{t, plain};
            i = j;
        } else if (c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('`') ? QLatin1Char('`') : QLatin1Char(']');
            int j = int(sql.indexOf(close, i + 1));
            if (j < 0)
                j = n;
            out << Token{sql.mid(i + 1, j - i - 1), true};
            i = j + 1;
        } else if (c.isDigit()) {
            int j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('.')))
                ++j;
            out << Token{sql.mid(i, j - i), false};
            i = j;
        } else {
            QString op(c);
            if (i + 1 < n && QStringLiteral("<>!=").contains(c) && QStringLiteral("<>=").contains(sql[i + 1]))
                op += sql[i + 1];
            out << Token{op, false};
            i += int(op.size());
        }
    }
    return out;
}

// Keeps WHERE in "FROM T WHERE" from being taken as an alias of T. An unqualified column spelled
// like one of these words is refused too, in brackets or not.
bool isKeyword(const QString &t)
{
    static const QSet<QString> words = {
        "SELECT",  "FROM",   "WHERE",  "AND",     "OR",     "NOT",     "NULL",    "IS",
        "IN",      "AS",     "ON",     "JOIN",    "LEFT",   "RIGHT",   "INNER",   "OUTER",
        "CROSS",   "ORDER",  "GROUP",  "BY",      "HAVING", "LIMIT",   "UNION",   "ALL",
        "INSERT",  "INTO",   "VALUES", "UPDATE",  "SET",    "DELETE",  "DESC",    "ASC",
        "LIKE",    "EXISTS", "CASE",   "WHEN",    "THEN",   "ELSE",    "END",     "DISTINCT",
        "BETWEEN", "TOP",    "OFFSET", "WITH",    "USING",  "IGNORE",  "REPLACE", "DEFAULT",
        "TRUE",    "FALSE",  "FOR",    "COLLATE", "ESCAPE", "NATURAL", "FULL"};
    return words.contains(t.toUpper());
}

// Accepts one undotted name of ASCII letters, digits and underscores. k.Name fails here and is
// left to the qualified-name pass; an unqualified name with an umlaut is left out.
bool isIdent(const Token &t)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return t.ident && re.match(t.text).hasMatch() && !isKeyword(t.text);
}

bool is(const Token &t, const char *word)
{
    return t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// For "SELECT s.Name FROM Schueler s" the first pass stores s and schueler as aliases of Schueler,
// and the result is Schueler without a column, then Schueler with Name. The select list stands
// before FROM, which is why names are resolved in a second pass.
void analyse(const QString &sql, int line, QList<SqlColumnUse> &out)
{
    const QList<Token> tk = tokens(sql);
    const int n = int(tk.size());
    QHash<QString, QString> alias; // lower-case alias -> table
    QStringList tables;            // tables named after FROM, JOIN, INTO, UPDATE
    // Either flag turns off the search for plain columns at the end, because a bare name could
    // then belong to more than one table.
    bool subselect = false, joined = false;
    auto declare = [&](int i, bool columnList = false) {
        // tk[i] is a table name; an alias may follow (a parenthesis: a function, or INSERT's columns)
        if (i >= n || !isIdent(tk[i]) || (!columnList && i + 1 < n && tk[i + 1].text == QLatin1String("(")))
            return;
        tables << tk[i].text;
        alias.insert(tk[i].text.toLower(), tk[i].text);
        int a = i + 1;
        if (a < n && is(tk[a], "AS"))
            ++a;
        if (a < n && isIdent(tk[a]) && !is(tk[i - 1], "INTO"))
            alias.insert(tk[a].text.toLower(), tk[i].text);
    };
    for (int i = 0; i < n; ++i) {
        if (is(tk[i], "SELECT") && i > 0)
            subselect = true;
        if (is(tk[i], "JOIN"))
            joined = true;
        // UPDATE counts just as the first word: after ON DUPLICATE KEY UPDATE a column follows,
        // not a table.
        if (is(tk[i], "FROM") || is(tk[i], "JOIN") || is(tk[i], "INTO") || (is(tk[i], "UPDATE") && i == 0)) {
            declare(i + 1, is(tk[i], "INTO"));
            // FROM A a, B b
            if (is(tk[i], "FROM")) {
                // Goes through the comma list up to a word that ends it or a parenthesis, whose
                // commas belong to a function or subselect.
                for (int j = i + 1;
                     j < n && !is(tk[j], "WHERE") && !is(tk[j], "JOIN") && !is(tk[j], "LEFT") &&
                     !is(tk[j], "INNER") && !is(tk[j], "ORDER") && !is(tk[j], "GROUP") &&
                     tk[j].text != QLatin1String("(") && tk[j].text != QLatin1String(")");
                     ++j) {
                    if (tk[j].text == QLatin1String(",")) {
                        joined = true;
                        declare(j + 1);
                    }
                }
            }
        }
    }
    for (const QString &t : std::as_const(tables))
        out << SqlColumnUse{t, QString(), line};

    // Qualified names.
    for (const Token &t : tk) {
        if (!t.ident || t.text.count(QLatin1Char('.')) != 1)
            continue;
        const QString left = t.text.section(QLatin1Char('.'), 0, 0);
        const QString right = t.text.section(QLatin1Char('.'), 1);
        if (right == QLatin1String("*") || right.isEmpty() || left.isEmpty())
            continue;
        const QString table = alias.value(left.toLower());
        if (!table.isEmpty())
            out << SqlColumnUse{table, right, line};
    }

    // INSERT INTO T (a, b) and UPDATE T SET a = ..., b = ...
    if (n > 3 && is(tk[0], "INSERT") && is(tk[1], "INTO") && isIdent(tk[2]) &&
        tk[3].text == QLatin1String("(")) {
        // Tokens 0 to 3 are INSERT, INTO, the table and the parenthesis. The first closing
        // parenthesis ends the columns, so VALUES is not read.
        for (int j = 4; j < n && tk[j].text != QLatin1String(")"); ++j) {
            if (isIdent(tk[j]))
                out << SqlColumnUse{tk[2].text, tk[j].text, line};
        }
    }
    if (n > 2 && is(tk[0], "UPDATE") && isIdent(tk[1])) {
        // In "SET A = IF(B = 1, C = 2, 3), D = 4" C also follows a comma and precedes "=", but
        // there depth is 1; A and D are reported.
        int depth = 0;
        for (int j = 2; j + 1 < n && !is(tk[j], "WHERE"); ++j) {
            if (tk[j].text == QLatin1String("("))
                ++depth;
            else if (tk[j].text == QLatin1String(")"))
                --depth;
            else if (depth == 0 && isIdent(tk[j]) && tk[j + 1].text == QLatin1String("=") &&
                     (is(tk[j - 1], "SET") || tk[j - 1].text == QLatin1String(",")))
                out << SqlColumnUse{tk[1].text, tk[j].text, line};
        }
    }

    // SELECT a, b FROM T WHERE c = ?: plain columns when one table is read without subselects.
    if (!subselect && !joined && tables.size() == 1 &&
        (is(tk[0], "SELECT") || is(tk[0], "DELETE") || is(tk[0], "UPDATE"))) {
        // An UPDATE's SET targets are followed by "=" as well and so are listed here a second
        // time; the result may hold repeats.
        static const QSet<QString> comparisons = {"=", "<", ">", "<>", "!=", "<=", ">="};
        for (int j = 0; j < n; ++j) {
            if (!isIdent(tk[j]) || tk[j].text.contains(QLatin1Char('.')) || tk[j].text == tables.front())
                continue;
            if (j + 1 < n && tk[j + 1].text == QLatin1String("("))
                continue; // a function
            // A bare name between separators: "SELECT A, B AS x FROM T" gives A, while B and x
            // each touch AS.
            const bool selected = j > 0 &&
                                  (is(tk[j - 1], "SELECT") || is(tk[j - 1], "DISTINCT") ||
                                   tk[j - 1].text == QLatin1String(",")) &&
                                  j + 1 < n &&
                                  (tk[j + 1].text == QLatin1String(",") || is(tk[j + 1], "FROM"));
            const bool compared =
                j + 1 < n &&
                (comparisons.contains(tk[j + 1].text) || is(tk[j + 1], "LIKE") ||
                 (is(tk[j + 1], "IS") && j + 2 < n && (is(tk[j + 2], "NULL") || is(tk[j + 2], "NOT"))) ||
                 (is(tk[j + 1], "IN") && j + 2 < n && tk[j + 2].text == QLatin1String("(")));
            // Walks back to the nearest SELECT, FROM or WHERE. In "ORDER BY D, E, F" E looks
            // selected by its commas, but the walk meets FROM or WHERE first.
            bool inSelectList = false;
            for (int k = j - 1; k >= 0; --k) {
                if (is(tk[k], "FROM") || is(tk[k], "WHERE"))
                    break;
                if (is(tk[k], "SELECT")) {
                    inSelectList = true;
                    break;
                }
            }
            if ((selected && inSelectList) || (compared && !inSelectList))
                out << SqlColumnUse{tables.front(), tk[j].text, line};
        }
    }
}

} // namespace

// Literals are joined before the test, so FROM may come from a later piece. Both patterns must
// match: "Update the list" starts right but has no FROM, INTO or SET and is dropped.
QList<SqlColumnUse> sqlColumnUses(const QString &source)
{
    static const QRegularExpression start(
        QStringLiteral(R"(^\s*(SELECT|INSERT\s+INTO|UPDATE|DELETE\s+FROM)\s)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression body(QStringLiteral(R"(\b(FROM|INTO|SET)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QList<SqlColumnUse> out;
    for (const Literal &lit : literals(source)) {
        if (start.match(lit.text).hasMatch() && body.match(lit.text).hasMatch())
            analyse(lit.text, lit.line, out);
    }
    return out;
}

} // namespace ovrak::sqlscan
