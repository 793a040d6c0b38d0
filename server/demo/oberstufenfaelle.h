#pragma once

// Two upper-school situations the office meets beside the ordinary cohorts:
// - at the Gymnasium and Gesamtschule, a student who stepped back from Q2.1 into Q1.2 at the half-year:
//   the repeated Q1.2 is marked as a repetition, the left Q1.2 and Q2.1 no longer count
//   (SemesterWertung "-"), so the FHR run meets a repeated half-year and sections that do not count;
// - at the Berufskolleg, the final year of the Abitur branches with upper-school records: four
//   half-years of the qualification phase per subject, the project work with its points (P_FA)
//   in the first LK, the examination results, and a few students who are not admitted or fail.

#include <QtGlobal>

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the Abitur results of the Q2 cohort. Throws std::runtime_error on a failed statement.
void writeUpperSchoolCases(db::Connection &connection, SchoolForm form, int currentTermId, quint32 seed);

} // namespace ovrak::demo
