#include "core/rest/httptransport.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace rest {

HttpTransport::HttpTransport() : m_manager(std::make_unique<QNetworkAccessManager>()) {}

HttpTransport::~HttpTransport() = default;

void HttpTransport::setCredentials(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

void HttpTransport::setProxy(const ProxySettings &proxy)
{
    m_proxy = proxy;
    if (proxy.host.isEmpty()) {
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    m_manager->setProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host, quint16(proxy.port), proxy.user, proxy.password));
}

void HttpTransport::setExtraCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_extraCas = certificates;
}

bool HttpTransport::addCaFile(const QString &path)
{
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certs.isEmpty())
        return false;
    m_extraCas += certs;
    return true;
}

namespace {

// Whether the certificate is issued for the host: its subject alternative names, or without
// such names its common name.
bool namesHost(const QSslCertificate &certificate, const QString &host)
{
    const QHostAddress address(host);
    const auto alternatives = certificate.subjectAlternativeNames();
    QStringList names;
    if (alternatives.isEmpty())
        names = certificate.subjectInfo(QSslCertificate::CommonName);
    else
        names = alternatives.values(QSsl::DnsEntry) + alternatives.values(QSsl::IpAddressEntry);
    for (const QString &name : std::as_const(names)) {
        if (address.isNull() ? name.compare(host, Qt::CaseInsensitive) == 0 : QHostAddress(name) == address)
            return true;
    }
    return false;
}

// The file name sent with a file part: the base name with anything but plain characters
// replaced, so that no name can break out of its header line.
QByteArray partFileName(const QString &path)
{
    QByteArray name = QFileInfo(path).fileName().toUtf8();
    for (char &c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '_';
        if (!plain)
            c = '_';
    }
    return name.isEmpty() ? QByteArray("datei") : name;
}

// The form body; the files are opened here and read only while the body is sent.
std::unique_ptr<QHttpMultiPart> formBody(const std::vector<FormPart> &parts, QString *error)
{
    auto multi = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const FormPart &p : parts) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + p.name + '"';
        if (!p.filePath.isEmpty() || p.device) {
            QIODevice *device = p.device;
            if (!device) {
                auto *file = new QFile(p.filePath, multi.get());
                if (!file->open(QIODevice::ReadOnly)) {
                    *error = QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2")
                                 .arg(p.filePath, file->errorString());
                    return nullptr;
                }
                device = file;
            }
            disposition += "; filename=\"" + partFileName(p.filePath) + '"';
            part.setHeader(QNetworkRequest::ContentTypeHeader,
                           p.contentType.isEmpty() ? QByteArray("application/octet-stream") : p.contentType);
            part.setBodyDevice(device);
        } else {
            part.setBody(p.text);
        }
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        multi->append(part);
    }
    return multi;
}

} // namespace

HttpResponse HttpTransport::send(const HttpRequest &request)
{
    HttpResponse response;
    const QUrl url(request.url);
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        response.statusText = QStringLiteral("Ungültige Adresse: %1").arg(request.url);
        return response;
    }

    std::unique_ptr<QHttpMultiPart> form;
    if (!request.form.empty()) {
        form = formBody(request.form, &response.statusText);
        if (!form)
            return response;
    }

    QNetworkRequest req(url);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Our server's certificate is trusted for the host it names and for no other: were it (or an
    // older one) able to sign, it could not vouch for a certificate of any other host.
    QList<QSslCertificate> trusted;
    for (const QSslCertificate &certificate : std::as_const(m_extraCas)) {
        if (namesHost(certificate, url.host()))
            trusted << certificate;
    }
    if (!trusted.isEmpty())
        ssl.addCaCertificates(trusted);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    req.setSslConfiguration(ssl);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!request.accept.isEmpty())
        req.setRawHeader("Accept", request.accept);
    if (!request.acceptCharset.isEmpty())
        req.setRawHeader("Accept-Charset", request.acceptCharset);
    if (!request.userAgent.isEmpty())
        req.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    if (request.http1Only)
        req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!m_user.isEmpty() || !m_password.isEmpty()) {
        const QByteArray token = (m_user + QLatin1Char(':') + m_password).toUtf8().toBase64();
        req.setRawHeader("Authorization", "Basic " + token);
    }
    if (request.hasBody && !form)
        req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);

    QNetworkReply *reply = form              ? m_manager->sendCustomRequest(req, request.method, form.get())
                           : request.hasBody ? m_manager->sendCustomRequest(req, request.method, request.body)
                                             : m_manager->sendCustomRequest(req, request.method);
    if (form) // the reply reads the body until it is gone
        form.release()->setParent(reply);
    QEventLoop loop;
    // The limit holds for connecting and for every wait on the peer, not for the whole request:
    // each sign of progress starts it anew, so a slow but moving download runs to its end.
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    const auto progressed = [&] {
        if (request.timeoutMs > 0 && !timedOut)
            timer.start(request.timeoutMs);
    };
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &loop, progressed);
    QObject::connect(reply, &QNetworkReply::encrypted, &loop, progressed);
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, progressed);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, progressed);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, progressed);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, progressed);
    // An answer over the limit is cut off as soon as its length shows.
    bool tooLarge = false;
    if (request.maxAnswerBytes > 0) {
        const auto checkSize = [&] {
            const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
            const bool over = (announced.isValid() && announced.toLongLong() > request.maxAnswerBytes) ||
                              reply->bytesAvailable() > request.maxAnswerBytes;
            if (over && !tooLarge) {
                tooLarge = true;
                reply->abort();
            }
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, checkSize);
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, checkSize);
    }
    // A large download goes to the caller's file piece by piece, never whole into memory.
    bool sinkFailed = false;
    const auto toSink = [&] {
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!request.answerSink || sinkFailed || code < 200 || code > 299)
            return;
        const QByteArray chunk = reply->readAll();
        // A file takes part of a piece when its disk fills up; the next write tells why.
        for (qint64 done = 0; done < chunk.size();) {
            const qint64 n = request.answerSink->write(chunk.constData() + done, chunk.size() - done);
            if (n <= 0) {
                sinkFailed = true;
                reply->abort();
                return;
            }
            done += n;
        }
    };
    if (request.answerSink)
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, toSink);
    progressed();
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    toSink();
    if (sinkFailed) {
        response.statusText = request.answerSink->errorString();
    } else if (tooLarge) {
        response.statusText = QStringLiteral("Die Antwort von %1 ist größer als die erlaubten %2 Bytes.")
                                  .arg(url.host())
                                  .arg(request.maxAnswerBytes);
    } else if (status.isValid() && !timedOut) {
        response.answered = true;
        response.status = status.toInt();
        response.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        response.content = reply->readAll();
    } else if (timedOut) {
        response.statusText = QStringLiteral("Zeitüberschreitung bei der Anfrage an %1").arg(url.host());
    } else {
        response.statusText = reply->errorString();
    }
    reply->deleteLater();
    return response;
}

} // namespace rest
