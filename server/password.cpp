#include "server/password.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>
#include <atomic>
#include <mutex>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "core/util/passwordhash.h"

namespace ovrak {

namespace {

// Every request carries its credentials, and bcrypt costs some 80 ms by design: a client that
// saves its settings key by key would wait seconds. Successful checks are remembered for a while
// by a keyed digest of password and stored hash (never the password itself); a changed hash no
// longer matches its entries.
class VerifiedCache
{
public:
    static constexpr qint64 kLifetimeMs = 10 * 60 * 1000;
    static constexpr int kMaxEntries = 4096;

    VerifiedCache() { m_ok = RAND_bytes(m_secret, sizeof m_secret) == 1; }

    bool contains(const QString &password, const QString &hash)
    {
        if (!m_ok)
            return false;
        const QByteArray key = digest(password, hash);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_entries.constFind(key);
        return it != m_entries.constEnd() && *it > now;
    }

    void add(const QString &password, const QString &hash)
    {
        if (!m_ok)
            return;
        const QByteArray key = digest(password, hash);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.size() >= kMaxEntries)
            m_entries.clear();
        m_entries.insert(key, QDateTime::currentMSecsSinceEpoch() + kLifetimeMs);
    }

private:
    QByteArray digest(const QString &password, const QString &hash) const
    {
        const QByteArray data = password.toUtf8() + '\0' + hash.toUtf8();
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        HMAC(EVP_sha256(), m_secret, int(sizeof m_secret),
             reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()), out, &length);
        return QByteArray(reinterpret_cast<const char *>(out), int(length));
    }

    unsigned char m_secret[32] = {};
    bool m_ok = false;
    std::mutex m_mutex;
    QHash<QByteArray, qint64> m_entries;
};

VerifiedCache &verifiedCache()
{
    static VerifiedCache cache;
    return cache;
}

std::atomic<quint64> checksRun{0};

bool bcryptCheck(const QString &password, const QString &hash)
{
    ++checksRun;
    return util::BcryptCheck(password, hash);
}

// bcrypt reads 72 bytes and stops at a NUL byte: a candidate that could never have been set would
// match on its prefix alone.
bool couldBeSet(const QString &password)
{
    return acceptablePassword(password, nullptr, EmptyPassword::Allowed);
}

} // namespace

QString hashPassword(const QString &password, int cost)
{
    return util::BcryptHash(password, cost);
}

bool verifyPassword(const QString &password, const QString &hash)
{
    if (hash.isEmpty())
        return false;
    const bool settable = couldBeSet(password);
    if (settable && verifiedCache().contains(password, hash))
        return true;
    // Hashed all the same, so that such a candidate costs what a wrong password costs.
    if (!bcryptCheck(password, hash) || !settable)
        return false;
    verifiedCache().add(password, hash);
    return true;
}

bool recentlyVerified(const QString &password, const QString &hash)
{
    return !hash.isEmpty() && couldBeSet(password) && verifiedCache().contains(password, hash);
}

void spendFailedCheck(const QString &password)
{
    // A hash of the same cost as the stored ones, made once, of a random password.
    static const QString dummy = hashPassword(QUuid::createUuid().toString());
    bcryptCheck(password, dummy);
}

quint64 passwordChecksRun()
{
    return checksRun.load();
}

bool acceptablePassword(const QString &password, QString *why, EmptyPassword empty)
{
    QString problem;
    if (password.isEmpty() && empty == EmptyPassword::Refused)
        problem = QStringLiteral("Das Kennwort darf nicht leer sein.");
    else if (password.contains(QChar(0)))
        problem = QStringLiteral("Das Kennwort darf kein Nullzeichen enthalten.");
    else if (password.toUtf8().size() > 72)
        problem = QStringLiteral("Das Kennwort ist zu lang (höchstens 72 Byte).");
    if (why)
        *why = problem;
    return problem.isEmpty();
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    return util::ConstantTimeEquals(a, b);
}

} // namespace ovrak
