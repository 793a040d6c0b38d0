#pragma once

// Class registry of scripts: which classes scripts may create and which methods and properties they may call,
// each with parameter and result types. Objects and classes travel through scripts as handles of the object
// table (objecttable.h). Besides registered members, scripts read and write the Qt properties of any object
// and reach the named children of a form or data module.

#include <QObject>
#include <memory>
#include <vector>

#include "formula/classes/objecttable.h"
#include "formula/functionregistry.h"

namespace formula {

class TEPClass;

// Registration errors (the platform's parser error class, not the interpreter's family).
class EParserError : public Exception
{
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EParserError"); }
    [[noreturn]] void raise() const override { throw *this; }
    Exception *clone() const override { return new EParserError(*this); }
};

class TEPClassMember
{
public:
    enum class Kind { Method, Constructor, Property };
    TEPClassMember(Kind kind, QString name, QString descr);
    virtual ~TEPClassMember();

    Kind kind() const { return m_kind; }
    const QString &MemberName() const { return m_name; }
    QString MemberDescr;
    QString ClsName() const;
    TEPClass *EPClass() const { return m_class; }

    virtual int ArgCnt() const = 0;
    virtual TEPTypesType GetParamType(int index) const = 0;
    virtual TEPTypesType ResultType() const = 0;

private:
    friend class TEPCustomRegClasses;
    Kind m_kind;
    QString m_name;
    TEPClass *m_class = nullptr;
};

class TEPClassMethod : public TEPClassMember
{
public:
    TEPClassMethod(Kind kind, const QString &name, const QString &descr);
    TFuncObj *FuncObj() const { return m_func.get(); }
    int ArgCnt() const override { return m_func->ArgCnt; }
    TEPTypesType GetParamType(int index) const override { return m_func->GetParamType(index); }
    TEPTypesType ResultType() const override { return m_func->ResultType(); }

private:
    std::unique_ptr<TFuncObj> m_func;
};

class TEPClassProp : public TEPClassMember
{
public:
    TEPClassProp(const QString &name, const QString &descr);
    TFuncObj *Getter() const { return m_get.get(); }
    TFuncObj *Setter() const { return m_set.get(); }
    bool IsRead() const { return m_get->IsImplemented(); }
    bool IsWrite() const { return m_set->IsImplemented(); }
    int ArgCnt() const override;
    TEPTypesType GetParamType(int index) const override;
    TEPTypesType ResultType() const override;

private:
    std::unique_ptr<TFuncObj> m_get, m_set;
};

class TEPClass
{
public:
    TEPClass(QString name, const RTClass *rt);
    ~TEPClass();
    const QString &ClsName() const { return m_name; }
    TEPClass *ParentEPClass() const { return m_parent; }
    int ChildClassCount() const { return int(m_children.size()); }
    TEPClass *ChildClasses(int i) const { return m_children[size_t(i)]; }
    int MemberCount() const { return int(m_members.size()); }
    TEPClassMember *Members(int i) const { return m_members[size_t(i)].get(); }
    const RTClass *RTClass_() const { return m_rt; }
    bool FindMember(const QString &name, int &index) const;

private:
    friend class TEPCustomRegClasses;
    QString m_name;
    TEPClass *m_parent = nullptr;
    std::vector<TEPClass *> m_children;
    std::vector<std::unique_ptr<TEPClassMember>> m_members; // sorted by name
    const RTClass *m_rt;
};

class TEPCustomRegClasses : public QObject, public TEPClassAccess
{
    Q_OBJECT
public:
    explicit TEPCustomRegClasses(QObject *parent = nullptr);
    ~TEPCustomRegClasses() override;

    // A class name with its registered parent (empty: "TObject") and its run-time class.
    void RegisterClassType(const QString &name, const QString &parentName, const RTClass *rt);
    void RegisterClass(const QString &name, const QString &parentName, const RTClass *rt)
    {
        RegisterClassType(name, parentName, rt);
    }
    void UnregisterClassType(const QString &name);
    void UnregisterClass(const QString &name) { UnregisterClassType(name); }
    const RTClass *GetClass(const QString &name) const;
    TEPClass *FindEPClass(const QString &name) const;
    TEPClass *RootClass() const { return m_root; }
    int ClassCount() const { return int(m_classes.size()); }
    int RegMemberCount() const { return int(m_regMembers.size()); }
    TEPClassMember *RegMember(int i) const { return m_regMembers[size_t(i)]; }

    void AddClassConstructor(const QString &cls, const QString &name, TTypedFunc func,
                             const TEPFuncParamsType &args, TEPTypesType resType, const QString &descr);
    void AddClassMethod(const QString &cls, const QString &name, TTypedFunc func, void *funcCls,
                        const TEPFuncParamsType &args, TEPTypesType resType, const QString &descr);
    void AddClassProperty(const QString &cls, const QString &name, TTypedFunc getter, void *getterCls,
                          TTypedFunc setter, void *setterCls, const TEPFuncParamsType &args,
                          TEPTypesType resType, const QString &descr);
    void AddClassRawMethod(const QString &cls, const QString &name, TMathFunc func, void *funcCls, int argCnt,
                           const QString &descr);
    void ClearClassMember(const QString &cls, const QString &member);

    // AType: 0 reading or calling, 1 writing, 2 constructing.
    bool FindClassMember(const RTClass *objClass, const QString &memberName, int foundAtIdx, int type,
                         TEPClassMember *&found, TFuncObj *&func) const;

    // TEPClassAccess
    int FindRegMember(const QString &memberName, bool &isConstructor) const override;
    bool ResolveComponent(const QString &path, QObject *host, Variant &ref) override;
    void CreateObject(TParserOperation &op) override;
    void ExecObjMethod(TParserOperation &op) override;
    void SetObjProp(TParserOperation &op) override;
    qint32 HandleOfException(const Exception &e) override;
    [[noreturn]] void RaiseHandle(qint32 handle) override;

    // Run-time classes known to this registry (the roots plus what descendants add).
    const RTClass *rtObject() const { return m_rtObject.get(); }
    const RTClass *rtException() const { return m_rtException.get(); }
    const RTClass *rtScriptException() const { return m_rtScriptException.get(); }

protected:
    // Keeps a run-time class alive for the registry's lifetime and lets the object table map Qt classes to
    // it.
    const RTClass *addRTClass(std::unique_ptr<RTClass> cls);

private:
    void attachMember(const QString &cls, std::unique_ptr<TEPClassMember> member);
    void freeClass(TEPClass *cls);
    int lowerBoundRegMember(const QString &name) const;
    void runMember(TParserOperation &op, TFuncObj *fo, const Variant &target);
    QString classNameOf(const Variant &target) const;

    TEPClass *m_root = nullptr;
    std::vector<std::unique_ptr<TEPClass>> m_classes; // sorted by name
    std::vector<TEPClassMember *> m_regMembers;       // sorted by name, duplicates accepted
    std::vector<std::unique_ptr<RTClass>> m_rtClasses;
    std::unique_ptr<RTClass> m_rtObject, m_rtException, m_rtScriptException;
    const Exception *m_lastException = nullptr;
    qint32 m_lastExceptionHandle = 0;
};

// Helpers for member implementations.
// The object a member call targets (raises "Invalid object reference" when it is stale or of another class).
template <typename T> T *scriptSelf(const TypedCall &call)
{
    const Variant &v = call.scriptObject();
    QObject *o = v.type() == VarType::Integer ? ObjectTable::instance().object(v.rawInt()) : nullptr;
    auto *t = qobject_cast<T *>(o);
    if (!t)
        throw ESyntaxError(QStringLiteral("Invalid object reference"));
    return t;
}
// Handle value of an object for scripts (0 for none).
Variant objectRef(QObject *obj, const RTClass *cls = nullptr, bool owned = false);
// The object of a handle argument; none for 0, raises for a stale handle.
QObject *objectArg(qint32 handle);

} // namespace formula
