// Primary-school certificates: the sentence rules as tables, the production of both routes on a
// school database of either kind (workbook read by openpyxl, merge text by python's csv module,
// merged document by python-docx), the row checks and file names, the stored settings in the ini
// store and over HTTPS on ovrak-server, and the demo Grundschule's own assignment rows.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/resthandler.h"
#include "core/util/inifile.h"
#include "core/util/messagedialog.h"
#include "exports/certificates/gszeugnisdaten.h"
#include "exports/certificates/gszeugnisexport.h"
#include "exports/certificates/gszeugnisproduktion.h"
#include "exports/certificates/gszeugniszuordnung.h"
#include "exports/exportbefehl.h"
#include "platform/office/mailmerge.h"
#include "server/demo/gszeugnisdemo.h"
#include "server/demoschool.h"
#include "server/ovrakserver.h"
#include "server/schema/ddlgenerator.h"
#include "server/testsupport/schematestdatabase.h"
#include "server/testsupport/testsupport.h"
#include "ui/datagrid.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"
#include "server/testsupport/demotemplate.h"

namespace gszeugnis_test {

// Absolute path, so the search path does not matter. The module check and the scripts use the same
// interpreter and therefore see the same installed modules.
const char *kPython = "/usr/bin/python3";

// Tries the import in a process of its own. QProcess::execute returns a negative code when the
// interpreter cannot be started or crashes, so that case counts as a module not being there, and
// the caller skips its test.
bool pythonHat(const char *modul)
{
    return QProcess::execute(QString::fromLatin1(kPython),
                             {QStringLiteral("-c"), QStringLiteral("import %1").arg(QLatin1String(modul))}) ==
           0;
}

// The arguments arrive in the script as sys.argv[1:]. A non-zero exit, for example from an assert
// in the script, is recorded as a test failure with the script's error output, but the text
// printed so far is still returned, so callers check the size of what they parse.
QString python(const QString &skript, const QStringList &args)
{
    QProcess p;
    p.start(QString::fromLatin1(kPython), QStringList{QStringLiteral("-c"), skript} + args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The merged document: one JSON list per section with the texts of its paragraphs.
QJsonArray abschnitte(const QString &docx)
{
    // Word keeps the properties of a section in the last paragraph of that section, so a paragraph
    // with a sectPr closes the current list. The last section has its sectPr directly in the body,
    // which is why the remaining paragraphs are added after the loop. The assert compares the
    // count with python-docx's own. Line breaks inside a paragraph become "\n"; tables are passed
    // over because the loop looks at the body's direct paragraphs.
    const QString out = python(QStringLiteral(R"(
import sys, json, docx
d = docx.Document(sys.argv[1])
body = d.element.body
secs, cur = [], []
for el in body.iterchildren():
    if el.tag.endswith('}p'):
        cur.append(''.join(t.text or '' if t.tag.endswith('}t') else '\n' for t in el.iter() if t.tag.endswith('}t') or t.tag.endswith('}br')))
        if el.find('.//{http://schemas.openxmlformats.org/wordprocessingml/2006/main}sectPr') is not None:
            secs.append(cur); cur = []
secs.append(cur)
assert len(d.sections) == len(secs), (len(d.sections), len(secs))
print(json.dumps(secs))
)"),
                               {docx});
    return QJsonDocument::fromJson(out.toUtf8()).array();
}

// Joins the paragraphs of one section with line breaks. An index outside the array gives an empty
// text, and a check that something is not contained would then pass, so the number of sections is
// compared before the texts.
QString abschnittText(const QJsonArray &a, int i)
{
    QStringList t;
    for (const QJsonValue &v : a.at(i).toArray())
        t << v.toString();
    return t.join(u'\n');
}

// ---- the sentence rules

TEST(GSZeugnisRegeln, Versetzungstext)
{
    using gszeugnis::TVersetzungsEingabe;
    // A is handed over as ASDJahrgang, V as VersetzungKrz and Z as Zieldifferent. The rows pin
    // down which input wins when several are set, so a change to the order of the rules shows up
    // here as a wrong sentence.
    struct Fall
    {
        const char *A, *V;
        bool Z;
        // The pupil's own text is taken over unchanged for "03" with an empty V. In the next row Z
        // is true, and the neutral sentence about the class wins although the same own text is
        // given.
        const char *lels;
        // When true, the sentence of a promotion names the next grade level instead of the
        // follow-up class: "03" gives "Klasse 4" in place of "Klasse 4b", while "E1", "E2" and
        // "E3" give "Klasse 3". For "04" the rows expect "Klasse 5" even with false.
        bool jgImText;
        const char *erwartet;
    } faelle[] = {
        {"03", "", false, "Eigener Text", false, "Eigener Text"},
        {"03", "N", true, "Eigener Text", false,
         "Eva nimmt ab dem 01.08.2025 am Unterricht der Klasse 4b teil."},
        {"E1", "", true, "", false, "Eva nimmt ab dem 01.08.2025 am Unterricht der Klasse 4b teil."},
        {"E1", "", false, "", false,
         "Eva besucht ab dem 01.08.2025 das zweite Jahr der Schuleingangsphase und nimmt am Unterricht der "
         "Klasse 4b teil."},
        {"E1", "BE", false, "", false,
         "Eva besucht ab dem 01.08.2025 das zweite Jahr der Schuleingangsphase und nimmt am Unterricht der "
         "Klasse 4b teil."},
        {"E1", "N", false, "", false,
         "Eva besucht ab dem 01.08.2025 das zweite Jahr der Schuleingangsphase und nimmt am Unterricht der "
         "Klasse 4b teil."},
        {"E1", "V", false, "", false, "Eva wird zum 01.08.2025 in die Klasse 4b versetzt."},
        {"E1", "V", false, "", true, "Eva wird zum 01.08.2025 in die Klasse 3 versetzt."},
        {"E2", "BE", false, "", false,
         "Eva verbleibt im 3. Schulbesuchsjahr in der Schuleingangsphase und nimmt ab dem 01.08.2025 am "
         "Unterricht der Klasse 4b teil."},
        {"E2", "N", false, "", false,
         "Eva verbleibt im 3. Schulbesuchsjahr in der Schuleingangsphase und nimmt ab dem 01.08.2025 am "
         "Unterricht der Klasse 4b teil."},
        {"E2", "", false, "", true, "Eva wird zum 01.08.2025 in die Klasse 3 versetzt."},
        {"E2", "V", false, "", false, "Eva wird zum 01.08.2025 in die Klasse 4b versetzt."},
        {"E3", "N", false, "", true, "Eva wird zum 01.08.2025 in die Klasse 3 versetzt."},
        {"03", "N", false, "", false,
         "Eva wird nicht versetzt und nimmt ab dem 01.08.2025 am Unterricht der Klasse 4b teil."},
        {"03", "V", false, "", false, "Eva wird zum 01.08.2025 in die Klasse 4b versetzt."},
        {"03", "V", false, "", true, "Eva wird zum 01.08.2025 in die Klasse 4 versetzt."},
        {"04", "N", false, "", false,
         "Eva wird nicht versetzt und nimmt ab dem 01.08.2025 am Unterricht der Klasse 4b teil."},
        {"04", "V", false, "", false, "Eva wird zum 01.08.2025 in die Klasse 5 versetzt."},
        {"04", "", false, "", false, "Eva wird zum 01.08.2025 in die Klasse 5 versetzt."},
        {"05", "V", false, "", false, ""},
    };
    // The shared inputs are the follow-up class 4b and the year 2024, from which the sentences
    // derive the first of August of the following year, 01.08.2025. A level without a rule, such
    // as "05", must give an empty text.
    for (const Fall &f : faelle) {
        TVersetzungsEingabe e;
        e.Vorname = QStringLiteral("Eva");
        e.ASDJahrgang = QString::fromLatin1(f.A);
        e.VersetzungKrz = QString::fromLatin1(f.V);
        e.Zieldifferent = f.Z;
        e.LELS = QString::fromUtf8(f.lels);
        e.JahrgangInText = f.jgImText;
        e.Folgeklasse = QStringLiteral("4b");
        e.Jahr = 2024;
        EXPECT_EQ(gszeugnis::Versetzungstext(e), QString::fromUtf8(f.erwartet)) << f.A << "/" << f.V;
    }
}

TEST(GSZeugnisRegeln, FoerderSatzUnterschriftEmpfehlungSchuljahr)
{
    const QString F = QStringLiteral("Tom");
    const struct
    {
        // One key gives the singular "dem Förderschwerpunkt", two keys give the plural joined by
        // "und". LB and GB switch the end of the sentence to the "zieldifferenten Bildungsgang"
        // with the name of the key, the other known keys keep "Bildungsgang Grundschule". An
        // unknown key such as XX yields no sentence at all.
        const char *k1, *k2, *erwartet;
    } foerder[] = {
        {"SB", "EZ",
         "Tom wurde im Gemeinsamen Lernen mit den Förderschwerpunkten Sprache und Emotionale und soziale "
         "Entwicklung "
         "sonderpädagogisch gefördert und im Bildungsgang Grundschule unterrichtet."},
        {"LB", "SB",
         "Tom wurde im Gemeinsamen Lernen mit den Förderschwerpunkten Lernen und Sprache sonderpädagogisch "
         "gefördert "
         "und im zieldifferenten Bildungsgang Lernen unterrichtet."},
        {"GB", "",
         "Tom wurde im Gemeinsamen Lernen mit dem Förderschwerpunkt Geistige Entwicklung sonderpädagogisch "
         "gefördert und im zieldifferenten Bildungsgang Geistige Entwicklung unterrichtet."},
        {"GH", "",
         "Tom wurde im Gemeinsamen Lernen mit dem Förderschwerpunkt Hören und Kommunikation "
         "sonderpädagogisch gefördert und im Bildungsgang Grundschule unterrichtet."},
        {"KB", "",
         "Tom wurde im Gemeinsamen Lernen mit dem Förderschwerpunkt Körperliche und motorische Entwicklung "
         "sonderpädagogisch gefördert und im Bildungsgang Grundschule unterrichtet."},
        {"XX", "", ""},
    };
    for (const auto &f : foerder)
        EXPECT_EQ(gszeugnis::FoerderSatz(F, QString::fromLatin1(f.k1), QString::fromLatin1(f.k2)),
                  QString::fromUtf8(f.erwartet))
            << f.k1;

    // The first argument picks the form of the name: 0 is first name and surname, 1 is surname,
    // comma, first name, 2 is the surname alone. An unknown form such as 7 leaves the name empty
    // but keeps the comma and the title. The last argument is the sex code: "3" gives
    // Klassenlehrer, "4" and an empty code give Klassenlehrerin.
    EXPECT_EQ(gszeugnis::KlassenlehrerText(0, "Karl", "Klein", "3"),
              QStringLiteral("Karl Klein, Klassenlehrer"));
    EXPECT_EQ(gszeugnis::KlassenlehrerText(1, "Frieda", "Fröhlich", "4"),
              QStringLiteral("Fröhlich, Frieda, Klassenlehrerin"));
    EXPECT_EQ(gszeugnis::KlassenlehrerText(2, "Karl", "Klein", "3"), QStringLiteral("Klein, Klassenlehrer"));
    EXPECT_EQ(gszeugnis::KlassenlehrerText(7, "Karl", "Klein", "3"), QStringLiteral(", Klassenlehrer"));
    EXPECT_EQ(gszeugnis::KlassenlehrerText(2, {}, {}, {}), QStringLiteral(", Klassenlehrerin"))
        << "no teacher";

    // In the two combined values the second school form carries "(eingeschränkt)". The comparison
    // respects case: "gy" is not "Gy" and gives an empty text, just as "Ohne" does.
    const std::pair<const char *, const char *> empf[] = {
        {"H", "der Hauptschule und der Gesamtschule"},
        {"R", "der Realschule und der Gesamtschule"},
        {"Gy", "des Gymnasiums und der Gesamtschule"},
        {"H/R", "der Hauptschule und der Realschule (eingeschränkt) und der Gesamtschule"},
        {"R/Gy", "der Realschule und des Gymnasiums (eingeschränkt) und der Gesamtschule"},
        {"Ohne", ""},
        {"gy", ""}};
    for (const auto &[e, t] : empf)
        EXPECT_EQ(gszeugnis::Schulformempfehlung(QString::fromLatin1(e)), QString::fromUtf8(t)) << e;

    // "E2" gets the school year without a half-year, "03" and "04" get it with one. The second
    // year is cut to two digits with a leading zero, so 2099 becomes "2099/00".
    EXPECT_EQ(gszeugnis::SchuljahrText("E2", 2024, 1), QStringLiteral("2024/25"));
    EXPECT_EQ(gszeugnis::SchuljahrText("03", 2024, 1), QStringLiteral("2024/25 1. Halbjahr"));
    EXPECT_EQ(gszeugnis::SchuljahrText("04", 2099, 2), QStringLiteral("2099/00 2. Halbjahr"));
    // The levels E1 to E3 and 03 to 04 give the digit in their name, so E3 and 03 both stand for
    // the third year. A level outside this range, here 05, falls back to 1.
    const std::pair<const char *, int> jahre[] = {{"E1", 1}, {"E2", 2}, {"E3", 3},
                                                  {"03", 3}, {"04", 4}, {"05", 1}};
    for (const auto &[a, n] : jahre)
        EXPECT_EQ(gszeugnis::SchulbesuchsJahr(QString::fromLatin1(a)), n) << a;
}

// ---- the merge of a template with records

TEST(GSZeugnisMischen, EinfacheUndKomplexeFelderJeDatensatzEinAbschnitt)
{
    if (!pythonHat("docx"))
        GTEST_SKIP() << "python3-docx fehlt";
    QTemporaryDir dir;
    const QString vorlage = dir.filePath(QStringLiteral("v.docx"));
    QFile f(vorlage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ovrak::demo::gsZeugnisVorlage());
    // Closing writes the buffered bytes to disk; the template is loaded by its path right
    // afterwards and would otherwise be incomplete.
    f.close();
    office::TSerienbriefVorlage v;
    ASSERT_TRUE(v.Laden(vorlage)) << v.Fehler().toStdString();
    EXPECT_TRUE(v.Feldnamen().contains(QStringLiteral("Versetzungstext"))) << "complex field";
    EXPECT_TRUE(v.Feldnamen().contains(QStringLiteral("Vorname"))) << "simple field";

    office::TSerienbriefDaten d;
    // The values of a record belong to these names by position. "NAME" is written in capitals on
    // purpose: the production tests fill the same template with a column called "Name", so the
    // merge has to match field names without regard to case.
    d.Felder = QStringList{"NAME", "Vorname", "Versetzungstext", "ZeugnisBemerkung"};
    // The first record holds characters that XML must escape and a CR LF that has to end up as a
    // single line break in the document. The second has an empty value, which must clear the
    // placeholder instead of leaving its text.
    d.Datensaetze = {{"Ähm & <Co>", "Ann", "Ann wird versetzt.", "Zeile 1\r\nZeile 2"},
                     {"Beck", "Ben", "", "-keine-"},
                     {"Cole", "Cem", "x", ""}};
    const QString ziel = dir.filePath(QStringLiteral("aus.docx"));
    ASSERT_TRUE(v.Erzeugen(d, ziel)) << v.Fehler().toStdString();
    // Klasse is a field of the template without a column in the data. The merge still succeeds and
    // reports the name, which the production turns into its note about fields without data.
    EXPECT_TRUE(v.UnbekannteFelder().contains(QStringLiteral("Klasse")));

    const QJsonArray a = abschnitte(ziel);
    ASSERT_EQ(a.size(), 3);
    EXPECT_TRUE(abschnittText(a, 0).contains(QStringLiteral("für Ann Ähm & <Co>, geboren am")));
    EXPECT_TRUE(abschnittText(a, 0).contains(QStringLiteral("Versetzung: Ann wird versetzt.")));
    EXPECT_TRUE(abschnittText(a, 0).contains(QStringLiteral("Bemerkungen: Zeile 1\nZeile 2")))
        << "line break kept";
    EXPECT_TRUE(abschnittText(a, 1).contains(QStringLiteral("für Ben Beck")));
    EXPECT_FALSE(abschnittText(a, 1).contains(QStringLiteral("«")))
        << "no field result of the template is left";

    // The failing calls write to names of their own (ziel with "2" and "3" appended), so the
    // document made above cannot be mistaken for their output. The first call also shows that the
    // error text may be left out by the caller.
    EXPECT_FALSE(office::SerienbriefErzeugen(dir.filePath(QStringLiteral("fehlt.docx")), d, ziel + "2"));
    QFile kaputt(dir.filePath(QStringLiteral("kein.docx")));
    ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
    kaputt.write("kein zip");
    kaputt.close();
    QString fehler;
    EXPECT_FALSE(office::SerienbriefErzeugen(kaputt.fileName(), d, ziel + "3", &fehler));
    EXPECT_FALSE(fehler.isEmpty());
    // A template that cannot be read must not leave a half-written document behind.
    EXPECT_FALSE(QFile::exists(ziel + "3"));
}

// ---- production on a school database

class GSZeugnisProduktionTest : public testing::TestWithParam<dbtest::Backend>
{
protected:
    // The databases are kept from one test to the next and are given back after the last test of
    // the suite. Until then m_db points to an object that this class does not own.
    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }

    // Gives each test the same rows and its own template and output folder. A fatal failure or a
    // skip in here keeps the test body from running, so the tests can use m_db without checking
    // it.
    void SetUp() override
    {
        QString skip, error;
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        // A filled skip text means that this kind of database is not available here, and the test
        // is skipped. Without it the failure is a real one and the error text is shown.
        if (!m_db) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        if (!pythonHat("docx") || !pythonHat("openpyxl"))
            GTEST_SKIP() << "python3-docx oder python3-openpyxl fehlt";
        db::Connection &c = m_db->conn;
        // The database still holds the rows of the previous test. Without emptying the tables the
        // fixed IDs below would collide. A table that a new statement fills has to be added to
        // this list.
        for (const char *t :
             {"EigeneSchule", "EigeneSchule_Jahrgaenge", "Klassen", "KlassenLehrer", "K_Lehrer",
              "K_Foerderschwerpunkt", "K_Religion", "EigeneSchule_Faecher", "Schueler",
              "SchuelerLernabschnittsdaten", "SchuelerLeistungsdaten", "SchuelerLD_PSFachBem", "K_Ort"})
            ASSERT_TRUE(c.execute(QStringLiteral("delete from %1").arg(QLatin1String(t))))
                << c.lastErrorText().toStdString();
        // Each student covers a case. Adler has two grades in one subject and no follow-up class,
        // Berg has a Zusatz and two special-needs keys, Cramer has no section row, Dahl has sex
        // code 5 and a class without a teacher, and Ende has Status 8 and must not appear. Levels
        // 6 and 7 share the ASDJahrgang E3, which makes "E3" ambiguous. Class 4a exists but has no
        // students.
        const char *sql[] = {
            "insert into EigeneSchule (ID, SchulNr, Bezeichnung1, Bezeichnung2, Ort, PLZ, Strasse, "
            "Schuljahr, "
            "SchuljahrAbschnitt, Schuljahresabschnitts_ID, SchulformKrz) values (1, '123456', 'GS am Test', "
            "'Zweig', "
            "'Kelvstadt', '12345', 'Schulweg 1', 2024, 1, 7, 'G')",
            "insert into EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang) values (1, 'E1', 'E1'), (3, "
            "'03', '03'), "
            "(4, '04', '04'), (6, 'E3a', 'E3'), (7, 'E3b', 'E3')",
            "insert into Klassen (ID, Klasse, Jahrgang_ID, Schuljahresabschnitts_ID, FKlasse) values "
            "(1, '3/4', 3, 7, '4a'), (2, '4a', 4, 7, null), (3, '3b', 3, 7, null)",
            "insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname, Geschlecht, Anrede) values "
            "(1, 'KL', 'Klein', 'Karl', '3', 'Herr'), (2, 'FR', 'Fröhlich', 'Frieda', '4', 'Frau')",
            "insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (1, 1, 1), (2, 2, 1)",
            "insert into K_Foerderschwerpunkt (ID, StatistikKrz) values (1, 'LB'), (2, 'SB')",
            "insert into K_Religion (ID, Bezeichnung, ZeugnisBezeichnung) values (1, 'ev', 'Evangelische "
            "Religionslehre')",
            "insert into EigeneSchule_Faecher (ID, FachKrz, ZeugnisBez) values (1, 'D', 'Deutsch'), (2, "
            "'Ku', 'Kunst klein'), "
            "(3, 'Religion ev', 'Ev. Religion'), (4, 'M', 'Mathematik')",
            "insert into Schueler (ID, Name, Vorname, Zusatz, Geschlecht, Klasse, Jahrgang_ID, Status, "
            "Geloescht, "
            "AktSchuljahr, AktAbschnitt, Religion_ID, Uebergangsempfehlung_JG5, Strasse, Geburtsort, "
            "Geburtsdatum, "
            "Foerderschwerpunkt_ID, Foerderschwerpunkt2_ID) values "
            "(10, 'Adler', 'Anna', null, '4', '3/4', 3, 2, '-', 2024, 1, 1, 'Ge', 'Weg; 1', 'Ort \"Zitat\"', "
            "'2016-05-04', null, null), "
            "(11, 'Berg', 'Bernd', 'Benni', '3', '3/4', 3, 2, '-', 2024, 1, null, 'R/Gy', null, null, null, "
            "1, 2), "
            "(12, 'Cramer', 'Cara', null, '4', '3/4', 3, 2, '-', 2024, 1, null, null, null, null, null, "
            "null, null), "
            "(13, 'Dahl', 'Dora', null, '5', '3b', 3, 2, '-', 2024, 1, null, null, null, null, null, null, "
            "null), "
            "(14, 'Ende', 'Emil', null, '3', '3/4', 3, 8, '-', 2024, 1, null, null, null, null, null, null, "
            "null)",
            "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Jahr, Abschnitt, WechselNr, Klasse, "
            "Jahrgang_ID, "
            "VersetzungKrz, Folgeklasse, KlassenLehrer, SumFehlStd, SumFehlStdU, ZeugnisBem, Konferenzdatum, "
            "ZeugnisDatum) values "
            "(100, 10, 2024, 1, 0, '3/4', 3, 'N', null, 'KL', 5, null, null, '2025-01-20', '2025-01-24'), "
            "(101, 11, 2024, 1, 0, '3/4', 3, 'V', '4a', 'FR', null, null, 'Bem', null, null), "
            "(103, 13, 2024, 1, 0, '3b', 3, null, null, null, 0, 0, null, null, null)",
            // the place kept as Ort_ID only, as the program keeps it
            "insert into K_Ort (ID, PLZ, Bezeichnung) values (5, '12345', 'Kelvstadt-Nord')",
            "update Schueler set Ort_ID=5, PLZ='12345' where ID=10",
            "insert into SchuelerLD_PSFachBem (ID, Abschnitt_ID, ASV, LELS, ESF) values "
            "(1, 100, 'a\"s\"v', 'Zeile1\r\nZeile2', 'esf')",
            "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, NotenKrz, Lernentw, AufZeugnis) "
            "values "
            "(1000, 100, 1, '2', 'liest gut', '+'), (1001, 100, 2, '1-', null, '+'), (1002, 100, 3, null, "
            "null, '+'), "
            "(1003, 100, 1, '3', null, '+'), (1004, 100, 4, '1', null, '-'), (1010, 101, 4, '4', null, '+')",
        };
        // The order matters where a statement builds on an earlier one: the update that sets
        // Ort_ID needs student 10 to be there. On failure the statement is printed along with the
        // database's message.
        for (const char *s : sql)
            ASSERT_TRUE(c.execute(QString::fromUtf8(s))) << c.lastErrorText().toStdString() << "\n" << s;
        // This is the name that zeile() falls back to when a test gives no template of its own.
        QFile v(m_dir.filePath(QStringLiteral("Vorlage.docx")));
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write(ovrak::demo::gsZeugnisVorlage());
        v.close();
        m_aus = m_dir.filePath(QStringLiteral("aus"));
        QDir().mkpath(m_aus);
    }

    // Returns a production that is ready to run, with the school's data read. Format 0 writes a
    // workbook and 2 a text file as the control file of the merge. SchuleLesen is checked with
    // EXPECT because the ASSERT macros return without a value and do not compile in a function
    // that returns one.
    TGSZeugnisProduktion produktion(int format)
    {
        TGSZeugnisProduktion p(m_db->conn);
        EXPECT_TRUE(p.SchuleLesen());
        // Set by hand with a single entry. The text route therefore finds a wording for Adler's
        // "N", while Berg's "V" has none and its VersetzungText stays empty.
        p.VersVermerke = {{QStringLiteral("N"), QStringLiteral("nicht versetzt")}};
        p.Einstellungen.Verzeichnis = m_aus;
        p.Einstellungen.Format = format;
        p.Einstellungen.FormatKL = 1;
        p.Einstellungen.Schulleiter = QStringLiteral("Dr. Rektor");
        return p;
    }

    // Builds an assignment row; an empty class or level means no restriction. An empty template
    // argument is replaced by Vorlage.docx, so a row without a template has to be made by clearing
    // ZeugnisDatei afterwards.
    TGSZeugnisZuordnung zeile(const char *klasse, const char *jahrgang, const QString &vorlage = {})
    {
        TGSZeugnisZuordnung z;
        z.Klasse = QString::fromUtf8(klasse);
        z.Jahrgang = QString::fromLatin1(jahrgang);
        // stored the way the Windows clients keep paths
        z.ZeugnisDatei = QString(vorlage.isEmpty() ? m_dir.filePath(QStringLiteral("Vorlage.docx")) : vorlage)
                             .replace(u'/', u'\\');
        return z;
    }

    // The demo template holds the fields of both control files side by side; each route names the
    // ones its file lacks.
    static QString ohneDaten(int format)
    {
        // For the text file the list names fields that come from the workbook's columns, for the
        // workbook those that come from the text file's. A new field in the demo template or a new
        // column in either control file changes these lists, and with them the expected protocol
        // of several tests. The names have to stand in the order in which the production reports
        // them.
        const char *felder = format == 2 ? "«SchulName1», «Schuljahr», «D_Note», «M_Note», «SU_Note», "
                                           "«Arbeits_Sozialverhalten», «ZeugnisBemerkung», «Versetzungstext», "
                                           "«SchulformempFehlung», "
                                           "«WiederBeginn_Unterricht», «FehlStunden_gesamt», "
                                           "«FehlStunden_UnEntschuldigt», «Schulleitung», «KlassenLehrerIn»"
                                         : "«GeschlechtText», «Religion», «VersetzungText», «ÜbergangsempFehlung_5», "
                                           "«WiederBeginn», "
                                           "«Schulleiter», «KlassenLehrer», «TextKlassenLehrerIn»";
        return QStringLiteral("Zeugnis-Vorlage \"Vorlage.docx\": für die Seriendruckfelder %1 enthält die "
                              "Steuerdatei keine Daten; sie bleiben in allen Zeugnissen leer")
            .arg(QString::fromUtf8(felder));
    }

    dbtest::TestDatabase *m_db = nullptr;
    // A new fixture object is made for each test, so the folder starts empty and goes away with
    // the object. A test that needs files of an earlier run has to produce them itself.
    QTemporaryDir m_dir;
    QString m_aus;
};

TEST_P(GSZeugnisProduktionTest, ArbeitsmappeUndDokument)
{
    TGSZeugnisProduktion p = produktion(0);
    p.Erzeugen({zeile("3/4", "03")});
    // The slash of class "3/4" cannot stand in a file name and becomes an underscore. Level,
    // school year and section follow: 3_4-03-2024-1.
    const QString doc = m_aus + QStringLiteral("/3_4-03-2024-1.docx");
    ASSERT_EQ(p.Ausgabedateien, QStringList{doc}) << p.Protokoll.join(u'\n').toStdString();
    // Cramer is reported because she is an active student of the class without a section row. Ende
    // is in the same class but has Status 8, so he is not even mentioned.
    EXPECT_EQ(p.Protokoll,
              (QStringList{QStringLiteral("Cramer, Cara (Schüler-ID 12): kein Lernabschnitt 2024/1 gefunden, kein Zeugnis erstellt"),
                           ohneDaten(0)}))
        << "the student without a section row is left out and named, fields without data are named";

    // Reads each cell with its value and its data type. The type is needed because a number and a
    // text with the same digits would look alike once the values are compared as text.
    const QString mappe = python(QStringLiteral(R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['Sheet1']
rows = [[(c.value, c.data_type) for c in r] for r in ws.iter_rows()]
print(json.dumps({'sheets': wb.sheetnames, 'rows': rows}))
)"),
                                 {m_aus + QStringLiteral("/Zeugnis_3_4_03.xlsx")});
    const QJsonObject wb = QJsonDocument::fromJson(mappe.toUtf8()).object();
    EXPECT_EQ(wb.value("sheets").toArray(), QJsonArray{"Sheet1"});
    const QJsonArray rows = wb.value("rows").toArray();
    ASSERT_EQ(rows.size(), 3) << "header, Adler, Berg";
    // Each cell is a pair of value and type. An empty cell arrives as null and gives an empty
    // text.
    auto zelle = [&](int r, int c) { return rows.at(r).toArray().at(c).toArray().at(0).toString(); };
    // Finds a column by its heading, so that the checks below do not depend on positions. A
    // heading that does not exist gives -1, for which zelle returns an empty text.
    auto kopf = [&](const QString &name) {
        const QJsonArray h = rows.at(0).toArray();
        for (int c = 0; c < h.size(); ++c)
            if (h.at(c).toArray().at(0).toString() == name)
                return c;
        return -1;
    };
    // Text cells keep a value as it was written; as a number the level "03" would lose its leading
    // zero. Empty cells have no value and are left out of the check.
    for (int r = 0; r < rows.size(); ++r)
        for (const QJsonValue &c : rows.at(r).toArray()) {
            if (!c.toArray().at(0).isNull()) {
                EXPECT_EQ(c.toArray().at(1).toString(), QStringLiteral("s"))
                    << "every cell is text, row " << r;
            }
        }
    EXPECT_EQ(kopf("Name"), 0);
    EXPECT_EQ(kopf("Lern_Leistungsentwicklung"), 30);
    EXPECT_EQ(kopf("KR_Bezeichnung"), 31);
    // The fixed columns take 0 to 30, and each subject takes three columns from 31 on. KU is
    // subject 11 counted from 0, so its name is in column 64 and its grade in 65. The first
    // subject outside the standard list has number 13 and its grade in column 71.
    EXPECT_EQ(kopf("KU_Note"), 31 + 3 * 11 + 1) << "Ku is the standard subject KU";
    EXPECT_EQ(kopf("Religion_ev_Note"), 31 + 3 * 13 + 1) << "blanks become underscores";
    EXPECT_EQ(zelle(1, 0), QStringLiteral("Adler"));
    // Adler has a 2 and then a 3 in subject D, stored under the IDs 1000 and 1003, and the 3
    // counts. The tendency of a grade is dropped in the wording: the "1-" in Ku becomes "sehr
    // gut".
    EXPECT_EQ(zelle(1, kopf("D_Note")), QStringLiteral("befriedigend")) << "the later grade wins";
    EXPECT_EQ(zelle(1, kopf("KU_Note")), QStringLiteral("sehr gut"));
    EXPECT_EQ(zelle(1, kopf("KU_Bezeichnung")), QStringLiteral("Kunst")) << "the standard name";
    // Subject 3 is marked for the certificate but has no grade, which gives a line of 20 dashes.
    // Subject M has a grade but AufZeugnis is "-", so its cell stays empty.
    EXPECT_EQ(zelle(1, kopf("Religion_ev_Note")), QString(20, u'-'));
    EXPECT_EQ(zelle(1, kopf("M_Note")), QString()) << "not on the certificate";
    EXPECT_EQ(zelle(1, kopf("Geschlecht")), QStringLiteral("weiblich"));
    EXPECT_EQ(zelle(1, kopf("Schuljahr")), QStringLiteral("2024/25 1. Halbjahr"));
    // The two blanks before "teil" are expected: Adler's section row has no Folgeklasse, and this
    // route does not fall back to the follow-up class 4a that is stored with the class.
    EXPECT_EQ(zelle(1, kopf("Versetzungstext")),
              QStringLiteral(
                  "Anna wird nicht versetzt und nimmt ab dem 01.08.2025 am Unterricht der Klasse  teil."));
    EXPECT_EQ(zelle(1, kopf("KlassenLehrerIn")), QStringLiteral("Klein, Karl, Klassenlehrer"));
    // A student without remark and without special-needs sentence gets "-keine-" rather than an
    // empty field. Hours of absence that are null in the database become "0" in the same way.
    EXPECT_EQ(zelle(1, kopf("ZeugnisBemerkung")), QStringLiteral("-keine-"));
    EXPECT_EQ(zelle(1, kopf("Konferenzdatum")), QStringLiteral("20.01.2025"));
    EXPECT_EQ(zelle(1, kopf("FehlStunden_UnEntschuldigt")), QStringLiteral("0"));
    EXPECT_EQ(zelle(1, kopf("SchulName1")), QStringLiteral("GS am Test"));
    EXPECT_EQ(zelle(2, 1), QStringLiteral("Benni")) << "Zusatz";
    // Compared as std::string so that a failure prints readable text with the line break.
    EXPECT_EQ(zelle(2, kopf("ZeugnisBemerkung")).toStdString(),
              QStringLiteral(
                  "Benni wurde im Gemeinsamen Lernen mit den Förderschwerpunkten Lernen und Sprache "
                  "sonderpädagogisch gefördert und im zieldifferenten Bildungsgang Lernen unterrichtet.\nBem")
                  .toStdString())
        << "the sentence, a line break and the remark";
    EXPECT_EQ(zelle(2, kopf("SchulformempFehlung")),
              QStringLiteral("der Realschule und des Gymnasiums (eingeschränkt) und der Gesamtschule"));

    // Every cell of the three rows, written from the workbook layout: 31 fixed columns, then a
    // block of name, grade and remark per subject (the 13 standard subjects, then the others in
    // order of first appearance).
    const QStringList fest = {
        "Name", "Vorname", "Geburtsdatum", "Geschlecht", "Klasse", "Jahrgang", "SchulbesuchsJahre", "Schuljahr",
        "HalbJahr", "FehlStunden_gesamt", "FehlStunden_UnEntschuldigt", "Versetzungstext", "VersetzungKrz",
        "KlassenLehrerIn", "Schulleitung", "SchulNr", "SchulName1", "SchulName2", "SchulName3", "SchulPLZ",
        "SchulOrt", "SchulStrasse", "Konferenzdatum", "ZeugnisDatum", "WiederBeginn_Unterricht", "ElternsprechTag",
        "SchulformempFehlung", "Begruendung_SchulformempFehlung", "ZeugnisBemerkung", "Arbeits_Sozialverhalten",
        "Lern_Leistungsentwicklung"};
    QStringList kopfZeile = fest;
    for (const char *f : {"KR", "ER", "D", "SG", "LE", "RS", "E", "SU", "M", "SP", "MU", "KU", "FU", "Religion_ev"})
        for (const char *t : {"_Bezeichnung", "_Note", "_Bemerkung"})
            kopfZeile << QString::fromUtf8(f) + QString::fromUtf8(t);
    // Fills name and grade of one subject and leaves the third column, the remark, empty. It
    // writes by index, so the list must already have its full length: subject 8 goes to places 55
    // and 56.
    const auto block = [](QStringList &z, int fach, const QString &name, const QString &note) {
        z[31 + 3 * fach] = name;
        z[32 + 3 * fach] = note;
    };
    QStringList adler = {"Adler", "Anna", "04.05.2016", "weiblich", "3/4", "03", "3", "2024/25 1. Halbjahr", "1", "5",
                         "0",
                         "Anna wird nicht versetzt und nimmt ab dem 01.08.2025 am Unterricht der Klasse  teil.",
                         "N", "Klein, Karl, Klassenlehrer", "Dr. Rektor", "123456", "GS am Test", "Zweig", "",
                         "12345", "Kelvstadt", "Schulweg 1", "20.01.2025", "24.01.2025", "", "", "", "esf",
                         "-keine-", "a\"s\"v", "Zeile1\nZeile2"};
    // The teacher comes from the section row, which names FR, although class 3/4 is led by KL. The
    // text route takes the teacher of the class instead and expects Klein for the same student.
    // Likewise this route puts the Zusatz "Benni" in place of the first name "Bernd".
    QStringList berg = {"Berg", "Benni", "", "männlich", "3/4", "03", "3", "2024/25 1. Halbjahr", "1", "0", "0",
                        "Benni wird zum 01.08.2025 in die Klasse 4a versetzt.", "V",
                        "Fröhlich, Frieda, Klassenlehrerin", "Dr. Rektor", "123456", "GS am Test", "Zweig", "",
                        "12345", "Kelvstadt", "Schulweg 1", "", "", "", "",
                        "der Realschule und des Gymnasiums (eingeschränkt) und der Gesamtschule", "",
                        "Benni wurde im Gemeinsamen Lernen mit den Förderschwerpunkten Lernen und Sprache "
                        "sonderpädagogisch gefördert und im zieldifferenten Bildungsgang Lernen unterrichtet.\nBem",
                        "", ""};
    // Has to run before block() is used. The 31 fixed columns and 14 subjects with three columns
    // each make 73 columns; the lists above end at the fixed part.
    for (QStringList *z : {&adler, &berg})
        while (z->size() < kopfZeile.size())
            *z << QString();
    block(adler, 2, "Deutsch", "befriedigend"); // the later of two grades, its empty remark too
    block(adler, 11, "Kunst", "sehr gut");      // Ku is the standard subject with its name
    block(adler, 13, "Ev. Religion", QString(20, u'-'));
    block(berg, 8, "Mathematik", "ausreichend");
    // Turns a row into plain texts and fills it up to the width of the heading, so a row that ends
    // early still compares equal. A row that is too long is not cut and makes the comparison fail.
    const auto zeileAlsText = [&](int r) {
        QStringList z;
        for (const QJsonValue &c : rows.at(r).toArray())
            z << c.toArray().at(0).toString();
        while (z.size() < kopfZeile.size())
            z << QString();
        return z;
    };
    EXPECT_EQ(zeileAlsText(0), kopfZeile);
    EXPECT_EQ(zeileAlsText(1), adler);
    EXPECT_EQ(zeileAlsText(2), berg);

    // Checks the second half of the route: the merged document has to contain what the workbook
    // holds, in the same order of students.
    const QJsonArray a = abschnitte(doc);
    ASSERT_EQ(a.size(), 2) << "one section per student";
    EXPECT_TRUE(abschnittText(a, 0).contains(QStringLiteral("für Anna Adler, geboren am 04.05.2016")));
    EXPECT_TRUE(abschnittText(a, 0).contains(QStringLiteral("Deutsch: befriedigend")));
    EXPECT_TRUE(abschnittText(a, 1).contains(
        QStringLiteral("Versetzung: Benni wird zum 01.08.2025 in die Klasse 4a versetzt.")));
    EXPECT_TRUE(abschnittText(a, 1).contains(QStringLiteral("Mathematik: ausreichend")));
    EXPECT_TRUE(abschnittText(a, 1).contains(QStringLiteral("unterrichtet.\nBem")))
        << "line break kept in the document";
}

TEST_P(GSZeugnisProduktionTest, Textdatei)
{
    TGSZeugnisProduktion p = produktion(2);
    // The semicolon is the separator of the file, so this setting tests that a value from the
    // dialog is quoted just like the values from the database.
    p.Einstellungen.WiederBeginn = QStringLiteral("Mo; 8 Uhr");
    // The second row has no level. Its file name then contains "Alle Jahrgänge", and the class 3b
    // brings in the student with the unusual sex code and no teacher.
    p.Erzeugen({zeile("3/4", "03"), zeile("3b", "")});
    ASSERT_EQ(p.Ausgabedateien.size(), 2) << p.Protokoll.join(u'\n').toStdString();
    // Cramer is not reported here, because this route starts from the section rows and does not
    // see a student without one. The note about fields without data appears once for each of the
    // two assignment rows.
    EXPECT_EQ(p.Protokoll, (QStringList{ohneDaten(2), ohneDaten(2)})) << p.Protokoll.join(u'\n').toStdString();

    // The byte-order mark and the final CR LF are checked on the raw bytes, since the csv module
    // hides both. The file is opened with newline='' so that line breaks inside quoted fields
    // reach the parser unchanged.
    const QString csv = python(QStringLiteral(R"(
import sys, csv, json
out = []
for fn in sys.argv[1:]:
    raw = open(fn, 'rb').read()
    assert raw.startswith(b'\xef\xbb\xbf') and raw.endswith(b'\r\n')
    out.append(list(csv.reader(open(fn, encoding='utf-8-sig', newline=''), delimiter=';')))
print(json.dumps(out))
)"),
                               {m_aus + QStringLiteral("/Zeugnis_3_4_03.txt"),
                                m_aus + QStringLiteral("/Zeugnis_3b_Alle Jahrgänge.txt")});
    const QJsonArray dateien = QJsonDocument::fromJson(csv.toUtf8()).array();
    ASSERT_EQ(dateien.size(), 2);
    // Taken from the production itself so that feld can look up columns by name. The expected rows
    // further down spell out the values by position, so a moved column is still noticed there.
    const QStringList kopf = TGSZeugnisProduktion::TextdateiKopf();
    ASSERT_EQ(kopf.size(), 35);
    auto feld = [&](int datei, int zeile, const char *name) {
        return dateien.at(datei)
            .toArray()
            .at(zeile)
            .toArray()
            .at(kopf.indexOf(QString::fromUtf8(name)))
            .toString();
    };
    const QJsonArray erste = dateien.at(0).toArray();
    ASSERT_EQ(erste.size(), 3) << "header, Adler, Berg (Cramer has no section row)";
    for (const QJsonValue &z : erste)
        EXPECT_EQ(z.toArray().size(), 35);
    EXPECT_EQ(feld(0, 1, "Straße"), QStringLiteral("Weg; 1")) << "a semicolon stays in its field";
    EXPECT_EQ(feld(0, 1, "Geburtsort"), QStringLiteral("Ort \"Zitat\"")) << "inner quotes doubled";
    EXPECT_EQ(feld(0, 1, "Geburtsdatum"), QStringLiteral("04.05.2016"));
    EXPECT_EQ(feld(0, 1, "OrtsName"), QStringLiteral("Kelvstadt-Nord")) << "the place named by Ort_ID";
    EXPECT_EQ(feld(0, 2, "OrtsName"), QString());
    EXPECT_EQ(feld(0, 1, "Jahrgang"), QStringLiteral("03"));
    // School year and section are written one after the other: 2024 and 1 give 20241.
    EXPECT_EQ(feld(0, 1, "AktSemesterNr"), QStringLiteral("20241"));
    EXPECT_EQ(feld(0, 1, "VersetzungText"), QStringLiteral("nicht versetzt"));
    // Class 3/4 has the follow-up class 4a, and 4a belongs to level 04. Both students therefore
    // get 04, although Adler's own section row names no follow-up class.
    EXPECT_EQ(feld(0, 1, "FolgeJahrgang"), QStringLiteral("04")) << "from the class's follow-up class";
    EXPECT_EQ(feld(0, 1, "KlassenLehrer"), QStringLiteral("Klein"));
    EXPECT_EQ(feld(0, 1, "TextKlassenLehrerIn"), QStringLiteral("KlassenLehrer"));
    EXPECT_EQ(feld(0, 1, "Religion"), QStringLiteral("Evangelische Religionslehre"));
    EXPECT_EQ(feld(0, 1, "ÜbergangsempFehlung_5"), QStringLiteral("Ge")) << "unmapped value unchanged";
    EXPECT_EQ(feld(0, 1, "WiederBeginn"), QStringLiteral("Mo; 8 Uhr"));
    EXPECT_EQ(feld(0, 1, "IDNr"), QStringLiteral("10"));
    EXPECT_EQ(feld(0, 1, "SchulNr"), QStringLiteral("123456"));
    // This route has a shorter wording of its own for "R/Gy" than the workbook, without the
    // Gesamtschule. A value without a wording, such as Adler's "Ge", is passed on as it is stored.
    EXPECT_EQ(feld(0, 2, "ÜbergangsempFehlung_5"),
              QStringLiteral("der Realschule / des Gymnasium (eingeschränkt)"));
    EXPECT_EQ(feld(0, 2, "FolgeJahrgang"), QStringLiteral("04"));
    EXPECT_EQ(feld(1, 1, "GeschlechtText"), QString()) << "sex code 5";
    EXPECT_EQ(feld(1, 1, "Jahrgang"), QString()) << "row without grade level";
    for (const char *f : {"KlassenLehrer", "KlassenLehrerVorname", "LehrerAnrede", "TextKlassenLehrerIn"})
        EXPECT_EQ(feld(1, 1, f), QString()) << "class without teacher: " << f;

    // Every field of every line, written from the field table.
    const auto alsText = [&](int datei, int zeile) {
        QStringList z;
        for (const QJsonValue &v : dateien.at(datei).toArray().at(zeile).toArray())
            z << v.toString();
        return z;
    };
    EXPECT_EQ(alsText(0, 0), kopf);
    EXPECT_EQ(alsText(0, 1),
              (QStringList{"Adler", "", "Anna", "04.05.2016", "Ort \"Zitat\"", "4", "weiblich", "3/4", "03", "",
                           "20241", "N", "nicht versetzt", "20.01.2025", "24.01.2025", "Mo; 8 Uhr", "Kelvstadt", "",
                           "04", "Klein", "Karl", "Herr", "KlassenLehrer", "Weg; 1", "12345", "Kelvstadt-Nord", "", "",
                           "Evangelische Religionslehre", "", "", "10", "Dr. Rektor", "Ge", "123456"}));
    // Zusatz and Vorname have a column each in this file, so "Benni" and "Bernd" both appear. The
    // follow-up class 4a is the one of the section row; Adler's line has an empty field there.
    EXPECT_EQ(alsText(0, 2),
              (QStringList{"Berg", "Benni", "Bernd", "", "", "3", "männlich", "3/4", "03", "", "20241", "V", "", "",
                           "", "Mo; 8 Uhr", "Kelvstadt", "4a", "04", "Klein", "Karl", "Herr", "KlassenLehrer", "",
                           "", "", "", "", "", "", "", "11", "Dr. Rektor",
                           "der Realschule / des Gymnasium (eingeschränkt)", "123456"}));
    // Plain fields bare, quoted ones in quotes also when empty.
    QFile zweite(m_aus + QStringLiteral("/Zeugnis_3b_Alle Jahrgänge.txt"));
    ASSERT_TRUE(zweite.open(QIODevice::ReadOnly));
    // Compares the raw line, because the csv module removes the quotes and cannot show which
    // fields had them. The sex code 5, the empty field before 20241, 20241 itself and the ID 13
    // are bare. Splitting at "\n" leaves the "\r" at the end of the line.
    EXPECT_EQ(zweite.readAll().split('\n').value(1).toStdString(),
              "\"Dahl\";\"\";\"Dora\";\"\";\"\";5;\"\";\"3b\";\"\";;20241;\"\";\"\";\"\";\"\";\"Mo; 8 Uhr\";"
              "\"Kelvstadt\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";13;"
              "\"Dr. Rektor\";\"\";\"123456\"\r");

    const QJsonArray a = abschnitte(m_aus + QStringLiteral("/3_4-03-2024-1.docx"));
    ASSERT_EQ(a.size(), 2);
    EXPECT_TRUE(abschnittText(a, 0).contains(QStringLiteral("Versetzung: nicht versetzt")));
    EXPECT_TRUE(abschnittText(a, 0).contains(QStringLiteral("Klein KlassenLehrer")));
    // The document uses the Vorname column here, so the same student is called Bernd, whereas the
    // workbook route calls him Benni.
    EXPECT_TRUE(abschnittText(a, 1).contains(QStringLiteral("für Bernd Berg")));
}

TEST_P(GSZeugnisProduktionTest, ZeilenpruefungenUndDateinamen)
{
    // The file exists but is empty. The row must therefore be refused because of its extension,
    // with the message of DocVorlageText, and not because the template was not found.
    QFile doc(m_dir.filePath(QStringLiteral("alt.doc")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    const QString fehlt = m_dir.filePath(QStringLiteral("fehlt.docx"));
    struct Fall
    {
        const char *name;
        TGSZeugnisZuordnung z;
        // The expected messages without the note about fields without data, which the loop adds
        // for the case that produces a document. An .rtm template and a row without template are
        // passed over with no message, the other failing rows give one each.
        QStringList protokoll;
        QString dokument; // empty: none
    } faelle[] = {
        {"alle",
         zeile("", ""),
         {QStringLiteral("Cramer, Cara (Schüler-ID 12): kein Lernabschnitt 2024/1 gefunden, kein Zeugnis erstellt")},
         QStringLiteral("Alle Klassen-Alle Jahrgänge-2024-1.docx")},
        {"rtm", zeile("3/4", "03", QStringLiteral("C:\\Vorlagen\\z.rtm")), {}, {}},
        {"doc",
         zeile("3/4", "03", doc.fileName()),
         {gszeugnis::DocVorlageText(QString(doc.fileName()).replace(u'/', u'\\'))},
         {}},
        {"ohne Vorlage",
         [&] {
             auto z = zeile("3/4", "03");
             // Cleared after the call, because zeile() would replace an empty template argument by
             // Vorlage.docx.
             z.ZeugnisDatei.clear();
             return z;
         }(),
         {},
         {}},
        {"Vorlage fehlt",
         zeile("3/4", "03", fehlt),
         {QStringLiteral("Zeugnis-Vorlage \"%1\" nicht gefunden").arg(QString(fehlt).replace(u'/', u'\\'))},
         {}},
        {"Jahrgang fehlt", zeile("3/4", "Q1"), {QStringLiteral("Jahrgang \"Q1\" nicht gefunden")}, {}},
        {"Jahrgang doppelt", zeile("", "E3"), {QStringLiteral("Jahrgang \"E3\" nicht eindeutig")}, {}},
        {"Klasse fehlt", zeile("9z", ""), {QStringLiteral("Klasse \"9z\" nicht gefunden")}, {}},
        {"keine Schüler",
         zeile("4a", "04"),
         {QStringLiteral("Klasse \"4a\", Jahrgang \"04\": Keine Daten gefunden")},
         {}},
    };
    // Both routes have to check the rows in the same way. The production is created anew for each
    // case, so protocol and file list hold the result of that one row.
    for (int format : {0, 2}) {
        for (const Fall &f : faelle) {
            SCOPED_TRACE(std::string(f.name) + (format ? " text" : " xlsx"));
            TGSZeugnisProduktion p = produktion(format);
            p.Erzeugen({f.z});
            QStringList erwartet = f.protokoll;
            if (QLatin1String(f.name) == QLatin1String("alle")) {
                if (format == 2)
                    erwartet.clear(); // the text route reads the current section rows only
                erwartet << ohneDaten(format);
            }
            EXPECT_EQ(p.Protokoll, erwartet) << p.Protokoll.join(u'\n').toStdString();
            EXPECT_EQ(p.Ausgabedateien,
                      f.dokument.isEmpty() ? QStringList() : QStringList{m_aus + u'/' + f.dokument});
        }
    }
    // The workbook route stops at the first failing row, the text route goes on.
    for (int format : {0, 2}) {
        // Class 9z does not exist and fails first, 3b is valid. The text route still produces the
        // document for 3b, so its second message is the note about fields without data. The
        // workbook route stops and names 3b as not produced.
        TGSZeugnisProduktion p = produktion(format);
        p.Erzeugen({zeile("9z", ""), zeile("3b", "")});
        EXPECT_EQ(p.Ausgabedateien.size(), format == 2 ? 1 : 0) << format;
        EXPECT_EQ(p.Protokoll.value(1), format == 2 ? ohneDaten(2)
                                                    : QStringLiteral("Die Erstellung wurde abgebrochen; nicht "
                                                                     "erzeugt: Klasse \"3b\", Jahrgang \"\""))
            << "the rows left out are named";
    }
    // The overwrite question sees the documents of this run.
    TGSZeugnisProduktion p = produktion(0);
    // Relies on the loop above, which left the document for no class and no level in m_aus. For 4a
    // with 04 no document was made, because that class has no students, so the answer must be
    // false.
    EXPECT_TRUE(p.AusgabeVorhanden({zeile("", "")}));
    EXPECT_FALSE(p.AusgabeVorhanden({zeile("4a", "04")}));
}

// The dialog offscreen: messages and the protocol window answered by the test.
struct DialogAntworten
{
    QStringList meldungen;
    QStringList protokoll;
    // The answer to warnings, which a test may change between two dialogs. Other kinds of messages
    // are answered with OK in any case.
    int antwortWarnung = util::mrOk;
    // Both handlers are global and refer to this object, so it has to be created before the first
    // dialog and must outlive the last one.
    DialogAntworten()
    {
        util::SetMessageDialogHandler([this](const QString &text, int typ, int, int) {
            meldungen << text;
            return typ == util::mtWarning ? antwortWarnung : util::mrOk;
        });
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            // The protocol window is recognised by its class. Its title is put in front of its
            // lines, so the first entry of protokoll is the title. Any modal window that comes
            // this way is accepted.
            if (auto *l = qobject_cast<TFrm_MessageList *>(r.dialog)) {
                protokoll = l->lines();
                protokoll.prepend(l->windowTitle());
            }
            return int(QDialog::Accepted);
        });
    }
    // Removes the handlers, also when an ASSERT leaves the test early. Otherwise a later test
    // would call into a destroyed object.
    ~DialogAntworten()
    {
        util::SetMessageDialogHandler({});
        ui::setModalAnswerer({});
    }
};

TEST_P(GSZeugnisProduktionTest, DialogBeideModi)
{
    DialogAntworten antworten;
    util::IniFile ini;
    // The rows differ in what the dialog has to treat specially: the second has no class and
    // belongs to half-year 2, the third has an .rtm template, which the production passes over.
    const QList<TGSZeugnisZuordnung> gespeichert{zeile("3/4", "03"),
                                                 [&] {
                                                     auto z = zeile("", "");
                                                     z.Halbjahr = 2;
                                                     z.ZeugnisName = QStringLiteral("ohne Klasse");
                                                     return z;
                                                 }(),
                                                 zeile("3b", "", QStringLiteral("C:\\Vorlagen\\liste.rtm"))};
    gszeugnis::ZuordnungenSchreiben(ini, gespeichert);
    int gespeichertZumServer = 0;

    // Assignment mode: every row, sorted by class; OK needs right 33.
    {
        TFrm_ZeugnisZuordnung dlg(m_db->conn, ini);
        dlg.Modus = 'Z';
        // Right 31 is not enough in mode 'Z', while mode 'D' below works with it. The function is
        // asked again at each click, which is why exchanging it further down takes effect without
        // a new FormShow.
        dlg.Darf = [](int r) { return r == 31; };
        dlg.Speichern = [&] {
            ++gespeichertZumServer;
            return true;
        };
        dlg.FormShow();
        const QList<TGSZeugnisZuordnung> zeilen = dlg.Zeilen();
        ASSERT_EQ(zeilen.size(), 3);
        EXPECT_EQ(zeilen.at(0).Klasse, QString()) << "sorted by class";
        EXPECT_TRUE(dlg.Gitter()->isColumnHidden(dlg.Tabelle()->fieldIndex(QStringLiteral("Auswahl"))));
        dlg.OkKnopf()->click();
        EXPECT_EQ(dlg.result(), 0) << "without right 33 the dialog stays";
        EXPECT_EQ(antworten.meldungen.size(), 1);
        dlg.Darf = [](int r) { return r == 33; };
        // a new row without description takes the template's file name
        db::MemTable *t = dlg.Tabelle();
        t->append();
        t->fieldByName(QStringLiteral("Klasse"))->setValue(QStringLiteral("4a"));
        t->fieldByName(QStringLiteral("ZeugnisDatei"))->setValue(QStringLiteral("C:\\Vorlagen\\Neu 4.docx"));
        t->fieldByName(QStringLiteral("Halbjahr"))->setValue(1);
        // Posting ends the edit, so the new row is part of the table when OK saves it.
        ASSERT_TRUE(t->post());
        dlg.OkKnopf()->click();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    }
    // The first click was refused for want of the right and must not have saved anything; the
    // second saved once.
    EXPECT_EQ(gespeichertZumServer, 1);
    QList<TGSZeugnisZuordnung> nachZ = gszeugnis::ZuordnungenLesen(ini);
    ASSERT_EQ(nachZ.size(), 4);
    // The new row is last because the rows are ordered by class: empty, 3/4, 3b, 4a. Its
    // description is the part of the template path after the last backslash.
    EXPECT_EQ(nachZ.at(3).ZeugnisName, QStringLiteral("Neu 4.docx"));
    EXPECT_EQ(nachZ.at(0).ZeugnisName, QStringLiteral("ohne Klasse")) << "a row without class is kept";

    // Production mode in the first half-year: the row of half-year 2 is not shown but kept.
    antworten.meldungen.clear();
    {
        TFrm_ZeugnisZuordnung dlg(m_db->conn, ini);
        dlg.Modus = 'D';
        dlg.Darf = [](int r) { return r == 31; };
        dlg.FormShow();
        ASSERT_EQ(dlg.Zeilen().size(), 3);
        EXPECT_EQ(dlg.OkKnopf()->text(), QStringLiteral("Erzeugen"));
        // With a folder that does not exist the dialog shows one message and stays open, so the
        // same dialog can go on with the right folder. That the message is compared as a whole
        // list also shows that nothing else was asked.
        dlg.Ausgabeverzeichnis()->setText(m_dir.filePath(QStringLiteral("gibtsnicht")));
        dlg.OkKnopf()->click();
        EXPECT_EQ(antworten.meldungen,
                  QStringList{QStringLiteral("FehlEndes oder falsches Ausgabeverzeichnis")});
        EXPECT_EQ(dlg.result(), 0);
        dlg.Ausgabeverzeichnis()->setText(m_aus);
        dlg.FormatAuswahl()->setCurrentIndex(1); // xls: written as xlsx
        db::MemTable *t = dlg.Tabelle();
        // Marks the row of class 3/4 and explicitly unmarks the others, so the run produces a
        // single document, whatever the dialog had selected on opening.
        for (t->first(); !t->eof(); t->next()) {
            t->edit();
            t->fieldByName(QStringLiteral("Auswahl"))
                ->setValue(t->fieldByName(QStringLiteral("Klasse"))->asString() == QLatin1String("3/4")
                               ? QStringLiteral("+")
                               : QStringLiteral("-"));
            t->post();
        }
        dlg.OkKnopf()->click();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        // The labels are read after the run, and the wait text must still be found among them.
        QStringList beschriftungen;
        for (const QLabel *l : dlg.findChildren<QLabel *>())
            beschriftungen << l->text();
        EXPECT_TRUE(beschriftungen.contains(QStringLiteral("Bitte wArten, die Zeugnisse werden erzeugt")));
    }
    ASSERT_FALSE(antworten.protokoll.isEmpty());
    EXPECT_EQ(antworten.protokoll.first(), QStringLiteral("ErsTellungsprotokoll für GrundschulZeugnisse"));
    EXPECT_TRUE(antworten.protokoll.contains(QStringLiteral("AUSGABEDATEIEN")));
    EXPECT_TRUE(antworten.protokoll.contains(m_aus + QStringLiteral("/3_4-03-2024-1.docx")));
    EXPECT_TRUE(QFile::exists(m_aus + QStringLiteral("/Zeugnis_3_4_03.xlsx")));
    const QList<TGSZeugnisZuordnung> nachD = gszeugnis::ZuordnungenLesen(ini);
    EXPECT_EQ(nachD.size(), 4) << "the other half-year's row is stored again";
    // The choice is stored as made: 1 stays 1, although the control file of that run is an .xlsx.
    EXPECT_EQ(gszeugnis::EinstellungenLesen(ini).Format, 1);

    // A second run asks before overwriting; Cancel keeps the dialog open.
    antworten.meldungen.clear();
    // The overwrite question is a warning, so this answer cancels it. The documents of the run
    // before are still in m_aus and trigger the question.
    antworten.antwortWarnung = util::mrCancel;
    {
        TFrm_ZeugnisZuordnung dlg(m_db->conn, ini);
        dlg.Modus = 'D';
        dlg.Darf = [](int) { return true; };
        dlg.FormShow();
        // Leaves the loop right after marking the row of class 3/4. That row's document exists
        // already, so exactly one message, the question, is expected.
        for (db::MemTable *t = dlg.Tabelle(); !t->eof(); t->next())
            if (t->fieldByName(QStringLiteral("Klasse"))->asString() == QLatin1String("3/4")) {
                t->edit();
                t->fieldByName(QStringLiteral("Auswahl"))->setValue(QStringLiteral("+"));
                t->post();
                break;
            }
        dlg.OkKnopf()->click();
        ASSERT_EQ(antworten.meldungen.size(), 1);
        EXPECT_TRUE(antworten.meldungen.first().endsWith(
            QStringLiteral("existieren schon Zeugnisdateien. Diese werden überSchrieben!")));
        EXPECT_EQ(dlg.result(), 0);
    }
}

// tessil-export zeugnisse on the SQLite file: the protocol lists the document; a bad folder is refused.
TEST_P(GSZeugnisProduktionTest, Befehlszeile)
{
    if (GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "the command opens the SQLite file";
    const QString datei = m_db->conn.params().database;
    // Runs the command in the test process and appends its output to aus, which is why the text is
    // cleared between runs. The error text is dropped; the tests look at the exit code.
    auto lauf = [&](const QStringList &args, QString *aus) {
        QString err;
        QTextStream a(aus), e(&err);
        const int rc = ExportProgramm(
            QStringList{QStringLiteral("--db"), datei, QStringLiteral("zeugnisse")} + args, a, e);
        a.flush();
        return rc;
    };
    const QString vorlage = m_dir.filePath(QStringLiteral("Vorlage.docx"));
    QString aus;
    // No level is given, so the file name says "Alle Jahrgänge". The document has two sections,
    // Adler and Berg, because the text route does not see Cramer without a section row.
    EXPECT_EQ(lauf({"--vorlage", vorlage, "--ordner", m_aus, "--klasse", "3/4", "--format", "text"}, &aus),
              0);
    EXPECT_TRUE(aus.contains(QStringLiteral("AUSGABEDATEIEN\n") + m_aus +
                             QStringLiteral("/3_4-Alle Jahrgänge-2024-1.docx")))
        << aus.toStdString();
    EXPECT_EQ(abschnitte(m_aus + QStringLiteral("/3_4-Alle Jahrgänge-2024-1.docx")).size(), 2);
    aus.clear();
    // A folder that does not exist and a class that is not found both end with exit code 1. The
    // second case has to name the class in the normal output as well.
    EXPECT_EQ(lauf({"--vorlage", vorlage, "--ordner", m_dir.filePath(QStringLiteral("fehlt"))}, &aus), 1);
    EXPECT_EQ(lauf({"--vorlage", vorlage, "--ordner", m_aus, "--klasse", "9z"}, &aus), 1);
    EXPECT_TRUE(aus.contains(QStringLiteral("Klasse \"9z\" nicht gefunden")));
}

TEST_P(GSZeugnisProduktionTest, Screenshots)
{
    // Runs on request. The pictures are for looking at, and apart from the setup of the fixture
    // nothing is compared here.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    util::IniFile ini;
    TGSZeugnisEinstellungen e;
    e.Schulleiter = QStringLiteral("Dr. Marta Beispiel, Schulleiterin");
    e.WiederBeginn = QStringLiteral("Montag, 2. Februar, 8.00 Uhr");
    e.ElternsprechTag = QStringLiteral("Elternsprechtag am 12. Februar\r\n15.00 bis 18.00 Uhr");
    e.Verzeichnis = m_aus;
    e.Format = 0;
    // Settings and rows are put into the ini store before the dialog is created, because the
    // dialog is given the store and takes its contents from there.
    gszeugnis::EinstellungenSchreiben(ini, e);
    auto z = [&](const char *k, const char *j, const char *name, int h) {
        TGSZeugnisZuordnung r = zeile(k, j);
        r.ZeugnisName = QString::fromUtf8(name);
        r.Halbjahr = h;
        return r;
    };
    gszeugnis::ZuordnungenSchreiben(ini, {z("3/4", "03", "Zeugnis Klasse 3", 0),
                                          z("3b", "03", "Zeugnis Klasse 3", 1),
                                          z("", "04", "Zeugnis Jahrgang 4", 0)});
    for (char modus : {'Z', 'D'}) {
        TFrm_ZeugnisZuordnung dlg(m_db->conn, ini);
        dlg.Modus = modus;
        dlg.FormShow();
        // In production mode the first row is selected, so that the picture shows the selection
        // column in use; mode 'Z' hides that column.
        if (modus == 'D') {
            db::MemTable *t = dlg.Tabelle();
            t->first();
            t->edit();
            t->fieldByName(QStringLiteral("Auswahl"))->setValue(QStringLiteral("+"));
            t->post();
        }
        uitest::shootWindow(&dlg, modus == 'Z' ? QStringLiteral("gszeugnis-zuordnen")
                                               : QStringLiteral("gszeugnis-erzeugen"));
    }
}

// Runs each test of the fixture once per kind of database. The last argument gives the runs
// readable names; without it they would be numbered. GoogleTest accepts letters, digits and
// underscores in such names.
INSTANTIATE_TEST_SUITE_P(Datenbanken, GSZeugnisProduktionTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         [](const auto &info) {
                             return info.param == dbtest::Backend::SQLite ? std::string("SQLite")
                                                                          : std::string("MariaDB");
                         });

// ---- stored settings

TEST(GSZeugnisEinstellungen, IniStoreKeepsEveryRow)
{
    util::IniFile ini;
    // A section that belongs to something else. It has to survive the writing of the certificate
    // settings, which is checked after reading back.
    ini.setText(QStringLiteral("[Farben]\r\nD=1\r\n"));
    TGSZeugnisEinstellungen e;
    // An ini value has to fit on one line, so the line break is stored as "$" and turned back when
    // reading.
    e.ElternsprechTag = QStringLiteral("Zeile 1\r\nZeile 2");
    e.Verzeichnis = QStringLiteral("C:\\Ausgabe;neu=1");
    e.Format = 0;
    e.FormatKL = 1;
    e.JahrgangInVersetzungstext = true;
    gszeugnis::EinstellungenSchreiben(ini, e);
    // The values contain the characters that also structure a stored line: ";" and "=" in a path,
    // "=" and "%" in a description. Class or level may be empty as well. The members are class,
    // level, template, description and half-year.
    const QList<TGSZeugnisZuordnung> zeilen{
        {QString(), QStringLiteral("03"), QStringLiteral("C:\\Vor;lagen\\a=b.docx"),
         QStringLiteral("a=b.docx"), 2},
        {QStringLiteral("3/4"), QString(), QStringLiteral("D:\\z.docx"), QStringLiteral("100%"), 0},
        {QStringLiteral("3a"), QStringLiteral("03"), QStringLiteral("D:\\Zeugnis3.docx"),
         QStringLiteral("Zeugnis3.docx"), 1}};
    gszeugnis::ZuordnungenSchreiben(ini, zeilen);
    // The plain form has "class;level" before the equals sign and "template;description;half-year"
    // after it. Rows without special characters must keep exactly this form.
    EXPECT_TRUE(ini.text().contains(QStringLiteral("\r\n3a;03=D:\\Zeugnis3.docx;Zeugnis3.docx;1\r\n")))
        << "the plain line form";
    EXPECT_TRUE(ini.text().contains(QStringLiteral("ElternsprechTag=Zeile 1$Zeile 2")));

    // A second store is filled from the text, so the comparison covers what is written to the file
    // and not just values held in memory.
    util::IniFile neu;
    neu.setText(ini.text());
    EXPECT_EQ(gszeugnis::ZuordnungenLesen(neu), zeilen);
    const TGSZeugnisEinstellungen g = gszeugnis::EinstellungenLesen(neu);
    EXPECT_EQ(g.ElternsprechTag, e.ElternsprechTag);
    EXPECT_EQ(g.Verzeichnis, e.Verzeichnis);
    EXPECT_EQ(g.Format, 0);
    EXPECT_EQ(g.FormatKL, 1);
    EXPECT_TRUE(g.JahrgangInVersetzungstext);
    EXPECT_EQ(neu.readString(QStringLiteral("Farben"), QStringLiteral("D")), QStringLiteral("1"));
    // The JSON form is the one kept in the database. It has to carry the same awkward rows without
    // loss.
    EXPECT_EQ(gszeugnis::ZuordnungenAusJson(gszeugnis::ZuordnungenJson(zeilen)), zeilen);
    // An empty store gives default settings; for the head of the school this is a prompt text and
    // not an empty one.
    EXPECT_EQ(gszeugnis::EinstellungenLesen(util::IniFile()).Schulleiter, QStringLiteral("Schulleiter/in?"));
}

TEST(GSZeugnisEinstellungen, UeberDenServerNachNeustart)
{
    test::TestServer server;
    QString fehler;
    ASSERT_TRUE(server.start(&fehler)) << fehler.toStdString();
    // The settings are stored in a schema on the server, so one has to be created first. The name
    // must be the one that the client below sets as FSchema.
    auto res =
        server.rootClient()->Post("/api/schema/root/create/gszeugnis",
                                  R"({"user":"schule_db","password":"Db-Kennwort 1"})", "application/json");
    ASSERT_TRUE(res && res->status == 200);
    // Builds a new handler for each call, so nothing kept in the writing client can help the
    // reading one. The certificate of the test server is added as trusted, since the connection is
    // HTTPS and its check would otherwise fail.
    auto client = [&] {
        auto c = std::make_unique<rest::TTessilRESTHandler>();
        c->AddTrustedCaFile(server.server().certificateFile());
        c->FServer = QStringLiteral("127.0.0.1:%1").arg(server.server().port());
        c->FSchema = QStringLiteral("gszeugnis");
        c->SetUserData(QStringLiteral("root"), server.rootPassword());
        return c;
    };
    util::IniFile ini;
    TGSZeugnisEinstellungen e;
    e.Schulleiter = QStringLiteral("Dr. Ünal \"Rektorin\"");
    e.ElternsprechTag = QStringLiteral("Mo\r\nDi");
    e.Verzeichnis = QStringLiteral("\\\\server\\freigabe\\GS;x=y");
    gszeugnis::EinstellungenSchreiben(ini, e);
    const QList<TGSZeugnisZuordnung> zeilen{
        {QString(), QString(), QStringLiteral("C:\\Vor;lagen\\a=b.docx"), QStringLiteral("a"), 0},
        {QStringLiteral("3/4"), QStringLiteral("03"), QStringLiteral("\\\\srv\\z.docx"), QStringLiteral("z"),
         2}};
    gszeugnis::ZuordnungenSchreiben(ini, zeilen);
    // The temporary client lives until the end of the full expression, which is long enough for
    // the call.
    ASSERT_TRUE(gszeugnis::EinstellungenZumServerSchreiben(*client(), ini));

    // Starts empty, so the values compared below can only have come from the server.
    util::IniFile gelesen; // a new sign-in
    ASSERT_TRUE(gszeugnis::EinstellungenVomServerLaden(*client(), gelesen));
    EXPECT_EQ(gszeugnis::ZuordnungenLesen(gelesen), zeilen);
    const TGSZeugnisEinstellungen g = gszeugnis::EinstellungenLesen(gelesen);
    EXPECT_EQ(g.Schulleiter, e.Schulleiter);
    EXPECT_EQ(g.ElternsprechTag, e.ElternsprechTag);
    EXPECT_EQ(g.Verzeichnis, e.Verzeichnis);
}

// ---- the demo Grundschule

TEST(GSZeugnisDemo, ZuordnungenDerDemoErzeugenDieZeugnisse)
{
    if (!pythonHat("docx"))
        GTEST_SKIP() << "python3-docx fehlt";
    QTemporaryDir dir;
    db::Connection c;
    QString fehler;
    ASSERT_TRUE(test::createSqliteSchool(c, dir.filePath(QStringLiteral("g.sqlite")), &fehler))
        << fehler.toStdString();
    // Form G makes the demo school a primary school. The year 2024 and section 2 also differ from
    // the fixture above, which works in section 1.
    ovrak::DemoOptions o;
    o.students = 120;
    o.schoolYear = 2024;
    o.section = 2;
    o.schoolForm = ovrak::demo::SchoolForm::G;
    ASSERT_TRUE(::test::writeDemoSchool(c, o, ::test::demoAccounts(), &fehler)) << fehler.toStdString();

    db::ResultSet rs;
    // Takes the assignments from the rows that the demo writes into the global client
    // configuration, in the JSON form, instead of building them here. This tests that the shipped
    // rows fit the demo's own classes.
    ASSERT_TRUE(c.select(
        QStringLiteral(
            "select Schluessel, Wert from Client_Konfiguration_Global where Schluessel like 'GSZeugnis%'"),
        rs));
    QHash<QString, QString> werte;
    for (const QVariantList &r : rs.rows)
        werte.insert(r.value(0).toString(), r.value(1).toString());
    const QList<TGSZeugnisZuordnung> zeilen =
        gszeugnis::ZuordnungenAusJson(werte.value(QStringLiteral("GSZeugnis_Zuordnungen")));
    ASSERT_EQ(zeilen.size(), 2);
    for (int format : {0, 2}) {
        TGSZeugnisProduktion p(c);
        ASSERT_TRUE(p.SchuleLesen());
        // A folder per format, because both routes give the documents the same names and the
        // second run would otherwise meet the files of the first.
        const QString aus = dir.filePath(QStringLiteral("aus%1").arg(format));
        QDir().mkpath(aus);
        p.Einstellungen.Verzeichnis = aus;
        p.Einstellungen.Format = format;
        p.Erzeugen(zeilen);
        ASSERT_EQ(p.Ausgabedateien.size(), 2) << p.Protokoll.join(u'\n').toStdString();
        for (int i = 0; i < 2; ++i) {
            // Counts the active, undeleted students of the class directly in the database. One
            // section per student is expected in both formats, so a demo student without a section
            // row would make the numbers differ.
            const qlonglong schueler =
                c.scalar(QStringLiteral(
                             "select count(*) from Schueler where Status=2 and Geloescht='-' and Klasse=?"),
                         {zeilen.at(i).Klasse})
                    .toLongLong();
            // The produced files are expected in the order of the assignment rows, so the index i
            // serves for both lists.
            const QJsonArray a = abschnitte(p.Ausgabedateien.at(i));
            EXPECT_EQ(a.size(), schueler) << zeilen.at(i).Klasse.toStdString();
            // A remaining "«" would be the text of a merge field that was not replaced.
            EXPECT_FALSE(abschnittText(a, 0).contains(QStringLiteral("«")));
        }
    }
}

} // namespace gszeugnis_test
