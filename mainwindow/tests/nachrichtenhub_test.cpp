// The message hub on small stand-in windows: wheel routing into a scroll box, the filter tree's
// outside click and the order of posted private messages.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWheelEvent>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "mainwindow/nachrichtenhub.h"

namespace nachrichtenhub_test {

using mainwindow::TNachrichtenHub;

// A scroll box scrolled to 500 with a label, a combo box and a grid in its visible part.
struct Fenster
{
    QWidget fenster;
    QScrollArea *box = nullptr;
    QLabel *label = nullptr;
    QComboBox *combo = nullptr;
    QTableWidget *grid = nullptr;

    // The order matters: a scroll bar clamps setValue to its range, so the 3000 high content is
    // set and the window shown before 500 is asked for. Label and combo at y 520 then lie 20 below
    // the upper edge of the view, the grid 70 below it.
    explicit Fenster(int schritt)
    {
        fenster.setGeometry(50, 50, 420, 320);
        box = new QScrollArea(&fenster);
        box->setGeometry(0, 0, 420, 320);
        auto *inhalt = new QWidget;
        inhalt->resize(400, 3000);
        label = new QLabel(QStringLiteral("Name"), inhalt);
        label->setGeometry(250, 520, 100, 30);
        combo = new QComboBox(inhalt);
        combo->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        // The middle of three entries, so a wheel step in either direction that reached the combo
        // would change the index.
        combo->setCurrentIndex(1);
        combo->setGeometry(10, 520, 150, 30);
        // Fifty rows in a height of 150 give the grid a scroll range of its own, so it has a use
        // for wheel steps itself.
        grid = new QTableWidget(50, 2, inhalt);
        grid->setGeometry(10, 570, 200, 150);
        box->setWidget(inhalt);
        box->verticalScrollBar()->setSingleStep(schritt);
        fenster.show();
        box->verticalScrollBar()->setValue(500);
    }

    int Position() const { return box->verticalScrollBar()->value(); }
};

QPoint Mitte(const QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

// Sends one wheel step to the receiver with the mouse at the global point.
void Rad(QWidget *empfaenger, const QPoint &global, int delta)
{
    // Qt counts 120 for one notch of a common wheel; a positive delta lowers the scroll position.
    // Both positions describe the same point, even when the receiver is not the widget under the
    // mouse.
    QWheelEvent event(empfaenger->mapFromGlobal(global), global, QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(empfaenger, &event);
}

class NachrichtenHubTest : public ::testing::Test
{
protected:
    // Installed on the application, the hub sees an event before the widget it is sent to and can
    // keep it from that widget.
    void SetUp() override { qApp->installEventFilter(&hub); }
    void TearDown() override { qApp->removeEventFilter(&hub); }
    TNachrichtenHub hub;
};

// GridUeberBox has the mouse over the grid but sends the event to the viewport of the box, as
// happens when a wheel event the grid ignored is handed on to its parents.
enum class Ziel { Label, Combo, Grid, GridUeberBox };

struct RadFall
{
    const char *name;
    Ziel ziel;
    int schritt;
    std::vector<int> deltas;
    int erwartet;
};

TEST_F(NachrichtenHubTest, MausradScrolltDieBoxUnterDerMaus)
{
    // Three deltas of 40 add up to 120, one notch, and 500 - 32 gives 468, while a single 60 moves
    // nothing; -240 is two notches down, 500 + 64 = 564. With a single step of 50 a notch moves 50
    // instead of 32.
    const RadFall faelle[] = {
        {"unter einer Rastung nichts", Ziel::Label, 8, {60}, 500},
        {"kleine Schritte summiert", Ziel::Label, 8, {40, 40, 40}, 468},
        {"Schritt 8 scrollt 32", Ziel::Label, 8, {120}, 468},
        {"Schritt 50 scrollt 50", Ziel::Label, 50, {120}, 450},
        {"zwei Rastungen abwaerts", Ziel::Label, 8, {-240}, 564},
        {"ueber der Combo scrollt die Box", Ziel::Combo, 8, {120}, 468},
        {"ueber dem Grid nicht", Ziel::Grid, 8, {120, -120}, 500},
        {"ueber dem Grid, an die Box weitergereicht", Ziel::GridUeberBox, 8, {120}, 500},
    };
    for (const RadFall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        Fenster f(fall.schritt);
        ASSERT_EQ(f.Position(), 500);
        QWidget *unterMaus = fall.ziel == Ziel::Label   ? static_cast<QWidget *>(f.label)
                             : fall.ziel == Ziel::Combo ? static_cast<QWidget *>(f.combo)
                                                        : f.grid->viewport();
        const QPoint p = Mitte(unterMaus);
        ASSERT_EQ(mainwindow::ControlUnterMaus(p), unterMaus);
        QWidget *empfaenger = fall.ziel == Ziel::GridUeberBox ? f.box->viewport() : unterMaus;
        for (int delta : fall.deltas)
            Rad(empfaenger, p, delta);
        EXPECT_EQ(f.Position(), fall.erwartet);
        // Checked in each case, but it counts for Combo: a combo box that gets the wheel step
        // switches its entry.
        EXPECT_EQ(f.combo->currentIndex(), 1);
    }
}

TEST(NachrichtenHub, UmgebendeScrollBoxPrueftNurDieEltern)
{
    Fenster f(8);
    EXPECT_EQ(mainwindow::UmgebendeScrollBox(f.combo), f.box);
    // The grid is passed over although it scrolls too; the search goes on to the QScrollArea
    // around it. The box itself yields null because the search begins at its parent, the plain
    // window.
    EXPECT_EQ(mainwindow::UmgebendeScrollBox(f.grid->viewport()), f.box);
    EXPECT_EQ(mainwindow::UmgebendeScrollBox(f.box), nullptr);
    EXPECT_EQ(mainwindow::UmgebendeScrollBox(nullptr), nullptr);
}

struct KlickFall
{
    const char *name;
    bool baumOffen;
    bool imBaum;
    bool baumDanachOffen;
    bool knopfGedrueckt;
};

TEST_F(NachrichtenHubTest, KlickAusserhalbSchliesstDenFilterbaum)
{
    // The press that closes the tree is used up: in the second case it hits the button, yet the
    // button is not down. With the tree already closed the same press gets through.
    const KlickFall faelle[] = {
        {"im offenen Baum", true, true, true, false},
        {"neben dem offenen Baum", true, false, false, false},
        {"Baum geschlossen", false, false, false, true},
    };
    for (const KlickFall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        QWidget fenster;
        fenster.setGeometry(50, 50, 400, 300);
        auto *baum = new QTreeWidget(&fenster);
        baum->setGeometry(10, 10, 150, 200);
        auto *knopf = new QPushButton(QStringLiteral("Suchen"), &fenster);
        knopf->setGeometry(200, 10, 100, 30);
        fenster.show();
        baum->setVisible(fall.baumOffen);
        hub.FilterBaumSetzen(baum);

        QWidget *ziel = fall.imBaum ? baum->viewport() : static_cast<QWidget *>(knopf);
        const QPoint p = Mitte(ziel);
        QMouseEvent druck(QEvent::MouseButtonPress, ziel->mapFromGlobal(p), p, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(ziel, &druck);

        EXPECT_EQ(baum->isVisible(), fall.baumDanachOffen);
        EXPECT_EQ(knopf->isDown(), fall.knopfGedrueckt);
        // The tree goes with the window at the end of the pass while the hub lives on to the next
        // case, so the hub lets go of it first.
        hub.FilterBaumSetzen(nullptr);
    }
}

struct GriffFall
{
    const char *name;
    QPoint bis; // where the corner dragged from (295, 395) is released
    QSize erwartet;
};

TEST(NachrichtenHub, FilterbaumGriffHaeltDieMindestgroesse)
{
    // The drag adds its distance to 300 x 400: from (295, 395) to (395, 495) gives 400 x 500.
    // Release at x 95 would leave a width of 100, held at the filter box's 250; release at y 95
    // would leave a height of 100, held at 200.
    const GriffFall faelle[] = {
        {"groesser", {395, 495}, {400, 500}},
        {"schmaler als die Filterbox", {95, 495}, {250, 500}},
        {"niedriger als 200", {395, 95}, {400, 200}},
    };
    for (const GriffFall &fall : faelle) {
        SCOPED_TRACE(fall.name);
        QWidget fenster;
        auto *filterBox = new QComboBox(&fenster);
        filterBox->setGeometry(0, 0, 250, 25);
        auto *panel = new QWidget(&fenster);
        panel->setGeometry(0, 25, 300, 400);
        mainwindow::TFilterBaumGriff griff(panel, filterBox);

        auto maus = [panel](QEvent::Type art, QPoint p, Qt::MouseButtons knoepfe) {
            QMouseEvent event(art, p, panel->mapToGlobal(p), Qt::LeftButton, knoepfe, Qt::NoModifier);
            QApplication::sendEvent(panel, &event);
        };
        maus(QEvent::MouseMove, {150, 200}, Qt::NoButton);
        EXPECT_FALSE(panel->testAttribute(Qt::WA_SetCursor));
        maus(QEvent::MouseMove, {295, 395}, Qt::NoButton);
        EXPECT_EQ(panel->cursor().shape(), Qt::SizeFDiagCursor);
        maus(QEvent::MouseButtonPress, {295, 395}, Qt::LeftButton);
        maus(QEvent::MouseMove, fall.bis, Qt::LeftButton);
        maus(QEvent::MouseButtonRelease, fall.bis, Qt::NoButton);
        EXPECT_EQ(panel->size(), fall.erwartet);
    }
}

TEST(NachrichtenHub, PrivateNachrichtenLaufenInDerReihenfolgeDesSendens)
{
    TNachrichtenHub hub;
    QStringList lauf;
    // Registered in another order than sent below, STIL first here and last there, so the list
    // matches only if the order of sending decides.
    for (int nummer : {mainwindow::NACHRICHT_STIL, mainwindow::NACHRICHT_BACKSTAGE_AUFBAUEN,
                       mainwindow::NACHRICHT_BACKSTAGE_ZEIGEN})
        hub.NachrichtRegistrieren(nummer, [&lauf, nummer](const QString &parameter) {
            lauf << QString::number(nummer) + parameter;
        });

    hub.NachrichtSenden(mainwindow::NACHRICHT_BACKSTAGE_AUFBAUEN);
    hub.NachrichtSenden(mainwindow::NACHRICHT_KATALOGE_ZEIGEN); // nobody registered
    hub.NachrichtSenden(mainwindow::NACHRICHT_BACKSTAGE_ZEIGEN);
    hub.NachrichtSenden(mainwindow::NACHRICHT_STIL, QStringLiteral(":Windows10"));
    EXPECT_TRUE(lauf.isEmpty()); // posted, not run at once

    // Delivers the hub's queued calls without an event loop. The number nobody registered for
    // leaves no entry, and only the last message carries a parameter.
    QCoreApplication::sendPostedEvents(&hub, QEvent::MetaCall);
    EXPECT_EQ(lauf, (QStringList{"1127", "1129", "1049:Windows10"}));
}

} // namespace nachrichtenhub_test
