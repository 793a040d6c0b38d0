#pragma once

// Evaluator of one piece of formula text: compiles the source on demand into a statement list, owns what the
// compiled form needs and runs it; the engine behind the parser component, user functions, aliases and
// expression variables.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "formula/variant.h"

namespace formula {

class Exception;
class TEPRegFuncs;
class TEPUserLib;
class TExprLink;
class TVarsList;
struct TParserOperation;
struct TParserStatement;

// Limits that keep a hostile or broken text from hanging or exhausting the process. 0 means no limit.
struct TRuleLimits
{
    qint64 maxSteps = 0;       // operations and statements per evaluation
    qint64 maxCompileWork = 0; // reading-rule trials per compile
    int maxTextLength = 0;     // characters of the source
    int maxNesting = 1000;     // nesting of expressions and statements (keeps the stack safe)
    int maxStringLength = 0;   // characters of a string built by "+"
};
TRuleLimits FullProfileLimits();
TRuleLimits RestrictedProfileLimits();

class TEvalObj
{
public:
    explicit TEvalObj(QObject *owner = nullptr);
    virtual ~TEvalObj();
    TEvalObj(const TEvalObj &) = delete;
    TEvalObj &operator=(const TEvalObj &) = delete;

    QObject *Owner() const { return m_owner; }
    TExprLink *IntfLink() const { return m_link.get(); }

    const QString &ExprName() const { return m_name; }
    void SetExprName(const QString &name);
    QString ExprDescr;
    const QStringList &ExprSource() const { return m_source; }
    void SetExprSource(const QStringList &lines);
    // Changes the lines without the compile-at-once of SetExprSource (a direct change of the list).
    void ReplaceSourceLines(const QStringList &lines);
    QString ExprStr() const { return m_source.join(QLatin1Char(' ')); }
    void SetExprStr(const QString &text);
    const QString &SourceStr() const { return m_sourceStr; }

    int ArgCount();
    void ValidateOperation(bool unCond = false);
    void InvalidateOperation();
    void InvalidateValue();
    bool Check();
    bool IsValid() const { return m_isValid; }

    // Evaluates with positional arguments %0..; the value of RESULT (the byte 0 when never assigned).
    virtual void F(const Variant *params, int count, Variant &result);
    Variant F(const std::vector<Variant> &params = {});
    // Puts the arguments and the script's own and undefined variables back to the values a compile
    // gives them, so that a script compiled once runs each time as if compiled anew.
    void ResetRunValues();

    bool ParseError() const { return m_parseError; }
    bool EvalError() const { return m_evalError; }
    int ErrorRow() const { return m_errorRow; }
    int ErrorCol() const { return m_errorCol; }
    int ErrorPos() const;
    const QString &ErrorMessage() const { return m_errorMessage; }
    TVarsList &UsedVars() { return *m_usedVars; }

    // Environment.
    std::function<TVarsList *()> OnGetVarsList;
    std::function<TEPRegFuncs *()> OnGetRegFuncs;
    std::function<TEPUserLib *()> OnGetUserLib;
    // Supplies undefined functions: (sender, name, argument values) -> value.
    std::function<Variant(QObject *, const QString &, std::vector<Variant> &)> OnFunction;
    std::function<void()> OnValidating;
    std::function<void()> OnInvalidated;
    std::function<void(TEvalObj *, const Exception &)> OnCompileError;
    std::function<void(TEvalObj *, const Exception &)> OnRuntimeError;
    // Undefined variables of the owning parser component (none otherwise).
    TVarsList *UndefVars = nullptr;
    // Lets the owner veto compiling (suspended lists); true when unset.
    std::function<bool()> OnUpdateEnabled;
    // Set while this evaluator is being expanded as an alias.
    bool IsChecked = false;

    // Working copy of the source after alias expansion (validates first).
    QStringList ExpandedSource();
    TRuleLimits Limits() const;

    // Internal: used by the statement routines.
    void RunStatementList(TParserStatement *first);
    void RunOperationList(TParserOperation *first, Variant *value);
    void CountStep();
    const Exception *CurrentException() const;

private:
    friend struct TCompileAccess;
    void compile();
    void clearCompiled();
    void expandAliases(TEPUserLib *lib);
    void checkStatementList(TParserStatement *first);
    void checkOperationList(TParserOperation *first);
    void fail(const Exception &e, bool runtime);

    QObject *m_owner;
    std::unique_ptr<TExprLink> m_link;
    std::unique_ptr<TVarsList> m_usedVars;
    std::unique_ptr<TVarsList> m_localVars;
    std::unique_ptr<TVarsList> m_dbVars;
    std::vector<std::unique_ptr<Variant>> m_args;
    std::vector<std::unique_ptr<Variant>> m_constList;
    std::vector<std::unique_ptr<TParserOperation>> m_operations;
    std::vector<std::unique_ptr<TParserStatement>> m_statements;
    TParserStatement *m_operList = nullptr;
    Variant *m_funcResult = nullptr;
    QStringList m_source;
    QStringList m_expr;
    QString m_sourceStr;
    QString m_name;
    bool m_isValid = false;
    bool m_parseError = false;
    bool m_evalError = false;
    int m_errorRow = 0;
    int m_errorCol = 0;
    QString m_errorMessage;
    bool m_validating = false;
    bool m_invalidating = false;
};

} // namespace formula
