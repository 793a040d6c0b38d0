/*
 * Checks that a second start of the program is detected through a lock file whose path follows
 * from the title. A QLockFile in the test plays the other instance, or probes whether the lock is
 * held. Message dialogs go to a handler in the fixture that records them and returns a preset
 * answer, so no window opens. TearDown undoes the handler, the lock and the argument override,
 * which all outlive a single test.
 */
#include <QCoreApplication>
#include <QLockFile>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "core/util/singleinstance.h"

using namespace util;

namespace {

class SingleInstanceTest : public ::testing::Test
{
protected:
    // Unique per test process, since tests run in parallel.
    const QString title = QStringLiteral("Tessil-Kelv Test %1").arg(QCoreApplication::applicationPid());
    QStringList asked;
    // Read when a dialog is asked, so a test can change it between two calls.
    int answer = mrYes;

    void SetUp() override
    {
        SetMessageDialogHandler([this](const QString &text, int type, int buttons, int) {
            asked << QStringLiteral("%1|%2|%3").arg(type).arg(buttons).arg(text);
            return answer;
        });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture and must be gone before the object is.
        SetMessageDialogHandler({});
        ReleaseSingleInstanceLock();
        SetCmdLineArgumentsOverride({});
    }
};

} // namespace

TEST_F(SingleInstanceTest, FirstInstanceStartsSilentlyAndKeepsTheLock)
{
    EXPECT_TRUE(CheckAppAlreadyRunning(true, title));
    // The lock is already held by this process, so asking again succeeds without a message.
    EXPECT_TRUE(CheckAppAlreadyRunning(false, title));
    QLockFile other(SingleInstanceLockPath(title));
    // A timeout of 0 returns at once instead of waiting for the lock.
    EXPECT_FALSE(other.tryLock(0));
    EXPECT_TRUE(asked.isEmpty());
    ReleaseSingleInstanceLock();
    EXPECT_TRUE(other.tryLock(0));
}

TEST_F(SingleInstanceTest, RunningInstanceIsReportedOrAskedAbout)
{
    QLockFile running(SingleInstanceLockPath(title));
    ASSERT_TRUE(running.tryLock(0));

    EXPECT_FALSE(CheckAppAlreadyRunning(false, title));
    answer = mrYes;
    EXPECT_TRUE(CheckAppAlreadyRunning(true, title));
    answer = mrNo;
    EXPECT_FALSE(CheckAppAlreadyRunning(true, title));
    const QString error =
        QStringLiteral("%1|%2|Die Anwendung \"%3\" läuft bereits").arg(mtError).arg(mbOK).arg(title);
    const QString question = QStringLiteral("%1|%2|Die Anwendung \"%3\" läuft bereits...Trotzdem starten?")
                                 .arg(mtConfirmation)
                                 .arg(mbYesNo)
                                 .arg(title);
    EXPECT_EQ(asked, QStringList({error, question, question}));
}

TEST_F(SingleInstanceTest, OnlyExactDashMAsFirstParameterSkipsTheCheck)
{
    struct Case
    {
        // The first entry is the program name, so the parameter that counts is at index 1.
        QStringList args;
        bool wanted;
    };
    const Case cases[] = {
        {{"tessil"}, true},        {{"tessil", "-M"}, false},
        {{"tessil", "-m"}, true},  {{"tessil", "-DEBUG:", "-M"}, true},
        {{"tessil", "-M2"}, true},
    };
    for (const Case &c : cases) {
        SetCmdLineArgumentsOverride(c.args);
        EXPECT_EQ(SingleInstanceCheckWanted(), c.wanted) << c.args.join(' ').toStdString();
    }
}
