#pragma once

// The absences of the shown term ("Fehlzeiten" beside the grades on the current-term page): the
// grid of absence records with their sums. The page's tab is added to the term tabs here.

#include <QPointer>

#include "mainwindow/karteiseiten.h"

class DataGrid;
class QLabel;

namespace mainwindow {

class TFehlzeitenSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TFehlzeitenSeite(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;
    // Read-only when the term may not be changed or grades are locked.
    void BearbeitbarSetzen();
    void SummenBerechnen();

    DataGrid *grdFehlStunden = nullptr;
    QLabel *lblFehlStdSumme = nullptr;

private:
    QPointer<TSchuelerKartei> m_kartei;
};

// Adds the "Fehlzeiten" tab to the term tabs; shows nothing itself.
class TFehlzeitenTab : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TFehlzeitenTab(QWidget *seite);
    TFehlzeitenSeite *Seite = nullptr;
};

} // namespace mainwindow
