#pragma once

// Demo data for the letters of the report module: guardians of students of the current term with a
// title, with two persons of the same and of different surnames, with an address addition and with
// a salutation that is neither "Herr" nor "Frau"; career-orientation entries with an additional
// feature (the transition agreement with its kind of follow-up).

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the guardians and the career-orientation entries exist. Throws std::runtime_error on a
// failed statement.
void writeGuardianLetterData(db::Connection &connection, int currentTermId);

} // namespace ovrak::demo
