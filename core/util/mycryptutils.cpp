/*
 * Encrypts and decrypts byte arrays and whole files with AES-256 in CFB mode under a key derived
 * from a password. The encrypted form is the 16-byte initialisation vector followed by the padded
 * data. The file functions read the input completely, call the in-memory functions and write the
 * result through schreiben. Functions return false on failure, and many failures leave a text in
 * one shared string that ErrorMsg returns.
 */
#include "core/util/mycryptutils.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/util/ansitextfile.h"

namespace util {

namespace {

constexpr int kBlock = 16;
constexpr qint64 kPiece = 32LL * 1024 * 1024; // files are read in pieces of at most this size

// One text for the whole process, shared by all callers; a later call replaces or clears it.
QString &letzteMeldung()
{
    static QString text;
    return text;
}

// Returns false so that a caller can store the message and fail in a single return statement.
bool fehler(const QString &text)
{
    letzteMeldung() = text;
    return false;
}

// The key must not outlive its use.
struct Schluessel
{
    QByteArray bytes;
    explicit Schluessel(const QString &password) : bytes(TMyCryptUtils::DeriveKey(password)) {}
    ~Schluessel() { OPENSSL_cleanse(bytes.data(), size_t(bytes.size())); }
};

// AES-256-CFB128 over data whose length the caller has made right; EVP's own padding stays off.
bool cfb(bool verschluesseln, const QByteArray &key, const QByteArray &iv, const QByteArray &in,
         QByteArray &out)
{
    // The smart pointer frees the context on each way out, including the error return.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    // OpenSSL may ask for up to one block more than the input; the surplus is cut off at the end.
    out.resize(in.size() + kBlock);
    int n = 0, rest = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
    // The tests run in order and stop at the first failure, so a null context is never used. The
    // key must have 32 bytes and the vector 16, as OpenSSL reads them without knowing their
    // lengths.
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cfb128(), nullptr, k, v, verschluesseln ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &n,
                         reinterpret_cast<const unsigned char *>(in.constData()), int(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + n, &rest) != 1) {
        out.clear();
        return fehler(QStringLiteral("Die Verschlüsselungsbibliothek meldet einen Fehler."));
    }
    out.resize(n + rest);
    return true;
}

// Reads the whole file into memory. An empty file succeeds with empty content; an error in the
// middle returns false, so the caller must then ignore what inhalt holds.
bool lesen(const QString &name, QByteArray &inhalt)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    inhalt.clear();
    while (!f.atEnd()) {
        const QByteArray stueck = f.read(kPiece);
        if (stueck.isEmpty() && f.error() != QFileDevice::NoError)
            return false;
        inhalt += stueck;
    }
    return f.error() == QFileDevice::NoError;
}

// Written under a temporary name and renamed into place: a failure leaves no half file.
bool schreiben(const QString &name, const QByteArray &inhalt)
{
    QSaveFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(inhalt) == inhalt.size() && f.commit();
}

} // namespace

// Passwords under 256 bytes are filled up to 256 with bytes whose value is the password length,
// then hashed: 3 characters are followed by 253 bytes of value 3. Longer ones are hashed as they
// are. Changing the conversion, the fill or the hash yields other keys, and existing files could
// no longer be decrypted.
QByteArray TMyCryptUtils::DeriveKey(const QString &password)
{
    QByteArray p = toWindows1252(password);
    QByteArray puffer = p;
    if (p.size() < 256) {
        puffer = QByteArray(256, char(p.size()));
        std::copy(p.cbegin(), p.cend(), puffer.begin());
    }
    const QByteArray key = QCryptographicHash::hash(puffer, QCryptographicHash::Sha256);
    // Both buffers hold the password and are wiped before their memory is released.
    OPENSSL_cleanse(p.data(), size_t(p.size()));
    OPENSSL_cleanse(puffer.data(), size_t(puffer.size()));
    return key;
}

bool TMyCryptUtils::EncryptAES256WithIV(const QByteArray &plain, const QString &password,
                                        const QByteArray &iv, QByteArray &cipher)
{
    letzteMeldung().clear();
    cipher.clear();
    if (iv.size() != kBlock)
        return fehler(QStringLiteral("Der Initialisierungsvektor muss 16 Bytes lang sein."));
    // Between 1 and 16 bytes are added, never 0, so that decryption can read the pad length from
    // the last byte: 20 bytes get 12 more, 16 bytes get 16 more.
    const int pad = kBlock - int(plain.size() % kBlock);
    QByteArray daten = plain;
    daten.append(pad, char(pad));
    const Schluessel key(password);
    QByteArray verschluesselt;
    const bool ok = cfb(true, key.bytes, iv, daten, verschluesselt);
    // Wiped before the result is looked at, so a failure clears it too. The append gave daten its
    // own memory, and the caller's plain stays intact.
    OPENSSL_cleanse(daten.data(), size_t(daten.size()));
    if (!ok)
        return false;
    // The vector goes in front because decryption needs the same one: 20 bytes of plain text end
    // up as 48 bytes.
    cipher = iv + verschluesselt;
    return true;
}

bool TMyCryptUtils::EncryptAES256(const QByteArray &plain, const QString &password, QByteArray &cipher)
{
    // A fresh random vector for each call makes equal contents encrypt to different results.
    QByteArray iv(kBlock, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), kBlock) != 1) {
        cipher.clear();
        return fehler(QStringLiteral("Es stehen keine Zufallszahlen für die Verschlüsselung zur Verfügung."));
    }
    return EncryptAES256WithIV(plain, password, iv, cipher);
}

bool TMyCryptUtils::DecryptAES256(const QByteArray &cipher, const QString &password, QByteArray &plain)
{
    letzteMeldung().clear();
    plain.clear();
    // The smallest valid input is one block of vector and one of data, since even empty content
    // carries a full block of padding. This also guarantees that daten is not empty when its last
    // byte is read.
    if (cipher.size() < 2 * kBlock || cipher.size() % kBlock != 0)
        return fehler(QStringLiteral("Die verschlüsselte Datei ist beschädigt (%1 Bytes; erwartet wird ein "
                                     "Vielfaches von 16, mindestens 32).")
                          .arg(cipher.size()));
    const Schluessel key(password);
    QByteArray daten;
    if (!cfb(false, key.bytes, cipher.left(kBlock), cipher.mid(kBlock), daten))
        return false;
    // PKCS#7, strictly: 1 to 16 bytes, all of the same value.
    const int pad = static_cast<unsigned char>(daten.back());
    bool gueltig = pad >= 1 && pad <= kBlock;
    // Counts back from the end; pad is at most 16 and daten has at least 16 bytes, so the index
    // stays in range.
    for (int i = 1; gueltig && i <= pad; ++i)
        gueltig = static_cast<unsigned char>(daten.at(daten.size() - i)) == pad;
    if (!gueltig) {
        OPENSSL_cleanse(daten.data(), size_t(daten.size()));
        return fehler(QStringLiteral(
            "Die Datei kann nicht entschlüsselt werden: das Kennwort ist falsch oder die Datei beschädigt."));
    }
    daten.chop(pad);
    // Assigned only after the padding has passed, so plain stays empty on failure.
    plain = daten;
    return true;
}

bool TMyCryptUtils::EncryptFileAES256(const QString &plainFile, const QString &cipherFile,
                                      const QString &password)
{
    letzteMeldung().clear();
    QByteArray plain;
    // An unreadable plain file is a failure, not empty content.
    if (!lesen(plainFile, plain))
        return fehler(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(plainFile));
    QByteArray cipher;
    const bool ok = EncryptAES256(plain, password, cipher);
    // Wiped on success and failure alike, before the result is examined.
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    if (!ok)
        return false;
    return schreiben(cipherFile, cipher);
}

bool TMyCryptUtils::DecryptFileAES256(const QString &cipherFile, const QString &plainFile,
                                      const QString &password)
{
    letzteMeldung().clear();
    QByteArray cipher;
    if (!lesen(cipherFile, cipher))
        return fehler(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(cipherFile));
    QByteArray plain;
    // Nothing has been written up to here, so a wrong password leaves an existing plainFile as it
    // was.
    if (!DecryptAES256(cipher, password, plain))
        return false;
    const bool ok = schreiben(plainFile, plain);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return ok;
}

// The encrypt and decrypt functions clear the text when they start, so it has to be fetched before
// the next call.
QString TMyCryptUtils::ErrorMsg()
{
    return letzteMeldung();
}

} // namespace util
