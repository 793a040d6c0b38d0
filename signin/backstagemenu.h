#pragma once

// The owner-drawn vertical menu of the backstage pages: an optional title, items with text or
// with an action, indent levels, dividers, sub-titles and a thin scroll strip of its own. The
// main window builds its administration, settings and catalogue menus from it.

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;

class TCustomBackstageMenu;

enum TBackstageMenuStyle { bsMainMenu, bsSubMenu };

class TBackStageMenuItem
{
public:
    explicit TBackStageMenuItem(TCustomBackstageMenu *menu = nullptr);
    virtual ~TBackStageMenuItem();

    QString Text() const { return FText; }
    void setText(const QString &v);
    int Level() const { return FLevel; }
    void setLevel(int v);
    bool Divider() const { return FDivider; }
    void setDivider(bool v);
    bool Visible() const { return FVisible; }
    void setVisible(bool v);
    bool Enabled() const { return FEnabled; }
    void setEnabled(bool v);
    bool IsSubTitle() const { return FIsSubTitle; }
    void setIsSubTitle(bool v);
    QAction *Action() const { return FAction; }
    void setAction(QAction *v);

    // The shown text: the action's caption when an action is set.
    QString Anzeigetext() const;
    // Copies the text only.
    void Assign(const TBackStageMenuItem &other);
    TCustomBackstageMenu *Menu() const { return FMenu; }

private:
    friend class TBackStageMenuItems;
    void changed();

    TCustomBackstageMenu *FMenu;
    QString FText = QStringLiteral("TBackStageMenuItem");
    int FLevel = 0;
    bool FDivider = false;
    bool FVisible = true;
    bool FEnabled = true;
    bool FIsSubTitle = false;
    QPointer<QAction> FAction;
};

class TBackStageMenuItems
{
public:
    explicit TBackStageMenuItems(TCustomBackstageMenu *menu);
    ~TBackStageMenuItems();
    TBackStageMenuItems(const TBackStageMenuItems &) = delete;
    TBackStageMenuItems &operator=(const TBackStageMenuItems &) = delete;

    TBackStageMenuItem *Add();
    TBackStageMenuItem *Add(const QString &text);
    // None when the action is missing or invisible.
    TBackStageMenuItem *Add(QAction *action);
    TBackStageMenuItem *Add(QAction *action, const QString &text);
    TBackStageMenuItem *AddDivider();
    // Puts item (a new one when none) at index (negative: the end); the collection owns it.
    TBackStageMenuItem *AddItem(std::unique_ptr<TBackStageMenuItem> item, int index);
    TBackStageMenuItem *Insert(int index);
    void Clear();
    // Replaces the items by copies of the given ones.
    void Assign(const TBackStageMenuItems &other);

    int Count() const { return int(m_items.size()); }
    TBackStageMenuItem *operator[](int index) const;
    TCustomBackstageMenu *Owner() const { return FMenu; }
    // Repaints the menu.
    void Update();

private:
    TCustomBackstageMenu *FMenu;
    std::vector<std::unique_ptr<TBackStageMenuItem>> m_items;
};

class TCustomBackstageMenu : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTitelHoehe = 60;
    static constexpr int kTrennerHoehe = 15;
    static constexpr int kScrollBreite = 24;
    static constexpr int kScrollSchritt = 24;
    static constexpr int kEinzugProStufe = 20;
    static constexpr int kRastung = 120;

    explicit TCustomBackstageMenu(QWidget *parent = nullptr);
    ~TCustomBackstageMenu() override;

    TBackStageMenuItems &Items() { return *FItems; }
    const TBackStageMenuItems &Items() const { return *FItems; }
    void setItems(const TBackStageMenuItems &items);

    QString Caption() const { return FCaption; }
    void setCaption(const QString &v);
    int CaptionFontSize() const { return FCaptionFontSize; }
    void setCaptionFontSize(int v);
    int ItemHeight() const { return FItemHeight; }
    void setItemHeight(int v);
    int ItemFontSize() const { return FItemFontSize; }
    void setItemFontSize(int v);
    TBackstageMenuStyle Style() const { return FStyle; }
    void setStyle(TBackstageMenuStyle v);
    QColor ColorNormal() const { return FColorNormal; }
    void setColorNormal(const QColor &v);
    QColor ColorHovered() const { return FColorHovered; }
    void setColorHovered(const QColor &v);
    QColor ColorPressed() const { return FColorPressed; }
    void setColorPressed(const QColor &v);
    QColor ColorFont() const { return FColorFont; }
    void setColorFont(const QColor &v);
    TBackStageMenuItem *ItemCurrent() const { return FItemCurrent; }
    void setItemCurrent(TBackStageMenuItem *item);
    TBackStageMenuItem *ItemHot() const { return FItemHot; }

    // A clicked item without a usable action.
    std::function<void(TBackStageMenuItem *)> OnItemClick;

    TBackStageMenuItem *Add(const QString &text) { return FItems->Add(text); }
    TBackStageMenuItem *Add(QAction *action) { return FItems->Add(action); }
    TBackStageMenuItem *Add(QAction *action, const QString &text) { return FItems->Add(action, text); }
    TBackStageMenuItem *AddDivider() { return FItems->AddDivider(); }
    // Index of the first item whose text equals text without regard to case, else -1.
    int IndexOf(const QString &text) const;
    void BeginUpdate();
    void EndUpdate();
    void Clear();
    void DoVerticalScroll(int steps);
    TBackStageMenuItem *ItemAtPos(int x, int y) const;

    // Scroll state (read after a layout change; computed on demand).
    int LeftOffset() const { return FStyle == bsSubMenu ? 10 : 0; }
    int TitleOffset() const { return FCaption.isEmpty() ? 0 : kTitelHoehe; }
    int ScrollPos() const;
    int TotalHeight() const;
    int VisibleHeight() const;
    bool ScrollNeeded() const { return VisibleHeight() < TotalHeight(); }
    int ThumbHeight() const;
    QRect ScrollStrip() const;
    QRect ThumbRect() const;
    // Where the text of an item starts (its level's indent), or -1 for a hidden or unknown item.
    QRect ItemRect(const TBackStageMenuItem *item) const;
    int TextLeft(const TBackStageMenuItem *item) const;
    // The width that shows every shown item's text whole, beside the scroll strip.
    int TextBreite() const;

    // Called by the items and the collection.
    void ItemsChanged();
    void ItemRemoved(TBackStageMenuItem *item);
    QSize sizeHint() const override;

protected:
    virtual std::unique_ptr<TBackStageMenuItem> CreateItem();
    virtual std::unique_ptr<TBackStageMenuItems> CreateItems();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class TBackStageMenuItems;
    int ItemHoehe(const TBackStageMenuItem &item) const;
    double ScrollRatio() const;
    int MaxScroll() const;
    void setScrollPos(int v);
    bool Klickbar(const TBackStageMenuItem *item) const;
    void setItemHot(TBackStageMenuItem *item);
    void neuZeichnen();

    std::unique_ptr<TBackStageMenuItems> FItems;
    QString FCaption;
    int FCaptionFontSize = 40;
    int FItemHeight = 48;
    int FItemFontSize = 12;
    TBackstageMenuStyle FStyle = bsMainMenu;
    QColor FColorNormal, FColorHovered, FColorPressed, FColorFont;
    TBackStageMenuItem *FItemCurrent = nullptr;
    TBackStageMenuItem *FItemHot = nullptr;
    int FScrollPos = 0;
    int FUpdateCount = 0;
    bool FGedrueckt = false; // an item was pressed
    bool FZiehen = false;    // thumb drag
    int FZiehStartPos = 0;
    int FZiehStartY = 0;
    int FRadSumme = 0; // wheel deltas below a notch (touchpads send small steps)
};

class TBackstageMenu : public TCustomBackstageMenu
{
    Q_OBJECT
public:
    using TCustomBackstageMenu::TCustomBackstageMenu;
};
