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
    // Whether the signed-in user holds a right; unset: the program's user decides.
    std::function<bool(int recht)> darf;
};

// The one set of hooks.
TMasterdataHooks &MasterdataHooks();

// The right through the hook when set, else the signed-in user's; nobody signed in has none.
bool MasterdataDarf(int recht);
