/*
 * Detects a running copy of a program through a lock file named after its title. An acquired lock
 * stays in one process-wide holder until it is released or a check with another title replaces it.
 * A dialog appears only when the lock is held elsewhere.
 */
#include "core/util/singleinstance.h"

#include <QDir>
#include <QLockFile>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <memory>

#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"

namespace util {

namespace {

struct Held
{
    QMutex mutex;
    std::unique_ptr<QLockFile> lock;
    QString title;
};

Held &held()
{
    static Held h;
    return h;
}

} // namespace

// Different titles can share a file: "A:B" and "A/B" both give "A_B.lock".
QString SingleInstanceLockPath(const QString &title)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QString name = title;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 ._-]")), QStringLiteral("_"));
    return QDir(dir).filePath(name + QStringLiteral(".lock"));
}

// True means the program may start, not that it is already running.
bool CheckAppAlreadyRunning(bool askToContinue, const QString &title)
{
    {
        // The inner scope frees the mutex before a dialog waits for the user.
        QMutexLocker guard(&held().mutex);
        // A second QLockFile on the same path would fail even within this process, so a repeated
        // check must stop here.
        if (held().lock && held().title == title)
            return true;
        auto lock = std::make_unique<QLockFile>(SingleInstanceLockPath(title));
        lock->setStaleLockTime(0); // only a lock of a living process counts
        if (lock->tryLock(0)) {
            held().lock = std::move(lock);
            held().title = title;
            return true;
        }
        // Other errors, such as an unwritable folder, do not block the start.
        if (lock->error() != QLockFile::LockFailedError)
            return true;
    }
    if (!askToContinue) {
        MessageDialog(QStringLiteral("Die Anwendung \"%1\" läuft bereits").arg(title), mtError, mbOK);
        return false;
    }
    return MessageDialog(QStringLiteral("Die Anwendung \"%1\" läuft bereits...Trotzdem starten?").arg(title),
                         mtConfirmation, mbYesNo) == mrYes;
}

void ReleaseSingleInstanceLock()
{
    QMutexLocker guard(&held().mutex);
    held().lock.reset();
    held().title.clear();
}

bool IstRemoteSitzung()
{
    return false;
}

bool SingleInstanceCheckWanted()
{
    return !IstRemoteSitzung() && CmdLineParameter(1) != QLatin1String("-M");
}

} // namespace util
