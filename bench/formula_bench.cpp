// Evaluations per second of rule texts: compiled once, evaluated with fresh arguments each time (the way the
// examination objects call the parser component). The native variant shows the ratio to plain C++.

#include <vector>

#include <benchmark/benchmark.h>

#include "formula/functionregistry.h"
#include "formula/parser.h"

using namespace formula;

namespace {

void evaluate(benchmark::State &state, const char *text, int argCount)
{
    TEPRegFuncs funcs(nullptr, TEPRegFuncs::Profile::Restricted);
    TExParser parser;
    parser.SetRegFuncs(&funcs);
    parser.SetExpr(QString::fromUtf8(text));
    std::vector<Variant> args(size_t(argCount), Variant(qint32(0)));
    Variant result;
    qint32 i = 0;
    for (auto _ : state) {
        for (int k = 0; k < argCount; ++k)
            args[size_t(k)] = Variant(qint32((i + k) % 6 + 1));
        parser.F(args.data(), argCount, result);
        benchmark::DoNotOptimize(result);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SimpleExpression(benchmark::State &state)
{
    evaluate(state, "%0 + %1 * 2", 2);
}
BENCHMARK(BM_SimpleExpression);

void BM_TypicalRule(benchmark::State &state)
{
    evaluate(state, "IIF((%0+%1+%2)/3 >= 4.5, 1, 0)", 3);
}
BENCHMARK(BM_TypicalRule);

void BM_ScriptWithLoop(benchmark::State &state)
{
    evaluate(state, "s := 0; FOR i := 1 TO 10 DO s := s + %0; RESULT := s", 1);
}
BENCHMARK(BM_ScriptWithLoop);

void BM_NativeTypicalRule(benchmark::State &state)
{
    qint32 i = 0;
    for (auto _ : state) {
        const int a = i % 6 + 1, b = (i + 1) % 6 + 1, c = (i + 2) % 6 + 1;
        int r = (a + b + c) / 3.0 >= 4.5 ? 1 : 0;
        benchmark::DoNotOptimize(r);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NativeTypicalRule);

void BM_CompileTypicalRule(benchmark::State &state)
{
    TEPRegFuncs funcs(nullptr, TEPRegFuncs::Profile::Restricted);
    TExParser parser;
    parser.SetRegFuncs(&funcs);
    int n = 0;
    for (auto _ : state) {
        // A different text each time forces a compile.
        parser.SetExpr(QStringLiteral("IIF((%0+%1+%2)/3 >= 4.5, 1, %1)").arg(n++ % 2));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompileTypicalRule);

} // namespace

BENCHMARK_MAIN();
