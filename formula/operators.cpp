// Routines of the operators: what each operation kind computes by the value rules.

#include <cmath>
#include <limits>

#include "formula/compiler.h"
#include "formula/evalobj.h"
#include "formula/parsererrors.h"

namespace formula {

namespace {

// Truth values are currency Variants. Currency keeps four decimals, so the raw number 10000 stands
// for 1.
const Variant kOne = Variant::fromCurrencyRaw(10000);
const Variant kZero = Variant::fromCurrencyRaw(0);

inline void truth(TParserOperation &op, bool b)
{
    *op.Dest = b ? kOne : kZero;
}

// Turns the silent NaN and infinity of floating point into script errors. A root of a negative
// base, such as pow(-8, 0.5), is NaN and raises EInvalidOp; 1E200 squared is infinite and raises
// EOverflow. NaN has to be caught here, since it would pass the infinity test.
double checked(double r)
{
    if (std::isnan(r))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    if (std::isinf(r))
        throw EOverflow(QStringLiteral("Floating point overflow"));
    return r;
}

// Cuts toward zero, so 7.9 gives 7 and -7.9 gives -7.
qint64 cutToInt64(const Variant &v)
{
    const double d = std::trunc(v.toDouble());
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // upper bound is exclusive because 2^63 exists as a double but not as a qint64, and casting it
    // would be undefined.
    if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
        throw EIntOverflow(QStringLiteral("Integer overflow"));
    return qint64(d);
}

void opMinus(TParserOperation &op)
{
    *op.Dest = Variant::neg(*op.Arg1);
}

void opSum(TParserOperation &op)
{
    *op.Dest = Variant::add(*op.Arg1, *op.Arg2);
    // The length is measured on the finished sum, so numeric additions skip the test. A limit of 0
    // or less, or a record without an evaluator, means no limit.
    if (op.Dest->isString() && op.FEvalObj) {
        const int limit = op.FEvalObj->Limits().maxStringLength;
        if (limit > 0 && op.Dest->rawString().size() > limit)
            throw EScriptLimitError(QStringLiteral("String exceeds the allowed length"));
    }
}

void opDiff(TParserOperation &op)
{
    *op.Dest = Variant::sub(*op.Arg1, *op.Arg2);
}

void opProd(TParserOperation &op)
{
    *op.Dest = Variant::mul(*op.Arg1, *op.Arg2);
}

void opDivis(TParserOperation &op)
{
    *op.Dest = Variant::div(*op.Arg1, *op.Arg2);
}

// Common body of mod and div. Both operands are cut to integers first, so 7.9 div 2 is 3, and the
// remainder takes the sign of the dividend: -7 mod 2 is -1. The result keeps the low 32 bits, so
// 4294967297 div 1 gives 1.
void intDivMod(TParserOperation &op, bool mod)
{
    const qint64 x = cutToInt64(*op.Arg1);
    const qint64 y = cutToInt64(*op.Arg2);
    // Tested after the cut, so a divisor such as 0.5 counts as zero as well.
    if (y == 0)
        throw EDivByZero(QStringLiteral("Division by zero"));
    qint64 r;
    // The smallest qint64 divided by -1 does not fit and would be undefined, for the remainder
    // too. The quotient is therefore negated in unsigned arithmetic, which wraps, and the
    // remainder is 0 in any case.
    if (y == -1)
        r = mod ? 0 : qint64(0 - quint64(x));
    else
        r = mod ? x % y : x / y;
    *op.Dest = Variant(qint32(quint32(quint64(r) & 0xFFFFFFFFu)));
}

void opModulo(TParserOperation &op)
{
    intDivMod(op, true);
}

void opIntDiv(TParserOperation &op)
{
    intDivMod(op, false);
}

void opIntegerPower(TParserOperation &op)
{
    const double base = op.Arg1->toDouble();
    // The exponent loses its fraction: 2 to the power 2.9 is computed as 2 squared and gives 4.
    const double e = std::trunc(op.Arg2->toDouble());
    // pow would return infinity here and checked would report an overflow; testing first gives the
    // script the division error instead.
    if (base == 0 && e < 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    *op.Dest = Variant(checked(std::pow(base, e)));
}

void opRealPower(TParserOperation &op)
{
    const double base = op.Arg1->toDouble();
    // The exponent keeps its fraction, unlike in opIntegerPower, so a negative base with a broken
    // exponent gives NaN and ends as EInvalidOp in checked.
    const double e = op.Arg2->toDouble();
    if (base == 0 && e < 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    *op.Dest = Variant(checked(std::pow(base, e)));
}

void opSquare(TParserOperation &op)
{
    const double x = op.Arg1->toDouble();
    *op.Dest = Variant(checked(x * x));
}

// Multiplies by the value rules, whereas opSquare and opFourth compute in double. Result type and
// overflow are therefore up to Variant::mul, and checked is not involved.
void opThird(TParserOperation &op)
{
    *op.Dest = Variant::mul(Variant::mul(*op.Arg1, *op.Arg1), *op.Arg1);
}

void opFourth(TParserOperation &op)
{
    const double x = op.Arg1->toDouble();
    *op.Dest = Variant(checked((x * x) * (x * x)));
}

void opLt(TParserOperation &op)
{
    truth(op, Variant::compare(*op.Arg1, *op.Arg2) == Variant::Order::Less);
}

void opLe(TParserOperation &op)
{
    const Variant::Order o = Variant::compare(*op.Arg1, *op.Arg2);
    // The accepted orders are listed instead of negating Greater, so a result outside the three
    // named orders would give 0.
    truth(op, o == Variant::Order::Less || o == Variant::Order::Equal);
}

void opGt(TParserOperation &op)
{
    truth(op, Variant::compare(*op.Arg1, *op.Arg2) == Variant::Order::Greater);
}

void opGe(TParserOperation &op)
{
    const Variant::Order o = Variant::compare(*op.Arg1, *op.Arg2);
    truth(op, o == Variant::Order::Greater || o == Variant::Order::Equal);
}

void opEq(TParserOperation &op)
{
    truth(op, Variant::compare(*op.Arg1, *op.Arg2) == Variant::Order::Equal);
}

void opNeq(TParserOperation &op)
{
    truth(op, Variant::compare(*op.Arg1, *op.Arg2) != Variant::Order::Equal);
}

// Works on the bits of both integers, not on truth values: 6 xor 3 is 5.
void opXor(TParserOperation &op)
{
    *op.Dest = Variant(qint32(op.Arg1->toInt() ^ op.Arg2->toInt()));
}

void opOr(TParserOperation &op)
{
    *op.Dest = Variant(qint32(op.Arg1->toInt() | op.Arg2->toInt()));
}

// Bitwise as well, so two operands that are both nonzero can give 0: 1 and 2 is 0, while 1 or 2 is
// 3.
void opAnd(TParserOperation &op)
{
    *op.Dest = Variant(qint32(op.Arg1->toInt() & op.Arg2->toInt()));
}

// Logical, in contrast to opBitNot: the operand is compared with 0 and the result is one of the
// two truth constants.
void opNot(TParserOperation &op)
{
    truth(op, Variant::compare(*op.Arg1, Variant(qint32(0))) == Variant::Order::Equal);
}

void opBitNot(TParserOperation &op)
{
    *op.Dest = Variant(qint32(~op.Arg1->toInt()));
}

void opShl(TParserOperation &op)
{
    const quint32 x = quint32(op.Arg1->toInt());
    // The count is taken modulo 32, since shifting a 32-bit value by 32 or more is undefined. A
    // count of 33 shifts by 1.
    const quint32 n = quint32(op.Arg2->toInt()) & 31u;
    *op.Dest = Variant(qint32(x << n));
}

// Shifts as unsigned, so zeros come in from the left and the sign is lost: -1 shr 28 gives 15.
void opShr(TParserOperation &op)
{
    const quint32 x = quint32(op.Arg1->toInt());
    const quint32 n = quint32(op.Arg2->toInt()) & 31u;
    *op.Dest = Variant(qint32(x >> n));
}

// Checks the indices of an element access; gives the element's position.
size_t elementOffset(TParserOperation &op, const VariantArray &a, int indexCount)
{
    // The loop below reads one bound per index, so the counts must agree before it starts.
    if (size_t(indexCount) != a.bounds.size())
        throw ESyntaxError(
            QStringLiteral("Returned variant array has dimensions that do not match required: ") +
            op.UndefFuncName);
    std::vector<int> idx;
    idx.reserve(size_t(indexCount));
    for (int k = 0; k < indexCount; ++k) {
        // Args[0] is the array itself, so index k sits in cell k + 1.
        const Variant &i = *op.Args[size_t(k + 1)];
        const ArrayBound &b = a.bounds[size_t(k)];
        // The index is compared as the Variant it is, before toInt gets to change it.
        if (Variant::compare(i, Variant(qint32(b.low))) == Variant::Order::Less ||
            Variant::compare(i, Variant(qint32(b.high))) == Variant::Order::Greater)
            throw ESyntaxError(QStringLiteral("Index in variant array is out of bounds: ") +
                               op.UndefFuncName);
        idx.push_back(i.toInt());
    }
    const qsizetype off = a.offset(idx);
    if (off < 0)
        throw ESyntaxError(QStringLiteral("Index in variant array is out of bounds: ") + op.UndefFuncName);
    return size_t(off);
}

void opGetArrayItem(TParserOperation &op)
{
    const Variant &arr = *op.Arg1;
    if (!arr.isArray() || !arr.array())
        throw ESyntaxError(QStringLiteral("Returned result is not a variant array: ") + op.UndefFuncName);
    const VariantArray &a = *arr.array();
    // ArgCnt counts the array too: reading a[i, j] has ArgCnt 3 and two indices.
    const size_t off = elementOffset(op, a, op.ArgCnt - 1);
    *op.Dest = a.items[off];
}

void opSetArrayItem(TParserOperation &op)
{
    Variant &arr = *op.Arg1;
    // as_const selects the const array() for the test; the writable one is called after the cell
    // has proved to hold an array.
    if (!arr.isArray() || !std::as_const(arr).array())
        throw ESyntaxError(QStringLiteral("Returned result is not a variant array: ") + op.UndefFuncName);
    VariantArray &a = *arr.array();
    // Besides the array, the value to store takes the last cell: a[i] := v has ArgCnt 3 and one
    // index.
    const size_t off = elementOffset(op, a, op.ArgCnt - 2);
    const Variant &value = *op.Args[size_t(op.ArgCnt - 1)];
    // The element takes the value converted to the array's element type, while Dest receives it
    // unconverted.
    if (a.elementType == VarType::String || a.elementType == VarType::OleStr)
        a.items[off] = Variant(value.toString());
    else if (a.elementType == VarType::Variant)
        a.items[off] = value;
    else
        a.items[off] = value.castTo(a.elementType);
    *op.Dest = value;
}

void opAssign(TParserOperation &op)
{
    // When source and target are the same cell there is nothing to copy.
    if (op.Dest != op.Arg1)
        *op.Dest = *op.Arg1;
}

void opNothing(TParserOperation &) {}

} // namespace

// Kinds without a routine here, such as variab, constant or the function calls, get opNothing, so
// the returned pointer is not null and can be called without a test.
TMathProcedure OperatorRoutine(TToken token)
{
    switch (token) {
    case TToken::minus:
        return opMinus;
    case TToken::sum:
        return opSum;
    case TToken::diff:
        return opDiff;
    case TToken::prod:
        return opProd;
    case TToken::divis:
        return opDivis;
    case TToken::modulo:
        return opModulo;
    case TToken::IntDiv:
        return opIntDiv;
    case TToken::integerpower:
        return opIntegerPower;
    case TToken::realpower:
        return opRealPower;
    case TToken::square:
        return opSquare;
    case TToken::third:
        return opThird;
    case TToken::fourth:
        return opFourth;
    case TToken::lf_lt:
        return opLt;
    case TToken::lf_le:
        return opLe;
    case TToken::lf_gt:
        return opGt;
    case TToken::lf_ge:
        return opGe;
    case TToken::lf_eq:
        return opEq;
    case TToken::lf_neq:
        return opNeq;
    case TToken::lf_xor:
        return opXor;
    case TToken::lf_or:
        return opOr;
    case TToken::lf_and:
        return opAnd;
    case TToken::lf_not:
        return opNot;
    case TToken::bit_not:
        return opBitNot;
    case TToken::bit_shl:
        return opShl;
    case TToken::bit_shr:
        return opShr;
    case TToken::GetArrayItem:
        return opGetArrayItem;
    case TToken::SetArrayItem:
        return opSetArrayItem;
    case TToken::assign:
        return opAssign;
    default:
        return opNothing;
    }
}

} // namespace formula
