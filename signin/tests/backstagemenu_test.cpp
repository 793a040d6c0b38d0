/*
 * Tests the backstage menu widget by sending it made-up mouse and wheel events and checking its
 * state, its callbacks and its painted pixels. Two helpers build the events, and a third builds a
 * menu of known size, so that the expected positions can be worked out by hand. The numbers rest
 * on a title area of 60 pixels, items of 48 and dividers of 15. Within a test the steps build on
 * each other, since scroll position, pressed item and hover carry over from one event to the next.
 */
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "signin/backstagemenu.h"

namespace {

// For a release the left button is the cause but no longer held; for a move it is held but not the
// cause. Every move therefore looks like a drag. sendEvent delivers at once, so the result can be
// checked right after the call.
void maus(QWidget &w, QEvent::Type typ, QPoint pt)
{
    const Qt::MouseButtons knoepfe = typ == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton knopf = typ == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(typ, QPointF(pt), w.mapToGlobal(QPointF(pt)), knopf, knoepfe, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// The delta is the wheel angle, 120 for one notch; the pixel delta stays empty.
void rad(QWidget &w, int delta)
{
    QWheelEvent e(QPointF(20, 100), w.mapToGlobal(QPointF(20, 100)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

// A menu 190 x 300 with a title and n items of 48 pixels.
std::unique_ptr<TBackstageMenu> menuMit(int n, const QString &titel = QStringLiteral("Verwaltung"))
{
    auto m = std::make_unique<TBackstageMenu>();
    m->resize(190, 300);
    m->setCaption(titel);
    // The items are added as one batch between BeginUpdate and EndUpdate.
    m->BeginUpdate();
    for (int i = 0; i < n; ++i)
        m->Add(QStringLiteral("Eintrag %1").arg(i));
    m->EndUpdate();
    return m;
}

} // namespace

TEST(BackstageMenu, ScrollStripAndWheelBounds)
{
    // 240 pixels below the title: 5 items fit, 8 need the strip; 3 items more = 144 pixels.
    auto m = menuMit(8);
    EXPECT_EQ(m->VisibleHeight(), 240);
    EXPECT_EQ(m->TotalHeight(), 384);
    ASSERT_TRUE(m->ScrollNeeded());
    EXPECT_EQ(m->ScrollStrip(), QRect(190 - 24, 60, 24, 240));
    EXPECT_EQ(m->ThumbHeight(), 150); // 240 * 240 / 384

    struct Fall
    {
        int delta;
        int erwartet;
    };
    // Down is a negative delta; half notches are summed; never below 0 nor past 144.
    const Fall faelle[] = {{-120, 24}, {-60, 24},        {-60, 48},   {120, 24}, {240, 0},
                           {360, 0},   {-120 * 10, 144}, {-120, 144}, {120, 120}};
    // Each case starts where the one before it ended, so their order matters. One notch moves 24
    // pixels: the first -60 changes nothing, the second completes the notch and leads from 24 to
    // 48. Ten notches would add 240 but stop at 144.
    for (const Fall &f : faelle) {
        rad(*m, f.delta);
        EXPECT_EQ(m->ScrollPos(), f.erwartet) << "delta " << f.delta;
    }
    // The position is 120 here, so the thumb starts at 60 + 75 = 135.
    EXPECT_EQ(m->ThumbRect().top(), 60 + qRound(120 * 240.0 / 384));

    // Fitting items or no visible items: no strip, no scrolling.
    for (int n : {0, 5}) {
        // Five items are the limit case: 5 * 48 = 240 fills the visible height exactly and still
        // needs no strip.
        auto k = menuMit(n);
        EXPECT_FALSE(k->ScrollNeeded()) << n;
        rad(*k, -120);
        EXPECT_EQ(k->ScrollPos(), 0) << n;
        EXPECT_TRUE(k->ThumbRect().isNull());
    }
    auto unsichtbar = menuMit(8);
    for (int i = 0; i < 8; ++i)
        unsichtbar->Items()[i]->setVisible(false);
    EXPECT_EQ(unsichtbar->TotalHeight(), 0);
    EXPECT_FALSE(unsichtbar->ScrollNeeded());

    // A disabled menu ignores the wheel.
    auto aus = menuMit(8);
    aus->setEnabled(false);
    rad(*aus, -120);
    EXPECT_EQ(aus->ScrollPos(), 0);
}

// A shared edge belongs to the upper row: 108 still hits a, and 109 is the first pixel of the
// divider. Only the first row includes its own top edge, 60.
TEST(BackstageMenu, HitTestBordersDividersAndLevels)
{
    auto m = std::make_unique<TBackstageMenu>();
    m->resize(190, 400);
    m->setCaption(QStringLiteral("T"));
    TBackStageMenuItem *a = m->Add(QStringLiteral("A"));
    TBackStageMenuItem *d = m->AddDivider();
    TBackStageMenuItem *b = m->Add(QStringLiteral("B"));
    TBackStageMenuItem *versteckt = m->Add(QStringLiteral("versteckt"));
    versteckt->setVisible(false);
    TBackStageMenuItem *c = m->Add(QStringLiteral("C"));

    struct Fall
    {
        int y;
        TBackStageMenuItem *erwartet;
    };
    // a 60..108, divider 108..123, b 123..171, c 171..219 (the hidden item takes no space)
    const Fall faelle[] = {{59, nullptr}, {60, a},  {107, a}, {108, a}, {109, d},      {123, d},
                           {124, b},      {171, b}, {172, c}, {219, c}, {220, nullptr}};
    for (const Fall &f : faelle)
        EXPECT_EQ(m->ItemAtPos(10, f.y), f.erwartet) << "y " << f.y;

    // Indent: 20 pixels per level, sub menus 10 further right.
    b->setLevel(2);
    // Two levels of 20 pixels each make 40.
    EXPECT_EQ(m->TextLeft(b) - m->TextLeft(a), 40);
    EXPECT_EQ(m->TextLeft(a), 10);
    m->setStyle(bsSubMenu);
    EXPECT_EQ(m->TextLeft(a), 20);
    EXPECT_EQ(m->ColorNormal(), QColor(241, 241, 241));
    m->setStyle(bsMainMenu);
    EXPECT_EQ(m->ColorPressed(), QColor(18, 64, 120));

    // The search ignores case, and the divider counts, so "B" has index 2.
    EXPECT_EQ(m->IndexOf(QStringLiteral("b")), 2);
    EXPECT_EQ(m->IndexOf(QStringLiteral("fehlt")), -1);
    // A current item is set first to show that Clear resets it along with the items.
    m->setItemCurrent(c);
    m->Clear();
    EXPECT_EQ(m->ItemCurrent(), nullptr);
    EXPECT_EQ(m->Items().Count(), 0);
}

TEST(BackstageMenu, PressOnOneReleaseOnAnotherClicksTheSecond)
{
    // Without a title the rows start at 0: item 0 covers 0 to 48, item 1 reaches to 96, item 2 to
    // 144 and item 3 to 192. All four fit into 300 pixels, so no strip takes part.
    auto m = menuMit(4, QString());
    QList<QString> geklickt;
    m->OnItemClick = [&](TBackStageMenuItem *item) { geklickt.append(item->Text()); };
    maus(*m, QEvent::MouseButtonPress, {20, 10});   // item 0
    maus(*m, QEvent::MouseButtonRelease, {20, 60}); // item 1
    EXPECT_EQ(geklickt, QList<QString>{QStringLiteral("Eintrag 1")});
    EXPECT_EQ(m->ItemCurrent(), m->Items()[0]); // the pressed one stays drawn pressed

    // Disabled item, divider and disabled menu neither press nor click.
    geklickt.clear();
    m->Items()[2]->setEnabled(false);
    // Item 2 is disabled by itself, while item 3 at y 160 is enabled and is only blocked by the
    // disabled menu.
    maus(*m, QEvent::MouseButtonPress, {20, 110});
    maus(*m, QEvent::MouseButtonRelease, {20, 110});
    m->setEnabled(false);
    maus(*m, QEvent::MouseButtonPress, {20, 160});
    maus(*m, QEvent::MouseButtonRelease, {20, 160});
    EXPECT_TRUE(geklickt.isEmpty());
    EXPECT_EQ(m->ItemCurrent(), m->Items()[0]);

    // Hover follows the mouse, only over clickable items.
    m->setEnabled(true);
    maus(*m, QEvent::MouseMove, {20, 160});
    EXPECT_EQ(m->ItemHot(), m->Items()[3]);
    // Item 2 is still disabled, so moving onto it clears the hover instead of leaving it on item
    // 3.
    maus(*m, QEvent::MouseMove, {20, 110});
    EXPECT_EQ(m->ItemHot(), nullptr);
}

TEST(BackstageMenu, ActionsRunOrReportAndInvisibleOnesAreNotAdded)
{
    TBackstageMenu m;
    m.resize(190, 300);
    // The actions live on the stack with the menu as parent. They are declared after it and so are
    // destroyed first, which takes them off the menu's child list before the menu would delete its
    // children.
    QAction an(QStringLiteral("&Datenbank sichern"), &m);
    QAction aus(QStringLiteral("Datenbank löschen"), &m);
    aus.setEnabled(false);
    QAction versteckt(QStringLiteral("Versteckt"), &m);
    versteckt.setVisible(false);

    EXPECT_EQ(m.Add(&versteckt), nullptr);
    EXPECT_EQ(m.Add(&versteckt, QStringLiteral("Text")), nullptr);
    // The cast picks the overload for actions, as Add also takes a text.
    EXPECT_EQ(m.Add(static_cast<QAction *>(nullptr)), nullptr);
    EXPECT_EQ(m.Items().Count(), 0);

    TBackStageMenuItem *i1 = m.Add(&an);
    TBackStageMenuItem *i2 = m.Add(&aus);
    ASSERT_TRUE(i1 && i2);
    // The "&" that marks the shortcut letter is not part of the shown text, and a later change of
    // the action's text shows up in the item.
    EXPECT_EQ(i1->Anzeigetext(), QStringLiteral("Datenbank sichern"));
    an.setText(QStringLiteral("Sichern"));
    EXPECT_EQ(i1->Anzeigetext(), QStringLiteral("Sichern"));

    int ausgefuehrt = 0;
    QObject::connect(&an, &QAction::triggered, [&] { ++ausgefuehrt; });
    QList<TBackStageMenuItem *> gemeldet;
    m.OnItemClick = [&](TBackStageMenuItem *item) { gemeldet.append(item); };

    // An enabled action is triggered and OnItemClick stays silent; for the disabled one below it
    // is the other way round.
    maus(m, QEvent::MouseButtonPress, {20, 10});
    maus(m, QEvent::MouseButtonRelease, {20, 10});
    EXPECT_EQ(ausgefuehrt, 1);
    EXPECT_TRUE(gemeldet.isEmpty());

    maus(m, QEvent::MouseButtonPress, {20, 60});
    maus(m, QEvent::MouseButtonRelease, {20, 60});
    EXPECT_EQ(ausgefuehrt, 1);
    EXPECT_EQ(gemeldet, QList<TBackStageMenuItem *>{i2});
}

TEST(BackstageMenu, ThumbDragScrollsByTheRatio)
{
    auto m = menuMit(8); // ratio 240/384
    // x 180 lies in the strip, which starts at 166, and y 100 on the thumb, which reaches from 60
    // to 210.
    maus(*m, QEvent::MouseButtonPress, {180, 100});
    EXPECT_EQ(m->ItemCurrent(), nullptr); // the strip presses no item
    maus(*m, QEvent::MouseMove, {180, 130});
    EXPECT_EQ(m->ScrollPos(), 48); // 30 / 0.625
    // 300 pixels from the press would be 480 in the list, so the position stops at 144.
    maus(*m, QEvent::MouseMove, {180, 400});
    EXPECT_EQ(m->ScrollPos(), 144);
    maus(*m, QEvent::MouseButtonRelease, {180, 400});
    // This move still reports the left button as held, so it is the release event that must have
    // ended the drag.
    maus(*m, QEvent::MouseMove, {180, 60});
    EXPECT_EQ(m->ScrollPos(), 144); // the drag ended
}

TEST(BackstageMenu, PaintsStripTitleLineAndPressedItem)
{
    auto m = menuMit(8);
    m->setItemCurrent(m->Items()[0]);
    const QImage bild = m->grab().toImage();
    // The points below are widget coordinates; they fit the image only at a pixel ratio of 1,
    // which this size check ensures.
    ASSERT_EQ(bild.size(), QSize(190, 300));
    struct Fall
    {
        QPoint punkt;
        QColor farbe;
        const char *was;
    };
    // The menu is not scrolled, so the thumb covers 60 to 210: y 135 is its middle and y 290 lies
    // below it. The last column, x 189, shows the normal colour beside the thumb.
    const Fall faelle[] = {
        {{5, 30}, m->ColorNormal(), "title area"},
        {{100, 56}, m->ColorHovered(), "line below the title"},
        {{5, 80}, m->ColorPressed(), "pressed item"},
        {{5, 130}, m->ColorNormal(), "normal item"},
        {{190 - 12, 60 + 75}, m->ColorPressed(), "thumb"},
        {{190 - 1, 60 + 75}, m->ColorNormal(), "thumb border"},
        {{190 - 12, 290}, m->ColorNormal(), "strip below the thumb"},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(QColor(bild.pixel(f.punkt)), f.farbe) << f.was;

    // No visible items: background and title only, no strip.
    auto leer = menuMit(0);
    const QImage leerBild = leer->grab().toImage();
    EXPECT_EQ(QColor(leerBild.pixel(190 - 12, 200)), leer->ColorNormal());

    // Copies of a collection take the texts only.
    TBackstageMenu kopie;
    // The level is set before copying; otherwise the 0 in the copy would prove nothing.
    m->Items()[1]->setLevel(2);
    kopie.setItems(m->Items());
    ASSERT_EQ(kopie.Items().Count(), 8);
    EXPECT_EQ(kopie.Items()[1]->Text(), QStringLiteral("Eintrag 1"));
    EXPECT_EQ(kopie.Items()[1]->Level(), 0);
}
