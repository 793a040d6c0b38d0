#include <QAction>
#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include "core/db/provider.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/cataloghost.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/programstart.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/backstagemenu.h"
#include "signin/loginwindow.h"
#include "ui/katalogeditorhost.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

using namespace sessiontest;

namespace {

// The backstage on the demo school: the menus in the window's places, the session's facts, the
// title, and the catalogue menu opening the school's catalogues.
TEST(BackstageSitzung, DemoSchoolMenusAndTitle)
{
    DemoSitzung demo;
    QString error;
    bool skipped = false;
    ovrak::DemoOptions options;
    options.students = 30;
    if (!demo.aufbauen(options, &error, &skipped)) {
        if (skipped)
            GTEST_SKIP() << "no MariaDB test server (TESSIL_MARIADB_* not set)";
        FAIL() << error.toStdString();
    }
    QStringList messages, dialoge;
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        if (auto *box = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
            messages << box->Msg();
            return int(ui::mrOk);
        }
        if (auto *loginWindow = qobject_cast<TfmMtnUserPassword *>(r.dialog)) {
            loginWindow->setBenutzer(demo.login);
            loginWindow->setKennwort(demo.password);
            return int(QDialog::Accepted);
        }
        if (r.dialog)
            dialoge << r.dialog->windowTitle();
        return int(QDialog::Rejected);
    });
    {
        // The catalogue editors as the program installs them.
        TKatalogEditorHost catalogHost;
        SetCatalogHost(&catalogHost);
        mainwindow::ProgramModules modules;
        mainwindow::installServerClientFactory();
        Tfrm_Hauptformular fenster;
        fenster.setAutoStart(false);
        createDmProvider();
        fenster.resize(1280, 800);
        fenster.show();
        ASSERT_TRUE(fenster.SitzungStarten()) << messages.join(u'|').toStdString();
        ASSERT_TRUE(fenster.FensterEinrichten()) << messages.join(u'|').toStdString();
        QApplication::processEvents();

        int beendet = 0;
        mainwindow::TBackstageMenues *menues =
            mainwindow::BackstageEinrichten(&fenster, nullptr, [&beendet] { ++beendet; });
        ASSERT_NE(menues, nullptr);
        ASSERT_NE(menues->HauptMenu(), nullptr);
        EXPECT_EQ(menues->HauptMenu()->Items().Count(), 10);
        const mainwindow::TBackstageUmgebung &u = menues->Umgebung();
        EXPECT_TRUE(u.admin);
        EXPECT_EQ(u.schulform, EigeneSchuleObj->SF());

        const QString titel = mainwindow::FensterTitelSetzen();
        EXPECT_TRUE(titel.startsWith(QStringLiteral("Aktuelle Datenbank: %1, Schuljahr %2/%3, ")
                                         .arg(demo.schema)
                                         .arg(EigeneSchuleObj->AktSchuljahr())
                                         .arg(EigeneSchuleObj->AktSchuljahr() + 1)))
            << titel.toStdString();
        EXPECT_TRUE(
            titel.endsWith(QStringLiteral(", Benutzer: Admin (Verbindung zum Ovrak-Server vorhanden)")))
            << titel.toStdString();

        // The catalogues the school has: entries of their editors, "Konfessionen" current.
        TBackstageMenu *kataloge = menues->KatalogMenu();
        ASSERT_NE(menues->FDefaultCatalogItem(), nullptr);
        EXPECT_EQ(menues->FDefaultCatalogItem()->Text(), QStringLiteral("Konfessionen"));
        EXPECT_EQ(kataloge->ItemCurrent(), menues->FDefaultCatalogItem());
        const int orte = kataloge->IndexOf(QStringLiteral("Orte"));
        ASSERT_GE(orte, 0);
        // A catalogue whose mode has its form runs its action; one without opens its object's editor.
        ASSERT_TRUE(kataloge->OnItemClick);
        TBackStageMenuItem *orteEintrag = kataloge->Items()[orte];
        if (QAction *a = orteEintrag->Action()) {
            EXPECT_EQ(a->objectName(), QStringLiteral("Act_Katalog_Orte"));
        } else {
            kataloge->OnItemClick(orteEintrag);
            EXPECT_EQ(dialoge.size(), 1);
            EXPECT_TRUE(!dialoge.isEmpty() && dialoge.last().endsWith(QStringLiteral(" bearbeiten")))
                << dialoge.join(u'|').toStdString();
        }

        fenster.ShowBackstage();
        QApplication::processEvents();
        menues->ErstenHauptEintragKlicken();
        QApplication::processEvents();
        EXPECT_EQ(menues->UnterMenu()->Caption(), QStringLiteral("Schule"));
        EXPECT_EQ(menues->HauptMenu()->ItemCurrent(), menues->HauptMenu()->Items()[0]);
        EXPECT_EQ(ModeSwitcher()->Mode(), MODE_Schule_VIEW);
        // Shown by hand for the picture: leaving the student list for the school view hides the
        // backstage again today (the mode change takes the list's place on the left).
        menues->HauptMenu()->show();
        menues->UnterMenu()->show();
        const QString out = qEnvironmentVariable("TESSIL_SIGNIN_SCREENSHOTS");
        if (!out.isEmpty()) {
            fenster.grab().save(QDir(out).filePath(QStringLiteral("backstage-hauptfenster.png")));
            fenster.ShowCatalogs();
            QApplication::processEvents();
            fenster.grab().save(QDir(out).filePath(QStringLiteral("backstage-kataloge.png")));
        }
        menues->HauptMenu()->setItemCurrent(menues->HauptMenu()->Items()[9]);
        menues->BackstageMainMenuItemClick(menues->HauptMenu()->Items()[9]);
        EXPECT_EQ(beendet, 1);
        fenster.actProgrammBeenden->trigger();
        destroyDmProvider();
        SetCatalogHost(nullptr);
    }
    ui::setModalAnswerer({});
}

} // namespace
