// The teacher file of the school statistics on a real SQLite file and the MariaDB test server.
// Fixtures are written as UTF-8 and converted by iconv, as the Windows clients' files arrive.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "masterdata/lehrerimport.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"

namespace {

// A fixed-column line: the record type, then texts at 1-based positions.
QString satz(const char *art, std::initializer_list<std::pair<int, QString>> felder)
{
    // The line starts as the bare record type and grows only as far as the last field, so records
    // without later fields stay short.
    QString z = QString::fromLatin1(art);
    for (const auto &[von, text] : felder) {
        // Fills up with blanks to the column before the field. With "62" and a field at 9, six
        // blanks make 8 characters, and the text "MUEL" then takes columns 9 to 12.
        if (z.size() < von - 1)
            z += QString(von - 1 - z.size(), QLatin1Char(' '));
        // Overwrites instead of inserting, so characters behind the field keep their columns. A
        // text that is too long runs into the next field and is cut there when that one is
        // written.
        z = z.left(von - 1) + text + z.mid(von - 1 + text.size());
    }
    return z;
}

// Builds a record 61. The birth date comes as "dd.mm.yy" and is split without its dots: "29.02.88"
// gives "29", "02" and "88" at columns 68, 70 and 72. The key has room for 4 characters and the
// surname for 25 before the next field overwrites them. The hours stand last and may have any
// length.
QString lehrkraft(const QString &krz, const QString &nachname, const QString &geburt,
                  const QString &geschlecht, const QString &staat, const QString &einsatz,
                  const QString &soll)
{
    return satz("61", {{9, krz},
                       {13, nachname},
                       {38, QStringLiteral("Vorname")},
                       {68, geburt.left(2)},
                       {70, geburt.mid(3, 2)},
                       {72, geburt.mid(6, 2)},
                       {74, geschlecht},
                       {75, QStringLiteral("12345")},
                       {80, staat.isEmpty() ? QStringLiteral("   ") : staat},
                       {83, QStringLiteral("B")},
                       {84, QStringLiteral("VZ")},
                       {86, einsatz.isEmpty() ? QStringLiteral(" ") : einsatz},
                       {87, soll}});
}

// Builds an hour record. The hours have columns 13 to 19, so at most 7 characters, before the
// reason at column 20. The tests below expect type 66 in LehrerMehrleistung and type 65 in
// LehrerAnrechnung.
QString stunden(const char *art, const QString &krz, const QString &std, const QString &grund)
{
    return satz(art, {{9, krz}, {13, std}, {20, grund}});
}

QByteArray iconv(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start(QStringLiteral("iconv"), args);
    p.write(input);
    // Tells iconv that its input has ended. Without this it would wait for more and the call below
    // would run into its 30 seconds.
    p.closeWriteChannel();
    // EXPECT and not ASSERT, because googletest's fatal assertions return without a value and so
    // do not compile in a function that returns one.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// The file as a Windows client writes it: CP1252 by iconv, or UTF-8 with mark, or UTF-16.
void dateiSchreiben(const QString &pfad, const QStringList &zeilen,
                    const QString &art = QStringLiteral("cp1252"))
{
    // Every line ends with CR and LF, the last one too.
    const QByteArray utf8 = (zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    QByteArray bytes;
    // A character that Windows-1252 lacks makes iconv end with an error, which the exit code check
    // in iconv() reports. The umlauts and the ß of the fixtures exist there. Any name other than
    // the two compared here falls through to UTF-16.
    if (art == QLatin1String("cp1252"))
        bytes = iconv({"-f", "UTF-8", "-t", "WINDOWS-1252"}, utf8);
    else if (art == QLatin1String("utf8bom"))
        bytes = "\xEF\xBB\xBF" + utf8;
    else
        bytes = iconv({"-f", "UTF-8", "-t", "UTF-16"}, utf8); // with its byte-order mark
    QFile f(pfad);
    // A failure returns from this helper only; the calling test goes on and then fails when it
    // reads the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The QFile closes when it goes out of scope, so the bytes are written out before the caller
    // hands the path to the import.
    f.write(bytes);
}

// Runs each test on SQLite and on MariaDB. The databases outlive the single test, so SetUp brings
// them back to the same small school before each one: teacher 3 with rows in the current and the
// previous term.
class LehrerImportTest : public testing::TestWithParam<dbtest::Backend>
{
protected:
    // One database per kind for the suite (the schema takes long on MariaDB); each test empties
    // the tables it uses.
    static std::unique_ptr<dbtest::TestDatabase> &gemeinsam(dbtest::Backend b)
    {
        // Returned by reference, because SetUp fills the slot and TearDownTestSuite empties it.
        static std::unique_ptr<dbtest::TestDatabase> sqlite, maria;
        return b == dbtest::Backend::MariaDB ? maria : sqlite;
    }
    static void TearDownTestSuite()
    {
        // Ends both databases once the suite is done, instead of leaving them to the destruction
        // of static objects at program exit. For a kind that was skipped the slot is empty and
        // reset() does nothing.
        gemeinsam(dbtest::Backend::SQLite).reset();
        gemeinsam(dbtest::Backend::MariaDB).reset();
    }
    void SetUp() override
    {
        auto &slot = gemeinsam(GetParam());
        if (!slot) {
            // The new database stays in a local pointer until its schema is complete. If a step
            // fails the slot remains empty, and the next test starts afresh instead of finding
            // half a schema.
            auto neu = std::make_unique<dbtest::TestDatabase>(GetParam());
            QString grund;
            if (!neu->open(&grund)) {
                // open() gives a reason when the backend is not to be tested here, which means
                // skip. A failure without a reason is a real one.
                if (!grund.isEmpty())
                    GTEST_SKIP() << grund.toStdString();
                FAIL() << "test database could not be opened";
            }
            QString f;
            ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(neu->conn,
                                                                    GetParam() == dbtest::Backend::MariaDB
                                                                        ? ovrak::SqlDialect::MariaDB
                                                                        : ovrak::SqlDialect::SQLite,
                                                                    &f))
                << f.toStdString();
            slot = std::move(neu);
        }
        // Borrowed from the shared slot and not owned by the test.
        db = slot.get();
        // The test with the failing statement leaves its trigger in the shared database, where it
        // would refuse rows of later tests. The result is ignored on purpose of this cleanup step
        // only; it is no part of the checks.
        con().execute(QStringLiteral("drop trigger if exists kaputt"));
        for (const char *t : {"Schuljahresabschnitte", "EigeneSchule", "K_Lehrer", "LehrerAbschnittsdaten",
                              "LehrerLehramt", "LehrerLehramtFachr", "LehrerLehramtLehrbef",
                              "LehrerMehrleistung", "LehrerAnrechnung", "LehrerEntlastung"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(t)).toUtf8().constData());
        // Term 5 is the current one and term 4 the one before it. Rows of term 4 are there to show
        // that the import leaves them alone.
        exec("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (4, 2025, 2), (5, 2026, 1)");
        // Points the school at term 5, for which the import writes its rows. The school number
        // turns up again as StammschulNr in new term rows.
        exec("insert into EigeneSchule (ID, SchulNr, Schuljahresabschnitts_ID) values (1, '123456', 5)");
        // An existing teacher with a key in mixed case, his term row, a qualification and hour rows
        // in this term and the last.
        exec("insert into K_Lehrer (ID, Kuerzel, LIDKrz, Nachname, Vorname, Geburtsdatum, StaatKrz, "
             "Sortierung) "
             "values (3, 'MUE', 'MuEl', 'Alt', 'Hans', ?, 'D', 7)",
             {QDate(1970, 1, 1)});
        // Row 7 belongs to the current term and row 6 to the last. As 7 is the highest ID, the
        // tests expect the new teacher's term row to get 8.
        exec("insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, PflichtstdSoll, "
             "Einsatzstatus) values (7, 3, 5, 20, 'A'), (6, 3, 4, 18, 'A')");
        // The fixture file does not name '01'. A normal import therefore removes this row, and one
        // with FBehalten keeps it.
        exec("insert into LehrerLehramt (Lehrer_ID, LehramtKrz) values (3, '01')");
        // Hour row 1 hangs on term row 7 and row 2 on term row 6, with the same reason in both.
        // Only the term tells them apart.
        exec("insert into LehrerMehrleistung (ID, Lehrer_ID, Abschnitt_ID, MehrleistungsgrundKrz, "
             "MehrleistungStd) "
             "values (1, 3, 7, '100', 2), (2, 3, 6, '100', 3)");
    }

    db::Connection &con() { return db->conn; }
    // Since ASSERT returns from the function it stands in, a failing statement ends exec() but not
    // the calling test; the failure is still recorded.
    void exec(const char *sql, const QVariantList &werte = {})
    {
        ASSERT_TRUE(con().execute(QString::fromUtf8(sql), werte))
            << con().lastErrorText().toStdString() << sql;
    }
    QVariant wert(const char *sql, const QVariantList &werte = {})
    {
        return con().scalar(QString::fromUtf8(sql), werte);
    }
    // Turns each row into one text with "|" between the columns, so a whole result can be compared
    // at once. Null is written as NULL and thus differs from an empty text. The order is that of
    // the query, so a query for several rows needs an "order by".
    QStringList zeilen(const char *sql, const QVariantList &werte = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(con().select(QString::fromUtf8(sql), rs, werte)) << con().lastErrorText().toStdString();
        QStringList out;
        for (const QVariantList &r : std::as_const(rs.rows)) {
            QStringList teile;
            for (const QVariant &v : r)
                teile << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << teile.join(QLatin1Char('|'));
        }
        return out;
    }
    // Everything the import may touch, to compare before and after.
    QStringList alles()
    {
        // Each query has a fixed order; without it equal contents could come back in another
        // sequence and look like a change.
        QStringList out;
        for (const char *sql :
             {"select * from K_Lehrer order by ID", "select * from LehrerAbschnittsdaten order by ID",
              "select * from LehrerLehramt order by Lehrer_ID, LehramtKrz",
              "select * from LehrerLehramtFachr order by Lehrer_ID, LehramtKrz, FachrKrz",
              "select * from LehrerLehramtLehrbef order by Lehrer_ID, LehramtKrz, LehrbefKrz",
              "select * from LehrerMehrleistung order by ID", "select * from LehrerAnrechnung order by ID",
              "select * from LehrerEntlastung order by ID"})
            out << zeilen(sql);
        return out;
    }
    QStringList datei()
    {
        return {
            satz("01", {{530, QStringLiteral("  ")}}),
            // the key in lower case finds "MuEl"; a leap day of 1988
            lehrkraft("muel", QStringLiteral("Müller"), "29.02.88", "3", "", "", "25,5"),
            lehrkraft("NEUL", QStringLiteral("Neumann"), "01.01.12", "5", "", "", "28"),
            satz("62", {{9, QStringLiteral("MUEL")}, {13, QStringLiteral("02")}}),
            satz("62", {{9, QStringLiteral("MUEL")}, {13, QStringLiteral("03")}}),
            satz("62", {{9, QStringLiteral("XXXX")}, {13, QStringLiteral("02")}}),
            satz("63", {{9, QStringLiteral("MUEL")}, {13, QStringLiteral("D ")}, {15, QStringLiteral("1")}}),
            satz("64", {{9, QStringLiteral("MUEL")}, {13, QStringLiteral("M ")}, {15, QStringLiteral("*")}}),
            satz("63", {{9, QStringLiteral("NEUL")}, {13, QStringLiteral("E ")}, {15, QStringLiteral("1")}}),
            stunden("66", "MUEL", "1,5", "200"), stunden("65", "NEUL", "2", "310"),
            stunden("67", "NEUL", "abc", "400"), QStringLiteral("99 eine Zeile einer anderen Satzart")};
    }

    dbtest::TestDatabase *db = nullptr;
    QTemporaryDir dir;
};

TEST_P(LehrerImportTest, ReplacesWhatTheFileNamesInEveryEncoding)
{
    // The order matters: "cp1252" runs first and finds only the teacher from SetUp, so it alone
    // creates NEUL. The later encodings update both teachers.
    for (const char *kodierung : {"cp1252", "utf8bom", "utf16"}) {
        // each run over the result of the one before: the same file gives the same rows
        SCOPED_TRACE(kodierung);
        const QString pfad = dir.filePath(QStringLiteral("Lehrer-%1.txt").arg(QLatin1String(kodierung)));
        dateiSchreiben(pfad, datei(), QLatin1String(kodierung));
        TLehrerImport imp(&con());
        // A fixed day keeps the choice of the century for two-digit birth years independent of the
        // date of the test run.
        imp.Heute = QDate(2026, 12, 17);
        QStringList titel;
        // Progress comes repeatedly under one title, so a title is kept only when it changes.
        imp.OnFortschritt = [&](const QString &t, int, int) {
            if (titel.isEmpty() || titel.last() != t)
                titel << t;
        };
        ASSERT_TRUE(imp.DateiLesen(pfad)) << imp.Fehler().toStdString();
        ASSERT_TRUE(imp.Importieren()) << imp.Fehler().toStdString();
        // The header names no unit, and the 25,5 and 28 of this file are taken as hours.
        EXPECT_FALSE(imp.FMinuten);
        EXPECT_EQ(titel.first(), QStringLiteral("Lehrkräfte (SatzArt 61)"));
        // The last progress call has an empty title.
        EXPECT_TRUE(titel.last().isEmpty());

        // the existing teacher, matched without regard to case; the new one with his key twice
        EXPECT_EQ(zeilen("select ID, Kuerzel, LIDKrz, Nachname, Geschlecht, SerNr, StaatKrz, Sortierung from "
                         "K_Lehrer order by ID"),
                  (QStringList{"3|MUE|MuEl|Müller|3|12345|000|7", "4|NEUL|NEUL|Neumann|5|12345|000|32000"}));
        EXPECT_EQ(wert("select Geburtsdatum from K_Lehrer where ID=3").toDate(), QDate(1988, 2, 29));
        // "12" is 1912: a teacher born 2012 would be 14
        EXPECT_EQ(wert("select Geburtsdatum from K_Lehrer where ID=4").toDate(), QDate(1912, 1, 1));
        // a teacher of the statistics file is a teacher: the pick lists offer only those
        EXPECT_EQ(zeilen("select Statistik, Sichtbar, Aenderbar, PersonTyp from K_Lehrer where ID=4"),
                  QStringList{"+|+|+|LEHRKRAFT"});
        // term rows: the existing one updated, the last term's untouched, a new one for the new teacher
        EXPECT_EQ(
            zeilen("select ID, Lehrer_ID, Schuljahresabschnitts_ID, Rechtsverhaeltnis, Beschaeftigungsart, "
                   "Einsatzstatus, PflichtstdSoll from LehrerAbschnittsdaten order by ID"),
            (QStringList{"6|3|4|NULL|NULL|A|18", "7|3|5|B|VZ|*|25.5", "8|4|5|B|VZ|*|28"}));
        // Year and section come from term 5, the school number from EigeneSchule. The file holds
        // none of them.
        EXPECT_EQ(zeilen("select Jahr, Abschnitt, StammschulNr from LehrerAbschnittsdaten where ID=8"),
                  QStringList{"2026|1|123456"});
        // each distinct code its own qualification; 63 and 64 under each of them, "*" as "1"
        EXPECT_EQ(zeilen("select LehramtKrz from LehrerLehramt where Lehrer_ID=3 order by LehramtKrz"),
                  (QStringList{"02", "03"}));
        // The single record 63 for MUEL becomes two rows, one under each qualification of the two
        // records 62. The padded "D " is stored without its blank.
        EXPECT_EQ(
            zeilen("select LehramtKrz, FachrKrz, FachrAnerkennungKrz from LehrerLehramtFachr order by 1"),
            (QStringList{"02|D|1", "03|D|1"}));
        EXPECT_EQ(
            zeilen(
                "select LehramtKrz, LehrbefKrz, LehrbefAnerkennungKrz from LehrerLehramtLehrbef order by 1"),
            (QStringList{"02|M|1", "03|M|1"}));
        // hour rows of this term replaced, the last term's kept
        EXPECT_EQ(zeilen("select Lehrer_ID, Abschnitt_ID, MehrleistungsgrundKrz, MehrleistungStd from "
                         "LehrerMehrleistung order by Abschnitt_ID"),
                  (QStringList{"3|6|100|3", "3|7|200|1.5"}));
        // Still a single row after the second and third run, because the import replaces the hours
        // of the term instead of adding to them.
        EXPECT_EQ(
            zeilen("select Lehrer_ID, Abschnitt_ID, Jahr, Abschnitt, AnrechnungsgrundKrz, AnrechnungStd from "
                   "LehrerAnrechnung"),
            QStringList{"4|8|2026|1|310|2"});
        // The only record 67 has "abc" as its hours. Such a line is reported and left out, and the
        // import as a whole still succeeds.
        EXPECT_EQ(wert("select count(*) from LehrerEntlastung").toInt(), 0);

        const QString bericht = imp.Bericht().Zeilen().join(QLatin1Char('\n'));
        const bool erster = QLatin1String(kodierung) == QLatin1String("cp1252");
        // In the first run NEUL is new and MuEl changed. From the second run on both exist, so the
        // report counts 0 new and 2 changed.
        EXPECT_TRUE(bericht.contains(erster ? QStringLiteral("Lehrkräfte (SatzArt 61): 1 neu, 1 geändert")
                                            : QStringLiteral("Lehrkräfte (SatzArt 61): 0 neu, 2 geändert")))
            << bericht.toStdString();
        for (const char *teil : {"Zeile 6 (SatzArt 62): Eine Lehrkraft „XXXX“ gibt es nicht",
                                 "Zeile 9 (SatzArt 63): Die Datei nennt kein Lehramt",
                                 "Zeile 12 (SatzArt 67): Die Stunden „abc“ sind keine Zahl"})
            EXPECT_TRUE(bericht.contains(QString::fromUtf8(teil))) << bericht.toStdString();
    }
}

TEST_P(LehrerImportTest, KeepFlagCreatesOnlyWhatIsMissing)
{
    const QStringList vorher = alles();
    const QString pfad = dir.filePath(QStringLiteral("Lehrer.txt"));
    QStringList d = datei();
    // Reason '100' already has 2 hours in the current term. The 9 hours of this line must not
    // replace them.
    d << stunden("66", "MUEL", "9", "100");
    dateiSchreiben(pfad, d);
    TLehrerImport imp(&con());
    imp.FBehalten = true;
    ASSERT_TRUE(imp.DateiLesen(pfad));
    ASSERT_TRUE(imp.Importieren()) << imp.Fehler().toStdString();

    // The file says Müller and leaves the state blank, but the existing values Alt and D stay.
    EXPECT_EQ(zeilen("select Nachname, Geburtsdatum is not null, StaatKrz from K_Lehrer where ID=3"),
              QStringList{"Alt|1|D"});
    // The existing 20 hours stand against the 25,5 of the file.
    EXPECT_EQ(zeilen("select Einsatzstatus, PflichtstdSoll from LehrerAbschnittsdaten where ID=7"),
              QStringList{"A|20"});
    EXPECT_EQ(wert("select count(*) from K_Lehrer where LIDKrz='NEUL'").toInt(), 1);
    // '01' is not in the file and stays, while the missing '02' and '03' are added.
    EXPECT_EQ(zeilen("select LehramtKrz from LehrerLehramt where Lehrer_ID=3 order by 1"),
              (QStringList{"01", "02", "03"}));
    // the existing hour row keeps its hours, the new reason is added, nothing deleted
    EXPECT_EQ(
        zeilen("select Abschnitt_ID, MehrleistungsgrundKrz, MehrleistungStd from LehrerMehrleistung order by "
               "Abschnitt_ID, MehrleistungsgrundKrz"),
        (QStringList{"6|100|3", "7|100|2", "7|200|1.5"}));
    // Makes sure the import wrote something at all; the checks for kept values alone would also
    // pass if it had done nothing.
    EXPECT_NE(alles(), vorher);
    EXPECT_TRUE(imp.Bericht().Zeilen().join('\n').contains("1 unverändert gelassen"));
}

TEST_P(LehrerImportTest, HourUnitIsDecidedBeforeAnythingIsWritten)
{
    // One case: an optional header line, the required hours of two teachers as texts, the hours of
    // one record 66, and the unit and values expected from them.
    struct Fall
    {
        const char *name;
        QString kopf;
        QStringList soll;
        QString std66;
        bool minuten;
        QList<double> erwartet; // PflichtstdSoll of the teachers in file order, then the 66 hours
    };
    // Minutes are divided by 45. Without a header, 1530 gives 34 and 90 gives 2, and even 25,5
    // becomes 25.5 / 45, about 0.57. In "1.125,0" the point separates thousands, so 1125 / 45 is
    // 25. In "25.5" the point is the decimal sign, just as the comma is in "1,5".
    const QList<Fall> faelle{
        // the second teacher's 1530 turns the whole file into minutes, the first teacher too
        {"ohneKopf", QString(), {"25,5", "1530"}, "90", true, {25.5 / 45, 34, 2}},
        {"kopfMinuten",
         satz("01", {{530, QStringLiteral("01")}}),
         {"900", "1.125,0"},
         "45",
         true,
         {20, 25, 1}},
        {"kopfStunden",
         satz("01", {{530, QStringLiteral("00")}}),
         {"25.5", "28"},
         "1,5",
         false,
         {25.5, 28, 1.5}},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        // Leaves the record 66 of this case as the only hour row, because the last check reads
        // MehrleistungStd without a condition.
        exec("delete from LehrerMehrleistung");
        QStringList d;
        // Without a header the file begins with the first teacher, not with an empty line.
        if (!f.kopf.isEmpty())
            d << f.kopf;
        // MUEL is the teacher from SetUp with term row 7. ZWEI is created by the first case and
        // updated by the later ones, so the row is looked up by key and not by ID.
        d << lehrkraft("MUEL", "A", "01.01.70", "3", "D", "A", f.soll[0])
          << lehrkraft("ZWEI", "B", "01.01.70", "3", "D", "A", f.soll[1])
          << stunden("66", "ZWEI", f.std66, "200");
        TLehrerImport imp(&con());
        // Hands over the lines directly, so neither a file nor its encoding plays a part here.
        imp.ZeilenSetzen(d);
        ASSERT_TRUE(imp.Importieren()) << imp.Fehler().toStdString();
        EXPECT_EQ(imp.FMinuten, f.minuten);
        EXPECT_NEAR(wert("select PflichtstdSoll from LehrerAbschnittsdaten where ID=7").toDouble(),
                    f.erwartet[0], 1e-9);
        EXPECT_NEAR(
            wert("select PflichtstdSoll from LehrerAbschnittsdaten A, K_Lehrer L where L.ID=A.Lehrer_ID and "
                 "L.LIDKrz='ZWEI'")
                .toDouble(),
            f.erwartet[1], 1e-9);
        EXPECT_NEAR(wert("select MehrleistungStd from LehrerMehrleistung").toDouble(), f.erwartet[2], 1e-9);
    }
}

TEST_P(LehrerImportTest, AFailingStatementLeavesTheDatabaseUnchangedAndNamesTheLine)
{
    // a row the database refuses: a trigger stands in for any failing insert
    if (GetParam() == dbtest::Backend::SQLite)
        exec("create trigger kaputt before insert on LehrerMehrleistung when NEW.MehrleistungsgrundKrz='ERR' "
             "begin select raise(abort, 'kaputt'); end");
    else
        exec(
            "create trigger kaputt before insert on LehrerMehrleistung for each row if "
            "NEW.MehrleistungsgrundKrz='ERR' then signal sqlstate '45000' set message_text='kaputt'; end if");
    // Taken after the trigger was created and before the import, as the state that both failed
    // imports must leave behind.
    const QStringList vorher = alles();
    QStringList d = datei();
    d << stunden("66", "NEUL", "1", "ERR");
    TLehrerImport imp(&con());
    imp.ZeilenSetzen(d);
    EXPECT_FALSE(imp.Importieren());
    EXPECT_TRUE(imp.Fehler().startsWith(QStringLiteral("Zeile 14 (SatzArt 66): ")))
        << imp.Fehler().toStdString();
    // The text of the database error is passed on after the line number.
    EXPECT_TRUE(imp.Fehler().contains(QStringLiteral("kaputt"))) << imp.Fehler().toStdString();
    EXPECT_EQ(alles(), vorher);

    // no teacher in the file: the message, nothing written
    imp.ZeilenSetzen({satz("62", {{9, QStringLiteral("MUEL")}, {13, QStringLiteral("02")}})});
    // The same object is used again: the new lines take the place of the old ones, and the message
    // is that of the second failure.
    EXPECT_FALSE(imp.Importieren());
    EXPECT_EQ(imp.Fehler(), QStringLiteral("Die Datei enthält keine Lehrerdaten"));
    EXPECT_EQ(alles(), vorher);
}

INSTANTIATE_TEST_SUITE_P(Backends, LehrerImportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

TEST(LehrerImport, BirthYearCenturyAndInvalidDates)
{
    // The reference day for the century: two cases below lie on either side of a 16th birthday on
    // this date.
    const QDate heute(2026, 12, 17);
    struct Fall
    {
        const char *t, *m, *j;
        QDate erwartet;
    };
    // The year is read as 20xx if the teacher is then at least 16 on the reference day, otherwise
    // as 19xx. 17.12.10 makes exactly 16 and stays 2010, while one day later gives 1910. 88 would
    // lie in the future as 2088 and becomes 1988. Impossible days, letters and empty fields give
    // an invalid date.
    const Fall faelle[] = {
        {"29", "02", "88", QDate(1988, 2, 29)},
        {"29", "02", "00", QDate(2000, 2, 29)},
        {"17", "12", "10", QDate(2010, 12, 17)}, // 16 today
        {"18", "12", "10", QDate(1910, 12, 18)}, // 16 tomorrow
        {"30", "02", "90", QDate()},
        {"ab", "01", "80", QDate()},
        {"", "", "", QDate()},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(TLehrerImport::Geburtsdatum(f.t, f.m, f.j, heute), f.erwartet)
            << f.t << "." << f.m << "." << f.j;
}

// The command line: a trial run reports and writes nothing; --schreiben keeps the import.
TEST(LehrerImportProgramm, TrialRunReportsAndSchreibenWrites)
{
    QTemporaryDir dir;
    const QString schule = dir.filePath("schule.sqlite");
    {
        // The block ends this connection before the program under test opens the same file.
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = schule;
        // The file does not exist yet and is to be created; the later connections open it without
        // this option.
        p.options.insert(QStringLiteral("create"), true);
        ASSERT_TRUE(c.open(p));
        QString f;
        ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(c, ovrak::SqlDialect::SQLite, &f))
            << f.toStdString();
        ASSERT_TRUE(c.execute("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (5, 2026, 1)"));
        ASSERT_TRUE(
            c.execute("insert into EigeneSchule (ID, SchulNr, Schuljahresabschnitts_ID) values (1, '1', 5)"));
    }
    const QString lehrer = dir.filePath("Lehrer.txt");
    // The ß in the key is one byte in Windows-1252 but two in UTF-8. Key and surname keep their
    // columns only if positions are counted in characters after decoding.
    dateiSchreiben(lehrer, {lehrkraft("WEIß", QStringLiteral("Weiß"), "01.01.80", "5", "D", "A", "25,5")});
    // Opens a new connection for each count, so it sees what the program left in the file and
    // nothing from an earlier connection.
    auto anzahl = [&] {
        db::Connection c;
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = schule;
        EXPECT_TRUE(c.open(p));
        return c.scalar("select count(*) from K_Lehrer where Nachname=?", {QStringLiteral("Weiß")}).toInt();
    };
    QProcess p;
    p.start(QStringLiteral(TESSIL_MASTERDATA_EXE), {"--db", schule, "lehrer-import", lehrer});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString aus = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(aus.contains("Lehrkräfte (SatzArt 61): 1 neu")) << aus.toStdString();
    EXPECT_TRUE(aus.contains("Probelauf")) << aus.toStdString();
    // The report above speaks of one new teacher, yet none may be in the database after a trial
    // run.
    EXPECT_EQ(anzahl(), 0);

    // The QProcess can be started again because the first run has finished. One option stands
    // before the command and one after it, so both places must be accepted. Despite --behalten the
    // teacher is created, as he does not exist yet.
    p.start(QStringLiteral(TESSIL_MASTERDATA_EXE),
            {"--db", schule, "--schreiben", "lehrer-import", lehrer, "--behalten"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(anzahl(), 1);

    p.start(QStringLiteral(TESSIL_MASTERDATA_EXE),
            {"--db", schule, "lehrer-import", dir.filePath("fehlt.txt")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // A file that cannot be read gives exit code 1 and a message on standard error, not in the
    // report.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("kann nicht gelesen werden"));
}

} // namespace
