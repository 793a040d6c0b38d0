/*
 * Shows the login window with and without its privacy notice and then the main window without a
 * session, checks titles and one size, and saves a picture of each. Settings and program folder
 * are turned to a temporary directory before the first window is built.
 */
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "core/util/registry.h"
#include "mainwindow/mainwindow.h"
#include "signin/loginwindow.h"
#include "ui/msgdialog.h"

namespace {

// Renders the login window and the main window shell to PNG files for review
// (scripts/screenshots-signin.sh); skipped in the normal test run.
TEST(Screenshots, LoginWindowAndMainWindowShell)
{
    const QString out = qEnvironmentVariable("TESSIL_SIGNIN_SCREENSHOTS");
    if (out.isEmpty())
        GTEST_SKIP() << "TESSIL_SIGNIN_SCREENSHOTS names no output folder";
    QTemporaryDir dir;
    util::RegDone(); // the shared registry object must open this test's store
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    util::SetExeDirOverride(dir.path());

    TfmMtnUserPassword login;
    login.setDatenschutzZeigen(true);
    login.setBenutzer(QStringLiteral("Admin"));
    login.show();
    QApplication::processEvents();
    EXPECT_EQ(login.windowTitle(), QStringLiteral("Anmeldung"));
    EXPECT_TRUE(login.grab().save(QDir(out).filePath(QStringLiteral("signin-login.png"))));
    login.hide();

    TfmMtnUserPassword plain;
    plain.show();
    QApplication::processEvents();
    // Without the notice the window must shrink to the login box plus 20 pixels in width and
    // height.
    EXPECT_EQ(plain.size(), plain.grbxAnmeldung->size() + QSize(20, 20));
    EXPECT_TRUE(plain.grab().save(QDir(out).filePath(QStringLiteral("signin-login-ohne-hinweis.png"))));
    plain.hide();

    Tfrm_Hauptformular shell;
    // Set before show, as only the bare shell is wanted here.
    shell.setAutoStart(false);
    shell.show();
    QApplication::processEvents();
    EXPECT_EQ(shell.windowTitle(), ui::applicationTitle());
    EXPECT_TRUE(shell.grab().save(QDir(out).filePath(QStringLiteral("signin-mainwindow.png"))));
    shell.hide();
    // The temporary folder vanishes with this test, so the override must not outlast it.
    util::SetExeDirOverride(QString());
}

} // namespace
