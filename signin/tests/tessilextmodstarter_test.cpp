// External modules from "TessilExtMod.ini": which modules are offered, what a module gets on its
// command line, the secret handed over in an owner-only file (checked by a real module program),
// and the template copy with its three messages.

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "core/util/installpaths.h"
#include "signin/tessilextmodstarter.h"

namespace extmod_test {

// Makes the parent folders first, because QFile::open does not create missing directories. The
// ASSERT_TRUE leaves only this helper, so the calling test runs on after a failed open. The QFile
// destructor closes the file on return, so the content is on disk before the code under test looks
// for it.
void schreiben(const QString &fn, const QByteArray &b)
{
    QDir().mkpath(QFileInfo(fn).absolutePath());
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

// Replaces the process-wide command line for the lifetime of the object. The program name goes in
// first because argument 0 is not a switch. The destructor sets the override back to an empty
// list, so the switches do not outlast the block.
struct Schalter
{
    explicit Schalter(const QStringList &args) { util::SetCmdLineArgumentsOverride(QStringList{QStringLiteral("tessil")} + args); }
    ~Schalter() { util::SetCmdLineArgumentsOverride({}); }
};

class ExterneModule : public ::testing::Test
{
protected:
    QTemporaryDir programm;
    // Ends in a slash, so the tests append relative names directly and can compare it with the
    // working folder handed to a module.
    QString ordner() const { return programm.path() + QLatin1Char('/'); }
    void SetUp() override
    {
        // The scripts only have to exist as files: the test that starts "abgleich" puts its own
        // Starter in place of a real process start.
        schreiben(ordner() + QStringLiteral("module/abgleich"), "#!/bin/sh\n");
        schreiben(ordner() + QStringLiteral("du2rud_start"), "#!/bin/sh\n");
    }
};

TEST_F(ExterneModule, AngeboteneModule)
{
    QTemporaryDir draussen;
    schreiben(draussen.filePath(QStringLiteral("fremd")), "x");
    // The link lies inside the program folder but its target lies outside. "Link" is missing from
    // each expected list, so the resolved path decides, not the place of the link.
    ASSERT_TRUE(QFile::link(draussen.filePath(QStringLiteral("fremd")), ordner() + QStringLiteral("verweis")));
    // Each section varies the conditions for an offer. Without Verschluesseln=1, without a menu
    // text, with a missing program or with one outside the program folder, an entry stays out for
    // each school form below. "[alle]" writes its path with a backslash and still counts.
    schreiben(ordner() + QStringLiteral("TessilExtMod.ini"),
              "[ohne]\nMenueText=Ohne Schluessel\nExename=module/abgleich\n"
              "[aus]\nMenueText=Aus\nExename=module/abgleich\nVerschluesseln=0\n"
              "[gy]\nMenueText=GE und GY\nExename=module/abgleich\nVerschluesseln=1\nSchulformen=GE,GY\n"
              "[blank]\nMenueText=Mit Blank\nExename=module/abgleich\nVerschluesseln=1\nSchulformen=GE, GY\n"
              "[alle]\nMenueText=Alle\nExename=module\\abgleich\nVerschluesseln=1\n"
              "[keinText]\nExename=module/abgleich\nVerschluesseln=1\n"
              "[fehlt]\nMenueText=Fehlt\nExename=gibtsnicht\nVerschluesseln=1\n"
              "[raus]\nMenueText=Raus\nExename=../x/fremd\nVerschluesseln=1\n"
              "[link]\nMenueText=Link\nExename=verweis\nVerschluesseln=1\n");
    // The school form is compared without regard to case, but the parts of the list are not
    // trimmed: "GE, GY" yields "GE" and " GY", so "Mit Blank" is not offered for "GY". "R" gets
    // only the entry without a list, and an empty school form switches this filter off. The
    // results keep the order of the sections.
    const struct
    {
        const char *schulform;
        QStringList erwartet;
    } faelle[] = {
        {"GY", {QStringLiteral("GE und GY"), QStringLiteral("Alle")}},
        {"gy", {QStringLiteral("GE und GY"), QStringLiteral("Alle")}},
        {"R", {QStringLiteral("Alle")}},
        {"", {QStringLiteral("GE und GY"), QStringLiteral("Mit Blank"), QStringLiteral("Alle")}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.schulform);
        // The second argument names a file in another folder, yet the expected modules come from
        // the ini in the program folder.
        TTessilExtModStarter s(QLatin1String(f.schulform), QStringLiteral("/anderswo/TessilExtMod.ini"), ordner());
        EXPECT_EQ(s.MenueTexte(), f.erwartet);
    }
}

// With "-ADMINDIR:" the ini is looked for in that folder alone. While it is missing there the list
// is empty although the program folder offers "A", and once it exists only "B" appears: there is
// neither a fallback nor a merge.
TEST_F(ExterneModule, AdminOrdnerOhneIni)
{
    schreiben(ordner() + QStringLiteral("TessilExtMod.ini"), "[a]\nMenueText=A\nExename=module/abgleich\nVerschluesseln=1\n");
    QTemporaryDir admin;
    {
        Schalter s({QStringLiteral("-ADMINDIR:") + admin.path()});
        EXPECT_TRUE(TTessilExtModStarter(QStringLiteral("GY"), {}, ordner()).MenueTexte().isEmpty());
    }
    schreiben(admin.filePath(QStringLiteral("TessilExtMod.ini")), "[b]\nMenueText=B\nExename=module/abgleich\nVerschluesseln=1\n");
    Schalter s({QStringLiteral("-ADMINDIR:") + admin.path()});
    EXPECT_EQ(TTessilExtModStarter(QStringLiteral("GY"), {}, ordner()).MenueTexte(), QStringList{QStringLiteral("B")});
}

// Without UseParams the module gets exactly the fixed parameters, split without a shell, plus
// "-DEBUG:" when the program runs with it; the working folder is the program folder.
TEST_F(ExterneModule, FesteParameterUndDebug)
{
    schreiben(ordner() + QStringLiteral("TessilExtMod.ini"),
              "[a]\nMenueText=A\nExename=module/abgleich\nVerschluesseln=1\nUseParams=0\n"
              "ProgrammParameter=--modus \"zwei Worte\" ; rm -rf /\n");
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        // The override is also set in the run without debug, so switches given to the test program
        // itself cannot change the expected arguments.
        Schalter sw(debug ? QStringList{QStringLiteral("-DEBUG:")} : QStringList{});
        TTessilExtModStarter s(QStringLiteral("GY"), {}, ordner());
        QString programmDatei, arbeitsOrdner;
        QStringList argumente;
        // Stands in for the process start and records what would have been run. Its true is what
        // lets StarteModul report success.
        s.Starter = [&](const QString &p, const QStringList &a, const QString &o) {
            programmDatei = p;
            argumente = a;
            arbeitsOrdner = o;
            return true;
        };
        EXPECT_FALSE(s.StarteModul(QStringLiteral("B")));
        ASSERT_TRUE(s.StarteModul(QStringLiteral("a")));
        // The quoted pair arrives as one argument without its quotes, and ";" is passed on as
        // plain text where a shell would begin a new command. That makes six arguments, or seven
        // with the debug switch at the end.
        QStringList erwartet = {QStringLiteral("--modus"), QStringLiteral("zwei Worte"), QStringLiteral(";"),
                                QStringLiteral("rm"), QStringLiteral("-rf"), QStringLiteral("/")};
        if (debug)
            erwartet << QStringLiteral("-DEBUG:");
        EXPECT_EQ(argumente, erwartet);
        // The program is handed over with links resolved, so the expected path is made canonical
        // too; the temporary folder may itself be reached through a link. The working folder is
        // compared as it was given.
        EXPECT_EQ(programmDatei, QFileInfo(ordner() + QStringLiteral("module/abgleich")).canonicalFilePath());
        EXPECT_EQ(arbeitsOrdner, ordner());
    }
}

// A real module process: the connection text reaches it only through an owner-only file that it
// reads and deletes; neither its command line nor the process list holds the password.
TEST_F(ExterneModule, GeheimnisUeberDatei)
{
    // The test program has to be copied into the program folder, since modules outside it are not
    // offered. It is really started here, so no Starter is set.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSIL_TESTMODUL), ordner() + QStringLiteral("testmodul")));
    // UseParams is absent, and that is not the same as UseParams=0: the module gets "-PARAMETER="
    // and the fixed "--weg" is dropped, as the checks at the end show.
    schreiben(ordner() + QStringLiteral("TessilExtMod.ini"),
              "[t]\nMenueText=Testmodul\nExename=testmodul\nVerschluesseln=1\nProgrammParameter=--weg\n");
    QTemporaryDir geheim, aus;
    const QString ausgabe = aus.filePath(QStringLiteral("aufruf.txt"));
    // The module inherits the environment of the test, so the variable must be set before the
    // start. It is removed after the wait so that later processes do not see it.
    qputenv("TESSIL_TESTMODUL_AUSGABE", ausgabe.toUtf8());
    const QString verbindung = QStringLiteral("Provider=MariaDB;User=schule;Password=Sehr-Geheim-42");
    TTessilExtModStarter s(QStringLiteral("GY"), {}, ordner());
    // A folder of its own for the secret file lets the last check find any file left behind.
    s.GeheimOrdner = geheim.path();
    s.Kontext = [&] {
        TExtModKontext k;
        k.Schulnr = 123456;
        k.Benutzername = QStringLiteral("Admin");
        k.Schulverzeichnis = QStringLiteral("/gruppe");
        k.ConnectionString = verbindung;
        return k;
    };
    // The section is called "t" and the menu text "Testmodul", so this spelling shows that the
    // lookup goes by menu text and ignores case.
    ASSERT_TRUE(s.StarteModul(QStringLiteral("TESTMODUL")));
    QElapsedTimer t;
    t.start();
    // The module is a separate process, so its output is polled every 50 ms. After 20 seconds the
    // loop gives up, and the failing open below reports it.
    while (!QFile::exists(ausgabe) && t.elapsed() < 20000)
        QThread::msleep(50);
    qunsetenv("TESSIL_TESTMODUL_AUSGABE");
    QFile f(ausgabe);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the module did not run";
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("Sehr-Geheim-42"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("cwd:") + QFileInfo(programm.path()).canonicalFilePath()));
    EXPECT_TRUE(text.contains(QStringLiteral("modus:600")));
    EXPECT_TRUE(text.contains(QStringLiteral("geloescht:1")));
    // The module writes down only the SHA-256 of the connection text. Equal hashes show that the
    // whole text arrived, while the password stays out of the output searched above.
    EXPECT_TRUE(text.contains(
        QStringLiteral("verbindung-sha256:") +
        QString::fromLatin1(QCryptographicHash::hash(verbindung.toUtf8(), QCryptographicHash::Sha256).toHex())));
    EXPECT_TRUE(text.contains(QStringLiteral("arg:-PARAMETER=")));
    EXPECT_FALSE(text.contains(QStringLiteral("arg:--weg")));
    EXPECT_FALSE(text.contains(QStringLiteral("SN=123456")));
    EXPECT_TRUE(QDir(geheim.path() + QStringLiteral("/")).entryList(QDir::Files).isEmpty());
}

// The steps build on each other: files made or replaced in one case are the starting point of the
// next, so their order matters.
TEST_F(ExterneModule, VorlagenKopie)
{
    const QStringList vorlagen = {QStringLiteral("LBV-LAA-Vorlage.pdf"), QStringLiteral("LBV-Vorlage.pdf"),
                                  QStringLiteral("LBV-AAC-Vorlage.pdf")};
    QTemporaryDir gruppe;
    const QString ziel = gruppe.path() + QStringLiteral("/MA/Vorlagen/");
    TTessilExtModStarter s(QStringLiteral("GY"), {}, ordner());
    QStringList meldungen;
    s.Fehler = [&](const QString &t) { meldungen << t; };

    // the first template missing
    EXPECT_FALSE(s.VorlagenKopieren(gruppe.path()));
    // All three templates are missing, yet there is a single message: the copy stops at the first
    // problem.
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Die Datei \"%1Vorlagen/LBV-LAA-Vorlage.pdf\" existiert nicht").arg(ordner())});

    for (const QString &v : vorlagen)
        schreiben(ordner() + QStringLiteral("Vorlagen/") + v, v.toUtf8());
    // the group folder is a file: no target folder
    meldungen.clear();
    // No folder can be created below a regular file, whatever rights the user has. The templates
    // were written before this, so the message about a missing source cannot come first.
    const QString datei = gruppe.filePath(QStringLiteral("datei"));
    schreiben(datei, "x");
    EXPECT_FALSE(s.VorlagenKopieren(datei));
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Das Verzeichnis \"%1/MA/Vorlagen/\" konnte nicht angelegt werden").arg(datei)});

    // a source that cannot be copied (a folder of that name)
    meldungen.clear();
    // A folder of that name passes a test for existence but cannot be copied as a file, which
    // leads to the third message. The template copied before it stays in the target; nothing is
    // rolled back.
    QFile::remove(ordner() + QStringLiteral("Vorlagen/LBV-Vorlage.pdf"));
    QDir().mkpath(ordner() + QStringLiteral("Vorlagen/LBV-Vorlage.pdf"));
    EXPECT_FALSE(s.VorlagenKopieren(gruppe.path()));
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Das Datei \"%1Vorlagen/LBV-Vorlage.pdf\" konnte nicht nach "
                                                    "\"%2LBV-Vorlage.pdf\" kopiert werden")
                                         .arg(ordner(), ziel)});
    EXPECT_TRUE(QFile::exists(ziel + vorlagen[0]));

    // an existing target counts as done; all three there
    meldungen.clear();
    // The source of this template is still a folder, so a new attempt to copy it would fail.
    // Success therefore shows that an existing target is skipped.
    schreiben(ziel + vorlagen[1], "schon da");
    EXPECT_TRUE(s.VorlagenKopieren(gruppe.path()));
    EXPECT_TRUE(meldungen.isEmpty());
    for (const QString &v : vorlagen)
        EXPECT_TRUE(QFile::exists(ziel + v));
}

} // namespace extmod_test
