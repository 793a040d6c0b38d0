#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace mainwindow {

struct TBackstageUmgebung;

// The external modules of "TessilExtMod.ini" for the signed-in session: the backstage's entry
// "Externe Module" lists their menu texts (and appears only with at least one) and starts them.
void ExterneModuleEintragen(TBackstageUmgebung &u);

} // namespace mainwindow
