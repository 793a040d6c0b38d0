#pragma once

// Students with uncounted terms for the lists that walk them: a few active students get, in a
// past term, an earlier section row that does not count (a class change within the term).

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the section rows exist. Throws std::runtime_error on a failed statement.
void writeCourseReportData(db::Connection &connection, int currentTerm);

} // namespace ovrak::demo
