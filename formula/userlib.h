#pragma once

// User library: named aliases (texts substituted into scripts) and user functions (called as name(args),
// reading their arguments as %0, %1, ...), stored in an ini file with the sections "Aliases" and "Functions".

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "formula/variant.h"

namespace formula {

class TEPRegFuncs;
class TEPUserLib;
class TEPVars;
class TEvalObj;
class IniDocument;

// Owning list of named evaluators.
class TEPExprList
{
public:
    explicit TEPExprList(TEPUserLib *lib);
    ~TEPExprList();

    TEPUserLib *Lib() const { return m_lib; }
    int Count() const { return int(m_items.size()); }
    TEvalObj *At(int i) const { return (i >= 0 && i < Count()) ? m_items[size_t(i)].get() : nullptr; }
    // "Duplicated identifier" when the name exists; a source that does not compile is refused.
    TEvalObj *Add(const QString &name, const QStringList *source = nullptr);
    TEvalObj *AddExpr(const QString &name, const QString &expr);
    bool Find(const QString &name, int &index) const
    {
        index = IndexOf(name);
        return index >= 0;
    }
    int IndexOf(const QString &name) const;
    void RemoveFunc(TEvalObj *func); // "This item is referenced by another!" when another item uses it
    void ClearEntries();
    int GetArgCount(int i) const;
    QString GetName(int i) const;
    void SetName(int i, const QString &name);
    QStringList GetSource(int i) const;
    void SetSource(int i, const QStringList &source);
    void ValidateAll(bool unCond);
    void InvalidateAll();
    void InvalidateForHost(QObject *host);
    bool IsUsedByOthers(const TEvalObj *func) const;
    void ReadFromIni(const IniDocument &ini, const QString &section);
    void WriteToIni(IniDocument &ini, const QString &section) const;

private:
    TEPUserLib *m_lib;
    std::vector<std::unique_ptr<TEvalObj>> m_items;
};

class TEPUserLib : public QObject
{
    Q_OBJECT
public:
    explicit TEPUserLib(QObject *parent = nullptr);
    ~TEPUserLib() override;

    TEPExprList &Aliases() { return *m_aliases; }
    TEPExprList &UserFuncs() { return *m_userFuncs; }
    TEPRegFuncs *RegFuncs() const { return m_regFuncs; }
    void SetRegFuncs(TEPRegFuncs *regFuncs);
    TEPVars *Variables() const { return m_vars; }
    void SetVariables(TEPVars *vars);
    const QString &IniFile() const { return m_iniFile; }
    void SetIniFile(const QString &fileName);

    bool IsReferenced(const TEvalObj *func) const;
    // Position among the aliases (type 0) or the user functions (type 1); type -1 when neither.
    int IndexOfIdent(const QString &name, int &type) const;
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    bool UpdateEnabled() const { return m_updateCount == 0; }
    void Validate(bool unCond);
    void Invalidate();
    void ReadUserLibFrom(const QString &fileName);
    void WriteUserLibTo(const QString &fileName) const;
    // Opens the user-library editor modally.
    void Edit(QWidget *parent = nullptr);
    // Calls the user function of that name ("Specified function does not exist: <name>" when none).
    Variant CallFunction(const QString &name, const std::vector<Variant> &params);

private:
    std::unique_ptr<TEPExprList> m_aliases;
    std::unique_ptr<TEPExprList> m_userFuncs;
    TEPRegFuncs *m_regFuncs = nullptr;
    TEPVars *m_vars = nullptr;
    QString m_iniFile;
    int m_updateCount = 0;
};

} // namespace formula
