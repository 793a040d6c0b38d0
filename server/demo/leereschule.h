#pragma once

// A second, empty school database beside the demo school: the administrative rows and one
// administrator account, but no own-school row, so that the program's setup wizard runs at the
// first sign-in.

#include <QString>

namespace db {
class Connection;
}

namespace ovrak::demo {

// The account's password is hashed here. False with the reason in *error.
bool writeEmptySchool(db::Connection &connection, const QString &login, const QString &displayName,
                      const QString &password, QString *error);

} // namespace ovrak::demo
