#pragma once

// The demo school's student rows that the statistics export's value rules are tried on:
// reform-pedagogy codes of the current term, leavers of both kinds in the previous school year,
// student features with date ranges (one ended yesterday), places in other states and abroad,
// previous-school data, admissions on both sides of 1 August, and at the Gesamtschule project
// and deepening courses with their lead subjects.

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the students, their term records and grade rows exist. Throws std::runtime_error on
// a failed statement.
void writeStudentStatisticsData(db::Connection &connection, SchoolForm form, int currentTermId);

} // namespace ovrak::demo
