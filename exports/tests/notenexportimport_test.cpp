// The grade-module file route (form BA) on a small school of both kinds: the written ".zvq" file is
// opened with the sqlcipher shell and the key (our own keyed connection where the shell is missing)
// and its rows compared, case by case; the failures leave no file behind.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/messagedialog.h"
#include "core/util/secrets.h"
#include "exports/exportbefehl.h"
#include "exports/grademodule/notenexportdialog.h"
#include "exports/grademodule/notenexportimport.h"
#include "exports/grademodule/notenmodulexport.h"
#include "server/demoschool.h"
#include "server/schema/ddlgenerator.h"
#include "server/testsupport/schematestdatabase.h"
#include "server/testsupport/demotemplate.h"

// Named, so that the unity build keeps these helpers apart from the other test files' ones.
namespace zvqtest {

// Checks the grade files the export writes by reading them back and comparing rows. The fixture
// empties and refills a small school before each parameterized test, exporter() prepares a
// TNotenExportImport on it, and SetzeLehrer_ID then writes one teacher's keyed file into a
// temporary folder, so flags and filters must be set before that call. lesen() opens the result
// with the key and returns its rows as text, while dateien() shows what else was left in the
// folder. The later tests take the same path through TNotenmodulExport, the command line and the
// dialog, the last one on a larger demo school.
const QString kSchluessel = QStringLiteral("Test-Zvq-Schluessel-1");

// The directory macro is joined to the literal at compile time, so the tests read the template
// from the build tree they were compiled for, whatever the working directory is.
QString vorlageImBau()
{
    return QStringLiteral(TESSIL_BINARY_DIR "/exports/Vorlagen/ZVQ.sqlite");
}

// Rows of a keyed file as "a|b|c" lines: through the sqlcipher shell, the outside reader, when
// it is installed (the key goes in on standard input, not on the command line).
QStringList lesen(const QString &datei, const QString &sql, const QString &schluessel = kSchluessel)
{
    // An empty path means that the shell is not installed, and the function goes on to the keyed
    // connection further down.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (!shell.isEmpty()) {
        QProcess p;
        p.start(shell, {QStringLiteral("-batch"), datei});
        // The key has to be set before the first statement that reads the file. Quotes are doubled
        // for SQL, so a'b is sent as 'a''b'. The two-argument arg() replaces both places in one
        // pass, so a "%2" inside the key would stay plain text.
        p.write(QStringLiteral("PRAGMA key='%1';\n%2;\n")
                    .arg(QString(schluessel).replace(QLatin1Char('\''), QStringLiteral("''")), sql)
                    .toUtf8());
        // Closing the channel gives the shell its end of input. Without it the shell would wait
        // for more statements and the wait below would run into its 30 seconds.
        p.closeWriteChannel();
        if (!p.waitForFinished(30000))
            return {QStringLiteral("<Zeitüberschreitung>")};
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Whatever the shell writes to its error output becomes a single marked row, so the
        // caller's comparison fails and prints the reason instead of showing only missing rows.
        if (!err.isEmpty())
            return {QStringLiteral("<Fehler> ") + err.trimmed()};
        // The last line break would otherwise add an empty row. A query without rows gives an
        // empty list, which the expectations write as {}.
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The second way must give the same text as the shell: columns joined with "|" and one entry
    // per row. The file is opened read-only, so checking it cannot change it.
    db::Connection c;
    db::ConnectionParams p;
    p.kind = db::DriverKind::SQLite;
    p.database = datei;
    p.encryptionKey = schluessel;
    p.readOnly = true;
    db::ResultSet rs;
    if (!c.open(p) || !c.select(sql, rs))
        return {QStringLiteral("<Fehler> ") + c.lastErrorText()};
    QStringList out;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        QStringList f;
        // NULL and empty text come out alike here, as they do in the shell. Queries that must tell
        // them apart use coalesce(..., 'NULL').
        for (const QVariant &v : r)
            f << (v.isNull() ? QString() : v.toString());
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

// Fixture that runs each test once per database backend. The school tables are rebuilt for each
// test, and the output folder is new each time, because gtest creates a new fixture object per
// test.
class ZvqDatei : public testing::TestWithParam<dbtest::Backend>
{
protected:
    // The test databases outlive the single test and are given back once, after the last test of
    // the suite.
    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }

    // A missing database has two outcomes: with a skip text the test is skipped, without one it
    // fails with the error text. Both macros leave SetUp at once, so m_db is not used while null.
    void SetUp() override
    {
        QString skip, error;
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        if (!m_db) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        ASSERT_TRUE(ordner.isValid());
        // The tables are emptied first, so that the fixed IDs inserted by schule() cannot collide
        // with rows already in the database and the expected rows depend on this school alone.
        for (const char *t : {"EigeneSchule",
                              "Schuljahresabschnitte",
                              "EigeneSchule_Jahrgaenge",
                              "EigeneSchule_Faecher",
                              "K_Lehrer",
                              "Klassen",
                              "KlassenLehrer",
                              "Schueler",
                              "SchuelerLernabschnittsdaten",
                              "SchuelerLeistungsdaten",
                              "SchuelerEinzelleistungen",
                              "K_Einzelleistungen",
                              "Floskeln",
                              "Floskelgruppen",
                              "SchuelerLD_PSFachBem",
                              "SchuelerFoerderempfehlungen",
                              "SchuelerBKFaecher",
                              "SchuelerSprachenfolge",
                              "Kurse",
                              "SchuelerZuweisungen"})
            ASSERT_TRUE(c().execute(QStringLiteral("delete from %1").arg(QLatin1String(t)))) << t;
        schule();
    }

    db::Connection &c() { return m_db->conn; }

    // ASSERT_TRUE leaves only this helper, so schule() carries on with its next insert after a
    // failure. The failure is still fatal for SetUp, and gtest then does not run the test body.
    void ins(const QString &sql, const QVariantList &werte)
    {
        ASSERT_TRUE(c().execute(sql, werte))
            << sql.toStdString() << ": " << c().lastErrorText().toStdString();
    }

    // Classes 5a (class teacher KL, deputy STV) and 5b (class teacher MUE) of term 2024/2.
    void schule()
    {
        // Section row 11 is the exported term 2024/2. Row 10 is the term before it and holds data
        // that must stay out of a section 2 file, such as grade row 9.
        ins(QStringLiteral("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (10, 2024, 1), "
                           "(11, 2024, 2)"),
            {});
        ins(QStringLiteral(
                "insert into EigeneSchule (ID, SchulformKrz, Schuljahresabschnitts_ID, AnzahlAbschnitte, "
                "AnzJGS_Jahr, SchulNr) values (1, 'BA', 11, 2, 1, 999001)"),
            {});
        // Year group 2 is marked invisible, and the full-table test expects only year group 1 in
        // the file.
        ins(QStringLiteral(
                "insert into EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, ASDBezeichnung, "
                "SekStufe, Sortierung, Sichtbar) values (1, '05', '05', 'Klasse 5', 'SI', 1, '+'), "
                "(2, '06', '06', 'Klasse 6', 'SI', 2, '-')"),
            {});
        ins(QStringLiteral(
                "insert into EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, IstSprache, MaxBemZeichen, "
                "Sichtbar) values (1, 'D', 'Deutsch', '-', 300, '+'), (2, 'M', 'Mathematik', '-', 0, "
                "'+'), (3, 'E', 'Englisch', '+', 0, '+')"),
            {});
        ins(QStringLiteral("insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname, Sichtbar) values "
                           "(1, 'MUE', 'Müller', 'Eva', '+'), (2, 'KL', 'Klein', 'Karl', '+'), "
                           "(3, 'STV', 'Stein', 'Vera', '+'), (4, 'SON', 'Sommer', 'Nina', '+'), "
                           "(5, 'XY', 'Ypsilon', 'Xaver', '+')"),
            {});
        ins(QStringLiteral("insert into Klassen (ID, Klasse, Schuljahresabschnitts_ID, Jahrgang_ID) values "
                           "(1, '5a', 11, 1), (2, '5b', 11, 1)"),
            {});
        // Reihenfolge tells the roles apart: 1 is the class teacher and 2 the deputy. Class 5a has
        // both, class 5b only teacher 1.
        ins(QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (1, 2, 1), "
                           "(1, 3, 2), (2, 1, 1)"),
            {});
        // Anna 5a, Ben 5a deleted, Carl 5a locked, Dora 5b.
        ins(QStringLiteral(
                "insert into Schueler (ID, GU_ID, Name, Vorname, Geschlecht, Klasse, Status, Gesperrt, "
                "Geloescht, Jahrgang_ID, ASDJahrgang, ASDSchulform, ZieldifferentesLernen, "
                "Uebergangsempfehlung_JG5) values "
                "(1, 'G-1', 'Arndt', 'Anna', 4, '5a', 2, '-', '-', 1, '05', 'BA', '-', 'GY'), "
                "(2, 'G-2', 'Bode', 'Ben', 3, '5a', 2, '-', '+', 1, '05', 'BA', '-', NULL), "
                "(3, 'G-3', 'Cramer', 'Carl', 3, '5a', 2, '+', '-', 1, '05', 'BA', '-', NULL), "
                "(4, 'G-4', 'Dietz', 'Dora', 4, '5b', 6, '-', '-', 1, '05', 'BA', '-', NULL)"),
            {});
        // Rows 101 to 104 belong to students 1 to 4 in the current term, row 100 to Anna in the
        // earlier one. Only Dora's row 104 names a special-needs teacher, teacher 4, and this is
        // how that teacher reaches her data although no class is assigned to teacher 4.
        ins(QStringLiteral(
                "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                "WechselNr, AOSF, Gesamtnote_NW, Gesamtnote_GS, SumFehlStd, SumFehlStdU, ZeugnisBem, "
                "Sonderpaedagoge_ID) values "
                "(101, 1, 11, 0, '-', 2, NULL, 6, 1, 'Versetzt', NULL), "
                "(102, 2, 11, 0, '-', NULL, NULL, 0, 0, NULL, NULL), "
                "(103, 3, 11, 0, '-', NULL, NULL, 0, 0, NULL, NULL), "
                "(104, 4, 11, 0, '+', NULL, 3, 2, 0, NULL, 4), "
                "(100, 1, 10, 0, '-', NULL, NULL, 0, 0, NULL, NULL)"),
            {});
        // This is the only course. Grade row 7 refers to course 99, so its KurzBez and Kurs_ID are
        // expected empty, while the grade itself is still exported.
        ins(QStringLiteral("insert into Kurse (ID, KurzBez) values (1, 'D-GK1')"), {});
        // The course type 'E' for Anna's subject 1 shows up in the Zuweisung column only when
        // ZuweisungExport is set. The full-table test expects the column empty, the template test
        // expects "1|E".
        ins(QStringLiteral(
                "insert into SchuelerZuweisungen (Abschnitt_ID, Fach_ID, Kursart) values (101, 1, 'E')"),
            {});
        // ID, section row, subject, teacher, AufZeugnis, Hochrechnung, VorherAbgeschl, course
        ins(QStringLiteral(
                "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer, AufZeugnis, "
                "Hochrechnung, "
                "VorherAbgeschl, Kurs_ID, NotenKrz, Kursart, FehlStd, uFehlStd, Sortierung, Warnung) values "
                "(1, 101, 1, 'MUE', '+', NULL, '-', 1, '2', 'PUK', 4, 1, 10, '-'), "
                "(2, 101, 2, 'MUE', '-', NULL, '-', NULL, '3', 'PUK', 0, 0, 20, '-'), "
                "(3, 101, 3, 'MUE', '+', 1, '-', NULL, '4', 'PUK', 0, 0, 30, '-'), "
                "(4, 102, 1, 'MUE', '+', 0, '-', NULL, '5', 'PUK', 0, 0, 10, '-'), "
                "(5, 101, 3, 'XY', '+', NULL, '+', NULL, '1', 'PUK', 0, 0, 30, '-'), "
                "(6, 101, 2, 'XY', '+', NULL, NULL, NULL, '2', 'PUK', 0, 0, 20, '-'), "
                "(7, 104, 1, 'MUE', '+', NULL, '-', 99, '3', 'PUK', 2, 0, 10, '+'), "
                "(8, 103, 1, 'MUE', '+', NULL, '-', NULL, '4', 'PUK', 0, 0, 10, '-'), "
                "(9, 100, 2, 'MUE', '+', NULL, '+', NULL, '2', 'PUK', 0, 0, 20, '-')"),
            {});
        // Partial grade 51 below uses kind 1 and 53 uses kind 2. Row 52 has no kind and must not
        // reach the file.
        ins(QStringLiteral(
                "insert into K_Einzelleistungen (ID, Bezeichnung, Sortierung) values (1, 'Klassenarbeit', "
                "1), (2, 'Mündlich', 2)"),
            {});
        ins(QStringLiteral("insert into SchuelerEinzelleistungen (ID, Leistung_ID, Art_ID, NotenKrz) values "
                           "(51, 1, 1, '2+'), (52, 1, NULL, '3'), (53, 1, 2, '')"),
            {});
        ins(QStringLiteral("insert into Floskelgruppen (Kuerzel, Bezeichnung, Hauptgruppe, Farbe) values "
                           "('ALL', 'Allgemein', 'ALL', 255)"),
            {});
        ins(QStringLiteral(
                "insert into Floskeln (Kuerzel, Floskeltext, FloskelGruppe, Floskelfach, Floskelniveau, "
                "Floskeljahrgang) values ('F1', '$Vorname$ arbeitet mit.', 'ALL', 'D', NULL, '05')"),
            {});
        ins(QStringLiteral("insert into SchuelerLD_PSFachBem (ID, Abschnitt_ID, ASV, LELS, AUE, ESF) values "
                           "(201, 101, 'ruhig', 'gut', NULL, NULL), (202, 104, 'lebhaft', NULL, NULL, NULL)"),
            {});
        // FE-2 is completed and is expected in no file. Lehrer_ID does not decide who gets a row:
        // FE-3 names teacher 4 but is also expected for teacher 1, the class teacher of 5b, and
        // FE-1 names teacher 2 but goes to the deputy of 5a as well.
        ins(QStringLiteral(
                "insert into SchuelerFoerderempfehlungen (GU_ID, Abschnitt_ID, Lehrer_ID, Abgeschlossen, "
                "DatumAngelegt, "
                "Methodische_Komp, Faecher) values ('FE-1', 101, 2, '-', '2024-02-03 00:00:00', 'Ordnung', "
                "'D'), "
                "('FE-2', 101, 2, '+', NULL, 'alt', 'M'), ('FE-3', 104, 4, '-', NULL, 'Lesen', 'D')"),
            {});
        // For teacher 1 in term 11 the rows split like this: 301 matches the term and 302 has no
        // term, so both are exported; 303 belongs to term 10 and 304 to teacher 5, so both stay
        // out.
        ins(QStringLiteral("insert into SchuelerBKFaecher (ID, Schueler_ID, Fach_ID, Fachlehrer_ID, "
                           "Schuljahresabschnitts_ID, Vornote, NoteAbschluss) values "
                           "(301, 1, 1, 1, 11, '2', '2'), (302, 1, 2, 1, NULL, '3', NULL), "
                           "(303, 1, 3, 1, 10, '1', NULL), (304, 1, 3, 5, 11, '4', NULL)"),
            {});
        ins(QStringLiteral("insert into SchuelerSprachenfolge (ID, Schueler_ID, Sprache, ReihenfolgeNr, "
                           "ASDJahrgangVon) values (401, 1, 'E', 1, '05'), (402, 1, 'F', 2, '06'), "
                           "(403, 4, 'E', 1, '05')"),
            {});
    }

    // Returns an exporter that has not written anything yet, with the subject-teacher path and the
    // optional tables switched on. The class-teacher flags keep their defaults unless a test sets
    // them. Section and suffix go to the constructor, the other settings are plain members that a
    // test may still change before SetzeLehrer_ID.
    std::unique_ptr<TNotenExportImport> exporter(int abschnitt = 2, const QString &suffix = {})
    {
        auto e = std::make_unique<TNotenExportImport>(&c(), QStringLiteral("BA"), 999001, 2024, abschnitt, 2,
                                                      1, ordner.path(), suffix);
        e->Vorlage = vorlageImBau();
        e->Kennwort = kSchluessel;
        e->FachlehrerExport = true;
        e->Teilleistungen_Export = true;
        e->Foerdermassnahmen_Export = true;
        e->ZP10_BKA_Export = true;
        return e;
    }

    // Hidden files are listed too, so a leftover temporary file with a leading dot also breaks the
    // comparison. Sorting by name keeps the order fixed.
    QStringList dateien() const
    {
        return QDir(ordner.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QString datei(const QString &name) const { return QDir(ordner.path()).filePath(name); }

    // A template of its own: the built one changed by SQL.
    QString vorlage(const QString &name, const QString &sql)
    {
        // The changed template is placed beside the output folder, not in it, because dateien()
        // would otherwise count it as an exported file. QFile::copy does not overwrite, so an
        // older copy of the same name is removed first.
        const QString ziel = datei(QStringLiteral("../") + name);
        QFile::remove(ziel);
        EXPECT_TRUE(QFile::copy(vorlageImBau(), ziel));
        // The copy takes over the permissions of its source. Without write permission for the
        // owner the shell below could not change a template that is read-only in the build tree.
        QFile(ziel).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The plain shell: it drops columns, which the library's older engine cannot.
        QProcess p;
        // With -bail the shell stops at the first failing statement and returns a nonzero code, so
        // a half-changed template is noticed here and not later as a puzzling export result.
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), ziel, sql});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return ziel;
    }

    // Borrowed from SchemaTestDatabases and not deleted here; null when SetUp skipped or failed.
    dbtest::TestDatabase *m_db = nullptr;
    QTemporaryDir ordner;
};

// Takes teacher 1 through one export with everything optional switched on and compares the file
// table by table. The expected rows follow from the cases laid out in schule().
TEST_P(ZvqDatei, FachlehrerDateiMitAllenTabellen)
{
    auto e = exporter();
    // This one call does the whole export: it looks up the teacher, names the file and writes it.
    // The second argument is expected again in Users.US_PasswordHash.
    e->SetzeLehrer_ID(1, QStringLiteral("hash-1"));
    ASSERT_TRUE(e->Fehler().isEmpty()) << e->Fehler().toStdString();
    EXPECT_EQ(e->LehrerKuerzel(), QStringLiteral("MUE"));
    EXPECT_EQ(e->Filename(), datei(QStringLiteral("MUE_2024_2.zvq")));
    EXPECT_EQ(dateien(), QStringList{QStringLiteral("MUE_2024_2.zvq")});
    const QFileDevice::Permissions rechte = QFileInfo(e->Filename()).permissions();
    EXPECT_TRUE(rechte.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The file holds grades, so neither the group nor other users may read or write it.
    EXPECT_FALSE(rechte & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                           QFileDevice::WriteOther));
    EXPECT_TRUE(e->DatenExportiert());
    // Deleted-but-unlocked Ben stays; the locked one, "-" on the certificate and projections leave.
    EXPECT_EQ(lesen(e->Filename(),
                    QStringLiteral("select Leistung_ID, Name, FachBez, NotenKrz, AktSchuljahr, AktAbschnitt, "
                                   "JahrgangIntern, KurzBez, Kurs_ID, Zuweisung, Modifiziert from "
                                   "SchuelerLeistungsdaten order by Leistung_ID")),
              QStringList({"1|Arndt, Anna|D|2|2024|2|05|D-GK1|1||0", "4|Bode, Ben|D|5|2024|2|05||||0",
                           "7|Dietz, Dora|D|3|2024|2|05||||0"}));
    // The counters must agree with the file: grade rows 1, 4 and 7 belong to three different
    // students, Anna, Ben and Dora.
    EXPECT_EQ(e->AnzahlLeistungsdaten(), 3);
    EXPECT_EQ(e->AnzahlSchueler(), 3);
    // Partial grades with a kind; an empty grade as NULL.
    EXPECT_EQ(
        lesen(e->Filename(), QStringLiteral("select ID, Art_ID, Leistung_ID, coalesce(NotenKrz, 'NULL') "
                                            "from Teilleistungen order by ID")),
        QStringList({"51|1|1|2+", "53|2|1|NULL"}));
    EXPECT_EQ(lesen(e->Filename(),
                    QStringLiteral("select ID, InternKrz, Beschreibung from EigeneSchule_Jahrgaenge")),
              QStringList{"1|05|Klasse 5"});
    EXPECT_EQ(lesen(e->Filename(),
                    QStringLiteral("select FachKrz, IstSprache, MaxBemZeichen from Faecher order by ID")),
              QStringList({"D|-|300", "M|-|0", "E|+|0"}));
    EXPECT_EQ(lesen(e->Filename(), QStringLiteral("select Kuerzel, Floskelgruppe from Floskeln")),
              QStringList{"F1|ALL"});
    EXPECT_EQ(lesen(e->Filename(), QStringLiteral("select Kuerzel, Farbe from Floskelgruppen")),
              QStringList{"ALL|255"});
    EXPECT_EQ(
        lesen(e->Filename(), QStringLiteral("select ID, Bezeichnung from Teilleistungsarten order by ID")),
        QStringList({"1|Klassenarbeit", "2|Mündlich"}));
    EXPECT_EQ(
        lesen(e->Filename(), QStringLiteral("select Schulform, US_PasswordHash, ZeigeKopfnoten, Lehrer_ID, "
                                            "ZeigeFehlStd from Users")),
        QStringList{"BA|hash-1|-|1|-"});
    // MUE is class teacher of 5b: Dora's overall grades and remark.
    EXPECT_EQ(
        lesen(e->Filename(), QStringLiteral("select Abschnitt_ID, Name, IstKlassenlehrer, "
                                            "coalesce(Gesamtnote_NW, 'NULL'), Gesamtnote_GS, SumFehlstd "
                                            "from Kopfnoten")),
        QStringList{"104|Dietz, Dora|1|NULL|3|2"});
    EXPECT_EQ(lesen(e->Filename(), QStringLiteral("select ID, ASV from SchuelerLD_PSFachBem")),
              QStringList{"202|lebhaft"});
    // Jahr and Abschnitt are not columns of the source row inserted above; the export adds the
    // term of the run.
    EXPECT_EQ(
        lesen(e->Filename(), QStringLiteral("select GU_ID, Jahr, Abschnitt, Faecher, Abgeschlossen from "
                                            "Foerdermassnahmen")),
        QStringList{"FE-3|2024|2|D|-"});
    // Final-examination rows of the teacher's students: the term's and the one without term.
    EXPECT_EQ(lesen(e->Filename(), QStringLiteral("select ID, Schueler_ID, Fach_ID, coalesce(Jahr, 'NULL'), "
                                                  "Vornote, Modifiziert from SchuelerBKFaecher order by ID")),
              QStringList({"301|1|1|2024|2|0", "302|1|2|NULL|3|0"}));
    // The language rows follow the exported students: 401 and 402 are Anna's and 403 is Dora's.
    EXPECT_EQ(
        lesen(e->Filename(), QStringLiteral("select ID, Sprache from SchuelerSprachenfolge order by ID")),
        QStringList({"401|E", "402|F", "403|E"}));
    // The plain reader sees no database.
    QProcess p;
    // SQLite reads a file only when a statement needs it, so opening alone would prove nothing.
    // The query on sqlite_master forces the first page to be read, which must fail without the
    // key.
    p.start(QStringLiteral("sqlite3"), {e->Filename(), QStringLiteral("select count(*) from sqlite_master")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
}

// Class teacher, deputy and special-needs teacher; the class-teacher variant drops the deleted
// student and grades completed before section 2.
TEST_P(ZvqDatei, KlassenlehrerVarianten)
{
    struct Fall
    {
        int lehrer;
        bool fachlehrer, klassenlehrer, stv;
        QStringList noten, kopfnoten, foerder;
        bool daten;
    };
    // Grade row 1 is all that remains of class 5a on the class-teacher path: 2 is not for the
    // certificate, 3 is a projection, 4 belongs to deleted Ben, 5 was completed earlier, 6 has
    // NULL in that column and 8 belongs to locked Carl. The second case shows that overall grades
    // and support measures reach the class teacher even with the grade path off. A deputy gets
    // nothing until the deputy flag is set.
    const QList<Fall> faelle = {
        {2, false, true, false, {"1"}, {"101"}, {"FE-1"}, true},
        {2, false, false, false, {}, {"101"}, {"FE-1"}, false},
        {3, false, true, false, {}, {}, {}, false},
        {3, false, true, true, {"1"}, {"101"}, {"FE-1"}, true},
        {4, false, true, true, {"7"}, {"104"}, {"FE-3"}, true},
        // the grade of Dora both variants select, written once
        {1, true, true, false, {"1", "4", "7"}, {"104"}, {"FE-3"}, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message()
                     << f.lehrer << " FL " << f.fachlehrer << " KL " << f.klassenlehrer << " Stv " << f.stv);
        // A new exporter per case is needed because the grade counter adds up over several calls
        // on one object.
        auto e = exporter();
        e->FachlehrerExport = f.fachlehrer;
        e->KlassenlehrerExport = f.klassenlehrer;
        e->StvKlassenlehrerExport = f.stv;
        e->SetzeLehrer_ID(f.lehrer, QString());
        ASSERT_TRUE(e->Fehler().isEmpty()) << e->Fehler().toStdString();
        EXPECT_EQ(
            lesen(e->Filename(), QStringLiteral("select Leistung_ID from SchuelerLeistungsdaten order by 1")),
            f.noten);
        // In the last case row 7 qualifies as the teacher's own subject and as part of the
        // teacher's class. The count must be 3, not 4.
        EXPECT_EQ(e->AnzahlLeistungsdaten(), f.noten.size());
        EXPECT_EQ(lesen(e->Filename(), QStringLiteral("select Abschnitt_ID from Kopfnoten")), f.kopfnoten);
        EXPECT_EQ(lesen(e->Filename(), QStringLiteral("select GU_ID from Foerdermassnahmen")), f.foerder);
        // In the second case the file has a row in Kopfnoten and one in Foerdermassnahmen, yet the
        // flag is false: those two tables alone do not count as exported data.
        EXPECT_EQ(e->DatenExportiert(), f.daten);
        QFile::remove(e->Filename());
    }
}

// Checks the file name and the two filters together, since both depend only on settings made
// before the export.
TEST_P(ZvqDatei, NamenFilterUndAbschnitte)
{
    struct Fall
    {
        int lehrer, abschnitt;
        QString suffix, jahrgaenge, klassen, name;
        QStringList noten;
    };
    // The slashes of a suffix become underscores, so "/../x" gives "_.._x" and the file stays in
    // its folder. Teacher 999 does not exist: the short name is empty, and a file without grades
    // is written with no error. Klassen is a ready SQL list with its quotes, where 'x''y' stands
    // for x'y, and Jahrgang_IDs is a list of plain numbers.
    const QList<Fall> faelle = {
        {1, 2, "_neu", "", "", "MUE_2024_2_neu.zvq", {"1", "4", "7"}},
        {1, 2, "/../x", "", "", "MUE_2024_2_.._x.zvq", {"1", "4", "7"}},
        {999, 2, "", "", "", "_2024_2.zvq", {}},
        {1, 2, "", "", "'5a'", "MUE_2024_2.zvq", {"1", "4"}},
        {1, 2, "", "", "'5b','x''y'", "MUE_2024_2.zvq", {"7"}},
        {1, 2, "", "1", "", "MUE_2024_2.zvq", {"1", "4", "7"}},
        {1, 2, "", "2,999", "", "MUE_2024_2.zvq", {}},
        // section 1 does not test grades completed earlier
        {1, 1, "", "", "", "MUE_2024_1.zvq", {"9"}},
    };
    for (const Fall &f : faelle) {
        // Several cases share one file name, so the filters are added to the trace to show which
        // case failed.
        SCOPED_TRACE(f.name.toStdString() + " " + f.klassen.toStdString() + f.jahrgaenge.toStdString());
        auto e = exporter(f.abschnitt, f.suffix);
        e->Jahrgang_IDs = f.jahrgaenge;
        e->Klassen = f.klassen;
        e->SetzeLehrer_ID(f.lehrer, QString());
        ASSERT_TRUE(e->Fehler().isEmpty()) << e->Fehler().toStdString();
        EXPECT_EQ(e->Filename(), datei(f.name));
        EXPECT_EQ(dateien(), QStringList{f.name});
        EXPECT_EQ(
            lesen(e->Filename(), QStringLiteral("select Leistung_ID from SchuelerLeistungsdaten order by 1")),
            f.noten);
        QFile::remove(e->Filename());
    }
}

TEST_P(ZvqDatei, ZweimalDerselbeLehrer)
{
    auto e = exporter();
    e->SetzeLehrer_ID(1, QString());
    e->SetzeLehrer_ID(1, QString());
    ASSERT_TRUE(e->Fehler().isEmpty()) << e->Fehler().toStdString();
    EXPECT_EQ(dateien(), QStringList{QStringLiteral("MUE_2024_2.zvq")});
    // The two counters work differently over repeated calls: grade rows add up, 3 + 3 = 6, while
    // the same three students are counted once.
    EXPECT_EQ(e->AnzahlLeistungsdaten(), 6);
    EXPECT_EQ(e->AnzahlSchueler(), 3);
    // The second export replaces the file. Had it added to the first, there would be six rows.
    EXPECT_EQ(lesen(e->Filename(), QStringLiteral("select count(*) from SchuelerLeistungsdaten")),
              QStringList{"3"});
    // A teacher after a failed one does not inherit the students.
    e->Vorlage = datei(QStringLiteral("../fehlt.sqlite"));
    e->SetzeLehrer_ID(2, QString());
    EXPECT_FALSE(e->DatenExportiert());
}

// Template variants: a Users row edited, a file without JahrgangIntern and Kurs_ID, and the
// failures that leave no file.
TEST_P(ZvqDatei, Vorlagen)
{
    {
        auto e = exporter();
        // The template already has two Users rows. Only the first, ID 5, is expected to receive
        // the settings, while row 6 must keep its 'YY' and teacher 0.
        e->Vorlage =
            vorlage(QStringLiteral("mitUsers.sqlite"),
                    QStringLiteral("insert into Users (ID, Schulform, Lehrer_ID) values (5, 'XX', 0);"
                                   "insert into Users (ID, Schulform, Lehrer_ID) values (6, 'YY', 0)"));
        e->ZuweisungExport = true;
        // This setting turns ZeigeFehlStd to "+"; the full-table test leaves it alone and expects
        // "-".
        e->FehlstundenModus = 1;
        e->MaxZB = 500;
        e->FehlzeitenBerechnungsmodusS2 = 2;
        e->SetzeLehrer_ID(1, QString());
        ASSERT_TRUE(e->Fehler().isEmpty()) << e->Fehler().toStdString();
        EXPECT_EQ(lesen(e->Filename(), QStringLiteral("select ID, Schulform, Lehrer_ID, ZuweisungErlaubt, "
                                                      "ZeigeFehlStd, MaxZB, FSM_S2 from Users order by ID")),
                  QStringList({"5|BA|1|+|+|500|2", "6|YY|0||||"}));
        EXPECT_EQ(
            lesen(e->Filename(), QStringLiteral("select Leistung_ID, Zuweisung from SchuelerLeistungsdaten "
                                                "order by 1")),
            QStringList({"1|E", "4|", "7|"}));
        QFile::remove(e->Filename());
    }
    {
        auto e = exporter();
        // The export has to cope with a template that lacks these two columns. KurzBez is still
        // expected for row 1, so losing Kurs_ID must not cost the course name.
        e->Vorlage = vorlage(QStringLiteral("ohneSpalten.sqlite"),
                             QStringLiteral("alter table SchuelerLeistungsdaten drop column JahrgangIntern;"
                                            "alter table SchuelerLeistungsdaten drop column Kurs_ID"));
        e->SetzeLehrer_ID(1, QString());
        ASSERT_TRUE(e->Fehler().isEmpty()) << e->Fehler().toStdString();
        EXPECT_EQ(lesen(e->Filename(),
                        QStringLiteral("select Leistung_ID, KurzBez from SchuelerLeistungsdaten order by 1")),
                  QStringList({"1|D-GK1", "4|", "7|"}));
        QFile::remove(e->Filename());
    }
    struct Fall
    {
        const char *was;
        QString vorlage, meldung;
    };
    // The failures come at different points: no template to copy, a needed column missing, and an
    // ID 401 already in the template that collides with Anna's language row. For the last one only
    // the presence of an error is checked, not its wording.
    const QList<Fall> fehler = {
        {"Vorlage fehlt", datei(QStringLiteral("../fehlt.sqlite")),
         QStringLiteral("Fehler beim Kopieren der Export-Vorlage in das Ziel-Verzeichnis")},
        {"Jahrgänge ohne Spalte",
         vorlage(QStringLiteral("ohneSekStufe.sqlite"),
                 QStringLiteral("alter table EigeneSchule_Jahrgaenge drop column SekStufe")),
         QStringLiteral("SekStufe")},
        {"Sprachenfolge ohne Schlüssel",
         vorlage(QStringLiteral("doppelt.sqlite"),
                 QStringLiteral("insert into SchuelerSprachenfolge (ID, Schueler_ID) values (401, 1)")),
         QString()},
    };
    for (const Fall &f : fehler) {
        SCOPED_TRACE(f.was);
        auto e = exporter();
        e->Vorlage = f.vorlage;
        e->SetzeLehrer_ID(1, QString());
        EXPECT_FALSE(e->Fehler().isEmpty());
        EXPECT_TRUE(e->Fehler().contains(f.meldung)) << e->Fehler().toStdString();
        // Error texts are shown to users and printed by tests, so the key must not appear in them.
        EXPECT_FALSE(e->Fehler().contains(kSchluessel));
        // The folder must be empty again, even when the failure comes after the template was
        // copied.
        EXPECT_TRUE(dateien().isEmpty()) << dateien().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(e->AnzahlSchueler(), 0);
    }
}

// The run over several teachers: the class teacher without collected students loses the file,
// the summary counts grade rows and students.
TEST_P(ZvqDatei, LaufUeberLehrkraefte)
{
    TNotenmodulExport lauf(c());
    lauf.Schulform = QStringLiteral("BA");
    lauf.Schuljahr = 2024;
    lauf.Abschnitt = 2;
    lauf.AnzahlAbschnitte = 2;
    lauf.AnzJGS_Jahr = 1;
    lauf.Ordner = ordner.path();
    lauf.Kennwort = kSchluessel;
    lauf.Vorlage = vorlageImBau();
    // Teacher 2 has no grade rows with these settings and teacher 999 does not exist. Neither
    // counts as an error, and the files that a direct SetzeLehrer_ID call would leave behind for
    // them are gone after the run.
    ASSERT_TRUE(lauf.Ausfuehren({1, 2, 999}));
    EXPECT_EQ(dateien(), QStringList{QStringLiteral("MUE_2024_2.zvq")});
    EXPECT_EQ(lauf.AnzahlDateien, 1);
    EXPECT_EQ(lauf.Zusammenfassung(),
              QStringLiteral("Es wurden 3 Leistungsdatensätze von 3 Schülern exportiert"));
    EXPECT_TRUE(lauf.FehlerMeldungen.isEmpty()) << lauf.FehlerMeldungen.join(QLatin1Char('\n')).toStdString();

    TNotenmodulExport leer(c());
    leer.Schulform = QStringLiteral("BA");
    leer.Schuljahr = 2024;
    leer.Abschnitt = 2;
    leer.Ordner = ordner.path();
    leer.Kennwort = kSchluessel;
    leer.Vorlage = datei(QStringLiteral("../fehlt.sqlite"));
    // One failing teacher does not stop the run: it still returns true and collects one message
    // per teacher, each led by the short name and ID.
    ASSERT_TRUE(leer.Ausfuehren({2, 3}));
    EXPECT_EQ(leer.Zusammenfassung(), QStringLiteral("Es wurden keine Leistungsdatensätze gefunden"));
    ASSERT_EQ(leer.FehlerMeldungen.size(), 2);
    EXPECT_TRUE(leer.FehlerMeldungen[0].startsWith(QLatin1String("KL (ID=2): Fehler beim Kopieren")));
}

// "tessil-export notenmodul" on a BA school: the files from the school database with the
// installation's grade-file password (the build tree's test value), no server needed, no mail.
TEST_P(ZvqDatei, Befehlszeile)
{
    if (GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "the command line opens school files";
    QString ausText, errText;
    QTextStream aus(&ausText), err(&errText);
    // Only the database and the folder are given. Year, section and school form are not on the
    // command line, and the expected name MUE_2024_2_B.zvq matches the current term set in
    // EigeneSchule.
    const QStringList basis = {QStringLiteral("--db"), c().params().database, QStringLiteral("notenmodul"),
                               QStringLiteral("--ordner"), ordner.path()};
    EXPECT_EQ(ExportProgramm(basis + QStringList{QStringLiteral("--lehrer"), QStringLiteral("1,2"),
                                                 QStringLiteral("--suffix"), QStringLiteral("_B")},
                             aus, err),
              0);
    aus.flush();
    err.flush();
    EXPECT_TRUE(errText.isEmpty()) << errText.toStdString();
    EXPECT_TRUE(ausText.contains(QStringLiteral("Es wurden 3 Leistungsdatensätze von 3 Schülern exportiert")))
        << ausText.toStdString();
    EXPECT_EQ(dateien(), QStringList{QStringLiteral("MUE_2024_2_B.zvq")});
    // This file is not written with the tests' own key, so the reader needs the installation's
    // password as its third argument.
    EXPECT_EQ(lesen(datei(QStringLiteral("MUE_2024_2_B.zvq")), QStringLiteral("select count(*) from Users"),
                    util::GradeFilePassword()),
              QStringList{"1"});
    // Asking for mail must end with a nonzero exit code in this setup.
    EXPECT_NE(ExportProgramm(basis + QStringList{QStringLiteral("--lehrer"), QStringLiteral("1"),
                                                 QStringLiteral("--mail")},
                             aus, err),
              0);
}

// The demo school of the form BA: every teacher's file through the run, with the rows the
// demo adds for the file route.
void baDemo(dbtest::TestDatabase &d)
{
    // The ASSERT macros return only from this helper. Callers therefore wrap it in
    // ASSERT_NO_FATAL_FAILURE, or they would go on with a half-built school.
    QString skip, fehler;
    ASSERT_TRUE(d.open(&skip)) << skip.toStdString();
    ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(d.conn, ovrak::SqlDialect::SQLite, &fehler))
        << fehler.toStdString();
    ovrak::DemoOptions o;
    o.students = 150;
    // Year and section must match those of the runs below, which look for data of 2024/2 and
    // expect "_2024_2.zvq" at the end of each name.
    o.schoolYear = 2024;
    o.section = 2;
    o.schoolForm = ovrak::demo::SchoolForm::BA;
    ASSERT_TRUE(::test::writeDemoSchool(d.conn, o, ::test::demoAccounts(), &fehler)) << fehler.toStdString();
}

TEST(ZvqDemo, SchulformBA)
{
    dbtest::TestDatabase d(dbtest::Backend::SQLite);
    ASSERT_NO_FATAL_FAILURE(baDemo(d));
    db::ResultSet schule;
    ASSERT_TRUE(d.conn.select(
        QStringLiteral("select SchulformKrz, AnzahlAbschnitte, AnzJGS_Jahr from EigeneSchule"), schule));
    ASSERT_EQ(schule.rows.size(), 1);
    EXPECT_EQ(schule.rows[0].value(0).toString(), QStringLiteral("BA"));

    QTemporaryDir ordner;
    TNotenmodulExport lauf(d.conn);
    lauf.Schulform = QStringLiteral("BA");
    lauf.Schuljahr = 2024;
    lauf.Abschnitt = 2;
    // The section settings are taken from the generated school, so the run follows the demo data
    // if these values change there.
    lauf.AnzahlAbschnitte = schule.rows[0].value(1).toInt();
    lauf.AnzJGS_Jahr = schule.rows[0].value(2).toInt();
    lauf.KlassenlehrerExport = true;
    lauf.Ordner = ordner.path();
    lauf.Kennwort = kSchluessel;
    lauf.Vorlage = vorlageImBau();
    db::ResultSet lehrer;
    ASSERT_TRUE(
        d.conn.select(QStringLiteral("select ID from K_Lehrer where Sichtbar='+' order by ID"), lehrer));
    QList<qint64> ids;
    for (const QVariantList &r : std::as_const(lehrer.rows))
        ids << r.value(0).toLongLong();
    ASSERT_TRUE(lauf.Ausfuehren(ids));
    EXPECT_TRUE(lauf.FehlerMeldungen.isEmpty()) << lauf.FehlerMeldungen.join(QLatin1Char('\n')).toStdString();
    ASSERT_GT(lauf.AnzahlDateien, 0);
    EXPECT_GT(lauf.AnzahlLeistungsdaten, 0);
    // Not every teacher has, say, support measures or final-examination rows, so these are summed
    // over all files and must appear at least once in the whole run. Only the text phrases are
    // required in each file.
    int teil = 0, ohneAbschnitt = 0, foerder = 0, sprachen = 0, bemerkungen = 0;
    for (const QString &f : std::as_const(lauf.Dateien)) {
        EXPECT_TRUE(f.endsWith(QLatin1String("_2024_2.zvq"))) << f.toStdString();
        // One reader per file: each opening derives the file's key anew.
        const QStringList zeile =
            lesen(f, QStringLiteral("select (select count(*) from Teilleistungen),"
                                    " (select count(*) from SchuelerBKFaecher where Jahr is null),"
                                    " (select count(*) from Foerdermassnahmen),"
                                    " (select count(*) from SchuelerSprachenfolge),"
                                    " (select count(*) from SchuelerLD_PSFachBem),"
                                    " (select count(*) from Floskeln)"))
                .value(0)
                .split(QLatin1Char('|'));
        // Checked before the pieces are used by index. A missing row turns into one empty piece
        // through value(0), and an error row normally has too few separators, so both stop here
        // with the file name.
        ASSERT_EQ(zeile.size(), 6) << f.toStdString() << ": " << zeile.join(QLatin1Char('|')).toStdString();
        teil += zeile[0].toInt();
        ohneAbschnitt += zeile[1].toInt();
        foerder += zeile[2].toInt();
        sprachen += zeile[3].toInt();
        bemerkungen += zeile[4].toInt();
        EXPECT_GT(zeile[5].toInt(), 0) << f.toStdString();
    }
    EXPECT_GT(teil, 0);
    EXPECT_GT(ohneAbschnitt, 0);
    EXPECT_GT(foerder, 0);
    EXPECT_GT(sprachen, 0);
    EXPECT_GT(bemerkungen, 0);
}

// The dialog on the BA demo after a run over every third teacher, for review.
TEST(ZvqDemo, Screenshot)
{
    // Runs only on request, because it writes a picture to the folder named by this variable and
    // is not a plain check.
    const QString ziel = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (ziel.isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    dbtest::TestDatabase d(dbtest::Backend::SQLite);
    ASSERT_NO_FATAL_FAILURE(baDemo(d));
    QStringList meldungen;
    // A real message box would wait for a click that no one makes. The handler keeps the text for
    // later and answers with the default for the buttons offered.
    util::SetMessageDialogHandler([&](const QString &text, int, int buttons, int) {
        meldungen << text;
        return util::DefaultMessageDialogResult(buttons);
    });
    QTemporaryDir ordner;
    // The dialog gets school form, term and section from these functions, so it can run here
    // without the main program around it. The values match the demo school.
    TNotenExportUmgebung u;
    u.schulform = [] { return QStringLiteral("BA"); };
    u.aktSchuljahr = [] { return 2024; };
    u.aktAbschnitt = [] { return 2; };
    u.anzahlAbschnitte = [] { return 2; };
    u.anzJGSJahr = [] { return 1; };
    u.kennwort = kSchluessel;
    u.vorlage = vorlageImBau();
    TFrm_NotenExpOrt dlg(&d.conn, u);
    dlg.FormShow();
    // Ticks entries 0, 3, 6 and so on, which keeps the run short but still gives several files.
    for (int i = 0; i < dlg.chlbxLehrer->count(); i += 3)
        dlg.chlbxLehrer->item(i)->setCheckState(Qt::Checked);
    dlg.edCopyDir->setText(ordner.path());
    dlg.resize(1000, 640);
    dlg.show();
    dlg.btnStArtClick();
    // The handler holds a reference to the local list of messages, so it has to be removed before
    // this function ends.
    util::SetMessageDialogHandler({});
    EXPECT_GT(dlg.LetzteAnzahlDateien, 0) << meldungen.join(QLatin1Char('\n')).toStdString();
    // Set only after the run, so nothing is written to this path. It replaces the random temporary
    // folder name, which would make each picture differ.
    dlg.edCopyDir->setText(QStringLiteral("/home/schule/Notenmodul"));
    // value(0) gives an empty text when no message came, where an index would be out of range.
    dlg.StatusBar->showMessage(meldungen.value(0));
    QApplication::processEvents();
    EXPECT_TRUE(dlg.grab().save(QDir(ziel).filePath(QStringLiteral("notenexport-ba.png"))));
}

// Without the name function the instances would be numbered 0 and 1. The names make it visible in
// the test list which backend failed, and gtest allows only letters, digits and underscores in
// them.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ZvqDatei,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         [](const testing::TestParamInfo<dbtest::Backend> &i) {
                             return i.param == dbtest::Backend::MariaDB ? "MariaDB" : "SQLite";
                         });

} // namespace zvqtest
