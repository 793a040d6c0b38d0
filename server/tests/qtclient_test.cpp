// The program's HTTP stack (Qt Network) accepts the server's certificate once it is the only
// trusted CA, and refuses it otherwise.

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <gtest/gtest.h>

#include "server/ovrakserver.h"
#include "server/testsupport/testsupport.h"

namespace {

// Sends one blocking GET that trusts only the CAs in cas. A local event loop runs until the reply
// finishes or 20 seconds pass. Without an HTTP answer the status attribute is invalid and *status
// becomes 0.
QNetworkReply::NetworkError fetch(const QString &url, const QList<QSslCertificate> &cas, int *status,
                                  QByteArray *body)
{
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Replaces the list of the default configuration instead of adding to it, so the system's own
    // CAs cannot make the connection succeed.
    ssl.setCaCertificates(cas);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);
    request.setRawHeader("Authorization", "Basic " + QByteArray("root:falsch").toBase64());
    QNetworkReply *reply = nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // On a timeout the unfinished reply still reports NoError, so only the status of 0 gives it
    // away.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    *body = reply->readAll();
    const auto error = reply->error();
    reply->deleteLater();
    return error;
}

} // namespace

TEST(QtClient, TrustsExactlyTheServerCertificate)
{
    test::TestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const QList<QSslCertificate> own = QSslCertificate::fromPath(server.server().certificateFile());
    // An unreadable file would give an empty list, and every fetch below would then fail for the
    // wrong reason.
    ASSERT_EQ(own.size(), 1);

    int status = 0;
    QByteArray body;
    // VerifyPeer also compares the host with the names in the certificate, so it has to cover the
    // address and the name.
    for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        const QString base = QStringLiteral("https://%1:%2").arg(host).arg(server.server().port());
        EXPECT_EQ(fetch(base + "/status/alive", own, &status, &body), QNetworkReply::NoError)
            << host.toStdString();
        EXPECT_EQ(status, 200);
        EXPECT_EQ(body, "true");
        // A refused login is an HTTP answer, not a transport failure.
        fetch(base + "/api/schema/root/exists/x", own, &status, &body);
        EXPECT_EQ(status, 401);
    }

    // Trusting another CA (a second server's certificate) fails the handshake.
    test::TestServer other;
    // The second server must present a certificate that differs from the first one's, or the fetch
    // below would succeed.
    other.useOwnCertificate();
    ASSERT_TRUE(other.start(&error)) << error.toStdString();
    const QList<QSslCertificate> foreign = QSslCertificate::fromPath(other.server().certificateFile());
    const auto refused =
        fetch(QStringLiteral("https://127.0.0.1:%1/status/alive").arg(server.server().port()), foreign,
              &status, &body);
    EXPECT_EQ(refused, QNetworkReply::SslHandshakeFailedError);
}
