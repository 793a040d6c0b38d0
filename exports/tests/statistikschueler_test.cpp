// The student tables of the statistics export over a real school database (SQLite file and
// MariaDB), with the catalogues the value rules need loaded from ovrak-server over HTTPS. The
// statistics file is read back with python3's sqlite3 module.

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"
#include "exports/statistics/sdbexport.h"
#include "exports/tests/statistiklesen.h"
#include "masterdata/tests/termfixtures.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

// Named: the unity build puts this file beside the other statistics tests.
namespace statistikschueler_test {

using statistiktest::sqlite3Lesen;

// Cancels the run where the window would: at the n-th handling of events.
class Abbrecher : public TSDBFortschritt
{
public:
    // Set by lauf() once the export exists, because the canceller is built before it. It points to
    // a local of lauf(), so it holds good only while that run lasts.
    TSDB_ExpOrt *exp = nullptr;
    // The number of calls until the cancel, counted down by Ereignisse(). 0, the default, means
    // that the run is not cancelled; with 2 the first call leaves 1 and the second reaches 0 and
    // cancels.
    int nachEreignissen = 0;
    void Ereignisse() override
    {
        // The test for > 0 comes first, so a counter that has reached 0 is not decremented further
        // and AbOrt() is called once, not again at later events.
        if (nachEreignissen > 0 && --nachEreignissen == 0)
            exp->AbOrt();
    }
    // Ignored here: lauf() takes the messages from MSGLst of the export instead.
    void Fehlerliste(const QStringList &) override {}
};

// Fixture for the student step. The suite starts one server and fills the global rest::DM_REST
// with catalogues; each test then writes its own school into the database of its backend, exports
// it with lauf() and compares the statistics file through zeile() or sqlite3Lesen(). The helpers
// schueler() and abschnittSetzen() are tied together by the map abschnitte, and lauf() leaves its
// results in datei, fehler and version.
class StatistikSchuelerTest : public termfix::TermDbTest
{
protected:
    // The four catalogues of the student step, from the administration server, once.
    static void SetUpTestSuite()
    {
        // Failures in here are kept in s_fehler instead of being asserted. SetUp() checks that
        // text, so each test fails with the cause and does not run on with empty catalogues.
        s_server = std::make_unique<::test::TestServer>();
        QString fehler;
        if (!s_server->start(&fehler)) {
            s_fehler = fehler;
            return;
        }
        // The schema has to exist before the handler below asks for catalogues, since FSchema
        // names it in the requests.
        auto res = s_server->rootClient()->Post("/api/schema/root/create/statistikschule",
                                                R"({"user":"schule_db","password":"Db-Kennwort 1"})",
                                                "application/json");
        // The result is tested before its status, because a request that got no answer leaves
        // nothing to dereference.
        if (!res || res->status != 200) {
            s_fehler = QStringLiteral("Schema nicht angelegt");
            return;
        }
        rest::TTessilRESTHandler handler;
        // The server runs on this machine with its own certificate file, so that file is
        // registered before the first HTTPS request; otherwise the certificate could not be
        // verified.
        handler.AddTrustedCaFile(s_server->server().certificateFile());
        handler.FServer = QStringLiteral("127.0.0.1:%1").arg(s_server->server().port());
        handler.FSchema = QStringLiteral("statistikschule");
        handler.SetUserData(QStringLiteral("root"), s_server->rootPassword());
        handler.FEigeneSchulform = QStringLiteral("GY");
        handler.FAktSchuljahr = 2024;
        // The old data module is released before a new one is made, so no table filled by an
        // earlier suite remains. The reference dm is taken only afterwards, as CreateDM_REST()
        // sets the pointer anew.
        rest::FreeDM_REST();
        rest::CreateDM_REST();
        rest::TDM_REST &dm = *rest::DM_REST;
        // The chain stops at the first catalogue that fails, and the four share one message. The
        // handler is a local, while the filled tables stay in rest::DM_REST for the tests and for
        // the exports they run.
        if (!handler.ASDAllgMerkmaleHolen(*dm.mtblAllgMerkmale, QStringLiteral("GY")) ||
            !handler.KatalogdatenHolen(QStringLiteral("ZulaessigeKursart"), *dm.mtblASDZulKursarten,
                                       rest::hoZulaessig | rest::hoKursart) ||
            !handler.ASDHerkunftsartenHolen(*dm.mtblASDHerkunftsarten) ||
            !handler.VersetzungsvermerkeHolen(*dm.mtblVersVermerke, QStringLiteral("GY")))
            s_fehler = QStringLiteral("Kataloge nicht geladen");
    }
    static void TearDownTestSuite()
    {
        // The catalogues are global and shared by the tests of the suite, so they are released
        // here and not after each test.
        rest::FreeDM_REST();
        s_server.reset();
        termfix::TermDbTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        // Checked before the base class sets up its database, so a failed catalogue load is
        // reported without any further work.
        ASSERT_TRUE(s_fehler.isEmpty()) << s_fehler.toStdString();
        termfix::TermDbTest::SetUp();
        // A skip or a fatal failure in the base class only returns from its own SetUp(). Without
        // this check the code below would go on and use a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests compare whole counts and single lookups, so rows already present in these
        // tables would change the results. They are emptied before the fixture adds its own
        // school, sub-sites and grades.
        for (const char *t : {"EigeneSchule_Merkmale", "EigeneSchule_Teilstandorte", "EigeneSchule_Faecher",
                              "K_Ort", "K_Schule", "K_Religion", "K_Foerderschwerpunkt", "SchuelerMerkmale",
                              "SchuelerAbitur", "SchuelerAbiFaecher", "Schueler_AllgAdr", "K_AllgAdresse"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
        // The exports run for sja, the first section of 2024. The two sections of 2023 hold the
        // leavers and the previous-year records; vorjahr2 is the one directly before sja.
        vorjahr1 = fx().term(2023, 1);
        vorjahr2 = fx().term(2023, 2);
        sja = fx().term(2024, 1);
        // The school number is the same one that lauf() hands to the export, and the statistics
        // rows are expected to carry it as SCHUL_NR.
        fx().insert(QStringLiteral("EigeneSchule"), {"SchulNr", "SchulformKrz", "Schuljahresabschnitts_ID"},
                    {QStringLiteral("187240"), QStringLiteral("GY"), sja});
        // Two sub-sites make the difference visible: a class without AdrMerkmal is expected at A,
        // while B is marked as having no classes unless a class names it.
        for (const char *ts : {"A", "B"})
            fx().insert(QStringLiteral("EigeneSchule_Teilstandorte"), {"AdrMerkmal", "Ort"},
                        {QString::fromLatin1(ts), QStringLiteral("Kelvstadt")});
        // The two grades lie in different stages. 05 is the usual grade of the students here; 02
        // serves as an earlier record that must not win and as the primary grade for the E values.
        jg05 =
            fx().insert(QStringLiteral("EigeneSchule_Jahrgaenge"), {"InternKrz", "ASDJahrgang", "SekStufe"},
                        {QStringLiteral("05"), QStringLiteral("05"), QStringLiteral("SI")});
        jg02 =
            fx().insert(QStringLiteral("EigeneSchule_Jahrgaenge"), {"InternKrz", "ASDJahrgang", "SekStufe"},
                        {QStringLiteral("02"), QStringLiteral("02"), QStringLiteral("Pr")});
    }

    // Pass the full ASDKlasse key, as the export shortens it itself: "05A1" is expected as "05A"
    // at a GY, while a BK keeps "A01ELE" whole. An empty QVariant as adrMerkmal stores NULL.
    int klasse(const QString &name, const QString &asd, const QVariant &adrMerkmal, int term)
    {
        return fx().insert(QStringLiteral("Klassen"),
                           {"Klasse", "ASDKlasse", "AdrMerkmal", "Schuljahresabschnitts_ID"},
                           {name, asd, adrMerkmal, term});
    }
    // A student with a main record of the term; more columns of Schueler by name.
    int schueler(const QString &name, int term, int status, const QVariantMap &spalten = {},
                 int klassenId = 0, int jahrgangId = 0)
    {
        // The row is created with name, term and status first and the further columns follow as
        // single updates, so a test names only the columns its case is about.
        const int id = fx().schueler(name, term, QString(), 0, status);
        // A column name cannot be bound as a parameter, so the key goes into the SQL text and only
        // the value is bound. EXPECT is used because ASSERT needs a function returning void, and
        // this one returns the ID.
        for (auto it = spalten.begin(); it != spalten.end(); ++it)
            EXPECT_TRUE(conn().execute(QStringLiteral("update Schueler set %1=? where ID=?").arg(it.key()),
                                       {it.value(), id}))
                << it.key().toStdString() << conn().lastErrorText().toStdString();
        // Remembers the section under the student's ID for abschnittSetzen() and for performance
        // rows, which hang on the section and not on the student. Further sections that a test
        // inserts directly are not recorded here.
        abschnitte[id] = fx().section({id, term, klassenId, jahrgangId});
        return id;
    }
    // Changes the section made by schueler(). For a student unknown to abschnitte the lookup gives
    // 0, the update then meets no row and still succeeds, so the ID must come from schueler().
    void abschnittSetzen(int schuelerId, const QString &spalte, const QVariant &wert)
    {
        ASSERT_TRUE(conn().execute(
            QStringLiteral("update SchuelerLernabschnittsdaten set %1=? where ID=?").arg(spalte),
            {wert, abschnitte.value(schuelerId)}));
    }
    // An empty QVariant as land stores NULL, the case in which the export is expected to write
    // "KV" as WOHNORTLAND.
    int ort(const QString &plz, const QString &name, const QVariant &land)
    {
        return fx().insert(QStringLiteral("K_Ort"), {"PLZ", "Bezeichnung", "Land"}, {plz, name, land});
    }
    // An empty QVariant leaves that end of the period open. Both ends count as inside: a period
    // from today to today is expected to be in force, one that ended yesterday is not.
    void merkmal(int schuelerId, const char *kurz, const QVariant &von, const QVariant &bis)
    {
        fx().insert(QStringLiteral("SchuelerMerkmale"), {"Schueler_ID", "Kurztext", "DatumVon", "DatumBis"},
                    {schuelerId, QString::fromUtf8(kurz), von, bis});
    }

    // Runs one export of the school into a new copy of the template and returns what ExpOrtieren()
    // returned: the chosen modes after a full run, an empty string after a cancel. File path,
    // messages and program version stay in the fixture for the checks that follow, so they belong
    // to the latest run.
    QString lauf(const QString &name, const QString &schulform, const QString &modi = QStringLiteral("21;20"),
                 TSDBFortschritt *fortschritt = nullptr, bool hatSII = false)
    {
        datei = dir.filePath(name);
        // QFile::copy() does not overwrite an existing file, and some tests use the same name for
        // several runs. Without the removal the second copy would fail and the rows of the run
        // before would still be there.
        QFile::remove(datei);
        EXPECT_TRUE(
            QFile::copy(QStringLiteral(TESSIL_BINARY_DIR "/exports/Vorlagen/StatistikDB.sqlite"), datei));
        // The copy takes over the permissions of the template. If that is read-only in the build
        // directory, SQLite could not write to the copy, so the owner gets write access before the
        // file is opened.
        QFile::setPermissions(datei, QFile::ReadOwner | QFile::WriteOwner);
        // Declared before the export, which keeps a pointer to it: locals are destroyed in reverse
        // order, so the export goes first. The connection ends with this function, before a test
        // reads the file from python3.
        db::Connection sdb;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = datei;
        EXPECT_TRUE(sdb.open(p));
        TSDB_ExpOrt exp(&conn(), schulform, sja, 187240, &sdb);
        exp.ModulVersion = QStringLiteral("Modul 1.0");
        exp.HatSII = hatSII;
        exp.Fortschritt = fortschritt;
        // A dynamic_cast of a null pointer gives null, so runs without a progress object skip
        // this. Only the canceller needs the way back to the export.
        if (auto *a = dynamic_cast<Abbrecher *>(fortschritt))
            a->exp = &exp;
        // Answers the question for the modes in place of a user. The lambda refers to modi, which
        // is fine as ExpOrtieren() asks within this call. With "21" alone
        // SDB_SCHUELERLEISTUNGSDATEN stays empty, with "21;20" it is filled.
        exp.ZahlenFrage = [&](const QStringList &, bool, bool) -> std::optional<QString> { return modi; };
        const QString ergebnis = exp.ExpOrtieren(0);
        // Checked after cancelled runs too: a cancel through AbOrt() shows in the empty return
        // value and leaves no reason here.
        EXPECT_TRUE(exp.Abbruchgrund.isEmpty()) << exp.Abbruchgrund.toStdString();
        // Copied out now, because the export is gone when this function returns.
        fehler = exp.MSGLst;
        version = exp.ProgrammVersion;
        return ergebnis;
    }
    // Gives the chosen columns of one student or subject row of the last run, joined by "|". No
    // matching row gives an empty string, which is how the tests check that a row was left out;
    // several matching rows would show up with "/" between them.
    QString zeile(int id, const QString &spalten, const char *tabelle = "SDB_SCHUELER",
                  const char *idSpalte = "ID")
    {
        return sqlite3Lesen(datei, QStringLiteral("select %1 from %2 where %3=%4")
                                  .arg(spalten, QString::fromLatin1(tabelle), QString::fromLatin1(idSpalte))
                                  .arg(id))
            .join(QLatin1Char('/'));
    }

    // Static members, as they are set in SetUpTestSuite() and must outlast the single fixture
    // objects.
    static inline std::unique_ptr<::test::TestServer> s_server;
    static inline QString s_fehler;
    QTemporaryDir dir;
    QString datei, version;
    QStringList fehler;
    // Student ID to the ID of the section that schueler() made for it.
    QHash<int, int> abschnitte;
    int vorjahr1 = 0, vorjahr2 = 0, sja = 0, jg05 = 0, jg02 = 0;
};

// One run over five students, each built so that a rule could go either way, followed by a table
// of expected columns. The dates of the SchuelerMerkmale are relative to today, while admission
// and leaving dates are fixed against the school year of sja.
TEST_P(StatistikSchuelerTest, ValueRulesOfTheStudentRow)
{
    const QDate heute = QDate::currentDate();
    const int kA = klasse(QStringLiteral("5a"), QStringLiteral("05A1"), QVariant(), sja);
    // The postcode holds a blank that the export has to drop: "D-12 345" becomes "D-12345". With
    // BY the place itself is replaced too, so "Würzburg" is expected as "Bayern".
    const int by = ort(QStringLiteral("D-12 345"), QStringLiteral("Würzburg"), QStringLiteral("BY"));
    const int ohneLand = ort(QStringLiteral("34517"), QStringLiteral("Lindenau"), QVariant());
    const int nl = ort(QStringLiteral("5911"), QStringLiteral("Venlo"), QStringLiteral("NL"));
    const int pe = fx().insert(QStringLiteral("K_Foerderschwerpunkt"), {"Bezeichnung", "StatistikKrz"},
                               {QStringLiteral("Emotional"), QStringLiteral("PE")});
    // Maps the number stored with the student to the one for the statistics: LSSchulNr "123456" is
    // expected as LSSCHULNR "654321".
    fx().insert(QStringLiteral("K_Schule"), {"SchulNr", "Schulnr_SIM"},
                {QStringLiteral("123456"), QStringLiteral("654321")});
    // Kuerzel and LIDKrz differ on purpose. The class teacher is expected as "MUEL", which shows
    // that KLASSENLEHRER is taken from LIDKrz.
    const int lehrer = fx().insert(
        QStringLiteral("K_Lehrer"), {"Kuerzel", "LIDKrz", "Statistik", "Sichtbar"},
        {QStringLiteral("MÜL"), QStringLiteral("MUEL"), QStringLiteral("+"), QStringLiteral("+")});
    fx().insert(QStringLiteral("KlassenLehrer"), {"Klassen_ID", "Lehrer_ID", "Reihenfolge"}, {kA, lehrer, 1});

    // Admitted on 1 August: the school before. Two-character year, nationality "000" by the second one.
    const int neu = schueler(QStringLiteral("O'Brien"), sja, 2,
                             {{"Vorname", QStringLiteral("Jürgen")},
                              {"Einschulungsjahr", 24},
                              {"JahrWechsel_SI", 201},
                              {"StaatKrz", QStringLiteral("123")},
                              {"StaatKrz2", QStringLiteral("000")},
                              {"Ort_ID", by},
                              {"Aussiedler", QStringLiteral("+")},
                              {"Strassenname", QStringLiteral("Straße der sehr langen Namen am Kelvuf")},
                              {"HausNr", QStringLiteral("12a")},
                              {"Aufnahmedatum", QDate(2024, 8, 1)},
                              {"LSSchulNr", QStringLiteral("123456")},
                              {"LSSchulformSIM", QStringLiteral("A01")},
                              {"LSVersetzung", QStringLiteral("2")},
                              {"Religionsanmeldung", QDate(2024, 9, 1)}},
                             kA, jg05);
    // Stored as "PE" and expected as "PF" in the current record. The previous-year record of the
    // student "Alt" uses the same focus and keeps "PE", so the replacement must not reach the VO
    // columns.
    abschnittSetzen(neu, QStringLiteral("Foerderschwerpunkt_ID"), pe);
    abschnittSetzen(neu, QStringLiteral("RefPaed"), QStringLiteral("M"));
    // Three periods for one day: the first ended yesterday and gives 0, the second is open at both
    // ends and gives 1, the third covers only today and gives 1. With the last two in force,
    // BETREUUNG is expected as "9", the value of 13+.
    merkmal(neu, "Bus", QDate(2024, 8, 1), heute.addDays(-1));
    merkmal(neu, "13+", QVariant(), QVariant());
    merkmal(neu, "8BIS1", heute, heute);

    // Admitted on 31 July: the records of the previous year, the later section first.
    const int alt = schueler(QStringLiteral("Alt"), sja, 2,
                             {{"StaatKrz", QStringLiteral("123")},
                              {"Ort_ID", ohneLand},
                              {"Aufnahmedatum", QDate(2024, 7, 31)},
                              {"LSSchulNr", QStringLiteral("123456")}},
                             kA, jg05);
    // Both sections of the previous year get a record with different grades, so the result tells
    // which one was read: VOJAHRGANG "05" and VOKLASSE "05A" can come only from the second.
    const int v1 = fx().section({alt, vorjahr1, 0, jg02});
    const int v2 = fx().section({alt, vorjahr2, kA, jg05});
    // VersetzungKrz and OrgFormKrz carry the same mark, "N" for the first section and "V" for the
    // second, so VOVERSETZUNG and VOORGFORM each show their source.
    for (const auto &[a, krz] : {std::pair{v1, "N"}, std::pair{v2, "V"}})
        ASSERT_TRUE(conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set VersetzungKrz=?, "
                                                  "Foerderschwerpunkt_ID=?, OrgFormKrz=? where ID=?"),
                                   {QString::fromLatin1(krz), pe, QString::fromLatin1(krz), a}));
    // Open at the start and ending tomorrow, so still in force today: the counterpart to the
    // ticket that ended yesterday.
    merkmal(alt, "Bus", QVariant(), heute.addDays(1));

    // A leaver of the previous year: no record of this term.
    const int abgang = schueler(QStringLiteral("Abgang"), vorjahr2, 9,
                                {{"Entlassdatum", QDate(2024, 7, 15)}, {"Ort_ID", nl}}, kA, jg05);
    // The leaver has a class, a grade and a disability mark, yet KLASSE and AKTJAHRGANG are
    // expected as NULL and SCHWERSTBEHINDERUNG as "0". Setting them proves that the values are
    // left out because of the status and not because they are missing.
    abschnittSetzen(abgang, QStringLiteral("ASDSchulgliederung"), QStringLiteral("***"));
    abschnittSetzen(abgang, QStringLiteral("Schwerbehinderung"), QStringLiteral("+"));
    // External, not counted when deleted.
    const int extern_ =
        schueler(QStringLiteral("Extern"), sja, 6, {{"ExterneSchulNr", QStringLiteral("112233")}});
    // A fifth student who would count by term and status. Only the deletion mark keeps the row
    // out, hence the count of 4 below.
    schueler(QStringLiteral("Geloescht"), sja, 2, {{"Geloescht", QStringLiteral("+")}});

    EXPECT_EQ(lauf(QStringLiteral("werte.sqlite"), QStringLiteral("GY")), QStringLiteral("21;20"));
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select count(*) from SDB_SCHUELER")), QStringList{"4"});
    // The numbers 24 and 201 do not have four digits. Each gives one message, in this order, and
    // its column stays NULL, while the row of the student is still written.
    EXPECT_EQ(fehler, (QStringList{QStringLiteral("O'Brien, Jürgen: Falsches Einschulungsjahr (24)"),
                                   QStringLiteral("O'Brien, Jürgen: Falsches Jahr Wechsel SI (201)")}));

    // One check of the table: the trace name, the student, the columns to select and the values in
    // the same order, with "None" for NULL. The expected text is a QString since some entries
    // contain umlauts or IDs known only at run time.
    struct Fall
    {
        const char *name;
        int id;
        const char *spalten;
        QString erwartet;
    };
    // For "cut to 40": the street has 38 characters, so with a blank and "12a" it comes to 42, and
    // the cut leaves only the "1" of the house number. The two admission cases lie one day apart,
    // 31 July and 1 August, and fill either the VO or the LS columns; "Alt" has an LSSchulNr as
    // well, which must then stay out.
    const Fall faelle[] = {
        {"year checks leave the columns out", neu, "JAHRERSTEINSCHULUNG, JAHRWECHSEL_SI, AUSSIEDLER",
         "None|None|1"},
        {"123 with 000", neu, "STAATSANGEHOERIGKEIT, GEBURTSLANDVATER", "000|000"},
        {"123 alone", alt, "STAATSANGEHOERIGKEIT", "123"},
        {"BY and the PLZ filter", neu, "WOHNORTPLZ, WOHNORT, WOHNORTLAND", "D-12345|Bayern|BY"},
        {"no Land", alt, "WOHNORT, WOHNORTLAND", "Lindenau|KV"},
        {"NL as it is spelt", abgang, "WOHNORT, WOHNORTLAND", "NiederLande|NL"},
        {"cut to 40", neu, "STRASSEHAUSNR", QStringLiteral("Straße der sehr langen Namen am Kelvuf 1")},
        {"class, sub-site A, class teacher", neu,
         "KLASSE, ASDKLASSE, TEILSTANDORT, KLASSENLEHRER, KLASSENLEHRER_ID",
         QStringLiteral("5a|05A|A|MUEL|%1").arg(lehrer)},
        {"support focus PE as PF", neu, "FOERDERSCHWERPUNKT1, REFORMPAEDAGOGIK, AKTJAHRGANG", "PF|1|05"},
        {"Bus ended yesterday, 13+ before 8BIS1", neu,
         "TEILNAHMEBUSPROJEKT, TEILNAHMEDREIZEHNPLUS, TEILNAHMEACHTBISEINS, BETREUUNG, BEGEGNUNGMITSPRACHE",
         "0|1|1|9|0"},
        {"Bus until tomorrow", alt, "TEILNAHMEBUSPROJEKT, BETREUUNG", "1|None"},
        {"1 August: LS columns", neu,
         "LSSCHULNR, LSSCHULFORM, LSGLIEDERUNG, LSVERSETZUNG, VOJAHRGANG, AUFNAHMEDATUM",
         "654321|BK|A01|2|None|01.08.2024"},
        {"31 July: VO columns of the later section", alt,
         "LSSCHULNR, VOJAHRGANG, VOVERSETZUNG, VOKLASSE, VOORGFORM, VOFOERDERSCHWERP, VOSCHWERSTBEH",
         "None|05|V|05A|V|PE|0"},
        {"re-registration only after a deregistration", neu, "RELIABMELDUNG, RELIANMELDUNG", "None|None"},
        {"the leaver", abgang,
         "STATUS, GLIEDERUNG, KLASSE, AKTJAHRGANG, SCHWERSTBEHINDERUNG, REFORMPAEDAGOGIK, KLASSENLEHRER, "
         "ENTLASSDATUM",
         "9|***|None|None|0|0|None|15.07.2024"},
        {"external", extern_, "STATUS, STAMMSCHUL_NR, TEILNAHMEOGTS", "6|112233|0"},
        {"name and school number", neu, "typeof(ID), typeof(SCHUL_NR), SCHUL_NR, TESSILVERSION",
         QStringLiteral("integer|text|187240|") + version},
    };
    // EXPECT and not ASSERT, so one wrong rule does not hide the others; the trace names the case
    // that failed.
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(zeile(f.id, QString::fromLatin1(f.spalten)), f.erwartet);
    }
    // No subject rows for leavers, sub-site B without classes.
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral(
                                 "select ADRMERKMAL, KEINSCHULBETRIEB from SDB_TEILSTANDORTE order by 1")),
              (QStringList{"A|None", "B|1"}));
}

// One student with eight performance rows, each aimed at one rule for subject, kind, hours,
// teacher or course. The same data is exported three times: with both modes, with "21" alone and
// for another kind of school.
TEST_P(StatistikSchuelerTest, SubjectRowsCourseKindsAndLeadSubjects)
{
    // The lead subject of the next two. Rows of PX and VX are expected under its ID; a PX subject
    // without Leitfach_ID has nothing to stand in for it, and its row is left out.
    const int d = fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz", "StatistikKrz"},
                              {QStringLiteral("D"), QStringLiteral("D")});
    const int px =
        fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz", "StatistikKrz", "Leitfach_ID"},
                    {QStringLiteral("PXD"), QStringLiteral("PX"), d});
    const int vx =
        fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz", "StatistikKrz", "Leitfach_ID"},
                    {QStringLiteral("VXD"), QStringLiteral("VX"), d});
    const int pxOhne = fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz", "StatistikKrz"},
                                   {QStringLiteral("PXO"), QStringLiteral("PX")});
    const int stat = fx().insert(QStringLiteral("K_Lehrer"), {"Kuerzel", "Statistik", "Sichtbar"},
                                 {QStringLiteral("ST"), QStringLiteral("+"), QStringLiteral("+")});
    // Statistik "-" keeps this teacher out: the subject row is written, but with NULL as
    // FACHLEHRER_ID.
    const int nicht = fx().insert(QStringLiteral("K_Lehrer"), {"Kuerzel", "Statistik", "Sichtbar"},
                                  {QStringLiteral("NS"), QStringLiteral("-"), QStringLiteral("+")});
    // A course with WochenstdKL 0 drops its rows even when the student's own hours are above 0;
    // the course with 3 hours keeps them.
    const int kursLeer =
        fx().insert(QStringLiteral("Kurse"), {"KurzBez", "WochenstdKL"}, {QStringLiteral("K0"), 0});
    const int kurs =
        fx().insert(QStringLiteral("Kurse"), {"KurzBez", "WochenstdKL"}, {QStringLiteral("K3"), 3});
    const int s = schueler(QStringLiteral("Fachmann"), sja, 2);
    // One performance row and the output expected for it. A kurs of 0 and a null schulNr are
    // stored as NULL.
    struct Zeile
    {
        int fach;
        const char *kursart;
        int stunden;
        int kurs, lehrer;
        const char *schulNr;
        const char
            *erwartet; // FACH_ID|KURSART|KURSARTALLG|FACHLEHRER_ID|KURS_ID|EXTSCHULNR, "" when left out
    };
    // The letters D, ST and K and the words ending in ALLG are placeholders, filled in below when
    // the IDs are known. An unknown kind such as "XYZ" keeps its row and loses both kind columns,
    // whereas 0 hours remove the row. For PX and VX the kind is replaced as well, whatever was
    // stored: "GK" becomes "PJK", blanks become "VTF".
    const Zeile zeilen[] = {
        {d, "GK", 3, kurs, stat, nullptr, "D|GK|GKALLG|ST|K|None"},
        {d, "LK1", 5, 0, nicht, nullptr, "D|LK1|LK1ALLG|None|None|None"},
        {d, "XYZ", 2, 0, stat, "999999", "D|None|None|None|None|999999"},
        {d, "GK", 0, 0, stat, nullptr, ""},
        {d, "GK", 3, kursLeer, stat, nullptr, ""},
        {px, "GK", 2, 0, stat, nullptr, "D|PJK|78|ST|None|None"},
        {vx, "  ", 2, 0, stat, "187240", "D|VTF|77|ST|None|187240"},
        {pxOhne, "GK", 2, 0, stat, nullptr, ""},
    };
    // The general numbers are looked up in the loaded catalogue and not written down here, so the
    // test follows the data that the export itself uses.
    QString allgGK, allgLK1;
    for (int row = 0; row < rest::DM_REST->mtblASDZulKursarten->recordCount(); ++row) {
        const QString schl =
            rest::DM_REST->mtblASDZulKursarten
                ->rowValue(row, rest::DM_REST->mtblASDZulKursarten->fieldIndex(QStringLiteral("schluessel")))
                .toString();
        const QString nr =
            rest::DM_REST->mtblASDZulKursarten
                ->rowValue(row, rest::DM_REST->mtblASDZulKursarten->fieldIndex(QStringLiteral("nummer")))
                .toString();
        // The isEmpty() test keeps the first match; later keys with the same beginning do not
        // replace it.
        if (allgGK.isEmpty() && schl.startsWith(QLatin1String("GK")))
            allgGK = nr;
        if (allgLK1.isEmpty() && schl.startsWith(QLatin1String("LK1")))
            allgLK1 = nr;
    }
    // Without a number from the catalogue the expected texts would hold an empty column and the
    // comparison would say nothing about the rule.
    ASSERT_FALSE(allgGK.isEmpty());
    QList<int> ids;
    // Inserted in the order of the table, so ids[i] belongs to zeilen[i] in the checks below.
    for (const Zeile &z : zeilen)
        ids << fx().insert(
            QStringLiteral("SchuelerLeistungsdaten"),
            {"Abschnitt_ID", "Fach_ID", "Kursart", "Wochenstunden", "Kurs_ID", "Fachlehrer_ID", "SchulNr"},
            {abschnitte.value(s), z.fach, QString::fromLatin1(z.kursart), z.stunden,
             z.kurs ? QVariant(z.kurs) : QVariant(), z.lehrer,
             z.schulNr ? QVariant(QString::fromLatin1(z.schulNr)) : QVariant()});
    // A leaver's rows never count, nor do rows without performance data.
    EXPECT_EQ(lauf(QStringLiteral("faecher.sqlite"), QStringLiteral("GY")), QStringLiteral("21;20"));
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        QString e = QString::fromLatin1(zeilen[i].erwartet);
        // The order and the delimiters matter. GKALLG is replaced as a whole word while the kind
        // "GK" stays; K is matched with its bars so that the K in "GK" is not hit; D is anchored
        // to the start of the line. With d=1, stat=4 and kurs=9, "D|GK|GKALLG|ST|K|None" becomes
        // "1|GK|", the catalogue number, then "|4|9|None". An empty text stays empty and matches a
        // missing row.
        e.replace(QStringLiteral("GKALLG"), allgGK)
            .replace(QStringLiteral("LK1ALLG"), allgLK1)
            .replace(QStringLiteral("ST"), QString::number(stat))
            .replace(QStringLiteral("|K|"), QStringLiteral("|%1|").arg(kurs))
            .replace(QRegularExpression(QStringLiteral("^D\\|")), QStringLiteral("%1|").arg(d));
        EXPECT_EQ(zeile(ids[i],
                        QStringLiteral("FACH_ID, KURSART, KURSARTALLG, FACHLEHRER_ID, KURS_ID, EXTSCHULNR"),
                        "SDB_SCHUELERLEISTUNGSDATEN"),
                  e);
    }
    // One pair for all rows: SCHUL_NR is the own school even where the row names another school,
    // which goes to EXTSCHULNR.
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral(
                                 "select distinct SCHUELER_ID, SCHUL_NR from SDB_SCHUELERLEISTUNGSDATEN")),
              QStringList{QStringLiteral("%1|187240").arg(s)});
    // Without "20" among the modes the subject rows are not written, though the data is unchanged.
    lauf(QStringLiteral("sim.sqlite"), QStringLiteral("GY"), QStringLiteral("21"));
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select count(*) from SDB_SCHUELERLEISTUNGSDATEN")),
              QStringList{"0"});
    // At a Realschule the project course keeps its own subject and kind.
    lauf(QStringLiteral("r.sqlite"), QStringLiteral("R"));
    // Index 5 is the PX row with a lead subject, which the first run wrote as "PJK" under D.
    EXPECT_EQ(zeile(ids[5], QStringLiteral("FACH_ID, KURSART"), "SDB_SCHUELERLEISTUNGSDATEN"),
              QStringLiteral("%1|GK").arg(px));
}

// The same trainee is exported as BK, GY and G. The database hardly changes between the runs, so
// the differences come from the kind of school passed to lauf().
TEST_P(StatistikSchuelerTest, VocationalColumns)
{
    const int fk =
        fx().insert(QStringLiteral("EigeneSchule_Fachklassen"), {"FKS_AP_SIM"}, {QStringLiteral("10411")});
    // This class names sub-site B, which must then appear as TEILSTANDORT. Its key is expected
    // whole at the BK and as "A01" at the GY.
    const int kBK = klasse(QStringLiteral("BKA1"), QStringLiteral("A01ELE"), QStringLiteral("B"), sja);
    const int betriebsort = ort(QStringLiteral("97 070"), QStringLiteral("Würzburg"), QVariant());
    // Two employers with different street and Massnahmentraeger. The expected row has "Werkstr. 7"
    // and "1", so both values must come from the second address and none from this one.
    const int adr1 = fx().insert(
        QStringLiteral("K_AllgAdresse"),
        {"AllgAdrName1", "AllgAdrStrassenname", "AllgAdrHausNr", "AllgAdrOrt_ID", "Massnahmentraeger"},
        {QStringLiteral("Alt GmbH"), QStringLiteral("Alte Str."), QStringLiteral("1"), betriebsort,
         QStringLiteral("-")});
    const int adr2 = fx().insert(
        QStringLiteral("K_AllgAdresse"),
        {"AllgAdrName1", "AllgAdrStrassenname", "AllgAdrHausNr", "AllgAdrOrt_ID", "Massnahmentraeger"},
        {QStringLiteral("Neu GmbH"), QStringLiteral("Werkstr."), QStringLiteral("7"), betriebsort,
         QStringLiteral("+")});
    // EinschulungsartASD and BKAZVO behave in opposite ways: the BK run drops the first and writes
    // the second, the GY run does the reverse.
    const int azubi = schueler(QStringLiteral("Azubi"), sja, 2,
                               {{"BKAZVO", 1}, {"EinschulungsartASD", QStringLiteral("1")}}, kBK, jg05);
    abschnittSetzen(azubi, QStringLiteral("Fachklasse_ID"), fk);
    fx().insert(QStringLiteral("Schueler_AllgAdr"), {"Schueler_ID", "Adresse_ID", "Sortierung"},
                {azubi, adr1, 1});
    fx().insert(QStringLiteral("Schueler_AllgAdr"), {"Schueler_ID", "Adresse_ID", "Sortierung"},
                {azubi, adr2, 2});
    // Full-time pupils of kind "E" have no subject rows.
    const int d = fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz", "StatistikKrz"},
                              {QStringLiteral("D"), QStringLiteral("D")});
    abschnittSetzen(azubi, QStringLiteral("OrgFormKrz"), QStringLiteral("E"));
    // With 2 hours and a subject this row would count otherwise, so the 0 rows expected after the
    // BK run are due to the OrgFormKrz "E".
    fx().insert(QStringLiteral("SchuelerLeistungsdaten"), {"Abschnitt_ID", "Fach_ID", "Wochenstunden"},
                {abschnitte.value(azubi), d, 2});
    // A leaver keeps the FACHKLASSE, unlike KLASSE and AKTJAHRGANG, which are emptied for leavers.
    const int abgang = schueler(QStringLiteral("Abgang"), vorjahr2, 8, {}, 0, jg05);
    abschnittSetzen(abgang, QStringLiteral("Fachklasse_ID"), fk);

    lauf(QStringLiteral("bk.sqlite"), QStringLiteral("BK"));
    EXPECT_EQ(zeile(azubi, QStringLiteral(
                               "AUSBILDUNGSORTPLZ, AUSBILDUNGSORT, AUSBILDUNGSORTLAND, "
                               "AUSBILDUNGSSTRASSEHAUSNR, MASSNAHMENTRAEGER, FACHKLASSE, BKAZVO, ASDKLASSE, "
                               "TEILSTANDORT, EINSCHULUNGSART")),
              QStringLiteral("97070|Würzburg|KV|Werkstr. 7|1|10411|1|A01ELE|B|None"));
    EXPECT_EQ(zeile(abgang, QStringLiteral("FACHKLASSE")), QStringLiteral("10411"));
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select count(*) from SDB_SCHUELERLEISTUNGSDATEN")),
              QStringList{"0"});
    // Elsewhere none of these columns.
    lauf(QStringLiteral("gy.sqlite"), QStringLiteral("GY"));
    EXPECT_EQ(zeile(azubi, QStringLiteral("AUSBILDUNGSORT, FACHKLASSE, BKAZVO, ASDKLASSE, EINSCHULUNGSART")),
              QStringLiteral("None|None|None|A01|1"));
    // E1 to E3 at the primary school.
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set Jahrgang_ID=? where ID=?"),
                       {jg02, abschnitte.value(azubi)}));
    // The grade stays 02 and only EPJahre changes: 3 gives "E3" and 2 gives "E2". Each turn
    // exports again to the same file name, which lauf() replaces.
    for (const auto &[ep, erwartet] : {std::pair{3, "E3"}, std::pair{2, "E2"}}) {
        ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set EPJahre=? where ID=?"), {ep, azubi}));
        lauf(QStringLiteral("g.sqlite"), QStringLiteral("G"));
        EXPECT_EQ(zeile(azubi, QStringLiteral("AKTJAHRGANG")), QString::fromLatin1(erwartet));
    }
}

// One student per case. Each has the same four examination subjects, so the cases differ only in
// admission, result, grade and section.
TEST_P(StatistikSchuelerTest, AbiturOfThePreviousYear)
{
    // A braced list is evaluated from left to right, so f[0] to f[3] are D, M, E and GE; f[k - 1]
    // is the subject of AbiFach k.
    const int f[] = {
        fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz"}, {QStringLiteral("D")}),
        fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz"}, {QStringLiteral("M")}),
        fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz"}, {QStringLiteral("E")}),
        fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz"}, {QStringLiteral("GE")})};
    struct Fall
    {
        const char *zugelassen, *bestanden, *note;
        // 0 puts the student into the second section of the previous year, any other value into
        // the first.
        int term;
        const char *erwartet; // PRUEFUNGSSTATUS|ABITURNOTE|FACH1_ID..FACH4_ID ("" no row)
    };
    // The grade is stored with a comma and expected with a point, "2,3" as 2.3. It counts only
    // after a pass: the failed case has "4,1" stored and NULL expected. An unknown mark such as
    // "X" keeps the row and leaves just the status NULL.
    const Fall faelle[] = {
        {"+", "+", "2,3", 0, "1|2.3|F1|F2|F3|F4"},
        {"+", "-", "4,1", 0, "2|None|F1|F2|F3|F4"},
        {"-", nullptr, nullptr, 0, "3|None|F1|F2|F3|F4"},
        {"R", nullptr, nullptr, 0, "4|None|F1|F2|F3|F4"},
        {"X", nullptr, nullptr, 0, "None|None|F1|F2|F3|F4"},
        {"+", "+", "1,0", 1, ""}, // the first section of the previous year is not the last one
    };
    QList<int> ids;
    for (const Fall &fall : faelle) {
        const int s = schueler(QStringLiteral("Abi"), fall.term ? vorjahr1 : vorjahr2, 8);
        ids << s;
        fx().insert(QStringLiteral("SchuelerAbitur"),
                    {"Schueler_ID", "Zugelassen", "PruefungBestanden", "Note"},
                    {s, QString::fromLatin1(fall.zugelassen),
                     fall.bestanden ? QVariant(QString::fromLatin1(fall.bestanden)) : QVariant(),
                     fall.note ? QVariant(QString::fromLatin1(fall.note)) : QVariant()});
        // Inserted from 4 down to 1, so the columns FACH1_ID to FACH4_ID come out right only if
        // the export goes by AbiFach and not by the order of the rows.
        for (int k = 4; k >= 1; --k)
            fx().insert(QStringLiteral("SchuelerAbiFaecher"), {"Schueler_ID", "Fach_ID", "AbiFach"},
                        {s, f[k - 1], QString::number(k)});
    }
    // The last argument sets HatSII. It must be true for Abitur rows; the second run below repeats
    // the export with false as the only change of settings.
    lauf(QStringLiteral("abi.sqlite"), QStringLiteral("GY"), QStringLiteral("20"), nullptr, true);
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        QString e = QString::fromLatin1(faelle[i].erwartet);
        // The IDs put in are plain digits, so a replaced placeholder cannot be hit again by a
        // later turn of the loop.
        for (int k = 0; k < 4; ++k)
            e.replace(QStringLiteral("F%1").arg(k + 1), QString::number(f[k]));
        // This table is searched by SCHUELER_ID, as its rows belong to a student; for the case in
        // the first section no row is found and the text is empty.
        EXPECT_EQ(zeile(ids[i],
                        QStringLiteral("PRUEFUNGSSTATUS, ABITURNOTE, FACH1_ID, FACH2_ID, FACH3_ID, FACH4_ID"),
                        "SDB_SCHUELERABITURDATEN", "SCHUELER_ID"),
                  e);
    }
    // Without an upper school no Abitur rows.
    lauf(QStringLiteral("ohne.sqlite"), QStringLiteral("GY"), QStringLiteral("20"), nullptr, false);
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select count(*) from SDB_SCHUELERABITURDATEN")),
              QStringList{"0"});
}

// Four students with three subject rows each and no class. A full run sets the reference counts,
// then two runs are cancelled at chosen events to show which rows remain in the file.
TEST_P(StatistikSchuelerTest, CancelKeepsTheRowsWrittenAndNoSubSiteIsMarkedWithoutClasses)
{
    const int d = fx().insert(QStringLiteral("EigeneSchule_Faecher"), {"FachKrz"}, {QStringLiteral("D")});
    QList<int> ids;
    for (int i = 0; i < 4; ++i) {
        ids << schueler(QStringLiteral("S%1").arg(i), sja, 2);
        for (int k = 0; k < 3; ++k)
            fx().insert(QStringLiteral("SchuelerLeistungsdaten"),
                        {"Abschnitt_ID", "Fach_ID", "Wochenstunden"}, {abschnitte.value(ids.last()), d, 2});
    }
    // Not cancelled: every row, no sub-site marked as no student has a class.
    EXPECT_EQ(lauf(QStringLiteral("ganz.sqlite"), QStringLiteral("GY")), QStringLiteral("21;20"));
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select count(*) from SDB_SCHUELER")), QStringList{"4"});
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select count(*) from SDB_SCHUELERLEISTUNGSDATEN")),
              QStringList{"12"});
    // Sub-site B is not marked here, unlike in the first test, where a student with a class is
    // exported.
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select count(*) from SDB_TEILSTANDORTE where KEINSCHULBETRIEB "
                                            "is not null")),
              QStringList{"0"});
    // The window handles events after the subject row of the subject table, after each subject
    // row of a student and after each student: four calls per student here.
    struct Fall
    {
        const char *name;
        int ereignisse;
        const char *schuelerZeilen, *faecherZeilen;
    };
    // Event 9 is 1 for the subject table plus 4 for each of two students, so 2 student rows and 6
    // subject rows are there. Event 2 is the first subject row of the first student: that
    // student's row and 1 subject row remain.
    for (const Fall &f : {Fall{"between students", 9, "2", "6"}, Fall{"between subject rows", 2, "1", "1"}}) {
        SCOPED_TRACE(f.name);
        // A new canceller for each case, because the countdown is used up by the run.
        Abbrecher a;
        a.nachEreignissen = f.ereignisse;
        EXPECT_EQ(lauf(QStringLiteral("abbruch.sqlite"), QStringLiteral("GY"), QStringLiteral("21;20"), &a),
                  QString());
        EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select count(*) from SDB_SCHUELER")),
                  QStringList{QString::fromLatin1(f.schuelerZeilen)});
        EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select count(*) from SDB_SCHUELERLEISTUNGSDATEN")),
                  QStringList{QString::fromLatin1(f.faecherZeilen)});
    }
}

// The demo Gesamtschule carries the cases of the student rows; the run finds them.
TEST(StatistikSchuelerDemo, TheGesamtschuleDemoShowsTheCases)
{
    ::test::TestServer server;
    QString fehlerText;
    ASSERT_TRUE(server.start(&fehlerText)) << fehlerText.toStdString();
    auto res =
        server.rootClient()->Post("/api/schema/root/create/statistikdemo",
                                  R"({"user":"schule_db","password":"Db-Kennwort 1"})", "application/json");
    ASSERT_TRUE(res && res->status == 200);
    rest::TTessilRESTHandler handler;
    ASSERT_TRUE(handler.AddTrustedCaFile(server.server().certificateFile()));
    handler.FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
    handler.FSchema = QStringLiteral("statistikdemo");
    handler.SetUserData(QStringLiteral("root"), server.rootPassword());
    // The data module is global, so this test replaces whatever an earlier suite left and loads
    // only the catalogue of course kinds. Opening the school and running the export come after it.
    rest::FreeDM_REST();
    rest::CreateDM_REST();
    ASSERT_TRUE(handler.KatalogdatenHolen(QStringLiteral("ZulaessigeKursart"),
                                          *rest::DM_REST->mtblASDZulKursarten,
                                          rest::hoZulaessig | rest::hoKursart));

    QTemporaryDir dir;
    db::Connection schule;
    ovrak::DemoOptions optionen;
    optionen.students = 300;
    optionen.schoolForm = ovrak::demo::SchoolForm::GE;
    ASSERT_TRUE(::test::createSqliteSchool(schule, dir.filePath(QStringLiteral("ge.sqlite")), &fehlerText))
        << fehlerText.toStdString();
    ASSERT_TRUE(::test::writeDemoSchool(schule, optionen, ::test::demoAccounts(), &fehlerText))
        << fehlerText.toStdString();
    db::ResultSet rs;
    // Section and school number are read from the school just written, so the export covers the
    // section the demo generator made current.
    ASSERT_TRUE(
        schule.select(QStringLiteral("select Schuljahresabschnitts_ID, SchulNr from EigeneSchule"), rs));
    const QString datei = dir.filePath(QStringLiteral("StatistikDB.sqlite"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSIL_BINARY_DIR "/exports/Vorlagen/StatistikDB.sqlite"), datei));
    // As in lauf(), the copy may have inherited read-only permissions from the template.
    QFile::setPermissions(datei, QFile::ReadOwner | QFile::WriteOwner);
    db::Connection sdb;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    ASSERT_TRUE(sdb.open(p));
    TSDB_ExpOrt exp(&schule, QStringLiteral("GE"), rs.rows.first().value(0).toInt(),
                    rs.rows.first().value(1).toInt(), &sdb);
    exp.ZahlenFrage = [](const QStringList &, bool, bool) -> std::optional<QString> {
        return QStringLiteral("21;20");
    };
    // Fatal, since the queries below would only report follow-up failures on a half-filled file.
    ASSERT_EQ(exp.ExpOrtieren(0), QStringLiteral("21;20")) << exp.Abbruchgrund.toStdString();
    // The catalogues are needed only while the export runs; the checks below read nothing but the
    // file.
    rest::FreeDM_REST();

    struct Fall
    {
        const char *name, *sql;
        // The smallest number that the query may return. Only the bus ticket case asks for 2,
        // because it counts the distinct values of TEILNAHMEBUSPROJEKT and both must occur.
        int mindestens = 1;
    };
    // Lower limits instead of exact counts, so the cases must be present in the demo school but
    // may become more frequent without breaking the test.
    const Fall faelle[] = {
        {"leavers of both kinds",
         "select count(distinct STATUS) from SDB_SCHUELER where STATUS in ('8','9')"},
        {"Bavaria", "select count(*) from SDB_SCHUELER where WOHNORT='Bayern' and WOHNORTLAND='BY'"},
        {"abroad", "select count(*) from SDB_SCHUELER where WOHNORT='NiederLande'"},
        {"no state code",
         "select count(*) from SDB_SCHUELER where WOHNORT='Kelvhausen' and WOHNORTLAND='KV' and "
         "WOHNORTPLZ='D-34540'"},
        {"the bus ticket ended yesterday and one that runs",
         "select count(distinct TEILNAHMEBUSPROJEKT) from SDB_SCHUELER where ID in (select ID from "
         "SDB_SCHUELER "
         "where TEILNAHMEBUSPROJEKT is not null)",
         2},
        {"reform pedagogy", "select count(*) from SDB_SCHUELER where REFORMPAEDAGOGIK='1'"},
        {"care 13+ before 8BIS1", "select count(*) from SDB_SCHUELER where BETREUUNG='9'"},
        {"previous school of three characters",
         "select count(*) from SDB_SCHUELER where LSSCHULFORM='BK' and "
         "LSGLIEDERUNG='A01' and LSSCHULNR is not null"},
        {"previous-year records", "select count(*) from SDB_SCHUELER where VOJAHRGANG is not null"},
        {"project course for its lead subject",
         "select count(*) from SDB_SCHUELERLEISTUNGSDATEN where KURSART='PJK' and KURSARTALLG='78'"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const QStringList n = sqlite3Lesen(datei, QString::fromLatin1(f.sql));
        // Each query is a count and gives one row. The check is fatal because first() must not be
        // called on an empty list.
        ASSERT_EQ(n.size(), 1);
        EXPECT_GE(n.first().toInt(), f.mindestens) << n.first().toStdString();
    }
    // The lead subjects stand in: no row keeps the project or deepening course itself.
    EXPECT_EQ(sqlite3Lesen(datei,
                      QStringLiteral("select count(*) from SDB_SCHUELERLEISTUNGSDATEN L, SDB_FAECHER F where "
                                     "F.ID=L.FACH_ID and F.STATISTIKKRZ in ('PX','VX')")),
              QStringList{"0"});
}

// Runs each TEST_P of the fixture once per backend of the school database. The statistics file is
// SQLite in both, and the demo test, a plain TEST, runs just once.
INSTANTIATE_TEST_SUITE_P(Datenbanken, StatistikSchuelerTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace statistikschueler_test
