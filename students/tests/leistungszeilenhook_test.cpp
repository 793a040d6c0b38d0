// The grade-row rule as the grade object's permission hook: real grade rows on SQLite and the
// MariaDB test server, changed through the grade object as the grid does.

#include "core/db/field.h"
#include "students/leistungszeilenregel.h"
#include "students/tests/abschnittfixture.h"

using abschnittfix::StudentDetailTest;

// Installs the row rule for the time of one test and feeds it a user the test can change at will.
// The cases then go through the grade object's dataset, so they show that the rule is really asked
// on edit, append and delete.
class LeistungsZeilenHookTest : public StudentDetailTest
{
protected:
    void SetUp() override
    {
        StudentDetailTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rule gets a function and not a fixed user, so a case can change benutzer without
        // installing the rule again.
        LeistungsZeilenRegelInstallieren([this] { return benutzer; });
    }
    void TearDown() override
    {
        // The installed function holds this, so it must be replaced by an empty one before the
        // fixture is destroyed.
        LeistungsZeilenRegelInstallieren({});
        StudentDetailTest::TearDown();
    }

    TLeistungsBenutzer benutzer;
};

TEST_P(LeistungsZeilenHookTest, EveryGradeWriteObeysTheRule)
{
    constexpr int ich = 12;
    // The inputs are the user's rights, the class teacher role, the term, the class's lock and
    // whose row it is; the last two fields are the expected answers.
    struct Fall
    {
        const char *was;
        bool admin;
        QSet<int> rechte;
        bool klassenlehrer;
        int sjaIndex;       // 2: the current term
        bool notenGesperrt; // the class's lock
        bool eigeneZeile;   // the row's teacher is the user's
        // loeschen is also the expected answer for appending a row.
        bool bearbeiten, loeschen;
    };
    // Editing can be allowed where deleting is not: right 21 lets a teacher change the own row but
    // not remove it, and right 23 edits a row of an earlier term under the lock. Right 22 as class
    // teacher allows both, but only in the current term and without the lock.
    const Fall faelle[] = {
        {"subject teacher, own row", false, {21}, false, 2, false, true, true, false},
        {"subject teacher, other row", false, {21}, false, 2, false, false, false, false},
        {"subject teacher, own row, locked", false, {21}, false, 2, true, true, false, false},
        {"class teacher with 22", false, {22}, true, 2, false, false, true, true},
        {"class teacher with 22, locked", false, {22}, true, 2, true, false, false, false},
        {"class teacher with 22, earlier term", false, {22}, true, 1, false, false, false, false},
        {"right 23, earlier term, edit under the lock", false, {23}, false, 1, true, false, true, false},
        {"administrator", true, {}, false, 2, false, false, true, true},
    };
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.was);
        // Starts from an empty user, so that no right or class of the previous case is left over.
        benutzer = {};
        benutzer.Rechte.Angemeldet = true;
        benutzer.Rechte.IstAdmin = f.admin;
        benutzer.Rechte.Rechte = f.rechte;
        if (f.klassenlehrer)
            benutzer.Rechte.KlassenlehrerVon = {klasse07};
        benutzer.Lehrer_ID = ich;

        const int sid = neuerSchueler(QStringLiteral("Hook%1").arg(++n), klasse07, "07a", jg.value("07"));
        // All cases share this one class, so the lock is written in both directions; otherwise a
        // locked case would leave it set for the next one.
        ASSERT_TRUE(conn().execute(QStringLiteral("update Klassen set NotenGesperrt=? where ID=?"),
                                   {f.notenGesperrt ? "+" : "-", klasse07}));
        const int a = abschnittAnlegen(sid, sja[f.sjaIndex], klasse07, jg.value("07"));
        const int l = note(a, fachD, "3");
        // 99 stands for a teacher other than the signed-in one, whose ID is 12.
        ASSERT_TRUE(
            conn().execute(QStringLiteral("update SchuelerLeistungsdaten set Fachlehrer_ID=? where ID=?"),
                           {f.eigeneZeile ? ich : 99, l}));
        abschnitt->Lese_Daten(sid, a);
        leistung->Lese_Daten(a);
        db::Dataset *noten = leistung->Datenquelle();
        meldungen.clear();

        ASSERT_TRUE(noten->locate(QStringLiteral("ID"), l));
        const bool bearbeitet = noten->edit();
        if (bearbeitet) {
            noten->fieldByName(QStringLiteral("NotenKrz"))->setValue(QStringLiteral("2"));
            EXPECT_TRUE(noten->post()) << noten->lastError().toStdString();
        }
        EXPECT_EQ(bearbeitet, f.bearbeiten);
        // The stored grade shows the outcome: 2 after an allowed edit, still 3 after a refused
        // one.
        EXPECT_EQ(
            conn().scalar(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten where ID=?"), {l}),
            QVariant(f.bearbeiten ? "2" : "3").toString());
        if (!f.bearbeiten) {
            EXPECT_FALSE(meldungen.isEmpty());
        }

        // A permitted append is cancelled again, so the count at the end concerns only the row
        // under test, which is located anew for the delete.
        const bool eingefuegt = noten->append();
        if (eingefuegt)
            noten->cancel();
        EXPECT_EQ(eingefuegt, f.loeschen);
        const bool geloescht = noten->locate(QStringLiteral("ID"), l) && noten->remove();
        EXPECT_EQ(geloescht, f.loeschen);
        EXPECT_EQ(zahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=?"), {l}),
                  f.loeschen ? 0 : 1);
    }
}

// Runs the whole table of cases once on each backend.
INSTANTIATE_TEST_SUITE_P(Backends, LeistungsZeilenHookTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);
