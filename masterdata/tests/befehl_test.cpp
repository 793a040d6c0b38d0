// The frame of tessil-masterdata: command lookup, the opening of the school database and the one
// transaction of a writing command, committed only with --schreiben.

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "masterdata/app/befehl.h"
#include "server/testsupport/testsupport.h"

namespace {

// What one call of the program leaves behind: its exit code and the two texts it wrote.
struct Lauf
{
    // Starts at -1, a value none of the expected exit codes uses, so a code that was never set
    // can't pass for a result.
    int code = -1;
    QString aus, err;
};

// Calls the program's function inside the test process, so it sees the commands the fixture
// registered; output and errors are collected in strings.
Lauf starten(const QStringList &argumente)
{
    Lauf l;
    QTextStream aus(&l.aus), err(&l.err);
    l.code = MasterdataProgramm(argumente, aus, err);
    return l;
}

// Gives each test a fresh SQLite school in a temporary folder and two commands, one that writes
// and one that only reads.
class MasterdataBefehlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        datei = dir.filePath("schule.sqlite");
        db::Connection c;
        QString f;
        ASSERT_TRUE(test::createSqliteSchool(c, datei, &f)) << f.toStdString();
        // Writes two places; fails after them when asked to.
        MasterdataBefehlRegistrieren(
            {QStringLiteral("test-orte"), QStringLiteral("schreibt zwei Orte"),
             [](const QStringList &a, db::Connection &con, QTextStream &aus, QTextStream &err) {
                 // The postcode doubles as the row's ID, so the two rows can't collide.
                 for (const char *plz : {"12345", "54321"})
                     if (!con.execute("insert into K_Ort (ID, PLZ, Bezeichnung) values (?, ?, ?)",
                                      {QString(plz).toInt(), plz, "Testort"})) {
                         err << con.lastErrorText();
                         return 1;
                     }
                 aus << "zwei Orte\n";
                 // Code 2 is returned after both inserts have succeeded, so a test can tell
                 // whether finished writes are undone on failure.
                 return a.contains("--scheitern") ? 2 : 0;
             },
             true});
        MasterdataBefehlRegistrieren(
            {QStringLiteral("test-lesen"), QStringLiteral("liest"),
             [](const QStringList &a, db::Connection &, QTextStream &aus, QTextStream &) {
                 // Echoes its arguments joined by "|", which makes their order and number visible.
                 aus << a.join('|');
                 return 0;
             },
             false});
    }
    void TearDown() override
    {
        // Registrations outlive the fixture object, and a name that is already registered is
        // refused, so the next SetUp needs both names free.
        MasterdataBefehlAbmelden("test-orte");
        MasterdataBefehlAbmelden("test-lesen");
    }
    // Counts through a connection of its own, so only rows that were really committed to the file
    // show up.
    int orte()
    {
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = datei;
        EXPECT_TRUE(c.open(p));
        return c.scalar("select count(*) from K_Ort where Bezeichnung='Testort'").toInt();
    }

    QTemporaryDir dir;
    QString datei;
};

TEST_F(MasterdataBefehlTest, WritingCommandCommitsOnlyWithSchreibenAndSuccess)
{
    // Without --schreiben the command runs and succeeds, but its two rows must not reach the file.
    Lauf l = starten({"--db", datei, "test-orte"});
    EXPECT_EQ(l.code, 0) << l.err.toStdString();
    EXPECT_TRUE(l.aus.contains("Probelauf")) << l.aus.toStdString();
    EXPECT_EQ(orte(), 0);

    // Also covers the "--db=" spelling and global options placed after the command.
    l = starten({"test-orte", "--scheitern", "--db=" + datei, "--schreiben"});
    EXPECT_EQ(l.code, 2);
    EXPECT_TRUE(l.err.contains("Nichts wurde gespeichert")) << l.err.toStdString();
    EXPECT_EQ(orte(), 0);

    l = starten({"--schreiben", "test-orte", "--db", datei});
    EXPECT_EQ(l.code, 0) << l.err.toStdString();
    EXPECT_EQ(orte(), 2);
}

TEST_F(MasterdataBefehlTest, BadCallsAreRefusedWithAGermanMessage)
{
    struct Fall
    {
        QStringList argumente;
        const char *meldung;
    };
    const QList<Fall> faelle{
        {{"--db", datei}, "Befehle:"},
        {{"--db", datei, "gibt-es-nicht"}, "Unbekannter Befehl \"gibt-es-nicht\""},
        {{"test-lesen"}, "--db oder --verbindung"},
        {{"--db", dir.filePath("fehlt.sqlite"), "test-lesen"}, "gibt es nicht"},
        {{"--db", datei, "--schreiben", "test-lesen"}, "ändert die Datenbank nicht"},
        {{"test-lesen", "--db"}, "erwartet einen Dateinamen"},
    };
    for (const Fall &fall : faelle) {
        const Lauf l = starten(fall.argumente);
        EXPECT_EQ(l.code, 1) << fall.argumente.join(' ').toStdString();
        EXPECT_TRUE(l.err.contains(QString::fromUtf8(fall.meldung))) << l.err.toStdString();
    }
    // SQLite normally creates a missing file on opening; a mistyped path must not leave an empty
    // database behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("fehlt.sqlite")));
    // the command's own arguments pass in their order, global options taken out
    const Lauf l = starten({"test-lesen", "a", "--db", datei, "--x", "b"});
    EXPECT_EQ(l.code, 0);
    // --db and its value are gone, while the unknown --x stays where it stood between "a" and "b".
    EXPECT_EQ(l.aus, "a|--x|b");
    // The name is still taken by the fixture's command, so the second registration returns false.
    EXPECT_FALSE(
        MasterdataBefehlRegistrieren({"test-lesen", "", [](auto &, auto &, auto &, auto &) { return 0; }}));
}

// The program itself lists what registered (its command files are linked whole).
TEST(MasterdataProgramm, HelpListsTheCommands)
{
    QProcess p;
    p.start(QStringLiteral(TESSIL_MASTERDATA_EXE), {"--hilfe"});
    // The exit code and the output are only complete once the process has ended, hence the ASSERT
    // before reading them.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains("Befehle:"));
}

} // namespace
