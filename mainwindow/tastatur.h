#pragma once

// The main window's keyboard rules as a pure function: the window previews every key, asks
// what the key means in its present state and only carries the answer out.

#include <Qt>
#include <optional>

namespace mainwindow {

enum class TTastenAktion {
    None,
    HideFilterTree,    // the open filter tree closes, nothing else happens
    RunSearch,         // the quick filter's search runs (btnStArtSearch)
    CloseSearchPanel,  // the student grid's search panel is switched off
    OpenSearchPanel,   // the student grid's search panel is switched on
    FocusGrid,         // grdSchueler takes the focus
    ResetAndFocusName, // the first student tab is shown and edName takes the focus
    MoveRows,          // the student list moves by Zeilen rows
    InsertStudent,     // edName takes the focus and a new student row is inserted
};

// What the window tells about itself when a key arrives.
struct TTastenZustand
{
    bool schnellfilterAn = false;    // the quick filter is set up
    bool filterBaumSichtbar = false; // pnlFilterTree is shown
    bool sucheFreigegeben = false;   // btnStArtSearch is enabled
    bool gridHatFokus = false;       // grdSchueler has the focus
    // The course lists across grade levels (2 not limited, 1 limited with "-1", 0 to the row's
    // grade level), as it is before the key.
    int kurseJGUebergreifend = 2;
};

struct TTastenErgebnis
{
    TTastenAktion aktion = TTastenAktion::None;
    int zeilen = 0;          // MoveRows: negative moves back
    bool verbraucht = false; // the key goes no further
    // The new value of the window's field; none: left as it is.
    std::optional<int> kurseJGUebergreifend;
    bool operator==(const TTastenErgebnis &) const = default;
};

// Every key of the window (FormKeyDown).
TTastenErgebnis FormKeyDown(int key, Qt::KeyboardModifiers modifiers, const TTastenZustand &zustand);
// Every key released in the window (FormKeyUp): the course lists are limited to the grade levels
// again (0) with the quick filter, not limited (2) without it.
inline int FormKeyUp(bool schnellfilterAn)
{
    return schnellfilterAn ? 0 : 2;
}
// Keys of the student grid (grdSchuelerKeyDown); keys it does not use are left to the grid.
TTastenErgebnis grdSchuelerKeyDown(int key, Qt::KeyboardModifiers modifiers);

} // namespace mainwindow
