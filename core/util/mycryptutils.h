#pragma once

// Whole-file encryption of the grade-module exchange (".nm3" files): AES-256 in CFB mode with
// 128-bit feedback, PKCS#7 padding, a random 16-byte vector in front of the data, and the key
// the SHA-256 digest of the password's Windows-1252 bytes filled up to 256 bytes with their
// count. The outside grade module reads and writes the same files, so the format is fixed to
// the byte: no header, no salt, no length field.

#include <QByteArray>
#include <QString>

namespace util {

class TMyCryptUtils
{
public:
    TMyCryptUtils() = delete;

    // Writes the encrypted file from the plain one (through a temporary file renamed into
    // place); false when the plain file cannot be read or the target cannot be written.
    static bool EncryptFileAES256(const QString &plainFile, const QString &cipherFile,
                                  const QString &password);
    // Writes the plain file from the encrypted one; false for a file that is too short, not a
    // multiple of 16 bytes, or whose padding is wrong (often a wrong password).
    static bool DecryptFileAES256(const QString &cipherFile, const QString &plainFile,
                                  const QString &password);
    // The message of the last failure; empty after a success and when only the target could not
    // be written. It never holds the password.
    static QString ErrorMsg();

    // The same in memory: the grade import reads the returned files without a plain copy.
    static bool DecryptAES256(const QByteArray &cipher, const QString &password, QByteArray &plain);
    static bool EncryptAES256(const QByteArray &plain, const QString &password, QByteArray &cipher);
    // With a given vector instead of a random one, so that a file can be compared to the byte.
    static bool EncryptAES256WithIV(const QByteArray &plain, const QString &password, const QByteArray &iv,
                                    QByteArray &cipher);
    // The 32-byte key of a password.
    static QByteArray DeriveKey(const QString &password);
};

} // namespace util
