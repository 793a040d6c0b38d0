// bcrypt hashes: round trip, foreign hash forms, and hashes that must never match.

#include <gtest/gtest.h>

#include "core/util/passwordhash.h"

using namespace util;

TEST(PasswordHash, HashVerifiesOnlyItsOwnPassword)
{
    // Cost 4 is the lowest that bcrypt allows and keeps the tests quick. It shows up as 04 in the
    // prefix.
    const QString hash = BcryptHash(QStringLiteral("Grüße 1\"\\"), 4);
    // The prefix takes 7 characters, the salt 22 and the digest 31, which makes 60.
    ASSERT_EQ(hash.size(), 60);
    EXPECT_TRUE(hash.startsWith(QLatin1String("$2a$04$")));
    EXPECT_TRUE(BcryptCheck(QStringLiteral("Grüße 1\"\\"), hash));
    EXPECT_FALSE(BcryptCheck(QStringLiteral("Grüsse 1\"\\"), hash));
    EXPECT_FALSE(BcryptCheck(QString(), hash));
    EXPECT_NE(BcryptHash(QStringLiteral("x"), 4), BcryptHash(QStringLiteral("x"), 4)) << "random salt";
}

TEST(PasswordHash, OtherBcryptPrefixesAreRead)
{
    QString hash = BcryptHash(QStringLiteral("geheim"), 4);
    // Only the four characters of the prefix change. Salt, cost and digest stay, so the same
    // password must still match under the other names.
    hash.replace(0, 4, QStringLiteral("$2b$"));
    EXPECT_TRUE(BcryptCheck(QStringLiteral("geheim"), hash));
    hash.replace(0, 4, QStringLiteral("$2y$"));
    EXPECT_TRUE(BcryptCheck(QStringLiteral("geheim"), hash));
}

TEST(PasswordHash, EmptyOrUnreadableHashNeverMatches)
{
    const QString good = BcryptHash(QStringLiteral("geheim"), 4);
    // A stored plain text must not match itself, so there may be no fallback to comparing strings.
    // The other scheme is filled up to 12 + 48 = 60 characters, so its length alone does not give
    // it away.
    const struct
    {
        const char *what;
        QString hash;
        QString password;
    } cases[] = {
        {"empty hash, empty password", QString(), QString()},
        {"empty hash, some password", QString(), QStringLiteral("geheim")},
        {"plain text stored", QStringLiteral("geheim"), QStringLiteral("geheim")},
        {"truncated hash", good.left(59), QStringLiteral("geheim")},
        {"other scheme", QStringLiteral("$1$abcdefgh$") + QString(48, QLatin1Char('x')),
         QStringLiteral("geheim")},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(BcryptCheck(c.password, c.hash)) << c.what;
}

TEST(PasswordHash, ConstantTimeEqualsComparesWholeStrings)
{
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    // One string is the start of the other, so a comparison over the shorter length would wrongly
    // accept it.
    EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
    EXPECT_TRUE(ConstantTimeEquals(QByteArray(), QByteArray()));
}
