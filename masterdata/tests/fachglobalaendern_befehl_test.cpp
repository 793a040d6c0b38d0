// tessil-masterdata fach-global-aendern on a school file: the program itself, a trial run that
// stores nothing, the change with --schreiben, and bad calls refused with a German message.

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/testsupport/testsupport.h"

namespace {

// Runs the built program as a child process on a SQLite school file and judges it by exit code,
// output text and the rows left behind. SetUp fills the file and closes its own connection,
// starten runs one command line to its end, and kurseVon then reads the file through a fresh
// connection. The tests therefore see what the program really stored, not what a shared connection
// might still hold.
struct Ergebnis
{
    int code = -1;
    QString aus, err;
};

class FachGlobalBefehlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        datei = dir.filePath("schule.sqlite");
        QString f;
        ASSERT_TRUE(test::createSqliteSchool(con, datei, &f)) << f.toStdString();
        for (const char *sql :
             {"insert into EigeneSchule_Faecher (ID, FachKrz, Bezeichnung) values (1, 'PH', "
              "'Physik'), (2, 'NW', 'Naturwissenschaften')",
              "insert into Kurse (ID, Fach_ID) values (1, 1), (2, 1)",
              "insert into SchuelerAbiFaecher (ID, Fach_ID, FachKrz) values (1, 1, 'PH')"})
            ASSERT_TRUE(con.execute(QString::fromUtf8(sql))) << con.lastErrorText().toStdString();
        // The file is complete and released before the program opens it, so the fixture holds no
        // connection while the child process writes.
        con.close();
    }
    Ergebnis starten(const QStringList &argumente)
    {
        QProcess p;
        p.start(QStringLiteral(TESSIL_MASTERDATA_EXE), argumente);
        Ergebnis e;
        // A program that cannot be started also ends up here. The code then stays -1, which
        // matches neither the 0 nor the 1 the tests expect.
        if (!p.waitForFinished(60000))
            return e;
        e.code = p.exitCode();
        e.aus = QString::fromUtf8(p.readAllStandardOutput());
        e.err = QString::fromUtf8(p.readAllStandardError());
        return e;
    }
    int kurseVon(int fach)
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = datei;
        db::Connection c;
        EXPECT_TRUE(c.open(p));
        return c.scalar(QStringLiteral("select count(*) from Kurse where Fach_ID=?"), {fach}).toInt();
    }

    QTemporaryDir dir;
    QString datei;
    db::Connection con;
};

TEST_F(FachGlobalBefehlTest, TrialRunThenChange)
{
    // Without --schreiben the program reports the two rows it would change, yet both must still
    // belong to subject 1 afterwards.
    Ergebnis e = starten({"--db", datei, "fach-global-aendern", "--von", "1", "--nach", "2"});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    EXPECT_TRUE(e.aus.contains(QStringLiteral("Kurse: 2"))) << e.aus.toStdString();
    EXPECT_EQ(kurseVon(1), 2);

    // The options follow the command here and partly precede it above, so both orders are covered.
    e = starten({"fach-global-aendern", "--von", "1", "--nach", "2", "--db", datei, "--schreiben"});
    EXPECT_EQ(e.code, 0) << e.err.toStdString();
    EXPECT_EQ(kurseVon(2), 2);
    EXPECT_EQ(kurseVon(1), 0);
}

TEST_F(FachGlobalBefehlTest, BadCallsAreRefused)
{
    struct Fall
    {
        QStringList argumente;
        const char *meldung;
    } faelle[] = {
        {{"--von", "1"}, "--von <ID> und --nach <ID> fehlen"},
        {{"--von", "x", "--nach", "2"}, "\"x\" ist keine Fach-ID"},
        {{"--von", "1", "--nach", "2", "--mehr"}, "Unbekanntes Argument \"--mehr\""},
        {{"--von", "9", "--nach", "2"}, "Das zu ersetzende Fach (ID 9) gibt es nicht"},
        {{"--von", "1", "--nach", "9"}, "Das neue Fach (ID 9) gibt es nicht"},
    };
    for (const Fall &f : faelle) {
        // Each call carries --schreiben, so the unchanged count at the end shows that the refusal
        // came before any write and was not just a trial run.
        const Ergebnis e =
            starten(QStringList{"--db", datei, "--schreiben", "fach-global-aendern"} + f.argumente);
        EXPECT_EQ(e.code, 1) << f.argumente.join(' ').toStdString();
        EXPECT_TRUE(e.err.contains(QString::fromUtf8(f.meldung))) << e.err.toStdString();
    }
    EXPECT_EQ(kurseVon(1), 2);
}

} // namespace
