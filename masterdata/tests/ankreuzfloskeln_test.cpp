// The statements of tick-box certificates on a real school database of either kind: the subject
// list with "ASV" and "SONST", moves that reach the end ask for renumbering and change nothing,
// renumbering in the shown order, deletion with the students' ticks, and the spreadsheet export
// imported twice.

#include <QTemporaryDir>

#include "masterdata/ankreuzfloskeln.h"
#include "schultestsupport.h"
#include "ui/spreadsheet.h"

namespace {

// Tests the logic behind the tick-box statements directly, without a window, once for each kind of
// database. SetUp stores three subjects and creates the logic for a primary school; each test adds
// its statements through floskel() and reads the result from the tables. The sort values are the
// thread through most tests: they are given out, exchanged, renumbered and finally carried through
// a workbook.
class AnkreuzTest : public schultest::SchulDbTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        SchulDbTest::SetUp();
        if (!oeffnen(GetParam()))
            GTEST_SKIP() << "no MariaDB test server";
        // D and M are both on the certificate but differ in Zeugnisdatenquelle_ID, KU is not on
        // it. This lets the subject list be told apart by school form.
        ASSERT_TRUE(conn.execute(QStringLiteral(
            "INSERT INTO EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, AufZeugnis, Sortierung, "
            "Zeugnisdatenquelle_ID) VALUES (1, 'D', 'Deutsch', '+', 2, 100), (2, 'M', 'Mathematik', '+', 1, "
            "300), "
            "(3, 'KU', 'Kunst', '-', 3, 100)")));
        logik = std::make_unique<TAnkreuzFloskelnLogik>(conn, sfG);
        // Later tests update K_Ankreuzdaten without inserting into it, so the one row has to exist
        // from here on.
        ASSERT_EQ(logik->AnkreuzdatenSicherstellen(), 1);
        EXPECT_EQ(logik->AnkreuzdatenSicherstellen(), 1) << "one row only";
    }
    // The list a statement belongs to follows from two values: a subject ID, or no subject with
    // asv 1 for the general list, or no subject with asv 0 for the free section. The ID returned
    // is counted up from 1 in each test, as each test gets a new fixture.
    qint64 floskel(const QVariant &fach, int asv, const QString &jg, int sortierung, const QString &text)
    {
        const qint64 id = ++naechste;
        EXPECT_TRUE(conn.execute(
            QStringLiteral("INSERT INTO K_Ankreuzfloskeln (ID, Fach_ID, istASV, Jahrgang, "
                           "Sortierung, FloskelText, Abschnitt, Aktiv) VALUES (?, ?, ?, ?, ?, ?, "
                           "0, '+')"),
            {id, fach, asv, jg, sortierung, text}))
            << conn.lastErrorText().toStdString();
        return id;
    }
    // The values come back in the order of the IDs passed in, not sorted, so each position stays
    // with the same statement before and after a move.
    QList<int> sortierungen(const QList<qint64> &ids)
    {
        QList<int> l;
        for (qint64 id : ids)
            l << wert(QStringLiteral("SELECT Sortierung FROM K_Ankreuzfloskeln WHERE ID = ?"), {id}).toInt();
        return l;
    }

    QTemporaryDir dir;
    qint64 naechste = 0;
    std::unique_ptr<TAnkreuzFloskelnLogik> logik;
};

TEST_P(AnkreuzTest, SubjectListWithGeneralListsAndNextSortValue)
{
    QStringList codes;
    for (const TAnkreuzFach &f : logik->Faecher())
        codes << f.FachKrz;
    EXPECT_EQ(codes, (QStringList{"ASV", "D"})) << "no free section name; the primary school prints D, not M";
    // The free section appears in the list only once it has a name.
    ASSERT_TRUE(conn.execute(QStringLiteral("UPDATE K_Ankreuzdaten SET BezeichnungSONST = 'AGs'")));
    codes.clear();
    for (const TAnkreuzFach &f : logik->Faecher())
        codes << f.FachKrz;
    EXPECT_EQ(codes, (QStringList{"ASV", "SONST", "D"}));
    // The four are ASV, SONST, D and M; KU stays out here too, as it is not marked for the
    // certificate.
    TAnkreuzFloskelnLogik gy(conn, sfGY);
    EXPECT_EQ(gy.Faecher().size(), 4) << "other schools: every subject on the certificate";

    // Three lists of the same grade level with different highest values. If they were not kept
    // apart, each would continue at 31.
    floskel(QVariant(), 1, QStringLiteral("03"), 7, QStringLiteral("a"));
    floskel(QVariant(), 0, QStringLiteral("03"), 20, QStringLiteral("b"));
    floskel(1, 0, QStringLiteral("03"), 30, QStringLiteral("c"));
    // -1 stands for the general list and -2 for the free section: 7 gives 8 and 20 gives 21.
    // Subject 1 has nothing in grade level 04 and begins at 1.
    EXPECT_EQ(logik->NaechsteSortierung(-1, QStringLiteral("03")), 8);
    EXPECT_EQ(logik->NaechsteSortierung(-2, QStringLiteral("03")), 21);
    EXPECT_EQ(logik->NaechsteSortierung(1, QStringLiteral("04")), 1);
    // The grade level carries a quote and a comment sign. It must end up among the values, where
    // it is compared as plain text and matches no row.
    QVariantList werte;
    const QString sql =
        TAnkreuzFloskelnLogik::FilterSql(-1, true, true, werte, QStringLiteral("03'--"), QStringLiteral("A"));
    EXPECT_FALSE(sql.contains(QLatin1Char('\'')));
    db::ResultSet rs;
    EXPECT_TRUE(conn.select(sql, rs, werte));
    EXPECT_TRUE(rs.rows.isEmpty());
}

// The first row up, and down by 10 with three rows after it: nothing moves, renumbering then
// gives 10, 20, 30 ... in the shown order; a move within the list exchanges sort values.
TEST_P(AnkreuzTest, MovesThatReachTheEndAskForRenumbering)
{
    // A braced list is evaluated from left to right, so the IDs rise in the same order as the sort
    // values.
    const QList<qint64> ids{floskel(1, 0, "03", 5, "a"), floskel(1, 0, "03", 6, "b"),
                            floskel(1, 0, "03", 9, "c"), floskel(1, 0, "03", 12, "d")};
    QString fehler;
    EXPECT_FALSE(logik->Verschieben(ids, ids[0], -1, &fehler));
    EXPECT_EQ(fehler, QStringLiteral("Daten müssen reorganisiert werden"));
    // Only three rows follow, so the tenth step cannot be reached. The whole move fails, not just
    // the rest of it.
    EXPECT_FALSE(logik->Verschieben(ids, ids[0], 10, &fehler));
    EXPECT_EQ(sortierungen(ids), (QList<int>{5, 6, 9, 12})) << "the steps before the end are undone";
    // Two exchanges with the neighbour: 5 and 6 change places, then 6 and 9. The moved row ends
    // with 9, the two it passed have 5 and 6, and the last keeps 12.
    EXPECT_TRUE(logik->Verschieben(ids, ids[0], 2));
    EXPECT_EQ(sortierungen(ids), (QList<int>{9, 5, 6, 12}));
    // The order of the list passed in decides, not the stored sort values: the first ID gets 10
    // although its value was 9 and thus higher than the next two.
    EXPECT_TRUE(logik->SortierungReorganisieren(ids));
    EXPECT_EQ(sortierungen(ids), (QList<int>{10, 20, 30, 40}));
    // Equal sort values on the way also ask for renumbering.
    ASSERT_TRUE(
        conn.execute(QStringLiteral("UPDATE K_Ankreuzfloskeln SET Sortierung = 20 WHERE ID = ?"), {ids[2]}));
    // Both neighbours have 20. Exchanging equal values would change nothing, so the move is
    // refused.
    EXPECT_FALSE(logik->Verschieben(ids, ids[1], 1));
}

TEST_P(AnkreuzTest, DeleteTakesTheStudentsTicks)
{
    const qint64 a = floskel(1, 0, "03", 1, "a"), b = floskel(1, 0, "03", 2, "b");
    // Statement a has ticks in two sections, b has one. After deleting a exactly one tick may
    // remain, whichever section the others belonged to.
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO SchuelerAnkreuzfloskeln (Abschnitt_ID, Floskel_ID, "
                                            "Schueler_ID) VALUES (1, ?, 5), (2, ?, 5), (1, ?, 6)"),
                             {a, a, b}));
    EXPECT_TRUE(logik->Loeschen({a}));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM SchuelerAnkreuzfloskeln")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM K_Ankreuzfloskeln")), 1);
}

// The export holds what the subject list knows; imported into an empty table it recreates those
// statements ("sonst" in lower case goes to the free section), and a second import adds nothing.
TEST_P(AnkreuzTest, ExportImportedTwiceIntoAnEmptyTable)
{
    floskel(1, 0, "03", 1, "liest sicher");
    floskel(QVariant(), 1, "03", 2, "arbeitet ausdauernd");
    floskel(QVariant(), 0, "03", 3, "nimmt an AGs teil");
    floskel(2, 0, "03", 4, "rechnet sicher"); // M is not on the primary school's list
    const QString xlsx = dir.filePath(QStringLiteral("ankreuz.xlsx"));
    QString fehler;
    ASSERT_TRUE(logik->Export(xlsx, &fehler)) << fehler.toStdString();
    // Row 0 holds the headings, the two exported statements stand in rows 1 and 2, so row 3 must
    // be empty.
    SpreadsheetWorkbook wb;
    ASSERT_TRUE(wb.loadXlsx(xlsx));
    EXPECT_EQ(wb.displayText(0, 0, 0), QStringLiteral("Jahrgang"));
    EXPECT_TRUE(wb.displayText(0, 3, 0).isEmpty()) << "free section without a name and M are left out";
    EXPECT_FALSE(logik->Export(dir.filePath(QStringLiteral("alt.xls"))));

    // The columns are grade level, subject, text and sort value. The added row is deliberately
    // awkward: "3" has to become '03', and the sort value is not a number.
    wb.writeText(0, 3, 0, QStringLiteral("3"));
    wb.writeText(0, 3, 1, QStringLiteral("sonst"));
    wb.writeText(0, 3, 2, QStringLiteral("nimmt an AGs teil"));
    wb.writeText(0, 3, 3, QStringLiteral("keine Zahl"));
    ASSERT_TRUE(wb.saveXlsx(xlsx));
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM K_Ankreuzfloskeln")));
    const TAnkreuzImportBericht erster = logik->Import(xlsx);
    ASSERT_TRUE(erster.ok) << erster.fehler.toStdString();
    // The two exported statements and the added row. The free section has no name in this test,
    // but the import accepts its statement all the same.
    EXPECT_EQ(erster.neu, 3);
    EXPECT_EQ(
        wert(QStringLiteral("SELECT Sortierung FROM K_Ankreuzfloskeln WHERE istASV = 0 AND Fach_ID IS NULL "
                            "AND Jahrgang = '03'"))
            .toInt(),
        1)
        << "the free section, sort 1 for a cell that is no number";
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM K_Ankreuzfloskeln WHERE Aktiv = '+'")), 3);
    const TAnkreuzImportBericht zweiter = logik->Import(xlsx);
    // The added row is recognised as well, although the workbook says "3" and the table '03': the
    // comparison has to use the converted values.
    EXPECT_EQ(zweiter.neu, 0);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM K_Ankreuzfloskeln")), 3);
}

// The value goes to GetParam() in SetUp: false opens SQLite, true MariaDB, and the run is named
// accordingly.
INSTANTIATE_TEST_SUITE_P(Datenbanken, AnkreuzTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return i.param ? std::string("MariaDB") : std::string("SQLite");
                         });

} // namespace
