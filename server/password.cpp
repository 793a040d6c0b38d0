#include "server/password.h"

#include "core/util/passwordhash.h"

namespace ovrak {

QString hashPassword(const QString &password, int cost)
{
    return util::BcryptHash(password, cost);
}

bool verifyPassword(const QString &password, const QString &hash)
{
    return util::BcryptCheck(password, hash);
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    return util::ConstantTimeEquals(a, b);
}

} // namespace ovrak
