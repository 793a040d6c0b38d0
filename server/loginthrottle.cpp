/*
 * Counts failed password checks per client and per account, and turns too many of them into a
 * growing delay. A check normally passes through admit(), which refuses it while either key is
 * delayed or blocks while running checks leave the outcome open, and then through finish(), which
 * records the result and wakes the blocked callers. failed() and succeeded() record results
 * without a running check. Both tables and the clock share one mutex, and the private helpers
 * expect their caller to hold it.
 */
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

// An unknown key or a delay that has already ended gives 0, not a negative number.
qint64 LoginThrottle::waitOf(const Table &table, const QString &key, qint64 at) const
{
    const auto it = table.constFind(key);
    return it == table.constEnd() ? 0 : std::max<qint64>(0, it->until - at);
}

// Looks at recorded delays only, so after a 0 admit() may still block on running checks.
qint64 LoginThrottle::waitMs(const QString &client, const QString &account) const
{
    std::lock_guard lock(m_mutex);
    const qint64 at = now();
    return std::max(waitOf(m_clients, client, at), waitOf(m_accounts, account.toLower(), at));
}

// With nothing running it must say no, since no finish() would come to wake the waiter. Example: 2
// failures and 2 running make 4, so another check may start; with 3 running the sum is 5 and it
// waits.
bool LoginThrottle::mustAwaitRunning(const Table &table, const QString &key, qint64 at) const
{
    const auto it = table.constFind(key);
    if (it == table.constEnd() || it->running == 0)
        return false;
    const int failures = at - it->last > kForgetAfterMs ? 0 : it->failures;
    return failures + it->running > kFreeFailures;
}

void LoginThrottle::fail(Table &table, const QString &key, qint64 at)
{
    if (table.size() >= kMaxKeys && !table.contains(key)) {
        // Keys with checks running stay: their checks finish on them.
        table.removeIf(
            [at](const Table::iterator &it) { return it->running == 0 && at - it->last > kForgetAfterMs; });
        // Still full: a flood of names; starting afresh costs less than growing without bound.
        if (table.size() >= kMaxKeys)
            table.removeIf([](const Table::iterator &it) { return it->running == 0; });
    }
    State &s = table[key];
    if (s.failures > 0 && at - s.last > kForgetAfterMs) {
        s.failures = 0;
        s.until = 0;
    }
    ++s.failures;
    s.last = at;
    if (s.failures > kFreeFailures) {
        // The 5th failure gives 0 doublings and 1 s, the 6th 2 s, the 9th 16 s; the 10th would
        // give 32 s and is cut to 30 s. The limit of 16 keeps the shift in range.
        const int doublings = std::min(s.failures - kFreeFailures - 1, 16);
        s.until = at + std::min(kFirstDelayMs << doublings, kMaxDelayMs);
    }
}

// While other checks of the key run, the entry stays with its running count, because their
// finish() still has to decrement it.
void LoginThrottle::clear(Table &table, const QString &key)
{
    const auto it = table.find(key);
    if (it == table.end())
        return;
    if (it->running == 0)
        table.erase(it);
    else
        *it = State{0, it->running, 0, 0};
}

bool LoginThrottle::admit(const QString &client, const QString &account)
{
    const QString key = account.toLower();
    std::unique_lock lock(m_mutex);
    for (;;) {
        const qint64 at = now();
        if (std::max(waitOf(m_clients, client, at), waitOf(m_accounts, key, at)) > 0)
            return false;
        if (!mustAwaitRunning(m_clients, client, at) && !mustAwaitRunning(m_accounts, key, at))
            break;
        // Releases the mutex while waiting. Time and delays are then read afresh, as a finished
        // check may have set a delay.
        m_finished.wait(lock);
    }
    ++m_clients[client].running;
    ++m_accounts[key].running;
    return true;
}

void LoginThrottle::finish(const QString &client, const QString &account, bool passed)
{
    const QString key = account.toLower();
    {
        std::lock_guard lock(m_mutex);
        for (Table *table : {&m_clients, &m_accounts}) {
            const QString &k = table == &m_clients ? client : key;
            const auto it = table->find(k);
            // Must come before clear(), which erases only entries with nothing running.
            if (it != table->end() && it->running > 0)
                --it->running;
        }
        const qint64 at = now();
        if (passed) {
            clear(m_clients, client);
            clear(m_accounts, key);
        } else {
            fail(m_clients, client, at);
            fail(m_accounts, key, at);
        }
    }
    m_finished.notify_all();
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
    {
        std::lock_guard lock(m_mutex);
        clear(m_clients, client);
        clear(m_accounts, account.toLower());
    }
    // Cleared failures can make room for a caller blocked in admit().
    m_finished.notify_all();
}

} // namespace ovrak
