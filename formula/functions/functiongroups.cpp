// Hands the built-in group catalogues to the function registry.

#include "formula/functionregistry.h"
#include "formula/functions/builtins.h"

namespace formula {

namespace {

// Registers each catalogue entry in one of two shapes. A Typed entry gets a parameter type list
// and hands its result back as a return value; the others get a raw function that writes into
// op.Dest.
void addEntries(TFuncStringList &list, const std::vector<fn::Entry> &entries)
{
    for (const fn::Entry &e : entries) {
        const QString name = QString::fromLatin1(e.name);
        const QString descr = QString::fromLatin1(e.descr);
        const auto cat = static_cast<TFuncCategory>(e.cat);
        // The lambdas below capture this copy by value, so they hold no reference to the loop
        // variable once the loop has moved on.
        const fn::Impl impl = e.impl;
        if (e.reg == fn::Reg::Typed) {
            TEPFuncParamsType params;
            for (fn::PT p : e.params)
                params.push_back(static_cast<TEPTypesType>(p));
            list.AddRTFunction(
                name,
                [impl](TypedCall &typed) {
                    TParserOperation &op = typed.operation();
                    Variant result;
                    // The smaller of the two counts wins: with ArgCnt 5 and 3 slots in Args the
                    // function sees 3 arguments.
                    const fn::Call call(op.Args.data(), std::min<int>(op.ArgCnt, int(op.Args.size())),
                                        &result);
                    impl(call);
                    // Runs after impl so that the check sees what impl has written.
                    fn::checkTextLengths(call);
                    return result;
                },
                nullptr, params, static_cast<TEPTypesType>(e.result), descr, cat);
            continue;
        }
        TMathFunc raw = [impl](TParserOperation &op) {
            const fn::Call call(op.Args.data(), std::min<int>(op.ArgCnt, int(op.Args.size())), op.Dest);
            impl(call);
            fn::checkTextLengths(call);
        };
        if (e.reg == fn::Reg::AddFunc)
            list.AddFunc(name, raw, e.argCnt, descr, cat);
        else
            list.AddFuncObject(name, raw, e.argCnt, descr, cat);
    }
}

} // namespace

void FillFuncGroup(TFuncStringList &list, int group)
{
    switch (group) {
    case grpDate:
        addEntries(list, fn::dateEntries());
        break;
    case grpExpLog:
        addEntries(list, fn::expLogEntries());
        break;
    case grpTrigonom:
        addEntries(list, fn::trigEntries());
        break;
    case grpDB:
        addEntries(list, fn::datasetEntries());
        break;
    // This group is made of two catalogues, with the string entries registered before the variant
    // ones.
    case grpStringVariant:
        addEntries(list, fn::stringEntries());
        addEntries(list, fn::variantEntries());
        break;
    case grpConvert:
        addEntries(list, fn::convertEntries());
        break;
    case grpFile:
        addEntries(list, fn::fileEntries());
        break;
    case grpSystem:
        addEntries(list, fn::systemEntries());
        break;
    // An unknown group number adds nothing and raises nothing.
    default:
        break;
    }
}

} // namespace formula
