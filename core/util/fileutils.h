#pragma once

// File work shared by several parts of the program. Paths may come with backslashes
// (stored by Windows clients); they are normalised on reading. Folders are never
// entered through symbolic links, so a link cannot lead a deletion or copy elsewhere.

#include <QString>
#include <QStringList>

// Path with every backslash turned into "/".
QString NormalizePath(const QString &path);

bool CopyFileAndCheck(const QString &source, const QString &target);
QString GetUniqueFileName(const QString &base, const QString &extension, bool forceNumber);
void ListFiles(const QString &folder, const QString &mask, bool flag, QStringList &list);
QString FileNameWithoutExt(const QString &path);
bool IsUtf8File(const QString &fileName);
// Throws EUtilError "Keine Dateimaske definiert" / "Kein Verzeichnis definiert".
bool DeleteFiles(const QString &pathWithMask, bool recurse, bool removeSubfolders);
// Throws EUtilError when the folder cannot be removed completely.
void DeleteDirectory(const QString &folder);
void ListFilesByExtension(const QString &folder, const QString &extensions, QStringList &list);
void RemoveEmptySubdirectories(const QString &folder);
// Throws EUtilError "Keine Quell-Verzeichnis definiert" / "Keine Ziel-Verzeichnis definiert".
bool CopyDirectory(const QString &mask, const QString &sourceFolder, const QString &targetFolder,
                   bool withSubfolders);
