#pragma once

// "Optionen für Eingabe von Teilleistungen" and "Teilleistungsnoten eingeben": the windows over
// TGruppenTeilleistungenDaten.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "groups/grids/gitterfenster.h"
#include "groups/grids/teilleistungendaten.h"

class QCheckBox;
class QComboBox;
class TDatumFeld;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace db {
class Connection;
}

namespace groups {

class TFrm_GruppenTeilleistungOptionen : public QDialog
{
    Q_OBJECT
public:
    TFrm_GruppenTeilleistungOptionen(db::Connection &c, int sjaId, QWidget *parent = nullptr);

    // The choices as they stand (read after OK).
    TTLOptionen Optionen() const;
    // The checks of OK; the dialog stays open at the first failure.
    void accept() override;
    // The teacher list opens only with class and subject, or subject and course, chosen.
    bool LehrerlisteOeffnen();

    QRadioButton *rbKlasse = nullptr, *rbKurs = nullptr;
    QGroupBox *grpKlasse = nullptr, *grpKurs = nullptr;
    QComboBox *cbKlasse = nullptr, *cbFach = nullptr, *cbKursFach = nullptr, *cbKurs = nullptr,
              *cbArt = nullptr, *cbLehrer = nullptr;
    TDatumFeld *edDatum = nullptr;
    QLineEdit *edBemerkung = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void klasseGewaehlt();
    void fachGewaehlt();
    void kursFachGewaehlt();
    void kursGewaehlt();
    void lehrerSetzen(const QList<TTLEintrag> &lehrer);
    void gruppeUmschalten();

    db::Connection &m_c;
    int m_sja = 0;
};

class TFrm_GruppenTeilleistungen : public TGitterFenster
{
    Q_OBJECT
public:
    TFrm_GruppenTeilleistungen(std::unique_ptr<TGruppenTeilleistungenDaten> daten, QWidget *parent = nullptr);
    ~TFrm_GruppenTeilleistungen() override;

    TGruppenTeilleistungenDaten &Daten() { return *m_daten; }
    // Individual mode: the options dialog, then the load; false when it was cancelled.
    bool AuswahlLaden();
    bool FilterLaden();
    bool Speichern();
    // True when the edits are saved or may go; false for Cancel.
    bool SpeichernFragen();
    // The options dialog (the program's modal dialog when unset).
    std::function<std::optional<TTLOptionen>()> optionenWaehlen;

    QLabel *lblFach = nullptr, *lblLehrer = nullptr, *lblKlasseKurs = nullptr, *lblKlasse = nullptr,
           *lblArt = nullptr;
    QGroupBox *grpIndiv = nullptr, *grpFilter = nullptr;
    QComboBox *cbFilterFach = nullptr, *cbFilterArt = nullptr;
    QPushButton *btnNeueAuswahl = nullptr, *btnAktualisieren = nullptr, *btnDatum = nullptr;
    TDatumFeld *edDatum = nullptr;
    QCheckBox *chbDatumAuchVorhanden = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void anzeigeAnpassen();
    void panelFuellen();
    bool schliessenErlaubt() override;

    std::unique_ptr<TGruppenTeilleistungenDaten> m_daten;
    bool m_gezeigt = false;
};

} // namespace groups
