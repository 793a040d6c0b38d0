#pragma once

// Runs scripts/smtp-sink.py (aiosmtpd) as a child process on a free loopback port: a real SMTP
// server with STARTTLS, SMTPS and login, which files every mail it accepts as an .eml. The start
// waits for the script's "ready" line (an event, not a pause).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsmtp {

struct SinkOptions
{
    explicit SinkOptions(QString mode_ = QStringLiteral("starttls"), QString user_ = {},
                         QString password_ = {})
        : mode(std::move(mode_)), user(std::move(user_)), password(std::move(password_))
    {
    }
    QString mode; // "starttls", "smtps" or "plain"
    QString user; // empty: no login
    QString password;
    QString certFile; // empty: a self-signed certificate made at start
    QString keyFile;
};

class SinkProcess
{
public:
    static QString python() { return QStringLiteral("/usr/bin/python3"); }
    static bool pythonThere() { return QFileInfo(python()).isExecutable(); }

    explicit SinkProcess(SinkOptions options) : m_options(std::move(options)) {}
    ~SinkProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // False with the reason when the sink did not come up.
    bool start(QString *why)
    {
        const QString script = QStringLiteral(TESSIL_SOURCE_DIR "/scripts/smtp-sink.py");
        QStringList args{script,
                         QStringLiteral("--mail-dir"),
                         mailDir(),
                         QStringLiteral("--port-file"),
                         m_dir.filePath(QStringLiteral("port")),
                         QStringLiteral("--mode"),
                         m_options.mode};
        if (m_options.certFile.isEmpty())
            args << QStringLiteral("--cert-dir") << m_dir.filePath(QStringLiteral("cert"));
        else
            args << QStringLiteral("--cert") << m_options.certFile << QStringLiteral("--key")
                 << m_options.keyFile;
        if (!m_options.user.isEmpty()) {
            const QString users = m_dir.filePath(QStringLiteral("users"));
            QFile f(users);
            if (!f.open(QIODevice::WriteOnly)) {
                *why = QStringLiteral("users file");
                return false;
            }
            f.write((m_options.user + QLatin1Char('\t') + m_options.password + QLatin1Char('\n')).toUtf8());
            f.close();
            args << QStringLiteral("--users-file") << users;
        }
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(python(), args);
        if (!m_process.waitForStarted(30000)) {
            *why = m_process.errorString();
            return false;
        }
        QByteArray out;
        while (!out.contains('\n')) {
            if (!m_process.waitForReadyRead(60000)) {
                *why = QString::fromUtf8(m_process.readAllStandardError());
                return false;
            }
            out += m_process.readAllStandardOutput();
        }
        if (!out.startsWith("ready ")) {
            *why = QString::fromUtf8(out + m_process.readAllStandardError());
            return false;
        }
        QFile portFile(m_dir.filePath(QStringLiteral("port")));
        if (!portFile.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("no port file");
            return false;
        }
        m_port = quint16(portFile.readAll().trimmed().toUInt());
        return m_port != 0;
    }

    quint16 port() const { return m_port; }
    // The sink's self-signed certificate: a client trusts the sink only with it as its CA file.
    QString certificate() const
    {
        return m_options.certFile.isEmpty() ? m_dir.filePath(QStringLiteral("cert/sink.crt"))
                                            : m_options.certFile;
    }
    QString mailDir() const { return m_dir.filePath(QStringLiteral("mail")); }

    // The received mails, oldest first.
    int mailCount() const
    {
        return int(QDir(mailDir()).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
    }
    QByteArray mail(int number) const { return readAll(QStringLiteral("%1.eml").arg(number)); }
    // "MAIL FROM:<...>" and one "RCPT TO:<...>" line per recipient of that mail.
    QStringList envelope(int number) const
    {
        return QString::fromUtf8(readAll(QStringLiteral("%1.envelope").arg(number)))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The verbs of every command the clients sent, in order.
    QStringList commands() const
    {
        return QString::fromLatin1(readAll(QStringLiteral("commands.log")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QByteArray readAll(const QString &name) const
    {
        QFile f(QDir(mailDir()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    SinkOptions m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace testsmtp
