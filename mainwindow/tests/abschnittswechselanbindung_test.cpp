// The term change registers itself with the main window: the wizard in the dialog registry and
// behind "Schuljahreswechsel durchführen", the interactive form as the form of its mode and the
// tools' entry that leads there.

#include <gtest/gtest.h>

#include "mainwindow/aktionstabelle.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/startprozesse.h"

TEST(AbschnittswechselAnbindung, WizardActionAndModeAreRegistered)
{
    EXPECT_TRUE(mainwindow::StartDialogRegistriert(QStringLiteral("TFrm_NeuerAbschnittswechsel")));
    for (const char *name : {"Act_Schulverwaltung_AbschnittWechseln", "Act_Extras_AbschnittswechselAuto"}) {
        EXPECT_TRUE(mainwindow::AktionsHandlerRegistriert(QString::fromLatin1(name))) << name;
        const mainwindow::TAktionsZeile *z = mainwindow::AktionsZeile(QString::fromLatin1(name));
        ASSERT_NE(z, nullptr) << name;
        EXPECT_TRUE(mainwindow::AktionVerfuegbar(*z)) << name;
    }
    EXPECT_TRUE(ModusFormularRegistriert(QStringLiteral("TFrm_AbschnittsWechsel")));
    EXPECT_TRUE(ModusVerfuegbar(MODE_ABSCHNITTSWECHSEL_INTERAKTIV));
    EXPECT_STREQ(ModusZeile(MODE_ABSCHNITTSWECHSEL_INTERAKTIV).formArt, "TFrm_AbschnittsWechsel");
}
