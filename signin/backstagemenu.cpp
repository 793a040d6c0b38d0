/*
 * Paints and operates a vertical menu of entries, sub-titles and dividers, with an optional
 * caption and its own scroll strip. The menu owns the item list, and item setters report changes
 * back to it, which schedules a repaint unless an update block is open. Positions are not stored:
 * painting, hit testing and ItemRect each walk the visible items and add up their heights, so
 * these walks must agree. A left press sets the current item; the release triggers an action or
 * calls OnItemClick. The menu keeps raw pointers to the current and hot items, which must be
 * dropped before those items are destroyed.
 */
#include "signin/backstagemenu.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// "&" marks a mnemonic in an action's caption, "&&" a real ampersand.
QString OhneKuerzel(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // The extra step skips the second ampersand, so "&Datei && Co" becomes "Datei & Co"; a
            // single "&" at the very end just disappears.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

QFont MenuSchrift(int punkte, bool fett)
{
    QFont f(QStringLiteral("Segoe UI"));
    // QFont accepts only point sizes above zero, so smaller values become 1.
    f.setPointSize(std::max(1, punkte));
    f.setBold(fett);
    return f;
}

} // namespace

// --- TBackStageMenuItem

TBackStageMenuItem::TBackStageMenuItem(TCustomBackstageMenu *menu) : FMenu(menu) {}

TBackStageMenuItem::~TBackStageMenuItem() = default;

void TBackStageMenuItem::changed()
{
    if (FMenu)
        FMenu->ItemsChanged();
}

void TBackStageMenuItem::setText(const QString &v)
{
    if (FText == v)
        return;
    FText = v;
    changed();
}

void TBackStageMenuItem::setLevel(int v)
{
    if (FLevel == v)
        return;
    FLevel = v;
    changed();
}

void TBackStageMenuItem::setDivider(bool v)
{
    if (FDivider == v)
        return;
    FDivider = v;
    changed();
}

void TBackStageMenuItem::setVisible(bool v)
{
    if (FVisible == v)
        return;
    FVisible = v;
    changed();
}

void TBackStageMenuItem::setEnabled(bool v)
{
    if (FEnabled == v)
        return;
    FEnabled = v;
    changed();
}

void TBackStageMenuItem::setIsSubTitle(bool v)
{
    if (FIsSubTitle == v)
        return;
    FIsSubTitle = v;
    changed();
}

void TBackStageMenuItem::setAction(QAction *v)
{
    if (FAction == v)
        return;
    // The repaint lambda below is connected with the menu as its context object, so disconnecting
    // by that receiver removes it. This has to happen while FAction still names the old action.
    if (FAction && FMenu)
        QObject::disconnect(FAction, nullptr, FMenu, nullptr);
    FAction = v;
    // A new caption or state of the action shows up without a call to the item. With the menu as
    // context, the connection ends when the menu is destroyed.
    if (FAction && FMenu)
        QObject::connect(FAction, &QAction::changed, FMenu, [m = FMenu] { m->update(); });
    changed();
}

QString TBackStageMenuItem::Anzeigetext() const
{
    // An action's caption takes precedence over the item's own text, which is painted only while
    // no action is set.
    return FAction ? OhneKuerzel(FAction->text()) : FText;
}

void TBackStageMenuItem::Assign(const TBackStageMenuItem &other)
{
    setText(other.FText);
}

// --- TBackStageMenuItems

TBackStageMenuItems::TBackStageMenuItems(TCustomBackstageMenu *menu) : FMenu(menu) {}

TBackStageMenuItems::~TBackStageMenuItems() = default;

TBackStageMenuItem *TBackStageMenuItems::AddItem(std::unique_ptr<TBackStageMenuItem> item, int index)
{
    // A null item asks for a new one, taken from the menu's CreateItem if there is a menu.
    if (!item)
        item = FMenu ? FMenu->CreateItem() : std::make_unique<TBackStageMenuItem>(FMenu);
    // An item handed in from elsewhere must report its changes to this list's menu from now on.
    item->FMenu = FMenu;
    // Fetched before the move below, which leaves the unique_ptr empty.
    TBackStageMenuItem *p = item.get();
    if (index < 0 || index >= Count())
        m_items.push_back(std::move(item));
    else
        m_items.insert(m_items.begin() + index, std::move(item));
    Update();
    return p;
}

TBackStageMenuItem *TBackStageMenuItems::Add()
{
    return AddItem(nullptr, -1);
}

TBackStageMenuItem *TBackStageMenuItems::Add(const QString &text)
{
    TBackStageMenuItem *item = Add();
    item->setText(text);
    return item;
}

TBackStageMenuItem *TBackStageMenuItems::Add(QAction *action)
{
    // Visibility is tested only at this moment. Callers must expect nullptr for a null or hidden
    // action, as the overload with a text does.
    if (!action || !action->isVisible())
        return nullptr;
    TBackStageMenuItem *item = Add();
    item->setAction(action);
    return item;
}

TBackStageMenuItem *TBackStageMenuItems::Add(QAction *action, const QString &text)
{
    TBackStageMenuItem *item = Add(action);
    if (item)
        item->setText(text);
    return item;
}

TBackStageMenuItem *TBackStageMenuItems::AddDivider()
{
    TBackStageMenuItem *item = Add();
    item->setDivider(true);
    return item;
}

TBackStageMenuItem *TBackStageMenuItems::Insert(int index)
{
    // AddItem would append on a negative index, so it is raised to 0 here and the item goes to the
    // front. An index at or past the end still appends.
    return AddItem(nullptr, index < 0 ? 0 : index);
}

void TBackStageMenuItems::Clear()
{
    // The menu must forget the items while they still exist; otherwise its current and hot
    // pointers would refer to freed memory after the clear below.
    if (FMenu)
        for (const auto &item : m_items)
            FMenu->ItemRemoved(item.get());
    m_items.clear();
    Update();
}

void TBackStageMenuItems::Assign(const TBackStageMenuItems &other)
{
    // Assigning a list to itself would clear the source before it is copied.
    if (&other == this)
        return;
    // Clear and each Add ask for a repaint; the update block reduces these to one at EndUpdate.
    if (FMenu)
        FMenu->BeginUpdate();
    Clear();
    for (const auto &item : other.m_items)
        Add()->Assign(*item);
    if (FMenu)
        FMenu->EndUpdate();
}

TBackStageMenuItem *TBackStageMenuItems::operator[](int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}

void TBackStageMenuItems::Update()
{
    if (FMenu)
        FMenu->ItemsChanged();
}

// --- TCustomBackstageMenu

TCustomBackstageMenu::TCustomBackstageMenu(QWidget *parent) : QWidget(parent)
{
    FItems = CreateItems();
    // Without tracking, move events arrive only while a button is held, and no item would light up
    // under the pointer.
    setMouseTracking(true);
    // Qt no longer erases the background, so paintEvent has to cover the whole widget; it does so
    // with its first fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(MenuSchrift(12, false));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    FStyle = bsSubMenu; // so that the default style below sets its colours
    setStyle(bsMainMenu);
}

TCustomBackstageMenu::~TCustomBackstageMenu()
{
    OnItemClick = nullptr;
    FItemCurrent = FItemHot = nullptr;
    FItems.reset();
}

std::unique_ptr<TBackStageMenuItem> TCustomBackstageMenu::CreateItem()
{
    return std::make_unique<TBackStageMenuItem>(this);
}

std::unique_ptr<TBackStageMenuItems> TCustomBackstageMenu::CreateItems()
{
    return std::make_unique<TBackStageMenuItems>(this);
}

QSize TCustomBackstageMenu::sizeHint() const
{
    return {190, 300};
}

void TCustomBackstageMenu::setItems(const TBackStageMenuItems &items)
{
    FItems->Assign(items);
}

void TCustomBackstageMenu::setCaption(const QString &v)
{
    if (FCaption == v)
        return;
    FCaption = v;
    neuZeichnen();
}

void TCustomBackstageMenu::setCaptionFontSize(int v)
{
    FCaptionFontSize = v;
    neuZeichnen();
}

void TCustomBackstageMenu::setItemHeight(int v)
{
    // At least one pixel, so that each entry keeps a height that can be painted and hit.
    FItemHeight = std::max(1, v);
    neuZeichnen();
}

void TCustomBackstageMenu::setItemFontSize(int v)
{
    FItemFontSize = v;
    neuZeichnen();
}

void TCustomBackstageMenu::setStyle(TBackstageMenuStyle v)
{
    if (FStyle == v)
        return;
    FStyle = v;
    // A change of style replaces all four colours, including ones set singly before, so custom
    // colours belong after setStyle. Setting the style already in force returns above and keeps
    // them. The normal colour goes through its setter because the palette must follow it.
    if (v == bsMainMenu) {
        setColorNormal(QColor(43, 87, 154));
        FColorHovered = QColor(60, 101, 164);
        FColorPressed = QColor(18, 64, 120);
        FColorFont = QColor(255, 255, 255);
    } else {
        setColorNormal(QColor(241, 241, 241));
        FColorHovered = QColor(213, 225, 242);
        FColorPressed = QColor(194, 213, 242);
        FColorFont = QColor(38, 38, 38);
    }
    neuZeichnen();
}

void TCustomBackstageMenu::setColorNormal(const QColor &v)
{
    FColorNormal = v;
    // The control's own colour follows, for whatever paints below the menu.
    QPalette p = palette();
    p.setColor(QPalette::Window, v);
    setPalette(p);
    neuZeichnen();
}

void TCustomBackstageMenu::setColorHovered(const QColor &v)
{
    FColorHovered = v;
    neuZeichnen();
}

void TCustomBackstageMenu::setColorPressed(const QColor &v)
{
    FColorPressed = v;
    neuZeichnen();
}

void TCustomBackstageMenu::setColorFont(const QColor &v)
{
    FColorFont = v;
    neuZeichnen();
}

void TCustomBackstageMenu::setItemCurrent(TBackStageMenuItem *item)
{
    if (FItemCurrent == item)
        return;
    FItemCurrent = item;
    neuZeichnen();
}

int TCustomBackstageMenu::IndexOf(const QString &text) const
{
    // Hidden items are compared too, and the first match wins. The result is an index into the
    // list, not a row on the screen.
    for (int i = 0; i < FItems->Count(); ++i)
        if ((*FItems)[i]->Text().compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TCustomBackstageMenu::BeginUpdate()
{
    ++FUpdateCount;
}

void TCustomBackstageMenu::EndUpdate()
{
    // Blocks can be nested: after two BeginUpdate calls only the second EndUpdate repaints. A
    // surplus EndUpdate does nothing, so the count cannot fall below zero.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        neuZeichnen();
}

void TCustomBackstageMenu::Clear()
{
    FItems->Clear();
    FItemCurrent = FItemHot = nullptr;
    neuZeichnen();
}

void TCustomBackstageMenu::ItemsChanged()
{
    neuZeichnen();
}

void TCustomBackstageMenu::ItemRemoved(TBackStageMenuItem *item)
{
    if (FItemCurrent == item)
        FItemCurrent = nullptr;
    if (FItemHot == item)
        FItemHot = nullptr;
}

void TCustomBackstageMenu::neuZeichnen()
{
    // update() only schedules a paint, so several changes in a row usually end in a single one.
    // Changes inside an update block are made up for by EndUpdate.
    if (FUpdateCount == 0)
        update();
}

int TCustomBackstageMenu::ItemHoehe(const TBackStageMenuItem &item) const
{
    return item.Divider() ? kTrennerHoehe : FItemHeight;
}

int TCustomBackstageMenu::TotalHeight() const
{
    int summe = 0;
    for (int i = 0; i < FItems->Count(); ++i)
        if (const TBackStageMenuItem *item = (*FItems)[i]; item->Visible())
            summe += ItemHoehe(*item);
    return summe;
}

int TCustomBackstageMenu::VisibleHeight() const
{
    // Becomes negative when the widget is lower than its title area; ScrollStrip limits it to zero
    // for that reason.
    return height() - TitleOffset();
}

int TCustomBackstageMenu::MaxScroll() const
{
    // With 500 pixels of items and 300 visible, the position runs from 0 to 200; if everything
    // fits, it stays 0.
    return std::max(0, TotalHeight() - VisibleHeight());
}

int TCustomBackstageMenu::ScrollPos() const
{
    // Limited again on reading, because FScrollPos can be out of date after items were removed or
    // the widget grew. A stored 200 reads as 50 once MaxScroll has dropped to 50.
    return ScrollNeeded() ? std::clamp(FScrollPos, 0, MaxScroll()) : 0;
}

void TCustomBackstageMenu::setScrollPos(int v)
{
    FScrollPos = std::clamp(v, 0, MaxScroll());
}

double TCustomBackstageMenu::ScrollRatio() const
{
    const int gesamt = TotalHeight();
    // The visible share of the content, which also converts content pixels to strip pixels. With
    // 300 visible of 600 it is 0.5. An empty menu gives 1.0 and avoids the division by zero.
    return gesamt > 0 ? double(VisibleHeight()) / gesamt : 1.0;
}

int TCustomBackstageMenu::ThumbHeight() const
{
    return int(std::lround(VisibleHeight() * ScrollRatio()));
}

QRect TCustomBackstageMenu::ScrollStrip() const
{
    return QRect(width() - kScrollBreite, TitleOffset(), kScrollBreite, std::max(0, VisibleHeight()));
}

QRect TCustomBackstageMenu::ThumbRect() const
{
    if (!ScrollNeeded())
        return {};
    // With 300 visible of 600, the thumb is 150 high; at the last position, 300, it starts 150
    // below the title and so ends exactly at the bottom of the strip.
    const int oben = TitleOffset() + int(std::lround(ScrollPos() * ScrollRatio()));
    return QRect(width() - kScrollBreite, oben, kScrollBreite, ThumbHeight());
}

QRect TCustomBackstageMenu::ItemRect(const TBackStageMenuItem *item) const
{
    // Widget coordinates, so an item scrolled out of view gets a rectangle outside the visible
    // area. A hidden or unknown item gets an empty one.
    int y = TitleOffset() - ScrollPos();
    for (int i = 0; i < FItems->Count(); ++i) {
        const TBackStageMenuItem *it = (*FItems)[i];
        if (!it->Visible())
            continue;
        const int h = ItemHoehe(*it);
        if (it == item)
            return QRect(0, y, width(), h);
        y += h;
    }
    return {};
}

int TCustomBackstageMenu::TextLeft(const TBackStageMenuItem *item) const
{
    if (!item)
        return -1;
    return LeftOffset() + 10 + item->Level() * kEinzugProStufe;
}

int TCustomBackstageMenu::TextBreite() const
{
    int breite = 0;
    for (int i = 0; i < FItems->Count(); ++i) {
        const TBackStageMenuItem *item = (*FItems)[i];
        if (!item->Visible() || item->Divider())
            continue;
        // Measured in the font that paintEvent uses, since a bold sub-title is wider than a normal
        // entry of the same text. The 10 pixels added below match the right margin in painting.
        const QFontMetrics fm(MenuSchrift(FItemFontSize, item->IsSubTitle()));
        breite = std::max(breite, TextLeft(item) + fm.horizontalAdvance(item->Anzeigetext()) + 10);
    }
    // Room for the strip is added whether or not it is showing, so the width does not depend on
    // the number of items.
    return breite + kScrollBreite;
}

void TCustomBackstageMenu::DoVerticalScroll(int steps)
{
    // Limited at both ends: a scroll past the end would only be taken back by the next paint.
    setScrollPos(FScrollPos + steps * kScrollSchritt);
    update();
}

TBackStageMenuItem *TCustomBackstageMenu::ItemAtPos(int /*x*/, int y) const
{
    // The scroll offset is added to the point instead of being taken from each item: at y 100 with
    // a scroll of 40, the item covering 140 in the unscrolled list is hit.
    const int pos = y + ScrollPos();
    int oben = TitleOffset();
    for (int i = 0; i < FItems->Count(); ++i) {
        TBackStageMenuItem *item = (*FItems)[i];
        if (!item->Visible())
            continue;
        const int h = ItemHoehe(*item);
        // Both borders included: a point on the line between two items belongs to the upper one.
        if (pos >= oben && pos <= oben + h)
            return item;
        oben += h;
    }
    return nullptr;
}

bool TCustomBackstageMenu::Klickbar(const TBackStageMenuItem *item) const
{
    return item && isEnabled() && item->Enabled() && !item->Divider();
}

void TCustomBackstageMenu::setItemHot(TBackStageMenuItem *item)
{
    if (FItemHot == item)
        return;
    FItemHot = item;
    update();
}

void TCustomBackstageMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect alles = rect();
    p.fillRect(alles, FColorNormal);
    const bool aus = !isEnabled();
    const QPalette &pal = palette();
    const QColor schatten = pal.color(QPalette::Disabled, QPalette::Dark);
    const QColor licht = pal.color(QPalette::Disabled, QPalette::Light);
    const int links = LeftOffset() + 10;

    // Grey text is drawn twice, first a light copy one pixel to the right and down, then the dark
    // one over it, for an engraved look. The order matters, as the light copy would otherwise
    // cover the dark text.
    const auto text = [&](const QRect &r, const QString &voll, bool grau, bool kuerzen = true) {
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        // A text wider than the menu ends in an ellipsis rather than being cut.
        const QString t = kuerzen ? p.fontMetrics().elidedText(voll, Qt::ElideRight, r.width()) : voll;
        if (grau) {
            p.setPen(licht);
            p.drawText(r.translated(1, 1), flags, t);
            p.setPen(schatten);
        } else {
            p.setPen(FColorFont);
        }
        p.drawText(r, flags, t);
    };

    int y = TitleOffset() - ScrollPos();
    for (int i = 0; i < FItems->Count(); ++i) {
        const TBackStageMenuItem *item = (*FItems)[i];
        if (!item->Visible())
            continue;
        const int h = ItemHoehe(*item);
        // Items wholly outside the widget are not painted, but y still advances below so that the
        // following ones land in the right place.
        if (y + h >= 0 && y < height()) {
            if (item->Divider()) {
                // A QRect built from two points includes both, so the line is two pixels high: for
                // a height of 10 it covers y + 4 and y + 5.
                p.fillRect(QRect(QPoint(links, y + h / 2 - 1), QPoint(width() - 10 - 1, y + h / 2)),
                           aus ? schatten : FColorHovered);
            } else {
                // The current item keeps the pressed colour even while the pointer is over it.
                const QColor grund = item == FItemCurrent ? FColorPressed
                                     : item == FItemHot   ? FColorHovered
                                                          : FColorNormal;
                p.fillRect(QRect(0, y, width(), h), grund);
                p.setFont(MenuSchrift(FItemFontSize, item->IsSubTitle()));
                const int x = TextLeft(item);
                text(QRect(x, y, std::max(0, width() - x - 10), h), item->Anzeigetext(),
                     aus || !item->Enabled());
            }
        }
        y += h;
    }

    // Painted after the items, because scrolled entries can reach up into the title area and must
    // be covered there.
    if (!FCaption.isEmpty()) {
        p.fillRect(QRect(0, 0, width(), kTitelHoehe), FColorNormal);
        p.setFont(MenuSchrift(FCaptionFontSize, true));
        text(QRect(links, 0, std::max(0, width() - links), kTitelHoehe), FCaption, aus, false);
        p.fillRect(QRect(QPoint(links, 56), QPoint(width() - 10 - 1, 57)), aus ? schatten : FColorHovered);
    }

    if (ScrollNeeded()) {
        // Also painted last, since the items' backgrounds run across the full width and would hide
        // the strip.
        p.fillRect(ScrollStrip(), FColorNormal);
        p.fillRect(ThumbRect().adjusted(2, 2, -2, -2), FColorPressed);
    }
}

void TCustomBackstageMenu::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    FGedrueckt = false;
    // Tested before the items, because ItemAtPos ignores x and would find an entry beneath the
    // strip. A press anywhere on the strip starts a drag from the present position, without a jump
    // to the pointer.
    if (ScrollNeeded() && ScrollStrip().contains(pt)) {
        FZiehen = true;
        FZiehStartPos = ScrollPos();
        FZiehStartY = pt.y();
        return;
    }
    TBackStageMenuItem *item = ItemAtPos(pt.x(), pt.y());
    if (Klickbar(item)) {
        FGedrueckt = true;
        setItemCurrent(item);
    }
}

void TCustomBackstageMenu::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is a second press.
    mousePressEvent(event);
}

void TCustomBackstageMenu::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    const int vorher = ScrollPos();
    if (FZiehen) {
        const double ratio = ScrollRatio();
        // Dividing by the ratio turns strip pixels into content pixels: at 0.5, a drag of 20
        // scrolls by 40. Counting from the start of the drag keeps rounding from adding up over
        // many events.
        if (ratio > 0)
            setScrollPos(FZiehStartPos + int((pt.y() - FZiehStartY) / ratio));
    }
    TBackStageMenuItem *item = ItemAtPos(pt.x(), pt.y());
    TBackStageMenuItem *hot = Klickbar(item) ? item : nullptr;
    // Repaints only when the hot item or the effective scroll position has changed, not on every
    // move.
    if (hot != FItemHot || ScrollPos() != vorher) {
        FItemHot = hot;
        update();
    }
}

void TCustomBackstageMenu::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FZiehen = false;
    // A press on the strip or on an item that cannot be clicked left this false, so the end of a
    // drag triggers nothing.
    if (!FGedrueckt)
        return;
    FGedrueckt = false;
    const QPoint pt = event->position().toPoint();
    TBackStageMenuItem *item = ItemAtPos(pt.x(), pt.y());
    if (!Klickbar(item))
        return;
    // An enabled action takes the click entirely, and OnItemClick is then not called. Nothing of
    // the item is used after either call, which should stay so, since a handler may clear the menu
    // and destroy the item.
    if (QAction *a = item->Action(); a && a->isEnabled()) {
        a->trigger();
        return;
    }
    if (OnItemClick)
        OnItemClick(item);
}

void TCustomBackstageMenu::leaveEvent(QEvent *)
{
    setItemHot(nullptr);
}

void TCustomBackstageMenu::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (!isEnabled())
        return;
    // Deltas below a notch are summed, the rest kept for the next event.
    FRadSumme += event->angleDelta().y();
    // Integer division rounds towards zero, so the rest keeps its sign and slow turning works in
    // both directions: three deltas of a third of a notch make one step.
    const int rastungen = FRadSumme / kRastung;
    FRadSumme -= rastungen * kRastung;
    // A positive delta means the wheel was turned away from the user, which moves towards the
    // start of the list, hence the minus sign.
    if (rastungen != 0)
        DoVerticalScroll(-rastungen);
}

void TCustomBackstageMenu::changeEvent(QEvent *event)
{
    // The enabled state decides between normal and grey drawing, so a change of it needs a new
    // paint.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
