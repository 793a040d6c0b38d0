#include "server/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovrak {

namespace {

bool fail(QString *error, const QString &path, const QString &why)
{
    if (error)
        *error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, why);
    return false;
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        left -= n;
    }
    return true;
}

// Makes the folders of the path that are missing, each 0700; folders that exist stay as they are.
bool makeMissingFolders(const QString &absolute)
{
    // mkpath() would give the folders it makes the umask's mode: each is made here instead.
    QStringList missing;
    for (QString at = absolute; !QFileInfo(at).isDir(); at = QFileInfo(at).path()) {
        if (QFileInfo(at).exists() || at == QFileInfo(at).path())
            return false;
        missing.prepend(at);
    }
    for (const QString &folder : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(folder);
        // The mode of mkdir() can only be narrowed by the umask; chmod() sets it. One made by
        // someone else meanwhile stays as it is.
        if (::mkdir(name.constData(), 0700) == 0) {
            if (::chmod(name.constData(), 0700) != 0)
                return false;
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return true;
}

} // namespace

bool makePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return makeMissingFolders(absolute) && ::chmod(QFile::encodeName(absolute).constData(), 0700) == 0;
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

bool writeFileWithMode(const QString &path, const QByteArray &bytes, unsigned mode, QString *error)
{
    const QFileInfo info(path);
    if (!makeMissingFolders(QDir::cleanPath(info.absolutePath())))
        return fail(error, path, QStringLiteral("der Ordner kann nicht angelegt werden"));
    // mkstemp() makes the file 0600: it is never readable by others, not even for a moment.
    QByteArray temporary = QFile::encodeName(info.absoluteFilePath()) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, path, systemReason());
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode_t(mode)) == 0 && ::fsync(fd) == 0;
    QString why = ok ? QString() : systemReason();
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = systemReason();
    }
    if (ok &&
        std::rename(temporary.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        ok = false;
        why = systemReason();
    }
    if (!ok)
        ::unlink(temporary.constData());
    return ok || fail(error, path, why);
}

bool writePrivateFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeFileWithMode(path, bytes, 0600, error);
}

bool writePrivateTextFile(const QString &path, const QStringList &lines, util::TextEncoding encoding,
                          QString *error)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    QByteArray bytes;
    QString why;
    if (!util::AnsiTextFile::encode(text, encoding, bytes, &why))
        return fail(error, path, why);
    return writePrivateFile(path, bytes, error);
}

bool copyPrivateFile(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, to, source.errorString());
    return writePrivateFile(to, source.readAll(), error);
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
