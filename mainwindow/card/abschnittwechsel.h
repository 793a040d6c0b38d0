#pragma once

// Beside the term fields of the current-term page: the withdrawal into a lower class within the
// running school year and the legend of the tick-box competence levels.

#include <QPointer>

#include "mainwindow/bearbeitbarkeit.h"
#include "mainwindow/karteiseiten.h"

class QAction;
class QPushButton;

namespace mainwindow {

class TAbschnittZusatz : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TAbschnittZusatz(QWidget *seite);

    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // "Rücktritt im laufenden Schuljahr": the class chooser, then the move with repetition. The
    // term page's editability is tested here too (the button may be stale). True when moved.
    bool RuecktrittImLaufendenSchuljahr();
    // Fills the level legend of the tick-box competences once (while it is empty).
    void KompetenzStufenAnzeigen();

    QPushButton *btNruecktrittAktHJSISII = nullptr;

private:
    bool abschnittBearbeitbar() const;
    QPointer<TSchuelerKartei> m_kartei;
    QPointer<QAction> m_inLeiste; // the button's place in the term commands' tool bar
};

// The term page's switches for the current term row and user, with the grade lock.
TAbschnittErgebnis AktAbschnittZustand(const TSchuelerKartei &kartei);
// Editable: a term row is there and the page's switches allow it.
bool AktAbschnittBearbeitbar(const TSchuelerKartei &kartei);

} // namespace mainwindow
