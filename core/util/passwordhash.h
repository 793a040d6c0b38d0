#pragma once

// bcrypt password hashes of the program users and of the server's accounts ("$2a$" form,
// cost 10) through libcrypt. One implementation for the program and ovrak-server.

#include <QByteArray>
#include <QString>

namespace util {

// A new "$2a$<cost>$..." hash of the password (UTF-8) with a random salt; empty on failure.
QString BcryptHash(const QString &password, int cost = 10);

// True when the password matches the hash. Only 60-character "$2a$", "$2b$" and "$2y$"
// hashes can match; an empty or unreadable hash never matches, not even an empty password.
bool BcryptCheck(const QString &password, const QString &hash);

// Compares two byte strings in time independent of where they differ.
bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace util
