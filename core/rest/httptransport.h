#pragma once

// Blocking HTTPS requests on Qt Network. The caller waits for the answer while the
// event loop keeps windows painted; user input is held back so that no second
// action starts meanwhile. The server certificate is always verified.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <memory>
#include <vector>

class QIODevice;
class QNetworkAccessManager;

namespace rest {

// One part of a multipart form body: a text, or a file read from disk while the body is sent.
struct FormPart
{
    QByteArray name;
    QByteArray text;
    QString filePath;            // set: the part is this file
    QIODevice *device = nullptr; // instead of filePath: an open device the caller keeps alive
    QByteArray contentType;      // of a file part; empty: application/octet-stream
};

struct HttpRequest
{
    QByteArray method = "GET";
    QString url;
    bool hasBody = false;
    QByteArray body;
    QByteArray contentType = "application/json";
    QByteArray accept;
    QByteArray acceptCharset;
    QByteArray userAgent;
    // Not empty: the body is multipart form data made of these parts (body and contentType unused).
    std::vector<FormPart> form;
    // Set: a successful (2xx) answer body is written here as it arrives instead of into content.
    QIODevice *answerSink = nullptr;
    // Largest answer body taken; a longer one ends the request. 0: no limit.
    qint64 maxAnswerBytes = 0;
    // HTTP/2 off: long uploads keep to HTTP/1.1.
    bool http1Only = false;
    // Limit on connecting and on each wait for the peer (no progress), not on the whole request; 0: none.
    int timeoutMs = 30000;
};

struct HttpResponse
{
    bool answered = false; // false: no HTTP answer (connection, time-out, certificate)
    int status = 0;
    QString statusText; // reason phrase, or the transport's error text
    QByteArray content;
};

struct ProxySettings
{
    QString host;
    int port = 0;
    QString user;
    QString password;
};

class HttpTransport
{
public:
    HttpTransport();
    ~HttpTransport();

    void setCredentials(const QString &user, const QString &password);
    void setProxy(const ProxySettings &proxy);
    const ProxySettings &proxy() const { return m_proxy; }
    // Certificates trusted beside the system's CA store (our server's own certificate), each
    // only for requests to a host it is issued for.
    void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
    bool addCaFile(const QString &path);

    HttpResponse send(const HttpRequest &request);

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QString m_user;
    QString m_password;
    ProxySettings m_proxy;
    QList<QSslCertificate> m_extraCas;
};

} // namespace rest
