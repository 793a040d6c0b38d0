#pragma once

// Function registry of the formula interpreter.
//
// How to add a built-in function (formula/functions/*.cpp):
//   * Raw function: it receives the operation record, reads op.Arg1.. / op.arg(i) (op.ArgCnt values), writes
//   the
//     result into *op.Dest and may write into arguments (op.arg(0) = ...; the script's variable changes):
//         list.AddFuncObject("INC", [](TParserOperation &op) { ... }, 1, "Increments ...", fct_Arithm);
//     AddFunc does the same but silently skips an existing name. An argument count of -1 accepts any number.
//   * Typed function: parameters are converted by their declared types before the call and the returned value
//   is
//     stored by the result type (typeBoolean gives 1/0, typeWord the low 16 bits, typeVoid leaves Dest
//     alone):
//         list.AddRTFunction("Copy", [](TypedCall &c) { return Variant(c.stringArg(0).mid(...)); }, nullptr,
//                            {typeString, typeInteger, typeInteger}, typeString, "Returns ...", fct_String);
//     {typeVoid} means no parameters, {typeArray} any number (c.count() values, c.valueArg(i) are copies).
//     typeParserType/typeVariant parameters arrive by reference: c.valueArg(i) = ... writes into the
//     argument.
//   * Errors: throw one of the classes of formula/parsererrors.h, e.g. throw EConvertError(msg); conversion
//     helpers of Variant (toInt, toDouble, ...) already raise the value rules' errors.
//   * Groups: FillFuncGroup (formula/functions/functiongroups.cpp) registers the entries of one group number
//     (1 date, 2 exp/log, 3 trigonometric, 4 data set, 5 strings and variants, 6 conversion, 7 files,
//     8 system); the list stamps each entry with the group being filled, so switching a group off removes
//     exactly its entries. The always-present functions are registered by the registry itself.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "formula/operation.h"
#include "formula/parsererrors.h"
#include "formula/variant.h"

namespace formula {

class TEPEventFunc;
class TEPRegFuncs;
class TEvalObj;
class TExprLink;
class TFuncStringList;

enum TFuncTypeType { ftCustom, ftStdFunc, ftStdFuncOfObj, ftCustomOfObj, ftClassMember, ftClassMemberOfObj };

enum TEPTypesType : quint8 {
    typeVoid,
    typeByte,
    typeBoolean,
    typeWord,
    typeSmallInt,
    typeInteger,
    typeLongInt,
    typeDouble,
    typeExtended,
    typeParserType,
    typeArray,
    typeString,
    typeVariant,
    typeWideString,
};
using TEPFuncParamsType = std::vector<TEPTypesType>;

enum TFuncCategory {
    fct_Arithm,
    fct_Aggregate,
    fct_ExpLog,
    fct_Logical,
    fct_Date,
    fct_Trigonom,
    fct_DBFunc,
    fct_UserDef,
    fct_Custom,
    fct_Variant,
    fct_String,
    fct_Convert,
    fct_File,
    fct_System,
    fct_Internal,
};

// Group numbers of the built-in catalogue.
enum TFuncGroup {
    grpNone = 0, // always present, or added by a host
    grpDate = 1,
    grpExpLog = 2,
    grpTrigonom = 3,
    grpDB = 4,
    grpStringVariant = 5,
    grpConvert = 6,
    grpFile = 7,
    grpSystem = 8,
};

// Raw implementation: receives the operation record and writes *op.Dest itself.
using TMathFunc = std::function<void(TParserOperation &op)>;

class TypedCall;
// Typed implementation: arguments already converted; the returned value is stored by the result type.
using TTypedFunc = std::function<Variant(TypedCall &call)>;

// The arguments of one typed call, converted by the declared parameter types.
class TypedCall
{
public:
    int count() const { return m_count; }
    qint32 intArg(int i) const;            // typeByte .. typeLongInt
    double floatArg(int i) const;          // typeDouble, typeExtended
    const QString &stringArg(int i) const; // typeString, typeWideString
    Variant &valueArg(int i) const;        // typeParserType, typeVariant and open-array values
    TParserOperation &operation() const { return *m_op; }
    // The script object of a class member call (its ForObject), Unassigned otherwise.
    const Variant &scriptObject() const;
    // 0 ordinary function, 1 constructor, 2 method.
    int kind() const { return m_kind; }
    // The fixed receiver given at registration (OfClass).
    void *fixedObject() const { return m_fixed; }

private:
    friend class TFuncObj;
    struct Slot
    {
        qint32 i = 0;
        double d = 0;
        QString s;
        Variant *v = nullptr; // the argument value itself
        char kind = 'v';      // how it was converted: 'i', 'd', 's' or 'v'
    };
    TParserOperation *m_op = nullptr;
    Slot *m_slots = nullptr;
    int m_count = 0;
    int m_kind = 0;
    void *m_fixed = nullptr;
};

class TFuncObj
{
public:
    TFuncObj(const QString &name, int argCnt, const QString &descr, TFuncCategory cat);
    ~TFuncObj();
    TFuncObj(const TFuncObj &) = delete;
    TFuncObj &operator=(const TFuncObj &) = delete;

    const QString &FuncName() const { return m_name; }
    void SetFuncName(const QString &name); // raises EBadName on a duplicate in the owning list
    QString Descr;
    TFuncCategory FuncCategory = fct_Custom;
    TFuncTypeType FuncType() const { return m_type; }
    TEPTypesType ResultType() const { return m_resultType; }
    TEPTypesType GetParamType(int index) const;
    bool IsImplemented() const;
    TExprLink *IntfLink() const { return m_link.get(); }
    TFuncStringList *Owner() const { return m_owner; }

    void SetTypedImplementation(TTypedFunc func, void *obj, const TEPFuncParamsType &args,
                                TEPTypesType resType, int kind);
    void SetRawImplementation(TMathFunc func, void *funcCls, int argCnt, bool asMember);
    void ResetImplementation();

    // Entry procedure that compiled operations call, and its bound object (ftCustomOfObj).
    TMathFunc AFunc;
    void *AFuncCls = nullptr;
    int ArgCnt = 0; // -1: any number
    void *OfClass = nullptr;
    // Built-in group the entry belongs to (grpNone for always-present and host functions).
    int Group = grpNone;

    void call(TParserOperation &op) { AFunc(op); }

private:
    friend class TFuncStringList;
    void callTyped(TParserOperation &op);
    void callOpenArray(TParserOperation &op);
    void storeResult(TParserOperation &op, const Variant &result) const;

    QString m_name;
    TFuncTypeType m_type = ftCustom;
    TEPFuncParamsType m_paramTypes;
    TEPTypesType m_resultType = typeParserType;
    TTypedFunc m_typed;
    int m_kind = 0;
    bool m_hasImpl = false;
    TFuncStringList *m_owner = nullptr;
    std::unique_ptr<TExprLink> m_link;
};

// The registry's name -> function list: sorted, case-insensitive, one function per name. Owns its entries.
class TFuncStringList
{
public:
    explicit TFuncStringList(TEPRegFuncs *registry = nullptr);
    ~TFuncStringList();

    TEPRegFuncs *Registry() const { return m_registry; }
    int Count() const { return static_cast<int>(m_items.size()); }
    TFuncObj *At(int index) const { return m_items[static_cast<size_t>(index)].get(); }
    TFuncObj *Find(const QString &name) const;
    int IndexOf(const QString &name) const;

    // Raw function; raises EBadName "Duplicated identifier. Registered function: <name>" on a duplicate.
    TFuncObj *AddFuncObject(const QString &name, TMathFunc func, int argCnt, const QString &descr,
                            TFuncCategory cat);
    // As AddFuncObject, but returns false and changes nothing when the name exists.
    bool AddFunc(const QString &name, TMathFunc func, int argCnt, const QString &descr, TFuncCategory cat);
    // Typed function (ftStdFunc, or ftStdFuncOfObj with a fixed object).
    TFuncObj *AddRTFunction(const QString &name, TTypedFunc func, void *cls, const TEPFuncParamsType &args,
                            TEPTypesType resType, const QString &descr, TFuncCategory cat);
    // Takes over a function object; a name already present gets the next free number (MAX -> MAX1).
    TFuncObj *Adopt(std::unique_ptr<TFuncObj> fo);
    void RemoveFuncObject(const QString &name);
    void RemoveFuncObj(TFuncObj *fo);
    void FreeFuncObjs();

    // Group stamped on entries added while a group is being filled.
    int CurrentGroup = grpNone;

private:
    friend class TFuncObj;
    friend class TEPRegFuncs;
    friend class TEPEventFunc;
    std::unique_ptr<TFuncObj> take(TFuncObj *fo);
    void insert(std::unique_ptr<TFuncObj> fo);
    void resort();

    TEPRegFuncs *m_registry;
    std::vector<std::unique_ptr<TFuncObj>> m_items;
};

// What the compiler and the object-access functions need from the class registry (implemented by the class
// registry of formula/classes).
class TEPClassAccess
{
public:
    virtual ~TEPClassAccess() = default;
    // Position of a member name in the registry's member list (-1 when unknown); isConstructor tells whether
    // the entry found there is a constructor.
    virtual int FindRegMember(const QString &memberName, bool &isConstructor) const = 0;
    // Resolves the text of a bracketed component reference ("Self", "Form1.Button1", "Application", a class
    // name) against the host component into an object or class reference value.
    virtual bool ResolveComponent(const QString &path, QObject *host, Variant &ref) = 0;
    virtual void CreateObject(TParserOperation &op) = 0;
    virtual void ExecObjMethod(TParserOperation &op) = 0;
    virtual void SetObjProp(TParserOperation &op) = 0;
    // Exception objects as script references (ExceptObject, RaiseExcept). Without a class registry
    // ExceptObject gives 0 and RaiseExcept raises "Invalid object reference".
    virtual qint32 HandleOfException(const Exception &e);
    [[noreturn]] virtual void RaiseHandle(qint32 handle);
};

// Fills one built-in group into the list (defined by the built-in function modules).
void FillFuncGroup(TFuncStringList &list, int group);
// Registers the always-present functions (SQR, ABS, IIF, MAX, ...).
void AddAlwaysPresentFuncs(TFuncStringList &list);
void AddFuncGroup(TFuncStringList &list, int group);
void RemoveFuncGroup(TFuncStringList &list, int group);
// Groups whose functions are pure computations (allowed for texts from outside).
bool IsPureFuncGroup(int group);

class TEPRegFuncs : public QObject
{
    Q_OBJECT
public:
    // Full: everything for the program's own scripts. Restricted: for texts from outside (rule texts): the
    // always-present functions and the pure groups only; no object access, no nested scripts.
    enum class Profile { Full, Restricted };

    explicit TEPRegFuncs(QObject *parent = nullptr, Profile profile = Profile::Full);
    ~TEPRegFuncs() override;

    Profile profile() const { return m_profile; }
    TFuncStringList &RegFuncs() { return m_funcs; }
    const TFuncStringList &RegFuncs() const { return m_funcs; }

    TEPClassAccess *RegClasses() const { return m_regClasses; }
    void SetRegClasses(TEPClassAccess *classes); // ignored in the restricted profile

    // Validates the name ("Invalid identifier name: <name>"), then registers.
    TFuncObj *AddFunction(const QString &name, TMathFunc func, int argCnt, const QString &descr,
                          TFuncCategory cat);
    TFuncObj *AddFunctionOfObj(const QString &name, TMathFunc func, void *obj, int argCnt,
                               const QString &descr, TFuncCategory cat);
    TFuncObj *AddStdFunction(const QString &name, TTypedFunc func, void *cls, const TEPFuncParamsType &args,
                             TEPTypesType resType, const QString &descr, TFuncCategory cat);
    void ClearFunction(const QString &name);
    void ClearAllFunctions();

    // Group switches (all on by default; in the restricted profile groups 4, 7, 8 stay off).
    bool GroupEnabled(int group) const;
    void SetGroupEnabled(int group, bool on);
    bool DateFuncs() const { return GroupEnabled(grpDate); }
    void SetDateFuncs(bool on) { SetGroupEnabled(grpDate, on); }
    bool ExpLogarithmFuncs() const { return GroupEnabled(grpExpLog); }
    void SetExpLogarithmFuncs(bool on) { SetGroupEnabled(grpExpLog, on); }
    bool TrigonomFuncs() const { return GroupEnabled(grpTrigonom); }
    void SetTrigonomFuncs(bool on) { SetGroupEnabled(grpTrigonom, on); }
    bool DBFuncs() const { return GroupEnabled(grpDB); }
    void SetDBFuncs(bool on) { SetGroupEnabled(grpDB, on); }
    bool VariantAndStringFuncs() const { return GroupEnabled(grpStringVariant); }
    void SetVariantAndStringFuncs(bool on) { SetGroupEnabled(grpStringVariant, on); }
    bool ConvertFuncs() const { return GroupEnabled(grpConvert); }
    void SetConvertFuncs(bool on) { SetGroupEnabled(grpConvert, on); }
    bool FileFuncs() const { return GroupEnabled(grpFile); }
    void SetFileFuncs(bool on) { SetGroupEnabled(grpFile, on); }
    bool SystemFuncs() const { return GroupEnabled(grpSystem); }
    void SetSystemFuncs(bool on) { SetGroupEnabled(grpSystem, on); }

    // Event functions: components whose handler computes the function's value.
    TFuncObj *CreateEventFuncObj(QObject *owner, const QString &name, const QString &descr,
                                 TFuncCategory cat);
    void AddEventFunc(TEPEventFunc *func);
    void RemoveEventFunc(TEPEventFunc *func);
    void FreeEventFuncs();

private:
    void addInternalFuncs();
    static void checkName(const QString &name);

    Profile m_profile;
    TFuncStringList m_funcs;
    TEPClassAccess *m_regClasses = nullptr;
    bool m_groups[9];
    std::vector<TEPEventFunc *> m_eventFuncs;
};

// A function defined by a component: its handler receives all argument values and returns the result.
class TEPEventFunc : public QObject
{
    Q_OBJECT
public:
    explicit TEPEventFunc(QObject *owner = nullptr);
    ~TEPEventFunc() override;

    TEPRegFuncs *RegFuncs() const { return m_regs; }
    void SetRegFuncs(TEPRegFuncs *regs);
    QString FuncName() const;
    void SetFuncName(const QString &name);
    QString FuncDescr() const;
    void SetFuncDescr(const QString &descr);
    TFuncCategory FuncCategory() const;
    void SetFuncCategory(TFuncCategory cat);
    void SetOnEvaluate(std::function<Variant(const std::vector<Variant> &)> handler);
    TFuncObj *FuncObj() const { return m_fo; }

private:
    friend class TEPRegFuncs;
    void configure();

    TEPRegFuncs *m_regs = nullptr;
    std::unique_ptr<TFuncObj> m_own; // held while not attached to a registry
    TFuncObj *m_fo = nullptr;
    std::function<Variant(const std::vector<Variant> &)> m_onEvaluate;
};

} // namespace formula
