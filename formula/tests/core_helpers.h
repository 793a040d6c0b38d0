#pragma once

// Small helpers of the language-core tests: evaluate a text in a parser component and describe failures.

#include <memory>
#include <ostream>
#include <vector>

#include "formula/functionregistry.h"
#include "formula/parser.h"
#include "formula/parsererrors.h"
#include "formula/variables.h"
#include "formula/tests/qstringprint.h"
#include "formula/variant.h"

namespace formula::testing {

struct Outcome
{
    bool ok = false;
    Variant value;
    QString errorClass;
    QString message;
    int row = 0;
    int col = 0;
};

inline Outcome run(TCustomParser &p, const QString &text, const std::vector<Variant> &args = {})
{
    Outcome o;
    try {
        p.SetExpr(text);
        o.value = p.F(args);
        o.ok = true;
    } catch (const EMathParserError &e) {
        o.errorClass = e.className();
        o.message = e.message();
        o.row = e.ErrorRow;
        o.col = e.ErrorCol;
    } catch (const Exception &e) {
        o.errorClass = e.className();
        o.message = e.message();
    }
    return o;
}

// A parser component on its own registry (full profile unless asked otherwise).
struct Env
{
    explicit Env(TEPRegFuncs::Profile profile = TEPRegFuncs::Profile::Full)
        : funcs(std::make_unique<TEPRegFuncs>(nullptr, profile)), parser(std::make_unique<TExParser>())
    {
        parser->SetRegFuncs(funcs.get());
    }
    Outcome operator()(const QString &text, const std::vector<Variant> &args = {})
    {
        return run(*parser, text, args);
    }
    std::unique_ptr<TEPRegFuncs> funcs;
    std::unique_ptr<TExParser> parser;
};

} // namespace formula::testing
