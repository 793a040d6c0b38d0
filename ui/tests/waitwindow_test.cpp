/*
 * Tests the shared wait window with its progress bar and abort button, and the message dialog that
 * can close itself after a countdown. The wait window is reached through free functions and
 * waitWindow(), which is null while none is open; the first show creates it and later ones reuse
 * it, so what a test sees depends on the calls before. For that reason each of its tests holds a
 * CloseAtEnd guard. The dialog tests set the fields, show the dialog and tick its timer by hand,
 * while the last one lets the modal hook answer.
 */
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "qtprint.h"
#include "ui/modalhook.h"
#include "ui/timedmessage.h"
#include "ui/waitwindow.h"

using namespace ui;

namespace {

// Closes the window in its destructor, so a test left early by a failed ASSERT does not hand its
// open window to the next one.
struct CloseAtEnd
{
    ~CloseAtEnd() { CloseWaitWindow(); }
};

TEST(WaitWindow, WidthFollowsTheTextButExOnlyWidens)
{
    CloseAtEnd guard;
    ShowWaitWindow(QStringLiteral("Schulpflicht prüfen"));
    ASSERT_TRUE(waitWindow());
    EXPECT_TRUE(waitWindow()->isVisible());
    EXPECT_EQ(waitWindow()->width(), 300);
    EXPECT_EQ(waitWindow()->Label1->text(), QStringLiteral("Schulpflicht prüfen"));
    const QString longText(120, QLatin1Char('W'));
    // The plain form recomputes the width on each call, with 300 as the least: wide here, back to
    // 300 for "kurz". The Ex form further down keeps the width once reached, so a changing text
    // does not make the window jump.
    ShowWaitWindow(longText);
    const int wide = waitWindow()->width();
    EXPECT_GT(wide, 300);
    ShowWaitWindow(QStringLiteral("kurz"));
    EXPECT_EQ(waitWindow()->width(), 300);
    ShowWaitWindowEx(QStringLiteral("Sicherung"), longText);
    EXPECT_GT(waitWindow()->width(), 300);
    const int exWide = waitWindow()->width();
    ShowWaitWindowEx(QStringLiteral("Sicherung"), QStringLiteral("kurz"));
    EXPECT_EQ(waitWindow()->width(), exWide);
    EXPECT_EQ(waitWindow()->windowTitle(), QStringLiteral("Sicherung"));
}

// Centred at its first small width, a window widened for a long text (the backup's file name)
// stays inside the screen, in both ways of showing it.
TEST(WaitWindow, WidenedForALongTextItStaysOnTheScreen)
{
    CloseAtEnd guard;
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect r = screen->availableGeometry();
    // The filler grows with the screen, 80 letters at a width of 1920, so the text is long at
    // different resolutions.
    const QString datei = QStringLiteral("Die Datenbank wird in der Datei \"%1\" gesichert...Bitte warten.")
                              .arg(QString(r.width() / 24, QLatin1Char('x')));
    for (const auto &[ex, text] :
         {std::pair{false, datei}, std::pair{true, datei}, std::pair{false, datei + datei}}) {
        SCOPED_TRACE(ex ? "Ex" : "plain");
        SCOPED_TRACE(text.size());
        // Each round needs a fresh window, created small and centred before the long text arrives.
        // On a 1920 screen a 300 wide window starts at 810, so growing beyond 1110 without moving
        // would cross the right edge.
        CloseWaitWindow();
        ShowWaitWindow(QStringLiteral("kurz"));
        ASSERT_TRUE(waitWindow());
        if (ex)
            ShowWaitWindowEx(QStringLiteral("Sicherung"), text);
        else
            ShowWaitWindow(text);
        const QRect g = waitWindow()->frameGeometry();
        // Makes sure the text really widened the window, as the bounds below would prove little
        // for a narrow one.
        EXPECT_GT(g.width(), r.width() / 2);
        EXPECT_GE(g.left(), r.left());
        EXPECT_LE(g.right(), r.right());
        // short texts later leave it where it stands
        ShowWaitWindow(QStringLiteral("kurz"));
        EXPECT_GE(waitWindow()->frameGeometry().left(), r.left());
    }
}

// The label shows its whole text beside the abort button, in both ways of showing it; measured in
// the window's smaller font, the end of a report's text had been cut off.
TEST(WaitWindow, TheLabelHoldsItsWholeText)
{
    CloseAtEnd guard;
    const QString text = QStringLiteral("Der Bericht \"Zeugnis mit eigenen Notenworten\" wird erstellt ...");
    for (const bool ex : {false, true}) {
        for (const bool abbruch : {false, true}) {
            SCOPED_TRACE(ex ? "Ex" : "plain");
            SCOPED_TRACE(abbruch ? "with abort" : "without abort");
            // The abort button is decided when the window is created, so each combination needs a
            // new one.
            CloseWaitWindow();
            if (ex)
                ShowWaitWindowEx(QStringLiteral("Bericht"), text, abbruch);
            else
                ShowWaitWindow(text, abbruch);
            QLabel *label = waitWindow()->Label1;
            EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(text));
            if (abbruch) {
                EXPECT_LE(label->geometry().right(), waitWindow()->Button1->x());
            }
        }
    }
}

TEST(WaitWindow, AbortButtonOnlyFromTheCreatingCall)
{
    CloseAtEnd guard;
    ShowWaitWindow(QStringLiteral("Fotos neu skalieren"), false);
    EXPECT_TRUE(waitWindow()->Button1->isHidden());
    // The window already exists, so asking for the button now has no effect; after closing, the
    // same call creates a window with it.
    ShowWaitWindow(QStringLiteral("Fotos neu skalieren"), true);
    EXPECT_TRUE(waitWindow()->Button1->isHidden());
    CloseWaitWindow();
    ShowWaitWindow(QStringLiteral("Fotos neu skalieren"), true);
    EXPECT_FALSE(waitWindow()->Button1->isHidden());
    EXPECT_EQ(waitWindow()->Button1->text(), QStringLiteral("Abbruch"));
}

TEST(WaitWindow, ProgressStepsAndAbort)
{
    CloseAtEnd guard;
    EXPECT_FALSE(WaitWindowAborted());
    // A step without a window neither fails nor opens one, so callers may count without showing
    // progress.
    WaitProgressStep(); // no window: nothing
    EXPECT_FALSE(waitWindow());
    ShowWaitWindow(QStringLiteral("Fotos neu skalieren"), true);
    WaitProgressStart(8);
    QProgressBar *bar = waitWindow()->ProgressBar;
    EXPECT_EQ(bar->maximum(), 100);
    for (int i = 0; i < 3; ++i)
        WaitProgressStep();
    EXPECT_EQ(bar->value(), 37); // 3 * 100 / 8
    // Sets the number of steps done, not a percentage: 6 * 100 / 8 = 75.
    WaitProgressSetPosition(6);
    EXPECT_EQ(bar->value(), 75);
    EXPECT_FALSE(WaitWindowAborted());
    // Aborting only raises a flag that the working loop has to ask for. Steps go on counting: this
    // click is followed by 7, 8 and then 9, which is past 8.
    QTest::mouseClick(waitWindow()->Button1, Qt::LeftButton);
    WaitProgressStep();
    EXPECT_TRUE(WaitWindowAborted());
    // Past the announced number the bar starts over at 0.
    WaitProgressStep();
    WaitProgressStep();
    EXPECT_EQ(bar->value(), 0);
    // Closing also clears the abort flag, so the next job does not start out aborted.
    CloseWaitWindow();
    EXPECT_FALSE(waitWindow());
    EXPECT_FALSE(WaitWindowAborted());
    ShowWaitWindow(QStringLiteral("neu"), true);
    EXPECT_FALSE(WaitWindowAborted());
}

TEST(WaitWindow, ZeroStepsKeepTheBarAtZero)
{
    CloseAtEnd guard;
    // Opens the window by itself. With a total of 0 there is no percentage to divide out, so the
    // bar stays at 0 however many steps follow.
    WaitProgressStart(0);
    ASSERT_TRUE(waitWindow());
    EXPECT_TRUE(waitWindow()->isVisible());
    for (int i = 0; i < 5; ++i)
        WaitProgressStep();
    EXPECT_EQ(waitWindow()->ProgressBar->value(), 0);
    EXPECT_EQ(waitWindowPercent(), 0);
}

TEST(TimedMessage, CountdownClosesWithOk)
{
    TfMsgDlg dlg;
    dlg.Msg = QStringLiteral("Fertig");
    dlg.AType = tmtInformation;
    dlg.Seconds = 3;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Information"));
    EXPECT_TRUE(dlg.SexLabel->isVisible());
    EXPECT_EQ(dlg.SexLabel->text(), QStringLiteral("3"));
    EXPECT_TRUE(dlg.Timer->isActive());
    // Calls the timer's handler directly instead of waiting for real seconds: 3 goes to 2, then 1,
    // and the third tick closes the dialog with result 1, the same as a click on the button.
    dlg.TimerTimer();
    EXPECT_EQ(dlg.SexLabel->text(), QStringLiteral("2"));
    dlg.TimerTimer();
    EXPECT_EQ(dlg.SexLabel->text(), QStringLiteral("1"));
    EXPECT_TRUE(dlg.isVisible());
    dlg.TimerTimer();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), 1);
}

TEST(TimedMessage, ZeroSecondsWaitsForOkAndLayout)
{
    // Seconds is left as constructed, which has to mean no countdown.
    TfMsgDlg dlg;
    dlg.Msg = QStringLiteral("Fertig");
    dlg.AType = tmtWarning;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Warnung"));
    EXPECT_FALSE(dlg.SexLabel->isVisible());
    EXPECT_FALSE(dlg.Timer->isActive());
    // One line beside the icon: centred on it, button 10 below the icon.
    const QRect icon = dlg.Glyph->geometry();
    EXPECT_EQ(dlg.Glyph->y(), 10);
    EXPECT_NEAR(dlg.MsgLabel->geometry().center().y(), icon.center().y(), 1);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1 before the gap of
    // 10.
    EXPECT_EQ(dlg.Button->y(), icon.bottom() + 1 + 10);
    QTest::mouseClick(dlg.Button, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 1);
}

TEST(TimedMessage, LongMessageWrapsAtHalfTheScreen)
{
    TfMsgDlg dlg;
    QString text;
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral("Wort ");
    dlg.Msg = text;
    dlg.AType = tmtError;
    dlg.show();
    const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
    EXPECT_LE(dlg.MsgLabel->width(), half);
    EXPECT_GT(dlg.MsgLabel->height(), 32);
    // A tall text starts at the top margin of 10 instead of being centred on the icon.
    EXPECT_EQ(dlg.MsgLabel->y(), 10);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Fehler"));
}

TEST(TimedMessage, ShowTimedMessageRunsThroughTheAnswerer)
{
    QString seen;
    // The answerer receives the dialog and supplies its result, so nothing waits for a user.
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        if (auto *d = qobject_cast<TfMsgDlg *>(r.dialog))
            seen = d->Msg + QLatin1Char('/') + QString::number(d->Seconds);
        return 1;
    });
    ShowTimedMessage(QStringLiteral("Fertig"), tmtInformation, 3);
    // Must be removed before the test ends: the lambda refers to the local seen, and later dialogs
    // would be answered by it as well.
    setModalAnswerer({});
    EXPECT_EQ(seen, QStringLiteral("Fertig/3"));
}

} // namespace
