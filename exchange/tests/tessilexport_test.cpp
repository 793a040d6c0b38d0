// The exchange exporter on a small school built by each test, on SQLite and MariaDB: the same
// expected bytes on both databases, outside readers (iconv, openpyxl) for the encodings and the
// workbook, and the command line over demo schools.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/transactionhandler.h"
#include "exchange/app/exportprogramm.h"
#include "exchange/tessilexport.h"
#include "masterdata/tests/termfixtures.h"
#include "server/demoschool.h"
#include "server/schooldatabase.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace {

// Runs the exporter against a small known school and compares the files it writes with expected
// lines, bytes or column counts. The fixture empties the tables concerned, schule() inserts the
// records, and exporter() builds a configured exporter; a test then changes its options, exports
// into the temporary folder and reads the result back. Some tests fill the field table by hand and
// export a single file, others export whole kinds of data. The tests after the instantiation need
// no fixture: they check text helpers and call the command line with its output captured in
// strings.
const char *kPython = "/usr/bin/python3";

// A file that cannot be opened reads as empty, so a missing file surfaces in the caller's
// comparison rather than here.
QByteArray lesen(const QString &fn)
{
    QFile f(fn);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a UTF-8 file with mark, split at CR LF.
QStringList zeilen(const QString &fn)
{
    // The mark is three bytes long and is cut off before decoding. Dropping the final CR LF before
    // the split avoids an empty last entry, so the size is the header plus the data lines: 3 means
    // two records. Failed checks are recorded but do not stop the calling test.
    QByteArray b = lesen(fn);
    EXPECT_TRUE(b.startsWith("\xEF\xBB\xBF")) << fn.toStdString();
    QString t = QString::fromUtf8(b.mid(3));
    EXPECT_TRUE(t.endsWith(QStringLiteral("\r\n"))) << fn.toStdString();
    t.chop(2);
    return t.split(QStringLiteral("\r\n"));
}

// The progress of each file: display name -> (last position, maximum).
struct FortschrittProtokoll : TExportRueckmeldung
{
    // Holds the display name under which the next positions are filed.
    QString aktuell;
    QMap<QString, QPair<int, int>> dateien;
    // An empty text leaves the last name in place, so progress reported after it still counts for
    // that file.
    void Anzeige(const QString &text) override
    {
        if (!text.isEmpty())
            aktuell = text;
    }
    // Later calls overwrite earlier ones, so a file ends up with its last reported position.
    // Position 0 is ignored; a file without rows therefore does not appear in the map.
    void Fortschritt(int position, int maximum) override
    {
        if (position > 0)
            dateien[aktuell] = {position, maximum};
    }
    // Asks the exporter for a real maximum, which the comparison of last position and row count
    // depends on.
    bool MitMaximum() const override { return true; }
};

// Tables emptied before each fixture test, so that the expected bytes and line counts hold just
// the rows a test inserts. A test that relies on the exact content of another table needs that
// table added here.
const QStringList kTabellen = {"K_Ort",
                               "K_Schule",
                               "EigeneSchule_Faecher",
                               "SchuelerEinzelleistungen",
                               "K_Einzelleistungen",
                               "SchuelerErzAdr",
                               "K_AllgAdresse",
                               "LehrerLernplattform",
                               "Lernplattformen",
                               "CredentialsLernplattformen",
                               "SchuelerLernplattform",
                               "SchuelerFehlstunden",
                               "SchuelerVermerke",
                               "SchuelerAbitur",
                               "SchuelerAbiFaecher",
                               "SchuelerFHR",
                               "SchuelerFHRFaecher",
                               "SchuelerMerkmale",
                               "EigeneSchule_Merkmale",
                               "SchuelerZuweisungen",
                               "KursLehrer",
                               "Personengruppen",
                               "Personengruppen_Personen",
                               "AllgAdrAnsprechpartner",
                               "Schueler_AllgAdr",
                               "SchuelerTelefone",
                               "LehrerLehramt",
                               "LehrerLehramtFachr",
                               "LehrerLehramtLehrbef",
                               "SchuelerSprachenfolge",
                               "SchuelerDatenschutz",
                               "SchuelerGSDaten",
                               "SchuelerAbgaenge"};

// Works on the connection and builder of the base fixture, conn() and fx(). schule() is not part
// of SetUp, so each test has to call it before it uses the IDs stored below.
class ExportTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // GTEST_SKIP and ASSERT in the base SetUp leave that function only. Without this check the
        // deletes would run although the base had skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const QString &t : kTabellen)
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(t))) << t.toStdString();
        ASSERT_TRUE(dir.isValid());
    }

    // Terms 2020/1 .. 2022/2, current 2021/2; class 5a; Adler (class, change record, grades)
    // and Berg (no record).
    void schule(const QString &form = QStringLiteral("GY"))
    {
        // The map key is year times ten plus term, so sja[20212] is the ID of 2021/2.
        for (int j = 2020; j <= 2022; ++j)
            for (int a = 1; a <= 2; ++a)
                sja[j * 10 + a] = fx().term(j, a);
        fx().linkTerms();
        akt = sja[20212];
        fx().ownSchool(form, akt);
        jg = fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "ASDJahrgang", "Sichtbar", "Sortierung"},
                         {"05", "05", "+", 1});
        klasse = fx().klasse(akt, {"5a", jg});
        ort = fx().insert("K_Ort", {"PLZ", "Bezeichnung"}, {"12345", "Berg"});
        // The school number contains an apostrophe and a backslash, characters that upset a
        // statement if pasted into it as text. Adler refers to this row, and the base data test
        // expects its Schulnr_SIM, 777, in column 18.
        fx().insert("K_Schule", {"SchulNr", "Schulnr_SIM", "Name"}, {"99'\\1", "777", "Alte Schule"});
        // Three values are awkward on purpose of the checks: the '|' in the street must come out
        // as a blank, the house number is null and must leave "Haupt str." without a trailing
        // part, and sex code 3 is written as m.
        adler = fx().insert("Schueler",
                            {"Name", "Vorname", "Geburtsdatum", "Geschlecht", "Status",
                             "Schuljahresabschnitts_ID", "Klasse", "Jahrgang_ID", "Geloescht", "Ort_ID",
                             "Strassenname", "HausNr", "ExterneSchulnr", "LSVersetzung", "Aussiedler",
                             "Entlassart"},
                            {"Adler", "Anna", QDate(2010, 3, 5), 3, 2, akt, "5a", jg, "-", ort, "Haupt|str.",
                             QVariant(), "99'\\1", "VV", "+", "A"});
        // Berg is the sparse counterpart: no class, no year group, no term record, and sex code 7,
        // which has no replacement and must appear as 7.
        berg = fx().insert("Schueler",
                           {"Name", "Vorname", "Geburtsdatum", "Geschlecht", "Status",
                            "Schuljahresabschnitts_ID", "Geloescht", "Ort_ID"},
                           {"Berg", "Bert", QDate(2011, 1, 2), 7, 2, akt, "-", ort});
        // One definition serves both records. The main one is stored first and the change record,
        // with number 1 and NP instead of VV, second; the export has to turn that order round.
        termfix::Builder::SectionDef s{adler, akt, klasse, jg, "VV"};
        haupt = fx().section(s);
        s.wechselNr = 1;
        s.versetzungKrz = "NP";
        wechsel = fx().section(s);
        fach = fx().insert("EigeneSchule_Faecher", {"FachKrz", "Bezeichnung", "Sichtbar", "Sortierung"},
                           {"D", "Deutsch", "+", 1});
        // The remark mixes CR LF and a bare LF. In the text file the breaks come out as CR LF, in
        // the workbook cell as LF.
        fx().insert("SchuelerLeistungsdaten", {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Lernentw"},
                    {haupt, fach, "2", "Zeile eins\r\nZeile zwei\nZeile drei"});
        // A remark of blanks and a line break counts as empty: this grade appears in
        // SchuelerLeistungsdaten.dat but gets no block in SchuelerFachBemerkungen.dat.
        fx().insert("SchuelerLeistungsdaten", {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Lernentw"},
                    {haupt, fach, "3", "  \r\n  "});
        // a change record's grade never appears
        fx().insert("SchuelerLeistungsdaten", {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Lernentw"},
                    {wechsel, fach, "5", "nicht"});
    }

    // Each call replaces the previous exporter, so a reference from an earlier call is invalid
    // afterwards. The object stays in ex, which lets a test read its messages after the reference
    // has gone out of scope.
    TTessilExport &exporter(TImportExportDatenarten arten)
    {
        ex = std::make_unique<TTessilExport>(&conn());
        ex->Datenarten = arten;
        // The list has to select Schueler.*; the test with a list of names alone shows it being
        // refused. The order by Name and ID fixes Adler as record 1 and Berg as record 2.
        const QString liste = QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St "
                                             "order by Schueler.Name, Schueler.ID");
        ex->SQLAbfrage = {liste, {{"St", 2}}};
        ex->SchuelerAbfrage = ex->SQLAbfrage;
        ex->Schulnr = 123456;
        ex->Schulform = QStringLiteral("GY");
        return *ex;
    }
    QString pfad(const QString &n) const { return dir.filePath(n); }

    QTemporaryDir dir;
    std::unique_ptr<TTessilExport> ex;
    // IDs of the six terms, keyed by year times ten plus term.
    QMap<int, int> sja;
    int akt = 0, jg = 0, klasse = 0, ort = 0, adler = 0, berg = 0, haupt = 0, wechsel = 0, fach = 0;
};

// Each column shows one rule of the field table: factor, lookup, replacement, empty field or
// constant. The four rows are chosen so that rounding, a lookup without a hit and a null key each
// occur.
TEST_P(ExportTest, FieldTableFormsNotNullFactorSubstitutionAndCache)
{
    schule();
    TTessilExport e(&conn());
    e.setTabellenname(QStringLiteral("Probe"));
    // N orders the rows; ID repeats so that the lookups by "ID" run once per row all the same.
    e.AbfrageText =
        QStringLiteral(
            "select * from (select 1 as N, %1 as ID, '7' as A, '8' as B, 'abc' as C, 3 as G, %1 as Ort_ID "
            "union all "
            "select 2, %1, '7', '8', 'abc', 7, %1 union all select 3, 999, '1', '1', 'x', 3, 999 union all "
            "select 4, 998, '1', '1', 'y', 3, null) T order by N")
            .arg(ort);
    // The factor applies to numeric text and the result is rounded to a whole number, halves
    // upwards: 7 * 0.5 = 3.5 gives 4 and 1 * 0.5 gives 1. Rounding halves to the even number would
    // give 0 in the last case.
    e.FeldHinzu(QStringLiteral("A"), {}, {}, {}, QStringLiteral("A"), 0.5);
    // NOTNULL= drops a row whose key is set but finds nothing: row 3 with 999 is missing from the
    // output. Row 4 has a null key and stays, with an empty PLZ.
    e.FeldHinzu(QStringLiteral("NOTNULL=Ort_ID"), QStringLiteral("K_Ort"), QStringLiteral("PLZ"),
                QStringLiteral("select PLZ from K_Ort where ID=:1"), QStringLiteral("PLZ"));
    // With factor 0.25, 8 becomes 2 and 1 becomes 0, since 0.25 rounds down.
    e.FeldHinzu(QStringLiteral("B"), {}, {}, {}, QStringLiteral("B"), 0.25);
    // The values abc and y are not numbers, so the factor leaves them as they are.
    e.FeldHinzu(QStringLiteral("C"), {}, {}, {}, QStringLiteral("C"), 0.5);
    e.FeldHinzu(QStringLiteral("G"), {}, {}, {}, QStringLiteral("G"));
    e.FeldHinzu(QStringLiteral("ID"), QStringLiteral("K_Ort"), QStringLiteral("Bezeichnung"),
                QStringLiteral("select Bezeichnung from K_Ort where ID=:1"), QStringLiteral("Ort über ID"));
    // A column without a source field stays empty in each row, while CONST= writes the text after
    // the equals sign.
    e.FeldHinzu(QString(), {}, {}, {}, QStringLiteral("leer"));
    e.FeldHinzu(QStringLiteral("CONST=-"), {}, {}, {}, QStringLiteral("K"));
    // The replacement is registered for "g" and takes effect on column G, so the field name is
    // matched regardless of case. The value 3 becomes m; the 7 in row 2 has no entry and remains.
    e.ErsatzwertHinzu(QStringLiteral("g"), QStringLiteral("3"), QStringLiteral("m"));
    ASSERT_TRUE(e.Exportieren(pfad("probe.dat"), true)) << e.Fehler().toStdString();
    // Row 3 is dropped, yet its lookup by ID still counts among the four in the total below. Row 4
    // adds no lookup for its null Ort_ID.
    EXPECT_EQ(zeilen(pfad("probe.dat")),
              (QStringList{"A|PLZ|B|C|G|Ort über ID|leer|K", "4|12345|2|abc|m|Berg||-",
                           "4|12345|2|abc|7|Berg||-", "1||0|y|m|||-"}));
    // Rows 1 and 2 share one Ort_ID (one lookup), row 3 looks up 999; the lookups by "ID" run per row.
    EXPECT_EQ(e.AbfragenGelaufen(), 2 + 4);
}

// Exports with the same field table from two databases in turn. Rows, class suffix, cached lookups
// and the global transaction handler must all follow setConnection.
TEST_P(ExportTest, ConnectionMovesTheQueriesTheCacheAndTheTransactionHandler)
{
    schule();
    // Database B: one student in class 7b whose place has the same ID as A's place.
    db::Connection b;
    QString fehler;
    // The second database is SQLite in both runs, so in the MariaDB run the exporter also changes
    // the kind of database.
    ASSERT_TRUE(test::createSqliteSchool(b, pfad("b.sqlite"), &fehler)) << fehler.toStdString();
    termfix::Builder fb(b);
    const int t = fb.term(2024, 1);
    const int j = fb.insert("EigeneSchule_Jahrgaenge", {"InternKrz", "Sortierung"}, {"07", 1});
    const int k = fb.klasse(t, {"7b", j});
    // The place reuses A's ID on purpose of the comparison: a lookup value left over in the cache
    // would give 12345 instead of 54321.
    fb.insert("K_Ort", {"ID", "PLZ", "Bezeichnung"}, {ort, "54321", "Tal"});
    const int c = fb.insert("Schueler", {"Name", "Vorname", "Status", "Schuljahresabschnitts_ID", "Ort_ID"},
                            {"Cäsar", "Carl", 2, t, ort});
    fb.section({c, t, k, j, "VV"});

    // The handler starts without a connection, so the check after construction shows that the
    // exporter itself sets it.
    createTransactionHandler()->setConnection(nullptr);
    {
        // The inner block ends the exporter's life before the handler is destroyed.
        TTessilExport e(&conn());
        EXPECT_EQ(TransactionHandler->Connection(), &conn());
        e.setTabellenname(QStringLiteral("Probe"));
        e.AbfrageText = QStringLiteral("select ID as Schueler_ID, Name, Schuljahresabschnitts_ID, Ort_ID "
                                       "from Schueler order by Name, ID");
        // The '#' after the field name marks the column that takes the class suffix. The suffix
        // appears once KlasseZunamenHinzu is set: Adler becomes Adler#5a, and Berg without a class
        // stays Berg.
        e.FeldHinzu(QStringLiteral("Name#"), {}, {}, {}, QStringLiteral("Name"));
        e.FeldHinzu(QStringLiteral("Ort_ID"), QStringLiteral("K_Ort"), QStringLiteral("PLZ"),
                    QStringLiteral("select PLZ from K_Ort where ID=:1"), QStringLiteral("PLZ"));
        e.KlasseZunamenHinzu = true;
        ASSERT_TRUE(e.Exportieren(pfad("a.dat"), true)) << e.Fehler().toStdString();
        EXPECT_EQ(zeilen(pfad("a.dat")), (QStringList{"Name|PLZ", "Adler#5a|12345", "Berg|12345"}));

        // The same field table on B: rows, class and lookup come from B, not from A's cache.
        e.setConnection(&b);
        // The handler moves with the exporter; otherwise transactions would still go to A while
        // the rows come from B.
        EXPECT_EQ(TransactionHandler->Connection(), &b);
        ASSERT_TRUE(e.Exportieren(pfad("b.dat"), true)) << e.Fehler().toStdString();
        EXPECT_EQ(zeilen(pfad("b.dat")), (QStringList{"Name|PLZ", "Cäsar#7b|54321"}));
    }
    destroyTransactionHandler();
}

// Two problems that do not make the export return false but have to show up in the messages: a
// lookup statement that fails, and a student list with unsuitable columns.
TEST_P(ExportTest, FailingLookupIsReportedOnceWithItsRowsAndAListWithoutStudentsIsRefused)
{
    schule();
    TTessilExport e(&conn());
    e.setTabellenname(QStringLiteral("Probe"));
    e.AbfrageText = QStringLiteral("select ID, Name from Schueler order by ID");
    e.FeldHinzu(QStringLiteral("Name"), {}, {}, {}, QStringLiteral("Name"));
    // The table in this lookup does not exist, so the statement fails for both students. The
    // column stays empty, the rows are still written, and the failures are gathered into one
    // message with their number.
    e.FeldHinzu(QStringLiteral("ID"), QStringLiteral("X"), QStringLiteral("Y"),
                QStringLiteral("select Y from GibtEsNicht where ID=:1"), QStringLiteral("Y"));
    ASSERT_TRUE(e.Exportieren(pfad("probe.dat"), true));
    EXPECT_EQ(zeilen(pfad("probe.dat")), (QStringList{"Name|Y", "Adler|", "Berg|"}));
    ASSERT_EQ(e.Meldungen().size(), 1);
    EXPECT_TRUE(e.Meldungen().at(0).contains("in 2 Zeilen")) << e.Meldungen().at(0).toStdString();

    TTessilExport &f = exporter({ieSchuelerMerkmale});
    // Without Schueler.* the student kinds cannot be exported. The run still returns true; the
    // message and the absent file are the signs of the refusal.
    f.SQLAbfrage.sql = QStringLiteral("select Name from Schueler");
    ASSERT_TRUE(f.DatenExportieren(dir.path()));
    EXPECT_TRUE(f.Meldungen().join("").contains("Schueler.*"));
    EXPECT_FALSE(QFile::exists(pfad("SchuelerMerkmale.dat")));
}

// The format has no quoting: a "|" inside a value would shift the columns of its line, so it is
// written as a blank and the record is named.
TEST_P(ExportTest, SeparatorInsideAValueBecomesABlankAndIsNamed)
{
    schule();
    // Both values are bound, so the '|' reaches the table unchanged and it is the exporter that
    // has to deal with it.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Name=? where Name=?"),
                               {QStringLiteral("Ad|ler"), QStringLiteral("Adler")}));
    TTessilExport e(&conn());
    e.setTabellenname(QStringLiteral("Probe"));
    e.AbfrageText = QStringLiteral("select ID, Name, Vorname from Schueler order by ID");
    e.FeldHinzu(QStringLiteral("Name"), {}, {}, {}, QStringLiteral("Name"));
    e.FeldHinzu(QStringLiteral("Vorname"), {}, {}, {}, QStringLiteral("Vorname"));
    ASSERT_TRUE(e.Exportieren(pfad("probe.dat"), true));
    const QStringList z = zeilen(pfad("probe.dat"));
    ASSERT_EQ(z.size(), 3);
    // Two parts prove that the line kept its two columns. An unreplaced '|' would give three and
    // push Vorname into the next column.
    EXPECT_EQ(z.at(1).split(u'|').size(), 2) << z.at(1).toStdString();
    EXPECT_TRUE(z.at(1).startsWith(QStringLiteral("Ad ler|"))) << z.at(1).toStdString();
    ASSERT_EQ(e.Meldungen().size(), 1);
    EXPECT_TRUE(e.Meldungen().at(0).contains(QStringLiteral("„|“ durch ein Leerzeichen ersetzt")))
        << e.Meldungen().at(0).toStdString();
}

// The list of terms is checked rather than the files, because it decides which terms the kinds
// tied to a term cover.
TEST_P(ExportTest, TermRangeIsTheSameInEitherOrderAndUnknownEndsAreOpen)
{
    schule();
    struct Fall
    {
        int von, bis;
        QList<int> erwartet;
    };
    // The second case swaps the ends of the first and expects the same ascending list. An ID that
    // is no term leaves its side open: -5 up to 2020/1 gives the first term alone, and 2022/2 up
    // to 99999 the last alone.
    const QList<Fall> faelle = {
        {sja[20202], sja[20221], {sja[20202], sja[20211], sja[20212], sja[20221]}},
        {sja[20221], sja[20202], {sja[20202], sja[20211], sja[20212], sja[20221]}},
        {-5, sja[20201], {sja[20201]}},
        {sja[20222], 99999, {sja[20222]}},
    };
    for (const Fall &f : faelle) {
        // A new exporter per case keeps the previous range out of the next result.
        TTessilExport &e = exporter({ieKurse});
        e.AbschnittIDvon = f.von;
        e.AbschnittIDbis = f.bis;
        ASSERT_TRUE(e.DatenExportieren(dir.path()));
        EXPECT_EQ(e.AbschnittListe(), f.erwartet) << f.von << "-" << f.bis;
    }
}

// Exports the same two students once per case and checks selected columns of Adler's line. The
// cases differ in export kind, school form and promotion code; columns not listed in a case are
// not compared.
TEST_P(ExportTest, BaseDataNormalAndSchoolChange)
{
    schule();
    struct Fall
    {
        TExportArt art;
        QString form;
        // columns (1-based) and values of Adler's line
        QMap<int, QString> spalten;
        QString versetzung = QStringLiteral("VV"); // of the term record and of the last school
    };
    // In a school change the block from column 39 on is filled from the exporter's own number and
    // form, while a normal export leaves columns 39, 41 and 43 empty. Column 41 takes A01 from the
    // term record for BK and SB, repeats the form for GY and is empty for WB. Column 44 turns VV,
    // NP and FR into 0, 1 and 2 in a school change and passes them on unchanged otherwise.
    const QList<Fall> faelle = {
        {eaNormal,
         "GY",
         {{1, "Adler"},
          {4, "m"},
          {8, "Haupt str."},
          {9, "J"},
          {18, "777"},
          {21, "05"},
          {22, "5a"},
          {39, ""},
          {41, ""},
          {43, ""},
          {44, "VV"},
          {49, "A"}}},
        {eaSchulwechsel, "GY", {{39, "123456"}, {40, "GY"}, {41, "GY"}, {43, "05"}, {44, "0"}, {49, ""}}},
        {eaSchulwechsel, "BK", {{41, "A01"}}},
        {eaSchulwechsel, "SB", {{41, "A01"}}},
        {eaSchulwechsel, "WB", {{40, "WB"}, {41, ""}}},
        // the promotion is translated only in the school-change block
        {eaNormal, "GY", {{44, "NP"}}, "NP"},
        {eaSchulwechsel, "GY", {{44, "1"}}, "NP"},
        {eaSchulwechsel, "GY", {{44, "2"}}, "FR"},
        {eaNormal, "GY", {{44, "FR"}}, "FR"},
    };
    // Gives all term records the same A01, so that column 41 shows whether the value comes from
    // the record or from the school form.
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set ASDSchulgliederung='A01'")));
    // CR LF inside a plain column: two blanks
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set LSFachklKennung=? where ID=?"), {"10\r\n-01", berg}));
    for (const Fall &f : faelle) {
        ASSERT_TRUE(conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set VersetzungKrz=? where ID=?"),
                                   {f.versetzung, haupt}));
        ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set LSVersetzung=? where ID=?"),
                                   {f.versetzung, adler}));
        // The exporter helper presets GY, so the form of the case has to be set after it.
        TTessilExport &e = exporter({ieSchuelerBasisdaten});
        e.Exportart = f.art;
        e.Schulform = f.form;
        ASSERT_TRUE(e.DatenExportieren(dir.path())) << e.Fehler().toStdString();
        const QStringList z = zeilen(pfad("SchuelerBasisdaten.dat"));
        ASSERT_EQ(z.size(), 3);
        const QStringList kopf = z.at(0).split(u'|');
        EXPECT_EQ(kopf.size(), 58);
        // Index 42 is column 43: its title depends on the export kind, as its content does.
        EXPECT_EQ(kopf.at(42), f.art == eaNormal ? "LS Jahrgang" : "LS Entlassjahrgang");
        const QStringList a = z.at(1).split(u'|');
        ASSERT_EQ(a.size(), 58);
        // The map counts columns from 1, the split list from 0. The case with key 44 therefore
        // reads index 43.
        for (auto it = f.spalten.cbegin(); it != f.spalten.cend(); ++it)
            EXPECT_EQ(a.at(it.key() - 1), it.value()) << f.form.toStdString() << " column " << it.key();
        // Berg: no class, unknown sex code stays, no term record
        const QStringList b = z.at(2).split(u'|');
        // Index 3 is the sex column and index 21 the class column, the same ones that the first
        // case reads as 4 and 22 for Adler.
        EXPECT_EQ(b.at(3), "7");
        EXPECT_EQ(b.at(21), "");
        // CR and LF are replaced one by one, so "10\r\n-01" becomes "10", two blanks and "-01".
        // The value is looked at in the normal export alone.
        if (f.art == eaNormal)
            EXPECT_EQ(b.at(46), "10  -01");
    }
    // "|" in a value: replaced and named
    EXPECT_TRUE(ex->Meldungen().join("\n").contains("SchuelerBasisdaten.dat, Datensatz 1, Spalte „Straße“"))
        << ex->Meldungen().join("\n").toStdString();
}

// Four kinds in one run over the current term, which holds Adler's main record and change record.
// The test fixes the order of the two and which grades and remarks are left out.
TEST_P(ExportTest, ClassSuffixChangeRecordFirstAndRemarkBlocks)
{
    schule();
    TTessilExport &e = exporter(
        {ieSchuelerBasisdaten, ieSchuelerLernabschnittsdaten, ieSchuelerLeistungsdaten, ieSchuelerFachBem});
    e.KlasseZunamenHinzu = true;
    // Both ends on the same term narrow the export to 2021/2.
    e.AbschnittIDvon = akt;
    e.AbschnittIDbis = akt;
    ASSERT_TRUE(e.DatenExportieren(dir.path())) << e.Fehler().toStdString();
    // The suffix goes to the surname in the first column; Berg has no class and keeps the bare
    // name.
    EXPECT_TRUE(zeilen(pfad("SchuelerBasisdaten.dat")).at(1).startsWith("Adler#5a|Anna|05.03.2010|m|"));
    EXPECT_TRUE(zeilen(pfad("SchuelerBasisdaten.dat")).at(2).startsWith("Berg|Bert|02.01.2011|7|"));
    const QStringList la = zeilen(pfad("SchuelerLernabschnittsdaten.dat"));
    ASSERT_EQ(la.size(), 3);
    // 29 separators make 30 columns.
    EXPECT_EQ(la.at(0).count(u'|'), 29);
    EXPECT_EQ(la.at(1).split(u'|').at(17), "NP"); // the change record first
    EXPECT_EQ(la.at(2).split(u'|').at(17), "VV"); // the main record last
    // Header plus the two grades of the main record. The grade with the blank remark is included,
    // the one of the change record is not.
    EXPECT_EQ(zeilen(pfad("SchuelerLeistungsdaten.dat")).size(), 3);
    // The remark is wrapped between the lines <V> and </V> after its record line, and the bare LF
    // in it has become CR LF. In the literal the escape \xBF ends at the N; a letter from A to F
    // in that place would be read as part of the escape.
    EXPECT_EQ(
        lesen(pfad("SchuelerFachBemerkungen.dat")),
        QByteArray("\xEF\xBB\xBFNachname|Vorname|Geburtsdatum|Jahr|Abschnitt|Fach\r\n"
                   "Adler#5a|Anna|05.03.2010|2021|2|D\r\n<V>\r\nZeile eins\r\nZeile zwei\r\nZeile drei\r\n"
                   "</V>\r\n"));
}

// Covers the teachers' files: one file fed by three tables, the replacement of a file that already
// exists, and the filter for visible teachers.
TEST_P(ExportTest, SpecialTimesHoldThreeTablesUnderOneHeaderAndReplaceAnOldFile)
{
    schule();
    const int l = fx().lehrer(QStringLiteral("ABC"));
    fx().lehrerAbschnitt(l, akt);
    // XYZ is created as hidden and also has a term record, so it is the visibility filter that has
    // to keep it out, not missing data.
    fx().lehrerAbschnitt(fx().lehrer(QStringLiteral("XYZ"), false), akt, false);
    {
        // The inner block closes the file before the export. If the exporter appended, the line
        // "alt" would still stand before the mark.
        QFile alt(pfad("LehrkraefteSonderzeiten.dat"));
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write("alt\r\n");
    }
    TTessilExport &e = exporter({ieLehrer});
    e.NurSichtbar = true;
    ASSERT_TRUE(e.DatenExportieren(dir.path())) << e.Fehler().toStdString();
    // The header stands once, followed by the rows of the three tables. Hours use a decimal comma
    // and no trailing zeros: 1,5 and 0,5, but 2.
    EXPECT_EQ(lesen(pfad("LehrkraefteSonderzeiten.dat")),
              QByteArray("\xEF\xBB\xBFLehrkraft|Zeitart|Grund|Anzahl Stunden\r\nABC|ANRECHNUNG|200|1,5\r\n"
                         "ABC|MEHRLEISTUNG|100|0,5\r\nABC|MINDERLEISTUNG|300|2\r\n"));
    const QStringList lk = zeilen(pfad("Lehrkraefte.dat"));
    ASSERT_EQ(lk.size(), 2); // the hidden teacher is left out
    EXPECT_EQ(lk.at(0).count(u'|'), 22);
    // Index 18 is column 19; the number is written with a decimal comma here as well.
    EXPECT_EQ(lk.at(1).split(u'|').at(18), "25,5");
    EXPECT_EQ(lk.at(1).split(u'|').at(20), "");
}

// Exports all kinds at once. The small school leaves many files without rows, so what is compared
// is the header's column count, the set of files and the progress reports.
TEST_P(ExportTest, EveryKindWritesItsFileWithItsColumnCount)
{
    schule();
    // File name to number of columns. The entry count is also the expected number of .dat files,
    // so a new file or column in the export needs a change here.
    const QMap<QString, int> spalten = {{"SchuleMerkmale.dat", 1},
                                        {"Faecher.dat", 9},
                                        {"Jahrgaenge.dat", 3},
                                        {"Klassen.dat", 12},
                                        {"Lehrkraefte.dat", 23},
                                        {"LehrkraefteSonderzeiten.dat", 4},
                                        {"LehrkraefteLehraemter.dat", 3},
                                        {"LehrkraefteFachrichtungen.dat", 3},
                                        {"LehrkraefteLehrbefaehigungen.dat", 3},
                                        {"LehrkraefteLernplattformen.dat", 4},
                                        {"Kurse.dat", 12},
                                        {"KurseLehrkraefte.dat", 6},
                                        {"Adressen.dat", 14},
                                        {"Ansprechpartner.dat", 9},
                                        {"SchuelerBasisdaten.dat", 58},
                                        {"SchuelerZusatzdaten.dat", 29},
                                        {"SchuelerLernabschnittsdaten.dat", 30},
                                        {"SchuelerLeistungsdaten.dat", 19},
                                        {"SchuelerFachBemerkungen.dat", 6},
                                        {"SchuelerTeilleistungen.dat", 11},
                                        {"SchuelerSprachenfolgen.dat", 10},
                                        {"SchuelerErzieher.dat", 19},
                                        {"SchuelerTelefonnummern.dat", 5},
                                        {"SchuelerAdressen.dat", 27},
                                        {"SchuelerMerkmale.dat", 4},
                                        {"SchuelerBisherigeSchulen.dat", 14},
                                        {"SchuelerAbitur.dat", 37},
                                        {"SchuelerAbiFaecher.dat", 39},
                                        {"SchuelerVermerke.dat", 5},
                                        {"SchuelerZeugnisBemerkungen.dat", 5},
                                        {"SchuelerASV.dat", 5},
                                        {"SchuelerAUE.dat", 5},
                                        {"SchuelerLELS.dat", 5},
                                        {"SchuelerFehlstunden.dat", 13},
                                        {"SchuelerGSDaten.dat", 20},
                                        {"SchuelerZuweisungen.dat", 7},
                                        {"SchuelerFHR.dat", 39},
                                        {"SchuelerFHRFaecher.dat", 29},
                                        {"SchuelerDatenschutz.dat", 6},
                                        {"SchuelerLernplattformen.dat", 7},
                                        {"Personengruppen.dat", 5},
                                        {"Personengruppen_Personen.dat", 17}};
    FortschrittProtokoll protokoll;
    // The helper returns the exporter kept in ex, so the progress receiver is set on the object
    // that runs in the next statement.
    exporter(TImportExportDatenarten::alle()).Rueckmeldung = &protokoll;
    ASSERT_TRUE(ex->DatenExportieren(dir.path())) << ex->Fehler().toStdString();
    // the bar's maximum is each file's row count, counted first with the same bound values
    EXPECT_GE(protokoll.dateien.size(), 5);
    // The last position reported has to equal the maximum. A count taken with a different filter
    // than the export itself would make the two differ.
    for (auto it = protokoll.dateien.cbegin(); it != protokoll.dateien.cend(); ++it)
        EXPECT_EQ(it.value().first, it.value().second) << it.key().toStdString();
    for (auto it = spalten.cbegin(); it != spalten.cend(); ++it) {
        const QStringList z = zeilen(pfad(it.key()));
        ASSERT_FALSE(z.isEmpty()) << it.key().toStdString();
        EXPECT_EQ(z.at(0).count(u'|') + 1, it.value()) << it.key().toStdString();
        EXPECT_TRUE(IstAustauschDateiname(it.key()));
    }
    // Together with the loop above this rules out extra .dat files: the names in the map exist,
    // and there are no more of them.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.dat"}).size(), spalten.size());
    // section counts from 0, so this is column 23; the next check reads columns 6 to 8.
    EXPECT_EQ(zeilen(pfad("SchuelerFHR.dat")).at(0).section(u'|', 22, 22), "JSII_3_3_W");
    EXPECT_EQ(zeilen(pfad("SchuelerFHRFaecher.dat")).at(0).section(u'|', 5, 7), "PSII_2_1|RS11_2_1|KS11_2_1");
    // initial passwords are owner-only
    EXPECT_EQ(QFile::permissions(pfad("SchuelerLernplattformen.dat")) & 0x0077, 0);
    // The counterpart shows that the restriction applies to the file with passwords and not to the
    // whole export.
    EXPECT_NE(QFile::permissions(pfad("Klassen.dat")) & QFileDevice::ReadOther, 0);
}

// Every file's header line, byte by byte, against the column tables of the file set (one line per
// file: name, tab, header), read back by Python's csv with "|" and no quoting.
TEST_P(ExportTest, EveryFileBeginsWithTheHeaderLineOfItsColumnTable)
{
    schule();
    exporter(TImportExportDatenarten::alle());
    ASSERT_TRUE(ex->DatenExportieren(dir.path())) << ex->Fehler().toStdString();
    // TESSIL_SOURCE_DIR has to be a string literal from the build, as it is joined with the path
    // at compile time.
    QFile golden(QStringLiteral(TESSIL_SOURCE_DIR "/exchange/tests/golden/austauschdateien_kopfzeilen.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QStringList dateien;
    QMap<QString, QString> soll;
    // The part after the first tab is taken whole as the header. dateien keeps the order of the
    // golden file, while soll serves for lookup by name.
    for (const QString &z : QString::fromUtf8(golden.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        dateien << z.section(u'\t', 0, 0);
        soll.insert(dateien.last(), z.section(u'\t', 1));
        // Mark, header and CR LF are compared as bytes, so a header that merely begins with the
        // expected text fails. The data rows after it are not looked at.
        EXPECT_TRUE(lesen(pfad(dateien.last())).startsWith("\xEF\xBB\xBF" + z.section(u'\t', 1).toUtf8() + "\r\n"))
            << dateien.last().toStdString();
    }
    // utf-8-sig removes the mark, and QUOTE_NONE makes quote characters ordinary text, in line
    // with a format that has no quoting. Only the first row of each file is read, and the result
    // is one JSON object keyed by the full path.
    QProcess p;
    p.start(kPython, QStringList{"-c",
                                 "import csv,sys,json\n"
                                 "out={}\n"
                                 "for fn in sys.argv[1:]:\n"
                                 "  with open(fn,encoding='utf-8-sig',newline='') as f:\n"
                                 "    out[fn]=next(csv.reader(f,delimiter='|',quoting=csv.QUOTE_NONE))\n"
                                 "print(json.dumps(out))"} +
                                [&] {
                                    QStringList l;
                                    for (const QString &d : dateien)
                                        l << pfad(d);
                                    return l;
                                }());
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject gelesen = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // Joining the columns again must give the golden header. A path missing from the JSON yields
    // an empty list and so fails the comparison.
    for (const QString &d : dateien) {
        QStringList spalten;
        for (const QJsonValue &v : gelesen.value(pfad(d)).toArray())
            spalten << v.toString();
        EXPECT_EQ(spalten.join(u'|').toStdString(), soll.value(d).toStdString()) << d.toStdString();
    }
}

TEST_P(ExportTest, EmptyStudentListSkipsTheStudentKindsOnly)
{
    schule();
    TTessilExport &e = exporter({ieKlassen, ieSchuelerBasisdaten, ieSchuelerMerkmale});
    // No student has status 99, so the list is valid but empty. Two student kinds are requested,
    // yet the message appears once, and the class file, which does not depend on the list, is
    // written.
    e.SQLAbfrage.werte = {{"St", 99}};
    ASSERT_TRUE(e.DatenExportieren(dir.path()));
    EXPECT_EQ(e.Meldungen(), QStringList{"Keine Schüler ausgewählt"});
    EXPECT_TRUE(QFile::exists(pfad("Klassen.dat")));
    EXPECT_FALSE(QFile::exists(pfad("SchuelerBasisdaten.dat")));
}

// Exports the same data twice, as UTF-8 and as Windows-1252, and decodes the second with iconv.
// Apart from the mark and the replaced letter both must be equal.
TEST_P(ExportTest, AnsiVariantReadsBackLikeUtf8AndListsUnencodableRecords)
{
    schule();
    // Windows-1252 has no Ł but does have Ä. Berg's first name therefore loses a letter and must
    // be listed, while Adler's Änne must pass without a message.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Vorname=? where ID=?"), {"Łucja", berg}));
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Vorname=? where ID=?"), {"Änne", adler}));
    ASSERT_TRUE(exporter({ieSchuelerBasisdaten, ieSchuelerFachBem}).DatenExportieren(dir.path()));
    const QByteArray utf8 = lesen(pfad("SchuelerBasisdaten.dat"));
    const QByteArray bem = lesen(pfad("SchuelerFachBemerkungen.dat"));
    // A folder of its own keeps the second run from overwriting the UTF-8 files.
    QDir(dir.path()).mkdir("ansi");
    TTessilExport &e = exporter({ieSchuelerBasisdaten, ieSchuelerFachBem});
    e.UTF8 = false;
    ASSERT_TRUE(e.DatenExportieren(pfad("ansi")));
    for (const auto &[name, u8] : {std::pair{QString("SchuelerBasisdaten.dat"), utf8},
                                   std::pair{QString("SchuelerFachBemerkungen.dat"), bem}}) {
        const QByteArray ansi = lesen(pfad("ansi/" + name));
        EXPECT_FALSE(ansi.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(ansi.endsWith("\r\n"));
        // Equal counts mean that there is no LF without a CR before it, also within the remark
        // lines.
        EXPECT_EQ(ansi.count("\r\n"), ansi.count('\n'));
        QProcess p;
        p.start("iconv", {"-f", "WINDOWS-1252", "-t", "UTF-8", pfad("ansi/" + name)});
        ASSERT_TRUE(p.waitForFinished());
        // The expected text is the UTF-8 file without its three-byte mark and with the one
        // unencodable letter as '?'. In the remark file the replacement finds nothing, because
        // Berg has no grades.
        QByteArray erwartet = u8.mid(3);
        erwartet.replace("Łucja", "?ucja");
        EXPECT_EQ(p.readAllStandardOutput(), erwartet) << name.toStdString();
    }
    const QString m = e.Meldungen().join("\n");
    // The message shows the record with its original letter, so the lost character can still be
    // recognised.
    EXPECT_TRUE(m.contains("SchuelerBasisdaten.dat, Datensatz 2: Berg|Łucja|02.01.2011")) << m.toStdString();
    EXPECT_FALSE(m.contains("Datensatz 1:")) << m.toStdString();
}

// With a workbook name set, the same export goes into one file. An outside reader then checks
// sheet names, cell types, the bold header and two values formed specially.
TEST_P(ExportTest, WorkbookHoldsOneSheetPerFileWithTextCellsAndNoDatFile)
{
    schule();
    const int l = fx().lehrer(QStringLiteral("ABC"));
    fx().lehrerAbschnitt(l, akt);
    // Platform, credentials and their link to the teacher give the teachers' platform sheet a row;
    // SetUp had emptied these tables.
    const int pf = fx().insert("Lernplattformen", {"Bezeichnung"}, {"Lernwelt"});
    const int cr = fx().insert("CredentialsLernplattformen",
                               {"Benutzername", "Initialkennwort", "LernplattformID"}, {"abc", "geheim", pf});
    fx().insert("LehrerLernplattform", {"LehrerID", "LernplattformID", "CredentialID"}, {l, pf, cr});
    fx().insert("K_AllgAdresse", {"AllgAdrName1", "AllgAdrStrassenname", "AllgAdrHausNr"},
                {"Firma", "Weg", "3a"});
    // The table behind ieSchuelerMerkmale is empty here, and the expected list below has no sheet
    // for it.
    TTessilExport &e = exporter({ieKlassen, ieLehrer, ieLehrerLernplattformen, ieBetriebe,
                                 ieSchuelerBasisdaten, ieSchuelerFachBem, ieSchuelerMerkmale});
    const QString xlsx = pfad("auskunft.xlsx");
    e.XLSDatei = xlsx;
    ASSERT_TRUE(e.DatenExportieren(dir.path())) << e.Fehler().toStdString();
    // The export clears the workbook name after use, so a further export with this object needs it
    // set again.
    EXPECT_TRUE(e.XLSDatei.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.dat"}).isEmpty());
    // The mask 0x0077 covers the permission bits of group and others in Qt. The workbook contains
    // an initial password and must be readable by its owner alone.
    EXPECT_EQ(QFile::permissions(xlsx) & 0x0077, 0);

    // For each sheet the script returns the title, the cell values, the distinct types of the
    // filled cells and whether the first row is bold.
    const QString script = QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = []
for ws in wb.worksheets:
    rows = [[c.value for c in r] for r in ws.iter_rows()]
    types = sorted({c.data_type for r in ws.iter_rows() for c in r if c.value is not None})
    bold = all(c.font.b for c in ws[1] if c.value is not None)
    out.append({'name': ws.title, 'rows': rows, 'types': types, 'bold': bold})
print(json.dumps(out))
)");
    QProcess p;
    p.start(QString::fromLatin1(kPython), {"-c", script, xlsx});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonArray blaetter = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    QStringList namen;
    for (const auto &b : blaetter) {
        namen << b.toObject().value("name").toString();
        EXPECT_TRUE(b.toObject().value("bold").toBool());
        // "s" is openpyxl's type for text. Dates and numbers are thus stored as text too, and a
        // spreadsheet does not reinterpret them.
        EXPECT_EQ(b.toObject().value("types").toArray(), QJsonArray{"s"});
    }
    // The sheets follow the exporter's order, not that of the request. Repeated titles are
    // numbered, and the title of the platform sheet is cut to 31 characters.
    EXPECT_EQ(namen, (QStringList{"Schüler-Basisdaten", "Klassen", "Lehrkräfte", "Lehrkräfte (2)",
                                  "Lehrkräfte (3)", "Lehrkräfte (4)", "Daten der Lehrkräfte zu Lernpla",
                                  "Weitere Adressen-Betriebe", "Fachbemerkungen"}));
    // Header, record line and remark. The block that takes several lines in the text file is one
    // cell here, without the <V> lines and with LF as the break.
    const QJsonArray bem = blaetter.last().toObject().value("rows").toArray();
    ASSERT_EQ(bem.size(), 3);
    EXPECT_EQ(bem.at(1).toArray().at(0).toString(), "Adler");
    EXPECT_EQ(bem.at(2).toArray().at(0).toString(), "Zeile eins\nZeile zwei\nZeile drei");
    // Index 7 is the sheet of the business addresses. Its fourth column joins the separately
    // stored street and house number to "Weg 3a".
    const QJsonArray adr = blaetter.at(7).toObject().value("rows").toArray();
    EXPECT_EQ(adr.at(1).toArray().at(3).toString(), "Weg 3a");
}

// A new TEST_P of this fixture runs on both databases without further entries, so its expected
// values must not depend on the database.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ExportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// The count is taken from the text of the statement, and the cases fix where the text may be cut.
TEST(ExchangeFileSet, CountStatementDropsTheSelectListAndTheOrder)
{
    // The second case has three false hits before the real from: one in a subselect, one in a
    // string and one at the end of the name Xfrom; the ')' in quotes must not disturb the bracket
    // depth. An order by inside brackets stays. For distinct and group by the number of rows
    // depends on the part that would be dropped, so the whole statement is wrapped instead.
    const struct
    {
        const char *sql, *zaehlen;
    } faelle[] = {
        {"select S.Name, X.* from X join S on S.ID=X.S_ID where S.ID in (1,2) order by S.Name, X.ID",
         "select count(*) from X join S on S.ID=X.S_ID where S.ID in (1,2) "},
        {"select (select max(B.n) from B where B.a=A.a) as m, 'from' as w, A.Xfrom from A "
         "where A.t=')' ORDER BY A.ID",
         "select count(*) from A where A.t=')' "},
        {"select A.* from A where A.ID in (select ID from B order by ID)",
         "select count(*) from A where A.ID in (select ID from B order by ID)"},
        {"select distinct A.x from A order by A.x",
         "select count(*) from (select distinct A.x from A order by A.x) Zeilen"},
        {"select A.x from A group by A.x", "select count(*) from (select A.x from A group by A.x) Zeilen"},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(ZaehlAbfrage(QString::fromUtf8(f.sql)), QString::fromUtf8(f.zaehlen)) << f.sql;
}

TEST(ExchangeFileSet, SheetNamesLineFormsAndNames)
{
    EXPECT_EQ(ArbeitsblattName("a:b/c\\d?e*f[g]", {}), "a-b-c-d-e-f-g-");
    // The second argument lists the names already taken; the number goes up until the name is
    // free.
    EXPECT_EQ(ArbeitsblattName("Lehrkräfte", {"Lehrkräfte"}), "Lehrkräfte (2)");
    EXPECT_EQ(ArbeitsblattName("Lehrkräfte", {"Lehrkräfte", "Lehrkräfte (2)"}), "Lehrkräfte (3)");
    // Forty x are cut to 31 and then collide with the name already taken. The number has to fit
    // within the 31 characters, so more of the name gives way.
    EXPECT_EQ(ArbeitsblattName(QString(40, u'x'), {QString(31, u'x')}).size(), 31);
    EXPECT_EQ(TrennzeichenFehlerText(3, 7), "Falsche Anzahl von Trennzeichen (3) in Zeile 7");
    // 32 hexadecimal digits, four hyphens and the two braces.
    EXPECT_EQ(GUIDErzeugen().size(), 38);
    QString z;
    // The flag marks the first column, which gets no separator before it. It cannot be derived
    // from an empty line, since the first value may itself be empty: the three calls give "", "|b"
    // and "|b|".
    SpalteAnhaengen({}, z, true);
    SpalteAnhaengen("b", z, false);
    SpalteAnhaengen({}, z, false);
    EXPECT_EQ(z, "|b|");
    EXPECT_EQ(AustauschWert(1.5), "1,5");
    // A time of exactly midnight is left out, so a plain date stored with a time appears as a
    // date; any other time is written in full.
    EXPECT_EQ(AustauschWert(QDateTime(QDate(2008, 3, 5), QTime(0, 0))), "05.03.2008");
    EXPECT_EQ(AustauschWert(QDateTime(QDate(2008, 3, 5), QTime(7, 8, 9))), "05.03.2008 07:08:09");
    EXPECT_EQ(AustauschWert(QStringLiteral("a\r\nb")), "a  b");
    // A suffix after an underscore, here a number, does not stop the name from being recognised.
    EXPECT_TRUE(IstAustauschDateiname("SchuelerBasisdaten_123456.dat"));
    EXPECT_FALSE(IstAustauschDateiname("fremd.dat"));
    // The position in the list has to equal the value of the enumeration, which allows access by
    // index. A new kind must be inserted at the matching place in both.
    EXPECT_EQ(Datenarten().size(), kAnzahlDatenarten);
    for (int i = 0; i < kAnzahlDatenarten; ++i)
        EXPECT_EQ(int(Datenarten().at(i).art), i);
}

// The command line over demo schools writes every file, and every file has rows in at least
// one of the demos (assignments are kept at the Gesamtschule).
TEST(ExchangeCommandLine, ExportsEveryKindOfTheDemoSchools)
{
    QMap<QString, QStringList> ohneZeilen; // file -> demos where it holds its header only
    const auto formen = {ovrak::demo::SchoolForm::GY, ovrak::demo::SchoolForm::BK, ovrak::demo::SchoolForm::GE};
    for (const auto form : formen) {
        QTemporaryDir d;
        db::Connection c;
        ovrak::DemoOptions o;
        // With 120 students the checks for more than 100 lines below have some room.
        o.students = 120;
        o.schoolForm = form;
        QString error;
        ASSERT_TRUE(test::createSqliteSchool(c, d.filePath("demo.sqlite"), &error) &&
                    ::test::writeDemoSchool(c, o, ::test::demoAccounts(), &error))
            << error.toStdString();
        // The command line opens the file by its path, so the test lets go of its own connection
        // first.
        c.close();
        // The target folder must exist beforehand; the second call below shows that the program
        // refuses a missing one.
        QDir(d.path()).mkdir("aus");
        QString ausText, errText;
        QTextStream aus(&ausText), err(&errText);
        // The students' platform kind is named in addition to all. The teachers' platform kind is
        // not named and its file is missing afterwards, so all does not cover it.
        const int rc = ExchangeProgramm({"export", "--db", d.filePath("demo.sqlite"), "--ziel",
                                         d.filePath("aus"), "--kinds", "all,SchuelerLernplattformen"},
                                        aus, err);
        ASSERT_EQ(rc, 0) << errText.toStdString() << ausText.toStdString();
        const QStringList dateien = QDir(d.filePath("aus")).entryList({"*.dat"});
        EXPECT_EQ(dateien.size(), 41)
            << dateien.join(",").toStdString(); // all but the teachers' platform file
        EXPECT_FALSE(dateien.contains("LehrkraefteLernplattformen.dat"));
        // The export of initial passwords has to be mentioned in the program's output.
        EXPECT_TRUE(ausText.contains("Initialkennwörter"));
        EXPECT_GT(zeilen(d.filePath("aus/SchuelerBasisdaten.dat")).size(), 100);
        EXPECT_GT(zeilen(d.filePath("aus/SchuelerLeistungsdaten.dat")).size(), 100);
        // Fewer than two lines means a header without rows. That is noted per school form and is
        // no failure yet.
        for (const QString &n : dateien)
            if (zeilen(d.filePath("aus/" + n)).size() < 2)
                ohneZeilen[n] << ovrak::demo::schoolFormName(form);

        QString f2;
        // Both streams write into one string, so the check finds the message whichever of them the
        // program uses.
        QTextStream err2(&f2), aus2(&f2);
        EXPECT_EQ(
            ExchangeProgramm({"export", "--db", d.filePath("demo.sqlite"), "--ziel", d.filePath("fehlt")},
                             aus2, err2),
            1);
        EXPECT_TRUE(f2.contains("Falsches Ausgabeverzeichnis"));
    }
    QStringList leer;
    // A file fails if it was empty in all the school forms tried; rows in a single one are enough.
    for (auto it = ohneZeilen.cbegin(); it != ohneZeilen.cend(); ++it)
        if (it.value().size() == int(formen.size()))
            leer << it.key();
    EXPECT_TRUE(leer.isEmpty()) << leer.join(", ").toStdString();
}

// A file the exporter cannot save (a folder stands in its place) is named and fails the run; the
// other files are still written. The same for the workbook.
TEST(ExchangeCommandLine, AFileThatCannotBeSavedFailsTheRun)
{
    QTemporaryDir d;
    db::Connection c;
    QString error;
    ASSERT_TRUE(test::createSqliteSchool(c, d.filePath("schule.sqlite"), &error)) << error.toStdString();
    // One subject gives Faecher.dat and the workbook a row to write, so a skipped empty export
    // cannot be mistaken for the failed save.
    ASSERT_TRUE(
        c.execute(QStringLiteral("insert into EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Sichtbar, "
                                 "Sortierung) values (1, 'D', 'Deutsch', '+', 1)")))
        << c.lastErrorText().toStdString();
    c.close();
    // A folder with the name of the target file makes saving impossible without relying on
    // permissions, which would not stop a run as administrator.
    QDir(d.path()).mkpath("aus/Faecher.dat");
    QDir(d.path()).mkpath("mappe.xlsx");
    // fehlt is the path that cannot be written. geschrieben names a file that must appear despite
    // it and is empty where there is no second file.
    struct Fall
    {
        QStringList argumente;
        QString fehlt, geschrieben;
    };
    // In the first case Jahrgaenge comes after the failed Faecher, which shows that the run goes
    // on. The workbook case has a single target and so nothing else to check.
    const Fall faelle[] = {
        {{"--ziel", d.filePath("aus"), "--kinds", "Faecher,Jahrgaenge"},
         d.filePath("aus/Faecher.dat"),
         d.filePath("aus/Jahrgaenge.dat")},
        {{"--xlsx", d.filePath("mappe.xlsx"), "--kinds", "Faecher"}, d.filePath("mappe.xlsx"), QString()}};
    for (const Fall &f : faelle) {
        QString ausText, errText;
        QTextStream aus(&ausText), err(&errText);
        EXPECT_EQ(ExchangeProgramm(QStringList{"export", "--db", d.filePath("schule.sqlite")} + f.argumente,
                                   aus, err),
                  1)
            << ausText.toStdString();
        // The error output has to give both the number of unsaved files and the name of the one
        // concerned.
        EXPECT_TRUE(errText.contains(QStringLiteral("1 Datei wurde nicht gespeichert: ")) &&
                    errText.contains(QFileInfo(f.fehlt).fileName()))
            << errText.toStdString();
        // The table behind this file has no rows here, so the header line is the proof that it was
        // written.
        if (!f.geschrieben.isEmpty())
            EXPECT_EQ(zeilen(f.geschrieben).value(0), QStringLiteral("InternKrz|StatistikKrz|Gliederung"));
    }
}

} // namespace
