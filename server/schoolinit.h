#pragma once

// The initialisation of a new school in an empty school database: the administrative
// rows and the school's starting catalogues. The own-school row itself is written by the
// program's setup wizard afterwards.

#include <QString>

namespace db {
class Connection;
}

namespace ovrak {

// School numbers of Kelv have six digits.
bool isValidSchulNr(const QString &text, int *number = nullptr);

// Fills what is missing; running it again adds nothing. Refuses a database that already
// belongs to another school. One transaction.
bool initialiseSchool(db::Connection &connection, int schulNr, QString *error = nullptr);

// A database without any program user gets the account "Admin" in the administrators' group,
// with a random password meeting the default password rules and marked for change at the first
// sign-in. The password is handed back once (never stored in clear); empty when users exist.
// False with the reason when the account cannot be written. One transaction.
bool createFirstAdministrator(db::Connection &connection, QString &password, QString *error = nullptr);

} // namespace ovrak
