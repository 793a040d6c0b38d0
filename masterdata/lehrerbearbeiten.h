#pragma once

// The teacher editor "Lehrkräfte bearbeiten": the teacher list and the detail pages with school
// data, term data and hour sums, qualifications, photo and consents. The window itself stays
// hidden; whoever shows the editor places its list grid and its detail page control. The rules
// live in TLehrerBearbeitenLogik.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "masterdata/lehrerbearbeitenlogik.h"

class DataGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolBar;
class TFeldBinder;
class TFrm_StatistikFehler;
class TGridColWidthHandler;

namespace db {
class Dataset;
class DataSource;
} // namespace db

class TFrm_LehrerBearbeiten : public QWidget
{
    Q_OBJECT
public:
    // The teacher object is the list object; DML the detail data module.
    TFrm_LehrerBearbeiten(TLehrer *liste, TDML *dml, QWidget *parent = nullptr);
    ~TFrm_LehrerBearbeiten() override;

    TLehrerBearbeitenLogik &Logik() { return m_logik; }

    // Showing: term rows, rights, statistics marking, sort choice, filter, first teacher.
    void FormShow();
    // The close query: false (the reason shown) keeps the editor open, also for a page row
    // being typed that cannot be stored.
    bool CanClose();
    void FormClose();
    // The session's objects are gone already: the editor goes without touching them.
    void Loslassen() { m_geschlossen = true; }

    // The import of "Lehrer.txt" (right 95); after OK the list is read again and every teacher's
    // hour sums of the current term are recomputed.
    void ImpOrtData();
    void ExpOrtData();
    // "UVD.TXT erzeugen" (right 42): asks for the folder and writes the teaching statistics with
    // the wait window's progress over the teachers.
    void UVDErzeugen();
    void Search();
    void RecalculateHours();
    void ShowPhoto();
    // Asked by the record actions; false: the action is abandoned.
    bool NavigatorBeforeAction(TLehrerNavAktion aktion);
    // Number of marked teachers in the list grid.
    int MarkierteLehrer() const;

    // The progress bar of the window that shows the editor (none: no progress).
    QPointer<QProgressBar> Fortschritt;
    // Opens the teaching dialog for a term; true when something was saved.
    std::function<bool(qint64 abschnittId, QWidget *parent)> OnUnterrichtZeigen;
    // Opens a link (mailto:, tel:); the desktop services when unset.
    std::function<void(const QUrl &)> OnLinkOeffnen;

    // Controls (named as the window names them).
    QTabWidget *pcLehrer, *pcDetails, *pcStunden;
    QWidget *tsAlle, *tsDetails, *tsBasisdaten, *tsSchulbezogen, *tsZeitabhaengig, *tsEinwilligungen;
    QComboBox *cbSortierung;
    QCheckBox *cbxStatistikFehler, *cbxSichtbar;
    DataGrid *grdLehrer;
    QLabel *imgFoto, *lblLehrerName, *lblSchuljahr;
    QPushButton *btnFotoLaden, *btnFotoLoeschen, *btnFotoBearbeiten, *btnEigeneSchule, *btnNeuBerechnen,
        *btnUnterrichtZeigen, *btnFunktionenKatalog;
    DataGrid *grdLehraemter, *grdLehrbef, *grdFachr, *grdMehrleistung, *grdMinderleistung, *grdAnrechnung,
        *grdFunktionen, *grdDatenschutz, *grdLernplattform;
    QToolBar *navLehrer, *navAbschnitt, *navLehraemter, *navLehrbef, *navFachr, *navMehrleistung,
        *navMinderleistung, *navAnrechnung, *navFunktionen, *navLernplattform;
    db::DataSource *dsLehrer, *dsLehrerDetails, *dsAbschnitte;
    TFeldBinder *feldLehrer, *feldAbschnitt;
    QPointer<TFrm_StatistikFehler> frmFehler;

    // Handlers of the controls (also run by the main window's actions).
    void cbSortierungChange(int index);
    void cbxSichtbarClick();
    void cbxStatistikFehlerClick();
    void btnNeuBerechnenClick();
    void btnUnterrichtZeigenClick();
    void btnEigeneSchuleClick();
    void btnFunktionenKatalogClick();
    void btnFotoLadenClick();
    void btnFotoLoeschenClick();
    void btnFotoBearbeitenClick();
    // Entering a detail page; false when the page may not be left.
    void pcDetailsChange(int index);
    void kontaktDoppelklick(const QString &feld);

    // The pop-up menu of the teacher list on the marked teachers (or the current one).
    QMenu *pmLehrer = nullptr;
    QAction *mniAlleAuswaehlen, *mniAuswahlAufheben, *mniMailDienstlich, *mniMailPrivat, *mniKennwort,
        *mniKennwortSenden, *mniLernplattform, *mniDSGVO, *mniKopieren, *mniUebertragen, *mniUnterricht,
        *mniWiedervorlage, *mniPersonengruppe, *mniVorherigerAbschnitt;
    qint64 FCopy_ID = 0;
    // The marked teachers in list order; none marked: empty.
    QList<qint64> MarkierteLehrerIDs() const;
    void mniMailClick(bool dienstlich);
    void mniKennwortClick(bool versenden);
    void mniDSGVOClick();
    void mniLernplattformClick();
    void mniKopierenClick();
    void mniUebertragenClick();
    void mniWiedervorlageClick();
    void mniPersonengruppeClick();
    // Sends one password mail; unset: the program's own SMTP sending when the school uses it.
    std::function<bool(const QString &an, const QString &betreff, const QString &text)> OnKennwortMail;
    // Opens the resubmission dialog for the teachers (unset: the dialog itself, modally).
    std::function<void(const QString &ids)> OnWiedervorlage;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void seiteBasisdaten();
    void seiteSchulbezogen();
    void seiteZeitabhaengig();
    void seiteEinwilligungen();
    QToolBar *navigator(db::Dataset *daten, const QString &name, bool mitEinfuegen = true);
    void rechteAnwenden();
    void lehrerWechsel();
    void fehlerFolgen();
    void lehrerGeaendert();
    void abschnittAnzeigen();
    void aenderungenPosten();
    // The data sets of the pages' rows, the term row first.
    QList<db::Dataset *> detailDaten() const;
    // Posts the rows of the pages being typed; false (the reason shown) when one is refused.
    bool detailZeilenBehalten();
    int alleStundenBerechnen();
    void werteListenFuellen();
    void pmLehrerAufbauen();
    void pmLehrerRechte();
    QList<qint64> lehrerIDs() const;

    TLehrerBearbeitenLogik m_logik;
    TLehrer *m_liste;
    QPointer<TDML> m_dml;
    TLehrerRechte m_rechte;
    int m_letzteSeite = 0;
    bool m_seitenWechsel = false;
    bool m_geschlossen = false;
    bool m_warLesend = false;
    std::unique_ptr<TGridColWidthHandler> m_breiten;
    std::function<void(db::Dataset &)> m_alterAfterScroll;
    std::function<void(db::Dataset &)> m_alterBeforeScroll;
};
