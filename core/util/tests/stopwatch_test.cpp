/*
 * Checks a stopwatch that formats elapsed time, collects timed log lines and writes them to a text
 * file. The log is the state the calls share: starting, lap and stop calls feed it, and a
 * successful save empties it. The files go to temporary folders that vanish with the test.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "core/util/stopwatch.h"

using util::TStopWatch;

TEST(StopWatchTest, ElapsedText)
{
    struct Case
    {
        qint64 ms;
        const char *text;
    };
    // The first case is 1501 minutes plus 1001 ms, or 90061001 ms. One day leaves 3661001 ms,
    // which is 01:01:01 and 1 ms, written ".1" because the milliseconds are not padded.
    const Case cases[] = {
        {((24 + 1) * 60 + 1) * 60000LL + 1001, "1 days, 01:01:01.1"},
        {0, "0 days, 00:00:00.0"},
        {100, "0 days, 00:00:00.100"},
        {3 * 86400000LL + 23 * 3600000LL + 59 * 60000 + 59999, "3 days, 23:59:59.999"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TStopWatch::FormatElapsed(c.ms).toStdString(), c.text);
}

TEST(StopWatchTest, LogLinesAndAutoSave)
{
    QTemporaryDir dir;
    TStopWatch watch;
    EXPECT_FALSE(watch.IsRunning());
    watch.SetAutoClear(true);
    watch.SetAutoSave(true);
    // Stored folders use "\" (Windows clients); it becomes the platform separator.
    watch.SetDirectory(QString(dir.path()).replace(u'/', u'\\') + u'\\');
    // Must not reach the file: with auto-clear on, Start drops what was logged before it.
    watch.LogList() << "von vorher";
    watch.Start("Beginn");
    EXPECT_TRUE(watch.IsRunning());
    QThread::msleep(20);
    watch.SaveLapTime("Runde");
    // An empty lap text must add no line, as the file may hold only three.
    watch.SaveLapTime(QString());
    EXPECT_GE(watch.ElapsedMilliseconds(), 15);
    watch.Stop("Ende");
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_TRUE(watch.LogList().isEmpty());

    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(
        QRegularExpression("^StopWatch_\\d{4}_\\d\\d_\\d\\d_\\d{6}_\\d{3}\\.txt$").match(files[0]).hasMatch())
        << files[0].toStdString();
    QFile f(dir.filePath(files[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("0 ms: Beginn"));
    EXPECT_TRUE(QRegularExpression("^\\d+ ms: Runde$").match(lines[1]).hasMatch());
    EXPECT_TRUE(QRegularExpression("^\\d+ ms:  Ende$").match(lines[2]).hasMatch());
}

TEST(StopWatchTest, FailedSaveKeepsTheLog)
{
    QTemporaryDir dir;
    TStopWatch watch(true);
    watch.SetDirectory(dir.filePath("fehlt"));
    watch.Stop("Ende");
    // Saving into a missing folder fails and leaves the line in the log for the second attempt.
    EXPECT_FALSE(watch.SaveToFile());
    EXPECT_EQ(watch.LogList().size(), 1);
    watch.SetDirectory(dir.path());
    EXPECT_TRUE(watch.SaveToFile());
    EXPECT_TRUE(watch.LogList().isEmpty());
}
