#pragma once

// The demo school's rows for the student card's further pages: a class with tick-box
// certificates, support measures (open and completed, entered by the class teacher) and
// career-orientation entries of the grade levels 08 to 10; and the role each demo account plays.

#include <QString>
#include <QtGlobal>

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes the rows after the students, their terms and the class teachers exist. Throws
// std::runtime_error on a failed statement.
void writeCardPageData(db::Connection &connection, int currentTermId, quint32 seed);

// The role of a demo account for the access file ("" for an unknown login).
QString demoAccountRole(const QString &login);

} // namespace ovrak::demo
