#pragma once

// The teachers as a mode of the main window: the teacher editor's list docked on the left, its
// detail pages on the right, the ribbon page "Lehrkräfte" with the editor's operations, and the
// window's record actions on the teacher query.

#include <functional>

class TFrm_LehrerBearbeiten;

namespace mainwindow {
enum class TNavKnopf;
}

namespace mainwindow {

// The teacher rights that open the page "Lehrkräfte": any of 91, 92, 94, 95.
bool LehrkraefteErlaubt(const std::function<bool(int)> &darf);
// The window's record actions on a teacher: writable with right 92 (or the master-data right 62
// at the main site), deleting needs right 93 as well; cancelling is always allowed.
bool LehrerDatensatzErlaubt(TNavKnopf knopf, const std::function<bool(int)> &darf, bool hauptsitz);
// The editor while the teacher mode keeps its form, else none.
TFrm_LehrerBearbeiten *LehrerEditor();

} // namespace mainwindow
