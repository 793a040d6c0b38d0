/*
 * Checks how subject rows in SchuelerLeistungsdaten are carried from one student section into
 * another, together with the courses they belong to. A test usually builds students, sections,
 * rows and courses through the fixture, calls FaecherKopieren with a source and a target
 * description, compares the returned number of copied rows, and then reads the target section back
 * by SQL. Later tests reach the same copier indirectly, through the registered group operation and
 * through the term change. Two pieces of state outlive a single copier object: the switch that
 * ignores a course's continuation kind, and the course checker behind createKursPruefer(). Tests
 * that loop over course cases therefore set or reset them before creating the next course.
 */
#include <gtest/gtest.h>

#include "groups/gruppenlauf.h"
#include "groups/gruppenoperationen.h"
#include "groups/ops/faecherkopieren.h"
#include "groups/tests/gruppenschule.h"
#include "masterdata/versetzer.h"

namespace {

using groups::TGruppenFachKopierer;

// The map abschnitt leads from student and term to a section ID. After schueler() it can be read
// for the term passed there; a section in a further term is created with section() and has to be
// stored in the map by the test itself, otherwise info() has no valid ID to pass on.
class FaecherKopierenTest : public gruppentest::GruppenSchule
{
protected:
    // The switch is set through a free function and belongs to no fixture object, so a value of
    // true left by CourseContinuationByKind would change how courses of kind N behave in later
    // tests.
    void TearDown() override
    {
        groups::setKursFortschreibungsartIgnorieren(false);
        GruppenSchule::TearDown();
    }
    // Describes one end of a copy. Student, section and term are passed together because the
    // copier's result depends on all three: the same section is refused, another student loses
    // grade and remark, and an earlier or later term changes what happens to courses. An empty
    // faecher means no subject filter.
    TFachKopierInfo info(int s, int sja, const QString &faecher = {})
    {
        return {s, abschnitt[s][sja], sja, faecher, {}};
    }
    // The column name is put into the statement text because a placeholder can bind values but not
    // identifiers; the two IDs are bound. The lookup expects at most one row per section and
    // subject, which holds for the sections it is used on here.
    QVariant feld(int abschnittId, int fachId, const char *spalte)
    {
        return wert(QStringLiteral("select %1 from SchuelerLeistungsdaten where Abschnitt_ID=? and Fach_ID=?")
                        .arg(QLatin1String(spalte)),
                    {abschnittId, fachId});
    }
};

// Two copies that must return 0 for different reasons, followed by a check that the course in the
// target term still ends up with ASDJahrgang 07, matching its Jahrgang_ID, although no subject row
// was copied.
TEST_P(FaecherKopierenTest, SameSectionEmptyTargetOnlyAndTheCourseGradeLevelUpdate)
{
    const int s = schueler(QStringLiteral("Gleich"), t232);
    abschnitt[s][t241] = section(s, t241, QStringLiteral("07"));
    zeile(abschnitt[s][t232], deutsch);
    zeile(abschnitt[s][t241], mathe);
    const int k =
        kurs(t241, QStringLiteral("M-GK"), QStringLiteral("K"), mathe, {{"Jahrgang_ID", jg.value("07")}});
    TGruppenFachKopierer kop(&conn());
    // Source and target are the same section. The refusal is reported in two ways: 0 as the return
    // value and the reason in Fehler, which is what a caller has to read to tell a refusal from a
    // copy that found nothing.
    EXPECT_EQ(kop.FaecherKopieren(info(s, t232), info(s, t232), false, false, true, true, false), 0);
    EXPECT_EQ(kop.Fehler, QStringLiteral("Sie haben als Ursprung und Ziel den gleichen Abschnitt gewählt"));
    // The last argument restricts the copy to empty targets. The target already holds mathe, so
    // deutsch is not added even though both row flags are on, and the count below stays at 1.
    EXPECT_EQ(kop.FaecherKopieren(info(s, t232), info(s, t241), false, false, true, true, true), 0);
    EXPECT_EQ(zeilenIn(abschnitt[s][t241]), 1);
    EXPECT_EQ(wert(QStringLiteral("select ASDJahrgang from Kurse where ID=?"), {k}).toString(),
              QStringLiteral("07"));
}

// Which rows are taken: the filter wins over both flags; without filter the flags decide.
TEST_P(FaecherKopierenTest, SubjectFilterAndFlagsChooseTheRows)
{
    struct Fall
    {
        // Subject IDs, each enclosed in its own pair of hyphens: IDs 3 and 5 give "-3--5-". An
        // empty string switches the filter off.
        QString filter;
        // Without a filter, kurse takes the rows that have a Kurs_ID and faecher those that have
        // none, so with both off nothing is copied.
        bool kurse, faecher;
        // Must be in ascending order of Fach_ID, since it is compared with a query sorted that
        // way.
        QList<int> erwartet; // subjects in the target
    };
    // Only the englisch row is put into this course. That is why the case with just kurse set
    // expects englisch alone, and the one with just faecher set expects deutsch and mathe.
    const int k = kurs(t232, QStringLiteral("E-GK"), QStringLiteral("K"), englisch);
    const QList<Fall> faelle{
        {QStringLiteral("-%1-").arg(mathe), false, false, {mathe}},
        {QStringLiteral("-%1--%2-").arg(deutsch).arg(englisch), false, true, {deutsch, englisch}},
        {QString(), false, false, {}},
        {QString(), true, false, {englisch}},
        {QString(), false, true, {deutsch, mathe}},
    };
    int nr = 0;
    for (const Fall &f : faelle) {
        // A new student per case gives every case an empty target; rows left by an earlier case
        // would otherwise show up in the list compared at the end.
        const int s = schueler(QStringLiteral("Filter%1").arg(++nr), t232);
        abschnitt[s][t241] = section(s, t241, QStringLiteral("07"));
        zeile(abschnitt[s][t232], deutsch);
        zeile(abschnitt[s][t232], mathe);
        zeile(abschnitt[s][t232], englisch, {{"Kurs_ID", k}});
        TGruppenFachKopierer kop(&conn());
        EXPECT_EQ(kop.FaecherKopieren(info(s, t232, f.filter), info(s, t241), false, false, f.kurse,
                                      f.faecher, false),
                  f.erwartet.size())
            << nr;
        db::ResultSet rs;
        ASSERT_TRUE(
            conn().select(QStringLiteral("select Fach_ID from SchuelerLeistungsdaten where Abschnitt_ID=? "
                                         "order by Fach_ID"),
                          rs, {abschnitt[s][t241]}));
        QList<int> ist;
        for (const auto &r : rs.rows)
            ist << r.at(0).toInt();
        EXPECT_EQ(ist, f.erwartet) << nr;
    }
}

// A concluded (epoch) row: not into the next school year; within the year with "+", no hours,
// no course, and for the same student with grade and remark.
TEST_P(FaecherKopierenTest, ConcludedRowsFollowTheSchoolYear)
{
    // The source lies in the first half of 2023. One target is the second half of the same school
    // year, the other the first half of the next, so the two copies below differ only in whether
    // they cross the year boundary.
    const int s = schueler(QStringLiteral("Epoche"), t231);
    abschnitt[s][t232] = section(s, t232);
    abschnitt[s][t241] = section(s, t241, QStringLiteral("07"));
    const int k = kurs(t231, QStringLiteral("D-GK"), QStringLiteral("K"), deutsch);
    // The row fills every field whose fate is checked: the 4 hours and the course must be lost
    // within the year, the mark "+" must survive, and grade and remark depend on whose section is
    // the target.
    zeile(abschnitt[s][t231], deutsch,
          {{"VorherAbgeschl", "+"},
           {"Wochenstunden", 4},
           {"NotenKrz", "2"},
           {"Lernentw", "fleißig"},
           {"Kurs_ID", k}});
    TGruppenFachKopierer kop(&conn());
    // Both row flags are on and there is no filter, so the 0 can only come from the change of
    // school year.
    EXPECT_EQ(kop.FaecherKopieren(info(s, t231), info(s, t241), false, false, true, true, false), 0);
    EXPECT_EQ(kop.FaecherKopieren(info(s, t231), info(s, t232), false, false, true, true, false), 1);
    const int ziel = abschnitt[s][t232];
    EXPECT_EQ(feld(ziel, deutsch, "VorherAbgeschl").toString(), QStringLiteral("+"));
    // toInt() yields 0 for a null as well, so this accepts hours that are stored as 0 or left
    // empty.
    EXPECT_EQ(feld(ziel, deutsch, "Wochenstunden").toInt(), 0);
    EXPECT_TRUE(feld(ziel, deutsch, "Kurs_ID").isNull());
    EXPECT_EQ(feld(ziel, deutsch, "NotenKrz").toString(), QStringLiteral("2"));
    EXPECT_EQ(feld(ziel, deutsch, "Lernentw").toString(), QStringLiteral("fleißig"));

    // another student's section: no grade, no remark
    const int t = schueler(QStringLiteral("Andere"), t232);
    // Source and terms are the same as in the successful copy above; only the student of the
    // target differs. The row itself is still copied, hence 1, but without the personal parts.
    EXPECT_EQ(kop.FaecherKopieren(info(s, t231), info(t, t232), false, false, true, true, false), 1);
    EXPECT_TRUE(feld(abschnitt[t][t232], deutsch, "NotenKrz").isNull());
    EXPECT_TRUE(feld(abschnitt[t][t232], deutsch, "Lernentw").isNull());
}

// Courses by continuation kind: K continues, N stays (unless ignored), D and B create the
// continuation course but the row stays behind; B keeps its grade level.
TEST_P(FaecherKopierenTest, CourseContinuationByKind)
{
    // kopiert and folgekurs are separate because the two results do not go together: for D and B a
    // continuation course appears in the new term while the student's row is not copied.
    struct Fall
    {
        QString art;
        bool ignorieren;
        bool kopiert;
        bool folgekurs;
        // Kind stored in the new course. When the switch lets a course of kind N continue, the new
        // one is stored as K, so it will continue normally from then on.
        QString folgeArt;
        // Expected for both the course's grade level and its ASDJahrgang. Starting from 06, K and
        // D move up to 07, while B remains at 06.
        QString folgeJahrgang;
    };
    const QList<Fall> faelle{
        {QStringLiteral("K"), false, true, true, QStringLiteral("K"), QStringLiteral("07")},
        {QStringLiteral("N"), false, false, false, {}, {}},
        {QStringLiteral("N"), true, true, true, QStringLiteral("K"), QStringLiteral("07")},
        {QStringLiteral("D"), false, false, true, QStringLiteral("D"), QStringLiteral("07")},
        {QStringLiteral("B"), false, false, true, QStringLiteral("B"), QStringLiteral("06")},
    };
    int nr = 0;
    for (const Fall &f : faelle) {
        ++nr;
        // The checker remembers courses between calls, and kurs() inserts straight into the table
        // without telling it. Without the reset it would work with what it knew from the previous
        // case.
        createKursPruefer()->Reset();
        // Set in every round, including to false, so that the true of the third case does not
        // carry over to the D and B cases.
        groups::setKursFortschreibungsartIgnorieren(f.ignorieren);
        // Year and half-year are part of the name and are expected to advance with the course:
        // K1_2023_2 becomes K1_2024_1. The name is also how the new course is found below.
        const QString name = QStringLiteral("K%1_2023_2").arg(nr);
        const int k =
            kurs(t232, name, f.art, mathe, {{"Jahrgang_ID", jg.value("06")}, {"Lehrer_ID", lehrerA}});
        // A second teacher with a share of 0.5 is kept in a table of its own, so copying the Kurse
        // record alone would lose him; the check on KursLehrer further down covers this.
        fx().insert(QStringLiteral("KursLehrer"), {"Kurs_ID", "Lehrer_ID", "Anteil"}, {k, lehrerB, 0.5});
        const int s = schueler(QStringLiteral("Kurs%1").arg(nr), t232);
        abschnitt[s][t241] = section(s, t241, QStringLiteral("07"));
        zeile(abschnitt[s][t232], mathe, {{"Kurs_ID", k}, {"Kursart", "GKS"}});
        TGruppenFachKopierer kop(&conn());
        // Only course rows are requested. A row whose course does not continue is therefore not
        // taken over as a plain subject either, and the result is 0.
        EXPECT_EQ(kop.FaecherKopieren(info(s, t232), info(s, t241), false, false, true, false, false),
                  f.kopiert ? 1 : 0)
            << nr;
        const QString neuName = QStringLiteral("K%1_2024_1").arg(nr);
        db::ResultSet rs;
        // The left join keeps a course in the result even if its grade level is missing, so such a
        // mistake shows up in the level comparison and not as a missing course.
        ASSERT_TRUE(conn().select(
            QStringLiteral("select K.ID, K.Fortschreibungsart, J.InternKrz, K.Lehrer_ID, "
                           "K.ASDJahrgang from Kurse K left join EigeneSchule_Jahrgaenge J on "
                           "J.ID=K.Jahrgang_ID where K.Schuljahresabschnitts_ID=? and K.KurzBez=?"),
            rs, {t241, neuName}));
        // Has to stop the test on a mismatch because row 0 is read right after it. The case number
        // tells which kind failed.
        ASSERT_EQ(rs.rows.size(), f.folgekurs ? 1 : 0) << nr;
        if (!f.folgekurs)
            continue;
        const int folge = rs.rows.at(0).at(0).toInt();
        EXPECT_EQ(rs.rows.at(0).at(1).toString(), f.folgeArt) << nr;
        EXPECT_EQ(rs.rows.at(0).at(2).toString(), f.folgeJahrgang) << nr;
        EXPECT_EQ(rs.rows.at(0).at(3).toInt(), lehrerA) << nr;
        EXPECT_EQ(rs.rows.at(0).at(4).toString(), f.folgeJahrgang) << nr;
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from KursLehrer where Kurs_ID=? and Lehrer_ID=?"),
                         {folge, lehrerB}),
                  1);
        // For D and B there is no row in the target that could point to the new course, so the
        // link is checked only where the row was copied.
        if (f.kopiert) {
            EXPECT_EQ(feld(abschnitt[s][t241], mathe, "Kurs_ID").toInt(), folge) << nr;
        }

        // a second member of the course lands in the same continuation course
        const int t = schueler(QStringLiteral("Mit%1").arg(nr), t232);
        abschnitt[t][t241] = section(t, t241, QStringLiteral("07"));
        zeile(abschnitt[t][t232], mathe, {{"Kurs_ID", k}, {"Kursart", "GKS"}});
        // The return value is of no interest here, as it differs by kind. What counts is that a
        // second copy from the same course finds the continuation course by its name and does not
        // create another one.
        kop.FaecherKopieren(info(t, t232), info(t, t241), false, false, true, false, false);
        EXPECT_EQ(anzahl(QStringLiteral(
                             "select count(*) from Kurse where Schuljahresabschnitts_ID=? and KurzBez=?"),
                         {t241, neuName}),
                  1)
            << nr;
    }
}

// The continuation course keeps its leader's hours, so that the new term's teacher hours count the
// course; a course without them gives its leader the course's hours.
TEST_P(FaecherKopierenTest, ContinuationCourseKeepsTheLeadersHours)
{
    struct Fall
    {
        const char *name;
        // Hours of the course leader, WochenstdKL. The null in the second case makes the copy fall
        // back on the hours of the course.
        QVariant leiterStd;
        const char *erwartet; // WochenstdKL * 10 of the continuation course
    };
    // The names must carry the running case number, because the query below rebuilds the new name
    // from nr: L1_2023_2 is looked up as L1_2024_1. The expected 25 stands for 2.5 hours and 30
    // for 3.
    const Fall faelle[] = {{"L1_2023_2", 2.5, "25"}, {"L2_2023_2", QVariant(), "30"}};
    int nr = 0;
    for (const Fall &f : faelle) {
        ++nr;
        createKursPruefer()->Reset(); // it learns the term's courses anew
        const int k =
            kurs(t232, QString::fromLatin1(f.name), QStringLiteral("K"), mathe,
                 {{"Jahrgang_ID", jg.value("06")}, {"Lehrer_ID", lehrerA}, {"WochenstdKL", f.leiterStd}});
        const int s = schueler(QStringLiteral("Leiter%1").arg(nr), t232);
        abschnitt[s][t241] = section(s, t241, QStringLiteral("07"));
        zeile(abschnitt[s][t232], mathe, {{"Kurs_ID", k}, {"Kursart", "GKS"}});
        TGruppenFachKopierer kop(&conn());
        ASSERT_EQ(kop.FaecherKopieren(info(s, t232), info(s, t241), false, false, true, false, false), 1)
            << nr;
        // Multiplying by ten and rounding turns 2.5 into the whole number 25, so the text
        // comparison does not depend on how either database prints decimals.
        EXPECT_EQ(wert(QStringLiteral("select round(WochenstdKL * 10) from Kurse where "
                                      "Schuljahresabschnitts_ID=? and KurzBez=?"),
                       {t241, QStringLiteral("L%1_2024_1").arg(nr)})
                      .toString(),
                  QString::fromLatin1(f.erwartet))
            << nr;
    }
}

// Copies backwards in time, from the second half-year into the first. All three rows arrive, but
// the course link is dropped and no course is created in the earlier term. The rows also show how
// Kursart is split: AK3 gives exam number 3 and general kind GK, LK1 gives 1 and LK, and GKM gives
// no exam number.
TEST_P(FaecherKopierenTest, TargetBeforeSourceCopiesWithoutCourseAndKindsGiveTheExamNumber)
{
    // Kind K would continue in a later term, so the empty Kurs_ID checked below is due to the
    // direction of the copy and not to the kind of the course.
    const int k = kurs(t232, QStringLiteral("D-GK"), QStringLiteral("K"), deutsch);
    const int s = schueler(QStringLiteral("Rueck"), t232);
    abschnitt[s][t231] = section(s, t231);
    zeile(abschnitt[s][t232], deutsch, {{"Kurs_ID", k}, {"Kursart", "AK3"}});
    zeile(abschnitt[s][t232], mathe, {{"Kursart", "GKM"}});
    zeile(abschnitt[s][t232], englisch, {{"Kursart", "LK1"}});
    TGruppenFachKopierer kop(&conn());
    EXPECT_EQ(kop.FaecherKopieren(info(s, t232), info(s, t231), false, false, true, true, false), 3);
    const int ziel = abschnitt[s][t231];
    EXPECT_TRUE(feld(ziel, deutsch, "Kurs_ID").isNull());
    EXPECT_EQ(feld(ziel, deutsch, "AbiFach").toString(), QStringLiteral("3"));
    EXPECT_EQ(feld(ziel, deutsch, "KursartAllg").toString(), QStringLiteral("GK"));
    EXPECT_TRUE(feld(ziel, mathe, "AbiFach").isNull());
    EXPECT_EQ(feld(ziel, englisch, "AbiFach").toString(), QStringLiteral("1"));
    EXPECT_EQ(feld(ziel, englisch, "KursartAllg").toString(), QStringLiteral("LK"));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurse where Schuljahresabschnitts_ID=?"), {t231}),
              0);
}

// Subjects held already are skipped when asked to check, or when the setting says so.
TEST_P(FaecherKopierenTest, HeldSubjectsAreSkippedOnRequest)
{
    const int s = schueler(QStringLiteral("Doppelt"), t232);
    const int t = schueler(QStringLiteral("Ziel"), t232);
    // All rows share the same course kind, so the subject is held in the same form on both sides.
    const QVariantMap puk{{"Kursart", "PUK"}};
    zeile(abschnitt[s][t232], deutsch, puk);
    zeile(abschnitt[s][t232], mathe, puk);
    zeile(abschnitt[t][t232], deutsch, puk);
    TGruppenFachKopierer kop(&conn());
    // The second flag after the two descriptions asks for the check. Of deutsch and mathe the
    // target already holds deutsch, so one row is copied.
    EXPECT_EQ(kop.FaecherKopieren(info(s, t232), info(t, t232), false, true, true, true, false), 1);
    // Now the flag is off and the setting alone has to trigger the check. Since the previous call
    // added mathe, both subjects are held and nothing is left to copy; the section keeps its 2
    // rows.
    TessilSettings->FDoppelteFaecherVermeiden = true;
    EXPECT_EQ(kop.FaecherKopieren(info(s, t232), info(t, t232), false, false, true, true, false), 0);
    EXPECT_EQ(zeilenIn(abschnitt[t][t232]), 2);
}

// The remark of a concluded row lands in the row this copy inserted, even when another row
// was inserted after it (another client), which the highest ID would name.
TEST_P(FaecherKopierenTest, RemarkGoesToTheInsertedRowNotTheHighestId)
{
    const int s = schueler(QStringLiteral("Bem"), t231);
    abschnitt[s][t232] = section(s, t232);
    const int fremd = schueler(QStringLiteral("Fremd"), t232);
    // The simulated second client exists only for SQLite, because MariaDB does not let a trigger
    // insert into the table that fired it. There the test still checks that the remark arrives
    // with an ordinary copy.
    if (!isMariaDb()) {
        // The condition on the target section keeps the trigger quiet for the source row inserted
        // below. When the copy inserts its row, the trigger adds one in the other student's
        // section, which then has the higher ID.
        ASSERT_TRUE(conn().execute(
            QStringLiteral(
                "create temp trigger anderer_client after insert on SchuelerLeistungsdaten when "
                "new.Abschnitt_ID=%1 begin insert into SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID) "
                "values (%2, %3); end")
                .arg(abschnitt[s][t232])
                .arg(abschnitt[fremd][t232])
                .arg(mathe)));
    }
    zeile(abschnitt[s][t231], deutsch, {{"VorherAbgeschl", "+"}, {"NotenKrz", "3"}, {"Lernentw", "Epoche"}});
    TGruppenFachKopierer kop(&conn());
    EXPECT_EQ(kop.FaecherKopieren(info(s, t231), info(s, t232), false, false, true, true, false), 1);
    if (!isMariaDb()) {
        ASSERT_TRUE(conn().execute(QStringLiteral("drop trigger anderer_client")));
    }
    EXPECT_EQ(feld(abschnitt[s][t232], deutsch, "Lernentw").toString(), QStringLiteral("Epoche"));
    // The other student's section must not have received the remark, which would happen if the
    // copier looked for its row by the highest ID.
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Lernentw is not null and "
                              "Abschnitt_ID=?"),
               {abschnitt[fremd][t232]}),
        0);
}

// Subjects from an earlier term over the selection: only students with grade-data right, and in
// the first section of the year neither a repeating student nor an uncounted source section.
TEST_P(FaecherKopierenTest, SubjectsFromAnEarlierTermOverTheSelection)
{
    struct Fall
    {
        const char *name;
        // Wiederholung is written to the target section in t241 and SemesterWertung to the source
        // section in t232, each as "+" or "-".
        const char *wiederholung, *semesterWertung;
        bool erlaubt;
        int zeilen; // rows in the target afterwards
    };
    // Each of the last three cases differs from the first in exactly one value, so a target that
    // stays empty can be put down to that value alone.
    const Fall faelle[] = {
        {"Normal", "-", "+", true, 2},
        {"Wiederholer", "+", "+", true, 0},
        {"NichtGewertet", "-", "-", true, 0},
        {"OhneRecht", "-", "+", false, 0},
    };
    QList<qint64> alle, erlaubt;
    // Holds pointers into faelle, which is possible because the array lives until the end of the
    // test and the loop below runs over references, not copies.
    QMap<qint64, const Fall *> fallVon;
    for (const Fall &f : faelle) {
        const int s = schueler(QString::fromLatin1(f.name), t241, QStringLiteral("07"));
        abschnitt[s][t232] = section(s, t232);
        ASSERT_TRUE(
            conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set Wiederholung=? where ID=?"),
                           {QString::fromLatin1(f.wiederholung), abschnitt[s][t241]}));
        ASSERT_TRUE(conn().execute(
            QStringLiteral("update SchuelerLernabschnittsdaten set SemesterWertung=? where ID=?"),
            {QString::fromLatin1(f.semesterWertung), abschnitt[s][t232]}));
        zeile(abschnitt[s][t232], deutsch);
        zeile(abschnitt[s][t232], mathe);
        alle << s;
        if (f.erlaubt)
            erlaubt << s;
        fallVon.insert(s, &f);
    }
    const groups::TGruppenOperation *op =
        groups::GruppenOperation(groups::TGruppenAktionsArt::gaFaecherAusAbschnittHolen);
    ASSERT_NE(op, nullptr);
    // Builds a new TGruppenLauf for every call, so the findings of one run cannot mix with those
    // of the next. The call's own term, t241, is the target; the source term comes from the
    // options.
    const auto lauf = [&](const QVariantMap &optionen, QStringList *befunde = nullptr) {
        groups::TGruppenLauf l(conn());
        // The selection and the following list contain all students, and only the last list leaves
        // out the one without the right. That he gets no rows must therefore come from that last
        // list.
        groups::TGruppenAufruf a{l, alle, alle, erlaubt, t241, optionen};
        const groups::TLaufErgebnis e = (*op)(a);
        if (befunde)
            *befunde = l.befunde();
        return e;
    };
    // refused before anything is written
    QStringList befunde;
    lauf({{QStringLiteral("quelle"), t241}}, &befunde);
    EXPECT_EQ(
        befunde,
        QStringList{QStringLiteral(
            "Der zu übernehmende Abschnitt ist identisch mit dem derzeit für die Schule eingestellten")});
    lauf({{QStringLiteral("quelle"), t232},
          {QStringLiteral("FaecherKopieren"), false},
          {QStringLiteral("KurseKopieren"), false}},
         &befunde);
    EXPECT_EQ(befunde, QStringList{QStringLiteral("Es gibt nichts zu übernehmen")});
    for (qint64 s : alle)
        EXPECT_EQ(zeilenIn(abschnitt[int(s)][t241]), 0);

    // Neither copy option is given this time, yet the first student receives both rows, so a
    // missing FaecherKopieren option counts as switched on.
    const groups::TLaufErgebnis e = lauf({{QStringLiteral("quelle"), t232}});
    // Students passed over because of a rule are not reported as errors.
    EXPECT_TRUE(e.fehler.isEmpty());
    for (qint64 s : alle)
        EXPECT_EQ(zeilenIn(abschnitt[int(s)][t241]), fallVon.value(s)->zeilen) << fallVon.value(s)->name;
}

// The term change copies through this copy once group processing is linked.
TEST_P(FaecherKopierenTest, InstalledAsTheTermChangeCopy)
{
    // The cast looks at the real type behind the factory's pointer, so the test passes only if the
    // factory produces this copier or a class derived from it. Nothing is copied.
    EXPECT_NE(dynamic_cast<TGruppenFachKopierer *>(FachKopiererErzeugen(&conn()).get()), nullptr);
}

// The change into the next school year continues the student's course through this copy.
TEST_P(FaecherKopierenTest, TermChangeContinuesCourses)
{
    // The class the student moves into, at level 07. It must exist before the section is built,
    // because its ID is entered there as the follow-up class.
    const int k7 = fx().klasse(t241, {QStringLiteral("7a"), jg.value("07")});
    ASSERT_TRUE(conn().execute(QStringLiteral("update Klassen set FKlasse='7a' where ID=?"), {klasse232}));
    fx().klasse(t241, {QStringLiteral("6a"), jg.value("06")});
    const int k =
        kurs(t232, QStringLiteral("M_2023_2"), QStringLiteral("K"), mathe, {{"Jahrgang_ID", jg.value("06")}});
    const int s = fx().schueler(QStringLiteral("Wechsel"), t232, QStringLiteral("6a"), jg.value("06"));
    // The section is described by hand because the promotion mark and the follow-up class have to
    // be set; they lead the student from 06 to 07 and with him the course.
    termfix::Builder::SectionDef def{s, t232};
    def.klassenId = klasse232;
    def.jahrgangId = jg.value("06");
    def.versetzungKrz = QStringLiteral("V");
    def.folgeklasseId = k7;
    const int alt = fx().section(def);
    zeile(alt, mathe, {{"Kurs_ID", k}, {"Kursart", "GKS"}});
    zeile(alt, deutsch);
    TTessilVersetzer v(&conn());
    // Both options must be set before NeueAbschnitteAnlegen(), which creates the section in the
    // new term and copies into it in the same call.
    v.FaecherKopieren = true;
    v.KurseKopieren = true;
    ASSERT_TRUE(v.NeueAbschnitteAnlegen()) << v.MessageText().toStdString();
    db::ResultSet rs;
    // Joining Kurse through L.Kurs_ID leaves out rows without a course, so just the mathe row is
    // returned here. The count at the end covers deutsch as well and gives 2.
    ASSERT_TRUE(conn().select(
        QStringLiteral("select K.KurzBez, J.InternKrz from SchuelerLeistungsdaten L, "
                       "SchuelerLernabschnittsdaten A, Kurse K, EigeneSchule_Jahrgaenge J where "
                       "A.Schueler_ID=? and A.Schuljahresabschnitts_ID=? and L.Abschnitt_ID=A.ID "
                       "and K.ID=L.Kurs_ID and J.ID=K.Jahrgang_ID"),
        rs, {s, t241}));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(0).toString(), QStringLiteral("M_2024_1"));
    EXPECT_EQ(rs.rows.at(0).at(1).toString(), QStringLiteral("07"));
    EXPECT_EQ(anzahl(QStringLiteral(
                         "select count(*) from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A "
                         "where A.Schueler_ID=? and A.Schuljahresabschnitts_ID=? and L.Abschnitt_ID=A.ID"),
                     {s, t241}),
              2);
}

// Value-parameterised tests do not run until they are instantiated; this runs each one once per
// database and adds the backend to its name.
INSTANTIATE_TEST_SUITE_P(Datenbanken, FaecherKopierenTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
