// The text export registers its form for its mode, so that the action "Exportieren" appears and
// docks the dialog's main panel; without a signed-in user no data kind is offered.

#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include "exchange/textexport/textexportdialog.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/modeswitcher.h"

TEST(TextExportModus, FormIsRegisteredDocksItsMainPanelAndOffersNothingWithoutRights)
{
    EXPECT_TRUE(ModusFormularRegistriert(QStringLiteral("TFrm_TextExpOrt")));
    EXPECT_TRUE(ModusVerfuegbar(MODE_EXPORT_TEXT));
    const mainwindow::TAktionsZeile *z =
        mainwindow::AktionsZeile(QStringLiteral("Act_DatenAust_ExportInTextExcel_Export"));
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(mainwindow::AktionVerfuegbar(*z));
    TModusKontext k;
    k.mode = MODE_EXPORT_TEXT;
    std::unique_ptr<TModusFormular> f = ModusFormularFabrik(QStringLiteral("TFrm_TextExpOrt"))(k);
    ASSERT_NE(f, nullptr);
    f->FormShow();
    EXPECT_NE(f->Panel(QStringLiteral("layMain")), nullptr);
    auto *d = dynamic_cast<TFrm_TextExpOrt *>(f->Formular());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ledDatenart->count(), 0);
    EXPECT_FALSE(d->DatenartErlaubt(QStringLiteral("Schueler")));
    EXPECT_FALSE(d->DatenartErlaubt(QStringLiteral("Lehrer")));
}
