#pragma once

// The master-data editors as the mode switcher docks them: one form kind per editor, whose
// factory makes the editor of masterdata/ and which forwards the main window's actions, its
// catalogue navigator, the visible-only switch and "Autobreite" to it. An editor's module
// registers itself with one line:
//
//   STAMMDATEN_MODUS(TFrm_JahrgaengeBearbeiten, [](const TModusKontext &) { return ...; });

#include <functional>
#include <memory>

#include "mainwindow/modeswitcher.h"

class TStammdatenEditor;

namespace mainwindow {

using TStammdatenEditorFabrik = std::function<std::unique_ptr<TStammdatenEditor>(const TModusKontext &)>;

// Registers the form kind with the mode switcher; true, for use at static initialisation.
bool StammdatenModusRegistrieren(const QString &formArt, TStammdatenEditorFabrik fabrik);
// The editor of a form kind while the mode switcher keeps its form, else none.
TStammdatenEditor *StammdatenEditor(const QString &formArt);

} // namespace mainwindow
