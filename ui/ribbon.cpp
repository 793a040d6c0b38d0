/*
 * Builds a ribbon menu out of tabs, pages, groups and buttons that mirror QActions. The tab bar
 * and the page stack share one index: addPage appends to both, and tabs are hidden but not
 * removed, so the position in pages() is also the tab index. The stack normally follows the tab
 * bar's change signal; where that signal is blocked, the code moves the stack itself. Groups lay
 * themselves out again whenever one of their actions changes, and the colours come from
 * TIconHandler as one style sheet on the ribbon.
 */
#include "ui/ribbon.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kSmallRows = 3;
// Room for three rows of small buttons and the group captions.
constexpr int kPageHeight = 98;

// A large button keeps the width of its caption: a page that scrolls sideways is laid out at
// its minimum, and a fixed minimum width below the caption's would cut the caption off there.
class LargeButton : public QToolButton
{
public:
    using QToolButton::QToolButton;
    // expandedTo takes the larger value for each dimension: a hint of 70 by 50 becomes 70 by 56,
    // one of 30 by 60 becomes 48 by 60.
    QSize sizeHint() const override { return QToolButton::sizeHint().expandedTo(QSize(48, 56)); }
};

// The cast is unchecked and relies on addPage putting nothing but scroll areas into the stack.
QScrollArea *pageScroller(QStackedWidget *pages, int index)
{
    return static_cast<QScrollArea *>(pages->widget(index));
}

} // namespace

// --- group

TRibbonGroup::TRibbonGroup(const QString &caption, QWidget *parent) : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 1);
    layout->setSpacing(1);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(1);
    m_grid->setVerticalSpacing(0);
    // The stretch gives spare height to the buttons and keeps the caption at the bottom edge.
    layout->addLayout(m_grid, 1);
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(QStringLiteral("RibbonGruppenTitel"));
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    layout->addWidget(m_caption);
    // Without shown buttons the group shows nothing.
    hide();
}

QString TRibbonGroup::caption() const
{
    return m_caption->text();
}

// Makes a button for the action and returns it, or null for a null action. Adding the same action
// twice makes two buttons, of which button() finds the first.
QToolButton *TRibbonGroup::addAction(QAction *action, ButtonSize size)
{
    if (!action)
        return nullptr;
    auto *b = size == ButtonSize::Large ? new LargeButton(this) : new QToolButton(this);
    if (!action->objectName().isEmpty())
        b->setObjectName(QStringLiteral("btn_") + action->objectName());
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    if (size == ButtonSize::Large) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(kLargeIcon, kLargeIcon));
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // Tall from the start: the icon handler gives buttons lower than 32 pixels small pictures.
        b->setMinimumHeight(56);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(kSmallIcon, kSmallIcon));
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Text, icon, enabled and checked follow the action through the default action; the shown
    // state does not, so the group watches it.
    b->setDefaultAction(action);
    m_entries.push_back({action, b, size});
    connect(action, &QAction::changed, this, &TRibbonGroup::updateButtons);
    // Queued, so that the new layout runs after the action's destruction has finished and not in
    // the middle of it.
    connect(action, &QObject::destroyed, this, &TRibbonGroup::updateButtons, Qt::QueuedConnection);
    // Adding an action does not make it emit changed, so the first placement has to be started
    // here.
    updateButtons();
    return b;
}

void TRibbonGroup::addWidget(QWidget *widget)
{
    if (!widget)
        return;
    // The group becomes the owner. Qt hides a widget when its parent changes; updateButtons shows
    // it again and keeps it shown, as it has no action to follow.
    widget->setParent(this);
    m_entries.push_back({nullptr, nullptr, ButtonSize::Small, widget});
    updateButtons();
}

QToolButton *TRibbonGroup::button(const QAction *action) const
{
    for (const Entry &e : m_entries)
        if (e.action == action)
            return e.button;
    return nullptr;
}

QList<QToolButton *> TRibbonGroup::buttons() const
{
    QList<QToolButton *> result;
    for (const Entry &e : m_entries)
        if (e.button)
            result << e.button;
    return result;
}

// Rebuilds the whole grid in the order of adding, so hidden entries leave no gap. Small entries
// fill a column from top to bottom, a large one takes a column of its own. Two small, one large
// and one small entry give rows 0 and 1 of column 0, all of column 1, and row 0 of column 2.
void TRibbonGroup::updateButtons()
{
    // takeAt removes only the layout item; the widgets stay children of the group and are placed
    // again below.
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    int column = 0;
    int row = 0;
    bool any = false;
    for (const Entry &e : m_entries) {
        QWidget *w = e.widget ? e.widget : e.button;
        const bool shown = e.widget || (e.action && e.action->isVisible());
        w->setVisible(shown);
        if (!shown)
            continue;
        any = true;
        if (e.size == ButtonSize::Large) {
            // A column begun by small buttons is closed first, because the large button spans all
            // its rows and would overlap them.
            if (row > 0) {
                ++column;
                row = 0;
            }
            m_grid->addWidget(w, 0, column, kSmallRows, 1);
            ++column;
        } else {
            m_grid->addWidget(w, row, column, Qt::AlignLeft | Qt::AlignTop);
            // After the third row the next small entry opens a new column: the fourth one lands in
            // row 0 of column 1.
            if (++row == kSmallRows) {
                row = 0;
                ++column;
            }
        }
    }
    // The group disappears together with its caption when its last action is hidden, and returns
    // by itself when one is shown again.
    setVisible(any);
}

// --- page

TRibbonPage::TRibbonPage(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    // Without this attribute Qt does not paint the style sheet's background on a plain QWidget
    // subclass.
    setAttribute(Qt::WA_StyledBackground);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    // This stretch must remain the last item; it pushes the groups to the left.
    m_layout->addStretch(1);
}

TRibbonGroup *TRibbonPage::addGroup(const QString &caption)
{
    auto *g = new TRibbonGroup(caption, this);
    // In front of the trailing stretch: with two groups the layout counts 3 items, so the third
    // group goes in at 2.
    m_layout->insertWidget(m_layout->count() - 1, g);
    return g;
}

TRibbonGroup *TRibbonPage::group(const QString &caption) const
{
    for (TRibbonGroup *g : groups())
        if (g->caption() == caption)
            return g;
    return nullptr;
}

QList<TRibbonGroup *> TRibbonPage::groups() const
{
    // Children come in the order they were created, which is also their order from left to right.
    return findChildren<TRibbonGroup *>(QString(), Qt::FindDirectChildrenOnly);
}

// --- ribbon

TRibbon::TRibbon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ribbon"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 2, 0);
    bar->setSpacing(4);
    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("btnAnwendungsmenue"));
    m_appButton->setText(QStringLiteral("Datei"));
    // No control made here takes the focus, so a click on the ribbon leaves it in the field being
    // edited.
    m_appButton->setFocusPolicy(Qt::NoFocus);
    connect(m_appButton, &QToolButton::clicked, this, &TRibbon::applicationMenuClicked);
    bar->addWidget(m_appButton);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("RibbonReiter"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(m_tabs);
    bar->addStretch(1);
    m_minimizeButton = new QToolButton(this);
    m_minimizeButton->setObjectName(QStringLiteral("btnRibbonMinimieren"));
    m_minimizeButton->setAutoRaise(true);
    m_minimizeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_minimizeButton, &QToolButton::clicked, this, [this] { setMinimized(!m_minimized); });
    bar->addWidget(m_minimizeButton);
    layout->addLayout(bar);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("RibbonSeiten"));
    m_pages->setFixedHeight(kPageHeight);
    layout->addWidget(m_pages);

    // The stack moves before the signal goes out, because activePage() reads the stack and
    // listeners must already get the new page.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        fitPageHeight();
        emit activePageChanged(activePage());
    });
    connect(m_tabs, &QTabBar::tabBarDoubleClicked, this, [this](int) { setMinimized(!m_minimized); });
    // Sets arrow, tip and visibility for the start. There is no page yet, so the stack stays
    // hidden until addPage shows it.
    setMinimized(false);
    ThemaFarbenSetzen(QString());
}

TRibbonPage *TRibbon::addPage(const QString &caption, const QString &objectName)
{
    auto *p = new TRibbonPage(caption);
    p->setObjectName(objectName);
    // A page wider than the window scrolls sideways instead of widening the window.
    auto *scroller = new QScrollArea;
    scroller->setObjectName(objectName + QStringLiteral("Rolle"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidget(p);
    // The range changes when the window becomes too narrow or wide enough for the page, so the
    // height is corrected without a page switch.
    connect(scroller->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &TRibbon::fitPageHeight);
    m_pages->addWidget(scroller);
    const QSignalBlocker blocker(m_tabs); // the first page is active without a change
    m_tabs->addTab(caption);
    // With the signal blocked the handler that moves the stack does not run, so it is done here.
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    m_pages->setVisible(!m_minimized);
    return p;
}

// Captions are not checked for duplicates; the first page with this caption wins.
TRibbonPage *TRibbon::page(const QString &caption) const
{
    for (TRibbonPage *p : pages())
        if (p->caption() == caption)
            return p;
    return nullptr;
}

// Hidden pages are included. Leaving them out would shift the positions that indexOf hands on as
// tab indexes.
QList<TRibbonPage *> TRibbon::pages() const
{
    QList<TRibbonPage *> result;
    for (int i = 0; i < m_pages->count(); ++i)
        result << static_cast<TRibbonPage *>(pageScroller(m_pages, i)->widget());
    return result;
}

int TRibbon::indexOf(const TRibbonPage *page) const
{
    return page ? pages().indexOf(const_cast<TRibbonPage *>(page)) : -1;
}

bool TRibbon::setActivePage(const QString &caption)
{
    return setActivePage(page(caption));
}

// Refuses a null page, one that is not in this ribbon and one whose tab is hidden. Choosing the
// page that is already active succeeds without activePageChanged being sent.
bool TRibbon::setActivePage(TRibbonPage *page)
{
    const int i = indexOf(page);
    if (i < 0 || !m_tabs->isTabVisible(i))
        return false;
    m_tabs->setCurrentIndex(i);
    return true;
}

TRibbonPage *TRibbon::activePage() const
{
    const int i = m_pages->currentIndex();
    return i < 0 ? nullptr : static_cast<TRibbonPage *>(pageScroller(m_pages, i)->widget());
}

void TRibbon::fitPageHeight()
{
    // The scroll bar of a page that scrolls takes room below the buttons, not from them.
    const int i = m_pages->currentIndex();
    // A maximum above 0 means the page is wider than its visible area.
    const bool scrolls = i >= 0 && pageScroller(m_pages, i)->horizontalScrollBar()->maximum() > 0;
    // With a scroll bar 17 pixels thick the stack is 98 + 17 = 115 high, otherwise 98.
    m_pages->setFixedHeight(kPageHeight + (scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0));
}

// Shows or hides a page's tab and keeps a visible page active as long as there is one. The steps
// build on each other: the tab changes first, then the active tab is chosen, and last the stack
// follows it.
void TRibbon::setPageVisible(TRibbonPage *page, bool visible)
{
    const int i = indexOf(page);
    if (i < 0)
        return;
    // Must be read before the tab is hidden, since Qt itself moves the current index away from a
    // tab being hidden.
    const bool wasActive = m_tabs->currentIndex() == i;
    m_tabs->setTabVisible(i, visible);
    // The tab bar's width follows its tabs only when its layout is told so.
    m_tabs->updateGeometry();
    // The choice falls on the first visible tab from the left, not on the neighbour: with pages 0
    // to 3 shown, hiding the active page 2 ends on page 0.
    if (wasActive && !visible)
        for (int k = 0; k < m_tabs->count(); ++k)
            if (m_tabs->isTabVisible(k)) {
                m_tabs->setCurrentIndex(k);
                break;
            }
    // The first page shown after none was is the active one, without a change (as the first page added).
    if (visible && !m_tabs->isTabVisible(m_tabs->currentIndex())) {
        // The condition also covers a current index of -1, for which isTabVisible answers false.
        const QSignalBlocker blocker(m_tabs);
        m_tabs->setCurrentIndex(i);
    }
    // Needed after the blocked change above; otherwise activePage() would still give the old page.
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    // With every page hidden no page's buttons may show beneath the empty tab bar.
    m_pages->setVisible(!m_minimized && hasVisiblePage());
    fitPageHeight();
}

bool TRibbon::hasVisiblePage() const
{
    for (int k = 0; k < m_tabs->count(); ++k)
        if (m_tabs->isTabVisible(k))
            return true;
    return false;
}

bool TRibbon::isPageVisible(const TRibbonPage *page) const
{
    const int i = indexOf(page);
    return i >= 0 && m_tabs->isTabVisible(i);
}

// Hides only the page stack; the tabs and the buttons beside them remain. The widgets are set on
// every call, the signal is sent only when the state really changes.
void TRibbon::setMinimized(bool minimized)
{
    const bool changed = minimized != m_minimized;
    m_minimized = minimized;
    m_pages->setVisible(!minimized && hasVisiblePage());
    m_minimizeButton->setArrowType(minimized ? Qt::DownArrow : Qt::UpArrow);
    m_minimizeButton->setToolTip(minimized ? QStringLiteral("Menüband wiederherstellen")
                                           : QStringLiteral("Menüband minimieren"));
    if (changed)
        emit minimizedChanged(minimized);
}

TRibbonStyle TRibbon::StyleForThemeName(const QString &name)
{
    // Case and outer blanks do not matter, and the nine characters of the prefix are cut off:
    // "Ribbon - Silver" becomes "SILVER", the same as plain "silver".
    QString n = name.trimmed().toUpper();
    if (n.startsWith(QLatin1String("RIBBON - ")))
        n = n.mid(9);
    if (n == QLatin1String("SILVER"))
        return TRibbonStyle::Office2007Silver;
    if (n == QLatin1String("LIGHT") || n == QLatin1String("WINDOWS 10"))
        return TRibbonStyle::Windows10;
    return TRibbonStyle::Office2007Luna; // "LUNA", "MTN_LUNA" and whatever is not known
}

QString TRibbon::StyleSheet(TRibbonStyle style)
{
    const TRibbonColours c = TIconHandler::RibbonColours(style);
    const QString bg = c.Background.name();
    const QString tab = c.Tab.name();
    const QString text = c.Text.name();
    // The shades derive from the background: darker(125) divides its brightness by 1.25, so 200
    // becomes 160, and lighter(108) multiplies it by 1.08.
    const QString line = c.Background.darker(125).name();
    const QString hover = c.Background.lighter(108).name();
    const QString pressed = c.Background.darker(112).name();
    // The rules with # depend on the object names set in the constructors above; renaming a widget
    // there loses its colours. The transparent borders reserve one pixel, so a button does not
    // shift when hovering colours its border.
    return QStringLiteral(
               "TRibbon { background: %1; }"
               "TRibbonPage { background: %2; border: 1px solid %4; }"
               "TRibbonGroup { border: none; border-right: 1px solid %4; }"
               "QLabel#RibbonGruppenTitel { color: %3; }"
               "TRibbonGroup QToolButton { color: %3; border: 1px solid transparent; border-radius: 2px;"
               " padding: 1px 3px; }"
               "TRibbonGroup QToolButton:hover { background: %5; border-color: %4; }"
               "TRibbonGroup QToolButton:checked, TRibbonGroup QToolButton:pressed { background: %6;"
               " border-color: %4; }"
               "TRibbonGroup QToolButton:disabled { color: #8a8a8a; }"
               "QTabBar#RibbonReiter::tab { color: %3; background: transparent; padding: 4px 12px;"
               " border: 1px solid transparent; border-bottom: none; }"
               "QTabBar#RibbonReiter::tab:selected { background: %2; border-color: %4; }"
               "QTabBar#RibbonReiter::tab:hover:!selected { background: %5; }"
               "QToolButton#btnAnwendungsmenue { color: white; background: %3; font-weight: bold;"
               " padding: 4px 14px; border: none; }"
               "QToolButton#btnAnwendungsmenue:hover { background: %7; }")
        .arg(bg, tab, text, line, hover, pressed, c.Text.lighter(140).name());
}

QString TRibbon::ToolBarStyleSheet(TRibbonStyle style)
{
    const TRibbonColours c = TIconHandler::RibbonColours(style);
    const QString line = c.Background.darker(125).name();
    // The placeholders are numbered differently from StyleSheet: here %2 is the hover colour and
    // %5 the pressed one, there they are %5 and %6.
    return QStringLiteral("QToolBar { background: %1; border: 1px solid %4; spacing: 2px; }"
                          "QToolBar QToolButton { color: %3; border: 1px solid transparent; border-radius: 2px; }"
                          "QToolBar QToolButton:hover { background: %2; border-color: %4; }"
                          "QToolBar QToolButton:pressed, QToolBar QToolButton:checked { background: %5;"
                          " border-color: %4; }"
                          "QToolBar QToolButton:disabled { color: #8a8a8a; }")
        .arg(c.Background.name(), c.Background.lighter(108).name(), c.Text.name(), line,
             c.Background.darker(112).name());
}

void TRibbon::ThemaFarbenSetzen(const QString &name)
{
    m_style = StyleForThemeName(name);
    // The new sheet replaces the former one as a whole and also reaches pages and groups added
    // later, as they are descendants of the ribbon.
    setStyleSheet(StyleSheet(m_style));
}
