// The free SQL window on a real school database of either kind.

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/db/query.h"
#include "masterdata/sqlbefehle.h"
#include "masterdata/tests/katalogtestsupport.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"

namespace {

using katalogtest::KatalogTest;
using masterdata::TFrm_SQLCommand;
using masterdata::TSqlBefehle;

// Checks how the SQL window splits, classifies and runs free text, and what it reports to the
// user. The plain SqlBefehleText cases test the text rules without a database; the SqlBefehleTest
// cases run on both backends against three known rows in K_Ort. Statements go either straight to
// TSqlBefehle or through the form's buttons, and their outcome is read from the collected
// messages, the active page and the table. The right to run anything comes from the IstAdmin
// callback, which each case has to set before executing.
class SqlBefehleTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // Returning from the base SetUp does not end this one, so a skipped or failed setup has to
        // be checked before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows a new school may already have would upset the exact counts below.
        exec(QStringLiteral("delete from K_Ort"));
        // Row 2, for example, gets PLZ "47112" and the name "Ort 2".
        for (int i = 1; i <= 3; ++i)
            exec(QStringLiteral("insert into K_Ort (ID, PLZ, Bezeichnung) values (?, ?, ?)"),
                 {i, QStringLiteral("4711%1").arg(i), QStringLiteral("Ort %1").arg(i)});
    }
};

// Case does not matter and a line break may follow the word, but it must stand at the very first
// character: a leading blank or comment line already makes the text a non-query.
TEST(SqlBefehleText, QueryOnlyWhenSelectStartsTheText)
{
    const struct
    {
        const char *text;
        bool abfrage;
    } faelle[] = {{"SELECT * FROM K_Ort", true},           {"select ID from K_Ort", true},
                  {"Select\nID from K_Ort", true},         {" select * from K_Ort", false},
                  {"-- Orte\nselect * from K_Ort", false}, {"update K_Ort set PLZ='1'", false}};
    for (const auto &f : faelle)
        EXPECT_EQ(TSqlBefehle::IstAbfrage(QString::fromUtf8(f.text)), f.abfrage) << f.text;
}

// A line of nothing but blanks also separates, while a single line break stays inside its
// statement. Runs of empty lines yield no empty entries, Windows line ends count as well, and an
// empty text gives an empty list.
TEST(SqlBefehleText, EmptyLinesSeparateStatements)
{
    const struct
    {
        const char *text;
        QStringList anweisungen;
    } faelle[] = {
        {"a\n\nb\n  \nc", {"a", "b", "c"}},
        {"a1\na2\n\nb", {"a1\na2", "b"}},
        {"\n\n\na\n\n\n\nb\n\n", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "b"}},
        {"", {}},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(TSqlBefehle::Anweisungen(QString::fromUtf8(f.text)), f.anweisungen) << f.text;
}

TEST_P(SqlBefehleTest, BatchReportsEveryStatementAndGoesOnAfterAFailure)
{
    TSqlBefehle befehle(&conn());
    befehle.IstAdmin = [] { return true; };
    // The result is true although the middle statement fails. The first one hits IDs 1 and 2, the
    // last spans three lines yet counts as one statement and removes ID 3.
    ASSERT_TRUE(befehle.Ausfuehren(QStringLiteral("update K_Ort set PLZ='1' where ID<3\n\n"
                                                  "update K_Nirgends set X=1\n\n"
                                                  "delete\nfrom K_Ort\nwhere ID=3")));
    // Stops here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(meldungen.size(), 3u);
    EXPECT_EQ(meldungen[0].text, QStringLiteral("Befehl erfolgreich für 2 Datensätze ausgeführt."));
    EXPECT_EQ(meldungen[0].type, util::mtInformation);
    EXPECT_TRUE(meldungen[1].text.startsWith(QStringLiteral("Fehler bei der Ausführung: ")))
        << meldungen[1].text.toStdString();
    EXPECT_EQ(meldungen[1].type, util::mtError);
    EXPECT_EQ(meldungen[2].text, QStringLiteral("Befehl erfolgreich für 1 Datensätze ausgeführt."));
    EXPECT_FALSE(befehle.AbfrageGeoeffnet());
    // Three rows less the deleted one, which also shows that the statement after the failure
    // really ran.
    EXPECT_EQ(anzahl(QStringLiteral("K_Ort")), 2);
    EXPECT_EQ(wert(QStringLiteral("select count(*) from K_Ort where PLZ='1'")).toInt(), 2);
}

TEST_P(SqlBefehleTest, QueryOpensTheResultAndAFailedOneReportsTheError)
{
    TFrm_SQLCommand frm(&conn());
    frm.Befehle().IstAdmin = [] { return true; };
    frm.FormShow();
    frm.mmoSQL->setPlainText(QStringLiteral("SELECT ID, Bezeichnung FROM K_Ort ORDER BY ID"));
    frm.Button1Click();
    // A successful query is silent; its result appears on the second page instead.
    EXPECT_TRUE(meldungen.empty());
    EXPECT_EQ(frm.PageControl->currentIndex(), 1);
    EXPECT_EQ(frm.Befehle().Abfrage()->recordCount(), 3);

    // Back to the input page, so that the check below can tell whether the failed query switched
    // pages.
    frm.PageControl->setCurrentIndex(0);
    frm.mmoSQL->setPlainText(QStringLiteral("select Nichts from K_Ort"));
    frm.Button1Click();
    // Nothing was reported before, so this single message belongs to the failed query.
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_TRUE(meldungen[0].text.startsWith(QStringLiteral("Fehler bei der Ausführung: ")));
    EXPECT_EQ(frm.PageControl->currentIndex(), 0);

    // Every showing starts empty.
    frm.FormShow();
    EXPECT_TRUE(frm.mmoSQL->toPlainText().isEmpty());
}

TEST_P(SqlBefehleTest, NonAdministratorRunsNothing)
{
    // Without a signed-in administrator nothing runs, neither a batch nor a query.
    TSqlBefehle ohneAnmeldung(&conn());
    EXPECT_FALSE(ohneAnmeldung.Ausfuehren(QStringLiteral("delete from K_Ort")));
    TSqlBefehle befehle(&conn());
    befehle.IstAdmin = [] { return false; };
    EXPECT_FALSE(befehle.Ausfuehren(QStringLiteral("delete from K_Ort")));
    EXPECT_FALSE(befehle.Ausfuehren(QStringLiteral("select * from K_Ort")));
    EXPECT_FALSE(befehle.AbfrageGeoeffnet());
    EXPECT_EQ(anzahl(QStringLiteral("K_Ort")), 3);
    // One refusal for each of the three calls, including the query.
    ASSERT_EQ(meldungen.size(), 3u);
    for (const auto &m : meldungen)
        EXPECT_EQ(m.text, QStringLiteral("Sie haben keine Berechtigung für diese Funktion."));
}

TEST_P(SqlBefehleTest, LoadFromFileReplacesTheMemo)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("befehle.sql"));
    QFile f(datei);
    // Opened without text mode, so the line ends reach the file unchanged on each platform. The
    // umlaut is written as UTF-8 and must survive loading.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("update K_Ort set Bezeichnung='Köln'\n\nselect 1\n");
    f.close();
    TFrm_SQLCommand frm(&conn());
    // Old text and the result page are set up first, so the test can see both being replaced.
    frm.mmoSQL->setPlainText(QStringLiteral("alt"));
    frm.PageControl->setCurrentIndex(1);
    // Answers the file dialog with the prepared path; the previous answerer is kept and restored
    // after the click.
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        EXPECT_EQ(r.kind, ui::ModalRequest::OpenFileName);
        return datei;
    });
    frm.Button3Click();
    ui::setModalAnswerer(vorher);
    EXPECT_EQ(frm.mmoSQL->toPlainText(), QStringLiteral("update K_Ort set Bezeichnung='Köln'\n\nselect 1\n"));
    EXPECT_EQ(frm.PageControl->currentIndex(), 0);
}

TEST_P(SqlBefehleTest, Screenshot)
{
    // The picture names do not contain the backend, so a second run would only overwrite the
    // first.
    if (uitest::screenshotDir().isEmpty() || isMariaDb())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    TFrm_SQLCommand frm(&conn());
    frm.Befehle().IstAdmin = [] { return true; };
    frm.resize(700, 420);
    frm.mmoSQL->setPlainText(QStringLiteral("SELECT ID, PLZ, Bezeichnung\nFROM K_Ort\nORDER BY ID"));
    // The first picture shows the typed statement, the second the window after running it.
    uitest::shootWindow(&frm, QStringLiteral("masterdata-sqlbefehle-1"));
    frm.Button1Click();
    uitest::shootWindow(&frm, QStringLiteral("masterdata-sqlbefehle-2"));
}

// Runs each TEST_P case once per backend, with backendName supplying the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Backends, SqlBefehleTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
