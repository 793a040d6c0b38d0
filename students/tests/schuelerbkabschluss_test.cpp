// The vocational leaving examination: provisional final grades by branch, subject rows built from
// a section's grades or from the Abitur subjects, the practical grade, the examination row and
// the lock, on a small vocational college with the branches A01, B08, C03 and D01.

#include "core/db/field.h"
#include "masterdata/bkfacheigenschaften.h"
#include "masterdata/facheigenschaften.h"
#include "students/schuelerbkabschluss.h"
#include "students/schuelerzp10.h"
#include "students/tests/abschnittfixture.h"
#include "students/tests/schuelertestsupport.h"

using abschnittfix::StudentDetailTest;

// Feeds plain strings straight to the static ZwischenNote, so no database or fixture is needed.
// The expectations do not abort, so one wrong row still lets the remaining rows run.
TEST(BKZwischenNote, BranchRulesGiveTheProvisionalFinalGrades)
{
    struct Fall
    {
        // Listed in the order of ZwischenNote's parameters. The two flags at the end steer one
        // result each: fs the school grade, fsBA the vocational one.
        const char *sgl, *vornote, *schriftlich, *muendlich, *fs, *fsBA;
        // Needed beside the grades because Unveraendert and Leeren both come with two empty
        // strings. Only this value tells a caller whether to keep the stored grades or to clear
        // them.
        TBKZwischenNote::Art art;
        const char *note, *noteBA;
    };
    // By hand for B08: written 2 and oral 3 give (2*2+3)/3 = 2.33, so 2, while written 3 and oral
    // 2 give 2.67, so 3. The swapped pair thus shows which grade weighs more. In A01, 2 and 3
    // average 2.5 and the better grade wins. "AT" is no number grade, so a row with nothing else
    // is cleared like an empty one.
    const Fall faelle[] = {
        // Weighted rule: the written grade counts twice, a half to the better grade.
        {"B08", "", "2", "3", "+", "+", TBKZwischenNote::Setzen, "2", "2"},
        {"B08", "", "2", "4", "+", "+", TBKZwischenNote::Setzen, "3", "3"},
        {"B08", "", "3", "2", "+", "+", TBKZwischenNote::Setzen, "3", "3"},
        {"B08", "4", "", "", "-", "-", TBKZwischenNote::Setzen, "4", "4"},
        {"E01", "", "", "3", "-", "-", TBKZwischenNote::Unveraendert, "", ""},
        // Branches C hold tendencies as fractions: 1.7 and 3.3 average 2.5, truncated.
        {"C05", "2+", "3-", "", "-", "-", TBKZwischenNote::Setzen, "2", "2"},
        // Only the vocational flag: the school grade takes the better previous grade.
        {"C03", "2", "4", "4", "-", "+", TBKZwischenNote::Setzen, "2", "3"},
        {"C03", "2", "4", "4", "+", "-", TBKZwischenNote::Setzen, "3", "2"},
        {"C03", "2", "4", "4", "+", "+", TBKZwischenNote::Setzen, "3", "3"},
        {"A01", "2", "3", "", "-", "-", TBKZwischenNote::Setzen, "2", "2"},
        {"A01", "2+", "3-", "", "-", "-", TBKZwischenNote::Setzen, "2", "2"},
        {"A01", "", "", "", "-", "-", TBKZwischenNote::Leeren, "", ""},
        {"A01", "AT", "", "", "-", "-", TBKZwischenNote::Leeren, "", ""},
    };
    for (const Fall &f : faelle) {
        // The label holds branch and grades but not the flags. The three C03 rows therefore share
        // "C03 2/4/4" and are told apart by their expected grades.
        SCOPED_TRACE(std::string(f.sgl) + " " + f.vornote + "/" + f.schriftlich + "/" + f.muendlich);
        const TBKZwischenNote z = TSchuelerBKFaecher::ZwischenNote(
            QString::fromLatin1(f.sgl), QString::fromLatin1(f.vornote), QString::fromLatin1(f.schriftlich),
            QString::fromLatin1(f.muendlich), QString::fromLatin1(f.fs), QString::fromLatin1(f.fsBA));
        EXPECT_EQ(z.art, f.art);
        EXPECT_EQ(z.NoteAbschluss.toStdString(), f.note);
        EXPECT_EQ(z.NoteAbschlussBA.toStdString(), f.noteBA);
    }
}

// The result is a grade without tendency, made from the average of the two half-years. For 8 and
// 10 points the average is 9, and the added 0.1 does not lift it to 10, so the grade is "3". With
// no usable points, whether empty or not a number, the result is empty.
TEST(BKZwischenNote, PreviousGradeOfTheVocationalAbiturFromThePointsOfYear13)
{
    struct Fall
    {
        const char *p1, *p2, *note;
    };
    // 9 and 10 points: 9.5 + 0.1 gives 10 points, a "2"; one half-year alone counts as it is.
    for (const Fall &f : {Fall{"09", "10", "2"}, Fall{"08", "10", "3"}, Fall{"", "07", "3"},
                          Fall{"13", "", "1"}, Fall{"", "", ""}, Fall{"xx", "", ""}}) {
        SCOPED_TRACE(std::string(f.p1) + "/" + f.p2);
        EXPECT_EQ(TSchuelerBKFaecher::VornoteAusPunkten(QString::fromLatin1(f.p1), QString::fromLatin1(f.p2))
                      .toStdString(),
                  f.note);
    }
}

// Turns the base fixture's school into a vocational college and wires an examination object to its
// subject rows, as the application's object graph does. The usual path of a test is bkSchueler,
// then bkNote for the grades, then Aktualisiere_Daten, after which bkFach and bkZeile read the
// result from the tables and not from the objects.
class BKAbschlussTest : public StudentDetailTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the connection, the inserter fx and the student object used below all
        // come from the base fixture.
        StudentDetailTest::SetUp();
        // A skip or fatal failure inside the base SetUp only leaves that function, so it has to be
        // checked again here before anything is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Some tests count rows without naming a student, which only works when these tables start
        // empty.
        for (const char *t :
             {"SchuelerBKAbschluss", "SchuelerBKFaecher", "SchuelerAbiFaecher", "Fach_Gliederungen"})
            ASSERT_TRUE(conn().execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(t))));
        ASSERT_TRUE(
            conn().execute(QStringLiteral("update EigeneSchule set SchulformKrz=?"), {QStringLiteral("BK")}));
        // The school form was changed by SQL behind the object's back, so the object is loaded
        // again before SF() is asked.
        EigeneSchuleObj->Lese_Daten(true);
        ASSERT_EQ(EigeneSchuleObj->SF(), sfBK);

        // A small vocational college: one grade level per branch.
        for (const char *gl : {"A01", "B08", "C03", "D01"})
            stufe[QString::fromLatin1(gl)] =
                fx->insert(QStringLiteral("EigeneSchule_Jahrgaenge"),
                           {"InternKrz", "ASDJahrgang", "SGL", "SekStufe", "Sichtbar", "Sortierung"},
                           {QString::fromLatin1(gl) + QStringLiteral("-1"), "01", gl, "SII-BK", "+", 100});
        // Only these two subjects are added here; Deutsch and Mathematik come from the base
        // fixture. Neither E nor any subject of B08 or C03 gets a row in Fach_Gliederungen, which
        // covers the case of a subject without properties for the branch.
        fachE = fach(QStringLiteral("E"), 30, 130);
        fachFP = fach(QStringLiteral("FP"), 40, 140);
        // Deutsch is written for the school qualification in A01, Mathematik for the vocational one.
        fx->insert(QStringLiteral("Fach_Gliederungen"),
                   {"Fach_ID", "Gliederung", "Fachklasse_ID", "SchriftlichAB", "SchriftlichBB", "ZeugnisBez"},
                   {fachD, "A01", 0, "+", "-", "Deutsch"});
        fx->insert(QStringLiteral("Fach_Gliederungen"),
                   {"Fach_ID", "Gliederung", "Fachklasse_ID", "SchriftlichAB", "SchriftlichBB", "ZeugnisBez"},
                   {fachM, "A01", 0, "-", "+", "Mathematik"});
        // The flags are held per branch, so the A01 row for Mathematik does not serve D01. The
        // Abitur test relies on this one for FachSchriftlichBA.
        fx->insert(QStringLiteral("Fach_Gliederungen"),
                   {"Fach_ID", "Gliederung", "Fachklasse_ID", "SchriftlichAB", "SchriftlichBB", "ZeugnisBez"},
                   {fachM, "D01", 0, "-", "+", "Mathematik"});
        // This row makes FP the practical subject of D01, although it is written for neither
        // qualification. The Abitur test later deletes it to see what happens to the practical
        // grade without it.
        fx->insert(QStringLiteral("Fach_Gliederungen"),
                   {"Fach_ID", "Gliederung", "Fachklasse_ID", "SchriftlichAB", "SchriftlichBB", "ZeugnisBez"},
                   {fachFP, "D01", 0, "-", "-", "Fachpraxis Gestaltung"});
        // Set through a free function, so it is not tied to the fixture's lifetime; TearDown has
        // to take it back.
        BKFachEigenschaftenInstallieren();

        // Both objects work on queries of DM2 and are told their table and the column that links a
        // row to its student.
        bkFaecher = std::make_unique<TSchuelerBKFaecher>(DM2->qrySchuelerBKFaecher);
        bkFaecher->setTabellenname(QStringLiteral("SchuelerBKFaecher"));
        bkFaecher->LinkFeld = QStringLiteral("Schueler_ID");
        bk = std::make_unique<TSchuelerBKAbschluss>(DM2->qrySchuelerBKAbschluss);
        bk->setTabellenname(QStringLiteral("SchuelerBKAbschluss"));
        bk->LinkFeld = QStringLiteral("Schueler_ID");
        // The objects refer to each other by bare pointers while the fixture's unique_ptrs keep
        // ownership. Through this link a single call on bk also builds and shows the subject rows.
        bk->fBKFaecher = bkFaecher.get();
        bk->Parent = schueler.get();
        bkFaecher->Parent = bk.get();
    }
    void TearDown() override
    {
        // Undone in reverse order: bk points to the subject rows and to the base fixture's
        // student, so it goes first and both go before the base is torn down. TearDown also runs
        // after a skipped SetUp, when both pointers are still null and reset does nothing.
        bk.reset();
        bkFaecher.reset();
        SetBKFachEigenschaften({});
        FachEigenschaftenFreigeben();
        StudentDetailTest::TearDown();
    }

    // A student of the branch with a main section of the current term.
    int bkSchueler(const QString &name, const QString &sgl, const QString &entlassart = {})
    {
        const int sid = neuerSchueler(name, 0, sgl, stufe.value(sgl));
        // An empty leaving kind is written as NULL, not as empty text. EXPECT is used because
        // ASSERT needs a function returning void, and this one returns the ID.
        EXPECT_TRUE(conn().execute(QStringLiteral("update Schueler set Entlassart=? where ID=?"),
                                   {entlassart.isEmpty() ? QVariant() : QVariant(entlassart), sid}));
        termfix::Builder::SectionDef s;
        s.schuelerId = sid;
        s.sjaId = sja[2];
        s.jahrgangId = stufe.value(sgl);
        s.sgl = sgl;
        // The section's ID is kept by student, since bkNote needs it to attach grades. The student
        // is shown last, when the section already exists.
        abschnittId[sid] = fx->section(s);
        schuelerZeigen(sid);
        return sid;
    }
    // Call bkSchueler first: for a student without an entry abschnittId yields 0, which is no
    // section of the student. A default-constructed note stands for a subject that has no grade
    // yet.
    int bkNote(int sid, int fachId, const QString &note, const QString &kursart = {})
    {
        return fx->insert(
            QStringLiteral("SchuelerLeistungsdaten"),
            {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Hochrechnung", "AufZeugnis", "Kursart", "Sortierung"},
            {abschnittId.value(sid), fachId, note, 0, "+", kursart, fachId});
    }
    // A column name cannot be bound as a parameter, so it is put into the text. NULL is returned
    // as an empty string, which is why checks for NULL query the column themselves and use isNull.
    QString bkFach(int sid, int fachId, const char *spalte)
    {
        return conn()
            .scalar(QStringLiteral("select %1 from SchuelerBKFaecher where Schueler_ID=? and Fach_ID=?")
                        .arg(QString::fromLatin1(spalte)),
                    {sid, fachId})
            .toString();
    }
    // Selects by student alone and so relies on there being one examination row per student.
    QString bkZeile(int sid, const char *spalte)
    {
        return conn()
            .scalar(QStringLiteral("select %1 from SchuelerBKAbschluss where Schueler_ID=?")
                        .arg(QString::fromLatin1(spalte)),
                    {sid})
            .toString();
    }

    // Branch to the ID of its grade level in EigeneSchule_Jahrgaenge.
    QMap<QString, int> stufe;
    // Student ID to the ID of the section made by bkSchueler.
    QMap<int, int> abschnittId;
    int fachE = 0, fachFP = 0;
    // Declared before bk so that, even without TearDown, bk would be destroyed first.
    std::unique_ptr<TSchuelerBKFaecher> bkFaecher;
    std::unique_ptr<TSchuelerBKAbschluss> bk;
};

// The branch decides where a section grade lands: in A01 it is already the vocational final grade,
// in B08 only the previous grade. In both the tendency is dropped, so "2+" becomes "2" and "4-"
// becomes "4". English has no grade but still gets its row, hence three rows.
TEST_P(BKAbschlussTest, SubjectRowsFromTheSectionGradesByBranch)
{
    struct Fall
    {
        const char *sgl;
        const char *spalte;   // where the section grade goes
        const char *anteil;   // FachPraktAnteilAusr of the examination row
        const char *dSchrift; // FachSchriftlich / FachSchriftlichBA of Deutsch
    };
    int n = 0;
    // A01 has a property row for Deutsch with "+" and "-", which gives "+-". B08 has none, and
    // both flags become "-".
    for (const Fall &f : {Fall{"A01", "NoteAbschlussBA", "", "+-"}, Fall{"B08", "Vornote", "+", "--"}}) {
        SCOPED_TRACE(f.sgl);
        const int sid = bkSchueler(QStringLiteral("BK%1").arg(++n), QString::fromLatin1(f.sgl));
        bkNote(sid, fachD, QStringLiteral("2+"));
        bkNote(sid, fachM, QStringLiteral("4-"));
        bkNote(sid, fachE, QString());
        // With 0 as second argument the rows come from the section's grades; the Abitur test
        // passes 1. The third argument is false, so no section is asked for.
        ASSERT_TRUE(bk->Aktualisiere_Daten(sid, 0, false, true));
        // Run twice: the rows are built anew, not added.
        ASSERT_TRUE(bk->Aktualisiere_Daten(sid, 0, false, true));
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerBKFaecher where Schueler_ID=?"), {sid}),
                  3);
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerBKAbschluss where Schueler_ID=?"), {sid}),
                  1);
        EXPECT_EQ(bkFach(sid, fachD, f.spalte), QStringLiteral("2"));
        EXPECT_EQ(bkFach(sid, fachM, f.spalte), QStringLiteral("4"));
        // Asks for NULL directly, because bkFach would show NULL and empty text alike.
        EXPECT_TRUE(
            conn()
                .scalar(QStringLiteral("select %1 from SchuelerBKFaecher where Fach_ID=? and Schueler_ID=?")
                            .arg(QString::fromLatin1(f.spalte)),
                        {fachE, sid})
                .isNull());
        EXPECT_EQ(bkFach(sid, fachD, "FachSchriftlich") + bkFach(sid, fachD, "FachSchriftlichBA"),
                  QString::fromLatin1(f.dSchrift));
        EXPECT_EQ(bkFach(sid, fachD, "FachKrz"), QStringLiteral("D"));
        EXPECT_EQ(bkFach(sid, fachD, "FSortierung"), QStringLiteral("110"));
        // No oral examination is entered by the build from section grades; the Abitur test shows
        // the "+" case.
        EXPECT_EQ(bkFach(sid, fachD, "MdlPruefung"), QStringLiteral("-"));
        EXPECT_EQ(bkZeile(sid, "FachPraktAnteilAusr"), QString::fromLatin1(f.anteil));
        // The object shows the rows of the student.
        EXPECT_EQ(bkFaecher->Datenquelle()->recordCount(), 3);
    }
}

TEST_P(BKAbschlussTest, ProvisionalGradesWrittenPerRow)
{
    // Each row starts with "5" in both final grades, so the three outcomes can be told apart
    // afterwards: a new grade, NULL, or the "5" still standing.
    const int sid = bkSchueler(QStringLiteral("Zwischen"), QStringLiteral("B08"));
    const auto zeile = [&](int fachId, const QVariant &v, const QVariant &s, const QVariant &m) {
        fx->insert(QStringLiteral("SchuelerBKFaecher"),
                   {"Schueler_ID", "Fach_ID", "Vornote", "NoteSchriftlich", "NoteMuendlich", "NoteAbschluss",
                    "NoteAbschlussBA", "FachSchriftlich", "FachSchriftlichBA"},
                   {sid, fachId, v, s, m, "5", "5", "-", "-"});
    };
    // Written 2 and oral 4 give (2*2+4)/3 = 2.67, so 3 is expected in both final grades.
    zeile(fachD, {}, "2", "4");
    zeile(fachM, {}, {}, {});
    zeile(fachE, {}, {}, "1");
    // Loaded only after the inserts, so that the object has the new rows in view.
    bk->Lese_Daten(sid);
    ASSERT_TRUE(bkFaecher->ZwischenNotenBerechnen(sid, QStringLiteral("B08")));
    EXPECT_EQ(bkFach(sid, fachD, "NoteAbschluss"), QStringLiteral("3"));
    EXPECT_EQ(bkFach(sid, fachD, "NoteAbschlussBA"), QStringLiteral("3"));
    // No grade at all clears both; an oral grade alone leaves the row as it was.
    EXPECT_TRUE(
        conn()
            .scalar(QStringLiteral("select NoteAbschluss from SchuelerBKFaecher where Fach_ID=?"), {fachM})
            .isNull());
    EXPECT_EQ(bkFach(sid, fachE, "NoteAbschluss"), QStringLiteral("5"));

    // The exam's overall grades as final grades; none clears them.
    ASSERT_TRUE(conn().execute(QStringLiteral("update SchuelerBKFaecher set NotePrfGesamt=? where Fach_ID=?"),
                               {QStringLiteral("1"), fachD}));
    ASSERT_TRUE(bkFaecher->ZwischenNotenInAbschlussNoten(sid));
    EXPECT_EQ(bkFach(sid, fachD, "NoteAbschluss") + bkFach(sid, fachD, "NoteAbschlussBA"),
              QStringLiteral("11"));
    // Mathematik and English have no overall examination grade. English, whose "5" survived the
    // first step, loses it here, so two rows are empty. The missing student filter is fine because
    // this test has a single student.
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerBKFaecher where NoteAbschluss is null and "
                                  "NoteAbschlussBA is null")),
              2);
}

// The certificate depends on the leaving kind, and the same run sets that kind to NULL. If it were
// cleared before being read, "4A" and "2B" could no longer lead to different results.
TEST_P(BKAbschlussTest, CertificateOfC03FromTheLeavingKindBeforeItIsCleared)
{
    for (const char *art : {"4A", "2B"}) {
        SCOPED_TRACE(art);
        const int sid = bkSchueler(QStringLiteral("C03_%1").arg(QString::fromLatin1(art)),
                                   QStringLiteral("C03"), QString::fromLatin1(art));
        ASSERT_TRUE(bk->Aktualisiere_Daten(sid, 0, false, true));
        EXPECT_EQ(bkZeile(sid, "ZertifikatBK"), QString::fromLatin1(art) == QLatin1String("4A") ? "+" : "-");
        EXPECT_TRUE(
            conn().scalar(QStringLiteral("select Entlassart from Schueler where ID=?"), {sid}).isNull());
    }
}

TEST_P(BKAbschlussTest, VocationalAbiturFromTheAbiturSubjects)
{
    // Points of the Abitur become grades in the subject rows: the half-years of year 13 give the
    // previous grade, the examination results the written or oral one. Which of the two is filled
    // depends on the kind of Abitur subject: the 7 points of English, an oral subject, land in
    // NoteMuendlich as "3" and leave NoteSchriftlich empty.
    const int sid = bkSchueler(QStringLiteral("Abi"), QStringLiteral("D01"));
    const auto abiFach = [&](int fachId, const QString &krz, const QVariant &abiFach, const QVariant &pruef,
                             const QVariant &mdl, const QVariant &p1, const QVariant &p2) {
        fx->insert(QStringLiteral("SchuelerAbiFaecher"),
                   {"Schueler_ID", "Fach_ID", "FachKrz", "AbiFach", "AbiPruefErgebnis", "MdlPruefErgebnis",
                    "P13_1", "P13_2", "KursartAllg"},
                   {sid, fachId, krz, abiFach, pruef, mdl, p1, p2, "LK"});
    };
    abiFach(fachD, "D", "1", 11, 5, "09", "10");  // written 11 points "2", oral 5 points "4"
    abiFach(fachM, "M", "2", 13, {}, "12", "13"); // written for the vocational qualification
    abiFach(fachE, "E", "4", 7, {}, {}, "07");    // oral Abitur subject, only 13/2
    // The "3" for Deutsch differs on purpose from the "2" expected from the points. It shows that
    // the previous grade does not come from the section, and that the practical grade is not
    // simply the first one found.
    bkNote(sid, fachD, QStringLiteral("3"));
    bkNote(sid, fachFP, QStringLiteral("2-"));
    ASSERT_TRUE(bk->Aktualisiere_Daten(sid, 1, false, true));

    EXPECT_EQ(bkFach(sid, fachD, "Vornote"), QStringLiteral("2"));
    EXPECT_EQ(bkFach(sid, fachD, "NoteSchriftlich"), QStringLiteral("2"));
    EXPECT_EQ(bkFach(sid, fachD, "NoteMuendlich"), QStringLiteral("4"));
    EXPECT_EQ(bkFach(sid, fachD, "MdlPruefung"), QStringLiteral("+"));
    EXPECT_EQ(bkFach(sid, fachM, "FachSchriftlichBA"), QStringLiteral("+"));
    // Mathematik has 13 points in the examination, yet no written grade is taken over; only the
    // vocational flag is set.
    EXPECT_EQ(bkFach(sid, fachM, "NoteSchriftlich"), QString());
    EXPECT_EQ(bkFach(sid, fachE, "Vornote"), QStringLiteral("3"));
    EXPECT_EQ(bkFach(sid, fachE, "NoteMuendlich"), QStringLiteral("3"));
    EXPECT_EQ(bkFach(sid, fachE, "NoteSchriftlich"), QString());
    // The practical grade is the one of the branch's practical subject, not of the first row.
    EXPECT_EQ(bkZeile(sid, "NoteFachpraxis"), QStringLiteral("2-"));

    // Without a practical subject the stored grade stays.
    ASSERT_TRUE(conn().execute(QStringLiteral("delete from Fach_Gliederungen where Fach_ID=?"), {fachFP}));
    // Releases the subject properties already read, so that the next run notices the deleted row.
    FachEigenschaftenFreigeben();
    // Changing the grade to "5" makes the check meaningful: if the practical grade were still
    // looked up, "2-" would not survive the second run.
    ASSERT_TRUE(conn().execute(QStringLiteral("update SchuelerLeistungsdaten set NotenKrz=? where Fach_ID=?"),
                               {QStringLiteral("5"), fachFP}));
    ASSERT_TRUE(bk->Aktualisiere_Daten(sid, 1, false, true));
    EXPECT_EQ(bkZeile(sid, "NoteFachpraxis"), QStringLiteral("2-"));
    // FP has a section grade but is no Abitur subject, so it gets no row here.
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerBKFaecher where Schueler_ID=?"), {sid}), 3);
}

// The rebuild deletes the old rows, writes new ones and clears the leaving kind in one
// transaction. A trigger that rejects only Mathematik breaks it off midway, and everything must be
// as before the call.
TEST_P(BKAbschlussTest, FailingRowLeavesTheExamDataAsTheyWere)
{
    const int sid = bkSchueler(QStringLiteral("Fehler"), QStringLiteral("A01"), QStringLiteral("2B"));
    bkNote(sid, fachD, QStringLiteral("2"));
    ASSERT_TRUE(bk->Aktualisiere_Daten(sid, 0, false, true));
    // The successful first run has cleared the leaving kind, so it is set again to have something
    // the failing run could lose.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Entlassart=? where ID=?"), {"2B", sid}));
    bkNote(sid, fachM, QStringLiteral("3"));
    // The two databases spell a failing trigger differently. The subject ID is written into the
    // text, since a trigger body takes no bound parameters.
    const bool sqlite = GetParam() == dbtest::Backend::SQLite;
    ASSERT_TRUE(conn().execute(
        (sqlite ? QStringLiteral(
                      "create trigger BKFehler before insert on SchuelerBKFaecher when NEW.Fach_ID=%1 "
                      "begin select raise(abort, 'Testfehler'); end")
                : QStringLiteral("create trigger BKFehler before insert on SchuelerBKFaecher for each row if "
                                 "NEW.Fach_ID=%1 then signal sqlstate '45000' set message_text='Testfehler'; "
                                 "end if"))
            .arg(fachM)))
        << conn().lastErrorText().toStdString();
    meldungen.clear();
    const bool ok = bk->Aktualisiere_Daten(sid, 0, false, true);
    // The result is kept in a variable so that the trigger is gone before anything is checked.
    ASSERT_TRUE(conn().execute(QStringLiteral("drop trigger BKFehler")));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(meldungen.size(), 1);
    // The old subject rows and the leaving kind are still there.
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerBKFaecher where Schueler_ID=?"), {sid}), 1);
    EXPECT_EQ(bkFach(sid, fachD, "NoteAbschlussBA"), QStringLiteral("2"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select Entlassart from Schueler where ID=?"), {sid}).toString(),
              QStringLiteral("2B"));
    EXPECT_EQ(bkFaecher->Datenquelle()->recordCount(), 1);
}

// Loading a student without an examination row creates one for the current term, but not while he
// is being deleted completely, when a new row would be left behind or stand in the way.
TEST_P(BKAbschlussTest, ExaminationRowMadeOnLoadingExceptInTotalDeletion)
{
    struct Fall
    {
        bool loescheTotal;
        int zeilen;
    };
    int n = 0;
    for (const Fall &f : {Fall{false, 1}, Fall{true, 0}}) {
        SCOPED_TRACE(f.loescheTotal);
        const int sid = bkSchueler(QStringLiteral("Laden%1").arg(++n), QStringLiteral("A01"));
        schueler->LoescheTotal = f.loescheTotal;
        bk->Lese_Daten(sid);
        // The second load starts from a closed query and finds the row made by the first. The
        // count must stay at 1.
        bk->Datenquelle()->close();
        bk->Lese_Daten(sid);
        // The same student object serves the next case, so the flag must not stay set.
        schueler->LoescheTotal = false;
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerBKAbschluss where Schueler_ID=? and "
                                      "Schuljahresabschnitts_ID=?"),
                       {sid, sja[2]}),
                  f.zeilen);
        EXPECT_EQ(bk->Datenquelle()->recordCount(), f.zeilen);
        EXPECT_TRUE(bkFaecher->ZeigtID(sid));
    }
}

TEST_P(BKAbschlussTest, SectionChoiceAndLockedStudent)
{
    const int sid = bkSchueler(QStringLiteral("Wahl"), QStringLiteral("A01"));
    bkNote(sid, fachD, QStringLiteral("3"));
    // Without a choice nothing happens.
    TSchuelerBKAbschluss::setAbschnittWahl([](qint64) { return qint64(0); });
    // The choice returns 0 for "nothing chosen". The update then reports false and writes no
    // subject row.
    EXPECT_FALSE(bk->Aktualisiere_Daten(sid, 0, true, true));
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerBKFaecher")), 0);
    const int gewaehlt = sja[2];
    // The callback is stored beyond this line, so it captures a local copy of the number.
    TSchuelerBKAbschluss::setAbschnittWahl([gewaehlt](qint64) { return qint64(gewaehlt); });
    EXPECT_TRUE(bk->Aktualisiere_Daten(sid, 0, true, true));
    // The choice is set through a static function and would otherwise stay in force for later
    // tests.
    TSchuelerBKAbschluss::setAbschnittWahl({});
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerBKFaecher where Schuljahresabschnitts_ID=?"),
                   {gewaehlt}),
              1);

    // A row added in the grid takes the abbreviation of its subject.
    db::Query *q = bkFaecher->Datenquelle();
    // Only the subject is entered. The lookup by student below succeeds only if the object has
    // filled in Schueler_ID as well as the abbreviation.
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("Fach_ID"))->setValue(fachM);
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(bkFach(sid, fachM, "FachKrz"), QStringLiteral("M"));
    ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerBKFaecher where Fach_ID=?"), {fachM}));
    // The row was deleted by SQL past the open query, so the query is closed and loaded again.
    q->close();
    bkFaecher->Lese_Daten(sid);

    // A locked student's rows cannot be changed in the grid.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Gesperrt=? where ID=?"), {"+", sid}));
    // The lock was written by SQL; showing the student again lets the object see it.
    schuelerZeigen(sid);
    meldungen.clear();
    EXPECT_FALSE(q->append());
    EXPECT_FALSE(q->remove());
    // Two messages, one for each refused call.
    EXPECT_EQ(meldungen,
              QStringList({QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist Gesperrt"),
                           QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist Gesperrt")}));
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerBKFaecher where Schueler_ID=?"), {sid}), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, BKAbschlussTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

// Adds nothing to its base; it only gives the suite a name of its own. The object graph is built
// by the application's own functions here, not wired by hand as in BKAbschlussTest.
class BKPruefungsobjekte : public schuelertest::SchuelerTest
{
};

// The graph makes the examination objects where the school form has them, each wired to its rows.
TEST_P(BKPruefungsobjekte, MadeByTheSchoolForm)
{
    createSJA_Verwalter()->setConnection(&conn());
    for (const char *form : {"BK", "R", "G"}) {
        SCOPED_TRACE(form);
        // Keeps a single school row, so the form of this round is the one that is loaded.
        exec("DELETE FROM EigeneSchule");
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO EigeneSchule (SchulNr, Bezeichnung1, SchulformKrz, "
                                        "Schuljahresabschnitts_ID) VALUES ('123456', 'Testschule', ?, 1)"),
                         {QString::fromLatin1(form)}));
        db::Query schule(&conn());
        EigeneSchuleObj = new TEigeneSchule(&schule);
        EigeneSchuleObj->Lese_Daten(true);
        // Must follow the loading of the school, whose form decides which objects are made.
        SchuelerObjekteErzeugen();
        const TSchuelerObjektGraph &g = SchuelerObjekte();
        // A missing entry gives a null pointer and the cast keeps it null, so one comparison
        // covers both absence and a wrong type.
        auto *bk = dynamic_cast<TSchuelerBKAbschluss *>(g.value(QStringLiteral("BKAbschluss")));
        auto *bkFaecher = dynamic_cast<TSchuelerBKFaecher *>(g.value(QStringLiteral("BKFaecher")));
        auto *zp10 = dynamic_cast<TSchuelerZP10 *>(g.value(QStringLiteral("ZP10")));
        const bool istBK = QLatin1String(form) == QLatin1String("BK");
        EXPECT_EQ(bk != nullptr, istBK);
        EXPECT_EQ(bkFaecher != nullptr, istBK);
        EXPECT_EQ(zp10 != nullptr, QLatin1String(form) == QLatin1String("R"));
        if (bk) {
            EXPECT_EQ(bk->fBKFaecher, bkFaecher);
            EXPECT_EQ(bkFaecher->Parent, bk);
            EXPECT_EQ(AktSchueler->BKAbschluss, bk);
        }
        if (zp10) {
            EXPECT_EQ(zp10->Parent, AktSchueler);
        }
        // The student objects go before the school object, and that goes before the local query it
        // was built on.
        SchuelerObjekteFreigeben();
        delete EigeneSchuleObj;
        EigeneSchuleObj = nullptr;
    }
    // Made once before the loop, so it is released once after the last form.
    destroySJA_Verwalter();
}

INSTANTIATE_TEST_SUITE_P(Kinds, BKPruefungsobjekte,
                         testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB), dm1test::kindName);
