#pragma once

// The card's inputs for vocational students, immigration, special-needs support and the
// student's characteristics ("Individualdaten II"), and the term's specialisation, class kind and
// reform pedagogy beside the school career of "Individualdaten I". What belongs to the term is
// written into the student's current term row at once; the rest into the student's own row.

#include <QPointer>

#include "mainwindow/karteiseiten.h"

class DataGrid;
class QComboBox;
class QLineEdit;
class TFeldBinder;

namespace mainwindow {

class TAbschnittsZeile;

// Rights of the card's student inputs: rights 11 and 12 together.
bool SchuelerdatenBearbeitbar(const TSchuelerKartei &kartei);

class TIndividual2Zusatz : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TIndividual2Zusatz(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    DataGrid *grdMerkmale = nullptr;

private:
    QPointer<TSchuelerKartei> m_kartei;
    TFeldBinder *m_felder = nullptr, *m_abschnittFelder = nullptr;
    TAbschnittsZeile *m_abschnitt = nullptr;
    QWidget *m_form = nullptr;
};

class TLaufbahnZusatz : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TLaufbahnZusatz(QWidget *parent);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

private:
    QPointer<TSchuelerKartei> m_kartei;
    TFeldBinder *m_felder = nullptr, *m_abschnittFelder = nullptr;
    TAbschnittsZeile *m_abschnitt = nullptr;
    QWidget *m_form = nullptr;
    QPointer<QWidget> m_schwerpunkt; // in the card's box "Schwerpunkt"
    QPointer<QWidget> m_fachklasse;  // beside the address, at vocational schools
};

} // namespace mainwindow
