// The start-up window and the about box.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "mainwindow/infofenster.h"
#include "ui/tests/screenshottesting.h"

namespace {

using namespace mainwindow;

TEST(InfoFenster, VersionAndCompileDateOfTheProgramFile)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("tessil"));
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Noon on a fixed day keeps the expected text independent of when the test runs: 4 March 2026
    // comes out as 04.03.26, day first and with a two-digit year.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(12, 0)), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(KompilierDatum(datei), QStringLiteral("04.03.26"));
    // A path with no file behind it yields an empty string, not an error or a made-up date.
    EXPECT_EQ(KompilierDatum(dir.filePath(QStringLiteral("fehlt"))), QString());

    TFrm_Info info;
    EXPECT_EQ(info.objectName(), QStringLiteral("Frm_Info"));
    EXPECT_EQ(info.windowTitle(), QStringLiteral("Tessil-Kelv 3"));
    EXPECT_EQ(info.lblVersion->text(), QStringLiteral("Version ") + util::GetExeVersionString());
    // Expected and shown text both come from the argument-less KompilierDatum(), so this checks
    // the label's wording and source; the date format itself is pinned by the fixed file above.
    EXPECT_EQ(info.lblCompiled->text(), QStringLiteral("Kompiliert am: ") + KompilierDatum());

    TFrm_MortaneInfo about;
    EXPECT_EQ(
        about.lblVersion->text(),
        QStringLiteral("Version %1\nKompiliert am: %2\n").arg(util::GetExeVersionString(), KompilierDatum()));
}

TEST(Screenshots, InfoWindows)
{
    // Without a target folder the test counts as skipped, not failed.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    TFrm_Info info;
    uitest::shootWindow(&info, QStringLiteral("mainwindow-info-start"));
    TFrm_MortaneInfo about;
    uitest::shootWindow(&about, QStringLiteral("mainwindow-info-about"));
}

} // namespace
