// The Pellago sync document of a small fixture school on both database kinds: identifiers, the
// membership rules, the earliest related course, the clean-up of person-group members, the whole
// document compared line by line with the golden document and checked by xmllint against our
// schema, and the encrypted archive read back by 7z.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/util/messagedialog.h"
#include "exports/platform/pellagoexportdialog.h"
#include "exports/platform/pellagoinhalt.h"
#include "exports/programmes/programmdialoge.h"
#include "server/testsupport/schematestdatabase.h"
#include "ui/tests/screenshottesting.h"

namespace pellagotest {

// Runs the complete export against a real database that holds a small invented school, then
// inspects the writer's lines, the problem list, the protocol and the files. The fixture empties
// and refills its tables before each test, and export_ builds an exporter on that connection with
// a constant clock and the school data already read. DokumentSchreiben then has to run before the
// lines can be examined or Speichern can pack them. Two further tests drive the same export from
// outside, through the dialog's click methods and through the command-line program. Nearly all
// expected numbers follow from the rows inserted in schule, so a change there reaches many tests.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// The blank and the umlaut are there to show that the password arrives unchanged as a program
// argument and, in UTF-8, through standard input.
const QString kKennwort = QStringLiteral("Geheim-42 ä");

// Builds the two lookups the exporter asks for school and school authority. With bekannt false the
// school is not found, which leads to the default values.
TPellagoSchullisten schullisten(bool bekannt)
{
    TPellagoSchullisten l;
    // Captured by value, since the lookup is called after this function has returned.
    l.Schule = [bekannt](const QString &nr, QString &traeger, QString &kurz) {
        if (!bekannt || nr != QLatin1String("123456"))
            return false;
        // The blanks are deliberate: the second lookup accepts only the bare 12345, so the
        // exporter has to trim the number before it asks.
        traeger = QStringLiteral(" 12345 ");
        kurz = QStringLiteral("Gym am See");
        return true;
    };
    l.Schultraeger = [](const QString &nr, QString &abez1, QString &kurz, QString &art, QString &reg) {
        if (nr != QLatin1String("12345"))
            return false;
        // The ampersand makes sure that escaping is needed in the school data too.
        abez1 = QStringLiteral("Stadt Seeheim & Umland");
        kurz = QStringLiteral("Seeheim");
        art = QStringLiteral("01");
        reg = QStringLiteral("059999");
        return true;
    };
    return l;
}

// Runs a program; its standard output, or "<fehler>" with the exit code.
QString programm(const QString &name, const QStringList &args, int *code = nullptr)
{
    QProcess p;
    p.start(name, args);
    // False both when the program cannot start and after 60 seconds. The exit code is then left
    // untouched, which is why callers set it to -1 beforehand.
    if (!p.waitForFinished(60000))
        return QStringLiteral("<fehler>");
    if (code)
        *code = p.exitCode();
    // Standard error is appended to standard output, so a failing check can show the program's own
    // message.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// One instance serves one test on one database kind. Tests may change rows freely because SetUp
// restores the whole school, while the database itself stays open for the following tests.
class PellagoDokument : public testing::TestWithParam<dbtest::Backend>
{
protected:
    // Runs once after the last test of the suite, because the databases are shared between the
    // tests and not opened anew for each.
    static void TearDownTestSuite() { test::SchemaTestDatabases::release(); }

    void SetUp() override
    {
        QString skip, error;
        m_db = test::SchemaTestDatabases::get(GetParam(), &skip, &error);
        // A reason in skip means that this database kind is not available and the test is passed
        // over; without one, the error text makes it fail.
        if (!m_db) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << error.toStdString();
        }
        ASSERT_TRUE(ordner.isValid());
        // Rows of the previous test are still there, and schule inserts fixed IDs that would
        // collide with them.
        for (const char *t : {"EigeneSchule",
                              "Schuljahresabschnitte",
                              "EigeneSchule_Jahrgaenge",
                              "EigeneSchule_Faecher",
                              "Klassen",
                              "KlassenLehrer",
                              "Schueler",
                              "SchuelerLernabschnittsdaten",
                              "SchuelerLeistungsdaten",
                              "SchuelerErzAdr",
                              "K_Lehrer",
                              "Kurse",
                              "KursLehrer",
                              "K_AllgAdresse",
                              "AllgAdrAnsprechpartner",
                              "Schueler_AllgAdr",
                              "EigeneSchule_Abteilungen",
                              "EigeneSchule_Abt_Kl",
                              "Personengruppen",
                              "Personengruppen_Personen"})
            ASSERT_TRUE(c().execute(QStringLiteral("delete from %1").arg(QLatin1String(t)))) << t;
        schule();
    }

    db::Connection &c() { return m_db->conn; }

    // ASSERT leaves only this helper, not the test that called it: a failed statement is recorded
    // with its text and the caller goes on.
    void ins(const QString &sql, const QVariantList &werte = {})
    {
        ASSERT_TRUE(c().execute(sql, werte))
            << sql.toStdString() << ": " << c().lastErrorText().toStdString();
    }

    // Creates a student together with the section row for the current term 5, since class and
    // grade level hang on the section and not on the student.
    void schueler(int id, const QString &name, const QString &vorname, int status, int klasse,
                  const QString &email, const QString &schulEmail = QString(), const char *volljaehrig = "-")
    {
        // Empty addresses are stored as NULL. The birthday comes from the ID so that it is
        // constant yet differs: 4711 % 28 is 7, which gives 8 January 2010. The day stays within 1
        // to 28; student 4712 has no birthday.
        ins(QStringLiteral("insert into Schueler (ID, GU_ID, Name, Vorname, Status, Geloescht, "
                           "Schuljahresabschnitts_ID, "
                           "EMail, SchulEmail, Volljaehrig, Geburtsdatum) values (?,?,?,?,?,'-',5,?,?,?,?)"),
            {id, QStringLiteral("{G-%1}").arg(id), name, vorname, status,
             email.isEmpty() ? QVariant() : email, schulEmail.isEmpty() ? QVariant() : schulEmail,
             QString::fromLatin1(volljaehrig),
             id == 4712 ? QVariant() : QVariant(QDate(2010, 1, id % 28 + 1))});
        // The section ID is the student's plus 1000, 5711 for student 4711; note computes the same
        // number to attach grade rows.
        ins(QStringLiteral(
                "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                "WechselNr, Klassen_ID, Jahrgang_ID) values (?,?,5,0,?,2)"),
            {1000 + id, id, klasse});
    }
    // A grade row of a student in a term (section row 1000 + ID now, 3000 + ID two terms ago).
    void note(int zeile, int sid, int term, int fach, int lehrer, int kurs)
    {
        // For student 4711, term 3 gives 3000 + 4711 = 7711 and the current term 5 gives 5711, the
        // row made by schueler.
        const int abschnitt = (term == 5 ? 1000 : term * 1000) + sid;
        // The section of an earlier term is made when the first grade row needs it; an invalid
        // result means that no such row exists yet.
        if (term != 5 &&
            !c().scalar(QStringLiteral("select ID from SchuelerLernabschnittsdaten where ID=?"), {abschnitt})
                 .isValid())
            ins(QStringLiteral(
                    "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                    "WechselNr, Klassen_ID, Jahrgang_ID) values (?,?,?,0,9,1)"),
                {abschnitt, sid, term});
        ins(QStringLiteral(
                "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, Kurs_ID) "
                "values (?,?,?,?,?)"),
            {zeile, abschnitt, fach, lehrer, kurs});
    }

    void schule()
    {
        // Term 5 is the current one, the first half of 2024/25. Term 3 lies two terms back and
        // term 1 in 2018, far enough away to be too old for the search of related courses.
        ins(QStringLiteral("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (1, 2018, 1), "
                           "(2, 2022, 2), (3, 2023, 1), (4, 2023, 2), (5, 2024, 1)"));
        // The blanks around 20 are there to be trimmed, which the test of the school data checks.
        ins(QStringLiteral("insert into EigeneSchule (ID, SchulNr, Bezeichnung1, AnzJGS_Jahr, SchulformNr, "
                           "BezAbschnitt1, BezAbschnitt2, Schuljahresabschnitts_ID) values "
                           "(1, '123456', 'Gymnasium am See', 1, ' 20 ', '1. Hj', '2. Hj', 5)"));
        ins(QStringLiteral(
            "insert into EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, Sichtbar, Sortierung) "
            "values (1, '05', '05', '+', 1), (2, '10', '10', '+', 2), (3, 'EF', 'EF', '+', 3), "
            "(4, 'Q1', 'Q1', '+', 4), (5, 'EP', 'EP', '+', 5)"));
        // The first name needs every kind of replacement and becomes Ae_Oe-5 in identifiers. Class
        // 3 gets no students, and class 9 belongs to term 3 and holds the older sections made by
        // note.
        ins(QStringLiteral(
            "insert into Klassen (ID, Klasse, Jahrgang_ID, Schuljahresabschnitts_ID, Sichtbar) values "
            "(1, 'Ä&Ö/5', 1, 5, '+'), (2, '10a', 2, 5, '+'), (3, 'Leer', 1, 5, '+'), "
            "(9, 'alt', 1, 3, '+')"));
        // Teachers of every kind; Nora is not marked for export, Kim's kind has no identifier.
        ins(QStringLiteral(
                "insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname, PersonTyp, IdentNr1, SerNr, "
                "FuerExport, Sichtbar, "
                "Email, EMailDienstlich) values "
                "(1, 'LL', 'Lehr', 'Lisa', 'LEHRKRAFT', '1234567', '12', '+', '+', 'lisa@schule.de', NULL), "
                "(2, 'KK', 'Kraft', 'Karl', 'LEHRKRAFT', '7654321', '3', '+', '+', NULL, 'karl@schule.de'), "
                "(17, 'SS', 'Sekr', 'Sara', 'SEKRETARIAT', NULL, NULL, '+', '+', NULL, NULL), "
                "(18, 'HH', 'Haus', 'Hans', 'PERSONAL', NULL, NULL, '+', '+', 'hans@schule.de', NULL), "
                "(19, 'EE', 'Extern', 'Ede', 'EXTERN', NULL, NULL, '+', '+', 'ede@schule.de', NULL), "
                "(20, 'SU', 'Sonst', 'Susi', 'SONSTIGE', NULL, NULL, '+', '+', 'susi@schule.de', NULL), "
                "(21, 'KI', 'Komisch', 'Kim', 'PRAKTIKUM', NULL, NULL, '+', '+', 'kim@schule.de', NULL), "
                "(22, 'NN', 'Nicht', 'Nora', 'LEHRKRAFT', NULL, NULL, '-', '+', 'nora@schule.de', NULL), "
                "(23, 'LE', 'Leer', 'Lea', NULL, NULL, NULL, '+', '+', 'lea@schule.de', NULL)"));
        // Karl leads class 2 and is second in class 1. Nora is entered for class 2 although she is
        // not marked for export, so the membership rules have someone to leave out.
        ins(QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (1, 1, 1), "
                           "(1, 2, 2), (2, 2, 1), (2, 22, 2)"));
        ins(QStringLiteral(
            "insert into EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, Bezeichnung, Sichtbar) values "
            "(1, 'D', 'D', 'Deutsch', '+'), (2, 'M', 'M', 'Mathematik', '+'), "
            "(3, 'E', 'E', 'Englisch', '+'), (4, 'SP', 'SP', 'Sport', '-')"));

        // Anna has only a school address. It is expected in the document and she is not listed
        // among the problems, so the school address takes the place of the empty one.
        schueler(4711, QStringLiteral("Müller"), QStringLiteral("Anna"), 2, 1, QString(),
                 QStringLiteral("anna@schule.de"));
        // Carries several special cases at once: markup characters in the given name, an address
        // without domain, no birthday and full age.
        schueler(4712, QStringLiteral("Schmidt"), QStringLiteral("Ben & <Co>"), 2, 2, QStringLiteral("ben@"),
                 QString(), "+");
        schueler(4713, QStringLiteral("Yilmaz"), QStringLiteral("Can"), 6, 2, QStringLiteral("can@x.de"));
        schueler(4714, QStringLiteral("Zorn"), QStringLiteral("Dora"), 3, 2, QStringLiteral("dora@x.de"));
        // Status 8 is the one value in this fixture that the full export leaves out, so six of the
        // seven students are written.
        schueler(4715, QStringLiteral("Alt"), QStringLiteral("Eva"), 8, 2, QStringLiteral("eva@x.de"));
        schueler(4716, QStringLiteral("Berg"), QStringLiteral("Finn"), 2, 2, QStringLiteral("finn@x.de"));
        schueler(4717, QStringLiteral("Kurz"), QStringLiteral("Gerd"), 2, 2, QStringLiteral("gerd@x.de"));
        // Two guardians of the minor Anna want letters, one with an address; the adult's is left out.
        ins(QStringLiteral(
            "insert into SchuelerErzAdr (ID, Schueler_ID, Name1, Vorname1, ErzAnschreiben, ErzEMail) "
            "values (5, 4711, 'Müller', 'Paul', '+', 'eltern@mail.de'), "
            "(6, 4711, 'Müller', 'Pia', '+', NULL), (7, 4711, 'Müller', 'Opa', '-', 'opa@mail.de'), "
            "(8, 4712, 'Schmidt', 'Udo', '+', 'udo@mail')"));

        // Course 50 (German) runs since two terms with the same six students; course 51 (maths)
        // shares only four with its predecessor; course 52 spans two grade levels without teacher;
        // course 53's subject is gone.
        ins(QStringLiteral(
            "insert into Kurse (ID, Schuljahresabschnitts_ID, Fach_ID, KurzBez, KursartAllg, "
            "Jahrgang_ID, Jahrgaenge, Lehrer_ID) values "
            "(40, 3, 1, 'D-GK1', 'GK', 2, NULL, 1), (41, 4, 2, 'M-GK1', 'GK', 2, NULL, 2), "
            "(30, 1, 1, 'D-GK1', 'GK', 2, NULL, 1), "
            "(50, 5, 1, 'D-GK1', 'GK', 2, NULL, 1), (51, 5, 2, 'M-GK1', 'GK', 2, NULL, 2), "
            "(52, 5, 1, 'D-PJ', 'PJK', NULL, '3,4,', NULL), (53, 5, 99, 'X', 'GK', 2, NULL, 1)"));
        // Lisa teaches course 51 only through this table, since Karl stands in the course row
        // itself; Nora is again the one who is not exported.
        ins(QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID) values (51, 1), (51, 22)"));
        // Running ID for the grade rows, shared by both loops and the single row after them.
        int z = 1;
        // Six students attend course 50 and also its predecessor 40, which is enough to treat the
        // two as the same course.
        for (int s : {4711, 4712, 4713, 4714, 4716, 4717}) {
            note(z++, s, 5, 1, 1, 50);
            note(z++, s, 3, 1, 1, 40);
            note(z++, s, 1, 1, 1, 30);
        }
        for (int s : {4711, 4712, 4713, 4714, 4716}) {
            note(z++, s, 5, 2, 2, 51);
            // Finn attends course 51 but not course 41, so five students now and four before leave
            // only four in common.
            if (s != 4716)
                note(z++, s, 4, 2, 2, 41);
        }
        // Gives Eva a grade row without course, with Nora as the teacher: both are left out of the
        // document.
        note(z++, 4715, 5, 3, 22, 0);

        // Companies and trainers of the students' contracts (the latest counts).
        ins(QStringLiteral(
            "insert into K_AllgAdresse (ID, GU_ID, AllgAdrName1, AllgAdrName2, AllgAdrEmail) values "
            "(1, '{AAAA-1}', 'Betrieb GmbH', 'Werk 2', 'info@betrieb.de'), "
            "(2, '{BBBB-2}', 'Alt AG', NULL, NULL)"));
        // The trainer's address has no dot behind the at sign and is expected in the problem list.
        ins(QStringLiteral(
            "insert into AllgAdrAnsprechpartner (ID, Adresse_ID, GU_ID, Name, Vorname, EMail) values "
            "(1, 1, '{CCCC-3}', 'Meister', 'Max', 'max@betrieb')"));
        // Ben has two contracts, and the one from 2024 wins over that from 2023; hence company 1
        // is in the document and company 2 is not. Can has a contract with the same company and
        // trainer, which tests that neither is entered twice.
        ins(QStringLiteral(
                "insert into Schueler_AllgAdr (ID, Schueler_ID, Adresse_ID, Ansprechpartner_ID, "
                "Vertragsbeginn) values (1, 4712, 1, 1, ?), (2, 4712, 2, NULL, ?), (3, 4713, 1, 1, ?)"),
            {QDateTime(QDate(2024, 8, 1), QTime()), QDateTime(QDate(2023, 8, 1), QTime()),
             QDateTime(QDate(2024, 9, 1), QTime())});
        // The blank in the name turns into a hyphen in the department's identifier.
        ins(QStringLiteral("insert into EigeneSchule_Abteilungen (ID, Bezeichnung, AbteilungsLeiter_ID, "
                           "Schuljahresabschnitts_ID, Sichtbar) values (1, 'Unter stufe', 2, 5, '+')"));
        ins(QStringLiteral(
            "insert into EigeneSchule_Abt_Kl (ID, Abteilung_ID, Klassen_ID) values (1, 1, 1)"));
        // Person groups: two school managements, a group without address; members of every kind.
        ins(QStringLiteral(
            "insert into Personengruppen (ID, Gruppenname, Gruppenart, SammelEMail) values "
            "(1, 'Schulleitung', 'Schulleitung', 'sl@schule.de'), (2, 'Theater AG', 'Sonstige', ''), "
            "(3, 'Vertretung', 'SCHÜLERVERTRETUNG', NULL), (4, 'Leitung 2', 'SCHULLEITUNG', "
            "'sl2@schule.de')"));
        // Rows 3 and 7 point to persons who do not exist and are removed by the clean-up. Row 10
        // names Kim, who gets no identifier and so must not turn up as a member with an empty one.
        ins(QStringLiteral(
            "insert into Personengruppen_Personen (ID, Gruppe_ID, Person_ID, PersonArt) values "
            "(1, 1, 1, 'L'), (2, 1, 22, 'L'), (3, 1, 999, 'L'), (4, 2, 4711, 'S'), (5, 3, 4712, 'S'), "
            "(6, 2, 4715, 'S'), (7, 2, 888, 'S'), (8, 1, 5, 'E'), (9, 4, 2, 'L'), (10, 2, 21, 'L')"));
    }

    // The trailing underscore is needed because export is a C++ keyword. The result is ready for
    // DokumentSchreiben, but the document is not yet written.
    std::unique_ptr<TPellagoExport> export_(bool voll)
    {
        auto e = std::make_unique<TPellagoExport>(c());
        e->Schulnr = 123456;
        e->TessilVersion = QStringLiteral("3.0.1.0");
        e->AktAuswahl = false;
        // The switch has the opposite sense: SLDaten true limits the export to students and
        // teachers, so the full export sets it to false.
        e->SLDaten = !voll;
        // Fixes the date in the header and in the archive's name.
        e->Uhr = [] { return QDateTime(QDate(2025, 3, 14), QTime(8, 5, 9)); };
        QString fehler;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(e->SchulDatenLesen(schullisten(true), &fehler)) << fehler.toStdString();
        return e;
    }

    // Collects the identifiers in order of appearance, with repeats: a person's ID comes up again
    // in each membership and a group's in each reference to it.
    QStringList ids(TPellagoExport &e) const
    {
        QStringList l;
        for (const QString &z : e.Writer().List())
            if (z.startsWith(QLatin1String("<id>")))
                l << z.mid(4, z.size() - 9);
        return l;
    }
    // The (group, member) pairs of the document.
    QList<QPair<QString, QString>> mitglieder(TPellagoExport &e) const
    {
        QList<QPair<QString, QString>> l;
        const QStringList &z = e.Writer().List();
        // The layout of a membership is fixed: the group's ID stands 3 lines below the opening tag
        // and the member's 8 lines below. The bound keeps the farther access inside the list.
        for (qsizetype i = 0; i + 8 < z.size(); ++i)
            if (z.at(i) == QLatin1String("<membership>"))
                l.append({z.at(i + 3).mid(4).chopped(5), z.at(i + 8).mid(4).chopped(5)});
        return l;
    }

    // Borrowed from SchemaTestDatabases, which gives the databases up in TearDownTestSuite; the
    // fixture must not delete it.
    dbtest::TestDatabase *m_db = nullptr;
    // A new folder for each test, removed together with the fixture object, so file lists start
    // out empty.
    QTemporaryDir ordner;
};

TEST_P(PellagoDokument, SchoolDataAndDefaultsOfAnUnknownSchool)
{
    auto e = export_(false);
    EXPECT_EQ(e->Schule.Schuljahr, 2024);
    EXPECT_EQ(e->Schule.SchulformNr, QStringLiteral("20"));
    // Built from authority 12345, school 123456 and the term, where year 2024 and section 1 are
    // joined to 20241.
    EXPECT_EQ(e->TerminID(), QStringLiteral("ID-12345-123456-20241"));
    EXPECT_EQ(e->JahrText(), QStringLiteral("2024/25"));
    EXPECT_EQ(e->Schule.SchultraegerLang, QStringLiteral("Stadt Seeheim & Umland"));
    // Made directly, because export_ reads the data with the list that knows the school.
    TPellagoExport fremd(c());
    fremd.Schulnr = 123456;
    // An unknown school is no error: reading succeeds and defaults take the place of authority and
    // school name.
    ASSERT_TRUE(fremd.SchulDatenLesen(schullisten(false)));
    EXPECT_EQ(fremd.SchulID(), QStringLiteral("ID-99995-123456"));
    EXPECT_EQ(fremd.Schule.SchultraegerKrz, QStringLiteral("Sonstiger Schulträger"));
    EXPECT_EQ(fremd.Schule.SchultraegerArt, QStringLiteral("99"));
    EXPECT_EQ(fremd.Schule.Kreisnr, QStringLiteral("999999"));
    EXPECT_EQ(fremd.Schule.SchulnameKrz, QStringLiteral("Eigene Schule"));
    // The turn of the century tests the second half of the label: 2000 has to appear as 00, with
    // both digits.
    fremd.Schule.Schuljahr = 1999;
    EXPECT_EQ(fremd.JahrText(), QStringLiteral("1999/00"));
}

TEST_P(PellagoDokument, CleanUpKeepsTeachersNotMarkedForExport)
{
    auto e = export_(false);
    // Deletes in the database itself, so the result is read back with a query and not from the
    // exporter.
    ASSERT_TRUE(e->PersonengruppenBereinigen());
    db::ResultSet rs;
    ASSERT_TRUE(c().select(QStringLiteral("select ID from Personengruppen_Personen order by ID"), rs));
    QList<int> bleiben;
    for (const QVariantList &r : std::as_const(rs.rows))
        bleiben << r.value(0).toInt();
    // Gone: the teacher 999 and the student 888. Nora (22) stays, as does the guardian 5.
    EXPECT_EQ(bleiben, (QList<int>{1, 2, 4, 5, 6, 8, 9, 10}));
}

TEST_P(PellagoDokument, PersonsIdentifiersAndProblems)
{
    auto e = export_(true);
    QString fehler;
    ASSERT_TRUE(e->DokumentSchreiben(&fehler)) << fehler.toStdString();
    const QStringList l = ids(*e);
    // Teachers with both identity numbers get them joined, as in 1234567-12. Other staff get an X,
    // the school number and the row ID; companies and trainers get their GUID without the braces.
    for (const char *id : {"ID-123456-4711", "ID-1234567-12", "ID-7654321-3", "ID-X123456-17",
                           "ID-X123456-18", "ID-X123456-19", "ID-X123456-20", "ID-AAAA-1", "ID-CCCC-3"})
        EXPECT_TRUE(l.contains(QLatin1String(id))) << id;
    // Status 8, an unknown staff kind and the teacher not marked for export are left out, and no
    // identifier is ever empty.
    for (const char *id : {"ID-123456-4715", "ID-X123456-21", "ID-", "ID-BBBB-2"})
        EXPECT_FALSE(l.contains(QLatin1String(id))) << id;
    const QStringList &z = e->Writer().List();
    EXPECT_TRUE(z.contains(QStringLiteral("<fn>Schmidt Ben &amp; &lt;Co&gt;</fn>")));
    EXPECT_TRUE(z.contains(QStringLiteral("<email>anna@schule.de</email>")));
    EXPECT_TRUE(z.contains(QStringLiteral("<institutionrole institutionroletype=\"staff\"/>")));
    // Exactly one line: of Anna's three guardians, Pia has no address and Opa does not want
    // letters, which leaves Paul's.
    EXPECT_EQ(z.count(QStringLiteral(
                  "<x-tessilkelv-person-parentmail>eltern@mail.de</x-tessilkelv-person-parentmail>")),
              1);
    // Searches the joined text, so the address would be found in whatever line it stood. Ben is of
    // age, hence his guardian is not passed on.
    EXPECT_FALSE(z.join(QString()).contains(QLatin1String("udo@mail")));
    EXPECT_TRUE(z.contains(QStringLiteral("<x-tessilkelv-grade>10</x-tessilkelv-grade>")));
    // The order follows the steps: students, staff, then trainers. A wrong address is quoted,
    // while an empty one is reported as not there.
    EXPECT_EQ(e->Probleme(),
              (QStringList{"Schüler/-in: Schmidt, Ben & <Co>: Falsche E-Mail-Adresse ben@",
                           "Lehrkraft/Personal: Sekr, Sara: E-Mail-Adresse fehlt",
                           "Ausbilder/Betreuer Meister, Max: Falsche E-Mail-Adresse max@betrieb"}));
    EXPECT_TRUE(e->Protokoll().contains(QStringLiteral("Schüler: 6")));
    // Nine staff rows without Nora make eight. Kim and Lea are counted here although they get no
    // identifier, so this number is higher than the six staff members of the whole school.
    EXPECT_TRUE(e->Protokoll().contains(QStringLiteral("Lehrer: 8")));
    EXPECT_TRUE(e->Protokoll().contains(QStringLiteral("Betriebe: 1")));
    EXPECT_TRUE(e->Protokoll().contains(QStringLiteral("Ausbilder/Betreuer: 1")));
}

TEST_P(PellagoDokument, EarliestCourseWithSixAndWithFourSharedStudents)
{
    auto e = export_(false);
    ASSERT_TRUE(e->DokumentSchreiben());
    // Six shared with the course two terms ago (the one of 2018 is too old); four are not enough;
    // two grade levels keep the own ID without searching; a course without subject is skipped.
    EXPECT_EQ(e->FruehesterKurs(50, 1, QStringLiteral("D-GK1"), QStringLiteral("GK")), 40);
    // Searching starts from the course itself; with only four students in common the predecessor
    // 41 is refused and the course's own ID comes back.
    EXPECT_EQ(e->FruehesterKurs(51, 2, QStringLiteral("M-GK1"), QStringLiteral("GK")), 51);
    const QStringList l = ids(*e);
    // The identifier ends with the earliest related course and then the current one, so 40-50 for
    // a continued course and 51-51 for one without predecessor.
    EXPECT_TRUE(l.contains(QStringLiteral("ID-12345-123456-20241-raum-kurs-40-50")));
    EXPECT_TRUE(l.contains(QStringLiteral("ID-12345-123456-20241-raum-kurs-51-51-lehrer")));
    EXPECT_TRUE(l.contains(QStringLiteral("ID-12345-123456-20241-raum-kurs-52-52")));
    for (const QString &i : l)
        EXPECT_FALSE(i.contains(QLatin1String("-53"))) << i.toStdString();
    // The list 3,4, in the course row becomes EF,Q1. The last place in the parentheses is empty,
    // and its comma and blank remain in the text.
    EXPECT_TRUE(e->Writer().List().contains(QStringLiteral("<short>D-PJ (D, PJK, EF,Q1, )</short>")));
    // Four courses lie in the current term; the one whose subject does not exist is not counted.
    EXPECT_TRUE(e->Protokoll().contains(QStringLiteral("Kurse: 3")));
}

TEST_P(PellagoDokument, MembershipRules)
{
    auto e = export_(true);
    ASSERT_TRUE(e->DokumentSchreiben());
    const auto m = mitglieder(*e);
    const QString t = QStringLiteral("ID-12345-123456-20241");
    // Returns how often the pair occurs, not just whether it does, so an expected 1 also rules out
    // a second entry.
    const auto hat = [&](const QString &g, const char *p) { return m.count({g, QLatin1String(p)}); };
    // Class 10a: Karl once (class teacher and subject teacher), Nora not (not exported).
    EXPECT_EQ(hat(t + "-raum-klasse-10a-lehrer", "ID-7654321-3"), 1);
    EXPECT_EQ(hat(t + "-raum-klasse-Ae_Oe-5-lehrer", "ID-1234567-12"), 1);
    EXPECT_EQ(hat(t + "-raum-klasse-10a-schueler", "ID-123456-4715"), 0);
    // Ben and Can are both in class 10a and both have a contract with this company, yet it is a
    // member once.
    EXPECT_EQ(hat(t + "-raum-klasse-10a-betrieb", "ID-AAAA-1"), 1);
    EXPECT_EQ(hat(t + "-raum-klasse-10a-ausbilder", "ID-CCCC-3"), 1);
    EXPECT_EQ(hat(t + "-raum-bereich-Unter-stufe-bereichsleiter", "ID-7654321-3"), 1);
    // Anna belongs to the department through her class, which is the only one linked to it.
    EXPECT_EQ(hat(t + "-raum-bereich-Unter-stufe-schueler", "ID-123456-4711"), 1);
    // Proves that additional teachers of a course are taken as well, since the course row itself
    // names Karl.
    EXPECT_EQ(hat(t + "-raum-kurs-51-51-lehrer", "ID-1234567-12"), 1);
    EXPECT_EQ(hat(t + "-raum-kurs-40-50-schueler", "ID-123456-4717"), 1);
    // Two groups of this kind, spelled with different case, are merged under one identifier: Lisa
    // comes from group 1 and Karl from group 4.
    EXPECT_EQ(hat("ID-12345-123456-projekt-schulleitung-mitglied", "ID-1234567-12"), 1);
    EXPECT_EQ(hat("ID-12345-123456-projekt-schulleitung-mitglied", "ID-7654321-3"), 1);
    EXPECT_EQ(hat("ID-12345-123456-projekt-schuelervertretung-mitglied", "ID-123456-4712"), 1);
    // A group of another kind is told apart by its name, which goes into the identifier with the
    // blank as a hyphen.
    EXPECT_EQ(hat("ID-12345-123456-projekt-gruppe-Theater-AG-mitglied", "ID-123456-4711"), 1);
    // Every staff member with an identifier is in the whole school, nobody without.
    int schule = 0;
    for (const auto &[g, p] : m) {
        EXPECT_NE(p, QStringLiteral("ID-"));
        if (g == t + "-raum-schule-lehrer")
            ++schule;
    }
    // Lisa, Karl, Sara, Hans, Ede and Susi. Nora is not marked for export, and Kim and Lea have no
    // staff kind that leads to an identifier.
    EXPECT_EQ(schule, 6);
    // The class without students is skipped but counted.
    EXPECT_TRUE(e->Protokoll().contains(QStringLiteral("Klassen: 3")));
    EXPECT_TRUE(e->Protokoll().contains(QStringLiteral("Erzieher-Klassen-Beziehungen: 0")));
}

TEST_P(PellagoDokument, OnlyStudentsAndTeachersLeavesTheFullStepsOut)
{
    auto e = export_(false);
    ASSERT_TRUE(e->DokumentSchreiben());
    // Looks for the words of the full steps in each protocol line, so even a line with a count of
    // zero would be noticed.
    for (const QString &z : e->Protokoll())
        for (const char *w : {"Betriebe", "Ausbilder", "Bereich", "Erzieher"})
            EXPECT_FALSE(z.contains(QLatin1String(w))) << z.toStdString();
    EXPECT_FALSE(e->Writer().List().join(QString()).contains(QLatin1String("parentmail")));
}

// The expected document is written from the format for the fixture school: header, escaping,
// optional elements, every person, organisation unit, class, course, department, subject and
// person group, and every membership in its step's order; the file is UTF-8 with a byte-order
// mark and CRLF. Both files pass the schema.
TEST_P(PellagoDokument, WholeDocumentLineByLineAndValidByTheSchema)
{
    auto e = export_(true);
    ASSERT_TRUE(e->DokumentSchreiben());
    const QString datei = QDir(ordner.path()).filePath(QStringLiteral("dokument.xml"));
    ASSERT_TRUE(e->Writer().SaveToFile(datei));
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(bytes.endsWith("</enterprise>\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // Skips the three bytes of the byte-order mark, which would otherwise stick to the first line.
    const QStringList zeilen = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);

    const QString gName = QStringLiteral(TESSIL_SOURCE_DIR "/exports/tests/golden/pellago_dokument.xml");
    QFile g(gName);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // Removes byte-order mark and carriage returns, so the comparison does not depend on how the
    // golden file was checked out. Those bytes are tested on the written file above.
    const QStringList erwartet = QString::fromUtf8(g.readAll()).remove(QChar(0xFEFF)).remove(QLatin1Char('\r')).split(
        QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Compared as one text and not as two lists, because GoogleTest then prints the differing
    // lines.
    EXPECT_EQ(zeilen.join(QLatin1Char('\n')).toStdString(), erwartet.join(QLatin1Char('\n')).toStdString());

    const QString xsd = QStringLiteral(TESSIL_SOURCE_DIR "/exports/platform/pellago.xsd");
    // The golden document is validated too; otherwise a mistake shared by it and the exporter
    // would pass the comparison unnoticed.
    for (const QString &name : {datei, gName}) {
        // Stays at -1 when xmllint cannot be run, so the check for 0 fails and does not pass
        // silently.
        int code = -1;
        const QString aus = programm(QStringLiteral("xmllint"),
                                     {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, name}, &code);
        EXPECT_EQ(code, 0) << name.toStdString() << ": " << aus.toStdString();
    }
}

TEST_P(PellagoDokument, ArchiveIsAes256AndHoldsTheDocumentOnly)
{
    auto e = export_(false);
    ASSERT_TRUE(e->DokumentSchreiben());
    // Taken before saving, because Speichern empties the writer's list and nothing would be left
    // to compare with.
    const QByteArray dokument = e->Writer().Dokument();
    QString archiv, fehler;
    // A trailing delimiter gives the same name.
    EXPECT_EQ(e->ArchivName(ordner.path() + QStringLiteral("/")), e->ArchivName(ordner.path()));
    // The folder ends in a backslash here: like the slash above, it must not become part of the
    // archive's path.
    ASSERT_TRUE(e->Speichern(ordner.path() + QStringLiteral("\\"), kKennwort, &archiv, &fehler))
        << fehler.toStdString();
    // The name holds the school number and the fixed clock: 14 March 2025, 08:05 gives
    // 20250314_0805.
    EXPECT_EQ(archiv,
              QDir(ordner.path()).filePath(QStringLiteral("Tessil_Pellago_Export_123456_20250314_0805.zip")));
    EXPECT_TRUE(e->Writer().List().isEmpty());
    // The archive is the only file, so the unencrypted document has not been left beside it.
    EXPECT_EQ(QDir(ordner.path()).entryList(QDir::Files), QStringList{QFileInfo(archiv).fileName()});
    const QString liste =
        programm(QStringLiteral("7z"), {QStringLiteral("l"), QStringLiteral("-slt"), archiv});
    EXPECT_TRUE(liste.contains(QLatin1String("Path = Tessil_Pellago_Export_123456_20250314_0805.xml")))
        << liste.toStdString();
    EXPECT_TRUE(liste.contains(QLatin1String("AES-256"))) << liste.toStdString();
    EXPECT_TRUE(liste.contains(QLatin1String("Encrypted = +")));
    const QString ziel = QDir(ordner.path()).filePath(QStringLiteral("aus"));
    int code = -1;
    programm(QStringLiteral("7z"),
             {QStringLiteral("x"), QStringLiteral("-pfalsch"), QStringLiteral("-o") + ziel, archiv}, &code);
    // A wrong password must make 7z fail; otherwise the content would not depend on the password.
    EXPECT_NE(code, 0);
    // With -y, 7z answers its own questions with yes, so a file remaining from the failed attempt
    // cannot make it wait for input.
    programm(QStringLiteral("7z"),
             {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-p") + kKennwort,
              QStringLiteral("-o") + ziel, archiv},
             &code);
    EXPECT_EQ(code, 0);
    QFile x(QDir(ziel).filePath(QStringLiteral("Tessil_Pellago_Export_123456_20250314_0805.xml")));
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    // Compares the bytes, so encoding, byte-order mark and line ends have to survive the packing
    // as well.
    EXPECT_EQ(x.readAll(), dokument);
    // Only the last five lines are compared, because the counts of the steps stand before them.
    EXPECT_EQ(e->Protokoll().mid(e->Protokoll().size() - 5),
              (QStringList{QString(), "Die Daten wurden in der Datei",
                           "\"" + QDir::toNativeSeparators(archiv) + "\"", "gespeichert.", QString()}));
    // A missing folder: the failure lines and no archive.
    ASSERT_TRUE(e->DokumentSchreiben());
    EXPECT_FALSE(e->Speichern(ordner.path() + QStringLiteral("/fehlt"), kKennwort, &archiv, &fehler));
    EXPECT_TRUE(e->Protokoll().contains(QStringLiteral("gespeichert werden.")));
    // The first archive is still in the folder, so this holds only if the failed call has replaced
    // the old path in archiv.
    EXPECT_FALSE(QFile::exists(archiv));
}

TEST_P(PellagoDokument, UnreadableStepIsNamedInTheProblems)
{
    auto e = export_(false);
    e->AktAuswahl = true;
    // The selection is a condition text plus named values. This one names a column that does not
    // exist, so the query for the students fails in the database.
    e->Auswahl = {QStringLiteral("Schueler.GibtEsNicht = :X"), {{QStringLiteral("X"), 1}}};
    // A step that cannot read its data does not end the export: the call still reports success,
    // and the failure appears in the problems and as a count of 0.
    ASSERT_TRUE(e->DokumentSchreiben());
    ASSERT_FALSE(e->Probleme().isEmpty());
    EXPECT_TRUE(e->Probleme().constFirst().startsWith(QStringLiteral("Schritt \"Schüler\": ")))
        << e->Probleme().constFirst().toStdString();
    EXPECT_TRUE(e->Protokoll().contains(QStringLiteral("Schüler: 0")));
}

TEST_P(PellagoDokument, SelectionBindsTheListsValues)
{
    auto e = export_(false);
    e->AktAuswahl = true;
    // A value that would break a pasted statement stays a value.
    e->Auswahl = {QStringLiteral("Schueler.Name = :N or Schueler.ID = :I"),
                  {{QStringLiteral("N"), QStringLiteral("x' or '1'='1")}, {QStringLiteral("I"), 4716}}};
    ASSERT_TRUE(e->DokumentSchreiben());
    // Only Finn matches, by his ID. Pasted into the statement, the name value would make the
    // condition true for every student and the count would be higher.
    EXPECT_TRUE(e->Protokoll().contains(QStringLiteral("Schüler: 1")));
    // Students outside the selection are members of nothing.
    for (const auto &[g, p] : mitglieder(*e))
        EXPECT_FALSE(p.startsWith(QLatin1String("ID-123456-")) && p != QLatin1String("ID-123456-4716"))
            << p.toStdString();
}

// The dialog offscreen: the identity block, the two password messages, the status boxes, the
// question about the e-mail problems with No ("Abbruch des Exportes") and with Yes.
TEST_P(PellagoDokument, DialogMessagesAbortAndRun)
{
    QStringList meldungen, titel;
    // Read by the handler through a reference, so setting it later changes the answer to the next
    // question. 7 stands for No and 6 for Yes.
    int antwort = 7;
    util::SetMessageDialogHandler([&](const QString &t, int, int, int) {
        meldungen << t;
        return antwort;
    });
    // Records only the title of a list window, which is enough to tell which check has spoken.
    util::SetMessageListHandler([&](const QStringList &, const QString &t) { titel << t; });
    // The handler grants the right for the export, so the dialog does not depend on a logged-in
    // user.
    programme::SetRechtPruefung([] { return true; });

    TFrm_Pellago_Export dlg(c());
    dlg.Schulnr = 123456;
    dlg.TessilVersion = QStringLiteral("3.0.1.0");
    dlg.PrivateDir = ordner.path();
    dlg.Schullisten = schullisten(true);
    // Called after the fields above are filled, since the year and term shown in the boxes are
    // taken from the school's data.
    dlg.FormShow();
    dlg.edOutDir->setText(ordner.path());
    EXPECT_EQ(dlg.cbSchuljahr->currentText(), QStringLiteral("2024/25"));
    EXPECT_EQ(dlg.cbAbschnitt->currentText(), QStringLiteral("1. Hj"));
    EXPECT_EQ(dlg.edPW1->echoMode(), QLineEdit::Password);

    // The status boxes follow the selection box.
    dlg.chbxAktAuswahl->setChecked(false);
    // Changing a check box from code emits no clicked signal, so the handler is called by hand
    // after each change.
    dlg.chbxAktAuswahlClick();
    EXPECT_TRUE(dlg.chbxExterne->isEnabled());
    dlg.chbxAktAuswahl->setChecked(true);
    dlg.chbxAktAuswahlClick();
    // Choosing the current selection also takes the marks off the status boxes; they are set again
    // further down because the later run needs them.
    EXPECT_FALSE(dlg.chbxExterne->isChecked());
    EXPECT_FALSE(dlg.chbxBeurlaubt->isChecked());
    dlg.chbxAktAuswahl->setChecked(false);
    dlg.chbxAktAuswahlClick();
    dlg.chbxExterne->setChecked(true);
    dlg.chbxBeurlaubt->setChecked(true);

    // A teacher to export without identity number blocks the run.
    ins(QStringLiteral("update K_Lehrer set SerNr=NULL where ID=2"));
    dlg.btnExportClick();
    // The one title shows that the run stopped at this check: neither a password message nor the
    // e-mail list has come up.
    EXPECT_EQ(titel, QStringList{"Pellago-Export: Lehrkräfte mit fehlender oder unvollständiger Ident-Nr."});
    // Restored, or each following click would stop at the same point.
    ins(QStringLiteral("update K_Lehrer set SerNr='3' where ID=2"));

    // Both password fields are still empty, which gives the first message. After that only the
    // second field is filled, so the two differ and the other message follows.
    dlg.btnExportClick();
    dlg.edPW2->setText(QStringLiteral("x"));
    dlg.btnExportClick();
    EXPECT_EQ(meldungen, (QStringList{"Bitte geben Sie ein Kennwort für die Verschlüsselung ein",
                                      "Die beiden Kennworte sind nicht identisch"}));

    // E-mail problems, answered with No: no file, the protocol ends with the break and the end line.
    meldungen.clear();
    // Both lists collect over all clicks; cleared, they show only what the next run reports.
    titel.clear();
    dlg.edPW1->setText(kKennwort);
    dlg.edPW2->setText(kKennwort);
    dlg.btnExportClick();
    EXPECT_EQ(titel, QStringList{"Pellago-Export: Falsche oder fehlende E-Mail-Adressen"});
    EXPECT_EQ(meldungen,
              QStringList{"Pellago-Export trotz der falschen oder fehlenden E-Mail-Adressen fortführen?"});
    QStringList protokoll = dlg.memProtokoll->toPlainText().split(QLatin1Char('\n'));
    // Guards the access to the last line but one.
    ASSERT_GE(protokoll.size(), 2);
    EXPECT_EQ(protokoll.at(protokoll.size() - 2), QStringLiteral("Abbruch des Exportes"));
    EXPECT_TRUE(protokoll.constLast().startsWith(QLatin1String("##  Pellago-Export ENDE: ")));
    EXPECT_TRUE(protokoll.constFirst().startsWith(QLatin1String("##  Pellago-Export START: ")));
    EXPECT_TRUE(QDir(ordner.path()).entryList(QDir::Files).isEmpty());
    // After the abort the dialog has to be usable again: the button is active and no run is marked
    // as going on.
    EXPECT_TRUE(dlg.btnExport->isEnabled());
    EXPECT_FALSE(dlg.Laeuft());

    // Yes: the archive, and nothing plain beside it.
    antwort = 6;
    dlg.btnExportClick();
    ASSERT_FALSE(dlg.LetztesArchiv.isEmpty());
    // One file although the export was started several times: the refused runs have left nothing
    // behind.
    EXPECT_EQ(QDir(ordner.path()).entryList(QDir::Files),
              QStringList{QFileInfo(dlg.LetztesArchiv).fileName()});
    // Reflects the two boxes that were ticked again above, in the order in which the export uses
    // the numbers.
    EXPECT_EQ(dlg.Export().StatusListe(), QStringLiteral("2,6,3"));
    // A picture is taken only if a folder for screenshots is configured; an ordinary run skips
    // this.
    if (!uitest::screenshotDir().isEmpty()) {
        dlg.resize(1000, 640);
        uitest::shootWindow(&dlg, QStringLiteral("pellago-export"));
    }

    // The message handlers refer to local variables of this test and are kept outside it, so they
    // have to be taken away before the function ends.
    util::SetMessageDialogHandler({});
    util::SetMessageListHandler({});
    programme::SetRechtPruefung({});
}

// tessil-export pellago: the password from the first line of the standard input, the archive in
// the folder, refused without password or folder.
TEST_P(PellagoDokument, CommandWritesTheArchive)
{
    if (GetParam() != dbtest::Backend::SQLite)
        GTEST_SKIP() << "the command opens the SQLite file";
    // Starts the program on the test database with the given input; -1 tells that it did not start
    // or end in time.
    const auto lauf = [&](const QStringList &args, const QByteArray &eingabe, QString *ausgabe) {
        QProcess p;
        p.start(QStringLiteral(TESSIL_EXPORT_EXE),
                QStringList{QStringLiteral("--db"), c().params().database} + args);
        p.write(eingabe);
        // Ends the standard input. Without it a program waiting for the password would hang until
        // the time runs out when the input is empty.
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return -1;
        *ausgabe = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QString aus;
    EXPECT_NE(
        lauf({QStringLiteral("pellago"), QStringLiteral("--ordner"), ordner.path()}, QByteArray(), &aus), 0);
    EXPECT_TRUE(aus.contains(QStringLiteral("Kennwort"))) << aus.toStdString();
    // The password is given this time, so the refusal comes from the folder that does not exist.
    EXPECT_NE(lauf({QStringLiteral("pellago"), QStringLiteral("--ordner"),
                    ordner.path() + QStringLiteral("/fehlt")},
                   kKennwort.toUtf8() + "\n", &aus),
              0);
    ASSERT_EQ(
        lauf({QStringLiteral("pellago"), QStringLiteral("--ordner"), ordner.path(), QStringLiteral("--voll")},
             kKennwort.toUtf8() + "\n", &aus),
        0)
        << aus.toStdString();
    // The password must not turn up in anything the program prints, on either output channel.
    EXPECT_FALSE(aus.contains(kKennwort));
    const QStringList dateien = QDir(ordner.path()).entryList({QStringLiteral("*.zip")}, QDir::Files);
    // Stops here unless there is exactly one archive, because the next step takes the first name
    // of the list.
    ASSERT_EQ(dateien.size(), 1);
    int code = -1;
    const QString ziel = QDir(ordner.path()).filePath(QStringLiteral("aus"));
    programm(QStringLiteral("7z"),
             {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-p") + kKennwort,
              QStringLiteral("-o") + ziel, QDir(ordner.path()).filePath(dateien.constFirst())},
             &code);
    EXPECT_EQ(code, 0);
    // The archive holds the document and no other file.
    EXPECT_EQ(QDir(ziel).entryList(QDir::Files).size(), 1);
}

// Runs each test once per database kind, so both have to give the same identifiers, counts and
// lines.
INSTANTIATE_TEST_SUITE_P(Datenbanken, PellagoDokument,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         [](const testing::TestParamInfo<dbtest::Backend> &i) {
                             // Becomes the ending of the test's name, which makes it possible to
                             // select one kind with a filter.
                             return i.param == dbtest::Backend::MariaDB ? "MariaDB" : "SQLite";
                         });

} // namespace pellagotest
