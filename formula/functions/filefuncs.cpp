// Group 7: file functions. Paths are used exactly as the script gives them (no shell, no command text);
// open files are handles into a table of the evaluating thread, never operating-system descriptors.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <unordered_map>

#include "formula/functions/builtins.h"
#include "formula/functions/datetimeutil.h"
#include "formula/functions/memoryblocks.h"
#include "formula/parsererrors.h"

namespace formula::fn {

namespace {

Variant str(QString s)
{
    return Variant(std::move(s));
}
// Script integers have 32 bits, so v must fit into qint32 to arrive unchanged.
Variant integer(qint64 v)
{
    return Variant(qint32(v));
}
Variant boolean(bool b)
{
    return typedResult(PT::Boolean, b ? 1 : 0);
}

// Both slashes count as delimiters on every platform, so paths written in Windows style are split
// as well.
bool isDelim(QChar c)
{
    return c == '/' || c == '\\';
}

// Returns -1 without a delimiter. Callers add 1, which turns this into 0 and so into an empty path
// and a full name.
qsizetype lastDelim(const QString &s)
{
    for (qsizetype i = s.size() - 1; i >= 0; --i)
        if (isDelim(s[i]))
            return i;
    return -1;
}

// Keeps the trailing delimiter: "/a/b.txt" gives "/a/" and "b.txt" gives an empty string.
QString extractFilePath(const QString &s)
{
    return s.left(lastDelim(s) + 1);
}

// Drops the trailing delimiter, "/a/b.txt" giving "/a", unless it is the first character or
// follows another delimiter.
QString extractFileDir(const QString &s)
{
    qsizetype i = lastDelim(s);
    if (i > 0 && !isDelim(s[i - 1]))
        return s.left(i);
    return s.left(i + 1); // root stays "/"
}

QString extractFileName(const QString &s)
{
    return s.mid(lastDelim(s) + 1);
}

// The result includes the dot. The search covers the name alone, so the dot in "/a.b/c" is not
// taken for an extension; ".profile" is returned whole.
QString extractFileExt(const QString &s)
{
    QString name = extractFileName(s);
    qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot);
}

// Owns the open QFile objects and maps them to the numbers that scripts hold. FileOpen adds an
// entry, the read, write, seek and date functions look it up, and FileClose removes it.
class FileHandles
{
public:
    static FileHandles &instance()
    {
        // Created on first use and not deleted, so no destruction order at program exit has to be
        // considered.
        static FileHandles *h = new FileHandles;
        return *h;
    }
    qint32 open(const QString &name, int mode)
    {
        auto f = std::make_unique<QFile>(name);
        QIODevice::OpenMode om;
        // The low two bits choose the access: 0 reads, 1 writes, 2 and 3 do both. Higher bits are
        // ignored, so 65 acts like 1.
        switch (mode & 3) {
        case 0:
            om = QIODevice::ReadOnly;
            break;
        case 1:
            // ExistingOnly makes the open fail for a missing file instead of creating it.
            om = QIODevice::WriteOnly | QIODevice::ExistingOnly;
            break;
        default:
            om = QIODevice::ReadWrite | QIODevice::ExistingOnly;
            break;
        }
        // A script cannot pile up open files: past the limit FileOpen fails like any other open.
        if (m_files.size() >= maxOpenFiles || !QFileInfo(name).isFile() || !f->open(om))
            return -1;
        // Numbers count up and that of a closed file is not put back into use, so a stale handle
        // finds nothing rather than another file.
        qint32 h = m_next++;
        m_files.emplace(h, std::move(f));
        return h;
    }
    // Null for an unknown handle. The table keeps ownership, and the pointer is valid until
    // close() is called for this handle; adding other files does not move the object.
    QFile *file(qint32 h)
    {
        auto it = m_files.find(h);
        return it == m_files.end() ? nullptr : it->second.get();
    }
    // Erasing the entry destroys the QFile, which closes it. An unknown handle is ignored.
    void close(qint32 h) { m_files.erase(h); }

private:
    static constexpr size_t maxOpenFiles = 256;
    std::unordered_map<qint32, std::unique_ptr<QFile>> m_files;
    qint32 m_next = 1000;
};

void fAnsiCompareFileName(const Call &c)
{
    int r = QString::compare(c.toStr(0), c.toStr(1), Qt::CaseSensitive);
    // QString::compare() promises only the sign, so the value is reduced to -1, 0 or 1.
    c.result(integer(r < 0 ? -1 : r > 0 ? 1 : 0));
}
void fAnsiLowerCaseFileName(const Call &c)
{
    c.result(str(c.toStr(0).toLower()));
}
void fAnsiUpperCaseFileName(const Call &c)
{
    c.result(str(c.toStr(0).toUpper()));
}
// The new extension is appended as given and must bring its own dot: "/a.b/c.txt" with ".bak"
// gives "/a.b/c.bak". An empty one removes the old extension.
void fChangeFileExt(const Call &c)
{
    QString s = c.toStr(0), ext = c.toStr(1);
    QString name = extractFileName(s);
    qsizetype dot = name.lastIndexOf('.');
    // The dot is located in the name but cut from the whole path; this works because the name is
    // the tail of s. For "c.txt" the size 5 minus position 1 removes 4 characters.
    if (dot >= 0)
        s.chop(name.size() - dot);
    c.result(str(s + ext));
}
// Raises an error on failure, whereas fSetCurrentDir reports the same failure as a False result.
void fChDir(const Call &c)
{
    QString dir = c.toStr(0);
    if (!QDir::setCurrent(dir))
        throw Exception(QStringLiteral("I/O error 2: %1").arg(dir));
}
// Creates a single level, so the parent must exist; fForceDirectories creates the missing parents
// too. An existing path gives False.
void fCreateDir(const Call &c)
{
    QString dir = c.toStr(0);
    c.result(boolean(!dir.isEmpty() && !QFileInfo::exists(dir) && QDir().mkdir(dir)));
}
// The isFile() test gives False for a folder or a missing name before any removal is tried.
void fDeleteFile(const Call &c)
{
    QString name = c.toStr(0);
    c.result(boolean(QFileInfo(name).isFile() && QFile::remove(name)));
}
void fDirectoryExists(const Call &c)
{
    QString dir = c.toStr(0);
    c.result(boolean(!dir.isEmpty() && QFileInfo(dir).isDir()));
}
// Gives -1 for a missing path and for a folder. Otherwise the stamp has two-second steps, and it
// is 0 for years outside 1980 to 2107.
void fFileAge(const Call &c)
{
    QFileInfo fi(c.toStr(0));
    if (!fi.isFile()) {
        c.result(integer(-1));
        return;
    }
    c.result(integer(dt::toFileDate(dt::fromDateTime(fi.lastModified()))));
}
void fFileExists(const Call &c)
{
    QString name = c.toStr(0);
    c.result(boolean(!name.isEmpty() && QFileInfo(name).isFile()));
}
void fFileGetAttr(const Call &c)
{
    QFileInfo fi(c.toStr(0));
    if (!fi.exists()) {
        c.result(integer(-1));
        return;
    }
    // The attributes are added up as bits: 1 not writable, 2 hidden, 16 folder, 32 anything else.
    // A hidden file without write access gives 1 + 2 + 32 = 35.
    int attr = 0;
    if (!fi.isWritable())
        attr |= 1;
    if (fi.isHidden())
        attr |= 2;
    attr |= fi.isDir() ? 16 : 32;
    c.result(integer(attr));
}
// Acts on bit 1, read-only, and ignores the other attribute bits. The result is 0 on success or an
// error number.
void fFileSetAttr(const Call &c)
{
    QString name = c.toStr(0);
    int attr = c.toInt(1);
    QFileInfo fi(name);
    if (!fi.exists()) {
        c.result(integer(2)); // file not found
        return;
    }
    // Starts from the present permissions so that the read and execute bits survive the change.
    QFileDevice::Permissions p = QFile::permissions(name);
    const QFileDevice::Permissions w = QFileDevice::WriteOwner | QFileDevice::WriteUser;
    // Setting read-only takes write access from everyone; clearing it gives write access back to
    // the owner and the current user, not to group and others.
    p = (attr & 1) ? (p & ~(w | QFileDevice::WriteGroup | QFileDevice::WriteOther)) : (p | w);
    c.result(integer(QFile::setPermissions(name, p) ? 0 : 5)); // 5: access denied
}
// The result is a handle of the table, or -1 if the file cannot be opened.
void fFileOpen(const Call &c)
{
    c.result(integer(FileHandles::instance().open(c.toStr(0), c.toInt(1))));
}
// Tries the name as given first, then each folder of the semicolon-separated list in order. The
// first regular file wins and is returned as an absolute path; no match or an empty name gives an
// empty string.
void fFileSearch(const Call &c)
{
    QString name = c.toStr(0), dirs = c.toStr(1);
    if (name.isEmpty()) {
        c.result(str(QString()));
        return;
    }
    QStringList candidates{name};
    for (const QString &d : dirs.split(';', Qt::SkipEmptyParts)) {
        QString dir = d.trimmed();
        // Adds a slash where the folder lacks one: "x" with "/a; /b/" tries "x", "/a/x" and
        // "/b/x". The empty check must precede dir.back(), since an entry of blanks is empty after
        // trimming.
        candidates << (dir.isEmpty() || isDelim(dir.back()) ? dir : dir + '/') + name;
    }
    for (const QString &cand : candidates)
        if (QFileInfo(cand).isFile()) {
            c.result(str(QFileInfo(cand).absoluteFilePath()));
            return;
        }
    c.result(str(QString()));
}
// Unlike fCreateDir this also succeeds when the folder already exists, because mkpath() does.
void fForceDirectories(const Call &c)
{
    QString dir = c.toStr(0);
    c.result(boolean(!dir.isEmpty() && QDir().mkpath(dir)));
}
void fGetCurrentDir(const Call &c)
{
    c.result(str(QDir::currentPath()));
}
void fGetDir(const Call &c)
{
    // No drive letters here: 0 is the current folder, any other drive its root.
    c.result(str((c.toInt(0) & 0xFF) == 0 ? QDir::currentPath() : QStringLiteral("/")));
}
// Removes empty folders only; rmdir() fails for one that still has content, and the result is then
// False.
void fRemoveDir(const Call &c)
{
    QString dir = c.toStr(0);
    c.result(boolean(!dir.isEmpty() && QFileInfo(dir).isDir() && QDir().rmdir(dir)));
}
// An existing target gives False instead of being replaced. Folders can be renamed as well, since
// the source need only exist.
void fRenameFile(const Call &c)
{
    QString from = c.toStr(0), to = c.toStr(1);
    c.result(boolean(!from.isEmpty() && !to.isEmpty() && QFileInfo::exists(from) && !QFileInfo::exists(to) &&
                     QDir().rename(from, to)));
}
void fSetCurrentDir(const Call &c)
{
    QString dir = c.toStr(0);
    c.result(boolean(!dir.isEmpty() && QDir::setCurrent(dir)));
}
void fExcludeTrailing(const Call &c)
{
    QString s = c.toStr(0);
    // The size test keeps a lone "/" intact, as removing it would turn the root into an empty
    // path. One delimiter is removed at most, so "a//" becomes "a/".
    if (s.size() > 1 && isDelim(s.back()))
        s.chop(1);
    c.result(str(s));
}
void fIncludeTrailing(const Call &c)
{
    QString s = c.toStr(0);
    // A backslash at the end counts as a delimiter and gets no slash added. The empty test guards
    // s.back() and makes an empty path "/".
    if (s.isEmpty() || !isDelim(s.back()))
        s += '/';
    c.result(str(s));
}
void fExpandFileName(const Call &c)
{
    QString s = c.toStr(0);
    // An empty name stays empty instead of becoming the current folder. cleanPath() resolves "."
    // and ".." in the text, so "a/../b" in "/home" gives "/home/b".
    c.result(str(s.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(s).absoluteFilePath())));
}
void fExtractFileDir(const Call &c)
{
    c.result(str(extractFileDir(c.toStr(0))));
}
// Works on the text alone and does not look at the disk: "C:\x" gives "C:", and a path with
// neither a drive letter nor a leading double delimiter gives an empty string.
void fExtractFileDrive(const Call &c)
{
    QString s = c.toStr(0);
    if (s.size() >= 2 && s[1] == ':' && s[0].isLetter()) {
        c.result(str(s.left(2)));
        return;
    }
    if (s.startsWith(QLatin1String("\\\\")) || s.startsWith(QLatin1String("//"))) {
        // \\server\share
        qsizetype a = s.indexOf(QRegularExpression(QStringLiteral("[\\\\/]")), 2);
        // Looks for the delimiter that ends the share name: "//srv/share/x" is cut to
        // "//srv/share". Without it the whole string is the drive, and a server name alone gives
        // an empty string.
        qsizetype b = a < 0 ? -1 : s.indexOf(QRegularExpression(QStringLiteral("[\\\\/]")), a + 1);
        c.result(str(a < 0 ? QString() : b < 0 ? s : s.left(b)));
        return;
    }
    c.result(str(QString()));
}
void fExtractFileExt(const Call &c)
{
    c.result(str(extractFileExt(c.toStr(0))));
}
void fExtractFileName(const Call &c)
{
    c.result(str(extractFileName(c.toStr(0))));
}
void fExtractFilePath(const Call &c)
{
    c.result(str(extractFilePath(c.toStr(0))));
}
// Everything after the last delimiter of the first argument is dropped, so a base file may be
// passed: "/a/b/c.txt" and "/a/d.txt" give "../d.txt". A base without a folder returns the
// destination unchanged.
void fExtractRelativePath(const Call &c)
{
    QString base = extractFilePath(c.toStr(0)), dest = c.toStr(1);
    if (base.isEmpty()) {
        c.result(str(dest));
        return;
    }
    QString rel = QDir(QDir::fromNativeSeparators(base)).relativeFilePath(QDir::fromNativeSeparators(dest));
    c.result(str(rel));
}
void fExtractShortPathName(const Call &c)
{
    // No 8.3 names here: an existing path is its own short form.
    QString s = c.toStr(0);
    c.result(str(QFileInfo::exists(s) ? s : QString()));
}
void fIsPathDelimiter(const Call &c)
{
    QString s = c.toStr(0);
    qint64 i = c.toInt(1);
    // Positions count from 1, so "a/b" with 2 gives True. The range test must come first, because
    // it guards the index; positions outside the string give False.
    c.result(boolean(i >= 1 && i <= s.size() && isDelim(s[i - 1])));
}
// Knows drive 0 alone, the volume of the current folder, and answers -1 for others. The result is
// a double because volume sizes exceed 32 bits.
void fDiskFree(const Call &c)
{
    if ((c.toInt(0) & 0xFF) != 0) {
        c.result(Variant(-1.0));
        return;
    }
    QStorageInfo si(QDir::currentPath());
    // bytesAvailable() is what the current user may still use, which can be less than the free
    // space of the volume.
    c.result(Variant(si.isValid() ? double(si.bytesAvailable()) : -1.0));
}
// Follows the drive rule and the -1 of fDiskFree, but reports the total size.
void fDiskSize(const Call &c)
{
    if ((c.toInt(0) & 0xFF) != 0) {
        c.result(Variant(-1.0));
        return;
    }
    QStorageInfo si(QDir::currentPath());
    c.result(Variant(si.isValid() ? double(si.bytesTotal()) : -1.0));
}
// Sets no result, and closing an unknown or already closed handle has no effect.
void fFileClose(const Call &c)
{
    FileHandles::instance().close(c.toInt(0));
}
void fFileGetDate(const Call &c)
{
    QFile *f = FileHandles::instance().file(c.toInt(0));
    if (!f) {
        c.result(integer(-1));
        return;
    }
    // The date is looked up through the file's name, and the stamp follows the same rules as in
    // fFileAge.
    c.result(integer(dt::toFileDate(dt::fromDateTime(QFileInfo(*f).lastModified()))));
}
// Returns 0 or an error number. The handle is checked before the stamp, so a bad handle gives 6
// even if the stamp is invalid too.
void fFileSetDate(const Call &c)
{
    QFile *f = FileHandles::instance().file(c.toInt(0));
    double d = 0;
    if (!f) {
        c.result(integer(6)); // invalid handle
        return;
    }
    if (!dt::fromFileDate(c.toInt(1), d)) {
        c.result(integer(87)); // invalid parameter
        return;
    }
    // setFileTime() needs an open file, which holds for the files in the table.
    bool ok = f->setFileTime(dt::toDateTime(d), QFileDevice::FileModificationTime);
    c.result(integer(ok ? 0 : 5));
}
// The buffer is named by a script address that MemoryBlocks turns into a pointer for count bytes.
// A negative count is refused before span() sees it. The result is the number of bytes read, 0 at
// the end of the file, or -1 on an error.
void fFileRead(const Call &c)
{
    QFile *f = FileHandles::instance().file(c.toInt(0));
    qint32 address = c.toInt(1);
    qint64 count = c.toInt(2);
    if (!f || count < 0) {
        c.result(integer(-1));
        return;
    }
    char *p = MemoryBlocks::instance().span(address, count);
    c.result(integer(f->read(p, count)));
}
// Takes its arguments like fFileRead and returns the number of bytes accepted. QFile buffers
// writes, so the data may reach the disk as late as FileClose.
void fFileWrite(const Call &c)
{
    QFile *f = FileHandles::instance().file(c.toInt(0));
    qint32 address = c.toInt(1);
    qint64 count = c.toInt(2);
    if (!f || count < 0) {
        c.result(integer(-1));
        return;
    }
    const char *p = MemoryBlocks::instance().span(address, count);
    c.result(integer(f->write(p, count)));
}
void fFileSeek(const Call &c)
{
    QFile *f = FileHandles::instance().file(c.toInt(0));
    qint64 offset = c.toInt(1);
    int origin = c.toInt(2);
    if (!f || origin < 0 || origin > 2) {
        c.result(integer(-1));
        return;
    }
    // Origin 0 counts from the start, 1 from the current position, 2 from the end: offset -10 with
    // origin 2 in a file of 100 bytes leads to 90. The sum has 64 bits and cannot overflow.
    qint64 base = origin == 0 ? 0 : origin == 1 ? f->pos() : f->size();
    qint64 pos = base + offset;
    if (pos < 0 || !f->seek(pos)) {
        c.result(integer(-1));
        return;
    }
    c.result(integer(pos));
}

// Parameter lists shared by the table below. The table copies them on the first call of
// fileEntries(), so that call must come after this file's static initialisation.
const std::vector<PT> S{PT::String}, SS{PT::String, PT::String}, I{PT::Integer}, Y{PT::Byte};

} // namespace

const std::vector<Entry> &fileEntries()
{
    // The argument count must match the length of the type list, except that a function without
    // arguments lists PT::Void. Drive numbers are declared as PT::Byte, in line with the 0xFF
    // masks in the functions.
    static const std::vector<Entry> entries = {
        {"AnsiCompareFileName", fAnsiCompareFileName, 2, "Compares file names", Cat::File, Reg::Typed, SS,
         PT::Integer},
        {"AnsiLowerCaseFileName", fAnsiLowerCaseFileName, 1, "Converts a file name to lower case", Cat::File,
         Reg::Typed, S, PT::String},
        {"AnsiUpperCaseFileName", fAnsiUpperCaseFileName, 1, "Converts a file name to upper case", Cat::File,
         Reg::Typed, S, PT::String},
        {"ChangeFileExt", fChangeFileExt, 2, "Changes the extension of a file name", Cat::File, Reg::Typed,
         SS, PT::String},
        {"ChDir", fChDir, 1, "Changes the current directory", Cat::File, Reg::Typed, S, PT::Void},
        {"CreateDir", fCreateDir, 1, "Creates a new directory", Cat::File, Reg::Typed, S, PT::Boolean},
        {"DeleteFile", fDeleteFile, 1, "Deletes a file from disk", Cat::File, Reg::Typed, S, PT::Boolean},
        {"DirectoryExists", fDirectoryExists, 1, "Determines whether a specified directory exists", Cat::File,
         Reg::Typed, S, PT::Boolean},
        {"FileAge", fFileAge, 1, "Returns the date-and-time stamp of a specified file", Cat::File, Reg::Typed,
         S, PT::Integer},
        {"FileExists", fFileExists, 1, "Tests if a specified file exists", Cat::File, Reg::Typed, S,
         PT::Boolean},
        {"FileGetAttr", fFileGetAttr, 1, "Returns the file attributes of FileName", Cat::File, Reg::Typed, S,
         PT::Integer},
        {"FileSetAttr",
         fFileSetAttr,
         2,
         "Sets the file attributes of a specified file",
         Cat::File,
         Reg::Typed,
         {PT::String, PT::Integer},
         PT::Integer},
        {"FileOpen",
         fFileOpen,
         2,
         "Opens a specified file using a specified access mode",
         Cat::File,
         Reg::Typed,
         {PT::String, PT::Integer},
         PT::Integer},
        {"FileSearch", fFileSearch, 2, "Searches a specified directory path for a file", Cat::File,
         Reg::Typed, SS, PT::String},
        {"ForceDirectories", fForceDirectories, 1,
         "Creates all the directories along a directory path if they do not already exist", Cat::File,
         Reg::Typed, S, PT::Boolean},
        {"GetCurrentDir",
         fGetCurrentDir,
         0,
         "Returns the name of the current directory",
         Cat::File,
         Reg::Typed,
         {PT::Void},
         PT::String},
        {"GetDir", fGetDir, 1, "Returns the current directory for a specified drive", Cat::File, Reg::Typed,
         Y, PT::String},
        {"RemoveDir", fRemoveDir, 1, "Deletes an existing empty directory", Cat::File, Reg::Typed, S,
         PT::Boolean},
        {"RenameFile", fRenameFile, 2, "Changes a file name", Cat::File, Reg::Typed, SS, PT::Boolean},
        {"SetCurrentDir", fSetCurrentDir, 1, "Sets the current directory", Cat::File, Reg::Typed, S,
         PT::Boolean},
        {"ExcludeTrailingPathDelimiter", fExcludeTrailing, 1,
         "Returns a path name without a trailing delimiter", Cat::File, Reg::Typed, S, PT::String},
        {"IncludeTrailingPathDelimiter", fIncludeTrailing, 1,
         "Ensures that a path name ends with a trailing path delimiter", Cat::File, Reg::Typed, S,
         PT::String},
        {"ExpandFileName", fExpandFileName, 1, "Returns the full path name for a relative file name",
         Cat::File, Reg::Typed, S, PT::String},
        {"ExtractFileDir", fExtractFileDir, 1, "Extracts the drive and directory parts from FileName",
         Cat::File, Reg::Typed, S, PT::String},
        {"ExtractFileDrive", fExtractFileDrive, 1, "Returns the drive portion of a file name", Cat::File,
         Reg::Typed, S, PT::String},
        {"ExtractFileExt", fExtractFileExt, 1, "Returns the extension portions of a file name", Cat::File,
         Reg::Typed, S, PT::String},
        {"ExtractFileName", fExtractFileName, 1, "Extracts the name and extension parts of a file name",
         Cat::File, Reg::Typed, S, PT::String},
        {"ExtractFilePath", fExtractFilePath, 1, "Returns the drive and directory portions of a file name",
         Cat::File, Reg::Typed, S, PT::String},
        {"ExtractRelativePath", fExtractRelativePath, 2,
         "Returns a relative path name, relative to a specific base directory", Cat::File, Reg::Typed, SS,
         PT::String},
        {"ExtractShortPathName", fExtractShortPathName, 1, "Converts a file name to the short 8.3 form",
         Cat::File, Reg::Typed, S, PT::String},
        {"IsPathDelimiter",
         fIsPathDelimiter,
         2,
         "Indicates whether the character at a specified position in a string is a path delimiter",
         Cat::File,
         Reg::Typed,
         {PT::String, PT::Integer},
         PT::Boolean},
        {"DiskFree", fDiskFree, 1, "Returns the number of free bytes on a specified drive", Cat::File,
         Reg::Typed, Y, PT::ParserType},
        {"DiskSize", fDiskSize, 1, "Returns the size, in bytes, of a specified drive", Cat::File, Reg::Typed,
         Y, PT::ParserType},
        {"FileClose", fFileClose, 1, "Closes a specified file", Cat::File, Reg::Typed, I, PT::Void},
        {"FileGetDate", fFileGetDate, 1, "Returns a DOS date-time stamp for a specified file", Cat::File,
         Reg::Typed, I, PT::Integer},
        {"FileRead",
         fFileRead,
         3,
         "Reads a specified number of bytes from a file",
         Cat::File,
         Reg::Typed,
         {PT::Integer, PT::LongInt, PT::Integer},
         PT::Integer},
        {"FileSeek",
         fFileSeek,
         3,
         "Positions the current file pointer in a previously opened file",
         Cat::File,
         Reg::Typed,
         {PT::Integer, PT::Integer, PT::Integer},
         PT::Integer},
        {"FileSetDate",
         fFileSetDate,
         2,
         "Sets the DOS time stamp for a specified file",
         Cat::File,
         Reg::Typed,
         {PT::Integer, PT::Integer},
         PT::Integer},
        {"FileWrite",
         fFileWrite,
         3,
         "Writes the contents of a buffer to the current position in a file",
         Cat::File,
         Reg::Typed,
         {PT::Integer, PT::LongInt, PT::Integer},
         PT::Integer},
    };
    return entries;
}

} // namespace formula::fn
