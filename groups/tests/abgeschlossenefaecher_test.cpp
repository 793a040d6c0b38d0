/*
 * Checks how concluded subjects are carried from earlier terms into a student's target section,
 * and how they are removed again. The fixture builds one student with two earlier sections and a
 * target section; the tests add grades, run the operation and read the target rows back. Carried
 * rows are recognised by a negative Hochrechnung. The database tests run once per backend, while
 * the grade-value test needs no database.
 */
#include <gtest/gtest.h>

#include "groups/ops/abgeschlossenefaecher.h"
#include "groups/tests/gruppenfixschule.h"
#include "groups/tests/gruppentrigger.h"

namespace {

// Covers the edge cases: "0" is a real value and must differ from the -1 for texts without a
// digit, and a tendency sign as in "2+" is ignored.
TEST(NotenWert, FirstDigitOrMinusOne)
{
    const std::pair<const char *, int> faelle[] = {{"2+", 2}, {"NE", -1}, {"", -1},
                                                   {"6", 6},  {"0", 0},   {"AT", -1}};
    for (const auto &[note, wert] : faelle)
        EXPECT_EQ(groups::NotenWert(QString::fromLatin1(note)), wert) << note;
}

class AbgeschlFaecher : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function; without this
        // check the lines below would go on with an unprepared fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        ku = fach(QStringLiteral("KU"), {}, false, true);
        mu = fach(QStringLiteral("MU"), {}, false, true);
        // Created without the extra arguments of KU and MU, so that D can serve as the subject
        // that must not be carried over.
        d = fach(QStringLiteral("D"));
        a = fx->schueler(QStringLiteral("Anna"), sja.at(2), QStringLiteral("08a"), jg.value("08"));
        a1 = abschnitt(a, 0, QStringLiteral("07"));
        a2 = abschnitt(a, 1, QStringLiteral("07"));
        ziel = abschnitt(a, 2, QStringLiteral("08"));
    }
    // The year and term have to denote the term of `ziel`, because the results are read from that
    // section.
    groups::TAbgeschlFaecherOptionen optionen()
    {
        groups::TAbgeschlFaecherOptionen o;
        o.Jahr = 2024;
        o.abschn = 1;
        return o;
    }
    // The order by subject ID makes the row positions predictable: the tests expect KU, created
    // first, before MU. The section is taken from the member `ziel`, which a test may redirect.
    db::ResultSet zielZeilen()
    {
        db::ResultSet rs;
        EXPECT_TRUE(
            con().select(QStringLiteral("select Fach_ID, NotenKrz, Hochrechnung, AbschlussJahrgang, Lernentw "
                                        "from SchuelerLeistungsdaten where Abschnitt_ID=? order by Fach_ID"),
                         rs, {ziel}));
        return rs;
    }
    int ku = 0, mu = 0, d = 0, a = 0, a1 = 0, a2 = 0, ziel = 0;
};

TEST_P(AbgeschlFaecher, NewestGradeOnlyAndTheLimitDoesNotFallBackToAnOlderOne)
{
    leistung(a1, ku, QStringLiteral("1"));
    leistung(a2, ku, QStringLiteral("3"));
    const int lid = leistung(a2, mu, QStringLiteral("2-"));
    sql(QStringLiteral("update SchuelerLeistungsdaten set Lernentw='gut gesungen' where ID=?"), {lid});
    leistung(a2, d, QStringLiteral("4")); // not marked

    auto o = optionen();
    o.nurNumerisch = true;
    o.grenzNote = QStringLiteral("2");
    o.Fachbem = true;
    groups::AbgeschlosseneFaecherHolen(aufruf({a}), o);
    db::ResultSet rs = zielZeilen();
    // MU passes because "2-" still counts as within the limit 2.
    ASSERT_EQ(rs.rows.size(), 1); // KU: the newer 3 exceeds the limit, the older 1 is not tried
    EXPECT_EQ(rs.rows.at(0).at(0).toInt(), mu);
    EXPECT_EQ(rs.rows.at(0).at(1).toString(), QStringLiteral("2-"));
    // The source section belongs to year 07, and the carried row shows it twice: as -7 here and as
    // "07" in AbschlussJahrgang.
    EXPECT_EQ(rs.rows.at(0).at(2).toInt(), -7);
    EXPECT_EQ(rs.rows.at(0).at(3).toString(), QStringLiteral("07"));
    EXPECT_EQ(rs.rows.at(0).at(4).toString(), QStringLiteral("gut gesungen"));

    o.grenzNote.clear();
    groups::AbgeschlosseneFaecherHolen(aufruf({a}), o);
    rs = zielZeilen();
    // MU is already there from the first call. Two rows, not three, show that a repeated run adds
    // KU without doubling MU.
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows.at(0).at(1).toString(), QStringLiteral("3")); // newer, not the older 1
}

TEST_P(AbgeschlFaecher, TargetRowNEIsFilledOtherGradesStay)
{
    leistung(a2, ku, QStringLiteral("2"));
    leistung(a2, mu, QStringLiteral("3"));
    leistung(ziel, ku, QStringLiteral("NE"));
    leistung(ziel, mu, QStringLiteral("5"));
    groups::AbgeschlosseneFaecherHolen(aufruf({a}), optionen());
    const db::ResultSet rs = zielZeilen();
    ASSERT_EQ(rs.rows.size(), 2);
    // Grade and Hochrechnung are joined into one text: "2-7" is grade 2 with -7, so the NE row was
    // filled, and "50" below is grade 5 with 0, an untouched row.
    EXPECT_EQ(rs.rows.at(0).at(1).toString() + rs.rows.at(0).at(2).toString(), QStringLiteral("2-7"));
    EXPECT_EQ(rs.rows.at(1).at(1).toString() + rs.rows.at(1).at(2).toString(), QStringLiteral("50"));
}

TEST_P(AbgeschlFaecher, NumericSettingAndGivenSubject)
{
    leistung(a2, ku, QStringLiteral("AT"));
    auto o = optionen();
    o.nurNumerisch = true;
    groups::AbgeschlosseneFaecherHolen(aufruf({a}), o);
    // "AT" has no digit, so the numeric setting keeps it out and the target stays empty for the
    // next call.
    EXPECT_EQ(zielZeilen().rows.size(), 0);
    o.Fach_ID = ku; // one subject: any grade
    // The limit 1 and the numeric setting are both still on; the row appears nevertheless because
    // a given subject overrides them.
    o.grenzNote = QStringLiteral("1");
    groups::AbgeschlosseneFaecherHolen(aufruf({a}), o);
    EXPECT_EQ(zielZeilen().rows.size(), 1);
    // Empties the target, as the row of the previous call would otherwise satisfy the last
    // expectation by itself.
    sql(QStringLiteral("delete from SchuelerLeistungsdaten where Abschnitt_ID=?"), {ziel});
    groups::AbgeschlosseneFaecherHolen(aufruf({a}), optionen()); // setting off
    EXPECT_EQ(zielZeilen().rows.size(), 1);
}

TEST_P(AbgeschlFaecher, Q2TakesOnlyFromQ1)
{
    const int q = fx->schueler(QStringLiteral("Quentin"), sja.at(2), QStringLiteral("Q2"), jg.value("Q2"));
    const int ef = abschnitt(q, 0, QStringLiteral("EF"));
    const int q1 = abschnitt(q, 1, QStringLiteral("Q1"));
    // Redirects the member so that zielZeilen reads this student's target and not Anna's.
    ziel = abschnitt(q, 2, QStringLiteral("Q2"));
    // KU is graded in EF only. Its absence from the result shows that a Q2 student gets nothing
    // from that year, even when no newer grade exists.
    leistung(ef, ku, QStringLiteral("2"));
    leistung(q1, mu, QStringLiteral("3"));
    groups::AbgeschlosseneFaecherHolen(aufruf({q}), optionen());
    const db::ResultSet rs = zielZeilen();
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(0).toInt(), mu);
}

TEST_P(AbgeschlFaecher, RightsMissingTargetAndAFailingInsertRollsBackThatStudentOnly)
{
    const int b = fx->schueler(QStringLiteral("Bert"), sja.at(2), QStringLiteral("08a"), jg.value("08"));
    const int b2 = abschnitt(b, 1, QStringLiteral("07"));
    const int bziel = abschnitt(b, 2, QStringLiteral("08"));
    const int c = fx->schueler(QStringLiteral("Carl"), sja.at(2), QStringLiteral("08a"), jg.value("08"));
    const int c2 = abschnitt(c, 1, QStringLiteral("07"));
    abschnitt(c, 2, QStringLiteral("08"));
    for (const int s : {a2, b2, c2}) {
        leistung(s, ku, QStringLiteral("2"));
        leistung(s, mu, QStringLiteral("3"));
    }
    const int ohne = fx->schueler(QStringLiteral("Olaf"), sja.at(2), QStringLiteral("08a"), jg.value("08"));

    {
        // Makes writes to Bert's target section fail for as long as the object lives; the block
        // ends before the results are counted.
        gruppenfix::TVerweigerung nein(con(), QStringLiteral("SchuelerLeistungsdaten"),
                                       QStringLiteral("Abschnitt_ID"), bziel);
        // The second list holds the students the user may change. Carl is left out of it and must
        // turn up in the findings, not among the errors.
        auto &ruf = aufruf({a, b, c, ohne}, QList<qint64>{a, b, ohne});
        const auto e = groups::AbgeschlosseneFaecherHolen(ruf, optionen());
        ASSERT_EQ(e.fehler.size(), 1);
        EXPECT_EQ(e.fehler.at(0).schuelerId, b);
        EXPECT_TRUE(ruf.lauf.befunde().join(QLatin1Char('\n')).contains(QStringLiteral("Carl")));
    }
    // Anna comes before the failing student and keeps both of her rows, KU and MU.
    EXPECT_EQ(zielZeilen().rows.size(), 2);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=?"), {bziel}),
        0);
    // Looks through all of Carl's sections by student ID, since the ID of his target section was
    // not kept.
    EXPECT_EQ(anzahl(QStringLiteral(
                         "select count(*) from SchuelerLeistungsdaten where Hochrechnung<0 and "
                         "Abschnitt_ID in (select ID from SchuelerLernabschnittsdaten where Schueler_ID=?)"),
                     {c}),
              0);

    // one selected student without target section: the message
    auto &einer = aufruf({ohne});
    groups::AbgeschlosseneFaecherHolen(einer, optionen());
    // Compares the whole list, so the message has to be the only finding.
    EXPECT_EQ(einer.lauf.befunde(), QStringList{QStringLiteral("Der ausgewählte Abschnitt existiert nicht")});
}

TEST_P(AbgeschlFaecher, DeleteRemovesConcludedRowsOfEveryTerm)
{
    leistung(a1, ku, QStringLiteral("2"), {}, -5);
    leistung(ziel, mu, QStringLiteral("2"), {}, -7);
    leistung(ziel, d, QStringLiteral("2"));
    groups::AbgeschlosseneFaecherLoeschen(aufruf({a}));
    // Of the three rows only D, entered without a negative Hochrechnung, may remain. The other two
    // lie in different terms, with -5 and -7, so neither the term nor the exact value limits the
    // deletion.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")), 1);
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, AbgeschlFaecher,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
