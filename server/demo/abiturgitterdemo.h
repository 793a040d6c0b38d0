#pragma once

// The Gymnasium's examination grid in the first half-year of Q2: before the admission conference
// nobody is admitted yet, so the office's grid for the Abitur examination results would be empty.
// The Q2 students of the current term with all four examination subjects and no admitted row
// anywhere are marked admitted, their examination results still open.

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the upper-school cases. Throws std::runtime_error on a failed statement.
void writeAbiturGridRows(db::Connection &connection, SchoolForm form, int currentTermId);

} // namespace ovrak::demo
