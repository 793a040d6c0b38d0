/*
 * Tests the grid in which lessons are assigned to the students of a class, first through its data
 * object and then through the window. A test loads the cells from SchuelerLeistungsdaten, changes
 * them in memory and saves; only the save may touch the database, which is then queried directly.
 * The recurring question is whether a cell leads to an insert, an update, a deletion or nothing,
 * depending on the row behind it. The last tests drive the window with recorded answers and
 * replaced hooks, so no user is needed.
 */
#include <QComboBox>
#include <QPushButton>
#include <QSharedPointer>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "groups/grids/auswahllisten.h"
#include "groups/grids/frmklassenunterricht.h"
#include "groups/grids/klassenunterricht.h"
#include "groups/gruppendialoge.h"
#include "groups/tests/gridtestsupport.h"
#include "groups/tests/gruppenschule.h"
#include "groups/tests/gruppentrigger.h"

namespace {

using groups::TKlassenUnterricht;
using groups::TKUEinstellung;

class KlassenUnterrichtTest : public gruppentest::GruppenSchule
{
protected:
    TKlassenUnterricht laden(const QList<qint64> &auswahl, bool kurseIgnorieren = false)
    {
        // The same list serves as selection and as permitted students, so everybody selected is
        // shown. DeletingAColumn passes two different lists to tell them apart.
        TKlassenUnterricht ku(gridtest::Kontext(conn(), auswahl, auswahl, t232, sfGY));
        // The flag must be set before the load, because it decides which rows become cells.
        ku.KurseIgnorieren = kurseIgnorieren;
        // An EXPECT is used because ASSERT macros need a void function and this one returns the
        // object.
        EXPECT_TRUE(ku.AnzeigeAktualisieren());
        return ku;
    }
    int zeilenVon(int abschnittId, int fachId)
    {
        // Counts rows with and without a course alike, so it also sees rows that the grid hides.
        return anzahl(
            QStringLiteral("select count(*) from SchuelerLeistungsdaten where Abschnitt_ID=? and Fach_ID=?"),
            {abschnittId, fachId});
    }
    bool speichern(TKlassenUnterricht &ku)
    {
        QString fehler;
        const bool ok = ku.Speichern(fehler);
        EXPECT_TRUE(ok) << fehler.toStdString();
        return ok;
    }
};

// Ignoring courses: a row with course neither shows nor changes, and assigning the cell inserts a
// second row; a second save while the form stays open inserts nothing more.
TEST_P(KlassenUnterrichtTest, IgnoredCoursesAndTheSecondSave)
{
    const int s = schueler(QStringLiteral("Kurs"), t232);
    const int k = kurs(t232, QStringLiteral("D1"), QStringLiteral("-"), deutsch);
    // The 4 hours mark this row: the new one gets 3, so a later query can tell whether the hidden
    // row was overwritten.
    const int mitKurs = zeile(abschnitt[s][t232], deutsch, {{"Kurs_ID", k}, {"Wochenstunden", 4}});
    TKlassenUnterricht ku = laden({s}, true);
    ASSERT_EQ(ku.Zeilen().size(), 1);
    EXPECT_FALSE(ku.Zeilen().first().zellen.contains(deutsch));
    TKUEinstellung e;
    e.Lehrer_ID = lehrerA;
    e.WStd = 3;
    e.Kursart = QStringLiteral("GKS");
    EXPECT_TRUE(ku.ZelleSetzen(0, deutsch, e));
    EXPECT_FALSE(ku.ZelleSetzen(0, deutsch, e)); // the same again: nothing
    ASSERT_TRUE(speichern(ku));
    // After the first save the cell has to know the ID of its new row. If it still counted as new,
    // this save would insert again and the subject would have 3 rows instead of 2.
    ASSERT_TRUE(speichern(ku));
    EXPECT_FALSE(ku.Modified());
    EXPECT_EQ(zeilenVon(abschnitt[s][t232], deutsch), 2);
    EXPECT_EQ(wert(QStringLiteral("select Wochenstunden from SchuelerLeistungsdaten where ID=?"), {mitKurs})
                  .toInt(),
              4);
    EXPECT_EQ(
        anzahl(QStringLiteral(
                   "select count(*) from SchuelerLeistungsdaten where Fach_ID=? and Kurs_ID is null and "
                   "Wochenstunden=3 and Fachlehrer_ID=? and KursartAllg=?"),
               {deutsch, lehrerA, QStringLiteral("GKS")}),
        1);
    // changed again after the save: an update of that row, no further insert
    e.WStd = 5;
    // The total staying at 2 and exactly one row with 5 hours together prove an update of the row
    // saved before.
    ku.ZelleSetzen(0, deutsch, e);
    ASSERT_TRUE(speichern(ku));
    EXPECT_EQ(zeilenVon(abschnitt[s][t232], deutsch), 2);
    EXPECT_EQ(anzahl(QStringLiteral(
                         "select count(*) from SchuelerLeistungsdaten where Fach_ID=? and Wochenstunden=5"),
                     {deutsch}),
              1);
}

// A row of a kind outside the main kinds is neither shown nor changed; assigned and deleted again
// before saving writes nothing.
TEST_P(KlassenUnterrichtTest, ForeignKindsAndUndoneCells)
{
    const int s = schueler(QStringLiteral("Art"), t232);
    const int fremd = zeile(abschnitt[s][t232], mathe, {{"Kursart", "XYZ"}, {"Wochenstunden", 2}});
    TKlassenUnterricht ku = laden({s});
    EXPECT_FALSE(ku.Zeilen().first().zellen.contains(mathe));
    TKUEinstellung e;
    e.WStd = 4;
    ku.ZelleSetzen(0, englisch, e);
    TKUEinstellung weg;
    weg.Loeschen = true;
    // The cell never had a row in the database, so setting and deleting it cancel each other out
    // and leave neither an insert nor a delete.
    ku.ZelleSetzen(0, englisch, weg);
    // The student does have a row in this subject, but of a kind the grid does not show. Deleting
    // the column must work on cells, not on the subject in the table, or this row would be lost.
    ku.SpalteSetzen(mathe, weg); // no state: left alone
    ASSERT_TRUE(speichern(ku));
    EXPECT_EQ(zeilenIn(abschnitt[s][t232]), 1);
    EXPECT_EQ(
        wert(QStringLiteral("select Wochenstunden from SchuelerLeistungsdaten where ID=?"), {fremd}).toInt(),
        2);
}

// "Löschen" on the whole column removes the subject's rows of every shown student on saving, with
// their partial grades; a refused student is not shown.
TEST_P(KlassenUnterrichtTest, DeletingAColumn)
{
    const int a = schueler(QStringLiteral("A"), t232);
    const int b = schueler(QStringLiteral("B"), t232);
    const int za = zeile(abschnitt[a][t232], deutsch, {{"Wochenstunden", 3}});
    zeile(abschnitt[b][t232], deutsch, {{"Wochenstunden", 3}});
    // Hangs a partial grade on the first student's row, to see that it is removed along with the
    // row.
    fx().insert(QStringLiteral("SchuelerEinzelleistungen"), {"Leistung_ID", "NotenKrz"}, {za, "2"});
    // Both students are selected but only the first is permitted. The second keeps an equal row,
    // so a delete by subject alone would be noticed.
    TKlassenUnterricht ku(gridtest::Kontext(conn(), {a, b}, {a}, t232, sfGY));
    ASSERT_TRUE(ku.AnzeigeAktualisieren());
    ASSERT_EQ(ku.Zeilen().size(), 1);
    // The row holds only weekly hours; the two values not set appear as question marks ahead of
    // the 3.
    EXPECT_EQ(ku.Zeilen().first().zellen.value(deutsch).anzeige, QStringLiteral("? | ? | 3"));
    TKUEinstellung weg;
    weg.Loeschen = true;
    ku.SpalteSetzen(deutsch, weg);
    ASSERT_TRUE(speichern(ku));
    EXPECT_EQ(zeilenVon(abschnitt[a][t232], deutsch), 0);
    EXPECT_EQ(zeilenVon(abschnitt[b][t232], deutsch), 1);
    EXPECT_EQ(anzahl(QStringLiteral("select count(*) from SchuelerEinzelleistungen")), 0);
}

// A failing insert leaves every row unchanged and the cells as set.
TEST_P(KlassenUnterrichtTest, FailingSaveChangesNothing)
{
    const int a = schueler(QStringLiteral("A"), t232);
    const int za = zeile(abschnitt[a][t232], deutsch, {{"Wochenstunden", 3}});
    TKlassenUnterricht ku = laden({a});
    TKUEinstellung e;
    e.WStd = 6;
    // One cell has a row and needs an update, the other needs an insert. The trigger reacts only
    // to inserts for the second subject, so the update from 3 to 6 can go through and has to be
    // rolled back.
    ku.ZelleSetzen(0, deutsch, e);
    ku.ZelleSetzen(0, mathe, e);
    gruppenfix::TVerweigerung nein(conn(), QStringLiteral("SchuelerLeistungsdaten"),
                                   QStringLiteral("Fach_ID"), mathe);
    QString fehler;
    EXPECT_FALSE(ku.Speichern(fehler));
    // The message is expected to contain the short name of the subject that failed.
    EXPECT_TRUE(fehler.contains(QStringLiteral("M"))) << fehler.toStdString();
    EXPECT_EQ(
        wert(QStringLiteral("select Wochenstunden from SchuelerLeistungsdaten where ID=?"), {za}).toInt(), 3);
    EXPECT_EQ(zeilenIn(abschnitt[a][t232]), 1);
    EXPECT_TRUE(ku.Modified());
    // The row ID must still be 0 after the rollback; otherwise a repeated save would try to update
    // a row that does not exist.
    EXPECT_EQ(ku.Zeilen().first().zellen.value(mathe).zeilenId, 0);
}

// The window: a click outside the current subject's column does nothing; the title click asks and
// fills the column; closing with changes asks to save.
TEST_P(KlassenUnterrichtTest, WindowCellsAndTitle)
{
    const int a = schueler(QStringLiteral("A"), t232);
    const int b = schueler(QStringLiteral("B"), t232);
    // Collects the message texts, so it is created before the window that asks the questions.
    gridtest::Antworten antw;
    groups::TFrm_KlassenUnterrichtEingeben dlg(gridtest::Kontext(conn(), {a, b}, {a, b}, t232, sfGY), 0,
                                               false);
    ASSERT_EQ(dlg.grdKU->rowCount(), 2);
    ASSERT_EQ(dlg.grdKU->columnCount(), 5); // Name, Klasse, D, M, E
    ASSERT_TRUE(groups::listen::Waehle(dlg.lucbxFach, mathe));
    dlg.edWStd->setValue(4);
    // M is the chosen subject, so a click in the column of D must not change anything.
    dlg.ZelleKlick(0, 2); // the column of D
    EXPECT_FALSE(dlg.Daten().Modified());
    dlg.TitelKlick(3);
    EXPECT_EQ(antw.texte,
              QStringList{QStringLiteral("Ausgewählte Einstellungen für das Fach \"M\" bei allen Schülern "
                                         "eintragen?")});
    // The second student's cell shows that the title click filled the whole column. Only the hours
    // were chosen, hence the two question marks.
    EXPECT_EQ(dlg.grdKU->item(1, 3)->text(), QStringLiteral("? | ? | 4"));
    antw.texte.clear();
    // Closing with unsaved changes asks first; "Fertig" follows the save, and only then does each
    // student have a row.
    dlg.reject();
    EXPECT_EQ(antw.texte, (QStringList{QStringLiteral("Sollen die Änderungen gespeichert werden?"),
                                       QStringLiteral("Fertig")}));
    EXPECT_EQ(zeilenVon(abschnitt[a][t232], mathe), 1);
    EXPECT_EQ(zeilenVon(abschnitt[b][t232], mathe), 1);
}

// "+" shows once the new-course dialog is registered; the course the dialog made is chosen, even when
// another course of the subject was made after it.
TEST_P(KlassenUnterrichtTest, NewCourseThroughTheDialog)
{
    const int a = schueler(QStringLiteral("A"), t232);
    // A copy of the global hooks, put back at the end so that later tests do not meet these
    // lambdas.
    const auto vorher = groups::GruppenHooks();
    int neu = 0;
    // Has to be in place before the window is constructed, since the visibility of the button is
    // checked right afterwards.
    groups::GruppenHooks().dialogRegistriert = [](const QString &name) {
        return name == QLatin1String("TFrm_NeuerKurs");
    };
    groups::GruppenHooks().dialogAufrufen = [&](const QString &name, const QVariantMap &args) {
        EXPECT_EQ(name, QStringLiteral("TFrm_NeuerKurs"));
        EXPECT_EQ(args.value(QStringLiteral("Fach_ID")).toInt(), mathe);
        const QVariant sja = args.value(QStringLiteral("Schuljahresabschnitts_ID"));
        EXPECT_TRUE(
            conn().execute(QStringLiteral("insert into Kurse (Schuljahresabschnitts_ID, KurzBez, Fach_ID) "
                                          "values (?, 'M-neu', ?)"),
                           {sja, mathe}));
        // Read before the second course is inserted. That course gets the later ID, so a window
        // that simply picked the newest course of the subject would fail the test.
        neu = conn().scalar(QStringLiteral("select ID from Kurse where KurzBez='M-neu'")).toInt();
        EXPECT_TRUE(
            conn().execute(QStringLiteral("insert into Kurse (Schuljahresabschnitts_ID, KurzBez, Fach_ID) "
                                          "values (?, 'M-fremd', ?)"),
                           {sja, mathe}));
        // The arguments arrive as const, but the map inside is held by a shared pointer, so the ID
        // written here reaches the caller.
        args.value(QStringLiteral("Ergebnis"))
            .value<QSharedPointer<QVariantMap>>()
            ->insert(QStringLiteral("Kurs_ID"), neu);
        return true;
    };
    {
        groups::TFrm_KlassenUnterrichtEingeben dlg(gridtest::Kontext(conn(), {a}, {a}, t232, sfGY), 0, false);
        // isHidden is asked because the window is never shown, and isVisible would be false for
        // each of its children.
        EXPECT_FALSE(dlg.btnKursNeu->isHidden());
        ASSERT_TRUE(groups::listen::Waehle(dlg.lucbxFach, mathe));
        dlg.btnKursNeu->click();
        EXPECT_GT(neu, 0);
        EXPECT_EQ(dlg.lucbxKurs->currentData().toInt(), neu);
    }
    // The window is already destroyed here, and the replaced hook goes before `neu`, which it
    // holds by reference.
    groups::GruppenHooks() = vorher;
}

INSTANTIATE_TEST_SUITE_P(Datenbanken, KlassenUnterrichtTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
