#include "server/loginthrottle.h"

#include <QDateTime>
#include <algorithm>

namespace ovrak {

LoginThrottle::LoginThrottle(Clock clock) : m_clock(std::move(clock)) {}

void LoginThrottle::setClock(Clock clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

qint64 LoginThrottle::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

qint64 LoginThrottle::waitOf(const Table &table, const QString &key, qint64 at) const
{
    const auto it = table.constFind(key);
    return it == table.constEnd() ? 0 : std::max<qint64>(0, it->until - at);
}

qint64 LoginThrottle::waitMs(const QString &client, const QString &account) const
{
    std::lock_guard lock(m_mutex);
    const qint64 at = now();
    return std::max(waitOf(m_clients, client, at), waitOf(m_accounts, account.toLower(), at));
}

void LoginThrottle::fail(Table &table, const QString &key, qint64 at)
{
    if (table.size() >= kMaxKeys && !table.contains(key)) {
        table.removeIf([at](const Table::iterator &it) { return at - it->last > kForgetAfterMs; });
        // Still full: a flood of names; starting afresh costs less than growing without bound.
        if (table.size() >= kMaxKeys)
            table.clear();
    }
    State &s = table[key];
    if (s.failures > 0 && at - s.last > kForgetAfterMs)
        s = State{};
    ++s.failures;
    s.last = at;
    if (s.failures > kFreeFailures) {
        const int doublings = std::min(s.failures - kFreeFailures - 1, 16);
        s.until = at + std::min(kFirstDelayMs << doublings, kMaxDelayMs);
    }
}

bool LoginThrottle::admit(const QString &client, const QString &account)
{
    std::lock_guard lock(m_mutex);
    const qint64 at = now();
    const QString key = account.toLower();
    if (std::max(waitOf(m_clients, client, at), waitOf(m_accounts, key, at)) > 0)
        return false;
    fail(m_clients, client, at);
    fail(m_accounts, key, at);
    return true;
}

void LoginThrottle::failed(const QString &client, const QString &account)
{
    std::lock_guard lock(m_mutex);
    const qint64 at = now();
    fail(m_clients, client, at);
    fail(m_accounts, account.toLower(), at);
}

void LoginThrottle::succeeded(const QString &client, const QString &account)
{
    std::lock_guard lock(m_mutex);
    m_clients.remove(client);
    m_accounts.remove(account.toLower());
}

} // namespace ovrak
