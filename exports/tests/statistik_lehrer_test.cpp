// The statistics export's teacher and course tables over a real school database (SQLite file and
// MariaDB) with the catalogues ovrak-server delivers over HTTPS; the statistics file is read back
// with python3's sqlite3 module. Also the command line fetching its catalogues from the server.

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "exports/exportbefehl.h"
#include "exports/statistics/sdbexport.h"
#include "exports/statistics/statistikkataloge.h"
#include "exports/tests/statistiklesen.h"
#include "masterdata/tests/termfixtures.h"
#include "server/ovrakserver.h"
#include "server/testsupport/testsupport.h"

// Named, not anonymous: the test files are compiled in batches.
namespace statistiklehrertest {

// The name has to match at both ends: the constructor of Katalogserver creates the schema, and
// laden() and the option --schema of the command line log in to it.
const QString kRootSchema = QStringLiteral("statistiklehrer");

using statistiktest::sqlite3Lesen;

// ovrak-server on loopback, once for the suite; its catalogues in the program's catalogue module.
struct Katalogserver
{
    test::TestServer server;
    QString fehler;
    // Stays false when the server does not start or the schema is not created; SetUp() then fails
    // the test with the text kept in fehler.
    bool bereit = false;

    // Googletest's fatal assertions cannot be used in a constructor, so a failure is stored in
    // fehler and reported later by SetUp(). The result of the POST is tested before its status,
    // because it is empty when no answer came at all.
    Katalogserver()
    {
        if (!server.start(&fehler))
            return;
        auto res = server.rootClient()->Post("/api/schema/root/create/" + kRootSchema.toStdString(),
                                             R"({"user":"statistik_db","password":"Db-Kennwort 1"})",
                                             "application/json");
        if (!res || res->status != 200) {
            fehler = QStringLiteral("Schema nicht angelegt");
            return;
        }
        bereit = true;
    }
    QString url() { return QStringLiteral("https://127.0.0.1:%1/").arg(server.server().port()); }

    // Fills the catalogues of rest::DM_REST for one school form, with a new client for each call.
    // Address, schema, trusted certificate and login have to be set before StatistikKatalogeHolen
    // uses the client. The additional course kind is appended after the fetch, so it stands beside
    // the kinds the server delivered.
    bool laden(const QString &schulform)
    {
        rest::TTessilRESTHandler client;
        client.FServer = url();
        client.FSchema = kRootSchema;
        client.AddTrustedCaFile(server.server().certificateFile());
        client.SetUserData(QStringLiteral("root"), server.rootPassword());
        if (!StatistikKatalogeHolen(client, *rest::DM_REST, schulform, &fehler))
            return false;
        // A course kind the statistics numbers 99, which the vocational colleges do not report.
        db::MemTable *k = rest::DM_REST->mtblASDZulKursarten;
        // The key ZZ9 is the one course k5 of schule() carries. With the number 99 the export has
        // to write 99 for it under GY and no value under BK.
        k->append();
        k->fieldByName(QStringLiteral("schluessel"))->setValue(QStringLiteral("ZZ9"));
        k->fieldByName(QStringLiteral("nummer"))->setValue(QStringLiteral("99"));
        return k->post();
    }
};

// Created and deleted by the suite functions below. The command-line suite inherits those
// functions and therefore starts a server of its own.
Katalogserver *g_server = nullptr;

// Each test gets the school of schule() in the database of its backend; lauf() then loads the
// catalogues, exports into a new file and returns its path for the comparison. The server is
// shared by the suite because the tests only read from it.
class StatistikLehrerTest : public termfix::TermDbTest
{
protected:
    static void SetUpTestSuite()
    {
        // Has to be read before CreateDM_REST(): only a module that did not exist yet belongs to
        // this suite and may be freed in TearDownTestSuite(). One that was there before is left in
        // place.
        s_eigeneKataloge = !rest::DM_REST;
        rest::CreateDM_REST();
        g_server = new Katalogserver;
    }
    static void TearDownTestSuite()
    {
        delete g_server;
        g_server = nullptr;
        if (s_eigeneKataloge)
            rest::FreeDM_REST();
        termfix::TermDbTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        // The base class opens the database and may skip the test or fail. Without the check after
        // it, the inserts below would run without a usable connection.
        termfix::TermDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(g_server->bereit) << g_server->fehler.toStdString();
        // Emptied so that the expected lists can be complete: the rows schule() adds to these
        // tables are then the only ones, and a row too many in the file comes from the export.
        for (const char *t :
             {"Schulleitung", "LehrerLehramt", "LehrerLehramtFachr", "LehrerLehramtLehrbef", "KursLehrer",
              "EigeneSchule_Merkmale", "EigeneSchule_Teilstandorte", "EigeneSchule_Faecher"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
        // The second section of 2023/24 comes directly before the first of 2024/25. Rows in
        // vorjahr are there to be left out, since lauf() exports sja.
        vorjahr = fx().term(2023, 2);
        sja = fx().term(2024, 1);
        fx().insert(QStringLiteral("EigeneSchule"), {"SchulNr", "SchulformKrz", "Schuljahresabschnitts_ID"},
                    {QStringLiteral("187240"), QStringLiteral("GY"), sja});
        // Stands last because a failed ASSERT inside schule() only leaves that function.
        // Googletest does not run the test body after a fatal failure in SetUp().
        schule();
    }

    // The ID is given by the caller, so the expected rows can name teachers 1 to 7 directly. The
    // surname is built from the abbreviation: "ZWE" becomes "Lehrer ZWE". A null lid leaves the
    // teacher without a statistics abbreviation.
    int lehrer(int id, const char *krz, const char *sichtbar, const char *statistik, const QVariant &lid)
    {
        return fx().insert(
            QStringLiteral("K_Lehrer"), {"ID", "Kuerzel", "Nachname", "Sichtbar", "Statistik", "LIDKrz"},
            {id, QString::fromLatin1(krz), QStringLiteral("Lehrer ") + QString::fromLatin1(krz),
             QString::fromLatin1(sichtbar), QString::fromLatin1(statistik), lid});
    }
    // Returns the ID of the new record, which the tables for additional and reduced hours need as
    // Abschnitt_ID. A null soll must reach the file as NULL and not as 0, which teacher 2 checks.
    int abschnitt(int lehrerID, int term, const QVariant &soll)
    {
        return fx().insert(QStringLiteral("LehrerAbschnittsdaten"),
                           {"Lehrer_ID", "Schuljahresabschnitts_ID", "PflichtstdSoll", "Rechtsverhaeltnis",
                            "Beschaeftigungsart", "Einsatzstatus", "StammschulNr"},
                           {lehrerID, term, soll, QStringLiteral("B"), QStringLiteral("V"),
                            QStringLiteral("A"), QStringLiteral("187240")});
    }
    void leitung(int lehrerID, int funktion, const QVariant &von, const QVariant &bis)
    {
        fx().insert(QStringLiteral("Schulleitung"), {"LehrerID", "LeitungsfunktionID", "Von", "Bis"},
                    {lehrerID, funktion, von, bis});
    }
    // The course name comes from the kind, so "AB" gives "K-AB" and two courses may share a name;
    // the tests tell them apart by the returned ID. std are the hours for the students, stdKL
    // those of the teacher, and each has its own rule for 0.
    int kurs(int term, const QVariant &lehrerID, const char *kursart, int std, const QVariant &stdKL)
    {
        return fx().insert(QStringLiteral("Kurse"),
                           {"Schuljahresabschnitts_ID", "KurzBez", "Fach_ID", "KursartAllg", "Lehrer_ID",
                            "WochenStd", "WochenstdKL"},
                           {term, QStringLiteral("K-") + QString::fromLatin1(kursart), 17,
                            QString::fromLatin1(kursart), lehrerID, std, stdKL});
    }

    // The school of the cases: who counts, who does not, and why.
    void schule()
    {
        // All management periods are counted from the current day, so the cases stay valid
        // whenever the test runs.
        const QDate heute = QDate::currentDate();
        // 1: counts, with every field; 2: counts, two management rows; 3: hidden; 4: no record of
        // the section; 5: not for the statistics; 6: management ended today; 7: other function.
        lehrer(1, "OBM", "+", "+", QStringLiteral("OBMU"));
        lehrer(2, "ZWE", "+", "+", QStringLiteral("ZWEI"));
        lehrer(3, "VER", "-", "+", QStringLiteral("VERS"));
        lehrer(4, "OHN", "+", "+", QStringLiteral("OHNE"));
        lehrer(5, "NIC", "+", "-", QStringLiteral("NICH"));
        lehrer(6, "HEU", "+", "+", QStringLiteral("HEUT"));
        lehrer(7, "AND", "+", "+", QVariant());
        // The values are bound, so the apostrophe in the name needs no quoting here; the export
        // has to carry it through as well. The serial number is stored in small letters and
        // expected as AB12C. The reason for leaving, 77, has no leaving date beside it and is
        // expected as NULL.
        ASSERT_TRUE(conn().execute(
            QStringLiteral(
                "update K_Lehrer set Nachname=?, Vorname=?, Geburtsdatum=?, Geschlecht=?, SerNr=?, "
                "StaatKrz=?, DatumZugang=?, GrundZugang=?, GrundAbgang=? where ID=1"),
            {QStringLiteral("O'Brien-Müller"), QStringLiteral("Jörg"), QDate(1970, 3, 4), QStringLiteral("3"),
             QStringLiteral("ab12c"), QStringLiteral("000"), QDate(2010, 8, 1), QStringLiteral("2"),
             QStringLiteral("77")}));
        const int a1 = abschnitt(1, sja, 25.5);
        // A second record of teacher 1 in the previous year. If the export did not restrict the
        // section, he would appear twice, once with 25.5 and once with 20.0 hours.
        abschnitt(1, vorjahr, 20.0);
        abschnitt(2, sja, QVariant());
        const int a3 = abschnitt(3, sja, 25.5);
        abschnitt(5, sja, 25.5);
        abschnitt(6, sja, 12.0);
        abschnitt(7, sja, 10.0);

        // Both periods of teacher 2 include today. The row inserted first carries function 2, the
        // next one function 1, and SCHULLEITUNG is expected to be 2.
        leitung(2, 2, heute.addYears(-2), heute.addYears(2));
        leitung(2, 1, heute.addYears(-1), heute.addYears(1));
        // The end date is today itself, which marks the limit: the export is expected to treat
        // this period as over.
        leitung(6, 1, heute.addYears(-3), heute);
        leitung(7, 3, heute.addDays(-1), heute.addDays(1));
        leitung(1, 1, heute.addYears(-5), QVariant());

        // Teachers 3 (hidden) and 5 (not for the statistics) must drop out. Teacher 4 must stay
        // although SDB_LEHRER does not list him: the licence tables do not ask for a record of the
        // section.
        for (int l : {1, 3, 4, 5})
            fx().insert(QStringLiteral("LehrerLehramt"), {"Lehrer_ID", "LehramtKrz", "LehramtAnerkennungKrz"},
                        {l, QStringLiteral("GY"), QStringLiteral("1")});
        fx().insert(QStringLiteral("LehrerLehramtFachr"),
                    {"Lehrer_ID", "LehramtKrz", "FachrKrz", "FachrAnerkennungKrz"},
                    {4, QStringLiteral("GY"), QStringLiteral("01"), QStringLiteral("1")});
        // Teacher 1's recognition "1" is the value that depends on the school form: it stays "1"
        // under GY and becomes "*" under BK. Teacher 3 is hidden and must not appear.
        for (const auto &[l, anerkennung] : {std::pair{1, "1"}, std::pair{4, "2"}, std::pair{3, "1"}})
            fx().insert(QStringLiteral("LehrerLehramtLehrbef"),
                        {"Lehrer_ID", "LehramtKrz", "LehrbefKrz", "LehrbefAnerkennungKrz"},
                        {l, QStringLiteral("GY"), QStringLiteral("D"), QString::fromLatin1(anerkennung)});
        fx().insert(QStringLiteral("LehrerMehrleistung"),
                    {"Lehrer_ID", "Abschnitt_ID", "MehrleistungsgrundKrz", "MehrleistungStd"},
                    {1, a1, QStringLiteral("M1"), 2.5});
        fx().insert(QStringLiteral("LehrerEntlastung"),
                    {"Lehrer_ID", "Abschnitt_ID", "EntlastungsgrundKrz", "EntlastungStd"},
                    {1, a1, QStringLiteral("E1"), 1.0});
        // The only row of this table belongs to the hidden teacher, so
        // SDB_NICHTUNTERRICHTLICHETAETIGKEIT has to stay empty.
        fx().insert(QStringLiteral("LehrerAnrechnung"),
                    {"Lehrer_ID", "Abschnitt_ID", "AnrechnungsgrundKrz", "AnrechnungStd"},
                    {3, a3, QStringLiteral("A1"), 3.0});

        // Courses in ID order: counted, teacher hours 0, hidden teacher, no teacher, course kind
        // numbered 99, unknown course kind, previous year.
        k1 = kurs(sja, 1, "AB", 3, 3.0);
        kurs(sja, 1, "GK", 3, 0.0);
        kurs(sja, 3, "GK", 3, 3.0);
        kurs(sja, QVariant(), "GK", 3, 3.0);
        k5 = kurs(sja, 2, "ZZ9", 2, 1.5);
        k6 = kurs(sja, 6, "QQ", 4, 4.0);
        kurs(vorjahr, 1, "GK", 3, 3.0);
        // The opposite of the second course: 0 hours for the students but 2.0 for the teacher. It
        // belongs in SDB_KURSE, while its additional teacher must be missing from SDB_KURSELEHRER.
        k8 = kurs(sja, 6, "AB", 0, 2.0);
        for (const auto &[k, l, anteil] :
             {std::tuple{k1, 2, 0.5}, std::tuple{k1, 3, 1.0}, std::tuple{k8, 2, 1.0}})
            fx().insert(QStringLiteral("KursLehrer"), {"Kurs_ID", "Lehrer_ID", "Anteil"}, {k, l, anteil});
    }

    // Runs one whole export in mode 7 and returns the path of the filled file. It returns a value,
    // so only EXPECT can be used here; after a failure the run goes on and the caller's
    // comparisons fail too.
    QString lauf(const QString &schulform)
    {
        EXPECT_TRUE(g_server->laden(schulform)) << g_server->fehler.toStdString();
        const QString datei = dir.filePath(schulform + QStringLiteral(".sqlite"));
        // QFile::copy does not overwrite an existing file, and it takes over the permissions of
        // its source. The old file therefore goes first, and the copy is made writable afterwards.
        QFile::remove(datei);
        EXPECT_TRUE(QFile::copy(statistiktest::vorlageImBau(), datei));
        QFile::setPermissions(datei, QFile::ReadOwner | QFile::WriteOwner);
        db::Connection sdb;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = datei;
        EXPECT_TRUE(sdb.open(p));
        // The question about teachers without an abbreviation (teacher 7) is answered Yes.
        util::SetMessageDialogHandler([this](const QString &text, int, int knoepfe, int) {
            fragen << text;
            // The handler receives the buttons as a bit mask. A message that offers Yes gets Yes;
            // one without it gets its default answer.
            return (knoepfe & util::mbYes) ? int(util::mrYes) : util::DefaultMessageDialogResult(knoepfe);
        });
        TSDB_ExpOrt exp(&conn(), schulform, sja, 187240, &sdb);
        exp.ZahlenFrage = [](const QStringList &, bool, bool) -> std::optional<QString> {
            return QStringLiteral("7");
        };
        EXPECT_EQ(exp.ExpOrtieren(0), QStringLiteral("7"));
        // The handler captures the fixture, so it must be gone before the fixture is destroyed.
        util::SetMessageDialogHandler({});
        // Two separate channels: Abbruchgrund tells why a run ended early, MSGLst lists rows the
        // file refused while the run went on. Both have to be empty.
        EXPECT_TRUE(exp.Abbruchgrund.isEmpty()) << exp.Abbruchgrund.toStdString();
        EXPECT_TRUE(exp.MSGLst.isEmpty()) << exp.MSGLst.join(QLatin1Char('\n')).toStdString();
        return datei;
    }

    static inline bool s_eigeneKataloge = false;
    QTemporaryDir dir;
    // The course IDs come from the database, so the expected rows are put together with them at
    // run time.
    int sja = 0, vorjahr = 0, k1 = 0, k5 = 0, k6 = 0, k8 = 0;
    QStringList fragen;
};

TEST_P(StatistikLehrerTest, TeacherTablesCountTheVisibleStatisticsTeachers)
{
    const QString datei = lauf(QStringLiteral("GY"));
    // Fatal, because the next line reads the first element. The one teacher in the question is
    // number 7, the only one inserted with a null LIDKrz.
    ASSERT_EQ(fragen.size(), 1);
    EXPECT_TRUE(fragen.first().startsWith(QStringLiteral("Es wurden 1 Lehrkräfte ohne Statistik-Kürzel")));
    // 3 hidden, 4 without a record of the section, 5 not for the statistics; management: 2 by its
    // first row, 6 ended today, 7 another function, 1 without an end.
    EXPECT_EQ(
        sqlite3Lesen(
            datei, QStringLiteral("select ID, NACHNAME, VORNAME, KUERZEL, LIDKRZ, GEBURTSDATUM, GESCHLECHT, "
                                  "SERIENNR, STAATSANGEHOERIGKEIT, RECHTSVERHAELTNIS, BESCHAEFTIGUNGSART, "
                                  "EINSATZSTATUS, Statistik, typeof(PFLICHTSTDSOLL), PFLICHTSTDSOLL, "
                                  "ZUGANGSDATUM, ZUGANGSGRUND, ABGANGSDATUM, ABGANGSGRUND, SCHULLEITUNG, "
                                  "STAMMSCHUL_NR, typeof(SCHUL_NR), SCHUL_NR from SDB_LEHRER")),
        (QStringList{QStringLiteral("1|O'Brien-Müller|Jörg|OBM|OBMU|04.03.1970|3|AB12C|000|B|V|A|1|real|25.5|"
                                    "01.08.2010|2|None|None|None|187240|text|187240"),
                     QStringLiteral("2|Lehrer ZWE|None|ZWE|ZWEI|None|None|None|None|B|V|A|1|null|None|None|"
                                    "None|None|None|2|187240|text|187240"),
                     QStringLiteral("6|Lehrer HEU|None|HEU|HEUT|None|None|None|None|B|V|A|1|real|12.0|None|"
                                    "None|None|None|None|187240|text|187240"),
                     QStringLiteral("7|Lehrer AND|None|AND|None|None|None|None|None|B|V|A|1|real|10.0|None|"
                                    "None|None|None|None|187240|text|187240")}));
    EXPECT_EQ(sqlite3Lesen(
                  datei, QStringLiteral("select LEHRER_ID, LEHRAMTKRZ, LEHRAMTANERKENNUNGKRZ, SCHUL_NR from "
                                        "SDB_LEHRERLEHRAMT order by LEHRER_ID")),
              (QStringList{QStringLiteral("1|GY|1|187240"), QStringLiteral("4|GY|1|187240")}));
    // The licence is stored as GY but expected as "*" in both tables that hang below it; only
    // SDB_LEHRERLEHRAMT keeps the abbreviation.
    EXPECT_EQ(
        sqlite3Lesen(datei, QStringLiteral("select LEHRER_ID, LEHRAMTKRZ, FACHRKRZ, FACHRANERKENNUNGKRZ from "
                                           "SDB_LEHRERLEHRAMTFACHR")),
        QStringList{QStringLiteral("4|*|01|1")});
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral(
                                      "select LEHRER_ID, LEHRAMTKRZ, LEHRBEFKRZ, LEHRBEFANERKENNUNGKRZ from "
                                      "SDB_LEHRERLEHRAMTLEHRBEF order by LEHRER_ID")),
              (QStringList{QStringLiteral("1|*|D|1"), QStringLiteral("4|*|D|2")}));
    EXPECT_EQ(
        sqlite3Lesen(datei,
                     QStringLiteral("select LEHRER_ID, MEHRLEISTUNGSGRUNDKRZ, MEHRLEISTUNGSTD, SCHUL_NR from "
                                    "SDB_LEHRERMEHRLEISTUNG")),
        QStringList{QStringLiteral("1|M1|2.5|187240")});
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select LEHRER_ID, ENTLASTUNGSGRUNDKRZ, ENTLASTUNGSTD from "
                                                 "SDB_LEHRERMINDERLEISTUNG")),
              QStringList{QStringLiteral("1|E1|1.0")});
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select count(*) from SDB_NICHTUNTERRICHTLICHETAETIGKEIT")),
              QStringList{QStringLiteral("0")});
}

TEST_P(StatistikLehrerTest, SchoolFormRulesOfRecognitionAndCourseKinds)
{
    struct Fall
    {
        const char *schulform;
        const char *anerkennung; // of teacher 1's licence
        const char *kursart99;   // KURSARTALLG of the course numbered 99
    };
    // Both runs use the same database, whose school row says GY throughout. Any difference between
    // the files therefore comes from the school form passed to laden() and TSDB_ExpOrt.
    for (const Fall &f : {Fall{"GY", "1", "99"}, Fall{"BK", "*", "None"}}) {
        SCOPED_TRACE(f.schulform);
        const QString datei = lauf(QString::fromLatin1(f.schulform));
        EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral(
                                          "select LEHRBEFANERKENNUNGKRZ from SDB_LEHRERLEHRAMTLEHRBEF where "
                                          "LEHRER_ID=1")),
                  QStringList{QString::fromLatin1(f.anerkennung)});
        // Teacher hours 0, the hidden teacher, no teacher and the previous year are left out, hours
        // for students 0 are not asked; the course kind "AB" is found by its prefix, "QQ" not at all.
        EXPECT_EQ(sqlite3Lesen(datei,
                               QStringLiteral("select ID, KURSNAME, FACH_ID, KURSARTALLG, typeof(WOCHENSTD), "
                                              "WOCHENSTD, WOCHENSTDKL, LEHRER_ID, LEHRERKRZ, SCHUL_NR from "
                                              "SDB_KURSE")),
                  (QStringList{QStringLiteral("%1|K-AB|17|17|integer|3|3.0|1|OBM|187240").arg(k1),
                               QStringLiteral("%1|K-ZZ9|17|%2|integer|2|1.5|2|ZWE|187240")
                                   .arg(k5)
                                   .arg(QString::fromLatin1(f.kursart99)),
                               QStringLiteral("%1|K-QQ|17|None|integer|4|4.0|6|HEU|187240").arg(k6),
                               QStringLiteral("%1|K-AB|17|17|integer|0|2.0|6|HEU|187240").arg(k8)}));
        // The hidden teacher and the course without hours for students (though with the teacher's
        // hours) are left out.
        EXPECT_EQ(
            sqlite3Lesen(datei,
                         QStringLiteral("select KURS_ID, LEHRER_ID, ANTEIL, SCHUL_NR from SDB_KURSELEHRER")),
            QStringList{QStringLiteral("%1|2|0.5|187240").arg(k1)});
    }
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, StatistikLehrerTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// The command line takes its catalogues from ovrak-server; the password never shows.
class StatistikLehrerBefehlTest : public StatistikLehrerTest
{
};

TEST_P(StatistikLehrerBefehlTest, CommandLineFetchesTheCataloguesFromTheServer)
{
    QTemporaryDir exe;
    util::SetExeDirOverride(exe.path());
    // QFile::copy does not create directories, so the folder for the template has to exist before
    // the copy.
    ASSERT_TRUE(QDir().mkpath(exe.filePath(QStringLiteral("Vorlagen"))));
    ASSERT_TRUE(QFile::copy(statistiktest::vorlageImBau(),
                            exe.filePath(QStringLiteral("Vorlagen/StatistikDB.sqlite"))));
    const QString kennwort = dir.filePath(QStringLiteral("kennwort.txt"));
    {
        // The block closes the file, so its content is on disk before the command line reads it.
        // The line break after the password must not count as part of it, or the first case could
        // not log in.
        QFile f(kennwort);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(g_server->server.rootPassword().toUtf8() + "\n");
    }
    struct Fall
    {
        const char *name;
        QStringList quelle;
        int rc;
        const char *zugangsgrund; // of teacher 1, empty when nothing is written
    };
    // Holds everything except the password. The first case adds the password file; the second uses
    // the list as it is and has to end with 1.
    const QStringList server{QStringLiteral("--server"),   g_server->url(),
                             QStringLiteral("--schema"),   kRootSchema,
                             QStringLiteral("--ca-datei"), g_server->server.server().certificateFile(),
                             QStringLiteral("--benutzer"), QStringLiteral("root")};
    const Fall faelle[] = {
        {"server", server + QStringList{QStringLiteral("--kennwort-datei"), kennwort}, 0, "2"},
        {"server refuses the password", server, 1, ""},
        {"catalogue documents",
         {QStringLiteral("--kataloge"), QStringLiteral(TESSIL_SOURCE_DIR "/server/catalogues")},
         0,
         "2"},
    };
    int nr = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Each case gets a directory of its own that does not exist yet. The command line has to
        // create it, and a file from an earlier case cannot pass for a new one.
        const QString ziel = dir.filePath(QStringLiteral("cli%1/StatistikDB.sqlite").arg(++nr));
        QString aus, err;
        QTextStream a(&aus), e(&err);
        // Cleared for each case, so that a value set in the surrounding environment cannot
        // influence the case without a password file.
        qunsetenv("TESSIL_KENNWORT");
        const int rc = ExportProgramm(QStringList{QStringLiteral("--db"), conn().params().database,
                                                  QStringLiteral("statistik"), QStringLiteral("--modi"),
                                                  QStringLiteral("7"), QStringLiteral("--datei"), ziel} +
                                          f.quelle,
                                      a, e);
        a.flush();
        e.flush();
        EXPECT_EQ(rc, f.rc) << err.toStdString();
        // Checked before the branch on the return code, so it covers the error messages of the
        // refused login as well as the normal output.
        EXPECT_FALSE((aus + err).contains(g_server->server.rootPassword()));
        if (f.rc != 0) {
            EXPECT_TRUE(err.contains(QStringLiteral("Verwaltungsserver"))) << err.toStdString();
            EXPECT_FALSE(QFile::exists(ziel));
            continue;
        }
        EXPECT_EQ(sqlite3Lesen(ziel, QStringLiteral("select ZUGANGSGRUND from SDB_LEHRER where ID=1")),
                  QStringList{QString::fromLatin1(f.zugangsgrund)});
        // The course is stored with the kind "AB". Only the course catalogue turns that into 17,
        // so this shows that the catalogues arrived by either route.
        EXPECT_EQ(sqlite3Lesen(ziel, QStringLiteral("select KURSARTALLG from SDB_KURSE where ID=%1").arg(k1)),
                  QStringList{QStringLiteral("17")});
    }
    util::SetExeDirOverride(QString());
}

// SQLite only: the option --db is given the database name from the connection parameters, which is
// a file path for this backend.
INSTANTIATE_TEST_SUITE_P(Datei, StatistikLehrerBefehlTest, testing::Values(dbtest::Backend::SQLite),
                         dbtest::backendName);

} // namespace statistiklehrertest
