// Group 4: data set navigation on object references.

#include "formula/classes/objecttable.h"
#include "formula/functions/builtins.h"
#include "formula/functions/scriptdataset.h"

namespace formula::fn {

namespace {

// The data set an argument refers to; none for 0, a stale handle or another kind of object.
ScriptDataset *datasetArg(const Call &c)
{
    // The type is tested before the raw value is used as a handle, so a string or a float yields
    // nullptr just as 0 does.
    const Variant &v = c.arg(0);
    if (v.type() != VarType::Integer || v.rawInt() == 0)
        return nullptr;
    // qobject_cast returns null both for a null pointer and for an object of another class, so the
    // callers need one null test for both cases.
    return qobject_cast<ScriptDataset *>(ObjectTable::instance().object(v.rawInt()));
}

// Like the other navigation functions below, it does nothing when no data set is found and sets no
// result in either case.
void fOpen(const Call &c)
{
    if (auto *d = datasetArg(c))
        d->open();
}
void fClose(const Call &c)
{
    if (auto *d = datasetArg(c))
        d->close();
}
void fFirst(const Call &c)
{
    if (auto *d = datasetArg(c))
        d->first();
}
void fLast(const Call &c)
{
    if (auto *d = datasetArg(c))
        d->last();
}
void fPrior(const Call &c)
{
    if (auto *d = datasetArg(c))
        d->prior();
}
void fNext(const Call &c)
{
    if (auto *d = datasetArg(c))
        d->next();
}
// The state is passed as the integer 1 or 0. Without a data set c.result() is not called at all,
// which differs from answering 0.
void fBof(const Call &c)
{
    if (auto *d = datasetArg(c))
        c.result(Variant(qint32(d->bof() ? 1 : 0)));
}
void fEof(const Call &c)
{
    if (auto *d = datasetArg(c))
        c.result(Variant(qint32(d->eof() ? 1 : 0)));
}

} // namespace

const std::vector<Entry> &datasetEntries()
{
    // Built on the first call and then shared. The number after each function is its argument
    // count, which must cover the argument 0 that datasetArg() reads.
    static const std::vector<Entry> entries = {
        {"DOPEN", fOpen, 1, "Opens a specified dataset", Cat::DBFunc, Reg::AddFunc},
        {"DCLOSE", fClose, 1, "Closes a specified dataset", Cat::DBFunc, Reg::AddFunc},
        {"DFIRST", fFirst, 1, "Goes to the first record in a dataset", Cat::DBFunc, Reg::AddFunc},
        {"DLAST", fLast, 1, "Goes to the last record in a dataset", Cat::DBFunc, Reg::AddFunc},
        {"DPRIOR", fPrior, 1, "Goes to a previous record in a dataset", Cat::DBFunc, Reg::AddFunc},
        {"DNEXT", fNext, 1, "Goes to a next record in a dataset", Cat::DBFunc, Reg::AddFunc},
        {"DBOF", fBof, 1, "Returns True if the cursor is on the first record in a dataset", Cat::DBFunc,
         Reg::AddFunc},
        {"DEOF", fEof, 1, "Returns True if the cursor is on the last record in a dataset", Cat::DBFunc,
         Reg::AddFunc},
    };
    return entries;
}

} // namespace formula::fn
