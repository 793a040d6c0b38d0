#pragma once

// The demo school's rows for the subject operations of group processing: courses of the
// continuation kinds K, N, D and B named with the term suffix and with their teachers, a few
// duplicate subject rows, epoch subjects in the first half-year, and partial-grade templates.

#include <QtGlobal>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes the rows after the students, their terms, courses and teachers exist. Throws
// std::runtime_error on a failed statement.
void writeGroupSubjectData(db::Connection &connection, int currentTermId, quint32 seed);

} // namespace ovrak::demo
