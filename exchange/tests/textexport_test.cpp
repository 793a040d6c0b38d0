// The text export: the value rules, the server's lookup statements, the run over students, phones
// and teachers, the files read back by outside readers, and the dialog offscreen.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "exchange/app/exportprogramm.h"
#include "exchange/textexport/feldwerte.h"
#include "exchange/textexport/textexportdialog.h"
#include "exchange/textexport/textexportlauf.h"
#include "exchange/textexport/textexportvorlagen.h"
#include "masterdata/lehrer.h"
#include "masterdata/tests/termfixtures.h"
#include "ui/duallist.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// An absolute path, so the readers do not depend on PATH; iconv further down is found through
// PATH.
const char *kPy = "/usr/bin/python3";

// The display text comes first here, while the structure starts with kind and column name, so the
// values are put in the structure's order below. The last arguments are optional because most
// fields need neither value lists nor a lookup. Umlauts in the literals are UTF-8, hence fromUtf8.
TTextExportFeld feld(const char *anzeige, const char *name, const char *typ, const char *werte = "",
                     const char *ergebnis = "", const char *lookupFeld = "", const char *sql = "",
                     const char *art = "Schueler")
{
    return {QString::fromUtf8(art),        QString::fromUtf8(name),  QString::fromUtf8(anzeige),
            QString::fromUtf8(typ),        QString::fromUtf8(werte), QString::fromUtf8(ergebnis),
            QString::fromUtf8(lookupFeld), QString::fromUtf8(sql)};
}

// A row of three columns as a row source: Geschlecht (number), Email (text), Geburtsdatum (date).
db::ResultSet zeile(const QVariant &geschlecht, const QVariant &email, const QVariant &datum)
{
    // There is a fourth column, Staat, fixed to "000", the code of the one catalogue row the cases
    // add.
    db::ResultSet rs;
    const auto spalte = [](const char *name, db::FieldType typ) {
        db::ColumnInfo c;
        c.name = QString::fromLatin1(name);
        c.type = typ;
        return c;
    };
    // Columns and values are matched by position only, so a new column needs its value at the same
    // place in the row.
    rs.columns = {spalte("Geschlecht", db::FieldType::Integer), spalte("Email", db::FieldType::String),
                  spalte("Geburtsdatum", db::FieldType::Date), spalte("Staat", db::FieldType::String)};
    rs.rows = {{geschlecht, email, datum, QStringLiteral("000")}};
    return rs;
}

TEST(TextExportFeldwerte, OptionsAreCutAndFallBack)
{
    TTextExportEinstellungen e;
    // Empty words for the sexes fall back to "w" and "m".
    e.weiblich.clear();
    e.maennlich.clear();
    // The short form keeps ten characters, "Jawohl, so", while JaText keeps the whole wording.
    e.logischJa = QStringLiteral("Jawohl, so ist es");
    // Of two characters only the first is used, and with the date delimiter switched on the same
    // character surrounds dates as well.
    e.textBegrenzer = QStringLiteral("''");
    e.datumsBegrenzer = true;
    e.datumsFormat = 3;
    const TExportWertOptionen o = TExportWertOptionen::AusEinstellungen(e);
    EXPECT_EQ(o.Weiblich, "w");
    EXPECT_EQ(o.Maennlich, "m");
    EXPECT_EQ(o.ValueTrue, "Jawohl, so");
    EXPECT_EQ(o.JaText, "Jawohl, so ist es");
    EXPECT_EQ(o.TextQuote, "'");
    EXPECT_EQ(o.DateQuote, "'");
    EXPECT_EQ(o.DateFormat, "YYYY-MM-DD");
}

// One case per rule the export relies on.
TEST(TextExportFeldwerte, RulesInTheirOrder)
{
    rest::TDM_REST dm;
    if (!dm.mtblStaat->isActive())
        dm.mtblStaat->open();
    // The row spells the country in two ways. The catalogue case expects "Deutschland", so a
    // lookup that took the value from the neighbouring column would show by its lower case.
    dm.mtblStaat->appendRow({1, "000", "deutschland", "deutsch", "Deutschland", QVariant(), QVariant()});
    TTextExportEinstellungen e;
    e.maennlich.clear(); // falls back to "m"
    e.logischJa = QStringLiteral("JA-Text");
    e.logischNein = QStringLiteral("NEIN-Text");
    // No connection is passed, as none of the cases looks anything up by an SQL statement; the
    // catalogue lookups work on dm alone.
    TFeldwertErmittler w(nullptr, &dm, TExportWertOptionen::AusEinstellungen(e));
    // The row sources show which rule wins. Lists pair by position: with "3;4" and "Herr;Frau" the
    // value 4 gives Frau, while the unlisted 6 is written unchanged and bare. With "x;y" the
    // option words replace the listed ones, and an unlisted 5 gives two delimiters. " a;b\r\nc "
    // loses its outer blanks, and separator and line break become one blank each.
    const struct
    {
        const char *name;
        TTextExportFeld f;
        db::ResultSet row;
        const char *erwartet;
    } cases[] = {
        {"sexWordW", feld("Geschlecht", "Geschlecht", "I", "3;4", "x;y"), zeile(4, "", QVariant()), "\"w\""},
        {"sexWordFallbackM", feld("Geschlecht", "Geschlecht", "I", "3;4", "x;y"), zeile(3, "", QVariant()),
         "\"m\""},
        {"sexUnlistedTwoDelimiters", feld("Geschlecht", "Geschlecht", "I", "3;4", "x;y"),
         zeile(5, "", QVariant()), "\"\""},
        {"sexThirdListed", feld("Geschlecht", "Geschlecht", "I", "3;4;5", "x;y;divers"),
         zeile(5, "", QVariant()), "\"divers\""},
        {"nullOnEmpty", feld("Mail?", "Email", "S", "NULL"), zeile(4, "", QVariant()), "JA-Text"},
        {"nullOnFilled", feld("Mail?", "Email", "S", "NULL"), zeile(4, "a@b", QVariant()), "NEIN-Text"},
        {"listed", feld("Art", "Geschlecht", "I", "3;4", "Herr;Frau"), zeile(4, "", QVariant()), "\"Frau\""},
        {"unlistedUnchanged", feld("Art", "Geschlecht", "I", "3;4", "Herr;Frau"), zeile(6, "", QVariant()),
         "6"},
        {"textWithSeparator", feld("Mail", "Email", "S"), zeile(4, " a;b\r\nc ", QVariant()), "\"a b c\""},
        {"emptyNoDelimiters", feld("Mail", "Email", "S"), zeile(4, "", QVariant()), ""},
        {"date", feld("Geb", "Geburtsdatum", "D"), zeile(4, "", QDate(2008, 3, 5)), "05.03.2008"},
        {"catalogue", feld("Staat", "Staat", "S", "", "", "mtblStaat.bezeichnung", " codeDEStatis= "),
         zeile(4, "", QVariant()), "Deutschland"},
        {"catalogueMissingTable", feld("Staat", "Staat", "S", "", "", "mtblGibtEsNicht.bezeichnung", "code="),
         zeile(4, "", QVariant()), ""},
        {"catalogueNoRow", feld("Staat", "Email", "S", "", "", "mtblStaat.bezeichnung", "codeDEStatis="),
         zeile(4, "999", QVariant()), ""},
        {"missingColumn", feld("X", "GibtEsNicht", "S"), zeile(4, "", QVariant()), ""},
    };
    for (const auto &c : cases) {
        TResultSetZeile z(&c.row);
        // The case name goes into the message, because all cases share this one line.
        EXPECT_EQ(w.FeldwertErmitteln(c.f, z), QString::fromUtf8(c.erwartet)) << c.name;
    }
}

TEST(TextExportFeldwerte, OnlyOneSelectIsAcceptedFromTheServer)
{
    // Leading blanks and capital letters do not matter, but the text has to begin with the whole
    // word select, which "selectx" does not, and a second statement after a semicolon is refused.
    EXPECT_TRUE(TextExportLookupErlaubt(" SELECT a from b where c=:W"));
    EXPECT_FALSE(TextExportLookupErlaubt("select a from b; delete from Schueler"));
    EXPECT_FALSE(TextExportLookupErlaubt("delete from Schueler"));
    EXPECT_FALSE(TextExportLookupErlaubt("selectx"));
}

// --- against a school database

class TextExportTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        termfix::TermDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only ends that function. Without this test the
        // lines below would go on with a database that is not there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both tables start empty, so the tests see just the rows they add themselves. A table
        // name cannot be bound as a parameter and is therefore put into the text.
        for (const char *t : {"SchuelerTelefone", "TextExportVorlagen"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QLatin1String(t))));
        sja = fx().term(2024, 1);
        fx().ownSchool("GY", sja);
        fx().klasse(sja, {"5a"});
        // Adler has nearly every field filled and Berg almost none, so each export covers the
        // filled and the empty case side by side.
        adler = fx().schueler("Adler", sja, "5a", 0);
        berg = fx().schueler("Berg", sja, "", 0);
        // The mail address contains the default separator, and 4 is the value that is exported as
        // "w".
        ASSERT_TRUE(
            conn().execute("update Schueler set Geschlecht=?, Geburtsdatum=?, Email=?, Volljaehrig=?, "
                           "StaatKrz=?, Vorname=? where ID=?",
                           {4, QDate(2008, 3, 5), "a;b@x.de", "+", "000", QStringLiteral("Zoë"), adler}));
        // The class is set to NULL, so the class lookup for Berg has no key.
        ASSERT_TRUE(conn().execute("update Schueler set Geschlecht=?, Klasse=NULL, Vorname=? where ID=?",
                                   {3, QStringLiteral("Ömer"), berg}));
        // One free number and one blocked number for the same student; the export is expected to
        // write only the first.
        fx().insert("SchuelerTelefone", {"Schueler_ID", "Telefonnummer", "Gesperrt", "Sortierung"},
                    {adler, "0211-1", "-", 1});
        fx().insert("SchuelerTelefone", {"Schueler_ID", "Telefonnummer", "Gesperrt", "Sortierung"},
                    {adler, "0211-GESPERRT", "+", 2});
        // AB and CD get the export mark, EF does not, so a correct teacher export has exactly two
        // lines below its header.
        l1 = fx().lehrer("AB");
        l2 = fx().lehrer("CD");
        fx().lehrer("EF");
        ASSERT_TRUE(conn().execute("update K_Lehrer set FuerExport=? where ID in (?,?)", {"+", l1, l2}));
        ASSERT_TRUE(conn().execute("update K_Lehrer set FuerExport=?, PersonTyp=? where Kuerzel<>?",
                                   {"+", "LEHRKRAFT", "EF"}));

        if (!dm.mtblStaat->isActive())
            dm.mtblStaat->open();
        dm.mtblStaat->appendRow({1, "000", "deutschland", "deutsch", "Deutschland", QVariant(), QVariant()});
        // appendRow needs an open table, and a table may be open already, so each is asked first.
        for (db::MemTable *t : {dm.mtblDatenart, dm.mtblTextExport})
            if (!t->isActive())
                t->open();
        // The third column names the database table of the kind. The kind "Rechte" points to a
        // table the export has to refuse.
        dm.mtblDatenart->appendRow({"Schueler", QStringLiteral("Schüler"), "Schueler", 1});
        dm.mtblDatenart->appendRow({"Tel", "Telefonnummern", "SchuelerTelefone", 2});
        dm.mtblDatenart->appendRow({"Lehrer", "Lehrer", "K_Lehrer", 3});
        dm.mtblDatenart->appendRow({"Rechte", "Rechte", "BenutzerKompetenzen", 4});
        // The values follow the column order of the served list, from which AusTabelle builds the
        // fields again in lauf().
        for (const TTextExportFeld &f : felder())
            dm.mtblTextExport->appendRow({f.DatenartKrz, f.Feldname, f.AnzeigeText, f.Feldtyp, f.Feldwerte,
                                          f.Ergebniswerte, f.LookupFeldname, f.LookupSQLText});
        ASSERT_TRUE(aus.isValid());
    }

    static QList<TTextExportFeld> felder()
    {
        // In a lookup statement % stands for the value of the field's own column: class "5a" leads
        // to the name in Klassen. "Kaputt" asks for a column that does not exist, and "Zweimal"
        // carries a second statement. Eleven of the fields belong to the students, a number the
        // dialog test relies on.
        return {
            feld("Name", "Name", "S"),
            feld("Vorname", "Vorname", "S"),
            feld("Geschlecht", "Geschlecht", "I", "3;4", "x;y"),
            feld("Geburtsdatum", "Geburtsdatum", "D"),
            feld("E-Mail", "Email", "S"),
            feld("Volljährig", "Volljaehrig", "B"),
            feld("Staat", "StaatKrz", "S", "", "", "mtblStaat.bezeichnung", "codeDEStatis="),
            feld("Klassenbezeichnung", "Klasse", "S", "", "", "Bezeichnung",
                 "select Bezeichnung from Klassen where Klasse=%"),
            feld("Jahrgang", "Jahrgang_ID", "S", "", "", "InternKrz",
                 "select InternKrz from EigeneSchule_Jahrgaenge where ID=%"),
            feld("Kaputt", "ID", "S", "", "", "GibtEsNicht", "select GibtEsNicht from Schueler where ID=%"),
            feld("Zweimal", "ID", "S", "", "", "X",
                 "select 1 as X from Schueler where ID=%; delete from Schueler"),
            feld("Nummer", "Telefonnummer", "S", "", "", "", "", "Tel"),
            feld("Kürzel", "Kuerzel", "S", "", "", "", "", "Lehrer"),
            feld("Nachname", "Nachname", "S", "", "", "", "", "Lehrer")};
    }

    // The order by name puts Adler before Berg, which the tests expect when they compare lines by
    // index. The value of :G travels beside the text.
    TSQLMitWerten liste() const
    {
        return {"select Schueler.* from Schueler where Schueler.Geloescht=:G order by Schueler.Name",
                {{"G", "-"}}};
    }

    std::unique_ptr<TTextExportLauf> lauf(const QString &art, const QString &tabelle,
                                          const QStringList &namen, const QString &datei)
    {
        // Sets what the caller would otherwise take from the dialog or a template; other settings
        // keep their defaults, such as the semicolon and the header line. The run only points to
        // the connection and to dm, so it must not outlive the fixture.
        auto l = std::make_unique<TTextExportLauf>(&conn());
        l->Einstellungen.datenartKrz = art;
        l->Einstellungen.exportFelder = namen;
        l->Einstellungen.ausgabedatei = QDir(aus.path()).filePath(datei);
        l->Tabellenname = tabelle;
        l->Datenart = art;
        l->Kataloge = &dm;
        l->Felder = TTextExportFeld::AusTabelle(*dm.mtblTextExport, art);
        l->SchuelerAbfrage = liste();
        return l;
    }

    // Python reads the file; its output lines are returned.
    QStringList python(const QString &skript, const QStringList &args = {})
    {
        QProcess p;
        p.start(QString::fromLatin1(kPy), QStringList{"-c", skript} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Dropping empty parts removes the piece after the last line break, but also any line the
        // script prints empty.
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    rest::TDM_REST dm;
    QTemporaryDir aus;
    int sja = 0, adler = 0, berg = 0, l1 = 0, l2 = 0;
};

TEST_P(TextExportTest, StudentLinesWithLookupsAndErrorsCollectedOnce)
{
    // "Weg" is not among the fields. Such a name keeps its place as an empty column, so the header
    // and both lines end with a separator.
    auto l = lauf("Schueler", "Schueler",
                  {"Name", "Geschlecht", "Geburtsdatum", "E-Mail", "Volljährig", "Staat",
                   "Klassenbezeichnung", "Jahrgang", "Kaputt", "Zweimal", "Weg"},
                  "s.txt");
    ASSERT_TRUE(l->ExportAusfuehren()) << l->Meldung().toStdString();
    EXPECT_EQ(l->Meldung(), "Fertig");
    // The header and two students.
    ASSERT_EQ(l->Zeilen().size(), 3);
    EXPECT_EQ(l->Zeilen().at(0),
              "\"Name\";\"Geschlecht\";\"Geburtsdatum\";\"E-Mail\";\"Volljährig\";\"Staat\";"
              "\"Klassenbezeichnung\";\"Jahrgang\";\"Kaputt\";\"Zweimal\";");
    // the separator in the mail address becomes a blank; an SQL key that is empty: "" for a text
    // column, nothing for a number column; failing lookups write nothing
    EXPECT_EQ(l->Zeilen().at(1), "\"Adler\";\"w\";05.03.2008;\"a b@x.de\";Ja;Deutschland;\"Klasse 5a\";;;;");
    // Eleven values need ten separators. Only the class name shows as "", being a text column
    // looked up without a key; the missing year, whose column is numeric, leaves nothing between
    // its separators.
    EXPECT_EQ(l->Zeilen().at(2), "\"Berg\";\"m\";;;;;\"\";;;;");
    // Two fields fail for two students each, but the messages are gathered per field with the
    // number of lines, so there are two entries and not four.
    ASSERT_EQ(l->Fehler().size(), 2) << l->Fehler().join('\n').toStdString();
    EXPECT_TRUE(l->Fehler().at(0).startsWith("Feld \"Kaputt\": ")) << l->Fehler().at(0).toStdString();
    EXPECT_TRUE(l->Fehler().at(0).endsWith("(2 Zeilen)"));
    EXPECT_EQ(l->Fehler().at(1),
              "Feld \"Zweimal\": Die Abfrage ist keine einzelne SELECT-Anweisung. (2 Zeilen)");
    // The delete behind the semicolon in "Zweimal" was not carried out.
    EXPECT_EQ(fx().count("select count(*) from Schueler"), 2);
}

TEST_P(TextExportTest, PhonesWithoutBlockedNumbersAndUnknownTablesRefused)
{
    auto l = lauf("Tel", "SchuelerTelefone", {"Nummer"}, "t.txt");
    ASSERT_TRUE(l->ExportAusfuehren()) << l->Meldung().toStdString();
    EXPECT_EQ(l->Zeilen(), QStringList({"\"Nummer\"", "\"0211-1\""}));

    for (const char *tabelle : {"BenutzerKompetenzen", "GibtEsNicht", "Schueler; drop table K_Lehrer"}) {
        // An existing table outside the export, one that does not exist and a name with a
        // statement attached are all refused alike. The message names the kind, and the refusal
        // comes before the file is created.
        auto r = lauf("Rechte", QString::fromUtf8(tabelle), {"Nummer"}, "r.txt");
        EXPECT_FALSE(r->ExportAusfuehren()) << tabelle;
        EXPECT_TRUE(r->Meldung().contains("\"Rechte\"")) << r->Meldung().toStdString();
        EXPECT_FALSE(QFile::exists(QDir(aus.path()).filePath("r.txt")));
    }
}

TEST_P(TextExportTest, TeacherFilterRestoredAlsoAfterAWriteError)
{
    // The export works on the very query that the teacher list uses, so its filter has to be as
    // before afterwards. The loop covers a list that was filtered and one that was not.
    db::Query q(&conn());
    TLehrer lehrer(&q);
    q.setSql("select * from K_Lehrer order by Sortierung");
    ASSERT_TRUE(q.open());
    for (bool vorher : {true, false}) {
        lehrer.Filtern(vorher, true);
        auto l = lauf("Lehrer", "K_Lehrer", {"Kürzel", "Nachname"}, "l.txt");
        l->Lehrer = &lehrer;
        ASSERT_TRUE(l->ExportAusfuehren()) << l->Meldung().toStdString();
        // EF is missing although the list may be unfiltered beforehand: the run narrows it to the
        // teachers marked for export.
        EXPECT_EQ(l->Zeilen(),
                  QStringList({"\"Kürzel\";\"Nachname\"", "\"AB\";\"Lehrer AB\"", "\"CD\";\"Lehrer CD\""}));
        EXPECT_EQ(q.isFiltered(), vorher);
        // The folder "fehlt" does not exist, so opening the file fails and the run ends early; the
        // filter has to come back on this path too.
        l->Einstellungen.ausgabedatei = QDir(aus.path()).filePath("fehlt/l.txt");
        EXPECT_FALSE(l->ExportAusfuehren());
        EXPECT_EQ(l->Meldung(),
                  "Ausgabendatei " + l->Einstellungen.ausgabedatei + " kann nicht geöffnet werden");
        EXPECT_EQ(q.isFiltered(), vorher);
        // That a filter is on is not enough, since the run's own could have stayed; the text shows
        // that it is the earlier one.
        if (vorher)
            EXPECT_EQ(q.filter(), "Sichtbar='+' and PersonTyp='LEHRKRAFT'");
    }
    // headless: the table itself
    auto h = lauf("Lehrer", "k_lehrer", {"Kürzel"}, "h.txt");
    // No teacher object is set, so the rows come straight from the table. The lower-case table
    // name is accepted.
    ASSERT_TRUE(h->ExportAusfuehren());
    EXPECT_EQ(h->Zeilen(), QStringList({"\"Kürzel\"", "\"AB\"", "\"CD\""}));
}

TEST_P(TextExportTest, EdgeCasesOfTheLines)
{
    // empty student list: the header only; without header: nothing
    auto leer = lauf("Schueler", "", {"Name", "Vorname"}, "leer.txt");
    // No student has the ID -1, so the query works but returns no rows, which counts as success
    // and not as an error.
    leer->SchuelerAbfrage = {"select * from Schueler where ID=:I", {{"I", -1}}};
    ASSERT_TRUE(leer->ExportAusfuehren());
    EXPECT_EQ(leer->Zeilen(), QStringList({"\"Name\";\"Vorname\""}));
    QFile f(leer->Einstellungen.ausgabedatei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared as raw bytes, because reading as text would hide the byte order mark and the line
    // ends: a UTF-8 mark in front and CR LF after the line.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF\"Name\";\"Vorname\"\r\n"));
    // empty text delimiter: bare texts and titles
    auto bar = lauf("Schueler", "Schueler", {"Name", "Unbekannt"}, "bar.txt");
    bar->Einstellungen.textBegrenzer.clear();
    ASSERT_TRUE(bar->ExportAusfuehren());
    // The unknown field adds just its separator to every line, the header included.
    EXPECT_EQ(bar->Zeilen(), QStringList({"Name;", "Adler;", "Berg;"}));
    // refused before anything is read
    auto xls = lauf("Schueler", "Schueler", {"Name"}, "a.XLS");
    // The ending is recognised whatever its case, and the message points to the format that can be
    // written.
    EXPECT_FALSE(xls->ExportAusfuehren());
    EXPECT_TRUE(xls->Meldung().contains(".xlsx"));
    auto ohne = lauf("Schueler", "Schueler", {"Name"}, "o.txt");
    // Without a separator the columns could not be told apart, so the run refuses and leaves no
    // file behind.
    ohne->Einstellungen.trennzeichen.clear();
    EXPECT_FALSE(ohne->ExportAusfuehren());
    EXPECT_FALSE(QFile::exists(ohne->Einstellungen.ausgabedatei));
}

TEST_P(TextExportTest, FilesReadBackByOutsideReaders)
{
    // UTF-8 with mark, read with csv: equal to the database values under the options
    auto t = lauf("Schueler", "Schueler", {"Name", "Vorname", "Geburtsdatum", "Geschlecht"}, "rund.txt");
    // Format 3 writes year, month and day, the same form the database values are given below.
    t->Einstellungen.datumsFormat = 3;
    t->Einstellungen.weiblich = QStringLiteral("weiblich");
    ASSERT_TRUE(t->ExportAusfuehren());
    // Each record is printed as one line joined by "|", which works because none of the values
    // contains that character.
    const QStringList csv = python("import csv,sys\n"
                                   "for r in csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), "
                                   "delimiter=';'): print('|'.join(r))",
                                   {t->Einstellungen.ausgabedatei});
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select("select Name, Vorname, Geburtsdatum, Geschlecht from Schueler order by Name", rs));
    QStringList db{"Name|Vorname|Geburtsdatum|Geschlecht"};
    // The expected lines follow the export's rules by hand: 4 gives the word set above, any other
    // value the default "m", and a missing date stays empty. Berg becomes "Berg|Ömer||m".
    for (const QVariantList &r : rs.rows)
        db << QStringList{r.at(0).toString(), r.at(1).toString(),
                          r.at(2).isNull() ? QString() : r.at(2).toDate().toString("yyyy-MM-dd"),
                          r.at(3).toInt() == 4 ? "weiblich" : "m"}
                  .join('|');
    EXPECT_EQ(csv, db);

    // Windows-1252: read with iconv; a character the code page lacks is listed
    auto w = lauf("Schueler", "Schueler", {"Name", "Vorname"}, "ansi.txt");
    w->Einstellungen.unicode = false;
    // U+0141 has no place in Windows-1252, whereas the umlauts have. The changed name stays in the
    // database and turns up again in the .xlsx part below.
    ASSERT_TRUE(
        conn().execute("update Schueler set Name=? where ID=?", {QStringLiteral("Adler\u0141"), adler}));
    ASSERT_TRUE(w->ExportAusfuehren());
    QProcess iconv;
    iconv.start("iconv", {"-f", "WINDOWS-1252", "-t", "UTF-8", w->Einstellungen.ausgabedatei});
    ASSERT_TRUE(iconv.waitForFinished());
    // The missing character is written as "?" and the export still succeeds. There is no byte
    // order mark in this encoding, so the text starts with the first delimiter.
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()),
              QStringLiteral("\"Name\";\"Vorname\"\r\n\"Adler?\";\"Zoë\"\r\n\"Berg\";\"Ömer\"\r\n"));
    // Success alone does not tell the user about the replaced character; it is reported with its
    // code point.
    ASSERT_EQ(w->Fehler().size(), 1);
    EXPECT_TRUE(w->Fehler().at(0).contains("U+0141"));

    // .xlsx: sheet "Datenexport", delimiters gone, text cells
    auto x = lauf("Schueler", "Schueler", {"Name", "Geburtsdatum", "Volljährig"}, "a.xlsx");
    ASSERT_TRUE(x->ExportAusfuehren());
    // openpyxl gives the type "s" for texts and "n" for empty cells. The date therefore has to
    // arrive as the text 05.03.2008 and not as a date cell, and Berg's two empty values as cells
    // without content.
    const QStringList zellen = python(
        "import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\nws=wb.active\nprint(ws.title)\n"
        "for r in ws.iter_rows(): print('|'.join('%s:%s' % (c.data_type, '' if c.value is None else c.value) "
        "for c in r))",
        {x->Einstellungen.ausgabedatei});
    EXPECT_EQ(zellen, QStringList({"Datenexport", "s:Name|s:Geburtsdatum|s:Volljährig",
                                   QStringLiteral("s:Adler\u0141|s:05.03.2008|s:Ja"), "s:Berg|n:|n:"}));
}

TEST_P(TextExportTest, StudentObjectQuietDuringTheDialogsRunAndRightsFailClosed)
{
    int ruhig = 0, frei = 0;
    QStringList meldungen;
    // Takes the place of the user for modal dialogs, which would otherwise wait for a click that
    // does not come offscreen. It keeps the text of each message box and answers 1, the value of
    // QDialog::Accepted.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            meldungen << m->Msg();
        return 1;
    });
    // The answerer is global and refers to local variables here, so it has to be gone before they
    // are, whichever way the test is left.
    const auto zurueck = qScopeGuard([] { ui::setModalAnswerer({}); });
    QList<int> rechte{42};
    TTextExportUmgebung u;
    u.kataloge = &dm;
    u.schuelerAbfrage = [this] { return liste(); };
    // The returned pointer holds no object but a deleter, which runs when the last copy is
    // released, even for a null pointer. ruhig thus counts the starts of the quiet phase and frei
    // its ends.
    u.schuelerRuhigstellen = [&]() -> std::shared_ptr<void> {
        ++ruhig;
        return std::shared_ptr<void>(nullptr, [&](void *) { ++frei; });
    };
    // Looks into the list at the time of the call, so changing rechte below applies to the dialogs
    // made afterwards.
    u.darf = [&](int r) { return rechte.contains(r); };
    {
        TFrm_TextExpOrt d(&conn(), u);
        // FormShow is called directly; the window itself need not appear for the handlers to work.
        d.FormShow();
        EXPECT_EQ(d.ledDatenart->count(), 2); // Schüler, Telefonnummern
        EXPECT_EQ(d.ledDatenart->currentText(), QStringLiteral("Schüler"));
        EXPECT_FALSE(d.pcSeiten->isTabVisible(1)); // no right 21
        d.dlExpOrt->Waehlen("Name");
        d.edExpOrtFile->setText(QDir(aus.path()).filePath("d.txt"));
        EXPECT_TRUE(d.btnStArtClick());
        // Taken once and released again by the time the click returns, not only when the dialog is
        // destroyed.
        EXPECT_EQ(ruhig, 1);
        EXPECT_EQ(frei, 1);
        EXPECT_EQ(meldungen.value(0), "Fertig");
    }
    // Right 42 opened the student kinds above; 43 alone opens the teachers, and neither students
    // nor "Rechte" are allowed with it.
    rechte = {43};
    TFrm_TextExpOrt l(&conn(), u);
    l.FormShow();
    EXPECT_EQ(l.ledDatenart->count(), 1);
    EXPECT_EQ(l.ledDatenart->currentText(), "Lehrer"); // the only kind is chosen
    EXPECT_FALSE(l.grbxAuswahl->isVisibleTo(&l));
    EXPECT_FALSE(l.DatenartErlaubt("Schueler"));
    EXPECT_FALSE(l.DatenartErlaubt("Rechte"));
    rechte.clear();
    TFrm_TextExpOrt n(&conn(), u);
    n.FormShow();
    EXPECT_EQ(n.ledDatenart->count(), 0);
    // The settings reach the dialog without a choice in the list. An empty list of kinds is
    // therefore not enough protection: the start itself checks the rights, reports it and writes
    // no file.
    TTextExportEinstellungen e;
    e.exportFelder = {"Name"};
    e.ausgabedatei = QDir(aus.path()).filePath("n.txt");
    n.EinstellungenSetzen(e);
    meldungen.clear();
    EXPECT_FALSE(n.btnStArtClick());
    EXPECT_FALSE(QFile::exists(e.ausgabedatei));
    EXPECT_TRUE(meldungen.value(0).startsWith("Sie haben keine Berechtigung"));
}

// The command: a stored template over the active students (or the IDs given), the kinds and fields
// from the documents of a folder.
TEST_P(TextExportTest, CommandRunsAStoredTemplate)
{
    if (isMariaDb())
        GTEST_SKIP() << "the command opens a school file";
    QTemporaryDir kataloge;
    QDir(kataloge.path()).mkpath("lists");
    // The ASSERT inside works because the lambda returns nothing. The file closes at the end of
    // each call, so the command finds complete documents.
    const auto schreiben = [&](const char *name, const QByteArray &json) {
        QFile f(QDir(kataloge.path()).filePath(QStringLiteral("lists/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    };
    schreiben(
        "tessil3_datenarten.json",
        R"([{"DatenartKrz":"Schueler","Datenart":"Schüler","Tabellenname":"Schueler","Reihenfolge":1}])");
    schreiben(
        "tessil3_export_csv.json",
        R"([{"DatenartKrz":"Schueler","Feldname":"Name","AnzeigeText":"Name","Feldtyp":"S","Feldwerte":"",)"
        R"("Ergebniswerte":"","LookupFeldname":"","LookupSQLText":""}])");
    // The two further catalogues are empty lists, as the one field exported here needs no lookup.
    schreiben("schule_allgemein_nationalitaeten.json", "[]");
    schreiben("schule_allgemein_verkehrssprachen.json", "[]");
    // Runs the command on the fixture's SQLite file and returns its exit code, with normal and
    // error output joined in one text. Inside this test the name hides the fixture's method
    // lauf().
    const auto lauf = [&](const QStringList &args, QString *ausgabe) {
        QString a, f;
        QTextStream aus(&a), err(&f);
        const int rc =
            ExchangeProgramm(QStringList{"--db", conn().params().database, "textexport"} + args, aus, err);
        aus.flush();
        err.flush();
        *ausgabe = a + f;
        return rc;
    };
    QString ausgabe;
    // The text is not a plain number and ends the command with code 1. The template "Liste" is not
    // stored yet and no catalogues are given, so the complaint about the ID has to come before
    // either is looked for.
    EXPECT_EQ(lauf({"--vorlage", "Liste", "--schueler", "1 or 1=1"}, &ausgabe), 1);
    EXPECT_TRUE(ausgabe.contains("ist keine Schüler-ID")) << ausgabe.toStdString();
    EXPECT_EQ(lauf({"--ziel", "x.txt"}, &ausgabe), 1);
    EXPECT_TRUE(ausgabe.contains("--vorlage fehlt"));

    TTextExportEinstellungen e;
    e.exportFelder = {"Name"};
    // Stored in the form VorlageDatenSchreiben produces, so writing and reading a template are
    // tested against each other.
    fx().insert("TextExportVorlagen", {"VorlageName", "Daten"},
                {"Liste", textexport::VorlageDatenSchreiben(e)});
    if (!textexport::VorlageAusDatenbank(conn(), "Liste", sja))
        GTEST_SKIP() << "no template reader in this build";
    const QString ziel = QDir(aus.path()).filePath("cli.txt");
    // The template is stored as "Liste" and asked for as "liste", so case must not matter. The ID
    // given replaces the query for the active students.
    ASSERT_EQ(lauf({"--vorlage", "liste", "--ziel", ziel, "--kataloge", kataloge.path(), "--schueler",
                    QString::number(berg)},
                   &ausgabe),
              0)
        << ausgabe.toStdString();
    QFile f(ziel);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line for Berg only: Adler is in the database too but was not asked for.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF\"Name\"\r\n\"Berg\"\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, TextExportTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// --- the dialog alone

class TextExportDialogTest : public TextExportTest
{
protected:
    void SetUp() override
    {
        TextExportTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Records every modal request by its caption, and message boxes also by their text. A
        // request for a file gets the content of vorlage, where an empty name means that the user
        // cancelled; its folder and filter are kept for the checks. Anything else is answered with
        // 1.
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            anfragen << r.caption;
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
                meldungen << m->Msg();
            if (auto *ml = qobject_cast<TFrm_MessageList *>(r.dialog))
                meldungen << ml->windowTitle();
            if (r.kind == ui::ModalRequest::OpenFileName) {
                startOrdner = r.directory;
                filter = r.filter;
                return vorlage;
            }
            return 1;
        });
    }
    void TearDown() override
    {
        // The answerer refers to this fixture, so it goes before the base class clears up.
        ui::setModalAnswerer({});
        TextExportTest::TearDown();
    }
    std::unique_ptr<TFrm_TextExpOrt> dialog()
    {
        // The callbacks stand in for the surrounding program. Most of them capture the fixture, so
        // a dialog must not outlive it. The mail merge is only noted as "file|template", so no
        // word processor is started.
        TTextExportUmgebung u;
        u.kataloge = &dm;
        u.schuelerAbfrage = [this] { return liste(); };
        u.schuelerZeilen = [] {
            return QList<QPair<QString, QString>>{{"Adler, Zoë", "5a"}, {"Berg, Ömer", ""}};
        };
        u.darf = [this](int r) { return rechte.contains(r); };
        u.zentral = [] { return true; };
        u.privatOrdner = [this] { return aus.path(); };
        u.gruppenOrdner = [] { return QStringLiteral("/gruppe"); };
        u.serienbrief = [this](const QString &daten, const QString &vorl) {
            serien << daten + "|" + vorl;
            return true;
        };
        auto d = std::make_unique<TFrm_TextExpOrt>(&conn(), u);
        d->FormShow();
        return d;
    }
    // The default gives the dialog all three rights the tests use; dialog() reads the list at each
    // question, not once.
    QList<int> rechte{21, 42, 43};
    QStringList meldungen, anfragen, serien;
    QString vorlage, startOrdner, filter;
};

TEST_P(TextExportDialogTest, ShowKindsAndFileHandlers)
{
    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), "Datenexport");
    EXPECT_EQ(d->ledDatenart->count(), 4);
    EXPECT_EQ(d->ledDatenart->currentText(), QStringLiteral("Schüler"));
    EXPECT_TRUE(d->pcSeiten->isTabVisible(1));
    // The eleven student fields from felder(); those of phones and teachers do not appear.
    EXPECT_EQ(d->dlExpOrt->Verfuegbar().size(), 11);
    EXPECT_EQ(d->grdSchueler->rowCount(), 2);
    // Setting the index in code does not open or close the drop-down list, so its handler is
    // called by hand.
    d->ledDatenart->setCurrentIndex(d->ledDatenart->findText("Telefonnummern"));
    d->ledDatenartCloseUp();
    EXPECT_EQ(d->dlExpOrt->Verfuegbar(), QStringList({"Nummer"}));
    // Right 21 is present, so it is the kind that hides the certificate tab here.
    EXPECT_FALSE(d->pcSeiten->isTabVisible(1));

    // With no file name entered, the handler proposes one in the private folder.
    d->edExpOrtFileBeforeDialog();
    EXPECT_EQ(d->edExpOrtFile->text(), QDir(aus.path()).filePath("TessilExport.txt"));
    // A missing ending becomes .txt, while an existing one keeps its spelling, as in "x.TXT". The
    // two switches follow the ending: Word only goes with .txt, and .XLS also turns off the choice
    // of Unicode.
    const struct
    {
        const char *eingabe, *datei;
        bool unicodeAn, wordAn;
    } faelle[] = {{"x", "x.txt", true, true},
                  {"x.TXT", "x.TXT", true, true},
                  {"x.xlsx", "x.xlsx", true, false},
                  {"x.XLS", "x.XLS", false, false},
                  {"x.csv", "x.csv", true, false}};
    for (const auto &f : faelle) {
        d->edExpOrtFile->setText(f.eingabe);
        d->edExpOrtFileAfterDialog();
        EXPECT_EQ(d->edExpOrtFile->text(), f.datei);
        EXPECT_EQ(d->chbxUnicode->isEnabled(), f.unicodeAn) << f.eingabe;
        EXPECT_EQ(d->chbxStArtWord->isEnabled(), f.wordAn) << f.eingabe;
    }
    d->edExpOrtFile->setText("y");
    // With true, the name without an ending gets .xlsx instead of .txt.
    d->edExpOrtFileAfterDialog(true);
    EXPECT_EQ(d->edExpOrtFile->text(), "y.xlsx");

    d->btnFZClick();
    EXPECT_EQ(meldungen.value(0), "Info zu Feldzuordnungsdatei");
}

TEST_P(TextExportDialogTest, StartErrorsMailMergeAndSettingsBothWays)
{
    auto d = dialog();
    // The two failures show the order of the checks: fields first, then the output file. Each
    // attempt reports only the first thing missing.
    EXPECT_FALSE(d->btnStArtClick());
    d->dlExpOrt->Waehlen("Name");
    EXPECT_FALSE(d->btnStArtClick());
    EXPECT_EQ(meldungen, QStringList({"Keine Export-Felder definiert", "Keine Ausgabedatei definiert"}));

    TTextExportEinstellungen e;
    e.datenartKrz = "Schueler";
    e.trennzeichen = "|";
    e.datumsFormat = 2;
    e.feldnamenZeile1 = false;
    // "Alt-Feld" is unknown to the served list, like a field from an older template. It has to
    // survive loading and saving, so that opening a template does not silently shorten it.
    e.exportFelder = {"Vorname", "Alt-Feld", "Name"};
    e.ausgabedatei = QDir(aus.path()).filePath("brief.txt");
    e.wordSeriendruck = true;
    d->EinstellungenSetzen(e);
    EXPECT_EQ(d->dlExpOrt->Auswahl(), QStringList({"Vorname", "Alt-Feld", "Name"}));
    // A chosen field leaves the available ones, so it cannot be chosen twice.
    EXPECT_FALSE(d->dlExpOrt->Verfuegbar().contains("Name"));
    const TTextExportEinstellungen zurueck = d->Einstellungen();
    EXPECT_EQ(zurueck.trennzeichen, "|");
    EXPECT_EQ(zurueck.datumsFormat, 2);
    EXPECT_FALSE(zurueck.feldnamenZeile1);
    EXPECT_TRUE(zurueck.wordSeriendruck);
    EXPECT_EQ(zurueck.exportFelder, e.exportFelder);

    // "Name" moves from row 2 to 1 and then to 0. The third call finds it at the top and has to
    // change nothing, neither wrapping round nor losing the entry.
    d->dlExpOrt->lbxAuswahl->setCurrentRow(2);
    d->VerschiebenInAuswahl(-1);
    d->VerschiebenInAuswahl(-1);
    d->VerschiebenInAuswahl(-1);
    EXPECT_EQ(d->dlExpOrt->Auswahl(), QStringList({"Name", "Vorname", "Alt-Feld"}));

    meldungen.clear();
    vorlage.clear(); // cancel: nothing starts
    // Cancelling the choice of a letter template only drops the mail merge: the export is already
    // written, and the click still counts as a success.
    EXPECT_TRUE(d->btnStArtClick());
    EXPECT_EQ(meldungen, QStringList({"Fertig"}));
    EXPECT_TRUE(serien.isEmpty());
    // The choice of the letter template starts in the folder WordDoks below the group folder.
    EXPECT_EQ(startOrdner, "/gruppe/WordDoks");
    EXPECT_TRUE(anfragen.contains("Serienbriefvorlage auswählen"));
    vorlage = "/gruppe/WordDoks/brief.docx";
    EXPECT_TRUE(d->btnStArtClick());
    // One entry only, from the second run; it pairs the file just exported with the chosen
    // template.
    EXPECT_EQ(serien, QStringList({e.ausgabedatei + "|" + vorlage}));
    QFile f(e.ausgabedatei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // No header, as it was switched off, and the fields in the order after moving. "Alt-Feld"
    // comes last and is empty, which leaves the separator at the end of each line.
    EXPECT_EQ(f.readAll(),
              QByteArray("\xEF\xBB\xBF\"Adler\"|\"Zo\xC3\xAB\"|\r\n\"Berg\"|\"\xC3\x96mer\"|\r\n"));
}

// Beside the backstage menu (600 px of a 1366 px screen) both tabs show their whole width: the
// fields' tab beside the options and the students had needed about 1,000 pixels, so that the
// options' fields and "Export starten" lay beyond the right edge, reached only by scrolling sideways.
TEST_P(TextExportDialogTest, FitsBesideTheBackstageMenu)
{
    // Leaves 758 pixels for the dialog.
    const int breite = 1366 - 600 - 8;
    TTextExportUmgebung u;
    u.kataloge = &dm;
    u.schuelerAbfrage = [this] { return liste(); };
    u.schuelerZeilen = [] { return QList<QPair<QString, QString>>{{"Adler, Zoë", "5a"}}; };
    u.darf = [this](int r) { return rechte.contains(r); };
    // Sections with long names widen the boxes that list them, so they are part of the width
    // measured here.
    u.abschnitte = [] {
        return QList<QPair<int, QString>>{{1, QStringLiteral("2025/26 2. Hj.")},
                                          {2, QStringLiteral("2026/27 1. Hj.")}};
    };
    u.aktAbschnitt = [] { return 2; };
    TFrm_TextExpOrt d(&conn(), u);
    d.FormShow();
    ASSERT_TRUE(d.pcSeiten->isTabVisible(1));
    d.resize(breite, 700);
    d.show();
    for (int seite : {0, 1}) {
        SCOPED_TRACE(seite);
        d.pcSeiten->setCurrentIndex(seite);
        // The layout of a newly shown page is settled only after pending events have run;
        // positions read earlier could be outdated.
        QApplication::processEvents();
        // A window does not shrink below the minimum its layout asks for, so a width above the
        // requested one means that the content needs more room.
        EXPECT_LE(d.width(), breite);
        for (const QWidget *w : d.layMain->findChildren<QWidget *>()) {
            // Widgets on the hidden page or switched off keep positions that say nothing about
            // what the user sees.
            if (!w->isVisibleTo(&d))
                continue;
            // Positions are relative to the direct parent, so they are translated into the
            // dialog's coordinates before they are compared with its width.
            const QRect r(w->mapTo(&d, QPoint(0, 0)), w->size());
            EXPECT_LE(r.right(), d.width())
                << w->objectName().toStdString() << " " << w->metaObject()->className();
        }
    }
}

// TESSIL_UI_SCREENSHOTS names a folder.
TEST_P(TextExportDialogTest, Screenshots)
{
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    // Without the folder there is nowhere to put pictures, so normal runs skip this test.
    if (ziel.isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    auto d = dialog();
    for (const char *f : {"Name", "Vorname", "Geburtsdatum", "Geschlecht", "Klassenbezeichnung"})
        d->dlExpOrt->Waehlen(QString::fromUtf8(f));
    d->edExpOrtFile->setText("/home/schule/TessilExport.txt");
    d->edExpOrtFileAfterDialog();
    d->resize(1200, 760);
    d->show();
    // Lets the window lay itself out before it is captured.
    QApplication::processEvents();
    // save() does not create folders, so a name that does not exist makes the expectation fail.
    EXPECT_TRUE(d->grab().save(QDir(ziel).filePath("textexport-felder.png")));
    d->pcSeiten->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(d->grab().save(QDir(ziel).filePath("textexport-zeugnisdaten.png")));
}

// SQLite alone here, while the export's own tests above run on both databases.
INSTANTIATE_TEST_SUITE_P(Datenbanken, TextExportDialogTest, testing::Values(dbtest::Backend::SQLite),
                         dbtest::backendName);

} // namespace
