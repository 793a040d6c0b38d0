/*
 * Tests the set of marked students, the forms its IDs take as text and as bound values, and the
 * rule on who may change a student's performance data. TMarkierteSchueler is checked first on its
 * own and then on TIntegerList objects filled by the test, where a bulk call must end with the
 * same IDs as single calls made one after another. IDListeLesen and IDListePlatzhalter are the two
 * ways between an ID list and a query: one reads text strictly, the other turns IDs into named
 * values. One test runs such a query on a real SQLite database.
 */
#include <optional>

#include <gtest/gtest.h>

#include "core/db/tests/dbtestsupport.h"
#include "signin/mtnuser.h"
#include "students/markierteschueler.h"

namespace {

// Gives the braces a type for EXPECT_EQ; its parentheses also keep the commas from splitting the
// macro's arguments.
QList<qint32> ids(std::initializer_list<qint32> l)
{
    return QList<qint32>(l);
}

} // namespace

TEST(MarkierteSchueler, AusgewaehlteSchuelerText)
{
    // The second argument is a fallback for when nothing is marked. With 3, 5 and 9 marked,
    // student 7 does not appear in the text.
    EXPECT_EQ(AusgewaehlteSchuelerText({}, 7), QStringLiteral("7"));
    EXPECT_EQ(AusgewaehlteSchuelerText({}, 0), QString()); // empty list: no student at all
    EXPECT_EQ(AusgewaehlteSchuelerText(ids({3, 5, 9}), 7), QStringLiteral("3,5,9"));
    EXPECT_EQ(AusgewaehlteSchuelerText(ids({9}), 7), QStringLiteral("9"));
}

TEST(MarkierteSchueler, MarkingFollowsTheRows)
{
    TMarkierteSchueler m;
    for (qint32 id : {3, 5, 9, 12, 5, 0, -4})
        m.Hinzufuegen(id);
    EXPECT_EQ(m.IDs(), ids({3, 5, 9, 12})) << "each student once, the empty insert row never";

    // The result tells whether the student was marked, so the second call for the same ID returns
    // false.
    EXPECT_TRUE(m.Loeschen(12));
    EXPECT_FALSE(m.Loeschen(12));
    EXPECT_EQ(m.AlsText(), QStringLiteral("3,5,9"));

    // Rebuilt list 9, 4, 3: rows 0 and 2 are ticked again; 5, outside the list, stays marked.
    EXPECT_EQ(m.MarkierungenAktualisieren(ids({9, 4, 3})), QList<int>({0, 2}));
    EXPECT_TRUE(m.IstMarkiert(5));

    // The three marked students got the delete mark: they leave the marks, nobody else does.
    m.Hinzufuegen(20);
    // The count covers students who really were marked: four IDs go in, 77 is not among the marks,
    // and 3 comes back.
    EXPECT_EQ(m.Entfernen(ids({3, 5, 9, 77})), 3);
    EXPECT_EQ(m.IDs(), ids({20}));
}

TEST(MarkierteSchueler, MarkingManyAtOnceIsMarkingEachInTurn)
{
    // The program-wide list may carry duplicates or be kept sorted by whoever filled it.
    struct Fall
    {
        // The sort type decides where a new ID lands and whether duplicates stay, so the bulk
        // calls are tried on unsorted, ascending and descending lists.
        TIntegerSortOption sortierung;
        QList<qint32> vorher, dazu, weg;
    };
    const Fall faelle[] = {
        {IntegerSortNone, {}, {4, 2, 4, 0, -1, 7}, {7, 9}},
        {IntegerSortNone, {5, 3, 5, 8}, {3, 1, 6, 1}, {5, 5, 5, 1, 0}},
        {IntegerSortUpWithDup, {2, 2, 9}, {9, 4, 3}, {2, 9, 12}},
        {IntegerSortDownNoDup, {1, 8}, {8, 6, 7}, {1, 7}},
    };
    for (const Fall &f : faelle) {
        // One list is changed ID by ID and serves as the yardstick for the other, which gets the
        // bulk calls.
        TIntegerList einzeln, alle;
        for (TIntegerList *l : {&einzeln, &alle}) {
            // Set before filling, so that the IDs in vorher are already placed by the list's own
            // rule.
            l->SetSortType(f.sortierung);
            for (qint32 id : f.vorher)
                l->Add(id);
        }
        TMarkierteSchueler e(einzeln), a(alle);
        for (qint32 id : f.dazu)
            e.Hinzufuegen(id);
        a.HinzufuegenAlle(f.dazu);
        EXPECT_EQ(a.IDs(), e.IDs()) << "added, sort " << f.sortierung;
        // Counts the single deletions that succeeded. Entfernen must return the same number even
        // where weg names an ID repeatedly, as with 5, 5, 5.
        int entfernt = 0;
        for (qint32 id : f.weg)
            entfernt += e.Loeschen(id) ? 1 : 0;
        EXPECT_EQ(a.Entfernen(f.weg), entfernt) << "sort " << f.sortierung;
        EXPECT_EQ(a.IDs(), e.IDs()) << "removed, sort " << f.sortierung;
    }
}

TEST(MarkierteSchueler, MarkingTheListIsMarkingEachRowInTurn)
{
    struct Fall
    {
        QList<qint32> vorher, liste;
    };
    const Fall faelle[] = {
        {{}, {4, 2, 9}},
        {{2, 7}, {4, 2, 9}},
        {{5, 3, 5, 8}, {3, 1, 5, 6, 0}},
        {{2, 7}, {4, 2, 4, 9, 2}}, // a student twice in the list
    };
    // With umkehren the rows are turned over in sequence, so a student listed twice is turned
    // twice. Marks 2, 7 and rows 4, 2, 4, 9, 2 leave 7, 9 and 2: student 4 comes and goes, student
    // 2 goes and comes back.
    for (bool umkehren : {false, true})
        for (const Fall &f : faelle) {
            TIntegerList einzeln, alle;
            for (TIntegerList *l : {&einzeln, &alle})
                for (qint32 id : f.vorher)
                    l->Add(id);
            TMarkierteSchueler e(einzeln), a(alle);
            for (qint32 id : f.liste)
                if (!umkehren || !e.IstMarkiert(id))
                    e.Hinzufuegen(id);
                else
                    e.Loeschen(id);
            a.ListeMarkieren(f.liste, umkehren);
            EXPECT_EQ(a.IDs(), e.IDs()) << "turned over: " << umkehren << ", " << f.liste.size() << " rows";
        }
}

TEST(MarkierteSchueler, IDTextIsParsedOrRefused)
{
    struct Fall
    {
        // Blanks around a number and empty entries are accepted. Signs, zero, hex, exponents and a
        // blank between digits are not, and the largest qint32, 2147483647, is the upper limit.
        const char *text;
        bool ok;
        QList<qint32> ids;
    };
    const Fall faelle[] = {
        {"3,5,9", true, {3, 5, 9}},
        {" 3 , 5,,9 ", true, {3, 5, 9}},
        {"", true, {}},
        {"7", true, {7}},
        {"3,5) OR (1=1", false, {}},
        {"3;DELETE FROM Schueler", false, {}},
        {"3,-5", false, {}},
        {"0", false, {}},
        {"+5", false, {}},
        {"0x10", false, {}},
        {"5 6", false, {}},
        {"1e3", false, {}},
        {"2147483648", false, {}},
        {"2147483647", true, {2147483647}},
        {"٣", false, {}}, // a non-Latin digit
    };
    for (const Fall &f : faelle) {
        // The 42 shows both outcomes: it must survive a refusal and must be gone after success,
        // even for the empty text, which gives an empty list.
        QList<qint32> gelesen{42};
        // Reading as UTF-8 keeps the non-Latin digit one character; Latin-1 would turn its two
        // bytes into two characters that are no digits.
        const bool ok = IDListeLesen(QString::fromUtf8(f.text), gelesen);
        EXPECT_EQ(ok, f.ok) << f.text;
        EXPECT_EQ(gelesen, f.ok ? f.ids : ids({42})) << f.text << ": a refused text leaves the list alone";
    }

    // Stored marks: hostile text is refused as a whole and the marks stay.
    TMarkierteSchueler m;
    ASSERT_TRUE(m.AusText(QStringLiteral("4,8")));
    EXPECT_FALSE(m.AusText(QStringLiteral("4,8) OR 1=1 --")));
    EXPECT_EQ(m.IDs(), ids({4, 8}));
}

TEST(MarkierteSchueler, IDListPlaceholdersBindEveryValue)
{
    // The entry already in the map must stay, which is why the size below is 3 after two IDs. The
    // names are the prefix plus a running index, with the colon in the text but not in the map's
    // keys.
    QVariantMap werte{{QStringLiteral("andere"), 1}};
    EXPECT_EQ(IDListePlatzhalter(QStringLiteral("m"), ids({3, 5}), werte), QStringLiteral(":m0,:m1"));
    EXPECT_EQ(werte.value(QStringLiteral("m0")).toInt(), 3);
    EXPECT_EQ(werte.value(QStringLiteral("m1")).toInt(), 5);
    EXPECT_EQ(werte.size(), 3);
    EXPECT_TRUE(IDListePlatzhalter(QStringLiteral("m"), {}, werte).isEmpty());
}

// Thousands of marked students still select on a SQLite file, whose statements take at most 999
// bound values.
TEST(MarkierteSchueler, LongIDListsSelectOnSQLite)
{
    dbtest::TestDatabase tdb(dbtest::Backend::SQLite);
    ASSERT_TRUE(tdb.open(nullptr));
    ASSERT_TRUE(tdb.conn.execute(QStringLiteral("CREATE TABLE S (ID INTEGER)")));
    // One transaction around the 3000 insertions, since SQLite would otherwise commit each of them
    // separately.
    ASSERT_TRUE(tdb.conn.begin());
    QList<qint32> alle;
    for (qint32 id = 1; id <= 3000; ++id) {
        ASSERT_TRUE(tdb.conn.execute(QStringLiteral("INSERT INTO S VALUES (?)"), {id}));
        alle << id;
    }
    ASSERT_TRUE(tdb.conn.commit());
    QVariantMap werte{{QStringLiteral("x"), 2}};
    const QString liste = IDListePlatzhalter(QStringLiteral("m"), alle, werte);
    db::ResultSet rs;
    ASSERT_TRUE(tdb.conn.select(QStringLiteral("SELECT COUNT(*) FROM S WHERE ID IN (") + liste +
                                    QStringLiteral(") AND ID > :x"),
                                rs, werte))
        << tdb.conn.lastErrorText().toStdString();
    // Of the 3000 IDs, 1 and 2 fall to the condition ID > 2. The number comes out right only if
    // the whole list and the separate value x both reach the statement.
    EXPECT_EQ(rs.rows.at(0).at(0).toInt(), 2998);
}

TEST(MarkierteSchueler, LeistungsdatenAendernErlaubt)
{
    const int aktuell = 14;
    const TLeistungsSchuelerZeile imAktuellen{aktuell, 5};
    const TLeistungsSchuelerZeile imAlten{13, 5};
    const TLeistungsSchuelerZeile ohneKlasse{aktuell, 0};
    auto benutzer = [](bool angemeldet, bool admin, QSet<int> rechte, QSet<int> klassen) {
        return TBenutzerRechte{angemeldet, admin, rechte, klassen};
    };
    struct Fall
    {
        const char *name;
        TBenutzerRechte benutzer;
        // No value stands for a student who is not in the selection. The administrator is allowed
        // without a row, while a class teacher with right 22 is refused.
        std::optional<TLeistungsSchuelerZeile> zeile;
        int aktuellerAbschnitt;
        // With -1 the class in the row counts; a class given here takes its place. For a row in
        // class 5 and the value 6, the teacher of 5 is refused and the teacher of 6 allowed.
        int klasse;
        bool erlaubt;
    };
    // The order of the checks matters in two cases: being signed in comes before the administrator
    // flag, and a current term of 0 is refused although the row's term is 0 too.
    const Fall faelle[] = {
        {"nobody signed in, admin flag left over", benutzer(false, true, {23}, {5}), imAktuellen, aktuell, -1,
         false},
        {"administrator", benutzer(true, true, {}, {}), std::nullopt, aktuell, -1, true},
        {"right 23, any term", benutzer(true, false, {23}, {}), imAlten, aktuell, -1, true},
        {"class teacher with 22", benutzer(true, false, {22}, {5}), imAktuellen, aktuell, -1, true},
        {"class given overrides the row's", benutzer(true, false, {22}, {5}), imAktuellen, aktuell, 6, false},
        {"class given, teacher of it", benutzer(true, false, {22}, {6}), imAktuellen, aktuell, 6, true},
        {"22 but an old term", benutzer(true, false, {22}, {5}), imAlten, aktuell, -1, false},
        {"22 but not in the selection", benutzer(true, false, {22}, {5}), std::nullopt, aktuell, -1, false},
        {"class teacher without 22", benutzer(true, false, {21}, {5}), imAktuellen, aktuell, -1, false},
        {"22, not class teacher", benutzer(true, false, {22}, {7}), imAktuellen, aktuell, -1, false},
        {"22, student without class", benutzer(true, false, {22}, {5}), ohneKlasse, aktuell, -1, false},
        {"no current term known", benutzer(true, false, {22}, {5}), TLeistungsSchuelerZeile{0, 5}, 0, -1,
         false},
        {"no rights at all", TBenutzerRechte{}, imAktuellen, aktuell, -1, false},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(LeistungsdatenAendernErlaubt(f.benutzer, f.zeile, f.aktuellerAbschnitt, f.klasse),
                  f.erlaubt)
            << f.name;

    // A user object nobody signed in to has no rights.
    TMtnUser user;
    const TBenutzerRechte r = BenutzerRechteVon(&user);
    EXPECT_FALSE(r.Angemeldet);
    EXPECT_FALSE(r.Darf(23));
    EXPECT_FALSE(BenutzerRechteVon(nullptr).Angemeldet);
}
