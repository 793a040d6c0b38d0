#pragma once

// Siblings and a re-examination case of the demo school: students with the same surname at the same
// address (two active, one who left school, one deleted), and a student of the current term with a
// grade 5 and a filled-in re-examination in that subject.

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the students and their grade rows exist. Throws std::runtime_error on a failed statement.
void writeSiblingAndReexamData(db::Connection &connection, int currentTermId);

} // namespace ovrak::demo
