// Zip archives read back by 7-Zip: AES-256 entries from memory, the password, and that a failed
// run leaves no archive.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "core/util/secrets.h"
#include "platform/zip/ckzipper.h"

namespace {

// Holds what one 7z run gave back. The code stays -1 unless 7z ended by itself, so a run that
// could not start, timed out or crashed never looks like exit code 0.
struct SiebenZip
{
    int code = -1;
    QByteArray aus;
};

SiebenZip siebenZip(const QStringList &argumente)
{
    SiebenZip r;
    QProcess p;
    p.start(QStringLiteral("7z"), argumente);
    // After 30 s without an end the default result goes back, and the destructor of p kills a
    // process that still runs.
    if (!p.waitForFinished(30000))
        return r;
    // exitCode() means nothing after a crash, hence the look at the exit status first.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.aus = p.readAllStandardOutput();
    return r;
}

class Zipper : public testing::Test
{
protected:
    // A skip raised here also skips the test body, so a machine without 7z reports skipped tests
    // and no failures.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("7z")).isEmpty())
            GTEST_SKIP() << "7z (p7zip-full) is not installed";
        ASSERT_TRUE(ordner.isValid());
    }
    QString pfad(const QString &n) const { return QDir(ordner.path()).filePath(n); }
    QTemporaryDir ordner;
};

TEST_F(Zipper, AesEintragAusDemSpeicher)
{
    ASSERT_TRUE(TCKZipper::AesSupported());
    const QByteArray xml =
        QByteArrayLiteral("<?xml version=\"1.0\"?>\r\n<ENTERPRISE>Müller &amp; Söhne</ENTERPRISE>\r\n");
    TCKZipper z;
    z.PasswordMode = pwmCustom;
    z.Password = QStringLiteral("Geheim 1!ä");
    z.AddEntry(QStringLiteral("Tessil_Export.xml"), xml);
    const QString archiv = pfad(QStringLiteral("export.zip"));
    ASSERT_TRUE(z.ZipFiles(archiv)) << z.ErrorText().toStdString();
    // Only the archive lies in the folder: the XML never touched the disk.
    EXPECT_EQ(QDir(ordner.path()).entryList(QDir::Files), QStringList{QStringLiteral("export.zip")});

    const SiebenZip liste = siebenZip({QStringLiteral("l"), QStringLiteral("-slt"), archiv});
    ASSERT_EQ(liste.code, 0);
    EXPECT_TRUE(liste.aus.contains("Path = Tessil_Export.xml")) << liste.aus.toStdString();
    EXPECT_TRUE(liste.aus.contains("Encrypted = +")) << liste.aus.toStdString();
    EXPECT_TRUE(liste.aus.contains("AES-256")) << liste.aus.toStdString();

    // -so sends the extracted bytes to stdout, so aus can be compared byte for byte, CRLF and
    // umlauts included. The password travels as one argument without a shell, so its blank and its
    // "!" need no quoting.
    const SiebenZip richtig =
        siebenZip({QStringLiteral("x"), QStringLiteral("-so"), QStringLiteral("-p") + z.Password, archiv});
    EXPECT_EQ(richtig.code, 0);
    EXPECT_EQ(richtig.aus, xml);
    // The same call with another password must fail in its exit code and must not give the text
    // either.
    const SiebenZip falsch =
        siebenZip({QStringLiteral("x"), QStringLiteral("-so"), QStringLiteral("-pfalsch"), archiv});
    EXPECT_NE(falsch.code, 0);
    EXPECT_NE(falsch.aus, xml);
}

TEST_F(Zipper, DateienOhneKennwort)
{
    const QString datei = pfad(QStringLiteral("a.txt"));
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Inhalt");
    // Closing flushes the bytes to disk before ZipFiles reads the file by its path.
    f.close();
    // pwmCustom with an empty password writes a plain archive.
    TCKZipper z;
    z.PasswordMode = pwmCustom;
    z.Files << datei;
    z.AddEntry(QStringLiteral("b.txt"), QByteArrayLiteral("B"));
    const QString archiv = pfad(QStringLiteral("plain.zip"));
    ASSERT_TRUE(z.ZipFiles(archiv)) << z.ErrorText().toStdString();
    const SiebenZip liste = siebenZip({QStringLiteral("l"), QStringLiteral("-slt"), archiv});
    // The file was added by its full path. An entry that kept the folder would be listed as "Path
    // = /.../a.txt" and would not match, so the entry has to carry the bare name.
    EXPECT_TRUE(liste.aus.contains("Path = a.txt"));
    EXPECT_TRUE(liste.aus.contains("Path = b.txt"));
    EXPECT_FALSE(liste.aus.contains("Encrypted = +"));
    EXPECT_EQ(siebenZip({QStringLiteral("x"), QStringLiteral("-so"), archiv, QStringLiteral("a.txt")}).aus,
              QByteArrayLiteral("Inhalt"));
}

TEST_F(Zipper, FehlerLassenKeinArchiv)
{
    struct Fall
    {
        const char *name;
        TPasswordMode modus;
        bool fehlendeDatei;
    };
    // An installation whose secrets.ini has no archive password.
    QTemporaryDir programm;
    QFile secrets(QDir(programm.path()).filePath(QStringLiteral("secrets.ini")));
    ASSERT_TRUE(secrets.open(QIODevice::WriteOnly));
    secrets.write("[Secrets]\r\n");
    secrets.close();
    util::SetExeDirOverride(programm.path());
    // The override outlives this test unless it is reset. The guard does so even when an ASSERT
    // leaves the body early.
    const auto zurueck = qScopeGuard([] { util::SetExeDirOverride(QString()); });
    // The pwmDefault case below proves something only if this installation really has no archive
    // password.
    ASSERT_TRUE(util::ArchivePassword().isEmpty());
    // A missing file, and the default password when the installation has none set.
    for (const Fall &fall : {Fall{"fehlt.zip", pwmCustom, true}, Fall{"standard.zip", pwmDefault, false}}) {
        TCKZipper z;
        z.PasswordMode = fall.modus;
        // Set in both cases: with pwmDefault the run must still fail, so a custom password does
        // not fill in for the default one.
        z.Password = QStringLiteral("x");
        z.AddEntry(QStringLiteral("a.xml"), QByteArrayLiteral("<a/>"));
        if (fall.fehlendeDatei)
            z.Files << pfad(QStringLiteral("gibtsnicht.txt"));
        const QString archiv = pfad(QString::fromLatin1(fall.name));
        EXPECT_FALSE(z.ZipFiles(archiv)) << fall.name;
        EXPECT_FALSE(z.ErrorText().isEmpty());
        EXPECT_FALSE(QFile::exists(archiv)) << fall.name;
    }
    // Hidden files count too, so a leftover temporary file with a leading dot would also be
    // noticed.
    EXPECT_TRUE(QDir(ordner.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
