#pragma once

// General addresses and person groups of the demo school beyond the first ones: addresses for the
// umlaut tabs and the filter flags with their contact persons, students linked to a company with
// trainer and contract end, and person groups whose members need the contact refresh (a teacher
// and a student with the same person ID, a guardian, an "other" member).

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the students, guardians, teachers and the first addresses exist. Throws
// std::runtime_error on a failed statement.
void writeAddressData(db::Connection &connection);

} // namespace ovrak::demo
