#pragma once

// What the BAN export needs at the demo school: a few active students of the current term marked
// for the report to the BAN portal, most of them with the qualification key of a regulation option
// of the school's form (so the file shows the options' codes), one of them without a place.

namespace db {
class Connection;
}

namespace ovrak::demo {

enum class SchoolForm;

// Runs after the students and their term records exist. Throws std::runtime_error on a failed
// statement.
void writeBanExportData(db::Connection &connection, SchoolForm form, int currentTermId);

} // namespace ovrak::demo
