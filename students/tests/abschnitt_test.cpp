// Sections of a student: which section is selected, the school level, the checks before a section
// row is stored, the new section of a class change and the deletion of all sections with
// everything hanging on them.

#include <QCoreApplication>

#include "core/db/field.h"
#include "students/tests/abschnittfixture.h"

using abschnittfix::StudentDetailTest;

namespace {

QVariant feldWert(db::Dataset *d, const char *name)
{
    // A missing column gives an invalid QVariant rather than a null pointer access; toInt turns
    // that into 0 and toString into an empty text.
    db::Field *f = d->findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

} // namespace

using AbschnittWahl = StudentDetailTest;

// Each case creates a student with sections in the listed terms, sets the remembered term and lets
// Lese_Daten choose by passing section ID 0. In the first case term 0 is remembered but only 1 and
// 2 have sections, so the current term 2 is expected; in the third, term 1 is remembered and
// present, so it wins over the current term.
TEST_P(AbschnittWahl, RemembersTermFallsBackToCurrentAndSelectsMainSection)
{
    struct Fall
    {
        const char *was;
        int gemerkt;       // index into the terms, -1: none remembered
        QList<int> terms;  // sections of the student (indices); a second one of the term before a change
        bool wechselImAkt; // the current term also has a part before a class change
        int erwartet;      // term index of the selected section
    };
    const Fall faelle[] = {
        {"remembered term without section: the current one", 0, {1, 2}, true, 2},
        {"nothing remembered: the current term", -1, {0, 2}, false, 2},
        {"remembered term with a section", 1, {1, 2}, false, 1},
        {"main section before the part of a class change", 2, {2}, true, 2},
    };
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        const int sid = neuerSchueler(QStringLiteral("Wahl%1").arg(++n), klasse07, "07a", jg.value("07"));
        // Maps a term index to the ID of its main section. The part before a class change is not
        // entered here, so a wrong choice of that part fails the ID comparison below.
        QMap<int, int> haupt;
        for (int t : f.terms)
            haupt[t] = abschnittAnlegen(sid, sja[t], klasse07, jg.value("07"));
        // The final argument gives this extra section WechselNr 1, while the main section of the
        // same term has 0; the class differs too.
        if (f.wechselImAkt)
            abschnittAnlegen(sid, sja[2], klasse07b, jg.value("07"), 1);
        // Moving on from the student shown before remembers his term; start from a closed list.
        abschnitt->Datenquelle()->close();
        // An FSJA_ID of 0 stands for no remembered term. It is set after the list was closed and
        // before Reset and Lese_Daten, so closing cannot overwrite it with the term of the
        // previous case.
        TessilSettings->FSJA_ID = f.gemerkt < 0 ? 0 : sja[f.gemerkt];
        abschnitt->Reset();
        abschnitt->Lese_Daten(sid, 0);
        db::Dataset *q = abschnitt->Datenquelle();
        EXPECT_EQ(feldWert(q, "ID").toInt(), haupt.value(f.erwartet));
        EXPECT_EQ(feldWert(q, "WechselNr").toInt(), 0);
        EXPECT_TRUE(abschnitt->Aktiv());
    }
}

// Merely reading a student without sections must create one, and it must belong to the current
// term, index 2. The count is taken from the table, so a section that exists only in the dataset
// would not pass.
TEST_P(AbschnittWahl, MissingSectionIsCreatedOnceForTheCurrentTerm)
{
    const int sid = neuerSchueler(QStringLiteral("Ohne"), klasse07, "07a", jg.value("07"));
    abschnitt->Lese_Daten(sid, 0);
    EXPECT_EQ(
        zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"), {sid}),
        1)
        << schueler->LastMessage().toStdString();
    EXPECT_EQ(feldWert(abschnitt->Datenquelle(), "Schuljahresabschnitts_ID").toInt(), sja[2]);
    // Reading again finds it: no second main section.
    abschnitt->Reset();
    abschnitt->Lese_Daten(sid, 0);
    EXPECT_EQ(
        zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"), {sid}),
        1);
}

// A NULL in Hochrechnung must count as a real section, just like 0. A reader that compares with 0
// alone would find no section for the term and add another one, which the count of 1 would reveal.
TEST_P(AbschnittWahl, SectionWithoutProjectionMarkIsShownNotDuplicated)
{
    const int sid = neuerSchueler(QStringLiteral("Null"), klasse07, "07a", jg.value("07"));
    const int a = abschnittAnlegen(sid, sja[2], klasse07, jg.value("07"));
    ASSERT_TRUE(conn().execute(
        QStringLiteral("update SchuelerLernabschnittsdaten set Hochrechnung=NULL where ID=?"), {a}));
    abschnitt->Lese_Daten(sid, 0);
    EXPECT_EQ(feldWert(abschnitt->Datenquelle(), "ID").toInt(), a);
    EXPECT_EQ(
        zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"), {sid}),
        1);
}

// The same read that creates a section in MissingSectionIsCreatedOnceForTheCurrentTerm must create
// none while LoescheTotal is set; otherwise a student being deleted would gain a new row. The flag
// is cleared right after the read, before the check.
TEST_P(AbschnittWahl, TotalDeletionModeSelectsAndCreatesNothing)
{
    const int sid = neuerSchueler(QStringLiteral("Total"), klasse07, "07a", jg.value("07"));
    schueler->LoescheTotal = true;
    abschnitt->Lese_Daten(sid, 0);
    schueler->LoescheTotal = false;
    EXPECT_EQ(
        zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"), {sid}),
        0);
}

using AbschnittStufe = StudentDetailTest;

// Both answers follow from the grade level of the selected section: 07 gives SI twice, EF gives
// SII with SII-1, and Q1 gives SII with SII-2. The empty code covers a section without a usable
// grade level, which must be treated as SI.
TEST_P(AbschnittStufe, SchoolLevelOfTheSelectedSection)
{
    struct Fall
    {
        const char *jahrgang;
        const char *sek, *detail;
    };
    const Fall faelle[] = {
        {"07", "SI", "SI"}, {"Q1", "SII", "SII-2"}, {"EF", "SII", "SII-1"}, {"", "SI", "SI"}};
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.jahrgang);
        const int jgId = jg.value(QString::fromLatin1(f.jahrgang));
        const int sid = neuerSchueler(QStringLiteral("Stufe%1").arg(++n), klasse07, "07a", jgId);
        abschnittAnlegen(sid, sja[2], klasse07, jgId);
        abschnitt->Lese_Daten(sid, 0);
        EXPECT_EQ(abschnitt->SekStufe(), QString::fromLatin1(f.sek));
        EXPECT_EQ(abschnitt->SekStufeDetail(), QString::fromLatin1(f.detail));
    }
}

using AbschnittSpeichern = StudentDetailTest;

// One post has to do four things besides storing the row: derive ASDJahrgang from the new
// Jahrgang_ID, raise SumFehlStd to at least SumFehlStdU, turn an empty Abschluss into NULL and set
// BearbAkt on the student object.
TEST_P(AbschnittSpeichern, BeforePostDerivesGradeLevelAbsencesAndEmptyTexts)
{
    const int sid = neuerSchueler(QStringLiteral("Post"), klasse07, "07a", jg.value("07"));
    const int a = abschnittAnlegen(sid, sja[1], klasse07, jg.value("07"));
    abschnitt->Lese_Daten(sid, a);
    db::Dataset *q = abschnitt->Datenquelle();
    ASSERT_TRUE(q->edit());
    q->fieldByName(QStringLiteral("Jahrgang_ID"))->setValue(jg.value("Q1"));
    // The 4 entered here is less than the 6 entered for SumFehlStdU, so 6 is what the table must
    // hold afterwards.
    q->fieldByName(QStringLiteral("SumFehlStd"))->setValue(4);
    q->fieldByName(QStringLiteral("SumFehlStdU"))->setValue(6);
    q->fieldByName(QStringLiteral("Abschluss"))->setValue(QString());
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // The row is read back by SQL, so the test sees what reached the table and not what the
    // dataset still has in its buffer.
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(
        QStringLiteral(
            "select ASDJahrgang, SumFehlStd, Abschluss from SchuelerLernabschnittsdaten where ID=?"),
        rs, {a}));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(0).toString(), QStringLiteral("Q1"));
    EXPECT_EQ(rs.rows.at(0).at(1).toInt(), 6);
    EXPECT_TRUE(rs.rows.at(0).at(2).isNull());
    EXPECT_TRUE(schueler->BearbAkt);
}

// The mark needs two things at once, a school of the form BK and a fitting branch. B08 and B10 at
// a BK get "+"; the last two cases each break one condition, A01 through the branch and GY through
// the school form, and must stay unmarked.
TEST_P(AbschnittSpeichern, VocationalBranchesMarkTheTrainingShareAtVocationalSchoolsOnly)
{
    struct Fall
    {
        const char *schulform, *gliederung, *erwartet;
    };
    const Fall faelle[] = {{"BK", "B08", "+"}, {"BK", "B10", "+"}, {"BK", "A01", ""}, {"GY", "B08", ""}};
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.schulform) + " " + f.gliederung);
        ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule set SchulformKrz=?"), {f.schulform}));
        // The school form is read once per session.
        delete EigeneSchuleObj;
        EigeneSchuleObj = new TEigeneSchule(schulQuery.get());
        EigeneSchuleObj->Lese_Daten(true);
        const int sid = neuerSchueler(QStringLiteral("BK%1").arg(++n), klasse07, "07a", jg.value("07"));
        const int a = abschnittAnlegen(sid, sja[2], klasse07, jg.value("07"));
        abschnitt->Lese_Daten(sid, a);
        db::Dataset *q = abschnitt->Datenquelle();
        ASSERT_TRUE(q->edit());
        q->fieldByName(QStringLiteral("ASDSchulgliederung"))->setValue(QString::fromLatin1(f.gliederung));
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        // An expected empty text also accepts NULL, because toString of a null value is empty.
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral(
                                  "select FachPraktAnteilAusr from SchuelerLernabschnittsdaten where ID=?"),
                              {a})
                      .toString(),
                  QString::fromLatin1(f.erwartet));
    }
}

// Storing a section of the current term makes the student list be read again, which could leave it
// on another row. The student Vorher exists so that a list that lost its place can show a
// different ID, and the section in term 1 plays the same part for the section query.
TEST_P(AbschnittSpeichern, SavingASectionOfTheCurrentTermRereadsTheListAndReturns)
{
    const int vorher = neuerSchueler(QStringLiteral("Vorher"), klasse07, "07a", jg.value("07"));
    const int sid = neuerSchueler(QStringLiteral("Aktuell"), klasse07, "07a", jg.value("07"));
    abschnittAnlegen(vorher, sja[2], klasse07, jg.value("07"));
    abschnittAnlegen(sid, sja[1], klasse07, jg.value("07"));
    const int a = abschnittAnlegen(sid, sja[2], klasse07, jg.value("07"));
    abschnitt->Lese_Daten(sid, a);
    db::Dataset *q = abschnitt->Datenquelle();
    ASSERT_TRUE(q->edit());
    q->fieldByName(QStringLiteral("SumFehlStd"))->setValue(3);
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(feldWert(schuelerQuery.get(), "ID").toInt(), sid);
    // After the reread the section query must be open again and stand on the section that was
    // saved, not just on some section of the student.
    EXPECT_TRUE(q->isActive());
    EXPECT_EQ(feldWert(q, "ID").toInt(), a);
    EXPECT_EQ(zahl(QStringLiteral("select SumFehlStd from SchuelerLernabschnittsdaten where ID=?"), {a}), 3);
}

using AbschnittWechsel = StudentDetailTest;

// Two class changes in one term. The main section has WechselNr 0; at a change it gets the next
// number and a new main section takes over the 0. So erster goes from 0 to 1 at the first change,
// zweiter from 0 to 2 at the second, and dritter keeps 0.
TEST_P(AbschnittWechsel, ClassChangesNumberTheOldMainSectionsAndMakeANewOne)
{
    const int sid = neuerSchueler(QStringLiteral("Wechsel"), klasse07, "07a", jg.value("07"));
    const int erster = abschnittAnlegen(sid, sja[2], klasse07, jg.value("07"));
    // These two values are set on the first section only. Finding them in all three rows at the
    // end shows that each change copies them from the old main section to the new one.
    ASSERT_TRUE(conn().execute(QStringLiteral("update SchuelerLernabschnittsdaten set Schwerbehinderung=?, "
                                              "Schulbesuchsjahre=? where ID=?"),
                               {"+", 7, erster}));
    const int kurs =
        fx->insert(QStringLiteral("Kurse"), {"KurzBez", "Schuljahresabschnitts_ID"}, {"D-GK1", sja[2]});
    // The grade row ties the first section to the course, and the membership below is stored
    // without a section number. Both are needed for the check of LernabschnittWechselNr near the
    // end.
    note(erster, fachD, "3", kurs);
    fx->insert(QStringLiteral("Kurs_Schueler"), {"Kurs_ID", "Schueler_ID"}, {kurs, sid});

    // The last argument is expected as SemesterWertung of the new section: "-" for zweiter and "+"
    // for dritter.
    const qint64 zweiter = abschnitt->WechselAbschnittAnlegen(sid, sja[2], klasse07b, QStringLiteral("-"));
    ASSERT_GT(zweiter, 0) << abschnitt->LastMessage().toStdString();
    const qint64 dritter = abschnitt->WechselAbschnittAnlegen(sid, sja[2], klasseQ1, QStringLiteral("+"));
    ASSERT_GT(dritter, 0) << abschnitt->LastMessage().toStdString();

    struct Zeile
    {
        qint64 id;
        int wechselNr;
        const char *wertung;
        int klassenId;
    };
    // The expected state after both changes, with the sections in the order they were made. Each
    // keeps the class it was created for, so renumbering must not touch Klassen_ID.
    const Zeile erwartet[] = {
        {erster, 1, "-", klasse07}, {zweiter, 2, "-", klasse07b}, {dritter, 0, "+", klasseQ1}};
    for (const Zeile &z : erwartet) {
        SCOPED_TRACE(z.id);
        db::ResultSet rs;
        ASSERT_TRUE(
            conn().select(QStringLiteral("select WechselNr, SemesterWertung, Klassen_ID, Schwerbehinderung, "
                                         "Schulbesuchsjahre from SchuelerLernabschnittsdaten where ID=?"),
                          rs, {z.id}));
        ASSERT_EQ(rs.rows.size(), 1);
        EXPECT_EQ(rs.rows.at(0).at(0).toInt(), z.wechselNr);
        EXPECT_EQ(rs.rows.at(0).at(1).toString(), QString::fromLatin1(z.wertung));
        EXPECT_EQ(rs.rows.at(0).at(2).toInt(), z.klassenId);
        EXPECT_EQ(rs.rows.at(0).at(3).toString(), QStringLiteral("+"));
        EXPECT_EQ(rs.rows.at(0).at(4).toInt(), 7);
    }
    // The student started in 07, so Q1 can only come from the class named in the second change and
    // not from the copied section.
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("select ASDJahrgang from SchuelerLernabschnittsdaten where ID=?"),
                          {dritter})
                  .toString(),
              QStringLiteral("Q1"));
    // The new main section needs a SchuelerLD_PSFachBem row of its own, and exactly one.
    EXPECT_EQ(
        zahl(QStringLiteral("select count(*) from SchuelerLD_PSFachBem where Abschnitt_ID=?"), {dritter}), 1);
    // The course was attended in the first section, so its membership must carry that section's
    // number 1. The second change hands out 2 and must leave this membership as it is.
    EXPECT_EQ(
        zahl(QStringLiteral("select LernabschnittWechselNr from Kurs_Schueler where Schueler_ID=?"), {sid}),
        1);
    // Without a main section in the term nothing happens.
    EXPECT_EQ(abschnitt->WechselAbschnittAnlegen(sid, sja[0], klasse07, QStringLiteral("-")), 0);
}

class AbschnitteLoeschen : public StudentDetailTest
{
protected:
    // A test-only trigger that refuses the deletion of sections (dropped by the test).
    bool abschnittLoeschSperre(bool maria)
    {
        // The two databases need different syntax: MariaDB raises an error with signal, SQLite
        // with raise(abort). In either case only deletions from SchuelerLernabschnittsdaten fail,
        // while those from the dependent tables go through. The trigger stays in the schema until
        // it is dropped, and it would block any later deletion of sections.
        const bool ok = conn().execute(
            maria ? QStringLiteral("create trigger abschnitt_loeschsperre before delete on SchuelerLernabschnittsdaten "
                                   "for each row signal sqlstate '45000' set message_text='gesperrt'")
                  : QStringLiteral("create trigger abschnitt_loeschsperre before delete on SchuelerLernabschnittsdaten "
                                   "begin select raise(abort, 'gesperrt'); end"));
        EXPECT_TRUE(ok) << conn().lastErrorText().toStdString();
        return ok;
    }
};

// Two students with two sections each, and one row per section in every dependent table, make four
// rows per table. After the deletion for sid, two must remain, those of the other student; 0 would
// mean that the deletion reached too far, 4 that it missed the table.
TEST_P(AbschnitteLoeschen, EverythingHangingOnTheSectionsGoesWithThem)
{
    const int sid = neuerSchueler(QStringLiteral("Weg"), klasse07, "07a", jg.value("07"));
    const int andere = neuerSchueler(QStringLiteral("Bleibt"), klasse07, "07a", jg.value("07"));
    QList<int> abschnitte;
    for (int s : {sid, andere}) {
        for (int t : {1, 2}) {
            const int a = abschnittAnlegen(s, sja[t], klasse07, jg.value("07"));
            abschnitte << a;
            // Individual grades hang on the grade row through Leistung_ID and not on the section,
            // so they can only be found by way of the grade rows. That is why their table is
            // counted apart from the list below.
            const int l = note(a, fachD, "2");
            fx->insert(QStringLiteral("SchuelerEinzelleistungen"), {"Leistung_ID", "NotenKrz"}, {l, "2"});
            fx->insert(QStringLiteral("SchuelerLD_PSFachBem"), {"Abschnitt_ID"}, {a});
            fx->insert(QStringLiteral("SchuelerZuweisungen"), {"Abschnitt_ID", "Fach_ID"}, {a, fachD});
            fx->insert(QStringLiteral("SchuelerFehlstunden"), {"Abschnitt_ID", "FehlStd"}, {a, 2});
            fx->insert(QStringLiteral("SchuelerAnkreuzfloskeln"),
                       {"Abschnitt_ID", "Floskel_ID", "Schueler_ID"}, {a, 1, s});
            // The section ID is worked into GU_ID, so that each row gets a value of its own.
            fx->insert(QStringLiteral("SchuelerFoerderempfehlungen"), {"Abschnitt_ID", "GU_ID"},
                       {a, QStringLiteral("g%1").arg(a)});
        }
    }
    schueler->LoescheTotal = true;
    ASSERT_TRUE(abschnitt->AlleAbschnitteLoeschen(sid)) << abschnitt->LastMessage().toStdString();
    schueler->LoescheTotal = false;

    const char *const proAbschnitt[] = {"SchuelerLeistungsdaten",  "SchuelerLD_PSFachBem",
                                        "SchuelerZuweisungen",     "SchuelerFehlstunden",
                                        "SchuelerAnkreuzfloskeln", "SchuelerFoerderempfehlungen"};
    for (const char *t : proAbschnitt) {
        SCOPED_TRACE(t);
        // The count has no condition on the student, so the 2 holds only because these tables
        // start out empty. A new dependent table belongs in this list and in the inserts above.
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(t))), 2);
    }
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 2);
    EXPECT_EQ(
        zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"), {sid}),
        0);
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"),
                   {andere}),
              2);
}

// The trigger makes the deletion fail at the section rows. Grades or absences deleted before that
// point would be lost unless all statements share one transaction, so finding both afterwards
// shows that the whole deletion was undone.
TEST_P(AbschnitteLoeschen, AFailingStatementLeavesEverything)
{
    const int sid = neuerSchueler(QStringLiteral("Halt"), klasse07, "07a", jg.value("07"));
    const int a = abschnittAnlegen(sid, sja[2], klasse07, jg.value("07"));
    note(a, fachD, "2");
    fx->insert(QStringLiteral("SchuelerFehlstunden"), {"Abschnitt_ID", "FehlStd"}, {a, 2});
    // A test-only trigger refuses the deletion of the sections themselves.
    ASSERT_TRUE(abschnittLoeschSperre(GetParam() == dbtest::Backend::MariaDB));
    // The result is kept and the trigger dropped before anything is checked, so a failed
    // expectation cannot leave the trigger behind.
    const bool ok = abschnitt->AlleAbschnitteLoeschen(sid);
    conn().execute(QStringLiteral("drop trigger abschnitt_loeschsperre"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?"), {a}),
              1);
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerFehlstunden where Abschnitt_ID=?"), {a}), 1);
    EXPECT_EQ(
        zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"), {sid}),
        1);
}

// One section deleted through its data set (the card's term navigator) takes everything hanging on
// it, the career-orientation entries too; the student's other section keeps its rows. A refused
// delete of the row leaves the hanging rows as they were.
TEST_P(AbschnitteLoeschen, OneSectionGoesWithItsRowsOrNotAtAll)
{
    const int sid = neuerSchueler(QStringLiteral("Eins"), klasse07, "07a", jg.value("07"));
    QList<int> abschnitte;
    for (int t : {1, 2}) {
        const int a = abschnittAnlegen(sid, sja[t], klasse07, jg.value("07"));
        abschnitte << a;
        const int l = note(a, fachD, "2");
        fx->insert(QStringLiteral("SchuelerEinzelleistungen"), {"Leistung_ID", "NotenKrz"}, {l, "2"});
        fx->insert(QStringLiteral("SchuelerFehlstunden"), {"Abschnitt_ID", "FehlStd"}, {a, 2});
        fx->insert(QStringLiteral("SchuelerKAoADaten"), {"Abschnitt_ID"}, {a});
        fx->insert(QStringLiteral("SchuelerFoerderempfehlungen"), {"Abschnitt_ID", "GU_ID"},
                   {a, QStringLiteral("h%1").arg(a)});
    }
    // Adds up what hangs on one section: the individual grade, found through its grade row, and
    // one row in each of the four tables with an Abschnitt_ID. An untouched section therefore
    // gives 1 + 4 = 5, a deleted one 0.
    const auto haengend = [&](int a) {
        int n = zahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen where Leistung_ID in (select "
                                    "L.ID from SchuelerLeistungsdaten L where L.Abschnitt_ID=?)"),
                     {a});
        for (const char *t : {"SchuelerLeistungsdaten", "SchuelerFehlstunden", "SchuelerKAoADaten",
                              "SchuelerFoerderempfehlungen"})
            n += zahl(QStringLiteral("select count(*) from %1 where Abschnitt_ID=?").arg(QLatin1String(t)), {a});
        return n;
    };
    // The refused pass has to come first, because both passes work on the same section and the
    // second one really removes it.
    for (bool gesperrt : {true, false}) {
        SCOPED_TRACE(gesperrt ? "refused" : "deleted");
        if (gesperrt)
            ASSERT_TRUE(abschnittLoeschSperre(GetParam() == dbtest::Backend::MariaDB));
        // Read anew in each pass, since the refused deletion may have left the dataset in another
        // state. The ASSERT then makes sure that remove hits the intended section.
        abschnitt->Lese_Daten(sid, abschnitte.first());
        ASSERT_EQ(feldWert(abschnitt->Datenquelle(), "ID").toInt(), abschnitte.first());
        abschnitt->Datenquelle()->remove();
        // Gives anything the deletion put into the event queue a chance to run before the tables
        // are checked, and while the trigger is still in place.
        QCoreApplication::processEvents();
        if (gesperrt)
            conn().execute(QStringLiteral("drop trigger abschnitt_loeschsperre"));
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where ID=?"),
                       {abschnitte.first()}),
                  gesperrt ? 1 : 0);
        EXPECT_EQ(haengend(abschnitte.first()), gesperrt ? 5 : 0);
        EXPECT_EQ(haengend(abschnitte.last()), 5);
        // A refusal must end the transaction just as a success does; one left open would swallow
        // the writes that follow.
        EXPECT_FALSE(conn().inTransaction());
    }
}

// A deleted section takes the student's memberships of its courses along: those its grade rows
// name and those of its term, unless another section of the student still holds them. Other
// students keep theirs, and so do the student's other terms.
TEST_P(AbschnitteLoeschen, TheSectionsCourseMembershipsGoWithIt)
{
    const auto kurs = [&](const char *name, int term) {
        return fx->insert(QStringLiteral("Kurse"), {"KurzBez", "Schuljahresabschnitts_ID"}, {name, term});
    };
    // Two courses of term 0 and one of term 1. No grade row names k0ohneNote, so its membership
    // can only be linked to a section through the term of the course.
    const int k0 = kurs("D-GK0", sja[0]), k0ohneNote = kurs("M-GK0", sja[0]), k1 = kurs("D-GK1", sja[1]);
    const int sid = neuerSchueler(QStringLiteral("Weg"), klasse07, "07a", jg.value("07"));
    const int andere = neuerSchueler(QStringLiteral("Bleibt"), klasse07, "07a", jg.value("07"));
    const int wechsler = neuerSchueler(QStringLiteral("Wechsel"), klasse07, "07a", jg.value("07"));
    const int a0 = abschnittAnlegen(sid, sja[0], klasse07, jg.value("07"));
    note(a0, fachD, "2", k0);
    note(abschnittAnlegen(sid, sja[1], klasse07, jg.value("07")), fachD, "3", k1);
    note(abschnittAnlegen(andere, sja[0], klasse07, jg.value("07")), fachD, "2", k0);
    // A class change within the term: two sections naming the same course.
    const int alt = abschnittAnlegen(wechsler, sja[0], klasse07, jg.value("07"), 1);
    // Both sections of wechsler name k0, so deleting the older one must not end the membership.
    note(alt, fachD, "4", k0);
    note(abschnittAnlegen(wechsler, sja[0], klasse07b, jg.value("07")), fachD, "4", k0);
    for (int s : {sid, andere, wechsler})
        for (int k : {k0, k0ohneNote})
            fx->insert(QStringLiteral("Kurs_Schueler"), {"Kurs_ID", "Schueler_ID"}, {k, s});
    fx->insert(QStringLiteral("Kurs_Schueler"), {"Kurs_ID", "Schueler_ID"}, {k1, sid});
    const auto mitglied = [&](int k, int s) {
        return zahl(QStringLiteral("select count(*) from Kurs_Schueler where Kurs_ID=? and Schueler_ID=?"),
                    {k, s});
    };

    struct Fall
    {
        const char *was;
        int schueler;
        int abschnittID;
    };
    // Both deletions are done before any membership is counted, so the rows of the other student
    // are checked against the effects of both.
    for (const Fall &f :
         {Fall{"the only section of the term", sid, a0}, Fall{"one of two sections", wechsler, alt}}) {
        SCOPED_TRACE(f.was);
        abschnitt->Lese_Daten(f.schueler, f.abschnittID);
        ASSERT_EQ(feldWert(abschnitt->Datenquelle(), "ID").toInt(), f.abschnittID);
        abschnitt->Datenquelle()->remove();
        QCoreApplication::processEvents();
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where ID=?"),
                       {f.abschnittID}),
                  0);
    }
    // sid had a single section in term 0. With it go k0, which its grade row named, and
    // k0ohneNote, which belongs to the term; k1 is a course of term 1 and stays.
    EXPECT_EQ(mitglied(k0, sid), 0);
    EXPECT_EQ(mitglied(k0ohneNote, sid), 0);
    EXPECT_EQ(mitglied(k1, sid), 1);
    // The section after the class change still names k0 and still covers term 0, so wechsler keeps
    // both courses, the one without a grade included.
    EXPECT_EQ(mitglied(k0, wechsler), 1);
    EXPECT_EQ(mitglied(k0ohneNote, wechsler), 1);
    EXPECT_EQ(mitglied(k0, andere), 1);
    EXPECT_EQ(mitglied(k0ohneNote, andere), 1);
}

// GoogleTest runs the tests of a TEST_P suite only when the suite is instantiated under its own
// name, so a further alias of the fixture needs its own block here. Each test then runs once on
// SQLite and once on MariaDB, and GetParam tells which.
INSTANTIATE_TEST_SUITE_P(Backends, AbschnittWahl,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);
INSTANTIATE_TEST_SUITE_P(Backends, AbschnittStufe,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);
INSTANTIATE_TEST_SUITE_P(Backends, AbschnittSpeichern,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);
INSTANTIATE_TEST_SUITE_P(Backends, AbschnittWechsel,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);
INSTANTIATE_TEST_SUITE_P(Backends, AbschnitteLoeschen,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);
