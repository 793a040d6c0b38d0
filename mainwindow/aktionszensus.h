#pragma once

// The one list of what a user can do in the main window: every action of the action table with
// its caption and place, and for each action the reasons that may hide or disable it (a right of
// its row, a school form, a mode, a plug-in or program file that is absent, the installation, a
// state of the session). The census test walks the signed-in window and fails on an action that
// is hidden or disabled for no reason listed here, or that runs and does nothing.

#include <QString>
#include <vector>

#include "core/util/schooltypes.h"
#include "mainwindow/modeswitcher.h"

namespace mainwindow {

enum class TZensusGrund {
    Recht,        // the user lacks the right (recht; RechtAdmin: not an administrator)
    Schulform,    // shown only at the school forms `nur`, or never at `nicht`
    Modus,        // shown or working only in the mode `modus`
    Fehlt,        // a plug-in or a program file beside the program is absent
    Installation, // only for a central installation
    Zustand,      // shown or enabled only in a state the walk from the student list does not reach
    OhneWirkung   // visible by design, it does nothing
};

struct TZensusRegel
{
    const char *name; // object name of the action or menu entry
    TZensusGrund grund;
    const char *text; // the reason as the list prints it
    int recht = 0;
    std::vector<TSchulForm> nur = {};
    std::vector<TSchulForm> nicht = {};
    TMainFormMode modus = MODE_UNDEFINED;
};

// The reasons written down; a right that the action table gives a row is that row's and needs none.
const std::vector<TZensusRegel> &ZensusRegeln();
// The reasons of one action or entry (none: it must show and work for everyone).
std::vector<const TZensusRegel *> ZensusRegelnFuer(const QString &name);
// The reason holds at that school form.
bool SchulformGrundGilt(const TZensusRegel &r, TSchulForm sf);
QString ZensusGrundText(TZensusGrund g);
// The list as the command prints it: one line per action (name, caption, place, reasons).
QString ZensusListe();

} // namespace mainwindow
