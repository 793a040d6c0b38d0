#pragma once

// Short secrets (passwords in connection files, parameters of external modules) stored as
// printable cipher text: Base64 of seed, enciphered UTF-16 text and check value. The format
// is shared with the Windows clients, so existing connection files stay readable.

#include <QString>

namespace util {

// A new random seed on every call. An empty passphrase means the installation's default;
// empty when the installation has none.
QString EncryptString(const QString &plainText, const QString &passphrase = {});
// "???" when the check value does not match (wrong passphrase, damaged or too short text) and
// when the installation has no default passphrase (never deciphered with an empty one).
QString DecryptString(const QString &cipherText, const QString &passphrase = {});

} // namespace util
