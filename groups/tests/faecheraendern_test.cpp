/*
 * Runs the bulk operations on students' subject rows (change, add, delete, clear grades, search)
 * against a real database and reads the rows back afterwards. A test builds students, sections and
 * rows through the inherited fixture helpers and bundles a run, the student lists and the term in
 * a TGruppenAufruf. It passes that to a function from groups and then checks both the returned
 * result and the stored data. The TGruppenLauf inside the call collects the findings, so a test
 * that reuses one lauf also accumulates its messages. Rows that must stay untouched sit beside the
 * targets, because a filter that is too wide shows up only there.
 */
#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "groups/ops/faecheraendern.h"
#include "groups/tests/gruppenschule.h"

namespace {

using groups::TGruppenAufruf;
using groups::TGruppenLauf;

class FaecherAendernTest : public gruppentest::GruppenSchule
{
protected:
    // Reads one column of one subject row. The column name is pasted into the statement because a
    // placeholder can bind only values, so pass nothing but literal column names here; the ID is
    // bound normally.
    QVariant feld(qint64 id, const char *spalte)
    {
        return wert(
            QStringLiteral("select %1 from SchuelerLeistungsdaten where ID=?").arg(QLatin1String(spalte)),
            {id});
    }
    // Builds a question callback that ignores the text and gives a fixed answer. The flag is
    // captured by value, so the callback stays valid after this function returns.
    static groups::TFrage antwort(bool ja)
    {
        return [ja](const QString &) { return ja; };
    }
};

// Only permitted students change; the others are named; without any permitted student nothing runs.
TEST_P(FaecherAendernTest, OnlyPermittedStudentsChange)
{
    const int a = schueler(QStringLiteral("Darf"), t232);
    const int b = schueler(QStringLiteral("Nicht"), t232);
    // Both rows start with the same subject and 2 hours, so permission is the only thing that can
    // make their results differ.
    const int za = zeile(abschnitt[a][t232], deutsch, {{"Wochenstunden", 2}});
    const int zb = zeile(abschnitt[b][t232], deutsch, {{"Wochenstunden", 2}});
    groups::TFachAenderung aenderung;
    aenderung.Fach_ID = deutsch;
    aenderung.WStd = 5;
    {
        TGruppenLauf lauf(conn());
        // Both students are selected, but only a is in the fourth member, the list of permitted
        // students.
        TGruppenAufruf aufruf{lauf, {a, b}, {}, {a}, t232, {}};
        const auto e = groups::FaecherAEndern(aufruf, aenderung);
        EXPECT_TRUE(e.fehler.isEmpty());
        // The whole list is compared, so an extra finding about the permitted student would fail
        // as well.
        EXPECT_EQ(lauf.befunde(),
                  QStringList{QStringLiteral("Nicht, Test: übersprungen (keine Berechtigung)")});
    }
    EXPECT_EQ(feld(za, "Wochenstunden").toInt(), 5);
    EXPECT_EQ(feld(zb, "Wochenstunden").toInt(), 2);

    TGruppenLauf lauf(conn());
    // Here the list of permitted students is empty, so change, add and delete must each report 0
    // processed.
    TGruppenAufruf keiner{lauf, {b}, {}, {}, t232, {}};
    EXPECT_EQ(groups::FaecherAEndern(keiner, aenderung).bearbeitet, 0);
    EXPECT_EQ(groups::FachNachtragen(keiner, mathe, QString(), 0, 3, QStringLiteral("+")).bearbeitet, 0);
    EXPECT_EQ(groups::FaecherLoeschen(keiner, deutsch, QString(), false).bearbeitet, 0);
    // A count of 1 alone would also result from one addition plus one deletion; together with the
    // three zeros above it shows that nothing ran.
    EXPECT_EQ(zeilenIn(abschnitt[b][t232]), 1);
}

// One section holds two German rows that differ in course kind, and a series of changes is aimed
// at one or the other. In TFachAenderung, Kursart selects the rows while KursartNeu is the value
// to write. Members left at their defaults must not touch the stored columns.
TEST_P(FaecherAendernTest, AssignmentTableAndSentinels)
{
    // This entry links the kind LK1 to the general kind LK; the last change of the test depends on
    // it.
    fx().insert(QStringLiteral("EigeneSchule_Kursart"), {"Kursart", "KursartAllg", "Bezeichnung"},
                {"LK1", "LK", "Leistungskurs 1"});
    const int s = schueler(QStringLiteral("Satz"), t232);
    // Every column that the warning change may clear is filled first, otherwise a NULL found
    // afterwards would prove nothing.
    const int gk = zeile(abschnitt[s][t232], deutsch,
                         {{"Kursart", "GKS"},
                          {"Warnung", "+"},
                          {"Warndatum", QDate(2024, 1, 10)},
                          {"Zusatzkraft_ID", 7},
                          {"Zusatzkraft", "ZK"},
                          {"WochenstdZusatzkraft", 2},
                          {"Wochenstunden", 3}});
    const int lk = zeile(abschnitt[s][t232], deutsch, {{"Kursart", "PUK"}, {"Warnung", "+"}});
    TGruppenLauf lauf(conn());
    TGruppenAufruf aufruf{lauf, {s}, {s}, {s}, t232, {}};

    // A subject alone only says which rows are meant. Without a value to write, the call processes
    // nothing and reports that as a finding.
    groups::TFachAenderung leer;
    leer.Fach_ID = deutsch;
    EXPECT_EQ(groups::FaecherAEndern(aufruf, leer).bearbeitet, 0);
    EXPECT_EQ(lauf.befunde(), QStringList{QStringLiteral("Sie haben keine Änderungsangaben eingetragen")});

    // Copied from leer to take over the subject; everything not set below keeps its default.
    groups::TFachAenderung mahnung = leer;
    mahnung.Mahnung = QStringLiteral("-");
    mahnung.Kursart = QStringLiteral("GKS");
    // For the second hours -1 is a value that clears: 2 becomes NULL. The main hours were left at
    // their default, and there the stored 3 survives.
    mahnung.WStd2 = -1;
    // a remark that would break a pasted statement stays text
    mahnung.Fach_bem = QStringLiteral("O'Neil \\' ; drop table Kurse; --");
    // Two German rows exist, but only the GKS row matches the filter.
    EXPECT_EQ(groups::FaecherAEndern(aufruf, mahnung).bearbeitet, 1);
    EXPECT_EQ(feld(gk, "Warnung").toString(), QStringLiteral("-"));
    // Taking the warning back from + to - also removes its date, so no date remains for a warning
    // that no longer stands.
    EXPECT_TRUE(feld(gk, "Warndatum").isNull());
    // The ID of the additional teacher stays at 7 although the text column and the hours beside it
    // become NULL.
    EXPECT_EQ(feld(gk, "Zusatzkraft_ID").toInt(), 7);
    EXPECT_TRUE(feld(gk, "Zusatzkraft").isNull());
    EXPECT_TRUE(feld(gk, "WochenstdZusatzkraft").isNull());
    EXPECT_EQ(feld(gk, "Wochenstunden").toInt(), 3); // -1: unchanged
    EXPECT_EQ(feld(gk, "Lernentw").toString(), mahnung.Fach_bem);
    EXPECT_EQ(feld(lk, "Warnung").toString(), QStringLiteral("+")); // other course kind

    groups::TFachAenderung kursart = leer;
    // The lower-case spelling is stored exactly as given, yet the 1 at its end still arrives in
    // AbiFach.
    kursart.KursartNeu = QStringLiteral("lk1");
    kursart.Kursart = QStringLiteral("PUK");
    groups::FaecherAEndern(aufruf, kursart);
    EXPECT_EQ(feld(lk, "AbiFach").toString(), QStringLiteral("1"));
    EXPECT_EQ(feld(lk, "Kursart").toString(), QStringLiteral("lk1"));
    EXPECT_TRUE(feld(gk, "AbiFach").isNull());

    // The filter has to be lk1 now, because the previous change replaced PUK in that row. The new
    // spelling matches the entry inserted at the start, and its general kind LK is written along.
    kursart.KursartNeu = QStringLiteral("LK1");
    kursart.Kursart = QStringLiteral("lk1");
    groups::FaecherAEndern(aufruf, kursart);
    EXPECT_EQ(feld(lk, "KursartAllg").toString(), QStringLiteral("LK"));
}

// Adds mathematics to three students at once: one in a lower class, one in Q1 and one whose
// section has no grade level. The same call must give the first two different sort values and
// leave the third without a row.
TEST_P(FaecherAendernTest, AddingASubjectTakesTheStageSortAndSkipsSectionsWithoutGradeLevel)
{
    const int unten = schueler(QStringLiteral("Unten"), t232);
    const int oben = schueler(QStringLiteral("Oben"), t232, QStringLiteral("Q1"));
    const int ohne = fx().schueler(QStringLiteral("Ohne"), t232, QStringLiteral("6a"), 0);
    // Only student and term are set, so the section exists but carries no grade level. That
    // separates this case from a student who has no section at all.
    termfix::Builder::SectionDef def{ohne, t232};
    const int ohneAbschnitt = fx().section(def);
    TGruppenLauf lauf(conn());
    TGruppenAufruf aufruf{lauf, {unten, oben, ohne}, {}, {unten, oben, ohne}, t232, {}};
    groups::FachNachtragen(aufruf, mathe, QStringLiteral("LK1"), lehrerA, 4, QStringLiteral("+"));
    // An unknown subject must add nothing; the counts of exactly one row per section below cover
    // both calls together.
    groups::FachNachtragen(aufruf, 99999, QString(), 0, 4, QStringLiteral("+")); // not in the catalogue
    EXPECT_EQ(zeilenIn(ohneAbschnitt), 0);
    EXPECT_EQ(zeilenIn(abschnitt[unten][t232]), 1);
    // The lower-class row gets sort value 20, while the Q1 row below gets 120 for the same
    // subject.
    EXPECT_EQ(wert(QStringLiteral("select Sortierung from SchuelerLeistungsdaten where Abschnitt_ID=?"),
                   {abschnitt[unten][t232]})
                  .toInt(),
              20);
    db::ResultSet rs;
    ASSERT_TRUE(
        conn().select(QStringLiteral("select Sortierung, KursartAllg, Fachlehrer_ID, Wochenstunden, Warnung "
                                     "from SchuelerLeistungsdaten where Abschnitt_ID=?"),
                      rs, {abschnitt[oben][t232]}));
    // Has to stop the test on a mismatch, since the accesses below would otherwise index into a
    // missing row.
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(0).toInt(), 120);
    EXPECT_EQ(rs.rows.at(0).at(1).toString(), QStringLiteral("LK"));
    EXPECT_EQ(rs.rows.at(0).at(2).toInt(), lehrerA);
    EXPECT_EQ(rs.rows.at(0).at(3).toInt(), 4);
    // The call passed + for everyone, but the row of the Q1 student is stored with -.
    EXPECT_EQ(rs.rows.at(0).at(4).toString(), QStringLiteral("-"));
}

// Deleting one subject takes its partial grades and memberships along, keeps rows with course
// when asked to, and clears the subject's checkbox phrases of the term even without a row.
TEST_P(FaecherAendernTest, DeletingOneSubject)
{
    const int k = kurs(t232, QStringLiteral("D"), QStringLiteral("K"), deutsch);
    const int s = schueler(QStringLiteral("Loesch"), t232);
    // Two German rows in the same section, one with a course and one without, so the flag that
    // keeps course rows has something to tell apart.
    const int mitKurs = zeile(abschnitt[s][t232], deutsch, {{"Kurs_ID", k}});
    const int ohneKurs = zeile(abschnitt[s][t232], deutsch);
    fx().insert(QStringLiteral("Kurs_Schueler"), {"Kurs_ID", "Schueler_ID"}, {k, s});
    fx().insert(QStringLiteral("SchuelerEinzelleistungen"), {"Art_ID", "Leistung_ID"}, {1, ohneKurs});
    fx().insert(QStringLiteral("SchuelerEinzelleistungen"), {"Art_ID", "Leistung_ID"}, {1, mitKurs});
    // The phrase belongs to English, for which this student has no subject row. Its removal
    // therefore cannot come from deleting a row.
    const int floskel =
        fx().insert(QStringLiteral("K_Ankreuzfloskeln"), {"Fach_ID", "FloskelText"}, {englisch, "x"});
    fx().insert(QStringLiteral("SchuelerAnkreuzfloskeln"), {"Abschnitt_ID", "Floskel_ID", "Schueler_ID"},
                {abschnitt[s][t232], floskel, s});
    TGruppenLauf lauf(conn());
    TGruppenAufruf aufruf{lauf, {s}, {s}, {s}, t232, {}};

    // With true the course row survives, and so must the course membership; only the row without
    // course and its partial grade disappear.
    groups::FaecherLoeschen(aufruf, deutsch, QString(), true);
    EXPECT_EQ(zeilenIn(abschnitt[s][t232]), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurs_Schueler")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen where Leistung_ID=?"),
                     {ohneKurs}),
              0);

    groups::FaecherLoeschen(aufruf, englisch, QString(), false);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerAnkreuzfloskeln")), 0);

    // Must run last: with false the course row goes too, taking the membership and the remaining
    // partial grade that the checks above still needed.
    groups::FaecherLoeschen(aufruf, deutsch, QString(), false);
    EXPECT_EQ(zeilenIn(abschnitt[s][t232]), 0);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurs_Schueler")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 0);
}

// All subjects of a term: administrators only, after the question; the memberships go first,
// also for a student with a second section in the term, whose rows stay.
TEST_P(FaecherAendernTest, DeletingAllSubjectsOfATerm)
{
    const int s = fx().schueler(QStringLiteral("Alle"), t232, QStringLiteral("6a"), 0);
    // The second section is created before the main one, so code that simply took the first
    // section found could pick the wrong one and would fail below.
    const int zweiter = section(s, t232, QStringLiteral("06"), 0, 1);
    const int haupt = section(s, t232);
    const int kh = kurs(t232, QStringLiteral("H"), QStringLiteral("K"), deutsch);
    const int kz = kurs(t232, QStringLiteral("Z"), QStringLiteral("K"), mathe);
    const int zh = zeile(haupt, deutsch, {{"Kurs_ID", kh}});
    zeile(zweiter, mathe, {{"Kurs_ID", kz}});
    // The student is a member of both courses, but only the course used in the main section may
    // lose the membership.
    for (int k : {kh, kz})
        fx().insert(QStringLiteral("Kurs_Schueler"), {"Kurs_ID", "Schueler_ID"}, {k, s});
    fx().insert(QStringLiteral("SchuelerEinzelleistungen"), {"Art_ID", "Leistung_ID"}, {1, zh});

    // One refused call: whether the user is an administrator, the answer to the question, and the
    // term.
    struct Fall
    {
        bool admin, ja;
        int sja;
    };
    // Each case breaks exactly one condition: no administrator, question answered with no, term 0.
    // In all three the row of the main section must remain.
    for (const Fall &f : {Fall{false, true, t232}, Fall{true, false, t232}, Fall{true, true, 0}}) {
        TGruppenLauf lauf(conn());
        TGruppenAufruf aufruf{lauf, {s}, {s}, {s}, f.sja, {}};
        QString gefragt;
        groups::Execute_FaecherInAbschnittLoeschen(aufruf, f.admin, [&](const QString &q) {
            gefragt = q;
            return f.ja;
        });
        EXPECT_EQ(zeilenIn(haupt), 1);
        // Of the three cases only the one answered with no meets this condition. The comparison
        // stops at the opening quote, so it does not depend on how the term is written.
        if (f.admin && f.sja > 0) {
            EXPECT_TRUE(
                gefragt.startsWith(QStringLiteral("Wollen Sie wirklich bei den ausgewählten Schülern alle "
                                                  "Fächer in \"")));
        }
    }
    // Now all conditions hold, on the same data that the refused calls had to leave intact.
    TGruppenLauf lauf(conn());
    TGruppenAufruf aufruf{lauf, {s}, {s}, {s}, t232, {}};
    const auto e = groups::Execute_FaecherInAbschnittLoeschen(aufruf, true, antwort(true));
    EXPECT_TRUE(e.fehler.isEmpty()) << e.meldungsZeilen({}).join('\n').toStdString();
    EXPECT_EQ(zeilenIn(haupt), 0);
    EXPECT_EQ(zeilenIn(zweiter), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurs_Schueler where Kurs_ID=?"), {kh}), 0);
    // This membership belongs to the row in the second section, which stays, so it must stay as
    // well.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurs_Schueler where Kurs_ID=?"), {kz}), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 0);
}

// Grades of the term go from the main real section even when the student has a second one.
TEST_P(FaecherAendernTest, ClearingGradesWithTwoSectionsInTheTerm)
{
    const int s = fx().schueler(QStringLiteral("Noten"), t232, QStringLiteral("6a"), 0);
    // Again created before the main section, and with a different grade, so clearing the wrong row
    // is visible.
    const int zweiter = section(s, t232, QStringLiteral("06"), 0, 1);
    const int haupt = section(s, t232);
    const int zh = zeile(haupt, deutsch, {{"NotenKrz", "2"}});
    const int zz = zeile(zweiter, deutsch, {{"NotenKrz", "3"}});
    TGruppenLauf lauf(conn());
    TGruppenAufruf aufruf{lauf, {s}, {s}, {s}, t232, {}};
    // With false nothing may be cleared; the grade is checked before the real call, which could
    // otherwise hide a premature deletion.
    groups::NotenLoeschen(aufruf, false);
    EXPECT_EQ(feld(zh, "NotenKrz").toString(), QStringLiteral("2"));
    const auto e = groups::NotenLoeschen(aufruf, true);
    EXPECT_TRUE(e.fehler.isEmpty());
    // One is processed although two rows of the term carry a grade for this subject.
    EXPECT_EQ(e.bearbeitet, 1);
    EXPECT_TRUE(feld(zh, "NotenKrz").isNull());
    EXPECT_EQ(feld(zz, "NotenKrz").toString(), QStringLiteral("3"));
}

// The flag of FaecherSuchen switches between two separate sets: false finds the subjects of the
// real section, true those of the section marked by Hochrechnung. Neither result may contain
// subjects of the other.
TEST_P(FaecherAendernTest, FindingSubjectsOfRealOrConcludedSections)
{
    const int s = schueler(QStringLiteral("Such"), t232);
    zeile(abschnitt[s][t232], mathe);
    zeile(abschnitt[s][t232], deutsch);
    const int projektion = section(s, t232);
    // Setting Hochrechnung to -1 turns this second section of the term into the kind that only the
    // search with true returns.
    ASSERT_TRUE(conn().execute(
        QStringLiteral("update SchuelerLernabschnittsdaten set Hochrechnung=-1 where ID=?"), {projektion}));
    zeile(projektion, englisch);
    db::ResultSet rs;
    ASSERT_TRUE(groups::FaecherSuchen(conn(), t232, {s}, false, rs));
    ASSERT_EQ(rs.rows.size(), 2);
    // Mathematics was inserted first, so D before M shows that the result is ordered and not in
    // insertion order.
    EXPECT_EQ(rs.rows.at(0).at(1).toString(), QStringLiteral("D"));
    EXPECT_EQ(rs.rows.at(1).at(1).toString(), QStringLiteral("M"));
    // The same result set is reused; a size of 1 also shows that the two earlier rows were
    // replaced and not added to.
    ASSERT_TRUE(groups::FaecherSuchen(conn(), t232, {s}, true, rs));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(1).toString(), QStringLiteral("E"));
}

// Runs every TEST_P above once per backend, so statements must work in both SQL dialects. Without
// this the test bodies would not run at all.
INSTANTIATE_TEST_SUITE_P(Datenbanken, FaecherAendernTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
