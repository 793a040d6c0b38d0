#pragma once

// The main window's application-wide event filter: it routes the mouse wheel to the scroll box
// under the mouse (never into a combo box), closes the open filter tree on a click outside it and
// carries out the window's private messages, posted and run in the order they were posted.

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

class QScrollArea;
class QWheelEvent;
class QWidget;

namespace mainwindow {

// The window's private messages (show and hide ribbon, backstage and catalogues, style changes).
enum TPrivateNachricht : int {
    NACHRICHT_STIL = 1049,  // parameter: the style name
    NACHRICHT_THEMA = 1050, // parameter: the theme name
    NACHRICHT_RIBBON_ZEIGEN = 1125,
    NACHRICHT_BACKSTAGE_AUFBAUEN = 1127,
    NACHRICHT_BACKSTAGE_VERBERGEN = 1128,
    NACHRICHT_BACKSTAGE_ZEIGEN = 1129,
    NACHRICHT_KATALOGE_ZEIGEN = 1130,
    NACHRICHT_KATALOGE_VERBERGEN = 1131,
    NACHRICHT_RIBBON_VERBERGEN = 1132,
};

// The control at a global position (disabled children included), nothing where no window is.
QWidget *ControlUnterMaus(const QPoint &global);
// The control under the mouse cursor.
QWidget *ControlUnterMaus();
// The nearest scroll box among the control's parents; the control itself is not tested.
QScrollArea *UmgebendeScrollBox(const QWidget *control);

class TNachrichtenHub : public QObject
{
    Q_OBJECT
public:
    // One notch of a mouse wheel.
    static constexpr int kRastung = 120;
    // Scroll boxes move at least this far per notch.
    static constexpr int kMindestSchritt = 32;

    using Nachrichtenhandler = std::function<void(const QString &parameter)>;
    // Scrolls a backstage menu by the given steps; false when the control is none.
    using MenueScroller = std::function<bool(QWidget *control, int schritte)>;

    explicit TNachrichtenHub(QObject *parent = nullptr);

    // The drop-down filter tree that a click outside closes; nullptr: none.
    void FilterBaumSetzen(QWidget *baum);
    void MenueScrollerSetzen(MenueScroller scroller);

    // The handler of a private message; a message nobody registered is dropped when it runs.
    void NachrichtRegistrieren(int nummer, Nachrichtenhandler handler);
    // Posts a message: its handler runs from the event loop, after earlier posted ones.
    void NachrichtSenden(int nummer, const QString &parameter = QString());

    // The filter; installed on the application by the window.
    bool AppMessageVerarbeiten(QObject *empfaenger, QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool MausradVerarbeiten(QWidget *empfaenger, QWheelEvent *event);
    bool KlickVerarbeiten(QEvent *event);
    void NachrichtAusfuehren(int nummer, const QString &parameter);
    // Adds the delta to the control's sum and takes out the whole notches.
    int RastungenEntnehmen(QWidget *control, int delta);

    QPointer<QWidget> FFilterBaum;
    MenueScroller FMenueScroller;
    QHash<int, Nachrichtenhandler> FHandler;
    // Wheel deltas below a notch, summed for the last control (touchpads send small steps).
    QPointer<QWidget> FRadControl;
    int FRadSumme = 0;
};

// The resize corner of the filter tree's panel: dragged from anywhere in the panel, never
// narrower than the filter box above it nor lower than 200 pixels.
class TFilterBaumGriff : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMindestHoehe = 200;

    // Watches the panel; filterBox gives the least width.
    TFilterBaumGriff(QWidget *panel, QWidget *filterBox);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> FPanel;
    QPointer<QWidget> FFilterBox;
    bool FpnlFilterMDown = false;
    int FpnlFilterMX = 0;
    int FpnlFilterMY = 0;
};

} // namespace mainwindow
