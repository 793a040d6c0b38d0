#pragma once

// The main window's ribbon: pages (tabs) of captioned groups of tool buttons, each button bound
// to a QAction. Buttons follow their action (text, icon, enabled, checked, visible); a hidden
// action leaves no gap, and a group whose actions are all hidden hides itself. An application
// menu button left of the tabs opens the backstage; the colours follow the visual style's name.

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "ui/iconhandler.h"

class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;

class TRibbonGroup : public QFrame
{
    Q_OBJECT
public:
    enum class ButtonSize { Large, Small };

    explicit TRibbonGroup(const QString &caption, QWidget *parent = nullptr);

    QString caption() const;
    // A button for the action; small buttons stack three to a column.
    QToolButton *addAction(QAction *action, ButtonSize size = ButtonSize::Large);
    QToolButton *button(const QAction *action) const;
    // A control (a chooser) in the next small row; the group keeps it.
    void addWidget(QWidget *widget);
    QList<QToolButton *> buttons() const;
    // Lays the shown buttons out again and hides the group when none is shown.
    void updateButtons();

private:
    struct Entry
    {
        QPointer<QAction> action;
        QToolButton *button = nullptr;
        ButtonSize size = ButtonSize::Large;
        QWidget *widget = nullptr; // a control instead of a button
    };
    std::vector<Entry> m_entries;
    QGridLayout *m_grid = nullptr;
    QLabel *m_caption = nullptr;
};

class TRibbonPage : public QWidget
{
    Q_OBJECT
public:
    TRibbonPage(const QString &caption, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    TRibbonGroup *addGroup(const QString &caption);
    TRibbonGroup *group(const QString &caption) const;
    QList<TRibbonGroup *> groups() const;

private:
    QString m_caption;
    QHBoxLayout *m_layout = nullptr;
};

class TRibbon : public QWidget
{
    Q_OBJECT
public:
    explicit TRibbon(QWidget *parent = nullptr);

    // A new page behind the others; objectName names its widget.
    TRibbonPage *addPage(const QString &caption, const QString &objectName);
    TRibbonPage *page(const QString &caption) const;
    QList<TRibbonPage *> pages() const;

    // False, and the active page stays, for a page that is hidden or not of this ribbon.
    bool setActivePage(const QString &caption);
    bool setActivePage(TRibbonPage *page);
    TRibbonPage *activePage() const;

    // Hiding the active page makes the first shown page active.
    void setPageVisible(TRibbonPage *page, bool visible);
    bool hasVisiblePage() const;
    bool isPageVisible(const TRibbonPage *page) const;

    // Minimised, only the tabs are shown.
    bool isMinimized() const { return m_minimized; }
    void setMinimized(bool minimized);

    QToolButton *applicationButton() const { return m_appButton; }

    // The colours of a visual style: "LUNA" or "MTN_LUNA", "SILVER", "LIGHT" (with or without
    // "Ribbon - "); an empty or unknown name gives the Luna colours.
    void ThemaFarbenSetzen(const QString &name);
    TRibbonStyle themeStyle() const { return m_style; }
    static TRibbonStyle StyleForThemeName(const QString &name);
    static QString StyleSheet(TRibbonStyle style);
    // The same colours for a tool bar outside the ribbon, so that the window looks of one piece.
    static QString ToolBarStyleSheet(TRibbonStyle style);

signals:
    void applicationMenuClicked();
    void activePageChanged(TRibbonPage *page);
    void minimizedChanged(bool minimized);

private:
    int indexOf(const TRibbonPage *page) const;
    void fitPageHeight();

    QToolButton *m_appButton = nullptr;
    QTabBar *m_tabs = nullptr;
    QToolButton *m_minimizeButton = nullptr;
    QStackedWidget *m_pages = nullptr;
    bool m_minimized = false;
    TRibbonStyle m_style = TRibbonStyle::Office2007Luna;
};
