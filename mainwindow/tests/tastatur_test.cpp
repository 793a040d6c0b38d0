// The window's keyboard rules: every key case of the window and of the student grid, with the
// course-list modifier the quick filter reads afterwards, and the signed-in window handing the
// modifier held to the grade grid's course column.

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "mainwindow/card/notengitter.h"
#include "mainwindow/kategoriefilter.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/tastatur.h"
#include "mainwindow/tests/sessiontestsupport.h"

namespace tastatur_test {

using mainwindow::FormKeyDown;
using mainwindow::grdSchuelerKeyDown;
using mainwindow::TTastenAktion;
using mainwindow::TTastenErgebnis;
using mainwindow::TTastenZustand;

constexpr Qt::KeyboardModifiers kKeine = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

struct Fall
{
    const char *name;
    int key;
    Qt::KeyboardModifiers mods;
    TTastenZustand zustand;
    TTastenAktion aktion;
    bool verbraucht;
    int kurse;
};

// Filter tree shown, search enabled, grid focused; the last field is the value before the key.
TTastenZustand Z(bool schnellfilter, bool baum, bool suche, bool grid, int kurse = 0)
{
    return {schnellfilter, baum, suche, grid, kurse};
}

TEST(Tastatur, FormKeyDownTable)
{
    using A = TTastenAktion;
    const Fall faelle[] = {
        // Enter: an open filter tree only closes; otherwise the search runs when it may.
        {"Enter closes the tree", Qt::Key_Return, kKeine, Z(true, true, true, false), A::HideFilterTree,
         false, 0},
        {"Enter runs the search", Qt::Key_Return, kKeine, Z(true, false, true, false), A::RunSearch, false,
         0},
        {"keypad Enter runs it too", Qt::Key_Enter, kKeine, Z(true, false, true, false), A::RunSearch, false,
         0},
        {"Enter, search disabled", Qt::Key_Return, kKeine, Z(true, false, false, true), A::None, false, 0},
        // Escape and Ctrl+F only in the grid.
        {"Escape in the grid", Qt::Key_Escape, kKeine, Z(true, false, true, true), A::CloseSearchPanel, false,
         0},
        {"Escape elsewhere", Qt::Key_Escape, kKeine, Z(true, false, true, false), A::None, false, 0},
        {"Ctrl+F in the grid, value restored", Qt::Key_F, kCtrl, Z(true, false, false, true, 0),
         A::OpenSearchPanel, true, 0},
        {"Ctrl+F elsewhere keeps Ctrl's 1", Qt::Key_F, kCtrl, Z(true, false, false, false, 0), A::None, false,
         1},
        {"F without Ctrl is a letter", Qt::Key_F, kKeine, Z(true, false, false, true, 0), A::None, false, 0},
        {"Shift+F is a letter", Qt::Key_F, kShift, Z(true, false, false, true, 0), A::None, false, 2},
        // F2 and F3 wherever the focus is.
        {"F2", Qt::Key_F2, kKeine, Z(true, false, false, false), A::FocusGrid, false, 0},
        {"F3", Qt::Key_F3, kKeine, Z(true, false, false, true), A::ResetAndFocusName, false, 0},
        // The modifier of any key sets the course-list reach while the quick filter is on ...
        {"Ctrl alone", Qt::Key_Control, kCtrl, Z(true, false, false, false, 0), A::None, false, 1},
        {"Shift alone", Qt::Key_Shift, kShift, Z(true, false, false, false, 0), A::None, false, 2},
        // Qt leaves the pressed modifier key out of its own event's modifiers
        {"Ctrl alone as Qt reports it", Qt::Key_Control, kKeine, Z(true, false, false, false, 0), A::None,
         false, 1},
        {"Shift alone as Qt reports it", Qt::Key_Shift, kKeine, Z(true, false, false, false, 0), A::None,
         false, 2},
        {"Ctrl+Shift counts as Ctrl", Qt::Key_A, kCtrl | kShift, Z(true, false, false, false, 0), A::None,
         false, 1},
        {"plain key keeps the value", Qt::Key_A, kKeine, Z(true, false, false, false, 1), A::None, false, 1},
        // ... and is 2 without it, Ctrl or not.
        {"no quick filter", Qt::Key_A, kKeine, Z(false, false, false, false, 0), A::None, false, 2},
        {"no quick filter, Ctrl", Qt::Key_Control, kCtrl, Z(false, false, false, false, 0), A::None, false,
         2},
        {"no quick filter, Ctrl+F", Qt::Key_F, kCtrl, Z(false, false, false, true, 0), A::OpenSearchPanel,
         true, 2},
    };
    for (const Fall &f : faelle) {
        const TTastenErgebnis e = FormKeyDown(f.key, f.mods, f.zustand);
        EXPECT_EQ(e.aktion, f.aktion) << f.name;
        EXPECT_EQ(e.verbraucht, f.verbraucht) << f.name;
        EXPECT_EQ(e.kurseJGUebergreifend, f.kurse) << f.name;
        EXPECT_EQ(e.zeilen, 0) << f.name;
    }
}

TEST(Tastatur, GridKeyDownTable)
{
    using A = TTastenAktion;
    const struct
    {
        int key;
        Qt::KeyboardModifiers mods;
        TTastenAktion aktion;
        int zeilen;
        bool verbraucht;
    } faelle[] = {
        {Qt::Key_PageUp, kKeine, A::MoveRows, -10, true},
        {Qt::Key_PageDown, kKeine, A::MoveRows, 10, true},
        {Qt::Key_Up, kKeine, A::MoveRows, -1, true},
        {Qt::Key_Down, kShift, A::MoveRows, 1, true},
        {Qt::Key_Insert, kKeine, A::InsertStudent, 0, true},
        {Qt::Key_Home, kKeine, A::None, 0, false},
        {Qt::Key_Space, kKeine, A::None, 0, false},
        {Qt::Key_Delete, kCtrl, A::None, 0, false},
    };
    for (const auto &f : faelle) {
        const TTastenErgebnis e = grdSchuelerKeyDown(f.key, f.mods);
        EXPECT_EQ(e.aktion, f.aktion) << f.key;
        EXPECT_EQ(e.zeilen, f.zeilen) << f.key;
        EXPECT_EQ(e.verbraucht, f.verbraucht) << f.key;
        // The grid leaves the course-list reach alone.
        EXPECT_FALSE(e.kurseJGUebergreifend.has_value()) << f.key;
    }
}

TEST(Tastatur, TheKeyHeldSetsTheReachOfTheGradeGridsCourseList)
{
    sessiontest::DemoSitzung demo;
    ovrak::DemoOptions options;
    options.students = 10;
    DEMO_AUFBAUEN(demo, options);
    sessiontest::DemoAnmeldung anmeldung(demo);
    ASSERT_TRUE(anmeldung.starten()) << anmeldung.meldungen.join(u'|').toStdString();
    Tfrm_Hauptformular &fenster = anmeldung.fenster();
    auto *gitter = fenster.findChild<mainwindow::TNotenGitterSeite *>();
    ASSERT_NE(gitter, nullptr);
    ASSERT_EQ(fenster.SchuelerListe()->KategorieFilter(), nullptr) << "the demo school uses the quick filter";
    EXPECT_EQ(gitter->KurseJGUebergreifend, 0) << "the row's grade level until a key is held";
    const struct
    {
        QEvent::Type art;
        int key;
        Qt::KeyboardModifiers mods;
        int reichweite;
    } schritte[] = {
        {QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, 1},
        {QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier, 0},
        {QEvent::KeyPress, Qt::Key_K, Qt::ShiftModifier, 2},
        {QEvent::KeyRelease, Qt::Key_K, Qt::ShiftModifier, 0},
        {QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, 0},
    };
    for (const auto &s : schritte) {
        QKeyEvent taste(s.art, s.key, s.mods);
        QApplication::sendEvent(&fenster, &taste);
        EXPECT_EQ(gitter->KurseJGUebergreifend, s.reichweite) << s.key << (s.art == QEvent::KeyPress ? " down" : " up");
    }
}

} // namespace tastatur_test
