/*
 * Pins the results of a hash, of the text encryption built on it and of the passwords read from
 * settings. The hash is compared with fixed digests and with OpenSSL, the encryption with a table
 * that also fixes the derived keys, and then with round trips and damaged texts. The settings
 * tests write ini files to a temporary folder and point the program folder there with
 * SetExeDirOverride. That override outlasts the call, so they take it back before they check
 * results.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include "core/util/installpaths.h"
#include "core/util/secrets.h"
#include "core/util/stringcipher.h"
#include "core/util/stringcipherinternal.h"
#include "core/util/whirlpool.h"

using namespace util;
using Variant = Whirlpool::Variant;

namespace {

// One row of the table. loadVectors fills it by position, so the members must keep the order of
// the six columns.
struct Vector
{
    QString passphrase;
    QByteArray seed;
    QString plain;
    QString cipher;
    QByteArray key;
    Variant variant;
};

// Uses EXPECT because ASSERT returns without a value and compiles only in void functions. If the
// file cannot be opened, the calling test is marked as failed and gets an empty list.
QList<Vector> loadVectors()
{
    QFile f(QStringLiteral(TESSIL_SOURCE_DIR "/core/util/tests/stringcipher_vectors.tsv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<Vector> vectors;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Without this, a table with CRLF line ends would carry the carriage return into the last
        // column and spoil the variant name.
        const QString line = QString::fromUtf8(lines.at(i)).remove(u'\r');
        if (line.isEmpty())
            continue;
        const QStringList c = line.split(u'\t');
        EXPECT_EQ(c.size(), 6) << line.toStdString();
        if (c.size() != 6)
            continue;
        // Any other name counts as the final variant, so a misspelt one shows up later as a wrong
        // key.
        const Variant v = c[5] == "Whirlpool0"   ? Variant::Whirlpool0
                          : c[5] == "WhirlpoolT" ? Variant::WhirlpoolT
                                                 : Variant::Whirlpool;
        vectors.append({c[0], QByteArray::fromHex(c[1].toLatin1()), c[2], c[3],
                        QByteArray::fromHex(c[4].toLatin1()), v});
    }
    return vectors;
}

} // namespace

TEST(WhirlpoolTest, KnownDigestsOfAllVariants)
{
    struct Case
    {
        Variant variant;
        const char *input;
        const char *digestStart;
    };
    // Only the first 16 of the 64 digest bytes are listed, which makes 32 hex digits.
    const Case cases[] = {
        {Variant::Whirlpool0, "", "b3e1ab6eaf640a34f784593f2074416a"},
        {Variant::WhirlpoolT, "", "470f0409abaa446e49667d4ebe12a143"},
        {Variant::Whirlpool, "", "19fa61d75522a4669b44e39c1d2e1726"},
        {Variant::Whirlpool0, "abc", "54ee18b0bbd4dd38a211699f28297931"},
        {Variant::WhirlpoolT, "abc", "8afc0527dcc0a19623860ef2369d0e25"},
        {Variant::Whirlpool, "abc", "4e2448a4c6f486bb16b6562c73b4020b"},
    };
    for (const Case &c : cases) {
        const QByteArray digest = Whirlpool::hash(c.variant, c.input);
        EXPECT_EQ(digest.size(), 64);
        EXPECT_EQ(digest.left(16).toHex(), QByteArray(c.digestStart)) << c.input;
    }
}

TEST(WhirlpoolTest, FinalVariantMatchesOpenSsl)
{
    // A library context of its own, so that the providers of the program stay as they are.
    OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
    OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(ctx, "legacy");
    // Once a provider is loaded explicitly, OpenSSL no longer brings in the default one by itself.
    OSSL_PROVIDER *deflt = OSSL_PROVIDER_load(ctx, "default");
    EVP_MD *md = EVP_MD_fetch(ctx, "WHIRLPOOL", nullptr);
    // Releases in the order of dependence: the digest before its provider, the providers before
    // their context. Both the skip and the normal end go through here.
    auto release = [&] {
        EVP_MD_free(md);
        OSSL_PROVIDER_unload(deflt);
        OSSL_PROVIDER_unload(legacy);
        OSSL_LIB_CTX_free(ctx);
    };
    if (!md) {
        release();
        GTEST_SKIP() << "OpenSSL's legacy provider with WHIRLPOOL is not available";
    }
    // Lengths around the padding boundaries (32 bytes of length field in a 64-byte block).
    for (int len : {0, 1, 31, 32, 33, 63, 64, 65, 95, 96, 97, 200, 1000}) {
        // 31 bytes plus one padding byte and the 32 length bytes fill exactly one block of 64,
        // while 32 bytes already need a second. In the same way 95 bytes fill two blocks and 96
        // need a third.
        QByteArray data(len, Qt::Uninitialized);
        for (int i = 0; i < len; ++i)
            data[i] = static_cast<char>((i * 37 + len) & 0xFF);
        unsigned char out[64];
        unsigned int outLen = 0;
        ASSERT_EQ(EVP_Digest(data.constData(), data.size(), out, &outLen, md, nullptr), 1);
        EXPECT_EQ(Whirlpool::hash(Variant::Whirlpool, data),
                  QByteArray(reinterpret_cast<const char *>(out), outLen))
            << len;
    }
    release();
}

TEST(StringCipherTest, KnownVectorsOfAllWhirlpoolVariants)
{
    const QList<Vector> vectors = loadVectors();
    // Stops on a shortened table, since an empty list would let the loop pass without checking
    // anything.
    ASSERT_EQ(vectors.size(), 24);
    for (const Vector &v : vectors) {
        SCOPED_TRACE(v.cipher.toStdString());
        // Checking the key before the text shows whether a failure comes from the derivation or
        // from the encryption.
        EXPECT_EQ(cipher::deriveKey(v.variant, v.passphrase, v.seed).toHex(), v.key.toHex());
        EXPECT_EQ(cipher::encryptWithSeed(v.variant, v.plain, v.passphrase, v.seed), v.cipher);
        // DecryptString is not told the variant, so it has to cope with all three by itself.
        EXPECT_EQ(DecryptString(v.cipher, v.passphrase), v.plain);
        EXPECT_EQ(DecryptString(v.cipher, v.passphrase + "x"), QStringLiteral("???"));
    }
}

TEST(StringCipherTest, NewTextsUseTheOldestVariantSoOlderClientsReadThem)
{
    for (const Vector &v : loadVectors()) {
        if (v.variant != Variant::Whirlpool0)
            continue;
        bool ok = false;
        const QString text = EncryptString(v.plain, v.passphrase);
        // decryptWith is tied to one variant. DecryptString reads the others too and would hide a
        // change of the variant used for writing.
        EXPECT_EQ(cipher::decryptWith(Variant::Whirlpool0, text, v.passphrase, &ok), v.plain);
        EXPECT_TRUE(ok);
    }
}

TEST(StringCipherTest, FreshSeedEveryTimeAndBothDecrypt)
{
    const QString a = EncryptString(QStringLiteral("Geheim!1"), QStringLiteral("pass"));
    const QString b = EncryptString(QStringLiteral("Geheim!1"), QStringLiteral("pass"));
    EXPECT_NE(a, b);
    // The first 16 bytes are the seed, which stands unencrypted ahead of the text.
    EXPECT_NE(QByteArray::fromBase64(a.toLatin1()).left(16), QByteArray::fromBase64(b.toLatin1()).left(16));
    EXPECT_EQ(DecryptString(a, QStringLiteral("pass")), QStringLiteral("Geheim!1"));
    EXPECT_EQ(DecryptString(b, QStringLiteral("pass")), QStringLiteral("Geheim!1"));
    // 32 + 2n bytes
    EXPECT_EQ(QByteArray::fromBase64(a.toLatin1()).size(), 32 + 2 * 8);
}

TEST(StringCipherTest, EmptyTextGivesFortyFourCharacters)
{
    const QString text = EncryptString(QString(), QStringLiteral("pass"));
    // Without text only 16 bytes of seed and 16 of check value remain, and Base64 turns 32 bytes
    // into 11 groups of four characters.
    EXPECT_EQ(text.size(), 44);
    EXPECT_EQ(DecryptString(text, QStringLiteral("pass")), QString());
}

TEST(StringCipherTest, DamagedOrShortTextsGiveQuestionMarks)
{
    const QString good = EncryptString(QStringLiteral("Passwort mit Leerzeichen"), QStringLiteral("k"));
    QByteArray bytes = QByteArray::fromBase64(good.toLatin1());
    QByteArray lastCipherByte = bytes;
    // The text has 24 characters, so there are 16 + 48 + 16 = 80 bytes. Index 63 is the last text
    // byte, just ahead of the check value in 64 to 79.
    lastCipherByte[bytes.size() - 17] = static_cast<char>(lastCipherByte.at(bytes.size() - 17) ^ 1);
    QByteArray macByte = bytes;
    macByte[bytes.size() - 1] = static_cast<char>(macByte.at(bytes.size() - 1) ^ 0x80);
    QByteArray seedByte = bytes;
    seedByte[0] = static_cast<char>(seedByte.at(0) ^ 1);
    const QString damaged[] = {
        QString(),
        QStringLiteral("kein base64 !!"),
        QString::fromLatin1(bytes.left(31).toBase64()), // no room for seed and check value
        QString::fromLatin1(bytes.left(33).toBase64()), // odd number of text bytes
        QString::fromLatin1(lastCipherByte.toBase64()),
        QString::fromLatin1(macByte.toBase64()),
        QString::fromLatin1(seedByte.toBase64()),
    };
    for (const QString &text : damaged)
        EXPECT_EQ(DecryptString(text, QStringLiteral("k")), QStringLiteral("???")) << text.toStdString();
    // A wrong passphrase gives the same answer as damage, so a caller cannot tell the two apart.
    EXPECT_EQ(DecryptString(good, QStringLiteral("anders")), QStringLiteral("???"));
}

TEST(StringCipherTest, EmptyPassphraseMeansTheInstallationDefault)
{
    // Needs a non-empty passphrase in the settings, because EncryptString returns an empty text
    // without one.
    const QString text = EncryptString(QStringLiteral("db-kennwort"));
    EXPECT_EQ(DecryptString(text), QStringLiteral("db-kennwort"));
    EXPECT_EQ(DecryptString(text, DefaultPassphrase()), QStringLiteral("db-kennwort"));
}

TEST(SecretsTest, ShippedDefaultsHaveTheExpectedForms)
{
    // EXPECT_TRUE on the match only, so that no value reaches the test log.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{27}$").match(DefaultPassphrase()).hasMatch());
    const QString db = DatabasePassword();
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{11}!$").match(db).hasMatch());
    EXPECT_EQ(db.count(QRegularExpression("[0-9]")), 1);
    const QString grade = GradeFilePassword();
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{13}!$").match(grade).hasMatch());
    EXPECT_EQ(grade.count(QRegularExpression("[0-9]")), 4);
    EXPECT_TRUE(QRegularExpression("^[a-z]{6}$").match(MdbPassword()).hasMatch());
}

TEST(SecretsTest, AdminIniOverridesTheFileBesideTheProgram)
{
    QTemporaryDir dir;
    // The file closes when the lambda ends, so its content is written before the settings are
    // read. A failing ASSERT leaves only the lambda, not the test.
    auto write = [&](const QString &name, const QByteArray &content) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    write("secrets.ini", "[Secrets]\r\nPassphrase=AusDerDatei\r\nMdbPassword=abcdef\r\n");
    // The case of the file name, section and key must not matter, even where file names are
    // case-sensitive. Passphrase is absent here, so its value still comes from secrets.ini.
    write("ADMIN.INI", "[Administration]\r\nAdminDir=\r\n[secrets]\r\nmdbpassword=ghijkl\r\n");
    // Everything that depends on the folder is fetched before the override is taken back, so the
    // checks below cannot leave it set for other tests.
    SetExeDirOverride(dir.path());
    const QString passphrase = DefaultPassphrase();
    const QString mdb = MdbPassword();
    const QString text = EncryptString(QStringLiteral("x"));
    SetExeDirOverride({});
    EXPECT_EQ(passphrase, QStringLiteral("AusDerDatei"));
    EXPECT_EQ(mdb, QStringLiteral("ghijkl"));
    EXPECT_EQ(DecryptString(text, QStringLiteral("AusDerDatei")), QStringLiteral("x"));
}

TEST(SecretsTest, FileBesideTheProgramIsReadableByItsOwnerOnly)
{
    const QFileInfo installed(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("secrets.ini")));
    // Has to stop the test, since a missing file reports no permission bits and would pass the
    // check for group and others.
    ASSERT_TRUE(installed.exists());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(installed.permissions() & others, QFileDevice::Permissions());
    EXPECT_TRUE(installed.permissions() & QFileDevice::ReadOwner);
}

TEST(SecretsTest, MissingOrEmptyPassphraseDeciphersNothing)
{
    // A text enciphered with an empty passphrase must not open when the setting is missing.
    const QString underEmpty = cipher::encryptWithSeed(
        Whirlpool::Variant::Whirlpool0, QStringLiteral("geheim"), QString(), QByteArray(16, 'x'));
    ASSERT_FALSE(underEmpty.isEmpty());
    // The key may be absent or present without a value, and both must count as missing.
    for (const QByteArray &content :
         {QByteArray("[Secrets]\r\nMdbPassword=abcdef\r\n"), QByteArray("[Secrets]\r\nPassphrase=\r\n")}) {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("secrets.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closed by hand, because f lives until the end of the pass and the settings are read
        // before that.
        f.close();
        SetExeDirOverride(dir.path());
        const QString passphrase = DefaultPassphrase();
        const QString plain = DecryptString(underEmpty);
        const QString enciphered = EncryptString(QStringLiteral("x"));
        SetExeDirOverride({});
        EXPECT_TRUE(passphrase.isEmpty());
        EXPECT_EQ(plain, QStringLiteral("???")) << content.constData();
        // Callers see a missing passphrase as an empty result, which differs from the 44
        // characters of an encrypted empty text.
        EXPECT_TRUE(enciphered.isEmpty()) << content.constData();
    }
    EXPECT_TRUE(MissingSecretMessage(QStringLiteral("Passphrase"))
                    .startsWith(QStringLiteral("Die Einstellung \"Passphrase\" fehlt")));
}
