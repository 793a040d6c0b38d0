/*
 * Gives the built-in functions shared access to their arguments, a limit on text length and the
 * errors a script sees. The three conversions reach their cell through arg, so its bounds check
 * covers them too. The length checks and checked report failure by throwing, which ends the
 * function at that point.
 */
#include "formula/functions/builtins.h"

#include <cmath>

#include "formula/parsererrors.h"

namespace formula::fn {

Variant &Call::arg(int i) const
{
    if (i < 0 || i >= m_count)
        throw EFuncParamsError(QStringLiteral("Arguments mismatching"));
    return *m_args[i];
}

qint32 Call::toInt(int i) const
{
    return arg(i).toInt();
}

double Call::toFloat(int i) const
{
    return arg(i).toDouble();
}

QString Call::toStr(int i) const
{
    return arg(i).toString();
}

void checkTextLength(qint64 length)
{
    if (length > maxTextLength)
        throw ERangeError(QStringLiteral("Out of memory"));
}

void checkTextLengths(const Call &call)
{
    // A call may have no result cell, so dest is tested before its text is read.
    if (call.dest() && call.dest()->isString())
        checkTextLength(call.dest()->rawString().size());
    for (int i = 0; i < call.count(); ++i)
        if (call.arg(i).isString())
            checkTextLength(call.arg(i).rawString().size());
}

// Keeps the low 8 or 16 bits without a sign: -1 as Word gives 65535, and 256 as Byte gives 0.
// Types not listed keep the low 32 bits.
Variant typedResult(PT type, qint64 v)
{
    switch (type) {
    case PT::Byte:
    case PT::Boolean:
        return Variant(qint32(v & 0xFF));
    case PT::Word:
    case PT::SmallInt:
        return Variant(qint32(v & 0xFFFF));
    default:
        return Variant(qint32(v));
    }
}

void raiseConvert(const QString &message)
{
    throw EConvertError(message);
}

void raiseInvalidOp()
{
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

void raiseZeroDivide()
{
    throw EZeroDivide(QStringLiteral("Floating point division by zero"));
}

void raiseOverflow()
{
    throw EOverflow(QStringLiteral("Floating point overflow"));
}

double checked(double result)
{
    if (std::isnan(result))
        raiseInvalidOp();
    if (std::isinf(result))
        raiseOverflow();
    return result;
}

} // namespace formula::fn
