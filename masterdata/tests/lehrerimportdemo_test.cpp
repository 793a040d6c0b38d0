// The statistics files over the demo school through tessil-masterdata: the demo's sample
// "Lehrer.txt" imports, and "UVD.TXT" is written in the code page with a line per teaching.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/ansitextfile.h"
#include "server/demo/lehrerimportdemo.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Builds a demo school in a temporary SQLite file, then runs the external program on it twice as a
// separate process, first to import and then to export. Results are checked from outside: exit
// code and printed text, rows read through a new connection, and the bytes of the written file.
// The order matters, because the export reads the database as the import left it. The connections
// used before each run live in inner blocks, so they are destroyed before the next process opens
// the same file.
struct Lauf
{
    int code = -1;
    QString aus, err;
};

Lauf programm(const QStringList &argumente)
{
    QProcess p;
    p.start(QStringLiteral(TESSIL_MASTERDATA_EXE), argumente);
    // EXPECT and not ASSERT, because a function that returns a value cannot use gtest's fatal
    // macros; after a timeout the run is still returned and its exit code is checked by the
    // caller.
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(LehrerImportDemo, SampleFileImportsAndUvdTxtFollowsTheTeaching)
{
    QTemporaryDir dir;
    const QString schule = dir.filePath("demo.sqlite");
    QString erster;
    {
        db::Connection c;
        QString f;
        ASSERT_TRUE(test::createSqliteSchool(c, schule, &f)) << f.toStdString();
        ovrak::DemoOptions o;
        o.students = 120;
        ASSERT_TRUE(::test::writeDemoSchool(c, o, ::test::demoAccounts(), &f)) << f.toStdString();
        // every teacher but one (the statistics demo's) has an LID key, unique; other staff have none
        const QString lehrkraft = QStringLiteral(" coalesce(PersonTyp, 'LEHRKRAFT')='LEHRKRAFT'");
        EXPECT_EQ(
            c.scalar("select count(*) from K_Lehrer where (LIDKrz is null or LIDKrz='') and" + lehrkraft).toInt(),
            1);
        // count(distinct) skips nulls, so with one teacher lacking a key, n teachers must give n -
        // 1 different keys. Two teachers sharing a key would lower the left side further.
        EXPECT_EQ(c.scalar("select count(distinct LIDKrz) from K_Lehrer where" + lehrkraft).toInt(),
                  c.scalar("select count(*) from K_Lehrer where" + lehrkraft).toInt() - 1);
        EXPECT_GE(c.scalar("select count(*) from Kurse where Jahrgaenge like '%,%'").toInt(), 1);
        erster = c.scalar("select LIDKrz from K_Lehrer where Sichtbar='+' order by ID").toString();
    }
    // the sample lies beside the demo's documents, in the code page
    const QString lehrer = dir.filePath("Dokumente/Lehrer.txt");
    QStringList zeilen;
    // Starts as Utf8 so that the check for Windows1252 below proves that read() set it.
    util::TextEncoding kodierung = util::TextEncoding::Utf8;
    ASSERT_TRUE(util::AnsiTextFile::read(lehrer, zeilen, nullptr, &kodierung));
    EXPECT_EQ(kodierung, util::TextEncoding::Windows1252);
    EXPECT_TRUE(zeilen.join('\n').contains(QStringLiteral("Grünwald")));

    Lauf l = programm({"--db", schule, "--schreiben", "lehrer-import", lehrer});
    ASSERT_EQ(l.code, 0) << l.err.toStdString();
    EXPECT_TRUE(l.aus.contains("Stundenangaben in Minuten (laut Kopfsatz)")) << l.aus.toStdString();
    EXPECT_TRUE(l.aus.contains("Lehrkräfte (SatzArt 61): 2 neu, 1 geändert")) << l.aus.toStdString();
    {
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = schule;
        ASSERT_TRUE(c.open(p));
        EXPECT_EQ(
            c.scalar("select Nachname from K_Lehrer where LIDKrz=?", {QStringLiteral("ÖZTÜ")}).toString(),
            QStringLiteral("Öztürk"));
        // The join with EigeneSchule picks the row of the school's current term, as a teacher may
        // have rows for other terms too.
        EXPECT_DOUBLE_EQ(
            c.scalar("select A.PflichtstdSoll from LehrerAbschnittsdaten A, K_Lehrer L, EigeneSchule E "
                     "where L.LIDKrz=? and A.Lehrer_ID=L.ID and "
                     "A.Schuljahresabschnitts_ID=E.Schuljahresabschnitts_ID",
                     {erster})
                .toDouble(),
            25.0);
    }

    // UVD.TXT: the header, then lines of 12 fields; not the teacher outside the statistics
    const QString ordner = dir.filePath("statistik");
    QDir().mkpath(ordner);
    l = programm({"--db", schule, "uvd-export", ordner});
    ASSERT_EQ(l.code, 0) << l.err.toStdString();
    QFile f(QDir(ordner).filePath("UVD.TXT"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // An outside tool decodes the file, so the encoding is judged independently of the program
    // that wrote it.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "WINDOWS-1252", "-t", "UTF-8", f.fileName()});
    ASSERT_TRUE(iconv.waitForFinished(30000));
    ASSERT_EQ(iconv.exitCode(), 0);
    const QStringList uvd = QString::fromUtf8(iconv.readAllStandardOutput()).split(QStringLiteral("\r\n"));
    ASSERT_GT(uvd.size(), 20);
    EXPECT_TRUE(uvd.first().startsWith("\"Klasse\";\"TKM\";\"Jahrg\""));
    EXPECT_TRUE(uvd.last().isEmpty()); // every line ends with CR LF
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // Starts after the header and stops before the empty piece behind the last CR LF; 11
    // semicolons make 12 fields.
    for (qsizetype i = 1; i + 1 < uvd.size(); ++i)
        ASSERT_EQ(uvd.at(i).count(';'), 11) << uvd.at(i).toStdString();
    db::Connection c;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = schule;
    ASSERT_TRUE(c.open(p));
    const QString ohne = c.scalar("select LIDKrz from K_Lehrer where Statistik='-'").toString();
    // An empty key would turn the search text below into a bare pair of quotes, which an empty
    // quoted field could match.
    ASSERT_FALSE(ohne.isEmpty());
    EXPECT_FALSE(uvd.join('\n').contains(QStringLiteral("\"%1\"").arg(ohne)));
}

} // namespace
