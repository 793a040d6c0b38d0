// Template files as the program handles them: given names and the stored own file name.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/report/templatexml.h"
#include "reports/vorlagendateien.h"

namespace {

using namespace reports;

// Checks the file names proposed for new templates, copies and directories, and the rewriting of
// the fileName attribute that a template file carries. Everything runs on real files in a
// temporary directory: schreiben puts bytes there with a chosen modification time, the reports
// function works on the path, and lesen fetches the bytes for an exact comparison. An unreadable
// file reads as an empty array, which the non-empty expected texts turn into a failure.
QByteArray lesen(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool schreiben(const QString &path, const QByteArray &bytes, const QDateTime &zeit)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        return false;
    // The time comes last, after the flush: bytes still buffered would be written on closing and
    // move the modification time again.
    return f.setFileTime(zeit, QFileDevice::FileModificationTime);
}

TEST(Vorlagendateien, GegebeneNamen)
{
    EXPECT_EQ(NeuerReportName(), QStringLiteral("Neuer_Report.rtm"));
    EXPECT_EQ(KopieVonName(QStringLiteral("/a/b/Klassenliste.rtm")),
              QStringLiteral("Kopie von Klassenliste.rtm"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir d(dir.path());
    EXPECT_EQ(NeuesVerzeichnisName(dir.path()), QStringLiteral("Neues Verzeichnis"));
    ASSERT_TRUE(d.mkdir(QStringLiteral("Neues Verzeichnis")));
    EXPECT_EQ(NeuesVerzeichnisName(dir.path()), QStringLiteral("Neues Verzeichnis (1)"));
    // Taken in any letter case, and by a file as well.
    ASSERT_TRUE(d.mkdir(QStringLiteral("neues verzeichnis (1)")));
    ASSERT_TRUE(
        schreiben(d.filePath(QStringLiteral("Neues Verzeichnis (2)")), "x", QDateTime::currentDateTime()));
    // On a case-sensitive file system "Neues Verzeichnis (1)" is still free by exact spelling, so
    // reaching 3 needs a comparison that ignores case.
    EXPECT_EQ(NeuesVerzeichnisName(dir.path()), QStringLiteral("Neues Verzeichnis (3)"));
}

TEST(Vorlagendateien, GespeicherterNameFolgtDemPfad)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray vorlage = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<template version=\"1\" fileName=\"C:\\Alt\\Liste.rtm\" device=\"Screen\">\n"
                               "  <body/>\n</template>\n";
    // Thirty days back, so a rewrite that left the current time on the file would show.
    const QDateTime zeit = QDateTime::currentDateTime().addDays(-30);
    const struct
    {
        const char *name;
        bool rewritten;
    } cases[] = {
        {"Liste.rtm", true}, {"Über+Alles.rtm", false}, // never for a path with "+"
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(dir.path()).filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(schreiben(path, vorlage, zeit));
        EXPECT_EQ(RepOrtPfadSetzen(path), c.rewritten);
        report::Template t;
        ASSERT_TRUE(report::loadTemplateFile(path, t));
        EXPECT_EQ(t.fileName, c.rewritten ? path : QStringLiteral("C:\\Alt\\Liste.rtm"));
        // The expected bytes differ from the template in the path alone; a rewrite that also
        // reformatted the XML or its line ends would fail.
        QByteArray erwartet = vorlage;
        if (c.rewritten)
            erwartet.replace("C:\\Alt\\Liste.rtm", path.toUtf8());
        EXPECT_EQ(lesen(path), erwartet);
        EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), zeit.toSecsSinceEpoch());
        // Once it matches (in any letter case) it stays alone.
        EXPECT_FALSE(RepOrtPfadSetzen(path));
        if (c.rewritten) {
            // The stored path now differs from the real one in letter case alone, and the byte
            // comparison shows that the upper-case form is kept.
            QByteArray gross = lesen(path);
            gross.replace(path.toUtf8(), path.toUpper().toUtf8());
            ASSERT_TRUE(schreiben(path, gross, zeit));
            EXPECT_FALSE(RepOrtPfadSetzen(path));
            EXPECT_EQ(lesen(path), gross);
        }
    }
    // A missing file or one that is no template: nothing happens, nothing is created.
    const QString fehlt = QDir(dir.path()).filePath(QStringLiteral("Fehlt.rtm"));
    EXPECT_FALSE(RepOrtPfadSetzen(fehlt));
    EXPECT_FALSE(QFile::exists(fehlt));
    const QString kaputt = QDir(dir.path()).filePath(QStringLiteral("Kaputt.rtm"));
    // The attribute is complete but its tag is not closed, so finding fileName in the text is not
    // enough to accept the file.
    ASSERT_TRUE(schreiben(kaputt, "<template fileName=\"x\"", zeit));
    EXPECT_FALSE(RepOrtPfadSetzen(kaputt));
    EXPECT_EQ(lesen(kaputt), QByteArray("<template fileName=\"x\""));
    // Liste.rtm, Über+Alles.rtm and Kaputt.rtm make three.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3) << "no temporary file is left";
}

} // namespace
