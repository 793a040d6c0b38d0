#include "formula/evalsupport.h"

#include "formula/functionregistry.h"

namespace formula {

void RunNestedScript(TEPRegFuncs &, TParserOperation &)
{
    throw ESyntaxError(QStringLiteral("Nested scripts are not available"));
}

qint32 CurrentExceptionHandle(TParserOperation &)
{
    return 0;
}

void RaiseExceptionHandle(TParserOperation &, qint32)
{
    throw ESyntaxError(QStringLiteral("Invalid object reference"));
}

} // namespace formula
