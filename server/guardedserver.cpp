#include "server/guardedserver.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ovrak {

namespace {

using Clock = std::chrono::steady_clock;

// A request head larger than this is not one of ours.
constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();
// After a refusal the rest of a body is read and dropped for a while, so that the client, still
// sending, gets to read the answer instead of a reset connection.
constexpr std::uint64_t kMaxDrained = 8 * 1024 * 1024;
constexpr int kDrainSeconds = 2;

struct Connection
{
    enum class Phase { Handshake, Idle, Head, Draining };

    Connection(int socket, SSL *tls) : fd(socket), ssl(tls) {}
    ~Connection()
    {
        if (ssl) {
            if (finishedHandshake)
                SSL_shutdown(ssl); // one close_notify, no waiting for the answer
            SSL_free(ssl);
        }
        ::close(fd);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    int fd;
    SSL *ssl;
    Phase phase = Phase::Handshake;
    bool finishedHandshake = false;
    bool wantWrite = false;
    Clock::time_point since = Clock::now(); // of the connection, or of its wait for the next request
    Clock::time_point deadline;
    std::string in; // read from the client and not yet handed to the request parser
    std::size_t used = 0;
    std::uint64_t drained = 0;
    bool credentials = false;
    bool closeAfter = false;
    bool refused = false; // answered before its body was read
    std::uint64_t bodyLeft = kUnlimited;
};

using ConnectionPtr = std::unique_ptr<Connection>;

thread_local Connection *currentConnection = nullptr;

// Waits until the socket can be read (or written); false on time-out or error.
bool waitFor(int fd, short events, int seconds)
{
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, seconds * 1000);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

bool headComplete(const Connection &c)
{
    return c.in.find("\r\n\r\n", c.used) != std::string::npos;
}

bool headHasCredentials(const Connection &c)
{
    const std::size_t end = c.in.find("\r\n\r\n", c.used);
    std::string head = c.in.substr(c.used, end == std::string::npos ? std::string::npos : end - c.used);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return head.find("\nauthorization:") != std::string::npos;
}

// The request parser reads through this: first what the waiting thread collected, then the
// TLS connection with a limit on every wait and on the body's size.
class ConnectionStream : public httplib::Stream
{
public:
    ConnectionStream(Connection &c, int readSeconds) : m_c(c), m_readSeconds(readSeconds) {}

    bool is_readable() const override
    {
        return m_c.used < m_c.in.size() || SSL_pending(m_c.ssl) > 0 || waitFor(m_c.fd, POLLIN, m_readSeconds);
    }
    bool is_writable() const override { return waitFor(m_c.fd, POLLOUT, m_readSeconds); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_c.bodyLeft == 0) {
            m_c.closeAfter = true;
            return -1;
        }
        if (m_c.bodyLeft != kUnlimited)
            size = std::size_t(std::min<std::uint64_t>(size, m_c.bodyLeft));
        ssize_t n = 0;
        if (m_c.used < m_c.in.size()) {
            n = ssize_t(std::min(size, m_c.in.size() - m_c.used));
            std::memcpy(ptr, m_c.in.data() + m_c.used, std::size_t(n));
            m_c.used += std::size_t(n);
        } else {
            n = tlsRead(ptr, size);
        }
        if (n > 0 && m_c.bodyLeft != kUnlimited)
            m_c.bodyLeft -= std::uint64_t(n);
        return n;
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (size == 0)
            return 0;
        for (;;) {
            ERR_clear_error();
            const int n =
                SSL_write(m_c.ssl, ptr, int(std::min<size_t>(size, std::numeric_limits<int>::max())));
            if (n > 0)
                return n;
            if (!waitForTls(n)) {
                m_c.closeAfter = true;
                return -1;
            }
        }
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(false, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(true, ip, port); }
    socket_t socket() const override { return m_c.fd; }

private:
    ssize_t tlsRead(char *ptr, size_t size)
    {
        for (;;) {
            ERR_clear_error();
            const int n =
                SSL_read(m_c.ssl, ptr, int(std::min<size_t>(size, std::numeric_limits<int>::max())));
            if (n > 0)
                return n;
            if (SSL_get_error(m_c.ssl, n) == SSL_ERROR_ZERO_RETURN)
                return 0;
            if (!waitForTls(n)) {
                m_c.closeAfter = true;
                return -1;
            }
        }
    }

    // After a TLS call that did not finish: waits for the socket as the call asks.
    bool waitForTls(int result)
    {
        switch (SSL_get_error(m_c.ssl, result)) {
        case SSL_ERROR_WANT_READ:
            return waitFor(m_c.fd, POLLIN, m_readSeconds);
        case SSL_ERROR_WANT_WRITE:
            return waitFor(m_c.fd, POLLOUT, m_readSeconds);
        default:
            ERR_clear_error();
            return false;
        }
    }

    void address(bool local, std::string &ip, int &port) const
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        const int r = local ? getsockname(m_c.fd, reinterpret_cast<sockaddr *>(&addr), &len)
                            : getpeername(m_c.fd, reinterpret_cast<sockaddr *>(&addr), &len);
        if (r != 0)
            return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            const auto *a = reinterpret_cast<const sockaddr_in *>(&addr);
            inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
            port = ntohs(a->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            const auto *a = reinterpret_cast<const sockaddr_in6 *>(&addr);
            inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
            port = ntohs(a->sin6_port);
        }
        ip = text;
    }

    Connection &m_c;
    int m_readSeconds;
};

// The listener only hands the accepted socket on; the waiting thread takes it from there.
class HandOnQueue : public httplib::TaskQueue
{
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

} // namespace

struct GuardedHttpsServer::Private
{
    explicit Private(GuardedHttpsServer &s, const ConnectionLimits &l) : server(s), limits(normalised(l)) {}

    // At least one worker, and at least one of them open to anonymous requests ("/status/alive").
    static ConnectionLimits normalised(ConnectionLimits l)
    {
        l.workers = std::max(1, l.workers);
        l.reservedWorkers = std::clamp(l.reservedWorkers, 0, l.workers - 1);
        return l;
    }

    GuardedHttpsServer &server;
    const ConnectionLimits limits;
    SSL_CTX *ctx = nullptr;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};

    // Handed to the waiting thread (new sockets, connections back from a worker).
    std::mutex arrivingMutex;
    std::vector<ConnectionPtr> arriving;

    // Complete request heads for the workers.
    std::mutex readyMutex;
    std::condition_variable readyChanged;
    std::deque<ConnectionPtr> withCredentials;
    std::deque<ConnectionPtr> anonymous;
    int busyAnonymous = 0;

    std::thread waiter;
    std::vector<std::thread> workers;

    void wake()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    // From the listener thread and the workers.
    void toWaiting(ConnectionPtr c)
    {
        {
            std::lock_guard lock(arrivingMutex);
            // The waiting thread takes them over within moments and makes room there; this bound
            // only holds when it cannot keep up.
            if (stopping || arriving.size() >= std::size_t(limits.maxWaiting) * 4 + 64)
                return; // dropped: closes the connection
            arriving.push_back(std::move(c));
        }
        wake();
    }

    void toWorkers(ConnectionPtr c)
    {
        c->credentials = headHasCredentials(*c);
        std::lock_guard lock(readyMutex);
        if (withCredentials.size() + anonymous.size() >= std::size_t(limits.maxQueued))
            return;
        (c->credentials ? withCredentials : anonymous).push_back(std::move(c));
        readyChanged.notify_one();
    }

    enum class Step { Wait, Ready, Drop };

    // Moves a connection on as far as it goes without blocking.
    Step advance(Connection &c)
    {
        ERR_clear_error();
        if (c.phase == Connection::Phase::Draining)
            return drain(c);
        if (c.phase == Connection::Phase::Handshake) {
            const int r = SSL_accept(c.ssl);
            if (r != 1)
                return wantsMore(c, r);
            c.finishedHandshake = true;
            c.phase = Connection::Phase::Head;
            c.deadline = Clock::now() + std::chrono::seconds(limits.headerSeconds);
        }
        if (headComplete(c))
            return Step::Ready;
        char buffer[16384];
        for (;;) {
            const int n = SSL_read(c.ssl, buffer, sizeof buffer);
            if (n <= 0)
                return wantsMore(c, n);
            c.wantWrite = false;
            if (c.phase == Connection::Phase::Idle) {
                c.phase = Connection::Phase::Head;
                c.deadline = Clock::now() + std::chrono::seconds(limits.headerSeconds);
            }
            c.in.append(buffer, std::size_t(n));
            if (headComplete(c))
                return Step::Ready;
            if (c.in.size() - c.used > kMaxHead)
                return Step::Drop;
        }
    }

    Step drain(Connection &c)
    {
        char buffer[16384];
        for (;;) {
            const int n = SSL_read(c.ssl, buffer, sizeof buffer);
            if (n <= 0)
                return wantsMore(c, n);
            c.drained += std::uint64_t(n);
            if (c.drained > kMaxDrained)
                return Step::Drop;
        }
    }

    Step wantsMore(Connection &c, int result)
    {
        switch (SSL_get_error(c.ssl, result)) {
        case SSL_ERROR_WANT_READ:
            c.wantWrite = false;
            return Step::Wait;
        case SSL_ERROR_WANT_WRITE:
            c.wantWrite = true;
            return Step::Wait;
        default:
            ERR_clear_error();
            return Step::Drop;
        }
    }

    void waitLoop()
    {
        std::vector<ConnectionPtr> open;
        std::vector<pollfd> fds;
        while (!stopping) {
            std::vector<ConnectionPtr> added;
            {
                std::lock_guard lock(arrivingMutex);
                added.swap(arriving);
            }
            for (ConnectionPtr &c : added) {
                // A connection back from a worker may hold the next request already.
                if (c->phase != Connection::Phase::Handshake) {
                    const Step step = advance(*c);
                    if (step == Step::Ready)
                        toWorkers(std::move(c));
                    if (step != Step::Wait)
                        continue;
                }
                open.push_back(std::move(c));
            }
            // When full, the connection that has waited longest makes room: a client that works
            // finishes its handshake and head in moments, one that stalls is the oldest soon.
            while (open.size() > std::size_t(limits.maxWaiting)) {
                const auto oldest =
                    std::min_element(open.begin(), open.end(),
                                     [](const auto &a, const auto &b) { return a->since < b->since; });
                open.erase(oldest);
            }

            fds.assign(1, pollfd{wakeFd, POLLIN, 0});
            Clock::time_point next = Clock::now() + std::chrono::seconds(1);
            for (const ConnectionPtr &c : open) {
                fds.push_back(pollfd{c->fd, short(c->wantWrite ? POLLOUT : POLLIN), 0});
                next = std::min(next, c->deadline);
            }
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            ::poll(fds.data(), fds.size(), int(std::clamp<long long>(wait, 0, 1000)));
            if (fds[0].revents & POLLIN) {
                std::uint64_t count;
                [[maybe_unused]] const ssize_t n = ::read(wakeFd, &count, sizeof count);
            }

            const Clock::time_point now = Clock::now();
            std::vector<ConnectionPtr> still;
            still.reserve(open.size());
            for (std::size_t i = 0; i < open.size(); ++i) {
                ConnectionPtr &c = open[i];
                Step step = Step::Wait;
                if (fds[i + 1].revents != 0)
                    step = advance(*c);
                if (step == Step::Wait && now >= c->deadline)
                    step = Step::Drop;
                if (step == Step::Ready)
                    toWorkers(std::move(c));
                else if (step == Step::Wait)
                    still.push_back(std::move(c));
            }
            open.swap(still);
        }
    }

    void workLoop()
    {
        for (;;) {
            ConnectionPtr c;
            bool anon = false;
            {
                std::unique_lock lock(readyMutex);
                readyChanged.wait(lock, [this] {
                    return stopping || !withCredentials.empty() ||
                           (!anonymous.empty() && busyAnonymous < limits.workers - limits.reservedWorkers);
                });
                if (stopping)
                    return;
                if (!withCredentials.empty()) {
                    c = std::move(withCredentials.front());
                    withCredentials.pop_front();
                } else {
                    c = std::move(anonymous.front());
                    anonymous.pop_front();
                    anon = true;
                    ++busyAnonymous;
                }
            }
            serve(std::move(c));
            if (anon) {
                std::lock_guard lock(readyMutex);
                --busyAnonymous;
                readyChanged.notify_all();
            }
        }
    }

    void serve(ConnectionPtr c)
    {
        c->closeAfter = false;
        c->refused = false;
        c->bodyLeft = kUnlimited;
        bool closed = false;
        bool ok = false;
        {
            ConnectionStream stream(*c, limits.readSeconds);
            currentConnection = c.get();
            ok = server.process_request(stream, stopping, closed, [](httplib::Request &) {});
            currentConnection = nullptr;
        }
        if (c->refused && !stopping) {
            // The answer is out; no more is sent, and what the client still sends is dropped.
            SSL_shutdown(c->ssl);
            c->finishedHandshake = false;
            ::shutdown(c->fd, SHUT_WR);
            c->phase = Connection::Phase::Draining;
            c->wantWrite = false;
            c->deadline = Clock::now() + std::chrono::seconds(kDrainSeconds);
            toWaiting(std::move(c));
            return;
        }
        if (!ok || closed || c->closeAfter || stopping)
            return;
        c->in.erase(0, c->used);
        c->used = 0;
        c->credentials = false;
        c->phase = Connection::Phase::Idle;
        c->wantWrite = false;
        c->since = Clock::now();
        c->deadline = c->since + std::chrono::seconds(limits.keepAliveSeconds);
        toWaiting(std::move(c));
    }
};

GuardedHttpsServer::GuardedHttpsServer(const ConnectionLimits &limits)
    : d(std::make_unique<Private>(*this, limits))
{
    // A client that goes away while we write must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    d->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    new_task_queue = [] { return new HandOnQueue; };
    // The connections are kept open by this class; the parser's own keep-alive count is not used.
    set_keep_alive_timeout(limits.keepAliveSeconds);
    set_read_timeout(limits.readSeconds, 0);
    set_write_timeout(limits.readSeconds, 0);
    d->waiter = std::thread([this] { d->waitLoop(); });
    for (int i = 0; i < d->limits.workers; ++i)
        d->workers.emplace_back([this] { d->workLoop(); });
}

GuardedHttpsServer::~GuardedHttpsServer()
{
    shutdown();
    if (d->ctx)
        SSL_CTX_free(d->ctx);
    if (d->wakeFd >= 0)
        ::close(d->wakeFd);
}

bool GuardedHttpsServer::useCertificate(const std::string &certificateFile, const std::string &keyFile,
                                        std::string *error)
{
    auto fail = [error](const char *why) {
        if (error) {
            *error = why;
            char detail[256];
            if (const unsigned long code = ERR_get_error()) {
                ERR_error_string_n(code, detail, sizeof detail);
                *error += std::string(": ") + detail;
            }
        }
        ERR_clear_error();
        return false;
    };
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx)
        return fail("TLS kann nicht eingerichtet werden");
    if (d->ctx)
        SSL_CTX_free(d->ctx);
    d->ctx = ctx;
    // Set here rather than left to the system's OpenSSL settings: TLS 1.2 at least, and for
    // TLS 1.2 only suites with ephemeral keys and authenticated encryption (TLS 1.3 has no others).
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx,
                        SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_set_cipher_list(ctx, "ECDHE+AESGCM:ECDHE+CHACHA20") != 1)
        return fail("Die TLS-Verfahren können nicht gesetzt werden");
    if (SSL_CTX_use_certificate_chain_file(ctx, certificateFile.c_str()) != 1)
        return fail("Das Zertifikat kann nicht gelesen werden");
    if (SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1)
        return fail("Der Schlüssel kann nicht gelesen werden oder passt nicht zum Zertifikat");
    return true;
}

bool GuardedHttpsServer::is_valid() const
{
    return d->ctx != nullptr && d->wakeFd >= 0;
}

void GuardedHttpsServer::widenBacklog()
{
    const socket_t sock = svr_sock_;
    if (sock != INVALID_SOCKET)
        ::listen(sock, SOMAXCONN);
}

void GuardedHttpsServer::shutdown()
{
    stop();
    if (!d->stopping.exchange(true)) {
        d->wake();
        {
            std::lock_guard lock(d->readyMutex);
            d->readyChanged.notify_all();
        }
    }
    if (d->waiter.joinable())
        d->waiter.join();
    for (std::thread &t : d->workers)
        if (t.joinable())
            t.join();
    d->workers.clear();
    std::lock_guard lock(d->readyMutex);
    d->withCredentials.clear();
    d->anonymous.clear();
    std::lock_guard arrivingLock(d->arrivingMutex);
    d->arriving.clear();
}

void GuardedHttpsServer::closeAfterAnswer()
{
    if (currentConnection) {
        currentConnection->closeAfter = true;
        currentConnection->refused = true;
    }
}

void GuardedHttpsServer::limitBody(std::uint64_t bytes)
{
    if (currentConnection)
        currentConnection->bodyLeft = bytes;
}

bool GuardedHttpsServer::process_and_close_socket(socket_t sock)
{
    if (!d->ctx || d->stopping) {
        ::close(sock);
        return false;
    }
    SSL *ssl = SSL_new(d->ctx);
    if (!ssl) {
        ::close(sock);
        return false;
    }
    auto c = std::make_unique<Connection>(sock, ssl);
    const int flags = fcntl(sock, F_GETFL, 0);
    if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0 || SSL_set_fd(ssl, sock) != 1)
        return false;
    SSL_set_accept_state(ssl);
    c->deadline = Clock::now() + std::chrono::seconds(d->limits.handshakeSeconds);
    d->toWaiting(std::move(c));
    return true;
}

} // namespace ovrak
