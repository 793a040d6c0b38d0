#pragma once

// Password hashes of the server's accounts: the program's bcrypt hashes ("$2a$" form, cost 10).

#include <QString>

namespace ovrak {

// A new "$2a$10$..." hash of the password with a random salt; empty on failure.
QString hashPassword(const QString &password, int cost = 10);

// True when the password matches the bcrypt hash; an empty or unreadable hash never matches.
bool verifyPassword(const QString &password, const QString &hash);

// False with a message for a password that cannot be set: empty (unless allowed), with a NUL
// character, or longer than the 72 bytes bcrypt reads (the rest would be ignored without notice).
enum class EmptyPassword { Refused, Allowed };
bool acceptablePassword(const QString &password, QString *why = nullptr,
                        EmptyPassword empty = EmptyPassword::Refused);

// Compares two byte strings in time independent of where they differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace ovrak
