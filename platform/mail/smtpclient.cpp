/*
 * Turns one mail into MIME text and delivers it with libcurl. send() checks the addresses, builds
 * envelope and payload, and passes both in a Transfer to perform(), which testConnection() shares
 * with just the noop flag set. perform() runs the blocking curl call on its own thread and waits
 * in a local event loop, so the Transfer and the local strings must outlive that thread. Failures
 * end up as German text in FLastError, which both entry points clear first.
 */
#include "platform/mail/smtpclient.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>
#include <QTimeZone>
#include <QUuid>
#include <atomic>
#include <cstring>
#include <thread>

#include <curl/curl.h>

namespace mail {

namespace {

// A QByteArray and not a char pointer, because expressions such as "MIME-Version: 1.0" + kCrlf
// need one operand of class type.
const QByteArray kCrlf("\r\n");

// libcurl's global setup has to come before the first handle. The language guards the
// initialisation of a local static, so clients constructed on several threads at once still cause
// a single call.
void ensureCurlInit()
{
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// Breaks at 76 characters, the MIME limit for base64 lines. 57 input bytes fill exactly one line;
// 58 bytes give 80 characters, so one line of 76 and one of 4. The last line ends in CRLF too,
// which lets a boundary follow directly. Empty data gives no line at all.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += kCrlf;
    }
    return out;
}

// Only printable characters count as plain. A tab or line break makes the text not plain, so
// encodeHeaderText() wraps it in base64 and does not write it raw into a header.
bool isPlainAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Addresses go into headers and SMTP commands: a line break would add headers or commands.
bool isSafeAddress(const QString &address)
{
    if (address.count(QLatin1Char('@')) != 1 || address.startsWith(QLatin1Char('@')) ||
        address.endsWith(QLatin1Char('@')))
        return false;
    // The callers trim first: a blank left at either end would make the address fail here.
    for (QChar c : address)
        if (c.unicode() <= 0x20 || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(',') ||
            c.unicode() == 0x7f)
            return false;
    return true;
}

QString rfc2822Date(const QDateTime &date)
{
    const QDateTime local = date.toLocalTime();
    // The sign is written separately and the digits come from the absolute value: -210 minutes
    // give "-0330", 120 minutes give "+0200".
    const int offset = local.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale yields English day and month names whatever the user's language, as the mail
    // date format requires.
    return QLocale::c().toString(local, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone;
}

QString curlErrorText(CURLcode code, const char *detail)
{
    QString text;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        text = QStringLiteral("Der SMTP-Server wurde nicht gefunden.");
        break;
    case CURLE_COULDNT_CONNECT:
        text = QStringLiteral("Keine Verbindung zum SMTP-Server möglich.");
        break;
    case CURLE_LOGIN_DENIED:
        text = QStringLiteral(
            "Die Anmeldung am SMTP-Server wurde abgelehnt (Benutzername oder Kennwort falsch).");
        break;
    case CURLE_USE_SSL_FAILED:
        text = QStringLiteral("Der SMTP-Server bietet keine verschlüsselte Verbindung (STARTTLS) an.");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        text = QStringLiteral("Das Zertifikat des SMTP-Servers ist nicht vertrauenswürdig.");
        break;
    case CURLE_SSL_CONNECT_ERROR:
        text = QStringLiteral("Die verschlüsselte Verbindung zum SMTP-Server ist fehlgeschlagen.");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        text = QStringLiteral("Der SMTP-Server antwortet nicht (Zeitüberschreitung).");
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
        text = QStringLiteral("Der SMTP-Server hat die E-Mail nicht angenommen.");
        break;
    default:
        text = QStringLiteral("Die E-Mail konnte nicht versendet werden.");
        break;
    }
    // detail is libcurl's own message. It is an empty string when libcurl wrote none, and then no
    // brackets are added.
    const QString more = QString::fromUtf8(detail).trimmed();
    if (!more.isEmpty())
        text += QStringLiteral(" (%1)").arg(more);
    return text;
}

size_t readCallback(char *buffer, size_t size, size_t count, void *userdata);
// Without a write callback libcurl prints received data to stdout. Returning less than the offered
// size would abort the transfer.
size_t discardCallback(char *, size_t size, size_t count, void *)
{
    return size * count;
}

} // namespace

struct SmtpClient::Transfer
{
    // Set for a connection test; the envelope and payload fields then stay unused.
    bool noop = false;
    QByteArray from;
    QList<QByteArray> recipients;
    QByteArray payload;
    // Bytes of the payload already handed to libcurl, from 0 up to payload.size().
    qsizetype offset = 0;
    CURLcode result = CURLE_OK;
    // libcurl keeps a pointer to this buffer, so the Transfer must stay in place until the handle
    // is cleaned up.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {
size_t readCallback(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *t = static_cast<SmtpClient::Transfer *>(userdata);
    const qsizetype left = t->payload.size() - t->offset;
    // Hands out at most one buffer per call. A payload of 100000 bytes with a buffer of 65536 goes
    // out as 65536 and then 34464; a further call returns 0, which means end of data to libcurl.
    const qsizetype n = qMin<qsizetype>(left, qsizetype(size * count));
    if (n > 0) {
        std::memcpy(buffer, t->payload.constData() + t->offset, size_t(n));
        t->offset += n;
    }
    return size_t(n);
}
} // namespace

SmtpClient::SmtpClient(SmtpConfig config) : FConfig(std::move(config))
{
    ensureCurlInit();
}

QByteArray SmtpClient::encodeHeaderText(const QString &text)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    // Encoded words of 39 bytes of UTF-8 (64 characters), so that even the first line with its
    // header name stays within 78 characters; a character is never cut.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Further words go onto a folded line that starts with a blank. Readers drop the white
        // space between neighbouring encoded words, so the text joins up without a gap.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch(text.at(i));
        // Both halves of a surrogate pair must be converted together; a half on its own has no
        // valid UTF-8 form.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            ch += text.at(++i);
        const QByteArray bytes = ch.toUtf8();
        // 39 is a multiple of 3, so a full chunk needs no base64 padding: 52 characters plus 12
        // for the "=?UTF-8?B?" and "?=" around them. With 38 bytes collected, a two-byte character
        // already opens the next word.
        if (chunk.size() + bytes.size() > 39)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray SmtpClient::formatAddress(const QString &name, const QString &address)
{
    const QByteArray addr = "<" + address.trimmed().toUtf8() + ">";
    const QString n = name.trimmed();
    if (n.isEmpty())
        return addr;
    // The quotes let a name hold characters that have a meaning in address headers, such as the
    // comma in "Sales, North". Encoded words further down stay unquoted because they are not
    // recognised inside quotes.
    if (isPlainAscii(n) && !n.contains(QLatin1Char('"')) && !n.contains(QLatin1Char('\\')))
        return "\"" + n.toLatin1() + "\" " + addr;
    return encodeHeaderText(n) + " " + addr;
}

QByteArray SmtpClient::buildMessage(const MailMessage &message, const QDateTime &date,
                                    const QString &messageId, QString *error)
{
    QByteArray head;
    head += "From: " + formatAddress(message.senderName, message.senderAddress) + kCrlf;
    auto addressHeader = [&](const char *name, const QStringList &list) {
        QList<QByteArray> parts;
        for (const QString &a : list)
            if (!a.trimmed().isEmpty())
                parts << "<" + a.trimmed().toUtf8() + ">";
        // One address per line, folded after the comma. A list without usable entries writes no
        // header, since an address header must not be empty.
        if (!parts.isEmpty())
            head += QByteArray(name) + ": " + parts.join(",\r\n ") + kCrlf;
    };
    addressHeader("To", message.to);
    addressHeader("Cc", message.cc);
    head += "Subject: " + encodeHeaderText(message.subject) + kCrlf;
    head += "Date: " + rfc2822Date(date).toLatin1() + kCrlf;
    head += "Message-ID: <" + messageId.toLatin1() + ">" + kCrlf;
    head += "MIME-Version: 1.0" + kCrlf;

    QString body = message.body;
    // Line ends are settled before the base64 step, as nothing on the way can convert them once
    // they are encoded.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Brings its own headers and the blank line after them, so it can complete the message head
    // directly or stand as the first part of a multipart mail.
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8" + kCrlf +
                                "Content-Transfer-Encoding: base64" + kCrlf + kCrlf +
                                base64Lines(body.toUtf8());
    if (message.attachments.isEmpty())
        return head + textPart;

    // The underscore is not in the base64 alphabet, so the boundary cannot turn up inside a part's
    // data. The "=" in it is the reason for quoting the boundary parameter.
    const QByteArray boundary = "=_tessil_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray out =
        head + "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"" + kCrlf + kCrlf;
    out += "--" + boundary + kCrlf + textPart;
    for (const QString &path : message.attachments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Der Anhang \"%1\" konnte nicht gelesen werden.").arg(path);
            return {};
        }
        QString fileName = QFileInfo(path).fileName();
        // A quote in the name would close the quoted parameter value too early.
        fileName.remove(QLatin1Char('"'));
        const QByteArray encodedName = encodeHeaderText(fileName);
        out += "--" + boundary + kCrlf;
        out += "Content-Type: application/octet-stream; name=\"" + encodedName + "\"" + kCrlf;
        out += "Content-Transfer-Encoding: base64" + kCrlf;
        out += "Content-Disposition: attachment; filename=\"" + encodedName + "\"" + kCrlf + kCrlf;
        out += base64Lines(file.readAll());
    }
    out += "--" + boundary + "--" + kCrlf;
    return out;
}

bool SmtpClient::perform(Transfer &t)
{
    if (FConfig.server.trimmed().isEmpty()) {
        FLastError = QStringLiteral("Es ist kein SMTP-Server eingetragen.");
        return false;
    }
    const QString scheme = FConfig.ssl ? QStringLiteral("smtps") : QStringLiteral("smtp");
    const int port = FConfig.port > 0 ? FConfig.port : (FConfig.ssl ? 465 : 25);
    QString host = FConfig.server.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // IPv6 literal
    const QByteArray url = QStringLiteral("%1://%2:%3").arg(scheme, host).arg(port).toUtf8();
    const QByteArray user = FConfig.username.toUtf8();
    const QByteArray password = FConfig.password.toUtf8();
    const QByteArray caFile = FConfig.caFile.toUtf8();

    // The worker owns the curl handle; this thread only waits and keeps painting.
    std::atomic<bool> finished{false};
    QEventLoop loop;
    // Everything is captured by reference, including t and the byte arrays above, so this function
    // must not return before the join.
    std::thread worker([&] {
        CURL *curl = curl_easy_init();
        curl_slist *rcpt = nullptr;
        if (!curl) {
            t.result = CURLE_FAILED_INIT;
        } else {
            curl_easy_setopt(curl, CURLOPT_URL, url.constData());
            curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, t.errorBuffer);
            // Keeps libcurl from using signals for its timeouts, which does not work reliably with
            // several threads.
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
            // A stalled server ends the transfer instead of hanging the program.
            curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
            // Less than 1 byte per second over 120 seconds ends in CURLE_OPERATION_TIMEDOUT. There
            // is no limit on the total time, so a slow but moving upload can finish.
            curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!caFile.isEmpty()) {
                curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
                // CAINFO takes the place of libcurl's default bundle, so the system directory is
                // named here to keep its authorities usable beside the configured file.
                curl_easy_setopt(curl, CURLOPT_CAPATH, "/etc/ssl/certs");
            }
            if (FConfig.startTls && !FConfig.ssl)
                curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            if (FConfig.login) {
                curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
                curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
            }
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardCallback);
            if (t.noop) {
                curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
                curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
            } else {
                curl_easy_setopt(curl, CURLOPT_MAIL_FROM, t.from.constData());
                // curl_slist_append() copies each string, but the handle only keeps a pointer to
                // the list, so the list is freed after the transfer and not here.
                for (const QByteArray &r : t.recipients)
                    rcpt = curl_slist_append(rcpt, r.constData());
                curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
                curl_easy_setopt(curl, CURLOPT_READFUNCTION, readCallback);
                curl_easy_setopt(curl, CURLOPT_READDATA, &t);
                curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
                curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(t.payload.size()));
            }
            t.result = curl_easy_perform(curl);
            curl_slist_free_all(rcpt);
            curl_easy_cleanup(curl);
        }
        // Set before the quit is posted, so that the waiting thread finds the flag true when its
        // loop ends.
        finished = true;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // The loop can also end for another reason, such as the application quitting. Entering it
    // again keeps this frame alive while the worker still uses its locals.
    while (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // After the join the result and error buffer can be read without a lock, and the worker's last
    // call on the loop is over before the loop is destroyed.
    worker.join();

    if (t.result != CURLE_OK) {
        FLastError = curlErrorText(t.result, t.errorBuffer);
        return false;
    }
    FLastError.clear();
    return true;
}

bool SmtpClient::send(const MailMessage &message)
{
    FLastError.clear();
    if (!isSafeAddress(message.senderAddress.trimmed())) {
        FLastError = QStringLiteral("Die Absenderadresse \"%1\" ist ungültig.").arg(message.senderAddress);
        return false;
    }
    Transfer t;
    t.from = "<" + message.senderAddress.trimmed().toUtf8() + ">";
    // All three lists become envelope recipients, while buildMessage() names only to and cc. One
    // invalid address stops the whole mail before any connection is made. Duplicates are kept.
    for (const QStringList *list : {&message.to, &message.cc, &message.bcc})
        for (const QString &r : *list) {
            const QString a = r.trimmed();
            if (a.isEmpty())
                continue;
            if (!isSafeAddress(a)) {
                FLastError = QStringLiteral("Die Empfängeradresse \"%1\" ist ungültig.").arg(a);
                return false;
            }
            t.recipients << "<" + a.toUtf8() + ">";
        }
    if (t.recipients.isEmpty()) {
        FLastError = QStringLiteral("Es ist kein Empfänger angegeben.");
        return false;
    }
    QString domain = message.senderAddress.section(QLatin1Char('@'), 1).trimmed();
    if (domain.isEmpty())
        domain = QStringLiteral("localhost");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') + domain;
    QString error;
    t.payload = buildMessage(message, QDateTime::currentDateTime(), id, &error);
    // A message that was built has at least its headers, so an empty payload can only mean
    // failure.
    if (t.payload.isEmpty()) {
        FLastError = error;
        return false;
    }
    return perform(t);
}

bool SmtpClient::testConnection()
{
    FLastError.clear();
    Transfer t;
    t.noop = true;
    return perform(t);
}

} // namespace mail
