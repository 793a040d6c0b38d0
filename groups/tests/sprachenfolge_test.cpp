/*
 * Checks how a student's sequence of foreign languages is worked out from the section rows. The
 * first test feeds rows straight into SprachenfolgeErmitteln and needs no database; the second
 * lets SprachenfolgeAktualisieren read and write real tables on both back ends. Its steps build on
 * one another: rows stored by hand are first completed, then a replacement is made to fail, and at
 * last it goes through.
 */
#include <gtest/gtest.h>

#include "groups/ops/sprachenfolge.h"
#include "groups/tests/gruppenfixschule.h"
#include "groups/tests/gruppentrigger.h"

using groups::TSprachZeile;

namespace {

// Puts the list into one comparable line: "F 06/1-09/2" runs from 06, section 1, to 09, section 2.
// A language without an end shows an empty year and section 0, as in "E 05/1-/0".
QString text(const QList<groups::TSprachenfolge> &l)
{
    QStringList t;
    for (const auto &s : l)
        t << QStringLiteral("%1 %2/%3-%4/%5")
                 .arg(s.Fach, s.VonJgASD)
                 .arg(s.VonAbschn)
                 .arg(s.BisJgASD)
                 .arg(s.BisAbschn);
    return t.join(QStringLiteral("; "));
}

TEST(Sprachenfolge, EndRulesAndOneEntryPerLetter)
{
    // English from 05 on, French 06 to 09, Spanish as S and S6 from 08
    QList<TSprachZeile> z;
    for (const char *jg : {"05", "06", "07", "08", "09", "10"})
        for (int ab : {1, 2})
            z.append({QString::fromLatin1(jg), ab, 1, QStringLiteral("E")});
    for (const char *jg : {"06", "07", "08", "09"})
        for (int ab : {1, 2})
            z.append({QString::fromLatin1(jg), ab, 2, QStringLiteral("F")});
    // S and S6 must become one entry, although no row lies between them: the start comes from 08/1
    // and the end from 10/2.
    z.append({QStringLiteral("08"), 1, 3, QStringLiteral("S")});
    z.append({QStringLiteral("10"), 2, 4, QStringLiteral("S6")});

    // now in EF at a Gymnasium: French 06 to 09 with the last section of 09
    QList<TSprachZeile> ef = z;
    // English has a row in the current year and stays open. French and S have none, so they end
    // with their last row.
    ef.append({QStringLiteral("EF"), 1, 1, QStringLiteral("E")});
    EXPECT_EQ(
        text(groups::SprachenfolgeErmitteln(ef, QStringLiteral("EF"), QStringLiteral("SII-1"), sfGY, 2)),
        QStringLiteral("E 05/1-/0; F 06/1-09/2; S 08/1-10/2"));
    // lower-secondary school in grade 10: continuing languages end in 10
    EXPECT_EQ(text(groups::SprachenfolgeErmitteln(z, QStringLiteral("10"), QStringLiteral("SI"), sfR, 2)),
              QStringLiteral("E 05/1-10/2; F 06/1-09/2; S 08/1-10/2"));
    // in grade 10 at a Gymnasium they stay open
    EXPECT_EQ(text(groups::SprachenfolgeErmitteln(z, QStringLiteral("10"), QStringLiteral("SI"), sfGY, 2)),
              QStringLiteral("E 05/1-/0; F 06/1-09/2; S 08/1-/0"));
    // upper school: every continuing language ends in Q2
    QList<TSprachZeile> q = z;
    // English is the only language with a Q1 row. Its end is set ahead to Q2/2, although no Q2 row
    // exists.
    q.append({QStringLiteral("Q1"), 1, 1, QStringLiteral("E")});
    EXPECT_EQ(
        text(groups::SprachenfolgeErmitteln(q, QStringLiteral("Q1"), QStringLiteral("SII-3b"), sfGY, 2)),
        QStringLiteral("E 05/1-Q2/2; F 06/1-09/2; S 08/1-10/2"));
}

// Adds nothing of its own; the separate name lets the suite below be instantiated for this
// fixture.
class SprachenfolgeDb : public gruppenfix::GruppenSchule
{
};

TEST_P(SprachenfolgeDb, WritesNewRowsKeepsStoredStartAndRollsBackAFailingStudent)
{
    const int e = fach(QStringLiteral("E"), QStringLiteral("E"), true);
    const int f = fach(QStringLiteral("F"), QStringLiteral("F"), true);
    // Created without the language flag, so its grade in 09 must not produce an entry.
    const int m = fach(QStringLiteral("M"));
    const int s = fx->schueler(QStringLiteral("Anna"), sja.at(2), QStringLiteral("EFa"), jg.value("EF"));
    // Gives year 05 a section of its own, used below as number 3.
    sja.append(fx->term(2022, 2));
    const int a05 = abschnitt(s, 3, QStringLiteral("05"));
    const int a06 = abschnitt(s, 0, QStringLiteral("06"));
    const int a09 = abschnitt(s, 1, QStringLiteral("09"));
    const int aEF = abschnitt(s, 2, QStringLiteral("EF"));
    // English is graded in all four sections up to the current EF, French just in 06 and 09.
    for (const int a : {a05, a06, a09, aEF})
        leistung(a, e, QStringLiteral("2"));
    leistung(a06, f, QStringLiteral("3"));
    leistung(a09, f, QStringLiteral("3"));
    leistung(a09, m, QStringLiteral("3"));
    // a stored French row with its own start, and one of a language that no longer occurs
    sql(QStringLiteral(
            "insert into SchuelerSprachenfolge (Schueler_ID, Sprache, ASDJahrgangVon, AbschnittVon, "
            "ReihenfolgeNr) values (?, 'F', '07', 2, 5), (?, 'L', '05', 1, 7)"),
        {s, s});

    groups::SprachenfolgeAktualisieren(aufruf({s}), false);
    db::ResultSet rs;
    ASSERT_TRUE(con().select(
        QStringLiteral("select Sprache, ASDJahrgangVon, AbschnittVon, ASDJahrgangBis, AbschnittBis, "
                       "ReihenfolgeNr from SchuelerSprachenfolge where Schueler_ID=? order by "
                       "Sprache"),
        rs, {s}));
    QStringList t;
    for (const auto &r : rs.rows) {
        QStringList z;
        for (const auto &v : r)
            z << v.toString();
        t << z.join(QLatin1Char(' '));
    }
    // French keeps its stored start 07/2 and number 5, though its grades begin in 06; just the
    // missing end 09/2 is filled in. Latin stays untouched. The three blanks in a row come from
    // two NULL columns.
    EXPECT_EQ(t, (QStringList{QStringLiteral("E 05 1   1"), QStringLiteral("F 07 2 09 2 5"),
                              QStringLiteral("L 05 1   7")}));

    // with DelEx the stored rows go; a refused insert takes back this student's deletion too
    {
        // Refuses inserts for this student until the closing brace, so the failure comes after the
        // old rows were deleted.
        gruppenfix::TVerweigerung nein(con(), QStringLiteral("SchuelerSprachenfolge"),
                                       QStringLiteral("Schueler_ID"), s);
        const auto erg = groups::SprachenfolgeAktualisieren(aufruf({s}), true);
        EXPECT_EQ(erg.fehler.size(), 1);
    }
    // Three rows again means the deletion was rolled back together with the refused insert.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerSprachenfolge where Schueler_ID=?"), {s}),
              3);
    // With the stored rows gone, French starts at 06 as calculated and Latin disappears, which
    // leaves two rows.
    groups::SprachenfolgeAktualisieren(aufruf({s}), true);
    EXPECT_EQ(
        wert(QStringLiteral("select ASDJahrgangVon from SchuelerSprachenfolge where Sprache='F'")).toString(),
        QStringLiteral("06"));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerSprachenfolge where Schueler_ID=?"), {s}),
              2);
}

// Both back ends have to show the same rollback and the same handling of NULL.
INSTANTIATE_TEST_SUITE_P(Datenbanken, SprachenfolgeDb,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
