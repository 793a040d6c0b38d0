#pragma once

// Sends one prepared mail to an SMTP server through libcurl. The server's certificate and host
// name are always verified (system CA store plus an optional CA file of our own); there is no
// switch that turns this off. The transfer runs on a worker thread while the calling thread keeps
// its event loop turning without user input, so windows stay painted and no second action starts.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace mail {

struct SmtpConfig
{
    QString server;
    int port = 0;          // 0: 25 for smtp://, 465 for smtps://
    bool ssl = false;      // implicit TLS (smtps://)
    bool startTls = false; // STARTTLS required; the mail is not sent in the clear
    bool login = false;
    QString username;
    QString password;
    QString caFile; // trusted in addition to the system's CA store
};

struct MailMessage
{
    QString senderAddress;
    QString senderName;
    QStringList to;
    QStringList cc;
    QStringList bcc; // envelope only, never in the headers
    QString subject;
    QString body;
    QStringList attachments; // file paths
};

class SmtpClient
{
public:
    explicit SmtpClient(SmtpConfig config);

    // Sends the mail; on failure lastError() holds a German text for the error list.
    bool send(const MailMessage &message);
    // Connects, logs in when configured and sends NOOP.
    bool testConnection();
    QString lastError() const { return FLastError; }

    // The message text as it goes over the wire (CRLF line ends). Empty with error text when an
    // attachment cannot be read.
    static QByteArray buildMessage(const MailMessage &message, const QDateTime &date,
                                   const QString &messageId, QString *error = nullptr);
    // RFC 2047 "B" encoded words for a header text; plain ASCII stays as it is.
    static QByteArray encodeHeaderText(const QString &text);
    // "=?UTF-8?B?...?= <a@b>" or "<a@b>" alone.
    static QByteArray formatAddress(const QString &name, const QString &address);

    struct Transfer; // one curl run (the read callback sees it)

private:
    bool perform(Transfer &transfer);

    SmtpConfig FConfig;
    QString FLastError;
};

} // namespace mail
