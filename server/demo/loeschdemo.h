#pragma once

// The demo school's rows for the retention deletion: the administration row with empty notice
// dates, old terms with students who left 6, 11 and 21 years ago (with document folders), a
// student with the deletion mark and a new admission of the school year before, and a teacher
// who left 6 years ago.

#include <QtGlobal>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes the rows after the students, terms, classes and teachers exist. Throws
// std::runtime_error on a failed statement.
void writeRetentionData(db::Connection &connection, int currentTermId);

} // namespace ovrak::demo
