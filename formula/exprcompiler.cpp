// Expression compiler: reads a text by trying fixed rules (names, references, constants, negation, operator
// splits, power, index, call, member access) and turns the accepted reading into an operation list ordered by
// nesting depth, deepest first.

#include <cmath>
#include <unordered_map>

#include "formula/compiler.h"
#include "formula/evalobj.h"
#include "formula/exprlink.h"
#include "formula/functionregistry.h"
#include "formula/parsererrors.h"
#include "formula/parserscanner.h"
#include "formula/userlib.h"
#include "formula/variables.h"

namespace formula {

namespace {

// Rule switches for a reading.
enum RuleMask : unsigned {
    R_NAME = 1u << 0,
    R_COMP = 1u << 1,
    R_DB = 1u << 2,
    R_CONST = 1u << 3,
    R_STR = 1u << 4,
    R_NEG = 1u << 5,
    R_SPLIT = 1u << 6,
    R_POW = 1u << 7,
    R_INDEX = 1u << 8,
    R_CALL = 1u << 9,
    R_MEMBER = 1u << 10,
    R_PAREN = 1u << 11,
    M_FULL = 0xFFFu,
    M_NEG_OPERAND = R_NAME | R_DB | R_CONST | R_PAREN | R_POW | R_INDEX | R_CALL | R_MEMBER,
    M_POW_LEFT = R_NAME | R_DB | R_CONST | R_PAREN | R_INDEX | R_CALL | R_MEMBER,
    M_POW_RIGHT = R_NAME | R_DB | R_PAREN | R_INDEX | R_CALL | R_MEMBER,
    M_BASE = R_NAME | R_COMP | R_DB | R_INDEX | R_CALL | R_MEMBER,
};

enum class NodeKind {
    Arg,
    Var,
    NewUndef,
    ComponentRef,
    DBField,
    Constant,
    String,
    Operation, // operator, power, index, call, member
};

struct OperatorDef
{
    const char *text;
    TToken token;
    bool word;
    bool fromRight;
    bool unary;
};

// Loosest binding first; the position is the level - 1.
const OperatorDef kOperators[19] = {
    {"OR", TToken::lf_or, true, false, false},    {"XOR", TToken::lf_xor, true, false, false},
    {"AND", TToken::lf_and, true, false, false},  {"=", TToken::lf_eq, false, false, false},
    {"<>", TToken::lf_neq, false, false, false},  {"<", TToken::lf_lt, false, false, false},
    {"<=", TToken::lf_le, false, false, false},   {">", TToken::lf_gt, false, false, false},
    {">=", TToken::lf_ge, false, false, false},   {"SHL", TToken::bit_shl, true, false, false},
    {"SHR", TToken::bit_shr, true, false, false}, {"+", TToken::sum, false, false, false},
    {"-", TToken::diff, false, true, false},      {"*", TToken::prod, false, false, false},
    {"DIV", TToken::IntDiv, true, true, false},   {"MOD", TToken::modulo, true, true, false},
    {"/", TToken::divis, false, true, false},     {"NOT", TToken::lf_not, true, false, true},
    {"~", TToken::bit_not, false, false, true},
};

const int kMaxArgumentIndex = 4095;

} // namespace

struct Node
{
    NodeKind kind = NodeKind::Constant;
    TToken token = TToken::variab;
    QString text; // the trimmed text read
    std::vector<std::shared_ptr<Node>> children;
    int argIndex = 0;
    TVariable *var = nullptr;
    bool parserVar = false; // a variable of the parser component (dependency link)
    bool undefVar = false;
    QString name;      // variable, function or member name; bracket text of references
    QString fieldName; // DBField
    Variant value;
    TFuncObj *func = nullptr;
    TEvalObj *userFunc = nullptr;
    int foundAt = -1;
    QString indexedText; // GetArrayItem/SetArrayItem
};

struct TCompileContext::Memo
{
    std::unordered_map<QString, std::shared_ptr<Node>> map;
};

struct TTargetNode
{
    std::shared_ptr<Node> node; // Index or member node to complete with the value
};

namespace {

class Reader
{
public:
    explicit Reader(TCompileContext &ctx) : m_ctx(ctx)
    {
        if (!m_ctx.memo)
            m_ctx.memo = std::make_shared<TCompileContext::Memo>();
    }

    std::shared_ptr<Node> read(const QString &text, int level, unsigned mask);
    bool splitList(const QString &text, std::vector<std::shared_ptr<Node>> &items);
    std::shared_ptr<Node> readName(const QString &t);

private:
    std::shared_ptr<Node> readUncached(const QString &t, int level, unsigned mask);
    std::shared_ptr<Node> readSplit(const QString &t, int level);
    std::shared_ptr<Node> readPower(const QString &t);
    std::shared_ptr<Node> readIndex(const QString &t);
    std::shared_ptr<Node> readCall(const QString &t);
    std::shared_ptr<Node> readMember(const QString &t);
    std::shared_ptr<Node> readComponent(const QString &t);
    std::shared_ptr<Node> readDBField(const QString &t);
    void fail(const QString &t)
    {
        if (m_ctx.FirstFailure.isEmpty())
            m_ctx.FirstFailure = t;
    }
    std::shared_ptr<Node> op(TToken token, const QString &t)
    {
        auto n = std::make_shared<Node>();
        n->kind = NodeKind::Operation;
        n->token = token;
        n->text = t;
        return n;
    }

    TCompileContext &m_ctx;
};

bool isPlatformIdent(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!(letter || (digit && i > 0)))
            return false;
    }
    return true;
}

// "Ident" or "Ident . Ident"; gives the text without blanks.
bool readComponentPath(const QString &inner, QString &path)
{
    const QString t = TrimBlanks(inner);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        if (!isPlatformIdent(t))
            return false;
        path = t;
        return true;
    }
    const QString a = TrimBlanks(t.left(dot)), b = TrimBlanks(t.mid(dot + 1));
    if (!isPlatformIdent(a) || !isPlatformIdent(b))
        return false;
    path = a + QLatin1Char('.') + b;
    return true;
}

struct DepthGuard
{
    explicit DepthGuard(TCompileContext &c) : ctx(c)
    {
        if (ctx.MaxNesting > 0 && ++ctx.Depth > ctx.MaxNesting) {
            --ctx.Depth;
            throw EScriptLimitError(QStringLiteral("Expression is nested too deeply"));
        }
    }
    ~DepthGuard()
    {
        if (ctx.MaxNesting > 0)
            --ctx.Depth;
    }
    TCompileContext &ctx;
};

std::shared_ptr<Node> Reader::read(const QString &text, int level, unsigned mask)
{
    const QString t = TrimBlanks(text);
    if (t.isEmpty())
        return nullptr;
    QString key = QString::number(level) + QLatin1Char(':') + QString::number(mask) + QLatin1Char(':') + t;
    auto it = m_ctx.memo->map.find(key);
    if (it != m_ctx.memo->map.end())
        return it->second;
    if (m_ctx.MaxWork > 0 && ++m_ctx.Work > m_ctx.MaxWork)
        throw EScriptLimitError(QStringLiteral("Expression is too complex"));
    DepthGuard guard(m_ctx);
    std::shared_ptr<Node> n = readUncached(t, level, mask);
    m_ctx.memo->map.emplace(std::move(key), n);
    return n;
}

std::shared_ptr<Node> Reader::readName(const QString &t)
{
    if (t.startsWith(QLatin1Char('%'))) {
        const QString rest = t.mid(1);
        if (rest.isEmpty() || rest.size() > 9)
            return nullptr;
        for (QChar c : rest)
            if (!(c.unicode() >= '0' && c.unicode() <= '9'))
                return nullptr;
        const int n = rest.toInt();
        if (n > kMaxArgumentIndex)
            return nullptr;
        auto node = std::make_shared<Node>();
        node->kind = NodeKind::Arg;
        node->argIndex = n;
        node->text = t;
        return node;
    }
    if (!IsParserIdent(t))
        return nullptr;
    auto node = std::make_shared<Node>();
    node->text = t;
    node->name = t;
    if (m_ctx.Vars)
        if (TVariable *v = m_ctx.Vars->FindVariable(t)) {
            node->kind = NodeKind::Var;
            node->var = v;
            node->parserVar = true;
            return node;
        }
    if (m_ctx.LocalVars)
        if (TVariable *v = m_ctx.LocalVars->FindVariable(t)) {
            node->kind = NodeKind::Var;
            node->var = v;
            return node;
        }
    if (m_ctx.UndefVars) {
        if (TVariable *v = m_ctx.UndefVars->FindVariable(t)) {
            node->kind = NodeKind::Var;
            node->var = v;
            node->undefVar = true;
            return node;
        }
        if (IsValidName(t)) {
            node->kind = NodeKind::NewUndef;
            return node;
        }
    }
    return nullptr;
}

std::shared_ptr<Node> Reader::readComponent(const QString &t)
{
    if (t.size() < 3 || t.front() != QLatin1Char('[') || t.back() != QLatin1Char(']'))
        return nullptr;
    QString path;
    if (!readComponentPath(t.mid(1, t.size() - 2), path))
        return nullptr;
    auto n = std::make_shared<Node>();
    n->kind = NodeKind::ComponentRef;
    n->text = t;
    n->name = path;
    return n;
}

std::shared_ptr<Node> Reader::readDBField(const QString &t)
{
    if (!t.startsWith(QLatin1Char('[')))
        return nullptr;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return nullptr;
    const QString after = TrimBlanks(t.mid(close + 1));
    if (!after.startsWith(QLatin1Char('.')))
        return nullptr;
    const QString field = TrimBlanks(after.mid(1));
    QString path;
    if (!isPlatformIdent(field) || !readComponentPath(t.mid(1, close - 1), path))
        return nullptr;
    if (!FindFieldByPath(m_ctx.Host, path, field))
        return nullptr;
    auto n = std::make_shared<Node>();
    n->kind = NodeKind::DBField;
    n->text = t;
    n->name = path;
    n->fieldName = field;
    return n;
}

std::shared_ptr<Node> Reader::readUncached(const QString &t, int level, unsigned mask)
{
    if (mask & R_NAME)
        if (auto n = readName(t))
            return n;
    if (!m_ctx.Restricted) {
        if (mask & R_COMP)
            if (auto n = readComponent(t))
                return n;
        if (mask & R_DB)
            if (auto n = readDBField(t))
                return n;
    }
    if (mask & R_CONST) {
        Variant v;
        if (ReadConstant(t, v)) {
            auto n = std::make_shared<Node>();
            n->kind = NodeKind::Constant;
            n->text = t;
            n->value = v;
            return n;
        }
    }
    if (mask & R_STR) {
        QString s;
        if (ReadStringLiteral(t, s)) {
            auto n = std::make_shared<Node>();
            n->kind = NodeKind::String;
            n->text = t;
            n->value = Variant(s);
            return n;
        }
    }
    if ((mask & R_NEG) && t.startsWith(QLatin1Char('-'))) {
        const QString rest = TrimBlanks(t.mid(1));
        if (!rest.isEmpty())
            if (auto inner = read(rest, 1, M_NEG_OPERAND)) {
                auto n = op(TToken::minus, t);
                n->children.push_back(inner);
                return n;
            }
    }
    if (mask & R_SPLIT)
        if (auto n = readSplit(t, level))
            return n;
    if (mask & R_POW)
        if (auto n = readPower(t))
            return n;
    if (mask & R_INDEX)
        if (auto n = readIndex(t))
            return n;
    if (mask & R_CALL)
        if (auto n = readCall(t))
            return n;
    if ((mask & R_MEMBER) && !m_ctx.Restricted)
        if (auto n = readMember(t))
            return n;
    if ((mask & R_PAREN) && t.size() >= 2 && t.front() == QLatin1Char('(') && t.back() == QLatin1Char(')')) {
        const QString inner = t.mid(1, t.size() - 2);
        if (BracketsBalanced(inner))
            if (auto n = read(inner, 1, M_FULL))
                return n;
    }
    return nullptr;
}

std::shared_ptr<Node> Reader::readSplit(const QString &t, int level)
{
    for (int lvl = std::max(level, 1); lvl <= 19; ++lvl) {
        const OperatorDef &od = kOperators[lvl - 1];
        const QString optext = QLatin1String(od.text);
        const qsizetype len = optext.size();
        if (od.unary) {
            const qsizetype p = od.word ? FindWordOutsideStrings(t, optext) : FindOutsideStrings(t, optext);
            if (p != 0)
                continue;
            const QString rest = t.mid(len);
            if (!BracketsBalanced(rest))
                continue;
            if (auto part = read(rest, lvl + 1, M_FULL)) {
                auto n = op(od.token, t);
                n->children.push_back(part);
                return n;
            }
            fail(TrimBlanks(rest));
            continue;
        }
        int leftLevel = lvl + 1, rightLevel = lvl;
        if (od.token == TToken::diff) {
            leftLevel = 13;
            rightLevel = 14;
        } else if (od.token == TToken::IntDiv || od.token == TToken::modulo || od.token == TToken::divis) {
            leftLevel = 15;
            rightLevel = 18;
        }
        qsizetype p = -1;
        qsizetype limit = t.size();
        qsizetype from = 0;
        while (true) {
            if (od.fromRight) {
                p = od.word ? FindLastWordOutsideStrings(t, optext, limit)
                            : FindLastOutsideStrings(t, optext, limit);
                if (p < 0)
                    break;
                limit = p; // the next one to the left
            } else {
                p = od.word ? FindWordOutsideStrings(t, optext, from) : FindOutsideStrings(t, optext, from);
                if (p < 0)
                    break;
                from = p + 1;
            }
            if (p == 0 || p + len >= t.size())
                continue;
            const QString left = t.left(p), right = t.mid(p + len);
            if (!BracketsBalanced(left) || !BracketsBalanced(right))
                continue;
            auto l = read(left, leftLevel, M_FULL);
            if (!l) {
                fail(TrimBlanks(left));
                continue;
            }
            auto r = read(right, rightLevel, M_FULL);
            if (!r) {
                fail(TrimBlanks(right));
                continue;
            }
            auto n = op(od.token, t);
            n->children = {l, r};
            return n;
        }
    }
    return nullptr;
}

std::shared_ptr<Node> Reader::readPower(const QString &t)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype p = FindOutsideStrings(t, QStringLiteral("^"), from);
        if (p < 0)
            return nullptr;
        from = p + 1;
        const QString left = t.left(p), right = TrimBlanks(t.mid(p + 1));
        if (p == 0 || right.isEmpty() || !BracketsBalanced(left))
            continue;
        auto l = read(left, 1, M_POW_LEFT);
        if (!l) {
            fail(TrimBlanks(left));
            continue;
        }
        Variant c;
        if (ReadConstant(right, c) && !c.isNull() && !c.isEmpty()) {
            double v = 0;
            try {
                v = c.toDouble();
            } catch (const Exception &) {
                fail(right);
                continue;
            }
            const double n = std::trunc(v);
            std::shared_ptr<Node> node;
            if (n != v) {
                node = op(TToken::realpower, t);
            } else if (n == 2 || n == 3 || n == 4) {
                node = op(n == 2 ? TToken::square : (n == 3 ? TToken::third : TToken::fourth), t);
                node->children = {l};
                return node;
            } else {
                node = op(TToken::integerpower, t);
            }
            auto rn = std::make_shared<Node>();
            rn->kind = NodeKind::Constant;
            rn->text = right;
            rn->value = c;
            node->children = {l, rn};
            return node;
        }
        auto r = read(right, 1, M_POW_RIGHT);
        if (!r) {
            fail(right);
            continue;
        }
        auto node = op(TToken::realpower, t);
        node->children = {l, r};
        return node;
    }
}

std::shared_ptr<Node> Reader::readIndex(const QString &t)
{
    if (!t.endsWith(QLatin1Char(']')))
        return nullptr;
    // Matching "[" outside string literals, counted from the right.
    int depth = 0;
    qsizetype open = -1;
    bool inString = (t.count(QLatin1Char('"')) % 2) == 1;
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('"')) {
            inString = !inString;
            continue;
        }
        if (inString)
            continue;
        if (c == QLatin1Char(']'))
            ++depth;
        else if (c == QLatin1Char('[') && --depth == 0) {
            open = i;
            break;
        }
    }
    if (open <= 0)
        return nullptr;
    const QString base = TrimBlanks(t.left(open));
    auto b = read(base, 1, M_BASE);
    if (!b) {
        fail(base);
        return nullptr;
    }
    const QString inner = t.mid(open + 1, t.size() - open - 2);
    if (TrimBlanks(inner).isEmpty()) {
        fail(t);
        return nullptr;
    }
    std::vector<std::shared_ptr<Node>> items;
    if (!splitList(inner, items))
        return nullptr;
    auto n = op(TToken::GetArrayItem, t);
    n->indexedText = base;
    n->children.push_back(b);
    for (auto &i : items)
        n->children.push_back(i);
    return n;
}

std::shared_ptr<Node> Reader::readCall(const QString &t)
{
    const qsizetype p = FindOutsideStrings(t, QStringLiteral("("));
    if (p <= 0 || !t.endsWith(QLatin1Char(')')))
        return nullptr;
    const QString name = TrimBlanks(t.left(p));
    TToken kind;
    int expected = -1;
    TFuncObj *fo = m_ctx.Funcs ? m_ctx.Funcs->Find(name) : nullptr;
    TEvalObj *uf = nullptr;
    if (fo) {
        kind = TToken::BldFunc;
        expected = fo->ArgCnt;
    } else if (m_ctx.UserFuncs && m_ctx.UserFuncs->IndexOf(name) >= 0) {
        uf = m_ctx.UserFuncs->At(m_ctx.UserFuncs->IndexOf(name));
        if (uf == m_ctx.Eval)
            throw EMathParserError(QStringLiteral("Circular reference: ") + uf->ExprName());
        kind = TToken::UserFunc;
        expected = uf->ArgCount();
    } else if (IsParserIdent(name) && m_ctx.Restricted) {
        throw EUnknownFunction(QStringLiteral("Expression uses unknown function: ") + name);
    } else if (m_ctx.UndefVars && IsParserIdent(name)) {
        kind = TToken::UndefFunc;
    } else {
        return nullptr;
    }
    const QString argText = t.mid(p + 1, t.size() - p - 2);
    std::vector<std::shared_ptr<Node>> items;
    if (!TrimBlanks(argText).isEmpty() && !splitList(argText, items)) {
        fail(TrimBlanks(argText));
        return nullptr;
    }
    if (expected != -1 && expected != int(items.size()))
        throw EFuncParamsError(QStringLiteral("Arguments mismatching ") + t);
    auto n = op(kind, t);
    n->name = name;
    n->func = fo;
    n->userFunc = uf;
    n->children = std::move(items);
    return n;
}

std::shared_ptr<Node> Reader::readMember(const QString &t)
{
    qsizetype limit = t.size();
    while (true) {
        const qsizetype p = FindLastOutsideStrings(t, QStringLiteral("."), limit);
        if (p < 0)
            return nullptr;
        limit = p;
        if (p == 0 || p >= t.size() - 1)
            continue;
        const QString obj = TrimBlanks(t.left(p));
        const QString member = TrimBlanks(t.mid(p + 1));
        QString memberName = member;
        std::vector<std::shared_ptr<Node>> items;
        if (!isPlatformIdent(member)) {
            const qsizetype q = member.indexOf(QLatin1Char('('));
            if (q <= 0 || !member.endsWith(QLatin1Char(')')))
                continue;
            memberName = TrimBlanks(member.left(q));
            if (!isPlatformIdent(memberName))
                continue;
            const QString argText = member.mid(q + 1, member.size() - q - 2);
            if (!BracketsBalanced(argText))
                continue;
            if (!TrimBlanks(argText).isEmpty() && !splitList(argText, items)) {
                fail(TrimBlanks(argText));
                continue;
            }
        }
        if (!BracketsBalanced(obj))
            continue;
        auto o = read(obj, 1, M_BASE);
        if (!o) {
            fail(obj);
            continue;
        }
        bool ctor = false;
        const int found = m_ctx.Classes ? m_ctx.Classes->FindRegMember(memberName, ctor) : -1;
        auto n = op(ctor && found >= 0 ? TToken::ObjConstr : TToken::ObjMethod, t);
        n->name = memberName;
        n->foundAt = found;
        n->children.push_back(o);
        for (auto &i : items)
            n->children.push_back(i);
        return n;
    }
}

bool Reader::splitList(const QString &text, std::vector<std::shared_ptr<Node>> &items)
{
    QString rest = text;
    while (true) {
        bool taken = false;
        qsizetype from = 0;
        while (true) {
            const qsizetype c = FindOutsideStrings(rest, QStringLiteral(","), from);
            if (c < 0)
                break;
            from = c + 1;
            const QString item = rest.left(c);
            if (!BracketsBalanced(item))
                continue;
            auto n = read(item, 1, M_FULL);
            if (!n) {
                fail(TrimBlanks(item));
                continue;
            }
            items.push_back(n);
            rest = rest.mid(c + 1);
            taken = true;
            break;
        }
        if (taken)
            continue;
        auto last = read(rest, 1, M_FULL);
        if (!last) {
            fail(TrimBlanks(rest));
            return false;
        }
        items.push_back(last);
        return true;
    }
}

// ---- building ----

void callRegistered(TParserOperation &op)
{
    op.UserFO->AFunc(op);
}

void assignRoutine(TParserOperation &op)
{
    if (op.Dest != op.Arg1)
        *op.Dest = *op.Arg1;
}

class Builder
{
public:
    explicit Builder(TCompileContext &ctx) : m_ctx(ctx) {}

    Variant *build(const std::shared_ptr<Node> &node, int depth,
                   const std::shared_ptr<Node> &extra = nullptr);
    TParserOperation *link(Variant *resultCell);
    bool empty() const { return m_levels.empty(); }

private:
    Variant *newCell(const Variant &v)
    {
        m_ctx.ConstList->push_back(std::make_unique<Variant>(v));
        return m_ctx.ConstList->back().get();
    }
    void useVariable(TVariable *v)
    {
        if (m_ctx.UsedVars)
            m_ctx.UsedVars->Add(v);
    }
    Variant *leaf(const std::shared_ptr<Node> &node);

    TCompileContext &m_ctx;
    std::vector<std::vector<TParserOperation *>> m_levels; // by depth - 1
    TParserOperation *m_root = nullptr;
};

Variant *Builder::leaf(const std::shared_ptr<Node> &node)
{
    switch (node->kind) {
    case NodeKind::Arg: {
        auto &args = *m_ctx.Args;
        while (int(args.size()) <= node->argIndex)
            args.push_back(std::make_unique<Variant>(Variant::fromByte(0)));
        return args[size_t(node->argIndex)].get();
    }
    case NodeKind::Var: {
        // Variables may have been created since the reading; look the name up again.
        TVariable *v = nullptr;
        if (node->parserVar && m_ctx.Vars)
            v = m_ctx.Vars->FindVariable(node->name);
        else if (!node->undefVar && m_ctx.LocalVars)
            v = m_ctx.LocalVars->FindVariable(node->name);
        else if (m_ctx.UndefVars)
            v = m_ctx.UndefVars->FindVariable(node->name);
        if (!v)
            v = node->var;
        if (node->parserVar) {
            m_ctx.Link->AddIntLinkTo(v->IntfLink());
            useVariable(v);
        } else if (node->undefVar) {
            useVariable(v);
        }
        return v->Cell();
    }
    case NodeKind::NewUndef: {
        TVariable *v = nullptr;
        if (m_ctx.LocalVars)
            v = m_ctx.LocalVars->FindVariable(node->name);
        if (v)
            return v->Cell();
        v = m_ctx.UndefVars->FindVariable(node->name);
        if (!v) {
            v = m_ctx.UndefVars->CreateVariable(node->name);
            v->SetValue(Variant::fromByte(0));
        }
        useVariable(v);
        return v->Cell();
    }
    case NodeKind::ComponentRef: {
        QString varName = QStringLiteral("__") + QString(node->name).remove(QLatin1Char('.'));
        TVariable *v = m_ctx.DBVars->FindVariable(varName);
        if (!v) {
            Variant ref;
            const bool found = m_ctx.Classes && m_ctx.Classes->ResolveComponent(node->name, m_ctx.Host, ref);
            if (!found)
                throw EMathParserError(QStringLiteral("Wrong component: ") +
                                       node->text.mid(1, node->text.size() - 2));
            v = m_ctx.DBVars->CreateVariable(varName);
            v->SetValue(ref);
        }
        return v->Cell();
    }
    case NodeKind::DBField: {
        QString varName = QString(node->name).remove(QLatin1Char('.')) + node->fieldName;
        TVariable *v = m_ctx.DBVars->FindVariable(varName);
        if (!v) {
            v = m_ctx.DBVars->CreateVariable(varName);
            v->SetValueType(vvDBField);
            v->SetDataSource(FindDataSourceByPath(m_ctx.Host, node->name));
            v->SetDataField(node->fieldName);
        }
        m_ctx.Link->AddIntLinkTo(v->IntfLink());
        v->Validate();
        return v->Cell();
    }
    case NodeKind::Constant:
    case NodeKind::String:
        return newCell(node->value);
    case NodeKind::Operation:
        break;
    }
    throw EParserInternalError(QStringLiteral("Internal error"));
}

Variant *Builder::build(const std::shared_ptr<Node> &node, int depth, const std::shared_ptr<Node> &extra)
{
    if (node->kind != NodeKind::Operation)
        return leaf(node);
    TToken token = node->token;
    if (extra) // assignment target: index or member written
        token = token == TToken::GetArrayItem ? TToken::SetArrayItem : TToken::SetObjProp;
    auto opHolder = std::make_unique<TParserOperation>();
    TParserOperation *op = opHolder.get();
    m_ctx.Operations->push_back(std::move(opHolder));
    op->Token = token;
    op->FEvalObj = m_ctx.Eval;
    if (m_ctx.Scanner) {
        op->TokenRow = m_ctx.Scanner->CurrRow;
        op->TokenCol = m_ctx.Scanner->CurrPos;
    }
    op->Dest = newCell(Variant::fromByte(0));
    if (int(m_levels.size()) < depth)
        m_levels.resize(size_t(depth));
    m_levels[size_t(depth - 1)].push_back(op);
    if (depth == 1)
        m_root = op;

    std::vector<Variant *> operands;
    for (const auto &child : node->children)
        operands.push_back(build(child, depth + 1));
    if (extra)
        operands.push_back(build(extra, depth + 1));

    const bool objectKind =
        token == TToken::ObjMethod || token == TToken::ObjConstr || token == TToken::SetObjProp;
    if (objectKind) {
        if (operands.empty())
            throw EParserInternalError(QStringLiteral("Internal error"));
        op->ForObject = operands.front();
        operands.erase(operands.begin());
    }
    op->ArgCnt = int(operands.size());
    op->Args = operands;
    if (!operands.empty())
        op->Arg1 = operands[0];
    if (operands.size() > 1)
        op->Arg2 = operands[1];
    if (operands.size() > 2)
        op->Arg3 = operands[2];

    switch (token) {
    case TToken::BldFunc: {
        TFuncObj *fo = node->func;
        op->UserFO = fo;
        op->Operation = callRegistered;
        op->OfObject = fo->OfClass;
        if (fo->FuncType() == ftCustomOfObj) {
            op->Token = TToken::BldFuncOfObj;
            op->OfObject = fo->AFuncCls;
        }
        m_ctx.Link->AddIntLinkTo(fo->IntfLink());
        break;
    }
    case TToken::UserFunc:
        op->UserEval = node->userFunc;
        m_ctx.Link->AddIntLinkTo(node->userFunc->IntfLink());
        break;
    case TToken::UndefFunc:
        op->UndefFuncName = node->name;
        op->UserEval = m_ctx.Eval;
        break;
    case TToken::ObjMethod:
    case TToken::ObjConstr:
    case TToken::SetObjProp: {
        const QString fname = token == TToken::ObjMethod   ? QStringLiteral("ExecObjMethod")
                              : token == TToken::ObjConstr ? QStringLiteral("CreateObject")
                                                           : QStringLiteral("SetObjProp");
        TFuncObj *fo = m_ctx.Funcs ? m_ctx.Funcs->Find(fname) : nullptr;
        if (!fo)
            throw ESyntaxError(QStringLiteral("Invalid object method: ") + node->name);
        op->Token = fo->FuncType() == ftCustomOfObj ? TToken::ObjMethodOfObj : TToken::ObjMethod;
        op->OfObject = fo->FuncType() == ftCustomOfObj ? fo->AFuncCls : fo->OfClass;
        op->UserFO = fo;
        op->Operation = callRegistered;
        op->UserLink = m_ctx.Link;
        op->FoundAtIdx = node->foundAt;
        op->UndefFuncName = node->name;
        m_ctx.Link->AddIntLinkTo(fo->IntfLink());
        break;
    }
    case TToken::GetArrayItem:
    case TToken::SetArrayItem:
        op->UndefFuncName = node->indexedText;
        op->Operation = OperatorRoutine(token);
        break;
    default:
        op->Operation = OperatorRoutine(token);
        break;
    }
    return op->Dest;
}

TParserOperation *Builder::link(Variant *resultCell)
{
    TParserOperation *first = nullptr, *last = nullptr;
    for (auto level = m_levels.rbegin(); level != m_levels.rend(); ++level)
        for (TParserOperation *op : *level) {
            if (last)
                last->NextOperation = op;
            else
                first = op;
            last = op;
        }
    if (m_root && resultCell)
        m_root->Dest = resultCell;
    return first;
}

} // namespace

bool IsReadableExpression(QString &text, TCompileContext &ctx)
{
    ctx.memo = std::make_shared<TCompileContext::Memo>();
    Reader reader(ctx);
    text = TrimBlanks(text);
    return bool(reader.read(text, 1, M_FULL));
}

std::shared_ptr<TTargetNode> ReadAssignmentTarget(const QString &text, TCompileContext &ctx)
{
    // Readings of earlier statements may predate variables created since.
    ctx.memo = std::make_shared<TCompileContext::Memo>();
    Reader reader(ctx);
    const QString t = TrimBlanks(text);
    if (t.endsWith(QLatin1Char(']'))) {
        auto n = reader.read(t, 1, R_INDEX);
        if (n && n->token == TToken::GetArrayItem)
            return std::make_shared<TTargetNode>(TTargetNode{n});
    }
    if (!ctx.Restricted) {
        auto n = reader.read(t, 1, R_MEMBER);
        if (n && (n->token == TToken::ObjMethod || n->token == TToken::ObjConstr))
            return std::make_shared<TTargetNode>(TTargetNode{n});
    }
    return nullptr;
}

TParserOperation *CompileExpression(const QString &text, Variant *resultCell, TTargetNode *target,
                                    TCompileContext &ctx)
{
    ctx.FirstFailure.clear();
    ctx.memo = std::make_shared<TCompileContext::Memo>();
    QString t = TrimBlanks(text);
    if (!BracketsBalanced(t))
        throw EMissMatchingBracket(QStringLiteral("Missing brackets in expression. Expression: ") + t);
    Reader reader(ctx);
    std::shared_ptr<Node> root;
    std::shared_ptr<Node> value;
    if (target) {
        value = reader.read(t, 1, M_FULL);
        root = target->node;
    } else {
        // Enclosing parentheses go first.
        while (t.size() >= 2 && t.front() == QLatin1Char('(') && t.back() == QLatin1Char(')') &&
               BracketsBalanced(t.mid(1, t.size() - 2)) && reader.read(t.mid(1, t.size() - 2), 1, M_FULL))
            t = TrimBlanks(t.mid(1, t.size() - 2));
        root = reader.read(t, 1, M_FULL);
    }
    if (!root || (target && !value))
        throw ESyntaxError(QStringLiteral("Syntax error in expression:\r\n") +
                           (ctx.FirstFailure.isEmpty() ? t : ctx.FirstFailure));
    Builder builder(ctx);
    Variant *cell = builder.build(root, 1, value);
    if (builder.empty()) {
        // A lone operand: the hidden operation copies it.
        auto holder = std::make_unique<TParserOperation>();
        TParserOperation *op = holder.get();
        ctx.Operations->push_back(std::move(holder));
        op->Token = TToken::variab;
        op->Arg1 = cell;
        op->Operation = assignRoutine;
        op->Dest = resultCell ? resultCell : cell;
        op->FEvalObj = ctx.Eval;
        if (ctx.Scanner) {
            op->TokenRow = ctx.Scanner->CurrRow;
            op->TokenCol = ctx.Scanner->CurrPos;
        }
        return op;
    }
    return builder.link(resultCell);
}

} // namespace formula
