#pragma once

// The students' document folders on disk: tidying them away and renaming them after the file-name
// mask. Every folder acts only when it lies strictly below the main document folder.

#include <QString>
#include <QStringList>
#include <functional>

#include "groups/gruppenoperationen.h"

namespace groups {

// The documents below a folder, subfolders included.
QStringList DokumenteUnter(const QString &ordner);

// Removes the students' stored folders: with only_empty those without documents (after their
// empty subfolders went); else with a backup folder a copy goes there first (a failing copy ends
// the action); else the folder goes with its contents. Only the administrator.
TLaufErgebnis DokumentenverwaltungAufraeumen(TGruppenAufruf &aufruf, const QString &hauptverzeichnis,
                                             const QString &backupverz, bool only_empty,
                                             bool istAdministrator);

// The question before a single student's folder is renamed (old path, new path).
QString DokumentenOrdnerFrage(const QString &alt, const QString &neu);

// Renames each student's folder to the one the mask gives and stores the new name. With one
// selected student `frage(alt, neu)` is asked first; false ends the action.
TLaufErgebnis
DokumentenverwaltungAktualisieren(TGruppenAufruf &aufruf, const QString &hauptverzeichnis,
                                  const QString &dateimaske,
                                  const std::function<bool(const QString &, const QString &)> &frage);

} // namespace groups
