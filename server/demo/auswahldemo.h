#pragma once

// What the student selection is tried on in the demo school beyond the other generators' rows:
// a few more students with the deletion mark, some without a birthplace, and two sites with the
// current term's classes assigned to them.

#include <QtGlobal>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes after the students and their sections exist; currentTermId is the school's current
// term. Active students and their number stay as they are. Throws std::runtime_error on a
// failed statement.
void writeSelectionData(db::Connection &connection, int currentTermId, quint32 seed);

} // namespace ovrak::demo
