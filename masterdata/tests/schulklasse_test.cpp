/*
 * Runs the class object and the vocational-class object against a test database and compares what
 * they write with direct SQL reads. Most tests insert their rows by SQL, build the object, act
 * through its query and then look at the tables. The order matters: the school has to exist before
 * the object is set up, since the set-up filters to the school's own term. Replies to questions
 * are queued in a shared list before the call that asks, and the messages shown are collected in
 * another.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "core/db/field.h"
#include "katalogtestsupport.h"
#include "masterdata/masterdatahooks.h"
#include "masterdata/schulklasse.h"

namespace {

using katalogtest::Definition;
using katalogtest::KatalogTest;

// Supplies by hand what the object needs to know about its table. The catalogue name differs from
// the table name Klassen, from which the rows come. Each sort entry holds the column and, after
// the semicolon, its caption; the first entry is sort mode 0.
Definition klassenDefinition()
{
    Definition d;
    d.name = QStringLiteral("Versetzungstabelle");
    d.tabelle = QStringLiteral("Klassen");
    d.sortierFelder = {QStringLiteral("Klasse;Interne Bezeichnung"),
                       QStringLiteral("ASDKlasse;Statistik-Bezeichnung")};
    d.required = QStringLiteral("Klasse");
    return d;
}

class SchulKlasseTest : public KatalogTest
{
protected:
    // Inserts by SQL, so the rules for new classes do not touch these rows. By default a class is
    // visible and has the sort number 0.
    void klasse(int id, int sja, int jg, const QString &name, const QString &sichtbar = QStringLiteral("+"),
                int sortierung = 0)
    {
        exec(QStringLiteral(
                 "insert into Klassen (ID, Schuljahresabschnitts_ID, Jahrgang_ID, Klasse, Sichtbar, "
                 "Sortierung) values (?, ?, ?, ?, ?, ?)"),
             {id, sja, jg, name, sichtbar, sortierung});
    }
    // The class object as the registry leaves it: all rows read, then its own set-up.
    TSchulKlasse *klassenObjekt()
    {
        // The second argument names the slot under which the object is registered, so
        // KlassenObjekt() returns this same pointer.
        TSchulKlasse *k = objekt<TSchulKlasse>(klassenDefinition(), QStringLiteral("KlassenObjekt"));
        // These checks have to be EXPECT: an ASSERT needs a function returning void, and this one
        // returns the object.
        EXPECT_TRUE(k->Lese_Alle_Daten());
        EXPECT_TRUE(KatalogObjektEinrichten(QStringLiteral("TSchulKlasse"), *k));
        return k;
    }
    QVariant spalte(const QString &sql, const QVariantList &params) { return wert(sql, params); }
};

TEST_P(SchulKlasseTest, FilterToTermGradeLevelAndVisibility)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    klasse(1, sja, 1, QStringLiteral("5a"));
    klasse(2, sja, 1, QStringLiteral("5b"));
    klasse(3, sja, 2, QStringLiteral("6a"));
    // 6b is hidden and 7a belongs to another term. Each of them is missed by one part of the
    // filter.
    klasse(4, sja, 2, QStringLiteral("6b"), QStringLiteral("-"));
    klasse(5, sja + 100, 1, QStringLiteral("7a"));
    TSchulKlasse *k = klassenObjekt();
    ASSERT_EQ(KlassenObjekt(), k);
    db::Query *q = k->Datenquelle();
    EXPECT_EQ(k->SJA_ID(), sja);
    // The set-up has already filtered to the own term and visible rows, which leaves 5a, 5b and 6a
    // of the five classes.
    EXPECT_EQ(q->recordCount(), 3);

    // The same filter again leaves it untouched: the current row stays.
    q->setRecNo(2);
    k->Filtern(sja, 0, true);
    EXPECT_EQ(q->recNo(), 2);

    struct Fall
    {
        int jg;
        bool nurSichtbar;
        int zeilen;
    };
    // Grade level 2 has 6a visible and 6b hidden, so it gives 1 or 2 rows. Level 0 means no limit
    // on the level: with hidden classes included, all 4 of the term remain, still without 7a.
    for (const Fall &f : {Fall{2, true, 1}, Fall{2, false, 2}, Fall{1, true, 2}, Fall{0, false, 4}}) {
        k->Filtern(sja, f.jg, f.nurSichtbar);
        EXPECT_EQ(q->recordCount(), f.zeilen) << f.jg << " " << f.nurSichtbar;
    }
    // Lifting the filter drops the term as well, so 7a is back and all 5 rows are there.
    k->FilterAufheben();
    EXPECT_EQ(q->recordCount(), 5);
    EXPECT_FALSE(q->isFiltered());
}

TEST_P(SchulKlasseTest, ClassTeacherIsTheFirstInOrder)
{
    eigeneSchule(QStringLiteral("GY"));
    exec(QStringLiteral(
        "insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname) values (1, 'MU', 'Muster', 'Max')"));
    exec(QStringLiteral(
        "insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname) values (2, 'BE', 'Berg', 'Ida')"));
    exec(QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (1, 1, 1)"));
    exec(QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (1, 2, 2)"));
    // Class 2 has a teacher, but at position 2. The position 1 is what makes a class teacher, so
    // being the sole entry is not enough.
    exec(QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (2, 2, 2)"));
    // The teachers are in place before the object is built, because its set-up reads them once.
    // Classes without a teacher at position 1 and classes without any entry both give an empty
    // string.
    TSchulKlasse *k = klassenObjekt();
    EXPECT_EQ(k->KlassenLeitung(1), QStringLiteral("Muster, Max"));
    EXPECT_EQ(k->KlassenLeitung(2), QString());
    EXPECT_EQ(k->KlassenLeitung(3), QString());
    exec(QStringLiteral("update KlassenLehrer set Reihenfolge=1 where Klassen_ID=2"));
    EXPECT_EQ(k->KlassenLeitung(2), QString()); // a snapshot until it is renewed
    // The lookup answers from what was read last, so a change in KlassenLehrer needs this call
    // before it becomes visible.
    k->KlassenleitungenErmitteln();
    EXPECT_EQ(k->KlassenLeitung(2), QStringLiteral("Berg, Ida"));
}

TEST_P(SchulKlasseTest, StatisticsClassNameOfNewClasses)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    // The second value of each pair is the grade level's code, from which the statistics name is
    // built.
    jahrgaenge({{1, QStringLiteral("05")},
                {2, QStringLiteral("10")},
                {3, QStringLiteral("EP")},
                {4, QStringLiteral("Q1")}});
    // The object is made once, before the loop changes the school form. The rule therefore has to
    // ask for the current form with each new class.
    TSchulKlasse *k = klassenObjekt();
    db::Query *q = k->Datenquelle();
    struct Fall
    {
        const char *schulform;
        int jg;
        const char *klasse;
        const char *getippt;
        const char *erwartet;
    };
    // 10a at level 10 gives 10A, and 5b gives 05B because the level's code replaces the 5. Blanks
    // are ignored, so " 10 c " gives 10C. EFd becomes EPE, without its own letter, and Q1a gets no
    // name. A typed X10 is kept. The forms G and BK and a class without a grade level get nothing.
    const Fall faelle[] = {
        {"GY", 2, "10a", "", "10A"}, {"GY", 1, "5b", "", "05B"}, {"R", 2, " 10 c ", "", "10C"},
        {"GY", 3, "EFd", "", "EPE"}, {"GY", 4, "Q1a", "", ""},   {"GY", 2, "10e", "X10", "X10"},
        {"G", 2, "10f", "", ""},     {"BK", 2, "10g", "", ""},   {"GY", 0, "10h", "", ""},
    };
    for (const Fall &f : faelle) {
        schulformSetzen(QString::fromLatin1(f.schulform));
        ASSERT_TRUE(q->append());
        q->findField(QStringLiteral("Klasse"))->setValue(QString::fromLatin1(f.klasse).trimmed());
        // the blanks only matter for the rule; the post trims the name itself
        if (QByteArray(f.klasse).startsWith(' '))
            q->findField(QStringLiteral("Klasse"))->setValue(QString::fromLatin1(f.klasse));
        // Level 0 leaves the field unset, which is the case of a class without a grade level.
        if (f.jg)
            q->findField(QStringLiteral("Jahrgang_ID"))->setValue(f.jg);
        if (*f.getippt)
            q->findField(QStringLiteral("ASDKlasse"))->setValue(QString::fromLatin1(f.getippt));
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        // The name is looked up trimmed, as the post stores it. Each case uses a class name of its
        // own, so one row answers.
        const QVariant asd = wert(QStringLiteral("select ASDKlasse from Klassen where Klasse=?"),
                                  {QString::fromLatin1(f.klasse).trimmed()});
        EXPECT_EQ(asd.toString(), QString::fromLatin1(f.erwartet)) << f.schulform << " " << f.klasse;
        // The term was not entered by the test: a new class receives the school's own term by
        // itself.
        EXPECT_EQ(wert(QStringLiteral("select Schuljahresabschnitts_ID from Klassen where Klasse=?"),
                       {QString::fromLatin1(f.klasse).trimmed()})
                      .toInt(),
                  sja);
    }
}

TEST_P(SchulKlasseTest, SingleBranchMarksNewClasses)
{
    // Both cases run in one database, so each round clears the school, its branches, the terms and
    // the classes and starts from a new school.
    for (const int zahl : {1, 2}) {
        exec(QStringLiteral("delete from EigeneSchule_Schulformen"));
        exec(QStringLiteral("delete from Klassen"));
        // Releases the school objects before their row is deleted, so the second round does not go
        // on with data from the first.
        SchulObjekteFreigeben();
        exec(QStringLiteral("delete from EigeneSchule"));
        exec(QStringLiteral("delete from Schuljahresabschnitte"));
        eigeneSchule(QStringLiteral("GY"));
        gliederungen(zahl == 1 ? QStringList{QStringLiteral("A01")}
                               : QStringList{QStringLiteral("A01"), QStringLiteral("B02")});
        TSchulKlasse *k = klassenObjekt();
        db::Query *q = k->Datenquelle();
        ASSERT_TRUE(q->append());
        q->findField(QStringLiteral("Klasse"))->setValue(QStringLiteral("5a"));
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        // With one branch a new class is given the mark "***". With two the choice is open and the
        // column stays empty.
        EXPECT_EQ(wert(QStringLiteral("select ASDSchulformNr from Klassen where Klasse='5a'")).toString(),
                  zahl == 1 ? QStringLiteral("***") : QString())
            << zahl;
    }
}

TEST_P(SchulKlasseTest, RenumberingPassesTheOrderToTheStudents)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    // The numbers 30, 10 and 20 deliberately contradict the order by name, so keeping the old
    // order would give a different result.
    klasse(1, sja, 1, QStringLiteral("5a"), QStringLiteral("+"), 30);
    // The apostrophe checks that the class name reaches the students' update as a value. Pasted
    // into the SQL text it would end the string.
    klasse(2, sja, 1, QStringLiteral("5'b"), QStringLiteral("+"), 10);
    klasse(3, sja, 1, QStringLiteral("6a"), QStringLiteral("+"), 20);
    // Two of the four students are in 5a, so one class's update has to reach more than one row.
    int id = 1;
    for (const QString &name :
         {QStringLiteral("5a"), QStringLiteral("5'b"), QStringLiteral("6a"), QStringLiteral("5a")})
        exec(QStringLiteral("insert into Schueler (ID, Klasse, SortierungKlasse) values (?, ?, 0)"),
             {id++, name});
    TSchulKlasse *k = klassenObjekt();
    // Mode 0 sorts by the class name. It takes effect with the reading that follows, and the
    // renumbering then goes by that order.
    k->setSortierArt(0);
    ASSERT_TRUE(k->Lese_Alle_Daten());
    k->Filtern(sja, 0, true);
    db::Query *q = k->Datenquelle();
    // Starts on the last row, so the check for row 1 shows that the renumbering has moved the
    // query.
    q->last();
    antworten = {util::mrYes};
    ASSERT_TRUE(k->Reorganisieren(QStringLiteral("Sortierung")));
    EXPECT_EQ(q->recNo(), 1);
    // Counts the students whose number differs from that of their class. In SQL a comparison with
    // null counts as no difference, so the two checks below also pin exact values.
    EXPECT_EQ(
        wert(QStringLiteral("select count(*) from Schueler S where SortierungKlasse<>(select K.Sortierung "
                            "from Klassen K where K.Klasse=S.Klasse)"))
            .toInt(),
        0);
    // The apostrophe sorts before the letter a, which makes 5'b the first class with 10. 5a
    // follows with 20, and student 4 is its second student.
    EXPECT_EQ(
        wert(QStringLiteral("select SortierungKlasse from Schueler where Klasse=?"), {QStringLiteral("5'b")})
            .toInt(),
        10);
    EXPECT_EQ(wert(QStringLiteral("select SortierungKlasse from Schueler where ID=4")).toInt(), 20);

    // Declined: nothing is renumbered.
    antworten = {util::mrNo};
    EXPECT_FALSE(k->Reorganisieren(QStringLiteral("Sortierung")));
}

TEST_P(SchulKlasseTest, AFailingStudentUpdateIsShownAndTheOthersStillFollow)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    klasse(1, sja, 1, QStringLiteral("5a"), QStringLiteral("+"), 30);
    klasse(2, sja, 1, QStringLiteral("5b"), QStringLiteral("+"), 10);
    klasse(3, sja, 1, QStringLiteral("6a"), QStringLiteral("+"), 20);
    int id = 1;
    for (const QString &name : {QStringLiteral("5a"), QStringLiteral("5b"), QStringLiteral("6a")})
        exec(QStringLiteral("insert into Schueler (ID, Klasse, SortierungKlasse) values (?, ?, 0)"),
             {id++, name});
    // The two databases need different trigger syntax for the same effect: an update of a student
    // in 5a fails with a text the test can recognise. 5a is first in the order, so the other
    // classes come after the failure.
    if (isMariaDb())
        exec(QStringLiteral(
            "create trigger test_sperre before update on Schueler for each row begin "
            "if old.Klasse='5a' then signal sqlstate '45000' set message_text='Schüler gesperrt'; "
            "end if; end"));
    else
        exec(QStringLiteral("create trigger test_sperre before update on Schueler when old.Klasse='5a' begin "
                            "select raise(abort, 'Schüler gesperrt'); end"));
    TSchulKlasse *k = klassenObjekt();
    antworten = {util::mrYes};
    // The result is still true, as the classes themselves were renumbered and just one class's
    // students could not follow.
    EXPECT_TRUE(k->Reorganisieren(QStringLiteral("Sortierung")));
    exec(QStringLiteral("drop trigger test_sperre"));
    // An open transaction would be left behind if the failure skipped its end.
    EXPECT_FALSE(conn().inTransaction());
    int gezeigt = 0;
    for (const auto &m : meldungen)
        gezeigt += m.text.contains(QStringLiteral("gesperrt")) ? 1 : 0;
    // The error must reach the user once, not once for each class that follows.
    EXPECT_EQ(gezeigt, 1);
    // The student of 5a keeps the old 0, while 5b and 6a carry the new numbers 20 and 30.
    EXPECT_EQ(wert(QStringLiteral("select SortierungKlasse from Schueler where ID=1")).toInt(), 0);
    EXPECT_EQ(wert(QStringLiteral("select SortierungKlasse from Schueler where ID=2")).toInt(), 20);
    EXPECT_EQ(wert(QStringLiteral("select SortierungKlasse from Schueler where ID=3")).toInt(), 30);
}

TEST_P(SchulKlasseTest, CopyReadsTheSourceFromKlassen)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    // Fills every column that the copy should carry over with a value, so a column left out of the
    // copy would show up as empty. Bezeichnung is filled as the counterexample.
    exec(QStringLiteral(
             "insert into Klassen (ID, Schuljahresabschnitts_ID, Klasse, Jahrgang_ID, OrgFormKrz, "
             "ASDSchulformNr, PruefOrdnung, Klassenart, SommerSem, NotenGesperrt, Fachklasse_ID, "
             "Sichtbar, Bezeichnung) values (1, ?, '5a', 3, 'V', '10', 'APO-SI', 'HA', '-', '+', 44, '+', "
             "'Quelle')"),
         {sja});
    exec(QStringLiteral("insert into Klassen (ID, Schuljahresabschnitts_ID, Klasse, Jahrgang_ID, Sichtbar) "
                        "values (2, ?, '6a', 4, '+')"),
         {sja});
    // Databases without the old name of the classes table.
    exec(QStringLiteral("drop view if exists Versetzung"));
    TSchulKlasse *k = klassenObjekt();
    db::Query *q = k->Datenquelle();
    // The copy stops in a new, unsaved row that holds the source's values. The class name is left
    // to the caller, who enters it and then posts.
    ASSERT_TRUE(k->DatenKopieren(1));
    EXPECT_EQ(q->state(), db::DatasetState::Insert);
    q->findField(QStringLiteral("Klasse"))->setValue(QStringLiteral("5c"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    const QString felder =
        QStringLiteral("Jahrgang_ID, OrgFormKrz, ASDSchulformNr, PruefOrdnung, Klassenart, "
                       "SommerSem, NotenGesperrt, Fachklasse_ID");
    // Column names cannot be bound as parameters, so they are put into the text. Comparing as
    // strings lets one loop serve text and number columns.
    for (const QString &feld : felder.split(QStringLiteral(", ")))
        EXPECT_EQ(wert(QStringLiteral("select %1 from Klassen where Klasse='5c'").arg(feld)).toString(),
                  wert(QStringLiteral("select %1 from Klassen where Klasse='5a'").arg(feld)).toString())
            << feld.toStdString();
    // The description belongs to the one class and is not copied.
    EXPECT_TRUE(wert(QStringLiteral("select Bezeichnung from Klassen where Klasse='5c'")).isNull());

    // A source without vocational class leaves the column empty.
    ASSERT_TRUE(k->DatenKopieren(2));
    q->findField(QStringLiteral("Klasse"))->setValue(QStringLiteral("6c"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // Null is asked for explicitly, since a 0 written in its place would name a vocational class
    // that does not exist.
    EXPECT_TRUE(wert(QStringLiteral("select Fachklasse_ID from Klassen where Klasse='6c'")).isNull());
    // An unknown source ID is answered with false.
    EXPECT_FALSE(k->DatenKopieren(99));
    // Puts back the view that was dropped above.
    schemaObjektNeuAnlegen(QStringLiteral("Versetzung"));
}

TEST_P(SchulKlasseTest, VocationalClassesOfTheStudentsOfOneClass)
{
    eigeneSchule(QStringLiteral("BK"));
    for (int id : {1, 2, 3})
        exec(QStringLiteral("insert into EigeneSchule_Fachklassen (ID, Bezeichnung, BKIndexTyp, Sichtbar) "
                            "values (?, ?, 'A', '+')"),
             {id, QStringLiteral("Fachklasse %1").arg(id)});
    // Each entry holds the ID, the class and the vocational class; the ID is used for the student
    // too. Two students of class 10 share vocational class 2, so a doubled row would be noticed.
    const QList<QList<int>> abschnitte{{1, 10, 1}, {2, 10, 2}, {3, 10, 2}, {4, 11, 3}};
    for (const QList<int> &a : abschnitte)
        exec(QStringLiteral(
                 "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Klassen_ID, Fachklasse_ID) "
                 "values (?, ?, ?, ?)"),
             {a[0], a[0], a[1], a[2]});
    Definition d;
    d.name = QStringLiteral("Fachklassen");
    d.tabelle = QStringLiteral("EigeneSchule_Fachklassen");
    d.sortierFelder = {QStringLiteral("BKIndexTyp,Bezeichnung;Gliederung,Bezeichnung")};
    TFachKlasse *f = objekt<TFachKlasse>(d, QStringLiteral("FachklasseObjekt"));
    ASSERT_EQ(FachklasseObjekt(), f);
    ASSERT_TRUE(f->Lese_Sichtbare_Daten());
    db::Query *q = f->Datenquelle();
    struct Fall
    {
        int klasse;
        int zeilen;
    };
    // Class 10 gives the vocational classes 1 and 2, class 11 gives 3, class 12 has no students,
    // and 0 lifts the limit, leaving all 3. The repeated 11 and 0 check that the filter can be set
    // again after it was lifted.
    for (const Fall &c : {Fall{10, 2}, Fall{11, 1}, Fall{12, 0}, Fall{0, 3}, Fall{11, 1}, Fall{0, 3}}) {
        f->NachKlasseFiltern(c.klasse);
        // A faulty statement would leave the query closed. This check reports its error before the
        // row count is looked at.
        ASSERT_TRUE(q->isActive()) << q->lastError().toStdString();
        EXPECT_EQ(q->recordCount(), c.zeilen) << c.klasse;
    }
    // An object that was never read filters its own query as well.
    TFachKlasse *ungelesen = objekt<TFachKlasse>(d);
    ungelesen->NachKlasseFiltern(10);
    EXPECT_EQ(ungelesen->Datenquelle()->recordCount(), 2);
}

TEST_P(SchulKlasseTest, AfterEditingTheMainWindowRefillsAndTheStudentListIsReread)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    klasse(1, sja, 1, QStringLiteral("5a"));
    TSchulKlasse *k = klassenObjekt();
    int combos = 0, liste = 0;
    // The hooks stand in for the main window and count their calls.
    MasterdataHooks().fuelleCombos = [&] { ++combos; };
    MasterdataHooks().schuelerListeNeuLesen = [&] { ++liste; };
    // A registered list of an editor is read again after every post.
    db::Query nachschlagen(&conn());
    nachschlagen.setSql(QStringLiteral("select * from Klassen"));
    ASSERT_TRUE(nachschlagen.open());
    k->LookupDataset = &nachschlagen;
    db::Query *q = k->Datenquelle();
    ASSERT_TRUE(q->append());
    q->findField(QStringLiteral("Klasse"))->setValue(QStringLiteral("5b"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // The list was opened with one row and not touched since, so the second row proves the reading
    // after the post.
    EXPECT_EQ(nachschlagen.recordCount(), 2);

    // Leaves the first row on purpose, so the move back to row 1 can be seen.
    q->last();
    k->OnBeforeEdit();
    EXPECT_EQ(q->recNo(), 1);
    k->OnAfterEdit();
    // Exactly one call each: the post before did not call the hooks, and the end of the editing
    // calls each of them once.
    EXPECT_EQ(combos, 1);
    EXPECT_EQ(liste, 1);
    EXPECT_FALSE(q->controlsDisabled());
    // The hooks are shared by the whole program and refer to local counters, so they must be
    // cleared before the test ends.
    MasterdataHooks() = {};
}

// A class the students' sections name (as their class or follow-up class) is refused with how many
// name it; an unused class goes with its class teachers and its department rows, all in one
// transaction: a failing delete of the class keeps them.
TEST_P(SchulKlasseTest, DeletingAClassInUseIsRefusedAndAFreeOneTakesItsTeacherRows)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    klasse(1, sja, 1, QStringLiteral("5a"));
    klasse(2, sja, 1, QStringLiteral("5b"));
    klasse(3, sja, 1, QStringLiteral("5c"));
    klasse(4, sja, 1, QStringLiteral("5d"));
    // Both sections name class 1 as their class and class 2 as the follow-up class. This gives
    // each of the two a use count of 2, but of a different kind.
    exec(QStringLiteral("insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                        "Klassen_ID, Folgeklasse_ID) values (1, 1, ?, 1, 2), (2, 2, ?, 1, 2)"),
         {sja, sja});
    // Class 2 gets no teacher or department row, which is why its case expects 0 of them although
    // the class stays.
    for (int k : {1, 3, 4}) {
        exec(QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (?, 1, 1)"), {k});
        exec(QStringLiteral("insert into EigeneSchule_Abt_Kl (ID, Abteilung_ID, Klassen_ID) values (?, 1, ?)"),
             {k, k});
    }
    TSchulKlasse *k = klassenObjekt();
    db::Query *q = k->Datenquelle();
    // the class, the refusal's words, a delete the database refuses, what stays of the class and of
    // its class-teacher and department rows
    struct Fall
    {
        int id;
        const char *meldung;
        bool sperre;
        int klasseBleibt, lehrerBleiben;
    };
    // 5a and 5b are refused with their own wording. 5c is free but its delete is blocked, so the
    // teacher and department rows removed before it must come back. 5d goes together with its
    // rows.
    const Fall faelle[] = {
        {1, "Die Klasse \"5a\" wird noch verwendet (2 Lernabschnitte) und kann nicht gelöscht werden.", false, 1,
         1},
        {2, "Die Klasse \"5b\" wird noch verwendet (2 Lernabschnitte als Folgeklasse)", false, 1, 0},
        {3, "", true, 1, 1},
        {4, nullptr, false, 0, 0},
    };
    for (const Fall &f : faelle) {
        meldungen.clear();
        // The block is set on Klassen alone, so the failure comes at the class itself and not at
        // its dependent rows.
        if (f.sperre)
            loeschSperre(QStringLiteral("Klassen"));
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), f.id)) << f.id;
        q->remove();
        // Lets queued events run before the block is lifted and the results are read.
        QCoreApplication::processEvents();
        loeschSperreAufheben();
        EXPECT_EQ(wert(QStringLiteral("select count(*) from Klassen where ID=?"), {f.id}).toInt(), f.klasseBleibt)
            << f.id;
        EXPECT_EQ(wert(QStringLiteral("select count(*) from KlassenLehrer where Klassen_ID=?"), {f.id}).toInt(),
                  f.lehrerBleiben)
            << f.id;
        // Each class was given as many department rows as teacher rows, so one expected number
        // covers both.
        EXPECT_EQ(
            wert(QStringLiteral("select count(*) from EigeneSchule_Abt_Kl where Klassen_ID=?"), {f.id}).toInt(),
            f.lehrerBleiben)
            << f.id;
        if (f.sperre) {
            // the data set's own delete failed: what it tells is not this object's
        } else if (f.meldung) {
            ASSERT_FALSE(meldungen.empty()) << f.id;
            EXPECT_TRUE(meldungen.back().text.startsWith(QString::fromUtf8(f.meldung)))
                << meldungen.back().text.toStdString();
        } else {
            EXPECT_TRUE(meldungen.empty()) << f.id;
        }
        // Holds for all four outcomes: refused, failed and completed deletions each leave no
        // transaction open.
        EXPECT_FALSE(conn().inTransaction()) << f.id;
    }
    // The refusal has left the students' sections as they were.
    EXPECT_EQ(wert(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Klassen_ID=1")).toInt(), 2);
}

KATALOG_BACKENDS(SchulKlasseTest);

} // namespace
