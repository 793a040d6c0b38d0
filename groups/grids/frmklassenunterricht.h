#pragma once

// "Fächer tabellarisch zuweisen" and its options dialog "Optionen für Unterrichtsfächer": the
// class teaching table of TKlassenUnterricht in a grid, the settings applied to cells or whole
// columns, and the save.

#include <QDialog>

#include "groups/grids/klassenunterricht.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace groups {

class TGruppenAktion;

class TFrM_OptionenKlassenUnterrichtEingeben : public QDialog
{
    Q_OBJECT
public:
    explicit TFrM_OptionenKlassenUnterrichtEingeben(db::Connection *con, QWidget *parent = nullptr);
    // The chosen template, 0 for all subjects; -1 when nothing valid is chosen.
    int STDTafel_ID() const;
    bool KurseIgnorieren() const;

    QRadioButton *rbtnStdTafel, *rbtnAlleFaecher;
    QComboBox *lucbxStdTafel;
    QCheckBox *chbxIgnKurse;
    QPushButton *btnOK, *Button2;

private:
    void pruefen();
};

class TFrm_KlassenUnterrichtEingeben : public QDialog
{
    Q_OBJECT
public:
    TFrm_KlassenUnterrichtEingeben(TGruppenKontext kontext, int stundentafelId, bool kurseIgnorieren,
                                   QWidget *parent = nullptr);
    TKlassenUnterricht &Daten() { return m_daten; }
    TKUEinstellung Einstellung() const;
    int AktFach() const;

    QComboBox *lucbxFach, *lucbxLehrer, *lucbxKursart, *cbxEpochenU, *lucbxKurs, *cbxModus;
    QSpinBox *edWStd;
    QLabel *lblKurs, *lblEpochenU;
    QPushButton *btnKursNeu, *btnOK, *btnCancel;
    QTableWidget *grdKU;

public slots:
    void AnzeigeAktualisieren();
    void FachGewaehlt();
    void KursGewaehlt();
    // "+": a new course of the chosen subject through the registered dialog, then chosen.
    void KursNeu();
    void ZelleKlick(int zeile, int spalte);
    void TitelKlick(int spalte);
    bool Speichern();

protected:
    void done(int r) override;

private:
    void zeileAnzeigen(int zeile);
    void titelSetzen();

    TKlassenUnterricht m_daten;
};

// The button "Fächer zuweisen (tabellarisch)": the options, then the table; false when cancelled.
bool KlassenUnterrichtEingeben(TGruppenAktion &engine);

} // namespace groups
