#pragma once

// Ready school databases for tests. The schema's DDL runs once: per test program for SQLite (a
// template file that each test copies) and per MariaDB test server and schema version for
// MariaDB (a template schema, made under a named lock so that parallel test programs make it
// once, whose tables and views each test copies without rows).

#include <QString>

namespace db {
class Connection;
struct ConnectionParams;
} // namespace db

namespace test {

// Copies the template to path (a file that must not exist yet) and opens it.
bool openSqliteSchoolCopy(db::Connection &c, const QString &path, QString *error);

// Gives the database that params name (made already, still empty) the school database's tables,
// keys, indexes and views, all empty.
bool fillMariaDbSchool(const db::ConnectionParams &params, QString *error);

} // namespace test
