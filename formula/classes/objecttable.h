#pragma once

// Object references of scripts. Scripts hold objects and classes as 32-bit integer handles into this table,
// never as addresses: a handle of a freed object is stale and resolves to nothing ("Invalid object
// reference"), and a handle is never reused for another object while the table lives.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>

#include "formula/parsererrors.h"

namespace formula {

// Run-time class of a script object: the class chain that member lookup walks.
struct RTClass
{
    QString name;
    const RTClass *parent = nullptr;
    // Makes a bare instance of this class (none for abstract classes).
    std::function<QObject *()> make;
    // Qt class names whose objects belong to this run-time class (host objects reaching scripts).
    QStringList qtClasses;
    bool inheritsFrom(const RTClass *other) const;
};

class ObjectTable
{
public:
    // The process-wide table (created on first use, GUI thread only).
    static ObjectTable &instance();

    // Handle of an object; the same handle when the object is already in the table. An owned object is
    // deleted when a script frees it or the table is cleared; unowned ones (host objects, children of a
    // parent) only leave the table.
    qint32 addObject(QObject *obj, const RTClass *cls = nullptr, bool owned = false);
    qint32 classHandle(const RTClass *cls);

    // The live object of a handle; none for 0, a stale handle or a class handle.
    QObject *object(qint32 handle) const;
    const RTClass *classOf(qint32 handle) const; // run-time class of an object or a class handle
    bool isClass(qint32 handle) const;
    bool isLive(qint32 handle) const;

    // Frees an object: deletes it when owned, and the handle goes stale.
    void release(qint32 handle);
    // Drops every entry; owned objects are deleted.
    void clear();

    // Run-time class for Qt objects that enter the table from the host.
    void registerClass(const RTClass *cls);
    // A class registry is going away: its run-time class must no longer be referenced.
    void forgetClass(const RTClass *cls);
    const RTClass *classForQtObject(const QObject *obj) const;

    int size() const { return int(m_entries.size()); }

private:
    ObjectTable() = default;
    struct Entry
    {
        QPointer<QObject> obj;
        const RTClass *cls = nullptr;
        bool owned = false;
        bool isClass = false;
    };
    qint32 nextHandle();
    void purgeStale();

    std::unordered_map<qint32, Entry> m_entries;
    std::unordered_map<const QObject *, qint32> m_byPointer;
    std::unordered_map<const RTClass *, qint32> m_byClass;
    std::unordered_map<QString, const RTClass *> m_qtClassMap;
    quint32 m_next = 0x1000;
    int m_sinceGc = 0;
};

// Script object that carries an exception (classes Exception, EScriptException, and caught errors).
class ExceptionObject : public QObject
{
    Q_OBJECT
public:
    explicit ExceptionObject(std::unique_ptr<Exception> e, QObject *parent = nullptr);
    ~ExceptionObject() override;
    Exception &exception() { return *m_e; }
    QString Message() const { return m_e->message(); }
    void setMessage(const QString &m) { m_e->setMessage(m); }
    int HelpContext = 0;

private:
    std::unique_ptr<Exception> m_e;
};

// Raises "Invalid object reference" unless the handle is a live object.
QObject *requireObject(qint32 handle);

} // namespace formula
