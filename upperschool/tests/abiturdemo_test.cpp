// The Abitur driver and tessil-upperschool over the demo Gymnasium's Q2 cohort after the
// examinations: a real SQLite file made by the server's demo generator, and the same school on the
// MariaDB test server.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "server/demoschool.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "ui/gridhelpers.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"
#include "upperschool/abitur.h"
#include "upperschool/app/abiturbefehle.h"
#include "upperschool/app/fhrbefehl.h"
#include "upperschool/farelmessenger.h"
#include "upperschool/fhralgorithmus.h"
#include "upperschool/meldungsanzeige.h"
#include "server/testsupport/demotemplate.h"

using namespace upperschool;

namespace {

// The build directory macro and the literal are joined at compile time, so the tests start the
// executable of this build tree and need it built before they run.
QString programm()
{
    return QStringLiteral(TESSIL_BINARY_DIR "/upperschool/tessil-upperschool");
}

// The catalogues come from the source tree, not from the build tree, so an edit to them takes
// effect without a rebuild.
QString kataloge()
{
    return QStringLiteral(TESSIL_SOURCE_DIR "/server/catalogues/types");
}

// The tests look for single students of this school by their figures, such as 300, 822 and 823
// points or an oral result of 12 after a written 13. Changing the size, the seed, the year or the
// section can move or remove those students. The college tests copy these options and change only
// the school form and, for one of them, the lesson length.
ovrak::DemoOptions demoGymnasium()
{
    ovrak::DemoOptions o;
    o.students = 500;
    o.seed = 7;
    o.schoolYear = 2025;
    o.section = 2;
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    return o;
}

// Takes the test accounts and gives each a password derived from its own login: a login "abc" gets
// "abc-Test". The loop runs by reference because it changes the entries of the local list.
QList<ovrak::DemoAccount> konten()
{
    QList<ovrak::DemoAccount> a = ::test::demoAccounts();
    for (ovrak::DemoAccount &k : a)
        k.password = k.login + QStringLiteral("-Test");
    return a;
}

// Returns whether the file could be opened; callers wrap it in ASSERT_TRUE, as every query after
// it depends on the connection.
bool oeffnen(db::Connection &c, const QString &datei)
{
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    return c.open(p);
}

// Turns a result into text that can be compared in one step: columns joined by "|", rows by a line
// break, none after the last row. A null is written as the word NULL, so it stays distinct from an
// empty string; a row of 4 and null gives "4|NULL". A failed select is recorded as a test failure,
// but the function still returns, so the caller goes on.
std::string tabelle(db::Connection &c, const char *sql)
{
    db::ResultSet rs;
    EXPECT_TRUE(c.select(QString::fromLatin1(sql), rs)) << qPrintable(c.lastErrorText());
    QStringList out;
    for (const QVariantList &r : rs.rows) {
        QStringList z;
        for (const QVariant &v : r)
            z << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        out << z.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

// The fixed order makes two readings comparable as text, and "select *" brings changes in columns
// that no test names into the comparison as well.
const char *const kAbiturZeilen = "select * from SchuelerAbitur order by Schueler_ID";
const char *const kFachZeilen = "select * from SchuelerAbiFaecher order by ID";

// One student's block of the program's report.
QStringList bloecke(const QString &ausgabe)
{
    // The empty line between two students is dropped with its line breaks. A search text that ends
    // in a line break therefore matches only where the block still has one after that line, which
    // the last line before a separator does not.
    return ausgabe.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
}

// The demo file is made once for the suite; every test works on its own copy.
class AbiturDemo : public ::testing::Test
{
protected:
    // A failure is only stored here, with its text, and SetUp then reports it for each test. The
    // && keeps the demo school from being written when the empty school could not be made. The
    // connection is local, so it is gone before the first test copies the file.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        db::Connection c;
        QString error;
        s_ok = ::test::createSqliteSchool(c, vorlage(), &error) &&
               ::test::writeDemoSchool(c, demoGymnasium(), konten(), &error);
        s_error = error;
    }
    // Deleting the QTemporaryDir also removes the directory with the demo file in it.
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // Usable only between SetUpTestSuite and TearDownTestSuite, because it reads the directory
    // through s_dir.
    static QString vorlage() { return s_dir->filePath(QStringLiteral("demo.sqlite")); }

    // GoogleTest builds a new fixture object for each test, so m_dir is a fresh directory and
    // QFile::copy, which does not overwrite, finds no file in its way. What a test writes stays in
    // its own copy.
    void SetUp() override
    {
        ASSERT_TRUE(s_ok) << qPrintable(s_error);
        datei = m_dir.filePath(QStringLiteral("schule.sqlite"));
        ASSERT_TRUE(QFile::copy(vorlage(), datei));
    }

    // Runs the program; its standard output, split per student ("Name, Vorname (ID n)" first).
    QString starten(const QStringList &argumente, int *exitCode = nullptr)
    {
        // The database and the catalogues are appended after the caller's arguments. Standard
        // error follows standard output in the returned text, so a test can search messages of
        // both, and any error text ends up behind the last student's block. A run longer than 120
        // seconds is recorded as a failure, but the function goes on and returns what was read.
        QProcess p;
        p.start(programm(), argumente + QStringList{QStringLiteral("--db"), datei,
                                                    QStringLiteral("--kataloge"), kataloge()});
        EXPECT_TRUE(p.waitForFinished(120000));
        if (exitCode)
            *exitCode = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    }

    // Shared by all tests of the suite, while m_dir and datei below belong to one test. Being
    // inline, these statics need no definition outside the class.
    static inline QTemporaryDir *s_dir = nullptr;
    static inline bool s_ok = false;
    static inline QString s_error;
    QTemporaryDir m_dir;
    QString datei;
};

} // namespace

TEST_F(AbiturDemo, ErgebnisDerQ2OhneSchreibenAendertNichts)
{
    std::vector<std::string> vorher;
    {
        // The connection has its own scope, so it is closed before the program opens the same
        // file.
        db::Connection c;
        ASSERT_TRUE(oeffnen(c, datei));
        vorher = {tabelle(c, kAbiturZeilen), tabelle(c, kFachZeilen)};
    }
    int code = -1;
    const QString out = starten({QStringLiteral("ergebnis")}, &code);
    EXPECT_EQ(code, 0) << qPrintable(out.right(2000));
    const QStringList b = bloecke(out);
    // Fewer blocks end the test here, which also protects the b.first() calls further down from an
    // empty list.
    ASSERT_GE(b.size(), 20) << qPrintable(out.left(3000));

    // Every outcome of the cohort appears with its figures.
    struct Fall
    {
        // The name only serves the failure message; passt decides on one student's block. A case
        // counts as found when at least one block of the output satisfies it.
        const char *name;
        std::function<bool(const QString &)> passt;
    };
    // Builds a test that wants all the texts in the same block, so figures of two students cannot
    // add up to a match. The list is copied into a vector because the array behind an
    // initializer_list ends with the call, while the returned lambda is used later; the pointers
    // stay valid, as they point to string literals.
    const auto hat = [](std::initializer_list<const char *> liste) {
        return [teile = std::vector<const char *>(liste)](const QString &block) {
            for (const char *t : teile)
                if (!block.contains(QString::fromUtf8(t)))
                    return false;
            return true;
        };
    };
    const auto defiziteUeber = [](int grenze) {
        return [grenze](const QString &block) {
            static const QRegularExpression re(QStringLiteral("Block I: \\d+ Kurse .*, Defizite (\\d+) "));
            const auto m = re.match(block);
            return block.contains(QStringLiteral("Zulassung: nicht zugelassen")) && m.hasMatch() &&
                   m.captured(1).toInt() > grenze;
        };
    };
    // Looks for a refusal with a point sum below 200: 199 passes, 200 does not. The pattern takes
    // a single digit for the deficits, so a block with "Defizite 10 " does not match and a student
    // with that many deficits cannot stand in for this case.
    const auto punkteUnter200 = [](const QString &block) {
        static const QRegularExpression re(QStringLiteral("Defizite (\\d) \\(LK \\d\\), Punktsumme (\\d+),"));
        const auto m = re.match(block);
        return block.contains(QStringLiteral("Zulassung: nicht zugelassen")) && m.hasMatch() &&
               m.captured(2).toInt() < 200;
    };
    const Fall faelle[] = {
        {"zugelassen und bestanden", hat({"Zulassung: zugelassen", "Ergebnis: bestanden"})},
        {"vier LK-Defizite", hat({"Zulassung: nicht zugelassen", "(LK 4)"})},
        {"zu viele Defizite", defiziteUeber(8)},
        {"zu wenig Punkte", punkteUnter200},
        {"nicht bestanden",
         hat({"Zulassung: zugelassen", "Ergebnis: nicht bestanden", "Abiturprüfung nicht bestanden"})},
        {"Bestehensprüfung",
         hat({"Block II: Punktsumme 95,", "Ergebnis: mündliche Bestehensprüfung notwendig"})},
        {"Ergebnis fehlt",
         hat({"Zulassung: zugelassen", "Ergebnis: Abiturleistungen unvollständig: LK-Klausurergebnisse"})},
        {"300 Punkte",
         hat({"Punktsumme 200,",
              "Gesamtpunktzahl 300, Note 4,0, Note 3,9 mit 1 Punkten mehr, Note 4,1 mit 1 Punkten weniger"})},
        {"822 Punkte", hat({"Gesamtpunktzahl 822, Note 1,1, Note 1,0 mit 1 Punkten mehr, Note 1,2 mit 18 "
                            "Punkten weniger"})},
        {"823 Punkte", hat({"Block II: Punktsumme 263,", "Gesamtpunktzahl 823, Note 1,0\n"})},
    };
    // Each missing case is reported by its name with the start of the output, and the loop goes
    // on, so one run shows all the cases that are absent.
    for (const Fall &f : faelle)
        EXPECT_TRUE(std::any_of(b.begin(), b.end(), f.passt)) << f.name << "\n"
                                                              << qPrintable(out.left(20000));
    // The student header and the notice of the driver's message list.
    EXPECT_TRUE(b.first().contains(QStringLiteral("Wichtiger Hinweis:")));
    EXPECT_TRUE(b.first().contains(QStringLiteral("Prüfungsordnung: APO-GOSt(C)10/G9")));

    // Opened again after the program has ended, so the comparison sees what is in the file. Both
    // tables must equal the earlier reading in every column, since the run had no "--schreiben".
    db::Connection c;
    ASSERT_TRUE(oeffnen(c, datei));
    EXPECT_EQ(tabelle(c, kAbiturZeilen), vorher[0]);
    EXPECT_EQ(tabelle(c, kFachZeilen), vorher[1]);
}

TEST_F(AbiturDemo, ErgebnisMitSchreibenUndEinzelneIDs)
{
    int code = -1;
    const QString out = starten({QStringLiteral("ergebnis"), QStringLiteral("--schreiben")}, &code);
    EXPECT_EQ(code, 0) << qPrintable(out.right(2000));
    db::Connection c;
    ASSERT_TRUE(oeffnen(c, datei));
    // Counts the blocks in which this result stands as a whole line. The next check wants exactly
    // as many rows with "+" in the table, so a result reported but not stored, or stored for a
    // student who is not in the report, makes the test fail.
    const int bestanden = int(bloecke(out).filter(QStringLiteral("\nErgebnis: bestanden\n")).size());
    EXPECT_GT(bestanden, 10);
    EXPECT_EQ(c.scalar("select count(*) from SchuelerAbitur where PruefungBestanden='+'").toInt(), bestanden);
    EXPECT_EQ(c.scalar("select count(*) from SchuelerAbitur where PruefungBestanden='-'").toInt(),
              int(bloecke(out).filter(QStringLiteral("\nErgebnis: nicht bestanden\n")).size()));
    // Total, grade, the points to the better grade, the leaving kind and the qualification.
    EXPECT_EQ(tabelle(c,
                      "select R.GesamtPunktzahl, R.Note, R.Notensprung, R.FehlendePunktzahl, "
                      "R.Punktsumme_II, S.EntlassArt, A.Abschluss from SchuelerAbitur R join Schueler S on "
                      "S.ID=R.Schueler_ID join SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID and "
                      "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID where R.GesamtPunktzahl in "
                      "(300, 822, 823) order by R.GesamtPunktzahl"),
              "300|4|301|1|100|K|GY/APO-GOStG9/ABI\n"
              "822|1,1|823|1|262|K|GY/APO-GOStG9/ABI\n"
              "823|1|NULL|NULL|263|K|GY/APO-GOStG9/ABI");
    // The subject results of the 823 student: (2 x 13 + 12) x 5 / 3 for the third subject.
    EXPECT_EQ(tabelle(c, "select F.AbiFach, F.AbiErgebnis from SchuelerAbiFaecher F join SchuelerAbitur R on "
                         "R.Schueler_ID=F.Schueler_ID where R.GesamtPunktzahl=823 and F.AbiFach is not null "
                         "order by F.AbiFach"),
              "1|70\n2|65\n3|63\n4|65");

    // Given IDs only; a student without upper-school records is listed without figures.
    const int id = c.scalar("select Schueler_ID from SchuelerAbitur where GesamtPunktzahl=823").toInt();
    // The program is about to work on the same file, so the test gives up its own connection
    // first.
    c.close();
    // A number after the command limits the run to that student: exactly one block is expected,
    // and its header carries the ID.
    const QString einer = starten({QStringLiteral("ergebnis"), QString::number(id)}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(bloecke(einer).size(), 1);
    EXPECT_TRUE(einer.contains(QStringLiteral("(ID %1)").arg(id)));
    // A misspelt command must be refused with one message and exit code 1. The call stores the
    // code before the next line reads it.
    EXPECT_EQ(starten({QStringLiteral("ergebniss")}, &code).count(QStringLiteral("unbekannt")), 1);
    EXPECT_EQ(code, 1);
}

TEST_F(AbiturDemo, MarkierenZulassungUndPruefungenListenDieQ2)
{
    int code = -1;
    // "--baum" adds the search tree to the marking report; the check below wants its heading in
    // each student's block.
    const QString markiert = starten({QStringLiteral("markieren"), QStringLiteral("--baum")}, &code);
    const QString pruefungen = starten({QStringLiteral("pruefungen")}, &code);
    const QString zulassung = starten({QStringLiteral("zulassung")}, &code);
    // The number of students in the marking report is the measure for the other two commands,
    // which must list just as many.
    const int n = int(bloecke(markiert).size());
    EXPECT_GE(n, 20);
    EXPECT_EQ(int(bloecke(markiert).filter(QStringLiteral("Suchbaum:")).size()), n);
    EXPECT_EQ(int(bloecke(zulassung).size()), n);
    EXPECT_EQ(int(bloecke(pruefungen).size()), n);
    // The marking pattern: subject, course kind, points with "+" where the course counts, Abitur subject.
    const QRegularExpression muster(QStringLiteral("\n  D +(LK|GKS) +(\\d\\d[+ ]|--)( +(\\d\\d[+ ]|--)){3}"));
    // A matching row is the one for D as LK or GKS, followed by four cells; each cell is two
    // digits with "+" or a space, or "--", as in "12+ 11  --  10+". As every block must have such
    // a row, a student without it lowers the count below n.
    EXPECT_EQ(int(bloecke(pruefungen).filter(muster).size()), n);
    // Both texts must occur, so the cohort has to contain students who need an oral examination to
    // pass and students who need none.
    EXPECT_TRUE(pruefungen.contains(QStringLiteral("Mündliche Bestehensprüfungen notwendig")));
    EXPECT_TRUE(pruefungen.contains(QStringLiteral("Keine mündliche Prüfung notwendig")));
}

namespace {

// The marking checks come with the course marking; until then they pass here so that the admission
// runs on the demo's own markings.
class MarkierungenGeprueft : public TAbiturBelegPruefer
{
public:
    using TAbiturBelegPruefer::TAbiturBelegPruefer;
    // Replaces only this one check; everything else comes from TAbiturBelegPruefer unchanged.
    bool MarkierungenPruefen() override { return true; }
};

// Runs the driver inside the test process instead of starting the program. The parameter chooses
// the database: true is the MariaDB test server, false an SQLite file in a temporary directory.
// Each test writes its own demo school, so changes made by one are not seen by the next.
class AbiturDemoTreiber : public ::testing::TestWithParam<bool>
{
protected:
    // Builds things in the order in which they are used: schema, demo school, messenger, driver,
    // then the list of Q2 students read from the finished school. TearDown releases the driver
    // before the messenger.
    void SetUp() override
    {
        QString error;
        if (GetParam()) {
            // Without a configured server the test is skipped, not failed. GoogleTest calls
            // TearDown after a skip in SetUp too, so the two release calls there also run when
            // neither messenger nor driver has been created.
            m_maria = std::make_unique<::test::MariaDbTestSchema>();
            if (!m_maria->available())
                GTEST_SKIP() << "TESSIL_MARIADB_* not set: no MariaDB test server";
            ASSERT_TRUE(m_maria->createSchool(con)) << qPrintable(m_maria->error());
        } else {
            ASSERT_TRUE(::test::createSqlite(con, m_dir.filePath(QStringLiteral("schule.sqlite"))));
            ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(con, ovrak::SqlDialect::SQLite, &error))
                << qPrintable(error);
        }
        ASSERT_TRUE(::test::writeDemoSchool(con, demoGymnasium(), konten(), &error)) << qPrintable(error);
        createFarelMessenger();
        abitur = AbiturErzeugen(&con, QStringLiteral("GY"), 45, {});
        abitur->setPruefer(std::make_unique<MarkierungenGeprueft>(QStringLiteral("GY")));
        // Messages are not shown while the tests run; the tests read them from Meldungen()
        // instead.
        abitur->setZeigeMeldungen(false);
        // Answering no keeps the examination results already entered; a yes would have them
        // cleared.
        abitur->setRueckfrage([](const QString &) { return false; });
        // An error is reported through this text, so it must be empty before the list is used. The
        // minimum size keeps the loops over the cohort from passing on a nearly empty list.
        QString f;
        q2 = SchuelerDerStufe(con, QStringLiteral("Q2"), &f);
        ASSERT_TRUE(f.isEmpty()) << qPrintable(f);
        ASSERT_GE(q2.size(), 20);
    }
    void TearDown() override
    {
        AbiturFreigeben();
        destroyFarelMessenger();
    }

    // Loads one student after the other and lets the operation work on the one just loaded.
    // ASSERT_TRUE leaves only this function: if a student cannot be loaded, the remaining ones are
    // left out and the failure is recorded, but the calling test goes on.
    void alle(const std::function<void()> &operation)
    {
        for (const int id : std::as_const(q2)) {
            ASSERT_TRUE(abitur->setSchueler_ID(id));
            operation();
        }
    }

    // Members are destroyed in reverse order, so the connection goes before the MariaDB schema
    // object and before the directory that holds the SQLite file. Keep con below the other two.
    QTemporaryDir m_dir;
    std::unique_ptr<::test::MariaDbTestSchema> m_maria;
    db::Connection con;
    // Not owned here: AbiturFreigeben in TearDown releases it, so it must not be deleted or used
    // after that.
    TAbitur *abitur = nullptr;
    QList<int> q2;
};

} // namespace

TEST_P(AbiturDemoTreiber, ZulassungUndEndergebnisSchreibenDieAbiturzeilen)
{
    alle([&] { abitur->ZulassungPruefen(true); });
    // The final result adds the examinations to the stored admission. For the 823 student the four
    // subjects give 70 + 65 + 63 + 65 = 263, and 560 + 263 is the total.
    alle([&] { abitur->EndergebnisBerechnen(); });
    // The two loops above do not look at return values, so a database error would show only among
    // the collected messages.
    EXPECT_FALSE(abitur->Meldungen().join(QLatin1Char('\n')).contains(QStringLiteral("Datenbankfehler")));

    // Block I by hand: 38 courses, 8 of them LK (weight 2); 5 points each give 5 x 40 = 200, 14 give 560.
    EXPECT_EQ(tabelle(con, "select GesamtPunktzahl, Zugelassen, Kurse_I, AnzRelGK, AnzRelLK, LK_Defizite_I, "
                           "Defizite_I, Punktsumme_I, SummeLK, SummeGK, Durchschnitt_I, Punktsumme_II, "
                           "PruefungBestanden from SchuelerAbitur where GesamtPunktzahl in (300, 822, 823) "
                           "order by GesamtPunktzahl"),
              "300|+|38|30|16|0|0|200|80|150|5|100|+\n"
              "822|+|38|30|16|0|0|560|224|420|14|262|+\n"
              "823|+|38|30|16|0|0|560|224|420|14|263|+");
    // Per subject: LK half-years count twice; the average of the examination subjects 1 to 3.
    EXPECT_EQ(tabelle(con, "select F.AbiFach, F.Zulassung, F.Durchschnitt, F.AbiErgebnis from "
                           "SchuelerAbiFaecher F join SchuelerAbitur R on R.Schueler_ID=F.Schueler_ID where "
                           "R.GesamtPunktzahl=823 and F.AbiFach is not null order by F.AbiFach"),
              "1|112|14|70\n2|112|14|65\n3|56|14|63\n4|56|NULL|65");
    // The outcomes of the cohort: four LK deficits, too many deficits, too few points, failed.
    EXPECT_GE(
        con.scalar("select count(*) from SchuelerAbitur where Zugelassen='-' and LK_Defizite_I=4").toInt(),
        1);
    EXPECT_GE(con.scalar("select count(*) from SchuelerAbitur where Zugelassen='-' and Defizite_I>8").toInt(),
              1);
    // The limits on the deficits leave out students refused for one of the two reasons checked
    // before, so the row found here must owe its refusal to the points.
    EXPECT_GE(con.scalar("select count(*) from SchuelerAbitur where Zugelassen='-' and Defizite_I<=8 and "
                         "LK_Defizite_I<=3 and Punktsumme_I<200")
                  .toInt(),
              1);
    EXPECT_GE(con.scalar("select count(*) from SchuelerAbitur where PruefungBestanden='-' and Defizite_II>2")
                  .toInt(),
              1);
    EXPECT_GT(con.scalar("select count(*) from SchuelerAbitur where Zugelassen='+' and Kurse_I is not null")
                  .toInt(),
              con.scalar("select count(*) from SchuelerAbitur where Zugelassen='-' and Kurse_I is not null")
                  .toInt());
}

// Marking and admission right after loading the student share the subject rows read then; the
// admission must come out as after reading the rows again, and a marking that reads the rows anew
// as one that shares them.
TEST_P(AbiturDemoTreiber, ZulassungNachDemMarkierenWieNachNeuemLesen)
{
    // The real checker with the subject groups of the state's catalogue, without which no one is
    // admitted; the demo's course plans need "ignore course errors".
    const auto lesen = [](const char *pfad) {
        // A file that cannot be opened gives an empty array and no message of its own; the tests
        // check the result of reading the catalogue from it.
        QFile f(QString::fromLatin1(pfad));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // A data module for this test alone. Both catalogues are read into its tables first, because
    // the driver created below takes its subject groups from them.
    rest::TDM_REST dm;
    rest::TTessilRESTHandler katalog;
    katalog.FEigeneSchulform = QStringLiteral("GY");
    ASSERT_TRUE(katalog.KatalogdatenEinlesen(QStringLiteral("Fach"), *dm.mtblASDZulFaecher, {},
                                             lesen(TESSIL_SOURCE_DIR "/server/catalogues/types/Fach.json")));
    ASSERT_TRUE(katalog.KatalogdatenEinlesen(QStringLiteral("Fachgruppe"), *dm.mtblFachgruppen, {},
                                             lesen(TESSIL_SOURCE_DIR "/server/catalogues/types/Fachgruppe.json")));
    FarelMessenger->setSchulform(QStringLiteral("GY"));
    // A second driver on the fixture's connection, with its own checker in place of the one that
    // skips the marking checks.
    TAbitur fahrer(&con, TAbitur::FachgruppenAusKatalog(dm));
    fahrer.SetzeSchulDaten(QStringLiteral("GY"), 45);
    fahrer.setZeigeMeldungen(false);
    fahrer.setRueckfrage([](const QString &) { return false; });
    // This local name hides the fixture's member of the same name. Everything below, the lambdas
    // included, therefore works with the new driver and the real checker; without this line the
    // test would run on the simplified one.
    TAbitur *abitur = &fahrer;
    abitur->setBelegungSFehlerIgnorieren(true);

    // After an operation that writes the rows otherwise, the marking reads them anew: it must see
    // its own reset of the marks, as after loading the student.
    const QList<int> schueler = q2.mid(0, 8);
    QStringList ids;
    for (const int id : schueler)
        ids << QString::number(id);
    // Kept in a named variable because tabelle takes a plain character pointer, and constData() is
    // valid only as long as the byte array lives.
    const QByteArray marken = QStringLiteral("select ID, R12_1, R12_2, R13_1, R13_2, R_FA from "
                                             "SchuelerAbiFaecher where Schueler_ID in (%1) order by ID")
                                  .arg(ids.join(QLatin1Char(',')))
                                  .toLatin1();
    // Marks the chosen students inside a transaction, reads the marks and rolls everything back,
    // so each call starts from the same stored rows. With true, the final result is calculated
    // between loading and marking, which writes the rows the driver has just read.
    const auto markieren = [&](bool vorherEndergebnis) {
        EXPECT_TRUE(con.begin());
        for (const int id : schueler) {
            EXPECT_TRUE(abitur->setSchueler_ID(id));
            if (vorherEndergebnis)
                abitur->EndergebnisBerechnen();
            abitur->KurseMarkieren();
        }
        const std::string t = tabelle(con, marken.constData());
        EXPECT_TRUE(con.rollback());
        return t;
    };
    const std::string vorher = tabelle(con, marken.constData());
    const std::string nachDemLesen = markieren(false);
    // If the marking changed nothing, the comparison on the next line would hold without proving
    // anything.
    EXPECT_NE(nachDemLesen, vorher);
    EXPECT_EQ(markieren(true), nachDemLesen);

    // The checker's outcome and subject table after each admission, too: the admission takes up
    // the checker's load of the marking where it follows on it.
    struct Stand
    {
        // Copied out of the checker for each student, since the checker goes on to the next one.
        TAbiturRec ergebnisse;
        std::vector<TFachZeile> fC0;
        // The defaulted comparison goes member by member, so a field added to this struct is
        // compared without further work as long as its type has an operator==.
        bool operator==(const Stand &) const = default;
    };
    // The Abitur page's action, which writes both in one, stores what the two store in turn (where
    // the marking takes no marks, the admission runs on its own, as the button runs it). Each way
    // from the same rows, with the entered examination results kept, cleared, or kept by the
    // marking and cleared by the admission that follows it (which the action asks only once).
    enum Weise { geteiltWeise, frischWeise, aktionWeise };
    // What the callback answers when the driver asks whether entered examination results are to be
    // cleared: no, yes, or no and yes in turn.
    enum Antwort { behalten, loeschen, erstBehaltenDannLoeschen };
    Antwort antwort = behalten;
    int fragen = 0;
    // Reads antwort and fragen by reference, so the loop below changes the answer without setting
    // a new callback. In the alternating case the first question gets no (1 % 2 is 1) and the
    // second yes (2 % 2 is 0). That fits a student who is asked once by the marking and once by
    // the admission; an odd number of questions for one student would swap the answers for all who
    // follow.
    fahrer.setRueckfrage([&](const QString &) {
        ++fragen;
        return antwort == loeschen || (antwort == erstBehaltenDannLoeschen && fragen % 2 == 0);
    });
    // Runs marking and admission for up to 30 students in one of the three ways and returns the
    // number admitted, the text of both tables and the checker's state per student. The rollback
    // at the end gives the next way the same starting rows, which is what makes the results
    // comparable.
    const auto lauf = [&](Weise weise) {
        EXPECT_TRUE(con.begin());
        int zugelassen = 0;
        std::vector<Stand> staende;
        for (const int id : q2.mid(0, 30)) {
            EXPECT_TRUE(abitur->setSchueler_ID(id));
            if (weise == aktionWeise) {
                if (!abitur->KurseMarkierenUndZulassungPruefen(true))
                    abitur->ZulassungPruefen(true);
            } else {
                abitur->KurseMarkieren();
                // The only difference between the shared and the fresh way: loading the student
                // again makes the admission read the rows anew instead of using those the marking
                // left behind.
                if (weise == frischWeise)
                    EXPECT_TRUE(abitur->setSchueler_ID(id));
                abitur->ZulassungPruefen(true);
            }
            // contains() gives true or false, which adds 1 or 0 to the count.
            zugelassen += abitur->DerAbiPruefer().AbiturErgebnisse().Ergebnisse.contains(aeZugelassen);
            staende.push_back({abitur->DerAbiPruefer().AbiturErgebnisse(), abitur->DerAbiPruefer().fC0()});
        }
        // The tables have to be read before the rollback, which takes back all that this run
        // wrote.
        auto ergebnis = std::tuple{zugelassen, tabelle(con, kAbiturZeilen) + tabelle(con, kFachZeilen), staende};
        EXPECT_TRUE(con.rollback());
        return ergebnis;
    };
    for (const Antwort a : {behalten, loeschen, erstBehaltenDannLoeschen}) {
        SCOPED_TRACE(int(a));
        antwort = a;
        // Starts each kind of answer at zero. The counter runs on from the shared to the fresh
        // run, so the alternating answers stay in step only if the first run asked an even number
        // of questions.
        fragen = 0;
        const auto geteilt = lauf(geteiltWeise);
        const auto frisch = lauf(frischWeise);
        // If nobody was asked, the three kinds of answer would all test the same thing. In the
        // same way the next line makes sure that some students were admitted.
        EXPECT_GT(fragen, 0) << "no student with entered results";
        EXPECT_GT(std::get<0>(geteilt), 0);
        std::vector<const decltype(frisch) *> andere{&frisch};
        // The combined action asks once per student and so cannot be given two different answers.
        // For the alternating case it is not run; the variable gets a copy of the fresh result,
        // which is then not added to the comparison.
        const auto aktion = a == erstBehaltenDannLoeschen ? frisch : lauf(aktionWeise);
        if (a != erstBehaltenDannLoeschen)
            andere.push_back(&aktion);
        for (const auto *anders : andere) {
            EXPECT_EQ(std::get<0>(geteilt), std::get<0>(*anders));
            EXPECT_EQ(std::get<1>(geteilt), std::get<1>(*anders));
            EXPECT_TRUE(std::get<2>(geteilt) == std::get<2>(*anders));
        }
    }
    EXPECT_FALSE(abitur->Meldungen().join(QLatin1Char('\n')).contains(QStringLiteral("Datenbankfehler")));
}

// An operation that clears rows before it loads the student reads them anew, though loading the
// student read them just before: the oral results cleared must not count.
TEST_P(AbiturDemoTreiber, MuendlichePruefungenNeuFestlegenLiestDieGeleertenZeilen)
{
    // Picks the student by the figures of the third subject, 13 written and 12 oral. If there is
    // none, the value converts to 0 and the next check stops the test.
    const int id = con.scalar("select F.Schueler_ID from SchuelerAbiFaecher F where F.AbiFach='3' and "
                              "F.MdlPruefErgebnis=12 and F.AbiPruefErgebnis=13")
                       .toInt();
    ASSERT_GT(id, 0);
    // The expected state is made by hand: clear the oral columns first, load the student
    // afterwards, then call the operation without its own clearing. The rollback brings the
    // original rows back for the second way.
    ASSERT_TRUE(con.begin());
    ASSERT_TRUE(con.execute("UPDATE SchuelerAbiFaecher SET MdlPflichtPruefung='-', MdlFreiwPruefung='-', "
                            "MdlBestPruefung='-', MdlPruefErgebnis=NULL, MdlPruefFolge=NULL, "
                            "AbiErgebnis=NULL WHERE Schueler_ID=?",
                            {id}));
    ASSERT_TRUE(abitur->setSchueler_ID(id));
    abitur->MuendlichePruefungen(false);
    const std::string erwartet = tabelle(con, kAbiturZeilen) + tabelle(con, kFachZeilen);
    ASSERT_TRUE(con.rollback());

    // Here the student is loaded while the oral results are still there, and the operation, called
    // with true, clears them itself. Using the rows read by this load would count the 12 points
    // again and give a different text than expected.
    ASSERT_TRUE(abitur->setSchueler_ID(id));
    abitur->MuendlichePruefungen(true);
    EXPECT_EQ(tabelle(con, kAbiturZeilen) + tabelle(con, kFachZeilen), erwartet);
}

TEST_P(AbiturDemoTreiber, EinFehlgeschlagenerBefehlLaesstDieZeilenUnveraendert)
{
    const int id = con.scalar("select F.Schueler_ID from SchuelerAbiFaecher F where F.AbiFach='3' and "
                              "F.MdlPruefErgebnis=12 and F.AbiPruefErgebnis=13")
                       .toInt();
    ASSERT_GT(id, 0);
    // The trigger makes the database refuse exactly the update that sets the total to 823. Each
    // database needs its own wording: MariaDB raises an error by "signal", SQLite by
    // "raise(abort)".
    const bool angelegt =
        GetParam()
            ? con.execute(
                  "create trigger sperre before update on SchuelerAbitur for each row begin if "
                  "new.GesamtPunktzahl = 823 then signal sqlstate '45000' set message_text = 'gesperrt'; "
                  "end if; end")
            : con.execute(
                  "create trigger sperre before update on SchuelerAbitur when new.GesamtPunktzahl = 823 "
                  "begin select raise(abort, 'gesperrt'); end");
    // Creating a trigger needs a right that the test account may not have; the test is then
    // skipped with the database's own message.
    if (!angelegt)
        GTEST_SKIP() << "no trigger allowed: " << qPrintable(con.lastErrorText());
    const std::string vorher = tabelle(con, kAbiturZeilen) + tabelle(con, kFachZeilen);
    ASSERT_TRUE(abitur->setSchueler_ID(id));
    // The final result of this student is 823 points, so storing it runs into the trigger and the
    // call has to report failure.
    EXPECT_FALSE(abitur->EndergebnisBerechnen());
    EXPECT_TRUE(abitur->Meldungen()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Datenbankfehler, es wurde nichts gespeichert")));
    // The subject rows are compared too, so a command that stored its subject results and then
    // failed on the student's row would be found out.
    EXPECT_EQ(tabelle(con, kAbiturZeilen) + tabelle(con, kFachZeilen), vorher);
}

INSTANTIATE_TEST_SUITE_P(Backends, AbiturDemoTreiber, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "MariaDB" : "SQLite"; });

TEST_F(AbiturDemo, FHRDerQ1ListetHalbjahreUndSchreibtNurAufWunsch)
{
    // The fhr command reads its lists from a directory of its own, handed over in addition to the
    // catalogues.
    const QStringList listen{QStringLiteral("--listen"),
                             QStringLiteral(TESSIL_SOURCE_DIR "/server/catalogues/lists")};
    int code = -1;
    const QString out = starten(QStringList{QStringLiteral("fhr")} + listen, &code);
    EXPECT_EQ(code, 0) << qPrintable(out.left(3000));
    const QStringList b = bloecke(out);
    ASSERT_GE(b.size(), 10) << qPrintable(out.left(3000));
    // Each Q1 student: the graded half-years of his sections, the run's notice and header. The student
    // who stepped back from Q2.1 into Q1.2 has his counting sections first (Q1.1 and the repeated
    // Q1.2), then the left ones; "SII_2_2_W" is not below "SII_2_2", so that pair is not tried.
    struct Verlauf
    {
        const char *halbjahre;
        QStringList paare; // tried, in this order
        int schueler;      // -1: any number
    };
    // The texts are compared as a whole with the report's line. The second course must belong to
    // exactly one student, the one who stepped back; how many have the first is left open.
    const Verlauf verlaeufe[] = {
        {"1=SII_2_1 2=SII_2_2", {QStringLiteral("SII_2_1/SII_2_2")}, -1},
        {"1=SII_2_1 2=SII_2_2_W 3=SII_2_2 4=SII_3_1",
         {QStringLiteral("SII_2_1/SII_2_2_W"), QStringLiteral("SII_2_2/SII_3_1")},
         1},
    };
    static const QRegularExpression halbjahrZeile(QStringLiteral("\nHalbjahre: ([^\n]*)\n"));
    static const QRegularExpression paarZeile(QStringLiteral("\nPaar (\\S+): "));
    static const QRegularExpression gewaehltZeile(QStringLiteral("\nGewählt: (\\S+) mit "));
    int erreicht = 0, nichtErreicht = 0;
    // One counter for each entry of verlaeufe, under the same index.
    int gefunden[std::size(verlaeufe)] = {};
    // Holds the pair chosen for the student who stepped back. The checks of the stored columns at
    // the end of the test are built from it.
    QString ruecktrittGewaehlt;
    for (const QString &block : b) {
        EXPECT_TRUE(block.startsWith(QStringLiteral("Schüler-ID "))) << qPrintable(block);
        EXPECT_TRUE(block.contains(QStringLiteral("  Prüfungsordnung: APO-GOSt(C)10/G9\n")))
            << qPrintable(block);
        // The grade rows' codes give every student his graded half-years: none stops before the pairs.
        EXPECT_FALSE(block.contains(QStringLiteral("nicht mindestens zwei Abschnitte"))) << qPrintable(block);
        // Without such a line the captured text is empty, matches no known course and is reported
        // as a failure below.
        const QString halbjahre = halbjahrZeile.match(block).captured(1);
        // Equality matters here: the first course's text is also the beginning of the second's, so
        // a search by prefix would put the student who stepped back in the wrong entry.
        const auto v = std::find_if(std::begin(verlaeufe), std::end(verlaeufe), [&](const Verlauf &x) {
            return halbjahre == QLatin1String(x.halbjahre);
        });
        if (v == std::end(verlaeufe)) {
            ADD_FAILURE() << qPrintable(block);
            continue;
        }
        ++gefunden[v - std::begin(verlaeufe)];
        // Every pair tried once; the best one is computed once more at the end.
        QStringList paare;
        // The pair computed again at the end appears twice in the report; only its first
        // appearance is kept, so the list shows the order in which the pairs were tried.
        for (auto it = paarZeile.globalMatch(block); it.hasNext();)
            if (const QString p = it.next().captured(1); !paare.contains(p))
                paare << p;
        EXPECT_EQ(paare, v->paare) << qPrintable(block);
        // A block must end in one of two ways, a chosen pair or none; any other is a failure. A
        // chosen pair must be among those tried. The entry limited to one student identifies the
        // one who stepped back.
        if (const auto g = gewaehltZeile.match(block); g.hasMatch()) {
            EXPECT_TRUE(v->paare.contains(g.captured(1))) << qPrintable(block);
            ++erreicht;
            if (v->schueler == 1)
                ruecktrittGewaehlt = g.captured(1);
        } else if (block.contains(QStringLiteral("\nGewählt: kein Paar\n"))) {
            ++nichtErreicht;
        } else {
            ADD_FAILURE() << qPrintable(block);
        }
    }
    for (size_t i = 0; i < std::size(verlaeufe); ++i) {
        // The value -1 means that the number of students is not checked.
        if (verlaeufe[i].schueler >= 0) {
            EXPECT_EQ(gefunden[i], verlaeufe[i].schueler) << verlaeufe[i].halbjahre;
        }
    }
    // Each student's block must carry the notice heading once on average over the whole output,
    // which ties the number of headings to the number of blocks.
    EXPECT_EQ(out.count(QStringLiteral("  Gegenanzeige:\n")), b.size());
    EXPECT_GT(erreicht, 0);
    EXPECT_GT(nichtErreicht, 0);
    {
        db::Connection c;
        ASSERT_TRUE(oeffnen(c, datei));
        EXPECT_EQ(c.scalar("select count(*) from SchuelerFHR").toInt(), 0)
            << "nothing stored without --schreiben";
    }
    starten(QStringList{QStringLiteral("fhr"), QStringLiteral("--schreiben")} + listen, &code);
    db::Connection c;
    ASSERT_TRUE(oeffnen(c, datei));
    // One row per listed student is expected, so those who do not reach the qualification are
    // stored as well.
    EXPECT_EQ(c.scalar("select count(*) from SchuelerFHR").toInt(), b.size());
    // The repeated half-year has its own columns; the chosen pair's years are negated and only its
    // courses are marked.
    ASSERT_FALSE(ruecktrittGewaehlt.isEmpty()) << "the demo's student reaches the FHR";
    // Finds the student by a current section in Q1 that is marked as repeated.
    const int id =
        c.scalar("select A.Schueler_ID from SchuelerLernabschnittsdaten A join EigeneSchule E on "
                 "E.Schuljahresabschnitts_ID=A.Schuljahresabschnitts_ID where A.Wiederholung='+' and "
                 "A.ASDJahrgang='Q1'")
            .toInt();
    // The column endings and the entries of abschnitte below belong together by index, so both
    // lists must be kept in the same order.
    const char *const suffixe[] = {"SII_2_1", "SII_2_2", "SII_3_1", "SII_2_2_W"};
    const struct
    {
        int jahr, abschnitt;
        const char *wertung;
    } abschnitte[] = {{2024, 1, "+"}, {2024, 2, "-"}, {2025, 1, "-"}, {2025, 2, "+"}};
    QStringList erwartet, spalten;
    for (size_t i = 0; i < std::size(suffixe); ++i) {
        const QString s = QString::fromLatin1(suffixe[i]);
        // The pair is split and compared piece by piece. A plain text search would find "SII_2_2"
        // inside "SII_2_2_W" and take the wrong half-year for a chosen one.
        const bool gewaehlt = ruecktrittGewaehlt.split(QLatin1Char('/')).contains(s);
        // With the pair SII_2_1/SII_2_2_W chosen, the four pieces are "-2024|1|+", "2024|2|-",
        // "2025|1|-" and "-2025|2|+": only the years of the chosen half-years are negative.
        erwartet << QStringLiteral("%1|%2|%3")
                        .arg(gewaehlt ? -abschnitte[i].jahr : abschnitte[i].jahr)
                        .arg(abschnitte[i].abschnitt)
                        .arg(QLatin1String(abschnitte[i].wertung));
        spalten << QStringLiteral("J%1, A%1, W%1").arg(s);
        // Compares two truth values: marked courses must exist for a chosen half-year and must be
        // absent for the others. The ending is put into the text because a column name cannot be a
        // bound parameter, whereas the ID is bound.
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from SchuelerFHRFaecher where Schueler_ID=? and "
                                          "R%1='+'")
                               .arg(s),
                           {id})
                          .toInt() > 0,
                  gewaehlt)
            << qPrintable(s);
    }
    EXPECT_EQ(QString::fromStdString(
                  tabelle(c, qPrintable(QStringLiteral("select %1 from SchuelerFHR where Schueler_ID=%2")
                                            .arg(spalten.join(QStringLiteral(", ")))
                                            .arg(id)))),
              erwartet.join(QLatin1Char('|')));
    EXPECT_EQ(c.scalar("select FHRErreicht from SchuelerFHR where Schueler_ID=?", {id}).toString(),
              QStringLiteral("+"));
    // A missing list is refused with a German message.
    EXPECT_TRUE(starten({QStringLiteral("fhr"), QStringLiteral("--listen"), m_dir.path()}, &code)
                    .contains(QStringLiteral("kann nicht gelesen werden")));
    EXPECT_EQ(code, 1);
}

// Group processing of the final result for three demo students: the driver's list in the window.
TEST_F(AbiturDemo, ScreenshotsMeldungslisteDesEndergebnisses)
{
    db::Connection c;
    ASSERT_TRUE(oeffnen(c, datei));
    ui::installDialogHandlers();
    QStringList zeilen;
    QString titel;
    // Answers each modal dialog in place of a user, so the test does not wait for input. From a
    // message list it copies lines and title at once, as they are checked only after the run; a
    // picture is taken only when a screenshot directory is set.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *w = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            zeilen = w->lines();
            titel = w->windowTitle();
            if (!uitest::screenshotDir().isEmpty()) {
                w->resize(760, 480);
                uitest::shootWindow(w, QStringLiteral("abitur-meldungsliste"));
            }
        }
        return QVariant(1);
    });
    AbiturMeldungsanzeigeEinrichten();
    createFarelMessenger();
    TAbitur *a = AbiturErzeugen(&c, QStringLiteral("GY"), 45, {});
    // Display is off and the list is emptied, so the messages of both students gather and
    // MeldungenZeigen can show them in one window.
    a->setZeigeMeldungen(false);
    a->MeldungenLeeren();
    const QVariant ids[] = {c.scalar("select Schueler_ID from SchuelerAbiFaecher where AbiFach='3' and "
                                     "MdlPruefErgebnis=12 and AbiPruefErgebnis=13"),
                            c.scalar("select Schueler_ID from SchuelerAbiFaecher where AbiFach='3' and "
                                     "MdlPruefErgebnis=11 and AbiPruefErgebnis=13")};
    for (const QVariant &id : ids) {
        ASSERT_TRUE(a->setSchueler_ID(id.toInt()));
        EXPECT_TRUE(a->EndergebnisBerechnen());
    }
    a->MeldungenZeigen();
    AbiturMeldungsanzeigeEntfernen();
    ui::setModalAnswerer({});
    ui::removeDialogHandlers();
    AbiturFreigeben();
    destroyFarelMessenger();

    // The checks come after the handlers, the driver and the messenger have been removed, so a
    // failing ASSERT_GE here leaves none of them behind for the next test.
    EXPECT_EQ(titel, QStringLiteral("Ergebnisse des Prüfungsalgorithmus"));
    ASSERT_GE(zeilen.size(), 14);
    EXPECT_EQ(zeilen.first(), QStringLiteral("Wichtiger Hinweis:"));
    // count() compares whole lines, so each of the two students must contribute exactly one such
    // line.
    EXPECT_EQ(zeilen.count(QStringLiteral("Abiturprüfung bestanden")), 2);
    EXPECT_EQ(zeilen.count(QStringLiteral("Prüfungsordnung: APO-GOSt(C)10/G9")), 2);
}

// The FHR run's message list in its window for the demo's student who stepped back into Q1.2: the
// notice block, his header and the outcome.
TEST_F(AbiturDemo, ScreenshotsFHRMeldungslisteMitWiederholtemHalbjahr)
{
    db::Connection c;
    ASSERT_TRUE(oeffnen(c, datei));
    const auto lesen = [](const char *pfad) {
        QFile f(QString::fromLatin1(pfad));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    FHRUmgebung umgebung(
        c, lesen(TESSIL_SOURCE_DIR "/server/catalogues/lists/tessil3_abiturinfos.json"),
        lesen(TESSIL_SOURCE_DIR "/server/catalogues/lists/tessil3_pruefungsordnungen_optionen.json"));
    ASSERT_TRUE(umgebung.ok()) << qPrintable(umgebung.fehler());
    // The subject groups from the state's catalogues, as the command line reads them.
    rest::TTessilRESTHandler katalog;
    katalog.FEigeneSchulform = QStringLiteral("GY");
    // The same year as the demo school's.
    katalog.FAktSchuljahr = 2025;
    ASSERT_TRUE(katalog.KatalogdatenEinlesen(QStringLiteral("Fach"), *rest::DM_REST->mtblASDZulFaecher, {},
                                             lesen(TESSIL_SOURCE_DIR "/server/catalogues/types/Fach.json")));
    ASSERT_TRUE(
        katalog.KatalogdatenEinlesen(QStringLiteral("Fachgruppe"), *rest::DM_REST->mtblFachgruppen, {},
                                     lesen(TESSIL_SOURCE_DIR "/server/catalogues/types/Fachgruppe.json")));
    db::ResultSet rs;
    ASSERT_TRUE(c.select(QStringLiteral("select S.ID, S.Name, S.Vorname from Schueler S join "
                                        "SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID and "
                                        "A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID where "
                                        "A.Wiederholung='+' and A.ASDJahrgang='Q1'"),
                         rs));
    // Exactly one student must fit, otherwise the run below would not be tied to a known person;
    // it also makes rows.first() valid.
    ASSERT_EQ(rs.rows.size(), 1);
    const QVariantList schueler = rs.rows.first();
    ASSERT_EQ(schueler.size(), 3);

    ui::installDialogHandlers();
    QStringList zeilen;
    QString titel;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *w = qobject_cast<TFrm_MessageList *>(r.dialog)) {
            zeilen = w->lines();
            titel = w->windowTitle();
            if (!uitest::screenshotDir().isEmpty()) {
                w->resize(760, 420);
                uitest::shootWindow(w, QStringLiteral("fhr-meldungsliste-demo"));
            }
        }
        return QVariant(1);
    });
    {
        // The run has its own block, so it is finished and destroyed while the dialog handlers are
        // still in place.
        TFHRAlgorithmus lauf(umgebung.fhr(), true, &c, TAbitur::FachgruppenAusKatalog(*rest::DM_REST));
        lauf.setLeistungsDatenHolen(true);
        lauf.AuSFuehren(schueler[0].toString());
    }
    ui::setModalAnswerer({});
    ui::removeDialogHandlers();

    EXPECT_EQ(titel, QStringLiteral("Ergebnisse des Prüfungsalgorithmus"));
    // Also guards the fixed positions 10 and 12 read below. The name line stands at 10 and the
    // examination regulations at 12, so a change in the length of the notice block moves both.
    ASSERT_GE(zeilen.size(), 14);
    EXPECT_EQ(zeilen.first(), QStringLiteral("Gegenanzeige:"));
    EXPECT_EQ(zeilen[10], QStringLiteral("%1, %2").arg(schueler[1].toString(), schueler[2].toString()));
    EXPECT_EQ(zeilen[12], QStringLiteral("Prüfungsordnung: APO-GOSt(C)10/G9"));
    EXPECT_EQ(zeilen.last(), QStringLiteral("Schulischer Teil der Fachhochschulreife erreicht"));
}

// The evening college with 60-minute lessons: admission without the marking checks, on the
// college's own course ranges.
TEST(AbiturDemoWB, ZulassungAmKollegMitSechzigMinuten)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("wb.sqlite"));
    {
        db::Connection c;
        QString error;
        // A copy of the grammar school's options with two changes, so size, seed and year stay the
        // same.
        ovrak::DemoOptions o = demoGymnasium();
        o.schoolForm = ovrak::demo::SchoolForm::WB;
        o.lessonMinutes = 60;
        ASSERT_TRUE(::test::createSqliteSchool(c, datei, &error) &&
                    ::test::writeDemoSchool(c, o, konten(), &error))
            << qPrintable(error);
    }
    QProcess p;
    p.start(programm(), {QStringLiteral("zulassung"), QStringLiteral("--schreiben"), QStringLiteral("--db"),
                         datei, QStringLiteral("--kataloge"), kataloge()});
    ASSERT_TRUE(p.waitForFinished(120000));
    // Only standard output is split into blocks here; standard error goes into the failure message
    // and cannot disturb the count.
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(QString::fromUtf8(p.readAllStandardError()));
    const QStringList b = bloecke(out);
    ASSERT_GE(b.size(), 5) << qPrintable(out.left(3000));
    EXPECT_GE(b.filter(QStringLiteral("\nZulassung: zugelassen\n")).size(), 1) << qPrintable(out.left(6000));
    db::Connection c;
    ASSERT_TRUE(oeffnen(c, datei));
    // As many rows must be stored as admitted as the report shows; rows without a calculated
    // course count are left out.
    EXPECT_EQ(
        c.scalar("select count(*) from SchuelerAbitur where Zugelassen='+' and Kurse_I is not null").toInt(),
        int(b.filter(QStringLiteral("\nZulassung: zugelassen\n")).size()));
}

// The Abitur branches of the vocational college: grade 13 with its upper-school records, marked,
// admitted and examined from the command line, each step stored for the next.
TEST(AbiturDemoBK, MarkierenZulassungUndErgebnisDerAbiturzweige)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("bk.sqlite"));
    {
        db::Connection c;
        QString error;
        ovrak::DemoOptions o = demoGymnasium();
        o.schoolForm = ovrak::demo::SchoolForm::BK;
        ASSERT_TRUE(::test::createSqliteSchool(c, datei, &error) &&
                    ::test::writeDemoSchool(c, o, konten(), &error))
            << qPrintable(error);
    }
    // One command of the chain with the texts that its report must or must not contain.
    struct Schritt
    {
        const char *befehl;
        std::vector<std::pair<const char *, bool>> zeilen; // text, found in some block (true) or in none
    };
    // The order is part of the test: the admission works on the stored marks and the result on the
    // stored admission. "Belegungsfehler:" carries false, so one block with a course error is
    // enough to fail the first step.
    const Schritt schritte[] = {
        {"markieren", {{"Markierungen übernommen\n", true}, {"Belegungsfehler:", false}}},
        {"zulassung",
         {{"\nZulassung: zugelassen\n", true},
          {"\nZulassung: nicht zugelassen\n", true},
          {"Defizite 4 (LK 4)", true},
          {"  Prüfungsordnung: APO-BK-15/D-BAB\n", true}}},
        {"ergebnis", {{"\nErgebnis: bestanden\n", true}, {"\nErgebnis: nicht bestanden\n", true}}},
    };
    QMap<QString, QStringList> ausgaben;
    // The value -1 stands for "not yet known". The first command sets the number of students, and
    // the later ones must report the same number.
    int schueler = -1;
    for (const Schritt &s : schritte) {
        QProcess p;
        p.start(programm(), {QString::fromLatin1(s.befehl), QStringLiteral("--schreiben"),
                             QStringLiteral("--db"), datei, QStringLiteral("--kataloge"), kataloge()});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << s.befehl << qPrintable(QString::fromUtf8(p.readAllStandardError()));
        const QStringList b = bloecke(out);
        if (schueler < 0)
            schueler = int(b.size());
        EXPECT_EQ(int(b.size()), schueler) << s.befehl;
        // Compares whether the text was found with whether it should be, so wanted and unwanted
        // texts go through the same check.
        for (const auto &[text, erwartet] : s.zeilen)
            EXPECT_EQ(!b.filter(QString::fromUtf8(text)).isEmpty(), erwartet)
                << s.befehl << ": " << text << "\n"
                << qPrintable(out.left(4000));
        // Keeps the blocks of each command, because the stored rows are compared with them after
        // the last step.
        ausgaben[QString::fromLatin1(s.befehl)] = b;
    }
    EXPECT_GE(schueler, 20);

    db::Connection c;
    ASSERT_TRUE(oeffnen(c, datei));
    EXPECT_EQ(c.scalar("select count(*) from SchuelerAbitur").toInt(), schueler);
    EXPECT_EQ(c.scalar("select count(*) from SchuelerAbitur where Zugelassen='+'").toInt(),
              int(ausgaben[QStringLiteral("zulassung")]
                      .filter(QStringLiteral("\nZulassung: zugelassen\n"))
                      .size()));
    EXPECT_EQ(
        c.scalar("select count(*) from SchuelerAbitur where PruefungBestanden='+'").toInt(),
        int(ausgaben[QStringLiteral("ergebnis")].filter(QStringLiteral("\nErgebnis: bestanden\n")).size()));
    // The project work: its points and subject carried into the record, its mark set by the marking.
    const int projektarbeiten =
        c.scalar("select count(*) from SchuelerAbiFaecher where P_FA is not null").toInt();
    // At least a third of the students must have a project work, rounded down: 20 students need 6.
    EXPECT_GE(projektarbeiten, schueler / 3);
    // The same number under the extra condition means that no project work is without its mark.
    EXPECT_EQ(c.scalar("select count(*) from SchuelerAbiFaecher where P_FA is not null and R_FA is not null")
                  .toInt(),
              projektarbeiten);
    // Counts the projects whose points and subject also stand in the student's row. It equals the
    // number of projects only if every one was carried over.
    EXPECT_EQ(tabelle(c, "select count(*) from SchuelerAbitur R join SchuelerAbiFaecher F on F.Schueler_ID = "
                         "R.Schueler_ID and F.P_FA is not null where R.FA_Punkte = F.P_FA and R.FA_Fach = "
                         "'Betriebswirtschaftslehre'"),
              std::to_string(projektarbeiten));
}
