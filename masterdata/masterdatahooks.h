#pragma once

// What the master-data objects ask of the main window. They sit below it, so the main window
// fills these hooks when it exists; an empty hook is simply skipped.

#include <QString>
#include <QStringList>
#include <functional>

struct TMasterdataHooks
{
    // The main window refills its pick lists (classes, grade levels, subjects ...).
    std::function<void()> fuelleCombos;
    // The main window refills its remark pick lists.
    std::function<void()> fuelleBemCombos;
    // The bilingual languages the main window offers.
    std::function<QStringList()> bilingualeSprachenHolen;
    // The student object re-reads the student list.
    std::function<void()> schuelerListeNeuLesen;
};

// The one set of hooks.
TMasterdataHooks &MasterdataHooks();
