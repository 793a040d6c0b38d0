#pragma once

// "Gruppenweise Kurse zuweisen": one course for the ticked students of the selection. Embedded in
// the group window (panel layMain) with its own buttons.

#include <QDialog>

#include "groups/grids/einzelkurs.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace groups {

class TFrm_GruppenKurse : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_GruppenKurse(TGruppenKontext kontext, QWidget *parent = nullptr);
    TEinzelkursZuweisung &Daten() { return m_daten; }

    QWidget *layMain;
    QComboBox *ledSchuljahr, *lcbKurs, *ledKursartInd;
    QPushButton *btnGetIt, *btnZuweisen, *btnZuweisungAufheben, *btnKomplement, *btnOK;
    QCheckBox *chbxFach, *chbxKurs;
    QGroupBox *gbSchueler, *gbKurs;
    QTableWidget *grdKurse;
    QLineEdit *edFach, *edKursart, *edLehrer, *edWstd;
    // 0 normal, 1 while Ctrl is held, 2 while Shift is held (the course list's grade levels).
    int FKurseJGUebergreifend = 0;

public slots:
    void btnGetItClick();
    void btnOKClick();
    // Refills the course list as the modifier keys say.
    void KurslisteFuellen();
    void KursGewaehlt();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void anzeigen();
    void auswahlUebernehmen();

    TEinzelkursZuweisung m_daten;
    bool m_fuellen = false;
};

} // namespace groups
