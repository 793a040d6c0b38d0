#pragma once

// What the office's further exports need at the demo school: two active students of one class
// with the same name and first name, both with a photo (one of them a PNG), and one active
// student whose address is only the line "Hauptstr.12".

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the students and their photos exist. Throws std::runtime_error on a failed statement.
void writeFurtherExportData(db::Connection &connection);

} // namespace ovrak::demo
