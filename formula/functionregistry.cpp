/*
 * Keeps a catalogue of functions that expressions can call by name, sorted without regard to case,
 * and adapts each call to the kind of callable behind it. A raw callable gets the parser operation
 * as it is, while a typed one is reached through a wrapper that converts the arguments into slots,
 * runs it and narrows the result to the declared type. The list owns the function objects, and
 * their links must be dropped when an implementation goes away, so that compiled expressions do
 * not keep using it. The registry on top loads the built-in groups its profile allows and lets
 * event functions lend their function object to the list while they are registered.
 */
#include "formula/functionregistry.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

#include "formula/evalsupport.h"
#include "formula/exprlink.h"
#include "formula/formuladialogs.h"

namespace formula {

namespace {

// Accepts ASCII letters, the underscore and codes 192 to 255, the accented Latin-1 range. Letters
// of other scripts, such as Cyrillic, are refused.
bool isIdentStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || (u >= 192 && u <= 255);
}

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

// This is the sort order of the function list. Search, insertion and sorting must all use it, or
// the binary search would miss names that are present.
int compareNames(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

[[noreturn]] void duplicate(const QString &name)
{
    throw EBadName(QStringLiteral("Duplicated identifier. Registered function: ") + name);
}

// Turns a name into a stem to which a number can be appended. Characters other than ASCII letters,
// digits and the underscore are dropped, and the prefix is added when nothing is left or a digit
// comes first: with the prefix "FuncObj", "2nd-x" becomes "FuncObj2ndx".
QString cleanStem(const QString &name, const QString &fallbackPrefix)
{
    QString s;
    for (QChar c : name)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_'))
            s += c;
    if (s.isEmpty() || s.at(0).isDigit())
        s = fallbackPrefix + s;
    return s;
}

// Rounds to the nearest integer before converting. With the default floating-point rounding mode a
// half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
qint32 toNativeInt(const Variant &v)
{
    switch (v.type()) {
    case VarType::Single:
    case VarType::Double: {
        const double r = std::nearbyint(v.rawDouble());
        // The range test is written as a negation so that NaN, for which both comparisons are
        // false, takes the error path too.
        if (!(r >= -2147483648.0 && r <= 2147483647.0))
            return v.toInt(); // raises the overflow error
        return qint32(r);
    }
    case VarType::Currency:
        // Currency is held as an integer scaled by 10000: a raw 25000 is 2.5 and so rounds to 2.
        return Variant(std::nearbyint(double(v.rawInt64()) / 10000.0)).toInt();
    default:
        return v.toInt();
    }
}

} // namespace

// ---- TypedCall ----

qint32 TypedCall::intArg(int i) const
{
    const Slot &c = m_slots[i];
    // A slot already converted by callTyped is read directly. Any other kind is converted from the
    // original value on each request.
    return c.kind == 'i' ? c.i : toNativeInt(*c.v);
}

double TypedCall::floatArg(int i) const
{
    const Slot &c = m_slots[i];
    return c.kind == 'd' ? c.d : c.v->toDouble();
}

// Converts at the first request and keeps the text in the slot, so the reference stays good only
// while the slots of this call exist. Changing the kind loses nothing: a later intArg or floatArg
// converts from the original value again.
const QString &TypedCall::stringArg(int i) const
{
    Slot &c = m_slots[i];
    if (c.kind != 's') {
        c.s = c.v->toString();
        c.kind = 's';
    }
    return c.s;
}

// Gives the value itself, not a copy. In a call through callTyped a write therefore reaches the
// operation's own argument, but in an open-array call it reaches only the temporary copy.
Variant &TypedCall::valueArg(int i) const
{
    return *m_slots[i].v;
}

const Variant &TypedCall::scriptObject() const
{
    // The shared empty value is static so that a reference can be returned even when the call has
    // no script object.
    static const Variant none;
    return m_op && m_op->ForObject ? *m_op->ForObject : none;
}

// ---- TFuncObj ----

TFuncObj::TFuncObj(const QString &name, int argCnt, const QString &descr, TFuncCategory cat)
    : Descr(descr), FuncCategory(cat), ArgCnt(argCnt), m_name(name), m_link(std::make_unique<TExprLink>(this))
{
    // The link asks for the name each time instead of storing it, so a rename needs no update
    // there.
    m_link->NameOf = [this] { return m_name; };
}

TFuncObj::~TFuncObj() = default;

// Renames in place. A name that differs only in case counts as the same, so changing "Sin" to
// "SIN" returns early and keeps the old spelling. A clash is detected before anything changes,
// which leaves the function intact when the error is raised.
void TFuncObj::SetFuncName(const QString &name)
{
    if (compareNames(name, m_name) == 0)
        return;
    if (m_owner && m_owner->Find(name))
        duplicate(name);
    // The new name may belong at another position, so the list has to be sorted again before the
    // next lookup.
    m_name = name;
    if (m_owner)
        m_owner->resort();
    m_link->RemoveExtLinks();
}

// Custom functions have no declared types, so each argument within ArgCnt, or any argument when
// ArgCnt is -1, is reported as typeParserType. For typed functions an index past the declared list
// gives typeVoid; an open array reports typeArray for index 0 and typeVoid for index 1.
TEPTypesType TFuncObj::GetParamType(int index) const
{
    if (m_type == ftCustom || m_type == ftCustomOfObj)
        return (ArgCnt == -1 || index < ArgCnt) ? typeParserType : typeVoid;
    if (index >= 0 && index < int(m_paramTypes.size()) &&
        !(m_paramTypes.size() == 1 && m_paramTypes[0] == typeVoid))
        return m_paramTypes[size_t(index)];
    return typeVoid;
}

bool TFuncObj::IsImplemented() const
{
    return m_hasImpl && AFunc;
}

// Drops the links first, while the old callable still exists, then clears what describes it. Name,
// description, category and group survive, so the entry stays in the list as a function without an
// implementation.
void TFuncObj::ResetImplementation()
{
    m_link->RemoveLinks();
    m_paramTypes.clear();
    m_typed = nullptr;
    m_type = ftCustom;
    AFunc = nullptr;
    AFuncCls = nullptr;
    OfClass = nullptr;
    ArgCnt = 0;
    m_hasImpl = false;
    m_kind = 0;
}

// Replaces the implementation with a typed one. The old one is cleared before the types are
// checked, so a null callable or a refused signature leaves the function unimplemented;
// AddRTFunction relies on the exception to remove its new entry.
void TFuncObj::SetTypedImplementation(TTypedFunc func, void *obj, const TEPFuncParamsType &args,
                                      TEPTypesType resType, int kind)
{
    ResetImplementation();
    if (!func)
        return;
    const bool openArray = args.size() == 1 && args[0] == typeArray;
    const bool none = args.empty() || (args.size() == 1 && args[0] == typeVoid);
    // typeVoid and typeArray describe a whole parameter list and may only stand alone.
    if (args.size() > 1)
        for (TEPTypesType t : args)
            if (t == typeVoid || t == typeArray)
                throw EMathParserError(QStringLiteral("Invalid parameter types in registered function: ") +
                                       m_name);
    if (resType == typeArray)
        throw EMathParserError(QStringLiteral("Invalid result type in registered function: ") + m_name);
    // For example, {typeArray} gives -1 for any number of arguments, an empty list or {typeVoid}
    // gives 0, and {typeDouble, typeString} gives 2.
    ArgCnt = openArray ? -1 : (none ? 0 : int(args.size()));
    m_kind = kind;
    if (kind == 0)
        m_type = obj ? ftStdFuncOfObj : ftStdFunc;
    else
        m_type = obj ? ftClassMemberOfObj : ftClassMember;
    OfClass = obj;
    m_paramTypes = none ? TEPFuncParamsType{} : args;
    m_resultType = resType;
    m_typed = std::move(func);
    // The wrappers capture this, so the function object must keep its address. The list holds it
    // by pointer, which lets sorting and ownership transfers happen without moving it.
    if (openArray)
        AFunc = [this](TParserOperation &op) { callOpenArray(op); };
    else
        AFunc = [this](TParserOperation &op) { callTyped(op); };
    m_hasImpl = true;
}

void TFuncObj::SetRawImplementation(TMathFunc func, void *funcCls, int argCnt, bool asMember)
{
    ResetImplementation();
    if (!func)
        return;
    // Must follow the reset, which sets ArgCnt to 0.
    ArgCnt = argCnt;
    if (!asMember) {
        m_type = funcCls ? ftCustomOfObj : ftCustom;
        AFuncCls = funcCls;
        AFunc = std::move(func);
    } else {
        // Raw class member: the callable finds the script object in op.ForObject itself.
        m_type = ftCustomOfObj;
        AFuncCls = this;
        OfClass = funcCls;
        AFunc = std::move(func);
    }
    m_hasImpl = true;
}

// Converts the returned value to the declared result type and writes it to the destination.
// Without a destination the result is dropped, and typeVoid leaves the destination as it was.
void TFuncObj::storeResult(TParserOperation &op, const Variant &r) const
{
    if (!op.Dest)
        return;
    Variant &d = *op.Dest;
    switch (m_resultType) {
    case typeVoid:
        break;
    case typeBoolean:
        if (r.type() == VarType::Boolean)
            d = Variant(qint32(r.rawBool() ? 1 : 0));
        else
            d = Variant(qint32(r.toInt64() & 0xFF));
        break;
    case typeByte:
        // Values outside the byte range wrap instead of raising an error: 300 becomes 44.
        d = Variant(qint32(r.toInt64() & 0xFF));
        break;
    case typeWord:
    case typeSmallInt:
        d = Variant(qint32(r.toInt64() & 0xFFFF));
        break;
    case typeInteger:
    case typeLongInt:
        // Keeps the low 32 bits, so 4294967297 becomes 1 and 4294967295 becomes -1.
        d = Variant(qint32(quint32(quint64(r.toInt64()) & 0xFFFFFFFFu)));
        break;
    case typeDouble:
    case typeExtended:
        d = Variant(r.toDouble());
        break;
    case typeString:
    case typeWideString:
        d = Variant(r.toString());
        break;
    default:
        d = r;
        break;
    }
}

// Converts all declared arguments before the call, so a missing or unconvertible argument raises
// before the function has run. Arguments beyond the declared ones are not looked at.
void TFuncObj::callTyped(TParserOperation &op)
{
    const int n = int(m_paramTypes.size());
    QVarLengthArray<TypedCall::Slot, 6> cells(n);
    for (int i = 0; i < n; ++i) {
        // With two declared parameters and one argument, the first is converted and the error is
        // raised at i = 1.
        if (i >= op.ArgCnt)
            throw EFuncParamsError(QStringLiteral("Arguments mismatching ") + m_name);
        Variant *v = op.Args[size_t(i)];
        // The original value is kept beside the converted one, so the function can still read the
        // argument in another form.
        cells[i].v = v;
        switch (m_paramTypes[size_t(i)]) {
        case typeByte:
        case typeBoolean:
        case typeWord:
        case typeSmallInt:
        case typeInteger:
        case typeLongInt:
            cells[i].i = toNativeInt(*v);
            cells[i].kind = 'i';
            break;
        case typeDouble:
        case typeExtended:
            cells[i].d = v->toDouble();
            cells[i].kind = 'd';
            break;
        case typeString:
        case typeWideString:
            cells[i].s = v->toString();
            cells[i].kind = 's';
            break;
        default:
            break;
        }
    }
    TypedCall call;
    call.m_op = &op;
    call.m_slots = cells.data();
    call.m_count = n;
    call.m_kind = m_kind;
    call.m_fixed = OfClass;
    const Variant r = m_typed(call);
    storeResult(op, r);
}

// Passes every argument unconverted, as a copy, so the function cannot alter the operation's
// arguments. Conversion happens only when the function asks for a type.
void TFuncObj::callOpenArray(TParserOperation &op)
{
    std::vector<Variant> values;
    values.reserve(size_t(op.ArgCnt));
    for (int i = 0; i < op.ArgCnt; ++i)
        values.push_back(*op.Args[size_t(i)]);
    QVarLengthArray<TypedCall::Slot, 6> cells(op.ArgCnt);
    // The addresses are taken in a second loop, once the vector has its final size, because growth
    // could move its elements.
    for (int i = 0; i < op.ArgCnt; ++i)
        cells[i].v = &values[size_t(i)];
    TypedCall call;
    call.m_op = &op;
    call.m_slots = cells.data();
    call.m_count = op.ArgCnt;
    call.m_kind = m_kind;
    call.m_fixed = OfClass;
    const Variant r = m_typed(call);
    storeResult(op, r);
}

// ---- TFuncStringList ----

TFuncStringList::TFuncStringList(TEPRegFuncs *registry) : m_registry(registry) {}

TFuncStringList::~TFuncStringList()
{
    // Frees the functions explicitly, since merely destroying the list would skip dropping their
    // links.
    FreeFuncObjs();
}

// Binary search, valid only while the items are in compareNames order. The position found is the
// first name not below the wanted one, so equality still has to be checked.
int TFuncStringList::IndexOf(const QString &name) const
{
    auto it = std::lower_bound(
        m_items.begin(), m_items.end(), name,
        [](const std::unique_ptr<TFuncObj> &f, const QString &n) { return compareNames(f->m_name, n) < 0; });
    if (it != m_items.end() && compareNames((*it)->m_name, name) == 0)
        return int(it - m_items.begin());
    return -1;
}

TFuncObj *TFuncStringList::Find(const QString &name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : m_items[size_t(i)].get();
}

// Places the function at its sorted position without testing for duplicates; callers must have
// ruled those out.
void TFuncStringList::insert(std::unique_ptr<TFuncObj> fo)
{
    fo->m_owner = this;
    auto it = std::lower_bound(
        m_items.begin(), m_items.end(), fo->m_name,
        [](const std::unique_ptr<TFuncObj> &f, const QString &n) { return compareNames(f->m_name, n) < 0; });
    m_items.insert(it, std::move(fo));
}

// Only the owning pointers change places, so function pointers held elsewhere stay valid, but
// indexes do not.
void TFuncStringList::resort()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const std::unique_ptr<TFuncObj> &a, const std::unique_ptr<TFuncObj> &b) {
                         return compareNames(a->m_name, b->m_name) < 0;
                     });
}

// Hands ownership back to the caller and leaves the links alone. The search compares addresses
// without reading through the given pointer, and one that is not in the list gives null.
std::unique_ptr<TFuncObj> TFuncStringList::take(TFuncObj *fo)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() == fo) {
            std::unique_ptr<TFuncObj> p = std::move(*it);
            m_items.erase(it);
            p->m_owner = nullptr;
            return p;
        }
    }
    return nullptr;
}

// Takes over an existing function and, unlike AddFuncObject, resolves a clash by renaming. If
// "Foo" is present the newcomer becomes "Foo1", or "Foo2" when that is taken as well. The new name
// is set before insertion so that the sorted position is right.
TFuncObj *TFuncStringList::Adopt(std::unique_ptr<TFuncObj> fo)
{
    if (!fo)
        return nullptr;
    if (Find(fo->m_name)) {
        const QString stem = cleanStem(fo->m_name, QStringLiteral("FuncObj"));
        int n = 1;
        while (Find(stem + QString::number(n)))
            ++n;
        fo->m_name = stem + QString::number(n);
    }
    TFuncObj *raw = fo.get();
    insert(std::move(fo));
    return raw;
}

// A null callable is allowed: the name is then reserved, and an implementation can be set on the
// returned object, which the list owns.
TFuncObj *TFuncStringList::AddFuncObject(const QString &name, TMathFunc func, int argCnt,
                                         const QString &descr, TFuncCategory cat)
{
    if (Find(name))
        duplicate(name);
    auto fo = std::make_unique<TFuncObj>(name, argCnt, descr, cat);
    // The tag taken here is what RemoveFuncGroup later matches.
    fo->Group = CurrentGroup;
    fo->AFunc = std::move(func);
    fo->m_hasImpl = bool(fo->AFunc);
    TFuncObj *raw = fo.get();
    insert(std::move(fo));
    return raw;
}

bool TFuncStringList::AddFunc(const QString &name, TMathFunc func, int argCnt, const QString &descr,
                              TFuncCategory cat)
{
    if (Find(name))
        return false;
    AddFuncObject(name, std::move(func), argCnt, descr, cat);
    return true;
}

TFuncObj *TFuncStringList::AddRTFunction(const QString &name, TTypedFunc func, void *cls,
                                         const TEPFuncParamsType &args, TEPTypesType resType,
                                         const QString &descr, TFuncCategory cat)
{
    // Stays outside the try block: if the name is a duplicate, the function already registered
    // under it must not be removed.
    TFuncObj *fo = AddFuncObject(name, nullptr, 0, descr, cat);
    try {
        fo->SetTypedImplementation(std::move(func), cls, args, resType, 0);
    } catch (...) {
        RemoveFuncObj(fo);
        throw;
    }
    return fo;
}

void TFuncStringList::RemoveFuncObject(const QString &name)
{
    if (TFuncObj *fo = Find(name))
        RemoveFuncObj(fo);
}

// Takes the function out of the list first and drops its links while it is still alive; it is
// destroyed on return. A pointer that is not in the list has no effect.
void TFuncStringList::RemoveFuncObj(TFuncObj *fo)
{
    std::unique_ptr<TFuncObj> p = take(fo);
    // Expressions compiled against the function recompile on next use.
    if (p)
        p->m_link->RemoveLinks();
}

void TFuncStringList::FreeFuncObjs()
{
    // Each function leaves the list before its links are dropped, and the loop looks at the list
    // afresh each time, so no position is kept across that call.
    while (!m_items.empty()) {
        std::unique_ptr<TFuncObj> p = std::move(m_items.back());
        m_items.pop_back();
        p->m_owner = nullptr;
        p->m_link->RemoveLinks();
    }
}

// ---- groups ----

bool IsPureFuncGroup(int group)
{
    // A group not named here counts as impure and stays off under the restricted profile.
    switch (group) {
    case grpDate:
    case grpExpLog:
    case grpTrigonom:
    case grpStringVariant:
    case grpConvert:
        return true;
    default:
        return false;
    }
}

void AddFuncGroup(TFuncStringList &list, int group)
{
    if (group < grpDate || group > grpSystem)
        return;
    // CurrentGroup stamps the functions added meanwhile, so it is restored on success and on
    // failure alike. Otherwise later registrations would carry this group and vanish when it is
    // disabled.
    const int saved = list.CurrentGroup;
    list.CurrentGroup = group;
    try {
#ifndef FORMULA_NO_BUILTIN_GROUPS
        FillFuncGroup(list, group);
#endif
    } catch (...) {
        list.CurrentGroup = saved;
        throw;
    }
    list.CurrentGroup = saved;
}

void RemoveFuncGroup(TFuncStringList &list, int group)
{
    if (group < grpDate || group > grpSystem)
        return;
    // Runs backwards because a removal shifts the following items down: after removing index 3 the
    // old item 4 sits at 3, and it has already been checked.
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list.At(i)->Group == group)
            list.RemoveFuncObj(list.At(i));
}

// ---- TEPClassAccess defaults ----

qint32 TEPClassAccess::HandleOfException(const Exception &)
{
    return 0;
}

void TEPClassAccess::RaiseHandle(qint32)
{
    throw ESyntaxError(QStringLiteral("Invalid object reference"));
}

// ---- TEPRegFuncs ----

TEPRegFuncs::TEPRegFuncs(QObject *parent, Profile profile)
    : QObject(parent), m_profile(profile), m_funcs(this)
{
    for (bool &g : m_groups)
        g = false;
    // Same order as the catalogue: trigonometric, exp/log, always-present, then the other groups.
    const int order[] = {grpTrigonom,      grpExpLog,  0,       grpDate,  grpDB,
                         grpStringVariant, grpConvert, grpFile, grpSystem};
    for (int g : order) {
        // Zero marks the always-present functions, which load under either profile and set no
        // group flag.
        if (g == 0) {
            AddAlwaysPresentFuncs(m_funcs);
            continue;
        }
        if (m_profile == Profile::Restricted && !IsPureFuncGroup(g))
            continue;
        m_groups[g] = true;
        AddFuncGroup(m_funcs, g);
    }
    if (m_profile == Profile::Full)
        addInternalFuncs();
}

TEPRegFuncs::~TEPRegFuncs()
{
    // Must run while the function list still exists, because detaching an event function takes its
    // object back out of that list.
    FreeEventFuncs();
}

// Ignored under the restricted profile. The pointer is kept but never deleted here, so the caller
// must keep the object alive or set another value first.
void TEPRegFuncs::SetRegClasses(TEPClassAccess *classes)
{
    if (m_profile == Profile::Restricted || classes == m_regClasses)
        return;
    if (m_regClasses)
        if (TFuncObj *fo = m_funcs.Find(QStringLiteral("ExecObjMethod")))
            fo->IntfLink()->RemoveExtLinks();
    m_regClasses = classes;
}

void TEPRegFuncs::checkName(const QString &name)
{
    // The emptiness test comes first, so at(0) is not evaluated for an empty name.
    bool ok = !name.isEmpty() && isIdentStart(name.at(0));
    for (QChar c : name)
        ok = ok && isIdentChar(c);
    if (!ok)
        throw EBadName(QStringLiteral("Invalid identifier name: ") + name);
}

TFuncObj *TEPRegFuncs::AddFunction(const QString &name, TMathFunc func, int argCnt, const QString &descr,
                                   TFuncCategory cat)
{
    checkName(name);
    return m_funcs.AddFuncObject(name, std::move(func), argCnt, descr, cat);
}

TFuncObj *TEPRegFuncs::AddFunctionOfObj(const QString &name, TMathFunc func, void *obj, int argCnt,
                                        const QString &descr, TFuncCategory cat)
{
    checkName(name);
    // Registered without a callable at first, because AddFuncObject has no parameter for the
    // object; the next call sets both together.
    TFuncObj *fo = m_funcs.AddFuncObject(name, nullptr, argCnt, descr, cat);
    fo->SetRawImplementation(std::move(func), obj, argCnt, false);
    return fo;
}

TFuncObj *TEPRegFuncs::AddStdFunction(const QString &name, TTypedFunc func, void *cls,
                                      const TEPFuncParamsType &args, TEPTypesType resType,
                                      const QString &descr, TFuncCategory cat)
{
    checkName(name);
    return m_funcs.AddRTFunction(name, std::move(func), cls, args, resType, descr, cat);
}

void TEPRegFuncs::ClearFunction(const QString &name)
{
    m_funcs.RemoveFuncObject(name);
}

void TEPRegFuncs::ClearAllFunctions()
{
    m_funcs.FreeFuncObjs();
}

bool TEPRegFuncs::GroupEnabled(int group) const
{
    // The range is tested before the array is indexed, so any integer may be passed.
    return group >= grpDate && group <= grpSystem && m_groups[group];
}

// Loads or unloads a group's functions when its state changes. A refusal under the restricted
// profile is silent; GroupEnabled tells whether the change took effect.
void TEPRegFuncs::SetGroupEnabled(int group, bool on)
{
    if (group < grpDate || group > grpSystem || m_groups[group] == on)
        return;
    if (on && m_profile == Profile::Restricted && !IsPureFuncGroup(group))
        return; // texts from outside never reach files, system or data sets
    m_groups[group] = on;
    if (on)
        AddFuncGroup(m_funcs, group);
    else
        RemoveFuncGroup(m_funcs, group);
}

// Registers the object and script functions under grpNone. Their callables read m_regClasses at
// call time, so the class access may be set or replaced after registration; until then the object
// functions raise an error.
void TEPRegFuncs::addInternalFuncs()
{
    const int saved = m_funcs.CurrentGroup;
    m_funcs.CurrentGroup = grpNone;
    AddFunctionOfObj(
        QStringLiteral("CreateObject"),
        [this](TParserOperation &op) {
            if (!m_regClasses)
                throw ESyntaxError(QStringLiteral("Invalid class reference"));
            m_regClasses->CreateObject(op);
        },
        this, -1, QStringLiteral("Creates an object"), fct_Internal);
    AddFunctionOfObj(
        QStringLiteral("ExecObjMethod"),
        [this](TParserOperation &op) {
            if (!m_regClasses)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            m_regClasses->ExecObjMethod(op);
        },
        this, -1, QStringLiteral("Executes an object method"), fct_Internal);
    AddFunctionOfObj(
        QStringLiteral("SetObjProp"),
        [this](TParserOperation &op) {
            if (!m_regClasses)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            m_regClasses->SetObjProp(op);
        },
        this, -1, QStringLiteral("Sets an object property"), fct_Internal);
    AddFunctionOfObj(
        QStringLiteral("ExecScript"), [this](TParserOperation &op) { RunNestedScript(*this, op); }, this, -1,
        QStringLiteral("Executes a script"), fct_System);
    m_funcs.CurrentGroup = saved;
}

// ---- event functions ----

TFuncObj *TEPRegFuncs::CreateEventFuncObj(QObject *owner, const QString &name, const QString &descr,
                                          TFuncCategory cat)
{
    // Checked here because registration goes through Adopt, which would quietly rename a duplicate
    // instead of refusing it.
    if (m_funcs.Find(name))
        duplicate(name);
    auto *ef = new TEPEventFunc(owner);
    // Builds an object name unique among the owner's children, ignoring case. With a registry
    // named "Reg" and the function "Foo" this gives "RegFoo1", then "RegFoo2". Without an owner
    // the number is 1.
    QString stem = objectName() + cleanStem(name, QStringLiteral("EPEventFunc"));
    int n = 1;
    auto taken = [owner](const QString &candidate) {
        if (!owner)
            return false;
        for (QObject *c : owner->children())
            if (c->objectName().compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    while (taken(stem + QString::number(n)))
        ++n;
    ef->setObjectName(stem + QString::number(n));
    // The name is set before registration so that the function enters the list at its final
    // position.
    ef->SetFuncName(name);
    ef->SetFuncDescr(descr);
    ef->SetFuncCategory(cat);
    try {
        ef->SetRegFuncs(this);
    } catch (...) {
        delete ef;
        throw;
    }
    return ef->FuncObj();
}

void TEPRegFuncs::AddEventFunc(TEPEventFunc *func)
{
    if (!func || func->m_regs == this)
        return;
    // Detaching from the former registry returns the function object to m_own, from where it is
    // moved into this list below.
    if (func->m_regs)
        func->m_regs->RemoveEventFunc(func);
    m_eventFuncs.push_back(func);
    func->m_regs = this;
    // Ownership passes to the list, while m_fo keeps pointing to the same object. Adopt may have
    // changed the name, which FuncName then reports.
    func->m_fo = m_funcs.Adopt(std::move(func->m_own));
}

// Reverses AddEventFunc: the function object goes back to the event function, which keeps its name
// and handler and can be registered again. One that is not registered here is left alone.
void TEPRegFuncs::RemoveEventFunc(TEPEventFunc *func)
{
    auto it = std::find(m_eventFuncs.begin(), m_eventFuncs.end(), func);
    if (it == m_eventFuncs.end())
        return;
    m_eventFuncs.erase(it);
    func->m_own = m_funcs.take(func->m_fo);
    if (func->m_own)
        func->m_own->IntfLink()->RemoveExtLinks();
    func->m_regs = nullptr;
}

void TEPRegFuncs::FreeEventFuncs()
{
    while (!m_eventFuncs.empty()) {
        TEPEventFunc *f = m_eventFuncs.back();
        // Detaching clears m_regs, so the destructor that runs next does not try to detach a
        // second time.
        RemoveEventFunc(f);
        delete f;
    }
}

TEPEventFunc::TEPEventFunc(QObject *owner)
    : QObject(owner), m_own(std::make_unique<TFuncObj>(QString(), 0, QString(), fct_Custom))
{
    // Has to be set before configure, which works through m_fo.
    m_fo = m_own.get();
    configure();
}

TEPEventFunc::~TEPEventFunc()
{
    // Without this the registry would keep a pointer to a destroyed event function, and its list a
    // wrapper that captures it.
    if (m_regs)
        m_regs->RemoveEventFunc(this);
}

void TEPEventFunc::configure()
{
    // Any number of arguments; the handler (or the default, which gives 0) computes the value.
    m_fo->SetTypedImplementation(
        [this](TypedCall &c) {
            // The handler is looked up on each call, so SetOnEvaluate can replace it without
            // configuring again.
            if (!m_onEvaluate)
                return Variant(qint32(0));
            // The handler gets copies, so it cannot write back to the arguments.
            std::vector<Variant> args;
            args.reserve(size_t(c.count()));
            for (int i = 0; i < c.count(); ++i)
                args.push_back(c.valueArg(i));
            return m_onEvaluate(args);
        },
        this, {typeArray}, typeParserType, 0);
}

// Moves the event function to another registry, or only detaches it when given null. Passing the
// current registry does nothing.
void TEPEventFunc::SetRegFuncs(TEPRegFuncs *regs)
{
    if (regs == m_regs)
        return;
    if (m_regs)
        m_regs->RemoveEventFunc(this);
    if (regs)
        regs->AddEventFunc(this);
}

QString TEPEventFunc::FuncName() const
{
    return m_fo->FuncName();
}

void TEPEventFunc::SetFuncName(const QString &name)
{
    m_fo->SetFuncName(name);
}

QString TEPEventFunc::FuncDescr() const
{
    return m_fo->Descr;
}

void TEPEventFunc::SetFuncDescr(const QString &descr)
{
    m_fo->Descr = descr;
}

TFuncCategory TEPEventFunc::FuncCategory() const
{
    return m_fo->FuncCategory;
}

void TEPEventFunc::SetFuncCategory(TFuncCategory cat)
{
    m_fo->FuncCategory = cat;
}

void TEPEventFunc::SetOnEvaluate(std::function<Variant(const std::vector<Variant> &)> handler)
{
    m_onEvaluate = std::move(handler);
    m_fo->IntfLink()->RemoveExtLinks();
}

} // namespace formula
