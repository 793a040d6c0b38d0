// The term change wizard without its window on small school databases of both kinds: its modes,
// the presets and the click cascade, opening without writing, the term change at a Gymnasium and
// at a vocational college, and the year change's two pages.

#include "core/db/memtable.h"
#include "core/school/sjaverwalter.h"
#include "groups/abschnittswechselassistent.h"
#include "groups/tests/gruppentrigger.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"
#include "masterdata/tests/termfixtures.h"
#include "masterdata/versetzer.h"

namespace {

using groups::TAbschnittswechselAssistent;
using termfix::Form;

// Fixture that sets up a small school and runs the wizard with its questions and messages caught
// in lists. A test calls schule() first, because it sets the terms and grades the other helpers
// look up, then klasse(), then schueler(), which needs the class by name. After that assistent()
// hands out a wizard; Anzeigen() has to run on it before its steps and texts are read. The wizard
// calls back into this object, so it must not outlive the test.
class AssistentTest : public termfix::TermDbTest
{
protected:
    void SetUp() override
    {
        TermDbTest::SetUp();
        // A skip or a failed ASSERT in the base leaves only the base's function, so it has to be
        // asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *t : {"SchuelerZuweisungen", "EigeneSchule_Faecher", "SchuelerListe_Inhalt"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QLatin1String(t))));
        createKursPruefer()->Reset();
        // The manager is reachable from outside the fixture, so it is created only if missing and
        // then pointed at this test's own connection.
        if (!SJA_Verwalter)
            createSJA_Verwalter();
        SJA_Verwalter->setConnection(&conn());
    }
    void TearDown() override
    {
        JahrgangTesterFreigeben();
        // Released before the next test, because it still refers to the connection of this one.
        destroySJA_Verwalter();
    }

    // Terms 2024/1 and 2024/2 (and 2025/1 with `mitZiel` or when the school stands in term 1);
    // the school stands in 2024/`abschnitt`.
    void schule(Form form, const QString &krz, int abschnitt, int anzJgs = 1, bool mitZiel = true)
    {
        const int t1 = fx().term(2024, 1), t2 = fx().term(2024, 2);
        // 0 means that there is no 2025/1. With abschnitt 2 and mitZiel false, neu becomes 0 and
        // the wizard has to create the term itself.
        const int t3 = mitZiel ? fx().term(2025, 1) : 0;
        fx().linkTerms();
        // Here abschnitt is the parameter, which hides the map of the same name further down.
        alt = abschnitt == 1 ? t1 : t2;
        neu = abschnitt == 1 ? t2 : t3;
        fx().ownSchool(krz, alt, anzJgs);
        jg = fx().gradeLevels(form);
        // The terms were written straight into the database, so the manager's list is read again
        // once they are in place.
        SJA_Verwalter->ListeNeuLesen();
    }
    void klasse(const QString &name, const QString &jahrgang, const QString &fklasse, bool imZiel = true)
    {
        kl[name] = fx().klasse(alt, {name, jg.value(jahrgang), fklasse});
        // A copy in the target term needs that term to exist. Otherwise the class is missing from
        // zk, and creating it is left to the wizard.
        if (imZiel && neu > 0)
            zk[name] = fx().klasse(neu, {name, jg.value(jahrgang), fklasse});
    }
    int schueler(const QString &name, const QString &klasse, const QString &jahrgang,
                 const QString &mark = {})
    {
        // The parameter klasse hides the method of that name. A class not made before yields ID 0
        // from the map, without an error.
        const int id = fx().schueler(name, alt, klasse, jg.value(jahrgang));
        termfix::Builder::SectionDef s;
        s.schuelerId = id;
        s.sjaId = alt;
        s.klassenId = kl.value(klasse);
        s.jahrgangId = jg.value(jahrgang);
        s.versetzungKrz = mark;
        // The ID of the old term's section is kept by student, so a test can still look at that
        // very row after the student has moved on.
        abschnitt[id] = fx().section(s);
        return id;
    }
    std::unique_ptr<TAbschnittswechselAssistent> assistent(bool gruppe = false)
    {
        auto a = std::make_unique<TAbschnittswechselAssistent>(&conn(), gruppe);
        // Every question is answered with yes and its text kept, so a run goes on as if the user
        // had agreed.
        a->frage = [this](const QString &t) {
            fragen << t;
            return true;
        };
        a->information = [this](const QString &t) { infos << t; };
        a->meldungen = [this](const QString &c, const QStringList &z) {
            // Heading and lines become one text, "heading: first|second", which a test can compare
            // or print when a step fails.
            meldungen << c + ": " + z.join('|');
        };
        // The grid may change everything and goes on despite inconsistencies, so neither the
        // rights nor the checks of the classes decide these tests.
        a->Raster().darfAendern = [](qint64, int) { return true; };
        a->Raster().trotzInkonsistenzFortfahren = [](const QStringList &) { return true; };
        return a;
    }
    // Steps as "e"/"d" (enabled/disabled) and "x"/"o" (checked/unchecked).
    static QString schritte(const TAbschnittswechselAssistent &a)
    {
        // Example: "eo dx ex" is step 1 free to choose but not ticked, step 2 ticked and locked,
        // step 3 ticked and changeable.
        QStringList t;
        for (const auto &s : a.Schritte)
            t << QString(s.aktiv ? "e" : "d") + (s.markiert ? "x" : "o");
        return t.join(' ');
    }
    // Sums up the database in one line to compare before and after. The parts have fixed places: 0
    // terms, 1 classes, 2 sections, 3 students' status and term, 4 the school's term, 5 teachers'
    // term rows. One test picks parts by number, so new ones belong at the end.
    QString stand()
    {
        QStringList teile;
        for (const char *sql : {"select count(*) from Schuljahresabschnitte", "select count(*) from Klassen",
                                "select count(*) from SchuelerLernabschnittsdaten",
                                "select sum(Status) + sum(Schuljahresabschnitts_ID) from Schueler",
                                "select Schuljahresabschnitts_ID from EigeneSchule",
                                "select count(*) from LehrerAbschnittsdaten"})
            teile << conn().scalar(QString::fromLatin1(sql)).toString();
        return teile.join('/');
    }
    QString wert(const QString &sql, const QVariantList &p) { return conn().scalar(sql, p).toString(); }

    int alt = 0, neu = 0;
    // Name to ID: jg for grades, kl for classes in the current term, zk for the same classes in
    // the target term.
    QMap<QString, int> jg, kl, zk;
    QMap<int, int> abschnitt;
    // Shared by the wizards of one test and not emptied between them, so later checks use last()
    // or clear the list first.
    QStringList fragen, infos, meldungen;
};

TEST_P(AssistentTest, ModeAndTextsFollowTheTermsOfTheSchool)
{
    struct Fall
    {
        int abschnitt, anzJgs;
        bool jahrNeu;
        const char *caption, *jahrNach, *abschnVon;
    };
    // Moving from term 2 to 1 is a year change. With anzJgs 2 the move from 1 to 2 counts as one
    // too, although the school year stays 2024/25, so the text and the mode have to be checked
    // separately.
    const Fall faelle[] = {{1, 1, false, "Abschnittswechsel", "2024/25", "1. Halbjahr"},
                           {2, 1, true, "Schuljahreswechsel", "2025/26", "2. Halbjahr"},
                           {1, 2, true, "Schuljahreswechsel", "2024/25", "1. Halbjahr"},
                           {2, 2, true, "Schuljahreswechsel", "2025/26", "2. Halbjahr"}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(testing::Message() << f.abschnitt << "/" << f.anzJgs);
        // The cases share one database, so the rows of the previous case go before schule() writes
        // the same terms again.
        for (const char *t : {"Schuljahresabschnitte", "EigeneSchule", "EigeneSchule_Jahrgaenge", "Klassen"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QLatin1String(t))));
        schule(Form::GY, "GY", f.abschnitt, f.anzJgs);
        auto a = assistent();
        a->Anzeigen();
        EXPECT_EQ(a->FJahrNeu, f.jahrNeu);
        EXPECT_EQ(a->Caption(), f.caption);
        EXPECT_EQ(a->JahrVon, "2024/25");
        EXPECT_EQ(a->JahrNach, f.jahrNach);
        EXPECT_EQ(a->AbschnVon, f.abschnVon);
        EXPECT_EQ(a->Schritte[0].aktiv, f.jahrNeu);
        // Copying subjects is preset only where no new year begins, the opposite of step 1 being
        // available.
        EXPECT_EQ(a->FaecherKopieren, !f.jahrNeu);
    }
}

// Showing finds or creates the target term with the current term's base data; cancelling keeps
// it and moves nobody, and a second showing adds nothing. Steps 3 and 4 are preset, step 5 only
// for the whole school.
TEST_P(AssistentTest, ShowingEnsuresTheTargetTermAndCancellingKeepsIt)
{
    schule(Form::GY, "GY", 2, 1, false);
    klasse("05a", "05", "06a");
    const int s = schueler("Eins", "05a", "05", "V");
    fx().lehrerAbschnitt(fx().lehrer("AAA"), alt);
    // Taken before the first showing. Terms, classes and teacher rows may grow through it, so only
    // parts 2 to 4, sections, students and the school's term, are compared with it afterwards.
    const QString vorher = stand();
    {
        // The wizard goes out of scope without being finished, which is what cancelling amounts to
        // here.
        auto a = assistent();
        a->Anzeigen();
        EXPECT_TRUE(a->FNext_sja_vorh);
        EXPECT_EQ(schritte(*a), "eo dx ex ex ex");
        EXPECT_EQ(a->Info,
                  "Die folgenden Optionen betreffen alle aktiven und externen Schüler und Schülerinnen");
    }
    const QString nachAbbruch = stand();
    const int ziel =
        conn().scalar("select ID from Schuljahresabschnitte where Jahr=2025 and Abschnitt=1").toInt();
    EXPECT_GT(ziel, 0);
    EXPECT_EQ(wert("select count(*) from Klassen where Schuljahresabschnitts_ID=?", {ziel}), "1");
    EXPECT_EQ(wert("select count(*) from LehrerAbschnittsdaten where Schuljahresabschnitts_ID=?", {ziel}),
              "1");
    // sections, students and the school's term as before
    for (int teil : {2, 3, 4})
        EXPECT_EQ(nachAbbruch.split('/').at(teil), vorher.split('/').at(teil)) << teil;
    {
        auto a = assistent(true);
        // The selection is set before showing, because the number in the info text is worked out
        // from it. Step 5 then starts unticked, as moving the school concerns everyone.
        a->GruppenAuswahl = {s};
        a->Anzeigen();
        EXPECT_EQ(schritte(*a), "eo dx ex ex eo");
        EXPECT_EQ(
            a->Info,
            "Die folgenden Optionen betreffen nur die Schüler und Schülerinnen der aktuellen Auswahl (1)");
    }
    EXPECT_EQ(stand(), nachAbbruch);
}

// Reopening after steps 3 and 4, and the click cascade.
TEST_P(AssistentTest, PresetsAfterFinishedStepsAndTheClickCascade)
{
    schule(Form::GY, "GY", 2);
    klasse("05a", "05", "06a");
    klasse("06a", "06", "07a");
    const int s = schueler("Eins", "05a", "05", "V");
    {
        auto a = assistent();
        a->Anzeigen();
        EXPECT_TRUE(a->FNext_sja_vorh);
        EXPECT_EQ(schritte(*a), "eo dx ex ex ex");
        // Positions count from 0, so this ticks step 1. It clears and locks the other four, and
        // unticking it brings the earlier preset back.
        a->Klick(0, true);
        EXPECT_EQ(schritte(*a), "ex do do do do");
        EXPECT_TRUE(a->SeiteEinsKnopfAktiv());
        a->Klick(0, false);
        EXPECT_EQ(schritte(*a), "eo dx ex ex ex");
        // Later steps depend on earlier ones: without step 3 both 4 and 5 are cleared and locked,
        // while taking out step 4 below affects step 5 alone.
        a->Klick(2, false);
        EXPECT_EQ(schritte(*a), "eo dx eo do do");
        a->Klick(2, true);
        a->Klick(3, false);
        EXPECT_EQ(schritte(*a), "eo dx ex eo do");
    }
    // Step 3 done: disabled and checked; unchecking step 2 keeps it so.
    termfix::Builder::SectionDef d{s, neu, zk["06a"], jg["06"]};
    // The only student now has a section in the target term as well, which is enough for step 3 to
    // count as done.
    fx().section(d);
    {
        auto a = assistent();
        a->Anzeigen();
        EXPECT_TRUE(a->FAlle_SuS_mit_Abschnitten);
        EXPECT_EQ(schritte(*a), "eo dx dx ex ex");
        // The cascade clears the open steps 4 and 5, but a finished step keeps its tick because
        // its rows already exist.
        a->Klick(1, false);
        EXPECT_EQ(schritte(*a), "eo do dx do do");
    }
    // Step 4 done as well.
    ASSERT_TRUE(conn().execute("update Schueler set Schuljahresabschnitts_ID=?", {neu}));
    {
        // A new wizard has to learn from the database what is done, since nothing is handed over
        // from the one before.
        auto a = assistent();
        a->Anzeigen();
        EXPECT_TRUE(a->FAlle_SuS_Versetzt);
        EXPECT_EQ(schritte(*a), "eo dx dx dx ex");
    }
}

// A term change at a Gymnasium: every chosen step in one run, then "restart".
TEST_P(AssistentTest, TermChangeAtAGymnasium)
{
    schule(Form::GY, "GY", 1);
    klasse("05a", "05", "06a", false);
    const int s = schueler("Eins", "05a", "05");
    // The mark is set in the old section so that the check at the end can show it being carried
    // into the new one; both terms lie in the same school year.
    ASSERT_TRUE(conn().execute("update SchuelerLernabschnittsdaten set Wiederholung=?", {"+"}));
    auto a = assistent();
    a->Anzeigen();
    EXPECT_TRUE(a->FNext_sja_vorh) << "showing made the target term and its classes";
    EXPECT_EQ(schritte(*a), "do dx ex ex ex");
    ASSERT_TRUE(a->AbschnittswechselFertigstellen()) << meldungen.join('\n').toStdString();
    // Step 5 moved the school to another term, so the program has to restart. The next test leaves
    // step 5 out and expects no restart.
    EXPECT_TRUE(a->FDoTerminate);
    EXPECT_EQ(infos,
              QStringList{"Fertig...Zur Aktualisierung der Ansicht muss das Programm nun beendet und neu "
                          "gestartet werden."});
    EXPECT_EQ(wert("select Schuljahresabschnitts_ID from EigeneSchule", {}).toInt(), neu);
    EXPECT_EQ(wert("select Schuljahresabschnitts_ID from Schueler where ID=?", {s}).toInt(), neu);
    EXPECT_EQ(wert("select Wiederholung from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                   "Schuljahresabschnitts_ID=?",
                   {s, neu}),
              "+");
}

// A term change at a vocational college: leaver "A" and the last term both leave.
TEST_P(AssistentTest, TermChangeAtAVocationalCollege)
{
    schule(Form::BK, "BK", 1);
    klasse("C1", "C01-1", "C2", false);
    // The class in the third term has no following class, so its student leaves even without a
    // mark.
    klasse("C3", "C01-3", "", false);
    const int bleibt = schueler("Bleibt", "C1", "C01-1");
    const int abgang = schueler("Abgang", "C1", "C01-1", "A");
    const int letzter = schueler("Letzter", "C3", "C01-3");
    auto a = assistent();
    a->Anzeigen();
    // Set after showing, which would otherwise put the preset back.
    a->Schritte[4].markiert = false; // the school stays
    ASSERT_TRUE(a->AbschnittswechselFertigstellen()) << meldungen.join('\n').toStdString();
    EXPECT_FALSE(a->FDoTerminate);
    EXPECT_EQ(infos, QStringList{"Fertig"});
    EXPECT_EQ(wert("select Schuljahresabschnitts_ID from Schueler where ID=?", {bleibt}).toInt(), neu);
    for (int s : {abgang, letzter}) {
        // Both end with status 8, and the student who had no mark now carries "A" in the old
        // section, found through the ID kept in the fixture's map.
        EXPECT_EQ(wert("select Status from Schueler where ID=?", {s}), "8");
        EXPECT_EQ(wert("select VersetzungKrz from SchuelerLernabschnittsdaten where ID=?", {abschnitt[s]}),
                  "A");
    }
    EXPECT_EQ(wert("select Schuljahresabschnitts_ID from EigeneSchule", {}).toInt(), alt);
}

// The year change's two pages: steps 1 and 2, the grid, the writer and the school's move.
TEST_P(AssistentTest, YearChangeThroughBothPages)
{
    schule(Form::GY, "GY", 2, 1, false);
    klasse("05a", "05", "06a");
    klasse("06a", "06", "07a");
    const int s1 = schueler("Eins", "05a", "05", "V");
    const int s2 = schueler("Zwei", "05a", "05", "N");
    auto a = assistent();
    a->Anzeigen();
    // The start date has to be set before the sections are written; the last check finds it again
    // as DatumVon.
    a->Raster().Optionen.NeuerAbschnittVon = QDate(2025, 8, 1);
    ASSERT_EQ(a->SchuljahrWeiter(), TAbschnittswechselAssistent::TWeiter::SeiteZwei)
        << meldungen.join('\n').toStdString();
    // neu was 0 until now, because the term was missing when the school was built. The later
    // checks need the ID of the one the wizard made.
    neu = conn().scalar("select ID from Schuljahresabschnitte where Jahr=2025 and Abschnitt=1").toInt();
    ASSERT_GT(neu, 0);
    EXPECT_EQ(a->Raster().Raster().recordCount(), 2);
    const QString vorher = stand();
    {
        // Refuses rows for the second student inside this block only, so the same wizard can be
        // finished successfully once the block has ended.
        gruppenfix::TVerweigerung nein(conn(), "SchuelerLernabschnittsdaten", "Schueler_ID", s2);
        EXPECT_FALSE(a->SchuljahrFertigstellen());
    }
    // Nothing may remain of the failed attempt, including a section for the other student, so the
    // whole write has to be undone as one.
    EXPECT_EQ(stand(), vorher);
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen.first().startsWith("Fehler beim Abschnittswechsel: Zwei, Test: "));
    // Emptied so that a failure of the second attempt prints just its own messages.
    meldungen.clear();
    ASSERT_TRUE(a->SchuljahrFertigstellen()) << meldungen.join('\n').toStdString();
    EXPECT_EQ(fragen.last(),
              "Es werden jetzt Lernabschnittsdaten für das kommende Schuljahr angelegt. Anschließend "
              "werden die Schüler und Schülerinnen in das neue Schuljahr übertragen.");
    EXPECT_TRUE(a->FDoTerminate);
    EXPECT_EQ(wert("select Schuljahresabschnitts_ID from EigeneSchule", {}).toInt(), neu);
    for (int s : {s1, s2})
        EXPECT_EQ(wert("select Schuljahresabschnitts_ID from Schueler where ID=?", {s}).toInt(), neu);
    EXPECT_EQ(conn()
                  .scalar("select DatumVon from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                          "Schuljahresabschnitts_ID=?",
                          {s1, neu})
                  .toDate(),
              QDate(2025, 8, 1));
}

// Year change with steps 3 to 5 unchecked: the hint, and the wizard closes; with only step 5:
// page 2 without a grid, then only the school moves.
TEST_P(AssistentTest, YearChangeWithoutSectionSteps)
{
    schule(Form::GY, "GY", 2, 1, false);
    klasse("05a", "05", "06a");
    schueler("Eins", "05a", "05", "V");
    {
        auto a = assistent();
        a->Anzeigen();
        // Unticking step 3 takes steps 4 and 5 with it, so no work is left for a second page. The
        // button is off, and going on regardless only closes the wizard.
        a->Klick(2, false);
        EXPECT_EQ(schritte(*a), "eo dx eo do do");
        EXPECT_FALSE(a->SeiteEinsKnopfAktiv());
        const QString vorher = stand();
        EXPECT_EQ(a->SchuljahrWeiter(), TAbschnittswechselAssistent::TWeiter::Schliessen);
        EXPECT_EQ(infos.last(),
                  "Das Fenster wid nun geschlossen, bitte prüfen Sie anschließend die eingetragenen "
                  "Folgeklassen auf Richtigkeit.");
        EXPECT_EQ(stand(), vorher);
    }
    {
        auto a = assistent();
        a->Anzeigen();
        // Set directly instead of through Klick, whose cascade would clear step 5 as well, and
        // step 5 is the one needed here.
        a->Schritte[2].markiert = false;
        a->Schritte[3].markiert = false;
        ASSERT_EQ(a->SchuljahrWeiter(), TAbschnittswechselAssistent::TWeiter::SeiteZwei);
        EXPECT_EQ(a->Raster().Raster().recordCount(), 0);
        ASSERT_TRUE(a->SchuljahrFertigstellen()) << meldungen.join('\n').toStdString();
        // No sections are created, so the question about creating them is never put.
        EXPECT_TRUE(fragen.isEmpty());
        EXPECT_TRUE(a->FDoTerminate);
        neu = conn().scalar("select ID from Schuljahresabschnitte where Jahr=2025 and Abschnitt=1").toInt();
        EXPECT_EQ(wert("select Schuljahresabschnitts_ID from EigeneSchule", {}).toInt(), neu);
    }
}

// Runs the wizard tests once for each of the two databases.
INSTANTIATE_TEST_SUITE_P(Backends, AssistentTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
