#pragma once

// Calls registered functions the way a compiled call does: argument cells (writable), a result cell that
// starts as the "not computed" byte 0.

#include <vector>

#include <gtest/gtest.h>

#include "formula/functionregistry.h"
#include "formula/operation.h"
#include "formula/parsererrors.h"
#include "formula/tests/qstringprint.h"
#include "formula/variant.h"

namespace formula::test {

class FunctionsTest : public ::testing::Test
{
protected:
    TEPRegFuncs reg;

    // Calls with argument cells the test can inspect afterwards.
    Variant callWith(const char *name, std::vector<Variant> &cells)
    {
        TFuncObj *fo = reg.RegFuncs().Find(QString::fromLatin1(name));
        if (!fo)
            throw std::runtime_error(std::string("not registered: ") + name);
        TParserOperation op;
        for (Variant &c : cells)
            op.Args.push_back(&c);
        op.ArgCnt = int(cells.size());
        op.Arg1 = cells.size() > 0 ? &cells[0] : nullptr;
        op.Arg2 = cells.size() > 1 ? &cells[1] : nullptr;
        op.Arg3 = cells.size() > 2 ? &cells[2] : nullptr;
        Variant result = Variant::fromByte(0);
        op.Dest = &result;
        op.UserFO = fo;
        fo->call(op);
        return result;
    }

    Variant call(const char *name, std::vector<Variant> args = {}) { return callWith(name, args); }

    // For tables: an interpreter error becomes a test failure naming the case instead of ending the test.
    Variant tryCall(const char *name, std::vector<Variant> &cells)
    {
        try {
            return callWith(name, cells);
        } catch (const Exception &e) {
            ADD_FAILURE() << name << " raised " << e.className().toStdString() << ": "
                          << e.message().toStdString();
            return Variant::null();
        }
    }

    QString text(const char *name, std::vector<Variant> args = {})
    {
        return call(name, std::move(args)).toString();
    }
};

inline Variant S(const char *s)
{
    return Variant(QString::fromUtf8(s));
}
inline Variant I(qint32 i)
{
    return Variant(i);
}
inline Variant D(double d)
{
    return Variant(d);
}

} // namespace formula::test
