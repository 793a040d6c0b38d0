// The record dialogs and overview windows register under the names the card and the main window
// wait for, so their commands show; without a session they refuse quietly.

#include <gtest/gtest.h>

#include "mainwindow/aktionstabelle.h"
#include "mainwindow/card/foerderung.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/startprozesse.h"

TEST(DetailFenster, RegisteredUnderTheNamesTheCommandsWaitFor)
{
    for (const char *name :
         {mainwindow::DlgAbgangDetails, mainwindow::DlgFoerdermassnahme, "TFrm_SchuelerGSDaten", "TFrm_Zuweisungen",
          "TFrm_NSJ_BK", "TFrm_FaecherListe", "TFrm_AbiErgebnisKontrolle", "TFm_UebersichtOptionen",
          "TFrm_SchulanSchrift"})
        EXPECT_TRUE(mainwindow::StartDialogRegistriert(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(mainwindow::AktionsHandlerRegistriert(QStringLiteral("Act_Help_ShowNotelist")));
    // no database: nothing opens
    for (const char *name : {mainwindow::DlgAbgangDetails, "TFrm_SchuelerGSDaten", "TFrm_FaecherListe"})
        EXPECT_FALSE(mainwindow::StartDialogAufrufen(QString::fromLatin1(name), {{QStringLiteral("ID"), 1}}))
            << name;
}
