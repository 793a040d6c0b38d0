#pragma once

// The demo school's teacher rows beyond the teachers and their term rows: extra hours,
// reductions and credited hours with the sums of the term rows, school functions,
// qualifications, consent kinds of students and teachers with their rows, a few teacher photos,
// additional course teachers, extra teachers in class teaching (with the school's team-teaching
// option on) and grade-module initial passwords.

#include <QByteArray>
#include <QtGlobal>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes the rows after teachers, courses and grade rows exist; currentTermId is the school's
// current term. Throws std::runtime_error on a failed statement.
void writeTeacherRows(db::Connection &connection, int currentTermId, quint32 seed);

// A small grey-scale baseline JPEG portrait (48 x 64) drawn from a seed.
QByteArray portraitJpeg(quint32 seed);

} // namespace ovrak::demo
