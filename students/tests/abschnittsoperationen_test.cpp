// Rows below the sections: the row of further remarks for the current term, the tick-box phrases
// of a section and the removal of a user's grade projections.

#include "students/tests/abschnittfixture.h"

using abschnittfix::StudentDetailTest;

namespace {

// Adds builders for phrases and grade rows to the shared student fixture. They return the
// generated keys, by which the tests find their rows again.
class AbschnittsOperationen : public StudentDetailTest
{
protected:
    void SetUp() override
    {
        StudentDetailTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp leaves just that function. Without this
        // check the delete below would run although the base did not finish setting up the
        // database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from K_Ankreuzfloskeln")));
    }

    // The parameters are the columns by which phrases are chosen. FachSortierung and the text stay
    // fixed, and Sortierung rises with each call.
    int floskel(const QString &jahrgang, const QVariant &gliederung, const QString &aktiv, int istAsv,
                int abschnitt, const QVariant &fachId)
    {
        return fx->insert(QStringLiteral("K_Ankreuzfloskeln"),
                          {"Jahrgang", "Gliederung", "Aktiv", "IstASV", "Abschnitt", "Fach_ID",
                           "FachSortierung", "Sortierung", "FloskelText"},
                          {jahrgang, gliederung, aktiv, istAsv, abschnitt, fachId, 1, ++m_sort, "Text"});
    }
    // user goes into Hochrechnung: 0 marks a real grade, another number the user whose projection
    // wrote it. status is "I" for a row the projection inserted, "E" for one whose grade it filled
    // in, and NULL for a real row.
    int grade(int abschnittId, int fachId, const QString &noten, int user, const QVariant &status)
    {
        return fx->insert(QStringLiteral("SchuelerLeistungsdaten"),
                          {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Hochrechnung", "HochrechnungStatus"},
                          {abschnittId, fachId, noten, user, status});
    }
    // Hands back the value as a QVariant, so that a NULL grade can be told from a text.
    QVariant row(const QString &sql, const QVariantList &params) { return conn().scalar(sql, params); }

    int m_sort = 0;
};

TEST_P(AbschnittsOperationen, TickBoxPhrasesOfGradeLevelTermAndGradedSubjects)
{
    const int s = neuerSchueler(QStringLiteral("Floskel"), klasse07, QStringLiteral("07a"), jg.value("07"));
    const int a = abschnittAnlegen(s, sja[2], klasse07, jg.value("07"));
    // The grade in D makes D a graded subject of the section. M gets none, so a phrase of M must
    // stay out.
    note(a, fachD, QStringLiteral("2"));
    const QVariant keins;
    QList<int> erwartet;
    // Most of the following rows differ from this one in a single column, so a phrase taken
    // wrongly points to the condition that failed. The keys of the two phrases that fit are
    // collected in erwartet.
    erwartet << floskel("07", keins, "+", 0, 0, fachD);       // graded subject, both terms
    floskel("07", QStringLiteral("XY"), "+", 0, 0, fachD);    // other branch
    floskel("07", keins, "-", 0, 0, fachD);                   // no longer active
    floskel("07", keins, "+", 1, 0, fachD);                   // subject phrase of the ASV kind
    floskel("07", keins, "+", 0, 2, fachD);                   // other term of the year
    floskel("07", keins, "+", 0, 1, fachM);                   // subject not graded in the section
    erwartet << floskel("07", keins, "+", 1, 1, keins);       // general: the ASV kind does not matter
    const int sechs = floskel("06", keins, "+", 0, 0, keins); // other grade level
    floskel("E2", keins, "+", 0, 0, keins);

    // The result is the number of rows added, not the number of phrases that fit. The same call
    // further down thus returns 0.
    EXPECT_EQ(schueler->AnkreuzfloskelnHolen(s, sja[2]), 2) << schueler->LastMessage().toStdString();
    // The added rows must belong to the section and start with no level ticked, which the first
    // and the fifth column stand for.
    for (int id : erwartet)
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerAnkreuzfloskeln where Abschnitt_ID=? and "
                                      "Floskel_ID=? and Stufe1='-' and Stufe5='-'"),
                       {a, id}),
                  1)
            << id;
    // A second run finds nothing new; the card's choice of another grade level adds that level's.
    EXPECT_EQ(schueler->AnkreuzfloskelnHolen(s, sja[2]), 0);
    // The third argument takes the place of the section's own level 07. Rows fetched before are
    // kept, so the total below is 2 + 1 = 3.
    EXPECT_EQ(schueler->AnkreuzfloskelnHolen(s, sja[2], QStringLiteral("06")), 1);
    EXPECT_EQ(
        zahl(QStringLiteral("select count(*) from SchuelerAnkreuzfloskeln where Floskel_ID=?"), {sechs}), 1);
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerAnkreuzfloskeln")), 3);
    // No section in the term: nothing.
    EXPECT_EQ(schueler->AnkreuzfloskelnHolen(s, sja[0]), 0);
}

TEST_P(AbschnittsOperationen, GradeLevelE3TakesThePhrasesOfE2)
{
    // The level is created here and the section has no class, so the level must come from the
    // section's Jahrgang_ID.
    const int e3 = fx->insert(QStringLiteral("EigeneSchule_Jahrgaenge"),
                              {"InternKrz", "ASDJahrgang", "Sichtbar"}, {"E3", "E3", "+"});
    const int s = neuerSchueler(QStringLiteral("Dritte"), 0, QString(), e3);
    const int a = abschnittAnlegen(s, sja[2], 0, e3);
    // Both levels have a phrase, and one row must result. Its Floskel_ID shows that it is the one
    // of E2 and that the phrase stored under E3 is not taken.
    const int e2 = floskel("E2", {}, "+", 0, 0, {});
    floskel("E3", {}, "+", 0, 0, {});
    EXPECT_EQ(schueler->AnkreuzfloskelnHolen(s, sja[2]), 1);
    EXPECT_EQ(
        zahl(QStringLiteral("select Floskel_ID from SchuelerAnkreuzfloskeln where Abschnitt_ID=?"), {a}), e2);
}

TEST_P(AbschnittsOperationen, RemovingPhrasesAllOrOnlyInactive)
{
    // bleiben counts the rows left in the section of the named term, without the two of the older
    // section.
    struct Fall
    {
        const char *was;
        bool alle;
        int bleiben;
    };
    const Fall faelle[] = {{"only the inactive ones", false, 1}, {"all", true, 0}};
    const int s = neuerSchueler(QStringLiteral("Weg"), klasse07, QStringLiteral("07a"), jg.value("07"));
    const int a = abschnittAnlegen(s, sja[2], klasse07, jg.value("07"));
    const int alt = abschnittAnlegen(s, sja[1], klasse07, jg.value("07"));
    const int aktiv = floskel("07", {}, "+", 0, 0, {}), inaktiv = floskel("07", {}, "-", 0, 0, {});
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        // The rows are made anew for each case, because the case before has removed some of them.
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerAnkreuzfloskeln")));
        for (int abschnitt : {a, alt})
            for (int id : {aktiv, inaktiv})
                fx->insert(QStringLiteral("SchuelerAnkreuzfloskeln"), {"Abschnitt_ID", "Floskel_ID"},
                           {abschnitt, id});
        // Only the section of the term named; the older one keeps its two.
        EXPECT_TRUE(schueler->AnkreuzfloskelnLoeschen(s, sja[2], f.alle));
        // The older section adds its two rows to both totals: 1 + 2 = 3 after removing the
        // inactive phrase and 0 + 2 = 2 after removing all.
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerAnkreuzfloskeln")), f.bleiben + 2);
        // The total alone would also be right if the wrong phrase had gone. This makes sure that
        // the active one is the one left.
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerAnkreuzfloskeln where Abschnitt_ID=? and "
                                      "Floskel_ID=?"),
                       {a, aktiv}),
                  f.alle ? 0 : 1);
    }
}

TEST_P(AbschnittsOperationen, RemarkRowsForCurrentMainSectionsOfActiveStudents)
{
    struct Fall
    {
        const char *name;
        int status;
        const char *gesperrt;
        const char *geloescht;
        int term;      // index into the terms
        int wechselNr; // 1: the part before a class change
        bool hatZeile; // a remark row exists already
        int erwartet;  // remark rows of the section afterwards
    };
    // Each case that ends with 0 breaks one condition: locked, deleted, status 8, a section of
    // another term, or a part before a class change. Status 2 and status 6 both get their row.
    const Fall faelle[] = {
        {"Aktiv", 2, "-", "-", 2, 0, false, 1},    {"Extern", 6, "-", "-", 2, 0, false, 1},
        {"Gesperrt", 2, "+", "-", 2, 0, false, 0}, {"Geloescht", 2, "-", "+", 2, 0, false, 0},
        {"Abgang", 8, "-", "-", 2, 0, false, 0},   {"Vorjahr", 2, "-", "-", 1, 0, false, 0},
        {"Wechsel", 2, "-", "-", 2, 1, false, 0},  {"Schon", 2, "-", "-", 2, 0, true, 1},
    };
    // Holds the sections in the order of faelle, so that the same index finds the expected number
    // later.
    QList<int> abschnitte;
    for (const Fall &f : faelle) {
        const int s = fx->schueler(QString::fromLatin1(f.name), sja[2], QStringLiteral("07a"), jg.value("07"),
                                   f.status);
        ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Gesperrt=?, Geloescht=? where ID=?"),
                                   {f.gesperrt, f.geloescht, s}));
        // The student's current term is sja[2] in each case. For "Vorjahr" only the section lies
        // in sja[1].
        const int a = abschnittAnlegen(s, sja[f.term], klasse07, jg.value("07"), f.wechselNr);
        if (f.hatZeile)
            fx->insert(QStringLiteral("SchuelerLD_PSFachBem"), {"Abschnitt_ID"}, {a});
        abschnitte << a;
    }
    // The second run must leave the numbers as they are. A row made by the first run then counts
    // as existing, like the one "Schon" had from the start.
    for (int lauf = 0; lauf < 2; ++lauf) {
        schueler->AbschnittsBemerkungenAnlegen();
        for (int i = 0; i < abschnitte.size(); ++i)
            EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLD_PSFachBem where Abschnitt_ID=?"),
                           {abschnitte[i]}),
                      faelle[i].erwartet)
                << faelle[i].name << " run " << lauf;
    }
}

TEST_P(AbschnittsOperationen, RemovingProjectionsOfUserAndStudent)
{
    struct Fall
    {
        const char *was;
        int schueler; // 0: all, 1: the first student
        int user;
        bool ersterWeg, zweiterWeg; // projections of user 7 removed
    };
    // Real grade rows carry 0 in Hochrechnung, so a removal that took user 0 literally would hit
    // them. That call must succeed and change nothing.
    const Fall faelle[] = {
        {"user 0 changes nothing", 1, 0, false, false},
        {"one student", 1, 7, true, false},
        {"all students", 0, 7, true, true},
    };
    const int fachE = fach(QStringLiteral("E"), 30, 130);
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        // The tables are emptied from the grade rows up to the students, so no row loses its
        // parent while it still exists. Each case then builds both students anew.
        for (const char *t : {"SchuelerLeistungsdaten", "SchuelerLernabschnittsdaten", "Schueler"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QLatin1String(t))));
        // Keys of one student's rows: the real section, the projection of user 7 and that of user
        // 8, then three grade rows of the real section. Of these, gleich still has the projected
        // grade, geaendert was changed by a teacher, and eingefuegt exists only through the
        // projection.
        struct Daten
        {
            int s, real, proj, fremd, gleich, geaendert, eingefuegt;
        };
        QList<Daten> d;
        for (const char *name : {"Eins", "Zwei"}) {
            Daten x{};
            x.s = fx->schueler(QString::fromLatin1(name), sja[2], QStringLiteral("07a"), jg.value("07"));
            x.real = abschnittAnlegen(x.s, sja[2], klasse07, jg.value("07"));
            x.proj = abschnittAnlegen(x.s, sja[2], klasse07, jg.value("07"));
            x.fremd = abschnittAnlegen(x.s, sja[2], klasse07, jg.value("07"));
            EXPECT_TRUE(
                conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set Hochrechnung=? where "
                                              "ID=?"),
                               {7, x.proj}));
            EXPECT_TRUE(
                conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set Hochrechnung=? where "
                                              "ID=?"),
                               {8, x.fremd}));
            // The projection turned "?" into "4" in both real rows; a teacher then gave "2" in M,
            // which made that row real again (the grade row's own post).
            x.gleich = grade(x.real, fachD, QStringLiteral("4"), 7, QStringLiteral("E"));
            x.geaendert = grade(x.real, fachM, QStringLiteral("2"), 0, QVariant());
            // Status "I" in a real section means that the whole row is to go, whereas the "E" row
            // stays and loses its grade.
            x.eingefuegt = grade(x.real, fachE, QStringLiteral("3"), 7, QStringLiteral("I"));
            grade(x.proj, fachD, QStringLiteral("4"), 7, QStringLiteral("I"));
            grade(x.proj, fachM, QStringLiteral("4"), 7, QStringLiteral("I"));
            grade(x.fremd, fachD, QStringLiteral("1"), 8, QStringLiteral("I"));
            d << x;
        }
        schuelerZeigen(d[0].s);
        // A student of 0 asks for the projections of all students. The first student is shown in
        // both situations, so the call must go by its argument and not by the student shown.
        ASSERT_TRUE(schueler->HochrechnungenLoeschen(f.schueler ? d[0].s : 0, f.user))
            << schueler->LastMessage().toStdString();
        for (int i = 0; i < 2; ++i) {
            const Daten &x = d[i];
            // Tells whether this student's projection should be gone, and so decides the numbers
            // expected below.
            const bool weg = i == 0 ? f.ersterWeg : f.zweiterWeg;
            SCOPED_TRACE(i);
            EXPECT_EQ(
                zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where ID=?"), {x.proj}),
                weg ? 0 : 1);
            EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?"),
                           {x.proj}),
                      weg ? 0 : 2);
            EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=?"),
                           {x.eingefuegt}),
                      weg ? 0 : 1);
            // The other user's projection stays.
            EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?"),
                           {x.fremd}),
                      1);
            // A missing row would give a null as well. The count of real rows at the end of the
            // loop rules that out, because it must find gleich itself.
            const QVariant gleich =
                row(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten where ID=?"), {x.gleich});
            EXPECT_EQ(gleich.isNull(), weg) << gleich.toString().toStdString();
            EXPECT_EQ(
                row(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten where ID=?"), {x.geaendert})
                    .toString(),
                QStringLiteral("2"));
            // After the removal both rows are real: 0 in Hochrechnung and no status. Before it
            // only geaendert is, which gives the 1.
            EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID in (?,?) and "
                                          "Hochrechnung=0 and HochrechnungStatus is null"),
                           {x.gleich, x.geaendert}),
                      weg ? 2 : 1);
        }
    }
}

TEST_P(AbschnittsOperationen, ProjectionRemovalThatFailsChangesNothing)
{
    const int s = neuerSchueler(QStringLiteral("Fehl"), klasse07, QStringLiteral("07a"), jg.value("07"));
    const int real = abschnittAnlegen(s, sja[2], klasse07, jg.value("07"));
    const int proj = abschnittAnlegen(s, sja[2], klasse07, jg.value("07"));
    ASSERT_TRUE(conn().execute(
        QStringLiteral("update SchuelerLernabschnittsdaten set Hochrechnung=7 where ID=?"), {proj}));
    // Together with the two rows below there are three grade rows of user 7, and the count after
    // the failed removal must find them again.
    const int e = grade(real, fachD, QStringLiteral("4"), 7, QStringLiteral("E"));
    grade(real, fachM, QStringLiteral("3"), 7, QStringLiteral("I"));
    grade(proj, fachD, QStringLiteral("4"), 7, QStringLiteral("I"));
    // The last statement, the removal of the projection section, fails.
    const bool sqlite = GetParam() == dbtest::Backend::SQLite;
    // The trigger lets the grade rows be changed and then refuses to delete the section, so the
    // work done before the failure has to be rolled back. The two databases need different syntax
    // to raise an error from a trigger.
    ASSERT_TRUE(conn().execute(
        sqlite
            ? QStringLiteral("create trigger SperreHochrechnung before delete on SchuelerLernabschnittsdaten "
                             "begin select raise(abort, 'gesperrt'); end")
            : QStringLiteral("create trigger SperreHochrechnung before delete on SchuelerLernabschnittsdaten "
                             "for each row signal sqlstate '45000' set message_text='gesperrt'")))
        << conn().lastErrorText().toStdString();
    // The result is kept and checked after the trigger is gone. A failed check thus cannot leave a
    // trigger behind that blocks later deletions from this table.
    const bool ok = schueler->HochrechnungenLoeschen(s, 7);
    ASSERT_TRUE(conn().execute(QStringLiteral("drop trigger SperreHochrechnung")));
    EXPECT_FALSE(ok);
    // A transaction left open would pull the statements of later code into it, so the failing call
    // must have ended it.
    EXPECT_FALSE(conn().inTransaction());
    // The count covers the rows to be deleted, and the grade "4" below covers the row that would
    // have been emptied. Both must be as before.
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Hochrechnung=7")), 3);
    EXPECT_EQ(row(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten where ID=?"), {e}).toString(),
              QStringLiteral("4"));
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Hochrechnung=7")),
              1);
}

// Binds the suite to both backends, which matters most for the rollback test with its two kinds of
// trigger.
INSTANTIATE_TEST_SUITE_P(Backends, AbschnittsOperationen,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
