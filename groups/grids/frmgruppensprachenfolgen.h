#pragma once

// "Gruppenweise Sprachenfolgen setzen": one language of the sequence for the selection.
// Embedded in the group window (panel layMain); the run button calls btnZuweisenClick.

#include <QDialog>

#include "groups/grids/gruppenkontext.h"
#include "groups/grids/sprachenfolgezuweisen.h"

class QComboBox;
class QPushButton;

namespace groups {

class TFrm_GruppenSprachenfolgen : public QDialog
{
    Q_OBJECT
public:
    // `abschnittsNamen`: the school's names of the sections of a year.
    TFrm_GruppenSprachenfolgen(TGruppenKontext kontext, const QStringList &abschnittsNamen,
                               QWidget *parent = nullptr);
    TGruppenKontext &Kontext() { return m_k; }
    TSprachEingabe Eingabe() const;

    QWidget *layMain;
    QComboBox *lucbxSprache, *cbxModus, *cbxJgV, *cbxJgB, *cbxVonAbschn, *cbxBisAbschn, *cbxFolge,
        *cbxReferenzniveau;
    QPushButton *btnZuweisen;

public slots:
    void btnZuweisenClick();

private:
    TGruppenKontext m_k;
};

} // namespace groups
