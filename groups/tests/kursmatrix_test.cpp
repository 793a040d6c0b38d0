/*
 * Tests the matrix of students and courses, in which a cell holds the kind of course a student
 * takes, and the window built on it. Each test creates students, courses and existing rows, builds
 * the matrix with TabelleAufbauen and then sets or toggles cells. These marks stay in memory until
 * ZuweisungenSpeichern turns them into rows of SchuelerLeistungsdaten, all of them or none. The
 * courses must be complete before the matrix is built, and a later look at the database needs a
 * new matrix. The window adds header rows and leading columns, so its cell positions differ from
 * those of the matrix.
 */
#include <QTableView>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "groups/grids/frmkursezuweisentab.h"
#include "groups/grids/kursmatrix.h"
#include "groups/tests/gridtestsupport.h"
#include "groups/tests/gruppenschule.h"
#include "groups/tests/gruppentrigger.h"

namespace {

using groups::TFachVorhanden;
using groups::TKursMatrix;

// Adds a small catalogue of course kinds to the base school and wraps building, searching, reading
// and saving for the tests.
class KursMatrixTest : public gruppentest::GruppenSchule
{
protected:
    void SetUp() override
    {
        GruppenSchule::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        int sort = 0;
        // Each entry is code, general kind and internal name. Cells show the internal name while
        // the database stores the code, which "E" and "G" make visible because theirs differ. "LK"
        // and "PUK" have one kind each, "GK" and "DK" two, and this decides whether the chooser is
        // needed.
        for (const auto &[code, allg, intern] :
             std::initializer_list<std::tuple<const char *, const char *, const char *>>{
                 {"LK1", "LK", "LK1"},
                 {"AB4", "GK", "AB4"},
                 {"GKM", "GK", "GKM"},
                 {"E", "DK", "Erweiterung"},
                 {"G", "DK", "Grundkurs DK"},
                 {"PUK", "PUK", "PUK"}})
            fx().insert(QStringLiteral("EigeneSchule_Kursart"),
                        {"Kursart", "KursartAllg", "InternBez", "Sortierung"}, {code, allg, intern, ++sort});
    }
    // The first list holds the selected students, the second those the user may edit; a student in
    // the first list only gets no row.
    TKursMatrix matrix(const QList<qint64> &auswahl, const QList<qint64> &ld)
    {
        return TKursMatrix(gridtest::Kontext(conn(), auswahl, ld, t232, sfGY));
    }
    // Tests look the column up by course ID because the order of the columns is up to the matrix.
    // Returns -1 if the course has no column.
    int spalte(const TKursMatrix &m, int kursId)
    {
        for (int i = 0; i < m.Kurse().size(); ++i)
            if (m.Kurse().at(i).ID == kursId)
                return i;
        return -1;
    }
    // The tests address the columns by position: 0 subject, 1 course, 2 kind, 3 general kind, 4
    // AbiFach. Ordering by ID puts a newly inserted row after the older ones.
    QList<QVariantList> zeilen(int abschnittId)
    {
        db::ResultSet rs;
        EXPECT_TRUE(
            conn().select(QStringLiteral("select Fach_ID, Kurs_ID, Kursart, KursartAllg, AbiFach from "
                                         "SchuelerLeistungsdaten where Abschnitt_ID=? order by ID"),
                          rs, {abschnittId}));
        return rs.rows;
    }
    // For saves that must succeed: a failure is reported with the error text. The test that
    // expects a failure calls ZuweisungenSpeichern itself.
    bool speichern(TKursMatrix &m, TFachVorhanden v = TFachVorhanden::Ergaenzen, bool del = true)
    {
        QString fehler;
        const bool ok = m.ZuweisungenSpeichern(v, del, false, fehler);
        EXPECT_TRUE(ok) << fehler.toStdString();
        return ok;
    }
};

// "DK" offers the kinds "E" and "G"; the chooser opens once and its choice is reused while the
// clicked columns show the same general kind; one fitting kind needs no chooser.
TEST_P(KursMatrixTest, CourseKindRules)
{
    const int a = schueler(QStringLiteral("A"), t232);
    const int b = schueler(QStringLiteral("B"), t232);
    const int dk = kurs(t232, QStringLiteral("E-DK"), QStringLiteral("-"), englisch);
    const int lk = kurs(t232, QStringLiteral("M-LK"), QStringLiteral("-"), mathe);
    // The general kind is what selects the fitting kinds, so it is set before TabelleAufbauen
    // reads the courses.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Kurse set KursartAllg=? where ID=?"),
                               {QStringLiteral("DK"), dk}));
    ASSERT_TRUE(conn().execute(QStringLiteral("update Kurse set KursartAllg=? where ID=?"),
                               {QStringLiteral("LK"), lk}));
    TKursMatrix m = matrix({a, b}, {a, b});
    QList<QStringList> gefragt;
    // Records the offered codes at each opening, so the length of the list also counts the
    // openings. The answer is the internal name, not the code.
    m.kursartWaehlen = [&](const QList<groups::TSchulKursart> &arten) {
        QStringList codes;
        for (const auto &k : arten)
            codes << k.Kursart;
        gefragt << codes;
        return QStringLiteral("Grundkurs DK");
    };
    ASSERT_TRUE(m.TabelleAufbauen(t232, {}));
    const int cDk = spalte(m, dk), cLk = spalte(m, lk);
    ASSERT_GE(cDk, 0);
    ASSERT_GE(cLk, 0);
    EXPECT_EQ(m.Kurse().at(cDk).AllgKrz, QStringLiteral("DK"));
    // Two clicks in the same column give one entry in gefragt: the first asks, the second takes
    // over the choice made for row 0.
    EXPECT_TRUE(m.ZelleUmschalten(0, cDk));
    EXPECT_TRUE(m.ZelleUmschalten(1, cDk));
    EXPECT_EQ(gefragt, (QList<QStringList>{{"E", "G"}}));
    EXPECT_EQ(m.Zelle(1, cDk), QStringLiteral("Grundkurs DK"));
    // The heading carries the number of filled cells, here both students.
    EXPECT_EQ(m.Kopf(cDk), QStringLiteral("E-DK (2)"));
    EXPECT_TRUE(m.ZelleUmschalten(0, cLk)); // LK: one kind, no chooser
    EXPECT_EQ(m.Zelle(0, cLk), QStringLiteral("LK1"));
    // Still one opening, the one for "DK"; the "LK" click was resolved without asking.
    EXPECT_EQ(gefragt.size(), 1);
    EXPECT_TRUE(m.ZelleUmschalten(0, cLk)); // a kind: emptied
    EXPECT_TRUE(m.Zelle(0, cLk).isEmpty());
    // cancelled chooser: an empty cell stays empty and the toggle says so
    m.kursartWaehlen = [](const QList<groups::TSchulKursart> &) { return QString(); };
    // Opens the chooser even on a filled cell. An empty answer counts as cancel and leaves the old
    // kind in place instead of clearing it.
    m.KursartWaehlen(0, cDk);
    EXPECT_EQ(m.Zelle(0, cDk), QStringLiteral("Grundkurs DK"));
    m.SetzeZelle(1, cDk, QString());
    // The earlier choice is not reused at this point, after the "LK" clicks and the cancelled
    // chooser. The empty answer therefore leaves nothing to enter, and the toggle returns false.
    EXPECT_FALSE(m.ZelleUmschalten(1, cDk));
    EXPECT_TRUE(m.Zelle(1, cDk).isEmpty());
}

// "LK1" changed to "AB4" gives AbiFach 4, to "GKM" NULL; the "?" cell keeps its row; course IDs
// 3 and 34 are distinct assignments.
TEST_P(KursMatrixTest, KindChangesAndDistinctCourses)
{
    const int s = schueler(QStringLiteral("Abi"), t232, QStringLiteral("Q1"));
    // The IDs are fixed by hand: as text, 3 is the beginning of 34, so a comparison by partial
    // text would take one course for the other.
    ASSERT_TRUE(conn().execute(QStringLiteral("insert into Kurse (ID, Schuljahresabschnitts_ID, KurzBez, "
                                              "Fach_ID, KursartAllg) values (?,?,?,?,?)"),
                               {3, t232, QStringLiteral("M3"), mathe, QStringLiteral("LK")}));
    ASSERT_TRUE(conn().execute(QStringLiteral("insert into Kurse (ID, Schuljahresabschnitts_ID, KurzBez, "
                                              "Fach_ID, KursartAllg) values (?,?,?,?,?)"),
                               {34, t232, QStringLiteral("D34"), deutsch, QStringLiteral("GK")}));
    const int zM = zeile(abschnitt[s][t232], mathe, {{"Kurs_ID", 3}, {"Kursart", "LK1"}, {"AbiFach", "1"}});
    // This row has a course but no kind, which the matrix shows as "?".
    const int zD = zeile(abschnitt[s][t232], deutsch, {{"Kurs_ID", 34}});
    // The passes build on each other: the first turns "LK1" with AbiFach 1 into "AB4" with 4, and
    // the second starts from that, so "GKM" has to clear a stored 4.
    for (const auto &[name, code, abi] :
         std::initializer_list<std::tuple<const char *, const char *, QVariant>>{
             {"AB4", "AB4", QStringLiteral("4")}, {"GKM", "GKM", QVariant()}}) {
        // A new matrix in each pass reads the state that the previous save left in the database.
        TKursMatrix m = matrix({s}, {s});
        ASSERT_TRUE(m.TabelleAufbauen(t232, {}));
        const int c3 = spalte(m, 3), c34 = spalte(m, 34);
        ASSERT_EQ(m.Zelle(0, c34), QStringLiteral("?"));
        m.SetzeZelle(0, c3, QString::fromUtf8(name));
        ASSERT_TRUE(speichern(m));
        EXPECT_EQ(
            wert(QStringLiteral("select Kursart from SchuelerLeistungsdaten where ID=?"), {zM}).toString(),
            QString::fromUtf8(code));
        const QVariant abiFach =
            wert(QStringLiteral("select AbiFach from SchuelerLeistungsdaten where ID=?"), {zM});
        // NULL is compared separately, since its text form is empty and could not be told from an
        // empty string.
        EXPECT_EQ(abiFach.isNull(), abi.isNull());
        if (!abi.isNull()) {
            EXPECT_EQ(abiFach.toString(), abi.toString());
        }
        // The save for course 3 must not touch the row of the "?" cell, although that cell holds
        // no valid kind.
        EXPECT_EQ(wert(QStringLiteral("select Kurs_ID from SchuelerLeistungsdaten where ID=?"), {zD}).toInt(),
                  34);
    }
}

// Clearing an assigned cell: with the delete option every row of the section with the course goes
// (its partial grades with it); without, the rows stay with course and kinds emptied.
TEST_P(KursMatrixTest, RemovingACourse)
{
    for (bool del : {true, false}) {
        SCOPED_TRACE(del);
        // The count further down covers the whole table, so it must start empty in each pass.
        ASSERT_TRUE(conn().execute(QStringLiteral("delete from SchuelerEinzelleistungen")));
        // Each pass has its own student and course, so rows kept by one pass cannot appear in the
        // other.
        const int s = schueler(del ? QStringLiteral("Weg") : QStringLiteral("Bleibt"), t232);
        const int k =
            kurs(t232, del ? QStringLiteral("K1") : QStringLiteral("K2"), QStringLiteral("-"), deutsch);
        const int z1 =
            zeile(abschnitt[s][t232], deutsch, {{"Kurs_ID", k}, {"Kursart", "GKM"}, {"KursartAllg", "GK"}});
        // A second row with the same course in the same section: the single cell stands for both,
        // and clearing it must reach both.
        const int z2 =
            zeile(abschnitt[s][t232], deutsch, {{"Kurs_ID", k}, {"Kursart", "GKM"}, {"KursartAllg", "GK"}});
        // The partial grade hangs on the first row and must disappear together with it when rows
        // are deleted.
        fx().insert(QStringLiteral("SchuelerEinzelleistungen"), {"Leistung_ID", "NotenKrz"}, {z1, "2"});
        TKursMatrix m = matrix({s}, {s});
        ASSERT_TRUE(m.TabelleAufbauen(t232, {}));
        const int c = spalte(m, k);
        ASSERT_EQ(m.Zelle(0, c), QStringLiteral("GKM"));
        // The cell is filled, so the toggle empties it; what happens to the rows is decided only
        // by the delete option at the save.
        EXPECT_TRUE(m.ZelleUmschalten(0, c));
        ASSERT_TRUE(speichern(m, TFachVorhanden::Ergaenzen, del));
        if (del) {
            EXPECT_TRUE(zeilen(abschnitt[s][t232]).isEmpty());
            EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 0);
        } else {
            const QList<QVariantList> r = zeilen(abschnitt[s][t232]);
            ASSERT_EQ(r.size(), 2);
            for (const QVariantList &z : r) {
                // Positions 1 to 3 are course, kind and general kind; the rows themselves must
                // still be there.
                EXPECT_TRUE(z.at(1).isNull());
                EXPECT_TRUE(z.at(2).isNull());
                EXPECT_TRUE(z.at(3).isNull());
            }
            Q_UNUSED(z2);
        }
    }
}

// A subject row without course: extended, a second row, or left alone by the three options; the
// second save of the same marks adds nothing.
TEST_P(KursMatrixTest, SaveOptionsAndTheSecondSave)
{
    const int k = kurs(t232, QStringLiteral("D-GK"), QStringLiteral("-"), deutsch, {{"Lehrer_ID", lehrerA}});
    for (TFachVorhanden v :
         {TFachVorhanden::Ergaenzen, TFachVorhanden::NeuerEintrag, TFachVorhanden::KeineAenderung}) {
        SCOPED_TRACE(int(v));
        // A new student per option keeps the three results apart, while the course is shared by
        // all passes.
        const int s = schueler(QStringLiteral("Opt%1").arg(int(v)), t232);
        // The row has the subject but no course, the situation in which the three options differ.
        const int z = zeile(abschnitt[s][t232], deutsch);
        TKursMatrix m = matrix({s}, {s});
        ASSERT_TRUE(m.TabelleAufbauen(t232, {}));
        const int c = spalte(m, k);
        m.SetzeZelle(0, c, QStringLiteral("GKM"));
        ASSERT_TRUE(speichern(m, v));
        // The same matrix is saved again with its mark still set; the row counts below would grow
        // if the second save did not recognise its own result.
        ASSERT_TRUE(speichern(m, v)); // F19: nothing new
        const QList<QVariantList> r = zeilen(abschnitt[s][t232]);
        switch (v) {
        case TFachVorhanden::Ergaenzen:
            // The existing row is completed instead of duplicated, and the teacher of the course
            // is written to it.
            ASSERT_EQ(r.size(), 1);
            EXPECT_EQ(r.at(0).at(1).toInt(), k);
            EXPECT_EQ(wert(QStringLiteral("select Fachlehrer_ID from SchuelerLeistungsdaten where ID=?"), {z})
                          .toInt(),
                      lehrerA);
            EXPECT_EQ(wert(QStringLiteral("select Wochenstunden from SchuelerLeistungsdaten where ID=?"), {z})
                          .toInt(),
                      3);
            break;
        case TFachVorhanden::NeuerEintrag:
            ASSERT_EQ(r.size(), 2);
            // The older row comes first and stays without a course; the second one is the new row
            // with the course.
            EXPECT_TRUE(r.at(0).at(1).isNull());
            EXPECT_EQ(r.at(1).at(1).toInt(), k);
            break;
        case TFachVorhanden::KeineAenderung:
            // The save succeeds, but the mark is not written, because the subject is already
            // there.
            ASSERT_EQ(r.size(), 1);
            EXPECT_TRUE(r.at(0).at(1).isNull());
            break;
        }
    }
}

// "Kurs bei allen Schülern eintragen": an empty column is filled; a mixed one toggled; a refused
// student does not appear.
TEST_P(KursMatrixTest, CourseForAllAndRefusedRows)
{
    const int a = schueler(QStringLiteral("A"), t232);
    const int b = schueler(QStringLiteral("B"), t232);
    const int c = schueler(QStringLiteral("C"), t232);
    const int nein = schueler(QStringLiteral("Nein"), t232);
    const int k = kurs(t232, QStringLiteral("P"), QStringLiteral("-"), deutsch);
    // "PUK" has one fitting kind, so the cells can be filled without a chooser, which this test
    // does not provide.
    ASSERT_TRUE(conn().execute(QStringLiteral("update Kurse set KursartAllg=? where ID=?"),
                               {QStringLiteral("PUK"), k}));
    // The fourth student is selected but missing from the permitted list, so the matrix has three
    // rows.
    TKursMatrix m = matrix({a, b, c, nein}, {a, b, c});
    ASSERT_TRUE(m.TabelleAufbauen(t232, {}));
    ASSERT_EQ(m.Schueler().size(), 3);
    const int col = spalte(m, k);
    // The first call finds an empty column and fills all 3 cells. Toggling row 1 leaves filled,
    // empty, filled; the second call then inverts each cell to empty, filled, empty.
    m.KursBeiAllenEintragen(col);
    EXPECT_EQ(m.Anzahl(col), 3);
    m.ZelleUmschalten(1, col);
    m.KursBeiAllenEintragen(col);
    EXPECT_TRUE(m.Zelle(0, col).isEmpty());
    EXPECT_EQ(m.Zelle(1, col), QStringLiteral("PUK"));
    EXPECT_TRUE(m.Zelle(2, col).isEmpty());
}

// A failing insert takes back the whole save; the marks stay.
TEST_P(KursMatrixTest, FailingSaveWritesNothing)
{
    const int a = schueler(QStringLiteral("Gut"), t232);
    const int b = schueler(QStringLiteral("Schlecht"), t232);
    const int kd = kurs(t232, QStringLiteral("D1"), QStringLiteral("-"), deutsch);
    const int km = kurs(t232, QStringLiteral("M1"), QStringLiteral("-"), mathe);
    TKursMatrix m = matrix({a, b}, {a, b});
    ASSERT_TRUE(m.TabelleAufbauen(t232, {}));
    m.SetzeZelle(0, spalte(m, kd), QStringLiteral("GKM"));
    m.SetzeZelle(1, spalte(m, km), QStringLiteral("GKM"));
    // While this object lives, the database refuses rows with the subject mathe. That hits only
    // the second student, so the first one shows whether the save is taken back as a whole.
    gruppenfix::TVerweigerung nein(conn(), QStringLiteral("SchuelerLeistungsdaten"),
                                   QStringLiteral("Fach_ID"), mathe);
    QString fehler;
    EXPECT_FALSE(m.ZuweisungenSpeichern(TFachVorhanden::Ergaenzen, true, false, fehler));
    // The message must name both the student concerned and the reason given by the database.
    EXPECT_TRUE(fehler.contains(QStringLiteral("Schlecht"))) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(QStringLiteral("verweigert"))) << fehler.toStdString();
    // Nothing may remain of the first student's entry either, although no refusal applies to it.
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")), 0);
    // The matrix still counts as changed and keeps its marks, so the user can try the save again
    // without entering them anew.
    EXPECT_TRUE(m.Modified());
    EXPECT_EQ(m.Zelle(0, spalte(m, kd)), QStringLiteral("GKM"));
}

// The window: header rows, a click toggles, and the close asks through the program's box.
TEST_P(KursMatrixTest, WindowShowsAndAsks)
{
    const int a = schueler(QStringLiteral("Fenster"), t232);
    const int k = kurs(t232, QStringLiteral("P"), QStringLiteral("-"), deutsch);
    ASSERT_TRUE(conn().execute(QStringLiteral("update Kurse set KursartAllg=? where ID=?"),
                               {QStringLiteral("PUK"), k}));
    gridtest::Antworten antw;
    // Answers every question without an answer of its own with No and collects the texts; it has
    // to exist before the window is closed.
    antw.sonst = ui::mrNo;
    groups::TFrm_KurseZuweisenTab dlg(gridtest::Kontext(conn(), {a}, {a}, t232, sfGY));
    // Called directly, as the test does not display the window; the model is read only after this
    // call.
    dlg.FormShow();
    groups::TKursMatrixModel &model = dlg.Model();
    // Rows 0 to 3 are headings and row 4 is the one student; columns 0 to 2 come before the first
    // course. Cell (4, 3) of the window is therefore cell (0, 0) of the matrix.
    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("P (0)"));
    EXPECT_EQ(model.data(model.index(2, 3), Qt::DisplayRole).toString(), QStringLiteral("Jg.-übergreifend"));
    EXPECT_EQ(model.data(model.index(3, 0), Qt::DisplayRole).toString(), QStringLiteral("Name"));
    EXPECT_TRUE(dlg.ZelleUmschalten(4, 3));
    // The count in the heading follows the click at once, before anything is saved.
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("P (1)"));
    // Closing with an unsaved mark asks once. The answer No discards the mark, so the table stays
    // empty.
    dlg.reject();
    EXPECT_EQ(antw.texte, QStringList{QStringLiteral("Sollen die Änderungen gespeichert werden?")});
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerLeistungsdaten")), 0);
}

// Runs each test above on both databases, with the backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Datenbanken, KursMatrixTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
