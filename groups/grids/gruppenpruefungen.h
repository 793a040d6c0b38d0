#pragma once

// "Ergebnisse der Abiturprüfungen gruppenweise eingeben" and "Prüfungsnoten ZP10 eingeben"
// (at a vocational college "Schriftliche Prüfungsnoten"): the windows over the examination data.

#include <QVariantMap>
#include <memory>

#include "groups/grids/gitterfenster.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace groups {

class TGruppenAktion;
class TGruppenAbiNotenDaten;
class TGruppenZP10NotenDaten;

class TFrm_GruppenAbiNoten : public TGitterFenster
{
    Q_OBJECT
public:
    explicit TFrm_GruppenAbiNoten(std::unique_ptr<TGruppenAbiNotenDaten> daten, QWidget *parent = nullptr);
    ~TFrm_GruppenAbiNoten() override;

    TGruppenAbiNotenDaten &Daten() { return *m_daten; }
    bool Laden();
    bool Speichern();
    // An Abitur-subject box changed: asks about unsaved results first.
    void FaecherFilterGeaendert();
    void EingabeUmschalten(bool noten);
    // The Delete key in an editable column: the field is cleared and the record posted.
    bool FeldLoeschen();

    QCheckBox *chb12 = nullptr, *chb3 = nullptr, *chb4 = nullptr;
    QRadioButton *rbFachName = nullptr, *rbNameFach = nullptr, *rbPunkte = nullptr, *rbNoten = nullptr;
    QGroupBox *grpKurs = nullptr;
    QComboBox *cbKurs = nullptr;
    QToolButton *btnKursLeeren = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool schliessenErlaubt() override;
    void boxenSetzen();

    std::unique_ptr<TGruppenAbiNotenDaten> m_daten;
    bool m_boxenSetzen = false;
};

class TFrm_GruppenZP10Noten : public TGitterFenster
{
    Q_OBJECT
public:
    explicit TFrm_GruppenZP10Noten(std::unique_ptr<TGruppenZP10NotenDaten> daten, QWidget *parent = nullptr);
    ~TFrm_GruppenZP10Noten() override;

    TGruppenZP10NotenDaten &Daten() { return *m_daten; }
    bool Laden();
    bool Speichern();
    DataGrid *gridPP() const { return m_gridPP; }

    QTabWidget *tabs = nullptr;
    QRadioButton *rbFachName = nullptr, *rbNameFach = nullptr;

private:
    bool schliessenErlaubt() override;
    bool buchen();

    std::unique_ptr<TGruppenZP10NotenDaten> m_daten;
    DataGrid *m_gridPP = nullptr;
};

bool GruppenAbiNotenZeigen(TGruppenAktion &engine, const QVariantMap &args);
bool GruppenZP10NotenZeigen(TGruppenAktion &engine, const QVariantMap &args);

} // namespace groups
