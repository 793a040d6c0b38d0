/*
 * Registers the stream, list, component, control, application and data set classes that scripts
 * can use, and binds their members to Qt objects. The constructor runs the register steps in
 * order; each defines classes by name and attaches lambdas that turn the script's object handle
 * into a Qt object, act on it and return a Variant. Object arguments and results cross the border
 * as integer handles, resolved through objectArg or requireObject and produced by objectRef. A
 * parent class has to be defined before its children, because defineClass looks the parent up at
 * once. The Screen object is the one instance kept here, created when a script first names it.
 */
#include "formula/classes/vclclasses.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <cstring>

#include "formula/classes/scriptobjects.h"
#include "formula/functions/memoryblocks.h"
#include "formula/functions/scriptdataset.h"
#include "formula/functions/scriptmessages.h"

namespace formula {

namespace {

// The list for calls without arguments is not empty: it holds the single marker typeVoid.
const TEPFuncParamsType none{typeVoid};
const TEPFuncParamsType I{typeInteger}, L{typeLongInt}, S{typeString}, II{typeInteger, typeInteger},
    LL{typeLongInt, typeLongInt}, A{typeArray};

// The result of setters and procedures. It also ends comma expressions such as "f(x), nothing()",
// which lets a lambda discard the result of a call, or run a void one, and still return a Variant
// in one expression.
Variant nothing()
{
    return {};
}

// Hands a flag to scripts as the integer 1 or 0 instead of a Boolean Variant. Find and AsBoolean
// do not use it and return a Variant built from the bool itself.
Variant boolVal(bool b)
{
    return Variant(qint32(b ? 1 : 0));
}

// The screen as a script object.
class ScriptScreen : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

// Turns a handle argument into a widget. A reference without an object comes back as null, and the
// callers give that a meaning: the Parent setter removes the parent, ContainsControl answers
// false.
QWidget *widgetArg(qint32 handle)
{
    QObject *o = objectArg(handle);
    // Only existing objects are tested, so null passes through. The test is also what makes the
    // static_cast below valid, since a QObject that is not a widget must not be treated as one.
    if (o && !o->isWidgetType())
        throw ESyntaxError(QStringLiteral("Invalid object reference"));
    return static_cast<QWidget *>(o);
}

// Constructor of components: Create(Owner); the owner becomes the Qt parent, so the object dies with it.
TTypedFunc componentCreate()
{
    // One function serves as Create for many classes: the class to build is taken from the script
    // object of the call, not from the class under which the constructor was registered.
    return [](TypedCall &c) -> Variant {
        const RTClass *cls = ObjectTable::instance().classOf(c.scriptObject().toInt());
        // Classes defined with a null factory cannot be built this way; the check comes before
        // anything is created, so there is nothing to undo when it raises.
        if (!cls || !cls->make)
            throw ESyntaxError(QStringLiteral("Invalid class reference"));
        QObject *owner = objectArg(c.intArg(0));
        QObject *obj = cls->make();
        if (owner) {
            if (obj->isWidgetType() && owner->isWidgetType()) {
                auto *w = static_cast<QWidget *>(obj);
                // QWidget::setParent with one argument resets the window flags. Passing the
                // widget's own flags keeps a form a separate window when its owner is another
                // form; without them it would be embedded in the owner.
                Qt::WindowFlags flags = w->windowFlags();
                w->setParent(static_cast<QWidget *>(owner), flags);
            } else if (!obj->isWidgetType()) {
                // An object that is not a widget accepts any QObject as parent. A widget whose
                // owner is not a widget reaches neither branch and stays without a parent, because
                // Qt requires the parent of a widget to be a widget.
                obj->setParent(owner);
            }
        }
        // The class is passed along because several script classes share one Qt class: a TImage is
        // a QLabel too, and must not come back as a TLabel. The last argument is true when no Qt
        // parent owns the new object, either because no owner was given or because a widget could
        // not take the one it got.
        return objectRef(obj, cls, owner == nullptr || obj->parent() == nullptr);
    };
}

} // namespace

// The order matters. registerControls builds on TComponent from registerComponents, registerData
// derives TParam and TParams from the collection classes of registerOthers, and it also adds
// constructors to TApplication and TScreen, which registerApplication defines. Moving a step
// before the one that defines its parent classes would make the parent lookup in defineClass run
// too early.
TEPVCLClasses::TEPVCLClasses(QObject *parent) : TEPCustomRegClasses(parent)
{
    registerStreams();
    registerOthers();
    registerLists();
    registerComponents();
    registerControls();
    registerApplication();
    registerData();
    registerControlExtras();
    registerApplicationExtras();
    registerDataExtras();
}

TEPVCLClasses::~TEPVCLClasses() = default;

// Creates the runtime description of a class and registers the class under the same name. A null
// make means that componentCreate refuses to build it; qtClasses lists the Qt class names that
// stand for this script class, and may be empty.
const RTClass *TEPVCLClasses::defineClass(const QString &name, const QString &parent,
                                          std::function<QObject *()> make, QStringList qtClasses)
{
    auto rt = std::make_unique<RTClass>();
    rt->name = name;
    // Looked up by name right now, so the parent must already have been defined when this runs.
    rt->parent = GetClass(parent);
    rt->make = std::move(make);
    rt->qtClasses = std::move(qtClasses);
    // addRTClass takes over ownership and returns the plain pointer, which is needed below because
    // rt is empty after the move.
    const RTClass *raw = addRTClass(std::move(rt));
    RegisterClassType(name, parent, raw);
    return raw;
}

// Answers the name Screen itself, ignoring case and surrounding blanks, so " screen " matches too.
// Other paths go to the base class unchanged.
bool TEPVCLClasses::ResolveComponent(const QString &path, QObject *host, Variant &ref)
{
    if (path.trimmed().compare(QLatin1String("Screen"), Qt::CaseInsensitive) == 0) {
        // Created on first use and kept in m_screen, so later lookups refer to the same object and
        // it goes away together with this instance.
        if (!m_screen)
            m_screen = std::make_unique<ScriptScreen>();
        // No ownership argument is passed here, unlike in the constructors: the object belongs to
        // m_screen.
        ref = objectRef(m_screen.get(), GetClass(QStringLiteral("TScreen")));
        return true;
    }
    return TEPCustomRegClasses::ResolveComponent(path, host, ref);
}

// Members common to streams go on TStream. Read, Write and Seek are registered on TMemoryStream
// first and then forwarded to THandleStream, from which TFileStream inherits, so the last part of
// this method depends on the earlier ones.
void TEPVCLClasses::registerStreams()
{
    defineClass(QStringLiteral("TStream"), QStringLiteral("TObject"), nullptr);
    defineClass(QStringLiteral("THandleStream"), QStringLiteral("TStream"), nullptr);
    defineClass(QStringLiteral("TFileStream"), QStringLiteral("THandleStream"), nullptr);
    // A ScriptStream found without a known script class counts as a memory stream. That is why the
    // constructor of TFileStream names its class explicitly when it creates the reference.
    defineClass(QStringLiteral("TMemoryStream"), QStringLiteral("TStream"), [] { return new ScriptStream; },
                {QStringLiteral("formula::ScriptStream")});

    const QString st = QStringLiteral("TStream");
    // Gets the stream behind the call. The lambdas below take this helper by copy, because they
    // are kept and called long after this method has returned.
    auto self = [](TypedCall &c) { return scriptSelf<ScriptStream>(c); };
    // Positions and sizes are 64-bit; scripts see the low 32 bits and write sign-extended values.
    AddClassProperty(
        st, QStringLiteral("Position"), [=](TypedCall &c) { return Variant(qint32(self(c)->position())); },
        nullptr,
        [=](TypedCall &c) {
            self(c)->setPosition(qint64(c.intArg(0)));
            return nothing();
        },
        nullptr, none, typeLongInt, QString());
    AddClassProperty(
        st, QStringLiteral("Size"), [=](TypedCall &c) { return Variant(qint32(self(c)->size())); }, nullptr,
        [=](TypedCall &c) {
            self(c)->setSize(qint64(c.intArg(0)));
            return nothing();
        },
        nullptr, none, typeLongInt, QString());
    // Buffers are memory blocks of the script memory functions.
    auto readInto = [=](TypedCall &c, bool exact) -> Variant {
        // Shared by ReadBuffer, with exact set, and Read, without it. Argument 0 is the address of
        // the script memory block and argument 1 the number of bytes.
        ScriptStream *s = self(c);
        qint64 count = c.intArg(1);
        // A zero or negative count returns before the memory block or the device is touched, so
        // ReadBuffer with count 0 does nothing and does not raise.
        if (count <= 0)
            return Variant(qint32(0));
        char *p = MemoryBlocks::instance().span(c.intArg(0), count);
        // read may deliver fewer bytes than requested, or -1 on failure. With 4 bytes left and a
        // count of 10, Read returns 4 while ReadBuffer raises; by then the 4 bytes are already in
        // the block and the position has moved.
        qint64 n = s->device()->read(p, count);
        if (exact && n != count)
            throw EScriptException(QStringLiteral("Stream read error"));
        // Reached with -1 only when exact is off; scripts then get 0 instead of a negative count.
        return Variant(qint32(std::max<qint64>(n, 0)));
    };
    // The counterpart of readInto with the same two arguments, shared by WriteBuffer and Write.
    // The bytes go from the memory block to the current position of the stream.
    auto writeFrom = [=](TypedCall &c, bool exact) -> Variant {
        ScriptStream *s = self(c);
        qint64 count = c.intArg(1);
        if (count <= 0)
            return Variant(qint32(0));
        const char *p = MemoryBlocks::instance().span(c.intArg(0), count);
        qint64 n = s->device()->write(p, count);
        // WriteBuffer treats a partial write as an error; Write reports the number of bytes
        // instead, with a failure of -1 turned into 0.
        if (exact && n != count)
            throw EScriptException(QStringLiteral("Stream write error"));
        return Variant(qint32(std::max<qint64>(n, 0)));
    };
    // The comma drops the byte count: ReadBuffer is a procedure for scripts, and a short read
    // shows itself by the exception alone.
    AddClassMethod(
        st, QStringLiteral("ReadBuffer"), [=](TypedCall &c) { return readInto(c, true), nothing(); }, nullptr,
        LL, typeVoid, QString());
    AddClassMethod(
        st, QStringLiteral("WriteBuffer"), [=](TypedCall &c) { return writeFrom(c, true), nothing(); },
        nullptr, LL, typeVoid, QString());
    // Copies bytes from another stream to the current position of this one and returns how many
    // were copied.
    AddClassMethod(
        st, QStringLiteral("CopyFrom"),
        [=](TypedCall &c) -> Variant {
            ScriptStream *s = self(c);
            auto *src = qobject_cast<ScriptStream *>(objectArg(c.intArg(0)));
            if (!src)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            qint64 count = c.intArg(1);
            // Count 0 means the whole source: it is rewound and its full size is used. With
            // another count the copy starts at the current position of the source, so after
            // reading 10 of 100 bytes, a count of 20 copies bytes 10 to 29.
            if (count == 0) {
                src->setPosition(0);
                count = src->size();
            }
            QByteArray data = src->device()->read(count);
            // Checked before anything is written, so a source that is too short leaves the target
            // unchanged, although the source position has moved. A negative count ends here as
            // well, because the empty result of such a read cannot match it.
            if (data.size() != count)
                throw EScriptException(QStringLiteral("Stream read error"));
            s->device()->write(data);
            return Variant(qint32(data.size()));
        },
        nullptr, LL, typeLongInt, QString());

    // Component streaming (form files) does not exist here.
    auto noComponents = [](TypedCall &) -> Variant {
        // The four component methods are registered with this body so that a script using them
        // compiles against a known name and gets a clear message when it makes the call.
        throw EScriptException(QStringLiteral("Component streams are not available"));
    };
    AddClassMethod(st, QStringLiteral("ReadComponent"), noComponents, nullptr, L, typeLongInt, QString());
    AddClassMethod(st, QStringLiteral("ReadComponentRes"), noComponents, nullptr, L, typeLongInt, QString());
    AddClassMethod(st, QStringLiteral("WriteComponent"), noComponents, nullptr, L, typeVoid, QString());
    AddClassMethod(st, QStringLiteral("WriteComponentRes"), noComponents, nullptr, {typeString, typeLongInt},
                   typeVoid, QString());
    // Streams over raw operating-system handles are not offered: scripts open files with TFileStream.
    AddClassConstructor(
        QStringLiteral("THandleStream"), QStringLiteral("Create"),
        [](TypedCall &) -> Variant {
            throw EScriptException(QStringLiteral("Handle streams are not available; use TFileStream"));
        },
        I, typeLongInt, QString());

    for (const QString &cls : {QStringLiteral("TMemoryStream")}) {
        AddClassMethod(
            cls, QStringLiteral("Read"), [=](TypedCall &c) { return readInto(c, false); }, nullptr, LL,
            typeLongInt, QString());
        AddClassMethod(
            cls, QStringLiteral("Write"), [=](TypedCall &c) { return writeFrom(c, false); }, nullptr, LL,
            typeLongInt, QString());
        AddClassMethod(
            cls, QStringLiteral("Seek"),
            [=](TypedCall &c) -> Variant {
                ScriptStream *s = self(c);
                // The second argument is a 16-bit word, so higher bits are dropped. 1 counts from
                // the current position, 2 from the end, and other values from the start.
                int origin = c.intArg(1) & 0xFFFF;
                qint64 base = origin == 1 ? s->position() : origin == 2 ? s->size() : 0;
                // The offset may be negative: in a stream of 100 bytes, Seek(-10, 2) asks for
                // position 90. The result is read back from the stream rather than taken from this
                // sum, so it is the position the stream really has.
                s->setPosition(base + c.intArg(0));
                return Variant(qint32(s->position()));
            },
            nullptr, {typeLongInt, typeWord}, typeLongInt, QString());
    }
    const QString ms = QStringLiteral("TMemoryStream");
    AddClassMethod(
        ms, QStringLiteral("Clear"),
        [=](TypedCall &c) {
            self(c)->setSize(0);
            return nothing();
        },
        nullptr, none, typeVoid, QString());
    AddClassMethod(
        ms, QStringLiteral("SetSize"),
        [=](TypedCall &c) {
            self(c)->setSize(c.intArg(0));
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassMethod(
        ms, QStringLiteral("LoadFromFile"),
        [=](TypedCall &c) {
            // The file is opened before the stream is emptied, so a file that cannot be opened
            // leaves the old contents in place.
            QFile f(c.stringArg(0));
            if (!f.open(QIODevice::ReadOnly))
                throw EScriptException(QStringLiteral("Cannot open file \"%1\"").arg(c.stringArg(0)));
            ScriptStream *s = self(c);
            s->setSize(0);
            s->device()->write(f.readAll());
            // Writing leaves the position behind the last byte. It goes back to 0 so that the
            // script's first read starts at the first loaded byte.
            s->setPosition(0);
            return nothing();
        },
        nullptr, S, typeVoid, QString());
    // Saves the full contents whatever the current position is, because the bytes come from
    // memory() and not from a read on the device. An existing file is truncated first.
    AddClassMethod(
        ms, QStringLiteral("SaveToFile"),
        [=](TypedCall &c) {
            QFile f(c.stringArg(0));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw EScriptException(QStringLiteral("Cannot create file \"%1\"").arg(c.stringArg(0)));
            f.write(self(c)->memory());
            return nothing();
        },
        nullptr, S, typeVoid, QString());
    AddClassMethod(
        ms, QStringLiteral("LoadFromStream"),
        [=](TypedCall &c) {
            auto *src = qobject_cast<ScriptStream *>(objectArg(c.intArg(0)));
            if (!src)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            // Rewinding makes the load take the whole source, not just the part after its current
            // position. The source is left at its end, this stream at its start.
            src->setPosition(0);
            ScriptStream *s = self(c);
            s->setSize(0);
            s->device()->write(src->device()->readAll());
            s->setPosition(0);
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassMethod(
        ms, QStringLiteral("SaveToStream"),
        [=](TypedCall &c) {
            auto *dst = qobject_cast<ScriptStream *>(objectArg(c.intArg(0)));
            if (!dst)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            // The target is neither emptied nor rewound: the full contents go in at its current
            // position. Saving a 10-byte stream twice into an empty target therefore gives 20
            // bytes.
            dst->device()->write(self(c)->memory());
            return nothing();
        },
        nullptr, L, typeVoid, QString());

    // Memory: a copy of the stream's bytes in a script memory block (the stream itself is not reachable
    // through addresses).
    AddClassProperty(
        ms, QStringLiteral("Memory"),
        [=](TypedCall &c) {
            const QByteArray &data = self(c)->memory();
            // Each read of the property allocates a new block, so a script that needs the address
            // more than once should keep it in a variable. Changes made in the block do not reach
            // the stream.
            qint32 block = MemoryBlocks::instance().alloc(data.size());
            // Block 0 means that there is no block; the copy is skipped and the script receives 0.
            if (block)
                std::memcpy(MemoryBlocks::instance().span(block, data.size()), data.constData(),
                            size_t(data.size()));
            return Variant(block);
        },
        nullptr, nullptr, nullptr, none, typeLongInt, QString());
    AddClassConstructor(
        QStringLiteral("TFileStream"), QStringLiteral("Create"),
        [](TypedCall &c) -> Variant {
            // Held by a unique_ptr until the file is open, so that the stream is deleted when the
            // exception below is thrown.
            auto s = std::make_unique<ScriptStream>();
            // The open mode is declared as a 16-bit word, so the high half of the integer is
            // masked off before it is used.
            if (!s->openFile(c.stringArg(0), c.intArg(1) & 0xFFFF))
                throw EScriptException(QStringLiteral("Cannot open file \"%1\"").arg(c.stringArg(0)));
            // Taken from the call so that the object is known as TFileStream. Without it the Qt
            // class name would lead to TMemoryStream.
            const RTClass *cls = ObjectTable::instance().classOf(c.scriptObject().toInt());
            // release gives up the local ownership at the moment the reference is made; the true
            // marks an object without a Qt parent.
            return objectRef(s.release(), cls, true);
        },
        {typeString, typeWord}, typeLongInt, QString());
    // File streams share the reading and writing members.
    for (const QString &name : {QStringLiteral("Read"), QStringLiteral("Write"), QStringLiteral("Seek")}) {
        TEPClassMember *m = nullptr;
        TFuncObj *fo = nullptr;
        // Finds the member registered on TMemoryStream above, so this loop has to stay behind
        // those registrations. Its body fits file streams as well, since both kinds are
        // ScriptStream objects and it reaches them through the same helper.
        if (FindClassMember(GetClass(ms), name, -1, 0, m, fo)) {
            TEPFuncParamsType params;
            // The parameter types are copied from the found function, which keeps the two
            // signatures equal if the original one is changed.
            for (int i = 0; i < fo->ArgCnt; ++i)
                params.push_back(fo->GetParamType(i));
            // Only the pointer is captured. The function object stays with the member of
            // TMemoryStream, which therefore has to live as long as the forwarding lambda.
            TFuncObj *shared = fo;
            AddClassMethod(
                QStringLiteral("THandleStream"), name,
                [shared](TypedCall &c) -> Variant {
                    Variant r;
                    TParserOperation &op = c.operation();
                    PParserFloat saved = op.Dest;
                    // The inner function writes its result to op.Dest. Pointing that at a local
                    // value lets the wrapper return the result in the usual way, so it is stored
                    // once, by the outer call.
                    op.Dest = &r;
                    // The operation outlives this call, so its destination must be restored on
                    // both paths. Left unrestored after an exception, op.Dest would point to r,
                    // which no longer exists.
                    try {
                        shared->call(op);
                    } catch (...) {
                        op.Dest = saved;
                        throw;
                    }
                    op.Dest = saved;
                    return r;
                },
                nullptr, params, typeLongInt, QString());
        }
    }
    // Reads as 0 and has no setter: scripts can name the property but get no operating-system
    // handle from it.
    AddClassProperty(
        QStringLiteral("THandleStream"), QStringLiteral("Handle"),
        [](TypedCall &) { return Variant(qint32(0)); }, nullptr, nullptr, nullptr, none, typeInteger,
        QString());
}

// The two collection classes have no factory and no members in this method. They exist as parents
// for TParam and TParams, which registerData defines later.
void TEPVCLClasses::registerOthers()
{
    registerGraphics();
    defineClass(QStringLiteral("TCollectionItem"), QStringLiteral("TObject"), nullptr);
    defineClass(QStringLiteral("TCollection"), QStringLiteral("TObject"), nullptr);
}

// Registers TList over plain integer handles and the string lists over parallel lists of strings
// and handles. Neither kind owns the objects it refers to: removing an entry does not delete an
// object.
void TEPVCLClasses::registerLists()
{
    defineClass(QStringLiteral("TList"), QStringLiteral("TObject"), [] { return new ScriptList; },
                {QStringLiteral("formula::ScriptList")});
    const QString tl = QStringLiteral("TList");
    auto list = [](TypedCall &c) { return scriptSelf<ScriptList>(c); };
    AddClassMethod(
        tl, QStringLiteral("Add"),
        [=](TypedCall &c) {
            auto *l = list(c);
            l->items.append(c.intArg(0));
            // The result is the index of the new entry, so the first Add on an empty list returns
            // 0.
            return Variant(qint32(l->items.size() - 1));
        },
        nullptr, L, typeInteger, QString());
    AddClassMethod(
        tl, QStringLiteral("Clear"),
        [=](TypedCall &c) {
            list(c)->items.clear();
            return nothing();
        },
        nullptr, none, typeVoid, QString());
    AddClassMethod(
        tl, QStringLiteral("Delete"),
        [=](TypedCall &c) {
            auto *l = list(c);
            // QList checks its range only by assertion, so the members that take an index from the
            // script send it through checkIndex before they use it.
            l->checkIndex(c.intArg(0));
            l->items.removeAt(c.intArg(0));
            return nothing();
        },
        nullptr, I, typeVoid, QString());
    AddClassMethod(
        tl, QStringLiteral("Exchange"),
        [=](TypedCall &c) {
            auto *l = list(c);
            // Both indexes are checked before the swap, so one bad index leaves the list as it
            // was.
            l->checkIndex(c.intArg(0));
            l->checkIndex(c.intArg(1));
            l->items.swapItemsAt(c.intArg(0), c.intArg(1));
            return nothing();
        },
        nullptr, II, typeVoid, QString());
    // Changes nothing, since QList grows on demand. It returns the list itself, which allows calls
    // to be chained.
    AddClassMethod(
        tl, QStringLiteral("Expand"), [=](TypedCall &c) { return objectRef(list(c)); }, nullptr, none,
        typeLongInt, QString());
    AddClassMethod(
        tl, QStringLiteral("Extract"),
        [=](TypedCall &c) {
            auto *l = list(c);
            // Extract removes the first match and returns the reference, or 0 when it is absent.
            // Remove, further down, does the same removal but returns the index, or -1.
            qsizetype i = l->items.indexOf(c.intArg(0));
            if (i < 0)
                return Variant(qint32(0));
            l->items.removeAt(i);
            return Variant(c.intArg(0));
        },
        nullptr, L, typeLongInt, QString());
    AddClassMethod(
        tl, QStringLiteral("First"),
        [=](TypedCall &c) {
            auto *l = list(c);
            // On an empty list index 0 is already out of range, so checkIndex deals with that case
            // before first() is reached.
            l->checkIndex(0);
            return Variant(l->items.first());
        },
        nullptr, none, typeLongInt, QString());
    AddClassMethod(
        tl, QStringLiteral("Last"),
        [=](TypedCall &c) {
            auto *l = list(c);
            // For an empty list this checks index -1, which keeps last() from being called without
            // an element.
            l->checkIndex(int(l->items.size()) - 1);
            return Variant(l->items.last());
        },
        nullptr, none, typeLongInt, QString());
    // Gives the first position of the reference, or -1 when the list does not hold it.
    AddClassMethod(
        tl, QStringLiteral("IndexOf"),
        [=](TypedCall &c) { return Variant(qint32(list(c)->items.indexOf(c.intArg(0)))); }, nullptr, L,
        typeInteger, QString());
    AddClassMethod(
        tl, QStringLiteral("Insert"),
        [=](TypedCall &c) {
            auto *l = list(c);
            int i = c.intArg(0);
            // An index equal to the count is allowed and appends. checkIndex is called only for
            // values outside that wider range: with 3 items, 0 to 3 are inserted directly, while
            // -1 and 4 go to the check.
            if (i < 0 || i > l->items.size())
                l->checkIndex(i);
            l->items.insert(i, c.intArg(1));
            return nothing();
        },
        nullptr, {typeInteger, typeLongInt}, typeVoid, QString());
    AddClassMethod(
        tl, QStringLiteral("Move"),
        [=](TypedCall &c) {
            auto *l = list(c);
            l->checkIndex(c.intArg(0));
            l->checkIndex(c.intArg(1));
            // The entry ends up exactly at the second index and the ones between shift by one:
            // Move(0, 2) on a, b, c gives b, c, a.
            l->items.move(c.intArg(0), c.intArg(1));
            return nothing();
        },
        nullptr, II, typeVoid, QString());
    AddClassMethod(
        tl, QStringLiteral("Remove"),
        [=](TypedCall &c) {
            auto *l = list(c);
            qsizetype i = l->items.indexOf(c.intArg(0));
            if (i >= 0)
                l->items.removeAt(i);
            return Variant(qint32(i));
        },
        nullptr, L, typeInteger, QString());
    AddClassMethod(
        tl, QStringLiteral("Pack"),
        [=](TypedCall &c) {
            // Drops the entries that are 0 and keeps the others in order, so 5, 0, 7, 0 becomes 5,
            // 7.
            list(c)->items.removeAll(0);
            return nothing();
        },
        nullptr, none, typeVoid, QString());
    AddClassProperty(
        tl, QStringLiteral("Capacity"),
        [=](TypedCall &c) {
            auto *l = list(c);
            // Capacity is just a remembered number and does not limit the list. It is never
            // reported below the count: set to 2 on a list with 5 items, it reads as 5.
            return Variant(qint32(std::max<qsizetype>(l->capacity, l->items.size())));
        },
        nullptr,
        [=](TypedCall &c) {
            list(c)->capacity = c.intArg(0);
            return nothing();
        },
        nullptr, none, typeInteger, QString());
    AddClassProperty(
        tl, QStringLiteral("Count"), [=](TypedCall &c) { return Variant(qint32(list(c)->items.size())); },
        nullptr,
        [=](TypedCall &c) {
            auto *l = list(c);
            // Shrinking cuts entries off the end and growing fills with 0, so Count = 4 on a list
            // of 2 adds two empty references. A negative count is treated as 0 and empties the
            // list.
            l->items.resize(std::max(0, c.intArg(0)), 0);
            return nothing();
        },
        nullptr, none, typeInteger, QString());
    AddClassProperty(
        tl, QStringLiteral("Items"),
        [=](TypedCall &c) {
            auto *l = list(c);
            l->checkIndex(c.intArg(0));
            return Variant(l->items[c.intArg(0)]);
        },
        nullptr,
        [=](TypedCall &c) {
            // Setters of indexed properties receive the index as argument 0 and the new value as
            // argument 1. The other indexed properties below follow the same order.
            auto *l = list(c);
            l->checkIndex(c.intArg(0));
            l->items[c.intArg(0)] = c.intArg(1);
            return nothing();
        },
        nullptr, I, typeLongInt, QString());

    // String lists.
    defineClass(QStringLiteral("TStrings"), QStringLiteral("TObject"), nullptr);
    // TStrings has no factory, so it serves as the common base that carries most of the members,
    // while TStringList is the class with an object behind it.
    defineClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"), [] { return new ScriptStrings; },
                {QStringLiteral("formula::ScriptStrings")});
    const QString ts = QStringLiteral("TStrings"), tsl = QStringLiteral("TStringList");
    auto strs = [](TypedCall &c) { return scriptSelf<ScriptStrings>(c); };
    // Kept in a variable because the same function is registered twice, for TStrings and again for
    // TStringList.
    auto add = [=](TypedCall &c) { return Variant(qint32(strs(c)->add(c.stringArg(0)))); };
    AddClassMethod(ts, QStringLiteral("Add"), add, nullptr, S, typeInteger, QString());
    AddClassMethod(
        ts, QStringLiteral("AddObject"),
        [=](TypedCall &c) { return Variant(qint32(strs(c)->add(c.stringArg(0), c.intArg(1)))); }, nullptr,
        {typeString, typeLongInt}, typeInteger, QString());
    // The same as Add, with the resulting index discarded.
    AddClassMethod(
        ts, QStringLiteral("Append"), [=](TypedCall &c) { return strs(c)->add(c.stringArg(0)), nothing(); },
        nullptr, S, typeVoid, QString());
    AddClassMethod(
        ts, QStringLiteral("AddStrings"),
        [=](TypedCall &c) {
            auto *src = qobject_cast<ScriptStrings *>(objectArg(c.intArg(0)));
            if (!src)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            auto *d = strs(c);
            // Goes through add for each string, so the sorting and duplicate settings of the
            // target apply. The attached object travels with its string, because both lists use
            // the same index.
            for (int i = 0; i < src->count(); ++i)
                d->add(src->strings[i], src->objects[i]);
            return nothing();
        },
        nullptr, I, typeVoid, QString());
    AddClassMethod(
        ts, QStringLiteral("Assign"),
        [=](TypedCall &c) {
            auto *src = qobject_cast<ScriptStrings *>(objectArg(c.intArg(0)));
            if (!src)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            auto *d = strs(c);
            // Replaces both lists as a whole, which keeps strings and objects aligned. The target
            // keeps its own settings for sorting, duplicates and case.
            d->strings = src->strings;
            d->objects = src->objects;
            // The source may be in another order, and a sorted list depends on its order for the
            // binary search in find, so the copy is sorted again.
            if (d->sorted)
                d->sort();
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    // BeginUpdate and EndUpdate do nothing and need not be balanced; they let scripts written with
    // the usual pair run unchanged.
    AddClassMethod(
        ts, QStringLiteral("BeginUpdate"), [](TypedCall &) { return nothing(); }, nullptr, none, typeVoid,
        QString());
    AddClassMethod(
        ts, QStringLiteral("EndUpdate"), [](TypedCall &) { return nothing(); }, nullptr, none, typeVoid,
        QString());
    AddClassMethod(
        ts, QStringLiteral("IndexOfObject"),
        [=](TypedCall &c) { return Variant(qint32(strs(c)->objects.indexOf(c.intArg(0)))); }, nullptr, L,
        typeInteger, QString());
    AddClassMethod(
        ts, QStringLiteral("InsertObject"),
        [=](TypedCall &c) { return strs(c)->insert(c.intArg(0), c.stringArg(1), c.intArg(2)), nothing(); },
        nullptr, {typeInteger, typeString, typeLongInt}, typeVoid, QString());
    AddClassMethod(
        ts, QStringLiteral("LoadFromFile"),
        [=](TypedCall &c) {
            QFile f(c.stringArg(0));
            if (!f.open(QIODevice::ReadOnly))
                throw EScriptException(QStringLiteral("Cannot open file \"%1\"").arg(c.stringArg(0)));
            // The file is decoded as UTF-8, matching SaveToFile, which writes UTF-8. As the file
            // is opened first, a failed open leaves the list unchanged.
            strs(c)->setText(QString::fromUtf8(f.readAll()));
            return nothing();
        },
        nullptr, S, typeVoid, QString());
    AddClassMethod(
        ts, QStringLiteral("SaveToFile"),
        [=](TypedCall &c) {
            QFile f(c.stringArg(0));
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw EScriptException(QStringLiteral("Cannot create file \"%1\"").arg(c.stringArg(0)));
            f.write(strs(c)->text().toUtf8());
            return nothing();
        },
        nullptr, S, typeVoid, QString());
    AddClassMethod(
        ts, QStringLiteral("Move"),
        [=](TypedCall &c) {
            auto *d = strs(c);
            d->checkIndex(c.intArg(0));
            d->checkIndex(c.intArg(1));
            // Both lists are moved by the same pair of indexes; moving only one would attach the
            // objects to the wrong strings.
            d->strings.move(c.intArg(0), c.intArg(1));
            d->objects.move(c.intArg(0), c.intArg(1));
            return nothing();
        },
        nullptr, II, typeVoid, QString());
    AddClassMethod(
        ts, QStringLiteral("SetText"),
        [=](TypedCall &c) { return strs(c)->setText(c.stringArg(0)), nothing(); }, nullptr, S, typeVoid,
        QString());
    AddClassProperty(
        ts, QStringLiteral("CommaText"), [=](TypedCall &c) { return Variant(strs(c)->commaText()); }, nullptr,
        [=](TypedCall &c) { return strs(c)->setCommaText(c.stringArg(0)), nothing(); }, nullptr, none,
        typeString, QString());
    AddClassProperty(
        ts, QStringLiteral("Count"), [=](TypedCall &c) { return Variant(qint32(strs(c)->count())); }, nullptr,
        nullptr, nullptr, none, typeInteger, QString());
    AddClassProperty(
        ts, QStringLiteral("Names"), [=](TypedCall &c) { return Variant(strs(c)->name(c.intArg(0))); },
        nullptr, nullptr, nullptr, I, typeString, QString());
    AddClassProperty(
        ts, QStringLiteral("Objects"),
        [=](TypedCall &c) {
            auto *d = strs(c);
            d->checkIndex(c.intArg(0));
            return Variant(d->objects[c.intArg(0)]);
        },
        nullptr,
        [=](TypedCall &c) {
            // Writing an object is allowed in sorted lists as well, because the order depends on
            // the strings alone.
            auto *d = strs(c);
            d->checkIndex(c.intArg(0));
            d->objects[c.intArg(0)] = c.intArg(1);
            return nothing();
        },
        nullptr, I, typeLongInt, QString());
    // Indexed by a name instead of a number: the getter takes the name, the setter the name
    // followed by the new value.
    AddClassProperty(
        ts, QStringLiteral("Values"), [=](TypedCall &c) { return Variant(strs(c)->value(c.stringArg(0))); },
        nullptr, [=](TypedCall &c) { return strs(c)->setValue(c.stringArg(0), c.stringArg(1)), nothing(); },
        nullptr, S, typeString, QString());
    AddClassProperty(
        ts, QStringLiteral("Strings"),
        [=](TypedCall &c) {
            auto *d = strs(c);
            d->checkIndex(c.intArg(0));
            return Variant(d->strings[c.intArg(0)]);
        },
        nullptr,
        [=](TypedCall &c) {
            auto *d = strs(c);
            d->checkIndex(c.intArg(0));
            // Overwriting a string in place could break the order that the binary search in find
            // relies on, so sorted lists refuse it. Scripts delete the string and add the new one
            // instead.
            if (d->sorted)
                throw EScriptException(QStringLiteral("Operation not allowed on sorted list"));
            d->strings[c.intArg(0)] = c.stringArg(1);
            return nothing();
        },
        nullptr, I, typeString, QString());
    AddClassProperty(
        ts, QStringLiteral("Text"), [=](TypedCall &c) { return Variant(strs(c)->text()); }, nullptr,
        [=](TypedCall &c) { return strs(c)->setText(c.stringArg(0)), nothing(); }, nullptr, none, typeString,
        QString());

    AddClassMethod(tsl, QStringLiteral("Add"), add, nullptr, S, typeInteger, QString());
    AddClassMethod(
        tsl, QStringLiteral("Clear"), [=](TypedCall &c) { return strs(c)->clear(), nothing(); }, nullptr,
        none, typeVoid, QString());
    AddClassMethod(
        tsl, QStringLiteral("Delete"), [=](TypedCall &c) { return strs(c)->remove(c.intArg(0)), nothing(); },
        nullptr, I, typeVoid, QString());
    AddClassMethod(
        tsl, QStringLiteral("Exchange"),
        [=](TypedCall &c) {
            auto *d = strs(c);
            d->checkIndex(c.intArg(0));
            d->checkIndex(c.intArg(1));
            // Swapped in both lists, so that each object stays with its string.
            d->strings.swapItemsAt(c.intArg(0), c.intArg(1));
            d->objects.swapItemsAt(c.intArg(0), c.intArg(1));
            return nothing();
        },
        nullptr, II, typeVoid, QString());
    // Find(S, var Index): the result is a Boolean value; the position goes back into the second argument.
    AddClassRawMethod(
        tsl, QStringLiteral("Find"),
        [](TParserOperation &op) {
            // A raw method works on the operation itself, which is needed here: typed calls can
            // read their arguments but have no way of writing one back. The price is that the
            // object has to be resolved by hand.
            const Variant &target = *op.ForObject;
            // Only an integer can be a handle. Other types give null, which the cast passes on, so
            // both a wrong type and a wrong class end in the same exception below.
            auto *d = qobject_cast<ScriptStrings *>(target.type() == VarType::Integer
                                                        ? ObjectTable::instance().object(target.rawInt())
                                                        : nullptr);
            if (!d)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            int index = op.arg(1).toInt();
            bool found = d->find(op.arg(0).toString(), index);
            // Dest may be null, in which case the Boolean is dropped, but the position below is
            // still written.
            if (op.Dest)
                *op.Dest = Variant(found);
            // Written back whether or not the string was found. In a sorted list of a and c,
            // searching for b gives False with index 1, the place where b would be inserted.
            op.arg(1) = Variant(qint32(index));
        },
        nullptr, 2, QString());
    AddClassMethod(
        tsl, QStringLiteral("IndexOf"),
        [=](TypedCall &c) { return Variant(qint32(strs(c)->indexOf(c.stringArg(0)))); }, nullptr, S,
        typeInteger, QString());
    AddClassMethod(
        tsl, QStringLiteral("Insert"),
        [=](TypedCall &c) { return strs(c)->insert(c.intArg(0), c.stringArg(1)), nothing(); }, nullptr,
        {typeInteger, typeString}, typeVoid, QString());
    AddClassMethod(
        tsl, QStringLiteral("Sort"), [=](TypedCall &c) { return strs(c)->sort(), nothing(); }, nullptr, none,
        typeVoid, QString());
    // The value is forced into the range of the Duplicates enum: 0 ignores, 1 accepts and 2 raises
    // an error. A script that assigns 5 gets 2, and -1 becomes 0.
    AddClassProperty(
        tsl, QStringLiteral("Duplicates"), [=](TypedCall &c) { return Variant(qint32(strs(c)->duplicates)); },
        nullptr, [=](TypedCall &c) { return strs(c)->duplicates = std::clamp(c.intArg(0), 0, 2), nothing(); },
        nullptr, none, typeInteger, QString());
    AddClassProperty(
        tsl, QStringLiteral("Sorted"), [=](TypedCall &c) { return boolVal(strs(c)->sorted); }, nullptr,
        [=](TypedCall &c) { return strs(c)->setSorted(c.intArg(0) != 0), nothing(); }, nullptr, none,
        typeBoolean, QString());
}

// Maps component ownership to the Qt parent relation: Owner is the parent, Components are the
// children, and inserting or removing a component changes its parent.
void TEPVCLClasses::registerComponents()
{
    defineClass(QStringLiteral("TComponent"), QStringLiteral("TObject"), [] { return new QObject; },
                {QStringLiteral("QObject")});
    const QString tc = QStringLiteral("TComponent");
    // Unlike objectArg, the result of requireObject is used without a null test throughout these
    // members, so they rely on it to deliver an object.
    auto obj = [](TypedCall &c) { return requireObject(c.scriptObject().toInt()); };
    AddClassConstructor(tc, QStringLiteral("Create"), componentCreate(), L, typeLongInt, QString());
    AddClassMethod(
        tc, QStringLiteral("DestroyComponents"),
        [=](TypedCall &c) {
            qDeleteAll(obj(c)->children());
            return nothing();
        },
        nullptr, none, typeVoid, QString());
    AddClassMethod(
        tc, QStringLiteral("FindComponent"),
        [=](TypedCall &c) {
            QObject *o = obj(c);
            // Looks at direct children and ignores case, whereas QObject::findChild is
            // case-sensitive and searches deeper levels by default. An empty name matches nothing;
            // otherwise it would return the first child that has no name.
            for (QObject *child : o->children())
                if (!c.stringArg(0).isEmpty() &&
                    child->objectName().compare(c.stringArg(0), Qt::CaseInsensitive) == 0)
                    return objectRef(child);
            return Variant(qint32(0));
        },
        nullptr, S, typeLongInt, QString());
    AddClassMethod(
        tc, QStringLiteral("InsertComponent"),
        [=](TypedCall &c) {
            // Widgets are left alone, since they must change their parent through
            // QWidget::setParent, which the Parent property of TControl does. A null reference is
            // ignored too.
            if (QObject *child = objectArg(c.intArg(0)); child && !child->isWidgetType())
                child->setParent(obj(c));
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassMethod(
        tc, QStringLiteral("RemoveComponent"),
        [=](TypedCall &c) {
            QObject *child = objectArg(c.intArg(0));
            // Detaches the object only if it really is a child of this component; otherwise
            // nothing happens. A detached object has no Qt parent any more and is not deleted
            // together with this component.
            if (child && child->parent() == obj(c) && !child->isWidgetType())
                child->setParent(nullptr);
            return nothing();
        },
        nullptr, L, typeVoid, QString());
    AddClassProperty(
        tc, QStringLiteral("Components"),
        [=](TypedCall &c) {
            // Counts the same child list as ComponentCount, so valid indexes run from 0 to
            // ComponentCount - 1. Widgets, layouts and other helper objects among the children are
            // included.
            const QObjectList &kids = obj(c)->children();
            int i = c.intArg(0);
            if (i < 0 || i >= kids.size())
                throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(i));
            return objectRef(kids[i]);
        },
        nullptr, nullptr, nullptr, I, typeLongInt, QString());
    AddClassProperty(
        tc, QStringLiteral("ComponentCount"),
        [=](TypedCall &c) { return Variant(qint32(obj(c)->children().size())); }, nullptr, nullptr, nullptr,
        none, typeInteger, QString());
    AddClassProperty(
        tc, QStringLiteral("ComponentIndex"),
        [=](TypedCall &c) {
            QObject *o = obj(c);
            // The position in the parent's child list, or -1 for an object without a parent.
            // Assigning the property is accepted and has no effect.
            return Variant(qint32(o->parent() ? o->parent()->children().indexOf(o) : -1));
        },
        nullptr, [](TypedCall &) { return nothing(); }, nullptr, none, typeInteger, QString());
    AddClassProperty(
        tc, QStringLiteral("Owner"), [=](TypedCall &c) { return objectRef(obj(c)->parent()); }, nullptr,
        nullptr, nullptr, none, typeLongInt, QString());
    AddClassProperty(
        tc, QStringLiteral("ComObject"), [](TypedCall &) { return Variant(qint32(0)); }, nullptr, nullptr,
        nullptr, none, typeLongInt, QString());
    defineClass(QStringLiteral("TTimer"), tc, [] { return new QTimer; }, {QStringLiteral("QTimer")});
    AddClassConstructor(QStringLiteral("TTimer"), QStringLiteral("Create"), componentCreate(), L, typeLongInt,
                        QString());
}

// Defines the visual classes over Qt widgets. Behaviour goes on TControl, TWinControl and TForm,
// and the table at the end adds the concrete controls, which differ mainly in the widget they
// create.
void TEPVCLClasses::registerControls()
{
    defineClass(QStringLiteral("TControl"), QStringLiteral("TComponent"), [] { return new QWidget; });
    // QWidget itself is mapped to TWinControl and not to TControl, although both create one, so
    // that a plain widget of the host also offers the focus and child members.
    defineClass(QStringLiteral("TWinControl"), QStringLiteral("TControl"), [] { return new QWidget; },
                {QStringLiteral("QWidget")});
    defineClass(QStringLiteral("TForm"), QStringLiteral("TWinControl"),
                [] {
                    auto *d = new QDialog;
                    // Closing a form only hides it. The script can still read its controls after
                    // ShowModal or show it again; it goes away through Release or with its owner.
                    d->setAttribute(Qt::WA_DeleteOnClose, false);
                    return d;
                },
                {QStringLiteral("QDialog"), QStringLiteral("QMainWindow")});
    // Gets the widget behind the call and raises for other objects, so the members below can use
    // the result without a test.
    auto w = [](TypedCall &c) -> QWidget * {
        QObject *o = requireObject(c.scriptObject().toInt());
        if (!o->isWidgetType())
            throw ESyntaxError(QStringLiteral("Invalid object reference"));
        return static_cast<QWidget *>(o);
    };
    const QString ctl = QStringLiteral("TControl"), win = QStringLiteral("TWinControl"),
                  frm = QStringLiteral("TForm");
    for (const QString &cls : {ctl, win, frm})
        AddClassConstructor(cls, QStringLiteral("Create"), componentCreate(), L, typeLongInt, QString());
    // Registers a procedure without arguments from a function on the widget. The inner lambda
    // copies both f and w, since it is called after this method has ended.
    auto simple = [&](const QString &cls, const char *name, std::function<void(QWidget *)> f) {
        AddClassMethod(
            cls, QLatin1String(name), [=](TypedCall &c) { return f(w(c)), nothing(); }, nullptr, none,
            typeVoid, QString());
    };
    simple(ctl, "BringToFront", [](QWidget *x) { x->raise(); });
    simple(ctl, "SendToBack", [](QWidget *x) { x->lower(); });
    simple(ctl, "Hide", [](QWidget *x) { x->hide(); });
    simple(ctl, "Show", [](QWidget *x) { x->show(); });
    // update only schedules painting, so several calls are merged into one; Refresh uses repaint,
    // which paints before it returns.
    simple(ctl, "Invalidate", [](QWidget *x) { x->update(); });
    simple(ctl, "Refresh", [](QWidget *x) { x->repaint(); });
    simple(win, "SetFocus", [](QWidget *x) { x->setFocus(); });
    simple(win, "Invalidate", [](QWidget *x) { x->update(); });
    simple(frm, "Close", [](QWidget *x) { x->close(); });
    simple(frm, "Hide", [](QWidget *x) { x->hide(); });
    simple(frm, "Show", [](QWidget *x) { x->show(); });
    // For a form this replaces the version of TWinControl: a window has to be activated, which is
    // more than giving focus to one widget inside it.
    simple(frm, "SetFocus", [](QWidget *x) { x->activateWindow(); });
    // deleteLater waits until control returns to the event loop, so an event handler of the form
    // can call Release and still finish.
    simple(frm, "Release", [](QWidget *x) { x->deleteLater(); });
    AddClassMethod(
        ctl, QStringLiteral("SetBounds"),
        [=](TypedCall &c) {
            return w(c)->setGeometry(c.intArg(0), c.intArg(1), c.intArg(2), c.intArg(3)), nothing();
        },
        nullptr, {typeInteger, typeInteger, typeInteger, typeInteger}, typeVoid, QString());
    // Tries the text property, then plainText for multi-line edits, and last the window title. The
    // test is on validity and not on emptiness, so an edit field without text returns an empty
    // string and does not fall through to its title.
    auto textOf = [](QWidget *x) {
        QVariant t = x->property("text");
        if (!t.isValid())
            t = x->property("plainText");
        if (!t.isValid())
            t = x->windowTitle();
        return t.toString();
    };
    AddClassMethod(
        ctl, QStringLiteral("GetTextBuf"), [=](TypedCall &c) { return Variant(textOf(w(c))); }, nullptr, none,
        typeString, QString());
    AddClassMethod(
        ctl, QStringLiteral("GetTextLen"), [=](TypedCall &c) { return Variant(qint32(textOf(w(c)).size())); },
        nullptr, none, typeInteger, QString());
    AddClassMethod(
        ctl, QStringLiteral("SetTextBuf"),
        [=](TypedCall &c) {
            QWidget *x = w(c);
            if (!x->setProperty("text", c.stringArg(0)) && !x->setProperty("plainText", c.stringArg(0)))
                x->setWindowTitle(c.stringArg(0));
            return nothing();
        },
        nullptr, S, typeVoid, QString());
    AddClassMethod(
        ctl, QStringLiteral("IsRightToLeft"),
        [=](TypedCall &c) { return boolVal(w(c)->layoutDirection() == Qt::RightToLeft); }, nullptr, none,
        typeBoolean, QString());
    // Qt's height and width leave out the window frame, so they serve as the client size. Each
    // setter passes the other dimension through unchanged.
    AddClassProperty(
        ctl, QStringLiteral("ClientHeight"), [=](TypedCall &c) { return Variant(qint32(w(c)->height())); },
        nullptr,
        [=](TypedCall &c) {
            QWidget *x = w(c);
            x->resize(x->width(), c.intArg(0));
            return nothing();
        },
        nullptr, none, typeInteger, QString());
    AddClassProperty(
        ctl, QStringLiteral("ClientWidth"), [=](TypedCall &c) { return Variant(qint32(w(c)->width())); },
        nullptr,
        [=](TypedCall &c) {
            QWidget *x = w(c);
            x->resize(c.intArg(0), x->height());
            return nothing();
        },
        nullptr, none, typeInteger, QString());
    AddClassProperty(
        ctl, QStringLiteral("Parent"), [=](TypedCall &c) { return objectRef(w(c)->parentWidget()); }, nullptr,
        [=](TypedCall &c) {
            QWidget *x = w(c);
            // Reparenting hides the widget, so a control that should stay visible has to be shown
            // again. The window flags are reset here, unlike in Create: a form given a parent this
            // way becomes an embedded child, and a widget that loses its parent becomes a window.
            x->setParent(widgetArg(c.intArg(0)));
            return nothing();
        },
        nullptr, none, typeLongInt, QString());
    AddClassMethod(
        win, QStringLiteral("CanFocus"),
        [=](TypedCall &c) {
            QWidget *x = w(c);
            // isVisible is false while a parent is hidden, so a control on a form that has not
            // been shown yet cannot take focus.
            return boolVal(x->isVisible() && x->isEnabled() && x->focusPolicy() != Qt::NoFocus);
        },
        nullptr, none, typeBoolean, QString());
    AddClassMethod(
        win, QStringLiteral("Focused"), [=](TypedCall &c) { return boolVal(w(c)->hasFocus()); }, nullptr,
        none, typeBoolean, QString());
    AddClassMethod(
        win, QStringLiteral("ContainsControl"),
        [=](TypedCall &c) {
            QWidget *child = widgetArg(c.intArg(0));
            // True for children at every depth, as long as both widgets are in the same window. A
            // null reference gives false instead of an exception.
            return boolVal(child && w(c)->isAncestorOf(child));
        },
        nullptr, L, typeBoolean, QString());
    AddClassMethod(
        win, QStringLiteral("FindChildControl"),
        [=](TypedCall &c) {
            // Searches direct children and skips those that are not widgets, so a layout or timer
            // with the same name does not hide the control.
            for (QObject *o : w(c)->children())
                if (o->isWidgetType() && o->objectName().compare(c.stringArg(0), Qt::CaseInsensitive) == 0)
                    return objectRef(o);
            return Variant(qint32(0));
        },
        nullptr, S, typeLongInt, QString());
    AddClassMethod(
        win, QStringLiteral("HandleAllocated"), [](TypedCall &) { return boolVal(true); }, nullptr, none,
        typeBoolean, QString());
    // Used for both ControlCount and Controls so that their numbering agrees. It can differ from
    // Components: with the children layout, button and edit, the button is Components[1] but
    // Controls[0].
    auto childWidgets = [](QWidget *x) {
        QList<QWidget *> out;
        for (QObject *o : x->children())
            if (o->isWidgetType())
                out << static_cast<QWidget *>(o);
        return out;
    };
    AddClassProperty(
        win, QStringLiteral("ControlCount"),
        [=](TypedCall &c) { return Variant(qint32(childWidgets(w(c)).size())); }, nullptr, nullptr, nullptr,
        none, typeInteger, QString());
    AddClassProperty(
        win, QStringLiteral("Controls"),
        [=](TypedCall &c) {
            auto kids = childWidgets(w(c));
            int i = c.intArg(0);
            if (i < 0 || i >= kids.size())
                throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(i));
            return objectRef(kids[i]);
        },
        nullptr, nullptr, nullptr, I, typeLongInt, QString());
    AddClassProperty(
        win, QStringLiteral("Showing"), [=](TypedCall &c) { return boolVal(w(c)->isVisible()); }, nullptr,
        nullptr, nullptr, none, typeBoolean, QString());
    AddClassMethod(
        frm, QStringLiteral("ShowModal"),
        [=](TypedCall &c) {
            // A QMainWindow of the host is a TForm for scripts too, but it cannot run modally, so
            // the cast has to be tested.
            auto *d = qobject_cast<QDialog *>(w(c));
            if (!d)
                throw ESyntaxError(QStringLiteral("Invalid object reference"));
            // exec runs its own event loop until the dialog is closed. Acceptance gives 1, every
            // other ending gives 2.
            return Variant(qint32(d->exec() == QDialog::Accepted ? 1 : 2));
        },
        nullptr, none, typeInteger, QString());
    AddClassProperty(
        frm, QStringLiteral("Active"), [=](TypedCall &c) { return boolVal(w(c)->isActiveWindow()); }, nullptr,
        nullptr, nullptr, none, typeBoolean, QString());
    AddClassProperty(
        frm, QStringLiteral("ModalResult"),
        [=](TypedCall &c) {
            // A form that is not a dialog has no result and reads as 0; assigning to it is ignored
            // in the setter.
            auto *d = qobject_cast<QDialog *>(w(c));
            return Variant(qint32(d ? d->result() : 0));
        },
        nullptr,
        [=](TypedCall &c) {
            if (auto *d = qobject_cast<QDialog *>(w(c))) {
                // Zero stores the result and leaves the dialog open. Other values call done, which
                // closes it and ends a running ShowModal.
                int r = c.intArg(0);
                // 1 OK closes as accepted, 2 Cancel as rejected, any other non-zero value ends with that
                // result.
                if (r != 0)
                    d->done(r == 1 ? QDialog::Accepted : r == 2 ? QDialog::Rejected : r);
                else
                    d->setResult(0);
            }
            return nothing();
        },
        nullptr, none, typeInteger, QString());

    // One row of the class tables below: script names, the factory and the mapped Qt class names.
    struct Control
    {
        const char *name, *parent;
        std::function<QObject *()> make;
        // Empty when no Qt class should lead back to this script class. Several rows create the
        // same widget type, and only one of them can be the class reported for widgets made by the
        // host.
        QStringList qt;
    };
    // Rows are registered from top to bottom and the parent is looked up at once, so a parent has
    // to stand above its children: TCustomEdit comes before TCustomMemo, and that before
    // TCustomRichEdit and TDBRichEdit.
    const Control controls[] = {
        {"TGroupBox", "TWinControl", [] { return new QGroupBox; }, {QStringLiteral("QGroupBox")}},
        {"TCustomLabel", "TControl", [] { return new QLabel; }, {}},
        {"TCustomEdit", "TWinControl", [] { return new QLineEdit; }, {}},
        {"TCustomMemo", "TCustomEdit", [] { return new QPlainTextEdit; }, {}},
        {"TCustomComboBox", "TWinControl", [] { return new QComboBox; }, {}},
        {"TCustomListBox", "TWinControl", [] { return new QListWidget; }, {}},
        {"TButton", "TWinControl", [] { return new QPushButton; }, {QStringLiteral("QPushButton")}},
        {"TCustomCheckBox", "TWinControl", [] { return new QCheckBox; }, {}},
        {"TRadioButton", "TWinControl", [] { return new QRadioButton; }, {QStringLiteral("QRadioButton")}},
        {"TShape", "TControl", [] { return new QFrame; }, {}},
        {"TImage", "TControl", [] { return new QLabel; }, {}},
        {"TBevel", "TControl", [] { return new QFrame; }, {}},
        {"TPanel", "TWinControl", [] { return new QFrame; }, {QStringLiteral("QFrame")}},
        {"TCustomRadioGroup", "TWinControl", [] { return new QGroupBox; }, {}},
        {"TCustomMaskEdit", "TCustomEdit", [] { return new QLineEdit; }, {}},
        {"TDBEdit", "TCustomMaskEdit", [] { return new QLineEdit; }, {}},
        {"TDBText", "TCustomLabel", [] { return new QLabel; }, {}},
        {"TDBCheckBox", "TCustomCheckBox", [] { return new QCheckBox; }, {}},
        {"TDBComboBox", "TCustomComboBox", [] { return new QComboBox; }, {}},
        {"TDBListBox", "TCustomListBox", [] { return new QListWidget; }, {}},
        {"TDBRadioGroup", "TCustomRadioGroup", [] { return new QGroupBox; }, {}},
        {"TDBMemo", "TCustomMemo", [] { return new QPlainTextEdit; }, {}},
        {"TDBImage", "TWinControl", [] { return new QLabel; }, {}},
        {"TDBNavigator", "TWinControl", [] { return new QWidget; }, {}},
        {"TDBLookupListBox", "TWinControl", [] { return new QListWidget; }, {}},
        {"TDBLookupComboBox", "TWinControl", [] { return new QComboBox; }, {}},
        {"TCustomRichEdit", "TCustomMemo", [] { return new QPlainTextEdit; }, {}},
        {"TDBRichEdit", "TCustomRichEdit", [] { return new QPlainTextEdit; }, {}},
    };
    for (const Control &c : controls) {
        defineClass(QLatin1String(c.name), QLatin1String(c.parent), c.make, c.qt);
        AddClassConstructor(QLatin1String(c.name), QStringLiteral("Create"), componentCreate(), L,
                            typeLongInt, QString());
    }
    // Classes without members of their own; Qt widgets created by the host map to them.
    const Control plain[] = {
        {"TLabel", "TCustomLabel", [] { return new QLabel; }, {QStringLiteral("QLabel")}},
        {"TEdit", "TCustomEdit", [] { return new QLineEdit; }, {QStringLiteral("QLineEdit")}},
        {"TMemo",
         "TCustomMemo",
         [] { return new QPlainTextEdit; },
         {QStringLiteral("QPlainTextEdit"), QStringLiteral("QTextEdit")}},
        {"TComboBox", "TCustomComboBox", [] { return new QComboBox; }, {QStringLiteral("QComboBox")}},
        {"TListBox", "TCustomListBox", [] { return new QListWidget; }, {QStringLiteral("QListWidget")}},
        {"TCheckBox", "TCustomCheckBox", [] { return new QCheckBox; }, {QStringLiteral("QCheckBox")}},
        {"TRadioGroup", "TCustomRadioGroup", [] { return new QGroupBox; }, {}},
        {"TMaskEdit", "TCustomMaskEdit", [] { return new QLineEdit; }, {}},
        {"TRichEdit", "TCustomRichEdit", [] { return new QPlainTextEdit; }, {}},
    };
    // No Create is added for these. componentCreate builds the class named in the call, so the one
    // registered on the parent can create a TEdit just as well as a TCustomEdit.
    for (const Control &c : plain)
        defineClass(QLatin1String(c.name), QLatin1String(c.parent), c.make, c.qt);
}

// Exposes the running Qt application and the screen. Neither class has a factory, because both
// stand for something that exists once; registerData gives them constructors that raise.
void TEPVCLClasses::registerApplication()
{
    defineClass(QStringLiteral("TApplication"), QStringLiteral("TComponent"), nullptr,
                {QStringLiteral("QApplication"), QStringLiteral("QCoreApplication"),
                 QStringLiteral("QGuiApplication")});
    const QString app = QStringLiteral("TApplication");
    // Pending events are handled inside this call, so other handlers, including script code, may
    // run before it returns.
    AddClassMethod(
        app, QStringLiteral("ProcessMessages"),
        [](TypedCall &) { return QCoreApplication::processEvents(), nothing(); }, nullptr, none, typeVoid,
        QString());
    // Takes the text, the caption and a flag number. The flags are translated into the button bits
    // of ScriptMessage, and the button that comes back is translated into the result number.
    AddClassMethod(
        app, QStringLiteral("MessageBox"),
        [](TypedCall &c) {
            ScriptMessage m;
            m.text = c.stringArg(0);
            m.caption = c.stringArg(1);
            quint32 flags = quint32(c.intArg(2));
            // Indexed by the low four bits of the flags. The entries are sums of the button bits
            // that the chain below decodes.
            static const int sets[] = {4, 4 | 8, 16 | 32 | 64, 1 | 2 | 8, 1 | 2, 32 | 8};
            // Values from 6 up have no entry and use set 0, and higher flag bits are ignored.
            // Flags 0x24 give index 4, so the buttons are 1 | 2; answer 1 then returns 6 and
            // answer 2 returns 7.
            m.buttons = sets[(flags & 0xF) < 6 ? (flags & 0xF) : 0];
            int bit = showScriptMessage(m);
            // Maps each single button bit to its result number. The last branch has no test of its
            // own: besides 2, any value not listed also gives 7.
            int id = bit == 4    ? 1
                     : bit == 8  ? 2
                     : bit == 16 ? 3
                     : bit == 32 ? 4
                     : bit == 64 ? 5
                     : bit == 1  ? 6
                                 : 7;
            return Variant(qint32(id));
        },
        nullptr, {typeString, typeString, typeLongInt}, typeInteger, QString());
    AddClassProperty(
        app, QStringLiteral("ExeName"),
        [](TypedCall &) { return Variant(QCoreApplication::applicationFilePath()); }, nullptr, nullptr,
        nullptr, none, typeString, QString());
    AddClassProperty(
        app, QStringLiteral("Title"),
        [](TypedCall &) { return Variant(QCoreApplication::applicationName()); }, nullptr,
        [](TypedCall &c) { return QCoreApplication::setApplicationName(c.stringArg(0)), nothing(); }, nullptr,
        none, typeString, QString());
    AddClassProperty(
        app, QStringLiteral("MainForm"),
        [](TypedCall &) {
            // Without a QApplication, as in a program without widgets, there are no windows and
            // the result is 0. Otherwise the first QMainWindow among the top-level widgets is
            // taken, and dialogs are passed over.
            if (auto *a = qobject_cast<QApplication *>(QCoreApplication::instance()))
                for (QWidget *wd : a->topLevelWidgets())
                    if (qobject_cast<QMainWindow *>(wd))
                        return objectRef(wd);
            return Variant(qint32(0));
        },
        nullptr, nullptr, nullptr, none, typeLongInt, QString());

    defineClass(QStringLiteral("TScreen"), QStringLiteral("TComponent"), nullptr,
                {QStringLiteral("formula::ScriptScreen")});
    const QString scr = QStringLiteral("TScreen");
    auto geometry = [](int which) {
        QScreen *s = QGuiApplication::primaryScreen();
        if (!s)
            return Variant(qint32(0));
        // The geometry of the whole virtual desktop, spanning several monitors. Left and top can
        // be negative when a monitor lies to the left of or above the primary one.
        QRect g = s->virtualGeometry();
        // The order has to match the names array below, because the loop links them by position:
        // index 2 is DesktopLeft and reads g.left(). A new entry needs a place in both and a
        // higher loop limit.
        const int v[] = {g.height(), g.width(), g.left(), g.top()};
        return Variant(qint32(v[which]));
    };
    const char *names[] = {"Height", "Width", "DesktopLeft", "DesktopTop"};
    for (int i = 0; i < 4; ++i)
        AddClassProperty(
            scr, QLatin1String(names[i]), [=](TypedCall &) { return geometry(i); }, nullptr, nullptr, nullptr,
            none, typeInteger, QString());
    AddClassProperty(
        scr, QStringLiteral("FormCount"),
        [](TypedCall &) {
            auto *a = qobject_cast<QApplication *>(QCoreApplication::instance());
            return Variant(qint32(a ? a->topLevelWidgets().size() : 0));
        },
        nullptr, nullptr, nullptr, none, typeInteger, QString());
}

// Registers the data set class, then the fields and the field list that refer back to it. Field
// objects hold no values; reads and writes go through to the data set by field name.
void TEPVCLClasses::registerData()
{
    // Scripts create data sets in memory, while the mapping is to the base class, so data sets
    // supplied by the host offer the same members.
    defineClass(QStringLiteral("TDataset"), QStringLiteral("TComponent"),
                [] { return new MemoryScriptDataset; }, {QStringLiteral("formula::ScriptDataset")});
    const QString ds = QStringLiteral("TDataset");
    auto d = [](TypedCall &c) { return scriptSelf<ScriptDataset>(c); };
    AddClassConstructor(ds, QStringLiteral("Create"), componentCreate(), L, typeLongInt, QString());
    // Registers a procedure without arguments from a pointer to a member function of
    // ScriptDataset, so the names below differ from the C++ ones only where needed, as in Delete.
    auto simple = [&](const char *name, void (ScriptDataset::*f)()) {
        AddClassMethod(
            ds, QLatin1String(name), [=](TypedCall &c) { return (d(c)->*f)(), nothing(); }, nullptr, none,
            typeVoid, QString());
    };
    simple("Append", &ScriptDataset::append);
    simple("Cancel", &ScriptDataset::cancel);
    simple("Close", &ScriptDataset::close);
    simple("Delete", &ScriptDataset::deleteRecord);
    simple("Edit", &ScriptDataset::edit);
    simple("First", &ScriptDataset::first);
    simple("Insert", &ScriptDataset::insert);
    simple("Last", &ScriptDataset::last);
    simple("Next", &ScriptDataset::next);
    simple("Open", &ScriptDataset::open);
    simple("Post", &ScriptDataset::post);
    simple("Prior", &ScriptDataset::prior);
    AddClassMethod(
        ds, QStringLiteral("IsEmpty"), [=](TypedCall &c) { return boolVal(d(c)->isEmpty()); }, nullptr, none,
        typeBoolean, QString());
    // AppendRecord, InsertRecord, SetFields: the values in field order.
    auto fill = [=](TypedCall &c, int mode) {
        // Mode 0 appends a record, 1 inserts one and 2 edits the current one. All three then store
        // the values and post.
        ScriptDataset *set = d(c);
        if (mode == 0)
            set->append();
        else if (mode == 1)
            set->insert();
        else
            set->edit();
        const QStringList fields = set->fieldNames();
        // Values and fields are paired by position and the shorter list ends the loop. With two
        // values for three fields the third field is not touched; surplus values are ignored.
        for (int i = 0; i < c.count() && i < fields.size(); ++i)
            set->setFieldValue(fields[i], c.valueArg(i));
        // Reached only when every value was stored. If setFieldValue raises, the record is not
        // posted by this call.
        set->post();
        return nothing();
    };
    AddClassMethod(
        ds, QStringLiteral("AppendRecord"), [=](TypedCall &c) { return fill(c, 0); }, nullptr, A, typeVoid,
        QString());
    AddClassMethod(
        ds, QStringLiteral("InsertRecord"), [=](TypedCall &c) { return fill(c, 1); }, nullptr, A, typeVoid,
        QString());
    AddClassMethod(
        ds, QStringLiteral("SetFields"), [=](TypedCall &c) { return fill(c, 2); }, nullptr, A, typeVoid,
        QString());
    AddClassProperty(
        ds, QStringLiteral("FieldValues"), [=](TypedCall &c) { return d(c)->fieldValue(c.stringArg(0)); },
        nullptr, [=](TypedCall &c) { return d(c)->setFieldValue(c.stringArg(0), c.valueArg(1)), nothing(); },
        nullptr, S, typeVariant, QString());
    AddClassProperty(
        ds, QStringLiteral("Bof"), [=](TypedCall &c) { return boolVal(d(c)->bof()); }, nullptr, nullptr,
        nullptr, none, typeBoolean, QString());
    AddClassProperty(
        ds, QStringLiteral("Eof"), [=](TypedCall &c) { return boolVal(d(c)->eof()); }, nullptr, nullptr,
        nullptr, none, typeBoolean, QString());
    AddClassProperty(
        ds, QStringLiteral("FieldCount"),
        [=](TypedCall &c) { return Variant(qint32(d(c)->fieldNames().size())); }, nullptr, nullptr, nullptr,
        none, typeInteger, QString());
    AddClassProperty(
        ds, QStringLiteral("RecordCount"), [=](TypedCall &c) { return Variant(qint32(d(c)->recordCount())); },
        nullptr, nullptr, nullptr, none, typeLongInt, QString());
    AddClassProperty(
        ds, QStringLiteral("RecNo"), [=](TypedCall &c) { return Variant(qint32(d(c)->recNo())); }, nullptr,
        nullptr, nullptr, none, typeLongInt, QString());
    AddClassProperty(
        ds, QStringLiteral("Active"), [=](TypedCall &c) { return boolVal(d(c)->isActive()); }, nullptr,
        [=](TypedCall &c) {
            ScriptDataset *set = d(c);
            bool on = c.intArg(0) != 0;
            // Assigning the state the data set already has does nothing, so Active = True on an
            // open data set does not open it a second time.
            if (on != set->isActive()) {
                if (on)
                    set->open();
                else
                    set->close();
            }
            return nothing();
        },
        nullptr, none, typeBoolean, QString());

    // Raises when the field does not exist. FindField below is the variant for scripts that want
    // to test for a field, and returns 0 instead.
    AddClassMethod(
        ds, QStringLiteral("FieldByName"),
        [=](TypedCall &c) { return objectRef(ScriptField::of(d(c), c.stringArg(0))); }, nullptr, S,
        typeLongInt, QString());
    AddClassMethod(
        ds, QStringLiteral("FindField"),
        [=](TypedCall &c) {
            ScriptField *f = ScriptField::find(d(c), c.stringArg(0));
            return f ? objectRef(f) : Variant(qint32(0));
        },
        nullptr, S, typeLongInt, QString());
    AddClassProperty(
        ds, QStringLiteral("Fields"), [=](TypedCall &c) { return objectRef(ScriptFields::of(d(c))); },
        nullptr, nullptr, nullptr, none, typeLongInt, QString());
    // Fills a string list of the script with the field names; also used by the field list class
    // further down. The old contents are removed first, and add applies the target's own settings,
    // so a sorted list ends up in its order and not in field order.
    auto fieldNamesInto = [](ScriptDataset *set, qint32 listHandle) {
        auto *list = qobject_cast<ScriptStrings *>(objectArg(listHandle));
        if (!list)
            throw ESyntaxError(QStringLiteral("Invalid object reference"));
        list->clear();
        for (const QString &f : set->fieldNames())
            list->add(f);
    };
    AddClassMethod(
        ds, QStringLiteral("GetFieldNames"),
        [=](TypedCall &c) { return fieldNamesInto(d(c), c.intArg(0)), nothing(); }, nullptr, L, typeVoid,
        QString());
    // Locate(Fields, Values, Options): "A;B" with an array of values (or one value for one field).
    AddClassMethod(
        ds, QStringLiteral("Locate"),
        [=](TypedCall &c) {
            const QStringList fields = c.stringArg(0).split(';', Qt::SkipEmptyParts);
            QList<Variant> values;
            const Variant &v = c.valueArg(1);
            // A one-dimensional array is spread into one value per field. Everything else,
            // including an array with more dimensions, is passed on as a single value.
            if (v.isArray() && v.array()->bounds.size() == 1)
                for (const Variant &x : v.array()->items)
                    values << x;
            else
                values << v;
            QStringList trimmed;
            // Blanks around the names are removed, so "Name; City" searches the fields Name and
            // City. Empty parts were dropped by the split, which makes a trailing semicolon
            // harmless.
            for (const QString &f : fields)
                trimmed << f.trimmed();
            return boolVal(d(c)->locate(trimmed, values, c.intArg(2)));
        },
        nullptr, {typeString, typeVariant, typeInteger}, typeBoolean, QString());
    AddClassMethod(
        ds, QStringLiteral("MoveBy"),
        [=](TypedCall &c) { return Variant(qint32(d(c)->moveBy(c.intArg(0)))); }, nullptr, I, typeInteger,
        QString());
    // Registers the four Find methods, which move like First, Last, Next and Prior but also tell
    // the script whether they reached a record.
    auto findStep = [&](const char *name, int how) {
        AddClassMethod(
            ds, QLatin1String(name),
            [=](TypedCall &c) {
                ScriptDataset *set = d(c);
                // Tested first, so a closed or empty data set is not moved at all and the answer
                // is false.
                if (!set->isActive() || set->isEmpty()) {
                    set->setProperty("tessilScript_Found", false);
                    return boolVal(false);
                }
                int before = set->recNo();
                if (how == 0)
                    set->first();
                else if (how == 1)
                    set->last();
                else if (how == 2)
                    set->next();
                else
                    set->prior();
                // First and Last succeed on a data set that has records. Next and Prior succeed
                // when the record number changed: if it was 5 before and is still 5 after the
                // move, there was no further record. The answer is also kept as a property on the
                // data set.
                const bool found = how < 2 || set->recNo() != before;
                set->setProperty("tessilScript_Found", found);
                return boolVal(found);
            },
            nullptr, none, typeBoolean, QString());
    };
    findStep("FindFirst", 0);
    findStep("FindLast", 1);
    findStep("FindNext", 2);
    findStep("FindPrior", 3);
    AddClassMethod(
        ds, QStringLiteral("DisableControls"),
        [=](TypedCall &c) { return d(c)->disableControls(), nothing(); }, nullptr, none, typeVoid, QString());
    AddClassMethod(
        ds, QStringLiteral("EnableControls"), [=](TypedCall &c) { return d(c)->enableControls(), nothing(); },
        nullptr, none, typeVoid, QString());
    AddClassMethod(
        ds, QStringLiteral("ControlsDisabled"),
        [=](TypedCall &c) { return boolVal(d(c)->controlsDisabled()); }, nullptr, none, typeBoolean,
        QString());
    AddClassMethod(
        ds, QStringLiteral("CheckBrowseMode"),
        [=](TypedCall &c) {
            ScriptDataset *set = d(c);
            // Posts pending changes and otherwise does nothing. The Modified property below uses
            // the same state test, so the two have to be changed together.
            if (set->state() >= 2)
                set->post();
            return nothing();
        },
        nullptr, none, typeVoid, QString());
    AddClassMethod(
        ds, QStringLiteral("ClearFields"),
        [=](TypedCall &c) {
            ScriptDataset *set = d(c);
            // Sets the fields to null one by one without posting; the script decides whether to
            // Post or Cancel.
            for (const QString &f : set->fieldNames())
                set->setFieldValue(f, Variant::null());
            return nothing();
        },
        nullptr, none, typeVoid, QString());
    // Accepted and ignored: the current records stay as they are.
    AddClassMethod(
        ds, QStringLiteral("Refresh"), [](TypedCall &) { return nothing(); }, nullptr, none, typeVoid,
        QString());
    AddClassProperty(
        ds, QStringLiteral("State"), [=](TypedCall &c) { return Variant(qint32(d(c)->state())); }, nullptr,
        nullptr, nullptr, none, typeByte, QString());
    AddClassProperty(
        ds, QStringLiteral("CanModify"), [=](TypedCall &c) { return boolVal(d(c)->canModify()); }, nullptr,
        nullptr, nullptr, none, typeBoolean, QString());
    AddClassProperty(
        ds, QStringLiteral("Modified"), [=](TypedCall &c) { return boolVal(d(c)->state() >= 2); }, nullptr,
        nullptr, nullptr, none, typeBoolean, QString());

    // Registered so that Create on these two classes fails with an explanation. It has to come
    // after registerApplication, which defines both.
    AddClassConstructor(
        QStringLiteral("TApplication"), QStringLiteral("Create"),
        [](TypedCall &) -> Variant {
            throw EScriptException(QStringLiteral("The program has one application"));
        },
        L, typeLongInt, QString());
    AddClassConstructor(
        QStringLiteral("TScreen"), QStringLiteral("Create"),
        [](TypedCall &) -> Variant { throw EScriptException(QStringLiteral("The program has one screen")); },
        L, typeLongInt, QString());

    // Fields.
    defineClass(QStringLiteral("TDataSource"), QStringLiteral("TComponent"), nullptr);
    defineClass(QStringLiteral("TField"), QStringLiteral("TComponent"), nullptr,
                {QStringLiteral("formula::ScriptField")});
    defineClass(QStringLiteral("TFields"), QStringLiteral("TObject"), nullptr,
                {QStringLiteral("formula::ScriptFields")});
    const QString tf = QStringLiteral("TField");
    auto f = [](TypedCall &c) { return scriptSelf<ScriptField>(c); };
    // Builds a property from two conversions: read turns the stored field value into the requested
    // type, write turns the script's argument into the value to store. Both are copied into the
    // lambdas, since the parameters end with this call.
    auto valueProp = [&](const char *name, TEPTypesType type, std::function<Variant(const Variant &)> read,
                         std::function<Variant(TypedCall &)> write) {
        AddClassProperty(
            tf, QLatin1String(name), [=](TypedCall &c) { return read(f(c)->value()); }, nullptr,
            [=](TypedCall &c) { return f(c)->setValue(write(c)), nothing(); }, nullptr, none, type,
            QString());
    };
    auto same = [](const Variant &v) { return v; };
    valueProp(
        "AsString", typeString, [](const Variant &v) { return Variant(v.toString()); },
        [](TypedCall &c) { return Variant(c.stringArg(0)); });
    // Null is replaced before the conversion, so an empty field reads as 0. AsFloat, AsBoolean,
    // AsDateTime and AsCurrency do the same with their own zero value; use IsNull to tell the two
    // apart.
    valueProp(
        "AsInteger", typeLongInt, [](const Variant &v) { return Variant(v.isNull() ? 0 : v.toInt()); },
        [](TypedCall &c) { return Variant(c.intArg(0)); });
    valueProp(
        "AsFloat", typeDouble, [](const Variant &v) { return Variant(v.isNull() ? 0.0 : v.toDouble()); },
        [](TypedCall &c) { return Variant(c.floatArg(0)); });
    valueProp(
        "AsBoolean", typeBoolean, [](const Variant &v) { return Variant(!v.isNull() && v.toBool()); },
        [](TypedCall &c) { return Variant(c.intArg(0) != 0); });
    // Both directions produce a date Variant. On writing, the argument is taken as a number and
    // wrapped, so the field receives a date even if the script passes a plain Double.
    valueProp(
        "AsDateTime", typeParserType,
        [](const Variant &v) { return v.isNull() ? Variant::fromDate(0) : Variant::fromDate(v.toDate()); },
        [](TypedCall &c) { return Variant::fromDate(c.valueArg(0).toDouble()); });
    // The amount is passed in its raw form on reading and writing, so this code adds no step
    // through a floating-point number.
    valueProp(
        "AsCurrency", typeParserType,
        [](const Variant &v) {
            return v.isNull() ? Variant::fromCurrency(0) : Variant::fromCurrencyRaw(v.toCurrencyRaw());
        },
        [](TypedCall &c) { return Variant::fromCurrencyRaw(c.valueArg(0).toCurrencyRaw()); });
    // Passes the value through without conversion, so null stays null here, unlike in the typed
    // properties above. Value is a second name for the same access.
    valueProp("AsVariant", typeVariant, same, [](TypedCall &c) { return c.valueArg(0); });
    valueProp("Value", typeVariant, same, [](TypedCall &c) { return c.valueArg(0); });
    valueProp(
        "Text", typeString, [](const Variant &v) { return Variant(v.toString()); },
        [](TypedCall &c) { return Variant(c.stringArg(0)); });
    AddClassProperty(
        tf, QStringLiteral("DisplayText"), [=](TypedCall &c) { return Variant(f(c)->value().toString()); },
        nullptr, nullptr, nullptr, none, typeString, QString());
    for (const char *name : {"DisplayName", "FullName"})
        AddClassProperty(
            tf, QLatin1String(name), [=](TypedCall &c) { return Variant(f(c)->fieldName()); }, nullptr,
            nullptr, nullptr, none, typeString, QString());
    AddClassProperty(
        tf, QStringLiteral("IsNull"), [=](TypedCall &c) { return boolVal(f(c)->value().isNull()); }, nullptr,
        nullptr, nullptr, none, typeBoolean, QString());
    // Counts from 1, as the subtraction in IndexOf of the field list shows.
    AddClassProperty(
        tf, QStringLiteral("FieldNo"), [=](TypedCall &c) { return Variant(qint32(f(c)->fieldNo())); },
        nullptr, nullptr, nullptr, none, typeInteger, QString());
    AddClassProperty(
        tf, QStringLiteral("Dataset"), [=](TypedCall &c) { return objectRef(f(c)->dataset()); }, nullptr,
        nullptr, nullptr, none, typeLongInt, QString());
    AddClassProperty(
        tf, QStringLiteral("CanModify"), [=](TypedCall &c) { return boolVal(f(c)->dataset()->canModify()); },
        nullptr, nullptr, nullptr, none, typeBoolean, QString());
    // Fields of these data sets are neither calculated nor looked up, so both names share one
    // constant answer.
    for (const char *name : {"Calculated", "Lookup"})
        AddClassProperty(
            tf, QLatin1String(name), [](TypedCall &) { return boolVal(false); }, nullptr, nullptr, nullptr,
            none, typeBoolean, QString());
    // Stores null in the field; the numeric properties then read as zero and IsNull as true.
    AddClassMethod(
        tf, QStringLiteral("Clear"), [=](TypedCall &c) { return f(c)->setValue(Variant::null()), nothing(); },
        nullptr, none, typeVoid, QString());
    AddClassMethod(
        tf, QStringLiteral("AssignValue"),
        [=](TypedCall &c) { return f(c)->setValue(c.valueArg(0)), nothing(); }, nullptr, {typeVariant},
        typeVoid, QString());

    const QString tfs = QStringLiteral("TFields");
    // Goes straight from the field list to its data set. The list keeps no names of its own, so
    // each call reads the data set's current fields.
    auto fl = [](TypedCall &c) { return scriptSelf<ScriptFields>(c)->dataset(); };
    AddClassProperty(
        tfs, QStringLiteral("Count"),
        [=](TypedCall &c) { return Variant(qint32(fl(c)->fieldNames().size())); }, nullptr, nullptr, nullptr,
        none, typeInteger, QString());
    AddClassProperty(
        tfs, QStringLiteral("Dataset"), [=](TypedCall &c) { return objectRef(fl(c)); }, nullptr, nullptr,
        nullptr, none, typeLongInt, QString());
    // Takes a zero-based index and is shared by Fields and FieldByNumber, which differ only in
    // where counting starts.
    auto byNumber = [=](TypedCall &c, int index) {
        ScriptDataset *set = fl(c);
        const QStringList names = set->fieldNames();
        if (index < 0 || index >= names.size())
            throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
        return objectRef(ScriptField::of(set, names[index]));
    };
    AddClassProperty(
        tfs, QStringLiteral("Fields"), [=](TypedCall &c) { return byNumber(c, c.intArg(0)); }, nullptr,
        nullptr, nullptr, I, typeLongInt, QString());
    // Field numbers start at 1, so FieldByNumber(1) is Fields[0]. Number 0 becomes index -1 and
    // raises, and the message shows the shifted index.
    AddClassMethod(
        tfs, QStringLiteral("FieldByNumber"), [=](TypedCall &c) { return byNumber(c, c.intArg(0) - 1); },
        nullptr, I, typeLongInt, QString());
    AddClassMethod(
        tfs, QStringLiteral("FieldByName"),
        [=](TypedCall &c) { return objectRef(ScriptField::of(fl(c), c.stringArg(0))); }, nullptr, S,
        typeLongInt, QString());
    AddClassMethod(
        tfs, QStringLiteral("FindField"),
        [=](TypedCall &c) {
            ScriptField *x = ScriptField::find(fl(c), c.stringArg(0));
            return x ? objectRef(x) : Variant(qint32(0));
        },
        nullptr, S, typeLongInt, QString());
    AddClassMethod(
        tfs, QStringLiteral("IndexOf"),
        [=](TypedCall &c) {
            auto *x = qobject_cast<ScriptField *>(objectArg(c.intArg(0)));
            // A null reference, an object that is not a field and a field of another data set all
            // give -1. For a field of this data set with number 3 the result is 2.
            return Variant(qint32(x && x->dataset() == fl(c) ? x->fieldNo() - 1 : -1));
        },
        nullptr, L, typeInteger, QString());
    AddClassMethod(
        tfs, QStringLiteral("GetFieldNames"),
        [=](TypedCall &c) { return fieldNamesInto(fl(c), c.intArg(0)), nothing(); }, nullptr, L, typeVoid,
        QString());

    AddClassConstructor(QStringLiteral("TDataSource"), QStringLiteral("Create"), componentCreate(), L,
                        typeLongInt, QString());
    // The field list belongs to its data set: scripts read it but do not change it.
    auto fixedList = [](TypedCall &) -> Variant {
        // Shared by Create, Add, Remove and Clear, so that these attempts to change the list end
        // with the same explanation.
        throw EScriptException(QStringLiteral("The field list belongs to its data set"));
    };
    AddClassConstructor(tfs, QStringLiteral("Create"), fixedList, L, typeLongInt, QString());
    AddClassMethod(tfs, QStringLiteral("Add"), fixedList, nullptr, L, typeVoid, QString());
    AddClassMethod(tfs, QStringLiteral("Remove"), fixedList, nullptr, L, typeVoid, QString());
    AddClassMethod(tfs, QStringLiteral("Clear"), fixedList, nullptr, none, typeVoid, QString());
    AddClassMethod(
        tfs, QStringLiteral("CheckFieldName"),
        [=](TypedCall &c) {
            // Tests whether a name could be used for a new field: an empty name raises, and so
            // does one that already exists. Returning quietly means that the name is free.
            if (c.stringArg(0).isEmpty())
                throw EScriptException(QStringLiteral("Field name missing"));
            if (ScriptField::find(fl(c), c.stringArg(0)))
                throw EScriptException(QStringLiteral("Duplicate field name '%1'").arg(c.stringArg(0)));
            return nothing();
        },
        nullptr, S, typeVoid, QString());
    AddClassMethod(
        tfs, QStringLiteral("CheckFieldNames"),
        [=](TypedCall &c) {
            // The opposite test for a list such as "Name;City": each name must exist. The returned
            // field is not used; the call is made for the exception that ScriptField::of raises on
            // an unknown name.
            for (const QString &name : c.stringArg(0).split(';', Qt::SkipEmptyParts))
                ScriptField::of(fl(c), name.trimmed());
            return nothing();
        },
        nullptr, S, typeVoid, QString());

    // Data classes scripts may name; their members are not offered here.
    defineClass(QStringLiteral("TParam"), QStringLiteral("TCollectionItem"), nullptr);
    defineClass(QStringLiteral("TParams"), QStringLiteral("TCollection"), nullptr);
    defineClass(QStringLiteral("TObjectField"), QStringLiteral("TField"), nullptr);
    // Depends on TObjectField from the line before, which in turn needs TField from the start of
    // the field section.
    defineClass(QStringLiteral("TDatasetField"), QStringLiteral("TObjectField"), nullptr);
}

} // namespace formula

#include "vclclasses.moc"
