/*
 * Verifies right, wrong and empty passwords against two hashes, with a repeated success first so
 * that the refusals run after it.
 */
#include "server/password.h"

#include <gtest/gtest.h>

// Remembered successful checks must never let a wrong password or a replaced hash through.
TEST(ServerPassword, RememberedChecksFollowPasswordAndHash)
{
    const QString first = ovrak::hashPassword(QStringLiteral("Erstes-Kennwort"), 4);
    ASSERT_TRUE(ovrak::verifyPassword(QStringLiteral("Erstes-Kennwort"), first));
    EXPECT_TRUE(ovrak::verifyPassword(QStringLiteral("Erstes-Kennwort"), first));
    // Differs from the accepted password only in the case of one letter.
    EXPECT_FALSE(ovrak::verifyPassword(QStringLiteral("erstes-kennwort"), first));
    EXPECT_FALSE(ovrak::verifyPassword(QString(), first));

    const QString second = ovrak::hashPassword(QStringLiteral("Zweites-Kennwort"), 4);
    // Accepted for the first hash, so it must fail here.
    EXPECT_FALSE(ovrak::verifyPassword(QStringLiteral("Erstes-Kennwort"), second));
    EXPECT_TRUE(ovrak::verifyPassword(QStringLiteral("Zweites-Kennwort"), second));
    EXPECT_FALSE(ovrak::verifyPassword(QString(), QString()));
}
