#pragma once

// "Teilleistungsarten zu Fächern zuweisen" (embedded in the group window, panel layMain; the run
// button calls btnOKClick) and "Gruppenweise Zuweisung durchführen" (modal; "Jetzt zuweisen" may
// run several times before "Schließen").

#include <QDialog>
#include <QList>

#include "groups/grids/gruppenkontext.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace groups {

class TFrm_TeilleistungsartenIndiv : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_TeilleistungsartenIndiv(TGruppenKontext kontext, QWidget *parent = nullptr);
    TGruppenKontext &Kontext() { return m_k; }

    QWidget *layMain;
    QLabel *lblCaption;
    QComboBox *cbxFach, *cbxKursart;
    QTableWidget *grdTeilleistung;
    QPushButton *btnAlle, *btnKeine;

public slots:
    // Fills the subjects and the partial-grade kinds.
    void FormShow();

public:
    // The course kinds of the chosen subject in the selection's sections.
    void FachGewaehlt();
    // The selected kinds' IDs in grid order.
    QList<qint64> GewaehlteArten() const;
    void btnOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TGruppenKontext m_k;
};

class TFrm_GruppenZuweisung : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_GruppenZuweisung(TGruppenKontext kontext, QWidget *parent = nullptr);
    TGruppenKontext &Kontext() { return m_k; }

    QComboBox *cbxFach, *cbxKursart;
    QPushButton *btnZuweisen, *btnSchliessen;
    QProgressBar *ProgressBar;

    void FormShow();
    void btnZuweisenClick();

private:
    TGruppenKontext m_k;
};

} // namespace groups
