#pragma once

// Certificate groups of the primary school's and the vocational college's subjects. The state's
// subject groups put German into the Sek I group and the vocational subjects into a group the
// certificates read as mother-tongue lessons; the certificates of these forms sort by their own
// keys: German parts, general studies, remedial and mother-tongue lessons at the primary school,
// the general (10), vocational (20), differentiation (30) and practice (40) areas at the college.

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the subjects, the branch rows and the current term's grade rows exist. Other forms
// are left alone. Throws std::runtime_error on a failed statement.
void writeCertificateSubjectGroups(db::Connection &connection, SchoolForm form, int currentTerm);

} // namespace ovrak::demo
