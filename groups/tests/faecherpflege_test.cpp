/*
 * Checks the maintenance operations on a student's subject rows: removing duplicates, sorting,
 * updating weights and bringing epoch subjects into the second half-year. Plain tests cover the
 * pure decisions, namely which of two duplicates stays and how the chooser is titled, as well as
 * the registration of the operations; they need no database. The others build rows through the
 * fixture, hand an operation a TGruppenAufruf with selection, permitted students and term, and
 * then check the table and the findings collected in TGruppenLauf. Several tests add a student who
 * is selected but not permitted, whose rows have to stay as they are.
 */
#include <gtest/gtest.h>

#include "groups/gruppenoperationen.h"
#include "groups/ops/faecherpflege.h"
#include "groups/tests/gruppenschule.h"

namespace {

using groups::TDoppelErgebnis;
using groups::TDoppelZeile;
using groups::TGruppenAufruf;
using groups::TGruppenLauf;

// The cases give the order of the criteria. A grade beats no grade, and two different grades leave
// both rows alone. Next comes the course kind, then the course, then the teacher, and if nothing
// differs the first row stays. Some of these decisions are made only with the setting on, which is
// what the two expected columns separate.
TEST(DoppelteFaecher, DecisionTable)
{
    struct Fall
    {
        TDoppelZeile a, b;
        TDoppelErgebnis mit, ohne; // with and without the setting
    };
    // A 0 for kurs or lehrer means none. The leading 0 is the same in all cases, since the result
    // names row A or B and not an ID.
    const auto z = [](const char *note, const char *art, qint64 kurs, qint64 lehrer = 0) {
        return TDoppelZeile{0, QString::fromUtf8(note), QString::fromUtf8(art), kurs, lehrer};
    };
    using E = TDoppelErgebnis;
    // Examples: grade 2 without a course beats a row with kind GK and course 5, whatever the
    // setting. With equal grades the kind decides, again in both columns. Without grades, GK
    // without a course beats course 5 without a kind, but only with the setting. Two kinds with
    // one course between them are decided by the course in both columns, while two kinds in
    // courses 4 and 5 are never decided.
    const QList<Fall> faelle{
        {z("2", "", 0), z("", "GK", 5), E::BehalteA, E::BehalteA},
        {z("", "GK", 5), z("3", "", 0), E::BehalteB, E::BehalteB},
        {z("2", "GK", 0), z("2", "", 5), E::BehalteA, E::BehalteA},
        {z("2", "", 0), z("3", "", 0), E::Nichts, E::Nichts},
        {z("", "GK", 4), z("", "LK", 5), E::Nichts, E::Nichts},
        {z("", "GK", 4), z("", "LK", 0), E::BehalteA, E::BehalteA},
        {z("", "GK", 0), z("", "LK", 5), E::BehalteB, E::BehalteB},
        {z("", "GK", 0), z("", "LK", 0), E::BehalteA, E::Nichts},
        {z("", "GK", 0), z("", "", 5), E::BehalteA, E::Nichts},
        {z("", "", 4), z("", "GK", 0), E::BehalteB, E::Nichts},
        {z("", "", 0, 0), z("", "", 0, 9), E::BehalteB, E::Nichts},
        {z("", "", 0, 8), z("", "", 0, 9), E::BehalteA, E::Nichts},
        {z("", "", 0, 0), z("", "", 0, 0), E::BehalteA, E::Nichts},
    };
    int nr = 0;
    for (const Fall &f : faelle) {
        ++nr;
        // Both variants run on the same pair, so a failure names the case number and the line
        // shows which setting was wrong.
        EXPECT_EQ(groups::DoppelEntscheidung(f.a, f.b, true), f.mit) << nr;
        EXPECT_EQ(groups::DoppelEntscheidung(f.a, f.b, false), f.ohne) << nr;
    }
}

// A title is built only if the first argument is true and exactly one Gliederung is given. The
// Fachklasse is added when there is just one, and left out when there are two.
TEST(Stundentafeln, ChooserCaption)
{
    const QStringList eine{QStringLiteral("Elektroniker")}, zwei{QStringLiteral("A"), QStringLiteral("B")};
    EXPECT_EQ(groups::StundentafelnAuswahlTitel(true, eine, {QStringLiteral("A01")}),
              QStringLiteral("Verfügbare Stundentafeln für Fachklasse Elektroniker,Gliederung A01"));
    EXPECT_EQ(groups::StundentafelnAuswahlTitel(true, zwei, {QStringLiteral("A01")}),
              QStringLiteral("Verfügbare Stundentafeln für Gliederung A01"));
    EXPECT_EQ(groups::StundentafelnAuswahlTitel(true, zwei, zwei), QString());
    EXPECT_EQ(groups::StundentafelnAuswahlTitel(false, eine, {QStringLiteral("A01")}), QString());
}

// Looks up each kind without running it. A missing registration returns a null pointer, and the
// name streamed at the end tells which kind is affected.
TEST(GruppenOperationen, SubjectKindsAreRegistered)
{
    using A = groups::TGruppenAktionsArt;
    for (A art : {A::gaStdTafelPruefen, A::gaNotenPruefen, A::gaLehrkraftPruefen,
                  A::gaEpochenUnterrichtAnpassen, A::gaNotenLoeschen, A::gaStundentafelnZuweisen,
                  A::gaFaecherInAbschnittLoeschen, A::gaGewichtungAktualisieren, A::gaDoppelteFaecherLoeschen,
                  A::gaFaecherInLeistDatenSortieren, A::gaTeilleistungsArtenGlobalZuw})
        EXPECT_NE(groups::GruppenOperation(art), nullptr) << groups::GruppenAktionsArtName(art).toStdString();
}

class FaecherPflegeTest : public gruppentest::GruppenSchule
{
protected:
    // Sorted by ID, which is the order of insertion, so a test can compare the surviving rows with
    // an exact list. EXPECT_TRUE is used because the ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    QList<qint64> ids(int abschnittId)
    {
        db::ResultSet rs;
        EXPECT_TRUE(conn().select(
            QStringLiteral("select ID from SchuelerLeistungsdaten where Abschnitt_ID=? order by ID"), rs,
            {abschnittId}));
        QList<qint64> out;
        for (const auto &r : rs.rows)
            out << r.at(0).toLongLong();
        return out;
    }
};

// Three rows without grade and kind: the first stays, two go, and the message counts two.
TEST_P(FaecherPflegeTest, ThreeDuplicateRows)
{
    const int s = schueler(QStringLiteral("Drei"), t232);
    const int a = zeile(abschnitt[s][t232], deutsch);
    const int b = zeile(abschnitt[s][t232], deutsch);
    zeile(abschnitt[s][t232], deutsch);
    // The partial grade hangs on the second duplicate, which is going to be deleted, and must
    // disappear with it; the count at the end confirms this.
    fx().insert(QStringLiteral("SchuelerEinzelleistungen"), {"Art_ID", "Leistung_ID"}, {1, b});
    // Two mathe rows with different grades are no duplicates that can be decided, so both must
    // survive even with the setting on.
    const int m1 = zeile(abschnitt[s][t232], mathe, {{"NotenKrz", "2"}});
    const int m2 = zeile(abschnitt[s][t232], mathe, {{"NotenKrz", "4"}});
    const int fremd = schueler(QStringLiteral("Fremd"), t232);
    zeile(abschnitt[fremd][t232], deutsch);
    zeile(abschnitt[fremd][t232], deutsch);

    TGruppenLauf lauf(conn());
    // The other student is selected but missing from the last list. He also has two equal rows, so
    // leaving them alone shows that the permission is respected.
    TGruppenAufruf aufruf{lauf, {s, fremd}, {}, {s}, t232, {}};
    EXPECT_TRUE(groups::DoppelteFaecherLoeschen(aufruf, true).fehler.isEmpty());
    EXPECT_EQ(ids(abschnitt[s][t232]), (QList<qint64>{a, m1, m2}));
    // Skipped students are reported first and the total comes last. The 2 counts deleted rows, not
    // subjects or students.
    EXPECT_EQ(lauf.befunde(), (QStringList{QStringLiteral("Fremd, Test: übersprungen (keine Berechtigung)"),
                                           QStringLiteral("Es wurden \"2\" doppelte Fächer gelöscht")}));
    EXPECT_EQ(zeilenIn(abschnitt[fremd][t232]), 2);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 0);
}

// Both with a kind and no course: only with the setting; a course on one of them decides always.
TEST_P(FaecherPflegeTest, CourseDecidesRegardlessOfTheSetting)
{
    // Two pairs in one section: deutsch with two kinds and no course, mathe with the same kind
    // twice and a course on the second row.
    const int s = schueler(QStringLiteral("Kurs"), t232);
    const int d1 = zeile(abschnitt[s][t232], deutsch, {{"Kursart", "GKS"}});
    zeile(abschnitt[s][t232], deutsch, {{"Kursart", "GKM"}});
    const int k = kurs(t232, QStringLiteral("M"), QStringLiteral("K"), mathe);
    zeile(abschnitt[s][t232], mathe, {{"Kursart", "GKS"}});
    const int mk = zeile(abschnitt[s][t232], mathe, {{"Kursart", "GKS"}, {"Kurs_ID", k}});
    TGruppenLauf lauf(conn());
    TGruppenAufruf aufruf{lauf, {s}, {s}, {s}, t232, {}};
    // With the setting off only the mathe pair can be decided, so 3 of the 4 rows remain. The row
    // with the course stays although it was inserted later, so the order of insertion does not
    // matter here.
    groups::DoppelteFaecherLoeschen(aufruf, false);
    EXPECT_EQ(zeilenIn(abschnitt[s][t232]), 3);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten where ID=?"), {mk}), 1);
    // The second run has only the deutsch pair left to decide. Nothing separates the rows by grade
    // or course, so the first one, d1, stays.
    groups::DoppelteFaecherLoeschen(aufruf, true);
    EXPECT_EQ(ids(abschnitt[s][t232]), (QList<qint64>{d1, mk}));
}

// Sorting and weighting are tested on the same three rows. The expected sort value for mathe
// depends on the student's level: 20 for the default level and 120 for Q1. The third student is
// not in the permitted list and keeps his 1.
TEST_P(FaecherPflegeTest, SortByStageAndWeights)
{
    const int unten = schueler(QStringLiteral("Unten"), t232);
    const int oben = schueler(QStringLiteral("Oben"), t232, QStringLiteral("Q1"));
    const int fremd = schueler(QStringLiteral("Fremd"), t232);
    const int zu = zeile(abschnitt[unten][t232], mathe, {{"Sortierung", 1}});
    const int zo = zeile(abschnitt[oben][t232], mathe, {{"Sortierung", 1}});
    const int zf = zeile(abschnitt[fremd][t232], mathe, {{"Sortierung", 1}});
    // A second table with its own sort column, filled just for the Q1 student. It has to follow
    // with the same 120, and the query below needs no condition because this is its single row.
    fx().insert(QStringLiteral("SchuelerBKFaecher"), {"Schueler_ID", "Fach_ID", "FSortierung"},
                {oben, mathe, 1});
    TGruppenLauf lauf(conn());
    TGruppenAufruf aufruf{lauf, {unten, oben, fremd}, {}, {unten, oben}, t232, {}};
    groups::FaecherSortieren(aufruf);
    const auto sortierung = [&](int id) {
        return wert(QStringLiteral("select Sortierung from SchuelerLeistungsdaten where ID=?"), {id}).toInt();
    };
    EXPECT_EQ(sortierung(zu), 20);
    EXPECT_EQ(sortierung(zo), 120);
    EXPECT_EQ(sortierung(zf), 1);
    EXPECT_EQ(wert(QStringLiteral("select FSortierung from SchuelerBKFaecher")).toInt(), 120);

    ASSERT_TRUE(
        conn().execute(QStringLiteral("update EigeneSchule_Faecher set Gewichtung=3 where ID=?"), {mathe}));
    ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set ASDSchulform='GY' where ID=?"), {unten}));
    // The function passed in is asked before weights are written. Refusing first shows that the
    // subject's weight of 3 does not reach the row without its consent.
    groups::Execute_GewichtungenAktualisieren(aufruf, [](const QString &) { return false; });
    EXPECT_TRUE(
        wert(QStringLiteral("select Gewichtung from SchuelerLeistungsdaten where ID=?"), {zu}).isNull());
    groups::Execute_GewichtungenAktualisieren(aufruf, [](const QString &) { return true; });
    EXPECT_EQ(wert(QStringLiteral("select Gewichtung from SchuelerLeistungsdaten where ID=?"), {zu}).toInt(),
              3);
    // This student is permitted and the function agrees, yet his row stays empty. Only the other
    // one had ASDSchulform set to GY above.
    EXPECT_TRUE(
        wert(QStringLiteral("select Gewichtung from SchuelerLeistungsdaten where ID=?"), {zo}).isNull());
}

// Epoch subjects of the first half-year: copied into the second where missing; where present
// their grade and warning are updated, each row with its own warning date.
TEST_P(FaecherPflegeTest, EpochSubjectsIntoTheSecondHalfYear)
{
    const int s = schueler(QStringLiteral("Epoche"), t231);
    abschnitt[s][t232] = section(s, t232);
    // Carries a course and hours that must not arrive in the second half-year, and a grade and
    // remark that must.
    zeile(abschnitt[s][t231], englisch,
          {{"VorherAbgeschl", "+"},
           {"NotenKrz", "1"},
           {"Kurs_ID", 77},
           {"Wochenstunden", 2},
           {"Lernentw", "gut"}});
    // The two warning dates differ on purpose, so that a date applied to more than one row would
    // be noticed below.
    zeile(abschnitt[s][t231], deutsch,
          {{"VorherAbgeschl", "+"}, {"NotenKrz", "2"}, {"Warnung", "+"}, {"Warndatum", QDate(2023, 11, 2)}});
    zeile(abschnitt[s][t231], mathe,
          {{"VorherAbgeschl", "+"}, {"NotenKrz", "5"}, {"Warnung", "+"}, {"Warndatum", QDate(2023, 12, 5)}});
    zeile(abschnitt[s][t231], englisch + 0, {}); // not an epoch row: ignored
    TGruppenLauf lauf(conn());
    // The term in the call is the source, not the target. Passing the second half-year is refused
    // with a finding and writes nothing.
    TGruppenAufruf zweites{lauf, {s}, {s}, {s}, t232, {}};
    groups::EpochenUnterrichtAnpassen(zweites);
    EXPECT_EQ(lauf.befunde(),
              QStringList{QStringLiteral("Epochalfächer können nur aus dem ersten Halbjahr geholt werden.")});
    EXPECT_EQ(zeilenIn(abschnitt[s][t232]), 0);

    // With t231 the operation finds the second half-year section of the same student on its own.
    TGruppenAufruf aufruf{lauf, {s}, {s}, {s}, t231, {}};
    groups::EpochenUnterrichtAnpassen(aufruf);
    db::ResultSet rs;
    ASSERT_TRUE(conn().select(
        QStringLiteral("select Fach_ID, NotenKrz, Kurs_ID, Wochenstunden, Lernentw, FehlStd from "
                       "SchuelerLeistungsdaten where Abschnitt_ID=? order by Fach_ID"),
        rs, {abschnitt[s][t232]}));
    // Three rows, one per epoch subject. Sorted by Fach_ID englisch comes last, so it is read at
    // index 2.
    ASSERT_EQ(rs.rows.size(), 3);
    const QVariantList &e = rs.rows.at(2);
    EXPECT_EQ(e.at(0).toInt(), englisch);
    EXPECT_EQ(e.at(1).toString(), QStringLiteral("1"));
    EXPECT_TRUE(e.at(2).isNull());
    EXPECT_TRUE(e.at(3).isNull());
    EXPECT_EQ(e.at(4).toString(), QStringLiteral("gut"));
    EXPECT_EQ(e.at(5).toInt(), 0);

    // present now: a changed grade and warning go across, each row keeps its own date
    ASSERT_TRUE(conn().execute(
        QStringLiteral("update SchuelerLeistungsdaten set NotenKrz='3' where Abschnitt_ID=? and "
                       "Fach_ID=?"),
        {abschnitt[s][t231], deutsch}));
    // Clears what the first run copied, so that the values checked below must come from the second
    // run. Warnung is left as it is, and a grade that differs from the first copy was put into the
    // source just before.
    ASSERT_TRUE(
        conn().execute(QStringLiteral("update SchuelerLeistungsdaten set NotenKrz=null, Warndatum=null where "
                                      "Abschnitt_ID=?"),
                       {abschnitt[s][t232]}));
    groups::EpochenUnterrichtAnpassen(aufruf);
    const auto datum = [&](int fach) {
        return wert(QStringLiteral(
                        "select Warndatum from SchuelerLeistungsdaten where Abschnitt_ID=? and Fach_ID=?"),
                    {abschnitt[s][t232], fach})
            .toDate();
    };
    EXPECT_EQ(datum(deutsch), QDate(2023, 11, 2));
    EXPECT_EQ(datum(mathe), QDate(2023, 12, 5));
    EXPECT_EQ(
        wert(QStringLiteral("select NotenKrz from SchuelerLeistungsdaten where Abschnitt_ID=? and Fach_ID=?"),
             {abschnitt[s][t232], deutsch})
            .toString(),
        QStringLiteral("3"));
    // Still three rows: the second run updated the existing ones and did not insert them again.
    EXPECT_EQ(zeilenIn(abschnitt[s][t232]), 3);
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, FaecherPflegeTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
