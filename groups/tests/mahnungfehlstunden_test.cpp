/*
 * Tests three group operations that work directly on the database: setting warning dates, deriving
 * warnings from the previous certificate, and writing absence sums. Each test seeds grades and
 * sections with SQL, calls the operation as a plain function and reads the affected rows back. Two
 * of the operations receive a call object with the selected and the permitted students; the
 * automatic warnings take a connection, one student and a term, and report success with an empty
 * text.
 */
#include <gtest/gtest.h>

#include "groups/ops/mahnungfehlstunden.h"
#include "groups/tests/gruppenfixschule.h"

namespace {

class MahnungFehlstunden : public gruppenfix::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The subject IDs are looked up once per test, after the base school exists, because the
        // grade rows refer to subjects by ID.
        m = fach(QStringLiteral("M"));
        d = fach(QStringLiteral("D"));
        e = fach(QStringLiteral("E"));
        ku = fach(QStringLiteral("KU"));
    }
    int m = 0, d = 0, e = 0, ku = 0;
};

TEST_P(MahnungFehlstunden, WarningDateOnlyWhereWarnedAndOnlyForPermittedStudents)
{
    const int a = schueler(QStringLiteral("Anna"));
    const int b = schueler(QStringLiteral("Bert"));
    const int aa =
        wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=?"), {a}).toInt();
    const int ba =
        wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=?"), {b}).toInt();
    // Four cases: l1 is warned without a date, l2 warned with an earlier date, l3 not warned, and
    // l4 warned but belonging to a student outside the permitted list.
    const int l1 = leistung(aa, m, QStringLiteral("5"));
    const int l2 = leistung(aa, d, QStringLiteral("5"));
    const int l3 = leistung(aa, e, QStringLiteral("2"));
    const int l4 = leistung(ba, m, QStringLiteral("5"));
    sql(QStringLiteral("update SchuelerLeistungsdaten set Warnung='+' where ID in (?,?,?)"), {l1, l2, l4});
    sql(QStringLiteral("update SchuelerLeistungsdaten set Warndatum=? where ID=?"), {QDate(2024, 1, 5), l2});
    const QDate heute(2024, 3, 1);
    // With true, a date already stored is kept, so only l1 is filled. The day is passed in, which
    // makes the result independent of the clock.
    groups::MahnDatumSetzen(aufruf({a, b}, QList<qint64>{a}), true, heute);
    const QString q = QStringLiteral("select Warndatum from SchuelerLeistungsdaten where ID=?");
    EXPECT_EQ(wert(q, {l1}).toDate(), heute);
    EXPECT_EQ(wert(q, {l2}).toDate(), QDate(2024, 1, 5));
    EXPECT_TRUE(wert(q, {l3}).isNull());
    EXPECT_TRUE(wert(q, {l4}).isNull());
    // With false, the stored date of l2 is overwritten as well.
    groups::MahnDatumSetzen(aufruf({a}), false, heute);
    EXPECT_EQ(wert(q, {l2}).toDate(), heute);
}

TEST_P(MahnungFehlstunden, AutomaticWarningsFromThePreviousCertificate)
{
    // current term 2024/1 is a first section: use the second half-year 2023/2 as target
    const int s = fx->schueler(QStringLiteral("Anna"), sja.at(1), QStringLiteral("07a"), jg.value("07"));
    const int vorher = abschnitt(s, 0, QStringLiteral("07"));
    const int ziel = abschnitt(s, 1, QStringLiteral("07"));
    // Only M should lead to a warning: the 4 in D is good enough, the 6 in E has a kind that does
    // not count, and KU is marked as concluded earlier and has no stored warning yet.
    leistung(vorher, m, QStringLiteral("5"));
    leistung(vorher, d, QStringLiteral("4"));
    leistung(vorher, e, QStringLiteral("6"), QStringLiteral("ZK")); // not a main course kind
    const int epoche = leistung(vorher, ku, QStringLiteral("5"));
    sql(QStringLiteral("update SchuelerLeistungsdaten set VorherAbgeschl='+' where ID=?"), {epoche});
    // All four target rows carry a 3, so a warning can only come from the grades of the previous
    // section.
    for (const int f : {m, d, e, ku})
        leistung(ziel, f, QStringLiteral("3"));
    const QString warn = QStringLiteral(
        "select Warnung, Warndatum from SchuelerLeistungsdaten where Abschnitt_ID=? and Fach_ID=?");

    // first section: nothing
    EXPECT_TRUE(groups::MahnungAutomatischSetzen(con(), s, sja.at(0)).isEmpty());
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Warnung='+'")), 0);

    EXPECT_TRUE(groups::MahnungAutomatischSetzen(con(), s, sja.at(1)).isEmpty());
    db::ResultSet rs;
    ASSERT_TRUE(con().select(warn, rs, {ziel, m}));
    EXPECT_EQ(rs.rows.at(0).at(0).toString(), QStringLiteral("+"));
    EXPECT_EQ(rs.rows.at(0).at(1).toDate(), QDate(2025, 1, 31)); // no certificate date
    // The count covers all sections and thereby also shows that D, E and KU were left without a
    // warning.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where Warnung='+'")), 1);

    // the epoch subject with a stored warning counts with its own date
    sql(QStringLiteral("update SchuelerLeistungsdaten set Warnung='+', Warndatum=? where ID=?"),
        {QDate(2023, 11, 2), epoche});
    EXPECT_TRUE(groups::MahnungAutomatischSetzen(con(), s, sja.at(1)).isEmpty());
    ASSERT_TRUE(con().select(warn, rs, {ziel, ku}));
    // KU takes over the date stored with the previous warning, not the fallback date used for M.
    EXPECT_EQ(rs.rows.at(0).at(1).toDate(), QDate(2023, 11, 2));

    // two grade-level changes a year: nothing
    schule(QStringLiteral("GY"), 2);
    // Resets the target section only. The stored "+" of KU stays in the previous section, which is
    // why the count below is limited to the target.
    sql(QStringLiteral("update SchuelerLeistungsdaten set Warnung='-', Warndatum=null where Abschnitt_ID=?"),
        {ziel});
    EXPECT_TRUE(groups::MahnungAutomatischSetzen(con(), s, sja.at(1)).isEmpty());
    EXPECT_EQ(anzahl(QStringLiteral(
                         "select count(*) from SchuelerLeistungsdaten where Warnung='+' and Abschnitt_ID=?"),
                     {ziel}),
              0);
}

TEST_P(MahnungFehlstunden, AbsenceSumsGoIntoTheMainSection)
{
    const int s = fx->schueler(QStringLiteral("Anna"), sja.at(2), QStringLiteral("07a"), jg.value("07"));
    const int haupt = abschnitt(s, 2, QStringLiteral("07"));
    const int wechsel = abschnitt(s, 2, QStringLiteral("07"), 1); // a change within the term, read last
    // The 99 acts as a marker: any write to this section by mistake would change it.
    sql(QStringLiteral("update SchuelerLernabschnittsdaten set SumFehlStd=99, SumFehlStdU=99 where ID=?"),
        {wechsel});
    const int l1 = leistung(haupt, m, QStringLiteral("3"));
    const int l2 = leistung(wechsel, d, QStringLiteral("3"));
    sql(QStringLiteral("update SchuelerLeistungsdaten set FehlStd=4, uFehlStd=1 where ID=?"), {l1});
    sql(QStringLiteral("update SchuelerLeistungsdaten set FehlStd=6, uFehlStd=2 where ID=?"), {l2});
    // These hours add up to 2 + 3 + 1.5 = 6.5 in total and 3 + 1.5 = 4.5 unexcused, deliberately
    // different from the sums of the grade rows.
    sql(QStringLiteral(
            "insert into SchuelerFehlstunden (Abschnitt_ID, FehlStd, Entschuldigt) values (?, 2, '+'), "
            "(?, 3, '-'), (?, 1.5, '-')"),
        {haupt, haupt, wechsel});
    const QString sums =
        QStringLiteral("select SumFehlStd, SumFehlStdU from SchuelerLernabschnittsdaten where ID=?");

    // With false, the hours come from the grade rows of both sections: 4 + 6 = 10 in total and 1 +
    // 2 = 3 unexcused. The sums go to the main section alone.
    groups::FehlStundenAktualisieren(aufruf({s}), sja.at(2), false);
    EXPECT_EQ(wert(sums, {haupt}).toInt(), 10);
    EXPECT_EQ(
        con()
            .scalar(QStringLiteral("select SumFehlStdU from SchuelerLernabschnittsdaten where ID=?"), {haupt})
            .toInt(),
        3);
    EXPECT_EQ(wert(sums, {wechsel}).toInt(), 99);

    // With true, the separate absence entries are used instead. Halves are rounded up, 6.5 to 7
    // and 4.5 to 5.
    groups::FehlStundenAktualisieren(aufruf({s}), sja.at(2), true);
    EXPECT_EQ(wert(sums, {haupt}).toInt(), 7); // 6.5 rounded
    EXPECT_EQ(
        con()
            .scalar(QStringLiteral("select SumFehlStdU from SchuelerLernabschnittsdaten where ID=?"), {haupt})
            .toInt(),
        5);

    // not permitted: unchanged and named
    sql(QStringLiteral("update SchuelerLernabschnittsdaten set SumFehlStd=0"));
    // An empty permitted list means nobody, unlike leaving the argument out. The sum stays at 0,
    // where a permitted run would write 10, and the refused student adds one finding to the run.
    auto &ruf = aufruf({s}, QList<qint64>{});
    groups::FehlStundenAktualisieren(ruf, sja.at(2), false);
    EXPECT_EQ(wert(sums, {haupt}).toInt(), 0);
    EXPECT_EQ(ruf.lauf.befunde().size(), 1);
}

// Runs each test above once per backend.
INSTANTIATE_TEST_SUITE_P(Datenbanken, MahnungFehlstunden,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
