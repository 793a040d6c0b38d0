// The settings of a subject per branch and vocational class on a real school database of either
// kind: loading, defaults of new rows, a class added twice, deleting at once, saving all or
// nothing, and the dialog storing nothing when cancelled.

#include <QComboBox>
#include <QDialog>
#include <QListWidget>

#include "core/db/field.h"
#include "core/db/memtable.h"
#include "katalogtestsupport.h"
#include "masterdata/facheigenschaften.h"
#include "masterdata/facheinstellungen.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

using katalogtest::KatalogTest;

// Provides subject 1, branch A01 with classes 10 and 11, and branch C03 with class 12. Message
// boxes and the dialog for choosing branch and classes are answered by the modal handler.
class FachEinstellungenTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Gewichtung and SortierungS2 are NULL on purpose, so that the fallback values 1 and 32000
        // for new rows can be seen.
        exec(QStringLiteral(
            "insert into EigeneSchule_Faecher (ID, FachKrz, Bezeichnung, Zeugnisdatenquelle_ID, "
            "Gewichtung, GewichtungFHR, SortierungS2, IstSchriftlich, ZeugnisBez) values "
            "(1, 'D', 'Deutsch', 110, NULL, 2, NULL, '+', 'Deutsch/Kommunikation')"));
        exec(QStringLiteral("insert into EigeneSchule_Schulformen (ID, SGL, Schulform) values (1, 'A01', "
                            "'Berufsschule'), (2, 'C03', 'Berufsfachschule')"));
        exec(QStringLiteral(
            "insert into EigeneSchule_Fachklassen (ID, BKIndexTyp, FKS, AP, Bezeichnung) values "
            "(10, 'A01', '101', '01', 'Elektroniker '), (11, 'A01', '102', '00', 'Tischler'), "
            "(12, 'C03', '301', '00', 'Technik')"));
        // The handler tells the dialogs apart by type. Message texts are collected in dialoge, and
        // answers are taken from the front of antwortenDlg, with OK when it is empty. The earlier
        // handler is kept and put back in TearDown, because this one captures the fixture.
        vorher = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                dialoge << m->Msg();
                if (antwortenDlg.empty())
                    return int(ui::mrOk);
                const int a = antwortenDlg.front();
                antwortenDlg.pop_front();
                return a;
            }
            if (auto *a = qobject_cast<TFrm_GliederungFachKlasseAuswahl *>(r.dialog)) {
                // The branch is chosen before the entries are ticked, because the classes offered
                // have to be those of A01.
                a->lcbxGliederung->setCurrentIndex(a->lcbxGliederung->findData(QStringLiteral("A01")));
                for (int i = 0; i < a->clbFachklassen->count(); ++i)
                    a->clbFachklassen->item(i)->setCheckState(Qt::Checked);
                return int(QDialog::Accepted);
            }
            return QVariant();
        });
    }
    void TearDown() override
    {
        ui::setModalAnswerer(vorher);
        KatalogTest::TearDown();
    }
    // "Gliederung/Fachklasse_ID/Typ" per row in the table's order.
    static QStringList zeilen(db::MemTable *md)
    {
        QStringList l;
        // The last number is the kind of row: 0 for the subject itself, 1 for a branch, 2 for a
        // class within a branch.
        for (int r = 0; r < md->recordCount(); ++r)
            l << QStringLiteral("%1/%2/%3")
                     .arg(md->rowValue(r, md->fieldIndex(QStringLiteral("Gliederung"))).toString())
                     .arg(md->rowValue(r, md->fieldIndex(QStringLiteral("Fachklasse_ID"))).toString())
                     .arg(md->rowValue(r, md->fieldIndex(QStringLiteral("Typ"))).toString());
        return l;
    }
    // Reads the database and not the memory table, so it shows only what was really saved. The
    // subject's own row does not appear, as it belongs to EigeneSchule_Faecher.
    QStringList gespeichert()
    {
        db::ResultSet rs;
        conn().select(
            QStringLiteral("select Gliederung, Fachklasse_ID from Fach_Gliederungen order by Gliederung, "
                           "Fachklasse_ID"),
            rs);
        QStringList l;
        for (const QVariantList &r : rs.rows)
            l << r.at(0).toString() + QLatin1Char('/') + r.at(1).toString();
        return l;
    }
    // Stores a row directly, past the class under test. The default weight 3 differs from the
    // subject's values, so a row overwritten with defaults would be noticed.
    void stored(const char *gl, int fk, int gewichtung = 3)
    {
        exec(
            QStringLiteral("insert into Fach_Gliederungen (Fach_ID, Gliederung, Fachklasse_ID, GewichtungBB, "
                           "ZeugnisBez) values (1, ?, ?, ?, 'x')"),
            {QLatin1String(gl), fk, gewichtung});
    }

    ui::ModalAnswerer vorher;
    std::deque<int> antwortenDlg;
    QStringList dialoge;
};

// The subject's columns appear under the names of the settings: GewichtungAB shows the 2 from
// GewichtungFHR, and SchriftlichAB the '+' from IstSchriftlich.
TEST_P(FachEinstellungenTest, SubjectWithoutSettingsShowsItsOwnRowOnly)
{
    TFachEinstellungenDaten d(conn(), 1);
    ASSERT_TRUE(d.Laden(nullptr));
    EXPECT_EQ(zeilen(d.mdFE()), (QStringList{"Fach-Grundeinstellung/0/0"}));
    db::MemTable *md = d.mdFE();
    EXPECT_EQ(md->findField(QStringLiteral("GewichtungAB"))->value().toInt(), 2);
    EXPECT_EQ(md->findField(QStringLiteral("SchriftlichAB"))->asString(), QStringLiteral("+"));
    EXPECT_EQ(md->findField(QStringLiteral("SchriftlichBB"))->asString(), QStringLiteral("-"));
    // Defaults: empty weight 1, empty upper sort number 32000.
    EXPECT_EQ(d.slDef(), (QStringList{"110", "2", "1", "+", "", "", "Deutsch/Kommunikation", "", "32000"}));
}

TEST_P(FachEinstellungenTest, LoadsBranchAndClassRowsAndAddsNewOnes)
{
    stored("A01", 0);
    stored("A01", 11);
    TFachEinstellungenDaten d(conn(), 1);
    ASSERT_TRUE(d.Laden(nullptr));
    EXPECT_EQ(zeilen(d.mdFE()), (QStringList{"Fach-Grundeinstellung/0/0", "A01/0/1", "A01/11/2"}));
    // The last row is the one of class 11. Its text is put together from the class table: 102, 00
    // and the name give "102-00: Tischler".
    d.mdFE()->last();
    EXPECT_EQ(d.mdFE()->findField(QStringLiteral("FachKlasseText"))->asString(),
              QStringLiteral("102-00: Tischler"));

    // A branch row and two class rows; the class that has a row already is not added again.
    const QStringList schonDa =
        d.Einfuegen(QStringLiteral("A01"), {10, 11},
                    {QStringLiteral("101-01: Elektroniker"), QStringLiteral("102-00: Tischler")});
    // What comes back are the texts passed in for classes that were already there, ready to be
    // shown to the user.
    EXPECT_EQ(schonDa, (QStringList{"102-00: Tischler"}));
    // Without classes only the branch row is added.
    EXPECT_TRUE(d.Einfuegen(QStringLiteral("C03"), {}, {}).isEmpty());
    // Three loaded rows plus class 10 and C03 make five. The A01 branch row existed already and is
    // not doubled.
    EXPECT_EQ(zeilen(d.mdFE()).size(), 5);
    // An empty string means that saving worked; otherwise it holds the error text.
    ASSERT_EQ(d.Speichern(), QString());
    EXPECT_EQ(gespeichert(), (QStringList{"A01/0", "A01/10", "A01/11", "C03/0"}));
    // The new rows take the subject's defaults.
    EXPECT_EQ(
        wert(QStringLiteral("select GewichtungBB from Fach_Gliederungen where Gliederung='C03'")).toInt(), 1);
    EXPECT_EQ(wert(QStringLiteral("select Sortierung from Fach_Gliederungen where Gliederung='C03'")).toInt(),
              32000);
    EXPECT_EQ(
        wert(QStringLiteral("select GewichtungAB from Fach_Gliederungen where Fachklasse_ID=10")).toInt(), 2);
    // Unchanged stored rows are not written again.
    EXPECT_EQ(
        wert(QStringLiteral("select GewichtungBB from Fach_Gliederungen where Fachklasse_ID=11")).toInt(), 3);
}

// Saving touches two tables, the subject's own and that of the branches. A conflict in one new row
// must undo the changes in both.
TEST_P(FachEinstellungenTest, SavingIsAllOrNothing)
{
    TFachEinstellungenDaten d(conn(), 1);
    ASSERT_TRUE(d.Laden(nullptr));
    // The user changes the subject's own row and adds a branch with two classes.
    db::MemTable *md = d.mdFE();
    md->first();
    md->edit();
    // Posting changes only the memory table; the database sees the 5 no earlier than in Speichern.
    md->findField(QStringLiteral("GewichtungBB"))->setValue(5);
    ASSERT_TRUE(md->post());
    d.Einfuegen(QStringLiteral("A01"), {10, 11}, {QStringLiteral("a"), QStringLiteral("b")});
    // Meanwhile another client stored the second class.
    stored("A01", 11);
    const QString fehler = d.Speichern();
    EXPECT_FALSE(fehler.isEmpty());
    // The error names the row by its branch and by the text given to Einfuegen, where "b" belongs
    // to class 11.
    EXPECT_TRUE(fehler.contains(QStringLiteral("A01, b"))) << fehler.toStdString();
    // Only the other client's row is there. The branch row and class 10, which had no conflict,
    // must not remain, and the subject's weight below is still NULL.
    EXPECT_EQ(gespeichert(), (QStringList{"A01/11"}));
    EXPECT_TRUE(wert(QStringLiteral("select Gewichtung from EigeneSchule_Faecher where ID=1")).isNull());
    // The rows stay for another try.
    EXPECT_EQ(zeilen(md).size(), 4);
}

// The program's subject-property service answers with what was just saved or deleted.
TEST_P(FachEinstellungenTest, SavedSettingsReachTheSubjectPropertiesAtOnce)
{
    stored("A01", 0, 3);
    // An instance left from earlier is dropped first, so that the service starts without old rows
    // or an old branch.
    FachEigenschaftenFreigeben();
    TFachEigenschaften *fe = FachEigenschaften();
    fe->Open(&conn());
    // Frees the instance at the end of the scope, also when an ASSERT leaves the test early.
    // Otherwise the global service would keep pointing to the connection of a finished test.
    struct Frei
    {
        ~Frei() { FachEigenschaftenFreigeben(); }
    } frei;
    fe->GliederungFachklasseSetzen(QStringLiteral("A01"), 0);
    EXPECT_EQ(fe->GewichtungBB(1), 3);
    fe->GliederungFachklasseSetzen(QString(), 0);
    EXPECT_EQ(fe->GewichtungBB(1), 0); // the subject's own weight is empty

    TFachEinstellungenDaten d(conn(), 1);
    ASSERT_TRUE(d.Laden(nullptr));
    db::MemTable *md = d.mdFE();
    for (md->first(); !md->eof(); md->next()) {
        md->edit();
        // recNo counts from 1, so the subject's own row gets 4 and the branch row 5. Two different
        // values show later which row has answered.
        md->findField(QStringLiteral("GewichtungBB"))->setValue(md->recNo() == 1 ? 4 : 5);
        ASSERT_TRUE(md->post());
    }
    ASSERT_EQ(d.Speichern(), QString());
    // The service is neither reopened nor given its branch again, so Speichern itself must have
    // made it forget the old value.
    EXPECT_EQ(fe->GewichtungBB(1), 4);
    fe->GliederungFachklasseSetzen(QStringLiteral("A01"), 0);
    EXPECT_EQ(fe->GewichtungBB(1), 5);

    md->last();
    ASSERT_EQ(d.LoeschenAktuell(), QString());
    // With A01 still set, the lookup no longer finds a branch row and falls back to the subject's
    // saved 4.
    EXPECT_EQ(fe->GewichtungBB(1), 4) << "the branch row is gone";
}

// Deleting takes effect in the database immediately, while added rows wait in the memory table
// until they are saved. Cancelling can therefore undo the second but not the first.
TEST_P(FachEinstellungenTest, DialogDeletesAtOnceAndCancelStoresNothing)
{
    stored("A01", 0);
    stored("A01", 10);
    stored("C03", 0);
    TFrm_FachEinstellungen dlg;
    // Subject and connection must be set before FormShow, which loads the rows with them.
    dlg.FFachID = 1;
    dlg.FCon = &conn();
    dlg.FormShow();
    db::MemTable *md = dlg.Daten()->mdFE();
    EXPECT_EQ(zeilen(md), (QStringList{"Fach-Grundeinstellung/0/0", "A01/0/1", "A01/10/2", "C03/0/1"}));

    // The subject's own row cannot be deleted.
    md->first();
    // The refusal comes as a message that the handler confirms with OK; the rows stay as they are.
    dlg.NavigatorLoeschen();
    EXPECT_EQ(dialoge, (QStringList{"Das Fach kann hier nicht gelöscht werden"}));
    // The branch A01 goes with its class rows, from the grid and the database, answered Yes.
    md->next();
    // The current row is now the A01 branch row, so this Yes also covers class 10. C03 is another
    // branch and has to survive.
    antwortenDlg = {ui::mrYes};
    dlg.NavigatorLoeschen();
    EXPECT_EQ(dialoge.last(), QStringLiteral("Alle Daten des Faches zur ausgewählten Gliederung löschen?"));
    EXPECT_EQ(zeilen(md), (QStringList{"Fach-Grundeinstellung/0/0", "C03/0/1"}));
    EXPECT_EQ(gespeichert(), (QStringList{"C03/0"}));

    // Adding rows (branch A01 with both classes) and cancelling stores nothing.
    dlg.NavigatorEinfuegen();
    // The two remaining rows plus the A01 branch row and classes 10 and 11 make five. Class 12
    // belongs to C03 and is not among those offered.
    EXPECT_EQ(zeilen(md).size(), 5);
    dlg.reject();
    EXPECT_EQ(gespeichert(), (QStringList{"C03/0"}));
}

KATALOG_BACKENDS(FachEinstellungenTest);

} // namespace
