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
#include <nlohmann/json.hpp>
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
// What a request that finds every place in the queue taken is told to wait.
constexpr int kBusyRetrySeconds = 1;

struct Connection
{
    enum class Phase { Handshake, Idle, Head, Answering, Draining };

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
    std::string out; // an answer the waiting thread sends itself
    std::size_t sent = 0;
    std::string remote; // the client's address
    bool credentials = false;
    bool closeAfter = false;
    bool refused = false;   // answered before its body was read
    bool keepAlive = false; // the answer told the client that the connection stays open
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

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return text;
}

std::string trimmed(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// What the waiting thread needs of a complete request head; the parser reads it fully later.
struct RequestHead
{
    std::string method;
    std::string path;
    std::string authorization;
    bool hasAuthorization = false;
};

RequestHead readHead(const Connection &c)
{
    RequestHead head;
    const std::size_t end = c.in.find("\r\n\r\n", c.used);
    std::size_t at = c.used;
    const std::size_t lineEnd = c.in.find("\r\n", at);
    const std::string requestLine = c.in.substr(at, lineEnd - at);
    const std::size_t space = requestLine.find(' ');
    head.method = requestLine.substr(0, space);
    if (space != std::string::npos) {
        const std::string target =
            requestLine.substr(space + 1, requestLine.find(' ', space + 1) - space - 1);
        head.path = target.substr(0, target.find('?'));
    }
    for (at = lineEnd + 2; at < end;) {
        const std::size_t next = std::min(c.in.find("\r\n", at), end);
        const std::string line = c.in.substr(at, next - at);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && lowered(line.substr(0, colon)) == "authorization") {
            head.hasAuthorization = true;
            head.authorization = trimmed(line.substr(colon + 1));
        }
        at = next + 2;
    }
    return head;
}

// HTTP/1.1 keeps the connection unless the client says "close"; HTTP/1.0 only when it says
// "keep-alive". Tokens count without regard to case.
bool clientKeepsAlive(const httplib::Request &req)
{
    bool close = false, keep = false;
    const std::size_t n = req.get_header_value_count("Connection");
    for (std::size_t i = 0; i < n; ++i) {
        std::string value = lowered(req.get_header_value("Connection", i));
        for (std::size_t at = 0; at <= value.size();) {
            const std::size_t comma = std::min(value.find(',', at), value.size());
            const std::string token = trimmed(value.substr(at, comma - at));
            close = close || token == "close";
            keep = keep || token == "keep-alive";
            at = comma + 1;
        }
    }
    if (close)
        return false;
    return req.version == "HTTP/1.1" || (req.version == "HTTP/1.0" && keep);
}

// The answer to a request that finds the queue full: the client is told to come back, rather
// than find its connection closed without a word.
std::string busyAnswer(const std::string &method)
{
    static const std::string body = [] {
        nlohmann::ordered_json j;
        j["success"] = false;
        j["message"] = "Der Server ist ausgelastet. Bitte in einer Sekunde erneut versuchen.";
        return j.dump();
    }();
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=utf-8\r\n"
           "Retry-After: " +
           std::to_string(kBusyRetrySeconds) +
           "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           (method == "HEAD" ? std::string() : body);
}

void socketAddress(int fd, bool local, std::string &ip, int &port)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    const int r = local ? getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len)
                        : getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len);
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

    void address(bool local, std::string &ip, int &port) const { socketAddress(m_c.fd, local, ip, port); }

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
    Private(GuardedHttpsServer &s, const ConnectionLimits &l, HeldBack h)
        : server(s), limits(normalised(l)), heldBack(std::move(h))
    {
    }

    // At least one worker, and at least one of them open to anonymous requests ("/status/alive").
    static ConnectionLimits normalised(ConnectionLimits l)
    {
        l.workers = std::max(1, l.workers);
        l.reservedWorkers = std::clamp(l.reservedWorkers, 0, l.workers - 1);
        return l;
    }

    GuardedHttpsServer &server;
    const ConnectionLimits limits;
    const HeldBack heldBack;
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

    // A complete head goes to the queue of its kind; when the queue is full it is given back,
    // with its refusal to be sent.
    ConnectionPtr toWorkers(ConnectionPtr c)
    {
        const RequestHead head = readHead(*c);
        // Credentials that failed a moment ago earn no reserved worker: a flood of wrong
        // passwords queues with the anonymous requests instead of ahead of them.
        c->credentials =
            head.hasAuthorization && !(heldBack && heldBack(c->remote, head.path, head.authorization));
        {
            std::lock_guard lock(readyMutex);
            if (withCredentials.size() + anonymous.size() < std::size_t(limits.maxQueued)) {
                (c->credentials ? withCredentials : anonymous).push_back(std::move(c));
                readyChanged.notify_one();
                return nullptr;
            }
        }
        c->out = busyAnswer(head.method);
        c->sent = 0;
        c->phase = Connection::Phase::Answering;
        c->deadline = Clock::now() + std::chrono::seconds(limits.readSeconds);
        return c;
    }

    // The answer is out: no more is sent, and what the client still sends is read and dropped
    // for a while, so that it gets to read the answer instead of a reset connection.
    static void startDraining(Connection &c)
    {
        SSL_shutdown(c.ssl);
        c.finishedHandshake = false;
        ::shutdown(c.fd, SHUT_WR);
        c.phase = Connection::Phase::Draining;
        c.wantWrite = false;
        c.deadline = Clock::now() + std::chrono::seconds(kDrainSeconds);
    }

    enum class Step { Wait, Ready, Drop };

    // Moves a connection on as far as it goes without blocking.
    Step advance(Connection &c)
    {
        ERR_clear_error();
        if (c.phase == Connection::Phase::Answering)
            return answer(c);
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

    Step answer(Connection &c)
    {
        while (c.sent < c.out.size()) {
            const int n = SSL_write(c.ssl, c.out.data() + c.sent, int(c.out.size() - c.sent));
            if (n <= 0)
                return wantsMore(c, n);
            c.sent += std::size_t(n);
        }
        startDraining(c);
        return drain(c);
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

    // Where a connection goes after a step: to the workers, on waiting here, or closed.
    void place(ConnectionPtr c, Step step, std::vector<ConnectionPtr> &waiting)
    {
        if (step == Step::Ready) {
            c = toWorkers(std::move(c));
            if (!c)
                return;
            step = advance(*c); // a refusal goes out at once when the socket takes it
        }
        if (step == Step::Wait)
            waiting.push_back(std::move(c));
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
                if (c->phase == Connection::Phase::Handshake)
                    open.push_back(std::move(c));
                else
                    place(std::move(c), advance(*c), open);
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
                place(std::move(c), step, still);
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
        c->keepAlive = false;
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
            startDraining(*c);
            toWaiting(std::move(c));
            return;
        }
        // The answer said whether the connection stays open (see keepAliveHeaders); the parser's
        // own view is not used, so that a pipelined request is never dropped without a word.
        if (!ok || !c->keepAlive || c->closeAfter || stopping)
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

GuardedHttpsServer::GuardedHttpsServer(const ConnectionLimits &limits, HeldBack heldBack)
    : d(std::make_unique<Private>(*this, limits, std::move(heldBack)))
{
    // A client that goes away while we write must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    d->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    new_task_queue = [] { return new HandOnQueue; };
    // The connections are kept open by this class; the parser's own keep-alive count is not used.
    set_keep_alive_timeout(limits.keepAliveSeconds);
    set_read_timeout(limits.readSeconds, 0);
    set_write_timeout(limits.readSeconds, 0);
    // Runs as each answer's head is written: it says whether the connection stays open, and
    // serve() then does what it said.
    set_post_routing_handler(
        [this](const httplib::Request &req, httplib::Response &res) { keepAliveHeaders(req, res); });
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

void GuardedHttpsServer::keepAliveHeaders(const httplib::Request &req, httplib::Response &res)
{
    Connection *c = currentConnection;
    const bool keep = c && !c->closeAfter && !d->stopping && clientKeepsAlive(req);
    if (c)
        c->keepAlive = keep;
    res.headers.erase("Connection");
    res.headers.erase("Keep-Alive");
    if (!keep) {
        res.set_header("Connection", "close");
        return;
    }
    if (req.version == "HTTP/1.0")
        res.set_header("Connection", "keep-alive");
    res.set_header("Keep-Alive", "timeout=" + std::to_string(d->limits.keepAliveSeconds));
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
    int port = 0;
    socketAddress(sock, false, c->remote, port);
    const int flags = fcntl(sock, F_GETFL, 0);
    if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0 || SSL_set_fd(ssl, sock) != 1)
        return false;
    SSL_set_accept_state(ssl);
    c->deadline = Clock::now() + std::chrono::seconds(d->limits.handshakeSeconds);
    d->toWaiting(std::move(c));
    return true;
}

} // namespace ovrak
