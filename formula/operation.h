#pragma once

// The compiled form of one expression: a chain of operation records, each computing one operator, call or
// access from operand cells into a result cell. Built-in functions receive the record of their call.

#include <QString>
#include <vector>

#include "formula/variant.h"

namespace formula {

class TEvalObj;
class TExprLink;
class TFuncObj;

// Operation kinds; the order is fixed.
enum class TToken : quint8 {
    variab,
    constant,
    minus,
    sum,
    diff,
    prod,
    divis,
    modulo,
    IntDiv,
    integerpower,
    realpower,
    square,
    third,
    fourth,
    lf_lt,
    lf_le,
    lf_gt,
    lf_ge,
    lf_eq,
    lf_neq,
    lf_xor,
    lf_or,
    lf_and,
    lf_not,
    bit_not,
    bit_shl,
    bit_shr,
    BldFunc,
    UserFunc,
    UndefFunc,
    BldFuncOfObj,
    ObjMethod,
    SetObjProp,
    ObjConstr,
    ObjMethodOfObj,
    GetArrayItem,
    SetArrayItem,
    assign,
};

struct TParserOperation;
using PParserFloat = Variant *;
using TMathProcedure = void (*)(TParserOperation &op);

struct TParserOperation
{
    // Operand cells. For object kinds Arg1.. and Args hold the arguments after the object (ForObject).
    PParserFloat Arg1 = nullptr;
    PParserFloat Arg2 = nullptr;
    PParserFloat Arg3 = nullptr;
    std::vector<PParserFloat> Args;
    int ArgCnt = 0;
    // Result cell.
    PParserFloat Dest = nullptr;
    TParserOperation *NextOperation = nullptr;
    // Registered function of BldFunc/BldFuncOfObj, or the access function of the object kinds.
    TFuncObj *UserFO = nullptr;
    // UserFunc: the user function's evaluator; UndefFunc: the evaluator that compiled the list.
    TEvalObj *UserEval = nullptr;
    PParserFloat ForObject = nullptr;
    QString UndefFuncName;
    int FoundAtIdx = -1;
    TExprLink *UserLink = nullptr;
    TToken Token = TToken::variab;
    int TokenRow = 0;
    int TokenCol = 0;
    TEvalObj *FEvalObj = nullptr;
    TMathProcedure Operation = nullptr;
    void *OfObject = nullptr;

    // Argument i (0-based); writes reach the caller's variable.
    Variant &arg(int i) const { return *Args[static_cast<size_t>(i)]; }
};

} // namespace formula
