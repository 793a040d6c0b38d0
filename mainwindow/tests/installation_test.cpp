// The installation as a school office gets it: `cmake --install` into an empty prefix lays the
// program folder with its settings, templates and icon pack, and the first start of a school
// without report templates lays the shipped ones where the program looks for them.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/startprozesse.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/settings.h"

using namespace sessiontest;

namespace {

int anzahl(const QString &ordner, const QString &muster)
{
    return int(QDir(ordner).entryList({muster}, QDir::Files).size());
}

bool installieren(const QString &prefix, QString *ausgabe)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(TESSIL_CMAKE), {QStringLiteral("--install"), QStringLiteral(TESSIL_BINARY_DIR),
                                           QStringLiteral("--prefix"), prefix});
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *ausgabe = QString::fromLocal8Bit(p.readAll());
    return ok;
}

TEST(Installation, EmptyPrefixGetsTheProgramFolderAndTheFirstStartLaysTheTemplates)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 40;
    DEMO_AUFBAUEN(demo, options);
    const QString prefix = demo.root.filePath(QStringLiteral("prefix"));
    QString ausgabe;
    ASSERT_TRUE(installieren(prefix, &ausgabe)) << ausgabe.toStdString();

    // The program folder: the program, its settings and what it reads beside itself.
    const QDir bin(prefix + QStringLiteral("/bin"));
    EXPECT_TRUE(QFileInfo(bin.filePath(QStringLiteral("tessil"))).isExecutable());
    EXPECT_EQ(QFile::permissions(bin.filePath(QStringLiteral("secrets.ini"))) & 0x0077, 0)
        << "secrets.ini is readable by its owner only";
    for (const char *datei :
         {"secrets.ini", "BKAbschlussHierarchie.txt", "Excel_Unterrichtsimport.txt",
          "Beispiel_Unterrichtsimport.xlsx", "Floskeln.txt", "Vorlagen/StatistikDB.sqlite",
          "Vorlagen/ZVQ.sqlite", "Keytabs/Tessil_Icons.db3", "Vorlagen/Reports/ReportMailText.txt",
          "Vorlagen/Reports/Notenworte.ndf"})
        EXPECT_TRUE(QFileInfo::exists(bin.filePath(QString::fromLatin1(datei)))) << datei;
    const QString quelle = bin.filePath(QStringLiteral("Vorlagen/Reports"));
    EXPECT_EQ(anzahl(quelle, QStringLiteral("*.rtm")), 38);

    // The installed program folder with the school's administration file, and a school without templates.
    ASSERT_TRUE(QFile::copy(demo.root.filePath(QStringLiteral("program/ADMIN.INI")),
                            bin.filePath(QStringLiteral("ADMIN.INI"))));
    util::SetExeDirOverride(bin.path());
    const QString gruppe = demo.root.filePath(QStringLiteral("group"));
    const QString standard = gruppe + QStringLiteral("/Tessil-Reports/Standard");
    // A template of the school's own, not a shipped one, is there already.
    ASSERT_TRUE(QDir().mkpath(standard));
    QFile eigene(standard + QStringLiteral("/Eigene Liste.rtm"));
    ASSERT_TRUE(eigene.open(QIODevice::WriteOnly));
    eigene.close();
    {
        DemoAnmeldung anmeldung(demo);
        ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
        ASSERT_EQ(QDir::cleanPath(TessilSettings->StandardReportDir()), QDir::cleanPath(standard));
    }
    EXPECT_EQ(anzahl(standard, QStringLiteral("*.rtm")), 39);
    EXPECT_EQ(anzahl(standard + QStringLiteral("/Schnellzugriff"), QStringLiteral("*.rtm")), 38);
    EXPECT_TRUE(QFileInfo::exists(standard + QStringLiteral("/Notenworte.ndf")));
    EXPECT_TRUE(QFileInfo::exists(gruppe + QStringLiteral("/ReportMailText.txt")));

    // A school's own templates stay as they are: a changed one is kept, a removed one not laid again.
    QFile zeugnis(standard + QStringLiteral("/Zeugnis.rtm"));
    ASSERT_TRUE(zeugnis.open(QIODevice::WriteOnly | QIODevice::Truncate));
    zeugnis.write("eigene Vorlage");
    zeugnis.close();
    ASSERT_TRUE(QFile::remove(standard + QStringLiteral("/Klassenliste.rtm")));
    const mainwindow::TVorlagenAblage wieder =
        mainwindow::BerichtsvorlagenAnlegen(mainwindow::BerichtsvorlagenQuelle(), standard, gruppe);
    EXPECT_TRUE(wieder.Angelegt.isEmpty()) << wieder.Angelegt.join(u',').toStdString();
    EXPECT_TRUE(wieder.Fehler.isEmpty());
    ASSERT_TRUE(zeugnis.open(QIODevice::ReadOnly));
    EXPECT_EQ(zeugnis.readAll(), QByteArray("eigene Vorlage"));
    EXPECT_FALSE(QFileInfo::exists(standard + QStringLiteral("/Klassenliste.rtm")));
}

} // namespace
