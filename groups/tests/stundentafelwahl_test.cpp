/*
 * Checks how the templates offered for a group are narrowed down and which subjects the chooser
 * hands back. The filter function turns school form, classes, branches and grades into an SQL
 * condition with bound values, and the dialog tests show the same rule at work on stored
 * templates. The dialog's answer is its result together with DatenListe, which has one text per
 * subject. SetUp empties both template tables, so the number of rows in the tree is known.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "groups/grids/frmstundentafelwaehlen.h"
#include "groups/grids/stundentafelwahl.h"
#include "groups/tests/gridtestsupport.h"
#include "groups/tests/gruppenschule.h"

namespace {

using groups::StundentafelFilter;

// Class and branch become a condition only if there is just one of them: two classes drop
// Fachklasse_ID, two branches drop SGL, and with two of each nothing is left. Several grades are
// joined in one list instead. For sfBF a single class is not used, although it is for sfBK and
// sfSB.
TEST(StundentafelFilter, BySchoolForm)
{
    struct Fall
    {
        TSchulForm sf;
        QStringList klassen, sgl, jg;
        const char *bedingung;
        int werte;
    } faelle[] = {
        {sfBK, {"4"}, {"A01"}, {}, "S.Fachklasse_ID=? and S.SGL=?", 2},
        {sfBK, {"4", "5"}, {"A01"}, {}, "S.SGL=?", 1},
        {sfSB, {"4"}, {"A01", "C01"}, {}, "S.Fachklasse_ID=?", 1},
        {sfBK, {"4", "5"}, {"A01", "C01"}, {}, "", 0},
        {sfBF, {"4"}, {"B05"}, {}, "S.SGL=?", 1},
        {sfGY, {}, {}, {"3", "7"}, "S.Jahrgang_ID in (?,?)", 2},
        {sfGY, {}, {}, {"3 or 1=1"}, "", 0}, // only integers reach the statement
        {sfR, {}, {}, {}, "", 0},
    };
    for (const Fall &f : faelle) {
        const groups::TStdTafelFilter t = StundentafelFilter(f.sf, f.klassen, f.sgl, f.jg);
        EXPECT_EQ(t.bedingung, QString::fromUtf8(f.bedingung));
        // One value for each question mark: the grades 3 and 7 give "in (?,?)" and two values. A
        // grade that is no integer is dropped, and if none remains the whole condition goes with
        // it.
        EXPECT_EQ(t.werte.size(), f.werte);
        EXPECT_EQ(t.auswahlTitel, f.werte > 0);
    }
    EXPECT_EQ(StundentafelFilter(sfBF, {}, {}, {}).gliederungTitel, QStringLiteral("Lehrgang"));
    EXPECT_FALSE(StundentafelFilter(sfBK, {}, {}, {}).jahrgangZeigen);
}

class StundentafelWahlTest : public gruppentest::GruppenSchule
{
protected:
    // Branch and grade are variants so that a test can leave one of them null.
    int tafel(const QString &bez, const QVariant &sgl, const QVariant &jahrgang)
    {
        return fx().insert(QStringLiteral("Stundentafel"), {"Bezeichnung", "SGL", "Jahrgang_ID", "Sichtbar"},
                           {bez, sgl, jahrgang, "+"});
    }
    // The fixed PUK and "-" come back in DatenListe: 2 hours at position 1 give the subject's ID
    // followed by ;PUK;2;-;1.
    void fach(int tafelId, int fachId, int std, int sort)
    {
        fx().insert(
            QStringLiteral("Stundentafel_Faecher"),
            {"Stundentafel_ID", "Fach_ID", "KursartAllg", "WochenStd", "EpochenUnterricht", "Sortierung"},
            {tafelId, fachId, "PUK", std, "-", sort});
    }
    void SetUp() override
    {
        GruppenSchule::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The subjects go first, as they refer to their template by Stundentafel_ID.
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from Stundentafel_Faecher")));
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from Stundentafel")));
    }
};

// At a vocational college with two classes and one branch only that branch's templates are offered;
// with the panel closed all subjects of the current template are taken; unticking every subject of
// the open panel closes with Cancel; the two options exclude each other.
TEST_P(StundentafelWahlTest, ChooserAtAVocationalCollege)
{
    const int a01 = tafel(QStringLiteral("Tischler"), QStringLiteral("A01"), QVariant());
    tafel(QStringLiteral("Büro"), QStringLiteral("C01"), QVariant());
    fach(a01, deutsch, 2, 1);
    fach(a01, mathe, 3, 2);
    gridtest::Antworten antw;
    // The classes 4 and 5 need no rows of their own. Being two, they are not part of the filter,
    // which leaves A01 with Tischler and drops Büro.
    groups::TFrm_StundentafelWaehlen dlg(&conn(), sfBK, {"4", "5"}, {"A01"}, {},
                                         QStringLiteral("Verfügbare Stundentafeln für Gliederung A01"));
    // Called directly, so the tree is filled without the window being shown.
    dlg.FormShow();
    ASSERT_EQ(dlg.grdST->topLevelItemCount(), 1);
    EXPECT_EQ(dlg.grdST->topLevelItem(0)->text(3), QStringLiteral("Tischler"));
    EXPECT_EQ(dlg.gbTafeln->title(), QStringLiteral("Verfügbare Stundentafeln für Gliederung A01"));
    EXPECT_FALSE(dlg.grdST->isColumnHidden(2)); // the hours of the subjects
    EXPECT_TRUE(dlg.grdST->isColumnHidden(1) == false && dlg.grdST->isColumnHidden(0) == false);

    dlg.chbxFaecherLoeschen->setChecked(true);
    EXPECT_FALSE(dlg.chbxStdTafelAktualisieren->isChecked());
    dlg.chbxStdTafelAktualisieren->setChecked(true);
    EXPECT_FALSE(dlg.chbxFaecherLoeschen->isChecked());

    dlg.btnStdTafelOKClick();
    EXPECT_EQ(dlg.result(), ui::mrOk);
    EXPECT_EQ(dlg.DatenListe, (QStringList{QStringLiteral("%1;PUK;2;-;1").arg(deutsch),
                                           QStringLiteral("%1;PUK;3;-;2").arg(mathe)}));
    EXPECT_TRUE(dlg.UeberSchreiben);

    QTreeWidgetItem *t = dlg.grdST->topLevelItem(0);
    // Expanding the template changes what OK does: from here on the ticks in column 3 decide, so
    // unticking the first subject leaves just the one with 3 hours.
    t->setExpanded(true);
    ASSERT_EQ(t->childCount(), 2);
    t->child(0)->setCheckState(3, Qt::Unchecked);
    dlg.btnStdTafelOKClick();
    EXPECT_EQ(dlg.DatenListe, QStringList{QStringLiteral("%1;PUK;3;-;2").arg(mathe)});
    // The same dialog is used on, so the empty list also shows that each click builds DatenListe
    // anew. The result turns from mrOk to mrCancel, so the caller does not take an empty list for
    // a choice.
    t->child(1)->setCheckState(3, Qt::Unchecked);
    dlg.btnStdTafelOKClick();
    EXPECT_TRUE(dlg.DatenListe.isEmpty());
    EXPECT_EQ(dlg.result(), ui::mrCancel);
}

// Nothing fits: the question; Yes shows all templates, No none.
TEST_P(StundentafelWahlTest, NothingFoundAsksForAll)
{
    // The only template belongs to grade 06 while the dialog is given Q1, so the filter finds
    // nothing. After Yes this one template is shown all the same.
    tafel(QStringLiteral("Sechs"), QVariant(), jg.value("06"));
    for (int antwort : {int(ui::mrNo), int(ui::mrYes)}) {
        // Creating this object is enough to catch the question. The answer has to be set before
        // FormShow, which is where the question is asked, and a new object for each pass starts
        // with no texts.
        gridtest::Antworten antw;
        antw.sonst = antwort;
        groups::TFrm_StundentafelWaehlen dlg(&conn(), sfGY, {}, {}, {QString::number(jg.value("Q1"))},
                                             QString());
        dlg.FormShow();
        EXPECT_EQ(antw.texte, QStringList{QStringLiteral("Nichts gefunden\nAlle Stundentafeln zeigen?")});
        EXPECT_EQ(dlg.grdST->topLevelItemCount(), antwort == ui::mrYes ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, StundentafelWahlTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
