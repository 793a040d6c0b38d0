// Clean-up of a term on a real school database of either kind.

#include <QComboBox>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

#include "masterdata/aufraeumen.h"
#include "masterdata/tests/katalogtestsupport.h"
#include "ui/tests/screenshottesting.h"

namespace {

using katalogtest::KatalogTest;
using masterdata::TAufraeumen;

// Each test starts from the rows SetUp seeds: five students, four courses and the links between
// them. A student's ID is also the ID of their term section, so the helpers and tests can go from
// a student to their grade rows without a lookup.
class AufraeumenTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // asked for here before any statement runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows already in these tables would distort the exact counts below and could keep a
        // course in use.
        for (const char *t : {"SchuelerLeistungsdaten", "SchuelerTelefone", "SchuelerListe_Inhalt",
                              "Kurs_Schueler", "KursLehrer", "Kurse", "SchuelerAbiFaecher"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)));
        sja = eigeneSchule(QStringLiteral("GY"), 2020, 2);
        exec(QStringLiteral("insert into Schuljahresabschnitte (ID, Jahr, Abschnitt) values (?, 2021, 1)"),
             {sja + 100});
        // (ID, status, mark, term): 1-3 go, 4 stays (active), 5 is a leaver of another term.
        const std::tuple<int, int, const char *, int> schueler[] = {
            {1, 8, "-", sja}, {2, 9, "-", sja}, {3, 2, "+", sja}, {4, 2, "-", sja}, {5, 8, "-", sja + 100}};
        for (const auto &[id, status, geloescht, abschnitt] : schueler) {
            exec(
                QStringLiteral(
                    "insert into Schueler (ID, Name, Vorname, Status, Geloescht, Schuljahresabschnitts_ID) "
                    "values (?, ?, 'Vorname', ?, ?, ?)"),
                {id, QStringLiteral("Schüler%1").arg(id), status, QString::fromLatin1(geloescht), abschnitt});
            // The section takes the student's ID. zeilenVon relies on this when it counts grade
            // rows by Abschnitt_ID.
            exec(QStringLiteral(
                     "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID) "
                     "values (?, ?, ?)"),
                 {id, id, abschnitt});
            exec(QStringLiteral("insert into SchuelerErzAdr (ID, Schueler_ID) values (?, ?)"), {id, id});
            exec(QStringLiteral("insert into SchuelerTelefone (ID, Schueler_ID) values (?, ?)"), {id, id});
            exec(QStringLiteral("insert into SchuelerListe_Inhalt (Liste_ID, Schueler_ID) values (1, ?)"),
                 {id});
        }
        // Courses 10 (grade row of student 4), 11 (members and a teacher, no grade), 12 (exam subject),
        // 13 (another term).
        for (const auto &[id, abschnitt] :
             {std::pair{10, sja}, std::pair{11, sja}, std::pair{12, sja}, std::pair{13, sja + 100}})
            exec(QStringLiteral("insert into Kurse (ID, KurzBez, Schuljahresabschnitts_ID) values (?, ?, ?)"),
                 {id, QStringLiteral("K%1").arg(id), abschnitt});
        // Section 4 belongs to student 4, who stays, so course 10 still has a grade row after the
        // clean-up.
        exec(QStringLiteral(
            "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Kurs_ID) values (1, 4, 10)"));
        // Section 1 belongs to student 1, who goes, which leaves course 11 without a grade row.
        exec(QStringLiteral(
            "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Kurs_ID) values (2, 1, 11)"));
        // Student 4 stays a student, but this membership alone must not keep course 11.
        exec(QStringLiteral("insert into Kurs_Schueler (Kurs_ID, Schueler_ID) values (11, 4)"));
        exec(QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID) values (11, 7)"));
        // Course 12 has no grade row at all; this exam subject is what keeps it.
        exec(QStringLiteral("insert into SchuelerAbiFaecher (ID, Schueler_ID, Kurs_ID) values (1, 4, 12)"));
    }

    // Adds up the student's rows over eight tables. Counts can't be negative, so 0 proves that
    // nothing is left in any of them. From the seeded rows student 2 has 5 and student 4, who is
    // in every table, has 8.
    int zeilenVon(int schuelerID)
    {
        int n = 0;
        for (const char *t : {"SchuelerLernabschnittsdaten", "SchuelerErzAdr", "SchuelerTelefone",
                              "SchuelerListe_Inhalt", "Kurs_Schueler", "SchuelerAbiFaecher"})
            n +=
                wert(
                    QStringLiteral("select count(*) from %1 where Schueler_ID=?").arg(QString::fromLatin1(t)),
                    {schuelerID})
                    .toInt();
        n += wert(QStringLiteral("select count(*) from Schueler where ID=?"), {schuelerID}).toInt();
        // Grade rows hang off the section; passing the student's ID works because SetUp gives both
        // the same number.
        n += wert(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?"),
                  {schuelerID})
                 .toInt();
        return n;
    }

    int sja = 0;
};

TEST_P(AufraeumenTest, LeaversAndMarkedStudentsOfTheTermGoWithEveryRowAndUnusedCoursesAfter)
{
    TAufraeumen a(&conn());
    // Students 1 and 2 come in by status 8 and 9, student 3 by the mark "+" in spite of status 2.
    // Index 2 below relies on student 3 being last in the list.
    const auto schueler = a.Schueler(sja);
    ASSERT_EQ(schueler.size(), 3);
    EXPECT_EQ(schueler[2].Name, QStringLiteral("Schüler3, Vorname"));
    QList<int> schritte;
    // The callback receives a running count, one call for each of the three students.
    EXPECT_TRUE(a.SchuelerLoeschen(schueler, [&](int n) { schritte << n; }));
    EXPECT_EQ(schritte, (QList<int>{1, 2, 3}));
    for (int id : {1, 2, 3})
        EXPECT_EQ(zeilenVon(id), 0) << id;
    EXPECT_GT(zeilenVon(4), 0);
    EXPECT_GT(zeilenVon(5), 0);

    // Course 11 lost its only grade row with student 1: it goes with its member and teacher rows.
    EXPECT_EQ(a.KurseBereinigen(sja), 1);
    // Course 10 is held by a grade row and course 12 by an exam subject; course 13 is unused too,
    // but lies in term sja + 100, which was not asked for.
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurse where ID in (10, 12, 13)")).toInt(), 3);
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurse where ID=11")).toInt(), 0);
    EXPECT_EQ(anzahl(QStringLiteral("KursLehrer")), 0);
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurs_Schueler where Kurs_ID=11")).toInt(), 0);
}

TEST_P(AufraeumenTest, AFailingStudentStaysCompleteAndIsListedWhileTheOthersGo)
{
    // Both triggers refuse only the delete of student 2, each in its database's own way of raising
    // an error.
    if (isMariaDb())
        exec(QStringLiteral(
            "create trigger test_loeschsperre before delete on Schueler for each row begin "
            "if old.ID=2 then signal sqlstate '45000' set message_text='Schüler gesperrt'; end if; "
            "end"));
    else
        exec(QStringLiteral("create trigger test_loeschsperre before delete on Schueler when old.ID=2 begin "
                            "select raise(abort, 'Schüler gesperrt'); end"));
    // Taken before the run so that the comparison below shows whether dependent rows removed ahead
    // of the refused delete came back.
    const int vorher = zeilenVon(2);
    TAufraeumen a(&conn());
    EXPECT_FALSE(a.SchuelerLoeschen(a.Schueler(sja)));
    // The block is lifted ahead of the ASSERT, because a failing ASSERT leaves the test at once.
    loeschSperreAufheben();
    ASSERT_EQ(a.Fehler().size(), 1);
    // An entry starts with the name and the ID in brackets; the database's own error text follows,
    // here with the trigger's "gesperrt".
    EXPECT_TRUE(a.Fehler()[0].startsWith(QStringLiteral("Schüler2, Vorname (2): ")))
        << a.Fehler()[0].toStdString();
    EXPECT_TRUE(a.Fehler()[0].contains(QStringLiteral("gesperrt")));
    EXPECT_EQ(zeilenVon(2), vorher);
    EXPECT_EQ(zeilenVon(1), 0);
    EXPECT_EQ(zeilenVon(3), 0);
}

TEST_P(AufraeumenTest, TermWithoutSuchStudentsFindsNone)
{
    // Gives all students the values of student 4, the one in this term who is not picked.
    exec(QStringLiteral("update Schueler set Status=2, Geloescht='-'"));
    TAufraeumen a(&conn());
    EXPECT_TRUE(a.Schueler(sja).isEmpty());
}

TEST_P(AufraeumenTest, WindowAsksFirstAndSaysFertigOnlyWhenAllWentThrough)
{
    masterdata::TFrm_Aufraeumen frm(&conn());
    EXPECT_FALSE(frm.btnStArt->isEnabled());
    const int index = frm.edJahr->findData(sja);
    // findData returns -1 for a term that is not in the list; position 0 is refused as well.
    ASSERT_GT(index, 0);
    frm.edJahr->setCurrentIndex(index);
    EXPECT_TRUE(frm.btnStArt->isEnabled());
    EXPECT_EQ(frm.edJahr->currentText(), QStringLiteral("2020/21, 2. Abschnitt"));

    // No: nothing goes.
    antworten = {util::mrNo};
    frm.btnStArtClick();
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_TRUE(meldungen[0].text.startsWith(QStringLiteral("Es werden sämtliche Daten von 3 Schülern")));
    EXPECT_EQ(anzahl(QStringLiteral("Schueler")), 5);
    EXPECT_EQ(anzahl(QStringLiteral("Kurse")), 4);

    // The answer is set before the click and the old messages are dropped, so index 0 is the
    // question again and index 1 the closing message.
    antworten = {util::mrYes};
    meldungen.clear();
    frm.btnStArtClick();
    ASSERT_EQ(meldungen.size(), 2u);
    EXPECT_EQ(meldungen[1].text, QStringLiteral("Fertig"));
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    // Five students less three, and below four courses less course 11.
    EXPECT_EQ(anzahl(QStringLiteral("Schueler")), 2);
    EXPECT_EQ(anzahl(QStringLiteral("Kurse")), 3);

    // Nothing left in the term: the message, and no course is touched.
    exec(QStringLiteral("insert into Kurse (ID, KurzBez, Schuljahresabschnitts_ID) values (20, 'leer', ?)"),
         {sja});
    meldungen.clear();
    frm.btnStArtClick();
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_EQ(meldungen[0].text,
              QStringLiteral("Es wurden keine Schüler mit Status \"Abgänger\", \"Abschluss\" "
                             "oder \"Gelöscht\" im Schuljahr 2020/21, 2. Abschnitt gefunden"));
    // Course 20 has no grade row and would go if the courses were cleaned; three courses plus this
    // one make 4.
    EXPECT_EQ(anzahl(QStringLiteral("Kurse")), 4);
}

TEST_P(AufraeumenTest, Screenshot)
{
    // Rendering needs a target folder and runs on SQLite only, so the two backends don't write the
    // same picture twice.
    if (uitest::screenshotDir().isEmpty() || isMariaDb())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    masterdata::TFrm_Aufraeumen frm(&conn());
    frm.edJahr->setCurrentIndex(frm.edJahr->findData(sja));
    uitest::shootWindow(&frm, QStringLiteral("masterdata-aufraeumen"));
}

// Runs each TEST_P above once per backend.
INSTANTIATE_TEST_SUITE_P(Backends, AufraeumenTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
