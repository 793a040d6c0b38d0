#pragma once

// The HTTPS side of ovrak-server. Idle and slow clients must not hold a worker: one waiting
// thread runs every TLS handshake and collects every request head under a deadline, and only a
// complete head goes to a worker. Between two requests a connection waits there again.
// Requests that carry credentials have workers of their own in reserve, so signed-in work is
// served while anonymous requests queue. A request that finds the queue full is answered 503 at
// once; pipelined requests are answered in order.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <httplib.h>

#include "server/serverconfig.h"

namespace ovrak {

class GuardedHttpsServer : public httplib::Server
{
public:
    // Whether the credentials of a request head are held back after failed sign-ins (client
    // address, path, value of the "Authorization" header): such a request queues with the
    // anonymous ones. Asked on the waiting thread: it must answer at once.
    using HeldBack = std::function<bool(const std::string &client, const std::string &path,
                                        const std::string &authorization)>;

    explicit GuardedHttpsServer(const ConnectionLimits &limits, HeldBack heldBack = {});
    ~GuardedHttpsServer() override;
    GuardedHttpsServer(const GuardedHttpsServer &) = delete;
    GuardedHttpsServer &operator=(const GuardedHttpsServer &) = delete;

    // TLS 1.2 or newer with forward-secret AEAD suites only; false with a message.
    bool useCertificate(const std::string &certificateFile, const std::string &keyFile, std::string *error);
    bool is_valid() const override;
    // After binding: lets the kernel hold as many new connections as it allows (the library's
    // own backlog is a handful, and a burst of connections would wait for a retry).
    void widenBacklog();
    // Stops listening, ends the waiting thread and the workers and closes every connection.
    void shutdown();

    // For the request on the calling worker: the connection is closed after the answer (a body
    // left unread must not be taken for the next request).
    static void closeAfterAnswer();
    // For the request on the calling worker: how many body bytes it may read at most.
    static void limitBody(std::uint64_t bytes);

private:
    bool process_and_close_socket(socket_t sock) override;
    // Makes the answer's head say whether the connection stays open, and remembers it.
    void keepAliveHeaders(const httplib::Request &req, httplib::Response &res);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ovrak
