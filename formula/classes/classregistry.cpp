/*
 * Lets scripts create objects, call their methods and read or write their properties through
 * integer handles kept in ObjectTable. Classes form a tree under TObject, and a class must be
 * registered after its parent and before its members. Members are owned by their class, and one
 * flat list sorted by name points to them all, so a lookup finds the name first and then picks the
 * class nearest to the object's own. CreateObject, ExecObjMethod and SetObjProp take the target
 * handle from the parser operation, try Qt properties where these apply, then search the
 * registered members and call the match through runMember.
 */
#include "formula/classes/classregistry.h"

#include <QApplication>
#include <QMetaProperty>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

#include "formula/exprlink.h"

namespace formula {

namespace {

// Defines the one order used for the sorted class and member lists. Searching and inserting must
// both use it, because the binary searches miss entries once the two disagree.
int cmpNames(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

[[noreturn]] void syntax(const QString &msg)
{
    throw ESyntaxError(msg);
}

// Delphi-style property names that Qt objects know by another name.
QString qtPropertyAlias(const QObject *obj, const QString &name)
{
    static const std::pair<const char *, const char *> aliases[] = {
        {"Name", "objectName"}, {"Visible", "visible"}, {"Enabled", "enabled"},  {"Hint", "toolTip"},
        {"Text", "plainText"},  {"Checked", "checked"}, {"Interval", "interval"}};
    if (name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
        // Caption depends on the object: a widget that is a window maps it to windowTitle, while a
        // button or label maps it to text.
        auto *w = qobject_cast<const QWidget *>(obj);
        return w && w->isWindow() ? QStringLiteral("windowTitle") : QStringLiteral("text");
    }
    for (auto [from, to] : aliases)
        if (name.compare(QLatin1String(from), Qt::CaseInsensitive) == 0)
            return QLatin1String(to);
    // An empty result tells findQtProperty that the name has no alias.
    return {};
}

int findQtProperty(const QObject *obj, const QString &name)
{
    const QMetaObject *mo = obj->metaObject();
    // Scans by hand because script names ignore case, while the meta-object's own lookup by name
    // is case-sensitive. The index also covers properties inherited from base classes.
    auto lookup = [&](const QString &n) {
        for (int i = 0; i < mo->propertyCount(); ++i)
            if (n.compare(QLatin1String(mo->property(i).name()), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // The name as written goes first, and an alias counts only if the object lacks that property.
    // For example, Text on a QLineEdit finds its text property directly, while on a
    // QPlainTextEdit, which has none, it falls back to plainText.
    int i = lookup(name);
    if (i < 0) {
        QString alias = qtPropertyAlias(obj, name);
        if (!alias.isEmpty())
            i = lookup(alias);
    }
    return i;
}

Variant fromQVariant(const QVariant &q, bool isEnum)
{
    // Enums and flags are handled before the switch, since their own metatype ids may match none
    // of its cases.
    if (isEnum)
        return Variant(qint32(q.toInt()));
    const int id = q.metaType().id();
    switch (id) {
    case QMetaType::Bool:
        // Scripts see booleans as the integers 1 and 0, and writeQtProperty turns any nonzero
        // integer back into true.
        return Variant(qint32(q.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Variant(qint32(q.toLongLong()));
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // A 64-bit integer does not fit the 32-bit script integer, so it travels as a double,
        // which is exact up to 2^53 in magnitude.
        return Variant(q.toDouble());
    case QMetaType::Double:
    case QMetaType::Float:
        return Variant(q.toDouble());
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray:
        return Variant(q.toString());
    default:
        break;
    }
    // Any pointer to a QObject subclass ends up here, because such types have ids of their own
    // that the switch cannot list. The script receives a handle instead of the pointer.
    if (q.metaType().flags() & QMetaType::PointerToQObject)
        return objectRef(q.value<QObject *>());
    // Values without a script counterpart, such as a size or a font, read as null. The property
    // still counts as found.
    return Variant::null();
}

// The result says whether the property exists, not whether its value could be converted. On false,
// out is left untouched and the caller goes on to the registered members.
bool readQtProperty(QObject *obj, const QString &name, Variant &out)
{
    int i = findQtProperty(obj, name);
    if (i < 0)
        return false;
    QMetaProperty p = obj->metaObject()->property(i);
    out = fromQVariant(p.read(obj), p.isEnumType() || p.isFlagType());
    return true;
}

// Returns false only if the object has no such property. True stops SetObjProp from looking for a
// registered member of the same name, even when no value was written.
bool writeQtProperty(QObject *obj, const QString &name, const Variant &v)
{
    int i = findQtProperty(obj, name);
    if (i < 0)
        return false;
    QMetaProperty p = obj->metaObject()->property(i);
    const int id = p.metaType().id();
    QVariant q;
    if (p.isEnumType() || p.isFlagType()) {
        // The enum value is held as a plain integer here and becomes the property's own enum type
        // in the conversion after the switch.
        q = QVariant(v.toInt());
    } else {
        switch (id) {
        case QMetaType::Bool:
            q = QVariant(v.toInt() != 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            q = QVariant(v.toInt());
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Rounds to a whole number in the current rounding mode, which by default sends halves
            // to the even neighbour: 2.5 is written as 2 and 3.5 as 4.
            q = QVariant(qlonglong(std::nearbyint(v.toDouble())));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            q = QVariant(v.toDouble());
            break;
        case QMetaType::QString:
        case QMetaType::QChar:
        case QMetaType::QByteArray:
            q = QVariant(v.toString());
            break;
        default:
            if (p.metaType().flags() & QMetaType::PointerToQObject) {
                // The handle becomes a plain QObject pointer first. The conversion below casts it
                // to the property's pointer type, so an object of an unrelated class fails there
                // and leaves the property unchanged.
                q = QVariant::fromValue(objectArg(v.toInt()));
                break;
            }
            return true; // other kinds: nothing is written, the write counts as done
        }
    }
    // Brings the value to the exact type of the property, for example from int to an unsigned type
    // or an enum. If that fails, the property keeps its old value and the write still counts as
    // handled.
    if (!q.convert(p.metaType()))
        return true;
    p.write(obj, q);
    return true;
}

QObject *findChildNamed(QObject *root, const QString &name)
{
    // Unnamed objects have an empty objectName, so without this test an empty name would match the
    // first unnamed child.
    if (name.isEmpty())
        return nullptr;
    // The search is recursive, so it covers descendants at any depth and not just direct children.
    // The first match in Qt's order wins.
    const auto all = root->findChildren<QObject *>();
    for (QObject *c : all)
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

bool isParserError(const Exception &e)
{
    return dynamic_cast<const EMathParserError *>(&e) != nullptr;
}

// Runs f; every exception outside the EMathParserError family becomes ESyntaxError(message).
template <typename F> void guarded(const QString &message, F &&f)
{
    try {
        f();
    } catch (const Exception &e) {
        // Parser errors pass through with their type and text intact, since a bare throw rethrows
        // the same object. Other errors lose their own text and are reported with the caller's
        // message.
        if (isParserError(e))
            throw;
        syntax(message);
    } catch (const std::exception &) {
        syntax(message);
    }
}

} // namespace

// Turns an object into the integer handle that scripts work with. The constructors registered
// below pass true for owned, because the object was made on behalf of the script.
Variant objectRef(QObject *obj, const RTClass *cls, bool owned)
{
    return Variant(ObjectTable::instance().addObject(obj, cls, owned));
}

QObject *objectArg(qint32 handle)
{
    // Handle 0 is the script's empty reference and gives a null pointer. Other handles go through
    // requireObject.
    if (handle == 0)
        return nullptr;
    return requireObject(handle);
}

// ---- members ----

TEPClassMember::TEPClassMember(Kind kind, QString name, QString descr)
    : MemberDescr(std::move(descr)), m_kind(kind), m_name(std::move(name))
{
}

TEPClassMember::~TEPClassMember() = default;

// Empty until attachMember has linked the member to its class. FindClassMember compares this name
// with the runtime class chain, so it decides which objects can see the member.
QString TEPClassMember::ClsName() const
{
    return m_class ? m_class->ClsName() : QString();
}

// The function object starts without an implementation. The Add functions of the registry set one
// before they attach the member.
TEPClassMethod::TEPClassMethod(Kind kind, const QString &name, const QString &descr)
    : TEPClassMember(kind, name, descr), m_func(std::make_unique<TFuncObj>(name, 0, descr, fct_Internal))
{
}

// Getter and setter objects both exist from the start, even for a property that is read-only or
// write-only. A missing side therefore shows up as an unimplemented function object and not as a
// null pointer.
TEPClassProp::TEPClassProp(const QString &name, const QString &descr)
    : TEPClassMember(Kind::Property, name, descr),
      m_get(std::make_unique<TFuncObj>(name, 0, descr, fct_Internal)),
      m_set(std::make_unique<TFuncObj>(name, 0, descr, fct_Internal))
{
}

// Counts the index arguments only. A setter takes the assigned value as an extra last parameter,
// so for a write-only property with setter parameters (Integer, String) the count is 2 - 1 = 1.
// Zero and the open count -1 are passed on unchanged.
int TEPClassProp::ArgCnt() const
{
    if (IsRead())
        return m_get->ArgCnt;
    if (IsWrite())
        return m_set->ArgCnt > 0 ? m_set->ArgCnt - 1 : m_set->ArgCnt;
    return 0;
}

TEPTypesType TEPClassProp::GetParamType(int index) const
{
    if (IsRead())
        return m_get->GetParamType(index);
    if (IsWrite())
        return m_set->GetParamType(index);
    return typeVoid;
}

TEPTypesType TEPClassProp::ResultType() const
{
    if (IsRead())
        return m_get->ResultType();
    // Without a getter the type comes from the value parameter, which is the setter's last: with
    // two parameters that is index 1. A setter with no fixed parameters has no such entry and
    // reports the general parser type.
    if (IsWrite())
        return m_set->ArgCnt <= 0 ? typeParserType : m_set->GetParamType(m_set->ArgCnt - 1);
    return typeVoid;
}

// ---- classes ----

TEPClass::TEPClass(QString name, const RTClass *rt) : m_name(std::move(name)), m_rt(rt) {}

TEPClass::~TEPClass() = default;

// On success index is the position of the member. On failure it is the place where the name
// belongs, and attachMember inserts there. With the members Create and Free, a search for
// ClassType fails with index 0.
bool TEPClass::FindMember(const QString &name, int &index) const
{
    auto it = std::lower_bound(m_members.begin(), m_members.end(), name, [](const auto &m, const QString &n) {
        return cmpNames(m->MemberName(), n) < 0;
    });
    index = int(it - m_members.begin());
    return it != m_members.end() && cmpNames((*it)->MemberName(), name) == 0;
}

// ---- registry ----

const RTClass *TEPCustomRegClasses::addRTClass(std::unique_ptr<RTClass> cls)
{
    // The plain pointer is taken before the move, which empties cls. The registry owns the runtime
    // class, and its destructor withdraws it from the table.
    const RTClass *raw = cls.get();
    ObjectTable::instance().registerClass(raw);
    m_rtClasses.push_back(std::move(cls));
    return raw;
}

TEPCustomRegClasses::TEPCustomRegClasses(QObject *parent) : QObject(parent)
{
    // The three built-in runtime classes are linked through parent, giving EScriptException,
    // Exception, TObject. FindClassMember walks this chain to find inherited members.
    m_rtObject = std::make_unique<RTClass>();
    m_rtObject->name = QStringLiteral("TObject");
    m_rtObject->make = [] { return new QObject; };
    m_rtObject->qtClasses = {QStringLiteral("QObject")};
    m_rtException = std::make_unique<RTClass>();
    m_rtException->name = QStringLiteral("Exception");
    m_rtException->parent = m_rtObject.get();
    m_rtException->make = [] { return new ExceptionObject(std::make_unique<Exception>(QString())); };
    m_rtException->qtClasses = {QStringLiteral("formula::ExceptionObject")};
    m_rtScriptException = std::make_unique<RTClass>();
    m_rtScriptException->name = QStringLiteral("EScriptException");
    m_rtScriptException->parent = m_rtException.get();
    m_rtScriptException->make = [] {
        return new ExceptionObject(std::make_unique<EScriptException>(QString()));
    };
    ObjectTable::instance().registerClass(m_rtObject.get());
    ObjectTable::instance().registerClass(m_rtException.get());

    // The root is inserted directly because RegisterClassType demands an existing parent. The list
    // is still empty, so its order is not disturbed.
    auto root = std::make_unique<TEPClass>(QStringLiteral("TObject"), m_rtObject.get());
    m_root = root.get();
    m_classes.push_back(std::move(root));
    // Exception has to come before EScriptException, which names it as its parent.
    RegisterClassType(QStringLiteral("Exception"), QStringLiteral("TObject"), m_rtException.get());
    RegisterClassType(QStringLiteral("EScriptException"), QStringLiteral("Exception"),
                      m_rtScriptException.get());

    // TObject
    AddClassConstructor(
        QStringLiteral("TObject"), QStringLiteral("Create"),
        [](TypedCall &c) -> Variant {
            // The handle stands for the class named in the script, which may be a descendant that
            // inherits this constructor. The object is thus built by that class's own make
            // function and not by the one of TObject.
            const RTClass *cls = ObjectTable::instance().classOf(c.scriptObject().toInt());
            // A class without a make function can be referred to in scripts but not created by
            // them.
            if (!cls || !cls->make)
                throw ESyntaxError(QStringLiteral("Invalid class reference"));
            return objectRef(cls->make(), cls, true);
        },
        {typeVoid}, typeLongInt, QStringLiteral("Creates an object"));
    AddClassMethod(
        QStringLiteral("TObject"), QStringLiteral("ClassType"),
        [](TypedCall &c) -> Variant {
            return Variant(ObjectTable::instance().classHandle(
                ObjectTable::instance().classOf(c.scriptObject().toInt())));
        },
        nullptr, {typeVoid}, typeLongInt, QStringLiteral("Returns the class reference"));
    AddClassMethod(
        QStringLiteral("TObject"), QStringLiteral("ClassName"),
        [](TypedCall &c) -> Variant {
            const RTClass *cls = ObjectTable::instance().classOf(c.scriptObject().toInt());
            // The registered name wins. Objects without a runtime class report the class name from
            // their Qt meta-object instead.
            if (cls)
                return Variant(cls->name);
            QObject *o = requireObject(c.scriptObject().toInt());
            return Variant(QString::fromLatin1(o->metaObject()->className()));
        },
        nullptr, {typeVoid}, typeString, QStringLiteral("Returns the class name"));
    AddClassMethod(
        QStringLiteral("TObject"), QStringLiteral("Free"),
        [](TypedCall &c) -> Variant {
            qint32 h = c.scriptObject().toInt();
            // Class references and object handles reach this method as the same kind of integer,
            // so a class has to be ruled out before anything is released.
            if (ObjectTable::instance().isClass(h))
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            ObjectTable::instance().release(h);
            return {};
        },
        nullptr, {typeVoid}, typeVoid, QStringLiteral("Frees the object"));

    // Exception
    auto makeException = [](const TypedCall &c, const QString &message, int help) -> Variant {
        const RTClass *cls = ObjectTable::instance().classOf(c.scriptObject().toInt());
        if (!cls || !cls->make)
            throw ESyntaxError(QStringLiteral("Invalid class reference"));
        // The make function decides which native exception the object holds, so a script that
        // raises it later throws that type. A class whose make function yields something else is
        // rejected here.
        auto *obj = qobject_cast<ExceptionObject *>(cls->make());
        if (!obj)
            throw ESyntaxError(QStringLiteral("Invalid class reference"));
        obj->setMessage(message);
        obj->HelpContext = help;
        return objectRef(obj, cls, true);
    };
    const QString ex = QStringLiteral("Exception");
    AddClassConstructor(
        ex, QStringLiteral("Create"), [=](TypedCall &c) { return makeException(c, c.stringArg(0), 0); },
        {typeString}, typeLongInt, QString());
    AddClassConstructor(
        ex, QStringLiteral("CreateHelp"),
        [=](TypedCall &c) { return makeException(c, c.stringArg(0), c.intArg(1)); },
        {typeString, typeInteger}, typeLongInt, QString());
    // No string resources exist for scripts: a resource number gives an empty message.
    AddClassConstructor(
        ex, QStringLiteral("CreateRes"), [=](TypedCall &c) { return makeException(c, QString(), 0); },
        {typeInteger}, typeLongInt, QString());
    AddClassConstructor(
        ex, QStringLiteral("CreateResHelp"),
        [=](TypedCall &c) { return makeException(c, QString(), c.intArg(1)); }, {typeInteger, typeInteger},
        typeLongInt, QString());
    AddClassProperty(
        ex, QStringLiteral("Message"),
        [](TypedCall &c) { return Variant(scriptSelf<ExceptionObject>(c)->Message()); }, nullptr,
        [](TypedCall &c) {
            // The assigned value is argument 0, because the property has no index arguments.
            // AddClassProperty turns {typeVoid} with a string result into the setter list
            // {typeString}.
            scriptSelf<ExceptionObject>(c)->setMessage(c.stringArg(0));
            return Variant();
        },
        nullptr, {typeVoid}, typeString, QString());
    AddClassProperty(
        ex, QStringLiteral("HelpContext"),
        [](TypedCall &c) { return Variant(qint32(scriptSelf<ExceptionObject>(c)->HelpContext)); }, nullptr,
        [](TypedCall &c) {
            scriptSelf<ExceptionObject>(c)->HelpContext = c.intArg(0);
            return Variant();
        },
        nullptr, {typeVoid}, typeInteger, QString());
}

TEPCustomRegClasses::~TEPCustomRegClasses()
{
    // The flat list holds plain pointers to members owned by the classes, so it is emptied first.
    m_regMembers.clear();
    m_classes.clear();
    ObjectTable &table = ObjectTable::instance();
    // ObjectTable is shared and outlives this body, so it must drop its pointers while the runtime
    // classes still exist. They are destroyed with the fields after the body ends.
    for (const auto &rt : m_rtClasses)
        table.forgetClass(rt.get());
    table.forgetClass(m_rtScriptException.get());
    table.forgetClass(m_rtException.get());
    table.forgetClass(m_rtObject.get());
}

TEPClass *TEPCustomRegClasses::FindEPClass(const QString &name) const
{
    auto it = std::lower_bound(m_classes.begin(), m_classes.end(), name,
                               [](const auto &c, const QString &n) { return cmpNames(c->ClsName(), n) < 0; });
    if (it != m_classes.end() && cmpNames((*it)->ClsName(), name) == 0)
        return it->get();
    return nullptr;
}

// Both checks run before anything is changed, so a duplicate name or an unknown parent leaves the
// registry as it was. An empty parent name means TObject.
void TEPCustomRegClasses::RegisterClassType(const QString &name, const QString &parentName, const RTClass *rt)
{
    if (FindEPClass(name))
        throw EParserError(QStringLiteral("Class already exists: ") + name);
    const QString parent = parentName.isEmpty() ? QStringLiteral("TObject") : parentName;
    TEPClass *par = FindEPClass(parent);
    if (!par)
        throw EParserError(QStringLiteral("Parent class does not exist: ") + parent);
    auto cls = std::make_unique<TEPClass>(name, rt);
    cls->m_parent = par;
    // The parent's list holds plain pointers, while m_classes owns the class. freeClass must
    // therefore remove both entries.
    par->m_children.push_back(cls.get());
    // Inserting at the lower bound keeps the list sorted, which the binary search in FindEPClass
    // depends on.
    auto it = std::lower_bound(m_classes.begin(), m_classes.end(), name,
                               [](const auto &c, const QString &n) { return cmpNames(c->ClsName(), n) < 0; });
    m_classes.insert(it, std::move(cls));
}

// Removes a class together with all its descendants, deepest first, so no class is left with a
// parent that is gone.
void TEPCustomRegClasses::freeClass(TEPClass *cls)
{
    // The loop ends because the inner call takes the child out of this very list. Iterating over
    // the list normally would break when it shrinks.
    while (!cls->m_children.empty())
        freeClass(cls->m_children.front());
    // Members go through ClearClassMember so that the flat list loses its pointers too. That call
    // looks the class up by name, so the class must still be in m_classes at this point.
    while (!cls->m_members.empty())
        ClearClassMember(cls->ClsName(), cls->m_members.back()->MemberName());
    if (cls->m_parent) {
        auto &sib = cls->m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), cls), sib.end());
    }
    // This destroys cls, so it has to be the last step.
    m_classes.erase(
        std::find_if(m_classes.begin(), m_classes.end(), [&](const auto &c) { return c.get() == cls; }));
}

void TEPCustomRegClasses::UnregisterClassType(const QString &name)
{
    TEPClass *cls = FindEPClass(name);
    if (!cls)
        throw EParserError(QStringLiteral("Class does not exist: ") + name);
    if (cls == m_root) // the root stays: every other class hangs on it
        return;
    freeClass(cls);
}

// Null means either that the name is unknown or that the class was registered without a runtime
// class.
const RTClass *TEPCustomRegClasses::GetClass(const QString &name) const
{
    TEPClass *cls = FindEPClass(name);
    return cls ? cls->m_rt : nullptr;
}

// Gives the first of several equal names, or the place where the name would stand. Callers must
// compare the name at that index, which may also be the end of the list.
int TEPCustomRegClasses::lowerBoundRegMember(const QString &name) const
{
    auto it = std::lower_bound(
        m_regMembers.begin(), m_regMembers.end(), name,
        [](const TEPClassMember *m, const QString &n) { return cmpNames(m->MemberName(), n) < 0; });
    return int(it - m_regMembers.begin());
}

void TEPCustomRegClasses::attachMember(const QString &clsName, std::unique_ptr<TEPClassMember> member)
{
    TEPClass *cls = FindEPClass(clsName);
    if (!cls)
        throw EParserError(QStringLiteral("Class does not exist: ") + clsName);
    int idx = 0;
    // A name may occur once per class, but other classes can have the same one. FindClassMember
    // later chooses among them.
    if (cls->FindMember(member->MemberName(), idx))
        throw EParserError(QStringLiteral("A class method with this name already exists: ") +
                           member->MemberName());
    member->m_class = cls;
    TEPClassMember *raw = member.get();
    // Moving the owning pointer leaves the member at its address, so raw stays valid here and when
    // later insertions shift the vector.
    cls->m_members.insert(cls->m_members.begin() + idx, std::move(member));
    // After the members of the same name registered before (first of equal names stays first).
    auto it = std::upper_bound(
        m_regMembers.begin(), m_regMembers.end(), raw->MemberName(),
        [](const QString &n, const TEPClassMember *m) { return cmpNames(n, m->MemberName()) < 0; });
    m_regMembers.insert(it, raw);
}

void TEPCustomRegClasses::AddClassConstructor(const QString &cls, const QString &name, TTypedFunc func,
                                              const TEPFuncParamsType &args, TEPTypesType resType,
                                              const QString &descr)
{
    auto m = std::make_unique<TEPClassMethod>(TEPClassMember::Kind::Constructor, name, descr);
    m->FuncObj()->SetTypedImplementation(std::move(func), nullptr, args, resType, 1);
    attachMember(cls, std::move(m));
}

void TEPCustomRegClasses::AddClassMethod(const QString &cls, const QString &name, TTypedFunc func,
                                         void *funcCls, const TEPFuncParamsType &args, TEPTypesType resType,
                                         const QString &descr)
{
    auto m = std::make_unique<TEPClassMethod>(TEPClassMember::Kind::Method, name, descr);
    m->FuncObj()->SetTypedImplementation(std::move(func), funcCls, args, resType, 2);
    attachMember(cls, std::move(m));
}

void TEPCustomRegClasses::AddClassProperty(const QString &cls, const QString &name, TTypedFunc getter,
                                           void *getterCls, TTypedFunc setter, void *setterCls,
                                           const TEPFuncParamsType &args, TEPTypesType resType,
                                           const QString &descr)
{
    // A missing getter or setter leaves that side unimplemented, and an access to it then ends in
    // the "not readable" or "not writeable" error.
    auto p = std::make_unique<TEPClassProp>(name, descr);
    if (getter)
        p->Getter()->SetTypedImplementation(std::move(getter), getterCls, args, resType, 2);
    if (setter) {
        TEPFuncParamsType setArgs;
        // Builds the setter's parameters from the index arguments plus the value. With a string
        // result, {typeVoid} becomes {typeString} and {typeInteger} becomes {typeInteger,
        // typeString}. A lone typeArray stays as it is, with no separate value parameter.
        if (args.size() == 1 && args[0] == typeArray) {
            setArgs = args;
        } else {
            if (!(args.size() == 1 && args[0] == typeVoid))
                setArgs = args;
            setArgs.push_back(resType);
        }
        p->Setter()->SetTypedImplementation(std::move(setter), setterCls, setArgs, typeVoid, 2);
    }
    attachMember(cls, std::move(p));
}

void TEPCustomRegClasses::AddClassRawMethod(const QString &cls, const QString &name, TMathFunc func,
                                            void *funcCls, int argCnt, const QString &descr)
{
    auto m = std::make_unique<TEPClassMethod>(TEPClassMember::Kind::Method, name, descr);
    m->FuncObj()->SetRawImplementation(std::move(func), funcCls, argCnt, true);
    attachMember(cls, std::move(m));
}

void TEPCustomRegClasses::ClearClassMember(const QString &clsName, const QString &member)
{
    TEPClass *cls = FindEPClass(clsName);
    if (!cls)
        throw EParserError(QStringLiteral("Class does not exist: ") + clsName);
    int idx = 0;
    if (!cls->FindMember(member, idx))
        throw EParserError(QStringLiteral("A class method with this name does not exists: ") + member);
    TEPClassMember *raw = cls->m_members[size_t(idx)].get();
    // The plain pointer leaves the flat list before the next statement destroys the member, or
    // later searches would read freed memory.
    m_regMembers.erase(std::remove(m_regMembers.begin(), m_regMembers.end(), raw), m_regMembers.end());
    cls->m_members.erase(cls->m_members.begin() + idx);
}

// Finds the member nearest to objClass in its parent chain. Type 0 asks for something to read or
// call, 1 for a property to write and 2 for a constructor. Found and func are null when the result
// is false. On true, func may still lack an implementation, so callers test that themselves.
bool TEPCustomRegClasses::FindClassMember(const RTClass *objClass, const QString &memberName, int foundAtIdx,
                                          int type, TEPClassMember *&found, TFuncObj *&func) const
{
    func = nullptr;
    found = nullptr;
    int best = std::numeric_limits<int>::max();
    int i = foundAtIdx;
    // The index found earlier is only a hint: it is used if it still points at the right name,
    // otherwise the name is searched again. The scan below runs forward only, so the hint should
    // be the first of its equal names, as FindRegMember returns it.
    if (i < 0 || i >= int(m_regMembers.size()) ||
        cmpNames(m_regMembers[size_t(i)]->MemberName(), memberName) != 0) {
        i = lowerBoundRegMember(memberName);
        if (i >= int(m_regMembers.size()) || cmpNames(m_regMembers[size_t(i)]->MemberName(), memberName) != 0)
            return false;
    }
    for (; i < int(m_regMembers.size()) && cmpNames(m_regMembers[size_t(i)]->MemberName(), memberName) == 0;
         ++i) {
        TEPClassMember *m = m_regMembers[size_t(i)];
        bool fits = type == 0   ? m->kind() != TEPClassMember::Kind::Constructor
                    : type == 1 ? m->kind() == TEPClassMember::Kind::Property
                                : m->kind() == TEPClassMember::Kind::Constructor;
        if (!fits)
            continue;
        // Counts the steps from the object's class up to the member's class. For Create on
        // EScriptException, the one of Exception has distance 1 and the one of TObject 2, so the
        // one of Exception is chosen.
        int distance = 0;
        const RTClass *c = objClass;
        for (; c; c = c->parent, ++distance)
            if (cmpNames(c->name, m->ClsName()) == 0)
                break;
        // A null c means the member belongs to a class outside the chain. A farther match never
        // replaces a nearer one, which is how a descendant overrides an inherited member.
        if (!c || distance >= best)
            continue;
        best = distance;
        found = m;
        if (distance == 0)
            break;
    }
    if (!found)
        return false;
    if (found->kind() == TEPClassMember::Kind::Property) {
        auto *p = static_cast<TEPClassProp *>(found);
        // Type 2 admits constructors only, so a property gets here with type 0 or 1.
        func = type == 0 ? p->Getter() : p->Setter();
    } else {
        func = static_cast<TEPClassMethod *>(found)->FuncObj();
    }
    return true;
}

// Returns the index of the first member with this name in any class, or -1. The target class plays
// no part, so isConstructor describes that first member only.
int TEPCustomRegClasses::FindRegMember(const QString &memberName, bool &isConstructor) const
{
    int i = lowerBoundRegMember(memberName);
    if (i >= int(m_regMembers.size()) || cmpNames(m_regMembers[size_t(i)]->MemberName(), memberName) != 0) {
        isConstructor = false;
        return -1;
    }
    isConstructor = m_regMembers[size_t(i)]->kind() == TEPClassMember::Kind::Constructor;
    return i;
}

// Tries the host itself, then named components, then the application object and last the
// registered classes. A component therefore hides a class of the same name.
bool TEPCustomRegClasses::ResolveComponent(const QString &path, QObject *host, Variant &ref)
{
    const QString p = path.trimmed();
    if (host &&
        (p.compare(QLatin1String("Self"), Qt::CaseInsensitive) == 0 ||
         (!host->objectName().isEmpty() && p.compare(host->objectName(), Qt::CaseInsensitive) == 0))) {
        ref = objectRef(host);
        return true;
    }
    // Splits at the first dot: Form1.Edit1 has its dot at index 5 and gives module Form1 and name
    // Edit1. A path that starts with a dot is treated as a plain name.
    int dot = int(p.indexOf('.'));
    if (dot > 0) {
        const QString module = p.left(dot), name = p.mid(dot + 1);
        QList<QObject *> tops;
        // Top-level widgets exist only in a QApplication. In a program with a plain
        // QCoreApplication the cast gives null, and just the children of the application object
        // are searched.
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            for (QWidget *w : app->topLevelWidgets())
                tops << w;
        if (QCoreApplication::instance())
            tops << QCoreApplication::instance()->children();
        for (QObject *t : tops)
            if (t->objectName().compare(module, Qt::CaseInsensitive) == 0)
                if (QObject *c = findChildNamed(t, name)) {
                    ref = objectRef(c);
                    return true;
                }
    } else if (host) {
        if (QObject *c = findChildNamed(host, p)) {
            ref = objectRef(c);
            return true;
        }
    }
    if (p.compare(QLatin1String("Application"), Qt::CaseInsensitive) == 0 && QCoreApplication::instance()) {
        ref = objectRef(QCoreApplication::instance(), GetClass(QStringLiteral("TApplication")));
        return true;
    }
    // Yields a handle to the class itself and not to an object, which is what a call such as
    // TObject.Create needs as its target.
    if (const RTClass *cls = GetClass(p)) {
        ref = Variant(ObjectTable::instance().classHandle(cls));
        return true;
    }
    return false;
}

QString TEPCustomRegClasses::classNameOf(const Variant &target) const
{
    // A target that is not an integer cannot be a handle and is looked up as 0.
    qint32 h = target.type() == VarType::Integer ? target.rawInt() : 0;
    if (const RTClass *cls = ObjectTable::instance().classOf(h))
        return cls->name;
    if (QObject *o = ObjectTable::instance().object(h))
        return QString::fromLatin1(o->metaObject()->className());
    return QString();
}

void TEPCustomRegClasses::runMember(TParserOperation &op, TFuncObj *fo, const Variant &target)
{
    if (op.UserLink)
        op.UserLink->AddIntLinkTo(fo->IntfLink());
    // ForObject points at this local copy during the call, so it has to be reset before the
    // function ends.
    Variant targetCell = target;
    // The operation may already belong to an outer call, so its three call fields are saved and
    // put back, both after a normal return and when the member throws.
    TFuncObj *savedFO = op.UserFO;
    PParserFloat savedFor = op.ForObject;
    void *savedOf = op.OfObject;
    op.UserFO = fo;
    op.ForObject = &targetCell;
    op.OfObject = fo->FuncType() == ftCustomOfObj ? fo->AFuncCls : fo->OfClass;
    try {
        fo->call(op);
    } catch (...) {
        op.UserFO = savedFO;
        op.ForObject = savedFor;
        op.OfObject = savedOf;
        throw;
    }
    op.UserFO = savedFO;
    op.ForObject = savedFor;
    op.OfObject = savedOf;
}

namespace {

// The script object of an object-access call: a live handle, or 0 for none.
qint32 targetHandle(const TParserOperation &op)
{
    if (!op.ForObject || op.ForObject->type() != VarType::Integer)
        return 0;
    return op.ForObject->rawInt();
}

} // namespace

void TEPCustomRegClasses::CreateObject(TParserOperation &op)
{
    const qint32 h = targetHandle(op);
    const RTClass *cls = h ? ObjectTable::instance().classOf(h) : nullptr;
    if (!cls)
        syntax(QStringLiteral("Invalid class reference"));
    const QString member = op.UndefFuncName;
    if (member.isEmpty())
        return;
    const Variant target(h);
    const QString full = cls->name + '.' + member;
    // The lookup and the constructor run inside guarded, so a foreign exception thrown by the
    // constructor also reaches the script as a syntax error.
    guarded(QStringLiteral("Invalid class reference"), [&] {
        TEPClassMember *m = nullptr;
        TFuncObj *fo = nullptr;
        if (!FindClassMember(cls, member, op.FoundAtIdx, 2, m, fo))
            syntax(QStringLiteral("Invalid object method: ") + full);
        if (!fo->IsImplemented())
            syntax(QStringLiteral("The object method is not constructor: ") + full);
        // A count of -1 accepts any number of arguments.
        if (m->ArgCnt() != -1 && m->ArgCnt() != op.ArgCnt)
            throw EFuncParamsError(QStringLiteral("Arguments mismatching ") + full);
        runMember(op, fo, target);
    });
}

// Resolves a name on an object in a fixed order: Qt property, registered member, then child
// object. An earlier kind hides a later one of the same name.
void TEPCustomRegClasses::ExecObjMethod(TParserOperation &op)
{
    const qint32 h = targetHandle(op);
    if (!h || !ObjectTable::instance().isLive(h))
        syntax(QStringLiteral("Invalid object reference"));
    const QString member = op.UndefFuncName;
    if (member.isEmpty())
        return;
    const Variant target(h);
    const QString full = classNameOf(target) + '.' + member;
    guarded(QStringLiteral("Invalid object reference"), [&] {
        QObject *obj = ObjectTable::instance().object(h);
        Variant value;
        // Qt properties take no index, so a call with arguments goes straight to the registered
        // members.
        if (obj && op.ArgCnt == 0 && readQtProperty(obj, member, value)) {
            if (op.Dest)
                *op.Dest = value;
            return;
        }
        TEPClassMember *m = nullptr;
        TFuncObj *fo = nullptr;
        const RTClass *cls = ObjectTable::instance().classOf(h);
        if (cls && FindClassMember(cls, member, op.FoundAtIdx, 0, m, fo)) {
            if (!fo->IsImplemented())
                syntax(QStringLiteral("The object property is not readable: ") + full);
            if (m->ArgCnt() != -1 && m->ArgCnt() != op.ArgCnt)
                throw EFuncParamsError(QStringLiteral("Arguments mismatching ") + full);
            runMember(op, fo, target);
            return;
        }
        if (obj) {
            // Lets a script reach a component by name as if it were a field of its owner, and
            // hands it a handle to the child.
            if (QObject *child = findChildNamed(obj, member)) {
                if (op.Dest)
                    *op.Dest = objectRef(child);
                return;
            }
        }
        syntax(QStringLiteral("Invalid object method: ") + full);
    });
}

void TEPCustomRegClasses::SetObjProp(TParserOperation &op)
{
    const qint32 h = targetHandle(op);
    if (!h || !ObjectTable::instance().isLive(h))
        syntax(QStringLiteral("Invalid object reference"));
    const QString member = op.UndefFuncName;
    // With no argument there is no value to assign, so nothing happens.
    if (member.isEmpty() || op.ArgCnt < 1)
        return;
    const Variant target(h);
    const QString full = classNameOf(target) + '.' + member;
    guarded(QStringLiteral("Invalid object reference"), [&] {
        QObject *obj = ObjectTable::instance().object(h);
        // The value is the last argument. Only a plain assignment can go to a Qt property, because
        // an indexed one brings more than one argument.
        if (obj && op.ArgCnt == 1 && writeQtProperty(obj, member, op.arg(op.ArgCnt - 1)))
            return;
        TEPClassMember *m = nullptr;
        TFuncObj *fo = nullptr;
        const RTClass *cls = ObjectTable::instance().classOf(h);
        if (cls && FindClassMember(cls, member, op.FoundAtIdx, 1, m, fo)) {
            if (!fo->IsImplemented())
                syntax(QStringLiteral("The object property is not writeable: ") + full);
            // The member counts index arguments only, while the operation also carries the value.
            // A property with one index thus needs exactly two arguments here.
            if (m->ArgCnt() != -1 && op.ArgCnt != m->ArgCnt() + 1)
                throw EFuncParamsError(QStringLiteral("Arguments mismatching ") + full);
            runMember(op, fo, target);
            return;
        }
        syntax(QStringLiteral("Invalid object method: ") + full);
    });
}

qint32 TEPCustomRegClasses::HandleOfException(const Exception &e)
{
    // Repeated ExceptObject calls in one EXCEPT part get the same object.
    if (m_lastException == &e && ObjectTable::instance().isLive(m_lastExceptionHandle))
        return m_lastExceptionHandle;
    // The script class is found through the exception's own class name. If none is registered, or
    // it does not descend from Exception, the object is presented as a plain Exception.
    const RTClass *cls = GetClass(e.className());
    if (!cls || !cls->inheritsFrom(m_rtException.get()))
        cls = m_rtException.get();
    // The script object gets a copy, because it may be kept longer than the caught exception,
    // which ends with its handler.
    auto *obj = new ExceptionObject(std::unique_ptr<Exception>(e.clone()));
    // Remembers the address of the caught exception and not of the copy, since that address is
    // what the next call compares.
    m_lastException = &e;
    m_lastExceptionHandle = ObjectTable::instance().addObject(obj, cls, true);
    return m_lastExceptionHandle;
}

void TEPCustomRegClasses::RaiseHandle(qint32 handle)
{
    // The cast gives null for an object of another kind, so only exception objects can be raised.
    auto *e = qobject_cast<ExceptionObject *>(ObjectTable::instance().object(handle));
    if (!e)
        syntax(QStringLiteral("Invalid object reference"));
    e->exception().raise();
    syntax(QStringLiteral("Invalid object reference")); // not reached: raise() always throws
}

} // namespace formula
