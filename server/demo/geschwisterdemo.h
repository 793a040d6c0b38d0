#pragma once

// Siblings and a re-examination case of the demo school: a group of students with the same surname
// at the same address (one of them left school, one deleted), and a student of the current term who
// failed promotion with a filled-in re-examination.

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the students and their grade rows exist. Throws std::runtime_error on a failed statement.
void writeSiblingAndReexamData(db::Connection &connection, int currentTermId);

} // namespace ovrak::demo
