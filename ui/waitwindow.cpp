/*
 * Runs the one wait window shared by the whole program. Its pointer and the step counters sit in a
 * single static WaitState; the show, start and set-position functions create the window when
 * needed, and CloseWaitWindow destroys it. Progress is turned into a percentage of the announced
 * steps. Abort is cooperative: the button only sets fAborted, the working code has to poll
 * WaitWindowAborted, and the click gets through only while events are processed, as
 * WaitProgressStep does.
 */
#include "ui/waitwindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <memory>

TfmWait::TfmWait(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmWait"));
    QFont f = QApplication::font();
    f.setPixelSize(11);
    setFont(f);
    Label1 = new QLabel(QStringLiteral("Bitte warten"), this);
    QFont lf = f;
    lf.setPixelSize(12);
    Label1->setFont(lf);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    Button1 = new QPushButton(QStringLiteral("Abbruch"), this);
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TfmWait::Button1Click);
    resize(294, 48);
}

void TfmWait::Button1Click()
{
    fAborted = true;
}

void TfmWait::showEvent(QShowEvent *event)
{
    // Clears the title on every show, which is why ShowWaitWindowEx sets its caption after calling
    // show.
    setWindowTitle(QString());
    QWidget::showEvent(event);
}

void TfmWait::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int barHeight = 11;
    ProgressBar->setGeometry(0, height() - barHeight, width(), barHeight);
    // At width 294 the button covers x 215 to 290, leaving 4 pixels at the right, and the label
    // ends at 211. Without the button the label reaches 290.
    Button1->setGeometry(width() - 79, 15, 75, 20);
    // isHidden tells whether the button itself was switched off; isVisible would also be false
    // while the window is not yet shown.
    const int labelRight = Button1->isHidden() ? width() - 4 : Button1->x() - 4;
    Label1->setGeometry(4, 0, labelRight - 4, height() - barHeight);
}

namespace ui {

namespace {
struct WaitState
{
    std::unique_ptr<TfmWait> window;
    int steps = 0;
    int step = 0;
    int percent = 0;
    // A window still open at exit outlives QApplication: never delete it then.
    ~WaitState()
    {
        if (!QCoreApplication::instance())
            (void)window.release();
    }
};

// Created on first use and destroyed at program end, possibly after the application object, hence
// the check in the destructor.
WaitState &state()
{
    static WaitState s;
    return s;
}

TfmWait *ensureWindow(bool withAbort)
{
    WaitState &s = state();
    // withAbort counts only when the window is created here; an existing window keeps its button
    // as it is.
    if (!s.window) {
        s.window = std::make_unique<TfmWait>();
        s.window->Button1->setVisible(withAbort);
        // Centre on the screen when first shown.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect r = screen->availableGeometry();
            s.window->move(r.center() - QPoint(s.window->width() / 2, s.window->height() / 2));
        }
    }
    return s.window.get();
}

// Measured in the label's own font, which is larger than the window's.
int textWidth(const TfmWait *w, const QString &text)
{
    return QFontMetrics(w->Label1->font()).horizontalAdvance(text);
}

void setText(TfmWait *w, const QString &text)
{
    w->Label1->hide();
    w->Label1->setText(text);
    w->Label1->show();
    // repaint draws at once, so the text appears even if the caller goes straight on working
    // without an event loop.
    w->Label1->repaint();
}

// Widened for a long text, the window is centred again and stays on the screen, at most as wide
// as it: centred at its first small width, it had grown past the screen's right edge.
void aufDemBildschirm(TfmWait *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect r = screen->availableGeometry();
    // Takes off only the excess of the whole frame. It also keeps the upper limit of the clamp
    // below from falling under the lower one, which std::clamp requires.
    if (w->frameGeometry().width() > r.width())
        w->resize(w->width() - (w->frameGeometry().width() - r.width()), w->height());
    const int breite = w->frameGeometry().width();
    // QRect::right is left + width - 1, hence the + 1. On a screen from 0 to 1919 a 600 wide
    // window gets 959 - 300 = 659, within the limits 0 and 1320.
    const int links = std::clamp(r.center().x() - breite / 2, r.left(), r.right() + 1 - breite);
    // Moves only a window that sticks out at a side; otherwise it stays where it is, and its
    // height on the screen is never changed.
    if (w->frameGeometry().right() > r.right() || w->x() < r.left())
        w->move(links, w->y());
}

// Whole percent, rounded down: step 2 of 3 gives 66. With no steps announced the result is 0
// instead of a division by zero.
int percentOf(int step, int steps)
{
    return steps == 0 ? 0 : step * 100 / steps;
}
} // namespace

TfmWait *waitWindow()
{
    return state().window.get();
}

int waitWindowPercent()
{
    return state().percent;
}

void ShowWaitWindow(const QString &text, bool withAbort)
{
    TfmWait *w = ensureWindow(withAbort);
    if (w->isHidden())
        w->show();
    w->raise();
    setText(w, text);
    // Sets the width afresh for each text, so the window can shrink again; ShowWaitWindowEx only
    // ever widens it.
    w->resize(std::max(300, textWidth(w, text) + 100), w->height());
    aufDemBildschirm(w);
    w->repaint();
}

void ShowWaitWindowEx(const QString &caption, const QString &text, bool withAbort)
{
    TfmWait *w = ensureWindow(withAbort);
    if (w->isHidden())
        w->show();
    w->setWindowTitle(caption);
    w->raise();
    setText(w, text);
    // the label's margins, and the abort button beside it
    const int needed = std::max(300, textWidth(w, text) + 13 + (w->Button1->isHidden() ? 0 : 83));
    if (w->width() < needed)
        w->resize(needed, w->height());
    aufDemBildschirm(w);
    w->repaint();
}

// Sets the total that later percentages are based on, so it belongs before the first step.
void WaitProgressStart(int steps)
{
    TfmWait *w = ensureWindow(true);
    WaitState &s = state();
    s.step = 0;
    s.steps = steps;
    w->ProgressBar->setMaximum(100);
    if (w->isHidden())
        w->show();
}

// Jumps to an absolute position. It repaints without processing events, so a click on the abort
// button is not picked up here.
void WaitProgressSetPosition(int step)
{
    TfmWait *w = ensureWindow(true);
    WaitState &s = state();
    s.step = step;
    s.percent = percentOf(s.step, s.steps);
    if (w->ProgressBar->value() != s.percent)
        w->ProgressBar->setValue(s.percent);
    if (w->isVisible()) {
        w->repaint();
    } else {
        w->show();
        w->raise();
    }
}

void WaitProgressStep()
{
    WaitState &s = state();
    // Unlike the other progress functions this one creates no window; without one the step is not
    // even counted.
    TfmWait *w = s.window.get();
    if (!w)
        return;
    ++s.step;
    s.percent = percentOf(s.step, s.steps);
    QProgressBar *bar = w->ProgressBar;
    if (s.percent > bar->maximum() || s.percent < bar->minimum()) {
        // Past the end (more steps than announced): start over at 0.
        bar->setValue(0);
        s.percent = 0;
    } else if (bar->value() != s.percent) {
        bar->setValue(s.percent);
    }
    // Lets the abort click through, but may also run code that closes the wait window. So s.window
    // is tested again below and w must not be used any more.
    QApplication::processEvents();
    if (s.window)
        s.window->raise();
}

bool WaitWindowAborted()
{
    // The flag lives in the window and is gone once that is closed, so ask before CloseWaitWindow.
    return state().window && state().window->fAborted;
}

void CloseWaitWindow()
{
    WaitState &s = state();
    if (s.window) {
        s.window->hide();
        s.window.reset();
    }
}

} // namespace ui
