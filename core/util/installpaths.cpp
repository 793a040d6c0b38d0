/*
 * Finds the program's folders from ADMIN.INI next to the executable and answers questions about
 * version and command line. The folders build on each other: an empty private folder falls back to
 * documents, then to the group folder, that to the admin folder, and that to the folder of the ini
 * file. The functions ending in "From" read the ini on each call, while those without a folder
 * argument cache their result in one shared state. A mutex guards that state and is released
 * before other functions here are called, since they lock it too. The overrides replace the
 * surroundings and, where folders depend on them, empty the cache.
 */
#include "core/util/installpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/util/inifile.h"
#include "tessilversion.h"

namespace util {

namespace {

const QString adminSection = QStringLiteral("Administration");
const QString privateMarker = QStringLiteral("<PRIVATE>");

// The mutex guards all the other fields. An empty field means no override, or a folder not yet
// worked out.
struct PathState
{
    QMutex mutex;
    QString exeDirOverride;
    QString documentsOverride;
    QStringList argumentsOverride;
    QString adminDir;
    QString groupDir;
    QString privateDir;
};

PathState &state()
{
    // Created at first use, which C++ guarantees to happen once even with several threads.
    static PathState s;
    return s;
}

// "\" as the Windows clients store it becomes "/", and a folder always ends with "/".
QString normaliseFolder(QString folder)
{
    folder.replace(u'\\', u'/');
    // Empty stays empty; a slash added to it would name the root of the file system.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString documentsDir()
{
    {
        QMutexLocker lock(&state().mutex);
        if (!state().documentsOverride.isEmpty())
            return state().documentsOverride;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

// ADMIN.INI as the Windows installation names it; on a case-sensitive file system any spelling.
QString AdminIniPath(const QString &folder)
{
    QDir dir(QString(folder).replace(u'\\', u'/'));
    const QString exact = dir.filePath(QStringLiteral("ADMIN.INI"));
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList found =
        dir.entryList({QStringLiteral("[Aa][Dd][Mm][Ii][Nn].[Ii][Nn][Ii]")}, QDir::Files);
    // Without a match the usual path is returned although no such file exists; IniFile then starts
    // empty and the readers get their defaults.
    return found.isEmpty() ? exact : dir.filePath(found.first());
}

namespace {

// The kinds differ only for an empty value: Private tries the documents folder before the
// fallback.
enum class FolderKind { Group, Private };

// A GroupDir or PrivateDir value: "<PRIVATE>" stands for the documents folder (created when
// missing), "%NAME%" for an environment variable; fallback() gives the folder for empty values.
template <typename Fallback> QString resolveFolder(const QString &value, Fallback fallback, FolderKind kind)
{
    const QString v = value.trimmed();
    if (v.isEmpty()) {
        if (kind == FolderKind::Private) {
            const QString docs = documentsDir();
            if (!docs.isEmpty())
                return normaliseFolder(docs);
        }
        return fallback();
    }
    const qsizetype marker = v.indexOf(privateMarker, 0, Qt::CaseInsensitive);
    if (marker >= 0) {
        QString docs = documentsDir();
        if (docs.isEmpty())
            docs = QDir::homePath(); // never a folder at the root of the file system
        // The text behind the marker usually brings its own separator. With documents in
        // "/home/u/", "<PRIVATE>\Daten" becomes "/home/u/Daten/".
        while (docs.endsWith(u'/') || docs.endsWith(u'\\'))
            docs.chop(1);
        QString folder = v;
        folder.replace(marker, privateMarker.size(), docs);
        folder = normaliseFolder(folder);
        folder.replace(QRegularExpression(QStringLiteral("/{2,}")), QStringLiteral("/"));
        QDir().mkpath(folder); // a folder that cannot be created is still the configured one
        return folder;
    }
    // The variable must be the whole value; "%NAME%/sub" is not expanded and passes to the last
    // return. An unset or blank variable counts like a missing entry and uses the fallback.
    if (v.size() >= 2 && v.startsWith(u'%') && v.endsWith(u'%')) {
        const QString name = QString(v).remove(u'%');
        const QString env = GetEnvVar(name).trimmed();
        return env.isEmpty() ? fallback() : normaliseFolder(env);
    }
    return normaliseFolder(v);
}

QStringList arguments()
{
    {
        QMutexLocker lock(&state().mutex);
        if (!state().argumentsOverride.isEmpty())
            return state().argumentsOverride;
    }
    // Qt has the arguments only while an application object exists; before that the list is empty.
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

// The caller must hold the mutex. Locking it here again would block, as QMutex is not recursive.
void forgetFolders()
{
    state().adminDir.clear();
    state().groupDir.clear();
    state().privateDir.clear();
}

} // namespace

QString GetExeDir()
{
    {
        QMutexLocker lock(&state().mutex);
        if (!state().exeDirOverride.isEmpty())
            return state().exeDirOverride;
    }
    return normaliseFolder(QCoreApplication::applicationDirPath());
}

QString ReadAdminIniValue(const QString &folder, const QString &key, const QString &defaultValue)
{
    // The file is opened and parsed on every call, so the uncached functions see changes made on
    // disk.
    const IniFile ini(AdminIniPath(folder));
    return ini.readString(adminSection, key, defaultValue);
}

QString GetEnvVar(const QString &name)
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString GetAdminDirFrom(const QString &folder)
{
    const QString v = ReadAdminIniValue(folder, QStringLiteral("AdminDir")).trimmed();
    return v.isEmpty() ? normaliseFolder(folder) : normaliseFolder(v);
}

QString GetGroupDirFrom(const QString &folder)
{
    // The fallback is a function so that AdminDir is read only when GroupDir gives no folder.
    return resolveFolder(
        ReadAdminIniValue(folder, QStringLiteral("GroupDir")), [&] { return GetAdminDirFrom(folder); },
        FolderKind::Group);
}

QString GetPrivateDirFrom(const QString &folder)
{
    return resolveFolder(
        ReadAdminIniValue(folder, QStringLiteral("PrivateDir")), [&] { return GetGroupDirFrom(folder); },
        FolderKind::Private);
}

QString GetAdminDir()
{
    {
        QMutexLocker lock(&state().mutex);
        if (!state().adminDir.isEmpty())
            return state().adminDir;
    }
    // Worked out without the lock, because GetExeDir() takes the same mutex. Two threads may both
    // get here at first; each then stores its own result.
    const QString dir = GetAdminDirFrom(GetExeDir());
    QMutexLocker lock(&state().mutex);
    state().adminDir = dir;
    return dir;
}

QString GetGroupDir()
{
    {
        QMutexLocker lock(&state().mutex);
        if (!state().groupDir.trimmed().isEmpty())
            return state().groupDir;
    }
    // Unlike GetGroupDirFrom(), this falls back to the cached admin folder.
    const QString dir = resolveFolder(
        ReadAdminIniValue(GetExeDir(), QStringLiteral("GroupDir")), [] { return GetAdminDir(); },
        FolderKind::Group);
    QMutexLocker lock(&state().mutex);
    state().groupDir = dir;
    return dir;
}

QString GetPrivateDir()
{
    {
        QMutexLocker lock(&state().mutex);
        if (!state().privateDir.isEmpty())
            return state().privateDir;
    }
    // For an empty entry the documents folder comes first; the group folder is used only if there
    // is none.
    const QString dir = resolveFolder(
        ReadAdminIniValue(GetExeDir(), QStringLiteral("PrivateDir")), [] { return GetGroupDir(); },
        FolderKind::Private);
    QMutexLocker lock(&state().mutex);
    state().privateDir = dir;
    return dir;
}

std::array<int, 4> GetExeVersion()
{
    return {TESSIL_VERSION_MAJOR, TESSIL_VERSION_MINOR, TESSIL_VERSION_PATCH, TESSIL_VERSION_TWEAK};
}

QString GetExeVersionString()
{
    const auto v = GetExeVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

bool CmdLineSwitchPresent(const QString &cmdSwitch)
{
    const QStringList args = arguments();
    // Entry 0 is the program itself. Only the beginning is compared, so the switch "/a" is also
    // found in "/ab".
    for (qsizetype i = 1; i < args.size(); ++i)
        if (args.at(i).startsWith(cmdSwitch, Qt::CaseInsensitive))
            return true;
    return false;
}

QString CmdLineSwitchValue(const QString &cmdSwitch, const QString &defaultValue)
{
    const QStringList args = arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i).startsWith(cmdSwitch, Qt::CaseInsensitive)) {
            const QString value = args.at(i).mid(cmdSwitch.size());
            // The value is what follows the switch in the same argument: "/db=" with "/db=x" gives
            // "x". The default stands for a switch without a value; a missing switch gives the
            // empty text.
            return value.isEmpty() ? defaultValue : value;
        }
    }
    return {};
}

QString CmdLineParameter(int index)
{
    const QStringList args = arguments();
    return index >= 0 && index < args.size() ? args.at(index) : QString();
}

void SetExeDirOverride(const QString &folder)
{
    QMutexLocker lock(&state().mutex);
    // An empty folder stays empty in normaliseFolder() and so lifts the override.
    state().exeDirOverride = normaliseFolder(folder);
    forgetFolders();
}

void SetDocumentsDirOverride(const QString &folder)
{
    QMutexLocker lock(&state().mutex);
    // Stored as given; resolveFolder() normalises it when it is used.
    state().documentsOverride = folder;
    forgetFolders();
}

void SetCmdLineArgumentsOverride(const QStringList &arguments)
{
    QMutexLocker lock(&state().mutex);
    // No cached folder depends on the arguments, so the cache stays. An empty list brings back the
    // real ones; the first entry counts as the program name.
    state().argumentsOverride = arguments;
}

} // namespace util
