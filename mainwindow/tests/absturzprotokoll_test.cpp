/*
 * Points the crash log at a folder inside a temporary directory and reads the file back: a
 * critical Qt message and a fatal signal leave their lines in it, a plain warning does not. The
 * second case checks that setup returns false when there is no folder to create.
 */
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include <gtest/gtest.h>

#include "mainwindow/absturzprotokoll.h"

namespace {

QString lesen(const QString &datei)
{
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(Absturzprotokoll, CriticalMessagesAndFatalSignalsReachTheLog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(mainwindow::AbsturzprotokollEinrichten(dir.filePath(QStringLiteral("privat"))));
    const QString datei = mainwindow::AbsturzprotokollDatei();
    EXPECT_TRUE(datei.endsWith(QStringLiteral("privat/Absturzprotokoll.txt")));
    // The masked result must be empty: neither group nor others may read the log.
    EXPECT_EQ(QFile(datei).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    qWarning("nur eine Warnung");
    qCritical("Verbindung verloren");
    const QString text = lesen(datei);
    EXPECT_TRUE(text.contains(QStringLiteral("Fehler: Verbindung verloren"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("nur eine Warnung")));

    GTEST_FLAG_SET(death_test_style, "fast"); // the child writes into this test's log
    // The fast style forks at this point, so the child inherits the log setup made above.
    EXPECT_DEATH(std::raise(SIGSEGV), "");
    EXPECT_TRUE(lesen(datei).contains(QStringLiteral("Programmabbruch durch Signal %1").arg(SIGSEGV)));
}

TEST(Absturzprotokoll, AFolderThatCannotBeMadeInstallsNothing)
{
    EXPECT_FALSE(mainwindow::AbsturzprotokollEinrichten(QString()));
    EXPECT_FALSE(mainwindow::AbsturzprotokollEinrichten(QStringLiteral("/proc/kein/ordner")));
}

} // namespace
