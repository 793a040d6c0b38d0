/*
 * Makes sure that a folder holds a TLS key and a matching self-signed certificate for the loopback
 * address. ensureTlsFiles keeps an existing pair if the certificate is a leaf; otherwise it
 * generates an RSA key, fills in a certificate, signs it with that key, turns both into PEM in
 * memory and writes them out. The order is fixed: the public key goes in before the extensions,
 * and the signature comes after everything it covers. OpenSSL objects are held in unique_ptr
 * aliases, so the early returns free them.
 */
#include "server/tlscertificate.h"

#include <QDir>
#include <QFile>
#include <memory>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "server/privatefiles.h"

namespace ovrak {

namespace {

// The free function is part of the type, so the deleter holds no state and needs no argument when
// a pointer is made.
template <typename T, void (*F)(T *)> struct Deleter
{
    void operator()(T *p) const { F(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    // data points into memory owned by the BIO; the QByteArray takes a copy that outlives it.
    return QByteArray(data, int(len));
}

bool addExtension(X509 *cert, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as issuer and as subject because it signs itself. The "hash" value
    // is computed from its public key, which must therefore be set already.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    // X509_add_ext stores a copy, so ext is still freed here; -1 appends it at the end.
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// False also for a CA certificate, as earlier versions made it: it is made anew.
bool isLeafCertificate(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pem = f.readAll();
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    // Content that is not a readable certificate leaves cert null and gives false as well, so it
    // is replaced.
    return cert && X509_check_ca(cert.get()) == 0;
}

} // namespace

bool ensureTlsFiles(const QString &folder, TlsFiles &files, QString *error)
{
    files.certificate = QDir(folder).filePath(QStringLiteral("server.crt"));
    files.key = QDir(folder).filePath(QStringLiteral("server.key"));
    // If one file is missing both are made anew, since a certificate fits only the key it was made
    // for.
    if (QFile::exists(files.certificate) && QFile::exists(files.key) && isLeafCertificate(files.certificate))
        return true;
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!makePrivateFolder(folder))
        return fail(QStringLiteral("Ordner %1 kann nicht angelegt werden").arg(folder));

    PKeyPtr key(EVP_RSA_gen(2048));
    if (!key)
        return fail(QStringLiteral("Schlüssel kann nicht erzeugt werden"));

    X509Ptr cert(X509_new());
    // The field counts from zero: 2 means X.509 version 3, the version that has extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the number within 16 bytes when encoded as a signed integer: 0xc5
    // in front becomes 0x45.
    serial[0] &= 0x7f;
    BIGNUM *bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Valid from an hour ago, so a clock that runs slightly behind still accepts it, and for 3650
    // days from now. That is 315360000 seconds, which also fits a 32-bit long.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 3650);
    X509_set_pubkey(cert.get(), key.get());
    // Points into the certificate, which keeps ownership, so it is not freed here.
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("ovrak-server"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    // A leaf for this machine's addresses only, not a CA: what a client trusts in it cannot vouch
    // for any other certificate. Without a key-usage list, so that it still counts as self-signed.
    if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !addExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
        !addExtension(cert.get(), NID_subject_key_identifier, "hash") ||
        !addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"))
        return fail(QStringLiteral("Zertifikatserweiterungen können nicht gesetzt werden"));
    // Nothing in the certificate may change after this, or the signature would no longer match.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return fail(QStringLiteral("Zertifikat kann nicht signiert werden"));

    BioPtr keyBio(BIO_new(BIO_s_mem()));
    BioPtr certBio(BIO_new(BIO_s_mem()));
    // No cipher is given, so the key's PEM text is not encrypted and its protection rests on the
    // file's modes.
    if (!PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
        !PEM_write_bio_X509(certBio.get(), cert.get()))
        return fail(QStringLiteral("Schlüssel oder Zertifikat kann nicht geschrieben werden"));
    // The certificate is public by nature: every client reads it.
    if (!writePrivateFile(files.key, bioBytes(keyBio.get())) ||
        !writeFileWithMode(files.certificate, bioBytes(certBio.get()), 0644))
        return fail(QStringLiteral("Schlüssel oder Zertifikat kann nicht gespeichert werden"));
    return true;
}

} // namespace ovrak
