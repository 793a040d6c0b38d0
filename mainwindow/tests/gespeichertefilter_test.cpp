#include <gtest/gtest.h>

#include "mainwindow/aktionstabelle.h"
#include "mainwindow/startprozesse.h"

// The stored filters reach the program through the registries: the selection action becomes
// available and the save dialog can be called by name.
TEST(GespeicherteFilterImProgramm, ActionAndDialogAreRegistered)
{
    EXPECT_TRUE(mainwindow::AktionsHandlerRegistriert(QStringLiteral("Act_Auswahl_VorhandeneLaden")));
    EXPECT_TRUE(mainwindow::StartDialogRegistriert(QStringLiteral("Tfrm_FilterSpeichern")));
    const auto *zeile = mainwindow::AktionsZeile(QStringLiteral("Act_Auswahl_VorhandeneLaden"));
    ASSERT_NE(zeile, nullptr);
    EXPECT_TRUE(mainwindow::AktionVerfuegbar(*zeile));
}
