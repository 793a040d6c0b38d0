/*
 * Enciphers short texts with a key derived from a passphrase and a seed, and reads them back.
 * EncryptString draws the seed and encryptWithSeed packs seed, enciphered text and check value
 * into Base64. DecryptString splits that again and tries the hash variants until the check value
 * fits. BlockCipher carries a feedback register from call to call, so one object serves one text
 * in one direction, and checkValue comes after the whole text. Layout, key derivation and chaining
 * together form the stored format; changing any of them makes existing texts unreadable.
 */
#include "core/util/stringcipher.h"

#include <QtEndian>
#include <cstring>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/util/secrets.h"
#include "core/util/stringcipherinternal.h"

namespace util {

namespace {

constexpr int blockSize = 16;
constexpr int seedSize = 16;
constexpr int keySize = 32;
const QString failedText = QStringLiteral("???");

// Bytes that held key material or plain text are wiped when they go.
struct Wiped : QByteArray
{
    using QByteArray::QByteArray;
    // Shares the buffer with the source. The source should be gone by the time this object is
    // destroyed, as a returned temporary is; otherwise data() in the destructor detaches and only
    // a copy is wiped.
    Wiped(const QByteArray &other) : QByteArray(other) {}
    ~Wiped()
    {
        if (!isEmpty())
            OPENSSL_cleanse(data(), size());
    }
};

// Two bytes per UTF-16 unit, without a byte-order mark: "Aä" becomes 41 00 E4 00.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}

// Halving the size would drop an odd last byte; decryptWith turns such lengths away beforehand.
QString fromUtf16le(const QByteArray &bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

void appendBE32(QByteArray &out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

struct CtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// AES-256 on single blocks and the chaining of the original cipher library's "CBCx" mode:
// CBC over the full blocks, CFB-8 over the tail, then the feedback register enciphered once
// as check value. The IV is the block of 0xFF bytes enciphered once.
class BlockCipher
{
public:
    // Both directions are set up because deciphering needs both: the inverse cipher for full
    // blocks, the forward one for the start value, the tail and the check value. Padding is off so
    // that 16 bytes in give exactly 16 bytes out. A failed setup is not thrown but kept in m_ok,
    // which the caller has to query.
    explicit BlockCipher(const QByteArray &key) : m_enc(EVP_CIPHER_CTX_new()), m_dec(EVP_CIPHER_CTX_new())
    {
        const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
        m_ok = m_enc && m_dec && key.size() == keySize &&
               EVP_EncryptInit_ex(m_enc.get(), EVP_aes_256_ecb(), nullptr, k, nullptr) == 1 &&
               EVP_DecryptInit_ex(m_dec.get(), EVP_aes_256_ecb(), nullptr, k, nullptr) == 1 &&
               EVP_CIPHER_CTX_set_padding(m_enc.get(), 0) == 1 &&
               EVP_CIPHER_CTX_set_padding(m_dec.get(), 0) == 1;
        unsigned char filler[blockSize];
        std::memset(filler, 0xFF, blockSize);
        encryptBlock(filler, m_feedback);
    }

    bool ok() const { return m_ok; }

    QByteArray encipher(const QByteArray &plain)
    {
        QByteArray out(plain.size(), Qt::Uninitialized);
        const auto *in = reinterpret_cast<const unsigned char *>(plain.constData());
        auto *o = reinterpret_cast<unsigned char *>(out.data());
        // Ten characters are 20 bytes: 16 go through the block loop and the last 4 through the
        // tail loop. The output is as long as the input, so no padding needs storing.
        const qsizetype full = plain.size() - plain.size() % blockSize;
        for (qsizetype pos = 0; pos < full; pos += blockSize) {
            unsigned char x[blockSize];
            for (int i = 0; i < blockSize; ++i)
                x[i] = in[pos + i] ^ m_feedback[i];
            encryptBlock(x, o + pos);
            std::memcpy(m_feedback, o + pos, blockSize);
        }
        for (qsizetype pos = full; pos < plain.size(); ++pos) {
            o[pos] = in[pos] ^ tailKeyByte();
            shiftIn(o[pos]);
        }
        return out;
    }

    Wiped decipher(const QByteArray &cipher)
    {
        Wiped out(cipher.size(), Qt::Uninitialized);
        const auto *in = reinterpret_cast<const unsigned char *>(cipher.constData());
        auto *o = reinterpret_cast<unsigned char *>(out.data());
        const qsizetype full = cipher.size() - cipher.size() % blockSize;
        for (qsizetype pos = 0; pos < full; pos += blockSize) {
            decryptBlock(in + pos, o + pos);
            for (int i = 0; i < blockSize; ++i)
                o[pos + i] ^= m_feedback[i];
            // The register takes the cipher bytes, just as in encipher, so both directions end
            // with the same register and hence the same check value. It may only be replaced after
            // the XOR, which still needs the previous block.
            std::memcpy(m_feedback, in + pos, blockSize);
        }
        for (qsizetype pos = full; pos < cipher.size(); ++pos) {
            o[pos] = in[pos] ^ tailKeyByte();
            shiftIn(in[pos]);
        }
        return out;
    }

    // Leaves the register unchanged. For an empty text it enciphers the start value once more, so
    // even that yields a check value.
    QByteArray checkValue()
    {
        QByteArray mac(blockSize, Qt::Uninitialized);
        encryptBlock(m_feedback, reinterpret_cast<unsigned char *>(mac.data()));
        return mac;
    }

private:
    void encryptBlock(const unsigned char *in, unsigned char *out)
    {
        int len = 0;
        // A failure is sticky: after the first one no further block is processed and the output
        // buffers keep what they held. Results count only if ok() is still true at the end.
        if (!m_ok || EVP_EncryptUpdate(m_enc.get(), out, &len, in, blockSize) != 1)
            m_ok = false;
    }
    void decryptBlock(const unsigned char *in, unsigned char *out)
    {
        int len = 0;
        if (!m_ok || EVP_DecryptUpdate(m_dec.get(), out, &len, in, blockSize) != 1)
            m_ok = false;
    }
    // Enciphers the whole register for a single byte and uses only the first one. Both directions
    // use the forward cipher here, since XOR with the same byte undoes itself.
    unsigned char tailKeyByte()
    {
        unsigned char k[blockSize];
        encryptBlock(m_feedback, k);
        return k[0];
    }
    // Drops the oldest byte and appends the newest cipher byte, never the plain one; otherwise the
    // two directions would drift apart.
    void shiftIn(unsigned char cipherByte)
    {
        std::memmove(m_feedback, m_feedback + 1, blockSize - 1);
        m_feedback[blockSize - 1] = cipherByte;
    }

    CtxPtr m_enc;
    CtxPtr m_dec;
    bool m_ok = false;
    unsigned char m_feedback[blockSize] = {};
};

QString passphraseOrDefault(const QString &passphrase)
{
    return passphrase.isEmpty() ? DefaultPassphrase() : passphrase;
}

} // namespace

namespace cipher {

QByteArray deriveKey(Whirlpool::Variant variant, const QString &passphrase, const QByteArray &seed)
{
    // One hash per key byte over the counter, the bytes so far, index 1, seed and passphrase,
    // folded to one byte by XOR.
    const Wiped data = utf16le(passphrase);
    QByteArray key;
    // Key bytes are made strictly in order, as each hash includes the ones before it. In round i =
    // 2 the input is 00000002, two key bytes, 00000001, the seed length (00000010 for 16 bytes),
    // the seed, the passphrase length in bytes and the passphrase.
    for (quint32 i = 0; i < keySize; ++i) {
        Wiped input;
        appendBE32(input, i);
        input.append(key);
        appendBE32(input, 1);
        appendBE32(input, static_cast<quint32>(seed.size()));
        input.append(seed);
        appendBE32(input, static_cast<quint32>(data.size()));
        input.append(data);
        const Wiped digest = Whirlpool::hash(variant, input);
        unsigned char folded = 0;
        for (char c : digest)
            folded ^= static_cast<unsigned char>(c);
        key.append(static_cast<char>(folded));
    }
    return key;
}

QString encryptWithSeed(Whirlpool::Variant variant, const QString &plainText, const QString &passphrase,
                        const QByteArray &seed)
{
    const Wiped key = deriveKey(variant, passphrase, seed);
    BlockCipher cipher(key);
    const Wiped plain = utf16le(plainText);
    // Five characters give 16 + 10 + 16 = 42 bytes, or 56 Base64 characters; an empty text still
    // gives 32 bytes.
    QByteArray out = seed;
    out.append(cipher.encipher(plain));
    out.append(cipher.checkValue());
    // Asked last, so that it covers the setup, every block and the check value.
    if (!cipher.ok())
        return {};
    return QString::fromLatin1(out.toBase64());
}

QString decryptWith(Whirlpool::Variant variant, const QString &cipherText, const QString &passphrase,
                    bool *ok)
{
    *ok = false;
    const QByteArray bytes = QByteArray::fromBase64(cipherText.trimmed().toLatin1());
    // At least seed and check value must be present, 32 bytes, and what lies between must be whole
    // UTF-16 units, so 33 bytes are refused. fromBase64 skips invalid characters instead of
    // failing, so damaged input is only noticed here or at the check value.
    if (bytes.size() < seedSize + blockSize || (bytes.size() - seedSize - blockSize) % 2 != 0)
        return {};
    const QByteArray seed = bytes.left(seedSize);
    const QByteArray mac = bytes.right(blockSize);
    const QByteArray data = bytes.mid(seedSize, bytes.size() - seedSize - blockSize);
    const Wiped key = deriveKey(variant, passphrase, seed);
    BlockCipher cipher(key);
    const Wiped plain = cipher.decipher(data);
    // Has to follow decipher, which brings the register to its final state.
    const QByteArray check = cipher.checkValue();
    if (!cipher.ok() || CRYPTO_memcmp(check.constData(), mac.constData(), blockSize) != 0)
        return {};
    *ok = true;
    return fromUtf16le(plain);
}

} // namespace cipher

QString EncryptString(const QString &plainText, const QString &passphrase)
{
    // Without a passphrase (none set for the installation) nothing is enciphered.
    const QString pass = passphraseOrDefault(passphrase);
    if (pass.isEmpty())
        return {};
    QByteArray seed(seedSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(seed.data()), seedSize) != 1)
        return {};
    return cipher::encryptWithSeed(Whirlpool::Variant::Whirlpool0, plainText, pass, seed);
}

QString DecryptString(const QString &cipherText, const QString &passphrase)
{
    // Older installations derived the key with other Whirlpool versions; the check value tells which.
    const QString pass = passphraseOrDefault(passphrase);
    if (pass.isEmpty())
        return failedText;
    // Starts with the variant EncryptString uses, so newly written texts need one attempt. Each
    // further attempt derives a new key.
    for (auto variant :
         {Whirlpool::Variant::Whirlpool0, Whirlpool::Variant::WhirlpoolT, Whirlpool::Variant::Whirlpool}) {
        bool ok = false;
        const QString plain = cipher::decryptWith(variant, cipherText, pass, &ok);
        // Success is judged by ok and not by the text, because an enciphered empty string is a
        // valid result.
        if (ok)
            return plain;
    }
    return failedText;
}

} // namespace util
