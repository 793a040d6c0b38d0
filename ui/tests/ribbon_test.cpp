// The ribbon: buttons following their actions, hidden actions leaving no gap, pages that can be
// hidden and activated, minimising, the application menu button and the colour schemes.

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ui/ribbon.h"
#include "ui/tests/screenshottesting.h"

namespace ribbon_test {

// The object name must be set before the action goes into a group, because the group names its
// button after it: "Act_Neu" gives "btn_Act_Neu". The owner deletes the action. The name is read
// as Latin-1, while captions arrive as QString because they may hold umlauts.
QAction *action(QObject *owner, const char *name, const QString &text)
{
    auto *a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Grid cell of a shown button: row and column in its group.
std::pair<int, int> zelle(TRibbonGroup *g, QToolButton *b)
{
    // Takes the first grid layout found below the group, so this helper relies on the group
    // keeping its buttons in that one.
    auto *grid = g->findChild<QGridLayout *>();
    // A button that is not in the grid has index -1 and no position to ask for. The pair (-1, -1)
    // can never be a real cell, so the tests use it to mean "taken out of the layout".
    const int i = grid->indexOf(b);
    if (i < 0)
        return {-1, -1};
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
    return {row, column};
}

// Groups of three small buttons with long captions, enough of them to make the page scroll.
void langeGruppen(TRibbonPage *seite, QObject *owner, int anzahl)
{
    // The object name "a" repeats for each button, which does no harm as long as nobody looks
    // these actions up by name. Twelve groups give 36 buttons.
    for (int g = 0; g < anzahl; ++g) {
        TRibbonGroup *gruppe = seite->addGroup(QStringLiteral("Gruppe %1").arg(g));
        for (int b = 0; b < 3; ++b)
            gruppe->addAction(action(owner, "a", QStringLiteral("Eine lange Beschriftung %1").arg(b)),
                              TRibbonGroup::ButtonSize::Small);
    }
}

// Small buttons fill a column of three from top to bottom before the next column starts, and
// hidden ones must give up their cell. The ribbon is never shown here, so the test reads layout
// positions and hidden flags instead of pixels.
TEST(Ribbon, HiddenActionsLeaveNoGapAndEmptyGroupsHide)
{
    TRibbon ribbon;
    TRibbonPage *seite = ribbon.addPage(QStringLiteral("Schüler"), QStringLiteral("tbpgSchueler"));
    TRibbonGroup *g = seite->addGroup(QStringLiteral("Auswahl"));
    QAction *gross = action(&ribbon, "Act_Auswahl_Alle", QStringLiteral("Alle"));
    // Keeps the order in which the actions are added to the group, because the patterns below
    // refer to buttons by position.
    std::vector<QAction *> klein;
    for (const char *n : {"Act_A", "Act_B", "Act_C", "Act_D"})
        klein.push_back(action(&ribbon, n, QString::fromLatin1(n)));
    g->addAction(gross, TRibbonGroup::ButtonSize::Large);
    for (QAction *a : klein)
        g->addAction(a, TRibbonGroup::ButtonSize::Small);

    // Shown pattern of (large, A, B, C, D) → cells of the shown buttons, (-1,-1) for hidden ones.
    struct Fall
    {
        // Both vectors have one entry for each action in the order of alle: the large one first,
        // then A to D.
        std::vector<bool> sichtbar;
        std::vector<std::pair<int, int>> zellen;
        bool gruppe;
    };
    const std::pair<int, int> weg{-1, -1};
    // With everything shown the large button takes (0, 0), A to C take rows 0 to 2 of column 1,
    // and D starts column 2. Hiding B moves C up to (1, 1) and D to (2, 1), so column 2 is no
    // longer needed. Hiding the large button lets the small ones start in column 0. With nothing
    // left to show, the group hides too.
    const Fall faelle[] = {
        {{true, true, true, true, true}, {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}}, true},
        {{true, true, false, true, true}, {{0, 0}, {0, 1}, weg, {1, 1}, {2, 1}}, true},
        {{false, true, true, true, true}, {weg, {0, 0}, {1, 0}, {2, 0}, {0, 1}}, true},
        {{false, false, false, false, true}, {weg, weg, weg, weg, {0, 0}}, true},
        {{false, false, false, false, false}, {weg, weg, weg, weg, weg}, false},
        {{true, false, false, false, false}, {{0, 0}, weg, weg, weg, weg}, true},
    };
    std::vector<QAction *> alle{gross};
    alle.insert(alle.end(), klein.begin(), klein.end());
    // The cases run on the same group one after the other, so a layout must not depend on what was
    // shown before. The last case follows the one that hid the group and therefore also checks
    // that the group comes back.
    for (const Fall &f : faelle) {
        for (size_t i = 0; i < alle.size(); ++i)
            alle[i]->setVisible(f.sichtbar[i]);
        for (size_t i = 0; i < alle.size(); ++i) {
            QToolButton *b = g->button(alle[i]);
            // isHidden tells whether the button itself was hidden. isVisible would be false for
            // every button, because the ribbon is not on screen.
            EXPECT_EQ(b->isHidden(), !f.sichtbar[i]) << i;
            EXPECT_EQ(zelle(g, b), f.zellen[i]) << i;
        }
        EXPECT_EQ(g->isHidden(), !f.gruppe);
    }

    // A deleted action takes its button out of the group.
    for (QAction *a : alle)
        a->setVisible(true);
    // alle[1] is the same pointer as klein[0], so neither may be used after this line.
    delete klein[0];
    // No event loop runs in this test, so calls queued for the group would stay pending. They are
    // delivered here, before the cells are read.
    QCoreApplication::sendPostedEvents(g, QEvent::MetaCall);
    EXPECT_EQ(zelle(g, g->buttons().at(2)), std::make_pair(0, 1));
}

// The action is changed only after its button exists, so the checks prove that later changes reach
// the button and not just that it copied the first state.
TEST(Ribbon, ButtonsFollowTheirAction)
{
    TRibbon ribbon;
    TRibbonGroup *g = ribbon.addPage(QStringLiteral("Verwaltung"), QStringLiteral("tbpgVerwaltung"))
                          ->addGroup(QStringLiteral("Kataloge"));
    QAction *a = action(&ribbon, "Act_Katalog_NurSichtbar", QStringLiteral("Nur sichtbare"));
    // Without this setChecked below would have no effect, since an action that is not checkable
    // ignores it.
    a->setCheckable(true);
    QToolButton *b = g->addAction(a, TRibbonGroup::ButtonSize::Small);
    // The name is "btn_" followed by the object name of the action.
    EXPECT_EQ(b->objectName(), QStringLiteral("btn_Act_Katalog_NurSichtbar"));
    EXPECT_EQ(b->text(), QStringLiteral("Nur sichtbare"));
    a->setText(QStringLiteral("Nur sichtbare Einträge"));
    a->setEnabled(false);
    a->setChecked(true);
    // A filled pixmap is enough to make the icon non-null; its colour does not matter to the
    // checks.
    QPixmap bild(16, 16);
    bild.fill(Qt::red);
    a->setIcon(QIcon(bild));
    EXPECT_EQ(b->text(), QStringLiteral("Nur sichtbare Einträge"));
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(b->icon().isNull());
    // The button runs its action.
    a->setEnabled(true);
    // The action has to be enabled again first, because click() does nothing on a disabled button.
    // The click also toggles the checkable action back to unchecked, but triggered is emitted once
    // all the same.
    QSignalSpy ausgeloest(a, &QAction::triggered);
    b->click();
    EXPECT_EQ(ausgeloest.count(), 1);
}

TEST(Ribbon, IconHandlerKeepsLargePicturesOfLargeButtons)
{
    // The icon handler configures the window's buttons before it is ever shown.
    QWidget fenster;
    // The window is the parent of the ribbon and of both actions, so they are deleted along with
    // it.
    auto *ribbon = new TRibbon(&fenster);
    TRibbonGroup *g = ribbon->addPage(QStringLiteral("Schüler"), QStringLiteral("tbpgSchueler"))
                          ->addGroup(QStringLiteral("Schüler"));
    QAction *gross = action(&fenster, "Act_Neu", QStringLiteral("Neu"));
    QAction *klein = action(&fenster, "Act_Suchen", QStringLiteral("Suchen"));
    // The indexes are stored on the actions, not on the buttons, and before the handler runs.
    SetActionImageIndex(gross, 0);
    SetActionImageIndex(klein, 1);
    QToolButton *bGross = g->addAction(gross, TRibbonGroup::ButtonSize::Large);
    QToolButton *bKlein = g->addAction(klein, TRibbonGroup::ButtonSize::Small);
    TIconHandlerDB handler(QStringLiteral("Tessil3"));
    handler.SetShowWarnings(false);
    // The handler is given its window before ConfigureComponents, which has to reach the buttons
    // through it.
    handler.SetLinkedForm(&fenster);
    handler.ConfigureComponents();
    // One pass of the handler has to leave two different sizes behind. A handler that set one size
    // for the whole window would fail one of these two checks.
    EXPECT_EQ(bGross->iconSize(), QSize(32, 32));
    EXPECT_EQ(bKlein->iconSize(), QSize(16, 16));
}

TEST(Ribbon, HiddenPagesAreSkipped)
{
    TRibbon ribbon;
    TRibbonPage *schueler = ribbon.addPage(QStringLiteral("Schüler"), QStringLiteral("tbpgSchueler"));
    TRibbonPage *verwaltung = ribbon.addPage(QStringLiteral("Verwaltung"), QStringLiteral("tbpgVerwaltung"));
    TRibbonPage *reports = ribbon.addPage(QStringLiteral("Reportverwaltung"), QStringLiteral("tbpgReports"));
    // The first page added becomes active without anybody asking for it.
    EXPECT_EQ(ribbon.activePage(), schueler);
    // page() looks up by caption and gives a null pointer for an unknown one, while findChild uses
    // the object name. The two names of a page are independent of each other.
    EXPECT_EQ(ribbon.page(QStringLiteral("Verwaltung")), verwaltung);
    EXPECT_EQ(ribbon.page(QStringLiteral("Gibt es nicht")), nullptr);
    EXPECT_EQ(ribbon.findChild<TRibbonPage *>(QStringLiteral("tbpgReports")), reports);

    // Created only after the pages were added, so the first page becoming active is not counted.
    QSignalSpy wechsel(&ribbon, &TRibbon::activePageChanged);
    ribbon.setPageVisible(verwaltung, false);
    EXPECT_FALSE(ribbon.isPageVisible(verwaltung));
    // Hidden and unknown pages are refused with false and leave the active page alone. Hiding a
    // page that is not active is no change either, so the signal count is still 0 below.
    EXPECT_FALSE(ribbon.setActivePage(QStringLiteral("Verwaltung")));
    EXPECT_EQ(ribbon.activePage(), schueler);
    EXPECT_FALSE(ribbon.setActivePage(QStringLiteral("Gibt es nicht")));
    EXPECT_EQ(wechsel.count(), 0);
    EXPECT_TRUE(ribbon.setActivePage(QStringLiteral("Reportverwaltung")));
    EXPECT_EQ(ribbon.activePage(), reports);
    EXPECT_EQ(wechsel.count(), 1);

    // Hiding the active page makes the first shown one active.
    ribbon.setPageVisible(reports, false);
    // Verwaltung is still hidden at this point, so Schüler is the only page that can take over.
    EXPECT_EQ(ribbon.activePage(), schueler);
    ribbon.setPageVisible(verwaltung, true);
    EXPECT_TRUE(ribbon.setActivePage(verwaltung));
    EXPECT_EQ(ribbon.activePage(), verwaltung);
    // The same again with Verwaltung shown. It was active just before and lies next to
    // Reportverwaltung, yet Schüler must win: the choice goes by page order, not by neighbourhood
    // or by what was active last.
    ribbon.setPageVisible(reports, true);
    ribbon.setActivePage(reports);
    ribbon.setPageVisible(reports, false);
    EXPECT_EQ(ribbon.activePage(), schueler);
    // The tab bar has to move along with the active page, or the marked tab and the shown buttons
    // would disagree.
    EXPECT_EQ(ribbon.findChild<QTabBar *>()->currentIndex(), 0);

    // With no page left, none of their buttons shows; one page back and its buttons show again.
    auto *seiten = ribbon.findChild<QWidget *>(QStringLiteral("RibbonSeiten"));
    // The pointer is used further down, so the test has to stop here if the container is not
    // found.
    ASSERT_TRUE(seiten);
    // Schüler is active when the loop starts. Hiding it hands over to Verwaltung, and hiding that
    // leaves nothing, since the reports page is hidden already and hiding it again changes
    // nothing.
    for (TRibbonPage *p : {schueler, verwaltung, reports})
        ribbon.setPageVisible(p, false);
    EXPECT_FALSE(ribbon.hasVisiblePage());
    EXPECT_TRUE(seiten->isHidden());
    // Leaving the minimised state normally brings the buttons back. Without a visible page it must
    // not, otherwise an empty container would appear.
    ribbon.setMinimized(true);
    ribbon.setMinimized(false);
    EXPECT_TRUE(seiten->isHidden());
    // Verwaltung is the only page shown now, so it becomes active without a call to setActivePage.
    ribbon.setPageVisible(verwaltung, true);
    EXPECT_FALSE(seiten->isHidden());
    EXPECT_EQ(ribbon.activePage(), verwaltung);
}

// A page shown again while the ribbon is on screen gets room for its tab.
TEST(Ribbon, APageShownLaterHasItsTabOnScreen)
{
    TRibbon ribbon;
    ribbon.addPage(QStringLiteral("Verwaltung"), QStringLiteral("tbpgVerwaltung"));
    ribbon.addPage(QStringLiteral("Schüler"), QStringLiteral("tbpgSchueler"));
    TRibbonPage *auswahl = ribbon.addPage(QStringLiteral("Auswahl"), QStringLiteral("tbpgAuswahl"));
    // Hidden before the window is first shown, so the tab bar is laid out for two tabs and has to
    // find room for the third later on.
    ribbon.setPageVisible(auswahl, false);
    ribbon.resize(900, 140);
    ribbon.show();
    QApplication::processEvents();
    ribbon.setPageVisible(auswahl, true);
    // Layout changes are carried out through posted events, so the geometry is valid only after
    // these have run.
    QApplication::processEvents();
    auto *reiter = ribbon.findChild<QTabBar *>();
    // Hidden pages keep their index in the tab bar, so the third page is index 2 whether shown or
    // not. tabRect gives a null rectangle for a hidden tab, which the next check would catch.
    const QRect tab = reiter->tabRect(2);
    EXPECT_FALSE(tab.isEmpty());
    // A tab that exists but reaches past the right edge of the bar would be cut off, so its right
    // edge is compared as well.
    EXPECT_LE(tab.right(), reiter->width()) << tab.right() << " " << reiter->width();
}

// A page wider than the window scrolls sideways, its scroll bar below the buttons, and the ribbon
// asks for no more width than a few tabs; a page that fits takes its usual height again.
TEST(Ribbon, WidePageScrollsInsteadOfWideningTheWindow)
{
    // The layout of the window matters here: it passes the minimum width of the ribbon on to the
    // window, and that is how a wide page could push the window open.
    QWidget fenster;
    auto *layout = new QVBoxLayout(&fenster);
    auto *ribbon = new TRibbon(&fenster);
    layout->addWidget(ribbon);
    // The stretch takes the spare height below the ribbon, so the heights measured later come from
    // the ribbon's own wishes.
    layout->addStretch(1);
    TRibbonPage *breit = ribbon->addPage(QStringLiteral("Breit"), QStringLiteral("tbpgBreit"));
    TRibbonPage *schmal = ribbon->addPage(QStringLiteral("Schmal"), QStringLiteral("tbpgSchmal"));
    langeGruppen(breit, &fenster, 12);
    schmal->addGroup(QStringLiteral("Eine"))->addAction(action(&fenster, "b", QStringLiteral("Knopf")));
    fenster.resize(600, 300);
    fenster.show();
    QApplication::processEvents();
    // Makes sure the page really is far wider than the window. If it fitted into 600 pixels, the
    // rest of the test would prove nothing.
    ASSERT_GT(breit->minimumSizeHint().width(), 2000);
    // The minimum of the window must stay below the width of the page. Had the layout asked for
    // more than 600, showing the window would have widened it, which the next check rules out.
    EXPECT_LT(fenster.minimumSizeHint().width(), 600);
    EXPECT_EQ(fenster.width(), 600);

    auto *seiten = ribbon->findChild<QWidget *>(QStringLiteral("RibbonSeiten"));
    ASSERT_TRUE(seiten);
    // Measured while the wide page is active, so it includes the room for the scroll bar. It is
    // the value to return to after the visit to the narrow page.
    const int hoehe = seiten->height();
    // The page's own height stays what its three rows need.
    EXPECT_GE(breit->height(), 98);
    ribbon->setActivePage(schmal);
    QApplication::processEvents();
    // The narrow page needs no scroll bar, so the container has to shrink and the page has to fill
    // it completely.
    EXPECT_LT(seiten->height(), hoehe);
    EXPECT_EQ(schmal->height(), seiten->height());
    ribbon->setActivePage(breit);
    QApplication::processEvents();
    // Going back must give exactly the old height. A scroll bar counted twice or forgotten on the
    // change of page would show here.
    EXPECT_EQ(seiten->height(), hoehe);
    // Every button of the wide page can be scrolled to.
    QToolButton *letzter = breit->groups().last()->buttons().last();
    // The scroll area is named after its page, with "Rolle" appended to the page's object name.
    auto *rolle = ribbon->findChild<QAbstractScrollArea *>(QStringLiteral("tbpgBreitRolle"));
    ASSERT_TRUE(rolle);
    rolle->horizontalScrollBar()->setValue(rolle->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    // The position is translated into viewport coordinates, where the offset of the scroll bar is
    // already included. The whole rectangle has to lie inside, not just its left corner.
    const QRect sichtbar(letzter->mapTo(rolle->viewport(), QPoint(0, 0)), letzter->size());
    EXPECT_TRUE(rolle->viewport()->rect().contains(sichtbar));
}

// On a page that scrolls sideways the large buttons keep the width of their captions.
TEST(Ribbon, LargeButtonsOfAScrollingPageShowTheirWholeCaption)
{
    QWidget fenster;
    auto *layout = new QVBoxLayout(&fenster);
    auto *ribbon = new TRibbon(&fenster);
    layout->addWidget(ribbon);
    TRibbonPage *seite = ribbon->addPage(QStringLiteral("Verwaltung"), QStringLiteral("tbpgVerwaltung"));
    // Eight groups of long captions make the page wider than the 600 pixels of the window. Only
    // then is there pressure to squeeze the large buttons.
    langeGruppen(seite, &fenster, 8);
    TRibbonGroup *programm = seite->addGroup(QStringLiteral("Programm"));
    // The two long captions test the width of the text. "OK" is so short that the lower limit of
    // 48 pixels decides for it.
    QList<QToolButton *> gross;
    for (const QString &text :
         {QStringLiteral("Einstellungen"), QStringLiteral("Programm beenden"), QStringLiteral("OK")})
        gross << programm->addAction(action(&fenster, "g", text), TRibbonGroup::ButtonSize::Large);
    fenster.resize(600, 300);
    fenster.show();
    QApplication::processEvents();
    auto *rolle = ribbon->findChild<QAbstractScrollArea *>(QStringLiteral("tbpgVerwaltungRolle"));
    ASSERT_TRUE(rolle);
    // Confirms that the page scrolls, otherwise the width checks below would pass for the wrong
    // reason.
    ASSERT_GT(rolle->horizontalScrollBar()->maximum(), 0);
    for (QToolButton *b : gross) {
        // Measured with the font of the button itself, so the check does not depend on which fonts
        // the machine has.
        const int textBreite = b->fontMetrics().horizontalAdvance(b->text());
        EXPECT_GE(b->width(), textBreite) << b->text().toStdString();
        EXPECT_GE(b->width(), 48) << b->text().toStdString();
        EXPECT_GE(b->height(), 56) << b->text().toStdString();
    }
}

TEST(Ribbon, MinimiseAndApplicationMenu)
{
    TRibbon ribbon;
    ribbon.addPage(QStringLiteral("Schüler"), QStringLiteral("tbpgSchueler"));
    ribbon.show();
    QApplication::processEvents();
    // Taken while the ribbon is open. Minimising has to save more than 50 pixels of it, and
    // opening again has to restore it exactly.
    const int hoch = ribbon.sizeHint().height();
    QSignalSpy minimiert(&ribbon, &TRibbon::minimizedChanged);
    // The first change goes through the button and the second through the setter, so both ways are
    // covered.
    ribbon.findChild<QToolButton *>(QStringLiteral("btnRibbonMinimieren"))->click();
    EXPECT_TRUE(ribbon.isMinimized());
    EXPECT_LT(ribbon.sizeHint().height(), hoch - 50);
    ribbon.setMinimized(false);
    EXPECT_FALSE(ribbon.isMinimized());
    ribbon.setMinimized(false); // no change, no signal
    // One signal for the click and one for opening again; the repeated call adds none.
    EXPECT_EQ(minimiert.count(), 2);
    EXPECT_EQ(ribbon.sizeHint().height(), hoch);

    QSignalSpy menue(&ribbon, &TRibbon::applicationMenuClicked);
    ribbon.applicationButton()->click();
    EXPECT_EQ(menue.count(), 1);
}

TEST(Ribbon, ThemeNamesSelectTheColours)
{
    // A part of the name decides, and case does not matter: "LUNA" and "Mtn_Luna" give the same
    // style, as do "SILVER" and "Ribbon - Silver". "Light" and "Windows 10" share one style, and a
    // name that matches nothing falls back to Luna.
    const struct
    {
        const char *name;
        TRibbonStyle style;
    } faelle[] = {
        {"LUNA", TRibbonStyle::Office2007Luna},     {"Mtn_Luna", TRibbonStyle::Office2007Luna},
        {"", TRibbonStyle::Office2007Luna},         {"Gibt es nicht", TRibbonStyle::Office2007Luna},
        {"SILVER", TRibbonStyle::Office2007Silver}, {"Ribbon - Silver", TRibbonStyle::Office2007Silver},
        {"Light", TRibbonStyle::Windows10},         {"Windows 10", TRibbonStyle::Windows10},
    };
    // One ribbon goes through all the names, so each call has to replace the colours of the one
    // before.
    TRibbon ribbon;
    for (const auto &f : faelle) {
        ribbon.ThemaFarbenSetzen(QString::fromUtf8(f.name));
        EXPECT_EQ(ribbon.themeStyle(), f.style) << f.name;
        // The expected colours come from the same table the icon handler offers, so changing a
        // shade does not break the test. name() gives the form #rrggbb, and the style sheet has to
        // contain it in that spelling.
        const TRibbonColours c = TIconHandler::RibbonColours(f.style);
        EXPECT_TRUE(ribbon.styleSheet().contains(c.Background.name())) << f.name;
        EXPECT_TRUE(ribbon.styleSheet().contains(c.Text.name())) << f.name;
    }
}

// Form 0 is a circle, 1 a rounded square, and any other value a triangle.
QIcon symbol(const QColor &farbe, int form)
{
    QIcon icon;
    // One picture for each icon size of the buttons, so neither small nor large ones have to
    // scale.
    for (int s : {16, 32}) {
        QPixmap p(s, s);
        // A new pixmap has undefined content, so it has to be cleared before painting.
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(farbe);
        painter.setPen(farbe.darker(150));
        // A tenth is left free on each side, which also leaves room for the outline. At 32 pixels
        // the shape starts at 3.2 and is 25.6 wide.
        const QRectF r(s * 0.1, s * 0.1, s * 0.8, s * 0.8);
        if (form == 0)
            painter.drawEllipse(r);
        else if (form == 1)
            painter.drawRoundedRect(r, s * 0.15, s * 0.15);
        else
            painter.drawPolygon(
                QPolygonF({r.bottomLeft(), QPointF(r.center().x(), r.top()), r.bottomRight()}));
        // The painter has to let go of the pixmap before it is handed to the icon, since a pixmap
        // should not be copied while it is being painted on.
        painter.end();
        icon.addPixmap(p);
    }
    return icon;
}

// A picture of the icon pack's sources, a drawn symbol where it cannot be read.
QIcon bild(const char *name, const QColor &farbe, int form)
{
    // The path is fixed at build time through the macro, so the pictures are found only where the
    // source tree is still in place.
    const QString datei =
        QStringLiteral(TESSIL_SOURCE_DIR "/tools/iconpack/icons/%1.svg").arg(QString::fromLatin1(name));
    QIcon icon(datei);
    // An icon made from a file name is not null even if the file is missing or no plugin can read
    // SVG. Only asking for a pixmap shows whether there is a picture.
    if (icon.pixmap(32, 32).isNull())
        return symbol(farbe, form);
    return icon;
}

TEST(Screenshots, Ribbon)
{
    // The pictures are for looking at and check nothing, so a normal test run skips them.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS not set";
    const struct
    {
        const char *thema;
        const char *datei;
        bool minimiert;
    } faelle[] = {{"LUNA", "ribbon-luna", false},
                  {"SILVER", "ribbon-silver", false},
                  {"LIGHT", "ribbon-light", false},
                  {"LUNA", "ribbon-minimiert", true}};
    // Each picture gets its own window, and the ribbon and its actions go with it at the end of
    // the round. Nothing carries over from one theme to the next.
    for (const auto &f : faelle) {
        QWidget fenster;
        fenster.setWindowTitle(QStringLiteral("Menüband (%1)").arg(QLatin1String(f.thema)));
        fenster.resize(900, 160);
        auto *layout = new QVBoxLayout(&fenster);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *ribbon = new TRibbon(&fenster);
        layout->addWidget(ribbon);
        layout->addStretch(1);
        TRibbonPage *seite = ribbon->addPage(QStringLiteral("Schüler"), QStringLiteral("tbpgSchueler"));
        ribbon->addPage(QStringLiteral("Verwaltung"), QStringLiteral("tbpgVerwaltung"));
        ribbon->addPage(QStringLiteral("Reportverwaltung"), QStringLiteral("tbpgReports"));
        TRibbonGroup *auswahl = seite->addGroup(QStringLiteral("Auswahl"));
        auswahl->addAction(action(&fenster, "Act_Auswahl_Alle", QStringLiteral("Alle\nmarkieren")))
            ->defaultAction()
            ->setIcon(bild("markieren", QColor(60, 130, 200), 1));
        const char *klein[][2] = {
            {"Filter auf markierte", "filter"}, {"Suchen", "suchen"}, {"Aktualisieren", "aktualisieren"}};
        // Counts through the small buttons so that the fallback symbols differ: circle, rounded
        // square, triangle.
        int n = 0;
        for (const auto &k : klein)
            auswahl
                ->addAction(action(&fenster, "Act_Klein", QString::fromUtf8(k[0])),
                            TRibbonGroup::ButtonSize::Small)
                ->defaultAction()
                ->setIcon(bild(k[1], QColor(220, 150, 40), n++ % 3));
        TRibbonGroup *bearbeiten = seite->addGroup(QStringLiteral("Schüler"));
        QAction *neu = action(&fenster, "Act_Neu", QStringLiteral("Neu"));
        neu->setIcon(bild("neu", QColor(70, 170, 80), 0));
        bearbeiten->addAction(neu);
        QAction *loeschen = action(&fenster, "Act_Loeschen", QStringLiteral("Löschen"));
        loeschen->setIcon(bild("loeschen", QColor(200, 60, 60), 2));
        // Disabled on purpose, so the picture also shows how the theme draws a greyed button.
        loeschen->setEnabled(false);
        bearbeiten->addAction(loeschen);
        QAction *versteckt = action(&fenster, "Act_Versteckt", QStringLiteral("Versteckt"));
        // Sits between two visible actions, so a gap left by a hidden button would be seen in the
        // picture.
        versteckt->setVisible(false);
        bearbeiten->addAction(versteckt);
        QAction *pruefen = action(&fenster, "Act_Drucken", QStringLiteral("Drucken"));
        // Checked, so that the pressed look of a button is in the picture too.
        pruefen->setCheckable(true);
        pruefen->setChecked(true);
        pruefen->setIcon(bild("drucken", QColor(130, 90, 180), 1));
        bearbeiten->addAction(pruefen, TRibbonGroup::ButtonSize::Small);
        // A group with only hidden actions does not show.
        QAction *leer = action(&fenster, "Act_Leer", QStringLiteral("Leer"));
        leer->setVisible(false);
        seite->addGroup(QStringLiteral("Unsichtbar"))->addAction(leer);
        ribbon->ThemaFarbenSetzen(QString::fromLatin1(f.thema));
        // Set last, once the pages are filled, just before the picture is taken.
        ribbon->setMinimized(f.minimiert);
        uitest::shootWindow(&fenster, QString::fromLatin1(f.datei));
    }
}

} // namespace ribbon_test
