#pragma once

// The general-address editor: the list of addresses on the left, the current address's fields
// and its contact persons on the right, a collapsible filter, moving by marking, "Schüler zeigen"
// and the export. It serves the mode of the main window and the address object's three ways of
// editing (edit, edit positioned on one address, enter a new address whose key the caller takes).

#include <QString>
#include <functional>
#include <memory>

#include "masterdata/allgadressenregeln.h"
#include "masterdata/stammdateneditor.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class TFeldBinder;

namespace db {
class Connection;
class DataSource;
class Query;
} // namespace db

class Tfrm_AllgAdressen_Bearbeiten : public TStammdatenEditor
{
    Q_OBJECT
public:
    explicit Tfrm_AllgAdressen_Bearbeiten(QWidget *parent = nullptr);
    ~Tfrm_AllgAdressen_Bearbeiten() override;

    // New-entry mode: a new row at once, "Übernehmen" hands its key back.
    bool UebernahmeAktiv() const { return m_uebernahmeAktiv; }
    void setUebernahmeAktiv(bool on) { m_uebernahmeAktiv = on; }
    QString UebernahmeWert() const { return fUebernahmeWert; }
    qint64 Adresse_ID() const { return FAdresse_ID; }
    void setAdresse_ID(qint64 id) { FAdresse_ID = id; }

    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool NavigatorBeforeAction(TEditorNavAktion aktion) override;
    bool AktionAusfuehren(const QString &aktion) override;
    db::Dataset *NavigatorQuelle() const override;

    // The filter fields to the object's extra condition; all rows read again.
    void FilterSuchen();
    TAdressFilter Filter() const;
    // The current address, asked first; linked students stop it and offer "Schüler zeigen".
    bool AdresseLoeschen();
    // Posts the pending row and closes with its key (new-entry mode).
    bool Uebernehmen();
    void SchuelerZeigen();
    void ZumVerschiebenAuswaehlen();
    void AnAktuellePositionSetzen();
    qint64 AktuelleAdresse() const;

    // The students dialog of an address (unset: the built-in one, modal).
    std::function<void(qint64 adresse)> OnSchuelerZeigen;
    // Closes the modal host with OK.
    std::function<void()> OnUebernommen;

    DataGrid *grdListe;
    DataGrid *grdAnsprechpartner;
    QToolBar *navAnsprechpartner;
    QAction *actApNeu, *actApLoeschen, *actApSpeichern, *actApAbbrechen;
    QGroupBox *grpFilter;
    QWidget *pnlFilter;
    QLineEdit *edFName, *edFPLZ, *edFStrasse, *edFBranche, *edFZusatz1, *edFZusatz2;
    QCheckBox *cbFAusbildung, *cbFPraktika, *cbFMassnahme, *cbFBelehrung, *cbFFuehrung;
    QPushButton *btnSuchen, *btnUebernehmen, *btnSchuelerZeigen, *btnExport;
    QAction *actZumVerschieben, *actAnPosition;
    TFeldBinder *felder = nullptr;
    db::Query *Ansprechpartner() const { return m_ap.get(); }

private:
    db::Query *adressen() const;
    db::Connection *verbindung() const;
    void felderAufbauen();
    void spaltenAufbauen();
    void ansprechpartnerLesen();
    bool ansprechpartnerVorAktion();
    static void meldeFehler(const QString &text);

    QString fUebernahmeWert;
    bool m_uebernahmeAktiv = false;
    qint64 FAdresse_ID = 0;
    qint64 fAltePosition = 0;
    qint64 fNeuePosition = 0;
    qint64 m_apFuer = -1;
    QWidget *m_felderPanel = nullptr;
    db::DataSource *m_dsAdresse = nullptr;
    std::unique_ptr<db::Query> m_ap, m_orte, m_arten, m_ortsteile;
    QMetaObject::Connection m_reset;
};
