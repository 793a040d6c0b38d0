/*
 * Runs group operations over several students against a test database and checks what they leave
 * behind: stored topics, deleted competences, promotion results and progress steps. The database
 * cases create students through the fixture, wrap them in a call object from `aufruf`, run one
 * operation and then read back tables, the run result or recorded steps. Where `aufruf` gets a
 * second list, it names the permitted students, and the others must stay untouched. A progress
 * callback that returns false cancels the run. The promotion cases share one algorithm object and
 * one message display, so both are reset before the test ends.
 */
#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "groups/ops/uebergaben.h"
#include "groups/tests/gruppenfixschule.h"
#include "rules/pruefungsalgorithmus.h"
#include "students/dm2.h"
#include "students/schuelerfhr.h"

namespace {

TEST(Projektkurs, TopicCleaning)
{
    // Blanks and line breaks alone count as no topic. QString treats null and empty as equal, so
    // either result passes.
    EXPECT_EQ(groups::ProjektkursThemaBereinigen(QStringLiteral(" \r\n \n ")), QString());
    // "\r\n" becomes one blank, not two, and a lone "\n" or "\r" also becomes one; blanks at both
    // ends go.
    EXPECT_EQ(groups::ProjektkursThemaBereinigen(QStringLiteral(" Roboter\r\nbauen\nund\rtesten ")),
              QStringLiteral("Roboter bauen und testen"));
}

class Uebergaben : public gruppenfix::GruppenSchule
{
protected:
    // The technical-college check over three students of Q1 of whom those at the given places are
    // permitted; the run is cancelled at the step `abbrechenBei` (-1: never).
    struct TFhrLauf
    {
        groups::TLaufErgebnis e;
        // Pairs of students done and students in total, in the order in which the run reported
        // them.
        QList<std::pair<int, int>> schritte;
    };
    TFhrLauf fhrLauf(const QList<int> &erlaubt, int abbrechenBei)
    {
        schule(QStringLiteral("GY"));
        QList<qint64> ids;
        // The order of creation gives the places: 0 is Anna, 1 is Bert, 2 is Carl. So `erlaubt`
        // {0, 2} permits Anna and Carl, and other places than 0 to 2 are out of range for
        // `ids.at`.
        for (const char *name : {"Anna", "Bert", "Carl"})
            ids << schueler(QString::fromLatin1(name), QStringLiteral("Q1"));
        QList<qint64> erlaubteIds;
        for (int i : erlaubt)
            erlaubteIds << ids.at(i);
        TFhrLauf l;
        // DM2 must exist before `fhr` is built on its query, and the inner block makes sure that
        // `fhr` is gone before freeDM2 runs.
        createDM2(&con());
        {
            TSchuelerFHR fhr(DM2->qrySchuelerFHR);
            fhr.setTabellenname(QStringLiteral("SchuelerFHR"));
            fhr.LinkFeld = QStringLiteral("Schueler_ID");
            groups::TGruppenAufruf &x = aufruf(ids, erlaubteIds);
            // The callback writes into the local `l` by reference, so the run has to finish before
            // this method returns. The step is recorded before the answer is given, which is why
            // the cancelling step also appears in the list.
            x.lauf.setFortschritt([&l, abbrechenBei](int erledigt, int gesamt) {
                l.schritte.append({erledigt, gesamt});
                return erledigt != abbrechenBei;
            });
            l.e = groups::FachhochschulreifePruefen(x, &fhr, {});
        }
        freeDM2();
        return l;
    }
};

TEST_P(Uebergaben, ProjectCourseTopicFromTheNewestNonEmptyRemark)
{
    const int px = fach(QStringLiteral("PX"), QStringLiteral("PX"));
    const int s = fx->schueler(QStringLiteral("Anna"), sja.at(2), QStringLiteral("Q2a"), jg.value("Q2"));
    const int q1 = abschnitt(s, 0, QStringLiteral("Q1"));
    const int q1b = abschnitt(s, 1, QStringLiteral("Q1"));
    const int q2 = abschnitt(s, 2, QStringLiteral("Q2"));
    const int b = fx->schueler(QStringLiteral("Bert"), sja.at(2), QStringLiteral("Q2a"), jg.value("Q2"));
    const int bq = abschnitt(b, 1, QStringLiteral("Q1"));
    // The newest section (Q2) holds only blanks and a line break, so it counts as empty and the
    // search goes back to the second Q1 section. Its "Roboter\r\nbauen" is stored as "Roboter
    // bauen"; the older "Altes Thema" must not win.
    for (const auto &[abschnittId, text] : {std::pair{q1, "Altes Thema"}, std::pair{q1b, "Roboter\r\nbauen"},
                                            std::pair{q2, " \r\n "}, std::pair{bq, "Anderes"}}) {
        const int l = leistung(abschnittId, px, QStringLiteral("2"));
        sql(QStringLiteral("update SchuelerLeistungsdaten set Lernentw=? where ID=?"),
            {QString::fromLatin1(text), l});
    }
    // Both rows start with 'alt', so a row that was written can be told from one that was left
    // alone. Bert has a usable topic too, and only the missing permission keeps his row unchanged.
    sql(QStringLiteral("insert into SchuelerAbitur (Schueler_ID, Thema_PJK) values (?, 'alt'), (?, 'alt')"),
        {s, b});
    groups::ThemaProjektkurs(aufruf({s, b}, QList<qint64>{s}));
    EXPECT_EQ(
        wert(QStringLiteral("select Thema_PJK from SchuelerAbitur where Schueler_ID=?"), {s}).toString(),
        QStringLiteral("Roboter bauen"));
    EXPECT_EQ(
        wert(QStringLiteral("select Thema_PJK from SchuelerAbitur where Schueler_ID=?"), {b}).toString(),
        QStringLiteral("alt"));
}

TEST_P(Uebergaben, TickBoxCompetencesDeletedForTheCurrentTerm)
{
    const int s = schueler(QStringLiteral("Anna"));
    // Read before the second section is added, while the query cannot yet return that one.
    const int aid =
        wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=?"), {s}).toInt();
    const int alt = abschnitt(s, 1, QStringLiteral("07"));
    // One tick in each section: the count for `aid` must fall to 0 while the one for `alt` stays
    // at 1.
    sql(QStringLiteral("insert into SchuelerAnkreuzfloskeln (Schueler_ID, Abschnitt_ID, Floskel_ID) values "
                       "(?, ?, 1), (?, "
                       "?, 2)"),
        {s, aid, s, alt});
    groups::AnkreuzKompetenzenLoeschen(aufruf({s}), true);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerAnkreuzfloskeln where Abschnitt_ID=?"), {aid}),
        0);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerAnkreuzfloskeln where Abschnitt_ID=?"), {alt}),
        1);
}

// The promotion check counts the permitted students on the run's progress bar, ends it full, and
// leaves the program's one algorithm without this run's bar.
TEST_P(Uebergaben, PromotionCheckShowsItsProgressOnTheRunsBar)
{
    schule(QStringLiteral("GY"));
    const int a = schueler(QStringLiteral("Anna"));
    const int b = schueler(QStringLiteral("Bert"));
    const int c = schueler(QStringLiteral("Carl"));
    QStringList gezeigt;
    // Each call replaces the list, so `gezeigt` ends with the lines shown last. The display
    // outlives this test but refers to a local list, so it has to be cleared after the run.
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige(
        [&gezeigt](const QStringList &zeilen, const QString &) { gezeigt = zeilen; });
    groups::TGruppenAufruf &x = aufruf({a, b, c}, QList<qint64>{a, c});
    QList<std::pair<int, int>> schritte;
    x.lauf.setFortschritt([&schritte](int erledigt, int gesamt) {
        schritte.append({erledigt, gesamt});
        return true;
    });
    const groups::TLaufErgebnis e = groups::VersetzungBerechnen(x);
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige({});
    rules::TPruefungsAlgorithmus *algo = rules::PruefungsAlgorithmus();
    // Stops the test on null, because the next line goes through the pointer.
    ASSERT_NE(algo, nullptr);
    EXPECT_EQ(algo->ProgressBar(), nullptr);
    // Comes after the last use of `algo`, which must not be touched from here on.
    rules::PruefungsAlgorithmusFreigeben();
    EXPECT_EQ(e.bearbeitet, 2);
    EXPECT_FALSE(gezeigt.isEmpty());
    // An assertion rather than an expectation, since `last()` below needs at least one entry.
    ASSERT_FALSE(schritte.isEmpty());
    // one step per permitted student, then full
    EXPECT_TRUE(schritte.contains(std::pair{0, 2}));
    EXPECT_TRUE(schritte.contains(std::pair{1, 2}));
    EXPECT_EQ(schritte.last(), (std::pair{2, 2}));
}

// "Abbrechen" during the promotion check stops it before the next student: the students not begun
// get no result, the rules' messages and the run say that it was cancelled, and the bar is done.
TEST_P(Uebergaben, PromotionCheckStopsWhenCancelled)
{
    schule(QStringLiteral("GY"));
    const int a = schueler(QStringLiteral("Anna"));
    const int b = schueler(QStringLiteral("Bert"));
    const int c = schueler(QStringLiteral("Carl"));
    // Clears earlier results, so that a value found after the run can only come from this run.
    sql(QStringLiteral("update SchuelerLernabschnittsdaten set PruefAlgoErgebnis=null"));
    QStringList gezeigt;
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige(
        [&gezeigt](const QStringList &zeilen, const QString &) { gezeigt = zeilen; });
    groups::TGruppenAufruf &x = aufruf({a, b, c}, QList<qint64>{a, b, c});
    QList<std::pair<int, int>> schritte;
    x.lauf.setFortschritt([&schritte](int erledigt, int gesamt) {
        schritte.append({erledigt, gesamt});
        // Step (0, 3) returns true and Anna is checked; step (1, 3) returns false and the run
        // stops before Bert.
        return erledigt < 1;
    });
    const groups::TLaufErgebnis e = groups::VersetzungBerechnen(x);
    rules::TPruefungsAlgorithmus::setMeldungenAnzeige({});
    rules::PruefungsAlgorithmusFreigeben();
    EXPECT_TRUE(e.abgebrochen);
    EXPECT_EQ(gezeigt.last(), QStringLiteral("Abbruch durch Benutzer"));
    EXPECT_TRUE(gezeigt.join(QLatin1Char('\n')).contains(QStringLiteral("Anna")));
    EXPECT_FALSE(gezeigt.join(QLatin1Char('\n')).contains(QStringLiteral("Bert")));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID in "
                                    "(?,?) and PruefAlgoErgebnis is not null"),
                     {b, c}),
              0);
    EXPECT_GT(anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=? "
                                    "and PruefAlgoErgebnis is not null"),
                     {a}),
              0);
    ASSERT_FALSE(schritte.isEmpty());
    // The bar is filled to (3, 3) although only one of the three students was checked.
    EXPECT_EQ(schritte.last(), (std::pair{3, 3}));
}

// The technical-college check counts the permitted students on the run's progress bar and ends
// it full.
TEST_P(Uebergaben, QualificationCheckShowsItsProgressOnTheRunsBar)
{
    const TFhrLauf l = fhrLauf({0, 2}, -1);
    EXPECT_EQ(l.e.bearbeitet, 2);
    // Two permitted students give three steps: one before each student, with 0 and 1 done, and a
    // closing one with 2 of 2.
    EXPECT_EQ(l.schritte, (QList<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
}

// "Abbrechen" during the technical-college check stops it before the next student.
TEST_P(Uebergaben, QualificationCheckStopsWhenCancelled)
{
    // Step 0 lets Anna through and step 1 cancels. No (2, 3) may follow, only the closing (3, 3).
    const TFhrLauf l = fhrLauf({0, 1, 2}, 1);
    EXPECT_TRUE(l.e.abgebrochen);
    // the second student's step reported the cancel; the third was never begun
    EXPECT_EQ(l.schritte, (QList<std::pair<int, int>>{{0, 3}, {1, 3}, {3, 3}}));
}

// Runs each TEST_P case of this fixture once per backend; the plain TEST cases need no database
// and run once.
INSTANTIATE_TEST_SUITE_P(Datenbanken, Uebergaben,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace

namespace {

TEST(AnsichtAktualisieren, SelectionAfterABulkChange)
{
    using A = groups::TAuswahlArt;
    // a marked student moved out of the list: each remaining marked student once
    EXPECT_EQ(groups::AuswahlNachAenderung(A::aaMarkiert, {1, 2, 4}, {1, 3, 2}, {3, 1, 2, 1}),
              (QList<qint64>{1, 2}));
    // Student 2 is in the first list but not marked, so it stays out of the result.
    EXPECT_EQ(groups::AuswahlNachAenderung(A::aaMarkiert, {1, 2, 3}, {1, 3}, {1, 3}), (QList<qint64>{1, 3}));
    // For `aaAlle` the whole first list comes back, including 4, which the second list lacks.
    EXPECT_EQ(groups::AuswahlNachAenderung(A::aaAlle, {1, 2, 4}, {1, 2}, {}), (QList<qint64>{1, 2, 4}));
    // Here the first two lists share no student, and the second one is returned instead of the
    // first.
    EXPECT_EQ(groups::AuswahlNachAenderung(A::aaAlle, {4, 5}, {1, 2}, {}), (QList<qint64>{1, 2}));
    // With an empty first list the single student 7 is still selected.
    EXPECT_EQ(groups::AuswahlNachAenderung(A::aaEinzel, {}, {7}, {}), (QList<qint64>{7}));
}

} // namespace
