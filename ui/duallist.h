#pragma once

// Two lists side by side with the buttons that move the selected entry to the right (into the
// choice) or back to the left. The left list may keep its entries sorted; the right list keeps
// the order in which entries were chosen.

#include <QStringList>
#include <QWidget>

class QListWidget;
class QToolButton;

class TDualList : public QWidget
{
public:
    explicit TDualList(QWidget *parent = nullptr);

    QListWidget *lbxVerfuegbar = nullptr;
    QListWidget *lbxAuswahl = nullptr;
    QToolButton *btnHinzu = nullptr;
    QToolButton *btnEntfernen = nullptr;

    void setLinksSortiert(bool sortiert);
    void Leeren();
    void setVerfuegbar(const QStringList &eintraege);
    QStringList Verfuegbar() const;
    QStringList Auswahl() const;
    // Appends to the choice, taking the entry out of the available list when it is there (an entry
    // the left list does not hold is still appended).
    void Waehlen(const QString &eintrag);
    // The selected entry of one side to the other.
    void Hinzufuegen();
    void Entfernen();
    // Moves the selected choice entry one place up (-1) or down (+1), clamped to the list.
    void VerschiebenInAuswahl(int schritt);
};
