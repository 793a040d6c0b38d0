#pragma once

// The SMTP password of a user's mail account is kept encrypted with a key derived from the
// user's own program password and login name (the form the program decrypts). When either
// changes, the stored text must follow, or the password is dropped when it cannot be read.

#include <QString>

namespace db {
class Connection;
}

namespace ovrak {

// Re-encrypts a stored SMTP password for a new program password and/or login name. Without the
// old program password (an administrator changes another user's data) the stored password
// cannot be read and is removed. True when the table is consistent afterwards.
bool followSmtpPassword(db::Connection &c, int userId, const QString *oldPassword, const QString &oldLogin,
                        const QString &newPassword, const QString &newLogin);

// Removes everything the server keeps for a user besides the account rows: mail data, settings.
bool removeUserData(db::Connection &c, int userId);

} // namespace ovrak
