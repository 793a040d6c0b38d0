// Residence data, photos, the grade workbook and the data-subject workbook on a real SQLite file
// and the MariaDB test server, the files read back by iconv, python3's csv and openpyxl, xlwt-made
// old workbooks and `file`.

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/util/gradenotation.h"
#include "exports/exportbefehl.h"
#include "exports/weitere/excelnoten.h"
#include "exports/weitere/fotosexport.h"
#include "exports/weitere/selbstauskunft.h"
#include "exports/weitere/wohnortdatenexport.h"
#include "server/demoschool.h"
#include "server/testsupport/schematestdatabase.h"
#include "server/testsupport/testsupport.h"
#include "server/testsupport/demotemplate.h"

namespace weiteredateiexporte_test {

// An absolute path, so the search path of the environment does not decide which interpreter runs.
const char *kPython = "/usr/bin/python3";

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike to
// the caller.
QByteArray lesen(const QString &fn)
{
    QFile f(fn);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Output of a python3 script run on the arguments; fails the test on a non-zero exit.
QByteArray python(const QString &script, const QStringList &args)
{
    QProcess p;
    // With -c the script finds the arguments from sys.argv[1] on.
    p.start(QString::fromLatin1(kPython), QStringList{QStringLiteral("-c"), script} + args);
    // False also when the process could not be started or took more than 60 seconds. The failure
    // is not fatal, so the caller goes on with empty output and fails at its own comparison.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// Emptied before each test, and once more between the two file formats of the import test.
const QStringList kTabellen = {"Schueler", "SchuelerFotos", "SchuelerLernabschnittsdaten", "SchuelerLeistungsdaten",
                               "EigeneSchule_Faecher", "Klassen", "EigeneSchule", "Schuljahresabschnitte",
                               "SchuelerVermerke"};

// Runs each test on both database kinds. The database is shared and emptied, while the folder for
// the files is new for each test.
class WeitereDateiExporte : public testing::TestWithParam<dbtest::Backend>
{
protected:
    void SetUp() override
    {
        QString skip, error;
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        if (!m_db) {
            // A null result with a skip text means the test cannot run here; without one it is a
            // failure.
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        for (const QString &t : kTabellen)
            ASSERT_TRUE(con().execute(QStringLiteral("delete from %1").arg(t))) << con().lastErrorText().toStdString();
        // Without a valid folder the paths made by pfad() would lead nowhere useful, so the test
        // stops here.
        ASSERT_TRUE(dir.isValid());
    }
    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }
    db::Connection &con() { return m_db->conn; }
    // Builds one placeholder per column, so three columns give "values (?,?,?)". Values are bound
    // and a null QVariant becomes NULL. A fatal failure in here leaves this helper but not the
    // calling test.
    void ins(const QString &tabelle, const QStringList &spalten, const QVariantList &werte)
    {
        QStringList marken;
        for (int i = 0; i < spalten.size(); ++i)
            marken << QStringLiteral("?");
        ASSERT_TRUE(con().execute(QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(tabelle, spalten.join(QLatin1Char(',')), marken.join(QLatin1Char(','))),
                                  werte))
            << tabelle.toStdString() << ": " << con().lastErrorText().toStdString();
    }
    QString pfad(const QString &name) const { return dir.filePath(name); }
    // Removed with its files when the fixture object is destroyed.
    QTemporaryDir dir;

private:
    // Not owned; TearDownTestSuite gives the databases back.
    dbtest::TestDatabase *m_db = nullptr;
};

// ---- residence data ----

TEST_P(WeitereDateiExporte, WohnortdatenJeAuswahl)
{
    const QStringList sp = {"ID", "Name", "Vorname", "Status", "Geloescht", "ASDJahrgang", "Klasse", "PLZ",
                            "OrtAbk", "Strasse", "Strassenname", "HausNr", "HausNrZusatz"};
    // Both forms of the address are filled with different streets. The separate fields win, so the
    // file shows Talweg, 3 and b and not Bergweg 9.
    ins("Schueler", sp, {1, "A", "a", 2, "-", "05", "5a", "12345", "Berg", "Bergweg 9", "Talweg", "3", "b"});
    // Just the joined form is filled: "Hauptstr.12" has to be split into "Hauptstr." and "12". The
    // missing year group stays an empty column.
    ins("Schueler", sp, {2, "B", "b", 2, "-", QVariant(), "5b", "12345", "Berg", "Hauptstr.12", QVariant(), QVariant(), QVariant()});
    // The place holds the separator and the street holds quotes, so both values have to be quoted
    // in the file.
    ins("Schueler", sp, {3, "C", "c", 8, "-", "10", "10a", "54321", "Ort;Nord", QVariant(), "Weg \"X\"", "1", QVariant()});
    // Marked as deleted. The row must stay out of the file even when status 9 is asked for.
    ins("Schueler", sp, {4, "D", "d", 9, "+", "10", "10a", "1", "Weg", "Weg 1", QVariant(), QVariant(), QVariant()});
    ins("Schueler", sp, {5, "E", "e", 0, "-", "05", "5a", "1", "Ort", QVariant(), QVariant(), QVariant(), QVariant()});
    // The place kept as Ort_ID only, as the program keeps it: the catalogue's name is the place.
    ins("K_Ort", {"ID", "PLZ", "Bezeichnung"}, {7, "33333", "Bergdorf"});
    ins("Schueler", {"ID", "Name", "Vorname", "Status", "Geloescht", "ASDJahrgang", "Klasse", "PLZ", "Ort_ID", "Strassenname", "HausNr"},
        {6, "F", "f", 2, "-", "06", "6a", "33333", 7, "Am Hang", "7"});
    // Status 1, the waiting list, and no address; used by the last run with all status boxes set.
    ins("Schueler", {"ID", "Name", "Vorname", "Status", "Geloescht"}, {7, "G", "g", 1, "-"});

    const struct
    {
        const char *fall;
        bool neu, aktiv, abschluss;
        // In the order of Felder: status, year group, class, address data. The last one stands for
        // six columns, from PLZ to HausNr_Zusatz.
        std::array<bool, 4> felder;
        bool header;
        QString filter;
        // The expected lines without line ends. With no field chosen each line is empty but still
        // written: one for the heading and one for each of the four students of status 0 or 2 make
        // five.
        QStringList zeilen;
    } faelle[] = {
        {"standard", false, true, false, {true, true, false, true}, true, "2",
         {"Status;Jahrgang;PLZ;Ort;Strassenschluessel;Strasse;HausNr;HausNr_Zusatz",
          "2;05;12345;Berg;;Talweg;3;b", "2;;12345;Berg;;Hauptstr.;12;", "2;06;33333;Bergdorf;;Am Hang;7;"}},
        {"abschluss allein, Wert mit Trenner", false, false, true, {false, false, false, true}, false, "8,9",
         {"54321;\"Ort;Nord\";;\"Weg \"\"X\"\"\";1;"}},
        {"leerer Jahrgang vor Klasse", false, true, false, {false, true, true, false}, false, "2",
         {"05;5a", ";5b", "06;6a"}},
        {"nichts angekreuzt", true, true, false, {false, false, false, false}, true, "0,2", {"", "", "", "", ""}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        TWohnortDatenExport e(&con());
        // The export refuses to run with a school number of 0, so one is set in each case.
        e.Schulnr = 123456;
        e.Neuaufnahme = f.neu;
        e.Aktiv = f.aktiv;
        e.Abschluss = f.abschluss;
        for (int i = 0; i < 4; ++i)
            e.Felder[i] = f.felder[size_t(i)];
        e.Header = f.header;
        e.Datei = pfad("wohnorte.csv");
        EXPECT_EQ(e.StatusFilter(), f.filter);
        ASSERT_TRUE(e.Ausfuehren()) << e.Fehler.toStdString();
        const QByteArray roh = lesen(e.Datei);
        // The last line is ended as well, not just the ones between.
        EXPECT_TRUE(roh.endsWith("\r\n"));
        // The mask covers the rights of the group and of others. The file holds personal data and
        // must be open to its owner alone.
        EXPECT_EQ(QFile::permissions(e.Datei) & 0x0077, 0);
        // read back the way the planners' tools do: Windows-1252 to UTF-8, then the csv module
        QProcess iconv;
        iconv.start("iconv", {"-f", "WINDOWS-1252", "-t", "UTF-8", e.Datei});
        ASSERT_TRUE(iconv.waitForFinished());
        ASSERT_EQ(iconv.exitCode(), 0);
        QString text = QString::fromUtf8(iconv.readAllStandardOutput());
        // Takes off the last line end. Splitting would otherwise give one more empty line than the
        // file has.
        text.chop(2);
        EXPECT_EQ(text.split("\r\n"), f.zeilen);
        // This case alone has a separator and quotes inside values, so it is the one worth reading
        // with a real CSV parser.
        if (QByteArray(f.fall).startsWith("abschluss")) {
            const QByteArray felder = python(
                "import csv,sys,json\nprint(json.dumps(list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),"
                "delimiter=';'))))",
                {e.Datei});
            // The parser gives the values back as stored: the doubled quotes are single again and
            // the semicolon is part of the place.
            EXPECT_EQ(QJsonDocument::fromJson(felder).array().at(0).toArray(),
                      (QJsonArray{"54321", "Ort;Nord", "", "Weg \"X\"", "1", ""}));
        }
    }

    // Every status box: the filter keeps its own order (the waiting list after the active ones),
    // the rows stay in ID order.
    TWohnortDatenExport alle(&con());
    alle.Schulnr = 123456;
    alle.Neuaufnahme = alle.Warteliste = alle.Aktiv = alle.Abschluss = true;
    // The status column alone, so each line of the file is one number.
    for (int i = 0; i < TWohnortDatenExport::eAnzahl; ++i)
        alle.Felder[i] = i == TWohnortDatenExport::eStatus;
    alle.Header = false;
    alle.Datei = pfad("wohnorte.csv");
    EXPECT_EQ(alle.StatusFilter(), "0,2,1,8,9");
    ASSERT_TRUE(alle.Ausfuehren()) << alle.Fehler.toStdString();
    // Students 1, 2, 3, 5, 6 and 7 have the status 2, 2, 8, 0, 2 and 1. Student 4 is deleted and
    // left out, although 9 is in the filter.
    EXPECT_EQ(lesen(alle.Datei), "2\r\n2\r\n8\r\n0\r\n2\r\n1\r\n");
}

TEST_P(WeitereDateiExporte, WohnortdatenFehlerSchreibenNichts)
{
    TWohnortDatenExport e(&con());
    e.Schulnr = 123456;
    e.Datei = pfad("w.csv");
    // From here on one precondition at a time is broken and then restored on the same object, so
    // each refusal has a single cause.
    e.Aktiv = false;
    EXPECT_FALSE(e.Ausfuehren());
    EXPECT_EQ(e.Fehler, "Bitte wählen Sie mindestens einen Statuswert aus");
    e.Aktiv = true;
    e.Datei.clear();
    EXPECT_FALSE(e.Ausfuehren());
    EXPECT_EQ(e.Fehler, "Bitte wählen Sie eine Exportdatei aus");
    e.Datei = pfad("w.csv");
    // The third refusal. After all of them no file may have been created.
    e.Schulnr = 0;
    EXPECT_FALSE(e.Ausfuehren());
    EXPECT_FALSE(QFile::exists(e.Datei));
    // a database error mid-way: no file, an old file untouched
    QFile alt(e.Datei);
    // An older export stands at the target, to show that a run that fails does not empty or
    // replace it.
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
    alt.write("alt\r\n");
    alt.close();
    e.Schulnr = 123456;
    e.Abschluss = true;
    // Never opened, so the first query on it fails after the checks of the settings have passed.
    db::Connection kaputt;
    TWohnortDatenExport ohne(&kaputt);
    ohne.Schulnr = 1;
    ohne.Datei = e.Datei;
    EXPECT_FALSE(ohne.Ausfuehren());
    EXPECT_FALSE(ohne.Fehler.isEmpty());
    EXPECT_EQ(lesen(e.Datei), "alt\r\n");
}

// ---- photos ----

QByteArray pngBytes()
{
    // A small real picture, encoded in memory. The command line test encodes it again for its
    // comparison, so two calls have to give the same bytes.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

TEST_P(WeitereDateiExporte, FotosJeSchemaMitKollisionen)
{
    const QStringList sp = {"ID", "Name", "Vorname", "Geburtsdatum", "Klasse", "Status", "Geloescht"};
    // The students 11 and 12 agree in name, birthday and class, so their files collide in the
    // schemas 0 and 1. The slash in the class must not reach the file name, where it would mean a
    // folder.
    ins("Schueler", sp, {11, "Muster", "Max", QDate(2015, 3, 1), "3/4", 2, "-"});
    ins("Schueler", sp, {12, "Muster", "Max", QDate(2015, 3, 1), "3/4", 2, "-"});
    // Student 13 has no photo row at all and 14 has one with NULL. Neither gives a file or an
    // error.
    ins("Schueler", sp, {13, "Ohne", "Bild", QDate(2015, 3, 2), "3/4", 2, "-"});
    ins("Schueler", sp, {14, "Leer", "Bild", QDate(2015, 3, 2), "3/4", 2, "-"});
    const QByteArray png = pngBytes();
    QString b64 = QString::fromLatin1(png.toBase64());
    b64.insert(8, "\r\n"); // stored in lines, as the photo import writes it
    ins("SchuelerFotos", {"Schueler_ID", "FotoBase64"}, {11, b64});
    // Not a picture, but the export writes the decoded bytes as they are.
    ins("SchuelerFotos", {"Schueler_ID", "FotoBase64"}, {12, QString::fromLatin1(QByteArray("zweites").toBase64())});
    ins("SchuelerFotos", {"Schueler_ID", "FotoBase64"}, {14, QVariant()});

    const struct
    {
        // 0 names the files by name and class, 1 by name and birthday, 2 by ID.
        int schema;
        // On a collision the first file keeps the plain name and the second gets the student's ID:
        // Muster_Max_3_4_12.jpg.
        QStringList dateien;
    } faelle[] = {
        {0, {"Muster_Max_3_4.jpg", "Muster_Max_3_4_12.jpg"}},
        {1, {"Muster_Max_01.03.2015.jpg", "Muster_Max_01.03.2015_12.jpg"}},
        {2, {"11.jpg", "12.jpg"}},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.schema);
        // A folder for each schema, so that the listing below shows the files of one run.
        const QString ordner = pfad(QStringLiteral("fotos%1").arg(f.schema));
        QDir().mkpath(ordner);
        db::Query liste(&con());
        liste.setSql("select ID, Name, Vorname, Geburtsdatum, Klasse from Schueler order by ID");
        ASSERT_TRUE(liste.open());
        // The list stands on its last record before the export. All photos must still be written,
        // so the export may not start from the current record.
        liste.last();
        TFotosExport e(&con());
        e.Ordner = ordner;
        e.Schema = f.schema;
        ASSERT_TRUE(e.Ausfuehren(liste)) << e.Fehler.toStdString();
        // After the run the list stands on the first record, wherever it was before.
        EXPECT_EQ(liste.recNo(), 1);
        EXPECT_EQ(e.Geschrieben, f.dateien);
        EXPECT_EQ(QDir(ordner).entryList(QDir::Files, QDir::Name), f.dateien);
        const QString erstes = QDir(ordner).filePath(f.dateien.first());
        // The line break put into the stored text has to be ignored when decoding, or the bytes
        // would differ.
        EXPECT_EQ(lesen(erstes), png);
        EXPECT_EQ(lesen(QDir(ordner).filePath(f.dateien.last())), "zweites");
        EXPECT_EQ(QFile::permissions(erstes) & 0x0077, 0);
        QProcess file;
        // Looks at the content and not at the name: the file is called .jpg but holds the stored
        // PNG unchanged.
        file.start("file", {"-b", erstes});
        ASSERT_TRUE(file.waitForFinished());
        EXPECT_TRUE(file.readAllStandardOutput().startsWith("PNG image data"));
    }
}

TEST_P(WeitereDateiExporte, FotosOhneOrdnerOderSchemaVerweigert)
{
    db::Query liste(&con());
    liste.setSql("select ID, Name, Vorname, Geburtsdatum, Klasse from Schueler");
    ASSERT_TRUE(liste.open());
    const struct
    {
        // An empty name must be refused like a missing folder. Qt takes an empty path as the
        // current directory, so it needs a check of its own.
        QString ordner;
        // -1 stands for no choice made and has its own message, even though the folder exists.
        int schema;
        const char *meldung;
    } faelle[] = {
        {dir.path(), -1, "Bitte wählen Sie aus"},
        {"", 0, "existiert nicht"},
        {dir.filePath("fehlt"), 2, "existiert nicht"},
    };
    for (const auto &f : faelle) {
        TFotosExport e(&con());
        e.Ordner = f.ordner;
        e.Schema = f.schema;
        EXPECT_FALSE(e.Ausfuehren(liste));
        EXPECT_TRUE(e.Fehler.contains(QString::fromUtf8(f.meldung))) << e.Fehler.toStdString();
    }
}

// ---- grade workbook ----

constexpr int kSja = 7;
using Einfuegen = std::function<void(const QString &, const QStringList &, const QVariantList &)>;

// Three students of class 5a with a section of kSja: Adler with D 3, M 4, E (GK) 2 and a remark
// without full stop, Berg with D 1, M 2 and a remark ending with one, Cem without grade rows.
void notenSchule(const Einfuegen &ins)
{
    // The sections, classes and subjects come first, as the rows of the students refer to their
    // IDs.
    ins("Schuljahresabschnitte", {"ID", "Jahr", "Abschnitt"}, {kSja, 2026, 1});
    ins("Klassen", {"ID", "Klasse", "Schuljahresabschnitts_ID"}, {1, "5a", kSja});
    ins("EigeneSchule_Faecher", {"ID", "FachKrz"}, {1, "D"});
    ins("EigeneSchule_Faecher", {"ID", "FachKrz"}, {2, "M"});
    ins("EigeneSchule_Faecher", {"ID", "FachKrz"}, {3, "E"});
    const QStringList s = {"ID", "Name", "Vorname", "Geburtsdatum", "Klasse", "Status", "Geloescht"};
    ins("Schueler", s, {1, "Adler", "Anna", QDate(2014, 5, 6), "5a", 2, "-"});
    ins("Schueler", s, {2, "Berg", "Ben", QDate(2014, 1, 2), "5a", 2, "-"});
    ins("Schueler", s, {3, "Cem", "Can", QDate(2014, 1, 3), "5a", 2, "-"});
    const QStringList a = {"ID", "Schueler_ID", "Schuljahresabschnitts_ID", "WechselNr", "Klassen_ID",
                           "Hochrechnung", "ZeugnisBem"};
    // The section IDs are 10, 20 and 30 for the students 1, 2 and 3. The grade rows follow them:
    // 100 to 102 belong to section 10, 200 and 201 to section 20.
    ins("SchuelerLernabschnittsdaten", a, {10, 1, kSja, 0, 1, 0, "Gut mitgearbeitet"});
    ins("SchuelerLernabschnittsdaten", a, {20, 2, kSja, 0, 1, QVariant(), "Fleißig."});
    ins("SchuelerLernabschnittsdaten", a, {30, 3, kSja, 0, 1, 0, QVariant()});
    const QStringList l = {"ID", "Abschnitt_ID", "Fach_ID", "Kursart", "NotenKrz"};
    ins("SchuelerLeistungsdaten", l, {100, 10, 1, QVariant(), "3"});
    ins("SchuelerLeistungsdaten", l, {101, 10, 2, QVariant(), "4"});
    ins("SchuelerLeistungsdaten", l, {102, 10, 3, "GK", "2"});
    ins("SchuelerLeistungsdaten", l, {200, 20, 1, QVariant(), "1"});
    ins("SchuelerLeistungsdaten", l, {201, 20, 2, QVariant(), "2"});
}

// All grades by row ID. Comparing the whole map also shows a change in a row that should have been
// left alone.
QMap<qint64, QString> noten(db::Connection &c)
{
    db::ResultSet rs;
    EXPECT_TRUE(c.select("select ID, NotenKrz from SchuelerLeistungsdaten order by ID", rs));
    QMap<qint64, QString> m;
    for (const auto &r : rs.rows)
        m.insert(r.at(0).toLongLong(), r.at(1).toString());
    return m;
}

// A remark that is NULL comes back as an empty text.
QString bemerkung(db::Connection &c, int id)
{
    return c.scalar("select ZeugnisBem from SchuelerLernabschnittsdaten where ID=?", {id}).toString();
}

// Writes a workbook with openpyxl (or xlwt for ".xls") from rows of nine cells; a cell "D:yyyy-mm-dd"
// becomes a date, "I:n" a number.
void mappe(const QString &datei, const QJsonArray &zeilen)
{
    // An empty text leaves its cell empty, as a person filling in the sheet would. "11" stays a
    // text cell while "I:11" becomes a number, so both ways of entering points can be tried.
    const QString script = QStringLiteral(R"(
import sys, json, datetime
datei, zeilen = sys.argv[1], json.loads(sys.argv[2])
def wert(v):
    if isinstance(v, str) and v.startswith('D:'):
        return datetime.datetime.strptime(v[2:], '%Y-%m-%d')
    if isinstance(v, str) and v.startswith('I:'):
        return int(v[2:])
    return v
titel = ['Name','Vorname','Geburtsdatum','Klasse','Fach','Kursart','Note','Punkte','ZeugnisBemerkung']
if datei.endswith('.xls'):
    import xlwt
    wb = xlwt.Workbook(); ws = wb.add_sheet('Noten')
    datum = xlwt.easyxf(num_format_str='DD.MM.YYYY')
    for c, t in enumerate(titel): ws.write(0, c, t)
    for r, z in enumerate(zeilen, 1):
        for c, v in enumerate(z):
            v = wert(v)
            if v is None or v == '': continue
            if isinstance(v, datetime.datetime): ws.write(r, c, v, datum)
            else: ws.write(r, c, v)
    wb.save(datei)
else:
    import openpyxl
    wb = openpyxl.Workbook(); ws = wb.active
    ws.append(titel)
    for z in zeilen: ws.append([wert(v) if v != '' else None for v in z])
    wb.save(datei)
)");
    // The rows travel as one JSON argument. An error in the script is reported by python() as a
    // failure of the calling test.
    python(script, {datei, QString::fromUtf8(QJsonDocument(zeilen).toJson(QJsonDocument::Compact))});
}

TEST_P(WeitereDateiExporte, NotenmappeExportMitDatumszelle)
{
    // The lambda lends the fixture's protected ins() to the free function, which could not call it
    // by itself.
    notenSchule([this](auto t, auto s, auto w) { ins(t, s, w); });
    const QString datei = pfad("noten.xlsx");
    TExcelNoten n(&con(), kSja);
    ASSERT_TRUE(n.Exportieren(QList<qint64>{1, 2, 3}, datei)) << n.Fehler.toStdString();
    // Three rows for Adler, two for Berg and none for Cem, who has no grades.
    EXPECT_EQ(n.Zeilen, 5);
    // A real date cell has strftime and is printed with the mark "D:". A date written as text
    // would come back without it and fail the comparison.
    const QByteArray out = python(R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps([[c.value.strftime('D:%Y-%m-%d') if hasattr(c.value, 'strftime') else c.value for c in r]
                  for r in ws.iter_rows()]))
)",
                                  {datei});
    const QJsonArray rows = QJsonDocument::fromJson(out).array();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.at(0).toArray().at(8).toString(), "ZeugnisBemerkung");
    // A missing course kind is an empty cell and not an empty text, and the grade is text and not
    // a number.
    EXPECT_EQ(rows.at(1).toArray().toVariantList().mid(0, 7),
              (QJsonArray{"Adler", "Anna", "D:2014-05-06", "5a", "D", QJsonValue(), "3"}).toVariantList());
    // Subjects are sorted by their short name within a student, so Adler's rows are D, E, M and
    // the second one has the course kind GK.
    EXPECT_EQ(rows.at(2).toArray().at(5).toString(), "GK");
    EXPECT_EQ(rows.at(5).toArray().at(0).toString(), "Berg");
}

TEST_P(WeitereDateiExporte, NotenmappeImportFaelle)
{
    for (const char *endung : {".xlsx", ".xls"}) {
        SCOPED_TRACE(endung);
        // The second format starts from the same rows as the first, since the import changes
        // grades and remarks.
        for (const QString &t : kTabellen)
            ASSERT_TRUE(con().execute(QStringLiteral("delete from %1").arg(t)));
        notenSchule([this](auto t, auto s, auto w) { ins(t, s, w); });
        const QString datei = pfad(QStringLiteral("import") + endung);
        const QString a = "D:2014-05-06", b = "D:2014-01-02";
        // The heading is row 1 of the sheet, so the first entry here is row 2, and the messages
        // below count the same way. The entry without any values is row 9 and ends the reading,
        // which is why Cem in row 10 is neither changed nor reported.
        mappe(datei, QJsonArray{
                         QJsonArray{"Adler", "Anna", a, "5a", "D", "", "2", "I:11", "Ergänzung"}, // grade wins over points
                         QJsonArray{"Adler", "Anna", a, "5a", "M", "", "", "11", "zwei"},        // points only
                         QJsonArray{"Adler", "Anna", a, "5a", "E", "LK", "1", "", ""},           // course kind absent
                         QJsonArray{"Berg", "Ben", b, "5a", "D", "", "", "99", ""},              // unlisted points
                         QJsonArray{"Berg", "Ben", b, "5a", "M", "", "NT", "", "Neu"},           // NT, remark after "."
                         QJsonArray{"Berg", "Ben", b, "5a", "", "", "1", "", "ohne Fach"},       // no subject
                         QJsonArray{"Nie", "Da", b, "5a", "D", "", "1", "", ""},                 // no such student
                         QJsonArray{"", "", "", "", "", "", "", "", ""},
                         QJsonArray{"Cem", "Can", "D:2014-01-03", "5a", "D", "", "1", "", ""}, // after the end
                     });
        TExcelNoten n(&con(), kSja);
        ASSERT_TRUE(n.Importieren(datei, false)) << n.Fehler.toStdString();
        // Row 100 takes the grade 2 and not the 11 points beside it. 102 and 200 keep their
        // grades, because their sheet rows were refused.
        QMap<qint64, QString> erwartet = {{100, "2"}, {101, PunkteZuNote("11")}, {102, "2"}, {200, "1"}, {201, "NT"}};
        EXPECT_EQ(noten(con()), erwartet);
        // A full stop and a blank are put before an added remark when the stored text lacks the
        // stop, here twice in a row.
        EXPECT_EQ(bemerkung(con(), 10), "Gut mitgearbeitet. Ergänzung. zwei");
        // The text already ends with a stop, so the addition follows directly. The remark "ohne
        // Fach" is missing because a row without a subject is skipped as a whole.
        EXPECT_EQ(bemerkung(con(), 20), "Fleißig.Neu");
        EXPECT_TRUE(bemerkung(con(), 30).isEmpty());
        // A refused row gives a message and the import still succeeds; the other rows are stored.
        EXPECT_EQ(n.Meldungen,
                  (QStringList{"Zeile 4: keine Leistungsdaten für Fach \"E\" mit Kursart \"LK\"",
                               "Zeile 5: Punkte \"99\" ungültig", "Zeile 7: kein Fach angegeben",
                               "Zeile 8: Schüler \"Nie, Da\" (02.01.2014) mit Lernabschnitt nicht gefunden"}));
        // with auto-create the missing course row is made
        mappe(datei, QJsonArray{QJsonArray{"Adler", "Anna", a, "5a", "E", "LK", "1", "", ""},
                                QJsonArray{"Adler", "Anna", a, "5a", "X", "", "1", "", ""}});
        // The second argument allows missing grade rows to be created. It does not cover subjects:
        // the unknown X is still just reported.
        ASSERT_TRUE(n.Importieren(datei, true)) << n.Fehler.toStdString();
        db::ResultSet rs;
        ASSERT_TRUE(con().select("select Abschnitt_ID, Fach_ID, Kursart, NotenKrz, Hochrechnung from "
                                 "SchuelerLeistungsdaten where ID=202",
                                 rs));
        ASSERT_EQ(rs.rows.size(), 1);
        // The new row is expected under 202, the next ID after 201, in the section of Adler and
        // with the course kind from the sheet.
        EXPECT_EQ(rs.rows.at(0), (QVariantList{10, 3, "LK", "1", 0}));
        // The messages of the first import are gone, so the list is started again for each run.
        EXPECT_EQ(n.Meldungen, QStringList{"Zeile 3: Fach \"X\" unbekannt"});
    }
}

TEST_P(WeitereDateiExporte, NotenmappeFehlerRolltAllesZurueck)
{
    notenSchule([this](auto t, auto s, auto w) { ins(t, s, w); });
    // A trigger left over from a broken run would stop the create below. Emptying the tables in
    // SetUp does not remove triggers.
    con().execute("drop trigger if exists h10_kaputt");
    // a database that refuses the grade 6: the second row fails after the first was stored
    ASSERT_TRUE(con().execute(
        GetParam() == dbtest::Backend::SQLite
            ? "create trigger h10_kaputt before update on SchuelerLeistungsdaten "
              "when NEW.NotenKrz='6' begin select raise(abort, 'kaputt'); end"
            : "create trigger h10_kaputt before update on SchuelerLeistungsdaten for each row begin "
              "if NEW.NotenKrz='6' then signal sqlstate '45000' set message_text='kaputt'; end if; end"))
        << con().lastErrorText().toStdString();
    const QString datei = pfad("kaputt.xlsx");
    // The first row changes a grade and a remark and is accepted. Both changes have to be taken
    // back when the second row is refused.
    mappe(datei, QJsonArray{QJsonArray{"Adler", "Anna", "D:2014-05-06", "5a", "D", "", "1", "", "eins"},
                            QJsonArray{"Adler", "Anna", "D:2014-05-06", "5a", "M", "", "6", "", ""}});
    TExcelNoten n(&con(), kSja);
    EXPECT_FALSE(n.Importieren(datei, false));
    EXPECT_TRUE(n.Fehler.contains("kaputt")) << n.Fehler.toStdString();
    // An open transaction would swallow the work of later tests on the same connection.
    EXPECT_FALSE(con().inTransaction());
    // Removed before the comparisons, and needed because the database is used again by the tests
    // that follow.
    ASSERT_TRUE(con().execute("drop trigger h10_kaputt"));
    // The old values: the grade is 3 and not 1, and the remark has no "eins" at its end.
    EXPECT_EQ(noten(con()).value(100), "3");
    EXPECT_EQ(bemerkung(con(), 10), "Gut mitgearbeitet");
}

// Export, two grades changed outside, import: exactly those two change.
TEST_P(WeitereDateiExporte, NotenmappeRundreise)
{
    notenSchule([this](auto t, auto s, auto w) { ins(t, s, w); });
    const QString datei = pfad("rund.xlsx");
    TExcelNoten n(&con(), kSja);
    ASSERT_TRUE(n.Exportieren(QList<qint64>{1, 2, 3}, datei));
    const QMap<qint64, QString> vorher = noten(con());
    // Column G is the grade. Row 2 is Adler in D, which is grade row 100. Rows 2 to 4 are Adler
    // and 5 and 6 are Berg, so G6 is Berg in M, row 201.
    python(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1]); ws = wb.worksheets[0]
ws['G2'] = '1'; ws['G6'] = '5'
wb.save(sys.argv[1])
)",
           {datei});
    ASSERT_TRUE(n.Importieren(datei, false)) << n.Fehler.toStdString();
    // The exported sheet must be accepted by the import without a single message.
    EXPECT_TRUE(n.Meldungen.isEmpty()) << n.Meldungen.join("\n").toStdString();
    QMap<qint64, QString> erwartet = vorher;
    erwartet[100] = "1";
    erwartet[201] = "5";
    EXPECT_EQ(noten(con()), erwartet);
}

// ---- data-subject workbook ----

TEST_P(WeitereDateiExporte, SelbstauskunftJeArtEinBlatt)
{
    notenSchule([this](auto t, auto s, auto w) { ins(t, s, w); });
    // The export is given the school's number, form and section as fields too, and this row agrees
    // with them.
    ins("EigeneSchule", {"ID", "SchulNr", "SchulformKrz", "Schuljahresabschnitts_ID"}, {1, 123456, "GY", kSja});
    // The second name has path separators, dots, a colon and quotes. None of them may lead the
    // file out of the chosen folder.
    const QStringList namen = {"Adler, Anna", "../../x/Bö:se, \"Na/me\""};
    for (const QString &name : namen) {
        SCOPED_TRACE(name.toStdString());
        const QString ordner = pfad("auskunft");
        QDir().mkpath(ordner);
        TSelbstauskunft s(&con());
        s.Schueler_ID = 1;
        s.SchuelerName = name;
        s.Ordner = ordner;
        s.Schulnr = 123456;
        s.Schulform = "GY";
        s.AktAbschnittID = kSja;
        ASSERT_TRUE(s.Ausfuehren()) << s.Fehler.toStdString();
        // Compares the folder of the written file, which would differ if a part of the name had
        // been taken as a path.
        EXPECT_EQ(QFileInfo(s.Datei).absolutePath(), QDir(ordner).absolutePath());
        EXPECT_EQ(QFile::permissions(s.Datei) & 0x0077, 0);
        // a second run replaces the workbook
        ASSERT_TRUE(s.Ausfuehren()) << s.Fehler.toStdString();
        // One file after two runs: the second did not fail on the existing file or put another
        // beside it.
        EXPECT_EQ(QDir(ordner).entryList(QDir::Files).size(), 1);
        // Gives each sheet its title, its number of rows, whether the filled cells of the heading
        // are bold, and the cell types that occur.
        const QByteArray out = python(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(json.dumps([{'name': ws.title, 'rows': ws.max_row, 'bold': all(c.font.b for c in ws[1] if c.value is not None),
                   'types': sorted({c.data_type for r in ws.iter_rows() for c in r if c.value is not None})}
                  for ws in wb.worksheets]))
)",
                                      {s.Datei});
        const QJsonArray blaetter = QJsonDocument::fromJson(out).array();
        QStringList titel;
        for (const auto &b : blaetter) {
            titel << b.toObject().value("name").toString();
            EXPECT_TRUE(b.toObject().value("bold").toBool());
            // A heading and at least one record, so a kind of data without records must not leave
            // an empty sheet.
            EXPECT_GE(b.toObject().value("rows").toInt(), 2);
            // All cells are text, so that numbers and dates appear as the export wrote them and
            // are not changed by the spreadsheet program.
            EXPECT_EQ(b.toObject().value("types").toArray(), QJsonArray{"s"});
        }
        ASSERT_FALSE(titel.isEmpty());
        EXPECT_EQ(titel.first(), "Schüler-Basisdaten");
        EXPECT_TRUE(titel.contains("Schüler-Leistungsdaten") || titel.size() >= 3) << titel.join(",").toStdString();
        // There is no Abitur data for this student, so no sheet may mention it.
        EXPECT_FALSE(titel.join(",").contains("Abitur")) << titel.join(",").toStdString();
        // The next name counts the files again and needs an empty folder.
        QDir(ordner).removeRecursively();
    }
}

// A workbook that cannot be saved (a folder stands at its place, so the path exists) is a failure
// with the exporter's message, not a success.
TEST_P(WeitereDateiExporte, SelbstauskunftOhneGespeicherteMappeScheitert)
{
    notenSchule([this](auto t, auto s, auto w) { ins(t, s, w); });
    ins("EigeneSchule", {"ID", "SchulNr", "SchulformKrz", "Schuljahresabschnitts_ID"},
        {1, 123456, "GY", kSja});
    const QString ordner = pfad("auskunft");
    // mkpath makes a folder with the very name the workbook would get. The name comes from the
    // exporter's own function, so the two cannot drift apart.
    QDir().mkpath(QDir(ordner).filePath(TSelbstauskunft::DateiName("Adler, Anna")));
    TSelbstauskunft s(&con());
    s.Schueler_ID = 1;
    s.SchuelerName = "Adler, Anna";
    s.Ordner = ordner;
    s.Schulnr = 123456;
    s.Schulform = "GY";
    s.AktAbschnittID = kSja;
    EXPECT_FALSE(s.Ausfuehren());
    EXPECT_TRUE(s.Fehler.contains("konnte nicht gespeichert werden")) << s.Fehler.toStdString();
}

// The tests above run in both variants. The demo and command line tests below are plain tests with
// databases of their own.
INSTANTIATE_TEST_SUITE_P(Datenbanken, WeitereDateiExporte,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB), dbtest::backendName);


// ---- the demo school ----

// The Grundschule demo: the two students of equal name and class keep both photos, the address
// line "Hauptstr.12" is split, and a grade workbook of the school comes back with exactly the two
// grades changed outside.
TEST(WeitereExporteDemo, GrundschuleFotosWohnorteNotenmappe)
{
    // A database of its own instead of the shared one, as the demo school fills far more tables
    // than the fixture empties.
    dbtest::TestDatabase d(dbtest::Backend::SQLite);
    QString skip, fehler;
    ASSERT_TRUE(d.open(&skip)) << skip.toStdString();
    ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(d.conn, ovrak::SqlDialect::SQLite, &fehler))
        << fehler.toStdString();
    ovrak::DemoOptions o;
    // 150 students are enough to contain the pair of equal name and class that the photo check
    // needs.
    o.students = 150;
    o.schoolYear = 2024;
    o.section = 2;
    o.schoolForm = ovrak::demo::SchoolForm::G;
    ASSERT_TRUE(::test::writeDemoSchool(d.conn, o, ::test::demoAccounts(), &fehler)) << fehler.toStdString();
    QTemporaryDir dir;

    db::Query liste(&d.conn);
    liste.setSql("select ID, Name, Vorname, Geburtsdatum, Klasse from Schueler where Status=2 and Geloescht='-' "
                 "order by Klasse, Name, Vorname, ID");
    ASSERT_TRUE(liste.open());
    TFotosExport f(&d.conn);
    f.Ordner = dir.path();
    f.Schema = 0;
    ASSERT_TRUE(f.Ausfuehren(liste)) << f.Fehler.toStdString();
    // A name already in use gets the student's ID before the ending, and the expression looks for
    // such a number. An empty result would mean that the pair is missing or one photo was
    // overwritten.
    QStringList kollision = f.Geschrieben.filter(QRegularExpression("_\\d+\\.jpg$"));
    ASSERT_FALSE(kollision.isEmpty()) << f.Geschrieben.join(",").toStdString();
    QProcess file;
    file.start("file", {"-b", dir.filePath(kollision.first())});
    ASSERT_TRUE(file.waitForFinished());
    EXPECT_TRUE(file.readAllStandardOutput().startsWith("PNG image data"));

    TWohnortDatenExport w(&d.conn);
    // Read from the demo data, since the export refuses a school number of 0.
    w.Schulnr = d.conn.scalar("select SchulNr from EigeneSchule").toInt();
    w.Datei = dir.filePath("w.csv");
    ASSERT_TRUE(w.Ausfuehren()) << w.Fehler.toStdString();
    EXPECT_TRUE(lesen(w.Datei).contains(";;Hauptstr.;12;")) << lesen(w.Datei).left(400).toStdString();
    // Every active demo student with a place has its name in the file (the demo keeps no abbreviation).
    const QList<QByteArray> wZeilen = lesen(w.Datei).split('\n');
    int mitOrt = 0;
    // Starts behind the heading. The piece after the last line end has too few parts and is not
    // counted. The place is the fourth column, after status, year group and PLZ.
    for (int i = 1; i < wZeilen.size(); ++i) {
        const QList<QByteArray> teile = wZeilen.at(i).split(';');
        if (teile.size() > 3 && !teile.at(3).isEmpty())
            ++mitOrt;
    }
    const int mitOrtId =
        d.conn.scalar("select count(*) from Schueler where Status=2 and Geloescht='-' and Ort_ID is not null").toInt();
    // Without this the comparison below would also hold with zero on both sides.
    EXPECT_GT(mitOrtId, 0);
    EXPECT_EQ(mitOrt, mitOrtId);

    const int sja = d.conn.scalar("select Schuljahresabschnitts_ID from EigeneSchule").toInt();
    db::ResultSet rs;
    // Restricts the list to active students who have a section with a class in the current term,
    // so that the export has rows to write.
    ASSERT_TRUE(d.conn.select(
        "select S.ID from Schueler S join SchuelerLernabschnittsdaten A on A.Schueler_ID=S.ID and "
        "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 join Klassen K on K.ID=A.Klassen_ID where S.Status=2 and "
        "S.Geloescht='-' order by S.ID",
        rs, {sja}));
    QList<qint64> ids;
    for (const auto &r : rs.rows)
        ids << r.at(0).toLongLong();
    ASSERT_FALSE(ids.isEmpty());
    const QString mappe = dir.filePath("klasse.xlsx");
    TExcelNoten n(&d.conn, sja);
    ASSERT_TRUE(n.Exportieren(ids, mappe)) << n.Fehler.toStdString();
    // The script below changes two grades, so at least two rows are needed.
    ASSERT_GE(n.Zeilen, 2);
    // Taken before and after the import; the row IDs join the two states.
    auto stand = [&d] {
        db::ResultSet r;
        EXPECT_TRUE(d.conn.select("select ID, NotenKrz, Abschnitt_ID from SchuelerLeistungsdaten order by ID", r));
        QMap<qint64, QString> m;
        for (const auto &z : r.rows)
            m.insert(z.at(0).toLongLong(), z.at(1).toString());
        return m;
    };
    const QMap<qint64, QString> vorher = stand();
    // two cells changed to a grade different from what they hold
    const QByteArray geaendert = python(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1]); ws = wb.worksheets[0]
done = []
for r in range(2, ws.max_row + 1):
    if len(done) == 2: break
    alt = ws.cell(r, 7).value
    if alt in ('1', '2', '3', '4', '5', '6'):
        ws.cell(r, 7).value = '6' if alt != '6' else '5'
        done.append(r)
wb.save(sys.argv[1])
print(len(done))
)",
                                        {mappe});
    ASSERT_EQ(geaendert.trimmed(), "2");
    ASSERT_TRUE(n.Importieren(mappe, false)) << n.Fehler.toStdString();
    const QMap<qint64, QString> nachher = stand();
    int unterschiede = 0;
    // Goes through the rows that existed before. A row that has lost its grade or vanished counts
    // as a difference too.
    for (auto it = vorher.begin(); it != vorher.end(); ++it)
        if (nachher.value(it.key()) != it.value())
            ++unterschiede;
    EXPECT_EQ(unterschiede, 2) << n.Meldungen.join("\n").toStdString();
}

// ---- command line ----

int befehl(const QStringList &args, QString *aus)
{
    // Normal and error output go to separate streams and are joined at the end, so a case can look
    // for its text without knowing where it was written.
    QString errText;
    QTextStream a(aus), e(&errText);
    const int rc = ExportProgramm(args, a, e);
    // A text stream holds back its output; without the flush the strings could still be incomplete
    // here.
    a.flush();
    e.flush();
    *aus += errText;
    return rc;
}

TEST(WeitereExporteBefehle, AufEinerSchulDatei)
{
    QTemporaryDir dir;
    db::Connection c;
    QString error;
    const QString dbf = dir.filePath("s.sqlite");
    // The commands get the path of a file and not this connection, so the school has to exist on
    // disk.
    ASSERT_TRUE(test::createSqliteSchool(c, dbf, &error)) << error.toStdString();
    ASSERT_TRUE(c.execute("insert into EigeneSchule (ID, SchulNr, SchulformKrz, Schuljahresabschnitts_ID) "
                          "values (1, 123456, 'GY', 7)"));
    // The address is stored in the joined form and there is no place, which the expected line
    // further down reflects.
    ASSERT_TRUE(c.execute("insert into Schueler (ID, Name, Vorname, Klasse, Status, Geloescht, Strasse, PLZ) "
                          "values (1, 'Adler', 'Anna', '5a', 2, '-', 'Hauptstr.12', '12345')"));
    ASSERT_TRUE(c.execute("insert into SchuelerFotos (Schueler_ID, FotoBase64) values (1, ?)",
                          {QString::fromLatin1(pngBytes().toBase64())}));
    const struct
    {
        // The cases run in this order and share the folder: the import of the workbook reads the
        // file that the export before it has written.
        QStringList args;
        int rc;
        // A part of the text expected in the output or the error message. A wrong argument and a
        // failed export both end with 1.
        const char *ausgabe;
    } faelle[] = {
        {{"wohnorte", dir.filePath("w.csv"), "--daten", "Adressdaten", "--ohne-header"}, 0, "1 Schüler"},
        {{"wohnorte", dir.filePath("w2.csv"), "--status", "keiner"}, 1, "unbekannter Status"},
        {{"fotos", dir.path(), "--schema", "2"}, 0, "1 Fotos exportiert"},
        {{"fotos", dir.path()}, 1, "Bitte wählen Sie aus"},
        {{"notenmappe", "export", "7", dir.filePath("n.xlsx")}, 0, "0 Noten"},
        {{"notenmappe", "import", "7", dir.filePath("n.xlsx")}, 0, "0 Einträge"},
        {{"notenmappe", "import", "x", dir.filePath("n.xlsx")}, 1, "export|import"},
        {{"selbstauskunft", "1", dir.path()}, 0, "Fertig...Die Daten wurden in der Datei"},
        {{"selbstauskunft", "99", dir.path()}, 1, "nicht gefunden"},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.args.join(' ').toStdString());
        QString aus;
        // The database option is put in front of each case, so the table holds the arguments that
        // differ.
        EXPECT_EQ(befehl(QStringList{"--db", dbf} + f.args, &aus), f.rc) << aus.toStdString();
        EXPECT_TRUE(aus.contains(QString::fromUtf8(f.ausgabe))) << aus.toStdString();
    }
    // One line without a heading, made of the six address columns: PLZ, no place, no street key,
    // the street and number split from "Hauptstr.12", and no addition.
    EXPECT_EQ(lesen(dir.filePath("w.csv")), "12345;;;Hauptstr.;12;\r\n");
    // Schema 2 names the file after the student's ID, and the bytes are those of the stored
    // picture.
    EXPECT_EQ(lesen(dir.filePath("1.jpg")), pngBytes());
    // The comma and the blank of the name are kept in the file name.
    EXPECT_TRUE(QFile::exists(dir.filePath("Informationelle_Selbstauskunft_Adler, Anna.xlsx")));
}

} // namespace weiteredateiexporte_test
