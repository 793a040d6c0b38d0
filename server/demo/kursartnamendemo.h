#pragma once

// The school's course kinds carry their internal names, as the program's own course-kind editor
// writes them (the code itself): the grade grid's "Kursart" column and the course matrix show
// these names, and the demo's kinds had none.

namespace db {
class Connection;
}

namespace ovrak::demo {

// Throws std::runtime_error on a failed statement.
void writeCourseKindNames(db::Connection &connection);

} // namespace ovrak::demo
