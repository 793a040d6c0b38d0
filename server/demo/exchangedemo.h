#pragma once

// Rows the exchange files need beyond the rest of the demo school, so that every file of the
// exchange set has content at one of the demo schools: the FHR calculation of upper-school
// students with its subjects, certificate remarks and extracurricular engagement.

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the students, their term records and grade rows exist. The FHR rows go to the
// Gesamtschule only: at the Gymnasium the upper-school tools compute them from the demo's courses.
// Throws std::runtime_error on a failed statement.
void writeExchangeData(db::Connection &connection, SchoolForm form, int currentTermId);

} // namespace ovrak::demo
