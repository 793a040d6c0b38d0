#pragma once

// The course-choice check of a list of students as plain text: per student the reported rule codes
// with their texts and groups, the verdict, the subject lists and the countable courses.

#include <QList>
#include <QString>
#include <QTextStream>

namespace db {
class Connection;
}

namespace upperschool {

class TAbitur;

// The students of the current term whose regulation is a G8/G9 upper-school regulation.
QList<int> OberstufenSchuelerDesAbschnitts(db::Connection &connection, QString *fehler = nullptr);

// Checks every student and writes the report; false when a student could not be read.
bool BelegungBerichten(TAbitur &abitur, const QList<int> &ids, QTextStream &out);

} // namespace upperschool
