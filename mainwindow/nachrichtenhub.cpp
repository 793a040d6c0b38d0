/*
 * Decides about wheel and click events before the widgets see them, runs numbered messages from
 * the event loop and makes a panel resizable by dragging. Events enter through eventFilter, where
 * true consumes them and false lets Qt deliver them. The wheel path finds the control under the
 * mouse, its scroll box and its kind, collects deltas into whole notches, then moves the scroll
 * bar and offers the notches to the menu scroller. Message handlers must be registered by the time
 * a message runs, not when it is sent. TFilterBaumGriff works apart from the hub and watches a
 * single panel.
 */
#include "mainwindow/nachrichtenhub.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>
#include <algorithm>

namespace mainwindow {

namespace {

enum class RadArt { Scrollen, Combo, ScrolltSelbst };

// What the wheel does over the control: Qt puts viewports and edit fields inside grids and
// combos, so the kind is that of the first such parent below the scroll box.
RadArt RadArtVon(QWidget *control, const QScrollArea *box)
{
    // A window is tested itself but the walk does not go past it, so a dialog is not judged by the
    // widget it belongs to.
    for (QWidget *w = control; w && w != box; w = w->parentWidget()) {
        if (qobject_cast<QComboBox *>(w))
            return RadArt::Combo;
        if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QTextEdit *>(w) ||
            qobject_cast<QPlainTextEdit *>(w))
            return RadArt::ScrolltSelbst;
        if (w->isWindow())
            break;
    }
    return RadArt::Scrollen;
}

} // namespace

QWidget *ControlUnterMaus(const QPoint &global)
{
    return QApplication::widgetAt(global);
}

QWidget *ControlUnterMaus()
{
    return ControlUnterMaus(QCursor::pos());
}

QScrollArea *UmgebendeScrollBox(const QWidget *control)
{
    if (!control)
        return nullptr;
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        if (auto *box = qobject_cast<QScrollArea *>(w))
            return box;
    }
    return nullptr;
}

TNachrichtenHub::TNachrichtenHub(QObject *parent) : QObject(parent) {}

void TNachrichtenHub::FilterBaumSetzen(QWidget *baum)
{
    FFilterBaum = baum;
}

void TNachrichtenHub::MenueScrollerSetzen(MenueScroller scroller)
{
    FMenueScroller = std::move(scroller);
}

void TNachrichtenHub::NachrichtRegistrieren(int nummer, Nachrichtenhandler handler)
{
    FHandler.insert(nummer, std::move(handler));
}

// The parameter is copied into the lambda, so the caller's string may go. With the hub as context,
// Qt drops waiting calls once it is destroyed.
void TNachrichtenHub::NachrichtSenden(int nummer, const QString &parameter)
{
    // Queued calls to one receiver run in the order posted (1127 before 1129).
    QMetaObject::invokeMethod(
        this, [this, nummer, parameter] { NachrichtAusfuehren(nummer, parameter); }, Qt::QueuedConnection);
}

void TNachrichtenHub::NachrichtAusfuehren(int nummer, const QString &parameter)
{
    // Looked up when it runs, like a message dispatched to the window.
    const auto it = FHandler.constFind(nummer);
    if (it != FHandler.constEnd() && *it)
        (*it)(parameter);
}

bool TNachrichtenHub::eventFilter(QObject *watched, QEvent *event)
{
    return AppMessageVerarbeiten(watched, event);
}

bool TNachrichtenHub::AppMessageVerarbeiten(QObject *empfaenger, QEvent *event)
{
    // An application filter also sees objects that are no widgets; leaving here keeps the
    // static_cast below valid.
    if (!empfaenger->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        return MausradVerarbeiten(static_cast<QWidget *>(empfaenger), static_cast<QWheelEvent *>(event));
    case QEvent::MouseButtonPress:
        return KlickVerarbeiten(event);
    default:
        return false;
    }
}

int TNachrichtenHub::RastungenEntnehmen(QWidget *control, int delta)
{
    if (FRadControl != control) {
        FRadControl = control;
        FRadSumme = 0;
    }
    FRadSumme += delta;
    // Deltas of 50, 50 and 50 give 0, 0 and 1 notch with 30 left over; -150 at once gives -1 and
    // leaves -30.
    const int rastungen = FRadSumme / kRastung; // truncates toward zero, the rest stays
    FRadSumme -= rastungen * kRastung;
    return rastungen;
}

bool TNachrichtenHub::MausradVerarbeiten(QWidget *empfaenger, QWheelEvent *event)
{
    QWidget *control = ControlUnterMaus(event->globalPosition().toPoint());
    if (!control)
        return false;
    QScrollArea *box = UmgebendeScrollBox(control);
    const RadArt art = RadArtVon(control, box);

    // Qt hands a wheel event a control left unused on to its parents; the hub has decided
    // on its first delivery, so the scroll box must not take it again.
    if (empfaenger != control && empfaenger->isAncestorOf(control))
        return art == RadArt::Combo || (art == RadArt::ScrolltSelbst && box);

    if (art == RadArt::ScrolltSelbst)
        return false;

    // Reached only past the check for repeated deliveries, so a turn handed up through several
    // parents is added to the sum once.
    const int rastungen = RastungenEntnehmen(control, event->angleDelta().y());
    bool verbraucht = art == RadArt::Combo;
    if (box) {
        QScrollBar *leiste = box->verticalScrollBar();
        // With a singleStep of 20, a notch of 120 lowers the value by 32. The scroll bar keeps the
        // value in its range; a partial notch moves nothing, yet the event is consumed.
        leiste->setValue(leiste->value() - rastungen * std::max(leiste->singleStep(), kMindestSchritt));
        verbraucht = true;
    }
    // The sign is turned so that rolling toward the user gives positive steps.
    if (rastungen != 0 && FMenueScroller && FMenueScroller(control, -rastungen))
        verbraucht = true;
    return verbraucht;
}

bool TNachrichtenHub::KlickVerarbeiten(QEvent *event)
{
    auto *maus = static_cast<QMouseEvent *>(event);
    if (maus->button() != Qt::LeftButton || !FFilterBaum || !FFilterBaum->isVisible())
        return false;
    // The position decides, not the receiver. Pixels at 0 count as outside: in a tree 300 wide, x
    // from 1 to 299 is inside.
    const QPoint p = FFilterBaum->mapFromGlobal(maus->globalPosition().toPoint());
    if (p.x() > 0 && p.y() > 0 && p.x() < FFilterBaum->width() && p.y() < FFilterBaum->height())
        return false;
    // The click only closes the tree; the control under it does not see it.
    FFilterBaum->hide();
    return true;
}

TFilterBaumGriff::TFilterBaumGriff(QWidget *panel, QWidget *filterBox)
    : QObject(panel), FPanel(panel), FFilterBox(filterBox)
{
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // over the corner.
    panel->setMouseTracking(true);
    panel->installEventFilter(this);
}

bool TFilterBaumGriff::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FPanel)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
        FpnlFilterMDown = true;
        // Keeps the distance from the mouse to the lower right corner for the drag. In a panel of
        // 400 x 300 a press at (390, 280) stores 10 and 20; a move to (420, 310) then asks for 430
        // x 330.
        FpnlFilterMX = FPanel->width() - p.x();
        FpnlFilterMY = FPanel->height() - p.y();
        return false;
    }
    case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
        const bool ecke = FPanel->width() - p.x() <= 8 && FPanel->height() - p.y() < 9;
        if (ecke || FpnlFilterMDown)
            FPanel->setCursor(Qt::SizeFDiagCursor);
        else
            FPanel->unsetCursor();
        if (FpnlFilterMDown) {
            const int mindestBreite = FFilterBox ? FFilterBox->width() : 0;
            FPanel->resize(std::max(mindestBreite, p.x() + FpnlFilterMX),
                           std::max(kMindestHoehe, p.y() + FpnlFilterMY));
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        FpnlFilterMDown = false;
        FpnlFilterMX = 0;
        FpnlFilterMY = 0;
        return false;
    default:
        return false;
    }
}

} // namespace mainwindow
