#pragma once

// The commands of the overview page: the legend, refresh, the two grade projections with their
// temporary storing and deleting, the concluded subjects, and the grid's keys and cell choice.

#include <QPointer>

#include "mainwindow/karteiseiten.h"

class QAction;
class QMenu;
class QPushButton;

namespace mainwindow {

class TUebersichtBefehle : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TUebersichtBefehle(QWidget *seite);

    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    static QString LegendeText();
    void LegendeZeigen();
    void Hochrechnen(int art); // THochrechnungsArt
    bool HochrechnungTemporaerSpeichern();
    bool TemporaereHochrechnungLoeschen();
    // The concluded subject in the grid's current cell, after the question; with the grade right.
    bool EinzelnesAbgeschlossenesFachLoeschen();
    // The menu the grid shows for the student's level (nullptr: none).
    QMenu *Kontextmenue() const;

    QPushButton *btnUebersichtInfo = nullptr;
    QAction *ACT_LDUebersicht_Aktualisieren = nullptr;
    QMenu *pumUebersichtSII = nullptr, *pumUebersichtSI = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void zelleGewaehlt();
    bool notenRecht() const;

    QPointer<TSchuelerKartei> m_kartei;
};

} // namespace mainwindow
