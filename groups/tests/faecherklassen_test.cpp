/*
 * Checks the pair of functions that read a class's subjects without course as editable
 * combinations and write corrections back. NichtKursgebundeneFaecherHolen fills a list, the test
 * edits one entry and marks it, and NichtKursgebundeneFaecherBearbeiten updates the rows that
 * entry stands for. Rows of other combinations must come out unchanged.
 */
#include <gtest/gtest.h>

#include "groups/ops/faecherklassen.h"
#include "groups/tests/gruppenschule.h"

namespace {

using groups::TGruppenAufruf;
using groups::TGruppenLauf;
using groups::TKlassenFach;

class FaecherKlassenTest : public gruppentest::GruppenSchule
{
};

// Three students have German with the same kind, but their hours and teacher differ, so each forms
// a combination of its own.
TEST_P(FaecherKlassenTest, CorrectingOneCombinationChangesOnlyItsRows)
{
    const int a = schueler(QStringLiteral("Drei"), t232);
    const int b = schueler(QStringLiteral("Vier"), t232);
    const int c = schueler(QStringLiteral("Ohne"), t232);
    const int za = zeile(abschnitt[a][t232], deutsch, {{"Wochenstunden", 3}, {"Kursart", "PUK"}});
    const int zb = zeile(abschnitt[b][t232], deutsch, {{"Wochenstunden", 4}, {"Kursart", "PUK"}});
    // Has 3 hours like the first row and differs only by its teacher; a match on the hours alone
    // would change it too.
    const int zc = zeile(abschnitt[c][t232], deutsch,
                         {{"Wochenstunden", 3}, {"Kursart", "PUK"}, {"Fachlehrer_ID", lehrerB}});
    const int k = kurs(t232, QStringLiteral("M"), QStringLiteral("K"), mathe);
    zeile(abschnitt[a][t232], mathe, {{"Kurs_ID", k}});

    QList<TKlassenFach> zeilen;
    ASSERT_TRUE(groups::NichtKursgebundeneFaecherHolen(conn(), {a, b, c}, t232, zeilen));
    ASSERT_EQ(zeilen.size(), 3); // the course row never appears
    // Taken by reference so that the edits reach the list. The condition fits only the first
    // student's entry: 3 hours and teacher 0, which stands for no teacher.
    for (TKlassenFach &z : zeilen)
        if (z.WStd == 3 && z.Fachlehrer_ID == 0) {
            z.Fachlehrer_ID = lehrerA;
            z.WStd = 5;
            z.Kursart.clear();
            z.Modified = QStringLiteral("E");
        }
    TGruppenLauf lauf(conn());
    TGruppenAufruf aufruf{lauf, {a, b, c}, {}, {a, b, c}, t232, {}};
    EXPECT_TRUE(groups::NichtKursgebundeneFaecherBearbeiten(aufruf, zeilen).fehler.isEmpty());
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select(QStringLiteral("select ID, Fachlehrer_ID, Wochenstunden, Kursart, KursartAllg from "
                                     "SchuelerLeistungsdaten where Fach_ID=? order by ID"),
                      rs, {deutsch}));
    ASSERT_EQ(rs.rows.size(), 3);
    EXPECT_EQ(rs.rows.at(0).at(0).toInt(), za);
    EXPECT_EQ(rs.rows.at(0).at(1).toInt(), lehrerA);
    EXPECT_EQ(rs.rows.at(0).at(2).toInt(), 5);
    // The emptied kind is stored as NULL, and KursartAllg is NULL with it.
    EXPECT_TRUE(rs.rows.at(0).at(3).isNull());
    EXPECT_TRUE(rs.rows.at(0).at(4).isNull());
    EXPECT_EQ(rs.rows.at(1).at(0).toInt(), zb);
    EXPECT_EQ(rs.rows.at(1).at(2).toInt(), 4);
    EXPECT_EQ(rs.rows.at(2).at(0).toInt(), zc);
    EXPECT_EQ(rs.rows.at(2).at(1).toInt(), lehrerB);
    EXPECT_EQ(rs.rows.at(2).at(2).toInt(), 3);
}

// Runs the suite on both backends.
INSTANTIATE_TEST_SUITE_P(Datenbanken, FaecherKlassenTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
