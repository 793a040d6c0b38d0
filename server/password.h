#pragma once

// Password hashes of the server's accounts: the program's bcrypt hashes ("$2a$" form, cost 10).

#include <QString>

namespace ovrak {

// A new "$2a$10$..." hash of the password with a random salt; empty on failure.
QString hashPassword(const QString &password, int cost = 10);

// True when the password matches the bcrypt hash; an empty or unreadable hash never matches, nor
// does a candidate that acceptablePassword() refuses (bcrypt would read only its first 72 bytes, up
// to a NUL), which costs the same work as a wrong one.
bool verifyPassword(const QString &password, const QString &hash);

// True only for a password checked successfully against this hash a short while ago: no hashing
// work, so it can be asked while further guesses are held back.
bool recentlyVerified(const QString &password, const QString &hash);

// The work of one failed check, for a name without a hash to check against: an unknown user
// answers no sooner than a wrong password.
void spendFailedCheck(const QString &password);

// Number of bcrypt checks run so far (tests see from it which checks a request cost).
quint64 passwordChecksRun();

// False with a message for a password that cannot be set: empty (unless allowed), with a NUL
// character, or longer than the 72 bytes bcrypt reads (the rest would be ignored without notice).
enum class EmptyPassword { Refused, Allowed };
bool acceptablePassword(const QString &password, QString *why = nullptr,
                        EmptyPassword empty = EmptyPassword::Refused);

// Compares two byte strings in time independent of where they differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace ovrak
