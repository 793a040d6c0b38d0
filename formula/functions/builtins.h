#pragma once

// Catalogue form of the built-in functions: each group lists its entries in registration order; the glue in
// functiongroups.cpp hands them to the function registry. Implementations work on a Call, which gives the
// evaluated argument cells (writable: a function may write into a variable passed as argument) and the
// result cell.

#include <QString>
#include <vector>

#include "formula/variant.h"

namespace formula::fn {

// Parameter and result types of typed entries, in the registry's order.
enum class PT : quint8 {
    Void,
    Byte,
    Boolean,
    Word,
    SmallInt,
    Integer,
    LongInt,
    Double,
    Extended,
    ParserType,
    Array,
    String,
    Variant,
    WideString
};

enum class Cat : quint8 {
    Arithm,
    Aggregate,
    ExpLog,
    Logical,
    Date,
    Trigonom,
    DBFunc,
    UserDef,
    Custom,
    VariantCat,
    String,
    Convert,
    File,
    System,
    Internal
};

class Call
{
public:
    Call(Variant *const *args, int count, Variant *dest) : m_args(args), m_count(count), m_dest(dest) {}
    int count() const { return m_count; }
    Variant &arg(int i) const;
    Variant *dest() const { return m_dest; }
    void result(Variant v) const
    {
        if (m_dest)
            *m_dest = std::move(v);
    }
    // Conversions of the typed call: integers rounded ties to even, currency divided by 10000.
    qint32 toInt(int i) const;
    double toFloat(int i) const;
    QString toStr(int i) const;

private:
    Variant *const *m_args;
    int m_count;
    Variant *m_dest;
};

using Impl = void (*)(const Call &);

enum class Reg : quint8 {
    AddFunc,       // raw, a duplicate name is skipped
    AddFuncObject, // raw, a duplicate name is an error
    Typed          // typed entry with parameter and result types
};

struct Entry
{
    const char *name;
    Impl impl;
    int argCnt; // -1: any number
    const char *descr;
    Cat cat;
    Reg reg = Reg::AddFuncObject;
    std::vector<PT> params = {}; // typed entries: {Void} none, {Array} open array
    PT result = PT::Void;
};

// Longest text a function may make; longer ones end the evaluation with "Out of memory" instead of taking the
// process down.
constexpr qint64 maxTextLength = 16 * 1024 * 1024;
void checkTextLength(qint64 length);
// After a call: the result and every argument written back stay within maxTextLength.
void checkTextLengths(const Call &call);

// Typed result stores of the registry's call routine, for entries implemented by hand.
Variant typedResult(PT type, qint64 v);

// Group catalogues in registration order (group numbers: 1 date, 2 exponential and logarithm,
// 3 trigonometric, 4 data set, 5 strings and variants, 6 conversion, 7 files, 8 system).
const std::vector<Entry> &dateEntries();
const std::vector<Entry> &expLogEntries();
const std::vector<Entry> &trigEntries();
const std::vector<Entry> &datasetEntries();
const std::vector<Entry> &stringEntries();
const std::vector<Entry> &variantEntries();
const std::vector<Entry> &convertEntries();
const std::vector<Entry> &fileEntries();
const std::vector<Entry> &systemEntries();

// Errors of the run-time library as the script sees them.
[[noreturn]] void raiseConvert(const QString &message);
[[noreturn]] void raiseInvalidOp();
[[noreturn]] void raiseZeroDivide();
[[noreturn]] void raiseOverflow();
// Checks a floating result: NaN is an invalid operation, an infinite result of finite input an overflow.
double checked(double result);

} // namespace formula::fn
