// Guardians and notes of a student: the question for a second person at a single-parent kind, a
// deleted guardian leaving his person groups in the same transaction, and who created or changed
// a note.

#include "core/db/field.h"
#include "students/schuelererzadr.h"
#include "students/schuelervermerk.h"
#include "students/tests/schuelertestsupport.h"

using schuelertest::SchuelerTest;

namespace {

// Only a part of the question's text. It serves both to prepare an answer and to find the question
// among those asked.
const QString kFrage = QStringLiteral("Bei der Erzieherart");

} // namespace

// Works on student 1 through the application's own object graph. Rows put in by SQL become visible
// only after Lese_Daten, so tests insert first and load afterwards.
class Erzieher : public SchuelerTest
{
protected:
    void SetUp() override
    {
        SchuelerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A kind meant for two persons, as a contrast to the single-parent kinds 1 and 2.
        exec("INSERT INTO K_ErzieherArt (ID, Bezeichnung) VALUES (5, 'Eltern')");
        // The catalogue object gives the kinds' query its text at sign-in.
        dm->qryErzieherArt->setSql(QStringLiteral("select * from K_ErzieherArt"));
        ASSERT_TRUE(dm->qryErzieherArt->open()) << dm->qryErzieherArt->lastError().toStdString();
        listeAuf(1);
    }
    // Fetched anew on each call, so the tests hold no pointer to the query themselves.
    db::Query *erz() { return AktSchueler->ErzieherAdresse->Datenquelle(); }
    db::Field *E(const char *name) { return erz()->fieldByName(QString::fromLatin1(name)); }
    int guardian(const QString &name)
    {
        exec(
            "INSERT INTO SchuelerErzAdr (Schueler_ID, ErzieherArt_ID, Name1, Sortierung) VALUES (1, 1, ?, 1)",
            {name});
        // The highest ID is that of the row just inserted, as nothing else adds guardians in
        // between.
        return anzahl(QStringLiteral("select max(ID) from SchuelerErzAdr"));
    }
    // Person_ID alone does not identify a person: "E" and "S" may carry the same number, and
    // PersonArt tells them apart.
    void gruppe(int personId, const char *art)
    {
        exec("INSERT INTO Personengruppen_Personen (Gruppe_ID, Person_ID, PersonArt) VALUES (1, ?, ?)",
             {personId, QString::fromLatin1(art)});
    }
};

// The question comes when a single-parent kind has a second first name or a second surname; either
// one is enough. "Nein" refuses the save, "Ja" lets it through. With the kind for two persons, or
// with both fields empty, nothing is asked and the prepared "Nein" has no effect.
TEST_P(Erzieher, SecondPersonAtASingleParentKindIsAskedFor)
{
    struct Fall
    {
        int art; // K_ErzieherArt: 1 Mutter, 2 Vater, 5 Eltern
        const char *name2, *vorname2;
        int antwort;
        bool gefragt, gespeichert;
    };
    const Fall faelle[] = {
        {1, "", "Jens", schuelertest::Nein, true, false},
        {1, "", "Jens", schuelertest::Ja, true, true},
        {2, "Meier", "", schuelertest::Nein, true, false},
        {5, "Meier", "Jens", schuelertest::Nein, false, true},
        {1, "", "", schuelertest::Nein, false, true},
    };
    int n = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(n);
        AktSchueler->ErzieherAdresse->Lese_Daten(1);
        // The answer has to be ready before post, which asks the question while saving.
        antworten = {{kFrage, f.antwort}};
        gefragt.clear();
        const QString name = QStringLiteral("Erz%1").arg(++n);
        ASSERT_TRUE(erz()->append()) << erz()->lastError().toStdString();
        E("Name1")->setValue(name);
        E("ErzieherArt_ID")->setValue(f.art);
        E("Name2")->setValue(QString::fromLatin1(f.name2));
        E("Vorname2")->setValue(QString::fromLatin1(f.vorname2));
        const bool ok = erz()->post();
        // A refused post leaves the new row in editing; cancel drops it before the next case loads
        // the list.
        if (!ok)
            erz()->cancel();
        EXPECT_EQ(ok, f.gespeichert);
        // Each case has a name of its own, so the count is not disturbed by guardians saved
        // earlier.
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerErzAdr where Name1=?"), {name}),
                  f.gespeichert ? 1 : 0);
        EXPECT_EQ(!gefragt.filter(kFrage).isEmpty(), f.gefragt) << gefragt.join(u'|').toStdString();
    }
}

TEST_P(Erzieher, DeletedGuardianLeavesHisPersonGroupsOnly)
{
    const int weg = guardian(QStringLiteral("Weg"));
    const int bleibt = guardian(QStringLiteral("Bleibt"));
    gruppe(weg, "E");
    gruppe(weg, "S"); // a student of the same number stays
    gruppe(bleibt, "E");
    // Loaded after the direct inserts, otherwise locate could not find the guardian.
    AktSchueler->ErzieherAdresse->Lese_Daten(1);
    ASSERT_TRUE(erz()->locate(QStringLiteral("ID"), weg));
    erz()->remove();
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerErzAdr where ID=?"), {weg}), 0);
    EXPECT_EQ(anzahl(QStringLiteral(
                         "select count(*) from Personengruppen_Personen where Person_ID=? and PersonArt='E'"),
                     {weg}),
              0);
    EXPECT_EQ(anzahl(QStringLiteral(
                         "select count(*) from Personengruppen_Personen where Person_ID=? and PersonArt='S'"),
                     {weg}),
              1);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from Personengruppen_Personen where Person_ID=?"), {bleibt}),
        1);
    // The rows are shown again without the deleted one.
    EXPECT_EQ(erz()->recordCount(), 1);
    EXPECT_EQ(E("ID")->asInteger(), bleibt);
}

// The trigger refuses the guardian's deletion. His group entry must survive too, which holds only
// if both deletions stand or fall together.
TEST_P(Erzieher, FailingGuardianDeleteKeepsHisPersonGroups)
{
    const int id = guardian(QStringLiteral("Fest"));
    gruppe(id, "E");
    const bool maria = GetParam() == dm1test::Kind::MariaDB;
    ASSERT_TRUE(exec(
        maria ? QStringLiteral("create trigger erz_loeschsperre before delete on SchuelerErzAdr for each "
                               "row signal sqlstate '45000' set message_text='gesperrt'")
              : QStringLiteral("create trigger erz_loeschsperre before delete on SchuelerErzAdr begin "
                               "select raise(abort, 'gesperrt'); end")));
    AktSchueler->ErzieherAdresse->Lese_Daten(1);
    ASSERT_TRUE(erz()->locate(QStringLiteral("ID"), id));
    // Emptied so that the message found at the end stems from this deletion.
    gefragt.clear();
    EXPECT_FALSE(erz()->remove());
    // Dropped before the checks, so it is gone whatever they find.
    exec(QStringLiteral("drop trigger erz_loeschsperre"));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerErzAdr where ID=?"), {id}), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Personengruppen_Personen where Person_ID=?"), {id}),
              1);
    // The database's message was shown.
    EXPECT_FALSE(gefragt.filter(QStringLiteral("gesperrt")).isEmpty()) << gefragt.join(u'|').toStdString();
}

TEST_P(Erzieher, NotesRecordWhoCreatedAndWhoChangedThem)
{
    // Makes sure the graph holds the specialised note object and not just a general one.
    ASSERT_NE(TSchueler::Als<TSchuelerVermerk>(AktSchueler->Vermerk), nullptr);
    exec("INSERT INTO K_Vermerkart (ID, Bezeichnung) VALUES (1, 'Allgemein')");
    AktSchueler->Vermerk->Lese_Daten(1);
    db::Query *v = AktSchueler->Vermerk->Datenquelle();
    ASSERT_TRUE(v->append());
    v->fieldByName(QStringLiteral("VermerkArt_ID"))->setValue(1);
    v->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("Erster Eintrag"));
    ASSERT_TRUE(v->post()) << v->lastError().toStdString();
    const int id = anzahl(QStringLiteral("select max(ID) from SchuelerVermerke"));
    EXPECT_EQ(wert(QStringLiteral("select AngelegtVon from SchuelerVermerke where ID=?"), {id}).toString(),
              QStringLiteral("Tester"));
    // A new note has a creator but no changer; the column stays NULL until the first edit.
    EXPECT_TRUE(wert(QStringLiteral("select GeaendertVon from SchuelerVermerke where ID=?"), {id}).isNull());

    // A different user makes the two columns distinguishable: the creator must remain "Tester"
    // while the changer becomes "Zweiter".
    AktSchueler->Bearbeiter = QStringLiteral("Zweiter");
    ASSERT_TRUE(v->locate(QStringLiteral("ID"), id));
    ASSERT_TRUE(v->edit());
    v->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("Geändert"));
    ASSERT_TRUE(v->post()) << v->lastError().toStdString();
    EXPECT_EQ(wert(QStringLiteral("select AngelegtVon from SchuelerVermerke where ID=?"), {id}).toString(),
              QStringLiteral("Tester"));
    EXPECT_EQ(wert(QStringLiteral("select GeaendertVon from SchuelerVermerke where ID=?"), {id}).toString(),
              QStringLiteral("Zweiter"));
}

// A note left without its kind holds the list on its student: the question comes once, "Ja" keeps
// the note to be completed, "Nein" drops it; either way the next student waits for the next move.
TEST_P(Erzieher, IncompleteNoteHoldsTheListOnItsStudent)
{
    exec("INSERT INTO K_Vermerkart (ID, Bezeichnung) VALUES (1, 'Allgemein')");
    AktSchueler->Vermerk->Lese_Daten(1);
    db::Query *v = AktSchueler->Vermerk->Datenquelle();
    for (const auto &f : schuelertest::kAngabenFehlenFaelle) {
        SCOPED_TRACE(f.name);
        // A note kept by the previous case is still being edited and would get in the way of a new
        // one.
        if (v->state() != db::DatasetState::Browse)
            v->cancel();
        ASSERT_TRUE(v->append());
        // Only the text is filled in. VermerkArt_ID stays empty, which makes the note incomplete.
        v->fieldByName(QStringLiteral("Bemerkung"))->setValue(QStringLiteral("Elterngespräch"));
        angabenFehlenAntworten(f.antwort);
        // Moving to student 2 triggers the check of the open note and must fail, whichever answer
        // is given.
        EXPECT_FALSE(liste()->locate(QStringLiteral("ID"), 2));
        EXPECT_EQ(F("ID")->asLargeInt(), 1);
        nurAngabenFehlenGefragt();
        // The state says something only about an open query, so this is asserted first.
        ASSERT_TRUE(v->isActive());
        EXPECT_EQ(v->state(), f.danach);
    }
    gefragt.clear();
    // Nothing is pending after the last case, so the same move now succeeds without a question. No
    // incomplete note has reached the table.
    ASSERT_TRUE(liste()->locate(QStringLiteral("ID"), 2));
    EXPECT_TRUE(gefragt.isEmpty()) << gefragt.join(u'|').toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerVermerke")), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Erzieher, testing::Values(dm1test::Kind::SQLite, dm1test::Kind::MariaDB),
                         dm1test::kindName);
