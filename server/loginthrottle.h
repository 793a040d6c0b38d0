#pragma once

// Slows down password guessing: after repeated failed sign-ins of one client or against one
// account, further checks wait, doubling from the fifth failure up to a short cap, so that the
// right password is never kept out for long. A success clears the client and the account.

#include <QHash>
#include <QString>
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
    // Takes a check for the client and account, or false while they wait. A check taken counts
    // as failed at once, before its hashing work: checks running side by side cannot all pass
    // the end of one wait. succeeded() takes it back.
    bool admit(const QString &client, const QString &account);
    void failed(const QString &client, const QString &account);
    void succeeded(const QString &client, const QString &account);

private:
    struct State
    {
        int failures = 0;
        qint64 last = 0;
        qint64 until = 0;
    };
    using Table = QHash<QString, State>;

    qint64 now() const;
    qint64 waitOf(const Table &table, const QString &key, qint64 at) const;
    void fail(Table &table, const QString &key, qint64 at);

    Clock m_clock;
    mutable std::mutex m_mutex;
    Table m_clients;
    Table m_accounts;
};

} // namespace ovrak
