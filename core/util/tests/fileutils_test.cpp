/*
 * Runs helpers for copying, naming, listing, checking and deleting files against real files on
 * disk. The fixture gives each test its own temporary folder, and the tests build their input
 * there with relative names. Results are then checked by reading single files back or by comparing
 * the whole folder tree, which also shows what a deletion must have left alone. Wrong arguments
 * are expected to end in EUtilError, while ordinary failures come back as false.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

#include "core/util/fileutils.h"
#include "core/util/utilerrors.h"

namespace {

// A new fixture object is made for each test, so tmp starts empty and is removed with its content
// when the test ends.
class FileUtils : public ::testing::Test
{
protected:
    QTemporaryDir tmp;

    QString path(const QString &rel) const { return tmp.path() + QLatin1Char('/') + rel; }

    // Creates missing parent folders first, so "ziel/sub/b.txt" needs no preparation. An existing
    // file is truncated. ASSERT_TRUE leaves only this helper when opening fails; the calling test
    // records the failure but runs on.
    void write(const QString &rel, const QByteArray &data = "x")
    {
        const QString p = path(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    QByteArray read(const QString &rel) const
    {
        QFile f(path(rel));
        // The marker text keeps a missing file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    bool exists(const QString &rel) const { return QFileInfo::exists(path(rel)); }

    // Every file and folder below the temp folder, relative, sorted.
    QStringList tree() const
    {
        QStringList out;
        // The walk calls itself, which needs a named std::function; a lambda held in auto could
        // not refer to itself here.
        std::function<void(const QString &)> walk = [&](const QString &rel) {
            const QDir d(path(rel));
            for (const QFileInfo &i :
                 d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                // At the top level rel is empty, and adding the slash there would give "/a.txt"
                // instead of "a.txt".
                const QString r = rel.isEmpty() ? i.fileName() : rel + QLatin1Char('/') + i.fileName();
                // Folders carry a trailing slash, so the expected lists tell "plain/" from a file
                // named "plain".
                out.append(i.isDir() ? r + QLatin1Char('/') : r);
                // Links are listed but not entered: their target would otherwise appear a second
                // time, and a link to a parent folder would never end.
                if (i.isDir() && !i.isSymLink()) {
                    walk(r);
                }
            }
        };
        walk(QString());
        out.sort();
        return out;
    }
};

TEST_F(FileUtils, CopyFileAndCheckNeverOverwrites)
{
    write(QStringLiteral("a.txt"), "neu");
    write(QStringLiteral("b.txt"), "alt");
    // An existing target makes the copy fail and keeps its old content; there is no overwrite.
    EXPECT_FALSE(CopyFileAndCheck(path(QStringLiteral("a.txt")), path(QStringLiteral("b.txt"))));
    EXPECT_EQ(read(QStringLiteral("b.txt")), QByteArray("alt"));
    EXPECT_TRUE(CopyFileAndCheck(path(QStringLiteral("a.txt")), path(QStringLiteral("c.txt"))));
    EXPECT_EQ(read(QStringLiteral("c.txt")), QByteArray("neu"));
    EXPECT_FALSE(CopyFileAndCheck(path(QStringLiteral("fehlt.txt")), path(QStringLiteral("d.txt"))));
    // The target's folder must exist already, the copy does not create it.
    EXPECT_FALSE(CopyFileAndCheck(path(QStringLiteral("a.txt")), path(QStringLiteral("kein/ordner.txt"))));
    // stored Windows form
    EXPECT_TRUE(CopyFileAndCheck(path(QStringLiteral("a.txt")).replace(QLatin1Char('/'), QLatin1Char('\\')),
                                 path(QStringLiteral("e.txt"))));
}

TEST_F(FileUtils, GetUniqueFileName)
{
    const QString base = path(QStringLiteral("brief"));
    EXPECT_EQ(GetUniqueFileName(base, QStringLiteral(".pdf"), false), base + QStringLiteral(".pdf"));
    // With true as last argument the number is added even though "brief.pdf" is still free; with
    // false it is added only on a clash.
    EXPECT_EQ(GetUniqueFileName(base, QStringLiteral(".pdf"), true), base + QStringLiteral("1.pdf"));
    write(QStringLiteral("brief.pdf"));
    write(QStringLiteral("brief1.pdf"));
    // "brief.pdf" and "brief1.pdf" are taken, so counting goes on to 2.
    EXPECT_EQ(GetUniqueFileName(base, QStringLiteral(".pdf"), false), base + QStringLiteral("2.pdf"));
}

TEST_F(FileUtils, ListingByMaskAndExtension)
{
    write(QStringLiteral("x.PDF"));
    write(QStringLiteral("y.doc"));
    write(QStringLiteral("z"));
    write(QStringLiteral("sub/inner.pdf"));
    QStringList list{QStringLiteral("vorher")};
    // Case is ignored, so "x.PDF" matches ".pdf". "y.doc" is expected too although the list names
    // ".docx", so an extension that is part of a listed one counts as a match. "z" has no
    // extension and "sub/inner.pdf" lies deeper, so both are left out.
    ListFilesByExtension(tmp.path(), QStringLiteral(".pdf;.docx"), list);
    // The order of the listing is not part of the check. Sorting starts behind the first entry, so
    // "vorher" staying in front shows that results are appended to the list.
    std::sort(list.begin() + 1, list.end());
    EXPECT_EQ(list, (QStringList{QStringLiteral("vorher"), path(QStringLiteral("x.PDF")),
                                 path(QStringLiteral("y.doc"))}));

    QStringList files;
    ListFiles(tmp.path(), QStringLiteral("*.pdf"), true, files);
    EXPECT_EQ(files, QStringList{path(QStringLiteral("x.PDF"))});
    files.clear();
    ListFiles(tmp.path(), QStringLiteral("*.*"), false, files);
    EXPECT_EQ(files.size(), 3); // own files only, "z" included
    // A missing folder adds nothing and does not empty the list, so the three earlier entries
    // remain.
    ListFiles(path(QStringLiteral("fehlt")), QStringLiteral("*.*"), false, files);
    EXPECT_EQ(files.size(), 3);
}

// The name is cut at the first dot after the last separator, not at the last dot: "C:\x\a.b.c"
// gives "a" and ".hidden" gives an empty name. Dots in folder names do not count, and both kinds
// of slash separate.
TEST_F(FileUtils, FileNameWithoutExt)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {{"C:\\x\\a.b.c", "a"},
                 {"/tmp/brief.pdf", "brief"},
                 {".hidden", ""},
                 {"ordner.d/name", "name"},
                 {"", ""}};
    for (const auto &c : cases) {
        EXPECT_EQ(FileNameWithoutExt(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

// The answer is true only where a UTF-8 byte pair is found: plain ASCII and empty files give
// false, although they would be valid UTF-8, and so does a missing file.
TEST_F(FileUtils, IsUtf8File)
{
    const struct
    {
        const char *name;
        // The literals are split before "e" because a hex escape takes in every hex digit that
        // follows it; unsplit, the "e" would become part of the last byte.
        QByteArray bytes;
        bool utf8;
    } cases[] = {
        {"utf8",
         QByteArray("Gr\xC3\xBC\xC3\x9F"
                    "e"),
         true},
        {"ansi",
         QByteArray("Gr\xFC\xDF"
                    "e"),
         false},
        {"ascii", QByteArray("plain"), false},
        {"empty", QByteArray(), false},
        // the only lead pair spans the 128-byte border and is not looked at
        {"borderPair", QByteArray(127, 'a') + QByteArray("\xC3\xBC"), false},
    };
    for (const auto &c : cases) {
        write(QString::fromUtf8(c.name), c.bytes);
        EXPECT_EQ(IsUtf8File(path(QString::fromUtf8(c.name))), c.utf8) << c.name;
    }
    EXPECT_FALSE(IsUtf8File(path(QStringLiteral("fehlt"))));
}

// The argument is folder and mask in one string. A path ending in a separator has no mask, and a
// blank after the separator counts as none; a mask without a folder is refused as well.
TEST_F(FileUtils, DeleteFilesChecksItsArguments)
{
    const struct
    {
        QString arg;
        const char *message;
    } cases[] = {{tmp.path() + QStringLiteral("/"), "Keine Dateimaske definiert"},
                 {tmp.path() + QStringLiteral("\\ "), "Keine Dateimaske definiert"},
                 {QStringLiteral("*.tmp"), "Kein Verzeichnis definiert"}};
    for (const auto &c : cases) {
        try {
            DeleteFiles(c.arg, true, true);
            // Reached only if DeleteFiles did not throw; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << c.arg.toStdString();
        } catch (const EUtilError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// The mask applies to folders as well. "x.tmp" matches, so it is entered and loses "b.tmp", but it
// stays because "c.txt" is still inside. "plain" does not match, so "plain/d.tmp" survives.
TEST_F(FileUtils, DeleteFilesRecursesOnlyIntoMatchingFolders)
{
    write(QStringLiteral("a.tmp"));
    write(QStringLiteral("keep.txt"));
    write(QStringLiteral("x.tmp/b.tmp"));
    write(QStringLiteral("x.tmp/c.txt"));
    write(QStringLiteral("plain/d.tmp"));
    EXPECT_TRUE(DeleteFiles(path(QStringLiteral("*.tmp")), true, true));
    EXPECT_EQ(tree(), (QStringList{QStringLiteral("keep.txt"), QStringLiteral("plain/"),
                                   QStringLiteral("plain/d.tmp"), QStringLiteral("x.tmp/"),
                                   QStringLiteral("x.tmp/c.txt")}));
}

// With "*.*" the subfolders go too, while "ziel" itself stays. The link is removed as an entry of
// its own; following it would delete "draussen/wichtig.txt", which lies outside the folder to be
// emptied.
TEST_F(FileUtils, DeleteAllRemovesSubfoldersButNotThroughLinks)
{
    write(QStringLiteral("ziel/a.txt"));
    write(QStringLiteral("ziel/sub/b.txt"));
    write(QStringLiteral("draussen/wichtig.txt"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("draussen")), path(QStringLiteral("ziel/link"))));
    EXPECT_TRUE(DeleteFiles(path(QStringLiteral("ziel\\*.*")), true, true));
    EXPECT_EQ(tree(), (QStringList{QStringLiteral("draussen/"), QStringLiteral("draussen/wichtig.txt"),
                                   QStringLiteral("ziel/")}));
    EXPECT_TRUE(DeleteFiles(path(QStringLiteral("fehlt/*.*")), true, true)); // missing folder: nothing to do
}

TEST_F(FileUtils, DeleteDirectory)
{
    write(QStringLiteral("weg/a/b.txt"));
    DeleteDirectory(path(QStringLiteral("weg")));
    EXPECT_FALSE(exists(QStringLiteral("weg")));
    // The folder is gone after the first call, and unlike DeleteFiles this function treats a
    // missing folder as an error.
    EXPECT_THROW(DeleteDirectory(path(QStringLiteral("weg"))), EUtilError);
}

// Empty folders are removed at each of the three depths, while folders that hold files stay, and
// so does the root passed in.
TEST_F(FileUtils, RemoveEmptySubdirectories)
{
    QDir().mkpath(path(QStringLiteral("root/leer1")));
    QDir().mkpath(path(QStringLiteral("root/voll/leer2")));
    QDir().mkpath(path(QStringLiteral("root/voll/auchvoll/leer3")));
    write(QStringLiteral("root/voll/f.txt"));
    write(QStringLiteral("root/voll/auchvoll/g.txt"));
    RemoveEmptySubdirectories(path(QStringLiteral("root")));
    EXPECT_EQ(tree(),
              (QStringList{QStringLiteral("root/"), QStringLiteral("root/voll/"),
                           QStringLiteral("root/voll/auchvoll/"), QStringLiteral("root/voll/auchvoll/g.txt"),
                           QStringLiteral("root/voll/f.txt")}));
}

TEST_F(FileUtils, CopyDirectory)
{
    write(QStringLiteral("src/a.txt"), "neu");
    write(QStringLiteral("src/b.dat"));
    write(QStringLiteral("src/sub/c.txt"));
    write(QStringLiteral("dst/a.txt"), "alt");
    EXPECT_TRUE(CopyDirectory(QStringLiteral("*.*"), path(QStringLiteral("src\\")),
                              path(QStringLiteral("dst")), true));
    // An existing target file is skipped and keeps "alt", yet the call still reports success and
    // copies the rest.
    EXPECT_EQ(read(QStringLiteral("dst/a.txt")), QByteArray("alt"));
    EXPECT_TRUE(exists(QStringLiteral("dst/b.dat")));
    EXPECT_TRUE(exists(QStringLiteral("dst/sub/c.txt")));

    EXPECT_TRUE(CopyDirectory(QStringLiteral("*.txt"), path(QStringLiteral("src")),
                              path(QStringLiteral("dst2")), false));
    EXPECT_FALSE(exists(QStringLiteral("dst2"))); // the target folder itself is not created

    QDir().mkpath(path(QStringLiteral("dst3")));
    // An empty mask still copies "a.txt". With false as last argument "sub" is not even created as
    // an empty folder.
    EXPECT_TRUE(CopyDirectory(QString(), path(QStringLiteral("src")), path(QStringLiteral("dst3")), false));
    EXPECT_TRUE(exists(QStringLiteral("dst3/a.txt")));
    EXPECT_FALSE(exists(QStringLiteral("dst3/sub")));

    // An empty source or target is refused with an exception, not with false.
    EXPECT_THROW(CopyDirectory(QString(), QString(), path(QStringLiteral("dst")), true), EUtilError);
    EXPECT_THROW(CopyDirectory(QString(), path(QStringLiteral("src")), QString(), true), EUtilError);
}

} // namespace
