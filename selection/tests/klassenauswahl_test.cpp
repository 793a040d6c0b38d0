// The class chooser and the extra address line, driven through their classes.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "selection/klassenauswahl.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// Walks one chooser from a refused OK to an accepted one, then a second chooser, without the
// boxes, to a cancel.
TEST(KlassenAuswahl, OkNeedsAClassAndTheBoxesAreCoupled)
{
    QStringList meldungen;
    // Message boxes are answered with OK at once so none blocks the test, and their texts are
    // collected. The previous answerer is kept and put back at the end, because the lambda refers
    // to local variables.
    const auto vorher = ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog))
            meldungen << box->Msg();
        return int(ui::mrOk);
    });
    TFrm_KlassenAuswahl dlg;
    dlg.setKlassen({{11, QStringLiteral("5a")}, {12, QStringLiteral("5b")}});
    dlg.setMitCheckboxen(true);
    dlg.show();
    EXPECT_EQ(dlg.TitelZeile()->text(),
              QStringLiteral("Bitte wählen Sie die Klasse aus, in die der Schüler zurücktritt"));
    dlg.accept();
    EXPECT_EQ(meldungen, QStringList{QStringLiteral("Keine Klasse ausgewählt")});
    EXPECT_TRUE(dlg.isVisible()) << "stays open";
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));

    dlg.KlassenListe()->setCurrentRow(1);
    dlg.InAbgListeBox()->setChecked(true);
    EXPECT_TRUE(dlg.InAbgListe());
    // Clearing the first box disables the second and also unticks it; ticking the first again does
    // not bring the second tick back.
    dlg.InLSBox()->setChecked(false);
    EXPECT_FALSE(dlg.InAbgListeBox()->isEnabled());
    EXPECT_FALSE(dlg.InAbgListe());
    dlg.InLSBox()->setChecked(true);
    EXPECT_FALSE(dlg.InAbgListe()) << "unticked with the first box";
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    // Row 1 is the second entry, 5b, so its ID 12 comes back and not the row number.
    EXPECT_EQ(dlg.DieKlassen_ID(), 12);

    TFrm_KlassenAuswahl ohne;
    ohne.setTitel(QStringLiteral("Bitte wählen Sie die Klasse aus, in die der Schüler wechselt"));
    ohne.setKlassen({{11, QStringLiteral("5a")}});
    ohne.setMitCheckboxen(false);
    ohne.show();
    EXPECT_FALSE(ohne.InLSBox()->isVisible());
    ohne.reject();
    // Nothing was selected before the cancel, so the ID is 0.
    EXPECT_EQ(ohne.DieKlassen_ID(), 0);
    ui::setModalAnswerer(vorher);
}

TEST(WeitereAdressAngabe, ThirtyCharactersAndItsLabel)
{
    TFrm_WeitereAdressAngabe dlg;
    EXPECT_EQ(dlg.Beschriftung()->text(), QStringLiteral("Weitere Adressangabe"));
    dlg.setZusatzAngabeText(QStringLiteral("Zusatz"));
    EXPECT_EQ(dlg.Beschriftung()->text(), QStringLiteral("Zusatz"));
    // The limit of 30 holds for text set by code as well as for typed text; both inputs here have
    // 40 characters.
    dlg.setZusatzAngabe(QString(40, u'x'));
    EXPECT_EQ(dlg.ZusatzAngabe(), QString(30, u'x'));
    dlg.Eingabe()->clear();
    QTest::keyClicks(dlg.Eingabe(), QStringLiteral("Hinterhaus, 2. Etage links neben dem Hof"));
    EXPECT_EQ(dlg.ZusatzAngabe().size(), 30);
}

} // namespace
