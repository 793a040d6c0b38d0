// Grades of a section: what a grade row gets before it is stored, the warning from a failing
// grade of the previous term, the sort number by school level, course memberships and partial
// grades that go with a changed or deleted row, the lock and the grade right; the remark row.

#include "core/db/field.h"
#include "core/tableobjects/katalogklassen.h"
#include "students/tests/abschnittfixture.h"

using abschnittfix::StudentDetailTest;

namespace {

// Column names in these tests are plain char literals, so they are converted from Latin-1 here
// once instead of at each access.
db::Field *F(db::Dataset *d, const char *name)
{
    return d->fieldByName(QString::fromLatin1(name));
}

} // namespace

// Grade rows are changed through the dataset of the leistung object, as a grid would do, and the
// result is then read back from the table with SQL. That split matters: a value seen in the
// dataset could still be an unsaved one. Rows inserted past the dataset, with note() or
// fx->insert(), need a Reset() and a new Lese_Daten() when the section was loaded before they
// existed.
class LeistungTest : public StudentDetailTest
{
protected:
    // The subject catalogue has to be open and registered before a test appends a grade, because
    // the rows refer to subjects by Fach_ID.
    void SetUp() override
    {
        StudentDetailTest::SetUp();
        // A skip or a fatal failure inside the base SetUp leaves only that function, so it has to
        // be asked for here. Otherwise the query below would be built on a connection that may not
        // exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        faecherQuery = std::make_unique<db::Query>(&conn());
        faecherQuery->setSql(QStringLiteral("select * from EigeneSchule_Faecher"));
        faecher = std::make_unique<TBasisObjekt>(faecherQuery.get());
        ASSERT_TRUE(faecherQuery->open());
        // The registry gets a raw pointer while the fixture keeps ownership, so the entry must be
        // taken back before faecher is destroyed.
        KatalogObjektSetzen(QStringLiteral("FachObjekt"), faecher.get());
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: first the registry lets go of the pointer, then the
        // object goes, then the query it was built on. GoogleTest also runs TearDown after a
        // skipped SetUp; the two pointers are then still null and resetting them does nothing.
        KatalogObjektSetzen(QStringLiteral("FachObjekt"), nullptr);
        faecher.reset();
        faecherQuery.reset();
        StudentDetailTest::TearDown();
    }

    // A student in the class with a main section of the term, the section selected and its
    // grades loaded.
    int schuelerMitAbschnitt(const QString &name, int sjaIndex,
                             const QString &jahrgang = QStringLiteral("07"))
    {
        // The year text is a key into jg and goes into both the student and the section, so the
        // two agree. The class stays 07a even for a year such as Q1.
        const int sid = neuerSchueler(name, klasse07, "07a", jg.value(jahrgang));
        const int a = abschnittAnlegen(sid, sja[sjaIndex], klasse07, jg.value(jahrgang));
        abschnitt->Lese_Daten(sid, a);
        leistung->Lese_Daten(a);
        // The result is the section's ID, not the student's. A test that needs the student reads
        // Schueler_ID from the section dataset.
        return a;
    }
    db::Dataset *noten() { return leistung->Datenquelle(); }
    QVariant spalte(int leistungId, const char *name)
    {
        // A placeholder can bind a value but not a column name, so the name is put into the SQL
        // text. It must therefore be a literal from the test.
        return conn().scalar(
            QStringLiteral("select %1 from SchuelerLeistungsdaten where ID=?").arg(QString::fromLatin1(name)),
            {leistungId});
    }
    // Appends a grade row of the subject, lets the test fill it, posts it and returns its ID.
    template <class Fill> int neueNote(int fachId, Fill fill)
    {
        // EXPECT is used instead of ASSERT because the fatal macros need a function that returns
        // void. After a failed append or post the helper runs on, and the ID it returns is then
        // not that of a new row.
        EXPECT_TRUE(noten()->append()) << noten()->lastError().toStdString();
        F(noten(), "Fach_ID")->setValue(fachId);
        // The callback runs between append and post, so it can check the defaults the append has
        // set, overwrite the subject, or change field properties before the row is stored.
        fill(noten());
        EXPECT_TRUE(noten()->post()) << noten()->lastError().toStdString();
        // The newest row is found as the highest ID of the subject over all sections, not just the
        // loaded one. This works because the tests insert one row at a time and read the ID
        // straight after the post.
        return conn()
            .scalar(QStringLiteral("select max(ID) from SchuelerLeistungsdaten where Fach_ID=?"), {fachId})
            .toInt();
    }

    // Declared before faecher so that it outlives it: members are destroyed in reverse order, and
    // faecher was built on this query.
    std::unique_ptr<db::Query> faecherQuery;
    std::unique_ptr<TBasisObjekt> faecher;
};

// Posting a row derives two columns from Kursart. AK3 gives Abitur subject 3 and general kind GK,
// LK1 gives 1 and LK, while ZK gives no Abitur subject and is its own general kind.
TEST_P(LeistungTest, CourseKindGivesAbiturSubjectAndGeneralKind)
{
    struct Fall
    {
        const char *kursart;
        bool abiFachNurLesen;
        // Abitur subject entered before the post; an empty text means the field is not touched. In
        // the GKM case a 3 is entered and has to be gone afterwards, so the derivation also clears
        // a value that no longer fits.
        const char *abiFachVorher;
        // Expected column values after the post. An invalid QVariant stands for an empty column.
        QVariant kursartDanach, abiFach, allg;
    };
    const Fall faelle[] = {
        {"AK3", false, "", "AK3", "3", "GK"},
        {"LK1", false, "", "LK1", "1", "LK"},
        {"GKM", false, "3", "GKM", QVariant(), "GK"},
        {"ZK", false, "", "ZK", QVariant(), "ZK"},
        // Without a kind there is no Abitur subject: the kind is stored empty.
        {"", false, "", QVariant(), QVariant(), QVariant()},
        // With the Abitur subject read-only in the grid nothing is derived.
        {"LK1", true, "2", QVariant(), "2", QVariant()},
    };
    // One section serves all cases, so their rows pile up in it. They stay apart because each case
    // checks just the ID that its own neueNote call returned.
    const int a = schuelerMitAbschnitt(QStringLiteral("Kursart"), 2, QStringLiteral("Q1"));
    Q_UNUSED(a);
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.kursart) + (f.abiFachNurLesen ? " read-only" : ""));
        F(noten(), "AbiFach")->setReadOnly(false);
        const int id = neueNote(fachD, [&](db::Dataset *d) {
            F(d, "Kursart")->setValue(QString::fromLatin1(f.kursart));
            if (*f.abiFachVorher)
                F(d, "AbiFach")->setValue(QString::fromLatin1(f.abiFachVorher));
            // The lock on the field comes last, after its value is written and before the post,
            // since the post is what looks at it. With LK1 and a 2 already entered, the 2 stays
            // and KursartAllg remains empty.
            F(d, "AbiFach")->setReadOnly(f.abiFachNurLesen);
        });
        // The property belongs to the dataset's field and not to the row, so it would carry over
        // into the next case.
        F(noten(), "AbiFach")->setReadOnly(false);
        // Both sides are compared as text, which makes SQL NULL and an empty string equal. A test
        // that must tell them apart has to use isNull().
        EXPECT_EQ(spalte(id, "AbiFach").toString(), f.abiFach.toString());
        EXPECT_EQ(spalte(id, "KursartAllg").toString(), f.allg.toString());
        // The read-only case gives no expected Kursart, so there is nothing to compare.
        if (!f.abiFachNurLesen) {
            EXPECT_EQ(spalte(id, "Kursart").toString(), f.kursartDanach.toString());
        }
    }
}

// The checks inside the callback see what append alone has filled in; those after it see what the
// post made of the row.
TEST_P(LeistungTest, NewRowDefaultsAbsenceHoursAndEmptyGrade)
{
    const int a = schuelerMitAbschnitt(QStringLiteral("Fehl"), 2);
    const int id = neueNote(fachD, [a](db::Dataset *d) {
        EXPECT_EQ(F(d, "Warnung")->asString(), QStringLiteral("-"));
        EXPECT_EQ(F(d, "VorherAbgeschl")->asString(), QStringLiteral("-"));
        EXPECT_EQ(F(d, "Abschnitt_ID")->asInteger(), a);
        // Four hours in total with six unexcused cannot be right, so the post raises the total to
        // the unexcused number: FehlStd is stored as 6.
        F(d, "FehlStd")->setValue(4);
        F(d, "uFehlStd")->setValue(6);
        // An empty grade text has to reach the table as NULL, which is why isNull() is asked below
        // rather than comparing text.
        F(d, "NotenKrz")->setValue(QString());
    });
    EXPECT_EQ(spalte(id, "Abschnitt_ID").toInt(), a);
    EXPECT_EQ(spalte(id, "FehlStd").toInt(), 6);
    EXPECT_EQ(spalte(id, "Hochrechnung").toInt(), 0);
    EXPECT_TRUE(spalte(id, "NotenKrz").isNull());
    EXPECT_TRUE(schueler->BearbAkt);
}

TEST_P(LeistungTest, RowInAProjectionSectionBelongsToThatProjection)
{
    const int sid = neuerSchueler(QStringLiteral("Hochrechnung"), klasse07, "07a", jg.value("07"));
    const int a = abschnittAnlegen(sid, sja[2], klasse07, jg.value("07"));
    // The section is marked before it is loaded, so that the loaded section already carries the
    // 17.
    ASSERT_TRUE(conn().execute(
        QStringLiteral("update SchuelerLernabschnittsdaten set Hochrechnung=17 where ID=?"), {a}));
    DM2->LernAbschnittSQL(17);
    abschnitt->Lese_Daten(sid, a);
    leistung->Lese_Daten(a);
    // The callback sets nothing, so the 17 in the new row can come only from the section. In a
    // normal section the same column is stored as 0.
    const int id = neueNote(fachD, [](db::Dataset *) {});
    EXPECT_EQ(spalte(id, "Hochrechnung").toInt(), 17);
}

// A grade typed into a row the projection filled is real: removing the projection keeps it.
TEST_P(LeistungTest, GradeTypedIntoAProjectedRowOutlivesTheProjection)
{
    // Both cases start from a projected grade 4 and differ only in the column that is edited.
    struct Fall
    {
        const char *was;
        const char *neueNote; // nullptr: another column changed
        bool bleibt;
    };
    const Fall faelle[] = {{"grade typed", "2", true}, {"other column", nullptr, false}};
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const int a = schuelerMitAbschnitt(QStringLiteral("Projiziert%1").arg(++n), 2);
        const int id = note(a, fachD, QStringLiteral("4"));
        // The projection marks are written past the dataset, and the section was loaded before the
        // row existed. Without the Reset and reload below, locate could miss the row or the edit
        // could work on old values.
        ASSERT_TRUE(conn().execute(QStringLiteral("update SchuelerLeistungsdaten set Hochrechnung=17, "
                                                  "HochrechnungStatus='E' where ID=?"),
                                   {id}));
        leistung->Reset();
        leistung->Lese_Daten(a);
        ASSERT_TRUE(noten()->locate(QStringLiteral("ID"), id));
        ASSERT_TRUE(noten()->edit());
        if (f.neueNote)
            F(noten(), "NotenKrz")->setValue(QString::fromLatin1(f.neueNote));
        else
            F(noten(), "FehlStd")->setValue(2);
        ASSERT_TRUE(noten()->post()) << noten()->lastError().toStdString();
        // Removes projection 17. The typed 2 must survive it, while the 4 in the row where only
        // FehlStd changed must be gone and reads as empty text.
        ASSERT_TRUE(schueler->HochrechnungenLoeschen(0, 17)) << schueler->LastMessage().toStdString();
        EXPECT_EQ(spalte(id, "NotenKrz").toString(), QString::fromLatin1(f.bleibt ? f.neueNote : ""));
        EXPECT_EQ(spalte(id, "Hochrechnung").toInt(), 0);
        EXPECT_TRUE(spalte(id, "HochrechnungStatus").isNull());
    }
}

// The existing grade and the new row share subject and section, and just the section's term
// varies. Index 1 of sja is the previous term and 2 the current one. A 5- counts as failing like a
// 6, a 4 does not, and a 5- in the current term gives no warning.
TEST_P(LeistungTest, WarningOnlyFromAFailingGradeOfThePreviousTerm)
{
    struct Fall
    {
        const char *was;
        int term;
        const char *vorhandeneNote;
        bool warnung;
    };
    const Fall faelle[] = {{"previous term, 5-", 1, "5-", true},
                           {"previous term, 6", 1, "6", true},
                           {"previous term, 4", 1, "4", false},
                           {"current term, 5-", 2, "5-", false}};
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const int a = schuelerMitAbschnitt(QStringLiteral("Warn%1").arg(++n), f.term);
        // The report date has to be in the section before the new row is appended, because a
        // warning takes it over as its Warndatum. Without a warning that column stays NULL.
        ASSERT_TRUE(
            conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set ZeugnisDatum=? where ID=?"),
                           {QDate(2024, 1, 26), a}));
        note(a, fachD, QString::fromLatin1(f.vorhandeneNote));
        // schuelerMitAbschnitt has already loaded this section without the grade just inserted, so
        // it is read again before the new row is made.
        leistung->Reset();
        leistung->Lese_Daten(a);
        const int id = neueNote(fachD, [](db::Dataset *) {});
        EXPECT_EQ(spalte(id, "Warnung").toString(), QString::fromLatin1(f.warnung ? "+" : "-"));
        if (f.warnung)
            EXPECT_EQ(spalte(id, "Warndatum").toDate(), QDate(2024, 1, 26));
        else
            EXPECT_TRUE(spalte(id, "Warndatum").isNull());
    }
}

// The same subject gets sort number 20 in year 07 and 120 in Q1, so the number depends on the
// student's year and not on the subject alone.
TEST_P(LeistungTest, SortNumberFollowsTheSchoolLevel)
{
    struct Fall
    {
        const char *jahrgang;
        int sortierung;
    };
    const Fall faelle[] = {{"07", 20}, {"Q1", 120}};
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.jahrgang);
        schuelerMitAbschnitt(QStringLiteral("Sort%1").arg(++n), 2, QString::fromLatin1(f.jahrgang));
        const int id = neueNote(fachM, [](db::Dataset *) {});
        EXPECT_EQ(spalte(id, "Sortierung").toInt(), f.sortierung);
        EXPECT_EQ(spalte(id, "AufZeugnis").toString(), QStringLiteral("+"));
    }
}

TEST_P(LeistungTest, ChangingTheCourseRemovesOnlyThisStudentsMembershipOfTheOldCourse)
{
    const int kursA =
        fx->insert(QStringLiteral("Kurse"), {"KurzBez", "Schuljahresabschnitts_ID"}, {"D-A", sja[2]});
    const int kursB =
        fx->insert(QStringLiteral("Kurse"), {"KurzBez", "Schuljahresabschnitts_ID"}, {"D-B", sja[2]});
    // This student needs no section or grade, just a membership in the old course that a delete
    // without a student condition would wrongly take along.
    const int andere = neuerSchueler(QStringLiteral("Andere"), klasse07, "07a", jg.value("07"));
    const int a = schuelerMitAbschnitt(QStringLiteral("Kurs"), 2);
    const int sid = F(abschnitt->Datenquelle(), "Schueler_ID")->asInteger();
    const int mitKurs = note(a, fachD, "3", kursA);
    const int ohneKurs = note(a, fachM, "3");
    // Course A starts with two members, which gives the counts below: 2 after the first change,
    // then 0 for this student and 1 for the other.
    for (int s : {sid, andere})
        fx->insert(QStringLiteral("Kurs_Schueler"), {"Kurs_ID", "Schueler_ID"}, {kursA, s});
    leistung->Reset();
    leistung->Lese_Daten(a);

    // A course on a row that had none removes nothing.
    ASSERT_TRUE(noten()->locate(QStringLiteral("ID"), ohneKurs));
    ASSERT_TRUE(noten()->edit());
    F(noten(), "Kurs_ID")->setValue(kursA);
    ASSERT_TRUE(noten()->post()) << noten()->lastError().toStdString();
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from Kurs_Schueler where Kurs_ID=?"), {kursA}), 2);

    // Moving the row from A to B ends this student's membership of A. This holds although the row
    // ohneKurs has pointed to A since the step above: other rows with the same course do not keep
    // the membership.
    ASSERT_TRUE(noten()->locate(QStringLiteral("ID"), mitKurs));
    ASSERT_TRUE(noten()->edit());
    F(noten(), "Kurs_ID")->setValue(kursB);
    ASSERT_TRUE(noten()->post()) << noten()->lastError().toStdString();
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from Kurs_Schueler where Kurs_ID=? and Schueler_ID=?"),
                   {kursA, sid}),
              0);
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from Kurs_Schueler where Kurs_ID=? and Schueler_ID=?"),
                   {kursA, andere}),
              1);
}

TEST_P(LeistungTest, PartialGradesGoWithTheirRowInEveryMode)
{
    // Automatic marks the program's own runs. The partial grades have to go in both modes, so
    // deleting them must not hang on a step that just interactive use passes through.
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "Automatic" : "interactive");
        const int a = schuelerMitAbschnitt(QStringLiteral("Teil%1").arg(automatic), 2);
        const int l = note(a, fachD, "2");
        // The second row has a partial grade as well and is not deleted, which shows that the
        // delete is limited to the Leistung_ID of the removed row.
        const int bleibt = note(a, fachM, "2");
        fx->insert(QStringLiteral("SchuelerEinzelleistungen"), {"Leistung_ID", "NotenKrz"}, {l, "2"});
        fx->insert(QStringLiteral("SchuelerEinzelleistungen"), {"Leistung_ID", "NotenKrz"}, {bleibt, "1"});
        leistung->Reset();
        leistung->Lese_Daten(a);
        ASSERT_TRUE(noten()->locate(QStringLiteral("ID"), l));
        schueler->Automatic = automatic;
        EXPECT_TRUE(noten()->remove()) << noten()->lastError().toStdString();
        // Switched back at once, because the flag sits on the shared student object and would also
        // apply to the next steps.
        schueler->Automatic = false;
        EXPECT_EQ(
            zahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen where Leistung_ID=?"), {l}),
            0);
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen where Leistung_ID=?"),
                       {bleibt}),
                  1);
    }
}

TEST_P(LeistungTest, SectionGradesAndTheirPartialGradesAreDeletedTogether)
{
    const int a = schuelerMitAbschnitt(QStringLiteral("Alle"), 2);
    // Loading the second student makes b the current section. The delete below still has to hit a,
    // so it must go by its argument and not by what is loaded.
    const int b = schuelerMitAbschnitt(QStringLiteral("Nicht"), 2);
    for (int s : {a, b})
        fx->insert(QStringLiteral("SchuelerEinzelleistungen"), {"Leistung_ID", "NotenKrz"},
                   {note(s, fachD, "2"), "2"});
    ASSERT_TRUE(leistung->AbschnittsLeistungenLoeschen(a));
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?"), {a}),
              0);
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?"), {b}),
              1);
    // Counted over the whole table: of the two partial grades inserted, the one of section b is
    // left. The count relies on the table being empty when the test starts.
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 1);
}

// The lock and the grade right are checked where the write runs; the program's own runs pass.
TEST_P(LeistungTest, LockAndGradeRightRefuseChangesOutsideProgramRuns)
{
    // The lock and the right are separate refusals: a locked student is refused even when the
    // right is given, and a program run passes both.
    struct Fall
    {
        const char *was;
        bool gesperrt;
        bool recht; // false: the default rule without a signed-in user
        bool automatic;
        bool erlaubt;
        const char *meldung;
    };
    const Fall faelle[] = {
        {"locked student", true, true, false, false, "der Schüler ist gesperrt"},
        {"locked student, program run", true, true, true, true, ""},
        {"no grade right", false, false, false, false, "kein Recht"},
        {"no grade right, program run", false, false, true, true, ""},
        {"grade right", false, true, false, true, ""},
    };
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const int sid = neuerSchueler(QStringLiteral("Recht%1").arg(++n), klasse07, "07a", jg.value("07"),
                                      f.gesperrt ? QStringLiteral("+") : QStringLiteral("-"));
        const int a = abschnittAnlegen(sid, sja[2], klasse07, jg.value("07"));
        const int l = note(a, fachD, "3");
        fx->insert(QStringLiteral("SchuelerEinzelleistungen"), {"Leistung_ID", "NotenKrz"}, {l, "3"});
        abschnitt->Lese_Daten(sid, a);
        leistung->Lese_Daten(a);
        // The right is static and not tied to one grade object, so each case sets it anew. An
        // empty function brings back the default rule, which refuses here because nobody is signed
        // in.
        TSchuelerLeistung::setLeistungsRecht(
            f.recht ? TSchuelerLeistung::TLeistungsRecht(
                          [](TSchuelerLeistung &, TSchuelerLeistung::Aenderung) { return true; })
                    : TSchuelerLeistung::TLeistungsRecht());
        meldungen.clear();
        schueler->Automatic = f.automatic;
        ASSERT_TRUE(noten()->locate(QStringLiteral("ID"), l));
        // The refusal already comes from edit(), before a value can be entered, so the post is
        // tried only when editing was allowed.
        const bool bearbeitet = noten()->edit();
        if (bearbeitet) {
            F(noten(), "NotenKrz")->setValue(QStringLiteral("1"));
            EXPECT_TRUE(noten()->post()) << noten()->lastError().toStdString();
        }
        const bool eingefuegt = noten()->append();
        // Only the permission to append is tested; cancelling keeps an extra row out of the
        // section.
        if (eingefuegt)
            noten()->cancel();
        // The append has moved the dataset away from the row, so it has to be located again before
        // the delete.
        const bool geloescht = noten()->locate(QStringLiteral("ID"), l) && noten()->remove();
        schueler->Automatic = false;
        EXPECT_EQ(bearbeitet, f.erlaubt);
        EXPECT_EQ(eingefuegt, f.erlaubt);
        EXPECT_EQ(geloescht, f.erlaubt);
        // An allowed case has deleted the row by now and counts 0; a refused one still has it and
        // counts 1.
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=?"), {l}),
                  f.erlaubt ? 0 : 1);
        // A refused delete keeps the partial grades too.
        EXPECT_EQ(
            zahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen where Leistung_ID=?"), {l}),
            f.erlaubt ? 0 : 1);
        if (!f.erlaubt) {
            EXPECT_EQ(spalte(l, "NotenKrz").toString(), QStringLiteral("3"));
            // Up to three refused actions may each have reported, so the list must not be empty
            // and the reason is looked for in its first message.
            ASSERT_FALSE(meldungen.isEmpty());
            EXPECT_TRUE(meldungen.first().contains(QString::fromUtf8(f.meldung)))
                << meldungen.first().toStdString();
        } else {
            EXPECT_TRUE(meldungen.isEmpty());
        }
    }
}

// Loading the remarks creates the missing row as a side effect. The section is loaded twice: an
// open student must end with one row and no message, a locked one with no row and one message per
// load, so two.
TEST_P(LeistungTest, RemarkRowIsCreatedOnceExceptForALockedStudent)
{
    struct Fall
    {
        const char *gesperrt;
        int zeilen;
    };
    int n = 0;
    for (const Fall &f : {Fall{"-", 1}, Fall{"+", 0}}) {
        SCOPED_TRACE(f.gesperrt);
        const int sid = neuerSchueler(QStringLiteral("Bem%1").arg(++n), klasse07, "07a", jg.value("07"),
                                      QString::fromLatin1(f.gesperrt));
        const int a = abschnittAnlegen(sid, sja[2], klasse07, jg.value("07"));
        abschnitt->Lese_Daten(sid, a);
        meldungen.clear();
        bemerkung->Lese_Daten(a);
        // Closed so that the second load starts from a closed dataset and has to find the row that
        // the first one stored.
        bemerkung->Datenquelle()->close();
        bemerkung->Lese_Daten(a);
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLD_PSFachBem where Abschnitt_ID=?"), {a}),
                  f.zeilen);
        EXPECT_EQ(meldungen.size(), f.zeilen == 0 ? 2 : 0);
    }
}

// Each test of this fixture runs once per backend, so the SQL used here has to be valid on both.
INSTANTIATE_TEST_SUITE_P(Backends, LeistungTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);
