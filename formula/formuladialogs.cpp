/*
 * Builds the modal editors for user functions, aliases and variables, and sends their messages
 * through replaceable hooks. A list dialog opens an item dialog through a replaceable callback;
 * the item dialog checks its fields in CheckClose before accept lets it close, and the list
 * dialog's Apply method then stores them and rebuilds the rows. A row number doubles as an index
 * into the edited list, so a change to the list must be followed by a rebuild. TEPUserLibDesign
 * writes to the given library at once, so Cancel takes nothing back there, while the two variable
 * list dialogs work on lists they own.
 */
#include "formula/formuladialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "formula/evalobj.h"
#include "formula/exprlink.h"
#include "formula/functionregistry.h"
#include "formula/parser.h"
#include "formula/parsererrors.h"
#include "formula/parserscanner.h"
#include "formula/userlib.h"
#include "formula/variables.h"

namespace formula {

namespace {

// Returns a reference so that SetFormulaDialogHooks can assign through it. Being a local static,
// the hook is constructed on first use, whatever the order of static initialisation elsewhere.
std::function<void(const QString &)> &errorHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<bool(const QString &)> &askHook()
{
    static std::function<bool(const QString &)> hook;
    return hook;
}

// Qt stacks override cursors, so each set needs exactly one restore. The destructor provides it
// even when building a dialog throws.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QTreeWidget *makeList(QWidget *parent, const QStringList &headers, const QList<int> &widths)
{
    auto *list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i)
        list->header()->resizeSection(i, widths[i]);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// Gives -1 when no row is current. The result is usable as a list index only because rows are flat
// and are added in the order of the edited list.
int selectedRow(QTreeWidget *list)
{
    QTreeWidgetItem *item = list->currentItem();
    return item ? list->indexOfTopLevelItem(item) : -1;
}

// Text that TextToVariant does not convert is kept as a string value, so no input is rejected
// here.
Variant valueFromText(const QString &text)
{
    Variant v;
    if (TextToVariant(text, v))
        return v;
    return Variant(text);
}

// Reading a value can throw. Returning an empty text then keeps one failing variable from stopping
// the rebuild of the whole list.
QString valueText(TVariable *v)
{
    try {
        return v->Value().toString();
    } catch (const Exception &) {
        return QString();
    }
}

// accept is virtual, so OK runs the override of a dialog that has one, and with it the field
// checks.
QDialogButtonBox *okCancel(QDialog *dlg)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

// Only digits, the decimal separator, editing keys and copy/cut/paste reach the value field.
class NumberKeyFilter : public QObject
{
public:
    using QObject::QObject;
    // Returning false lets the event go on to the field, returning true swallows it. With '.' as
    // the decimal separator, the keys 7 and '.' get through while 'e' and '-' are dropped. Pasted
    // text is not examined, so the field can still end up holding something other than a number.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        // Shortcuts are tested ahead of the text, since the digit test at the end would drop them.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Paste))
            return false;
        switch (key->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Delete:
        case Qt::Key_Home:
        case Qt::Key_End:
            return false;
        default:
            break;
        }
        const QString t = key->text();
        if (t.size() == 1 && (t.at(0).isDigit() || t.at(0) == formatSettings().decimalSeparator))
            return false;
        return true; // dropped
    }
};

} // namespace

// Replaces both hooks at once; an empty function brings back the message box for its kind of
// message.
void SetFormulaDialogHooks(std::function<void(const QString &)> showError,
                           std::function<bool(const QString &)> askYesNo)
{
    errorHook() = std::move(showError);
    askHook() = std::move(askYesNo);
}

void ShowFormulaError(const QString &message)
{
    if (errorHook())
        errorHook()(message);
    else
        QMessageBox::critical(QApplication::activeWindow(), QString(), message);
}

// Without a hook, anything but an explicit Yes counts as no, including closing the box.
bool AskFormulaYesNo(const QString &question)
{
    if (askHook())
        return askHook()(question);
    return QMessageBox::question(QApplication::activeWindow(), QString(), question,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// ---- TExprEditDlg ----

TExprEditDlg::TExprEditDlg(QWidget *parent)
    : QDialog(parent), Edit1(new QLineEdit(this)), Edit2(new QLineEdit(this)), Memo1(new QPlainTextEdit(this))
{
    QFont mono(QStringLiteral("Courier New"));
    // The hint makes Qt look for another fixed-width font where Courier New is not installed.
    mono.setStyleHint(QFont::Monospace);
    Memo1->setFont(mono);
    // Without wrapping, one visible line is one entry of the source list that EditItem builds.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name: "), Edit1);
    form->addRow(QStringLiteral("Description:"), Edit2);
    form->addRow(QStringLiteral("Expression: "), Memo1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    resize(411, 290);
}

// An unchanged name skips the lookup, because the library already holds the edited item under it
// and would report a duplicate. For a new item OrgIdent is empty, so a valid name is looked up.
// IndexOfIdent needs the type argument as an output; only its result counts here. With ALib unset,
// just the form of the name is checked.
void TExprEditDlg::CheckClose() const
{
    const QString name = Edit1->text();
    if (!IsValidName(name))
        throw EBadName(QStringLiteral("Invalid identifier name"));
    if (ALib && name != OrgIdent) {
        int type = -1;
        if (ALib->IndexOfIdent(name, type) >= 0)
            throw EMathParserError(QStringLiteral("Duplicated identifier"));
    }
}

// On a failed check QDialog::accept is not reached, so the dialog stays open with the input
// intact.
void TExprEditDlg::accept()
{
    try {
        CheckClose();
    } catch (const Exception &e) {
        ShowFormulaError(e.message());
        return;
    }
    QDialog::accept();
}

// ---- TEPUserLibDesign ----

TEPUserLibDesign::TEPUserLibDesign(TEPUserLib *lib, QWidget *parent) : QDialog(parent), FComponent(lib)
{
    setWindowTitle(QStringLiteral("User functions and aliases editor"));
    const QStringList headers{QStringLiteral("Name"), QStringLiteral("Description"),
                              QStringLiteral("Expression")};
    ListBox1 = makeList(this, headers, {93, 147, 70});
    ListBox2 = makeList(this, headers, {98, 148, 70});
    auto *layout = new QVBoxLayout(this);
    // Builds one list with its three buttons; the functions flag later selects between UserFuncs
    // and Aliases. The button handlers outlive this call, so they must hold functions and list by
    // value: references to them would dangle.
    auto section = [this, layout](const QString &label, QTreeWidget *list, bool functions) {
        layout->addWidget(new QLabel(label, this));
        auto *row = new QHBoxLayout;
        row->addWidget(list);
        auto *buttons = new QVBoxLayout;
        auto *add = new QPushButton(QStringLiteral("Add"), this);
        auto *edit = new QPushButton(QStringLiteral("Edit"), this);
        auto *del = new QPushButton(QStringLiteral("Delete"), this);
        connect(add, &QPushButton::clicked, this, [this, functions] { EditItem(functions, -1); });
        connect(edit, &QPushButton::clicked, this, [this, functions, list] {
            const int i = selectedRow(list);
            if (i >= 0)
                EditItem(functions, i);
        });
        connect(del, &QPushButton::clicked, this, [this, functions, list] {
            const int i = selectedRow(list);
            if (i < 0)
                return;
            // DeleteItem does not catch anything itself, and Qt does not support exceptions that
            // leave a slot.
            try {
                DeleteItem(functions, i);
            } catch (const Exception &e) {
                ShowFormulaError(e.message());
            }
        });
        buttons->addWidget(add);
        buttons->addWidget(edit);
        buttons->addWidget(del);
        buttons->addStretch();
        row->addLayout(buttons);
        layout->addLayout(row);
    };
    section(QStringLiteral("Functions: "), ListBox1, true);
    section(QStringLiteral("Aliases: "), ListBox2, false);
    layout->addWidget(okCancel(this));
    resize(509, 447);
    // Must be set before the first EditItem call, as calling an empty std::function throws. A
    // replacement can fill in the fields and return a result code without showing a window.
    ExecItemDialog = [](TExprEditDlg &dlg) { return dlg.exec(); };
    Refill();
}

// Adds rows in list order, so that row i stands for items.At(i), which the Edit and Delete buttons
// rely on.
void TEPUserLibDesign::Refill()
{
    auto fill = [](QTreeWidget *list, TEPExprList &items) {
        list->clear();
        for (int i = 0; i < items.Count(); ++i) {
            TEvalObj *e = items.At(i);
            auto *item = new QTreeWidgetItem(list);
            item->setText(0, e->ExprName());
            item->setText(1, e->ExprDescr);
            // Cut for display only: a source of 300 characters shows its first 127, while EditItem
            // loads the full text from the list.
            item->setText(2, e->ExprSource().join(QLatin1Char(' ')).left(127));
        }
    };
    fill(ListBox1, FComponent->UserFuncs());
    fill(ListBox2, FComponent->Aliases());
}

// A negative index means a new item. The dialog is only a buffer: nothing reaches the library
// until it is accepted and ApplyItem runs.
void TEPUserLibDesign::EditItem(bool functions, int index)
{
    TEPExprList &items = functions ? FComponent->UserFuncs() : FComponent->Aliases();
    // The value -1 passes this test and goes on to add; an index past the end is ignored.
    if (index >= items.Count())
        return;
    TExprEditDlg dlg(this);
    dlg.setWindowTitle(
        index < 0 ? (functions ? QStringLiteral("Add new function") : QStringLiteral("Add new alias"))
                  : (functions ? QStringLiteral("Edit function") : QStringLiteral("Edit alias")));
    if (index >= 0) {
        TEvalObj *e = items.At(index);
        dlg.Edit1->setText(e->ExprName());
        dlg.Edit2->setText(e->ExprDescr);
        dlg.Memo1->setPlainText(e->ExprSource().join(QLatin1Char('\n')));
    }
    dlg.ALib = FComponent;
    // Must come after Edit1 has been filled, so that it holds the old name when editing and stays
    // empty when adding.
    dlg.OrgIdent = dlg.Edit1->text();
    if (ExecItemDialog(dlg) != QDialog::Accepted)
        return;
    const QString text = dlg.Memo1->toPlainText();
    // Splitting an empty string would give a list with one empty line, hence the separate case for
    // no source. The text "a", line break, "b" gives two entries.
    try {
        ApplyItem(functions, index, dlg.Edit1->text(), dlg.Edit2->text(),
                  text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
    } catch (const Exception &e) {
        // ApplyItem may have stored part of the change before it threw, so the rows are rebuilt to
        // show what the library now holds, before the message box opens.
        Refill();
        ShowFormulaError(e.message());
    }
}

// Name and description go in ahead of the source, so they stay when SetSource throws. The index is
// used again after SetName, which counts on a rename leaving the item in its place. The rebuild at
// the end is skipped on a throw, and EditItem makes up for it.
void TEPUserLibDesign::ApplyItem(bool functions, int index, const QString &name, const QString &descr,
                                 const QStringList &source)
{
    TEPExprList &items = functions ? FComponent->UserFuncs() : FComponent->Aliases();
    if (index < 0) {
        TEvalObj *e = items.Add(name, &source);
        e->ExprDescr = descr;
    } else {
        items.SetName(index, name);
        if (TEvalObj *e = items.At(index))
            e->ExprDescr = descr;
        items.SetSource(index, source);
    }
    Refill();
}

// The item is looked up before the question, so a missing one ends the call without asking. After
// RemoveFunc the pointer must not be used, and the rows below have moved up by one.
void TEPUserLibDesign::DeleteItem(bool functions, int index)
{
    TEPExprList &items = functions ? FComponent->UserFuncs() : FComponent->Aliases();
    TEvalObj *e = items.At(index);
    if (!e)
        return;
    if (!AskFormulaYesNo(functions ? QStringLiteral("Delete selected function")
                                   : QStringLiteral("Delete selected alias")))
        return;
    items.RemoveFunc(e);
    Refill();
}

// ---- TEditVarDlg ----

TEditVarDlg::TEditVarDlg(QWidget *parent)
    : QDialog(parent), Edit1(new QLineEdit(this)), Edit2(new QLineEdit(this))
{
    // The filter has Edit2 as its parent, so it is freed together with the field it watches.
    Edit2->installEventFilter(new NumberKeyFilter(Edit2));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Variable: "), Edit1);
    form->addRow(QStringLiteral("Value: "), Edit2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

// Relies on At returning null for a VarIdx of -1, which marks a new variable; then a hit in the
// lookup is a duplicate. When editing, finding the variable itself is allowed. Without a list only
// the form of the name is checked.
void TEditVarDlg::CheckClose() const
{
    const QString name = Edit1->text();
    if (!IsValidName(name))
        throw EBadName(QStringLiteral("Invalid identifier name"));
    if (!Vars)
        return;
    TVariable *own = Vars->At(VarIdx);
    if (own && own->VarName() == name)
        return;
    TVariable *other = Vars->FindVariable(name);
    if (other && other != own)
        throw EBadName(QStringLiteral("Duplicated identifier"));
}

void TEditVarDlg::accept()
{
    try {
        CheckClose();
    } catch (const Exception &e) {
        ShowFormulaError(e.message());
        return;
    }
    QDialog::accept();
}

// ---- TVarsEditDlg ----

TVarsEditDlg::TVarsEditDlg(QWidget *parent)
    : QDialog(parent), m_vars(std::make_unique<TVarsList>(true, TVarsList::Refuse))
{
    setWindowTitle(QStringLiteral("Variables editor"));
    ListBox1 = makeList(this, {QStringLiteral("Variable"), QStringLiteral("Value")}, {166, 41});
    auto *row = new QHBoxLayout;
    row->addWidget(ListBox1);
    auto *buttons = new QVBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Add"), this);
    auto *edit = new QPushButton(QStringLiteral("Edit"), this);
    auto *del = new QPushButton(QStringLiteral("Delete"), this);
    connect(add, &QPushButton::clicked, this, [this] { EditVar(-1); });
    connect(edit, &QPushButton::clicked, this, [this] {
        const int i = selectedRow(ListBox1);
        if (i >= 0)
            EditVar(i);
    });
    connect(del, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(del);
    buttons->addStretch();
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(okCancel(this));
    // Set here so that EditVar has something to call; a replacement can supply the input without a
    // window.
    ExecValueDialog = [](TEditVarDlg &dlg) { return dlg.exec(); };
}

// Defined here because the deleter of unique_ptr needs the complete TVarsList type.
TVarsEditDlg::~TVarsEditDlg() = default;

// Row i must stand for m_vars->At(i), since EditVar and DeleteSelected turn the selected row
// straight into an index.
void TVarsEditDlg::UpdateVarsListBox()
{
    ListBox1->clear();
    for (int i = 0; i < m_vars->Count(); ++i) {
        auto *item = new QTreeWidgetItem(ListBox1);
        item->setText(0, m_vars->At(i)->VarName());
        item->setText(1, valueText(m_vars->At(i)));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TVarsEditDlg::EditVar(int index)
{
    std::unique_ptr<TEditVarDlg> dlg;
    {
        WaitCursor wait;
        dlg = std::make_unique<TEditVarDlg>(this);
        TVariable *v = m_vars->At(index);
        dlg->setWindowTitle(v ? QStringLiteral("Edit variable") : QStringLiteral("Add variable"));
        if (v) {
            dlg->Edit1->setText(v->VarName());
            dlg->Edit2->setText(valueText(v));
        }
        dlg->Vars = m_vars.get();
        // An index without a variable becomes -1, so CheckClose and ApplyValue both treat the
        // input as a new variable.
        dlg->VarIdx = v ? index : -1;
    }
    if (ExecValueDialog(*dlg) != QDialog::Accepted)
        return;
    ApplyValue(dlg->VarIdx, dlg->Edit1->text(), dlg->Edit2->text());
}

// The text is converted before anything is changed. An index for which At gives null means a new
// variable, created under the given name.
void TVarsEditDlg::ApplyValue(int index, const QString &name, const QString &valueTextIn)
{
    const Variant value = valueFromText(valueTextIn);
    if (TVariable *v = m_vars->At(index)) {
        v->SetVarName(name);
        // The rename can change the variable's place in the list. From here on only v is used, as
        // index may now stand for another variable.
        m_vars->Resort();
        v->SetValue(value);
    } else {
        m_vars->CreateVariable(name)->SetValue(value);
    }
    UpdateVarsListBox();
}

void TVarsEditDlg::DeleteSelected()
{
    const int i = selectedRow(ListBox1);
    if (i < 0) {
        ShowFormulaError(QStringLiteral("No selected item to delete"));
        return;
    }
    if (!AskFormulaYesNo(QStringLiteral("Delete selected variable")))
        return;
    // The rows must be rebuilt right after this, or those below the deleted one would point one
    // place too far.
    m_vars->FreeVariable(m_vars->At(i));
    UpdateVarsListBox();
}

// ---- TNewVarDlg1 ----

TNewVarDlg1::TNewVarDlg1(QWidget *parent, TVarsList *vars, TEPVars *editVars, TVariable *editVar)
    : QDialog(parent), Edit1(new QLineEdit(this)), Edit2(new QLineEdit(this)), Edit3(new QLineEdit(this)),
      Edit5(new QLineEdit(this)), ComboBox2(new QComboBox(this)), ComboBox3(new QComboBox(this)),
      ComboBox1(new QComboBox(this)), ComboBox4(new QComboBox(this)),
      CheckBox1(new QCheckBox(QStringLiteral("SaveResult ?"), this)),
      FTmpEO(std::make_unique<TEvalObj>(editVars)), FVars(vars), FEditVars(editVars), FEditVar(editVar)
{
    setWindowTitle(QStringLiteral("Edit variable"));
    // FTmpEO is a scratch evaluator that sees the same functions, library and variables as the
    // edited set, so CheckClose can try an expression without touching the variable. The callbacks
    // read the members at the time of the call and give null when there is no edited set.
    FTmpEO->OnGetRegFuncs = [this] { return FEditVars ? FEditVars->RegFuncs() : nullptr; };
    FTmpEO->OnGetUserLib = [this] { return FEditVars ? FEditVars->UserLib() : nullptr; };
    FTmpEO->OnGetVarsList = [this] { return FVars; };
    auto *group = new QGroupBox(QStringLiteral("ValueType"), this);
    auto *groupLayout = new QVBoxLayout(group);
    // The order must follow TVarValueType, because the index of the checked button is cast to that
    // type in ApplyVariable and the vv constants are used as indexes here.
    const char *kinds[4] = {"Value", "DBField", "Expression", "OnEvent"};
    for (int i = 0; i < 4; ++i) {
        RadioGroup1[i] = new QRadioButton(QString::fromLatin1(kinds[i]), group);
        groupLayout->addWidget(RadioGroup1[i]);
    }
    RadioGroup1[0]->setChecked(true);
    // The host offers no enumeration of its data sources here; the lists stay empty until one is added.
    for (QComboBox *c : {ComboBox2, ComboBox3, ComboBox1, ComboBox4})
        c->setEditable(false);
    // Typing into a field selects the matching kind. textEdited and activated fire only on user
    // action, unlike textChanged, so EditVariable can fill the fields without altering the stored
    // kind. With textChanged, loading a plain value's expression text could switch the choice to
    // Expression.
    connect(Edit3, &QLineEdit::textEdited, this, [this] { SetValueType(vvValue); });
    connect(Edit5, &QLineEdit::textEdited, this, [this] { SetValueType(vvExpression); });
    connect(ComboBox3, &QComboBox::activated, this, [this] { SetValueType(vvDBField); });
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Variable name:"), Edit1);
    form->addRow(QStringLiteral("Variable description:"), Edit2);
    form->addRow(QStringLiteral("Value:"), Edit3);
    form->addRow(QStringLiteral("Expression:"), Edit5);
    form->addRow(QStringLiteral("DataSource:"), ComboBox2);
    form->addRow(QStringLiteral("DataField:"), ComboBox3);
    form->addRow(QStringLiteral("ResultSource:"), ComboBox1);
    form->addRow(QStringLiteral("ResultField:"), ComboBox4);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addWidget(CheckBox1);
    layout->addWidget(okCancel(this));
}

TNewVarDlg1::~TNewVarDlg1() = default;

// Gives the index of the checked button, or vvValue when none is checked.
int TNewVarDlg1::ValueType() const
{
    for (int i = 0; i < 4; ++i)
        if (RadioGroup1[i]->isChecked())
            return i;
    return vvValue;
}

// An index outside 0 to 3 leaves the choice as it was. Checking one button unchecks the others, as
// they share a parent.
void TNewVarDlg1::SetValueType(int type)
{
    if (type >= 0 && type < 4)
        RadioGroup1[type]->setChecked(true);
}

// Not const, because the trial run changes FTmpEO. Finding the edited variable under the name is
// no duplicate; for a new one FEditVar is null, so a hit is an error.
void TNewVarDlg1::CheckClose()
{
    const QString name = Edit1->text();
    if (!IsValidName(name))
        throw EBadName(QStringLiteral("Invalid identifier name"));
    if (FVars) {
        TVariable *other = FVars->FindVariable(name);
        if (other && other != FEditVar)
            throw EBadName(QStringLiteral("Duplicated identifier"));
    }
    // Runs for each kind of value, so an expression that SetExprStr rejects blocks OK even when
    // Value is chosen. The field gets the focus, and the rethrow leaves the message to accept.
    try {
        FTmpEO->SetExprStr(Edit5->text());
    } catch (...) {
        Edit5->setFocus();
        throw;
    }
}

void TNewVarDlg1::accept()
{
    try {
        CheckClose();
    } catch (const Exception &e) {
        ShowFormulaError(e.message());
        return;
    }
    QDialog::accept();
}

// ---- TExtVarsEditDlg1 ----

TExtVarsEditDlg1::TExtVarsEditDlg1(QWidget *parent) : QDialog(parent), FTmpVars(std::make_unique<TEPVars>())
{
    setWindowTitle(QStringLiteral("Variables editor"));
    ListBox1 =
        makeList(this, {QStringLiteral("Variable"), QStringLiteral("Description"), QStringLiteral("Value")},
                 {113, 176, 41});
    auto *row = new QHBoxLayout;
    row->addWidget(ListBox1);
    auto *buttons = new QVBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Add"), this);
    auto *edit = new QPushButton(QStringLiteral("Edit"), this);
    auto *del = new QPushButton(QStringLiteral("Delete"), this);
    connect(add, &QPushButton::clicked, this, [this] { EditVariable(nullptr); });
    connect(edit, &QPushButton::clicked, this, [this] {
        const int i = selectedRow(ListBox1);
        if (i < 0) {
            ShowFormulaError(QStringLiteral("No selected item"));
            return;
        }
        // The row is resolved at click time, so the pointer comes from the current state of the
        // list.
        EditVariable(Vars().At(i));
    });
    connect(del, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(del);
    buttons->addStretch();
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(okCancel(this));
    ExecVariableDialog = [](TNewVarDlg1 &dlg) { return dlg.exec(); };
}

TExtVarsEditDlg1::~TExtVarsEditDlg1() = default;

// Fills the dialog with copies, so edits do not reach vars from here. Only the pointer is kept,
// and EditVariable and DeleteSelected use it later, so vars must outlive those calls. Functions
// and library are in place before the copied variables arrive. A null argument clears both but
// leaves the variables already held.
void TExtVarsEditDlg1::SetEditVars(TEPVars *vars)
{
    FEditVars = vars;
    FTmpVars->SetRegFuncs(vars ? vars->RegFuncs() : nullptr);
    FTmpVars->SetUserLib(vars ? vars->UserLib() : nullptr);
    if (vars)
        FTmpVars->VarsList().Assign(vars->VarsList());
    UpdateVarsListBox();
}

TVarsList &TExtVarsEditDlg1::Vars()
{
    return FTmpVars->VarsList();
}

// Keeps the rows in the order of Vars(), which the Edit button and DeleteSelected need to find the
// variable from its row.
void TExtVarsEditDlg1::UpdateVarsListBox()
{
    ListBox1->clear();
    TVarsList &vars = Vars();
    for (int i = 0; i < vars.Count(); ++i) {
        auto *item = new QTreeWidgetItem(ListBox1);
        item->setText(0, vars.At(i)->VarName());
        item->setText(1, vars.At(i)->Descr);
        item->setText(2, valueText(vars.At(i)));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// A null var means a new variable. Names are checked against the copies in Vars(), while functions
// and library come from FEditVars.
void TExtVarsEditDlg1::EditVariable(TVariable *var)
{
    std::unique_ptr<TNewVarDlg1> dlg;
    {
        WaitCursor wait;
        dlg = std::make_unique<TNewVarDlg1>(this, &Vars(), FEditVars, var);
        if (var) {
            dlg->Edit1->setText(var->VarName());
            dlg->Edit2->setText(var->Descr);
            dlg->Edit3->setText(valueText(var));
            dlg->SetValueType(var->ValueType());
            dlg->Edit5->setText(var->Expression());
            // The field lists start out empty, and the first entry added to an empty combo box
            // becomes the current one. ApplyVariable reads currentText, so without these two lines
            // an edit would overwrite the stored field names with empty text.
            dlg->ComboBox3->addItem(var->DataField());
            dlg->ComboBox4->addItem(var->ResultField());
            dlg->CheckBox1->setChecked(var->SaveResult());
        }
    }
    if (ExecVariableDialog(*dlg) != QDialog::Accepted)
        return;
    ApplyVariable(var, *dlg);
}

// Called once the item dialog has passed its checks. A new variable is created with its name and
// description first, then takes the same path as an edited one.
void TExtVarsEditDlg1::ApplyVariable(TVariable *var, TNewVarDlg1 &dlg)
{
    if (var) {
        var->SetVarName(dlg.Edit1->text());
        var->Descr = dlg.Edit2->text();
    } else {
        var = FTmpVars->CreateVariable(dlg.Edit1->text(), dlg.Edit2->text());
    }
    try {
        // The expression is cleared first and set last, so the setters in between work on a
        // variable without one. If the new expression throws, the other fields are already stored
        // and stay.
        var->SetExpression(QString());
        var->SetDataField(dlg.ComboBox3->currentText());
        var->SetResultField(dlg.ComboBox4->currentText());
        var->SetValueType(TVarValueType(dlg.ValueType()));
        // Edit3 is also filled for the other kinds, with the value they had on opening. An
        // expression that showed 12 there must not have that 12 written back as a constant.
        if (dlg.ValueType() == vvValue)
            var->SetValue(valueFromText(dlg.Edit3->text()));
        var->SetSaveResult(dlg.CheckBox1->isChecked());
        var->SetExpression(dlg.Edit5->text());
    } catch (const Exception &e) {
        ShowFormulaError(e.message());
    }
    // Reached after an error as well, so the row shows whatever was stored.
    UpdateVarsListBox();
}

void TExtVarsEditDlg1::DeleteSelected()
{
    const int i = selectedRow(ListBox1);
    if (i < 0) {
        ShowFormulaError(QStringLiteral("No selected item to delete"));
        return;
    }
    if (!AskFormulaYesNo(QStringLiteral("Delete selected variable")))
        return;
    TVariable *copy = Vars().At(i);
    // The dependants that matter are those linked to the original, so its links are asked and not
    // those of the copy. The original is found by name; a variable without one, such as a newly
    // added one, skips this test.
    if (FEditVars)
        if (TVariable *orig = FEditVars->FindVariable(copy->VarName()))
            if (orig->IntfLink()->HasExtLinks()) {
                ShowFormulaError(
                    QStringLiteral("Variable is referenced by another expression, so you can't delete it!"));
                return;
            }
    // Ends the life of copy, so its name had to be read before; the original in FEditVars is not
    // touched here.
    Vars().FreeVariable(copy);
    UpdateVarsListBox();
}

} // namespace formula
