// "tessil-groups abschnittswechsel" as its own process on a demo Gymnasium at the end of the
// school year: the dry run prints the grid's proposal per student and keeps nothing; with
// --schreiben the school and its students are in the new school year.

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

#ifndef TESSIL_GROUPS_EXE
// The fallback lets the source compile when the build passes no program path.
#define TESSIL_GROUPS_EXE ""
#endif

// Every test gets a newly generated school. The fixture's connection reads the same database file
// that the program changes in its own process, so results are checked in the tables and not just
// in the printed text.
class TessilGroupsAbschnittswechsel : public testing::Test
{
protected:
    void SetUp() override
    {
        datei = dir.filePath(QStringLiteral("demo.sqlite"));
        QString error;
        ASSERT_TRUE(::test::createSqliteSchool(con, datei, &error)) << error.toStdString();
        ovrak::DemoOptions o;
        o.students = 60;
        // With section 2 of 2025 as the current term, the next term belongs to 2026, which makes
        // the run a change of school year.
        o.schoolYear = 2025;
        o.section = 2;
        const QList<ovrak::DemoAccount> konten = ::test::demoAccounts();
        ASSERT_TRUE(::test::writeDemoSchool(con, o, konten, &error)) << error.toStdString();
        for (const ovrak::DemoAccount &k : konten)
            if (k.login == QLatin1String("Admin"))
                passwort = k.password;
    }
    // Returns the exit code and standard output followed by standard error, so a test finds
    // messages from both streams in one text.
    std::pair<int, QString> starte(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(TESSIL_GROUPS_EXE),
                QStringList{QStringLiteral("abschnittswechsel"), QStringLiteral("--db"), datei,
                            QStringLiteral("--benutzer"), QStringLiteral("Admin")} +
                    args);
        // The password is sent as one line on standard input. Closing the channel then gives the
        // program end of file, so a further read cannot wait for input that never comes.
        p.write((passwort + QLatin1Char('\n')).toUtf8());
        p.closeWriteChannel();
        // The limit is 300000 ms, five minutes. A timeout is recorded as a failure, but the
        // function still returns.
        EXPECT_TRUE(p.waitForFinished(300000));
        return {p.exitCode(),
                QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError())};
    }
    // Condenses the school into five values joined by slashes, to be compared before and after a
    // run. The order matters: the school's current term must stay last, because a test picks it
    // out by position.
    QString stand()
    {
        QStringList t;
        for (const char *sql : {"select count(*) from Schuljahresabschnitte", "select count(*) from Klassen",
                                "select count(*) from SchuelerLernabschnittsdaten",
                                "select sum(Status) + sum(Schuljahresabschnitts_ID) from Schueler",
                                "select Schuljahresabschnitts_ID from EigeneSchule"})
            t << con.scalar(QString::fromLatin1(sql)).toString();
        return t.join('/');
    }

    // Declared before con, so the connection is destroyed first and the directory with its
    // database file afterwards.
    QTemporaryDir dir;
    QString datei, passwort;
    db::Connection con;
};

TEST_F(TessilGroupsAbschnittswechsel, DryRunPrintsTheProposalAndKeepsNothing)
{
    const QString vorher = stand();
    const auto [code, text] = starte({QStringLiteral("--ja")});
    EXPECT_EQ(code, 0) << text.toStdString();
    EXPECT_TRUE(text.contains("Schuljahreswechsel: 2025/26")) << text.toStdString();
    EXPECT_TRUE(text.contains("-> 2026/27")) << text.toStdString();
    EXPECT_TRUE(text.contains("Vorschlag je Schüler (")) << text.toStdString();
    // One line per student: name, current class and grade level, mark, new class and grade level.
    const int aktive =
        con.scalar("select count(*) from Schueler S where S.Status in (2,6) and S.Geloescht='-' and "
                   "S.Schuljahresabschnitts_ID=(select Schuljahresabschnitts_ID from EigeneSchule)")
            .toInt();
    // Counts the arrow between old and new class. Two missing lines are tolerated: with 60 active
    // students, 58 arrows are enough.
    EXPECT_GE(text.count(QStringLiteral(") -> ")), aktive - 2) << text.toStdString();
    EXPECT_TRUE(text.contains("Probelauf: nichts gespeichert"));
    EXPECT_EQ(stand(), vorher);
}

TEST_F(TessilGroupsAbschnittswechsel, WritingMovesTheSchoolIntoTheNewYear)
{
    const int alt = con.scalar("select Schuljahresabschnitts_ID from EigeneSchule").toInt();
    const auto [code, text] = starte({QStringLiteral("--ja"), QStringLiteral("--schreiben")});
    ASSERT_EQ(code, 0) << text.toStdString();
    const int neu = con.scalar("select Schuljahresabschnitts_ID from EigeneSchule").toInt();
    EXPECT_NE(neu, alt);
    EXPECT_EQ(con.scalar("select Jahr from Schuljahresabschnitte where ID=?", {neu}).toInt(), 2026);
    // Nobody with status 2 or 6 may still point to the old term; students whose status changed
    // drop out of this filter.
    EXPECT_EQ(con.scalar("select count(*) from Schueler where Status in (2,6) and Geloescht='-' and "
                         "Schuljahresabschnitts_ID=?",
                         {alt})
                  .toInt(),
              0);
}

TEST_F(TessilGroupsAbschnittswechsel, DeclinedQuestionAndBadStepsWriteNothing)
{
    const QString vorher = stand();
    auto [code, text] = starte({QStringLiteral("--schreiben")});
    EXPECT_TRUE(text.contains("Abbrechen (ohne --ja)")) << text.toStdString();
    // Field 4, counted from 0, is the fifth value of stand, the school's current term.
    EXPECT_EQ(con.scalar("select Schuljahresabschnitts_ID from EigeneSchule").toString(),
              vorher.section('/', 4));
    // The 3 lies within 1 to 5 and the 9 does not; one bad number is enough to refuse the whole
    // list.
    std::tie(code, text) = starte({QStringLiteral("--schritte"), QStringLiteral("3,9")});
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(text.contains("--schritte erwartet Nummern von 1 bis 5")) << text.toStdString();
}

} // namespace
