// Groups 2 and 3: exponential, logarithm and trigonometric functions.

#include <cmath>

#include "formula/functions/builtins.h"

namespace formula::fn {

namespace {

// Logarithms: 0 is a division by zero, a negative argument an invalid operation.
double logArg(const Call &c)
{
    // Shared by LN, LG and LOG, so all three treat bad arguments alike. NaN fails both comparisons
    // below and is returned as it is.
    double x = c.toFloat(0);
    if (x == 0)
        raiseZeroDivide();
    if (x < 0)
        raiseInvalidOp();
    return x;
}

void fExp(const Call &c)
{
    // std::exp overflows to infinity above about 709.78, so the value passes through checked
    // before it becomes the result.
    c.result(Variant(checked(std::exp(c.toFloat(0)))));
}
void fLn(const Call &c)
{
    // Needs no checked for a finite argument: logArg lets no zero or negative number through, and
    // the logarithm of a positive finite double is itself finite.
    c.result(Variant(std::log(logArg(c))));
}
void fLg(const Call &c)
{
    c.result(Variant(std::log10(logArg(c))));
}
void fLog(const Call &c)
{
    // LOG is base 2 and LG base 10: LOG(8) gives 3, LG(1000) gives 3.
    c.result(Variant(std::log2(logArg(c))));
}

void fSin(const Call &c)
{
    c.result(Variant(checked(std::sin(c.toFloat(0)))));
}
void fCos(const Call &c)
{
    c.result(Variant(checked(std::cos(c.toFloat(0)))));
}
void fTan(const Call &c)
{
    c.result(Variant(checked(std::tan(c.toFloat(0)))));
}
void fCotan(const Call &c)
{
    // The cotangent is the reciprocal of the tangent, with the angle in radians. At x = 0 the
    // tangent is exactly 0 and raises. Near pi it is only tiny, about -1.2e-16, so the result
    // there is a very large number instead of an error.
    double t = std::tan(c.toFloat(0));
    if (t == 0)
        raiseZeroDivide();
    c.result(Variant(checked(1.0 / t)));
}
void fAsin(const Call &c)
{
    // Outside -1..1 std::asin gives NaN, which checked then receives; the same holds for std::acos
    // below.
    c.result(Variant(checked(std::asin(c.toFloat(0)))));
}
void fAcos(const Call &c)
{
    c.result(Variant(checked(std::acos(c.toFloat(0)))));
}
void fAtan(const Call &c)
{
    c.result(Variant(checked(std::atan(c.toFloat(0)))));
}
void fSinh(const Call &c)
{
    // Grows like half of exp(x) and overflows to infinity a little above 710.
    c.result(Variant(checked(std::sinh(c.toFloat(0)))));
}
void fCosh(const Call &c)
{
    c.result(Variant(checked(std::cosh(c.toFloat(0)))));
}
void fTanh(const Call &c)
{
    c.result(Variant(checked(std::tanh(c.toFloat(0)))));
}

} // namespace

const std::vector<Entry> &expLogEntries()
{
    // Built on the first call and shared by later ones. The entries stop at Reg::AddFunc because
    // only Typed registration reads parameter and result types.
    static const std::vector<Entry> entries = {
        {"EXP", fExp, 1, "Returns exponent value for the x", Cat::ExpLog, Reg::AddFunc},
        {"LN", fLn, 1, "Returns natural logarithm value of x", Cat::ExpLog, Reg::AddFunc},
        {"LG", fLg, 1, "Returns decimal logarithm value of x", Cat::ExpLog, Reg::AddFunc},
        {"LOG", fLog, 1, "Returns base 2 logarithm value of x", Cat::ExpLog, Reg::AddFunc},
    };
    return entries;
}

const std::vector<Entry> &trigEntries()
{
    static const std::vector<Entry> entries = {
        {"SIN", fSin, 1, "Returns sine value of x", Cat::Trigonom, Reg::AddFunc},
        {"COS", fCos, 1, "Returns cosine value of x", Cat::Trigonom, Reg::AddFunc},
        {"TAN", fTan, 1, "Returns tangent value of x", Cat::Trigonom, Reg::AddFunc},
        {"COTAN", fCotan, 1, "Returns cotangent value of x", Cat::Trigonom, Reg::AddFunc},
        {"ASIN", fAsin, 1, "Returns arcsine value of x", Cat::Trigonom, Reg::AddFunc},
        {"ACOS", fAcos, 1, "Returns arccosine value of x", Cat::Trigonom, Reg::AddFunc},
        {"ATAN", fAtan, 1, "Returns arctangent value of x", Cat::Trigonom, Reg::AddFunc},
        {"SINH", fSinh, 1, "Returns hyperbolic sine value of x", Cat::Trigonom, Reg::AddFunc},
        {"COSH", fCosh, 1, "Returns hyperbolic cosine value of x", Cat::Trigonom, Reg::AddFunc},
        {"TANH", fTanh, 1, "Returns hyperbolic tangent value of x", Cat::Trigonom, Reg::AddFunc},
    };
    return entries;
}

} // namespace formula::fn
