#pragma once

// ovrak-server as its own process, for what only a process shows: the files of a demo made
// under a given umask, and a server killed in the middle of its work and started again.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include <httplib.h>

namespace test {

class ServerProcess
{
public:
    explicit ServerProcess(QString dataFolder);
    ~ServerProcess();

    // Runs the program with --data and the arguments to its end; false with its output.
    bool runOnce(const QStringList &arguments, QString *output);
    // Starts it serving on a free port, with the root password given; false with its output
    // when it does not come up.
    bool start(const QString &rootPassword, QString *output);
    // SIGKILL: no clean-up of any kind.
    void kill();
    int port() const { return m_port; }
    // A client that trusts the certificate of the data folder, signed in as root.
    std::unique_ptr<httplib::SSLClient> rootClient() const;

private:
    QString m_dataFolder;
    QTemporaryDir m_files; // port file, root password file
    QProcess m_process;
    QString m_rootPassword;
    int m_port = 0;
};

} // namespace test
