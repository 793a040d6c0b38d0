#pragma once

// Showing and hiding the pages of a tab widget. Qt 6.4 scrolls a tab bar away from its tabs
// (offset below zero) as soon as the last tab of the bar is hidden, so a hidden page is taken
// out of the bar and put back at its own place, with its caption, icon, tip and state.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTabWidget;
class QWidget;

class TReiterSeiten : public QObject
{
    Q_OBJECT

public:
    // The pages of the tab widget, kept in the order they have now; made on first use.
    static TReiterSeiten *von(QTabWidget *tabs);

    // every page, shown or taken out, in its order
    QList<QWidget *> seiten() const;
    bool enthaelt(const QWidget *seite) const;
    bool sichtbar(const QWidget *seite) const;
    void setSichtbar(QWidget *seite, bool sichtbar);
    void setText(QWidget *seite, const QString &text);
    void setAktiv(QWidget *seite, bool aktiv);

private:
    explicit TReiterSeiten(QTabWidget *tabs);

    struct Seite
    {
        QPointer<QWidget> widget;
        QString text;
        QIcon icon;
        QString tip;
        bool aktiv = true;
    };
    Seite *suchen(const QWidget *seite);
    const Seite *suchen(const QWidget *seite) const;

    QTabWidget *m_tabs;
    QList<Seite> m_seiten;
};
