#pragma once

// "Angaben zu Fächern ändern": changes or clears details of one subject's rows for the selection.
// Embedded in the group window (panel layMain); the group window's run button calls btnStartClick.

#include <QDialog>

#include "groups/grids/fachangaben.h"
#include "groups/grids/gruppenkontext.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class QLabel;

namespace groups {

class TFrm_FaecherAendern : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_FaecherAendern(TGruppenKontext kontext, QWidget *parent = nullptr);

    // The values of the page "Ändern" as typed.
    TFachAendernEingabe Eingabe() const;
    TGruppenKontext &Kontext() { return m_k; }

    QWidget *layMain;
    QComboBox *edSchulJahr, *edFach, *ledKursart;
    QTabWidget *pcMain;
    QComboBox *edLehrer, *ledExterneSchule, *cbxEpochenunterricht, *ledKursartNeu, *cbxAufZeugnis,
        *lucbxFachNeu, *ledLehrer2, *cbxZP10, *cbxLeeren;
    QLineEdit *edWStd, *edWStd2;
    QCheckBox *chbxMahnungWeg;
    QGroupBox *gbTeamTeaching, *gbFachBem;
    QWidget *pnlZP10;
    QLabel *lblZP10;
    QPlainTextEdit *mmoFachBem;
    QPushButton *btnBearb, *btnStart;

public slots:
    void btnStartClick();
    void btnBearbClick();

private:
    TGruppenKontext m_k;
};

} // namespace groups
