// The phrase library over the demo school: every default group holds phrases, the primary school
// its transfer recommendations, the generated codes go on past 99; the text and spreadsheet
// exports imported into an empty table give the same phrases (the text format keeps only
// generated codes); and an earlier school database gets the phrase keys.

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "editortestsupport.h"
#include "masterdata/floskeln.h"
#include "server/demoschool.h"
#include "server/schemaupgrade.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

using ovrak::demo::SchoolForm;

// Fills a temporary SQLite school with demo data and checks the phrases it holds, once as a
// primary school (G) and once as a Gymnasium (GY). SetUp creates the schema first and then writes
// the demo into it; the tests reach that database through TFloskeln and plain SQL. The round trips
// take a snapshot with alle(), export, empty Floskeln and import again, so the file must be
// written before the delete. The last test stands outside the fixture and upgrades a database
// whose phrase index was dropped.
class FloskelDemoTest : public testing::TestWithParam<SchoolForm>
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("demo.sqlite"), &error)) << error.toStdString();
        ovrak::DemoOptions o;
        o.students = 60;
        o.schoolYear = 2025;
        o.section = 1;
        o.schoolForm = GetParam();
        QList<ovrak::DemoAccount> accounts = ::test::demoAccounts();
        for (auto &a : accounts)
            a.password = QStringLiteral("demo");
        ASSERT_TRUE(::test::writeDemoSchool(c, o, accounts, &error)) << error.toStdString();
    }

    // Flattens each phrase to one string so that whole tables compare as lists; the fixed order
    // makes two snapshots comparable. NULL becomes the word "NULL", which keeps it apart from an
    // empty string. With nurGenerierte only codes beginning with "#" stay, the set that survives
    // the text format.
    QStringList alle(bool nurGenerierte = false)
    {
        db::ResultSet rs;
        EXPECT_TRUE(
            c.select(QStringLiteral("SELECT Kuerzel, FloskelGruppe, Floskeltext, Floskelfach, Floskelniveau, "
                                    "Floskeljahrgang FROM Floskeln ORDER BY FloskelGruppe, Kuerzel"),
                     rs));
        QStringList out;
        for (const QVariantList &z : rs.rows) {
            if (nurGenerierte && !z[0].toString().startsWith(QLatin1Char('#')))
                continue;
            QStringList w;
            for (const QVariant &v : z)
                w << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << w.join(QLatin1Char('|'));
        }
        return out;
    }

    // Declared before c, so the connection is destroyed before the folder with its database file
    // is removed.
    QTemporaryDir dir;
    db::Connection c;
};

TEST_P(FloskelDemoTest, EveryGroupHoldsPhrasesAndCodesGoOnPast99)
{
    const bool grundschule = GetParam() == SchoolForm::G;
    db::ResultSet leer;
    ASSERT_TRUE(
        c.select(QStringLiteral("SELECT G.Kuerzel FROM Floskelgruppen G WHERE NOT EXISTS (SELECT 1 FROM "
                                "Floskeln F WHERE F.FloskelGruppe = G.Kuerzel)"),
                 leer));
    EXPECT_TRUE(leer.rows.isEmpty()) << leer.rows.value(0).value(0).toString().toStdString();
    // Checked in both directions: the primary school must have phrases in ÜG45 and the Gymnasium
    // must have none.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Floskeln WHERE FloskelGruppe = ?"),
                       {QStringLiteral("ÜG45")})
                      .toInt() > 0,
              grundschule);
    TFloskeln fl(c);
    EXPECT_EQ(fl.StandardgruppenAnlegen(grundschule ? sfG : sfGY), 0) << "the demo has every group already";
    // The highest ASV number in the demo is 105. A maximum taken in text order would end at
    // "#ASV-99" and propose 100, a code already in use.
    EXPECT_EQ(fl.NaechstesKuerzel(QStringLiteral("ASV"), QString()), QStringLiteral("#ASV-106"));
    EXPECT_GT(
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM Floskeln WHERE FloskelGruppe = 'FACH' AND Floskelfach "
                                "IS NOT NULL AND Floskelniveau IS NOT NULL AND Floskeljahrgang IS NOT NULL"))
            .toInt(),
        0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT TextStufe1 FROM K_Ankreuzdaten")).toString(),
              QStringLiteral("sehr sicher"));
}

TEST_P(FloskelDemoTest, ExportsImportedIntoAnEmptyTableGiveTheSamePhrases)
{
    TFloskeln fl(c);
    const QStringList vorher = alle();
    const QStringList generiert = alle(true);
    // Without a hand-typed code both lists would be equal, and the text round trip could not show
    // that such codes are left out.
    ASSERT_LT(generiert.size(), vorher.size()) << "the demo has a code typed by hand";
    const QString txt = dir.filePath(QStringLiteral("floskeln.txt"));
    ASSERT_TRUE(fl.Export(txt, TFloskelBedingung{}).ok);
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM Floskeln")));
    const TFloskelBericht t = fl.TextImport(txt);
    ASSERT_TRUE(t.ok) << t.fehler.toStdString();
    EXPECT_TRUE(t.uebersprungen.isEmpty()) << t.uebersprungen.join('|').toStdString();
    // Equality also needs demo texts without semicolons and line breaks, because the text export
    // replaces both.
    EXPECT_EQ(alle(), generiert);

    // The text file brings back the generated phrases, and the hand-typed GUT follows by SQL
    // because the file does not carry it. Its literal has to match the demo's own row, since the
    // result is compared with the snapshot from the start.
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM Floskeln")));
    ASSERT_EQ(fl.TextImport(txt).neu, generiert.size());
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO Floskeln (Kuerzel, FloskelGruppe, Floskeltext) VALUES "
                                         "('GUT', 'ALLG', '$Vorname$ hat gut "
                                         "mitgearbeitet.')")));
    const QString xlsx = dir.filePath(QStringLiteral("floskeln.xlsx"));
    ASSERT_TRUE(fl.Export(xlsx, TFloskelBedingung{}).ok);
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM Floskeln")));
    const TFloskelBericht x = fl.TabellenImport(xlsx, false);
    ASSERT_TRUE(x.ok) << x.fehler.toStdString();
    const QStringList nachher = alle();
    // The spreadsheet reader maps the entrance grades "E1" and "E2" to "01" and "02".
    QStringList erwartet;
    for (QString z : vorher) {
        // The grade is the last column, so the end of the string is enough to find it: "...|E1"
        // loses two characters and gains "0" and "1", giving "...|01".
        if (z.endsWith(QLatin1String("|E1")) || z.endsWith(QLatin1String("|E2")))
            z = z.left(z.size() - 2) + QLatin1Char('0') + z.right(1);
        erwartet << z;
    }
    // Checking both directions names each lost or new phrase in the output; the size comparison
    // afterwards catches repeated ones.
    for (const QString &z : erwartet)
        EXPECT_TRUE(nachher.contains(z)) << "lost: " << z.toStdString();
    for (const QString &z : nachher)
        EXPECT_TRUE(erwartet.contains(z)) << "new: " << z.toStdString();
    EXPECT_EQ(nachher.size(), erwartet.size());
}

// The command line: the export of the demo phrases, the import as a dry run that writes nothing,
// then with --schreiben into the emptied table.
TEST_P(FloskelDemoTest, CommandLineExportAndImport)
{
    if (GetParam() != SchoolForm::GY)
        GTEST_SKIP() << "one school form is enough";
    // Counts hand-typed codes too. The spreadsheet carries them, so export, dry run and import
    // must all arrive at this same number.
    const int anzahl = c.scalar(QStringLiteral("SELECT COUNT(*) FROM Floskeln")).toInt();
    const QString schule = dir.filePath("demo.sqlite");
    const QString xlsx = dir.filePath("aus.xlsx");
    // The tool opens the same database file in its own process, so the test lets go of it before
    // the export and the imports.
    c.close();
    QProcess p;
    // Waits up to 60 seconds and returns the exit code. The output stays in p until the next
    // start, so it has to be checked before the following run.
    auto lauf = [&](const QStringList &args) {
        p.start(QStringLiteral(TESSIL_MASTERDATA_EXE), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.exitCode();
    };
    EXPECT_EQ(lauf({"--db", schule, "floskeln-export", xlsx}), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput())
                    .contains(QStringLiteral("Geschriebene Floskeln: %1").arg(anzahl)));
    db::ConnectionParams cp;
    cp.kind = db::DriverKind::SQLite;
    cp.database = schule;
    ASSERT_TRUE(c.open(cp));
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM Floskeln")));
    c.close();
    // Without --schreiben the tool still reports how many phrases would be new, although the table
    // stays empty.
    EXPECT_EQ(lauf({"--db", schule, "floskeln-import", xlsx}), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput())
                    .contains(QStringLiteral("Neue Floskeln: %1").arg(anzahl)));
    ASSERT_TRUE(c.open(cp));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Floskeln")).toInt(), 0)
        << "a dry run writes nothing";
    c.close();
    EXPECT_EQ(lauf({"--db", schule, "--schreiben", "floskeln-import", xlsx}), 0);
    ASSERT_TRUE(c.open(cp));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Floskeln")).toInt(), anzahl);
    EXPECT_EQ(lauf({"--db", schule, "floskeln-export", dir.filePath("alt.xls")}), 1) << "no .xls is written";
}

INSTANTIATE_TEST_SUITE_P(Schulformen, FloskelDemoTest, testing::Values(SchoolForm::G, SchoolForm::GY),
                         [](const testing::TestParamInfo<SchoolForm> &i) {
                             // The suffix becomes part of the test name, where GoogleTest accepts
                             // only letters, digits and underscores and wants each name once.
                             return i.param == SchoolForm::G ? std::string("G") : std::string("GY");
                         });

// An earlier database without the phrase keys gets them at server start; repeated phrases keep
// the database as it is and are reported.
TEST(FloskelSchluessel, EarlierDatabaseGetsThePhraseKeys)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath("alt.sqlite"), &error)) << error.toStdString();
    // With the index in place the insert of two equal keys below would already fail, so it goes
    // first.
    ASSERT_TRUE(c.execute(QStringLiteral("DROP INDEX Floskeln_UX1")));
    ASSERT_TRUE(
        c.execute(QStringLiteral("INSERT INTO Floskeln (Kuerzel, FloskelGruppe, Floskeltext) VALUES ('A', "
                                 "'ASV', 'eins'), ('A', 'ASV', 'zwei')")));
    EXPECT_FALSE(ovrak::upgradeSchoolDatabase(c, ovrak::SqlDialect::SQLite, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Floskel"))) << error.toStdString();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Floskeln")).toInt(), 2) << "nothing dropped";
    // One row per code and group is left, so the second upgrade can create the key.
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM Floskeln WHERE Floskeltext = 'zwei'")));
    EXPECT_TRUE(ovrak::upgradeSchoolDatabase(c, ovrak::SqlDialect::SQLite, &error)) << error.toStdString();
    EXPECT_FALSE(
        c.execute(QStringLiteral("INSERT INTO Floskeln (Kuerzel, FloskelGruppe, Floskeltext) VALUES ('A', "
                                 "'ASV', 'drei')")));
    // The same code in another group is accepted: the key covers code and group together, not the
    // code alone.
    EXPECT_TRUE(
        c.execute(QStringLiteral("INSERT INTO Floskeln (Kuerzel, FloskelGruppe, Floskeltext) VALUES ('A', "
                                 "'ZB', 'drei')")));
}

} // namespace
