// The learning-platform files (IServ, Pellago LMS, School Data Sync) on a small school of both
// database kinds, read back by python3's csv module; archives opened by 7z with the password.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "exports/exportbefehl.h"
#include "exports/platform/exportablage.h"
#include "exports/platform/lernplattformexporter.h"
#include "exports/platform/usernamegenerator.h"
#include "server/schema/ddlgenerator.h"
#include "server/testsupport/schematestdatabase.h"

namespace lernplattformtest {

using Zeilen = QList<QStringList>;

// Inner quotes are not escaped, so a value such as kWeich shows its own quotes inside the outer
// pair.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// The rows as python3's csv module reads them.
Zeilen perPython(const QString &datei, const char *kodierung = "utf-8-sig", const char *trenner = ";")
{
    // A failed read does not stop the test here: it comes back as one row starting with "<python
    // failed>" plus Python's error text. The comparison in the caller then fails and prints the
    // reason.
    QProcess p;
    // The path, encoding and separator travel as arguments, so no quoting inside the script is
    // needed. The default "utf-8-sig" drops a leading byte-order mark, which would otherwise stick
    // to the first field. newline='' leaves the line ends to the csv module.
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv,json,sys\n"
                            "with open(sys.argv[1], encoding=sys.argv[2], newline='') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[3]))))\n"),
             datei, QString::fromLatin1(kodierung), QString::fromLatin1(trenner)});
    Zeilen out;
    // A timeout, a python3 that does not start and a script error such as a missing file all end
    // here.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        out << QStringList{QStringLiteral("<python failed>"), QString::fromUtf8(p.readAllStandardError())};
        return out;
    }
    for (const QJsonValue &z : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList f;
        for (const QJsonValue &v : z.toArray())
            f << v.toString();
        out << f;
    }
    return out;
}

// A missing file gives a marker text, so it cannot be mistaken for an existing file of zero bytes.
QByteArray bytes(const QString &datei)
{
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// 7z's exit code for extracting the archive into the folder with the password.
int entpacken(const QString &archiv, const QString &kennwort, const QString &ziel)
{
    QProcess p;
    // The password is joined to -p without a space, as 7z expects, and no shell is involved, so
    // "Geheim 1!" stays one argument despite its blank. -y answers 7z's questions, which would
    // otherwise wait for input until the timeout.
    p.start(QStringLiteral("7z"), {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-p") + kennwort,
                                   QStringLiteral("-o") + ziel, archiv});
    // -1 stands for a 7z that did not start or did not end in time, so it differs from 0 just like
    // a refused password.
    return p.waitForFinished(30000) ? p.exitCode() : -1;
}

// The listing of 7z with technical details.
QString liste(const QString &archiv, const QString &kennwort)
{
    QProcess p;
    p.start(QStringLiteral("7z"),
            {QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-p") + kennwort, archiv});
    return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// Sorts a copy from row ab on, so that tests need not fix the order of persons in a file. The
// default 1 keeps the header on top.
Zeilen sortiert(Zeilen z, int ab = 1)
{
    // The minimum keeps the start iterator within the list: with no rows and ab = 1 the sort gets
    // an empty range instead of one starting past the end.
    std::sort(z.begin() + std::min<qsizetype>(ab, z.size()), z.end());
    return z;
}

// One surname with the column separator, quotes and an umlaut, so each file it appears in tests
// separating, quoting and encoding together. The umlaut exists in Windows-1252 too, which the ANSI
// case needs.
const QString kWeich = QStringLiteral("Mül;ler \"Jr.\"");

// Runs each test on a freshly filled school. The databases are kept until the suite ends, so SetUp
// first empties the tables and then schule() inserts the same rows again; a test may therefore
// change rows without restoring them. Expected rows in the tests follow from schule(), so a change
// there touches many of them.
class Lernplattform : public testing::TestWithParam<dbtest::Backend>
{
protected:
    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }

    void SetUp() override
    {
        QString skip, error;
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        // No database has two meanings: with a skip text the backend is not available and the test
        // is skipped, without one the setup has failed.
        if (!m_db) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        ASSERT_TRUE(ordner.isValid());
        for (const char *t :
             {"EigeneSchule", "Lernplattformen", "CredentialsLernplattformen", "SchuelerLernplattform",
              "LehrerLernplattform", "Schueler", "K_Lehrer", "SchuelerLernabschnittsdaten",
              "SchuelerLeistungsdaten", "EigeneSchule_Jahrgaenge", "EigeneSchule_Faecher", "Klassen", "Kurse",
              "KlassenLehrer"})
            ASSERT_TRUE(c().execute(QStringLiteral("delete from %1").arg(QLatin1String(t)))) << t;
        // A failed insert in here is a fatal failure during SetUp, after which gtest does not run
        // the test body.
        schule();
    }

    // Usable only after SetUp has obtained the database, since m_db is null until then.
    db::Connection &c() { return m_db->conn; }
    // Only builds the path and creates nothing, so it also serves for target folders and for names
    // that must not exist.
    QString datei(const QString &name) const { return QDir(ordner.path()).filePath(name); }

    // The assertion leaves only this function, not its caller: later inserts of the same helper
    // still run, and the first failure message is the one to look at.
    void ins(const QString &sql, const QVariantList &werte = {})
    {
        ASSERT_TRUE(c().execute(sql, werte))
            << sql.toStdString() << ": " << c().lastErrorText().toStdString();
    }

    // Student with a term row (ID 100 + student, +50 for a second row) and consent on platform 1.
    void schueler(int id, const QString &name, const QString &vorname, int status, int klasse, int jahrgang,
                  const QVariant &geburt, const char *geloescht = "-", int einwilligung = 1,
                  bool zugang = true)
    {
        // The term 11 is fixed in the statement and matches SJA_ID in exporter(). Student 3 alone
        // has no school address, which makes the LMS test fall back to the example address.
        ins(QStringLiteral(
                "insert into Schueler (ID, GU_ID, Name, Vorname, Status, Geloescht, "
                "Schuljahresabschnitts_ID, Geburtsdatum, EMail, SchulEmail) values (?,?,?,?,?,?,11,?,?,?)"),
            {id, QStringLiteral("{S-%1}").arg(id), name, vorname, status, QString::fromLatin1(geloescht),
             geburt, QStringLiteral("privat%1@mail.test").arg(id),
             id == 3 ? QVariant() : QStringLiteral("s%1@schule.test").arg(id)});
        // Grade rows point to this term row and not to the student: leistung(102, ...) belongs to
        // student 2.
        abschnitt(id, 100 + id, klasse, jahrgang, 0);
        // Credentials of students start at 1000 and those of teachers at 2000, so both fit into
        // the one table. The password holds ";" and a quote, for example Kw;2"x for student 2, to
        // test its quoting as well.
        if (zugang)
            ins(QStringLiteral("insert into CredentialsLernplattformen (ID, LernplattformID, Benutzername, "
                               "Initialkennwort) values (?, 1, ?, ?)"),
                {1000 + id, QStringLiteral("s.%1").arg(id), QStringLiteral("Kw;%1\"x").arg(id)});
        // Without an account the row is still written, with a null CredentialID. Consent and
        // account can thus be tested apart: student 6 has consent only and is expected in the
        // IServ file but not in the LMS or School Data Sync files.
        ins(QStringLiteral(
                "insert into SchuelerLernplattform (ID, SchuelerID, LernplattformID, CredentialID, "
                "EinwilligungNutzung) values (?, ?, 1, ?, ?)"),
            {id, id, zugang ? QVariant(1000 + id) : QVariant(), einwilligung});
    }
    // The caller picks the ID, which must be free, and wechsel numbers the rows of one student
    // within the term. The first row has 0.
    void abschnitt(int schueler, int id, int klasse, int jahrgang, int wechsel)
    {
        ins(QStringLiteral(
                "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                "WechselNr, Klassen_ID, Jahrgang_ID) values (?,?,11,?,?,?)"),
            {id, schueler, wechsel, klasse, jahrgang});
    }
    // A grade row: subject, course (0: class lesson), teacher, additional teacher.
    void leistung(int abschnitt, int fach, int kurs, int lehrer = 0, int zusatz = 0)
    {
        // The counter is raised before use, so the IDs run 1, 2, 3 and so on. An argument of 0 for
        // course, teacher or additional teacher is stored as null.
        ins(QStringLiteral(
                "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kurs_ID, Fachlehrer_ID, "
                "Zusatzkraft_ID) values (?,?,?,?,?,?)"),
            {++m_leistung, abschnitt, fach, kurs ? QVariant(kurs) : QVariant(),
             lehrer ? QVariant(lehrer) : QVariant(), zusatz ? QVariant(zusatz) : QVariant()});
    }
    // ident and sernr together form the teacher's official number; an empty sernr makes it
    // incomplete. fuerExport is the "+" or "-" flag of the table, and zugang decides on the
    // account as in schueler(). The official mail address is always null, so the expected files
    // show the private one.
    void lehrer(int id, const QString &krz, const QString &ident, const QString &sernr,
                const char *fuerExport, bool zugang)
    {
        ins(QStringLiteral(
                "insert into K_Lehrer (ID, GU_ID, Kuerzel, Nachname, Vorname, IdentNr1, SerNr, Sichtbar, "
                "FuerExport, Email, EMailDienstlich) values (?,?,?,?,?,?,?,'+',?,?,?)"),
            {id, QStringLiteral("{L-%1}").arg(id), krz, QStringLiteral("Lehrer%1").arg(id),
             QStringLiteral("Lea"), ident, sernr, QString::fromLatin1(fuerExport),
             QStringLiteral("l%1@privat.test").arg(id), QVariant()});
        if (zugang)
            ins(QStringLiteral("insert into CredentialsLernplattformen (ID, LernplattformID, Benutzername, "
                               "Initialkennwort) values (?, 1, ?, 'LK')"),
                {2000 + id, QStringLiteral("l.%1").arg(id)});
        ins(QStringLiteral("insert into LehrerLernplattform (ID, LehrerID, LernplattformID, CredentialID, "
                           "EinwilligungNutzung) values (?, ?, 1, ?, 1)"),
            {id, id, zugang ? QVariant(2000 + id) : QVariant()});
    }

    // Platform 1 and term 11 are the values that exporter() asks for.
    void schule()
    {
        ins(QStringLiteral(
            "insert into EigeneSchule (ID, SchulNr, Bezeichnung1, Strassenname, HausNr, Ort, PLZ, "
            "Schuljahresabschnitts_ID) values (1, '123456', 'Schule am See, Kelv', 'Seeweg', '4', "
            "'Kelv', '12345', 11)"));
        ins(QStringLiteral("insert into Lernplattformen (ID, Bezeichnung) values (1, 'SDS Test')"));
        ins(QStringLiteral("insert into EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang) values "
                           "(1, '05', '05'), (2, '06', '06')"));
        // Class 3 is another 5a, but of term 10. It is there to show that the teacher who leads it
        // gets no class in an export of term 11.
        ins(QStringLiteral("insert into Klassen (ID, Klasse, Jahrgang_ID, Schuljahresabschnitts_ID) values "
                           "(1, '5a', 1, 11), (2, '6b', 2, 11), (3, '5a', 1, 10)"));
        ins(QStringLiteral(
            "insert into EigeneSchule_Faecher (ID, FachKrz) values (1, 'D'), (2, 'E'), (3, 'M')"));
        // Two courses differ only in upper and lower case. IServ keeps both spellings, while
        // School Data Sync is expected to merge them into one section.
        ins(QStringLiteral("insert into Kurse (ID, KurzBez, Jahrgang_ID, Schuljahresabschnitts_ID) values "
                           "(1, 'AG1', 1, 11), (2, 'ag1', 1, 11), (3, 'Chor', 2, 11)"));
        // Students 1, 2, 3 and 8 are expected in the files of all three platforms. 4 (status), 5
        // (no consent) and 7 (marked as deleted) are expected in none of them.
        schueler(1, QStringLiteral("Berg"), QStringLiteral("Anna"), 2, 1, 1, QDate(2014, 5, 3));
        schueler(2, kWeich, QStringLiteral("Jo, Änn"), 2, 2, 2, QDate(2013, 1, 9));
        schueler(3, QStringLiteral("Cem"), QStringLiteral("Ali"), 2, 1, 1, QVariant());
        schueler(4, QStringLiteral("Status8"), QStringLiteral("X"), 8, 1, 1, QDate(2014, 1, 1));
        schueler(5, QStringLiteral("Ohne"), QStringLiteral("Einwilligung"), 2, 1, 1, QDate(2014, 1, 1), "-",
                 0);
        schueler(6, QStringLiteral("Ohne"), QStringLiteral("Zugang"), 2, 1, 1, QDate(2014, 1, 1), "-", 1,
                 false);
        schueler(7, QStringLiteral("Geloescht"), QStringLiteral("X"), 2, 1, 1, QDate(2014, 1, 1), "+");
        schueler(8, QStringLiteral("Wechsel"), QStringLiteral("Wim"), 2, 1, 1, QDate(2014, 2, 2));
        abschnitt(8, 158, 2, 2, 1); // class change within the term
        // Student 1 gets D and E as class lessons and course 1, hence the groups "AG1 05;D 5a;E
        // 5a" in the IServ file.
        leistung(101, 1, 0, 1);
        // No subject teacher, only an additional one: teacher 3 still gets the group "E 5a" in the
        // IServ teacher file.
        leistung(101, 2, 0, 0, 3);
        leistung(101, 1, 1, 1);
        leistung(102, 3, 0, 1);
        leistung(102, 1, 3);
        leistung(103, 1, 2);
        leistung(103, 1, 0);
        leistung(103, 1, 0); // the same class lesson twice
        // This lesson hangs on the second term row of student 8, so only the line for 6b has a
        // group and the one for 5a stays empty.
        leistung(158, 3, 0);
        // Teacher 1 has an account but no serial number. Teacher 2 is not marked for export and is
        // expected nowhere. Teacher 3 has both numbers but no account, and so is expected only in
        // the IServ file.
        lehrer(1, QStringLiteral("MEY"), QStringLiteral("12345"), QString(), "+", true);
        lehrer(2, QStringLiteral("NIX"), QStringLiteral("ABC"), QStringLiteral("7"), "-", true);
        lehrer(3, QStringLiteral("ZUS"), QStringLiteral("ABC"), QStringLiteral("7"), "+", false);
        ins(QStringLiteral(
            "insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (1, 1, 1), (3, 3, 1)"));
    }

    // Settings common to all platforms. The test still has to choose the persons in ExportGruppen
    // and a target: Dateiname for IServ and LMS, Verzeichnis for School Data Sync, or an Ablage.
    std::unique_ptr<TLernplattformExporter> exporter(TLernplattformArt art)
    {
        auto e = std::make_unique<TLernplattformExporter>(c());
        e->SetLernplattformArt(art);
        e->LernplattformID = 1;
        e->SJA_ID = 11;
        e->Schulnr = 123456;
        // Class lessons and courses both count; the expected group lists contain both kinds.
        e->Unterrichtsarten = uaKlasse | uaKurs;
        // Stands between the parts of a group name, as in "AG1 05". The LMS names are expected
        // with "-" all the same, as in "05-AG1".
        e->GruppenTrenner = QStringLiteral(" ");
        return e;
    }

    // Not owned: the database belongs to SchemaTestDatabases, which TearDownTestSuite releases.
    dbtest::TestDatabase *m_db = nullptr;
    // Deleted with its contents when the fixture goes, and new for each test, so a check that a
    // file does not exist cannot meet a file of an earlier test.
    QTemporaryDir ordner;
    // Starts at 0 with each new fixture, in step with the emptied table.
    int m_leistung = 0;
};

TEST_P(Lernplattform, IServSchuelerdatei)
{
    auto e = exporter(lpIServ);
    e->ExportGruppen = egSchueler;
    e->FeldnamenExportieren = true;
    e->Dateiname = datei(QStringLiteral("schueler.csv"));
    QProgressBar balken;
    // A value other than 0 beforehand, so that the 0 checked after the export proves a reset and
    // not an untouched bar.
    balken.setValue(3);
    e->ProgressBar = &balken;
    ASSERT_TRUE(e->Exportieren()) << e->Fehler().toStdString();
    // Lines are counted, not persons, and the header is left out: students 1, 2, 3 and 6 once and
    // student 8 twice make 6.
    EXPECT_EQ(e->Anzahl(), 6);
    EXPECT_EQ(balken.maximum(), 6);
    EXPECT_EQ(balken.value(), 0);
    const QByteArray b = bytes(e->Dateiname);
    EXPECT_TRUE(b.startsWith("\xEF\xBB\xBFImport-ID;Vorname;Nachname;Klasse;Gruppen\r\n"));
    EXPECT_TRUE(b.endsWith("\r\n"));
    // By class, last and first name; the name with ";" and quotes stays one field; the student who
    // changed class has two lines; the one without lessons an empty group list.
    const Zeilen erwartet{
        {"Import-ID", "Vorname", "Nachname", "Klasse", "Gruppen"},
        {"1", "Anna", "Berg", "5a", "AG1 05;D 5a;E 5a"},
        {"3", "Ali", "Cem", "5a", "ag1 05;D 5a;D 5a"},
        {"6", "Zugang", "Ohne", "5a", ""},
        {"8", "Wim", "Wechsel", "5a", ""},
        {"2", "Jo, Änn", kWeich, "6b", "Chor 06;M 6b"},
        {"8", "Wim", "Wechsel", "6b", "M 6b"},
    };
    EXPECT_EQ(perPython(e->Dateiname), erwartet);
    // The csv module would accept other spellings too, so the raw bytes are checked: the field is
    // enclosed in quotes and each inner quote is doubled.
    EXPECT_TRUE(b.contains("\"M\xC3\xBCl;ler \"\"Jr.\"\"\""));
    // The file holds personal data, so neither group nor others may read it. The owner's rights
    // are not part of the check.
    EXPECT_EQ(QFile::permissions(e->Dateiname) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

// One set of options with the line expected for Anna Berg. trenner joins the parts of a group name
// and teil3 is its optional last part, whereas listentrenner stands between the groups of one
// field. The columns stay separated by ";" in each case.
struct IServFall
{
    const char *name;
    TIDModus modus;
    TGruppenstil stil;
    const char *trenner, *teil3;
    QChar listentrenner;
    bool utf8;
    QStringList zeile; // Anna Berg
};

TEST_P(Lernplattform, IServVarianten)
{
    // The first case changes only the ID. The second puts the year before the course and adds a
    // third part: "05", "AG1" and "2024" give "05 AG1 2024". The third has no separator, so "AG1"
    // and "05" become "AG105". An empty third part leaves no trailing blank.
    const IServFall faelle[] = {
        {"Schulnr",
         imIDSchulnr,
         gsFachKurs,
         " ",
         "",
         QLatin1Char(';'),
         true,
         {"123456-1", "Anna", "Berg", "5a", "AG1 05;D 5a;E 5a"}},
        {"GUID Klasse zuerst",
         imIDGUID,
         gsKlasseStufe,
         " ",
         "2024",
         QLatin1Char(','),
         true,
         {"{S-1}", "Anna", "Berg", "5a", "05 AG1 2024,5a D 2024,5a E 2024"}},
        {"ANSI ohne Trenner",
         imNurID,
         gsFachKurs,
         "",
         "",
         QLatin1Char('|'),
         false,
         {"1", "Anna", "Berg", "5a", "AG105|D5a|E5a"}},
    };
    // The cases write to the same file one after the other, so each export has to replace the
    // previous content completely.
    for (const IServFall &f : faelle) {
        SCOPED_TRACE(f.name);
        auto e = exporter(lpIServ);
        e->ExportGruppen = egSchueler;
        e->IDModus = f.modus;
        e->Gruppenstil_1 = f.stil;
        e->GruppenTrenner = QString::fromLatin1(f.trenner);
        e->GruppeTeil3 = QString::fromLatin1(f.teil3);
        e->Trennzeichen = f.listentrenner;
        e->UTF8 = f.utf8;
        e->Dateiname = datei(QStringLiteral("v.csv"));
        ASSERT_TRUE(e->Exportieren()) << e->Fehler().toStdString();
        const Zeilen z = perPython(e->Dateiname, f.utf8 ? "utf-8-sig" : "cp1252");
        // Guards the access to row 4. No header is requested, so row 0 is Anna Berg and row 4 is
        // student 2, after students 1, 3, 6 and 8.
        ASSERT_GE(z.size(), 5);
        EXPECT_EQ(z.first(), f.zeile);
        EXPECT_EQ(z.at(4).at(2), kWeich); // Windows-1252 keeps the umlaut
        // Compared with the flag, this checks both directions: a byte-order mark with UTF-8 and
        // none with Windows-1252.
        EXPECT_EQ(bytes(e->Dateiname).startsWith("\xEF\xBB\xBF"), f.utf8);
    }
}

TEST_P(Lernplattform, IServLehrerdatei)
{
    auto e = exporter(lpIServ);
    e->ExportGruppen = egAlleLehrer | egKlassenLehrer;
    e->FeldnamenExportieren = true;
    e->LehrerIdentNrNutzen = true;
    // Goes only to the ID formed by mode, giving "1-L"; the official number "ABC-7" stays without
    // it.
    e->LehrerSuffixPraefix = QStringLiteral("L");
    e->KlassenIDListe = QStringLiteral("2"); // does not restrict the teacher file
    e->Dateiname = datei(QStringLiteral("lehrer.csv"));
    ASSERT_TRUE(e->Exportieren()) << e->Fehler().toStdString();
    // Teacher 1 lacks the serial number: ID by mode with suffix; teacher 3 has both numbers.
    EXPECT_EQ(sortiert(perPython(e->Dateiname)),
              (Zeilen{{"ID", "Vorname", "Nachname", "Information", "Klasse", "Gruppen"},
                      {"1-L", "Lea", "Lehrer1", "MEY", "5a", "AG1 05;D 5a;M 6b"},
                      {"ABC-7", "Lea", "Lehrer3", "ZUS", "", "E 5a"}}));
}

// Exportieren() returns false in two situations that only Fehler() tells apart: an empty text
// means there was nobody to export, a filled one means a failure. In neither may a file appear,
// even with field names requested.
TEST_P(Lernplattform, IServOhnePersonenKeineDatei)
{
    auto e = exporter(lpIServ);
    e->ExportGruppen = egSchueler;
    e->FeldnamenExportieren = true;
    // No student of the fixture has status 9.
    e->StatusListe = QStringLiteral("9");
    e->Dateiname = datei(QStringLiteral("leer.csv"));
    EXPECT_FALSE(e->Exportieren());
    EXPECT_TRUE(e->Fehler().isEmpty());
    EXPECT_FALSE(QFile::exists(e->Dateiname));
    // Neither students nor all teachers: nothing; a broken status list: a message and no file.
    e->ExportGruppen = egKlassenLehrer;
    EXPECT_FALSE(e->Exportieren());
    e->ExportGruppen = egSchueler;
    e->StatusListe = QStringLiteral("2,x");
    EXPECT_FALSE(e->Exportieren());
    EXPECT_FALSE(e->Fehler().isEmpty());
    EXPECT_FALSE(QFile::exists(e->Dateiname));
    // A database that cannot be read: the message, no file.
    db::Connection zu;
    // The connection was never opened. The exporter gets the same file name as before, so the next
    // existence check covers this attempt as well.
    TLernplattformExporter d(zu);
    d.ExportGruppen = egSchueler;
    d.Dateiname = e->Dateiname;
    EXPECT_FALSE(d.Exportieren());
    EXPECT_TRUE(
        d.Fehler().startsWith(QStringLiteral("Die Daten für die Lernplattform konnten nicht gelesen werden")))
        << d.Fehler().toStdString();
    EXPECT_FALSE(QFile::exists(e->Dateiname));
    // This kind is refused by Exportieren() even with valid persons and a file name.
    auto m = exporter(lpMoodle);
    m->ExportGruppen = egSchueler;
    m->Dateiname = e->Dateiname;
    EXPECT_FALSE(m->Exportieren());
}

// The password column depends on the target: a plain file leaves it empty even if passwords are
// requested, an encrypted archive fills it. The same exporter is used for both, so only Ablage and
// the class list differ in the second half.
TEST_P(Lernplattform, LmsOrdnerOhneKennwortArchivMitKennwort)
{
    const Zeilen erwartetSchueler{
        {"s.1", "123456-1", "Anna", "Berg", "s1@schule.test", "", "0", "5a|5a-D|5a-E|05-AG1"},
        {"s.2", "123456-2", "Jo, Änn", kWeich, "s2@schule.test", "", "0", "6b|6b-M|06-Chor"},
        {"s.3", "123456-3", "Ali", "Cem", "s.3@" + TLernplattformExporter::BeispielDomain(), "", "0",
         "5a|5a-D|5a-D|05-ag1"},
        {"s.8", "123456-8", "Wim", "Wechsel", "s8@schule.test", "", "0", "5a"},
        {"s.8", "123456-8", "Wim", "Wechsel", "s8@schule.test", "", "0", "6b|6b-M"},
    };
    auto e = exporter(lpPellagoLMS);
    e->ExportGruppen = egSchueler | egAlleLehrer;
    e->KennwortAusgeben = true;
    e->SchulEmailVerwenden = true;
    e->Dateiname = datei(QStringLiteral("lms.csv"));
    ASSERT_TRUE(e->Exportieren()) << e->Fehler().toStdString();
    Zeilen z = perPython(e->Dateiname);
    // Header, five student lines (student 8 has two) and teacher 1. The header comes although
    // field names were not requested.
    ASSERT_EQ(z.size(), 7);
    EXPECT_EQ(
        z.first().join(QLatin1Char(';')),
        "username;idnumber;firstname;lastname;email;password;profile_field_Lehrer_in;profile_field_Klasse");
    // School addresses chosen: student 3 has none and gets the example address.
    Zeilen schueler = z.mid(1, 5);
    // Only the student block is sorted. The teacher is expected after it as the last row, which a
    // sort of the whole list would hide.
    std::sort(schueler.begin(), schueler.end());
    EXPECT_EQ(schueler, erwartetSchueler);
    EXPECT_EQ(z.last(), (QStringList{"l.1", "l-123456-1", "Lea", "Lehrer1", "l1@privat.test", "", "1",
                                     "5a|5a-D|6b-M|05-AG1"}));

    // Into an archive the passwords go, and 7z gives them back with the archive password only.
    TExportAblage ablage =
        TExportAblage::InArchiv(datei(QStringLiteral("lms.zip")), QStringLiteral("Geheim 1!"));
    // The exporter holds only a pointer, so the object has to live as long as exports go through
    // it. Dateiname stays set and names the entry inside the archive.
    e->Ablage = &ablage;
    e->KlassenIDListe = QStringLiteral("2");
    ASSERT_TRUE(e->Exportieren()) << e->Fehler().toStdString();
    QString fehler;
    // The archive has to be completed before its rights, listing and contents can be examined.
    ASSERT_TRUE(ablage.Abschliessen(&fehler)) << fehler.toStdString();
    EXPECT_EQ(QFile::permissions(ablage.Ziel()) & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    EXPECT_TRUE(
        liste(ablage.Ziel(), QStringLiteral("Geheim 1!")).contains(QStringLiteral("Method = AES-256")));
    const QString aus = datei(QStringLiteral("aus"));
    // The wrong password gets a folder of its own, so that remains of this attempt cannot pass for
    // the result of the right one. The successful extraction afterwards also shows that 7z itself
    // was running.
    EXPECT_NE(entpacken(ablage.Ziel(), QStringLiteral("falsch"), datei(QStringLiteral("falsch"))), 0);
    ASSERT_EQ(entpacken(ablage.Ziel(), QStringLiteral("Geheim 1!"), aus), 0);
    z = sortiert(perPython(QDir(aus).filePath(QStringLiteral("lms.csv"))));
    // Class 2 leaves student 2 and the second row of student 8. Sorted by user name the rows are
    // the header, l.1, s.2 and s.8.
    ASSERT_EQ(z.size(), 4);
    EXPECT_EQ(z.at(2).mid(0, 6),
              (QStringList{"s.2", "123456-2", "Jo, Änn", kWeich, "s2@schule.test", "Kw;2\"x"}));
    EXPECT_EQ(z.at(3).at(5), "Kw;8\"x");
    // The class list also restricts the teacher's lessons.
    EXPECT_EQ(z.at(1),
              (QStringList{"l.1", "l-123456-1", "Lea", "Lehrer1", "l1@privat.test", "LK", "1", "5a|6b-M"}));
}

// With no teacher account left and no students chosen there is no line to write, so the LMS header
// alone must not produce a file.
TEST_P(Lernplattform, LmsNurLehrerOhneZugangKeineDatei)
{
    ins(QStringLiteral("update LehrerLernplattform set CredentialID=null"));
    auto e = exporter(lpPellagoLMS);
    e->ExportGruppen = egKlassenLehrer;
    e->Dateiname = datei(QStringLiteral("lms.csv"));
    EXPECT_FALSE(e->Exportieren());
    EXPECT_TRUE(e->Fehler().isEmpty());
    EXPECT_FALSE(QFile::exists(e->Dateiname));
}

TEST_P(Lernplattform, SchoolDataSync)
{
    // The replacements act on the names: "Änn" becomes "Aenn" and "Mül;ler" becomes "Muel;ler".
    // The user names stay those stored in the credentials.
    TUsernameGenerator generator(123456, &c(), QStringLiteral("SQLITE"),
                                 std::vector<TUnicodeErsetzung>{{QStringLiteral("Ä"), QStringLiteral("Ae")},
                                                                {QStringLiteral("ü"), QStringLiteral("ue")}});
    auto e = exporter(lpTeams);
    e->ExportGruppen = egSchueler | egAlleLehrer;
    // Here this is the column separator, unlike in the IServ files, where it separates the groups
    // within a field.
    e->Trennzeichen = QLatin1Char(',');
    e->KennwortAusgeben = true;
    e->UsernameGenerator = &generator;
    // This platform gets a set of files with fixed names, hence a folder instead of a file name.
    e->Verzeichnis = ordner.path();
    ASSERT_TRUE(e->Exportieren()) << e->Fehler().toStdString();
    const auto lies = [&](const QString &ordner, const char *name) {
        return perPython(QDir(ordner).filePath(QString::fromLatin1(name)), "utf-8-sig", ",");
    };
    const QString o = ordner.path();
    EXPECT_EQ(lies(o, "school.csv"),
              (Zeilen{{"SIS ID", "Name", "Adress", "City", "Zip"},
                      {"123456", "Schule am See_ Kelv", "Seeweg 4", "Kelv", "12345"}}));
    // The comma of a name becomes "_", the quotes stay inside the field; no birth date: empty; no
    // password in a plain folder.
    EXPECT_EQ(
        lies(o, "student.csv"),
        (Zeilen{{"SIS ID", "School SIS ID", "Username", "Password", "First Name", "Last Name",
                 "Secondary Email", "Grade", "Birthdate"},
                {"1", "123456", "s.1", "", "Anna", "Berg", "privat1@mail.test", "05", "2014-05-03"},
                {"3", "123456", "s.3", "", "Ali", "Cem", "privat3@mail.test", "05", ""},
                {"8", "123456", "s.8", "", "Wim", "Wechsel", "privat8@mail.test", "05", "2014-02-02"},
                {"2", "123456", "s.2", "", "Jo_ Aenn", "Muel;ler \"Jr.\"", "privat2@mail.test", "06",
                 "2013-01-09"},
                {"8", "123456", "s.8", "", "Wim", "Wechsel", "privat8@mail.test", "06", "2014-02-02"}}));
    // "AG1 05" and "ag1 05" share one section; every enrollment names a section of the file.
    const Zeilen sektionen = lies(o, "section.csv");
    // The sections stand in the order in which the enrollments first name them, and the first
    // spelling wins: student 1 brings "AG1 05", so student 3's "ag1 05" is enrolled under that
    // name.
    EXPECT_EQ(sektionen, (Zeilen{{"SIS ID", "School SIS ID", "Section Name"},
                                 {"D 5a", "123456", "D 5a"},
                                 {"E 5a", "123456", "E 5a"},
                                 {"AG1 05", "123456", "AG1 05"},
                                 {"M 6b", "123456", "M 6b"},
                                 {"Chor 06", "123456", "Chor 06"}}));
    // There is no header in this file. The double lesson of student 3 stays as two enrollments,
    // though its section is listed once.
    EXPECT_EQ(lies(o, "studentenrollment.csv"), (Zeilen{{"D 5a", "1"},
                                                        {"E 5a", "1"},
                                                        {"AG1 05", "1"},
                                                        {"D 5a", "3"},
                                                        {"D 5a", "3"},
                                                        {"AG1 05", "3"},
                                                        {"M 6b", "2"},
                                                        {"Chor 06", "2"},
                                                        {"M 6b", "8"}}));
    EXPECT_EQ(lies(o, "teacher.csv"),
              (Zeilen{{"SIS ID", "School SIS ID", "Username", "Password", "First Name", "Last Name",
                       "Secondary Email"},
                      {"1", "123456", "l.1", "", "Lea", "Lehrer1", "l1@privat.test"}}));
    // Also without a header. "E 5a" is missing because its only teacher, number 3, has no account
    // and is not in teacher.csv either.
    EXPECT_EQ(lies(o, "teacherroster.csv"), (Zeilen{{"D 5a", "1"}, {"M 6b", "1"}, {"AG1 05", "1"}}));
    // The literal is split on purpose: D is a hexadecimal digit and would otherwise be read as
    // part of the escape \xBF.
    EXPECT_TRUE(bytes(QDir(o).filePath("studentenrollment.csv"))
                    .startsWith("\xEF\xBB\xBF"
                                "D 5a,1\r\n"));
    for (const char *n : {"school.csv", "student.csv", "teacher.csv", "section.csv"})
        EXPECT_EQ(QFile::permissions(QDir(o).filePath(QString::fromLatin1(n))) & QFile::ReadOther,
                  QFile::Permissions())
            << n;
}

TEST_P(Lernplattform, SchoolDataSyncSemikolonArchivUndLeer)
{
    // An empty replacement list, so umlauts stay as they are and only the separator is exchanged
    // in the names.
    TUsernameGenerator generator(123456, &c(), QStringLiteral("SQLITE"), std::vector<TUnicodeErsetzung>{});
    // ";" as separator: the section name with ";" becomes "_" in both files; the membership files
    // keep the comma and quote a name that holds one.
    ins(QStringLiteral("update Kurse set KurzBez='A;G,1' where ID=1"));
    auto e = exporter(lpTeams);
    e->ExportGruppen = egSchueler;
    e->Trennzeichen = QLatin1Char(';');
    e->UsernameGenerator = &generator;
    TExportAblage ablage = TExportAblage::InArchiv(datei(QStringLiteral("sds.zip")), QStringLiteral("pw"));
    e->Ablage = &ablage;
    ASSERT_TRUE(e->Exportieren()) << e->Fehler().toStdString();
    // Only students are chosen, so teacher.csv and teacherroster.csv are not created at all.
    EXPECT_EQ(ablage.Dateien(),
              (QStringList{"school.csv", "student.csv", "studentenrollment.csv", "section.csv"}));
    QString fehler;
    ASSERT_TRUE(ablage.Abschliessen(&fehler)) << fehler.toStdString();
    const QString aus = datei(QStringLiteral("aus"));
    ASSERT_EQ(entpacken(ablage.Ziel(), QStringLiteral("pw"), aus), 0);
    const Zeilen schueler = perPython(QDir(aus).filePath("student.csv"));
    ASSERT_EQ(schueler.size(), 6);
    // The exchange of the separator reaches this column too: Kw;1"x arrives with "_" while its
    // quote stays.
    EXPECT_EQ(schueler.at(1).at(3), QStringLiteral("Kw_1\"x"));
    EXPECT_EQ(schueler.at(4).at(5), "Mül_ler \"Jr.\"");
    // Index 3 is the third section after the header, following D 5a and E 5a. The enrollment file
    // has no header, so the same course stands there at index 2.
    EXPECT_EQ(perPython(QDir(aus).filePath("section.csv")).at(3),
              (QStringList{"A_G,1 05", "123456", "A_G,1 05"}));
    EXPECT_EQ(perPython(QDir(aus).filePath("studentenrollment.csv"), "utf-8-sig", ",").at(2),
              (QStringList{"A_G,1 05", "1"}));

    // Nobody consenting: a student file with the header, an enrollment file and a section file
    // holding only the byte-order mark.
    ins(QStringLiteral("update SchuelerLernplattform set EinwilligungNutzung=0"));
    // Without this the export would still go to the completed archive instead of the folder.
    e->Ablage = nullptr;
    e->Verzeichnis = datei(QStringLiteral("leer"));
    // The folder has to exist beforehand; the last check of this test shows that a missing one is
    // refused.
    ASSERT_TRUE(QDir().mkpath(e->Verzeichnis));
    // Having nobody to export counts as success here, in contrast to the IServ and LMS files.
    ASSERT_TRUE(e->Exportieren()) << e->Fehler().toStdString();
    EXPECT_EQ(perPython(QDir(e->Verzeichnis).filePath("student.csv")).size(), 1);
    EXPECT_EQ(bytes(QDir(e->Verzeichnis).filePath("studentenrollment.csv")), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes(QDir(e->Verzeichnis).filePath("section.csv")), QByteArray("\xEF\xBB\xBF"));
    // Without generator or folder: a message.
    e->UsernameGenerator = nullptr;
    EXPECT_FALSE(e->Exportieren());
    EXPECT_FALSE(e->Fehler().isEmpty());
    // Put back so that the next refusal can come only from the missing folder.
    e->UsernameGenerator = &generator;
    e->Verzeichnis = datei(QStringLiteral("fehlt"));
    EXPECT_FALSE(e->Exportieren());
    EXPECT_TRUE(e->Fehler().contains(QStringLiteral("existiert nicht")));
}

TEST_P(Lernplattform, Befehlszeile)
{
    if (GetParam() == dbtest::Backend::MariaDB)
        GTEST_SKIP() << "the command line opens school files";
    QString ausText, errText;
    QTextStream aus(&ausText), err(&errText);
    // The program gets the database by its path and opens it itself, while the fixture's
    // connection stays open.
    const QStringList db{QStringLiteral("--db"), c().params().database};
    const QString o = ordner.path();
    EXPECT_EQ(ExportProgramm(db + QStringList{"iserv", "--datei", datei("iserv.csv"), "--plattform", "1",
                                              "--feldnamen", "--klassen", "6b"},
                             aus, err),
              0);
    // Class 6b, given by name, leaves students 2 and 8, plus the header.
    EXPECT_EQ(perPython(datei("iserv.csv")).size(), 3);
    EXPECT_EQ(ExportProgramm(db + QStringList{"lms", "--datei", datei("lms.csv"), "--plattform", "SDS Test",
                                              "--kennwort"},
                             aus, err),
              0);
    // Asking for passwords in a plain file is no error: the run returns 0, writes a hint to the
    // error stream and leaves the column empty.
    EXPECT_TRUE(errText.contains(QStringLiteral("verschlüsseltes Archiv")));
    EXPECT_EQ(perPython(datei("lms.csv")).at(1).at(5), QString());
    qputenv("TESSIL_ARCHIV_KENNWORT", "Kw 2");
    const int rc = ExportProgramm(db + QStringList{"sds", "--archiv", datei("sds.zip")}, aus, err);
    // Removed before the first check of the result, so that a failing assertion cannot leave the
    // password behind for other tests. The refusal of x.zip further down also relies on it being
    // gone.
    qunsetenv("TESSIL_ARCHIV_KENNWORT");
    EXPECT_EQ(rc, 0) << errText.toStdString();
    ASSERT_EQ(entpacken(datei("sds.zip"), QStringLiteral("Kw 2"), datei("sds")), 0);
    // The separator is a comma here, so the ";" of the password stays, unlike in the test with ";"
    // as separator.
    EXPECT_EQ(perPython(datei("sds/student.csv"), "utf-8-sig", ",").at(1).at(3), "Kw;1\"x");
    EXPECT_EQ(perPython(datei("sds/student.csv"), "utf-8-sig", ",").at(4).at(4), "Jo_ Aenn");
    // Refused: an archive without password, an unknown class, a missing folder.
    EXPECT_EQ(ExportProgramm(db + QStringList{"sds", "--archiv", datei("x.zip")}, aus, err), 1);
    EXPECT_EQ(
        ExportProgramm(db + QStringList{"iserv", "--datei", datei("x.csv"), "--klassen", "9z"}, aus, err), 1);
    // Code 2 instead of 1: the arguments are accepted, and the export itself fails because of the
    // missing folder.
    EXPECT_EQ(ExportProgramm(db + QStringList{"sds", "--ordner", o + "/fehlt"}, aus, err), 2);
    // The refused run must not leave an archive behind either.
    EXPECT_FALSE(QFile::exists(datei("x.zip")));
}

// Runs each test once per backend. The expected rows are the same for both, so differences in
// sorting or null handling between the databases show up as failures.
INSTANTIATE_TEST_SUITE_P(Datenbanken, Lernplattform,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         [](const testing::TestParamInfo<dbtest::Backend> &i) {
                             // gtest allows only letters, digits and underscores in these names,
                             // and each must be unique within the suite.
                             return i.param == dbtest::Backend::MariaDB ? "MariaDB" : "SQLite";
                         });

} // namespace lernplattformtest
