#include "core/rest/httptransport.h"

#include <QEventLoop>
#include <QHostAddress>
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

} // namespace

HttpResponse HttpTransport::send(const HttpRequest &request)
{
    HttpResponse response;
    const QUrl url(request.url);
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        response.statusText = QStringLiteral("Ungültige Adresse: %1").arg(request.url);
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
    if (!m_user.isEmpty() || !m_password.isEmpty()) {
        const QByteArray token = (m_user + QLatin1Char(':') + m_password).toUtf8().toBase64();
        req.setRawHeader("Authorization", "Basic " + token);
    }
    if (request.hasBody)
        req.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);

    QNetworkReply *reply = request.hasBody ? m_manager->sendCustomRequest(req, request.method, request.body)
                                           : m_manager->sendCustomRequest(req, request.method);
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
    progressed();
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !timedOut) {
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
