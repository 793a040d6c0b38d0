#pragma once

#include <QString>

namespace mainwindow {

// Registers the course-plan action and the Ardune export when their library lies in the program
// folder (empty: the program's), and withdraws them otherwise. Runs once when the program starts.
void PluginAktionenRegistrieren(const QString &programmOrdner = QString());

} // namespace mainwindow
