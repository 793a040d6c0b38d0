#pragma once

// The card's list pages: "Vermerke" with the remark-kind filter, "Laufbahninfo" with the
// language sequence, the language exams and the qualifications, and "Weitere Adressen" with the
// contact persons of the address.

#include <QString>

#include "mainwindow/karteiseiten.h"

class DataGrid;
class QAction;
class QComboBox;
class QPushButton;

namespace db {
class Dataset;
}

namespace mainwindow {

class TKarteiNavigator;

// Names under which the dialogs of later modules register.
inline constexpr const char *DlgAnsprechpartner = "TFrm_AnsprechpArtner"; // "Adresse_ID", "ID" (0: new)
inline constexpr const char *DlgReferenzniveau = "TGERCalculator";        // "Schueler_ID"

// Filters the remarks on one kind (0: no filter) and titles the kind column.
void VermerkArtFilterSetzen(db::Dataset &vermerke, DataGrid *grid, int vermerkArtID);

class TVermerkeSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TVermerkeSeite(QWidget *parent = nullptr);
    void Einrichten(TSchuelerKartei &kartei) override;

    // "Filter auf \"Vermerkart\" setzen": the kind chosen in "VermerkArt auswählen".
    void FilterSetzen();
    void FilterAusschalten();
    // A double-click on the remark: the remark of the current row in the main window's text
    // editor; false when the click was elsewhere.
    bool Doppelklick(const QModelIndex &zelle);
    bool eventFilter(QObject *o, QEvent *e) override;

    DataGrid *grdVermerkeExt = nullptr;
    TKarteiNavigator *navSchuelerVermerke = nullptr;
    QAction *actFilterSetzen = nullptr, *actFilterAus = nullptr;
};

// The leaving-reason lists "cbxLSBem" and "cbxEntlassBem" under the widget (those present): every
// reason of the catalogue in its order.
void FuelleBemCombos(QWidget *kartei);

// The pick lists of the language sequence's term columns: the school's names of term 1 and 2.
void FuelleCombos(DataGrid *grdSprachfolge);

class TLaufbahnSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TLaufbahnSeite(QWidget *parent = nullptr);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;
    void ReferenzniveauBerechnen();

    DataGrid *grdSprachfolge = nullptr, *grdSprachpruefungenHSU = nullptr, *grdSprachpruefungenFSP = nullptr,
             *grdAbschluesse = nullptr;
    QPushButton *btnReferenzniveau = nullptr;
    TKarteiNavigator *navSprachenfolge = nullptr, *navSprachpruefungenHSU = nullptr,
                     *navSprachpruefungenFSP = nullptr;
};

class TWeitereAdressenSeite : public TKarteiSeitenInhalt
{
    Q_OBJECT
public:
    explicit TWeitereAdressenSeite(QWidget *parent = nullptr);
    void Einrichten(TSchuelerKartei &kartei) override;
    void Zeigen() override;

    // The contact-person pick list of the current address row: false (with the message) when the
    // row has no address; the list then holds the address's contact persons only.
    bool AnsprechpartnerAufklappen();
    void AnsprechpartnerZuklappen();
    void AnsprechpartnerInfo();
    void AnsprechpartnerHinzu();

    DataGrid *grdAllgAdr = nullptr;
    QComboBox *lcbxAnsprechpartner = nullptr;
    QPushButton *btnAnsprechpartnerInfo = nullptr, *btnAnsprechpartnerHinzu = nullptr;
    // Up moves the row with EinsRunter, down with EinsHoch (the list runs by descending order).
    QPushButton *btnAllgAdrHoch = nullptr, *btnAllgAdrRunter = nullptr;

private:
    void ansprechpartnerFuellen();
    TSchuelerKartei *m_kartei = nullptr;
};

} // namespace mainwindow
