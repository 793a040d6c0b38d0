/*
 * Maps script-side integers to Qt objects and run-time classes, with a pointer index and a class
 * index beside the main map so that adding the same thing twice yields the same number. Objects
 * sit behind QPointer, so one deleted elsewhere becomes a null entry that lookups treat as gone
 * and a periodic sweep removes. Objects added without a class get theirs from a map of Qt class
 * names that registerClass fills.
 */
#include "formula/classes/objecttable.h"

#include <QMetaObject>

namespace formula {

bool RTClass::inheritsFrom(const RTClass *other) const
{
    for (const RTClass *c = this; c; c = c->parent)
        if (c == other)
            return true;
    return false;
}

ObjectTable &ObjectTable::instance()
{
    static ObjectTable *table = new ObjectTable; // lives for the process; objects are owned per entry
    return *table;
}

qint32 ObjectTable::nextHandle()
{
    // Handles grow and are not reused; after the 31-bit range is used up they start again low, skipping any
    // still in use.
    for (;;) {
        // Resetting here keeps the cast below positive, and starting at 0x1000 leaves 0 free to
        // mean no object.
        if (m_next >= 0x7FFFFFF0u)
            m_next = 0x1000;
        auto h = qint32(m_next++);
        if (!m_entries.count(h))
            return h;
    }
}

void ObjectTable::purgeStale()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it->second.isClass && it->second.obj.isNull()) {
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_byPointer.begin(); it != m_byPointer.end();) {
        if (!m_entries.count(it->second))
            it = m_byPointer.erase(it);
        else
            ++it;
    }
}

qint32 ObjectTable::addObject(QObject *obj, const RTClass *cls, bool owned)
{
    if (!obj)
        return 0;
    if (++m_sinceGc > 1024) {
        m_sinceGc = 0;
        purgeStale();
    }
    auto found = m_byPointer.find(obj);
    if (found != m_byPointer.end()) {
        auto e = m_entries.find(found->second);
        // QPointer reads null once its object dies, so a new object at a reused address fails this
        // test and gets a fresh handle instead of the old one's class and ownership.
        if (e != m_entries.end() && !e->second.isClass && e->second.obj == obj) {
            if (cls)
                e->second.cls = cls;
            e->second.owned = e->second.owned || owned;
            return found->second;
        }
        m_byPointer.erase(found); // an old object at the same address
    }
    qint32 h = nextHandle();
    Entry entry;
    entry.obj = obj;
    entry.cls = cls ? cls : classForQtObject(obj);
    entry.owned = owned;
    m_entries.emplace(h, entry);
    m_byPointer[obj] = h;
    return h;
}

qint32 ObjectTable::classHandle(const RTClass *cls)
{
    if (!cls)
        return 0;
    auto found = m_byClass.find(cls);
    if (found != m_byClass.end()) {
        auto e = m_entries.find(found->second);
        if (e != m_entries.end() && e->second.isClass && e->second.cls == cls)
            return found->second;
        m_byClass.erase(found);
    }
    qint32 h = nextHandle();
    Entry entry;
    entry.cls = cls;
    entry.isClass = true;
    m_entries.emplace(h, entry);
    m_byClass[cls] = h;
    return h;
}

QObject *ObjectTable::object(qint32 handle) const
{
    auto it = m_entries.find(handle);
    if (it == m_entries.end() || it->second.isClass)
        return nullptr;
    return it->second.obj.data();
}

const RTClass *ObjectTable::classOf(qint32 handle) const
{
    auto it = m_entries.find(handle);
    if (it == m_entries.end())
        return nullptr;
    if (it->second.isClass)
        return it->second.cls;
    if (it->second.obj.isNull())
        return nullptr;
    // An entry without a class is resolved by Qt type at each call, so a class registered after
    // the object was added still applies.
    return it->second.cls ? it->second.cls : classForQtObject(it->second.obj.data());
}

bool ObjectTable::isClass(qint32 handle) const
{
    auto it = m_entries.find(handle);
    return it != m_entries.end() && it->second.isClass;
}

bool ObjectTable::isLive(qint32 handle) const
{
    auto it = m_entries.find(handle);
    return it != m_entries.end() && (it->second.isClass || !it->second.obj.isNull());
}

void ObjectTable::release(qint32 handle)
{
    auto it = m_entries.find(handle);
    if (it == m_entries.end() || it->second.isClass)
        return;
    // Copied out because erasing the entry destroys it. The table forgets the object before the
    // delete, so a destructor that calls back in finds the handle stale.
    QPointer<QObject> obj = it->second.obj;
    bool owned = it->second.owned;
    m_byPointer.erase(obj.data());
    m_entries.erase(it);
    // Ownership is not the sole ground for deletion: an unowned object without a parent is deleted
    // too, while an unowned one with a parent is left to it.
    if (obj && (owned || !obj->parent()))
        delete obj.data();
}

void ObjectTable::clear()
{
    std::vector<QPointer<QObject>> owned;
    for (auto &[h, e] : m_entries)
        if (!e.isClass && e.owned && e.obj)
            owned.push_back(e.obj);
    // The maps are emptied before the deletes, so destructors that re-enter the table cannot
    // disturb a running loop over m_entries.
    m_entries.clear();
    m_byPointer.clear();
    m_byClass.clear();
    for (auto &o : owned)
        delete o.data(); // QPointer skips objects already deleted with their parent
}

void ObjectTable::registerClass(const RTClass *cls)
{
    for (const QString &qt : cls->qtClasses)
        m_qtClassMap[qt] = cls;
}

// Class handles go stale, but object entries stay and just lose the pointer; classOf then falls
// back to the Qt class map, which the first loop has already rid of cls.
void ObjectTable::forgetClass(const RTClass *cls)
{
    for (auto it = m_qtClassMap.begin(); it != m_qtClassMap.end();) {
        if (it->second == cls)
            it = m_qtClassMap.erase(it);
        else
            ++it;
    }
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.cls == cls) {
            if (it->second.isClass) {
                m_byClass.erase(cls);
                it = m_entries.erase(it);
                continue;
            }
            it->second.cls = nullptr;
        }
        ++it;
    }
}

// Walks from the most derived Qt class upwards, so the nearest registered ancestor wins: with
// QWidget alone registered, a QPushButton resolves to QWidget's class. obj must not be null.
const RTClass *ObjectTable::classForQtObject(const QObject *obj) const
{
    for (const QMetaObject *mo = obj->metaObject(); mo; mo = mo->superClass()) {
        auto it = m_qtClassMap.find(QString::fromLatin1(mo->className()));
        if (it != m_qtClassMap.end())
            return it->second;
    }
    return nullptr;
}

ExceptionObject::ExceptionObject(std::unique_ptr<Exception> e, QObject *parent)
    : QObject(parent), m_e(std::move(e))
{
}

ExceptionObject::~ExceptionObject() = default;

QObject *requireObject(qint32 handle)
{
    QObject *o = ObjectTable::instance().object(handle);
    if (!o)
        throw ESyntaxError(QStringLiteral("Invalid object reference"));
    return o;
}

} // namespace formula
