// The functions every registry holds, whatever groups are switched on.

#include <cmath>

#include "formula/evalsupport.h"
#include "formula/functionregistry.h"

namespace formula {

namespace {

// Turns the silent special values of floating point into exceptions. SQRT(-1) yields NaN and ends
// in EInvalidOp; SQR(1e200) exceeds the range of double and ends in EOverflow, as does an infinity
// of either sign.
double checked(double r)
{
    if (std::isnan(r))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    if (std::isinf(r))
        throw EOverflow(QStringLiteral("Floating point overflow"));
    return r;
}

// x1 and x2 read fixed argument slots, so they suit functions registered with that many arguments;
// those with a variable number go through op.arg(i).
double x1(const TParserOperation &op)
{
    return op.Arg1->toDouble();
}

double x2(const TParserOperation &op)
{
    return op.Arg2->toDouble();
}

// The check runs before the assignment, so *op.Dest keeps its old value when it throws.
void setDouble(TParserOperation &op, double v)
{
    *op.Dest = Variant(checked(v));
}

const double kPi = 3.1415926535897932385;

// Example: 4294967297 is 2^32 + 1 and gives 1; 2147483648 gives -2147483648. From 9.2e18 on the
// result is 0, because converting a double beyond the range of qint64 is undefined. NaN and
// infinity have to be refused before that.
qint32 wrapToInt(double v)
{
    if (!std::isfinite(v))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    // Out-of-range values wrap like a 64-bit to 32-bit truncation.
    if (std::fabs(v) >= 9.2e18)
        return 0;
    return qint32(quint32(quint64(qint64(v)) & 0xFFFFFFFFu));
}

// Zero to a negative power is tested first, since std::pow would return infinity and checked()
// would report an overflow instead of a division by zero. A negative base with a fractional
// exponent gives NaN and so EInvalidOp.
double powerOf(double base, double exponent)
{
    if (base == 0 && exponent < 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    return checked(std::pow(base, exponent));
}

// The exponent is whole, so a negative base works: (-2)^3 is -8.
double intPower(double base, qint64 n)
{
    if (base == 0 && n < 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    return checked(std::pow(base, double(n)));
}

} // namespace

void AddAlwaysPresentFuncs(TFuncStringList &list)
{
    // The functions are registered under grpNone, so the list's current group is set aside and put
    // back at the end.
    const int saved = list.CurrentGroup;
    list.CurrentGroup = grpNone;

    // The number after the lambda is the argument count; -1 stands for any number.
    list.AddFuncObject(
        QStringLiteral("SQR"), [](TParserOperation &op) { setDouble(op, x1(op) * x1(op)); }, 1,
        QStringLiteral("Returns square value for x ( = x ^ 2)"), fct_Arithm);
    list.AddFuncObject(
        QStringLiteral("SQRT"), [](TParserOperation &op) { setDouble(op, std::sqrt(x1(op))); }, 1,
        QStringLiteral("Returns square root value for x"), fct_Arithm);
    list.AddFuncObject(
        QStringLiteral("ABS"), [](TParserOperation &op) { setDouble(op, std::fabs(x1(op))); }, 1,
        QStringLiteral("Returns absolute value of x"), fct_Arithm);
    // Shared by TRUNC and INT. It cuts towards zero, so -2.7 gives -2, and the result stays a
    // double, unlike that of CEIL and FLOOR.
    auto trunc = [](TParserOperation &op) { setDouble(op, std::trunc(x1(op))); };
    list.AddFuncObject(QStringLiteral("TRUNC"), trunc, 1,
                       QStringLiteral("Returns integer part of x (same as INT(x))"), fct_Arithm);
    list.AddFuncObject(QStringLiteral("INT"), trunc, 1, QStringLiteral("Returns integer part of x "),
                       fct_Arithm);
    list.AddFuncObject(
        QStringLiteral("FRAC"),
        [](TParserOperation &op) {
            const double x = x1(op);
            // The fraction keeps the sign of x: -2.75 gives -0.75.
            setDouble(op, x - std::trunc(x));
        },
        1, QStringLiteral("Returns fractional part value of x"), fct_Arithm);
    list.AddFuncObject(
        QStringLiteral("ROUND"),
        [](TParserOperation &op) {
            const double x = x1(op);
            // Traced for 2.5: i is 2, 0.5 + 1 = 1.5 rounds to the even 2, and 2 + 2 - 1 = 3. For
            // -2.5: i is -2, -0.5 + 1 = 0.5 rounds to 0, and -2 + 0 - 1 = -3. A plain
            // nearbyint(2.5) would give 2. This relies on the default rounding mode.
            const double i = std::trunc(x);
            // Integer part + round-half-even of (fraction + 1) - 1: halves go away from zero.
            setDouble(op, i + std::nearbyint((x - i) + 1.0) - 1.0);
        },
        1, QStringLiteral("Rounds x to the nearest integer value"), fct_Arithm);
    // The result is a 32-bit integer and wraps through wrapToInt instead of reporting an overflow.
    // CEIL(-2.1) is -2, FLOOR(-2.1) is -3.
    list.AddFuncObject(
        QStringLiteral("CEIL"),
        [](TParserOperation &op) { *op.Dest = Variant(wrapToInt(std::ceil(x1(op)))); }, 1,
        QStringLiteral("Returns 'ceil' integer value of x"), fct_Arithm);
    list.AddFuncObject(
        QStringLiteral("FLOOR"),
        [](TParserOperation &op) { *op.Dest = Variant(wrapToInt(std::floor(x1(op)))); }, 1,
        QStringLiteral("Returns 'floor' integer value of x"), fct_Arithm);
    list.AddFuncObject(
        QStringLiteral("SIGN"),
        [](TParserOperation &op) {
            // Compares as Variant without converting to double first. Any outcome other than Less
            // or Greater gives 0.
            const Variant::Order o = Variant::compare(*op.Arg1, Variant(qint32(0)));
            *op.Dest =
                Variant(qint32(o == Variant::Order::Less ? -1 : (o == Variant::Order::Greater ? 1 : 0)));
        },
        1, QStringLiteral("Returns sign value of x (=1 if x>0; =0 if x=0; =-1 if x<0)"), fct_Arithm);
    list.AddFuncObject(
        QStringLiteral("ZERO"),
        [](TParserOperation &op) {
            *op.Dest = Variant(qint32(Variant::equals(*op.Arg1, Variant(qint32(0))) ? 0 : 1));
        },
        1, QStringLiteral("if x=0 returns 0 else returns 1"), fct_Arithm);
    // Has a side effect: the new value is written to the argument itself and then copied to the
    // result. INC works the same way.
    list.AddFuncObject(
        QStringLiteral("DEC"),
        [](TParserOperation &op) {
            *op.Arg1 = Variant::sub(*op.Arg1, Variant(qint32(1)));
            *op.Dest = *op.Arg1;
        },
        1, QStringLiteral("Decrements a value of x by 1 and returns a new value"), fct_Arithm);
    list.AddFuncObject(
        QStringLiteral("INC"),
        [](TParserOperation &op) {
            *op.Arg1 = Variant::add(*op.Arg1, Variant(qint32(1)));
            *op.Dest = *op.Arg1;
        },
        1, QStringLiteral("Increments a value of x by 1 and returns a new value"), fct_Arithm);
    // RADIUS(3, 4) is sqrt(9 + 16) = 5.
    list.AddFuncObject(
        QStringLiteral("RADIUS"),
        [](TParserOperation &op) {
            const double a = x1(op), b = x2(op);
            setDouble(op, std::sqrt(a * a + b * b));
        },
        2, QStringLiteral("Returns radius value of x1 and x2 (=sqrt(sqr(x1)+sqr(x2)))"), fct_Arithm);
    list.AddFuncObject(
        QStringLiteral("ARG"),
        [](TParserOperation &op) {
            const double a = x1(op), b = x2(op);
            double r;
            // atan alone covers only the right half-plane, so pi is added for a negative x1.
            // Results run from -pi/2 to below 3*pi/2, not over the range of atan2: (-1, -1) gives
            // pi/4 + pi, about 3.93. x1 = 0 has its own branch because b / a would divide by zero.
            if (a < 0)
                r = std::atan(b / a) + kPi;
            else if (a > 0)
                r = std::atan(b / a);
            else
                r = b > 0 ? kPi / 2 : -kPi / 2;
            setDouble(op, r);
        },
        2, QStringLiteral("Returns argument(phase) value of x1 and x2"), fct_Arithm);
    list.AddFuncObject(
        QStringLiteral("AVG"),
        [](TParserOperation &op) {
            // Without arguments the average is set to 0, which avoids dividing by a count of 0.
            if (op.ArgCnt == 0) {
                *op.Dest = Variant(qint32(0));
                return;
            }
            Variant s(qint32(0));
            for (int i = 0; i < op.ArgCnt; ++i)
                s = Variant::add(s, op.arg(i));
            *op.Dest = Variant::div(s, Variant(qint32(op.ArgCnt)));
        },
        -1, QStringLiteral("Returns average value of unlimited number of arguments - x1, x2, x3 ..."),
        fct_Aggregate);
    list.AddFuncObject(
        QStringLiteral("MAX"),
        [](TParserOperation &op) {
            // There is no first value to start from without arguments, so the function returns and
            // leaves *op.Dest as it was.
            if (op.ArgCnt == 0)
                return;
            Variant r = op.arg(0);
            // Only a strictly greater value replaces r, so the first of several equal maxima is
            // kept.
            for (int i = 1; i < op.ArgCnt; ++i)
                if (Variant::compare(op.arg(i), r) == Variant::Order::Greater)
                    r = op.arg(i);
            *op.Dest = r;
        },
        -1, QStringLiteral("Returns maximum value of unlimited number of arguments - x1, x2, x3 ..."),
        fct_Aggregate);
    list.AddFuncObject(
        QStringLiteral("MIN"),
        [](TParserOperation &op) {
            if (op.ArgCnt == 0)
                return;
            Variant r = op.arg(0);
            // Mirrors MAX: the strict comparison keeps the first of equal minima.
            for (int i = 1; i < op.ArgCnt; ++i)
                if (Variant::compare(op.arg(i), r) == Variant::Order::Less)
                    r = op.arg(i);
            *op.Dest = r;
        },
        -1, QStringLiteral("Returns minimum value of input values x1, x2, x3 ..."), fct_Aggregate);
    list.AddFuncObject(
        QStringLiteral("SUM"),
        [](TParserOperation &op) {
            // The sum starts as an integer 0, which is also the result without arguments.
            Variant s(qint32(0));
            for (int i = 0; i < op.ArgCnt; ++i)
                s = Variant::add(s, op.arg(i));
            *op.Dest = s;
        },
        -1, QStringLiteral("Returns sum of unlimited number of arguments - x1, x2, x3 ..."), fct_Aggregate);
    list.AddFuncObject(
        QStringLiteral("PROD"),
        [](TParserOperation &op) {
            // Without arguments the result is 0, not the 1 the loop below starts from.
            if (op.ArgCnt == 0) {
                *op.Dest = Variant(qint32(0));
                return;
            }
            Variant p(qint32(1));
            for (int i = 0; i < op.ArgCnt; ++i)
                p = Variant::mul(p, op.arg(i));
            *op.Dest = p;
        },
        -1, QStringLiteral("Returns product of unlimited number of arguments - x1, x2, x3..."),
        fct_Aggregate);
    list.AddFuncObject(
        QStringLiteral("POWER"), [](TParserOperation &op) { *op.Dest = Variant(powerOf(x1(op), x2(op))); }, 2,
        QStringLiteral("Raises x to a power of y (y is a floating point value)"), fct_Arithm);
    list.AddFuncObject(
        QStringLiteral("IPOWER"),
        [](TParserOperation &op) {
            // The exponent is cut to a whole number, so IPOWER(2, -1.5) is 2^-1 = 0.5. The limit
            // is tested before the conversion to qint64, so that a huge exponent raises EOverflow
            // instead of being converted out of range.
            const double e = std::trunc(x2(op));
            if (std::fabs(e) > 2147483647.0)
                throw EOverflow(QStringLiteral("Floating point overflow"));
            *op.Dest = Variant(intPower(x1(op), qint64(e)));
        },
        2, QStringLiteral("Raises x to a power of y (y is an integer value)"), fct_Arithm);
    list.AddFuncObject(
        QStringLiteral("IIF"),
        [](TParserOperation &op) {
            // Whatever does not equal 0 counts as true, negative numbers included.
            const bool cond = !Variant::equals(*op.Arg1, Variant(qint32(0)));
            *op.Dest = cond ? *op.Arg2 : *op.Arg3;
        },
        3, QStringLiteral("if L<>0 then returns A else returns B"), fct_Logical);
    list.AddFuncObject(
        QStringLiteral("DECLARESET"),
        [](TParserOperation &op) {
            // Writes into the arguments themselves: the first gets 0, the second 1 and so on.
            // These numbers can then serve as elements for SETOF.
            for (int i = 0; i < op.ArgCnt; ++i)
                op.arg(i) = Variant(qint32(i));
        },
        -1, QStringLiteral("Declares an ordinal set"), fct_System);
    list.AddFuncObject(
        QStringLiteral("SETOF"),
        [](TParserOperation &op) {
            quint32 r = 0;
            // Each element sets one bit: SETOF(0, 2) is 1 + 4 = 5, and a repeated element changes
            // nothing. The mask keeps the shift within 0 to 31, since a shift by 32 or more is
            // undefined; 33 therefore sets bit 1. Element 31 makes the result negative.
            for (int i = 0; i < op.ArgCnt; ++i)
                r |= 1u << (quint32(op.arg(i).toInt()) & 31u);
            *op.Dest = Variant(qint32(r));
        },
        -1, QStringLiteral("Makes and returns a set of set type values"), fct_System);
    list.AddRTFunction(
        QStringLiteral("ExceptObject"),
        [](TypedCall &c) { return Variant(CurrentExceptionHandle(c.operation())); }, nullptr, {typeVoid},
        typeLongInt,
        QStringLiteral("Returns a reference to the object associated with the current exception"),
        fct_System);
    // The return type is written out because the body has no return statement and would otherwise
    // be deduced as void. Control has to leave through the exception.
    list.AddRTFunction(
        QStringLiteral("RaiseExcept"),
        [](TypedCall &c) -> Variant { RaiseExceptionHandle(c.operation(), c.intArg(0)); }, nullptr,
        {typeLongInt}, typeVoid, QStringLiteral("Raises an exception class"), fct_System);

    // Registrations after this call land in the caller's group again.
    list.CurrentGroup = saved;
}

} // namespace formula
