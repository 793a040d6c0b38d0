// Clients that stall, announce too much or send what can be read two ways: the server stays
// available and answers from the request head, before it reads a body.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server/ovrakserver.h"
#include "server/password.h"
#include "server/serverconfig.h"
#include "server/tlscertificate.h"

using namespace ovrak;

namespace {

const char *const kRootPassword = "Root-Kennwort 1";

// An in-process server with settings of the test's choosing.
class Server
{
public:
    // A maxUpload of 0 keeps the configuration's own limit. The server is built here but not
    // started; tests call start() before they use port() or client().
    explicit Server(const ConnectionLimits &limits = {}, std::uint64_t maxUpload = 0)
    {
        ServerConfig config;
        config.dataFolder = m_dir.path();
        config.rootPasswordHash = hashPassword(QString::fromLatin1(kRootPassword), 4);
        config.logRequests = false;
        config.limits = limits;
        if (maxUpload > 0)
            config.maxUploadBytes = maxUpload;
        m_server = std::make_unique<OvrakServer>(config);
    }

    bool start()
    {
        QString error;
        const bool ok = m_server->start(&error);
        // The failure text is reported here, so that a test's ASSERT_TRUE needs no message of its
        // own.
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
    int port() const { return m_server->port(); }
    // Creates the school database "schule1" as root; the status of the answer.
    int createSchool() const
    {
        const auto res =
            client(true)->Post("/api/schema/root/create/schule1",
                               R"({"user":"schule_db","password":"Db-Kennwort 1"})", "application/json");
        // -1 stands for no answer at all, as it cannot be an HTTP status.
        return res ? res->status : -1;
    }
    QString dataFolder() const { return m_dir.path(); }
    OvrakServer &server() { return *m_server; }

    // A verifying client that gives up after two seconds.
    std::unique_ptr<httplib::SSLClient> client(bool asRoot) const
    {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port());
        c->set_ca_cert_path(m_server->certificateFile().toStdString().c_str());
        c->enable_server_certificate_verification(true);
        c->set_connection_timeout(2, 0);
        c->set_read_timeout(2, 0);
        c->set_write_timeout(2, 0);
        if (asRoot)
            c->set_basic_auth("root", kRootPassword);
        return c;
    }

private:
    // Declared before the server, so it is destroyed after it: the folder must not vanish under a
    // running server.
    QTemporaryDir m_dir;
    std::unique_ptr<OvrakServer> m_server;
};

// A client on the bare socket: it can stop anywhere, send anything and see when the server closes.
class RawClient
{
public:
    ~RawClient()
    {
        // SSL_set_fd does not hand over the socket, so freeing the TLS objects leaves it open and
        // it is closed separately. No TLS shutdown is sent; the server sees the bare connection
        // end.
        if (m_ssl)
            SSL_free(m_ssl);
        if (m_ctx)
            SSL_CTX_free(m_ctx);
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool connectTcp(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Every wait of this client ends after ten seconds at the latest.
        timeval limit{10, 0};
        // Set before connect, so that on Linux the limit bounds the connecting as well as later
        // reads and writes.
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }

    // The certificate is not checked: these tests are about what the server accepts.
    bool handshake(int maxVersion = 0, const char *ciphers = nullptr)
    {
        // Needs connectTcp() first and works once per object. A maxVersion of 0 sets no upper
        // bound, and without ciphers OpenSSL's own list is offered. The list governs TLS 1.2 and
        // older alone, so a caller that passes one must also cap the version at 1.2, or TLS 1.3
        // could be agreed on with a suite outside the list.
        m_ctx = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_security_level(m_ctx, 0); // may offer what the server must refuse
        // Set explicitly, since an OpenSSL build may start at a higher version by default; a
        // maximum of TLS 1.0 would then leave no version to offer.
        SSL_CTX_set_min_proto_version(m_ctx, TLS1_VERSION);
        if (maxVersion)
            SSL_CTX_set_max_proto_version(m_ctx, maxVersion);
        if (ciphers && SSL_CTX_set_cipher_list(m_ctx, ciphers) != 1)
            return false;
        m_ssl = SSL_new(m_ctx);
        SSL_set_fd(m_ssl, m_fd);
        return SSL_connect(m_ssl) == 1;
    }

    bool send(const std::string &bytes)
    {
        // Works on either layer: plain TCP until handshake() has run, TLS afterwards. MSG_NOSIGNAL
        // turns a plain write to a closed connection into an error instead of a signal that ends
        // the process. A partial plain write counts as a failure.
        return m_ssl ? SSL_write(m_ssl, bytes.data(), int(bytes.size())) == int(bytes.size())
                     : ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    // What one read brings (empty on time-out or close).
    std::string readSome()
    {
        // Reads through TLS, so handshake() must have succeeded.
        char buffer[4096];
        const int n = SSL_read(m_ssl, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
    }

    // What arrives until the server closes the connection; closed is false when it stays open.
    std::string readToEnd(bool &closed)
    {
        std::string all;
        char buffer[4096];
        for (;;) {
            // Without a handshake the socket is read directly, which lets a test watch a client
            // that never spoke TLS.
            const int n =
                m_ssl ? SSL_read(m_ssl, buffer, sizeof buffer) : int(::recv(m_fd, buffer, sizeof buffer, 0));
            if (n > 0) {
                all.append(buffer, std::size_t(n));
                continue;
            }
            const bool timedOut = m_ssl ? SSL_get_error(m_ssl, n) == SSL_ERROR_SYSCALL &&
                                              (errno == EAGAIN || errno == EWOULDBLOCK)
                                        : n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            closed = !timedOut;
            return all;
        }
    }

private:
    int m_fd = -1;
    SSL_CTX *m_ctx = nullptr;
    SSL *m_ssl = nullptr;
};

// Sends the bytes on a new TLS connection and reads until the server closes it; false when the
// connection cannot be made.
bool exchange(int port, const std::string &bytes, std::string &answer, bool &closed)
{
    RawClient client;
    // The short circuit keeps the order: connect, handshake, then the bytes in one call.
    if (!client.connectTcp(port) || !client.handshake() || !client.send(bytes))
        return false;
    answer = client.readToEnd(closed);
    return true;
}

std::string basicAuth(const std::string &user, const std::string &password)
{
    // A complete header line with its line break, so callers can place it anywhere between the
    // request line and the blank line that ends the head.
    return "Authorization: Basic " +
           QByteArray::fromStdString(user + ":" + password).toBase64().toStdString() + "\r\n";
}

// Sends one byte of a never-ending request head to each client, now and then, until stopped.
class Trickler
{
public:
    // The thread works on the caller's vector, not on a copy: the vector must outlive this object
    // and keep its size. Each round sends one byte per client, first the 56 of the head and then
    // the letter a without end, so the X-Langsam line is never finished. At 200 ms a round, a
    // client has sent about five bytes after one second. Failed sends are ignored, so one closed
    // connection does not stop the others.
    explicit Trickler(std::vector<std::unique_ptr<RawClient>> &clients)
        : m_thread([this, &clients] {
              const std::string head = "GET /status/alive HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Langsam: ";
              for (std::size_t i = 0; !m_stop; ++i) {
                  for (auto &c : clients)
                      c->send(std::string(1, i < head.size() ? head[i] : 'a'));
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
              }
          })
    {
    }
    ~Trickler()
    {
        // The flag is looked at once per round, so join() waits for the current sends and one
        // pause. Without the join the thread could touch clients that are already gone.
        m_stop = true;
        m_thread.join();
    }

private:
    // Stands before m_thread because members are initialised in this order, and the thread reads
    // the flag as soon as it starts.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

// 64 clients that connect without starting TLS and 8 that trickle a request head are held open
// together. Eight is also the default number of workers, so a server that gave each trickling
// connection a worker would have none left for the three requests below.
TEST(HostileClients, IdleAndTricklingConnectionsLeaveTheServerAvailable)
{
    Server server;
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 64; ++i) {
        idle.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(idle.back()->connectTcp(server.port()));
    }
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(slow.back()->connectTcp(server.port()));
        ASSERT_TRUE(slow.back()->handshake());
    }
    // Declared after the clients, so it stops before they are destroyed.
    const Trickler trickler(slow);

    // Each client gives up after two seconds.
    const auto alive = server.client(false)->Get("/status/alive");
    ASSERT_TRUE(alive) << httplib::to_string(alive.error());
    EXPECT_EQ(alive->status, 200);
    const auto schemata = server.client(true)->Get("/config/db/schemata");
    ASSERT_TRUE(schemata) << httplib::to_string(schemata.error());
    EXPECT_EQ(schemata->status, 200);
    // A request without credentials must be judged too, not left hanging: 401 is an answer, a
    // time-out would be none.
    const auto wrong = server.client(false)->Get("/config/db/schemata");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
}

// 20 silent connections compete for 8 waiting places, so at least 12 have to go, and the status
// check that arrives last must still find a place. The first client is the one looked at because
// it has waited longest. It receives no bytes, as it has not begun TLS.
TEST(HostileClients, WhenTheWaitingRoomIsFullTheLongestWaitingMakesRoom)
{
    ConnectionLimits limits;
    limits.maxWaiting = 8;
    Server server(limits);
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(idle.back()->connectTcp(server.port()));
    }
    const auto alive = server.client(false)->Get("/status/alive");
    ASSERT_TRUE(alive) << httplib::to_string(alive.error());
    EXPECT_EQ(alive->status, 200);
    bool closed = false;
    EXPECT_EQ(idle.front()->readToEnd(closed), "");
    EXPECT_TRUE(closed) << "the first of them is gone";
}

// Three kinds of client each run into a different limit of one second: silent into that of the
// handshake, slow into that of the request head, stalled into that of reading the body. The
// trickling client needs a deadline for the head as a whole; a limit that began anew with each
// byte would not be reached at one byte every 200 ms.
TEST(HostileClients, SilentAndTricklingConnectionsAreClosedAtTheirDeadline)
{
    ConnectionLimits limits;
    limits.handshakeSeconds = 1;
    limits.headerSeconds = 1;
    limits.readSeconds = 1;
    Server server(limits);
    ASSERT_TRUE(server.start());

    RawClient silent;
    ASSERT_TRUE(silent.connectTcp(server.port()));
    std::vector<std::unique_ptr<RawClient>> slow;
    slow.push_back(std::make_unique<RawClient>());
    ASSERT_TRUE(slow.back()->connectTcp(server.port()));
    ASSERT_TRUE(slow.back()->handshake());
    const Trickler trickler(slow);
    RawClient stalled;
    ASSERT_TRUE(stalled.connectTcp(server.port()));
    ASSERT_TRUE(stalled.handshake());
    // The head is complete and announces 100 bytes, of which 7 follow.
    ASSERT_TRUE(stalled.send("POST /api/schema/root/create/schule1 HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                             basicAuth("root", kRootPassword) + "Content-Length: 100\r\n\r\n{\"user\""));

    bool closed = false;
    // Whether the server answers before it closes is left open for this client; the other two must
    // receive nothing at all.
    stalled.readToEnd(closed);
    EXPECT_TRUE(closed) << "a body that stops coming";
    closed = false;
    EXPECT_EQ(silent.readToEnd(closed), "");
    EXPECT_TRUE(closed) << "a client that never starts TLS";
    closed = false;
    EXPECT_EQ(slow.front()->readToEnd(closed), "");
    EXPECT_TRUE(closed) << "a request head that never ends";
}

// The status has to follow from the head alone: the requests announce up to 1 GiB but send at most
// four bytes of body, so a server that waited for the rest would have nothing to answer yet.
TEST(HostileClients, BodiesAreRefusedFromTheHeadBeforeTheyAreRead)
{
    // The upload limit is 64 MiB and applies apart from the 1 MiB for JSON bodies.
    Server server(ConnectionLimits{}, std::uint64_t(64) * 1024 * 1024);
    ASSERT_TRUE(server.start());
    ASSERT_EQ(server.createSchool(), 200);

    const std::string root = basicAuth("root", kRootPassword);
    const std::string wrongRoot = basicAuth("root", "falsch");
    // post and upload stop after a header line, without the blank line: the cases add the headers
    // they are about and end the head themselves.
    const std::string post = "POST /db/schule1/wiedervorlage/neu HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/json\r\n";
    const std::string upload = "POST /db/schule1/import/sqlite HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Type: multipart/form-data; boundary=xyz\r\n";
    const struct
    {
        // Credentials are judged before size: 268435456 bytes are 256 MiB, far over the JSON
        // limit, yet without credentials the answer is 401, and so it is for the upload of 1 GiB.
        // Signed in, 2097152 bytes (2 MiB) of JSON and 134217728 bytes (128 MiB) of upload get
        // 413. The wrong password comes with sizes within the limits, 512 KiB and 32 MiB, so
        // nothing but the password is at fault.
        std::string request; // the head, and at most a few bytes of the body
        const char *status;
        const char *what;
    } cases[] = {
        {post + "Content-Length: 268435456\r\n\r\n", "401", "large JSON body without credentials"},
        {post + wrongRoot + "Content-Length: 524288\r\n\r\n", "401", "large JSON body, wrong password"},
        {post + root + "Content-Length: 2097152\r\n\r\n", "413", "JSON body over 1 MiB"},
        {post + "Transfer-Encoding: chunked\r\n\r\n", "401", "chunked body without credentials"},
        {post + "Expect: 100-continue\r\nContent-Length: 1000\r\n\r\n", "401", "asks before it sends"},
        {upload + "Content-Length: 1073741824\r\n\r\n", "401", "upload without credentials"},
        {upload + wrongRoot + "Content-Length: 33554432\r\n\r\n", "401", "upload, wrong password"},
        {upload + root + "Content-Length: 134217728\r\n\r\n", "413", "upload over the configured size"},
        {"GET /status/alive HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\n\r\nabcd", "400",
         "body on GET"},
        {post + root + "Content-Length: 10\r\nTransfer-Encoding: chunked\r\n\r\n", "400",
         "length and chunks at once"},
        {post + root + "Content-Length: 10\r\nContent-Length: 12\r\n\r\n", "400", "two lengths"},
        {post + root + "Transfer-Encoding: gzip, chunked\r\n\r\n", "400", "an encoding we cannot read"},
    };
    for (const auto &t : cases) {
        std::string answer;
        bool closed = false;
        ASSERT_TRUE(exchange(server.port(), t.request, answer, closed)) << t.what;
        // The first 12 characters are the version, a space and the three digits of the status.
        EXPECT_EQ(answer.substr(0, 12), std::string("HTTP/1.1 ") + t.status) << t.what << "\n" << answer;
        EXPECT_TRUE(closed) << t.what << ": the unread body must not be taken for a request";
    }
    // A client that sends its whole body before it reads still gets to read the refusal.
    const auto tooLarge = server.client(true)->Post("/db/schule1/wiedervorlage/neu",
                                                    std::string(2 * 1024 * 1024, ' '), "application/json");
    // Closing a socket with unread bytes makes TCP send a reset, which can discard the answer
    // before the client has read it; the request would then come back without a result.
    ASSERT_TRUE(tooLarge) << httplib::to_string(tooLarge.error());
    EXPECT_EQ(tooLarge->status, 413);
    // The refused uploads must not have left a temporary file either.
    EXPECT_TRUE(QDir(server.dataFolder() + "/tmp").isEmpty());
}

TEST(HostileClients, UploadOverTheLimitWithoutLengthIsCutAndLeavesNoFile)
{
    Server server(ConnectionLimits{}, 64 * 1024);
    ASSERT_TRUE(server.start());
    ASSERT_EQ(server.createSchool(), 200);
    // Chunks carry no total: the limit holds while the body is read.
    std::string body = "--xyz\r\nContent-Disposition: form-data; name=\"database\"; filename=\"a.sqlite\"\r\n"
                       "Content-Type: application/octet-stream\r\n\r\n" +
                       std::string(200 * 1024, 'x') + "\r\n--xyz--\r\n";
    std::string request =
        "POST /db/schule1/import/sqlite HTTP/1.1\r\nHost: 127.0.0.1\r\n" + basicAuth("root", kRootPassword) +
        "Content-Type: multipart/form-data; boundary=xyz\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The body is cut into pieces of 8192 bytes, each after its length in hexadecimal: 25 pieces
    // marked 2000 and a last one of 130 bytes marked 82. Eight pieces make exactly 64 KiB, so the
    // limit is passed in the ninth.
    for (std::size_t at = 0; at < body.size(); at += 8192) {
        const std::string chunk = body.substr(at, 8192);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        request += size + chunk + "\r\n";
    }
    // The chunk of length 0 ends the body; without it the request would be incomplete and not just
    // too large.
    request += "0\r\n\r\n";

    RawClient client;
    ASSERT_TRUE(client.connectTcp(server.port()));
    ASSERT_TRUE(client.handshake());
    client.send(request); // the server may close before it has everything
    bool closed = false;
    const std::string answer = client.readToEnd(closed);
    // The status is 400 here, not the 413 that an upload gets when its head already announces too
    // much.
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 400") << answer;
    // The search text stops before the ß, so the check does not depend on how that letter is
    // encoded in the answer.
    EXPECT_NE(answer.find("zu gro"), std::string::npos) << answer;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(QDir(server.dataFolder() + "/tmp").isEmpty());
}

// The TLS 1.2 cases offer a single suite, so the handshake can succeed only if the server takes
// that very suite. The last case leaves everything to OpenSSL and shows that an ordinary client
// gets in.
TEST(HostileClients, OnlyTls12AndNewerWithForwardSecretAeadSuites)
{
    Server server;
    ASSERT_TRUE(server.start());
    const struct
    {
        int maxVersion;
        const char *ciphers;
        bool accepted;
    } cases[] = {
        {TLS1_1_VERSION, nullptr, false},
        {TLS1_VERSION, nullptr, false},
        {TLS1_2_VERSION, "AES128-GCM-SHA256", false},       // no ephemeral key
        {TLS1_2_VERSION, "AES256-SHA256", false},           // neither
        {TLS1_2_VERSION, "ECDHE-RSA-AES128-SHA256", false}, // not authenticated encryption
        {TLS1_2_VERSION, "ECDHE-RSA-AES128-SHA", false},
        {TLS1_2_VERSION, "ECDHE-RSA-AES256-GCM-SHA384", true},
        {TLS1_2_VERSION, "ECDHE-RSA-CHACHA20-POLY1305", true},
        {0, nullptr, true},
    };
    for (const auto &t : cases) {
        // A fresh client per case, since a RawClient connects and shakes hands once.
        RawClient client;
        ASSERT_TRUE(client.connectTcp(server.port()));
        EXPECT_EQ(client.handshake(t.maxVersion, t.ciphers), t.accepted)
            << std::hex << t.maxVersion << " " << (t.ciphers ? t.ciphers : "default");
    }
}

// First the generated certificate is examined; then it is turned into a CA certificate by hand and
// written back, and a second ensureTlsFiles() on the same folder must replace it.
TEST(ServerCertificate, IsALeafForThisMachineAndACaCertificateIsMadeAnew)
{
    QTemporaryDir dir;
    // Yields null when the file cannot be opened or holds no certificate. The deleters free the
    // OpenSSL objects, also when an ASSERT leaves the test early.
    const auto load = [](const QString &path) {
        std::unique_ptr<BIO, decltype(&BIO_free_all)> bio(BIO_new_file(path.toLocal8Bit().constData(), "r"),
                                                          BIO_free_all);
        return std::unique_ptr<X509, decltype(&X509_free)>(
            bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr, X509_free);
    };
    TlsFiles tls;
    ASSERT_TRUE(ensureTlsFiles(dir.path(), tls));
    auto cert = load(tls.certificate);
    ASSERT_TRUE(cert);
    EXPECT_EQ(X509_check_ca(cert.get()), 0) << "no CA: it can vouch for no other certificate";
    // 1 is a match, 0 is none and a negative value an error, hence the comparison with 1 here and
    // below.
    EXPECT_EQ(X509_check_ip_asc(cert.get(), "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_host(cert.get(), "localhost", 0, 0, nullptr), 1);
    EXPECT_NE(X509_check_host(cert.get(), "example.org", 0, 0, nullptr), 1);

    // A CA certificate as earlier versions made it (same key, same names) is replaced at start.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(nullptr, EVP_PKEY_free);
    {
        std::unique_ptr<BIO, decltype(&BIO_free_all)> bio(
            BIO_new_file(tls.key.toLocal8Bit().constData(), "r"), BIO_free_all);
        key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    }
    ASSERT_TRUE(key);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are the same certificate, as it signs itself.
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    // -1 starts the search at the first extension. The old basic constraints must go before the
    // new ones are added, as a certificate may hold an extension of one kind once. X509_delete_ext
    // hands the removed extension to the caller, who frees it.
    const int at = X509_get_ext_by_NID(cert.get(), NID_basic_constraints, -1);
    X509_EXTENSION_free(X509_delete_ext(cert.get(), at));
    X509_EXTENSION *ca = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
    // Adds a copy, at the end because of -1, so the original is freed right after.
    X509_add_ext(cert.get(), ca, -1);
    X509_EXTENSION_free(ca);
    // The changed contents need a new signature. X509_sign returns its length, or 0 on failure.
    ASSERT_GT(X509_sign(cert.get(), key.get(), EVP_sha256()), 0);
    {
        // Freeing the BIO at the end of the block flushes and closes the file before it is read
        // again below.
        std::unique_ptr<BIO, decltype(&BIO_free_all)> bio(
            BIO_new_file(tls.certificate.toLocal8Bit().constData(), "w"), BIO_free_all);
        ASSERT_TRUE(PEM_write_bio_X509(bio.get(), cert.get()));
    }
    // Confirms that the file now really holds a CA certificate; without this the last check could
    // pass on an unchanged one.
    ASSERT_NE(X509_check_ca(load(tls.certificate).get()), 0);
    ASSERT_TRUE(ensureTlsFiles(dir.path(), tls));
    EXPECT_EQ(X509_check_ca(load(tls.certificate).get()), 0);
}

namespace {

struct Answer
{
    int status = 0;
    std::string connection; // the "Connection" header, lower case
    std::string body;
};

// The answers in a byte stream, each with a Content-Length.
std::vector<Answer> answersIn(const std::string &bytes)
{
    std::vector<Answer> out;
    // Start of the current answer. The loop stops at an incomplete head or at bytes that do not
    // begin an HTTP/1.1 answer, so whatever follows them is missing from the count that the test
    // checks.
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t headEnd = bytes.find("\r\n\r\n", at);
        if (headEnd == std::string::npos || bytes.compare(at, 9, "HTTP/1.1 ") != 0)
            break;
        Answer a;
        a.status = std::stoi(bytes.substr(at + 9, 3));
        // Stays 0 without a Content-Length, and the body is then empty.
        std::size_t length = 0;
        // Starts behind the status line. headEnd points to the line break that ends the last
        // header, so after that header the position becomes headEnd + 2 and the loop ends.
        for (std::size_t line = bytes.find("\r\n", at) + 2; line < headEnd;) {
            const std::size_t next = bytes.find("\r\n", line);
            std::string header = bytes.substr(line, next - line);
            std::string name = header.substr(0, header.find(':'));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            std::string value = header.substr(header.find(':') + 1);
            value.erase(0, value.find_first_not_of(' '));
            std::transform(value.begin(), value.end(), value.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (name == "content-length")
                length = std::stoul(value);
            else if (name == "connection")
                a.connection = value;
            line = next + 2;
        }
        // The four bytes skipped are the two line breaks after the head. With headEnd at 60 and a
        // length of 4, the body is bytes 64 to 67 and the next answer begins at 68. A body cut off
        // by the end of the stream is kept as far as it came.
        a.body = bytes.substr(headEnd + 4, length);
        out.push_back(a);
        at = headEnd + 4 + length;
    }
    return out;
}

} // namespace

// Requests sent one after the other without waiting are answered in order; a connection that
// ends early says so in its last answer, and no request goes unanswered without a word.
TEST(HostileClients, PipelinedRequestsAreAnsweredInOrder)
{
    Server server;
    ASSERT_TRUE(server.start());
    const std::string alive = "GET /status/alive HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Asks to close, so the server ends the connection after it and exchange() can read to the
    // end.
    const std::string version =
        "GET /status/version HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    const std::string root = basicAuth("root", kRootPassword);
    const struct
    {
        const char *what;
        std::string requests; // in one write
        // One body per expected answer, so the number of entries counts too: where the first
        // answer ends the connection, the version request behind it gets none. An empty text
        // leaves the body unchecked.
        std::vector<std::string> bodies;
    } cases[] = {
        {"two GETs", alive + version, {"true", "\"3.0.0\""}},
        {"three, the first signed in",
         "GET /config/db/schemata HTTP/1.1\r\nHost: 127.0.0.1\r\n" + root + "\r\n" + alive + version,
         {"[]", "true", "\"3.0.0\""}},
        {"HTTP/1.0 asking to keep the connection",
         "GET /status/alive HTTP/1.0\r\nConnection: keep-alive\r\n\r\n" + version,
         {"true", "\"3.0.0\""}},
        {"HTTP/1.0 without asking", "GET /status/alive HTTP/1.0\r\n\r\n" + version, {"true"}},
        {"the first asks to close",
         "GET /status/alive HTTP/1.1\r\nConnection: Close\r\n\r\n" + version,
         {"true"}},
        {"the first is refused", "GET /status/alive HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}" + version, {""}},
    };
    for (const auto &t : cases) {
        std::string bytes;
        bool closed = false;
        ASSERT_TRUE(exchange(server.port(), t.requests, bytes, closed)) << t.what;
        EXPECT_TRUE(closed) << t.what;
        const std::vector<Answer> answers = answersIn(bytes);
        // Stops the test on a wrong count, since the loop below uses one index for both lists.
        ASSERT_EQ(answers.size(), t.bodies.size()) << t.what << "\n" << bytes;
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if (!t.bodies[i].empty())
                EXPECT_EQ(answers[i].body, t.bodies[i]) << t.what << ", answer " << i + 1;
            // Two conditions must agree: the last answer announces the close, and no earlier one
            // does.
            EXPECT_EQ(answers[i].connection == "close", i + 1 == answers.size())
                << t.what << ", answer " << i + 1 << ": only the last says the connection closes\n"
                << bytes;
        }
    }
}

// With every worker busy and every place in the queue taken, a further request is told to come
// back (503 with "Retry-After") at once; every queued one is answered once workers are free.
TEST(HostileClients, ARequestThatFindsTheQueueFullIsToldToComeBack)
{
    const int kRequests = 500;
    const ConnectionLimits limits; // the defaults: 8 workers, 256 places in the queue
    // Both ends of every connection live in this process.
    rlimit files{};
    // Raises the soft limit to 4096, or to the hard limit if that is lower, and never lowers it.
    // The test wants 2 * 500 + 200 = 1200 descriptors, so a soft limit of 1024 would not do. The
    // change holds for the rest of the process.
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
    setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < rlim_t(2 * kRequests + 200))
        GTEST_SKIP() << "too few file descriptors: " << files.rlim_cur;
    Server server(limits);
    ASSERT_TRUE(server.start());

    // Each worker takes a request whose body it then waits for.
    std::vector<std::unique_ptr<RawClient>> holders;
    for (int i = 0; i < limits.workers; ++i) {
        holders.push_back(std::make_unique<RawClient>());
        RawClient &h = *holders.back();
        ASSERT_TRUE(h.connectTcp(server.port()));
        ASSERT_TRUE(h.handshake());
        ASSERT_TRUE(
            h.send("POST /db/keine/wiedervorlage/neu HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                   basicAuth("root", kRootPassword) +
                   "Content-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n"));
        // The interim answer 100 shows that the request has left the queue, so after this loop all
        // workers are taken and the requests below find none free.
        EXPECT_EQ(h.readSome().substr(0, 12), "HTTP/1.1 100") << "a worker waits for the body";
    }

    // Guards the three counters, which the client threads and the test share.
    std::mutex mutex;
    std::condition_variable changed;
    int answered = 0, refused = 0, other = 0;
    std::vector<std::thread> clients;
    for (int i = 0; i < kRequests; ++i)
        clients.emplace_back([&] {
            auto client = server.client(false);
            // client() gives up after two seconds, but a queued request has to wait until the
            // workers are released below.
            client->set_connection_timeout(15, 0);
            client->set_read_timeout(15, 0);
            const auto res = client->Get("/status/alive");
            // Locked after the request, so that the requests themselves run side by side.
            std::lock_guard lock(mutex);
            if (res && res->status == 200)
                ++answered;
            else if (res && res->status == 503 && res->get_header_value("Retry-After") == "1")
                ++refused;
            else
                ++other;
            changed.notify_all();
        });
    {
        // Waits until 500 - 256 = 244 requests have been turned away. Failures of other kinds
        // count as well, so the wait can end when something goes wrong. The block releases the
        // lock before the joins; held longer, it would keep the threads from counting and join()
        // would not return.
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(15),
                                     [&] { return refused + other >= kRequests - limits.maxQueued; }))
            << refused << " refused, " << other << " otherwise";
        EXPECT_EQ(answered, 0) << "no worker was free";
    }
    // The two bytes are the body announced by Content-Length 2; with them the workers can finish
    // and turn to the queue.
    for (auto &h : holders)
        h->send("{}");
    for (std::thread &t : clients)
        t.join();
    // All threads are joined, so the counters can be read without the lock.
    EXPECT_EQ(answered, limits.maxQueued);
    EXPECT_EQ(refused, kRequests - limits.maxQueued);
    EXPECT_EQ(other, 0);
}

// Clients that keep sending credentials that failed are held back, and their requests queue with
// the anonymous ones: a status check and a signed-in request are answered while they go on.
TEST(HostileClients, AWrongPasswordFloodDoesNotStarveOthers)
{
    Server server;
    ASSERT_TRUE(server.start());
    ASSERT_EQ(server.createSchool(), 200);
    // Clients that guess until the test ends, however it ends.
    struct Flood
    {
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        ~Flood()
        {
            // Runs also when an ASSERT leaves the test early; destroying a std::thread that was
            // not joined would end the process. The server is declared earlier and so outlives the
            // threads.
            stop = true;
            for (std::thread &t : threads)
                t.join();
        }
    } flood;
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    for (int i = 0; i < 32; ++i)
        flood.threads.emplace_back([&, i] {
            auto client = server.client(false);
            client->set_read_timeout(30, 0);
            for (int n = 0; !flood.stop; ++n) {
                const std::string name = "Niemand-" + std::to_string(i) + "-" + std::to_string(n);
                client->set_basic_auth(name.c_str(), "falsch");
                const auto res = client->Get("/db/schule1/wiedervorlage/liste");
                if (res && res->status == 429) {
                    std::lock_guard lock(mutex);
                    held = true;
                    changed.notify_all();
                }
            }
        });
    {
        // The checks below mean something once the holding back has set in, so the test first
        // waits for a 429.
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(15), [&] { return held; }))
            << "the flood is held back";
    }
    // Ten rounds with new clients, as a single quick answer might be luck. The second request of a
    // round shows that right credentials are still accepted from the address the flood comes from.
    for (int i = 0; i < 10; ++i) {
        const auto alive = server.client(false)->Get("/status/alive"); // gives up after two seconds
        ASSERT_TRUE(alive) << "status check " << i + 1 << ": " << httplib::to_string(alive.error());
        EXPECT_EQ(alive->status, 200);
        const auto signedIn = server.client(true)->Get("/config/db/schemata");
        ASSERT_TRUE(signedIn) << "signed-in request " << i + 1 << ": "
                              << httplib::to_string(signedIn.error());
        EXPECT_EQ(signedIn->status, 200);
    }
}
