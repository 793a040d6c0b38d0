#pragma once

// The demo school's rows for group processing: subjects whose concluded grades are fetched, the
// language subjects S and S6, support focuses with their statistics codes and remarks holding
// placeholders, project-course remarks in Q1/Q2, leaving kinds, primary-school data, and the
// document management's settings with a document folder on disk (student folders, one empty,
// one with a document only in a subfolder).

#include <QtGlobal>

#include "server/demo/schoolforms.h"

namespace db {
class Connection;
}

namespace ovrak::demo {

// Writes the rows after the students and their terms exist. Throws std::runtime_error on a failed
// statement.
void writeGroupOperationData(db::Connection &connection, SchoolForm form, int currentTermId, quint32 seed);

// The document main folder the demo school's settings name: beside a SQLite school file, else in
// the temporary folder, one per school number.
QString demoDocumentFolder(db::Connection &connection, const QString &schulNr);

} // namespace ovrak::demo
