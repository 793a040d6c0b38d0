/*
 * Runs the mail client over plain SMTP against a recording sink and checks both what the client
 * reports and what the sink saw. A test sets up the sink, points a config at its port, sends a
 * message or tests the connection, then reads the sink's recorded mails, commands or NOOP count.
 * Failure cases look for a fragment of the German error text and for the absence of a delivered
 * mail. Each test builds its own sink, so counts start fresh and tests do not depend on their
 * order.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/mail/smtpclient.h"
#include "platform/tests/mimeread.h"
#include "platform/tests/smtpsink.h"

namespace {

using mail::MailMessage;
using mail::SmtpClient;
using mail::SmtpConfig;

// Login and encryption keep their defaults here; tests switch on what they need in their own copy.
// The port is read from the sink, so the sink must be created first.
SmtpConfig sinkConfig(const testsmtp::SmtpSink &sink)
{
    SmtpConfig c;
    c.server = QStringLiteral("127.0.0.1");
    c.port = sink.port();
    return c;
}

using testsmtp::decodedParts;
using testsmtp::decodeWords;
using testsmtp::headerBlock;
using testsmtp::headerValue;

TEST(SmtpClient, SendsRecipientsBodySubjectAndAttachmentsWithBccOnlyInTheEnvelope)
{
    testsmtp::SmtpSink sink;
    sink.user = "sekretariat";
    sink.password = "gehëim";
    QTemporaryDir dir;
    const QString attachmentPath = dir.filePath(QStringLiteral("Zeugnis Müller.pdf"));
    QByteArray binary;
    // Since 7 and 256 share no factor, any 256 consecutive bytes hold every byte value once: i =
    // 38 gives 266 % 256 = 10 (LF) and i = 75 gives 525 % 256 = 13 (CR). An attachment handled as
    // text would therefore come back changed.
    for (int i = 0; i < 5000; ++i)
        binary += char(i * 7 % 256);
    {
        // The inner scope closes the file and so flushes it before the client reads it.
        QFile f(attachmentPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(binary);
    }

    SmtpConfig config = sinkConfig(sink);
    config.login = true;
    config.username = QStringLiteral("sekretariat");
    config.password = QStringLiteral("gehëim");
    SmtpClient client(config);
    MailMessage m;
    m.senderAddress = QStringLiteral("buero@schule.test");
    m.senderName = QStringLiteral("Büro Gesamtschule");
    m.to = {QStringLiteral("eltern@familie.test")};
    m.cc = {QStringLiteral("klassenleitung@schule.test")};
    m.bcc = {QStringLiteral("geheim@schule.test")};
    // At 81 characters the subject cannot fit on one 78-character line even before encoding, so it
    // has to be folded and must still decode to the same text.
    m.subject =
        QStringLiteral("Elternsprechtag für Jürgen Größe und eine sehr lange Betreffzeile über den Winter");
    // The line with a lone dot would end the DATA phase early if it went out unescaped. The bare
    // \n line ends are expected back as \r\n.
    m.body = QStringLiteral("Sehr geehrte Frau Öztürk,\nbitte beachten Sie die Änderung.\n.\nGrüße");
    m.attachments = {attachmentPath};
    ASSERT_TRUE(client.send(m)) << client.lastError().toStdString();

    // Must be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(sink.mails.size(), 1);
    const testsmtp::ReceivedMail &got = sink.mails.front();
    EXPECT_EQ(got.from, "<buero@schule.test>");
    // The list comparison also fixes the order: To, then Cc, then Bcc.
    EXPECT_EQ(got.recipients, (QList<QByteArray>{"<eltern@familie.test>", "<klassenleitung@schule.test>",
                                                 "<geheim@schule.test>"}));
    EXPECT_FALSE(got.data.contains("geheim@schule.test"));
    EXPECT_FALSE(headerBlock(got.data).contains("Bcc"));
    EXPECT_EQ(headerValue(got.data, "To"), "<eltern@familie.test>");
    EXPECT_EQ(headerValue(got.data, "Cc"), "<klassenleitung@schule.test>");
    EXPECT_EQ(decodeWords(headerValue(got.data, "Subject")), m.subject);
    EXPECT_TRUE(decodeWords(headerValue(got.data, "From")).contains(QStringLiteral("Büro Gesamtschule")));
    EXPECT_TRUE(headerValue(got.data, "From").endsWith("<buero@schule.test>"));
    // The zone has to be a numeric offset such as +0200; a zone name would not match.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\w{3}, \\d{2} \\w{3} \\d{4} \\d{2}:\\d{2}:\\d{2} [+-]\\d{4}$"))
            .match(QString::fromLatin1(headerValue(got.data, "Date")))
            .hasMatch());
    // The ID ends in the sender's domain, not in the server address 127.0.0.1.
    EXPECT_TRUE(headerValue(got.data, "Message-ID").endsWith("@schule.test>"));
    // No header line is longer than the 78 characters mail programs expect.
    for (const QByteArray &line : headerBlock(got.data).split('\n'))
        EXPECT_LE(line.size(), 79) << line.constData();

    const QList<QByteArray> parts = decodedParts(got.data);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(QString::fromUtf8(parts[0]),
              QStringLiteral("Sehr geehrte Frau Öztürk,\r\nbitte beachten Sie die Änderung.\r\n.\r\nGrüße"));
    EXPECT_EQ(parts[1], binary);
    // Takes the text from filename= up to the next CR, so the name has to fit on that one header
    // line.
    EXPECT_TRUE(decodeWords(got.data.mid(got.data.indexOf("filename=")).split('\r').front())
                    .contains(QStringLiteral("Zeugnis Müller.pdf")));
    // The password travels only inside AUTH, never as a readable command.
    for (const QByteArray &c : sink.commands)
        EXPECT_FALSE(c.contains("gehëim"));
}

// The message is valid and shared by all cases, so each refusal comes from the config alone.
TEST(SmtpClient, RefusalsComeBackAsGermanLines)
{
    testsmtp::SmtpSink sink;
    sink.user = "sekretariat";
    sink.password = "richtig";
    MailMessage m;
    m.senderAddress = QStringLiteral("buero@schule.test");
    m.to = {QStringLiteral("eltern@familie.test")};
    m.subject = QStringLiteral("Test");

    struct Case
    {
        const char *name;
        SmtpConfig config;
        QString expected;
    };
    SmtpConfig wrongPassword = sinkConfig(sink);
    wrongPassword.login = true;
    wrongPassword.username = QStringLiteral("sekretariat");
    wrongPassword.password = QStringLiteral("Xq9-geheim");
    SmtpConfig startTls = sinkConfig(sink);
    startTls.startTls = true;
    SmtpConfig implicitTls = sinkConfig(sink);
    implicitTls.ssl = true;
    SmtpConfig noServer;
    // The expected texts are fragments matched with contains(), so the wording around them may
    // change without breaking the test.
    const Case cases[] = {
        {"wrong password", wrongPassword, QStringLiteral("Anmeldung am SMTP-Server wurde abgelehnt")},
        {"STARTTLS required, not offered", startTls, QStringLiteral("keine verschlüsselte Verbindung")},
        {"smtps against a plain server", implicitTls, QStringLiteral("verschlüsselte Verbindung")},
        {"no server", noServer, QStringLiteral("kein SMTP-Server")},
    };
    for (const Case &c : cases) {
        // A new client per case keeps an earlier error text from satisfying a later check.
        SmtpClient client(c.config);
        EXPECT_FALSE(client.send(m)) << c.name;
        EXPECT_TRUE(client.lastError().contains(c.expected))
            << c.name << ": " << client.lastError().toStdString();
        EXPECT_FALSE(client.lastError().contains(QStringLiteral("Xq9-geheim"))) << c.name;
    }
    EXPECT_TRUE(sink.mails.isEmpty());
}

TEST(SmtpClient, AddressesThatWouldAddCommandsOrHeadersAreRefusedBeforeConnecting)
{
    testsmtp::SmtpSink sink;
    SmtpClient client(sinkConfig(sink));
    // Written unchecked into RCPT TO, the first address would put a second RCPT command on a line
    // of its own. The others have no @, two of them, or a blank.
    const QString bad[] = {QStringLiteral("a@b.test\r\nRCPT TO:<x@y.test>"),
                           QStringLiteral("kein-at-zeichen"), QStringLiteral("zwei@@b.test"),
                           QStringLiteral("mit blank@b.test")};
    for (const QString &address : bad) {
        MailMessage m;
        m.senderAddress = QStringLiteral("buero@schule.test");
        m.to = {address};
        EXPECT_FALSE(client.send(m));
        EXPECT_TRUE(client.lastError().contains(QStringLiteral("ungültig")))
            << client.lastError().toStdString();
    }
    // An empty command list after all the attempts shows that the addresses are checked before the
    // sink gets any command.
    EXPECT_TRUE(sink.commands.isEmpty());
}

TEST(SmtpClient, ConnectionTestLogsInAndSendsNoop)
{
    testsmtp::SmtpSink sink;
    sink.user = "u";
    sink.password = "p";
    SmtpConfig c = sinkConfig(sink);
    c.login = true;
    c.username = QStringLiteral("u");
    c.password = QStringLiteral("p");
    SmtpClient ok(c);
    EXPECT_TRUE(ok.testConnection()) << ok.lastError().toStdString();
    EXPECT_EQ(sink.noopCount, 1);

    c.password = QStringLiteral("x");
    SmtpClient refused(c);
    EXPECT_FALSE(refused.testConnection());
    EXPECT_TRUE(refused.lastError().contains(QStringLiteral("abgelehnt")));
    // Still 1 from the first client: after a refused login no NOOP follows.
    EXPECT_EQ(sink.noopCount, 1);
    EXPECT_TRUE(sink.mails.isEmpty());
}

TEST(SmtpClient, MissingAttachmentStopsTheMail)
{
    testsmtp::SmtpSink sink;
    SmtpClient client(sinkConfig(sink));
    MailMessage m;
    m.senderAddress = QStringLiteral("buero@schule.test");
    m.to = {QStringLiteral("eltern@familie.test")};
    m.attachments = {QStringLiteral("/nicht/da.pdf")};
    EXPECT_FALSE(client.send(m));
    // The error has to name the path, so the user can tell which attachment is missing.
    EXPECT_TRUE(client.lastError().contains(QStringLiteral("/nicht/da.pdf")));
    EXPECT_TRUE(sink.mails.isEmpty());
}

} // namespace
