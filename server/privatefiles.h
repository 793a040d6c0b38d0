#pragma once

// Files and folders of the data folder are for the server's account alone, whatever the
// process's umask says: school data, keys and uploads are never readable by other local users.
// Every file the server and its demo write goes through here.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/util/ansitextfile.h"

namespace ovrak {

// Creates the folder and each parent it has to make 0700 (an existing parent keeps its mode) and
// makes the folder 0700 also when it existed.
bool makePrivateFolder(const QString &path);
// Creates a new empty file 0600; false when it exists or cannot be made.
bool makePrivateFile(const QString &path);
// Writes the whole file through a temporary file of the final mode that is renamed into place (a
// failed write leaves the old file as it was). Missing folders on its path are made 0700; folders
// that exist keep their mode. False with the reason (German).
bool writePrivateFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// The same with another mode, for what is public by nature (the server's certificate).
bool writeFileWithMode(const QString &path, const QByteArray &bytes, unsigned mode, QString *error = nullptr);
// Lines ending with CR LF in the encoding, as the Windows clients read them.
bool writePrivateTextFile(const QString &path, const QStringList &lines,
                          util::TextEncoding encoding = util::TextEncoding::Windows1252,
                          QString *error = nullptr);
// A copy of another file, written as writePrivateFile() writes.
bool copyPrivateFile(const QString &from, const QString &to, QString *error = nullptr);
// Removes what requests left in "tmp" of the data folder (a crash, a killed server).
void clearTemporaryFiles(const QString &dataFolder);
QString temporaryFolder(const QString &dataFolder);

} // namespace ovrak
