#pragma once

// Compiler of the formula language: expressions into operation lists, scripts into statement lists.

#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

#include "formula/operation.h"

class QObject;

namespace formula {

class TEPClassAccess;
class TEPExprList;
class TEvalObj;
class TExprLink;
class TFuncStringList;
class TParserScanner;
class TVariable;
class TVarsList;
struct TParserStatement;

enum class TStatementToken : quint8 {
    stEQ,
    stIfThen,
    stForUp,
    stForDown,
    stWhile,
    stRepeat,
    stBreak,
    stTryFinally,
    stTryExcept,
};

using TStatementProc = void (*)(TParserStatement &st);

struct TParserStatement
{
    TStatementToken SToken = TStatementToken::stEQ;
    Variant *STResult = nullptr;
    TVariable *ResVar = nullptr;
    TParserOperation *Expr1 = nullptr;
    TParserOperation *Expr2 = nullptr;
    TParserStatement *Expr3 = nullptr;
    TParserStatement *Expr4 = nullptr;
    TStatementProc Proc = nullptr;
    TParserStatement *Next = nullptr;
    TEvalObj *Eval = nullptr;
};

// A prepared assignment target of an index or member (compiled as the root with the value as last operand).
struct TTargetNode;

// Everything a compile step works on; owned by the compiling evaluator.
struct TCompileContext
{
    TVarsList *Vars = nullptr;      // parser component's variables
    TVarsList *LocalVars = nullptr; // RESULT and assignment targets
    TVarsList *UndefVars = nullptr; // absent outside a parser component
    TVarsList *DBVars = nullptr;
    TVarsList *UsedVars = nullptr;
    std::vector<std::unique_ptr<Variant>> *ConstList = nullptr;
    std::vector<std::unique_ptr<Variant>> *Args = nullptr;
    std::vector<std::unique_ptr<TParserOperation>> *Operations = nullptr;
    std::vector<std::unique_ptr<TParserStatement>> *Statements = nullptr;
    TFuncStringList *Funcs = nullptr;
    TEPClassAccess *Classes = nullptr;
    TEPExprList *UserFuncs = nullptr;
    TExprLink *Link = nullptr;
    TParserScanner *Scanner = nullptr;
    TEvalObj *Eval = nullptr;
    QObject *Host = nullptr;
    bool Restricted = false; // texts from outside: no component references, unknown functions are errors
    qint64 MaxWork = 0;
    int MaxNesting = 200;

    // Per-compile state.
    QString FirstFailure;
    qint64 Work = 0;
    int Depth = 0;
    struct Memo;
    std::shared_ptr<Memo> memo;
};

// Compiles one expression; returns the head of the operation list.
TParserOperation *CompileExpression(const QString &text, Variant *resultCell, TTargetNode *target,
                                    TCompileContext &ctx);
bool IsReadableExpression(QString &text, TCompileContext &ctx);
// An index x[..] or member x.m target of ":=", or none.
std::shared_ptr<TTargetNode> ReadAssignmentTarget(const QString &text, TCompileContext &ctx);
// Compiles a script; returns the first statement (none for an empty script).
TParserStatement *CompileScript(const QStringList &lines, TCompileContext &ctx);

// Operator routines by token (none for function kinds).
TMathProcedure OperatorRoutine(TToken token);
// Statement routines by kind.
TStatementProc StatementRoutine(TStatementToken kind);

} // namespace formula
