/*
 * Operates the dialog that takes over subject data from an earlier term, without ever showing it:
 * the tests set its check boxes and source term, call btnOKClick directly and then read the target
 * rows. The source is t231 and the target t232. The fixture provides the section of the target
 * term, so each test adds the source section itself. Message boxes are answered by a
 * gridtest::Antworten object, which also records their texts and has to be attached to the context
 * before the dialog is built from it.
 */
#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "groups/grids/auswahllisten.h"
#include "groups/grids/frmgruppenfaecherholen.h"
#include "groups/tests/gridtestsupport.h"
#include "groups/tests/gruppenschule.h"

namespace {

// Adds nothing to the base; it gives these tests a suite name of their own, to which the backends
// are attached at the end.
class FaecherHolenTest : public gruppentest::GruppenSchule
{
};

// The source term equal to the current one, and nothing chosen, are refused; with only the
// warnings chosen no rows are copied, and the warnings land on the rows of the same subject and
// kind (no kind: the rows without kind).
TEST_P(FaecherHolenTest, WarningsOnlyAndRefusals)
{
    const int s = schueler(QStringLiteral("Mahnung"), t232);
    // schueler() has only registered the section of t232; the source section must exist before
    // rows can be put into it.
    abschnitt[s][t231] = section(s, t231);
    zeile(abschnitt[s][t231], deutsch,
          {{"Warnung", "+"}, {"Kursart", "GKS"}, {"Warndatum", QDate(2024, 1, 10)}});
    zeile(abschnitt[s][t231], mathe, {{"Warnung", "+"}});
    // A source row without a warning: the target must not gain one merely because the subject
    // matches.
    zeile(abschnitt[s][t231], englisch, {{"Warnung", "-"}});
    // Two German rows in the target differ only in kind. The source warning has kind GKS, so a
    // match by subject alone would wrongly reach the GKM row too.
    const int dGks = zeile(abschnitt[s][t232], deutsch, {{"Kursart", "GKS"}, {"Warnung", "-"}});
    const int dGkm = zeile(abschnitt[s][t232], deutsch, {{"Kursart", "GKM"}, {"Warnung", "-"}});
    const int m = zeile(abschnitt[s][t232], mathe, {{"Warnung", "-"}});
    const int e = zeile(abschnitt[s][t232], englisch, {{"Warnung", "-"}});
    gridtest::Antworten antw;
    // The answer to every message box, so that no call waits for a user.
    antw.sonst = ui::mrOk;
    groups::TGruppenKontext k = gridtest::Kontext(conn(), {s}, {s}, t232, sfGY);
    antw.anbinden(k);
    groups::TFrm_GruppenFaecherHolen dlg(k, t231);
    // isHidden() reports an explicit hide. isVisible() would be false for every widget here,
    // because the dialog is never shown.
    EXPECT_TRUE(dlg.cbxKursartNichtUebernehmen->isHidden()); // Gymnasium
    // First refusal: source and target are both t232.
    ASSERT_TRUE(groups::listen::Waehle(dlg.ledSchuljahrAlt, t232));
    dlg.btnOKClick();
    // Second refusal: the term is valid again, so the only obstacle left is that nothing is
    // selected.
    ASSERT_TRUE(groups::listen::Waehle(dlg.ledSchuljahrAlt, t231));
    dlg.chbxFaecherKopieren->setChecked(false);
    dlg.chbxKurseKopieren->setChecked(false);
    dlg.btnOKClick();
    // The exact list shows that each click gave one message, in this order, and that the first
    // refusal ended the click before the second check.
    EXPECT_EQ(antw.texte,
              (QStringList{QStringLiteral("Der zu übernehmende Abschnitt ist identisch mit dem derzeit "
                                          "für die Schule eingestellten"),
                           QStringLiteral("Es gibt nichts zu übernehmen")}));
    dlg.chbxNurMahnungen->setChecked(true);
    dlg.btnOKClick();
    // Two German rows, mathematics and English were there before; a copied subject would raise the
    // count above 4.
    EXPECT_EQ(zeilenIn(abschnitt[s][t232]), 4);
    auto warnung = [&](int id) {
        return wert(QStringLiteral("select Warnung from SchuelerLeistungsdaten where ID=?"), {id}).toString();
    };
    EXPECT_EQ(warnung(dGks), QStringLiteral("+"));
    EXPECT_EQ(warnung(dGkm), QStringLiteral("-"));
    // Neither the source nor the target row has a kind, and this counts as a match.
    EXPECT_EQ(warnung(m), QStringLiteral("+"));
    EXPECT_EQ(warnung(e), QStringLiteral("-"));
    // The date travels with the warning: the target row had none before.
    EXPECT_EQ(
        wert(QStringLiteral("select Warndatum from SchuelerLeistungsdaten where ID=?"), {dGks}).toDate(),
        QDate(2024, 1, 10));
}

// Warnings go only to students the subject copy would serve: active or external, and in the
// target term now.
TEST_P(FaecherHolenTest, WarningsOnlyForStudentsInTheTargetTerm)
{
    // One student state and the warning expected on the target row, which starts with -. The third
    // case fails on the status alone, the fourth on the term alone.
    struct Fall
    {
        int status, sja;
        const char *warnung;
    } faelle[] = {{2, t232, "+"}, {6, t232, "+"}, {8, t232, "-"}, {2, t231, "-"}};
    for (const Fall &f : faelle) {
        // A new student for every case, so a warning set in one pass cannot leak into the next.
        const int s = schueler(QStringLiteral("Fall"), t232);
        abschnitt[s][t231] = section(s, t231);
        // Changed only after both sections exist. In the last case the student therefore still has
        // a section and a row in the target term, but is currently in t231.
        ASSERT_TRUE(conn().execute(QStringLiteral("update Schueler set Status=?, Schuljahresabschnitts_ID=? where ID=?"),
                                   {f.status, f.sja, s}));
        zeile(abschnitt[s][t231], mathe, {{"Warnung", "+"}});
        const int m = zeile(abschnitt[s][t232], mathe, {{"Warnung", "-"}});
        groups::TGruppenKontext k = gridtest::Kontext(conn(), {s}, {s}, t232, sfGY);
        gridtest::Antworten antw;
        antw.sonst = ui::mrOk;
        antw.anbinden(k);
        // No source term is chosen in the list here; the t231 given to the constructor is what the
        // dialog uses.
        groups::TFrm_GruppenFaecherHolen dlg(k, t231);
        dlg.chbxFaecherKopieren->setChecked(false);
        dlg.chbxKurseKopieren->setChecked(false);
        dlg.chbxNurMahnungen->setChecked(true);
        dlg.btnOKClick();
        EXPECT_EQ(wert(QStringLiteral("select Warnung from SchuelerLeistungsdaten where ID=?"), {m}).toString(),
                  QString::fromLatin1(f.warnung))
            << "status " << f.status << ", term " << f.sja;
    }
}

// At a comprehensive school the earlier section's assignments set the course kinds of the target
// rows of their subjects: with "Kursangaben nicht übernehmen ..." the course and teachers go too.
// A target row without course kind, and an assignment without kind, change nothing.
TEST_P(FaecherHolenTest, AssignmentsSetCourseKindsAtComprehensiveSchools)
{
    // Both settings of the check box run on fresh data, with the same three assignments each time.
    for (const bool kursangabenLoeschen : {true, false}) {
        const int s = schueler(QStringLiteral("Zuweisung"), t232);
        abschnitt[s][t231] = section(s, t231);
        const int kursId = kurs(t232, QStringLiteral("D-G1"), QStringLiteral("+"), deutsch);
        // The only row where target and assignment both have a kind, so the only one that may
        // change, from G to E.
        const int d = zeile(abschnitt[s][t232], deutsch,
                            {{"Kursart", "G"}, {"Kurs_ID", kursId}, {"Fachlehrer_ID", lehrerA}});
        const int m = zeile(abschnitt[s][t232], mathe, {{"Fachlehrer_ID", lehrerA}});
        const int e = zeile(abschnitt[s][t232], englisch, {{"Kursart", "G"}});
        fx().insert(QStringLiteral("SchuelerZuweisungen"), {"Abschnitt_ID", "Fach_ID", "Kursart"},
                    {abschnitt[s][t231], deutsch, "E"});
        fx().insert(QStringLiteral("SchuelerZuweisungen"), {"Abschnitt_ID", "Fach_ID", "Kursart"},
                    {abschnitt[s][t231], mathe, "E"});
        // An assignment with NULL as kind; it must not erase the G of the target row.
        fx().insert(QStringLiteral("SchuelerZuweisungen"), {"Abschnitt_ID", "Fach_ID", "Kursart"},
                    {abschnitt[s][t231], englisch, QVariant()});
        gridtest::Antworten antw;
        antw.sonst = ui::mrOk;
        groups::TGruppenKontext k = gridtest::Kontext(conn(), {s}, {s}, t232, sfGE);
        antw.anbinden(k);
        groups::TFrm_GruppenFaecherHolen dlg(k, t231);
        EXPECT_FALSE(dlg.cbxKursartNichtUebernehmen->isHidden());
        ASSERT_TRUE(groups::listen::Waehle(dlg.ledSchuljahrAlt, t231));
        dlg.chbxFaecherKopieren->setChecked(false);
        dlg.chbxKurseKopieren->setChecked(false);
        // Needed although no row has a warning: with all three boxes off the dialog would refuse,
        // and the assignments would never be applied.
        dlg.chbxNurMahnungen->setChecked(true);
        dlg.cbxKursartNichtUebernehmen->setChecked(kursangabenLoeschen);
        dlg.btnOKClick();
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a lambda
        // that returns one. If no row is found, value(0) gives an empty list, which the size check
        // below catches.
        const auto spalten = [&](int id) {
            db::ResultSet rs;
            EXPECT_TRUE(conn().select(QStringLiteral("select Kursart, Kurs_ID, Fachlehrer_ID from "
                                                     "SchuelerLeistungsdaten where ID=?"),
                                      rs, {id}));
            return rs.rows.value(0);
        };
        const QVariantList dz = spalten(d);
        ASSERT_EQ(dz.size(), 3);
        EXPECT_EQ(dz.at(0).toString(), QStringLiteral("E"));
        // True expects NULL and false expects the stored value, so one comparison serves both
        // passes.
        EXPECT_EQ(dz.at(1).isNull(), kursangabenLoeschen);
        EXPECT_EQ(dz.at(2).isNull(), kursangabenLoeschen);
        if (!kursangabenLoeschen)
            EXPECT_EQ(dz.at(1).toInt(), kursId);
        EXPECT_TRUE(spalten(m).at(0).isNull());
        // The teacher stays in both passes: a row whose kind is not replaced does not lose its
        // course data either.
        EXPECT_EQ(spalten(m).at(2).toInt(), lehrerA);
        EXPECT_EQ(spalten(e).at(0).toString(), QStringLiteral("G"));
    }
}

// Runs the three tests above on both backends.
INSTANTIATE_TEST_SUITE_P(Datenbanken, FaecherHolenTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
