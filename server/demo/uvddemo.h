#pragma once

// A lesson-distribution file "UVD.TXT" for the demo folder, so that "UVD-Datei importieren" can be
// tried: the current term's lessons of a few classes of the lower stages (class by its statistics
// abbreviation, general course kind, hours, subject by statistics and internal abbreviation, teacher
// by LID abbreviation) plus one upper-stage class and one line of an unknown class, in Windows-1252
// as the statistics programme writes it.

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes "UVD.TXT" into the folder unless it is there already; the path goes to `geschrieben`.
// False with the reason.
bool writeUvdFile(db::Connection &c, const QString &folder, QStringList *geschrieben, QString *error);

} // namespace ovrak::demo
