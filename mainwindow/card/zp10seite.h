#pragma once

// The page "ZP 10" of the student card: the grid `grdZP10` of the central examination rows, whose
// tag holds the grade level of the examination shown (10, 11 for the introductory phase, 0 for a
// student without one), and the page's engine commands. Every grade write tests the grade-change
// rule and the lock again.

#include "mainwindow/karteiseiten.h"

class DataGrid;
class QAction;
class QToolBar;
class TSchuelerZP10;

namespace mainwindow {

class TZP10Seite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TZP10Seite(QWidget *parent = nullptr);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    void ZP10SeiteAnpassen();
    // The grid's tag: 10, 11 or 0.
    int Tag() const;

    void AbschlussnotenErmitteln();
    void MuendlPruefungenFestlegen();
    void AbschlussNotenInLeistungsDaten();
    void AlleFaecherLoeschen();

    DataGrid *grdZP10 = nullptr;
    QToolBar *tbZP10 = nullptr;
    QAction *Act_ZP10_AbschlussnotenErmitteln = nullptr, *Act_ZP10_MuendlPruefungenFestlegen = nullptr,
            *Act_ZP10_AbschlussNotenInLeistungsDaten = nullptr, *Act_ZP10_AlleFaecherLoeschen = nullptr;

private:
    TSchuelerZP10 *zp10() const;
    bool darfAendern(bool melden) const;
    void ausfuehren(QChar modus);
    void listenFuellen();

    TSchuelerKartei *m_kartei = nullptr;
    bool m_laeuft = false;
};

} // namespace mainwindow
