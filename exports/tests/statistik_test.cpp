// The statistics export: the template, the row writer and the school tables over a real school
// database (SQLite file and MariaDB), the hand-over to the module through a recording fake, and
// the command line. The statistics file is read back with python3's sqlite3 module.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/installpaths.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "exports/exportbefehl.h"
#include "exports/statistics/sdbexport.h"
#include "exports/statistics/statistikmodul.h"
#include "masterdata/tests/termfixtures.h"
#include "exports/tests/statistiklesen.h"
#include "platform/statistics/statistik.h"
#include "signin/settings.h"
#include "ui/modalhook.h"

namespace {

using statistiktest::sqlite3Lesen;
using statistiktest::vorlageImBau;

// Messages are recorded; confirmations take the queued answers (Yes when none is queued).
struct Meldungen
{
    QStringList texte;
    // Used up from the front, and only by messages that offer Yes. A plain notice in between does
    // not consume an answer.
    QList<int> antworten;
    Meldungen()
    {
        // The handler is global and captures this object. Two recorders must not be alive at once:
        // the later one would take all messages, and the first destructor would remove the handler
        // for both.
        util::SetMessageDialogHandler([this](const QString &text, int, int knoepfe, int) {
            texte << text;
            if ((knoepfe & util::mbYes) && !antworten.isEmpty())
                return antworten.takeFirst();
            return util::DefaultMessageDialogResult(knoepfe);
        });
    }
    ~Meldungen() { util::SetMessageDialogHandler({}); }
};

// Gives each run its own writable copy of the template. The old file is removed first because
// QFile::copy does not overwrite; the permissions are set afterwards because the copy inherits
// those of the template.
QString neueStatistikDatei(const QTemporaryDir &dir, const QString &name)
{
    const QString pfad = dir.filePath(name);
    QFile::remove(pfad);
    EXPECT_TRUE(QFile::copy(vorlageImBau(), pfad));
    QFile::setPermissions(pfad, QFile::ReadOwner | QFile::WriteOwner);
    return pfad;
}

TEST(StatistikVorlage, HoldsTheSeventeenTablesAndTheErrorTableWithoutItsTick)
{
    ASSERT_TRUE(QFile::exists(vorlageImBau()));
    const QStringList tabellen = sqlite3Lesen(
        vorlageImBau(), QStringLiteral("select name from sqlite_master where type='table' order by name"));
    // 17 tables with the prefix SDB_ and VW_PLAUSIFEHLER make 18, so an additional table of
    // another name would be noticed too.
    EXPECT_EQ(tabellen.size(), 18);
    EXPECT_EQ(tabellen.filter(QStringLiteral("SDB_")).size(), 17);
    EXPECT_TRUE(tabellen.contains(QStringLiteral("VW_PLAUSIFEHLER")));
    EXPECT_TRUE(sqlite3Lesen(vorlageImBau(),
                             QStringLiteral("select name from pragma_table_info('VW_PLAUSIFEHLER') where "
                                            "name='ERLEDIGT'"))
                    .isEmpty());
    // Texts compare without regard to case.
    QTemporaryDir dir;
    const QString d = neueStatistikDatei(dir, QStringLiteral("t.sqlite"));
    ASSERT_TRUE(sqlite3Lesen(d, QStringLiteral("select 1")).size() == 1);
    db::Connection c;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = d;
    ASSERT_TRUE(c.open(p));
    // The row is written as "LeistungsDaten" and looked up as "Leistungsdaten". It is found only
    // if the column itself ignores case, since the query asks for nothing of the kind.
    ASSERT_TRUE(c.execute(QStringLiteral("insert into VW_PLAUSIFEHLER (SATZART, FEHLER) values "
                                         "('LeistungsDaten','A')")));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from VW_PLAUSIFEHLER where SATZART in (?,?)"),
                       {QStringLiteral("Schueler"), QStringLiteral("Leistungsdaten")})
                  .toInt(),
              1);
}

TEST(StatistikZeilen, TypeLettersEmptyValuesAndRefusedRows)
{
    QTemporaryDir dir;
    const QString datei = neueStatistikDatei(dir, QStringLiteral("StatistikDB.sqlite"));
    db::Connection sdb;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    ASSERT_TRUE(sdb.open(p));
    // The school connection is null because only the row writer is used here, and it gets the
    // statistics connection with each call. ExpOrtieren() would need the school database.
    TSDB_ExpOrt exp(nullptr, QStringLiteral("GY"), 0, 123456, &sdb);
    struct Fall
    {
        const char *spalte;
        QString wert;
        char typ;
        const char *erwartet; // typeof|value as python prints it
    };
    // The letter decides the type in the file, not the look of the value: "24" with F becomes the
    // real 24.0, "25,5" with its decimal comma becomes 25.5, and "012345" with S keeps its leading
    // zero. The two birth dates have to arrive as NULL.
    const Fall faelle[] = {
        {"ID", QStringLiteral("12"), 'I', "integer|12"},
        {"PFLICHTSTDSOLL", QStringLiteral("25,5"), 'F', "real|25.5"},
        {"PFLICHTSTDSOLL", QStringLiteral("24"), 'F', "real|24.0"},
        {"NACHNAME", QStringLiteral("O'Brien-Müller"), 'S', "text|O'Brien-Müller"},
        {"STAMMSCHUL_NR", QStringLiteral("012345"), 'S', "text|012345"},
        {"GEBURTSDATUM", QString(), 'S', "null|None"},
        {"GEBURTSDATUM", QStringLiteral(""), 'S', "null|None"},
    };
    int nr = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.spalte);
        // All cases write into the same file. The running number goes into SCHUL_NR and identifies
        // the row of each case when it is read back.
        const QString marke = QString::number(++nr);
        exp.SDBFeldHinzu(QStringLiteral("SCHUL_NR"), marke, QLatin1Char('S'));
        exp.SDBFeldHinzu(QString::fromLatin1(f.spalte), f.wert, QLatin1Char(f.typ));
        // SDBFeldHinzu only collects columns; this call writes them as one row and empties the
        // collection for the next. The row is read back by another process while sdb is still
        // open, so it has to be committed by then.
        exp.SDBZeileSchreiben(&sdb, QStringLiteral("SDB_LEHRER"));
        EXPECT_EQ(
            sqlite3Lesen(datei, QStringLiteral("select typeof(%1), %1 from SDB_LEHRER where SCHUL_NR='%2'")
                                    .arg(QString::fromLatin1(f.spalte), marke)),
            QStringList{QString::fromUtf8(f.erwartet)});
    }
    EXPECT_TRUE(exp.MSGLst.isEmpty());
    // A refused row is listed and the writer is empty again.
    exp.SDBFeldHinzu(QStringLiteral("GIBTESNICHT"), QStringLiteral("x"), QLatin1Char('S'));
    exp.SDBZeileSchreiben(&sdb, QStringLiteral("SDB_LEHRER"));
    ASSERT_EQ(exp.MSGLst.size(), 1);
    EXPECT_TRUE(exp.MSGLst.first().startsWith(QStringLiteral("Fehler bei Tabelle SDB_LEHRER: ")));
    // Nothing was added since the failure. If the refused column were still collected, this call
    // would fail again and the list would grow to 2.
    exp.SDBZeileSchreiben(&sdb, QStringLiteral("SDB_LEHRER"));
    EXPECT_EQ(exp.MSGLst.size(), 1);
    // The dates of the letter S.
    EXPECT_EQ(SDBDatum(QDate(2024, 8, 1)), QStringLiteral("01.08.2024"));
    // SDBDatum takes a date as well as ISO text, as the school database may deliver either. For a
    // null value it gives an empty text.
    EXPECT_EQ(SDBDatum(QStringLiteral("2024-08-01")), QStringLiteral("01.08.2024"));
    EXPECT_EQ(SDBDatum(QVariant()), QString());
}

TEST(StatistikZahlen, ParagraphsOfTheCounts)
{
    // The arguments are the year in which the school year begins, the active students, the leavers
    // and the students with a wrong school year. With 0 for the last, its paragraph is omitted and
    // 6 lines remain.
    const QStringList ohneC = TSDB_ExpOrt::ZahlenZeilen(2024, 310, 42, 0);
    ASSERT_EQ(ohneC.size(), 6);
    EXPECT_EQ(
        ohneC.at(0),
        QStringLiteral("Anzahl Schüler mit Status \"Aktiv\" oder \"Extern\" im Schuljahr 2024/25: 310"));
    // The leavers belong to the school year before: from 2024 the line has to derive 2023/24.
    EXPECT_EQ(
        ohneC.at(3),
        QStringLiteral("Anzahl Schüler mit Status \"Abschluss\" oder \"Abgang\" im Schuljahr 2023/24: 42"));
    const QStringList mitC = TSDB_ExpOrt::ZahlenZeilen(2024, 310, 42, 3);
    // The count of 3 adds two lines to the six, with its text at index 6.
    ASSERT_EQ(mitC.size(), 8);
    EXPECT_EQ(mitC.at(6),
              QStringLiteral("Anzahl Schüler mit Status \"Aktiv\" oder \"Extern\", bei denen nicht das "
                             "Schuljahr 2024/25 eingetragen ist: 3"));
    struct Fall
    {
        bool sim, uvd, lid, abi;
        const char *modi;
    };
    // Each delivery file stands for one mode: sim 21, uvd 8, lid 7, abi 20. The result keeps this
    // order and joins the numbers with semicolons, without one at the end; with no file chosen it
    // is empty.
    for (const Fall &f : {Fall{true, false, false, true, "21;20"}, Fall{true, true, true, true, "21;8;7;20"},
                          Fall{false, false, false, false, ""}, Fall{false, true, true, false, "8;7"}})
        EXPECT_EQ(TSDB_ExpOrt::ModiAusDateien(f.sim, f.uvd, f.lid, f.abi), QString::fromLatin1(f.modi));
}

// --- over a school database

class StatistikSchuleTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        // The base class may skip the test or fail while it opens the database; the inserts below
        // need its connection.
        termfix::TermDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *t : {"EigeneSchule_Merkmale", "EigeneSchule_Teilstandorte", "EigeneSchule_Faecher"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
        vorjahr = fx().term(2023, 2);
        sja = fx().term(2024, 1);
        // The length of a lesson is left null, for which the export is expected to write 45. The 3
        // groups are stored regardless of the features, so a test can show when they are passed on
        // and when not.
        fx().insert(QStringLiteral("EigeneSchule"),
                    {"SchulNr", "SchulformKrz", "Schuljahresabschnitts_ID", "DauerUnterrichtseinheit",
                     "Gruppen8Bis1", "ZurueckgestelltAnzahl"},
                    {QStringLiteral("187240"), QStringLiteral("GY"), sja, QVariant(), 3, 4});
        fx().insert(QStringLiteral("EigeneSchule_Schulformen"), {"SGL"}, {QStringLiteral("***")});
        fx().insert(QStringLiteral("EigeneSchule_Teilstandorte"),
                    {"AdrMerkmal", "PLZ", "Ort", "Strassenname", "HausNr"},
                    {QStringLiteral("A"), QStringLiteral("12345"), QStringLiteral("Kelvstadt"),
                     QStringLiteral("Am Kamp'schen Weg"), QStringLiteral("3a")});
        // Subject 17 has no language of instruction and is expected with D in the file; subject 18
        // carries E and has to keep it.
        fx().insert(QStringLiteral("EigeneSchule_Faecher"),
                    {"ID", "FachKrz", "StatistikKrz", "Unterichtssprache"},
                    {17, QStringLiteral("D"), QStringLiteral("D"), QVariant()});
        fx().insert(QStringLiteral("EigeneSchule_Faecher"),
                    {"ID", "FachKrz", "StatistikKrz", "Unterichtssprache"},
                    {18, QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("E")});
    }

    // Replaces the features of the school, so a case does not inherit those of the one before.
    void merkmale(const QStringList &kurz)
    {
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from EigeneSchule_Merkmale")));
        for (const QString &k : kurz)
            fx().insert(QStringLiteral("EigeneSchule_Merkmale"), {"Kurztext"}, {k});
    }
    // An active student of the term with a reform-pedagogy code on its main record.
    void refPaedSchueler(const QString &code, int status = 2)
    {
        // Status 2 makes an active student; the tests pass 8 for a leaver. The section is created
        // first because the code is then set on that record by its ID.
        const int s = fx().schueler(QStringLiteral("Ref") + code, sja, QStringLiteral("5a"), 0, status);
        const int a = fx().section({s, sja});
        ASSERT_TRUE(conn().execute(
            QStringLiteral("update SchuelerLernabschnittsdaten set RefPaed=? where ID=?"), {code, a}));
    }

    // A run over a fresh statistics file; the modes the options answer.
    QString lauf(const QString &datei, const QString &modi, int modus = 0)
    {
        // The exporter lives only for this call, so everything the tests compare is copied into
        // the fixture before the function returns. With modus 0 the modes come from the answer to
        // ZahlenFrage; another modus stands by itself.
        db::Connection sdb;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = datei;
        EXPECT_TRUE(sdb.open(p));
        TSDB_ExpOrt exp(&conn(), QStringLiteral("GY"), sja, 187240, &sdb);
        // The order matters: when two codes are equally frequent, the one that comes first here
        // wins.
        exp.RefPaedKatalog = {QStringLiteral("M"), QStringLiteral("J"), QStringLiteral("P")};
        exp.ModulVersion = QStringLiteral("Modul 1.0");
        // Captures by reference, which holds because the callback is used only while ExpOrtieren()
        // runs. It keeps the lines and the flag it was asked with and answers with the modes of
        // the caller.
        exp.ZahlenFrage = [&](const QStringList &zeilen, bool dateiwahl, bool) -> std::optional<QString> {
            zahlen = zeilen;
            letzteDateiwahl = dateiwahl;
            return modi;
        };
        const QString ergebnis = exp.ExpOrtieren(modus);
        abbruch = exp.Abbruchgrund;
        fehler = exp.MSGLst;
        letzteSja = exp.LetzteSJA_ID_LSJ;
        return ergebnis;
    }

    QTemporaryDir dir;
    // letzteSja starts at -1, a value distinct from the 0 that stands for a missing previous year.
    int sja = 0, vorjahr = 0, letzteSja = -1;
    QStringList zahlen, fehler;
    QString abbruch;
    bool letzteDateiwahl = false;
};

TEST_P(StatistikSchuleTest, SchoolRowFeaturesAndReformPedagogy)
{
    struct Fall
    {
        const char *name;
        QStringList merkmale;
        QStringList refPaed; // codes of active students
        QVariant dauer;
        const char *erwartet; // GANZTAGSSCHULE|OFFENE|BEGEGNUNG|DAUER|REFORM|ACHTBISEINS|GRUPPEN8BIS1
    };
    // In the first case "GANZTAG" gives 0, while "GANZTag" in the third gives 1: the capitals have
    // to match exactly. J and M occur twice each, and M wins as the earlier one in the catalogue.
    // The 3 groups are written only there, because the other cases lack the feature 8BIS1.
    const Fall faelle[] = {
        {"other capitals do not count, BegSpr as prefix, tie goes to the catalogue order",
         {QStringLiteral("GANZTAG"), QStringLiteral("OFFGANZ"), QStringLiteral("BegSprTR"),
          QStringLiteral("RefPäd"), QStringLiteral("8BIS1")},
         {QStringLiteral("J"), QStringLiteral("J"), QStringLiteral("M"), QStringLiteral("M")},
         QVariant(),
         "0|1|1|45|M|1|3"},
        {"strictly more wins",
         {QStringLiteral("RefPäd")},
         {QStringLiteral("J"), QStringLiteral("J"), QStringLiteral("M")},
         60,
         "0|0|0|60|J|0|0"},
        {"the feature without coded students",
         {QStringLiteral("GANZTag"), QStringLiteral("RefPäd")},
         {},
         45,
         "1|0|0|45|None|0|0"},
        {"codes without the feature", {}, {QStringLiteral("M")}, 45, "0|0|0|45|None|0|0"},
    };
    int nr = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // The database stays the same for all cases, so the students and their sections are
        // removed; otherwise the codes of earlier cases would be counted again.
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from Schueler")));
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerLernabschnittsdaten")));
        ASSERT_TRUE(
            conn().execute(QStringLiteral("update EigeneSchule set DauerUnterrichtseinheit=?"), {f.dauer}));
        merkmale(f.merkmale);
        for (const QString &c : f.refPaed)
            refPaedSchueler(c);
        // Most telling in the case without coded students: if the leaver counted, P would be the
        // only code and would appear in place of the expected NULL.
        refPaedSchueler(QStringLiteral("P"), 8); // a leaver never counts
        const QString datei = neueStatistikDatei(dir, QStringLiteral("s%1.sqlite").arg(++nr));
        EXPECT_EQ(lauf(datei, QStringLiteral("21")), QStringLiteral("21"));
        EXPECT_TRUE(abbruch.isEmpty()) << abbruch.toStdString();
        EXPECT_EQ(sqlite3Lesen(
                      datei, QStringLiteral("select GANZTAGSSCHULE, OFFENEGANZTAGSSCHULE, "
                                            "BEGEGNUNGMITSPRACHE, DAUERUNTERRICHTSEINHEIT, REFORMPAEDAGOGIK, "
                                            "ACHTBISEINS, GRUPPENACHTBISEINS from SDB_SCHULE")),
                  QStringList{QString::fromUtf8(f.erwartet)});
    }
}

TEST_P(StatistikSchuleTest, TablesOfTheSchoolSubjectsAndVersion)
{
    const QString datei = neueStatistikDatei(dir, QStringLiteral("StatistikDB.sqlite"));
    EXPECT_EQ(lauf(datei, QStringLiteral("8;20")), QStringLiteral("8;20"));
    EXPECT_TRUE(letzteDateiwahl);
    EXPECT_TRUE(fehler.isEmpty()) << fehler.join(QLatin1Char('\n')).toStdString();
    // The type of the school number differs between the tables: text in SDB_SCHULE, integer in
    // SDB_FAECHER and SDB_VERSION. The comparisons therefore ask for typeof as well as the value.
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select typeof(SCHUL_NR), SCHUL_NR, KALENDERJAHR, "
                                                 "ZURUECKGESTELLTE_INS from SDB_SCHULE")),
              QStringList{QStringLiteral("text|187240|2024|4")});
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select GLIEDERUNG, SCHUL_NR from SDB_SCHULEGlIEDERUNG")),
              QStringList{QStringLiteral("***|187240")});
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select ADRMERKMAL, STRASSE, HAUSNR, KEINSCHULBETRIEB from "
                                                 "SDB_TEILSTANDORTE")),
              QStringList{QStringLiteral("A|Am Kamp'schen Weg|3a|None")});
    EXPECT_EQ(
        sqlite3Lesen(datei, QStringLiteral("select ID, UNTERRICHTSSPRACHE, typeof(SCHUL_NR), SCHUL_NR from "
                                           "SDB_FAECHER order by ID")),
        (QStringList{QStringLiteral("17|D|integer|187240"), QStringLiteral("18|E|integer|187240")}));
    // Date and time of creation change with each run, so only their lengths are compared, 6 and 4
    // characters. The version is the text lauf() put into ModulVersion.
    const QStringList version = sqlite3Lesen(
        datei, QStringLiteral(
                   "select typeof(SCHUL_NR), VERSION, length(ERSTELLUNGSDATUM), length(ERSTELLUNGSUHRZEIT), "
                   "SCHULFORMKUERZEL, TESSIL_PROGRAMM from SDB_VERSION"));
    EXPECT_EQ(version, QStringList{QStringLiteral("integer|Modul 1.0|6|4|GY|Tessil-Kelv")});
    // The total check without a file choice.
    const QString gesamt = neueStatistikDatei(dir, QStringLiteral("gesamt.sqlite"));
    // Mode 4 is passed as modus, so the text answered by the callback must not turn up in the
    // result. The flag was true after the run before; that it is false now shows that the question
    // was asked again, without the file choice.
    EXPECT_EQ(lauf(gesamt, QStringLiteral("ignoriert"), 4), QStringLiteral("4"));
    EXPECT_FALSE(letzteDateiwahl);
    // Only the school tables and the version without performance data.
    const QString sim = neueStatistikDatei(dir, QStringLiteral("sim.sqlite"));
    EXPECT_EQ(lauf(sim, QStringLiteral("21")), QStringLiteral("21"));
    // Mode 21 leaves the subjects out although the school has two, while the row in SDB_VERSION is
    // still written.
    EXPECT_EQ(sqlite3Lesen(sim, QStringLiteral("select count(*) from SDB_FAECHER")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(sqlite3Lesen(sim, QStringLiteral("select count(*) from SDB_VERSION")),
              QStringList{QStringLiteral("1")});
}

TEST_P(StatistikSchuleTest, CountsAndThePreviousYear)
{
    // One student for each of the three counts. The active one has the current section, the one
    // with status 9 left in the previous year, and the last is active but still has the previous
    // section, which brings in the two additional lines.
    const int aktiv = fx().schueler(QStringLiteral("Aktiv"), sja, QStringLiteral("5a"), 0);
    fx().section({aktiv, sja});
    fx().schueler(QStringLiteral("Abgang"), vorjahr, QStringLiteral("9a"), 0, 9);
    fx().schueler(QStringLiteral("Alt"), vorjahr, QStringLiteral("9a"), 0, 2);
    const QString datei = neueStatistikDatei(dir, QStringLiteral("zahlen.sqlite"));
    lauf(datei, QStringLiteral("21"));
    ASSERT_EQ(zahlen.size(), 8);
    EXPECT_TRUE(zahlen.at(0).endsWith(QStringLiteral("2024/25: 1")));
    EXPECT_TRUE(zahlen.at(3).endsWith(QStringLiteral("2023/24: 1")));
    EXPECT_TRUE(zahlen.at(6).endsWith(QStringLiteral(": 1")));
    EXPECT_EQ(letzteSja, vorjahr);
    // Without a section of the previous year: no leavers counted, no Abitur term.
    ASSERT_TRUE(conn().execute(QStringLiteral("delete from Schuljahresabschnitte where ID=?"), {vorjahr}));
    lauf(neueStatistikDatei(dir, QStringLiteral("ohne.sqlite")), QStringLiteral("21"));
    EXPECT_TRUE(abbruch.isEmpty()) << abbruch.toStdString();
    // Only a lower limit, because the paragraph about the wrong school year may or may not appear
    // after the deletion. Index 3 exists in both cases.
    ASSERT_GE(zahlen.size(), 6);
    EXPECT_TRUE(zahlen.at(3).endsWith(QStringLiteral("2023/24: 0")));
    EXPECT_EQ(letzteSja, 0);
}

TEST_P(StatistikSchuleTest, NoToTheTeacherQuestionEndsTheRun)
{
    // Visible and marked for the statistics but without LIDKrz, so this teacher triggers the
    // question in mode 7.
    fx().insert(QStringLiteral("K_Lehrer"), {"Kuerzel", "Statistik", "Sichtbar"},
                {QStringLiteral("ABC"), QStringLiteral("+"), QStringLiteral("+")});
    Meldungen m;
    m.antworten << util::mrNo;
    const QString datei = neueStatistikDatei(dir, QStringLiteral("lehrer.sqlite"));
    EXPECT_EQ(lauf(datei, QStringLiteral("7")), QString());
    ASSERT_EQ(m.texte.size(), 1);
    EXPECT_TRUE(
        m.texte.first().startsWith(QStringLiteral("Es wurden 1 Lehrkräfte ohne Statistik-Kürzel gefunden")));
    // The question has to come before the first table is filled: after No, not even the row of the
    // school is in the file.
    EXPECT_EQ(sqlite3Lesen(datei, QStringLiteral("select count(*) from SDB_SCHULE")),
              QStringList{QStringLiteral("0")});
    // Modes without teacher data do not ask.
    m.texte.clear();
    EXPECT_EQ(lauf(neueStatistikDatei(dir, QStringLiteral("ohne.sqlite")), QStringLiteral("21")),
              QStringLiteral("21"));
    EXPECT_TRUE(m.texte.isEmpty());
}

TEST_P(StatistikSchuleTest, AFailingReadEndsTheRunWithTheTable)
{
    const QString datei = neueStatistikDatei(dir, QStringLiteral("kaputt.sqlite"));
    // Makes the read of one source table fail in the middle of a run. The reason is expected to
    // name the table being filled, SDB_TEILSTANDORTE, and not the source that is missing.
    ASSERT_TRUE(conn().execute(QStringLiteral("drop table EigeneSchule_Teilstandorte")));
    const QString ergebnis = lauf(datei, QStringLiteral("21"));
    // the table comes back for the other tests
    test::SchemaTestDatabases::release();
    EXPECT_EQ(ergebnis, QString());
    EXPECT_TRUE(abbruch.contains(QStringLiteral("SDB_TEILSTANDORTE"))) << abbruch.toStdString();
}

// The command line opens the SQLite file.
class StatistikBefehlTest : public StatistikSchuleTest
{
};

TEST_P(StatistikBefehlTest, CommandLineWritesTheFileAndPrintsTheErrors)
{
    // The directory cli does not exist yet; the command line has to create it.
    const QString ziel = dir.filePath(QStringLiteral("cli/StatistikDB.sqlite"));
    QTemporaryDir exe;
    // Points the program directory to a temporary one, where the command line finds its template
    // under Vorlagen. The override is global, so it is taken back as soon as the program has
    // returned and before the results are compared.
    util::SetExeDirOverride(exe.path());
    ASSERT_TRUE(QDir().mkpath(exe.filePath(QStringLiteral("Vorlagen"))));
    ASSERT_TRUE(QFile::copy(vorlageImBau(), exe.filePath(QStringLiteral("Vorlagen/StatistikDB.sqlite"))));
    QString aus, err;
    QTextStream a(&aus), e(&err);
    const int rc = ExportProgramm(
        {QStringLiteral("--db"), conn().params().database, QStringLiteral("statistik"),
         QStringLiteral("--modi"), QStringLiteral("21;8;7;20"), QStringLiteral("--datei"), ziel,
         QStringLiteral("--kataloge"), QStringLiteral(TESSIL_SOURCE_DIR "/server/catalogues")},
        a, e);
    a.flush();
    e.flush();
    util::SetExeDirOverride(QString());
    EXPECT_EQ(rc, 0) << err.toStdString();
    // The progress text goes to the normal output, whereas errors go to the second stream.
    EXPECT_TRUE(aus.contains(QStringLiteral("SDB_Schule füllen"))) << aus.toStdString();
    // The result says that the data were not checked and no delivery file was made.
    EXPECT_TRUE(aus.endsWith(QStringLiteral(" geschrieben.\n") +
                             platform::TStatistikStandIn::NichtGeprueftText() + QLatin1Char('\n')))
        << aus.toStdString();
    EXPECT_EQ(sqlite3Lesen(ziel, QStringLiteral("select count(*) from SDB_FAECHER")),
              QStringList{QStringLiteral("2")});
    // Tests the bits for all other users; neither reading nor writing may be allowed for them.
    EXPECT_FALSE(QFile::permissions(ziel) & (QFile::ReadOther | QFile::WriteOther));
    // A bad mode list is refused before anything is written.
    QString aus2, err2;
    QTextStream a2(&aus2), e2(&err2);
    // One valid mode beside an invalid one: the list is refused as a whole with return code 1, not
    // cut down to 21.
    EXPECT_EQ(ExportProgramm({QStringLiteral("--db"), conn().params().database, QStringLiteral("statistik"),
                              QStringLiteral("--modi"), QStringLiteral("21;x")},
                             a2, e2),
              1);
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, StatistikSchuleTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);
INSTANTIATE_TEST_SUITE_P(Datei, StatistikBefehlTest, testing::Values(dbtest::Backend::SQLite),
                         dbtest::backendName);

// --- the hand-over

class RecordingModul : public platform::Tstatistik
{
public:
    // The log belongs to the fixture and has to outlive the module. failAt is the beginning of the
    // entry at which the fake refuses; left empty, it accepts each call.
    explicit RecordingModul(QStringList *log, QString failAt = {}) : m_log(log), m_failAt(std::move(failAt))
    {
    }
    bool statistikMain(int modus, QString *f) override
    {
        return rec(QStringLiteral("main:%1").arg(modus), f);
    }
    bool SchulnummerUebergeben(const QString &s, QString *f) override
    {
        return rec(QStringLiteral("schulnr:") + s, f);
    }
    bool STATISTIKDBConnectionStringUebergeben(const QString &s, QString *f) override
    {
        return rec(QStringLiteral("statistikdb:") + s, f);
    }
    bool SCHULVERConnectionStringUebergeben(const QString &s, QString *f) override
    {
        return rec(QStringLiteral("schulver:") + s, f);
    }
    bool ASDTABSConnectionStringUebergeben(const QString &s, QString *f) override
    {
        return rec(QStringLiteral("asdtabs:") + s, f);
    }
    bool StatistikPfadUebergeben(const QString &s, QString *f) override
    {
        return rec(QStringLiteral("pfad:") + s, f);
    }
    // Leaves no entry in the log, so the comparisons of the call order do not depend on when the
    // version is asked for.
    bool VersionStatistikModul(QString *v, QString *) override
    {
        *v = QStringLiteral("Fake 2.0");
        return true;
    }

private:
    // Writes the entry before it decides, so a refused call is in the log too. The test for an
    // empty m_failAt is needed because each text starts with the empty one, and every call would
    // fail.
    bool rec(const QString &eintrag, QString *fehler)
    {
        *m_log << eintrag;
        if (!m_failAt.isEmpty() && eintrag.startsWith(m_failAt)) {
            *fehler = QStringLiteral("Klasse nicht registriert");
            return false;
        }
        return true;
    }
    QStringList *m_log;
    QString m_failAt;
};

// Replaces everything global the hand-over touches: program directory, settings, module factory
// and input dialogs. The tests then go through the real connect and call functions and read the
// result from the log, the recorded messages and the file.
class StatistikUebergabeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        util::SetExeDirOverride(exe.path());
        ASSERT_TRUE(QDir().mkpath(exe.filePath(QStringLiteral("Vorlagen"))));
        ASSERT_TRUE(QFile::copy(vorlageImBau(), exe.filePath(QStringLiteral("Vorlagen/StatistikDB.sqlite"))));
        settings.SchulnrSetzen(187240);
        alt = TessilSettings;
        TessilSettings = &settings;
        // The factory reads failAt when a module is created, not here. A test can therefore set it
        // later, but it takes effect only with the next connection.
        altFabrik = platform::setStatistikFabrik([this] {
            return std::unique_ptr<platform::Tstatistik>(std::make_unique<RecordingModul>(&log, failAt));
        });
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (r.kind == ui::ModalRequest::Text) {
                // Caption and text are kept as one entry, so a test can compare both at once. The
                // answer is whatever eingabe holds; a null value counts as cancelled.
                fragen << r.caption + QLatin1Char('|') + r.text;
                return eingabe;
            }
            return QVariant();
        });
    }
    void TearDown() override
    {
        // Comes first, because the connected module writes into the log of this fixture and was
        // made by its factory. Only then are the earlier factory, settings and directory put back.
        StatistikModulFreigeben();
        ui::setModalAnswerer({});
        platform::setStatistikFabrik(altFabrik);
        TessilSettings = alt;
        util::SetExeDirOverride(QString());
    }
    QString datei() const { return StatistikDBPfad(false); }

    QTemporaryDir exe;
    TTessilSettings settings;
    TTessilSettings *alt = nullptr;
    platform::TStatistikFabrik altFabrik;
    QStringList log, fragen;
    QString failAt;
    QVariant eingabe;
};

TEST_F(StatistikUebergabeTest, FreshCopyAndTheHandOverInItsOrder)
{
    Meldungen m;
    ASSERT_TRUE(StatistikModulVerbinden(false));
    ASSERT_TRUE(QFile::exists(datei()));
    // A second connect starts from the template again.
    ASSERT_EQ(sqlite3Lesen(datei(), QStringLiteral("create table alt (x)")).size(), 0);
    // Without this the entries of the first connect would stand before those of the second, and
    // the comparison of the order would fail.
    log.clear();
    ASSERT_TRUE(StatistikModulVerbinden(false));
    EXPECT_TRUE(
        sqlite3Lesen(datei(), QStringLiteral("select name from sqlite_master where name='alt'")).isEmpty());
    const QString ordner = util::GetExeDir();
    // The exact order is part of the agreement with the module: school number, statistics
    // database, the two catalogue databases, then the path.
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("schulnr:187240"), QStringLiteral("statistikdb:") + datei(),
                           QStringLiteral("asdtabs:") + ordner + QStringLiteral("IT-Kelv/asdtabs.mdb"),
                           QStringLiteral("schulver:") + ordner + QStringLiteral("IT-Kelv/Schulver.mdb"),
                           QStringLiteral("pfad:") + util::GetGroupDir() + QStringLiteral("Statistik")}));
    EXPECT_TRUE(settings.FStatistikExportieren);
    EXPECT_FALSE(QFile::permissions(datei()) & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    EXPECT_TRUE(m.texte.isEmpty());
    // The modes run on the connection in the order asked; the version comes from the module.
    log.clear();
    // No connection entries appear between the two modes: a connected module is used again and not
    // handed its data a second time.
    EXPECT_TRUE(StatistikModulAufrufen(21));
    EXPECT_TRUE(StatistikModulAufrufen(20));
    EXPECT_EQ(log, (QStringList{QStringLiteral("main:21"), QStringLiteral("main:20")}));
    EXPECT_EQ(StatistikModulVersion(), QStringLiteral("Fake 2.0"));
}

TEST_F(StatistikUebergabeTest, TestModeAsksAndAnotherSchoolSwitchesTheExportOff)
{
    settings.FStatistikNachfragen = true;
    struct Fall
    {
        const char *name;
        int kopieren;
        QVariant eingabe;
        bool ergebnis;
        bool exportieren;
        int fragen;
    };
    // Only without a copy is the school number asked for. Another valid number connects but
    // switches the export off. Cancelling or a number with letters ends without a connection and
    // leaves the export as it was.
    const Fall faelle[] = {
        {"copy: no number asked", util::mrYes, QVariant(), true, true, 0},
        {"no copy, another school", util::mrNo, QStringLiteral("654321"), true, false, 1},
        {"no copy, own school", util::mrNo, QStringLiteral("187240"), true, true, 1},
        {"no copy, cancelled", util::mrNo, QVariant(), false, true, 1},
        {"no copy, letters", util::mrNo, QStringLiteral("12a456"), false, true, 1},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        Meldungen m;
        m.antworten << f.kopieren;
        fragen.clear();
        eingabe = f.eingabe;
        // The second case switches this off, so it has to be set again, or the later cases would
        // start with the wrong value. The release makes sure that each case really connects anew.
        settings.FStatistikExportieren = true;
        StatistikModulFreigeben();
        EXPECT_EQ(StatistikModulVerbinden(true), f.ergebnis);
        EXPECT_EQ(settings.FStatistikExportieren, f.exportieren);
        EXPECT_EQ(fragen.size(), f.fragen);
        ASSERT_FALSE(m.texte.isEmpty());
        EXPECT_EQ(m.texte.first(), QStringLiteral("Vorlage kopieren?"));
        if (f.fragen)
            EXPECT_EQ(fragen.first(), QStringLiteral("Schulnr. eingeben|Schulnr."));
        // The return value and the remembered state have to agree; a refused connect must not
        // leave a module behind that counts as connected.
        EXPECT_EQ(StatistikModulVerbunden(), f.ergebnis);
    }
}

TEST_F(StatistikUebergabeTest, FailuresShowTheirMessageAndNeverFertig)
{
    struct Fall
    {
        const char *name;
        bool vorlageWeg;
        QString failAt;
        QString meldung;
    };
    const Fall faelle[] = {
        {"missing template",
         true,
         {},
         QStringLiteral("Die Datei \"StatistikDB.sqlite\" konnte nicht von \"")},
        {"module refuses", false, QStringLiteral("asdtabs"),
         QStringLiteral("Fehler beim Aufruf der Statistik-DLL: Klasse nicht registriert")},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // The first case removes the template and the second puts it back, so that the second one
        // fails at the module and not already at the copy.
        if (f.vorlageWeg)
            QFile::remove(exe.filePath(QStringLiteral("Vorlagen/StatistikDB.sqlite")));
        else
            QFile::copy(vorlageImBau(), exe.filePath(QStringLiteral("Vorlagen/StatistikDB.sqlite")));
        failAt = f.failAt;
        Meldungen m;
        StatistikModulFreigeben();
        // No connect precedes this call: StatistikModulAufrufen has to establish the connection
        // itself, and its failure must stop mode 4 from reaching the module.
        EXPECT_FALSE(StatistikModulAufrufen(4));
        EXPECT_FALSE(StatistikModulVerbunden());
        // Exactly one message: the failure is shown where it occurs and not again by the calling
        // function.
        ASSERT_EQ(m.texte.size(), 1);
        EXPECT_TRUE(m.texte.first().startsWith(f.meldung)) << m.texte.first().toStdString();
        EXPECT_FALSE(m.texte.contains(QStringLiteral("Fertig")));
        EXPECT_FALSE(log.contains(QStringLiteral("main:4")));
    }
}

TEST_F(StatistikUebergabeTest, TheStandInTellsOncePerConnection)
{
    // With an empty factory the program falls back to TStatistikStandIn, whose version text is
    // expected below.
    platform::setStatistikFabrik({});
    Meldungen m;
    ASSERT_TRUE(StatistikModulVerbinden(false));
    EXPECT_EQ(StatistikModulVersion(), platform::TStatistikStandIn::VersionsText());
    // Both calls report success although nothing is checked. The notice about this comes with the
    // first one only, so a run over several modes does not repeat it.
    EXPECT_TRUE(StatistikModulAufrufen(21));
    EXPECT_TRUE(StatistikModulAufrufen(8));
    ASSERT_EQ(m.texte.size(), 1);
    EXPECT_EQ(
        m.texte.first(),
        QStringLiteral("Das Statistik-Modul von IT.Kelv steht auf diesem System nicht zur Verfügung: Die "
                       "Daten wurden nicht auf Plausibilität geprüft, und es wurde keine Lieferdatei "
                       "(SIM.TXT, UVD.TXT, LID.TXT, ABI.TXT) erzeugt. Die Daten für die Statistik liegen "
                       "in \"%1\" bereit.")
            .arg(datei()));
    // The error log keeps the database and says what it cannot show.
    ASSERT_EQ(sqlite3Lesen(datei(), QStringLiteral("create table bleibt (x)")).size(), 0);
    // Drops the notice from the calls above, so the list afterwards holds just what
    // StatistikModulStarten() reports.
    m.texte.clear();
    EXPECT_TRUE(StatistikModulStarten());
    EXPECT_EQ(
        m.texte,
        QStringList{QStringLiteral(
            "Das Fehlerprotokoll des Statistik-Moduls steht auf diesem System nicht zur Verfügung: Ohne "
            "das Statistik-Modul von IT.Kelv werden die Daten nicht auf Plausibilität geprüft.")});
    // The table made before is still there, so opening the error log did not copy the template
    // over the filled file.
    EXPECT_EQ(
        sqlite3Lesen(datei(), QStringLiteral("select name from sqlite_master where name='bleibt'")).size(),
        1);
}

} // namespace
