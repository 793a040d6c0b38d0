// A whole term change on the demo school, a year change and a change within the year, on both
// database kinds, checked by queries; and the command-line program's dry run.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/versetzer.h"
#include "server/demoschool.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Also sets the lower bound for the snapshot in the term change test, which needs more than half
// of these students.
constexpr int kDemoStudents = 120;

// Builds a fresh demo school for each test. The parameter pairs the backend with the section of
// 2025 the school stands in: section 1 gives a change within the year, section 2 a change to the
// next school year.
class VersetzerDemoTest : public testing::TestWithParam<std::tuple<dbtest::Backend, int>>
{
protected:
    void SetUp() override
    {
        const bool maria = std::get<0>(GetParam()) == dbtest::Backend::MariaDB;
        QString error;
        if (maria) {
            m_maria = std::make_unique<test::MariaDbTestSchema>();
            // The skip leaves SetUp at once, but TearDown still runs, so it also meets a
            // connection on which no school was created.
            if (!m_maria->available())
                GTEST_SKIP() << "MariaDB test server not configured";
            ASSERT_TRUE(m_maria->createSchool(c)) << m_maria->error().toStdString();
        } else {
            ASSERT_TRUE(m_dir.isValid());
            ASSERT_TRUE(test::createSqliteSchool(c, m_dir.filePath("demo.sqlite"), &error))
                << error.toStdString();
        }
        ovrak::DemoOptions o;
        o.students = kDemoStudents;
        o.schoolYear = 2025;
        o.section = std::get<1>(GetParam());
        QList<ovrak::DemoAccount> accounts = ::test::demoAccounts();
        for (auto &a : accounts)
            a.password = "demo";
        ASSERT_TRUE(::test::writeDemoSchool(c, o, accounts, &error)) << error.toStdString();
    }
    void TearDown() override
    {
        JahrgangTesterFreigeben();
        c.close();
    }
    int zahl(const QString &sql, const QVariantList &params = {}) { return c.scalar(sql, params).toInt(); }

    // Members are destroyed in reverse order, so the connection goes first, before the schema
    // object and the temporary directory that hold its database. Keep c declared last.
    QTemporaryDir m_dir;
    std::unique_ptr<test::MariaDbTestSchema> m_maria;
    db::Connection c;
};

// A student's state before the change, against which the new term is compared. Rows are filled by
// position, so the field order must match the column order of the query in the test. A missing
// follow-up level (NULL) becomes 0.
struct Vorher
{
    int schueler;
    int abschnitt;
    QString mark;
    QString klasse, fklasse;
    int jahrgang, folgejahrgang;
    QString asd;
};

// Takes a snapshot of the old term, runs the change, then works out from each student's old class,
// level and mark what the new term must hold. The snapshot is needed because the run moves the
// school and the students on to the new term.
TEST_P(VersetzerDemoTest, TermChangeOfTheDemoSchool)
{
    const int alt = zahl("select Schuljahresabschnitts_ID from EigeneSchule");
    db::ResultSet rs;
    // The inner joins leave out students without a class or grade level in their main section, so
    // every snapshot row has the values to compare with.
    ASSERT_TRUE(
        c.select("select S.ID, LA.ID, LA.VersetzungKrz, K.Klasse, K.FKlasse, LA.Jahrgang_ID, "
                 "J.Folgejahrgang_ID, J.ASDJahrgang from Schueler S, SchuelerLernabschnittsdaten LA, "
                 "Klassen K, EigeneSchule_Jahrgaenge J where S.Status in (2,6) and S.Geloescht='-' and "
                 "S.Schuljahresabschnitts_ID=? and LA.Schueler_ID=S.ID and LA.Schuljahresabschnitts_ID=? "
                 "and LA.WechselNr=0 and K.ID=LA.Klassen_ID and J.ID=LA.Jahrgang_ID",
                 rs, {alt, alt}));
    // Guards against a loop over few or no students, which would pass without checking much: with
    // 120 students, at least 61 rows are needed.
    ASSERT_GT(rs.rows.size(), kDemoStudents / 2);
    QList<Vorher> vorher;
    for (const QVariantList &r : std::as_const(rs.rows))
        vorher.append({r.at(0).toInt(), r.at(1).toInt(), r.at(2).toString(), r.at(3).toString(),
                       r.at(4).toString(), r.at(5).toInt(), r.at(6).toInt(), r.at(7).toString()});

    TTessilVersetzer v(&c);
    ASSERT_TRUE(v.Bereit()) << v.MessageText().toStdString();
    // Section 2 is the last of its year, so the next term is 2026/1 and grade levels move; from
    // section 1 the school only goes on to 2025/2.
    const bool jahrWechsel = std::get<1>(GetParam()) == 2;
    ASSERT_EQ(v.Jahrgangswechsel(), jahrWechsel);
    // Must be set before the run; the count of SchuelerLeistungsdaten in the new term further down
    // depends on it.
    v.FaecherKopieren = true;
    ASSERT_TRUE(v.Ausfuehren({})) << v.MessageText().toStdString();
    const int neu = v.SJA_ID_Neu();
    ASSERT_GT(neu, 0);
    EXPECT_EQ(zahl("select Schuljahresabschnitts_ID from EigeneSchule"), neu);

    // Count how often each outcome was met, so that the checks after the loop can tell a tested
    // branch from one that no student reached.
    int versetzt = 0, wiederholer = 0, ohne = 0;
    for (const Vorher &s : std::as_const(vorher)) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(s.schueler).arg(s.klasse, s.mark).toStdString());
        db::ResultSet n;
        // The left join keeps a new section even if it has no class, so the row count speaks about
        // sections alone. A NULL WechselNr counts as a main section too.
        ASSERT_TRUE(
            c.select("select K.Klasse, LA.Jahrgang_ID, LA.Wiederholung from SchuelerLernabschnittsdaten LA "
                     "left join Klassen K on K.ID=LA.Klassen_ID where LA.Schueler_ID=? and "
                     "LA.Schuljahresabschnitts_ID=? and (LA.WechselNr=0 or LA.WechselNr is null)",
                     n, {s.schueler, neu}));
        // Within the year the mark and follow-up class play no part: everyone keeps class name and
        // level. These students are counted in versetzt as well, so the check after the loop holds
        // for both kinds of change.
        if (!jahrWechsel) {
            ASSERT_EQ(n.rows.size(), 1);
            EXPECT_EQ(n.rows.at(0).at(0).toString(), s.klasse);
            EXPECT_EQ(n.rows.at(0).at(1).toInt(), s.jahrgang);
            ++versetzt;
            continue;
        }
        // Comes before the marks: without a follow-up class, even a student marked N or A is
        // expected to get no new section.
        if (s.fklasse.isEmpty()) {
            // the last grade level has no follow-up class: the engine leaves these students alone
            EXPECT_EQ(n.rows.size(), 0);
            ++ohne;
            continue;
        }
        // Mark A means leaving: no section in the new term, and the student's status becomes 8.
        if (s.mark == "A") {
            EXPECT_EQ(n.rows.size(), 0);
            EXPECT_EQ(zahl("select Status from Schueler where ID=?", {s.schueler}), 8);
            ++ohne;
            continue;
        }
        // Stops the test here if the section is missing or doubled, since the checks below read
        // row 0.
        ASSERT_EQ(n.rows.size(), 1);
        EXPECT_EQ(zahl("select Schuljahresabschnitts_ID from Schueler where ID=?", {s.schueler}), neu);
        // Repeaters stay in a class of the same name and at the same level, flagged "+" for
        // repetition, and no section of the old term may keep a SemesterWertung other than "-".
        // Class names are compared because Klassen rows belong to one term, so IDs differ between
        // terms.
        if (s.mark == "N" || s.mark == "NP" || s.mark == "FR") {
            EXPECT_EQ(n.rows.at(0).at(0).toString(), s.klasse);
            EXPECT_EQ(n.rows.at(0).at(1).toInt(), s.jahrgang);
            EXPECT_EQ(n.rows.at(0).at(2).toString(), "+");
            EXPECT_EQ(zahl("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                           "Schuljahresabschnitts_ID=? and SemesterWertung<>'-'",
                           {s.schueler, alt}),
                      0);
            ++wiederholer;
        } else {
            // Every other mark, the empty one included, moves the student on, for example from a
            // class 5a with follow-up class 6a into 6a, at the level its Folgejahrgang_ID names.
            EXPECT_EQ(n.rows.at(0).at(0).toString(), s.fklasse);
            EXPECT_EQ(n.rows.at(0).at(1).toInt(), s.folgejahrgang);
            EXPECT_EQ(n.rows.at(0).at(2).toString(), "-");
            ++versetzt;
        }
    }
    EXPECT_GT(versetzt, 0);
    // Only a year change can produce repeaters and students without a new section; within the year
    // both counters stay 0.
    if (jahrWechsel) {
        EXPECT_GT(wiederholer, 0);
        EXPECT_GT(ohne, 0);
    }
    // subjects without a course went along
    EXPECT_GT(zahl("select count(*) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten LA where "
                   "L.Abschnitt_ID=LA.ID and LA.Schuljahresabschnitts_ID=?",
                   {neu}),
              0);
    // one main section per student in the new term
    EXPECT_EQ(
        zahl("select count(*) from (select Schueler_ID from SchuelerLernabschnittsdaten where "
             "Schuljahresabschnitts_ID=? and (WechselNr=0 or WechselNr is null) group by Schueler_ID having "
             "count(*)>1) X",
             {neu}),
        0);
}

// Returns the raw bytes, so that two readings show whether the program changed the file at all. A
// file that can't be opened gives an empty array.
QByteArray dateiInhalt(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The developer command: its dry run prints the follow-up values and leaves the file alone; the
// real run works on a copy.
TEST(VersetzerProgramm, DryRunPrintsFollowUpValuesAndTheChangeRunsOnACopy)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath("demo.sqlite");
    {
        // The block destroys the connection before the file is read for comparison and handed to
        // another process.
        db::Connection c;
        QString error;
        ASSERT_TRUE(test::createSqliteSchool(c, datei, &error)) << error.toStdString();
        ovrak::DemoOptions o;
        o.students = 60;
        o.schoolYear = 2025;
        // Starting in the last section makes the program cross into the next year, hence the
        // expected 2025/2 -> 2026/1.
        o.section = 2;
        ASSERT_TRUE(::test::writeDemoSchool(c, o, ::test::demoAccounts(), &error)) << error.toStdString();
    }
    const QByteArray vorher = dateiInhalt(datei);
    const QString programm = QStringLiteral(TESSIL_BINARY_DIR "/masterdata/tessil-versetzer");

    QProcess p;
    p.start(programm, {"--db", datei, "--dry-run"});
    // Gives up after 60 seconds. The same QProcess is started again below, which requires the
    // previous run to have ended.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.startsWith("Schuljahreswechsel 2025/2 -> 2026/1\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("Schueler_ID\tVersetzungKrz\tFolgeklasse")) << out.toStdString();
    // Rules out a run that prints only its headings: more than 20 lines means that student rows
    // follow.
    EXPECT_GT(out.count(QLatin1Char('\n')), 20);
    EXPECT_EQ(dateiInhalt(datei), vorher);

    // a bad choice is refused before anything runs
    p.start(programm, {"--db", datei, "--dry-run", "--auswahl", "1,2;drop"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    // The message has to name the rejected text, so that the user sees which part of the choice
    // was wrong.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("2;drop"));

    const QString kopie = dir.filePath("kopie.sqlite");
    p.start(programm, {"--db", datei, "--kopie", kopie, "--faecher"});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(
        QString::fromUtf8(p.readAllStandardOutput()).startsWith("Fertig: die Schule steht in 2026/1"));
    // The real run must write to the copy alone; the source still has the bytes it had before the
    // first start.
    EXPECT_EQ(dateiInhalt(datei), vorher);
    db::Connection k;
    db::ConnectionParams params;
    params.kind = db::DriverKind::SQLite;
    params.database = kopie;
    ASSERT_TRUE(k.open(params));
    // Packs year and section into one number: 2026*10+1 = 20261. The join also shows that the
    // copy's own school row points to a stored term.
    EXPECT_EQ(k.scalar("select S.Jahr*10+S.Abschnitt from EigeneSchule E, Schuljahresabschnitte S where "
                       "S.ID=E.Schuljahresabschnitts_ID")
                  .toInt(),
              20261);
}

// Two backends times two sections give four runs, named for example SQLite_Halbjahr or
// MariaDB_Schuljahr. The names must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Demo, VersetzerDemoTest,
                         testing::Combine(testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                                          testing::Values(1, 2)),
                         [](const testing::TestParamInfo<std::tuple<dbtest::Backend, int>> &info) {
                             return std::string(std::get<0>(info.param) == dbtest::Backend::SQLite
                                                    ? "SQLite"
                                                    : "MariaDB") +
                                    (std::get<1>(info.param) == 2 ? "_Schuljahr" : "_Halbjahr");
                         });

} // namespace
