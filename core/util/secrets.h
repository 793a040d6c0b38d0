#pragma once

// The installation's secrets: the default passphrase of the string cipher and the passwords of
// the system's own database files. They come from section "Secrets" of ADMIN.INI beside the
// program, else from secrets.ini installed beside the program (readable by its owner only).
// Never log or show them. A missing or empty secret is empty: nothing is enciphered or
// deciphered with it, and a warning names the key.

#include <QString>

namespace util {

// Passphrase of EncryptString/DecryptString when the caller passes none.
QString DefaultPassphrase();
// Access files of the form ".accdb", grade-module Access files, key of encrypted SQLite files.
QString DatabasePassword();
// Access grade-exchange files.
QString GradeFilePassword();
// Access files of the form ".mdb".
QString MdbPassword();
// Default password of encrypted zip archives, agreed with the side that reads them.
QString ArchivePassword();
// Initialisation vector (32 hex digits) of the SMTP passwords the administration server hands out.
QString SmtpPasswordIV();

// "Die Einstellung "<key>" fehlt ...": why a text of that secret cannot be deciphered.
QString MissingSecretMessage(const QString &key);

} // namespace util
