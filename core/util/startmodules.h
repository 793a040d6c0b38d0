#pragma once

// The program's start modules: each library registers the create and free functions of its
// global single instances under the module's name; the program start creates the registered
// modules in the fixed start order and frees them in reverse. A module whose library is not
// built is simply absent. Registering only stores two function pointers; instances exist only
// while a StartModules set holds them, so a test can build a fresh set and tear it down.
//
//   TESSIL_START_MODULE("uTransactionHandler_UniDAC", createTransactionHandler, destroyTransactionHandler);

#include <QString>
#include <QStringList>
#include <span>
#include <vector>

namespace util {

// Module initializations run before the main block; data modules are created right after the
// main window.
enum class StartPhase { ModuleInit, DataModules };

struct StartSlot
{
    StartPhase phase;
    int position; // 1-based within the phase
    const char *name;
};

// The start order, module initializations first.
std::span<const StartSlot> startOrder();
// Nullptr when the name is not in the start order (exact spelling).
const StartSlot *findStartSlot(const QString &name);

using StartFunction = void (*)();

class StartModuleRegistry
{
public:
    struct Entry
    {
        const StartSlot *slot = nullptr;
        StartFunction create = nullptr;
        StartFunction destroy = nullptr;
    };

    // Refuses a name outside the start order and a second registration of a name.
    bool add(const QString &name, StartFunction create, StartFunction destroy, QString *error = nullptr);
    // The registered modules of a phase in start order.
    std::vector<Entry> modules(StartPhase phase) const;

private:
    std::vector<Entry> m_entries;
};

// The program's registry, filled while static objects are initialised.
StartModuleRegistry &startModuleRegistry();
// Adds to the program's registry; a refusal goes to stderr. Returns whether it was taken.
bool registerStartModule(const char *name, StartFunction create, StartFunction destroy);

// One running set of start modules. The destructor frees what is still created, in reverse order.
class StartModules
{
public:
    explicit StartModules(const StartModuleRegistry &registry = startModuleRegistry());
    ~StartModules();
    StartModules(const StartModules &) = delete;
    StartModules &operator=(const StartModules &) = delete;

    // Creates the phase's modules in start order; a module already created is not created again.
    void create(StartPhase phase);
    // Frees the phase's created modules in reverse order.
    void destroy(StartPhase phase);
    // Names of the created modules in creation order.
    QStringList created() const;

private:
    const StartModuleRegistry &m_registry;
    std::vector<StartModuleRegistry::Entry> m_created;
};

} // namespace util

#define TESSIL_START_MODULE_CAT2(a, b) a##b
#define TESSIL_START_MODULE_CAT(a, b) TESSIL_START_MODULE_CAT2(a, b)
// Registers a module at static initialisation; __COUNTER__ keeps two registrations of one
// unity batch apart.
#define TESSIL_START_MODULE(name, create, destroy)                                                 \
    [[maybe_unused]] static const bool TESSIL_START_MODULE_CAT(tessilStartModule_, __COUNTER__) = \
        ::util::registerStartModule(name, create, destroy)
