/*
 * Checks the sort dialog, in which the right list is the chosen order from top to bottom and the
 * left list holds the remaining fields, with "(abst.)" marking a descending one. A stored order
 * goes into FSelectedSortFields, Anzeigen() spreads it over both lists, and SelectedSortFields()
 * and SelectedSortText() read the right list back. The first test runs stored orders through this
 * path and gives the result to the student list's own check. The second works the controls without
 * a database.
 */
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "core/datamodule/studentlist.h"
#include "selection/sortierfelder.h"
#include "selection/tests/schuldb.h"

namespace {

QStringList eintraege(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Stored lists read into the dialog and given back unchanged; the student list accepts the result.
TEST(SortierFelder, RoundTripOfStoredLists)
{
    struct Fall
    {
        // The stored order going in; rechts is the right list expected from it, and felder the
        // order expected back.
        const char *gespeichert;
        QStringList rechts;
        const char *felder;
    };
    // Month() and Day() of the birth date come back as the fields Geburtsmonat and Geburtstag. An
    // empty order gives the standard one. An entry the dialog doesn't offer, such as
    // Schueler.Passwort, is dropped, while stray spaces and a capital DESC are accepted. If a
    // field occurs twice the first entry wins, so Name stays ascending.
    const Fall faelle[] = {
        {"Klassen.Klasse,Schueler.Name desc,Month(Schueler.Geburtsdatum)",
         {"Klasse", "Name (abst.)", "Geburtsmonat"},
         "Klassen.Klasse,Schueler.Name desc,Schueler.Geburtsmonat"},
        {"", {"Klasse", "Name", "Vorname"}, "Klassen.Klasse,Schueler.Name,Schueler.Vorname"},
        {"Schueler.Passwort, K_Ort.PLZ DESC , Day(Schueler.Geburtsdatum) desc",
         {"Postleitzahl (abst.)", "Geburtstag (abst.)"},
         "K_Ort.PLZ desc,Schueler.Geburtstag desc"},
        {"Schueler.Name,Schueler.Name desc", {"Name"}, "Schueler.Name"},
    };
    selection::test::SchulDb db;
    QString grund;
    ASSERT_TRUE(db.anlegen(selection::test::Art::SQLite, &grund)) << grund.toStdString();
    for (const Fall &f : faelle) {
        Tfrm_SelectSortFields dlg;
        dlg.FSelectedSortFields = QString::fromUtf8(f.gespeichert);
        dlg.Anzeigen();
        EXPECT_EQ(eintraege(dlg.lbRechts), f.rechts) << f.gespeichert;
        // A field is always on exactly one side, so the sum stays the same: the empty order gives
        // 3 on the right and 18 on the left.
        EXPECT_EQ(dlg.lbLinks->count() + dlg.lbRechts->count(), 21) << f.gespeichert;
        EXPECT_EQ(dlg.SelectedSortFields(), QString::fromUtf8(f.felder)) << f.gespeichert;
        EXPECT_EQ(dlg.SelectedSortText(), f.rechts.join(QStringLiteral(", "))) << f.gespeichert;
        QString orderBy, abgelehnt;
        EXPECT_TRUE(SchuelerSortierungPruefen(dlg.SelectedSortFields(), db.con, orderBy, &abgelehnt))
            << f.gespeichert << ": " << abgelehnt.toStdString();
    }
}

TEST(SortierFelder, DirectionMovesAndTheStandardOrder)
{
    Tfrm_SelectSortFields dlg;
    dlg.FSelectedSortFields = QStringLiteral("Klassen.Klasse");
    dlg.Anzeigen();
    // isHidden() is asked because the dialog is never shown up to here; isVisible() would be false
    // whatever the group's own state.
    EXPECT_FALSE(dlg.rgSortierung->isHidden());
    EXPECT_EQ(dlg.rgSortierung->title(), QStringLiteral("Sortierung Klasse"));
    dlg.rbAbsteigend->click();
    EXPECT_EQ(eintraege(dlg.lbRechts), QStringList{"Klasse (abst.)"});
    // A radio button that is already checked still emits clicked, so the handler runs a second
    // time on an entry that has the marker.
    dlg.rbAbsteigend->click();
    EXPECT_EQ(eintraege(dlg.lbRechts), QStringList{"Klasse (abst.)"}) << "the marker once";

    // Back to the left: without the marker; the empty right list gives two empty texts.
    dlg.NachLinks();
    EXPECT_TRUE(dlg.lbRechts->count() == 0);
    EXPECT_TRUE(dlg.rgSortierung->isHidden());
    EXPECT_TRUE(eintraege(dlg.lbLinks).contains(QStringLiteral("Klasse")));
    EXPECT_EQ(dlg.SelectedSortFields(), QString());
    EXPECT_EQ(dlg.SelectedSortText(), QString());

    dlg.lbLinks->setCurrentRow(0); // Entlassdatum
    dlg.NachRechts();
    // Looked up by caption, because moving an entry out has changed the rows of the left list.
    dlg.lbLinks->setCurrentRow(int(eintraege(dlg.lbLinks).indexOf(QStringLiteral("Klasse"))));
    dlg.NachRechts();
    dlg.rbAbsteigend->click();
    // Klasse was added last and is the current entry, so it moves from row 1 to row 0. The second
    // call finds it at the top and must leave the order alone.
    dlg.Hoch();
    EXPECT_EQ(eintraege(dlg.lbRechts), (QStringList{"Klasse (abst.)", "Entlassdatum"}));
    dlg.Hoch();
    EXPECT_EQ(eintraege(dlg.lbRechts), (QStringList{"Klasse (abst.)", "Entlassdatum"}));

    // Starts from a right list with a descending Klasse, so it also shows that choosing the
    // standard order removes the marker.
    dlg.StandardWaehlen();
    EXPECT_EQ(eintraege(dlg.lbRechts), (QStringList{"Klasse", "Name", "Vorname"}));
    EXPECT_EQ(dlg.lbLinks->count(), 18);
    for (const QString &e : eintraege(dlg.lbLinks))
        EXPECT_FALSE(e.contains(QStringLiteral("(abst.)"))) << e.toStdString();
    EXPECT_EQ(dlg.lbRechts->currentItem()->text(), QStringLiteral("Klasse"));

    // Comes last because it turns the second entry to descending. Without the variable only the
    // picture is left out, and the checks above still count.
    if (const QString ordner = qEnvironmentVariable("TESSIL_SELECTION_SCREENSHOTS"); !ordner.isEmpty()) {
        QDir().mkpath(ordner);
        dlg.lbRechts->setCurrentRow(1);
        dlg.rbAbsteigend->click();
        dlg.show();
        EXPECT_TRUE(dlg.grab().save(ordner + QStringLiteral("/sortierung.png")));
    }
}

} // namespace
