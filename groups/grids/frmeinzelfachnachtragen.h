#pragma once

// "Einzelfach nachtragen": adds one subject row to the selection's sections of a term.
// Embedded in the group window (panel layMain); the run button calls Button1Click.

#include <QDialog>

#include "groups/grids/gruppenkontext.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace groups {

class TFrm_EinzelFachNachtragen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_EinzelFachNachtragen(TGruppenKontext kontext, QWidget *parent = nullptr);
    TGruppenKontext &Kontext() { return m_k; }

    QWidget *layMain;
    QComboBox *edSchulJahr, *edFach, *ledKursart, *edLehrer;
    QLineEdit *edWStd;
    QPushButton *Button1;

public slots:
    void Button1Click();

private:
    TGruppenKontext m_k;
};

} // namespace groups
