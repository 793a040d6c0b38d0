/*
 * Implements variables whose value is stored, read from a data field, calculated by an expression
 * or supplied by a callback, together with the sorted lists that hold them and the object that
 * loads, saves and edits them. Invalidate marks a value stale and passes this on through the link
 * object; Validate recalculates it if needed, informs dependents and may write the result to a
 * field. Reading a value validates it first. A variable and its set point at each other, so
 * joining, leaving and deletion must update both sides. While a set is being updated, its
 * variables can become stale but are not recalculated.
 */
#include "formula/variables.h"

#include <algorithm>

#include "formula/evalobj.h"
#include "formula/exprlink.h"
#include "formula/formuladialogs.h"
#include "formula/functionregistry.h"
#include "formula/inidocument.h"
#include "formula/parsererrors.h"
#include "formula/parserscanner.h"
#include "formula/userlib.h"

namespace formula {

namespace {

// The resolver is shared by the whole process. As a local static it is created on first use,
// independent of the initialisation order of other files.
TDataSourceResolver &resolverRef()
{
    static TDataSourceResolver r;
    return r;
}

// Sorting, searching and renaming share this comparison. The binary search in TVarsList works only
// while the sort order agrees with it.
int cmpNames(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Keeps ASCII letters, digits and underscores. A result that is empty or starts with a digit gets
// a prefix, so "2 nd" becomes "Variable2nd".
QString cleanName(const QString &name)
{
    QString s;
    for (QChar c : name)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_'))
            s += c;
    if (s.isEmpty() || s.at(0).isDigit())
        s = QStringLiteral("Variable") + s;
    return s;
}

} // namespace

// An empty resolver switches the lookup off: FindDataSourceByPath then throws and FindFieldByPath
// returns false.
void SetDataSourceResolver(TDataSourceResolver resolver)
{
    resolverRef() = std::move(resolver);
}

TDataFieldSource *FindDataSourceByPath(QObject *root, const QString &path)
{
    TDataFieldSource *src = resolverRef() ? resolverRef()(root, path) : nullptr;
    if (!src)
        throw EMathParserError(QStringLiteral("Wrong DataSource component: ") + path);
    return src;
}

// In contrast to FindDataSourceByPath, a source that is not found gives false and no exception.
bool FindFieldByPath(QObject *root, const QString &path, const QString &field)
{
    TDataFieldSource *src = resolverRef() ? resolverRef()(root, path) : nullptr;
    return src && src->HasField(field);
}

// ---- TVariable ----

TVariable::TVariable(const QString &name)
    : m_name(name), m_link(&m_intVar), m_linkObj(std::make_unique<TExprLink>(this))
{
    m_linkObj->NameOf = [this] { return m_name; };
    m_linkObj->OnGetHost = [this]() -> QObject * { return m_vars; };
    m_linkObj->OnUpdateEnabled = [this] { return !listSuspended(); };
    // Internal links are dropped before the variable goes stale; the next calculation in Validate
    // adds them again.
    m_linkObj->OnInvalidate = [this] {
        m_linkObj->RemoveIntLinks();
        Invalidate();
    };
    m_linkObj->OnInvalidValue = [this] { Invalidate(); };
    m_linkObj->OnValidateValue = [this] { Validate(); };
    // The evaluator reaches variables, functions and user library through m_vars at the time of
    // the call. It therefore follows the variable into another set, and gets null for all three
    // while the variable belongs to none.
    m_expr = std::make_unique<TEvalObj>(nullptr);
    m_expr->OnGetVarsList = [this]() -> TVarsList * { return m_vars ? &m_vars->VarsList() : nullptr; };
    m_expr->OnGetRegFuncs = [this]() -> TEPRegFuncs * { return m_vars ? m_vars->RegFuncs() : nullptr; };
    m_expr->OnGetUserLib = [this]() -> TEPUserLib * { return m_vars ? m_vars->UserLib() : nullptr; };
    m_expr->OnUpdateEnabled = [this] { return !listSuspended(); };
}

TVariable::~TVariable()
{
    if (m_vars) {
        TEPVars *vars = m_vars;
        // Cleared before the variable leaves the list, so from here on it counts as standing
        // alone.
        m_vars = nullptr;
        vars->m_list.Remove(this);
    }
    m_isLinked = false;
    m_link = &m_intVar;
    // The links go while the evaluator still exists, because the variable may be linked to the
    // evaluator's own link object.
    m_linkObj->RemoveLinks();
    m_expr.reset();
}

// A variable outside a set is not suspended.
bool TVariable::listSuspended() const
{
    return m_vars && !m_vars->UpdateEnabled();
}

// A name that differs only in case counts as the same and is left as it is.
void TVariable::SetVarName(const QString &name)
{
    if (cmpNames(name, m_name) == 0)
        return;
    if (m_vars && m_vars->FindVariable(name))
        throw EBadName(QStringLiteral("Duplicated identifier"));
    m_name = name;
    // The list is sorted by name, so lookups would fail if the variable stayed in its old
    // position.
    if (m_vars)
        m_vars->m_list.Resort();
    m_linkObj->RemoveExtLinks();
}

// Ends a link to an outside value even when the type itself stays the same.
void TVariable::SetValueType(TVarValueType type)
{
    if (m_isLinked)
        RemoveLink();
    if (type != m_type) {
        m_type = type;
        DefinitionChanged();
    }
}

// While the set is suspended, or when the variable is read during its own calculation, Validate
// returns at once and the last stored value is given back.
Variant TVariable::Value()
{
    Validate();
    return m_link ? *m_link : Variant::null();
}

// Writes to the current target, which is the outside value if the variable is linked. The type
// stays as it is, so an expression variable loses the assigned value at its next calculation.
void TVariable::SetValue(const Variant &value)
{
    *m_link = value;
    ValueChanged();
}

QString TVariable::Expression() const
{
    return m_expr->ExprStr();
}

void TVariable::SetExpression(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
    const QStringList old = m_expr->ExprSource();
    m_expr->ReplaceSourceLines(lines);
    // Outside a set, or during an update, the text is taken over without being compiled here, and
    // errors show up at the next calculation.
    if (m_vars && !listSuspended()) {
        // Compiled at once; a text that does not compile is refused and the previous one stays.
        try {
            m_expr->ValidateOperation(false);
        } catch (...) {
            m_expr->ReplaceSourceLines(old);
            try {
                // Compiles the restored text again. A failure here is dropped so that the caller
                // receives the error of the new text.
                m_expr->ValidateOperation(true);
            } catch (...) {
            }
            throw;
        }
    }
    // For other types the text is merely kept and does not affect the value.
    if (m_type == vvExpression)
        DefinitionChanged();
}

void TVariable::SetDataSource(TDataFieldSource *source)
{
    m_dataSource = source;
    if (m_type == vvDBField)
        DefinitionChanged();
}

void TVariable::SetDataField(const QString &field)
{
    m_dataField = field;
    if (m_type == vvDBField)
        DefinitionChanged();
}

void TVariable::SetSaveResult(bool on)
{
    if (on == m_saveResult)
        return;
    m_saveResult = on;
    // Validate ends in writeResult, so a result field that is set receives the current value right
    // away.
    if (on)
        Validate();
}

void TVariable::SetOnCalcValue(std::function<Variant(TVariable *)> handler)
{
    m_onCalc = std::move(handler);
    DefinitionChanged();
}

// Returns the former target. The outside value is not owned and must outlive the link; null leads
// back to the variable's own storage.
Variant *TVariable::LinkTo(Variant *outside)
{
    Variant *previous = m_link;
    m_link = outside ? outside : &m_intVar;
    m_isLinked = m_link != &m_intVar;
    m_linkObj->RemoveLinks();
    DefinitionChanged();
    return previous;
}

// The outside value is not copied. A plain value variable shows what it held before it was linked;
// the other types are calculated anew.
void TVariable::RemoveLink()
{
    if (!m_isLinked)
        return;
    m_link = &m_intVar;
    m_isLinked = false;
    m_linkObj->RemoveLinks();
    DefinitionChanged();
}

void TVariable::Invalidate()
{
    // Notifications caused by the variable's own calculation are ignored, or they would mark the
    // result stale before it is complete.
    if (m_validating)
        return;
    m_isValid = false;
    m_isValidSave = false;
    m_linkObj->InvalidateLinks();
}

// The m_validating flag also stops circular references: a variable that reaches itself again
// returns here and does not recurse without end. A linked variable skips the calculation, as its
// value lives outside.
void TVariable::Validate()
{
    if (m_validating || listSuspended())
        return;
    if (!m_isValid) {
        m_validating = true;
        try {
            if (!m_isLinked) {
                switch (m_type) {
                case vvDBField:
                    m_intVar = (m_dataSource && !m_dataField.isEmpty())
                                   ? m_dataSource->FieldValue(m_dataField)
                                   : Variant::null();
                    break;
                case vvExpression: {
                    // The link to the evaluator is added with each calculation, because the
                    // OnInvalidate handler removes internal links.
                    m_linkObj->AddIntLinkTo(m_expr->IntfLink());
                    // The expression is evaluated with a single argument, the integer 0.
                    const Variant zero(qint32(0));
                    Variant r;
                    m_expr->F(&zero, 1, r);
                    m_intVar = r;
                    break;
                }
                case vvOnEvent:
                    m_intVar = m_onCalc ? m_onCalc(this) : Variant::null();
                    break;
                case vvValue:
                    break;
                }
            }
        } catch (...) {
            // Without this reset the variable would ignore later Validate and Invalidate calls. It
            // stays invalid, so the next read tries again, and its own value becomes Null so that
            // no outdated result remains.
            m_validating = false;
            if (!m_isLinked)
                m_intVar = Variant::null();
            throw;
        }
        // Both flags are set before dependents are informed, so a dependent that reads this value
        // gets it without starting another calculation.
        m_isValid = true;
        m_validating = false;
        m_linkObj->ValidateLinks();
    }
    // Also reached when the value was valid already, which catches up on a result that has not
    // been written yet.
    writeResult();
}

// Writes a valid value to the result field once; m_isValidSave blocks repeats until the value
// changes. The m_saving flag stops a second write if setting the field leads back here. After a
// failed write m_isValidSave stays false, so the next Validate tries again.
void TVariable::writeResult()
{
    if (!m_saveResult || m_saving || !m_isValid || m_isLinked || m_isValidSave || !m_resultSource)
        return;
    m_saving = true;
    try {
        m_resultSource->SetFieldValue(m_resultField, *m_link);
    } catch (...) {
        m_saving = false;
        throw;
    }
    m_saving = false;
    m_isValidSave = true;
}

void TVariable::DefinitionChanged()
{
    Invalidate();
    Validate();
}

// Unlike Invalidate, this leaves m_isValid alone, since recalculating could overwrite the value
// just assigned. Dependents are first marked stale and then validated.
void TVariable::ValueChanged()
{
    m_isValidSave = false;
    m_linkObj->InvalidateLinks();
    m_linkObj->ValidateLinks();
    writeResult();
}

// Follows expressions through other expression variables, so indirect use is included. With A = B
// + 1 and B = C * 2, A yields B and C. The list of evaluators already seen ends the walk on
// circular references.
QStringList TVariable::GetUsedVarsList()
{
    Validate();
    QStringList out;
    std::vector<TEvalObj *> todo{m_expr.get()};
    std::vector<TEvalObj *> seen;
    while (!todo.empty()) {
        TEvalObj *e = todo.back();
        todo.pop_back();
        if (std::find(seen.begin(), seen.end(), e) != seen.end())
            continue;
        seen.push_back(e);
        TVarsList &used = e->UsedVars();
        for (int i = 0; i < used.Count(); ++i) {
            TVariable *v = used.At(i);
            if (!out.contains(v->VarName(), Qt::CaseInsensitive))
                out << v->VarName();
            if (v->m_type == vvExpression)
                todo.push_back(v->m_expr.get());
        }
    }
    return out;
}

// Asks the other expression variables of the set for their complete lists, so indirect users are
// found as well. A variable outside a set has no users here.
QStringList TVariable::GetUsedByList()
{
    Validate();
    QStringList out;
    if (!m_vars)
        return out;
    TVarsList &list = m_vars->VarsList();
    for (int i = 0; i < list.Count(); ++i) {
        TVariable *v = list.At(i);
        if (v != this && v->m_type == vvExpression &&
            v->GetUsedVarsList().contains(m_name, Qt::CaseInsensitive))
            out << v->VarName();
    }
    return out;
}

void TVariable::Assign(const TVariable &source)
{
    // The link is removed directly and not through RemoveLink, which would calculate the old
    // definition once more before it is replaced.
    if (m_isLinked) {
        m_link = &m_intVar;
        m_isLinked = false;
    }
    // Inside a set, the source's name is taken over only if no other variable there has it;
    // otherwise the present name stays.
    if (!m_vars || cmpNames(m_name, source.m_name) == 0 || !m_vars->FindVariable(source.m_name))
        m_name = source.m_name;
    Descr = source.Descr;
    m_type = source.m_type;
    m_dataSource = source.m_dataSource;
    m_dataField = source.m_dataField;
    m_resultSource = source.m_resultSource;
    m_resultField = source.m_resultField;
    m_expr->ReplaceSourceLines(source.m_expr->ExprSource());
    m_intVar = source.m_intVar;
    m_saveResult = source.m_saveResult;
    // The outside value becomes shared by both variables and is not copied.
    if (source.m_isLinked) {
        m_link = source.m_link;
        m_isLinked = true;
    }
    m_onCalc = source.m_onCalc;
    // Nothing is calculated here; the new definition takes effect at the next Validate.
    Invalidate();
}

// Leaves the old set before joining the new one. On a name clash the variable is renamed with the
// first free number: if "Rate" and "Rate1" are taken, "Rate" joins as "Rate2".
void TVariable::SetVariables(TEPVars *vars)
{
    if (vars == m_vars)
        return;
    if (m_vars) {
        TEPVars *old = m_vars;
        m_vars = nullptr;
        old->m_list.Remove(this);
    }
    if (vars) {
        if (vars->FindVariable(m_name)) {
            const QString stem = cleanName(m_name);
            int n = 1;
            while (vars->FindVariable(stem + QString::number(n)))
                ++n;
            m_name = stem + QString::number(n);
        }
        m_vars = vars;
        vars->m_list.Add(this);
    }
}

// ---- TVarsList ----

TVarsList::TVarsList(bool owns, Duplicates dups, TEPVars *owner) : m_owns(owns), m_dups(dups), m_owner(owner)
{
}

TVarsList::~TVarsList()
{
    Clear();
}

// Binary search, so it depends on the list being sorted. The index is set to -1 when nothing is
// found, which includes an empty name.
TVariable *TVarsList::FindVariable(const QString &name, int *index) const
{
    if (index)
        *index = -1;
    if (name.isEmpty())
        return nullptr;
    auto it = std::lower_bound(m_items.begin(), m_items.end(), name,
                               [](TVariable *v, const QString &n) { return cmpNames(v->VarName(), n) < 0; });
    if (it != m_items.end() && cmpNames((*it)->VarName(), name) == 0) {
        if (index)
            *index = int(it - m_items.begin());
        return *it;
    }
    return nullptr;
}

// Adding the same object twice counts as success. For another object with a used name the result
// is false and the list is unchanged; only an owning list without an owner object, set to Refuse,
// throws.
bool TVarsList::Add(TVariable *var)
{
    if (!var)
        return false;
    if (std::find(m_items.begin(), m_items.end(), var) != m_items.end())
        return true;
    if (FindVariable(var->VarName())) {
        if (m_dups == Refuse && m_owns && !m_owner)
            throw EMathParserError(QStringLiteral("Duplicated identifier"));
        return false;
    }
    // Inserting at the lower bound keeps the list sorted.
    auto it = std::lower_bound(m_items.begin(), m_items.end(), var->VarName(),
                               [](TVariable *v, const QString &n) { return cmpNames(v->VarName(), n) < 0; });
    m_items.insert(it, var);
    return true;
}

// Searches by pointer and not by name, so it does not depend on the sort order. The variable is
// not deleted.
void TVarsList::Remove(TVariable *var)
{
    auto it = std::find(m_items.begin(), m_items.end(), var);
    if (it != m_items.end())
        m_items.erase(it);
}

void TVarsList::Resort()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](TVariable *a, TVariable *b) { return cmpNames(a->VarName(), b->VarName()) < 0; });
}

// With an owner the call goes through TEPVars, so that the new variable learns which set it
// belongs to. An existing variable is returned with its description unchanged.
TVariable *TVarsList::CreateVariable(const QString &name, const QString &descr)
{
    if (m_owner)
        return m_owner->CreateVariable(name, descr);
    if (TVariable *v = FindVariable(name))
        return v;
    auto *v = new TVariable(name);
    v->Descr = descr;
    Add(v);
    return v;
}

// An unknown name gives Null, just like a variable that holds Null.
Variant TVarsList::GetVar(const QString &name) const
{
    TVariable *v = FindVariable(name);
    return v ? v->Value() : Variant::null();
}

void TVarsList::SetVar(const QString &name, const Variant &value)
{
    TVariable *v = FindVariable(name);
    if (!v) {
        // Unknown names are created on assignment, but only if they are valid identifiers.
        if (!IsValidName(name))
            throw EBadName(QStringLiteral("Invalid identifier name: ") + name + QStringLiteral(" !"));
        v = CreateVariable(name);
    }
    v->SetValue(value);
}

Variant TVarsList::GetValue(int i) const
{
    TVariable *v = At(i);
    return v ? v->Value() : Variant::null();
}

void TVarsList::SetValue(int i, const Variant &value)
{
    if (TVariable *v = At(i))
        v->SetValue(value);
}

void TVarsList::DeleteVariable(const QString &name)
{
    if (TVariable *v = FindVariable(name))
        FreeVariable(v);
}

void TVarsList::FreeVariable(TVariable *var)
{
    auto it = std::find(m_items.begin(), m_items.end(), var);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    if (m_owns) {
        // The variable has already left the list, so its destructor must not try to remove it
        // again.
        var->m_vars = nullptr;
        delete var;
    }
}

void TVarsList::Clear()
{
    std::vector<TVariable *> items;
    // The list is emptied before the variables are destroyed, so code running in their destructors
    // finds no half-deleted entries in it. Deletion runs from the last item to the first.
    items.swap(m_items);
    if (m_owns)
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            (*it)->m_vars = nullptr;
            delete *it;
        }
}

void TVarsList::EndUpdate()
{
    if (m_updateCount > 0)
        --m_updateCount;
    // Runs with each call, also when an outer update is still open.
    InvalidateVariables();
}

void TVarsList::ValidateVariables()
{
    // Works on a copy, because calculating may run callbacks that change the list.
    const std::vector<TVariable *> items = m_items;
    for (TVariable *v : items)
        v->Validate();
}

void TVarsList::InvalidateVariables()
{
    const std::vector<TVariable *> items = m_items;
    for (TVariable *v : items)
        v->Invalidate();
}

// Replaces the content with copies made by name. TVariable::Assign does not calculate, so values
// follow when they are next read.
void TVarsList::Assign(const TVarsList &source)
{
    BeginUpdate();
    Clear();
    for (TVariable *src : source.m_items) {
        TVariable *v = CreateVariable(src->VarName());
        v->Assign(*src);
    }
    EndUpdate();
}

QStringList TVarsList::Names() const
{
    QStringList out;
    for (TVariable *v : m_items)
        out << v->VarName();
    return out;
}

// ---- TEPVars ----

TEPVars::TEPVars(QObject *parent, TVarsList::Duplicates dups) : QObject(parent), m_list(true, dups, this) {}

TEPVars::~TEPVars()
{
    FreeVariables();
}

TVariable *TEPVars::CreateVariable(const QString &name, const QString &descr)
{
    if (TVariable *v = m_list.FindVariable(name))
        return v;
    // The smart pointer covers a failure while joining the set. After that the list owns the
    // variable, hence the release.
    auto v = std::make_unique<TVariable>(name);
    v->Descr = descr;
    v->SetVariables(this);
    return v.release();
}

void TEPVars::FreeVariables()
{
    m_list.Clear();
}

void TEPVars::SetRegFuncs(TEPRegFuncs *regFuncs)
{
    if (regFuncs == m_regFuncs)
        return;
    // Expressions are invalidated while the callbacks still return the old registry, and the
    // pointer is switched afterwards.
    for (int i = 0; i < m_list.Count(); ++i)
        m_list.At(i)->ExprObj()->InvalidateOperation();
    m_regFuncs = regFuncs;
}

void TEPVars::SetUserLib(TEPUserLib *userLib)
{
    if (userLib == m_userLib)
        return;
    for (int i = 0; i < m_list.Count(); ++i)
        m_list.At(i)->ExprObj()->InvalidateOperation();
    m_userLib = userLib;
}

void TEPVars::SetIniFile(const QString &fileName)
{
    if (fileName == m_iniFile)
        return;
    m_iniFile = fileName;
    ReadVariablesFrom(fileName);
}

// A key without "@" opens a variable, and its value is the number of expression lines plus eight,
// for the eight attributes that WriteVariablesTo stores. For X=10 there are two lines, and at
// @X_002 the test 2 >= 10 - 8 passes the text on. The present variables are freed only after the
// file has been loaded.
void TEPVars::ReadVariablesFrom(const QString &fileName)
{
    IniDocument ini;
    if (fileName.isEmpty() || !ini.load(fileName))
        return;
    FreeVariables();
    BeginUpdate();
    TVariable *current = nullptr;
    QStringList pending;
    int count = 0;
    // The set is suspended during reading, so SetExpression does not compile yet and may refer to
    // variables that come later in the file.
    auto flush = [&]() {
        if (current && !pending.isEmpty())
            current->SetExpression(pending.join(QLatin1Char('\n')));
        pending.clear();
    };
    try {
        for (const auto &entry : ini.section(QStringLiteral("Variables"))) {
            const QString &key = entry.first;
            const QString &value = entry.second;
            if (!key.startsWith(QLatin1Char('@'))) {
                flush();
                count = value.toInt();
                current = nullptr;
                try {
                    if (IsValidName(key))
                        current = CreateVariable(key);
                } catch (const Exception &) {
                    current = nullptr;
                }
                continue;
            }
            // The 2 stands for the "@" and the underscore: in "@Rate_Type" the name is the four
            // characters from position 1 and the attribute starts at position 6.
            if (!current || key.size() < current->VarName().size() + 2 ||
                key.mid(1, current->VarName().size()).compare(current->VarName(), Qt::CaseInsensitive) != 0)
                continue;
            const QString attr = key.mid(current->VarName().size() + 2);
            if (attr.compare(QLatin1String("DESCR"), Qt::CaseInsensitive) == 0) {
                current->Descr = value;
            } else if (attr.compare(QLatin1String("TYPE"), Qt::CaseInsensitive) == 0) {
                const int t = value.toInt();
                // Fields are set directly, so nothing is calculated from a half-read definition. A
                // type out of range is ignored.
                if (t >= vvValue && t <= vvOnEvent)
                    current->m_type = TVarValueType(t);
            } else if (attr.compare(QLatin1String("VALUE"), Qt::CaseInsensitive) == 0) {
                // A text that cannot be read as a typed value is kept as a string.
                Variant v;
                if (TextToVariant(value, v))
                    current->m_intVar = v;
                else
                    current->m_intVar = Variant(value);
            } else if (attr.compare(QLatin1String("DATASOURCE"), Qt::CaseInsensitive) == 0) {
                // A path that cannot be resolved throws and ends the reading; the variables read
                // up to then stay.
                if (!value.isEmpty())
                    current->m_dataSource = FindDataSourceByPath(parent(), value);
            } else if (attr.compare(QLatin1String("DATAFIELD"), Qt::CaseInsensitive) == 0) {
                current->m_dataField = value;
            } else if (attr.compare(QLatin1String("RESULTSOURCE"), Qt::CaseInsensitive) == 0) {
                if (!value.isEmpty())
                    current->m_resultSource = FindDataSourceByPath(parent(), value);
            } else if (attr.compare(QLatin1String("RESULTFIELD"), Qt::CaseInsensitive) == 0) {
                current->m_resultField = value;
            } else if (attr.compare(QLatin1String("SAVERESULT"), Qt::CaseInsensitive) == 0) {
                current->m_saveResult =
                    value.trimmed() == QLatin1String("1") ||
                    value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else {
                bool ok = false;
                int n = attr.toInt(&ok);
                if (!ok)
                    n = -1;
                if (n > 0) {
                    pending << value;
                    if (n >= count - 8)
                        flush();
                }
            }
        }
        flush();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TEPVars::WriteVariablesTo(const QString &fileName) const
{
    if (fileName.isEmpty())
        return;
    IniDocument ini;
    // The present content is loaded so that other sections survive the rewrite.
    ini.load(fileName);
    const QString sec = QStringLiteral("Variables");
    ini.eraseSection(sec);
    for (int i = 0; i < m_list.Count(); ++i) {
        TVariable *v = m_list.At(i);
        const QString n = v->VarName();
        const QStringList lines = v->ExprObj()->ExprSource();
        // The reader depends on this number to recognise the last expression line, so the 8 must
        // match the attributes written below.
        ini.setValue(sec, n, QString::number(lines.size() + 8));
        ini.setValue(sec, QLatin1Char('@') + n + QStringLiteral("_Descr"), v->Descr);
        ini.setValue(sec, QLatin1Char('@') + n + QStringLiteral("_Type"),
                     QString::number(int(v->ValueType())));
        // An array has no text form and is stored as an empty value, because toString would throw.
        ini.setValue(sec, QLatin1Char('@') + n + QStringLiteral("_Value"),
                     v->OwnValue().isArray() ? QString() : v->OwnValue().toString());
        ini.setValue(sec, QLatin1Char('@') + n + QStringLiteral("_DataSource"),
                     v->DataSource() ? v->DataSource()->SourcePath() : QString());
        ini.setValue(sec, QLatin1Char('@') + n + QStringLiteral("_DataField"), v->DataField());
        ini.setValue(sec, QLatin1Char('@') + n + QStringLiteral("_ResultSource"),
                     v->ResultSource() ? v->ResultSource()->SourcePath() : QString());
        ini.setValue(sec, QLatin1Char('@') + n + QStringLiteral("_ResultField"), v->ResultField());
        ini.setValue(sec, QLatin1Char('@') + n + QStringLiteral("_SaveResult"),
                     v->SaveResult() ? QStringLiteral("1") : QStringLiteral("0"));
        for (int k = 0; k < lines.size(); ++k)
            ini.setValue(sec,
                         QLatin1Char('@') + n + QStringLiteral("_%1").arg(k + 1, 3, 10, QLatin1Char('0')),
                         lines.at(k));
    }
    ini.save(fileName);
}

void TEPVars::EditVariables()
{
    TExtVarsEditDlg1 dlg;
    dlg.SetEditVars(this);
    if (dlg.exec() == QDialog::Accepted)
        ApplyEdited(dlg.Vars());
}

// Merges by name: variables that exist in both lists keep their object, so pointers to them stay
// valid. A variable renamed in the edited list is created anew and the one with the old name is
// deleted.
void TEPVars::ApplyEdited(const TVarsList &edited)
{
    BeginUpdate();
    try {
        QStringList names;
        for (int i = 0; i < edited.Count(); ++i) {
            TVariable *src = edited.At(i);
            TVariable *v = FindVariable(src->VarName());
            if (!v) {
                if (!IsValidName(src->VarName()))
                    throw EBadName(QStringLiteral("Invalid identifier name: ") + src->VarName());
                v = CreateVariable(src->VarName());
            }
            v->Assign(*src);
            names << src->VarName();
        }
        // Runs backwards, because deleting an item shifts those behind it.
        for (int i = m_list.Count() - 1; i >= 0; --i)
            if (!names.contains(m_list.At(i)->VarName(), Qt::CaseInsensitive))
                m_list.FreeVariable(m_list.At(i));
    } catch (...) {
        // After an error the assignments made so far remain, while the removal of missing
        // variables has not been completed.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

} // namespace formula
