#pragma once

// The demo school's tick-box competences for the reports: phrases with a sub-category
// ("Kategorie: Text") beside the plain ones, and the ticked levels of every student of the
// tick-box class in the current term.

namespace db {
class Connection;
}

namespace ovrak::demo {

// After the tick-box catalogue and the tick-box class exist; nothing when either is missing or the
// class's students have ticked phrases already. Throws std::runtime_error on a failed statement.
void writeTickBoxReportData(db::Connection &connection, int currentTermId);

} // namespace ovrak::demo
