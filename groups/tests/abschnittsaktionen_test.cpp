/*
 * Checks the operations that work on a student's term sections: leaving dates, years of school
 * attendance, new sections with standard values, filling gaps, deleting a term and deleting whole
 * students. The pure calculations are tested from tables without a database. The others build
 * students through the fixture, wrap the selected IDs in a call object, run the operation and
 * compare the stored rows with the findings collected in the call's lauf. The last test is
 * separate and checks that action kinds are registered with an operation.
 */
#include <gtest/gtest.h>

#include "groups/ops/abschnittsaktionen.h"
#include "groups/tests/gruppenfixschule.h"

using groups::AbschlussDatumBerechnen;

namespace {

TEST(AbschlussDatum, CaseTable)
{
    struct Fall
    {
        int jahr, rest, abschnitte, wechsel;
        bool sommer;
        const char *datum; // nullptr: not computed
    };
    // In the rows with one change a year, an even rest ends on 31 July and an odd one on 31
    // January: from 2024 with two sections a year, 0 gives 31.7.2024, 2 gives 31.7.2025 and 3
    // gives 31.1.2026. With two changes the summer flag picks the day instead: rest 3 gives
    // 31.7.2025 without it and 31.1.2026 with it. Zero or three changes, or zero sections a year,
    // give no date.
    const Fall faelle[] = {
        {2024, 3, 2, 1, false, "31.1.2026"}, {2024, 2, 2, 1, false, "31.7.2025"},
        {2024, 1, 1, 1, false, "31.1.2026"}, {2024, 0, 2, 1, false, "31.7.2024"},
        {2024, 3, 2, 2, false, "31.7.2025"}, {2024, 3, 2, 2, true, "31.1.2026"},
        {2024, 2, 2, 2, true, "31.1.2026"},  {2024, 2, 2, 3, false, nullptr},
        {2024, 2, 2, 0, false, nullptr},     {2024, 2, 0, 1, false, nullptr},
    };
    for (const Fall &f : faelle) {
        const auto d = AbschlussDatumBerechnen(f.jahr, f.rest, f.abschnitte, f.wechsel, f.sommer);
        // The result is an optional. value_or puts a "-" in place of a missing date, so the
        // comparison fails readably instead of reading an empty optional.
        if (f.datum)
            EXPECT_EQ(d.value_or(QStringLiteral("-")), QString::fromLatin1(f.datum))
                << f.rest << "/" << f.wechsel;
        else
            EXPECT_FALSE(d) << f.wechsel;
    }
}

TEST(SchulbesuchsJahre, EntryYearAndEntryPhase)
{
    // From 2019 to 2024 are 5 years. A third argument of 3 leaves it at 5, while 2, and also 0 for
    // no entry, gives one more.
    EXPECT_EQ(groups::SchulbesuchsJahre(2024, 2019, 3), 5);
    EXPECT_EQ(groups::SchulbesuchsJahre(2024, 2019, 2), 6);
    EXPECT_EQ(groups::SchulbesuchsJahre(2024, 2019, 0), 6);
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own, to which the
// backends are attached below.
class Abschnitte : public gruppenfix::GruppenSchule
{
};

TEST_P(Abschnitte, LeavingDateWrittenAndOtherChangeCountsSkippedNotEmptied)
{
    const int a = schueler(QStringLiteral("Anna"), QStringLiteral("Q1")); // Restabschnitte 4
    const int b = schueler(QStringLiteral("Bert"), QStringLiteral("EF")); // 6
    // The column takes plain text, so a word that is no date can serve as a marker: still there
    // means untouched, gone means written.
    sql(QStringLiteral("update Schueler set AbschlussDatum='alt'"));
    auto e = groups::Execute_AbschlussDatumBerechnen(aufruf({a, b}));
    EXPECT_EQ(e.bearbeitet, 2);
    // Four remaining sections at two a year are two years and six are three, which puts the second
    // student's date exactly one year later.
    EXPECT_EQ(wert(QStringLiteral("select AbschlussDatum from Schueler where ID=?"), {a}).toString(),
              QStringLiteral("31.7.2026"));
    EXPECT_EQ(wert(QStringLiteral("select AbschlussDatum from Schueler where ID=?"), {b}).toString(),
              QStringLiteral("31.7.2027"));

    // three changes a year: nothing computed, the stored date stays and the student is listed
    schule(QStringLiteral("GY"), 3);
    // The first run replaced the marker, so it is set again before the run that must not write.
    sql(QStringLiteral("update Schueler set AbschlussDatum='alt'"));
    // The call is kept by reference because its findings are read after the operation has
    // finished.
    auto &ruf = aufruf({a});
    groups::Execute_AbschlussDatumBerechnen(ruf);
    EXPECT_EQ(wert(QStringLiteral("select AbschlussDatum from Schueler where ID=?"), {a}).toString(),
              QStringLiteral("alt"));
    ASSERT_EQ(ruf.lauf.befunde().size(), 1);
    EXPECT_TRUE(ruf.lauf.befunde().at(0).contains(QStringLiteral("Anna")));
}

TEST_P(Abschnitte, SchoolYearsOnlyForPermittedStudents)
{
    const int a = schueler(QStringLiteral("Anna"));
    const int b = schueler(QStringLiteral("Bert"));
    const int c = schueler(QStringLiteral("Carl"));
    // The same entry year with different EPJahre separates the results, 5 and 6. The third student
    // gets no EPJahre and is also left out of the permitted list below.
    sql(QStringLiteral("update Schueler set Einschulungsjahr=2019, EPJahre=3 where ID=?"), {a});
    sql(QStringLiteral("update Schueler set Einschulungsjahr=2019, EPJahre=2 where ID=?"), {b});
    sql(QStringLiteral("update Schueler set Einschulungsjahr=2019 where ID=?"), {c});
    auto &ruf = aufruf({a, b, c}, QList<qint64>{a, b});
    groups::SchulbesuchsJahreNeuBerechnen(ruf);
    // No term in the condition: these students have a single section each.
    const QString q =
        QStringLiteral("select Schulbesuchsjahre from SchuelerLernabschnittsdaten where Schueler_ID=?");
    EXPECT_EQ(wert(q, {a}).toInt(), 5);
    EXPECT_EQ(wert(q, {b}).toInt(), 6);
    // Null, not 0, shows that the section was never written, and the refused student has to appear
    // in the findings instead.
    EXPECT_TRUE(wert(q, {c}).isNull());
    ASSERT_EQ(ruf.lauf.befunde().size(), 1);
    EXPECT_TRUE(ruf.lauf.befunde().at(0).contains(QStringLiteral("Carl")));
}

TEST_P(Abschnitte, NewSectionWithStandardValues)
{
    const int a = schueler(QStringLiteral("Anna"), QStringLiteral("07"), 1); // current term 2023/2
    klasse(2, QStringLiteral("07"));                                         // 07a also in 2024/1
    // The old section gets values that show how each is treated: 4 years must become 5 because
    // 2024/1 starts a new school year, "+" and G are copied, and the empty branch must arrive as
    // null.
    sql(QStringLiteral("update SchuelerLernabschnittsdaten set Schulbesuchsjahre=4, Wiederholung='+', "
                       "ASDSchulgliederung='' , OrgFormKrz='G' where Schueler_ID=?"),
        {a});
    ASSERT_TRUE(groups::LernabschnitteMitStandardangabenAnlegen(con(), sja.at(1), sja.at(2), a));
    ASSERT_TRUE(groups::LernabschnitteMitStandardangabenAnlegen(con(), sja.at(1), sja.at(2), a)); // no second
    db::ResultSet rs;
    ASSERT_TRUE(
        con().select(QStringLiteral("select ID, Schulbesuchsjahre, Wiederholung, Klassen_ID, OrgFormKrz, "
                                    "ASDSchulgliederung, Jahrgang_ID from SchuelerLernabschnittsdaten "
                                    "where Schueler_ID=? and Schuljahresabschnitts_ID=?"),
                     rs, {a, sja.at(2)}));
    // Still one row after two successful calls: an existing section in the target term is accepted
    // and not doubled.
    ASSERT_EQ(rs.rows.size(), 1);
    const QVariantList r = rs.rows.at(0);
    EXPECT_EQ(r.at(1).toInt(), 5); // new school year
    EXPECT_EQ(r.at(2).toString(), QStringLiteral("+"));
    // Asking the fixture again for the same term and grade yields the class made above. The new
    // section has to point to that one, not to the class of the old term.
    EXPECT_EQ(r.at(3).toInt(), klasse(2, QStringLiteral("07")));
    EXPECT_EQ(r.at(4).toString(), QStringLiteral("G"));
    EXPECT_TRUE(r.at(5).isNull());
    EXPECT_EQ(r.at(6).toInt(), jg.value("07"));
    // the remark row hangs on the key the insert gave
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerLD_PSFachBem where Abschnitt_ID=?"), {r.at(0)}),
        1);

    // without an old section: '+', '-', '-' and no class
    const int b = fx->schueler(QStringLiteral("Bert"), sja.at(2), QString(), 0);
    // The old term is passed as before although this student has no section there; the call
    // succeeds and falls back on fixed values.
    ASSERT_TRUE(groups::LernabschnitteMitStandardangabenAnlegen(con(), sja.at(1), sja.at(2), b));
    ASSERT_TRUE(
        con().select(QStringLiteral("select SemesterWertung, Wiederholung, Schwerbehinderung, Klassen_ID "
                                    "from SchuelerLernabschnittsdaten where Schueler_ID=?"),
                     rs, {b}));
    ASSERT_EQ(rs.rows.size(), 1);
    // The three flags are joined in the order of the select list, so one comparison covers them
    // and a null would shorten the text.
    EXPECT_EQ(rs.rows.at(0).at(0).toString() + rs.rows.at(0).at(1).toString() +
                  rs.rows.at(0).at(2).toString(),
              QStringLiteral("+--"));
    EXPECT_TRUE(rs.rows.at(0).at(3).isNull());
}

TEST_P(Abschnitte, MissingSectionsOfTheCurrentTerm)
{
    const int a = schueler(QStringLiteral("Anna"));
    // Made through the builder with a current term but no section, which is the gap the operation
    // has to find.
    const int b = fx->schueler(QStringLiteral("Bert"), sja.at(2), QString(), 0);
    const int c = fx->schueler(QStringLiteral("Carl"), sja.at(2), QString(), 0, 8); // status 8: not active
    groups::TGruppenLauf l(con());
    // One of three: the first student already has a section and the third is not active. The
    // second call below finds nothing left, so repeating it does no harm.
    EXPECT_EQ(groups::ErzeugeAbschnitte(l, sja.at(2)), 1);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"), {b}),
        1);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"), {c}),
        0);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"), {a}),
        1);
    EXPECT_EQ(groups::ErzeugeAbschnitte(l, sja.at(2)), 0);
    EXPECT_EQ(groups::ErzeugeAbschnitteMeldung(0),
              QStringLiteral("Keine fehlenden Abschnittsdaten gefunden"));
}

TEST_P(Abschnitte, DeletingATermTakesWhatHangsOnTheSectionAndMovesTheCurrentTerm)
{
    const int f = fach(QStringLiteral("D"));
    const int a = schueler(QStringLiteral("Anna"));
    // An older section beside the current one. It has to survive, and the student's current term
    // has to move back to it.
    abschnitt(a, 1, QStringLiteral("07"));
    const int alleinig = schueler(QStringLiteral("Solo")); // only the current term's section
    const int aid = wert(QStringLiteral("select ID from SchuelerLernabschnittsdaten where Schueler_ID=? and "
                                        "Schuljahresabschnitts_ID=?"),
                         {a, sja.at(2)})
                        .toInt();
    // Two levels hang on the section: the grade row on the section and the single grade on the
    // grade row. The latter does not carry the section's ID, so it has to be found through
    // Leistung_ID.
    const int lid = leistung(aid, f, QStringLiteral("2"));
    sql(QStringLiteral("insert into SchuelerEinzelleistungen (Leistung_ID, NotenKrz) values (?, '2')"),
        {lid});
    sql(QStringLiteral("insert into SchuelerFehlstunden (Abschnitt_ID, FehlStd) values (?, 2)"), {aid});
    sql(QStringLiteral("insert into SchuelerLD_PSFachBem (Abschnitt_ID) values (?)"), {aid});

    // not as administrator: nothing
    groups::Execute_AbschnittsDatenLoeschen(aufruf({a, alleinig}), sja.at(2), false);
    // Two sections of the first student and one of the second are all still there.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten")), 3);

    const auto e = groups::Execute_AbschnittsDatenLoeschen(aufruf({a, alleinig}), sja.at(2), true);
    EXPECT_TRUE(e.fehler.isEmpty());
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"), {a}),
        1);
    // With the section gone, the student must not go on pointing to the deleted term, so the
    // reference moves to the section that remains.
    EXPECT_EQ(wert(QStringLiteral("select Schuljahresabschnitts_ID from Schueler where ID=?"), {a}).toInt(),
              sja.at(1));
    // The counts take in the whole table without a condition, so a row left behind at either level
    // would show.
    for (const char *t : {"SchuelerLeistungsdaten", "SchuelerEinzelleistungen", "SchuelerFehlstunden",
                          "SchuelerLD_PSFachBem"})
        EXPECT_EQ(anzahl(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))), 0) << t;
    // There is no other section to move to, so this student's only one is kept, and the call
    // reports no error for it.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"),
                     {alleinig}),
              1);
}

TEST_P(Abschnitte, HardDeleteNeedsTheRightAndTheDeleteMark)
{
    const int a = schueler(QStringLiteral("Anna"));
    const int b = schueler(QStringLiteral("Bert"));
    sql(QStringLiteral("update Schueler set Geloescht='+' where ID=?"), {a});
    // Without the right, even the student marked as deleted stays.
    groups::Execute_SchuelerDatenSaetzeLoeschen(aufruf({a, b}), false);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Schueler")), 2);

    // A new call object keeps the findings of the refused run out of the count below.
    auto &ruf = aufruf({a, b});
    const auto e = groups::Execute_SchuelerDatenSaetzeLoeschen(ruf, true);
    EXPECT_EQ(e.bearbeitet, 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Schueler where ID=?"), {a}), 0);
    EXPECT_EQ(
        anzahl(QStringLiteral("select count(*) from SchuelerLernabschnittsdaten where Schueler_ID=?"), {a}),
        0);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Schueler where ID=?"), {b}), 1);
    // Findings come in order: first the student who was passed over for lacking the mark, then the
    // closing line.
    ASSERT_EQ(ruf.lauf.befunde().size(), 2);
    EXPECT_TRUE(ruf.lauf.befunde().at(0).contains(QStringLiteral("Bert")));
    EXPECT_EQ(ruf.lauf.befunde().at(1), QStringLiteral("Löschaktion beendet"));
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, Abschnitte,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace

namespace {

// The kinds the kind table starts directly find their operation; 28 stays without effect.
TEST(GruppenOperationenTeilC, KindsRegisterTheirOperations)
{
    using A = groups::TGruppenAktionsArt;
    // EXPECT inside the loop lets one run name all kinds that lack an operation, not just the
    // first.
    for (const A art :
         {A::gaVersetzungsBerechnung, A::gaZeugnisBem, A::gaTeilleistungsArtenAusVorlage,
          A::gaMigrationshintergrund, A::gaAbschlussDatumNeueBerechnen, A::gaSchulbesuchsJahreNeuBerechnen,
          A::gaSchuelerDatenSaetzeLoeschen, A::gaInABGangslisteSetzen, A::gaSprachenfolgeAusLeistungsDaten,
          A::gaFotosLoeschen, A::gaFachhochschulreifePruefen, A::gaGrundschulDatenLoeschen,
          A::gaAbschnittsDatenLoeschen, A::gaTeilleistungenLoeschen, A::gaAnkreuzKompetenzenEintragen,
          A::gaAnkreuzKompetenzenLoeschen, A::gaAnkreuzKompetenzenAktualisieren, A::gaThemaProjektkurs,
          A::gaSprachReferenzniveausErmitTeln})
        EXPECT_NE(groups::GruppenOperation(art), nullptr) << groups::GruppenAktionsArtName(art).toStdString();
    // Here null is the wanted answer; registering an operation for this kind breaks the test on
    // purpose.
    EXPECT_EQ(groups::GruppenOperation(A::gaAufnahmeBestaetigungSetzen), nullptr);
}

} // namespace
