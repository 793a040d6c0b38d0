// libFuzzer target: any text must compile and evaluate to a value or one of the interpreter's errors, never
// crash, hang or leak. Rule texts from outside run under the restricted profile; the full profile (without
// file and system functions) is compiled and checked only, since its scripts may loop without limit.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "formula/functionregistry.h"
#include "formula/parser.h"
#include "formula/parsererrors.h"

using namespace formula;

namespace {

struct Registries
{
    Registries() : restricted(nullptr, TEPRegFuncs::Profile::Restricted), full(nullptr)
    {
        full.SetFileFuncs(false);
        full.SetSystemFuncs(false);
        full.SetDBFuncs(false);
    }
    TEPRegFuncs restricted;
    TEPRegFuncs full;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Registries *regs = new Registries; // lives for the whole fuzzing run
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        TExParser parser;
        parser.SetRegFuncs(&regs->restricted);
        try {
            parser.SetExpr(text);
            const Variant args[3] = {Variant(qint32(4)), Variant(2.5), Variant(QStringLiteral("x"))};
            Variant result;
            parser.F(args, 3, result);
            parser.F(args, 1, result);
        } catch (const Exception &) {
        }
    }
    {
        TExParser parser;
        parser.SetRegFuncs(&regs->full);
        try {
            parser.SetExpr(text);
            parser.Check(true);
        } catch (const Exception &) {
        }
    }
    return 0;
}
