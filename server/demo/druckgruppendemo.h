#pragma once

// The demo school's rows for the group window's print and master-data actions: certificate
// templates assigned by grade level, leaving kind and certificate kind, the start of the ID-card
// number range with a few students holding numbers, and a company with a contact person.

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes the rows after the students and their terms exist. Throws std::runtime_error on a failed
// statement.
void writePrintGroupData(db::Connection &connection, int currentTermId);

} // namespace ovrak::demo
