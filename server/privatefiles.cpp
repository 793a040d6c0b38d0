#include "server/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovrak {

bool makePrivateFolder(const QString &path)
{
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

bool makePrivateFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode of open() is narrowed by the umask; fchmod() is not.
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

bool makeOwnerOnly(QFileDevice &file)
{
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString temporaryFolder(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("tmp"));
}

void clearTemporaryFiles(const QString &dataFolder)
{
    QDir folder(temporaryFolder(dataFolder));
    if (folder.exists())
        folder.removeRecursively();
}

} // namespace ovrak
