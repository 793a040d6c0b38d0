// The partial-performance kinds of a subject on a real school database of either kind: adding
// kinds per course kind, deleting one course kind's row, the copy list and pasting it with the
// database's refusals of duplicates collected into one list.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>

#include "core/db/field.h"
#include "katalogtestsupport.h"
#include "masterdata/fachteilleistungen.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

using katalogtest::KatalogTest;

// Works the list of a subject's partial-performance kinds and its adding dialog on real tables.
// SetUp stores three subjects, three kinds and two course kinds, and its handlers record messages
// while passing other dialogs on to OnDialog. The tests press buttons by calling the handlers
// directly and then read the assignments back through zuordnungen() as "Kursart|ID". Copying and
// pasting go through one string list that the test owns and the dialogs reach by pointer.
class FachTeilleistungenTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Rows already present would collide with the fixed IDs inserted below or distort the
        // counts.
        for (const char *t : {"EigeneSchule_FachTeilleistungen", "K_Einzelleistungen"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        exec(QStringLiteral("insert into EigeneSchule_Faecher (ID, FachKrz, Bezeichnung) values (1, 'D', "
                            "'Deutsch'), (2, 'M', 'Mathematik'), (3, 'E', 'Englisch')"));
        exec(QStringLiteral(
            "insert into K_Einzelleistungen (ID, Bezeichnung, Sortierung) values (1, 'Klausur', "
            "1), (2, 'Mitarbeit', 2), (3, 'Referat', 3)"));
        exec(
            QStringLiteral("insert into EigeneSchule_Kursart (ID, Kursart, InternBez, Sortierung) values (1, "
                           "'GK', 'Grundkurs', 1), (2, 'LK', 'Leistungskurs', 2)"));
        vorher = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                dialoge << m->Msg();
                return int(ui::mrOk);
            }
            // OnDialog is empty unless a test sets it, and calling an empty std::function would
            // throw.
            if (r.dialog && OnDialog)
                return OnDialog(r.dialog);
            return QVariant();
        });
        util::SetMessageListHandler([this](const QStringList &zeilen, const QString &titel) {
            listen << titel + QLatin1Char(':') + zeilen.join(QLatin1Char('|'));
        });
    }
    void TearDown() override
    {
        // The handlers capture this fixture, so they are taken out before it is destroyed.
        ui::setModalAnswerer(vorher);
        util::SetMessageListHandler({});
        KatalogTest::TearDown();
    }
    // Writes an assignment directly, past the dialogs, to prepare a starting state.
    void zuordnen(int fach, int tl, const char *kursart)
    {
        exec(QStringLiteral("insert into EigeneSchule_FachTeilleistungen (Fach_ID, Teilleistung_ID, Kursart) "
                            "values (?, ?, ?)"),
             {fach, tl, QLatin1String(kursart)});
    }
    // Sorted by course kind and then ID, so the comparison does not depend on the order of
    // insertion. Kind 1 for GK reads "GK|1".
    QStringList zuordnungen(int fach)
    {
        db::ResultSet rs;
        conn().select(
            QStringLiteral("select Kursart, Teilleistung_ID from EigeneSchule_FachTeilleistungen where "
                           "Fach_ID=? order by Kursart, Teilleistung_ID"),
            rs, {fach});
        QStringList l;
        for (const QVariantList &r : rs.rows)
            l << r.at(0).toString() + QLatin1Char('|') + r.at(1).toString();
        return l;
    }
    void markieren(DataGrid *grid, const QList<int> &zeilen)
    {
        // The loop adds to the selection, so an earlier one has to be cleared first or its rows
        // would stay marked.
        grid->clearSelection();
        for (int r : zeilen)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    ui::ModalAnswerer vorher;
    std::function<QVariant(QDialog *)> OnDialog;
    QStringList dialoge, listen;
};

TEST_P(FachTeilleistungenTest, AddingPerCourseKind)
{
    zuordnen(1, 1, "GK");
    TFrm_FachTeilleistungNeu neu(conn());
    neu.setFach_ID(1);
    neu.lcbxKursart->setCurrentIndex(neu.lcbxKursart->findData(QStringLiteral("GK")));
    // Setting the index from code does not close the box, so the handler that takes over the
    // course kind is called by hand.
    neu.lcbxKursartCloseUp();
    EXPECT_EQ(neu.Angeboten().size(), 2); // Klausur is there already
    EXPECT_TRUE(neu.btnUebernehmen->isEnabled());
    // Nothing marked: the information, nothing written.
    neu.btnUebernehmenClick();
    EXPECT_EQ(dialoge, (QStringList{"Bitte mindestens eine Teilleistung markieren"}));
    // Marks the two kinds still offered, 2 and 3, which then join the existing GK|1.
    neu.btnAlleClick();
    neu.btnUebernehmenClick();
    EXPECT_EQ(zuordnungen(1), (QStringList{"GK|1", "GK|2", "GK|3"}));
    // Every kind assigned: the list is empty and "Übernehmen" stays off.
    EXPECT_TRUE(neu.Angeboten().isEmpty());
    EXPECT_FALSE(neu.btnUebernehmen->isEnabled());
    // Another course kind offers all again.
    neu.lcbxKursart->setCurrentIndex(neu.lcbxKursart->findData(QStringLiteral("LK")));
    neu.lcbxKursartCloseUp();
    EXPECT_EQ(neu.Angeboten().size(), 3);
    // The dialog's markieren takes the IDs of the kinds, unlike the fixture's, which takes row
    // numbers. Three rows would be numbered 0 to 2, yet 3 leads to LK|3.
    neu.markieren({3});
    neu.btnUebernehmenClick();
    EXPECT_EQ(zuordnungen(1), (QStringList{"GK|1", "GK|2", "GK|3", "LK|3"}));
}

// The kinds' names stand whole in both dialogs, the column taking the grid's room ("Mündliche
// Mi..." had been cut off at the grid's default width).
TEST_P(FachTeilleistungenTest, KindsNamesStandWhole)
{
    exec(QStringLiteral("update K_Einzelleistungen set Bezeichnung='Mündliche Mitarbeit im Unterricht' "
                        "where ID=2"));
    zuordnen(1, 2, "GK");
    const QString name = QStringLiteral("Mündliche Mitarbeit im Unterricht");
    TFrmFachTeilleistungen liste(conn());
    liste.FFach = QStringLiteral("Deutsch");
    liste.setFach_ID(1);
    liste.resize(560, 400);
    // The windows are really shown at a fixed size, since the column widths come from the laid-out
    // grid.
    liste.show();
    liste.FormShow();
    TFrm_FachTeilleistungNeu neu(conn());
    // Subject 2 has no assignments, so the kind with the long name is among those offered.
    neu.setFach_ID(2);
    neu.resize(560, 400);
    neu.show();
    neu.lcbxKursart->setCurrentIndex(neu.lcbxKursart->findData(QStringLiteral("GK")));
    neu.lcbxKursartCloseUp();
    // Lets pending layout and resize events run before the widths are measured.
    QApplication::processEvents();
    for (DataGrid *grid : {liste.grdTL, neu.grdTL}) {
        db::Dataset *d = grid->dataset();
        ASSERT_TRUE(d && !d->isEmpty());
        const int spalte = d->fieldIndex(QStringLiteral("Bezeichnung"));
        // The name is measured in the grid's own font, and the column must be wider than the bare
        // text.
        EXPECT_GT(grid->columnWidth(spalte), grid->fontMetrics().horizontalAdvance(name));
    }
}

TEST_P(FachTeilleistungenTest, DeleteCopyAndPaste)
{
    zuordnen(1, 1, "GK");
    zuordnen(1, 1, "LK");
    zuordnen(1, 2, "GK");
    zuordnen(2, 1, "GK");
    // A made-up entry that no row here produces, so it is plain to see whether copying replaced
    // the list or left it alone.
    QStringList vorlage{"XX|9"};
    TFrmFachTeilleistungen dlg(conn());
    dlg.FFach = QStringLiteral("Deutsch");
    // The dialog gets a pointer and writes into this list, so the list is declared first and
    // outlives both dialogs.
    dlg.FTL_Auswahl = &vorlage;
    dlg.setFach_ID(1);
    dlg.FormShow();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Teilleistungsarten zum Fach \"Deutsch\""));
    EXPECT_TRUE(dlg.btnAusVorlageEinfuegen->isEnabled());
    ASSERT_EQ(dlg.grdTL->recordCount(), 3);

    // Copying with nothing marked keeps the earlier list.
    dlg.btnAuswahlInVorlageClick();
    EXPECT_EQ(dialoge, (QStringList{"Bitte mindestens einen Eintrag markieren"}));
    EXPECT_EQ(vorlage, (QStringList{"XX|9"}));

    // Rows in order GK Klausur, GK Mitarbeit, LK Klausur.
    markieren(dlg.grdTL, {0, 2});
    dlg.btnAuswahlInVorlageClick();
    EXPECT_EQ(vorlage, (QStringList{"GK|1", "LK|1"}));

    // Deleting the current row removes only that course kind's.
    db::Dataset *q = dlg.grdTL->dataset();
    // Deleting works on the current row, so the cursor is put on GK Klausur first. LK|1 has the
    // same kind and must stay.
    q->first();
    ASSERT_EQ(q->findField(QStringLiteral("Kursart"))->asString(), QStringLiteral("GK"));
    dlg.NavigatorLoeschen();
    EXPECT_EQ(zuordnungen(1), (QStringList{"GK|2", "LK|1"}));

    // Pasting into subject 2: GK Klausur is there, refused and listed once; LK Klausur comes in.
    TFrmFachTeilleistungen zwei(conn());
    // The second dialog shares the list filled above. It still holds GK|1, though that row has
    // since been deleted from subject 1.
    zwei.FTL_Auswahl = &vorlage;
    zwei.setFach_ID(2);
    zwei.btnAusVorlageEinfuegenClick();
    EXPECT_EQ(zuordnungen(2), (QStringList{"GK|1", "LK|1"}));
    // One refusal does not stop the rest: GK|1 is reported by names rather than IDs, while LK|1 is
    // still inserted.
    EXPECT_EQ(listen,
              (QStringList{"Teilleistungen einfügen:Fach M, Teilleistung \"Klausur\", Kursart \"GK\": ist "
                           "bereits zugeordnet."}));
    EXPECT_EQ(zwei.grdTL->recordCount(), 2);
}

TEST_P(FachTeilleistungenTest, InsertOpensTheAddingDialog)
{
    TFrmFachTeilleistungen dlg(conn());
    dlg.FFach = QStringLiteral("Englisch");
    dlg.setFach_ID(3);
    QString titel;
    // Plays the user inside the adding dialog: choose LK, mark kinds 1 and 2, take them over. It
    // has to be set before NavigatorEinfuegen opens the dialog.
    OnDialog = [&](QDialog *d) -> QVariant {
        auto *neu = qobject_cast<TFrm_FachTeilleistungNeu *>(d);
        // A dialog of another type gets no answer from here, and titel would stay empty and fail
        // the check below.
        if (!neu)
            return QVariant();
        titel = neu->windowTitle();
        neu->lcbxKursart->setCurrentIndex(neu->lcbxKursart->findData(QStringLiteral("LK")));
        neu->lcbxKursartCloseUp();
        neu->markieren({1, 2});
        neu->btnUebernehmenClick();
        return int(QDialog::Accepted);
    };
    dlg.NavigatorEinfuegen();
    EXPECT_EQ(titel, QStringLiteral("Teilleistungsarten definieren für Fach \"Englisch\""));
    EXPECT_EQ(zuordnungen(3), (QStringList{"LK|1", "LK|2"}));
    // The list must show the two new rows without a further FormShow or setFach_ID.
    EXPECT_EQ(dlg.grdTL->recordCount(), 2);
}

KATALOG_BACKENDS(FachTeilleistungenTest);

} // namespace
