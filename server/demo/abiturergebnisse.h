#pragma once

// The demo school's Q2 cohort after the examinations: the counting half-year courses marked, the
// written and oral examination results entered (a few still missing), the special learning
// achievement with its points, and a handful of students whose records give the outcomes the
// office meets: not admitted for four LK deficits, too many deficits or too few points, failed,
// a pass examination needed, totals of exactly 300 and around 823.

#include <QtGlobal>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Runs after the upper-school subject rows exist. Points changed for an outcome are changed in the
// grade rows of the same half-year too. Throws std::runtime_error on a failed statement.
void writeAbiturResults(db::Connection &connection, int currentTermId, quint32 seed);

} // namespace ovrak::demo
