/*
 * Converts an SMTP password between clear text and the Base64 text exchanged with the server. Both
 * directions take the same path: check the vector set by the constructor, derive a 32-byte key
 * with deriveKey, then run one cipher update and one final step. The clear text is the password
 * behind a 16-character prefix, which encryption adds and decryption cuts off. Code page,
 * iteration count and prefix length are part of the format, so a change to one of them makes
 * existing texts unreadable.
 */
#include "core/rest/passwordcipher.h"

#include <QDir>
#include <QTextCodec>
#include <memory>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/util/secrets.h"

namespace rest {

namespace {

// The key and salt travel as bytes of the Windows code page 1252 (the server's side derives
// its key from them): "€" is 0x80, "„" 0x84; a character outside the code page becomes "?".
QByteArray ansiBytes(const QString &text)
{
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1252");
    // Without the ConvertInvalidToNull flag the codec writes "?" for an unmappable character and
    // not a null byte, which would give a different key.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text.constData(), int(text.size()), &state);
}

// Frees the context on every return path, the early failures included.
struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

} // namespace

QString SmtpPasswordIV()
{
    // The util:: qualifier is essential: without it the function would call itself.
    return util::SmtpPasswordIV();
}

TChilkatHandler::TChilkatHandler(const QString &ivHex)
{
    // 32 hexadecimal digits give 16 bytes. fromHex() skips characters that are not hexadecimal, so
    // a mistyped vector shows up as a wrong size, which both directions check before use.
    m_iv = QByteArray::fromHex((ivHex.isEmpty() ? SmtpPasswordIV() : ivHex).toLatin1());
}

bool TChilkatHandler::deriveKey(const QString &key, const QString &salt, QByteArray &out)
{
    const QByteArray password = ansiBytes(key);
    const QByteArray saltBytes = ansiBytes(salt);
    out.resize(32);
    return PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                             reinterpret_cast<const unsigned char *>(saltBytes.constData()),
                             int(saltBytes.size()), kIterations, EVP_sha256(), 32,
                             reinterpret_cast<unsigned char *>(out.data())) == 1;
}

bool TChilkatHandler::DecryptString(const QString &key, const QString &salt, const QString &encrypted,
                                    QString &decrypted)
{
    // OpenSSL takes the vector as a bare pointer and reads 16 bytes from it, so a shorter one must
    // not get that far.
    if (m_iv.size() != 16) {
        FErrorMessages << QStringLiteral(
            "Der Initialisierungsvektor für SMTP-Kennwörter fehlt in den Einstellungen.");
        return false;
    }
    QByteArray aesKey;
    if (!deriveKey(key, salt, aesKey))
        return false;
    const QByteArray input = QByteArray::fromBase64(encrypted.toLatin1());
    // Padded CBC output is never empty and always a multiple of the 16-byte block.
    if (input.isEmpty() || input.size() % 16 != 0)
        return false;

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    // One block more than the input, the room OpenSSL asks for in a decrypting update.
    QByteArray plain(input.size() + 16, Qt::Uninitialized);
    int len1 = 0;
    int len2 = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(input.constData());
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(aesKey.constData()),
                           reinterpret_cast<const unsigned char *>(m_iv.constData())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &len1, in, int(input.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + len1, &len2) != 1)
        return false; // wrong key or damaged text: the caller keeps its old value
    // A six-letter ASCII password was encrypted as 16 + 6 = 22 bytes, padded to 32. The update
    // returns 16 bytes and holds back the last block, the final step returns 6, and mid(16) leaves
    // the password.
    plain.resize(len1 + len2);
    // The first 16 characters are a random prefix of the server's, not part of the password.
    decrypted = QString::fromUtf8(plain).mid(16);
    return true;
}

// A given 16-byte prefix makes the result repeatable. Otherwise the prefix is random, so that
// equal passwords give different texts in spite of the fixed vector.
bool TChilkatHandler::EncryptString(const QString &key, const QString &salt, const QString &plain,
                                    QString &encrypted, const QByteArray &prefix16)
{
    if (m_iv.size() != 16)
        return false;
    QByteArray aesKey;
    if (!deriveKey(key, salt, aesKey))
        return false;
    QByteArray prefix = prefix16;
    if (prefix.size() != 16) {
        // ASCII characters only: DecryptString drops 16 characters after decoding UTF-8, so each
        // must take one byte. The -1 below leaves out the string's closing null.
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        unsigned char random[16];
        if (RAND_bytes(random, sizeof random) != 1)
            return false;
        prefix.resize(16);
        for (int i = 0; i < 16; ++i)
            prefix[i] = alphabet[random[i] % (sizeof alphabet - 1)];
    }
    const QByteArray input = prefix + plain.toUtf8();
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    // Padding adds 1 to 16 bytes: 22 bytes become 32, and 32 become 48, which just fills this
    // buffer.
    QByteArray out(input.size() + 16, Qt::Uninitialized);
    int len1 = 0;
    int len2 = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(aesKey.constData()),
                           reinterpret_cast<const unsigned char *>(m_iv.constData())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char *>(input.constData()),
                          int(input.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), o + len1, &len2) != 1)
        return false;
    out.resize(len1 + len2);
    encrypted = QString::fromLatin1(out.toBase64());
    return true;
}

} // namespace rest
