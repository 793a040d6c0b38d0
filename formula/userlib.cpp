/*
 * Keeps two owning lists of named evaluators, aliases and user functions, and loads, saves, edits
 * and calls them. An entry reaches the function registry, the variables and the library through
 * callbacks, so it sees the current ones whenever it asks. Replacing the registry or the variables
 * invalidates the entries of both lists. While the update counter is above zero, the library's own
 * Validate and Invalidate do nothing; EndUpdate then invalidates once the counter is back at zero.
 */
#include "formula/userlib.h"

#include <QFileInfo>

#include "formula/evalobj.h"
#include "formula/exprlink.h"
#include "formula/formuladialogs.h"
#include "formula/functionregistry.h"
#include "formula/inidocument.h"
#include "formula/parsererrors.h"
#include "formula/parserscanner.h"
#include "formula/variables.h"

namespace formula {

// ---- TEPExprList ----

TEPExprList::TEPExprList(TEPUserLib *lib) : m_lib(lib) {}

TEPExprList::~TEPExprList()
{
    ClearEntries();
}

// Linear scan that ignores case, so "Sum" and "SUM" are one name. Add relies on it to refuse
// duplicates.
int TEPExprList::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->ExprName().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The list keeps ownership of the returned evaluator. Without a source the entry is created empty,
// which ReadFromIni uses because the lines come later.
TEvalObj *TEPExprList::Add(const QString &name, const QStringList *source)
{
    if (IndexOf(name) >= 0)
        throw EMathParserError(QStringLiteral("Duplicated identifier"));
    auto e = std::make_unique<TEvalObj>(m_lib);
    TEPUserLib *lib = m_lib;
    // The callbacks hold the library pointer and not its current registry or variables, so a later
    // SetRegFuncs or SetVariables needs no rewiring here.
    e->OnGetRegFuncs = [lib] { return lib->RegFuncs(); };
    e->OnGetVarsList = [lib]() -> TVarsList * {
        return lib->Variables() ? &lib->Variables()->VarsList() : nullptr;
    };
    e->OnGetUserLib = [lib] { return lib; };
    e->OnUpdateEnabled = [lib] { return lib->UpdateEnabled(); };
    e->SetExprName(name);
    TEvalObj *raw = e.get();
    m_items.push_back(std::move(e));
    if (source) {
        try {
            raw->SetExprSource(*source);
        } catch (...) {
            // The entry is already in the list when its source is set, so a refused source has to
            // take it out again; the list ends up as it was before the call.
            m_items.pop_back();
            throw;
        }
    }
    return raw;
}

// An existing entry gets the new source in place, so pointers to its evaluator stay valid.
// Otherwise a new entry is added.
TEvalObj *TEPExprList::AddExpr(const QString &name, const QString &expr)
{
    const int i = IndexOf(name);
    const QStringList lines{expr};
    if (i >= 0) {
        m_items[size_t(i)]->SetExprSource(lines);
        return m_items[size_t(i)].get();
    }
    return Add(name, &lines);
}

void TEPExprList::RemoveFunc(TEvalObj *func)
{
    // The check covers aliases and functions alike and runs before the list is touched, so a
    // refused removal changes nothing.
    if (m_lib && m_lib->IsReferenced(func))
        throw EMathParserError(QStringLiteral("This item is referenced by another!"));
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (it->get() == func) {
            // The evaluator is moved out first and destroyed on return, when the list no longer
            // contains it.
            std::unique_ptr<TEvalObj> keep = std::move(*it);
            m_items.erase(it);
            return;
        }
}

void TEPExprList::ClearEntries()
{
    while (!m_items.empty()) {
        // As in RemoveFunc, the entry leaves the list before it is destroyed at the end of the
        // loop body.
        std::unique_ptr<TEvalObj> e = std::move(m_items.back());
        m_items.pop_back();
    }
}

int TEPExprList::GetArgCount(int i) const
{
    TEvalObj *e = At(i);
    return e ? e->ArgCount() : 0;
}

QString TEPExprList::GetName(int i) const
{
    TEvalObj *e = At(i);
    return e ? e->ExprName() : QString();
}

void TEPExprList::SetName(int i, const QString &name)
{
    if (TEvalObj *e = At(i))
        e->SetExprName(name);
}

QStringList TEPExprList::GetSource(int i) const
{
    TEvalObj *e = At(i);
    return e ? e->ExprSource() : QStringList();
}

void TEPExprList::SetSource(int i, const QStringList &source)
{
    if (TEvalObj *e = At(i))
        e->SetExprSource(source);
}

void TEPExprList::ValidateAll(bool unCond)
{
    for (auto &e : m_items)
        e->ValidateOperation(unCond);
}

void TEPExprList::InvalidateAll()
{
    for (auto &e : m_items)
        e->InvalidateOperation();
}

void TEPExprList::InvalidateForHost(QObject *host)
{
    for (auto &e : m_items)
        if (e->IntfLink()->FindHostLink(host))
            e->InvalidateOperation();
}

// Searches the source texts and not the compiled links, so entries that are not compiled yet count
// too. The item itself is skipped, so a function that mentions its own name can still be removed.
bool TEPExprList::IsUsedByOthers(const TEvalObj *func) const
{
    if (!func || func->ExprName().isEmpty())
        return false;
    for (const auto &e : m_items) {
        if (e.get() == func)
            continue;
        int row = 0, col = 0;
        if (FindWordInScript(e->ExprSource(), func->ExprName(), row, col))
            return true;
    }
    return false;
}

void TEPExprList::ReadFromIni(const IniDocument &ini, const QString &section)
{
    TEvalObj *current = nullptr;
    QStringList lines;
    int count = 0;
    bool collecting = false;
    // Hands over the collected lines. An entry for which no line was seen keeps its empty source.
    auto flush = [&]() {
        if (current && collecting)
            current->SetExprSource(lines);
        lines.clear();
        collecting = false;
    };
    for (const auto &entry : ini.section(section)) {
        const QString &key = entry.first;
        if (!key.startsWith(QLatin1Char('@'))) {
            flush();
            count = entry.second.toInt();
            current = nullptr;
            try {
                current = Add(key, nullptr);
            } catch (const Exception &) {
                current = nullptr; // a duplicate is dropped with its keys
            }
            continue;
        }
        if (!current)
            continue;
        // Keys that do not carry the name of the open entry are skipped.
        const QString prefix = QLatin1Char('@') + current->ExprName() + QLatin1Char('_');
        if (!key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString suffix = key.mid(prefix.size());
        if (suffix.compare(QLatin1String("DESCR"), Qt::CaseInsensitive) == 0) {
            current->ExprDescr = entry.second;
            lines.clear();
            continue;
        }
        bool ok = false;
        const int n = suffix.toInt(&ok);
        if (!ok || n <= 0)
            continue;
        if (n == 1)
            lines.clear();
        lines << entry.second;
        collecting = true;
        if (n >= count - 1)
            flush();
    }
    flush();
}

// The order of the keys matters: ReadFromIni needs the line count before the lines, and the lines
// in sequence. Line numbers are padded to three digits, so the first key ends in _001.
void TEPExprList::WriteToIni(IniDocument &ini, const QString &section) const
{
    for (const auto &e : m_items) {
        const QString n = e->ExprName();
        const QStringList lines = e->ExprSource();
        ini.setValue(section, n, QString::number(lines.size() + 1));
        ini.setValue(section, QLatin1Char('@') + n + QStringLiteral("_Descr"), e->ExprDescr);
        for (int k = 0; k < lines.size(); ++k)
            ini.setValue(section,
                         QLatin1Char('@') + n + QStringLiteral("_%1").arg(k + 1, 3, 10, QLatin1Char('0')),
                         lines.at(k));
    }
}

// ---- TEPUserLib ----

TEPUserLib::TEPUserLib(QObject *parent)
    : QObject(parent), m_aliases(std::make_unique<TEPExprList>(this)),
      m_userFuncs(std::make_unique<TEPExprList>(this))
{
}

TEPUserLib::~TEPUserLib()
{
    m_userFuncs.reset();
    m_aliases.reset();
}

void TEPUserLib::SetRegFuncs(TEPRegFuncs *regFuncs)
{
    if (regFuncs == m_regFuncs)
        return;
    // Entries linked to the old registry are invalidated while RegFuncs still returns it; after
    // the switch both lists are invalidated as a whole.
    if (m_regFuncs) {
        m_aliases->InvalidateForHost(m_regFuncs);
        m_userFuncs->InvalidateForHost(m_regFuncs);
    }
    m_regFuncs = regFuncs;
    m_aliases->InvalidateAll();
    m_userFuncs->InvalidateAll();
}

void TEPUserLib::SetVariables(TEPVars *vars)
{
    if (vars == m_vars)
        return;
    // Done before the switch, so the callbacks still return the old variables during invalidation.
    m_aliases->InvalidateAll();
    m_userFuncs->InvalidateAll();
    m_vars = vars;
}

// The name is remembered even if the file cannot be read. Setting the same name again does not
// reload it.
void TEPUserLib::SetIniFile(const QString &fileName)
{
    if (fileName == m_iniFile)
        return;
    m_iniFile = fileName;
    ReadUserLibFrom(fileName);
}

bool TEPUserLib::IsReferenced(const TEvalObj *func) const
{
    return m_aliases->IsUsedByOthers(func) || m_userFuncs->IsUsedByOthers(func);
}

// Aliases are searched first, so an alias hides a user function of the same name.
int TEPUserLib::IndexOfIdent(const QString &name, int &type) const
{
    int i = m_aliases->IndexOf(name);
    if (i >= 0) {
        type = 0;
        return i;
    }
    i = m_userFuncs->IndexOf(name);
    type = i >= 0 ? 1 : -1;
    return i;
}

// Surplus calls do not push the counter below zero. In nested pairs the inner calls have no effect
// on the entries, because Invalidate returns while updates are suspended.
void TEPUserLib::EndUpdate()
{
    if (m_updateCount > 0)
        --m_updateCount;
    Invalidate();
}

void TEPUserLib::Validate(bool unCond)
{
    if (!UpdateEnabled())
        return;
    m_aliases->ValidateAll(unCond);
    m_userFuncs->ValidateAll(unCond);
}

void TEPUserLib::Invalidate()
{
    if (!UpdateEnabled())
        return;
    m_aliases->InvalidateAll();
    m_userFuncs->InvalidateAll();
}

void TEPUserLib::ReadUserLibFrom(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    IniDocument ini;
    if (!ini.load(fileName))
        return;
    // Cleared after a successful load, so a missing or unreadable file leaves the present library
    // in place.
    m_aliases->ClearEntries();
    m_userFuncs->ClearEntries();
    BeginUpdate();
    try {
        m_aliases->ReadFromIni(ini, QStringLiteral("Aliases"));
        m_userFuncs->ReadFromIni(ini, QStringLiteral("Functions"));
    } catch (...) {
        // A source that is refused ends the reading. The counter must still be restored, or the
        // library would stay suspended; entries read so far remain.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TEPUserLib::WriteUserLibTo(const QString &fileName) const
{
    if (fileName.isEmpty())
        return;
    IniDocument ini;
    // Loading the present content first keeps the other sections of the file. The two own sections
    // are erased before writing, so removed entries do not linger.
    ini.load(fileName);
    ini.eraseSection(QStringLiteral("Aliases"));
    m_aliases->WriteToIni(ini, QStringLiteral("Aliases"));
    ini.eraseSection(QStringLiteral("Functions"));
    m_userFuncs->WriteToIni(ini, QStringLiteral("Functions"));
    ini.save(fileName);
}

Variant TEPUserLib::CallFunction(const QString &name, const std::vector<Variant> &params)
{
    const int i = m_userFuncs->IndexOf(name);
    if (i < 0)
        throw EFuncNotFound(QStringLiteral("Specified function does not exist: ") + name);
    return m_userFuncs->At(i)->F(params);
}

} // namespace formula

namespace formula {

void TEPUserLib::Edit(QWidget *parent)
{
    TEPUserLibDesign dlg(this, parent);
    dlg.exec();
}

} // namespace formula
