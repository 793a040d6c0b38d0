// The time limit of the HTTPS transport against a local server that answers slowly: it applies
// to connecting and to each wait for data, never to the length of the whole transfer.

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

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

// A file on a disk that fills up: each write takes a few bytes, and once the room is gone a
// write fails with the reason.
class FillingDisk : public QIODevice
{
public:
    explicit FillingDisk(qint64 room) : m_room(room) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QByteArray written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        const qint64 n = std::min<qint64>({len, 4, m_room - written.size()});
        if (n <= 0) {
            setErrorString(QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr verfügbar"));
            return -1;
        }
        written.append(data, n);
        return n;
    }

private:
    qint64 m_room;
};

TEST(HttpTransport, DownloadIntoAFileThatTakesPiecesPartlyKeepsEveryByteOrTellsWhyNot)
{
    DribblingServer server;
    ASSERT_TRUE(server.start());
    rest::HttpTransport transport;
    ASSERT_TRUE(transport.addCaFile(server.certificate));
    const struct
    {
        qint64 room;
        bool answered;
    } cases[] = {{1000, true}, {20, false}};
    for (const auto &c : cases) {
        FillingDisk disk(c.room);
        rest::HttpRequest download;
        download.url = server.url("/slow");
        download.timeoutMs = 5000;
        download.answerSink = &disk;
        const rest::HttpResponse r = transport.send(download);
        EXPECT_EQ(r.answered, c.answered) << c.room << ": " << r.statusText.toStdString();
        if (c.answered) {
            EXPECT_EQ(disk.written, QByteArray("Stück").repeated(12)) << "short writes are no failure";
        } else {
            EXPECT_EQ(r.statusText, QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr verfügbar"));
            EXPECT_EQ(disk.written.size(), 20);
        }
    }
}

// A key and a certificate for one address, self-signed or signed by another.
struct Issued
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> cert{nullptr, X509_free};
};

Issued issue(const char *address, bool ca, const Issued *issuer)
{
    Issued out;
    out.key.reset(EVP_RSA_gen(2048));
    out.cert.reset(X509_new());
    X509 *c = out.cert.get();
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), ca ? 1 : 2);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 3600);
    X509_set_pubkey(c, out.key.get());
    if (ca) // so that what it signs has another name and is not taken for self-signed
        X509_NAME_add_entry_by_txt(X509_get_subject_name(c), "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char *>("ovrak-server"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(c), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(address), -1, -1, 0);
    X509 *signer = issuer ? issuer->cert.get() : c;
    X509_set_issuer_name(c, X509_get_subject_name(signer));
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, signer, c, nullptr, nullptr, 0);
    const std::string san = std::string("IP:") + address;
    for (const auto &[nid, value] : {std::pair{NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE"},
                                     std::pair{NID_subject_alt_name, san.c_str()}}) {
        X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(c, ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(c, issuer ? issuer->key.get() : out.key.get(), EVP_sha256());
    return out;
}

// Answers "/ok" on a loopback address with the given certificate.
class OneAnswerServer
{
public:
    OneAnswerServer(const char *address, const Issued &issued)
        : m_server(issued.cert.get(), issued.key.get()), m_address(address)
    {
        m_server.Get("/ok", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("ok", "text/plain");
        });
        m_port = m_server.bind_to_any_port(address);
        m_listener = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~OneAnswerServer()
    {
        m_server.stop();
        m_listener.join();
    }
    QString url() const
    {
        return QStringLiteral("https://%1:%2/ok").arg(QLatin1String(m_address)).arg(m_port);
    }
    bool bound() const { return m_port > 0; }

private:
    httplib::SSLServer m_server;
    const char *m_address;
    int m_port = 0;
    std::thread m_listener;
};

TEST(HttpTransport, ServerCertificateIsTrustedOnlyForTheHostItNames)
{
    // The server's own certificate as earlier versions made it: a CA for 127.0.0.1.
    const Issued own = issue("127.0.0.1", true, nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath("server.crt");
    {
        std::unique_ptr<BIO, decltype(&BIO_free_all)> bio(BIO_new_file(file.toLocal8Bit().constData(), "w"),
                                                          BIO_free_all);
        ASSERT_TRUE(bio && PEM_write_bio_X509(bio.get(), own.cert.get()));
    }
    // Gone before the servers, so that they need not wait for its open connections.
    auto transport = std::make_unique<rest::HttpTransport>();
    ASSERT_TRUE(transport->addCaFile(file));

    const Issued sameHost = issue("127.0.0.1", false, &own);
    OneAnswerServer trusted("127.0.0.1", sameHost);
    ASSERT_TRUE(trusted.bound());
    rest::HttpRequest request;
    request.url = trusted.url();
    const rest::HttpResponse answer = transport->send(request);
    ASSERT_TRUE(answer.answered) << answer.statusText.toStdString();
    EXPECT_EQ(answer.content, "ok");

    // Another host (another loopback address) with a certificate that key signed: refused.
    const Issued otherHost = issue("127.0.0.2", false, &own);
    OneAnswerServer other("127.0.0.2", otherHost);
    ASSERT_TRUE(other.bound());
    request.url = other.url();
    const rest::HttpResponse refused = transport->send(request);
    EXPECT_FALSE(refused.answered) << refused.content.toStdString();
    transport.reset();
}

} // namespace
