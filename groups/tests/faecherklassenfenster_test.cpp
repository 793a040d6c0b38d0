/*
 * Checks the data class and the window for correcting subjects without course, from loading to the
 * stored rows. DatenHolen loads the combinations, Setzen edits one by its index, and
 * AenderungenSpeichern writes the edits; Modified() tells whether edits are still open. Most tests
 * use TFaecherKlassenDaten directly, and the last one goes through the grid and buttons of
 * TFrm_FaecherKlassen. Indexes stay usable after a save, but a row's position after loading is not
 * assumed where it matters.
 */
#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "groups/grids/frmfaecherklassen.h"
#include "groups/tests/gridtestsupport.h"
#include "groups/tests/gruppenschule.h"

namespace {

class FaecherKlassenFensterTest : public gruppentest::GruppenSchule
{
protected:
    // Reads one column of one subject row; the column name becomes part of the statement, so only
    // literal names belong here.
    QVariant feld(qint64 id, const char *spalte)
    {
        return wert(
            QStringLiteral("select %1 from SchuelerLeistungsdaten where ID=?").arg(QLatin1String(spalte)),
            {id});
    }
    // Finds a combination by its weekly hours, so tests need not rely on the order of loading.
    // Returns -1 if there is none; with several matches the first one wins.
    int zeileVon(const groups::TFaecherKlassenDaten &d, int wstd)
    {
        for (int i = 0; i < d.Zeilen().size(); ++i)
            if (d.Zeilen().at(i).WStd == wstd)
                return i;
        return -1;
    }
};

// 3 and 4 hours give two rows; correcting the 3 changes only that student's row; a saved state
// is what the next save compares with, so a second save changes the same rows again and no others.
TEST_P(FaecherKlassenFensterTest, ThreeAndFourHoursAndTheSecondSave)
{
    const int a = schueler(QStringLiteral("Drei"), t232);
    const int b = schueler(QStringLiteral("Vier"), t232);
    const int za = zeile(abschnitt[a][t232], deutsch, {{"Wochenstunden", 3}});
    const int zb = zeile(abschnitt[b][t232], deutsch, {{"Wochenstunden", 4}});
    // Also has 3 hours, so it would be changed along with the first row if the exclusion of course
    // rows failed.
    const int kurs = zeile(abschnitt[a][t232], mathe, {{"Wochenstunden", 3}, {"Kurs_ID", 5}});
    groups::TFaecherKlassenDaten d(gridtest::Kontext(conn(), {a, b}, {a, b}, t232, sfGY));
    ASSERT_TRUE(d.DatenHolen(t232));
    ASSERT_EQ(d.Zeilen().size(), 2); // the row with a course never appears
    const int drei = zeileVon(d, 3);
    // Stops here on -1, which must not be passed on as an index.
    ASSERT_GE(drei, 0);
    // The arguments are row, teacher, hours and course kind; the empty kind means none.
    d.Setzen(drei, lehrerA, 2, QString());
    EXPECT_TRUE(d.Modified());
    QString fehler;
    ASSERT_TRUE(d.AenderungenSpeichern(fehler)) << fehler.toStdString();
    EXPECT_FALSE(d.Modified());
    EXPECT_EQ(feld(za, "Wochenstunden").toInt(), 2);
    EXPECT_EQ(feld(za, "Fachlehrer_ID").toInt(), lehrerA);
    EXPECT_EQ(feld(zb, "Wochenstunden").toInt(), 4);
    EXPECT_TRUE(feld(zb, "Fachlehrer_ID").isNull());
    EXPECT_EQ(feld(kurs, "Wochenstunden").toInt(), 3);

    // No reload in between. The row now holds 2 hours and lehrerA, so the second save must look
    // for these values and no longer for the original 3 hours without teacher.
    d.Setzen(drei, lehrerB, 6, QString());
    ASSERT_TRUE(d.AenderungenSpeichern(fehler));
    EXPECT_EQ(feld(za, "Wochenstunden").toInt(), 6);
    EXPECT_EQ(feld(za, "Fachlehrer_ID").toInt(), lehrerB);
    EXPECT_EQ(feld(zb, "Wochenstunden").toInt(), 4);
}

// A teacher for a row without one changes only the rows without teacher; clearing the course kind
// writes NULL into both columns.
TEST_P(FaecherKlassenFensterTest, TeacherOnlyForRowsWithoutAndClearedKind)
{
    const int a = schueler(QStringLiteral("Ohne"), t232);
    const int b = schueler(QStringLiteral("Mit"), t232);
    // Both rows agree in subject, hours and kind. Only the missing teacher separates them, so the
    // update has to treat no teacher as a condition of its own.
    const int za =
        zeile(abschnitt[a][t232], deutsch, {{"Wochenstunden", 3}, {"Kursart", "GKS"}, {"KursartAllg", "GK"}});
    const int zb =
        zeile(abschnitt[b][t232], deutsch,
              {{"Wochenstunden", 3}, {"Fachlehrer_ID", lehrerB}, {"Kursart", "GKS"}, {"KursartAllg", "GK"}});
    groups::TFaecherKlassenDaten d(gridtest::Kontext(conn(), {a, b}, {a, b}, t232, sfGY));
    ASSERT_TRUE(d.DatenHolen(t232));
    ASSERT_EQ(d.Zeilen().size(), 2);
    // With exactly two entries, the one without teacher is at index 1 if it is not at 0.
    int ohne = d.Zeilen().at(0).Fachlehrer_ID == 0 ? 0 : 1;
    d.Setzen(ohne, lehrerA, 3, QString());
    QString fehler;
    ASSERT_TRUE(d.AenderungenSpeichern(fehler));
    EXPECT_EQ(feld(za, "Fachlehrer_ID").toInt(), lehrerA);
    EXPECT_TRUE(feld(za, "Kursart").isNull());
    EXPECT_TRUE(feld(za, "KursartAllg").isNull());
    EXPECT_EQ(feld(zb, "Fachlehrer_ID").toInt(), lehrerB);
    EXPECT_EQ(feld(zb, "Kursart").toString(), QStringLiteral("GKS"));
}

// A failing update leaves every row as it was; the edits stay for another try.
// 0 hours and no hours both show as 0 but are two combinations: a correction reaches each row as
// it was stored.
TEST_P(FaecherKlassenFensterTest, ZeroHoursAndNoHoursAreCorrectedApart)
{
    const int a = schueler(QStringLiteral("Null"), t232);
    const int b = schueler(QStringLiteral("Leer"), t232);
    // Stored 0 here and NULL in the next row. In SQL NULL is not equal to 0, so one comparison
    // cannot reach both rows.
    const int za = zeile(abschnitt[a][t232], deutsch, {{"Wochenstunden", 0}});
    const int zb = zeile(abschnitt[b][t232], deutsch, {});
    groups::TFaecherKlassenDaten d(gridtest::Kontext(conn(), {a, b}, {a, b}, t232, sfGY));
    ASSERT_TRUE(d.DatenHolen(t232));
    ASSERT_EQ(d.Zeilen().size(), 2);
    // The order of the two entries is unknown, so the checks below ask only whether a teacher was
    // set and not which one. Different teachers also keep the combinations apart once both have 2
    // hours.
    for (int i = 0; i < 2; ++i)
        d.Setzen(i, i == 0 ? lehrerA : lehrerB, 2, QString());
    QString fehler;
    ASSERT_TRUE(d.AenderungenSpeichern(fehler)) << fehler.toStdString();
    EXPECT_EQ(feld(za, "Wochenstunden").toInt(), 2);
    EXPECT_EQ(feld(zb, "Wochenstunden").toInt(), 2);
    EXPECT_FALSE(feld(za, "Fachlehrer_ID").isNull());
    EXPECT_FALSE(feld(zb, "Fachlehrer_ID").isNull());
    // the saved state is what the next save compares with
    d.Setzen(0, lehrerA, 0, QString());
    // Saving 0 hours writes NULL, even for the row that originally held a stored 0.
    d.Setzen(1, lehrerB, 0, QString());
    ASSERT_TRUE(d.AenderungenSpeichern(fehler)) << fehler.toStdString();
    EXPECT_TRUE(feld(za, "Wochenstunden").isNull());
    EXPECT_TRUE(feld(zb, "Wochenstunden").isNull());
}

// Two corrections are saved together and the database rejects one of them. The other must not
// remain in the database either.
TEST_P(FaecherKlassenFensterTest, FailingSaveChangesNothing)
{
    const int a = schueler(QStringLiteral("Erst"), t232);
    const int b = schueler(QStringLiteral("Zweit"), t232);
    const int za = zeile(abschnitt[a][t232], deutsch, {{"Wochenstunden", 3}});
    const int zb = zeile(abschnitt[b][t232], mathe, {{"Wochenstunden", 4}});
    groups::TGruppenKontext k = gridtest::Kontext(conn(), {a, b}, {a, b}, t232, sfGY);
    // Gives the same name for every ID, so the error text can be checked without looking up the
    // student.
    k.namen = [](qint64) { return QStringLiteral("Zweit, Test"); };
    groups::TFaecherKlassenDaten d(std::move(k));
    ASSERT_TRUE(d.DatenHolen(t232));
    ASSERT_EQ(d.Zeilen().size(), 2);
    // Turns 3 hours into 7 and 4 into 8, whichever entry comes first; teacher 0 leaves the rows
    // without one.
    for (int i = 0; i < 2; ++i)
        d.Setzen(i, 0, d.Zeilen().at(i).WStd == 3 ? 7 : 8, QString());
    // Makes the database reject an update that sets Wochenstunden to 8. The change to 7 is
    // acceptable by itself, so the failure hits only one of the two.
    gridtest::UpdateVerweigerung nein(conn(), QStringLiteral("SchuelerLeistungsdaten"),
                                      QStringLiteral("Wochenstunden"), 8);
    ASSERT_TRUE(nein.ok) << conn().lastErrorText().toStdString();
    QString fehler;
    EXPECT_FALSE(d.AenderungenSpeichern(fehler));
    // The message has to name the student concerned and also carry the database's own reason.
    EXPECT_TRUE(fehler.contains(QStringLiteral("Zweit, Test"))) << fehler.toStdString();
    EXPECT_TRUE(fehler.contains(QStringLiteral("verweigert"))) << fehler.toStdString();
    // Still 3 and not 7: the acceptable change was not kept.
    EXPECT_EQ(feld(za, "Wochenstunden").toInt(), 3);
    EXPECT_EQ(feld(zb, "Wochenstunden").toInt(), 4);
    // The edits and their mark E survive the failure, so saving can be tried again without
    // entering them anew.
    EXPECT_TRUE(d.Modified());
    EXPECT_EQ(d.Zeilen().at(0).Modified, QStringLiteral("E"));
}

// The window asks before a reload; Cancel keeps the edits and the term shown.
TEST_P(FaecherKlassenFensterTest, WindowAsksBeforeReload)
{
    const int a = schueler(QStringLiteral("Fenster"), t232);
    const int za = zeile(abschnitt[a][t232], deutsch, {{"Wochenstunden", 3}});
    gridtest::Antworten antw;
    // Holds a single answer, which the first question uses up; the second click then gets the
    // default answer.
    antw.antworten = {ui::mrCancel};
    groups::TFrm_FaecherKlassen dlg(gridtest::Kontext(conn(), {a}, {a}, t232, sfGY));
    ASSERT_EQ(dlg.grdFaecher->rowCount(), 1);
    // Column 4 carries the hours as a spin box. The cast gives nullptr for any other widget, which
    // the next check catches.
    auto *wze = qobject_cast<QSpinBox *>(dlg.grdFaecher->cellWidget(0, 4));
    ASSERT_NE(wze, nullptr);
    // Changing 3 to 5 through the widget itself tests that the grid passes the edit on to the data
    // class.
    wze->setValue(5);
    EXPECT_TRUE(dlg.Daten().Modified());
    EXPECT_FALSE(dlg.btnActClick());
    // Checked before the second click, which asks again and would add another text.
    EXPECT_EQ(antw.texte, QStringList{QStringLiteral("Änderungen speichern?")});
    EXPECT_TRUE(dlg.Daten().Modified());
    EXPECT_TRUE(dlg.btnActClick()); // Yes: saved, then reloaded
    EXPECT_EQ(feld(za, "Wochenstunden").toInt(), 5);
    EXPECT_FALSE(dlg.Daten().Modified());
}

// Runs the window tests on both backends too, since saving and the rejected update depend on the
// database.
INSTANTIATE_TEST_SUITE_P(Datenbanken, FaecherKlassenFensterTest,
                         testing::Values(dbtest::Backend::SQLite, dbtest::Backend::MariaDB),
                         dbtest::backendName);

} // namespace
