/*
 * Turns the text of a filter into a tree of conditions and tests rows of values against it.
 * compile splits the text into tokens, and a recursive-descent parser builds nodes from them,
 * replacing field names by row indexes and fitting literals to the types of the fields they are
 * compared with. matches then walks the tree for one row without parsing again, while
 * wholeNumberKey searches the same tree for an equality that an index could serve. Logic is
 * two-valued: a comparison with null is simply false, not unknown.
 */
#include "core/db/filterexpression.h"

#include <QRegularExpression>
#include <vector>

#include "core/db/dataset.h"

namespace db {

namespace {

enum class Tok { End, Ident, String, Number, LParen, RParen, Comma, Op };

struct Token
{
    Tok kind = Tok::End;
    QString text; // identifier (as written), string value, number text or operator
    int pos = 0;
};

// Ends the list with an End token on success, so the parser has something to peek at even for
// blank text. On failure it returns false with *error set, which must therefore not be null; out
// may already hold some tokens.
bool tokenize(const QString &s, std::vector<Token> &out, QString *error)
{
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar quote = c;
            QString v;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == quote) {
                    // A doubled quote stands for one character of the text: 'O''Brien' gives
                    // O'Brien. Only the kind of quote that opened the text can close it, so "it's"
                    // needs no doubling.
                    if (i + 1 < n && s[i + 1] == quote) {
                        v += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                v += s[i++];
            }
            if (!closed) {
                *error = QStringLiteral("Der Filter enthält einen nicht abgeschlossenen Text.");
                return false;
            }
            t.kind = Tok::String;
            t.text = v;
        } else if (c == QLatin1Char('[')) {
            const int end = int(s.indexOf(QLatin1Char(']'), i + 1));
            if (end < 0) {
                *error = QStringLiteral("Im Filter fehlt eine schließende Klammer \"]\".");
                return false;
            }
            t.kind = Tok::Ident;
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                // The exponent belongs to the number only when a digit follows: 2e3 is one token,
                // while 2e splits into the number 2 and the identifier e.
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit())
                        ++j;
                }
            }
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('.')))
                ++j;
            t.kind = Tok::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('(')) {
            t.kind = Tok::LParen;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.kind = Tok::RParen;
            ++i;
        } else if (c == QLatin1Char(',')) {
            t.kind = Tok::Comma;
            ++i;
        } else {
            // The first match wins, so the two-character operators must stand before their
            // one-character beginnings; otherwise <= would be read as < and then =. A minus is a
            // token of its own, and parseOperand joins it to the number.
            static const char *const ops[] = {"<>", "<=", ">=", "!=", "=", "<", ">", "-"};
            bool found = false;
            for (const char *op : ops) {
                const QLatin1String o(op);
                if (s.mid(i, o.size()) == o) {
                    t.kind = Tok::Op;
                    t.text = o;
                    i += int(o.size());
                    found = true;
                    break;
                }
            }
            if (!found) {
                *error = QStringLiteral("Unerwartetes Zeichen \"%1\" im Filter.").arg(c);
                return false;
            }
        }
        out.push_back(t);
    }
    Token end;
    end.pos = n;
    out.push_back(end);
    return true;
}

enum class NodeKind { Or, And, Not, Compare, Like, In, IsNull, Truthy, Const };
enum class CmpOp { Eq, Ne, Lt, Le, Gt, Ge };

struct Operand
{
    int field = -1; // index into the row, or -1 for a literal
    QVariant literal;
};

} // namespace

// Which members count depends on kind: Or and And use left and right, Not only left, the
// predicates a, Compare and Like also b, and In the list. negate serves Like, In and IsNull, while
// a leading "not" gets a Not node.
struct FilterExpression::Node
{
    NodeKind kind = NodeKind::Const;
    CmpOp op = CmpOp::Eq;
    bool negate = false;
    bool constValue = false;
    bool caseInsensitive = false;
    std::unique_ptr<Node> left, right;
    Operand a, b;
    std::vector<Operand> list;
    QRegularExpression regex; // like with a literal pattern
};

namespace {

using Node = FilterExpression::Node;

QVariant operandValue(const Operand &o, const QVariantList &row)
{
    return o.field >= 0 ? row[o.field] : o.literal;
}

// Translates a like pattern into a regular expression that must cover the whole text: 'M_ier%'
// becomes M.ier.*, which fits Meier and Maierhof but not Obermeier. A * works like %, and the
// other characters are escaped so that a point or bracket matches only itself.
QRegularExpression likeRegex(const QString &pattern, bool caseInsensitive)
{
    QString rx;
    rx.reserve(pattern.size() * 2 + 4);
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%') || c == QLatin1Char('*'))
            rx += QLatin1String(".*");
        else if (c == QLatin1Char('_'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    QRegularExpression::PatternOptions opts = QRegularExpression::DotMatchesEverythingOption;
    if (caseInsensitive)
        opts |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(QRegularExpression::anchoredPattern(rx), opts);
}

// Decides a condition made of one operand. Null is false; a text counts as true only when it is +,
// 1, T or true after trimming and in either case, so 'ja' and '2' are false, whereas the number 2
// is true because it is not zero.
bool truthy(const QVariant &v)
{
    if (isNullValue(v))
        return false;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        return s == QLatin1String("+") || s == QLatin1String("1") ||
               s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               s.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
    }
    default:
        return v.toDouble() != 0;
    }
}

// A row whose A is null fails a comparison, like or in, and their negated forms too: A <> 5 and A
// not like 'x%' are both false. A leading not merely inverts the result, so not A like 'x%' is
// true for the same row.
bool evaluate(const Node &n, const QVariantList &row)
{
    switch (n.kind) {
    case NodeKind::Const:
        return n.constValue;
    case NodeKind::Or:
        return evaluate(*n.left, row) || evaluate(*n.right, row);
    case NodeKind::And:
        return evaluate(*n.left, row) && evaluate(*n.right, row);
    case NodeKind::Not:
        return !evaluate(*n.left, row);
    case NodeKind::Truthy:
        return truthy(operandValue(n.a, row));
    case NodeKind::IsNull: {
        const QVariant v = operandValue(n.a, row);
        bool isNull = isNullValue(v);
        // An empty text counts as NULL: empty texts are stored as NULL anyway.
        if (!isNull && v.metaType().id() == QMetaType::QString && v.toString().isEmpty())
            isNull = true;
        return isNull != n.negate;
    }
    case NodeKind::Compare: {
        const QVariant x = operandValue(n.a, row), y = operandValue(n.b, row);
        if (isNullValue(x) || isNullValue(y))
            return false;
        const int c = compareValues(x, y, n.caseInsensitive);
        switch (n.op) {
        case CmpOp::Eq:
            return c == 0;
        case CmpOp::Ne:
            return c != 0;
        case CmpOp::Lt:
            return c < 0;
        case CmpOp::Le:
            return c <= 0;
        case CmpOp::Gt:
            return c > 0;
        case CmpOp::Ge:
            return c >= 0;
        }
        return false;
    }
    case NodeKind::Like: {
        const QVariant x = operandValue(n.a, row);
        if (isNullValue(x))
            return false;
        bool m;
        // A literal pattern was compiled once by the parser; a pattern taken from a field can
        // differ from row to row, so its expression is built anew on each call.
        if (n.b.field < 0) {
            m = n.regex.match(x.toString()).hasMatch();
        } else {
            const QVariant p = operandValue(n.b, row);
            if (isNullValue(p))
                return false;
            m = likeRegex(p.toString(), n.caseInsensitive).match(x.toString()).hasMatch();
        }
        return m != n.negate;
    }
    case NodeKind::In: {
        const QVariant x = operandValue(n.a, row);
        if (isNullValue(x))
            return false;
        bool found = false;
        for (const Operand &o : n.list) {
            const QVariant y = operandValue(o, row);
            // Null entries are skipped rather than making the answer unknown as in SQL: with A =
            // 2, A not in (1, null) is true.
            if (!isNullValue(y) && compareValues(x, y, n.caseInsensitive) == 0) {
                found = true;
                break;
            }
        }
        return found != n.negate;
    }
    }
    return false;
}

// Has one method per level of precedence: parseOr calls parseAnd, that parseNot, that
// parsePredicate, so or binds loosest and not covers a whole comparison: not A = 1 and B = 2 reads
// as (not A = 1) and (B = 2). Failures travel up as null or false. One parser serves one text,
// since pos and err are not reset.
class Parser
{
public:
    Parser(std::vector<Token> tokens, const Dataset &ds, bool ci) : t(std::move(tokens)), ds(ds), ci(ci) {}

    std::unique_ptr<Node> parse(QString *error)
    {
        auto n = parseOr();
        // The grammar stops at the first token it cannot use, so leftovers must be refused here: A
        // = 1 B parses as A = 1 and leaves B.
        if (n && peek().kind != Tok::End)
            fail(QStringLiteral("Unerwartetes \"%1\" im Filter.").arg(describe(peek())));
        if (!err.isEmpty()) {
            *error = err;
            return nullptr;
        }
        return n;
    }

private:
    // peek and take stay on the last token once the others are used up, so reading too far yields
    // End again; this needs the End that tokenize appends.
    const Token &peek(int ahead = 0) const { return t[std::min(size_t(pos + ahead), t.size() - 1)]; }
    Token take() { return t[std::min(size_t(pos++), t.size() - 1)]; }
    bool isWord(const Token &tok, const char *word) const
    {
        return tok.kind == Tok::Ident && tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    void fail(const QString &message)
    {
        if (err.isEmpty())
            err = message;
    }
    static QString describe(const Token &tok)
    {
        switch (tok.kind) {
        case Tok::End:
            return QStringLiteral("Ende");
        case Tok::LParen:
            return QStringLiteral("(");
        case Tok::RParen:
            return QStringLiteral(")");
        case Tok::Comma:
            return QStringLiteral(",");
        default:
            return tok.text;
        }
    }

    std::unique_ptr<Node> binary(NodeKind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto l = parseAnd();
        while (l && isWord(peek(), "or")) {
            take();
            auto r = parseAnd();
            if (!r)
                return nullptr;
            l = binary(NodeKind::Or, std::move(l), std::move(r));
        }
        return l;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto l = parseNot();
        while (l && isWord(peek(), "and")) {
            take();
            auto r = parseNot();
            if (!r)
                return nullptr;
            l = binary(NodeKind::And, std::move(l), std::move(r));
        }
        return l;
    }

    std::unique_ptr<Node> parseNot()
    {
        if (isWord(peek(), "not")) {
            take();
            auto inner = parseNot();
            if (!inner)
                return nullptr;
            auto n = std::make_unique<Node>();
            n->kind = NodeKind::Not;
            n->left = std::move(inner);
            return n;
        }
        return parsePredicate();
    }

    // Reads a literal or a field into o and consumes its tokens. The words null, true and false
    // are tested before the field lookup, so they win over fields of the same name.
    bool parseOperand(Operand &o)
    {
        Token tok = take();
        switch (tok.kind) {
        case Tok::String:
            o.literal = tok.text;
            return true;
        case Tok::Number: {
            bool ok = false;
            // A point or exponent makes a double, otherwise the value stays a 64-bit integer, the
            // form wholeNumberKey looks for; digits beyond that range fail the conversion and are
            // reported.
            if (tok.text.contains(QLatin1Char('.')) ||
                tok.text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                o.literal = tok.text.toDouble(&ok);
            else
                o.literal = tok.text.toLongLong(&ok);
            if (!ok)
                fail(QStringLiteral("\"%1\" ist keine gültige Zahl.").arg(tok.text));
            return ok;
        }
        case Tok::Op:
            if (tok.text == QLatin1String("-") && peek().kind == Tok::Number) {
                if (!parseOperand(o))
                    return false;
                o.literal = o.literal.metaType().id() == QMetaType::Double
                                ? QVariant(-o.literal.toDouble())
                                : QVariant(-o.literal.toLongLong());
                return true;
            }
            break;
        case Tok::Ident:
            if (isWord(tok, "null")) {
                o.literal = QVariant();
                return true;
            }
            if (isWord(tok, "true") || isWord(tok, "false")) {
                o.literal = isWord(tok, "true");
                return true;
            }
            o.field = ds.fieldIndex(tok.text);
            if (o.field < 0) {
                fail(QStringLiteral("Das Feld \"%1\" im Filter gibt es nicht.").arg(tok.text));
                return false;
            }
            return true;
        default:
            break;
        }
        fail(QStringLiteral("Unerwartetes \"%1\" im Filter.").arg(describe(tok)));
        return false;
    }

    // A literal compared with a field takes the field's type, so that '2024-08-01'
    // compares as a date and '5' as a number.
    void adapt(const Operand &fieldSide, Operand &literalSide)
    {
        if (fieldSide.field < 0 || literalSide.field >= 0 || isNullValue(literalSide.literal))
            return;
        const Field *f = ds.field(fieldSide.field);
        if (isTextType(f->dataType()) || f->dataType() == FieldType::Unknown)
            return;
        QVariant converted;
        // A literal that does not convert stays as written and is left to compareValues, so a
        // mismatch of types is no parse error.
        if (f->convert(literalSide.literal, converted) && !isNullValue(converted))
            literalSide.literal = converted;
    }

    std::unique_ptr<Node> parsePredicate()
    {
        // Parentheses group conditions, not operands: (A) = 1 yields the condition A, and parse
        // then refuses the remaining =. No node is made for them, so (A = 7) gives the same tree
        // as A = 7.
        if (peek().kind == Tok::LParen) {
            take();
            auto inner = parseOr();
            if (!inner)
                return nullptr;
            if (take().kind != Tok::RParen) {
                fail(QStringLiteral("Im Filter fehlt eine schließende Klammer."));
                return nullptr;
            }
            return inner;
        }
        auto n = std::make_unique<Node>();
        n->caseInsensitive = ci;
        if (!parseOperand(n->a))
            return nullptr;
        const Token &next = peek();
        bool negate = false;
        if (isWord(next, "not") && (isWord(peek(1), "like") || isWord(peek(1), "in"))) {
            take();
            negate = true;
        }
        if (isWord(peek(), "like")) {
            take();
            n->kind = NodeKind::Like;
            n->negate = negate;
            if (!parseOperand(n->b))
                return nullptr;
            if (n->b.field < 0)
                n->regex = likeRegex(n->b.literal.toString(), ci);
            return n;
        }
        if (isWord(peek(), "in")) {
            take();
            n->kind = NodeKind::In;
            n->negate = negate;
            if (take().kind != Tok::LParen) {
                fail(QStringLiteral("Nach \"in\" wird \"(\" erwartet."));
                return nullptr;
            }
            for (;;) {
                Operand o;
                if (!parseOperand(o))
                    return nullptr;
                adapt(n->a, o);
                n->list.push_back(o);
                const Token sep = take();
                if (sep.kind == Tok::RParen)
                    break;
                if (sep.kind != Tok::Comma) {
                    fail(QStringLiteral("In der Liste nach \"in\" wird \",\" oder \")\" erwartet."));
                    return nullptr;
                }
            }
            return n;
        }
        if (isWord(peek(), "is")) {
            take();
            n->kind = NodeKind::IsNull;
            if (isWord(peek(), "not")) {
                take();
                n->negate = true;
            }
            if (!isWord(take(), "null")) {
                fail(QStringLiteral("Nach \"is\" wird \"null\" erwartet."));
                return nullptr;
            }
            return n;
        }
        if (peek().kind == Tok::Op && peek().text != QLatin1String("-")) {
            const QString op = take().text;
            n->kind = NodeKind::Compare;
            if (op == QLatin1String("="))
                n->op = CmpOp::Eq;
            else if (op == QLatin1String("<>") || op == QLatin1String("!="))
                n->op = CmpOp::Ne;
            else if (op == QLatin1String("<"))
                n->op = CmpOp::Lt;
            else if (op == QLatin1String("<="))
                n->op = CmpOp::Le;
            else if (op == QLatin1String(">"))
                n->op = CmpOp::Gt;
            else
                n->op = CmpOp::Ge;
            if (!parseOperand(n->b))
                return nullptr;
            // Either side may be the field, so both directions are tried: 5 = A is adapted like A
            // = 5, and at most one of the calls changes anything.
            adapt(n->a, n->b);
            adapt(n->b, n->a);
            return n;
        }
        if (negate)
            return nullptr;
        n->kind = NodeKind::Truthy;
        return n;
    }

    std::vector<Token> t;
    const Dataset &ds;
    bool ci;
    int pos = 0;
    QString err;
};

} // namespace

// The destructor is defined here because the header only declares Node, and unique_ptr needs the
// complete type to delete it.
FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;

// Returns an expression only together with a root, which matches depends on. The parser borrows
// the data set during this call alone; afterwards the tree holds just indexes and literals, so it
// fits only rows laid out like the field list at this moment.
std::unique_ptr<FilterExpression> FilterExpression::compile(const QString &text, const Dataset &dataset,
                                                            bool caseInsensitive, QString *error)
{
    QString localError;
    QString *err = error ? error : &localError;
    std::vector<Token> tokens;
    if (!tokenize(text, tokens, err))
        return nullptr;
    std::unique_ptr<FilterExpression> expr(new FilterExpression);
    if (tokens.size() == 1) { // empty filter lets every row pass
        expr->m_root = std::make_unique<Node>();
        expr->m_root->constValue = true;
        return expr;
    }
    Parser parser(std::move(tokens), dataset, caseInsensitive);
    expr->m_root = parser.parse(err);
    if (!expr->m_root)
        return nullptr;
    return expr;
}

// Doubling each single quote is what tokenize undoes. The wildcards %, * and _ are left alone, so
// after like they keep their meaning even in a quoted value.
QString FilterExpression::quote(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

bool FilterExpression::matches(const QVariantList &row) const
{
    return evaluate(*m_root, row);
}

namespace {

// Looks at the literal as adapt left it: Int and LongLong qualify, a value held as a double or a
// text does not, even if it is whole.
bool wholeNumber(const Operand &o)
{
    const int id = o.literal.metaType().id();
    return o.field < 0 && !o.literal.isNull() && (id == QMetaType::LongLong || id == QMetaType::Int);
}

// Descends through And alone, because both its sides must hold for a match; one side of an Or, or
// the inside of a Not, need not. For A = 7 and B > 2 the left side gives A's index and 7. With
// several candidates the leftmost wins, and field and value stay untouched when there is none.
bool findWholeNumberKey(const Node &n, int &field, qint64 &value)
{
    if (n.kind == NodeKind::And)
        return findWholeNumberKey(*n.left, field, value) || findWholeNumberKey(*n.right, field, value);
    if (n.kind != NodeKind::Compare || n.op != CmpOp::Eq)
        return false;
    const Operand *f = n.a.field >= 0 ? &n.a : &n.b;
    const Operand *literal = n.a.field >= 0 ? &n.b : &n.a;
    if (f->field < 0 || !wholeNumber(*literal))
        return false;
    field = f->field;
    value = literal->literal.toLongLong();
    return true;
}

} // namespace

bool FilterExpression::wholeNumberKey(int &field, qint64 &value, bool *alone) const
{
    if (!m_root || !findWholeNumberKey(*m_root, field, value))
        return false;
    // A successful search with a Compare at the root means the whole filter is that equality;
    // under an And, other conditions remain to be tested with matches.
    if (alone)
        *alone = m_root->kind == NodeKind::Compare;
    return true;
}

} // namespace db
