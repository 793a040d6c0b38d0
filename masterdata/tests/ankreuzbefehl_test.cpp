// ankreuz-export and ankreuz-import of tessil-masterdata on a real SQLite school file: the export
// imported into the emptied table recreates the statements only with --schreiben, a second import
// adds nothing, and no ".xls" is written.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "server/testsupport/testsupport.h"

namespace {

// Starts the built program as a process of its own and judges it by exit code, output and the rows
// left in the file. SetUp creates the school file with two statements. The tests open the
// connection c only for direct access to the tables, while lauf() runs the program and keeps what
// it printed.
class AnkreuzBefehlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        datei = dir.filePath("schule.sqlite");
        QString f;
        ASSERT_TRUE(test::createSqliteSchool(c, datei, &f)) << f.toStdString();
        ASSERT_TRUE(
            c.execute(QStringLiteral("INSERT INTO EigeneSchule (ID, SchulformKrz) VALUES (1, 'GY')")));
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, "
                                             "AufZeugnis, Sortierung) VALUES (1, 'D', "
                                             "'Deutsch', '+', 1)")));
        // One statement belongs to subject D, the other has istASV set and no subject, so export
        // and import have to carry both kinds.
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO K_Ankreuzfloskeln (ID, Fach_ID, istASV, Jahrgang, "
                                             "Sortierung, FloskelText, Abschnitt, "
                                             "Aktiv) VALUES (1, 1, 0, '05', 1, 'liest sicher', 0, '+'), (2, "
                                             "NULL, 1, '05', 1, 'arbeitet mit', 1, "
                                             "'+')")));
        // The program opens the same file from another process, so the test's own connection is
        // closed first and cannot hold it locked.
        c.close();
    }
    // The program itself, as the school office calls it.
    int lauf(const QStringList &args)
    {
        // Both output streams are replaced on each run. A message that streams err after a check
        // of lauf() shows the output of that same run, as it is evaluated only after the
        // comparison.
        QProcess p;
        p.start(QStringLiteral(TESSIL_MASTERDATA_EXE), args);
        // The limit is 60000 ms, one minute; a program that hangs makes the check fail instead of
        // blocking the test run.
        EXPECT_TRUE(p.waitForFinished(60000));
        aus = QString::fromUtf8(p.readAllStandardOutput());
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }
    // Opens a connection of its own, so it counts what the program has really left in the file.
    qint64 anzahl()
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = datei;
        db::Connection k;
        EXPECT_TRUE(k.open(p));
        return k.scalar(QStringLiteral("SELECT COUNT(*) FROM K_Ankreuzfloskeln")).toLongLong();
    }

    // Members are destroyed in reverse order: c goes before dir, so the database is closed when
    // the folder is removed.
    QTemporaryDir dir;
    QString datei, aus, err;
    db::Connection c;
};

TEST_F(AnkreuzBefehlTest, ExportThenImportOnlyWithSchreiben)
{
    const QString xlsx = dir.filePath("kompetenzen.xlsx");
    ASSERT_EQ(lauf({"--db", datei, "ankreuz-export", xlsx}), 0) << err.toStdString();
    // The refused format ends with exit code 1, and the reason is on the error stream, not in the
    // normal output.
    EXPECT_EQ(lauf({"--db", datei, "ankreuz-export", dir.filePath("alt.xls")}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral(".xls"))) << err.toStdString();
    // The table is still full, so even with leave to write the import must recognise both
    // statements and add none.
    EXPECT_EQ(lauf({"--db", datei, "--schreiben", "ankreuz-import", xlsx}), 0) << err.toStdString();
    EXPECT_TRUE(aus.contains(QStringLiteral("Neue Kompetenzbeschreibungen: 0"))) << "both exist already";

    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = datei;
        ASSERT_TRUE(c.open(p));
        ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM K_Ankreuzfloskeln")));
        c.close();
    }
    // Without --schreiben the report names the 2 statements that would be new, but the count in
    // the file stays 0.
    ASSERT_EQ(lauf({"--db", datei, "ankreuz-import", xlsx}), 0) << err.toStdString();
    EXPECT_TRUE(aus.contains(QStringLiteral("Neue Kompetenzbeschreibungen: 2"))) << aus.toStdString();
    EXPECT_EQ(anzahl(), 0) << "a dry run writes nothing";
    ASSERT_EQ(lauf({"--db", datei, "--schreiben", "ankreuz-import", xlsx}), 0) << err.toStdString();
    EXPECT_EQ(anzahl(), 2);
    // The workbook is missing from the call, which is an error and gives exit code 1.
    EXPECT_EQ(lauf({"--db", datei, "ankreuz-import"}), 1);
}

// The old Excel 97 format is read (a checked-in workbook written by tests/data/xlserzeugen.py):
// the grade level typed as the number 5, "asv" in lower case, an unknown subject skipped.
TEST_F(AnkreuzBefehlTest, OldExcelWorkbookIsRead)
{
    const QString xls = QStringLiteral(TESSIL_SOURCE_DIR "/masterdata/tests/data/kompetenzen.xls");
    // The two statements from SetUp are still in the table; the two counted as new are additional
    // ones.
    ASSERT_EQ(lauf({"--db", datei, "--schreiben", "ankreuz-import", xls}), 0) << err.toStdString();
    EXPECT_TRUE(aus.contains(QStringLiteral("Neue Kompetenzbeschreibungen: 2"))) << aus.toStdString();
    EXPECT_TRUE(aus.contains(QStringLiteral("Übersprungen: 1"))) << aus.toStdString();
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    ASSERT_TRUE(c.open(p));
    // The condition itself checks the conversion: the row is found only if the number 5 became
    // '05' and the subject was resolved to ID 1.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Abschnitt FROM K_Ankreuzfloskeln WHERE FloskelText = 'schreibt "
                                      "flüssig' AND Jahrgang = '05' AND Fach_ID = 1"))
                  .toInt(),
              1);
    // The text is bound and contains a dash outside ASCII, so the row is found only if the old
    // format's characters were read correctly.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT istASV FROM K_Ankreuzfloskeln WHERE FloskelText = ?"),
                       {QStringLiteral("arbeitet ausdauernd mit – gern")})
                  .toInt(),
              1);
    // A file that only bears the name is refused with a message.
    const QString falsch = dir.filePath("falsch.xls");
    QFile f(falsch);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kein Excel");
    // Closing writes the buffered bytes to disk before the program reads the file.
    f.close();
    EXPECT_EQ(lauf({"--db", datei, "ankreuz-import", falsch}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("keine Excel-Arbeitsmappe"))) << err.toStdString();
}

} // namespace
