#pragma once

// bcrypt password hashes of the program users ("$2a$", cost 10).

#include <QString>

namespace signin {

// A new "$2a$10$..." hash with a random 16-byte salt; empty when hashing fails.
QString BcryptHash(const QString &password, int cost = 10);

// Recomputes the hash with the stored salt and cost and compares the whole string. A hash that is
// not a 60-character "$2a$" string, and an empty one, never matches.
bool BcryptCheck(const QString &password, const QString &hash);

} // namespace signin
