#pragma once

// The widgets speak German whatever the machine's locale: Qt's own texts (file dialogs, standard
// buttons, context menus) from its German translation, dates and numbers of Qt's editors in the
// German form.

class QCoreApplication;

namespace ui {

// Sets the German locale as the default and installs Qt's German translation when it is there
// (Debian's qt6-translations-l10n); false when the translation could not be loaded.
bool InstallGermanLanguage(QCoreApplication &app);

} // namespace ui
