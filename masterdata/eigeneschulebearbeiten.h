#pragma once

// The own-school editor "Eigene Schule bearbeiten": one form for the three views of the backstage
// "Schule" (overview, basic data, additional data). It edits the school row, its branches,
// management, attributes and part sites, and the school logo; the rules live in
// eigeneschuleregeln.h.

#include <QString>
#include <functional>
#include <memory>

#include "masterdata/eigeneschuleregeln.h"
#include "masterdata/stammdateneditor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class TFeldBinder;

namespace db {
class DataSource;
class Query;
} // namespace db

// The three views of the form.
enum class TEigeneSchuleAnsicht { Uebersicht, Basisdaten, Zusatzdaten };

class TFrm_EigeneSchule : public TStammdatenEditor
{
    Q_OBJECT
public:
    explicit TFrm_EigeneSchule(QWidget *parent = nullptr);
    ~TFrm_EigeneSchule() override;

    // Which view the main window shows now (unset: the basic data).
    std::function<TEigeneSchuleAnsicht()> AktuelleAnsicht;
    // The main window's "Logo löschen" and "Logo laden" follow the stored logo.
    std::function<void(bool loeschenSichtbar)> OnLogoAktionen;
    // The main window renews its title after the school was saved.
    std::function<void()> OnTitelErneuern;

    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    db::Dataset *NavigatorQuelle() const override { return nullptr; }
    bool AktionAusfuehren(const QString &aktion) override;

    // Shows the stored logo (or hides the pictures when there is none).
    void SetLogo();
    // Asks for a logo file and stores it; false when nothing was stored.
    bool LoadLogo();
    // Stores a logo file without asking (the handler of "Logo laden" after its file dialog).
    bool LogoAusDateiLaden(const QString &pfad);
    bool LogoLoeschen();
    void lblMSWLinkClick();

    bool grdSchulleitungRowDetailPanelShow();
    bool grdSchulformenRowDetailPanelShow();
    bool SchuleNurLesen() const;
    const TEigeneSchuleBoxen &Boxen() const { return m_boxen; }
    // The overview labels by object name.
    QString UebersichtText(const QString &label) const;

    QWidget *layMainRO2;
    QStackedWidget *pcSeiten;
    QWidget *pnlBasisdaten, *pnlZusatzdaten;
    QLineEdit *edBezeichnung1, *edBezeichnung2, *edBezeichnung3, *edSchulNr, *edLand, *edOrt;
    QCheckBox *chbxIstHauptsitz;
    QComboBox *lcbxSchuljahresabschnitt;
    DataGrid *grdSchulformen, *grdSchulleitung, *grdMerkmale, *grdTeilstandorte;
    QGroupBox *gbZurueckgestellt, *gbInternat, *gbGruppen, *gbMerkmale, *gbTeilstandorte;
    QWidget *edGruppen8Bis1, *edGruppen13Plus;
    QLabel *imgLogo, *imgLogoKlein, *lblLogo, *lblMSWLink, *lblMSWText;

private:
    db::Connection *verbindung() const;
    db::Query *neueAbfrage(std::unique_ptr<db::Query> &q, const QString &sql, const QString &tabelle,
                           const QString &schluessel);
    void aufbauBasisdaten();
    void aufbauZusatzdaten();
    void aufbauUebersicht();
    void gliederungenLesen();
    void boxenAnwenden();
    void uebersichtFuellen();
    void logoZeigen(const QString &wert);
    int anzahlGliederungen() const;
    bool ausstehendSpeichern(db::Dataset *q);

    std::unique_ptr<db::DataSource> m_quelle;
    TFeldBinder *m_binder = nullptr;
    std::unique_ptr<db::Query> m_abschnitte, m_gliederungen, m_leitung, m_merkmale, m_teilstandorte;
    std::unique_ptr<db::Query> m_lehrer;
    TEigeneSchuleBoxen m_boxen;
    bool m_zusatzErstmals = true;
};
