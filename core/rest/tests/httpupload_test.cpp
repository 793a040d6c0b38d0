// Multipart uploads of the HTTPS transport against a local server that records what arrives:
// the file is read piece by piece while it is sent, the header lines are the usual ones, and
// an answer over its limit is cut off.

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "core/rest/httptransport.h"
#include "server/tlscertificate.h"

namespace {

// Handlers run on the server's threads while the test thread reads the results, so m_uploads is
// touched only under m_mutex. certificate and port are usable once start() has returned true.
class RecordingServer
{
public:
    // One POST as it arrived. Text parts are kept whole in texts, the file part only as a byte
    // count and a hash, so 24 MiB need not be stored again.
    struct Upload
    {
        std::string version;
        std::multimap<std::string, std::string> headers;
        std::vector<std::string> partNames;
        std::map<std::string, std::string> texts;
        QByteArray fileHash;
        qint64 fileBytes = 0;
    };

    bool start()
    {
        ovrak::TlsFiles tls;
        if (!ovrak::ensureTlsFiles(m_dir.path(), tls))
            return false;
        certificate = tls.certificate;
        m_server = std::make_unique<httplib::SSLServer>(QFile::encodeName(tls.certificate).constData(),
                                                        QFile::encodeName(tls.key).constData());
        m_server->Post("/upload", [this](const httplib::Request &req, httplib::Response &res,
                                         const httplib::ContentReader &content) {
            Upload u;
            u.version = req.version;
            u.headers.insert(req.headers.begin(), req.headers.end());
            QCryptographicHash hash(QCryptographicHash::Sha256);
            std::string current;
            bool isFile = false;
            // The reader calls the first function at the start of a part and the second for its
            // data, possibly several times. current and isFile therefore carry the part's identity
            // over, and text is appended, not assigned.
            content(
                [&](const httplib::MultipartFormData &part) {
                    current = part.name;
                    // A part counts as the file only if it came with a file name.
                    isFile = !part.filename.empty();
                    u.partNames.push_back(part.name);
                    return true;
                },
                [&](const char *data, size_t length) {
                    if (isFile) {
                        hash.addData(QByteArrayView(data, qsizetype(length)));
                        u.fileBytes += qint64(length);
                    } else {
                        u.texts[current].append(data, length);
                    }
                    return true;
                });
            u.fileHash = hash.result();
            {
                // Stored before the answer is set, so a client that has received the answer finds
                // its upload in uploads().
                std::lock_guard lock(m_mutex);
                m_uploads.push_back(u);
            }
            res.set_content(R"({"success": true})", "application/json");
        });
        m_server->Get("/big", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(200 * 1024, 'x'), "application/octet-stream");
        });
        // Binding comes before the thread starts, so url() already has the real port when start()
        // returns.
        port = m_server->bind_to_any_port("127.0.0.1");
        if (port <= 0)
            return false;
        m_listener = std::thread([this] { m_server->listen_after_bind(); });
        return true;
    }
    // stop() makes listen_after_bind() return, and the join must follow before the members go:
    // destroying a joinable std::thread ends the program. Both checks cover a start() that failed
    // halfway.
    ~RecordingServer()
    {
        if (m_server)
            m_server->stop();
        if (m_listener.joinable())
            m_listener.join();
    }
    QString url(const char *path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path));
    }
    // Returns a copy, so the caller can go on reading it without the lock.
    std::vector<Upload> uploads()
    {
        std::lock_guard lock(m_mutex);
        return m_uploads;
    }

    QString certificate;
    int port = 0;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_listener;
    std::mutex m_mutex;
    std::vector<Upload> m_uploads;
};

// A file that notes how much each read asks for.
class WatchedFile : public QFile
{
public:
    using QFile::QFile;
    qint64 largestRead = 0;
    qint64 totalRead = 0;

protected:
    // Counts the bytes a read delivered, not maxSize. A result of -1 changes neither number.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = QFile::readData(data, maxSize);
        largestRead = std::max(largestRead, n);
        totalRead += std::max<qint64>(n, 0);
        return n;
    }
};

// Gives the first value of a header, or an empty string if it is absent. The multimap compares
// plain strings, so the name must match in upper and lower case too.
std::string header(const RecordingServer::Upload &u, const char *name)
{
    const auto it = u.headers.find(name);
    return it == u.headers.end() ? std::string() : it->second;
}

TEST(HttpUpload, FileIsStreamedInPiecesWithTheUsualHeaderLines)
{
    RecordingServer server;
    ASSERT_TRUE(server.start());
    QTemporaryDir dir;
    // The quotes make the part's header carry a file name that contains its own delimiter.
    const QString path = dir.filePath(QStringLiteral("schule \"neu\".sqlite"));
    QByteArray content;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 24 MiB that no compression would shorten much
        for (int i = 0; i < 24 * 1024; ++i) {
            // 64 hash bytes times 16 give 1 KiB per round, 25165824 bytes in all. Each round
            // hashes another number, so lost or swapped blocks would show in the file hash.
            const QByteArray block =
                QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha512);
            content += block.repeated(16);
        }
        ASSERT_EQ(f.write(content), content.size());
    }
    WatchedFile file(path);
    // Unbuffered, so that QIODevice's own buffer does not alter the read sizes being counted.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));

    rest::HttpTransport transport;
    ASSERT_TRUE(transport.addCaFile(server.certificate));
    transport.setCredentials(QStringLiteral("root"), QStringLiteral("geheim"));
    rest::HttpRequest request;
    request.method = "POST";
    request.url = server.url("/upload");
    request.accept = "application/json";
    request.userAgent = "Mozilla/5.0";
    request.http1Only = true;
    // Text parts have a value and no file name. The file part passes an open device, and the
    // transport has to read from that one, or the counts in file would stay at 0.
    request.form = {{"PrimaryDummy", "Dummy", {}, nullptr, {}},
                    {"schemaUsername", "Schüler", {}, nullptr, {}},
                    {"database", {}, path, &file, "multipart/form-data"}};
    const rest::HttpResponse response = transport.send(request);
    ASSERT_TRUE(response.answered) << response.statusText.toStdString();
    EXPECT_EQ(response.status, 200);

    const auto uploads = server.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    const auto &u = uploads.front();
    EXPECT_EQ(u.version, "HTTP/1.1");
    EXPECT_EQ(u.partNames, (std::vector<std::string>{"PrimaryDummy", "schemaUsername", "database"}));
    EXPECT_EQ(u.texts.at("PrimaryDummy"), "Dummy");
    EXPECT_EQ(u.texts.at("schemaUsername"), "Schüler");
    EXPECT_EQ(u.fileBytes, content.size());
    EXPECT_EQ(u.fileHash, QCryptographicHash::hash(content, QCryptographicHash::Sha256));
    EXPECT_EQ(header(u, "Accept"), "application/json");
    EXPECT_EQ(header(u, "User-Agent"), "Mozilla/5.0");
    // Qt's own list: what it decodes, nothing more
    const QStringList encodings =
        QString::fromStdString(header(u, "Accept-Encoding")).split(QStringLiteral(", "));
    EXPECT_TRUE(encodings.contains(QStringLiteral("gzip")));
    for (const QString &e : encodings)
        EXPECT_TRUE(QStringList({"zstd", "br", "gzip", "deflate"}).contains(e)) << e.toStdString();
    // The length is announced up front although the file is read only while sending.
    EXPECT_FALSE(header(u, "Content-Length").empty());
    EXPECT_EQ(header(u, "Authorization"), "Basic " + QByteArray("root:geheim").toBase64().toStdString());
    // Read once, and never whole at a time.
    EXPECT_EQ(file.totalRead, content.size());
    // At most 3 MiB in one read. The total above would be doubled if the body were read a second
    // time.
    EXPECT_LE(file.largestRead, content.size() / 8);
}

TEST(HttpUpload, MissingFileSendsNothingAndLongAnswersAreCut)
{
    RecordingServer server;
    ASSERT_TRUE(server.start());
    rest::HttpTransport transport;
    ASSERT_TRUE(transport.addCaFile(server.certificate));

    rest::HttpRequest upload;
    upload.method = "POST";
    upload.url = server.url("/upload");
    // No device is given here, so the transport has to open the path itself, and that fails before
    // any request reaches the handler.
    upload.form = {{"database", {}, QStringLiteral("/nicht/da.sqlite"), nullptr, {}}};
    const rest::HttpResponse missing = transport.send(upload);
    EXPECT_FALSE(missing.answered);
    EXPECT_TRUE(missing.statusText.startsWith(
        QStringLiteral("Die Datei \"/nicht/da.sqlite\" kann nicht geöffnet werden")))
        << missing.statusText.toStdString();
    EXPECT_TRUE(server.uploads().empty());

    rest::HttpRequest big;
    big.url = server.url("/big");
    // 65536 bytes allowed against an answer of 204800: the result counts as not answered, and
    // statusText names the host and the limit.
    big.maxAnswerBytes = 64 * 1024;
    const rest::HttpResponse cut = transport.send(big);
    EXPECT_FALSE(cut.answered);
    EXPECT_EQ(cut.statusText,
              QStringLiteral("Die Antwort von 127.0.0.1 ist größer als die erlaubten 65536 Bytes."));
    // The limit is inclusive: an answer of exactly 204800 bytes still passes whole.
    big.maxAnswerBytes = 200 * 1024;
    const rest::HttpResponse whole = transport.send(big);
    ASSERT_TRUE(whole.answered);
    EXPECT_EQ(whole.content.size(), 200 * 1024);
}

} // namespace
