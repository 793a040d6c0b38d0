/*
 * Keeps the program's component classes in one process-wide list, guarded by a mutex that each
 * access takes. Lookups hand out copies, so a caller can go on using a class after the lock is
 * released or the class is unregistered.
 */
#include "platform/report/componentclasses.h"

#include <QMutex>
#include <QMutexLocker>

#include "platform/report/templatexml.h"

namespace report {

namespace {

struct Registry
{
    QMutex mutex;
    QList<ComponentClass> classes;
};

Registry &registry()
{
    // Built on first use, so a registration during static initialization already finds it.
    static Registry r;
    return r;
}

} // namespace

bool registerComponentClass(const ComponentClass &cls)
{
    if (cls.kind.isEmpty() || isBuiltInComponentKind(cls.kind))
        return false;
    Registry &r = registry();
    // Search and append stay under one lock; otherwise two threads could both register the same
    // kind.
    QMutexLocker lock(&r.mutex);
    for (const ComponentClass &c : std::as_const(r.classes)) {
        if (c.kind == cls.kind)
            return false;
    }
    r.classes.append(cls);
    return true;
}

void unregisterComponentClass(const QString &kind)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    r.classes.removeIf([&kind](const ComponentClass &c) { return c.kind == kind; });
}

std::optional<ComponentClass> findComponentClass(const QString &kind)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    for (const ComponentClass &c : std::as_const(r.classes)) {
        if (c.kind == kind)
            return c;
    }
    return std::nullopt;
}

QStringList registeredComponentClasses()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList out;
    for (const ComponentClass &c : std::as_const(r.classes))
        out << c.kind;
    return out;
}

} // namespace report
