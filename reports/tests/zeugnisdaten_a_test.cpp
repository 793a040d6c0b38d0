// Calculated fields of the report data module on a real school database of either kind: the
// student, term, class, school, detail and grade-row queries, the grade-level rules and the
// overview selection.

#include <QDate>
#include <QProcess>

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/util/gradenotation.h"
#include "core/util/messagedialog.h"
#include "masterdata/facheigenschaften.h"
#include "reports/dmreports.h"
#include "reports/rechenfelder.h"
#include "reports/reportconnection.h"
#include "signin/settings.h"
#include "ui/tests/qtprint.h"

namespace {

using dm1test::Kind;

// A row of a server table from field names.
void katalogZeile(db::MemTable *t, std::initializer_list<std::pair<const char *, QVariant>> werte)
{
    QVariantList row;
    // The row is built by walking the table's own fields, so the caller can give the values in any
    // order.
    for (int i = 0; i < t->fieldCount(); ++i) {
        // Fields that are no data fields get no slot. The row must hold one value per data field
        // in table order, and an extra entry would shift the values behind it.
        if (!t->field(i)->isDataField())
            continue;
        // A data field the caller does not name stays a null QVariant.
        QVariant v;
        // Names compare without regard to case. If a name is given twice the later value wins, and
        // a name that fits no data field is ignored without a failure.
        for (const auto &[name, wert] : werte)
            if (t->field(i)->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                v = wert;
        row.append(v);
    }
    // In this free function a failed assertion marks the test as failed but leaves only
    // katalogZeile; the caller goes on.
    ASSERT_TRUE(t->appendRow(row)) << t->objectName().toStdString();
}

// Fixture that runs each test once per database kind. SetUp fills the school with a fixed set of
// rows and the tests refer to them by ID, so a changed row here usually changes expected values
// further down. Students 1 to 4 have the term rows 101 to 104 in term 12; classes, teachers and
// grade levels with '-' in Sichtbar are there to show what is left out.
class ZeugnisdatenA : public testing::TestWithParam<Kind>
{
protected:
    // Order matters: global settings and data modules first, then the rows, then the report
    // connection, and the report module last, because it is built from that connection and the
    // filled school.
    void SetUp() override
    {
        // The settings are a process-wide object, so values left by an earlier test are wiped
        // before anything reads them.
        SchoolSettings() = TSchoolSettings{};
        QString skip;
        // The shared school stays with the test support; the fixture keeps a plain pointer and
        // does not delete it.
        school = dm1test::sharedSchool(GetParam(), &skip);
        // A null school with a reason in skip means this kind cannot be tested here and the test
        // is skipped. A null school without a reason is a failure.
        if (!school) {
            if (!skip.isEmpty())
                GTEST_SKIP() << skip.toStdString();
            FAIL() << "no school database";
        }
        rest::CreateDM_REST();
        // DM1 is a global plain pointer to the object dm1 owns, so it is valid only between here
        // and TearDown.
        dm1 = std::make_unique<TDM1>(&school->conn);
        DM1 = dm1.get();
        createTessilSettings();
        // The formal address begins at 16. Student 1 is 15 and student 2 is 40, so the two lie on
        // either side of the limit.
        TessilSettings->setSieAlter(16);
        const QDate heute = QDate::currentDate();
        // Birth dates are counted back from today so that the expected ages hold on whatever day
        // the test runs. Fifteen years and ten days ago means the 15th birthday has just passed,
        // which gives the age 15 and not 14.
        const QString jung = heute.addYears(-15).addDays(-10).toString(Qt::ISODate);
        const QString alt = heute.addYears(-40).toString(Qt::ISODate);
        // Used as the end date of the first head of school, whose term of office is therefore over
        // today.
        const QString gestern = heute.addDays(-1).toString(Qt::ISODate);
        // Rows made to hit particular branches: class 2 names the follow-on class '7z', for which
        // there is no class row; teacher 3, class 4 and grade level 5 have '-' in Sichtbar; remark
        // 2 points to kind 9, which has no row; term 103 has five grades '5-' and term 101 one;
        // grade row 1008 carries a notation outside the table.
        const QStringList rows = {
            "INSERT INTO EigeneSchule (ID, SchulNr, SchulformKrz, AnzahlAbschnitte, AnzJGS_Jahr, "
            "Schuljahresabschnitts_ID, AbschnittBez, BezAbschnitt1, BezAbschnitt2, Ort, PLZ, Land, "
            "Strassenname, "
            "HausNr) VALUES (1, '123456', 'GY', 2, 1, 12, 'Halbjahr', '1. Hj', '', 'Kelvstadt', '12345', '', "
            "'Schulweg', '3')",
            "INSERT INTO Schuljahresabschnitte (ID, Jahr, Abschnitt) VALUES (11, 2025, 1), (12, 2025, 2), "
            "(5, 2012, 1), (13, 2026, 3)",
            "INSERT INTO EigeneSchule_Jahrgaenge (ID, InternKrz, ASDJahrgang, SGL, SekStufe, Sichtbar, "
            "Sortierung) "
            "VALUES (1, '5', '05', 'GY', 'SI', '+', 1), (2, 'EF', 'EF', 'GY', 'SII-1', '+', 2), "
            "(3, 'Q1', 'Q1', 'GY', 'SII-2', '+', 3), (4, '10a', '10', 'GY', 'SIa', '+', 4), "
            "(5, 'alt', 'E3', 'GY', 'SII-3', '-', 5)",
            "INSERT INTO K_Ort (ID, PLZ, Bezeichnung, Kreis) VALUES (1, '12345', 'Kelvstadt', 'KLK')",
            "INSERT INTO K_Lehrer (ID, Kuerzel, Nachname, Vorname, Anrede, Titel, Amtsbezeichnung, "
            "Geschlecht, "
            "Email, EmailDienstlich, Sichtbar) VALUES "
            "(1, 'AB', 'Abel', 'Anna', 'Frau', 'Dr.', 'OStR', '4', 'a@p.de', 'a@s.de', '+'), "
            "(2, 'CD', 'Cord', 'Carl', 'Herr', '', 'StR', '3', 'c@p.de', 'c@s.de', '+'), "
            "(3, 'XX', 'Weg', 'Willi', 'Herr', '', 'StR', '3', '', '', '-'), "
            "(4, 'SL', 'Leit', 'Lena', 'Frau', '', 'OStD', '4', '', '', '+'), "
            "(5, 'SV', 'Vize', 'Veit', 'Herr', '', 'StD', '3', '', '', '+')",
            "INSERT INTO Klassen (ID, Klasse, Sichtbar, Jahrgang_ID, FKlasse, AdrMerkmal) VALUES "
            "(1, '5a', '+', 1, '6a', 'A'), (2, '6a', '+', 1, '7z', NULL), (3, 'EF1', '+', 2, NULL, NULL), "
            "(4, 'weg', '-', 1, '6a', NULL), (5, '5b', '+', 1, NULL, NULL)",
            "INSERT INTO KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) VALUES (1, 1, 1), (1, 2, 2), (2, "
            "3, 1)",
            "INSERT INTO EigeneSchule_Teilstandorte (AdrMerkmal, Kuerzel) VALUES ('A', 'Nord')",
            "INSERT INTO EigeneSchule_Abteilungen (ID, Bezeichnung, AbteilungsLeiter_ID, Raum) VALUES "
            "(1, 'Unterstufe', 2, 'R1')",
            "INSERT INTO EigeneSchule_Abt_Kl (ID, Abteilung_ID, Klassen_ID) VALUES (1, 1, 1)",
            "INSERT INTO K_Schule (ID, SchulNr, Name, Strassenname, HausNr, PLZ, Ort, Sichtbar) VALUES "
            "(1, '100001', 'Grundschule Ost', 'Ostweg', '1', '12345', 'Kelvstadt', '+')",
            "INSERT INTO K_Kindergarten (ID, Bezeichnung, Ort) VALUES (1, 'Kita Sonne', 'Kelvstadt')",
            QStringLiteral(
                "INSERT INTO Schueler (ID, Name, Vorname, Geschlecht, Geburtsdatum, Status, Geloescht, "
                "Gesperrt, Schuljahresabschnitts_ID, Jahrgang_ID, Ort_ID, StaatKrz, Strassenname, HausNr, "
                "LSSchulNr, Kindergarten_ID, Entlassart, Email, SchulEmail) VALUES "
                "(1, 'Adam', 'Eva', 4, '%1', 2, '-', '-', 12, 1, 1, '000', 'Hauptstr.', '5', '100001', "
                "1, 'A', 'eva@p.de', ''), "
                "(2, 'Berg', 'Bert', 3, '%2', 2, '-', '-', 12, 2, 1, '', 'Weg', '1', NULL, NULL, 'Z', "
                "'', 'bert@s.de'), "
                "(3, 'Dorn', 'Dana', 5, '%1', 2, '-', '-', 12, 1, 1, '000', NULL, NULL, NULL, NULL, "
                "NULL, '', ''), "
                "(4, 'Eck', 'Elli', 6, '%2', 2, '-', '-', 12, 1, 1, '000', NULL, NULL, NULL, NULL, "
                "NULL, '', '')")
                .arg(jung, alt),
            "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Jahr, "
            "Abschnitt, "
            "Klassen_ID, Jahrgang_ID, ASDSchulgliederung, WechselNr, SemesterWertung, "
            "Sonderpaedagoge_ID) "
            "VALUES (101, 1, 12, 2025, 2, 1, 1, 'GY', 0, '+', NULL), "
            "(102, 2, 12, 2025, 2, 3, 2, 'GY', 0, '+', 1), "
            "(103, 3, 12, 2025, 2, 2, 1, 'GY', 0, '+', NULL), "
            "(104, 4, 12, 2025, 2, 4, 1, 'GY', 0, '+', NULL)",
            QStringLiteral(
                "INSERT INTO Schulleitung (ID, LeitungsfunktionID, LehrerID, Funktionstext, Bis) VALUES "
                "(1, 1, 3, 'Alter Schulleiter', '%1'), (2, 1, 4, 'Schulleiterin', NULL), "
                "(3, 2, 5, 'Stellv. Schulleiter', NULL)")
                .arg(gestern),
            "INSERT INTO K_Vermerkart (ID, Bezeichnung) VALUES (1, 'Lob')",
            "INSERT INTO SchuelerVermerke (ID, Schueler_ID, VermerkArt_ID, Bemerkung) VALUES "
            "(1, 1, 1, 'gut'), (2, 1, 9, 'unbekannt')",
            "INSERT INTO Lernplattformen (ID, Bezeichnung) VALUES (1, 'Lernraum')",
            "INSERT INTO CredentialsLernplattformen (ID, Benutzername, Initialkennwort) VALUES "
            "(1, 'eva.adam', 'Geheim-123')",
            "INSERT INTO SchuelerLernplattform (ID, SchuelerID, LernplattformID, CredentialID) VALUES (1, 1, "
            "1, 1)",
            "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, ZeugnisBez, Sortierung, "
            "SortierungS2, "
            "Zeugnisdatenquelle_ID, IstSprache, Sichtbar) VALUES (1, 'D', 'Deutsch', 'Deutsch', 1, 10, 110, "
            "'-', "
            "'+'), (2, 'M', 'Mathematik', 'Mathematik', 2, 20, 120, '-', '+')",
            "INSERT INTO Kurse (ID, KurzBez, ZeugnisBez, Fach_ID) VALUES (1, 'D-GK1', NULL, 1), "
            "(2, 'M-LK', 'Mathematik (LK)', 2)",
            "INSERT INTO SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kurs_ID, NotenKrz, "
            "Fachlehrer_ID) "
            "VALUES (1001, 101, 1, 1, '2-', 1), (1002, 101, 2, 2, '5-', 2), (1003, 103, 1, NULL, '5-', 1), "
            "(1004, 103, 2, NULL, '5-', 1), (1005, 103, 1, NULL, '5-', 1), (1006, 103, 2, NULL, '5-', 1), "
            "(1007, 103, 1, NULL, '5-', 3), (1008, 101, 1, NULL, 'zz', NULL)",
        };
        // Statements run in list order and the first failure ends SetUp. The test body is then not
        // run, but TearDown still is.
        for (const QString &sql : rows)
            ASSERT_TRUE(school->conn.execute(sql))
                << sql.toStdString() << school->conn.lastErrorText().toStdString();
        // The leaving kinds come from a memory table, not from the school database. Only 'A' for
        // school form GY is entered, so student 1 finds a text, while 'Z' of student 2 has no
        // match and takes the fallback text.
        db::MemTable *abgang = rest::DM_REST->mtblASDAbgangsarten;
        katalogZeile(abgang,
                     {{"schulform", "GY"}, {"kuerzel", "A"}, {"bezeichnung", "Abgang nach Klasse 10"}});
        QString error;
        // Opened after the rows are written. A null result comes with its reason in error.
        report = OpenReportConnection(school->conn, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // Messages are collected instead of being shown, so that tests can count them and no
        // dialog waits for a click. The handler captures this fixture and must be taken out again
        // in TearDown.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            messages.append(text);
            return util::mrOk;
        });
        dm = neuesModul();
    }
    // Also runs after a skip or a failed assertion in SetUp, when dm and dm1 can still be empty;
    // resetting an empty unique_ptr does nothing.
    void TearDown() override
    {
        // The report module goes first because it works on the report connection and the school
        // connection and was created while DM1 and the settings existed.
        dm.reset();
        FachEigenschaftenFreigeben();
        util::SetMessageDialogHandler({});
        destroyTessilSettings();
        // Cleared before the object is destroyed, so that the global never points to a deleted
        // module.
        DM1 = nullptr;
        dm1.reset();
        rest::FreeDM_REST();
        SchoolSettings() = TSchoolSettings{};
    }
    // Builds a ready module from the current database content. Tests that change the school's row
    // or the term rows call it again afterwards, so that the new module starts from the changed
    // data.
    std::unique_ptr<TdmReports> neuesModul()
    {
        // The module gets plain pointers to both connections; they must outlive it.
        auto m = std::make_unique<TdmReports>(report.get(), &school->conn);
        m->Initialisieren();
        // The user's student selection that the later restriction to single students builds on.
        // WechselNr=0 keeps one row per student even when a term has a second part, as student 1
        // gets in the vocational test; the left join keeps students without a term row.
        m->SetUserSQLText(QStringLiteral(
            "SELECT Schueler.*, SchuelerLernabschnittsdaten.ASDSchulgliederung FROM Schueler LEFT JOIN "
            "SchuelerLernabschnittsdaten ON SchuelerLernabschnittsdaten.Schueler_ID=Schueler.ID AND "
            "SchuelerLernabschnittsdaten.Schuljahresabschnitts_ID=Schueler.Schuljahresabschnitts_ID AND "
            "SchuelerLernabschnittsdaten.WechselNr=0 WHERE "
            "Schueler.Status in (2,6) ORDER BY Schueler.Name, Schueler.Vorname"));
        return m;
    }
    // Narrows the module's student query to one student and returns that query. The tests call it
    // before they open dependent queries, because term and grade fields are calculated for the
    // current student. The pointer belongs to dm and is void once dm is replaced.
    db::Query *schueler(int id)
    {
        // EXPECT is used throughout because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(dm->AbfrageAufMarkierteSchueler(QString::number(id)));
        db::Query *q = dm->qrySchueler();
        EXPECT_TRUE(q->isActive()) << q->lastError().toStdString();
        EXPECT_EQ(q->recordCount(), 1);
        return q;
    }
    // A query of the module opened through the store with its values.
    db::Query *offen(const char *name, const QVariantList &werte)
    {
        // Values go to the statement's parameters by position: {1, 12} for the term query means
        // student 1 in term 12. Calling it again with other values reopens the same query object,
        // so an earlier pointer of that name then shows the new rows.
        db::Query *q = dm->QueryByName(QString::fromLatin1(name));
        EXPECT_TRUE(dm->ReportSQLHolder().SetParamValues(q, QStringLiteral("DMR"), werte, true))
            << name << " " << q->lastError().toStdString();
        return q;
    }
    // Reads a field of the current row as text.
    static QString wert(db::Dataset *d, const char *feld)
    {
        // A field that does not exist fails the test and yields a marker text. An empty result
        // would let comparisons with an expected empty text pass.
        const db::Field *f = d->findField(QString::fromLatin1(feld));
        EXPECT_TRUE(f) << feld;
        return f ? f->asString() : QStringLiteral("<fehlt>");
    }
    // Changes the school directly, past the report module; the caller checks the result.
    bool exec(const QString &sql) { return school->conn.execute(sql); }

    // Not owned, see SetUp.
    dm1test::SchoolDb *school = nullptr;
    std::unique_ptr<TDM1> dm1;
    // Declared before dm, so that even without TearDown the members' reverse destruction order
    // would remove the module before its connection.
    std::unique_ptr<db::Connection> report;
    std::unique_ptr<TdmReports> dm;
    // Starts empty in each test, since googletest creates a new fixture object per test.
    QStringList messages;
};

// One table row per student and field. The students differ in age, sex code (4, 3, 5, 6),
// nationality, address and leaving kind, so that each rule is seen with more than one outcome.
TEST_P(ZeugnisdatenA, StudentFieldsByCase)
{
    // Address blocks use Windows line ends. Student 3 has no street, and the block keeps an empty
    // line in its place.
    const QString crlf = QStringLiteral("\r\n");
    const struct
    {
        // Rows of one student must stand together, since the query is reopened when the ID
        // changes.
        int id;
        const char *feld;
        // A QString and not a character pointer, because some expected texts are joined with the
        // line end at run time.
        QString erwartet;
    } faelle[] = {
        // female, 15, formal address from 16 on
        {1, "Anrede", ""},
        {1, "ErSie", "Sie"},
        {1, "FormaleAnrede", "Liebe Eva, "},
        {1, "BriefAdresse", "Eva Adam" + crlf + "Hauptstr. 5" + crlf + "12345 Kelvstadt"},
        {1, "Alter", "15"},
        {1, "SchuelerIn", "Schülerin"},
        {1, "GeschlechtMW", "weiblich"},
        {1, "NichtDeutsch", "False"},
        {1, "Kreis", "KLK"},
        {1, "EntlassartText", "Abgang nach Klasse 10"},
        {1, "LSName", "Grundschule Ost"},
        {1, "LSBriefAdresse", "Grundschule Ost" + crlf + "Ostweg 1" + crlf + "12345 Kelvstadt"},
        {1, "KG_Bezeichnung", "Kita Sonne"},
        {1, "StandardEMail", "eva@p.de"},
        {1, "SekStufe", "SI_2"},
        {1, "SchuljahrUndAbschnittText", "2025/26 2. Halbjahr"},
        {1, "AusweisID", "123456-1"},
        {1, "Jahrgang", "5"},
        // male adult
        {2, "Anrede", "Herr"},
        {2, "AdressAnrede", "Herrn"},
        {2, "FormaleAnrede", "Sehr geehrter Herr Berg, "},
        {2, "BriefAdresse", "Herrn" + crlf + "Bert Berg" + crlf + "Weg 1" + crlf + "12345 Kelvstadt"},
        {2, "NichtDeutsch", "True"},
        {2, "EntlassartText", "Z (Kombination Schulform/AbschlussArt nicht gefunden)"},
        {2, "SekStufe", "SII-1_2"},
        {2, "StandardEMail", "bert@s.de"},
        {2, "LSName", ""},
        {2, "Jahrgang", "11"},
        // diverse and without statement
        {3, "GeschlechtMW", "divers"},
        {3, "ErSie", ""},
        {3, "Anrede", ""},
        {3, "BriefAdresse", "Dana Dorn" + crlf + crlf + "12345 Kelvstadt"},
        {4, "GeschlechtMW", "ohne Angabe"},
        {4, "SohnOderTochter", ""},
    };
    // No student has the ID 0, so the first table row loads its student.
    int zuletzt = 0;
    db::Query *q = nullptr;
    for (const auto &f : faelle) {
        if (f.id != zuletzt) {
            q = schueler(f.id);
            zuletzt = f.id;
        }
        // Not fatal, so one run reports every field that differs.
        EXPECT_EQ(wert(q, f.feld), f.erwartet) << "Schüler " << f.id << " " << f.feld;
    }
    // the flags follow the student calculated last
    schueler(2);
    // Student 2 is in grade level 2 with stage SII-1, which counts as upper secondary.
    EXPECT_TRUE(dm->SchuelerInSek2());
    EXPECT_FALSE(dm->AltesJahrgangsverfahren());
    // Going back to student 1 with stage SI must clear the flag again; it may not stick from the
    // student before.
    schueler(1);
    EXPECT_FALSE(dm->SchuelerInSek2());
    // declared, never computed
    EXPECT_EQ(wert(q, "InitialKennwOrt"), QString());
}

// Turning a grade code into a number depends on school form, section and the choice of the old
// procedure. EF with section GY8 gives 10 at a GY, but 11 under the old procedure or at a GE.
TEST_P(ZeugnisdatenA, GradeLevelRules)
{
    const struct
    {
        const char *schulform;
        const char *code;
        const char *gliederung;
        bool alt;
        // The expected number; 0 stands for a code that gives no grade. '07' gives 7 but the
        // single digit '7' gives 0, and a digit beside an E counts on either side: 'E3' and '3E'
        // both give 3.
        int zahl;
    } faelle[] = {
        {"GY", "EF", "GY8", false, 10}, {"GY", "EF", "GY8", true, 11},  {"GE", "EF", "GY8", false, 11},
        {"GY", "Q1", "GY8", false, 11}, {"GY", "Q2", "GY9", false, 13}, {"GY", "E3", "", false, 3},
        {"GY", "3E", "", false, 3},     {"GY", "7", "", false, 0},      {"GY", "XX", "", false, 0},
        {"GY", "07", "", false, 7},
    };
    for (const auto &f : faelle) {
        // The school form is taken from the school's row, so it is changed there first and a new
        // module is made for each case.
        ASSERT_TRUE(exec(
            QStringLiteral("UPDATE EigeneSchule SET SchulformKrz='%1'").arg(QLatin1String(f.schulform))));
        auto m = neuesModul();
        // Set on the new module, because the choice belongs to the module and not to the database.
        m->SetAltesJahrgangsverfahren(f.alt);
        EXPECT_EQ(m->JahrgangsZahl(QString::fromLatin1(f.code), QString::fromLatin1(f.gliederung)), f.zahl)
            << f.schulform << " " << f.code << " " << f.gliederung << " " << f.alt;
    }
    // a stage code with the letter a is part 1 whatever the section; unknown IDs give nothing
    EXPECT_EQ(dm->SekStufenCode(4, 2), QStringLiteral("SIa_1"));
    // The second argument is the term and becomes the suffix: grade level 2 has stage SII-1, and
    // term 2 gives 'SII-1_2'.
    EXPECT_EQ(dm->SekStufenCode(2, 2), QStringLiteral("SII-1_2"));
    // Grade level 5 has a row with stage SII-3 but '-' in Sichtbar, and it is answered like an
    // unknown ID.
    EXPECT_EQ(dm->SekStufenCode(5, 1), QString());
    // There is no grade level 99: the number falls back to 0 and the text to empty.
    EXPECT_EQ(dm->JahrgangsZahlZuID(99, QString()), 0);
    EXPECT_EQ(dm->InternKrzZuJahrgang(99), QString());
    EXPECT_EQ(dm->SGLZuJahrgang(2), QStringLiteral("GY"));
    // The upper secondary check ignores case and accepts a code with its stage part and term
    // suffix.
    EXPECT_TRUE(TdmReports::IstOberstufenCode(QStringLiteral("sII-2_1")));
    EXPECT_FALSE(TdmReports::IstOberstufenCode(QStringLiteral("SI_1")));
}

// The three setters write one shared selection, read back as a comma-separated list of grade level
// IDs. Each call replaces the list, so the steps below depend on their order.
TEST_P(ZeugnisdatenA, OverviewSelection)
{
    // Empty input selects nothing and gives no message; this is told apart from input that finds
    // nothing.
    EXPECT_FALSE(dm->SetUebersichtJG_IDs(QString()));
    EXPECT_EQ(dm->UebersichtJG_IDs(), QString());
    EXPECT_TRUE(messages.isEmpty());
    // Codes are matched without regard to case: 'EF' is grade level 2 and 'q1' is 3.
    EXPECT_TRUE(dm->SetUebersichtJG_IDs(QStringLiteral("EF,q1")));
    EXPECT_EQ(dm->UebersichtJG_IDs(), QStringLiteral("2,3"));
    // No grade level has the code '13'. The earlier selection '2,3' is dropped, not kept, and the
    // user is told.
    EXPECT_FALSE(dm->SetUebersichtJG_IDs(QStringLiteral("13")));
    EXPECT_EQ(dm->UebersichtJG_IDs(), QString());
    // Exactly one message so far, so neither the empty nor the successful call has produced one.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Es konnten keine Jahrgänge ermittelt werden")));
    // The stage SII covers SII-1 and SII-2, that is the IDs 2 and 3; grade level 5 with SII-3 is
    // not visible and stays out. The return value is false although a selection is made, so it
    // says nothing about the resulting list.
    EXPECT_FALSE(dm->SetUebersichtJG_Stufen(QStringLiteral("SII")));
    EXPECT_EQ(dm->UebersichtJG_IDs(), QStringLiteral("2,3"));
    // The bounds are grade numbers and not IDs: from 5 to 5 finds the ID 1 and not the row with
    // the ID 5.
    EXPECT_TRUE(dm->SetUebersichtJG(5, 5));
    EXPECT_EQ(dm->UebersichtJG_IDs(), QStringLiteral("1"));
    // Switching the overview on or off switches the term sections with it.
    dm->SetUebersicht(true);
    EXPECT_TRUE(dm->Uebersicht() && dm->MitLernAbschnitten());
    dm->SetUebersicht(false);
    EXPECT_FALSE(dm->Uebersicht() || dm->MitLernAbschnitten());
}

// Each student stands for one situation of the class: complete, with a teacher who is not visible,
// without a teacher, and with a special-needs teacher.
TEST_P(ZeugnisdatenA, TermFieldsByCase)
{
    schueler(1);
    // The student is selected first; the term query is then opened for the same student and term
    // 12.
    db::Query *la = offen("qrySchuelerLernabschnitte", {1, 12});
    ASSERT_EQ(la->recordCount(), 1);
    // Class 1 has teacher 1 in first and teacher 2 in second place, which fills the class teacher
    // and the deputy fields. The follow-on class '6a' exists as class 2 with grade level 1, hence
    // the new grade '05'. Of the grades '2-', '5-' and 'zz' one is a five, so Summe5und6 is 1.
    const std::pair<const char *, const char *> eva[] = {
        {"Klasse", "5a"},
        {"KlassenLehrer", "AB"},
        {"KLNachname", "Abel"},
        {"KlassenLehrerMW", "Klassenlehrerin"},
        {"StvKuerzel", "CD"},
        {"stVKlassenLehrerMW", "Klassenlehrer"},
        {"NeueKlasse", "6a"},
        {"NeuerJahrgang", "05"},
        {"TutorKuerzel", ""},
        {"TutorMW", ""},
        {"SonderpaedKuerzel", ""},
        {"AbteilungBezeichnung", "Unterstufe"},
        {"AbteilungsLeiterName", "Cord"},
        {"SchuljahrText", "2025/26.2"},
        {"SchuljahrTextOhneAbschnitt", "2025/26"},
        {"Summe5und6", "1"},
        {"Summe6", "0"},
        {"ASDJahrgang", "05"},
        {"DatumVonGesamt", ""},
    };
    for (const auto &[feld, erwartet] : eva)
        EXPECT_EQ(wert(la, feld), QString::fromUtf8(erwartet)) << feld;
    // the class teacher is no visible teacher: nothing of the block on the term row; follow-on class unknown
    schueler(3);
    la = offen("qrySchuelerLernabschnitte", {3, 12});
    // Class 2 has teacher 3, marked '-'. Its follow-on class '7z' has no row, so the name is still
    // shown but the grade is '--'. The five rows with '5-' give the sum 5, and Summe6 stays 0
    // because no grade is a six.
    const std::pair<const char *, const char *> dana[] = {
        {"KlassenLehrer", ""}, {"KLNachname", ""},   {"KlassenLehrerMW", ""},
        {"KLEmail", ""},       {"NeueKlasse", "7z"}, {"NeuerJahrgang", "--"},
        {"Summe5und6", "5"},   {"Summe6", "0"},      {"AbteilungBezeichnung", ""},
    };
    for (const auto &[feld, erwartet] : dana)
        EXPECT_EQ(wert(la, feld), QString::fromUtf8(erwartet)) << feld;
    // no class teacher at all; the class is not among the visible classes
    schueler(4);
    // Class 4 does name '6a' as its follow-on class, but as class 4 itself is marked '-', this is
    // not reached and '--' appears instead.
    la = offen("qrySchuelerLernabschnitte", {4, 12});
    EXPECT_EQ(wert(la, "KlassenLehrer"), QString());
    EXPECT_EQ(wert(la, "KLVorname"), QString());
    EXPECT_EQ(wert(la, "NeueKlasse"), QStringLiteral("--"));
    EXPECT_EQ(wert(la, "NeuerJahrgang"), QString());
    // special-needs teacher
    schueler(2);
    la = offen("qrySchuelerLernabschnitte", {2, 12});
    // Term row 102 names teacher 1 as the special-needs teacher.
    EXPECT_EQ(wert(la, "SonderpaedNachname"), QStringLiteral("Abel"));
    EXPECT_EQ(wert(la, "SonderpaedMW"), QStringLiteral("Sonderpädagogein"));
    // This query lists the terms themselves; locate makes a row current, and its calculated text
    // is read from there.
    db::Query *sja = dm->QueryByName(QStringLiteral("qrySJA"));
    ASSERT_TRUE(sja->open());
    ASSERT_TRUE(sja->locate(QStringLiteral("ID"), 11));
    // The label of section 1 comes from the school's row: number '1.' followed by '1. Hj'.
    EXPECT_EQ(wert(sja, "SchuljahrText"), QStringLiteral("2025/26 1. 1. Hj"));
    ASSERT_TRUE(sja->locate(QStringLiteral("ID"), 12));
    // The label of section 2 is empty, so the bare number takes its place: '2. 2'.
    EXPECT_EQ(wert(sja, "SchuljahrText"), QStringLiteral("2025/26 2. 2"));
    ASSERT_TRUE(sja->locate(QStringLiteral("ID"), 13));
    // Section 3 lies beyond the two labels the school's row gives and gets the general word.
    EXPECT_EQ(wert(sja, "SchuljahrText"), QStringLiteral("2026/27 3. Abschnitt"));
}

// Two rules for vocational schools: the total period spans all parts of a term, and the trade's
// name follows the student's sex.
TEST_P(ZeugnisdatenA, VocationalTotalPeriodAndTradeByCode)
{
    ASSERT_TRUE(exec(QStringLiteral("UPDATE EigeneSchule SET SchulformKrz='BK'")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO EigeneSchule_Fachklassen (ID, Bezeichnung, Beschreibung_W, "
                                    "Kennung) VALUES (1, 'Tischler', 'Tischlerin', 'T1')")));
    // Both students get the same trade and period, so that a different trade name can only come
    // from the student.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Fachklasse_ID=1, "
                                    "DatumVon='2025-08-01', DatumBis='2026-01-31' "
                                    "WHERE ID IN (101, 102)")));
    // A second part of term 12 for student 1, told apart by WechselNr 1, which follows the first
    // part without a gap.
    ASSERT_TRUE(exec(QStringLiteral(
        "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, Klassen_ID, "
        "Fachklasse_ID, WechselNr, SemesterWertung, DatumVon, DatumBis) VALUES "
        "(105, 1, 12, 1, 1, 1, '+', '2026-02-01', '2026-07-31')")));
    // Term row 103 is also given no start date in SetUp, so student 3 has no period at all.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET DatumBis=NULL WHERE ID=103")));
    // The school form has changed, so the module is made anew.
    dm = neuesModul();
    schueler(1);
    db::Query *la = offen("qrySchuelerLernabschnitte", {1, 12});
    // Both parts of the term may be listed, so the count is only a lower bound; the total period
    // is read from the first row.
    ASSERT_GE(la->recordCount(), 1);
    // Earliest start and latest end over both parts: 1 August 2025 from row 101 and 31 July 2026
    // from row 105. Compared as dates, so the display format plays no part.
    EXPECT_EQ(la->fieldByName(QStringLiteral("DatumVonGesamt"))->asDate(), QDate(2025, 8, 1));
    EXPECT_EQ(la->fieldByName(QStringLiteral("DatumBisGesamt"))->asDate(), QDate(2026, 7, 31));
    EXPECT_EQ(wert(la, "FachKlassenBezeichnung"), QStringLiteral("Tischlerin"));
    schueler(2);
    la = offen("qrySchuelerLernabschnitte", {2, 12});
    // Student 2 is male and gets Bezeichnung, while student 1 is female and got Beschreibung_W of
    // the same trade row.
    EXPECT_EQ(wert(la, "FachKlassenBezeichnung"), QStringLiteral("Tischler"));
    // no end dates: both stay empty
    schueler(3);
    la = offen("qrySchuelerLernabschnitte", {3, 12});
    EXPECT_EQ(wert(la, "DatumBisGesamt"), QString());
    EXPECT_EQ(wert(la, "DatumVonGesamt"), QString());
}

// First the calculated fields of the class queries, then what follows when the class list moves to
// another row.
TEST_P(ZeugnisdatenA, ClassFieldsAndScroll)
{
    db::Query *v = dm->QueryByName(QStringLiteral("qryVersetzung"));
    ASSERT_TRUE(v->open()) << v->lastError().toStdString();
    ASSERT_TRUE(v->locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(wert(v, "KlassenlehrerKrz"), QStringLiteral("AB"));
    EXPECT_EQ(wert(v, "LName"), QStringLiteral("Abel"));
    EXPECT_EQ(wert(v, "StvName"), QStringLiteral("Cord"));
    EXPECT_EQ(wert(v, "AbteilungsLeiterName"), QStringLiteral("Cord"));
    EXPECT_EQ(wert(v, "AbteilungRaum"), QStringLiteral("R1"));
    EXPECT_EQ(wert(v, "ASDJahrgang"), QStringLiteral("05"));
    // For class 2 the code of teacher 3 is shown although the teacher is not visible, while the
    // name stays empty. The term query leaves both empty. The class also belongs to no department.
    ASSERT_TRUE(v->locate(QStringLiteral("ID"), 2));
    EXPECT_EQ(wert(v, "KlassenlehrerKrz"), QStringLiteral("XX"));
    EXPECT_EQ(wert(v, "LName"), QString());
    EXPECT_EQ(wert(v, "AbteilungBezeichnung"), QString());
    const struct
    {
        int klasse;
        // The second form of address is the one used in an address line: 'Herr' becomes 'Herrn',
        // 'Frau' stays. Class 2 has a teacher who is not visible and class 5 has none; both give
        // empty texts.
        const char *anrede2, *stvAnrede2, *teilstandort;
    } faelle[] = {{1, "Frau", "Herrn", "Nord"}, {2, "", "", ""}, {5, "", "", ""}};
    for (const auto &f : faelle) {
        // The query is reopened per class, so k has to be read before the next round.
        db::Query *k = offen("qrySchKlasse", {f.klasse});
        EXPECT_EQ(wert(k, "LAnrede2"), QString::fromLatin1(f.anrede2)) << f.klasse;
        EXPECT_EQ(wert(k, "StvLAnrede2"), QString::fromLatin1(f.stvAnrede2)) << f.klasse;
        EXPECT_EQ(wert(k, "Teilstandort"), QString::fromLatin1(f.teilstandort)) << f.klasse;
    }
    EXPECT_EQ(wert(offen("qrySchKlasse", {1}), "KlassenLehrerMW"), QStringLiteral("Klassenlehrerin"));
    // the department list with its head, the department's classes by name
    db::Query *abt = dm->QueryByName(QStringLiteral("qryAbteilungen"));
    // There is one department, so the first row can be read without a search.
    ASSERT_TRUE(abt->open()) << abt->lastError().toStdString();
    EXPECT_EQ(wert(abt, "ALName"), QStringLiteral("Cord"));
    EXPECT_EQ(wert(abt, "AbteilungsLeiter"), QStringLiteral("CD"));
    EXPECT_EQ(wert(abt, "AL_MW"), QStringLiteral("männlich"));
    // The value is the department's ID; class 1 is its only class.
    EXPECT_EQ(wert(offen("qryAbtKlassen", {1}), "Klasse"), QStringLiteral("5a"));
    // outside the class pipeline the student query stays as it is
    db::Query *s = schueler(1);
    dm->DatasetOeffnen(s);
    // Class 2 holds student 3. Had the change taken effect, the statement would differ from the
    // one restricted to student 1.
    v->locate(QStringLiteral("ID"), 2);
    const QString vorher = s->sql();
    dm->VersetzungWechsel();
    EXPECT_EQ(s->sql(), vorher);
    EXPECT_EQ(s->recordCount(), 1);
    // in it, the class's students
    dm->SetMainPipeline(mplKlassen);
    // Back to class 1, whose only student is student 1; this time the call must rewrite and reopen
    // the student query.
    v->locate(QStringLiteral("ID"), 1);
    dm->VersetzungWechsel();
    ASSERT_TRUE(s->isActive()) << s->lastError().toStdString();
    ASSERT_EQ(s->recordCount(), 1);
    EXPECT_EQ(s->fieldByName(QStringLiteral("ID"))->asInteger(), 1);
    // The list of class teachers is made active first, then the class change fills it for the
    // current class: teachers 1 and 2 by their place in the class.
    db::Query *kl = dm->QueryByName(QStringLiteral("qryKlassenLehrer"));
    dm->DatasetOeffnen(kl);
    dm->VersetzungWechsel();
    ASSERT_TRUE(kl->isActive());
    ASSERT_EQ(kl->recordCount(), 2);
    kl->first();
    EXPECT_EQ(wert(kl, "Nachname"), QStringLiteral("Abel"));
    // Email delivers the teacher's private address; the one for school use has its own column.
    EXPECT_EQ(wert(kl, "Email"), QStringLiteral("a@p.de"));
}

// Head and deputy are found by function and end date, the town line by the country, and remarks by
// their kind.
TEST_P(ZeugnisdatenA, SchoolHeadAddressAndRemarks)
{
    db::Query *s = dm->QueryByName(QStringLiteral("qryEigeneSchule"));
    // The module has already opened this query during its set-up; the test does not open it.
    ASSERT_TRUE(s->isActive());
    s->recalculate();
    // Two rows have function 1. The first ended yesterday, so the second, without an end date, is
    // the current head. The text is made of official title and name, a comma and the function
    // text.
    EXPECT_EQ(wert(s, "Schulleiter"), QStringLiteral("OStD Leit, Schulleiterin"));
    EXPECT_EQ(wert(s, "StvSchulleiterName"), QStringLiteral("Vize"));
    EXPECT_EQ(wert(s, "stvSchulleiterMW"), QStringLiteral("Stellv. Schulleiter"));
    EXPECT_EQ(wert(s, "PlzOrt"), QStringLiteral("12345 Kelvstadt"));
    EXPECT_EQ(wert(s, "SchuljahrUndAbschnittText"), QStringLiteral("2025/26 2. Halbjahr"));
    EXPECT_EQ(wert(s, "Strasse"), QStringLiteral("Schulweg 3"));
    // Counts the four students inserted in SetUp.
    EXPECT_EQ(wert(s, "Schuelerzahl"), QStringLiteral("4"));
    // country with U, no current head: town first, a lone comma
    ASSERT_TRUE(exec(QStringLiteral("UPDATE EigeneSchule SET Land='Utopia'")));
    // Leaves only the head whose term ended yesterday, so no one is current. Title, name and
    // function are then empty and just the comma of the text pattern remains.
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM Schulleitung WHERE ID<>1")));
    // Replacing dm destroys the old module together with its queries, so s has to be fetched again
    // below.
    dm = neuesModul();
    s = dm->QueryByName(QStringLiteral("qryEigeneSchule"));
    EXPECT_EQ(wert(s, "PlzOrt"), QStringLiteral("Kelvstadt, 12345"));
    EXPECT_EQ(wert(s, "Schulleiter"), QStringLiteral(","));
    schueler(1);
    db::Query *vermerke = offen("qryVermerke", {1});
    ASSERT_EQ(vermerke->recordCount(), 2);
    // Remark 2 has a kind without a catalogue row and shows an empty text; the remark itself is
    // still listed. The texts are sorted because the row order is not part of the test, and the
    // empty one then comes first.
    QStringList arten;
    for (vermerke->first(); !vermerke->eof(); vermerke->next())
        arten << wert(vermerke, "VermerkArt");
    arten.sort();
    EXPECT_EQ(arten, (QStringList{QString(), QStringLiteral("Lob")}));
}

// Three conditions decide whether login data is printed: the user's right, the registration of the
// data set by the template, and the matching row itself.
TEST_P(ZeugnisdatenA, CredentialsOnlyWithTheRight)
{
    schueler(1);
    const struct
    {
        bool darf;
        const char *name, *kennwort;
        // The expected number of messages so far, not per case. The third case is refused like the
        // second, yet the count stays at 1: the user is told once and not for every student.
        int meldungen;
    } faelle[] = {{true, "eva.adam", "Geheim-123", 0}, {false, "", "", 1}, {false, "", "", 1}};
    for (const auto &f : faelle) {
        // The module asks for rights through this callback; only right 12 opens the login data.
        // The lambda refers to the table row and is replaced further down, before the table goes
        // out of scope.
        dm->DarfRecht = [&f](int recht) { return f.darf && recht == 12; };
        db::Query *lp = dm->QueryByName(QStringLiteral("qrySchuelerLernplattform"));
        // Opening through the module registers the data set. It is then closed and opened again
        // with the values for student 1.
        dm->DatasetOeffnen(lp);
        lp->close();
        lp = offen("qrySchuelerLernplattform", {1, 1});
        // Without the right the row is still delivered; only the two login fields are blank.
        ASSERT_EQ(lp->recordCount(), 1);
        EXPECT_EQ(wert(lp, "Benutzername"), QString::fromLatin1(f.name));
        EXPECT_EQ(wert(lp, "Initialkennwort"), QString::fromLatin1(f.kennwort));
        EXPECT_EQ(messages.size(), f.meldungen);
    }
    // value(0) gives an empty text for an empty list, so a lack of messages shows up as a plain
    // mismatch.
    EXPECT_EQ(messages.value(0),
              QStringLiteral("Zugangsdaten werden nur mit der nötigen Berechtigung gedruckt"));
    // a template that did not register the data set gets nothing either
    dm->DarfRecht = [](int) { return true; };
    // This clears the registration. Although every right is now granted, opening the query
    // directly leaves the field empty.
    dm->CloseActiveDatasets();
    db::Query *lp = offen("qrySchuelerLernplattform", {1, 1});
    EXPECT_EQ(wert(lp, "Initialkennwort"), QString());
}

// Subject, course, teacher and grade are joined to each grade row of term 101; the rest checks how
// exam points are written, which needs no database.
TEST_P(ZeugnisdatenA, GradeRowsByCase)
{
    schueler(1);
    // Student and term are opened before the grade rows, in the order in which a report goes from
    // one level to the next.
    offen("qrySchuelerLernabschnitte", {1, 12});
    db::Query *ld = offen("qrySchuelerLeistungen", {101});
    // The rows 1001, 1002 and 1008; those of term 103 do not appear.
    ASSERT_EQ(ld->recordCount(), 3);
    ASSERT_TRUE(ld->locate(QStringLiteral("ID"), 1001));
    // The expected points come from the notation helper, so the test checks the link between row
    // and helper and not the table itself.
    EXPECT_EQ(wert(ld, "NotenPunkte"), NoteZuPunkte(QStringLiteral("2-")));
    // The long text is that of the plain grade: '2-' is written out like '2', without the minus.
    EXPECT_EQ(wert(ld, "NotenLangbez"), NoteZuWorten(QStringLiteral("2"), false));
    EXPECT_EQ(wert(ld, "KursBez"), QStringLiteral("D-GK1"));
    // Course 1 has no certificate name of its own, so its field is empty and ZeugnisBez takes the
    // name of the subject.
    EXPECT_EQ(wert(ld, "KursZeugnisBez"), QString());
    EXPECT_EQ(wert(ld, "ZeugnisBez"), QStringLiteral("Deutsch"));
    EXPECT_EQ(wert(ld, "FachKrz"), QStringLiteral("D"));
    EXPECT_EQ(wert(ld, "Fachlehrer"), QStringLiteral("AB"));
    EXPECT_EQ(wert(ld, "Fachgruppe_ID"), QStringLiteral("110"));
    EXPECT_EQ(wert(ld, "SortierungFG"), QStringLiteral("1"));
    ASSERT_TRUE(ld->locate(QStringLiteral("ID"), 1002));
    // Course 2 has its own certificate name, which goes before the subject's 'Mathematik'.
    EXPECT_EQ(wert(ld, "ZeugnisBez"), QStringLiteral("Mathematik (LK)"));
    EXPECT_EQ(wert(ld, "KursZeugnisBez"), QStringLiteral("Mathematik (LK)"));
    // a notation outside the table: no error, the values of the notation helpers
    ASSERT_TRUE(ld->locate(QStringLiteral("ID"), 1008));
    EXPECT_EQ(wert(ld, "NotenPunkte"), NoteZuPunkte(QStringLiteral("zz")));
    // Row 1008 has no subject teacher, which gives an empty text.
    EXPECT_EQ(wert(ld, "Fachlehrer"), QString());
    const struct
    {
        // Points below ten get a leading zero, and the flag '-' adds brackets: 7 becomes '(07)'.
        // The flag '/' suppresses the value. Empty points stay empty even with '-', so no empty
        // brackets appear, and '05' does not get a second zero.
        const char *punkte, *flag, *text;
    } abi[] = {{"7", "-", "(07)"}, {"7", "/", ""}, {"12", "", "12"}, {"", "-", ""}, {"05", "+", "05"}};
    for (const auto &a : abi)
        EXPECT_EQ(reports::AbiPunkte(QString::fromLatin1(a.punkte), QString::fromLatin1(a.flag)),
                  QString::fromLatin1(a.text))
            << a.punkte << a.flag;
}

// This query asks for a date and a comparison each time it opens. The callback stands in for the
// dialog, which lets the test give answers, cancel and count the questions.
TEST_P(ZeugnisdatenA, AbsencesOverviewAsksForItsDate)
{
    ASSERT_TRUE(
        exec(QStringLiteral("INSERT INTO SchuelerFehlstunden (ID, Abschnitt_ID, Datum, FehlStd, Fach_ID) "
                            "VALUES (1, 101, '2026-03-02', 2, 1), (2, 101, '2026-03-05', 1, 2)")));
    db::Query *q = dm->QueryByName(QStringLiteral("qryFehlzeitenUebersicht"));
    int gefragt = 0;
    const struct
    {
        bool ok;
        QDate datum;
        const char *vergleich;
        // The value -1 marks the case in which the user cancels and no rows can be expected.
        int zeilen;
        const char *fach;
    } faelle[] = {{true, QDate(2026, 3, 2), ">=", 2, "D"},
                  {true, QDate(2026, 3, 5), "=", 1, "M"},
                  {false, QDate(), "=", -1, ""}};
    // From 2 March on, both absences count and the first is for subject D. On 5 March exactly, one
    // is left, for subject M.
    for (const auto &f : faelle) {
        // Date and comparison are passed back through the references; the return value says
        // whether the user confirmed.
        dm->FehlzeitenDatumWaehlen = [&](QDate &d, QString &v) {
            ++gefragt;
            d = f.datum;
            v = QString::fromLatin1(f.vergleich);
            return f.ok;
        };
        // Closed first, since only a real opening asks again; the rows of the case before must not
        // remain either.
        q->close();
        const bool offen = q->open();
        if (f.zeilen < 0) {
            // Cancelling makes open fail, and lastOperationAborted tells this apart from an error
            // in the statement.
            EXPECT_FALSE(offen);
            EXPECT_TRUE(q->lastOperationAborted());
            continue;
        }
        ASSERT_TRUE(offen) << q->lastError().toStdString();
        EXPECT_EQ(q->recordCount(), f.zeilen);
        q->first();
        EXPECT_EQ(wert(q, "NameVorname"), QStringLiteral("Adam, Eva"));
        EXPECT_EQ(wert(q, "FachKrz"), QString::fromLatin1(f.fach));
    }
    // One question per opening, the cancelled one included.
    EXPECT_EQ(gefragt, 3);
    // the designer open: no question, the stored statement
    dm->SetDesignerActive(true);
    q->close();
    q->open();
    EXPECT_EQ(gefragt, 3);
    dm->SetDesignerActive(false);
}

// The command line prints a data set with its calculated fields per student; a wrong name is said.
TEST_P(ZeugnisdatenA, DatenCommandPrintsCalculatedFields)
{
    // The command is given the path of a database file, which only the SQLite school has.
    if (GetParam() != Kind::SQLite)
        GTEST_SKIP() << "the command reads the school file";
    // Runs the program with the command 'daten' on this test's school file and returns the exit
    // code with the text that belongs to it: the output on success, the messages otherwise.
    auto lauf = [&](const QStringList &args) {
        QProcess p;
        p.start(
            QStringLiteral(TESSIL_REPORT_EXE),
            QStringList{QStringLiteral("daten")} + args +
                QStringList{QStringLiteral("--db"), school->dir.filePath(QStringLiteral("schule.sqlite"))});
        // Waits up to two minutes, and the output is read only after the program has ended, so it
        // is complete.
        EXPECT_TRUE(p.waitForFinished(120000));
        // the rows from standard output; messages from standard error
        const QString aus = QString::fromUtf8(p.readAllStandardOutput());
        return std::make_pair(p.exitCode(),
                              p.exitCode() == 0 ? aus : QString::fromUtf8(p.readAllStandardError()));
    };
    const auto [code, text] =
        lauf({QStringLiteral("qrySchueler"), QStringLiteral("--schueler"), QStringLiteral("1,2")});
    ASSERT_EQ(code, 0) << text.toStdString();
    const QStringList zeilen = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three lines per student: a title, the tab-separated field names and one row of values, so 2
    // times 3. Calculated values such as BriefAdresse contain line breaks, so the count also shows
    // that these do not split a row.
    ASSERT_EQ(zeilen.size(), 6) << text.toStdString();
    EXPECT_EQ(zeilen[0], QStringLiteral("# Schüler 1, Abschnitt 12"));
    const QStringList kopf = zeilen[1].split(QLatin1Char('\t'));
    const QStringList eva = zeilen[2].split(QLatin1Char('\t'));
    // Equal counts make it possible to find a value by the position of its name in the head.
    ASSERT_EQ(kopf.size(), eva.size());
    // Columns are looked up by name, so their order is free. An unknown name gives the index -1,
    // for which value returns an empty text, and the comparison fails without a crash.
    EXPECT_EQ(eva.value(int(kopf.indexOf(QStringLiteral("SchuelerIn")))), QStringLiteral("Schülerin"));
    EXPECT_EQ(eva.value(int(kopf.indexOf(QStringLiteral("PLZ_Ort")))), QStringLiteral("12345 Kelvstadt"));
    // For a dependent data set the command has to supply the student's value itself; only the
    // known kind of remark is checked.
    const auto [code2, text2] =
        lauf({QStringLiteral("qryVermerke"), QStringLiteral("--schueler"), QStringLiteral("1")});
    ASSERT_EQ(code2, 0) << text2.toStdString();
    EXPECT_TRUE(text2.contains(QStringLiteral("Lob"))) << text2.toStdString();
    // A wrong name must give an exit code other than 0 and the message on standard error, which is
    // the stream lauf returns in that case.
    const auto [code3, text3] = lauf({QStringLiteral("gibtEsNicht")});
    EXPECT_NE(code3, 0);
    EXPECT_TRUE(text3.contains(QStringLiteral("Die Datenmenge \"gibtEsNicht\" gibt es nicht.")))
        << text3.toStdString();
}

// Each test of the fixture runs once per kind, and kindName puts the kind into the test's name.
INSTANTIATE_TEST_SUITE_P(Datenbanken, ZeugnisdatenA, testing::Values(Kind::SQLite, Kind::MariaDB),
                         dm1test::kindName);

} // namespace

// The lookup index hands out texts cached per row: an edit in place, a new row and a closed
// catalogue must show through, and several columns of one probe stay consistent.
TEST(Nachschlagen, CachedTextsFollowTheCatalogue)
{
    // A small table with an integer, two text columns and a date, to look up by different keys and
    // read texts of different types.
    db::MemTable t;
    t.addField(QStringLiteral("ID"), db::FieldType::Integer);
    t.addField(QStringLiteral("Krz"), db::FieldType::String, 10);
    t.addField(QStringLiteral("Bez"), db::FieldType::String, 40);
    t.addField(QStringLiteral("Datum"), db::FieldType::Date);
    ASSERT_TRUE(t.loadRows({{1, QStringLiteral("A"), QStringLiteral("Alpha"), QDate(2026, 2, 1)},
                            {2, QStringLiteral("B"), QStringLiteral("Beta"), QVariant()}}));
    reports::Nachschlagen n;
    // One probe gives a hit, from which several columns are read without searching again. The key
    // is a 64-bit number while the column is an integer, so the match must not depend on the exact
    // number type.
    const auto eins = n.trefferL(&t, "ID", QVariant(qlonglong(1)));
    EXPECT_EQ(n.textL(eins, "Bez"), QStringLiteral("Alpha"));
    // Dates are handed out as day, month and year with dots; an empty date gives an empty text.
    EXPECT_EQ(n.textL(eins, "Datum"), QStringLiteral("01.02.2026"));
    // An unknown column gives an empty text and no error.
    EXPECT_EQ(n.textL(eins, "Fehlt"), QString());
    // The key may be any column, here a text one; search and reading are done in one call.
    EXPECT_EQ(n.textL(&t, "Krz", QStringLiteral("B"), "Bez"), QStringLiteral("Beta"));
    EXPECT_EQ(n.textL(&t, "ID", 2, "Datum"), QString());
    // A negative row marks a key that is not found.
    EXPECT_LT(n.trefferL(&t, "ID", 9).row, 0);
    // A null key finds nothing.
    EXPECT_EQ(n.textL(&t, "ID", QVariant(), "Bez"), QString());
    // edited in place: same keys, new text
    ASSERT_TRUE(t.first());
    ASSERT_TRUE(t.edit());
    ASSERT_TRUE(t.fieldByName(QStringLiteral("Bez"))->setValue(QStringLiteral("Anfang")));
    ASSERT_TRUE(t.post());
    EXPECT_EQ(n.textL(&t, "ID", 1, "Bez"), QStringLiteral("Anfang"));
    // a new row is found, the old ones keep their texts
    ASSERT_TRUE(t.appendRow({3, QStringLiteral("C"), QStringLiteral("Gamma"), QVariant()}));
    EXPECT_EQ(n.textL(&t, "ID", 3, "Bez"), QStringLiteral("Gamma"));
    EXPECT_EQ(n.textL(&t, "Krz", QStringLiteral("A"), "Bez"), QStringLiteral("Anfang"));
    // emptied and refilled with other texts under the same keys
    t.emptyTable();
    // The key 1 returns with another text and key 2 does not return. Neither the old text nor the
    // old hit may survive the emptying.
    ASSERT_TRUE(t.loadRows({{1, QStringLiteral("A"), QStringLiteral("Eins"), QVariant()}}));
    EXPECT_EQ(n.textL(&t, "ID", 1, "Bez"), QStringLiteral("Eins"));
    EXPECT_EQ(n.textL(&t, "ID", 2, "Bez"), QString());
}
