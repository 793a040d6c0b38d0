/*
 * Compiles script text on demand and runs it, holding source, compiled lists and value cells in
 * one evaluator. New source drops the compiled form; ValidateOperation rebuilds it by expanding
 * aliases and calling CompileScript. F then copies the parameters into the argument cells, walks
 * the statements and takes the answer from the RESULT cell. Links between evaluators pass
 * invalidation on, so a change in one reaches those tied to it. Evaluations nested in a
 * step-limited one on the same thread draw on its budget. The free functions at the end serve
 * built-in functions that run nested scripts or handle exceptions.
 */
#include "formula/evalobj.h"

#include <algorithm>

#include "formula/compiler.h"
#include "formula/evalsupport.h"
#include "formula/exprlink.h"
#include "formula/functionregistry.h"
#include "formula/parser.h"
#include "formula/parsererrors.h"
#include "formula/parserscanner.h"
#include "formula/userlib.h"
#include "formula/variables.h"

namespace formula {

const Exception *CurrentHandledException();

namespace {

// Remaining steps of the outermost running evaluation (none: no limit). Nested evaluations share it.
thread_local qint64 *t_budget = nullptr;

[[noreturn]] void stepsExceeded()
{
    throw EScriptLimitError(QStringLiteral("Script exceeds the allowed number of steps"));
}

} // namespace

// Raises only the nesting depth; the other limits keep the defaults of TRuleLimits. For steps and
// text length, the code below takes 0 as no limit.
TRuleLimits FullProfileLimits()
{
    TRuleLimits l;
    l.maxNesting = 1000;
    return l;
}

// Bounds for the restricted registry profile. The step count covers a whole outermost run with
// everything it calls, not each script by itself.
TRuleLimits RestrictedProfileLimits()
{
    TRuleLimits l;
    l.maxSteps = 1000000;
    l.maxCompileWork = 200000;
    l.maxTextLength = 65536;
    l.maxNesting = 200;
    l.maxStringLength = 1000000;
    return l;
}

TEvalObj::TEvalObj(QObject *owner)
    : m_owner(owner), m_link(std::make_unique<TExprLink>(this)),
      m_usedVars(std::make_unique<TVarsList>(false, TVarsList::Ignore)),
      m_localVars(std::make_unique<TVarsList>(true, TVarsList::Refuse)),
      m_dbVars(std::make_unique<TVarsList>(true, TVarsList::Refuse))
{
    // The callbacks capture this, so the evaluator must stay at one address for as long as the
    // link lives.
    m_link->NameOf = [this] { return m_name; };
    m_link->OnGetHost = [this] { return m_owner; };
    m_link->OnInvalidate = [this] { InvalidateOperation(); };
    m_link->OnInvalidValue = [this] { InvalidateValue(); };
    m_link->OnValidateValue = [this] { m_link->ValidateLinks(); };
    // Without a callback from the owner, updates count as enabled.
    m_link->OnUpdateEnabled = [this] { return !OnUpdateEnabled || OnUpdateEnabled(); };
}

TEvalObj::~TEvalObj()
{
    // Cleared first, so that the invalidation below does not call out to an owner about an
    // evaluator that is being destroyed. Linked evaluators are still told before the links go.
    OnInvalidated = nullptr;
    InvalidateOperation();
    m_link->RemoveLinks();
}

// Looked up on each use, so the limits follow the registry's current profile. Without a registry
// the full profile applies.
TRuleLimits TEvalObj::Limits() const
{
    TEPRegFuncs *rf = OnGetRegFuncs ? OnGetRegFuncs() : nullptr;
    if (rf && rf->profile() == TEPRegFuncs::Profile::Restricted)
        return RestrictedProfileLimits();
    return FullProfileLimits();
}

void TEvalObj::SetExprName(const QString &name)
{
    if (name.compare(m_name, Qt::CaseInsensitive) == 0)
        return;
    // The checks apply only to a rename; the first name given to an unnamed evaluator is taken as
    // it is. Names differing only in case count as equal, so such a change returns above and
    // leaves the old spelling.
    if (!m_name.isEmpty()) {
        if (!IsValidName(name))
            throw EBadName(QStringLiteral("Invalid identifier name: ") + name);
        if (auto *lib = qobject_cast<TEPUserLib *>(m_owner)) {
            // Other items refer to this one by name in their text, so a rename would leave them
            // pointing at nothing.
            if (lib->IsReferenced(this))
                throw EMathParserError(QStringLiteral("This item is referenced by another!"));
            int type = -1;
            if (lib->IndexOfIdent(name, type) >= 0)
                throw EMathParserError(QStringLiteral("Duplicated identifier"));
        }
    }
    m_name = name;
    m_link->RemoveExtLinks();
}

void TEvalObj::ReplaceSourceLines(const QStringList &lines)
{
    m_source = lines;
    InvalidateOperation();
    m_sourceStr = m_source.join(QLatin1Char(' '));
}

// Stores new source and, if there is an owner and updates are enabled, compiles it at once and
// validates the owning library. If either step fails, the old source is put back and the error
// goes to the caller, so a rejected edit leaves the previous text in place. Otherwise the text is
// kept uncompiled until it is needed.
void TEvalObj::SetExprSource(const QStringList &lines)
{
    const QStringList old = m_source;
    ReplaceSourceLines(lines);
    if (!m_owner || !m_link->UpdateEnabled())
        return;
    try {
        ValidateOperation(false);
        if (auto *lib = qobject_cast<TEPUserLib *>(m_owner))
            lib->Validate(false);
    } catch (...) {
        ReplaceSourceLines(old);
        try {
            // An error from compiling the old text again is dropped, so that the caller gets the
            // one caused by the new text.
            ValidateOperation(true);
        } catch (...) {
        }
        throw;
    }
}

void TEvalObj::SetExprStr(const QString &text)
{
    QString t = text;
    // Pairs must be replaced before single carriage returns; the other way round, each CR LF would
    // become two line breaks. "a", CR LF, "b", CR, "c" ends up as three lines.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Splitting an empty string gives one empty line, so empty text is turned into an empty list,
    // which compile() treats as no script.
    SetExprSource(t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n')));
}

int TEvalObj::ArgCount()
{
    ValidateOperation(false);
    if (m_parseError)
        return -1;
    return int(m_args.size());
}

// Makes sure the compiled form matches the source; unCond forces a fresh compile. Entering again
// while a compile is still on the stack means the text depends on itself, which is reported as a
// circular reference. With updates disabled it returns normally and leaves the evaluator invalid,
// so callers must test m_isValid.
void TEvalObj::ValidateOperation(bool unCond)
{
    if (m_validating)
        throw EMathParserError(QStringLiteral("Circular reference: ") + m_name);
    m_validating = true;
    // Resets the flag on every way out; after a throw, a flag left set would make each later call
    // look like a circular reference.
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{m_validating};
    if (unCond && m_isValid)
        InvalidateOperation();
    if (!m_isValid && m_link->UpdateEnabled()) {
        if (OnValidating)
            OnValidating();
        compile();
        // Set only after compile() has returned, so a failed compile is tried again on the next
        // call.
        m_isValid = true;
    }
}

void TEvalObj::compile()
{
    // clearCompiled empties the local variables, so RESULT is made anew for each compile. It has
    // to exist before CompileScript, and its cell is kept because F reads the answer from it.
    if (!m_localVars->FindVariable(QStringLiteral("RESULT")))
        m_localVars->CreateVariable(QStringLiteral("RESULT"));
    m_funcResult = m_localVars->FindVariable(QStringLiteral("RESULT"))->Cell();
    m_expr = m_source;
    if (m_expr.isEmpty()) {
        m_parseError = false;
        return;
    }
    const TRuleLimits limits = Limits();
    try {
        if (limits.maxTextLength > 0) {
            qsizetype total = 0;
            for (const QString &l : m_expr)
                total += l.size() + 1;
            // Each line counts one extra for its break: "ab" and "c" make 3 + 2 = 5. The length is
            // that of the source before aliases are expanded.
            if (total > limits.maxTextLength)
                throw EScriptLimitError(QStringLiteral("Script exceeds the allowed length"));
        }
        TEPUserLib *lib = OnGetUserLib ? OnGetUserLib() : nullptr;
        if (lib)
            expandAliases(lib);
        TEPRegFuncs *rf = OnGetRegFuncs ? OnGetRegFuncs() : nullptr;
        TCompileContext ctx;
        ctx.Vars = OnGetVarsList ? OnGetVarsList() : nullptr;
        ctx.LocalVars = m_localVars.get();
        ctx.UndefVars = UndefVars;
        ctx.DBVars = m_dbVars.get();
        ctx.UsedVars = m_usedVars.get();
        ctx.ConstList = &m_constList;
        ctx.Args = &m_args;
        ctx.Operations = &m_operations;
        ctx.Statements = &m_statements;
        ctx.Funcs = rf ? &rf->RegFuncs() : nullptr;
        ctx.Classes = rf ? rf->RegClasses() : nullptr;
        ctx.UserFuncs = lib ? &lib->UserFuncs() : nullptr;
        ctx.Link = m_link.get();
        ctx.Eval = this;
        ctx.Host = m_owner ? m_owner->parent() : nullptr;
        ctx.Restricted = rf && rf->profile() == TEPRegFuncs::Profile::Restricted;
        ctx.MaxWork = limits.maxCompileWork;
        ctx.MaxNesting = limits.maxNesting;
        m_operList = CompileScript(m_expr, ctx);
        m_parseError = false;
    } catch (const Exception &e) {
        // Only parser errors carry a row and column; other exceptions leave the stored position as
        // it was.
        if (auto *pe = dynamic_cast<const EMathParserError *>(&e)) {
            m_errorRow = pe->ErrorRow;
            m_errorCol = pe->ErrorCol;
        }
        m_errorMessage = e.message();
        m_parseError = true;
        // Drops the half-built lists and cells before anyone is told, so no callback can meet a
        // partly compiled script.
        clearCompiled();
        m_isValid = false;
        if (OnInvalidated)
            OnInvalidated();
        if (OnCompileError)
            OnCompileError(this, e);
        throw;
    }
}

// Replaces alias names in m_expr by the aliases' lines and repeats until a pass changes nothing,
// since inserted text may name further aliases. m_source stays as the user wrote it.
void TEvalObj::expandAliases(TEPUserLib *lib)
{
    TEPExprList &aliases = lib->Aliases();
    // An alias that contains itself would grow without end; stop after a generous number of passes.
    for (int pass = 0;; ++pass) {
        if (pass > 64)
            throw EMathParserError(QStringLiteral("Circular reference: ") + m_name);
        bool replaced = false;
        for (int i = 0; i < aliases.Count(); ++i) {
            TEvalObj *alias = aliases.At(i);
            // An alias already marked is being expanded further up the call stack, because
            // ExpandedSource below can lead back here through that alias's own compile. Skipping
            // it ends the recursion.
            if (alias == this || alias->IsChecked)
                continue;
            alias->IsChecked = true;
            try {
                int row = 0, col = 0;
                bool first = true;
                QStringList aliasLines;
                while (FindWordInScript(m_expr, alias->ExprName(), row, col)) {
                    if (first) {
                        aliasLines = alias->ExpandedSource();
                        // Linked once per pass, at the first hit, so that a change to the alias
                        // invalidates this evaluator too.
                        m_link->AddIntLinkTo(alias->IntfLink());
                        first = false;
                    }
                    const QString line = m_expr.at(row);
                    const QString before = line.left(col);
                    const QString after = line.mid(col + alias->ExprName().size());
                    // Splits the line around the name. With an alias K whose only line is "1", "a
                    // + K * 2" becomes the three lines "a + ", "1" and " * 2". Blank pieces are
                    // left out.
                    m_expr.removeAt(row);
                    int at = row;
                    if (!before.trimmed().isEmpty())
                        m_expr.insert(at++, before);
                    for (const QString &l : aliasLines)
                        m_expr.insert(at++, l);
                    if (!after.trimmed().isEmpty())
                        m_expr.insert(at, after);
                    // Moves past the inserted lines to the rest of the split line, or to the next
                    // line if nothing was left of it.
                    row = at;
                    replaced = true;
                    // Stops growth within a single pass; the pass limit above would come too late
                    // for text that multiplies quickly.
                    if (m_expr.size() > 100000)
                        throw EMathParserError(QStringLiteral("Circular reference: ") + alias->ExprName());
                }
            } catch (...) {
                alias->IsChecked = false;
                throw;
            }
            alias->IsChecked = false;
        }
        if (!replaced)
            break;
    }
}

QStringList TEvalObj::ExpandedSource()
{
    ValidateOperation(false);
    return m_expr;
}

// Drops all that compile() built. Statements hold raw pointers to operations, and operations to
// cells, so the users go before what they point to. The source is kept, and the next validation
// can rebuild from it.
void TEvalObj::clearCompiled()
{
    m_link->RemoveIntLinks();
    m_operList = nullptr;
    m_statements.clear();
    m_operations.clear();
    m_args.clear();
    m_constList.clear();
    m_usedVars->Clear();
    m_dbVars->Clear();
    m_localVars->Clear();
    m_funcResult = nullptr;
    if (UndefVars)
        UndefVars->Clear();
    m_expr.clear();
}

void TEvalObj::InvalidateOperation()
{
    // Links can lead back to this evaluator while it informs the others; the flag ends such a
    // loop.
    if (m_invalidating)
        return;
    m_invalidating = true;
    const bool wasValid = m_isValid;
    clearCompiled();
    // Set before the links are told, so an evaluator asking back during the notification does not
    // take this one for compiled. OnInvalidated fires only if there was a valid form to lose.
    m_isValid = false;
    try {
        m_link->InvalidateLinks();
        if (wasValid && OnInvalidated)
            OnInvalidated();
    } catch (...) {
        m_invalidating = false;
        throw;
    }
    m_invalidating = false;
}

// Drops computed values but keeps the compiled lists, so the next run needs no new compile.
void TEvalObj::InvalidateValue()
{
    m_dbVars->InvalidateVariables();
    m_localVars->InvalidateVariables();
    m_link->InvalidateLinks();
}

// Records the error and reports it, but does not throw; the callers rethrow afterwards.
void TEvalObj::fail(const Exception &e, bool)
{
    m_errorMessage = e.message();
    m_evalError = true;
    if (OnRuntimeError)
        OnRuntimeError(this, e);
}

void TEvalObj::F(const Variant *params, int count, Variant &result)
{
    ValidateOperation(false);
    if (!m_isValid || m_parseError) {
        // Reached without an exception when updates are disabled and nothing is compiled: the
        // answer is null, not an error.
        result = Variant::null();
        return;
    }
    try {
        m_usedVars->ValidateVariables();
    } catch (...) {
    }
    // Surplus parameters are ignored. If the script uses three arguments and two are passed, only
    // the first two cells are written and the third keeps its earlier value; ResetRunValues sets
    // the cells to 0.
    const int n = std::min(int(m_args.size()), count);
    for (int i = 0; i < n; ++i)
        *m_args[size_t(i)] = params[i];

    qint64 budget = 0;
    bool outermost = false;
    // Only the outermost limited evaluation sets up a budget; a nested one finds the pointer set
    // and uses up the same count. Otherwise each nested call would start with a full allowance.
    if (!t_budget) {
        const qint64 maxSteps = Limits().maxSteps;
        if (maxSteps > 0) {
            budget = maxSteps;
            t_budget = &budget;
            outermost = true;
        }
    }
    // The budget lives in this stack frame, so the thread-wide pointer to it has to be cleared on
    // return and on a throw alike.
    struct Restore
    {
        bool outer;
        ~Restore()
        {
            if (outer)
                t_budget = nullptr;
        }
    } restore{outermost};

    try {
        *m_funcResult = Variant::fromByte(0);
        // RESULT was set to 0 just before, so a script that assigns nothing to it, or has no
        // statements, gives 0 and not the answer of the last run.
        RunStatementList(m_operList);
        result = *m_funcResult;
    } catch (const Exception &e) {
        fail(e, true);
        throw;
    } catch (const std::bad_alloc &) {
        // Turned into a script exception, so that callers handle running out of memory like the
        // other script errors.
        const EScriptLimitError e(QStringLiteral("Out of memory"));
        fail(e, true);
        throw e;
    } catch (const std::exception &ex) {
        const Exception e(QString::fromLocal8Bit(ex.what()));
        fail(e, true);
        throw e;
    }
}

// Sets arguments, local variables with RESULT, and undefined variables to 0 without compiling
// again. UndefVars may be null, which the loop condition covers.
void TEvalObj::ResetRunValues()
{
    for (const auto &a : m_args)
        *a = Variant::fromByte(0);
    for (TVarsList *list : {m_localVars.get(), UndefVars})
        for (int i = 0; list && i < list->Count(); ++i)
            *list->At(i)->Cell() = Variant::fromByte(0);
}

Variant TEvalObj::F(const std::vector<Variant> &params)
{
    Variant r;
    F(params.data(), int(params.size()), r);
    return r;
}

// Lets code outside the two run loops charge a step to the same budget.
void TEvalObj::CountStep()
{
    if (t_budget && --*t_budget < 0)
        stepsExceeded();
}

const Exception *TEvalObj::CurrentException() const
{
    return CurrentHandledException();
}

void TEvalObj::RunStatementList(TParserStatement *first)
{
    for (TParserStatement *st = first; st; st = st->Next) {
        // Each statement costs one step, and each operation in its expressions another. With a
        // limit of 3 the count goes 2, 1, 0, and the fourth step makes it negative and throws.
        if (t_budget && --*t_budget < 0)
            stepsExceeded();
        st->Proc(*st);
    }
}

// Runs the linked operations in order, each leaving its result in its Dest cell. The value of the
// list is that of its last operation; an empty list gives 0.
void TEvalObj::RunOperationList(TParserOperation *first, Variant *value)
{
    if (!first) {
        if (value)
            *value = Variant::fromByte(0);
        return;
    }
    TParserOperation *op = first;
    TParserOperation *last = first;
    try {
        for (; op; op = op->NextOperation) {
            if (t_budget && --*t_budget < 0)
                stepsExceeded();
            switch (op->Token) {
            case TToken::UserFunc: {
                // Copied because op->Args holds pointers to separate cells, while F takes one
                // contiguous array of values.
                std::vector<Variant> args;
                args.reserve(size_t(op->ArgCnt));
                for (int i = 0; i < op->ArgCnt; ++i)
                    args.push_back(*op->Args[size_t(i)]);
                Variant r;
                op->UserEval->F(args.data(), int(args.size()), r);
                *op->Dest = r;
                break;
            }
            case TToken::UndefFunc: {
                TEvalObj *e = op->UserEval;
                // An unknown function goes to the handler of the evaluator attached to the
                // operation. Without a handler a run yields 0, whereas Check reports the same case
                // as an error.
                if (!op->UndefFuncName.isEmpty() && e && e->OnFunction) {
                    std::vector<Variant> args;
                    for (int i = 0; i < op->ArgCnt; ++i)
                        args.push_back(*op->Args[size_t(i)]);
                    *op->Dest = e->OnFunction(e->Owner(), op->UndefFuncName, args);
                } else {
                    *op->Dest = Variant::fromByte(0);
                }
                break;
            }
            default:
                op->Operation(*op);
                break;
            }
            last = op;
        }
    } catch (...) {
        // Token positions count from 0 and error positions from 1. The position goes to the
        // evaluator that owns the operation, and op still points to the one that failed because
        // the loop had not advanced.
        if (op && op->FEvalObj) {
            op->FEvalObj->m_errorRow = op->TokenRow + 1;
            op->FEvalObj->m_errorCol = op->TokenCol + 1;
        }
        throw;
    }
    if (value)
        *value = last->Dest ? *last->Dest : Variant::fromByte(0);
}

// Looks for unknown functions without running the list. User functions are checked in turn, and
// handlers are really called, with whatever the argument cells hold now, so a handler must cope
// with values that were never computed.
void TEvalObj::checkOperationList(TParserOperation *first)
{
    for (TParserOperation *op = first; op; op = op->NextOperation) {
        try {
            if (op->Token == TToken::UserFunc) {
                op->UserEval->Check();
            } else if (op->Token == TToken::UndefFunc && !op->UndefFuncName.isEmpty()) {
                TEvalObj *e = op->UserEval;
                if (!e || !e->OnFunction)
                    throw EUnknownFunction(QStringLiteral("Expression uses unknown function: ") +
                                           op->UndefFuncName);
                std::vector<Variant> args;
                for (int i = 0; i < op->ArgCnt; ++i)
                    args.push_back(*op->Args[size_t(i)]);
                e->OnFunction(e->Owner(), op->UndefFuncName, args);
            }
        } catch (...) {
            if (op->FEvalObj) {
                op->FEvalObj->m_errorRow = op->TokenRow + 1;
                op->FEvalObj->m_errorCol = op->TokenCol + 1;
            }
            throw;
        }
    }
}

// Visits the nested statement lists unconditionally, so a branch that a run might never take is
// checked too.
void TEvalObj::checkStatementList(TParserStatement *first)
{
    for (TParserStatement *st = first; st; st = st->Next) {
        checkOperationList(st->Expr1);
        checkOperationList(st->Expr2);
        checkStatementList(st->Expr3);
        checkStatementList(st->Expr4);
    }
}

// Returns false without throwing when there is nothing compiled, as with updates disabled;
// problems found in the lists are recorded, reported and thrown.
bool TEvalObj::Check()
{
    ValidateOperation(false);
    if (!m_isValid || m_parseError)
        return false;
    try {
        m_usedVars->ValidateVariables();
    } catch (...) {
    }
    try {
        checkStatementList(m_operList);
    } catch (const Exception &e) {
        fail(e, true);
        throw;
    }
    return true;
}

// Turns the error row and column into an offset from 0 in the source, counting two characters for
// each line break. With a first line of 5 characters, row 2 and column 3 give 5 + 2 + 3 - 1 = 9.
// Without a recorded error the answer is 0.
int TEvalObj::ErrorPos() const
{
    if (!m_parseError && !m_evalError)
        return 0;
    int pos = 0;
    for (int r = 0; r < m_errorRow - 1 && r < m_source.size(); ++r)
        pos += int(m_source.at(r).size()) + 2;
    return pos + m_errorCol - 1;
}

// ---- services for built-in functions ----

void RunNestedScript(TEPRegFuncs &registry, TParserOperation &op)
{
    if (op.ArgCnt == 0)
        return;
    // A script that runs itself again would otherwise end in a stack overflow.
    static thread_local int depth = 0;
    // Tested before the increment, so a refused call leaves the count unchanged. Up to 64 levels
    // may be active on a thread, and the next one throws.
    if (depth >= 64)
        throw EScriptLimitError(QStringLiteral("Scripts are nested too deeply"));
    ++depth;
    struct Leave
    {
        ~Leave() { --depth; }
    } leave;
    auto eval = std::make_unique<TEvalObj>(&registry);
    // Must be set before the text, because SetExprStr compiles at once and takes both the
    // functions and the limits from this registry.
    eval->OnGetRegFuncs = [&registry] { return &registry; };
    eval->SetExprStr(op.arg(0).toString());
    std::vector<Variant> args;
    // Operand 0 is the script text, so operand 1 becomes the script's first argument: three
    // operands pass two arguments.
    for (int i = 1; i < op.ArgCnt; ++i)
        args.push_back(op.arg(i));
    Variant r;
    eval->F(args.data(), int(args.size()), r);
    if (op.Dest)
        *op.Dest = r;
}

// Gives 0 when no exception is being handled or no class registry can be reached.
qint32 CurrentExceptionHandle(TParserOperation &op)
{
    const Exception *e = CurrentHandledException();
    if (!e || !op.FEvalObj || !op.FEvalObj->OnGetRegFuncs)
        return 0;
    TEPRegFuncs *rf = op.FEvalObj->OnGetRegFuncs();
    TEPClassAccess *classes = rf ? rf->RegClasses() : nullptr;
    return classes ? classes->HandleOfException(*e) : 0;
}

// Does not return normally. RaiseHandle is expected to throw the exception behind the handle; if
// it comes back, the handle named none and the last line reports that.
void RaiseExceptionHandle(TParserOperation &op, qint32 handle)
{
    TEPRegFuncs *rf = op.FEvalObj && op.FEvalObj->OnGetRegFuncs ? op.FEvalObj->OnGetRegFuncs() : nullptr;
    TEPClassAccess *classes = rf ? rf->RegClasses() : nullptr;
    if (!classes)
        throw ESyntaxError(QStringLiteral("Invalid object reference"));
    classes->RaiseHandle(handle);
    throw ESyntaxError(QStringLiteral("Invalid object reference"));
}

} // namespace formula
