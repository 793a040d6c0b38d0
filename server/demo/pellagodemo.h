#pragma once

// What the Pellago sync document shows on the demo schools beyond the rows the other generators
// write: identity numbers of the teachers (one teacher to export lacks the second part, so that
// the dialog's block shows), one staff member of each further person kind, person groups of the
// kinds school management, student council and another one with members of every kind.

namespace db {
class Connection;
}

namespace ovrak::demo {

enum class SchoolForm;

// Throws std::runtime_error on a failed statement.
void writePellagoData(db::Connection &connection, SchoolForm form, int currentTermId);

} // namespace ovrak::demo
