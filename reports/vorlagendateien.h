#pragma once

// What the program itself does with template files: the names it gives to new files and folders,
// and the template's stored own file name brought up to where the file lies before it prints.

#include <QString>

namespace reports {

// The name of a new template until it is saved under another one.
QString NeuerReportName();
// A template copied into its own folder: "Kopie von " and the copied file's name.
QString KopieVonName(const QString &dateiName);
// The first of "Neues Verzeichnis", "Neues Verzeichnis (1)", "(2)", ... that the parent folder has
// no entry of (in any letter case: the folders are shared with systems that ignore it).
QString NeuesVerzeichnisName(const QString &elternOrdner);

// Sets the stored own file name of the template at path to path when it differs other than in
// letter case; never for a path with "+". The rest of the file stays byte for byte, a temporary
// file is renamed over it and its modification time is kept. Never fails outward: true only
// when the file was rewritten.
bool RepOrtPfadSetzen(const QString &path);

} // namespace reports
