#include "signin/passwordhash.h"

#include "core/util/passwordhash.h"

namespace signin {

QString BcryptHash(const QString &password, int cost)
{
    return util::BcryptHash(password, cost);
}

bool BcryptCheck(const QString &password, const QString &hash)
{
    // The program's sign-in knows only the "$2a$" form; any other prefix never matches.
    if (hash.size() != 60 || !hash.startsWith(QLatin1String("$2a$")))
        return false;
    return util::BcryptCheck(password, hash);
}

} // namespace signin
