/*
 * Calls the script functions for file names, disk access, memory blocks, message dialogs, result
 * codes and data sets by name and checks what a script would get back. To a script, file handles,
 * memory addresses and objects are plain integers, so the tests carry a number from one call into
 * the next, for instance from AllocMem through FileRead to FreeMem. Functions that change their
 * arguments are run with a vector that is read again afterwards. The message handler and
 * ObjectTable are shared beyond a single test, so tests that use them put them back in order.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "formula/classes/objecttable.h"
#include "formula/functions/scriptdataset.h"
#include "formula/functions/scriptmessages.h"
#include "formula/tests/functions_fixture.h"

namespace formula::test {

namespace {

class FileFunctions : public FunctionsTest
{
protected:
    // gtest builds a new fixture object for each test, so each one starts with its own empty
    // folder, which QTemporaryDir deletes with its content on destruction.
    QTemporaryDir tmp;
    Variant path(const QString &rel) { return Variant(tmp.filePath(rel)); }
};

TEST_F(FileFunctions, NamePartsByTable)
{
    // Slash and backslash both count as separators whatever the platform. ExtractFileDir drops the
    // trailing separator that ExtractFilePath keeps, except at the root, where "/c.txt" gives "/".
    // Of several extensions only the last counts.
    struct Case
    {
        const char *func;
        const char *arg;
        const char *expected;
    } cases[] = {
        {"ExtractFileName", "/a/b/c.txt", "c.txt"},
        {"ExtractFileName", "C:\\Daten\\Zeugnis.doc", "Zeugnis.doc"},
        {"ExtractFilePath", "/a/b/c.txt", "/a/b/"},
        {"ExtractFileDir", "/a/b/c.txt", "/a/b"},
        {"ExtractFileDir", "/c.txt", "/"},
        {"ExtractFileExt", "/a.b/c", ""},
        {"ExtractFileExt", "archiv.tar.gz", ".gz"},
        {"ExtractFileDrive", "C:\\x", "C:"},
        {"ExtractFileDrive", "\\\\server\\share\\x", "\\\\server\\share"},
        {"ExtractFileDrive", "/home/x", ""},
        {"IncludeTrailingPathDelimiter", "/a", "/a/"},
        {"IncludeTrailingPathDelimiter", "/a/", "/a/"},
        {"ExcludeTrailingPathDelimiter", "/a/", "/a"},
        {"ExcludeTrailingPathDelimiter", "/", "/"},
    };
    for (const Case &c : cases) {
        std::vector<Variant> args{S(c.arg)};
        // All rows share this one check, so the failure text has to name the function and its
        // argument.
        EXPECT_EQ(tryCall(c.func, args).toString(), QString::fromUtf8(c.expected)) << c.func << " " << c.arg;
    }
    // The dot belongs to the folder, so the name has no extension and .txt is appended instead of
    // replacing ".b/c".
    EXPECT_EQ(text("ChangeFileExt", {S("/a.b/c"), S(".txt")}), "/a.b/c.txt");
    EXPECT_EQ(text("ChangeFileExt", {S("x.doc"), S(".pdf")}), "x.pdf");
    // One step up from /a/b/ leads to /a, from there down to c/d.txt.
    EXPECT_EQ(text("ExtractRelativePath", {S("/a/b/"), S("/a/c/d.txt")}), "../c/d.txt");
    // Positions count from 1, so 2 is the slash. A position past the end gives 0, not an error.
    EXPECT_EQ(call("IsPathDelimiter", {S("a/b"), I(2)}).toInt(), 1);
    EXPECT_EQ(call("IsPathDelimiter", {S("a/b"), I(7)}).toInt(), 0);
}

TEST_F(FileFunctions, FoldersAndFilesOnDisk)
{
    ASSERT_TRUE(tmp.isValid());
    // Creates all three levels at once. The checks on x below rely on it: x must exist for
    // CreateDir to fail and contain y for RemoveDir to fail.
    EXPECT_EQ(call("ForceDirectories", {path("x/y/z")}).toInt(), 1);
    EXPECT_EQ(call("DirectoryExists", {path("x/y/z")}).toInt(), 1);
    EXPECT_EQ(call("CreateDir", {path("x")}).toInt(), 0); // exists already
    EXPECT_EQ(call("RemoveDir", {path("x")}).toInt(), 0); // not empty
    // Only the folder bit is compared, so other attribute bits may differ between systems.
    EXPECT_EQ(call("FileGetAttr", {path("x")}).toInt() & 16, 16);
    EXPECT_EQ(call("FileGetAttr", {path("missing")}).toInt(), -1);
    EXPECT_EQ(call("FileAge", {path("missing")}).toInt(), -1);
    EXPECT_EQ(call("FileExists", {path("x")}).toInt(), 0); // a folder is no file

    QFile f(tmp.filePath("a.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
    f.close();
    EXPECT_EQ(call("FileExists", {path("a.txt")}).toInt(), 1);
    EXPECT_NE(call("FileAge", {path("a.txt")}).toInt(), -1);
    // The folder list is separated by semicolons. The first folder does not exist and is passed
    // over, and the hit comes back as a full path.
    EXPECT_EQ(text("FileSearch", {S("a.txt"), Variant(QStringLiteral("/nonexistent;") + tmp.path())}),
              QFileInfo(tmp.filePath("a.txt")).absoluteFilePath());
    // The order matters: the first rename takes a.txt away, so the second has no source and gives
    // 0. The two DeleteFile calls work the same way on b.txt.
    EXPECT_EQ(call("RenameFile", {path("a.txt"), path("b.txt")}).toInt(), 1);
    EXPECT_EQ(call("RenameFile", {path("a.txt"), path("c.txt")}).toInt(), 0);
    EXPECT_EQ(call("DeleteFile", {path("b.txt")}).toInt(), 1);
    EXPECT_EQ(call("DeleteFile", {path("b.txt")}).toInt(), 0);
    // A name with shell characters is just a name.
    EXPECT_EQ(call("ForceDirectories", {path("a;b $(x)")}).toInt(), 1);
    // Looks through QDir rather than DirectoryExists, so the name on disk is checked independently
    // of the script functions.
    EXPECT_TRUE(QDir(tmp.filePath("a;b $(x)")).exists());
}

TEST_F(FileFunctions, HandlesReadAndWriteThroughMemoryBlocks)
{
    QFile f(tmp.filePath("data.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
    f.close();

    // The handle is used for reading and for writing below, so the mode must allow both.
    qint32 h = call("FileOpen", {path("data.bin"), I(2)}).toInt();
    ASSERT_GT(h, 0);
    EXPECT_EQ(call("FileOpen", {path("missing.bin"), I(0)}).toInt(), -1);
    qint32 buf = call("AllocMem", {I(4)}).toInt();
    // Origin 2 is the end of the file: 10 - 4 = 6. The read that follows therefore puts "6789"
    // into the block.
    EXPECT_EQ(call("FileSeek", {I(h), I(-4), I(2)}).toInt(), 6);
    EXPECT_EQ(call("FileRead", {I(h), I(buf), I(4)}).toInt(), 4);
    // The requested size is checked against the block, 5 against 4. The file is already at its end
    // here, so that alone would not raise an error.
    EXPECT_THROW(call("FileRead", {I(h), I(buf), I(5)}), ERangeError);   // more than the block holds
    EXPECT_THROW(call("FileRead", {I(h), I(12345), I(1)}), ERangeError); // no block there
    // Origin 0 is the start of the file, so the write below replaces "0123" with the block's
    // "6789".
    EXPECT_EQ(call("FileSeek", {I(h), I(0), I(0)}).toInt(), 0);
    EXPECT_EQ(call("FileWrite", {I(h), I(buf), I(4)}).toInt(), 4);
    call("FileClose", {I(h)});
    EXPECT_EQ(call("FileRead", {I(h), I(buf), I(1)}).toInt(), -1); // closed handle
    EXPECT_EQ(call("FileSeek", {I(h), I(0), I(0)}).toInt(), -1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Bytes 4 to 9 were not written and keep "456789".
    EXPECT_EQ(f.readAll(), QByteArray("6789456789"));

    // FreeMem sets its first argument to 0. buf still holds the old number, which the last check
    // needs.
    std::vector<Variant> p{I(buf), I(0)};
    callWith("FreeMem", p);
    EXPECT_EQ(p[0].toInt(), 0);
    EXPECT_THROW(call("FillChar", {I(buf), I(1), I(0)}), ERangeError); // freed block
}

class SystemFunctions : public FunctionsTest
{
protected:
    // The handler set in a test captures a local vector by reference. It is removed here, also
    // after a failed ASSERT, so that no later message writes into a vector that is gone.
    void TearDown() override { setScriptMessageHandler({}); }
};

TEST_F(SystemFunctions, MemoryBlocksKeepContentAndBounds)
{
    qint32 a = call("AllocMem", {I(8)}).toInt();
    qint32 b = call("AllocMem", {I(8)}).toInt();
    // Two fresh blocks compare equal, so their content is defined and not whatever the memory held
    // before.
    EXPECT_EQ(call("CompareMem", {I(a), I(b), I(8)}).toInt(), 1);
    call("FillChar", {I(a), I(3), I(65)});
    EXPECT_EQ(call("CompareMem", {I(a), I(b), I(8)}).toInt(), 0);
    // An address may point into a block. Offset 3 plus 5 bytes ends exactly at the block size of
    // 8.
    EXPECT_EQ(call("CompareMem", {I(a + 3), I(b + 3), I(5)}).toInt(), 1);

    // ReallocMem takes the address and the new size and writes the new address into the first
    // cell, so the vector is kept for the second call.
    std::vector<Variant> cell{I(a), I(100000)};
    callWith("ReallocMem", cell);
    qint32 grown = cell[0].toInt();
    EXPECT_NE(grown, a);
    call("FillChar", {I(grown + 99999), I(1), I(1)}); // the new end is reachable
    // Gives b the same three bytes as a had, so that it can serve as the pattern for the moved
    // content.
    call("FillChar", {I(b), I(3), I(65)});
    EXPECT_EQ(call("CompareMem", {I(grown), I(b), I(3)}).toInt(), 1); // content moved along
    EXPECT_THROW(call("FillChar", {I(a), I(1), I(0)}), ERangeError);  // old address is dead
    // Size 0 frees the block and leaves address 0, the same number AllocMem gives for size 0.
    cell[1] = I(0);
    callWith("ReallocMem", cell);
    EXPECT_EQ(cell[0].toInt(), 0);
    EXPECT_EQ(call("AllocMem", {I(0)}).toInt(), 0);
    EXPECT_THROW(call("AllocMem", {I(0x7FFFFFFF)}), ERangeError); // beyond the block size limit
}

TEST_F(SystemFunctions, MessageDialogsGoThroughTheHandler)
{
    std::vector<ScriptMessage> seen;
    // The handler answers with a button bit, which the functions turn into their own result codes.
    // MessageDlg offers 1 | 2, so the answer 2 becomes 7; MessageBox offers no such bit, so the
    // answer 4 becomes 1.
    setScriptMessageHandler([&](const ScriptMessage &m) {
        seen.push_back(m);
        return m.buttons & 2 ? 2 : 4; // No when offered, else OK
    });
    call("ShowMessage", {S("Hallo")});
    EXPECT_EQ(call("MessageDlg", {S("Löschen?"), I(3), I(1 | 2), I(0)}).toInt(), 7);  // No
    EXPECT_EQ(call("MessageBox", {I(0), S("Text"), S("Titel"), I(0x30)}).toInt(), 1); // OK
    // The entries are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, "Hallo");
    EXPECT_EQ(seen[1].kind, ScriptMessage::Kind::Confirmation);
    EXPECT_EQ(seen[2].caption, "Titel");
    EXPECT_EQ(seen[2].kind, ScriptMessage::Kind::Warning);
}

TEST_F(SystemFunctions, ResultCodesAndRandom)
{
    // Severity 1 goes to bit 31, facility 4 starts at bit 16 and code 5 fills the low bits:
    // 0x80000000 + 0x40000 + 5. As a qint32 this is negative, hence the cast in the comparison.
    qint32 code = call("MakeResult", {I(1), I(4), I(5)}).toInt();
    EXPECT_EQ(quint32(code), 0x80040005u);
    EXPECT_EQ(call("ResultCode", {I(code)}).toInt(), 5);
    EXPECT_EQ(call("ResultFacility", {I(code)}).toInt(), 4);
    EXPECT_EQ(call("ResultSeverity", {I(code)}).toInt(), 1);
    EXPECT_EQ(call("Failed", {I(code)}).toInt(), 1);
    EXPECT_EQ(call("Succeeded", {I(0)}).toInt(), 1);
    for (int i = 0; i < 50; ++i) {
        int r = call("Random", {I(3)}).toInt();
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 3);
    }
    // An empty range gives 0 instead of an error.
    EXPECT_EQ(call("Random", {I(0)}).toInt(), 0);
    EXPECT_THROW(call("CreateOleObject", {S("Word.Application")}), Exception);
}

class DatasetFunctions : public FunctionsTest
{
};

TEST_F(DatasetFunctions, NavigateByReferenceAndIgnoreOtherValues)
{
    // The raw pointer serves to look at the current row directly and must not be used after
    // release(h).
    auto *ds = new MemoryScriptDataset({"Name"});
    ds->addRow({S("a")});
    ds->addRow({S("b")});
    qint32 h = ObjectTable::instance().addObject(ds, nullptr, true);
    call("DOPEN", {I(h)});
    EXPECT_EQ(call("DBOF", {I(h)}).toInt(), 1);
    call("DNEXT", {I(h)});
    EXPECT_EQ(ds->fieldValue("Name").toString(), "b");
    EXPECT_EQ(call("DEOF", {I(h)}).toInt(), 0);
    // With two rows the first DNEXT reaches "b", which is not yet the end. Only the step past the
    // last row turns DEOF to 1.
    call("DNEXT", {I(h)});
    EXPECT_EQ(call("DEOF", {I(h)}).toInt(), 1);
    call("DFIRST", {I(h)});
    EXPECT_EQ(ds->fieldValue("Name").toString(), "a");

    // 0, a non-data-set object, a freed object: nothing happens and no result is given.
    auto *other = new QObject;
    qint32 o = ObjectTable::instance().addObject(other, nullptr, true);
    // The result must be uncomputed rather than 0, since 0 would mean that a data set is there and
    // not at its end.
    EXPECT_TRUE(call("DEOF", {I(0)}).isUncomputed());
    EXPECT_TRUE(call("DEOF", {I(o)}).isUncomputed());
    ObjectTable::instance().release(h);
    EXPECT_TRUE(call("DEOF", {I(h)}).isUncomputed());
    // The check is that a call with a dead number returns without raising.
    call("DCLOSE", {I(h)});
    ObjectTable::instance().release(o);
}

} // namespace

} // namespace formula::test
