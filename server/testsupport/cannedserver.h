#pragma once

// An HTTPS server on a free loopback port with a certificate of its own that answers every
// request with a fixed answer set by the test, and records what it received. For client tests
// of answers the real server never gives (other statuses, crafted lists).

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace test {

class CannedServer
{
public:
    struct Answer
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };
    struct Received
    {
        std::string method;
        std::string path;
        std::string body;
        bool hasAuthorization = false;
    };

    CannedServer();
    ~CannedServer();

    bool start(QString *error = nullptr);
    void stop();
    int port() const { return m_port; }
    QString certificateFile() const { return m_certificate; }

    // Answer for method and path; unknown requests get 404.
    void answer(const std::string &method, const std::string &path, Answer a);
    std::vector<Received> received() const;
    void clearReceived();

private:
    QTemporaryDir m_dir;
    QString m_certificate;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_listener;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, Answer> m_answers;
    std::vector<Received> m_received;
};

} // namespace test
