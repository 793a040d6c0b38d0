// Statement compiler and statement routines: assignments, IF, FOR, WHILE, REPEAT, TRY, BREAK and blocks.

#include <cmath>

#include "formula/compiler.h"
#include "formula/evalobj.h"
#include "formula/parsererrors.h"
#include "formula/parserscanner.h"
#include "formula/variables.h"

namespace formula {

namespace {

// Compiles a script into linked statement records and supplies the routines that execute them.
// CompileScript starts a scanner, and StatementCompiler walks its tokens by recursive descent,
// compiling the text between tokens as expressions and hanging nested bodies on Expr3 and Expr4.
// Each record gets its run-time routine through StatementRoutine, and the routines call back into
// the evaluator for their expressions and bodies. Both halves rely on shared state: the compile
// context owns the records and tracks nesting depth, while a per-thread stack holds the exceptions
// being handled. BREAK is an exception that the loop routines catch.
enum class Terminator { None, End, Until, FinallyExcept };

// Works on one scanner whose current token is shared by all recursion levels. A nested compile()
// leaves the token that closes its body current, and the caller checks it with closes() before it
// links its own statement.
class StatementCompiler
{
public:
    StatementCompiler(TCompileContext &ctx, TParserScanner &sc) : m_ctx(ctx), m_sc(sc) {}

    // Appends to the list at head. many permits several statements, term names the keyword that
    // must end the list, elseEnds lets ELSE close a statement, and breakAllowed is true inside a
    // loop body.
    void compile(TParserStatement **head, bool many, Terminator term, bool elseEnds, bool breakAllowed);

private:
    using T = TSTToken;
    // The context's Statements list owns the record; Next, Expr3 and Expr4 hold plain pointers
    // into it. The raw pointer is taken before the move because st is empty afterwards.
    TParserStatement *newStatement(TStatementToken kind, Variant *cell, TVariable *var)
    {
        auto st = std::make_unique<TParserStatement>();
        st->SToken = kind;
        st->STResult = cell;
        st->ResVar = var;
        st->Proc = StatementRoutine(kind);
        st->Eval = m_ctx.Eval;
        TParserStatement *raw = st.get();
        m_ctx.Statements->push_back(std::move(st));
        return raw;
    }
    QString suffix(bool withToken) const
    {
        const QString s = m_sc.LastStatement(withToken);
        return s.isEmpty() ? QString() : QStringLiteral(". Statement: ") + s;
    }
    [[noreturn]] void error(const QString &text) const { throw ESyntaxError(text); }
    // Tests the current token without consuming it. END and UNTIL do not count, so the last
    // statement of a block needs its semicolon: "BEGIN x := 1 END" fails, "BEGIN x := 1; END"
    // compiles.
    bool closes(bool elseAllowed) const
    {
        return m_sc.TokenID == T::tid_EOF || m_sc.TokenID == T::tid_SEMICOL ||
               (elseAllowed && m_sc.TokenID == T::tid_ELSE);
    }
    // Keywords that open or close a statement must follow directly on the previous separator. Text
    // left before one, as in "a IF b THEN", means that a semicolon was left out.
    void noTextBefore() const
    {
        if (!m_sc.TextBetween.isEmpty())
            error(QStringLiteral("Semicolon expected") + suffix(false));
    }
    // Variable target of ":=" or FOR; false when the text names none.
    bool variableTarget(const QString &text, Variant *&cell, TVariable *&var);

    TCompileContext &m_ctx;
    TParserScanner &m_sc;
};

// Accepts "%n" argument cells and plain identifiers. On false both outputs are null, and the
// caller either tries another kind of target or reports the text.
bool StatementCompiler::variableTarget(const QString &text, Variant *&cell, TVariable *&var)
{
    cell = nullptr;
    var = nullptr;
    const QString t = TrimBlanks(text);
    if (t.startsWith(QLatin1Char('%'))) {
        const QString rest = t.mid(1);
        // At most four digits keeps toInt() far from overflow, and the check below then caps the
        // index at 4095. Leading zeros are accepted, so "%0007" means index 7.
        bool ok = !rest.isEmpty() && rest.size() <= 4;
        for (QChar c : rest)
            ok = ok && c.unicode() >= '0' && c.unicode() <= '9';
        if (!ok || rest.toInt() > 4095)
            return false;
        const int n = rest.toInt();
        auto &args = *m_ctx.Args;
        // Fills the gap up to the index with zero bytes: "%3" on an empty list creates cells 0 to
        // 3. Each Variant is allocated separately, so cell pointers stored in earlier statements
        // stay valid when the list grows.
        while (int(args.size()) <= n)
            args.push_back(std::make_unique<Variant>(Variant::fromByte(0)));
        cell = args[size_t(n)].get();
        return true;
    }
    if (!IsParserIdent(t))
        return false;
    // The order decides which variable wins when a name exists in more than one list. Lists that
    // are null are skipped.
    TVarsList *lists[] = {m_ctx.Vars, m_ctx.LocalVars, m_ctx.UndefVars};
    for (TVarsList *l : lists)
        if (l)
            if (TVariable *v = l->FindVariable(t)) {
                var = v;
                cell = v->Cell();
                return true;
            }
    // Reserved names are refused only here, after the lookup, so a variable that already exists
    // under such a name can still be assigned.
    if (!IsValidName(t))
        return false;
    // Assigning to an unknown name declares it as a local variable, starting as a zero byte.
    var = m_ctx.LocalVars->CreateVariable(t);
    var->SetValue(Variant::fromByte(0));
    cell = var->Cell();
    return true;
}

// Loops over tokens, one switch case per statement form. A case that compiled a whole statement
// sets handled; BEGIN does not, so the loop goes on into the block. Errors leave by exception, and
// records made until then stay owned by the context.
void StatementCompiler::compile(TParserStatement **head, bool many, Terminator term, bool elseEnds,
                                bool breakAllowed)
{
    // A MaxNesting of 0 switches the limit off. With a limit of 2 and Depth starting at 0, the
    // third nested call reaches 3, goes back to 2 and throws. The decrement is done by hand
    // because the guard below does not exist yet.
    if (m_ctx.MaxNesting > 0 && ++m_ctx.Depth > m_ctx.MaxNesting) {
        --m_ctx.Depth;
        throw EScriptLimitError(QStringLiteral("Statements are nested too deeply"));
    }
    // Restores Depth on every exit, including the many returns and the errors thrown from the
    // switch.
    struct Unnest
    {
        TCompileContext &c;
        ~Unnest()
        {
            if (c.MaxNesting > 0)
                --c.Depth;
        }
    } unnest{m_ctx};

    // The part after FINALLY or EXCEPT is a block that has no BEGIN of its own, so it starts as
    // already open and its END is accepted.
    bool inBlock = term == Terminator::End;
    bool elseAllowed = elseEnds;
    TParserStatement **tail = head;
    while (*tail)
        tail = &(*tail)->Next;
    auto append = [&](TParserStatement *st) {
        *tail = st;
        tail = &st->Next;
    };

    bool consumed = false; // the text before the current token belongs to the statement just compiled
    while (true) {
        const QString text = consumed ? QString() : m_sc.TextBetween;
        bool handled = false;
        switch (m_sc.TokenID) {
        case T::tid_EQ: {
            Variant *cell = nullptr;
            TVariable *var = nullptr;
            std::shared_ptr<TTargetNode> node;
            if (!variableTarget(text, cell, var)) {
                // Targets that are not simple variables are left to ReadAssignmentTarget. The
                // statement then has neither cell nor variable, and the node is passed to
                // CompileExpression instead.
                node = ReadAssignmentTarget(text, m_ctx);
                if (!node)
                    error(QStringLiteral("Valid identifier expected: ") + text);
            }
            TParserStatement *st = newStatement(TStatementToken::stEQ, cell, var);
            // After this step TextBetween holds the right-hand side, since the scanner collects
            // the text up to the next token.
            m_sc.NextToken();
            if (!closes(elseAllowed))
                error(QStringLiteral("Semicolon expected") + suffix(false));
            if (m_sc.TextBetween.isEmpty())
                error(QStringLiteral("Invalid assignment") + suffix(false));
            st->Expr1 = CompileExpression(m_sc.TextBetween, cell, node.get(), m_ctx);
            append(st);
            handled = true;
            break;
        }
        case T::tid_SEMICOL:
            // Text ended by a semicolon without ":=" is an expression run for its effects, with no
            // target. Empty text, as in ";;", adds no record but still counts as a handled
            // statement, which allows an empty loop or IF body.
            if (!text.isEmpty()) {
                TParserStatement *st = newStatement(TStatementToken::stEQ, nullptr, nullptr);
                st->Expr1 = CompileExpression(text, nullptr, nullptr, m_ctx);
                append(st);
            }
            handled = true;
            break;
        case T::tid_FOR: {
            noTextBefore();
            TParserStatement *st = newStatement(TStatementToken::stForUp, nullptr, nullptr);
            m_sc.NextToken();
            if (m_sc.TokenID != T::tid_EQ)
                error(QStringLiteral("Equation - \":=\", expected in statement") + suffix(false));
            if (!variableTarget(m_sc.TextBetween, st->STResult, st->ResVar))
                error(QStringLiteral("Valid identifier expected: ") + m_sc.TextBetween);
            m_sc.NextToken();
            if (m_sc.TokenID == T::tid_DOWNTO) {
                // The record was created as an upward loop because the direction is known only
                // now. SToken and Proc must change together, as Proc is what runs.
                st->SToken = TStatementToken::stForDown;
                st->Proc = StatementRoutine(TStatementToken::stForDown);
            } else if (m_sc.TokenID != T::tid_TO) {
                error(QStringLiteral("TO expected in statement") + suffix(false));
            }
            if (m_sc.TextBetween.isEmpty())
                error(QStringLiteral("Invalid FOR cycle") + suffix(false));
            st->Expr1 = CompileExpression(m_sc.TextBetween, st->STResult, nullptr, m_ctx);
            m_sc.NextToken();
            if (m_sc.TokenID != T::tid_DO)
                error(QStringLiteral("DO expected in statement") + suffix(false));
            if (m_sc.TextBetween.isEmpty())
                error(QStringLiteral("Invalid FOR cycle") + suffix(false));
            st->Expr2 = CompileExpression(m_sc.TextBetween, nullptr, nullptr, m_ctx);
            m_sc.NextToken();
            // A body that starts with BEGIN may hold many statements, any other body just one. The
            // last argument turns BREAK on for everything nested in the loop.
            compile(&st->Expr3, m_sc.TokenID == T::tid_BEGIN, Terminator::None, elseAllowed, true);
            if (!closes(elseAllowed))
                error(QStringLiteral("Semicolon expected") + suffix(false));
            append(st);
            handled = true;
            break;
        }
        case T::tid_WHILE: {
            noTextBefore();
            TParserStatement *st = newStatement(TStatementToken::stWhile, nullptr, nullptr);
            m_sc.NextToken();
            if (m_sc.TokenID != T::tid_DO)
                error(QStringLiteral("DO expected in statement") + suffix(false));
            if (m_sc.TextBetween.isEmpty())
                error(QStringLiteral("Invalid condition") + suffix(false));
            st->Expr1 = CompileExpression(m_sc.TextBetween, nullptr, nullptr, m_ctx);
            m_sc.NextToken();
            compile(&st->Expr3, m_sc.TokenID == T::tid_BEGIN, Terminator::None, elseAllowed, true);
            if (!closes(elseAllowed))
                error(QStringLiteral("Semicolon expected") + suffix(false));
            append(st);
            handled = true;
            break;
        }
        case T::tid_REPEAT: {
            noTextBefore();
            TParserStatement *st = newStatement(TStatementToken::stRepeat, nullptr, nullptr);
            m_sc.NextToken();
            // The nested call consumes UNTIL and moves one token further, so on return TextBetween
            // already holds the condition.
            compile(&st->Expr3, true, Terminator::Until, false, true);
            if (!closes(elseAllowed))
                error(QStringLiteral("Semicolon expected") + suffix(false));
            if (m_sc.TextBetween.isEmpty())
                error(QStringLiteral("Invalid condition") + suffix(false));
            st->Expr1 = CompileExpression(m_sc.TextBetween, nullptr, nullptr, m_ctx);
            append(st);
            handled = true;
            break;
        }
        case T::tid_UNTIL:
            noTextBefore();
            if (term == Terminator::Until) {
                m_sc.NextToken();
                return;
            }
            error(QStringLiteral("UNTIL not expected") + suffix(true));
        case T::tid_IF: {
            noTextBefore();
            TParserStatement *st = newStatement(TStatementToken::stIfThen, nullptr, nullptr);
            m_sc.NextToken();
            if (m_sc.TokenID != T::tid_THEN)
                error(QStringLiteral("THEN expected in statement") + suffix(false));
            if (m_sc.TextBetween.isEmpty())
                error(QStringLiteral("Invalid condition") + suffix(false));
            st->Expr1 = CompileExpression(m_sc.TextBetween, nullptr, nullptr, m_ctx);
            m_sc.NextToken();
            // With a semicolon right after THEN the branch is empty and the IF ends there.
            // Otherwise ELSE may close the branch, even where the surrounding statement does not
            // allow one.
            const bool thenElse = m_sc.TokenID != T::tid_SEMICOL;
            compile(&st->Expr3, m_sc.TokenID == T::tid_BEGIN, Terminator::None, thenElse, breakAllowed);
            if (!closes(thenElse))
                error(QStringLiteral("Semicolon expected") + suffix(false));
            // The innermost open IF takes the ELSE. In "IF a THEN IF b THEN x := 1 ELSE y := 2;"
            // the assignment to x stops at ELSE, the inner IF consumes it, and the outer IF then
            // finds the semicolon.
            if (m_sc.TokenID == T::tid_ELSE) {
                m_sc.NextToken();
                // A second ELSE may end this branch only if an enclosing IF can take it.
                const bool elseElse = elseAllowed && m_sc.TokenID != T::tid_SEMICOL;
                compile(&st->Expr4, m_sc.TokenID == T::tid_BEGIN, Terminator::None, elseElse, breakAllowed);
                if (!closes(elseElse))
                    error(QStringLiteral("Semicolon expected") + suffix(false));
            }
            append(st);
            handled = true;
            break;
        }
        case T::tid_ELSE:
            if (inBlock || term != Terminator::None || !elseAllowed)
                error(QStringLiteral("Unexpected token: ") + m_sc.TokenText() + suffix(true));
            // Handles a branch that is a bare expression, as in "IF a THEN f(1) ELSE g(2);", where
            // ELSE is the first token after THEN. ELSE stays current so that the IF case can see
            // it.
            if (!text.isEmpty()) {
                TParserStatement *st = newStatement(TStatementToken::stEQ, nullptr, nullptr);
                st->Expr1 = CompileExpression(text, nullptr, nullptr, m_ctx);
                append(st);
            }
            return;
        case T::tid_BEGIN:
            noTextBefore();
            if (inBlock || term != Terminator::None)
                error(QStringLiteral("BEGIN not expected") + suffix(false));
            inBlock = true;
            // Inside the block ELSE can no longer close a statement on behalf of the IF outside
            // it.
            elseAllowed = false;
            break;
        case T::tid_END:
            noTextBefore();
            if (inBlock) {
                // Steps past END so that the caller can check what closes the whole statement.
                m_sc.NextToken();
                return;
            }
            error(QStringLiteral("END without BEGIN") + suffix(true));
        case T::tid_BREAK: {
            noTextBefore();
            if (!breakAllowed)
                error(QStringLiteral("BREAK not within cycle") + suffix(true));
            TParserStatement *st = newStatement(TStatementToken::stBreak, nullptr, nullptr);
            m_sc.NextToken();
            if (!closes(elseAllowed))
                error(QStringLiteral("Semicolon expected") + suffix(false));
            append(st);
            handled = true;
            break;
        }
        case T::tid_TRY: {
            noTextBefore();
            TParserStatement *st = newStatement(TStatementToken::stTryFinally, nullptr, nullptr);
            m_sc.NextToken();
            compile(&st->Expr3, true, Terminator::FinallyExcept, false, breakAllowed);
            // The first part returns with FINALLY or EXCEPT still current, which is how the kind
            // of TRY is decided.
            if (m_sc.TokenID == T::tid_EXCEPT) {
                st->SToken = TStatementToken::stTryExcept;
                st->Proc = StatementRoutine(TStatementToken::stTryExcept);
            }
            m_sc.NextToken();
            compile(&st->Expr4, true, Terminator::End, false, breakAllowed);
            if (!closes(elseAllowed))
                error(QStringLiteral("Semicolon expected") + suffix(false));
            append(st);
            handled = true;
            break;
        }
        case T::tid_FINALLY:
        case T::tid_EXCEPT:
            noTextBefore();
            if (term == Terminator::FinallyExcept)
                return;
            error((m_sc.TokenID == T::tid_FINALLY ? QStringLiteral("FINALLY not expected")
                                                  : QStringLiteral("EXCEPT not expected")) +
                  suffix(true));
        case T::tid_EOF:
            if (inBlock)
                error(QStringLiteral("END expected") + suffix(false));
            if (term == Terminator::Until)
                error(QStringLiteral("UNTIL expected") + suffix(false));
            if (term == Terminator::FinallyExcept)
                error(QStringLiteral("FINALLY or EXCEPT expected") + suffix(false));
            // A nested or top-level list may simply end with the script, but leftover text that
            // belongs to no statement is an error.
            if (text.isEmpty())
                return;
            error(QStringLiteral("Unexpected EOF") + suffix(false));
        default:
            error(QStringLiteral("Unexpected token: ") + m_sc.TokenText() + suffix(false));
        }
        // A single-statement body returns with its closing token unread, for the caller's closes()
        // check.
        if (handled && !many)
            return;
        if (m_sc.TokenID == T::tid_SEMICOL) {
            elseAllowed = false;
            m_sc.MarkEndOfStatement(); // the next statement's messages show only its own text
        }
        // At EOF the scanner is not advanced, so TextBetween still holds what was just compiled.
        // For "x := 5" without a semicolon the next round would otherwise report "5" as unexpected
        // text.
        consumed = handled && m_sc.TokenID == T::tid_EOF;
        if (m_sc.TokenID != T::tid_EOF)
            m_sc.NextToken();
    }
}

// ---- routines ----

// Exceptions being handled by EXCEPT parts (innermost last), for ExceptObject.
thread_local std::vector<const Exception *> t_handling;

bool conditionOf(TParserStatement &st, TParserOperation *expr)
{
    Variant v;
    st.Eval->RunOperationList(expr, &v);
    return v.toBool();
}

// The result pointer is null because the target was already given to CompileExpression.
// ValueChanged() comes after the run, and is skipped for arguments, node targets and plain
// expressions, which have no ResVar.
void stEq(TParserStatement &st)
{
    st.Eval->RunOperationList(st.Expr1, nullptr);
    if (st.ResVar)
        st.ResVar->ValueChanged();
}

void stIf(TParserStatement &st)
{
    if (conditionOf(st, st.Expr1))
        st.Eval->RunStatementList(st.Expr3);
    else
        st.Eval->RunStatementList(st.Expr4);
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double roundEven(const Variant &v)
{
    return std::nearbyint(v.toDouble());
}

// Both bounds are evaluated once, before the first pass. "1 TO 3" leaves the variable at 4, BREAK
// leaves it at its current value, and "5 TO 3" runs no pass and leaves 5.
void forLoop(TParserStatement &st, bool up)
{
    Variant start, end;
    st.Eval->RunOperationList(st.Expr1, &start);
    st.Eval->RunOperationList(st.Expr2, &end);
    const Variant last(roundEven(end));
    // A reference to the variable's own cell, so the body sees the counter and a change it makes
    // there affects the next comparison.
    Variant &i = *st.STResult;
    i = Variant(roundEven(start));
    const Variant one(qint32(1));
    while (true) {
        const Variant::Order o = Variant::compare(i, last);
        // Any comparison result other than the listed ones ends the loop.
        const bool go = up ? (o == Variant::Order::Less || o == Variant::Order::Equal)
                           : (o == Variant::Order::Greater || o == Variant::Order::Equal);
        if (!go)
            break;
        try {
            st.Eval->RunStatementList(st.Expr3);
        } catch (const EBreakCycle &) {
            break;
        }
        i = up ? Variant::add(i, one) : Variant::sub(i, one);
        st.Eval->CountStep();
    }
    // Notifies once after the loop, also after BREAK, but not when another exception leaves the
    // loop.
    if (st.ResVar)
        st.ResVar->ValueChanged();
}

void stForUp(TParserStatement &st)
{
    forLoop(st, true);
}

void stForDown(TParserStatement &st)
{
    forLoop(st, false);
}

void stWhile(TParserStatement &st)
{
    while (conditionOf(st, st.Expr1)) {
        try {
            st.Eval->RunStatementList(st.Expr3);
        } catch (const EBreakCycle &) {
            break;
        }
        st.Eval->CountStep();
    }
}

// The body runs before the first test, and a true condition ends the loop, the reverse of stWhile.
// BREAK skips the condition.
void stRepeat(TParserStatement &st)
{
    while (true) {
        try {
            st.Eval->RunStatementList(st.Expr3);
        } catch (const EBreakCycle &) {
            break;
        }
        st.Eval->CountStep();
        if (conditionOf(st, st.Expr1))
            break;
    }
}

// Unwinds through nested IF and TRY routines to the nearest loop. The compiler has already refused
// a BREAK outside a loop.
void stBreak(TParserStatement &)
{
    throw EBreakCycle(QStringLiteral("BREAK cycle encountered!"));
}

void stTryFinally(TParserStatement &st)
{
    try {
        st.Eval->RunStatementList(st.Expr3);
    } catch (...) {
        // Runs for any exception, including BREAK and limit errors, and then passes the original
        // on. An exception thrown by this part replaces it.
        st.Eval->RunStatementList(st.Expr4);
        throw;
    }
    st.Eval->RunStatementList(st.Expr4);
}

// Keeps the stack of handled exceptions balanced on both exits. It stores only the address, so e
// must outlive the call.
void runHandler(TParserStatement &st, const Exception &e)
{
    t_handling.push_back(&e);
    try {
        st.Eval->RunStatementList(st.Expr4);
    } catch (...) {
        t_handling.pop_back();
        throw;
    }
    t_handling.pop_back();
}

void stTryExcept(TParserStatement &st)
{
    try {
        st.Eval->RunStatementList(st.Expr3);
    } catch (const EBreakCycle &) {
        // Must come before the general handlers, or a BREAK inside TRY could be taken for an error
        // and never reach its loop.
        throw;
    } catch (const EScriptLimitError &) {
        throw; // a limit of the rule profile is never handled by the script
    } catch (const Exception &e) {
        // The clone is owned by this frame and lives until the handler part has finished.
        std::unique_ptr<Exception> copy(e.clone());
        runHandler(st, *copy);
    } catch (const std::exception &e) {
        // Library exceptions are wrapped so that the handler stack holds one type.
        const Exception copy(QString::fromLocal8Bit(e.what()));
        runHandler(st, copy);
    }
}

} // namespace

// Gives the innermost exception handled on this thread, or null outside an EXCEPT part. The
// pointer is valid only while that part runs.
const Exception *CurrentHandledException()
{
    return t_handling.empty() ? nullptr : t_handling.back();
}

TStatementProc StatementRoutine(TStatementToken kind)
{
    switch (kind) {
    case TStatementToken::stEQ:
        return stEq;
    case TStatementToken::stIfThen:
        return stIf;
    case TStatementToken::stForUp:
        return stForUp;
    case TStatementToken::stForDown:
        return stForDown;
    case TStatementToken::stWhile:
        return stWhile;
    case TStatementToken::stRepeat:
        return stRepeat;
    case TStatementToken::stBreak:
        return stBreak;
    case TStatementToken::stTryFinally:
        return stTryFinally;
    case TStatementToken::stTryExcept:
        return stTryExcept;
    }
    return stEq;
}

// Returns the first statement, or null when the script yields none, as with a lone ";". The
// records belong to ctx.Statements, which must outlive the returned pointer.
TParserStatement *CompileScript(const QStringList &lines, TCompileContext &ctx)
{
    TParserScanner scanner;
    // Points at a local object, so each way out below has to reset it.
    ctx.Scanner = &scanner;
    TParserStatement *head = nullptr;
    try {
        TVariable *resultVar =
            ctx.LocalVars ? ctx.LocalVars->FindVariable(QStringLiteral("RESULT")) : nullptr;
        Variant *resultCell = resultVar ? resultVar->Cell() : nullptr;
        scanner.Initialize(lines);
        scanner.NextToken();
        // No statement token before the end means the script is a single expression such as "1 +
        // 2". Its value goes to RESULT if that local variable exists.
        if (scanner.TokenID == TSTToken::tid_EOF) {
            auto st = std::make_unique<TParserStatement>();
            st->SToken = TStatementToken::stEQ;
            st->STResult = resultCell;
            st->ResVar = resultVar;
            st->Proc = StatementRoutine(TStatementToken::stEQ);
            st->Eval = ctx.Eval;
            head = st.get();
            ctx.Statements->push_back(std::move(st));
            head->Expr1 = CompileExpression(scanner.TextBetween, resultCell, nullptr, ctx);
        } else {
            StatementCompiler sc(ctx, scanner);
            sc.compile(&head, true, Terminator::None, false, false);
        }
    } catch (EMathParserError &e) {
        // The scanner counts from 0 and messages from 1: row 0, column 4 is reported as 1 and 5.
        // Catching by reference lets the rethrow carry these values.
        e.ErrorRow = scanner.CurrRow + 1;
        e.ErrorCol = scanner.CurrPos + 1;
        ctx.Scanner = nullptr;
        throw;
    } catch (...) {
        ctx.Scanner = nullptr;
        throw;
    }
    ctx.Scanner = nullptr;
    return head;
}

} // namespace formula
