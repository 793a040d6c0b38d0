#pragma once

// What the files for the state programmes show on the demo schools beyond the rows the other
// generators write: at the Gymnasium nationality codes inside and outside the transition file's
// list and an empty one; the vocational class keys of the statistics (FKS_AP_SIM) at the Berufskolleg;
// at the Realschule and Gesamtschule a language examination of a grade-10 student, one student's
// examination rows without a term and one grade-10 student with two support focuses.

namespace db {
class Connection;
}

namespace ovrak::demo {

enum class SchoolForm;

// Throws std::runtime_error on a failed statement.
void writeProgrammeExportData(db::Connection &connection, SchoolForm form, int currentTermId);

} // namespace ovrak::demo
