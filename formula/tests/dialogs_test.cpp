/*
 * Drives the dialogs for user functions, aliases and variables from code: the tests fill the edit
 * fields, call accept(), CheckClose() or the Apply methods and then inspect the library or
 * variable list behind them. Messages and questions go through global hooks to a recorder, so the
 * checks can compare the texts shown.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core_helpers.h"
#include "formula/evalobj.h"
#include "formula/formuladialogs.h"
#include "formula/userlib.h"

using namespace formula;
using namespace formula::testing;

namespace {

// Collects the messages the dialogs would show; answers every question with yes.
struct Hooks
{
    // The hook captures this, so the object must stay in place and outlive the dialogs. The tests
    // declare it first, which destroys it last.
    Hooks()
    {
        SetFormulaDialogHooks([this](const QString &m) { shown << m; }, [](const QString &) { return true; });
    }
    // Removes the hooks, so that no later message reaches the destroyed list.
    ~Hooks() { SetFormulaDialogHooks(nullptr, nullptr); }
    QStringList shown;
};

} // namespace

TEST(Dialogs, UserLibraryItemDialogChecksNames)
{
    Hooks hooks;
    TEPRegFuncs funcs;
    TEPUserLib lib;
    lib.SetRegFuncs(&funcs);
    TEPUserLibDesign design(&lib);
    // The first argument chooses between function (true) and alias (false); index -1 adds a new
    // item.
    design.ApplyItem(true, -1, "twice", "doubling", {"%0 * 2"});
    design.ApplyItem(false, -1, "Summe", "", {"%0 + %1"});
    // The alias is not listed here, so one entry is right although two items were added.
    ASSERT_EQ(design.ListBox1->topLevelItemCount(), 1);
    EXPECT_EQ(design.ListBox1->topLevelItem(0)->text(2), "%0 * 2");

    struct Case
    {
        const char *name;
        // The name before editing. Even a change of case alone, twice to Twice, is reported as a
        // duplicate, and "summe" collides with the alias Summe.
        const char *orgIdent;
        const char *shown; // empty: the dialog closes
    } cases[] = {
        {"Sum 1", "", "Invalid identifier name"},
        {"BEGIN", "", "Invalid identifier name"},
        {"Twice", "twice", "Duplicated identifier"},
        {"summe", "", "Duplicated identifier"},
        {"Neu", "", ""},
    };
    for (const auto &c : cases) {
        hooks.shown.clear();
        // A new dialog for each case, so result() starts at 0 and stays there when accept()
        // refuses to close.
        TExprEditDlg dlg;
        dlg.ALib = &lib;
        dlg.OrgIdent = QString::fromUtf8(c.orgIdent);
        dlg.Edit1->setText(QString::fromUtf8(c.name));
        dlg.accept();
        EXPECT_EQ(hooks.shown.join("|").toStdString(), c.shown) << c.name;
        EXPECT_EQ(dlg.result(), *c.shown ? 0 : int(QDialog::Accepted)) << c.name;
    }

    // A source that does not compile is not added.
    EXPECT_THROW(design.ApplyItem(true, -1, "Kaputt", "", {"1 +"}), ESyntaxError);
    EXPECT_EQ(lib.UserFuncs().IndexOf("Kaputt"), -1);
    // An alias used by a function cannot be deleted.
    design.ApplyItem(true, -1, "Nutzer", "", {"Summe * 2"});
    EXPECT_THROW(design.DeleteItem(false, 0), EMathParserError);
    EXPECT_EQ(lib.Aliases().Count(), 1);
}

TEST(Dialogs, EditItemThroughTheDialog)
{
    Hooks hooks;
    TEPRegFuncs funcs;
    TEPUserLib lib;
    lib.SetRegFuncs(&funcs);
    TEPUserLibDesign design(&lib);
    // Stands in for running the dialog: fills the fields as a user would and reports acceptance.
    design.ExecItemDialog = [](TExprEditDlg &dlg) {
        dlg.Edit1->setText("Dreifach");
        dlg.Edit2->setText("mal drei");
        dlg.Memo1->setPlainText("%0 * 3");
        return int(QDialog::Accepted);
    };
    design.EditItem(true, -1);
    ASSERT_EQ(lib.UserFuncs().Count(), 1);
    EXPECT_EQ(lib.CallFunction("Dreifach", {Variant(qint32(2))}).toInt(), 6);
    EXPECT_EQ(lib.UserFuncs().At(0)->ExprDescr, "mal drei");
}

TEST(Dialogs, SimpleVariablesEditor)
{
    Hooks hooks;
    TVarsEditDlg dlg;
    dlg.ApplyValue(-1, "a", "2,5");
    dlg.ApplyValue(-1, "b", "Text");
    ASSERT_EQ(dlg.Vars().Count(), 2);
    // The comma is read as decimal separator, so "2,5" becomes a number, while "Text" stays text.
    EXPECT_EQ(dlg.Vars().FindVariable("a")->Value().type(), VarType::Double);
    EXPECT_EQ(dlg.ListBox1->topLevelItem(0)->text(1), "2,5");

    TEditVarDlg value;
    value.Vars = &dlg.Vars();
    // The variable being edited may keep its own name "a", but "B" collides with "b" regardless of
    // case, and "do" is a reserved word.
    value.VarIdx = 0; // "a"
    value.Edit1->setText("B");
    EXPECT_THROW(value.CheckClose(), EBadName);
    value.Edit1->setText("a");
    EXPECT_NO_THROW(value.CheckClose());
    value.Edit1->setText("do");
    EXPECT_THROW(value.CheckClose(), EBadName);
}

TEST(Dialogs, ExtendedVariablesEditorWorksOnACopy)
{
    Hooks hooks;
    TEPRegFuncs funcs;
    TEPVars vars;
    vars.SetRegFuncs(&funcs);
    vars.CreateVariable("x")->SetValue(Variant(qint32(1)));
    TExtVarsEditDlg1 dlg;
    dlg.SetEditVars(&vars);
    ASSERT_EQ(dlg.Vars().Count(), 1);

    TNewVarDlg1 item(&dlg, &dlg.Vars(), &vars, nullptr);
    item.Edit1->setText("y");
    item.Edit5->setText("x +");
    EXPECT_THROW(item.CheckClose(), ESyntaxError);
    item.Edit1->setText("x");
    // Edit5 still holds the broken "x +", yet the error is EBadName: the name is checked before
    // the expression.
    EXPECT_THROW(item.CheckClose(), EBadName);
    item.Edit1->setText("y");
    item.Edit5->setText("x * 10");
    item.SetValueType(vvExpression);
    EXPECT_NO_THROW(item.CheckClose());
    // nullptr means a new variable, not the change of an existing one.
    dlg.ApplyVariable(nullptr, item);
    ASSERT_EQ(dlg.Vars().Count(), 2);
    EXPECT_EQ(vars.Count(), 1); // the component changes only when the caller applies the copy
    vars.ApplyEdited(dlg.Vars());
    ASSERT_NE(vars.FindVariable("y"), nullptr);
    // y is evaluated against the component's x: 1 * 10.
    EXPECT_EQ(vars.FindVariable("y")->Value().toInt(), 10);
}
