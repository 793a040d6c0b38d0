#pragma once

// Two files from outside the exchange set for the demo folder, so that the main window's imports
// can be tried: "Aufnahmen_<Schulnr>.txt", the admission confirmations of receiving schools for a
// few students (UTF-8 without byte-order mark, names with umlauts in capitals among them), and
// "ZP10_<Schulnr>.txt", the central class-10 results of the grade-10 students in German,
// mathematics and English (";"-separated, with and without an oral examination).

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes both files into the folder (the results file only when the school has grade-10 students)
// unless they are there already. The written paths go to `geschrieben`. False with the reason.
bool writeOutsideImportFiles(db::Connection &c, const QString &folder, QStringList *geschrieben,
                             QString *error);

} // namespace ovrak::demo
