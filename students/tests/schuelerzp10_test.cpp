// The central examination of year 10: rows fetched from a section's grades by kind, the subjects
// each examination takes, the update limited to the section, the copy of the final grades into
// the main section of the current term, and the lock and grade right where that copy runs.

#include "core/db/field.h"
#include "students/schuelerzp10.h"
#include "students/tests/abschnittfixture.h"

using abschnittfix::StudentDetailTest;

// Holds a TSchuelerZP10 wired by hand to the query of DM2 and to the fixture's student. The tests
// put rows straight into the tables, call the object and compare what the tables then contain,
// mostly through zeilen, so a result does not depend on what the object's query happens to show.
class ZP10Test : public StudentDetailTest
{
protected:
    void SetUp() override
    {
        StudentDetailTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns from that function only, so it has
        // to be asked for here. TearDown still runs then, and resetting the empty zp10 does
        // nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Starts from an empty table, so a row found later was written by the test itself.
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerZP10")));
        // D and M written, E a written language, BI chosen for the exam, SP neither, AG a
        // written subject taught in a working group.
        fachE = fach(QStringLiteral("E"), 30, 130);
        fachBI = fach(QStringLiteral("BI"), 40, 140);
        fachSP = fach(QStringLiteral("SP"), 50, 150);
        // The subject's short name is IF; AG is the course kind that zpSchueler gives its grade
        // row.
        fachAG = fach(QStringLiteral("IF"), 60, 160);
        for (int f : {fachD, fachM, fachE, fachAG})
            ASSERT_TRUE(conn().execute(
                QStringLiteral("update EigeneSchule_Faecher set IstSchriftlich=? where ID=?"), {"+", f}));
        // Clears the flag for all subjects first and sets it for E afterwards; in the other order
        // E would lose it again.
        ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule_Faecher set IstSprache=?"), {"-"}));
        ASSERT_TRUE(conn().execute(QStringLiteral("update EigeneSchule_Faecher set IstSprache=? where ID=?"),
                                   {"+", fachE}));

        zp10 = std::make_unique<TSchuelerZP10>(DM2->qrySchuelerZP10);
        zp10->setTabellenname(QStringLiteral("SchuelerZP10"));
        zp10->LinkFeld = QStringLiteral("Schueler_ID");
        zp10->Parent = schueler.get();
    }
    void TearDown() override
    {
        // The object refers to a query of DM2 and to the fixture's student, so it goes before the
        // base class cleans up.
        zp10.reset();
        StudentDetailTest::TearDown();
    }

    // A year-10 student with a main section of the current term and its grades.
    int zpSchueler(const QString &name)
    {
        const int sid = neuerSchueler(name, klasse07, "10a", jg.value("10"));
        // sja[2] serves as the current term and sja[1] as an earlier one throughout these tests.
        abschnittId[sid] = abschnittAnlegen(sid, sja[2], klasse07, jg.value("10"));
        zpNote(abschnittId[sid], fachD, "3-");
        zpNote(abschnittId[sid], fachM, "2+");
        zpNote(abschnittId[sid], fachE, "4");
        // No grade and not a written subject: the "+" in Prf10Fach is the one reason to take BI.
        zpNote(abschnittId[sid], fachBI, "", "", "+");
        // The counterpart to BI: a grade, but neither written nor marked, so SP must not turn up
        // in any result. IF below is written and graded, yet its course kind keeps it out.
        zpNote(abschnittId[sid], fachSP, "2");
        zpNote(abschnittId[sid], fachAG, "1", "AG");
        return sid;
    }
    // Returns the ID of the new grade row, which a test needs when the same subject has a grade in
    // two sections.
    int zpNote(int abschnitt, int fachId, const char *note, const char *kursart = "", const char *p10 = "-")
    {
        return fx->insert(
            QStringLiteral("SchuelerLeistungsdaten"),
            {"Abschnitt_ID", "Fach_ID", "NotenKrz", "Hochrechnung", "AufZeugnis", "Kursart", "Prf10Fach"},
            {abschnitt, fachId, note, 0, "+", kursart, p10});
    }
    // Without abschluss the final grade is NULL, which zeilen prints as "~". MdlPruefungFW is not
    // written here, and the results below tell such a row from one the object made.
    int zpZeile(int sid, int sjaId, int fachId, const QVariant &abschluss = {})
    {
        return fx->insert(
            QStringLiteral("SchuelerZP10"),
            {"Schueler_ID", "Schuljahresabschnitts_ID", "Fach_ID", "NoteAbschluss", "MdlPruefung"},
            {sid, sjaId, fachId, abschluss, "-"});
    }
    // "Fach:Spalte" of the student's rows of the term, in subject order; NULL as "~".
    QStringList zeilen(int sid, const QString &spalte, int sjaId)
    {
        // The column name goes into the SQL text because a name cannot be bound as a parameter;
        // the callers pass fixed names. The grade is followed by MdlPruefung and MdlPruefungFW, so
        // "D:3--" is grade 3 with "-" in both. Ordering by ID as well gives doubled subjects a
        // fixed order.
        db::ResultSet rs;
        EXPECT_TRUE(
            conn().select(QStringLiteral("select F.FachKrz, Z.%1, Z.MdlPruefung, Z.MdlPruefungFW from "
                                         "SchuelerZP10 Z, EigeneSchule_Faecher F where F.ID=Z.Fach_ID and "
                                         "Z.Schueler_ID=? and Z.Schuljahresabschnitts_ID=? order by "
                                         "F.Sortierung, Z.ID")
                              .arg(spalte),
                          rs, {sid, sjaId}));
        QStringList out;
        for (const QVariantList &r : rs.rows)
            out << r.at(0).toString() + QLatin1Char(':') +
                       (r.at(1).isNull() ? QStringLiteral("~") : r.at(1).toString()) + r.at(2).toString() +
                       r.at(3).toString();
        return out;
    }

    // Main section of the current term by student ID, filled by zpSchueler.
    QMap<int, int> abschnittId;
    int fachE = 0, fachBI = 0, fachSP = 0, fachAG = 0;
    std::unique_ptr<TSchuelerZP10> zp10;
};

TEST_P(ZP10Test, KindsAndExaminationsTakeTheirSubjects)
{
    struct Fall
    {
        // Chooses the column that takes the grade: V for Vornote, K for NoteSchriftlich, A for
        // NoteAbschluss. F enters the subjects and leaves the grade NULL.
        char art;
        const char *pruefung;
        const char *spalte;
        QStringList erwartet;
    };
    // "ZP10" takes the written subjects D, M and E plus the marked BI, while "ZK" takes just D and
    // M. Grades lose their sign, so "2+" arrives as "2".
    const Fall faelle[] = {
        // "3-" becomes "3"; BI is taken for ZP10 by its exam mark, with an empty grade.
        {'V', "ZP10", "Vornote", {"D:3--", "M:2--", "E:4--", "BI:~--"}},
        {'K', "ZK", "NoteSchriftlich", {"D:3--", "M:2--"}},
        {'A', "ZP10", "NoteAbschluss", {"D:3--", "M:2--", "E:4--", "BI:~--"}},
        {'F', "ZP10", "NoteAbschluss", {"D:~--", "M:~--", "E:~--", "BI:~--"}},
    };
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.art);
        // A new student for each case, so the rows of one kind cannot show up in the result of the
        // next.
        const int sid = zpSchueler(QStringLiteral("ZP%1").arg(++n));
        ASSERT_TRUE(
            zp10->Aktualisiere_Daten(sid, sja[2], true, QLatin1Char(f.art), QString::fromLatin1(f.pruefung)));
        EXPECT_EQ(zeilen(sid, QString::fromLatin1(f.spalte), sja[2]), f.erwartet);
    }
}

TEST_P(ZP10Test, UpdateStaysInTheSectionAndSubjectsAreNotDoubled)
{
    const int sid = zpSchueler(QStringLiteral("Update"));
    // A row of an earlier examination term and one of this term.
    zpZeile(sid, sja[1], fachD, QStringLiteral("6"));
    // This row exists before the update and has no final grade yet, so the update has to fill it
    // and not add a second D.
    zpZeile(sid, sja[2], fachD);
    ASSERT_TRUE(zp10->Aktualisiere_Daten(sid, sja[2], false, QLatin1Char('A'), QStringLiteral("ZP10")));
    // D ends in a single "-" because its row from zpZeile was kept and just got the grade; the
    // rows the object added carry both flags.
    EXPECT_EQ(zeilen(sid, QStringLiteral("NoteAbschluss"), sja[2]),
              QStringList({"D:3-", "M:2--", "E:4--", "BI:~--"}));
    EXPECT_EQ(zeilen(sid, QStringLiteral("NoteAbschluss"), sja[1]), QStringList({"D:6-"}));

    // Subjects only, twice: every subject once per term.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(zp10->Aktualisiere_Daten(sid, sja[2], false, QLatin1Char('F'), QStringLiteral("ZP10")));
    // D, M, E and BI. Had the two runs added their subjects again, there would be 12 rows.
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerZP10 where Schueler_ID=? and "
                                  "Schuljahresabschnitts_ID=?"),
                   {sid, sja[2]}),
              4);
    // An unknown kind writes nothing.
    EXPECT_FALSE(zp10->Aktualisiere_Daten(sid, sja[2], true, QLatin1Char('X'), QStringLiteral("ZP10")));
    // Four rows of this term and one of the earlier term. The call passed true for emptying, so
    // the kind has to be refused before anything is deleted.
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerZP10 where Schueler_ID=?"), {sid}), 5);
}

TEST_P(ZP10Test, ObjectKeepsShowingItsStudent)
{
    const int gezeigt = zpSchueler(QStringLiteral("Gezeigt"));
    zpZeile(gezeigt, sja[2], fachD);
    zp10->Lese_Daten(gezeigt);
    const int anderer = zpSchueler(QStringLiteral("Anderer"));
    ASSERT_TRUE(zp10->Aktualisiere_Daten(anderer, sja[2], true, QLatin1Char('V'), QStringLiteral("ZP10")));
    db::Query *q = zp10->Datenquelle();
    ASSERT_TRUE(q->isActive());
    // The other student has just received four rows; a count of 1 shows that the object was not
    // switched over to that student.
    EXPECT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Schueler_ID"))->asInteger(), gezeigt);
    // A new row takes the current term.
    schuelerZeigen(gezeigt);
    // Neither student nor term is set on the new row. Both are filled in for the student shown
    // just before.
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("Fach_ID"))->setValue(fachM);
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // zeilen filters by term, so 2 means that the new M row landed in the current term beside D.
    EXPECT_EQ(zeilen(gezeigt, QStringLiteral("Vornote"), sja[2]).size(), 2);
}

TEST_P(ZP10Test, FinalGradesGoIntoTheMainSectionAfterAClassChange)
{
    const int sid = zpSchueler(QStringLiteral("Wechsel"));
    // The part of the term before the class change, with its own grade of D.
    const int vorher = abschnittAnlegen(sid, sja[2], klasse07b, jg.value("10"), 1);
    // The row ID is kept because the subject alone would not tell this D from the one in the main
    // section.
    const int dVorher = zpNote(vorher, fachD, "5");
    zpZeile(sid, sja[2], fachD, QStringLiteral("2"));
    zpZeile(sid, sja[2], fachM); // no final grade: the grade stays
    zpZeile(sid, sja[1], fachE, QStringLiteral("1"));
    ASSERT_TRUE(zp10->InLeistungsdatenUebernehmen(sid));
    const auto note = [&](int abschnitt, int fachId) {
        return conn()
            .scalar(QStringLiteral(
                        "select NotenKrz from SchuelerLeistungsdaten where Abschnitt_ID=? and Fach_ID=?"),
                    {abschnitt, fachId})
            .toString();
    };
    // The D grade "3-" is replaced by the final grade 2. M keeps "2+" as its final grade is NULL,
    // and E keeps "4" because its 1 belongs to the earlier term.
    EXPECT_EQ(note(abschnittId[sid], fachD), QStringLiteral("2"));
    EXPECT_EQ(note(abschnittId[sid], fachM), QStringLiteral("2+"));
    EXPECT_EQ(note(abschnittId[sid], fachE), QStringLiteral("4"));
    // The section from before the class change belongs to the same term, yet its D must keep the
    // 5.
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten where ID=?"), {dVorher})
                  .toString(),
              QStringLiteral("5"));
}

TEST_P(ZP10Test, LockAndGradeRightRefuseTheCopyAndTheGrid)
{
    struct Fall
    {
        const char *name;
        const char *gesperrt;
        bool recht;
        const char *meldung;
    };
    // Each case breaks one condition and meets the other, so the message shows which check refused
    // the copy.
    const Fall faelle[] = {
        {"Gesperrt", "+", true, "Die Bearbeitung ist nicht möglich, der Schüler ist gesperrt"},
        {"OhneRecht", "-", false,
         "Die Bearbeitung ist nicht möglich, Sie haben kein Recht, Leistungsdaten zu ändern"},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.name);
        const int sid = zpSchueler(QString::fromLatin1(f.name));
        zpZeile(sid, sja[2], fachD, QStringLiteral("1"));
        ASSERT_TRUE(
            conn().execute(QStringLiteral("update Schueler set Gesperrt=? where ID=?"), {f.gesperrt, sid}));
        const bool recht = f.recht;
        TSchuelerLeistung::setLeistungsRecht(
            [recht](TSchuelerLeistung &, TSchuelerLeistung::Aenderung) { return recht; });
        // Emptied in each round, since the comparison below expects exactly one message.
        meldungen.clear();
        EXPECT_FALSE(zp10->InLeistungsdatenUebernehmen(sid));
        EXPECT_EQ(meldungen, QStringList(QString::fromUtf8(f.meldung)));
        // The row offers a final grade of 1, so an unchanged "3-" proves that nothing was copied
        // before the refusal.
        EXPECT_EQ(
            conn()
                .scalar(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten where Abschnitt_ID=? and "
                                       "Fach_ID=?"),
                        {abschnittId[sid], fachD})
                .toString(),
            QStringLiteral("3-"));
    }

    // The grid of a locked student: inserting, editing and deleting are refused.
    const int sid = zpSchueler(QStringLiteral("Raster"));
    zpZeile(sid, sja[2], fachD, QStringLiteral("1"));
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Gesperrt=? where ID=?"), {"+", sid}));
    // The lock is written first and the student shown after it, so that the object works with the
    // locked state.
    schuelerZeigen(sid);
    zp10->Lese_Daten(sid);
    db::Query *q = zp10->Datenquelle();
    meldungen.clear();
    EXPECT_FALSE(q->append());
    EXPECT_FALSE(q->edit());
    EXPECT_FALSE(q->remove());
    // One message for each of the three refused actions.
    EXPECT_EQ(meldungen.size(), 3);
    EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerZP10 where Schueler_ID=?"), {sid}), 1);
}

TEST_P(ZP10Test, FailingRowLeavesTheRowsAsTheyWere)
{
    const bool sqlite = GetParam() == dbtest::Backend::SQLite;
    // With true the old rows are deleted before the new ones are written, so the deletion has to
    // be undone too.
    for (const bool leeren : {false, true}) {
        SCOPED_TRACE(leeren);
        const int sid = zpSchueler(QStringLiteral("Fehler%1").arg(int(leeren)));
        // Its empty grade is the state to return to. By the time BI fails, D may already have been
        // updated or deleted.
        zpZeile(sid, sja[2], fachD);
        // The row of BI, the last subject, cannot be written.
        ASSERT_TRUE(conn().execute(
            (sqlite ? QStringLiteral(
                          "create trigger ZP10Fehler before insert on SchuelerZP10 when NEW.Fach_ID=%1 "
                          "begin select raise(abort, 'Testfehler'); end")
                    : QStringLiteral(
                          "create trigger ZP10Fehler before insert on SchuelerZP10 for each row if "
                          "NEW.Fach_ID=%1 then signal sqlstate '45000' set message_text='Testfehler'; "
                          "end if"))
                .arg(fachBI)))
            << conn().lastErrorText().toStdString();
        meldungen.clear();
        const bool ok =
            zp10->Aktualisiere_Daten(sid, sja[2], leeren, QLatin1Char('A'), QStringLiteral("ZP10"));
        // Dropped ahead of the checks, because the next round creates a trigger of the same name
        // and needs to insert freely.
        ASSERT_TRUE(conn().execute(QStringLiteral("drop trigger ZP10Fehler")));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(meldungen.size(), 1);
        // NULL with a single "-" is the row as zpZeile wrote it. An update left behind would show
        // "D:3-", a newly made row two dashes.
        EXPECT_EQ(zeilen(sid, QStringLiteral("NoteAbschluss"), sja[2]), QStringList({"D:~-"}));
    }
}

// Runs the whole suite once per database; the trigger test reads this parameter to choose its SQL
// dialect.
INSTANTIATE_TEST_SUITE_P(Backends, ZP10Test,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);
