#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <cmath>

#include <gtest/gtest.h>

#include "core/datamodule/schoolsettings.h"
#include "core/db/provider.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/cataloghost.h"
#include "core/util/registry.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/options/optionen.h"
#include "mainwindow/programstart.h"
#include "mainwindow/serverclient.h"
#include "mainwindow/tests/sessiontestsupport.h"
#include "signin/backstagemenu.h"
#include "signin/loginwindow.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/schueler.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/katalogeditorhost.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/ribbon.h"
#include "ui/tests/screenshottesting.h"

using namespace sessiontest;

namespace {

// The backstage on the demo school as the window sets it up at the sign-in: the menus in the
// window's places, the session's facts, the title, the catalogue menu, the main entries opened from
// the student list, the tools page, the docked settings and the user actions of the table.
TEST(BackstageSitzung, DemoSchoolBackstageAfterSignIn)
{
    DemoSitzung demo;
    QString error;
    ovrak::DemoOptions options;
    options.students = 30;
    DEMO_AUFBAUEN(demo, options);
    QStringList messages, dialoge;
    bool vorher = false; // the option before the change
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
        // The options form as the program registers it (the mode switcher's tests put a stand-in).
        ModusFormularRegistrieren(QStringLiteral("Tfrm_TessilOptionen"),
                                  optionen::OptionenModusFormularErzeugen);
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

        // The window put its backstage in place at the sign-in.
        mainwindow::TBackstageMenues *menues = fenster.BackstageMenues();
        ASSERT_NE(menues, nullptr);
        ASSERT_NE(menues->HauptMenu(), nullptr);
        EXPECT_EQ(fenster.findChild<TBackstageMenu *>(QStringLiteral("BackstageMainMenu")),
                  menues->HauptMenu());
        EXPECT_EQ(fenster.findChild<TBackstageMenu *>(QStringLiteral("BackstageSubMenu")),
                  menues->UnterMenu());
        EXPECT_EQ(fenster.findChild<TBackstageMenu *>(QStringLiteral("bsmCatalogs")), menues->KatalogMenu());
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
        EXPECT_EQ(fenster.windowTitle(), titel) << "the window shows it";

        // The school-year warning of the status bar: with the setting, when the school's year lies behind.
        auto *warnung = fenster.findChild<QLabel *>(QStringLiteral("imgSchuljahrKontrolle"));
        ASSERT_TRUE(warnung);
        EXPECT_EQ(warnung->toolTip(), QStringLiteral("Schuljahr korrekt?"));
        const bool warnenVorher = SchoolSettings().FSchuljahrWarnen;
        const int jahr = EigeneSchuleObj->AktSchuljahr();
        SchoolSettings().FSchuljahrWarnen = true;
        fenster.KorrektesSchuljahrPruefen(QDate(jahr + 2, 1, 15));
        EXPECT_TRUE(warnung->isVisibleTo(&fenster));
        fenster.KorrektesSchuljahrPruefen(QDate(jahr, 8, 15)); // the school's own year
        EXPECT_FALSE(warnung->isVisibleTo(&fenster));
        SchoolSettings().FSchuljahrWarnen = false;
        fenster.KorrektesSchuljahrPruefen(QDate(jahr + 2, 1, 15));
        EXPECT_FALSE(warnung->isVisibleTo(&fenster));
        SchoolSettings().FSchuljahrWarnen = warnenVorher;
        fenster.KorrektesSchuljahrPruefen();

        // The catalogues the school has: an entry runs its action only while the action's mode has
        // its form, otherwise it opens the catalogue object's editor; "Konfessionen" is current.
        TBackstageMenu *kataloge = menues->KatalogMenu();
        ASSERT_NE(menues->FDefaultCatalogItem(), nullptr);
        EXPECT_EQ(menues->FDefaultCatalogItem()->Text(), QStringLiteral("Konfessionen"));
        EXPECT_EQ(kataloge->ItemCurrent(), menues->FDefaultCatalogItem());
        EXPECT_LT(kataloge->IndexOf(QStringLiteral("Kindergärten")), 0) << "a Gymnasium has none";
        int eintraege = 0;
        for (int i = 0; i < kataloge->Items().Count(); ++i) {
            TBackStageMenuItem *item = kataloge->Items()[i];
            if (!item->Visible() || item->Divider() || item->IsSubTitle())
                continue;
            ++eintraege;
            if (QAction *a = item->Action()) {
                EXPECT_TRUE(a->isVisible()) << item->Text().toStdString();
            }
        }
        EXPECT_GT(eintraege, 10);
        const int orte = kataloge->IndexOf(QStringLiteral("Orte"));
        ASSERT_GE(orte, 0);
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

        // The file menu keeps only what the action table does not have.
        auto *datei = qobject_cast<QMenu *>(fenster.actProgrammBeenden->associatedObjects().value(0));
        ASSERT_TRUE(datei);
        QStringList dateiEintraege;
        for (QAction *a : datei->actions())
            if (!a->isSeparator())
                dateiEintraege << a->text();
        EXPECT_EQ(dateiEintraege, QStringList{QStringLiteral("Programm beenden")});
        auto *aktiveBenutzer = fenster.findChild<QAction *>(QStringLiteral("Act_Extras_CurrentUsers_Show"));
        ASSERT_TRUE(aktiveBenutzer);
        EXPECT_TRUE(aktiveBenutzer->isVisible());
        dialoge.clear();
        aktiveBenutzer->trigger();
        EXPECT_EQ(dialoge.size(), 1) << "the list of the database's users";

        // "Verwaltung" opened from the student list: the backstage stays, the list goes.
        const auto zustellen = [] {
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
        };
        auto *liste = fenster.findChild<QWidget *>(QStringLiteral("pnlSchuelerAuswahl"));
        ASSERT_TRUE(liste && liste->isVisible());
        fenster.Ribbon()->setActivePage(QStringLiteral("Verwaltung"));
        zustellen();
        EXPECT_TRUE(menues->HauptMenu()->isVisible());
        EXPECT_TRUE(menues->UnterMenu()->isVisible());
        EXPECT_FALSE(liste->isVisible());
        EXPECT_EQ(menues->UnterMenu()->Caption(), QStringLiteral("Schule"));
        EXPECT_EQ(menues->HauptMenu()->ItemCurrent(), menues->HauptMenu()->Items()[0]);
        EXPECT_EQ(ModeSwitcher()->Mode(), MODE_Schule_VIEW);
        // The main menu fits its widest caption and leaves the sub-menu at least as much.
        EXPECT_GE(menues->UnterMenu()->width(), menues->HauptMenu()->width());

        const auto hauptEintrag = [&](const QString &text) {
            TBackstageMenu *haupt = menues->HauptMenu();
            const int i = haupt->IndexOf(text);
            EXPECT_GE(i, 0) << text.toStdString();
            if (i < 0)
                return;
            haupt->setItemCurrent(haupt->Items()[i]);
            haupt->OnItemClick(haupt->Items()[i]);
            zustellen();
        };
        const QString bilder = uitest::screenshotDir();
        if (!bilder.isEmpty())
            for (const char *text :
                 {"Schule", "Benutzer", "Import", "Export", "Datenbank", "Statistik für IT.Kelv"}) {
                hauptEintrag(QString::fromUtf8(text));
                EXPECT_TRUE(menues->HauptMenu()->isVisible()) << text;
                uitest::shootWindow(&fenster,
                                    QStringLiteral("backstage-%1")
                                        .arg(menues->HauptMenu()->IndexOf(QString::fromUtf8(text))));
            }

        // "Werkzeuge": an entry with an explanation shows the tools page; its button runs the action.
        hauptEintrag(QStringLiteral("Werkzeuge"));
        EXPECT_EQ(ModeSwitcher()->Mode(), MODE_UNDEFINED);
        EXPECT_TRUE(menues->HauptMenu()->isVisible());
        TBackstageMenu *unter = menues->UnterMenu();
        const int auto_ = unter->IndexOf(QStringLiteral("Automatische Prozesse ausführen"));
        ASSERT_GE(auto_, 0);
        EXPECT_EQ(unter->Items()[auto_]->Action(), nullptr);
        unter->OnItemClick(unter->Items()[auto_]);
        zustellen();
        auto *tools = fenster.findChild<QWidget *>(QStringLiteral("layTools"));
        ASSERT_TRUE(tools);
        EXPECT_TRUE(tools->isVisible());
        auto *start = tools->findChild<QPushButton *>(QStringLiteral("btnToolsStart"));
        ASSERT_TRUE(start);
        EXPECT_EQ(start->text(), QStringLiteral("Automatische Prozesse starten"));
        if (!bilder.isEmpty())
            uitest::shootWindow(&fenster, QStringLiteral("backstage-werkzeuge"));
        {
            db::Connection c;
            ASSERT_TRUE(demo.oeffnen(c, &error));
            ASSERT_TRUE(c.execute(QStringLiteral("update Tessil_Verwaltung set AutoBerechnung=NULL")));
        }
        start->click();
        zustellen();
        EXPECT_FALSE(tools->isVisible()) << "the processes hide the page when they are done";
        {
            db::Connection c;
            ASSERT_TRUE(demo.oeffnen(c, &error));
            EXPECT_FALSE(c.scalar(QStringLiteral("select AutoBerechnung from Tessil_Verwaltung")).isNull());
        }

        // "Einstellungen" docks the options beside the backstage; a change is stored on the server
        // and read back by fresh settings as after a restart.
        hauptEintrag(QStringLiteral("Einstellungen"));
        EXPECT_EQ(ModeSwitcher()->Mode(), MODE_SETTINGS);
        TModusFormular *optionenModus = ModeSwitcher()->Formular(QStringLiteral("Tfrm_TessilOptionen"));
        ASSERT_TRUE(optionenModus);
        auto *optionen = qobject_cast<optionen::Tfrm_TessilOptionen *>(optionenModus->Formular());
        ASSERT_TRUE(optionen);
        auto *seite = fenster.findChild<QWidget *>(QStringLiteral("sbMain"));
        ASSERT_TRUE(seite) << "docked into the window";
        EXPECT_TRUE(seite->isVisible());
        EXPECT_TRUE(menues->HauptMenu()->isVisible());
        EXPECT_TRUE(fenster.findChild<QWidget *>(QStringLiteral("pnlRightSIDe"))->isAncestorOf(seite));
        EXPECT_EQ(optionen->AktuelleSeite(), optionen::TOptionenSeite::Individuell);
        if (!bilder.isEmpty())
            uitest::shootWindow(&fenster, QStringLiteral("backstage-einstellungen"));
        vorher = TessilSettings->FCloseWithConfirmIndividual;
        optionen->chbxCloseConfirm->setChecked(!vorher);
        // The name check of new students is the current student's: off at the start, on once ticked.
        ASSERT_TRUE(AktSchueler);
        EXPECT_FALSE(AktSchueler->PruefeName);
        EXPECT_FALSE(optionen->chbxNamePruefen->isChecked());
        optionen->chbxNamePruefen->setChecked(true);
        // Leaving the settings takes the controls over; closing stores the user's part.
        fenster.ZeigeSchuelerSeite(false);
        zustellen();
        EXPECT_EQ(TessilSettings->FCloseWithConfirmIndividual, !vorher);
        EXPECT_TRUE(AktSchueler->PruefeName);
        EXPECT_FALSE(menues->HauptMenu()->isVisible());
        EXPECT_TRUE(liste->isVisible());

        // The ribbon button "Kataloge": the catalogue list instead of the student list.
        fenster.KatalogeOeffnen();
        zustellen();
        EXPECT_TRUE(kataloge->isVisible());
        EXPECT_FALSE(liste->isVisible());
        if (!bilder.isEmpty())
            uitest::shootWindow(&fenster, QStringLiteral("backstage-kataloge"));

        // The online-support entry follows its program beside ours (any case).
        auto *support = fenster.findChild<QAction *>(QStringLiteral("Act_Help_TeamViewer"));
        ASSERT_TRUE(support);
        EXPECT_FALSE(support->isVisible());
        ASSERT_TRUE(demo.root.mkpath(QStringLiteral("program/onlineSupport")));
        {
            QFile f(demo.root.filePath(QStringLiteral("program/onlineSupport/teamviewerqs.EXE")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        fenster.OnlineSupportAnpassen();
        EXPECT_TRUE(support->isVisible());

        // "Programm beenden" closes the window without the question; the user's settings are stored.
        fenster.Ribbon()->setActivePage(QStringLiteral("Verwaltung"));
        zustellen();
        hauptEintrag(QStringLiteral("Programm beenden"));
        EXPECT_FALSE(fenster.isVisible());
        destroyDmProvider();
        SetCatalogHost(nullptr);
    }
    // After a restart the changed option comes from the server again and shows on its page, which
    // the ribbon's "Einstellungen" docks beside the backstage.
    {
        mainwindow::ProgramModules modules;
        mainwindow::installServerClientFactory();
        ASSERT_TRUE(TessilSettings);
        TessilSettings->FCloseWithConfirmIndividual = vorher;
        Tfrm_Hauptformular fenster;
        fenster.setAutoStart(false);
        createDmProvider();
        fenster.resize(1280, 800);
        fenster.show();
        ASSERT_TRUE(fenster.SitzungStarten()) << messages.join(u'|').toStdString();
        ASSERT_TRUE(fenster.FensterEinrichten()) << messages.join(u'|').toStdString();
        EXPECT_EQ(TessilSettings->FCloseWithConfirmIndividual, !vorher);
        auto *einstellungen = fenster.findChild<QAction *>(QStringLiteral("actEinstellungen"));
        ASSERT_TRUE(einstellungen);
        einstellungen->trigger();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ASSERT_TRUE(fenster.BackstageMenues());
        EXPECT_TRUE(fenster.BackstageMenues()->HauptMenu()->isVisible());
        EXPECT_EQ(fenster.BackstageMenues()->UnterMenu()->Caption(), QStringLiteral("Einstellungen"));
        EXPECT_EQ(ModeSwitcher()->Mode(), MODE_SETTINGS);
        TModusFormular *optionenModus = ModeSwitcher()->Formular(QStringLiteral("Tfrm_TessilOptionen"));
        auto *optionen = optionenModus
                             ? qobject_cast<optionen::Tfrm_TessilOptionen *>(optionenModus->Formular())
                             : nullptr;
        ASSERT_TRUE(optionen);
        EXPECT_TRUE(optionen->chbxCloseConfirm->isVisible());
        EXPECT_EQ(optionen->chbxCloseConfirm->isChecked(), !vorher);
        EXPECT_FALSE(optionen->chbxNamePruefen->isChecked()) << "not stored: off at each start";
        if (!uitest::screenshotDir().isEmpty())
            uitest::shootWindow(&fenster, QStringLiteral("backstage-einstellungen-neustart"));
        fenster.actProgrammBeenden->trigger();
        destroyDmProvider();
    }
    ui::setModalAnswerer({});
}

// The user's style colours the backstage as it colours the ribbon: "Light" gives grey menus with
// black text; the catalogue menu and its bar take the main menu's colours, the tool bars the ribbon's.
// Leaving the settings marks the card's statistics-relevant fields in the chosen colour (a tagged
// label, the starred titles of the grade grid).
TEST(BackstageSitzung, TheUsersColoursOnTheBackstageAndTheCard)
{
    DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 20;
    DEMO_AUFBAUEN(demo, options);
    // the style is kept under the program's own key
    util::RegWriteString(util::RegRoot::CurrentUser, QStringLiteral("SOFTWARE\\Tessil3000"),
                         QStringLiteral("InterfaceSet"), QStringLiteral("Light"));
    DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    ASSERT_EQ(TessilSettings->FInterfaceSet, QStringLiteral("Light"));
    const auto menu = [&](const char *name) {
        return fenster.findChild<TBackstageMenu *>(QString::fromLatin1(name));
    };
    TBackstageMenu *haupt = menu("BackstageMainMenu"), *unter = menu("BackstageSubMenu"),
                   *kataloge = menu("bsmCatalogs");
    ASSERT_TRUE(haupt && unter && kataloge);
    const QColor grau(0xB8, 0xB8, 0xB8), normal(0xA2, 0xA2, 0xA2), gedrueckt(0x82, 0x82, 0x82);
    for (TBackstageMenu *m : {haupt, kataloge}) {
        SCOPED_TRACE(m->objectName().toStdString());
        EXPECT_EQ(m->ColorHovered(), grau);
        EXPECT_EQ(m->ColorNormal(), normal);
        EXPECT_EQ(m->ColorPressed(), gedrueckt);
        EXPECT_EQ(m->ColorFont(), QColor(Qt::black));
    }
    EXPECT_EQ(unter->ColorHovered(), QColor(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(unter->ColorPressed(), QColor(0xBD, 0xBD, 0xBD));
    auto *leiste = fenster.findChild<QWidget *>(QStringLiteral("layKataloge"));
    ASSERT_TRUE(leiste);
    EXPECT_EQ(leiste->palette().color(QPalette::Window), normal);
    // the menus' fonts follow the screen's pixels per inch, not sizes of their own
    const int dpi = int(std::lround(fenster.screen()->logicalDotsPerInch()));
    for (TBackstageMenu *m : {haupt, unter, kataloge}) {
        SCOPED_TRACE(m->objectName().toStdString());
        EXPECT_EQ(m->CaptionFontSize(), 14);
        EXPECT_EQ(m->ItemFontSize(), 10);
        EXPECT_EQ(m->ItemHeight(), dpi == 96 ? 17 : int(std::lround(dpi * 14 / 96.0 * 1.2)));
    }
    // the tool bars of the list and the card look like the ribbon
    const QList<QToolBar *> leisten = fenster.findChildren<QToolBar *>();
    ASSERT_FALSE(leisten.isEmpty());
    const QString ribbonBlatt = TRibbon::ToolBarStyleSheet(TRibbonStyle::Windows10);
    for (QToolBar *b : leisten)
        EXPECT_EQ(b->styleSheet(), ribbonBlatt) << b->objectName().toStdString();
    if (!uitest::screenshotDir().isEmpty()) {
        fenster.findChild<QAction *>(QStringLiteral("actEinstellungen"))->trigger();
        QApplication::processEvents();
        uitest::shootWindow(&fenster, QStringLiteral("backstage-stil-light"));
        ModeSwitcher()->setMode(MODE_KAT_ORT);
        QApplication::processEvents();
        uitest::shootWindow(&fenster, QStringLiteral("kataloge-stil-light"));
    }

    // the statistics colour on the card
    auto *schule = fenster.findChild<QLabel *>(QStringLiteral("lblLSName"));
    auto *noten = fenster.findChild<DataGrid *>(QStringLiteral("grdAktHj"));
    ASSERT_TRUE(schule && noten);
    const auto titelFarbe = [noten](const char *feld) {
        return noten->model()->headerData(ui::GetColumnIndexByFieldName(noten, QString::fromLatin1(feld)),
                                          Qt::Horizontal, Qt::ForegroundRole);
    };
    // red + 256 * green + 65536 * blue
    TessilSettings->FPrivateSettings.StatistikFarbe = 0xff;
    fenster.OnAfterShowSETTINGS();
    EXPECT_TRUE(schule->font().bold());
    EXPECT_TRUE(schule->styleSheet().contains(QStringLiteral("#ff0000")))
        << schule->styleSheet().toStdString();
    EXPECT_EQ(titelFarbe("FachKrz").value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(titelFarbe("NotenKrz").isValid());
}

} // namespace
