/*
 * Runs the course object TKurs against a real database connection. The tests write rows with plain
 * SQL, put a TKurs on a query, drive it through SetzeFilter, edits, deletes or re-sorting, and
 * then compare the rows it shows or the tables themselves. The order matters: rows inserted after
 * the first filter call stay invisible until a new read is forced. The fixture carries the query
 * and the course object, and through its base the canned answers and collected messages for
 * questions raised while posting.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "katalogtestsupport.h"
#include "masterdata/kurs.h"

namespace {

using katalogtest::KatalogTest;

// Fixture for the course tests. Its helpers write rows with fixed default values, and the expected
// results further down count on those defaults.
class KursTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked here before any SQL runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Several tests use the same fixed IDs and count whole tables, so leftover rows would
        // cause key clashes or wrong totals.
        for (const char *t : {"Kurse", "KursLehrer", "KursKombinationen", "Kurs_Schueler", "SchuelerLeistungsdaten"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }
    void TearDown() override
    {
        // The course was built on the raw pointer held by m_query, so it goes first. Both go
        // before the base class tears down the connection they were made on.
        m_kurs.reset();
        m_query.reset();
        KatalogTest::TearDown();
    }

    // Inserts a term and reads its ID back by year and number. The pair must be new within the
    // test, otherwise the lookup would not be unambiguous.
    int abschnitt(int jahr, int nr)
    {
        exec(QStringLiteral("insert into Schuljahresabschnitte (Jahr, Abschnitt) values (?, ?)"), {jahr, nr});
        return wert(QStringLiteral("select ID from Schuljahresabschnitte where Jahr=? and Abschnitt=?"),
                    {jahr, nr})
            .toInt();
    }
    // Empty text for the grade level list or the kind is stored as NULL, not as an empty string.
    // The short name is "K" plus the ID, the sort value is the ID and the weekly hours are 3;
    // later expectations such as "K1", Sortierung 2 and WochenstdKL 3 come from here.
    void kurs(int id, int sja, QVariant jg, const QString &jahrgaenge, int fach, const QString &art = {},
              QVariant lehrer = {})
    {
        exec(QStringLiteral(
                 "insert into Kurse (ID, KurzBez, Schuljahresabschnitts_ID, Jahrgang_ID, Jahrgaenge, "
                 "Fach_ID, KursartAllg, Lehrer_ID, WochenStd, Sortierung) values (?, ?, ?, ?, ?, ?, ?, ?, "
                 "3, ?)"),
             {id, QStringLiteral("K%1").arg(id), sja, jg,
              jahrgaenge.isEmpty() ? QVariant() : QVariant(jahrgaenge), fach,
              art.isEmpty() ? QVariant() : QVariant(art), lehrer, id});
    }
    // Each grade row starts with teacher 7, Kursart GKM and KursartAllg GK. The cases in
    // ChangesPassedOnToGradeRows start from exactly these values.
    void leistung(int id, int kursId)
    {
        exec(QStringLiteral(
                 "insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID, Kurs_ID, Fachlehrer_ID, "
                 "Kursart, KursartAllg) values (?, 1, 1, ?, 7, 'GKM', 'GK')"),
             {id, kursId});
    }
    // The course object as the registry makes it, on a query of the data module's kind.
    TKurs *kursObjekt()
    {
        // To be called once per test, since the course keeps a pointer to this query for its whole
        // life.
        m_query = std::make_unique<TDMQuery>(&conn());
        m_query->setSql(QStringLiteral("select * from Kurse"));
        m_query->setUpdateTable(QStringLiteral("Kurse"));
        m_kurs = std::make_unique<TKurs>(m_query.get());
        m_kurs->Name = QStringLiteral("Kurse");
        m_kurs->setTabellenname(QStringLiteral("Kurse"));
        m_kurs->SortierFelder() = {
            QStringLiteral("Schuljahresabschnitts_ID,ASDJahrgang,KurzBez;Jahrgang,Kurs-Bezeichnung"),
            QStringLiteral("Schuljahresabschnitts_ID,ASDJahrgang,Sortierung;Jahrgang,Sortierung")};
        m_kurs->RequiredFields = QStringLiteral("KurzBez");
        m_kurs->IDFeld = QStringLiteral("ID");
        return m_kurs.get();
    }
    // Returns the IDs of the visible rows sorted as text, so the dataset's own sort order does not
    // matter. It leaves the cursor at the end; a test that needs a current row has to locate it
    // afterwards.
    QStringList gezeigt()
    {
        QStringList ids;
        db::Query *q = m_kurs->Datenquelle();
        for (q->first(); !q->eof(); q->next())
            ids.append(q->fieldByName(QStringLiteral("ID"))->asString());
        ids.sort();
        return ids;
    }

    std::unique_ptr<TDMQuery> m_query;
    std::unique_ptr<TKurs> m_kurs;
};

// Runs one set of six courses through combinations of term, grade levels, subjects and kind, then
// checks when the filter rereads the data.
TEST_P(KursTest, FilterByGradeLevelsSubjectsAndKind)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    const int alt = abschnitt(2025, 1);
    kurs(1, sja, 5, {}, 10, QStringLiteral("GK"));                    // grade level 5
    kurs(2, sja, {}, QStringLiteral("5,6,7"), 11);                    // list 5,6,7
    kurs(3, sja, {}, {}, 10);                                         // without grade level
    kurs(4, sja, 6, {}, 12, QStringLiteral("LK"));                    // grade level 6
    kurs(5, alt, 5, {}, 10);                                          // another term
    kurs(6, sja, 7, QStringLiteral("5,6"), 11, QStringLiteral("LK")); // ID put in front of the list
    TKurs *k = kursObjekt();

    // One filter call with the IDs it must show and the count Anzahl() must report.
    struct Fall
    {
        int sja;
        const char *jg;
        const char *faecher;
        const char *art;
        QStringList ids;
        int anzahl;
    };
    // Several grade levels must all fit: "5,6" finds 2 and 6, but neither 1 nor 4, which have just
    // one of them. A leading "$" adds courses without a grade level, so "$5,6" also finds 3. Empty
    // text leaves course 3 out, which is why subjects "10,12" give 1 and 4 only. With "-1" just
    // the courses without grade level remain, and subject and kind are ignored: 3 is found
    // although it has subject 10 and no kind. Term 0 takes courses of every term.
    const Fall faelle[] = {
        {sja, "$5", "", "", {"1", "2", "3", "6"}, 4},
        {sja, "5", "", "", {"1", "2", "6"}, 3},
        {sja, "-1", "11", "LK", {"3"}, 1},
        {sja, "", "", "", {"1", "2", "4", "6"}, 4},
        {sja, "$", "", "", {"1", "2", "3", "4", "6"}, 5},
        {sja, "5,6", "", "", {"2", "6"}, 2},
        {sja, "$5,6", "", "", {"2", "3", "6"}, 3},
        {sja, "", "10,12", "", {"1", "4"}, 2},
        {sja, "", "", "LK", {"1", "2", "4", "6"}, 4}, // a kind without grade levels does not restrict
        {sja, "5", "", "LK", {"6"}, 1},
        {sja, "8", "", "", {"-1"}, 0},
        {0, "5", "10", "", {"1", "5"}, 2},
    };
    for (const Fall &f : faelle) {
        k->SetzeFilter(f.sja, QLatin1String(f.jg), QLatin1String(f.faecher), QLatin1String(f.art));
        QStringList ids = f.ids;
        ids.sort();
        // When nothing matches, IDs() holds the single entry "-1" instead of being empty, so here
        // the rows and the ID list are checked separately.
        if (f.anzahl == 0) {
            EXPECT_TRUE(gezeigt().isEmpty()) << f.jg;
            EXPECT_EQ(k->IDs(), QStringList{QStringLiteral("-1")});
        } else {
            EXPECT_EQ(gezeigt(), ids) << f.sja << " " << f.jg << " " << f.faecher << " " << f.art;
        }
        EXPECT_EQ(k->Anzahl(), f.anzahl) << f.jg;
    }

    // A second identical call does nothing: the query is not even reopened.
    k->SetzeFilter(sja, QStringLiteral("5"), {}, {});
    db::Query *q = k->Datenquelle();
    // The cursor is parked on the last of three rows (1, 2 and 6), because reopening the query
    // would put it back on the first.
    q->last();
    const int zeile = q->recNo();
    k->SetzeFilter(sja, QStringLiteral("5"), {}, {});
    EXPECT_EQ(q->recNo(), zeile);
    // A new course is seen after a forced read only.
    const int geladen = k->Ladevorgaenge();
    // Course 7 fits grade level 5, but the filter works on the list already read, so it stays
    // hidden and the load counter does not move.
    kurs(7, sja, 5, {}, 10);
    // The text changes from "5" to "$5" so that this call is not dropped as a repeat of the last
    // one.
    k->SetzeFilter(sja, QStringLiteral("$5"), {}, {});
    EXPECT_FALSE(gezeigt().contains(QStringLiteral("7")));
    EXPECT_EQ(k->Ladevorgaenge(), geladen);
    k->EinlesenNeuErzwingen();
    // Again a different text than in the previous call, so the filter is really applied and meets
    // the forced read.
    k->SetzeFilter(sja, QStringLiteral("5"), {}, {});
    EXPECT_TRUE(gezeigt().contains(QStringLiteral("7")));
}

// With the school in 2026, the 2023 term is three years back and the 2022 term four. Filtering on
// either one must still show its own course.
TEST_P(KursTest, ListHoldsThreeSchoolYearsBackAndAllWithoutTerm)
{
    const int sja = eigeneSchule(QStringLiteral("GY"), 2026);
    const int drei = abschnitt(2023, 2);
    const int vier = abschnitt(2022, 1);
    kurs(1, sja, 5, {}, 10);
    kurs(2, drei, 5, {}, 10);
    kurs(3, vier, 5, {}, 10);
    TKurs *k = kursObjekt();
    k->SetzeFilter(drei, {}, {}, {});
    EXPECT_EQ(gezeigt(), QStringList{QStringLiteral("2")});
    k->SetzeFilter(vier, {}, {}, {});
    EXPECT_EQ(gezeigt(), QStringList{QStringLiteral("3")});
    k->SetzeFilter(0, {}, {}, {});
    EXPECT_EQ(gezeigt(), (QStringList{"1", "2", "3"}));
    // A negative term counts as no term, just like 0.
    k->SetzeFilter(-5, {}, {}, {});
    EXPECT_EQ(gezeigt(), (QStringList{"1", "2", "3"}));
}

// Checks the switch for large results: above 999 matches the query is no longer narrowed to the
// matching IDs.
TEST_P(KursTest, MoreThan999CoursesReadUnrestricted)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    const int anderer = abschnitt(2025, 2);
    {
        // One transaction around the 1002 inserts saves a commit per row.
        db::Transaction t(conn());
        for (int i = 1; i <= 1001; ++i)
            kurs(i, sja, 5, {}, 10);
        kurs(2000, anderer, 5, {}, 10);
        ASSERT_TRUE(t.commit());
    }
    TKurs *k = kursObjekt();
    k->SetzeFilter(sja, {}, {}, {});
    EXPECT_EQ(k->Anzahl(), 1001);
    // Anzahl() counts the 1001 matches, while the query shows the whole table, including course
    // 2000 of the other term: 1001 + 1 = 1002.
    EXPECT_EQ(k->Datenquelle()->recordCount(), 1002);
    // All courses have a grade level, so "-1" matches none. The query must be narrowed again and
    // not stay unrestricted.
    k->SetzeFilter(sja, QStringLiteral("-1"), {}, {});
    EXPECT_EQ(k->Datenquelle()->recordCount(), 0);
}

// Edits one course field after another and checks whether the user is asked, and what then reaches
// the two grade rows of that course.
TEST_P(KursTest, ChangesPassedOnToGradeRows)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    kurs(1, sja, 5, {}, 10, QStringLiteral("LK"), 7);
    leistung(1, 1);
    leistung(2, 1);
    TKurs *k = kursObjekt();
    k->SetzeFilter(sja, {}, {}, {});
    db::Query *q = k->Datenquelle();
    ASSERT_EQ(q->recordCount(), 1);
    // Queues the answer before the edit, because the question comes up during post. An ASSERT in
    // here leaves only the lambda, so the loop over the cases carries on after a failure.
    auto aendern = [&](const char *feld, const QVariant &neu, int antwort) {
        antworten.push_back(antwort);
        meldungen.clear();
        ASSERT_TRUE(q->edit());
        q->fieldByName(QLatin1String(feld))->setValue(neu);
        // An unchanged edit is dropped without a post.
        q->post();
        ASSERT_EQ(q->state(), db::DatasetState::Browse) << q->lastError().toStdString();
    };
    // Reads grade row 2; that row 1 follows as well is covered by the count at the end of the
    // test.
    auto spalte = [&](const char *name) {
        return wert(
            QStringLiteral("select %1 from SchuelerLeistungsdaten where ID=2").arg(QLatin1String(name)));
    };
    struct Fall
    {
        const char *feld;
        QVariant neu;
        int antwort;
        const char *spalte;
        QVariant erwartet;
        bool frage;
    };
    // The cases build on each other. The first moves the course to teacher 9, but the answer is
    // No, so the grade rows keep 7. The second sets 9 again, which is no change and raises no
    // question. Going from LK to GK asks nothing either, as the grade rows already carry GK, and
    // their finer GKM survives. ZK differs, so it is asked about and then written.
    const Fall faelle[] = {
        {"Lehrer_ID", 9, util::mrNo, "Fachlehrer_ID", 7, true},
        {"Lehrer_ID", 9, util::mrYes, "Fachlehrer_ID", 7, false}, // unchanged: no question
        {"Lehrer_ID", 11, util::mrYes, "Fachlehrer_ID", 11, true},
        {"Lehrer_ID", QVariant(), util::mrYes, "Fachlehrer_ID", QVariant(), true},
        {"KursartAllg", QStringLiteral("GK"), util::mrYes, "Kursart", QStringLiteral("GKM"), false},
        {"KursartAllg", QStringLiteral("ZK"), util::mrYes, "Kursart", QStringLiteral("ZK"), true},
        {"WochenStd", 4, util::mrYes, "Wochenstunden", 4, true},
    };
    for (const Fall &f : faelle) {
        aendern(f.feld, f.neu, f.antwort);
        EXPECT_EQ(!meldungen.empty(), f.frage) << f.feld;
        if (!meldungen.empty()) {
            EXPECT_EQ(meldungen.front().text,
                      QStringLiteral("Änderung in Schüler-Leistungsdaten übernehmen?"));
        }
        const QVariant ist = spalte(f.spalte);
        // NULL is compared on its own first, since a NULL and an empty string both turn into empty
        // text.
        EXPECT_EQ(db::isNullValue(ist), db::isNullValue(f.erwartet)) << f.feld;
        if (!db::isNullValue(f.erwartet)) {
            EXPECT_EQ(ist.toString(), f.erwartet.toString())
                << f.feld << " " << f.neu.toString().toStdString();
        }
        // A case that raises no question leaves its answer in the queue, where the next case would
        // pick it up.
        antworten.clear();
    }
    EXPECT_EQ(spalte("KursartAllg").toString(), QStringLiteral("ZK"));
    EXPECT_EQ(wert(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Kursart='ZK'")).toInt(),
              2);
}

// Deletes courses with different bit combinations and checks which dependent rows go, which stay,
// and what a failure undoes.
TEST_P(KursTest, DeletionBits)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    for (int id : {1, 2, 3})
        kurs(id, sja, 5, {}, 10);
    leistung(1, 1);
    leistung(2, 2);
    leistung(3, 3);
    exec(QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID, Anteil) values (2, 7, 1)"));
    // Course 2 stands in the first column of one combination and in the second of the other, so
    // both columns have to be searched when it is deleted.
    exec(QStringLiteral("insert into KursKombinationen (Kurs1_ID, Kurs2_ID) values (2, 1)"));
    exec(QStringLiteral("insert into KursKombinationen (Kurs1_ID, Kurs2_ID) values (3, 2)"));
    exec(QStringLiteral("insert into Kurs_Schueler (Kurs_ID, Schueler_ID, LernabschnittWechselNr) values "
                        "(1, 1, 0), (2, 1, 0), (3, 1, 0)"));
    const auto mitglieder = [&](int kurs) {
        return wert(QStringLiteral("select count(*) from Kurs_Schueler where Kurs_ID=?"), {kurs}).toInt();
    };
    TKurs *k = kursObjekt();
    k->SetzeFilter(sja, {}, {}, {});

    // Only bit 2: the course stays, its students are unassigned and no longer its members.
    EXPECT_TRUE(k->AusgewaehlTeloeschen(QStringLiteral("1"), TKurs::LoeschZuordnung, true));
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurse where ID=1")).toInt(), 1);
    EXPECT_TRUE(wert(QStringLiteral("select Kurs_ID from SchuelerLeistungsdaten where ID=1")).isNull());
    EXPECT_EQ(mitglieder(1), 0);

    // Bits 1 and 4: grade rows, teachers, combinations and the course go.
    EXPECT_TRUE(
        k->AusgewaehlTeloeschen(QStringLiteral("2"), TKurs::LoeschKurs | TKurs::LoeschLeistungsdaten, true));
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurse where ID=2")).toInt(), 0);
    EXPECT_EQ(wert(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=2")).toInt(), 0);
    EXPECT_EQ(anzahl(QStringLiteral("KursLehrer")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("KursKombinationen")), 0);
    EXPECT_EQ(mitglieder(2), 0);
    // The shown list follows the deletion without another SetzeFilter call.
    EXPECT_EQ(gezeigt(), (QStringList{"1", "3"}));

    // A course that fails is rolled back whole and the next still goes.
    loeschSperre(QStringLiteral("Kurse"));
    exec(QStringLiteral(
             "insert into Kurse (ID, KurzBez, Schuljahresabschnitts_ID, Jahrgang_ID) values (4, 'K4', ?, 5)"),
         {sja});
    loeschSperreAufheben();
    loeschSperre(QStringLiteral("KursKombinationen"));
    // This row makes course 3 run into the block on KursKombinationen. Course 4 has no combination
    // and can be deleted.
    exec(QStringLiteral("insert into KursKombinationen (Kurs1_ID, Kurs2_ID) values (3, 1)"));
    meldungen.clear();
    // The closing report arrives as a list of lines, not as a question, so it is collected into
    // meldungen by a handler of its own.
    util::SetMessageListHandler([this](const QStringList &lines, const QString &) {
        for (const QString &l : lines)
            meldungen.push_back({l, 0, 0});
    });
    // One failed course is enough for a false result, even though course 4 is deleted in the same
    // call.
    EXPECT_FALSE(k->AusgewaehlTeloeschen(QStringLiteral("3,4"),
                                         TKurs::LoeschKurs | TKurs::LoeschLeistungsdaten, true));
    // The handler captures this and must not outlive the fixture. Only an EXPECT stands in
    // between, so this line is reached even when the check fails.
    util::SetMessageListHandler({});
    loeschSperreAufheben();
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurse where ID=3")).toInt(), 1);
    EXPECT_EQ(wert(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=3")).toInt(), 1);
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurse where ID=4")).toInt(), 0);
    EXPECT_EQ(mitglieder(3), 1) << "rolled back with its course";
    ASSERT_FALSE(meldungen.empty());
    EXPECT_TRUE(meldungen.back().text.startsWith(QStringLiteral("Kurs 3:")));
}

// The navigator's delete of the current course (after its students' rows were dealt with) takes
// its teachers, members and combinations along.
TEST_P(KursTest, NavigatorDeleteTakesTheCourseRowsAlong)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    kurs(1, sja, 5, {}, 10);
    kurs(2, sja, 5, {}, 10);
    // Course 2 gets matching rows, so the test also notices a delete that takes too much.
    exec(QStringLiteral("insert into KursLehrer (Kurs_ID, Lehrer_ID, Anteil) values (1, 7, 1), (2, 7, 1)"));
    exec(QStringLiteral("insert into KursKombinationen (Kurs1_ID, Kurs2_ID) values (1, 2), (2, 1)"));
    exec(QStringLiteral("insert into Kurs_Schueler (Kurs_ID, Schueler_ID, LernabschnittWechselNr) values "
                        "(1, 1, 0), (2, 1, 0)"));
    TKurs *k = kursObjekt();
    k->SetzeFilter(sja, {}, {}, {});
    db::Query *q = k->Datenquelle();
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
    q->remove();
    // Lets work that the delete may have left in the event queue run before the tables are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurse")).toInt(), 1);
    // Both combinations, (1, 2) and (2, 1), name course 1 and must be gone, whichever column it
    // stands in.
    for (const char *sql : {"select count(*) from KursLehrer where Kurs_ID=1",
                            "select count(*) from Kurs_Schueler where Kurs_ID=1",
                            "select count(*) from KursKombinationen where Kurs1_ID=1 or Kurs2_ID=1"})
        EXPECT_EQ(wert(QString::fromLatin1(sql)).toInt(), 0) << sql;
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurs_Schueler where Kurs_ID=2")).toInt(), 1);
    // The delete has to close the transaction it works in, or later statements would run inside
    // it.
    EXPECT_FALSE(conn().inTransaction());
}

// Re-sorting copies the sort value of the subject into the course; the school form decides which
// of the two subject columns is used.
TEST_P(KursTest, NeuSortierenPerSchoolForm)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    jahrgaenge({{5, QStringLiteral("05")}});
    exec(QStringLiteral(
        "insert into EigeneSchule_Faecher (ID, FachKrz, Sortierung, SortierungS2) values (10, 'M', 3, 30)"));
    kurs(1, sja, 5, {}, 10);
    kurs(2, sja, {}, {}, 10);
    TKurs *k = kursObjekt();
    struct Fall
    {
        const char *sf;
        int sortierung;
    };
    // Subject 10 has 3 in Sortierung and 30 in SortierungS2. GY and R take 3, BK and WB take 30. R
    // comes last, so the value has to change back from 30 to 3 and cannot just be left over.
    for (const Fall &f : {Fall{"GY", 3}, Fall{"BK", 30}, Fall{"WB", 30}, Fall{"R", 3}}) {
        schulformSetzen(QLatin1String(f.sf));
        k->NeuSortieren(sja);
        EXPECT_EQ(wert(QStringLiteral("select Sortierung from Kurse where ID=1")).toInt(), f.sortierung)
            << f.sf;
        EXPECT_EQ(wert(QStringLiteral("select ASDJahrgang from Kurse where ID=1")).toString(),
                  QStringLiteral("05"));
        // Course 2 has no grade level and is skipped, so it keeps the 2 that kurs() wrote from its
        // ID.
        EXPECT_EQ(wert(QStringLiteral("select Sortierung from Kurse where ID=2")).toInt(), 2); // untouched
    }
}

// Needs no database, hence a plain TEST and a query without a connection. The created object lives
// until the end of the statement, long enough for the cast.
TEST(KursKatalogKlasse, RegistryMakesTheRealClass)
{
    TDMQuery q(nullptr);
    EXPECT_NE(dynamic_cast<TKurs *>(KatalogObjektErzeugen(QStringLiteral("TKurs"), &q).get()), nullptr);
}

// Follows a course through the editor: filling the hours, the calculated texts, the changes made
// on posting and the entry of a new course.
TEST_P(KursTest, CalculatedFieldsAndBeforePost)
{
    const int sja = eigeneSchule(QStringLiteral("GY"));
    jahrgaenge({{5, QStringLiteral("05")}, {6, QStringLiteral("06")}, {7, QStringLiteral("07")}});
    // Grade level 99 is not among those set up above, so it is missing from the calculated list:
    // "5,6,99" becomes "05,06".
    kurs(1, sja, {}, QStringLiteral("5,6,99"), 10);
    kurs(2, sja, {}, {}, 10);
    // Cleared so that the 3 found afterwards can only come from OnBeforeEdit.
    exec(QStringLiteral("update Kurse set WochenstdKL=NULL"));
    TKurs *k = kursObjekt();
    // Entering the editor fills the teacher hours from the course hours.
    k->OnBeforeEdit();
    EXPECT_EQ(wert(QStringLiteral("select count(*) from Kurse where WochenstdKL=3")).toInt(), 2);
    // The "$" is needed because course 2 has no grade level and would be hidden by an empty
    // filter.
    k->SetzeFilter(sja, QStringLiteral("$"), {}, {});
    db::Query *q = k->Datenquelle();
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(q->fieldByName(QStringLiteral("AlleJahrgaenge"))->asString(), QStringLiteral("05,06"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("AnzeigeText"))->asString(), QStringLiteral("K1 (Jg. 05,06)"));
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 2));
    // Without grade levels the bracket is dropped too, not shown empty.
    EXPECT_EQ(q->fieldByName(QStringLiteral("AnzeigeText"))->asString(), QStringLiteral("K2"));

    // A grade level replaces the list; the statistics grade level and the defaults follow.
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
    ASSERT_TRUE(q->edit());
    // Only Jahrgang_ID is set; the cleared list, the statistics grade level "07" and the "N" must
    // all come from the handling before the post.
    q->fieldByName(QStringLiteral("Jahrgang_ID"))->setValue(7);
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_TRUE(wert(QStringLiteral("select Jahrgaenge from Kurse where ID=1")).isNull());
    EXPECT_EQ(wert(QStringLiteral("select ASDJahrgang from Kurse where ID=1")).toString(),
              QStringLiteral("07"));
    EXPECT_EQ(wert(QStringLiteral("select Fortschreibungsart from Kurse where ID=1")).toString(),
              QStringLiteral("N"));
    EXPECT_EQ(wert(QStringLiteral("select WochenstdKL from Kurse where ID=1")).toInt(), 3);

    // A new course appears in the list it was entered into.
    ASSERT_TRUE(q->append());
    q->fieldByName(QStringLiteral("KurzBez"))->setValue(QStringLiteral("Neu"));
    q->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->setValue(sja);
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(k->Anzahl(), 3);
}

// The TEST_P cases above run only once they are instantiated with parameters, which happens here.
// The plain TEST does not depend on it.
KATALOG_BACKENDS(KursTest);

} // namespace
