#pragma once

// The demo school's student details that the student card is tried on: section remarks of the
// current term, notes, partial-grade kinds and partial grades, a new, an external, a locked and
// a deleted student, and a class change within the current term.

#include <QtGlobal>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes the rows after the students, their sections and grades exist; currentTermId is the
// school's current term. Throws std::runtime_error on a failed statement.
void writeStudentDetails(db::Connection &connection, int currentTermId, quint32 seed);

} // namespace ovrak::demo
