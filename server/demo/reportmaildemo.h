#pragma once

// Reports by e-mail in the demo school: the guardians of the first students get mail addresses
// (some a second one), so that the shipped guardian letter goes out as serial e-mail.

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the guardians exist. Throws std::runtime_error on a failed statement.
void writeReportMailData(db::Connection &connection);

} // namespace ovrak::demo
