#pragma once

// The catalogues of the session: the rights that decide which the user may change, and the menu
// "Kataloge" that opens each catalogue the school has in the catalogue editor. The menu stands in
// until the backstage catalogue menu and the mode switcher exist.

#include <QStringList>
#include <optional>

#include "core/datamodule/katalogregistry.h"

class QMenu;
class TMtnUser;

namespace mainwindow {

// The signed-in user's rights as the catalogue registry reads them; no user: no right.
TKatalogRechte KatalogRechteVon(const TMtnUser *user, bool hauptsitz);

// Global names of the catalogues of the menu, in its order.
QStringList KatalogMenueObjekte();
// Opens the editor of the catalogue object of that global name (nichtKelv: the view of the school
// catalogue); false when the session has no such object.
bool KatalogBearbeiten(const QString &name, std::optional<bool> nichtKelv = std::nullopt);
// Fills the menu with an entry for each of them that exists (titled with the object's name);
// each entry opens the object's editor.
void KatalogMenueFuellen(QMenu &menu);

} // namespace mainwindow
