/*
 * Makes and checks bcrypt password hashes through libcrypt. BcryptHash draws a fresh salt for each
 * hash; BcryptCheck hashes the candidate again with the cost and salt held in the stored hash and
 * compares the two complete strings.
 */
#include "core/util/passwordhash.h"

#include <cstring>
#include <memory>

#include <crypt.h>
#include <openssl/crypto.h>

namespace util {

namespace {

// The 60 characters are 7 for prefix and cost ("$2a$10$"), 22 of salt and 31 of digest. Other
// schemes must be refused here, because crypt_r picks the scheme by the prefix.
bool isBcrypt(const QByteArray &hash)
{
    return hash.size() == 60 &&
           (hash.startsWith("$2a$") || hash.startsWith("$2b$") || hash.startsWith("$2y$"));
}

// crypt_data is large (tens of kB): on the heap, zeroed as libcrypt asks.
std::unique_ptr<crypt_data> cryptData()
{
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    return data;
}

} // namespace

QString BcryptHash(const QString &password, int cost)
{
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$2a$", cost, nullptr, 0, salt, sizeof salt))
        return {};
    auto data = cryptData();
    const QByteArray pw = password.toUtf8();
    const char *result = crypt_r(pw.constData(), salt, data.get());
    // libcrypt can report a failure as a string starting with "*" instead of a null pointer.
    if (!result || result[0] == '*')
        return {};
    return QString::fromLatin1(result);
}

bool BcryptCheck(const QString &password, const QString &hash)
{
    const QByteArray stored = hash.toLatin1();
    if (!isBcrypt(stored))
        return false;
    auto data = cryptData();
    const QByteArray pw = password.toUtf8();
    const char *result = crypt_r(pw.constData(), stored.constData(), data.get());
    if (!result || result[0] == '*')
        return false;
    return ConstantTimeEquals(QByteArray(result), stored);
}

bool ConstantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace util
