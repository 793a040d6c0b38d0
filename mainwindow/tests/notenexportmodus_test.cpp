// The grade-module export registers its form for its mode, so that "Noten-Export" (Ctrl+N) appears
// and docks the dialog's main panel.

#include <QWidget>

#include <gtest/gtest.h>

#include "mainwindow/aktionstabelle.h"
#include "mainwindow/modeswitcher.h"

TEST(NotenExportModus, FormIsRegisteredAndDocksItsMainPanel)
{
    EXPECT_TRUE(ModusFormularRegistriert(QStringLiteral("TFrm_NotenExpOrt")));
    EXPECT_TRUE(ModusVerfuegbar(MODE_EXPORT_NOTEN));
    for (const char *name : {"actNotenExport", "Act_DatenAust_ExternesNotenModul_Export"}) {
        const mainwindow::TAktionsZeile *z = mainwindow::AktionsZeile(QString::fromLatin1(name));
        ASSERT_NE(z, nullptr) << name;
        EXPECT_TRUE(mainwindow::AktionVerfuegbar(*z)) << name;
    }
    TModusKontext k;
    k.mode = MODE_EXPORT_NOTEN;
    std::unique_ptr<TModusFormular> f = ModusFormularFabrik(QStringLiteral("TFrm_NotenExpOrt"))(k);
    ASSERT_NE(f, nullptr);
    f->FormShow();
    EXPECT_NE(f->Panel(QStringLiteral("layMain")), nullptr);
}
