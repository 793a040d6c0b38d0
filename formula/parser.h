#pragma once

// Parser component: holds one script, takes functions from a registry, variables from a variables component,
// user functions and aliases from a user library, and evaluates the script with F. Names that the script uses
// but nothing defines are kept as undefined variables and asked from OnVariable before every evaluation.

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "formula/variant.h"

namespace formula {

class Exception;
class TEPRegFuncs;
class TEPUserLib;
class TEPVars;
class TEvalObj;
class TVariable;
class TVarsList;

class TCustomParser : public QObject
{
    Q_OBJECT
public:
    explicit TCustomParser(QObject *parent = nullptr);
    ~TCustomParser() override;

    // The script; writing compiles at once and refuses a text that does not compile.
    QStringList Expression() const;
    void SetExpression(const QStringList &lines);
    // Changes the lines of the script in place, as callers that load rule texts do: nothing is compiled now,
    // and a text that does not compile raises its error at every F.
    void AssignExpressionLines(const QStringList &lines);
    QString Expr() const;
    void SetExpr(const QString &text);

    TEPRegFuncs *RegFuncs() const { return m_regFuncs; }
    void SetRegFuncs(TEPRegFuncs *regFuncs);
    TEPUserLib *UserLib() const { return m_userLib; }
    void SetUserLib(TEPUserLib *userLib);
    TEPVars *UserVars() const { return m_userVars; }
    void SetUserVars(TEPVars *vars);
    TVarsList &Variables() const;
    void SetVariables(const TVarsList &source);
    TVarsList &UndefVars() const;
    TVarsList &UsedVariables();

    Variant GetVariable(const QString &name) const;
    TVariable *SetVariable(const QString &name, const Variant &value);
    void SetVar(const QString &name, const Variant &value) { SetVariable(name, value); }
    void ClearVariables();
    void ClearUndefVariables();
    void ClearVariable(const QString &name);
    bool VariableExists(const QString &name) const;
    // Opens the variables editor (the extended one with a variables component) and takes the result on OK.
    void EditVariables();

    void InvalidateValue();
    void InvalidateOperation();
    void ValidateOperation(bool unCond = false);
    int ArgCount();

    // Evaluates with positional arguments %0, %1, ...; compile and run errors are raised.
    virtual void F(const Variant *params, int count, Variant &result);
    Variant F(const std::vector<Variant> &params = {});
    // As F, but every run starts from the values of a fresh compile (no variable keeps the last
    // run's value): for a script kept compiled and run many times.
    Variant FromFresh(const std::vector<Variant> &params);
    void DoCheck();
    bool Check(bool silent = true);
    Variant CallFunction(const QString &name, const std::vector<Variant> &params);

    bool ExprError() const;
    int ErrorRow() const;
    int ErrorCol() const;
    int ErrorPos() const;
    QString ErrorMessage() const;

    // Supplies values of undefined variables.
    std::function<Variant(TCustomParser *, const QString &)> OnVariable;
    void SetOnFunction(std::function<Variant(QObject *, const QString &, std::vector<Variant> &)> handler);
    void SetOnCompileError(std::function<void(TEvalObj *, const Exception &)> handler);
    void SetOnRuntimeError(std::function<void(TEvalObj *, const Exception &)> handler);

    TEvalObj *Evaluator() const { return m_eval.get(); }

private:
    void changeOwnerOf(QObject *oldOne);

    std::unique_ptr<TEvalObj> m_eval;
    std::unique_ptr<TEPVars> m_intVars;
    std::unique_ptr<TEPVars> m_undefVars;
    TEPRegFuncs *m_regFuncs = nullptr;
    TEPUserLib *m_userLib = nullptr;
    TEPVars *m_userVars = nullptr;
};

// The published form of the parser component.
class TExParser : public TCustomParser
{
    Q_OBJECT
public:
    using TCustomParser::TCustomParser;
};

} // namespace formula
