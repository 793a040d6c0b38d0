// The importer frame and its resolvers on a real school database (SQLite file and the MariaDB
// test server): one small test kind writes K_Ort rows from lines "PLZ|Bezeichnung|Kreis".

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "exchange/importtext.h"
#include "exchange/tessilimport.h"
#include "masterdata/tests/termfixtures.h"
#include "server/schema/schemadescription.h"

namespace {

// Runs the data importer against a real database on two backends and compares the rows, messages
// and cached IDs it leaves behind. The fixture empties the import tables, builds the two terms of
// 2024 with three classes and creates a new importer. A test then writes a small text file into a
// temporary folder and has the importer run a callback per data line or a registered kind per
// file, or it calls a resolver directly without a file. The importer carries its value buffer,
// caches, mode and messages from call to call, so tests that need a clean start within one body
// replace it or create a second one. Counts and ID comparisons rely on the emptied tables.
const QStringList kImportTabellen = {"K_Ort", "K_Ortsteil", "K_TelefonArt", "K_Religion", "K_ErzieherArt",
                                     "K_Schule", "AllgAdrAnsprechpartner", "K_AllgAdresse",
                                     "EigeneSchule_Fachklassen", "K_Einzelleistungen", "SchuelerDatenschutz",
                                     "K_Datenschutz"};

// Opening with WriteOnly truncates, so a test can rewrite the same name with new content. Lines
// end in CRLF, the last one too. The ASSERT leaves only this helper: after a failed open the
// calling test goes on without the file.
void schreiben(const QString &fn, const QStringList &zeilen, const QByteArray &kodierung = "utf-8")
{
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString text = zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // UTF-8 gets a byte order mark; any other value of kodierung writes Latin-1 without a mark.
    // For the umlauts used here the Latin-1 bytes are the same as in Windows-1252.
    if (kodierung == "utf-8")
        f.write("\xEF\xBB\xBF" + text.toUtf8());
    else
        f.write(text.toLatin1());
}

// GoogleTest builds a new fixture object per test, so the folder, the IDs and the importer are
// never shared between tests. The parameter selects the backend, and isMariaDb() marks the few
// places where the expected result depends on it.
class ImportTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without this
        // check the code below would go on to use a connection that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Tests count whole tables, such as 7 rows in K_Ort or 5 in K_Schule, so rows already in
        // the database would break them.
        for (const QString &t : kImportTabellen)
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(t))) << t.toStdString();
        ASSERT_TRUE(dir.isValid());
        sja = fx().term(2024, 1);
        // The ID of the second term is not kept; the take-over test gets it through
        // AbschnittIDHolen(2024, 2).
        fx().term(2024, 2);
        fx().linkTerms();
        k7b = fx().klasse(sja, {QStringLiteral("7b")});
        k5a = fx().klasse(sja, {QStringLiteral("5a")});
        k6b = fx().klasse(sja, {QStringLiteral("6b")});
        imp = std::make_unique<TTessilImport>(&conn(), isMariaDb() ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
        // The caption becomes the prefix of messages such as "Orte : Zeile 3 wurde nicht
        // übernommen", so an importer created anew in a test needs it again before such messages
        // are compared.
        imp->CaptionSetzen(QStringLiteral("Orte"));
    }

    // A student of the current term with a main record in the class (0: a record without class).
    int schueler(const QString &name, const QString &vorname, const QString &geburt, int klasse)
    {
        // The birth date goes in as the given text, which lets a test store "2009-05-06 00:00:00"
        // beside "2010-04-01". The student and the section below must name the same term, because
        // the class is looked up through the section.
        const int id = fx().insert(QStringLiteral("Schueler"),
                                   {"Name", "Vorname", "Geburtsdatum", "Status", "Schuljahresabschnitts_ID", "Geloescht"},
                                   {name, vorname, geburt, 2, sja, "-"});
        termfix::Builder::SectionDef s{id, sja};
        s.klassenId = klasse;
        fx().section(s);
        return id;
    }

    // The test kind: PLZ|Bezeichnung|Kreis into K_Ort; "kaputt" in field 3 makes the second
    // statement fail; field 4 names a telephone kind resolved first.
    std::function<bool()> ortArt()
    {
        // The callback captures the fixture, not the importer, and reads imp on every call. It
        // therefore keeps working after a test has replaced imp, as long as an importer is set
        // when it runs.
        return [this] {
            // Both 3 and 4 fields are accepted, so Feld(4) is also asked on lines that do not have
            // it and has to come back empty there. Field numbers start at 1.
            if (!imp->FeldAnzahlPruefen({3, 4}))
                return false;
            // This may insert a catalogue row before the place itself is written. A line dropped
            // later must take that row back too, together with the ID remembered for it.
            if (!imp->Feld(4).isEmpty())
                imp->KatalogIDErmitteln(QStringLiteral("K_TelefonArt"), imp->Feld(4));
            // The buffer outlives the line; without clearing it, values of the line before would
            // go into this insert.
            imp->PufferLeeren();
            imp->TextWertHinzu(QStringLiteral("PLZ"), imp->Feld(1), 10);
            imp->TextWertHinzu(QStringLiteral("Bezeichnung"), imp->Feld(2), 50);
            // The cut to 3 characters matters for the failing case: "kaputt" is stored as "kap",
            // so the insert succeeds and only the update below fails. The check below reads the
            // uncut field.
            imp->TextWertHinzu(QStringLiteral("Kreis"), imp->Feld(3), 3);
            int id = 0;
            if (!imp->PufferEinfuegen(QStringLiteral("K_Ort"), &id))
                return false;
            // The callback still returns true after this failed statement. The line is dropped
            // because the importer itself noted the failure, not because of the return value.
            if (imp->Feld(3) == u"kaputt")
                imp->Ausfuehren(QStringLiteral("update K_Ort set Gibtsnicht=? where ID=?"), {1, id});
            return true;
        };
    }

    QStringList orte()
    {
        // Ordering by ID gives the order of insertion, so the list also shows in which order lines
        // were written. A null Bezeichnung would read as an empty string.
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(QStringLiteral("select PLZ, Bezeichnung from K_Ort order by ID"), rs));
        QStringList l;
        for (const auto &r : rs.rows)
            l << r.value(0).toString() + QLatin1Char('/') + r.value(1).toString();
        return l;
    }
    int anzahl(const QString &sql, const QVariantList &p = {}) { return fx().count(sql, p); }

    QTemporaryDir dir;
    // IDs of the first term of 2024 and of three classes in it, filled by SetUp; 0 means not yet
    // set.
    int sja = 0, k7b = 0, k5a = 0, k6b = 0;
    std::unique_ptr<TTessilImport> imp;
};

// Walks through a missing file, a file with only a header, and rejected lines among good ones.
// Rejected lines do not make the run return false; a file without data does.
TEST_P(ImportTest, FileFrameMissingHeaderOnlyFieldCountsAndLineNumbers)
{
    const QString fn = dir.filePath(QStringLiteral("Orte.dat"));
    EXPECT_FALSE(imp->ZeilenImportieren(fn, ortArt()));
    EXPECT_TRUE(imp->Meldungen().isEmpty()); // missing file: silent

    schreiben(fn, {QStringLiteral("PLZ|Ort|Kreis")});
    EXPECT_FALSE(imp->ZeilenImportieren(fn, ortArt()));
    EXPECT_EQ(imp->Meldungen(), QStringList{QStringLiteral("Datei \"%1\" enthält keine Daten").arg(fn)});

    // Windows-1252 without mark, an empty line and a line of two fields.
    schreiben(fn, {QStringLiteral("PLZ|Ort|Kreis"), QStringLiteral("12345|Münster|MS"), QString(),
                   QStringLiteral("99999|Zwei"), QStringLiteral(" 54321 | Köln |  ")},
              "latin1");
    // A new importer drops the "keine Daten" message collected above, so the list compared below
    // holds only the messages of this run.
    imp = std::make_unique<TTessilImport>(&conn(), QString());
    imp->CaptionSetzen(QStringLiteral("Orte"));
    EXPECT_TRUE(imp->ZeilenImportieren(fn, ortArt(), false));
    // The last line shows the trimming: " 54321 | Köln |  " gives a clean postcode and name, and
    // its blank third field counts as empty.
    EXPECT_EQ(orte(), (QStringList{QStringLiteral("12345/Münster"), QStringLiteral("54321/Köln")}));
    // Line numbers count the header as 1 and include the empty line, so the empty one is 3 and
    // "99999|Zwei" is 4. The number in brackets is the count of fields: that line has one
    // separator and is reported with 2.
    EXPECT_EQ(imp->Meldungen(),
              (QStringList{QStringLiteral("Orte : Falsche Anzahl von Trennzeichen (0) in Zeile 3"),
                           QStringLiteral("Orte : Falsche Anzahl von Trennzeichen (2) in Zeile 4")}));
    // Only the Köln line leaves Kreis null: its blank field is not written, while the Münster line
    // stores "MS".
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from K_Ort where Kreis is null")), 1);
}

TEST_P(ImportTest, LineWhoseSecondStatementFailsLeavesNothingOfIt)
{
    const QString fn = dir.filePath(QStringLiteral("Orte.dat"));
    schreiben(fn, {QStringLiteral("PLZ|Ort|Kreis|Telefonart"), QStringLiteral("11111|Eins|A|Mobil"),
                   QStringLiteral("22222|Zwei|kaputt|Fax"), QStringLiteral("33333|Drei|C|"),
                   QStringLiteral("44444|Vier|D|Fax")});
    EXPECT_TRUE(imp->ZeilenImportieren(fn, ortArt(), false));
    EXPECT_EQ(orte(), (QStringList{QStringLiteral("11111/Eins"), QStringLiteral("33333/Drei"),
                                   QStringLiteral("44444/Vier")}));
    // The telephone kind of the dropped line was made again by line 5, once.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from K_TelefonArt where Bezeichnung=?"), {"Fax"}), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from K_TelefonArt")), 2);
    const QStringList &m = imp->Meldungen();
    // One failed statement gives three messages: the database error, the statement with its values
    // filled in for the question marks, and the dropped line.
    ASSERT_EQ(m.size(), 3) << m.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m.at(0).startsWith(QStringLiteral("Orte : ##"))) << m.at(0).toStdString();
    // The error text comes from the database and differs between the backends, so only the column
    // name is looked for, in either case.
    EXPECT_TRUE(m.at(0).contains(QStringLiteral("Gibtsnicht"), Qt::CaseInsensitive)) << m.at(0).toStdString();
    EXPECT_TRUE(m.at(1).startsWith(QStringLiteral("update K_Ort set Gibtsnicht=1 where ID="))) << m.at(1).toStdString();
    EXPECT_EQ(m.at(2), QStringLiteral("Orte : Zeile 3 wurde nicht übernommen"));
    // The importer opened the transaction itself, since the test did not, and must also have
    // closed it.
    EXPECT_FALSE(conn().inTransaction());
}

// A line only reads before it is dropped takes nothing with it, neither its own nor an earlier
// line's rows, and a later line that fails after its writes takes back only itself; also inside a
// caller's transaction, and with the lines run in groups.
TEST_P(ImportTest, LinesDroppedBeforeOrAfterTheirWritesTakeBackOnlyThemselves)
{
    const QString fn = dir.filePath(QStringLiteral("Orte.dat"));
    schreiben(fn, {QStringLiteral("PLZ|Ort|Kreis|Telefonart"), QStringLiteral("11111|Eins|A|Mobil"),
                   QStringLiteral("22222|nur lesen|B|"), QStringLiteral("33333|Drei|kaputt|Fax"),
                   QStringLiteral("44444|nur lesen|D|"), QStringLiteral("55555|Fünf|E|Fax")});
    // A copy of the writing callback is taken once; art passes to it only lines whose second field
    // is not "nur lesen".
    const std::function<bool()> schreibend = ortArt();
    const auto art = [&] {
        if (imp->Feld(2) != u"nur lesen")
            return schreibend();
        db::ResultSet rs;
        imp->Abfrage(QStringLiteral("select ID from K_Ort where PLZ=?"), {imp->Feld(1)}, rs);
        return false;
    };
    // The two bits give four combinations: 0 is own transaction line by line, 1 the caller's
    // transaction, 2 groups in an own transaction, and 3 groups in the caller's.
    for (const int fall : {0, 1, 2, 3}) {
        const bool eigene = fall & 1, gruppiert = fall & 2;
        SCOPED_TRACE(eigene ? "caller's transaction" : "own transaction");
        SCOPED_TRACE(gruppiert ? "in groups" : "line by line");
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from K_Ort")));
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from K_TelefonArt")));
        // The rows were just deleted, so the old importer's remembered telephone kinds would point
        // to IDs that no longer exist. Its messages would also add to the count of three below.
        imp = std::make_unique<TTessilImport>(&conn(), isMariaDb() ? QStringLiteral("MYSQL") : QStringLiteral("SQLITE"));
        imp->CaptionSetzen(QStringLiteral("Orte"));
        if (eigene)
            ASSERT_TRUE(conn().begin());
        // The last argument decides how the lines are run: OhneEigenenZustand() has them run in
        // groups, an empty TZustandSichern line by line. Both must give the same rows and
        // messages.
        EXPECT_TRUE(imp->ZeilenImportieren(fn, art, false, true,
                                           gruppiert ? TTessilImport::OhneEigenenZustand()
                                                     : TTessilImport::TZustandSichern()));
        // The rows are read after the caller's commit, so the check covers what was really kept
        // and the transaction is closed for the next round.
        if (eigene)
            ASSERT_TRUE(conn().commit());
        EXPECT_EQ(orte(), (QStringList{QStringLiteral("11111/Eins"), QStringLiteral("55555/Fünf")}));
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from K_TelefonArt")), 2);
        const QStringList &m = imp->Meldungen();
        ASSERT_EQ(m.size(), 3) << m.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(m.at(2), QStringLiteral("Orte : Zeile 4 wurde nicht übernommen"));
        EXPECT_FALSE(conn().inTransaction());
    }
}

// Inside a caller's transaction a dropped line takes back only itself and leaves no savepoint
// open: the lines after it are not nested in it, and the caller's commit keeps them.
TEST_P(ImportTest, ADroppedLineInsideTheCallersTransactionLeavesNoSavepointOpen)
{
    const QString fn = dir.filePath(QStringLiteral("Orte.dat"));
    schreiben(fn, {QStringLiteral("PLZ|Ort|Kreis|Telefonart"), QStringLiteral("11111|Eins|A|Mobil"),
                   QStringLiteral("22222|Zwei|kaputt|Fax"), QStringLiteral("33333|Drei|C|"),
                   QStringLiteral("44444|Vier|D|Fax")});
    ASSERT_TRUE(conn().begin());
    EXPECT_TRUE(imp->ZeilenImportieren(fn, ortArt(), false));
    // The importer must not end a transaction it did not begin, even after it has dropped a line.
    EXPECT_TRUE(conn().inTransaction());
    // Releasing a savepoint that does not exist is an error, so a failing statement is the proof
    // that none was left open. The names must match those the importer uses, otherwise the check
    // would pass for nothing.
    for (const char *name : {"tessil_import_zeile", "tessil_import_art"})
        EXPECT_FALSE(conn().execute(QStringLiteral("RELEASE SAVEPOINT ") + QLatin1String(name))) << name;
    ASSERT_TRUE(conn().commit());
    EXPECT_EQ(orte(), (QStringList{QStringLiteral("11111/Eins"), QStringLiteral("33333/Drei"),
                                   QStringLiteral("44444/Vier")}));
}

// An exception from the callback reaches the caller of ZeilenImportieren unchanged. The line in
// work is rolled back, the lines before it are committed, and the one after it is not read any
// more.
TEST_P(ImportTest, AnErrorThatEndsTheRunKeepsTheLinesBeforeIt)
{
    const QString fn = dir.filePath(QStringLiteral("Orte.dat"));
    schreiben(fn, {QStringLiteral("PLZ|Ort|Kreis"), QStringLiteral("11111|Eins|A"), QStringLiteral("22222|Zwei|B"),
                   QStringLiteral("33333|Drei|C")});
    auto art = ortArt();
    EXPECT_THROW(imp->ZeilenImportieren(fn,
                                        [&] {
                                            const bool ok = art();
                                            if (imp->Zeile() == 3)
                                                throw TImportAbbruch(QStringLiteral("kaputt"));
                                            return ok;
                                        }),
                 TImportAbbruch);
    EXPECT_EQ(orte(), QStringList{QStringLiteral("11111/Eins")});
    EXPECT_FALSE(conn().inTransaction());
}

// A blank field means "no statement about this column": an update keeps the stored value and an
// insert leaves the column null.
TEST_P(ImportTest, EmptyFieldIsAbsentFromInsertAndLeavesUpdateUnchanged)
{
    const int id = fx().insert(QStringLiteral("K_Ort"), {"PLZ", "Bezeichnung", "Kreis"}, {"1", "Alt", "KR"});
    imp->PufferLeeren();
    imp->TextWertHinzu(QStringLiteral("Bezeichnung"), QStringLiteral("  Neu  "), 50);
    // Three blanks are trimmed to nothing, so Kreis does not enter the buffer and the stored "KR"
    // survives the update.
    imp->TextWertHinzu(QStringLiteral("Kreis"), QStringLiteral("   "), 3);
    imp->WertHinzu(QStringLiteral("Sortierung"), QVariant());
    EXPECT_FALSE(imp->PufferEnthaelt(QStringLiteral("Kreis")));
    EXPECT_TRUE(imp->PufferAendern(QStringLiteral("K_Ort"), QStringLiteral("ID=?"), {id}));
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("select Bezeichnung, Kreis from K_Ort where ID=?"), rs, {id}));
    EXPECT_EQ(rs.rows.at(0).value(0).toString(), QStringLiteral("Neu"));
    EXPECT_EQ(rs.rows.at(0).value(1).toString(), QStringLiteral("KR"));
    // Cut to the length after trimming.
    imp->PufferLeeren();
    // The order matters: trimming first and then cutting to 4 gives "abcd", while cutting "
    // abcdefgh" first would leave only "ab".
    imp->TextWertHinzu(QStringLiteral("Bezeichnung"), QStringLiteral("  abcdefgh"), 4);
    int neu = 0;
    EXPECT_TRUE(imp->PufferEinfuegen(QStringLiteral("K_Ort"), &neu));
    EXPECT_GT(neu, id);
    ASSERT_TRUE(conn().select(QStringLiteral("select Bezeichnung, Kreis, PLZ from K_Ort where ID=?"), rs, {neu}));
    EXPECT_EQ(rs.rows.at(0).value(0).toString(), QStringLiteral("abcd"));
    EXPECT_TRUE(rs.rows.at(0).value(1).isNull());
}

// Quotes, backslashes, SQL text and LIKE wildcards must come back from the database character for
// character, and the row stored beforehand must stay as it is.
TEST_P(ImportTest, HostileValuesAreStoredExactly)
{
    const QStringList werte = {QStringLiteral("O'Brien"), QStringLiteral("Back\\'slash"),
                               QStringLiteral("x'); delete from K_Ort; --"), QStringLiteral("100%_")};
    // With postcode 4711 this row is what the pattern "47_1" would match if the underscore counted
    // as a wildcard; "%" would match it as well.
    const int fremd = fx().insert(QStringLiteral("K_Ort"), {"PLZ", "Bezeichnung"}, {"4711", "Bleibt"});
    for (const QString &w : werte) {
        imp->PufferLeeren();
        imp->TextWertHinzu(QStringLiteral("Bezeichnung"), w, 50);
        int id = 0;
        ASSERT_TRUE(imp->PufferEinfuegen(QStringLiteral("K_Ort"), &id)) << w.toStdString();
        EXPECT_EQ(conn().scalar(QStringLiteral("select Bezeichnung from K_Ort where ID=?"), {id}).toString(), w);
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("select Bezeichnung from K_Ort where ID=?"), {fremd}).toString(),
              QStringLiteral("Bleibt"));
    // "%" and "_" of a postcode are no wildcards: each makes a place of its own.
    const int p1 = imp->OrtIDErmitteln(QStringLiteral("47_1"), QStringLiteral("Unterstrich"));
    const int p2 = imp->OrtIDErmitteln(QStringLiteral("%"), QStringLiteral("Prozent"));
    EXPECT_GT(p1, 0);
    EXPECT_GT(p2, 0);
    EXPECT_NE(p1, fremd);
    EXPECT_NE(p2, fremd);
    // The second call with the same postcode finds the place made by the first, even without a
    // name, and creates nothing.
    EXPECT_EQ(imp->OrtIDErmitteln(QStringLiteral("47_1"), QString()), p1);
    EXPECT_EQ(conn().scalar(QStringLiteral("select PLZ from K_Ort where ID=?"), {p2}).toString(), QStringLiteral("%"));
    // 1 row stored beforehand, 4 from the list of values and 2 places from the postcodes make 7.
    // The delete text in one of the values was therefore stored and not run.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from K_Ort")), 7);
}

// Looks students up by name with optional "#class", first name and birth date, in normal and in
// base-data mode. It does so with a new importer per case, within a file run, and from the cache.
TEST_P(ImportTest, StudentLookupInBothModes)
{
    const QString geb = QStringLiteral("2010-04-01");
    // The two Adlers have the same name and birth date and differ only in class, so a lookup
    // without the class is ambiguous.
    const int in5a = schueler(QStringLiteral("Adler"), QStringLiteral("Ada"), geb, k5a);
    const int in6b = schueler(QStringLiteral("Adler"), QStringLiteral("Ada"), geb, k6b);
    // Stored with a time part, while the lookup passes a plain date; the two must still match.
    const int in7b = schueler(QStringLiteral("Berg"), QStringLiteral("Ben"), QStringLiteral("2009-05-06 00:00:00"), k7b);
    const int ohne = schueler(QStringLiteral("Ohne"), QStringLiteral("Klasse"), geb, 0);
    const int zwei = schueler(QStringLiteral("Zwei"), QStringLiteral("Records"), geb, k5a);
    // Gives the student a second record in the same term, told apart by its change number 1.
    termfix::Builder::SectionDef zweiter{zwei, sja};
    zweiter.wechselNr = 1;
    fx().section(zweiter);
    const QDate d(2010, 4, 1), dBerg(2009, 5, 6);
    // One lookup and its result: erwartet is the student's ID, 0 for not found, or -1 for
    // ambiguous. An empty meldung means that no message may appear.
    struct Fall
    {
        bool basis;
        QString name, vorname;
        QDate geb;
        int erwartet;
        bool duplikat;
        QString meldung;
    };
    const QList<Fall> faelle = {
        {false, QStringLiteral("Adler#5a"), QStringLiteral("Ada"), d, in5a, false, {}},
        {false, QStringLiteral("Adler # 5A"), QStringLiteral("Ada"), d, in5a, false, {}},
        {false, QStringLiteral("Adler#6b"), QStringLiteral("Ada"), d, in6b, false, {}},
        {false, QStringLiteral("Adler"), QStringLiteral("Ada"), d, -1, false,
         QStringLiteral("Zeile 0, Schüler/-in nicht eindeutig identifizierbar")},
        {false, QStringLiteral("Berg#7c"), QStringLiteral("Ben"), dBerg, in7b, false, {}},
        {true, QStringLiteral("Berg#7c"), QStringLiteral("Ben"), dBerg, 0, true, {}},
        {true, QStringLiteral("Berg#7b"), QStringLiteral("Ben"), dBerg, in7b, false, {}},
        {true, QStringLiteral("Niemand"), QStringLiteral("Ben"), dBerg, 0, false, {}},
        {false, QStringLiteral("Niemand"), QStringLiteral("Ben"), dBerg, 0, false,
         QStringLiteral("Zeile 0, Schüler/-in wurde nicht gefunden")},
        {true, QStringLiteral("Adler"), QStringLiteral("Ada"), d, -1, false,
         QStringLiteral("Zeile 0, Schüler/-in gefunden, aber nicht eindeutig identifizierbar")},
        {false, QStringLiteral("Ohne"), QStringLiteral("Klasse"), d, ohne, false, {}},
        // A change record in the current term is the same student, in both modes.
        {false, QStringLiteral("Zwei"), QStringLiteral("Records"), d, zwei, false, {}},
        {true, QStringLiteral("Zwei#5a"), QStringLiteral("Records"), d, zwei, false, {}},
    };
    for (const Fall &f : faelle) {
        // A new importer per case keeps the cache, the duplicate flag and the last message of one
        // case out of the next.
        TTessilImport frisch(&conn(), QString());
        frisch.BasisdatenModusSetzen(f.basis);
        EXPECT_EQ(frisch.SchuelerIDErmitteln(f.name, f.vorname, f.geb), f.erwartet) << f.name.toStdString() << f.basis;
        EXPECT_EQ(frisch.Duplikat(), f.duplikat) << f.name.toStdString();
        EXPECT_EQ(frisch.LetzteMeldung(), f.meldung) << f.name.toStdString();
    }
    // Inside a kind's run the lookup is asked only where a student may match: the same results,
    // also for names the database's collation holds equal (MariaDB) and a name of the same length.
    QList<Fall> imLauf = faelle;
    // "BERG" and "BEN" match the stored names only under MariaDB's comparison, so SQLite expects
    // 0. "Berk" is as long as "Berg" and must not be found. The messages of these two cases stay
    // empty because the loop below does not compare them.
    imLauf << Fall{false, QStringLiteral("BERG #7b"), QStringLiteral("BEN"), dBerg, isMariaDb() ? in7b : 0, false, {}}
           << Fall{false, QStringLiteral("Berk#7b"), QStringLiteral("Ben"), dBerg, 0, false, {}};
    // The mode is set for the whole run, so the cases are split into two files. Within a file they
    // share one importer: "Adler" without a class must stay ambiguous even though "Adler#5a" was
    // found just before.
    for (const bool basis : {false, true}) {
        QList<Fall> modus;
        QStringList zeilen = {QStringLiteral("Kopf")};
        for (const Fall &f : imLauf)
            if (f.basis == basis) {
                modus << f;
                zeilen << QStringLiteral("x");
            }
        const QString fn = dir.filePath(QStringLiteral("Lauf.dat"));
        schreiben(fn, zeilen);
        TTessilImport lauf(&conn(), QString());
        lauf.BasisdatenModusSetzen(basis);
        EXPECT_TRUE(lauf.ZeilenImportieren(fn, [&] {
            const Fall &f = modus.at(lauf.Zeile() - 2);
            EXPECT_EQ(lauf.SchuelerIDErmitteln(f.name, f.vorname, f.geb), f.erwartet) << f.name.toStdString() << basis;
            EXPECT_EQ(lauf.Duplikat(), f.duplikat) << f.name.toStdString();
            return true;
        }));
    }

    // Found once, then from the cache (also after the row is gone).
    EXPECT_EQ(imp->SchuelerIDErmitteln(QStringLiteral("Adler#5a"), QStringLiteral("Ada"), d), in5a);
    // Without the cache the Adler of 6b would now be the only match and, by the rule shown with
    // "Berg#7c", be returned for 5a as well. Getting in5a again proves that the remembered ID was
    // used.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Name='Weg' where ID=?"), {in5a}));
    EXPECT_EQ(imp->SchuelerIDErmitteln(QStringLiteral("Adler#5a"), QStringLiteral("Ada"), d), in5a);
    // No student of this name is stored, so the 4711 below can only come from the entry made here.
    imp->SchuelerMerken(QStringLiteral("Neu"), QStringLiteral("Nina"), d, QString(), 4711);
    EXPECT_EQ(imp->SchuelerIDErmitteln(QStringLiteral("Neu"), QStringLiteral("Nina"), d), 4711);
}

TEST_P(ImportTest, TermLookupsAndTheMainRecord)
{
    const int s = schueler(QStringLiteral("Term"), QStringLiteral("T"), QStringLiteral("2010-01-01"), k5a);
    // anzahl() returns the number in the first column, so it also serves to read a single ID. The
    // student has just one record here.
    const int haupt = anzahl(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=?"), {s});
    EXPECT_EQ(imp->AbschnittIDHolen(2024, 1), sja);
    EXPECT_EQ(imp->AbschnittIDHolen(2030, 1), -1);
    // Both 999 and 0 as third argument find the main record. A 1 finds nothing and gives 0, since
    // the student has no such change record, and a year without a term gives -1.
    EXPECT_EQ(imp->LernabschnittSuchen(s, 2024, 999, 1), haupt);
    EXPECT_EQ(imp->LernabschnittSuchen(s, 2024, 0, 1), haupt);
    EXPECT_EQ(imp->LernabschnittSuchen(s, 2024, 1, 1), 0);
    EXPECT_EQ(imp->LernabschnittSuchen(s, 2031, 0, 1), -1);
    EXPECT_EQ(imp->LernabschnittSuchenSJA(s, sja, 999), haupt);
}

// Covers the small conversions that need no file: dates, code mapping, field splitting and the
// name with a class.
TEST_P(ImportTest, DatesAndCodes)
{
    QDate d;
    // Accepted is day.month.year, with or without leading zeros and with a time behind it. An ISO
    // date and a day the calendar does not have, such as 31 February, are refused.
    EXPECT_TRUE(TTessilImport::DatumLesen(QStringLiteral("05.03.2008"), d));
    EXPECT_EQ(d, QDate(2008, 3, 5));
    EXPECT_TRUE(TTessilImport::DatumLesen(QStringLiteral("5.3.2008 00:00:00"), d));
    EXPECT_EQ(d, QDate(2008, 3, 5));
    EXPECT_FALSE(TTessilImport::DatumLesen(QStringLiteral("2008-03-05"), d));
    EXPECT_FALSE(TTessilImport::DatumLesen(QStringLiteral("31.02.2008"), d));

    const QString heute = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QString morgen = QDate::currentDate().addDays(1).toString(QStringLiteral("dd.MM.yyyy"));
    imp->PersonSetzen(QStringLiteral("Name"), QStringLiteral("Vor"));
    EXPECT_TRUE(imp->GeburtsdatumPruefen(heute, d));
    EXPECT_FALSE(imp->GeburtsdatumPruefen(morgen, d));
    EXPECT_FALSE(imp->GeburtsdatumPruefen(QStringLiteral("kein Datum"), d));
    // Unlike a birth date, an admission date may lie in the future. There is a lower limit,
    // though, and the last day of 1899 is below it.
    EXPECT_TRUE(imp->DatumsfeldHinzu(QStringLiteral("Schüler"), QStringLiteral("Aufnahmedatum"), morgen,
                                     QStringLiteral("Aufnahmedatum")));
    EXPECT_FALSE(imp->DatumsfeldHinzu(QStringLiteral("Schüler"), QStringLiteral("Aufnahmedatum"),
                                      QStringLiteral("31.12.1899"), QStringLiteral("Aufnahmedatum")));
    EXPECT_FALSE(imp->DatumsfeldHinzu(QStringLiteral("Schüler"), QStringLiteral("Aufnahmedatum"), QStringLiteral("x"),
                                      QStringLiteral("Aufnahmedatum")));
    // An empty date is no error: the call returns true but adds nothing to the buffer, so a stored
    // date would stay as it is.
    EXPECT_TRUE(imp->DatumsfeldHinzu(QStringLiteral("Schüler"), QStringLiteral("Entlassdatum"), QString(),
                                     QStringLiteral("Entlassdatum")));
    // The value is from the first, accepted call; the two refused ones after it did not remove it.
    EXPECT_TRUE(imp->PufferEnthaelt(QStringLiteral("Aufnahmedatum")));
    EXPECT_FALSE(imp->PufferEnthaelt(QStringLiteral("Entlassdatum")));
    // A date that is out of range and one that cannot be read are reported differently: only the
    // first carries the "Schüler: " prefix handed in. The accepted dates leave no message.
    EXPECT_EQ(imp->Meldungen(),
              (QStringList{QStringLiteral("Orte : Falsches Geburtsdatum (%1) in Zeile 0").arg(morgen),
                           QStringLiteral("Orte : Falsches Geburtsdatum (kein Datum) in Zeile 0"),
                           QStringLiteral("Schüler: Falsches Aufnahmedatum (31.12.1899) in Zeile 0"),
                           QStringLiteral("Falsches Aufnahmedatum (x) in Zeile 0")}));

    // The position of the character in the second string picks the result from the third: "o"
    // stands at index 3 of "mwdo" and gives "6". Case counts, and anything but a single known
    // character gives an empty string, even "mw", which occurs in the list as a piece.
    const QList<std::tuple<QString, QString, QString, QString>> codes = {
        {"J", "JN", "+-", "+"}, {"N", "JN", "+-", "-"}, {"j", "JN", "+-", ""},  {"X", "JN", "+-", ""},
        {"m", "mwdo", "3456", "3"}, {"o", "mwdo", "3456", "6"}, {"", "mwdo", "3456", ""}, {"mw", "mwdo", "3456", ""}};
    for (const auto &[wert, von, nach, erwartet] : codes)
        EXPECT_EQ(TTessilImport::ZeichenZuordnen(wert, von, nach), erwartet) << wert.toStdString();

    int n = 0;
    // An empty line has no fields at all, not one empty field; this is why the line check reports
    // it with 0.
    EXPECT_EQ(TTessilImport::ZeileTrennen(QString(), n), QStringList());
    EXPECT_EQ(n, 0);
    // Three separators make four fields, so empty ones at the end are kept and counted.
    EXPECT_EQ(TTessilImport::ZeileTrennen(QStringLiteral(" a |b||"), n),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(), QString()}));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(TTessilImport::ZeileTrennen(QStringLiteral(" a |b"), n, false),
              (QStringList{QStringLiteral(" a "), QStringLiteral("b")}));
    // Line after line into one list: the same fields as a fresh split, and a field held from the
    // line before keeps its text.
    QStringList felder;
    QString gehalten;
    // The lines change between long, short and empty, so that a field left over from a longer
    // line, or an old text showing through, would differ from the fresh split.
    for (const char *zeile : {" lang lang | b |c", "x||kürzer", "", "|", " eins ", "a|b|c|d|e", "a||c|d"}) {
        const QString z = QString::fromUtf8(zeile);
        SCOPED_TRACE(zeile);
        // QString shares its data between copies. A second QString could change together with
        // gehalten if the split overwrote the buffer in place, so the comparison needs separate
        // memory.
        const std::u16string vorher = gehalten.toStdU16String(); // a copy of its own
        for (const bool trimmen : {true, false}) {
            importtext::ZeileTrennen(z, felder, trimmen);
            EXPECT_EQ(felder, TTessilImport::ZeileTrennen(z, n, trimmen));
        }
        EXPECT_EQ(gehalten.toStdU16String(), vorher);
        // Holds the first field across the next split. After an empty line there is no field, and
        // value(0) gives an empty string.
        gehalten = felder.value(0);
    }
    // Only the first "#" separates: the rest, "5a # x", is the class as a whole. Both parts are
    // trimmed.
    EXPECT_EQ(imp->NameKlasseTrennen(QStringLiteral(" Adler # 5a # x ")), QStringLiteral("Adler"));
    EXPECT_EQ(imp->KlassenIdent(), QStringLiteral("5a # x"));
}

TEST_P(ImportTest, OrderRunsRegisteredKindsAndSwitchesBaseDataModeOn)
{
    QStringList protokoll;
    const QStringList dateien = {QStringLiteral("Faecher.dat"), QStringLiteral("SchuelerBasisdaten.dat"),
                                 QStringLiteral("SchuelerZusatzdaten.dat"), QStringLiteral("Klassen.dat")};
    // The registration is static and outlives this test. The former handlers are kept here and put
    // back after the run, which also matters because the new ones hold a reference to the local
    // protokoll.
    QList<TTessilImport::TDateiImport> alt;
    for (const QString &d : dateien) {
        alt << TTessilImport::DateiImport(d);
        TTessilImport::DateiImportRegistrieren(d, [&protokoll](TTessilImport &i, const QString &fn) {
            protokoll << QStringLiteral("%1|%2|%3").arg(i.Caption(), QFileInfo(fn).fileName()).arg(i.BasisdatenModus());
        });
        // Each registered kind needs its file to exist, so a file with just a header is enough for
        // the handler to be called.
        schreiben(dir.filePath(d), {QStringLiteral("Kopf")});
    }
    // The list is out of order on purpose. It also holds an unknown name, a name without a file,
    // and "klassen" in lower case, whose file does exist.
    imp->DateiListe = {QStringLiteral("Schüler: Zusatzdaten"), QStringLiteral("Unbekannt"), QStringLiteral("Fächer"),
                       QStringLiteral("Schüler: Basisdaten"), QStringLiteral("Jahrgänge"), QStringLiteral("klassen")};
    imp->Importieren(dir.path() + QLatin1Char('/'));
    for (int i = 0; i < dateien.size(); ++i)
        TTessilImport::DateiImportRegistrieren(dateien.at(i), alt.at(i));
    // The importer's own order counts, not that of the list. "klassen" is missing from the log, so
    // names must match in case. The mode goes on with the base data and stays on for the extra
    // data after it.
    EXPECT_EQ(protokoll, (QStringList{QStringLiteral("Fächer|Faecher.dat|0"),
                                      QStringLiteral("Schüler: Basisdaten|SchuelerBasisdaten.dat|1"),
                                      QStringLiteral("Schüler: Zusatzdaten|SchuelerZusatzdaten.dat|1")}));
    // A kind added to or removed from the importer's order needs this number changed as well.
    EXPECT_EQ(TTessilImport::Reihenfolge().size(), 35);
}

// The result is the oldest modification time among the files of the chosen kinds, and never later
// than today at midnight.
TEST_P(ImportTest, MinimumFileDate)
{
    const QDateTime heute(QDate::currentDate(), QTime(0, 0));
    const QDateTime gestern(QDate::currentDate().addDays(-1), QTime(23, 59));
    auto datei = [&](const QString &name, const QDateTime &zeit) {
        // Writing comes first because it sets the modification time itself. ReadWrite then opens
        // the file without emptying it, and the time can be set on the open file.
        schreiben(dir.filePath(name), {QStringLiteral("Kopf")});
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(zeit, QFileDevice::FileModificationTime));
    };
    EXPECT_EQ(imp->MinimumDateiDatum(dir.path()), heute);
    datei(QStringLiteral("Faecher.dat"), QDateTime::currentDateTime());
    datei(QStringLiteral("Klassen.dat"), gestern);
    datei(QStringLiteral("Personengruppen.dat"), gestern.addDays(-5));
    datei(QStringLiteral("LehrkraefteFachrichtungen.dat"), gestern.addDays(-5));
    datei(QStringLiteral("SchuelerESF.dat"), gestern.addDays(-2));
    // The files of Personengruppen and LehrkraefteFachrichtungen are five days old, yet the result
    // stays at today: choosing "Personengruppen" and "Lehrkräfte" does not bring these two dates
    // in. The file written just now is later than midnight and does not lower the result either.
    imp->DateiListe = {QStringLiteral("Fächer"), QStringLiteral("Personengruppen"), QStringLiteral("Lehrkräfte")};
    EXPECT_EQ(imp->MinimumDateiDatum(dir.path()), heute);
    imp->DateiListe << QStringLiteral("Klassen");
    EXPECT_EQ(imp->MinimumDateiDatum(dir.path()), gestern);
    // This kind belongs to SchuelerESF.dat, which is two days older than Klassen.dat and so
    // becomes the new minimum.
    imp->DateiListe << QStringLiteral("Schüler: Bemerkung Übergangsempfehlung");
    EXPECT_EQ(imp->MinimumDateiDatum(dir.path()), gestern.addDays(-2));
}

TEST_P(ImportTest, PlacesDistrictsAndCatalogues)
{
    const int a = fx().insert(QStringLiteral("K_Ort"), {"PLZ", "Bezeichnung"}, {"47110", "Erstort"});
    // The postcode is matched by its beginning: "4711" finds 47110. As long as it is the only
    // match, the place name is not compared.
    EXPECT_EQ(imp->OrtIDErmitteln(QStringLiteral("4711"), QStringLiteral("egal")), a);
    const int b = fx().insert(QStringLiteral("K_Ort"), {"PLZ", "Bezeichnung"}, {"47111", "Zweitort"});
    // With two matching postcodes the name decides. If it fits neither, the result is -1 and no
    // place is made, and a district asked for such a postcode gets -1 too.
    EXPECT_EQ(imp->OrtIDErmitteln(QStringLiteral("4711"), QStringLiteral("Zweitort")), b);
    EXPECT_EQ(imp->OrtIDErmitteln(QStringLiteral("4711"), QStringLiteral("Drittort")), -1);
    EXPECT_EQ(imp->OrtsteilIDErmitteln(QStringLiteral("4711"), QStringLiteral("Mitte")), -1);
    // A postcode that matches nothing creates the place, with the postcode trimmed and "unbekannt"
    // in place of the empty name.
    const int neu = imp->OrtIDErmitteln(QStringLiteral(" 99999 "), QString());
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("select PLZ, Bezeichnung, Sortierung, Sichtbar, Aenderbar from K_Ort "
                                             "where ID=?"),
                              rs, {neu}));
    EXPECT_EQ(rs.rows.at(0).value(0).toString(), QStringLiteral("99999"));
    EXPECT_EQ(rs.rows.at(0).value(1).toString(), QStringLiteral("unbekannt"));
    EXPECT_EQ(rs.rows.at(0).value(2).toInt(), 32000);
    EXPECT_EQ(rs.rows.at(0).value(3).toString(), QStringLiteral("+"));
    const int teil = imp->OrtsteilIDErmitteln(QStringLiteral("99999"), QStringLiteral("Nord"));
    EXPECT_GT(teil, 0);
    EXPECT_EQ(imp->OrtsteilIDErmitteln(QStringLiteral("99999"), QStringLiteral("Nord")), teil);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from K_Ortsteil where Ort_ID=?"), {neu}), 1);

    // Religion mapped through the list of the group folder.
    QFile zu(dir.filePath(QStringLiteral("K_Religion_Zuordnung.txt")));
    ASSERT_TRUE(zu.open(QIODevice::WriteOnly));
    // Covers the rules of the mapping list: a line without "=" is skipped, the key is compared
    // without regard to case, and of two equal keys the first one counts, so "rK" becomes
    // "katholisch" and not "falsch".
    zu.write("ohne Zuordnung\r\nRK=katholisch\r\nrk=falsch\r\n");
    zu.close();
    imp->ZuordnungenLesen(dir.path());
    QString rel = QStringLiteral("rK");
    // The name is passed by reference and replaced by the mapped one, so the caller goes on with
    // the text that was really stored.
    const int r = imp->ReligionIDErmitteln(rel, QStringLiteral("KR"));
    EXPECT_EQ(rel, QStringLiteral("katholisch"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select StatistikKrz from K_Religion where ID=? and Bezeichnung=?"),
                            {r, "katholisch"})
                  .toString(),
              QStringLiteral("KR"));
    QString rel2 = QStringLiteral("ohne Zuordnung");
    // This text stands in the list only as a line without "=", so it is not mapped. It gets a row
    // of its own, and the variable stays unchanged.
    EXPECT_GT(imp->ReligionIDErmitteln(rel2, QString()), r);
    EXPECT_EQ(rel2, QStringLiteral("ohne Zuordnung"));

    // Only the named catalogue tables.
    EXPECT_EQ(imp->KatalogIDErmitteln(QStringLiteral("K_Lehrer"), QStringLiteral("x")), 0);
    EXPECT_EQ(imp->KatalogIDErmitteln(QStringLiteral("K_Ort; drop table K_Ort"), QStringLiteral("x")), 0);
    // The table name is compared without regard to case: "k_telefonart" and "K_TelefonArt" lead to
    // the same row.
    const int t = imp->KatalogIDErmitteln(QStringLiteral("k_telefonart"), QStringLiteral("Mobil"));
    EXPECT_GT(t, 0);
    EXPECT_EQ(imp->KatalogIDErmitteln(QStringLiteral("K_TelefonArt"), QStringLiteral("Mobil")), t);
    EXPECT_GT(imp->KatalogIDErmitteln(QStringLiteral("K_ErzieherArt"), QStringLiteral("Vater")), 0);

    // Two contacts of one name at two addresses.
    const int adr1 = fx().insert(QStringLiteral("K_AllgAdresse"), {"AllgAdrName1"}, {"Firma Eins"});
    const int adr2 = fx().insert(QStringLiteral("K_AllgAdresse"), {"AllgAdrName1"}, {"Firma Zwei"});
    const int c1 = imp->AnsprechpartnerIDErmitteln(adr1, QStringLiteral("Meier"), QStringLiteral("Mia"), QString(),
                                                   QStringLiteral("0251"), QString(), QString());
    const int c2 = imp->AnsprechpartnerIDErmitteln(adr2, QStringLiteral("Meier"), QStringLiteral("Mia"), QString(),
                                                   QString(), QString(), QString());
    EXPECT_GT(c1, 0);
    EXPECT_GT(c2, 0);
    EXPECT_NE(c1, c2);
    // An importer with an empty cache has to find the contact in the database. Address and last
    // name are enough, as the first name is empty here, and the new telephone number replaces the
    // stored one instead of adding a second contact.
    TTessilImport zweiter(&conn(), QString());
    EXPECT_EQ(zweiter.AnsprechpartnerIDErmitteln(adr1, QStringLiteral("Meier"), QString(), QStringLiteral("Frau"),
                                                 QStringLiteral("0252"), QString(), QString()),
              c1);
    EXPECT_EQ(conn().scalar(QStringLiteral("select Telefon from AllgAdrAnsprechpartner where ID=?"), {c1}).toString(),
              QStringLiteral("0252"));
    EXPECT_TRUE(imp->Meldungen().isEmpty()) << imp->Meldungen().join(QLatin1Char('\n')).toStdString();
}

TEST_P(ImportTest, SchoolNumbersAndServerLists)
{
    rest::TDM_REST dm;
    imp->REST = &dm;
    int geholt = 0;
    // Takes the place of the server and counts how often a list is fetched. The importer has to
    // pass a MemTable, since the cast does not check the type.
    imp->ListeHolen = [&](const QString &name, db::Dataset &t, QString &) {
        ++geholt;
        auto &m = static_cast<db::MemTable &>(t);
        if (name == u"mtblASDHerkunftsSchulnummern")
            return m.loadRows({{1, 980001, QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("Schule im Ausland")},
                               {2, 999000, QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("Sonstige")}});
        // The row starts with null in every column and is filled by field name, so the order of
        // the columns does not matter here.
        QVariantList zeile(dm.mtblKelvSchulen->fieldCount());
        const auto setze = [&](const char *f, const QString &v) { zeile[dm.mtblKelvSchulen->fieldIndex(f)] = v; };
        setze("ABez1", QStringLiteral(" Gymnasium "));
        setze("ABez2", QStringLiteral("am Markt"));
        setze("SF", QStringLiteral("10"));
        setze("Strasse", QStringLiteral("Marktstr. 5"));
        setze("PLZ", QStringLiteral("12345"));
        setze("Ort", QStringLiteral("Musterstadt"));
        setze("SchulNr", QStringLiteral("100001"));
        // Putting the row into the list copies it, so the changes of SchulNr below affect only the
        // rows added after them.
        QList<QVariantList> rows{zeile};
        setze("SchulNr", QStringLiteral("200000"));
        rows << zeile;
        setze("SchulNr", QStringLiteral("999001"));
        rows << zeile;
        return m.loadRows(rows);
    };
    // A number is valid only if one of the two lists holds it: 980001 and 999000 are in the first,
    // 100001, 200000 and 999001 in the second. Their neighbours 200001 and 980002 fail, as do five
    // digits and a letter.
    const QList<std::pair<QString, bool>> faelle = {
        {"98123", false},  {"100000", false}, {"100001", true},  {"200000", true}, {"200001", false},
        {"980000", false}, {"980001", true},  {"999000", true},  {"999001", true}, {"12a", false},
        {"980002", false}};
    for (const auto &[nr, gueltig] : faelle) {
        // The check may replace the number by another one, so it gets a copy and the table entry
        // stays usable for the failure text.
        QString n = nr;
        EXPECT_EQ(imp->SchulnummerPruefen(n), gueltig) << nr.toStdString();
    }
    // Eleven checks lead to two fetches, one per list; the lists are kept after that.
    EXPECT_EQ(geholt, 2);
    QString herkunft = QStringLiteral("980001");
    ASSERT_TRUE(imp->SchulnummerPruefen(herkunft));
    const int id = conn().scalar(QStringLiteral("select ID from K_Schule where Schulnr_SIM=?"), {"980001"}).toInt();
    // A number of the first list is not returned as it is: the caller gets the ID of the stored
    // school plus 200000, so an ID of 3 would give "200003".
    EXPECT_EQ(herkunft, QString::number(id + 200000));
    // The second importer has the tables filled above but no callback of its own, and must come to
    // the same number without storing the school again.
    TTessilImport zweiterLauf(&conn(), QString());
    zweiterLauf.REST = &dm;
    QString wieder = QStringLiteral("980001");
    ASSERT_TRUE(zweiterLauf.SchulnummerPruefen(wieder));
    EXPECT_EQ(wieder, herkunft);
    // The five valid numbers give one row each; the repeated checks of 980001 add none.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from K_Schule")), 5);
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("select Name, Strassenname, HausNr, SchulformNr, Kuerzel from K_Schule "
                                             "where SchulNr=?"),
                              rs, {"100001"}));
    ASSERT_EQ(rs.rows.size(), 1);
    // The two name parts are trimmed and joined with one blank, and "Marktstr. 5" is split into
    // street and house number.
    EXPECT_EQ(rs.rows.at(0).value(0).toString(), QStringLiteral("Gymnasium am Markt"));
    EXPECT_EQ(rs.rows.at(0).value(1).toString(), QStringLiteral("Marktstr."));
    EXPECT_EQ(rs.rows.at(0).value(2).toString(), QStringLiteral("5"));
    EXPECT_EQ(rs.rows.at(0).value(3).toString(), QStringLiteral("10"));
    EXPECT_EQ(rs.rows.at(0).value(4).toString(), QStringLiteral("100001"));
    EXPECT_TRUE(imp->Meldungen().contains(QStringLiteral("Orte : Falsche Schulnummer (98123) in Zeile 0")));

    // A vocational code without two "-": named with its branch.
    EXPECT_EQ(imp->FachklasseIDErmitteln(QStringLiteral("10-101"), QStringLiteral("A01")), -1);
    EXPECT_TRUE(
        imp->Meldungen().contains(QStringLiteral("Orte : Falsche Fachklasse (10-101, Gliederung A01) in Zeile 0")));
}

// The importer records the columns it writes as "table.column". Each resolver is called with its
// optional values filled, so that these columns are recorded as well, and the names are then
// looked up in the schema description.
TEST_P(ImportTest, ColumnsWrittenByTheResolversAreColumnsOfTheSchema)
{
    const int adr = fx().insert(QStringLiteral("K_AllgAdresse"), {"AllgAdrName1"}, {"Firma"});
    EXPECT_GT(imp->AnsprechpartnerIDErmitteln(adr, QStringLiteral("Name"), QStringLiteral("Vor"), QStringLiteral("Frau"),
                                              QStringLiteral("0251"), QStringLiteral("a@b.de"), QStringLiteral("Abt")),
              0);
    EXPECT_GT(imp->OrtsteilIDErmitteln(QStringLiteral("55555"), QStringLiteral("Teil")), 0);
    QString rel = QStringLiteral("Neu");
    EXPECT_GT(imp->ReligionIDErmitteln(rel, QStringLiteral("NE")), 0);
    for (const QString &t : TTessilImport::KatalogTabellen())
        EXPECT_GT(imp->KatalogIDErmitteln(t, QStringLiteral("Eintrag")), 0) << t.toStdString();
    EXPECT_GT(imp->SchwerpunktIDErmitteln(QStringLiteral("Schwerpunkt")), 0);
    EXPECT_TRUE(imp->Meldungen().isEmpty()) << imp->Meldungen().join(QLatin1Char('\n')).toStdString();
    const auto &schema = ovrak::SchemaDescription::schoolDatabase();
    for (const QString &tc : imp->GeschriebeneSpalten()) {
        const QStringList teile = tc.split(QLatin1Char('.'));
        const ovrak::SchemaTable *t = schema.table(teile.at(0));
        ASSERT_NE(t, nullptr) << tc.toStdString();
        EXPECT_NE(t->column(teile.at(1)), nullptr) << tc.toStdString();
    }
    // Makes sure that the loop above checked something, including a column that is written only
    // because "Abt" was given.
    EXPECT_TRUE(imp->GeschriebeneSpalten().contains(QStringLiteral("AllgAdrAnsprechpartner.Abteilung")));
}

// A base-data line of 56 fields (1-based positions set by the caller).
QString basisZeile(const QMap<int, QString> &werte, int anzahl = 56)
{
    QStringList f(anzahl);
    // The keys must lie between 1 and anzahl, as they are used as an index without a check.
    // Positions not named stay empty.
    for (auto it = werte.cbegin(); it != werte.cend(); ++it)
        f[it.key() - 1] = it.value();
    return f.join(QLatin1Char('|'));
}

// Runs the two student files through three stages on the same data: a first import, a repeated
// one, and a take-over from another school.
TEST_P(ImportTest, BaseAndExtraDataCreateUpdateAndTakeOver)
{
    const int jg = fx().insert(QStringLiteral("EigeneSchule_Jahrgaenge"), {"InternKrz", "ASDJahrgang", "Sichtbar"},
                               {"05", "05", "+"});
    // Two kinds are stored so that the new student must get two SchuelerDatenschutz rows, both
    // with status "-".
    const int ds1 = fx().insert(QStringLiteral("K_Datenschutz"), {"Bezeichnung"}, {"Foto"});
    const int ds2 = fx().insert(QStringLiteral("K_Datenschutz"), {"Bezeichnung"}, {"Web"});
    (void)ds1, (void)ds2;
    const QString kopf = QStringLiteral("Nachname|Vorname|...");
    const QMap<int, QString> neu = {{1, "O'Neil#5a"}, {2, "Anna"}, {3, "05.03.2012"}, {4, "w"}, {5, "2"},
                                    {6, "48143"}, {7, "Münster"}, {8, "Hauptstr. 5a"}, {9, "N"}, {13, "01.08.2022"},
                                    {19, "2024"}, {20, "1"}, {21, "05"}, {22, "5a"}, {37, "J"}};
    QMap<int, QString> ohneJahr = neu;
    ohneJahr[1] = QStringLiteral("Ohne");
    ohneJahr[19] = QString();
    const QString fn = dir.filePath(QStringLiteral("SchuelerBasisdaten.dat"));
    schreiben(fn, {kopf, basisZeile(neu), basisZeile(neu, 57), basisZeile(ohneJahr)});
    imp->DateiListe = {QStringLiteral("Schüler: Basisdaten")};
    imp->Importieren(dir.path());
    EXPECT_EQ(imp->Meldungen(),
              (QStringList{QStringLiteral("Schüler-Basisdaten: Falsche Anzahl von Trennzeichen (57) in Zeile 3"),
                           QStringLiteral("Schüler-Basisdaten (für Ohne, Anna): Falsches Schuljahr/Abschnitt in Zeile 4")}));
    EXPECT_TRUE(imp->StammdatenGeaendert());
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(QStringLiteral("select ID, Name, Geschlecht, Status, Duplikat, MasernImpfnachweis, "
                                             "NeuZugewandert, GU_ID, Migrationshintergrund, Strassenname, HausNr, "
                                             "Aussiedler, Schuljahresabschnitts_ID, Ort_ID from Schueler"),
                              rs));
    ASSERT_EQ(rs.rows.size(), 1);
    const auto &r = rs.rows.at(0);
    const int sid = r.value(0).toInt();
    EXPECT_EQ(r.value(1).toString(), QStringLiteral("O'Neil"));
    EXPECT_EQ(r.value(2).toInt(), 4);
    EXPECT_EQ(r.value(3).toInt(), 2);
    EXPECT_EQ(r.value(4).toString(), QStringLiteral("-"));
    EXPECT_EQ(r.value(5).toString(), QStringLiteral("-"));
    EXPECT_EQ(r.value(6).toInt(), 0);
    EXPECT_TRUE(r.value(7).toString().startsWith(QLatin1Char('{')));
    EXPECT_EQ(r.value(8).toString(), QStringLiteral("-"));
    EXPECT_EQ(r.value(9).toString(), QStringLiteral("Hauptstr."));
    EXPECT_EQ(r.value(10).toString(), QStringLiteral("5a"));
    EXPECT_EQ(r.value(11).toString(), QStringLiteral("-"));
    EXPECT_EQ(r.value(12).toInt(), sja);
    EXPECT_GT(r.value(13).toInt(), 0);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerDatenschutz where Schueler_ID=? and Status='-'"),
                     {sid}),
              2);
    ASSERT_TRUE(conn().select(QStringLiteral("select WechselNr, Klassen_ID, Jahrgang_ID, ASDJahrgang, "
                                             "Schwerbehinderung, Hochrechnung from SchuelerLernabschnittsdaten where "
                                             "Schueler_ID=? and Schuljahresabschnitts_ID=?"),
                              rs, {sid, sja}));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).value(0).toInt(), 0);
    // toInt() also gives 0 for null, so the stored 0 has to be checked separately.
    EXPECT_FALSE(rs.rows.at(0).value(0).isNull());
    EXPECT_EQ(rs.rows.at(0).value(1).toInt(), k5a);
    EXPECT_EQ(rs.rows.at(0).value(2).toInt(), jg);
    EXPECT_EQ(rs.rows.at(0).value(3).toString(), QStringLiteral("05"));
    // The "+" comes from field 37, which holds the only "J" of the line.
    EXPECT_EQ(rs.rows.at(0).value(4).toString(), QStringLiteral("+"));

    // A second run of the same file changes nothing; an empty place leaves the stored one.
    QMap<int, QString> ohneOrt = neu;
    ohneOrt[6] = ohneOrt[7] = QString();
    ohneOrt[8] = QStringLiteral("Nebenweg 1");
    schreiben(fn, {kopf, basisZeile(neu), basisZeile(ohneOrt)});
    // A new importer has no remembered students, so it has to recognise the stored one through the
    // database.
    TTessilImport zweiter(&conn(), QString());
    zweiter.DateiListe = imp->DateiListe;
    zweiter.Importieren(dir.path());
    EXPECT_TRUE(zweiter.Meldungen().isEmpty()) << zweiter.Meldungen().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Schueler")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerDatenschutz")), 2);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Schueler where Ort_ID is not null and Strassenname=?"),
                     {"Nebenweg"}),
              1);

    // School change: a student of the same name in another class is new and a duplicate; status 0,
    // the caller's term, a record without class; the extra data of the same run find the student.
    const int sja2 = imp->AbschnittIDHolen(2024, 2);
    QMap<int, QString> wechsel = neu;
    // The stored O'Neil is in 5a. In base-data mode a differing class means another person, so
    // this line creates a second student.
    wechsel[1] = QStringLiteral("O'Neil#6b");
    schreiben(fn, {kopf, basisZeile(wechsel)});
    QStringList zusatz(19);
    zusatz[0] = QStringLiteral("O'Neil#6b");
    zusatz[1] = QStringLiteral("Anna");
    zusatz[2] = QStringLiteral("05.03.2012");
    zusatz[4] = QStringLiteral("Geburtsname\\'x");
    QStringList zusatz2 = zusatz;
    // The longer form of the line has 23 fields instead of 19, and the 20th holds the "9" that
    // must not reach BKAZVO.
    zusatz2[0] = QStringLiteral("O'Neil#5a");
    zusatz2 << QStringLiteral("9") << QString() << QString() << QString();
    schreiben(dir.filePath(QStringLiteral("SchuelerZusatzdaten.dat")),
              {kopf, zusatz.join(QLatin1Char('|')), zusatz2.join(QLatin1Char('|'))});
    TTessilImport wechselImport(&conn(), QString());
    wechselImport.NormalImport = false;
    // The file still names the first term of 2024, but the new student is put into the term set
    // here.
    wechselImport.SJAbschnitt_ID = sja2;
    // Both kinds run in one importer. The new student's record has no class in the database, so
    // "O'Neil#6b" of the extra data depends on what the base data run remembered.
    wechselImport.DateiListe = {QStringLiteral("Schüler: Basisdaten"), QStringLiteral("Schüler: Zusatzdaten")};
    wechselImport.Importieren(dir.path());
    EXPECT_TRUE(wechselImport.Meldungen().isEmpty())
        << wechselImport.Meldungen().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(conn().select(QStringLiteral("select ID, Status, Duplikat, Schuljahresabschnitts_ID, Geburtsname, "
                                             "EPJahre from Schueler where ID<>? "),
                              rs, {sid}));
    ASSERT_EQ(rs.rows.size(), 1);
    const int neuID = rs.rows.at(0).value(0).toInt();
    EXPECT_EQ(rs.rows.at(0).value(1).toInt(), 0);
    EXPECT_EQ(rs.rows.at(0).value(2).toString(), QStringLiteral("+"));
    EXPECT_EQ(rs.rows.at(0).value(3).toInt(), sja2);
    EXPECT_EQ(rs.rows.at(0).value(4).toString(), QStringLiteral("Geburtsname\\'x"));
    EXPECT_EQ(rs.rows.at(0).value(5).toInt(), 2);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                    "Schuljahresabschnitts_ID=? and WechselNr=0 and Klassen_ID is null"),
                     {neuID, sja2}),
              1);
    // The student of 5a got the extra data line of 5a; BKAZVO 9 is not taken.
    EXPECT_EQ(conn().scalar(QStringLiteral("select EPJahre from Schueler where ID=?"), {sid}).toInt(), 2);
    EXPECT_TRUE(conn().scalar(QStringLiteral("select BKAZVO from Schueler where ID=?"), {sid}).isNull());
}

TEST_P(ImportTest, ColumnsWrittenByTheStudentKindsAreColumnsOfTheSchema)
{
    QMap<int, QString> alle;
    // Every field gets a text, so that as many columns as possible are written; the positions that
    // need a date, a year or a code are set properly below. These keys start at 1, while the
    // indexes of zusatz start at 0.
    for (int k = 1; k <= 58; ++k)
        alle[k] = QStringLiteral("X");
    alle[1] = QStringLiteral("Voll");
    alle[2] = QStringLiteral("Vera");
    alle[3] = QStringLiteral("01.02.2011");
    alle[4] = QStringLiteral("d");
    alle[5] = QStringLiteral("2");
    alle[6] = QStringLiteral("12345");
    alle[9] = alle[16] = alle[28] = alle[29] = alle[37] = alle[38] = QStringLiteral("J");
    alle[13] = alle[14] = alle[15] = alle[42] = alle[57] = alle[58] = QStringLiteral("01.08.2020");
    alle[19] = QStringLiteral("2024");
    alle[20] = QStringLiteral("1");
    alle[30] = alle[32] = alle[34] = alle[51] = QStringLiteral("2017");
    alle[44] = QStringLiteral("11");
    alle[47] = QStringLiteral("10-101-01");
    QStringList zusatz;
    for (int k = 1; k <= 29; ++k)
        zusatz << QStringLiteral("Y");
    zusatz[0] = alle[1];
    zusatz[1] = alle[2];
    zusatz[2] = alle[3];
    zusatz[15] = zusatz[17] = zusatz[20] = zusatz[21] = QStringLiteral("01.08.2020");
    zusatz[19] = QStringLiteral("12");
    zusatz[22] = zusatz[27] = QStringLiteral("N");
    zusatz[23] = QStringLiteral("3");
    zusatz[28] = QStringLiteral("77");
    schreiben(dir.filePath(QStringLiteral("SchuelerBasisdaten.dat")), {QStringLiteral("Kopf"), basisZeile(alle, 58)});
    schreiben(dir.filePath(QStringLiteral("SchuelerZusatzdaten.dat")), {QStringLiteral("Kopf"), zusatz.join(u'|')});
    imp->DateiListe = {QStringLiteral("Schüler: Basisdaten"), QStringLiteral("Schüler: Zusatzdaten")};
    imp->Importieren(dir.path());
    // The 77 is the last field of the extra data. Finding it with the name shows that both files
    // were taken and met in the same student.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Schueler where Name='Voll' and SrcID=77")), 1)
        << imp->Meldungen().join(QLatin1Char('\n')).toStdString();
    // The mapped transfer code does not fit its column: left out, named, the student kept.
    EXPECT_TRUE(imp->Meldungen().contains(QStringLiteral(
        "Schüler-Basisdaten (für Voll, Vera): Der Wert \"11000\" ist für Schueler.LSVersetzung zu lang (höchstens 2 "
        "Zeichen) in Zeile 2")))
        << imp->Meldungen().join(QLatin1Char('\n')).toStdString();
    const auto &schema = ovrak::SchemaDescription::schoolDatabase();
    // Keeps the loop from passing on a nearly empty list if the import stopped early.
    ASSERT_GT(imp->GeschriebeneSpalten().size(), 40);
    for (const QString &tc : imp->GeschriebeneSpalten()) {
        const QStringList teile = tc.split(QLatin1Char('.'));
        const ovrak::SchemaTable *t = schema.table(teile.at(0));
        ASSERT_NE(t, nullptr) << tc.toStdString();
        EXPECT_NE(t->column(teile.at(1)), nullptr) << tc.toStdString();
    }
}

// A column set met again within a kind's run takes its kept statement, but each line's texts are
// still held against their columns; the next file of the same table starts afresh.
TEST_P(ImportTest, AColumnSetMetAgainChecksEachLineAndTheNextFileStartsAfresh)
{
    const QString fn = dir.filePath(QStringLiteral("Orte.dat"));
    schreiben(fn, {QStringLiteral("PLZ|Ort|Kreis"), QStringLiteral("11111|Eins|A"), QStringLiteral("22222|Zwei|ABCD"),
                   QStringLiteral("33333|Drei|C"), QStringLiteral("44444|Vier|"), QStringLiteral("55555|Fünf|DEFG")});
    // WertHinzu takes no length, unlike TextWertHinzu. A text that is too long is therefore not
    // cut but reaches the check against the column, which leaves it out and reports it.
    const auto art = [this] {
        imp->PufferLeeren();
        imp->WertHinzu(QStringLiteral("PLZ"), imp->Feld(1));
        imp->WertHinzu(QStringLiteral("Bezeichnung"), imp->Feld(2));
        imp->WertHinzu(QStringLiteral("Kreis"), imp->Feld(3));
        int id = 0;
        return imp->PufferEinfuegen(QStringLiteral("K_Ort"), &id);
    };
    const QStringList zeilen = {"11111/Eins/A", "22222/Zwei/", "33333/Drei/C", "44444/Vier/", "55555/Fünf/"};
    const auto zuLang = [](const char *wert, int zeile) {
        return QStringLiteral("Orte : Der Wert \"%1\" ist für K_Ort.Kreis zu lang (höchstens 3 Zeichen) in Zeile %2")
            .arg(QLatin1String(wert))
            .arg(zeile);
    };
    // Neither the table nor the importer is reset between the two runs, so rows and messages add
    // up: ten rows and four messages after the second, with the same two texts reported again.
    QStringList erwartet, meldungen;
    for (const bool gruppiert : {false, true}) {
        SCOPED_TRACE(gruppiert ? "in groups" : "line by line");
        EXPECT_TRUE(imp->ZeilenImportieren(fn, art, false, true,
                                           gruppiert ? TTessilImport::OhneEigenenZustand()
                                                     : TTessilImport::TZustandSichern()));
        erwartet += zeilen;
        meldungen << zuLang("ABCD", 3) << zuLang("DEFG", 6);
        db::ResultSet rs;
        ASSERT_TRUE(conn().select(QStringLiteral("select PLZ, Bezeichnung, Kreis from K_Ort order by ID"), rs));
        QStringList l;
        for (const auto &r : rs.rows)
            l << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString()}.join(u'/');
        EXPECT_EQ(l, erwartet);
        EXPECT_EQ(imp->Meldungen(), meldungen);
    }
    // Each column is listed once, in the order of its first use, although both runs wrote it.
    EXPECT_EQ(imp->GeschriebeneSpalten(),
              (QStringList{"K_Ort.PLZ", "K_Ort.Bezeichnung", "K_Ort.Kreis"}));
}

TEST_P(ImportTest, AKeyTakenByAnotherClientMeanwhileIsTakenAgainOnce)
{
    if (!isMariaDb())
        GTEST_SKIP() << "a second writer needs the database server";
    db::Connection anderer;
    ASSERT_TRUE(anderer.open(conn().params())) << anderer.lastErrorText().toStdString();
    const QString fn = dir.filePath(QStringLiteral("Orte.dat"));
    schreiben(fn, {QStringLiteral("PLZ|Ort|Kreis"), QStringLiteral("11111|Eins|A"), QStringLiteral("22222|Zwei|B")});
    auto art = ortArt();
    int vergeben = 0;
    EXPECT_TRUE(imp->ZeilenImportieren(fn, [&] {
        if (imp->Zeile() == 3) {
            // The other client takes the key this transaction's snapshot still thinks free.
            vergeben = conn().scalar(QStringLiteral("select max(ID) from K_Ort")).toInt() + 1;
            EXPECT_TRUE(anderer.execute(QStringLiteral("insert into K_Ort (ID, PLZ, Bezeichnung) values (?, ?, ?)"),
                                        {vergeben, "99999", "Fremd"}))
                << anderer.lastErrorText().toStdString();
        }
        return art();
    }));
    EXPECT_TRUE(imp->Meldungen().isEmpty()) << imp->Meldungen().join(QLatin1Char('\n')).toStdString();
    // The foreign row has the lower ID, so "Zwei" was inserted with a later key. No message
    // remains of the first, failed attempt.
    EXPECT_EQ(orte(), (QStringList{QStringLiteral("11111/Eins"), QStringLiteral("99999/Fremd"),
                                   QStringLiteral("22222/Zwei")}));
    EXPECT_GT(vergeben, 0);
}

TEST_P(ImportTest, MessagesAreShownOnceInTheMessageList)
{
    QStringList gezeigt;
    QString titel;
    // The handler is global and refers to local variables, so it must be removed before the test
    // ends. The checks up to that point do not abort the test for this reason to hold.
    util::SetMessageListHandler([&](const QStringList &l, const QString &c) {
        gezeigt = l;
        titel = c;
    });
    imp->MeldungenZeigen();
    // Without messages the list is not shown at all, so the handler has not been called and the
    // title is still empty.
    EXPECT_TRUE(titel.isEmpty());
    // A broken lookup is listed once, however many lines ask.
    db::ResultSet rs;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(imp->Abfrage(QStringLiteral("select Gibtsnicht from K_Ort"), {}, rs));
    imp->MeldungHinzu(QStringLiteral("einmal"));
    imp->MeldungHinzu(QStringLiteral("einmal"));
    imp->MeldungenZeigen();
    util::SetMessageListHandler({});
    EXPECT_EQ(titel, QStringLiteral("Fehler beim Datenimport"));
    ASSERT_EQ(gezeigt.size(), 2);
    // The text before the colon is the error of the database and differs between the backends;
    // only the statement behind it is fixed.
    EXPECT_TRUE(gezeigt.at(0).endsWith(QStringLiteral(": select Gibtsnicht from K_Ort")));
    EXPECT_EQ(gezeigt.at(1), QStringLiteral("einmal"));
}

// TEST_P bodies run only through this: each test is made once per backend, and backendName gives
// the two variants their names.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ImportTest, testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
