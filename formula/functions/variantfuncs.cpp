// Group 5, second part: variant and variant-array functions.

#include <cstring>

#include "formula/functions/builtins.h"
#include "formula/functions/memoryblocks.h"
#include "formula/parsererrors.h"

namespace formula::fn {

namespace {

Variant boolean(bool b)
{
    return typedResult(PT::Boolean, b ? 1 : 0);
}

[[noreturn]] void arrayError(const char *msg)
{
    throw EVariantError(QString::fromLatin1(msg));
}

// Throws unless v holds an array. The reference points at the array reached through v, so it
// should not be used after v is reassigned; fVarArrayRedim takes a copy for that reason.
const VariantArray &requireArray(const Variant &v)
{
    if (!v.isArray())
        arrayError("Variant is not an array");
    return *v.array();
}

// Reads the dimension number from argument 1 of the call. Scripts count dimensions from 1 and the
// bounds vector from 0, so for an array with two dimensions 1 and 2 return 0 and 1, while 0 and 3
// throw.
int dimension(const Call &c, const VariantArray &a)
{
    int dim = c.toInt(1);
    if (dim < 1 || dim > int(a.bounds.size()))
        arrayError("Variant or safe array index out of bounds");
    return dim - 1;
}

// Arguments are low/high pairs followed by the element type, so a valid count is odd and at least
// 3. With 0, 2, 1, 4 and a type, n is 5 and the bounds become 0..2 and 1..4, which makes 12
// elements. A wrong count yields Null, whereas bad bounds throw.
void fVarArrayCreate(const Call &c)
{
    int n = c.count();
    if (n < 3 || n % 2 == 0) {
        c.result(Variant::null());
        return;
    }
    std::vector<ArrayBound> bounds;
    for (int i = 0; i + 1 < n; i += 2) {
        ArrayBound b{c.toInt(i), c.toInt(i + 1)};
        // A high bound one below the low bound is accepted and describes an empty dimension. The
        // difference is taken in 64 bits because two 32-bit bounds can lie further apart than an
        // int can hold.
        if (b.high < b.low - 1 || qint64(b.high) - b.low > 10'000'000)
            arrayError("Variant array bounds error");
        bounds.push_back(b);
    }
    qint64 total = 1;
    for (const auto &b : bounds)
        total *= b.count();
    if (total > 10'000'000)
        arrayError("Variant array bounds error");
    // Only the low 12 bits of the type code are kept, so 0x200C is passed on as 0x00C.
    c.result(Variant::createArray(VarType(c.toInt(n - 1) & 0xFFF), bounds));
}
// Unlike the bound queries, this accepts a Variant that is not an array and answers 0.
void fVarArrayDimCount(const Call &c)
{
    const Variant &v = c.arg(0);
    c.result(Variant(qint32(v.isArray() ? v.array()->bounds.size() : 0)));
}
void fVarArrayHighBound(const Call &c)
{
    const VariantArray &a = requireArray(c.arg(0));
    c.result(Variant(qint32(a.bounds[size_t(dimension(c, a))].high)));
}
void fVarArrayLowBound(const Call &c)
{
    const VariantArray &a = requireArray(c.arg(0));
    c.result(Variant(qint32(a.bounds[size_t(dimension(c, a))].low)));
}
void fVarArrayLock(const Call &c)
{
    requireArray(c.arg(0));
    c.result(Variant(MemoryBlocks::instance().lockArray(c.arg(0))));
}
void fVarArrayUnlock(const Call &c)
{
    requireArray(c.arg(0));
    MemoryBlocks::instance().unlockArray(c.arg(0));
}
// The low bound is 0, so argument i lands in items[i]. Without arguments the bounds are 0..-1, an
// empty array.
void fVarArrayOf(const Call &c)
{
    Variant r = Variant::createArray(VarType::Variant, {{0, c.count() - 1}});
    for (int i = 0; i < c.count(); ++i)
        r.array()->items[size_t(i)] = c.arg(i);
    c.result(r);
}
// Changes the high bound of the last dimension only, by building a new array, copying the
// surviving elements and assigning it back to argument 0. It sets no result.
void fVarArrayRedim(const Call &c)
{
    Variant &v = c.arg(0);
    requireArray(v);
    int high = c.toInt(1);
    const VariantArray old = *v.array();
    std::vector<ArrayBound> bounds = old.bounds;
    if (high < bounds.back().low - 1 || qint64(high) - bounds.back().low > 10'000'000)
        arrayError("Variant array bounds error");
    bounds.back().high = high;
    Variant grown = Variant::createArray(old.elementType, bounds);
    VariantArray *na = grown.array();
    // Copy every element whose indices still exist.
    std::vector<int> idx(bounds.size());
    // The walk starts at the low bound of every dimension and moves like an odometer, with the
    // last index running fastest.
    for (size_t i = 0; i < bounds.size(); ++i)
        idx[i] = old.bounds[i].low;
    // An array without elements has no valid first index, so the walk must not start.
    if (!old.items.empty()) {
        for (;;) {
            // Each offset is computed from the index tuple, since one tuple can sit at different
            // positions in the two arrays. A negative offset means the tuple is outside that
            // array: after shrinking 0..4 to 0..2, indices 3 and 4 are skipped. After growing, the
            // added elements keep what createArray gave them.
            qsizetype from = old.offset(idx), to = na->offset(idx);
            if (from >= 0 && to >= 0)
                na->items[size_t(to)] = old.items[size_t(from)];
            size_t d = idx.size();
            // Advances the last index and carries to the left on overflow. With bounds 0..1 and
            // 0..2, the tuple (0,2) resets its last index to 0 and becomes (1,0).
            while (d > 0) {
                --d;
                if (++idx[d] <= old.bounds[d].high)
                    break;
                idx[d] = old.bounds[d].low;
                // When the first dimension overflows too, every tuple has been visited. The marker
                // is needed because d is also 0 when the first index has merely advanced and the
                // walk must go on.
                if (d == 0) {
                    d = size_t(-1);
                    break;
                }
            }
            if (d == size_t(-1))
                break;
        }
    }
    v = grown;
}
void fVarArrayRef(const Call &c)
{
    c.result(c.arg(0));
}
void fVarAsType(const Call &c)
{
    c.result(c.arg(0).castTo(VarType(c.toInt(1) & 0xFFFF)));
}
// Argument 0 is the destination, argument 1 the source and argument 2 the type code. The
// conversion finishes before the assignment, so the destination keeps its old value if castTo
// throws, and source and destination may be the same variable.
void fVarCast(const Call &c)
{
    Variant v = c.arg(1).castTo(VarType(c.toInt(2) & 0xFFFF));
    c.arg(0) = v;
}
void fVarClear(const Call &c)
{
    c.arg(0) = Variant();
}
void fVarCopy(const Call &c)
{
    Variant v = c.arg(1);
    c.arg(0) = v;
}
void fVarFromDateTime(const Call &c)
{
    c.result(Variant::fromDate(c.arg(0).toDouble()));
}
void fVarIsArray(const Call &c)
{
    c.result(boolean(c.arg(0).isArray()));
}
void fVarIsEmpty(const Call &c)
{
    c.result(boolean(c.arg(0).isEmpty()));
}
void fVarIsNull(const Call &c)
{
    c.result(boolean(c.arg(0).isNull()));
}
void fVarToDateTime(const Call &c)
{
    c.result(Variant::fromDate(c.arg(0).toDate()));
}
void fVarToStr(const Call &c)
{
    c.result(Variant(c.arg(0).toString()));
}
void fVarType(const Call &c)
{
    c.result(typedResult(PT::Word, c.arg(0).typeCode()));
}

// Parameter lists shared by the typed entries below. The first call of variantEntries reads them,
// so it must not happen before the static objects of this file are initialised.
const std::vector<PT> V{PT::Variant}, VI{PT::Variant, PT::Integer};

} // namespace

// Table that ties each script name to its handler, argument count, help text and category, built
// once on the first call. A count of -1 marks the handlers that read c.count() themselves. The
// entries that assign to argument 0, such as VarCast and VarArrayRedim, carry no typed signature.
const std::vector<Entry> &variantEntries()
{
    static const std::vector<Entry> entries = {
        {"VarArrayCreate", fVarArrayCreate, -1, "Creates a Variant array", Cat::VariantCat},
        {"VarArrayDimCount", fVarArrayDimCount, 1, "Returns number of dimensions of a Variant array",
         Cat::VariantCat, Reg::Typed, V, PT::Integer},
        {"VarArrayHighBound", fVarArrayHighBound, 2, "Returns high bound for a dimension in a Variant array",
         Cat::VariantCat, Reg::Typed, VI, PT::Integer},
        {"VarArrayLock", fVarArrayLock, 1, "Locks a Variant array and returns a pointer to the data",
         Cat::VariantCat},
        {"VarArrayLowBound", fVarArrayLowBound, 2, "Returns the low bound of a dimension in a Variant array",
         Cat::VariantCat, Reg::Typed, VI, PT::Integer},
        {"VarArrayOf",
         fVarArrayOf,
         -1,
         "Creates and fills a one-dimensional Variant array",
         Cat::VariantCat,
         Reg::Typed,
         {PT::Array},
         PT::Variant},
        {"VarArrayRedim", fVarArrayRedim, 2, "Resizes a Variant array", Cat::VariantCat},
        {"VarArrayRef", fVarArrayRef, 1, "Returns a reference to the passed Variant array", Cat::VariantCat,
         Reg::Typed, V, PT::Variant},
        {"VarArrayUnlock", fVarArrayUnlock, 1, "Unlocks a Variant array", Cat::VariantCat},
        {"VarAsType",
         fVarAsType,
         2,
         "Converts a variant to specified type",
         Cat::VariantCat,
         Reg::Typed,
         {PT::Variant, PT::Word},
         PT::Variant},
        {"VarCast", fVarCast, 3, "Converts a Variant to a specified type, storing the result in a variable",
         Cat::VariantCat},
        {"VarClear", fVarClear, 1, "Empties a Variant, so that it is unassigned", Cat::VariantCat},
        {"VarCopy", fVarCopy, 2, "Copies a Variant", Cat::VariantCat},
        {"VarFromDateTime", fVarFromDateTime, 1, "Returns a Variant containing a specified data and time",
         Cat::VariantCat, Reg::Typed, V, PT::Variant},
        {"VarIsArray", fVarIsArray, 1, "Indicates whether the specified Variant is an array", Cat::VariantCat,
         Reg::Typed, V, PT::Boolean},
        {"VarIsEmpty", fVarIsEmpty, 1, "Indicates whether the specified Variant is Unassigned",
         Cat::VariantCat, Reg::Typed, V, PT::Boolean},
        {"VarIsNull", fVarIsNull, 1, "Indicates whether the specified Variant is Null", Cat::VariantCat,
         Reg::Typed, V, PT::Boolean},
        {"VarToDateTime", fVarToDateTime, 1, "Converts a specified Variant to a TDateTime value",
         Cat::VariantCat, Reg::Typed, V, PT::Variant},
        {"VarToStr", fVarToStr, 1, "Converts a variant to a string", Cat::VariantCat, Reg::Typed, V,
         PT::String},
        {"VarType", fVarType, 1, "Returns the type code of a specified Variant", Cat::VariantCat, Reg::Typed,
         V, PT::Word},
    };
    return entries;
}

} // namespace formula::fn
