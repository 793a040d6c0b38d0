/*
 * Checks the operations that look for gaps in subject data and those that fill or remove it:
 * missing grades and teachers, comparison with a timetable template and its application, partial
 * grades, remark rows and course memberships. The checking functions write a formatted text and a
 * title into TGruppenLauf, which the tests compare line by line, so wording and order matter. The
 * writing operations take a TGruppenAufruf and are checked through the tables. Two points recur:
 * students without permission remain unchanged, and repeating an operation does not add rows
 * twice.
 */
#include <gtest/gtest.h>

#include "groups/ops/faecherpruefungen.h"
#include "groups/tests/gruppenschule.h"

namespace {

using groups::TGruppenAufruf;
using groups::TGruppenLauf;

class FaecherPruefungenTest : public gruppentest::GruppenSchule
{
protected:
    // Uses one list both for the third and the fourth member; tests in which the two differ build
    // the call themselves. The call refers to the given lauf, from which the tests read the
    // findings afterwards, so that object has to outlive it.
    TGruppenAufruf aufruf(TGruppenLauf &lauf, const QList<qint64> &auswahl, const QList<qint64> &erlaubt,
                          int sja)
    {
        return TGruppenAufruf{lauf, auswahl, erlaubt, erlaubt, sja, {}};
    }
};

TEST_P(FaecherPruefungenTest, MissingGradesAreListedPerTeacher)
{
    const int a = schueler(QStringLiteral("Adam"), t232);
    const int b = schueler(QStringLiteral("Berta"), t232);
    // Complete row with teacher and grade. With nothing missing the check leaves a single sentence
    // and an empty title.
    zeile(abschnitt[a][t232], deutsch, {{"Fachlehrer_ID", lehrerA}, {"NotenKrz", "2"}, {"AufZeugnis", "+"}});
    TGruppenLauf lauf(conn());
    groups::NotenPruefen(lauf, {a, b}, t232, false);
    EXPECT_EQ(lauf.befunde(), QStringList{QStringLiteral("Keine Fächer ohne Noten gefunden")});
    EXPECT_TRUE(lauf.befundTitel().isEmpty());

    // An empty grade text counts as missing just like the null in the next row. AufZeugnis differs
    // between the two so that the last argument of the check has something to filter.
    zeile(abschnitt[a][t232], mathe, {{"Fachlehrer_ID", lehrerB}, {"NotenKrz", ""}, {"AufZeugnis", "+"}});
    zeile(abschnitt[b][t232], deutsch, {{"Fachlehrer_ID", lehrerA}, {"AufZeugnis", "-"}});
    zeile(abschnitt[b][t232], englisch, {{"AufZeugnis", "+"}}); // without teacher: not listed
    // The same lauf is used again. The full comparison below shows that a new check replaces the
    // earlier findings and does not add to them.
    groups::NotenPruefen(lauf, {a, b}, t232, false);
    const QStringList erwartet{QStringLiteral("Fehlende Noten"),
                               QString(61, QLatin1Char('=')),
                               QString(),
                               QStringLiteral("Lehrkraft: AAA"),
                               QString(61, QLatin1Char('-')),
                               QStringLiteral("Klasse 6a: Berta, Test; D"),
                               QString(),
                               QStringLiteral("Lehrkraft: BBB"),
                               QString(61, QLatin1Char('-')),
                               QStringLiteral("Klasse 6a: Adam, Test; M")};
    EXPECT_EQ(lauf.befunde(), erwartet);
    EXPECT_EQ(lauf.befundTitel(), QStringLiteral("Prüfung auf fehlende Noten"));
    // With true only rows marked with "+" in AufZeugnis are checked, which removes the entry for
    // teacher AAA. The heading takes three lines, so from index 3 the result must equal the old
    // list from index 7, where teacher BBB begins.
    groups::NotenPruefen(lauf, {a, b}, t232, true);
    EXPECT_EQ(lauf.befunde().mid(3), erwartet.mid(7));

    // The reverse question: only the englisch row has no teacher. Its missing grade plays no part
    // here.
    groups::LehrkraftPruefen(lauf, {a, b}, t232);
    EXPECT_EQ(lauf.befunde(),
              (QStringList{QStringLiteral("Fehlende Lehrkräfte"), QString(61, QLatin1Char('=')), QString(),
                           QStringLiteral("Klasse 6a: Berta, Test; Fach: E")}));
    EXPECT_EQ(lauf.befundTitel(), QStringLiteral("Prüfung auf fehlende Lehrkräfte"));
}

TEST_P(FaecherPruefungenTest, TemplateCheckListsOnlyStudentsWithGaps)
{
    const int a = schueler(QStringLiteral("Voll"), t232);
    const int b = schueler(QStringLiteral("Luecke"), t232);
    for (int f : {deutsch, mathe})
        zeile(abschnitt[a][t232], f);
    zeile(abschnitt[b][t232], deutsch);
    // One template entry per subject, separated by semicolons: subject ID, course kind and weekly
    // hours come first. With deutsch as 1 the first entry reads "1;GK;4;-;1".
    const QStringList tafel{QStringLiteral("%1;GK;4;-;1").arg(deutsch),
                            QStringLiteral("%1;GK;4;-;2").arg(mathe)};
    TGruppenLauf lauf(conn());
    // Both students are checked, but the complete one gets no heading, so the report starts with
    // the one who lacks mathe.
    groups::StdTafelPruefen(lauf, {a, b}, t232, tafel);
    EXPECT_EQ(lauf.befunde(), (QStringList{QStringLiteral("Luecke, Test, Klasse 6a"),
                                           QString(56, QLatin1Char('-')), QStringLiteral("M (Fach M)")}));
    EXPECT_EQ(lauf.befundTitel(), QStringLiteral("Fehlende Fächer"));
    groups::StdTafelPruefen(lauf, {a}, t232, tafel);
    EXPECT_EQ(lauf.befunde(), QStringList{QStringLiteral("Keine fehlenden Fächer gefunden")});
}

// Present subjects are updated; missing ones inserted only with overwrite; delete removes the
// template's present subjects with their partial grades and memberships.
TEST_P(FaecherPruefungenTest, TimetableTemplateApplication)
{
    struct Fall
    {
        // With both flags on, deletion wins: deutsch goes and mathe is not inserted, which is why
        // the last two cases expect the same result.
        bool ueberschreiben, loeschen;
        // Each case starts with 2 rows, deutsch and englisch. Overwriting adds mathe and gives 3;
        // deleting takes deutsch and leaves englisch, which the template does not mention.
        int zeilen;         // rows in the section afterwards
        QString deutschArt; // course kind of the German row afterwards ("" when gone)
    };
    const QList<Fall> faelle{{false, false, 2, QStringLiteral("GK")},
                             {true, false, 3, QStringLiteral("GK")},
                             {false, true, 1, QString()},
                             {true, true, 1, QString()}};
    const QStringList tafel{QStringLiteral("%1;GK;4;-;1").arg(deutsch),
                            QStringLiteral("%1;GK;3;-;2").arg(mathe)};
    int nr = 0;
    for (const Fall &f : faelle) {
        const int s = schueler(QStringLiteral("Tafel%1").arg(++nr), t232);
        const int k = kurs(t232, QStringLiteral("D%1").arg(nr), QStringLiteral("K"), deutsch);
        // Starts with PUK so that the change to the template's GK can be seen in the two cases
        // that do not delete.
        const int d = zeile(abschnitt[s][t232], deutsch, {{"Kursart", "PUK"}, {"Kurs_ID", k}});
        zeile(abschnitt[s][t232], englisch);
        // Membership and partial grade depend on the deutsch row and must go when it is deleted,
        // since they would otherwise refer to a row that no longer exists.
        fx().insert(QStringLiteral("Kurs_Schueler"), {"Kurs_ID", "Schueler_ID"}, {k, s});
        fx().insert(QStringLiteral("SchuelerEinzelleistungen"), {"Art_ID", "Leistung_ID"}, {1, d});
        TGruppenLauf lauf(conn());
        auto a = aufruf(lauf, {s}, {s}, t232);
        const auto e = groups::StundentafelAnwenden(a, tafel, f.ueberschreiben, f.loeschen);
        EXPECT_TRUE(e.fehler.isEmpty()) << nr;
        EXPECT_EQ(zeilenIn(abschnitt[s][t232]), f.zeilen) << nr;
        EXPECT_EQ(wert(QStringLiteral(
                           "select Kursart from SchuelerLeistungsdaten where Abschnitt_ID=? and Fach_ID=?"),
                       {abschnitt[s][t232], deutsch})
                      .toString(),
                  f.deutschArt)
            << nr;
        if (f.loeschen) {
            EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurs_Schueler where Schueler_ID=?"), {s}),
                      0)
                << nr;
            EXPECT_EQ(
                anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen where Leistung_ID=?"),
                       {d}),
                0)
                << nr;
        }
    }
    // without a main section: listed; without the right: skipped and named
    const int ohne = fx().schueler(QStringLiteral("Ohne"), t232, QStringLiteral("6a"), 0);
    const int fremd = schueler(QStringLiteral("Fremd"), t232);
    TGruppenLauf lauf(conn());
    // One student is permitted but has no section, the other has a section but no permission, so
    // the two reasons for being left out can be told apart in the findings.
    auto a = TGruppenAufruf{lauf, {ohne, fremd}, {}, {ohne}, t232, {}};
    groups::StundentafelAnwenden(a, tafel, true, false);
    EXPECT_EQ(lauf.befunde(), (QStringList{QStringLiteral("Fremd, Test: übersprungen (keine Berechtigung)"),
                                           QStringLiteral("Ohne, Test")}));
    EXPECT_EQ(lauf.befundTitel(), QStringLiteral("Fehlende Lernabschnitte 2023/2 bei folgenden Schülern"));
    // Overwrite is on, so the template's subjects would have been inserted if the permission had
    // been ignored.
    EXPECT_EQ(zeilenIn(abschnitt[fremd][t232]), 0);
}

TEST_P(FaecherPruefungenTest, PartialGradeKindsAreAddedOnceForPermittedStudents)
{
    const int s = schueler(QStringLiteral("Teil"), t232);
    const int fremd = schueler(QStringLiteral("Fremd"), t232);
    const int d = zeile(abschnitt[s][t232], deutsch, {{"AufZeugnis", "+"}});
    zeile(abschnitt[s][t232], mathe, {{"AufZeugnis", "-"}});
    zeile(abschnitt[fremd][t232], deutsch, {{"AufZeugnis", "+"}});
    // The second pass meets the entries of the first and must not add them again.
    for (int lauf2 = 0; lauf2 < 2; ++lauf2) {
        TGruppenLauf lauf(conn());
        auto a = TGruppenAufruf{lauf, {s, fremd}, {}, {s}, t232, {}};
        // The list of kinds is given as text. The part "x" is not a number and is dropped, which
        // leaves 4 and 7.
        groups::TeilleistungenEintragen(a, QStringLiteral("4, x,7"));
    }
    // One eligible row times two kinds gives 2. The mathe row is excluded by its "-" in AufZeugnis
    // and the other student's row by the missing permission.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 2);
    EXPECT_EQ(anzahl(QStringLiteral(
                         "select count(*) from SchuelerEinzelleistungen where Leistung_ID=? and Art_ID in "
                         "(4, 7)"),
                     {d}),
              2);
}

TEST_P(FaecherPruefungenTest, RemarkRowsOnlyForSectionsOfTheTerm)
{
    // One student has a section in the requested term, the other only in the term before.
    const int s = schueler(QStringLiteral("Bem"), t232);
    const int ohne = schueler(QStringLiteral("Frueher"), t231);
    TGruppenLauf lauf(conn());
    QStringList ids;
    groups::PSFachBemAnlegen(lauf, {s, ohne}, t232, &ids);
    // The second call leaves out the optional ID list and must find the remark row already there;
    // the count below stays at 1.
    groups::PSFachBemAnlegen(lauf, {s, ohne}, t232);
    // The list holds section IDs as text, not student IDs, and ends in "-1".
    EXPECT_EQ(ids, (QStringList{QString::number(abschnitt[s][t232]), QStringLiteral("-1")}));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLD_PSFachBem")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLD_PSFachBem where Abschnitt_ID=?"),
                     {abschnitt[s][t232]}),
              1);
}

TEST_P(FaecherPruefungenTest, MembershipsGoOnlyForTheRowsStudent)
{
    // Both students share the course, so deleting by course alone would also remove the membership
    // that has to stay.
    const int k = kurs(t232, QStringLiteral("D-GK"), QStringLiteral("K"), deutsch);
    const int a = schueler(QStringLiteral("Eins"), t232);
    const int b = schueler(QStringLiteral("Zwei"), t232);
    const int za = zeile(abschnitt[a][t232], deutsch, {{"Kurs_ID", k}});
    zeile(abschnitt[b][t232], deutsch, {{"Kurs_ID", k}});
    for (int s : {a, b})
        fx().insert(QStringLiteral("Kurs_Schueler"), {"Kurs_ID", "Schueler_ID"}, {k, s});
    // The IDs are passed as comma-separated text, with an entry that is not a number added on
    // purpose. It must neither make the call fail nor widen what is deleted.
    EXPECT_TRUE(
        groups::KursSchuelerLoeschenMitLeistungsIDs(conn(), QString::number(za) + QStringLiteral(",x")));
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurs_Schueler where Schueler_ID=?"), {a}), 0);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurs_Schueler where Schueler_ID=?"), {b}), 1);
}

// A second section in the term (a change within the term, stored first) neither makes the
// deletion fail nor takes the memberships of its own rows, which stay.
TEST_P(FaecherPruefungenTest, MembershipsOfAStudentWithTwoSectionsInTheTerm)
{
    const int s = fx().schueler(QStringLiteral("Wechsel"), t232, QStringLiteral("6a"), 0);
    // Created before the main section and therefore with the lower ID, so simply taking the
    // student's first section in the term would pick the wrong one.
    const int zweiter = section(s, t232, QStringLiteral("06"), 0, 1);
    const int haupt = section(s, t232);
    const int kh = kurs(t232, QStringLiteral("Haupt"), QStringLiteral("K"), deutsch);
    const int kz = kurs(t232, QStringLiteral("Zweit"), QStringLiteral("K"), mathe);
    zeile(haupt, deutsch, {{"Kurs_ID", kh}});
    zeile(zweiter, mathe, {{"Kurs_ID", kz}});
    for (int k : {kh, kz})
        fx().insert(QStringLiteral("Kurs_Schueler"), {"Kurs_ID", "Schueler_ID"}, {k, s});
    // Only student and term are given; the function has to find the main section itself. The
    // membership of course kh goes, that of kz stays because its row belongs to the other section.
    ASSERT_TRUE(groups::KursSchuelerLoeschenMitSchuelerID(conn(), s, t232))
        << conn().lastErrorText().toStdString();
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurs_Schueler where Kurs_ID=?"), {kh}), 0);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from Kurs_Schueler where Kurs_ID=?"), {kz}), 1);
}

// A refused insert takes back that student's other changes; the others are written and the
// closing list names him with the database's message.
TEST_P(FaecherPruefungenTest, RefusedInsertRollsBackOnlyThatStudent)
{
    // The refused student is in the middle, so the result for the third also shows that the run
    // goes on after the failure.
    const int a = schueler(QStringLiteral("Erster"), t232);
    const int b = schueler(QStringLiteral("Verweigert"), t232);
    const int c = schueler(QStringLiteral("Dritter"), t232);
    QMap<int, int> deutschZeile;
    // All rows start with 1 hour while the template says 4. This makes it visible whether an
    // update was kept or taken back.
    for (int s : {a, b, c})
        deutschZeile[s] = zeile(abschnitt[s][t232], deutsch, {{"Wochenstunden", 1}});
    // Both versions refuse an insert into one section with the same message, in the language of
    // the respective database. In SQLite raise(abort) undoes just the failing statement and leaves
    // the transaction open, so the earlier update has to be rolled back by the operation itself.
    const QString trigger =
        isMariaDb()
            ? QStringLiteral(
                  "create trigger gruppe_verweigert before insert on SchuelerLeistungsdaten for each "
                  "row begin if new.Abschnitt_ID=%1 then signal sqlstate '45000' set "
                  "message_text='verweigert'; end if; end")
            : QStringLiteral("create trigger gruppe_verweigert before insert on SchuelerLeistungsdaten when "
                             "new.Abschnitt_ID=%1 begin select raise(abort, 'verweigert'); end");
    // Must come after the deutsch rows have been inserted, since the trigger would refuse that
    // student's row as well.
    ASSERT_TRUE(conn().execute(trigger.arg(abschnitt[b][t232]))) << conn().lastErrorText().toStdString();
    TGruppenLauf lauf(conn());
    auto auf = aufruf(lauf, {a, b, c}, {a, b, c}, t232);
    const auto e = groups::StundentafelAnwenden(
        auf, {QStringLiteral("%1;GK;4;-;1").arg(deutsch), QStringLiteral("%1;GK;3;-;2").arg(mathe)}, true,
        false);
    // Dropped before the results are checked: an ASSERT that fails leaves the test at once, and
    // the trigger would then remain in the database.
    ASSERT_TRUE(conn().execute(QStringLiteral("drop trigger gruppe_verweigert")));
    EXPECT_EQ(e.bearbeitet, 2);
    ASSERT_EQ(e.fehler.size(), 1);
    EXPECT_EQ(e.fehler.at(0).schuelerId, b);
    EXPECT_TRUE(e.fehler.at(0).meldung.contains(QStringLiteral("verweigert")))
        << e.fehler.at(0).meldung.toStdString();
    for (int s : {a, b, c}) {
        // The refused student keeps his single row with 1 hour; the other two have deutsch with 4
        // hours plus the new mathe row.
        EXPECT_EQ(zeilenIn(abschnitt[s][t232]), s == b ? 1 : 2) << s;
        EXPECT_EQ(wert(QStringLiteral("select Wochenstunden from SchuelerLeistungsdaten where ID=?"),
                       {deutschZeile[s]})
                      .toInt(),
                  s == b ? 1 : 4)
            << s;
    }
}

// Both databases matter here, as the rollback and the error text come from the database itself.
INSTANTIATE_TEST_SUITE_P(Datenbanken, FaecherPruefungenTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
