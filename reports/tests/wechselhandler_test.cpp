// The move handlers of the course, company, person-group and repeater pipelines on the demo
// Gymnasium's file, each compared with a statement of its own; the course choice of a print run
// through a stand-in; the course students' subject list read back into codes.

#include <QSet>

#include <gtest/gtest.h>

#include "core/datamodule/tests/dm1testsupport.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/messagedialog.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/reportconnection.h"
#include "reports/reportprinter.h"
#include "reports/tests/demoschuldatei.h"
#include "reports/wechselhandler.h"
#include "signin/settings.h"
#include "server/testsupport/demotemplate.h"

namespace wechselhandlertest {

// Checks that dependent report data sets follow their master row, and that templates get their
// courses before printing. The fixture opens a demo school on SQLite or MariaDB and builds a
// TdmReports on it; a test registers data set names, moves a master query, calls the matching
// change handler and compares the detail with its own SQL on the same school. Registration has to
// precede the handler call, since most details are filled only when their name is registered.
// Dialog texts land in a list, so a test can also demand silence. The parser for quoted subject
// lists is tested without a database.
TEST(KursSchuelerFaecherListe, ReadBackIntoCodes)
{
    // Blanks around codes are allowed and a doubled quote stands for one, so 'O''N','E F' gives
    // O'N and E F. A pair of quotes with nothing between is one empty code, while an empty text is
    // no list at all. After a closing quote only a comma or the end may follow, and a comma needs
    // another code.
    const struct
    {
        const char *liste;
        bool ok;
        QStringList codes;
    } faelle[] = {
        {"'D','M','E'", true, {"D", "M", "E"}},
        {"'D'", true, {"D"}},
        {" 'D' , 'M' ", true, {"D", "M"}},
        {"'O''N','E F'", true, {"O'N", "E F"}},
        {"''", true, {""}},
        {"D,M", false, {}},
        {"'D',M", false, {}},
        {"'D','M", false, {}},
        {"'D' 'M'", false, {}},
        {"'D',", false, {}},
        {"'D') OR (1=1", false, {}},
        {"", false, {}},
    };
    for (const auto &f : faelle) {
        QStringList codes;
        EXPECT_EQ(reports::KursSchuelerFaecherLesen(QString::fromLatin1(f.liste), codes), f.ok) << f.liste;
        // The codes are compared after a successful read only; what a refused list leaves in them
        // is not laid down here.
        if (f.ok)
            EXPECT_EQ(codes, f.codes) << f.liste;
    }
}

// Both kinds of database are filled from these same options, so the tests can expect the same sort
// of data on each.
ovrak::DemoOptions demoGymnasium()
{
    ovrak::DemoOptions o = reportstest::DemoOptionen(300, 11);
    o.schoolForm = ovrak::demo::SchoolForm::GY;
    return o;
}

// The demo Gymnasium in a SQLite file of its own, or written into the MariaDB test server's
// schema before each test (other suites write theirs there too).
class Wechselhandler : public ::testing::TestWithParam<dm1test::Kind>
{
protected:
    // Runs once for the whole suite, not per test. A failed build is not reported here but by the
    // ok() check in SetUp.
    static void SetUpTestSuite()
    {
        s_schule = std::make_unique<reportstest::DemoSchulDatei>(demoGymnasium());
    }
    static void TearDownTestSuite() { s_schule.reset(); }

    void SetUp() override
    {
        QString error;
        if (GetParam() == dm1test::Kind::SQLite) {
            ASSERT_TRUE(s_schule->ok()) << qPrintable(s_schule->fehler());
            ASSERT_TRUE(s_schule->oeffnen(m_sqlite));
            c = &m_sqlite;
        } else {
            QString skip;
            dm1test::SchoolDb *school = dm1test::sharedSchool(GetParam(), &skip);
            if (!school) {
                // A reason in skip means that this database is not to be tested here, so the test
                // is skipped; no school and no reason counts as a failure.
                if (!skip.isEmpty())
                    GTEST_SKIP() << skip.toStdString();
                FAIL() << "no school database";
            }
            ASSERT_TRUE(::test::writeDemoSchool(school->conn, demoGymnasium(), {}, &error))
                << error.toStdString();
            c = &school->conn;
        }
        // A missing or unreadable value becomes 0 through toInt, and the next check stops the test
        // before it runs on a term that does not exist.
        termin = c->scalar(QStringLiteral("SELECT Schuljahresabschnitts_ID FROM EigeneSchule")).toInt();
        ASSERT_GT(termin, 0);
        report = OpenReportConnection(*c, &error);
        ASSERT_TRUE(report) << error.toStdString();
        // Answers every dialog with OK so that no test waits for a user, and keeps the text. The
        // handler captures this fixture, which is why TearDown has to take it out again.
        util::SetMessageDialogHandler([this](const QString &text, int, int, int) {
            meldungen.append(text);
            return util::mrOk;
        });
        createTessilSettings();
        dm = std::make_unique<TdmReports>(report.get(), c);
        dm->Initialisieren();
        dm->SetSJA_ID_Aktuell(termin);
        // The student selection for all tests. The comparison statements repeat its condition on
        // status 2 and 6; change both together or the expected rows drift apart.
        dm->SetUserSQLText(QStringLiteral("SELECT Schueler.* FROM Schueler WHERE Schueler.Status in (2,6) "
                                          "ORDER BY Schueler.ID"));
    }
    // googletest calls this even when SetUp skipped or failed half way, so dm may still be null
    // here.
    void TearDown() override
    {
        // The data module goes first: it was built on the raw pointers to both connections and
        // while the settings existed.
        dm.reset();
        // The tests register lambdas that hold references to their own local variables; one left
        // in place would refer to variables that are gone.
        reports::KursAuswahlRegistrieren({});
        destroyTessilSettings();
        util::SetMessageDialogHandler({});
    }

    // Adds to the names already registered and does not replace them, so a test can register
    // further details between two handler calls.
    void registrieren(std::initializer_list<const char *> namen)
    {
        for (const char *n : namen)
            dm->ActiveDatasets().append(QString::fromLatin1(n));
    }
    // First column of the statement as numbers, in the order of its rows. A failing statement
    // marks the test as failed but does not end it, so the caller goes on with the list it gets.
    QList<int> ids(const QString &sql, const QVariantList &werte = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(c->select(sql, rs, werte)) << qPrintable(c->lastErrorText());
        QList<int> out;
        for (const QVariantList &row : std::as_const(rs.rows))
            out << row.value(0).toInt();
        return out;
    }
    // Reads a whole column and leaves the data set on its first row. Do not use it on a master
    // inside the loop that walks it, as the loop would start over. A null or closed data set gives
    // an empty list just like one without rows, so tests check isActive where the difference
    // matters.
    static QStringList spalte(db::Dataset *d, const char *feld)
    {
        QStringList out;
        if (!d || !d->isActive())
            return out;
        for (d->first(); !d->eof(); d->next())
            out << d->fieldByName(QString::fromLatin1(feld))->asString();
        d->first();
        return out;
    }
    static QList<int> zahlen(db::Dataset *d, const char *feld)
    {
        QList<int> out;
        for (const QString &s : spalte(d, feld))
            out << s.toInt();
        return out;
    }
    db::Query *q(const char *name) { return dm->QueryByName(QString::fromLatin1(name)); }

    static inline std::unique_ptr<reportstest::DemoSchulDatei> s_schule;
    db::Connection m_sqlite;
    // Points to m_sqlite or to the shared school's connection and owns neither.
    db::Connection *c = nullptr;
    std::unique_ptr<db::Connection> report;
    // Declared after the connections it uses, so it would be destroyed before them even without
    // the reset in TearDown.
    std::unique_ptr<TdmReports> dm;
    QStringList meldungen;
    int termin = 0;
};

// A template on the courses: each course brings its members (ordered by name) into the student
// query, its grade rows and its further teachers.
TEST_P(Wechselhandler, EachCoursePrintsItsStudentsAndTeachers)
{
    // With the courses as main pipeline a course change also refills the student query.
    dm->SetMainPipeline(mplKurse);
    registrieren({"qrySchueler", "qryKursSchueler", "qryKursLehrer", "qrySchuelerLernabschnitte"});
    // every fifth course and those with further teachers
    const QList<int> kurse =
        ids(QStringLiteral("SELECT K.ID FROM Kurse K WHERE K.Schuljahresabschnitts_ID=? AND "
                           "(K.ID % 5 = 0 OR EXISTS (SELECT 1 FROM KursLehrer KL WHERE "
                           "KL.Kurs_ID=K.ID))"),
            {termin});
    ASSERT_GT(kurse.size(), 3);
    // Sets the course query to exactly these courses; the count below would show one lost or
    // doubled.
    ASSERT_TRUE(reports::KurseSetzen(*dm, kurse));
    db::Query *kursQuery = q("qryKurse");
    ASSERT_EQ(kursQuery->recordCount(), kurse.size());
    int mitSchuelern = 0, mitLehrern = 0;
    for (kursQuery->first(); !kursQuery->eof(); kursQuery->next()) {
        const int kurs = kursQuery->fieldByName(QStringLiteral("ID"))->asInteger();
        SCOPED_TRACE(kurs);
        // The test calls the handler itself after each move of the course query, so every pass
        // checks one course's details.
        dm->KursWechsel();
        const QList<int> mitglieder =
            ids(QStringLiteral(
                    "SELECT S.ID FROM Schueler S WHERE S.Status IN (2,6) AND S.ID IN (SELECT Schueler_ID "
                    "FROM Kurs_Schueler WHERE Kurs_ID=?) ORDER BY S.Name, S.Vorname"),
                {kurs});
        // The lists are compared in order, so the sorting by name is checked along with the
        // membership.
        EXPECT_EQ(zahlen(q("qrySchueler"), "ID"), mitglieder);
        // the student details follow the first member
        if (!mitglieder.isEmpty()) {
            ++mitSchuelern;
            db::Query *la = q("qrySchuelerLernabschnitte");
            ASSERT_TRUE(la->isActive());
            for (const int s : zahlen(la, "Schueler_ID"))
                EXPECT_EQ(s, mitglieder.first());
        }
        // Only the number of grade rows is compared. The statement leaves out deleted and locked
        // students as well as sections whose WechselNr is not 0.
        EXPECT_EQ(zahlen(q("qryKursSchueler"), "ID").size(),
                  ids(QStringLiteral(
                          "SELECT SL.ID FROM SchuelerLeistungsdaten SL JOIN SchuelerLernabschnittsdaten LA "
                          "ON LA.ID=SL.Abschnitt_ID JOIN Schueler S ON S.ID=LA.Schueler_ID WHERE "
                          "SL.Kurs_ID=? AND LA.WechselNr=0 AND S.Status IN (2,6) AND S.Geloescht<>'+' "
                          "AND S.Gesperrt<>'+'"),
                      {kurs})
                      .size());
        const QList<int> lehrer = ids(
            QStringLiteral("SELECT Lehrer_ID FROM KursLehrer WHERE Kurs_ID=? ORDER BY Lehrer_ID"), {kurs});
        QList<int> gelesen = zahlen(q("qryKursLehrer"), "Lehrer_ID");
        // The order of the further teachers is not under test; sorting by ID matches the order of
        // the statement.
        std::sort(gelesen.begin(), gelesen.end());
        EXPECT_EQ(gelesen, lehrer);
        mitLehrern += !lehrer.isEmpty();
    }
    // Without these two counts the test would also pass if no course had any students or further
    // teachers.
    EXPECT_GT(mitSchuelern, 0);
    EXPECT_GT(mitLehrern, 0);
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'\n').toStdString();
}

// Not the course pipeline, nothing registered: the student query and the details stay as they are.
TEST_P(Wechselhandler, CourseChangeTouchesOnlyRegisteredDataSets)
{
    // The courses are set first, so the details stay closed although there are courses to follow.
    ASSERT_TRUE(reports::KurseSetzen(
        *dm, ids(QStringLiteral("SELECT ID FROM Kurse WHERE Schuljahresabschnitts_ID=?"), {termin})));
    dm->KursWechsel();
    for (const char *name : {"qrySchueler", "qryKursSchueler", "qryKursLehrer"})
        EXPECT_FALSE(q(name)->isActive()) << name;
}

// The subject rows of a course student: every subject of the term with an empty list, the
// listed ones otherwise; an unreadable list prints none and is named once.
TEST_P(Wechselhandler, CourseStudentSubjects)
{
    registrieren({"qryKursSchueler", "qryKursSchuelerFaecher"});
    // The first course with at least one grade row. An empty result gives 0 through value(0) and
    // ends the test at the next check.
    const int kurs =
        ids(QStringLiteral("SELECT K.ID FROM Kurse K WHERE K.Schuljahresabschnitts_ID=? AND EXISTS "
                           "(SELECT 1 FROM SchuelerLeistungsdaten SL WHERE SL.Kurs_ID=K.ID) ORDER BY K.ID"),
            {termin})
            .value(0);
    ASSERT_GT(kurs, 0);
    ASSERT_TRUE(reports::KurseSetzen(*dm, {kurs}));
    dm->KursWechsel();
    db::Query *ks = q("qryKursSchueler");
    ASSERT_GT(ks->recordCount(), 0);
    // The section of the student on whom the course students' query now stands; the subject rows
    // below have to belong to this section.
    const int abschnitt = ks->fieldByName(QStringLiteral("AbschnittID"))->asInteger();
    // The slot %1 takes a further condition. It stands behind the section's placeholder, so the
    // section is bound first and the values of the condition after it.
    const QString zeilen = QStringLiteral(
        "SELECT F.FachKrz FROM SchuelerLeistungsdaten SL JOIN EigeneSchule_Faecher F ON F.ID=SL.Fach_ID JOIN "
        "K_Lehrer L ON L.ID=SL.Fachlehrer_ID WHERE SL.Abschnitt_ID=? %1 ORDER BY SL.Sortierung, SL.ID");
    auto faecher = [&](const QString &bedingung, const QVariantList &werte) {
        db::ResultSet rs;
        EXPECT_TRUE(c->select(zeilen.arg(bedingung), rs, QVariantList{abschnitt} + werte));
        QStringList out;
        for (const QVariantList &row : std::as_const(rs.rows))
            out << row.value(0).toString();
        return out;
    };
    const QStringList alle = faecher(QString(), {});
    // With at least three rows, a list of two codes can leave something out.
    ASSERT_GT(alle.size(), 2);
    db::Query *sf = q("qryKursSchuelerFaecher");

    dm->KursSchuelerWechsel();
    QStringList gelesen = spalte(sf, "FachKrz");
    // The sets compare the subjects regardless of order; the sizes then catch a row that appears
    // twice, which a set would hide.
    EXPECT_EQ(QSet<QString>(gelesen.begin(), gelesen.end()), QSet<QString>(alle.begin(), alle.end()));
    EXPECT_EQ(gelesen.size(), alle.size());
    // the teacher under both names
    EXPECT_EQ(spalte(sf, "Fachlehrer"), spalte(sf, "Kuerzel"));

    const QString a = alle.at(0), b = alle.at(alle.size() - 1);
    // The list uses the quoted form that templates carry, for instance 'D','M', and takes effect
    // with the next change of student.
    dm->SetKursSchuelerFaecherListe(QStringLiteral("'%1','%2'").arg(a, b));
    dm->KursSchuelerWechsel();
    gelesen = spalte(sf, "FachKrz");
    EXPECT_EQ(gelesen.size(), faecher(QStringLiteral("AND F.FachKrz IN (?,?)"), {a, b}).size());
    for (const QString &f : std::as_const(gelesen))
        EXPECT_TRUE(f == a || f == b) << f.toStdString();

    // Put between the brackets of an IN condition, this text would close them, balance all quotes
    // and hold for every row. The list is refused as a whole, so the data set stays closed and
    // does not print all subjects.
    dm->SetKursSchuelerFaecherListe(QStringLiteral("'%1') OR ('1'='1").arg(a));
    dm->KursSchuelerWechsel();
    EXPECT_FALSE(sf->isActive());
    // The second change meets the same unreadable list and must not bring a second message;
    // otherwise a print run would stop at each student.
    dm->KursSchuelerWechsel();
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen[0].contains(QStringLiteral("'%1') OR ('1'='1").arg(a)))
        << meldungen[0].toStdString();
    EXPECT_TRUE(meldungen[0].startsWith(QStringLiteral("Die Fächerliste der Kursschüler")))
        << meldungen[0].toStdString();
    // set again by the next template: named again
    dm->SetKursSchuelerFaecherListe(QStringLiteral("D,M"));
    dm->KursSchuelerWechsel();
    EXPECT_EQ(meldungen.size(), 2);
}

// Groups, repeaters and students with uncounted terms: the detail follows its master when the
// template uses it (the group members always).
TEST_P(Wechselhandler, GroupRepeaterAndUncountedTermDetails)
{
    // Each case names a master, its detail and the handler between them. The statement in soll
    // takes the master's ID as its one value, and immer marks a detail that is filled without
    // being registered.
    const struct
    {
        const char *master, *detail;
        void (TdmReports::*wechsel)();
        const char *soll; // the detail's rows for the master's ID
        bool immer;
    } faelle[] = {
        {"qryPersonengruppen", "qryPersonengruppen_Personen", &TdmReports::PersonengruppenWechsel,
         "SELECT Person_ID FROM Personengruppen_Personen WHERE Gruppe_ID=?", true},
        {"qryWiederholer", "qryWiederholteAbschnitte", &TdmReports::WiederholerWechsel,
         "SELECT DISTINCT LA.Schuljahresabschnitts_ID, J.ID FROM SchuelerLernabschnittsdaten LA JOIN "
         "Schuljahresabschnitte SJA ON SJA.ID=LA.Schuljahresabschnitts_ID JOIN EigeneSchule_Jahrgaenge J ON "
         "J.ID=LA.Jahrgang_ID WHERE LA.Schueler_ID=? AND LA.Wiederholung='+'",
         false},
        {"qrySchueler_mngA", "qryNichtGewAbschnitte", &TdmReports::Schueler_mngAWechsel,
         "SELECT LA.ID FROM SchuelerLernabschnittsdaten LA JOIN Klassen K ON K.ID=LA.Klassen_ID JOIN "
         "Schuljahresabschnitte SJA ON SJA.ID=LA.Schuljahresabschnitts_ID WHERE LA.Schueler_ID=? AND "
         "LA.SemesterWertung='-'",
         false},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.master);
        db::Query *master = q(f.master);
        db::Query *detail = q(f.detail);
        ASSERT_TRUE(master->open()) << master->lastError().toStdString();
        // At least two master rows, so that the detail has to follow a real move.
        ASSERT_GT(master->recordCount(), 1);
        (dm.get()->*f.wechsel)();
        // Nothing is registered yet for this detail: the group members are open after the handler
        // ran, the other two stay closed.
        EXPECT_EQ(detail->isActive(), f.immer);
        dm->ActiveDatasets().append(QString::fromLatin1(f.detail));
        int mitZeilen = 0;
        for (master->first(); !master->eof(); master->next()) {
            const int id = master->fieldByName(QStringLiteral("ID"))->asInteger();
            (dm.get()->*f.wechsel)();
            ASSERT_TRUE(detail->isActive());
            // Compares counts only. For the repeaters the statement counts distinct pairs of term
            // and year, so several repeated sections with the same pair count once.
            EXPECT_EQ(detail->recordCount(), ids(QString::fromLatin1(f.soll), {id}).size()) << id;
            mitZeilen += detail->recordCount() > 0;
        }
        EXPECT_GT(mitZeilen, 0);
    }
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'\n').toStdString();
}

// The companies of the selection and the general addresses each bring their students.
TEST_P(Wechselhandler, CompanyStudents)
{
    registrieren({"qrySchuelerZurAdresse", "qrySchuelerZuAktBetrieb"});
    db::Query *betriebe = q("qryBetriebeDerAuswahl");
    ASSERT_TRUE(betriebe->open()) << betriebe->lastError().toStdString();
    ASSERT_GT(betriebe->recordCount(), 0);
    // The inner joins drop a student without a section, class or year in the current term, while
    // the outer join keeps one whose place is unknown.
    const QString zurAdresse =
        QStringLiteral("SELECT S.ID FROM Schueler S JOIN Schueler_AllgAdr SA ON SA.Schueler_ID=S.ID JOIN "
                       "SchuelerLernabschnittsdaten LA ON LA.Schueler_ID=S.ID AND "
                       "LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID "
                       "JOIN Klassen K ON K.ID=LA.Klassen_ID JOIN EigeneSchule_Jahrgaenge J ON "
                       "J.ID=LA.Jahrgang_ID LEFT JOIN K_Ort O ON "
                       "O.ID=S.Ort_ID WHERE S.Status IN (2,6) AND SA.Adresse_ID=?");
    // the students whose last address is the company
    const QString aktuell = QStringLiteral(
        "SELECT S.ID FROM Schueler S JOIN Schueler_AllgAdr SA ON SA.Schueler_ID=S.ID WHERE S.Status IN (2,6) "
        "AND "
        "SA.Adresse_ID=? AND SA.Sortierung=(SELECT MAX(SA1.Sortierung) FROM Schueler_AllgAdr SA1 WHERE "
        "SA1.Schueler_ID=S.ID) AND EXISTS (SELECT 1 FROM SchuelerLernabschnittsdaten LA JOIN Klassen K ON "
        "K.ID=LA.Klassen_ID JOIN K_Ort O ON O.ID=S.Ort_ID WHERE LA.Schueler_ID=S.ID AND "
        "LA.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID) ORDER BY S.Name, S.Vorname");
    int mitSchuelern = 0;
    for (betriebe->first(); !betriebe->eof(); betriebe->next()) {
        const int id = betriebe->fieldByName(QStringLiteral("ID"))->asInteger();
        SCOPED_TRACE(id);
        // Without an argument the handler follows the companies of the selection.
        dm->BetriebsWechsel();
        EXPECT_EQ(q("qrySchuelerZurAdresse")->recordCount(), ids(zurAdresse, {id}).size());
        db::Query *akt = q("qrySchuelerZuAktBetrieb");
        ASSERT_TRUE(akt->isActive()) << meldungen.join(u'\n').toStdString();
        // A student belongs to the company with the highest Sortierung: with addresses at 1 and 2,
        // only the one at 2 lists the student. The order by name is compared too.
        EXPECT_EQ(zahlen(akt, "Schueler_ID"), ids(aktuell, {id}));
        mitSchuelern += akt->recordCount() > 0;
    }
    EXPECT_GT(mitSchuelern, 0);
    // a general address walks its own rows
    db::Query *adressen = q("qryAllgemeineAdressen");
    ASSERT_TRUE(adressen->open());
    ASSERT_TRUE(adressen->last());
    // The last row is taken so that the handler has to use the current position of the address
    // query and not its start.
    const int letzte = adressen->fieldByName(QStringLiteral("ID"))->asInteger();
    // The loop has left the company query behind its last row, so the result can only match if the
    // handler reads the ID from the data set passed in.
    dm->BetriebsWechsel(adressen);
    EXPECT_EQ(q("qrySchuelerZurAdresse")->recordCount(), ids(zurAdresse, {letzte}).size());
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'\n').toStdString();
}

// The course choice when a template loads: the stand-in's courses, a cancel, none registered, and
// nothing asked while the data sources are listed.
TEST_P(Wechselhandler, CourseChoiceOfATemplate)
{
    registrieren({"qryKursSchueler"});
    // The main pipeline is given in lower case and still counts as the courses.
    EXPECT_TRUE(reports::VorlageBrauchtKurswahl(QStringLiteral("kurse"), {}));
    EXPECT_TRUE(
        reports::VorlageBrauchtKurswahl(QStringLiteral("Schueler"), {QStringLiteral("qryKursUebersicht")}));
    // Course students below a student pipeline do not call for a choice of courses; the course
    // overview above does.
    EXPECT_FALSE(
        reports::VorlageBrauchtKurswahl(QStringLiteral("Schueler"), {QStringLiteral("qryKursSchueler")}));

    QString f;
    // Switched on beforehand, so that the checks below can tell a restored value from one that was
    // simply off.
    dm->SetMitLernAbschnitten(true);
    EXPECT_FALSE(reports::KurseFuerVorlageWaehlen(*dm, &f));
    EXPECT_EQ(f, QStringLiteral("Die Auswahl der Kurse ist nicht verfügbar."));
    EXPECT_TRUE(dm->MitLernAbschnitten());

    const QList<int> zwei =
        ids(QStringLiteral("SELECT ID FROM Kurse WHERE Schuljahresabschnitts_ID=? ORDER BY ID LIMIT 2"),
            {termin});
    int gefragt = 0;
    QList<int> antwort = zwei;
    bool lernabschnitteBeimFragen = true;
    reports::KursAuswahlRegistrieren([&](TdmReports &d, QList<int> &kurse) {
        ++gefragt;
        lernabschnitteBeimFragen = d.MitLernAbschnitten();
        kurse = antwort;
        return !antwort.isEmpty();
    });
    f.clear();
    ASSERT_TRUE(reports::KurseFuerVorlageWaehlen(*dm, &f)) << f.toStdString();
    // The learning sections are switched off while the choice is open and back on when it returns.
    EXPECT_FALSE(lernabschnitteBeimFragen);
    EXPECT_TRUE(dm->MitLernAbschnitten());
    QList<int> gewaehlt = zahlen(q("qryKurse"), "ID");
    // The course query may have an order of its own, whereas the expected IDs are ascending.
    std::sort(gewaehlt.begin(), gewaehlt.end());
    EXPECT_EQ(gewaehlt, zwei);
    // the first course's students are there at once
    EXPECT_TRUE(q("qryKursSchueler")->isActive());
    EXPECT_FALSE(spalte(q("qryKurse"), "Fach").value(0).isEmpty());

    antwort.clear();
    EXPECT_FALSE(reports::KurseFuerVorlageWaehlen(*dm, &f));
    // A cancel returns false with an empty text, which tells it apart from the missing choice
    // above, where a message is set.
    EXPECT_TRUE(f.isEmpty());
    EXPECT_EQ(gefragt, 2);
    // While the data sources are listed the call returns false before it asks, so the counter
    // stays at 2.
    dm->PipeInfoAktiv = true;
    EXPECT_FALSE(reports::KurseFuerVorlageWaehlen(*dm, &f));
    EXPECT_EQ(gefragt, 2);
    EXPECT_TRUE(meldungen.isEmpty()) << meldungen.join(u'\n').toStdString();
}

// The printer asks for the courses when a course template loads and ends the load without them.
TEST_P(Wechselhandler, PrinterAsksForTheCoursesOfACourseTemplate)
{
    const QString vorlage = QStringLiteral(TESSIL_REPORT_TEMPLATES "/Kursliste.rtm");
    reports::TRepOrtPrinter printer(dm.get());
    TdmPipelines pipelines(dm.get());
    printer.SetPipelines(&pipelines);
    QString f;
    EXPECT_FALSE(printer.LoadTemplate(vorlage, &f));
    EXPECT_EQ(f, QStringLiteral("Kursliste.rtm: Die Auswahl der Kurse ist nicht verfügbar."));
    const int kurs =
        ids(QStringLiteral("SELECT MAX(ID) FROM Kurse WHERE Schuljahresabschnitts_ID=?"), {termin}).value(0);
    QList<int> antwort{kurs};
    // Holds antwort by reference, so emptying that list later turns the next load into a cancel
    // without registering again.
    reports::KursAuswahlRegistrieren([&](TdmReports &, QList<int> &kurse) {
        kurse = antwort;
        return !kurse.isEmpty();
    });
    f.clear();
    ASSERT_TRUE(printer.LoadTemplate(vorlage, &f)) << f.toStdString();
    EXPECT_EQ(zahlen(q("qryKurse"), "ID"), QList<int>{kurs});
    // the template's course students are there for the first course
    EXPECT_TRUE(dm->IsActiveName(QStringLiteral("qryKursSchueler")));
    EXPECT_TRUE(q("qryKursSchueler")->isActive());
    antwort.clear();
    EXPECT_FALSE(printer.LoadTemplate(vorlage, &f));
    // The user ended this load on purpose, so there is no error to show, though the result is
    // still false.
    EXPECT_TRUE(f.isEmpty()) << f.toStdString();
}

// Runs every TEST_P of the fixture once per database; the list parser's test is a plain TEST and
// runs once.
INSTANTIATE_TEST_SUITE_P(Kinds, Wechselhandler,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);

} // namespace wechselhandlertest
