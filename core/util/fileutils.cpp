/*
 * Copies, deletes and lists files by folder and mask, and picks file names. The public functions
 * normalise the paths and check their arguments, then pass the work to helpers that call
 * themselves for each subfolder. These get their entries from matchingEntries and tell folders
 * from links with isRealDir, so a link met on the way is handled as a single entry. Missing
 * arguments are reported by EUtilError; failures on single files during a bulk copy or delete are
 * passed over.
 */
#include "fileutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "core/util/utilerrors.h"

namespace {

// Windows masks: "*.*" matches every name, with or without a dot.
QStringList nameFilters(const QString &mask)
{
    // QDir takes the dot in "*.*" literally and would leave out names without one.
    if (mask == QLatin1String("*.*") || mask.isEmpty()) {
        return {QStringLiteral("*")};
    }
    return {mask};
}

QFileInfoList matchingEntries(const QString &folder, const QString &mask, QDir::Filters kinds)
{
    QDir dir(folder);
    // without QDir::CaseSensitive the mask matches regardless of case, as on Windows
    dir.setFilter(kinds | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // The mask applies to folders as well as files, so with "*.tmp" a recursive call enters only
    // subfolders whose own names match.
    dir.setNameFilters(nameFilters(mask));
    dir.setSorting(QDir::Name);
    return dir.entryInfoList();
}

bool isRealDir(const QFileInfo &info)
{
    // isDir() follows links and is also true for a link to a folder, hence the second test.
    return info.isDir() && !info.isSymLink();
}

// Splits a path into folder part (with trailing "/") and name part.
void splitPath(const QString &path, QString &folder, QString &name)
{
    const QString p = NormalizePath(path);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    folder = p.left(slash + 1);
    name = p.mid(slash + 1);
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void deleteIn(const QString &folder, const QString &mask, bool recurse, bool removeSubfolders)
{
    // The listing is complete before anything is deleted, so the loop does not run over a folder
    // that is changing.
    const QFileInfoList entries = matchingEntries(folder, mask, QDir::AllEntries);
    QStringList files;
    for (const QFileInfo &info : entries) {
        if (isRealDir(info)) {
            if (recurse) {
                const QString sub = withSlash(info.absoluteFilePath());
                deleteIn(sub, mask, recurse, removeSubfolders);
                if (removeSubfolders) {
                    // rmdir removes only an empty folder, so one that still holds something stays.
                    QDir().rmdir(sub);
                }
            }
        } else {
            // Links to folders land here too; QFile::remove then takes away the link and not what
            // it points to.
            files.append(info.absoluteFilePath());
        }
    }
    for (const QString &f : files) {
        QFile::remove(f);
    }
}

void removeEmptyIn(const QString &folder)
{
    const QFileInfoList subs = matchingEntries(folder, QString(), QDir::Dirs);
    for (const QFileInfo &info : subs) {
        if (!isRealDir(info)) {
            continue;
        }
        // rmdir doubles as the test for emptiness: it fails on a folder with content, and only
        // then is that folder searched.
        if (!QDir().rmdir(info.absoluteFilePath())) {
            removeEmptyIn(info.absoluteFilePath());
        }
    }
}

void copyIn(const QString &mask, const QString &source, const QString &target, bool withSubfolders)
{
    const QFileInfoList entries = matchingEntries(source, mask, QDir::Files | QDir::Dirs);
    if (withSubfolders) {
        for (const QFileInfo &info : entries) {
            if (isRealDir(info)) {
                const QString to = target + QLatin1Char('/') + info.fileName();
                QDir().mkpath(to);
                copyIn(mask, info.absoluteFilePath(), to, withSubfolders);
            }
        }
    }
    for (const QFileInfo &info : entries) {
        // Leaves out links to folders, for which isDir() is true. Files already in the target are
        // kept, because CopyFileAndCheck refuses to overwrite.
        if (!info.isDir()) {
            CopyFileAndCheck(info.absoluteFilePath(), target + QLatin1Char('/') + info.fileName());
        }
    }
}

} // namespace

QString NormalizePath(const QString &path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

bool CopyFileAndCheck(const QString &source, const QString &target)
{
    const QString to = NormalizePath(target);
    if (QFileInfo::exists(to)) {
        return false;
    }
    if (!QFile::copy(NormalizePath(source), to)) {
        return false;
    }
    return QFileInfo::exists(to);
}

QString GetUniqueFileName(const QString &base, const QString &extension, bool forceNumber)
{
    // With "Brief" and ".txt" the results are Brief.txt, then Brief1.txt, Brief2.txt and so on;
    // forceNumber starts at Brief1.txt. The file is not created, so a second call before it exists
    // returns the same name.
    if (!forceNumber && !QFileInfo::exists(NormalizePath(base + extension))) {
        return base + extension;
    }
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n) + extension;
        if (!QFileInfo::exists(NormalizePath(candidate))) {
            return candidate;
        }
    }
}

void ListFiles(const QString &folder, const QString &mask, bool flag, QStringList &list)
{
    Q_UNUSED(flag); // both callers want the folder's own files only
    const QString dir = NormalizePath(folder);
    if (!QFileInfo(dir).isDir()) {
        return;
    }
    // Appends absolute paths to what the list already holds; a missing folder leaves it unchanged.
    for (const QFileInfo &info : matchingEntries(dir, mask, QDir::Files)) {
        list.append(info.absoluteFilePath());
    }
}

QString FileNameWithoutExt(const QString &path)
{
    QString folder;
    QString name;
    splitPath(path, folder, name);
    // Cuts at the first dot: "a.tar.gz" gives "a", and ".ini" gives an empty name.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// Guesses from byte pairs and does not validate. A byte 0x80..0xBF after one from 0xC0 up speaks
// for UTF-8, the same byte after an ASCII character against it. "ü" as C3 BC counts once for; a
// Windows-1252 euro sign after a space, 20 80, counts once against. Pure ASCII and unreadable
// files give false.
bool IsUtf8File(const QString &fileName)
{
    QFile file(NormalizePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray data = file.readAll();
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype size = data.size();
    qsizetype leadPairs = 0;
    qsizetype plainPairs = 0;
    for (qsizetype blockStart = 0; blockStart < size; blockStart += 128) {
        const qsizetype blockEnd = qMin(blockStart + 128, size);
        // Starts at the block's second byte, so a pair lying across two blocks is not counted.
        for (qsizetype i = blockStart + 1; i < blockEnd; ++i) {
            if (bytes[i] >= 0x80 && bytes[i] <= 0xBF) {
                if (bytes[i - 1] >= 0xC0) {
                    ++leadPairs;
                } else if (bytes[i - 1] < 0x80) {
                    ++plainPairs;
                }
            }
        }
        if (blockEnd - blockStart < 128) {
            break;
        }
    }
    return leadPairs > 0 && leadPairs >= plainPairs;
}

bool DeleteFiles(const QString &pathWithMask, bool recurse, bool removeSubfolders)
{
    QString folder;
    QString mask;
    // "C:\Temp\*.tmp" becomes folder "C:/Temp/" and mask "*.tmp". A path ending in a slash has no
    // mask and one without a slash has no folder; both throw before anything is deleted.
    splitPath(pathWithMask, folder, mask);
    mask = mask.trimmed();
    folder = folder.trimmed();
    if (mask.isEmpty()) {
        throw EUtilError(QStringLiteral("Keine Dateimaske definiert"));
    }
    if (folder.isEmpty()) {
        throw EUtilError(QStringLiteral("Kein Verzeichnis definiert"));
    }
    folder = withSlash(folder);
    // Subfolders are removed only with "*.*", since any other mask may leave files in them.
    const bool removeSubs = removeSubfolders && recurse && mask == QLatin1String("*.*");
    if (QFileInfo(folder).isDir()) {
        deleteIn(folder, mask, recurse, removeSubs);
    }
    return true;
}

void DeleteDirectory(const QString &folder)
{
    const QString dir = NormalizePath(folder);
    QFileInfo info(dir);
    // exists() follows links and is false for a dangling one, which can still be removed.
    if (!info.exists() && !info.isSymLink()) {
        throw EUtilError(QStringLiteral("Das Verzeichnis \"%1\" existiert nicht.").arg(folder));
    }
    // Only the link goes; the folder it points to keeps its content.
    if (info.isSymLink()) {
        if (!QFile::remove(dir)) {
            throw EUtilError(
                QStringLiteral("Das Verzeichnis \"%1\" kann nicht gelöscht werden.").arg(folder));
        }
        return;
    }
    // removeRecursively carries on after a failure, so part of the content may be gone when this
    // throws.
    if (!QDir(dir).removeRecursively()) {
        throw EUtilError(QStringLiteral("Das Verzeichnis \"%1\" kann nicht gelöscht werden.").arg(folder));
    }
}

void ListFilesByExtension(const QString &folder, const QString &extensions, QStringList &list)
{
    const QString dir = NormalizePath(folder);
    const QString wanted = extensions.toLower();
    for (const QFileInfo &info : matchingEntries(dir, QString(), QDir::Files | QDir::Dirs)) {
        const QString name = info.fileName();
        // The extension starts at the last dot, unlike in FileNameWithoutExt, and keeps the dot:
        // "FOTO.JPG" is looked up as ".jpg". Folders with a matching name are listed too.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) {
            continue;
        }
        const QString ext = name.mid(dot).toLower();
        if (wanted.contains(ext)) {
            list.append(withSlash(dir) + name);
        }
    }
}

void RemoveEmptySubdirectories(const QString &folder)
{
    const QString dir = NormalizePath(folder);
    if (QFileInfo(dir).isDir()) {
        removeEmptyIn(dir);
    }
}

bool CopyDirectory(const QString &mask, const QString &sourceFolder, const QString &targetFolder,
                   bool withSubfolders)
{
    QString folderPart;
    QString m;
    // A folder in front of the mask is dropped; only the name part counts.
    splitPath(mask, folderPart, m);
    m = m.trimmed();
    if (m.isEmpty()) {
        m = QStringLiteral("*.*");
    }
    if (sourceFolder.isEmpty()) {
        throw EUtilError(QStringLiteral("Keine Quell-Verzeichnis definiert"));
    }
    if (targetFolder.isEmpty()) {
        throw EUtilError(QStringLiteral("Keine Ziel-Verzeichnis definiert"));
    }
    QString source = NormalizePath(sourceFolder);
    QString target = NormalizePath(targetFolder);
    // copyIn adds its own slash. The size test keeps the root "/" from becoming empty.
    if (source.endsWith(QLatin1Char('/')) && source.size() > 1) {
        source.chop(1);
    }
    if (target.endsWith(QLatin1Char('/')) && target.size() > 1) {
        target.chop(1);
    }
    // A bare drive as target ("D:") takes the source path below it.
    if (target.size() == 2 && target.at(1) == QLatin1Char(':')) {
        // Target "D:" with source "C:/Daten/Bilder" becomes "D:/Daten/Bilder"; a source without a
        // drive is appended whole.
        target += source.size() >= 2 && source.at(1) == QLatin1Char(':') ? source.mid(2) : source;
    }
    if (QFileInfo(source).isDir()) {
        copyIn(m, source, target, withSubfolders);
    }
    return true;
}
