#pragma once

// The demo school's rows for the record dialogs of the student card: previous schools with a
// school number of the catalogue, special assignments at the Gesamtschule (course levels and
// support lessons) and the expected status and vocational class of next year at the Berufskolleg.

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the students, their terms, grades and the school catalogue exist. Throws
// std::runtime_error on a failed statement.
void writeRecordDialogData(db::Connection &connection, SchoolForm form, int currentTermId);

} // namespace ovrak::demo
