// The further-exports dialog registers its form for the three platform modes, so that "IServ",
// "Pellago LMS (CSV)" and "SDS (MNS Pro)" appear; each mode docks the dialog's main panel with its
// platform's page.

#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "exports/platform/weitereexportedialog.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/modeswitcher.h"

namespace weitereexportemodustest {

TEST(WeitereExporteModus, FormIsRegisteredForTheThreeModes)
{
    // Closing stores the settings: into a store of the test's own.
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    EXPECT_TRUE(ModusFormularRegistriert(QStringLiteral("TFrmWeitereExporte")));
    struct Fall
    {
        TMainFormMode mode;
        const char *aktion;
        TLernplattformArt art;
    };
    for (const Fall &f : {Fall{MODE_EXPORT_ISERV, "ACT_Datenaust_ExportIserv", lpIServ},
                          Fall{MODE_EXPORT_PELLAGO_LMS, "Act_Datenaust_PellagoLMS", lpPellagoLMS},
                          Fall{MODE_EXPORT_MSTEAMS, "Act_Datenaust_SDS", lpTeams}}) {
        SCOPED_TRACE(f.aktion);
        EXPECT_TRUE(ModusVerfuegbar(f.mode));
        const mainwindow::TAktionsZeile *z = mainwindow::AktionsZeile(QString::fromLatin1(f.aktion));
        ASSERT_NE(z, nullptr);
        EXPECT_TRUE(mainwindow::AktionVerfuegbar(*z));
        TModusKontext k;
        k.mode = f.mode;
        std::unique_ptr<TModusFormular> form = ModusFormularFabrik(QStringLiteral("TFrmWeitereExporte"))(k);
        ASSERT_NE(form, nullptr);
        EXPECT_NE(form->Panel(QStringLiteral("layMain")), nullptr);
        auto *d = qobject_cast<QWidget *>(form->Formular());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(static_cast<TFrmWeitereExporte *>(d)->LernplattformArt(), f.art);
        EXPECT_FALSE(form->Beschaeftigt());
    }
}

} // namespace weitereexportemodustest
