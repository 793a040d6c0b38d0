#include "mainwindow/tastatur.h"

namespace mainwindow {

TTastenErgebnis FormKeyDown(int key, Qt::KeyboardModifiers modifiers, const TTastenZustand &zustand)
{
    TTastenErgebnis e;
    // The modifier of the key press tells the quick filter how far its course lists reach; a
    // search opened with Ctrl+F gets the value from before the key back.
    int gemerkt = 2;
    if (zustand.schnellfilterAn) {
        gemerkt = zustand.kurseJGUebergreifend;
        e.kurseJGUebergreifend = gemerkt;
        // the modifier key itself counts as held: Qt leaves it out of its own press
        if ((modifiers & Qt::ControlModifier) || key == Qt::Key_Control)
            e.kurseJGUebergreifend = 1;
        else if ((modifiers & Qt::ShiftModifier) || key == Qt::Key_Shift)
            e.kurseJGUebergreifend = 2;
    } else {
        e.kurseJGUebergreifend = 2;
    }

    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (zustand.filterBaumSichtbar)
            e.aktion = TTastenAktion::HideFilterTree;
        else if (zustand.sucheFreigegeben)
            e.aktion = TTastenAktion::RunSearch;
        break;
    case Qt::Key_Escape:
        if (zustand.gridHatFokus)
            e.aktion = TTastenAktion::CloseSearchPanel;
        break;
    case Qt::Key_F:
        if ((modifiers & Qt::ControlModifier) && zustand.gridHatFokus) {
            e.aktion = TTastenAktion::OpenSearchPanel;
            e.kurseJGUebergreifend = gemerkt;
            e.verbraucht = true;
        }
        break;
    case Qt::Key_F2:
        e.aktion = TTastenAktion::FocusGrid;
        break;
    case Qt::Key_F3:
        e.aktion = TTastenAktion::ResetAndFocusName;
        break;
    default:
        break;
    }
    return e;
}

TTastenErgebnis grdSchuelerKeyDown(int key, Qt::KeyboardModifiers)
{
    switch (key) {
    case Qt::Key_PageUp:
        return {TTastenAktion::MoveRows, -10, true, {}};
    case Qt::Key_PageDown:
        return {TTastenAktion::MoveRows, 10, true, {}};
    case Qt::Key_Up:
        return {TTastenAktion::MoveRows, -1, true, {}};
    case Qt::Key_Down:
        return {TTastenAktion::MoveRows, 1, true, {}};
    case Qt::Key_Insert:
        // Taken here: the insert happens once, through the student query, not again in the grid.
        return {TTastenAktion::InsertStudent, 0, true, {}};
    default:
        return {};
    }
}

} // namespace mainwindow
