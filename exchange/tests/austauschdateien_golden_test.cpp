// Golden lines of the exchange files: every column of every line written down from the column
// tables of the file set (not from the exporter's output), on SQLite and MariaDB, read back by
// Python's csv with "|" and no quoting; remark files and the raw bytes (byte-order mark, CR LF)
// compared byte by byte.
//
// The file formats of exchange and exports and the tests that prove them: dateiformate.md.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "exchange/tessilexport.h"
#include "masterdata/tests/termfixtures.h"

namespace {

// The records of an exchange file as Python's csv reads them ("|", no quoting, BOM dropped).
QList<QStringList> goldenCsvZeilen(const QString &datei)
{
    // Python's csv module is an independent reader of the file, so the exporter's own idea of the
    // format is not used to check itself. The script prints the records as one JSON array of
    // string arrays, which carries the column count, empty columns and non-ASCII text back
    // unchanged.
    QProcess p;
    // With -c the path that follows the script becomes sys.argv[1]. newline='' hands the CR LF
    // pairs to the csv reader untranslated, and utf-8-sig strips the mark that would otherwise
    // stick to the first header cell. QUOTE_NONE keeps a quotation mark in a value as an ordinary
    // character.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import csv, json, sys\n"
                 "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                 "    print(json.dumps(list(csv.reader(f, delimiter='|', quoting=csv.QUOTE_NONE))))\n"),
             datei});
    // waitForFinished is false both on a timeout after 15 seconds and when the interpreter could
    // not be started, and the exit code is looked at only when the process has ended. A missing
    // export file ends the script with a non-zero exit code and lands here too.
    if (!p.waitForFinished(15000) || p.exitCode() != 0) {
        // ADD_FAILURE is used because the ASSERT macros need a function returning void. The test
        // goes on with an empty list, so callers must check the size before they index into the
        // result; they do so with ASSERT_EQ.
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    QList<QStringList> zeilen;
    // Each csv field is a JSON string, so toString loses nothing. Empty fields survive as empty
    // strings: a line ending in "3||" gives "3" and two empty columns, which is what makes the
    // comparison of column counts meaningful.
    for (const QJsonValue &z : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList felder;
        for (const QJsonValue &f : z.toArray())
            felder << f.toString();
        zeilen << felder;
    }
    return zeilen;
}

// The raw bytes are needed where the csv reading hides something: the byte-order mark, the line
// ends and the text blocks of the remark files. The file is opened without the Text flag, so CR LF
// is not folded. A file that cannot be opened gives an empty array, which then fails the caller's
// comparison.
QByteArray rohLesen(const QString &datei)
{
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A record line of `n` columns holding `werte` (column number from 1 -> value), every other column empty.
QStringList zeile(int n, const QMap<int, QString> &werte)
{
    // value(i) gives an empty string for a column missing from the map, so a sparse map describes
    // a full line: zeile(3, {{1, "EF"}}) becomes EF followed by two empty columns. A key below 1
    // or above n is silently dropped, so `n` must be the file's real column count.
    QStringList z;
    for (int i = 1; i <= n; ++i)
        z << werte.value(i);
    return z;
}

// The lines joined again, as strings a failing comparison prints readably.
std::vector<std::string> lesbar(const QList<QStringList> &zeilen)
{
    // A std::vector of std::string is used because googletest prints its elements as text and
    // names the first differing one. Joining makes {"a|b"} and {"a", "b"} look alike, but fields
    // read back from the file cannot contain the separator, since the reader has already split
    // there.
    std::vector<std::string> v;
    for (const QStringList &z : zeilen)
        v.push_back(z.join(u'|').toStdString());
    return v;
}

// A test fills the database first, either through schule() or with its own rows, then calls
// exportieren(), which writes into `dir`, and then compares. `akt` has to be set before the export
// because it is the term range. Rows are often inserted against the expected order on purpose, so
// a file that merely follows the table order fails.
class AustauschGolden : public termfix::TermDbTest
{
protected:
    // Term 2021/1 (current) in school form `form`; class 5a with two class teachers; Adler with a main
    // term record holding a value in every column, two grade rows, two partial grades and an absence;
    // Berg without any record.
    void schule(const QString &form)
    {
        // The term comes first, because the school, the class, the students, the term record and
        // the course below all refer to its ID, and exportieren() uses the same member as the
        // bounds of the export.
        akt = fx().term(2021, 1);
        fx().ownSchool(form, akt);
        const int jg =
            fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "ASDJahrgang", "Sichtbar", "Sortierung"},
                        {"05", "05", "+", 1});
        const int fk =
            fx().insert("EigeneSchule_Fachklassen", {"Kennung", "Bezeichnung"}, {"10-01", "Technik"});
        const int klasse = fx().klasse(akt, {"5a", jg});
        const int ein = fx().lehrer(QStringLiteral("EIN"));
        const int zwe = fx().lehrer(QStringLiteral("ZWE"));
        // ZWE is stored first but with Reihenfolge 2, EIN second with Reihenfolge 1. The term
        // record line expects EIN as the class teacher, so the choice must follow Reihenfolge and
        // not the order of insertion.
        fx().insert("KlassenLehrer", {"Klassen_ID", "Lehrer_ID", "Reihenfolge"}, {klasse, zwe, 2});
        fx().insert("KlassenLehrer", {"Klassen_ID", "Lehrer_ID", "Reihenfolge"}, {klasse, ein, 1});
        const int fs1 =
            fx().insert("K_Foerderschwerpunkt", {"Bezeichnung", "StatistikKrz"}, {"Lernen", "LE"});
        const int fs2 =
            fx().insert("K_Foerderschwerpunkt", {"Bezeichnung", "StatistikKrz"}, {"Sprache", "SQ"});
        const int sp = fx().insert("K_Schwerpunkt", {"Bezeichnung"}, {"Naturwissenschaften"});
        // The grade row of Adler stores school number 654321, and the grade line expects 777 in
        // that column. This row is what links the two, so removing it changes the expected line.
        fx().insert("K_Schule", {"SchulNr", "Schulnr_SIM", "Name"}, {"654321", "777", "Nachbarschule"});
        // Status 2 is what the selection in exportieren() asks for, so both students are exported.
        // Geschlecht is stored as a code: 4 is expected as "w" and, for Berg, 3 as "m" in the
        // files that carry that column.
        adler = fx().insert("Schueler",
                            {"Name", "Vorname", "Geburtsdatum", "Geschlecht", "Status",
                             "Schuljahresabschnitts_ID", "Klasse", "Jahrgang_ID", "Geloescht"},
                            {"Adler", "Anna", QDate(2010, 3, 5), 4, 2, akt, "5a", jg, "-"});
        // Berg passes the selection but has no class, no grade level and no term record. He must
        // therefore add no line to files built on term records, while files built on the student
        // himself or on rows tied directly to him still list him.
        berg = fx().insert("Schueler",
                           {"Name", "Vorname", "Geburtsdatum", "Geschlecht", "Status",
                            "Schuljahresabschnitts_ID", "Geloescht"},
                           {"Berg", "Bert", QDate(2011, 1, 2), 3, 2, akt, "-"});
        // Names and values are paired by position, so a column added to one list needs its value
        // at the same place in the other. The IDs come back as texts: jg as 05, klasse as 5a, fk
        // as 10-01, fs1 as LE and fs2 as SQ. The flags "+", "+", "-" come back as J, J, N, and the
        // dates as day.month.year.
        abschnitt = fx().insert("SchuelerLernabschnittsdaten",
                                {"Schueler_ID",
                                 "Schuljahresabschnitts_ID",
                                 "Jahr",
                                 "Abschnitt",
                                 "WechselNr",
                                 "Jahrgang_ID",
                                 "Klassen_ID",
                                 "ASDSchulgliederung",
                                 "OrgFormKrz",
                                 "Klassenart",
                                 "Fachklasse_ID",
                                 "Foerderschwerpunkt_ID",
                                 "Foerderschwerpunkt2_ID",
                                 "Schwerbehinderung",
                                 "SemesterWertung",
                                 "Wiederholung",
                                 "VersetzungKrz",
                                 "AbschlussArt",
                                 "Schwerpunkt_ID",
                                 "Konferenzdatum",
                                 "ZeugnisDatum",
                                 "SumFehlStd",
                                 "SumFehlStdU",
                                 "Abschluss",
                                 "Abschluss_B",
                                 "Zeugnisart",
                                 "FehlstundenGrenzwert",
                                 "DatumVon",
                                 "DatumBis"},
                                {adler,
                                 akt,
                                 2021,
                                 1,
                                 0,
                                 jg,
                                 klasse,
                                 "A02",
                                 "1",
                                 "PG",
                                 fk,
                                 fs1,
                                 fs2,
                                 "+",
                                 "+",
                                 "-",
                                 "V",
                                 2,
                                 sp,
                                 QDate(2022, 1, 20),
                                 QDate(2022, 1, 28),
                                 12,
                                 3,
                                 "HA9",
                                 "BQ",
                                 "HJ",
                                 20,
                                 QDate(2021, 8, 1),
                                 QDate(2022, 1, 31)});
        // The subject's ID goes into the member `d`, because the tests for allocations, Abitur and
        // FHR add their own rows for this subject after calling schule().
        d = fx().insert("EigeneSchule_Faecher", {"FachKrz", "Bezeichnung", "Sichtbar", "Sortierung"},
                        {"D", "Deutsch", "+", 1});
        const int m =
            fx().insert("EigeneSchule_Faecher", {"FachKrz", "Bezeichnung", "Sichtbar", "Sortierung"},
                        {"M", "Mathematik", "+", 2});
        const int kurs =
            fx().insert("Kurse", {"KurzBez", "Schuljahresabschnitts_ID", "Fach_ID"}, {"D-GK1", akt, d});
        // M first in the table: the grade lines follow the subject, not the row order
        fx().insert("SchuelerLeistungsdaten", {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Sortierung"},
                    {abschnitt, m, "3", 1});
        // This row has the higher Sortierung and the later place in the table, yet the D line is
        // expected before the M line. Its values also cover the joins: the teacher as EIN, the
        // course as D-GK1 and the additional teacher as ZWE with 2 hours. The absence counts 4 and
        // 1 stand in the last two columns.
        const int leistung =
            fx().insert("SchuelerLeistungsdaten",
                        {"Abschnitt_ID", "Fach_ID", "Fachlehrer_ID", "Kursart", "Kurs_ID", "NotenKrz",
                         "AbiFach", "Wochenstunden", "SchulNr", "Zusatzkraft_ID", "WochenstdZusatzkraft",
                         "FehlStd", "uFehlStd", "Sortierung"},
                        {abschnitt, d, ein, "GK", kurs, "2", "3", 4, 654321, zwe, 2, 4, 1, 2});
        const int test = fx().insert("K_Einzelleistungen", {"Bezeichnung", "Sortierung"}, {"Test", 1});
        const int arbeit =
            fx().insert("K_Einzelleistungen", {"Bezeichnung", "Sortierung"}, {"Klassenarbeit", 2});
        // The test paper of 15 September is stored after this one of 4 October but is expected
        // first. Date and the kind's Sortierung (Test 1, Klassenarbeit 2) both give that order.
        // The row below leaves remark and teacher unset, so its line ends in two empty columns.
        fx().insert("SchuelerEinzelleistungen",
                    {"Leistung_ID", "Art_ID", "Datum", "NotenKrz", "Bemerkung", "Lehrer_ID"},
                    {leistung, arbeit, QDate(2021, 10, 4), "2-", "gut", ein});
        fx().insert("SchuelerEinzelleistungen", {"Leistung_ID", "Art_ID", "Datum", "NotenKrz"},
                    {leistung, test, QDate(2021, 9, 15), "3"});
        // The stored 1.5 is expected with a decimal comma as 1,5, and Entschuldigt "+" as J.
        // Unlike the grade lines, this file also carries the class, 5a, directly after the birth
        // date.
        fx().insert(
            "SchuelerFehlstunden",
            {"Abschnitt_ID", "Datum", "Fach_ID", "VonStd", "BisStd", "FehlStd", "Entschuldigt", "Lehrer_ID"},
            {abschnitt, QDate(2021, 9, 14), d, 1, 2, 1.5, "+", ein});
    }

    // Each call builds a new exporter and writes into the same folder. Without a second argument
    // it exports the four kinds that hang on a term record, which is all the first test needs; the
    // other tests name their own kinds.
    bool exportieren(const QString &form,
                     TImportExportDatenarten arten = {ieSchuelerLernabschnittsdaten, ieSchuelerLeistungsdaten,
                                                      ieSchuelerTeilleistungen, ieSchuelerFehlzeiten})
    {
        TTessilExport e(&conn());
        e.Datenarten = arten;
        e.NurSichtbar = true;
        // The parameter :St is bound by name to 2. The sort by name and then ID decides the order
        // of the students, so Adler's lines stand before Berg's in the expected files even where
        // Berg's rows were stored first.
        e.SQLAbfrage = {QStringLiteral("select Schueler.* from Schueler where Schueler.Status=:St "
                                       "order by Schueler.Name, Schueler.ID"),
                        {{"St", 2}}};
        e.SchuelerAbfrage = e.SQLAbfrage;
        // The own school's number is chosen to be recognisable: the school-change variant of the
        // base data must show 123456 in column 39, where the normal variant shows the number of
        // the previous school.
        e.Schulnr = 123456;
        e.Schulform = form;
        // The export kind is read from the member and not passed in, so a test switches it before
        // the call, and it stays switched for the later calls of that test.
        e.Exportart = exportart;
        // Both bounds are the same term, so rows of other terms must stay out. The course test
        // relies on this: its course Alt belongs to 2020/2 and has no expected line.
        e.AbschnittIDvon = akt;
        e.AbschnittIDbis = akt;
        const bool ok = e.DatenExportieren(dir.path());
        // EXPECT_TRUE puts the exporter's error text into the test log but does not end the test.
        // The result is returned so that callers can wrap the call in ASSERT_TRUE; a fatal
        // assertion in here would leave only this helper and the test would go on to compare files
        // that were not written.
        EXPECT_TRUE(ok) << e.Fehler().toStdString();
        return ok;
    }

    // Each file: byte-order mark, one CR LF per line, and the record lines after the header as
    // Python's csv reads them.
    void vergleichen(const QMap<QString, QList<QStringList>> &erwartet)
    {
        // Just the files named in the map are looked at. Any other file the export wrote goes
        // unnoticed here, so a new file of a kind needs its own entry.
        for (auto it = erwartet.cbegin(); it != erwartet.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const QString pfad = dir.filePath(it.key());
            const QByteArray roh = rohLesen(pfad);
            // The mark has to be tested on the raw bytes, because utf-8-sig also accepts a file
            // without one and the csv reading below would look the same either way.
            EXPECT_TRUE(roh.startsWith("\xEF\xBB\xBF"));
            // The count covers the header and the last line, which must end in CR LF too. It also
            // shows that no value brings a line break of its own: Adressen.dat has two records and
            // needs exactly 3 pairs, and an unchanged "Zeile1\r\nZeile2" would make it 4.
            EXPECT_EQ(roh.count("\r\n"), it.value().size() + 1);
            const QList<QStringList> zeilen = goldenCsvZeilen(pfad);
            // The size is settled first so that a missing or surplus record is reported as a
            // count. When it fails, this helper returns and the remaining files of the map are not
            // compared.
            ASSERT_EQ(zeilen.size(), it.value().size() + 1);
            // mid(1) drops the header line, so the column titles are not compared here; the base
            // data and remark tests check titles themselves. The expected lists therefore hold
            // records without a header.
            EXPECT_EQ(lesbar(zeilen.mid(1)), lesbar(it.value()));
        }
    }

    // The folder lives as long as the test object and is removed with it. It stays the same when a
    // test calls SetUp() again or exports several times, so a later export has to replace the
    // files of the earlier one.
    QTemporaryDir dir;
    TExportArt exportart = eaNormal;
    // The IDs are 0 until a test or schule() sets them. Tests that do not call schule() set `akt`
    // themselves and declare local variables such as adler, berg or d, which hide the members of
    // the same name.
    int akt = 0, adler = 0, berg = 0, abschnitt = 0, d = 0;
};

// The three columns that open the lines of the student files: surname, first name and birth date.
// The trailing separator lets the following columns be appended directly.
const QString kAdlerKopf = QStringLiteral("Adler|Anna|05.03.2010|");

TEST_P(AustauschGolden, TermGradePartialGradeAndAbsenceLinesColumnByColumn)
{
    // A case names the school form to build, one file of the export and its records. Keep cases of
    // one form next to each other where possible, since each change of form rebuilds the school
    // and exports again.
    struct Fall
    {
        QString form;
        QString datei;
        QStringList erwartet; // the record lines after the header line, joined with "|"
    };
    // The focus column is filled only for the forms R, SR, BK and SB.
    const QString abschnittVorne = kAdlerKopf + "2021|1|05|5a|A02|1|PG|10-01|LE|SQ|J|J|N|EIN|V|2|";
    // This part begins with a separator and the front part ends with one, so joining them directly
    // leaves the focus column empty: "V|2||20.01.2022" for GY. For R and SB the text
    // Naturwissenschaften is put between the two, and the number of columns stays the same.
    const QString abschnittHinten = "|20.01.2022|28.01.2022|12|3|HA9|BQ|HJ|20|01.08.2021|31.01.2022";
    // The M grade row has no teacher, course or hours, and its unset numbers are expected as empty
    // columns, not as 0. The ten columns up to the grade 3 plus nine separators give 19 columns,
    // the same as in the D line.
    const QList<Fall> faelle = {
        {"GY", "SchuelerLernabschnittsdaten.dat", {abschnittVorne + abschnittHinten}},
        {"R", "SchuelerLernabschnittsdaten.dat", {abschnittVorne + "Naturwissenschaften" + abschnittHinten}},
        {"SB", "SchuelerLernabschnittsdaten.dat", {abschnittVorne + "Naturwissenschaften" + abschnittHinten}},
        {"GY",
         "SchuelerLeistungsdaten.dat",
         {kAdlerKopf + "2021|1|D|EIN|GK|D-GK1|2|3|4|777|ZWE|2|||4|1",
          kAdlerKopf + "2021|1|M||||3" + QString(9, u'|')}},
        {"GY",
         "SchuelerTeilleistungen.dat",
         {kAdlerKopf + "2021|1|D|15.09.2021|Test|3||",
          kAdlerKopf + "2021|1|D|04.10.2021|Klassenarbeit|2-|gut|EIN"}},
        {"GY", "SchuelerFehlstunden.dat", {kAdlerKopf + "5a|2021|1|14.09.2021|D|1|2|1,5|J|EIN"}},
    };
    QString letzteForm;
    for (const Fall &f : faelle) {
        SCOPED_TRACE((f.form + " " + f.datei).toStdString());
        // With the cases above, the form changes in the order GY, R, SB, GY, so the school is
        // built four times and SetUp() is called three times; the first time the framework has
        // already run it. The last three cases share one export, because a single call writes the
        // files of all four default kinds.
        if (f.form != letzteForm) {
            if (!letzteForm.isEmpty())
                SetUp(); // a fresh school for the next form
            schule(f.form);
            ASSERT_TRUE(exportieren(f.form));
            letzteForm = f.form;
        }
        // split keeps empty parts by default, so "Test|3||" turns into the grade and two empty
        // columns and can be compared with the csv reader's fields one by one.
        QList<QStringList> erwartet;
        for (const QString &z : f.erwartet)
            erwartet << z.split(u'|');
        vergleichen({{f.datei, erwartet}});
    }
}

// The school's own kinds: visible rows only, in their order, with the current term's classes and
// teacher data and the export's term list for the courses and their extra teachers.
TEST_P(AustauschGolden, SubjectGradeLevelClassTeacherAndCourseLinesColumnByColumn)
{
    akt = fx().term(2021, 1);
    // The earlier term exists to be left out: a teacher's term row, the class 4a and the course
    // Alt are attached to it, and none of them may reach the files.
    const int frueher = fx().term(2020, 2);
    fx().ownSchool(QStringLiteral("GY"), akt);
    const int ort = fx().insert("K_Ort", {"PLZ", "Bezeichnung"}, {"12345", "Berg"});
    const int jg =
        fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "ASDJahrgang", "SGL", "Sichtbar", "Sortierung"},
                    {"05", "05", "A02", "+", 2});
    // EF is stored after 05 but has Sortierung 1 against 2, so it is expected first. It has no
    // ASDJahrgang and no SGL, which gives a line of EF and two empty columns. Grade level 06 is
    // not visible and gets no line.
    fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "Sichtbar", "Sortierung"}, {"EF", "+", 1});
    fx().insert("EigeneSchule_Jahrgaenge", {"InternKrz", "Sichtbar", "Sortierung"}, {"06", "-", 3});
    // Each value lands in its own column, so Sortierung 2 and SortierungS2 20 can be told apart in
    // the result. M, stored next with Sortierung 1, is expected before D, and X is left out as not
    // visible. The umlaut in "Deutsch Ü" also exercises the UTF-8 output.
    const int d = fx().insert("EigeneSchule_Faecher",
                              {"FachKrz", "StatistikKrz", "Bezeichnung", "ZeugnisBez", "UeZeugnisBez",
                               "Unterichtssprache", "Sortierung", "SortierungS2", "Gewichtung", "Sichtbar"},
                              {"D", "D", "Deutsch", "Deutsch (Zeugnis)", "Deutsch Ü", "D", 2, 20, 1, "+"});
    fx().insert("EigeneSchule_Faecher", {"FachKrz", "Bezeichnung", "Sortierung", "Sichtbar"},
                {"M", "Mathe", 1, "+"});
    fx().insert("EigeneSchule_Faecher", {"FachKrz", "Bezeichnung", "Sortierung", "Sichtbar"},
                {"X", "Alt", 3, "-"});
    const int fk = fx().insert("EigeneSchule_Fachklassen", {"Kennung", "Bezeichnung"}, {"10-01", "Technik"});
    // Several stored fields are turned into other forms in the teacher line: Geschlecht "4" into
    // w, the place ID into 12345 and Berg, street and number into one column "Hauptstr. 5", and
    // Statistik "+" into J in column 21. Column 20 stays empty.
    const int ein =
        fx().insert("K_Lehrer",
                    {"Kuerzel", "LIDKrz", "Anrede", "Titel", "Nachname", "Vorname", "Geschlecht",
                     "Geburtsdatum", "StaatKrz", "Ort_ID", "Strassenname", "HausNr", "Tel", "Handy", "Email",
                     "Statistik", "EMailDienstlich", "Sichtbar"},
                    {"EIN", "EINS", "Frau", "Dr.", "Eins", "Eva", "4", QDate(1980, 2, 3), "DEU", ort,
                     "Hauptstr.", "5", "0123", "0170", "eva@example.org", "+", "eins@schule.example", "+"});
    // This row supplies columns 16 to 19 and 22 of the teacher line: L, V, A, 25,5 and 123456. If
    // the term were ignored, the row stored next for 2020/2 would give a second EIN line or put
    // its B into column 16.
    fx().insert("LehrerAbschnittsdaten",
                {"Lehrer_ID", "Schuljahresabschnitts_ID", "Rechtsverhaeltnis", "Beschaeftigungsart",
                 "Einsatzstatus", "PflichtstdSoll", "StammschulNr"},
                {ein, akt, "L", "V", "A", 25.5, "123456"});
    // the earlier term's row is not the current one
    fx().insert("LehrerAbschnittsdaten", {"Lehrer_ID", "Schuljahresabschnitts_ID", "Rechtsverhaeltnis"},
                {ein, frueher, "B"});
    // ZWE has no term row at all and must still get a line, with the term columns empty. Statistik
    // "-" is expected as N and the sex code "3" as m.
    const int zwe = fx().insert("K_Lehrer", {"Kuerzel", "Nachname", "Geschlecht", "Statistik", "Sichtbar"},
                                {"ZWE", "Zwei", "3", "-", "+"});
    // This teacher is not visible, so neither the teacher file nor the qualification file may name
    // XYZ, even though a qualification L9 is stored for him below.
    const int xyz = fx().insert("K_Lehrer", {"Kuerzel", "Nachname", "Sichtbar"}, {"XYZ", "Versteckt", "-"});
    // qualifications: ZWE's row first in the table, the hidden teacher's left out
    fx().insert("LehrerLehramt", {"Lehrer_ID", "LehramtKrz"}, {zwe, "L3"});
    // The recognition code is the third column of the line. EIN has "1" there, while ZWE's row has
    // none and is expected with an empty third column. EIN's line comes first although ZWE's row
    // was stored earlier.
    fx().insert("LehrerLehramt", {"Lehrer_ID", "LehramtKrz", "LehramtAnerkennungKrz"}, {ein, "L2", "1"});
    fx().insert("LehrerLehramt", {"Lehrer_ID", "LehramtKrz"}, {xyz, "L9"});
    fx().insert("LehrerLehramtFachr", {"Lehrer_ID", "FachrKrz", "FachrAnerkennungKrz"}, {ein, "FR1", "2"});
    fx().insert("LehrerLehramtLehrbef", {"Lehrer_ID", "LehrbefKrz", "LehrbefAnerkennungKrz"},
                {zwe, "D", "3"});
    fx().insert("EigeneSchule_Merkmale", {"Kurztext", "Langtext"}, {"GTS", "Ganztag"});
    // 5b is stored before 5a, and the class file expects 5a first. 5b also shows the bare line:
    // with no class teacher and no organisation data, just the names, the grade level 05 and the
    // term 2021/1 are filled.
    const int k5b = fx().klasse(akt, {"5b", jg});
    const int k5a = fx().klasse(akt, {"5a", jg, "6a", "+", fk, {}, "102"});
    // Here the fourth value is "-" where 5a has "+", and the class has no expected line. The class
    // 4a after it is missing from the expected file because it belongs to the earlier term.
    fx().klasse(akt, {"5c", jg, {}, "-"});
    fx().klasse(frueher, {"4a", jg});
    // The class helper is not given OrgFormKrz and Klassenart, so they are set afterwards. They
    // are expected as "1" and "PG" in columns 7 and 8 of the 5a line.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Klassen set OrgFormKrz=?, Klassenart=? where ID=?"),
                               {"1", "PG", k5a}));
    fx().insert("KlassenLehrer", {"Klassen_ID", "Lehrer_ID", "Reihenfolge"}, {k5a, ein, 1});
    // D-GK1 has Sortierung 2 and M-LK has 1, so M-LK is expected first. The course Alt with
    // Sortierung 0 would lead the file if the term were not respected. No K_Schule row exists in
    // this test, and the school number is expected as stored, 654321.
    const int dgk =
        fx().insert("Kurse",
                    {"KurzBez", "Schuljahresabschnitts_ID", "Jahrgang_ID", "Fach_ID", "KursartAllg",
                     "WochenStd", "WochenstdKL", "Lehrer_ID", "SchulNr", "Sortierung"},
                    {"D-GK1", akt, jg, d, "GK", 3, 1.5, ein, 654321, 2});
    fx().insert("Kurse", {"KurzBez", "Schuljahresabschnitts_ID", "Sortierung"}, {"M-LK", akt, 1});
    const int alt =
        fx().insert("Kurse", {"KurzBez", "Schuljahresabschnitts_ID", "Sortierung"}, {"Alt", frueher, 0});
    // The share 1.5 is expected as 1,5, on a line that also repeats the course's term and its
    // grade level 05. The second row belongs to the earlier term's course, so EIN must not appear
    // in this file.
    fx().insert("KursLehrer", {"Kurs_ID", "Lehrer_ID", "Anteil"}, {dgk, zwe, 1.5});
    fx().insert("KursLehrer", {"Kurs_ID", "Lehrer_ID", "Anteil"}, {alt, ein, 1});
    (void)k5b;

    // Seven kinds give ten files, because ieLehrer also writes the three qualification files
    // beside Lehrkraefte.dat.
    ASSERT_TRUE(exportieren(QStringLiteral("GY"), {ieSchuleMerkmale, ieFaecher, ieJahrgaenge, ieKlassen,
                                                   ieLehrer, ieKurse, ieKursLehrer}));
    const QMap<QString, QList<QStringList>> erwartet = {
        {"Faecher.dat",
         {zeile(9, {{1, "M"}, {3, "Mathe"}, {7, "1"}}),
          {"D", "D", "Deutsch", "Deutsch (Zeugnis)", "Deutsch Ü", "D", "2", "20", "1"}}},
        {"Jahrgaenge.dat", {zeile(3, {{1, "EF"}}), {"05", "05", "A02"}}},
        {"Klassen.dat",
         {{"5a", "5a", "Klasse 5a", "05", "6a", "EIN", "1", "PG", "102", "10-01", "2021", "1"},
          zeile(12, {{1, "5b"}, {2, "5b"}, {3, "Klasse 5b"}, {4, "05"}, {11, "2021"}, {12, "1"}})}},
        {"Lehrkraefte.dat",
         {{"EIN",
           "EINS",
           "Frau",
           "Dr.",
           "Eins",
           "Eva",
           "w",
           "03.02.1980",
           "DEU",
           "12345",
           "Berg",
           "Hauptstr. 5",
           "0123",
           "0170",
           "eva@example.org",
           "L",
           "V",
           "A",
           "25,5",
           "",
           "J",
           "123456",
           "eins@schule.example"},
          zeile(23, {{1, "ZWE"}, {5, "Zwei"}, {7, "m"}, {21, "N"}})}},
        {"SchuleMerkmale.dat", {{"GTS"}}},
        {"LehrkraefteLehraemter.dat", {{"EIN", "L2", "1"}, {"ZWE", "L3", ""}}},
        {"LehrkraefteFachrichtungen.dat", {{"EIN", "FR1", "2"}}},
        {"LehrkraefteLehrbefaehigungen.dat", {{"ZWE", "D", "3"}}},
        {"KurseLehrkraefte.dat", {{"D-GK1", "2021", "1", "ZWE", "1,5", "05"}}},
        {"Kurse.dat",
         {zeile(12, {{1, "M-LK"}, {3, "2021"}, {4, "1"}}),
          {"D-GK1", "", "2021", "1", "05", "D", "GK", "3", "1,5", "EIN", "", "654321"}}},
    };
    vergleichen(erwartet);
}

// The personal-data kinds a school sends first: base data (normal variant, previous-school block
// from the stored fields), extra data, guardians and telephone numbers. Berg has no term record and no stored
// flags, so his term and flag columns stay empty.
TEST_P(AustauschGolden, BaseDataGuardianAndTelephoneLinesColumnByColumn)
{
    akt = fx().term(2021, 1);
    fx().ownSchool(QStringLiteral("GY"), akt);
    const int ort = fx().insert("K_Ort", {"PLZ", "Bezeichnung"}, {"12345", "Berg"});
    const int ortsteil = fx().insert("K_Ortsteil", {"Bezeichnung", "Ort_ID"}, {"Unterberg", ort});
    const int jg = fx().insert("EigeneSchule_Jahrgaenge",
                               {"InternKrz", "ASDJahrgang", "Sichtbar", "Sortierung"}, {"05", "05", "+", 1});
    const int fk = fx().insert("EigeneSchule_Fachklassen", {"Kennung", "Bezeichnung"}, {"10-01", "Technik"});
    const int klasse = fx().klasse(akt, {"5a", jg});
    const int fs1 = fx().insert("K_Foerderschwerpunkt", {"Bezeichnung", "StatistikKrz"}, {"Lernen", "LE"});
    const int fs2 = fx().insert("K_Foerderschwerpunkt", {"Bezeichnung", "StatistikKrz"}, {"Sprache", "SQ"});
    const int rel = fx().insert("K_Religion", {"Bezeichnung", "StatistikKrz"}, {"evangelisch", "ER"});
    // Two schools with different short numbers show which stored field feeds which column:
    // ExterneSchulNr and SchulwechselNr hold 654321 and give 777 in columns 18 and 50, while
    // LSSchulNr holds 555555 and gives 888 in column 39.
    fx().insert("K_Schule", {"SchulNr", "Schulnr_SIM", "Name"}, {"654321", "777", "Nachbarschule"});
    fx().insert("K_Schule", {"SchulNr", "Schulnr_SIM", "Name"}, {"555555", "888", "Grundschule"});
    // The stored last-school values differ on purpose from those of the term record below:
    // LSRefPaed M against RefPaed W, LSSGL A00 against A02, LSFachklKennung FK against 10-01.
    // Giving both sides equal values would hide a mix-up of the two sources in columns 39 to 50.
    const int adler = fx().insert("Schueler",
                                  {"Name",
                                   "Vorname",
                                   "Geburtsdatum",
                                   "Geschlecht",
                                   "Status",
                                   "Schuljahresabschnitts_ID",
                                   "Geloescht",
                                   "Ort_ID",
                                   "Strassenname",
                                   "HausNr",
                                   "Aussiedler",
                                   "StaatKrz",
                                   "Religion_ID",
                                   "Aufnahmedatum",
                                   "Religionsabmeldung",
                                   "Religionsanmeldung",
                                   "SchulpflichtErf",
                                   "ExterneSchulNr",
                                   "VerpflichtungSprachfoerderkurs",
                                   "TeilnahmeSprachfoerderkurs",
                                   "Einschulungsjahr",
                                   "Uebergangsempfehlung_JG5",
                                   "JahrWechsel_SI",
                                   "ErsteSchulform_SI",
                                   "JahrWechsel_SII",
                                   "LSSchulNr",
                                   "LSSchulform",
                                   "LSSchulformSIM",
                                   "LSSchulEntlassDatum",
                                   "LSJahrgang",
                                   "LSVersetzung",
                                   "LSRefPaed",
                                   "LSSGL",
                                   "LSFachklKennung",
                                   "LSEntlassArt",
                                   "Entlassart",
                                   "SchulwechselNr",
                                   "JahrZuzug",
                                   "GeburtslandSchueler",
                                   "GeburtslandMutter",
                                   "GeburtslandVater",
                                   "VerkehrsspracheFamilie",
                                   "DauerKindergartenbesuch",
                                   "EndeEingliederung",
                                   "EndeAnschlussfoerderung"},
                                  {"Adler",
                                   "Anna",
                                   QDate(2010, 3, 5),
                                   4,
                                   2,
                                   akt,
                                   "-",
                                   ort,
                                   "Hauptstr.",
                                   "7",
                                   "-",
                                   "DEU",
                                   rel,
                                   QDate(2020, 8, 1),
                                   QDate(2021, 2, 1),
                                   QDate(2021, 9, 1),
                                   "+",
                                   "654321",
                                   "+",
                                   "-",
                                   2016,
                                   "G",
                                   2020,
                                   "GY",
                                   2026,
                                   "555555",
                                   "GS",
                                   "G",
                                   QDate(2020, 7, 15),
                                   "04",
                                   "V",
                                   "M",
                                   "A00",
                                   "FK",
                                   "0A",
                                   "A1",
                                   "654321",
                                   2015,
                                   "DEU",
                                   "POL",
                                   "TUR",
                                   "deu",
                                   "2",
                                   QDate(2021, 6, 30),
                                   QDate(2022, 6, 30)});
    const int berg = fx().insert(
        "Schueler",
        {"Name", "Vorname", "Geburtsdatum", "Geschlecht", "Status", "Schuljahresabschnitts_ID", "Geloescht"},
        {"Berg", "Bert", QDate(2011, 1, 2), 3, 2, akt, "-"});
    // The record feeds the current columns of the base data: RefPaed W in column 17, class and
    // organisation in 21 to 26, and the support and disability columns in 35 to 38. The
    // school-change variant reads some of the same values again for its last-school block.
    fx().insert("SchuelerLernabschnittsdaten",
                {"Schueler_ID", "Schuljahresabschnitts_ID", "Jahr", "Abschnitt", "WechselNr", "Jahrgang_ID",
                 "Klassen_ID", "ASDSchulgliederung", "OrgFormKrz", "Klassenart", "Fachklasse_ID",
                 "Foerderschwerpunkt_ID", "Foerderschwerpunkt2_ID", "Schwerbehinderung", "Autist", "RefPaed",
                 "VersetzungKrz"},
                {adler, akt, 2021, 1, 0, jg, klasse, "A02", "1", "PG", fk, fs1, fs2, "+", "-", "W", "FR"});
    const int sport = fx().insert("K_Sportbefreiung", {"Bezeichnung"}, {"ganz"});
    const int fahrt = fx().insert("K_FahrschuelerArt", {"Bezeichnung"}, {"Bus"});
    const int halt = fx().insert("K_Haltestelle", {"Bezeichnung"}, {"Markt"});
    // The values are bound to the question marks by position, 26 for the set list and `adler` last
    // for the where clause. `jg` appears twice, as leaving grade level and as Jahrgang_ID.
    // Entlassdatum and Entlassjahrgang_ID also matter further down, where the school-change
    // variant shows them in columns 42 and 43.
    ASSERT_TRUE(conn().execute(
        QStringLiteral(
            "update Schueler set Zusatz=?, Geburtsname=?, Geburtsort=?, Ortsteil_ID=?, Telefon=?, EMail=?, "
            "StaatKrz2=?, IDext=?, Sportbefreiung_ID=?, Fahrschueler_ID=?, Haltestelle_ID=?, "
            "EinschulungsartASD=?, Entlassdatum=?, Entlassjahrgang_ID=?, Schulwechseldatum=?, BKAZVO=?, "
            "BeginnBildungsgang=?, AnmeldeDatum=?, Bafoeg=?, EPJahre=?, Fax=?, Ausweisnummer=?, "
            "SchulEmail=?, MasernImpfnachweis=?, SrcID=?, Jahrgang_ID=? where ID=?"),
        {"von",
         "Alt",
         "Tal",
         ortsteil,
         "0123",
         "anna@example.org",
         "POL",
         "X-1",
         sport,
         fahrt,
         halt,
         "1",
         QDate(2022, 7, 1),
         jg,
         QDate(2022, 6, 30),
         3,
         QDate(2020, 8, 1),
         QDate(2020, 2, 1),
         "+",
         2,
         "0171",
         "A123",
         "anna@schule.example",
         "-",
         41,
         jg,
         adler}));
    const int mutter = fx().insert("K_ErzieherArt", {"Bezeichnung"}, {"Mutter"});
    const int festnetz = fx().insert("K_TelefonArt", {"Bezeichnung"}, {"Festnetz"});
    // Berg's rows first in the tables: the files follow the students' names, then the order
    fx().insert("SchuelerErzAdr", {"Schueler_ID", "Name1", "Sortierung"}, {berg, "Berg", 1});
    // Adler's second guardian is stored before the first, and Sortierung puts them right.
    // ErzAnschreiben "-" gives N here, whereas Berg's guardian has no value and keeps the column
    // empty, so an unset flag is not the same as "-".
    fx().insert("SchuelerErzAdr", {"Schueler_ID", "Name1", "ErzAnschreiben", "Sortierung"},
                {adler, "Adler", "-", 2});
    // One row describes two persons, and both go on one line: Ute in columns 5 to 8, Max in 9 to
    // 12. Column 10 stays empty because nothing is stored for Max between his form of address and
    // his name. The second e-mail address closes the line in column 19.
    fx().insert("SchuelerErzAdr",
                {"Schueler_ID", "ErzieherArt_ID", "Anrede1", "Titel1", "Name1", "Vorname1", "Anrede2",
                 "Name2", "Vorname2", "ErzStrassenname", "ErzHausNr", "ErzOrt_ID", "ErzOrtsteil_ID",
                 "ErzEMail", "ErzAnschreiben", "ErzEmail2", "Sortierung"},
                {adler, mutter, "Frau", "Dr.", "Adler", "Ute", "Herr", "Adler", "Max", "Hauptstr.", "7", ort,
                 ortsteil, "ute@example.org", "+", "max@example.org", 1});
    fx().insert("SchuelerTelefone", {"Schueler_ID", "Telefonnummer"}, {berg, "0170"});
    fx().insert("SchuelerTelefone", {"Schueler_ID", "Telefonnummer", "TelefonArt_ID"},
                {adler, "0123 456", festnetz});

    ASSERT_TRUE(exportieren(QStringLiteral("GY"), {ieSchuelerBasisdaten, ieSchuelerZusatzdaten,
                                                   ieSchuelerErzieher, ieSchuelerTelefone}));
    // The 58 columns in file order. The list serves twice: as the expected normal line, and as the
    // base of the school-change lines below, where just columns 39 to 50 are replaced.
    const QStringList adlerBasis = {
        "Adler",       "Anna",      "05.03.2010", "w",           "2",     "12345",      "Berg",
        "Hauptstr. 7", "N",         "DEU",        "evangelisch", "ER",    "01.08.2020", "01.02.2021",
        "01.09.2021",  "J",         "W",          "777",         "2021",  "1",          "05",
        "5a",          "A02",       "1",          "PG",          "10-01", "",           "J",
        "N",           "2016",      "G",          "2020",        "GY",    "2026",       "LE",
        "SQ",          "J",         "N",          "888",         "GS",    "G",          "15.07.2020",
        "04",          "V",         "M",          "A00",         "FK",    "0A",         "A1",
        "777",         "2015",      "DEU",        "POL",         "TUR",   "deu",        "2",
        "30.06.2021",  "30.06.2022"};
    // Berg's columns 19 and 20 still read 2021 and 1, because his own row names the term even
    // though he has no term record. His flag columns are empty and not N, since nothing is stored
    // for them.
    const QMap<QString, QList<QStringList>> erwartet = {
        {"SchuelerBasisdaten.dat",
         {adlerBasis,
          zeile(58,
                {{1, "Berg"}, {2, "Bert"}, {3, "02.01.2011"}, {4, "m"}, {5, "2"}, {19, "2021"}, {20, "1"}})}},
        {"SchuelerZusatzdaten.dat",
         {{"Adler",      "Anna",  "05.03.2010",
           "von",        "Alt",   "Tal",
           "Unterberg",  "0123",  "anna@example.org",
           "POL",        "X-1",   "ganz",
           "Bus",        "Markt", "1",
           "01.07.2022", "05",    "30.06.2022",
           "",           "3",     "01.08.2020",
           "01.02.2020", "J",     "2",
           "0171",       "A123",  "anna@schule.example",
           "N",          "41"},
          zeile(29, {{1, "Berg"}, {2, "Bert"}, {3, "02.01.2011"}})}},
        {"SchuelerErzieher.dat",
         {{"Adler", "Anna", "05.03.2010", "Mutter", "Frau", "Dr.", "Adler", "Ute", "Herr", "", "Adler", "Max",
           "Hauptstr. 7", "12345", "Berg", "Unterberg", "ute@example.org", "J", "max@example.org"},
          zeile(19, {{1, "Adler"}, {2, "Anna"}, {3, "05.03.2010"}, {7, "Adler"}, {18, "N"}}),
          zeile(19, {{1, "Berg"}, {2, "Bert"}, {3, "02.01.2011"}, {7, "Berg"}})}},
        {"SchuelerTelefonnummern.dat",
         {{"Adler", "Anna", "05.03.2010", "0123 456", "Festnetz"},
          {"Berg", "Bert", "02.01.2011", "0170", ""}}},
    };
    vergleichen(erwartet);

    // The school-change variant: the block of columns 39 to 50 describes this school as the last
    // one, read from the leaving data and the term record instead of the stored last-school
    // fields; column 41 follows the school form. The header differs in column 43 only.
    const QStringList normalKopf = goldenCsvZeilen(dir.filePath(QStringLiteral("SchuelerBasisdaten.dat"))).value(0);
    // This check protects the index 42 below: if the reading failed, value(0) gives an empty list.
    // The normal header was read before the loop because the loop's exports write to the same file
    // name.
    ASSERT_EQ(normalKopf.size(), 58);
    QStringList wechselKopf = normalKopf;
    // Lists count from 0 and the file's columns from 1, so index 42 is column 43.
    wechselKopf[42] = QStringLiteral("LS Entlassjahrgang");
    struct Fall
    {
        const char *form, *herkunftAdler, *herkunftBerg;
    };
    // Column 41 has three outcomes: for GY the school form itself, for BK and SB the
    // ASDSchulgliederung of the term record, and for WB nothing. Berg has no record, so the second
    // outcome gives A02 for Adler and an empty column for him.
    for (const Fall &f : {Fall{"GY", "GY", "GY"}, Fall{"BK", "A02", ""}, Fall{"SB", "A02", ""}, Fall{"WB", "", ""}}) {
        SCOPED_TRACE(f.form);
        exportart = eaSchulwechsel;
        ASSERT_TRUE(exportieren(QString::fromLatin1(f.form), {ieSchuelerBasisdaten}));
        const QString form = QString::fromLatin1(f.form);
        // A fresh copy is taken in each pass, so the block of one form does not carry over into
        // the next.
        QStringList adlerWechsel = adlerBasis;
        // Twelve values for columns 39 to 50. They now come from the leaving data and the term
        // record: the leaving date 01.07.2022 replaces 15.07.2020, W replaces M and A02 replaces
        // A00. The leaving kind A1 moves from column 49 to 48, and the last two columns are empty.
        const QStringList block = {"123456", form, QString::fromLatin1(f.herkunftAdler), "01.07.2022", "05", "2",
                                   "W", "A02", "10-01", "A1", "", ""};
        // The offset 38 is column 39 counted from 0: i = 0 writes column 39 and i = 11 column 50.
        for (int i = 0; i < block.size(); ++i)
            adlerWechsel[38 + i] = block.at(i);
        const QList<QStringList> z = goldenCsvZeilen(dir.filePath(QStringLiteral("SchuelerBasisdaten.dat")));
        // One header and two students. Several exports have gone to this file by now, so the count
        // also shows that each one replaces the file and does not append to it. It must hold
        // before z.at(0) is read.
        ASSERT_EQ(z.size(), 3);
        EXPECT_EQ(lesbar({z.at(0)}), lesbar({wechselKopf}));
        // For Berg the own school's number and form are filled in without any leaving data, while
        // columns 42 to 50 stay empty.
        EXPECT_EQ(lesbar(z.mid(1)),
                  lesbar({adlerWechsel, zeile(58, {{1, "Berg"}, {2, "Bert"}, {3, "02.01.2011"}, {4, "m"}, {5, "2"},
                                                   {19, "2021"}, {20, "1"}, {39, "123456"}, {40, form},
                                                   {41, QString::fromLatin1(f.herkunftBerg)}})}));
    }
}

// The address book and the person groups: all rows whatever their visibility, addresses by ID,
// contacts by their address, groups by name, members by group and ID; a CR LF in a remark gives
// two blanks.
TEST_P(AustauschGolden, AddressContactGroupAndMemberLinesColumnByColumn)
{
    akt = fx().term(2021, 1);
    fx().ownSchool(QStringLiteral("GY"), akt);
    const int ort = fx().insert("K_Ort", {"PLZ", "Bezeichnung"}, {"12345", "Berg"});
    const int art = fx().insert("K_Adressart", {"Bezeichnung"}, {"Betrieb"});
    // The remark's CR and LF each become one blank, which explains the two blanks in "Zeile1
    // Zeile2" and keeps the record on one line. ExtID 77 appears in the address line and again in
    // the line of the contact person who belongs to the address.
    const int a1 =
        fx().insert("K_AllgAdresse",
                    {"AdressArt_ID", "AllgAdrName1", "AllgAdrName2", "AllgAdrStrassenname", "AllgAdrHausNr",
                     "AllgAdrOrt_ID", "AllgAdrTelefon1", "AllgAdrTelefon2", "AllgAdrFax", "AllgAdrEmail",
                     "AllgAdrBranche", "AllgAdrBemerkungen", "ExtID"},
                    {art, "Bäckerei Korn", "GmbH", "Mühlenweg", "2", ort, "0251 1", "0251 2", "0251 3",
                     "info@korn.example", "Handwerk", "Zeile1\r\nZeile2", 77});
    // This address is marked not visible and is still expected, unlike the school's own kinds,
    // which leave such rows out. Its contact is stored first but listed second, after the contact
    // of the address with the lower ID.
    const int a2 = fx().insert("K_AllgAdresse", {"AllgAdrName1", "Sichtbar"}, {"Zweite", "-"});
    fx().insert("AllgAdrAnsprechpartner", {"Adresse_ID", "Name"}, {a2, "Zweiter"});
    fx().insert("AllgAdrAnsprechpartner",
                {"Adresse_ID", "Name", "Vorname", "Anrede", "Titel", "Telefon", "EMail", "Abteilung"},
                {a1, "Korn", "Karl", "Herr", "Dr.", "0251 9", "karl@korn.example", "Ausbildung"});
    // The two group files run in opposite orders. Eltern 5a is stored first and has the lower ID,
    // so its member leads the member file, while the group file is sorted by name and starts with
    // AG Chor.
    const int eltern = fx().insert("Personengruppen",
                                   {"Gruppenname", "Zusatzinfo", "SammelEMail", "Gruppenart", "XMLExport"},
                                   {"Eltern 5a", "Pflegschaft", "eltern@schule.example", "E", "+"});
    const int chor = fx().insert("Personengruppen", {"Gruppenname", "XMLExport"}, {"AG Chor", "-"});
    fx().insert("Personengruppen_Personen", {"Gruppe_ID", "PersonName"}, {chor, "Chorleiter"});
    // Street and house number keep separate columns in the member file, "Hauptstr." and "7",
    // whereas the address file joins them as "Mühlenweg 2".
    fx().insert("Personengruppen_Personen",
                {"Gruppe_ID", "PersonArt", "PersonName", "PersonVorname", "PersonNr", "PersonAnrede",
                 "PersonAkadGrad", "PersonPLZ", "PersonOrt", "PersonStrassenname", "PersonHausNr",
                 "PersonTelefon", "PersonMobil", "PersonEmail", "Bemerkung", "Zusatzinfo", "Sortierung"},
                {eltern, "E", "Adler", "Ute", 5, "Frau", "Dr.", "12345", "Berg", "Hauptstr.", "7", "0123",
                 "0170", "ute@example.org", "Vorsitz", "seit 2020", 1});

    ASSERT_TRUE(
        exportieren(QStringLiteral("GY"), {ieBetriebe, iePersonengruppen, iePersonengruppenPersonen}));
    // The IDs are given out by the database, so the expected columns are built from the returned
    // values and not written as fixed numbers.
    const QString id1 = QString::number(a1), id2 = QString::number(a2);
    const QMap<QString, QList<QStringList>> erwartet = {
        {"Adressen.dat",
         {{"Betrieb", "Bäckerei Korn", "GmbH", "Mühlenweg 2", "12345", "Berg", "0251 1", "0251 2", "0251 3",
           "info@korn.example", "Handwerk", "Zeile1  Zeile2", id1, "77"},
          zeile(14, {{2, "Zweite"}, {13, id2}})}},
        {"Ansprechpartner.dat",
         {{"Korn", "Karl", "Herr", "Dr.", "0251 9", "karl@korn.example", "Ausbildung", id1, "77"},
          zeile(9, {{1, "Zweiter"}, {8, id2}})}},
        {"Personengruppen.dat",
         {zeile(5, {{1, "AG Chor"}, {5, "N"}}),
          {"Eltern 5a", "Pflegschaft", "eltern@schule.example", "E", "J"}}},
        {"Personengruppen_Personen.dat",
         {{"Eltern 5a", "E", "Adler", "Ute", "5", "Frau", "Dr.", "12345", "Berg", "Hauptstr.", "7", "0123",
           "0170", "ute@example.org", "Vorsitz", "seit 2020", "1"},
          zeile(17, {{1, "AG Chor"}, {3, "Chorleiter"}})}},
    };
    vergleichen(erwartet);
}

// The smaller student kinds and two remark files, whose blocks are compared byte by byte.
TEST_P(AustauschGolden, FeatureLanguageConsentAllocationAndRemarkFiles)
{
    schule(QStringLiteral("GY"));
    // The features are stored as X for Berg, then LRS and AO for Adler. The expected file turns
    // this round completely: students by name first, then the short texts in alphabetical order.
    fx().insert("SchuelerMerkmale", {"Schueler_ID", "Kurztext"}, {berg, "X"});
    fx().insert("SchuelerMerkmale", {"Schueler_ID", "Kurztext"}, {adler, "LRS"});
    fx().insert("SchuelerMerkmale", {"Schueler_ID", "Kurztext"}, {adler, "AO"});
    // The second language is stored first and ReihenfolgeNr restores the order. F has no starting
    // grade level, term or reference level, so columns 6 to 10 of its line are empty; E has B1 in
    // column 10.
    fx().insert("SchuelerSprachenfolge", {"Schueler_ID", "Sprache", "ReihenfolgeNr"}, {adler, "F", 2});
    fx().insert(
        "SchuelerSprachenfolge",
        {"Schueler_ID", "Sprache", "ReihenfolgeNr", "ASDJahrgangVon", "AbschnittVon", "Referenzniveau"},
        {adler, "E", 1, "05", 1, "B1"});
    const int foto = fx().insert("K_Datenschutz", {"Bezeichnung"}, {"Foto"});
    // Two kinds of flags meet in this table: Status is "+" or "-", Abgefragt is 1 or 0. Both are
    // expected as J or N, so Adler's line ends in J, J and Berg's in N, N.
    fx().insert("SchuelerDatenschutz", {"Schueler_ID", "Datenschutz_ID", "Status", "Abgefragt"},
                {berg, foto, "-", 0});
    fx().insert("SchuelerDatenschutz", {"Schueler_ID", "Datenschutz_ID", "Status", "Abgefragt"},
                {adler, foto, "+", 1});
    fx().insert("SchuelerZuweisungen", {"Abschnitt_ID", "Fach_ID", "Kursart"}, {abschnitt, d, "GK"});
    const int gespraech = fx().insert("K_Vermerkart", {"Bezeichnung"}, {"Gespräch"});
    // This remark consists of blanks and a line break. It exists to show that such a text counts
    // as empty and that neither a key line nor a pair of tags is written for Berg.
    fx().insert("SchuelerVermerke", {"Schueler_ID", "VermerkArt_ID", "Datum", "Bemerkung"},
                {berg, gespraech, QDate(2021, 10, 1), " \r\n "});
    fx().insert("SchuelerVermerke", {"Schueler_ID", "VermerkArt_ID", "Datum", "Bemerkung"},
                {adler, gespraech, QDate(2021, 11, 2), "Eltern\r\nangerufen"});
    // schule() leaves the report remark unset, so it is added here. It hangs on the term record,
    // which is why its key line carries year and term where the other remark file has kind and
    // date.
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set ZeugnisBem=? where ID=?"),
                       {"Versetzt.", abschnitt}));

    ASSERT_TRUE(exportieren(QStringLiteral("GY"),
                            {ieSchuelerMerkmale, ieSchuelerSprachenfolgen, ieSchuelerDSGVOEinwilligung,
                             ieSchuelerZuweisungen, ieSchuelerVermerke, ieSchuelerZeugnisBem}));
    const QStringList a = {"Adler", "Anna", "05.03.2010"}, b = {"Berg", "Bert", "02.01.2011"};
    const QMap<QString, QList<QStringList>> erwartet = {
        {"SchuelerMerkmale.dat", {a + QStringList{"AO"}, a + QStringList{"LRS"}, b + QStringList{"X"}}},
        {"SchuelerSprachenfolgen.dat",
         {a + QStringList{"E", "1", "05", "1", "", "", "B1"},
          zeile(10, {{1, "Adler"}, {2, "Anna"}, {3, "05.03.2010"}, {4, "F"}, {5, "2"}})}},
        {"SchuelerDatenschutz.dat", {a + QStringList{"Foto", "J", "J"}, b + QStringList{"Foto", "N", "N"}}},
        {"SchuelerZuweisungen.dat", {a + QStringList{"2021", "1", "D", "GK"}}},
    };
    // The two remark files are not in this map. Their tag lines and free text are no records of a
    // fixed width, and line breaks inside the text would upset the CR LF count, so they are
    // compared as whole files below.
    vergleichen(erwartet);
    // a blank remark gives no key line; the text keeps its own line breaks between the tag lines
    EXPECT_EQ(rohLesen(dir.filePath("SchuelerVermerke.dat")).toStdString(),
              std::string("\xEF\xBB\xBFNachname|Vorname|Geburtsdatum|Vermerkart|Datum\r\n"
                          "Adler|Anna|05.03.2010|Gespr\xC3\xA4"
                          "ch|02.11.2021\r\n<V>\r\nEltern\r\nangerufen\r\n</V>\r\n"));
    EXPECT_EQ(rohLesen(dir.filePath("SchuelerZeugnisBemerkungen.dat")).toStdString(),
              std::string("\xEF\xBB\xBFNachname|Vorname|Geburtsdatum|Jahr|Abschnitt\r\n"
                          "Adler|Anna|05.03.2010|2021|1\r\n<V>\r\nVersetzt.\r\n</V>\r\n"));
}

// Company links, previous schools and platform accounts; the initial passwords stand in the file
// as the column tables give them.
TEST_P(AustauschGolden, CompanyLinkPreviousSchoolAndPlatformLines)
{
    schule(QStringLiteral("GY"));
    const int ort = fx().insert("K_Ort", {"PLZ", "Bezeichnung"}, {"12345", "Berg"});
    const int art = fx().insert("K_Adressart", {"Bezeichnung"}, {"Betrieb"});
    // Address data, contact and contract dates come together in one line of 27 columns. The
    // address's own ID stands in column 26 and its ExtID 77 in column 27.
    const int korn =
        fx().insert("K_AllgAdresse",
                    {"AdressArt_ID", "AllgAdrName1", "AllgAdrName2", "AllgAdrStrassenname", "AllgAdrHausNr",
                     "AllgAdrOrt_ID", "AllgAdrTelefon1", "AllgAdrTelefon2", "AllgAdrEmail", "AllgAdrFax",
                     "AllgAdrBemerkungen", "AllgAdrBranche", "AllgAdrZusatz1", "AllgAdrZusatz2", "ExtID"},
                    {art, "Korn", "GmbH", "Mühlenweg", "2", ort, "1", "2", "info@korn.example", "3", "Bem",
                     "Handwerk", "Z1", "Z2", 77});
    const int zweite = fx().insert("K_AllgAdresse", {"AllgAdrName1"}, {"Zweite"});
    const int karl = fx().insert("AllgAdrAnsprechpartner",
                                 {"Adresse_ID", "Name", "Vorname", "Anrede", "Telefon", "EMail", "Abteilung"},
                                 {korn, "Korn", "Karl", "Herr", "9", "karl@korn.example", "Ausbildung"});
    // Berg's link is stored first but his line comes second, after the students' names. It has no
    // contact person and no contract dates, so columns 13 to 20 of his line are empty; the address
    // has no kind either, which empties column 4.
    fx().insert("Schueler_AllgAdr", {"Schueler_ID", "Adresse_ID"}, {berg, zweite});
    fx().insert("Schueler_AllgAdr",
                {"Schueler_ID", "Adresse_ID", "Ansprechpartner_ID", "Vertragsbeginn", "Vertragsende"},
                {adler, korn, karl, QDate(2021, 8, 1), QDate(2022, 7, 31)});
    // The school left in January 2021 is stored before the one left in July 2020, and the expected
    // lines run the other way, the earlier leaving date first.
    fx().insert("SchuelerAbgaenge", {"Schueler_ID", "AbgangsSchule", "LSSchulEntlassDatum"},
                {adler, "Gymnasium Alt", QDate(2021, 1, 31)});
    fx().insert("SchuelerAbgaenge",
                {"Schueler_ID", "AbgangsSchulform", "AbgangsSchule", "AbgangsSchuleAnschr", "AbgangsSchulNr",
                 "AbgangsBeschreibung", "BemerkungIntern", "LSVersetzung", "LSBeginnDatum",
                 "LSSchulEntlassDatum", "LSBeginnJahrgang", "LSJahrgang"},
                {adler, "GS", "Grundschule Tal", "Talweg 1", "555555", "Übergang", "ok", "V",
                 QDate(2016, 8, 1), QDate(2020, 7, 15), "01", "04"});
    // The user name is not kept on the link row: the link names student or teacher, platform and
    // credential, and the export has to join all three to get "Lernraum" and "anna.adler". The
    // student file also shows the student's ID in column 4.
    const int raum = fx().insert("Lernplattformen", {"Bezeichnung"}, {"Lernraum"});
    const int kAnna =
        fx().insert("CredentialsLernplattformen", {"Benutzername", "Initialkennwort", "LernplattformID"},
                    {"anna.adler", "Ab12!xyz", raum});
    fx().insert("SchuelerLernplattform", {"SchuelerID", "LernplattformID", "CredentialID"},
                {adler, raum, kAnna});
    const int lpl = fx().lehrer(QStringLiteral("LPL"));
    // The second argument makes this teacher a hidden one. He is linked to the same credential as
    // LPL and his link is stored first, yet the file may hold the LPL line alone.
    const int versteckt = fx().lehrer(QStringLiteral("VER"), false);
    const int kLpl =
        fx().insert("CredentialsLernplattformen", {"Benutzername", "Initialkennwort", "LernplattformID"},
                    {"l.lpl", "Xy34!abc", raum});
    fx().insert("LehrerLernplattform", {"LehrerID", "LernplattformID", "CredentialID"},
                {versteckt, raum, kLpl});
    fx().insert("LehrerLernplattform", {"LehrerID", "LernplattformID", "CredentialID"}, {lpl, raum, kLpl});

    ASSERT_TRUE(exportieren(QStringLiteral("GY"), {ieSchuelerBetriebe, ieSchuelerBisherigeSchulen,
                                                   ieSchuelerLernplattformen, ieLehrerLernplattformen}));
    const QStringList a = {"Adler", "Anna", "05.03.2010"};
    const QMap<QString, QList<QStringList>> erwartet = {
        {"SchuelerAdressen.dat",
         {a + QStringList{"Betrieb",
                          "Korn",
                          "GmbH",
                          "Mühlenweg 2",
                          "12345",
                          "Berg",
                          "1",
                          "2",
                          "info@korn.example",
                          "Korn",
                          "Karl",
                          "Herr",
                          "9",
                          "karl@korn.example",
                          "Ausbildung",
                          "01.08.2021",
                          "31.07.2022",
                          "3",
                          "Bem",
                          "Handwerk",
                          "Z1",
                          "Z2",
                          QString::number(korn),
                          "77"},
          zeile(
              27,
              {{1, "Berg"}, {2, "Bert"}, {3, "02.01.2011"}, {5, "Zweite"}, {26, QString::number(zweite)}})}},
        {"SchuelerBisherigeSchulen.dat",
         {a + QStringList{"GS", "Grundschule Tal", "Talweg 1", "555555", "Übergang", "ok", "V", "01.08.2016",
                          "15.07.2020", "01", "04"},
          zeile(14,
                {{1, "Adler"}, {2, "Anna"}, {3, "05.03.2010"}, {5, "Gymnasium Alt"}, {12, "31.01.2021"}})}},
        {"SchuelerLernplattformen.dat",
         {a + QStringList{QString::number(adler), "Lernraum", "anna.adler", "Ab12!xyz"}}},
        {"LehrkraefteLernplattformen.dat", {{"LPL", "Lernraum", "l.lpl", "Xy34!abc"}}},
    };
    vergleichen(erwartet);
}

// Primary-school data and the three term remark files of one record.
TEST_P(AustauschGolden, PrimarySchoolDataAndTermRemarkFiles)
{
    schule(QStringLiteral("GY"));
    // The averages are stored as 2.5, 1.8 and 1.75 and expected with a comma and with just the
    // decimals they have: 2,5 and 1,8 and 1,75. Geschwisterkind "+" becomes J in the last column.
    fx().insert("SchuelerGSDaten",
                {"Schueler_ID", "Note_Sprachgebrauch", "Note_Lesen", "Note_Rechtschreiben",
                 "Note_Sachunterricht", "Note_Mathematik", "Note_Englisch", "Note_KunstTextil", "Note_Musik",
                 "Note_Sport", "Note_Religion", "Durchschnittsnote_Sprache", "Durchschnittsnote_Einfach",
                 "Durchschnittsnote_Gewichtet", "Anrede_Klassenlehrer", "Nachname_Klassenlehrer", "GS_Klasse",
                 "Geschwisterkind"},
                {adler, 2, 1, 3, 2, 1, 2, 3, 1, 2, 1, 2.5, 1.8, 1.75, "Frau", "Lehrerin", "4b", "+"});
    // One row feeds three files and gives each a different case: a plain text, a text of one blank
    // and a text with a line break.
    fx().insert("SchuelerLD_PSFachBem", {"Abschnitt_ID", "ASV", "AUE", "LELS"},
                {abschnitt, "Arbeitet sorgfältig.", " ", "Liest\r\nflüssig."});

    ASSERT_TRUE(
        exportieren(QStringLiteral("GY"), {ieSchuelerGSDaten, ieSchuelerASV, ieSchuelerAUE, ieSchuelerLELS}));
    const QList<QStringList> gs = goldenCsvZeilen(dir.filePath("SchuelerGSDaten.dat"));
    // The header and Adler's line; Berg has no primary-school row and therefore no line. The check
    // must be fatal, because gs.at(1) is read next.
    ASSERT_EQ(gs.size(), 2);
    EXPECT_EQ(gs.at(1).join(u'|').toStdString(),
              "Adler|Anna|05.03.2010|2|1|3|2|1|2|3|1|2|1|2,5|1,8|1,75|Frau|Lehrerin|4b|+");
    // A hex escape takes in every hex digit that follows it. The literals here can run on because
    // the next letters (N, l, s) are no hex digits; where one follows, as the c in "Gespräch", the
    // literal has to be split.
    const std::string kopf = "\xEF\xBB\xBFNachname|Vorname|Geburtsdatum|Jahr|Abschnitt\r\n";
    const std::string schluessel = "Adler|Anna|05.03.2010|2021|1\r\n";
    EXPECT_EQ(rohLesen(dir.filePath("SchuelerASV.dat")).toStdString(),
              kopf + schluessel + "<V>\r\nArbeitet sorgf\xC3\xA4ltig.\r\n</V>\r\n");
    // A blank text gives no block, but the file is still written with its mark and header line.
    EXPECT_EQ(rohLesen(dir.filePath("SchuelerAUE.dat")).toStdString(), kopf);
    EXPECT_EQ(rohLesen(dir.filePath("SchuelerLELS.dat")).toStdString(),
              kopf + schluessel + "<V>\r\nLiest\r\nfl\xC3\xBCssig.\r\n</V>\r\n");
}

// The Abitur files: the flags substituted, the four language columns constant, every subject line
// once per Abitur row of its student.
TEST_P(AustauschGolden, AbiturAndAbiturSubjectLines)
{
    schule(QStringLiteral("GY"));
    // Note is stored as the text "2,3" and must pass through unchanged, while Durchschnitt_I is
    // the number 2.5 and has to be given its comma. Zugelassen "+" and PruefungBestanden "-" are
    // expected as J and N.
    fx().insert("SchuelerAbitur",
                {"Schueler_ID", "Zugelassen", "PruefungBestanden", "Note", "SummeGK", "SummeLK",
                 "GesamtPunktzahl", "AnzRelLK", "BLL_Art", "BLL_Punkte", "FS2_SekI_Manuell", "Thema_BLL",
                 "Durchschnitt_I"},
                {adler, "+", "-", "2,3", 200, 120, 620, 2, "K", 12, "J", "Klima", 2.5});
    // The flags of the subject file are not substituted as in the Abitur file: R13_2 "+" and the
    // "-" of MdlPflichtPruefung and R_FA are expected exactly as stored, in columns 21, 27 and 39.
    fx().insert("SchuelerAbiFaecher",
                {"Schueler_ID", "Fach_ID", "KursartAllg", "AbiFach", "P11_1", "S11_1", "P13_2", "R13_2",
                 "Zulassung", "Durchschnitt", "MdlPflichtPruefung", "AbiErgebnis", "W13_2", "FSortierung",
                 "P_FA", "R_FA"},
                {adler, d, "LK", "1", "12", "S", "11", "+", 44, 11.5, "-", 30, 1, 3, "10", "-"});

    ASSERT_TRUE(exportieren(QStringLiteral("GY"), {ieSchuelerAbitur}));
    // Both files open with the same three columns, so the shared map is copied and then extended.
    // Each column not named afterwards is required to be empty, which makes a value that slips
    // into a neighbouring column fail the comparison.
    const QMap<int, QString> kopf = {{1, "Adler"}, {2, "Anna"}, {3, "05.03.2010"}};
    QMap<int, QString> abi = kopf;
    abi.insert({{4, "J"},
                {5, "N"},
                {6, "2,3"},
                {7, "2021"},
                {8, "1"},
                {9, "200"},
                {10, "120"},
                {12, "620"},
                {15, "2"},
                {19, "-"},
                {20, "-"},
                {21, "-"},
                {22, "-"},
                {23, "K"},
                {24, "12"},
                {25, "J"},
                {29, "Klima"},
                {37, "2,5"}});
    // The year and term that stand in columns 7 and 8 of the Abitur line are missing here; the
    // subject follows the birth date directly. The line has 39 columns against 37 in the Abitur
    // file.
    QMap<int, QString> fach = kopf;
    fach.insert({{4, "D"},
                 {5, "LK"},
                 {6, "1"},
                 {7, "12"},
                 {8, "S"},
                 {20, "11"},
                 {21, "+"},
                 {23, "44"},
                 {24, "11,5"},
                 {27, "-"},
                 {31, "30"},
                 {36, "1"},
                 {37, "3"},
                 {38, "10"},
                 {39, "-"}});
    const QMap<QString, QList<QStringList>> erwartet = {
        {"SchuelerAbitur.dat", {zeile(37, abi)}},
        {"SchuelerAbiFaecher.dat", {zeile(39, fach)}},
    };
    vergleichen(erwartet);
}

// The technical-college entrance files: the W flags keep "-" and turn "+" into "J", the subjects'
// R flags turn both; the groups of the subject file in their fixed order.
TEST_P(AustauschGolden, TechnicalCollegeEntranceLines)
{
    schule(QStringLiteral("GY"));
    // The three W flags cover both rules: WSII_2_1 and WSII_3_2_W hold "+" and give J in columns
    // 32 and 39, while WSII_2_2 holds "-" and keeps it in column 34. FHRErreicht "+" is J in
    // column 4.
    fx().insert("SchuelerFHR",
                {"Schueler_ID", "FHRErreicht", "Note", "GesamtPunktzahl", "JSII_3_2_W", "ASII_2_1",
                 "WSII_2_1", "WSII_2_2", "WSII_3_2_W"},
                {adler, "+", "2,0", 500, 7, 3, "+", "-", "+"});
    // Here "-" is substituted as well: RSII_2_1 "+" gives J in column 7 and RSII_2_2 "-" gives N
    // in column 10. The point values "10" and "08" are texts, so the leading zero has to survive.
    fx().insert("SchuelerFHRFaecher",
                {"Schueler_ID", "Fach_ID", "KursartAllg", "PSII_2_1", "RSII_2_1", "KSII_2_1", "RSII_2_2",
                 "PSII_3_2_W", "RSII_3_2_W", "KSII_3_2_W"},
                {adler, d, "GK", "10", "+", "GK", "-", "08", "+", "LK"});

    ASSERT_TRUE(exportieren(QStringLiteral("GY"), {ieSchuelerFHR}));
    const QMap<int, QString> kopf = {{1, "Adler"}, {2, "Anna"}, {3, "05.03.2010"}};
    QMap<int, QString> fhr = kopf;
    fhr.insert({{4, "J"}, {5, "2,0"}, {6, "500"}, {23, "7"}, {24, "3"}, {32, "J"}, {34, "-"}, {39, "J"}});
    QMap<int, QString> fach = kopf;
    // The groups stand as points, flag and course kind side by side: 10, J, GK in columns 6 to 8
    // and 08, J, LK in 27 to 29. In the second group just the flag is stored, so columns 9 and 11
    // are empty around the N.
    fach.insert(
        {{4, "D"}, {5, "GK"}, {6, "10"}, {7, "J"}, {8, "GK"}, {10, "N"}, {27, "08"}, {28, "J"}, {29, "LK"}});
    const QMap<QString, QList<QStringList>> erwartet = {
        {"SchuelerFHR.dat", {zeile(39, fhr)}},
        {"SchuelerFHRFaecher.dat", {zeile(29, fach)}},
    };
    vergleichen(erwartet);
}

// Each test above runs once per database, with the backend's name as the suffix of the test name.
// The expected lines are the same for both, so ordering and number formatting must not depend on
// the database in use.
INSTANTIATE_TEST_SUITE_P(Datenbanken, AustauschGolden,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
