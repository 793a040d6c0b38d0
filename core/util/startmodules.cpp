/*
 * Holds the fixed start order as a table and runs the registered create and free functions along
 * it. Registrations look up their table entry by name and keep a pointer to it; that pointer then
 * serves as identity, phase and sort key. StartModules asks the registry for one phase at a time,
 * calls the create functions in table order and keeps its own list of what it created. Freeing
 * walks that list backwards, so a module goes before those created ahead of it. Registration has
 * to be finished before a phase is created, because modules registered later are not picked up
 * until create runs again.
 */
#include "core/util/startmodules.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace util {

namespace {

using enum StartPhase;

// The program's own modules in the order their initializations run, then the data modules
// in the order they are created after the main window (the main window itself comes first and
// is made by the program start). Modules of libraries in between are not listed.
constexpr std::array kStartOrder{
    StartSlot{ModuleInit, 1, "MtnFrmMsgDlg"},
    StartSlot{ModuleInit, 2, "ProgramFolder"},
    StartSlot{ModuleInit, 3, "uGetDBFormat_Unidac"},
    StartSlot{ModuleInit, 4, "uDBUtils_UnIDac"},
    StartSlot{ModuleInit, 5, "unit_TessilGlob"},
    StartSlot{ModuleInit, 6, "uTransactionHandler_UniDAC"},
    StartSlot{ModuleInit, 7, "uPrimaryKeyManager_UNIDAC"},
    StartSlot{ModuleInit, 8, "crypter"},
    StartSlot{ModuleInit, 9, "MtnUsers"},
    StartSlot{ModuleInit, 10, "uAdminIniReader"},
    StartSlot{ModuleInit, 11, "Unit_TessilSettings"},
    StartSlot{ModuleInit, 12, "uKursPruefer"},
    StartSlot{ModuleInit, 13, "uBase64Utils"},
    StartSlot{ModuleInit, 14, "unit_TessilFunktionen"},
    StartSlot{ModuleInit, 15, "uFachEinstellungen"},
    StartSlot{ModuleInit, 16, "uSQLUpdIns_Unidac"},
    StartSlot{ModuleInit, 17, "uSkrivoWrapper"},
    StartSlot{ModuleInit, 18, "uSchuljahresabschnitte"},
    StartSlot{ModuleInit, 19, "Unit_Strassen"},
    StartSlot{ModuleInit, 20, "unit_SchuelerGesamtUebersichtNeu"},
    StartSlot{ModuleInit, 21, "Unit_Schueler"},
    StartSlot{ModuleInit, 22, "Unit_FarelMessenger"},
    StartSlot{ModuleInit, 23, "unit_FachVorhanden"},
    StartSlot{ModuleInit, 24, "Unit_TessilImportExport"},
    StartSlot{ModuleInit, 25, "uJahrgangVerwalter"},
    StartSlot{ModuleInit, 26, "Unit_TessilHilfe"},
    StartSlot{ModuleInit, 27, "LoadSubRepOrt"},
    StartSlot{ModuleInit, 28, "LoadSubrepOrtDesign"},
    StartSlot{ModuleInit, 29, "RAPutil0"},
    StartSlot{ModuleInit, 30, "RAPUTIL1"},
    StartSlot{ModuleInit, 31, "RASELOption"},
    StartSlot{ModuleInit, 32, "RAPUTIL2"},
    StartSlot{ModuleInit, 33, "RAPUtil3"},
    StartSlot{ModuleInit, 34, "RAPUtil5"},
    StartSlot{ModuleInit, 35, "Formularexplorer"},
    StartSlot{ModuleInit, 36, "Unit_ModeSwitcher"},
    StartSlot{ModuleInit, 37, "frmExportVantrel"},
    StartSlot{ModuleInit, 38, "unit_TessilObjekte"},
    StartSlot{ModuleInit, 39, "uJsonPipelineHandler"},
    StartSlot{ModuleInit, 40, "uChilkatTools"},
    StartSlot{DataModules, 1, "TdmProvider"},
    StartSlot{DataModules, 2, "TDM1"},
    StartSlot{DataModules, 3, "TDM2"},
    StartSlot{DataModules, 4, "TDML"},
    StartSlot{DataModules, 5, "TDM_SDB"},
    StartSlot{DataModules, 6, "TDM_REST"},
};

// Compares addresses, which is only meaningful because both pointers come from findStartSlot and
// so point into kStartOrder. The position field takes no part in sorting: moving a row in the
// table changes the start order even if its number stays the same.
bool before(const StartSlot *a, const StartSlot *b)
{
    return a < b; // the table is in start order
}

} // namespace

// The span views the constant table itself, so it and pointers to its elements stay valid for the
// whole run.
std::span<const StartSlot> startOrder()
{
    return kStartOrder;
}

// Returns the address of the table's own element, not of a copy; add and before rely on that. The
// comparison is case-sensitive and the table's spelling is uneven: "RAPutil0" is found, "RAPUTIL0"
// is not.
const StartSlot *findStartSlot(const QString &name)
{
    for (const StartSlot &slot : kStartOrder) {
        if (name == QLatin1String(slot.name))
            return &slot;
    }
    return nullptr;
}

bool StartModuleRegistry::add(const QString &name, StartFunction create, StartFunction destroy, QString *error)
{
    // Each refusal goes through here before m_entries is touched, so a refused registration leaves
    // the registry as it was. The error text is written only on refusal and may be null.
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const StartSlot *slot = findStartSlot(name);
    if (!slot)
        return fail(QStringLiteral("Das Startmodul \"%1\" steht nicht in der Startreihenfolge.").arg(name));
    // One of the two functions is enough: a module may only need creating or only need freeing,
    // and the callers test each pointer before the call.
    if (!create && !destroy)
        return fail(QStringLiteral("Das Startmodul \"%1\" hat nichts zu tun.").arg(name));
    for (const Entry &e : m_entries) {
        if (e.slot == slot)
            return fail(QStringLiteral("Das Startmodul \"%1\" ist bereits angemeldet.").arg(name));
    }
    // Entries are kept in registration order, which for static objects in different source files
    // is not fixed; modules sorts them when asked.
    m_entries.push_back({slot, create, destroy});
    return true;
}

// Returns a sorted copy. If "TDM2" was registered before "TdmProvider", the DataModules phase
// still yields "TdmProvider" (row 1) before "TDM2" (row 3).
std::vector<StartModuleRegistry::Entry> StartModuleRegistry::modules(StartPhase phase) const
{
    std::vector<Entry> result;
    std::copy_if(m_entries.begin(), m_entries.end(), std::back_inserter(result),
                 [phase](const Entry &e) { return e.slot->phase == phase; });
    std::sort(result.begin(), result.end(), [](const Entry &a, const Entry &b) { return before(a.slot, b.slot); });
    return result;
}

StartModuleRegistry &startModuleRegistry()
{
    // Constructed on first use, so registrations from any static initialiser find it.
    static StartModuleRegistry registry;
    return registry;
}

// Runs during static initialisation, before main, so a refusal is printed and reported as false
// instead of thrown; the program starts without that registration.
bool registerStartModule(const char *name, StartFunction create, StartFunction destroy)
{
    QString error;
    if (startModuleRegistry().add(QString::fromLatin1(name), create, destroy, &error))
        return true;
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return false;
}

// Keeps only a reference, so a registry passed in must outlive this object.
StartModules::StartModules(const StartModuleRegistry &registry)
    : m_registry(registry)
{
}

StartModules::~StartModules()
{
    while (!m_created.empty()) {
        // The entry is copied and taken off the list before its free function runs, so it is no
        // longer listed as created during the call and cannot be freed a second time.
        const StartModuleRegistry::Entry entry = m_created.back();
        m_created.pop_back();
        if (entry.destroy)
            entry.destroy();
    }
}

void StartModules::create(StartPhase phase)
{
    // Loops over the copy that modules returns, so a registration made by a create function does
    // not disturb the loop.
    for (const StartModuleRegistry::Entry &entry : m_registry.modules(phase)) {
        const bool done = std::any_of(m_created.begin(), m_created.end(),
                                      [&entry](const auto &c) { return c.slot == entry.slot; });
        if (done)
            continue;
        // Recorded first so that a module whose creation fails half-way is still freed.
        m_created.push_back(entry);
        if (entry.create)
            entry.create();
    }
}

void StartModules::destroy(StartPhase phase)
{
    for (auto it = m_created.rbegin(); it != m_created.rend();) {
        if (it->slot->phase != phase) {
            ++it;
            continue;
        }
        const StartModuleRegistry::Entry entry = *it;
        // A reverse iterator's base lies one element behind the one it refers to, so
        // next(it).base() is the current element. The iterator rebuilt from erase's result refers
        // to the element before it, which is the next to visit. With A, B, C created, erasing C
        // continues at B.
        it = decltype(it)(m_created.erase(std::next(it).base()));
        if (entry.destroy)
            entry.destroy();
    }
}

QStringList StartModules::created() const
{
    QStringList names;
    for (const auto &entry : m_created)
        names << QString::fromLatin1(entry.slot->name);
    return names;
}

} // namespace util
