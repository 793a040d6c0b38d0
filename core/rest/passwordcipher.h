#pragma once

// Decrypts the SMTP password that the administration server hands out: PBKDF2-HMAC-SHA-256
// over the user's program password and login name, AES-256-CBC with PKCS#7 padding and the
// server's fixed initialisation vector. The fixed vector belongs to the server's format and
// is used for this one decryption only.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rest {

class TChilkatHandler
{
public:
    static constexpr int kIterations = 65536;

    // ivHex: 32 hexadecimal digits, the vector with which the server encrypts.
    explicit TChilkatHandler(const QString &ivHex = QString());

    // False (and `decrypted` untouched) when the text does not decrypt with the derived key.
    bool DecryptString(const QString &key, const QString &salt, const QString &encrypted, QString &decrypted);
    // The server's side of the same format; used by our server and by tests.
    bool EncryptString(const QString &key, const QString &salt, const QString &plain, QString &encrypted,
                       const QByteArray &prefix16 = QByteArray());

    QStringList FErrorMessages;

private:
    QByteArray m_iv;
    bool deriveKey(const QString &key, const QString &salt, QByteArray &out);
};

// The vector from the installation's settings (section "Secrets", key "SmtpPasswordIV").
QString SmtpPasswordIV();

} // namespace rest
