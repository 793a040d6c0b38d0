#pragma once

// The demo school's rows for the windows beside the student card: saved student lists (public
// ones and a private one of the administrator) and a student group of the person groups, with
// students of the current term that also have a photo among them.

#include <QtGlobal>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes the rows after the students, their photos and the person groups exist; currentTermId is
// the school's current term. Throws std::runtime_error on a failed statement.
void writeStudentSidePanels(db::Connection &connection, int currentTermId, quint32 seed);

} // namespace ovrak::demo
