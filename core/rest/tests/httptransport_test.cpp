// The time limit of the HTTPS transport against a local server that answers slowly: it applies
// to connecting and to each wait for data, never to the length of the whole transfer.

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "core/rest/httptransport.h"
#include "server/tlscertificate.h"

namespace {

using namespace std::chrono_literals;

// Sends its answer in pieces: "/slow" one piece every 100 ms, "/stall" one piece and then
// nothing until the test lets it go. Binary content, so that no compression holds pieces back.
class DribblingServer
{
public:
    bool start()
    {
        ovrak::TlsFiles tls;
        if (!ovrak::ensureTlsFiles(m_dir.path(), tls))
            return false;
        certificate = tls.certificate;
        m_server = std::make_unique<httplib::SSLServer>(QFile::encodeName(tls.certificate).constData(),
                                                        QFile::encodeName(tls.key).constData());
        m_server->Get("/slow", [](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t offset, httplib::DataSink &sink) {
                                                 if (offset >= 12 * 6) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::this_thread::sleep_for(100ms);
                                                 sink.write("Stück", 6);
                                                 return true;
                                             });
        });
        m_server->Get("/stall", [this](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t offset, httplib::DataSink &sink) {
                    if (offset > 0) {
                        std::unique_lock lock(m_mutex);
                        m_released.wait_for(lock, 20s, [this] { return m_release; });
                        return false;
                    }
                    sink.write("erstes", 6);
                    return true;
                });
        });
        port = m_server->bind_to_any_port("127.0.0.1");
        if (port <= 0)
            return false;
        m_listener = std::thread([this] { m_server->listen_after_bind(); });
        return true;
    }
    ~DribblingServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
        if (m_server)
            m_server->stop();
        if (m_listener.joinable())
            m_listener.join();
    }

    QString url(const char *path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path));
    }

    QString certificate;
    int port = 0;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_listener;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release = false;
};

TEST(HttpTransport, SlowButMovingDownloadOutlastsTheLimitAndSilenceEndsIt)
{
    DribblingServer server;
    ASSERT_TRUE(server.start());
    rest::HttpTransport transport;
    ASSERT_TRUE(transport.addCaFile(server.certificate));

    // About 1.2 s in all, never more than 0.1 s without data: the 0.6 s limit is never reached.
    rest::HttpRequest slow;
    slow.url = server.url("/slow");
    slow.timeoutMs = 600;
    const rest::HttpResponse all = transport.send(slow);
    ASSERT_TRUE(all.answered) << all.statusText.toStdString();
    EXPECT_EQ(all.status, 200);
    EXPECT_EQ(all.content, QByteArray("Stück").repeated(12));

    // Data, then silence: the limit ends the wait.
    rest::HttpRequest stalled;
    stalled.url = server.url("/stall");
    stalled.timeoutMs = 300;
    const rest::HttpResponse cut = transport.send(stalled);
    EXPECT_FALSE(cut.answered);
    EXPECT_EQ(cut.statusText, QStringLiteral("Zeitüberschreitung bei der Anfrage an 127.0.0.1"));
}

} // namespace
