/*
 * Gives each accepted socket a session of its own; onRead cuts the incoming bytes into CRLF lines
 * and answers them one by one. Login state, the unfinished line and the mail being built stay in
 * the session, while finished mails, command lines and the NOOP count land in public fields shared
 * by all connections. Set user, password and refused before the client connects, because they are
 * read afresh as commands arrive.
 */
#pragma once

// A small plain SMTP server on loopback for tests: answers EHLO, AUTH PLAIN, MAIL, RCPT, DATA,
// NOOP and QUIT, and keeps what it received. It runs on the test's thread; the client under test
// keeps that thread's event loop turning while it waits for its transfer.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace testsmtp {

// Addresses keep whatever follows the colon, angle brackets included: MAIL FROM:<a> is stored as
// <a>.
struct ReceivedMail
{
    QByteArray from;
    QList<QByteArray> recipients;
    QByteArray data;
};

class SmtpSink
{
public:
    QByteArray user; // empty: no login needed
    QByteArray password;
    QList<ReceivedMail> mails;
    QList<QByteArray> commands; // every command line received (not the DATA)
    int noopCount = 0;
    QList<QByteArray> refused; // recipients answered with 550

    SmtpSink()
    {
        // Port 0 lets the system pick a free port, which port() then reports.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection())
                accept(s);
        });
    }
    quint16 port() const { return server.serverPort(); }

private:
    struct Session
    {
        QByteArray buffer;
        bool inData = false;
        bool authPending = false;
        bool authed = false;
        ReceivedMail current;
    };

    void accept(QTcpSocket *s)
    {
        auto session = std::make_shared<Session>();
        // The sockets are children of the server, so without this closed ones would pile up until
        // the sink goes away.
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, session] { onRead(s, *session); });
        s->write("220 sink.test ESMTP\r\n");
    }

    bool checkAuth(const QByteArray &b64)
    {
        // Decoded PLAIN data has three parts separated by NUL: \0anna\0pw gives an empty part,
        // "anna" and "pw". The first part is ignored.
        const QList<QByteArray> parts = QByteArray::fromBase64(b64).split('\0');
        return parts.size() == 3 && parts[1] == user && parts[2] == password;
    }

    void onRead(QTcpSocket *s, Session &ss)
    {
        ss.buffer += s->readAll();
        qsizetype pos;
        // One read may bring half a line or several: NOOP\r\nQU answers NOOP and leaves QU in the
        // buffer for the next call.
        while ((pos = ss.buffer.indexOf("\r\n")) >= 0) {
            QByteArray line = ss.buffer.left(pos);
            ss.buffer.remove(0, pos + 2);
            if (ss.inData) {
                if (line == ".") {
                    ss.inData = false;
                    mails << ss.current;
                    ss.current = {};
                    s->write("250 OK queued\r\n");
                } else {
                    // A client doubles a leading dot so that no text line looks like the end mark;
                    // "..x" becomes ".x" again.
                    if (line.startsWith(".."))
                        line.remove(0, 1);
                    ss.current.data += line + "\r\n";
                }
                continue;
            }
            // Also logs the base64 line that answers a 334.
            commands << line;
            if (ss.authPending) {
                ss.authPending = false;
                ss.authed = checkAuth(line);
                s->write(ss.authed ? "235 OK\r\n" : "535 Authentication failed\r\n");
                continue;
            }
            // Used for matching only; arguments are cut from line, which keeps their case.
            const QByteArray upper = line.toUpper();
            if (upper.startsWith("EHLO")) {
                s->write(user.isEmpty() ? "250-sink.test\r\n250 8BITMIME\r\n"
                                        : "250-sink.test\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n");
            } else if (upper.startsWith("HELO")) {
                s->write("250 sink.test\r\n");
            } else if (upper.startsWith("AUTH PLAIN")) {
                const QByteArray rest = line.mid(10).trimmed();
                if (rest.isEmpty()) {
                    ss.authPending = true;
                    s->write("334 \r\n");
                } else {
                    ss.authed = checkAuth(rest);
                    s->write(ss.authed ? "235 OK\r\n" : "535 Authentication failed\r\n");
                }
            } else if (upper.startsWith("MAIL FROM:")) {
                if (!user.isEmpty() && !ss.authed) {
                    s->write("530 Authentication required\r\n");
                } else {
                    ss.current.from = line.mid(10).trimmed();
                    s->write("250 OK\r\n");
                }
            } else if (upper.startsWith("RCPT TO:")) {
                const QByteArray to = line.mid(8).trimmed();
                // Compared byte for byte, so entries need the brackets the client sends.
                if (refused.contains(to)) {
                    s->write("550 No such user\r\n");
                } else {
                    ss.current.recipients << to;
                    s->write("250 OK\r\n");
                }
            } else if (upper == "DATA") {
                ss.inData = true;
                s->write("354 Go ahead\r\n");
            } else if (upper == "NOOP") {
                ++noopCount;
                s->write("250 OK\r\n");
            } else if (upper == "RSET") {
                ss.current = {};
                s->write("250 OK\r\n");
            } else if (upper == "QUIT") {
                s->write("221 Bye\r\n");
                // Closes only after the pending 221 has been sent.
                s->disconnectFromHost();
            } else {
                s->write("502 Not implemented\r\n");
            }
        }
    }

    // Declared last and so destroyed first, together with its sockets, while the fields their
    // handlers use still exist.
    QTcpServer server;
};

} // namespace testsmtp
