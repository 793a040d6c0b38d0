#pragma once

// Duplicate student records of the vocational-college demo: one duplicate beside its target
// record, one whose target does not exist, one whose target has no class in the current term.

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes the pairs after the students and their terms exist (vocational college only). Throws
// std::runtime_error on a failed statement.
void writeDuplicateData(db::Connection &connection, SchoolForm form, int currentTermId);

} // namespace ovrak::demo
