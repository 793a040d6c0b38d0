// The pane helpers on a small window of named plain widgets: the order of the posted pane
// messages, what each one places and hides, the stored pane widths and the splitter limits.

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QSettings>
#include <QSplitter>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "mainwindow/modeswitcher.h"
#include "mainwindow/nachrichtenhub.h"
#include "mainwindow/panesteuerung.h"
#include "signin/backstagemenu.h"
#include "ui/gridcolwidths.h"

namespace panesteuerung_test {

using mainwindow::TNachrichtenHub;
using mainwindow::TPaneSteuerung;

// The main window's panes: a splitter with the left pane (student list) and the right pane
// (catalogue tool bar, tools panel, card); the backstage and catalogue menus wait outside.
struct Fenster
{
    QWidget root;
    QSplitter *splitter = nullptr;
    QWidget *links = nullptr;
    QWidget *rechts = nullptr;

    QWidget *neu(QWidget *parent, const char *name)
    {
        auto *w = new QWidget(parent);
        w->setObjectName(QString::fromLatin1(name));
        w->setMinimumSize(20, 20);
        if (parent && parent->layout())
            parent->layout()->addWidget(w);
        return w;
    }

    Fenster()
    {
        root.setObjectName(QStringLiteral("frm_Hauptformular"));
        root.resize(1000, 600);
        auto *layout = new QHBoxLayout(&root);
        splitter = new QSplitter(&root);
        layout->addWidget(splitter);
        links = new QWidget;
        links->setObjectName(QStringLiteral("pnlLeftSide"));
        (new QVBoxLayout(links))->setContentsMargins(0, 0, 0, 0);
        rechts = new QWidget;
        rechts->setObjectName(QStringLiteral("pnlRightSIDe"));
        new QVBoxLayout(rechts);
        splitter->addWidget(links);
        splitter->addWidget(rechts);
        QWidget *auswahl = neu(links, "pnlSchuelerAuswahl");
        new QVBoxLayout(auswahl);
        neu(auswahl, "pnlViewTopLeft")->setFixedWidth(210);
        neu(rechts, "layTools");
        neu(rechts, "layKartei");
        neu(rechts, "layKataloge")->hide(); // below the card until it is aligned to the top
        auto *gruppe = new QGroupBox(rechts);
        gruppe->setObjectName(QStringLiteral("gbBKAbschlNotenDurchschnitt"));
        gruppe->setFixedWidth(260);
        new QVBoxLayout(gruppe);
        auto *box = new QComboBox(gruppe);
        box->setObjectName(QStringLiteral("lcbxBKAbschluss"));
        gruppe->layout()->addWidget(box);
        rechts->layout()->addWidget(gruppe);
        for (const char *name : {"BackstageMainMenu", "BackstageSubMenu", "bsmCatalogs"})
            neu(&root, name)->hide();
        splitter->setSizes({400, 600});
        root.show();
        QApplication::processEvents();
    }

    QWidget *w(const char *name) const { return root.findChild<QWidget *>(QString::fromLatin1(name)); }
    bool sichtbar(const char *name) const { return !w(name)->isHidden(); }
    int linkeBreite() const { return splitter->sizes().at(0); }
};

class PaneSteuerungTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        breiten = std::make_unique<TGridColWidthHandler>(QStringLiteral("SOFTWARE\\Tessil3000"));
        breiten->setPixelsPerInch(96);
        panes = std::make_unique<TPaneSteuerung>(&f.root, &hub, breiten.get());
        panes->BackstageModusSetzen = [this] {
            // The backstage is already built when the school view's mode is set.
            protokoll
                << QStringLiteral("Modus:%1,%2").arg(f.sichtbar("BackstageMainMenu")).arg(f.linkeBreite());
        };
        panes->ErstenHauptEintragKlicken = [this] { protokoll << QStringLiteral("Hauptmenue"); };
        panes->BackstageMenuesSkalieren = [this] { protokoll << QStringLiteral("Skalieren"); };
        panes->StandardKatalogWaehlen = [this] { protokoll << QStringLiteral("Katalog"); };
    }
    void TearDown() override
    {
        panes.reset();
        breiten.reset();
    }

    // Runs what was posted, as the event loop would.
    void zustellen()
    {
        QCoreApplication::sendPostedEvents(&hub, QEvent::MetaCall);
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    Fenster f;
    TNachrichtenHub hub;
    std::unique_ptr<TGridColWidthHandler> breiten;
    std::unique_ptr<TPaneSteuerung> panes;
    QStringList protokoll;
};

TEST_F(PaneSteuerungTest, ShowBackstageBuildsThePaneBeforeTheModeIsSet)
{
    panes->ShowBackstage();
    // Posted: nothing happens before the caller has returned to the event loop.
    EXPECT_TRUE(f.sichtbar("pnlSchuelerAuswahl"));
    EXPECT_TRUE(protokoll.isEmpty());
    zustellen();
    EXPECT_EQ(protokoll, QStringList({"Skalieren", "Hauptmenue",
                                      QStringLiteral("Modus:1,%1").arg(TPaneSteuerung::kBackstageBreite)}));
    EXPECT_FALSE(f.sichtbar("pnlSchuelerAuswahl"));
    EXPECT_FALSE(f.sichtbar("bsmCatalogs"));
    EXPECT_FALSE(f.sichtbar("layKataloge"));
    EXPECT_TRUE(f.sichtbar("pnlLeftSide"));
    // Both menus in the left pane, the main menu at its left edge, the sub menu beside it.
    QWidget *haupt = f.w("BackstageMainMenu");
    QWidget *unter = f.w("BackstageSubMenu");
    EXPECT_EQ(haupt->parentWidget(), f.links);
    EXPECT_EQ(unter->parentWidget(), f.links);
    EXPECT_TRUE(haupt->isVisible());
    EXPECT_TRUE(unter->isVisible());
    EXPECT_EQ(haupt->x(), 0);
    EXPECT_GE(unter->x(), haupt->x() + haupt->width());
    EXPECT_GT(unter->width(), f.links->width() / 2);
    EXPECT_EQ(unter->geometry().right(), f.links->rect().right());
    EXPECT_EQ(unter->height(), f.links->height());

    // Shown a second time: the same places, nothing doubled.
    panes->ShowBackstage();
    zustellen();
    EXPECT_EQ(haupt->parentWidget(), f.links);
    EXPECT_EQ(haupt->x(), 0);

    panes->HideBackstage();
    EXPECT_TRUE(haupt->isVisible());
    zustellen();
    EXPECT_FALSE(f.sichtbar("BackstageMainMenu"));
    EXPECT_FALSE(f.sichtbar("BackstageSubMenu"));
}

TEST_F(PaneSteuerungTest, PaneWidthsComeFromTheStoredValuesOrTheDefaults)
{
    struct Fall
    {
        const char *schluessel;
        const char *gespeichert; // nullptr: none stored
        bool backstage;
        int breite;
    };
    const Fall faelle[] = {
        {"TableWidth_Backstage", nullptr, true, TPaneSteuerung::kBackstageBreite},
        {"TableWidth_BackstageCat", nullptr, false, 200},
        {"TableWidth_Backstage", "280", true, 280},
        {"TableWidth_BackstageCat", "350", false, 350},
        {"TableWidth_BackstageCat", "0", false, 200}, // a broken value is no width
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.schluessel + std::string(" ") + (fall.gespeichert ? fall.gespeichert : "-"));
        if (fall.gespeichert)
            breiten->SetPropertyValue(
                QStringLiteral("frm_Hauptformular"), QString::fromLatin1(fall.schluessel),
                QString::fromLatin1(fall.gespeichert), true, TPropertyHolder::ftInteger);
        f.splitter->setSizes({400, 600});
        if (fall.backstage)
            panes->ShowBackstage();
        else
            panes->ShowCatalogs();
        zustellen();
        EXPECT_EQ(f.linkeBreite(), fall.breite);
        EXPECT_EQ(f.splitter->sizes().at(0) + f.splitter->sizes().at(1),
                  f.splitter->width() - f.splitter->handleWidth());
    }
}

// Without a stored width the catalogue pane is wide enough for the longest catalogue name, never
// narrower than its default; a width the user stored stays.
TEST_F(PaneSteuerungTest, CataloguePaneShowsTheCatalogueNamesWhole)
{
    delete f.w("bsmCatalogs");
    auto *menu = new TBackstageMenu(&f.root);
    menu->setObjectName(QStringLiteral("bsmCatalogs"));
    menu->hide();
    menu->Add(QStringLiteral("Schulbezogene Kataloge"))->setIsSubTitle(true);
    for (const char *name : {"Orte", "Andere Schulen und Schulnummern", "Schülerspezifische Kursarten"})
        menu->Add(QString::fromUtf8(name));
    ASSERT_GT(menu->TextBreite(), TPaneSteuerung::kKatalogBreite);
    for (const char *gespeichert : {static_cast<const char *>(nullptr), "250"}) {
        SCOPED_TRACE(gespeichert ? gespeichert : "-");
        if (gespeichert)
            breiten->SetPropertyValue(QStringLiteral("frm_Hauptformular"),
                                      QStringLiteral("TableWidth_BackstageCat"),
                                      QString::fromLatin1(gespeichert), true, TPropertyHolder::ftInteger);
        f.splitter->setSizes({400, 600});
        panes->ShowCatalogs();
        zustellen();
        EXPECT_EQ(f.linkeBreite(), gespeichert ? 250 : menu->TextBreite());
    }
    // A short list keeps the default.
    menu->Clear();
    menu->Add(QStringLiteral("Orte"));
    panes->HideCatalogs();
    zustellen();
    breiten->SetPropertyValue(QStringLiteral("frm_Hauptformular"), QStringLiteral("TableWidth_BackstageCat"),
                              QStringLiteral("0"), true, TPropertyHolder::ftInteger);
    panes->ShowCatalogs();
    zustellen();
    EXPECT_EQ(f.linkeBreite(), TPaneSteuerung::kKatalogBreite);
}

TEST_F(PaneSteuerungTest, CataloguesShowInTheLeftPaneAndHideBehindTheStudentList)
{
    panes->ShowBackstage();
    panes->ShowCatalogs();
    zustellen();
    EXPECT_FALSE(f.sichtbar("pnlSchuelerAuswahl"));
    EXPECT_FALSE(f.sichtbar("BackstageMainMenu"));
    EXPECT_FALSE(f.sichtbar("BackstageSubMenu"));
    QWidget *kataloge = f.w("bsmCatalogs");
    EXPECT_EQ(kataloge->parentWidget(), f.links);
    EXPECT_TRUE(kataloge->isVisible());
    EXPECT_EQ(kataloge->geometry(), f.links->rect()); // the hidden menus take no room
    // The catalogue tool bar shows at the top of the right pane.
    QWidget *leiste = f.w("layKataloge");
    EXPECT_TRUE(leiste->isVisible());
    EXPECT_EQ(qobject_cast<QBoxLayout *>(f.rechts->layout())->indexOf(leiste), 0);
    EXPECT_EQ(protokoll.last(), QStringLiteral("Katalog"));

    // The student list is back at once, the catalogues go when the message runs.
    panes->HideCatalogs();
    EXPECT_TRUE(f.sichtbar("pnlSchuelerAuswahl"));
    EXPECT_TRUE(kataloge->isVisible());
    zustellen();
    EXPECT_FALSE(f.sichtbar("bsmCatalogs"));
    EXPECT_FALSE(f.sichtbar("layKataloge"));
    EXPECT_TRUE(f.w("pnlSchuelerAuswahl")->isVisible());
    EXPECT_EQ(f.w("pnlSchuelerAuswahl")->geometry(), f.links->rect());
}

TEST_F(PaneSteuerungTest, RibbonMessagesAndRightSide)
{
    struct Fall
    {
        const char *name;
        std::function<void()> aufruf;
        bool katalogleiste; // layKataloge afterwards, shown before
        bool tools;
    };
    const Fall faelle[] = {
        {"ShowRibbon", [this] { panes->ShowRibbon(); }, false, true},
        {"HIDeRibbon", [this] { panes->HIDeRibbon(); }, true, true},
        {"HideRightSide", [this] { panes->HideRightSide(); }, false, false},
    };
    for (const Fall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        f.w("layKataloge")->show();
        f.w("layTools")->show();
        fall.aufruf();
        zustellen();
        EXPECT_EQ(f.sichtbar("layKataloge"), fall.katalogleiste);
        EXPECT_EQ(f.sichtbar("layTools"), fall.tools);
    }
}

TEST_F(PaneSteuerungTest, BackstageSetsTheSchoolViewModeAndGoneHelpersTakeNoMessages)
{
    // Without a hook of the window the mode switcher of the program gets the school view.
    ModeSwitcherErzeugen();
    panes->BackstageModusSetzen = nullptr;
    panes->ShowBackstage();
    zustellen();
    EXPECT_EQ(ModeSwitcher()->Mode(), MODE_Schule_VIEW);
    ModeSwitcherFreigeben();

    // Messages posted before the helpers went are dropped, not run on what is gone.
    panes->ShowCatalogs();
    panes.reset();
    zustellen();
    EXPECT_FALSE(f.sichtbar("bsmCatalogs"));
}

TEST_F(PaneSteuerungTest, MissingComponentsAreSkipped)
{
    QWidget leer;
    TNachrichtenHub eigenerHub;
    TPaneSteuerung p(&leer, &eigenerHub, nullptr);
    p.ShowBackstage();
    p.ShowCatalogs();
    p.HideCatalogs();
    p.HideRightSide();
    QCoreApplication::sendPostedEvents(&eigenerHub, QEvent::MetaCall);
    EXPECT_TRUE(p.spltBKACanResize(200));
    p.spltSchuelerFilterS2Moved();
}

TEST_F(PaneSteuerungTest, SplitterHandlers)
{
    auto *box = f.w("lcbxBKAbschluss");
    const struct
    {
        int groesse;
        bool erlaubt;
    } faelle[] = {{0, false}, {179, false}, {180, true}, {400, true}};
    for (const auto &fall : faelle) {
        box->setFixedWidth(50);
        EXPECT_EQ(panes->spltBKACanResize(fall.groesse), fall.erlaubt) << fall.groesse;
        // Accepted sizes fit the qualification box into its group.
        EXPECT_EQ(box->width(), fall.erlaubt ? 240 : 50) << fall.groesse;
    }

    // The quick-filter pane's width is kept at 96 dots per inch.
    panes->spltSchuelerFilterS2Moved();
    EXPECT_EQ(breiten->GetPropertyValue(QStringLiteral("frm_Hauptformular"),
                                        QStringLiteral("TableWidth_StatusFilter"), {}, false,
                                        TPropertyHolder::ftInteger),
              QStringLiteral("210"));
    breiten->setPixelsPerInch(192);
    panes->spltSchuelerFilterS2Moved();
    EXPECT_EQ(breiten->GetPropertyValue(QStringLiteral("frm_Hauptformular"),
                                        QStringLiteral("TableWidth_StatusFilter"), {}, false,
                                        TPropertyHolder::ftInteger),
              QStringLiteral("105"));
}

} // namespace panesteuerung_test
