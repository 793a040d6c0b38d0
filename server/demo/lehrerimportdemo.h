#pragma once

// The demo school's data for the teachers' statistics files: an LID key (LIDKrz) for every
// teacher, one teacher outside the statistics, courses across two grade levels with an extra
// teacher, and a sample "Lehrer.txt" of the school statistics (Windows-1252, hours in minutes as
// its 01 record says) beside the demo's documents: one teacher of the school with changed data and
// hour rows, two invented new ones.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes the rows and the file; currentTermId is the school's current term. Throws
// std::runtime_error on a failed statement.
void writeTeacherImportDemo(db::Connection &connection, int currentTermId, quint32 seed);

// The lines of the sample file over the school's teachers (fixed columns, record type first).
QStringList teacherImportSample(db::Connection &connection);

} // namespace ovrak::demo
