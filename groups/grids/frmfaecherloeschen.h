#pragma once

// "Fächer bei Schülern löschen": deletes one subject's rows of a term for the selection.
// Embedded in the group window (panel layMain); the run button calls btnStartClick.

#include <QDialog>

#include "groups/grids/gruppenkontext.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace groups {

class TFrm_FaecherLoeschen : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_FaecherLoeschen(TGruppenKontext kontext, QWidget *parent = nullptr);
    TGruppenKontext &Kontext() { return m_k; }

    QWidget *layMain;
    QComboBox *edSchulJahr, *edFach, *ledKursart;
    QCheckBox *chbxNurOhneKurs;
    QPushButton *btnStart;

public slots:
    void btnStartClick();

private:
    TGruppenKontext m_k;
};

} // namespace groups
