/*
 * Checks how one course is assigned to a group of students, against a real database and without
 * showing a window. The two saving tests take the same path: KursWaehlen picks the course,
 * SchuelerHolen fetches the rows, AlleAktivieren ticks them, Speichern writes, and zeilenVon reads
 * the table back. The other two stop before saving and look at the course list and at the ticks in
 * the grid of TFrm_GruppenKurse. The school, its terms, subjects and teachers come from the base
 * fixture.
 */
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "groups/grids/einzelkurs.h"
#include "groups/grids/frmgruppenkurse.h"
#include "groups/tests/gridtestsupport.h"
#include "groups/tests/gruppenschule.h"

namespace {

using groups::TEinzelkursZuweisung;
using groups::TKursListenModus;

// Adds two individual course kinds to the base school, both with the general kind GK, so a
// course's general kind and a row's individual kind stay distinct in these tests.
class EinzelkursTest : public gruppentest::GruppenSchule
{
protected:
    void SetUp() override
    {
        // The base must run first because the inserts below use its database. A skip or fatal
        // failure in there leaves only the base's own SetUp, so the state has to be checked again
        // before going on.
        GruppenSchule::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fx().insert(QStringLiteral("EigeneSchule_Kursart"), {"Kursart", "KursartAllg", "InternBez"},
                    {"GKS", "GK", "GK schriftlich"});
        fx().insert(QStringLiteral("EigeneSchule_Kursart"), {"Kursart", "KursartAllg", "InternBez"},
                    {"GKM", "GK", "GK mündlich"});
    }
    // Returns the rows of one section as Fach_ID, Kurs_ID, Kursart, Fachlehrer_ID and
    // Wochenstunden, at indexes 0 to 4, which the tests use directly. Sorting by ID puts a row
    // added by saving after the one it started from.
    QList<QVariantList> zeilenVon(int abschnittId)
    {
        db::ResultSet rs;
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_TRUE(conn().select(
            QStringLiteral("select Fach_ID, Kurs_ID, Kursart, Fachlehrer_ID, Wochenstunden from "
                           "SchuelerLeistungsdaten where Abschnitt_ID=? order by ID"),
            rs, {abschnittId}));
        return rs.rows;
    }
};

// Without a row of the subject and kind: nothing; another course in that row: a further row;
// this course already: the row itself.
TEST_P(EinzelkursTest, SaveRules)
{
    const int ohne = schueler(QStringLiteral("Ohne"), t232);
    const int andere = schueler(QStringLiteral("Andere"), t232);
    const int gleich = schueler(QStringLiteral("Gleich"), t232);
    const int anderKurs = kurs(t232, QStringLiteral("D-GK2"), QStringLiteral("-"), deutsch);
    const int k = kurs(t232, QStringLiteral("D-GK1"), QStringLiteral("-"), deutsch, {{"Lehrer_ID", lehrerA}});
    // One row for each rule: the first has the subject but kind GKM, the second has GKS with
    // another course, the third has GKS and already course k.
    zeile(abschnitt[ohne][t232], deutsch, {{"Kursart", "GKM"}});
    zeile(abschnitt[andere][t232], deutsch, {{"Kursart", "GKS"}, {"Kurs_ID", anderKurs}});
    const int z = zeile(abschnitt[gleich][t232], deutsch, {{"Kursart", "GKS"}, {"Kurs_ID", k}});
    TEinzelkursZuweisung d(
        gridtest::Kontext(conn(), {ohne, andere, gleich}, {ohne, andere, gleich}, t232, sfGY));
    ASSERT_TRUE(d.KursWaehlen(k));
    EXPECT_TRUE(d.KursartInd.isEmpty()); // "GK" is no school course kind here
    // Set by hand after KursWaehlen, which left it empty. From here GKS decides which rows match,
    // so the GKM row of the first student doesn't count.
    d.KursartInd = QStringLiteral("GKS");
    ASSERT_TRUE(d.SchuelerHolen(t232, false, false));
    ASSERT_EQ(d.Zeilen().size(), 3);
    d.AlleAktivieren(true);
    groups::TGruppenLauf lauf(conn());
    // The selection alone is filled here; the two lists after it stay empty, and the ticked rows
    // are still saved.
    groups::TGruppenAufruf aufruf{lauf, {ohne, andere, gleich}, {}, {}, t232, {}};
    const groups::TLaufErgebnis e = d.Speichern(aufruf);
    EXPECT_TRUE(e.fehler.isEmpty());
    EXPECT_EQ(zeilenVon(abschnitt[ohne][t232]).size(), 1);
    EXPECT_TRUE(zeilenVon(abschnitt[ohne][t232]).first().at(1).isNull());
    const QList<QVariantList> a = zeilenVon(abschnitt[andere][t232]);
    // Fatal, because the checks below index the second row. Row 0 keeps its old course, and row 1
    // is the added one with the course, kind and teacher of the assignment.
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a.at(0).at(1).toInt(), anderKurs);
    EXPECT_EQ(a.at(1).at(1).toInt(), k);
    EXPECT_EQ(a.at(1).at(2).toString(), QStringLiteral("GKS"));
    EXPECT_EQ(a.at(1).at(3).toInt(), lehrerA);
    EXPECT_EQ(a.at(1).at(4).toInt(), 3);
    const QList<QVariantList> g = zeilenVon(abschnitt[gleich][t232]);
    ASSERT_EQ(g.size(), 1);
    // Read by the row's own ID to show that the existing row was updated in place and not replaced
    // by a new one.
    EXPECT_EQ(
        wert(QStringLiteral("select Fachlehrer_ID from SchuelerLeistungsdaten where ID=?"), {z}).toInt(),
        lehrerA);
}

// Without an individual kind the rows without kind are matched (NULL or empty); as the dialog
// does it, a matched row without this course gets a further row with it.
TEST_P(EinzelkursTest, WithoutIndividualKindRowsWithoutKind)
{
    const int s = schueler(QStringLiteral("Leer"), t232);
    const int k = kurs(t232, QStringLiteral("M-1"), QStringLiteral("-"), mathe);
    // PUK belongs to no kind inserted in SetUp, and it must be stored before KursWaehlen reads the
    // course. The added row is later expected to carry PUK as its Kursart, which shows that the
    // course's general kind steps in when no individual kind is set.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Kurse set KursartAllg=? where ID=?"),
                               {QStringLiteral("PUK"), k}));
    const int z = zeile(abschnitt[s][t232], mathe);
    const int fremd = schueler(QStringLiteral("Kursart"), t232);
    zeile(abschnitt[fremd][t232], mathe, {{"Kursart", "GKS"}});
    TEinzelkursZuweisung d(gridtest::Kontext(conn(), {s, fremd}, {s, fremd}, t232, sfGY));
    ASSERT_TRUE(d.KursWaehlen(k));
    ASSERT_TRUE(d.SchuelerHolen(t232, true, true));
    ASSERT_EQ(d.Zeilen().size(), 2);
    d.AlleAktivieren(true);
    groups::TGruppenLauf lauf(conn());
    groups::TGruppenAufruf aufruf{lauf, {s, fremd}, {}, {}, t232, {}};
    d.Speichern(aufruf);
    // The matched row itself keeps its empty Kurs_ID; the course goes into the second row checked
    // below.
    EXPECT_TRUE(wert(QStringLiteral("select Kurs_ID from SchuelerLeistungsdaten where ID=?"), {z}).isNull());
    const QList<QVariantList> zeilen = zeilenVon(abschnitt[s][t232]);
    ASSERT_EQ(zeilen.size(), 2);
    EXPECT_EQ(zeilen.at(1).at(1).toInt(), k);
    EXPECT_EQ(zeilen.at(1).at(2).toString(), QStringLiteral("PUK"));
    EXPECT_EQ(zeilenVon(abschnitt[fremd][t232]).size(), 1); // its row has a kind
}

// Grade-level lists: the selection's one grade level (and courses without), Ctrl those without, Shift all.
TEST_P(EinzelkursTest, CourseListByModifier)
{
    // The three courses cover three ways to store grade levels: a single Jahrgang_ID, a list in
    // Jahrgaenge, and -1 in that list, which counts as having none.
    const int sechs =
        kurs(t232, QStringLiteral("Sechs"), QStringLiteral("-"), deutsch, {{"Jahrgang_ID", jg.value("06")}});
    const int sieben = kurs(t232, QStringLiteral("Sieben"), QStringLiteral("-"), deutsch,
                            {{"Jahrgaenge", QString::number(jg.value("07"))}});
    const int ohne = kurs(t232, QStringLiteral("Ohne"), QStringLiteral("-"), deutsch, {{"Jahrgaenge", "-1"}});
    groups::TGruppenKontext k = gridtest::Kontext(conn(), {}, {}, t232, sfGY);
    // No students are selected, so the selection's grade level is put into the context directly,
    // and before the object is built from it.
    k.eigenschaften.Jahrgang_IDs = {QString::number(jg.value("06"))};
    TEinzelkursZuweisung d(k);
    // Sorts the IDs because QList compares element by element and the order of the course list
    // isn't the point here. The expected lists are sorted for the same reason.
    auto ids = [&](TKursListenModus m) {
        QList<int> r;
        for (const groups::TEinzelkurs &x : d.Kursliste(t232, m))
            r << x.ID;
        std::sort(r.begin(), r.end());
        return r;
    };
    QList<int> alle{sechs, sieben, ohne};
    std::sort(alle.begin(), alle.end());
    QList<int> jahrgang{sechs, ohne};
    std::sort(jahrgang.begin(), jahrgang.end());
    EXPECT_EQ(ids(TKursListenModus::Jahrgang), jahrgang);
    EXPECT_EQ(ids(TKursListenModus::OhneJahrgang), QList<int>{ohne});
    EXPECT_EQ(ids(TKursListenModus::Alle), alle);
}

// "Komplement" on two of five ticked rows leaves the other three ticked; refused students are not shown.
TEST_P(EinzelkursTest, ComplementAndRefusedRows)
{
    QList<qint64> ids;
    for (int i = 0; i < 6; ++i)
        ids << schueler(QStringLiteral("S%1").arg(i), t232);
    // Drops the sixth student, so six are selected but five are permitted, and the grid must show
    // five rows.
    const QList<qint64> erlaubt = ids.mid(0, 5);
    groups::TFrm_GruppenKurse dlg(gridtest::Kontext(conn(), ids, erlaubt, t232, sfGY));
    dlg.btnGetItClick();
    // Fatal, because item() returns null for a row that doesn't exist and the lines below use the
    // result at once. Column 3 holds the tick.
    ASSERT_EQ(dlg.grdKurse->rowCount(), 5);
    dlg.grdKurse->item(1, 3)->setCheckState(Qt::Checked);
    dlg.grdKurse->item(3, 3)->setCheckState(Qt::Checked);
    // click() goes through the button's signal, so this also checks that the button is connected.
    // Ticks on 1 and 3 become ticks on 0, 2 and 4.
    dlg.btnKomplement->click();
    QList<int> an;
    for (int i = 0; i < 5; ++i)
        if (dlg.grdKurse->item(i, 3)->checkState() == Qt::Checked)
            an << i;
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(an, (QList<int>{0, 2, 4}));
}

// Runs each TEST_P above once for SQLite and once for MariaDB, so the SQL behind them has to work
// on both.
INSTANTIATE_TEST_SUITE_P(Datenbanken, EinzelkursTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
