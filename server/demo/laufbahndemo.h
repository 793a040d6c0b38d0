#pragma once

// Course kinds the certificate blocks sort by that the generator does not use (second elective,
// third language, additional lessons, alignment courses, working groups, supplementary hours),
// grade rows of those kinds for two lower-school students, a dated warning where the term has none,
// and at the vocational college a student with a second row in the current term and the female
// designations of the trades.

namespace db {
class Connection;
}

namespace ovrak::demo {

enum class SchoolForm;

// Runs after the grade rows exist. Throws std::runtime_error on a failed statement.
void writeCourseKindData(db::Connection &connection, SchoolForm form, int currentTerm);

} // namespace ovrak::demo
