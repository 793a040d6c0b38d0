#include "signin/passwordhash.h"

#include <QByteArray>
#include <cstring>
#include <memory>

#include <crypt.h>
#include <openssl/crypto.h>

namespace signin {

QString BcryptHash(const QString &password, int cost)
{
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$2a$", cost, nullptr, 0, salt, sizeof salt))
        return {};
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const QByteArray pw = password.toUtf8();
    const char *result = crypt_r(pw.constData(), salt, data.get());
    if (!result || result[0] == '*')
        return {};
    return QString::fromLatin1(result);
}

bool BcryptCheck(const QString &password, const QString &hash)
{
    const QByteArray stored = hash.toLatin1();
    if (stored.size() != 60 || !stored.startsWith("$2a$"))
        return false;
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const QByteArray pw = password.toUtf8();
    const char *result = crypt_r(pw.constData(), stored.constData(), data.get());
    if (!result || result[0] == '*')
        return false;
    const QByteArray computed(result);
    return computed.size() == stored.size() &&
           CRYPTO_memcmp(computed.constData(), stored.constData(), size_t(stored.size())) == 0;
}

} // namespace signin
