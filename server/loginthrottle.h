#pragma once

// Slows down password guessing: after repeated failed sign-ins of one client or against one
// account, further checks wait, doubling from the fifth failure up to a short cap, so that the
// right password is never kept out for long. A success clears the client and the account.

#include <QHash>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ovrak {

class LoginThrottle
{
public:
    using Clock = std::function<qint64()>; // milliseconds, only differences count

    static constexpr int kFreeFailures = 4;
    static constexpr qint64 kFirstDelayMs = 1000;
    static constexpr qint64 kMaxDelayMs = 30 * 1000;
    static constexpr qint64 kForgetAfterMs = 15 * 60 * 1000; // failures this old no longer count
    static constexpr int kMaxKeys = 20000;

    explicit LoginThrottle(Clock clock = {});

    void setClock(Clock clock);

    // Milliseconds until a check for the client and account is taken again; 0: now.
    qint64 waitMs(const QString &client, const QString &account) const;
    // Takes a check for the client and account, or false while they wait. Checks that run side
    // by side count as if those still running had failed: one that would be held back should
    // they fail waits for them to finish, so that parallel guesses get no more checks than one
    // patient guesser, and parallel right passwords all pass. Each admitted check is finished.
    bool admit(const QString &client, const QString &account);
    void finish(const QString &client, const QString &account, bool passed);
    // A failure or a success outside an admitted check.
    void failed(const QString &client, const QString &account);
    void succeeded(const QString &client, const QString &account);

private:
    struct State
    {
        int failures = 0;
        int running = 0; // admitted checks not finished yet
        qint64 last = 0;
        qint64 until = 0;
    };
    using Table = QHash<QString, State>;

    qint64 now() const;
    qint64 waitOf(const Table &table, const QString &key, qint64 at) const;
    // True when the running checks of the key decide whether a further one waits.
    bool mustAwaitRunning(const Table &table, const QString &key, qint64 at) const;
    void fail(Table &table, const QString &key, qint64 at);
    void clear(Table &table, const QString &key);

    Clock m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    Table m_clients;
    Table m_accounts;
};

} // namespace ovrak
