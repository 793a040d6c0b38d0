#pragma once

// "Gruppenweise Eingabe von Noten, Mahnungen und Fehlstunden": the window over TGruppenNMFDaten.

#include <QVariantMap>
#include <memory>

#include "groups/grids/gitterfenster.h"

class QComboBox;
class QRadioButton;
class QToolButton;

namespace groups {

class TGruppenAktion;
class TGruppenNMFDaten;

class TFrm_GruppenNMF : public TGitterFenster
{
    Q_OBJECT
public:
    TFrm_GruppenNMF(std::unique_ptr<TGruppenNMFDaten> daten, bool quartalsnotenZeigen,
                    QWidget *parent = nullptr);
    ~TFrm_GruppenNMF() override;

    TGruppenNMFDaten &Daten() { return *m_daten; }
    bool DatenLaden();
    bool DatenSpeichern();
    // Upper-stage mode: the grade column shows points; a click on its title switches.
    bool PunkteAnzeige() const { return m_punkte; }
    void TitelKlick(int spalte);
    // The grade choices offered for the current row (stored value, shown text).
    QList<QPair<QString, QString>> NotenAuswahl(int zeile) const;

    QComboBox *cbFach = nullptr, *cbKurs = nullptr;
    QToolButton *btnFachLeeren = nullptr, *btnKursLeeren = nullptr;
    QRadioButton *rbFachSchueler = nullptr, *rbSchuelerFach = nullptr, *rbKursSchueler = nullptr;

private:
    bool schliessenErlaubt() override;
    void spaltenSetzen();
    void filterAnwenden();
    void notenListeSetzen();

    std::unique_ptr<TGruppenNMFDaten> m_daten;
    bool m_quartal = false;
    bool m_punkte = false;
};

// The program's window for the group selection in the chosen term ("Abschnitt" in args).
bool GruppenNMFZeigen(TGruppenAktion &engine, const QVariantMap &args);

} // namespace groups
