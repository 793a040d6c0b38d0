#include <gtest/gtest.h>

#include "core/rest/passwordcipher.h"

using rest::TChilkatHandler;

namespace {
const QString kIv = QStringLiteral("000102030405060708090a0b0c0d0e0f");
}

TEST(PasswordCipher, ServerTextDecryptsWithUsersPasswordAndLogin)
{
    TChilkatHandler cipher(kIv);
    QString encrypted;
    ASSERT_TRUE(cipher.EncryptString(QStringLiteral("Kennwort-ä1"), QStringLiteral("mmueller"),
                                     QStringLiteral("smtp-Geheimnis ß"), encrypted));
    QString plain = QStringLiteral("alt");
    ASSERT_TRUE(
        cipher.DecryptString(QStringLiteral("Kennwort-ä1"), QStringLiteral("mmueller"), encrypted, plain));
    EXPECT_EQ(plain, QStringLiteral("smtp-Geheimnis ß"));

    // The vector is fixed, so the same inputs always give the same text.
    QString again;
    ASSERT_TRUE(cipher.EncryptString(QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("x"), again,
                                     QByteArray(16, 'A')));
    QString third;
    ASSERT_TRUE(cipher.EncryptString(QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("x"), third,
                                     QByteArray(16, 'A')));
    EXPECT_EQ(again, third);
}

TEST(PasswordCipher, PrefixOnlyGivesEmptyPassword)
{
    TChilkatHandler cipher(kIv);
    QString encrypted;
    ASSERT_TRUE(cipher.EncryptString(QStringLiteral("k"), QStringLiteral("s"), QString(), encrypted));
    QString plain = QStringLiteral("alt");
    ASSERT_TRUE(cipher.DecryptString(QStringLiteral("k"), QStringLiteral("s"), encrypted, plain));
    EXPECT_TRUE(plain.isEmpty());
}

TEST(PasswordCipher, WrongKeyOrDamagedTextKeepsOldValue)
{
    TChilkatHandler cipher(kIv);
    QString encrypted;
    ASSERT_TRUE(cipher.EncryptString(QStringLiteral("richtig"), QStringLiteral("user"), QStringLiteral("pw"),
                                     encrypted));
    for (const QString &text : {encrypted, QStringLiteral("kein base64 !"), QString()}) {
        QString plain = QStringLiteral("alt");
        const QString key = text == encrypted ? QStringLiteral("falsch") : QStringLiteral("richtig");
        // A wrong key may by chance give valid padding; then the text is garbage but never the old
        // value silently changed to a right-looking password. Padding errors must report false.
        if (!cipher.DecryptString(key, QStringLiteral("user"), text, plain))
            EXPECT_EQ(plain, QStringLiteral("alt"));
        else
            EXPECT_NE(plain, QStringLiteral("pw"));
    }
}

TEST(PasswordCipher, MissingVectorIsReported)
{
    TChilkatHandler cipher(QStringLiteral("zz"));
    QString plain;
    EXPECT_FALSE(
        cipher.DecryptString(QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("AAAA"), plain));
    EXPECT_FALSE(cipher.FErrorMessages.isEmpty());
}

TEST(PasswordCipher, KeyAndSaltAreWindows1252Bytes)
{
    // Made outside this program: PBKDF2-HMAC-SHA-256 over the code page 1252 bytes
    // 4b656e6e776f7274808493963f and 4dfc6c6c6572965363686d696474 (65536 rounds), then
    // AES-256-CBC of "ABCDEFGHIJKLMNOPgeheim€" (UTF-8) with the vector kIv.
    TChilkatHandler cipher(kIv);
    QString plain = QStringLiteral("alt");
    ASSERT_TRUE(cipher.DecryptString(QStringLiteral("Kennwort€„“–Ω"), QStringLiteral("Müller–Schmidt"),
                                     QStringLiteral("qnZ7iEuo8rcrklY9USzDjVdo0K1CS7SXdFEux3Yfow0="), plain));
    EXPECT_EQ(plain, QStringLiteral("geheim€"));
}
