// The school-authority export registers its form for its mode, so that "Export an Schulträger"
// appears and docks the dialog's main panel.

#include <QWidget>

#include <gtest/gtest.h>

#include "mainwindow/aktionstabelle.h"
#include "mainwindow/modeswitcher.h"

TEST(SchultraegerExportModus, FormIsRegisteredAndDocksItsMainPanel)
{
    EXPECT_TRUE(ModusFormularRegistriert(QStringLiteral("TFrm_SchultraegerExport")));
    EXPECT_TRUE(ModusVerfuegbar(MODE_EXPORT_SCHULTRAEGER));
    const mainwindow::TAktionsZeile *z = mainwindow::AktionsZeile(
        QStringLiteral("Act_DatenAust_SchnittsTelleZadoraDado_AnSchultraeger_Export"));
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(mainwindow::AktionVerfuegbar(*z));
    // Without a database or a signed-in user the form still builds and shows.
    TModusKontext k;
    k.mode = MODE_EXPORT_SCHULTRAEGER;
    std::unique_ptr<TModusFormular> f = ModusFormularFabrik(QStringLiteral("TFrm_SchultraegerExport"))(k);
    ASSERT_NE(f, nullptr);
    f->FormShow();
    EXPECT_NE(f->Panel(QStringLiteral("layMain")), nullptr);
}
