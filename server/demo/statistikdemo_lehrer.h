#pragma once

// The demo school's data for the statistics export's school, teacher and course tables: the
// teachers' reasons of arrival and departure, their serial numbers, one teacher leaving, one
// deployed from another school and one statistics teacher who lost the statistics abbreviation;
// the head and deputy in office until a known day; the teachers' hours of the courses; the
// school's features (one written in other capitals, which the statistics does not count) and at
// the primary school its groups and the children whose school entry was deferred.

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after teachers, courses and the teachers' side rows exist; throws std::runtime_error on
// a failed statement.
void writeStatisticsTeacherData(db::Connection &connection, SchoolForm form, int currentTermId);

} // namespace ovrak::demo
