#pragma once

// Demo schools for tests without generating them anew for every test on MariaDB, where writing one
// row by row takes seconds: the first request of a test process for a set of options writes the
// demo into a template schema of this process, and every request copies its rows inside the
// server. The demo's side files (documents, certificate templates) lie where the demo puts them
// for any schema of the school number, so they are the template's. SQLite files get the demo
// written as before: their side files lie beside each file, and writing one is quick.

#include <QList>
#include <QString>

#include "server/demoschool.h"

namespace db {
class Connection;
}

namespace test {

// The demo users, with passwords drawn once per test process, so that demo schools written for
// them can come from one template.
const QList<ovrak::DemoAccount> &demoAccounts();

// What ovrak::writeDemoSchool writes, into a school database whose tables are empty (one
// transaction); on MariaDB copied from the template of these options and accounts.
bool writeDemoSchool(db::Connection &connection, const ovrak::DemoOptions &options,
                     const QList<ovrak::DemoAccount> &accounts, QString *error = nullptr);

} // namespace test
