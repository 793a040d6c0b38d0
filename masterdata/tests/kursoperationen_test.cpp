// The course editor's writes on a real SQLite file and the MariaDB test server: new courses and
// the grade-level rule, the push into the students' subject rows, and pasting all or nothing.

#include <memory>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/tests/dbtestsupport.h"
#include "masterdata/kursoperationen.h"
#include "server/schooldatabase.h"

namespace {

// These tests call TKursOperationen directly, without a form. One database per backend is opened
// by the first test that needs it and shared by the rest; SetUp() empties the tables used and puts
// back two grade levels, so no test sees another's rows. A test writes through the class and
// compares the stored rows as text. For the all-or-nothing cases verweigern() plants a trigger
// that refuses one course in the middle of a write, and the rows must then look as they did
// before.
class KursOperationenTest : public testing::TestWithParam<dbtest::Backend>
{
protected:
    // Returns a reference to the slot itself, so SetUp() can fill it and TearDownTestSuite() can
    // empty it. Function-local statics live across tests, whereas the fixture object is new for
    // each one.
    static std::unique_ptr<dbtest::TestDatabase> &gemeinsam(dbtest::Backend b)
    {
        static std::unique_ptr<dbtest::TestDatabase> sqlite, maria;
        return b == dbtest::Backend::MariaDB ? maria : sqlite;
    }
    static void TearDownTestSuite()
    {
        // Resetting an empty slot does nothing, so it does not matter which backends were opened.
        gemeinsam(dbtest::Backend::SQLite).reset();
        gemeinsam(dbtest::Backend::MariaDB).reset();
    }
    bool maria() const { return GetParam() == dbtest::Backend::MariaDB; }
    void SetUp() override
    {
        auto &slot = gemeinsam(GetParam());
        // The slot is filled after the schema has been created. A failed attempt leaves it empty,
        // and the next test tries again instead of using a half-built database.
        if (!slot) {
            auto neu = std::make_unique<dbtest::TestDatabase>(GetParam());
            QString grund;
            if (!neu->open(&grund)) {
                // A reason given by open() means the backend is not available and the test is
                // skipped; without a reason it counts as a failure.
                if (!grund.isEmpty())
                    GTEST_SKIP() << grund.toStdString();
                FAIL() << "test database could not be opened";
            }
            QString f;
            ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(
                neu->conn, maria() ? ovrak::SqlDialect::MariaDB : ovrak::SqlDialect::SQLite, &f))
                << f.toStdString();
            slot = std::move(neu);
        }
        db = slot.get();
        // A test that stopped early may have left its trigger behind, and it would refuse rows of
        // the next test. The result is not checked here.
        con().execute(QStringLiteral("drop trigger if exists kaputt"));
        for (const char *t : {"Kurse", "SchuelerLeistungsdaten", "EigeneSchule_Jahrgaenge"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        exec(QStringLiteral(
            "insert into EigeneSchule_Jahrgaenge (ID, ASDJahrgang, InternKrz) values (5, 'EF', "
            "'EF'), (6, 'Q1', 'Q1')"));
    }
    db::Connection &con() { return db->conn; }
    // A failed ASSERT leaves just this helper: the test is marked as failed but runs on after the
    // call.
    void exec(const QString &sql, const QVariantList &werte = {})
    {
        ASSERT_TRUE(con().execute(sql, werte))
            << con().lastErrorText().toStdString() << " " << sql.toStdString();
    }
    // Joins the columns with "|" and writes nulls as NULL, so that both backends can be compared
    // with the same texts.
    QStringList zeilen(const QString &sql, const QVariantList &werte = {})
    {
        db::ResultSet rs;
        EXPECT_TRUE(con().select(sql, rs, werte)) << con().lastErrorText().toStdString();
        QStringList out;
        for (const QVariantList &r : std::as_const(rs.rows)) {
            QStringList teile;
            for (const QVariant &v : r)
                teile << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << teile.join(QLatin1Char('|'));
        }
        return out;
    }
    // A trigger that refuses a row of the table when the column has the value.
    void verweigern(const char *tabelle, const char *spalte, const char *wert)
    {
        // The two backends have different ways to raise an error, but both carry the text
        // "verweigert", which a test can look for in Fehler(). The table decides the event:
        // inserts for Kurse, updates for any other table.
        if (maria())
            exec(QStringLiteral(
                     "create trigger kaputt before %4 on %1 for each row if NEW.%2='%3' then signal "
                     "sqlstate '45000' set message_text='verweigert'; end if")
                     .arg(QLatin1String(tabelle), QLatin1String(spalte), QLatin1String(wert),
                          QLatin1String(QByteArrayView(tabelle) == "Kurse" ? "insert" : "update")));
        else
            exec(QStringLiteral("create trigger kaputt before %4 on %1 when NEW.%2='%3' begin select "
                                "raise(abort, 'verweigert'); end")
                     .arg(QLatin1String(tabelle), QLatin1String(spalte), QLatin1String(wert),
                          QLatin1String(QByteArrayView(tabelle) == "Kurse" ? "insert" : "update")));
    }

    // A mathematics course of grade level 5 in term 3, without teacher.
    static TNeuerKurs matheKurs()
    {
        // Filled so that the checks of a new course pass; a test changes just the fields it is
        // about.
        TNeuerKurs k;
        k.sjaId = 3;
        k.kurzBez = QStringLiteral("M-GK1");
        k.fachId = 7;
        k.kursartAllg = QStringLiteral("GK");
        k.wochenStd = 3;
        k.jahrgaenge = {5};
        return k;
    }

    // Points into the shared slot and does not own the database.
    dbtest::TestDatabase *db = nullptr;
};

TEST_P(KursOperationenTest, NewCourseKeepsTheGradeLevelRuleAndItsOwnKey)
{
    TKursOperationen op(&con());
    TNeuerKurs k = matheKurs();
    const qint64 eins = op.KursAnlegen(k);
    ASSERT_GT(eins, 0) << op.Fehler().toStdString();
    k.kurzBez = QStringLiteral("AG-Chor");
    k.jahrgaenge = {5, 6};
    k.lehrerId = 9;
    const qint64 zwei = op.KursAnlegen(k);
    ASSERT_GT(zwei, 0) << op.Fehler().toStdString();
    // One grade level goes into Jahrgang_ID, and its ASDJahrgang 'EF' is looked up from the ID 5.
    // The list stays null; K and + are set without being asked for.
    EXPECT_EQ(
        zeilen(
            "select KurzBez, Jahrgang_ID, ASDJahrgang, Jahrgaenge, Lehrer_ID, Fortschreibungsart, Sichtbar "
            "from Kurse where ID=?",
            {eins}),
        QStringList{"M-GK1|5|EF|NULL|NULL|K|+"});
    // Two grade levels go into the list, and Jahrgang_ID stays null.
    EXPECT_EQ(zeilen("select KurzBez, Jahrgang_ID, Jahrgaenge, Lehrer_ID from Kurse where ID=?", {zwei}),
              QStringList{"AG-Chor|NULL|5,6|9"});

    // the duplicate check: the same grade levels; no grade level matches a stored empty list
    EXPECT_TRUE(op.NeuerKursDuplikat(k));
    // The stored list is compared as a whole: 6 alone is no duplicate of "5,6", although it is
    // contained in it.
    k.jahrgaenge = {6};
    EXPECT_FALSE(op.NeuerKursDuplikat(k));
    k.jahrgaenge = {};
    k.kurzBez = QStringLiteral("Ohne");
    EXPECT_GT(op.KursAnlegen(k), 0);
    EXPECT_TRUE(op.NeuerKursDuplikat(k));

    // the checks in their order
    struct Fall
    {
        QString name;
        qint64 fach;
        QString art;
        int std;
        const char *meldung;
    };
    // Each case mends the fault of the one before, so the next check is reached and the order is
    // proved. The last one passes without section, teacher or grade levels, so these are not part
    // of this check.
    for (const Fall &f :
         {Fall{"", 0, "", 0, "Bitte geben Sie eine Kursbezeichnung ein"},
          Fall{"X", 0, "", 0, "Bitte wählen Sie ein Fach aus"},
          Fall{"X", 1, "", 0, "Bitte wählen Sie eine Kursart aus"},
          Fall{"X", 1, "GK", 0, "Bitte geben Sie die Dauer ein"}, Fall{"X", 1, "GK", 2, ""}}) {
        TNeuerKurs n;
        n.kurzBez = f.name;
        n.fachId = f.fach;
        n.kursartAllg = f.art;
        n.wochenStd = f.std;
        EXPECT_EQ(TKursOperationen::NeuerKursFehler(n), QString::fromUtf8(f.meldung));
    }
}

TEST_P(KursOperationenTest, GradeLevelsAndContinuationKindOfMarkedCourses)
{
    // One course for each way to store grade levels: single, list and none.
    exec("insert into Kurse (ID, KurzBez, Jahrgang_ID, ASDJahrgang, Jahrgaenge) values (1, 'A', 5, 'EF', "
         "null), "
         "(2, 'B', null, null, '5,6'), (3, 'C', null, null, null)");
    TKursOperationen op(&con());
    // Course 1 goes from a single level to a list, course 2 the other way, and course 3 gets its
    // first.
    ASSERT_TRUE(op.JahrgaengeSetzen({1, 3}, {5, 6})) << op.Fehler().toStdString();
    ASSERT_TRUE(op.JahrgaengeSetzen({2}, {6})) << op.Fehler().toStdString();
    // A list clears Jahrgang_ID but leaves ASDJahrgang alone, so course 1 still shows EF; a single
    // level sets both and clears the list.
    EXPECT_EQ(zeilen("select ID, Jahrgang_ID, ASDJahrgang, Jahrgaenge from Kurse order by ID"),
              (QStringList{"1|NULL|EF|5,6", "2|6|Q1|NULL", "3|NULL|NULL|5,6"}));
    // No grade levels at all is allowed and clears both columns. Course 3 keeps its list, so the
    // count is 2.
    ASSERT_TRUE(op.JahrgaengeSetzen({1, 2}, {}));
    EXPECT_EQ(zeilen("select count(*) from Kurse where Jahrgang_ID is null and Jahrgaenge is null"),
              QStringList{"2"});

    ASSERT_TRUE(op.FortschreibungsartSetzen({1, 3}, QLatin1Char('D')));
    // A character that is no continuation kind is refused, and course 2 keeps its null as the next
    // check shows.
    EXPECT_FALSE(op.FortschreibungsartSetzen({2}, QLatin1Char('\'')));
    EXPECT_EQ(zeilen("select ID, Fortschreibungsart from Kurse order by ID"),
              (QStringList{"1|D", "2|NULL", "3|D"}));
    QList<qint64> ids;
    // Blanks and a trailing comma are accepted, but text that is not a plain list of numbers fails
    // as a whole.
    EXPECT_TRUE(TKursOperationen::IdListe("3, 5,", ids));
    EXPECT_EQ(ids, (QList<qint64>{3, 5}));
    EXPECT_FALSE(TKursOperationen::IdListe("3,5) or (1=1", ids));
}

TEST_P(KursOperationenTest, CourseDataIntoTheStudentsRowsAllOrNothing)
{
    exec("insert into Kurse (ID, KurzBez, WochenStd, Lehrer_ID, Fach_ID, SchulNr, KursartAllg) values "
         "(1, 'D-LK', 5, 8, 2, 0, 'LK'), (2, 'M-ZK', 3, 9, 4, 123456, 'ZK'), (3, 'X', 0, null, 0, null, '')");
    // Each student row belongs to the course of the same number and starts with 1 in hours,
    // teacher and subject, so a value taken over is easy to tell.
    exec("insert into SchuelerLeistungsdaten (ID, Kurs_ID, Wochenstunden, Fachlehrer_ID, Fach_ID, Kursart, "
         "KursartAllg) values (1, 1, 1, 1, 1, 'LK1', 'LK'), (2, 2, 1, 1, 1, 'GKM', 'GK'), (3, 3, 1, 1, 1, "
         "'GKS', "
         "'GK')");
    const QString sql =
        QStringLiteral("select ID, Wochenstunden, Fachlehrer_ID, Fach_ID, SchulNr, Kursart, KursartAllg "
                       "from SchuelerLeistungsdaten order by ID");
    const QStringList vorher = zeilen(sql);
    TKursOperationen op(&con());
    // the second course's update is refused: the first course's rows stay as they were
    verweigern("SchuelerLeistungsdaten", "Kursart", "ZK");
    EXPECT_FALSE(op.KursdatenBeiSchuelern({1, 2}));
    EXPECT_TRUE(op.Fehler().contains("verweigert")) << op.Fehler().toStdString();
    EXPECT_EQ(zeilen(sql), vorher);

    exec("drop trigger kaputt");
    // Row 1 takes 5 hours, teacher 8 and subject 2, while the course's SchulNr 0 leaves null. Row
    // 2 takes all its values including 123456. Row 3 keeps its ones, since the course has 0, null
    // and an empty kind.
    ASSERT_TRUE(op.KursdatenBeiSchuelern({1, 2, 3})) << op.Fehler().toStdString();
    // "LK" keeps the students' course kind; "ZK" gives it; an empty course changes nothing
    EXPECT_EQ(zeilen(sql),
              (QStringList{"1|5|8|2|NULL|LK1|LK", "2|3|9|4|123456|ZK|ZK", "3|1|1|1|NULL|GKS|GK"}));
}

TEST_P(KursOperationenTest, PasteInsertsAllCopiedCoursesOrNone)
{
    exec("insert into Kurse (ID, Schuljahresabschnitts_ID, KurzBez, Fach_ID, KursartAllg, Lehrer_ID, "
         "WochenStd, "
         "ASDJahrgang, Jahrgang_ID, ZeugnisBez, Jahrgaenge) values (1, 3, 'M-GK1', 7, 'GK', 9, 3, 'EF', 5, "
         "null, "
         "null), (2, 3, 'AG', 8, 'AG', 0, 2, null, null, 'Chor', '5,6')");
    TKursOperationen op(&con());
    // The copies are held in memory, apart from the table, and the same list is pasted twice
    // below.
    const QList<TKursKopie> puffer = op.KurseKopieren({1, 2});
    ASSERT_EQ(puffer.size(), 2);

    // AG is the second course copied, so M-GK1 may already be inserted when the refusal comes; the
    // count of 0 shows that it went too.
    verweigern("Kurse", "KurzBez", "AG");
    EXPECT_FALSE(op.KurseEinfuegen(puffer, 4));
    EXPECT_EQ(zeilen("select count(*) from Kurse where Schuljahresabschnitts_ID=4"), QStringList{"0"});

    exec("drop trigger kaputt");
    ASSERT_TRUE(op.KurseEinfuegen(puffer, 4)) << op.Fehler().toStdString();
    // The teacher 0 of AG arrives as NULL, and both copies get continuation kind K although the
    // source rows have none.
    EXPECT_EQ(
        zeilen("select KurzBez, Fach_ID, KursartAllg, Lehrer_ID, WochenStd, ASDJahrgang, Jahrgang_ID, "
               "ZeugnisBez, Jahrgaenge, Fortschreibungsart from Kurse where Schuljahresabschnitts_ID=4 order "
               "by KurzBez"),
        (QStringList{"AG|8|AG|NULL|2|NULL|NULL|Chor|5,6|K", "M-GK1|7|GK|9|3|EF|5|NULL|NULL|K"}));
}

// A new or pasted course counts for its leader as the course object posts it: the leader's hours
// are the course's hours, so that the teacher's hours and the statistics see the course.
TEST_P(KursOperationenTest, NewAndPastedCoursesGiveTheLeaderTheCourseHours)
{
    TKursOperationen op(&con());
    TNeuerKurs k = matheKurs();
    k.lehrerId = 9;
    const qint64 neu = op.KursAnlegen(k);
    ASSERT_GT(neu, 0) << op.Fehler().toStdString();
    // The leader's hours differ from the course's on purpose: 1.5 of 2. Were they simply copied,
    // the pasted row would show 15.
    exec("insert into Kurse (ID, Schuljahresabschnitts_ID, KurzBez, Fach_ID, KursartAllg, Lehrer_ID, "
         "WochenStd, WochenstdKL) values (50, 3, 'AG', 8, 'AG', 9, 2, 1.5)");
    ASSERT_TRUE(op.KurseEinfuegen(op.KurseKopieren({neu, 50}), 4)) << op.Fehler().toStdString();
    // Multiplying by 10 and rounding avoids decimal texts that differ between the backends. The
    // source keeps 15 for 1.5 hours, while the copy gets 20, the full 2 hours of the course; the
    // course created by KursAnlegen() has 30 in both sections.
    EXPECT_EQ(
        zeilen("select Schuljahresabschnitts_ID, KurzBez, WochenStd, round(WochenstdKL * 10) from Kurse "
               "order by Schuljahresabschnitts_ID, KurzBez"),
        (QStringList{"3|AG|2|15", "3|M-GK1|3|30", "4|AG|2|20", "4|M-GK1|3|30"}));
}

// Runs each TEST_P once per backend and names the runs after it.
INSTANTIATE_TEST_SUITE_P(Backends, KursOperationenTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
