/*
 * Checks how the program, administration, group and private folders are worked out from an
 * [Administration] ini file beside the program, and how environment variables, command line
 * switches and the version are read. The fixture points the program and documents folders at
 * temporary directories, so a test writes its ini file there and compares the paths that come
 * back. Folders once looked up are kept until the program folder is overridden again, while the
 * functions ending in From take a folder and read its file afresh.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"

using namespace util;

namespace {

class InstallPathsTest : public ::testing::Test
{
protected:
    QTemporaryDir exe;
    QTemporaryDir docs;

    void SetUp() override
    {
        SetExeDirOverride(exe.path());
        SetDocumentsDirOverride(docs.path());
    }
    // The overrides outlive a test, so they are emptied here. The command line is included
    // although SetUp does not set it, because the switch test does.
    void TearDown() override
    {
        SetExeDirOverride({});
        SetDocumentsDirOverride({});
        SetCmdLineArgumentsOverride({});
    }
    // Callers pass only the key lines; the section header is added here. The file is closed when f
    // goes out of scope, after the override is renewed, so folders may be read only once this
    // helper has returned.
    void writeAdminIni(const QByteArray &administration,
                       const QString &fileName = QStringLiteral("ADMIN.INI"))
    {
        QFile f(QDir(exe.path()).filePath(fileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Administration]\r\n" + administration);
        // Kept folders belong to the run; a new override starts a new "run".
        SetExeDirOverride(exe.path());
    }
    QString exeDir() const { return exe.path() + '/'; }
    QString docsDir() const { return docs.path() + '/'; }
};

} // namespace

TEST_F(InstallPathsTest, MissingAdminIniGivesTheDefaults)
{
    EXPECT_EQ(GetExeDir(), exeDir());
    EXPECT_EQ(GetAdminDir(), exeDir());
    EXPECT_EQ(GetGroupDir(), exeDir());
    EXPECT_EQ(GetPrivateDir(), docsDir());
}

// A group folder that is missing, blank or expands to nothing falls back to the administration
// folder, and without that to the program folder. Backslashes become slashes and a closing slash
// is added, so X:\Daten\Gruppe gives X:/Daten/Gruppe/.
TEST_F(InstallPathsTest, GroupDirForms)
{
    QTemporaryDir envDir;
    qputenv("TESSIL_TEST_GRUPPE", envDir.path().toLocal8Bit());
    qunsetenv("TESSIL_TEST_NICHT_GESETZT");
    struct Case
    {
        QByteArray ini;
        QString expected;
    };
    const Case cases[] = {
        {"AdminDir=/srv/verwaltung\r\n", "/srv/verwaltung/"},
        {"AdminDir=/srv/verwaltung\r\nGroupDir=%TESSIL_TEST_NICHT_GESETZT%\r\n", "/srv/verwaltung/"},
        {"GroupDir=%TESSIL_TEST_GRUPPE%\r\n", envDir.path() + '/'},
        {"GroupDir=<private>\\Schule\r\n", docsDir() + "Schule/"},
        {"GroupDir=X:\\Daten\\Gruppe\r\n", "X:/Daten/Gruppe/"},
        {"GroupDir=   \r\n", exeDir()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        writeAdminIni(c.ini);
        EXPECT_EQ(GetGroupDir(), c.expected);
        EXPECT_EQ(GetGroupDirFrom(exe.path()), c.expected);
    }
    // Nothing in the test creates this folder, so the lookup of the <private> form must have made
    // it.
    EXPECT_TRUE(QDir(docsDir() + "Schule").exists());
    qunsetenv("TESSIL_TEST_GRUPPE");
}

// A missing PrivateDir means the documents folder even when GroupDir is set, but one that is
// present and expands to nothing takes the group folder.
TEST_F(InstallPathsTest, PrivateDirForms)
{
    qunsetenv("TESSIL_TEST_NICHT_GESETZT");
    struct Case
    {
        QByteArray ini;
        QString expected;
    };
    const Case cases[] = {
        {"GroupDir=/srv/gruppe\r\n", docsDir()},
        {"GroupDir=/srv/gruppe\r\nPrivateDir=%TESSIL_TEST_NICHT_GESETZT%\r\n", "/srv/gruppe/"},
        {"PrivateDir=<PRIVATE>\\Tessil\\Eigene\r\n", docsDir() + "Tessil/Eigene/"},
        {"PrivateDir=/home/lehrer/tessil\r\n", "/home/lehrer/tessil/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini.toStdString());
        writeAdminIni(c.ini);
        EXPECT_EQ(GetPrivateDir(), c.expected);
        EXPECT_EQ(GetPrivateDirFrom(exe.path()), c.expected);
    }
    EXPECT_TRUE(QDir(docsDir() + "Tessil/Eigene").exists());
}

TEST_F(InstallPathsTest, FoldersAreKeptForTheRunAndAnotherFolderIsReadAfresh)
{
    writeAdminIni("AdminDir=/srv/alt\r\n", QStringLiteral("Admin.ini"));
    EXPECT_EQ(GetAdminDir(), QStringLiteral("/srv/alt/"));
    // The key is found whatever its case, and the raw value comes back without the closing slash
    // that GetAdminDir adds.
    EXPECT_EQ(ReadAdminIniValue(exe.path(), "admindir"), QStringLiteral("/srv/alt"));
    EXPECT_EQ(ReadAdminIniValue(exe.path(), "Fehlt", "vorgabe"), QStringLiteral("vorgabe"));

    // Written directly and not through writeAdminIni, which would renew the override and so drop
    // the kept folder this test is about.
    QFile f(QDir(exe.path()).filePath("Admin.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Administration]\r\nAdminDir=/srv/neu\r\n");
    // Closing flushes the buffered bytes, so the fresh read below sees the new text.
    f.close();
    EXPECT_EQ(GetAdminDir(), QStringLiteral("/srv/alt/"));
    EXPECT_EQ(GetAdminDirFrom(exe.path()), QStringLiteral("/srv/neu/"));
}

TEST_F(InstallPathsTest, EnvironmentVariables)
{
    qputenv("TESSIL_TEST_WERT", "Wert");
    EXPECT_EQ(GetEnvVar("TESSIL_TEST_WERT"), QStringLiteral("Wert"));
    qunsetenv("TESSIL_TEST_WERT");
    EXPECT_EQ(GetEnvVar("TESSIL_TEST_WERT"), QString());
}

TEST_F(InstallPathsTest, CommandLineSwitches)
{
    SetCmdLineArgumentsOverride({"-SHOWPROXY", "-admindir:/home/sekretariat/verwaltung",
                                 "-TESSILUDL:", "showmessages", "-INFOTEXT:Schule -INFOTEXT:"});
    struct Case
    {
        const char *cmdSwitch;
        bool present;
        // The default stands in only for a switch that is present with nothing behind it; an
        // absent switch gives an empty string.
        QString value; // with default "vorgabe"
    };
    // Switches match in either case and with or without the dash. The value is the rest of the
    // argument after the first match, so a second -INFOTEXT: stays part of it.
    const Case cases[] = {
        {"-ADMINDIR:", true, "/home/sekretariat/verwaltung"},
        {"-TESSILUDL:", true, "vorgabe"},
        {"SHOWMESSAGES", true, "vorgabe"},
        {"-INFOTEXT:", true, "Schule -INFOTEXT:"},
        {"-SHOWPROXY", false, ""}, // the program path is no parameter
        {"-DEBUG:", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cmdSwitch);
        EXPECT_EQ(CmdLineSwitchPresent(c.cmdSwitch), c.present);
        EXPECT_EQ(CmdLineSwitchValue(c.cmdSwitch, "vorgabe"), c.value);
    }
    EXPECT_EQ(CmdLineParameter(1), QStringLiteral("-admindir:/home/sekretariat/verwaltung"));
    EXPECT_EQ(CmdLineParameter(9), QString());
}

TEST(VersionTest, ProgramVersion)
{
    EXPECT_EQ(GetExeVersionString(), QStringLiteral("3.0.0.0"));
    EXPECT_EQ(GetExeVersion(), (std::array<int, 4>{3, 0, 0, 0}));
}
