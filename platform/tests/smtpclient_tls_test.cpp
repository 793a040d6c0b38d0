// The SMTP client against a real SMTP server (aiosmtpd) over STARTTLS and SMTPS.

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/mail/smtpclient.h"
#include "platform/tests/mimeread.h"
#include "platform/tests/smtpsinkprocess.h"

namespace {

using mail::MailMessage;
using mail::SmtpClient;
using mail::SmtpConfig;
using testsmtp::SinkOptions;
using testsmtp::SinkProcess;

// This has to be a macro: GTEST_SKIP and ASSERT_TRUE return from the function they stand in, so
// inside a helper they would leave just the helper and the test would go on without a sink. The
// do/while makes it one statement that takes a semicolon. It can be used only in functions
// returning void.
#define START_SINK(sink)                                                                                     \
    do {                                                                                                     \
        if (!SinkProcess::pythonThere())                                                                     \
            GTEST_SKIP() << "/usr/bin/python3 is missing; the SMTP sink cannot run";                         \
        QString why;                                                                                         \
        ASSERT_TRUE((sink).start(&why)) << why.toStdString();                                                \
    } while (false)

// Both the sink and configFor use this pair, so logins match unless a test changes the config. The
// password holds a space, an umlaut and a colon, which must reach the server unaltered.
const QString kUser = QStringLiteral("sekretariat");
const QString kPassword = QStringLiteral("Kenn wört:7");

// Maps the mode to the two encryption switches: "smtps" sets ssl, "starttls" sets startTls, and
// other text leaves both off. The tests call it after START_SINK, since port and certificate come
// from the sink. Passing that certificate as caFile lets the client accept a server whose
// certificate is self-signed.
SmtpConfig configFor(const SinkProcess &sink, const QString &mode)
{
    SmtpConfig c;
    c.server = QStringLiteral("127.0.0.1");
    c.port = sink.port();
    c.ssl = mode == QLatin1String("smtps");
    c.startTls = mode == QLatin1String("starttls");
    c.login = true;
    c.username = kUser;
    c.password = kPassword;
    c.caFile = sink.certificate();
    return c;
}

// A valid message without attachments, for tests in which the connection or the login decides the
// outcome.
MailMessage simpleMail()
{
    MailMessage m;
    m.senderAddress = QStringLiteral("buero@schule.test");
    m.to = {QStringLiteral("eltern@familie.test")};
    m.subject = QStringLiteral("Test");
    m.body = QStringLiteral("Text");
    return m;
}

TEST(SmtpClientTls, DeliversOverStartTlsAndSmtpsWithBccOnlyInTheEnvelope)
{
    // Checked here as well as in START_SINK, so that the test skips before it writes the
    // attachment.
    if (!SinkProcess::pythonThere())
        GTEST_SKIP() << "/usr/bin/python3 is missing; the SMTP sink cannot run";
    QTemporaryDir dir;
    const QString attachmentPath = dir.filePath(QStringLiteral("Bescheinigung Äpfelbaum.pdf"));
    QByteArray binary;
    // Adding i / 256 shifts each 256-byte block by one: i = 0 gives 0, while i = 256 gives (7936 +
    // 1) % 256 = 1. Neighbouring blocks therefore differ, and a lost, repeated or swapped block
    // shows up in the comparison.
    for (int i = 0; i < 70000; ++i)
        binary += char((i * 31 + i / 256) % 256);
    binary += "\r\n.\r\n"; // a line with a lone dot must not end the DATA early
    {
        QFile f(attachmentPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(binary);
    }

    for (const QString &mode : {QStringLiteral("starttls"), QStringLiteral("smtps")}) {
        SCOPED_TRACE(mode.toStdString());
        // A new sink for each mode makes the mail number start at 1 again and keeps the command
        // lists of the two modes apart.
        SinkProcess sink(SinkOptions(mode, kUser, kPassword));
        START_SINK(sink);
        SmtpClient client(configFor(sink, mode));
        MailMessage m;
        m.senderAddress = QStringLiteral("buero@schule.test");
        m.senderName = QStringLiteral("Sekretariat Gymnasium Großkelv");
        m.to = {QStringLiteral("eltern.oezguer@familie.test")};
        m.cc = {QStringLiteral("klassenleitung@schule.test")};
        m.bcc = {QStringLiteral("verdeckt@schule.test")};
        m.subject = QStringLiteral("Zeugnisausgabe für Jürgen Weiß");
        m.body = QStringLiteral(
            "Sehr geehrte Familie Özgür,\nanbei die Bescheinigung.\n\nMit freundlichen Grüßen");
        m.attachments = {attachmentPath};
        ASSERT_TRUE(client.send(m)) << client.lastError().toStdString();

        // Stops the test before envelope(1) and mail(1) are read; mails are numbered from 1.
        ASSERT_EQ(sink.mailCount(), 1);
        // The hidden recipient has to appear here, as otherwise it would get no mail, while the
        // message text below must not contain it.
        EXPECT_EQ(sink.envelope(1), (QStringList{QStringLiteral("MAIL FROM:<buero@schule.test>"),
                                                 QStringLiteral("RCPT TO:<eltern.oezguer@familie.test>"),
                                                 QStringLiteral("RCPT TO:<klassenleitung@schule.test>"),
                                                 QStringLiteral("RCPT TO:<verdeckt@schule.test>")}));
        const QByteArray eml = sink.mail(1);
        EXPECT_FALSE(eml.contains("verdeckt@schule.test"));
        EXPECT_FALSE(testsmtp::headerBlock(eml).contains("Bcc"));
        EXPECT_EQ(testsmtp::headerValue(eml, "To"), "<eltern.oezguer@familie.test>");
        EXPECT_EQ(testsmtp::headerValue(eml, "Cc"), "<klassenleitung@schule.test>");
        EXPECT_EQ(testsmtp::decodeWords(testsmtp::headerValue(eml, "Subject")), m.subject);
        EXPECT_TRUE(testsmtp::headerValue(eml, "Subject").startsWith("=?UTF-8?B?"));
        // An encoded word contains no blanks, so the piece before the first blank is the whole
        // display name. This holds while the name fits in one word: its 31 UTF-8 bytes become 44
        // base64 characters, 56 with the framing, below the limit of 75. A longer name would be
        // split and this check would see only its first part.
        EXPECT_EQ(testsmtp::decodeWords(testsmtp::headerValue(eml, "From").split(' ').front()), m.senderName);
        const QList<QByteArray> parts = testsmtp::decodedParts(eml);
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(QString::fromUtf8(parts[0]),
                  QStringLiteral("Sehr geehrte Familie Özgür,\r\nanbei die Bescheinigung.\r\n\r\n"
                                 "Mit freundlichen Grüßen"));
        EXPECT_EQ(parts[1], binary);
        // The 10 skips filename=" itself, and the cut at the next quote leaves the bare name to
        // decode.
        EXPECT_TRUE(testsmtp::decodeWords(eml.mid(eml.indexOf("filename=\"") + 10).split('"').front())
                        .contains(QStringLiteral("Bescheinigung Äpfelbaum.pdf")));

        // The login comes only once the line is encrypted.
        const QStringList commands = sink.commands();
        ASSERT_TRUE(commands.contains(QStringLiteral("AUTH")));
        // SMTPS encrypts from the first byte and has no STARTTLS command, so the order is compared
        // in this mode alone.
        if (mode == QLatin1String("starttls")) {
            EXPECT_LT(commands.indexOf(QStringLiteral("STARTTLS")), commands.indexOf(QStringLiteral("AUTH")));
        }
    }
}

TEST(SmtpClientTls, WrongPasswordIsRefusedWithTheGermanLine)
{
    SinkProcess sink(SinkOptions(QStringLiteral("smtps"), kUser, kPassword));
    START_SINK(sink);
    SmtpConfig c = configFor(sink, QStringLiteral("smtps"));
    // Only the password differs from a working config, so certificate and handshake succeed and
    // the refusal comes from the login.
    c.password = QStringLiteral("Falsch-9x");
    SmtpClient client(c);
    EXPECT_FALSE(client.send(simpleMail()));
    // The sentence has to open the message; startsWith leaves room for further text after it.
    EXPECT_TRUE(client.lastError().startsWith(
        QStringLiteral("Die Anmeldung am SMTP-Server wurde abgelehnt (Benutzername oder Kennwort falsch).")))
        << client.lastError().toStdString();
    EXPECT_FALSE(client.lastError().contains(QStringLiteral("Falsch-9x")));
    // Reuses the client whose send just failed, so the connection test has to report the refusal
    // from that state too.
    EXPECT_FALSE(client.testConnection());
    EXPECT_TRUE(client.lastError().contains(QStringLiteral("abgelehnt")));
    EXPECT_EQ(sink.mailCount(), 0);
}

TEST(SmtpClientTls, RequiredStartTlsMissingStopsBeforeAnyCredentials)
{
    // This server offers AUTH in the clear and no STARTTLS.
    SinkProcess sink(SinkOptions(QStringLiteral("plain"), kUser, kPassword));
    START_SINK(sink);
    // The config demands STARTTLS from a sink started as "plain"; this mismatch is what the test
    // is about.
    SmtpConfig c = configFor(sink, QStringLiteral("starttls"));
    SmtpClient client(c);
    EXPECT_FALSE(client.send(simpleMail()));
    EXPECT_TRUE(client.lastError().contains(QStringLiteral("keine verschlüsselte Verbindung (STARTTLS)")))
        << client.lastError().toStdString();
    EXPECT_FALSE(client.testConnection());
    // Read after both calls, so the checks cover send and testConnection together. EHLO shows that
    // the client did reach the server and stopped after learning what it offers.
    const QStringList commands = sink.commands();
    EXPECT_TRUE(commands.contains(QStringLiteral("EHLO")));
    EXPECT_FALSE(commands.contains(QStringLiteral("AUTH")));
    EXPECT_FALSE(commands.contains(QStringLiteral("MAIL")));
    EXPECT_EQ(sink.mailCount(), 0);

    // The same server is good enough when the school does not ask for encryption.
    c.startTls = false;
    // Login stays on in this copy, so the mail now goes out with an unencrypted login. The count
    // of 1 also shows that the earlier attempts left nothing behind.
    SmtpClient plain(c);
    EXPECT_TRUE(plain.send(simpleMail())) << plain.lastError().toStdString();
    EXPECT_EQ(sink.mailCount(), 1);
}

TEST(SmtpClientTls, UntrustedCertificateIsRefusedBeforeTheLogin)
{
    for (const QString &mode : {QStringLiteral("starttls"), QStringLiteral("smtps")}) {
        SCOPED_TRACE(mode.toStdString());
        SinkProcess sink(SinkOptions(mode, kUser, kPassword));
        START_SINK(sink);
        SmtpConfig c = configFor(sink, mode);
        c.caFile.clear(); // the sink's self-signed certificate is in no store
        SmtpClient client(c);
        EXPECT_FALSE(client.send(simpleMail()));
        EXPECT_TRUE(client.lastError().contains(QStringLiteral("nicht vertrauenswürdig")))
            << client.lastError().toStdString();
        EXPECT_FALSE(client.testConnection());
        EXPECT_TRUE(client.lastError().contains(QStringLiteral("nicht vertrauenswürdig")));
        // Covers both calls above: a failed certificate check has to end the connection before
        // user name and password are sent.
        EXPECT_FALSE(sink.commands().contains(QStringLiteral("AUTH")));
        EXPECT_EQ(sink.mailCount(), 0);
    }
}

// Unlike a send, the connection test stops after login and NOOP: no MAIL command may appear, so
// checking the settings never delivers anything.
TEST(SmtpClientTls, ConnectionTestLogsInAndSendsNoop)
{
    SinkProcess sink(SinkOptions(QStringLiteral("starttls"), kUser, kPassword));
    START_SINK(sink);
    SmtpClient client(configFor(sink, QStringLiteral("starttls")));
    ASSERT_TRUE(client.testConnection()) << client.lastError().toStdString();
    const QStringList commands = sink.commands();
    EXPECT_TRUE(commands.contains(QStringLiteral("AUTH")));
    EXPECT_TRUE(commands.contains(QStringLiteral("NOOP")));
    EXPECT_FALSE(commands.contains(QStringLiteral("MAIL")));
    EXPECT_EQ(sink.mailCount(), 0);
}

} // namespace
