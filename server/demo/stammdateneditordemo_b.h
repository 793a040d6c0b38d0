#pragma once

// What the editors of the school's organisation show on the demo schools: a logo of our own
// (SVG), boarding places with their attribute at the vocational college, and there the
// timetables of single vocational classes and learning fields of the classes.

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after subjects, vocational classes and timetables exist. Throws std::runtime_error on a
// failed statement.
void writeSchoolOrganisationEditorData(db::Connection &connection, SchoolForm form);

} // namespace ovrak::demo
