/*
 * Runs the server program as a child process on one data folder, either once to its end or as a
 * long-running server. Starting it hands over the root password in a file and gets the chosen port
 * back through another, both in a temporary folder. The client for root depends on that port, that
 * password and the certificate in the data folder, so a successful start has to come first.
 */
#include "serverprocess.h"

#include <QDeadlineTimer>
#include <QFile>

namespace test {

namespace {

QString program()
{
    return QStringLiteral(OVRAK_SERVER_PROGRAM);
}

} // namespace

ServerProcess::ServerProcess(QString dataFolder) : m_dataFolder(std::move(dataFolder))
{
    // With both channels merged, the search for the ready line works whichever of them carries it.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

ServerProcess::~ServerProcess()
{
    // After kill(), or without any start, there is nothing left to stop.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            kill();
    }
}

bool ServerProcess::runOnce(const QStringList &arguments, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program(), QStringList{QStringLiteral("--data"), m_dataFolder} + arguments);
    const bool finished = p.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool ServerProcess::start(const QString &rootPassword, QString *output)
{
    m_rootPassword = rootPassword;
    const QString passwordFile = m_files.filePath(QStringLiteral("root-password"));
    const QString portFile = m_files.filePath(QStringLiteral("port"));
    // On a restart the port file of the previous run would still be there, and its old port could
    // be read.
    QFile::remove(portFile);
    {
        // The inner scope closes the file, so the password is written out before the child starts.
        QFile f(passwordFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(rootPassword.toUtf8() + '\n') < 0)
            return false;
    }
    m_process.start(program(), {QStringLiteral("--data"), m_dataFolder, QStringLiteral("--port"),
                                QStringLiteral("0"), QStringLiteral("--port-file"), portFile,
                                QStringLiteral("--root-password-file"), passwordFile});
    // It says so once it serves, after it has written the port file.
    QByteArray said;
    // One limit of 30 s for the whole wait, however many reads it takes.
    const QDeadlineTimer deadline(30000);
    while (!said.contains("ovrak-server läuft") && !deadline.hasExpired() &&
           m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(int(deadline.remainingTime()));
        said += m_process.readAll();
    }
    if (output)
        *output = QString::fromUtf8(said);
    QFile f(portFile);
    // The loop also ends on timeout or early exit, hence the second look for the line.
    if (!said.contains("ovrak-server läuft") || !f.open(QIODevice::ReadOnly))
        return false;
    // Text that is no number gives 0, which counts as a failed start.
    m_port = f.readAll().trimmed().toInt();
    return m_port > 0;
}

void ServerProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

std::unique_ptr<httplib::SSLClient> ServerProcess::rootClient() const
{
    auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", m_port);
    c->set_ca_cert_path((m_dataFolder + QStringLiteral("/server.crt")).toStdString().c_str());
    c->enable_server_certificate_verification(true);
    c->set_read_timeout(60, 0);
    c->set_write_timeout(60, 0);
    c->set_basic_auth("root", m_rootPassword.toStdString().c_str());
    return c;
}

} // namespace test
