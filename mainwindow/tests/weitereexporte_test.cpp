// The further exports are there in the program: their dialogs registered under the names the
// actions and the student card wait for, and the actions available.

#include <QWidget>

#include <gtest/gtest.h>

#include "mainwindow/aktionstabelle.h"
#include "mainwindow/startprozesse.h"

namespace weitereexporte_mwtest {

TEST(WeitereExporte, DialogeUndAktionenSindDa)
{
    for (const char *dlg : {"TFrm_WohnortDatenExport", "TFrm_FotosExportieren", "TFrm_InformationelleSELBstauskunft"})
        EXPECT_TRUE(mainwindow::StartDialogRegistriert(QLatin1String(dlg))) << dlg;
    // (the grade-workbook actions are switched off and on again by the data-exchange tests)
    for (const char *aktion : {"Act_DatenAust_WohnOrtDatenExport", "Act_DatenAust_Fotos_Export"}) {
        const mainwindow::TAktionsZeile *z = mainwindow::AktionsZeile(QLatin1String(aktion));
        ASSERT_NE(z, nullptr) << aktion;
        EXPECT_TRUE(mainwindow::AktionVerfuegbar(*z)) << aktion;
    }
    EXPECT_STREQ(mainwindow::AktionsZeile(QStringLiteral("Act_DatenAust_WohnOrtDatenExport"))->caption,
                 "Wohnortdaten exportieren");
}

} // namespace weitereexporte_mwtest
