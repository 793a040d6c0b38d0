/*
 * Exercises the teacher catalogue TLehrer and the consent catalogue TDatenschutz against a real
 * database, plus the summing of weekly hours without one. Most tests insert rows by SQL, open the
 * catalogue object over them, change data through its query or methods and read the result back by
 * SQL, so that side effects in other tables show. The fixture replaces the rights check by a list
 * the test can change, and prepared answers stand in for dialogs. Tests that make a delete fail
 * check that the whole operation is rolled back.
 */
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/db/field.h"
#include "katalogtestsupport.h"
#include "masterdata/datenschutz.h"
#include "masterdata/lehrer.h"
#include "masterdata/masterdatahooks.h"
#include "ui/modalhook.h"
#include "ui/viewerform.h"

namespace {

using katalogtest::Definition;
using katalogtest::KatalogTest;

// Rows without a course are grouped by class and subject, rows with a course by the course alone.
// A group adds the average of its hours, so a lesson with many students counts once.
TEST(LehrerStundenManager, GroupsCountOnce)
{
    struct Zeile
    {
        const char *klasse;
        int kurs;
        int std;
        int fach;
    };
    struct Fall
    {
        std::vector<Zeile> zeilen;
        double summe;
    };
    // In the second case (4 + 4 + 3) / 3 = 11/3. "5a" and "5A" are one class. In the fifth case
    // course 3 gives 2 once although class and subject differ, and the row without a course adds
    // 1: 3 in all.
    const Fall faelle[] = {
        {{{"5a", 0, 4, 7}, {"5a", 0, 4, 7}, {"5a", 0, 4, 7}}, 4.0},
        {{{"5a", 0, 4, 7}, {"5a", 0, 4, 7}, {"5a", 0, 3, 7}}, 11.0 / 3},
        {{{"5a", 0, 4, 7}, {"5A", 0, 4, 7}}, 4.0},
        {{{"5a", 0, 4, 7}, {"5a", 0, 2, 8}}, 6.0},
        {{{"5a", 3, 2, 7}, {"6b", 3, 2, 9}, {"5a", 0, 1, 7}}, 3.0},
        {{}, 0.0},
    };
    for (const Fall &f : faelle) {
        TLehrerStundenManager m;
        for (const Zeile &z : f.zeilen)
            m.Add(QLatin1String(z.klasse), z.kurs, z.std, z.fach);
        EXPECT_DOUBLE_EQ(m.WochenstdSumme(), f.summe);
        // Reset must empty the groups too, or a manager used for the next teacher would carry
        // hours over.
        m.Reset();
        EXPECT_EQ(m.WochenstdSumme(), 0.0);
    }
}

TEST(LehrerKatalogKlassen, RegistryMakesTheRealClasses)
{
    db::Query q;
    // The object is made from the class name. The smart pointer returned is a temporary that lives
    // to the end of the full expression, so the raw pointer may be compared here but not kept.
    EXPECT_NE(dynamic_cast<TLehrer *>(KatalogObjektErzeugen(QStringLiteral("TLehrer"), &q).get()), nullptr);
    EXPECT_NE(dynamic_cast<TDatenschutz *>(KatalogObjektErzeugen(QStringLiteral("TDatenschutz"), &q).get()),
              nullptr);
}

// A small catalogue definition with just the columns the tests need. Each entry is split by
// semicolons, starting with the column name and its label.
Definition lehrerDefinition()
{
    Definition d;
    d.name = QStringLiteral("Lehrkräfte");
    d.tabelle = QStringLiteral("K_Lehrer");
    d.felder = {QStringLiteral("Kuerzel;internes Kürzel;+;+"), QStringLiteral("Nachname;Nachname;+;+"),
                QStringLiteral("Sichtbar;Sichtbar;-;+")};
    d.sortierFelder = {QStringLiteral("$Nachname;Nachname"), QStringLiteral("$Kuerzel;Kürzel")};
    d.required = QStringLiteral("Kuerzel");
    return d;
}

Definition datenschutzDefinition()
{
    Definition d;
    d.name = QStringLiteral("DSGVO-Einwilligungen");
    d.tabelle = QStringLiteral("K_Datenschutz");
    // The last part of the PersonArt entry lists the stored values with their labels, separated by
    // "$": S for students and L for teachers, the two groups TDatenschutz keeps consent rows for.
    d.felder = {QStringLiteral("Bezeichnung;Bezeichnung;+;+"),
                QStringLiteral("PersonArt;Personenart;-;+;+;S=Schüler$L=Lehrkräfte"),
                QStringLiteral("Sortierung;Sortierung;-;+")};
    d.sortierFelder = {QStringLiteral("Bezeichnung;Bezeichnung")};
    d.required = QStringLiteral("Bezeichnung");
    return d;
}

class LehrerTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before any SQL runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests count rows and use fixed IDs, so leftovers in these tables would give wrong
        // counts or clashing keys.
        for (const char *t : {"K_Datenschutz", "LehrerDatenschutz", "SchuelerDatenschutz",
                              "LehrerAbschnittsdaten", "Personengruppen_Personen", "SchuelerFehlstunden",
                              "SchuelerLeistungsdaten", "Kurse", "KursLehrer", "LehrerFotos"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // The hook reads the list at each call, so a test can change the rights in the middle by
        // assigning to rechte.
        MasterdataHooks().darf = [this](int recht) { return rechte.contains(recht); };
    }
    void TearDown() override
    {
        // The hook is global and holds a pointer to this fixture, so it has to go before the
        // fixture is destroyed.
        MasterdataHooks() = {};
        KatalogTest::TearDown();
    }
    // The last name is "N" plus the short name, and the first name is Eva: "AB" gives "NAB, Eva",
    // which the tests on names rely on.
    void lehrer(int id, const QString &krz, const QString &sichtbar = QStringLiteral("+"),
                const QString &typ = QStringLiteral("LEHRKRAFT"))
    {
        exec(QStringLiteral(
                 "insert into K_Lehrer (ID, Kuerzel, Nachname, Vorname, Sichtbar, PersonTyp) values (?, ?, "
                 "?, 'Eva', ?, ?)"),
             {id, krz, QStringLiteral("N") + krz, sichtbar, typ});
    }
    TLehrer *lehrerObjekt()
    {
        // IDFeld is set before the first read. The read opens the query that the tests then work
        // on through Datenquelle().
        TLehrer *l = objekt<TLehrer>(lehrerDefinition(), QStringLiteral("LehrerObjekt"));
        l->IDFeld = QStringLiteral("Kuerzel");
        EXPECT_TRUE(l->Lese_Alle_Daten()) << l->LastMessage().toStdString();
        EXPECT_TRUE(KatalogObjektEinrichten(QStringLiteral("TLehrer"), *l));
        return l;
    }
    void aufLehrer(TLehrer *l, int id)
    {
        // Both filters off shows hidden and other staff as well, so any ID can be found. A failed
        // ASSERT leaves only this helper; the calling test runs on.
        l->Filtern(false, false);
        ASSERT_TRUE(l->Datenquelle()->locate(QStringLiteral("ID"), id));
    }
    // As the tests show, 93 is needed to delete a teacher and 92 to change a photo. Both are
    // granted unless a test assigns another list.
    QList<int> rechte{92, 93};
};

TEST_P(LehrerTest, VisibleTeachersAndTheirNames)
{
    eigeneSchule(QStringLiteral("GY"));
    lehrer(1, QStringLiteral("AB"));
    lehrer(2, QStringLiteral("CD"), QStringLiteral("-"));
    lehrer(3, QStringLiteral("EF"), QStringLiteral("+"), QStringLiteral("SONSTIGE"));
    TLehrer *l = lehrerObjekt();
    ASSERT_EQ(LehrerObjekt(), l);
    db::Query *q = l->Datenquelle();
    // The first read already filters: teacher 2 is hidden and 3 is of another kind, which leaves
    // one row.
    EXPECT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName(QStringLiteral("NachVorname"))->asString(), QStringLiteral("NAB, Eva"));
    struct Fall
    {
        bool sichtbar;
        bool lehrkraft;
        int zeilen;
    };
    // The filter for the kind works only together with the one for visible rows: false with true
    // still gives all three rows, while true with true leaves just teacher 1.
    for (const Fall &f : {Fall{true, false, 2}, Fall{false, true, 3}, Fall{true, true, 1}}) {
        l->Filtern(f.sichtbar, f.lehrkraft);
        EXPECT_EQ(q->recordCount(), f.zeilen) << f.sichtbar << f.lehrkraft;
    }
    // The same read again leaves the open query alone.
    q->last();
    const int zeile = q->recNo();
    EXPECT_TRUE(l->Lese_Alle_Daten());
    EXPECT_EQ(q->recNo(), zeile);
}

TEST_P(LehrerTest, NewTeacherGetsIdentConsentAndTermRows)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    exec(QStringLiteral("insert into K_Datenschutz (ID, Bezeichnung, PersonArt) values (1, 'Foto', 'L')"));
    exec(QStringLiteral("insert into K_Datenschutz (ID, Bezeichnung, PersonArt) values (2, 'Web', 'L')"));
    exec(QStringLiteral("insert into K_Datenschutz (ID, Bezeichnung, PersonArt) values (3, 'Foto S', 'S')"));
    TLehrer *l = lehrerObjekt();
    db::Query *q = l->Datenquelle();
    struct Fall
    {
        const char *krz;
        const char *ident;
        const char *erwartet;
    };
    // The ident is built from day, month, two-digit year and the stored gender: 3 April 1975 and
    // "4" give "03" "04" "75" "4". An ident that was entered, as "X1" here, is kept.
    for (const Fall &f : {Fall{"NE", "", "0304754"}, Fall{"NF", "X1", "X1"}}) {
        ASSERT_TRUE(q->append());
        q->fieldByName(QStringLiteral("Kuerzel"))->setValue(QLatin1String(f.krz));
        q->fieldByName(QStringLiteral("Nachname"))->setValue(QStringLiteral("Neu"));
        q->fieldByName(QStringLiteral("PersonTyp"))->setValue(QStringLiteral("LEHRKRAFT"));
        q->fieldByName(QStringLiteral("Geburtsdatum"))->setValue(QDate(1975, 4, 3));
        q->fieldByName(QStringLiteral("Geschlecht"))->setValue(QStringLiteral("4"));
        if (*f.ident)
            q->fieldByName(QStringLiteral("IdentNr1"))->setValue(QLatin1String(f.ident));
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        const QVariant id =
            wert(QStringLiteral("select ID from K_Lehrer where Kuerzel=?"), {QLatin1String(f.krz)});
        EXPECT_EQ(wert(QStringLiteral("select IdentNr1 from K_Lehrer where ID=?"), {id}).toString(),
                  QLatin1String(f.erwartet));
        // The key GU_ID and the "+" in Statistik were not entered above, so they have to come from
        // the saving itself.
        EXPECT_FALSE(
            wert(QStringLiteral("select GU_ID from K_Lehrer where ID=?"), {id}).toString().isEmpty());
        EXPECT_EQ(wert(QStringLiteral("select Statistik from K_Lehrer where ID=?"), {id}).toString(),
                  QStringLiteral("+"));
        // Two of the three kinds are for teachers. The third is for students and must get no row
        // here; the new rows start with status 0.
        EXPECT_EQ(
            wert(QStringLiteral("select count(*) from LehrerDatenschutz where LehrerID=? and Status=0"), {id})
                .toInt(),
            2);
        // Exactly one term row, and it belongs to the school's current term, without any further
        // call after the post.
        EXPECT_EQ(wert(QStringLiteral("select count(*) from LehrerAbschnittsdaten where Lehrer_ID=? and "
                                      "Schuljahresabschnitts_ID=?"),
                       {id, sja})
                      .toInt(),
                  1);
    }
}

TEST_P(LehrerTest, ANewTeacherWithoutKindIsATeacherOfThePickLists)
{
    eigeneSchule(QStringLiteral("GY"));
    TLehrer *l = lehrerObjekt();
    db::Query *q = l->Datenquelle();
    struct Fall
    {
        const char *krz, *typ, *gespeichert;
        // The second teacher is no LEHRKRAFT, so the list still holds just the first one and stays
        // at 1.
        int inListe; // rows of the list of visible teachers of the kind LEHRKRAFT afterwards
    };
    const Fall faelle[] = {{"OA", "", "LEHRKRAFT", 1}, {"SE", "SEKRETARIAT", "SEKRETARIAT", 1}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.krz);
        // The round before ended with the narrow list; the append starts from the full one again.
        l->Filtern(false, false);
        ASSERT_TRUE(q->append());
        q->fieldByName(QStringLiteral("Kuerzel"))->setValue(QLatin1String(f.krz));
        q->fieldByName(QStringLiteral("Nachname"))->setValue(QStringLiteral("Neu"));
        if (*f.typ)
            q->fieldByName(QStringLiteral("PersonTyp"))->setValue(QLatin1String(f.typ));
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        EXPECT_EQ(
            wert(QStringLiteral("select PersonTyp from K_Lehrer where Kuerzel=?"), {QLatin1String(f.krz)})
                .toString(),
            QLatin1String(f.gespeichert));
        // Sichtbar was not set on the new row, yet it has to count as visible, or the first case
        // would find an empty list.
        l->Filtern(true, true);
        EXPECT_EQ(q->recordCount(), f.inListe);
    }
}

TEST_P(LehrerTest, ATeacherMadeInvisibleLeavesTheListOfVisibleTeachersAtOnce)
{
    eigeneSchule(QStringLiteral("GY"));
    lehrer(1, QStringLiteral("AB"));
    lehrer(2, QStringLiteral("CD"));
    lehrer(3, QStringLiteral("EF"));
    TLehrer *l = lehrerObjekt();
    db::Query *q = l->Datenquelle();
    struct Fall
    {
        bool nurLehrkraefte;
        const char *spalte, *wert;
        int zeilen; // rows of the list after the post
    };
    // With nurLehrkraefte false the kind plays no part, so the change to EXTERN keeps all 3 rows;
    // with true the row drops out. A changed name touches neither filter.
    const Fall faelle[] = {{false, "Sichtbar", "-", 2},
                           {true, "Sichtbar", "-", 2},
                           {true, "PersonTyp", "EXTERN", 2},
                           {false, "PersonTyp", "EXTERN", 3},
                           {true, "Nachname", "Anders", 3}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.spalte) + "=" + f.wert);
        // Takes back the previous case's change to the two filtered columns, so that each case
        // starts with three matching rows.
        exec(QStringLiteral("update K_Lehrer set Sichtbar='+', PersonTyp='LEHRKRAFT'"));
        // The update went past the query. Closing it makes Filtern read the rows again instead of
        // keeping the old ones.
        q->close();
        l->Filtern(true, f.nurLehrkraefte);
        ASSERT_EQ(q->recordCount(), 3);
        ASSERT_TRUE(q->locate(QStringLiteral("ID"), 2));
        ASSERT_TRUE(q->edit());
        q->fieldByName(QLatin1String(f.spalte))->setValue(QLatin1String(f.wert));
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
        EXPECT_EQ(q->recordCount(), f.zeilen);
        // The count alone could hide the loss of a wrong row: teacher 2 must be found exactly when
        // all three remain.
        EXPECT_EQ(q->locate(QStringLiteral("ID"), 2), f.zeilen == 3);
    }
}

TEST_P(LehrerTest, DeleteCleansUpInOneTransaction)
{
    eigeneSchule(QStringLiteral("GY"));
    lehrer(1, QStringLiteral("AB"));
    lehrer(2, QStringLiteral("CD"));
    // Builds the references to teacher 1 anew for each case. The deletes come first because the
    // fixed IDs would clash with rows that a refused or failed delete left in place.
    auto verweise = [&] {
        exec(QStringLiteral("delete from SchuelerLeistungsdaten"));
        exec(QStringLiteral(
            "insert into SchuelerLeistungsdaten (ID, Fachlehrer_ID, Zusatzkraft_ID) values (1, 1, 2)"));
        exec(QStringLiteral(
            "insert into SchuelerLeistungsdaten (ID, Fachlehrer_ID, Zusatzkraft_ID) values (2, 2, 1)"));
        exec(QStringLiteral("delete from Kurse"));
        exec(QStringLiteral("insert into Kurse (ID, KurzBez, Lehrer_ID) values (1, 'K', 1)"));
        exec(QStringLiteral("delete from Personengruppen_Personen"));
        exec(QStringLiteral(
            "insert into Personengruppen_Personen (ID, Gruppe_ID, Person_ID, PersonArt) values (1, 1, 1, "
            "'L')"));
        exec(QStringLiteral(
            "insert into Personengruppen_Personen (ID, Gruppe_ID, Person_ID, PersonArt) values (2, 1, 1, "
            "'S')"));
        exec(QStringLiteral("delete from SchuelerFehlstunden"));
        exec(QStringLiteral("insert into SchuelerFehlstunden (ID, Lehrer_ID) values (1, 1)"));
        // the class-teacher entry and the teacher's own term row go with the teacher
        exec(QStringLiteral("delete from KlassenLehrer"));
        exec(QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (1, 1, 1)"));
        exec(QStringLiteral("insert into KlassenLehrer (Klassen_ID, Lehrer_ID, Reihenfolge) values (1, 2, 2)"));
        exec(QStringLiteral("delete from LehrerAbschnittsdaten"));
        exec(QStringLiteral("insert into LehrerAbschnittsdaten (ID, Lehrer_ID) values (1, 1)"));
    };
    // Counts what still points to teacher 1: two grade rows (once as subject teacher, once as
    // additional teacher) and one row each in courses, person groups, absences, class teachers and
    // term data, 7 in all.
    auto bezuege = [&] {
        return wert(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Fachlehrer_ID=1 or "
                                   "Zusatzkraft_ID=1"))
                   .toInt() +
               wert(QStringLiteral("select count(*) from Kurse where Lehrer_ID=1")).toInt() +
               wert(QStringLiteral("select count(*) from Personengruppen_Personen where Person_ID=1 and "
                                   "PersonArt='L'"))
                   .toInt() +
               wert(QStringLiteral("select count(*) from SchuelerFehlstunden where Lehrer_ID=1")).toInt() +
               wert(QStringLiteral("select count(*) from KlassenLehrer where Lehrer_ID=1")).toInt() +
               wert(QStringLiteral("select count(*) from LehrerAbschnittsdaten where Lehrer_ID=1")).toInt();
    };
    TLehrer *l = lehrerObjekt();
    db::Query *q = l->Datenquelle();
    struct Fall
    {
        const char *name;
        QList<int> rechte;
        int antwort;
        bool sperre;
        int bezuege;
        int lehrer;
    };
    // The successful delete has to be last, since the teachers are inserted once before the loop
    // and teacher 1 is gone afterwards. In the first case the answer is yes, so the missing right
    // 93 alone must stop the delete.
    const Fall faelle[] = {
        {"no right", {92}, util::mrYes, false, 7, 2},
        {"declined", {93}, util::mrNo, false, 7, 2},
        {"delete fails", {93}, util::mrYes, true, 7, 2},
        {"deleted", {93}, util::mrYes, false, 0, 1},
    };
    for (const Fall &f : faelle) {
        verweise();
        rechte = f.rechte;
        antworten = {f.antwort};
        meldungen.clear();
        // The block makes the delete in K_Lehrer itself fail, so the references must come back
        // even if they were cleared before that point.
        if (f.sperre)
            loeschSperre(QStringLiteral("K_Lehrer"));
        aufLehrer(l, 1);
        q->remove();
        // (the rollback comes before the trigger goes: MariaDB commits on every DDL)
        QCoreApplication::processEvents();
        loeschSperreAufheben();
        EXPECT_EQ(bezuege(), f.bezuege) << f.name;
        EXPECT_EQ(anzahl(QStringLiteral("K_Lehrer")), f.lehrer) << f.name;
        // Student 1 shares the number with teacher 1 in this table. A delete by Person_ID without
        // PersonArt would take the student's row too.
        EXPECT_EQ(
            wert(QStringLiteral("select count(*) from Personengruppen_Personen where PersonArt='S'")).toInt(),
            1);
        // The class keeps its other teacher; the clean-up must go by teacher, not by class.
        EXPECT_EQ(wert(QStringLiteral("select count(*) from KlassenLehrer where Lehrer_ID=2")).toInt(), 1) << f.name;
        // An open transaction after a refused or failed delete would drag the following cases into
        // it.
        EXPECT_FALSE(conn().inTransaction()) << f.name;
    }
}

TEST_P(LehrerTest, WeeklyHours)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    lehrer(1, QStringLiteral("AB"));
    exec(QStringLiteral("insert into Klassen (ID, Schuljahresabschnitts_ID, Klasse) values (1, ?, '5a')"),
         {sja});
    // Three students in one class with the same subject and teacher make one group, so their 4
    // hours count once and not as 12. Teacher 1 is also the additional teacher with 2 hours, which
    // count with TeamTeaching on.
    for (int s = 1; s <= 3; ++s) {
        exec(QStringLiteral("insert into Schueler (ID, Status, Geloescht) values (?, 2, '-')"), {s});
        exec(QStringLiteral(
                 "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                 "Klassen_ID, WechselNr) values (?, ?, ?, 1, 0)"),
             {s, s, sja});
        exec(QStringLiteral(
                 "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                 "Wochenstunden, Zusatzkraft_ID, WochenstdZusatzkraft) values (?, ?, 7, 1, 4, 1, 2)"),
             {s, s});
    }
    exec(QStringLiteral(
             "insert into Kurse (ID, KurzBez, Lehrer_ID, Schuljahresabschnitts_ID, WochenstdKL) values (1, "
             "'K', 1, ?, 3)"),
         {sja});
    exec(QStringLiteral(
             "insert into Kurse (ID, KurzBez, Lehrer_ID, Schuljahresabschnitts_ID, WochenstdKL) values (2, "
             "'L', 2, ?, 3)"),
         {sja});
    // Course 2 belongs to teacher 2; teacher 1 gets just the share of 1.5 from it, not its 3
    // hours.
    exec(QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID, Anteil) values (2, 1, 1.5)"));
    TLehrer *l = lehrerObjekt();
    aufLehrer(l, 1);
    struct Fall
    {
        bool team;
        int dauer;
        double stunden;
    };
    // Class 4 + own course 3 + share 1.5 = 8.5, and team teaching adds 2 for 10.5. Hours are
    // converted to units of 45 minutes, so lessons of 60 minutes give 8.5 * 60 / 45, about 11.33.
    for (const Fall &f : {Fall{false, 45, 8.5}, Fall{true, 45, 10.5}, Fall{false, 60, 8.5 * 60 / 45}}) {
        l->TeamTeaching = f.team;
        exec(QStringLiteral("update EigeneSchule set DauerUnterrichtseinheit=?"), {f.dauer});
        // Comes after the new lesson length is stored, so that the calculation below works with
        // the current school data.
        schulformSetzen(QStringLiteral("GY"));
        EXPECT_DOUBLE_EQ(l->UnterrichtsStunden(sja), f.stunden) << f.team << " " << f.dauer;
    }
}

TEST_P(LehrerTest, RowsClosedEarlierLeaveTheSecondHalfYear)
{
    const int erstes = eigeneSchule(QStringLiteral("GY"), 2026, 1);
    exec(QStringLiteral("insert into Schuljahresabschnitte (Jahr, Abschnitt) values (2026, 2)"));
    const int zweites =
        wert(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=2026 and Abschnitt=2")).toInt();
    lehrer(1, QStringLiteral("AB"));
    exec(QStringLiteral("insert into Klassen (ID, Schuljahresabschnitts_ID, Klasse) values (1, ?, '5a')"),
         {erstes});
    int n = 0;
    // Per term: a subject closed earlier (2 hours), one not marked (3 hours), one marked open (1 hour).
    for (int sja : {erstes, zweites}) {
        // The counter serves as ID of both the student and the term record, and 10 * n + 1 to 3
        // keeps the grade rows apart: 11 to 13 in the first term, 21 to 23 in the second.
        ++n;
        exec(QStringLiteral("insert into Schueler (ID, Status, Geloescht) values (?, 2, '-')"), {n});
        exec(QStringLiteral(
                 "insert into SchuelerLernabschnittsdaten (ID, Schueler_ID, Schuljahresabschnitts_ID, "
                 "Klassen_ID, WechselNr) values (?, ?, ?, 1, 0)"),
             {n, n, sja});
        exec(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                            "Wochenstunden, VorherAbgeschl) values (?, ?, 7, 1, 2, '+')"),
             {10 * n + 1, n});
        exec(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                            "Wochenstunden) values (?, ?, 8, 1, 3)"),
             {10 * n + 2, n});
        exec(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Fachlehrer_ID, "
                            "Wochenstunden, VorherAbgeschl) values (?, ?, 9, 1, 1, '-')"),
             {10 * n + 3, n});
    }
    // Done after both terms are in the table, since the calculation has to tell a first half-year
    // from a second one.
    SJA_Verwalter->setConnection(&conn());
    TLehrer *l = lehrerObjekt();
    aufLehrer(l, 1);
    // In the first half-year the mark has no effect: 2 + 3 + 1 = 6.
    EXPECT_DOUBLE_EQ(l->UnterrichtsStunden(erstes), 6.0);
    // In the second one the row marked "+" drops out: 3 + 1 = 4. The row with no mark at all
    // counts as open, so a NULL must not be treated like "+".
    EXPECT_DOUBLE_EQ(l->UnterrichtsStunden(zweites), 4.0);
}

TEST_P(LehrerTest, PhotoOnlyFromAReadableImageAndWithTheRight)
{
    eigeneSchule(QStringLiteral("GY"));
    lehrer(1, QStringLiteral("AB"));
    TLehrer *l = lehrerObjekt();
    aufLehrer(l, 1);
    QTemporaryDir dir;
    const QString bild = dir.filePath(QStringLiteral("foto.png"));
    // Width and height differ on purpose of the check below: a quarter turn shows as a width of 30
    // instead of 40.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(bild));
    const QString kaputt = dir.filePath(QStringLiteral("foto.jpg"));
    // The name ends in .jpg but the content is plain text, so the file must be judged by what it
    // holds. Both rights are still granted here, which leaves the content as the reason for the
    // refusal.
    QFile f(kaputt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kein Bild");
    f.close();

    meldungen.clear();
    EXPECT_FALSE(l->FotoLaden(kaputt));
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_TRUE(meldungen[0].text.contains(QStringLiteral("kein lesbares Bild")));
    EXPECT_EQ(anzahl(QStringLiteral("LehrerFotos")), 0);

    // The right to delete teachers does not cover photos: the readable image is refused without
    // 92.
    rechte = {93};
    EXPECT_FALSE(l->FotoLaden(bild));
    EXPECT_EQ(anzahl(QStringLiteral("LehrerFotos")), 0);

    rechte = {92};
    EXPECT_TRUE(l->FotoLaden(bild));
    EXPECT_TRUE(l->FotoLaden(bild)); // stored again over the first
    // The second load replaces the row instead of adding one, so a teacher has at most one photo
    // here.
    EXPECT_EQ(anzahl(QStringLiteral("LehrerFotos")), 1);
    QImage gelesen;
    EXPECT_TRUE(gelesen.loadFromData(QByteArray::fromBase64(
        wert(QStringLiteral("select FotoBase64 from LehrerFotos where Lehrer_ID=1")).toString().toLatin1())));

    // The viewer: changes only with the photo right, stored turned.
    struct Fall
    {
        QList<int> rechte;
        bool aenderbar;
        int breite;
    };
    // The order matters: the first case must leave the stored image 40 wide, and the second turns
    // that same image to 30.
    for (const Fall &f : {Fall{{93}, false, 40}, Fall{{92}, true, 30}}) {
        rechte = f.rechte;
        bool gezeigt = false;
        // Runs in place of the user while the viewer is open. It turns the picture and confirms in
        // both cases, so without the right it is the viewer or the caller that must discard the
        // change.
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            auto *v = qobject_cast<TViewerForm *>(r.dialog);
            if (!v)
                return 0;
            gezeigt = true;
            EXPECT_EQ(v->windowTitle(), QStringLiteral("NAB, Eva"));
            EXPECT_EQ(v->AllowModify(), f.aenderbar);
            v->rotateClicked();
            v->okClicked();
            return 1;
        });
        EXPECT_TRUE(l->FotoSeparatZeigen());
        // The answerer refers to local variables of this round, so it is removed before they go
        // out of scope.
        ui::setModalAnswerer({});
        EXPECT_TRUE(gezeigt);
        // Emptied first, so that a width left from the round before cannot pass for the stored
        // one.
        gelesen = QImage();
        ASSERT_TRUE(gelesen.loadFromData(QByteArray::fromBase64(
            wert(QStringLiteral("select FotoBase64 from LehrerFotos where Lehrer_ID=1"))
                .toString()
                .toLatin1())));
        EXPECT_EQ(gelesen.width(), f.breite);
    }
    // A stored text that is no picture shows nothing.
    exec(QStringLiteral("update LehrerFotos set FotoBase64='@@kein Bild@@'"));
    bool gezeigt = false;
    ui::setModalAnswerer([&](const ui::ModalRequest &) -> QVariant {
        gezeigt = true;
        return 0;
    });
    // The answerer above records a dialog of any kind, so this also covers an empty viewer: the
    // call must return false before anything opens.
    EXPECT_FALSE(l->FotoSeparatZeigen());
    ui::setModalAnswerer({});
    EXPECT_FALSE(gezeigt);
}

TEST_P(LehrerTest, ConsentKinds)
{
    eigeneSchule(QStringLiteral("GY"));
    lehrer(1, QStringLiteral("AB"));
    lehrer(2, QStringLiteral("CD"));
    for (int s = 1; s <= 2; ++s)
        exec(QStringLiteral("insert into Schueler (ID, Status, Geloescht) values (?, 2, '-')"), {s});
    TDatenschutz *d = objekt<TDatenschutz>(datenschutzDefinition(), QStringLiteral("DatenschutzObjekt"));
    ASSERT_TRUE(d->Lese_Alle_Daten());
    ASSERT_EQ(DatenschutzObjekt(), d);
    db::Query *q = d->Datenquelle();
    // New kinds: students by default, numbered after the highest.
    for (const char *name : {"Foto", "Web"}) {
        ASSERT_TRUE(q->append());
        // Checked before any value is entered, so the "S" comes from the append itself.
        EXPECT_EQ(q->fieldByName(QStringLiteral("PersonArt"))->asString(), QStringLiteral("S"));
        q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QLatin1String(name));
        ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    }
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(QStringLiteral("Lehrer-Foto"));
    q->fieldByName(QStringLiteral("PersonArt"))->setValue(QStringLiteral("L"));
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    // The teacher kind was added last and takes the highest number although it belongs to another
    // group, so the numbering runs over both groups together.
    const int hoechste = wert(QStringLiteral("select max(Sortierung) from K_Datenschutz")).toInt();
    EXPECT_EQ(
        wert(QStringLiteral("select Sortierung from K_Datenschutz where Bezeichnung='Lehrer-Foto'")).toInt(),
        hoechste);
    EXPECT_GT(hoechste,
              wert(QStringLiteral("select Sortierung from K_Datenschutz where Bezeichnung='Web'")).toInt());

    // The second round must add nothing. Two student kinds for two students give 4 rows, one
    // teacher kind for two teachers gives 2.
    for (int mal = 0; mal < 2; ++mal) {
        d->SchuelerDatenAktualisieren();
        d->LehrerDatenAktualisieren();
        EXPECT_EQ(wert(QStringLiteral("select count(*) from SchuelerDatenschutz where Status='-'")).toInt(),
                  4);
        EXPECT_EQ(wert(QStringLiteral("select count(*) from LehrerDatenschutz where Status=0")).toInt(), 2);
    }
    // The variants for a single person also fill just what is absent: both persons already have
    // their rows, so the counts stay.
    d->PopulateEinzelLehrerRecords(1);
    d->PopulateEinzelSchuelerRecords(1);
    EXPECT_EQ(anzahl(QStringLiteral("LehrerDatenschutz")), 2);
    EXPECT_EQ(anzahl(QStringLiteral("SchuelerDatenschutz")), 4);

    // A kind goes with the rows of both groups; a failing delete keeps them all.
    exec(QStringLiteral(
        "insert into SchuelerDatenschutz (Schueler_ID, Datenschutz_ID, Status) select 1, ID, '-' from "
        "K_Datenschutz where PersonArt='L'"));
    ASSERT_TRUE(q->locate(QStringLiteral("Bezeichnung"), QStringLiteral("Lehrer-Foto")));
    // With the block in place the delete of the kind fails, and the 2 teacher rows and 5 student
    // rows (4 plus the one inserted above) must still be there.
    loeschSperre(QStringLiteral("K_Datenschutz"));
    q->remove();
    // Pending events are handled before the block is lifted, as in the teacher delete, so that the
    // rollback is over by then.
    QCoreApplication::processEvents();
    loeschSperreAufheben();
    EXPECT_EQ(anzahl(QStringLiteral("LehrerDatenschutz")), 2);
    EXPECT_EQ(anzahl(QStringLiteral("SchuelerDatenschutz")), 5);
    // The failed delete may have moved the query, so the kind is looked up again before the second
    // try.
    ASSERT_TRUE(q->locate(QStringLiteral("Bezeichnung"), QStringLiteral("Lehrer-Foto")));
    q->remove();
    QCoreApplication::processEvents();
    EXPECT_EQ(anzahl(QStringLiteral("LehrerDatenschutz")), 0);
    // The student row that hung on the teacher kind is gone too, although PersonArt says L: the
    // clean-up covers both groups whatever the kind is meant for.
    EXPECT_EQ(anzahl(QStringLiteral("SchuelerDatenschutz")), 4);
    EXPECT_EQ(anzahl(QStringLiteral("K_Datenschutz")), 2);
    EXPECT_FALSE(conn().inTransaction());
}

TEST_P(LehrerTest, CopyGivesNewKeysAndLeavesTheSourceAlone)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    // If the school's term is the only one, a term of 2025 is inserted and its ID read back
    // through the comma operator; otherwise alt is 0.
    const int alt =
        wert(QStringLiteral("select ID from Schuljahresabschnitte where ID<>?"), {sja}).isNull()
            ? (exec(QStringLiteral("insert into Schuljahresabschnitte (Jahr, Abschnitt) values (2025, 1)")),
               wert(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=2025")).toInt())
            : 0;
    lehrer(1, QStringLiteral("AB"));
    lehrer(2, QStringLiteral("CD"));
    // These tables are not emptied by the fixture, and the sums and counts below need them to hold
    // this test's rows alone.
    for (const char *t : {"LehrerAnrechnung", "LehrerEntlastung", "LehrerMehrleistung", "LehrerLehramt",
                          "LehrerLehramtFachr", "LehrerLehramtLehrbef"})
        exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    exec(QStringLiteral("update K_Lehrer set Geburtsdatum=?, Anrede='Frau', SchulFunktion='SL' where ID=1"),
         {QDate(1970, 1, 2)});
    // The source has two term rows, 10 in the current term and 11 in the other; the target has
    // just row 20 in the current one. The copy therefore has to replace one row and supply
    // another.
    exec(QStringLiteral(
             "insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, PflichtstdSoll) "
             "values (10, 1, ?, 25.5)"),
         {sja});
    exec(QStringLiteral(
             "insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, PflichtstdSoll) "
             "values (11, 1, ?, 20)"),
         {alt});
    exec(QStringLiteral(
             "insert into LehrerAbschnittsdaten (ID, Lehrer_ID, Schuljahresabschnitts_ID, PflichtstdSoll) "
             "values (20, 2, ?, 10)"),
         {sja});
    exec(QStringLiteral(
        "insert into LehrerAnrechnung (ID, Lehrer_ID, Abschnitt_ID, AnrechnungStd) values (100, 1, 10, "
        "2)"));
    exec(QStringLiteral(
        "insert into LehrerAnrechnung (ID, Lehrer_ID, Abschnitt_ID, AnrechnungStd) values (101, 2, 20, "
        "7)"));
    exec(QStringLiteral(
        "insert into LehrerMehrleistung (ID, Lehrer_ID, Abschnitt_ID, MehrleistungStd) values (200, 1, "
        "11, 1.5)"));
    exec(QStringLiteral("insert into LehrerLehramt (Lehrer_ID, LehramtKrz) values (1, 'GYM')"));
    exec(QStringLiteral("insert into LehrerLehramt (Lehrer_ID, LehramtKrz) values (2, 'HRG')"));
    TLehrer *l = lehrerObjekt();
    // Joins through Abschnitt_ID instead of trusting the row's own Lehrer_ID. A copy that kept the
    // source's term row 10 would count for teacher 1 and give 2 + 2 = 4 hours there.
    auto summe = [&](const char *tabelle, const char *spalte, int lehrer) {
        return wert(QStringLiteral(
                        "select sum(X.%1) from %2 X, LehrerAbschnittsdaten A where X.Abschnitt_ID=A.ID and "
                        "A.Lehrer_ID=?")
                        .arg(QLatin1String(spalte), QLatin1String(tabelle)),
                    {lehrer})
            .toDouble();
    };

    // A failing delete keeps everything as it was.
    loeschSperre(QStringLiteral("LehrerLehramt"));
    // DatenKopieren takes the ID of the source; the target is the query's current row, so the
    // query has to stand on teacher 2.
    aufLehrer(l, 2);
    meldungen.clear();
    // The target has a LehrerLehramt row, so clearing it runs into the block. The call must report
    // false with a message and undo what it had already changed.
    EXPECT_FALSE(l->DatenKopieren(1));
    loeschSperreAufheben();
    EXPECT_FALSE(meldungen.empty());
    EXPECT_EQ(wert(QStringLiteral("select Nachname from K_Lehrer where ID=2")).toString(),
              QStringLiteral("NCD"));
    EXPECT_EQ(wert(QStringLiteral("select PflichtstdSoll from LehrerAbschnittsdaten where ID=20")).toDouble(),
              10.0);
    EXPECT_FALSE(conn().inTransaction());

    // Positions the query on the target again, since the failed attempt may have left it
    // elsewhere.
    aufLehrer(l, 2);
    meldungen.clear();
    ASSERT_TRUE(l->DatenKopieren(1)) << (meldungen.empty() ? std::string() : meldungen[0].text.toStdString());
    EXPECT_EQ(wert(QStringLiteral("select Nachname from K_Lehrer where ID=2")).toString(),
              QStringLiteral("NAB"));
    EXPECT_EQ(wert(QStringLiteral("select SchulFunktion from K_Lehrer where ID=2")).toString(),
              QStringLiteral("SL"));
    // The short name identifies the target teacher and is not copied, unlike the name and the
    // school function.
    EXPECT_EQ(wert(QStringLiteral("select Kuerzel from K_Lehrer where ID=2")).toString(),
              QStringLiteral("CD"));
    // The source's sums stay; the copies count for the target only.
    EXPECT_DOUBLE_EQ(summe("LehrerAnrechnung", "AnrechnungStd", 1), 2.0);
    EXPECT_DOUBLE_EQ(summe("LehrerMehrleistung", "MehrleistungStd", 1), 1.5);
    // The target had 7 hours of its own; 2 and not 9 shows that its old rows are replaced, not
    // added to.
    EXPECT_DOUBLE_EQ(summe("LehrerAnrechnung", "AnrechnungStd", 2), 2.0);
    // This row hangs on the source's other term, for which the target had no term row, so one must
    // have been made for it.
    EXPECT_DOUBLE_EQ(summe("LehrerMehrleistung", "MehrleistungStd", 2), 1.5);
    EXPECT_EQ(wert(QStringLiteral("select count(*) from LehrerAnrechnung where Lehrer_ID=2")).toInt(), 1);
    // The target's HRG entry gives way to the copied GYM one; keeping both would give 2.
    EXPECT_EQ(wert(QStringLiteral("select count(*) from LehrerLehramt where Lehrer_ID=2")).toInt(), 1);
    EXPECT_EQ(wert(QStringLiteral("select PflichtstdSoll from LehrerAbschnittsdaten where Lehrer_ID=2 and "
                                  "Schuljahresabschnitts_ID=?"),
                   {sja})
                  .toDouble(),
              25.5);
    // Rows 10 and 11 stay with the source. Moving them to the target instead of copying would
    // lower this count.
    EXPECT_EQ(wert(QStringLiteral("select count(*) from LehrerAbschnittsdaten where Lehrer_ID=1")).toInt(),
              2);
}

KATALOG_BACKENDS(LehrerTest);

} // namespace
