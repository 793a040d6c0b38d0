/*
 * Connects one evaluator to the places its names come from and passes most calls on to it. The
 * evaluator asks for the registry, user library and variables through callbacks, while undefined
 * names collect in a separate list that it reaches by pointer. Replacing one of these sources
 * drops the compiled operations, and the next F, check or query of the used variables has them
 * validated again. The sources are not owned: when one is destroyed, its pointer is cleared.
 */
#include "formula/parser.h"

#include "formula/evalobj.h"
#include "formula/exprlink.h"
#include "formula/formuladialogs.h"
#include "formula/functionregistry.h"
#include "formula/parsererrors.h"
#include "formula/parserscanner.h"
#include "formula/userlib.h"
#include "formula/variables.h"

namespace formula {

// The two variable lists are built before the evaluator, because the evaluator is given the
// address of the undefined list. The callbacks read the members at the time of the call, so a
// registry or library set later is found without wiring it again.
TCustomParser::TCustomParser(QObject *parent)
    : QObject(parent), m_intVars(std::make_unique<TEPVars>(this)),
      m_undefVars(std::make_unique<TEPVars>(this, TVarsList::Ignore))
{
    m_eval = std::make_unique<TEvalObj>(this);
    m_eval->OnGetRegFuncs = [this] { return m_regFuncs; };
    m_eval->OnGetUserLib = [this] { return m_userLib; };
    m_eval->OnGetVarsList = [this] { return &Variables(); };
    m_eval->UndefVars = &m_undefVars->VarsList();
}

TCustomParser::~TCustomParser()
{
    // The evaluator must go first, as it holds a pointer into the undefined list. Left to
    // themselves, the members would be destroyed in reverse order of declaration, which puts
    // m_eval last.
    m_eval.reset();
    m_undefVars.reset();
    m_intVars.reset();
}

QStringList TCustomParser::Expression() const
{
    return m_eval->ExprSource();
}

void TCustomParser::SetExpression(const QStringList &lines)
{
    m_eval->SetExprSource(lines);
}

void TCustomParser::AssignExpressionLines(const QStringList &lines)
{
    m_eval->ReplaceSourceLines(lines);
}

QString TCustomParser::Expr() const
{
    return m_eval->ExprStr();
}

void TCustomParser::SetExpr(const QString &text)
{
    m_eval->SetExprStr(text);
}

void TCustomParser::changeOwnerOf(QObject *oldOne)
{
    if (oldOne && m_eval->IntfLink()->FindHostLink(oldOne))
        m_eval->InvalidateOperation();
}

void TCustomParser::SetRegFuncs(TEPRegFuncs *regFuncs)
{
    if (regFuncs == m_regFuncs)
        return;
    // Compiled operations point into the old registry's functions.
    m_eval->InvalidateOperation();
    // Removes the destroyed handler of the old registry; otherwise its later destruction would
    // clear the pointer to the new one.
    if (m_regFuncs)
        disconnect(m_regFuncs, nullptr, this, nullptr);
    m_regFuncs = regFuncs;
    if (m_regFuncs)
        connect(m_regFuncs, &QObject::destroyed, this, [this] {
            m_eval->InvalidateOperation();
            m_regFuncs = nullptr;
        });
}

void TCustomParser::SetUserLib(TEPUserLib *userLib)
{
    if (userLib == m_userLib)
        return;
    // Dropped while the old library is still set, as compiled operations can refer to the
    // evaluators of its functions.
    m_eval->InvalidateOperation();
    if (m_userLib)
        disconnect(m_userLib, nullptr, this, nullptr);
    m_userLib = userLib;
    if (m_userLib)
        connect(m_userLib, &QObject::destroyed, this, [this] {
            m_eval->InvalidateOperation();
            m_userLib = nullptr;
        });
}

void TCustomParser::SetUserVars(TEPVars *vars)
{
    if (vars == m_userVars)
        return;
    // Operations address their operands by cell pointer, so a list compiled against the old
    // variables cannot go on with the new ones.
    m_eval->InvalidateOperation();
    if (m_userVars)
        disconnect(m_userVars, nullptr, this, nullptr);
    m_userVars = vars;
    if (m_userVars)
        connect(m_userVars, &QObject::destroyed, this, [this] {
            // Once the component is gone, Variables() falls back to the internal list, and the
            // next compile binds to that.
            m_eval->InvalidateOperation();
            m_userVars = nullptr;
        });
}

// A variables component takes precedence. The internal list keeps its contents meanwhile but is
// not consulted.
TVarsList &TCustomParser::Variables() const
{
    return m_userVars ? m_userVars->VarsList() : m_intVars->VarsList();
}

// Makes the current list hold the names and values of the source. With A, B, C present and B, D in
// the source, B is overwritten in place, D is created, and then C and A are freed.
void TCustomParser::SetVariables(const TVarsList &source)
{
    TVarsList &current = Variables();
    TEPVars *owner = m_userVars ? m_userVars : m_intVars.get();
    bool created = false;
    current.BeginUpdate();
    try {
        QStringList names;
        for (int i = 0; i < source.Count(); ++i) {
            TVariable *src = source.At(i);
            TVariable *v = current.FindVariable(src->VarName());
            if (!v) {
                // Checked for new names alone; one that already exists is accepted as it is.
                if (!IsValidName(src->VarName()))
                    throw EBadName(QStringLiteral("Invalid identifier name: ") + src->VarName());
                v = owner->CreateVariable(src->VarName());
                created = true;
            }
            v->Assign(*src);
            names << src->VarName();
        }
        // Runs backwards, so that freeing an entry does not move the ones still to be visited.
        for (int i = current.Count() - 1; i >= 0; --i)
            if (!names.contains(current.At(i)->VarName(), Qt::CaseInsensitive))
                current.FreeVariable(current.At(i));
    } catch (...) {
        // Closes the BeginUpdate on the error path too. Values assigned before the error stay;
        // there is no rollback.
        current.EndUpdate();
        throw;
    }
    current.EndUpdate();
    // The script may have compiled a new name as undefined, and a fresh compile binds it to the
    // real variable.
    if (created)
        m_eval->InvalidateOperation();
}

TVarsList &TCustomParser::UndefVars() const
{
    return m_undefVars->VarsList();
}

TVarsList &TCustomParser::UsedVariables()
{
    // The list of used variables comes from compiling, so the script has to be compiled before it
    // is returned.
    m_eval->ValidateOperation(false);
    return m_eval->UsedVars();
}

Variant TCustomParser::GetVariable(const QString &name) const
{
    return Variables().GetVar(name);
}

TVariable *TCustomParser::SetVariable(const QString &name, const Variant &value)
{
    TVarsList &vars = Variables();
    // Changing the value of an existing variable leaves the compiled script alone, because the
    // operations read the cell itself. Creating one, further down, needs a recompile.
    if (TVariable *v = vars.FindVariable(name)) {
        v->SetValue(value);
        return v;
    }
    if (!IsValidName(name))
        throw EBadName(QStringLiteral("Invalid identifier name: ") + name + QStringLiteral(" !"));
    TVariable *v = vars.CreateVariable(name);
    v->SetValue(value);
    m_eval->InvalidateOperation();
    return v;
}

void TCustomParser::ClearVariables()
{
    // The operations go before the variables whose cells they point to.
    m_eval->InvalidateOperation();
    Variables().Clear();
}

void TCustomParser::ClearUndefVariables()
{
    m_eval->InvalidateOperation();
    m_undefVars->FreeVariables();
}

void TCustomParser::ClearVariable(const QString &name)
{
    m_eval->InvalidateOperation();
    Variables().DeleteVariable(name);
}

bool TCustomParser::VariableExists(const QString &name) const
{
    return Variables().FindVariable(name) != nullptr;
}

void TCustomParser::EditVariables()
{
    if (m_userVars) {
        TExtVarsEditDlg1 dlg;
        dlg.SetEditVars(m_userVars);
        if (dlg.exec() == QDialog::Accepted)
            SetVariables(dlg.Vars());
        return;
    }
    TVarsEditDlg dlg;
    // The dialog edits a copy, so cancelling leaves the variables untouched. Its list box has to
    // be refreshed after the copy.
    dlg.Vars().Assign(Variables());
    dlg.UpdateVarsListBox();
    if (dlg.exec() == QDialog::Accepted)
        SetVariables(dlg.Vars());
}

void TCustomParser::InvalidateValue()
{
    m_eval->InvalidateValue();
}

void TCustomParser::InvalidateOperation()
{
    m_eval->InvalidateOperation();
}

void TCustomParser::ValidateOperation(bool unCond)
{
    m_eval->ValidateOperation(unCond);
}

int TCustomParser::ArgCount()
{
    return m_eval->ArgCount();
}

void TCustomParser::F(const Variant *params, int count, Variant &result)
{
    // Compiling fills the list of undefined names, so it must come before they are asked for.
    // Without a handler, their cells keep the values they have.
    m_eval->ValidateOperation(false);
    if (OnVariable) {
        TVarsList &undef = m_undefVars->VarsList();
        for (int i = 0; i < undef.Count(); ++i) {
            TVariable *v = undef.At(i);
            *v->Cell() = OnVariable(this, v->VarName());
        }
    }
    m_eval->F(params, count, result);
}

// Passes through the virtual F, so an override in a derived class takes effect here as well.
Variant TCustomParser::F(const std::vector<Variant> &params)
{
    Variant r;
    F(params.data(), int(params.size()), r);
    return r;
}

Variant TCustomParser::FromFresh(const std::vector<Variant> &params)
{
    m_eval->ValidateOperation(false);
    // The reset needs compiled operations and therefore follows validation. It comes before F, so
    // the values OnVariable supplies there are not wiped by it.
    m_eval->ResetRunValues();
    return F(params);
}

// Checks in the order compile, undefined names, evaluator. Without OnVariable, the first undefined
// name is an error. With it, the handler is asked for each name and its answer is dropped, so what
// counts is whether it raises.
void TCustomParser::DoCheck()
{
    m_eval->ValidateOperation(false);
    TVarsList &undef = m_undefVars->VarsList();
    if (undef.Count() > 0) {
        if (!OnVariable)
            throw EUnknownVariable(QStringLiteral("Expression uses unknown variable: ") +
                                   undef.At(0)->VarName());
        for (int i = 0; i < undef.Count(); ++i)
            OnVariable(this, undef.At(i)->VarName());
    }
    m_eval->Check();
}

bool TCustomParser::Check(bool silent)
{
    try {
        DoCheck();
        return true;
    } catch (const Exception &e) {
        // Catches the interpreter's own exceptions; any other type passes through to the caller.
        if (!silent)
            ShowFormulaError(e.message());
        return false;
    }
}

// Runs a function of the user library directly; the parser's own script takes no part and is not
// compiled.
Variant TCustomParser::CallFunction(const QString &name, const std::vector<Variant> &params)
{
    if (!m_userLib)
        throw EFuncNotFound(QStringLiteral("Specified function does not exist: ") + name);
    return m_userLib->CallFunction(name, params);
}

bool TCustomParser::ExprError() const
{
    return m_eval->ParseError() || m_eval->EvalError();
}

int TCustomParser::ErrorRow() const
{
    return m_eval->ErrorRow();
}

int TCustomParser::ErrorCol() const
{
    return m_eval->ErrorCol();
}

int TCustomParser::ErrorPos() const
{
    return m_eval->ErrorPos();
}

QString TCustomParser::ErrorMessage() const
{
    return m_eval->ErrorMessage();
}

void TCustomParser::SetOnFunction(
    std::function<Variant(QObject *, const QString &, std::vector<Variant> &)> handler)
{
    m_eval->OnFunction = std::move(handler);
}

void TCustomParser::SetOnCompileError(std::function<void(TEvalObj *, const Exception &)> handler)
{
    m_eval->OnCompileError = std::move(handler);
}

void TCustomParser::SetOnRuntimeError(std::function<void(TEvalObj *, const Exception &)> handler)
{
    m_eval->OnRuntimeError = std::move(handler);
}

} // namespace formula
