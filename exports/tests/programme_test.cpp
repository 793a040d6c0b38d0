// The four files for the state programmes (Abitur, ZP10, Vantrel, Tovi) on a small school of both
// database kinds: each file is read back by iconv from Windows-1252 and by python3's csv module
// and compared with the expected lines.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/messagedialog.h"
#include "core/util/registry.h"
#include "exports/exportbefehl.h"
#include "exports/programmes/abiturexport.h"
#include "exports/programmes/programmdialoge.h"
#include "exports/programmes/toviexport.h"
#include "exports/programmes/vantrelexport.h"
#include "exports/programmes/zp10export.h"
#include "server/demoschool.h"
#include "server/testsupport/demotemplate.h"
#include "server/testsupport/schematestdatabase.h"
#include "ui/modalhook.h"
#include "ui/tests/screenshottesting.h"

namespace programmetest {

// Readable failures.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// The file as UTF-8 text, converted by iconv.
QString perIconv(const QString &datei)
{
    // iconv checks the encoding independently of Qt and leaves quotes and separators as they are,
    // so comparisons with its result cover the exact layout of the file.
    QProcess p;
    p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"),
                                      QStringLiteral("-t"), QStringLiteral("UTF-8"), datei});
    // The marker text makes the comparison fail visibly if iconv is absent, takes over 20 seconds
    // or meets a byte it cannot convert.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("<iconv failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The rows as python3's csv module reads them (cp1252, ";").
QList<QStringList> perPython(const QString &datei)
{
    // Reads the file as an importing program would: quoting is undone, so "X""" comes back as X
    // followed by one quote, and a semicolon inside quotes does not split the cell.
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv,json,sys\n"
                            "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
             datei});
    QList<QStringList> out;
    // An unsuccessful run gives no rows at all, which the row counts expected by the tests then
    // expose.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return out;
    for (const QJsonValue &z : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList f;
        for (const QJsonValue &v : z.toArray())
            f << v.toString();
        out << f;
    }
    return out;
}

QString crlf(const QStringList &zeilen)
{
    // The last line is terminated as well, so splitting such a file at CRLF yields one empty
    // string at the end.
    return zeilen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// One data set serves all four exports: students 1 to 5 are built for Abitur, 6 to 10 for ZP10, 11
// and 12 for Vantrel and Tovi. Tovi takes every active student, so adding one for another export
// also changes its expected lines and counts.
class ProgrammDateien : public testing::TestWithParam<dbtest::Backend>
{
protected:
    // Runs once after the last test of each backend's suite; until then the tests share the
    // database that SetUp fetches.
    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }

    void SetUp() override
    {
        QString skip, error;
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        // A skip reason means the backend is not available here and skips the test, while a
        // missing database without a reason fails it.
        if (!m_db) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        ASSERT_TRUE(ordner.isValid());
        // Clears what earlier tests left in the shared database, since schule() inserts fixed IDs.
        // The table names are literals from this list, which is why they can be put into the
        // statement directly.
        for (const char *t :
             {"Schuljahresabschnitte", "EigeneSchule_Jahrgaenge", "EigeneSchule_Faecher", "Klassen",
              "Schueler", "SchuelerLernabschnittsdaten", "SchuelerLeistungsdaten", "SchuelerAbiFaecher",
              "SchuelerAbitur", "SchuelerSprachenfolge", "SchuelerSprachpruefungen", "SchuelerZP10",
              "K_Foerderschwerpunkt", "EigeneSchule_Fachklassen"})
            ASSERT_TRUE(c().execute(QStringLiteral("delete from %1").arg(QLatin1String(t)))) << t;
        schule();
    }

    db::Connection &c() { return m_db->conn; }
    QString datei(const QString &name) const { return QDir(ordner.path()).filePath(name); }

    void ins(const QString &sql, const QVariantList &werte = {})
    {
        // On failure the message carries the statement and the database's error. The assertion
        // returns from this helper only, so the inserts after it still run.
        ASSERT_TRUE(c().execute(sql, werte))
            << sql.toStdString() << ": " << c().lastErrorText().toStdString();
    }

    void schueler(int id, const QString &name, const QString &vorname, int geschlecht, int status,
                  const QString &staat, const char *geloescht = "-")
    {
        // The birthday is derived from the ID, with the remainder keeping the day between 1 and
        // 28: student 1 is born on 02.03.2007 and student 11 on 12.03.2007, the dates the Vantrel
        // test expects.
        ins(QStringLiteral("insert into Schueler (ID, Name, Vorname, Geschlecht, Status, Geloescht, "
                           "Schuljahresabschnitts_ID, StaatKrz, Geburtsdatum) values (?,?,?,?,?,?,11,?,?)"),
            {id, name, vorname, geschlecht, status, QString::fromLatin1(geloescht), staat,
             QDate(2007, 3, id % 28 + 1)});
    }
    // The term row of a student: its ID is 100 + student ID (+ 50 for an older term).
    void abschnitt(int schueler, int term, int klasse, int jahrgang, const QString &pruefOrdnung,
                   const QString &sgl, const QVariant &foerder1 = {}, const QVariant &foerder2 = {},
                   const QVariant &fachklasse = {})
    {
        // Student 1 gets row 101 for term 11 and row 151 for term 10. The scheme stays free of
        // collisions while student IDs are below 50. The change number is fixed at 0, so a row for
        // a class change has to be inserted separately.
        ins(QStringLiteral(
                "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                "WechselNr, Klassen_ID, Jahrgang_ID, PruefOrdnung, ASDSchulgliederung, "
                "Foerderschwerpunkt_ID, Foerderschwerpunkt2_ID, Fachklasse_ID) values "
                "(?,?,?,0,?,?,?,?,?,?,?)"),
            {100 + schueler + (term == 11 ? 0 : 50), schueler, term, klasse, jahrgang, pruefOrdnung, sgl,
             foerder1, foerder2, fachklasse});
    }

    void schule()
    {
        // Term 11 is the current one in these tests, and its year 2024 appears as "2024/2025" in
        // the Vantrel file.
        ins(QStringLiteral("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (10, 2023, 2), "
                           "(11, 2024, 1)"));
        ins(QStringLiteral(
            "insert into EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SekStufe) values "
            "(1, 'Q2', 'Q2', 'SII-3'), (2, '10', '10', 'SI'), (3, '09', '09', 'SI'), "
            "(4, '05', '05', 'SI'), (5, 'EF', 'EF', 'SII-1')"));
        // The names cover the ways a class can be split into grade and parallel class: number and
        // letter (10a), number alone (5), and letters first (Q2, EF).
        ins(QStringLiteral("insert into Klassen (ID, Klasse, Jahrgang_ID, Schuljahresabschnitts_ID) values "
                           "(1, 'Q2', 1, 11), (2, '10a', 2, 11), (3, '10b', 2, 11), (4, '9a', 3, 11), "
                           "(5, '5', 4, 11), (6, 'EF', 5, 11)"));
        // The files carry StatistikKrz, not FachKrz, so the two differ where that matters. '*B' is
        // a subject Abitur counts but does not write, 'GE' taught in 'E' is the bilingual case of
        // ZP10, and the quote in 'X"' has to be doubled in the output.
        ins(QStringLiteral(
            "insert into EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, IstSprache, "
            "Unterichtssprache) values (1, 'E', 'E5', '+', NULL), (2, 'L', 'L1', '+', NULL), "
            "(3, 'M', 'M', '-', NULL), (4, 'S', 'S', '+', 'D'), (5, 'I', 'IT', '+', NULL), "
            "(6, 'F', 'FS', '+', NULL), (7, 'SP', '*B', '-', NULL), (8, 'GE', 'GE', '-', 'E'), "
            "(9, 'D', 'D', '-', NULL), (10, 'X', 'X\"', '-', NULL)"));
        ins(QStringLiteral("insert into K_Foerderschwerpunkt (ID, Bezeichnung, StatistikKrz) values "
                           "(1, 'Lernen', 'LE'), (2, 'Sprache', 'SQ')"));
        // The key 10401 is expected in the Tovi file of a BK only.
        ins(QStringLiteral("insert into EigeneSchule_Fachklassen (ID, FKS_AP_SIM) values (1, '10401')"));

        // Abitur: three admitted students in Q2, one not admitted, one in the lower school.
        schueler(1, QStringLiteral("Adler"), QStringLiteral("Jörg"), 3, 2, QStringLiteral("000"));
        // The gender codes are chosen to cover each output: 3 is written as "m", 4 as "w", 5 as an
        // empty text in Abitur, and 6 as "oA" in ZP10 but empty in Vantrel.
        schueler(2, QStringLiteral("Bauer"), QStringLiteral("Anna"), 4, 2, QStringLiteral("129"));
        schueler(3, QStringLiteral("Celik"), QStringLiteral("Deniz"), 5, 2, QStringLiteral("475"));
        schueler(4, QStringLiteral("Dorn"), QStringLiteral("Emil"), 3, 2, QString());
        schueler(5, QStringLiteral("Ernst"), QStringLiteral("Fritz"), 3, 2, QStringLiteral("000"));
        abschnitt(1, 11, 1, 1, QStringLiteral("APO-GOSt(C)/10/12"), QString());
        // An older term in grade EF. The expected files name this student with the Q2 of term 11
        // and without extra lines, so a query that forgets the term shows up here.
        abschnitt(1, 10, 6, 5, QStringLiteral("APO-GOSt(C)/10/12"), QString());
        abschnitt(2, 11, 1, 1, QStringLiteral("APO-GOSt(C)/10/12"), QString());
        abschnitt(3, 11, 1, 1, QStringLiteral("APO-GOSt(C)/10/12"), QStringLiteral("A01"));
        abschnitt(4, 11, 1, 1, QStringLiteral("APO-GOSt(C)/10/12"), QString());
        // Admitted and with an exam subject, but in grade 10: this student must stay out of the
        // Abitur file.
        abschnitt(5, 11, 2, 2, QStringLiteral("APO-SI"), QString());
        // Student 2 failed with the note '4,0', and the expected file leaves the note empty in
        // that case. Student 4 is not admitted and yields no line.
        ins(QStringLiteral(
            "insert into SchuelerAbitur (ID, Schueler_ID, Zugelassen, PruefungBestanden, Note) values "
            "(1, 1, '+', '+', '1,7'), (2, 2, '+', '-', '4,0'), (3, 3, '+', '+', '3,0'), "
            "(4, 4, '-', '-', NULL), (5, 5, '+', '+', '2,0')"));
        // Ten rows belong to the admitted Q2 students 1 to 3. Row 4, the fourth exam subject, is
        // neither written nor counted, and row 5 with '*B' is counted but not written, which gives
        // a count of 9 and 8 lines. Row 7 has no exam result and leads to an empty PruefNote.
        ins(QStringLiteral(
            "insert into SchuelerAbiFaecher (ID, Schueler_ID, Fach_ID, KursartAllg, AbiFach, "
            "Durchschnitt, AbiPruefErgebnis) values "
            "(1, 1, 1, 'LK', '1', 9.5, 11), (2, 1, 3, 'LK', '2', 12.25, 13), "
            "(3, 1, 5, 'GK', '3', 8, 7), (4, 1, 9, 'GK', '4', 10, 10), "
            "(5, 2, 7, 'GK', '1', 5, 5), (6, 2, 2, 'LK', '2', 6.5, 4), (7, 2, 6, 'GK', '3', 7, NULL), "
            "(8, 3, 4, 'LK', '1', 11, 12), (9, 3, 10, 'GK', '2', 10, 9), (10, 3, 3, 'GK', '3', 9, 8), "
            "(11, 4, 3, 'LK', '1', 3, 2), (12, 5, 3, 'LK', '1', 3, 2)"));
        // Italian from grade 05 goes with a "J" for IT in the expected file, French from grade 11
        // with an "N" for FS.
        ins(QStringLiteral(
            "insert into SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ASDJahrgangVon) values "
            "(1, 1, 'I', '05'), (2, 2, 'F', '11')"));

        // ZP10: 10a and 10b of the current term, a leaver and a ninth grader.
        schueler(6, QStringLiteral("Frank"), QStringLiteral("Gina"), 3, 2, QStringLiteral("129"));
        schueler(7, QStringLiteral("Groß"), QStringLiteral("Hugo"), 6, 2, QStringLiteral("475"));
        schueler(8, QStringLiteral("Hahn"), QStringLiteral("Ida"), 4, 2, QStringLiteral("000"));
        // Status 9 makes this the one student of the data set who is not at status 2, so the ZP10
        // run for leavers finds exactly one record.
        schueler(9, QStringLiteral("Iske"), QStringLiteral("Jan"), 7, 9, QStringLiteral("000"));
        schueler(10, QStringLiteral("Jung"), QStringLiteral("Kai"), 3, 2, QStringLiteral("000"));
        // The ending of the examination rules decides the last ZP10 column: "/10A" gives HSA,
        // "/10B" gives HSB, no ending gives an empty text. The last three arguments add both
        // support needs and the vocational class.
        abschnitt(6, 11, 2, 2, QStringLiteral("APO-SI/10A"), QStringLiteral("R02"), 1, 2, 1);
        abschnitt(7, 11, 2, 2, QStringLiteral("APO-SI\"Q/10B"), QStringLiteral("R02"));
        // Branch R01 sets this student apart from the others in grades 9 and 10, who have R02;
        // that is what the WB filter is tried on.
        abschnitt(8, 11, 3, 2, QStringLiteral("APO-SI"), QStringLiteral("R01"));
        abschnitt(9, 11, 3, 2, QStringLiteral("APO-SI/10A"), QStringLiteral("R02"));
        abschnitt(10, 11, 4, 3, QStringLiteral("APO-SI"), QStringLiteral("R02"));
        // Supplies the course type of the ZP10 lines, found through the term row and the subject:
        // row 106 with subject 9 gives "PUK" for student 6 in German.
        ins(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kursart) values "
                           "(1, 106, 9, 'PUK'), (2, 106, 1, 'E'), (3, 106, 8, 'PUK'), (4, 107, 3, 'G'), "
                           "(5, 107, 9, 'PUK'), (6, 108, 9, 'PUK'), (7, 109, 9, 'PUK'), (8, 110, 9, 'PUK')"));
        // Row 2 has no term and is still exported with term 11, while row 4 belongs to term 10 and
        // is left out. A missing oral note ends up as nothing between two separators, not as an
        // empty quoted text.
        ins(QStringLiteral(
            "insert into SchuelerZP10 (ID, Schueler_ID, Fach_ID, Schuljahresabschnitts_ID, Vornote, "
            "NoteSchriftlich, NoteMuendlich, NoteAbschluss) values "
            "(1, 6, 9, 11, '2', '3', NULL, '2'), (2, 6, 1, NULL, '1', '1', '2', '1'), "
            "(3, 6, 8, 11, '3', '3', NULL, '3'), (4, 7, 9, 10, '5', '5', NULL, '5'), "
            "(5, 7, 3, 11, '4', '4', '3', '4'), (6, 8, 9, 11, '2', '2', NULL, '2'), "
            "(7, 9, 9, 11, '3', '3', NULL, '3'), (8, 10, 9, 11, '1', '1', NULL, '1')"));
        // Sets the Feststellungspruefung column to "J" on this student's English line; the German
        // and history lines keep it empty.
        ins(QStringLiteral(
            "insert into SchuelerSprachpruefungen (ID, Schueler_ID, Sprache) values (1, 6, 'E')"));

        // Vantrel and Tovi: a fifth grader with ";" and a double quote in the name, a deleted student.
        schueler(11, QStringLiteral("O'Neill;Ost"), QStringLiteral("Zoe \"Zo\""), 4, 2, QString());
        schueler(12, QStringLiteral("Weg"), QStringLiteral("Max"), 3, 2, QStringLiteral("000"), "+");
        // Support need 2 in the first position is what turns the Vantrel column Förderbedarf into
        // "ja".
        abschnitt(11, 11, 5, 4, QStringLiteral("APO-SI"), QString(), 2);
        abschnitt(12, 11, 5, 4, QStringLiteral("APO-SI"), QString());
    }

    // Owned by SchemaTestDatabases, not by the fixture.
    dbtest::TestDatabase *m_db = nullptr;
    // Every test writes into its own folder, which is deleted together with the fixture, so a file
    // from one test cannot satisfy another.
    QTemporaryDir ordner;
};

TEST_P(ProgrammDateien, Abitur)
{
    TAbiturExport e(c());
    e.Schulnr = 123456;
    e.SchulformNr = QStringLiteral("10");
    const QString fn = datei(QLatin1String(TAbiturExport::DateiName));
    QString fehler;
    ASSERT_TRUE(e.ExportSchreiben(fn, &fehler)) << fehler.toStdString();
    EXPECT_EQ(e.Anzahl(), 9); // the "*B" row is counted
    // Compares the whole text, which also fixes the quoting, the decimal comma with two places (8
    // becomes "8,00") and the line order. A course type LK carries the number of the exam subject,
    // as in "LK1"; GK does not.
    EXPECT_EQ(
        perIconv(fn),
        crlf({QStringLiteral("Erzeugt mit Version 1.4.3.25"),
              QStringLiteral("SchulNR;SchuelerNr;Geschlecht;Fach;Kursart;Fremdspr_fortgef;Vornote;PruefNote;"
                             "AbiNote;Bestanden;PruefOrdn;SGL"),
              QStringLiteral("123456;1;\"m\";\"E5\";\"LK1\";\"J\";\"9,50\";\"11\";\"1,7\";\"J\";"
                             "\"APO-GOSt(C)/10/12\";\"\""),
              QStringLiteral("123456;1;\"m\";\"M\";\"LK2\";\"\";\"12,25\";\"13\";\"1,7\";\"J\";"
                             "\"APO-GOSt(C)/10/12\";\"\""),
              QStringLiteral("123456;1;\"m\";\"IT\";\"GK\";\"J\";\"8,00\";\"7\";\"1,7\";\"J\";"
                             "\"APO-GOSt(C)/10/12\";\"\""),
              QStringLiteral("123456;2;\"w\";\"L1\";\"LK2\";\"N\";\"6,50\";\"4\";\"\";\"N\";"
                             "\"APO-GOSt(C)/10/12\";\"\""),
              QStringLiteral("123456;2;\"w\";\"FS\";\"GK\";\"N\";\"7,00\";\"\";\"\";\"N\";"
                             "\"APO-GOSt(C)/10/12\";\"\""),
              QStringLiteral("123456;3;\"\";\"S\";\"LK1\";\"J\";\"11,00\";\"12\";\"3,0\";\"J\";"
                             "\"APO-GOSt(C)/10/12\";\"A01\""),
              QStringLiteral("123456;3;\"\";\"X\"\"\";\"GK\";\"\";\"10,00\";\"9\";\"3,0\";\"J\";"
                             "\"APO-GOSt(C)/10/12\";\"A01\""),
              QStringLiteral("123456;3;\"\";\"M\";\"GK\";\"\";\"9,00\";\"8\";\"3,0\";\"J\";"
                             "\"APO-GOSt(C)/10/12\";\"A01\"")}));
    const QList<QStringList> rows = perPython(fn);
    // Version line, header and eight data lines.
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.at(8).at(3), QStringLiteral("X\"")); // the quote read back whole
    // As many cells as the header has columns: the decimal commas do not act as separators.
    EXPECT_EQ(rows.at(2).size(), 12);

    // Continued languages are not asked at the school form 25.
    e.SchulformNr = QStringLiteral("25");
    // The same call with school form 10 is behind the "J" on the E5 line above; the exporter looks
    // at the field when asked, so one object can be used for both.
    EXPECT_EQ(e.FremdsprFortgef(1, QStringLiteral("+"), QStringLiteral("E5")), QString());
}

TEST_P(ProgrammDateien, ZP10)
{
    TZP10Export e(c());
    e.Schulnr = 123456;
    e.Schulform = QStringLiteral("GE");
    e.SJA_ID = 11;
    // Grade IDs, not names: 2 is the row of grade 10.
    e.Jahrgang_IDs = {2};
    const QString fn = datei(QLatin1String(TZP10Export::DateiName));
    QString fehler;
    ASSERT_TRUE(e.ExportSchreiben(fn, &fehler)) << fehler.toStdString();
    // Three rows for student 6, one for student 7, whose other row is from term 10, and one for
    // student 8. Student 9 has another status and student 10 is in grade 9.
    EXPECT_EQ(e.Anzahl(), 5);
    const QString kopf = QStringLiteral(
        "SchulNR;Klasse;ASDJahrgang;SGL;SchuelerNr;Geschlecht;FoerdSP1;FoerdSP2;PruefOrdn;Fach;Vornote;"
        "NoteSchriftl;NoteMuendl;Note;Kursart;Bilingual;Feststellungspruefung;HSAbschluss");
    // Rows of one student come in the database's order: compare them as a set.
    QStringList zeilen = perIconv(fn).split(QStringLiteral("\r\n"));
    // The file must have at least the version line and the header before they are taken off the
    // list.
    ASSERT_GE(zeilen.size(), 2);
    EXPECT_EQ(zeilen.takeFirst(), QStringLiteral("Erzeugt mit Version 1.3.5.35"));
    EXPECT_EQ(zeilen.takeFirst(), kopf);
    // The final line break leaves this empty entry; taking it off keeps it out of the comparison
    // of the data lines.
    EXPECT_EQ(zeilen.takeLast(), QString());
    // Student 6 has the first three lines. Sorting them puts D before E5 before GE, whatever order
    // the database returned.
    QStringList frank = zeilen.mid(0, 3);
    frank.sort();
    EXPECT_EQ(
        frank,
        (QStringList{
            QStringLiteral("123456;\"10a\";\"10\";\"R02\";1;\"m\";\"LE\";\"SQ\";\"APO-SI/10A\";\"D\";\"2\";"
                           "\"3\";;\"2\";\"PUK\";\"\";\"\";\"HSA\""),
            QStringLiteral("123456;\"10a\";\"10\";\"R02\";1;\"m\";\"LE\";\"SQ\";\"APO-SI/10A\";\"E5\";"
                           "\"1\";\"1\";\"2\";\"1\";\"E\";\"\";\"J\";\"HSA\""),
            QStringLiteral("123456;\"10a\";\"10\";\"R02\";1;\"m\";\"LE\";\"SQ\";\"APO-SI/10A\";\"GE\";"
                           "\"3\";\"3\";;\"3\";\"PUK\";\"J\";\"\";\"HSA\"")}));
    // These two students have one line each, so their order is fixed. The fifth column numbers
    // students within a class: 1 and 2 in 10a, then 1 again in 10b.
    EXPECT_EQ(
        zeilen.mid(3),
        (QStringList{QStringLiteral("123456;\"10a\";\"10\";\"R02\";2;\"oA\";\"\";\"\";\"APO-SI\"\"Q/10B\";"
                                    "\"M\";\"4\";\"4\";\"3\";\"4\";\"G\";\"\";\"\";\"HSB\""),
                     QStringLiteral("123456;\"10b\";\"10\";\"R01\";1;\"w\";\"\";\"\";\"APO-SI\";\"D\";\"2\";"
                                    "\"2\";;\"2\";\"PUK\";\"\";\"\";\"\"")}));
    const QList<QStringList> rows = perPython(fn);
    ASSERT_EQ(rows.size(), 7);
    // Row 5 follows the two header lines and the three lines of student 6; column 8 holds the
    // examination rules with the doubled quote read back as one.
    EXPECT_EQ(rows.at(5).at(8), QStringLiteral("APO-SI\"Q/10B"));

    // Leavers, the WB branch filter, and no grade level at all.
    struct Fall
    {
        int status;
        QString schulform;
        QList<qint64> jahrgaenge;
        int anzahl;
    };
    // Status 9 leaves student 9 alone. With grades 10 and 9, GE gives the five rows from before
    // plus the one of student 10, and WB gives one fewer because of the branch.
    for (const Fall &f :
         {Fall{TZP10Export::StatusVon(1), QStringLiteral("GE"), {2}, 1},
          Fall{2, QStringLiteral("WB"), {2, 3}, 5}, Fall{2, QStringLiteral("GE"), {2, 3}, 6}}) {
        e.Status = f.status;
        e.Schulform = f.schulform;
        e.Jahrgang_IDs = f.jahrgaenge;
        ASSERT_TRUE(e.ExportSchreiben(fn, &fehler)) << fehler.toStdString();
        EXPECT_EQ(e.Anzahl(), f.anzahl) << f.schulform.toStdString() << f.status;
        // Each round writes to the same path, so the row count also shows that the previous
        // content was replaced and not extended.
        EXPECT_EQ(perPython(fn).size(), f.anzahl + 2);
    }
    EXPECT_EQ(TZP10Export::StatusVon(2), 8);
    // An empty selection is refused with a message for the user; it does not mean all grade
    // levels.
    e.Jahrgang_IDs.clear();
    EXPECT_FALSE(e.ExportSchreiben(fn, &fehler));
    EXPECT_EQ(fehler, QStringLiteral("Bitte wählen Sie mindestens einen Jahrgang aus."));
}

TEST_P(ProgrammDateien, Vantrel)
{
    TVantrelExport e(c());
    e.Schulnr = 123456;
    // Deliberately not in alphabetical order: the file below is sorted by name, with Groß before
    // Hahn although 7 is passed last.
    e.Schueler_IDs = {1, 6, 8, 11, 7};
    EXPECT_EQ(e.DateiName(), QStringLiteral("Vantrel_123456.txt"));
    const QString fn = datei(e.DateiName());
    QStringList namen;
    // Called once for each exported student. The lambda refers to the local list, which therefore
    // has to exist for as long as the exporter runs.
    e.Status = [&](const QString &n) { namen << n; };
    QString fehler;
    ASSERT_TRUE(e.ExportSchreiben(fn, &fehler)) << fehler.toStdString();
    EXPECT_EQ(e.Anzahl(), 5);
    EXPECT_EQ(namen.size(), 5);
    // Class Q2 has no leading number, so Klasse stays empty and the whole name goes to
    // Parallelität. Unlike Abitur and ZP10, this file starts with the header and has no version
    // line.
    EXPECT_EQ(
        perIconv(fn),
        crlf({QStringLiteral("Nachname;Vorname;Geburtsdatum;Schuljahr;Klasse;Parallelität;Geschlecht;"
                             "Anmerkungen;Staatsangehörigkeit;Förderbedarf"),
              QStringLiteral("\"Adler\";\"Jörg\";\"02.03.2007\";\"2024/2025\";\"\";\"Q2\";\"m\";\"\";\"1\";"
                             "\"nein\""),
              QStringLiteral("\"Frank\";\"Gina\";\"07.03.2007\";\"2024/2025\";\"10\";\"a\";\"m\";\"\";\"2\";"
                             "\"ja\""),
              QStringLiteral("\"Groß\";\"Hugo\";\"08.03.2007\";\"2024/2025\";\"10\";\"a\";\"\";\"\";\"3\";"
                             "\"nein\""),
              QStringLiteral("\"Hahn\";\"Ida\";\"09.03.2007\";\"2024/2025\";\"10\";\"b\";\"w\";\"\";\"1\";"
                             "\"nein\""),
              QStringLiteral("\"O'Neill;Ost\";\"Zoe \"\"Zo\"\"\";\"12.03.2007\";\"2024/2025\";\"5\";\"\";"
                             "\"w\";\"\";\"3\";\"ja\"")}));
    const QList<QStringList> rows = perPython(fn);
    ASSERT_EQ(rows.size(), 6);
    // The semicolon in the name stays within one cell because the writer quotes it.
    EXPECT_EQ(rows.at(5).at(0), QStringLiteral("O'Neill;Ost"));
    EXPECT_EQ(rows.at(5).at(1), QStringLiteral("Zoe \"Zo\""));

    struct Klasse
    {
        const char *name, *stufe, *parallel;
    };
    // The number in front becomes the grade and the rest the parallel class; either part may be
    // empty. The results are returned through the last two arguments.
    for (const Klasse &k : {Klasse{"10b", "10", "b"}, Klasse{"EF", "", "EF"}, Klasse{"5", "5", ""}}) {
        QString s, p;
        TVantrelExport::KlasseTeilen(QString::fromUtf8(k.name), s, p);
        EXPECT_EQ(s, QString::fromUtf8(k.stufe));
        EXPECT_EQ(p, QString::fromUtf8(k.parallel));
    }
    // Two codes have a value of their own, while another country and a missing code both fall
    // under "3".
    for (const auto &[code, wert] : {std::pair{"000", "1"}, {"129", "2"}, {"475", "3"}, {"", "3"}})
        EXPECT_EQ(TVantrelExport::Staatsangehoerigkeit(QString::fromLatin1(code)), QString::fromLatin1(wert));

    // No students chosen is an error, not a request for the whole school.
    e.Schueler_IDs.clear();
    EXPECT_FALSE(e.ExportSchreiben(fn, &fehler));
    EXPECT_EQ(fehler, QStringLiteral("Die Schülerliste ist leer."));
}

TEST_P(ProgrammDateien, Tovi)
{
    TToviExport e(c());
    const QString fn = datei(QLatin1String(TToviExport::DateiName));
    QString fehler;
    // With this school form the branch and the vocational class stay empty, although students 3
    // and 6 have them in the database.
    e.SchulForm = sfGY;
    ASSERT_TRUE(e.ExportSchreiben(fn, &fehler)) << fehler.toStdString();
    // One line per active, not deleted student from the current term, by ID.
    EXPECT_EQ(perIconv(fn),
              crlf({QStringLiteral("\"AktJahrgang\";\"Gliederung\";\"Fachklasse\";\"Staatsang\""),
                    QStringLiteral("\"Q2\";\"\";\"\";\"000\""), QStringLiteral("\"Q2\";\"\";\"\";\"129\""),
                    QStringLiteral("\"Q2\";\"\";\"\";\"475\""), QStringLiteral("\"Q2\";\"\";\"\";\"\""),
                    QStringLiteral("\"10\";\"\";\"\";\"000\""), QStringLiteral("\"10\";\"\";\"\";\"129\""),
                    QStringLiteral("\"10\";\"\";\"\";\"475\""), QStringLiteral("\"10\";\"\";\"\";\"000\""),
                    QStringLiteral("\"09\";\"\";\"\";\"000\""), QStringLiteral("\"05\";\"\";\"\";\"\"")}));
    // Only the school form changes, and now both columns are filled: student 6 gets R02 and 10401,
    // student 7 has a branch but no vocational class.
    e.SchulForm = sfBK;
    ASSERT_TRUE(e.ExportSchreiben(fn, &fehler)) << fehler.toStdString();
    const QList<QStringList> rows = perPython(fn);
    // Header and ten students. Student 9 is missing because of the status, student 12 because of
    // the deletion mark.
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows.at(6), (QStringList{"10", "R02", "10401", "129"}));
    EXPECT_EQ(rows.at(7), (QStringList{"10", "R02", "", "475"}));
    EXPECT_EQ(e.Anzahl(), 10);
}

// A class change within the term leaves a second term row (change number 1); Tovi and Vantrel
// count the student once, from the term's current row. Both files had listed such a student twice.
TEST_P(ProgrammDateien, ClassChangeInTheTermGivesOneLine)
{
    // Student 8 keeps row 108 with change number 0 in class 10b and gets row 300 with change
    // number 1 in 10a. An export that joins on the term alone would match both.
    ins(QStringLiteral("insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                       "WechselNr, Klassen_ID, Jahrgang_ID) values (300, 8, 11, 1, 2, 2)"));
    TToviExport tovi(c());
    tovi.SchulForm = sfGY;
    const QString toviDatei = datei(QLatin1String(TToviExport::DateiName));
    QString fehler;
    ASSERT_TRUE(tovi.ExportSchreiben(toviDatei, &fehler)) << fehler.toStdString();
    // The same number as without the class change.
    EXPECT_EQ(tovi.Anzahl(), 10);
    EXPECT_EQ(perPython(toviDatei).size(), 11);

    TVantrelExport vantrel(c());
    vantrel.Schulnr = 123456;
    vantrel.Schueler_IDs = {6, 8};
    const QString vantrelDatei = datei(vantrel.DateiName());
    ASSERT_TRUE(vantrel.ExportSchreiben(vantrelDatei, &fehler)) << fehler.toStdString();
    EXPECT_EQ(vantrel.Anzahl(), 2);
    const QList<QStringList> zeilen = perPython(vantrelDatei);
    ASSERT_EQ(zeilen.size(), 3);
    // the current row's class 10b, not the 10a of the second row
    EXPECT_EQ(zeilen.at(2).mid(0, 6), (QStringList{"Hahn", "Ida", "09.03.2007", "2024/2025", "10", "b"}));
}

// The command line writes the same files into the folder it is given.
TEST_P(ProgrammDateien, Befehlszeile)
{
    // The program opens the school by a file path, which only the SQLite backend can supply.
    if (GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "the command line opens school files";
    QString ausText, errText;
    QTextStream aus(&ausText), err(&errText);
    const QStringList db{QStringLiteral("--db"), c().params().database};
    const QString o = ordner.path();
    EXPECT_EQ(ExportProgramm(
                  db + QStringList{"abitur", "--ordner", o, "--schulnr", "123456", "--schulformnr", "10"},
                  aus, err),
              0);
    // The grade level is given by its name "10" here, whereas the exporter class takes the ID 2.
    EXPECT_EQ(ExportProgramm(db + QStringList{"zp10", "--ordner", o, "--schulnr", "123456", "--abschnitt",
                                              "11", "--jahrgaenge", "10"},
                             aus, err),
              0);
    EXPECT_EQ(ExportProgramm(
                  db + QStringList{"vantrel", "--ordner", o, "--schulnr", "123456", "--schueler", "1,6,8"},
                  aus, err),
              0);
    EXPECT_EQ(ExportProgramm(db + QStringList{"tovi", "--ordner", o, "--schulform", "BK"}, aus, err), 0);
    // QTextStream buffers its output, so without the flush errText could be empty although
    // something was reported.
    err.flush();
    EXPECT_TRUE(errText.isEmpty()) << errText.toStdString();
    for (const char *n : {"AbiturExport.txt", "ZP10Export.txt", "Vantrel_123456.txt", "Tovi.txt"})
        EXPECT_TRUE(QFile::exists(datei(QString::fromLatin1(n)))) << n;
    // Header and the three students named on the command line.
    EXPECT_EQ(perPython(datei(QStringLiteral("Vantrel_123456.txt"))).size(), 4);
    // A missing folder and an empty grade-level list are refused.
    EXPECT_NE(ExportProgramm(db + QStringList{"tovi", "--ordner", o + QStringLiteral("/fehlt")}, aus, err),
              0);
    EXPECT_NE(ExportProgramm(db + QStringList{"zp10", "--ordner", o, "--jahrgaenge", ""}, aus, err), 0);
}

// Runs each test of the fixture once per backend.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ProgrammDateien,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         [](const testing::TestParamInfo<dbtest::Backend> &i) {
                             // Only letters, digits and underscores are allowed in a test name.
                             return i.param == dbtest::Backend::MariaDB ? "MariaDB" : "SQLite";
                         });

// The dialogs offscreen: the right, the folder, the overwrite question, the empty lists and the
// closing messages; with TESSIL_UI_SCREENSHOTS set they are rendered to PNG files.
class ProgrammDialoge : public ProgrammDateien
{
protected:
    void SetUp() override
    {
        ProgrammDateien::SetUp();
        // A skip or fatal failure returns from the base SetUp only, so it has to be asked for here
        // before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(einstellungen.isValid());
        // Sends the user's ini settings to a temporary folder, so the export folder a dialog
        // remembers does not end up in the real settings. QSettings applies this to objects
        // created afterwards, hence before the first dialog.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, einstellungen.path());
        // Replaces the message boxes, which would wait for a user. Each text is recorded, and the
        // answers come from the queue in order; once it is empty, mrOk is returned.
        util::SetMessageDialogHandler([this](const QString &t, int, int, int) {
            meldungen << t;
            return antworten.isEmpty() ? util::mrOk : antworten.takeFirst();
        });
        // The check reads the member at each call, so a test can withdraw and restore the right
        // while a dialog is open.
        programme::SetRechtPruefung([this] { return recht; });
    }
    void TearDown() override
    {
        // The handlers are global and capture this fixture, so they have to be removed before it
        // is destroyed.
        util::SetMessageDialogHandler({});
        programme::SetRechtPruefung({});
        ui::setModalAnswerer({});
    }
    QStringList meldungen;
    QList<int> antworten;
    bool recht = true;
    QTemporaryDir einstellungen;
};

TEST_P(ProgrammDialoge, AbiturUndZP10)
{
    // Skipping here leaves the MariaDB run without a dialog test.
    if (GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "the dialogs run on one kind";
    const QString fn = datei(QStringLiteral("AbiturExport.txt"));
    TfmAbiturExport abi(c());
    abi.Schulnr = 123456;
    abi.SchulformNr = QStringLiteral("10");
    EXPECT_EQ(abi.windowTitle(), QStringLiteral("Abitur-Export"));

    // The browse button puts the chosen folder into the edit.
    ui::setModalAnswerer([&](const ui::ModalRequest &) -> QVariant { return ordner.path(); });
    // The click opens the folder choice, which the answerer set just before resolves with the test
    // folder instead of waiting.
    abi.findChild<QPushButton *>(QStringLiteral("JvDirectoryEdit1Button"))->click();
    EXPECT_EQ(abi.JvDirectoryEdit1->text(), QDir::toNativeSeparators(ordner.path()));
    // Removed again so that a later, unexpected modal request is not answered with a folder.
    ui::setModalAnswerer({});

    // Without the right nothing runs.
    recht = false;
    // A valid folder is set on purpose, so the missing right is the only reason left for refusing.
    abi.JvDirectoryEdit1->setText(ordner.path());
    abi.btnOk->click();
    EXPECT_EQ(meldungen, QStringList{programme::KeinRechtText()});
    EXPECT_FALSE(QFile::exists(fn));
    recht = true;

    struct Fall
    {
        QString ordner;
        QList<int> antworten;
        QString meldung; // the last message
        bool geschrieben;
    };
    const QString fehlt = ordner.path() + QStringLiteral("/fehlt");
    // The order counts: the third case creates the file that the last two are asked about.
    // Answering no leaves the question as the last message and writes nothing; answering yes leads
    // to the closing message again.
    for (const Fall &f :
         {Fall{fehlt,
               {},
               QStringLiteral("Das Verzeichnis ") + fehlt + QStringLiteral(" existiert nicht"),
               false},
          Fall{QString(), {}, QStringLiteral("Das Verzeichnis  existiert nicht"), false},
          Fall{ordner.path(),
               {},
               QStringLiteral("9 Datensätze in die Datei ") + fn + QStringLiteral(" exportiert"),
               true},
          Fall{ordner.path(), {util::mrNo}, programme::UeberschreibenFrage(fn), false},
          Fall{ordner.path(),
               {util::mrYes},
               QStringLiteral("9 Datensätze in die Datei ") + fn + QStringLiteral(" exportiert"),
               true}}) {
        meldungen.clear();
        antworten = f.antworten;
        // Empties an existing file without removing it, so the overwrite question still comes up.
        // Before the file exists the call has no effect.
        QFile::resize(fn, 0);
        // The result of the previous round would otherwise remain, and the refused case would seem
        // accepted.
        abi.setResult(0);
        abi.JvDirectoryEdit1->setText(f.ordner);
        abi.btnOk->click();
        ASSERT_FALSE(meldungen.isEmpty());
        EXPECT_EQ(meldungen.last(), f.meldung);
        // The size tells whether this round wrote anything; existence would not, since the emptied
        // file stays. A missing file has size 0.
        EXPECT_EQ(QFileInfo(fn).size() > 0, f.geschrieben) << f.meldung.toStdString();
        EXPECT_EQ(abi.result() == QDialog::Accepted, f.geschrieben);
    }

    TfrmZP10Export zp(c(), QStringLiteral("GE"));
    zp.SJA_ID = 11;
    zp.Schulnr = 123456;
    // Called directly because the dialog is not shown here, and after the term is set, since the
    // preselection checked below depends on it.
    zp.FormShow();
    EXPECT_EQ(zp.windowTitle(), QStringLiteral("ZP10/ZK-Export (1.3.5.35)"));
    EXPECT_EQ(zp.lcbxSchuljahr->currentData().toInt(), 11);
    EXPECT_EQ(zp.Jahrgaenge(), QList<qint64>{2});
    EXPECT_EQ(zp.ComboBox3->currentText(), QStringLiteral("Aktiv"));
    zp.JvDirectoryEdit1->setText(ordner.path());
    // An empty list unticks everything, including the preselected grade 10.
    zp.JahrgaengeAnkreuzen({});
    meldungen.clear();
    zp.btnOk->click();
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Bitte wählen Sie mindestens einen Jahrgang aus.")});
    EXPECT_FALSE(QFile::exists(datei(QStringLiteral("ZP10Export.txt"))));
    zp.JahrgaengeAnkreuzen({QStringLiteral("10")});
    zp.ComboBox3->setCurrentIndex(1); // leavers
    meldungen.clear();
    zp.btnOk->click();
    // A single message, with no overwrite question: the check above made sure that the file did
    // not exist yet.
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("1 Datensätze in die Datei %1 exportiert")
                                         .arg(datei(QStringLiteral("ZP10Export.txt")))});
    TfrmZP10Export wb(c(), QStringLiteral("WB"));
    EXPECT_TRUE(wb.Jahrgaenge().isEmpty()); // "04" is ticked at WB; this school has none

    if (!uitest::screenshotDir().isEmpty()) {
        uitest::shootWindow(&abi, QStringLiteral("programm-abitur"));
        zp.JahrgaengeAnkreuzen({QStringLiteral("10"), QStringLiteral("EF")});
        uitest::shootWindow(&zp, QStringLiteral("programm-zp10"));
    }
}

TEST_P(ProgrammDialoge, VantrelUndTovi)
{
    if (GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "the dialogs run on one kind";
    const QString fn = datei(QStringLiteral("Vantrel_123456.txt"));
    {
        // The block ends the first dialog's life before the stored folder is read and a second
        // dialog is created.
        TfrmVantrelExport v(c());
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Export für Vantrel (1.0.0.0)"));
        v.Schulnr = 123456;
        v.JvDirectoryEdit1->setText(ordner.path());
        v.btnOk->click();
        EXPECT_EQ(meldungen, QStringList{QStringLiteral("Die Schülerliste ist leer.")});
        v.Schueler_IDs = QStringLiteral("1,6,11");
        meldungen.clear();
        antworten = {util::mrNo};
        v.btnOk->click();
        // The warning comes before every export, even though no file exists yet, and answering no
        // stops before anything is written.
        EXPECT_EQ(meldungen,
                  QStringList{QStringLiteral(
                      "Achtung: Vorhandene Dateien werden überschrieben!\nExport jetzt starten?")});
        EXPECT_FALSE(QFile::exists(fn));
        meldungen.clear();
        antworten = {util::mrYes};
        v.btnOk->click();
        // The question and the closing message.
        ASSERT_EQ(meldungen.size(), 2);
        EXPECT_EQ(meldungen.last(), QStringLiteral("3 Datensätze für \"Vantrel\" exportiert"));
        EXPECT_EQ(perPython(fn).size(), 4);
        // The status text is cleared once the export is over; the text set below is for the
        // picture only.
        EXPECT_TRUE(v.Label5->text().isEmpty());
        if (!uitest::screenshotDir().isEmpty()) {
            v.Label5->setText(QStringLiteral("Exportiere: Ärger"));
            uitest::shootWindow(&v, QStringLiteral("programm-vantrel"));
        }
    }
    // The folder is kept for the next time.
    EXPECT_EQ(util::RegReadString(util::RegRoot::CurrentUser, TfrmVantrelExport::RegistrySchluessel(),
                                  QStringLiteral("Exportverzeichnis")),
              ordner.path());
    // A new dialog has to start with the folder saved by the first one.
    TfrmVantrelExport wieder(c());
    EXPECT_EQ(wieder.JvDirectoryEdit1->text(), QDir::toNativeSeparators(ordner.path()));

    TfrmToviExpOrt t(c());
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Tovi-Export (Jahrgang und Nationalität)"));
    t.SchulForm = sfBK;
    QList<QUrl> geoeffnet;
    // Collects the addresses instead of opening a browser.
    t.UrlOeffnen = [&](const QUrl &u) { geoeffnet << u; };
    // An empty folder never means the root folder.
    meldungen.clear();
    t.edOutDir->setText(QString());
    t.Button1->click();
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Das Verzeichnis  existiert nicht!")});
    // The folder choice.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        // An expectation inside the answerer also checks that the right dialog was opened.
        EXPECT_EQ(r.caption, QStringLiteral("Export-Verzeichnis auswählen"));
        return ordner.path();
    });
    t.edOutDirButton->click();
    EXPECT_EQ(t.edOutDir->text(), QDir::toNativeSeparators(ordner.path()));
    // Supplies the page address for the test; together with the ticked box it leads to exactly one
    // opened page after the export.
    t.WebseiteLesen = [] { return QStringLiteral("https://schulverwaltung.example/tovi"); };
    t.chbxOpenURL->setChecked(true);
    meldungen.clear();
    t.Button1->click();
    const QString tovi = datei(QStringLiteral("Tovi.txt"));
    EXPECT_EQ(meldungen,
              QStringList{QStringLiteral("Die Daten wurden in der Datei \"%1\" gespeichert").arg(tovi)});
    EXPECT_EQ(geoeffnet, QList<QUrl>{QUrl(QStringLiteral("https://schulverwaltung.example/tovi"))});
    // Row 6 is student 6, with branch and vocational class because the school form is BK.
    EXPECT_EQ(perPython(tovi).at(6), (QStringList{"10", "R02", "10401", "129"}));
    if (!uitest::screenshotDir().isEmpty())
        uitest::shootWindow(&t, QStringLiteral("programm-tovi"));
}

// The derived fixture needs its own instantiation; the one for ProgrammDateien does not extend to
// it.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ProgrammDialoge,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         [](const testing::TestParamInfo<dbtest::Backend> &i) {
                             return i.param == dbtest::Backend::MariaDB ? "MariaDB" : "SQLite";
                         });

} // namespace programmetest

namespace programmedemo {

// The demo schools the program starts on carry what the four files show.
struct DemoSchule
{
    dbtest::TestDatabase db{dbtest::Backend::SQLite};
    QTemporaryDir ordner;
    bool anlegen(ovrak::demo::SchoolForm form, QString *fehler)
    {
        QString skip;
        // The database has to be open before the schema is created, and the schema has to exist
        // before the demo data is written; the first step that fails ends the sequence.
        if (!db.open(&skip) ||
            !ovrak::SchoolDatabases::createSchemaObjects(db.conn, ovrak::SqlDialect::SQLite, fehler))
            return false;
        ovrak::DemoOptions o;
        o.students = 300;
        o.schoolYear = 2024;
        o.section = 2;
        o.schoolForm = form;
        return ::test::writeDemoSchool(db.conn, o, ::test::demoAccounts(), fehler);
    }
    // The command's file as rows, header lines included.
    QList<QStringList> lauf(const QStringList &befehl, const QString &datei)
    {
        QString ausText, errText;
        QTextStream aus(&ausText), err(&errText);
        // Goes through the command line entry point, so argument handling is covered as well. The
        // database and the folder are added here, and callers pass only the command and its own
        // options.
        const int rc = ExportProgramm(QStringList{QStringLiteral("--db"), db.conn.params().database} +
                                          befehl + QStringList{QStringLiteral("--ordner"), ordner.path()},
                                      aus, err);
        err.flush();
        // A failing command is reported with its error text, but reading goes on.
        EXPECT_EQ(rc, 0) << errText.toStdString();
        return programmetest::perPython(QDir(ordner.path()).filePath(datei));
    }
};

// The distinct values of column i from row ab on: 2 for Abitur and ZP10, which have a version line
// and a header, 1 for Vantrel and Tovi. A row that is too short contributes an empty text, as
// value() does not fail.
QSet<QString> spalte(const QList<QStringList> &rows, int i, int ab)
{
    QSet<QString> s;
    for (int r = ab; r < rows.size(); ++r)
        s.insert(rows.at(r).value(i));
    return s;
}

TEST(ProgrammDemo, Gymnasium)
{
    DemoSchule d;
    QString fehler;
    ASSERT_TRUE(d.anlegen(ovrak::demo::SchoolForm::GY, &fehler)) << fehler.toStdString();
    const QList<QStringList> abi = d.lauf({QStringLiteral("abitur")}, QStringLiteral("AbiturExport.txt"));
    ASSERT_GT(abi.size(), 2);
    // Columns 4 and 5 are Kursart and Fremdspr_fortgef.
    const QSet<QString> kursarten = spalte(abi, 4, 2), fortgef = spalte(abi, 5, 2);
    EXPECT_TRUE(kursarten.contains(QStringLiteral("LK1")));
    EXPECT_TRUE(fortgef.contains(QStringLiteral("J")) || fortgef.contains(QStringLiteral("N")));
    const QList<QStringList> tovi = d.lauf({QStringLiteral("tovi")}, QStringLiteral("Tovi.txt"));
    const QSet<QString> staat = spalte(tovi, 3, 1);
    // The empty code is looked for too: the demo data must contain students without a nationality.
    for (const char *k : {"000", "129", "475", ""})
        EXPECT_TRUE(staat.contains(QString::fromLatin1(k))) << k;
    // group_concat joins the IDs with commas, the form that the --schueler option takes.
    const QString ids =
        d.db.conn.scalar(QStringLiteral("select group_concat(ID) from Schueler where Status=2")).toString();
    // The file name contains the school number, taken from default options; this fits as long as
    // the number does not depend on the options set in anlegen.
    const QList<QStringList> vantrel =
        d.lauf({QStringLiteral("vantrel"), QStringLiteral("--schueler"), ids},
               QStringLiteral("Vantrel_%1.txt").arg(ovrak::demoSchulNr(ovrak::DemoOptions{})));
    // Comparing the whole set demands that all three groups occur and that no other value does.
    EXPECT_EQ(spalte(vantrel, 8, 1), (QSet<QString>{"1", "2", "3"}));
}

TEST(ProgrammDemo, GesamtschuleUndBerufskolleg)
{
    DemoSchule ge;
    QString fehler;
    ASSERT_TRUE(ge.anlegen(ovrak::demo::SchoolForm::GE, &fehler)) << fehler.toStdString();
    const QList<QStringList> zp = ge.lauf({QStringLiteral("zp10")}, QStringLiteral("ZP10Export.txt"));
    ASSERT_GT(zp.size(), 2);
    // The columns are HSAbschluss (17), Feststellungspruefung (16) and the two support needs (6
    // and 7).
    EXPECT_TRUE(spalte(zp, 17, 2).contains(QStringLiteral("HSB")));
    EXPECT_TRUE(spalte(zp, 16, 2).contains(QStringLiteral("J"))); // language examination
    EXPECT_TRUE(spalte(zp, 6, 2).contains(QStringLiteral("LE")));
    EXPECT_TRUE(spalte(zp, 7, 2).contains(QStringLiteral("SQ")));
    // Rows without a term are exported with the term's.
    const int ohneAbschnitt =
        ge.db.conn
            .scalar(
                QStringLiteral("select count(*) from SchuelerZP10 where Schuljahresabschnitts_ID is null"))
            .toInt();
    // Without such rows the comparison below could pass without having tried the case.
    EXPECT_GT(ohneAbschnitt, 0);
    // Counts the expected lines with a query of its own: a ZP10 row matches where the student has
    // the same subject in the current row of the school's term, in grade 10, active and not
    // deleted. The row's own term is not restricted, so rows without one count; matching rows of
    // another term would make the numbers differ. The 2 are the version line and the header.
    EXPECT_EQ(zp.size() - 2,
              ge.db.conn
                  .scalar(QStringLiteral("select count(*) from SchuelerZP10 Z join "
                                         "SchuelerLeistungsdaten L on L.Fach_ID=Z.Fach_ID join "
                                         "SchuelerLernabschnittsdaten A on A.ID=L.Abschnitt_ID "
                                         "join EigeneSchule E on "
                                         "E.Schuljahresabschnitts_ID=A.Schuljahresabschnitts_ID "
                                         "join Schueler S on S.ID=A.Schueler_ID where "
                                         "A.Schueler_ID=Z.Schueler_ID and A.WechselNr=0 and "
                                         "A.ASDJahrgang='10' and S.Status=2 and S.Geloescht='-'"))
                  .toInt());

    DemoSchule bk;
    ASSERT_TRUE(bk.anlegen(ovrak::demo::SchoolForm::BK, &fehler)) << fehler.toStdString();
    const QList<QStringList> tovi = bk.lauf({QStringLiteral("tovi")}, QStringLiteral("Tovi.txt"));
    ASSERT_GT(tovi.size(), 1);
    // More than one distinct value is asked for, because a column that is empty throughout already
    // yields one.
    EXPECT_GT(spalte(tovi, 2, 1).size(), 1); // vocational class keys
    EXPECT_GT(spalte(tovi, 1, 1).size(), 1); // branches
}

} // namespace programmedemo

namespace programmetext {

// Names with letters Windows-1252 lacks keep their base letters instead of stopping the file.
TEST(ProgrammText, Windows1252Ersatz)
{
    // Covers the kinds of replacement: ü and ë exist in Windows-1252 and stay, ć loses its accent,
    // Ł and Đ have no Unicode decomposition and still become L and D, one character ǅ turns into
    // two, and a letter without a Latin base becomes a question mark. Quotes pass unchanged, since
    // doubling them is not part of this conversion.
    const std::pair<const char *, const char *> faelle[] = {
        {"Müller", "Müller"}, {"Ćosić", "Cosic"},         {"Łukasz Đurić", "Lukasz Duric"},
        {"ǅuro", "Dzuro"},    {"Zoë \"Z\"", "Zoë \"Z\""}, {"王", "?"}};
    for (const auto &[ein, aus] : faelle)
        EXPECT_EQ(programme::Windows1252Text(QString::fromUtf8(ein)), QString::fromUtf8(aus)) << ein;
}

} // namespace programmetext
