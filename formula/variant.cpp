/*
 * Implements the value type that formulas compute with: conversions between its kinds, arithmetic,
 * ordering, and the number and date text they rely on. An operation first maps each operand to an
 * operand class, then looks the pair up in a table that names the class to calculate in; both
 * operands are converted to that class before the sum or comparison. Impossible conversions and
 * values out of range are raised as exceptions, while the text parsers return false and leave the
 * decision to their caller. All number and date text follows one shared FormatSettings object, so
 * changing it changes how later values are read and printed.
 */
#include "formula/variant.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <limits>

#include "formula/parsererrors.h"

namespace formula {

namespace {

// Holds the single settings object behind both formatSettings() and setFormatSettings(). Being a
// function-local static, it is built on first use, so conversions that run during static
// initialisation also find it ready.
FormatSettings &settingsRef()
{
    static FormatSettings s;
    return s;
}

// Operand classes of the value rules.
enum Cls { cU, cN, cI, cF, cC, cS, cB, cD, cL, cUL, cArr };

// Groups the kinds by how they calculate. Integer kinds that fit in 32 bits share cI; LongWord
// does not fit and goes with Int64 to cL. Kinds without a case, such as Array, become cArr, which
// has no row in kPair and must be filtered out before the table is indexed.
Cls classOf(VarType t)
{
    switch (t) {
    case VarType::Empty:
        return cU;
    case VarType::Null:
        return cN;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
        return cI;
    case VarType::Single:
    case VarType::Double:
        return cF;
    case VarType::Currency:
        return cC;
    case VarType::String:
    case VarType::OleStr:
        return cS;
    case VarType::Boolean:
        return cB;
    case VarType::Date:
        return cD;
    case VarType::LongWord:
    case VarType::Int64:
        return cL;
    case VarType::UInt64:
        return cUL;
    default:
        return cArr;
    }
}

// Class of the operation on two values (rows: left operand, columns: right operand).
constexpr Cls kPair[10][10] = {
    /* U  */ {cU, cN, cI, cF, cC, cS, cB, cD, cL, cUL},
    /* N  */ {cN, cN, cN, cN, cN, cN, cN, cN, cN, cN},
    /* I  */ {cI, cN, cI, cF, cC, cF, cI, cD, cL, cUL},
    /* F  */ {cF, cN, cF, cF, cC, cF, cF, cD, cF, cF},
    /* C  */ {cC, cN, cC, cC, cC, cC, cC, cD, cC, cC},
    /* S  */ {cS, cN, cF, cF, cC, cS, cB, cD, cF, cF},
    /* B  */ {cB, cN, cI, cF, cC, cB, cB, cD, cL, cUL},
    /* D  */ {cD, cN, cD, cD, cD, cD, cD, cD, cD, cD},
    /* L  */ {cL, cN, cL, cF, cC, cF, cL, cD, cL, cUL},
    /* UL */ {cUL, cN, cUL, cF, cC, cF, cUL, cD, cUL, cUL},
};

// Marked noreturn, which lets conversion functions end in this call without a return value.
[[noreturn]] void castError(VarType from, VarType to)
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(Variant::typeName(from), Variant::typeName(to)));
}

[[noreturn]] void overflowError(VarType from, VarType to)
{
    throw EVariantOverflowError(
        QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
            .arg(Variant::typeName(from), Variant::typeName(to)));
}

// Picks the class both operands are converted to. Null wins over every other class, and Empty
// takes on the class of its partner, so Empty + 5 runs as integers with Empty read as 0. A String
// beside an Integer gives cF, so "2" + 3 is 5.0, while two Strings give cS.
Cls pairClass(const Variant &a, const Variant &b)
{
    const Cls ca = classOf(a.type());
    const Cls cb = classOf(b.type());
    // This test must come before the lookup, because cArr lies outside the ten rows and columns of
    // the table.
    if (ca == cArr || cb == cArr)
        castError(ca == cArr ? a.type() : b.type(), VarType::Double);
    return kPair[ca][cb];
}

// Turns the silent NaN and infinity results of floating point into exceptions, so that arithmetic
// never passes them on as ordinary results.
double checkFloat(double r)
{
    if (std::isnan(r))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    if (std::isinf(r))
        throw EOverflow(QStringLiteral("Floating point overflow"));
    return r;
}

// Tests the divisor before dividing, to tell the two errors apart: 0 / 0 raises EInvalidOp, 5 / 0
// raises EZeroDivide.
double floatDiv(double x, double y)
{
    if (y == 0) {
        if (x == 0 || std::isnan(x))
            throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    }
    return checkFloat(x / y);
}

enum class Op { Add, Sub, Mul, Div };

double floatOp(Op op, double x, double y)
{
    switch (op) {
    case Op::Add:
        return checkFloat(x + y);
    case Op::Sub:
        return checkFloat(x - y);
    case Op::Mul:
        return checkFloat(x * y);
    case Op::Div:
        return floatDiv(x, y);
    }
    // Not reached for the four operations, which return above; it only gives the function a value
    // on its last path.
    return 0;
}

// Scales to ten-thousandths and rounds to a whole number, so 1.23456 becomes 12345.6 and then
// 12346, meaning 1.2346. In the default rounding mode ties go to the even neighbour.
qint64 currencyFromDouble(double v)
{
    const double raw = std::nearbyint(v * 10000.0);
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    // The bounds lie just inside the qint64 range, which keeps the cast below defined.
    if (!(raw > -9.2233720368547e18 && raw < 9.2233720368547e18))
        throw EOverflow(QStringLiteral("Floating point overflow"));
    return static_cast<qint64>(raw);
}

// Calculates in the class chosen by pairClass(). Integer results that overflow widen to Double,
// whereas Currency overflow raises, so a money amount never changes kind because of its size.
Variant arith(Op op, const Variant &a, const Variant &b)
{
    switch (pairClass(a, b)) {
    case cN:
        return Variant::null();
    // Both operands are Empty here, since Empty beside anything else takes the other class. The
    // result stays Empty instead of becoming 0.
    case cU:
        if (op == Op::Div)
            throw EZeroDivide(QStringLiteral("Floating point division by zero"));
        return Variant();
    case cI: {
        if (op == Op::Div)
            return Variant(floatDiv(a.toDouble(), b.toDouble()));
        // Booleans can arrive here beside an integer and count as -1 when true, so True + 1 gives
        // 0.
        const qint32 x = a.toInt(), y = b.toInt();
        qint32 r = 0;
        bool overflow = false;
        switch (op) {
        case Op::Add:
            overflow = __builtin_add_overflow(x, y, &r);
            break;
        case Op::Sub:
            overflow = __builtin_sub_overflow(x, y, &r);
            break;
        default:
            overflow = __builtin_mul_overflow(x, y, &r);
            break;
        }
        // The wrapped r is dropped and the sum is redone in floating point: 2147483647 + 1 returns
        // the Double 2147483648, not an Int64.
        if (overflow)
            return Variant(floatOp(op, double(x), double(y)));
        return Variant(r);
    }
    case cL:
    case cUL: {
        if (op == Op::Div)
            return Variant(floatDiv(a.toDouble(), b.toDouble()));
        // UInt64 operands also pass through the signed type, so one above the qint64 maximum
        // raises in toInt64() before any arithmetic is done.
        const qint64 x = a.toInt64(), y = b.toInt64();
        qint64 r = 0;
        bool overflow = false;
        switch (op) {
        case Op::Add:
            overflow = __builtin_add_overflow(x, y, &r);
            break;
        case Op::Sub:
            overflow = __builtin_sub_overflow(x, y, &r);
            break;
        default:
            overflow = __builtin_mul_overflow(x, y, &r);
            break;
        }
        if (overflow)
            return Variant(floatOp(op, double(x), double(y)));
        return Variant::fromInt64(r);
    }
    case cF:
    case cB:
        return Variant(floatOp(op, a.toDouble(), b.toDouble()));
    case cC: {
        if (op == Op::Div)
            return Variant(floatDiv(a.toDouble(), b.toDouble()));
        // Both sides are taken in ten-thousandths, so sums and differences work directly on the
        // raw numbers without rounding.
        const qint64 x = a.toCurrencyRaw(), y = b.toCurrencyRaw();
        qint64 r = 0;
        bool overflow = false;
        switch (op) {
        case Op::Add:
            overflow = __builtin_add_overflow(x, y, &r);
            break;
        case Op::Sub:
            overflow = __builtin_sub_overflow(x, y, &r);
            break;
        default: {
            // The product of two raw values carries the factor 10000 twice and can exceed 64 bits,
            // hence the 128-bit intermediate. 1.5 * 2.5 is 15000 * 25000 = 375000000, and dividing
            // once by 10000 gives 37500, which is 3.75.
            const __int128 p = static_cast<__int128>(x) * y;
            __int128 q = p / 10000;
            const __int128 rem = p % 10000;
            // Round half to even on the fifth decimal.
            const __int128 arem = rem < 0 ? -rem : rem;
            // The division above truncates toward zero, so the correction moves away from zero, in
            // the direction of the sign of p. 0.0003 * 0.5 gives p = 15000, q = 1 and remainder
            // 5000; q is odd and becomes 2. With 0.0001 * 0.5, q is 0, which is even, and stays 0.
            if (arem > 5000 || (arem == 5000 && (q & 1)))
                q += (p < 0) ? -1 : 1;
            overflow = q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min();
            r = static_cast<qint64>(q);
            break;
        }
        }
        if (overflow)
            throw EOverflow(QStringLiteral("Floating point overflow"));
        return Variant::fromCurrencyRaw(r);
    }
    // Only addition joins text: "2" + "3" is "23", but "2" * "3" is 6.0. An Empty operand
    // contributes an empty string to the joined text.
    case cS:
        if (op == Op::Add)
            return Variant(a.toString() + b.toString());
        return Variant(floatOp(op, a.toDouble(), b.toDouble()));
    case cD: {
        // toDate() is used on both sides so that a String operand may hold either a date or a
        // plain number of days.
        const double x = a.toDate(), y = b.toDate();
        if (op == Op::Add)
            return Variant::fromDate(checkFloat(x + y));
        if (op == Op::Sub) {
            // The distance between two dates is a plain number of days. Both must really be Date:
            // a Date minus a number, or minus a String, stays a Date.
            if (a.type() == VarType::Date && b.type() == VarType::Date)
                return Variant(checkFloat(x - y));
            return Variant::fromDate(checkFloat(x - y));
        }
        return Variant(floatOp(op, x, y));
    }
    default:
        break;
    }
    castError(a.type(), VarType::Double);
}

template <typename T> Variant::Order orderOf(T x, T y)
{
    if (x < y)
        return Variant::Order::Less;
    if (y < x)
        return Variant::Order::Greater;
    return Variant::Order::Equal;
}

} // namespace

const FormatSettings &formatSettings()
{
    return settingsRef();
}

void setFormatSettings(const FormatSettings &settings)
{
    settingsRef() = settings;
}

// Maps indices to a position in the flat item list, with the last index varying fastest. For
// bounds 0..1 and 1..3, the indices (1, 2) give 1, then 1 * 3 + (2 - 1) = 4. Returns -1 for a
// wrong number of indices or one outside its bounds, so callers must test the result before using
// it.
qsizetype VariantArray::offset(const std::vector<int> &indices) const
{
    if (indices.size() != bounds.size())
        return -1;
    qsizetype pos = 0;
    for (size_t k = 0; k < bounds.size(); ++k) {
        const ArrayBound &b = bounds[k];
        if (indices[k] < b.low || indices[k] > b.high)
            return -1;
        pos = pos * b.count() + (indices[k] - b.low);
    }
    return pos;
}

Variant Variant::null()
{
    Variant v;
    v.m_type = VarType::Null;
    return v;
}

// Generates the factories for the narrow integer kinds. They all store into the 32-bit field i,
// which holds each of their ranges with the sign intact, so readers need only one path for them.
#define FORMULA_INT_FACTORY(fn, T, kind)                                                                     \
    Variant Variant::fn(T value)                                                                             \
    {                                                                                                        \
        Variant v;                                                                                           \
        v.m_type = VarType::kind;                                                                            \
        v.m_v.i = static_cast<qint32>(value);                                                                \
        return v;                                                                                            \
    }
FORMULA_INT_FACTORY(fromByte, quint8, Byte)
FORMULA_INT_FACTORY(fromShortInt, qint8, ShortInt)
FORMULA_INT_FACTORY(fromSmallInt, qint16, SmallInt)
FORMULA_INT_FACTORY(fromWord, quint16, Word)
#undef FORMULA_INT_FACTORY

Variant Variant::fromLongWord(quint32 value)
{
    Variant v;
    v.m_type = VarType::LongWord;
    // Kept in the 64-bit field, because values above 2147483647 would not fit in i.
    v.m_v.i64 = value;
    return v;
}

Variant Variant::fromInt64(qint64 value)
{
    Variant v;
    v.m_type = VarType::Int64;
    v.m_v.i64 = value;
    return v;
}

Variant Variant::fromUInt64(quint64 value)
{
    Variant v;
    v.m_type = VarType::UInt64;
    v.m_v.u64 = value;
    return v;
}

Variant Variant::fromSingle(float value)
{
    Variant v;
    v.m_type = VarType::Single;
    // Widened to double on storage, which lets Single share the reading code of Double.
    v.m_v.d = value;
    return v;
}

Variant Variant::fromCurrencyRaw(qint64 raw)
{
    Variant v;
    v.m_type = VarType::Currency;
    v.m_v.i64 = raw;
    return v;
}

Variant Variant::fromCurrency(double value)
{
    return fromCurrencyRaw(currencyFromDouble(value));
}

Variant Variant::fromDate(double days)
{
    Variant v;
    v.m_type = VarType::Date;
    v.m_v.d = days;
    return v;
}

// Builds an array with every item set to the zero value of its kind: an empty string for text,
// Empty for Variant and Empty elements, otherwise 0 cast to the element type. No bounds means no
// items.
Variant Variant::createArray(VarType elementType, const std::vector<ArrayBound> &bounds)
{
    Variant v;
    v.m_type = VarType::Array;
    auto a = std::make_shared<VariantArray>();
    a->elementType = elementType;
    a->bounds = bounds;
    qsizetype n = bounds.empty() ? 0 : 1;
    for (const ArrayBound &b : bounds) {
        n *= b.count();
        // Checked after each dimension, not once at the end, so that the product is stopped at
        // 1048576 items before further dimensions can multiply it.
        if (n > 1024 * 1024)
            throw EVariantError(QStringLiteral("Variant array too large"));
    }
    Variant init;
    if (elementType == VarType::String || elementType == VarType::OleStr)
        init = Variant(QString());
    else if (elementType != VarType::Variant && elementType != VarType::Empty)
        init = Variant(qint32(0)).castTo(elementType);
    a->items.assign(static_cast<size_t>(n), init);
    v.m_a = std::move(a);
    return v;
}

// Gives access for writing, so it detaches first; otherwise a change would show in every variant
// that shares the same array. The result is null when the variant holds no array.
VariantArray *Variant::array()
{
    detach();
    return m_a.get();
}

// Copy on write: copying a variant shares the array pointer, and the items are duplicated only
// when a second holder exists. Items that are arrays themselves stay shared until they are
// detached in turn.
void Variant::detach()
{
    if (m_a && m_a.use_count() > 1)
        m_a = std::make_shared<VariantArray>(*m_a);
}

// Combines the element type with the Array flag, so an array of Double reports both codes in one
// number.
int Variant::typeCode() const
{
    if (m_type == VarType::Array)
        return int(m_a ? m_a->elementType : VarType::Variant) | int(VarType::Array);
    return int(m_type);
}

bool Variant::isNumeric() const
{
    const Cls c = classOf(m_type);
    return c == cI || c == cF || c == cC || c == cL || c == cUL;
}

bool Variant::isOrdinal() const
{
    const Cls c = classOf(m_type);
    return c == cI || c == cL || c == cUL;
}

qint64 Variant::toInt64() const
{
    switch (m_type) {
    case VarType::Empty:
        return 0;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
        return m_v.i;
    case VarType::LongWord:
    case VarType::Int64:
        return m_v.i64;
    case VarType::UInt64:
        if (m_v.u64 > quint64(std::numeric_limits<qint64>::max()))
            overflowError(m_type, VarType::Int64);
        return qint64(m_v.u64);
    case VarType::Boolean:
        return m_v.b ? -1 : 0;
    case VarType::Currency: {
        const double r = std::nearbyint(double(m_v.i64) / 10000.0);
        return qint64(r);
    }
    case VarType::Single:
    case VarType::Double:
    case VarType::Date: {
        const double r = std::nearbyint(m_v.d);
        // The negated test also catches NaN, and the limits sit slightly inside the qint64 range
        // so that the cast cannot overflow.
        if (!(r >= -9.2233720368547e18 && r <= 9.2233720368547e18))
            overflowError(m_type, VarType::Int64);
        return qint64(r);
    }
    case VarType::String: {
        // Text is read as a floating point number first, so "2.5" and "1E3" are accepted and round
        // like a Double.
        double d = 0;
        if (!textToDouble(m_s, d))
            castError(m_type, VarType::Int64);
        const double r = std::nearbyint(d);
        if (!(r >= -9.2233720368547e18 && r <= 9.2233720368547e18))
            overflowError(m_type, VarType::Int64);
        return qint64(r);
    }
    default:
        castError(m_type, VarType::Int64);
    }
}

qint32 Variant::toInt() const
{
    switch (m_type) {
    case VarType::Empty:
        return 0;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
        return m_v.i;
    case VarType::Boolean:
        return m_v.b ? -1 : 0;
    // Handled here so that the error names Integer as the target; left to toInt64(), it would name
    // Int64.
    case VarType::Null:
    case VarType::Array:
        castError(m_type, VarType::Integer);
    default: {
        // Wider kinds and text take their rounding rules from toInt64() and only the 32-bit range
        // is checked here.
        const qint64 v = toInt64();
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            overflowError(m_type, VarType::Integer);
        return qint32(v);
    }
    }
}

double Variant::toDouble() const
{
    switch (m_type) {
    case VarType::Empty:
        return 0;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
        return m_v.i;
    case VarType::LongWord:
    case VarType::Int64:
        return double(m_v.i64);
    case VarType::UInt64:
        return double(m_v.u64);
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        return m_v.d;
    case VarType::Currency:
        return double(m_v.i64) / 10000.0;
    case VarType::Boolean:
        return m_v.b ? -1 : 0;
    case VarType::String: {
        double d = 0;
        if (!textToDouble(m_s, d))
            castError(m_type, VarType::Double);
        return d;
    }
    default:
        castError(m_type, VarType::Double);
    }
}

qint64 Variant::toCurrencyRaw() const
{
    switch (m_type) {
    case VarType::Currency:
        return m_v.i64;
    case VarType::Null:
    case VarType::Array:
        castError(m_type, VarType::Currency);
    default:
        // Whole numbers are scaled by integer multiplication, which keeps every digit; going
        // through double would lose low digits above 2^53. Other kinds take the double path and
        // round to four decimals.
        if (isOrdinal() || m_type == VarType::Boolean) {
            qint64 r = 0;
            if (__builtin_mul_overflow(toInt64(), qint64(10000), &r))
                overflowError(m_type, VarType::Currency);
            return r;
        }
        return currencyFromDouble(toDouble());
    }
}

// Text is tried as a date or time first and then as a number of days, so "12:00" gives 0.5 and "2"
// gives 2.
double Variant::toDate() const
{
    if (m_type == VarType::String) {
        double d = 0;
        if (textToDate(m_s, d))
            return d;
        if (textToDouble(m_s, d))
            return d;
        castError(m_type, VarType::Date);
    }
    if (m_type == VarType::Null)
        castError(m_type, VarType::Date);
    return toDouble();
}

QString Variant::toString() const
{
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        return QString();
    case VarType::String:
        return m_s;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
        return QString::number(m_v.i);
    case VarType::LongWord:
    case VarType::Int64:
        return QString::number(m_v.i64);
    case VarType::UInt64:
        return QString::number(m_v.u64);
    case VarType::Boolean:
        return m_v.b ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Single:
    case VarType::Double:
        return doubleToText(m_v.d);
    case VarType::Currency: {
        const qint64 raw = m_v.i64;
        // Takes the magnitude without negating raw directly, since the lowest qint64 has no
        // positive counterpart: adding 1 first keeps the negation in range, and the 1 is added
        // back as unsigned.
        const quint64 a = raw < 0 ? quint64(-(raw + 1)) + 1 : quint64(raw);
        QString s = QString::number(a / 10000);
        quint64 frac = a % 10000;
        if (frac) {
            // Padding to four digits keeps the leading zeros of the fraction. Raw -500 has whole
            // part 0 and fraction "0500", trimmed to "05", and prints as -0.05 when the separator
            // is a point.
            QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
            while (f.endsWith(QLatin1Char('0')))
                f.chop(1);
            s += formatSettings().decimalSeparator + f;
        }
        return raw < 0 ? QLatin1Char('-') + s : s;
    }
    case VarType::Date:
        return dateToText(m_v.d);
    default:
        castError(m_type, VarType::String);
    }
}

bool Variant::toBool() const
{
    switch (m_type) {
    case VarType::Empty:
        return false;
    case VarType::Boolean:
        return m_v.b;
    // The words true and false are matched in any letter case before the text is tried as a
    // number, so "0" is false and "2" is true; any other text raises.
    case VarType::String: {
        if (m_s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (m_s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double d = 0;
        if (!textToDouble(m_s, d))
            castError(m_type, VarType::Boolean);
        return d != 0;
    }
    case VarType::Null:
    case VarType::Array:
        castError(m_type, VarType::Boolean);
    case VarType::Currency:
    case VarType::LongWord:
    case VarType::Int64:
    case VarType::UInt64:
        // UInt64 is tested through i64 although it was stored through u64, which relies on the two
        // fields sharing storage.
        return m_v.i64 != 0;
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        return m_v.d != 0;
    default:
        return m_v.i != 0;
    }
}

// Converts to the requested kind or raises; the value is never cut down to fit. True counts as -1,
// so casting it to Byte raises an overflow.
Variant Variant::castTo(VarType type) const
{
    if (type == m_type)
        return *this;
    // Checks the range before the narrowing casts below, which would otherwise wrap: 300 to Byte
    // raises instead of becoming 44.
    auto intIn = [this, type](qint64 lo, qint64 hi) {
        const qint64 v = toInt64();
        if (v < lo || v > hi)
            overflowError(m_type, type);
        return v;
    };
    // Null casts only to itself, through the early return above, and to Empty.
    if (m_type == VarType::Null && type != VarType::Empty)
        castError(m_type, type);
    switch (type) {
    case VarType::Empty:
        return Variant();
    case VarType::Null:
        return Variant::null();
    case VarType::SmallInt:
        return fromSmallInt(qint16(intIn(-32768, 32767)));
    case VarType::Integer:
        return Variant(toInt());
    case VarType::ShortInt:
        return fromShortInt(qint8(intIn(-128, 127)));
    case VarType::Byte:
        return fromByte(quint8(intIn(0, 255)));
    case VarType::Word:
        return fromWord(quint16(intIn(0, 65535)));
    case VarType::LongWord:
        return fromLongWord(quint32(intIn(0, 4294967295LL)));
    case VarType::Int64:
        return fromInt64(toInt64());
    case VarType::UInt64: {
        if (m_type == VarType::UInt64)
            return *this;
        // The upper limit is the qint64 maximum because toInt64() cannot deliver more; in effect
        // only negative values are refused here.
        return fromUInt64(quint64(intIn(0, std::numeric_limits<qint64>::max())));
    }
    case VarType::Single:
        return fromSingle(float(toDouble()));
    case VarType::Double:
        return Variant(toDouble());
    case VarType::Currency:
        return fromCurrencyRaw(toCurrencyRaw());
    case VarType::Date:
        return fromDate(toDate());
    case VarType::String:
    case VarType::OleStr:
        return Variant(toString());
    case VarType::Boolean:
        return Variant(toBool());
    case VarType::Variant:
        return *this;
    default:
        castError(m_type, type);
    }
}

Variant Variant::add(const Variant &a, const Variant &b)
{
    // Fast path for the common case of two integers.
    if (a.m_type == VarType::Integer && b.m_type == VarType::Integer) {
        qint32 r;
        // On overflow control falls through to arith(), which repeats the addition and widens the
        // result to Double.
        if (!__builtin_add_overflow(a.m_v.i, b.m_v.i, &r))
            return Variant(r);
    }
    return arith(Op::Add, a, b);
}

Variant Variant::sub(const Variant &a, const Variant &b)
{
    return arith(Op::Sub, a, b);
}

Variant Variant::mul(const Variant &a, const Variant &b)
{
    return arith(Op::Mul, a, b);
}

// Division yields a Double even for two integers that divide evenly: 6 / 3 is 2.0. Null on either
// side gives Null, even when the divisor is 0.
Variant Variant::div(const Variant &a, const Variant &b)
{
    const Cls c = pairClass(a, b);
    if (c == cN)
        return Variant::null();
    // Two Empty operands raise the zero-divide error, where floatDiv() would report 0 / 0 as an
    // invalid operation.
    if (c == cU)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    return Variant(floatDiv(a.toDouble(), b.toDouble()));
}

// Keeps Currency and Date as they are, but narrow integers come back as Integer and LongWord as
// Int64. Text and Booleans go through Double, so negating True gives 1.0.
Variant Variant::neg(const Variant &a)
{
    switch (classOf(a.m_type)) {
    case cN:
        return Variant::null();
    case cU:
        return Variant();
    case cI: {
        const qint32 x = a.toInt();
        // The lowest 32-bit value has no positive counterpart, so -2147483648 negates to the
        // Double 2147483648.
        if (x == std::numeric_limits<qint32>::min())
            return Variant(-double(x));
        return Variant(-x);
    }
    case cL:
    case cUL: {
        const qint64 x = a.toInt64();
        if (x == std::numeric_limits<qint64>::min())
            return Variant(-double(x));
        return fromInt64(-x);
    }
    case cC:
        return fromCurrencyRaw(-a.m_v.i64);
    case cD:
        return fromDate(-a.m_v.d);
    case cArr:
        castError(a.m_type, VarType::Double);
    default:
        return Variant(-a.toDouble());
    }
}

// Orders two values in their common class. Two Strings compare as case-sensitive text, so "10" is
// less than "9", but "10" against the number 9 compares as numbers and is greater. An array raises
// unless the other side is Null.
Variant::Order Variant::compare(const Variant &a, const Variant &b)
{
    const bool an = a.m_type == VarType::Null, bn = b.m_type == VarType::Null;
    // Null is settled before pairClass(), which would return cN and leave no usable order. It
    // ranks below everything else and equals another Null.
    if (an || bn) {
        if (an && bn)
            return Order::Equal;
        return an ? Order::Less : Order::Greater;
    }
    switch (pairClass(a, b)) {
    case cU:
        return Order::Equal;
    case cI:
        // True is -1 in this class, so it equals the Integer -1 and is less than 1.
        return orderOf<qint64>(a.toInt(), b.toInt());
    case cL:
        return orderOf<qint64>(a.toInt64(), b.toInt64());
    case cUL: {
        auto u = [](const Variant &v) -> quint64 {
            if (v.m_type == VarType::UInt64)
                return v.m_v.u64;
            return quint64(v.toInt64());
        };
        return orderOf<quint64>(u(a), u(b));
    }
    case cF: {
        const double x = a.toDouble(), y = b.toDouble();
        return orderOf<double>(x, y);
    }
    case cC:
        // Both sides are rounded to four decimals first, so a Currency of 1 equals the Double
        // 1.00001.
        return orderOf<qint64>(a.toCurrencyRaw(), b.toCurrencyRaw());
    case cD:
        return orderOf<double>(a.toDate(), b.toDate());
    case cS: {
        const int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        return c < 0 ? Order::Less : (c > 0 ? Order::Greater : Order::Equal);
    }
    case cB:
        // A Boolean and a String meet here as truth values, so True equals the text "true" or "1";
        // text that toBool() cannot read raises.
        return orderOf<int>(a.toBool() ? 1 : 0, b.toBool() ? 1 : 0);
    default:
        return Order::Unordered;
    }
}

// Strict sameness without conversion: Integer 1 and Double 1.0 differ here although compare()
// calls them equal. Arrays are compared item by item under the same rule.
bool Variant::sameAs(const Variant &other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null:
        return true;
    case VarType::String:
        return m_s == other.m_s;
    case VarType::Boolean:
        return m_v.b == other.m_v.b;
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        return m_v.d == other.m_v.d;
    case VarType::LongWord:
    case VarType::Int64:
    case VarType::UInt64:
    case VarType::Currency:
        return m_v.i64 == other.m_v.i64;
    case VarType::Array: {
        // When either side has no array storage, the two are the same only if both have none.
        if (!m_a || !other.m_a)
            return m_a == other.m_a;
        if (m_a->elementType != other.m_a->elementType || m_a->items.size() != other.m_a->items.size())
            return false;
        for (size_t i = 0; i < m_a->items.size(); ++i)
            if (!m_a->items[i].sameAs(other.m_a->items[i]))
                return false;
        return true;
    }
    default:
        return m_v.i == other.m_v.i;
    }
}

QString Variant::typeName(VarType type)
{
    switch (type) {
    case VarType::Empty:
        return QStringLiteral("Empty");
    case VarType::Null:
        return QStringLiteral("Null");
    case VarType::SmallInt:
        return QStringLiteral("SmallInt");
    case VarType::Integer:
        return QStringLiteral("Integer");
    case VarType::Single:
        return QStringLiteral("Single");
    case VarType::Double:
        return QStringLiteral("Double");
    case VarType::Currency:
        return QStringLiteral("Currency");
    case VarType::Date:
        return QStringLiteral("Date");
    case VarType::OleStr:
        return QStringLiteral("OleStr");
    case VarType::Boolean:
        return QStringLiteral("Boolean");
    case VarType::Variant:
        return QStringLiteral("Variant");
    case VarType::ShortInt:
        return QStringLiteral("ShortInt");
    case VarType::Byte:
        return QStringLiteral("Byte");
    case VarType::Word:
        return QStringLiteral("Word");
    case VarType::LongWord:
        return QStringLiteral("LongWord");
    case VarType::Int64:
        return QStringLiteral("Int64");
    case VarType::UInt64:
        return QStringLiteral("UInt64");
    case VarType::String:
        return QStringLiteral("UnicodeString");
    case VarType::Array:
        return QStringLiteral("Array");
    }
    // Reached for a code without a case above, so error messages can still be built for it.
    return QStringLiteral("Unknown");
}

QString Variant::debugText() const
{
    // Arrays are handled first because toString() raises on them; Empty and Null would print as
    // nothing, so their type name stands alone.
    if (m_type == VarType::Array)
        return QStringLiteral("Array[%1]").arg(m_a ? qsizetype(m_a->items.size()) : 0);
    if (m_type == VarType::Empty || m_type == VarType::Null)
        return typeName(m_type);
    return typeName(m_type) + QLatin1Char(' ') + toString();
}

// Reads a whole text as a number, ignoring outer blanks. On failure value is left untouched, so
// callers may keep a default in it. With a comma as separator, "1,5" gives 1.5 and "1.5" is
// refused.
bool textToDouble(const QString &text, double &value)
{
    const FormatSettings &fs = formatSettings();
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Accept only digits, sign, exponent and the system decimal separator.
    QString c;
    c.reserve(t.size());
    for (QChar ch : t) {
        if (ch == fs.decimalSeparator)
            c += QLatin1Char('.');
        else if (ch == QLatin1Char('.') && fs.decimalSeparator != QLatin1Char('.'))
            return false;
        else
            c += ch;
    }
    for (QChar ch : c)
        if (!(ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char('+') || ch == QLatin1Char('-') ||
              ch == QLatin1Char('e') || ch == QLatin1Char('E')))
            return false;
    bool ok = false;
    const double d = c.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    value = d;
    return true;
}

// Prints with 15 significant digits, which hides binary noise: 0.1 + 0.2 appears as 0.3 when the
// separator is a point.
QString doubleToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString s = QString::number(value, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    // Rewrites the exponent to a short form, dropping the plus sign and leading zeros: 1e+20
    // becomes 1E20 and 1e-07 becomes 1E-7. textToDouble() reads this form back.
    if (e >= 0) {
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        bool negExp = exp.startsWith(QLatin1Char('-'));
        if (exp.startsWith(QLatin1Char('+')) || negExp)
            exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
            exp.remove(0, 1);
        s = mant + QLatin1Char('E') + (negExp ? QStringLiteral("-") : QString()) + exp;
    }
    s.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
    return s;
}

namespace {
// Day zero of the date numbers. 1899-12-31 is 1 and 2000-01-01 is 36526; dates written and read
// must use this same day.
const QDate &epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}
} // namespace

double dateFromYmd(int year, int month, int day)
{
    const QDate d(year, month, day);
    if (!d.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return double(epoch().daysTo(d));
}

bool ymdFromDate(double days, int &year, int &month, int &day)
{
    // Rejects NaN, infinity and numbers beyond three million days either way before the cast to
    // qint64. The output arguments are left unchanged when false is returned.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return false;
    const QDate d = epoch().addDays(qint64(std::floor(days)));
    if (!d.isValid())
        return false;
    d.getDate(&year, &month, &day);
    return true;
}

// Accepts a date, a date and a time after a blank, or a time alone. It sets days only on success;
// a time alone counts from day zero, so "06:00" gives 0.25.
bool textToDate(const QString &text, double &days)
{
    const FormatSettings &fs = formatSettings();
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    QString datePart = t, timePart;
    const qsizetype sp = t.indexOf(QLatin1Char(' '));
    if (sp >= 0) {
        datePart = t.left(sp);
        timePart = t.mid(sp + 1).trimmed();
    }
    double result = 0;
    const QStringList parts = datePart.split(fs.dateSeparator);
    if (parts.size() == 3) {
        // Order of day, month and year as in the short date format.
        const QString f = fs.shortDateFormat;
        // The positions of d, M and y in the format give the order of the three parts. With
        // "M/d/yyyy" they are 2, 0 and 4, which sort to month, day, year.
        const qsizetype pd = f.indexOf(QLatin1Char('d')), pm = f.indexOf(QLatin1Char('M')),
                        py = f.indexOf(QLatin1Char('y'));
        std::vector<std::pair<qsizetype, char>> order{{pd, 'd'}, {pm, 'm'}, {py, 'y'}};
        std::sort(order.begin(), order.end());
        int d = 0, m = 0, y = 0;
        for (int k = 0; k < 3; ++k) {
            bool ok = false;
            const QString p = parts[k].trimmed();
            if (p.isEmpty() || p.size() > 4)
                return false;
            const int v = p.toInt(&ok);
            if (!ok)
                return false;
            switch (order[size_t(k)].second) {
            case 'd':
                d = v;
                break;
            case 'm':
                m = v;
                break;
            default:
                y = v;
                // The length of the text decides, not the value: "49" becomes 2049 and "50"
                // becomes 1950, while "0049" stays year 49.
                if (p.size() <= 2)
                    y += (y < 50) ? 2000 : 1900;
                break;
            }
        }
        const QDate qd(y, m, d);
        if (!qd.isValid())
            return false;
        result = double(epoch().daysTo(qd));
    } else if (timePart.isEmpty() && datePart.contains(QLatin1Char(':'))) {
        timePart = datePart;
    } else {
        return false;
    }
    if (!timePart.isEmpty()) {
        const QStringList tp = timePart.split(QLatin1Char(':'));
        // Hours and minutes are required and seconds optional, so "7:30" is read as 7:30:00.
        if (tp.size() < 2 || tp.size() > 3)
            return false;
        int hms[3] = {0, 0, 0};
        for (int k = 0; k < tp.size(); ++k) {
            bool ok = false;
            hms[k] = tp[k].trimmed().toInt(&ok);
            if (!ok)
                return false;
        }
        if (hms[0] > 23 || hms[1] > 59 || hms[2] > 59 || hms[0] < 0 || hms[1] < 0 || hms[2] < 0)
            return false;
        const double frac = (hms[0] * 3600 + hms[1] * 60 + hms[2]) / 86400.0;
        // Before day zero the time is subtracted, so the size of the fraction is the time of day
        // on both sides: 1899-12-29 06:00 is -1.25, and 2000-01-01 18:00 is 36526.75.
        result = result >= 0 ? result + frac : result - frac;
    }
    days = result;
    return true;
}

// Prints the date, and the time only when there is a fraction of a day. A number outside the range
// of ymdFromDate() is printed as a plain number instead of raising.
QString dateToText(double days)
{
    const FormatSettings &fs = formatSettings();
    int y = 0, m = 0, d = 0;
    if (!ymdFromDate(days, y, m, d))
        return doubleToText(days);
    QString s = QDate(y, m, d).toString(fs.shortDateFormat);
    double frac = std::fabs(days - std::trunc(days));
    if (frac > 0) {
        int secs = int(std::lround(frac * 86400.0));
        // Rounding to whole seconds can reach 86400, which addSecs() would wrap to midnight at the
        // start of the same day; the cap prints the last second of the day instead.
        if (secs >= 86400)
            secs = 86399;
        s += QLatin1Char(' ') + QTime(0, 0).addSecs(secs).toString(fs.longTimeFormat);
    }
    return s;
}

} // namespace formula
