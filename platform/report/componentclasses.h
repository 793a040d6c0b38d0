#pragma once

// Component classes registered by the program on top of the engine's own kinds. A class has a
// kind name of its own in the template file, lays out like one of the engine's kinds, publishes
// properties (attributes of its element) and may take part in a run: at its start, and each time
// it is about to print. A template naming a class that is not registered does not load.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/report/template.h"

namespace report {

// What a class sees when the main report starts.
struct ComponentStartContext
{
    BandKind band = BandKind::Detail; // the band that holds the component
    QString templatePath;             // the main template's file (empty when not known)
    // Canonical paths of the template files above the component, the main template first.
    QStringList loadChain;
};

struct ComponentPrintContext
{
    int absolutePage = 0; // page of the whole run, counting from 1
};

struct ComponentClass
{
    QString kind;                              // its name in the file
    ComponentKind base = ComponentKind::Label; // how the engine lays it out
    QList<Parameter> properties;               // published attribute names with their defaults, in order
    // Its body comes from elsewhere at run time: never read from nor written into the template.
    bool bodyFromFile = false;
    // At the start of the main report, before the pipelines open. Returns the canonical path of
    // a template file whose body it now holds (its own classes are started next), else empty.
    std::function<QString(Component &, const ComponentStartContext &)> startOfReport;
    // Before it prints (subreports: before their body prints).
    std::function<void(const Component &, const ComponentPrintContext &)> beforePrint;
};

// Refuses an empty kind, one of the engine's own kinds and a kind registered already.
bool registerComponentClass(const ComponentClass &cls);
void unregisterComponentClass(const QString &kind);
// Registered classes by kind name (exact spelling).
std::optional<ComponentClass> findComponentClass(const QString &kind);
QStringList registeredComponentClasses();

// Nesting depth of loaded parts a run follows at most.
inline constexpr int kMaxLoadedParts = 8;

} // namespace report
