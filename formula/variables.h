#pragma once

// Named values of the interpreter: a variable holds a value, reads a data-source field, evaluates its own
// formula or asks its host; changes pass through the dependency links like the cells of a spreadsheet.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "formula/variant.h"

namespace formula {

class TEPRegFuncs;
class TEPUserLib;
class TEPVars;
class TEvalObj;
class TExprLink;

enum TVarValueType { vvValue, vvDBField, vvExpression, vvOnEvent };

// A record source with a current record, as variables and field references of formulas see it.
class TDataFieldSource
{
public:
    virtual ~TDataFieldSource() = default;
    // "Module.Source" or "Source": the text stored in ini files.
    virtual QString SourcePath() const = 0;
    virtual bool HasField(const QString &field) const = 0;
    virtual Variant FieldValue(const QString &field) const = 0;
    // Puts the record into edit state and posts the value; false when that is not possible.
    virtual bool SetFieldValue(const QString &field, const Variant &value) = 0;
};

// Finds a data source by its path from a root component; set by the host program (none: no data sources).
using TDataSourceResolver = std::function<TDataFieldSource *(QObject *root, const QString &path)>;
void SetDataSourceResolver(TDataSourceResolver resolver);
TDataFieldSource *FindDataSourceByPath(QObject *root,
                                       const QString &path); // raises "Wrong DataSource component"
bool FindFieldByPath(QObject *root, const QString &path, const QString &field);

class TVariable
{
public:
    explicit TVariable(const QString &name = QString());
    ~TVariable();
    TVariable(const TVariable &) = delete;
    TVariable &operator=(const TVariable &) = delete;

    const QString &VarName() const { return m_name; }
    void SetVarName(const QString &name); // "Duplicated identifier" when the owning component has the name
    QString Descr;
    TVarValueType ValueType() const { return m_type; }
    void SetValueType(TVarValueType type);
    Variant Value();
    void SetValue(const Variant &value);
    QString Expression() const;
    void SetExpression(const QString &text);
    TDataFieldSource *DataSource() const { return m_dataSource; }
    void SetDataSource(TDataFieldSource *source);
    const QString &DataField() const { return m_dataField; }
    void SetDataField(const QString &field);
    TDataFieldSource *ResultSource() const { return m_resultSource; }
    void SetResultSource(TDataFieldSource *source) { m_resultSource = source, m_isValidSave = false; }
    const QString &ResultField() const { return m_resultField; }
    void SetResultField(const QString &field) { m_resultField = field, m_isValidSave = false; }
    bool SaveResult() const { return m_saveResult; }
    void SetSaveResult(bool on);
    void SetOnCalcValue(std::function<Variant(TVariable *)> handler);

    // Value storage that compiled operations read and write.
    Variant *Cell() const { return m_link; }
    Variant &OwnValue() { return m_intVar; }
    Variant *LinkTo(Variant *outside);
    void RemoveLink();
    bool IsLinked() const { return m_isLinked; }

    void Invalidate();
    void Validate();
    void DefinitionChanged();
    void ValueChanged();
    // The host tells a field-bound variable that its field changed (or the result record moved).
    void DataFieldChanged() { DefinitionChanged(); }
    void ResultRecordChanged() { m_isValidSave = false; }
    bool IsValid() const { return m_isValid; }

    QStringList GetUsedVarsList();
    QStringList GetUsedByList();
    void Assign(const TVariable &source);

    TExprLink *IntfLink() const { return m_linkObj.get(); }
    TEvalObj *ExprObj() const { return m_expr.get(); }
    TEPVars *Variables() const { return m_vars; }
    void SetVariables(TEPVars *vars); // moves the variable (the component takes ownership)

private:
    friend class TEPVars;
    friend class TVarsList;
    void writeResult();
    bool listSuspended() const;

    QString m_name;
    TVarValueType m_type = vvValue;
    Variant m_intVar;
    Variant *m_link;
    bool m_isLinked = false;
    bool m_saveResult = false;
    bool m_isValid = false;
    bool m_validating = false;
    bool m_isValidSave = false;
    bool m_saving = false;
    TDataFieldSource *m_dataSource = nullptr;
    QString m_dataField;
    TDataFieldSource *m_resultSource = nullptr;
    QString m_resultField;
    std::function<Variant(TVariable *)> m_onCalc;
    TEPVars *m_vars = nullptr;
    std::unique_ptr<TExprLink> m_linkObj;
    std::unique_ptr<TEvalObj> m_expr;
};

// Name-sorted list of variables (case-insensitive). An owning list frees its variables.
class TVarsList
{
public:
    enum Duplicates { Refuse, Ignore };
    explicit TVarsList(bool owns = true, Duplicates dups = Refuse, TEPVars *owner = nullptr);
    ~TVarsList();
    TVarsList(const TVarsList &) = delete;
    TVarsList &operator=(const TVarsList &) = delete;

    int Count() const { return int(m_items.size()); }
    TVariable *At(int i) const { return (i >= 0 && i < Count()) ? m_items[size_t(i)] : nullptr; }
    TVariable *FindVariable(const QString &name, int *index = nullptr) const;
    TEPVars *Owner() const { return m_owner; }
    bool OwnsVariables() const { return m_owns; }

    // Adds an existing variable (taking it over when owning); false for a refused duplicate.
    bool Add(TVariable *var);
    // Removes without freeing.
    void Remove(TVariable *var);
    // Existing variable of that name, or a new one.
    TVariable *CreateVariable(const QString &name, const QString &descr = QString());
    Variant GetVar(const QString &name) const;
    void SetVar(const QString &name, const Variant &value); // "Invalid identifier name: <name> !"
    Variant GetValue(int i) const;
    void SetValue(int i, const Variant &value);
    void DeleteVariable(const QString &name);
    void FreeVariable(TVariable *var);
    void Clear(); // frees (owning) or forgets all entries
    void Resort();

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    bool UpdateEnabled() const { return m_updateCount == 0; }
    void ValidateVariables();
    void InvalidateVariables();
    // Copies every variable of the source (names, kinds, formulas, values).
    void Assign(const TVarsList &source);
    QStringList Names() const;

private:
    std::vector<TVariable *> m_items;
    bool m_owns;
    Duplicates m_dups;
    TEPVars *m_owner;
    int m_updateCount = 0;
};

// Variables component: owns its variables and reads/writes them to the "Variables" section of an ini file.
class TEPVars : public QObject
{
    Q_OBJECT
public:
    explicit TEPVars(QObject *parent = nullptr, TVarsList::Duplicates dups = TVarsList::Refuse);
    ~TEPVars() override;

    TVarsList &VarsList() { return m_list; }
    int Count() const { return m_list.Count(); }
    TVariable *Items(int i) const { return m_list.At(i); }
    TVariable *FindVariable(const QString &name) const { return m_list.FindVariable(name); }
    TVariable *CreateVariable(const QString &name, const QString &descr = QString());
    void ClearVariable(const QString &name) { m_list.DeleteVariable(name); }
    Variant GetValue(const QString &name) const { return m_list.GetVar(name); }
    void SetValue(const QString &name, const Variant &value) { m_list.SetVar(name, value); }
    TVariable *GetVarItem(const QString &name) { return CreateVariable(name); }
    void FreeVariables();
    void BeginUpdate() { m_list.BeginUpdate(); }
    void EndUpdate() { m_list.EndUpdate(); }
    bool UpdateEnabled() const { return m_list.UpdateEnabled(); }

    TEPRegFuncs *RegFuncs() const { return m_regFuncs; }
    void SetRegFuncs(TEPRegFuncs *regFuncs);
    TEPUserLib *UserLib() const { return m_userLib; }
    void SetUserLib(TEPUserLib *userLib);

    const QString &IniFile() const { return m_iniFile; }
    void SetIniFile(const QString &fileName);
    void ReadVariablesFrom(const QString &fileName);
    void WriteVariablesTo(const QString &fileName) const;
    // Opens the variables editor on a copy and applies it on OK.
    void EditVariables();
    // Applies an edited copy (editor result): creates missing names, assigns, frees the others.
    void ApplyEdited(const TVarsList &edited);

private:
    friend class TVariable;
    TVarsList m_list;
    TEPRegFuncs *m_regFuncs = nullptr;
    TEPUserLib *m_userLib = nullptr;
    QString m_iniFile;
};

} // namespace formula
