// Everything the server writes into its data folder is for its own account alone, and what
// requests leave in "tmp" does not outlive a start.

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "server/demo/berichtedemo.h"
#include "server/ovrakserver.h"
#include "server/privatefiles.h"
#include "server/testsupport/testsupport.h"
#include "serverprocess.h"

using namespace ovrak;

namespace {

// The mode bits of a path (without the file type).
unsigned modeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0xffffu;
}

// Restores the process's umask at the end of a test.
class PermissiveUmask
{
public:
    PermissiveUmask() : m_old(::umask(0)) {}
    ~PermissiveUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Expects the folder and everything in it to be its owner's only; the number of files.
int expectPrivate(const QString &folder)
{
    EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    int files = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (info.isDir()) {
            EXPECT_EQ(modeOf(info.filePath()), 0700u) << info.filePath().toStdString();
        } else if (info.fileName() == "server.crt") {
            // The certificate is public by nature (inside the private folder all the same).
            EXPECT_EQ(modeOf(info.filePath()) & 0077u, 0044u);
        } else {
            ++files;
            EXPECT_EQ(modeOf(info.filePath()), 0600u) << info.filePath().toStdString();
        }
    }
    return files;
}

} // namespace

TEST(PrivateFiles, OwnerOnlyWhateverTheUmask)
{
    const PermissiveUmask umask; // 0: every default would be world-readable
    test::TestServer server;
    const QString stale = temporaryFolder(server.dataFolder()) + "/upload-stale.sqlite";
    ASSERT_TRUE(makePrivateFolder(temporaryFolder(server.dataFolder())));
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left by a crash");
    }
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(stale));

    auto root = server.rootClient();
    auto res = root->Post("/api/schema/root/create/schule1",
                          R"({"user":"schule_db","password":"Db-Kennwort 1"})", "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    res = root->Post("/db/schule1/wiedervorlage/neu",
                     R"({"bemerkung":"x","tsWiedervorlage":"2025-01-02 00:00:00"})", "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201);
    // Refused (no such teacher), but kept as delivered all the same.
    res = root->Post("/db/schule1/zvq/import", R"({"schema":"schule1","lehrer":{"id":1},"leistungen":[]})",
                     "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 400) << res->body;
    res = root->Get("/db/schule1/export/sqlite");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    httplib::MultipartFormDataItems items = {
        {"database", res->body, "schule1.sqlite", "application/vnd.sqlite3"}};
    res = root->Post("/db/schule1/import/sqlite", items);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;

    EXPECT_GE(expectPrivate(server.dataFolder()),
              5); // settings, TLS, registry, school, resubmissions, grades
    // Export, upload and restore copies are gone once their requests have ended.
    EXPECT_TRUE(QDir(temporaryFolder(server.dataFolder())).entryList(QDir::Files).isEmpty());
}

// The demo holds names, birth dates and letters: its import files, its documents and their folders,
// and its certificate template (at the Grundschule), under the most permissive umask.
TEST(PrivateFiles, ADemoIsOwnerOnlyWhateverTheUmask)
{
    const PermissiveUmask umask;
    const struct
    {
        const char *form;
        QStringList made; // name patterns
    } cases[] = {
        {"G",
         {"Aufnahmen_*.txt", "UVD.TXT", "schemata/Dokumente/Lehrer.txt", "schemata/GS-Zeugnisse/*.docx"}},
        {"GY", {"Aufnahmen_*.txt", "UVD.TXT", "ZP10_*.txt", "schemata/Dokumente/Lehrer.txt"}},
    };
    for (const auto &t : cases) {
        QTemporaryDir dir;
        const QString data = dir.filePath("daten");
        test::ServerProcess program(data);
        QString output;
        ASSERT_TRUE(
            program.runOnce({"--demo", "--no-serve", "--students", "30", "--school-form", t.form}, &output))
            << output.toStdString();
        for (const QString &pattern : t.made) {
            const QFileInfo where(QDir(data).filePath(pattern));
            EXPECT_FALSE(where.dir().entryList({where.fileName()}, QDir::Files).isEmpty())
                << t.form << ": " << pattern.toStdString();
        }
        EXPECT_GE(expectPrivate(data), 8) << t.form;
    }
}

// What the demo copies into a group folder is written the same way.
TEST(PrivateFiles, CopiedReportTemplatesAreOwnerOnly)
{
    const PermissiveUmask umask;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("vorlagen"));
    {
        QFile f(dir.filePath("vorlagen/Liste.rtm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<report/>");
    }
    bool ok = false;
    const QStringList written =
        demo::copyReportTemplates(dir.filePath("vorlagen"), dir.filePath("gruppe"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(written.size(), 2);
    EXPECT_EQ(expectPrivate(dir.filePath("gruppe")), 2);
}
