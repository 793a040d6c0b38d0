#pragma once

// Services of the evaluator that built-in functions of the registry call.

#include <QtGlobal>

namespace formula {

class TEPRegFuncs;
struct TParserOperation;

// "ExecScript": runs the first argument's text as a script with the remaining arguments as %0, %1, ...
void RunNestedScript(TEPRegFuncs &registry, TParserOperation &op);
// Reference of the exception being handled by the running script's EXCEPT part, 0 when none.
qint32 CurrentExceptionHandle(TParserOperation &op);
// Raises the exception object that the reference names.
[[noreturn]] void RaiseExceptionHandle(TParserOperation &op, qint32 handle);

} // namespace formula
