#pragma once

// Report data of the demo school for the guardian letters and the primary-school transfer list:
// the transfer codes (kind of school entry, recommendation) of the grade-5 students
// with primary-school data, every code once at least, and guardians with a title, with two
// persons of the same surname, with an address addition and with a salutation that is neither
// "Herr" nor "Frau".

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the guardians and the primary-school data exist. Throws std::runtime_error on a
// failed statement.
void writeReportFieldData(db::Connection &connection);

} // namespace ovrak::demo
