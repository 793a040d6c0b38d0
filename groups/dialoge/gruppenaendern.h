#pragma once

// "Gruppenweise Daten ändern": the input side of the bulk change. Its page control "Kartei" goes
// into the group window; "Prozess ausführen" applies the active page to the selection through
// TGruppenAendernPlan: the questions, then one transaction.

#include <QMap>
#include <QString>
#include <QWidget>

#include "groups/dialoge/gruppenaendernplan.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace groups {

class TGruppenAktion;

// Whether an exam regulation's section list ("-A01-B06-") names one of the school's sections.
bool GaPruefOrdnungPasst(const QString &poSgl, const QStringList &gliederungen);

class TFrm_GruppenAendern : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_GruppenAendern(TGruppenAktion *engine, QWidget *parent = nullptr);
    ~TFrm_GruppenAendern() override;

    QTabWidget *Kartei;
    QProgressBar *ProgressBar;
    qint64 FAdr_ID = 0;
    QString FEigeneGliederungen;

    // The input of a key on a page (nullptr when the page has none).
    QWidget *Eingabe(TGaSeite seite, const QString &schluessel) const;
    // Sets an input from text as the command line gives it ("+", "8", "20.06.2024").
    bool EingabeSetzen(TGaSeite seite, const QString &schluessel, const QString &wert);
    TGaSeite AktiveSeite() const;
    void SeiteWaehlen(TGaSeite seite);
    // The filled inputs of a page as the plan reads them.
    QMap<QString, QString> Werte(TGaSeite seite) const;

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void FormCloseQuery();
    void btnGoClick();
    // Also called by the main window's mode switch when group processing opens again.
    Q_INVOKABLE void Zuruecksetzen();
    // The school chooser of "Name der Schule" ("LSSchulNr" or "SchulwechselNr"); true on OK.
    bool SchuleAuswaehlen(const QString &schluessel);
    // What the last start did (for the window's tests).
    const TGaErgebnis &LetztesErgebnis() const { return m_ergebnis; }

private:
    void seiteBauen(TGaSeite seite);
    void listeFuellen(QComboBox *box, const QString &schluessel, TGaSeite seite);
    void klassenFuellen(QComboBox *box, int sja);
    void folgeklassenFuellen();
    void klasseGewaehlt();
    void sichtbarkeit();
    void schulbesuchListen();
    TGaKontext kontext() const;
    void closeEvent(QCloseEvent *e) override;

    TGruppenAktion *m_engine;
    QMap<TGaSeite, QMap<QString, QWidget *>> m_eingaben;
    QMap<TGaSeite, QWidget *> m_seiten;
    QTableWidget *m_datenschutz = nullptr;
    QLabel *m_adresse1 = nullptr, *m_adresse2 = nullptr;
    QPushButton *m_suchen = nullptr;
    TGaErgebnis m_ergebnis;
};

} // namespace groups
