#pragma once

// Thin Qt dialogs over the user library and the variables: the windows show and forward; the checks and
// changes are operations that a test can call without showing a window.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace formula {

class TEPUserLib;
class TEPVars;
class TEvalObj;
class TVariable;
class TVarsList;

// How the dialogs show an error (the application's exception display) and ask a Yes/No question; tests and
// hosts may replace them.
void SetFormulaDialogHooks(std::function<void(const QString &)> showError,
                           std::function<bool(const QString &)> askYesNo);
void ShowFormulaError(const QString &message);
bool AskFormulaYesNo(const QString &question);

// Item dialog of the user-library editor: name, description and source of one function or alias.
class TExprEditDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TExprEditDlg(QWidget *parent = nullptr);
    // The close check on OK: raises EBadName "Invalid identifier name" or "Duplicated identifier".
    void CheckClose() const;
    void accept() override;

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QPlainTextEdit *Memo1;
    TEPUserLib *ALib = nullptr;
    QString OrgIdent;
};

// List dialog of the user library: functions and aliases, each with Add, Edit and Delete.
class TEPUserLibDesign : public QDialog
{
    Q_OBJECT
public:
    explicit TEPUserLibDesign(TEPUserLib *lib, QWidget *parent = nullptr);
    void Refill();
    // Opens the item dialog to add (index -1) or edit an entry of the functions or the aliases.
    void EditItem(bool functions, int index);
    // Applies an item dialog's result to the library (add when index is -1); raises on a refused change.
    void ApplyItem(bool functions, int index, const QString &name, const QString &descr,
                   const QStringList &source);
    // Asks and deletes; "This item is referenced by another!" when another item uses it.
    void DeleteItem(bool functions, int index);

    QTreeWidget *ListBox1; // functions
    QTreeWidget *ListBox2; // aliases
    // Runs the item dialog (modal by default); returns the dialog result.
    std::function<int(TExprEditDlg &)> ExecItemDialog;

private:
    TEPUserLib *FComponent;
};

// Value dialog of the simple variables editor.
class TEditVarDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TEditVarDlg(QWidget *parent = nullptr);
    void CheckClose() const;
    void accept() override;

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    TVarsList *Vars = nullptr;
    int VarIdx = -1;
};

// Simple variables editor of a bare variable list (works on its own copy).
class TVarsEditDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TVarsEditDlg(QWidget *parent = nullptr);
    ~TVarsEditDlg() override;
    TVarsList &Vars() { return *m_vars; }
    void UpdateVarsListBox();
    void EditVar(int index);
    void ApplyValue(int index, const QString &name, const QString &valueText);
    void DeleteSelected();

    QTreeWidget *ListBox1;
    std::function<int(TEditVarDlg &)> ExecValueDialog;

private:
    std::unique_ptr<TVarsList> m_vars;
};

// Variable dialog of the variables editor of a variables component.
class TNewVarDlg1 : public QDialog
{
    Q_OBJECT
public:
    TNewVarDlg1(QWidget *parent, TVarsList *vars, TEPVars *editVars, TVariable *editVar);
    ~TNewVarDlg1() override;
    void CheckClose();
    void accept() override;
    int ValueType() const;
    void SetValueType(int type);

    QLineEdit *Edit1; // name
    QLineEdit *Edit2; // description
    QLineEdit *Edit3; // value
    QLineEdit *Edit5; // expression
    QRadioButton *RadioGroup1[4];
    QComboBox *ComboBox2; // data source
    QComboBox *ComboBox3; // data field
    QComboBox *ComboBox1; // result source
    QComboBox *ComboBox4; // result field
    QCheckBox *CheckBox1;

private:
    std::unique_ptr<TEvalObj> FTmpEO;
    TVarsList *FVars;
    TEPVars *FEditVars;
    TVariable *FEditVar;
};

// Variables editor of a variables component; edits a copy, applied by the caller on OK.
class TExtVarsEditDlg1 : public QDialog
{
    Q_OBJECT
public:
    explicit TExtVarsEditDlg1(QWidget *parent = nullptr);
    ~TExtVarsEditDlg1() override;
    void SetEditVars(TEPVars *vars);
    TVarsList &Vars();
    void UpdateVarsListBox();
    void EditVariable(TVariable *var);
    // Takes the values of a closed variable dialog into the copy.
    void ApplyVariable(TVariable *var, TNewVarDlg1 &dlg);
    void DeleteSelected();

    QTreeWidget *ListBox1;
    std::function<int(TNewVarDlg1 &)> ExecVariableDialog;

private:
    std::unique_ptr<TEPVars> FTmpVars;
    TEPVars *FEditVars = nullptr;
};

} // namespace formula
