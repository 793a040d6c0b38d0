#pragma once

// Rows the exchange files need beyond the rest of the demo school, so that every file of the
// exchange set has content at one of the demo schools: the FHR calculation of upper-school
// students with its subjects, certificate remarks and extracurricular engagement.

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the students, their term records and grade rows exist. Throws std::runtime_error on a
// failed statement.
void writeExchangeData(db::Connection &connection, int currentTermId);

} // namespace ovrak::demo
