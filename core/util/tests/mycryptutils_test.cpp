// The grade-module file encryption: sizes, fresh vectors, the key rule, a file compared to the
// byte, the openssl command line as the outside reader and writer, and every refused file.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "core/util/mycryptutils.h"

using util::TMyCryptUtils;

namespace {

// A test value of our own, never the installation's password.
const QString kKennwort = QStringLiteral("Prüfung-ä1");

// An unreadable file gives the same empty result as an empty one, so a check that expects no
// content cannot tell the two apart.
QByteArray inhaltLesen(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed on return, so the bytes are on disk before the next call opens it. A failed
// ASSERT leaves only this helper, not the calling test.
void inhaltSchreiben(const QString &name, const QByteArray &inhalt)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(inhalt), inhalt.size());
}

// Plain AES-256-CFB128 without any padding: the raw material of damaged files.
QByteArray cfbRoh(const QByteArray &key, const QByteArray &iv, const QByteArray &daten)
{
    // OpenSSL is not told the lengths: for this cipher it reads 32 bytes of key and 16 of vector,
    // so the callers must pass at least that many.
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(daten.size() + 16, '\0');
    int n = 0, rest = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cfb128(), nullptr,
                       reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(iv.constData()));
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                      reinterpret_cast<const unsigned char *>(daten.constData()), int(daten.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &rest);
    EVP_CIPHER_CTX_free(ctx);
    // CFB gives as many bytes as it takes, so the spare block is cut off again. The vector goes in
    // front because that is where decryption looks for it.
    out.resize(n + rest);
    return iv + out;
}

// Each test gets a directory of its own, which is deleted with the fixture, so files of the same
// name do not meet across tests.
class CryptUtils : public testing::Test
{
protected:
    QString pfad(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(CryptUtils, SizesAndRoundTrip)
{
    struct Fall
    {
        int klartext, verschluesselt;
    };
    // A file is 16 bytes of vector plus the text padded to full blocks, with at least one pad
    // byte. So 15 bytes give 16 + 16 = 32, while 16 bytes need a whole extra block and give 16 +
    // 32 = 48; 100 bytes give 16 + 112 = 128.
    for (const Fall f : {Fall{0, 32}, Fall{1, 32}, Fall{15, 32}, Fall{16, 48}, Fall{100, 128}}) {
        SCOPED_TRACE(f.klartext);
        QByteArray plain;
        // Multiples of 7 cut to one byte include zero and values above 127, so code that treated
        // the content as text would be noticed.
        for (int i = 0; i < f.klartext; ++i)
            plain.append(char(i * 7));
        inhaltSchreiben(pfad("plain"), plain);
        ASSERT_TRUE(TMyCryptUtils::EncryptFileAES256(pfad("plain"), pfad("enc"), kKennwort))
            << TMyCryptUtils::ErrorMsg().toStdString();
        EXPECT_TRUE(TMyCryptUtils::ErrorMsg().isEmpty());
        EXPECT_EQ(inhaltLesen(pfad("enc")).size(), f.verschluesselt);
        ASSERT_TRUE(TMyCryptUtils::DecryptFileAES256(pfad("enc"), pfad("back"), kKennwort))
            << TMyCryptUtils::ErrorMsg().toStdString();
        EXPECT_EQ(inhaltLesen(pfad("back")), plain);
    }
}

// With one fixed vector, equal texts would give equal files and so show that they are equal. The
// first 16 bytes are the vector itself, and both files can be read because decryption takes it
// from there.
TEST_F(CryptUtils, EveryEncryptionTakesAFreshVector)
{
    inhaltSchreiben(pfad("plain"), QByteArrayLiteral("{\"Lehrer\":\"MEI\"}"));
    ASSERT_TRUE(TMyCryptUtils::EncryptFileAES256(pfad("plain"), pfad("a"), kKennwort));
    ASSERT_TRUE(TMyCryptUtils::EncryptFileAES256(pfad("plain"), pfad("b"), kKennwort));
    EXPECT_NE(inhaltLesen(pfad("a")), inhaltLesen(pfad("b")));
    EXPECT_NE(inhaltLesen(pfad("a")).left(16), inhaltLesen(pfad("b")).left(16));
    for (const char *name : {"a", "b"}) {
        ASSERT_TRUE(TMyCryptUtils::DecryptFileAES256(pfad(name), pfad("back"), kKennwort));
        EXPECT_EQ(inhaltLesen(pfad("back")), QByteArrayLiteral("{\"Lehrer\":\"MEI\"}"));
    }
}

TEST_F(CryptUtils, KeyRule)
{
    // expected digests: python3 hashlib.sha256 over the padded buffers
    struct Fall
    {
        QString kennwort;
        const char *sha256;
    };
    // The cases are an empty password, a short one and one with non-ASCII characters, where the
    // choice of text encoding would change the digest.
    const Fall faelle[] = {
        {QString(), "5341e6b2646979a70e57653007a1f310169421ec9bdd9f1a5648f75ade005af1"},
        {QStringLiteral("ab"), "7691b26407c424314a391a5c79c936660aebb314af9d3cf0a8ba0c7c643dea69"},
        {kKennwort, "4b7994700ed8a4c9baf465528c40eda7c76e29e74dc566c15204e719b35d6e89"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(TMyCryptUtils::DeriveKey(f.kennwort).toHex(), QByteArray(f.sha256))
            << f.kennwort.toStdString();
    // Two characters give the key of the 256-character text filled up with code 2, which is
    // hashed as it stands.
    QString lang = QStringLiteral("ab");
    // 2 + 254 characters make 256, the length up to which a password is filled.
    lang.append(QString(254, QChar(2)));
    EXPECT_EQ(TMyCryptUtils::DeriveKey(lang), TMyCryptUtils::DeriveKey(QStringLiteral("ab")));
    // The 257th character still changes the key, so a longer password is not cut down to 256.
    EXPECT_NE(TMyCryptUtils::DeriveKey(lang + QLatin1Char('x')), TMyCryptUtils::DeriveKey(lang));
}

// The vector is passed in because the file calls take a fresh one each time, which would leave no
// fixed bytes to compare. The text has 11 bytes and 5 pad bytes fill the block, so the result is
// 32 bytes and its first 16 are the vector.
TEST_F(CryptUtils, GoldenFileFromAFixedVector)
{
    QByteArray iv;
    for (int i = 0; i < 16; ++i)
        iv.append(char(i));
    QByteArray cipher;
    ASSERT_TRUE(TMyCryptUtils::EncryptAES256WithIV(QByteArrayLiteral("Notenmodul\n"), kKennwort, iv, cipher));
    // made once with `openssl enc -aes-256-cfb -nopad` over the text and its five pad bytes
    EXPECT_EQ(cipher.toHex(), QByteArray("000102030405060708090a0b0c0d0e0f70ea45e384dd02c1260c1197113ba8e5"));
    QByteArray plain;
    ASSERT_TRUE(TMyCryptUtils::DecryptAES256(cipher, kKennwort, plain));
    EXPECT_EQ(plain, QByteArrayLiteral("Notenmodul\n"));
}

TEST_F(CryptUtils, TheOpensslCommandLineReadsAndWritesTheFormat)
{
    // The command is not present on every machine, and its absence must not count as a failure.
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "no openssl command";
    // The finished key is handed over as hex digits, so this test covers the cipher, the padding
    // and the file layout; the key rule has its own test.
    const QByteArray key = TMyCryptUtils::DeriveKey(kKennwort).toHex();
    const QByteArray text = QByteArrayLiteral("Fach;Note\nD;2-\nM;1+\n");
    // ours -> openssl: plain text and the padding
    inhaltSchreiben(pfad("plain"), text);
    ASSERT_TRUE(TMyCryptUtils::EncryptFileAES256(pfad("plain"), pfad("enc"), kKennwort));
    // The command expects the vector as an argument and not in its input, so the file is split:
    // the first 16 bytes go to -iv, the rest into the body file.
    const QByteArray datei = inhaltLesen(pfad("enc"));
    inhaltSchreiben(pfad("body"), datei.mid(16));
    QProcess p;
    p.start(openssl,
            {QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-cfb"),
             QStringLiteral("-nopad"), QStringLiteral("-K"), QString::fromLatin1(key), QStringLiteral("-iv"),
             QString::fromLatin1(datei.left(16).toHex()), QStringLiteral("-in"), pfad("body")});
    ASSERT_TRUE(p.waitForFinished(10000));
    // The text has 20 bytes, which leaves 4 in the last block, so 12 bytes of value 12 are added.
    // For a multiple of 16 the formula gives 16, not 0, so there is always a pad byte to read.
    const int pad = 16 - int(text.size() % 16);
    EXPECT_EQ(p.readAllStandardOutput(), text + QByteArray(pad, char(pad)));
    // openssl -> ours: padding added by the test, the vector put in front
    const QByteArray iv = QByteArray::fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
    inhaltSchreiben(pfad("padded"), text + QByteArray(pad, char(pad)));
    QProcess e;
    e.start(openssl,
            {QStringLiteral("enc"), QStringLiteral("-e"), QStringLiteral("-aes-256-cfb"),
             QStringLiteral("-nopad"), QStringLiteral("-K"), QString::fromLatin1(key), QStringLiteral("-iv"),
             QString::fromLatin1(iv.toHex()), QStringLiteral("-in"), pfad("padded")});
    ASSERT_TRUE(e.waitForFinished(10000));
    inhaltSchreiben(pfad("fremd"), iv + e.readAllStandardOutput());
    ASSERT_TRUE(TMyCryptUtils::DecryptFileAES256(pfad("fremd"), pfad("back"), kKennwort))
        << TMyCryptUtils::ErrorMsg().toStdString();
    EXPECT_EQ(inhaltLesen(pfad("back")), text);
}

TEST_F(CryptUtils, RefusedFiles)
{
    const QByteArray key = TMyCryptUtils::DeriveKey(kKennwort);
    const QByteArray iv(16, '\x11');
    const QByteArray block = QByteArrayLiteral("0123456789abcdef");
    struct Fall
    {
        const char *was;
        QByteArray datei;
        QString kennwort;
    };
    QByteArray richtig;
    ASSERT_TRUE(TMyCryptUtils::EncryptAES256WithIV(block + block, kKennwort, iv, richtig));
    // The block loses 3 bytes and gains 2, 3, 3. The last byte announces three pad bytes, but the
    // first of them does not have that value, so checking the last byte alone would not be enough.
    QByteArray ungleich = block;
    ungleich.chop(3);
    ungleich += QByteArrayLiteral("\x02\x03\x03");
    // A file needs the vector and at least one block, which rules out 16 bytes, and 33 is no
    // multiple of 16. Pad values 0 and 17 lie just outside the valid range of 1 to 16.
    const Fall faelle[] = {
        {"16 bytes", QByteArray(16, 'x'), kKennwort},
        {"33 bytes", QByteArray(33, 'x'), kKennwort},
        {"pad 0", cfbRoh(key, iv, block.left(15) + QByteArray(1, '\0')), kKennwort},
        {"pad 17", cfbRoh(key, iv, block.left(15) + QByteArray(1, char(17))), kKennwort},
        {"unequal pad bytes", cfbRoh(key, iv, ungleich), kKennwort},
        {"wrong password", richtig, QStringLiteral("anderes Kennwort")},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        inhaltSchreiben(pfad("enc"), f.datei);
        // A file left over from an earlier round would make the check for a missing output fail.
        QFile::remove(pfad("back"));
        const bool ok = TMyCryptUtils::DecryptFileAES256(pfad("enc"), pfad("back"), f.kennwort);
        // The format holds no checksum, only the padding. A wrong key gives what look like random
        // bytes, and about one time in 256 the last of them is 1, which is valid padding.
        if (ok) {
            // a wrong password may pass the padding by chance: then the bytes differ
            EXPECT_EQ(QByteArray(f.was), QByteArray("wrong password"));
            EXPECT_NE(inhaltLesen(pfad("back")), block + block);
            continue;
        }
        // A refused file must leave no output behind, and the message must give a reason without
        // repeating the password.
        EXPECT_FALSE(QFile::exists(pfad("back")));
        EXPECT_FALSE(TMyCryptUtils::ErrorMsg().isEmpty());
        EXPECT_FALSE(TMyCryptUtils::ErrorMsg().contains(f.kennwort));
    }
    // the same file with the right password
    inhaltSchreiben(pfad("enc"), richtig);
    ASSERT_TRUE(TMyCryptUtils::DecryptFileAES256(pfad("enc"), pfad("back"), kKennwort));
    EXPECT_EQ(inhaltLesen(pfad("back")), block + block);
    // Refused files came before this call, so a success has to clear the message they left.
    EXPECT_TRUE(TMyCryptUtils::ErrorMsg().isEmpty());

    // An unreadable plain file is a failure, and nothing is written.
    EXPECT_FALSE(TMyCryptUtils::EncryptFileAES256(pfad("fehlt"), pfad("neu"), kKennwort));
    EXPECT_FALSE(QFile::exists(pfad("neu")));
    EXPECT_TRUE(TMyCryptUtils::ErrorMsg().contains(QStringLiteral("kann nicht gelesen werden")));
    EXPECT_FALSE(TMyCryptUtils::ErrorMsg().contains(kKennwort));
    // A target that cannot be written: false without a message.
    inhaltSchreiben(pfad("plain"), block);
    // The parent folders do not exist, so the target cannot be opened. Callers must go by the
    // return value here, as the empty message looks like success.
    EXPECT_FALSE(TMyCryptUtils::EncryptFileAES256(pfad("plain"), pfad("kein/ordner/datei"), kKennwort));
    EXPECT_TRUE(TMyCryptUtils::ErrorMsg().isEmpty());
}

} // namespace
