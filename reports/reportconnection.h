#pragma once

// The report session: a second connection to the school database with the parameters of the
// program's connection, opened read only. Report data sets and work queries run on it, so
// that SQL coming with templates from shared folders cannot change the school's data.

#include <QString>
#include <memory>

namespace db {
class Connection;
}

// Nothing when the connection is closed or the second one cannot be opened (its error text
// then goes to *error).
std::unique_ptr<db::Connection> OpenReportConnection(const db::Connection &schoolConnection,
                                                     QString *error = nullptr);
