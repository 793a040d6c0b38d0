#pragma once

// The rule that keeps a student's document folder inside the main document folder: each name
// part made safe as one folder name, and a relative folder resolved strictly below the main folder.

#include <QString>

// One value made safe as a single folder name: no separators, no leading dots, no "..".
QString DokumentenOrdnerTeil(const QString &value);

// Relative folder (either separator) resolved below root; empty when it would leave the root
// (absolute, "..", a symbolic link pointing out) or is empty.
QString DokumentenPfadImHauptverzeichnis(const QString &root, const QString &relative);

// The path is the folder or lies below it ("/" separators).
bool DokumentenPfadLiegtIn(const QString &pfad, const QString &wurzel);
