#pragma once

// The remark editor with the school's phrase library. The caller sets the properties, calls
// Vorbereiten() and shows it modally; after OK the text is in Ergebnis() (and in *Text when set).
// The rules live in selection/bemerkungseditor.h.

#include <QDialog>
#include <QList>
#include <QString>

#include "selection/bemerkungseditor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace db {
class Dataset;
}

class TFrm_TessilEditorNeu : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_TessilEditorNeu(QWidget *parent = nullptr);
    ~TFrm_TessilEditorNeu() override;

    db::Dataset *DatenquelleFloskeln = nullptr;
    db::Dataset *DatenquelleFloskelGruppe = nullptr;
    db::Dataset *DatenquelleFaecher = nullptr;
    db::Dataset *DatenquelleJahrgaenge = nullptr;
    QString FloskelObergruppe; // upper-cased by Vorbereiten()
    QString Fach;
    QString Jahrgang;
    int MaxZeichen = 0;
    bool IstGrundschule = false;
    bool Gruppenweise = false;
    bool Gesperrt = false;
    int FontSize = 0; // 0: the default
    QString SchuelerName, SchuelerVorName, SchuelerGeschlecht;
    // Loaded into an empty editor and, on OK outside group mode, written back.
    QString *Text = nullptr;

    // Fills the lists and filters from the properties (the show step).
    void Vorbereiten();
    // The text as the editor holds it ("\n" line breaks).
    QString Ergebnis() const;
    void setzeText(const QString &text);

    // the parts a test drives
    QPlainTextEdit *Memo() const { return memText; }
    QLineEdit *HaeufigkeitEdit() const { return edtHaeufigkeit; }
    QComboBox *GruppenAuswahl() const { return cbGruppe; }
    QComboBox *FachAuswahl() const { return cbFach; }
    QComboBox *NiveauAuswahl() const { return cbNiveau; }
    QComboBox *JahrgangAuswahl() const { return cbJahrgang; }
    QTableWidget *FloskelGitter() const { return grdFloskeln; }
    QLabel *Zaehler() const { return lblZaehler; }
    QCheckBox *AutoPruefen() const { return chkAuto; }
    QPushButton *OkKnopf() const { return btnOK; }
    QPushButton *AbbrechenKnopf() const { return btnAbbrechen; }
    QGroupBox *FloskelBox() const { return grpFloskeln; }
    // The phrases shown, as indexes into the rows read.
    const QList<int> &Gezeigt() const { return m_gezeigt; }
    const QList<selection::TFloskel> &Floskeln() const { return m_floskeln; }

    void PlatzhalterErsetzen();         // the button
    void FloskelUebernehmen(int zeile); // double click on a grid row
    bool KuerzelErweitern();            // the Enter key; true when something was expanded
    void ZaehlerAktualisieren();

    void done(int r) override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void filtern();
    void gruppeGewechselt();
    void layoutAnwenden(const QString &hauptgruppe);
    void geschlechtErsetzen();
    QString hauptgruppeDerAuswahl() const;
    int haeufigkeit() const;

    QLineEdit *edtHaeufigkeit = nullptr;
    QPushButton *btnErsetzen = nullptr;
    QLabel *lblHinweis = nullptr;
    QPlainTextEdit *memText = nullptr;
    QLabel *lblZaehler = nullptr;
    QSplitter *splitter = nullptr;
    QGroupBox *grpFloskeln = nullptr;
    QComboBox *cbGruppe = nullptr, *cbFach = nullptr, *cbNiveau = nullptr, *cbJahrgang = nullptr;
    QLabel *lblFach = nullptr;
    QTableWidget *grdFloskeln = nullptr;
    QCheckBox *chkAuto = nullptr;
    QPushButton *btnOK = nullptr, *btnAbbrechen = nullptr;

    QList<selection::TFloskel> m_floskeln;
    QList<selection::TFloskelGruppe> m_gruppen; // the offered ones
    QList<int> m_gezeigt;
    bool m_erstesFiltern = true;
    bool m_fuellen = false; // lists being filled: no filter runs
};
