/*
 * Starts and stops a small HTTPS server whose answers a test sets. start makes the certificate,
 * registers one handler for five methods, binds the port and runs the listener in a thread. The
 * handler works on the server's threads and shares the answers and the record with the test under
 * m_mutex.
 */
#include "server/testsupport/cannedserver.h"

#include <QFile>

#include <httplib.h>

#include "server/tlscertificate.h"

namespace test {

// Defined here and not in the header, where SSLServer is incomplete and the unique_ptr could not
// destroy it.
CannedServer::CannedServer() = default;

CannedServer::~CannedServer()
{
    stop();
}

bool CannedServer::start(QString *error)
{
    ovrak::TlsFiles tls;
    if (!ovrak::ensureTlsFiles(m_dir.path(), tls, error))
        return false;
    m_certificate = tls.certificate;
    m_server = std::make_unique<httplib::SSLServer>(QFile::encodeName(tls.certificate).constData(),
                                                    QFile::encodeName(tls.key).constData());
    if (!m_server->is_valid()) {
        if (error)
            *error = QStringLiteral("TLS-Dateien unbrauchbar");
        return false;
    }
    // Catch-all routes (not a pre-routing handler, which runs before the body is read).
    const httplib::Server::Handler handler = [this](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(m_mutex);
        // Recorded before the lookup, so requests that end in 404 are listed too.
        m_received.push_back({req.method, req.path, req.body, req.has_header("Authorization")});
        const auto it = m_answers.find({req.method, req.path});
        if (it == m_answers.end()) {
            res.status = 404;
            return;
        }
        res.status = it->second.status;
        if (!it->second.body.empty())
            res.set_content(it->second.body, it->second.contentType);
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Patch(".*", handler);
    m_server->Delete(".*", handler);
    // Each answer closes its connection: a stop would otherwise wait out the keep-alive time of
    // every connection a client still holds (five seconds).
    m_server->set_keep_alive_max_count(1);
    // Bound before the thread starts, so port() is right as soon as start returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        if (error)
            *error = QStringLiteral("kein freier Port");
        return false;
    }
    m_listener = std::thread([this] { m_server->listen_after_bind(); });
    return true;
}

// The order matters: stop ends the listening, join waits for the thread that uses m_server, and
// then the server is freed. A second call, as from the destructor, finds nothing left to do.
void CannedServer::stop()
{
    if (m_server)
        m_server->stop();
    if (m_listener.joinable())
        m_listener.join();
    m_server.reset();
}

void CannedServer::answer(const std::string &method, const std::string &path, Answer a)
{
    std::lock_guard lock(m_mutex);
    // Setting the same method and path again replaces the earlier answer.
    m_answers[{method, path}] = std::move(a);
}

std::vector<CannedServer::Received> CannedServer::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void CannedServer::clearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

} // namespace test
