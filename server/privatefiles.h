#pragma once

// Files and folders of the data folder are for the server's account alone, whatever the
// process's umask says: school data, keys and uploads are never readable by other local users.

#include <QString>

class QFileDevice;

namespace ovrak {

// Creates the folder (with its parents) and makes it 0700.
bool makePrivateFolder(const QString &path);
// Creates a new empty file 0600; false when it exists or cannot be made.
bool makePrivateFile(const QString &path);
// Makes an open file (also a QSaveFile before its commit) 0600.
bool makeOwnerOnly(QFileDevice &file);
// Removes what requests left in "tmp" of the data folder (a crash, a killed server).
void clearTemporaryFiles(const QString &dataFolder);
QString temporaryFolder(const QString &dataFolder);

} // namespace ovrak
